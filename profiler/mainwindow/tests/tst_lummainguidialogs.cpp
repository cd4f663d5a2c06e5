/*
 * Runs a real LUMMainGUI over the shared main window and checks the dialogs, warning boxes, window
 * title and session name it gives. Before each test init() makes a new configuration, argument
 * parser and window logic, and cleanup() takes them down again, the logic ahead of what it refers
 * to. A typical test generates a profile, passes it through ProfileGenerator::readBack(), hands it
 * to the window's selection and calls one show method or hook directly, as a menu entry or signal
 * would. The test keeps ownership of the profile, as the selection gets a raw pointer. Dialogs and
 * boxes are then found through the window's accessors or by object name among the main window's
 * children.
 */
#include "profiler/mainwindow/lummaingui.h"

#include "common/config/kivconfig.h"
#include "common/config/lumconfig.h"
#include "common/mainwindow/mainwindow.h"
#include "common/portal/portal.h"
#include "common/projectfiles/projectfilesindex.h"
#include "common/startup/zorvanetool.h"
#include "profiler/analysis/gui/mpicommmatrixdialog.h"
#include "profiler/analysis/gui/processesandcoresdialog.h"
#include "profiler/analysis/gui/programdetailsdialog.h"
#include "profiler/responses/positionmetrictable.h"
#include "profiler/session/lumargparser.h"
#include "profiler/timelines/profilerdataselection.h"
#include "report/model/defaultmetrics.h"
#include "report/model/reportdefinition.h"
#include "report/render/yardstick.h"
#include "testing/envsetting.h"
#include "testing/inprocessportal.h"
#include "testing/profilegenerator.h"
#include "testing/zorvaneglobalsfixture.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QListWidget>
#include <QMessageBox>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

#include <memory>

namespace {

// Supplies the tool name that the window builds its titles from. The tests compare against
// "Program Details - Tavrel LUM" and a window title that starts with "Tavrel LUM", so a change of
// this string has to be made in those checks too.
class ProfilerStandIn : public ZorvaneTool
{
public:
    QString getFriendlyName() const override { return QStringLiteral("Tavrel LUM"); }
};

// One position with a single sample value of 30 is enough for hasSpeTables() to hold on the
// profile that comes back from readBack(), and that is all the warning tests need. The figures
// themselves are not looked at.
PositionMetricTable speTable()
{
    PositionMetricTable result(0, QStringLiteral("llc"), QStringLiteral("LLC"),
                               QStringLiteral("brief"), QStringLiteral("full"));
    result.addPosition(Position(QStringLiteral("solve"), QStringLiteral("/src/a.c"), 3, 0, 0x1003),
                       QStringLiteral("a.out"), 0, SampleValue(qint64(30)), false);
    return result;
}

// Finds the boxes by object name whether they are visible or not. A size of 0 after a box was
// closed therefore means that the box has left the main window, not just that it was hidden.
QList<QMessageBox *> speWarnings()
{
    return MainWindow::getWindow()->findChildren<QMessageBox *>(
            QStringLiteral("LUMMainGUI::speWarningMessage"));
}

} // namespace

// The analysis dialogs of the profiler window: the program details and their
// pages, the dialogs that need data, the processes-and-cores limits, the SPE
// subset warning and the window's hooks.
class TestLUMMainGUIDialogs : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void programDetailsShowEscapedPages();
    void programDetailsWithoutEnvironment();
    void programDetailsShowAFailedReport();
    void noMpiCallMetricsNoDialog();
    void commMatrixDialogIsReplaced();
    void processesAndCoresLimit_data();
    void processesAndCoresLimit();
    void speWarningOncePerProfile();
    void speWarningTickIsStoredAtOnce();
    void autoSessions_data();
    void autoSessions();
    void windowTitleOutsideExplore();
    void autoSaveNameHasTheProfilerSuffix();

private:
    void select(ProfilerData *profile);

    // Members are destroyed from the last to the first, so mLogic goes before mParser, whose raw
    // pointer it was given, and mConfig before the directory that holds its paths. Keep this order
    // when adding members; cleanup() follows it as well.
    std::unique_ptr<QTemporaryDir> mConfigDir;
    std::unique_ptr<KIVConfig> mConfig;
    std::unique_ptr<LUMArgParser> mParser;
    std::unique_ptr<LUMMainGUI> mLogic;
    ProfilerStandIn mTool;
    // The tool that was current before init(), kept so that cleanup() can put it back and mTool
    // does not stay current after the test.
    ZorvaneTool *mPreviousTool = nullptr;
};

// QtTest calls this before each test function and again for each data row, so a setting stored or
// a dialog made by one row is not there for the next.
void TestLUMMainGUIDialogs::init()
{
    mPreviousTool = ZorvaneTool::currentTool();
    // The tool is registered in both places before the window logic exists, so a name read while
    // the logic starts is already the one the tests expect.
    MainGUI::setProfilerToolInstance(&mTool);
    ZorvaneTool::setCurrentTool(&mTool);
    mConfigDir = std::make_unique<QTemporaryDir>();
    // Both configuration paths lie in the temporary directory. Settings that a test stores, such
    // as the ticked "don't show again" box, neither touch the configuration of the user who runs
    // the tests nor reach the next test.
    mConfig = std::make_unique<KIVConfig>(mConfigDir->filePath(QStringLiteral("system")),
                                          mConfigDir->filePath(QStringLiteral("user")));
    // The list stands for a command line: the program name comes first and no option follows it.
    mParser = std::make_unique<LUMArgParser>(QStringList {QStringLiteral("strix")},
                                             Platform::Other);
    mParser->parseAll();
    mLogic = std::make_unique<LUMMainGUI>(*MainWindow::getWindow(), mParser.get());
    mLogic->init();
}

void TestLUMMainGUIDialogs::cleanup()
{
    // The pointers are tested because cleanup() also runs when init() stopped early. The selection
    // is emptied while the logic that owns it is still whole.
    if (mLogic && mLogic->profilerDataSelection())
        mLogic->profilerDataSelection()->setProfilerData(nullptr);
    mLogic.reset();
    // The logic holds a reference to the main window, so the window goes after it. Taking the
    // window down also removes dialogs left as its children, which findChildren() would otherwise
    // count in the next test.
    MainWindow::destroyWindow();
    mParser.reset();
    mConfig.reset();
    mConfigDir.reset();
    ZorvaneTool::setCurrentTool(mPreviousTool);
    MainGUI::setProfilerToolInstance(nullptr);
}

// Passes just the profile and checks that the selection took it. A refusal fails the running test
// here, before any dialog is asked for.
void TestLUMMainGUIDialogs::select(ProfilerData *profile)
{
    QVERIFY(mLogic->profilerDataSelection()->setProfilerData(profile));
}

void TestLUMMainGUIDialogs::programDetailsShowEscapedPages()
{
    auto generated = ProfileGenerator::profile(ProfileGenerator::Options());
    // The value holds characters that mean something in HTML. If a page took it as markup, "<b>"
    // would be read as a tag and be missing from toPlainText(); the text comes back as "A=<b>&"
    // when the page shows it literally.
    generated->setLaunchEnvironment({QStringLiteral("A=<b>&"), QStringLiteral("B=2")});
    const std::unique_ptr<ProfilerData> profile = ProfileGenerator::readBack(*generated);
    select(profile.get());
    mLogic->showProgramDetailsDialog();
    ProgramDetailsDialog *dialog = mLogic->programDetailsDialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Program Details - Tavrel LUM"));
    QCOMPARE(dialog->objectName(), QStringLiteral("LUMMainGUI::mProgramDetailsDialog"));
    QCOMPARE(dialog->parent(), MainWindow::getWindow());
    QTRY_VERIFY(dialog->isVisible());
    QStringList plain;
    // The text of each page is gathered, so the test does not depend on which page holds the
    // environment. QStringList::contains() matches whole strings: one page must consist of exactly
    // the two lines, in the order they were set, with no line break after the last.
    for (const QTextEdit *page : dialog->findChildren<QTextEdit *>())
        plain << page->toPlainText();
    QVERIFY2(plain.contains(QStringLiteral("A=<b>&\nB=2")), qPrintable(plain.join("|")));
    // Once made, the dialog keeps its contents for the explore phase.
    mLogic->showProgramDetailsDialog();
    QCOMPARE(mLogic->programDetailsDialog(), dialog);
}

// The generated profile gets no launch environment here, so its page has to be there and be empty.
// The check asks for at least one empty page, since others may have nothing to show either.
void TestLUMMainGUIDialogs::programDetailsWithoutEnvironment()
{
    const std::unique_ptr<ProfilerData> profile
            = ProfileGenerator::readBack(*ProfileGenerator::profile(ProfileGenerator::Options()));
    select(profile.get());
    mLogic->showProgramDetailsDialog();
    QVERIFY(mLogic->programDetailsDialog());
    int empty = 0;
    for (const QTextEdit *page : mLogic->programDetailsDialog()->findChildren<QTextEdit *>())
        empty += page->toPlainText().isEmpty() ? 1 : 0;
    QVERIFY(empty >= 1);
    // Without a profile nothing is made.
    mLogic->profilerDataSelection()->setProfilerData(nullptr);
    // A dialog that exists is kept and shown again, so it is deleted by hand before the next call.
    // The last check needs programDetailsDialog() to give null after this, which means the window
    // has to notice that its dialog was destroyed.
    delete mLogic->programDetailsDialog();
    mLogic->showProgramDetailsDialog();
    QVERIFY(!mLogic->programDetailsDialog());
}

// A report the window cannot write still has its page, which says why.
void TestLUMMainGUIDialogs::programDetailsShowAFailedReport()
{
    const std::unique_ptr<ProfilerData> profile
        = ProfileGenerator::readBack(*ProfileGenerator::profile(ProfileGenerator::Options()));
    // A definition without the sections the conversion fills: the advice it
    // stores for them fails, and so does every rendering of the report.
    const std::unique_ptr<gauge::ReportDefinition> definition(
        gauge::ReportDefinition::createFromMetrics({}, QStringLiteral("Bare"), QUrl()));
    ProfilerDataSelection *selection = mLogic->profilerDataSelection();
    // select() is not used here because the definition has to go in together with the profile.
    QVERIFY(selection->setProfilerData(profile.get(), nullptr, definition.get(),
                                       gauge::DefaultMetrics::templateName()));
    QTRY_VERIFY(selection->yardstick());
    yardstick *report = selection->yardstick();
    QByteArray bytes;
    // The report is rendered here first to learn its error text. The page below must show the same
    // text behind its own prefix, so the test does not fix the wording of the error itself.
    QVERIFY(report->generateAndWriteUsingCachedInfo(bytes, YardstickText) != YardstickSuccess);
    const QString error = QString::fromUtf8(report->getErrorMessage());
    QVERIFY(!error.isEmpty());

    mLogic->showProgramDetailsDialog();
    ProgramDetailsDialog *dialog = mLogic->programDetailsDialog();
    QVERIFY(dialog);
    dialog->setPageToReport();
    const auto *page
        = dialog->findChild<QTextEdit *>(QStringLiteral("programDetailsDialogTxtReportText"));
    QVERIFY(page);
    QCOMPARE(page->toPlainText(), QStringLiteral("Failed to generate report: ") + error);
    const auto *list
        = dialog->findChild<QListWidget *>(QStringLiteral("programDetailsDialogPageList"));
    QVERIFY(list);
    // findItems() returns hidden items too, so the count shows that the entry exists once and the
    // separate isHidden() check shows that the user can reach it.
    const QList<QListWidgetItem *> items
        = list->findItems(QStringLiteral("Yardstick"), Qt::MatchExactly);
    QCOMPARE(items.size(), 1);
    QVERIFY(!items.first()->isHidden());
}

void TestLUMMainGUIDialogs::noMpiCallMetricsNoDialog()
{
    const std::unique_ptr<ProfilerData> profile
            = ProfileGenerator::readBack(*ProfileGenerator::profile(ProfileGenerator::Options()));
    select(profile.get());
    // Makes sure the generated profile really has no MPI call metrics. Without this, the missing
    // dialog below could not be put down to the missing data.
    QVERIFY(!mLogic->profilerDataSelection()->hasMpiCallMetrics());
    mLogic->showMpiCallMetricsDialog();
    QVERIFY(!mLogic->mpiCallMetricsDialog());
}

void TestLUMMainGUIDialogs::commMatrixDialogIsReplaced()
{
    const std::unique_ptr<ProfilerData> profile
            = ProfileGenerator::readBack(*ProfileGenerator::profile(ProfileGenerator::Options()));
    select(profile.get());
    mLogic->initMpiCommMatrixDialog();
    // A QPointer turns null when its object is destroyed. That "first" is null straight after the
    // second call shows that the old dialog was deleted at once, with no turn of the event loop
    // needed.
    const QPointer<MpiCommMatrixDialog> first = mLogic->mpiCommMatrixDialog();
    QVERIFY(first);
    QCOMPARE(first->objectName(), QStringLiteral("LUMMainGUI::mMpiCommMatrixDialog"));
    mLogic->initMpiCommMatrixDialog();
    QVERIFY(!first);
    QVERIFY(mLogic->mpiCommMatrixDialog());
    // The end of exploration deletes what was made.
    const QPointer<MpiCommMatrixDialog> second = mLogic->mpiCommMatrixDialog();
    // The signal is emitted by hand, without an explore phase having run. The check follows
    // directly, so the slot has to delete the dialog during the emit and not through a deferred
    // delete.
    emit mLogic->explorePhaseFinished();
    QVERIFY(!second);
}

void TestLUMMainGUIDialogs::processesAndCoresLimit_data()
{
    // A coresPerNode of -1 stands for a profile without the num_cores_per_node metric: the test
    // adds that metric for values above 0 and leaves it out otherwise. "maximum" is the upper
    // limit expected of the cores-per-process spin box.
    QTest::addColumn<int>("coresPerNode");
    QTest::addColumn<int>("threads");
    QTest::addColumn<int>("maximum");
    QTest::newRow("8 cores per node") << 8 << 2 << 6;
    QTest::newRow("no core count") << -1 << 2 << 1;
    // Cores per process scale the threads of a process: a profile of one
    // thread a process is shown for one core, and the dialog offers no more.
    QTest::newRow("8 cores per node, one thread") << 8 << 1 << 1;
}

void TestLUMMainGUIDialogs::processesAndCoresLimit()
{
    QFETCH(int, coresPerNode);
    QFETCH(int, threads);
    QFETCH(int, maximum);
    ProfileGenerator::Options options;
    options.threadsPerRank = threads;
    // Three ranks at two per host fill one host and half of another, which agrees with the two
    // nodes set below. The checks after reading back confirm that these numbers came through.
    options.ranks = 3;
    options.ranksPerHost = 2;
    options.nodes = 2;
    auto generated = ProfileGenerator::profile(options);
    if (coresPerNode > 0) {
        ScalarMetric cores(0, QStringLiteral("num_cores_per_node"),
                           SampleValue(qint64(coresPerNode)));
        generated->addMetric(cores);
    }
    const std::unique_ptr<ProfilerData> profile = ProfileGenerator::readBack(*generated);
    QCOMPARE(profile->numTargetProcs(), 3);
    QCOMPARE(profile->numNodes(), 2);
    QCOMPARE(profile->hasMultipleThreads(), threads > 1);
    select(profile.get());
    mLogic->showProcessesAndCoresDialog();
    ProcessesAndCoresDialog *dialog = nullptr;
    // The assignment sits inside the condition, so each retry searches again and "dialog" holds
    // the result of the last search. The inner parentheses mark the assignment as intended.
    QTRY_VERIFY((dialog = MainWindow::getWindow()->findChild<ProcessesAndCoresDialog *>()));
    QTRY_VERIFY(dialog->isVisible());
    QCOMPARE(dialog->findChild<QSpinBox *>(QStringLiteral("mSpinCoresPerProc"))->maximum(),
             maximum);
    // Closes the dialog while its profile and the window logic are still alive.
    dialog->reject();
}

void TestLUMMainGUIDialogs::speWarningOncePerProfile()
{
    auto generated = ProfileGenerator::profile(ProfileGenerator::Options());
    generated->appendSpePositionMetricTables(speTable());
    const std::unique_ptr<ProfilerData> profile = ProfileGenerator::readBack(*generated);
    QVERIFY(profile->hasSpeTables());
    select(profile.get());
    ProfilerDataSelection *selection = mLogic->profilerDataSelection();
    // The slot is called directly, so no time range has to be selected. The second argument
    // decides: true raises no warning, false raises it.
    mLogic->onProfilerDataSelectionChanged(selection, true);
    QCOMPARE(speWarnings().size(), 0);
    mLogic->onProfilerDataSelectionChanged(selection, false);
    QCOMPARE(speWarnings().size(), 1);
    QMessageBox *box = speWarnings().first();
    QCOMPARE(box->windowTitle(), QStringLiteral("Time subset selected"));
    QCOMPARE(box->informativeText(), QStringLiteral("SPE source-code timeglpyhs are not displayed."));
    // The same change comes again for the same profile, with the box still open. The count must
    // stay at 1.
    mLogic->onProfilerDataSelectionChanged(selection, false);
    QCOMPARE(speWarnings().size(), 1);
    box->close();
    // The box leaves the window through the event loop after close(), hence the retrying
    // comparison.
    QTRY_COMPARE(speWarnings().size(), 0);
    // A new profile warns again.
    selection->setProfilerData(nullptr);
    // It is the same profile object as before. The selection was emptied first, so setting it
    // again counts as a change of profile and the warning is due once more.
    select(profile.get());
    mLogic->onProfilerDataSelectionChanged(selection, false);
    QCOMPARE(speWarnings().size(), 1);
}

void TestLUMMainGUIDialogs::speWarningTickIsStoredAtOnce()
{
    // The box is made directly, with no profile set, because this part is about the tick alone.
    QMessageBox *box = mLogic->speWarningMessage();
    QVERIFY(box->checkBox());
    QCOMPARE(box->checkBox()->text(), QStringLiteral("Don't show this message again."));
    QVERIFY(!mConfig->getLUMConfig()->isSPEPopUpHidden());
    // The setting has to be stored as the box is ticked. The message box is never closed here, so
    // storing it on close would fail the next check.
    box->checkBox()->setChecked(true);
    QVERIFY(mConfig->getLUMConfig()->isSPEPopUpHidden());
    // Deleted so that speWarnings() at the end counts just what the slot makes, and would not find
    // this box.
    delete box;

    auto generated = ProfileGenerator::profile(ProfileGenerator::Options());
    generated->appendSpePositionMetricTables(speTable());
    const std::unique_ptr<ProfilerData> profile = ProfileGenerator::readBack(*generated);
    select(profile.get());
    mLogic->onProfilerDataSelectionChanged(mLogic->profilerDataSelection(), false);
    QCOMPARE(speWarnings().size(), 0);
}

void TestLUMMainGUIDialogs::autoSessions_data()
{
    // The variable disables a feature, so the two columns run opposite ways: "1" and "yes" give
    // enabled == false, while "0" and "off" give true, the same as not setting it.
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("unset") << QByteArray() << true;
    QTest::newRow("0") << QByteArray("0") << true;
    QTest::newRow("off") << QByteArray("off") << true;
    QTest::newRow("1") << QByteArray("1") << false;
    QTest::newRow("yes") << QByteArray("yes") << false;
}

void TestLUMMainGUIDialogs::autoSessions()
{
    QFETCH(QByteArray, value);
    QFETCH(bool, enabled);
    // Stays in scope to the end of the function, so the variable still has the row's value when
    // the window reads it.
    const EnvSetting flag("STRIX_DISABLE_AUTO_SESSIONS", value);
    QCOMPARE(mLogic->autoSessionsEnabled(), enabled);
}

void TestLUMMainGUIDialogs::windowTitleOutsideExplore()
{
    mLogic->showConfigureWidgets();
    // No profile is set, so the title must not begin with the name of a program; it begins with
    // the tool's name.
    QVERIFY(!MainWindow::getWindow()->windowTitle().startsWith(QStringLiteral("prog - ")));
    QVERIFY(MainWindow::getWindow()->windowTitle().startsWith(QStringLiteral("Tavrel LUM")));
}

void TestLUMMainGUIDialogs::autoSaveNameHasTheProfilerSuffix()
{
    // The names live in a configuration directory of the test's own.
    ZorvaneGlobalsFixture globals;
    QVERIFY(globals.isValid());
    auto portal = std::make_unique<InProcessPortal>();
    // A true result means that the portal was taken over, so the unique_ptr must let go or the
    // object would be deleted twice. On false it stays owned here, and the portal information is
    // refreshed instead.
    if (Portal::setLocalPortal(portal.get()))
        portal.release();
    else
        Portal::testOnly_updateInfo();
    // No session and no project targets: no name.
    QVERIFY(mLogic->autoSaveSessionFileName().isNull());
    // The project's program names the file, which the profiler's suffix
    // sets apart from the debugger's.
    mLogic->getFileIndex()->addTarget(QStringLiteral("/home/u/bin/solver"));
    // The comparison is between strings, so the directory is put into its canonical form first. A
    // temporary directory reached through a symbolic link would otherwise differ from the window's
    // path although both name the same place.
    const QString autosave
            = QFileInfo(globals.localConfigDir()).canonicalFilePath() + QStringLiteral("/autosave/");
    QCOMPARE(mLogic->autoSaveSessionFileName(), autosave + QStringLiteral("solver-a93mqe-lum"));
}

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// here, after the class; otherwise the meta-object code would be missing at link time.
QTEST_MAIN(TestLUMMainGUIDialogs)
#include "tst_lummainguidialogs.moc"
