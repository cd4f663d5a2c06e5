// The user's screenshot from the Window menu and the pictures taken at idle
// points, switched on by the suite setting SCREENSHOT_ON_IDLE.
#include "screenshots/screenshot.h"
#include "screenshots/tests/scenetestmain.h"
#include "screenshots/userscreenshots.h"

#include "common/mainwindow/mainwindow.h"
#include "common/startup/zorvanetool.h"
#include "common/utils/suiteenv.h"
#include "common/widgets/tests/modalanswer.h"
#include "debugger/session/idlewatcher.h"
#include "debugger/session/vprocess.h"

#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// A value left under any of these four names could decide a test, so clearSetting() removes them
// all, both before and after each test.
const char *const settingNames[] = {"KIV_SCREENSHOT_ON_IDLE", "LUM_SCREENSHOT_ON_IDLE",
                                    "ZORVANE_SCREENSHOT_ON_IDLE", "STRIX_SCREENSHOT_ON_IDLE"};

void clearSetting()
{
    for (const char *name : settingNames)
        qunsetenv(name);
    // Settings are read through a cache, so each change these tests make to the environment is
    // followed by this call; without it an earlier value could still be seen.
    discardEnvCache();
}

// One switch of the watcher from busy to idle.
void busyThenIdle(IdleWatcher &watcher)
{
    // The watcher is updated after each change so that it sees both states. With one update at the
    // end it would find only the idle state and no switch.
    VProcess::setRunning(ProcessSet(0), true);
    watcher.updateNow();
    VProcess::setRunning(ProcessSet(0), false);
    watcher.updateNow();
}

// A Qt message handler is a plain function and cannot capture a list, so captureWarning() finds
// its target here. While this is null, warnings are dropped. It points to a test's local list and
// has to be nulled before that list goes.
QStringList *warnings = nullptr;

class NamedTool : public ZorvaneTool
{
public:
    // The texts expected in unwritableFileTellsTheUser_data() begin with this name, so the two
    // change together.
    QString getFriendlyName() const override { return QStringLiteral("Strix Profiler"); }
};

// The save dialog as the user meets it: its title and filters are recorded,
// the name is typed into it and accepted.
void typeIntoSaveDialog(QObject *context, const QString &name, QString *title = nullptr,
                        QStringList *filters = nullptr)
{
    // This only registers the answer; the dialog opens later, in take(). The lambda therefore
    // copies the name and the two pointers, and the strings they point to must live until the
    // dialog has been answered.
    answerNextModal<QFileDialog>(context, [name, title, filters](QFileDialog *dialog) {
        if (title)
            *title = dialog->windowTitle();
        if (filters)
            *filters = dialog->nameFilters();
        chooseFileInDialog(dialog, name);
        // QFileDialog::accept() is protected, so the call goes through QDialog, where it is
        // public. It is virtual, so the file dialog's own checks, such as the question about
        // replacing a file, still run.
        static_cast<QDialog *>(dialog)->accept();
    });
}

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
    void chosenFileGetsTheWindow_data();
    void chosenFileGetsTheWindow();
    void existingFileReplacedOnlyWhenAsked();
    void unwritableFileTellsTheUser_data();
    void unwritableFileTellsTheUser();
    void picturesAtIdleSwitches();
    void firstSetVariableDecides();
    void failedSaveSwitchesOff();

private:
    // One folder serves all the tests. Those that list it whole need it empty beforehand, so the
    // dialog tests remove what they save. picturesAtIdleSwitches() leaves its pictures behind, and
    // the tests after it do not list the whole folder.
    QTemporaryDir mDir;
    std::unique_ptr<QWidget> mWindow;
};

void tst_IdleScreenshots::init()
{
    clearSetting();
    qputenv("STRIX_IDLE_DELAY", "0");
    discardEnvCache();
    mWindow = std::make_unique<QWidget>();
    // picturesAtIdleSwitches() expects a picture of exactly this size.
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
    // Screenshot does not own the window; once it is deleted here, Screenshot::mainWindow() gives
    // null until the next init().
    mWindow.reset();
    VProcess::destroy();
}

void tst_IdleScreenshots::cancelledDialogWritesNothing()
{
    MainWindow *window = MainWindow::getWindow();
    window->show();
    QString title;
    answerNextModal<QFileDialog>(this, [this, &title](QFileDialog *dialog) {
        title = dialog->windowTitle();
        // Points the dialog at the watched folder, so that a file saved despite the cancel would
        // show up in the listing below.
        dialog->setDirectory(mDir.path());
        dialog->reject();
    });
    {
        UserScreenshots screenshots(window, nullptr);
        screenshots.take();
    }
    QCOMPARE(title, QStringLiteral("Save Screenshot"));
    QCOMPARE(QDir(mDir.path()).entryList(QDir::Files), QStringList());
    MainWindow::destroyWindow();
}

void tst_IdleScreenshots::chosenFileGetsTheWindow_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("saved");
    QTest::newRow("bare name") << "usershot"
                               << "usershot.png";
    QTest::newRow("png name") << "usershot.png"
                              << "usershot.png";
    // The filter's suffix is the picture's format.
    QTest::newRow("other suffix") << "usershot.jpg"
                                  << "usershot.jpg.png";
}

void tst_IdleScreenshots::chosenFileGetsTheWindow()
{
    QFETCH(QString, typed);
    QFETCH(QString, saved);
    MainWindow *window = MainWindow::getWindow();
    window->resize(200, 150);
    window->show();
    QString title;
    QStringList filters;
    typeIntoSaveDialog(this, mDir.filePath(typed), &title, &filters);
    {
        UserScreenshots screenshots(window, nullptr);
        screenshots.take();
    }
    QCOMPARE(title, QStringLiteral("Save Screenshot"));
    QCOMPARE(filters, QStringList {QStringLiteral("Image files (*.png)")});
    // Comparing the whole listing catches a second file as well as a wrong name, for instance
    // usershot.jpg beside usershot.jpg.png.
    QCOMPARE(QDir(mDir.path()).entryList(QDir::Files), QStringList {saved});
    const QImage picture(mDir.filePath(saved), "PNG");
    QCOMPARE(picture.size(), QSize(200, 150));
    QVERIFY(QFile::remove(mDir.filePath(saved)));
    MainWindow::destroyWindow();
}

void tst_IdleScreenshots::existingFileReplacedOnlyWhenAsked()
{
    const QString file = mDir.filePath(QStringLiteral("old.png"));
    {
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly));
        // These bytes are no PNG, so if the file were kept, loading it below would give a null
        // image and not one of 160 by 120.
        old.write("old");
    }
    MainWindow *window = MainWindow::getWindow();
    window->resize(160, 120);
    window->show();
    QString question;
    // Typed without a suffix, yet the question must name old.png: the suffix is added before the
    // dialog looks for an existing file.
    typeIntoSaveDialog(this, mDir.filePath(QStringLiteral("old")));
    clickNextMessageBox(this, QMessageBox::Yes, &question);
    {
        UserScreenshots screenshots(window, nullptr);
        screenshots.take();
    }
    QCOMPARE(question, QStringLiteral("old.png already exists.\nDo you want to replace it?"));
    QCOMPARE(QImage(file, "PNG").size(), QSize(160, 120));
    QVERIFY(QFile::remove(file));
    MainWindow::destroyWindow();
}

void tst_IdleScreenshots::unwritableFileTellsTheUser_data()
{
    // The folder typed: "%1" stands for the test's own folder.
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("said");
    // A folder that is not there: not even root may write into it.
    QTest::newRow("missing folder")
        << "%1/missing"
        << "<p>Strix Profiler could not write the screenshot file <tt>\"usershot.png\"</tt>: "
           "the folder <tt>\"%1/missing\"</tt> does not exist.</p>";
    // There, but taking no files, whoever asks.
    QTest::newRow("folder taking no files")
        << "/proc"
        << "<p>Strix Profiler could not write the screenshot file <tt>\"usershot.png\"</tt>."
           "</p><p>Please ensure that the folder is writable and has room for the file.</p>";
}

void tst_IdleScreenshots::unwritableFileTellsTheUser()
{
    QFETCH(QString, folder);
    QFETCH(QString, said);
    // A plain replace leaves the /proc row, which has no %1, untouched, where QString::arg() would
    // warn about a missing place marker.
    folder.replace(QLatin1String("%1"), mDir.path());
    said.replace(QLatin1String("%1"), mDir.path());
    NamedTool tool;
    ZorvaneTool::setInitialToolForUnitTest_DoNotUseInProductionCode(&tool);
    MainWindow *window = MainWindow::getWindow();
    window->show();
    const QString typed = folder + QStringLiteral("/usershot");
    typeIntoSaveDialog(this, typed);
    QString title;
    QString text;
    // Starts as a value other than the expected one, so the check for Critical passes only if the
    // box was really shown and read.
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QWidget *boxParent = nullptr;
    answerNextModal<QMessageBox>(this, [&](QMessageBox *box) {
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        boxParent = box->parentWidget();
        box->button(QMessageBox::Ok)->click();
    });
    {
        UserScreenshots screenshots(window, nullptr);
        screenshots.take();
    }
    // The tool is a local object, so its registration is taken back before it goes out of scope.
    ZorvaneTool::setInitialToolForUnitTest_DoNotUseInProductionCode(nullptr);
    QCOMPARE(title, QStringLiteral("Could not save screenshot"));
    QCOMPARE(text, said);
    QCOMPARE(icon, QMessageBox::Critical);
    QCOMPARE(boxParent, static_cast<QWidget *>(window));
    // Directories are listed too, so creating the missing folder would also fail the test.
    QCOMPARE(QDir(mDir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    // The window is still there, and the next picture is taken.
    const QString next = mDir.filePath(QStringLiteral("after"));
    typeIntoSaveDialog(this, next);
    {
        UserScreenshots screenshots(window, nullptr);
        screenshots.take();
    }
    QVERIFY(QFile::exists(next + QStringLiteral(".png")));
    QVERIFY(QFile::remove(next + QStringLiteral(".png")));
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
    // The picture may come after updateNow() has returned, so the file is polled for. Waiting here
    // before the second switch ties each switch to its own picture.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(prefix + QStringLiteral("-0.png")), 5000);
    busyThenIdle(watcher);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(prefix + QStringLiteral("-1.png")), 5000);
    QCOMPARE(QImage(prefix + QStringLiteral("-0.png")).size(), QSize(120, 90));
    // The id is the number the next picture gets: after x-0.png and x-1.png it is 2. The count
    // outlives a test, so this one relies on no numbered picture having been saved earlier in the
    // run; the later tests compare with a value read beforehand.
    QCOMPARE(Screenshot::screenshotId(), 2);
}

void tst_IdleScreenshots::firstSetVariableDecides()
{
    const QString prefix = mDir.filePath(QStringLiteral("off"));
    qputenv("KIV_SCREENSHOT_ON_IDLE", "off");
    // A usable prefix under a second name: if it were consulted despite the "off" above, a file
    // starting with "off" would appear and the id would move on.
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
    // The second call must stay silent, since the failed save has switched the pictures off;
    // otherwise the list would hold two warnings.
    Screenshot::takeScreenshotIfEnabled();
    // Restored before the comparisons, because a failing QCOMPARE returns at once and would leave
    // the handler installed with a pointer to a dead list.
    qInstallMessageHandler(previous);
    warnings = nullptr;
    // One warning, and the program goes on.
    QCOMPARE(seen, QStringList {QStringLiteral("Couldn't save %1-%2.png").arg(prefix).arg(before)});
    // A failed save uses up no number: if the id was 2, the warning names x-2.png and the id is
    // still 2.
    QCOMPARE(Screenshot::screenshotId(), before);
}

SCENE_TEST_MAIN(tst_IdleScreenshots)
#include "tst_idlescreenshots.moc"
