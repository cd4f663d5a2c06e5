#include "common/config/kivconfig.h"
#include "common/config/tests/configstoretest.h"
#include "common/launch/sessionlaunch.h"
#include "common/portal/portal.h"
#include "common/remote/remotelaunchmanager.h"
#include "common/remote/connection/remotelaunchuilogic.h"
#include "common/remote/tests/testtool.h"
#include "common/startup/zorvanetool.h"

#include <QDir>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>
#include <QtTest>

#include <memory>

namespace {

// Answers the request boxes that come up with the buttons of these texts,
// one box each, the last for every further box, and keeps the texts of the
// boxes seen.
class BoxAnswerer : public QObject
{
public:
    explicit BoxAnswerer(const QString &button)
        : BoxAnswerer(QStringList{button})
    {
    }
    explicit BoxAnswerer(const QStringList &buttons)
        : m_buttons(buttons)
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
        const QString wanted = m_buttons.size() > 1 ? m_buttons.takeFirst() : m_buttons.value(0);
        for (QAbstractButton *button : box->buttons()) {
            if (button->text() == wanted || box->buttons().size() == 1) {
                button->click();
                return;
            }
        }
    }

    QStringList m_buttons;
    QTimer m_timer;
};

// Translates every text into "[context] text", so that a test sees the
// context each text was looked up in; installed while it lives.
class ContextMarkingTranslator : public QTranslator
{
public:
    ContextMarkingTranslator() { QCoreApplication::installTranslator(this); }
    ~ContextMarkingTranslator() override { QCoreApplication::removeTranslator(this); }

    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *sourceText, const char * = nullptr,
                      int = -1) const override
    {
        return QStringLiteral("[%1] ").arg(QLatin1String(context)) + QString::fromUtf8(sourceText);
    }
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
    TestTool m_otherTool;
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
        m_tool.canonicalName = QStringLiteral("kiv");
        m_otherTool.canonicalName = QStringLiteral("lum");
        m_otherTool.friendlyName = QStringLiteral("Strix Profiler");
        ZorvaneTool::registerTool(&m_tool);
        ZorvaneTool::registerTool(&m_otherTool);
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

    // A change of the saved hosts or of the on/off state rebuilds the menu.
    void configurationChangesRebuildTheMenu()
    {
        RemoteLaunchUiLogic logic;
        logic.update();
        QSignalSpy changed(&logic, &RemoteLaunchUiLogic::changed);
        m_config->setRemoteLaunchSettings(
            {setting(QStringLiteral("cluster"), QStringLiteral("login1"))});
        QTRY_VERIFY_WITH_TIMEOUT(!changed.isEmpty(), 5000);
        QVERIFY(logic.items().contains(QStringLiteral("cluster")));

        changed.clear();
        m_config->setRemoteLaunchEnabled(true);
        QTRY_VERIFY_WITH_TIMEOUT(!changed.isEmpty(), 5000);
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
        QTest::addColumn<QString>("commandLine");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accept");
        const QString invalid = QStringLiteral(
            "\n\nFile: /r\n\nThe request is not valid and can only be rejected.");
        QTest::newRow("valid")
            << 0 << "strix --connect ./a.out"
            << "A new Reverse Connect request is available from cn042 for Strix Debugger.\n\n"
               "Command Line: strix --connect ./a.out\n\nDo you want to accept this request?"
            << true;
        QTest::newRow("valid without a command line")
            << 0 << QString()
            << "A new Reverse Connect request is available from cn042 for Strix Debugger.\n\n"
               "Do you want to accept this request?"
            << true;
        QTest::newRow("unreadable")
            << 1 << QString()
            << "The Reverse Connect request file can not be accessed.\n\nYou might need to delete "
               "the file manually in order to prevent the same error from happening in the "
               "future again." + invalid
            << false;
        QTest::newRow("bad format")
            << 2 << QString() << "The Reverse Connect request file has an invalid format." + invalid
            << false;
        // The command line holds the version text found in the file.
        QTest::newRow("incompatible version")
            << 3 << "7.1"
            << "The Reverse Connect request file has incompatible version '7.1'." + invalid
            << false;
        QTest::newRow("bad connection data")
            << 5 << QString()
            << "The Reverse Connect request file has invalid connection data." + invalid << false;
        QTest::newRow("unknown code") << 99 << QString() << invalid << false;
    }
    void requestTexts()
    {
        QFETCH(int, error);
        QFETCH(QString, commandLine);
        QFETCH(QString, text);
        QFETCH(bool, accept);
        RemoteLaunchUiLogic logic;
        QMessageBox box;
        ReverseConnectRequest shown
            = request(QStringLiteral("/r"), static_cast<ReverseConnectRequest::Error>(error));
        shown.commandLine = commandLine;
        logic.configureMsgBox(box, shown);
        QCOMPARE(box.windowTitle(), QStringLiteral("Reverse Connect Request"));
        QCOMPARE(box.text(), text);
        QCOMPARE(box.icon(), accept ? QMessageBox::Information : QMessageBox::Warning);
        QStringList buttons;
        for (QAbstractButton *button : box.buttons())
            buttons << button->text();
        QVERIFY(buttons.contains(QStringLiteral("Reject")));
        QVERIFY(box.button(QMessageBox::Help));
        QCOMPARE(buttons.contains(QStringLiteral("Accept")), accept);
        QCOMPARE(box.defaultButton()->text(), accept ? QStringLiteral("Accept") : QStringLiteral("Reject"));
    }

    void requestBoxShowsItsTextWhole_data()
    {
        QTest::addColumn<QString>("commandLine");
        QTest::addColumn<bool>("oneLine");
        const QString start = QStringLiteral("--connect mpirun -n 512 ./examples/wave_f");
        QTest::newRow("short command") << start << true;
        // Wider than any message box, on any screen.
        QTest::newRow("long command")
            << start + QStringLiteral(" --mca btl self").repeated(10) << false;
    }

    // The request as the user meets it: every line whole inside the box,
    // the buttons too; the command on one line where the box has room for
    // it. Run on a wide screen too, where the box's own limit is narrower
    // than the screen.
    void requestBoxShowsItsTextWhole()
    {
        QFETCH(QString, commandLine);
        QFETCH(bool, oneLine);
        const int screenWidth = qEnvironmentVariableIntValue("STRIX_TEST_SCREEN_WIDTH");
        if (screenWidth > 0)
            QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry().width(), screenWidth);
        RemoteLaunchUiLogic logic;
        QMessageBox box;
        ReverseConnectRequest shown = request(QStringLiteral("/r"));
        shown.tcp.hostnames = QStringList{QStringLiteral("node042")};
        shown.commandLine = commandLine;
        logic.configureMsgBox(box, shown);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        const QPixmap picture = box.grab();
        const QRect whole(QPoint(0, 0), picture.size());
        QLabel *text = nullptr;
        for (QLabel *label : box.findChildren<QLabel *>()) {
            if (label->text() == box.text())
                text = label;
        }
        QVERIFY(text);
        const QRect textRect(text->mapTo(&box, QPoint(0, 0)), text->size());
        QVERIFY2(whole.contains(textRect),
                 qPrintable(QStringLiteral("text at %1,%2 %3 px wide in a box %4 px wide")
                                .arg(textRect.x())
                                .arg(textRect.y())
                                .arg(textRect.width())
                                .arg(whole.width())));
        if (text->wordWrap())
            QVERIFY(text->heightForWidth(text->width()) <= text->height());
        else
            QVERIFY(text->width() >= text->sizeHint().width());
        // The command is read as one: its line is not parted while it fits.
        const int lineWidth = text->fontMetrics().horizontalAdvance(
            QStringLiteral("Command Line: ") + shown.commandLine);
        if (oneLine)
            QVERIFY2(text->contentsRect().width() >= lineWidth,
                     qPrintable(QStringLiteral("%1 px for %2 px of the command line")
                                    .arg(text->contentsRect().width())
                                    .arg(lineWidth)));
        else
            QVERIFY(text->wordWrap());
        for (QAbstractButton *button : box.buttons())
            QVERIFY2(whole.contains(QRect(button->mapTo(&box, QPoint(0, 0)), button->size())),
                     qPrintable(button->text()));
        // The box stays on the screen.
        const QRect screen = box.screen()->availableGeometry();
        QVERIFY(box.width() <= screen.width());
    }

    void errorTextsAreTheControllers_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("text");
        QTest::newRow("unreadable")
            << 1
            << "The Reverse Connect request file can not be accessed.\n\nYou might need to delete "
               "the file manually in order to prevent the same error from happening in the "
               "future again.";
        QTest::newRow("bad format") << 2 << "The Reverse Connect request file has an invalid format.";
        QTest::newRow("incompatible version")
            << 3 << "The Reverse Connect request file has incompatible version '%1'.";
        QTest::newRow("unknown tool")
            << 4 << "The Reverse Connect request file has invalid tool '%1'.";
        QTest::newRow("bad connection data")
            << 5 << "The Reverse Connect request file has invalid connection data.";
    }
    void errorTextsAreTheControllers()
    {
        QFETCH(int, error);
        QFETCH(QString, text);
        ContextMarkingTranslator translator;
        ReverseConnectRequest shown
            = request(QStringLiteral("/r"), static_cast<ReverseConnectRequest::Error>(error));
        shown.commandLine = QStringLiteral("7.1");
        shown.tool = QStringLiteral("frobnicator");
        const QString value = error == ReverseConnectRequest::InvalidTool ? shown.tool
                                                                          : shown.commandLine;
        const QString expected = QStringLiteral("[RemoteLaunchUiLogic] ") + text;
        QCOMPARE(RemoteLaunchUiLogic::errorText(shown),
                 text.contains(QLatin1String("%1")) ? expected.arg(value) : expected);

        RemoteLaunchUiLogic logic;
        QMessageBox box;
        logic.configureMsgBox(box, shown);
        QVERIFY(box.text().startsWith(RemoteLaunchUiLogic::errorText(shown) + QStringLiteral("\n\n")));
    }

    void noErrorHasNoErrorText()
    {
        QVERIFY(RemoteLaunchUiLogic::errorText(request(QStringLiteral("/r"))).isEmpty());
        QVERIFY(RemoteLaunchUiLogic::errorText(
                    request(QStringLiteral("/r"), static_cast<ReverseConnectRequest::Error>(99)))
                    .isEmpty());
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

    // Help shows the help page and offers the same request again.
    void helpOffersTheRequestAgain()
    {
        const QString file = requestFile(QStringLiteral("helped"));
        RemoteLaunchUiLogic logic;
        QSignalSpy help(&logic, &RemoteLaunchUiLogic::launchAssistant);
        BoxAnswerer answerer(QStringList{QStringLiteral("Help"), QStringLiteral("Reject")});
        ReverseConnectRequest valid = request(file);
        QVERIFY(!logic.showReverseConnectRequest(valid));
        QCOMPARE(answerer.texts.size(), 2);
        QCOMPARE(answerer.texts.at(1), answerer.texts.at(0));
        QCOMPARE(help.count(), 1);
        QCOMPARE(help.at(0).at(0).toString(),
                 QStringLiteral(
                     "strix/connecting_to_a_remote_system/reverse_connect.html#reverse-connect"));
        QVERIFY(!QFile::exists(file));
    }

    // A request for the other tool waits with the manager until that
    // tool's window asks for it; the program switches tools.
    void acceptedForTheOtherTool()
    {
        const QString file = requestFile(QStringLiteral("other tool"));
        RemoteLaunchUiLogic logic;
        QSignalSpy states(m_manager.get(), &RemoteLaunchManager::connectionStateChanged);
        BoxAnswerer answerer(QStringLiteral("Accept"));
        ReverseConnectRequest forProfiler = request(file);
        forProfiler.tool = QStringLiteral("lum");
        m_tool.switchedTo = nullptr;
        QVERIFY(logic.showReverseConnectRequest(forProfiler));
        QCOMPARE(answerer.texts.size(), 1);
        QVERIFY(answerer.texts.at(0).startsWith(QStringLiteral(
            "A new Reverse Connect request is available from cn042 for Strix Profiler.")));
        QCOMPARE(m_tool.switchedTo, static_cast<ZorvaneTool *>(&m_otherTool));
        QCOMPARE(m_manager->requestFile(), file);
        // Pending: nothing is connected yet.
        QCOMPARE(states.count(), 0);
        QVERIFY(!m_manager->portal());
        QVERIFY(QFile::exists(file));
    }

    void unknownToolCanOnlyBeRejected()
    {
        const QString file = requestFile(QStringLiteral("unknown tool"));
        RemoteLaunchUiLogic logic;
        BoxAnswerer answerer(QStringLiteral("Reject"));
        ReverseConnectRequest unknown = request(file);
        unknown.tool = QStringLiteral("frobnicator");
        QVERIFY(!logic.showReverseConnectRequest(unknown));
        QCOMPARE(answerer.texts.size(), 1);
        QVERIFY(answerer.texts.at(0).startsWith(
            QStringLiteral("The Reverse Connect request file has invalid tool 'frobnicator'.")));
        QVERIFY(!QFile::exists(file));
    }

    // A request whose file has gone was taken by another instance: the
    // user is told, and nothing is connected.
    void acceptedElsewhere()
    {
        const QString gone = m_dir.filePath(QStringLiteral("taken"));
        RemoteLaunchUiLogic logic;
        QSignalSpy states(m_manager.get(), &RemoteLaunchManager::connectionStateChanged);
        const QString fileBefore = m_manager->requestFile();
        BoxAnswerer answerer(QStringList{QStringLiteral("Accept"), QStringLiteral("OK")});
        ReverseConnectRequest taken = request(gone);
        QVERIFY(!logic.showReverseConnectRequest(taken));
        QCOMPARE(answerer.texts.size(), 2);
        QCOMPARE(answerer.texts.at(1),
                 QStringLiteral("The Reverse Connect request has already been accepted by "
                                "another instance of Strix Debugger."));
        QCOMPARE(states.count(), 0);
        QCOMPARE(m_manager->requestFile(), fileBefore);
    }


    // Picking a saved host makes it current and switches remote launch on.
    void choosingAHost()
    {
        const QList<RemoteLaunchSettings> settings{setting(QStringLiteral("Cluster"),
                                                           QStringLiteral("login1")),
                                                   setting(QString(), QStringLiteral("gpu7"))};
        m_config->setRemoteLaunchSettings(settings);
        RemoteLaunchUiLogic logic;
        logic.update();
        const int second = logic.index(RemoteLaunchUiLogic::IndexFirstHost) + 1;
        logic.clicked(second);
        QVERIFY(m_config->remoteLaunchEnabled());
        QCOMPARE(m_config->getRemoteLaunchId(), settings.at(1).id);
        QCOMPARE(m_config->getRemoteLaunchHostname(), QStringLiteral("gpu7"));
        logic.update();
        QCOMPARE(logic.currentItem(), second);

        // The connection is asked for through the manager's queue. This test
        // has no remote host: with remote launch off again before it runs,
        // the queued connect goes local, which shows that it was asked for.
        m_config->setRemoteLaunchEnabled(false);
        QSignalSpy states(m_manager.get(), &RemoteLaunchManager::connectionStateChanged);
        QTRY_VERIFY_WITH_TIMEOUT(states.count() == 2, 5000);
        QCOMPARE(states.at(1).at(0).value<RemoteConnectionState::Enum>(),
                 RemoteConnectionState::Changed);
        QVERIFY(!RemoteLaunchManager::isAnyRemote());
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
