/*
 * The main window: it builds tabbed pages around grids over the program's table cursors, fields
 * bound to the program's setup, period and filter values, and buttons and context menus made from
 * rows of the command table. Every button and menu item goes through run(), which sets busy_,
 * catches up with outside changes, posts rows being edited, executes the command, then reloads the
 * fields from the program. While busy_ is set, the application-wide event filter swallows input to
 * this window and only notes a press on the Exit button, and closeEvent defers a close until the
 * command or a running download has ended. loading_ is set while loadFields writes program values
 * into the widgets, so their change handlers do not write the same values back.
 */
#include "app/window/formmain.h"

#include <array>
#include <stdexcept>

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QDir>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>
#ifdef TALLIX_HAVE_WEBENGINE
#include <QWebEngineView>
#endif

#include "app/program.h"
#include "app/window/cursormodel.h"
#include "app/window/helptexts.h"
#include "app/window/navigator.h"
#include "app/window/overviewpage.h"
#include "register/typedtimes.h"
#include "store/tables.h"

namespace window {

namespace {

// QString::fromStdString reads the bytes as UTF-8.
QString q(const std::string& s) { return QString::fromStdString(s); }

/// The command-table row a page places as a button: a name the table lacks is the window's
/// own fault, found when it is built.
const app::Command& commandRow(const char* handler)
{
    // Every page builder runs from the constructor, so a handler name missing from the command
    // table throws while the window is built, not when the button is pressed.
    const app::Command* c = app::findCommand(handler);
    if (c == nullptr)
        throw std::logic_error(std::string("The command table has no row ") + handler + " for the window's button");
    return *c;
}

// Read-only, and at least 280 pixels wide, so a splitter cannot squeeze the help text to nothing.
QPlainTextEdit* helpText(const char* text, QWidget* parent)
{
    auto* edit = new QPlainTextEdit(QString::fromUtf8(text), parent);
    edit->setReadOnly(true);
    edit->setMinimumWidth(280);
    return edit;
}

// A word-wrapped label in the label's own font, set in italics, used for the hints under fields.
QLabel* note(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    QFont f = label->font();
    f.setItalic(true);
    label->setFont(f);
    return label;
}

// The ten in/out time columns, five pairs, shared by the Attendance grid and the History - Detail
// grid.
std::vector<GridColumn> pairColumns()
{
    return {{.field = "In1", .width = kTimeWidth}, {.field = "Out1", .width = kTimeWidth},
            {.field = "In2", .width = kTimeWidth}, {.field = "Out2", .width = kTimeWidth},
            {.field = "In3", .width = kTimeWidth}, {.field = "Out3", .width = kTimeWidth},
            {.field = "In4", .width = kTimeWidth}, {.field = "Out4", .width = kTimeWidth},
            {.field = "In5", .width = kTimeWidth}, {.field = "Out5", .width = kTimeWidth}};
}

// Concatenates a braced list of columns with any number of further column containers, in order, by
// a fold over insert; cols({a, b}, pairColumns(), std::vector<GridColumn>{{"Report"}}) gives a, b,
// the ten pair columns and Report, thirteen columns in all.
template <typename... Parts>
std::vector<GridColumn> cols(std::initializer_list<GridColumn> first, Parts&&... rest)
{
    std::vector<GridColumn> out(first);
    (out.insert(out.end(), rest.begin(), rest.end()), ...);
    return out;
}

} // namespace

// ---- window -----------------------------------------------------------------------------

TFormMain::TFormMain(app::Program& program, QWidget* parent) : QMainWindow(parent), program_(program), services_(*this)
{
    // Built in order: the top row with Exit and the hidden Cancel download button, then the pages,
    // then the progress row at the bottom.
    setWindowTitle(kWindowCaption);
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(4, 4, 4, 4);

    auto* top = new QHBoxLayout;
    // The Exit button's handler name is also looked up by eventFilter to notice an Exit press
    // while a command runs.
    top->addWidget(makeButton(commandRow("BitBtn3Click"), central));
    cancelDownload_ = new QPushButton("Cancel download", central);
    cancelDownload_->setToolTip("Ends the running download; no file of it is kept.");
    // Shown only while a background download runs; backgroundChanged toggles it.
    cancelDownload_->setVisible(false);
    connect(cancelDownload_, &QPushButton::clicked, this, &TFormMain::cancelDownload);
    top->addWidget(cancelDownload_);
    top->addStretch();
    layout->addLayout(top);

    // The tab titles double as keys: pageChanged and goTo (through services_.showPage) compare
    // them as text, so renaming a tab changes which handlers run.
    pages_ = new QTabWidget(central);
    pages_->addTab(buildDownloadPage(), "Download");
    pages_->addTab(buildLocationPage(), "Location");
    pages_->addTab(buildAttendancePage(), "Attendance");
    // The overview is kept in overview_ because pageChanged and loadFields compare the current
    // widget with it, not its title.
    overview_ = new OverviewPage(program_.db(), program_.regional(), this);
    connect(overview_, &OverviewPage::dayActivated, this, &TFormMain::goTo);
    pages_->addTab(overview_, "Month overview");
    pages_->addTab(buildHistoryPage(true), "History - Summaries");
    pages_->addTab(buildHistoryPage(false), "History - Detail");
    pages_->addTab(buildResultPage(), "Result");
    pages_->addTab(buildPeriodPage(), "Period");
    pages_->addTab(buildEmployeesPage(), "Employees");
    pages_->addTab(buildShiftsPage(), "Shifts");
    pages_->addTab(buildSetupPage(), "Setup");
    pages_->addTab(buildGeneralPage(), "General Working of the Program");
    pages_->addTab(buildWebsitePage(), "Website Information");
    pages_->setCurrentIndex(0);
    layout->addWidget(pages_, 1);

    auto* bottom = new QHBoxLayout;
    // Starts with the resting caption and an empty 0 to 100 bar.
    progressCaption_ = new QLabel(core::kProgressRest, central);
    progressCaption_->setMinimumWidth(260);
    progressBar_ = new QProgressBar(central);
    progressBar_->setRange(0, 100);
    progressBar_->setValue(0);
    progressBar_->setTextVisible(false);
    bottom->addWidget(progressCaption_);
    bottom->addWidget(progressBar_, 1);
    layout->addLayout(bottom);

    setCentralWidget(central);
    // Menus are made after the pages; the context-menu slots in makeGrid look their menu up only
    // when a right-click comes in, so the order is not a problem.
    buildMenus();
    // Connected only after every tab is added and the first page is chosen, so building the tabs
    // does not run pageChanged.
    connect(pages_, &QTabWidget::currentChanged, this, &TFormMain::pageChanged);
    // Installed on the whole application so that, while a command runs, input to any child widget
    // can be swallowed, and Delete or Backspace can reach the editable grids.
    qApp->installEventFilter(this);
    // Runs last because it writes into every field widget and, through refreshFarMarks, needs the
    // clockings model and grid made above.
    loadFields();
    resize(1360, 820);
}

TFormMain::~TFormMain() = default;

// The button's object name is the handler name. Its slot holds a reference to the command table
// row, so that row must outlive the button. A second button for the same handler takes over the
// entry in buttons_.
QPushButton* TFormMain::makeButton(const app::Command& command, QWidget* parent)
{
    auto* button = new QPushButton(q(command.caption), parent);
    button->setObjectName(q(command.handler));
    connect(button, &QPushButton::clicked, this, [this, &command] { run(command); });
    buttons_[command.handler] = button;
    return button;
}

// Null when no button with that handler was made.
QPushButton* TFormMain::button(const std::string& handler) const
{
    const auto it = buttons_.find(handler);
    return it == buttons_.end() ? nullptr : it->second;
}

// Null for a place that has no menu.
QMenu* TFormMain::menu(app::Place place) const
{
    const auto it = menus_.find(place);
    return it == menus_.end() ? nullptr : it->second;
}

// Null when no grid was made over that cursor.
QTableView* TFormMain::grid(const std::string& cursorName) const
{
    const auto it = grids_.find(cursorName);
    return it == grids_.end() ? nullptr : it->second;
}

// Creates the six context menus, then walks the command table in order, putting each row into the
// menu of its place. Separators and submenu rows are handled by kind, and rows placed elsewhere
// are left to the page that makes their button.
void TFormMain::buildMenus()
{
    using app::Place;
    for (Place p : {Place::EmployeesMenu, Place::PeriodDaysMenu, Place::ClockingsMenu, Place::AttendanceMenu,
                    Place::TotalsMenu, Place::PostedPeriodsMenu})
        menus_[p] = new QMenu(this);
    for (const app::Command& c : app::commandTable()) {
        // Payroll submenu rows go into the submenu made by an earlier Submenu row; menus_.at
        // throws std::out_of_range if such a row comes first in the table.
        if (c.place == Place::PayrollSubmenu) {
            QMenu* sub = menus_.at(Place::PayrollSubmenu);
            QAction* a = sub->addAction(q(c.caption));
            a->setObjectName(q(c.handler));
            // c refers to the table's own row, not to a copy, so the slot's reference stays valid
            // for as long as the table does.
            connect(a, &QAction::triggered, this, [this, &c] { run(c); });
            continue;
        }
        const auto it = menus_.find(c.place);
        if (it == menus_.end())
            continue; // a button, placed with its page
        QMenu* m = it->second;
        switch (c.kind) {
        case app::Command::Kind::Separator: m->addSeparator(); break;
        // Whichever menu holds the Submenu row, the submenu it creates is registered as the
        // payroll submenu.
        case app::Command::Kind::Submenu: menus_[Place::PayrollSubmenu] = m->addMenu(q(c.caption)); break;
        case app::Command::Kind::Command: {
            QAction* a = m->addAction(q(c.caption));
            a->setObjectName(q(c.handler));
            connect(a, &QAction::triggered, this, [this, &c] { run(c); });
            break;
        }
        }
    }
}

// Makes a single-row-selection grid over a cursor and ties the two together in both directions. A
// cursor move selects the matching row, and a row change by the user moves the cursor. An optional
// menu place gives the grid a right-click menu.
QTableView* TFormMain::makeGrid(store::Cursor& cursor, std::vector<GridColumn> columns, bool readOnly, const char* hint,
                                std::optional<app::Place> menuPlace)
{
    auto* view = new QTableView(this);
    // Parented to the view, so the model is destroyed with its grid.
    auto* model = new CursorModel(cursor, std::move(columns), readOnly, view);
    view->setModel(model);
    view->setObjectName(q(cursor.name()));
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setAlternatingRowColors(true);
    // Fixed 22-pixel rows, with the row numbers hidden.
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setDefaultSectionSize(22);
    view->verticalHeader()->setVisible(false);
    view->horizontalHeader()->setDefaultSectionSize(78);
    view->horizontalHeader()->setMinimumSectionSize(40);
    // Titles stay as they are when a row is selected (Qt bolds the titles of selected cells);
    // a title that is bold by design says so in its column.
    view->horizontalHeader()->setHighlightSections(false);
    // The clearing delegate is only given to editable grids; eventFilter uses its presence to know
    // that a grid may be emptied by key.
    if (!readOnly)
        view->setItemDelegate(new ClearingDelegate(view));
    // Read-only grids never open an editor; the others open one on a double-click, the edit key or
    // any typed key.
    view->setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers
                                   : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                         | QAbstractItemView::AnyKeyPressed);
    // Each column gets the largest of its set width, its title's text width plus 18 pixels of
    // padding, and 60. For example, "No" with no set width gets 60, because its title is narrower
    // than that.
    for (int i = 0; i < model->columnCount(); ++i) {
        const int width = model->columns()[static_cast<std::size_t>(i)].width;
        const int titleWidth = view->horizontalHeader()->fontMetrics().horizontalAdvance(
                                   model->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString())
                               + 18;
        view->setColumnWidth(i, std::max({width, titleWidth, 60}));
    }
    if (hint != nullptr)
        view->setToolTip(hint);
    // Keyed by cursor name. EmployeeTable gets a grid on both the Attendance and the Employees
    // page, and the Employees one is made later, so grid() returns that one for it.
    grids_[cursor.name()] = view;

    connect(model, &CursorModel::failed, this, &TFormMain::showError);
    // The cursor moved: the grid follows.
    connect(model, &CursorModel::cursorMoved, view, [view, model](int row) {
        // A row the model does not have, such as -1 on an empty or closed cursor, leaves the
        // selection as it is.
        if (row < 0 || row >= model->rowCount())
            return;
        QItemSelectionModel* sel = view->selectionModel();
        // Nothing to do when the grid already stands on that row; the current column is kept for
        // the new row.
        if (sel->currentIndex().row() == row)
            return;
        const int col = std::max(0, sel->currentIndex().column());
        // Blocked so the currentRowChanged slot below does not answer this move by moving the
        // cursor back onto itself.
        QSignalBlocker block(sel);
        sel->setCurrentIndex(model->index(row, col), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        // Blocking the selection model's signals also keeps the view from hearing of the change,
        // so it is repainted and scrolled by hand.
        view->viewport()->update();
        view->scrollTo(model->index(row, col));
    });
    // The user moved in the grid: the cursor follows (posting a row being edited).
    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this, model](const QModelIndex& current, const QModelIndex&) {
                store::Cursor& c = model->cursor();
                // While a command runs, the command moves the cursors itself and the grid only
                // follows, so those moves are not fed back.
                if (!current.isValid() || !c.isOpen() || busy_)
                    return;
                // An inserted row not yet posted is shown one past the stored rows: with 5 rows
                // stored it is row 5, which the cursor has no record number for.
                const bool onInsertRow = c.state() == store::Cursor::State::Insert && current.row() == c.recordCount();
                if (onInsertRow || current.row() == c.recNo())
                    return;
                // Moving may post the row being edited; a failed post or move is shown, not thrown
                // out of the slot.
                try {
                    c.moveTo(current.row());
                } catch (const std::exception& e) {
                    showError(QString::fromUtf8(e.what()));
                }
            });
    // A right-click first makes the row under the pointer current, which moves the cursor through
    // the slot above, so the menu's command acts on that row.
    if (menuPlace) {
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        const app::Place place = *menuPlace;
        connect(view, &QTableView::customContextMenuRequested, this, [this, view, place](const QPoint& pos) {
            // No menu while a command runs.
            if (busy_)
                return;
            const QModelIndex at = view->indexAt(pos);
            if (at.isValid())
                view->selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect
                                                                | QItemSelectionModel::Rows);
            // exec blocks until the menu closes; the chosen action runs its command through run().
            menus_.at(place)->exec(view->viewport()->mapToGlobal(pos));
        });
    }
    return view;
}

// The Download page: a record navigator over the clockings, the clockings grid with its context
// menu, and the help text beside it.
QWidget* TFormMain::buildDownloadPage()
{
    auto& t = program_.tables();
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* nav = new RecordNavigator(t.ClkdataTable, page);
    connect(nav, &RecordNavigator::failed, this, &TFormMain::showError);
    layout->addWidget(nav);
    auto* split = new QSplitter(page);
    QTableView* clockings = makeGrid(t.ClkdataTable,
                                     {{.field = "Date", .width = kDateWidth},
                                      {.field = "Time", .width = kTimeWidth},
                                      {.field = "MobileNo", .width = kNumberWidth},
                                      {.field = "Name", .width = kNameWidth},
                                      {"Status"},
                                      {.field = "Lat", .width = kPlaceWidth},
                                      {.field = "Lon", .width = kPlaceWidth},
                                      {.field = "Distance", .width = kPlaceWidth},
                                      {"Used"}},
                                     false, "See RIGHTCLICK MENU", app::Place::ClockingsMenu);
    split->addWidget(clockings);
    // A placed clocking made farther from the employee's place than MAX_DISTANCE stands out
    // (the marks are asked for only while the rule is on: see refreshFarMarks).
    clockingsModel_ = static_cast<CursorModel*>(clockings->model());
    farMark_ = [this](const store::Record& row, const std::string&) -> std::optional<CursorModel::Mark> {
        // A row is marked only when the clocking was used, has both coordinates, and its distance
        // is known; every other row is left plain.
        if (!far_ || row.asInteger("Used") != 1 || row.isNull("Lat") || row.isNull("Lon")
            || row.asText("Distance") == "Unknown")
            return std::nullopt;
        // farBy gives the metres when the clocking lies beyond the rule's distance and nothing
        // otherwise. The field argument is ignored, so every cell of a far row is marked.
        const auto metres = far_->farBy(row.asText("MobileNo"), row.asReal("Lat"), row.asReal("Lon"));
        if (!metres)
            return std::nullopt;
        return CursorModel::Mark{QColor(248, 208, 208), QColor(120, 0, 0),
                                 QString("Made %1 m from the employee's place (MAX_DISTANCE is %2 m)")
                                     .arg(*metres)
                                     .arg(q(program_.setup.maxDistance))};
    };
    split->addWidget(helpText(help::kDownload, page));
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);
    layout->addWidget(split, 1);
    return page;
}

// The Location page: a read-only line with the map address of the current clocking, a button that
// opens it in the system browser, and an area below for an embedded map.
QWidget* TFormMain::buildLocationPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(
        new QLabel("Where the current clocking was made (\"Show Clock Location on Map\" on the Download page):", page));
    auto* row = new QHBoxLayout;
    mapAddress_ = new QLineEdit(page);
    mapAddress_->setReadOnly(true);
    mapAddress_->setPlaceholderText("No clocking chosen yet");
    auto* open = new QPushButton("Open in browser", page);
    connect(open, &QPushButton::clicked, this, [this] {
        if (!mapAddress_->text().isEmpty())
            QDesktopServices::openUrl(QUrl(mapAddress_->text()));
    });
    row->addWidget(mapAddress_, 1);
    row->addWidget(open);
    layout->addLayout(row);
    mapArea_ = new QVBoxLayout;
    layout->addLayout(mapArea_, 1);
    // mapView_ starts as the address line itself, so setMapAddress finds no web view there and
    // makes one when the first map is shown.
    mapView_ = mapAddress_;
    return page;
}

// Always shows the address as text; with web engine support it also loads it into the embedded
// view, creating that view on the page the first time.
void TFormMain::setMapAddress(const QString& url)
{
    mapAddress_->setText(url);
#ifdef TALLIX_HAVE_WEBENGINE
    // The embedded browser starts with the first map shown, not with the window.
    auto* view = qobject_cast<QWebEngineView*>(mapView_);
    if (view == nullptr) {
        view = new QWebEngineView(mapAddress_->parentWidget());
        mapArea_->addWidget(view, 1);
        mapView_ = view;
    }
    view->setUrl(QUrl(url));
#endif
}

// The Attendance page: read-only employee totals with their context menu and help text above, and
// the editable day register of the current employee below.
QWidget* TFormMain::buildAttendancePage()
{
    auto& t = program_.tables();
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* split = new QSplitter(Qt::Vertical, page);
    auto* upper = new QSplitter(split);
    upper->addWidget(makeGrid(t.EmployeeTable,
                              {{"No"},
                               {.field = "Name", .width = kNameWidth},
                               {.field = "MobileNo", .width = kNumberWidth},
                               {.field = "FullHrs", .readOnly = true, .oneDecimal = true},
                               {.field = "NT", .twoDecimals = true, .width = kHoursWidth},
                               {.field = "OT1", .twoDecimals = true, .width = kHoursWidth},
                               {.field = "OT2", .twoDecimals = true, .width = kHoursWidth},
                               {.field = "HT", .twoDecimals = true, .width = kHoursWidth}},
                              true, "See RIGHT CLICK MENU", app::Place::TotalsMenu));
    upper->addWidget(helpText(help::kAttendance, page));
    upper->setStretchFactor(0, 4);
    upper->setStretchFactor(1, 1);
    split->addWidget(upper);
    QTableView* days = makeGrid(t.AttendanceTable,
                                cols({{.field = "Date", .width = kDateWidth},
                                      {.field = "DOW", .width = kTimeWidth},
                                      {.field = "Shift", .title = "SLOT", .boldTitle = true},
                                      {.field = "INTime", .width = kTimeWidth},
                                      {.field = "OUTTime", .width = kTimeWidth},
                                      {"Holiday"},
                                      {.field = "NHrs", .readOnly = true, .oneDecimal = true},
                                      {.field = "HrsIN", .readOnly = true, .oneDecimal = true},
                                      {.field = "NT", .readOnly = true, .oneDecimal = true},
                                      {.field = "OT1", .readOnly = true, .oneDecimal = true},
                                      {.field = "OT2", .readOnly = true, .oneDecimal = true},
                                      {.field = "HT", .readOnly = true, .oneDecimal = true}},
                                     pairColumns()),
                                false, "See RIGHTCLICK menu", app::Place::AttendanceMenu);
    // Times typed into the register stand out from the clocked ones.
    auto typed = std::make_shared<registers::TypedTimes>(program_.db());
    // Asked once for each cell: only the cells whose field typed() reports as typed are coloured.
    static_cast<CursorModel*>(days->model())->marked =
        [typed](const store::Record& row, const std::string& field) -> std::optional<CursorModel::Mark> {
        if (!typed->typed(row, field))
            return std::nullopt;
        return CursorModel::Mark{QColor(255, 236, 179), QColor(120, 60, 0), "Typed into the register, not clocked"};
    };
    split->addWidget(days);
    // The register gets the larger share of the height, in the ratio 2 to 3.
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 3);
    layout->addWidget(split);
    return page;
}

// One page builder for both history pages. A filter strip of four fields and three command buttons
// sits above a read-only grid, over the summaries or the detail history depending on summaries.
QWidget* TFormMain::buildHistoryPage(bool summaries)
{
    auto& t = program_.tables();
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* strip = new QHBoxLayout;
    auto* filterLabel = new QLabel("FILTER", page);
    QFont bold = filterLabel->font();
    bold.setBold(true);
    filterLabel->setFont(bold);
    strip->addWidget(filterLabel);
    const char* labels[] = {"From EmployeeNo  :", "To EmployeeNo :", "From Periodno :", "To Periodno :"};
    // Points at one of the two four-field arrays; loadFields fills them in the same order.
    QLineEdit** fields = summaries ? summariesFilter_ : detailFilter_;
    for (int i = 0; i < 4; ++i) {
        strip->addWidget(new QLabel(labels[i], page));
        fields[i] = new QLineEdit(page);
        fields[i]->setMaximumWidth(80);
        strip->addWidget(fields[i]);
        // Each field writes its text straight into the program's filter for that page, unless
        // loadFields is filling it. Index 0 to 3 maps to from employee, to employee, from period
        // and to period.
        connect(fields[i], &QLineEdit::textChanged, this, [this, summaries, i](const QString& text) {
            if (loading_)
                return;
            app::HistoryFilterFields& f = summaries ? program_.summariesFilter : program_.detailFilter;
            std::string* target[] = {&f.fromEmployee, &f.toEmployee, &f.fromPeriod, &f.toPeriod};
            *target[i] = text.toStdString();
        });
    }
    // The three filter buttons of each history page, taken from the command table.
    static const std::array<const char*, 3> summaryButtons{"Button14Click", "Button15Click", "Button16Click"};
    static const std::array<const char*, 3> detailButtons{"Button11Click", "Button12Click", "Button13Click"};
    for (const char* h : summaries ? summaryButtons : detailButtons)
        strip->addWidget(makeButton(commandRow(h), page));
    strip->addStretch();
    layout->addLayout(strip);
    if (summaries) {
        layout->addWidget(makeGrid(t.SummariesTable,
                                   {{"Period"},
                                    {.field = "StartDate", .width = kDateWidth},
                                    {.field = "EndDate", .width = kDateWidth},
                                    {"Employee"},
                                    {.field = "Name", .width = kNameWidth},
                                    {.field = "MobileNo", .width = kNumberWidth},
                                    {.field = "PayrollNo", .width = kNumberWidth},
                                    {.field = "NT", .twoDecimals = true, .width = kHoursWidth},
                                    {.field = "OT1", .twoDecimals = true, .width = kHoursWidth},
                                    {.field = "OT2", .twoDecimals = true, .width = kHoursWidth},
                                    {.field = "HT", .twoDecimals = true, .width = kHoursWidth},
                                    {.field = "FullHours", .twoDecimals = true, .width = kHoursWidth},
                                    {"Lunch"},
                                    {"HrsBeforeLunch"},
                                    {"EarlyWork"},
                                    {"LateWork"},
                                    {"Play"},
                                    {"Shift"},
                                    {"FlexiTime"}},
                                   true, nullptr, std::nullopt),
                          1);
    } else {
        layout->addWidget(makeGrid(t.HistoryTable,
                                   cols({{"EmployeeNo"},
                                         {.field = "Name", .width = kNameWidth},
                                         {.field = "MobileNo", .width = kNumberWidth},
                                         {.field = "PayrollNo", .width = kNumberWidth},
                                         {"Period"},
                                         {.field = "Date", .width = kDateWidth},
                                         {.field = "DOW", .width = kTimeWidth},
                                         {"Holiday"},
                                         {"Shift"},
                                         {.field = "INTime", .width = kTimeWidth},
                                         {.field = "OUTTime", .width = kTimeWidth},
                                         {.field = "NHrs", .readOnly = true, .oneDecimal = true},
                                         {.field = "HrsIN", .readOnly = true, .oneDecimal = true},
                                         {.field = "NT", .readOnly = true, .oneDecimal = true},
                                         {.field = "OT1", .readOnly = true, .oneDecimal = true},
                                         {.field = "OT2", .readOnly = true, .oneDecimal = true},
                                         {.field = "Ht", .readOnly = true, .oneDecimal = true}},
                                        pairColumns(), std::vector<GridColumn>{{"Report"}}),
                                   true, nullptr, std::nullopt),
                          1);
    }
    return page;
}

// The Result page: the result log, whose place links lead to goTo, and a button that clears it.
QWidget* TFormMain::buildResultPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    resultLog_ = new ResultLog(page);
    layout->addWidget(resultLog_, 1);
    auto* clear = new QPushButton("Clear Message or Report", page);
    connect(clear, &QPushButton::clicked, resultLog_, &ResultLog::clear);
    connect(resultLog_, &ResultLog::placeActivated, this, &TFormMain::goTo);
    auto* row = new QHBoxLayout;
    row->addWidget(clear);
    row->addStretch();
    layout->addLayout(row);
    return page;
}

// The Period page: posted periods and the days of the current period side by side, and a
// scrollable column of period, shift and rotation settings at the right.
QWidget* TFormMain::buildPeriodPage()
{
    auto& t = program_.tables();
    auto* page = new QWidget(this);
    auto* layout = new QHBoxLayout(page);
    auto* split = new QSplitter(page);
    split->addWidget(
        makeGrid(t.PerhistoryTable,
                 {{"Period"}, {.field = "StartDate", .width = kDateWidth}, {.field = "EndDate", .width = kDateWidth}},
                 true, "Posted Pay Periods- See Right Click MENU", app::Place::PostedPeriodsMenu));
    split->addWidget(makeGrid(t.PeriodTable,
                              {{.field = "Date", .width = kDateWidth},
                               {.field = "DOW", .width = kTimeWidth},
                               {.field = "ShiftNo", .title = "Shift_1"},
                               {.field = "Shift2", .title = "Shift_2"},
                               {.field = "Shift3", .title = "Shift_3"},
                               {"Holiday"}},
                              false, "See RIGHTCLICK Menu", app::Place::PeriodDaysMenu));

    auto* right = new QWidget(page);
    auto* rl = new QVBoxLayout(right);
    rl->addWidget(helpText(help::kPeriod, right), 1);

    auto* periodBox = new QGroupBox("Pay period", right);
    auto* pl = new QGridLayout(periodBox);
    // Makes one date field. The pointer to member chooses which of the program's period dates the
    // field writes when it changes; the slot keeps that pointer by value.
    auto makeDate = [&](QDateEdit*& edit, core::DateTime app::PeriodPickers::*member) {
        edit = new QDateEdit(periodBox);
        edit->setCalendarPopup(true);
        edit->setDisplayFormat("yyyy-MM-dd");
        connect(edit, &QDateEdit::dateChanged, this, [this, member](const QDate& d) {
            if (!loading_)
                program_.pickers.*member = core::fromQDate(d);
        });
    };
    makeDate(startDate_, &app::PeriodPickers::startDate);
    makeDate(endDate_, &app::PeriodPickers::endDate);
    makeDate(newEndDate_, &app::PeriodPickers::newEndDate);
    pl->addWidget(new QLabel("Period Start Date", periodBox), 0, 0);
    pl->addWidget(startDate_, 0, 1);
    pl->addWidget(new QLabel("Period End Date", periodBox), 1, 0);
    pl->addWidget(endDate_, 1, 1);
    pl->addWidget(makeButton(commandRow("Button7Click"), periodBox), 2, 0, 1, 2);
    // The entry's index is stored as the program's pay period; loadFields sets the index from it.
    payPeriod_ = new QComboBox(periodBox);
    for (const char* e : app::kPayPeriodEntries)
        payPeriod_->addItem(e);
    connect(payPeriod_, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (!loading_)
            program_.payPeriod = i;
    });
    pl->addWidget(new QLabel("Pay Period", periodBox), 3, 0);
    pl->addWidget(payPeriod_, 3, 1);
    pl->addWidget(makeButton(commandRow("Button5Click"), periodBox), 4, 0, 1, 2);
    pl->addWidget(note("Use only if the period is Weekly, or Two-, or Three-, or  Four Weekly", periodBox), 5, 0, 1, 2);
    pl->addWidget(
        note("Use NEXT MONTH to increment a monthly period, but the NEW PERIOD END DATE must be selected first.",
             periodBox),
        6, 0, 1, 2);
    pl->addWidget(new QLabel("New Period End Date", periodBox), 7, 0);
    pl->addWidget(newEndDate_, 7, 1);
    pl->addWidget(makeButton(commandRow("Button3Click"), periodBox), 8, 0, 1, 2);
    rl->addWidget(periodBox);

    auto* shiftBox = new QGroupBox("Shifts", right);
    auto* sl = new QGridLayout(shiftBox);
    // Each list starts at its first shift number. loadFields subtracts that number from the
    // starting shift, so shift 5 of the three-shift list shows as index 1, while a change stores
    // the index.
    twoShift_ = new QComboBox(shiftBox);
    twoShift_->addItems({"2", "3"});
    threeShift_ = new QComboBox(shiftBox);
    threeShift_->addItems({"4", "5", "6"});
    connect(twoShift_, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (!loading_)
            program_.setup.twoShiftDay = i;
    });
    connect(threeShift_, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (!loading_)
            program_.setup.threeShiftDay = i;
    });
    sl->addWidget(new QLabel("Starting shiftno - Two shifts per day", shiftBox), 0, 0);
    sl->addWidget(twoShift_, 0, 1);
    sl->addWidget(new QLabel("Starting shiftno - Three shifts per day", shiftBox), 1, 0);
    sl->addWidget(threeShift_, 1, 1);
    sl->addWidget(makeButton(commandRow("Button6Click"), shiftBox), 2, 0, 1, 2);
    rl->addWidget(shiftBox);

    auto* rotation = new QGroupBox("ROTATION CYCLES", right);
    auto* rol = new QFormLayout(rotation);
    rol->addRow(note("The week always starts at a Monday", rotation));
    for (auto [name, cycle] : {std::pair{"ROTATION A", "1 2 3 4 5 6"}, std::pair{"ROTATION B", "1 3 2 5 6 4"},
                               std::pair{"ROTATION C", "1 2 3 6 4 5"}}) {
        // Information, not a field: a label that can be selected but does not look editable.
        auto* text = new QLabel(cycle, rotation);
        // Selectable, so a cycle can be copied, but not editable.
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        rol->addRow(name, text);
    }
    rl->addWidget(rotation);

    auto* scroll = new QScrollArea(page);
    scroll->setWidget(right);
    scroll->setWidgetResizable(true);
    // The settings column stays at least 380 pixels wide; the three panes share the width 1 to 2
    // to 2.
    scroll->setMinimumWidth(380);
    split->addWidget(scroll);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 2);
    split->setStretchFactor(2, 2);
    layout->addWidget(split);
    return page;
}

// The Employees page: a record navigator and help text above the editable employee grid, which has
// the employees' context menu.
QWidget* TFormMain::buildEmployeesPage()
{
    auto& t = program_.tables();
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* nav = new RecordNavigator(t.EmployeeTable, page);
    connect(nav, &RecordNavigator::failed, this, &TFormMain::showError);
    layout->addWidget(nav);
    auto* split = new QSplitter(Qt::Vertical, page);
    split->addWidget(helpText(help::kEmployees, page));
    split->addWidget(makeGrid(t.EmployeeTable,
                              {{"No"},
                               {.field = "Name", .width = kNameWidth},
                               {.field = "MobileNo", .width = kNumberWidth},
                               {.field = "PayrollNo", .width = kNumberWidth},
                               {.field = "FlexiTime", .readOnly = true},
                               {"ShiftNo"},
                               {.field = "FullHrs", .readOnly = true, .oneDecimal = true},
                               {.field = "Lunch", .oneDecimal = true},
                               {.field = "HrsBefore", .oneDecimal = true},
                               {.field = "WorkEarly", .oneDecimal = true},
                               {.field = "WorkLate", .oneDecimal = true},
                               {.field = "Play", .oneDecimal = true},
                               {.field = "Lat", .width = kPlaceWidth},
                               {.field = "Lon", .width = kPlaceWidth}},
                              false, "See RIGHTCLICK menu", app::Place::EmployeesMenu));
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 3);
    layout->addWidget(split, 1);
    return page;
}

// The Shifts page: a record navigator, then the shifts grid with the shift number and an in and an
// out time for each weekday, Monday to Sunday, then the help text.
QWidget* TFormMain::buildShiftsPage()
{
    auto& t = program_.tables();
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* nav = new RecordNavigator(t.ShiftsTable, page);
    connect(nav, &RecordNavigator::failed, this, &TFormMain::showError);
    layout->addWidget(nav);
    layout->addWidget(new QLabel("Mon - Sun", page));
    std::vector<GridColumn> columns{{"No"}};
    static const char* const names[] = {"Mon_TI", "Mon_TO", "Tue_TI", "Tue_TO", "Wed_TI", "Wed_TO", "Thu_TI",
                                        "Thu_TO", "Fri_TI", "Fri_TO", "Sat_TI", "Sat_TO", "Sun_TI", "Sun_TO"};
    // Fourteen time columns, each at the time width.
    for (const char* n : names)
        columns.push_back({.field = n, .width = kTimeWidth});
    auto* split = new QSplitter(Qt::Vertical, page);
    QTableView* grid = makeGrid(t.ShiftsTable, columns, false, nullptr, std::nullopt);
    grid->horizontalHeader()->setDefaultSectionSize(70);
    split->addWidget(grid);
    split->addWidget(helpText(help::kShifts, page));
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 1);
    layout->addWidget(split, 1);
    return page;
}

// The Setup page: a form of default values in a scroll area with help text beside it, followed by
// the database backup and restore buttons.
QWidget* TFormMain::buildSetupPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QHBoxLayout(page);
    auto* form = new QWidget(page);
    auto* grid = new QGridLayout(form);
    auto* heading = new QLabel("DEFAULT VALUES - this values can be set differently for each employee.", form);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    grid->addWidget(heading, 0, 0, 1, 3);
    // Shared by reference with addField, which moves it down past each field and each of its
    // notes.
    int row = 1;
    // Puts the question and the field on one row, with the name of an employee-grid column beside
    // them when given, then each note on a full-width row of its own.
    auto addField = [&](const char* question, QWidget* field, const char* column,
                        std::initializer_list<const char*> notes) {
        auto* label = new QLabel(question, form);
        label->setWordWrap(true);
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row, 1);
        if (column != nullptr)
            grid->addWidget(new QLabel(column, form), row, 2);
        ++row;
        for (const char* n : notes)
            grid->addWidget(note(n, form), row++, 0, 1, 3);
    };
    // A typed value is taken while it is a value of its kind; one that is not is marked, and
    // refused with the field's caption when the clerk leaves the field (the value before comes
    // back). A command run meanwhile works with the last value taken.
    auto line = [&](QLineEdit*& edit, const char* key) {
        // The object name is the setup key, and key is kept by the slots below as a plain pointer
        // to a string literal.
        edit = new QLineEdit(form);
        edit->setMaximumWidth(120);
        edit->setObjectName(key);
        QLineEdit* field = edit;
        connect(edit, &QLineEdit::textChanged, this, [this, key, field](const QString& text) {
            if (loading_)
                return;
            // setupRefusal yields a message for a text that is not a value of its kind; such a
            // text turns the field pink and leaves the program's value unchanged.
            const bool refused = app::setupRefusal(key, text.toStdString(), program_.regional()).has_value();
            field->setStyleSheet(refused ? "QLineEdit { background: #f6d0d0; }" : "");
            if (!refused)
                *program_.setup.textField(key) = text.toStdString();
            // A change to the distance or the default location recolours the Download page at
            // once, even while the text is refused.
            if (std::string_view(key) == "MAX_DISTANCE" || std::string_view(key) == "LATITUDE"
                || std::string_view(key) == "LONGITUDE")
                refreshFarMarks();
        });
        connect(edit, &QLineEdit::editingFinished, this, [this, key, field] {
            // Leaving the field with a refused text puts back the last value taken and shows the
            // refusal. That setText runs the slot above again, which accepts the restored value.
            const auto refusal = app::setupRefusal(key, field->text().toStdString(), program_.regional());
            if (!refusal)
                return;
            field->setText(q(*program_.setup.textField(key)));
            field->setStyleSheet("");
            showError(q(*refusal));
        });
        return edit;
    };
    addField(app::kCaptionMinutesBreak, line(minutesBreak_, "MINUTES_BREAK"), "Lunch",
             {"Enter 0 when the employees clock out for every break."});
    addField(app::kCaptionMinHours, line(minHours_, "MIN_HOURS"), "HrsBefore",
             {"Lunch will only be deducted after this number of hours is clocked."});
    addField(app::kCaptionVroeg, line(vroeg_, "VROEG"), "WorkEarly", {});
    addField(app::kCaptionLaat, line(laat_, "LAAT"), "WorkLate", {});
    addField(app::kCaptionSpeling, line(speling_, "SPELING"), "Play", {});
    addField(app::kCaptionEarlyMinutes, line(earlyMinutes_, "EARLY_MINUTES"), nullptr, {});
    addField(app::kCaptionLateMinutes, line(lateMinutes_, "LATE_MINUTES"), nullptr,
             {"0 keeps a clocking before a shift's start or after its end out of the shift, unless it "
              "falls across midnight within WorkEarly or WorkLate."});
    // YES is index 0 and NO is index 1; the index is stored as the flexi setting.
    flexi_ = new QComboBox(form);
    flexi_->addItems({"YES", "NO"});
    flexi_->setMaximumWidth(120);
    connect(flexi_, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (!loading_)
            program_.setup.flexi = i;
    });
    addField(app::kCaptionFlexi, flexi_, nullptr, {});
    addField(app::kCaptionLatitude, line(latitude_, "LATITUDE"), nullptr, {});
    addField(app::kCaptionLongitude, line(longitude_, "LONGITUDE"), nullptr,
             {"The location where most of the employees clock. Please enter the value with three decimals, and use "
              "the a negative sign for Latitude SOUTH. ",
              "The location values should easily be obtained by the Mobile App."});
    addField(app::kCaptionMaxDistance, line(maxDistance_, "MAX_DISTANCE"), nullptr,
             {"Measured from the employee's Lat and Lon (the default clock location where they are empty); the "
              "clockings are listed on the Result page after each pass and coloured on the Download page."});
    addField(app::kCaptionNumber, line(number_, "NUMBER"), nullptr,
             {"This number will be incremented outomatically.",
              "A used period number must not be used again. This applies for a new year too. Just increment the "
              "period number  for the new year."});
    // Backup and restore run as commands, through run(), like every other button.
    auto* database = new QGroupBox("The database", form);
    auto* dl = new QHBoxLayout(database);
    dl->addWidget(makeButton(commandRow("BackupDatabase1Click"), database));
    dl->addWidget(makeButton(commandRow("RestoreDatabase1Click"), database));
    dl->addStretch(1);
    grid->addWidget(database, row++, 0, 1, 3);
    grid->addWidget(note("A backup is also written before every command that removes or replaces data (posting, "
                         "deleting, a new period); the latest 20 are kept in the folder backups.",
                         form),
                    row++, 0, 1, 3);
    grid->setColumnStretch(0, 3);
    // The stretch below the last row keeps the form at the top of the scroll area.
    grid->setRowStretch(row, 1);
    auto* scroll = new QScrollArea(page);
    scroll->setWidget(form);
    scroll->setWidgetResizable(true);
    layout->addWidget(scroll, 3);
    layout->addWidget(helpText(help::kSetup, page), 2);
    return page;
}

QWidget* TFormMain::buildGeneralPage() { return helpText(help::kGeneral, this); }

// Links on the page open in the system's browser, not inside the text browser.
QWidget* TFormMain::buildWebsitePage()
{
    website_ = new QTextBrowser(this);
    website_->setOpenExternalLinks(true);
    return website_;
}

// Run each time the Website Information page is shown. The paths are HTML-escaped before they go
// into the page, and the settings file is the program path with SetupValues.ini appended without
// an added separator.
void TFormMain::TabSheet14Show()
{
    // A local page about the program; nothing is loaded from outside.
    website_->setHtml(QString("<h2>TALLIX office program</h2>"
                              "<p>Version %1</p>"
                              "<p>The office side of the TALLIX clocking system: it imports the clockings of the "
                              "phone app and the fingerprint scanner, builds the attendance register of the pay "
                              "period, works out normal time, overtime and holiday time, and writes the payroll "
                              "files.</p>"
                              "<p><b>Program folder:</b> %2<br><b>Database:</b> %3<br><b>Settings:</b> %4</p>"
                              "<p>The README of the program explains the life of a pay period step by step.</p>")
                          .arg(QCoreApplication::applicationVersion().isEmpty()
                                   ? QString("development")
                                   : QCoreApplication::applicationVersion(),
                               q(program_.path()).toHtmlEscaped(), q(program_.databaseFile().string()).toHtmlEscaped(),
                               q(program_.path() + "SetupValues.ini").toHtmlEscaped()));
}

// Run when the History - Summaries page is left.
void TFormMain::TabSheet12Exit() { app::TabSheet12Exit(program_); }

// Run when the History - Detail page is left.
void TFormMain::TabSheet9Exit() { app::TabSheet9Exit(program_); }

// Follows a place named by the result log or the month overview: it shows the page and moves the
// cursors there. It is ignored while a command runs, and errors are shown, not thrown.
void TFormMain::goTo(const core::ResultPlace& place)
{
    if (busy_)
        return;
    auto& t = program_.tables();
    using Kind = core::ResultPlace::Kind;
    try {
        switch (place.kind) {
        case Kind::Clocking:
            services_.showPage("Download");
            // A clocking is found by its key, which may be gone if it was deleted after the pass.
            if (!t.ClkdataTable.findKey(core::Value::integer(place.clocking)))
                showError("The clocking is no longer on the Download page: it was deleted after the pass.");
            break;
        case Kind::Day:
            services_.showPage("Attendance");
            // The employee is located first, and the day is sought only when the employee was
            // found; the error text speaks of that employee's register.
            if (!t.EmployeeTable.locate("No", core::Value::integer(place.employee)))
                showError(QString("Employee %1 is no longer on the Employees page.").arg(place.employee));
            else if (!t.AttendanceTable.locate("Date", core::Value::date(place.date)))
                showError(QString("The register of employee %1 no longer holds that day.").arg(place.employee));
            break;
        case Kind::NewEmployee:
            services_.showPage("Employees");
            // A new employee row is opened with the unknown number filled in. It stays unposted
            // until the grid leaves the row or a command's postPendingEdits posts it.
            t.EmployeeTable.append();
            t.EmployeeTable.setText("MobileNo", place.number);
            break;
        }
    } catch (const std::exception& e) {
        showError(QString::fromUtf8(e.what()));
    }
}

// Errors from the overview are shown, so a failing refresh cannot escape a slot.
void TFormMain::refreshOverview()
{
    try {
        overview_->refresh();
    } catch (const std::exception& e) {
        showError(QString::fromUtf8(e.what()));
    }
}

// Rebuilds the far-clocking rule from the current setup and installs or removes the clockings
// grid's marks.
void TFormMain::refreshFarMarks()
{
    // Cleared first, so a value that no longer parses leaves no stale rule behind.
    far_.reset();
    try {
        const registers::DistanceRule rule = registers::distanceRuleFrom(
            program_.setup.maxDistance, program_.setup.latitude, program_.setup.longitude, program_.regional());
        if (rule.on())
            far_ = std::make_unique<registers::FarClockings>(program_.db(), rule);
    } catch (const std::exception&) {
        // A MAX_DISTANCE or default location that is no number marks nothing; the clock pass
        // names the value.
    }
    if (clockingsModel_ != nullptr) {
        // A grid without marks reads no row for its colours.
        clockingsModel_->marked = far_ ? farMark_ : nullptr;
        // The repaint shows the new marks at once, since the rows themselves did not change.
        if (QTableView* clockings = grid(program_.tables().ClkdataTable.name()))
            clockings->viewport()->update();
    }
}

// Runs the handlers for the page left and the page shown. previousPage_ is read before it is
// updated, so left names the page being left.
void TFormMain::pageChanged(int index)
{
    const QString left = pages_->tabText(previousPage_);
    previousPage_ = index;
    if (pages_->tabText(index) == "Download")
        refreshFarMarks();
    if (pages_->widget(index) == overview_)
        refreshOverview();
    try {
        // The history exit handlers can throw; an error is shown, and the page change stands.
        if (left == "History - Summaries")
            TabSheet12Exit();
        else if (left == "History - Detail")
            TabSheet9Exit();
        if (pages_->tabText(index) == "Website Information")
            TabSheet14Show();
    } catch (const std::exception& e) {
        showError(QString::fromUtf8(e.what()));
    }
}

// Copies the program's setup, period, pay period and filter values into the widgets. It is called
// after every command and whenever outside settings changed.
void TFormMain::loadFields()
{
    // Every change handler above skips its write-back while this is set, so loading does not store
    // the values again or run their side effects.
    loading_ = true;
    const app::SetupFields& s = program_.setup;
    minutesBreak_->setText(q(s.minutesBreak));
    minHours_->setText(q(s.minHours));
    vroeg_->setText(q(s.vroeg));
    laat_->setText(q(s.laat));
    earlyMinutes_->setText(q(s.earlyMinutes));
    lateMinutes_->setText(q(s.lateMinutes));
    speling_->setText(q(s.speling));
    // Only a stored 1 shows NO; any other value shows YES.
    flexi_->setCurrentIndex(s.flexi == 1 ? 1 : 0);
    latitude_->setText(q(s.latitude));
    longitude_->setText(q(s.longitude));
    maxDistance_->setText(q(s.maxDistance));
    number_->setText(q(s.number));
    twoShift_->setCurrentIndex(s.startingTwoShift() - 2);
    threeShift_->setCurrentIndex(s.startingThreeShift() - 4);
    payPeriod_->setCurrentIndex(program_.payPeriod);
    startDate_->setDate(core::toQDate(program_.pickers.startDate));
    endDate_->setDate(core::toQDate(program_.pickers.endDate));
    newEndDate_->setDate(core::toQDate(program_.pickers.newEndDate));
    for (auto [fields, f] :
         {std::pair{detailFilter_, &program_.detailFilter}, std::pair{summariesFilter_, &program_.summariesFilter}}) {
        fields[0]->setText(q(f->fromEmployee));
        fields[1]->setText(q(f->toEmployee));
        fields[2]->setText(q(f->fromPeriod));
        fields[3]->setText(q(f->toPeriod));
    }
    // Cleared before refreshFarMarks, which then works from the setup just loaded.
    loading_ = false;
    refreshFarMarks();
    // The overview follows each command while it is in front; otherwise when it is shown.
    if (pages_->currentWidget() == overview_)
        refreshOverview();
}

// When a seeMessage hook is set, the text goes there and no box is shown; otherwise a modal
// critical box in the window's caption is used.
void TFormMain::showError(const QString& text)
{
    if (services_.seeMessage) {
        services_.seeMessage(text.toStdString());
        return;
    }
    QMessageBox box(QMessageBox::Critical, kWindowCaption, text, QMessageBox::Ok, this);
    fitTitle(box);
    box.exec();
}

// Posts every open cursor that is editing or inserting, in the order tables().inOrder() gives. A
// post that throws stops the loop, and the cursors after it stay unposted.
void TFormMain::postPendingEdits()
{
    for (store::Cursor* c : program_.tables().inOrder())
        if (c->isOpen() && (c->state() == store::Cursor::State::Edit || c->state() == store::Cursor::State::Insert))
            c->post();
}

// The only way a command runs. It is not re-entrant: a second call while busy_ is set does
// nothing.
void TFormMain::run(const app::Command& command)
{
    if (busy_)
        return;
    busy_ = true;
    // Reset so that only Exit presses made during this command are counted.
    exitRequested_ = false;
    try {
        // What the nightly runner changed meanwhile is seen before the command works on it.
        catchUp();
        // Rows typed into the grids are posted before the command reads the tables.
        postPendingEdits();
        app::execute(program_, services_, command);
    } catch (const std::exception& e) {
        // The result gathered so far is flushed before the error box shows, and flushResult runs
        // again below on either path.
        services_.flushResult();
        showError(QString::fromUtf8(e.what()));
    }
    services_.flushResult();
    // Clicks and keys that came in since the last repaint are dropped now, not replayed.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    busy_ = false;
    // After busy_ is cleared, loadFields shows any setting the command changed; the signal then
    // tells listeners which handler ran.
    loadFields();
    emit commandRan(q(command.handler));
    if (closeRequested_) {
        // The command was "Exit" itself.
        closeRequested_ = false;
        exitRequested_ = false;
        // Deferred to the event loop, so close() runs after run() has returned and busy_ is false,
        // and closeEvent proceeds.
        QTimer::singleShot(0, this, [this] { close(); });
    } else if (exitRequested_) {
        exitRequested_ = false;
        // An Exit press during the command asks once, after it ended, before closing.
        if (services_.question("Exit was pressed while the command was running. Close the program now?"))
            QTimer::singleShot(0, this, [this] { close(); });
    }
}

void TFormMain::cancelDownload()
{
    // Sets the flag shared with the download. The button stays disabled until backgroundChanged is
    // next called.
    program_.downloadCancel->store(true);
    cancelDownload_->setEnabled(false);
}

// Called when the number of running background jobs changes: the cancel button is shown only while
// at least one runs.
void TFormMain::backgroundChanged()
{
    const bool running = services_.running() > 0;
    cancelDownload_->setVisible(running);
    cancelDownload_->setEnabled(running);
    // A close that waited for a download is retried once none runs; closeEvent then finds nothing
    // running.
    if (!running && closeAfterDownload_) {
        closeAfterDownload_ = false;
        QTimer::singleShot(0, this, [this] { close(); });
    }
}

// Called by the Exit command. During a command the close is left for run() to make afterwards;
// otherwise it is queued at once.
void TFormMain::closeAfterCommand()
{
    if (busy_)
        closeRequested_ = true;
    else
        QTimer::singleShot(0, this, [this] { close(); });
}

// Each time the window becomes active with no command running, outside changes are caught up with
// and errors shown.
void TFormMain::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !busy_) {
        try {
            catchUp();
        } catch (const std::exception& e) {
            showError(QString::fromUtf8(e.what()));
        }
    }
}

void TFormMain::catchUp()
{
    program_.catchUp();
    // The fields are reloaded only when the settings changed, so other catch-ups leave typed
    // fields alone.
    if (program_.takeSettingsChanges())
        loadFields();
}

// Sees every event of the application. With no command running, it only hands events on editable
// grids to clearCellOnKey. While a command runs, it swallows input events for this window only,
// noting any mouse press on the Exit button.
bool TFormMain::eventFilter(QObject* watched, QEvent* event)
{
    if (!busy_) {
        // Delete or Backspace empties an editable grid cell, a time too.
        if (auto* view = qobject_cast<QAbstractItemView*>(watched);
            view != nullptr && qobject_cast<ClearingDelegate*>(view->itemDelegate()) != nullptr)
            return clearCellOnKey(*view, event);
        // Other objects and non-editable grids get their events as usual.
        return false;
    }
    // Only input is held back; paint, resize, timer and other events pass, so the window keeps
    // updating its progress while a command runs.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::InputMethod: break;
    default: return false;
    }
    // Boxes and dialogs that the command itself opens (questions, messages, file dialogs)
    // are top-level windows of their own and get their input.
    bool mine = false;
    // An event is this window's when it goes to a widget inside this window or to the window's own
    // QWindow.
    if (watched->isWidgetType())
        mine = static_cast<QWidget*>(watched)->window() == this;
    else if (watched->isWindowType())
        mine = watched == static_cast<QObject*>(windowHandle());
    if (!mine)
        return false;
    // A press aimed at the QWindow is mapped to the child widget under the pointer; a press
    // anywhere inside the Exit button, such as on its label, counts as an Exit request.
    if (event->type() == QEvent::MouseButtonPress) {
        // The window system hands a click to the window first, then Qt to the widget under it.
        QWidget* target = watched->isWidgetType()
                              ? static_cast<QWidget*>(watched)
                              : childAt(mapFromGlobal(static_cast<QMouseEvent*>(event)->globalPosition().toPoint()));
        QPushButton* exit = button("BitBtn3Click");
        for (QWidget* w = target; w != nullptr; w = w->parentWidget())
            if (w == exit)
                exitRequested_ = true;
    }
    return true;
}

// Decides whether the window may close now. A running command or download defers the close, and
// the last rows being edited are posted and the program closed only once.
void TFormMain::closeEvent(QCloseEvent* event)
{
    // The close is recorded as an Exit request and refused; run() asks about it when the command
    // ends.
    if (busy_) {
        // The window manager's close button while a command runs: asked when it has ended.
        exitRequested_ = true;
        event->ignore();
        return;
    }
    // Refused while a download runs; when the clerk agrees, the download is cancelled and
    // backgroundChanged closes the window once it ends.
    if (services_.running() > 0) {
        if (services_.question("A download is still running. Cancel it and close the program?")) {
            closeAfterDownload_ = true;
            cancelDownload();
        }
        event->ignore();
        return;
    }
    // closed_ keeps the posting and FormClose from running twice if the window gets another close
    // event.
    if (!closed_) {
        try {
            postPendingEdits();
        } catch (const std::exception& e) {
            // A row that cannot be posted is dropped: every open cursor is cancelled, so FormClose
            // meets no row left in edit.
            showError(QString::fromUtf8(e.what()) + "\n\nThe row being edited was not saved.");
            for (store::Cursor* c : program_.tables().inOrder())
                if (c->isOpen())
                    c->cancel();
        }
        try {
            program_.FormClose();
        } catch (const std::exception& e) {
            // A FormClose error is shown, but the window still closes.
            showError(QString::fromUtf8(e.what()));
        }
        closed_ = true;
    }
    event->accept();
}

// Writes a picture of the whole window for every page into dir, creating the folder if needed, and
// returns to the first page.
void TFormMain::saveScreenshots(const std::filesystem::path& dir)
{
    std::filesystem::create_directories(dir);
    for (int i = 0; i < pages_->count(); ++i) {
        // Each page change runs pageChanged as the clerk's would, and processEvents lets the page
        // lay out and paint before grab().
        pages_->setCurrentIndex(i);
        QApplication::processEvents();
        QString name = pages_->tabText(i);
        name.replace(' ', '_');
        // The file is the 1-based page number in two digits and the title with spaces as
        // underscores: page 5, Month overview, gives 05-Month_overview.png. dir / "" adds the
        // trailing separator.
        const QString file =
            QString::fromStdString((dir / "").string()) + QString("%1-%2.png").arg(i + 1, 2, 10, QChar('0')).arg(name);
        grab().save(file);
    }
    pages_->setCurrentIndex(0);
}

} // namespace window
