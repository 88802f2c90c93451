#pragma once

// What the printed records of a pay period show, read from the register and the employees'
// totals and put in the words and numbers of the clerk's regional settings. No painting here:
// the pages are laid out and drawn by printing.cpp.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/datetime.h"
#include "register/hours.h"

namespace core {
class Regional;
} // namespace core

namespace store {
class Database;
} // namespace store

namespace printing {

/// The period as the register holds it and the moment of printing.
struct PrintContext {
    std::string periodNumber; ///< the Setup page's pay period number
    core::DateTime printedAt = 0;
};

/// The period's first and last day, as the clerk's dates.
struct Period {
    std::string from;
    std::string to;
};
Period periodOf(store::Database& db, const core::Regional& regional);

/// Hours in two decimals, "7.50" or "7,50".
std::string hoursText(std::int64_t ms, const core::Regional& regional);
/// A stored total with two decimals; empty for none.
std::string storedText(const std::optional<double>& hours, const core::Regional& regional);
/// The print date and time on every page.
std::string printedText(const PrintContext& c, const core::Regional& regional);

// ---- timesheets ---------------------------------------------------------------------------

struct Employee {
    std::int64_t no = 0;
    std::string name;
    std::string mobile;
    std::string payroll;
    registers::HoursRules rules;
};

struct Day {
    std::string date;    ///< as the register shows it
    std::string weekday; ///< the register's DOW
    std::string slot;
    std::string from;
    std::string to;
    std::array<std::string, 10> times; ///< In1, Out1, ... Out5 as shown, "*" after a typed one
    registers::DayMs ms;
    bool holiday = false;
};

struct Sheet {
    Employee e;
    std::vector<Day> days;
    registers::DayMs total;                      ///< the days added up
    std::array<std::optional<double>, 4> stored; ///< the employee's NT, OT1, OT2, HT: what payroll gets
    bool anyTyped = false;
};

/// Every employee's sheet in number order, with the register days in date order.
std::vector<Sheet> readSheets(store::Database& db, const core::Regional& regional);

/// A stored total in whole milliseconds, an empty one as 0.
std::int64_t storedMs(const std::optional<double>& hours);

/// How the totals that go to payroll stand to the days on the sheet.
enum class TotalsAre {
    TheDays,        ///< the days added up, as "Summarise" leaves them
    FullHoursMoved, ///< the days, with OT1 moved into NT by the full-hours rule
    NotTheDays,     ///< anything else: the register changed since "Summarise"
};
TotalsAre totalsOf(const Sheet& s);

/// A day's row: date, weekday, slot, from, to, the ten times, the six hours, "H" on a holiday.
std::vector<std::string> cellsOf(const Day& day, const core::Regional& regional);
/// The totals row: the days' NHrs and HrsIN, then NT, OT1, OT2 and HT as they go to payroll.
std::vector<std::string> totalsCells(const Sheet& s, const core::Regional& regional);
/// The words under the totals that tell how they stand to the days above them.
std::vector<std::string> totalsNotes(const Sheet& s, const core::Regional& regional);

// ---- period report ------------------------------------------------------------------------

struct ReportLine {
    std::int64_t no = 0;
    std::string name;
    std::string payroll;
    std::array<std::optional<double>, 4> totals; ///< NT, OT1, OT2, HT as they stand
};

/// One line per employee in number order, with the totals as they stand.
std::vector<ReportLine> readReport(store::Database& db);

} // namespace printing
