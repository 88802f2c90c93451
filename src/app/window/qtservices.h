#pragma once

#include <QElapsedTimer>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "app/window/fileicons.h"
#include "core/services.h"

class QMessageBox;

namespace window {

class TFormMain;

/// The window's caption, also the title of its boxes.
inline constexpr const char* kWindowCaption = "TALLIX SERVER - Tallix Server";

/// Makes a box wide enough for the window's caption in its title bar: the window manager
/// cuts a title that is wider than the box ("TALLIX ... x Server").
void fitTitle(QMessageBox& box);

/// The window's services to the logic: boxes, the bottom strip, the "Result" log, pages and
/// file dialogs. Tests may answer the boxes and dialogs through the hooks instead.
class QtServices : public core::WindowServices {
public:
    explicit QtServices(TFormMain& window) : window_(window) {}

    std::function<bool(const std::string&)> answerQuestion;
    std::function<void(const std::string&)> seeMessage;
    std::function<std::optional<std::filesystem::path>(const std::string&)> chooseOpenFile;
    std::function<std::optional<std::filesystem::path>(SaveDialog)> chooseSaveFile;

    bool question(const std::string& text) override;
    void message(const std::string& text) override;
    void setProgressCaption(const std::string& text) override;
    void setProgressRange(int minimum, int maximum, int step) override;
    void setProgressPosition(int position) override;
    void stepProgress() override;
    void repaint() override;
    void clearResult() override;
    void appendResult(const std::string& line) override;
    void appendResult(const std::string& line, const core::ResultPlace& place) override;
    void showPage(const std::string& name) override;
    std::optional<std::filesystem::path> openFileIn(const std::string& title,
                                                    const std::filesystem::path& folder) override;
    std::optional<std::filesystem::path> openFile(const std::string& title) override;
    std::optional<std::filesystem::path> saveFile(SaveDialog dialog) override;
    void fieldsChanged() override;
    void showMap(const std::string& url) override;
    void closeWindow() override;
    void runInBackground(std::function<void()> work, std::function<void()> done) override;
    /// Background tasks that have not reported back yet.
    int running() const { return running_; }
    /// Shows the Result lines held back since the last repaint.
    void flushResult();

private:
    TFormMain& window_;
    void showProgress();

    int step_ = 1;
    int position_ = 0;              ///< where the bar stands, shown at most every 40 ms
    QElapsedTimer progressShown_;   ///< since the bar last showed the position
    QElapsedTimer eventsDelivered_; ///< since a repaint last delivered the window's events
    int running_ = 0;
    std::map<SaveDialog, std::string> lastSaved_;
    std::string lastOpenFolder_;
    NameOnlyIconProvider icons_; ///< the file dialogs' icons, decided without opening files
};

} // namespace window
