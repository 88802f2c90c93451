// What the commands' adapters keep in the program beyond the logic's results: the mode of the
// next clock-processing pass, the pay period number after a posting, and where the employee
// grid stands afterwards.

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <map>
#include <string>
#include <vector>

#include "app/backups.h"
#include "app/commands.h"
#include "app/demo.h"
#include "app/program.h"
#include "app/windowlock.h"
#include "core/error.h"
#include "programs.h"
#include "store/sqlite.h"
#include "store/tables.h"
#include "support/fakeservices.h"
#include "support/process.h"
#include "support/testsupport.h"

namespace {

using testsupport::FakeServices;

constexpr const char* kResetQuestion = "RESET all Registers and Process Clock Data?";

class CommandsTest : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    std::unique_ptr<app::Program> p;
    FakeServices ui;

    void SetUp() override
    {
        p = testsupport::startedProgram(dir.path(), core::encodeDate(2024, 4, 10));
        p->db().exec(R"(
            INSERT INTO Employee (No, Name, MobileNo, PayrollNo, ShiftNo) VALUES
                (1, 'Ann', '0821', 'P1', 1), (2, 'Ben', '0822', 'P2', 1), (3, 'Cara', '0823', 'P3', 1);
            INSERT INTO Shifts (No, Mon_TI, Mon_TO) VALUES (1, '08:00:00', '17:00:00');
            INSERT INTO Period (Date, ShiftNo, Shift2, Shift3) VALUES ('2024-04-01', 1, 2, 4);
            INSERT INTO ClkData (Date, Time, MobileNo, Status, Used) VALUES ('2024-04-01', '08:00:00', '0821', 'IN', 0);
        )");
        for (store::Cursor* c : p->tables().inOrder())
            c->refresh();
    }
    void TearDown() override { p->FormClose(); }

    void run(const char* handler) { app::execute(*p, ui, *app::findCommand(handler)); }

    std::string firstIn()
    {
        store::Statement st(p->db(), "SELECT ifnull(In1, '-') FROM Attendance WHERE EmployeeNo = 1");
        return st.step() ? st.columnText(0) : std::string("no row");
    }
};

TEST_F(CommandsTest, ResetattFollowsThePasses)
{
    EXPECT_EQ(p->resetatt, 1);
    ui.answers = {true};
    run("ProcessClockData1Click");
    EXPECT_EQ(p->resetatt, 1);
    EXPECT_EQ(firstIn(), "08:00:00");

    // A failed "Process the New Clock Data" leaves resetatt 0 ...
    p->db().exec("INSERT INTO ClkData (Date, Time, MobileNo, Status, Used) VALUES "
                 "('2024-04-01', '17:00:00', '0821', 'OUT', 0);"
                 "CREATE TRIGGER NoMarks BEFORE UPDATE OF Used ON ClkData BEGIN SELECT RAISE(ABORT, 'disk says no'); "
                 "END;");
    EXPECT_THROW(run("AddClockDataToExistingRegister1Click"), core::Error);
    EXPECT_EQ(p->resetatt, 0);

    // ... so the next pass adds to the register without asking, and then sets it back to 1.
    p->db().exec("DROP TRIGGER NoMarks");
    ui.questions.clear();
    run("ProcessClockData1Click");
    EXPECT_EQ(ui.questions, std::vector<std::string>{});
    EXPECT_EQ(p->resetatt, 1);

    // A declined reset leaves everything, resetatt included, as it was.
    ui.answers = {false};
    run("ProcessClockData1Click");
    EXPECT_EQ(ui.questions, std::vector<std::string>{kResetQuestion});
    EXPECT_EQ(p->resetatt, 1);
}

TEST_F(CommandsTest, PostingMovesTheNumberBoxOnAndLeavesTheGridOnTheLastEmployee)
{
    p->setup.number = "7";
    p->tables().EmployeeTable.first();
    ui.answers = {true};

    run("POSTtoHISTORYFILE1Click");

    EXPECT_EQ(p->setup.number, "8");
    EXPECT_EQ(p->periodno, 8);
    EXPECT_GT(ui.fieldChanges, 0);
    EXPECT_EQ(p->tables().EmployeeTable.asInteger("No"), 3);
    EXPECT_EQ(p->tables().PerhistoryTable.recordCount(), 1);
    EXPECT_EQ(p->tables().SummariesTable.recordCount(), 3);
}

TEST_F(CommandsTest, NoPostingLeavesTheNumberBox)
{
    struct Case {
        const char* what;
        const char* number;
        bool yes;
    };
    for (const Case& c : {Case{"answered No", "7", false}, Case{"a number that is not whole", "7x", true}}) {
        SCOPED_TRACE(c.what);
        p->setup.number = c.number;
        p->periodno = 0;
        ui.fieldChanges = 0;
        p->tables().EmployeeTable.first();
        ui.answers = {c.yes};
        try {
            run("POSTtoHISTORYFILE1Click");
        } catch (const core::Error&) {
        }
        EXPECT_EQ(p->setup.number, c.number);
        EXPECT_EQ(p->periodno, 0);
        EXPECT_EQ(ui.fieldChanges, 0);
        EXPECT_EQ(p->tables().EmployeeTable.asInteger("No"), 1);
        EXPECT_EQ(p->tables().PerhistoryTable.recordCount(), 0);
    }
}

TEST_F(CommandsTest, PayrollFileLeavesTheGridOnTheLastEmployee)
{
    for (const char* handler : {"ExportNTOT1OT2HT1Click", "ExportNTHTOT1OT21Click"}) {
        SCOPED_TRACE(handler);
        p->tables().EmployeeTable.first();
        ui.saveFiles.push_back(std::nullopt); // cancelled: the grid stays
        run(handler);
        EXPECT_EQ(p->tables().EmployeeTable.asInteger("No"), 1);
        ui.saveFiles.push_back(dir / "payroll.csv");
        run(handler);
        EXPECT_EQ(p->tables().EmployeeTable.asInteger("No"), 3);
    }
}

// ---------------------------------------------------------------------------------------------
// No stale grid: after every command of the table, run on the demo site through a pay period,
// each grid shows the rows its table holds, with their values as stored. A row of the command
// table that forgets a table its command writes fails here.

/// An open dialog's answer that stands for the oldest backup the steps have left.
constexpr const char* kFirstBackup = "(the first backup)";

/// What one command needs from the clerk: the files its dialogs are given.
struct Step {
    const char* handler;
    std::vector<std::string> open; ///< names in the site folder, for the open dialogs
    std::vector<std::string> save; ///< names in the site folder, for the save dialogs
};

class NoStaleGridTest : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    std::unique_ptr<app::Program> p;

    void SetUp() override { p = testsupport::startedDemo(dir.path()); }
    void TearDown() override { p->FormClose(); }

    int count(const std::string& sql)
    {
        store::Statement st(p->db(), sql);
        st.step();
        return static_cast<int>(st.columnInt(0));
    }

    /// The grid against its table: as many rows, and its current row as a fresh read has it.
    void expectInSync(store::Cursor& c, const std::string& rowsSql)
    {
        SCOPED_TRACE(c.name());
        ASSERT_EQ(c.recordCount(), count(rowsSql));
        if (c.recordCount() == 0 || c.state() != store::Cursor::State::Browse)
            return;
        // The current row by its key, read afresh by a cursor of its own.
        store::Cursor fresh(p->db(), c.table(), p->regional());
        fresh.open();
        const std::string key = c.table().key;
        ASSERT_TRUE(fresh.findKey(c.value(key)));
        for (const auto& column : c.table().columns)
            EXPECT_EQ(c.asText(column.name), fresh.asText(column.name)) << column.name;
        fresh.close();
    }

    /// Runs the step's command, the clerk answering Yes and choosing the step's files. A
    /// command asks its questions and takes its files before it writes: while one stands open,
    /// the database is not held (see TheRunnerWorksWhileAWindowsQuestionOrDialogIsOpen).
    void runStep(const Step& s)
    {
        FakeServices ui;
        ui.answerAllYes = true;
        ui.whileOpen = [this] { EXPECT_FALSE(p->db().inTransaction()) << "a question or dialog after a write"; };
        for (const std::string& f : s.open)
            ui.openFiles.push_back(f == kFirstBackup ? app::backupsIn(app::backupsFolder(*p)).front() : dir / f);
        for (const std::string& f : s.save)
            ui.saveFiles.push_back(dir / f);
        app::execute(*p, ui, *app::findCommand(s.handler));
    }

    void expectNoStaleGrid()
    {
        store::Tables& t = p->tables();
        const auto viewRows = [](store::Cursor& c, const std::string& table) {
            return "SELECT count(*) FROM " + table + (c.filtered() ? " WHERE Report = 1" : "");
        };
        expectInSync(t.EmployeeTable, "SELECT count(*) FROM Employee");
        expectInSync(t.ClkdataTable, "SELECT count(*) FROM ClkData");
        expectInSync(t.PeriodTable, "SELECT count(*) FROM Period");
        expectInSync(t.ShiftsTable, "SELECT count(*) FROM Shifts");
        expectInSync(t.PerhistoryTable, "SELECT count(*) FROM PerHistory");
        expectInSync(t.HistoryTable, viewRows(t.HistoryTable, "History"));
        expectInSync(t.SummariesTable, viewRows(t.SummariesTable, "Summaries"));
        const std::string employee =
            t.EmployeeTable.recordCount() > 0 ? std::to_string(t.EmployeeTable.asInteger("No")) : "NULL";
        expectInSync(t.AttendanceTable, "SELECT count(*) FROM Attendance WHERE EmployeeNo = " + employee);
    }
};

/// A pay period in the order a clerk works, then the upkeep and the deletions: every command
/// of the table but the two that print (pages need Qt's graphics) and the download (it needs
/// a server; it writes a file, no table).
const std::vector<Step>& periodSteps()
{
    static const std::vector<Step> steps{
        {"Button6Click", {}, {}},
        {"Button5Click", {}, {}},
        {"Button3Click", {}, {}},
        {"Button7Click", {}, {}},
        {"SetasHOLIDAY1Click", {}, {}},
        {"ResetHOLIDAY1Click", {}, {}},
        {"ImportPreviousdownloadedfiles1Click", {"clockdata.txt"}, {}},
        {"DownloadfromBiometricUnit1Click", {"scanner.dat"}, {}},
        {"ProcessClockData1Click", {}, {}},
        {"AddNewClockings1Click", {"clockdata.txt"}, {}},
        {"AddClockDataToExistingRegister1Click", {}, {}},
        {"CheckRegister1Click", {}, {}},
        {"N8Click", {}, {}},
        {"SetFLEXITIMEtoYES1Click", {}, {}},
        {"SetFLEXITIMEtoNO1Click", {}, {}},
        {"Summarise1Click", {}, {}},
        {"ApplyFULLHOURSworkbeforeOVERTIME1Click", {}, {}},
        {"ExportNTOT1OT2HT1Click", {}, {"a.csv"}},
        {"ExportNTHTOT1OT21Click", {}, {"b.csv"}},
        {"POSTtoHISTORYFILE1Click", {}, {}},
        {"POSTtoHISTORYFILE1Click", {}, {}},
        {"Button11Click", {}, {}},
        {"Button13Click", {}, {"detail.csv"}},
        {"Button12Click", {}, {}},
        {"Button14Click", {}, {}},
        {"Button16Click", {}, {"summaries.csv"}},
        {"Button15Click", {}, {}},
        {"DeletePayPeriod1Click", {}, {}},
        {"DeleteClockingsUsed1Click", {}, {}},
        {"ResetUSEDField1Click", {}, {}},
        {"DeleteDoubleClockEntries1Click", {}, {}},
        {"ExportEmployees1Click", {}, {"employees.csv"}},
        {"ImportEmployees1Click", {"employees.csv"}, {}},
        {"DeleteEmployee1Click", {}, {}},
        {"BackupDatabase1Click", {}, {}},
        {"DeleteAllEmployees1Click", {}, {}},
        {"RestoreDatabase1Click", {kFirstBackup}, {}},
        {"BitBtn3Click", {}, {}},
    };
    return steps;
}

TEST_F(NoStaleGridTest, EveryCommandLeavesEveryGridInStepWithItsTable)
{
    const std::vector<Step>& steps = periodSteps();
    // Every command of the table is run, but the two that print (pages need Qt's graphics)
    // and the download (it needs a server; it writes a file, no table).
    std::vector<std::string> covered{"PrintTimesheets1Click", "PrintPeriodReport1Click", "Downloadfromwebserver1Click"};
    for (const Step& s : steps)
        covered.push_back(s.handler);
    for (const app::Command& c : app::commandTable()) {
        if (c.kind == app::Command::Kind::Command) {
            EXPECT_NE(std::find(covered.begin(), covered.end(), c.handler), covered.end()) << c.handler;
        }
    }

    p->pickers.newEndDate = core::encodeDate(2026, 5, 31);
    for (const Step& s : steps) {
        SCOPED_TRACE(s.handler);
        runStep(s);
        expectNoStaleGrid();
    }
}

// What each command really writes, as SQLite sees it (a temporary trigger on every row change
// of the eight tables), against the tables its row of the command table declares. A table
// written but not declared leaves its grid stale; one declared but not written is read afresh
// for nothing, on a big site a history of millions of rows.
TEST_F(NoStaleGridTest, EveryCommandDeclaresTheTablesItWrites)
{
    struct Named {
        store::Table table;
        const char* name;
    };
    const Named tables[] = {{store::Table::Employee, "Employee"},   {store::Table::Attendance, "Attendance"},
                            {store::Table::Clkdata, "ClkData"},     {store::Table::History, "History"},
                            {store::Table::Period, "Period"},       {store::Table::Shifts, "Shifts"},
                            {store::Table::Summaries, "Summaries"}, {store::Table::Perhistory, "PerHistory"}};
    // Restoring copies the backup's pages over the database: every table is replaced, no row
    // change is seen.
    const std::string pageCopy = "RestoreDatabase1Click";
    // At this point of the period these commands find nothing to change: the month is not yet
    // posted (Next Month), the clockings of the file are already stored and processed, no
    // clocking is marked used or double, and the employees of the file are those stored.
    const std::vector<std::string> nothingToChange{
        "Button3Click",         "AddNewClockings1Click",          "AddClockDataToExistingRegister1Click",
        "ResetUSEDField1Click", "DeleteDoubleClockEntries1Click", "ImportEmployees1Click"};

    p->pickers.newEndDate = core::encodeDate(2026, 5, 31);
    for (const Step& s : periodSteps()) {
        SCOPED_TRACE(s.handler);
        // Set up on the connection of the moment (a restore opens a new one).
        store::Database& db = p->db();
        db.exec("CREATE TEMP TABLE IF NOT EXISTS written (name TEXT)");
        db.exec("DELETE FROM temp.written");
        for (const Named& t : tables)
            for (const char* change : {"INSERT", "UPDATE", "DELETE"})
                db.exec(std::string("CREATE TEMP TRIGGER IF NOT EXISTS \"written_") + t.name + "_" + change
                        + "\" AFTER " + change + " ON main.\"" + t.name + "\" BEGIN INSERT INTO written VALUES ('"
                        + t.name + "'); END");
        runStep(s);
        std::vector<std::string> seen;
        {
            store::Statement st(p->db(), "SELECT DISTINCT name FROM temp.written ORDER BY name");
            while (st.step())
                seen.push_back(st.columnText(0));
        }
        const store::TableSet declared = app::findCommand(s.handler)->effects.writes;
        for (const Named& t : tables) {
            const bool written = std::find(seen.begin(), seen.end(), t.name) != seen.end();
            const bool idle =
                std::find(nothingToChange.begin(), nothingToChange.end(), s.handler) != nothingToChange.end();
            if (written) {
                EXPECT_TRUE(declared.contains(t.table)) << t.name << " written but not declared";
            } else if (s.handler != pageCopy && !idle) {
                EXPECT_FALSE(declared.contains(t.table)) << t.name << " declared but not written";
            }
        }
    }
}

// After a command the grids of the tables it wrote are read afresh, each once: the register
// follows the employee grid, which the command also leaves on its first row, and neither may
// read its rows twice over (on a big site each read of the keys is a walk over an index; a
// look for the first row alone is a seek and not counted).
TEST_F(NoStaleGridTest, AfterACommandEachGridReadsItsRowsOnce)
{
    store::Tables& t = p->tables();
    FakeServices ui;
    ui.answerAllYes = true;
    ui.openFiles.push_back(dir / "clockdata.txt");
    app::execute(*p, ui, *app::findCommand("ImportPreviousdownloadedfiles1Click"));
    std::map<std::string, int> reads;
    const auto count = [](unsigned, void* context, void* statement, void*) {
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
        const std::string text = sql != nullptr ? sql : "";
        for (const char* table : {"Employee", "Attendance", "ClkData"})
            if (text.rfind(std::string("SELECT rowid FROM \"") + table + "\"", 0) == 0 && !text.ends_with(" LIMIT 1"))
                ++(*static_cast<std::map<std::string, int>*>(context))[table];
        return 0;
    };
    sqlite3_trace_v2(p->db().handle(), SQLITE_TRACE_STMT, count, &reads);
    app::execute(*p, ui, *app::findCommand("ProcessClockData1Click"));
    // The window then shows the grids: how many rows, the current one.
    for (store::Cursor* c : {&t.EmployeeTable, &t.AttendanceTable, &t.ClkdataTable}) {
        c->recordCount();
        c->asText(c->table().columns.front().name);
    }
    sqlite3_trace_v2(p->db().handle(), 0, nullptr, nullptr);
    EXPECT_EQ(reads["Employee"], 1);
    EXPECT_EQ(reads["Attendance"], 1);
    EXPECT_EQ(reads["ClkData"], 1);
}

// The clerk leaves a command's question or file dialog open in the window; meanwhile the
// nightly runner on the same site runs its own commands to the end. (Were the window's
// command holding SQLite's lock, the runner would wait 5 s and give up with "The database is
// busy".) The window's command then does its work as answered.
TEST_F(NoStaleGridTest, TheRunnerWorksWhileAWindowsQuestionOrDialogIsOpen)
{
    struct Asking {
        Step step;
        bool asks; ///< a question or a file dialog stands open in it
    };
    const std::vector<Asking> steps{
        {{"Button7Click", {}, {}}, true},
        {{"ImportPreviousdownloadedfiles1Click", {"clockdata.txt"}, {}}, true},
        {{"ProcessClockData1Click", {}, {}}, true},
        {{"Summarise1Click", {}, {}}, false},
        {{"ExportNTOT1OT2HT1Click", {}, {"a.csv"}}, true},
        {{"POSTtoHISTORYFILE1Click", {}, {}}, true},
        {{"ExportEmployees1Click", {}, {"employees.csv"}}, true},
        {{"ImportEmployees1Click", {"employees.csv"}, {}}, true},
        {{"DeletePayPeriod1Click", {}, {}}, true},
    };
    p->pickers.startDate = core::encodeDate(2026, 3, 1);
    p->pickers.endDate = core::encodeDate(2026, 3, 31);
    int runnerCommands = 0;
    for (const auto& [s, asks] : steps) {
        SCOPED_TRACE(s.handler);
        FakeServices ui;
        ui.answerAllYes = true;
        for (const std::string& f : s.open)
            ui.openFiles.push_back(dir / f);
        for (const std::string& f : s.save)
            ui.saveFiles.push_back(dir / f);
        int opened = 0;
        ui.whileOpen = [&] {
            ++opened;
            // The nightly runner, a process of its own, with a write of its own: the
            // double-entry deletion records what it saw.
            const testsupport::ProcessResult r = testsupport::runProcess(
                TALLIX_CLI, {"--home", dir.path().string(), "--today", "2026-04-01", "DeleteDoubleClockEntries1Click"});
            EXPECT_EQ(r.code, 0) << r.out;
            ++runnerCommands;
        };
        const int posted = count("SELECT count(*) FROM PerHistory");
        app::execute(*p, ui, *app::findCommand(s.handler));
        EXPECT_EQ(opened > 0, asks);
        if (std::string(s.handler) == "POSTtoHISTORYFILE1Click") {
            EXPECT_EQ(count("SELECT count(*) FROM PerHistory"), posted + 1);
        }
        if (std::string(s.handler) == "DeletePayPeriod1Click") {
            EXPECT_EQ(count("SELECT count(*) FROM PerHistory"), posted - 1);
        }
    }
    EXPECT_GE(runnerCommands, 10);
    EXPECT_GT(count("SELECT count(*) FROM Attendance WHERE In1 IS NOT NULL"), 0);
}

// The bottom strip after a command: at rest whether its work succeeded or failed (the work
// never puts it at rest itself); a download that the command started and that still runs in
// the background keeps its caption until it reports.
TEST(BottomStrip, AtRestAfterWorkThatSucceedsOrFailsButNotWhileADownloadRuns)
{
    testsupport::TempDir dir;
    auto p = testsupport::startedProgram(dir.path(), core::encodeDate(2024, 4, 10));
    {
        FakeServices ui;
        app::execute(*p, ui, {{store::Table::Clkdata}, {}}, [&] {
            ui.setProgressCaption("Working...");
            ui.setProgressPosition(7);
        });
        EXPECT_EQ(ui.caption, core::kProgressRest);
        EXPECT_EQ(ui.position, 0);
    }
    {
        FakeServices ui;
        EXPECT_THROW(app::execute(*p, ui, {{store::Table::Clkdata}, {}},
                                  [&] {
                                      ui.setProgressCaption("Importing clock data...");
                                      ui.setProgressPosition(500);
                                      throw core::Error("line 3: '2024/13/01' is not a valid date");
                                  }),
                     core::Error);
        EXPECT_EQ(ui.caption, core::kProgressRest);
        EXPECT_EQ(ui.position, 0);
    }
    {
        // The transfer is held back until the test lets it run; nothing listens on port 1.
        struct Later : FakeServices {
            std::vector<std::pair<std::function<void()>, std::function<void()>>> tasks;
            void runInBackground(std::function<void()> work, std::function<void()> done) override
            {
                tasks.emplace_back(std::move(work), std::move(done));
            }
        } ui;
        testsupport::writeFile(dir / "WebServer.ini",
                               "[WebServer]\nGroup=acme\nHost=127.0.0.1\nPort=1\nUser=u\nPassword=secret123\n"
                               "SiteFolder=acme-site\n");
        app::execute(*p, ui, *app::findCommand("Downloadfromwebserver1Click"));
        EXPECT_EQ(ui.caption, "Downloading the clock-data file acme.txt ...");
        ASSERT_EQ(ui.tasks.size(), 1u);
        ui.tasks[0].first();
        ui.tasks[0].second();
        EXPECT_EQ(ui.caption, "Download failed");
    }
    p->FormClose();
}

// The window stays open all day while the nightly runner works on the same site: what the
// runner changed is seen at the window's next look, and an edit of a row it removed fails.
TEST(CatchUpTest, AnotherProgramsChangesAreReadAtTheNextLook)
{
    testsupport::TempDir dir;
    auto window = testsupport::startedProgram(dir.path(), core::encodeDate(2024, 4, 10));
    window->db().exec("INSERT INTO Employee (No, Name) VALUES (1, 'Ann'), (5, 'Eve'), (6, 'Finn')");
    window->tables().EmployeeTable.refresh();
    store::Cursor& employees = window->tables().EmployeeTable;
    EXPECT_FALSE(window->catchUp()) << "its own changes are no news";

    auto runner = testsupport::startedProgram(dir.path(), core::encodeDate(2024, 4, 10));
    runner->db().exec("DELETE FROM Employee WHERE No = 6");
    EXPECT_EQ(employees.recordCount(), 3);
    EXPECT_TRUE(window->catchUp());
    EXPECT_EQ(employees.recordCount(), 2);
    EXPECT_FALSE(window->catchUp());

    // The clerk renames Eve while the runner removes her: the rename goes into no row.
    ASSERT_TRUE(employees.findKey(core::Value::integer(5)));
    employees.edit();
    employees.setText("Name", "Eva");
    runner->db().exec("DELETE FROM Employee WHERE No = 5");
    EXPECT_TRUE(window->catchUp());
    EXPECT_EQ(employees.state(), store::Cursor::State::Edit) << "a row in edit stays for the clerk";
    EXPECT_THROW(employees.post(), core::Error);
    EXPECT_EQ(employees.recordCount(), 1);
    runner->FormClose();
    window->FormClose();
}

// An open dialog answered with a pipe would hang the program (with the window's input held
// back, for good), and a folder would give an empty copy: both are refused at once, before
// anything is written.
TEST(OpenDialogTest, APipeOrAFolderIsRefusedBeforeAnythingIsWritten)
{
    testsupport::TempDir dir;
    auto p = testsupport::startedProgram(dir.path(), core::encodeDate(2024, 4, 10));
    const std::filesystem::path pipe = dir / "clockdata.fifo";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::filesystem::path folder = dir / "a folder";
    std::filesystem::create_directories(folder);
    const core::FileCounter counter = p->counter;
    for (const char* handler :
         {"ImportPreviousdownloadedfiles1Click", "DownloadfromBiometricUnit1Click", "ImportEmployees1Click"}) {
        for (const auto& [chosen, kind] : {std::pair{pipe, "a pipe"}, std::pair{folder, "a folder"}}) {
            SCOPED_TRACE(std::string(handler) + " " + kind);
            FakeServices ui;
            ui.openFiles.push_back(chosen);
            try {
                app::execute(*p, ui, *app::findCommand(handler));
                ADD_FAILURE() << "no error";
            } catch (const core::Error& e) {
                EXPECT_EQ(std::string(e.what()),
                          chosen.string() + " is not a file that can be read (" + kind + "): please choose a file.");
            }
            EXPECT_TRUE(ui.result.empty());
        }
    }
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        EXPECT_NE(entry.path().filename().string().rfind("FP_", 0), 0u) << entry.path();
    EXPECT_EQ(p->counter.teller, counter.teller);
    store::Statement st(p->db(), "SELECT (SELECT count(*) FROM ClkData) + (SELECT count(*) FROM Employee)");
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.columnInt(0), 0);
    p->FormClose();
}

} // namespace

namespace {

// One window on a site: a second is refused while the first is open, the runner is not; a
// lock left by a window that crashed does not count.
TEST(SiteWindowTest, ASecondWindowIsRefusedAndACrashedOneDoesNotCount)
{
    testsupport::TempDir dir;
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t first = ::fork();
    if (first == 0) {
        // The first window: holds the site until it is killed, as a crash would end it.
        app::WindowLock lock(dir.path());
        const char held = lock.acquire() ? 'y' : 'n';
        (void)!::write(ready[1], &held, 1);
        for (;;)
            ::pause();
    }
    char held = 0;
    ASSERT_EQ(::read(ready[0], &held, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);
    EXPECT_EQ(held, 'y');

    app::WindowLock second(dir.path());
    EXPECT_FALSE(second.acquire());
    EXPECT_EQ(second.refusal(), "A TALLIX window is already open on this site (process " + std::to_string(first)
                                    + "), on the program folder " + dir.path().string()
                                    + ". Please use that window: two windows on one site would overwrite each "
                                      "other's work.");
    {
        // The nightly runner works beside the window.
        auto runner = testsupport::startedProgram(dir.path(), core::encodeDate(2024, 4, 10));
        FakeServices ui;
        EXPECT_NO_THROW(app::execute(*runner, ui, *app::findCommand("Summarise1Click")));
        runner->FormClose();
    }

    ::kill(first, SIGKILL);
    ::waitpid(first, nullptr, 0);
    EXPECT_TRUE(std::filesystem::exists(dir / "window.lock")) << "the crashed window left its lock";
    app::WindowLock after(dir.path());
    EXPECT_TRUE(after.acquire());
}

} // namespace

namespace {

// A command that fails keeps what it wrote before its error; what it said of that work is
// shown too, after the commit. (Only work that is not committed goes unsaid.)
TEST(CommittedWordsTest, AFailedCommandStillSaysWhatItKept)
{
    testsupport::TempDir dir;
    auto p = testsupport::startedProgram(dir.path(), core::encodeDate(2024, 4, 10));
    testsupport::writeFile(dir / "staff.csv", "1,=Ann,0821,P1\n2,Ben,0822,P2\n3,Cid,0823,P3\n");
    // A Play default edited by hand into the settings file: the third line's new row fails.
    int made = 0;
    p->tables().EmployeeTable.onNewRecord = [&made](store::Cursor& c) {
        if (++made == 2)
            throw core::Error(
                "Setup value SPELING (the Play of a new employee): '7x' is not a valid floating point value");
        c.setReal("Play", 10);
    };
    FakeServices ui;
    ui.openFiles.push_back(dir / "staff.csv");
    EXPECT_THROW(app::execute(*p, ui, *app::findCommand("ImportEmployees1Click")), core::Error);
    ASSERT_EQ(ui.result.size(), 1u);
    EXPECT_EQ(ui.result[0].rfind("1,=Ann,0821,P1:Name '=Ann' begins with '='", 0), 0u) << ui.result[0];
    store::Statement st(p->db(), "SELECT group_concat(Name) FROM Employee");
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.columnText(0), "Ben");
    p->FormClose();
}

} // namespace
