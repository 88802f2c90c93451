#include "register/process.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <future>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <QLocale>

#include "core/counted.h"
#include "core/datetime.h"
#include "core/error.h"
#include "core/keysort.h"
#include "core/numparse.h"
#include "core/orderedworker.h"
#include "core/regional.h"
#include "core/services.h"
#include "core/sharedtexts.h"
#include "register/build.h"
#include "register/typedtimes.h"
#include "store/sqlite.h"
#include "workforce/shifts.h"

namespace registers {

namespace {

constexpr std::int64_t kDay = core::kMsPerDay;
/// The evening's pair of a night that runs past midnight is closed at 0.9996 of a day.
constexpr std::int64_t kNightClose = 86'365'440; // 23:59:25.440

using core::SharedTexts;

/// The statuses every table of them begins with, in their places.
constexpr std::uint32_t kIn = 0;
constexpr std::uint32_t kOut = 1;
SharedTexts statusTexts() { return SharedTexts{"IN", "OUT"}; }

/// A clocking as the pass holds it: kept small, a big site has a million of them.
struct Clocking {
    std::int64_t rowid = 0;
    std::int32_t day = 0;     ///< whole days since the epoch day
    std::int32_t timeMs = 0;  ///< time of day
    std::uint32_t number = 0; ///< its clock number's place among the numbers ("" for none)
    std::uint32_t status = 0; ///< its status's place among the statuses (kIn, kOut, others)
    bool unused = true;       ///< Used is 0 or empty
    bool markedUsed = false;  ///< Used is 1 in the table
    bool placed = false;      ///< taken by a register day in this pass
    bool keptOut = false;     ///< taken, but a time typed into its cell stands over it
};

struct Day {
    std::int64_t rowid = 0;
    std::int64_t date = 0;
    std::int64_t ti = 0;
    std::int64_t to = 0;
    int slot = 0;
    std::array<std::optional<std::int64_t>, 5> in{};
    std::array<std::optional<std::int64_t>, 5> out{};
    /// The clocking (its index) that each In and Out holds when this pass placed it there.
    std::array<std::optional<std::size_t>, 5> inFrom{};
    std::array<std::optional<std::size_t>, 5> outFrom{};
    bool dirty = false;
    std::size_t planned = 0; ///< in reset mode: the row's place in the new register
};

/// The time of day of a stored time text; 0 for none or one that is no time.
std::int64_t timeOfText(const std::optional<std::string>& text)
{
    return text ? core::parseIsoTimeMs(*text).value_or(0) : 0;
}

std::optional<std::int64_t> timeOf(store::Statement& st, int col)
{
    if (st.isNull(col))
        return std::nullopt;
    return core::parseIsoTimeMs(st.columnView(col)).value_or(0);
}

/// IN: the In of the first pair whose In and Out are both empty; OUT: the first empty Out.
/// Any other status places nothing. A clocking with no field left is dropped but placed.
bool place(Day& day, std::uint32_t status, std::int64_t t, std::size_t from)
{
    if (status == kIn) {
        for (std::size_t n = 0; n < 5; ++n)
            if (!day.in[n] && !day.out[n]) {
                day.in[n] = t;
                day.inFrom[n] = from;
                day.dirty = true;
                break;
            }
        return true;
    }
    if (status == kOut) {
        for (std::size_t n = 0; n < 5; ++n)
            if (!day.out[n]) {
                day.out[n] = t;
                day.outFrom[n] = from;
                day.dirty = true;
                break;
            }
        return true;
    }
    return false;
}

/// A typed text as a time of day; empty for a cell typed empty (or a text that is no time).
std::optional<std::int64_t> typedTime(const std::string& text)
{
    if (text.empty())
        return std::nullopt;
    return core::parseIsoTimeMs(text);
}

/// A line of the Result log and where it leads, if anywhere.
struct LogLine {
    std::string text;
    std::optional<core::ResultPlace> place;
};

/// The dates and times of the log in the regional formats, each text made once: a log
/// names the same few dates and times over and over.
class LogTexts {
public:
    LogTexts(const core::Regional& regional, const SharedTexts& numbers, const SharedTexts& statuses)
        : regional_(regional), numbers_(numbers), statuses_(statuses)
    {}

    const std::string& date(std::int64_t day)
    {
        auto [it, fresh] = dates_.try_emplace(day);
        if (fresh)
            it->second = regional_.formatDate(static_cast<double>(day));
        return it->second;
    }

    /// The short date, and the long time unless it is midnight.
    std::string moment(const Clocking& c)
    {
        if (c.timeMs == 0)
            return date(c.day);
        return date(c.day) + " " + time(c.timeMs);
    }

    const std::string& status(const Clocking& c) const { return statuses_[c.status]; }

    std::string line(const Clocking& c) { return numbers_[c.number] + " - " + moment(c) + " - " + status(c); }

    /// A time of day in the long format.
    const std::string& time(std::int64_t ms)
    {
        auto [it, fresh] = times_.try_emplace(ms);
        if (fresh)
            it->second = regional_.formatTime(static_cast<double>(ms) / static_cast<double>(kDay));
        return it->second;
    }

private:
    const core::Regional& regional_;
    const SharedTexts& numbers_;
    const SharedTexts& statuses_;
    std::unordered_map<std::int64_t, std::string> dates_;
    std::unordered_map<std::int64_t, std::string> times_;
};

/// The shift's start and end as moments: the end on the next day when it is not after the start.
std::pair<std::int64_t, std::int64_t> slotMoments(const Day& day)
{
    const std::int64_t start = day.date * kDay + day.ti;
    const std::int64_t end = day.to > day.ti ? day.date * kDay + day.to : (day.date + 1) * kDay + day.to;
    return {start, end};
}

/// Whether the day's rules take the clocking: a day job those of its own date; slots 2 to 6
/// the early start (2, 4), the late finish (3, 5, 6) and the shift with its margins. Only an
/// IN or an OUT is ever taken.
bool accepts(const Day& day, const Clocking& c, std::int64_t early, std::int64_t late, const ShiftMargins& margins)
{
    if (c.status != kIn && c.status != kOut)
        return false;
    if (day.slot == 1 || day.slot >= 7)
        return c.day == day.date;
    if (day.slot < 2)
        return false;
    const std::int64_t clock = c.day * kDay + c.timeMs;
    const auto [start, end] = slotMoments(day);
    if ((day.slot == 2 || day.slot == 4) && c.day == day.date - 1 && start - early <= clock && clock < start)
        return true;
    if ((day.slot == 3 || day.slot == 5 || day.slot == 6) && c.day == day.date + 1 && end < clock
        && clock <= end + late)
        return true;
    return start - margins.earlyMs <= clock && clock <= end + margins.lateMs;
}

/// How far the clocking lies from the moment it marks on the day: an IN from the slot's
/// start, an OUT from its end. Of two days whose rules both take a clocking, the nearer one
/// gets it: an IN goes to the day whose slot it starts, an OUT to the day whose slot it ends.
std::int64_t distanceFrom(const Day& day, const Clocking& c)
{
    const std::int64_t clock = c.day * kDay + c.timeMs;
    const auto [start, end] = slotMoments(day);
    const std::int64_t mark = c.status == kIn ? start : end;
    return clock >= mark ? clock - mark : mark - clock;
}

/// Places a clocking that the day accepts; a day job first carries a night over.
void take(std::vector<Day>& days, std::size_t index, const Clocking& c, std::size_t from)
{
    Day& day = days[index];
    if ((day.slot == 1 || day.slot >= 7) && c.status == kOut && !day.in[0] && index > 0) {
        // The night carried over: close the previous day's open pair at midnight and start
        // this day at 00:00.
        Day& prev = days[index - 1];
        for (std::size_t n = 0; n < 5; ++n)
            if (prev.in[n] && !prev.out[n]) {
                prev.out[n] = kNightClose;
                prev.dirty = true;
                day.in[0] = 0;
                day.dirty = true;
                break;
            }
    }
    place(day, c.status, c.timeMs, from);
}

/// The first and last date of a clocking that the day can take; an empty range for a day
/// without a slot.
std::pair<std::int64_t, std::int64_t> datesTaken(const Day& day, std::int64_t early, std::int64_t late,
                                                 const ShiftMargins& margins)
{
    if (day.slot == 1 || day.slot >= 7)
        return {day.date, day.date};
    if (day.slot < 2)
        return {1, 0};
    const auto [start, end] = slotMoments(day);
    const auto dayOf = [](std::int64_t ms) { return ms >= 0 ? ms / kDay : -((-ms + kDay - 1) / kDay); };
    return {std::min(dayOf(start - std::max<std::int64_t>(early, 0)), dayOf(start - margins.earlyMs)),
            std::max(dayOf(end + std::max<std::int64_t>(late, 0)), dayOf(end + margins.lateMs))};
}

/// The pair numbers (1 to 5) of the day that hold an IN without an OUT or an OUT without an IN.
std::vector<int> incompletePairs(const Day& day)
{
    std::vector<int> pairs;
    for (std::size_t n = 0; n < 5; ++n)
        if (day.in[n].has_value() != day.out[n].has_value())
            pairs.push_back(static_cast<int>(n) + 1);
    return pairs;
}

std::int64_t minutesToMs(const std::string& text, const char* key, const core::Regional& regional)
{
    if (text.empty())
        return 0;
    const double minutes = core::parseRealOrPoint(text, regional);
    if (!(minutes >= 0) || minutes > 24 * 60)
        throw core::Error(std::string(key) + " must be a number of minutes from 0 to 1440, not '" + text + "'");
    return std::llround(minutes * 60'000.0);
}

/// What the order of the clockings needs beside a clocking itself, kept apart so that a
/// million clockings are held once: the time of day with the form of its text (HH:MM,
/// HH:MM:SS, HH:MM:SS.zzz), which sort as the texts do (the ms times four, plus 1, 2 or 3),
/// and whether the clocking has a number.
struct ClockKey {
    std::int64_t timeKey = 0;
    bool numbered = false;
};

/// Of two clockings of the same moment: those without a number first, then by number, then
/// in the order they were stored.
bool beforeAtSameMoment(const std::vector<Clocking>& clockings, const std::vector<ClockKey>& keys,
                        const SharedTexts& numbers, std::uint32_t i, std::uint32_t j)
{
    if (keys[i].numbered != keys[j].numbered)
        return !keys[i].numbered;
    if (clockings[i].number != clockings[j].number)
        return numbers[clockings[i].number] < numbers[clockings[j].number];
    return clockings[i].rowid < clockings[j].rowid;
}

/// The date and the time key packed into one number. Dates lie in years 1 to 9999 (3.7
/// million days: 22 bits); the time key is below 4 x 86,400,000 (29 bits).
std::uint64_t packedMoment(const Clocking& c, const ClockKey& k)
{
    constexpr std::int64_t kDayBase = 700'000;
    return (static_cast<std::uint64_t>(c.day + kDayBase) << 30) | static_cast<std::uint64_t>(k.timeKey);
}

/// The places of clockings read with their dates and times as numbers, in the table's
/// order (date, time, number): sorted on the packed moments beside their places, which
/// looks into the clockings only for the same moment.
std::vector<std::uint32_t> timeOrder(const std::vector<Clocking>& clockings, const std::vector<ClockKey>& keys,
                                     const SharedTexts& numbers)
{
    std::vector<std::pair<std::uint64_t, std::uint32_t>> packed(clockings.size());
    for (std::size_t i = 0; i < clockings.size(); ++i)
        packed[i] = {packedMoment(clockings[i], keys[i]), static_cast<std::uint32_t>(i)};
    core::stableSortByKey(packed);
    for (std::size_t a = 0; a < packed.size();) {
        std::size_t b = a + 1;
        while (b < packed.size() && packed[b].first == packed[a].first)
            ++b;
        if (b - a > 1)
            std::sort(packed.begin() + static_cast<std::ptrdiff_t>(a), packed.begin() + static_cast<std::ptrdiff_t>(b),
                      [&](const auto& x, const auto& y) {
                          return beforeAtSameMoment(clockings, keys, numbers, x.second, y.second);
                      });
        a = b;
    }
    std::vector<std::uint32_t> order(packed.size());
    for (std::size_t k = 0; k < packed.size(); ++k)
        order[k] = packed[k].second;
    return order;
}

/// A time of a posted register day: employee, day, time of day.
using PostedCell = std::tuple<std::int64_t, std::int64_t, std::int64_t>;

/// Posted cells, gathered and then put in order once to be searched (a big site's two
/// posted days hold some 100,000 times).
class PostedCells {
public:
    void add(const PostedCell& cell) { cells_.push_back(cell); }
    void close()
    {
        std::sort(cells_.begin(), cells_.end());
        cells_.erase(std::unique(cells_.begin(), cells_.end()), cells_.end());
    }
    bool has(const PostedCell& cell) const { return std::binary_search(cells_.begin(), cells_.end(), cell); }

private:
    std::vector<PostedCell> cells_;
};

/// The cells of the history rows a query returns (EmployeeNo, Date, INTime, OUTTime, In1 ...
/// Out5): every time as its day's, and the times before the start of a slot across midnight
/// also as the next morning's.
void readPostedCells(store::Statement& st, PostedCells& sameDay, PostedCells& nextMorning)
{
    while (st.step()) {
        const auto date = core::parseIsoDate(st.columnText(1));
        if (!date)
            continue;
        const std::int64_t slotStart = timeOf(st, 2).value_or(0);
        const bool night = timeOf(st, 3).value_or(0) < slotStart;
        for (int col = 4; col < 14; ++col)
            if (const auto t = timeOf(st, col)) {
                const PostedCell cell{st.columnInt(0), static_cast<std::int64_t>(*date), *t};
                sameDay.add(cell);
                if (night && *t < slotStart)
                    nextMorning.add(cell);
            }
    }
}

} // namespace

ShiftMargins marginsFromMinutes(const std::string& early, const std::string& late, const core::Regional& regional)
{
    return {minutesToMs(early, "EARLY_MINUTES", regional), minutesToMs(late, "LATE_MINUTES", regional)};
}

std::string farClockingsHeading(const DistanceRule& rule, const core::Regional& regional)
{
    // The limit as the clerk set it: "500", "50,5" on a desk that writes a decimal comma.
    return "Clockings made farther than "
           + regional.locale().toString(rule.maxMetres, 'f', QLocale::FloatingPointShortest).toStdString()
           + " m from the employee's place:";
}

std::optional<ProcessSummary> processClockData(store::Database& db, core::WindowServices& ui,
                                               const core::Regional& regional, ProcessMode mode,
                                               const ShiftMargins& margins, const DistanceRule& distance)
{
    // A check reads the register as it stands, as a pass of new clock data does, and places
    // nothing.
    const bool checking = mode == ProcessMode::Check;
    const bool addMode = mode == ProcessMode::Add || checking;
    // Reset mode builds the new register in memory; it is written with its pairs at the end.
    std::optional<RegisterPlan> plan;
    if (!addMode) {
        plan = planResetAttRegister(db, ui);
        if (!plan)
            return std::nullopt;
    }
    ui.clearResult();
    ui.setProgressCaption(checking ? "Checking the register..." : "Process transactions...");
    ui.repaint();

    struct Employee {
        std::int64_t no;
        std::string mobile;
        std::string payroll;
        double early;
        double late;
        std::string name;
        std::pair<double, double> place; ///< where the clockings are measured from
    };
    std::vector<Employee> employees;
    {
        store::Statement st(db, "SELECT No, ifnull(MobileNo, ''), ifnull(PayrollNo, ''), ifnull(WorkEarly, 0), "
                                "ifnull(WorkLate, 0), ifnull(Name, ''), Lat, Lon FROM Employee ORDER BY No");
        const auto real = [&](int col) {
            return st.isNull(col) ? std::nullopt : std::optional<double>(st.columnReal(col));
        };
        while (st.step())
            employees.push_back({st.columnInt(0), st.columnText(1), st.columnText(2), st.columnReal(3),
                                 st.columnReal(4), st.columnText(5), employeePlace(real(6), real(7), distance)});
    }
    ui.setProgressRange(0, static_cast<int>(employees.size()), 1);
    ui.setProgressPosition(0);

    // The first day of the period, read once.
    std::int64_t first = 0;
    std::int64_t last = -1;
    {
        store::Statement st(db, "SELECT min(Date), max(Date) FROM Period");
        if (st.step() && !st.isNull(0)) {
            if (const auto d = core::parseIsoDate(st.columnText(0)))
                first = static_cast<std::int64_t>(*d);
            if (const auto d = core::parseIsoDate(st.columnText(1)))
                last = static_cast<std::int64_t>(*d);
        }
    }
    // The clockings in table order (Date, Time, MobileNo; NULL numbers first), sorted here.
    // When the table's first clocking lies more than two days before the period, the walk
    // starts at the first clocking dated the day before it. So only the clockings from two
    // days before the period on are read, through the index by date (a site that keeps its
    // clockings for years reads one month's), with any whose date is no text: when older
    // ones exist, the first clocking lies before those two days.
    std::vector<Clocking> clockings;
    SharedTexts numbers;                  ///< the clockings' clock numbers
    SharedTexts statuses = statusTexts(); ///< and their statuses
    /// The clockings (their places in table order) of each clock number, by its place.
    using ByNumber = std::vector<std::vector<std::size_t>>;
    std::future<ByNumber> arranged; // after the clockings: it is waited for before they go
    {
        using Key = ClockKey;
        const bool ranged = last >= first && first > 2;
        const std::string from = ranged ? core::toIsoDate(static_cast<double>(first - 2)) : std::string();
        bool olderRows = false; // clockings dated before those two days (not read)
        if (ranged) {
            store::Statement older(db, "SELECT EXISTS (SELECT 1 FROM ClkData WHERE Date >= '' AND Date < ?)");
            older.bind(1, std::string_view(from));
            olderRows = older.step() && older.columnInt(0) != 0;
        }
        // Read with the dates and times as numbers; a text that is not in ISO form (another
        // program's) sends the whole read back to comparing the texts themselves.
        struct Rows {
            std::vector<Clocking> clockings;
            std::vector<Key> keys;
            std::vector<std::pair<std::string, std::string>> texts; ///< the date and time texts, when read so
            bool asNumbers = true; ///< read with numbers; false too when a row was found not to be
            SharedTexts numbers;
            SharedTexts statuses = statusTexts();
            /// The places in time order, when put in order on the thread that read them.
            std::optional<std::vector<std::uint32_t>> order;
        };
        // Each half read on two connections is put in order on its own thread, then the two
        // are merged.
        const auto putInOrder = [](Rows& r) {
            if (r.asNumbers)
                r.order = timeOrder(r.clockings, r.keys, r.numbers);
        };
        const auto readRows = [](store::Database& from, const std::string& where,
                                 const std::vector<std::string>& params, Rows& into) {
            store::Statement st(from,
                                "SELECT rowid, Date, Time, MobileNo, ifnull(Status, ''), Used FROM ClkData" + where);
            for (std::size_t n = 0; n < params.size(); ++n)
                st.bind(static_cast<int>(n) + 1, std::string_view(params[n]));
            while (st.step()) {
                Clocking c;
                Key k;
                k.numbered = !st.isNull(3);
                if (into.asNumbers) {
                    // The types first: asking for the text converts the value.
                    if (st.columnType(1) != SQLITE_TEXT || st.columnType(2) != SQLITE_TEXT) {
                        into.asNumbers = false;
                        return;
                    }
                    const std::string_view time = st.columnView(2);
                    const auto d = core::parseIsoDate(st.columnView(1));
                    const auto t = core::parseIsoTimeMs(time);
                    if (!d || !t) {
                        into.asNumbers = false;
                        return;
                    }
                    c.day = static_cast<std::int32_t>(*d);
                    c.timeMs = static_cast<std::int32_t>(*t);
                    k.timeKey = *t * 4 + (time.size() == 5 ? 1 : time.size() == 8 ? 2 : 3);
                } else {
                    into.texts.emplace_back(st.columnText(1), st.columnText(2));
                }
                c.rowid = st.columnInt(0);
                c.number = into.numbers.placeOf(k.numbered ? st.columnView(3) : std::string_view());
                const std::string_view status = st.columnView(4);
                c.status = status == "IN" ? kIn : status == "OUT" ? kOut : into.statuses.placeOf(status);
                const std::int64_t used = st.isNull(5) ? 0 : st.columnInt(5);
                c.unused = used == 0;
                c.markedUsed = used == 1;
                into.clockings.push_back(c);
                into.keys.push_back(k);
            }
        };
        const auto countOn = [](store::Database& on, const std::string& where, const std::vector<std::string>& params) {
            store::Statement st(on, "SELECT count(*) FROM ClkData" + where);
            for (std::size_t n = 0; n < params.size(); ++n)
                st.bind(static_cast<int>(n) + 1, std::string_view(params[n]));
            return st.step() ? static_cast<std::size_t>(st.columnInt(0)) : std::size_t{0};
        };
        Rows rows;
        bool read = false;
        if (ranged && db.othersReadAsThisDoes()) {
            // Two halves read side by side, the later on a second connection. With no clocking
            // dated before the two days, the table holds only the clockings to read (and any
            // without a date): each half is then a run of rowids walked in table order, which
            // is cheaper than going through the date index; otherwise each is half the dates.
            // A date stored as a number sorts by its digits: such clockings are read too.
            std::string firstHalf;
            std::vector<std::string> firstParams;
            std::string laterHalf;
            std::vector<std::string> laterParams;
            std::size_t firstRoom = 0;
            std::size_t laterRoom = 0;
            if (!olderRows) {
                std::int64_t lo = 0;
                std::int64_t hi = -1;
                {
                    // Each of the two a step along the table's key.
                    store::Statement st(db,
                                        "SELECT (SELECT min(rowid) FROM ClkData), (SELECT max(rowid) FROM ClkData)");
                    if (st.step() && !st.isNull(0)) {
                        lo = st.columnInt(0);
                        hi = st.columnInt(1);
                    }
                }
                const std::int64_t midRow = lo + (hi - lo + 1) / 2;
                firstHalf = " WHERE rowid < " + std::to_string(midRow) + " AND (Date >= ? OR Date < '')";
                laterHalf = " WHERE rowid >= " + std::to_string(midRow) + " AND (Date >= ? OR Date < '')";
                firstParams = laterParams = {from};
                firstRoom = static_cast<std::size_t>(midRow - lo);
                laterRoom = static_cast<std::size_t>(std::max<std::int64_t>(hi + 1 - midRow, 0));
            } else {
                const std::string mid = core::toIsoDate(static_cast<double>(first - 2 + (last + 3 - first) / 2));
                firstHalf = " WHERE Date >= ? AND Date < ?";
                firstParams = {from, mid};
                laterHalf = " WHERE Date >= ?";
                laterParams = {mid};
            }
            // The second thread sizes its half itself: it reads nothing this thread still
            // changes.
            std::future<Rows> later = std::async(std::launch::async, [&, room = laterRoom] {
                Rows r;
                store::Database other(db.file(), store::Database::Mode::ReadOnly);
                const std::size_t size = olderRows ? countOn(other, laterHalf, laterParams) : room;
                r.clockings.reserve(size);
                r.keys.reserve(size);
                readRows(other, laterHalf, laterParams, r);
                putInOrder(r);
                return r;
            });
            if (olderRows)
                firstRoom = countOn(db, firstHalf, firstParams); // the later half counts its own
            rows.clockings.reserve(firstRoom + laterRoom);
            rows.keys.reserve(rows.clockings.capacity());
            readRows(db, firstHalf, firstParams, rows);
            if (rows.asNumbers && olderRows)
                readRows(db, " WHERE Date < ''", {}, rows);
            putInOrder(rows);
            Rows r;
            try {
                r = later.get();
            } catch (const std::exception&) {
                r = Rows{}; // the second connection could not read: this one reads its half
                readRows(db, laterHalf, laterParams, r);
                putInOrder(r);
            }
            const auto firstCount = static_cast<std::uint32_t>(rows.clockings.size());
            rows.asNumbers = rows.asNumbers && r.asNumbers;
            // The later half's texts in this half's tables.
            const std::vector<std::uint32_t> numberHere = rows.numbers.takeIn(r.numbers);
            const std::vector<std::uint32_t> statusHere = rows.statuses.takeIn(r.statuses);
            for (Clocking& c : r.clockings) {
                c.number = numberHere[c.number];
                c.status = statusHere[c.status];
            }
            rows.clockings.insert(rows.clockings.end(), r.clockings.begin(), r.clockings.end());
            rows.keys.insert(rows.keys.end(), r.keys.begin(), r.keys.end());
            if (rows.asNumbers && rows.order && r.order) {
                std::vector<std::uint32_t> laterOrder = std::move(*r.order);
                for (std::uint32_t& i : laterOrder)
                    i += firstCount;
                std::vector<std::uint32_t> merged(rows.clockings.size());
                std::merge(rows.order->begin(), rows.order->end(), laterOrder.begin(), laterOrder.end(), merged.begin(),
                           [&](std::uint32_t i, std::uint32_t j) {
                               const std::uint64_t a = packedMoment(rows.clockings[i], rows.keys[i]);
                               const std::uint64_t b = packedMoment(rows.clockings[j], rows.keys[j]);
                               return a != b ? a < b
                                             : beforeAtSameMoment(rows.clockings, rows.keys, rows.numbers, i, j);
                           });
                rows.order = std::move(merged);
            } else {
                rows.order.reset();
            }
            read = true;
        }
        const auto readAll = [&] {
            if (ranged) {
                rows.clockings.reserve(countOn(db, " WHERE Date >= ?", {from}));
                rows.keys.reserve(rows.clockings.capacity());
                readRows(db, " WHERE Date >= ?", {from}, rows);
                readRows(db, " WHERE Date < ''", {}, rows); // a date stored as a number sorts by its digits
            } else {
                readRows(db, "", {}, rows);
            }
        };
        if (!read)
            readAll();
        if (!rows.asNumbers) {
            rows = Rows{};
            rows.asNumbers = false;
            readAll();
            for (std::size_t i = 0; i < rows.clockings.size(); ++i) {
                const auto d = core::parseIsoDate(rows.texts[i].first);
                rows.clockings[i].day = d ? static_cast<std::int32_t>(*d) : 0;
                rows.clockings[i].timeMs =
                    static_cast<std::int32_t>(core::parseIsoTimeMs(rows.texts[i].second).value_or(0));
            }
        }
        clockings = std::move(rows.clockings);
        numbers = std::move(rows.numbers);
        statuses = std::move(rows.statuses);
        std::vector<Key> keys = std::move(rows.keys);
        std::vector<std::pair<std::string, std::string>> storedTexts = std::move(rows.texts);
        const bool asNumbers = rows.asNumbers;
        std::optional<std::vector<std::uint32_t>> presorted = std::move(rows.order);
        // Put in order on a thread of its own while this one reads the typed cells, the posted
        // days and the day jobs' nights below.
        arranged = std::async(std::launch::async, [&clockings, &numbers, keys = std::move(keys),
                                                   storedTexts = std::move(storedTexts), asNumbers, olderRows,
                                                   presorted = std::move(presorted), first]() mutable {
            // The order (found beside the reading, or here); then the clockings are put in it
            // in place.
            std::vector<std::uint32_t> order;
            if (asNumbers) {
                order = presorted ? std::move(*presorted) : timeOrder(clockings, keys, numbers);
            } else {
                order.resize(clockings.size());
                for (std::size_t i = 0; i < clockings.size(); ++i)
                    order[i] = static_cast<std::uint32_t>(i);
                std::sort(order.begin(), order.end(), [&](std::uint32_t i, std::uint32_t j) {
                    if (const int d = storedTexts[i].first.compare(storedTexts[j].first))
                        return d < 0;
                    if (const int t = storedTexts[i].second.compare(storedTexts[j].second))
                        return t < 0;
                    return beforeAtSameMoment(clockings, keys, numbers, i, j);
                });
            }
            keys = {};
            storedTexts = {};
            // Place k takes the clocking at order[k]: each cycle of the permutation is followed
            // once, its places marked done as they are filled.
            for (std::size_t start = 0; start < order.size(); ++start) {
                if (order[start] == start)
                    continue;
                Clocking held = clockings[start];
                std::size_t at = start;
                for (;;) {
                    const std::size_t next = order[at];
                    order[at] = static_cast<std::uint32_t>(at);
                    if (next == start) {
                        clockings[at] = held;
                        break;
                    }
                    clockings[at] = clockings[next];
                    at = next;
                }
            }
            // When older clockings exist, the walk starts at the first one dated the day before
            // the period; otherwise at the first one there is, unless it lies before those two days.
            std::size_t firstKept = 0;
            if (olderRows || (!clockings.empty() && clockings.front().day < first - 2))
                while (firstKept < clockings.size() && clockings[firstKept].day < first - 1)
                    ++firstKept;
            clockings.erase(clockings.begin(), clockings.begin() + static_cast<std::ptrdiff_t>(firstKept));
            std::vector<std::size_t> counts(numbers.size(), 0);
            for (const Clocking& c : clockings)
                ++counts[c.number];
            ByNumber byNumber(numbers.size());
            for (std::size_t n = 0; n < byNumber.size(); ++n)
                byNumber[n].reserve(counts[n]);
            for (std::size_t i = 0; i < clockings.size(); ++i)
                byNumber[clockings[i].number].push_back(i);
            return byNumber;
        });
    }
    // The times the clerk typed into the register days of the period: they stand over what
    // the pass places (a forgotten clock-out typed in survives the rebuild of the register).
    const auto typed = last >= first ? latestTypedCells(db, static_cast<double>(first), static_cast<double>(last))
                                     : std::map<std::pair<std::int64_t, std::int64_t>, TypedCells>{};
    std::vector<LogLine> keptOut;
    // The clockings that a posted period placed: the history's register days just before
    // this period hold them. They are neither placed again nor listed. A clocking of such a
    // day's own date is the day's when one of its cells holds that time; one of the next
    // morning is the day's when the day's slot runs across midnight and a cell holds that
    // time before the slot's start (the night's OUT). The history of the period itself does
    // not count, so a period processed again after its posting is processed as before.
    PostedCells postedSameDay;
    PostedCells postedNextMorning;
    {
        // Through the posted periods that reach those days (a small table) and the history's
        // index by period: a site with years of history reads one period's rows, not all.
        const std::string from = core::toIsoDate(static_cast<double>(first - 2));
        const std::string to = core::toIsoDate(static_cast<double>(first - 1));
        std::vector<std::int64_t> periods;
        {
            store::Statement st(db, "SELECT Period FROM PerHistory WHERE ifnull(EndDate, ?1) >= ?1 "
                                    "AND ifnull(StartDate, ?2) <= ?2");
            st.bind(1, std::string_view(from));
            st.bind(2, std::string_view(to));
            while (st.step())
                periods.push_back(st.columnInt(0));
        }
        store::Statement st(db, "SELECT EmployeeNo, Date, INTime, OUTTime, In1, Out1, In2, Out2, In3, Out3, In4, Out4, "
                                "In5, Out5 FROM History WHERE Period = ? AND Date BETWEEN ? AND ? "
                                "AND EmployeeNo IS NOT NULL");
        st.bind(2, std::string_view(from));
        st.bind(3, std::string_view(to));
        for (const std::int64_t period : periods) {
            st.bind(1, period);
            readPostedCells(st, postedSameDay, postedNextMorning);
            st.reset();
        }
        postedSameDay.close();
        postedNextMorning.close();
    }
    // The posted days lie before the period: only a clocking dated up to its first morning
    // can be theirs (the sets are not searched for the month's others).
    const auto placedByPostedPeriod = [&](std::int64_t employee, const Clocking& c) {
        return (c.day < first && postedSameDay.has({employee, c.day, c.timeMs}))
               || (c.day <= first && postedNextMorning.has({employee, c.day - 1, c.timeMs}));
    };

    // Slot 1 keeps to the day of a clocking's date: times across midnight pay a night wrongly.
    std::vector<LogLine> dayJobNights;
    for (std::string& line : workforce::dayJobNights(db, regional))
        dayJobNights.push_back({std::move(line), {}});
    const ByNumber byNumber = arranged.get();
    LogTexts texts(regional, numbers, statuses);

    // The numbers among the considered clockings that no employee has as MobileNo or
    // PayrollNo: count, first and last moment (the clockings are in time order).
    std::vector<LogLine> unknown;
    {
        std::unordered_set<std::string> known;
        for (const Employee& e : employees) {
            known.insert(e.mobile);
            known.insert(e.payroll);
        }
        std::vector<std::uint32_t> strange; // the places of such numbers
        for (std::uint32_t n = 0; n < byNumber.size(); ++n)
            if (!byNumber[n].empty() && !known.count(numbers[n]))
                strange.push_back(n);
        std::sort(strange.begin(), strange.end(),
                  [&](std::uint32_t a, std::uint32_t b) { return numbers[a] < numbers[b]; });
        for (const std::uint32_t place : strange) {
            const std::string* number = &numbers[place];
            std::vector<const Clocking*> considered;
            for (const std::size_t i : byNumber[place])
                if (!addMode || clockings[i].unused)
                    considered.push_back(&clockings[i]);
            if (considered.empty())
                continue;
            std::string line = (number->empty() ? std::string("(no number)") : *number) + " - "
                               + core::counted(static_cast<std::int64_t>(considered.size()), "clocking", "clockings")
                               + " - " + texts.moment(*considered.front());
            if (considered.size() > 1)
                line += " to " + texts.moment(*considered.back());
            // A line of a number leads to a new employee with that number.
            unknown.push_back({std::move(line), number->empty()
                                                    ? std::nullopt
                                                    : std::optional(core::ResultPlace::ofNewEmployee(*number))});
        }
    }
    // A clock number that two or more employees have (as MobileNo or PayrollNo) would pay each
    // of its clockings to all of them: its clockings are placed for none, and it is listed
    // with its employees and the clockings it holds back.
    std::vector<LogLine> shared;
    std::unordered_set<std::string> sharedNumbers;
    {
        std::map<std::string, std::vector<const Employee*>> owners;
        for (const Employee& e : employees) {
            if (!e.mobile.empty())
                owners[e.mobile].push_back(&e);
            if (!e.payroll.empty() && e.payroll != e.mobile)
                owners[e.payroll].push_back(&e);
        }
        for (const auto& [number, list] : owners) {
            if (list.size() < 2)
                continue;
            sharedNumbers.insert(number);
            std::string line = number + " - ";
            for (std::size_t i = 0; i < list.size(); ++i)
                line += (i ? ", " : "") + std::to_string(list[i]->no) + " " + list[i]->name;
            std::int64_t held = 0;
            if (const auto place = numbers.find(number))
                for (const std::size_t i : byNumber[*place])
                    held += !addMode || clockings[i].unused ? 1 : 0;
            shared.push_back({line + " - " + core::counted(held, "clocking", "clockings") + " not placed", {}});
        }
    }

    std::vector<LogLine> incomplete;
    /// The clockings placed for an employee, to be measured from the employee's place.
    struct Placed {
        const Employee* employee;
        std::size_t clocking;
    };
    std::vector<Placed> placedFor;
    /// A register day that took a clocking: where it is written and its ten times (In1,
    /// Out1, ... Out5), kNoPairTime where empty. Kept small: a big site changes most of its days.
    struct ChangedDay {
        std::int64_t rowid = 0;
        std::size_t planned = 0;
        PairTimes times{};
    };
    std::vector<ChangedDay> changed;
    if (plan)
        changed.reserve(plan->days.size()); // a big site changes most of its days
    std::unordered_map<std::int64_t, std::pair<std::size_t, std::size_t>> plannedRows; ///< No -> [first, end)
    if (plan)
        for (std::size_t i = 0; i < plan->days.size(); ++i) {
            auto [it, fresh] = plannedRows.try_emplace(plan->days[i].employeeNo, i, i + 1);
            if (!fresh)
                it->second.second = i + 1;
        }
    ProcessSummary summary;

    store::Statement readDays(db, "SELECT rowid, Date, INTime, OUTTime, Shift, In1, Out1, In2, Out2, In3, Out3, In4, "
                                  "Out4, In5, Out5 FROM Attendance WHERE EmployeeNo = ? ORDER BY Date, rowid");
    store::Statement writeDay(db, "UPDATE Attendance SET In1 = ?, Out1 = ?, In2 = ?, Out2 = ?, In3 = ?, Out3 = ?, "
                                  "In4 = ?, Out4 = ?, In5 = ?, Out5 = ? WHERE rowid = ?");

    /// An employee handed to the placing, with the register days read for the employee (in
    /// reset mode the placing makes them from the plan itself).
    struct EmployeeWork {
        std::size_t employee = 0;
        std::vector<Day> days;
    };
    /// What the placing made of an employee; taken back in the employees' order.
    struct EmployeeResult {
        std::vector<LogLine> notPlaced;
        std::vector<LogLine> keptOut;
        std::vector<LogLine> incomplete;
        std::vector<Placed> placed;
        std::vector<ChangedDay> changed;
        int typedPutBack = 0;
    };
    // The placing runs on a thread of its own, beside this one, which keeps the database: it
    // words its lines with a locale of its own. It reads the clockings, the employees and the
    // typed cells, and writes only the marks of its employee's clockings and, in reset mode,
    // the slot times of its employee's planned rows, which this thread reads once the
    // employee's result is taken.
    const core::Regional ownRegional = core::Regional::pinned(regional.locale());
    LogTexts own(ownRegional, numbers, statuses);
    const auto placeFor = [&](EmployeeWork& work) {
        const Employee& e = employees[work.employee];
        EmployeeResult out;
        // This employee's clockings in table order: those numbered MobileNo or PayrollNo.
        std::vector<std::size_t> mine;
        for (const std::string* number : {&e.mobile, &e.payroll}) {
            if (number == &e.payroll && e.payroll == e.mobile)
                break;
            if (sharedNumbers.count(*number))
                continue;
            if (const auto place = numbers.find(*number))
                mine.insert(mine.end(), byNumber[*place].begin(), byNumber[*place].end());
        }
        mine.erase(std::remove_if(mine.begin(), mine.end(),
                                  [&](std::size_t i) { return placedByPostedPeriod(e.no, clockings[i]); }),
                   mine.end());
        std::sort(mine.begin(), mine.end());

        std::vector<Day>& days = work.days;
        if (plan) {
            const auto range = plannedRows.find(e.no);
            for (std::size_t i = range == plannedRows.end() ? 0 : range->second.first;
                 range != plannedRows.end() && i < range->second.second; ++i) {
                const NewDay& row = plan->days[i];
                Day d;
                d.planned = i;
                d.date = static_cast<std::int64_t>(row.date);
                if (const auto t = typed.find({e.no, static_cast<std::int64_t>(row.date)}); t != typed.end()) {
                    // A slot time typed for the day stands over the Shifts page's.
                    for (std::size_t f : {std::size_t{10}, std::size_t{11}}) {
                        const std::optional<std::string>& text = t->second[f];
                        std::optional<std::string>& slotTime = f == 10 ? plan->days[i].inTime : plan->days[i].outTime;
                        const std::optional<std::string> want =
                            text && !text->empty() ? text : std::optional<std::string>();
                        if (text && (text->empty() || core::parseIsoTime(*text)) && slotTime != want) {
                            slotTime = want;
                            ++out.typedPutBack;
                        }
                    }
                }
                d.ti = timeOfText(row.inTime);
                d.to = timeOfText(row.outTime);
                d.slot = row.slot.value_or(0);
                days.push_back(d);
            }
        }

        const std::int64_t early = std::llround(e.early * 3'600'000.0);
        const std::int64_t late = std::llround(e.late * 3'600'000.0);
        // Every day's walk meets each of the employee's clockings that is considered (in add
        // mode: still unused), so with a day at all, each one is offered to the employee.
        std::vector<char> offered(mine.size(), 0);
        std::vector<char> taken(mine.size(), 0);
        for (std::size_t j = 0; j < mine.size() && !days.empty(); ++j)
            offered[j] = !addMode || clockings[mine[j]].unused;
        // A day can only take clockings of a few dates around its own: each day is offered
        // those, in clocking order, which is what the walk of the whole table places.
        std::vector<std::size_t> byDate(mine.size());
        for (std::size_t j = 0; j < mine.size(); ++j)
            byDate[j] = j;
        std::stable_sort(byDate.begin(), byDate.end(),
                         [&](std::size_t a, std::size_t b) { return clockings[mine[a]].day < clockings[mine[b]].day; });
        // Each clocking goes to one day only: of the days whose rules take it, the one it
        // lies nearest to (see distanceFrom); then every day is given its clockings, days in
        // date order and each day's in clocking order, as the walk of the whole table does.
        constexpr std::size_t kNoDay = static_cast<std::size_t>(-1);
        std::vector<std::size_t> dayOf(mine.size(), kNoDay);
        std::vector<std::int64_t> nearest(mine.size(), 0);
        const auto eachOffered = [&](std::size_t index, auto&& f) {
            const auto [from, to] = datesTaken(days[index], early, late, margins);
            auto j0 = std::lower_bound(byDate.begin(), byDate.end(), from,
                                       [&](std::size_t j, std::int64_t day) { return clockings[mine[j]].day < day; });
            for (auto it = j0; it != byDate.end() && clockings[mine[*it]].day <= to; ++it)
                if (offered[*it])
                    f(*it, clockings[mine[*it]]);
        };
        for (std::size_t index = 0; index < days.size() && !checking; ++index)
            eachOffered(index, [&](std::size_t j, const Clocking& c) {
                if (!accepts(days[index], c, early, late, margins))
                    return;
                const std::int64_t distance = distanceFrom(days[index], c);
                if (dayOf[j] == kNoDay || distance < nearest[j]) {
                    dayOf[j] = index;
                    nearest[j] = distance;
                }
            });
        for (std::size_t index = 0; index < days.size(); ++index)
            eachOffered(index, [&](std::size_t j, Clocking& c) {
                if (dayOf[j] != index)
                    return;
                take(days, index, c, mine[j]);
                c.unused = false;
                c.placed = true;
                taken[j] = 1;
            });
        // Each typed cell of a day gets its latest typed value back, over any clocking this
        // pass put there; such a clocking is listed with the typed value that keeps it out.
        for (Day& d : days) {
            if (checking)
                break;
            const auto t = typed.find({e.no, d.date});
            if (t == typed.end())
                continue;
            for (std::size_t n = 0; n < 10; ++n) {
                const std::optional<std::string>& text = t->second[n];
                if (!text || (!text->empty() && !core::parseIsoTime(*text)))
                    continue;
                std::optional<std::int64_t>& cell = n % 2 == 0 ? d.in[n / 2] : d.out[n / 2];
                std::optional<std::size_t>& from = n % 2 == 0 ? d.inFrom[n / 2] : d.outFrom[n / 2];
                const std::optional<std::int64_t> want = typedTime(*text);
                if (cell == want)
                    continue;
                if (from) {
                    Clocking& k = clockings[*from];
                    k.keptOut = true;
                    out.keptOut.push_back({own.line(k) + " - " + kTypedCellFields[n] + " typed "
                                               + (want ? own.time(*want) : std::string("empty")) + " on "
                                               + own.date(d.date),
                                           core::ResultPlace::ofDay(e.no, static_cast<double>(d.date))});
                }
                cell = want;
                from.reset();
                d.dirty = true;
                ++out.typedPutBack;
            }
        }
        if (distance.on())
            for (std::size_t j = 0; j < mine.size(); ++j)
                if (checking ? clockings[mine[j]].markedUsed : taken[j] != 0)
                    out.placed.push_back({&e, mine[j]});
        for (std::size_t j = 0; j < mine.size(); ++j)
            if (offered[j] && !taken[j])
                out.notPlaced.push_back(
                    {own.line(clockings[mine[j]]), core::ResultPlace::ofClocking(clockings[mine[j]].rowid)});
        for (const Day& d : days) {
            const std::vector<int> pairs = incompletePairs(d);
            if (pairs.empty())
                continue;
            std::string which = pairs.size() == 1 ? "pair " : "pairs ";
            for (std::size_t n = 0; n < pairs.size(); ++n)
                which += (n ? ", " : "") + std::to_string(pairs[n]);
            out.incomplete.push_back({std::to_string(e.no) + " - " + e.name + " - " + own.date(d.date) + " - " + which,
                                      core::ResultPlace::ofDay(e.no, static_cast<double>(d.date))});
        }
        for (const Day& d : days)
            if (d.dirty) {
                ChangedDay c{d.rowid, d.planned, {}};
                for (std::size_t n = 0; n < 5; ++n) {
                    c.times[2 * n] = d.in[n].value_or(kNoPairTime);
                    c.times[2 * n + 1] = d.out[n].value_or(kNoPairTime);
                }
                out.changed.push_back(c);
            }
        return out;
    };
    std::vector<LogLine> notPlaced;
    std::size_t employeesIn = 0; ///< employees whose results are taken
    constexpr std::size_t kNoChange = static_cast<std::size_t>(-1);
    std::vector<std::size_t> changedAt(plan ? plan->days.size() : 0, kNoChange); ///< planned row -> changed
    const auto takeIn = [&](EmployeeResult r) {
        summary.notPlaced += static_cast<int>(r.notPlaced.size());
        summary.typedPutBack += r.typedPutBack;
        std::move(r.notPlaced.begin(), r.notPlaced.end(), std::back_inserter(notPlaced));
        std::move(r.keptOut.begin(), r.keptOut.end(), std::back_inserter(keptOut));
        std::move(r.incomplete.begin(), r.incomplete.end(), std::back_inserter(incomplete));
        placedFor.insert(placedFor.end(), r.placed.begin(), r.placed.end());
        for (const ChangedDay& c : r.changed) {
            if (plan)
                changedAt[c.planned] = changed.size();
            changed.push_back(c);
        }
        ++employeesIn;
        ui.stepProgress();
        ui.repaint();
    };
    // Made after everything the placing touches: on the way out it is stopped and waited for
    // before any of that goes.
    core::OrderedWorker<EmployeeWork, EmployeeResult> placing(placeFor, plan ? employees.size() + 1 : 64);
    if (plan) {
        // Placed while the new register is written (below), as far ahead as it gets.
        for (std::size_t k = 0; k < employees.size(); ++k)
            placing.submit({k, {}});
    } else {
        for (std::size_t k = 0; k < employees.size(); ++k) {
            EmployeeWork work{k, {}};
            readDays.bind(1, employees[k].no);
            while (readDays.step()) {
                Day d;
                d.rowid = readDays.columnInt(0);
                const auto date = core::parseIsoDate(readDays.columnText(1));
                d.date = date ? static_cast<std::int64_t>(*date) : 0;
                d.ti = timeOf(readDays, 2).value_or(0);
                d.to = timeOf(readDays, 3).value_or(0);
                d.slot = readDays.isNull(4) ? 0 : static_cast<int>(readDays.columnInt(4));
                for (std::size_t n = 0; n < 5; ++n) {
                    d.in[n] = timeOf(readDays, 5 + 2 * static_cast<int>(n));
                    d.out[n] = timeOf(readDays, 6 + 2 * static_cast<int>(n));
                }
                work.days.push_back(d);
            }
            readDays.reset();
            placing.submit(std::move(work));
            while (auto r = placing.tryTake())
                takeIn(std::move(*r));
        }
        while (placing.pending() > 0)
            takeIn(placing.take());
    }
    // The placements are written at the end, all or none: the new register with its pairs
    // (reset mode) or the register days that took a clocking, then the Used marks in one
    // statement in rowid order, several times faster than marking them employee by employee
    // across the whole table.
    if (!checking) {
        store::Savepoint writing(db, "clock_pass");
        if (plan) {
            // A planned row is written once every employee of its number is placed.
            std::unordered_map<std::int64_t, std::size_t> lastOfNumber;
            for (std::size_t k = 0; k < employees.size(); ++k)
                lastOfNumber[employees[k].no] = k;
            writeResetAttRegister(db, *plan, [&](std::size_t i) {
                const auto last = lastOfNumber.find(plan->days[i].employeeNo);
                while (last != lastOfNumber.end() && employeesIn <= last->second)
                    takeIn(placing.take());
                return changedAt[i] != kNoChange ? &changed[changedAt[i]].times : nullptr;
            });
            while (placing.pending() > 0) // employees without a register row
                takeIn(placing.take());
        } else {
            for (const ChangedDay& d : changed) {
                for (std::size_t n = 0; n < 10; ++n) {
                    const int p = 1 + static_cast<int>(n);
                    if (d.times[n] != kNoPairTime)
                        writeDay.bind(p, std::string_view(core::isoTimeOfMs(d.times[n])));
                    else
                        writeDay.bindNull(p);
                }
                writeDay.bind(11, d.rowid);
                writeDay.run();
            }
        }
        std::vector<std::int64_t> rows;
        for (const Clocking& c : clockings)
            if (c.placed && !c.markedUsed)
                rows.push_back(c.rowid);
        store::updateRows(db, "ClkData", "Used = 1", rows);
        writing.release();
    }
    for (const LogLine& line : notPlaced)
        ui.appendResult(line.text, *line.place);
    for (const Clocking& c : clockings)
        if (c.placed && !c.keptOut)
            ++summary.placed;
    // The far clockings: their coordinates are read only when the rule is on, and only over
    // the dates of the clockings measured (along the date index: a site keeps years of them),
    // plus the few whose date is stored as a number, as the pass reads them too.
    std::vector<LogLine> far;
    if (!placedFor.empty()) {
        std::int64_t fromDay = clockings[placedFor.front().clocking].day;
        std::int64_t toDay = fromDay;
        for (const Placed& p : placedFor) {
            fromDay = std::min<std::int64_t>(fromDay, clockings[p.clocking].day);
            toDay = std::max<std::int64_t>(toDay, clockings[p.clocking].day);
        }
        std::unordered_map<std::int64_t, std::pair<double, double>> positions;
        const std::string where = " AND Lat IS NOT NULL AND Lon IS NOT NULL AND ifnull(Distance, '') <> 'Unknown'";
        store::Statement inRange(db, "SELECT rowid, Lat, Lon FROM ClkData WHERE Date >= ? AND Date < ?" + where);
        inRange.bind(1, std::string_view(core::toIsoDate(static_cast<double>(fromDay))));
        inRange.bind(2, std::string_view(core::toIsoDate(static_cast<double>(toDay + 1))));
        store::Statement numbers(db, "SELECT rowid, Lat, Lon FROM ClkData WHERE Date < ''" + where);
        for (store::Statement* st : {&inRange, &numbers})
            while (st->step())
                positions.emplace(st->columnInt(0), std::pair{st->columnReal(1), st->columnReal(2)});
        for (const Placed& p : placedFor) {
            const Clocking& c = clockings[p.clocking];
            const auto at = positions.find(c.rowid);
            if (at == positions.end())
                continue; // a clocking without a place: a scanner's, or a phone's that had none
            const auto [lat, lon] = p.employee->place;
            const double metres = metresBetween(lat, lon, at->second.first, at->second.second);
            if (metres > distance.maxMetres)
                far.push_back({std::to_string(p.employee->no) + " - " + p.employee->name + " - " + texts.moment(c)
                                   + " - " + texts.status(c) + " - " + std::to_string(std::llround(metres)) + " m",
                               core::ResultPlace::ofClocking(c.rowid)});
        }
    }
    const std::string farHeading = farClockingsHeading(distance, regional);
    const std::pair<const char*, const std::vector<LogLine>*> sections[] = {
        {kKeptOutHeading, &keptOut},           {kUnknownNumbersHeading, &unknown},
        {kSharedNumbersHeading, &shared},      {kIncompletePairsHeading, &incomplete},
        {kDayJobNightsHeading, &dayJobNights}, {farHeading.c_str(), &far},
    };
    bool attention = summary.notPlaced > 0;
    for (const auto& [heading, lines] : sections) {
        if (lines->empty())
            continue;
        attention = true;
        ui.appendResult(heading);
        for (const LogLine& line : *lines)
            if (line.place)
                ui.appendResult(line.text, *line.place);
            else
                ui.appendResult(line.text);
    }
    if (checking)
        ui.appendResult("Check the Register: " + core::counted(summary.notPlaced, "clocking", "clockings")
                        + " not placed, nothing changed");
    else
        ui.appendResult(std::string(addMode ? "Process the New Clock Data" : "Reset and Process Clock Data") + ": "
                        + core::counted(summary.placed, "clocking", "clockings") + " placed, "
                        + std::to_string(summary.notPlaced) + " not placed"
                        + (summary.typedPutBack > 0
                               ? ", " + core::counted(summary.typedPutBack, "typed time", "typed times") + " put back"
                               : std::string()));
    if (attention)
        ui.showPage("Result");
    return summary;
}

} // namespace registers
