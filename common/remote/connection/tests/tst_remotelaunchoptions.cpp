#include "common/config/tests/configstoretest.h"
#include "common/remote/connection/remotelaunchoptions.h"
#include "common/remote/connection/hostnamecombobox.h"
#include "common/utils/filename.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QtTest>

namespace {

RemoteLaunchSettings existing()
{
    RemoteLaunchSettings s;
    s.name = QStringLiteral("Cluster");
    s.host = QStringLiteral("gateway login1");
    s.path = QStringLiteral("/opt/strix");
    s.privateKeyPath = QStringLiteral("$HOME/.ssh/id_cluster");
    s.script = QStringLiteral("/home/jo/setup.sh");
    s.localSourceFiles = true;
    s.proxyThroughLogin = false;
    s.keepAliveInterval = 45;
    return s;
}

void setHost(RemoteLaunchOptions &dialog, const QString &text)
{
    dialog.hostname()->setEditText(text);
}

} // namespace

class TestRemoteLaunchOptions : public QObject
{
    Q_OBJECT

private slots:
    void userNameInPlaceholder_data()
    {
        QTest::addColumn<QByteArray>("logname");
        QTest::addColumn<QByteArray>("user");
        QTest::addColumn<QByteArray>("username");
        QTest::addColumn<QString>("placeholder");
        QTest::newRow("none") << QByteArray() << QByteArray() << QByteArray() << "<user>@<hostname>";
        QTest::newRow("LOGNAME first") << QByteArray("jo") << QByteArray("al") << QByteArray()
                                       << "jo@<hostname>";
        QTest::newRow("empty LOGNAME skipped") << QByteArray("") << QByteArray("al") << QByteArray()
                                               << "al@<hostname>";
        QTest::newRow("USERNAME last") << QByteArray() << QByteArray() << QByteArray("ed")
                                       << "ed@<hostname>";
    }
    void userNameInPlaceholder()
    {
        QFETCH(QByteArray, logname);
        QFETCH(QByteArray, user);
        QFETCH(QByteArray, username);
        configstoretest::EnvGuard env;
        const char *names[3] = {"LOGNAME", "USER", "USERNAME"};
        const QByteArray values[3] = {logname, user, username};
        for (int i = 0; i < 3; ++i) {
            if (values[i].isNull())
                env.unset(names[i]);
            else
                env.set(names[i], values[i]);
        }
        RemoteLaunchOptions dialog(nullptr, RemoteLaunchSettings());
        QFETCH(QString, placeholder);
        QCOMPARE(dialog.placeholderText(), placeholder);
        // A new setting shows the placeholder as the host: nothing valid yet.
        QCOMPARE(dialog.hostname()->currentText(), placeholder);
        QVERIFY(!dialog.isHostnameValid());
        QVERIFY(!dialog.okButton()->isEnabled());
        QVERIFY(!dialog.testRemoteLaunchButton()->isEnabled());
        setHost(dialog, QStringLiteral("login1"));
        QVERIFY(dialog.okButton()->isEnabled());
        setHost(dialog, placeholder);
        QVERIFY(!dialog.okButton()->isEnabled());
        QVERIFY(!dialog.testRemoteLaunchButton()->isEnabled());
    }

    void installationPath_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("bin") << "/opt/tool/bin" << "/opt/tool";
        QTest::newRow("bin with slash") << "/opt/tool/bin/" << "/opt/tool";
        QTest::newRow("program in bin") << "/opt/tool/bin/kiv" << "/opt/tool";
        QTest::newRow("libexec") << "/opt/tool/libexec" << "/opt/tool";
        QTest::newRow("lib") << "/opt/tool/lib" << "/opt/tool";
        QTest::newRow("top directory") << "/opt/tool" << "/opt/tool";
        QTest::newRow("relative") << "tool" << "tool";
        QTest::newRow("relative bin") << "tool/bin" << "/tool";
        QTest::newRow("case counts") << "/opt/BIN" << "/opt/BIN";
        QTest::newRow("blanks trimmed") << "  /opt/tool/bin  " << "/opt/tool";
        QTest::newRow("blanks kept inside") << " /opt/my tool " << "/opt/my tool";
    }
    void installationPath()
    {
        QFETCH(QString, typed);
        QTEST(RemoteLaunchOptions::interpretInstallationPath(typed), "stored");
    }

    void newSettingDefaults()
    {
        RemoteLaunchSettings fresh;
        RemoteLaunchOptions dialog(nullptr, fresh);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Remote Launch Settings"));
        QCOMPARE(dialog.pathToKIV()->text(),
                 QString::fromUtf8(FileNameSuiteInstallationDirectorySystem));
        QVERIFY(!dialog.keepAlivePacketEnableCheckBox()->isChecked());
        QCOMPARE(dialog.keepAlivePacketIntervalSpinBox()->value(), 30);
        QVERIFY(!dialog.keepAlivePacketIntervalSpinBox()->isEnabled());
        QVERIFY(dialog.proxyThroughLoginNodeCheckBox()->isChecked());
        QVERIFY(!dialog.userScript()->isEnabled());
        QVERIFY(dialog.pathToKIV()->isEnabled());
        QCOMPARE(dialog.getSettings().id, fresh.id);
    }

    void existingSettingRoundTrips()
    {
        const RemoteLaunchSettings s = existing();
        RemoteLaunchOptions dialog(nullptr, s);
        QCOMPARE(dialog.connectionName()->text(), s.name);
        QCOMPARE(dialog.hostname()->currentText(), s.host);
        QVERIFY(dialog.keepAlivePacketEnableCheckBox()->isChecked());
        QCOMPARE(dialog.keepAlivePacketIntervalSpinBox()->value(), 45);
        QVERIFY(dialog.userScript()->isEnabled());
        const RemoteLaunchSettings back = dialog.getSettings();
        QCOMPARE(back.id, s.id);
        QCOMPARE(back.name, s.name);
        QCOMPARE(back.host, s.host);
        QCOMPARE(back.path, s.path);
        QCOMPARE(back.privateKeyPath, s.privateKeyPath); // not expanded
        QCOMPARE(back.script, s.script);
        QCOMPARE(back.localSourceFiles, s.localSourceFiles);
        QCOMPARE(back.proxyThroughLogin, s.proxyThroughLogin);
        QCOMPARE(back.keepAliveInterval, s.keepAliveInterval);
        QVERIFY(back.config.isNull());
    }

    void keepAliveDisplay_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("returned");
        QTest::newRow("on") << 45 << true << 45 << 45;
        QTest::newRow("off with a period") << -45 << false << 45 << -45;
        QTest::newRow("zero") << 0 << false << 1 << -1;
    }
    void keepAliveDisplay()
    {
        QFETCH(int, stored);
        RemoteLaunchSettings s = existing();
        s.keepAliveInterval = stored;
        RemoteLaunchOptions dialog(nullptr, s);
        QTEST(dialog.keepAlivePacketEnableCheckBox()->isChecked(), "checked");
        QTEST(dialog.keepAlivePacketIntervalSpinBox()->value(), "shown");
        QTEST(dialog.getSettings().keepAliveInterval, "returned");
        QCOMPARE(dialog.keepAlivePacketIntervalSpinBox()->isEnabled(),
                 dialog.keepAlivePacketEnableCheckBox()->isChecked());
    }

    void proxyNeedsSeveralHosts_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("two hosts") << "gateway login1" << true;
        QTest::newRow("one host") << "login1" << false;
        QTest::newRow("one host, trailing blanks") << "login1   " << false;
        QTest::newRow("blanks between") << "  gateway   login1 " << true;
    }
    void proxyNeedsSeveralHosts()
    {
        QFETCH(QString, host);
        RemoteLaunchOptions dialog(nullptr, existing());
        setHost(dialog, host);
        QTEST(dialog.proxyThroughLoginNodeCheckBox()->isEnabled(), "enabled");
    }

    void hostNamesThatSshWouldSplit_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("problem");
        QTest::newRow("one host") << "alice@login1" << QString();
        QTest::newRow("route") << "gateway alice@login1:2222" << QString();
        QTest::newRow("user and blank")
            << "alice@login 1"
            << "\"alice@login 1\" is read as a route through the hosts \"alice@login\", \"1\", "
               "and \"1\" is no host name: a host name holds no blank.";
        QTest::newRow("blank") << "node 01"
                               << "\"node 01\" is read as a route through the hosts \"node\", "
                                  "\"01\", and \"01\" is no host name: a host name holds no blank.";
        QTest::newRow("option")
            << "-oProxyCommand=x"
            << "The host \"-oProxyCommand=x\" begins with \"-\", so ssh would read it as an "
               "option.";
    }
    // Refused with the reason under the field: OK and Test stay off.
    void hostNamesThatSshWouldSplit()
    {
        QFETCH(QString, host);
        QFETCH(QString, problem);
        RemoteLaunchOptions dialog(nullptr, existing());
        setHost(dialog, host);
        QCOMPARE(RemoteLaunchOptions::hostnameProblem(host), problem);
        QCOMPARE(dialog.hostnameProblemLabel()->text(), problem);
        QCOMPARE(dialog.hostnameProblemLabel()->isVisibleTo(&dialog), !problem.isEmpty());
        QCOMPARE(dialog.okButton()->isEnabled(), problem.isEmpty());
        QCOMPARE(dialog.testRemoteLaunchButton()->isEnabled(), problem.isEmpty());
    }

    // The reason under the host field shows whole, on as many lines as it
    // takes, in the dialog that shows.
    void hostnameProblemShowsWhole()
    {
        RemoteLaunchOptions dialog(nullptr, existing());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const int before = dialog.height();
        setHost(dialog, QStringLiteral("gateway.example.org login.cluster.example.org "
                                       "compute.cluster.example.org 01"));
        QLabel *problem = dialog.hostnameProblemLabel();
        QVERIFY(problem->isVisible());
        const QFontMetrics metrics(problem->font());
        // Wider than the label: the reason takes lines of its own.
        QVERIFY(metrics.horizontalAdvance(problem->text()) > problem->width());
        QTRY_VERIFY2_WITH_TIMEOUT(problem->height() >= problem->heightForWidth(problem->width()),
                                  qPrintable(QStringLiteral("%1 < %2").arg(problem->height())
                                                 .arg(problem->heightForWidth(problem->width()))),
                                  10000);
        QVERIFY(problem->height() > metrics.lineSpacing() * 3 / 2);
        // The rows under it keep their room.
        QVERIFY(dialog.height() > before);
        QVERIFY(dialog.pathToKIV()->height() >= dialog.pathToKIV()->minimumSizeHint().height());
    }

    void emptyPathDisablesOk()
    {
        RemoteLaunchOptions dialog(nullptr, existing());
        QVERIFY(dialog.okButton()->isEnabled());
        dialog.pathToKIV()->setText(QStringLiteral("   "));
        QVERIFY(!dialog.okButton()->isEnabled());
        QVERIFY(!dialog.testRemoteLaunchButton()->isEnabled());
        QVERIFY(dialog.pathToKIV()->isEnabled());
    }

    void namePlaceholderFollowsHost()
    {
        RemoteLaunchOptions dialog(nullptr, RemoteLaunchSettings());
        QCOMPARE(dialog.connectionName()->placeholderText(), QStringLiteral("Optional"));
        setHost(dialog, QStringLiteral("login1"));
        QCOMPARE(dialog.connectionName()->placeholderText(), QStringLiteral("login1"));
        setHost(dialog, QString());
        QCOMPARE(dialog.connectionName()->placeholderText(), QStringLiteral("Optional"));
    }

    void helpAsksForThePage()
    {
        RemoteLaunchOptions dialog(nullptr, existing());
        QSignalSpy help(&dialog, &RemoteLaunchOptions::launchAssistant);
        emit dialog.buttonBox()->helpRequested();
        QCOMPARE(help.count(), 1);
        QCOMPARE(help.at(0).at(0).toString(),
                 QStringLiteral(
                     "strix/connecting_to_a_remote_system/index.html#connecting-to-a-remote-system"));
    }
};

QTEST_MAIN(TestRemoteLaunchOptions)
#include "tst_remotelaunchoptions.moc"
