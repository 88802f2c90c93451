#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "register/distance.h"

namespace core {
class Regional;
class WindowServices;
} // namespace core

namespace store {
class Database;
}

namespace registers {

/// What a clock-processing pass did.
struct ProcessSummary {
    int placed = 0;       ///< clockings a register day took, each counted once
    int notPlaced = 0;    ///< the clocking lines of the log: clockings of an employee that none of his days took
    int typedPutBack = 0; ///< register cells given back the time the clerk typed into them
};

/// How far the within-shift window of slots 2 to 6 reaches past the shift on the same
/// clock: start - early ... end + late. Both 0 keep the shift's own start and end.
struct ShiftMargins {
    std::int64_t earlyMs = 0;
    std::int64_t lateMs = 0;
};

/// The margins from the setup texts EARLY_MINUTES and LATE_MINUTES (minutes, regional
/// separator or a point; an empty text is 0). Throws core::Error for a text that is no
/// number or is negative.
ShiftMargins marginsFromMinutes(const std::string& early, const std::string& late, const core::Regional& regional);

/// Which pass: "Reset and Process Clock Data" builds the register anew and offers it every
/// clocking; "Process the New Clock Data" adds the clockings not used yet to the register as
/// it stands. "Check the Register" places nothing and writes nothing: it lists what needs
/// attention in the register and the clockings as they stand (the clockings not used yet, the
/// unknown and shared clock numbers, the days with an incomplete pair, the day job's nights),
/// in the words of a pass, so the list is there after a restart and a corrected day is gone
/// from it. (Which clocking a typed time keeps out is known only to the pass that placed it.)
enum class ProcessMode { Reset, Add, Check };

/// The clock-processing pass. In reset mode it first asks ResetAttRegister's question
/// and ends when the user declines (empty result, nothing logged); the new register is built
/// in memory and written with its pairs when the pass has placed everything, so a pass that
/// fails writes none of its placements, marks or register rows. Every clocking of an employee
/// (matched by MobileNo or PayrollNo) is placed in one register day at most: of the days
/// whose rules take it, an IN goes to the day whose slot start it lies nearest, an OUT to
/// the day whose slot end it lies nearest (the earlier day on a tie); placed clockings are
/// marked used. The Result log then holds what needs the clerk's attention:
///  - each clocking of an employee that none of his days took, once, employee by employee
///    in No order and in clocking order;
///  - under a heading, the clockings that a time typed into their cell keeps out (after every
///    pass each typed cell of a period day gets its latest typed value back);
///  - under a heading, the clock numbers that match no employee, with their count and their
///    first and last moment;
///  - under a heading, the clock numbers that two or more employees have, whose clockings
///    are placed for none of them;
///  - under a heading, the register days with an IN or an OUT that has no partner;
///  - under a heading, the weekdays on which slot 1's times cross midnight;
/// and closes with "CAPTION: N clockings placed, M not placed" (and ", K typed times put
/// back" when there were any). The "Result" page is brought
/// to the front when any line but the closing one was written. The grids are the caller's:
/// the pass reads and writes the tables by SQL only.
///
/// With a distance rule that is on, a last section lists the clockings placed (by this pass;
/// for a check, those marked used) that were made farther from the employee's place than the
/// rule allows, employee by employee and in clocking order, with the distance in whole metres.
std::optional<ProcessSummary> processClockData(store::Database& db, core::WindowServices& ui,
                                               const core::Regional& regional, ProcessMode mode,
                                               const ShiftMargins& margins = {}, const DistanceRule& distance = {});

inline constexpr const char* kUnknownNumbersHeading = "Clock numbers that match no employee:";
inline constexpr const char* kIncompletePairsHeading = "Register days with an incomplete pair:";
inline constexpr const char* kKeptOutHeading = "Clockings that a time typed into the register keeps out:";
inline constexpr const char* kSharedNumbersHeading =
    "Clock numbers that more than one employee has (their clockings are placed for none of them):";
/// The heading of the far clockings: "Clockings made farther than 500 m from the employee's
/// place:", the limit in the regional form ("50,5" where the desk writes a decimal comma).
std::string farClockingsHeading(const DistanceRule& rule, const core::Regional& regional);
inline constexpr const char* kDayJobNightsHeading =
    "Slot 1 (the day job) runs across midnight on the Shifts page (night shifts belong in slots 2 to 6):";

} // namespace registers
