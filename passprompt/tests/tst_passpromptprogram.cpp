#include "testing/loopbacksshd.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// passprompt as ssh runs it: the built program on an X server (Xvfb), keys
// typed with xdotool, and the real ssh against a loopback sshd.
class tst_PasspromptProgram : public QObject
{
    Q_OBJECT

    std::unique_ptr<QProcess> m_xserver;
    QString m_display;
    QTemporaryDir m_dir;

    QProcessEnvironment xEnvironment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_display);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.remove(QStringLiteral("XAUTHORITY"));
        // The program under test is not checked for leaks here; its tests
        // under the offscreen platform are.
        env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        return env;
    }

    // Runs xdotool and returns what it printed; empty on failure.
    QByteArray xdotool(const QStringList &arguments, int timeoutMs = 30000)
    {
        QProcess tool;
        tool.setProcessEnvironment(xEnvironment());
        tool.start(QStringLiteral("xdotool"), arguments);
        if (!tool.waitForFinished(timeoutMs)) {
            tool.kill();
            tool.waitForFinished();
            return QByteArray();
        }
        return tool.exitCode() == 0 ? tool.readAllStandardOutput().trimmed() : QByteArray();
    }

    // The visible prompt windows, by X window id. A search may fail while
    // a window it walks is being destroyed; the callers poll again.
    QList<QByteArray> promptWindows()
    {
        QList<QByteArray> shown
            = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                       QStringLiteral("--name"), QStringLiteral("^SSH$")})
                  .split('\n');
        shown.removeAll(QByteArray());
        return shown;
    }

    // QProcess::waitForFinished is false for a process that has already
    // finished, and the waits in answerPrompt run the event loop, which may
    // have seen it end.
    static bool hasFinished(QProcess &process, int timeoutMs)
    {
        return process.state() == QProcess::NotRunning || process.waitForFinished(timeoutMs);
    }

    // The processes whose prompt was answered. An answered prompt may stay on
    // screen while the next one opens, and the next may even get its window
    // id, so a prompt is told apart by its process, never by its window.
    QSet<QByteArray> m_answeredPids;

    // Waits for a prompt window of a process not answered yet.
    QByteArray waitForNewPrompt(QByteArray *pid, int timeoutMs)
    {
        QDeadlineTimer deadline(timeoutMs);
        for (;;) {
            for (const QByteArray &id : promptWindows()) {
                *pid = xdotool({QStringLiteral("getwindowpid"), QString::fromLatin1(id)}, 10000);
                if (!pid->isEmpty() && !m_answeredPids.contains(*pid))
                    return id;
            }
            if (deadline.hasExpired())
                return QByteArray();
            QTest::qWait(100);
        }
    }

    // Waits for the next prompt, focuses it and types the keys.
    bool answerPrompt(const QString &text, const QString &finalKey)
    {
        QByteArray pid;
        const QByteArray id = waitForNewPrompt(&pid, 30000);
        if (id.isEmpty())
            return false;
        const QString window = QString::fromLatin1(id);
        // Typed only once the window has the focus: on a busy machine a
        // window is shown some time before it takes keys.
        xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window}, 10000);
        if (!text.isEmpty())
            xdotool(
                {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), text});
        xdotool({QStringLiteral("key"), finalKey});
        m_answeredPids.insert(pid);
        return true;
    }

    std::unique_ptr<QProcess> startPrompt(const QStringList &arguments)
    {
        auto prompt = std::make_unique<QProcess>();
        prompt->setProcessEnvironment(xEnvironment());
        prompt->start(QStringLiteral(STRIX_PASSPROMPT), arguments);
        return prompt;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        for (const char *program : {"Xvfb", "xdotool"})
            if (QStandardPaths::findExecutable(QLatin1String(program)).isEmpty())
                QSKIP(qPrintable(QStringLiteral("%1 is not installed (packages xvfb and xdotool)")
                                     .arg(QLatin1String(program))));
        m_xserver = std::make_unique<QProcess>();
        m_xserver->start(QStringLiteral("Xvfb"),
                         {QStringLiteral("-displayfd"), QStringLiteral("1"),
                          // Between two prompts no client is connected; a
                          // server that resets then refuses the next one.
                          QStringLiteral("-noreset"),
                          QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                          QStringLiteral("-screen"), QStringLiteral("0"),
                          QStringLiteral("1024x768x24")});
        QVERIFY(m_xserver->waitForStarted(10000));
        QTRY_VERIFY_WITH_TIMEOUT(
            m_xserver->canReadLine() || m_xserver->state() == QProcess::NotRunning, 20000);
        const QByteArray number = m_xserver->readLine().trimmed();
        QVERIFY2(!number.isEmpty(), "Xvfb did not start");
        m_display = QLatin1Char(':') + QString::fromLatin1(number);
    }

    void cleanupTestCase()
    {
        if (m_xserver) {
            m_xserver->terminate();
            if (!m_xserver->waitForFinished(10000))
                m_xserver->kill();
            m_xserver->waitForFinished();
        }
    }

    void answers_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("printed");
        QTest::addColumn<int>("status");

        QTest::newRow("passphrase") << QStringList() << "pass word"
                                    << "Return" << QByteArray("pass word\n") << 0;
        QTest::newRow("empty answer") << QStringList {"Password:"} << ""
                                      << "Return" << QByteArray("\n") << 0;
        QTest::newRow("escape") << QStringList {"Password:"} << "secret"
                                << "Escape" << QByteArray() << 1;
        QTest::newRow("toolkit option is not the prompt")
            << QStringList {"-style", "fusion", "Continue (yes/no)?"} << "yes"
            << "Return" << QByteArray("yes\n") << 0;
    }
    void answers()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, typed);
        QFETCH(QString, key);
        QFETCH(QByteArray, printed);
        QFETCH(int, status);
        std::unique_ptr<QProcess> prompt = startPrompt(arguments);
        QVERIFY(prompt->waitForStarted(10000));
        QVERIFY2(answerPrompt(typed, key), prompt->readAllStandardError().constData());
        QVERIFY(hasFinished(*prompt, 30000));
        QCOMPARE(prompt->exitStatus(), QProcess::NormalExit);
        QCOMPARE(prompt->exitCode(), status);
        QCOMPARE(prompt->readAllStandardOutput(), printed);
    }

    // ssh asks through passprompt: the host question, then the passphrase.
    void sshAsksThroughThePrompt_data()
    {
        QTest::addColumn<QString>("passphrase");
        QTest::addColumn<bool>("connects");
        QTest::newRow("right passphrase") << "correct horse" << true;
        QTest::newRow("escape") << QString() << false;
    }
    void sshAsksThroughThePrompt()
    {
        QFETCH(QString, passphrase);
        QFETCH(bool, connects);
        if (!LoopbackSshd::missingPrograms().isNull())
            QSKIP(qPrintable(
                LoopbackSshd::missingPrograms()
                + QStringLiteral(" is missing (packages openssh-client, openssh-server)")));
        LoopbackSshd server;
        QString error;
        QVERIFY2(server.start(&error), qPrintable(error));

        // A key under a passphrase, the only one the server accepts.
        const QString key = m_dir.filePath(
            QStringLiteral("key-%1").arg(QTest::currentDataTag()).replace(' ', '-'));
        QFile::remove(key);
        QFile::remove(key + QLatin1String(".pub"));
        QProcess keygen;
        keygen.start(QStringLiteral("ssh-keygen"),
                     {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("ed25519"),
                      QStringLiteral("-N"), QStringLiteral("correct horse"), QStringLiteral("-f"),
                      key});
        QVERIFY(keygen.waitForFinished(30000));
        QCOMPARE(keygen.exitCode(), 0);
        QFile pub(key + QLatin1String(".pub"));
        QVERIFY(pub.open(QIODevice::ReadOnly));
        QFile authorized(QDir(server.directory()).filePath(QStringLiteral("authorized_keys")));
        QVERIFY(authorized.open(QIODevice::WriteOnly | QIODevice::Truncate));
        authorized.write(pub.readAll());
        authorized.close();

        const QString knownHosts = m_dir.filePath(QStringLiteral("known_hosts-%1").arg(connects));
        QFile empty(knownHosts);
        QVERIFY(empty.open(QIODevice::WriteOnly | QIODevice::Truncate));
        empty.close();

        QProcess ssh;
        QProcessEnvironment env = xEnvironment();
        env.insert(QStringLiteral("SSH_ASKPASS"), QStringLiteral(STRIX_PASSPROMPT));
        env.insert(QStringLiteral("SSH_ASKPASS_REQUIRE"), QStringLiteral("force"));
        ssh.setProcessEnvironment(env);
        ssh.setStandardInputFile(QProcess::nullDevice());
        QStringList arguments = server.sshArguments();
        arguments << QStringLiteral("-i") << key << QStringLiteral("-o")
                  << QStringLiteral("UserKnownHostsFile=") + knownHosts << QStringLiteral("-o")
                  << QStringLiteral("StrictHostKeyChecking=ask") << QStringLiteral("-o")
                  << QStringLiteral("NumberOfPasswordPrompts=1") << QStringLiteral("-p")
                  << QString::number(server.port()) << server.host() << QStringLiteral("echo ok");
        ssh.start(QStringLiteral("ssh"), arguments);
        QVERIFY(ssh.waitForStarted(10000));

        // The host question, answered visibly.
        QVERIFY(answerPrompt(QStringLiteral("yes"), QStringLiteral("Return")));
        // The passphrase, or Escape.
        if (connects)
            QVERIFY(answerPrompt(passphrase, QStringLiteral("Return")));
        else
            QVERIFY(answerPrompt(QString(), QStringLiteral("Escape")));
        QVERIFY(hasFinished(ssh, 60000));
        const QByteArray out = ssh.readAllStandardOutput();
        if (connects) {
            QVERIFY2(ssh.exitCode() == 0, ssh.readAllStandardError().constData());
            QCOMPARE(out, QByteArray("ok\n"));
        } else {
            QVERIFY(ssh.exitCode() != 0);
            QCOMPARE(out, QByteArray());
        }
        QFile recorded(knownHosts);
        QVERIFY(recorded.open(QIODevice::ReadOnly));
        QVERIFY(recorded.readAll().contains(
            QStringLiteral("[127.0.0.1]:%1").arg(server.port()).toLatin1()));
    }
};

QTEST_GUILESS_MAIN(tst_PasspromptProgram)
#include "tst_passpromptprogram.moc"
