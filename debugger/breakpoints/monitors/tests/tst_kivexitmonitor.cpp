/*
 * Checks which breakpoints and stop flags KIVExitMonitor sends to the debugger backend for given
 * KIVConfig settings. A SessionFixture with four ranks stands in for the debugging session, and
 * its scripted backend records the commands and answers them. Settings are changed first, then
 * numProcsChanged(0, 4) lets the monitor act for ranks 0-3, and the recorded commands are compared
 * with the expected ones. Checks made right after that call read what was sent synchronously,
 * while results that depend on the backend's answers are waited for with the QTRY macros.
 */
#include "debugger/breakpoints/monitors/kivexitmonitor.h"

#include "common/config/kivconfig.h"
#include "common/config/tests/configstoretest.h"
#include "debugger/session/tests/sessionfixture.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// The functions whose breakpoints were asked for, in order.
QStringList addedFunctions(const ScriptedBackend &backend)
{
    // The backend receives a function as an address expression. For "*(&exit)", which has 8
    // characters, mid(3, 4) drops the three leading ones and the closing bracket and leaves
    // "exit".
    QStringList names;
    for (const ScriptedBackend::Sent &sent : backend.sentNamed(QStringLiteral("add breakpoint"))) {
        QString function = sent.parameters.value(QStringLiteral("function")).toString();
        names << function.mid(3, function.size() - 4); // "*(&name)"
    }
    return names;
}

// The "on" word of the last stop setting of that name; empty when none was sent.
QString flag(const ScriptedBackend &backend, const QString &name)
{
    // An empty result differs from "no", so a test comparing with "no" also proves that the
    // setting was sent at all.
    const QList<ScriptedBackend::Sent> sent = backend.sentNamed(name);
    return sent.isEmpty() ? QString() : sent.last().parameters.value(QStringLiteral("on")).toString();
}

} // namespace

// Qt Test calls init() before and cleanup() after each test function, and for each row of a
// data-driven one. A slot ending in _data supplies the rows for the slot with the same name.
class TestKIVExitMonitor : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void settingsChooseTheFunctions_data();
    void settingsChooseTheFunctions();
    void exitOffDeletesAndOnSetsOnlyWhereMissing();
    void offlineMemoryDebuggingForcesExit_data();
    void offlineMemoryDebuggingForcesExit();
    void kernelLaunchOnlyWithCuda();
    void interactiveWithoutConfigurationDoesNothing();

private:
    void allStopsOff();
    void answerAddsWithFunctionIds();

    // One directory serves all the tests, so each KIVConfig is built on the same two paths. What
    // one test saved there could be read by the next, which is why init() sets the stop settings
    // anew.
    QTemporaryDir mDir;
    std::unique_ptr<configstoretest::CommandLine> mCommandLine;
    std::unique_ptr<KIVConfig> mConfig;
    std::unique_ptr<SessionFixture> mFixture;
};

// The configuration is created and its stops turned off before the session exists. The scripted
// answer is installed last, because it needs the fixture's backend, but still before a test
// creates its monitor.
void TestKIVExitMonitor::init()
{
    mCommandLine = std::make_unique<configstoretest::CommandLine>();
    mConfig = std::make_unique<KIVConfig>(mDir.filePath(QStringLiteral("system.config")),
                                          mDir.filePath(QStringLiteral("user.config")));
    allStopsOff();
    mFixture = std::make_unique<SessionFixture>(4);
    answerAddsWithFunctionIds();
}

// Tears down in the reverse order of init(): the session goes before the process singletons, and
// the configuration and command line go last. Destroying VProcess and VMaster keeps the ranks of
// one test from being seen by the next.
void TestKIVExitMonitor::cleanup()
{
    mFixture.reset();
    VProcess::destroy();
    VMaster::destroy();
    mConfig.reset();
    mCommandLine.reset();
}

void TestKIVExitMonitor::allStopsOff()
{
    mConfig->setStopAtExit(false);
    mConfig->setStopAtAbort(false);
    mConfig->setStopOnThrow(false);
    mConfig->setStopOnCatch(false);
    mConfig->setStopOnUnhandled(false);
    mConfig->setStopOnFork(false);
    mConfig->setStopOnExec(false);
    mConfig->setStopOnCudaKernelLaunch(false);
    // The notifications of these changes are not the test's.
    QCoreApplication::processEvents();
}

// Each function's breakpoint gets the id 100 + its place in the table.
void TestKIVExitMonitor::answerAddsWithFunctionIds()
{
    mFixture->backend.setAnswer(QStringLiteral("add breakpoint"),
                                [](const ScriptedBackend::Sent &command) {
        // Uses the same "*(&name)" unwrapping as addedFunctions(). With "exit" and "_exit" at
        // places 0 and 1 of the table, they get the ids 100 and 101. A name outside the table
        // would get 99, since indexOf() returns -1.
        const QString location = command.parameters.value(QStringLiteral("function")).toString();
        const int id = 100 + int(ExitMonitor::functionNames().indexOf(location.mid(3, location.size() - 4)));
        return QStringList {ScriptedBackend::breakpointAddedText(
                QStringLiteral("breakpoint added"), command.uid, command.nodes, id, true)};
    });
}

// Each row turns on one setting and names the functions and flags that must follow from it, in the
// order of sending. Exit, abort and catch work through breakpoints alone, fork, exec and unhandled
// through flags alone, and throw through both.
void TestKIVExitMonitor::settingsChooseTheFunctions_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QStringList>("functions");
    QTest::addColumn<QStringList>("flagsOn");
    QTest::newRow("none") << "" << QStringList() << QStringList();
    QTest::newRow("exit") << "exit" << QStringList {"exit", "_exit"} << QStringList();
    QTest::newRow("abort") << "abort"
                           << QStringList {"abort", "MPIR_Errors_are_fatal", "MPID_Abort",
                                           "MPI_Abort", "ompi_mpi_abort"}
                           << QStringList();
    QTest::newRow("throw") << "throw"
                           << QStringList {"__cxa_throw", "__cxa_rethrow", "__pgCC_throw",
                                           "__pgCC_rethrow"}
                           << QStringList {"set stop on python exception raised"};
    QTest::newRow("catch") << "catch" << QStringList {"__cxa_begin_catch", "__exception_caught"}
                           << QStringList();
    QTest::newRow("unhandled") << "unhandled" << QStringList()
                               << QStringList {"set stop on unhandled python exception"};
    QTest::newRow("fork") << "fork" << QStringList() << QStringList {"set stop on fork"};
    QTest::newRow("exec") << "exec" << QStringList() << QStringList {"set stop on exec"};
}

void TestKIVExitMonitor::settingsChooseTheFunctions()
{
    QFETCH(QString, setting);
    QFETCH(QStringList, functions);
    QFETCH(QStringList, flagsOn);
    // The row "none" has an empty setting and matches no branch, so it checks the state left by
    // init().
    if (setting == QLatin1String("exit"))
        mConfig->setStopAtExit(true);
    else if (setting == QLatin1String("abort"))
        mConfig->setStopAtAbort(true);
    else if (setting == QLatin1String("throw"))
        mConfig->setStopOnThrow(true);
    else if (setting == QLatin1String("catch"))
        mConfig->setStopOnCatch(true);
    else if (setting == QLatin1String("unhandled"))
        mConfig->setStopOnUnhandled(true);
    else if (setting == QLatin1String("fork"))
        mConfig->setStopOnFork(true);
    else if (setting == QLatin1String("exec"))
        mConfig->setStopOnExec(true);
    KIVExitMonitor monitor(nullptr);
    // Drops whatever was sent during setup, so that the lists below hold the commands of
    // numProcsChanged() alone.
    mFixture->backend.clearSent();
    monitor.numProcsChanged(0, 4);
    QCOMPARE(addedFunctions(mFixture->backend), functions);
    // The flags that are off must be sent as an explicit "no". Leaving one out would make flag()
    // return an empty string and fail the comparison.
    for (const QString &name : {QStringLiteral("set stop on fork"), QStringLiteral("set stop on exec"),
                                QStringLiteral("set stop on python exception raised"),
                                QStringLiteral("set stop on unhandled python exception")})
        QCOMPARE(flag(mFixture->backend, name),
                 flagsOn.contains(name) ? QStringLiteral("yes") : QStringLiteral("no"));
    // No command may go to a subset of the ranks, whether it adds a breakpoint or sets a flag.
    for (const ScriptedBackend::Sent &sent : mFixture->backend.sent())
        QCOMPARE(sent.nodes, ranks("0-3"));
    QCOMPARE(monitor.handledRanks(), ranks("0-3"));
}

// Follows the exit setting through on, off and on again while the monitor lives. The second time,
// a rank that already has a breakpoint must not be asked to set it again.
void TestKIVExitMonitor::exitOffDeletesAndOnSetsOnlyWhereMissing()
{
    mConfig->setStopAtExit(true);
    // Delivers the notification of this change before the monitor exists, so the change to false
    // further down is the first one it has to react to.
    QCoreApplication::processEvents();
    KIVExitMonitor monitor(nullptr);
    monitor.numProcsChanged(0, 4);
    // The ids are known only once the backend's answers are processed, and the deletion below
    // needs them, so the test waits here.
    QTRY_COMPARE_WITH_TIMEOUT(monitor.exitBreakpoints(), (QList<int> {100, 101}), 5000);

    mFixture->backend.clearSent();
    mConfig->setStopAtExit(false);
    QTRY_VERIFY_WITH_TIMEOUT(!mFixture->backend.sentNamed(QStringLiteral("delete breakpoint")).isEmpty(),
                             5000);
    QStringList deleted;
    for (const ScriptedBackend::Sent &sent :
         mFixture->backend.sentNamed(QStringLiteral("delete breakpoint"))) {
        deleted << sent.parameters.value(QStringLiteral("breakpoint")).toString();
        QCOMPARE(sent.nodes, ranks("0-3"));
    }
    QCOMPARE(deleted, (QStringList {"100", "101"}));
    // Turning the setting off must not set anything anew.
    QVERIFY(addedFunctions(mFixture->backend).isEmpty());

    // Rank 3 keeps its exit breakpoint from a pass of its own.
    monitor.addRemoveBreakpoint(ranks("3"), QStringLiteral("exit"), true);
    // The success set is filled by the answer. If the setting were turned on before that, rank 3
    // would still count as missing.
    QTRY_COMPARE_WITH_TIMEOUT(monitor.monitor(QStringLiteral("exit"))->getSuccessSet(), ranks("3"),
                              5000);
    mFixture->backend.clearSent();
    mConfig->setStopAtExit(true);
    QTRY_COMPARE_WITH_TIMEOUT(addedFunctions(mFixture->backend).size(), 2, 5000);
    const QList<ScriptedBackend::Sent> added =
            mFixture->backend.sentNamed(QStringLiteral("add breakpoint"));
    // The first command is for "exit", which rank 3 already has, so it goes to 0-2. The second is
    // for "_exit", which was deleted everywhere, so it goes to all of 0-3.
    QCOMPARE(added.at(0).nodes, ranks("0-2"));
    QCOMPARE(added.at(1).nodes, ranks("0-3"));
}

// Exit breakpoints are forced only when the run is not interactive and memory debugging is not
// temporarily disabled.
void TestKIVExitMonitor::offlineMemoryDebuggingForcesExit_data()
{
    QTest::addColumn<bool>("interactive");
    QTest::addColumn<bool>("temporarilyDisabled");
    QTest::addColumn<bool>("forced");
    QTest::newRow("offline") << false << false << true;
    QTest::newRow("offline, disabled for now") << false << true << false;
    QTest::newRow("interactive") << true << false << false;
}

// Stopping at exit stays off in the configuration here, so breakpoints at "exit" and "_exit" can
// only come from memory debugging.
void TestKIVExitMonitor::offlineMemoryDebuggingForcesExit()
{
    QFETCH(bool, interactive);
    QFETCH(bool, temporarilyDisabled);
    QFETCH(bool, forced);
    mCommandLine->parser.setInteractive(interactive);
    mConfig->setMemoryDebuggingEnabled(true);
    mConfig->setMemoryDebuggingTemporarilyDisabled(temporarilyDisabled);
    QCoreApplication::processEvents();
    KIVExitMonitor monitor(nullptr);
    mFixture->backend.clearSent();
    monitor.numProcsChanged(0, 4);
    QCOMPARE(addedFunctions(mFixture->backend),
             forced ? (QStringList {"exit", "_exit"}) : QStringList());
}

// With CUDA disabled the kernel launch setting must not be sent at all, not even as "no", although
// the stop is turned on.
void TestKIVExitMonitor::kernelLaunchOnlyWithCuda()
{
    mConfig->setStopOnCudaKernelLaunch(true);
    QCoreApplication::processEvents();
    KIVExitMonitor monitor(nullptr);
    mFixture->backend.clearSent();
    monitor.numProcsChanged(0, 4);
    QVERIFY(mFixture->backend.sentNamed(QStringLiteral("set stop on cuda kernel launch")).isEmpty());

    mConfig->setCudaEnabled(true);
    QCoreApplication::processEvents();
    mFixture->backend.clearSent();
    // The ranks were already handled by numProcsChanged(), so addBreakpoints() is called directly
    // to send the settings again with CUDA enabled.
    monitor.addBreakpoints(ranks("0-3"));
    QCOMPARE(flag(mFixture->backend, QStringLiteral("set stop on cuda kernel launch")),
             QStringLiteral("yes"));
}

void TestKIVExitMonitor::interactiveWithoutConfigurationDoesNothing()
{
    // From here on no KIVConfig object exists. The second reset in cleanup() then acts on an empty
    // pointer, which does nothing.
    mConfig.reset();
    KIVExitMonitor monitor(nullptr);
    mFixture->backend.clearSent();
    monitor.numProcsChanged(0, 4);
    QVERIFY(mFixture->backend.sent().isEmpty());
    // The ranks must not be marked as handled either, since nothing was set for them.
    QVERIFY(monitor.handledRanks().isEmpty());
}

// The class with Q_OBJECT is declared in this .cpp file, so the moc output has to be included
// below it. Without that its meta-object code would be missing at link time.
QTEST_MAIN(TestKIVExitMonitor)
#include "tst_kivexitmonitor.moc"
