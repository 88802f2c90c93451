#pragma once

// The month at a glance: every employee's register days of the period, each day one state,
// read from the register and the hours as they stand (nothing is kept apart).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "register/hours.h"

namespace core {
class Regional;
}

namespace store {
class Database;
}

namespace registers {

/// A register day's state, the first that holds in this order: a day that needs the clerk
/// (an incomplete pair, a typed time), then how it went.
enum class DayState {
    Incomplete, ///< an IN without its OUT, or an OUT without its IN
    Typed,      ///< a time typed into the register by hand
    Holiday,    ///< a holiday (worked or not)
    Absent,     ///< no clocking on a working day (the slot has hours)
    Overtime,   ///< OT1 or OT2
    Worked,     ///< worked within the slot
    Off,        ///< not a working day, nothing clocked
};
inline constexpr int kDayStates = 7;

/// The legend's words and the letter a printed cell carries (readable in black and white).
const char* stateWords(DayState state);
char stateLetter(DayState state);
/// The colour of a state on the page and in print, as 0xRRGGBB.
std::uint32_t stateColour(DayState state);

/// One register day of the overview: its state, its ten times (seconds of the day; -1 for an
/// empty cell) and its hours.
struct OverviewDay {
    DayState state = DayState::Off;
    std::array<std::int32_t, 10> times{};
    DayMs hours;
};

struct Overview {
    struct Row {
        std::int64_t no = 0;
        std::string name;
        /// By the position of its date in `dates`; none for a date without a register day.
        std::vector<std::optional<OverviewDay>> days;
    };
    std::vector<double> dates; ///< the period's days, in order
    std::vector<Row> rows;     ///< the employees in No order
};

/// The overview of the period's register as it stands.
Overview readOverview(store::Database& db);

/// What a cell's tooltip says: the date, the pairs and the hours ("Mon 2 Mar 2026 ...").
std::string describeDay(const OverviewDay& day, double date, const core::Regional& regional);

} // namespace registers
