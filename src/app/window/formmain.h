#pragma once

#include <QMainWindow>
#include <QStringList>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/commands.h"
#include "app/window/cursormodel.h"
#include "app/window/qtservices.h"
#include "app/window/resultlog.h"
#include "core/services.h"
#include "register/distance.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableView;
class QTextBrowser;
class QVBoxLayout;

namespace app {
class Program;
}

namespace store {
class Cursor;
}

namespace window {

class OverviewPage;

struct GridColumn;
class TFormMain;

/// The main window. It holds the program state and passes it down; its menus and buttons are
/// made from the rows of the command table and do nothing but run the logic.
class TFormMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TFormMain(app::Program& program, QWidget* parent = nullptr);
    ~TFormMain() override;

    app::Program& program() { return program_; }
    QtServices& services() { return services_; }
    QTabWidget* pages() const { return pages_; }
    QLabel* progressCaption() const { return progressCaption_; }
    QProgressBar* progressBar() const { return progressBar_; }
    ResultLog* resultLog() const { return resultLog_; }
    OverviewPage* overviewPage() const { return overview_; }
    QMenu* menu(app::Place place) const;
    /// The button of a page or of the top strip that runs the handler, or null.
    QPushButton* button(const std::string& handler) const;
    QTableView* grid(const std::string& cursorName) const;
    QWidget* mapView() const { return mapView_; }
    bool busy() const { return busy_; }

    /// Runs a command of the command table, one at a time; an error is shown in a box. The
    /// menus' actions and the buttons are made from their rows and call this with them.
    void run(const app::Command& command);
    /// Closes the window once the running command has ended (at once when none runs).
    void closeAfterCommand();
    /// Shows the program's fields (setup values, choices, dates, filters) in the widgets.
    void loadFields();
    /// Takes in what another program on the site (the nightly runner) changed meanwhile: the
    /// grids' rows and the setup values this window has not changed itself.
    void catchUp();
    /// Renders every page to DIR/NN-Page.png.
    void saveScreenshots(const std::filesystem::path& dir);
    void showError(const QString& text);
    void setMapAddress(const QString& url);
    /// The top strip's "Cancel download", shown while a download runs.
    QPushButton* cancelDownloadButton() const { return cancelDownload_; }
    /// Asks the running download to end; it reports "Download cancelled" when it has.
    void cancelDownload();
    /// A background task has started or reported back.
    void backgroundChanged();

public slots:
    void TabSheet12Exit();
    void TabSheet9Exit();
    void TabSheet14Show();

signals:
    /// A command of the table has ended (done, declined or failed), by its handler name.
    void commandRan(const QString& handler);

protected:
    void closeEvent(QCloseEvent* event) override;
    /// Brought to the front again: the grids show what another program changed meanwhile.
    void changeEvent(QEvent* event) override;
    /// While a command runs, drops the user's input to the main window (clicks, keys, menus)
    /// instead of letting it queue up; a click on "Exit" is remembered and asked about when
    /// the command has ended.
    bool eventFilter(QObject* watched, QEvent* event) override;

    /// Opens the place a Result line leads to: the clocking on the Download page, the
    /// employee's day on the Attendance page, or a new employee row with the clock number on
    /// the Employees page (not saved until the clerk posts it).
    void goTo(const core::ResultPlace& place);

private:
    /// Reads the employees' places and the setup's MAX_DISTANCE again for the Download page's
    /// marks (after each command, a change of the setup values, and when the page is shown).
    void refreshFarMarks();
    /// Reads the month overview again (when it is shown, and after a command while it is in front).
    void refreshOverview();
    QWidget* buildDownloadPage();
    QWidget* buildLocationPage();
    QWidget* buildAttendancePage();
    QWidget* buildHistoryPage(bool summaries);
    QWidget* buildResultPage();
    QWidget* buildPeriodPage();
    QWidget* buildEmployeesPage();
    QWidget* buildShiftsPage();
    QWidget* buildSetupPage();
    QWidget* buildGeneralPage();
    QWidget* buildWebsitePage();
    QTableView* makeGrid(store::Cursor& cursor, std::vector<GridColumn> columns, bool readOnly, const char* hint,
                         std::optional<app::Place> menu);
    QPushButton* makeButton(const app::Command& command, QWidget* parent);
    void buildMenus();
    void pageChanged(int index);
    void postPendingEdits();

    app::Program& program_;
    QtServices services_;
    QTabWidget* pages_ = nullptr;
    QLabel* progressCaption_ = nullptr;
    QProgressBar* progressBar_ = nullptr;
    ResultLog* resultLog_ = nullptr;
    QWidget* mapView_ = nullptr;
    QLineEdit* mapAddress_ = nullptr;
    QVBoxLayout* mapArea_ = nullptr;
    QTextBrowser* website_ = nullptr;
    std::map<app::Place, QMenu*> menus_;
    std::map<std::string, QPushButton*> buttons_;
    QPushButton* cancelDownload_ = nullptr;
    bool closeAfterDownload_ = false; ///< Exit was answered Yes while a download ran
    std::map<std::string, QTableView*> grids_;

    // Setup page
    QLineEdit* minutesBreak_ = nullptr;
    QLineEdit* minHours_ = nullptr;
    QLineEdit* vroeg_ = nullptr;
    QLineEdit* laat_ = nullptr;
    QLineEdit* earlyMinutes_ = nullptr;
    QLineEdit* maxDistance_ = nullptr;
    OverviewPage* overview_ = nullptr;
    CursorModel* clockingsModel_ = nullptr;
    std::function<std::optional<CursorModel::Mark>(const store::Record&, const std::string&)> farMark_;
    std::unique_ptr<registers::FarClockings> far_; ///< null while MAX_DISTANCE is 0 or no number
    QLineEdit* lateMinutes_ = nullptr;
    QLineEdit* speling_ = nullptr;
    QComboBox* flexi_ = nullptr;
    QLineEdit* latitude_ = nullptr;
    QLineEdit* longitude_ = nullptr;
    QLineEdit* number_ = nullptr;
    // Period page
    QDateEdit* startDate_ = nullptr;
    QDateEdit* endDate_ = nullptr;
    QDateEdit* newEndDate_ = nullptr;
    QComboBox* payPeriod_ = nullptr;
    QComboBox* twoShift_ = nullptr;
    QComboBox* threeShift_ = nullptr;
    // Filter strips: from/to employee, from/to period
    QLineEdit* detailFilter_[4] = {};
    QLineEdit* summariesFilter_[4] = {};

    int previousPage_ = 0;
    bool busy_ = false;
    bool exitRequested_ = false;  ///< "Exit" or the window's close button while busy
    bool closeRequested_ = false; ///< the running command closes the window when it ends
    bool loading_ = false;
    bool closed_ = false;
};

} // namespace window
