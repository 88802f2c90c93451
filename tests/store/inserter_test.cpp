#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/inserter.h"
#include "store/sqlite.h"

namespace {

/// A table with AUTOINCREMENT, as the register and the history have, in which a row that
/// went astray (another order, a shifted column, a lost text, a number off) shows.
void makeTable(store::Database& db, const char* name)
{
    db.exec(std::string("CREATE TABLE ") + name
            + " (Inc INTEGER PRIMARY KEY AUTOINCREMENT, No INTEGER, Day TEXT, Hours REAL, Note TEXT)");
}

struct Row {
    std::int64_t no;
    std::string day;
    double hours;
    bool note; ///< Note set (a long text, stored away from the row) or left NULL
};

Row rowAt(int i) { return {1000 + i * 7, "2026-03-" + std::to_string(10 + i % 20), i * 0.25, i % 3 != 0}; }

/// Every row of the table as one text: its number, its values and their SQLite types.
std::string contents(store::Database& db, const char* table)
{
    std::string out;
    store::Statement st(db, std::string("SELECT Inc, No, typeof(No), Day, Hours, typeof(Hours), ifnull(Note, 'NULL') "
                                        "FROM ")
                                + table + " ORDER BY Inc");
    while (st.step())
        for (int c = 0; c < 7; ++c)
            out += st.columnText(c) + (c == 6 ? "\n" : "|");
    store::Statement seq(db, "SELECT seq FROM sqlite_sequence WHERE name = ?");
    seq.bind(1, std::string_view(table));
    out += "seq " + (seq.step() ? seq.columnText(0) : std::string("none"));
    return out;
}

class RowInserterTest : public ::testing::TestWithParam<int> {};

// The rows stored by batches are the rows one insert per row stores: same numbers, same
// values and types, same order, the counter where it would be. The counts cross the batch's
// size (8 here) from below and above, so a lost or repeated last batch shows.
TEST_P(RowInserterTest, StoresWhatOneInsertPerRowStores)
{
    const int count = GetParam();
    store::Database db(":memory:");
    makeTable(db, "ByRow");
    makeTable(db, "ByBatch");
    // Both tables start after a row that was removed: the counter, not max(Inc), goes on.
    db.exec("INSERT INTO ByRow (No) VALUES (0); DELETE FROM ByRow;");
    db.exec("INSERT INTO ByBatch (No) VALUES (0); DELETE FROM ByBatch;");

    const std::string longNote(200, 'x');
    store::Statement one(db, "INSERT INTO ByRow (No, Day, Hours, Note) VALUES (?, ?, ?, ?)");
    store::RowInserter batch(db, "ByBatch", {"No", "Day", "Hours", "Note"}, 8);
    for (int i = 0; i < count; ++i) {
        const Row r = rowAt(i);
        one.bind(1, r.no);
        one.bind(2, std::string_view(r.day));
        one.bind(3, r.hours);
        if (r.note)
            one.bind(4, std::string_view(longNote + std::to_string(i)));
        else
            one.bindNull(4);
        one.run();

        batch.set(0, r.no);
        // A temporary text: the inserter keeps its own copy until the batch is stored.
        batch.set(1, std::string_view(std::string(r.day)));
        batch.set(2, r.hours);
        if (r.note)
            batch.set(3, std::string_view(longNote + std::to_string(i)));
        batch.endRow();
    }
    batch.finish();

    std::string byRow = contents(db, "ByRow");
    std::string byBatch = contents(db, "ByBatch");
    EXPECT_EQ(byRow, byBatch);
    EXPECT_EQ(std::count(byBatch.begin(), byBatch.end(), '\n'), count);
}

INSTANTIATE_TEST_SUITE_P(Counts, RowInserterTest, ::testing::Values(0, 1, 7, 8, 9, 16, 17, 100));

TEST(RowInserter, AColumnNotSetInARowIsNullEvenAfterAFullBatch)
{
    store::Database db(":memory:");
    makeTable(db, "T");
    store::RowInserter in(db, "T", {"No", "Note"}, 2);
    for (int i = 0; i < 5; ++i) {
        in.set(0, i);
        if (i < 2) // the first batch sets Note; the later rows leave it alone
            in.set(1, std::string_view("kept"));
        in.endRow();
    }
    in.finish();
    store::Statement st(db, "SELECT group_concat(ifnull(Note, 'NULL'), ',') FROM (SELECT Note FROM T ORDER BY Inc)");
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.columnText(0), "kept,kept,NULL,NULL,NULL");
}

TEST(RowInserter, ARefusedBatchIsAnErrorAndARowBeyondTheColumnsIsRefused)
{
    store::Database db(":memory:");
    db.exec("CREATE TABLE T (No INTEGER NOT NULL)");
    store::RowInserter in(db, "T", {"No"}, 4);
    EXPECT_THROW(in.set(1, 5), std::out_of_range);
    in.set(0, 1);
    in.endRow();
    in.endRow(); // No left NULL
    EXPECT_THROW(in.finish(), store::SqlError);
}

} // namespace
