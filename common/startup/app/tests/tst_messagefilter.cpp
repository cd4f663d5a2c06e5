/*
 * Checks three functions of MessageFilter against tables of messages: the verdict for a type, text
 * and settings, the hint for a category and text, and the line for the console. Each test slot
 * fetches the columns its data function added, so names and types must agree between the two. The
 * functions are called directly with plain values and no handler is installed, so a verdict that
 * stands for an exit is merely compared and ends nothing.
 */
#include "common/startup/app/messagehandler.h"

#include <QtTest>

using MessageFilter::Verdict;

// QTest keeps column values in a QVariant, so both enums need a metatype before addColumn and
// QFETCH can use them.
Q_DECLARE_METATYPE(QtMsgType)
Q_DECLARE_METATYPE(MessageFilter::Verdict)

class TestMessageFilter : public QObject
{
    Q_OBJECT

private slots:
    void classify_data();
    void classify();
    void hint_data();
    void hint();
    void consoleLine_data();
    void consoleLine();
};

// Many rows differ from a neighbour in one input, such as the type, a settings letter or a few
// words, so a failure points at the condition that moved. An empty letter string leaves the five
// settings off.
void TestMessageFilter::classify_data()
{
    QTest::addColumn<QtMsgType>("type");
    QTest::addColumn<QString>("text");
    // Settings that are on: s(ocket) p(rocess) x(11) c(onsole) o(ffscreen platform).
    QTest::addColumn<QString>("shown");
    QTest::addColumn<Verdict>("verdict");

    QTest::newRow("ordinary warning") << QtWarningMsg << "something"
                                      << "" << Verdict::Pass;
    // The leading "x " keeps the phrase away from the start, so a match on the beginning of the
    // text would fail here. The debug type shows that a low severity does not spare a message from
    // an exit verdict.
    QTest::newRow("no device anywhere in the text") << QtDebugMsg << "x QTextStream: No device"
                                                    << "" << Verdict::ExitNoDevice;
    QTest::newRow("platform plugin missing")
        << QtFatalMsg << "Could not find the Qt platform plugin \"xcb\""
        << "" << Verdict::ExitPluginMissing;
    QTest::newRow("no display") << QtWarningMsg << "could not connect to display :9"
                                << "" << Verdict::ExitNoDisplay;
    QTest::newRow("plugin does not load")
        << QtFatalMsg << "Could not load the Qt platform plugin \"xcb\""
        << "" << Verdict::ExitPluginLoad;
    // Dropped as debug but passed as a warning in the next row: the type is part of this rule, not
    // the text alone.
    QTest::newRow("watcher polling, debug")
        << QtDebugMsg << "QFileSystemWatcher: skipping native engine, using only polling engine"
        << "" << Verdict::Drop;
    QTest::newRow("watcher polling, as a warning")
        << QtWarningMsg << "QFileSystemWatcher: skipping native engine, using only polling engine"
        << "" << Verdict::Pass;
    QTest::newRow("wayland on gnome")
        << QtInfoMsg << "Warning: Ignoring XDG_SESSION_TYPE=wayland on Gnome. Use ..."
        << "" << Verdict::Drop;
    QTest::newRow("no opengl context")
        << QtWarningMsg
        << "QXcbIntegration: Cannot create platform OpenGL context, neither GLX nor EGL are enabled"
        << "" << Verdict::Drop;
    QTest::newRow("watcher add failed")
        << QtWarningMsg << "QFileSystemWatcher: failed to add paths: /x"
        << "" << Verdict::Drop;
    QTest::newRow("pixmap data") << QtWarningMsg << "~QX11PixmapData(): x"
                                 << "" << Verdict::Drop;
    QTest::newRow("socket notifier hidden") << QtWarningMsg << "QSocketNotifier: Invalid socket"
                                            << "" << Verdict::Drop;
    QTest::newRow("socket notifier shown") << QtWarningMsg << "QSocketNotifier: Invalid socket"
                                           << "s" << Verdict::Pass;
    QTest::newRow("server socket hidden") << QtWarningMsg << "QServerSocket: x"
                                          << "" << Verdict::Drop;
    // The same text as a warning is dropped with the same settings, so the drop must not reach
    // critical messages.
    QTest::newRow("socket notifier as critical")
        << QtCriticalMsg << "QSocketNotifier: Invalid socket"
        << "" << Verdict::Pass;
    QTest::newRow("process destroyed hidden")
        << QtWarningMsg << "QProcess: Destroyed while process is still running."
        << "" << Verdict::Drop;
    QTest::newRow("process destroyed shown")
        << QtWarningMsg << "QProcess: Destroyed while process is still running."
        << "p" << Verdict::Pass;
    // BadAlloc alone is not enough to drop a message: the text must also name the font request or
    // the input extension, as the X_CreatePixmap row passes with the same settings.
    QTest::newRow("bad alloc of a font")
        << QtWarningMsg << "X Error: BadAlloc (insufficient resources) X_OpenFont"
        << "" << Verdict::Drop;
    QTest::newRow("bad alloc of input extension")
        << QtWarningMsg << "X Error: BadAlloc 11 XInputExtension"
        << "" << Verdict::Drop;
    QTest::newRow("bad alloc of something else")
        << QtWarningMsg << "X Error: BadAlloc 11 X_CreatePixmap"
        << "" << Verdict::Pass;
    QTest::newRow("bad alloc of a font, x11 shown")
        << QtWarningMsg << "X Error: BadAlloc X_OpenFont"
        << "x" << Verdict::Pass;
    QTest::newRow("xcb error") << QtWarningMsg << "QXcbConnection: XCB error: 3"
                               << "" << Verdict::Drop;
    QTest::newRow("xcb error, x11 shown") << QtWarningMsg << "QXcbConnection: XCB error: 3"
                                          << "x" << Verdict::Pass;
    QTest::newRow("keyboard extension, dialogs")
        << QtWarningMsg << "Qt: XKeyboard extension not present on the X server"
        << "" << Verdict::Pass;
    // Here the letter works the other way round from s, p and x: turning the setting on hides the
    // message instead of letting it through.
    QTest::newRow("keyboard extension, console")
        << QtWarningMsg << "Qt: XKeyboard extension not present on the X server"
        << "c" << Verdict::Drop;
    QTest::newRow("case matters") << QtWarningMsg << "qsocketnotifier: Invalid socket"
                                  << "" << Verdict::Pass;
    QTest::newRow("size hints, offscreen")
        << QtWarningMsg << "This plugin does not support propagateSizeHints()"
        << "o" << Verdict::Drop;
    // Adding the console setting changes nothing while the platform is offscreen; the next row,
    // with the console setting alone, passes.
    QTest::newRow("size hints, offscreen, console")
        << QtWarningMsg << "This plugin does not support propagateSizeHints()"
        << "oc" << Verdict::Drop;
    // Another platform that cannot take them is worth its note.
    QTest::newRow("size hints, another platform")
        << QtWarningMsg << "This plugin does not support propagateSizeHints()"
        << "c" << Verdict::Pass;
    QTest::newRow("size hints, offscreen, as critical")
        << QtCriticalMsg << "This plugin does not support propagateSizeHints()"
        << "o" << Verdict::Pass;
    QTest::newRow("other plugin note, offscreen")
        << QtWarningMsg << "This plugin does not support raise()"
        << "o" << Verdict::Pass;
    // One trailing word is enough to let the note through, so a plain search for the phrase inside
    // the text would fail this row.
    QTest::newRow("size hints among other words, offscreen")
        << QtWarningMsg << "This plugin does not support propagateSizeHints() here"
        << "o" << Verdict::Pass;
    QTest::newRow("ordinary warning, offscreen") << QtWarningMsg << "something"
                                                 << "o" << Verdict::Pass;
}

void TestMessageFilter::classify()
{
    QFETCH(QtMsgType, type);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QFETCH(Verdict, verdict);

    // The order of the letters does not matter: "oc" sets offscreenPlatform and messagesToConsole
    // to true and the other three to false.
    MessageFilter::Settings settings;
    settings.showSocketWarnings = shown.contains(QLatin1Char('s'));
    settings.showProcessWarnings = shown.contains(QLatin1Char('p'));
    settings.showX11Warnings = shown.contains(QLatin1Char('x'));
    settings.messagesToConsole = shown.contains(QLatin1Char('c'));
    settings.offscreenPlatform = shown.contains(QLatin1Char('o'));
    QCOMPARE(MessageFilter::classify(type, text, settings), verdict);
}

void TestMessageFilter::hint_data()
{
    QTest::addColumn<QByteArray>("category");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("hinted");

    // The text goes on after "X server does not support", so the hint cannot depend on that phrase
    // being the whole message.
    QTest::newRow("xcb server") << QByteArray("qt.qpa.xcb") << "X server does not support XInput 2"
                                << true;
    QTest::newRow("other category")
        << QByteArray("default") << "X server does not support XInput" << false;
    QTest::newRow("other text") << QByteArray("qt.qpa.xcb") << "something else" << false;
    // A null QByteArray stands for a missing category and reaches the function as a null pointer,
    // which it has to accept.
    QTest::newRow("no category") << QByteArray() << "X server does not support" << false;
}

void TestMessageFilter::hint()
{
    QFETCH(QByteArray, category);
    QFETCH(QString, text);
    QFETCH(bool, hinted);

    // constData() of a null QByteArray points at an empty string, not at null, so the null case
    // has to be passed on explicitly.
    const QString hint
        = MessageFilter::hint(category.isNull() ? nullptr : category.constData(), text);
    // Rows without a hint expect an empty string. For the others the opening words are compared,
    // which leaves the rest of the hint free to change.
    QCOMPARE(!hint.isEmpty(), hinted);
    if (hinted) {
        QVERIFY(hint.startsWith(QLatin1String("\n\nTavrel Strix: It appears that your X11 server "
                                              "is incompatible with Tavrel Strix.")));
    }
}

void TestMessageFilter::consoleLine_data()
{
    QTest::addColumn<QByteArray>("category");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QByteArray>("line");

    QTest::newRow("default category") << QByteArray("default") << "text"
                                      << "" << QByteArray("text\n");
    QTest::newRow("no category") << QByteArray() << "text"
                                 << "" << QByteArray("text\n");
    // The category and ": " go in front, the hint follows the text with no separator, and the
    // newline comes last: "text" and "!" give "text!". A hint that wants a gap brings its own, as
    // the one tested above does with its two leading newlines.
    QTest::newRow("named category") << QByteArray("qt.qpa.xcb") << "text"
                                    << "!" << QByteArray("qt.qpa.xcb: text!\n");
}

void TestMessageFilter::consoleLine()
{
    QFETCH(QByteArray, category);
    QFETCH(QString, text);
    QFETCH(QString, hint);
    QFETCH(QByteArray, line);

    QCOMPARE(
        MessageFilter::consoleLine(category.isNull() ? nullptr : category.constData(), text, hint),
        line);
}

// Creates a QCoreApplication, so the rows about displays and platform plugins run without needing
// either.
QTEST_GUILESS_MAIN(TestMessageFilter)
#include "tst_messagefilter.moc"
