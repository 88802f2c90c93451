// The window while a download runs: "Cancel download", and Exit asking whether to cancel.
// The server sends the first bytes of the file and then stalls, so the download would run
// for its whole timeout without a cancel.

#include <QApplication>
#include <QPushButton>
#include <QtTest>

#include <csignal>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "app/commands.h"
#include "app/program.h"
#include "app/window/formmain.h"
#include "app/window/resultlog.h"
#include "programs.h"
#include "support/process.h"
#include "support/testsupport.h"

namespace fs = std::filesystem;

// Qt Test fixture in which each test gets a fresh temp home, a local server that sends the first
// 40 bytes of a 200-byte file and then stalls, a started program and its main window, already
// shown.
class WindowDownloadTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::TempDir> dir_;
    std::unique_ptr<testsupport::StallingFtpServer> server_;
    std::unique_ptr<app::Program> program_;
    std::unique_ptr<window::TFormMain> form_;

    // The partial file the download writes into the home folder while the transfer runs; after a
    // cancel it must be gone.
    fs::path part() const { return dir_->path() / "acme_2024410_1.dat.part"; }

    // True as soon as any file with the .dat extension is in the home folder; a cancelled download
    // must leave none behind.
    bool anyDatedFile() const
    {
        for (const auto& e : fs::directory_iterator(dir_->path()))
            if (e.path().extension() == ".dat")
                return true;
        return false;
    }

    // Looks for an exact whole-line match among the lines the Result log already holds, so lines
    // still waiting in a batch are not seen.
    bool resultHas(const QString& text) const
    {
        window::ResultLog* log = form_->resultLog();
        for (int i = 0; i < log->lineCount(); ++i)
            if (log->line(i) == text)
                return true;
        return false;
    }

    /// Starts the download and waits until its first bytes are on disk.
    void startStalledDownload()
    {
        // The command returns while the stalled transfer goes on, so the cancel button must
        // already be showing at this point.
        form_->run(*app::findCommand("Downloadfromwebserver1Click"));
        QVERIFY(!form_->cancelDownloadButton()->isHidden());
        // 40 is the byte count the server sends before it stalls, so this waits for the transfer
        // to reach the stall; QTRY keeps the event loop running for up to 5 s.
        QTRY_VERIFY_WITH_TIMEOUT(fs::exists(part()) && fs::file_size(part()) == 40, 5000);
    }

private slots:
    void init()
    {
        dir_ = std::make_unique<testsupport::TempDir>();
        // The source is larger than the 40 bytes the server sends, so the download can never
        // complete by itself.
        testsupport::writeFile(dir_->path() / "acme.txt", std::string(200, 'x'));
        server_ = std::make_unique<testsupport::StallingFtpServer>((dir_->path() / "acme.txt").string(), 40);
        // Points the program at the local server's port; with Timeout=60 only a cancel can end the
        // download within the test's 5 s waits.
        testsupport::writeFile(dir_->path() / "WebServer.ini",
                               "[WebServer]\nGroup=acme\nHost=127.0.0.1\nPort=" + std::to_string(server_->port())
                                   + "\nUser=u\nPassword=p\nSiteFolder=s\nTimeout=60\n");
        program_ = testsupport::startedProgram(dir_->path(), core::encodeDate(2024, 4, 10), false);
        form_ = std::make_unique<window::TFormMain>(*program_);
        program_->FormShow();
        form_->loadFields();
        form_->show();
    }

    void cleanup()
    {
        // Torn down in the reverse order of creation: the form holds a reference to the program,
        // so it goes first.
        form_.reset();
        program_.reset();
        server_.reset();
        dir_.reset();
    }

    void cancelEndsTheDownloadAndKeepsNoFile()
    {
        startStalledDownload();
        QTest::mouseClick(form_->cancelDownloadButton(), Qt::LeftButton);
        // The cancel takes effect in the background, so the test waits until no service is running
        // before it checks the outcome.
        QTRY_COMPARE_WITH_TIMEOUT(form_->services().running(), 0, 5000);
        // Result lines reach the log in batches; flushing makes the cancellation line visible to
        // resultHas.
        form_->services().flushResult();
        QVERIFY(resultHas("Download cancelled: no file was kept"));
        QVERIFY(form_->cancelDownloadButton()->isHidden());
        QVERIFY(!fs::exists(part()));
        QVERIFY(!anyDatedFile());
        QVERIFY(form_->isVisible());
    }

    void exitDuringADownloadAsksAndCancels()
    {
        startStalledDownload();
        QStringList asked;
        bool answer = false;
        // One hook serves both closes: it records each question and returns whatever `answer`
        // holds at that moment.
        form_->services().answerQuestion = [&](const std::string& q) {
            asked << QString::fromStdString(q);
            return answer;
        };
        // No: the download goes on and the window stays.
        form_->close();
        QCOMPARE(asked, QStringList{"A download is still running. Cancel it and close the program?"});
        QVERIFY(form_->isVisible());
        // Answering No leaves the download running.
        QCOMPARE(form_->services().running(), 1);
        // Yes: the download ends, and then the window closes and saves the settings.
        answer = true;
        form_->close();
        // Answering Yes lets the download end first, so the window closes some time later.
        QTRY_VERIFY_WITH_TIMEOUT(!form_->isVisible(), 5000);
        QCOMPARE(form_->services().running(), 0);
        // Closing the window writes the settings file into the home folder.
        QVERIFY(fs::exists(dir_->path() / "SetupValues.ini"));
        QVERIFY(!fs::exists(part()));
        QVERIFY(!anyDatedFile());
    }
};

int main(int argc, char** argv)
{
    // Qt requires this attribute to be set before the application object is created.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    WindowDownloadTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "window_download_test.moc"
