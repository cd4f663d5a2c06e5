// The debugger window's leak report and memory debugging options, over a
// session of four stopped ranks on the scripted back end.
#include "debugger/mainwindow/kivmaingui.h"

#include "common/config/kivconfig.h"
#include "common/config/tests/configstoretest.h"
#include "common/mainwindow/mainwindow.h"
#include "common/utils/singleton.h"
#include "common/widgets/tests/modalanswer.h"
#include "debugger/logbook/logmessage.h"
#include "debugger/logbook/offlinesupport.h"
#include "debugger/memory/memorydebuggeroptions.h"
#include "groupsession.h"

#include <QDialog>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// The controller with its running state open to the test and with the options dialog answered in
// code. What the dialog was given is copied into the fields below, which mean something only once
// shown is above zero.
class LeaksGui : public KIVMainGUI
{
public:
    using KIVMainGUI::KIVMainGUI;
    void setRunning(bool on) { mSessionStarted = on; }
    int shown = 0;
    QString ranks;
    bool gpu = false;

protected:
    // Takes the place of the modal run. Ranks and GPU state are copied out while the dialog
    // exists, and the result is that of an accepted dialog.
    bool execMemoryDebuggerOptions(MemoryDebuggerOptions &dialog) override
    {
        ++shown;
        ranks = dialog.ranks().toString(false);
        gpu = dialog.isGpuEnabled();
        return true;
    }
};

using Table = MemoryUsageResponse::UsageTable;

} // namespace

// Every test runs on a new session and controller, while the logbook connection and the temporary
// directory last for the whole run.
class TestKIVMainGUILeaks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void oneRequestToTheRanksStillAlive();
    void recordsLargestFirstThenByRank();
    void noTablesNoReportButTheRunGoesOn_data();
    void noTablesNoReportButTheRunGoesOn();
    void optionsOfARunningSessionCoverItsRanks();
    void refusedPauseShowsNoOptions();

private:
    void requestAndWait();

    QTemporaryDir mDir;
    std::unique_ptr<configstoretest::CommandLine> mCommandLine;
    std::unique_ptr<KIVConfig> mConfig;
    std::unique_ptr<GroupSession> mSession;
    std::unique_ptr<LeaksGui> mGui;
    // Filled by the connection made in initTestCase(), through the logbook's signal.
    QList<LogLeaks> mReports;
};

void TestKIVMainGUILeaks::initTestCase()
{
    QVERIFY(mDir.isValid());
    // Set before any KIVConfig is created, since init() builds the first one.
    qputenv("STRIX_CONFIG_DIR", mDir.path().toLocal8Bit());
    // Connected once, because the logbook is a single instance shared by all tests. Connecting in
    // init() would add one more entry per report with each test.
    connect(Logbook::instance(), &Logbook::leaksLogged, this,
            [this](const LogLeaks &leaks) { mReports << leaks; });
}

void TestKIVMainGUILeaks::init()
{
    mCommandLine = std::make_unique<configstoretest::CommandLine>();
    mConfig = std::make_unique<KIVConfig>(mDir.filePath(QStringLiteral("system.config")),
                                          mDir.filePath(QStringLiteral("user.config")));
    // Three different values, so two limits swapped on the way to the request or the report would
    // show.
    mConfig->setLeakReportTopRanks(8);
    mConfig->setLeakReportTopLocations(5);
    mConfig->setLeakReportTopCallPaths(3);
    mSession = std::make_unique<GroupSession>();
    mGui = std::make_unique<LeaksGui>(*MainWindow::getWindow(), nullptr);
    mGui->init();
    // Process events go to the controller from here on; cleanup() has to undo this before the
    // controller is destroyed.
    VProcess::setVProcessListener(mGui.get());
    mGui->setRunning(true);
    // requestAndWait() waits for this flag to turn true. The singleton keeps it between tests, so
    // a value left over would end the wait at once.
    Singleton<OfflineSupport>::instance()->playOnProgress = false;
    mReports.clear();
}

// The listener is handed back first; otherwise it would still point to the controller after its
// destruction, while the session is being taken down. The session then goes before the
// configuration and the command line that were set up ahead of it.
void TestKIVMainGUILeaks::cleanup()
{
    VProcess::setVProcessListener(&mSession->listener);
    mGui.reset();
    mSession.reset();
    mConfig.reset();
    mCommandLine.reset();
    MainWindow::destroyWindow();
}

// Pending events are handled before the request, so that set-up work does not mix with it. The
// flag turns true with or without a report, which lets the tests for missing tables use the same
// wait. On a timeout only this helper returns; the caller goes on with the failure recorded.
void TestKIVMainGUILeaks::requestAndWait()
{
    QCoreApplication::processEvents();
    mGui->logLeaks();
    QTRY_VERIFY_WITH_TIMEOUT(Singleton<OfflineSupport>::instance()->playOnProgress, 5000);
}

void TestKIVMainGUILeaks::oneRequestToTheRanksStillAlive()
{
    ScriptedBackend &backend = mSession->fixture->backend;
    // Rank 0 finishes, so the request may address ranks 1-3 only.
    backend.injectNow(ScriptedBackend::stopText(-1, ranks("0"), 1));
    QVERIFY(VProcess::getFinishedSet() == ranks("0"));
    backend.setMemoryUsage({});
    backend.clearSent();
    mGui->logLeaks();
    // From the event loop, not at once.
    QVERIFY(backend.sentNamed(QStringLiteral("get memory usage")).isEmpty());
    // The request goes out from the event loop, so its arrival is polled for; exactly one is
    // expected.
    QTRY_COMPARE_WITH_TIMEOUT(backend.sentNamed(QStringLiteral("get memory usage")).size(), 1,
                              5000);
    const ScriptedBackend::Sent request = backend.sentNamed(QStringLiteral("get memory usage")).first();
    QCOMPARE(request.nodes, ranks("1-3"));
    QCOMPARE(request.parameters.value(QStringLiteral("kind")).toString(), QStringLiteral("host"));
    QCOMPARE(request.parameters.value(QStringLiteral("limit")).toString(), QStringLiteral("8"));
    QVERIFY(request.parameters.value(QStringLiteral("leakReport")).toBool());
    QCOMPARE(request.parameters.value(QStringLiteral("locationLimit")).toInt(), 5);
    QCOMPARE(request.parameters.value(QStringLiteral("traceLimit")).toInt(), 3);
}

// Rank 2 adds up to 250 + 50 + 20 = 320. Ranks 1 and 3 both hold 100, and 3 is supplied first, so
// the expected order 1, 3 can come only from the rank breaking the tie.
void TestKIVMainGUILeaks::recordsLargestFirstThenByRank()
{
    // Rank 3 and rank 1 hold the same; rank 2 the most.
    mSession->fixture->backend.setMemoryUsage(
            {{3, ScriptedBackend::usageTable(3, {60, 40})},
             {1, ScriptedBackend::usageTable(1, {100})},
             {2, ScriptedBackend::usageTable(2, {250, 50}, 20)},
             {0, ScriptedBackend::usageTable(0, {10})}});
    requestAndWait();
    QCOMPARE(mReports.size(), 1);
    const LogLeaks &report = mReports.first();
    QStringList order;
    for (const RankAllocations &rank : report.getAllocationList())
        order << QStringLiteral("%1:%2").arg(rank.rank).arg(rank.totals.size);
    QCOMPARE(order, (QStringList{"2:320", "1:100", "3:100", "0:10"}));
    const RankAllocations &largest = report.getAllocationList().first();
    // The 20 passed as the table's third argument: memory outside the listed functions, which
    // still counts towards the rank's total.
    QCOMPARE(largest.others.size, quint64(20));
    QCOMPARE(largest.others.count, quint64(1));
    QCOMPARE(largest.functions.size(), 2);
    QCOMPARE(largest.functions.at(1).function, QStringLiteral("f1 (f1.c:1)"));
    QCOMPARE(largest.functions.at(1).size, quint64(50));
    QCOMPARE(largest.functions.at(1).count, quint64(2));
    QCOMPARE(largest.functions.at(1).backtraces.size(), 1);
    QCOMPARE(largest.functions.at(1).backtraces.first().backtrace,
             (QStringList{"main", "f1"}));
    QCOMPARE(report.totalNumProcs(), mSession->fixture->session->getEntireJobProcCount());
    QCOMPARE(report.rankLimit(), 8);
    QCOMPARE(report.locationLimit(), 5);
    QCOMPARE(report.traceLimit(), 3);
    // The allocation table's export: largest rows first, rows of equal size
    // in rank order.
    const QStringList csv = report.getCsv().split(QLatin1Char('\n'));
    // One header, six function rows (two each for ranks 2 and 3, one each for ranks 0 and 1) and
    // the empty string after the final newline. Rank 2's 20 outside its functions gets no row.
    QCOMPARE(csv.size(), 1 + 6 + 1);
    QCOMPARE(csv.at(0), QStringLiteral("\"Rank\",\"Allocated by\",\"Count\",\"Total Size\","
                                       "\"Count (including called functions)\","
                                       "\"Total Size (including called functions)\""));
    QCOMPARE(csv.at(1), QStringLiteral("\"2\",\"f0 (f0.c:0)\",\"1\",\"250\",\"1\",\"250\""));
    QCOMPARE(csv.at(2), QStringLiteral("\"1\",\"f0 (f0.c:0)\",\"1\",\"100\",\"1\",\"100\""));
    // Rows are ordered by their own size and not by their rank's total, so rank 3's 60 stands
    // ahead of rank 2's second row with 50.
    QCOMPARE(csv.at(3), QStringLiteral("\"3\",\"f0 (f0.c:0)\",\"1\",\"60\",\"1\",\"60\""));
    QCOMPARE(csv.last(), QString());
}

void TestKIVMainGUILeaks::noTablesNoReportButTheRunGoesOn_data()
{
    QTest::addColumn<bool>("allFinished");
    QTest::newRow("answers without tables") << false;
    QTest::newRow("every rank finished") << true;
}

// Leads to the same missing report in two ways: the ranks answer with nothing, or no rank is left
// to ask. In both the flag that requestAndWait() waits for still has to turn true.
void TestKIVMainGUILeaks::noTablesNoReportButTheRunGoesOn()
{
    QFETCH(bool, allFinished);
    ScriptedBackend &backend = mSession->fixture->backend;
    if (allFinished) {
        // The end of the job asks whether to restart; not the test's.
        clickNextMessageBox(this, QMessageBox::No);
        backend.injectNow(ScriptedBackend::stopText(-1, ranks("0-3"), 1));
    }
    backend.setMemoryUsage({});
    backend.clearSent();
    requestAndWait();
    // With every rank finished no request is sent at all; otherwise one is sent and its answer
    // carries no tables.
    QCOMPARE(backend.sentNamed(QStringLiteral("get memory usage")).isEmpty(), allFinished);
    // Gives a late report the chance to arrive before the list is checked for being empty.
    QCoreApplication::processEvents();
    QVERIFY(mReports.isEmpty());
}

void TestKIVMainGUILeaks::optionsOfARunningSessionCoverItsRanks()
{
    mConfig->setCudaEnabled(true);
    QVERIFY(mGui->showMemoryDebuggerOptions());
    QCOMPARE(mGui->shown, 1);
    QCOMPARE(mGui->ranks, QStringLiteral("0-3"));
    // Compared with what the configuration reports and not with true, so the check follows the
    // setting as it actually stands.
    QCOMPARE(mGui->gpu, mConfig->isCudaEnabled());
}

// Two ranks are running, so the options first need a pause, and the question about it is rejected.
// The call has to return false without opening the options and without sending a pause.
void TestKIVMainGUILeaks::refusedPauseShowsNoOptions()
{
    VProcess::setRunning(ranks("1-2"), true);
    answerNextModal<QDialog>(this, [](QDialog *box) { box->reject(); });
    QVERIFY(!mGui->showMemoryDebuggerOptions());
    QCOMPARE(mGui->shown, 0);
    QVERIFY(mSession->fixture->backend.sentNamed(QStringLiteral("pause")).isEmpty());
}

QTEST_MAIN(TestKIVMainGUILeaks)
#include "tst_kivmainguileaks.moc"
