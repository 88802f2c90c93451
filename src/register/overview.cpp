/*
 * Builds the month-at-a-glance grid. readOverview reads the period's dates, then the employees
 * with their hours rules, then each register row in the date range. For each row it works out the
 * hours with dayMs and picks one DayState. stateWords, stateLetter and stateColour turn a state
 * into its legend text, printed letter and colour. describeDay formats a cell's tooltip from the
 * OverviewDay that readOverview made.
 */
#include "register/overview.h"

#include <algorithm>
#include <unordered_map>

#include <QDate>
#include <QLocale>

#include "core/datetime.h"
#include "core/regional.h"
#include "register/typedtimes.h"
#include "store/sqlite.h"

namespace registers {

const char* stateWords(DayState state)
{
    switch (state) {
    case DayState::Incomplete: return "an incomplete pair";
    case DayState::Typed: return "a typed time";
    case DayState::Holiday: return "a holiday";
    case DayState::Absent: return "no clocking on a working day";
    case DayState::Overtime: return "overtime";
    case DayState::Worked: return "worked within the slot";
    case DayState::Off: return "not a working day";
    }
    // Reached only for a value outside the enumerators, since every case above returns.
    return "";
}

char stateLetter(DayState state)
{
    switch (state) {
    case DayState::Incomplete: return 'I';
    case DayState::Typed: return 'T';
    case DayState::Holiday: return 'H';
    case DayState::Absent: return 'A';
    case DayState::Overtime: return 'O';
    case DayState::Worked: return 'W';
    case DayState::Off: return '-';
    }
    return ' ';
}

std::uint32_t stateColour(DayState state)
{
    switch (state) {
    case DayState::Incomplete: return 0xF4A0A0;
    case DayState::Typed: return 0xD9C2F0;
    case DayState::Holiday: return 0xA9CCEB;
    case DayState::Absent: return 0xFFE08A;
    case DayState::Overtime: return 0xF7B877;
    case DayState::Worked: return 0xB9E2B9;
    case DayState::Off: return 0xEEEEEE;
    }
    return 0xFFFFFF;
}

Overview readOverview(store::Database& db)
{
    Overview o;
    {
        // DISTINCT with ORDER BY gives sorted, unique dates. Dates that do not parse are dropped,
        // so a column exists only for a readable date.
        store::Statement st(db, "SELECT DISTINCT Date FROM Period WHERE Date IS NOT NULL ORDER BY Date");
        while (st.step())
            if (const auto d = core::parseIsoDate(st.columnText(0)))
                o.dates.push_back(*d);
    }
    // Maps each date's whole-day number to its column, so a register row finds its cell without a
    // search.
    std::unordered_map<std::int64_t, std::size_t> dateAt;
    for (std::size_t i = 0; i < o.dates.size(); ++i)
        dateAt.emplace(static_cast<std::int64_t>(o.dates[i]), i);
    std::unordered_map<std::int64_t, std::size_t> rowOf;
    std::vector<HoursRules> rules;
    {
        store::Statement st(db, std::string("SELECT No, ifnull(Name, ''), ") + kRulesColumns
                                    + " FROM Employee ORDER BY No");
        while (st.step()) {
            rowOf.emplace(st.columnInt(0), o.rows.size());
            o.rows.push_back(
                {st.columnInt(0), st.columnText(1), std::vector<std::optional<OverviewDay>>(o.dates.size())});
            // The rules are pushed beside each row, so rules[i] always belongs to rows[i].
            rules.push_back(rulesOf(st, 2));
        }
    }
    // With no dates every row's days vector is empty and the register is not queried.
    if (o.dates.empty())
        return o;
    const auto typed = latestTypedCells(db, o.dates.front(), o.dates.back());
    store::Statement st(db, std::string("SELECT EmployeeNo, Date, ") + kDayTimesColumns
                                + " FROM Attendance WHERE Date BETWEEN ? AND ? ORDER BY EmployeeNo, Date, rowid");
    st.bind(1, std::string_view(core::toIsoDate(o.dates.front())));
    st.bind(2, std::string_view(core::toIsoDate(o.dates.back())));
    while (st.step()) {
        const auto row = rowOf.find(st.columnInt(0));
        const auto date = core::parseIsoDate(st.columnText(1));
        // Rows of an employee not in Employee, or with an unreadable date, have no cell to fill.
        if (row == rowOf.end() || !date)
            continue;
        const auto at = dateAt.find(static_cast<std::int64_t>(*date));
        if (at == dateAt.end())
            continue;
        std::optional<OverviewDay>& cell = o.rows[row->second].days[at->second];
        if (cell)
            continue; // a second register row of the same day: the grid shows the first
        const DayTimes times = dayTimesOf(st, 2);
        OverviewDay d;
        d.hours = dayMs(times, rules[row->second]);
        bool anyTime = false;
        bool incomplete = false;
        for (std::size_t n = 0; n < 5; ++n) {
            // Milliseconds become seconds of the day, e.g. 08:30 is 30,600,000 ms and is stored as
            // 30,600.
            d.times[2 * n] = times.in[n] ? static_cast<std::int32_t>(*times.in[n] / 1000) : -1;
            d.times[2 * n + 1] = times.out[n] ? static_cast<std::int32_t>(*times.out[n] / 1000) : -1;
            anyTime = anyTime || times.in[n] || times.out[n];
            // A pair is incomplete when exactly one of its In and Out holds a time.
            incomplete = incomplete || times.in[n].has_value() != times.out[n].has_value();
        }
        bool typedHere = false;
        // A cell counts as typed only when its typed text parses to the very time the cell holds
        // now. A typed empty text, or a typed time later replaced, does not mark the day. The loop
        // stops at the first match.
        if (const auto t = typed.find({o.rows[row->second].no, static_cast<std::int64_t>(*date)}); t != typed.end())
            for (std::size_t n = 0; n < 10 && !typedHere; ++n) {
                const std::optional<std::string>& text = t->second[n];
                const std::optional<std::int64_t>& cellTime = n % 2 == 0 ? times.in[n / 2] : times.out[n / 2];
                if (text && !text->empty() && cellTime) {
                    const auto typedTime = core::parseIsoTime(*text);
                    typedHere = typedTime && core::timeToMs(*typedTime) == *cellTime;
                }
            }
        // Checks run in DayState order, so a holiday with an In but no Out shows Incomplete.
        // Absent needs NHrs above 0: a day whose slot start equals its end has no hours, and
        // without clockings it is Off.
        if (incomplete)
            d.state = DayState::Incomplete;
        else if (typedHere)
            d.state = DayState::Typed;
        else if (times.holiday)
            d.state = DayState::Holiday;
        else if (!anyTime && d.hours.NHrs > 0)
            d.state = DayState::Absent;
        else if (d.hours.OT1 > 0 || d.hours.OT2 > 0)
            d.state = DayState::Overtime;
        else if (anyTime)
            d.state = DayState::Worked;
        else
            d.state = DayState::Off;
        cell = d;
    }
    return o;
}

std::string describeDay(const OverviewDay& day, double date, const core::Regional& regional)
{
    // "ddd" gives the locale's short weekday name before the regional date.
    std::string out = regional.locale().toString(core::toQDate(date), "ddd").toStdString() + " "
                      + regional.formatFileDate(date) + ": " + stateWords(day.state);
    std::string pairs;
    const auto time = [&](std::int32_t s) {
        // formatTime takes a fraction of a day, so seconds are divided by 86,400; 43,200 s gives
        // 0.5. A missing half of a pair shows "?".
        return s < 0 ? std::string("?") : regional.formatTime(static_cast<double>(s) / 86'400.0);
    };
    for (std::size_t n = 0; n < 5; ++n) {
        // A pair with both halves empty is left out; with only one half empty it still shows, with
        // "?".
        if (day.times[2 * n] < 0 && day.times[2 * n + 1] < 0)
            continue;
        pairs += (pairs.empty() ? "" : ", ") + time(day.times[2 * n]) + " - " + time(day.times[2 * n + 1]);
    }
    out += "\n" + (pairs.empty() ? std::string("no clockings") : pairs);
    const auto hours = [&](const char* name, std::int64_t ms) {
        // Hours are shown with two decimals in the locale's own separator, e.g. 27,000,000 ms
        // prints 7.50 or 7,50.
        return std::string(name) + " " + regional.locale().toString(msToHours(ms), 'f', 2).toStdString();
    };
    out += "\n" + hours("NHrs", day.hours.NHrs) + "  " + hours("HrsIN", day.hours.HrsIN) + "  "
           + hours("NT", day.hours.NT) + "  " + hours("OT1", day.hours.OT1) + "  " + hours("OT2", day.hours.OT2) + "  "
           + hours("HT", day.hours.HT);
    return out;
}

} // namespace registers
