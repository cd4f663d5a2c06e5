/*
 * Compares what ProcInfo reads about processes with what the test knows from getpid(), fork() or
 * its own QProcess children. Child starts such a process and ends it with its scope, which keeps
 * one test's processes out of the next. A process changes in steps while it starts, so checks on a
 * new program's name or path poll until the expected value appears.
 */
#include "common/utils/procinfo.h"
#include "common/utils/procstat_p.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Gives the state letter as the kernel reports it, or '?' if the entry cannot be read, so a test
// can wait for the zombie state itself.
char processState(int pid)
{
    ProcStat stat;
    return readProcStat(int(pid), &stat) ? stat.state : '?';
}

// A process id that no process has: above the kernel's largest.
int unusedPid()
{
    QFile file("/proc/sys/kernel/pid_max");
    if (file.open(QIODevice::ReadOnly))
        return file.readAll().trimmed().toInt() + 1;
    return 4194305;
}

// A child that waits on its standard input until it is closed.
class Child
{
public:
    // Expects at least the program's name in the list, since first() must not be called on an
    // empty one. Nothing writes to the child's input pipe, which QProcess holds open, so a script
    // that reads from it blocks until the destructor.
    explicit Child(const QStringList &arguments, const QString &workingDirectory = QString())
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The kernel keeps the environment right behind the arguments in memory. The marker lets
        // name() notice if reading the command line runs on into it.
        environment.insert("PROCINFO_TEST_MARK", "marker-in-environment");
        m_process.setProcessEnvironment(environment);
        if (!workingDirectory.isEmpty())
            m_process.setWorkingDirectory(workingDirectory);
        // The program by its full path, which is what the process sees as
        // its first argument.
        m_process.start(QStandardPaths::findExecutable(arguments.first()), arguments.mid(1));
        m_process.waitForStarted();
    }
    // Waiting after the kill reaps the process. Otherwise a zombie could stay behind as a further
    // child of the test, and child() relies on there being just one.
    ~Child()
    {
        m_process.kill();
        m_process.waitForFinished();
    }
    int pid() const { return int(m_process.processId()); }

private:
    QProcess m_process;
};

// read is built into the shell, so sh starts no process for it and keeps its own command line.
const QString readScript = QStringLiteral("read x");

QString sh()
{
    return QStandardPaths::findExecutable("sh");
}

} // namespace

class TestProcInfo : public QObject
{
    Q_OBJECT

private slots:
    void parent();
    void listAll();
    void listOfUser();
    void name_data();
    void name();
    void exeAndCwd();
    void missingProcess();
    void zombieExistsButIsNotAlive();
    void child();
};

void TestProcInfo::parent()
{
    QCOMPARE(ProcInfo::getParent(getpid()), int(getppid()));
    Child child({"sh", "-c", readScript});
    QCOMPARE(ProcInfo::getParent(child.pid()), int(getpid()));
    QCOMPARE(ProcInfo::getParent(unusedPid()), -1);
    QCOMPARE(ProcInfo::getParent(0), -1);
    QCOMPARE(ProcInfo::getParent(-1), -1);
}

void TestProcInfo::listAll()
{
    Child child({"sh", "-c", readScript});
    const QList<int> all = ProcInfo::getList(0);
    QVERIFY(all.contains(getpid()));
    QVERIFY(all.contains(child.pid()));
    // User 0 as argument stands for everyone's processes, so pid 1 has to be in the list whoever
    // runs the test.
    QVERIFY(all.contains(1));
    QVERIFY(std::is_sorted(all.begin(), all.end()));
}

void TestProcInfo::listOfUser()
{
    if (getuid() != 0) {
        QVERIFY(ProcInfo::getList(int(getuid())).contains(getpid()));
        QSKIP("Needs root to start a process of another user");
    }

    // A process of another user shows up in the list of everyone and in its
    // user's list only.
    const int otherUid = 65534;
    const pid_t pid = fork();
    QVERIFY(pid >= 0);
    if (pid == 0) {
        // The group has to change first: once setuid has given up root, setgid to another group
        // would be refused.
        if (setgid(otherUid) == 0 && setuid(otherUid) == 0)
            execlp("sleep", "sleep", "30", static_cast<char *>(nullptr));
        _exit(1);
    }
    // Until execlp has run, the child bears the test program's command line. Once it is called
    // sleep, the change of user before it has taken place as well.
    QTRY_VERIFY_WITH_TIMEOUT(ProcInfo::getName(pid).startsWith("sleep"), 10000);
    const QList<int> all = ProcInfo::getList(0);
    const QList<int> others = ProcInfo::getList(otherUid);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    // The checks come after the kill because a failing QVERIFY leaves the function at once and
    // would let the sleeper run on.
    QVERIFY(all.contains(pid));
    QVERIFY(all.contains(getpid()));
    QVERIFY(others.contains(pid));
    QVERIFY(!others.contains(getpid()));
}

// Arguments are expected joined by single blanks with nothing trimmed: "a", "" and "b" give "a  b"
// with two blanks, and an empty last argument leaves one blank at the end.
void TestProcInfo::name_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("name");

    QTest::newRow("plain") << QStringList {"sh", "-c", readScript, "30"}
                           << sh() + " -c " + readScript + " 30";
    QTest::newRow("empty argument keeps its place")
        << QStringList {"sh", "-c", readScript, "a", "", "b"}
        << sh() + " -c " + readScript + " a  b";
    QTest::newRow("empty last argument")
        << QStringList {"sh", "-c", readScript, "a", ""} << sh() + " -c " + readScript + " a ";
    QTest::newRow("line feed") << QStringList {"sh", "-c", readScript, "x\ny"}
                               << sh() + " -c " + readScript + " x\ny";
}

void TestProcInfo::name()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, name);

    Child child(arguments);
    // The kernel closes the start-up pipe before it sets up the new
    // program's arguments: for a moment the name is the short command name.
    QTRY_COMPARE_WITH_TIMEOUT(ProcInfo::getName(child.pid()), name, 10000);
    QVERIFY(!ProcInfo::getName(child.pid()).contains("marker-in-environment"));
}

void TestProcInfo::exeAndCwd()
{
    // The canonical path is needed on this side because the kernel reports the program file with
    // symbolic links resolved.
    QCOMPARE(ProcInfo::getExe(getpid()),
             QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());
    QCOMPARE(ProcInfo::getCwd(getpid()), QDir::current().canonicalPath());

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString sleepPath = QStandardPaths::findExecutable("sleep");
    Child child({sleepPath, "30"}, dir.path());
    QTRY_COMPARE_WITH_TIMEOUT(ProcInfo::getExe(child.pid()), QFileInfo(sleepPath).canonicalFilePath(),
                              10000);
    QCOMPARE(ProcInfo::getCwd(child.pid()), QFileInfo(dir.path()).canonicalFilePath());
    // The new program's file is in place a moment before its arguments.
    QTRY_COMPARE_WITH_TIMEOUT(ProcInfo::getName(child.pid()), sleepPath + " 30", 10000);
}

void TestProcInfo::missingProcess()
{
    const int pid = unusedPid();
    QVERIFY(ProcInfo::getName(pid).isNull());
    QVERIFY(ProcInfo::getExe(pid).isNull());
    QVERIFY(ProcInfo::getCwd(pid).isNull());
    QVERIFY(!ProcInfo::exists(pid));
    QVERIFY(!ProcInfo::alive(pid));
    // A process without a child, even one that does not exist, gets its own pid back.
    QCOMPARE(ProcInfo::getChild(pid), pid);
    // 0 and -1 name process groups, not processes.
    QVERIFY(!ProcInfo::exists(0));
    QVERIFY(!ProcInfo::exists(-1));
    QVERIFY(!ProcInfo::alive(-1));
    QVERIFY(ProcInfo::exists(getpid()));
    QVERIFY(ProcInfo::alive(getpid()));
}

void TestProcInfo::zombieExistsButIsNotAlive()
{
    const pid_t pid = fork();
    QVERIFY(pid >= 0);
    if (pid == 0)
        _exit(0);
    // Nobody has waited for the child yet, so once it ends it remains as a zombie until the
    // waitpid below removes its entry.
    QTRY_COMPARE_WITH_TIMEOUT(processState(pid), 'Z', 10000);
    QVERIFY(ProcInfo::exists(pid));
    QVERIFY(!ProcInfo::alive(pid));
    QCOMPARE(::waitpid(pid, nullptr, 0), pid);
    QVERIFY(!ProcInfo::exists(pid));
}

void TestProcInfo::child()
{
    Child child({"sh", "-c", readScript});
    QCOMPARE(ProcInfo::getChild(getpid()), child.pid());
    // The shell has no child of its own, so the search ends at the shell itself.
    QCOMPARE(ProcInfo::getChild(child.pid()), child.pid());
}

// The QCoreApplication created here is also what applicationFilePath() in exeAndCwd depends on.
QTEST_GUILESS_MAIN(TestProcInfo)
#include "tst_procinfo.moc"
