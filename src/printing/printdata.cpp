/*
 * Reads the employees, their register days and their stored totals from the database, and turns
 * them into the text of printed timesheets and the period report. readSheets builds one Sheet per
 * employee and adds each day's hours into the sheet's total. totalsOf compares that sum with the
 * stored totals. cellsOf, totalsCells and totalsNotes turn a sheet into its rows and the notes
 * under them. Times and hours are formatted through memo tables, so each repeated text is built
 * only once.
 */
#include "printing/printdata.h"

#include <unordered_map>

#include <QLocale>

#include "core/regional.h"
#include "register/typedtimes.h"
#include "store/sqlite.h"

namespace printing {

namespace {

/// A stored time in the clerk's words. The words of each stored text are made once: a month
/// of ten thousand sheets holds a million times of some tens of thousands of texts.
class ShownTimes {
public:
    explicit ShownTimes(const core::Regional& regional) : regional_(regional) {}
    // A null column gives an empty cell. Otherwise the stored text is the key, and a text that
    // does not parse as an ISO time is shown as it is stored.
    std::string operator()(store::Statement& st, int column)
    {
        if (st.isNull(column))
            return {};
        // try_emplace adds an empty entry only for a text not seen before, and fresh tells whether
        // that entry still needs its words.
        auto [it, fresh] = shown_.try_emplace(st.columnText(column));
        if (fresh) {
            const auto t = core::parseIsoTime(it->first);
            it->second = t ? regional_.formatTime(*t) : it->first;
        }
        return it->second;
    }

private:
    // Held by reference, so the Regional must outlive this object.
    const core::Regional& regional_;
    std::unordered_map<std::string, std::string> shown_;
};

} // namespace

std::string hoursText(std::int64_t ms, const core::Regional& regional)
{
    // The same few thousand hours come back on every sheet, and the locale's number words
    // cost more than the rest of a sheet: each is made once for the desk's locale.
    struct Memo {
        QLocale locale;
        std::unordered_map<std::int64_t, std::string> texts;
    };
    thread_local Memo memo;
    // The memo is per thread. It is emptied when the locale changes, or once it holds more than
    // 200,000 entries, which bounds its memory.
    if (memo.locale != regional.locale() || memo.texts.size() > 200'000) {
        memo.locale = regional.locale();
        memo.texts.clear();
    }
    // The key is the exact millisecond count, so two counts that round to the same two-decimal
    // text are still separate entries.
    auto [it, fresh] = memo.texts.try_emplace(ms);
    if (fresh)
        it->second = regional.locale().toString(registers::msToHours(ms), 'f', 2).toStdString();
    return it->second;
}

std::string printedText(const PrintContext& c, const core::Regional& regional)
{
    return regional.formatFileDate(c.printedAt) + " " + regional.formatTime(c.printedAt);
}

Period periodOf(store::Database& db, const core::Regional& regional)
{
    store::Statement st(db, "SELECT min(Date), max(Date) FROM Period");
    Period p;
    // On an empty Period table min() is NULL, so both dates stay empty. A date that does not parse
    // also leaves its field empty.
    if (st.step() && !st.isNull(0)) {
        if (const auto d = core::parseIsoDate(st.columnText(0)))
            p.from = regional.formatFileDate(*d);
        if (const auto d = core::parseIsoDate(st.columnText(1)))
            p.to = regional.formatFileDate(*d);
    }
    return p;
}

std::vector<Sheet> readSheets(store::Database& db, const core::Regional& regional)
{
    std::vector<Sheet> sheets;
    {
        store::Statement st(db,
                            std::string("SELECT No, ifnull(Name, ''), ifnull(MobileNo, ''), ifnull(PayrollNo, ''), ")
                                + registers::kRulesColumns + ", NT, OT1, OT2, HT FROM Employee ORDER BY No");
        while (st.step()) {
            Sheet s;
            // The stored totals are read from columns 9 to 12. That holds only while kRulesColumns
            // spans exactly columns 4 to 8.
            s.e = {st.columnInt(0), st.columnText(1), st.columnText(2), st.columnText(3), registers::rulesOf(st, 4)};
            // A null stored total stays an empty optional, which is kept apart from a stored zero.
            for (int i = 0; i < 4; ++i)
                if (!st.isNull(9 + i))
                    s.stored[static_cast<std::size_t>(i)] = st.columnReal(9 + i);
            sheets.push_back(std::move(s));
        }
    }
    // Columns: Date, Shift, then the day's times as the hours read them.
    store::Statement days(db, std::string("SELECT Date, Shift, ") + registers::kDayTimesColumns
                                  + " FROM Attendance WHERE EmployeeNo = ? ORDER BY Date, rowid");
    registers::TypedTimes typed(db);
    // These names follow the ten time columns 4 to 13 in order. They tell TypedTimes which field
    // each value was in.
    static const std::array<const char*, 10> pairFields{"In1",  "Out1", "In2",  "Out2", "In3",
                                                        "Out3", "In4",  "Out4", "In5",  "Out5"};
    // One ShownTimes serves every sheet, so a time text seen on any earlier sheet is reused.
    ShownTimes shownTime(regional);
    for (Sheet& s : sheets) {
        // The statement is prepared once and bound again for each employee. The reset at the end
        // of the loop lets the next bind and step start afresh.
        days.bind(1, s.e.no);
        while (days.step()) {
            Day d;
            const std::string isoDate = days.columnText(0);
            const auto date = core::parseIsoDate(isoDate);
            // A date that does not parse is shown as stored.
            d.date = date ? regional.formatFileDate(*date) : isoDate;
            d.slot = days.isNull(1) ? std::string() : std::to_string(days.columnInt(1));
            d.from = shownTime(days, 2);
            d.to = shownTime(days, 3);
            for (std::size_t n = 0; n < 10; ++n) {
                const int col = 4 + static_cast<int>(n);
                d.times[n] = shownTime(days, col);
                if (!days.isNull(col) && typed.typed(s.e.no, isoDate, pairFields[n], days.columnText(col))) {
                    d.times[n] += "*";
                    s.anyTyped = true;
                }
            }
            // The holiday flag and weekday follow the ten times, in columns 14 and 15.
            d.holiday = days.columnInt(14) != 0;
            d.weekday = days.columnText(15);
            // Hours come from the raw columns from 2 onward with the employee's rules, not from
            // the shown texts with their "*".
            d.ms = registers::dayMs(registers::dayTimesOf(days, 2), s.e.rules);
            s.total += d.ms;
            s.days.push_back(std::move(d));
        }
        days.reset();
    }
    return sheets;
}

std::int64_t storedMs(const std::optional<double>& hours)
{
    // A value that hoursToMs rejects counts as 0, the same as an empty one.
    return hours ? registers::hoursToMs(*hours).value_or(0) : 0;
}

TotalsAre totalsOf(const Sheet& s)
{
    const std::int64_t nt = storedMs(s.stored[0]);
    const std::int64_t ot1 = storedMs(s.stored[1]);
    // OT2 and HT must match the days exactly before NT and OT1 are looked at.
    if (storedMs(s.stored[2]) != s.total.OT2 || storedMs(s.stored[3]) != s.total.HT)
        return TotalsAre::NotTheDays;
    if (nt == s.total.NT && ot1 == s.total.OT1)
        return TotalsAre::TheDays;
    // The rule only moves OT1 into NT: their sum stays.
    return nt + ot1 == s.total.NT + s.total.OT1 && nt > s.total.NT ? TotalsAre::FullHoursMoved : TotalsAre::NotTheDays;
}

std::vector<std::string> cellsOf(const Day& day, const core::Regional& regional)
{
    // 5 + 10 + 6 + 1 = 22 cells.
    std::vector<std::string> cells{day.date, day.weekday, day.slot, day.from, day.to};
    cells.insert(cells.end(), day.times.begin(), day.times.end());
    for (std::int64_t ms : {day.ms.NHrs, day.ms.HrsIN, day.ms.NT, day.ms.OT1, day.ms.OT2, day.ms.HT})
        cells.push_back(hoursText(ms, regional));
    cells.push_back(day.holiday ? "H" : "");
    return cells;
}

std::string storedText(const std::optional<double>& hours, const core::Regional& regional)
{
    return hours ? regional.locale().toString(*hours, 'f', 2).toStdString() : std::string();
}

std::vector<std::string> totalsCells(const Sheet& s, const core::Regional& regional)
{
    // Fifteen leading cells, the first "Totals", put NHrs and HrsIN at indices 15 and 16 and the
    // stored totals at 17 to 20, under the same columns as a day's row.
    std::vector<std::string> cells(15);
    cells[0] = "Totals";
    cells.push_back(hoursText(s.total.NHrs, regional));
    cells.push_back(hoursText(s.total.HrsIN, regional));
    for (const auto& v : s.stored)
        cells.push_back(storedText(v, regional));
    return cells;
}

std::vector<std::string> totalsNotes(const Sheet& s, const core::Regional& regional)
{
    const auto h = [&](std::int64_t ms) { return hoursText(ms, regional); };
    switch (totalsOf(s)) {
    case TotalsAre::TheDays: return {};
    case TotalsAre::FullHoursMoved:
        // The hours moved are the stored NT less the days' NT.
        return {"FULL HOURS before OVERTIME applied: " + h(storedMs(s.stored[0]) - s.total.NT)
                + " hours of the days' OT1 are paid as NT (the days add up to NT " + h(s.total.NT) + ", OT1 "
                + h(s.total.OT1) + ")."};
    case TotalsAre::NotTheDays: break;
    }
    // Two lines: the figures, then what to do before signing.
    return {"These totals are the employee's totals as they stand, not the days above (NT " + h(s.total.NT) + ", OT1 "
                + h(s.total.OT1) + ", OT2 " + h(s.total.OT2) + ", HT " + h(s.total.HT) + "):",
            "run \"Summarise\" and print again before this sheet is signed."};
}

std::vector<ReportLine> readReport(store::Database& db)
{
    std::vector<ReportLine> lines;
    store::Statement st(db, "SELECT No, ifnull(Name, ''), ifnull(PayrollNo, ''), NT, OT1, OT2, HT FROM Employee "
                            "ORDER BY No");
    while (st.step()) {
        ReportLine l{st.columnInt(0), st.columnText(1), st.columnText(2), {}};
        // As on the sheets, a null total stays empty rather than zero.
        for (int i = 0; i < 4; ++i)
            if (!st.isNull(3 + i))
                l.totals[static_cast<std::size_t>(i)] = st.columnReal(3 + i);
        lines.push_back(std::move(l));
    }
    return lines;
}

} // namespace printing
