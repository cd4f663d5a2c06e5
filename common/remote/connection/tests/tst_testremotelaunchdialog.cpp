// The trial connection of a remote launch setting: the report texts, and
// whole trials through a stand-in ssh that runs the "remote" command on
// this host, so that the test daemon answers as the remote daemon.
#include "common/portal/portal.h"
#include "common/remote/connection/autoterminalwidget.h"
#include "common/remote/connection/sshconnector.h"
#include "common/remote/connection/testremotelaunchdialog.h"
#include "common/remote/connection/terminalsshprocess.h"
#include "common/remote/remoteportal.h"
#include "common/remote/tests/testtool.h"
#include "common/startup/zorvanetool.h"
#include "common/utils/singleton.h"
#include "common/utils/zorvaneglobals.h"
#include "gui-util/terminalwidget.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Bound for things that happen through a child ssh; never reached unless
// something is broken.
constexpr int ConnectWaitMs = 60000;

bool writeProgram(const QString &path, const QByteArray &text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return false;
    file.close();
    return file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner
                               | QFileDevice::ExeOwner);
}

QStringList buttonTexts(const QDialogButtonBox *box)
{
    QStringList texts;
    for (QAbstractButton *button : box->buttons())
        texts << button->text();
    return texts;
}

} // namespace

class TestTestRemoteLaunchDialog : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    TestTool m_tool;
    QByteArray m_path;

    // A stand-in ssh: drops the host and runs the remote command here,
    // after asking for a password on its terminal when `prompt` is set.
    void useStandInSsh(bool prompt)
    {
        const QString bin = m_dir.filePath(prompt ? QStringLiteral("prompting")
                                                  : QStringLiteral("plain"));
        QDir().mkpath(bin);
        QByteArray script = "#!/bin/sh\nshift\n";
        if (prompt)
            script += "printf 'Password: ' > /dev/tty\nread answer < /dev/tty\n";
        script += "exec /bin/sh -c \"$*\"\n";
        QVERIFY(writeProgram(bin + QStringLiteral("/ssh"), script));
        qputenv("PATH", bin.toLocal8Bit() + ':' + m_path);
    }

    // An installation whose daemon is the test daemon.
    QString installation()
    {
        const QString install = m_dir.filePath(QStringLiteral("install"));
        QDir().mkpath(install + QStringLiteral("/libexec"));
        const QByteArray daemon = "#!/bin/sh\nexec "
            + TerminalSshProcess::quoteForShell(QStringLiteral(TEST_REMOTED)).toLocal8Bit() + "\n";
        if (!writeProgram(install + QStringLiteral("/libexec/kiv-remoted"), daemon))
            return QString();
        return install;
    }

    RemoteLaunchSettings setting(const QString &path)
    {
        RemoteLaunchSettings s;
        s.host = QStringLiteral("login1");
        s.path = path;
        return s;
    }

private slots:
    void initTestCase()
    {
        SshConnector::install();
        QVERIFY(m_dir.isValid());
        m_path = qgetenv("PATH");
        ZorvaneTool::setCurrentTool(&m_tool);
        Singleton<ZorvaneGlobals>::instance()->setLocationsAsFlatPath(
            QStringLiteral(STRIX_BUILD_ROOT));
    }
    void cleanupTestCase() { ZorvaneTool::setCurrentTool(nullptr); }
    void cleanup() { qputenv("PATH", m_path); }

    void successText_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("text");
        const QString done = QStringLiteral("Remote Launch test completed successfully.");
        QTest::newRow("three lines")
            << "hostname: |cn01|\nos: |Linux 6.1|\nversion: |24.1|\nshared: |false|\n"
            << done + "\n\nHostname: cn01\nOS: Linux 6.1\nVersion: 24.1";
        QTest::newRow("after other text")
            << "motd\nhostname: |a|\nos: |b|\nversion: |c|" << done + "\n\nHostname: a\nOS: b\nVersion: c";
        QTest::newRow("value with a bar") << "hostname: |a|b|\nos: |b|\nversion: |c|" << done;
        QTest::newRow("other order") << "os: |b|\nhostname: |a|\nversion: |c|" << done;
        QTest::newRow("percent signs stay")
            << "hostname: |%1|\nos: |%2|\nversion: |%0|"
            << done + "\n\nHostname: %1\nOS: %2\nVersion: %0";
        QTest::newRow("nothing") << QString() << done;
    }
    void successText()
    {
        QFETCH(QString, description);
        QTEST(TestRemoteLaunchDialog::successText(description), "text");
    }

    void startsTesting()
    {
        TestRemoteLaunchDialog dialog(setting(QStringLiteral("/opt/strix")));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Test Remote Launch"));
        QCOMPARE(dialog.label->text(), QStringLiteral("Testing..."));
        QCOMPARE(buttonTexts(dialog.buttonBox), QStringList{"Cancel"});
        QVERIFY(dialog.timer().isSingleShot());
        QVERIFY(!dialog.portal());
    }

    void succeedsWithTheHostDescription()
    {
        useStandInSsh(false);
        const QString install = installation();
        QVERIFY(!install.isEmpty());
        Portal *current = Portal::getInstance();
        TestRemoteLaunchDialog dialog(setting(install));
        dialog.go();
        dialog.terminalWidget->showTerminalLater();
        QVERIFY(dialog.portal());
        QVERIFY(dialog.timer().isActive());
        QCOMPARE(dialog.timer().interval(), TestRemoteLaunchDialog::TestTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(dialog.label->text() != QLatin1String("Testing..."),
                                 ConnectWaitMs);
        QVERIFY2(dialog.label->text().startsWith(QStringLiteral(
                     "Remote Launch test completed successfully.\n\nHostname: ")),
                 qPrintable(dialog.label->text()));
        QVERIFY(dialog.label->text().contains(QStringLiteral("\nOS: ")));
        QVERIFY(dialog.label->text().contains(QStringLiteral("\nVersion: ")));
        QCOMPARE(buttonTexts(dialog.buttonBox), QStringList{"OK"});
        QVERIFY(!dialog.timer().isActive());
        // The end of the test also ends the pane's pending reveal.
        QVERIFY(!dialog.terminalWidget->isRevealPending());
        // The program's own connection was never touched.
        QCOMPARE(Portal::getInstance(), current);
    }

    void reportsAFailure()
    {
        useStandInSsh(false);
        const QString missing = m_dir.filePath(QStringLiteral("no installation"));
        TestRemoteLaunchDialog dialog(setting(missing));
        dialog.go();
        dialog.terminalWidget->showTerminalLater();
        QTRY_VERIFY_WITH_TIMEOUT(dialog.label->text() != QLatin1String("Testing..."),
                                 ConnectWaitMs);
        QVERIFY2(dialog.label->text().startsWith(QStringLiteral("Remote Launch test failed.\n\n")),
                 qPrintable(dialog.label->text()));
        QVERIFY(dialog.label->text().size() > int(qstrlen("Remote Launch test failed.\n\n")));
        QCOMPARE(buttonTexts(dialog.buttonBox), QStringList{"OK"});
        QVERIFY(!dialog.timer().isActive());
        QVERIFY(!dialog.terminalWidget->isRevealPending());
        // Return in the terminal after the outcome starts no wait that could
        // end in a time-out over it.
        emit dialog.terminalWidget->terminalView()->returnPressed();
        QVERIFY(!dialog.timer().isActive());
    }

    // The time-out counts only the program's own waiting: a prompt stops
    // it, Return starts the full period again; once it has run out, a late
    // report of the attempt changes nothing.
    void timeoutExcludesPrompts()
    {
        useStandInSsh(true);
        const QString install = installation();
        QVERIFY(!install.isEmpty());
        auto dialog = std::make_unique<TestRemoteLaunchDialog>(setting(install));
        dialog->go();
        QVERIFY(dialog->timer().isActive());
        QTRY_VERIFY_WITH_TIMEOUT(dialog->terminalWidget->isTerminalShown(), ConnectWaitMs);
        QVERIFY(!dialog->timer().isActive());
        QVERIFY(!dialog->isFixedSizeConstraint());

        emit dialog->terminalWidget->terminalView()->returnPressed();
        QVERIFY(dialog->timer().isActive());
        QCOMPARE(dialog->timer().interval(), TestRemoteLaunchDialog::TestTimeoutMs);
        QVERIFY(dialog->timer().remainingTime() > TestRemoteLaunchDialog::TestTimeoutMs / 2);

        dialog->timeout();
        const QString timedOut = QStringLiteral(
            "Remote Launch test timed out.\n\nEnsure the host name and the path to strix-backend "
            "are correct.");
        QCOMPARE(dialog->label->text(), timedOut);
        QCOMPARE(buttonTexts(dialog->buttonBox), QStringList{"OK"});
        emit dialog->portal()->connectionFailed(QStringLiteral("too late"));
        QCOMPARE(dialog->label->text(), timedOut);

        // Closing deletes the test portal, and the program's portal stays.
        Portal *current = Portal::getInstance();
        QPointer<RemotePortal> portal = dialog->portal();
        dialog.reset();
        QVERIFY(portal.isNull());
        QCOMPARE(Portal::getInstance(), current);
    }
};

QTEST_MAIN(TestTestRemoteLaunchDialog)
#include "tst_testremotelaunchdialog.moc"
