// A question or a file dialog in the middle of a command: the clerk may leave it open for
// minutes, and meanwhile another program on the site (the nightly runner) must be able to
// write, as long as that loses nothing of the command's work.

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <functional>
#include <string>

#include "store/sqlite.h"
#include "support/testsupport.h"

namespace {

struct WaitCase {
    const char* name;
    /// What the command did in its transaction before it asked.
    std::function<void(store::Database&)> before;
    bool inSavepoint;    ///< the question comes inside a savepoint of the command
    bool othersMayWrite; ///< while the question is open
};

void PrintTo(const WaitCase& c, std::ostream* os) { *os << c.name; }

class WaitingTest : public ::testing::TestWithParam<WaitCase> {};

TEST_P(WaitingTest, TheLockIsLetGoOnlyWhileTheCommandHasChangedNothing)
{
    const WaitCase& c = GetParam();
    testsupport::TempDir dir;
    const std::string file = (dir.path() / "site.db").string();
    store::Database window(file);
    window.exec("PRAGMA journal_mode = WAL; CREATE TABLE T (x INTEGER); INSERT INTO T VALUES (1)");
    store::Database runner(file);
    sqlite3_busy_timeout(runner.handle(), 0); // a held lock shows at once

    store::Transaction tx(window);
    std::optional<store::Savepoint> part;
    c.before(window);
    if (c.inSavepoint)
        part.emplace(window, "part");
    bool runnerWrote = false;
    window.outsideTransaction([&] {
        try {
            runner.exec("INSERT INTO T VALUES (2)");
            runnerWrote = true;
        } catch (const store::SqlError& e) {
            EXPECT_EQ(e.code() & 0xff, SQLITE_BUSY) << e.what();
        }
    });
    EXPECT_EQ(runnerWrote, c.othersMayWrite);
    // The command goes on in a transaction of its own and keeps what it writes.
    EXPECT_TRUE(window.inTransaction());
    window.exec("INSERT INTO T VALUES (3)");
    if (part)
        part->release();
    tx.commit();
    store::Statement st(runner, "SELECT group_concat(x, ',') FROM (SELECT x FROM T ORDER BY x)");
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.columnText(0), c.othersMayWrite ? "1,2,3" : "1,3");
}

void readOnly(store::Database& db)
{
    store::Statement st(db, "SELECT count(*) FROM T"); // reading is no change
    st.step();
}

void writeARow(store::Database& db) { db.exec("UPDATE T SET x = x"); }

void nothing(store::Database&) {}

std::string caseName(const ::testing::TestParamInfo<WaitCase>& i)
{
    std::string n = i.param.name;
    for (char& ch : n)
        if (ch == ' ')
            ch = '_';
    return n;
}

INSTANTIATE_TEST_SUITE_P(Cases, WaitingTest,
                         ::testing::Values(WaitCase{"nothing changed yet", readOnly, false, true},
                                           WaitCase{"a row already written", writeARow, false, false},
                                           WaitCase{"inside a savepoint", nothing, true, false}),
                         caseName);

// Without a transaction of a Transaction's (a backup, a restore), the dialog is just shown.
TEST(Waiting, OutsideACommandsTransactionTheDialogIsJustShown)
{
    store::Database db(":memory:");
    bool shown = false;
    db.outsideTransaction([&] { shown = true; });
    EXPECT_TRUE(shown);
    EXPECT_FALSE(db.inTransaction());
}

// A dialog that fails (the clerk's file cannot be used) ends the command: nothing was
// changed, the Transaction has nothing left to undo, and the connection is usable.
TEST(Waiting, AnErrorWhileWaitingLeavesNoTransactionOpen)
{
    store::Database db(":memory:");
    db.exec("CREATE TABLE T (x INTEGER)");
    {
        store::Transaction tx(db);
        EXPECT_THROW(db.outsideTransaction([] { throw std::runtime_error("not a file"); }), std::runtime_error);
    }
    EXPECT_FALSE(db.inTransaction());
    store::Transaction again(db);
    db.exec("INSERT INTO T VALUES (1)");
    again.commit();
}

/// The rows of T as another connection on the file reads them now.
int rowsSeenByAnother(const std::string& file)
{
    store::Database other(file, store::Database::Mode::ReadOnly);
    store::Statement st(other, "SELECT count(*) FROM T");
    return st.step() ? static_cast<int>(st.columnInt(0)) : -1;
}

// A command may hand reading over to a second connection on the file only while that one
// reads the rows the command's connection reads: outside a transaction, or in an IMMEDIATE one
// of a Transaction's until it writes a row (a deferred one may read a state older than the
// file's); never for a private database.
TEST(Waiting, AnotherConnectionReadsAsTheCommandDoesUntilItWrites)
{
    testsupport::TempDir dir;
    const std::string file = (dir.path() / "site.db").string();
    store::Database db(file);
    db.exec("PRAGMA journal_mode = WAL; CREATE TABLE T (x INTEGER); INSERT INTO T VALUES (1)");
    EXPECT_TRUE(db.othersReadAsThisDoes());
    {
        store::Transaction tx(db);
        EXPECT_TRUE(db.othersReadAsThisDoes());
        EXPECT_EQ(rowsSeenByAnother(file), 1);
        db.exec("INSERT INTO T VALUES (2)");
        EXPECT_FALSE(db.othersReadAsThisDoes());
        EXPECT_EQ(rowsSeenByAnother(file), 1) << "the command's own row is not seen";
        tx.commit();
    }
    EXPECT_TRUE(db.othersReadAsThisDoes());
    {
        store::Transaction deferred(db, false);
        EXPECT_FALSE(db.othersReadAsThisDoes());
    }
    store::Database memory(":memory:");
    EXPECT_FALSE(memory.othersReadAsThisDoes());
}

} // namespace
