// The main window, offscreen: pages, menus and buttons from the command table, and the
// common course of a command.

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDateTimeEdit>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QtTest>

#include "app/backups.h"
#include "app/commands.h"
#include "app/program.h"
#include "app/window/formmain.h"
#include "app/window/overviewpage.h"
#include "core/datetime.h"
#include "programs.h"
#include "register/overview.h"
#include "register/process.h"
#include "store/sqlite.h"
#include "store/tables.h"
#include "support/testsupport.h"

namespace {

// Lists a menu as flat text for comparison: "-" for a separator, and " >" after the text of an
// entry that opens a submenu, as in "EXPORT Summary for PAYROLL use  >".
QStringList menuEntries(QMenu* menu)
{
    QStringList out;
    for (QAction* a : menu->actions())
        out << (a->isSeparator() ? QString("-") : a->menu() != nullptr ? a->text() + " >" : a->text());
    return out;
}

// Dumps every row of eight tables as "Table|col|col...", one line per row; two equal dumps mean no
// row in these tables was added, removed or changed between them.
std::string dump(store::Database& db)
{
    std::string out;
    for (const char* table :
         {"Employee", "Shifts", "Period", "ClkData", "Attendance", "Summaries", "History", "PerHistory"}) {
        // Ordering by rowid keeps the dump stable, so two dumps differ only when the data does.
        store::Statement st(db, std::string("SELECT * FROM ") + table + " ORDER BY rowid");
        while (st.step()) {
            out += table;
            for (int i = 0; i < st.columnCount(); ++i)
                out += "|" + st.columnText(i);
            out += "\n";
        }
    }
    return out;
}

} // namespace

// Qt Test fixture: each test gets a fresh temp home, a program with today pinned to 2024-04-10 and
// a main window that is not shown; tests that need painting, focus or dialogs show it themselves.
class WindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::TempDir> dir_;
    std::unique_ptr<app::Program> program_;
    std::unique_ptr<window::TFormMain> form_;
    // Every message the window would have shown is kept here, so a test can assert that none, or
    // exactly one, was raised.
    std::vector<std::string> messages_;

    void start()
    {
        dir_ = std::make_unique<testsupport::TempDir>();
        program_ = testsupport::startedProgram(dir_->path(), core::encodeDate(2024, 4, 10), false);
        form_ = std::make_unique<window::TFormMain>(*program_);
        program_->FormShow();
        form_->loadFields();
        messages_.clear();
        // Messages are collected instead of shown, so no modal box blocks the offscreen run.
        form_->services().seeMessage = [this](const std::string& m) { messages_.push_back(m); };
    }

    // Ann (FlexiTime YES, shift 1) and Bob (NO, shift 2); two period days, the second a holiday;
    // one register day for Ann; posted period 3 with a History row each, Report 1 for Ann and 0
    // for Bob.
    void fillTables()
    {
        auto& db = program_->db();
        db.exec("INSERT INTO Employee (No, Name, MobileNo, FlexiTime, ShiftNo) VALUES (1, 'Ann', '0821', 'YES', 1), "
                "(2, 'Bob', '0822', 'NO', 2)");
        db.exec("INSERT INTO Period (Date, ShiftNo, Shift2, Shift3, Holiday) VALUES ('2024-04-01', 1, 2, 4, NULL), "
                "('2024-04-02', 1, 2, 4, 'Holiday')");
        db.exec("INSERT INTO Attendance (EmployeeNo, Date, Shift) VALUES (1, '2024-04-01', 1)");
        db.exec("INSERT INTO PerHistory (Period, StartDate, EndDate) VALUES (3, '2024-03-01', '2024-03-31')");
        db.exec("INSERT INTO History (EmployeeNo, Period, Report) VALUES (1, 3, 1), (2, 3, 0)");
        // The rows went in through plain SQL, so each cursor is refreshed to read them.
        for (store::Cursor* c : program_->tables().inOrder())
            c->refresh();
    }

    /// Two employees, two days, a pass: Bob worked Monday, Ann has an IN without an OUT on
    /// Tuesday and a BREAK no day takes, and an unknown phone clocked.
    void processedWeek()
    {
        // Ann's Tuesday gets an IN and a BREAK but no OUT, and 0799 belongs to no employee, so the
        // pass has one unplaced clocking, one incomplete pair and one unknown number to report.
        program_->db().exec(R"(
            INSERT INTO Employee (No, Name, MobileNo, PayrollNo, ShiftNo) VALUES (1, 'Ann', '0821', 'P1', 1), (2, 'Bob', '0822', 'P2', 1);
            INSERT INTO Shifts (No, Mon_TI, Mon_TO, Tue_TI, Tue_TO) VALUES (1, '08:00:00', '17:00:00', '08:00:00', '17:00:00');
            INSERT INTO Period (Date, ShiftNo, Shift2, Shift3) VALUES ('2024-04-01', 1, 2, 4), ('2024-04-02', 1, 2, 4);
            INSERT INTO ClkData (Date, Time, MobileNo, Status, Used) VALUES
                ('2024-04-01', '08:00:00', '0822', 'IN', 0), ('2024-04-01', '17:00:00', '0822', 'OUT', 0),
                ('2024-04-02', '08:00:00', '0821', 'IN', 0), ('2024-04-02', '12:00:00', '0821', 'BREAK', 0),
                ('2024-04-01', '09:00:00', '0799', 'IN', 0);
        )");
        for (store::Cursor* c : program_->tables().inOrder())
            c->refresh();
        // A fixed size gives the Result log and the grids room to paint the lines that later tests
        // read off the screen.
        form_->resize(1000, 700);
        form_->show();
        // The pass asks before it resets the register; Yes lets it run through.
        form_->services().answerQuestion = [](const std::string&) { return true; };
        form_->run(*app::findCommand("ProcessClockData1Click"));
    }

private slots:
    // US English fixes the date and time formats the expected strings use, such as "4/2/24
    // 12:00:00 PM".
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void init() { start(); }
    void cleanup()
    {
        // The form is closed before it is destroyed, so each test ends through the same close
        // path.
        form_->close();
        form_.reset();
        program_.reset();
        dir_.reset();
    }

    // The order of the tab titles is compared in full, and Download must be the page in front when
    // the window opens.
    void pagesInOrderWithDownloadInFront()
    {
        const QStringList expected{"Download",
                                   "Location",
                                   "Attendance",
                                   "Month overview",
                                   "History - Summaries",
                                   "History - Detail",
                                   "Result",
                                   "Period",
                                   "Employees",
                                   "Shifts",
                                   "Setup",
                                   "General Working of the Program",
                                   "Website Information"};
        QStringList titles;
        for (int i = 0; i < form_->pages()->count(); ++i)
            titles << form_->pages()->tabText(i);
        QCOMPARE(titles, expected);
        QCOMPARE(form_->pages()->currentIndex(), 0);
        QCOMPARE(form_->windowTitle(), QString("TALLIX SERVER - Tallix Server"));
        QCOMPARE(form_->progressCaption()->text(), QString("Progressbar"));
    }

    void menus_data()
    {
        QTest::addColumn<int>("place");
        QTest::addColumn<QStringList>("entries");
        using P = app::Place;
        // The place is stored as an int, a type QTest columns take as they are; menus() casts it
        // back to app::Place.
        QTest::newRow("employees") << int(P::EmployeesMenu)
                                   << QStringList{"Set FLEXITIME to YES",    "Set FLEXITIME to NO", "-",
                                                  "Export Employees",        "Import Employees",    "-",
                                                  "Delete Current Employee", "Delete All Employees"};
        QTest::newRow("period days") << int(P::PeriodDaysMenu) << QStringList{"Set as HOLIDAY", "Reset HOLIDAY"};
        QTest::newRow("register days") << int(P::AttendanceMenu) << QStringList{"Check the Register"};
        QTest::newRow("clockings") << int(P::ClockingsMenu)
                                   << QStringList{"Download clock data",
                                                  "-",
                                                  "Import clock data",
                                                  "Import from Biometric Unit",
                                                  "-",
                                                  "Reset and Process Clock Data",
                                                  "-",
                                                  "Import New Clock Data",
                                                  "Process the New Clock Data",
                                                  "Show Clock Location on Map",
                                                  "-",
                                                  "Delete Used Clock Data",
                                                  "Delete Double Clock Entries",
                                                  "Reset USED Field"};
        QTest::newRow("totals") << int(P::TotalsMenu)
                                << QStringList{"Summarise",
                                               "Apply FULL HOURS work before OVERTIME",
                                               "EXPORT Summary for PAYROLL use  >",
                                               "Print Timesheets",
                                               "Print Period Report",
                                               "-",
                                               "POST CLOCK DATA TO HISTORY FILES"};
        QTest::newRow("payroll submenu") << int(P::PayrollSubmenu)
                                         << QStringList{"FORMAT : PayrollNo,NT, OT1,  OT2, HT,Name,MobileNo",
                                                        "FORMAT : PayrollNo, [NT+HT], OT1, OT2,Name,MobileNo"};
        QTest::newRow("posted periods") << int(P::PostedPeriodsMenu) << QStringList{"Delete Pay Period"};
    }

    // The whole list is compared, so any entry added, dropped or moved fails its row.
    void menus()
    {
        QFETCH(int, place);
        QFETCH(QStringList, entries);
        QMenu* m = form_->menu(static_cast<app::Place>(place));
        QVERIFY(m != nullptr);
        QCOMPARE(menuEntries(m), entries);
    }

    void buttonsCarryTheirCaptions_data()
    {
        QTest::addColumn<QString>("handler");
        QTest::addColumn<QString>("caption");
        // Captions are compared exactly, including the trailing space in "Export csv ".
        const std::pair<const char*, const char*> rows[] = {
            {"BitBtn3Click", "Exit"},          {"Button7Click", "Create Period"},
            {"Button6Click", "Insert Shifts"}, {"Button5Click", "Increment Weekly Based Periods"},
            {"Button3Click", "Next Month"},    {"Button11Click", "Show"},
            {"Button12Click", "Reset"},        {"Button13Click", "Export csv"},
            {"Button14Click", "Show"},         {"Button15Click", "Reset"},
            {"Button16Click", "Export csv "}};
        // Each row is named after its handler, so a failure names the button.
        for (auto [h, c] : rows)
            QTest::newRow(h) << QString(h) << QString(c);
    }

    void buttonsCarryTheirCaptions()
    {
        QFETCH(QString, handler);
        QFETCH(QString, caption);
        QPushButton* b = form_->button(handler.toStdString());
        QVERIFY(b != nullptr);
        QCOMPARE(b->text(), caption);
    }

    // Walks the command table: each command must be reachable from a menu entry or a button, and
    // triggering that entry or button must run that command and no other.
    void everyCommandIsReachableAndRunsItsOwnRow()
    {
        // Every question answered No and every file dialog cancelled: each command stops early.
        form_->services().answerQuestion = [](const std::string&) { return false; };
        // File dialogs return no file, so a command that needs one stops there.
        form_->services().chooseOpenFile = [](const std::string&) { return std::nullopt; };
        form_->services().chooseSaveFile = [](core::WindowServices::SaveDialog) { return std::nullopt; };
        // The spy records each commandRan signal; its first argument is the handler of the command
        // that ran.
        QSignalSpy ran(form_.get(), &window::TFormMain::commandRan);
        for (const app::Command& c : app::commandTable()) {
            // Only rows of the Command kind are triggered here.
            if (c.kind != app::Command::Kind::Command)
                continue;
            const QString handler = QString::fromStdString(c.handler);
            QAction* action = nullptr;
            // The menu entry is matched by its objectName, which carries the handler; a button is
            // looked up by handler as the other way in.
            if (QMenu* m = form_->menu(c.place))
                for (QAction* a : m->actions())
                    if (a->objectName() == handler)
                        action = a;
            QPushButton* button = form_->button(c.handler);
            QVERIFY2(action != nullptr || button != nullptr, c.handler.c_str());
            // Exit ends the window (its own test below); the map starts an embedded browser.
            if (c.handler == "BitBtn3Click" || c.handler == "N8Click")
                continue;
            // Cleared before each trigger, so the count below belongs to this command alone.
            ran.clear();
            if (action != nullptr)
                action->trigger();
            else
                button->click();
            // Exactly one run, and it is this row's handler.
            QCOMPARE(ran.size(), 1);
            QCOMPARE(ran.at(0).at(0).toString(), handler);
        }
    }

    // For each command that asks questions, runs it once per question, answering Yes to the ones
    // before and No to that one. With two questions it runs twice: No to the first; then Yes to
    // the first and No to the second. No run may change the data, the progress strip or raise a
    // message.
    void questionAnsweredNoChangesNothing()
    {
        fillTables();
        // The restore asks for its backup first.
        const std::filesystem::path backup = app::backUp(*program_, "test");
        form_->services().chooseOpenFile = [&](const std::string&) { return backup; };
        for (const app::Command& c : app::commandTable()) {
            if (c.asks == 0 || c.run == nullptr)
                continue;
            for (int no = 0; no < c.asks; ++no) {
                // Each run starts with employee 2 current, so every command sees the same cursor
                // position.
                QVERIFY(program_->tables().EmployeeTable.findKey(core::Value::integer(2)));
                const std::string before = dump(program_->db());
                // The bar is set back to 0 so any progress a stopped command left behind shows up
                // below.
                form_->progressBar()->setValue(0);
                int asked = 0;
                // asked counts every question: while it is below `no` the answer is Yes, and the
                // question at index `no` gets No.
                form_->services().answerQuestion = [&](const std::string&) { return asked++ < no; };
                form_->run(c);
                // no + 1 questions: the command stopped at the No and asked nothing more.
                QCOMPARE(asked, no + 1);
                QVERIFY2(dump(program_->db()) == before, c.handler.c_str());
                QCOMPARE(form_->progressCaption()->text(), QString("Progressbar"));
                QCOMPARE(form_->progressBar()->value(), 0);
                QVERIFY(messages_.empty());
            }
        }
    }

    // Runs every command with each question answered Yes and each file dialog cancelled, and
    // checks that the caption and the bar are back at rest afterwards.
    void everyCommandLeavesTheBottomStripAtRest()
    {
        fillTables();
        form_->services().answerQuestion = [](const std::string&) { return true; };
        form_->services().chooseOpenFile = [](const std::string&) { return std::nullopt; };
        form_->services().chooseSaveFile = [](core::WindowServices::SaveDialog) { return std::nullopt; };
        for (const app::Command& c : app::commandTable()) {
            // Exit ends the window; the map starts an embedded browser and uses no progress.
            if (c.run == nullptr || c.handler == "BitBtn3Click" || c.handler == "N8Click")
                continue;
            // fillTables posted one period, so Delete Pay Period must leave one row fewer, which
            // shows it really went through its rows.
            const int posted = program_->tables().PerhistoryTable.recordCount();
            form_->run(c);
            if (c.handler == "DeletePayPeriod1Click") // it did walk its rows with its captions
                QCOMPARE(program_->tables().PerhistoryTable.recordCount(), posted - 1);
            // After each command the caption must read "Progressbar" again; the message names the
            // command and the caption it left.
            QVERIFY2(form_->progressCaption()->text() == "Progressbar",
                     qPrintable(QString::fromStdString(c.handler) + " left " + form_->progressCaption()->text()));
            QVERIFY2(form_->progressBar()->value() == 0, c.handler.c_str());
        }
    }

    // The fresh home holds no WebServer.ini, so the download fails with one message; afterwards
    // the window is not busy and another command runs normally.
    void errorIsShownAndTheWindowStaysUsable()
    {
        form_->run(*app::findCommand("Downloadfromwebserver1Click"));
        QCOMPARE(messages_.size(), std::size_t(1));
        QVERIFY(messages_[0].find("WebServer.ini is missing") != std::string::npos);
        QVERIFY(!form_->busy());
        form_->services().answerQuestion = [](const std::string&) { return true; };
        // The date pickers are set on the program directly; Create Period then makes one row per
        // day from the 1st to the 3rd, so 3 rows.
        program_->pickers.startDate = core::encodeDate(2024, 4, 1);
        program_->pickers.endDate = core::encodeDate(2024, 4, 3);
        form_->button("Button7Click")->click();
        QCOMPARE(program_->tables().PeriodTable.recordCount(), 3);
    }

    // A filter switched on while a History page is in front must be off once another page is
    // shown; Ann's row has Report 1 and Bob's 0, so both rows count again.
    void leavingAHistoryPageSwitchesItsFilterOff()
    {
        fillTables();
        for (auto [page, cursor] : {std::pair{"History - Detail", &program_->tables().HistoryTable},
                                    std::pair{"History - Summaries", &program_->tables().SummariesTable}}) {
            form_->services().showPage(page);
            cursor->setFilter("Report", core::Value::integer(1));
            cursor->setFiltered(true);
            form_->services().showPage("Result");
            QVERIFY(!cursor->filtered());
        }
        // 2, not 1: the Report filter no longer hides Bob's row.
        QCOMPARE(program_->tables().HistoryTable.recordCount(), 2);
    }

    void resultLogIsReadOnlyAndCanBeCleared()
    {
        form_->resize(900, 600);
        form_->show();
        form_->services().showPage("Result");
        window::ResultLog* log = form_->resultLog();
        QApplication::processEvents();
        // The empty view's picture, kept to check that the log is drawn empty again after
        // clearing.
        const QImage blank = log->viewport()->grab().toImage();
        form_->services().appendResult("first line");
        form_->services().appendResult("second line");
        QCOMPARE(log->lineCount(), 0); // lines reach the page in batches, at latest on a repaint
        // A repaint flushes the waiting batch, so both lines are now in the log.
        form_->services().repaint();
        QCOMPARE(log->lineCount(), 2);
        QCOMPARE(log->line(0), QString("first line"));
        QCOMPARE(log->line(1), QString("second line"));
        // The two lines are actually painted, not only stored.
        QVERIFY(log->viewport()->grab().toImage() != blank);
        // Typing changes nothing.
        log->setFocus();
        // Typed text, Return, Backspace, Delete and Ctrl+V are all ignored by the log.
        QTest::keyClicks(log, "typed");
        for (Qt::Key k : {Qt::Key_Return, Qt::Key_Backspace, Qt::Key_Delete})
            QTest::keyClick(log, k);
        QTest::keyClick(log, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(log->lineCount(), 2);
        QCOMPARE(log->line(0), QString("first line"));
        QCOMPARE(log->line(1), QString("second line"));
        // The Clear button is found by its caption.
        QPushButton* clear = nullptr;
        for (QPushButton* b : form_->findChildren<QPushButton*>())
            if (b->text() == "Clear Message or Report")
                clear = b;
        QVERIFY(clear != nullptr);
        clear->click();
        QCOMPARE(log->lineCount(), 0);
        // Asking for a line past the end gives an empty string.
        QCOMPARE(log->line(0), QString());
        QVERIFY(!log->hasSelection());
        // Cleared, the view paints just as it did before any line came in.
        QCOMPARE(log->viewport()->grab().toImage(), blank);
        form_->services().appendResult("after clearing");
        form_->services().repaint();
        QCOMPARE(log->lineCount(), 1);
        QCOMPARE(log->line(0), QString("after clearing"));
    }

    /// A Result line of an unplaced clocking opens the Download page on it; one of an
    /// incomplete pair the Attendance page on that day; one of an unknown number the
    /// Employees page with a new row of that MobileNo, not saved. Such lines are drawn in the
    /// link colour; a heading is not, and Enter on it leads nowhere.
    void resultLinesLeadToTheirPlace()
    {
        // The database is read through the dump below, before and after each jump.
        auto& db = program_->db();
        // The pass leaves the Result page in front, which the next check relies on.
        processedWeek();
        window::ResultLog* log = form_->resultLog();
        QCOMPARE(form_->pages()->tabText(form_->pages()->currentIndex()), QString("Result"));
        // Gives the index of the first line with exactly this text, or -1 when no line has it.
        const auto lineOf = [&](const QString& text) {
            for (int i = 0; i < log->lineCount(); ++i)
                if (log->line(i) == text)
                    return i;
            return -1;
        };
        // These texts follow processedWeek: Ann's BREAK no day takes, the heading of the
        // incomplete pairs, Ann's Tuesday pair 1, and the clocking of the unknown 0799.
        const int unplaced = lineOf("0821 - 4/2/24 12:00:00 PM - BREAK");
        const int heading = lineOf(QString::fromUtf8(registers::kIncompletePairsHeading));
        const int incomplete = lineOf("1 - Ann - 4/2/24 - pair 1");
        const int unknown = lineOf("0799 - 1 clocking - 4/1/24 9:00:00 AM");
        QVERIFY(unplaced >= 0 && heading >= 0 && incomplete >= 0 && unknown >= 0);
        // A heading has no place to lead to.
        QVERIFY(log->placeOf(heading) == nullptr);

        // Drawn apart: a line that leads somewhere in the link colour, a heading in the text's.
        const QImage shown = log->viewport()->grab().toImage();
        // Collects the colours of the first 200 pixels across the line's row on screen, its top
        // counted from the first visible line in steps of the font's line spacing.
        const auto inkOf = [&](int line) {
            const int h = log->fontMetrics().lineSpacing();
            QSet<QRgb> colours;
            for (int y = 2 + (line - log->firstVisibleLine()) * h; y < 2 + (line - log->firstVisibleLine() + 1) * h;
                 ++y)
                for (int x = 0; x < 200; ++x)
                    colours.insert(shown.pixel(x, y));
            return colours;
        };
        // A line that leads somewhere is drawn in the palette's link colour; the heading shows
        // none of it.
        QVERIFY(inkOf(incomplete).contains(log->palette().color(QPalette::Link).rgb()));
        QVERIFY(!inkOf(heading).contains(log->palette().color(QPalette::Link).rgb()));

        // Moves the current line with Home and then one Down per line, checks that it got there,
        // and presses Return on it.
        const auto activate = [&](int line) {
            log->setFocus();
            QTest::keyClick(log, Qt::Key_Home);
            for (int i = 0; i < line; ++i)
                QTest::keyClick(log, Qt::Key_Down);
            QCOMPARE(log->currentLine(), line);
            QTest::keyClick(log, Qt::Key_Return);
        };
        auto& t = program_->tables();
        // The jumps below may move cursors but must save nothing, which the dump taken here shows.
        const std::string before = dump(db);

        activate(unplaced);
        QCOMPARE(form_->pages()->tabText(form_->pages()->currentIndex()), QString("Download"));
        QCOMPARE(t.ClkdataTable.asText("Status"), std::string("BREAK"));
        // The grid's current row follows the cursor, so the clerk sees the clocking the line is
        // about.
        QCOMPARE(form_->grid("ClkdataTable")->currentIndex().row(), t.ClkdataTable.recNo());

        form_->services().showPage("Result");
        // An incomplete pair leads to employee 1's register on 2024-04-02, with the grid on that
        // row.
        activate(incomplete);
        QCOMPARE(form_->pages()->tabText(form_->pages()->currentIndex()), QString("Attendance"));
        QCOMPARE(t.EmployeeTable.asInteger("No"), 1);
        QCOMPARE(core::toIsoDate(t.AttendanceTable.asDateTime("Date")), std::string("2024-04-02"));
        QCOMPARE(form_->grid("AttendanceTable")->currentIndex().row(), t.AttendanceTable.recNo());

        // A double-click does the same as Enter.
        form_->services().showPage("Result");
        // The double-click lands in the middle of the line's row, worked out from the first
        // visible line and the line spacing.
        const int h = log->fontMetrics().lineSpacing();
        QTest::mouseDClick(log->viewport(), Qt::LeftButton, {},
                           QPoint(20, 2 + (unknown - log->firstVisibleLine()) * h + h / 2));
        QCOMPARE(form_->pages()->tabText(form_->pages()->currentIndex()), QString("Employees"));
        // The new employee row is open in Insert with MobileNo 0799 already filled in.
        QVERIFY(t.EmployeeTable.state() == store::Cursor::State::Insert);
        QCOMPARE(t.EmployeeTable.asText("MobileNo"), std::string("0799"));
        QVERIFY2(dump(db) == before, "nothing is saved until the clerk posts the row");
        // The unsaved row is dropped, so cleanup closes a cursor in browse.
        t.EmployeeTable.cancel();

        // A heading leads nowhere: the page stays.
        form_->services().showPage("Result");
        // Return on the heading leaves the Result page in front.
        activate(heading);
        QCOMPARE(form_->pages()->tabText(form_->pages()->currentIndex()), QString("Result"));
    }

    /// The month overview reads the register as it stands, follows a command while it is in
    /// front, and a double-click opens the day on the Attendance page.
    void monthOverviewShowsEachDayAndLeadsToIt()
    {
        // The overview has a row per employee and a column per period day: Ann and Bob over the
        // 1st and 2nd, so 2 by 2.
        processedWeek();
        form_->services().showPage("Month overview");
        window::OverviewModel* m = form_->overviewPage()->model();
        QCOMPARE(m->rowCount(), 2);
        QCOMPARE(m->columnCount(), 2);
        QCOMPARE(m->headerData(0, Qt::Vertical, Qt::DisplayRole).toString(), QString("1 Ann"));
        // Ann's Tuesday shows "I" (IN without OUT) and Bob's Monday "W" (worked).
        QCOMPARE(m->data(m->index(0, 1), Qt::DisplayRole).toString(), QString("I"));
        QCOMPARE(m->data(m->index(1, 0), Qt::DisplayRole).toString(), QString("W"));
        // Only the RGB part is compared, because the colour of the state carries no alpha.
        QCOMPARE(m->data(m->index(0, 1), Qt::BackgroundRole).value<QColor>().rgb() & 0xFFFFFF,
                 QRgb(registers::stateColour(registers::DayState::Incomplete)));
        // The tooltip of a worked day gives its times.
        QVERIFY(m->data(m->index(1, 0), Qt::ToolTipRole).toString().contains("8:00:00 AM - 5:00:00 PM"));

        // Ann's OUT comes in; the pass run with the overview in front changes her Tuesday.
        program_->db().exec("INSERT INTO ClkData (Date, Time, MobileNo, Status, Used) VALUES "
                            "('2024-04-02', '17:00:00', '0821', 'OUT', 0)");
        // The pass is run through the window, so the overview in front reads the register again:
        // Ann's Tuesday turns to "W".
        form_->run(*app::findCommand("ProcessClockData1Click"));
        form_->services().showPage("Month overview");
        QCOMPARE(m->data(m->index(0, 1), Qt::DisplayRole).toString(), QString("W"));

        QTableView* table = form_->overviewPage()->table();
        const QRect cell = table->visualRect(m->index(0, 1));
        // A click first makes the cell current; the double-click then opens that day.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(form_->pages()->tabText(form_->pages()->currentIndex()), QString("Attendance"));
        QCOMPARE(program_->tables().EmployeeTable.asInteger("No"), 1);
        // The day opened is Ann's (employee 1) on 2024-04-02.
        QCOMPARE(core::toIsoDate(program_->tables().AttendanceTable.asDateTime("Date")), std::string("2024-04-02"));
    }

    /// With MAX_DISTANCE set, a placed clocking made farther from the employee's place is
    /// coloured on the Download page and says how far; with 0 nothing is.
    void farClockingsStandOutOnTheDownloadPage()
    {
        // Ann's place is at -33.9, 18.6; her IN was made there and her OUT at -33.8, 0.1° of
        // latitude away.
        program_->db().exec(R"(
            INSERT INTO Employee (No, Name, MobileNo, PayrollNo, ShiftNo, Lat, Lon) VALUES (1, 'Ann', '0821', 'P1', 1, -33.9, 18.6);
            INSERT INTO Shifts (No, Mon_TI, Mon_TO) VALUES (1, '08:00:00', '17:00:00');
            INSERT INTO Period (Date, ShiftNo, Shift2, Shift3) VALUES ('2024-04-01', 1, 2, 4);
            INSERT INTO ClkData (Date, Time, MobileNo, Status, Used, Lat, Lon, Distance) VALUES
                ('2024-04-01', '08:00:00', '0821', 'IN', 0, -33.9, 18.6, '0'),
                ('2024-04-01', '17:00:00', '0821', 'OUT', 0, -33.8, 18.6, '0.1');
        )");
        for (store::Cursor* c : program_->tables().inOrder())
            c->refresh();
        // With 500 set, the OUT, which the tooltip gives as 11119 m away, is coloured, and the IN
        // at her place is not.
        program_->setup.maxDistance = "500";
        form_->services().answerQuestion = [](const std::string&) { return true; };
        form_->run(*app::findCommand("ProcessClockData1Click"));
        QAbstractItemModel* m = form_->grid("ClkdataTable")->model();
        QCOMPARE(m->rowCount(), 2);
        // Column 4 of row 1 reads OUT, which confirms that row 1 is the far clocking.
        QCOMPARE(m->data(m->index(1, 4), Qt::DisplayRole).toString(), QString("OUT"));
        QCOMPARE(m->data(m->index(1, 0), Qt::BackgroundRole).value<QColor>(), QColor(248, 208, 208));
        QVERIFY(m->data(m->index(1, 0), Qt::ToolTipRole).toString().contains("Made 11119 m from the employee's place"));
        QVERIFY(!m->data(m->index(0, 0), Qt::BackgroundRole).isValid());

        // 0 switches the check off; loadFields makes the window read the setup again, and the
        // colour goes.
        program_->setup.maxDistance = "0";
        form_->loadFields();
        QVERIFY(!m->data(m->index(1, 0), Qt::BackgroundRole).isValid());
    }

    void resultLogCopiesTheSelectedLines_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QKeySequence>("keys");
        QTest::addColumn<QString>("copied");
        // Four distinct lines, so each selection's copy can be told apart.
        const QStringList four{"l0", "l1", "l2", "l3"};
        QTest::newRow("select all, repeated lines")
            << QStringList{"a", "b", "a", "a"} << QKeySequence(Qt::CTRL | Qt::Key_A, Qt::CTRL | Qt::Key_C)
            << QString("a\nb\na\na");
        QTest::newRow("select all, empty lines")
            << QStringList{"", "x", ""} << QKeySequence(Qt::CTRL | Qt::Key_A, Qt::CTRL | Qt::Key_C) << QString("\nx\n");
        QTest::newRow("select all, one line")
            << QStringList{"only"} << QKeySequence(Qt::CTRL | Qt::Key_A, Qt::CTRL | Qt::Key_C) << QString("only");
        // Home, then Down to l1, then Shift+Down extends the selection to l2: the copy is
        // "l1\nl2".
        QTest::newRow("down and shift+down")
            << four
            << QKeySequence(QKeyCombination(Qt::Key_Home), QKeyCombination(Qt::Key_Down), Qt::SHIFT | Qt::Key_Down,
                            Qt::CTRL | Qt::Key_C)
            << QString("l1\nl2");
        // End goes to l3 and Shift+Up extends the selection up to l2.
        QTest::newRow("end and shift+up")
            << four << QKeySequence(QKeyCombination(Qt::Key_End), Qt::SHIFT | Qt::Key_Up, Qt::CTRL | Qt::Key_C)
            << QString("l2\nl3");
        // After Select All, Up leaves only the current line, l2, selected, and only that line is
        // copied.
        QTest::newRow("a move drops the selection")
            << four << QKeySequence(Qt::CTRL | Qt::Key_A, QKeyCombination(Qt::Key_Up), Qt::CTRL | Qt::Key_C)
            << QString("l2");
        // With no selection Ctrl+C leaves the clipboard as it was.
        QTest::newRow("nothing selected copies nothing")
            << four << QKeySequence(Qt::CTRL | Qt::Key_C) << QString("on the clipboard before");
    }

    void resultLogCopiesTheSelectedLines()
    {
        QFETCH(QStringList, lines);
        QFETCH(QKeySequence, keys);
        QFETCH(QString, copied);
        // The clipboard is seeded so that a copy that does nothing can be told from one that does.
        QGuiApplication::clipboard()->setText("on the clipboard before");
        for (const QString& l : lines)
            form_->services().appendResult(l.toStdString());
        form_->services().repaint();
        window::ResultLog* log = form_->resultLog();
        QTest::keySequence(log, keys);
        QCOMPARE(QGuiApplication::clipboard()->text(), copied);
        // The plain-text data must hold the same text as UTF-8 bytes.
        QCOMPARE(QGuiApplication::clipboard()->mimeData()->data("text/plain"), copied.toUtf8());
    }

    // The clipboard holds a snapshot: lines appended afterwards, or a cleared log, leave the
    // copied text unchanged.
    void resultLogCopyKeepsTheLinesAsCopied()
    {
        for (const char* l : {"a", "b"})
            form_->services().appendResult(l);
        form_->services().repaint();
        window::ResultLog* log = form_->resultLog();
        log->selectAll();
        log->copy();
        form_->services().appendResult("appended after the copy");
        form_->services().repaint();
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("a\nb"));
        form_->services().clearResult();
        form_->services().appendResult("a new log");
        form_->services().repaint();
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("a\nb"));
        QCOMPARE(log->lineCount(), 1);
        QCOMPARE(log->line(0), QString("a new log"));
    }

    void resultLogFollowsTheEndWhileItStandsThere()
    {
        form_->resize(900, 600);
        form_->show();
        form_->services().showPage("Result");
        window::ResultLog* log = form_->resultLog();
        QScrollBar* bar = log->verticalScrollBar();
        for (int i = 0; i < 1000; ++i)
            form_->services().appendResult("line " + std::to_string(i));
        form_->services().repaint();
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), bar->maximum());
        // The first visible line plus one page equals the line count, so the last line is in sight
        // at the bottom.
        QCOMPARE(log->firstVisibleLine() + bar->pageStep(), 1000); // the last line in sight
        // Once the user scrolls away from the end, new lines come in but the view stays where it
        // is.
        bar->setValue(10);
        for (int i = 0; i < 100; ++i)
            form_->services().appendResult("more");
        form_->services().repaint();
        QCOMPARE(log->firstVisibleLine(), 10); // the user reads on undisturbed
        QCOMPARE(log->lineCount(), 1100);
    }

    // Each row gives how many lines to store, how many distinct texts they cycle through, and an
    // extra length added to every tenth text (0 adds none).
    void lineStoreKeepsEveryLine_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("distinct");
        QTest::addColumn<int>("longLength");
        QTest::newRow("few texts repeated, over many id chunks") << 300'000 << 7 << 0;
        QTest::newRow("every line its own text, over many text chunks") << 150'000 << 150'000 << 0;
        QTest::newRow("texts longer than a text chunk among short ones") << 120 << 40 << 1'100'000;
    }

    void lineStoreKeepsEveryLine()
    {
        QFETCH(int, count);
        QFETCH(int, distinct);
        QFETCH(int, longLength);
        // Picks text k = i*7919 mod distinct, with k%37 dots; when longLength is set, each k
        // ending in 3 gets longLength + k more letters. With 7 texts, i=1 gives 7919 mod 7 = 2, so
        // "clocking 2..".
        auto text = [&](int i) {
            const int k = static_cast<int>((static_cast<long long>(i) * 7919) % distinct);
            std::string s = "clocking " + std::to_string(k) + std::string(static_cast<std::size_t>(k % 37), '.');
            if (longLength > 0 && k % 10 == 3)
                s += std::string(static_cast<std::size_t>(longLength + k), char('a' + k % 26));
            return s;
        };
        window::LineStore store;
        // Two rounds, so the store must work the same after clear() as it did when new.
        for (int round = 0; round < 2; ++round) {
            std::string expected;
            for (int i = 0; i < count; ++i) {
                const std::string s = text(i);
                store.append(s);
                // The expected text covers indices 3 up to count-3, joined by "\n", matching
                // joined(3, count-2) as a range with its end excluded.
                if (i >= 3 && i < count - 2)
                    expected += (expected.empty() ? "" : "\n") + s;
            }
            QCOMPARE(store.size(), std::size_t(count));
            for (int i = 0; i < count; ++i)
                if (store.line(static_cast<std::size_t>(i)) != text(i))
                    QFAIL(qPrintable(QString("line %1 of round %2 differs").arg(i).arg(round)));
            const QByteArray joined = store.joined(3, static_cast<std::size_t>(count - 2));
            QVERIFY(joined == QByteArray::fromStdString(expected));
            std::size_t longest = 0;
            // 7919 is prime and divides none of the distinct counts, so indices 0 to distinct-1
            // reach every text once and give the longest one.
            for (int i = 0; i < distinct && i < count; ++i)
                longest = std::max(longest, text(i).size());
            QCOMPARE(store.longest().size(), longest);
            store.clear();
            QCOMPARE(store.size(), std::size_t(0));
            // An empty store joins to nothing, even for a range past its end.
            QVERIFY(store.joined(0, 10).isEmpty());
        }
    }

    void totalsShowTwoDecimalsAndTheStoredValueInTheTooltip()
    {
        fillTables();
        // 7.91666666666667 must show as 7.92 and OT1's 0.5 as 0.50, with the stored text in the
        // tooltip; a NULL OT2 stays empty in both.
        program_->db().exec("UPDATE Employee SET NT = 7.91666666666667, OT1 = 0.5, OT2 = NULL WHERE No = 1");
        program_->db().exec("INSERT INTO Summaries (Period, Employee, NT, FullHours) VALUES (3, 1, 150.125, 160)");
        for (store::Cursor* c : program_->tables().inOrder())
            c->refresh();
        struct Cell {
            const char* grid;
            const char* column;
            QString shown;
            QVariant tip;
        };
        const Cell cells[] = {
            {"EmployeeTable", "NT", "7.92", QString("7.91666666666667")},
            {"EmployeeTable", "OT1", "0.50", QString("0.5")},
            {"EmployeeTable", "OT2", "", QString("")}, // empty stays empty
            {"SummariesTable", "NT", "150.13", QString("150.125")},
            {"SummariesTable", "FullHours", "160.00", QString("160")},
        };
        for (const Cell& c : cells) {
            // The Attendance page's totals grid is the narrowest grid of the employee cursor.
            QTableView* view = nullptr;
            int col = -1;
            // Among the views with this name that have the column, the one with the fewest columns
            // is kept: a view is skipped when the one already picked has no more columns than it.
            for (QTableView* v : form_->findChildren<QTableView*>()) {
                if (v->objectName() != c.grid
                    || (view != nullptr && view->model()->columnCount() <= v->model()->columnCount()))
                    continue;
                for (int i = 0; i < v->model()->columnCount(); ++i)
                    if (v->model()->headerData(i, Qt::Horizontal).toString() == c.column) {
                        view = v;
                        col = i;
                    }
            }
            QVERIFY2(view != nullptr && col >= 0, c.column);
            QAbstractItemModel* m = view->model();
            const QModelIndex at = m->index(0, col);
            QCOMPARE(m->data(at, Qt::DisplayRole).toString(), c.shown);
            QCOMPARE(m->data(at, Qt::ToolTipRole).toString(), c.tip.toString());
            // Wide enough for the value as shown.
            QVERIFY(view->columnWidth(col) >= view->fontMetrics().horizontalAdvance("1000.00") + 8);
        }
    }

    void gridsShowTheirColumnsAndFollowTheCursor()
    {
        fillTables();
        QTableView* reg = form_->grid("AttendanceTable");
        QVERIFY(reg != nullptr);
        QCOMPARE(reg->model()->headerData(2, Qt::Horizontal).toString(), QString("SLOT"));
        QTableView* period = form_->grid("PeriodTable");
        QCOMPARE(period->model()->headerData(2, Qt::Horizontal).toString(), QString("Shift_1"));
        // 2024-04-01 is shown as its weekday, Monday.
        QCOMPARE(period->model()->data(period->model()->index(0, 1)).toString(), QString("Monday"));
        QTableView* emp = form_->grid("EmployeeTable");
        // Choosing Bob's row in the grid moves the employee cursor to him.
        emp->selectionModel()->setCurrentIndex(emp->model()->index(1, 0), QItemSelectionModel::ClearAndSelect);
        QCOMPARE(program_->tables().EmployeeTable.asInteger("No"), 2);
        // The register grid follows the employee cursor: Bob has no register day.
        QCOMPARE(reg->model()->rowCount(), 0); // employee 2 has no register days
        // The other way round: moving the cursor moves the grid's current row back to Ann, and her
        // one day shows.
        program_->tables().EmployeeTable.first();
        QCOMPARE(emp->selectionModel()->currentIndex().row(), 0);
        QCOMPARE(reg->model()->rowCount(), 1);
    }

    /// Clicks and keys while a command runs are dropped: not acted on at the time, and not
    /// replayed when the command has ended. "Exit" is asked about once the command is done.
    void inputDuringACommandIsDroppedNotReplayed_data()
    {
        QTest::addColumn<bool>("closeAfterwards");
        QTest::newRow("exit declined") << false;
        QTest::newRow("exit confirmed") << true;
    }

    void inputDuringACommandIsDroppedNotReplayed()
    {
        QFETCH(bool, closeAfterwards);
        fillTables();
        form_->show();
        QTabBar* tabs = form_->pages()->tabBar();
        // The centre of the third tab, Attendance, is the target of every click on the tab bar.
        const QPoint attendance = tabs->tabRect(2).center();
        QTableView* clockings = form_->grid("ClkdataTable");
        QPushButton* exit = form_->button("BitBtn3Click");
        int menusOpened = 0;
        // A context menu that did open would wait for the user: close it and count it.
        QTimer closeMenus;
        // Any context menu that did open is closed and counted, so it cannot wait for the user.
        connect(&closeMenus, &QTimer::timeout, [&] {
            if (auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                ++menusOpened;
                popup->close();
            }
        });
        closeMenus.start(20);
        std::vector<std::string> asked;
        // The pass asks one question; its answer hook sends the input while the command runs. A
        // second question can only be the one about Exit, and its answer is the row's value.
        form_->services().answerQuestion = [&](const std::string& text) {
            asked.push_back(text);
            if (asked.size() > 1)
                return closeAfterwards;
            // The user goes on clicking while the command runs: some input arrives at once,
            // some waits in the queue for the command's next repaint or its end.
            QTest::mouseClick(tabs, Qt::LeftButton, {}, attendance);
            QTest::keyClick(form_.get(), Qt::Key_Tab, Qt::ControlModifier);
            for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
                QCoreApplication::postEvent(tabs, new QMouseEvent(t, attendance, tabs->mapToGlobal(attendance),
                                                                  Qt::LeftButton, Qt::LeftButton, {}));
            QCoreApplication::postEvent(clockings->viewport(),
                                        new QContextMenuEvent(QContextMenuEvent::Mouse, QPoint(5, 5),
                                                              clockings->viewport()->mapToGlobal(QPoint(5, 5))));
            QTest::mouseClick(exit, Qt::LeftButton);
            return true;
        };
        form_->run(*app::findCommand("ProcessClockData1Click"));
        // The wait lets the queued input be handled; it must be dropped: the Download tab stays in
        // front and no menu opens.
        QTest::qWait(100);
        QCOMPARE(form_->pages()->currentIndex(), 0);
        QCOMPARE(menusOpened, 0);
        QCOMPARE(asked.size(), std::size_t(2));
        QCOMPARE(asked[1], std::string("Exit was pressed while the command was running. Close the program now?"));
        store::Statement days(program_->db(), "SELECT count(*) FROM Attendance");
        // Two employees over two period days give 4 register rows.
        QVERIFY(days.step() && days.columnInt(0) == 4); // the command itself ran to its end
        if (closeAfterwards)
            QTRY_VERIFY(!form_->isVisible());
        else
            QVERIFY(form_->isVisible());
        // Once the command has ended, input works again.
        if (!closeAfterwards) {
            // With the command over, the same click reaches the Attendance tab.
            QTest::mouseClick(tabs, Qt::LeftButton, {}, attendance);
            QCOMPARE(form_->pages()->currentIndex(), 2);
        }
    }

    void progressBarShowsItsEndsAtOnceAndTheRestAtARepaint()
    {
        // A pass steps the bar once per row: the bar is painted a few times a second, not at
        // every step, but it never stands short of where the pass stands when it ends.
        core::WindowServices& s = form_->services();
        QProgressBar* bar = form_->progressBar();
        s.setProgressRange(0, 1000, 1);
        s.setProgressPosition(0);
        QCOMPARE(bar->value(), 0);
        for (int i = 0; i < 1000; ++i)
            s.stepProgress();
        // The bar shows the end at once after the last step, without waiting for a repaint.
        QCOMPARE(bar->value(), 1000);
        s.setProgressPosition(0);
        // Going back to 0 also shows at once.
        QCOMPARE(bar->value(), 0);
        s.stepProgress();
        s.stepProgress();
        // Two steps in between are shown only once a repaint comes after the wait.
        QTest::qWait(60);
        s.repaint();
        QCOMPARE(bar->value(), 2);
    }

    void openDialogsListEveryFile()
    {
        // clockdata.txt and scanner.dat must show: the import dialogs have no file-type filter.
        for (const char* title : {"Get TallixData file", "Import from Biometric Unit"}) {
            QStringList filters;
            // A timer finds the visible file dialog, keeps its filters and rejects it, so openFile
            // returns no file.
            QTimer::singleShot(200, [&] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* d = qobject_cast<QFileDialog*>(w); d != nullptr && d->isVisible()) {
                        filters = d->nameFilters();
                        d->reject();
                    }
            });
            QVERIFY(!form_->services().openFile(title));
            QCOMPARE(filters, QStringList{"All files (*)"});
        }
    }

    // A setup value that is not a value of its kind is never taken: refused with the field's
    // caption when the clerk leaves the field, the value before back in it.
    void aSetupValueThatIsNoValueOfItsKindIsRefusedWhereItIsTyped_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("good");
        QTest::addColumn<QString>("bad");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("minutes") << "MINUTES_BREAK"
                                 << "45"
                                 << "abc"
                                 << "Lunch and Tea breaks in MINUTES to be deducted: 'abc' is not a number of minutes "
                                    "from 0 to 1440.";
        QTest::newRow("period number") << "NUMBER"
                                       << "12"
                                       << "7x"
                                       << "Current Pay Period Number: '7x' is not a whole number from 1 to "
                                          "2147483646.";
        QTest::newRow("hours") << "VROEG"
                               << "2.5"
                               << "fünf"
                               << "The number of hours allowed to start earlier for Paid Shift Work.: 'fünf' is not a "
                                  "number of hours from 0 to 24.";
    }
    void aSetupValueThatIsNoValueOfItsKindIsRefusedWhereItIsTyped()
    {
        QFETCH(QString, key);
        QFETCH(QString, good);
        QFETCH(QString, bad);
        QFETCH(QString, refusal);
        // Each field's objectName is its setup key.
        auto* field = form_->findChild<QLineEdit*>(key);
        QVERIFY(field != nullptr);
        // A pointer to the stored setup text, read again after each edit.
        std::string* value = program_->setup.textField(key.toStdString());
        QVERIFY(value != nullptr);
        // A good value is taken as soon as it is typed.
        field->setText(good);
        QCOMPARE(QString::fromStdString(*value), good);
        field->setText(bad);
        QCOMPARE(QString::fromStdString(*value), good); // a command run now works with the last value taken
        // Leaving the field runs the check: one message with the field's caption, and the value
        // before it put back.
        emit field->editingFinished();
        QCOMPARE(messages_, std::vector<std::string>{refusal.toStdString()});
        QCOMPARE(field->text(), good);
        // Closing saves the setup; the refused text must not reach the file.
        program_->FormClose();
        QVERIFY(testsupport::readFile(dir_->path() / "SetupValues.ini").find(bad.toStdString()) == std::string::npos);
    }

    void exitClosesWithoutAQuestion()
    {
        form_->show();
        std::vector<std::string> asked;
        form_->services().answerQuestion = [&](const std::string& text) {
            asked.push_back(text);
            return false;
        };
        // Exit closes the window and no question is asked.
        form_->button("BitBtn3Click")->click();
        QTRY_VERIFY(!form_->isVisible());
        QVERIFY(asked.empty());
    }

    // A wrongly placed clocking can be taken out of the register: Delete or Backspace
    // empties a time cell, also with its time editor open, and the empty cell is on record.
    void deleteEmptiesATimeCell()
    {
        fillTables();
        program_->db().exec("UPDATE Attendance SET In1 = '08:00:00', Out1 = '17:00:00', In2 = '17:05:00'");
        program_->tables().AttendanceTable.refresh();
        QTableView* reg = form_->grid("AttendanceTable");
        QAbstractItemModel* m = reg->model();
        const auto column = [&](const char* title) {
            for (int c = 0; c < m->columnCount(); ++c)
                if (m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() == title)
                    return c;
            return -1;
        };
        QVERIFY(column("Out1") >= 0 && column("In2") >= 0);
        QVERIFY(m->rowCount() >= 1);

        // On the cell, not in edit.
        reg->setFocus();
        // Delete on the cell, with no editor open, empties In2.
        reg->setCurrentIndex(m->index(0, column("In2")));
        QTest::keyClick(reg, Qt::Key_Delete);
        // In the time editor, which typing cannot empty.
        const QModelIndex out1 = m->index(0, column("Out1"));
        reg->setCurrentIndex(out1);
        // Backspace in the open time editor empties Out1.
        reg->edit(out1);
        auto* editor = reg->findChild<QDateTimeEdit*>();
        QVERIFY(editor != nullptr);
        QTest::keyClick(editor, Qt::Key_Backspace);
        QCOMPARE(m->data(out1, Qt::DisplayRole).toString(), QString());
        QCOMPARE(m->data(m->index(0, column("In2")), Qt::DisplayRole).toString(), QString());

        // Posting writes both empty cells, and TypedTimes records each as its old time going to
        // nothing, while In1 is kept.
        program_->tables().AttendanceTable.post();
        store::Statement st(program_->db(),
                            "SELECT ifnull(In1, ''), ifnull(Out1, ''), ifnull(In2, '') FROM Attendance");
        QVERIFY(st.step());
        QCOMPARE(QString::fromStdString(st.columnText(0) + "|" + st.columnText(1) + "|" + st.columnText(2)),
                 QString("08:00:00||"));
        store::Statement typed(program_->db(), "SELECT Field, OldValue, NewValue FROM TypedTimes ORDER BY Field");
        QStringList rows;
        while (typed.step())
            rows << QString::fromStdString(typed.columnText(0) + "|" + typed.columnText(1) + "|" + typed.columnText(2));
        // Ordered by Field, so In2 comes before Out1.
        QCOMPARE(rows, (QStringList{"In2|17:05:00|", "Out1|17:00:00|"}));
    }

    void gridEditIsPostedWhenTheRowIsLeft()
    {
        fillTables();
        QTableView* emp = form_->grid("EmployeeTable");
        QAbstractItemModel* m = emp->model();
        emp->selectionModel()->setCurrentIndex(m->index(0, 1), QItemSelectionModel::ClearAndSelect);
        // The name is set through the model, the way an edit in the grid would set it.
        QVERIFY(m->setData(m->index(0, 1), "Anna", Qt::EditRole));
        // FlexiTime, column 4, is not editable in the grid.
        QVERIFY(!(m->flags(m->index(0, 4)) & Qt::ItemIsEditable)); // FlexiTime changes through the menu
        // Moving to Bob's row posts Ann's edit, and the database then holds "Anna".
        emp->selectionModel()->setCurrentIndex(m->index(1, 1), QItemSelectionModel::ClearAndSelect);
        store::Statement st(program_->db(), "SELECT Name FROM Employee WHERE No = 1");
        QVERIFY(st.step());
        QCOMPARE(QString::fromStdString(st.columnText(0)), QString("Anna"));
    }
};

int main(int argc, char** argv)
{
    // Qt requires this attribute to be set before the application object is created; qExec then
    // runs the private slots in order.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    WindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "window_test.moc"
