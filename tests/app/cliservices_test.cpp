// The runner's standard output and standard error, as a script that logs both into one file
// sees them.

#include <gtest/gtest.h>

#include <ostream>
#include <streambuf>
#include <string>

#include "app/cli/cliservices.h"

namespace {

/// One file both streams end up in.
struct Log {
    std::string text;
};

/// A stream into the log: standard output as the system gives it to a file (held in a
/// buffer until flushed), or standard error (written at once).
class LogBuf : public std::streambuf {
public:
    LogBuf(Log& log, bool holds) : log_(log), holds_(holds) {}

protected:
    int overflow(int c) override
    {
        if (c != traits_type::eof())
            (holds_ ? held_ : log_.text) += static_cast<char>(c);
        return c;
    }
    int sync() override
    {
        log_.text += held_;
        held_.clear();
        return 0;
    }

private:
    Log& log_;
    bool holds_;
    std::string held_;
};

struct Streams {
    Log log;
    LogBuf outBuf{log, true};
    LogBuf errBuf{log, false};
    std::ostream out{&outBuf};
    std::ostream err{&errBuf};
};

TEST(CliServices, ResultLinesComeBeforeTheProgressThatFollowsThem)
{
    struct Case {
        const char* name;
        bool terminal;
        std::string expected;
    };
    const Case cases[] = {
        // Not a terminal: each caption on a line of its own.
        {"file", false, "result: first\nresult: second\nWorking\n"},
        // A terminal: the bar, then its line ended before the next result.
        {"terminal", true,
         "result: first\nresult: second\n\rWorking [                              ] 0%\nresult: third\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Streams s;
        app::CliServices ui(s.out, s.err, c.terminal);
        ui.appendResult("first");
        ui.appendResult("second");
        ui.setProgressCaption("Working");
        if (c.terminal)
            ui.appendResult("third"); // ends the bar's line first
        s.out.flush();
        EXPECT_EQ(s.log.text, c.expected);
    }
}

} // namespace
