// The user's screenshot from the Window menu and the pictures taken at idle
// points, switched on by the suite setting SCREENSHOT_ON_IDLE.
#include "screenshots/screenshot.h"
#include "screenshots/userscreenshots.h"

#include "common/mainwindow/mainwindow.h"
#include "common/utils/suiteenv.h"
#include "debugger/session/idlewatcher.h"
#include "debugger/session/vprocess.h"

#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

const char *const settingNames[] = {"KIV_SCREENSHOT_ON_IDLE", "LUM_SCREENSHOT_ON_IDLE",
                                    "ZORVANE_SCREENSHOT_ON_IDLE", "STRIX_SCREENSHOT_ON_IDLE"};

void clearSetting()
{
    for (const char *name : settingNames)
        qunsetenv(name);
    discardEnvCache();
}

// One switch of the watcher from busy to idle.
void busyThenIdle(IdleWatcher &watcher)
{
    VProcess::setRunning(ProcessSet(0), true);
    watcher.updateNow();
    VProcess::setRunning(ProcessSet(0), false);
    watcher.updateNow();
}

QStringList *warnings = nullptr;

void captureWarning(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type == QtWarningMsg && warnings)
        warnings->append(text);
}

} // namespace

class tst_IdleScreenshots : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void cancelledDialogWritesNothing();
    void chosenFileGetsTheWindow();
    void picturesAtIdleSwitches();
    void firstSetVariableDecides();
    void failedSaveSwitchesOff();

private:
    QTemporaryDir mDir;
    std::unique_ptr<QWidget> mWindow;
};

void tst_IdleScreenshots::init()
{
    clearSetting();
    qputenv("STRIX_IDLE_DELAY", "0");
    discardEnvCache();
    mWindow = std::make_unique<QWidget>();
    mWindow->resize(120, 90);
    mWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(mWindow.get()));
    Screenshot::setMainWindow(mWindow.get());
}

void tst_IdleScreenshots::cleanup()
{
    clearSetting();
    qunsetenv("STRIX_IDLE_DELAY");
    discardEnvCache();
    mWindow.reset();
    VProcess::destroy();
}

void tst_IdleScreenshots::cancelledDialogWritesNothing()
{
    MainWindow *window = MainWindow::getWindow();
    window->show();
    {
        UserScreenshots screenshots(window, nullptr);
        screenshots.take();
    }
    auto *dialog = window->findChild<QFileDialog *>(QStringLiteral("SaveScreenshotDialog"));
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Save Screenshot"));
    dialog->setDirectory(mDir.path());
    dialog->reject();
    QCOMPARE(QDir(mDir.path()).entryList(QDir::Files), QStringList());
    MainWindow::destroyWindow();
}

void tst_IdleScreenshots::chosenFileGetsTheWindow()
{
    MainWindow *window = MainWindow::getWindow();
    window->resize(200, 150);
    window->show();
    {
        UserScreenshots screenshots(window, nullptr);
        screenshots.take();
    }
    auto *dialog = window->findChild<QFileDialog *>(QStringLiteral("SaveScreenshotDialog"));
    QVERIFY(dialog);
    const QString file = mDir.filePath(QStringLiteral("mine.png"));
    emit dialog->fileSelected(file);
    QCOMPARE(QImage(file).size(), QSize(200, 150));
    dialog->reject();
    MainWindow::destroyWindow();
}

void tst_IdleScreenshots::picturesAtIdleSwitches()
{
    const QString prefix = mDir.filePath(QStringLiteral("x"));
    qputenv("LUM_SCREENSHOT_ON_IDLE", prefix.toUtf8());
    discardEnvCache();
    IdleWatcher watcher;
    Screenshot::takeAtIdle(&watcher);
    busyThenIdle(watcher);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(prefix + QStringLiteral("-0.png")), 5000);
    busyThenIdle(watcher);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(prefix + QStringLiteral("-1.png")), 5000);
    QCOMPARE(QImage(prefix + QStringLiteral("-0.png")).size(), QSize(120, 90));
    QCOMPARE(Screenshot::screenshotId(), 2);
}

void tst_IdleScreenshots::firstSetVariableDecides()
{
    const QString prefix = mDir.filePath(QStringLiteral("off"));
    qputenv("KIV_SCREENSHOT_ON_IDLE", "off");
    qputenv("STRIX_SCREENSHOT_ON_IDLE", prefix.toUtf8());
    discardEnvCache();
    const int before = Screenshot::screenshotId();
    Screenshot::takeScreenshotIfEnabled();
    QCOMPARE(Screenshot::screenshotId(), before);
    QCOMPARE(QDir(mDir.path()).entryList({QStringLiteral("off*")}, QDir::Files), QStringList());
}

void tst_IdleScreenshots::failedSaveSwitchesOff()
{
    const QString prefix = mDir.filePath(QStringLiteral("missing/x"));
    qputenv("STRIX_SCREENSHOT_ON_IDLE", prefix.toUtf8());
    discardEnvCache();
    const int before = Screenshot::screenshotId();
    QStringList seen;
    warnings = &seen;
    const QtMessageHandler previous = qInstallMessageHandler(captureWarning);
    Screenshot::takeScreenshotIfEnabled();
    Screenshot::takeScreenshotIfEnabled();
    qInstallMessageHandler(previous);
    warnings = nullptr;
    // One warning, and the program goes on.
    QCOMPARE(seen, QStringList {QStringLiteral("Couldn't save %1-%2.png").arg(prefix).arg(before)});
    QCOMPARE(Screenshot::screenshotId(), before);
}

QTEST_MAIN(tst_IdleScreenshots)
#include "tst_idlescreenshots.moc"
