#include "common/config/kivconfig.h"
#include "common/config/tests/configstoretest.h"
#include "common/portal/portal.h"
#include "common/remote/connection/remotelaunchmanager.h"
#include "common/remote/connection/remotelaunchuilogic.h"
#include "common/remote/tests/testtool.h"
#include "common/startup/zorvanetool.h"

#include <QDir>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// Answers every request box that comes up with the button of that text, and
// keeps the texts of the boxes seen.
class BoxAnswerer : public QObject
{
public:
    explicit BoxAnswerer(const QString &button)
        : m_button(button)
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, this, &BoxAnswerer::answer);
        m_timer.start();
    }

    QStringList texts;

private:
    void answer()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        texts << box->text();
        for (QAbstractButton *button : box->buttons()) {
            if (button->text() == m_button || box->buttons().size() == 1) {
                button->click();
                return;
            }
        }
    }

    QString m_button;
    QTimer m_timer;
};

RemoteLaunchSettings setting(const QString &name, const QString &host)
{
    RemoteLaunchSettings settings;
    settings.name = name;
    settings.host = host;
    return settings;
}

} // namespace

class TestRemoteLaunchUiLogic : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    TestTool m_tool;
    configstoretest::CommandLine m_commandLine;
    std::unique_ptr<KIVConfig> m_config;
    std::unique_ptr<RemoteLaunchManager> m_manager;

    QString requestFile(const QString &name)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write("request\n");
        return path;
    }

    ReverseConnectRequest request(const QString &file,
                                  ReverseConnectRequest::Error error = ReverseConnectRequest::NoError)
    {
        ReverseConnectRequest request;
        request.tcp.hostnames = QStringList{QStringLiteral("cn042")};
        request.tcp.requestFilename = file;
        request.commandLine = QStringLiteral("strix --connect ./a.out");
        request.setError(error);
        return request;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        ZorvaneTool::setCurrentTool(&m_tool);
        // The test daemon reports no configuration directory, so the system
        // file it is asked to write lands in its working directory: keep that
        // inside the temporary directory.
        QVERIFY(QDir::setCurrent(m_dir.path()));
        m_config = std::make_unique<KIVConfig>(m_dir.filePath(QStringLiteral("system.config")),
                                               m_dir.filePath(QStringLiteral("user.config")));
        m_manager = std::make_unique<RemoteLaunchManager>(QStringLiteral("localhost"));
    }
    void cleanupTestCase() { ZorvaneTool::setCurrentTool(nullptr); }
    void init()
    {
        m_config->setRemoteLaunchSettings({});
        m_config->setRemoteLaunchEnabled(false);
    }

    void menuWithoutHosts()
    {
        RemoteLaunchUiLogic logic;
        QSignalSpy changed(&logic, &RemoteLaunchUiLogic::changed);
        logic.update();
        QCOMPARE(changed.count(), 1);
        QCOMPARE(logic.items(), (QStringList{"Off", "Configure..."}));
        QCOMPARE(logic.currentItem(), 0);
        QCOMPARE(logic.index(RemoteLaunchUiLogic::IndexGoBack), -1);
        QCOMPARE(logic.index(RemoteLaunchUiLogic::IndexFirstHost), -1);
    }

    void menuWithHosts_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("current");
        QTest::newRow("remote launch off") << false << 0;
        QTest::newRow("second host current") << true << 4;
    }
    void menuWithHosts()
    {
        QFETCH(bool, enabled);
        QFETCH(int, current);
        const QList<RemoteLaunchSettings> settings{setting(QStringLiteral("Cluster"),
                                                           QStringLiteral("login1")),
                                                   setting(QString(), QStringLiteral("gpu7"))};
        m_config->setRemoteLaunchSettings(settings);
        m_config->setCurrentRemoteLaunchSettings(settings.at(1));
        m_config->setRemoteLaunchEnabled(enabled);
        RemoteLaunchUiLogic logic;
        logic.update();
        QCOMPARE(logic.items(), (QStringList{"Off", "Configure...", QString(), "Cluster", "gpu7"}));
        QVERIFY(logic.items().at(2).isNull());
        QCOMPARE(logic.index(RemoteLaunchUiLogic::IndexFirstHost), 3);
        QCOMPARE(logic.index(RemoteLaunchUiLogic::IndexEndOfHosts), 5);
        QCOMPARE(logic.currentItem(), current);
    }

    void choices()
    {
        RemoteLaunchUiLogic logic;
        logic.update();
        QSignalSpy configure(&logic, &RemoteLaunchUiLogic::configureClicked);
        QSignalSpy states(m_manager.get(), &RemoteLaunchManager::connectionStateChanged);
        logic.clicked(logic.index(RemoteLaunchUiLogic::IndexConfigure));
        QCOMPARE(configure.count(), 1);
        logic.clicked(7); // no such item
        logic.clicked(-1);
        logic.clicked(logic.index(RemoteLaunchUiLogic::IndexOff)); // already local
        QCOMPARE(configure.count(), 1);
        QCOMPARE(states.count(), 0);
    }

    void requestTexts_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accept");
        QTest::newRow("valid")
            << 0
            << "A new Reverse Connect request is available from cn042 for Strix Debugger.\n\n"
               "Command Line: strix --connect ./a.out\n\nDo you want to accept this request?"
            << true;
        QTest::newRow("bad format") << 2
                                    << "The Reverse Connect request file has an invalid format.\n\n"
                                       "File: /r\n\nThe request is not valid and can only be rejected."
                                    << false;
        QTest::newRow("unknown code") << 99
                                      << "\n\nFile: /r\n\nThe request is not valid and can only be "
                                         "rejected."
                                      << false;
    }
    void requestTexts()
    {
        QFETCH(int, error);
        QFETCH(QString, text);
        QFETCH(bool, accept);
        RemoteLaunchUiLogic logic;
        QMessageBox box;
        logic.configureMsgBox(box, request(QStringLiteral("/r"),
                                           static_cast<ReverseConnectRequest::Error>(error)));
        QCOMPARE(box.windowTitle(), QStringLiteral("Reverse Connect Request"));
        QCOMPARE(box.text(), text);
        QStringList buttons;
        for (QAbstractButton *button : box.buttons())
            buttons << button->text();
        QVERIFY(buttons.contains(QStringLiteral("Reject")));
        QCOMPARE(buttons.contains(QStringLiteral("Accept")), accept);
        QCOMPARE(box.defaultButton()->text(), accept ? QStringLiteral("Accept") : QStringLiteral("Reject"));
    }

    void rejectDeletesTheRequestFile()
    {
        const QString file = requestFile(QStringLiteral("rejected"));
        RemoteLaunchUiLogic logic;
        BoxAnswerer answerer(QStringLiteral("Reject"));
        ReverseConnectRequest bad = request(file, ReverseConnectRequest::InvalidConnectionData);
        QVERIFY(!logic.showReverseConnectRequest(bad));
        QCOMPARE(answerer.texts.size(), 1);
        QVERIFY(!QFile::exists(file));
    }

    void requestsWaitWhileModalAndStopAtTheFirstAccepted()
    {
        RemoteLaunchUiLogic logic;
        logic.setPortal(Portal::getInstance());
        QVERIFY(logic.isReverseConnectEnabled());

        QDialog modal;
        modal.setModal(true);
        modal.show();
        QTRY_VERIFY(QApplication::activeModalWidget() == &modal);

        BoxAnswerer answerer(QStringLiteral("Accept"));
        const QString first = requestFile(QStringLiteral("first"));
        const QString second = requestFile(QStringLiteral("second"));
        logic.onReverseConnectionsAvailable({request(first), request(second)});
        QTest::qWait(200);
        QCOMPARE(answerer.texts.size(), 0);
        QCOMPARE(logic.pendingRequests().size(), 2);

        modal.close();
        QTRY_VERIFY_WITH_TIMEOUT(logic.pendingRequests().isEmpty(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(answerer.texts.size(), 1, 10000);
        QTest::qWait(200);
        // The second was not shown; its file stays.
        QCOMPARE(answerer.texts.size(), 1);
        QVERIFY(QFile::exists(second));
        // The accepted one was forwarded through the manager.
        QCOMPARE(m_manager->requestFile(), first);
    }

    void notInteractiveNeverListens()
    {
        m_commandLine.parser.setInteractive(false);
        RemoteLaunchUiLogic logic;
        logic.setPortal(Portal::getInstance());
        QVERIFY(!logic.isReverseConnectEnabled());
        m_commandLine.parser.setInteractive(true);
    }
};

QTEST_MAIN(TestRemoteLaunchUiLogic)
#include "tst_remotelaunchuilogic.moc"
