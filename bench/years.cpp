/*
 * Builds and times site Y, which compares a month's cost after years of posted history with the
 * first month's. generateYears makes a Y home and keeps a copy of it from before its first month.
 * It then posts 36 months through the program in this process, writing each next month's clock
 * file from the calendar the posting left. runYears times month 1 and month 37, each as one
 * tallix-cli process, subtracts the cost of the two backups the month writes, and compares the
 * results. The copies and month files lie beside the home under suffixed names.
 */
#include "bench/years.h"

#include <cstdio>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/program.h"
#include "bench/generate.h"
#include "bench/steps.h"
#include "core/datetime.h"
#include "store/sqlite.h"

namespace bench {

namespace {

// Three years of months are posted before the timed month; the last pass writes month 37's file.
constexpr int kPostedMonths = 36;

/// Where the sites and the month files of a Y home lie, beside it.
struct YearsPaths {
    fs::path home;  ///< after the posted months
    fs::path first; ///< before its first month
    // Holds month1.txt up to month37.txt, shared by both homes.
    fs::path months;

    explicit YearsPaths(const fs::path& h)
        : home(h),
          first(h.parent_path() / (h.filename().string() + "-first")),
          months(h.parent_path() / (h.filename().string() + "-months"))
    {}
    fs::path monthFile(int month) const { return months / ("month" + std::to_string(month) + ".txt"); }
};

/// The last day of the month after the calendar's last day: the end date "Next Month" takes.
std::string nextMonthEnd(const fs::path& database)
{
    store::Database db(database.string());
    store::Statement st(db, "SELECT max(Date) FROM Period");
    // On an empty Period table max gives NULL, and the function throws rather than guess a month.
    if (!st.step() || st.isNull(0))
        throw std::runtime_error("no period days in " + database.string());
    // The day after the calendar's last day lies in the next month; that month's last day is the
    // day before the following month's first. A calendar ending on the last day of month 3 gives
    // month 4's last day. When next falls in month 12, the end is day 1 of month 1 of the next
    // year, less a day.
    const core::Ymd next = core::decodeDate(*core::parseIsoDate(st.columnText(0)) + 1);
    const core::DateTime end = next.month == 12 ? core::encodeDate(next.year + 1, 1, 1) - 1
                                                : core::encodeDate(next.year, next.month + 1, 1) - 1;
    return core::toIsoDate(end);
}

/// The month's commands as a nightly script runs them, in one tallix-cli process.
std::vector<std::string> monthArgs(const fs::path& home, const fs::path& file)
{
    // NEW_END_DATE is read from the home's database before the process runs; it is the same value
    // generateYears sets in place of the picker. --open gives the file the import takes.
    // Button3Click is the Next Month step.
    return {"--home",
            home.string(),
            "--today",
            "2026-04-01",
            "--yes",
            "--open",
            file.string(),
            "--set",
            "NEW_END_DATE=" + nextMonthEnd(home / "tallix.db"),
            "ImportPreviousdownloadedfiles1Click",
            "ProcessClockData1Click",
            "Summarise1Click",
            "POSTtoHISTORYFILE1Click",
            "Button3Click"};
}

std::int64_t rowsOf(const fs::path& database, const char* table)
{
    store::Database db(database.string());
    // The table name is pasted into the SQL, so callers pass only fixed names.
    store::Statement st(db, std::string("SELECT count(*) FROM ") + table);
    st.step();
    return st.columnInt(0);
}

} // namespace

void generateYears(const fs::path& home)
{
    const YearsPaths at(home);
    // The fixed seed makes every generated Y home the same. The month files take seeds 1, 2, 3 and
    // so on, so each month's clockings differ yet repeat from run to run.
    generateSite(home, siteSize("Y"), 2026);
    fs::remove_all(at.months);
    fs::create_directories(at.months);
    writeMonthClockFile(home / "tallix.db", at.monthFile(1), 1);
    // This copy is taken before any posting; it is the first-month site that runYears times.
    copyHome(home, at.first);
    // The months posted by the program, as the clerk leaves them: nothing deleted.
    app::Program p(optionsFor(home));
    p.FormCreate();
    p.FormShow();
    BenchServices ui;
    PlainDriver d(p, ui);
    for (int m = 1; m <= kPostedMonths; ++m) {
        ui.opens.push_back(at.monthFile(m));
        // Each month gets the end date that the tallix-cli run would set, read from the calendar
        // as the previous month's Next Month left it.
        p.pickers.newEndDate = *core::parseIsoDate(nextMonthEnd(p.databaseFile()));
        for (const char* handler : {"ImportPreviousdownloadedfiles1Click", "ProcessClockData1Click", "Summarise1Click",
                                    "POSTtoHISTORYFILE1Click", "Button3Click"})
            d.run(handler);
        // Folds the write-ahead log into the database file and truncates it. The file that
        // writeMonthClockFile opens next, and that copyHome later copies, then holds the whole
        // month.
        p.db().exec("PRAGMA wal_checkpoint(TRUNCATE)");
        // After month 36 this writes month 37's file, the month that runYears times on this home.
        writeMonthClockFile(p.databaseFile(), at.monthFile(m + 1), static_cast<std::uint32_t>(m + 1));
        if (m % 6 == 0)
            std::cerr << m << " months posted\n";
    }
    p.FormClose();
    // Drops the backups that the postings and Next Months wrote, leaving the database and its
    // files.
    fs::remove_all(home / "backups");
    std::printf("%s: %d months posted on 200 employees, %lld clockings and %lld history rows kept\n", home.c_str(),
                kPostedMonths, static_cast<long long>(rowsOf(home / "tallix.db", "ClkData")),
                static_cast<long long>(rowsOf(home / "tallix.db", "History")));
}

int runYears(const fs::path& home, int runs)
{
    const YearsPaths at(home);
    const fs::path work = home.parent_path() / (home.filename().string() + "-run");
    struct Site {
        const char* name;
        fs::path home;
        fs::path file;
        std::vector<double> month, backups;
        double peak = 0;
    };
    Site sites[] = {{"first month", at.first, at.monthFile(1), {}, {}},
                    {"month 37 (36 months posted, clockings kept)", at.home, at.monthFile(kPostedMonths + 1), {}, {}}};
    for (int r = 0; r < runs; ++r) {
        for (Site& s : sites) {
            // Each timing starts from a fresh copy. sync flushes the copy to disk so its
            // write-back does not fall inside the child's time.
            copyHome(s.home, work);
            ::sync();
            const ChildRun month = runProgram(TALLIX_CLI, monthArgs(work, s.file));
            s.month.push_back(month.seconds);
            s.peak = std::max(s.peak, month.peakMb);
            // The posting and "Next Month" each write a backup first: a copy of the whole
            // database, whose cost follows its size by nature. Timed on their own: two backups
            // in a process against the same process without them.
            copyHome(s.home, work);
            ::sync();
            const std::vector<std::string> base{"--home", work.string(), "--today", "2026-04-01"};
            std::vector<std::string> two = base;
            two.insert(two.end(), {"BackupDatabase1Click", "BackupDatabase1Click"});
            const double withBackups = runProgram(TALLIX_CLI, two).seconds;
            const double without = runProgram(TALLIX_CLI, base).seconds;
            // Two backups in a process, less the same process without them, leave the backups'
            // cost: 2.6 s against 1.1 s gives 1.5 s. Noise can make the difference negative, hence
            // the floor at 0.
            s.backups.push_back(std::max(0.0, withBackups - without));
        }
        std::cerr << "run " << r + 1 << " of " << runs << " done\n";
    }
    fs::remove_all(work);
    // Subtracts the backup median from the month median, so the comparison covers the month's own
    // work and not the copies, whose cost grows with the database.
    const double first = median(sites[0].month) - median(sites[0].backups);
    const double later = median(sites[1].month) - median(sites[1].backups);
    std::printf("\nSite Y, %d run(s), release build: a month's import, Reset and Process, Summarise, POST and Next "
                "Month in one tallix-cli process. Medians in seconds.\n\n",
                runs);
    std::printf("| month | whole process s | its two backups s | without the backups s | peak MB |\n"
                "|---|---:|---:|---:|---:|\n");
    for (const Site& s : sites)
        std::printf("| %s | %.3f | %.3f | %.3f | %.0f |\n", s.name, median(s.month), median(s.backups),
                    median(s.month) - median(s.backups), s.peak);
    const double timeRatio = first > 0 ? later / first : 0;
    const double memoryRatio = sites[0].peak > 0 ? sites[1].peak / sites[0].peak : 0;
    // For example, a first month of 2.0 s and a month 37 of 2.4 s give 1.2, which meets the time
    // target. Peaks of 100 MB and 160 MB give 1.6, which misses the memory target.
    const bool met = timeRatio <= 1.3 && memoryRatio <= 1.5;
    std::printf("\nMonth 37 against the first month: time without the backups %.2fx (target <= 1.3), peak memory "
                "%.2fx (target <= 1.5): %s\n",
                timeRatio, memoryRatio, met ? "met" : "NOT met");
    return met ? 0 : 1;
}

} // namespace bench
