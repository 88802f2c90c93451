#include "app/window/qtservices.h"

#include <QApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QTabWidget>
#include <QThreadPool>
#include <QTreeView>

#include "app/program.h"
#include "app/window/formmain.h"
#include "app/window/resultlog.h"

namespace window {

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

/// Gives a file dialog room for the names, sizes, types and dates of the listed files.
void sizeFileDialog(QFileDialog& dialog)
{
    dialog.resize(980, 540);
    if (auto* list = dialog.findChild<QTreeView*>("treeView")) {
        QHeaderView* header = list->header();
        header->resizeSection(0, 380);
        header->resizeSection(1, 100);
        header->resizeSection(2, 130);
        header->resizeSection(3, 170);
    }
}

} // namespace

void fitTitle(QMessageBox& box)
{
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (grid == nullptr)
        return;
    QFont title = box.font();
    title.setBold(true);
    // Room for the title bar's own buttons and margins as well.
    const int width = QFontMetrics(title).horizontalAdvance(box.windowTitle()) * 3 / 2 + 140;
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

bool QtServices::question(const std::string& text)
{
    flushResult();
    if (answerQuestion)
        return answerQuestion(text);
    QMessageBox box(QMessageBox::Information, kWindowCaption, q(text), QMessageBox::Yes | QMessageBox::No, &window_);
    box.setDefaultButton(QMessageBox::Yes);
    fitTitle(box);
    return box.exec() == QMessageBox::Yes;
}

void QtServices::message(const std::string& text)
{
    flushResult();
    if (seeMessage) {
        seeMessage(text);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, kWindowCaption, q(text), QMessageBox::Ok, &window_);
    fitTitle(box);
    box.exec();
}

void QtServices::setProgressCaption(const std::string& text) { window_.progressCaption()->setText(q(text)); }

void QtServices::setProgressRange(int minimum, int maximum, int step)
{
    QProgressBar* bar = window_.progressBar();
    bar->setRange(minimum, std::max(minimum, maximum));
    step_ = step;
    position_ = bar->value();
}

void QtServices::setProgressPosition(int position)
{
    position_ = position;
    showProgress();
}

void QtServices::stepProgress()
{
    position_ = std::min(window_.progressBar()->maximum(), position_ + step_);
    showProgress();
}

void QtServices::showProgress()
{
    // QProgressBar paints itself at once whenever its picture changes: a pass that steps
    // once per employee on a big site would spend more time painting the bar than working.
    // The bar shows the position at most every 40 ms, and at once at its two ends.
    QProgressBar* bar = window_.progressBar();
    if (bar->value() == position_)
        return;
    if (position_ <= bar->minimum() || position_ >= bar->maximum() || !progressShown_.isValid()
        || progressShown_.elapsed() >= 40) {
        bar->setValue(position_);
        progressShown_.start();
    }
}

void QtServices::repaint()
{
    flushResult();
    // Twenty-five times a second is enough to keep the window alive; a pass that asks for a
    // repaint at every row would otherwise spend its time painting.
    if (eventsDelivered_.isValid() && eventsDelivered_.elapsed() < 40)
        return;
    showProgress();
    // Everything is delivered, the user's input too: the window's input filter drops what
    // was meant for the main window while a command runs, so that nothing is replayed later.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    eventsDelivered_.start();
}

void QtServices::clearResult() { window_.resultLog()->clear(); }

void QtServices::appendResult(const std::string& line)
{
    // A processing run can log millions of lines: the log keeps them at once, and they
    // reach the page at each repaint and when the command ends.
    window_.resultLog()->appendLine(line);
}

void QtServices::appendResult(const std::string& line, const core::ResultPlace& place)
{
    window_.resultLog()->appendLine(line, place);
}

void QtServices::flushResult() { window_.resultLog()->showNewLines(); }

void QtServices::showPage(const std::string& name)
{
    QTabWidget* pages = window_.pages();
    for (int i = 0; i < pages->count(); ++i)
        if (pages->tabText(i) == q(name)) {
            pages->setCurrentIndex(i);
            return;
        }
}

std::optional<std::filesystem::path> QtServices::openFile(const std::string& title)
{
    return openFileIn(title, lastOpenFolder_.empty() ? window_.program().path() : lastOpenFolder_);
}

std::optional<std::filesystem::path> QtServices::openFileIn(const std::string& title,
                                                            const std::filesystem::path& folder)
{
    if (chooseOpenFile)
        return chooseOpenFile(title);
    // Every file is listed: the clock data comes as .txt, .dat or whatever a device writes.
    QFileDialog dialog(&window_, q(title), q(folder.string()), "All files (*)");
    dialog.setIconProvider(&icons_);
    sizeFileDialog(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix("csv");
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    const std::filesystem::path chosen = dialog.selectedFiles().first().toStdString();
    lastOpenFolder_ = chosen.parent_path().string();
    return chosen;
}

std::optional<std::filesystem::path> QtServices::saveFile(SaveDialog kind)
{
    if (chooseSaveFile)
        return chooseSaveFile(kind);
    const bool employees = kind == SaveDialog::EmployeeFile;
    QFileDialog dialog(&window_, employees ? "Export Employee File" : "Save");
    dialog.setIconProvider(&icons_);
    sizeFileDialog(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    const bool pdf = std::string(defaultExtension(kind)) == "pdf";
    dialog.setNameFilter(pdf ? "PDF files (*.pdf);;All files (*)" : "CSV files (*.csv);;All files (*)");
    dialog.setDefaultSuffix(defaultExtension(kind));
    const auto last = lastSaved_.find(kind);
    if (last != lastSaved_.end()) {
        dialog.selectFile(q(last->second));
    } else {
        dialog.setDirectory(q(window_.program().path()));
        dialog.selectFile(proposedName(kind));
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    const std::string chosen = dialog.selectedFiles().first().toStdString();
    lastSaved_[kind] = chosen;
    return std::filesystem::path(chosen);
}

void QtServices::fieldsChanged() { window_.loadFields(); }

void QtServices::showMap(const std::string& url) { window_.setMapAddress(q(url)); }

void QtServices::runInBackground(std::function<void()> work, std::function<void()> done)
{
    ++running_;
    window_.backgroundChanged();
    QThreadPool::globalInstance()->start([this, work = std::move(work), done = std::move(done)] {
        work();
        // The report runs on the window's thread; this thread waits until it is done.
        QMetaObject::invokeMethod(
            &window_,
            [this, &done] {
                --running_;
                try {
                    done();
                } catch (const std::exception& e) {
                    window_.showError(QString::fromUtf8(e.what()));
                }
                window_.backgroundChanged();
            },
            Qt::BlockingQueuedConnection);
    });
}

void QtServices::closeWindow() { window_.closeAfterCommand(); }

} // namespace window
