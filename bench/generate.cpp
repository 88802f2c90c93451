/*
 * Builds a benchmark home: the two ini files, a fresh SQLite database holding employees, shift
 * times, a 31-day period calendar and posted history, and the phone and scanner clocking files for
 * that period. generateSite draws every random value from one mt19937 seeded by the caller,
 * inserts all rows in one transaction and checkpoints the WAL at the end. clockDay makes a working
 * day's clockings from the times slotTimes gives, byMoment puts them in time order, and phoneLine
 * or scannerLine formats each one. writeMonthClockFile reuses these helpers to write a phone file
 * for the Period days and Employee rows of an existing database. siteSize turns a size letter into
 * the counts generateSite uses.
 */
#include "bench/generate.h"

#include <algorithm>
#include <fstream>
#include <random>
#include <stdexcept>
#include <vector>

#include "core/datetime.h"
#include "register/build.h"
#include "store/connection.h"
#include "store/sqlite.h"

namespace bench {

namespace {

namespace fs = std::filesystem;

// The length of the current period and of every posted history period, so calendar indices run 0
// to 30.
constexpr int kDays = 31;
const core::DateTime kFirstDay = 46082; // 1 March 2026

// shift is the ShiftNo stored for the employee and handed to registers::slotFor. The employee's
// lines carry mobile, or payroll for scanner employees.
struct Employee {
    int no;
    int shift;
    bool flexi;
    bool scanner;
    std::string mobile;
    std::string payroll;
    std::string name;
};

// end is earlier than start when the slot crosses midnight, as slots 3 and 6 do.
struct Slot {
    int start; ///< minutes of the day
    int end;
};

/// Slot times Monday to Saturday; Sunday only for the shifts (the day job has no Sunday).
Slot slotTimes(int slot, int dow)
{
    // dow runs 1 to 7, paired with days[dow - 1] in the Shifts insert below, so dow 1 is the Sun
    // columns and dow 7 the Sat columns. Slot 1 ends at 13:00 on dow 7 and at 17:00 on the other
    // days.
    switch (slot) {
    case 1: return dow == 7 ? Slot{8 * 60, 13 * 60} : Slot{8 * 60, 17 * 60};
    case 2: return {6 * 60, 18 * 60};
    case 3: return {18 * 60, 6 * 60};
    case 4: return {6 * 60, 14 * 60};
    case 5: return {14 * 60, 22 * 60};
    default: return {22 * 60, 6 * 60};
    }
}

// Pads to two digits: 7 gives "07", 18 gives "18".
std::string two(int v) { return (v < 10 ? "0" : "") + std::to_string(v); }

// Minutes of the day to a time with zero seconds: 1080 gives "18:00:00".
std::string hhmm(int minutes) { return two(minutes / 60) + ":" + two(minutes % 60) + ":00"; }

// After clockDay, second is always within 0..86399, and day holds any overflow from the slot's
// times.
struct Clock {
    core::DateTime day;
    int second; ///< seconds of the day
    std::string number;
    bool in;
};

// Each line holds the number, a slash-separated date and time, IN or OUT, and a latitude and
// longitude scattered up to 0.0004 degrees around the location in SetupValues.ini. Each call takes
// two draws from rng, so the order in which lines are written changes every later draw.
std::string phoneLine(const Clock& c, std::mt19937& rng)
{
    const core::Ymd d = core::decodeDate(c.day);
    std::uniform_int_distribution<int> off(-40, 40);
    const double lat = -33.866 + off(rng) / 100000.0;
    const double lon = 18.623 + off(rng) / 100000.0;
    char buf[160];
    std::snprintf(buf, sizeof buf, "%s,%04d/%02d/%02d %02d:%02d:%02d,%s,%.5f,%.5f", c.number.c_str(), d.year, d.month,
                  d.day, c.second / 3600, c.second / 60 % 60, c.second % 60, c.in ? "IN" : "OUT", lat, lon);
    return buf;
}

// Tab-separated fields: the number right-aligned in nine characters, an ISO date and time, then
// four fixed or flag fields, the second of which is 0 for in and 1 for out. Takes nothing from
// rng.
std::string scannerLine(const Clock& c)
{
    const core::Ymd d = core::decodeDate(c.day);
    char buf[160];
    std::snprintf(buf, sizeof buf, "%9s\t%04d-%02d-%02d %02d:%02d:%02d\t1\t%d\t1\t0", c.number.c_str(), d.year, d.month,
                  d.day, c.second / 3600, c.second / 60 % 60, c.second % 60, c.in ? 0 : 1);
    return buf;
}

/// One working day's four clockings of a slot, a few minutes of jitter, and within two
/// minutes a double of one in twenty.
void clockDay(core::DateTime d, const Slot& t, const std::string& number, std::mt19937& rng, std::vector<Clock>& out)
{
    // The jitter is up to 7 minutes either way. A double follows its clocking by 5 to 115 seconds.
    std::uniform_int_distribution<int> jitter(-420, 420);
    std::uniform_int_distribution<int> percent(0, 99);
    std::uniform_int_distribution<int> within(5, 115);
    const int start = t.start * 60 + jitter(rng);
    int end = t.end * 60 + jitter(rng);
    // A slot that crosses midnight ends on the next day. For slot 3 without jitter, start is 64800
    // and end is 21600 + 86400 = 108000.
    if (t.end <= t.start)
        end += 86400;
    // The break is 30 minutes centred on the shift's midpoint. For slot 1 on a weekday without
    // jitter, middle is 45000, so the clockings are out at 44100 (12:15) and back in at 45900
    // (12:45).
    const int middle = (start + end) / 2;
    const std::pair<int, bool> times[] = {{start, true}, {middle - 900, false}, {middle + 900, true}, {end, false}};
    for (auto [sec, in] : times) {
        core::DateTime day = d;
        int s = sec;
        // Carries seconds outside one day onto the neighbouring date: 108000 becomes 21600 on the
        // day after d.
        while (s < 0) {
            s += 86400;
            day -= 1;
        }
        while (s >= 86400) {
            s -= 86400;
            day += 1;
        }
        const Clock c{day, s, number, in};
        out.push_back(c);
        // A double is clamped to 86399 so it stays on its clocking's date. A clocking already at
        // 86399 therefore gets a double at the same second.
        if (percent(rng) < 5) {
            Clock again = c;
            again.second = std::min(86399, c.second + within(rng));
            out.push_back(again);
        }
    }
}

// Orders by date, then second, then number. Every written file is in time order.
bool byMoment(const Clock& x, const Clock& y)
{
    return x.day != y.day ? x.day < y.day : x.second != y.second ? x.second < y.second : x.number < y.number;
}

} // namespace

// The first value is the employee count and the second the number of posted history periods, as
// generateSite reads them. An unknown name throws, and main reports the error.
SiteSize siteSize(const std::string& name)
{
    if (name == "M")
        return {200, 6};
    if (name == "L")
        return {2000, 60};
    if (name == "XL")
        return {10000, 12}; // a big site: a year of monthly periods
    if (name == "S")
        return {20, 2};
    if (name == "Y")
        return {200, 0}; // the years are posted by the program itself, month by month
    throw std::invalid_argument("size must be S, M, L, XL or Y, not " + name);
}

GeneratedSite generateSite(const fs::path& home, const SiteSize& size, std::uint32_t seed)
{
    std::mt19937 rng(seed);
    fs::create_directories(home);
    // Removes the old database and its WAL and shared-memory files so the database opened below
    // starts empty. The other files are truncated when they are written.
    for (const char* f : {"tallix.db", "tallix.db-wal", "tallix.db-shm"})
        fs::remove(home / f);
    GeneratedSite site;
    site.home = home;
    site.postedPeriods = size.postedPeriods;
    site.firstPostedPeriod = 1;

    {
        // The current period number follows the posted ones: M posts 6 periods, so NUMBER is 7.
        std::ofstream ini(home / "SetupValues.ini", std::ios::binary | std::ios::trunc);
        ini << "[LUNCH]\nMINUTES_BREAK=60\nMIN_HOURS=5\n\n[OVERTIME]\nSPELING=10\nVROEG=5\nLAAT=5\n\n"
               "[FLEXITIME]\nFLEXI=1\n\n[LOCATION]\nLATITUDE=-33.866\nLONGITUDE=18.623\n\n"
               "[STARTINGSHIFT]\nTWO_SHIFT_DAY=0\nTHREE_SHIFT_DAY=0\n\n[FILEDATE]\nYEAR=2026\nMONTH=3\nDAY=31\nTELLER="
               "1\n\n"
               "[PERIOD]\nNUMBER="
            << size.postedPeriods + 1 << "\n";
        std::ofstream def(home / "TallixServer.ini", std::ios::binary | std::ios::trunc);
        def << "[TallixServer]\nDatabase=tallix.db\n";
    }

    // Employees of every kind: fixed and flexitime day jobs, two- and three-shift groups;
    // one in ten clocks on the fingerprint scanner with a numeric payroll number.
    std::vector<Employee> employees;
    // kind is i % 10. Kinds 0 to 5 get the day job (shift 1); 4 and 5 also get flexitime, and 3
    // uses the scanner. Kinds 6 and 7 alternate between shifts 2 and 3 by tens of i, and kinds 8
    // and 9 cycle through shifts 4 to 6. For example, i = 27 gives shift 2 and i = 18 gives shift
    // 5.
    for (int i = 1; i <= size.employees; ++i) {
        const int kind = i % 10;
        Employee e;
        e.no = i;
        e.shift = kind <= 5 ? 1 : kind <= 7 ? 2 + (i / 10) % 2 : 4 + (i / 10) % 3;
        e.flexi = kind == 4 || kind == 5;
        e.scanner = kind == 3;
        // i * 37 grows with i, so every mobile number is distinct.
        e.mobile = "08" + std::to_string(20000000 + i * 37);
        e.payroll = e.scanner ? std::to_string(70000 + i) : "P" + std::to_string(10000 + i);
        e.name = "Employee " + std::to_string(i);
        employees.push_back(e);
    }

    auto db = store::openDatabase(home / "tallix.db");
    // Every insert until the commit below shares this transaction.
    store::Transaction tx(*db);
    {
        store::Statement st(*db,
                            "INSERT INTO Employee (No, Name, MobileNo, PayrollNo, FlexiTime, ShiftNo, Lat, Lon, "
                            "Lunch, HrsBefore, WorkEarly, WorkLate, Play) VALUES (?, ?, ?, ?, ?, ?, -33.866, 18.623, "
                            "60, 5, 5, 5, 10)");
        for (const Employee& e : employees) {
            st.bind(1, e.no);
            st.bind(2, std::string_view(e.name));
            st.bind(3, std::string_view(e.mobile));
            st.bind(4, std::string_view(e.payroll));
            st.bind(5, std::string_view(e.flexi ? "YES" : "NO"));
            st.bind(6, e.shift);
            st.run();
        }
        // Builds one Shifts row per slot, with a _TI/_TO column pair for each weekday. Slot 1 gets
        // no Sun pair.
        static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
        for (int slot = 1; slot <= 6; ++slot) {
            std::string cols = "No";
            std::string vals = std::to_string(slot);
            for (int d = 1; d <= 7; ++d) {
                if (slot == 1 && d == 1)
                    continue; // no Sunday times for the day job
                const Slot t = slotTimes(slot, d);
                cols += std::string(", ") + days[d - 1] + "_TI, " + days[d - 1] + "_TO";
                vals += ", '" + hhmm(t.start) + "', '" + hhmm(t.end) + "'";
            }
            db->exec("INSERT INTO Shifts (" + cols + ") VALUES (" + vals + ")");
        }
    }

    // The calendar: 31 days from Sunday 1 March 2026, two holidays, the weekly rotation.
    struct Day {
        core::DateTime date;
        int shift2, shift3;
        bool holiday;
    };
    std::vector<Day> calendar;
    {
        // a and b are the Shift2 and Shift3 values of the rotation: a alternates between 2 and 3,
        // and b cycles through 4, 5 and 6. They change after each day whose dayOfWeek is 1, so the
        // new values start on the following day.
        int a = 2;
        int b = 4;
        store::Statement st(*db, "INSERT INTO Period (Date, ShiftNo, Shift2, Shift3, Holiday) VALUES (?, 1, ?, ?, ?)");
        for (int i = 0; i < kDays; ++i) {
            const core::DateTime d = kFirstDay + i;
            const bool holiday = i == 20 || i == 26;
            calendar.push_back({d, a, b, holiday});
            st.bind(1, std::string_view(core::toIsoDate(d)));
            st.bind(2, a);
            st.bind(3, b);
            if (holiday)
                st.bind(4, std::string_view("Holiday"));
            else
                st.bindNull(4);
            st.run();
            if (core::dayOfWeek(d) == 1) {
                a = a == 2 ? 3 : 2;
                b = b == 4 ? 5 : b == 5 ? 6 : 4;
            }
        }
    }

    // Clockings: four a working day with a few minutes of jitter, 5% doubles within two
    // minutes, some outside the period, some unknown numbers.
    std::vector<Clock> phone;
    std::vector<Clock> extra;
    std::vector<Clock> scanner;
    std::uniform_int_distribution<int> percent(0, 99);
    for (const Employee& e : employees) {
        // Starts two days before the period to give clockings outside it. Those days index the
        // calendar at 0, so they use the first day's rotation.
        for (int i = -2; i < kDays; ++i) {
            const core::DateTime d = kFirstDay + i;
            const Day& cal = calendar[static_cast<std::size_t>(std::max(0, i))];
            const int dow = core::dayOfWeek(d);
            const auto slot = registers::slotFor(e.shift, 1, cal.shift2, cal.shift3);
            // Skips a day when there is no slot, when it is the day job's dow-1 day, or on an 8%
            // random day off. Because of short-circuiting, rng is drawn only when the first two
            // tests pass.
            if (!slot || (*slot == 1 && dow == 1) || percent(rng) < 8)
                continue; // day off
            // Scanner employees always go to the scanner file. For phone employees, clockings of
            // the period's last day go to the extra file, even when a night slot carries them into
            // the next date.
            auto& target = e.scanner ? scanner : (i == kDays - 1 ? extra : phone);
            clockDay(d, slotTimes(*slot, dow), e.scanner ? e.payroll : e.mobile, rng, target);
        }
    }
    // These numbers have eleven characters against the employees' ten, so none matches an
    // employee. Each is an IN on a day cycling through the period, at 08:00 plus i seconds.
    for (int i = 0; i < size.employees; ++i) // unknown phones
        phone.push_back({kFirstDay + i % kDays, 8 * 3600 + i, "0899" + std::to_string(1000000 + i), true});
    std::sort(phone.begin(), phone.end(), byMoment);
    std::sort(extra.begin(), extra.end(), byMoment);
    std::sort(scanner.begin(), scanner.end(), byMoment);
    site.phoneFile = home / "clockdata.txt";
    site.extraDayFile = home / "clockdata_lastday.txt";
    site.scannerFile = home / "scanner.dat";
    {
        std::ofstream out(site.phoneFile, std::ios::binary | std::ios::trunc);
        // Lines end in CR LF. phoneLine keeps drawing from the same rng here.
        for (const Clock& c : phone)
            out << phoneLine(c, rng) << "\r\n";
        std::ofstream more(site.extraDayFile, std::ios::binary | std::ios::trunc);
        for (const Clock& c : extra)
            more << phoneLine(c, rng) << "\r\n";
        std::ofstream scan(site.scannerFile, std::ios::binary | std::ios::trunc);
        for (const Clock& c : scanner)
            scan << scannerLine(c) << "\r\n";
    }
    site.phoneLines = static_cast<int>(phone.size());
    site.extraLines = static_cast<int>(extra.size());
    site.scannerLines = static_cast<int>(scanner.size());

    // The posted history: one 31-day period per month before this one.
    {
        store::Statement per(*db, "INSERT INTO PerHistory (Period, StartDate, EndDate) VALUES (?, ?, ?)");
        store::Statement sum(*db,
                             "INSERT INTO Summaries (Period, StartDate, EndDate, Employee, NT, OT1, OT2, HT, "
                             "FullHours, Lunch, HrsBeforeLunch, EarlyWork, LateWork, Play, Shift, FlexiTime, Name, "
                             "PayrollNo, MobileNo) VALUES (?, ?, ?, ?, ?, ?, 0, ?, ?, 60, 5, 5, 5, 10, ?, ?, ?, ?, ?)");
        store::Statement hist(*db,
                              "INSERT INTO History (Date, EmployeeNo, Name, PayrollNo, HrsIN, NT, OT1, OT2, Ht, "
                              "NHrs, Shift, In1, Out1, In2, Out2, In3, Out3, In4, Out4, In5, Out5, Period, DOW, "
                              "Holiday, INTime, OUTTime, Report, MobileNo) VALUES (?, ?, ?, ?, ?, ?, ?, 0, 0, 9, ?, "
                              "'07:58:00', '12:30:00', '13:00:00', '17:04:00', '00:00:00', '00:00:00', '00:00:00', "
                              "'00:00:00', '00:00:00', '00:00:00', ?, ?, 0, '08:00:00', '17:00:00', 0, ?)");
        for (int p = 1; p <= size.postedPeriods; ++p) {
            // Period p starts 31 × (postedPeriods − p + 1) days before the first day, so the last
            // posted period ends the day before it. With M, period 1 starts 186 days earlier.
            const core::DateTime start = kFirstDay - 31.0 * (size.postedPeriods - p + 1);
            const std::string s = core::toIsoDate(start);
            const std::string e = core::toIsoDate(start + kDays - 1);
            per.bind(1, p);
            per.bind(2, std::string_view(s));
            per.bind(3, std::string_view(e));
            per.run();
            for (const Employee& emp : employees) {
                sum.bind(1, p);
                sum.bind(2, std::string_view(s));
                sum.bind(3, std::string_view(e));
                sum.bind(4, emp.no);
                // These figures are the same for every employee and period. Only the keys and the
                // employee fields vary.
                sum.bind(5, 176.0);
                sum.bind(6, 4.5);
                sum.bind(7, 8.0);
                sum.bind(8, 184.0);
                sum.bind(9, emp.shift);
                sum.bind(10, std::string_view(emp.flexi ? "YES" : "NO"));
                sum.bind(11, std::string_view(emp.name));
                sum.bind(12, std::string_view(emp.payroll));
                sum.bind(13, std::string_view(emp.mobile));
                sum.run();
                for (int i = 0; i < kDays; ++i) {
                    const core::DateTime d = start + i;
                    hist.bind(1, std::string_view(core::toIsoDate(d)));
                    hist.bind(2, emp.no);
                    hist.bind(3, std::string_view(emp.name));
                    hist.bind(4, std::string_view(emp.payroll));
                    hist.bind(5, 8.6);
                    hist.bind(6, 7.5);
                    hist.bind(7, 0.1);
                    hist.bind(8, emp.shift == 1 ? 1 : 2);
                    hist.bind(9, p);
                    hist.bind(10, core::weekdayName(core::dayOfWeek(d)));
                    hist.bind(11, std::string_view(emp.mobile));
                    hist.run();
                    // Ends as postedPeriods × employees × 31: for M, 6 × 200 × 31 = 37200. Y posts
                    // no periods and so writes no history.
                    ++site.historyRows;
                }
            }
        }
    }
    tx.commit();
    // Truncating the WAL leaves every row in tallix.db itself.
    db->exec("PRAGMA wal_checkpoint(TRUNCATE)");
    return site;
}

// Writes one phone line per clocking for every Employee row on every Period day, using each
// employee's MobileNo even for scanner employees, and returns the line count. Unlike generateSite,
// it writes no extra-day file, no unknown numbers and no days outside the period.
int writeMonthClockFile(const fs::path& database, const fs::path& file, std::uint32_t seed)
{
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> percent(0, 99);
    store::Database db(database.string());
    struct Day {
        core::DateTime date;
        int shift2, shift3;
    };
    std::vector<Day> calendar;
    {
        // A missing Shift2 or Shift3 reads as 0 and is handed to slotFor as 0.
        store::Statement st(db, "SELECT Date, ifnull(Shift2, 0), ifnull(Shift3, 0) FROM Period ORDER BY Date");
        while (st.step())
            calendar.push_back({*core::parseIsoDate(st.columnText(0)), static_cast<int>(st.columnInt(1)),
                                static_cast<int>(st.columnInt(2))});
    }
    // Without Period days there is nothing to clock, so the call throws rather than writing an
    // empty file.
    if (calendar.empty())
        throw std::runtime_error("no period days in " + database.string());
    std::vector<Clock> clocks;
    store::Statement st(db, "SELECT MobileNo, ShiftNo FROM Employee ORDER BY No");
    while (st.step()) {
        const std::string number = st.columnText(0);
        const int shift = static_cast<int>(st.columnInt(1));
        for (const Day& cal : calendar) {
            const int dow = core::dayOfWeek(cal.date);
            const auto slot = registers::slotFor(shift, 1, cal.shift2, cal.shift3);
            if (!slot || (*slot == 1 && dow == 1) || percent(rng) < 8)
                continue;
            clockDay(cal.date, slotTimes(*slot, dow), number, rng, clocks);
        }
    }
    std::sort(clocks.begin(), clocks.end(), byMoment);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    for (const Clock& c : clocks)
        out << phoneLine(c, rng) << "\r\n";
    return static_cast<int>(clocks.size());
}

} // namespace bench
