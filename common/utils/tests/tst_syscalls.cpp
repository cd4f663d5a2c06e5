/*
 * Checks wrappers for system calls against the real system: signals sent to a live child, files in
 * temporary directories, small scripts run as helpers, and a fake root directory for the
 * description of the system. Log texts matter as much as return values: the handler installed in
 * initTestCase() collects them in g_messages, and several tests compare that list with what they
 * expect. Settings are changed through setSetting(), which also discards the cached values.
 * cleanup() unsets the kill setting and empties the list after each run, so no row sees the
 * messages of the one before.
 */
#include "common/utils/fileutil.h"
#include "common/utils/procstat_p.h"
#include "common/utils/suiteenv.h"
#include "common/utils/syscalls.h"
#include "common/utils/syscalls_p.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace {

QStringList g_messages;
QtMessageHandler g_previousHandler = nullptr;

// Passes each message on to the handler that was installed before, so collecting them does not
// hide them from the usual output.
void recordMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    g_messages.append(text);
    if (g_previousHandler)
        g_previousHandler(type, context, text);
}

// The name is removed under all four prefixes, because an earlier prefix left in the environment
// would win over STRIX. With "set" false the variable stays unset, which is a different case from
// being set to an empty value.
void setSetting(const char *name, const QByteArray &value, bool set)
{
    for (const char *prefix : {"KIV_", "LUM_", "ZORVANE_", "STRIX_"})
        qunsetenv(QByteArray(prefix).append(name).constData());
    if (set)
        qputenv(QByteArray("STRIX_").append(name).constData(), value);
    discardEnvCache();
}

// A mask of signals from a line of /proc/<pid>/status, such as "SigCgt:".
quint64 signalMask(qint64 pid, const QByteArray &key)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> lines = status.readAll().split('\n');
    for (const QByteArray &line : lines) {
        // The mask is a hexadecimal number behind the key: "SigCgt:" followed by 0000000000004000
        // has only bit 14 set, which is signal 15. An unreadable file or a missing line gives 0,
        // as if no signal were in the mask.
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().toULongLong(nullptr, 16);
    }
    return 0;
}

// Signal 1 is bit 0, so signal 15 gives 0x4000. The number must be at least 1; for 0 the shift
// would be negative, which is undefined.
quint64 signalBit(int signo)
{
    return quint64(1) << (signo - 1);
}

// A process that cannot be read gives '?', which equals no real state, so a caller waiting for 'T'
// goes on waiting.
char processState(qint64 pid)
{
    ProcStat stat;
    return readProcStat(int(pid), &stat) ? stat.state : '?';
}

// Creates missing parent directories and replaces old content. QVERIFY returns from this function
// only: the failure is recorded, but the calling test goes on.
void writeFile(const QString &path, const QByteArray &content, bool executable = false)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    if (executable)
        QVERIFY(file.setPermissions(file.permissions() | QFileDevice::ExeOwner));
}

} // namespace

class TestSysCalls : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void killHonoursIgnoreList_data();
    void killHonoursIgnoreList();

    void mkpathCreatesMissingParents();
    void mkpathOfExistingPath_data();
    void mkpathOfExistingPath();

    void renameNoReplace_data();
    void renameNoReplace();

    void ignoreSigPipeOnce();
    void clockNanosecondsStayBelowOneSecond();
    void archAndUname();

    void describeSystem_data();
    void describeSystem();

    void helperExecOutput_data();
    void helperExecOutput();
    void helperExecReadsInputFile();
    void helperExecOfMissingProgram_data();
    void helperExecOfMissingProgram();
    void helperExecStopsHungHelper_data();
    void helperExecStopsHungHelper();
};

void TestSysCalls::initTestCase()
{
    g_previousHandler = qInstallMessageHandler(recordMessage);
}

void TestSysCalls::cleanup()
{
    setSetting("DEBUG_SC_KILL", QByteArray(), false);
    g_messages.clear();
}

// "%1" in a record stands for the process id, which is known only once the child runs. An empty
// record means that nothing may be logged.
void TestSysCalls::killHonoursIgnoreList_data()
{
    QTest::addColumn<bool>("settingSet");
    QTest::addColumn<QByteArray>("setting");
    QTest::addColumn<int>("signo");
    QTest::addColumn<bool>("sent");
    QTest::addColumn<QString>("record");

    QTest::newRow("ignored") << true << QByteArray("ignore{15}") << 15 << false
                             << "sc_kill(pid,signo): %1 15 ignore true";
    QTest::newRow("other signal sent")
        << true << QByteArray("ignore{15}") << int(SIGUSR1) << true
        << "sc_kill(pid,signo): %1 " + QString::number(SIGUSR1) + " ignore false";
    // Numbers are compared whole: "1" is only the beginning of 15 and must not match it. The row
    // with ignore{10} checks the same the other way round.
    QTest::newRow("1 does not name 15") << true << QByteArray("ignore{1}") << 15 << true
                                        << "sc_kill(pid,signo): %1 15 ignore false";
    QTest::newRow("1 ignored") << true << QByteArray("ignore{1}") << 1 << false
                               << "sc_kill(pid,signo): %1 1 ignore true";
    QTest::newRow("10 does not name 1")
        << true << QByteArray("ignore{10}") << 1 << true << "sc_kill(pid,signo): %1 1 ignore false";
    QTest::newRow("second of a list") << true << QByteArray("ignore{15},ignore{2}") << 2 << false
                                      << "sc_kill(pid,signo): %1 2 ignore true";
    // Signal 0 sends nothing and only asks whether the process exists, so it is passed on without
    // a record even while a list is set.
    QTest::newRow("existence test") << true << QByteArray("ignore{15}") << 0 << true << QString();
    // A setting that is empty acts like one that is unset: the signal is sent and nothing is
    // logged.
    QTest::newRow("empty setting") << true << QByteArray() << 15 << true << QString();
    QTest::newRow("unset") << false << QByteArray() << 15 << true << QString();
}

void TestSysCalls::killHonoursIgnoreList()
{
    QFETCH(bool, settingSet);
    QFETCH(QByteArray, setting);
    QFETCH(int, signo);
    QFETCH(bool, sent);
    QFETCH(QString, record);

    // A stopped child that handles the signals keeps them pending, so /proc
    // shows whether the signal was really sent.
    QProcess child;
    // "read x" keeps the shell waiting, as the pipe to its standard input stays open. The traps
    // make the four signals appear in its mask of handled ones.
    child.start(QStringLiteral("sh"),
                {QStringLiteral("-c"), QStringLiteral("trap 'exit 3' HUP INT TERM USR1; read x")});
    QVERIFY(child.waitForStarted());
    const qint64 pid = child.processId();
    const quint64 handled
        = signalBit(SIGHUP) | signalBit(SIGINT) | signalBit(SIGTERM) | signalBit(SIGUSR1);
    // The shell has started but may not have run its trap command yet. A signal arriving before
    // that would simply end it, so all four bits have to be there first.
    QTRY_COMPARE_WITH_TIMEOUT(signalMask(pid, "SigCgt:") & handled, handled, 10000);
    QCOMPARE(::kill(pid, SIGSTOP), 0);
    // Stopping takes effect a little later than the call. Before the state is 'T' the child could
    // still handle a signal, and it would not be found pending.
    QTRY_COMPARE_WITH_TIMEOUT(processState(pid), 'T', 10000);

    setSetting("DEBUG_SC_KILL", setting, settingSet);
    g_messages.clear();
    // The result is 0 for an ignored signal too; a caller of sc_kill() cannot tell from it that
    // nothing was sent.
    QCOMPARE(sc_kill(int(pid), signo), 0);
    if (signo > 0) {
        // The kernel lists signals pending for the thread and for the whole process separately, so
        // both masks are joined.
        const quint64 pending = signalMask(pid, "SigPnd:") | signalMask(pid, "ShdPnd:");
        QCOMPARE((pending & signalBit(signo)) != 0, sent);
    }
    if (record.isEmpty())
        QVERIFY2(g_messages.isEmpty(), qPrintable(g_messages.join('\n')));
    else
        QCOMPARE(g_messages, QStringList {record.arg(pid)});

    ::kill(pid, SIGKILL);
    // SIGKILL ends a stopped process too, without a SIGCONT first. Waiting here collects the child
    // before the QProcess is destroyed.
    QVERIFY(child.waitForFinished());
}

void TestSysCalls::mkpathCreatesMissingParents()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString a = dir.filePath("a");
    QVERIFY(QDir().mkdir(a));

    // The mode is meant for the last directory only. The missing parent "b" is made with 0777, and
    // the slash at the end does not count as a further part.
    QCOMPARE(sc_mkpath(a + "/b/c/", 0700), 0);
    struct stat info;
    QCOMPARE(::stat(QFile::encodeName(a + "/b").constData(), &info), 0);
    // The umask can only be read by setting it, so it is set to 0 for a moment and put back at
    // once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // With a umask of 022 the parent has 0755 here, and the last directory keeps 0700 below.
    QCOMPARE(info.st_mode & 07777, 0777 & ~mask);
    QCOMPARE(::stat(QFile::encodeName(a + "/b/c").constData(), &info), 0);
    QCOMPARE(info.st_mode & 07777, 0700 & ~mask);
}

void TestSysCalls::mkpathOfExistingPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("error");

    QTest::newRow("directory") << "dir" << 0 << 0;
    QTest::newRow("file") << "file" << -1 << EEXIST;
    // A plain mkdir() below a file fails with ENOTDIR; here the error is EEXIST, the same as for
    // the file itself.
    QTest::newRow("below a file") << "file/x/y" << -1 << EEXIST;
}

void TestSysCalls::mkpathOfExistingPath()
{
    QFETCH(QString, path);
    QFETCH(int, result);
    QFETCH(int, error);

    QTemporaryDir dir;
    QVERIFY(QDir().mkdir(dir.filePath("dir")));
    QVERIFY(::chmod(QFile::encodeName(dir.filePath("dir")).constData(), 0750) == 0);
    writeFile(dir.filePath("file"), "x");

    errno = 0;
    QCOMPARE(sc_mkpath(dir.filePath(path), 0700), result);
    // The error number has a meaning only after a failure, so the row for the existing directory
    // does not look at it.
    if (result != 0)
        QCOMPARE(errno, error);
    // An existing directory keeps its mode.
    QCOMPARE(QFileInfo(dir.filePath("dir")).permission(QFileDevice::WriteGroup), false);
    QVERIFY(QFileInfo(dir.filePath("file")).isFile());
}

void TestSysCalls::renameNoReplace_data()
{
    // The texts are compared in the test: the two rows with links both end in "link", which is how
    // their common steps are chosen. "nothing" matches none of the steps, so the target stays
    // free.
    QTest::addColumn<QString>("atTarget");
    QTest::addColumn<bool>("renamed");
    QTest::newRow("free name") << "nothing" << true;
    QTest::newRow("file") << "file" << false;
    QTest::newRow("directory") << "directory" << false;
    QTest::newRow("link to a file") << "link" << false;
    QTest::newRow("dangling link") << "dangling link" << false;
}

// Whatever has the new name stays as it was, and a link there is not
// followed.
void TestSysCalls::renameNoReplace()
{
    QFETCH(QString, atTarget);
    QFETCH(bool, renamed);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString source = dir.filePath("source");
    const QString target = dir.filePath("target");
    const QString linked = dir.filePath("linked");
    writeFile(source, "new");
    if (atTarget == "file")
        writeFile(target, "old");
    else if (atTarget == "directory")
        QVERIFY(QDir().mkdir(target));
    else if (atTarget == "link")
        writeFile(linked, "old");
    // Both link rows point to "linked", but only the "link" row has created that file; in the
    // other row the link leads nowhere.
    if (atTarget.endsWith("link"))
        QVERIFY(QFile::link(linked, target));

    errno = 0;
    const int result = sc_renameNoReplace(source, target);
    QCOMPARE(result, renamed ? 0 : -1);
    if (renamed) {
        QVERIFY(!QFileInfo::exists(source));
        QCOMPARE(FileUtil::readAll(target), QString("new"));
        return;
    }
    QCOMPARE(errno, EEXIST);
    QCOMPARE(FileUtil::readAll(source), QString("new"));
    if (atTarget == "file")
        QCOMPARE(FileUtil::readAll(target), QString("old"));
    if (atTarget == "directory")
        QVERIFY(QFileInfo(target).isDir());
    // The link must still point to the same place. For the dangling one the file it names must
    // still be missing, which shows that the rename did not write through the link.
    if (atTarget.endsWith("link")) {
        QCOMPARE(QFileInfo(target).symLinkTarget(), linked);
        QCOMPARE(QFileInfo::exists(linked), atTarget == "link");
    }
    if (atTarget == "link")
        QCOMPARE(FileUtil::readAll(linked), QString("old"));
}

void TestSysCalls::ignoreSigPipeOnce()
{
    // Starts from the default action, so that SIG_IGN found below comes from the call and was not
    // inherited.
    struct sigaction before = {};
    before.sa_handler = SIG_DFL;
    QCOMPARE(::sigaction(SIGPIPE, &before, nullptr), 0);

    // The call takes effect once in a process. An earlier call anywhere in this program would
    // leave SIGPIPE at its default here and fail the test.
    QCOMPARE(ignoreSigPipe(), 0);
    struct sigaction now;
    QCOMPARE(::sigaction(SIGPIPE, nullptr, &now), 0);
    QVERIFY(now.sa_handler == SIG_IGN);

    // Later calls do nothing, even when someone changed it in between.
    QCOMPARE(::sigaction(SIGPIPE, &before, nullptr), 0);
    QCOMPARE(ignoreSigPipe(), 0);
    QCOMPARE(::sigaction(SIGPIPE, nullptr, &now), 0);
    QVERIFY(now.sa_handler == SIG_DFL);
}

void TestSysCalls::clockNanosecondsStayBelowOneSecond()
{
    for (int i = 0; i < 1000; ++i) {
        struct timespec time;
        QCOMPARE(sc_clock_gettime(CLOCK_REALTIME, &time), 0);
        QVERIFY(time.tv_nsec >= 0 && time.tv_nsec < 1000000000);
    }
}

void TestSysCalls::archAndUname()
{
    struct utsname names;
    QCOMPARE(::uname(&names), 0);
    QCOMPARE(sc_arch(), QString::fromLocal8Bit(names.machine));
    QVERIFY(!sc_uname().isEmpty());
    // The machine name is reported by sc_arch() alone and must not be repeated in this text.
    QVERIFY(!sc_uname().contains(QString::fromLocal8Bit(names.machine)));
}

void TestSysCalls::describeSystem_data()
{
    QTest::addColumn<QString>("sysName");
    // Files below the fake root: path, then content; "lsb" names the script.
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("expected");

    // Here the name, the release and the machine are put together from the arguments. The test
    // passes the same release and machine for each row.
    QTest::newRow("darwin") << "Darwin" << QStringList() << "Darwin 6.1.0 x86_64";
    // Without any release file only the bare name is given. A file that is there but yields no
    // version, as in the "empty file" row, adds the kernel release instead.
    QTest::newRow("no release file") << "Linux" << QStringList() << "Linux";
    QTest::newRow("debian version")
        << "Linux" << QStringList {"/etc/debian_version", "11.7\n"} << "Debian GNU/Linux 11.7";
    QTest::newRow("red hat line") << "Linux"
                                  << QStringList {"/etc/redhat-release",
                                                  "Red Hat Enterprise Linux release 8.6 (Ootpa)\n"}
                                  << "Red Hat Enterprise Linux release 8.6 (Ootpa)";
    // The first line that is not empty counts, without its surrounding blanks; the "x" after it is
    // ignored.
    QTest::newRow("leading empty lines")
        << "Linux" << QStringList {"/etc/debian_version", "\n\n  12.1  \nx\n"}
        << "Debian GNU/Linux 12.1";
    QTest::newRow("empty file") << "Linux" << QStringList {"/etc/debian_version", ""}
                                << "Linux 6.1.0";
    // The text holds no version number, so the file does not name the system and the kernel
    // release is used.
    QTest::newRow("no version") << "Linux" << QStringList {"/etc/debian_version", "bookworm/sid\n"}
                                << "Linux 6.1.0";
    // With several files the order of the function's own table decides, not the order in this row:
    // the CentOS file wins although it is written second.
    QTest::newRow("table order") << "Linux"
                                 << QStringList {"/etc/debian_version", "12.1\n",
                                                 "/etc/centos-release", "7.9\n"}
                                 << "CentOS 7.9";
    // The answer of the script goes before the release files, and only the text behind
    // "Description:" is taken.
    QTest::newRow("lsb_release") << "Linux"
                                 << QStringList {"lsb",
                                                 "#!/bin/sh\necho \"Description:\tSome Linux 9\"\n",
                                                 "/etc/debian_version", "12.1\n"}
                                 << "Some Linux 9";
    // A script that runs but prints no description is passed over, and the release files are read
    // as if it were missing.
    QTest::newRow("lsb_release without description")
        << "Linux"
        << QStringList {"lsb", "#!/bin/sh\necho 'No LSB modules'\n", "/etc/debian_version",
                        "12.1\n"}
        << "Debian GNU/Linux 12.1";
}

void TestSysCalls::describeSystem()
{
    QFETCH(QString, sysName);
    QFETCH(QStringList, files);
    QFETCH(QString, expected);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    // The list is read in pairs, so a path left over without its content would be skipped.
    for (int i = 0; i + 1 < files.size(); i += 2) {
        if (files.at(i) == "lsb")
            writeFile(root.path() + "/usr/bin/lsb_release", files.at(i + 1).toUtf8(), true);
        else
            writeFile(root.path() + files.at(i), files.at(i + 1).toUtf8());
    }
    QCOMPARE(SysCallsInternal::describeSystem(sysName, "6.1.0", "x86_64", root.path()), expected);
}

void TestSysCalls::helperExecOutput_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("merge");
    QTest::addColumn<QStringList>("expected");

    // White space at both ends of the output goes, but the empty line between "a" and "b" stays as
    // an entry.
    QTest::newRow("lines") << "printf '  a\\n\\nb  \\n\\n'" << false << QStringList {"a", "", "b"};
    // A helper that prints nothing gives one empty string. An empty list means that it could not
    // be run or did not finish.
    QTest::newRow("no output") << "true" << false << QStringList {""};
    // The text ends at the NUL byte, so the "c" behind it is lost while the lines before it are
    // kept.
    QTest::newRow("cut at nul") << "printf 'a\\nb\\000c\\n'" << false << QStringList {"a", "b"};
    // Octal 351 is 0xE9, which is an accented e in Latin-1. Alone it would not be valid UTF-8, so
    // the row shows how the bytes are read.
    QTest::newRow("latin-1") << "printf 'caf\\351'" << false << QStringList {"caf\u00e9"};
    QTest::newRow("errors apart") << "echo out; echo err >&2" << false << QStringList {"out"};
    QTest::newRow("errors merged")
        << "echo out; echo err >&2" << true << QStringList {"out", "err"};
}

void TestSysCalls::helperExecOutput()
{
    QFETCH(QString, script);
    QFETCH(bool, merge);
    QFETCH(QStringList, expected);

    QTemporaryDir dir;
    const QString path = dir.filePath("helper script");
    writeFile(path, ("#!/bin/sh\n" + script + "\n").toUtf8(), true);
    // The path contains a blank, so the command works only if its quotes are respected and the
    // path stays one word.
    QCOMPARE(sc_helper_exec('"' + path + '"', merge, false, QString()), expected);
    QVERIFY(g_messages.isEmpty());
}

void TestSysCalls::helperExecReadsInputFile()
{
    QTemporaryDir dir;
    writeFile(dir.filePath("input"), "one\ntwo\n");
    // tac prints the lines of its standard input in reverse order, so the result shows that the
    // file was passed as input. The extra parentheses keep the macro from splitting the list at
    // its comma.
    QCOMPARE(sc_helper_exec("tac", false, false, dir.filePath("input")),
             (QStringList {"two", "one"}));
}

void TestSysCalls::helperExecOfMissingProgram_data()
{
    QTest::addColumn<bool>("quiet");
    QTest::newRow("logged") << false;
    QTest::newRow("quiet") << true;
}

void TestSysCalls::helperExecOfMissingProgram()
{
    QFETCH(bool, quiet);
    const QString command = "/nonexistent/helper -x \"a b\"";
    QCOMPARE(sc_helper_exec(command, false, quiet, QString()), QStringList());
    if (quiet)
        QCOMPARE(g_messages, QStringList());
    else
        QCOMPARE(g_messages, QStringList {"Failed to run '" + command + "'"});
}

void TestSysCalls::helperExecStopsHungHelper_data()
{
    QTest::addColumn<QString>("script");
    QTest::newRow("stops on request") << "exec sleep 60";
    // An ignored signal stays ignored after exec, so sleep does not react to SIGTERM either and
    // has to be ended by force.
    QTest::newRow("ignores terminate") << "trap '' TERM; exec sleep 60";
}

void TestSysCalls::helperExecStopsHungHelper()
{
    QFETCH(QString, script);

    QTemporaryDir dir;
    const QString pidFile = dir.filePath("pid");
    // The script writes down its own process id. Its exec then puts sleep in place of the shell
    // under the same id, so the file names the process that hangs.
    writeFile(dir.filePath("helper"),
              ("#!/bin/sh\necho $$ > '" + pidFile + "'\n" + script + "\n").toUtf8(), true);
    QElapsedTimer timer;
    timer.start();
    // The time limit is 1000 ms while the helper sleeps for 60 seconds. Returning well below that
    // shows that it was stopped and not waited for, even in the row that needs a second, harder
    // attempt.
    QCOMPARE(SysCallsInternal::helperExec(dir.filePath("helper"), false, false, QString(), 1000),
             QStringList());
    QVERIFY(timer.elapsed() < 20000);
    QCOMPARE(g_messages.size(), 1);
    QVERIFY(g_messages.first().contains("did not finish"));

    QFile file(pidFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const int pid = file.readAll().trimmed().toInt();
    QVERIFY(pid > 0);
    // Signal 0 only asks whether the process exists. The call would still succeed for one that has
    // ended but was not collected, so -1 shows that the helper is both stopped and collected.
    QCOMPARE(::kill(pid, 0), -1);
}

QTEST_GUILESS_MAIN(TestSysCalls)
#include "tst_syscalls.moc"
