// The ssh connector: the route, the daemon's command line and the quoting
// that keeps every value of it one literal word on the remote shell, the
// failure texts of the ssh process, and whole connections through the
// installed script and the real ssh client to a real sshd on loopback.
#include "common/remote/connection/sshconnector.h"

#include "common/portal/messagepipe.h"
#include "common/protocol/exception.h"
#include "common/remote/connection/terminalsshprocess.h"
#include "common/remote/remoteportal.h"
#include "common/startup/zorvanetool.h"
#include "common/utils/singleton.h"
#include "common/utils/zorvaneglobals.h"
#include "gui-util/terminal.h"
#include "testing/loopbacksshd.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

extern char **environ;

namespace {

const QString key = QStringLiteral("/keys/id_cluster");
const QString daemonOnPath = QStringLiteral("/libexec/kiv-remoted");

// Generous bounds for things that happen over ssh: these tests check what
// happens, never how fast.
constexpr int ConnectWaitMs = 60000;

// Removes every variable the connector would forward.
void clearForwarded()
{
    QStringList names;
    for (char **entry = environ; entry && *entry; ++entry) {
        const QString text = QString::fromLocal8Bit(*entry);
        const QString name = text.left(text.indexOf(QLatin1Char('=')));
        if (name.startsWith(QLatin1String("STRIX_REMOTED_"))
            || name == QLatin1String("STRIX_NO_TIMEOUT")
            || name.startsWith(QLatin1String("KIV_REMOTED_"))
            || name == QLatin1String("STRIX_NO_TIMEOUTS"))
            names << name;
    }
    for (const QString &name : qAsConst(names))
        qunsetenv(name.toLocal8Bit().constData());
}

// Sets "NAME=value" entries in this order.
void setVariables(const QStringList &entries)
{
    for (const QString &entry : entries) {
        const int equals = entry.indexOf(QLatin1Char('='));
        qputenv(entry.left(equals).toLocal8Bit().constData(), entry.mid(equals + 1).toLocal8Bit());
    }
}

// The words /bin/sh makes of a command line, in the given directory, as the
// shell that ssh hands a remote command to does.
QStringList shellWords(const QString &commandLine, const QString &directory)
{
    QProcess sh;
    sh.setWorkingDirectory(directory);
    sh.start(QStringLiteral("/bin/sh"),
             {QStringLiteral("-c"), QStringLiteral("printf '%s\\0' ") + commandLine});
    if (!sh.waitForFinished(30000) || sh.exitCode() != 0)
        return {QStringLiteral("<sh failed>")};
    QStringList words;
    for (const QByteArray &word : sh.readAllStandardOutput().split('\0'))
        words << QString::fromLocal8Bit(word);
    words.removeLast(); // after the last terminator
    return words;
}

QStringList readNulList(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("<no %1>").arg(path)};
    QStringList words;
    for (const QByteArray &word : file.readAll().split('\0'))
        words << QString::fromLocal8Bit(word);
    words.removeLast();
    return words;
}

QStringList readLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Everything a terminal shows, gathered as it comes.
class TerminalText : public QObject
{
public:
    explicit TerminalText(Terminal *terminal)
        : m_terminal(terminal)
    {
        connect(terminal, &Terminal::readyRead, this, [this] { m_text += m_terminal->readAll(); });
    }
    QByteArray text()
    {
        if (m_terminal)
            m_text += m_terminal->readAll();
        return m_text;
    }

private:
    QPointer<Terminal> m_terminal;
    QByteArray m_text;
};

class TestTool : public ZorvaneTool
{
public:
    bool isDebugger() const override { return true; }
    QString getFriendlyName() const override { return QStringLiteral("Strix Debugger"); }
};

} // namespace

class tst_SshConnector : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void splitRoute_data();
    void splitRoute();
    void constructionStartsNothing();
    void processArguments_data();
    void processArguments();
    void remoteShellReadsLiterals_data();
    void remoteShellReadsLiterals();
    void commandLine_data();
    void commandLine();
    void startWithoutWaitReturnsFalse();
    void refusedHopFailsToStartOnce();
    void exitTexts_data();
    void exitTexts();
    void processErrorTexts_data();
    void processErrorTexts();

    void loopbackConnection_data();
    void loopbackConnection();
    void loopbackFailures_data();
    void loopbackFailures();

private:
    // A stand-in ssh first on the search path: it prints its arguments on
    // its terminal and waits to be ended.
    void useStandInSsh();
    // An installation on the "remote" host (this one) whose daemon is a
    // script that records its arguments, prints on its standard output and
    // error, then runs the stand-in daemon with `options`.
    QString makeInstallation(const QString &name, const QString &options);
    // False, with the test skipped or failed, when there is no server.
    bool haveSshd();

    TestTool m_tool;
    QTemporaryDir m_bin;
    QTemporaryDir m_work;
    QByteArray m_path;
    LoopbackSshd m_sshd;
    QString m_sshdMissing;
    QString m_sshdError;
};

void tst_SshConnector::initTestCase()
{
    SshConnector::install();
    ZorvaneTool::setCurrentTool(&m_tool);
    QVERIFY(m_bin.isValid());
    QVERIFY(m_work.isValid());
    m_path = qgetenv("PATH");
    Singleton<ZorvaneGlobals>::instance()->setLocationsAsFlatPath(QStringLiteral(STRIX_BUILD_ROOT));
    qRegisterMetaType<QProcess::ExitStatus>();
    qRegisterMetaType<QProcess::ProcessError>();
    // What the local client offers, without asking it: proxying with -W.
    TerminalSshProcess::localSshProbed = true;
    TerminalSshProcess::localSshSupportsProxyCommand = true;
    TerminalSshProcess::localSshSupportsWArgument = true;
    TerminalSshProcess::useNetcatForMultiHop = false;

    QFile ssh(m_bin.filePath(QStringLiteral("ssh")));
    QVERIFY(ssh.open(QIODevice::WriteOnly));
    ssh.write("#!/bin/sh\n"
              "printf '[%s]' \"$@\" > /dev/tty\n"
              "printf '\\n' > /dev/tty\n"
              "exec sleep 60\n");
    ssh.close();
    QVERIFY(ssh.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner
                               | QFileDevice::ExeOwner));

    // Without the programs the whole connections are skipped; with them a
    // server that does not start fails those tests (and only those).
    m_sshdMissing = LoopbackSshd::missingPrograms();
    if (m_sshdMissing.isNull() && !m_sshd.start(&m_sshdError))
        m_sshdError.prepend(QStringLiteral("the loopback sshd did not start: "));
}

bool tst_SshConnector::haveSshd()
{
    if (!m_sshdMissing.isNull()) {
        QTest::qSkip(qPrintable(QStringLiteral("not installed: ") + m_sshdMissing), __FILE__,
                     __LINE__);
        return false;
    }
    if (!m_sshdError.isNull()) {
        QTest::qFail(qPrintable(m_sshdError), __FILE__, __LINE__);
        return false;
    }
    return true;
}

void tst_SshConnector::cleanupTestCase()
{
    m_sshd.stop();
    ZorvaneTool::setCurrentTool(nullptr);
}

void tst_SshConnector::init()
{
    clearForwarded();
}

void tst_SshConnector::cleanup()
{
    clearForwarded();
    qputenv("PATH", m_path);
}

void tst_SshConnector::useStandInSsh()
{
    qputenv("PATH", m_bin.path().toLocal8Bit() + ':' + m_path);
}

QString tst_SshConnector::makeInstallation(const QString &name, const QString &options)
{
    const QString install = m_work.filePath(name);
    if (!QDir().mkpath(install + QLatin1String("/libexec")))
        return QString();
    QFile daemon(install + daemonOnPath);
    if (!daemon.open(QIODevice::WriteOnly))
        return QString();
    daemon.write("#!/bin/sh\n"
                 "here=$(dirname \"$0\")\n"
                 "printf '%s\\0' \"$@\" > \"$here/argv\"\n"
                 "echo 'Remote shell start-up text'\n"
                 "echo 'Daemon wrapper says hello on stderr' >&2\n"
                 "exec " + TerminalSshProcess::quoteForShell(QStringLiteral(TEST_REMOTED)).toLocal8Bit()
                 + " --record \"$here/record\" $(cat \"$here/options\")\n");
    daemon.close();
    daemon.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile optionsFile(install + QLatin1String("/libexec/options"));
    if (!optionsFile.open(QIODevice::WriteOnly))
        return QString();
    optionsFile.write(options.toLocal8Bit() + '\n');
    QFile::remove(install + QLatin1String("/libexec/record"));
    QFile::remove(install + QLatin1String("/libexec/argv"));
    return install;
}

void tst_SshConnector::splitRoute_data()
{
    QTest::addColumn<QString>("route");
    QTest::addColumn<QStringList>("hops");

    QTest::newRow("one") << "login1" << QStringList{"login1"};
    QTest::newRow("comma and blank") << "login1, node7:2222" << QStringList{"login1", "node7:2222"};
    QTest::newRow("comma") << "host1,host2" << QStringList{"host1", "host2"};
    QTest::newRow("spaced comma") << "host1 , host2" << QStringList{"host1", "host2"};
    QTest::newRow("blanks") << "host1  host2" << QStringList{"host1", "host2"};
    QTest::newRow("mixed") << "a b,c" << QStringList{"a", "b", "c"};
    QTest::newRow("user and port") << " me@a:22 ,b " << QStringList{"me@a:22", "b"};
    QTest::newRow("only separators") << " ,  , " << QStringList();
    QTest::newRow("empty") << "" << QStringList();
}

void tst_SshConnector::splitRoute()
{
    QFETCH(QString, route);
    QTEST(SshConnector::splitRoute(route), "hops");
}

void tst_SshConnector::constructionStartsNothing()
{
    RemotePortal portal(QStringLiteral("login1, node7:2222"), QStringLiteral("/opt/strix"), key,
                        QStringLiteral("/home/jo/setup.sh"), {QStringLiteral("-C")});
    auto *connector = qobject_cast<SshConnector *>(portal.connector());
    QVERIFY(connector);
    QCOMPARE(connector->parent(), &portal);
    QCOMPARE(portal.kivPath(), QStringLiteral("/opt/strix"));
    QCOMPARE(connector->hostInfo(RemoteConnector::Description), QStringLiteral("login1, node7:2222"));
    QCOMPARE(connector->hostInfo(RemoteConnector::Chain), QStringLiteral("login1, node7:2222"));
    const QStringList params{"ssh", "login1, node7:2222", "/opt/strix", key, "/home/jo/setup.sh"};
    QCOMPARE(connector->paramsAsList(), params);
    QVERIFY(portal.isSameConnection(params));
    QVERIFY(connector->terminal());
    QCOMPARE(portal.terminal(), connector->terminal());
    QVERIFY(connector->pipe());
    QCOMPARE(connector->getProcessExePath(), QStringLiteral("/opt/strix/libexec/kiv-remoted"));
    const auto *process = connector->findChild<TerminalSshProcess *>();
    QVERIFY(process);
    QCOMPARE(process->state(), QProcess::NotRunning);
    QCOMPARE(connector->terminal()->parent(), process);
}

void tst_SshConnector::processArguments_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("variables");
    QTest::addColumn<QStringList>("expected");

    const QString setup = QStringLiteral("/home/jo/setup.sh");
    QTest::newRow("nothing") << QString() << QStringList() << QStringList();
    QTest::newRow("script only") << setup << QStringList() << QStringList{"-s", setup};
    QTest::newRow("script and variables")
        << setup << QStringList{"STRIX_REMOTED_DEBUG=1", "STRIX_NO_TIMEOUT=yes"}
        << QStringList{"-s", setup, "-e", "'DEBUG=1 STRIX_NO_TIMEOUT=yes'"};
    QTest::newRow("one variable") << QString() << QStringList{"STRIX_REMOTED_DEBUG=1"}
                                  << QStringList{"-e", "'DEBUG=1'"};
    QTest::newRow("prefix alone") << QString() << QStringList{"STRIX_REMOTED_=value"}
                                  << QStringList{"-e", "'=value'"};
    QTest::newRow("empty value") << QString() << QStringList{"STRIX_REMOTED_E="}
                                 << QStringList{"-e", "'E='"};
    QTest::newRow("others stay") << QString()
                                 << QStringList{"KIV_REMOTED_X=1", "STRIX_NO_TIMEOUTS=1"}
                                 << QStringList();
    // Values that need quoting are quoted words inside the list, and the
    // list's own quotes are closed around them.
    QTest::newRow("blank in value")
        << QString() << QStringList{"STRIX_REMOTED_A=x y"} << QStringList{"-e", "'A='\\''x y'\\'''"};
    QTest::newRow("script with blank")
        << "/home/jo/my setup.sh" << QStringList() << QStringList{"-s", "'/home/jo/my setup.sh'"};
}

void tst_SshConnector::processArguments()
{
    QFETCH(QString, script);
    QFETCH(QStringList, variables);
    setVariables(variables);
    RemotePortal portal(QStringLiteral("login1"), QStringLiteral("/opt/strix"), QString(), script,
                        {});
    auto *connector = qobject_cast<SshConnector *>(portal.connector());
    QTEST(connector->getProcessArguments(), "expected");
}

void tst_SshConnector::remoteShellReadsLiterals_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("shells");

    const QString marker = m_work.filePath(QStringLiteral("ran"));
    const QList<QPair<const char *, QString>> values{
        {"quote", QStringLiteral("it's")},
        {"command substitution", QStringLiteral("$(touch %1)").arg(marker)},
        {"semicolon", QStringLiteral("x; touch %1").arg(marker)},
        {"blank", QStringLiteral("a b")},
        {"backticks", QStringLiteral("`touch %1`").arg(marker)},
        {"all at once", QStringLiteral("a 'b' \"$(touch %1)\"; touch %1 `touch %1` \\ $HOME *")
                            .arg(marker)},
        {"newline", QStringLiteral("a\nb")},
        {"leading dash", QStringLiteral("-rf")},
        {"equals first", QStringLiteral("=x")},
        {"tilde", QStringLiteral("~root")},
    };
    for (const auto &value : values) {
        for (int shells : {1, 2}) {
            QTest::addRow("%s, %d shell(s)", value.first, shells) << value.second << shells;
        }
    }
}

// What the daemon's host reads back from the command line, through one
// shell or (on a nested route) two, is each value as it was: the
// installation directory, the script path and a forwarded value.
void tst_SshConnector::remoteShellReadsLiterals()
{
    QFETCH(QString, value);
    QFETCH(int, shells);
    const QString marker = m_work.filePath(QStringLiteral("ran"));
    QFile::remove(marker);

    const QString install = QStringLiteral("/opt/") + value;
    const QString script = QStringLiteral("/home/jo/") + value + QStringLiteral(".sh");
    setVariables({QStringLiteral("STRIX_REMOTED_VALUE=") + value, QStringLiteral("STRIX_REMOTED_PLAIN=1")});
    RemotePortal portal(QStringLiteral("login1"), install, QString(), script, {});
    auto *connector = qobject_cast<SshConnector *>(portal.connector());

    // As ssh does: the words joined with blanks, once per nested ssh quoted
    // once more.
    QStringList command = QStringList(connector->remoteProgram()) + connector->getProcessArguments();
    for (int i = 1; i < shells; ++i) {
        for (QString &word : command)
            word = TerminalSshProcess::quoteForShell(word);
    }
    QStringList words = command;
    for (int i = 0; i < shells; ++i)
        words = shellWords(words.join(QLatin1Char(' ')), m_work.path());

    const QStringList expected{install + daemonOnPath, "-s", script, "-e",
                               /* checked below */ words.value(4)};
    QCOMPARE(words, expected);
    // The daemon reads the forwarded list back as shell words.
    const QStringList assignments = shellWords(words.value(4), m_work.path());
    QCOMPARE(assignments, (QStringList{"VALUE=" + value, "PLAIN=1"}));
    QVERIFY2(!QFile::exists(marker), "a value ran a command");
}

void tst_SshConnector::commandLine_data()
{
    QTest::addColumn<QString>("route");
    QTest::addColumn<QString>("install");
    QTest::addColumn<QString>("keyFile");
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<bool>("proxy");
    QTest::addColumn<QStringList>("expected");

    const QStringList c{QStringLiteral("-C")};
    QTest::newRow("two hops nested")
        << "login1, node7:2222" << "/opt/strix" << key << c << false
        << QStringList{"-C", "-i", key, "login1", "ssh", "-C", "-p", "2222", "node7",
                       "/opt/strix/libexec/kiv-remoted"};
    QTest::newRow("two hops proxied")
        << "login1, node7:2222" << "/opt/strix" << key << c << true
        << QStringList{"-C", "-o", "ProxyCommand=ssh -i /keys/id_cluster -q -W %h:%p  login1",
                       "-i", key, "-p", "2222", "node7", "/opt/strix/libexec/kiv-remoted"};
    QTest::newRow("one hop, blank in the installation")
        << "login1" << "/opt/my strix" << QString() << QStringList() << false
        << QStringList{"login1", "'/opt/my strix/libexec/kiv-remoted'"};
    // Quoted for node7's shell, then once more for login1's.
    QTest::newRow("nested, blank in the installation")
        << "login1 node7" << "/opt/my strix" << QString() << QStringList() << false
        << QStringList{"login1", "ssh", "node7", "''\\''/opt/my strix/libexec/kiv-remoted'\\'''"};
    QTest::newRow("proxied, one shell")
        << "login1 node7" << "/opt/my strix" << QString() << QStringList() << true
        << QStringList{"-o", "ProxyCommand=ssh  -q -W %h:%p  login1", "node7",
                       "'/opt/my strix/libexec/kiv-remoted'"};
    QTest::newRow("home directory stays open")
        << "login1" << "~/strix it" << QString() << QStringList() << false
        << QStringList{"login1", "~/'strix it/libexec/kiv-remoted'"};
    QTest::newRow("no hops") << " , " << "/opt/strix" << QString() << c << false
                             << QStringList{"-C", "/opt/strix/libexec/kiv-remoted"};
}

// The complete argument vector that reaches ssh, printed by a stand-in ssh
// on its terminal.
void tst_SshConnector::commandLine()
{
    QFETCH(QString, route);
    QFETCH(QString, install);
    QFETCH(QString, keyFile);
    QFETCH(QStringList, extra);
    QFETCH(bool, proxy);
    QFETCH(QStringList, expected);
    useStandInSsh();

    RemotePortal portal(route, install, keyFile, QString(), extra);
    portal.setProxyThroughLoginNode(proxy);
    TerminalText shown(portal.terminal());
    portal.start();
    QByteArray echoed;
    for (const QString &argument : expected)
        echoed += '[' + argument.toLocal8Bit() + ']';
    QTRY_VERIFY2_WITH_TIMEOUT(shown.text().contains(echoed + "\r\n"), shown.text().constData(),
                              ConnectWaitMs);
}

void tst_SshConnector::startWithoutWaitReturnsFalse()
{
    useStandInSsh();
    RemotePortal portal(QStringLiteral("login1"), QStringLiteral("/opt/strix"), QString(),
                        QString(), {});
    auto *connector = qobject_cast<SshConnector *>(portal.connector());
    auto *process = connector->findChild<TerminalSshProcess *>();
    QVERIFY(!connector->start(false));
    QVERIFY(process->waitForStarted(ConnectWaitMs));
    QCOMPARE(process->state(), QProcess::Running);

    // Ended by finish(), and started again on the same terminal.
    QSignalSpy ended(connector->terminal(), &Terminal::processFinished);
    connector->finish();
    QCOMPARE(ended.count(), 1);
    QCOMPARE(process->state(), QProcess::NotRunning);
    QVERIFY(connector->start(true));
    QCOMPARE(process->state(), QProcess::Running);
}

// A hop that could become an option starts nothing, and that is reported
// once, as a failure to start.
void tst_SshConnector::refusedHopFailsToStartOnce()
{
    useStandInSsh();
    RemotePortal portal(QStringLiteral("-oProxyCommand=touch x"), QStringLiteral("/opt/strix"),
                        QString(), QString(), {});
    QSignalSpy failed(&portal, &RemotePortal::connectionFailed);
    auto *connector = qobject_cast<SshConnector *>(portal.connector());
    QVERIFY(!connector->start(true));
    QCoreApplication::sendPostedEvents();
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.at(0).at(0).toString(),
             QStringLiteral("Failed to start the remote connection process."));
    QCOMPARE(portal.startSync().first, RemotePortal::StartConnectorFailed);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(failed.count(), 1);
}

void tst_SshConnector::exitTexts_data()
{
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("crashed");
    QTest::addColumn<QString>("text");

    QTest::newRow("255") << 255 << false << "Could not connect using SSH to login1, node7:2222.";
    QTest::newRow("255, crashed") << 255 << true << "Could not connect using SSH to login1, node7:2222.";
    QTest::newRow("127") << 127 << false
                         << "An installation of Tavrel Strix was not found in /opt/strix.";
    QTest::newRow("127, crashed") << 127 << true
                                  << "An installation of Tavrel Strix was not found in /opt/strix.";
    QTest::newRow("crashed") << 9 << true << "SSH client crashed.";
    QTest::newRow("0") << 0 << false << "The remote connection process exited unexpectedly.";
    QTest::newRow("3") << 3 << false
                       << "The remote connection process exited unexpectedly with exit code 3.";
}

// Each end of the process is one queued failure, reported once.
void tst_SshConnector::exitTexts()
{
    QFETCH(int, exitCode);
    QFETCH(bool, crashed);
    RemotePortal portal(QStringLiteral("login1, node7:2222"), QStringLiteral("/opt/strix"), key,
                        QString(), {});
    QSignalSpy failed(&portal, &RemotePortal::connectionFailed);
    auto *connector = qobject_cast<SshConnector *>(portal.connector());
    connector->onProcessError(QProcess::UnknownError);
    connector->onProcessFinished(exitCode, crashed ? QProcess::CrashExit : QProcess::NormalExit);
    // The stream's end comes after the process's; it adds nothing.
    emit connector->disconnected();
    QCOMPARE(failed.count(), 0);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(failed.count(), 1);
    QTEST(failed.at(0).at(0).toString(), "text");
    QVERIFY(portal.isConnectionLost());
}

void tst_SshConnector::processErrorTexts_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("text");

    QTest::newRow("failed to start") << int(QProcess::FailedToStart)
                                     << "Failed to start the remote connection process.";
    QTest::newRow("crashed") << int(QProcess::Crashed) << "Remote connection process crashed.";
    QTest::newRow("timed out") << int(QProcess::Timedout) << "Remote connection process timed out.";
    QTest::newRow("read") << int(QProcess::ReadError)
                          << "An error occurred reading from for the remote connection process.";
    QTest::newRow("write") << int(QProcess::WriteError)
                           << "An error occurred writing to the remote connection process.";
    QTest::newRow("unknown") << int(QProcess::UnknownError)
                             << "An unknown error occurred in the remote connection process.";
    QTest::newRow("other") << 42
                           << "An unknown error occurred in the remote connection process: Unknown error";
}

void tst_SshConnector::processErrorTexts()
{
    QFETCH(int, error);
    RemotePortal portal(QStringLiteral("login1"), QStringLiteral("/opt/strix"), QString(),
                        QString(), {});
    QSignalSpy failed(&portal, &RemotePortal::connectionFailed);
    auto *connector = qobject_cast<SshConnector *>(portal.connector());
    connector->onProcessError(QProcess::ProcessError(error));
    QCoreApplication::sendPostedEvents();
    QCOMPARE(failed.count(), 1);
    QTEST(failed.at(0).at(0).toString(), "text");
}

void tst_SshConnector::loopbackConnection_data()
{
    QTest::addColumn<int>("hops");
    QTest::newRow("one hop") << 1;
    QTest::newRow("two nested hops") << 2;
}

// The daemon starts on the "remote" host from an installation whose path,
// script and forwarded values are hostile, answers "echo", and the text of
// the route shows on the terminal; finish() ends ssh, nothing is reported
// as a failure on the way out, and the daemon heard "quit".
void tst_SshConnector::loopbackConnection()
{
    if (!haveSshd())
        return;
    QFETCH(int, hops);
    const QString marker = m_work.filePath(QStringLiteral("ran"));
    QFile::remove(marker);
    const QString install = makeInstallation(
        QStringLiteral("it's a $(dir); `ls` x"), QString());
    QVERIFY(!install.isEmpty());
    const QString script =
        QStringLiteral("/home/jo/setup $(touch %1); it's `touch %1`.sh").arg(marker);
    const QString hostile = QStringLiteral("a 'b' \"$(touch %1)\"; touch %1 `touch %1`").arg(marker);
    setVariables({QStringLiteral("STRIX_REMOTED_HOSTILE=") + hostile,
                  QStringLiteral("STRIX_REMOTED_PLAIN=1"), QStringLiteral("STRIX_NO_TIMEOUT=yes")});

    QStringList route;
    for (int i = 0; i < hops; ++i)
        route << m_sshd.hop();
    auto portal = std::make_unique<RemotePortal>(route.join(QLatin1Char(',')), install,
                                                 QString(), script, m_sshd.sshArguments());
    TerminalText shown(portal->terminal());
    QSignalSpy succeeded(portal.get(), &RemotePortal::connectionSucceeded);
    QSignalSpy failed(portal.get(), &RemotePortal::connectionFailed);
    QSignalSpy ended(portal->terminal(), &Terminal::processFinished);
    portal->start();
    QTRY_VERIFY2_WITH_TIMEOUT(succeeded.count() + failed.count() > 0, shown.text().constData(),
                              ConnectWaitMs);
    QVERIFY2(failed.isEmpty(), qPrintable(failed.value(0).value(0).toString() + QLatin1Char('\n')
                                          + QString::fromLocal8Bit(shown.text())));
    QCOMPARE(succeeded.count(), 1);

    QCOMPARE(portal->echo(QStringLiteral("hello over ssh")), QStringLiteral("hello over ssh"));

    const QStringList argv = readNulList(install + QLatin1String("/libexec/argv"));
    QCOMPARE(argv.mid(0, 3), (QStringList{"-s", script, "-e"}));
    QStringList assignments = shellWords(argv.value(3), m_work.path());
    assignments.sort();
    QCOMPARE(assignments, (QStringList{"HOSTILE=" + hostile, "PLAIN=1", "STRIX_NO_TIMEOUT=yes"}));
    QVERIFY2(!QFile::exists(marker), "a value ran a command");

    QTRY_VERIFY_WITH_TIMEOUT(shown.text().contains("Daemon wrapper says hello on stderr"),
                             ConnectWaitMs);
    const QByteArray text = shown.text();
    QVERIFY2(text.contains(LoopbackSshd::bannerText().toUtf8()), text.constData());
    QVERIFY2(text.contains("Remote shell start-up text"), text.constData());

    QCOMPARE(ended.count(), 0);
    portal.reset();
    // finish() waited for ssh to end (or ended it).
    QCOMPARE(ended.count(), 1);
    QCOMPARE(failed.count(), 0);
    QVERIFY(readLines(install + QLatin1String("/libexec/record")).contains(QStringLiteral("quit")));
}

void tst_SshConnector::loopbackFailures_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("exit 255") << "255";
    QTest::newRow("exit 127") << "127";
    QTest::newRow("silence") << "silence";
}

// ssh that cannot connect, a remote host without the daemon, and a daemon
// that stops answering: each is reported once, then nothing more is sent,
// not even "quit".
void tst_SshConnector::loopbackFailures()
{
    if (!haveSshd())
        return;
    QFETCH(QString, kind);

    QString route = m_sshd.hop();
    QString install;
    QString expected;
    QByteArray onTerminal;
    if (kind == QLatin1String("255")) {
        route = QStringLiteral("127.0.0.1:%1").arg(LoopbackSshd::freePort());
        install = makeInstallation(QStringLiteral("unreached"), QString());
        expected = QStringLiteral("Could not connect using SSH to %1.").arg(route);
        onTerminal = "Connection refused";
    } else if (kind == QLatin1String("127")) {
        install = m_work.filePath(QStringLiteral("no daemon here"));
        QVERIFY(QDir().mkpath(install));
        expected = QStringLiteral("An installation of Tavrel Strix was not found in %1.").arg(install);
        onTerminal = "kiv-remoted";
    } else {
        install = makeInstallation(QStringLiteral("silent one"), QStringLiteral("--silent --on echo"));
        expected = QStringLiteral("timed out");
        onTerminal = LoopbackSshd::bannerText().toUtf8();
    }
    QVERIFY(!install.isEmpty());
    const QString record = install + QLatin1String("/libexec/record");

    auto portal = std::make_unique<RemotePortal>(route, install, QString(), QString(),
                                                 m_sshd.sshArguments());
    TerminalText shown(portal->terminal());
    QSignalSpy succeeded(portal.get(), &RemotePortal::connectionSucceeded);
    QSignalSpy failed(portal.get(), &RemotePortal::connectionFailed);
    QSignalSpy lost(portal.get(), &Portal::connectionLost);
    QStringList exceptions;
    connect(portal.get(), &RemotePortal::reportException, this,
            [&](Exception *e) { exceptions << e->getMessages().join(QLatin1Char('\n')); });
    QSignalSpy ended(portal->terminal(), &Terminal::processFinished);
    portal->start();

    if (kind == QLatin1String("silence")) {
        QTRY_VERIFY2_WITH_TIMEOUT(succeeded.count() + failed.count() > 0,
                                  shown.text().constData(), ConnectWaitMs);
        QCOMPARE(succeeded.count(), 1);
        // The keep-alive echo finds the daemon mute.
        portal->setKeepAliveInterval(1);
        QTRY_VERIFY_WITH_TIMEOUT(!exceptions.isEmpty(), ConnectWaitMs);
        QCOMPARE(lost.count(), 1);
        QVERIFY2(exceptions.at(0).contains(expected), qPrintable(exceptions.at(0)));
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(!failed.isEmpty(), ConnectWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(ended.count() == 1, ConnectWaitMs);
        QCOMPARE(failed.at(0).at(0).toString(), expected);
        QCOMPARE(succeeded.count(), 0);
    }
    QTRY_VERIFY2_WITH_TIMEOUT(shown.text().contains(onTerminal), shown.text().constData(),
                              ConnectWaitMs);

    // Once: whatever else was still on its way has arrived by now.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCOMPARE(failed.count() + exceptions.size(), 1);
    QVERIFY(portal->isConnectionLost());

    const QStringList heard = readLines(record);
    QVERIFY(portal->echo(QStringLiteral("after the failure")).isNull());
    portal.reset();
    QCOMPARE(ended.count(), 1);
    QCOMPARE(readLines(record), heard);
    QVERIFY(!heard.contains(QStringLiteral("quit")));
    if (kind == QLatin1String("silence"))
        QCOMPARE(heard.count(QStringLiteral("echo")), 1);
    else
        QVERIFY(heard.isEmpty());
}

QTEST_GUILESS_MAIN(tst_SshConnector)
#include "tst_sshconnector.moc"
