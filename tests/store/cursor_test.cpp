/*
 * Exercises store::Cursor over an in-memory store, covering navigation, editing, calculated
 * fields, the employee-scoped register, filters, locate, constraint messages, observers and when
 * row identities are read. Each test opens the tables, fills them through the cursors or by SQL on
 * the same connection, then checks what the cursor reports. The fixture's helpers insert through
 * the cursor's own append, set and post path. sqlCount reads the database directly to confirm what
 * was actually stored. Tests that seed rows by SQL do so before openAll, or call refresh
 * afterwards, so the cursor sees them.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>

#include <vector>

#include "store/sqlite.h"
#include "support/testsupport.h"
#include "workforce/calendar.h"

namespace {

using core::Value;
using store::Cursor;

class CursorTest : public ::testing::Test {
protected:
    // Owns the database and the cursors; it is declared before t so that it is built first, since
    // members are initialised in declaration order.
    testsupport::MemoryStore s;
    store::Tables& t = *s.tables;

    // An empty mobile leaves MobileNo unset rather than storing an empty text.
    void addEmployee(int no, const std::string& mobile = {})
    {
        t.EmployeeTable.append();
        t.EmployeeTable.setInteger("No", no);
        if (!mobile.empty())
            t.EmployeeTable.setText("MobileNo", mobile);
        t.EmployeeTable.post();
    }
    // The row gets no EmployeeNo of its own: it is positioned through findKey on the employee and
    // takes that employee's number. ASSERT_TRUE here returns only from this helper, not from the
    // calling test.
    void addDay(int employee, int y, int m, int d)
    {
        ASSERT_TRUE(t.EmployeeTable.findKey(Value::integer(employee)));
        t.AttendanceTable.append();
        t.AttendanceTable.setDateTime("Date", core::encodeDate(y, m, d));
        t.AttendanceTable.post();
    }
    // Walks from the first row to eof, so the cursor is left at eof afterwards; values come in the
    // cursor's order, not the insertion order.
    std::vector<std::int64_t> column(Cursor& c, const char* name)
    {
        std::vector<std::int64_t> out;
        for (c.first(); !c.eof(); c.next())
            out.push_back(c.asInteger(name));
        return out;
    }
    // Steps once and reads column 0, so it fits only single-row aggregate queries such as
    // count(*).
    int sqlCount(const std::string& sql)
    {
        store::Statement st(*s.db, sql);
        st.step();
        return static_cast<int>(st.columnInt(0));
    }
};

// On an empty table, first sets both bof and eof. Every typed read yields its zero value (0, 0.0,
// "", false) and isNull is true.
TEST_F(CursorTest, EmptyTableReadsAsEmptyValues)
{
    t.openAll();
    Cursor& e = t.EmployeeTable;
    e.first();
    EXPECT_TRUE(e.eof());
    EXPECT_TRUE(e.bof());
    e.last();
    EXPECT_EQ(e.asInteger("No"), 0);
    EXPECT_EQ(e.asReal("NT"), 0.0);
    EXPECT_EQ(e.asText("Name"), "");
    EXPECT_TRUE(e.isNull("Name"));
    EXPECT_EQ(t.PeriodTable.asDateTime("Date"), 0.0);
    EXPECT_FALSE(t.AttendanceTable.asBoolean("Holiday"));
    EXPECT_EQ(e.recordCount(), 0);
}

// Rows inserted as 3, 1, 2 read back as 1, 2, 3, so the cursor orders by No. Stepping past the
// last row sets eof but keeps row 3 current. A prior from there clears eof and lands on 2. A prior
// on the first row sets bof and stays on 1.
TEST_F(CursorTest, NavigationFlagsFollowTheRows)
{
    t.openAll();
    for (int no : {3, 1, 2})
        addEmployee(no);
    Cursor& e = t.EmployeeTable;
    EXPECT_EQ(column(e, "No"), (std::vector<std::int64_t>{1, 2, 3}));

    e.first();
    EXPECT_TRUE(e.bof());
    EXPECT_FALSE(e.eof());
    e.next();
    EXPECT_FALSE(e.bof());
    e.last();
    EXPECT_EQ(e.asInteger("No"), 3);
    EXPECT_FALSE(e.eof());
    e.next();
    EXPECT_TRUE(e.eof());
    EXPECT_EQ(e.asInteger("No"), 3);
    e.prior();
    EXPECT_FALSE(e.eof());
    EXPECT_EQ(e.asInteger("No"), 2);
    e.prior();
    e.prior();
    EXPECT_TRUE(e.bof());
    EXPECT_EQ(e.asInteger("No"), 1);
}

// Editing the first row from 10 to 25 moves it between 20 and 30. The cursor follows it to
// zero-based position 1, instead of staying at position 0.
TEST_F(CursorTest, PostedRowTakesItsPlaceInOrderAndStaysCurrent)
{
    t.openAll();
    for (int no : {10, 20, 30})
        addEmployee(no);
    Cursor& e = t.EmployeeTable;
    e.first();
    e.edit();
    e.setInteger("No", 25);
    e.post();
    EXPECT_EQ(e.asInteger("No"), 25);
    EXPECT_EQ(e.recNo(), 1);
    EXPECT_EQ(column(e, "No"), (std::vector<std::int64_t>{20, 25, 30}));
    EXPECT_EQ(sqlCount("SELECT count(*) FROM Employee WHERE No = 25"), 1);
}

// Any casing of a column name finds the column. An unknown name throws core::Error naming both the
// table and the field.
TEST_F(CursorTest, ColumnNamesMatchWithoutRegardToCase)
{
    t.openAll();
    Cursor& p = t.PeriodTable;
    p.append();
    p.setDateTime("date", core::encodeDate(2026, 12, 10));
    p.setInteger("Shiftno", 1);
    p.post();
    for (const char* name : {"ShiftNo", "Shiftno", "shiftno", "SHIFTNO"})
        EXPECT_EQ(p.asInteger(name), 1) << name;
    try {
        (void)p.asInteger("NoSuchColumn");
        FAIL();
    } catch (const core::Error& e) {
        EXPECT_STREQ(e.what(), "Period: Field 'NoSuchColumn' not found");
    }
}

TEST_F(CursorTest, DayNameIsWorkedOutRightAfterAppendAndWhileEditing)
{
    // The handler is set before openAll, which is when the test expects it to apply to the Period
    // cursor.
    t.PeriodTable.onCalcFields = workforce::PeriodTableCalcFields;
    t.openAll();
    Cursor& p = t.PeriodTable;
    p.append();
    p.setDateTime("Date", core::encodeDate(2026, 12, 10));
    EXPECT_EQ(p.asText("DOW"), "Thursday");
    p.post();
    EXPECT_EQ(p.asText("DOW"), "Thursday");
    p.edit();
    p.setDateTime("Date", core::encodeDate(2026, 12, 13));
    EXPECT_EQ(p.asText("DOW"), "Sunday");
    p.post();
    EXPECT_EQ(p.rowAt(0).asText("DOW"), "Sunday");
    EXPECT_EQ(sqlCount("SELECT count(*) FROM pragma_table_info('Period') WHERE name = 'DOW'"), 0);
}

// The register shows only the current employee's rows, ordered by Date: employee 4's rows were
// added as the 5th and then the 4th, yet moving to 4 lands on the 4th with bof set. The register's
// position is reset there, not carried over from employee 3's last row.
TEST_F(CursorTest, RegisterFollowsTheCurrentEmployee)
{
    t.openAll();
    for (int no : {3, 4, 7})
        addEmployee(no);
    addDay(3, 2026, 12, 2);
    addDay(3, 2026, 12, 1);
    addDay(4, 2026, 12, 5);
    addDay(4, 2026, 12, 4);

    ASSERT_TRUE(t.EmployeeTable.findKey(Value::integer(3)));
    EXPECT_EQ(t.AttendanceTable.recordCount(), 2);
    t.AttendanceTable.last();
    t.EmployeeTable.next();
    ASSERT_EQ(t.EmployeeTable.asInteger("No"), 4);
    EXPECT_EQ(t.AttendanceTable.asDateTime("Date"), core::encodeDate(2026, 12, 4));
    EXPECT_TRUE(t.AttendanceTable.bof());

    // An appended register row takes the current employee's number.
    t.EmployeeTable.last();
    ASSERT_EQ(t.EmployeeTable.asInteger("No"), 7);
    t.AttendanceTable.append();
    t.AttendanceTable.setDateTime("Date", core::encodeDate(2026, 12, 9));
    t.AttendanceTable.post();
    EXPECT_EQ(sqlCount("SELECT count(*) FROM Attendance WHERE EmployeeNo = 7"), 1);
    EXPECT_EQ(t.AttendanceTable.asInteger("EmployeeNo"), 7);
}

// Removing from position 2 rather than 0 checks that deleting the last row falls back to the
// preceding one, so the loop keeps going until the scope is empty. Of 12 rows (3 employees × 4
// days), the 8 belonging to employees 1 and 3 remain.
TEST_F(CursorTest, DeletingUntilEndEmptiesOnlyTheCurrentEmployeesRegister)
{
    t.openAll();
    for (int no : {1, 2, 3})
        addEmployee(no);
    for (int no : {1, 2, 3})
        for (int d = 1; d <= 4; ++d)
            addDay(no, 2026, 12, d);
    ASSERT_TRUE(t.EmployeeTable.findKey(Value::integer(2)));
    Cursor& a = t.AttendanceTable;
    a.moveTo(2); // not from the first row: deletion must still empty the scope
    while (!a.eof())
        a.remove();
    EXPECT_EQ(a.recordCount(), 0);
    EXPECT_EQ(sqlCount("SELECT count(*) FROM Attendance WHERE EmployeeNo = 2"), 0);
    EXPECT_EQ(sqlCount("SELECT count(*) FROM Attendance"), 8);
}

// Removing 2 of 1, 2, 3 makes the following row (3) current. Removing 3, now the last, falls back
// to the preceding row (1). Removing 1 leaves eof, and a remove on the empty table throws.
TEST_F(CursorTest, DeleteMakesTheFollowingOrPrecedingRowCurrent)
{
    t.openAll();
    for (int no : {1, 2, 3})
        addEmployee(no);
    Cursor& e = t.EmployeeTable;
    ASSERT_TRUE(e.findKey(Value::integer(2)));
    e.remove();
    EXPECT_EQ(e.asInteger("No"), 3);
    EXPECT_FALSE(e.eof());
    e.remove();
    EXPECT_EQ(e.asInteger("No"), 1);
    EXPECT_FALSE(e.eof());
    e.remove();
    EXPECT_TRUE(e.eof());
    EXPECT_THROW(e.remove(), core::Error);
}

// Removing an employee does not cascade: the register row stays in the database. It just drops out
// of the scoped register view because no employee is current.
TEST_F(CursorTest, DeletingAnEmployeeKeepsTheirRegisterRows)
{
    t.openAll();
    addEmployee(5);
    addDay(5, 2026, 12, 1);
    t.EmployeeTable.remove();
    EXPECT_EQ(sqlCount("SELECT count(*) FROM Attendance WHERE EmployeeNo = 5"), 1);
    EXPECT_EQ(t.AttendanceTable.recordCount(), 0);
}

// setFilter only records the condition; setFiltered switches it on and off. Rows whose Report is 0
// or NULL are hidden. clearFilter while filtering is on brings back all 4 rows, and an unknown
// column is refused at once.
TEST_F(CursorTest, ReportFilterHidesZeroAndEmptyRows)
{
    s.db->exec("INSERT INTO History (EmployeeNo, Report) VALUES (1, 1), (2, 0), (3, NULL), (4, 1)");
    t.openAll();
    Cursor& h = t.HistoryTable;
    h.setFilter("Report", core::Value::integer(1));
    EXPECT_EQ(h.recordCount(), 4); // set but not yet switched on
    h.setFiltered(true);
    EXPECT_EQ(column(h, "EmployeeNo"), (std::vector<std::int64_t>{1, 4}));
    h.setFiltered(false);
    EXPECT_EQ(column(h, "EmployeeNo"), (std::vector<std::int64_t>{1, 2, 3, 4}));
    h.setFiltered(true);
    h.clearFilter();
    EXPECT_EQ(h.recordCount(), 4);
    EXPECT_THROW(h.setFilter("Nothing", core::Value::integer(1)), core::Error);
}

// Rows are ordered by Date then Time, so the first "0821" match is the 2026-12-01 07:00 row, not
// the one inserted first. Prefix matching is case-sensitive ("AB" misses "ab123"). Without prefix
// only an exact value matches. Starting each search from the last row shows that a failed locate
// leaves the position unchanged.
TEST_F(CursorTest, LocateFindsFirstInOrderWithCaseSensitivePrefix)
{
    s.db->exec("INSERT INTO ClkData (Date, Time, MobileNo) VALUES "
               "('2026-12-02', '07:00:00', '0821234567'), ('2026-12-01', '07:00:00', '0821234567'), "
               "('2026-12-01', '06:00:00', 'ab123'), ('2026-12-01', '08:00:00', '0829999999')");
    t.openAll();
    Cursor& c = t.ClkdataTable;
    struct Case {
        const char* value;
        bool prefix;
        bool found;
        const char* date;
        const char* time;
    };
    const Case cases[] = {
        {"0821", true, true, "2026-12-01", "07:00:00"},        {"082", true, true, "2026-12-01", "07:00:00"},
        {"0829999999", false, true, "2026-12-01", "08:00:00"}, {"AB", true, false, nullptr, nullptr},
        {"ab", true, true, "2026-12-01", "06:00:00"},          {"0821", false, false, nullptr, nullptr},
    };
    for (const Case& k : cases) {
        c.last();
        const auto before = c.recNo();
        EXPECT_EQ(c.locate("MobileNo", Value::text(k.value), k.prefix), k.found) << k.value;
        if (k.found) {
            EXPECT_EQ(core::toIsoDate(c.asDateTime("Date")), k.date) << k.value;
            EXPECT_EQ(core::toIsoTime(c.asDateTime("Time")), k.time) << k.value;
        } else {
            EXPECT_EQ(c.recNo(), before) << k.value;
        }
    }
}

// A post refused by the database (the number 1 is taken) throws SqlError, stays in Edit and writes
// nothing. cancel restores the stored values: No 2 and a null Name.
TEST_F(CursorTest, FailedPostStaysInEditUntilCancelled)
{
    t.openAll();
    addEmployee(1);
    addEmployee(2);
    Cursor& e = t.EmployeeTable;
    e.last();
    e.edit();
    e.setInteger("No", 1);
    e.setText("Name", "Bob");
    EXPECT_THROW(e.post(), store::SqlError);
    EXPECT_EQ(e.state(), Cursor::State::Edit);
    EXPECT_EQ(sqlCount("SELECT count(*) FROM Employee WHERE Name = 'Bob'"), 0);
    e.cancel();
    EXPECT_EQ(e.asInteger("No"), 2);
    EXPECT_TRUE(e.isNull("Name"));
}

// Captions are keyed without regard to case, and a column without one falls back to its name.
// Moving off an edited row posts it implicitly. A refusal keeps the row current in Edit with the
// typed values. The message names the column by caption and ends with SQLite's own text. The
// UNIQUE case also reports the offending value through columns().
TEST_F(CursorTest, RefusedEditIsToldByCaptionAndCanBeCorrected)
{
    t.openAll();
    addEmployee(1);
    addEmployee(2);
    Cursor& e = t.EmployeeTable;
    e.setCaption("no", "Clock No");
    EXPECT_EQ(e.caption("No"), "Clock No");
    EXPECT_EQ(e.caption("Name"), "Name");
    e.last();
    e.edit();
    e.clear("No");
    e.setText("Name", "Bob");
    // Leaving the row posts it; the refusal keeps the clerk on the row with what was typed.
    try {
        e.first();
        FAIL() << "the row was stored";
    } catch (const store::ConstraintError& err) {
        EXPECT_EQ(std::string(err.what()), "Every employee needs a Clock No: the Clock No of this row is empty. "
                                           "(NOT NULL constraint failed: Employee.No)");
    }
    EXPECT_EQ(e.state(), Cursor::State::Edit);
    EXPECT_EQ(e.recNo(), 1);
    EXPECT_EQ(e.asText("Name"), "Bob");
    e.setInteger("No", 1);
    try {
        e.post();
        FAIL() << "the row was stored";
    } catch (const store::ConstraintError& err) {
        EXPECT_EQ(std::string(err.what()), "Clock No 1 is already used by another employee: each employee needs a "
                                           "Clock No of its own. (UNIQUE constraint failed: Employee.No)");
        ASSERT_EQ(err.columns().size(), 1U);
        EXPECT_EQ(err.columns()[0].value, "1");
    }
    EXPECT_EQ(e.state(), Cursor::State::Edit);
    EXPECT_EQ(s.rows("SELECT No, Name FROM Employee ORDER BY No"), (std::vector<std::string>{"1|NULL", "2|NULL"}));
    e.setInteger("No", 5);
    e.post();
    EXPECT_EQ(s.rows("SELECT No, Name FROM Employee ORDER BY No"), (std::vector<std::string>{"1|NULL", "5|Bob"}));
    // Without a caption the column is named as the table names it.
    e.setCaption("No", "");
    e.last();
    e.edit();
    e.setInteger("No", 1);
    EXPECT_THROW(
        {
            try {
                e.post();
            } catch (const store::ConstraintError& err) {
                EXPECT_EQ(std::string(err.what()), "No 1 is already used by another employee: each employee needs a "
                                                   "No of its own. (UNIQUE constraint failed: Employee.No)");
                throw;
            }
        },
        store::SqlError);
    e.cancel();
}

// After addEmployee's post the cursor is no longer in Edit or Insert, so both the typed setter and
// setValue throw.
TEST_F(CursorTest, WritingNeedsEditOrInsert)
{
    t.openAll();
    addEmployee(1);
    EXPECT_THROW(t.EmployeeTable.setText("Name", "x"), core::Error);
    EXPECT_THROW(t.EmployeeTable.setValue("Name", Value::text("x")), core::Error);
}

// Rows changed by SQL are seen only after invalidateCache and refresh. Employee 4 moves from
// position 1 to 3 when 1 and 3 arrive, yet stays current and shows its new Name.
TEST_F(CursorTest, RefreshSeesOutsideChangesAndKeepsTheCurrentRow)
{
    t.openAll();
    addEmployee(2);
    addEmployee(4);
    t.EmployeeTable.findKey(Value::integer(4));
    s.db->exec("INSERT INTO Employee (No) VALUES (1), (3)");
    s.db->exec("UPDATE Employee SET Name = 'Dee' WHERE No = 4");
    t.EmployeeTable.invalidateCache();
    t.EmployeeTable.refresh();
    EXPECT_EQ(t.EmployeeTable.recordCount(), 4);
    EXPECT_EQ(t.EmployeeTable.asInteger("No"), 4);
    EXPECT_EQ(t.EmployeeTable.asText("Name"), "Dee");
}

// addDay leaves the register on the new row, so edit applies to it. Dates are stored as ISO text
// and times as hh:mm:ss, with .mmm appended when milliseconds are set; an unset time stays NULL.
// Midnight round-trips as a value, not as null.
TEST_F(CursorTest, TimesAndDatesKeepMillisecondsAndStoreAsText)
{
    t.openAll();
    addEmployee(1);
    addDay(1, 2026, 12, 10);
    Cursor& a = t.AttendanceTable;
    a.edit();
    a.setDateTime("Out1", core::encodeTime(23, 59, 25, 440));
    a.setDateTime("In1", core::encodeTime(0, 0));
    a.post();
    store::Statement st(*s.db, "SELECT Date, In1, Out1, In2 FROM Attendance");
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.columnText(0), "2026-12-10");
    EXPECT_EQ(st.columnText(1), "00:00:00");
    EXPECT_EQ(st.columnText(2), "23:59:25.440");
    EXPECT_TRUE(st.isNull(3));
    a.refresh();
    EXPECT_FALSE(a.isNull("In1")); // midnight is a value, not empty
    EXPECT_EQ(core::timeToMs(a.asDateTime("Out1")), core::timeToMs(core::encodeTime(23, 59, 25, 440)));
}

// Counts every notification whatever its event kind.
class CountingObserver : public store::CursorObserver {
public:
    int events = 0;
    void cursorChanged(Cursor&, store::CursorEvent) override { ++events; }
};

// While suspended, five appends and a first raise nothing. resumeDisplay raises exactly one event,
// and each move after that raises one more. The local observer is detached before it goes out of
// scope.
TEST_F(CursorTest, SuspendedDisplayHearsNothingUntilResumed)
{
    t.openAll();
    CountingObserver view;
    t.EmployeeTable.addObserver(&view);
    t.EmployeeTable.suspendDisplay();
    for (int no = 1; no <= 5; ++no)
        addEmployee(no);
    t.EmployeeTable.first();
    EXPECT_EQ(view.events, 0);
    t.EmployeeTable.resumeDisplay();
    EXPECT_EQ(view.events, 1);
    t.EmployeeTable.next();
    EXPECT_EQ(view.events, 2);
    t.EmployeeTable.removeObserver(&view);
}

/// Counts the statements that read the row identities of ClkData in its order.
struct KeyReads {
    int count = 0;
    explicit KeyReads(store::Database& db)
    {
        // The captureless lambda converts to the plain function pointer that SQLite needs, and
        // this is handed back as self. Callers must uninstall the hook before this object is
        // destroyed.
        sqlite3_trace_v2(
            db.handle(), SQLITE_TRACE_STMT,
            [](unsigned, void* self, void* stmt, void*) {
                const std::string sql = sqlite3_sql(static_cast<sqlite3_stmt*>(stmt));
                // rfind with start position 0 is a starts-with test.
                if (sql.rfind("SELECT rowid FROM \"ClkData\"", 0) == 0 && sql.find("LIMIT") == std::string::npos)
                    ++static_cast<KeyReads*>(self)->count;
                return 0;
            },
            this);
    }
};

// A cursor reads its row identities when they are first needed: a command that changes the
// clockings by SQL and refreshes the cursor twice, with nobody looking, walks no index; and
// once looked at it stands where a cursor that read at once would stand.
TEST_F(CursorTest, RowsAreReadWhenFirstNeededAndStandWhereTheyWould)
{
    // The fill rows b, c, d share one date; the before row a sorts ahead of them all. Inserting it
    // shifts every existing row by one, while deleting c shifts d back.
    const char* const fill = "INSERT INTO ClkData (Date, Time, MobileNo) VALUES ('2024-04-02', '08:00:00', 'b'), "
                             "('2024-04-02', '09:00:00', 'c'), ('2024-04-02', '10:00:00', 'd')";
    const char* const before = "INSERT INTO ClkData (Date, Time, MobileNo) VALUES ('2024-04-01', '08:00:00', 'a')";
    struct Case {
        const char* name;
        std::function<void(Cursor&, store::Database&)> steps;
        std::string standsOn; ///< MobileNo of the current row
        int recNo;
    };
    const std::vector<Case> cases = {
        {"refresh after open keeps the row that was first",
         [&](Cursor& c, store::Database& db) {
             db.exec(before);
             c.refresh();
         },
         "b", 1},
        {"two refreshes keep the row it stood on",
         [&](Cursor& c, store::Database& db) {
             c.moveTo(2);
             c.refresh();
             db.exec(before);
             c.refresh();
         },
         "d", 3},
        {"its row gone: the same position",
         [&](Cursor& c, store::Database& db) {
             c.moveTo(1);
             c.refresh();
             db.exec("DELETE FROM ClkData WHERE MobileNo = 'c'");
             c.refresh();
         },
         "d", 1},
        {"first after a refresh",
         [&](Cursor& c, store::Database& db) {
             c.moveTo(2);
             c.refresh();
             db.exec(before);
             // first after a refresh lands on the newly inserted a at position 0, not on the row
             // it stood on before.
             c.first();
         },
         "a", 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        testsupport::MemoryStore m;
        m.db->exec(fill);
        m.tables->openAll();
        Cursor& c = m.tables->ClkdataTable;
        KeyReads reads(*m.db);
        k.steps(c, *m.db);
        // Reads made during the steps are not checked here; only that looking afterwards costs
        // exactly one full read.
        const int readsBeforeLooking = reads.count;
        EXPECT_EQ(c.asText("MobileNo"), k.standsOn);
        EXPECT_EQ(c.recNo(), k.recNo);
        EXPECT_EQ(reads.count, readsBeforeLooking + 1) << "read once when looked at";
        // Uninstalls the hook before reads, whose address is its context, is destroyed at the end
        // of the iteration.
        sqlite3_trace_v2(m.db->handle(), 0, nullptr, nullptr);
    }
    // Nobody looking: opened, changed, refreshed twice, put on its first row.
    testsupport::MemoryStore m;
    m.db->exec(fill);
    // The hook is installed before openAll here, so the zero count below covers opening as well.
    KeyReads reads(*m.db);
    m.tables->openAll();
    m.db->exec(before);
    m.tables->ClkdataTable.refresh();
    m.tables->ClkdataTable.refresh();
    m.tables->ClkdataTable.first();
    EXPECT_EQ(reads.count, 0);
    EXPECT_EQ(m.tables->ClkdataTable.recordCount(), 4);
    EXPECT_EQ(reads.count, 1);
    sqlite3_trace_v2(m.db->handle(), 0, nullptr, nullptr);
}

// Position i holds EmployeeNo i+1, and rowAt does not move the current row. The last row has x =
// 5000, so NT = 5000 × 0.5 = 2500.0.
TEST_F(CursorTest, LargeTableIsReadByPositionWithoutLoadingRows)
{
    s.db->exec("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 5000) "
               "INSERT INTO History (EmployeeNo, Period, NT) SELECT x, x / 100, x * 0.5 FROM n");
    t.openAll();
    Cursor& h = t.HistoryTable;
    EXPECT_EQ(h.recordCount(), 5000);
    for (int i : {4999, 0, 2500, 137})
        EXPECT_EQ(h.rowAt(i).asInteger("EmployeeNo"), i + 1);
    EXPECT_EQ(h.recNo(), 0);
    h.last();
    EXPECT_DOUBLE_EQ(h.asReal("NT"), 2500.0);
}

} // namespace

namespace {

// A locate on a table of more rows than the cursor keeps in its cache (50,000): the row found
// is compared with others while the cache fills up and is emptied, so the row must be held by
// the locate itself, not by the cache. Run under the sanitizers, a reference into the cache
// read after the cache was emptied is a failure.
TEST_F(CursorTest, LocateOnMoreRowsThanTheCacheHoldsFindsEachRow)
{
    s.db->exec("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 60000) "
               "INSERT INTO Employee (No, Name) SELECT x, 'E' || x FROM n");
    // Taking the reference before openAll is fine because it refers to a member, not to opened
    // state.
    Cursor& e = t.EmployeeTable;
    t.openAll();
    ASSERT_EQ(e.recordCount(), 60000);
    // The first 49,900 rows read (the cache just short of full), then rows beyond them located:
    // each locate's search reads rows not yet in the cache, and one of them fills it up.
    e.first();
    // Steps to index 49899, having read 49,900 rows.
    for (int i = 1; i < 49'900; ++i)
        e.next();
    for (int i = 0; i < 300; ++i) {
        // The numbers fall in 50,001 to 60,000. For example, i = 1 gives 50,038, and i = 271 gives
        // 10,027 % 10,000 = 27, so 50,028. Because 37 shares no factor with 10,000, the 300 values
        // are all distinct.
        const int no = 50'001 + (i * 37) % 10'000;
        ASSERT_TRUE(e.locate("Name", Value::text("E" + std::to_string(no)))) << no;
        ASSERT_EQ(e.asInteger("No"), no);
    }
}

} // namespace
