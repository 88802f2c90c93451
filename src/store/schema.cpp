/*
 * Describes every table of the store as a TableDef built once on first use, turns a definition
 * into its CREATE TABLE text and builds the whole schema in one transaction. createSchema first
 * reads sqlite_master and returns without writing when every table, index and trigger it would
 * make is there; otherwise it runs each CREATE with IF NOT EXISTS, so a partial schema is
 * completed and existing objects stay as they are. createClockingChanges, run in that same
 * transaction, keeps a one-row record of a Since date, lowered by triggers on ClkData when a
 * clocking is removed or its compared columns change, and a Seen number.
 */
#include "store/schema.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "store/sqlite.h"

namespace store {

// Sizes are compared first, then byte by byte through tolower; the cast to unsigned char keeps
// tolower defined for bytes above 127. "employee" equals "Employee"; letters outside ASCII are
// compared as they are.
bool equalsNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// First match in column order, case-insensitive like SQLite's own names; -1 when the table has no
// such column, which the caller must check before indexing.
int TableDef::columnIndex(std::string_view name) const
{
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (equalsNoCase(columns[i].name, name))
            return static_cast<int>(i);
    return -1;
}

// The first AutoInc column in column order, or null when the table has none.
const ColumnDef* TableDef::autoIncColumn() const
{
    for (const auto& c : columns)
        if (c.type == ColType::AutoInc)
            return &c;
    return nullptr;
}

namespace {

using C = ColType;

// Ten columns, interleaved: In1, Out1, In2, Out2, ... In5, Out5.
std::vector<ColumnDef> pairs(C type)
{
    std::vector<ColumnDef> out;
    for (int i = 1; i <= 5; ++i) {
        out.push_back({"In" + std::to_string(i), type});
        out.push_back({"Out" + std::to_string(i), type});
    }
    return out;
}

// The fold appends the parts in argument order, so the column order written in a make function is
// the order of its CREATE TABLE.
template <typename... Parts>
std::vector<ColumnDef> join(Parts&&... parts)
{
    std::vector<ColumnDef> out;
    (out.insert(out.end(), parts.begin(), parts.end()), ...);
    return out;
}

TableDef makeEmployee()
{
    return {"Employee",
            {{"No", C::Integer, true},
             {"Name", C::Text},
             {"MobileNo", C::Text},
             {"PayrollNo", C::Text},
             {"FlexiTime", C::Text},
             {"ShiftNo", C::Integer},
             {"Lat", C::Real},
             {"Lon", C::Real},
             {"NT", C::Real},
             {"OT1", C::Real},
             {"OT2", C::Real},
             {"HT", C::Real},
             {"Lunch", C::Real},
             {"HrsBefore", C::Real},
             {"FullHrs", C::Real},
             {"WorkEarly", C::Real},
             {"WorkLate", C::Real},
             {"Play", C::Real}},
            "No",
            {"No"},
            {{"numeries", "No"}},
            {{"EmployeeMobileNo", "MobileNo"}, {"EmployeePayrollNo", "PayrollNo"}},
            "employee"};
}

// The day loop gives No followed by Mon_TI, Mon_TO through Sun_TI, Sun_TO: fifteen columns.
TableDef makeShifts()
{
    std::vector<ColumnDef> cols{{"No", C::Integer, true}};
    for (const char* day : {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"}) {
        cols.push_back({std::string(day) + "_TI", C::Time});
        cols.push_back({std::string(day) + "_TO", C::Time});
    }
    return {"Shifts", cols, "No", {"No"}, {{"numeries2", "No"}}, {}, "shift"};
}

TableDef makePeriod()
{
    return {"Period",
            {{"Date", C::Date, true},
             {"ShiftNo", C::Integer},
             {"Shift2", C::Integer},
             {"Shift3", C::Integer},
             {"Holiday", C::Text}},
            "Date",
            {"Date"},
            {{"PeriodDate", "Date"}},
            {},
            "period day"};
}

// Inc is AutoInc, which sqlType renders as INTEGER PRIMARY KEY AUTOINCREMENT, so Inc is the row
// identity and never reuses a number; the clocking-change triggers rely on that.
TableDef makeClkData()
{
    return {"ClkData",
            {{"Date", C::Date, true},
             {"Time", C::Time, true},
             {"MobileNo", C::Text},
             {"Name", C::Text},
             {"Status", C::Text},
             {"Distance", C::Text},
             {"Lat", C::Real},
             {"Lon", C::Real},
             {"Used", C::Integer},
             {"Inc", C::AutoInc}},
            "Inc",
            {"Date", "Time", "MobileNo"},
            {},
            {{"ClkDataOrder", "Date, Time, MobileNo"}},
            "clocking"};
}

// Eight fixed columns, then the ten In/Out pairs, so In1 is the ninth column.
TableDef makeAttendance()
{
    return {"Attendance",
            join(std::vector<ColumnDef>{{"Inc", C::AutoInc},
                                        {"EmployeeNo", C::Integer},
                                        {"Date", C::Date},
                                        {"DOW", C::Text},
                                        {"Shift", C::Integer},
                                        {"INTime", C::Time},
                                        {"OUTTime", C::Time},
                                        {"Holiday", C::Boolean}},
                 pairs(C::Time)),
            "Inc",
            {"EmployeeNo", "Date"},
            {},
            {{"AttendanceOrder", "EmployeeNo, Date"}},
            "register day"};
}

TableDef makeSummaries()
{
    return {"Summaries",
            {{"Nr", C::AutoInc},       {"Period", C::Integer}, {"StartDate", C::Date}, {"EndDate", C::Date},
             {"Employee", C::Integer}, {"NT", C::Real},        {"OT1", C::Real},       {"OT2", C::Real},
             {"HT", C::Real},          {"FullHours", C::Real}, {"Lunch", C::Real},     {"HrsBeforeLunch", C::Real},
             {"EarlyWork", C::Real},   {"LateWork", C::Real},  {"Play", C::Real},      {"Shift", C::Integer},
             {"FlexiTime", C::Text},   {"Name", C::Text},      {"Report", C::Integer}, {"PayrollNo", C::Text},
             {"MobileNo", C::Text}},
            "Nr",
            {},
            {},
            {{"SummariesPeriod", "Period"}, {"SummariesReport", "Report"}},
            "history row"};
}

// Eleven columns, the ten In/Out pairs, then eight more: Inc stands in the middle of the table,
// not first.
TableDef makeHistory()
{
    return {"History",
            join(std::vector<ColumnDef>{{"Date", C::Date},
                                        {"EmployeeNo", C::Integer},
                                        {"Name", C::Text},
                                        {"PayrollNo", C::Text},
                                        {"HrsIN", C::Real},
                                        {"NT", C::Real},
                                        {"OT1", C::Real},
                                        {"OT2", C::Real},
                                        {"Ht", C::Real},
                                        {"NHrs", C::Real},
                                        {"Shift", C::Integer}},
                 pairs(C::Time),
                 std::vector<ColumnDef>{{"Period", C::Integer},
                                        {"DOW", C::Text},
                                        {"Holiday", C::Boolean},
                                        {"Inc", C::AutoInc},
                                        {"INTime", C::Time},
                                        {"OUTTime", C::Time},
                                        {"Report", C::Integer},
                                        {"MobileNo", C::Text}}),
            "Inc",
            {},
            {},
            {{"HistoryPeriod", "Period"}, {"HistoryReport", "Report"}},
            "history row"};
}

TableDef makePerHistory()
{
    return {"PerHistory",
            {{"Period", C::Integer, true}, {"StartDate", C::Date}, {"EndDate", C::Date}},
            "Period",
            {},
            {{"PerHistoryPeriod", "Period"}},
            {},
            "posted period"};
}

// Date and Time are stored as TEXT and Boolean as INTEGER; AutoInc carries its whole key clause,
// so createTableSql writes it where a type goes.
const char* sqlType(C type)
{
    switch (type) {
    case C::Integer:
    case C::Boolean: return "INTEGER";
    case C::Real: return "REAL";
    case C::Text:
    case C::Date:
    case C::Time: return "TEXT";
    case C::AutoInc: return "INTEGER PRIMARY KEY AUTOINCREMENT";
    }
    return "";
}

TableDef makeTypedTimes()
{
    // Every register time typed into the grid: kept for good, never changed or removed.
    return {"TypedTimes",
            {{"Inc", C::AutoInc},
             {"EmployeeNo", C::Integer},
             {"Date", C::Date},
             {"Field", C::Text},
             {"OldValue", C::Text},
             {"NewValue", C::Text},
             {"ChangedAt", C::Text}},
            "Inc",
            {},
            {},
            {{"TypedTimesCell", "EmployeeNo, Date, Field"}},
            "typed register time"};
}

} // namespace

// Each definition is built once, on the first call, and lives until the program ends, so a Cursor
// may keep the pointer it takes from the reference.
const TableDef& employeeTable()
{
    static const TableDef t = makeEmployee();
    return t;
}
const TableDef& shiftsTable()
{
    static const TableDef t = makeShifts();
    return t;
}
const TableDef& periodTable()
{
    static const TableDef t = makePeriod();
    return t;
}
const TableDef& clkDataTable()
{
    static const TableDef t = makeClkData();
    return t;
}
const TableDef& attendanceTable()
{
    static const TableDef t = makeAttendance();
    return t;
}
const TableDef& summariesTable()
{
    static const TableDef t = makeSummaries();
    return t;
}
const TableDef& historyTable()
{
    static const TableDef t = makeHistory();
    return t;
}
const TableDef& perHistoryTable()
{
    static const TableDef t = makePerHistory();
    return t;
}
const TableDef& typedTimesTable()
{
    static const TableDef t = makeTypedTimes();
    return t;
}

// The order here is the order in which createSchema creates the tables; the pointers are the same
// objects the accessors return.
const std::vector<const TableDef*>& allTables()
{
    static const std::vector<const TableDef*> all{&employeeTable(),  &attendanceTable(), &clkDataTable(),
                                                  &historyTable(),   &periodTable(),     &shiftsTable(),
                                                  &summariesTable(), &perHistoryTable(), &typedTimesTable()};
    return all;
}

// A Real column Lunch renders as `"Lunch" REAL` and an AutoInc column Inc as `"Inc" INTEGER
// PRIMARY KEY AUTOINCREMENT`. Because of IF NOT EXISTS, a table already present is left untouched
// even where its columns differ from the definition.
std::string createTableSql(const TableDef& table)
{
    std::string sql = "CREATE TABLE IF NOT EXISTS \"" + table.name + "\" (";
    bool firstCol = true;
    for (const auto& c : table.columns) {
        if (!firstCol)
            sql += ", ";
        firstCol = false;
        sql += "\"" + c.name + "\" " + sqlType(c.type);
        if (c.required)
            sql += " NOT NULL";
    }
    sql += ")";
    return sql;
}

namespace {

/// True when every table and index exists already: start-up then writes nothing, so that it
/// also works while another program holds the database's write lock.
bool schemaComplete(Database& db)
{
    // Triggers are read as well, since the check below looks for them; names are compared without
    // case, as SQLite treats them.
    Statement st(db, "SELECT name FROM sqlite_master WHERE type IN ('table', 'index', 'trigger')");
    std::vector<std::string> names;
    while (st.step())
        names.push_back(st.columnText(0));
    auto has = [&](const std::string& n) {
        return std::any_of(names.begin(), names.end(), [&](const std::string& x) { return equalsNoCase(x, n); });
    };
    // These are the objects made outside the TableDefs: two triggers on TypedTimes, the
    // clocking-change record table, its two triggers and the partial index.
    for (const char* name : {"TypedTimesNotChanged", "TypedTimesNotRemoved", kClockingChanges, "ClkDataRemoved",
                             "ClkDataChanged", "ClkDataMarked"})
        if (!has(name))
            return false;
    for (const TableDef* t : allTables()) {
        if (!has(t->name))
            return false;
        for (const auto& idx : t->uniqueIndexes)
            if (!has(idx.first))
                return false;
        for (const auto& idx : t->indexes)
            if (!has(idx.first))
                return false;
    }
    return true;
}

} // namespace

void createSchema(Database& db)
{
    // Returning before the transaction starts means a complete schema is opened without asking for
    // the write lock.
    if (schemaComplete(db))
        return;
    // Every CREATE uses IF NOT EXISTS, so running the whole list again over a partial schema only
    // adds what is absent; the commit comes after the last object.
    Transaction tx(db);
    for (const TableDef* t : allTables()) {
        db.exec(createTableSql(*t));
        for (const auto& [name, column] : t->uniqueIndexes)
            db.exec("CREATE UNIQUE INDEX IF NOT EXISTS \"" + name + "\" ON \"" + t->name + "\" (\"" + column + "\")");
        // The column list is spliced unquoted into the parentheses, so it is written as plain SQL,
        // e.g. "Date, Time, MobileNo".
        for (const auto& [name, columns] : t->indexes)
            db.exec("CREATE INDEX IF NOT EXISTS \"" + name + "\" ON \"" + t->name + "\" (" + columns + ")");
    }
    // The record of typed times is evidence of who changed what: the database refuses to
    // change or remove a row of it, whatever program asks.
    db.exec("CREATE TRIGGER IF NOT EXISTS TypedTimesNotChanged BEFORE UPDATE ON TypedTimes "
            "BEGIN SELECT RAISE(ABORT, 'the record of typed register times is never changed'); END");
    db.exec("CREATE TRIGGER IF NOT EXISTS TypedTimesNotRemoved BEFORE DELETE ON TypedTimes "
            "BEGIN SELECT RAISE(ABORT, 'the record of typed register times is never changed'); END");
    // Runs after the tables exist, since its first insert reads ClkData.
    createClockingChanges(db);
    tx.commit();
}

// Creates the one-row record table, fills it once, and adds the delete and update triggers on
// ClkData plus the partial index; callable on its own, and harmless to repeat, since each step
// checks what exists. The record row is inserted only while the table is empty: with clockings
// present Since becomes '' and Seen their highest Inc; with none, Since stays NULL and Seen 0.
void createClockingChanges(Database& db)
{
    const std::string table = std::string("\"") + kClockingChanges + "\"";
    db.exec("CREATE TABLE IF NOT EXISTS " + table + " (Since TEXT, Seen INTEGER)");
    // A record that is new (an older database, or one whose record was lost) knows nothing:
    // the next deletion looks at every clocking there is.
    db.exec("INSERT INTO " + table
            + " (Since, Seen) SELECT CASE WHEN EXISTS (SELECT 1 FROM ClkData) THEN '' END, "
              "(SELECT ifnull(max(Inc), 0) FROM ClkData) WHERE NOT EXISTS (SELECT 1 FROM "
            + table + ")");
    // A clocking's date as the record keeps it: a date that is not text counts as anywhere.
    auto dateOf = [](const char* row) {
        // A NULL or numeric Date gives '', which sorts below any text, so such a clocking drags
        // Since down to ''.
        return std::string("CASE WHEN typeof(") + row + ".Date) = 'text' THEN " + row + ".Date ELSE '' END";
    };
    // Since is only ever lowered: a NULL Since, or one later than the date, is replaced. With
    // Since at the later of two dates, removing a clocking of the earlier date sets Since to it;
    // removing one of a later date leaves it. The update trigger passes the earlier of the old and
    // new dates, so moving a clocking either way lowers Since to the earlier one; its WHEN uses IS
    // NOT so a change from or to NULL also counts.
    auto lower = [&](const std::string& date) {
        return "UPDATE " + table + " SET Since = " + date + " WHERE Since IS NULL OR Since > " + date + ";";
    };
    // A clocking stored is found by its number: Inc only grows, so the rows above Seen are
    // the new ones, whoever stored them. No trigger per row stored: an import of a million
    // lines would pay a third more for it.
    db.exec("CREATE TRIGGER IF NOT EXISTS ClkDataRemoved AFTER DELETE ON ClkData BEGIN " + lower(dateOf("old"))
            + " END");
    // What the comparison of clockings reads: the moment, the number, the status. Used is not
    // among them: the processing marks hundreds of thousands of rows used and a trigger per row
    // would cost it three times the time.
    db.exec("CREATE TRIGGER IF NOT EXISTS ClkDataChanged AFTER UPDATE OF Date, Time, MobileNo, Status ON ClkData "
            "WHEN old.Date IS NOT new.Date OR old.Time IS NOT new.Time OR old.MobileNo IS NOT new.MobileNo "
            "OR old.Status IS NOT new.Status BEGIN "
            + lower("min(" + dateOf("old") + ", " + dateOf("new") + ")") + " END");
    // The rows marked 3 (by a run that stopped part-way, or by hand), which the next deletion
    // removes wherever they lie: a small index of those rows only.
    db.exec("CREATE INDEX IF NOT EXISTS ClkDataMarked ON ClkData (Used) WHERE Used = 3");
}

} // namespace store
