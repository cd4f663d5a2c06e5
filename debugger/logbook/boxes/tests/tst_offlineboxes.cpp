// The program's message boxes: shown to a user, or in a run without one
// logged and answered by themselves; the echo on standard error (read from
// a child process: this program run again with the name of a scene); and
// the time-outs of the named questions.
#include "debugger/logbook/boxes/offlineboxes.h"

#include "common/startup/kivargparser.h"
#include "common/startup/zorvanetool.h"
#include "common/widgets/tests/modalanswer.h"
#include "debugger/logbook/logmessage.h"
#include "debugger/logbook/offlinesupport.h"
#include "testing/envsetting.h"
#include "testing/visibleboxes.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QtTest>

#include <memory>

namespace {

// Supplies a known friendly name, so that a test can recognise it as a box title.
class Debugger : public ZorvaneTool
{
public:
    QString getFriendlyName() const override { return QStringLiteral("Strix Debugger"); }
};

// Installs a parsed command line as the global one, with or without --offline. The global holds
// only a raw pointer, so the caller must keep the returned parser alive for as long as the code
// under test may ask whether the run is offline.
std::unique_ptr<KIVArgParser> commandLine(bool offline)
{
    QStringList args {QStringLiteral("strix")};
    if (offline)
        args << QStringLiteral("--offline");
    auto parser = std::make_unique<KIVArgParser>(args << QStringLiteral("prog"), Platform::Other);
    parser->parseAll();
    ArgParser::commandLine = parser.get();
    return parser;
}

// The messages the logbook was handed while it lives.
class Logged
{
public:
    // The lambda captures this and appends to the two lists in step, so types[i] and texts[i]
    // belong to the same message.
    Logged()
    {
        mConnection = QObject::connect(Logbook::instance(), &Logbook::messageLogged,
                                       [this](const LogMessage &message) {
                                           types << int(message.type());
                                           texts << message.text();
                                       });
    }
    // The connection has no receiver object that would end it, so it is cut here before the lists
    // go away.
    ~Logged() { QObject::disconnect(mConnection); }
    QList<int> types;
    QStringList texts;

private:
    QMetaObject::Connection mConnection;
};

// Runs in the child process started by echo(). It raises one non-blocking critical box, and the
// text it leaves on standard error is what the parent compares.
int runScene(const QString &scene)
{
    // Any scene name other than "offline" gives a run with a user.
    auto parser = commandLine(scene == QLatin1String("offline"));
    OfflineBoxes::criticalMsgNonBlock(nullptr, QStringLiteral("Title"),
                                      QStringLiteral("<b>text</b>"), QStringLiteral("details"));
    // Marks the moment the call returned. Echoed text in front of the marker was therefore written
    // during the call, not later.
    fputs("--\n", stderr);
    QApplication::closeAllWindows();
    // Cleared while the parser still exists, as it is destroyed when this function returns.
    ArgParser::commandLine = nullptr;
    return 0;
}

} // namespace

class TestOfflineBoxes : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void offlineBlockingAnswersItself();
    void offlineNonBlockingOnlyLogs();
    void toolNameTitles();
    void onlineWaitsForTheUser();
    void onlineNonBlockingShows();
    void answeredTwice();
    void negativeDelayAnswersAtOnce();
    void destroyedBoxIsNotAnswered();
    void pressesTheStandardButton();
    void echo_data();
    void echo();
    void timeout_data();
    void timeout();
};

// Runs after each test. The parser and the tool are locals of the tests, so the global pointers to
// them are reset before the next test starts.
void TestOfflineBoxes::cleanup()
{
    ArgParser::commandLine = nullptr;
    ZorvaneTool::setCurrentTool(nullptr);
    // Closes boxes left open without a parent, such as the note shown by toolNameTitles(), so that
    // a later test does not count them.
    QApplication::closeAllWindows();
}

// Nothing in this test clicks the box, so the call can return only through the registered answer.
void TestOfflineBoxes::offlineBlockingAnswersItself()
{
    auto parser = commandLine(true);
    Logged logged;
    QElapsedTimer clock;
    clock.start();
    const int result = OfflineBoxes::warningMsg(nullptr, QStringLiteral("Disk"),
                                                QStringLiteral("Disk full"),
                                                QStringLiteral("on /tmp"));
    // showMsg() answers after 500 ms; the bound of 450 leaves some slack for the timer while still
    // catching a box that is closed at once.
    QVERIFY(clock.elapsed() >= 450);
    QCOMPARE(result, int(QMessageBox::Ok));
    QCOMPARE(logged.types, QList<int> {int(LogMessage::Warning)});
    QCOMPARE(logged.texts, QStringList {QStringLiteral("Disk full")});
    QCOMPARE(LogMessage::typeName(LogMessage::Warning), QStringLiteral("msg-box-warning"));
    QVERIFY(visibleBoxes().isEmpty());
}

void TestOfflineBoxes::offlineNonBlockingOnlyLogs()
{
    auto parser = commandLine(true);
    Logged logged;
    QWidget parent;
    OfflineBoxes::criticalMsgNonBlock(&parent, QStringLiteral("Error"), QStringLiteral("Gone"),
                                      QStringLiteral("why"));
    QVERIFY(visibleBoxes().isEmpty());
    // The box was created as a child of this widget, so an empty list shows that it was deleted
    // before the call returned, not merely left hidden.
    QVERIFY(parent.findChildren<QMessageBox *>().isEmpty());
    QCOMPARE(logged.types, QList<int> {int(LogMessage::Critical)});
    QCOMPARE(logged.texts, QStringList {QStringLiteral("Gone")});
}

// Covers the overloads without a title, once blocking and once non-blocking. No command line is
// installed here, and the boxes behave as in a run with a user.
void TestOfflineBoxes::toolNameTitles()
{
    Debugger tool;
    ZorvaneTool::setCurrentTool(&tool);
    QString title;
    // Registered beforehand, because criticalMsg() does not return until its box is closed. The
    // title is read inside the callback, while the box still exists.
    answerNextModal<QMessageBox>(this, [&title](QMessageBox *box) {
        title = box->windowTitle();
        box->button(QMessageBox::Ok)->click();
    });
    QCOMPARE(OfflineBoxes::criticalMsg(nullptr, QStringLiteral("Broken")), int(QMessageBox::Ok));
    QCOMPARE(title, QStringLiteral("Strix Debugger"));

    OfflineBoxes::infoMsgNonBlock(nullptr, QStringLiteral("Note"));
    // Exactly one box is expected: the blocking one was already deleted by showMsg().
    const QList<QMessageBox *> shown = visibleBoxes();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first()->windowTitle(), QStringLiteral("Strix Debugger"));
    QCOMPARE(shown.first()->icon(), QMessageBox::Information);
}

// Online, no answer is registered however short the delay.
void TestOfflineBoxes::onlineWaitsForTheUser()
{
    auto parser = commandLine(false);
    QMessageBox box(QMessageBox::Question, QStringLiteral("Q"), QStringLiteral("Sure?"),
                    QMessageBox::Yes | QMessageBox::No);
    // Asks for No while the click below chooses Yes, so the result tells which of the two closed
    // the box.
    OfflineBoxes::answer(&box, QMessageBox::No, 0);
    QVERIFY(box.findChildren<OfflineMessageBoxHandler *>().isEmpty());
    QString text;
    clickNextMessageBox(this, QMessageBox::Yes, &text);
    QCOMPARE(box.exec(), int(QMessageBox::Yes));
    QCOMPARE(text, QStringLiteral("Sure?"));

    // Second half: a blocking message with a user shows its details and returns the clicked
    // button, and the logbook receives nothing.
    Logged logged;
    QString details;
    answerNextModal<QMessageBox>(this, [&details](QMessageBox *shown) {
        details = shown->detailedText();
        shown->button(QMessageBox::Ok)->click();
    });
    QCOMPARE(OfflineBoxes::infoMsg(nullptr, QStringLiteral("T"), QStringLiteral("<i>x</i>"),
                                   QStringLiteral("more"), Qt::RichText),
             int(QMessageBox::Ok));
    QCOMPARE(details, QStringLiteral("more"));
    QVERIFY(logged.types.isEmpty());
}

void TestOfflineBoxes::onlineNonBlockingShows()
{
    auto parser = commandLine(false);
    QWidget parent;
    OfflineBoxes::warningMsgNonBlock(&parent, QStringLiteral("W"), QStringLiteral("Careful"),
                                     QString());
    // Looked up through the parent, which also proves that the box was made its child.
    const QList<QMessageBox *> boxes = parent.findChildren<QMessageBox *>();
    QCOMPARE(boxes.size(), 1);
    QVERIFY(boxes.first()->isVisible());
    QVERIFY(!boxes.first()->isModal());
    QCOMPARE(boxes.first()->text(), QStringLiteral("Careful"));
    QVERIFY(boxes.first()->detailedText().isEmpty());
    // The QPointer turns null when the box is destroyed. Deletion on close may wait for the event
    // loop, so the check is retried while events are processed.
    QPointer<QMessageBox> closed = boxes.first();
    closed->close();
    QTRY_VERIFY(!closed);
}

// Each registration logs the box; the second closes the closed box again.
void TestOfflineBoxes::answeredTwice()
{
    auto parser = commandLine(true);
    Logged logged;
    QMessageBox box(QMessageBox::Information, QStringLiteral("T"), QStringLiteral("twice"));
    // The first handler ends exec() after about 10 ms. The second is still pending then and fires
    // near 60 ms, during the retry loop below, which is possible because the box lives on the
    // stack until the test ends.
    OfflineBoxes::answer(&box, QMessageBox::Ok, 10);
    OfflineBoxes::answer(&box, QMessageBox::Ok, 60);
    QCOMPARE(box.exec(), int(QMessageBox::Ok));
    QTRY_COMPARE(logged.texts, (QStringList {QStringLiteral("twice"), QStringLiteral("twice")}));
    QVERIFY(!box.isVisible());
}

// A negative time-out from the settings must not leave the run waiting.
void TestOfflineBoxes::negativeDelayAnswersAtOnce()
{
    auto parser = commandLine(true);
    EnvSetting timeout("STRIX_OFFLINE_CONNECT_TIMEOUT", "-5");
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Slow"), QStringLiteral("Wait?"),
                    QMessageBox::Abort);
    // timeout() hands the -5 through unchanged; it is the handler's constructor that turns it into
    // 0.
    const int delay = OfflineSupport::timeout(QStringLiteral("CONNECT"), 30000);
    QCOMPARE(delay, -5);
    OfflineBoxes::answer(&box, QMessageBox::Abort, delay);
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(box.exec(), int(QMessageBox::Abort));
    // A generous bound: it only has to tell an immediate answer from a long wait.
    QVERIFY(clock.elapsed() < 5000);
}

void TestOfflineBoxes::destroyedBoxIsNotAnswered()
{
    auto parser = commandLine(true);
    Logged logged;
    auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("T"), QStringLiteral("gone"));
    OfflineBoxes::answer(box, QMessageBox::Ok, 20);
    // The handler is found as a child of the box, which is the ownership that this test depends
    // on.
    QPointer<OfflineMessageBoxHandler> handler = box->findChild<OfflineMessageBoxHandler *>();
    QVERIFY(handler);
    QCOMPARE(handler->button(), int(QMessageBox::Ok));
    delete box;
    QVERIFY(!handler);
    // Runs the event loop well past the 20 ms at which the answer was due, so a timer that had
    // survived the box would have logged by now.
    QTest::qWait(60);
    QVERIFY(logged.texts.isEmpty());
}

// Code that asks which button closed the box hears the one answered.
void TestOfflineBoxes::pressesTheStandardButton()
{
    auto parser = commandLine(true);
    QMessageBox box(QMessageBox::Question, QStringLiteral("T"), QStringLiteral("Go?"));
    // A custom button has no standard value, so the lookup by QMessageBox::Abort must pass over
    // it.
    box.addButton(QStringLiteral("Wait"), QMessageBox::AcceptRole);
    QAbstractButton *abort = box.addButton(QMessageBox::Abort);
    OfflineBoxes::answer(&box, QMessageBox::Abort, 0);
    QCOMPARE(box.exec(), int(QMessageBox::Abort));
    QCOMPARE(box.clickedButton(), abort);

    // A result no button has closes the box with that result.
    QMessageBox plain(QMessageBox::Question, QStringLiteral("T"), QStringLiteral("?"));
    // The value 1 is no standard button, so the lookup in the handler finds nothing and done(1)
    // closes the box, giving exec() the result 1.
    OfflineBoxes::answer(&plain, 1, 0);
    QCOMPARE(plain.exec(), 1);
}

// Each row sets the two environment variables, picks the scene and gives the complete standard
// error expected from the child.
void TestOfflineBoxes::echo_data()
{
    QTest::addColumn<QByteArray>("kiv");
    QTest::addColumn<QByteArray>("strix");
    QTest::addColumn<bool>("offline");
    QTest::addColumn<QByteArray>("printed");

    // The details passed by the scene do not appear, and the markup stays in the text. The online
    // row expects the same bytes, since the echo does not depend on whether there is a user.
    QTest::newRow("offline") << QByteArray() << QByteArray("1") << true
                             << QByteArray("[Title]\n<b>text</b>\n--\n");
    QTest::newRow("online") << QByteArray() << QByteArray("1") << false
                            << QByteArray("[Title]\n<b>text</b>\n--\n");
    // KIV_ERRORS_TO_STDERR says off and STRIX_ERRORS_TO_STDERR says 1. Only the marker is printed,
    // so the KIV variable wins.
    QTest::newRow("first decides") << QByteArray("off") << QByteArray("1") << true
                                   << QByteArray("--\n");
    QTest::newRow("unset") << QByteArray() << QByteArray() << true << QByteArray("--\n");
}

void TestOfflineBoxes::echo()
{
    QFETCH(QByteArray, kiv);
    QFETCH(QByteArray, strix);
    QFETCH(bool, offline);
    QFETCH(QByteArray, printed);
    // Set before the child starts, because it inherits this process's environment.
    EnvSetting k("KIV_ERRORS_TO_STDERR", kiv);
    EnvSetting s("STRIX_ERRORS_TO_STDERR", strix);
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--scene"), offline ? QStringLiteral("offline")
                                                    : QStringLiteral("online")});
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitCode(), 0);
    // Compares the whole stream, so any additional output from the child fails the test as well.
    QCOMPARE(child.readAllStandardError(), printed);
}

void TestOfflineBoxes::timeout_data()
{
    QTest::addColumn<QByteArray>("strix");
    QTest::addColumn<QByteArray>("kiv");
    QTest::addColumn<int>("expected");
    QTest::newRow("unset") << QByteArray() << QByteArray() << 30000;
    QTest::newRow("number") << QByteArray("500") << QByteArray() << 500;
    QTest::newRow("negative") << QByteArray("-5") << QByteArray() << -5;
    QTest::newRow("letters") << QByteArray("abc") << QByteArray() << 30000;
    // A number followed by other characters is rejected as a whole: "5s" gives the default of
    // 30000, not 5.
    QTest::newRow("number and letters") << QByteArray("5s") << QByteArray() << 30000;
    // Unlike the echo flag, the time-out reads only the STRIX variable, so the 7 under the KIV
    // prefix has no effect.
    QTest::newRow("other prefix ignored") << QByteArray() << QByteArray("7") << 30000;
}

void TestOfflineBoxes::timeout()
{
    QFETCH(QByteArray, strix);
    QFETCH(QByteArray, kiv);
    QFETCH(int, expected);
    EnvSetting s("STRIX_OFFLINE_CONNECT_TIMEOUT", strix);
    EnvSetting k("KIV_OFFLINE_CONNECT_TIMEOUT", kiv);
    QCOMPARE(OfflineSupport::timeout(QStringLiteral("CONNECT"), 30000), expected);
}

// The program has its own main() because it plays two parts: started with --scene and a name it
// runs that scene, otherwise it runs the tests.
int main(int argc, char **argv)
{
    const bool scene = argc >= 3 && qstrcmp(argv[1], "--scene") == 0;
    // A scene's standard error holds the echo alone, not Qt's notes.
    if (scene)
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    // Created after the message handler is installed, so that notes Qt writes while starting up
    // are silenced too.
    QApplication app(argc, argv);
    if (scene)
        return runScene(QString::fromLocal8Bit(argv[2]));
    TestOfflineBoxes test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_offlineboxes.moc"
