/*
 * Posts the current pay period to the history tables, and deletes a posted period. postToHistory
 * loads every employee, settles the period number against the highest already in PerHistory, adds
 * one PerHistory row, then writes one Summaries row per employee and one History row per register
 * day, all inside one savepoint. The register days' hours are worked out by an OrderedWorker on
 * another thread that stays up to kAhead employees ahead of the writing loop; the days are read
 * either by the worker through a second read-only connection or on this thread and handed over.
 * deletePayPeriod asks three times, then removes the cursor's period row, its Summaries rows one
 * at a time with progress, and its History rows in one statement, inside one savepoint.
 */
#include "closeout/posting.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <vector>

#include "closeout/history.h"
#include "core/counted.h"
#include "core/datetime.h"
#include "core/numparse.h"
#include "core/orderedworker.h"
#include "core/services.h"
#include "register/hours.h"
#include "store/cursor.h"
#include "store/inserter.h"
#include "store/sqlite.h"

namespace closeout {

namespace {

// A clocking that is absent is written as the time of 0 ms.
std::string isoTimeOrMidnight(const std::optional<std::int64_t>& ms) { return core::isoTimeOfMs(ms.value_or(0)); }

/// A register day as the posting reads it.
struct RegisterDay {
    std::string date;
    registers::DayTimes times;
    std::string dow;
    std::optional<std::int64_t> shift;
};

/// An employee's register days to post (read by the worker itself when `days` is empty and
/// it reads through a connection of its own).
struct EmployeeDays {
    // An index into the employees vector of postToHistory, not the employee's number.
    std::size_t employee = 0;
    std::vector<RegisterDay> days;
};

/// A history row of a register day, but for the employee's and the period's columns.
struct HistoryDay {
    std::string date;
    registers::DayHours hours;
    std::array<std::string, 12> times; ///< In1, Out1, ... Out5, INTime, OUTTime
    std::string dow;
    bool holiday = false;
    std::optional<std::int64_t> shift;
};

/// Employees handed to the worker ahead of the one being written.
constexpr std::size_t kAhead = 32;

} // namespace

std::optional<int> postToHistory(store::Database& db, core::WindowServices& ui, const std::string& periodNumber)
{
    // Declining returns nullopt before anything is read or written.
    if (!ui.question("COMPLETE PERIOD - POST CLOCK DATA TO HISTORY FILES?"))
        return std::nullopt;
    ui.setProgressCaption("Process transactions...");
    ui.repaint();

    struct Employee {
        std::int64_t no;
        std::optional<std::int64_t> shift;
        std::string name, payroll, mobile, flexi;
        std::optional<double> nt, ot1, ot2, ht, full, lunch, hrsBefore, early, late, play;
        registers::HoursRules rules;
    };
    std::vector<Employee> employees;
    {
        store::Statement st(db, "SELECT No, ShiftNo, Name, PayrollNo, MobileNo, FlexiTime, NT, OT1, OT2, HT, FullHrs, "
                                "Lunch, HrsBefore, WorkEarly, WorkLate, Play FROM Employee ORDER BY No");
        // A NULL column becomes an absent number or an empty string.
        auto real = [&](int c) { return st.isNull(c) ? std::nullopt : std::optional<double>(st.columnReal(c)); };
        auto text = [&](int c) { return st.isNull(c) ? std::string() : st.columnText(c); };
        while (st.step()) {
            Employee e;
            e.no = st.columnInt(0);
            e.shift = st.isNull(1) ? std::nullopt : std::optional<std::int64_t>(st.columnInt(1));
            e.name = text(2);
            e.payroll = text(3);
            e.mobile = text(4);
            e.flexi = text(5);
            e.nt = real(6);
            e.ot1 = real(7);
            e.ot2 = real(8);
            e.ht = real(9);
            e.full = real(10);
            e.lunch = real(11);
            e.hrsBefore = real(12);
            e.early = real(13);
            e.late = real(14);
            e.play = real(15);
            // FlexiTime counts only as the exact text YES; an absent lunch, hours-before, play or
            // late value counts as 0 in the rules.
            e.rules = {e.flexi == "YES", e.lunch.value_or(0), e.hrsBefore.value_or(0), e.play.value_or(0),
                       e.late.value_or(0)};
            employees.push_back(std::move(e));
        }
    }
    // One progress step per employee.
    ui.setProgressRange(0, static_cast<int>(employees.size()), 1);
    ui.setProgressPosition(0);

    // The number is converted before anything is written. A posted number is never taken
    // again: a settings file that went back (another program wrote an old copy) would make
    // every later posting fail on it. The larger of the box and the highest posted + 1 is
    // taken, and the Result page says so when they differ.
    const int typed = core::parseInt(periodNumber);
    std::int64_t highest = 0;
    bool anyPosted = false;
    {
        store::Statement st(db, "SELECT max(Period) FROM PerHistory");
        if (st.step() && !st.isNull(0)) {
            highest = st.columnInt(0);
            anyPosted = true;
        }
    }
    // Past this, highest + 1 would not fit in an int.
    if (anyPosted && highest >= std::numeric_limits<int>::max())
        throw core::Error("Pay period " + std::to_string(highest)
                          + " is posted, the highest number there is: no period can be posted after it.");
    // Examples: typed 5 with highest 7 posts 8; typed 10 with highest 7 posts 10; with nothing
    // posted the typed number is used as is. Both first cases get a note, since neither typed
    // number is 8.
    const int periodno = anyPosted ? static_cast<int>(std::max<std::int64_t>(typed, highest + 1)) : typed;
    std::string numberNote;
    if (anyPosted && typed != highest + 1)
        numberNote = "Current Pay Period Number was " + std::to_string(typed) + " and the highest posted pay period is "
                     + std::to_string(highest) + ": this period is posted as " + std::to_string(periodno);
    // The box then holds the next number: the highest number there is has none after it.
    if (periodno == std::numeric_limits<int>::max())
        throw core::Error("Pay period " + std::to_string(periodno)
                          + " is the highest number there is, and the next period would have none: please "
                            "type a lower number into Current Pay Period Number.");

    // Without dated Period rows both dates are the ISO date of day 0.
    std::string startDate = core::toIsoDate(0);
    std::string endDate = startDate;
    {
        store::Statement st(db, "SELECT min(Date), max(Date) FROM Period");
        if (st.step() && !st.isNull(0)) {
            startDate = st.columnText(0);
            endDate = st.columnText(1);
        }
    }

    // The register days are read and their hours worked out on a thread of their own while
    // this one writes the history. They are read there through a second connection when that
    // one reads what this one reads (nothing written yet, and the posting never changes them)
    // and a log lets it read while this one writes; else here, and handed over.
    const std::string daysSql = std::string("SELECT ifnull(Date, '1899-12-30'), ") + registers::kDayTimesColumns
                                + ", Shift FROM Attendance WHERE EmployeeNo = ? ORDER BY Date, rowid";
    // A NULL register date is read as 1899-12-30, and days come in date order, then insertion
    // order.
    std::optional<store::Database> other; // the second connection, used by the worker only
    std::optional<store::Statement> otherDays;
    // The second connection is tried only when it would read what this one reads and the journal
    // is in WAL mode.
    if (db.othersReadAsThisDoes()) {
        store::Statement mode(db, "PRAGMA journal_mode");
        if (mode.step() && mode.columnText(0) == "wal") {
            try {
                other.emplace(db.file(), store::Database::Mode::ReadOnly);
                otherDays.emplace(*other, daysSql);
            } catch (const std::exception&) {
                otherDays.reset(); // read here
                other.reset();
            }
        }
    }
    const bool readElsewhere = otherDays.has_value();
    // Always prepared, but stepped only when the days are not read elsewhere.
    store::Statement ownDays(db, daysSql);
    // Columns 1 to 14 are the day as the hours read it; then the slot.
    const auto readDays = [](store::Statement& st, std::int64_t employeeNo) {
        st.bind(1, employeeNo);
        std::vector<RegisterDay> days;
        while (st.step())
            days.push_back({st.columnText(0), registers::dayTimesOf(st, 1), st.columnText(14),
                            st.isNull(15) ? std::nullopt : std::optional<std::int64_t>(st.columnInt(15))});
        // Reset so the same statement can be bound to the next employee.
        st.reset();
        return days;
    };
    // Runs on the worker's thread; employees is only read there, and the register day's texts are
    // moved out since the day is not used again.
    const auto work = [&](EmployeeDays& in) {
        if (readElsewhere)
            in.days = readDays(*otherDays, employees[in.employee].no);
        std::vector<HistoryDay> out;
        out.reserve(in.days.size());
        for (RegisterDay& d : in.days) {
            HistoryDay h{std::move(d.date),
                         registers::dayHours(d.times, employees[in.employee].rules),
                         {},
                         std::move(d.dow),
                         d.times.holiday,
                         d.shift};
            // Pair n fills slots 2n and 2n + 1: n = 2 puts In3 at 4 and Out3 at 5; slots 10 and 11
            // become INTime and OUTTime.
            for (std::size_t n = 0; n < 5; ++n) {
                h.times[2 * n] = isoTimeOrMidnight(d.times.in[n]);
                h.times[2 * n + 1] = isoTimeOrMidnight(d.times.out[n]);
            }
            h.times[10] = isoTimeOrMidnight(d.times.slotStart);
            h.times[11] = isoTimeOrMidnight(d.times.slotEnd);
            out.push_back(std::move(h));
        }
        return out;
    };
    // Made after everything the work touches; stopped and waited for before any of it goes.
    core::OrderedWorker<EmployeeDays, std::vector<HistoryDay>> worker(work);
    std::size_t handedIn = 0;
    // Hands in every employee from handedIn up to upTo, capped at the number of employees.
    // Example: k = 0 hands in employees 0 to 31, and each later k adds one more, k + 31. When the
    // days are read here, they are read before the employee is submitted.
    const auto handIn = [&](std::size_t upTo) {
        for (; handedIn < std::min(upTo, employees.size()); ++handedIn)
            worker.submit(
                {handedIn, readElsewhere ? std::vector<RegisterDay>{} : readDays(ownDays, employees[handedIn].no)});
    };

    // Every write below happens inside this savepoint, which is released only after both inserters
    // finish.
    store::Savepoint guard(db, "all_or_nothing");
    {
        store::Statement per(db, "INSERT INTO PerHistory (Period, StartDate, EndDate) VALUES (?, ?, ?)");
        per.bind(1, periodno);
        per.bind(2, std::string_view(startDate));
        per.bind(3, std::string_view(endDate));
        per.run();
    }
    // The set indices below follow this column order.
    store::RowInserter summary(db, "Summaries",
                               {"Period", "StartDate", "EndDate", "Employee", "NT", "OT1", "OT2", "HT", "FullHours",
                                "Lunch", "HrsBeforeLunch", "EarlyWork", "LateWork", "Play", "Shift", "FlexiTime",
                                "Name", "PayrollNo", "MobileNo"});
    store::RowInserter history(db, "History",
                               {"Date",   "EmployeeNo", "Name",    "PayrollNo", "HrsIN",   "NT",     "OT1",
                                "OT2",    "Ht",         "NHrs",    "Shift",     "In1",     "Out1",   "In2",
                                "Out2",   "In3",        "Out3",    "In4",       "Out4",    "In5",    "Out5",
                                "Period", "DOW",        "Holiday", "INTime",    "OUTTime", "Report", "MobileNo"});
    int registerDays = 0;
    for (std::size_t k = 0; k < employees.size(); ++k) {
        const Employee& e = employees[k];
        // Handing in before taking makes sure employee k has been submitted before its result is
        // waited for.
        handIn(k + kAhead);
        summary.set(0, periodno);
        summary.set(1, std::string_view(startDate));
        summary.set(2, std::string_view(endDate));
        summary.set(3, e.no);
        summary.set(4, e.nt);
        summary.set(5, e.ot1);
        summary.set(6, e.ot2);
        summary.set(7, e.ht);
        summary.set(8, e.full);
        summary.set(9, e.lunch);
        summary.set(10, e.hrsBefore);
        summary.set(11, e.early);
        summary.set(12, e.late);
        summary.set(13, e.play);
        if (e.shift)
            summary.set(14, *e.shift);
        else
            summary.setNull(14);
        summary.set(15, std::string_view(e.flexi));
        summary.set(16, std::string_view(e.name));
        summary.set(17, std::string_view(e.payroll));
        summary.set(18, std::string_view(e.mobile));
        summary.endRow();

        // One result is taken per employee, in the order they were handed in, so these are the
        // days of employee k.
        for (const HistoryDay& d : worker.take()) {
            history.set(0, std::string_view(d.date));
            history.set(1, e.no);
            history.set(2, std::string_view(e.name));
            history.set(3, std::string_view(e.payroll));
            history.set(4, d.hours.HrsIN);
            history.set(5, d.hours.NT);
            history.set(6, d.hours.OT1);
            history.set(7, d.hours.OT2);
            history.set(8, d.hours.HT);
            history.set(9, d.hours.NHrs);
            if (d.shift)
                history.set(10, *d.shift);
            else
                history.setNull(10);
            // Slots 0 to 9 (In1 to Out5) go to columns 11 to 20.
            for (std::size_t n = 0; n < 10; ++n)
                history.set(11 + static_cast<int>(n), std::string_view(d.times[n]));
            history.set(21, periodno);
            history.set(22, std::string_view(d.dow));
            history.set(23, d.holiday ? 1 : 0);
            history.set(24, std::string_view(d.times[10]));
            history.set(25, std::string_view(d.times[11]));
            // New rows start with Report 0, outside the history filter until showHistory marks
            // them.
            history.set(26, 0);
            history.set(27, std::string_view(e.mobile));
            history.endRow();
            ++registerDays;
        }
        ui.stepProgress();
    }
    summary.finish();
    history.finish();
    // Released only after every row has been written.
    guard.release();
    // The note about a changed number goes on the Result page before the summary line.
    if (!numberNote.empty())
        ui.appendResult(numberNote);
    ui.appendResult("Pay period " + std::to_string(periodno)
                    + " posted: " + core::counted(static_cast<std::int64_t>(employees.size()), "employee", "employees")
                    + ", " + core::counted(registerDays, "register day", "register days"));
    // The number actually posted, which can differ from the one typed.
    return periodno;
}

void deletePayPeriod(store::Database& db, store::Cursor& periods, store::Cursor& summaries, store::Cursor& history,
                     core::WindowServices& ui)
{
    // An empty period cursor ends here with a message.
    if (periods.recordCount() == 0) {
        ui.message("There is no posted period to delete.");
        return;
    }
    // The period of the cursor's current row.
    const std::int64_t n = periods.asInteger("Period");
    const std::string text = std::to_string(n);
    // Declining any of the three questions stops before anything changes.
    if (!ui.question("Delete Permanently period number " + text + " ? - are you sure"))
        return;
    if (!ui.question("The records of period " + text + " in the SUMMARIES will also be deleted - are you sure?"))
        return;
    if (!ui.question("The records of period " + text
                     + " in the DETAILLED HISTORY will also be deleted - are you sure?"))
        return;
    // Both filters are turned off before rows go; the Report marks stay.
    resetHistoryFilter(summaries);
    resetHistoryFilter(history);
    {
        store::Savepoint guard(db, "all_or_nothing");
        // Removes the PerHistory row through the cursor, inside the savepoint.
        periods.remove();
        ui.setProgressCaption("Deleting selected period in summaries!");
        ui.repaint();
        std::vector<std::pair<std::int64_t, std::string>> rows;
        {
            // The rows are collected first so the progress range is known and each name can be
            // shown; a NULL period counts as period 0.
            store::Statement st(db, "SELECT rowid, ifnull(Name, '') FROM Summaries WHERE ifnull(Period, 0) = ?");
            st.bind(1, n);
            while (st.step())
                rows.emplace_back(st.columnInt(0), st.columnText(1));
        }
        ui.setProgressRange(0, static_cast<int>(rows.size()), 1);
        ui.setProgressPosition(0);
        store::Statement del(db, "DELETE FROM Summaries WHERE rowid = ?");
        for (const auto& [rowid, name] : rows) {
            ui.setProgressCaption("Deleting selected period in summaries : " + name);
            ui.repaint();
            del.bind(1, rowid);
            del.run();
            ui.stepProgress();
        }
        ui.setProgressCaption("Deleting selected period in history!");
        ui.repaint();
        ui.setProgressRange(0, 1, 1);
        ui.setProgressPosition(0);
        // The same NULL-as-0 rule: deleting period 0 also removes History rows whose period is
        // NULL.
        store::Statement hist(db, "DELETE FROM History WHERE Period = ?1 OR (?1 = 0 AND Period IS NULL)");
        hist.bind(1, n);
        hist.run();
        ui.setProgressPosition(1);
        guard.release();
    }
    // Reached only after the savepoint is released.
    ui.message("Periodno " + text + " has been deleted!");
}

} // namespace closeout
