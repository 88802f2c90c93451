/*
 * Tests the settings file that a Program reads in FormCreate and writes back in FormClose or
 * saveSettings: the defaults on a first start, hand-written lines and line endings kept, numbers
 * stored with a point under any regional settings, and nonsense entries read as defaults. Further
 * tests cover the day's file counter, the database named by TallixServer.ini, the same-day margins
 * used by the processing pass, and a failed command. Two programs on one directory each write only
 * what they changed and count files through the shared file. The last test checks which texts
 * setupRefusal takes for each key under a German locale.
 */
#include <gtest/gtest.h>

#include <QLocale>

#include "app/commands.h"
#include "app/program.h"
#include "core/inifile.h"
#include "core/regional.h"
#include "programs.h"
#include "store/tables.h"
#include "support/fakeservices.h"
#include "support/testsupport.h"

namespace {

// The whole file a first start writes, in section and key order with LF endings; two tests compare
// it byte for byte, so a new key or a new order must change it here too. The stored numbers are
// not always the shown values: FLEXI=0 reads as YES, and both shift days at 0 read as 2 and 4.
const char* const kDefaultFile = "[LUNCH]\nMINUTES_BREAK=60\nMIN_HOURS=5\n\n"
                                 "[OVERTIME]\nSPELING=10\nVROEG=5\nLAAT=5\nEARLY_MINUTES=0\nLATE_MINUTES=0\n\n"
                                 "[FLEXITIME]\nFLEXI=0\n\n"
                                 "[LOCATION]\nLATITUDE=-33.866\nLONGITUDE=18.623\nMAX_DISTANCE=0\n\n"
                                 "[STARTINGSHIFT]\nTWO_SHIFT_DAY=0\nTHREE_SHIFT_DAY=0\n\n"
                                 "[FILEDATE]\nYEAR=2019\nMONTH=9\nDAY=9\nTELLER=1\n\n"
                                 "[PERIOD]\nNUMBER=1\n";

// Each Program here starts with today fixed at 10 December 2026, so FormShow's start date and the
// file counter's day are predictable.
app::ProgramOptions optionsFor(const testsupport::TempDir& dir)
{
    return testsupport::programOptions(dir.path(), core::encodeDate(2026, 12, 10));
}

TEST(Startup, FirstStartShowsDefaultsAndShutDownWritesEveryEntry)
{
    testsupport::TempDir dir;
    {
        // The checks after this block run once the Program is gone, so the files read there hold
        // everything it wrote.
        app::Program p(optionsFor(dir));
        p.FormCreate();
        const app::SetupFields& f = p.setup;
        EXPECT_EQ(f.minutesBreak, "60");
        EXPECT_EQ(f.minHours, "5");
        EXPECT_EQ(f.speling, "10");
        EXPECT_EQ(f.vroeg, "5");
        EXPECT_EQ(f.laat, "5");
        EXPECT_EQ(f.flexiText(), "YES");
        EXPECT_EQ(f.latitude, "-33.866");
        EXPECT_EQ(f.longitude, "18.623");
        EXPECT_EQ(f.number, "1");
        EXPECT_EQ(f.startingTwoShift(), 2);
        EXPECT_EQ(f.startingThreeShift(), 4);
        // YEAR, MONTH and DAY of [FILEDATE] together give the counter's date; TELLER gives its
        // count.
        EXPECT_EQ(p.counter.filedate, core::encodeDate(2019, 9, 9));
        EXPECT_EQ(p.counter.teller, 1);
        EXPECT_EQ(p.resetatt, 1);
        // The directory given in the options comes back with one trailing separator added.
        EXPECT_EQ(p.path(), dir.path().string() + "/");
        p.FormShow();
        EXPECT_EQ(p.pickers.startDate, core::encodeDate(2026, 12, 10));
        EXPECT_TRUE(p.tables().PerhistoryTable.isOpen());
        p.FormClose();
        // FormClose closes the tables that FormShow opened.
        EXPECT_FALSE(p.tables().EmployeeTable.isOpen());
    }
    EXPECT_EQ(testsupport::readFile(dir / "SetupValues.ini"), kDefaultFile);
    EXPECT_TRUE(std::filesystem::exists(dir / "tallix.db"));
    // With no connection definition present, one naming tallix.db in the program's directory is
    // written.
    EXPECT_EQ(testsupport::readFile(dir / "TallixServer.ini"), "[TallixServer]\nDatabase=tallix.db\n");
}

TEST(Startup, ChangedFieldsAreSavedAndUnknownLinesStayWhereTheyWere)
{
    testsupport::TempDir dir;
    // A comment line, CRLF endings and an unknown section, to check that all of them survive the
    // rewrite.
    testsupport::writeFile(dir / "SetupValues.ini",
                           "; written by hand\r\n[LUNCH]\r\nMINUTES_BREAK=45\r\n[MINE]\r\nKEY=kept\r\n");
    {
        app::Program p(optionsFor(dir));
        p.FormCreate();
        EXPECT_EQ(p.setup.minutesBreak, "45");
        p.FormShow();
        // setField throws for a value its key refuses and returns false for a key it does not
        // know.
        EXPECT_THROW(p.setField("NUMBER", "7x"), core::Error);
        EXPECT_EQ(p.setup.number, "1") << "a refused value leaves the field as it was";
        ASSERT_TRUE(p.setField("NUMBER", "7"));
        // The shown text NO is stored as FLEXI=1, as the default YES is stored as 0.
        ASSERT_TRUE(p.setField("FLEXI", "NO"));
        ASSERT_TRUE(p.setField("THREE_SHIFT_DAY", "6"));
        // TWO_SHIFT_DAY refuses 4, while THREE_SHIFT_DAY takes 6 and stores it as 2.
        EXPECT_THROW(p.setField("TWO_SHIFT_DAY", "4"), core::Error);
        EXPECT_FALSE(p.setField("NOT_A_KEY", "1"));
        p.FormClose();
    }
    const std::string text = testsupport::readFile(dir / "SetupValues.ini");
    // Existing lines keep their place and CRLF endings, and the missing MIN_HOURS goes inside its
    // own [LUNCH] section, before [MINE], not at the file's end.
    EXPECT_EQ(
        text.rfind("; written by hand\r\n[LUNCH]\r\nMINUTES_BREAK=45\r\nMIN_HOURS=5\r\n[MINE]\r\nKEY=kept\r\n", 0), 0u)
        << text;
    EXPECT_NE(text.find("FLEXI=1\r\n"), std::string::npos);
    EXPECT_NE(text.find("THREE_SHIFT_DAY=2\r\n"), std::string::npos);
    EXPECT_NE(text.find("NUMBER=7\r\n"), std::string::npos);
}

TEST(Startup, SetupNumbersUnderADecimalCommaAreKeptWithAPoint)
{
    // The file is a file format: a point, whatever the desk's regional settings. The Setup page
    // shows the regional form and takes a point as well.
    testsupport::TempDir dir;
    app::ProgramOptions o = optionsFor(dir);
    // A pinned German locale makes the comma this Program's decimal separator.
    o.regional = core::Regional::pinned(QLocale(QLocale::German, QLocale::Germany));
    {
        app::Program p(o);
        p.FormCreate();
        // The file's -33.866 is shown with the regional comma.
        EXPECT_EQ(p.setup.latitude, "-33,866");
        EXPECT_EQ(p.setup.longitude, "18,623");
        EXPECT_EQ(p.setup.minutesBreak, "60");
        p.FormShow();
        p.setup.latitude = "-26,25"; // typed the regional way
        p.setup.longitude = "28.05"; // typed with a point
        // Assigned straight to the field rather than through setField, so nothing refuses it and
        // it is written as it stands.
        p.setup.speling = "7x";      // no number: kept as typed
        p.FormClose();
    }
    const std::string text = testsupport::readFile(dir / "SetupValues.ini");
    EXPECT_NE(text.find("LATITUDE=-26.25\n"), std::string::npos) << text;
    EXPECT_NE(text.find("LONGITUDE=28.05\n"), std::string::npos) << text;
    EXPECT_NE(text.find("SPELING=7x\n"), std::string::npos) << text;
    {
        app::Program p(o);
        p.FormCreate();
        EXPECT_EQ(p.setup.latitude, "-26,25");
        EXPECT_EQ(p.setup.longitude, "28,05");
        p.FormShow();
        p.setup.speling = "10";
        store::Cursor& e = p.tables().EmployeeTable;
        // The employee is posted without Lat or Lon and gets the site's coordinates as numbers,
        // read from the file that was written with points.
        e.append();
        e.setInteger("No", 1);
        e.post();
        EXPECT_DOUBLE_EQ(e.asReal("Lat"), -26.25);
        EXPECT_DOUBLE_EQ(e.asReal("Lon"), 28.05);
        p.FormClose();
    }
}

TEST(Startup, HandEditedEntriesThatMakeNoSenseReadAsDefaults)
{
    testsupport::TempDir dir;
    // Every entry makes no sense: FLEXI is not a number, the shift days are 5 and -1, and the date
    // is 30 February.
    testsupport::writeFile(dir / "SetupValues.ini",
                           "[FLEXITIME]\nFLEXI=yes\n[STARTINGSHIFT]\nTWO_SHIFT_DAY=5\nTHREE_SHIFT_DAY=-1\n"
                           "[FILEDATE]\nYEAR=2023\nMONTH=2\nDAY=30\nTELLER=4\n");
    app::Program p(optionsFor(dir));
    p.FormCreate();
    EXPECT_EQ(p.setup.flexiText(), "YES");
    EXPECT_EQ(p.setup.startingTwoShift(), 2);
    EXPECT_EQ(p.setup.startingThreeShift(), 4);
    // The impossible date falls back as a whole to 9 September 2019, yet TELLER=4 is still read.
    EXPECT_EQ(p.counter.filedate, core::encodeDate(2019, 9, 9));
    EXPECT_EQ(p.counter.teller, 4);
}

TEST(FileCounter, AdvancesByDay)
{
    struct Step {
        core::Ymd today;
        int counter;
    };
    // Each step gives the day the counter is advanced on and the count advance must return;
    // markWritten then records that day, so the next step starts from it.
    const Step steps[] = {
        {{2026, 12, 10}, 1},                      // a later day than 9 September 2019
        {{2026, 12, 10}, 2},                      // the same day again
        {{2026, 12, 10}, 3}, {{2026, 12, 11}, 1}, // the next day
        {{2026, 12, 5}, 1},                       // an earlier day (clock set back): unchanged
        {{2026, 12, 5}, 2},
    };
    app::FileCounter c;
    for (const Step& s : steps) {
        // Three quarters of a day is added as a time of day; the counter goes by the date alone,
        // since filedate must equal dateOf(today).
        const core::DateTime today = core::encodeDate(s.today.year, s.today.month, s.today.day) + 0.75;
        EXPECT_EQ(c.advance(today), s.counter) << s.today.day;
        c.markWritten(today);
        EXPECT_EQ(c.filedate, core::dateOf(today));
    }
}

TEST(FileCounter, SurvivesARestart)
{
    testsupport::TempDir dir;
    // The second Program on the same directory gets 2, so the count that markWritten recorded
    // reached the file by FormClose.
    for (int expected : {1, 2}) {
        app::Program p(optionsFor(dir));
        p.FormCreate();
        EXPECT_EQ(p.counter.advance(p.now()), expected);
        p.counter.markWritten(p.now());
        p.FormClose();
    }
}

TEST(Startup, PathGetsExactlyOneTrailingSeparator)
{
    EXPECT_EQ(app::withTrailingSeparator("/opt/tallix"), "/opt/tallix/");
    EXPECT_EQ(app::withTrailingSeparator("/opt/tallix/"), "/opt/tallix/");
}

TEST(Startup, DatabaseNamedByTheConnectionDefinitionIsOpened)
{
    testsupport::TempDir dir;
    testsupport::TempDir data;
    // An absolute path in Database= points outside the program's directory, and the default
    // tallix.db must then not be created there.
    testsupport::writeFile(dir / "TallixServer.ini", "[TallixServer]\nDatabase=" + (data / "site.db").string() + "\n");
    app::Program p(optionsFor(dir));
    p.FormCreate();
    p.FormShow();
    EXPECT_TRUE(std::filesystem::exists(data / "site.db"));
    EXPECT_FALSE(std::filesystem::exists(dir / "tallix.db"));
    p.FormClose();
}

/// EARLY_MINUTES and LATE_MINUTES are kept in [OVERTIME] and widen the shift that "Reset and
/// Process Clock Data" places clockings in: an IN at 05:50 and an OUT at 14:05 around a
/// 06:00-14:00 shift are placed with 15 and 15, not with the defaults 0 and 0.
TEST(Startup, SameDayMarginsAreKeptAndUsedByTheProcessingPass)
{
    testsupport::TempDir dir;
    // Runs the processing pass and returns the first Attendance row's In1 and Out1, with '-' for a
    // null, or "no row" when there is none.
    const auto process = [&](app::Program& p) {
        testsupport::FakeServices ui;
        ui.answerAllYes = true;
        app::execute(p, ui, *app::findCommand("ProcessClockData1Click"));
        store::Statement st(p.db(), "SELECT ifnull(In1, '-') || ' ' || ifnull(Out1, '-') FROM Attendance");
        return st.step() ? st.columnText(0) : std::string("no row");
    };
    {
        app::Program p(optionsFor(dir));
        p.FormCreate();
        EXPECT_EQ(p.setup.earlyMinutes, "0");
        EXPECT_EQ(p.setup.lateMinutes, "0");
        p.FormShow();
        // One employee on shift 2 (Monday 06:00-14:00), a period day on Monday 1 April 2024, and
        // clockings ten minutes early and five minutes late.
        p.db().exec(R"(
            INSERT INTO Employee (No, Name, MobileNo, ShiftNo) VALUES (1, 'Ann', '0711', 2);
            INSERT INTO Shifts (No, Mon_TI, Mon_TO) VALUES (2, '06:00:00', '14:00:00');
            INSERT INTO Period (Date, ShiftNo, Shift2, Shift3) VALUES ('2024-04-01', 1, 2, 4);
            INSERT INTO ClkData (Date, Time, MobileNo, Status, Used) VALUES
                ('2024-04-01', '05:50:00', '0711', 'IN', 0), ('2024-04-01', '14:05:00', '0711', 'OUT', 0);
        )");
        // With both margins at 0, neither clocking falls within the shift, so the row has no
        // times.
        EXPECT_EQ(process(p), "- -");
        ASSERT_TRUE(p.setField("EARLY_MINUTES", "15"));
        ASSERT_TRUE(p.setField("LATE_MINUTES", "15"));
        // Margins set through setField act on the next pass without a restart.
        EXPECT_EQ(process(p), "05:50:00 14:05:00");
        p.FormClose();
    }
    const std::string text = testsupport::readFile(dir / "SetupValues.ini");
    // The two new keys are written right after LAAT in [OVERTIME].
    EXPECT_NE(text.find("LAAT=5\nEARLY_MINUTES=15\nLATE_MINUTES=15\n"), std::string::npos) << text;
    app::Program again(optionsFor(dir));
    again.FormCreate();
    EXPECT_EQ(again.setup.earlyMinutes, "15");
    EXPECT_EQ(again.setup.lateMinutes, "15");
}

TEST(Startup, CommandErrorKeepsWhatWasWrittenBeforeIt)
{
    testsupport::TempDir dir;
    app::Program p(optionsFor(dir));
    p.FormCreate();
    p.FormShow();
    auto& e = p.tables().EmployeeTable;
    testsupport::FakeServices ui;
    // The first post is written before the second throws on the duplicate No.
    EXPECT_THROW(app::execute(p, ui, {},
                              [&] {
                                  e.append();
                                  e.setInteger("No", 1);
                                  e.post();
                                  e.append();
                                  e.setInteger("No", 1);
                                  e.post(); // duplicate key: the command ends here
                              }),
                 core::Error);
    // cancel discards the record that the failed post left open before the program closes.
    e.cancel();
    p.FormClose();
    app::Program again(optionsFor(dir));
    again.FormCreate();
    again.FormShow();
    // A fresh Program sees the first employee, so the write made before the error was kept.
    EXPECT_EQ(again.tables().EmployeeTable.recordCount(), 1);
}

} // namespace

namespace {

/// The value of an entry as the settings file holds it now.
std::string entryOnDisk(const testsupport::TempDir& dir, const char* section, const char* key)
{
    // "(none)" comes back for a missing entry, so an entry that is gone cannot pass for an
    // expected value.
    return core::IniFile(dir / "SetupValues.ini").readString(section, key, "(none)");
}

} // namespace

// The window open all day and the nightly runner: each program writes only the values it
// changed, into the file as it stands at that moment, so neither puts back an older value.
TEST(SharedSettings, EachProgramWritesOnlyWhatItChangedIntoTheFileAsItStands)
{
    testsupport::TempDir dir;
    auto window = testsupport::startedProgram(dir.path(), core::encodeDate(2026, 12, 10));
    // With no settings file present yet, saveSettings writes every entry.
    window->saveSettings();
    EXPECT_EQ(testsupport::readFile(dir / "SetupValues.ini"), kDefaultFile) << "a new file gets every entry";
    // Started once the file exists, so it reads the same defaults as the window.
    auto runner = testsupport::startedProgram(dir.path(), core::encodeDate(2026, 12, 10));

    window->setup.laat = "6"; // typed on the Setup page
    runner->setup.number = "2";
    runner->saveSettings(); // a posting's end
    // The window's close writes only LAAT, so the runner's NUMBER=2, written earlier, stays.
    window->FormClose();    // the window closes later
    EXPECT_EQ(entryOnDisk(dir, "PERIOD", "NUMBER"), "2");
    EXPECT_EQ(entryOnDisk(dir, "OVERTIME", "LAAT"), "6");
    runner->FormClose(); // nothing changed since: nothing goes back
    EXPECT_EQ(entryOnDisk(dir, "OVERTIME", "LAAT"), "6");

    // A window open beside it takes the runner's values where the clerk changed nothing, and
    // keeps what the clerk typed.
    auto open = testsupport::startedProgram(dir.path(), core::encodeDate(2026, 12, 10));
    auto nightly = testsupport::startedProgram(dir.path(), core::encodeDate(2026, 12, 10));
    open->setup.speling = "12";
    nightly->setup.number = "3";
    nightly->setup.speling = "15";
    nightly->saveSettings();
    // takeSettingsChanges copies the file's newer entries into fields the clerk left alone and
    // returns true only if it took any.
    EXPECT_TRUE(open->takeSettingsChanges());
    EXPECT_EQ(open->setup.number, "3");
    EXPECT_EQ(open->setup.speling, "12");
    EXPECT_FALSE(open->takeSettingsChanges()) << "nothing new the second time";
    open->FormClose();
    // nightly saved SPELING=15 earlier; open's close then wrote its 12, and nightly's close, with
    // nothing changed since its save, leaves the 12 in place.
    nightly->FormClose();
    EXPECT_EQ(entryOnDisk(dir, "PERIOD", "NUMBER"), "3");
    EXPECT_EQ(entryOnDisk(dir, "OVERTIME", "SPELING"), "12") << "the later change of the same value";
}

// The day's file counter is counted by the file, under its lock: two programs that started
// on the same counter never give two files the same number, and neither writes it back.
TEST(SharedSettings, TheDaysCounterIsCountedOnceByEveryProgramOnTheSite)
{
    testsupport::TempDir dir;
    const core::DateTime today = core::encodeDate(2026, 12, 10);
    auto window = testsupport::startedProgram(dir.path(), today);
    auto runner = testsupport::startedProgram(dir.path(), today);
    // Gives a function from the count to a file path with the given prefix, so each program names
    // its files its own way.
    const auto name = [&](const char* prefix) {
        return [&dir, prefix](int n) { return dir / (prefix + std::to_string(n) + ".dat"); };
    };
    // The count comes from the shared file's TELLER, not from a copy held by each program: window,
    // runner and window again get 1, 2 and 3.
    EXPECT_EQ(window->nextCountedFile(today, name("FP_")).filename(), "FP_1.dat");
    EXPECT_EQ(runner->nextCountedFile(today, name("acme_")).filename(), "acme_2.dat");
    EXPECT_EQ(window->nextCountedFile(today, name("FP_")).filename(), "FP_3.dat");
    EXPECT_EQ(entryOnDisk(dir, "FILEDATE", "TELLER"), "3");
    // Neither close writes back its own stale counter, so TELLER stays 3 and DAY stays today's.
    runner->FormClose();
    window->FormClose();
    EXPECT_EQ(entryOnDisk(dir, "FILEDATE", "TELLER"), "3");
    EXPECT_EQ(entryOnDisk(dir, "FILEDATE", "DAY"), "10");
}

// What each kind of setup value takes: the regional separator or a point, within its bounds.
TEST(SetupValues, EachKindTakesItsOwnValuesOnly)
{
    // Under this locale the comma is the regional separator, and the cases show that a point is
    // taken too.
    const core::Regional de = core::Regional::pinned(QLocale(QLocale::German, QLocale::Germany));
    // Each case holds a key, a typed text and whether it is taken. MINUTES_BREAK refuses an empty
    // text and 1441, NUMBER refuses the int maximum and a decimal but takes spaces around its
    // digits, and MAX_DISTANCE takes an empty text but refuses -1 and 20037510.
    const struct {
        const char* key;
        const char* text;
        bool taken;
    } cases[] = {
        {"MINUTES_BREAK", "45,5", true},     {"MINUTES_BREAK", "45.5", true}, {"MINUTES_BREAK", "", false},
        {"MINUTES_BREAK", "1441", false},    {"EARLY_MINUTES", "", true},     {"LATE_MINUTES", "-1", false},
        {"MIN_HOURS", "24", true},           {"LAAT", "24,5", false},         {"LATITUDE", "-90", true},
        {"LATITUDE", "-33,866", true},       {"LONGITUDE", "180.5", false},   {"NUMBER", "2147483646", true},
        {"NUMBER", "2147483647", false},     {"NUMBER", "3.0", false},        {"NUMBER", " 12 ", true},
        {"MAX_DISTANCE", "500,5", true},     {"MAX_DISTANCE", "", true},      {"MAX_DISTANCE", "-1", false},
        {"MAX_DISTANCE", "20037510", false}, {"FLEXI", "anything", true}, // a choice: its entries are checked by
                                                                          // setByKey
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " '" + c.text + "'");
        // setupRefusal holds a value only when it refuses the text, so a text is taken exactly
        // when it returns none.
        EXPECT_EQ(!app::setupRefusal(c.key, c.text, de).has_value(), c.taken);
    }
}
