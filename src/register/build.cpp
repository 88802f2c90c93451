/*
 * Builds each employee's attendance register rows for the pay period. It reads the Period table's
 * days and each shift slot's weekday start and end times, plans one new row per employee per day,
 * and inserts the rows into Attendance in batched INSERTs. CreateAttRegister does this for one
 * employee. A full reset is split in two: planResetAttRegister asks first and plans every
 * employee's rows while stepping the progress bar. writeResetAttRegister then zeroes the totals,
 * deletes the old rows and inserts the plan, optionally filling the five in/out pairs per row.
 */
#include "register/build.h"

#include <array>
#include <map>
#include <vector>

#include "core/datetime.h"
#include "core/services.h"
#include "store/inserter.h"
#include "store/sqlite.h"

namespace registers {

namespace {

// One row of the Period table; a null shift column reads as 0.
struct PeriodDay {
    core::DateTime date = 0;
    int shiftNo = 0;
    int shift2 = 0;
    int shift3 = 0;
    bool holiday = false;
};

/// Start and end texts of a slot per weekday (1 = Sunday ... 7 = Saturday).
using SlotTimes = std::array<std::pair<std::string, std::string>, 8>;

int intOrZero(store::Statement& st, int col) { return st.isNull(col) ? 0 : static_cast<int>(st.columnInt(col)); }

std::vector<PeriodDay> periodDays(store::Database& db)
{
    std::vector<PeriodDay> days;
    store::Statement st(db, "SELECT Date, ShiftNo, Shift2, Shift3, Holiday FROM Period ORDER BY Date");
    while (st.step()) {
        // A row whose Date does not parse as an ISO date is skipped and so gets no register row
        // for anyone.
        const auto date = core::parseIsoDate(st.columnText(0));
        if (!date)
            continue;
        // Only the exact text "Holiday" marks a holiday; null or any other text does not.
        days.push_back({*date, intOrZero(st, 1), intOrZero(st, 2), intOrZero(st, 3),
                        !st.isNull(4) && st.columnText(4) == "Holiday"});
    }
    return days;
}

std::map<int, SlotTimes> shiftTimes(store::Database& db)
{
    // An empty time of a slot's row is copied as 00:00.
    static const char* const days[] = {"", "Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    // Weekday d's start and end come back as columns 2d-1 and 2d, e.g. Mon (d = 2) as columns 3
    // and 4; index 0 of SlotTimes stays empty.
    std::string sql = "SELECT No";
    for (int d = 1; d <= 7; ++d)
        sql += std::string(", ifnull(") + days[d] + "_TI, '00:00:00'), ifnull(" + days[d] + "_TO, '00:00:00')";
    sql += " FROM Shifts WHERE No IS NOT NULL";
    std::map<int, SlotTimes> out;
    store::Statement st(db, sql);
    while (st.step()) {
        SlotTimes t;
        for (int d = 1; d <= 7; ++d)
            t[static_cast<std::size_t>(d)] = {st.columnText(2 * d - 1), st.columnText(2 * d)};
        // If two Shifts rows share a No, emplace keeps the first one read.
        out.emplace(static_cast<int>(st.columnInt(0)), t);
    }
    return out;
}

/// One employee's new rows, one per period day in date order.
void planRegister(std::vector<NewDay>& out, std::int64_t employeeNo, std::optional<int> employeeShift,
                  const std::vector<PeriodDay>& days, const std::map<int, SlotTimes>& times)
{
    for (const PeriodDay& day : days) {
        NewDay row;
        row.employeeNo = employeeNo;
        row.date = day.date;
        row.dow = core::dayOfWeek(day.date);
        row.slot = slotFor(employeeShift, day.shiftNo, day.shift2, day.shift3);
        // With no slot, or a slot missing from Shifts, inTime and outTime keep NewDay's defaults.
        const auto t = row.slot ? times.find(*row.slot) : times.end();
        if (t != times.end()) {
            row.inTime = t->second[static_cast<std::size_t>(row.dow)].first;
            row.outTime = t->second[static_cast<std::size_t>(row.dow)].second;
        }
        row.holiday = day.holiday;
        out.push_back(std::move(row));
    }
}

/// The ISO texts of the few dates a register's rows have, each made once.
class DateTexts {
public:
    // The returned view points into the map, whose nodes never move, so it stays valid as long as
    // this DateTexts lives.
    std::string_view of(core::DateTime date)
    {
        auto [it, fresh] = texts_.try_emplace(date);
        if (fresh)
            it->second = core::toIsoDate(date);
        return it->second;
    }

private:
    std::map<core::DateTime, std::string> texts_;
};

void insertRow(store::RowInserter& in, const NewDay& row, std::string_view date, const PairTimes* pairs)
{
    in.set(0, row.employeeNo);
    in.set(1, date);
    in.set(2, core::weekdayName(row.dow));
    if (row.slot)
        in.set(3, *row.slot);
    else
        in.setNull(3);
    in.set(4, row.inTime);
    in.set(5, row.outTime);
    in.set(6, row.holiday ? 1 : 0);
    // Without pairs the ten pair columns are left unset; kNoPairTime is written as NULL.
    if (pairs)
        for (std::size_t i = 0; i < 10; ++i) {
            const int column = 7 + static_cast<int>(i);
            if ((*pairs)[i] == kNoPairTime) {
                in.setNull(column);
            } else {
                char text[core::kIsoTimeMaxLength];
                // writeIsoTimeOfMs fills the buffer and returns the length used, which bounds the
                // view.
                in.set(column, std::string_view(text, core::writeIsoTimeOfMs((*pairs)[i], text)));
            }
        }
    in.endRow();
}

/// `rows`: how many rows go into one INSERT (an employee's register goes into one).
store::RowInserter dayInserter(store::Database& db, int rows = 32)
{
    return store::RowInserter(db, "Attendance",
                              {"EmployeeNo", "Date", "DOW", "Shift", "INTime", "OUTTime", "Holiday", "In1", "Out1",
                               "In2", "Out2", "In3", "Out3", "In4", "Out4", "In5", "Out5"},
                              rows);
}

} // namespace

// A missing or non-positive shift means no slot. Shift 1 or 7 and above takes the day's ShiftNo.
// Shift 2 or 3 gets slot 2 when it equals Shift2, else slot 3. Shift 4 to 6 compares with f =
// Shift3 and its successor s (6 wraps to 4). For example, with Shift3 = 5, shift 5 gets slot 4,
// shift 6 gets slot 5 and shift 4 gets slot 6.
std::optional<int> slotFor(std::optional<int> employeeShift, int dayShiftNo, int dayShift2, int dayShift3)
{
    if (!employeeShift || *employeeShift <= 0)
        return std::nullopt;
    const int n = *employeeShift;
    if (n == 1 || n >= 7)
        return dayShiftNo;
    if (n == 2 || n == 3)
        return n == dayShift2 ? 2 : 3;
    const int f = dayShift3;
    const int s = f == 6 ? 4 : f + 1;
    return n == f ? 4 : (n == s ? 5 : 6);
}

void CreateAttRegister(store::Database& db, std::int64_t employeeNo, std::optional<int> employeeShift)
{
    std::vector<NewDay> rows;
    planRegister(rows, employeeNo, employeeShift, periodDays(db), shiftTimes(db));
    // The batch size is this employee's row count, so the whole register goes into one INSERT.
    store::RowInserter in = dayInserter(db, static_cast<int>(rows.size()));
    DateTexts dates;
    for (const NewDay& row : rows)
        insertRow(in, row, dates.of(row.date), nullptr);
    in.finish();
}

std::optional<RegisterPlan> planResetAttRegister(store::Database& db, core::WindowServices& ui)
{
    if (!ui.question("RESET all Registers and Process Clock Data?"))
        return std::nullopt;
    ui.clearResult();
    ui.setProgressCaption("Creating new attendance register!");
    ui.repaint();

    const std::vector<PeriodDay> days = periodDays(db);
    const std::map<int, SlotTimes> times = shiftTimes(db);
    struct Employee {
        std::int64_t rowid;
        std::int64_t no;
        std::optional<int> shift;
    };
    std::vector<Employee> employees;
    {
        store::Statement st(db, "SELECT rowid, No, ShiftNo FROM Employee ORDER BY No");
        while (st.step())
            employees.push_back({st.columnInt(0), st.columnInt(1),
                                 st.isNull(2) ? std::nullopt : std::optional<int>(static_cast<int>(st.columnInt(2)))});
    }
    // The bar steps once per employee planned.
    ui.setProgressRange(0, static_cast<int>(employees.size()), 1);
    ui.setProgressPosition(0);
    RegisterPlan plan;
    plan.days.reserve(employees.size() * days.size());
    for (const Employee& e : employees) {
        plan.employees.push_back({e.rowid, e.no});
        planRegister(plan.days, e.no, e.shift, days, times);
        ui.stepProgress();
        ui.repaint();
    }
    // The bar is set back to zero once planning ends.
    ui.setProgressPosition(0);
    return plan;
}

void writeResetAttRegister(store::Database& db, const RegisterPlan& plan,
                           const std::function<const PairTimes*(std::size_t)>& pairs)
{
    store::Statement zero(db, "UPDATE Employee SET NT = 0, OT1 = 0, OT2 = 0, HT = 0 WHERE rowid = ?");
    store::Statement clear(db, "DELETE FROM Attendance WHERE EmployeeNo = ?");
    // Totals are zeroed by the employee's rowid, but old rows are deleted by the employee number,
    // before any new row is inserted.
    for (const RegisterPlan::Employee& e : plan.employees) {
        zero.bind(1, e.rowid);
        zero.run();
        clear.bind(1, e.no);
        clear.run();
    }
    store::RowInserter in = dayInserter(db);
    DateTexts dates;
    for (std::size_t i = 0; i < plan.days.size(); ++i)
        insertRow(in, plan.days[i], dates.of(plan.days[i].date), pairs ? pairs(i) : nullptr);
    in.finish();
}

// Returns false only when the question is declined; then nothing is written.
bool ResetAttRegister(store::Database& db, core::WindowServices& ui)
{
    const std::optional<RegisterPlan> plan = planResetAttRegister(db, ui);
    if (!plan)
        return false;
    writeResetAttRegister(db, *plan, nullptr);
    return true;
}

} // namespace registers
