#include "intake/upkeep.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <sqlite3.h>

#include "core/datetime.h"
#include "core/error.h"
#include "core/services.h"
#include "store/schema.h"
#include "store/sqlite.h"

namespace intake {

namespace {

int countRows(store::Database& db)
{
    store::Statement st(db, "SELECT count(*) FROM ClkData");
    st.step();
    return static_cast<int>(st.columnInt(0));
}

/// A clocking's moment in whole milliseconds.
std::int64_t momentOf(const std::string& date, const std::string& time)
{
    const auto d = core::parseIsoDate(date);
    const auto t = core::parseIsoTime(time);
    if (!d || !t)
        throw core::ConvertError("'" + date + " " + time + "' is not a valid date and time");
    return core::toMs(*d) + core::timeToMs(*t);
}

} // namespace

int deleteDoubleEntries(store::Database& db, core::WindowServices& ui)
{
    // Where the clockings changed since the last run. A clocking can only be a double of the
    // one before it when that one lies less than 6 minutes earlier, so the day before the
    // earliest change is all the context needed: every row before it was compared when it
    // was stored and nothing before it changed since. Rows marked 3 before (by a run that
    // stopped part-way, or by hand) are deleted too: the range reaches back to the first.
    std::optional<std::string> from; ///< the first date looked at; none: every clocking
    {
        const std::string record = store::kClockingChanges;
        store::Statement st(db, "SELECT (SELECT Since FROM " + record
                                    + "), (SELECT min(Date) FROM ClkData WHERE Used = 3), EXISTS (SELECT 1 FROM "
                                    + record
                                    + "), (SELECT min(CASE WHEN typeof(Date) = 'text' THEN Date ELSE '' END) FROM "
                                      "ClkData WHERE Inc > (SELECT Seen FROM "
                                    + record + ")), (SELECT Seen IS NULL FROM " + record + ")");
        st.step();
        // Since, the first row marked 3, whether the record is there, the first date stored
        // since the last run, and whether the record lost its Seen (then: anywhere).
        constexpr int kSince = 0, kMarked = 1, kRecorded = 2, kStored = 3, kSeenLost = 4;
        const bool recorded = st.columnInt(kRecorded) != 0 && st.columnInt(kSeenLost) == 0;
        if (recorded && st.isNull(kSince) && st.isNull(kMarked) && st.isNull(kStored)) {
            core::startProgress(ui, "Deleting double clock entries...", 1, 1);
            ui.setProgressPosition(0);
            return 0; // nothing stored, removed, changed or marked since the last run
        }
        std::optional<core::DateTime> since;
        bool anywhere = !recorded;
        for (const int col : {kSince, kMarked, kStored}) {
            if (anywhere)
                break; // nothing narrows "anywhere"
            if (st.isNull(col))
                continue;
            const auto d = st.columnType(col) == SQLITE_TEXT ? core::parseIsoDate(st.columnText(col)) : std::nullopt;
            if (!d)
                anywhere = true; // '' or a date that is no date: every clocking
            else if (!since || *d < *since)
                since = d;
        }
        if (!anywhere && since)
            from = core::toIsoDate(*since - 1);
    }
    const std::string range = from ? " WHERE Date >= ?" : "";
    auto bindRange = [&](store::Statement& st) {
        if (from)
            st.bind(1, std::string_view(*from));
    };
    int rows = 0;
    {
        store::Statement st(db, "SELECT count(*) FROM ClkData" + range);
        bindRange(st);
        st.step();
        rows = static_cast<int>(st.columnInt(0));
    }
    core::startProgress(ui, "Deleting double clock entries...", rows, 1);
    // The clockings in table order (Date, Time, MobileNo with none first, then storing
    // order), sorted here.
    struct Row {
        std::int64_t rowid;
        std::int64_t ms;
        bool numbered;
        std::string number;
        std::string status;   ///< in capitals
        std::string markedOn; ///< the date of a row already marked 3, else empty
    };
    std::vector<Row> table;
    table.reserve(static_cast<std::size_t>(rows));
    {
        store::Statement read(db,
                              "SELECT rowid, Date, Time, MobileNo, ifnull(Status, ''), Used IS 3 FROM ClkData" + range);
        bindRange(read);
        while (read.step()) {
            Row r{read.columnInt(0),  momentOf(read.columnText(1), read.columnText(2)),
                  !read.isNull(3),    read.columnText(3),
                  read.columnText(4), read.columnInt(5) != 0 ? read.columnText(1) : ""};
            for (char& ch : r.status)
                ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            table.push_back(std::move(r));
        }
    }
    std::sort(table.begin(), table.end(), [](const Row& a, const Row& b) {
        if (a.ms != b.ms)
            return a.ms < b.ms;
        if (a.numbered != b.numbered)
            return !a.numbered;
        if (const int n = a.number.compare(b.number))
            return n < 0;
        return a.rowid < b.rowid;
    });
    // Each clocking is compared with the previous clocking of its own number (the first 20
    // characters), whatever other numbers fall between them (a busy gate at shift start),
    // and whatever became of that one: in a run of one phone's INs less than 6 minutes apart
    // only the first stays. An OUT and an IN a few minutes apart are a short break, not a
    // double. Whole seconds: a gap of exactly 6 minutes is not a double entry.
    struct Previous {
        std::int64_t seconds;
        const std::string* status;
    };
    std::unordered_map<std::string, Previous> previous;
    std::vector<std::int64_t> doubles;
    for (const Row& r : table) {
        const std::int64_t seconds = r.ms / 1000;
        auto [it, fresh] = previous.try_emplace(r.number.substr(0, 20), Previous{seconds, &r.status});
        if (!fresh) {
            if (r.status == *it->second.status && seconds - it->second.seconds < 6 * 60)
                doubles.push_back(r.rowid);
            it->second = {seconds, &r.status};
        }
        ui.stepProgress();
    }
    std::sort(doubles.begin(), doubles.end());
    // A row marked 3 before this run, by a run that stopped part-way or by hand, goes too; the
    // clocking after it then follows another than the one it was compared with, so the next
    // run looks again from its date (as a second run over the whole table would find).
    std::optional<std::string> lookAgain;
    for (const Row& r : table)
        if (!r.markedOn.empty() && !std::binary_search(doubles.begin(), doubles.end(), r.rowid)) {
            lookAgain = r.markedOn;
            break;
        }
    // One statement marks them all, in rowid order.
    store::updateRows(db, "ClkData", "Used = 3", doubles);
    ui.setProgressPosition(0);
    store::Statement remove(db, "DELETE FROM ClkData" + (from ? range + " AND Used = 3" : " WHERE Used = 3"));
    bindRange(remove);
    remove.run();
    const int deleted = db.changes();
    // The table is now as a run over all of it leaves it: nothing left to look at, but after
    // a row marked before.
    db.exec(std::string("DELETE FROM ") + store::kClockingChanges);
    store::Statement record(db, std::string("INSERT INTO ") + store::kClockingChanges
                                    + " (Since, Seen) VALUES (?, (SELECT ifnull(max(Inc), 0) FROM ClkData))");
    if (lookAgain)
        record.bind(1, std::string_view(*lookAgain));
    else
        record.bindNull(1);
    record.run();
    ui.setProgressPosition(rows);
    return deleted;
}

namespace {

/// One statement over the clockings, with the bar over the table's rows.
int changeClockings(store::Database& db, core::WindowServices& ui, const char* caption, const char* sql)
{
    const int rows = countRows(db);
    core::startProgress(ui, caption, rows, 1);
    db.exec(sql);
    const int changed = db.changes();
    ui.setProgressPosition(rows);
    return changed;
}

} // namespace

int deleteUsedClockData(store::Database& db, core::WindowServices& ui)
{
    return changeClockings(db, ui, "Deleting used clock data...", "DELETE FROM ClkData WHERE Used = 1");
}

int resetUsedField(store::Database& db, core::WindowServices& ui)
{
    return changeClockings(db, ui, "Resetting the USED field...", "UPDATE ClkData SET Used = NULL WHERE Used = 1");
}

} // namespace intake
