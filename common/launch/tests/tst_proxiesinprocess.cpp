// Proxies against the real objects behind them, in the in-process portal.
#include "launchtestsupport.h"

#include "common/launch/buildcommand.h"
#include "common/launch/debuggers.h"
#include "common/launch/findtool.h"
#include "common/launch/getremotedirectoryinfoworker.h"
#include "common/launch/lsystem2.h"
#include "common/launch/portalprocinfo.h"
#include "common/launch/portalutils.h"
#include "common/launch/remotefilesystemwatcher.h"
#include "common/launch/repeatcommand.h"
#include "common/launch/testobject.h"

#include "testing/inprocessportal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

namespace {

// Upper limit in milliseconds for the waits below. They return as soon as the awaited signal is
// there, so a generous value costs time only when a test fails.
constexpr int timeout = 20000;

// True only if the file could be opened and every byte was taken. An existing file is truncated.
// QFile closes and flushes in its destructor, so the content is in place once this returns.
bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

} // namespace

// Qt Test runs initTestCase first, the test slots in the order of declaration, and cleanupTestCase
// last. The slots share the portal and the temporary directory, so they use different names in the
// directory. Their proxies are local variables and are therefore gone before the portal is
// deleted.
class TestProxiesInProcess : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void testObject();
    void testObjectSignals();
    void utilsFiles();
    void utilsQueries();
    void debuggers();
    void processInformation();
    void buildCommand();
    void repeatCommandThatCannotStart();
    void findTool();
    void watcher();
    void directoryListing();
    void classesTheHostDoesNotHave();

private:
    InProcessPortal *m_portal = nullptr;
    // Created with the test object, hence the check in initTestCase, and removed with its content
    // when that object is destroyed.
    QTemporaryDir m_dir;
};

void TestProxiesInProcess::initTestCase()
{
    registerLaunchTestTypes();
    QVERIFY(m_dir.isValid());
    m_portal = new InProcessPortal;
}

void TestProxiesInProcess::cleanupTestCase()
{
    delete m_portal;
    m_portal = nullptr;
}

void TestProxiesInProcess::testObject()
{
    TestObject test(m_portal, nullptr);
    // An id below zero stands for a failure, such as the -2 in classesTheHostDoesNotHave(), so
    // this shows that a real object was made.
    QVERIFY(test.objectId() >= 0);
    QCOMPARE(test.join(1, 2, 3, 4, 5, 6, 7, 8, 9, 10).value(), QString("1 2 3 4 5 6 7 8 9 10"));
    QCOMPARE(test.getTestString().value(), QString("The test string is this."));
    // join() leaves no trace in the object: its ten numbers do not turn up as the last result.
    // Only joinStateful() below changes that.
    QCOMPARE(test.getLastJoinResult(), Maybe<QString>(QString()));
    QVERIFY(test.joinStateful(-1, 0, 1, 2, 3, 4, 5, 6, 7, 8));
    QCOMPARE(test.getLastJoinResult().value(), QString("-1 0 1 2 3 4 5 6 7 8"));
    QVERIFY(test.testMethod1('a', 'b', 'c'));
    QCOMPARE(test.testMethod2("x"), Maybe<QString>(QString()));
}

void TestProxiesInProcess::testObjectSignals()
{
    TestObject test(m_portal, nullptr);
    QSignalSpy strings(&test, &TestObject::haveMyString);
    QVERIFY(test.canIHaveStringPlease());
    // Checked without waiting: the signal has to arrive before canIHaveStringPlease() returns.
    QCOMPARE(strings.count(), 1);
    QCOMPARE(strings.first().first().toString(), QString("TestObjectImpl's string."));

    // Destroying the proxy destroys the object; its id is not reused.
    const int id = test.objectId();
    {
        TestObject other(m_portal, nullptr);
        QVERIFY(other.objectId() != id);
    }
}

void TestProxiesInProcess::utilsFiles()
{
    PortalUtils utils(m_portal, nullptr);
    const QString file = m_dir.filePath("utils.txt");
    // Two levels of result: the Maybe tells whether the call came through, and code() how the file
    // operation went, with 0 for success.
    QCOMPARE(utils.writeTextFile(file, "hello\n").value().code(), 0);
    const Maybe<FileOperation> read = utils.readFile(file, true);
    QVERIFY(read.isValid());
    QCOMPARE(read.value().data().toString(), QString("hello\n"));
    QCOMPARE(utils.copyFile(file, m_dir.filePath("copy.txt")).value().code(), 0);
    // The call before has created the target, so the same copy now meets an existing file and
    // gives 4.
    QCOMPARE(utils.copyFile(file, m_dir.filePath("copy.txt")).value().code(), 4);
    QCOMPARE(utils.removeFile(file).value().code(), 0);
    // The file went away with the call before, and a missing file gives 1.
    QCOMPARE(utils.removeFile(file).value().code(), 1);
    // The parent directory "no" does not exist, and it is not created on the way: the answer is 8.
    QCOMPARE(utils.makeDirectory(m_dir.filePath("no/such")).value().code(), 8);

    // The argument-less form sends no argument; the object uses its default.
    const Maybe<FileOperation> temp = utils.createTempFile();
    QVERIFY(temp.isValid());
    const QString tempName = temp.value().data().toString();
    QVERIFY(QFile::exists(tempName));
    // The object chose the name, so the file need not lie in m_dir and would not be removed with
    // it.
    QFile::remove(tempName);
}

void TestProxiesInProcess::utilsQueries()
{
    PortalUtils utils(m_portal, nullptr);
    const QString script = m_dir.filePath("script.sh");
    QVERIFY(writeFile(script, "#!/bin/sh\n"));
    QVERIFY(utils.isScript(script).isTrue());
    // The object lives in the test's own process, so its directory, process id and environment can
    // be compared with what the test sees itself.
    QCOMPARE(utils.workingDirectory().value(), QDir::currentPath());
    QCOMPARE(utils.remoteDaemonPid().value(), int(::getpid()));
    QVERIFY(utils.findArch("x86_64").isValid());
    const Maybe<StringMap> environment = utils.getEnvironmentVariables({"PATH"});
    QVERIFY(environment.isValid());
    QCOMPARE(environment.value().value("PATH"), qEnvironmentVariable("PATH"));
    QVERIFY(utils.printToStdOut(QString()));
    QCOMPARE(utils.getSystemInfo().value(), SystemInfo::getInstance());
    QVERIFY(utils.getPmuProbes().isValid());
}

void TestProxiesInProcess::debuggers()
{
    Debuggers debuggers(m_portal, nullptr);
    QVERIFY(debuggers.getDebuggerNames().value().contains("gdb"));
    // A name that is not found is a valid answer holding -1, not a failed call.
    QCOMPARE(debuggers.userDebuggerIndex("gdb-762").value(), -1);
    // Maps a label as shown to the user to the debugger's plain name.
    QCOMPARE(debuggers.getDebuggerName("GNU default (gdb)").value(), QString("gdb"));
    QCOMPARE(debuggers.userAvailabilityView().value().size(),
             debuggers.userDebuggerView().value().size());
}

void TestProxiesInProcess::processInformation()
{
    PortalProcInfo info(m_portal, nullptr);
    const int pid = int(::getpid());
    QVERIFY(info.exists(pid).isTrue());
    QCOMPARE(info.getParent(pid).value(), int(::getppid()));
    // Both paths are resolved first, because either may lead through a symbolic link and the plain
    // strings would then differ for the same file.
    QCOMPARE(QFileInfo(info.getExe(pid).value()).canonicalFilePath(),
             QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());
    // Signal 0 delivers nothing; the system only checks that the process exists and may be
    // signalled. The test can therefore send it to itself.
    QCOMPARE(info.sendSignal(pid, 0).value(), 0);
}

void TestProxiesInProcess::buildCommand()
{
    BuildCommand build(m_portal, nullptr);
    QSignalSpy started(&build, &BuildCommand::started);
    QSignalSpy failed(&build, &BuildCommand::failed);
    QSignalSpy aborted(&build, &BuildCommand::aborted);
    // The shell command ends with status 3, which has to come back in the text of failed(). The
    // call itself succeeds, since it only starts the build.
    QVERIFY(build.executeBuild(m_dir.path(), "echo building; exit 3"));
    // wait() notices only emissions made after it has begun, so executeBuild() must return before
    // failed() is emitted.
    QVERIFY(failed.wait(timeout));
    QCOMPARE(started.count(), 1);
    QCOMPARE(failed.first().first().toString(), QString("Build failed with exit code: 3"));

    // The build has already ended here; aborting is still accepted and still answered by
    // aborted().
    QVERIFY(build.abortBuild());
    QTRY_COMPARE_WITH_TIMEOUT(aborted.count(), 1, timeout);
}

void TestProxiesInProcess::repeatCommandThatCannotStart()
{
    RepeatCommand repeat(m_portal, nullptr);
    QSignalSpy output(&repeat, &RepeatCommand::output);
    QSignalSpy failedToStart(&repeat, &RepeatCommand::failedToStart);
    // init() succeeds although the command does not exist. The failure is reported by signals
    // only.
    QVERIFY(repeat.init("/no/such/launchtest-command", true));
    QTRY_COMPARE_WITH_TIMEOUT(failedToStart.count(), 1, timeout);
    // The error text is sent as ordinary output and must have arrived by the time failedToStart()
    // is seen.
    QVERIFY(!output.isEmpty());
    QVERIFY(output.last().first().toString().startsWith("error: could not execute"));
}

void TestProxiesInProcess::findTool()
{
    const QString file = m_dir.filePath("find.c");
    QVERIFY(writeFile(file, "int a;\nint needle = 1;\nreturn needle;\n"));
    FindTool find(m_portal, nullptr);
    QSignalSpy hits(&find, &FindTool::hit);
    QSignalSpy finished(&find, &FindTool::finished);
    QVERIFY(find.init({file}, "needle", false, true));
    QVERIFY(find.start());
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, timeout);
    // Not waited for: the hits have to arrive before finished(), which carries their number.
    QCOMPARE(hits.count(), 2);
    QCOMPARE(hits.first().at(0).toString(), file);
    QCOMPARE(hits.first().at(1).toInt(), 2);
    QCOMPARE(finished.first().at(0).toInt(), 2);
}

void TestProxiesInProcess::watcher()
{
    const QString directory = m_dir.filePath("watched");
    QVERIFY(QDir().mkpath(directory));
    RemoteFileSystemWatcher watcher(m_portal, nullptr);
    QSignalSpy changed(&watcher, &RemoteFileSystemWatcher::directoryChanged);
    // The watch must be in place before the file is written, or there would be no change to
    // report.
    QVERIFY(watcher.addPath(directory));
    QVERIFY(writeFile(directory + "/new", "x"));
    // At least one signal, not exactly one, because creating and filling a file may be noticed as
    // several changes.
    QTRY_VERIFY_WITH_TIMEOUT(!changed.isEmpty(), timeout);
    QCOMPARE(changed.first().first().toString(), directory);
    QVERIFY(watcher.clear());
}

void TestProxiesInProcess::directoryListing()
{
    const QString directory = m_dir.filePath("listed");
    QVERIFY(QDir().mkpath(directory));
    QVERIFY(writeFile(directory + "/one", "1"));
    GetRemoteDirectoryInfoWorker worker(m_portal, nullptr);
    QSignalSpy listed(&worker, &GetRemoteDirectoryInfoWorker::remoteDirectoryInfo);
    QVERIFY(worker.getRemoteDirectoryInfo(directory));
    QTRY_COMPARE_WITH_TIMEOUT(listed.count(), 1, timeout);
}

void TestProxiesInProcess::classesTheHostDoesNotHave()
{
    // The launch objects live only in the remote daemon: the proxy is warned
    // about, its calls reach no object and fail.
    QTest::ignoreMessage(QtWarningMsg, "launch::internal::LSystem2Impl given object ID -2");
    // The constructor asks for the object and so triggers the warning, which is why the message
    // had to be announced before it. Qt Test also fails the function if the announced message does
    // not come.
    LSystem2 system(m_portal, nullptr);
    QCOMPARE(system.objectId(), -2);
    QVERIFY(!system.sendMessage("<command/>"));
    QVERIFY(!system.isImmediateLaunch().isValid());
    // Asked a second time because this answer is cached when valid: a failure must not be kept and
    // handed out as an answer.
    QVERIFY(!system.isImmediateLaunch().isValid());
}

// Supplies a QCoreApplication without any window system, which is enough for the event loop the
// waits need.
QTEST_GUILESS_MAIN(TestProxiesInProcess)
#include "tst_proxiesinprocess.moc"
