/*
 * Drives a real LUMMainGUI with generated profiles and checks what its report commands leave
 * behind: files on disk, message boxes, the status bar and the URLs handed to the desktop. The
 * process-wide parts are set up once, while the window, its configuration and its tool are built
 * and torn down around each test. Each test hands its profile over through explore(), which waits
 * until the selection has finished building. With workers on, explore() also holds the report
 * conversion at mGate, so a test can act while the report is pending and then release the gate,
 * cancel the wait or destroy the profile. Expected bytes are rendered from the selection's own
 * yardstick or taken from an earlier export, so no reference reports are stored.
 */
#include "profiler/mainwindow/lummaingui.h"

#include "common/config/kivconfig.h"
#include "common/errors/boxes/guiexceptionhandler.h"
#include "common/mainwindow/mainwindow.h"
#include "common/portal/portal.h"
#include "common/startup/zorvanetool.h"
#include "common/widgets/tests/modalanswer.h"
#include "profiler/analysis/gui/programdetailsdialog.h"
#include "profiler/categories/multisamplepsvmodelprogress.h"
#include "profiler/session/lumargparser.h"
#include "profiler/timelines/profilerdataselection.h"
#include "report/model/defaultmetrics.h"
#include "report/render/yardstick.h"
#include "testing/copytree.h"
#include "testing/envsetting.h"
#include "testing/inprocessportal.h"
#include "testing/profilegenerator.h"
#include "testing/zorvaneglobalsfixture.h"

#include <QDesktopServices>
#include <QDirIterator>
#include <QFileDialog>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QSemaphore>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <memory>

namespace {

// Adds nothing to ZorvaneTool; init() needs an instance that it can install both as the profiler
// tool and as the current tool.
class ProfilerStandIn : public ZorvaneTool
{
};

// A file that is missing or can't be opened reads as an empty array, just like an empty file. A
// comparison that could succeed on two empty arrays therefore needs its own check that the
// expected bytes are not empty.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Looks through the children of the main window, hidden boxes included, and returns "title|text"
// for those with the given icon. A box that was shown and then hidden still counts. The bar lets a
// test tie an expected text to the start of the message.
QStringList boxTexts(QMessageBox::Icon icon)
{
    QStringList texts;
    for (QMessageBox *box : MainWindow::getWindow()->findChildren<QMessageBox *>()) {
        if (box->icon() == icon)
            texts << box->windowTitle() + QLatin1Char('|') + box->text();
    }
    return texts;
}

} // namespace

// What the browser was asked to open.
class BrowserRecorder : public QObject
{
    Q_OBJECT

public:
    // Kept in the order of the calls; init() empties it, because the recorder lives as long as the
    // test object.
    QList<QUrl> opened;

public slots:
    // Qt calls this slot by the name given to setUrlHandler, so renaming it means changing the
    // string in initTestCase() too.
    void open(const QUrl &url) { opened << url; }
};

// The window's summary reports: the browser page rendered once per
// profile, the text page, the export by file name and an old profile.
class TestLUMMainGUIReports : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the private slots in the order declared here, feeds each test from the slot of
    // the same name ending in _data, and treats these first four names as its set-up and tear-down
    // hooks.
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void textSuffixWritesExactlyThatFile();
    void unknownSuffixWritesTheFirstOutputBesideIt();
    void failedWriteIsReported_data();
    void failedWriteIsReported();
    void refusedPartialIsToldInTheWindow();
    void definitionErrorKeepsTheSession_data();
    void definitionErrorKeepsTheSession();
    void browserPageIsRenderedOnce();
    void textViewShowsTheReportPage();
    void oldProfileWarnsAndWritesNothing();
    void exportAsksForTheName_data();
    void exportAsksForTheName();
    void completedNameIsAskedAboutBeforeItIsReplaced_data();
    void completedNameIsAskedAboutBeforeItIsReplaced();
    void commandsWaitForTheConversion();
    void cancelledWaitRunsNothing();
    void profileGoesDuringTheConversion();
    void workerReportReadsAsTheSelectionsOwn();

private:
    // The explored profile; on workers its report waits for mGate.
    void explore(int fileVersion = 0, bool onWorkers = false);
    // Null when the window has no such dialog. A dialog that is only hidden is still found, so
    // waiting for null means waiting until it has been deleted.
    QProgressDialog *progressDialog() const;

    std::unique_ptr<ZorvaneGlobalsFixture> mGlobals;
    std::unique_ptr<EnvSetting> mPartialReports;
    std::unique_ptr<QTemporaryDir> mConfigDir;
    std::unique_ptr<KIVConfig> mConfig;
    std::unique_ptr<LUMArgParser> mParser;
    std::unique_ptr<LUMMainGUI> mLogic;
    // Owned by the test; the window is given only a raw pointer. It has to be withdrawn with
    // resetProfilerData() before this is replaced, except where a test destroys it on purpose.
    std::unique_ptr<ProfilerData> mProfile;
    BrowserRecorder mBrowser;
    // Each permit lets one progress report of the worker pass.
    QSemaphore mGate;
    ProfilerStandIn mTool;
    ZorvaneTool *mPreviousTool = nullptr;
};

void TestLUMMainGUIReports::initTestCase()
{
    Portal::setLocalPortal(new InProcessPortal);
    mGlobals = std::make_unique<ZorvaneGlobalsFixture>();
    QVERIFY(mGlobals->isValid());
    // Held for the whole run, so that a value in the caller's environment doesn't bring partial
    // reports into the tests. Two tests put their own value over it for a while.
    mPartialReports = std::make_unique<EnvSetting>("STRIX_PARTIAL_REPORT_SOURCE", QByteArray());
    // The definitions are copied into the fixture's installation, so a test can rename the folder
    // there without touching the source tree.
    QVERIFY(copyTree(QStringLiteral(YARDSTICKS_SOURCE_DIR),
                     QDir(mGlobals->installPath()).filePath(QStringLiteral("yardsticks"))));
    // Only URLs of the file scheme are diverted, which is the scheme of the rendered pages; no
    // real browser starts for them.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &mBrowser, "open");
}

void TestLUMMainGUIReports::init()
{
    mPreviousTool = ZorvaneTool::currentTool();
    // The tool is in place before the LUMMainGUI is constructed below, and the earlier current
    // tool is kept for cleanup() to put back.
    MainGUI::setProfilerToolInstance(&mTool);
    ZorvaneTool::setCurrentTool(&mTool);
    // Both configuration folders are new for each test, so settings saved by one test don't reach
    // the next.
    mConfigDir = std::make_unique<QTemporaryDir>();
    mConfig = std::make_unique<KIVConfig>(mConfigDir->filePath(QStringLiteral("system")),
                                          mConfigDir->filePath(QStringLiteral("user")));
    mParser = std::make_unique<LUMArgParser>(QStringList {QStringLiteral("strix")},
                                             Platform::Other);
    mParser->parseAll();
    mLogic = std::make_unique<LUMMainGUI>(*MainWindow::getWindow(), mParser.get());
    mLogic->init();
    mBrowser.opened.clear();
    // Drains permits left by the previous test. If a test released 1000 and its conversion used
    // 12, the remaining 988 would let the next worker straight through the gate.
    mGate.tryAcquire(mGate.available());
}

void TestLUMMainGUIReports::cleanup()
{
    // The order matters: the window lets go of the profile first, then the window logic goes, and
    // only then is the profile freed.
    if (mLogic)
        mLogic->resetProfilerData();
    mLogic.reset();
    mProfile.reset();
    // The message boxes and the progress dialog are looked up as children of this window, so the
    // next test needs a new one to count from zero.
    MainWindow::destroyWindow();
    mParser.reset();
    mConfig.reset();
    mConfigDir.reset();
    ZorvaneTool::setCurrentTool(mPreviousTool);
    MainGUI::setProfilerToolInstance(nullptr);
}

void TestLUMMainGUIReports::cleanupTestCase()
{
    // The handler refers to mBrowser, a member of this object, so it is taken out before the
    // object goes.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    mPartialReports.reset();
    mGlobals.reset();
}

// The profile passes through ProfileGenerator::readBack with fileVersion: 0 is what most tests
// use, while 1 gives a profile for which isYardstickCompatible() is false.
void TestLUMMainGUIReports::explore(int fileVersion, bool onWorkers)
{
    ProfileGenerator::Options options;
    options.target = QStringLiteral("/work/solver.x");
    mProfile = ProfileGenerator::readBack(*ProfileGenerator::profile(options), fileVersion);
    QVERIFY(mProfile);
    ProfilerDataSelection *selection = mLogic->profilerDataSelection();
    // Has to be decided before setProfilerData() below, which sets the building off; the same goes
    // for the connection to yardstickPending.
    selection->setWorkersEnabled(onWorkers);
    if (onWorkers) {
        // The conversion's worker starts once yardstickPending has been
        // emitted, so it meets this gate at its first progress report and
        // waits there until the test lets it go on or it is cancelled.
        connect(selection, &ProfilerDataSelection::yardstickPending, this,
                [this](MultiSamplePSVModelProgress *progress) {
                    // The direct connection makes the lambda run in the thread that emits, which
                    // is the worker. A default connection would queue it to the thread of this
                    // test object, and the wait would then block the GUI instead of the
                    // conversion.
                    connect(
                            progress, &MultiSamplePSVModelProgress::stageProgressUpdated, this,
                            [this, progress] {
                                // Waits at most 5 ms for a permit and then looks at the
                                // cancellation again, so a cancelled conversion gets out without
                                // any permit. One permit is spent for each progress report.
                                while (!progress->isCancelled() && !mGate.tryAcquire(1, 5)) {
                                }
                            },
                            Qt::DirectConnection);
                });
    }
    QVERIFY(mLogic->setProfilerData(mProfile.get(), nullptr));
    // Turns the event loop until the selection is built. With workers on, the report itself is
    // still pending at this point, because its worker stands at the gate.
    QTRY_VERIFY(!selection->isBuilding());
    if (onWorkers)
        QVERIFY(selection->isYardstickPending());
}

// Found by object name, so the string has to match the one the window gives its dialog.
QProgressDialog *TestLUMMainGUIReports::progressDialog() const
{
    return MainWindow::getWindow()->findChild<QProgressDialog *>(
            QStringLiteral("LUMMainGUI::yardstickProgressDialog"));
}

void TestLUMMainGUIReports::textSuffixWritesExactlyThatFile()
{
    explore();
    // Without workers the report exists as soon as explore() returns, so this test needs no
    // further wait.
    QVERIFY(mLogic->profilerDataSelection()->yardstick());
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("x.txt"));
    QVERIFY(mLogic->writeLocalYardstick(file));
    QByteArray expected;
    QCOMPARE(mLogic->profilerDataSelection()->yardstick()->generateAndWriteUsingCachedInfo(
                     expected, YardstickText),
             0);
    // Without this check an export that wrote nothing could match an empty rendering.
    QVERIFY(!expected.isEmpty());
    QCOMPARE(contents(file), expected);
    // The folder held nothing before, so this also shows that no second output was written next to
    // the text.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList {QStringLiteral("x.txt")});
}

void TestLUMMainGUIReports::unknownSuffixWritesTheFirstOutputBesideIt()
{
    explore();
    QTemporaryDir dir;
    // The name has no suffix that selects an output. The result is one file whose name starts with
    // "report_" and ends in ".html"; what stands between the two is left open.
    QVERIFY(mLogic->writeLocalYardstick(dir.filePath(QStringLiteral("report"))));
    const QStringList written = QDir(dir.path()).entryList(QDir::Files);
    QCOMPARE(written.size(), 1);
    QVERIFY2(written.first().startsWith(QStringLiteral("report_")), qPrintable(written.first()));
    // By file-name order the page comes before the text.
    QVERIFY(written.first().endsWith(QStringLiteral(".html")));
}

void TestLUMMainGUIReports::failedWriteIsReported_data()
{
    // Joined with "/x.txt" to form the path of the export, so "missing" becomes missing/x.txt
    // inside the temporary folder.
    QTest::addColumn<QString>("folder");
    // The reason the box gives; %1 the file, %2 its folder.
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing folder") << "missing"
                                    << "Unable to open file \"%1\": The folder %2 does not exist.";
    // A file where the folder should be is no missing folder.
    QTest::newRow("a file in its place") << "plain" << "Unable to open file \"%1\": ";
}

void TestLUMMainGUIReports::failedWriteIsReported()
{
    QFETCH(QString, folder);
    QFETCH(QString, reason);
    explore();
    QTemporaryDir dir;
    {
        // Creates an empty file named "plain", so that plain/x.txt leads through a file and can't
        // be opened, although something does exist at the folder's path.
        QFile plain(dir.filePath(QStringLiteral("plain")));
        QVERIFY(plain.open(QIODevice::WriteOnly));
    }
    const QString file = dir.filePath(folder + QStringLiteral("/x.txt"));
    QVERIFY(!mLogic->writeLocalYardstick(file));
    // The box may appear only after the failed call has returned, so the event loop gets time to
    // show it.
    QTRY_COMPARE(boxTexts(QMessageBox::Critical).size(), 1);
    const QString text = boxTexts(QMessageBox::Critical).first();
    // The bar from boxTexts() ties the reason to the beginning of the message. For "missing" the
    // whole message is known and has to end there; for "plain" only the beginning is fixed, as the
    // rest of the reason is left open.
    const QString expected = QStringLiteral("|") + reason.arg(file, dir.filePath(folder));
    if (folder == QLatin1String("missing")) {
        QVERIFY2(text.endsWith(expected), qPrintable(text));
    } else {
        QVERIFY2(text.contains(expected), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("does not exist")), qPrintable(text));
    }
    // The failed export must not leave a file under another name in the folder above.
    QVERIFY(QDir(dir.path()).entryList(QDir::Files) == QStringList {QStringLiteral("plain")});
}

// A partial report that the reader refuses after reading some of it is
// told in the window with the view mark, and the window's report is the
// one made without it.
void TestLUMMainGUIReports::refusedPartialIsToldInTheWindow()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("x.txt"));
    explore();
    QVERIFY(mLogic->writeLocalYardstick(file));
    // The text made without any partial report is the reference for the comparison at the end;
    // looking for "Compute:" makes sure it has real content.
    const QByteArray expected = contents(file);
    QVERIFY(expected.contains("Compute:"));
    QVERIFY(boxTexts(QMessageBox::Critical).isEmpty());
    // explore() is about to replace mProfile and so free the first profile; the window has to let
    // go of it before that.
    mLogic->resetProfilerData();

    const QString partials = dir.filePath(QStringLiteral("partials"));
    QVERIFY(QDir().mkpath(partials));
    // The document is well-formed XML, so it is refused for what it says and not for its syntax,
    // unlike the cut-off file in definitionErrorKeepsTheSession().
    QFile clash(QDir(partials).filePath(QStringLiteral("clash.xml")));
    QVERIFY(clash.open(QIODevice::WriteOnly));
    clash.write(
        "<partialReport xmlns=\"http://www.tavrel.com/2016/ZorvaneReports\" "
        "name=\"clash\"><summary>"
        "<entry id=\"overview.cpu.percent\" reportMetric=\"overview.cpu.percent\"/></summary>"
        "</partialReport>");
    clash.close();
    // Set before explore(), because the definition is read anew for each profile.
    const EnvSetting source("STRIX_PARTIAL_REPORT_SOURCE", partials.toLocal8Bit());
    explore();
    QTRY_COMPARE(boxTexts(QMessageBox::Critical).size(), 1);
    const QString told = boxTexts(QMessageBox::Critical).first();
    // The message names the file as a URL, followed by a line number that the test leaves open.
    QVERIFY2(told.contains(
                 QStringLiteral(
                     "error when appending partial report definition; error=Error in %1 at line ")
                     .arg(QUrl::fromLocalFile(clash.fileName()).toString())),
             qPrintable(told));
    QVERIFY2(told.endsWith(QStringLiteral("[VIEW MODE]")), qPrintable(told));
    // Removing the first export makes sure that the bytes compared below come from the second one.
    QVERIFY(QFile::remove(file));
    QVERIFY(mLogic->writeLocalYardstick(file));
    QCOMPARE(contents(file), expected);
}

void TestLUMMainGUIReports::definitionErrorKeepsTheSession_data()
{
    // The name selects the branch in breakIt: "installation", "setting", and any other value for
    // the broken user file.
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("told");
    QTest::newRow("installation without its report definitions")
        << QStringLiteral("installation") << QStringLiteral("error when loading report definition");
    QTest::newRow("partial report folder missing")
        << QStringLiteral("setting")
        << QStringLiteral("STRIX_PARTIAL_REPORT_SOURCE does not exist; location=");
    QTest::newRow("broken report file in the user's folder")
        << QStringLiteral("user")
        << QStringLiteral("error when appending partial report definition");
}

// A profile without its report is still a profile: the error is told and
// the session is not ended for it, which would close its sources.
void TestLUMMainGUIReports::definitionErrorKeepsTheSession()
{
    QFETCH(QString, fault);
    QFETCH(QString, told);
    QTemporaryDir dir;
    QDir install(mGlobals->installPath());
    const QString userReports
        = QDir(mGlobals->localConfigDir()).filePath(QStringLiteral("yardstick/reports"));
    // Declared outside breakIt so that the setting outlives the lambda and still holds for the
    // second explore().
    std::unique_ptr<EnvSetting> source;
    const auto breakIt = [&] {
        if (fault == QLatin1String("installation")) {
            QVERIFY(
                install.rename(QStringLiteral("yardsticks"), QStringLiteral("yardsticks.away")));
        } else if (fault == QLatin1String("setting")) {
            source = std::make_unique<EnvSetting>(
                "STRIX_PARTIAL_REPORT_SOURCE",
                dir.filePath(QStringLiteral("missing")).toLocal8Bit());
        } else {
            QVERIFY(QDir().mkpath(userReports));
            QFile broken(QDir(userReports).filePath(QStringLiteral("broken.xml")));
            QVERIFY(broken.open(QIODevice::WriteOnly));
            // The document stops inside a tag, so the parser itself fails on it.
            broken.write(
                "<partialReport xmlns=\"http://www.tavrel.com/2016/ZorvaneReports\" name=");
        }
    };
    // Undoes all three faults without asking which one was made: the rename is guarded, and
    // resetting an empty pointer or removing a folder that isn't there changes nothing.
    const auto mend = [&] {
        if (QDir(install.filePath(QStringLiteral("yardsticks.away"))).exists())
            install.rename(QStringLiteral("yardsticks.away"), QStringLiteral("yardsticks"));
        source.reset();
        QDir(userReports).removeRecursively();
    };
    // Runs on an early return from a failed check too. The installation and the user's folder
    // belong to the fixture shared by all tests, so a fault left there would break the ones that
    // follow.
    const auto mendAtTheEnd = qScopeGuard(mend);
    // Counts visible boxes only, unlike boxTexts(). After closeBoxes has hidden the first message,
    // the second round can again expect exactly one.
    const auto shownBoxes = [] {
        QStringList shown;
        for (QMessageBox *box : MainWindow::getWindow()->findChildren<QMessageBox *>()) {
            if (box->isVisible())
                shown << box->text();
        }
        return shown;
    };
    const auto closeBoxes = [] {
        for (QMessageBox *box : MainWindow::getWindow()->findChildren<QMessageBox *>())
            box->hide();
    };
    GuiExceptionHandler *handler = mLogic->exceptionHandler();
    QVERIFY(handler);

    breakIt();
    explore();
    // The selection still holds the profile although its report could not be defined.
    QCOMPARE(mLogic->profilerDataSelection()->currentProfilerData(), mProfile.get());
    QTRY_COMPARE(shownBoxes().size(), 1);
    const QString text = shownBoxes().first();
    QVERIFY2(text.contains(told), qPrintable(text));
    QVERIFY2(text.endsWith(QStringLiteral("[VIEW MODE]")), qPrintable(text));
    // Hidden boxes count here as well, so the fault was told once and not told and closed before.
    QCOMPARE(boxTexts(QMessageBox::Critical).size(), 1);
    QVERIFY(!handler->isRestartPending());
    QVERIFY(!handler->isRestartScheduled());
    closeBoxes();

    // Each profile reads the definition anew, so the next one tells the
    // fault again; the session still goes on.
    mLogic->resetProfilerData();
    // The fault is still in place, as mend runs only when the test ends.
    explore();
    QCOMPARE(mLogic->profilerDataSelection()->currentProfilerData(), mProfile.get());
    QTRY_COMPARE(shownBoxes().size(), 1);
    QVERIFY(!handler->isRestartPending());
    QVERIFY(!handler->isRestartScheduled());
    closeBoxes();
}

void TestLUMMainGUIReports::browserPageIsRenderedOnce()
{
    explore();
    mLogic->openHtmlYardstick();
    QTemporaryFile *page = mLogic->htmlYardstickFile();
    QVERIFY(page);
    QVERIFY(page->fileName().endsWith(QStringLiteral(".html")));
    QVERIFY(contents(page->fileName()).size() > 0);
    QCOMPARE(mBrowser.opened.size(), 1);
    QCOMPARE(mBrowser.opened.first().toLocalFile(), page->fileName());
    // A page already written is opened again as it is.
    {
        // The page is overwritten with a marker. Had the second command rendered the report again,
        // "seen" would be gone.
        QFile mark(page->fileName());
        QVERIFY(mark.open(QIODevice::WriteOnly | QIODevice::Truncate));
        mark.write("seen");
    }
    mLogic->openHtmlYardstick();
    QCOMPARE(contents(page->fileName()), QByteArray("seen"));
    QCOMPARE(mBrowser.opened.size(), 2);
    // A new explore phase makes a new page.
    emit mLogic->explorePhaseStarted();
    // The window has let go of the page, so the next openHtmlYardstick() can't reuse it.
    QVERIFY(!mLogic->htmlYardstickFile());
}

void TestLUMMainGUIReports::textViewShowsTheReportPage()
{
    explore();
    mLogic->openTxtYardstick();
    QVERIFY(mLogic->programDetailsDialog());
    // Only the appearance of the dialog is checked, not the text in it.
    QTRY_VERIFY(mLogic->programDetailsDialog()->isVisible());
}

void TestLUMMainGUIReports::oldProfileWarnsAndWritesNothing()
{
    explore(1);
    QVERIFY(!mProfile->isYardstickCompatible());
    mLogic->openHtmlYardstick();
    QVERIFY(!mLogic->htmlYardstickFile());
    QCOMPARE(mBrowser.opened.size(), 0);
    // No file is asked for: the warning comes first.
    mLogic->showExportToLocalHostYardstickDialog();
    const QStringList warnings = boxTexts(QMessageBox::Warning);
    // One warning from each of the two commands. Their title is the command's own, which is why
    // the first starts with "Open Yardstick" before the bar.
    QCOMPARE(warnings.size(), 2);
    QVERIFY(warnings.first().startsWith(QStringLiteral("Open Yardstick|This .lum file lacks")));
}

void TestLUMMainGUIReports::exportAsksForTheName_data()
{
    // The rows follow one rule: a suffix that belongs to a report format decides, even against the
    // chosen type, as with chosen.html under Text. Otherwise the type's suffix is appended and not
    // swapped in, so ys.data becomes ys.data.txt.
    QTest::addColumn<QString>("typed");
    // The type chosen in the dialog; empty: the one it opens with.
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("written");
    // A YardstickType carried as an int; the test casts it back.
    QTest::addColumn<int>("format");
    const QString text = QStringLiteral("Text (*.txt)");
    QTest::newRow("report suffix, first type")
            << "chosen.csv" << QString() << "chosen.csv" << int(YardstickCsv);
    QTest::newRow("report suffix, another type")
            << "chosen.html" << text << "chosen.html" << int(YardstickHtml);
    QTest::newRow("bare name, text") << "ys" << text << "ys.txt" << int(YardstickText);
    QTest::newRow("bare name, first type") << "ys" << QString() << "ys.html" << int(YardstickHtml);
    QTest::newRow("bare name, values")
            << "ys" << QStringLiteral("Comma-separated values (*.csv)") << "ys.csv"
            << int(YardstickCsv);
    QTest::newRow("other suffix, text") << "ys.data" << text << "ys.data.txt" << int(YardstickText);
}

void TestLUMMainGUIReports::exportAsksForTheName()
{
    QFETCH(QString, typed);
    QFETCH(QString, type);
    QFETCH(QString, written);
    QFETCH(int, format);
    explore();
    QTemporaryDir dir;
    const QString chosen = dir.filePath(typed);
    QString caption;
    // Has to be set up before the export command, which opens the modal dialog and returns only
    // after it has been answered.
    answerNextModal<QFileDialog>(this, [&caption, chosen, type](QFileDialog *dialog) {
        caption = dialog->windowTitle();
        if (!type.isEmpty())
            dialog->selectNameFilter(type);
        chooseFileInDialog(dialog, chosen);
        // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so the
        // file dialog's own version still runs.
        static_cast<QDialog *>(dialog)->accept();
    });
    mLogic->showExportToLocalHostYardstickDialog();
    QCOMPARE(caption, QStringLiteral("Export Yardstick"));
    // Lists the whole folder, so a second file under the name as typed would fail the test as
    // well.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList {written});
    QByteArray expected;
    QCOMPARE(mLogic->profilerDataSelection()->yardstick()->generateAndWriteUsingCachedInfo(
                     expected, YardstickType(format)),
             0);
    QCOMPARE(contents(dir.filePath(written)), expected);
    // The window says where the report went.
    QCOMPARE(MainWindow::getWindow()->statusBar()->currentMessage(),
             QStringLiteral("Yardstick exported to %1").arg(dir.filePath(written)));
}

void TestLUMMainGUIReports::completedNameIsAskedAboutBeforeItIsReplaced_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("completed");
    // Whether No brings the file dialog back, as Qt's own question does.
    QTest::addColumn<bool>("askedAgain");
    // A bare name the dialog completes itself; a name of another suffix
    // the export completes.
    QTest::newRow("bare name") << "ys" << "ys.txt" << true;
    // By the time this question is asked the file dialog has already closed, so No ends the export
    // instead of leading back to it.
    QTest::newRow("other suffix") << "ys.data" << "ys.data.txt" << false;
}

// The dialog asks about the name as typed; the name the chosen type
// completes is asked about before a file of that name is replaced.
void TestLUMMainGUIReports::completedNameIsAskedAboutBeforeItIsReplaced()
{
    QFETCH(QString, typed);
    QFETCH(QString, completed);
    QFETCH(bool, askedAgain);
    explore();
    QTemporaryDir dir;
    const QString path = dir.filePath(completed);
    // Both answers run in the same folder: first No, then Yes. The earlier file is written anew in
    // each round, so the second doesn't depend on what the first left.
    for (const bool replace : {false, true}) {
        {
            QFile earlier(path);
            QVERIFY(earlier.open(QIODevice::WriteOnly | QIODevice::Truncate));
            earlier.write("earlier");
        }
        answerNextModal<QFileDialog>(this, [&dir, typed](QFileDialog *dialog) {
            dialog->selectNameFilter(QStringLiteral("Text (*.txt)"));
            chooseFileInDialog(dialog, dir.filePath(typed));
            static_cast<QDialog *>(dialog)->accept();
        });
        QString asked;
        bool reshown = false;
        // Set up along with the answer to the file dialog, since both dialogs come up inside the
        // one export call below.
        answerNextModal<QMessageBox>(this, [this, &asked, &reshown, replace,
                                            askedAgain](QMessageBox *box) {
            asked = box->text();
            // The dialog that comes back is cancelled.
            if (!replace && askedAgain) {
                // Set up before No is clicked, because the click is what brings the file dialog
                // back. It is set up only where that happens, so no unused answer is left waiting
                // for a later dialog.
                answerNextModal<QFileDialog>(this, [&reshown](QFileDialog *dialog) {
                    reshown = true;
                    dialog->reject();
                });
            }
            box->button(replace ? QMessageBox::Yes : QMessageBox::No)->click();
        });
        mLogic->showExportToLocalHostYardstickDialog();
        QCOMPARE(asked, QStringLiteral("%1 already exists.\nDo you want to replace it?")
                                .arg(completed));
        // True in one of the four combinations: the bare name answered with No.
        QCOMPARE(reshown, !replace && askedAgain);
        // The old bytes have to survive No and be gone after Yes.
        QCOMPARE(contents(path) == "earlier", !replace);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList {completed});
    }
}

void TestLUMMainGUIReports::commandsWaitForTheConversion()
{
    explore(0, true);
    ProfilerDataSelection *selection = mLogic->profilerDataSelection();
    QVERIFY(selection->isYardstickPending());
    QVERIFY(!selection->yardstick());
    // The page and the text view wait under the progress dialog; the
    // latest command asked is the one that runs.
    mLogic->openTxtYardstick();
    mLogic->openHtmlYardstick();
    QVERIFY(progressDialog());
    // Gives a command that doesn't wait the time to show itself before the browser is checked.
    QTest::qWait(20);
    QCOMPARE(mBrowser.opened.size(), 0);
    // Far more permits than this test counts on using, so the worker isn't stopped at a later
    // progress report; init() drains the rest.
    mGate.release(1000);
    QTRY_COMPARE(mBrowser.opened.size(), 1);
    QVERIFY(selection->yardstick());
    QTRY_VERIFY(!progressDialog());
    QVERIFY(contents(mLogic->htmlYardstickFile()->fileName()).size() > 0);
    // The text view was asked for first and replaced by the page, so its dialog was never made.
    QVERIFY(!mLogic->programDetailsDialog());
}

void TestLUMMainGUIReports::cancelledWaitRunsNothing()
{
    explore(0, true);
    ProfilerDataSelection *selection = mLogic->profilerDataSelection();
    // Counts the end of the conversion: the signal comes after a cancellation too, and then
    // yardstick() is null.
    QSignalSpy ready(selection, &ProfilerDataSelection::yardstickReady);
    mLogic->openHtmlYardstick();
    QVERIFY(progressDialog());
    QPushButton *cancel = progressDialog()->findChild<QPushButton *>();
    QVERIFY(cancel);
    // No permit is released here. The worker leaves the gate because it sees the cancellation.
    cancel->click();
    QTRY_COMPARE(ready.count(), 1);
    QTRY_VERIFY(!progressDialog());
    QVERIFY(!selection->yardstick());
    // Leaves time for a command that would still run late after the cancelled wait.
    QTest::qWait(50);
    QCOMPARE(mBrowser.opened.size(), 0);
    // Asked again, the report is converted again.
    mLogic->openHtmlYardstick();
    // The connection made in explore() still stands, so the new conversion stops at the gate as
    // well until the permits below.
    QVERIFY(selection->isYardstickPending());
    mGate.release(1000);
    QTRY_COMPARE(mBrowser.opened.size(), 1);
    QVERIFY(selection->yardstick());
}

void TestLUMMainGUIReports::profileGoesDuringTheConversion()
{
    explore(0, true);
    ProfilerDataSelection *selection = mLogic->profilerDataSelection();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("x.txt"));
    // The export asks for its name first and waits for the report afterwards, so the name is
    // already chosen when the profile goes.
    answerNextModal<QFileDialog>(this, [file](QFileDialog *dialog) {
        chooseFileInDialog(dialog, file);
        static_cast<QDialog *>(dialog)->accept();
    });
    mLogic->showExportToLocalHostYardstickDialog();
    QVERIFY(progressDialog());
    QVERIFY(selection->isYardstickPending());
    // The profile is destroyed with neither cancel nor resetProfilerData(). The selection has to
    // drop the pending conversion at once, as the next line checks without turning the event loop.
    mProfile.reset();
    QVERIFY(!selection->isYardstickPending());
    QTRY_VERIFY(!progressDialog());
    QTRY_VERIFY(!selection->currentProfilerData());
    QTest::qWait(50);
    // The chosen name must not be written later, once the progress dialog has gone.
    QVERIFY(!QFile::exists(file));
    QVERIFY(!selection->yardstick());
}

void TestLUMMainGUIReports::workerReportReadsAsTheSelectionsOwn()
{
    explore(0, true);
    ProfilerDataSelection *selection = mLogic->profilerDataSelection();
    mGate.release(1000);
    QTRY_VERIFY(selection->yardstick());
    // A second report of the same profile, made directly in this thread from the window's
    // definition and the default template. The worker's report has to give the same bytes in each
    // of the three formats.
    const std::unique_ptr<yardstick> here(selection->createYardstick(
            mLogic->yardstickDefinition(), QLatin1String(gauge::DEFAULT_TEMPLATE_NAME)));
    QVERIFY(here);
    for (const YardstickType type : {YardstickText, YardstickCsv, YardstickJson}) {
        QByteArray a;
        QByteArray b;
        QCOMPARE(here->generateAndWriteUsingCachedInfo(a, type), 0);
        QCOMPARE(selection->yardstick()->generateAndWriteUsingCachedInfo(b, type), 0);
        QVERIFY(!a.isEmpty());
        QCOMPARE(b, a);
    }
}

QTEST_MAIN(TestLUMMainGUIReports)
#include "tst_lummainguireports.moc"
