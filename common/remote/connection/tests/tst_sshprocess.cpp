// The ssh process of a remote connection: hops split into host and port,
// the ssh argument vector for one and several hops, the refusal of hop
// names that could become options or shell syntax, and a run of the
// installed script on a pseudo-terminal with a stand-in ssh.
#include "common/remote/connection/terminalsshprocess.h"
#include "common/utils/singleton.h"
#include "common/utils/suiteenv.h"
#include "common/utils/zorvaneglobals.h"
#include "gui-util/terminal.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

const QString key = QStringLiteral("/keys/id_cluster");

// Sets a suite setting under the STRIX_ prefix only; a null value unsets it.
void setSetting(const char *name, const QByteArray &value)
{
    for (const char *prefix : {"KIV_", "LUM_", "ZORVANE_", "STRIX_"})
        qunsetenv(QByteArray(prefix).append(name).constData());
    if (!value.isNull())
        qputenv(QByteArray("STRIX_").append(name).constData(), value);
    discardEnvCache();
}

// What the local client offers, set as the probe would.
void setLocalSsh(bool wArgument, bool netcat)
{
    TerminalSshProcess::localSshProbed = true;
    TerminalSshProcess::localSshSupportsProxyCommand = true;
    TerminalSshProcess::localSshSupportsWArgument = wArgument;
    TerminalSshProcess::useNetcatForMultiHop = netcat;
}

} // namespace

class tst_SshProcess : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void splitHostAndPort_data();
    void splitHostAndPort();
    void sshArguments_data();
    void sshArguments();
    void checkHop_data();
    void checkHop();
    void hostileHopStartsNothing_data();
    void hostileHopStartsNothing();
    void probeReadsHelpText();
    void runsScriptOnTerminal_data();
    void runsScriptOnTerminal();
    void stopLeavesDeletedObjectAlone();

private:
    QTemporaryDir m_bin;
};

// A stand-in ssh first on the search path: its help text offers "-W"; a
// run prints a banner and its arguments on its terminal, as ssh's prompts
// go there, then waits, ignoring the polite end when STANDIN_IGNORE_TERM is
// set so that only the kill ends it.
void tst_SshProcess::initTestCase()
{
    QVERIFY(m_bin.isValid());
    QFile ssh(m_bin.filePath(QStringLiteral("ssh")));
    QVERIFY(ssh.open(QIODevice::WriteOnly));
    ssh.write("#!/bin/sh\n"
              "if [ \"$1\" = --help ]; then\n"
              "  echo 'usage: ssh [-46AaCfGgKkMNnqsTtVvXxYy] [-W host:port] destination' >&2\n"
              "  exit 255\n"
              "fi\n"
              "printf 'Stand-in login banner\\n' > /dev/tty\n"
              "printf '[%s]' \"$@\" > /dev/tty\n"
              "printf '\\n' > /dev/tty\n"
              "[ -n \"$STANDIN_IGNORE_TERM\" ] && trap '' TERM\n"
              "exec sleep 60\n");
    ssh.close();
    QVERIFY(ssh.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner
                               | QFileDevice::ExeOwner));
    qputenv("PATH", m_bin.path().toLocal8Bit() + ':' + qgetenv("PATH"));
    Singleton<ZorvaneGlobals>::instance()->setLocationsAsFlatPath(QStringLiteral(STRIX_BUILD_ROOT));
    qRegisterMetaType<QProcess::ExitStatus>();
    qRegisterMetaType<QProcess::ProcessError>();
}

void tst_SshProcess::cleanup()
{
    setSetting("NO_SSH_PROXYCOMMAND", QByteArray());
    setSetting("REMOTE_NETCAT_ARGS", QByteArray());
    setSetting("USE_NETCAT_FOR_MULTI_HOP_REMOTE", QByteArray());
    qunsetenv("STANDIN_IGNORE_TERM");
}

void tst_SshProcess::splitHostAndPort_data()
{
    QTest::addColumn<QString>("hop");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");

    QTest::newRow("port") << "node7:2222" << "node7" << 2222;
    QTest::newRow("no port") << "node7" << "node7" << 0;
    QTest::newRow("service name") << "node7:ssh" << "node7" << 0;
    QTest::newRow("out of range") << "node7:65536" << "node7" << 0;
    QTest::newRow("user stays") << "me@node7:22" << "me@node7" << 22;
    QTest::newRow("last colon") << "a:b:23" << "a:b" << 23;
}

void tst_SshProcess::splitHostAndPort()
{
    QFETCH(QString, hop);
    const TerminalSshProcess process(nullptr, {}, QString(), {});
    const TerminalSshProcess::Hop split = process.splitHostAndPort(hop);
    QTEST(split.first, "host");
    QFETCH(int, port);
    QCOMPARE(int(split.second), port);
}

void tst_SshProcess::sshArguments_data()
{
    QTest::addColumn<QStringList>("hops");
    QTest::addColumn<QString>("keyFile");
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<bool>("proxy");
    QTest::addColumn<bool>("wArgument");
    QTest::addColumn<bool>("netcat");
    QTest::addColumn<QByteArray>("noProxyCommand"); // null: unset
    QTest::addColumn<QByteArray>("netcatArgs");     // null: unset
    QTest::addColumn<QStringList>("expected");

    const QStringList c{QStringLiteral("-C")};
    const QStringList two{QStringLiteral("login1"), QStringLiteral("node7:2222")};
    const QStringList three{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    const QByteArray unset;

    QTest::newRow("one hop, key")
        << QStringList{"login1:2222"} << key << c << false << true << false << unset << unset
        << QStringList{"-C", "-i", key, "-p", "2222", "login1"};
    QTest::newRow("one hop, bare")
        << QStringList{"login1:2222"} << QString() << QStringList() << false << true << false
        << unset << unset << QStringList{"-p", "2222", "login1"};
    QTest::newRow("one hop never proxied")
        << QStringList{"login1"} << key << c << true << true << true << unset << unset
        << QStringList{"-C", "-i", key, "login1"};
    QTest::newRow("no hops")
        << QStringList() << key << c << true << true << false << unset << unset
        << QStringList{"-C"};
    QTest::newRow("two hops nested")
        << two << key << c << false << true << false << unset << unset
        << QStringList{"-C", "-i", key, "login1", "ssh", "-C", "-p", "2222", "node7"};
    QTest::newRow("two hops, -W")
        << two << key << c << true << true << false << unset << unset
        << QStringList{"-C", "-o", "ProxyCommand=ssh -i /keys/id_cluster -q -W %h:%p  login1",
                       "-i", key, "-p", "2222", "node7"};
    QTest::newRow("two hops, netcat, first port inside")
        << QStringList{"login1:22", "node7:2222"} << QString() << c << true << false << true
        << unset << unset
        << QStringList{"-C", "-o", "ProxyCommand=ssh  -q -p 22 login1 nc -q0 %h %p", "-p",
                       "2222", "node7"};
    QTest::newRow("netcat args set")
        << two << QString() << QStringList() << true << false << true << unset
        << QByteArray("-w 5 %h %p")
        << QStringList{"-o", "ProxyCommand=ssh  -q  login1 nc -w 5 %h %p", "-p", "2222", "node7"};
    QTest::newRow("netcat args empty")
        << two << QString() << QStringList() << true << false << true << unset << QByteArray("")
        << QStringList{"-o", "ProxyCommand=ssh  -q  login1 nc ", "-p", "2222", "node7"};
    QTest::newRow("key with blank folded")
        << two << QStringLiteral("/my keys/id") << QStringList() << true << true << false
        << unset << unset
        << QStringList{"-o", "ProxyCommand=ssh -i \"/my keys/id\" -q -W %h:%p  login1", "-i",
                       "/my keys/id", "-p", "2222", "node7"};
    QTest::newRow("NO_SSH_PROXYCOMMAND yes")
        << two << key << c << true << true << true << QByteArray("yes") << unset
        << QStringList{"-C", "-i", key, "login1", "ssh", "-C", "-p", "2222", "node7"};
    QTest::newRow("NO_SSH_PROXYCOMMAND Off")
        << two << QString() << QStringList() << true << true << false << QByteArray("Off")
        << unset
        << QStringList{"-o", "ProxyCommand=ssh  -q -W %h:%p  login1", "-p", "2222", "node7"};
    QTest::newRow("NO_SSH_PROXYCOMMAND 0")
        << two << QString() << QStringList() << true << true << false << QByteArray("0") << unset
        << QStringList{"-o", "ProxyCommand=ssh  -q -W %h:%p  login1", "-p", "2222", "node7"};
    QTest::newRow("no -W, no netcat: nested")
        << two << QString() << QStringList() << true << false << false << unset << unset
        << QStringList{"login1", "ssh", "-p", "2222", "node7"};
    QTest::newRow("three hops nested")
        << three << QString() << QStringList() << false << true << false << unset << unset
        << QStringList{"a", "ssh", "b", "ssh", "c"};
    QTest::newRow("three hops proxied")
        << three << QString() << QStringList() << true << true << false << unset << unset
        << QStringList{"-o", "ProxyCommand=ssh  -q -W %h:%p  a", "b", "ssh", "c"};
    QTest::newRow("three hops proxied, key and extra")
        << three << key << c << true << true << false << unset << unset
        << QStringList{"-C", "-o", "ProxyCommand=ssh -i /keys/id_cluster -q -W %h:%p  a",
                       "-i", key, "b", "ssh", "-C", "c"};
}

void tst_SshProcess::sshArguments()
{
    QFETCH(QStringList, hops);
    QFETCH(QString, keyFile);
    QFETCH(QStringList, extra);
    QFETCH(bool, proxy);
    QFETCH(bool, wArgument);
    QFETCH(bool, netcat);
    QFETCH(QByteArray, noProxyCommand);
    QFETCH(QByteArray, netcatArgs);

    setLocalSsh(wArgument, netcat);
    setSetting("NO_SSH_PROXYCOMMAND", noProxyCommand);
    setSetting("REMOTE_NETCAT_ARGS", netcatArgs);
    const TerminalSshProcess process(nullptr, hops, keyFile, extra);
    QTEST(process.getSshArguments(proxy), "expected");
}

void tst_SshProcess::checkHop_data()
{
    QTest::addColumn<QString>("hop");
    QTest::addColumn<QString>("refusal"); // a part of the text; empty: accepted

    QTest::newRow("host") << "login1" << "";
    QTest::newRow("user and port") << "me@node7.example.org:2222" << "";
    QTest::newRow("address") << "192.168.0.7:22" << "";
    QTest::newRow("underscore and dash") << "build_box-2" << "";
    QTest::newRow("port 65535") << "h:65535" << "";

    QTest::newRow("empty") << "" << "empty";
    QTest::newRow("option") << "-oProxyCommand=sh" << "begins with \"-\"";
    QTest::newRow("option with port") << "-p:22" << "begins with \"-\"";
    QTest::newRow("user option") << "-l@host" << "begins with \"-\"";
    QTest::newRow("host option after user") << "me@-oFoo" << "[user@]host[:port]";
    QTest::newRow("semicolon") << "host;rm -rf ~" << "[user@]host[:port]";
    QTest::newRow("command substitution") << "$(x)" << "[user@]host[:port]";
    QTest::newRow("backticks") << "`x`" << "[user@]host[:port]";
    QTest::newRow("blank") << "a b" << "[user@]host[:port]";
    QTest::newRow("tab") << "a\tb" << "[user@]host[:port]";
    QTest::newRow("single quote") << "a'b" << "[user@]host[:port]";
    QTest::newRow("double quote") << "a\"b" << "[user@]host[:port]";
    QTest::newRow("pipe") << "a|nc" << "[user@]host[:port]";
    QTest::newRow("percent") << "a%h" << "[user@]host[:port]";
    QTest::newRow("two at signs") << "a@b@c" << "[user@]host[:port]";
    QTest::newRow("no host") << "me@" << "[user@]host[:port]";
    QTest::newRow("newline") << "a\nb" << "[user@]host[:port]";
    QTest::newRow("port hostile") << "h:22;x" << "is not a number";
    QTest::newRow("port option") << "h:-1" << "is not a number";
    QTest::newRow("port empty") << "h:" << "is not a number";
    QTest::newRow("port zero") << "h:0" << "is not a number";
    QTest::newRow("port too big") << "h:65536" << "is not a number";
    QTest::newRow("port long") << "h:000022" << "is not a number";
    QTest::newRow("port name") << "h:ssh" << "is not a number";
    QTest::newRow("two colons") << "h:1:2" << "[user@]host[:port]";
}

void tst_SshProcess::checkHop()
{
    QFETCH(QString, hop);
    QFETCH(QString, refusal);
    const QString result = TerminalSshProcess::checkHop(hop);
    if (refusal.isEmpty())
        QCOMPARE(result, QString());
    else
        QVERIFY2(result.contains(refusal), qPrintable(result));
}

void tst_SshProcess::hostileHopStartsNothing_data()
{
    QTest::addColumn<QStringList>("hops");
    QTest::addColumn<bool>("proxy");

    QTest::newRow("first hop") << QStringList{"-oProxyCommand=touch x", "b"} << true;
    QTest::newRow("proxied second hop") << QStringList{"a", "b;touch x"} << true;
    QTest::newRow("nested hop") << QStringList{"a", "$(touch x)"} << false;
    QTest::newRow("single hop") << QStringList{"a b"} << false;
}

// A refused hop never reaches ssh or a shell: nothing starts, the reason is
// on the terminal and reported as a failure to start.
void tst_SshProcess::hostileHopStartsNothing()
{
    QFETCH(QStringList, hops);
    QFETCH(bool, proxy);
    setLocalSsh(true, false);
    Terminal terminal;
    QVERIFY(terminal.openManager());
    TerminalSshProcess process(&terminal, hops, QString(), {});
    QSignalSpy errors(&process, &QProcess::errorOccurred);
    QSignalSpy started(&terminal, &Terminal::processStarted);
    process.start(QStringLiteral("/opt/strix/libexec/kiv-remoted"), {}, QIODevice::ReadWrite, proxy);
    QCOMPARE(process.state(), QProcess::NotRunning);
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors.at(0).at(0).value<QProcess::ProcessError>(), QProcess::FailedToStart);
    QVERIFY(!process.errorString().isEmpty());
    QCOMPARE(started.count(), 0);
    QVERIFY(process.arguments().isEmpty());
    QVERIFY(terminal.readAll().contains(process.errorString().toLocal8Bit()));
}

void tst_SshProcess::probeReadsHelpText()
{
    TerminalSshProcess::localSshProbed = false;
    TerminalSshProcess::localSshSupportsWArgument = false;
    TerminalSshProcess::localSshSupportsProxyCommand = false;
    setSetting("USE_NETCAT_FOR_MULTI_HOP_REMOTE", QByteArray("yes"));
    TerminalSshProcess process(nullptr, {}, QString(), {});
    process.probe();
    QVERIFY(TerminalSshProcess::localSshProbed);
    QVERIFY(TerminalSshProcess::localSshSupportsWArgument);
    QVERIFY(TerminalSshProcess::localSshSupportsProxyCommand);
    QVERIFY(TerminalSshProcess::useNetcatForMultiHop);

    // Once per run: a second probe reads nothing again.
    setSetting("USE_NETCAT_FOR_MULTI_HOP_REMOTE", QByteArray("no"));
    process.probe();
    QVERIFY(TerminalSshProcess::useNetcatForMultiHop);
}

void tst_SshProcess::runsScriptOnTerminal_data()
{
    QTest::addColumn<bool>("ignoreTerm");
    QTest::newRow("ends when asked") << false;
    QTest::newRow("killed after the grace time") << true;
}

// The installed script runs ssh with the argument vector; what ssh writes
// to its terminal reaches the terminal side, and stop() ends it.
void tst_SshProcess::runsScriptOnTerminal()
{
    QFETCH(bool, ignoreTerm);
    if (ignoreTerm)
        qputenv("STANDIN_IGNORE_TERM", "1");
    setLocalSsh(true, false);
    const QString script = QStringLiteral(STRIX_BUILD_ROOT "/scripts/remote-exec");
    QVERIFY2(QFileInfo(script).isExecutable(), qPrintable(script));

    Terminal terminal;
    QVERIFY(terminal.openManager());
    QByteArray shown;
    connect(&terminal, &Terminal::readyRead, this, [&] { shown += terminal.readAll(); });
    QSignalSpy started(&terminal, &Terminal::processStarted);

    TerminalSshProcess process(&terminal, {QStringLiteral("login1"), QStringLiteral("node7:2222")},
                               key, {QStringLiteral("-C")});
    QSignalSpy finished(&process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished));
    process.start(QStringLiteral("/opt/strix/libexec/kiv-remoted"), {QStringLiteral("-v")},
                  QIODevice::ReadWrite, true);
    QVERIFY(process.waitForStarted(10000));

    const QStringList sshArguments{"-C", "-o", "ProxyCommand=ssh -i /keys/id_cluster -q -W %h:%p  login1",
                                   "-i", key, "-p", "2222", "node7",
                                   "/opt/strix/libexec/kiv-remoted", "-v"};
    QCOMPARE(process.arguments(), QStringList(script) + sshArguments);
    QCOMPARE(started.count(), 1);
    QCOMPARE(started.at(0).at(0).toString(), (QStringList(script) + sshArguments).join(QLatin1Char(' ')));

    QByteArray echoed;
    for (const QString &argument : sshArguments)
        echoed += '[' + argument.toLocal8Bit() + ']';
    QTRY_VERIFY_WITH_TIMEOUT(shown.contains(echoed), 10000);
    QVERIFY(shown.contains("Stand-in login banner"));
    QCOMPARE(process.state(), QProcess::Running);

    process.stop();
    // Generous bounds: this checks that it ends, not how fast.
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
    QCOMPARE(process.state(), QProcess::NotRunning);
    if (ignoreTerm) {
        QCOMPARE(finished.at(0).at(1).value<QProcess::ExitStatus>(), QProcess::CrashExit);
    }
}

// The kill that follows stop() is tied to the object: deleting the process
// first leaves nothing to fire on a dead object.
void tst_SshProcess::stopLeavesDeletedObjectAlone()
{
    setLocalSsh(true, false);
    qputenv("STANDIN_IGNORE_TERM", "1");
    Terminal terminal;
    QVERIFY(terminal.openManager());
    auto process = std::make_unique<TerminalSshProcess>(&terminal, QStringList{"a"}, QString(),
                                                        QStringList());
    process->start(QStringLiteral("true"), {}, QIODevice::ReadWrite, false);
    QVERIFY(process->waitForStarted(10000));
    process->stop();
    process.reset(); // kills what still runs and waits for it
    QTest::qWait(1500);
}

QTEST_GUILESS_MAIN(tst_SshProcess)
#include "tst_sshprocess.moc"
