/*
 * Feeds bytes, keys and process messages to a TerminalWidget and checks the text, pixels and bytes
 * that come out. Bytes pushed into a Terminal reach the view through readyRead, where they are
 * decoded and their control bytes and escapes handled; this happens within pushBytes, so the text
 * can be compared right after it. In the other direction keys and pasted text are written to the
 * terminal, where a recording subclass keeps them. Cases about pixels, scrolling or layout size
 * and show the view first. The last ones cover the window around the view, the splitting of
 * argument strings and the choice of a font.
 */
#include "gui-util/terminal.h"
#include "gui-util/terminalutils.h"
#include "gui-util/terminalwidget.h"
#include "gui-util/terminalwindow.h"

#include <QClipboard>
#include <QFontDatabase>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextCodec>
#include <QTextBlock>
#include <QTextLayout>
#include <QApplication>
#include <QtTest>

namespace {

// A terminal whose writes are recorded instead of reaching a pty.
class RecordingTerminal : public Terminal
{
public:
    QByteArray written;

protected:
    // Reporting the full size makes QIODevice count the write as done.
    qint64 writeData(const char *data, qint64 size) override
    {
        written.append(data, int(size));
        return size;
    }
};

// The terminal is declared first, so the view is destroyed before it. terminalDestroyedFirst
// covers the opposite order.
struct Fixture
{
    Fixture()
    {
        // QIODevice refuses writes on a device that is not open, and keys would never reach
        // writeData.
        terminal.openManager();
        view.setTerminal(&terminal);
    }
    RecordingTerminal terminal;
    TerminalWidget view;
};

} // namespace

Q_DECLARE_METATYPE(QList<QByteArray>)

class tst_TerminalWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void output_data();
    void output();
    void outputCursorStaysAfterErase();
    void splitAnywhere();
    void binaryOutput();
    void scrolling();
    void cursorAtOutputPlace_data();
    void cursorAtOutputPlace();
    void fixedPitchFont();
    void processMessages();
    void keys_data();
    void keys();
    void noTerminalIgnoresKeys();
    void terminalDestroyedFirst();
    void reattachedTerminalShowsOnce();
    void pasteWritesClipboard();
    void contextMenuHasPaste();
    void sizeHintFollowsTerminal();
    void switchingTerminals();
    void windowTitleFollowsProcess();
    void parseArgs_data();
    void parseArgs();
    void goodFont();
};

// The rows with accented letters expect UTF-8, whatever locale the machine runs under.
void tst_TerminalWidget::initTestCase()
{
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    qRegisterMetaType<QProcess::ExitStatus>();
}

// Each row lists the reads to push one by one and the text expected after the last of them.
void tst_TerminalWidget::output_data()
{
    QTest::addColumn<QList<QByteArray>>("reads");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain") << QList<QByteArray>{"hello\nworld"} << "hello\nworld";
    // Backspace moves the output place without erasing, and new text goes in between instead of
    // over the old: two steps back from the end of abc, X lands after a.
    QTest::newRow("backspace inserts") << QList<QByteArray>{"abc\x08\x08X"} << "aXbc";
    // ESC [ K erases from the output place to the end of the line, here the o after one step back.
    QTest::newRow("erase to end of line") << QList<QByteArray>{"hello\x08\x1b[K"} << "hell";
    // The start of an escape must be kept until a later read brings the rest.
    QTest::newRow("escape split after ESC") << QList<QByteArray>{"hello\x08\x1b", "[K"} << "hell";
    QTest::newRow("escape split after [") << QList<QByteArray>{"hello\x08\x1b[", "K"} << "hell";
    // Parameters are not understood: the escape ends with the 2 and is dropped, and K is then
    // ordinary text.
    QTest::newRow("parameter shown") << QList<QByteArray>{"ab\x1b[2K"} << "abK";
    // The literal is split because \x takes in as many hex digits as follow, and "7b" would become
    // part of it.
    QTest::newRow("other escape dropped") << QList<QByteArray>{"a\x1b" "7b"} << "ab";
    // The null byte is added by count, since a QByteArray made from a plain C string stops at the
    // first one.
    QTest::newRow("control bytes dropped") << QList<QByteArray>{QByteArray("a\x07" "b\x1f" "c", 5) + QByteArray(1, '\0')}
                                           << "abc";
    // The two bytes make up one character, so the decoder has to keep its state between reads.
    QTest::newRow("utf8 split") << QList<QByteArray>{"caf\xc3", "\xa9!"} << QString::fromUtf8("caf\xc3\xa9!");
    QTest::newRow("crlf") << QList<QByteArray>{"one\r\ntwo"} << "one\ntwo";
    // CR and LF make one line break only when inserted together.
    QTest::newRow("cr bell lf") << QList<QByteArray>{"one\r\x07\ntwo"} << "one\n\ntwo";
    QTest::newRow("crlf across reads") << QList<QByteArray>{"one\r", "\ntwo"} << "one\n\ntwo";
    QTest::newRow("bell between words") << QList<QByteArray>{"pass\x07word: "} << "password: ";
    // At the very start there is nothing to step back over, and neither 0x08 nor 0x7f may show up
    // in the text.
    QTest::newRow("backspace at start") << QList<QByteArray>{"\x08\x7fok"} << "ok";
    // Three steps back pass d, c and the line break, so the output place may move to an earlier
    // line.
    QTest::newRow("backspace over line break") << QList<QByteArray>{"ab\ncd", "\x08\x08\x08!"} << "ab!\ncd";
}

void tst_TerminalWidget::output()
{
    QFETCH(QList<QByteArray>, reads);
    QFETCH(QString, shown);
    Fixture f;
    for (const QByteArray &read : reads)
        f.terminal.pushBytes(read);
    QCOMPARE(f.view.toPlainText(), shown);
}

// After the erase the output place must be at the end of what is left, so that the next read
// continues hell with the exclamation mark.
void tst_TerminalWidget::outputCursorStaysAfterErase()
{
    Fixture f;
    f.terminal.pushBytes("hello\x08\x1b[K");
    f.terminal.pushBytes("!");
    QCOMPARE(f.view.toPlainText(), QStringLiteral("hell!"));
}

// Reads may end anywhere: the view shows the same whichever byte a read
// ends on.
void tst_TerminalWidget::splitAnywhere()
{
    // (Not CR LF: one read ending between the two makes two line breaks.)
    const QByteArray stream("pass\x08\x1b[K\x1b[2Kw\x1b" "7\nok\x07\xc3\xa9\x1b[Kend");
    Fixture whole;
    whole.terminal.pushBytes(stream);
    const QString expected = whole.view.toPlainText();
    // Traced: pass, one step back and an erase leave pas; ESC [ 2 is dropped and K shown; w
    // follows; ESC 7 and the bell vanish; the last erase finds nothing after the output place.
    // Checking this first keeps the loop from comparing against a wrong text.
    QCOMPARE(expected, QString::fromUtf8("pasKw\nok\xc3\xa9" "end"));
    // From 1 to size - 1, so neither piece is empty and the cuts also fall inside each escape and
    // between the two bytes of the accented letter.
    for (int cut = 1; cut < stream.size(); ++cut) {
        Fixture f;
        f.terminal.pushBytes(stream.left(cut));
        f.terminal.pushBytes(stream.mid(cut));
        QVERIFY2(f.view.toPlainText() == expected, qPrintable(QStringLiteral("cut at %1").arg(cut)));
    }
}

// Random bytes, as a program that prints a binary file sends them, are
// shown as far as they decode and never break the view.
void tst_TerminalWidget::binaryOutput()
{
    Fixture f;
    f.view.resize(300, 150);
    f.view.show();
    // The fixed seed gives the same bytes in each run, so a failure can be repeated.
    QRandomGenerator rng(7);
    for (int read = 0; read < 64; ++read) {
        // The upper bound is excluded: a read has 1 to 2047 bytes, with values from 0 to 255.
        QByteArray bytes(int(rng.bounded(1, 2048)), Qt::Uninitialized);
        for (char &b : bytes)
            b = char(rng.bounded(256));
        f.terminal.pushBytes(bytes);
    }
    // Backspaces among them may have moved the output place back; the text
    // still goes in there.
    f.terminal.pushBytes("\nlast line\n");
    QVERIFY(f.view.toPlainText().contains(QStringLiteral("\nlast line\n")));
    f.view.viewport()->grab(); // and it still paints
}

// New output pulls the view along only if it stood at the bottom, or one step above it,
// beforehand. Someone reading further up is not moved.
void tst_TerminalWidget::scrolling()
{
    Fixture f;
    // Far too low for 60 lines, so the scroll bar gets a range.
    f.view.resize(300, 150);
    f.view.show();
    for (int i = 0; i < 60; ++i)
        f.terminal.pushBytes(QByteArray::number(i) + "\n");
    QScrollBar *bar = f.view.verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    QCOMPARE(bar->value(), bar->maximum());
    bar->setValue(0);
    f.terminal.pushBytes("more\nand more\n");
    QCOMPARE(bar->value(), 0);
    bar->setValue(bar->maximum() - 1); // one step from the bottom still follows
    f.terminal.pushBytes("x\ny\nz\n");
    QCOMPARE(bar->value(), bar->maximum());
}

void tst_TerminalWidget::cursorAtOutputPlace_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("last");
    QTest::newRow("first line") << QByteArray() << QByteArray("abc");
    // 60 lines are more than the 12 the terminal starts with, so the view has to scroll before the
    // prompt is written.
    QByteArray lines;
    for (int i = 0; i < 60; ++i)
        lines += QByteArray::number(i) + "\n";
    QTest::newRow("last visible line") << lines << QByteArray("Password: ");
    QTest::newRow("after a command line") << QByteArray("$ ssh host\n\n") << QByteArray("yes/no? ");
}

// The block cursor covers the character cell right after the output, wherever
// the output stands and however far the view is scrolled.
void tst_TerminalWidget::cursorAtOutputPlace()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, last);
    Fixture f;
    // Black on white makes darkness measurable. Both groups are set because the window may or may
    // not be the active one.
    QPalette pal = f.view.palette();
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(group, QPalette::Base, Qt::white);
        pal.setColor(group, QPalette::Text, Qt::black);
    }
    f.view.setPalette(pal);
    f.view.resize(f.view.sizeHint());
    f.view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.view));
    if (!before.isEmpty())
        f.terminal.pushBytes(before);
    f.terminal.pushBytes(last);

    // None of the rows moves the output place back, so it is at the document's end. A cursor of
    // the test's own finds that spot without asking the view where it draws its block.
    QTextCursor end(f.view.document());
    end.movePosition(QTextCursor::End);
    const QRect place = f.view.cursorRect(end);
    const int cellWidth = f.view.fontMetrics().horizontalAdvance(QLatin1Char('M'));
    const QRect cell(place.left(), place.top(), cellWidth, place.height());
    const QImage image = f.view.viewport()->grab().toImage();
    // Checked first because darkShare skips pixels outside the picture and would judge a cell that
    // is cut off by the rest of it.
    QVERIFY2(image.rect().contains(cell), qPrintable(QStringLiteral("cell at %1,%2 outside the view")
                                                         .arg(cell.x()).arg(cell.y())));
    // The share of pixels with a gray value below 96. A rectangle wholly outside the picture gives
    // 0, so the check of the line below also passes when the prompt is on the last visible line.
    const auto darkShare = [&](const QRect &r) {
        int dark = 0, all = 0;
        for (int y = r.top(); y <= r.bottom(); ++y) {
            for (int x = r.left(); x <= r.right(); ++x) {
                if (!image.rect().contains(x, y))
                    continue;
                ++all;
                dark += qGray(image.pixel(x, y)) < 96;
            }
        }
        return all ? double(dark) / all : 0.0;
    };
    // One pixel is taken off on each side, so the edges of the block don't count.
    QVERIFY2(darkShare(cell.adjusted(1, 1, -1, -1)) > 0.9, qPrintable(QString::number(darkShare(cell))));
    // Nothing of it beside the cell or on the line below.
    QVERIFY(darkShare(cell.translated(cellWidth + 2, 0)) < 0.05);
    QVERIFY(darkShare(cell.translated(0, cell.height() + 1)) < 0.05);
}

// Output columns line up: every character takes the width of "M", at the
// application font's size, and 80 of them fill the view's width.
void tst_TerminalWidget::fixedPitchFont()
{
    Fixture f;
    const QFontMetrics fm(f.view.font());
    const int cell = fm.horizontalAdvance(QLatin1Char('M'));
    // The string mixes narrow and wide characters, whose widths would differ in a proportional
    // font.
    for (QChar c : QStringLiteral("il.0W_ |"))
        QCOMPARE(fm.horizontalAdvance(c), cell);
    // QFontInfo tells the size really in use; QFont's own pointSize is -1 for a font set in
    // pixels.
    QCOMPARE(f.view.font().pointSize(), QFontInfo(QApplication::font()).pointSize());
    QCOMPARE(f.view.cursorWidth(), cell);

    f.view.resize(f.view.sizeHint());
    f.view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.view));
    f.terminal.pushBytes(QByteArray(80, 'i'));
    QTextLayout *layout = f.view.document()->firstBlock().layout();
    QCOMPARE(layout->lineCount(), 1);
    // Small errors add up over a line: a tenth of a pixel for each character would already be 8
    // pixels at column 80.
    QVERIFY(qAbs(layout->lineAt(0).naturalTextWidth() - 80.0 * cell) < 1.0);
    // The width left over is less than two cells, so 82 columns would not fit.
    QVERIFY(f.view.viewport()->width() - 80 * cell < 2 * cell);
}

// "done" has no line break of its own, so the view must add one before the message about the end.
void tst_TerminalWidget::processMessages()
{
    Fixture f;
    f.terminal.emitProcessStarted(QStringLiteral("prog -v"));
    f.terminal.pushBytes("done");
    f.terminal.emitProcessFinished(0, QProcess::NormalExit);
    QCOMPARE(f.view.toPlainText(), QStringLiteral("prog -v\ndone\n[process exited with exit code 0]\n"));
    // After a crash the number, 9 here, is not shown.
    f.terminal.emitProcessFinished(9, QProcess::CrashExit);
    QVERIFY(f.view.toPlainText().endsWith(QStringLiteral("\n[process exited abnormally]\n")));
}

void tst_TerminalWidget::keys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("returnPressed");
    QTest::newRow("letter") << int(Qt::Key_A) << 0 << QByteArray("a") << false;
    QTest::newRow("return") << int(Qt::Key_Return) << 0 << QByteArray("\n") << true;
    // The keypad's key carries a modifier, which must not keep it from counting as Return.
    QTest::newRow("keypad enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << QByteArray("\n") << true;
    QTest::newRow("backspace") << int(Qt::Key_Backspace) << 0 << QByteArray("\x7f") << false;
    // An arrow key has no text, and no escape sequence is sent in its place.
    QTest::newRow("arrow") << int(Qt::Key_Left) << 0 << QByteArray() << false;
    // Byte 3 is what a terminal in its normal mode turns into an interrupt for the program.
    QTest::newRow("control c") << int(Qt::Key_C) << int(Qt::ControlModifier) << QByteArray("\x03") << false;
    // Not the interrupt: the key's own text goes out.
    QTest::newRow("control shift c") << int(Qt::Key_C) << int(Qt::ControlModifier | Qt::ShiftModifier)
                                     << QByteArray("c") << false;
    QTest::newRow("meta c") << int(Qt::Key_C) << int(Qt::MetaModifier) << QByteArray("c") << false;
}

void tst_TerminalWidget::keys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, returnPressed);
    Fixture f;
    QSignalSpy spy(&f.view, &TerminalWidget::returnPressed);
    QTest::keyClick(&f.view, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // The fixture is new for each row, so comparing the whole record also finds bytes sent twice
    // or in excess.
    QCOMPARE(f.terminal.written, bytes);
    QCOMPARE(spy.count(), returnPressed ? 1 : 0);
}

// Keys don't edit the text themselves. With no terminal to send them to, the view stays empty.
void tst_TerminalWidget::noTerminalIgnoresKeys()
{
    TerminalWidget view;
    QCOMPARE(view.terminal(), nullptr);
    QTest::keyClick(&view, Qt::Key_A);
    QCOMPARE(view.toPlainText(), QString());
    QCOMPARE(view.windowTitle(), QStringLiteral("Terminal"));
}

// The view may outlive its terminal (the connection's process is gone): it
// then behaves as a view without one.
void tst_TerminalWidget::terminalDestroyedFirst()
{
    TerminalWidget view;
    // Serves as the mark of a view without a terminal; 100 columns make the hint wider, and it
    // must come back to this.
    const QSize unattached = view.sizeHint();
    auto *terminal = new Terminal;
    terminal->setWindowSize(100, 30);
    view.setTerminal(terminal);
    QVERIFY(view.sizeHint().width() > unattached.width());
    delete terminal;
    QCOMPARE(view.terminal(), nullptr);
    QCOMPARE(view.sizeHint(), unattached);
    // A key, a paste and a detach each deal with the view's terminal, and must find none instead
    // of the deleted one.
    QTest::keyClick(&view, Qt::Key_A);
    QApplication::clipboard()->setText(QStringLiteral("x"));
    QTest::keySequence(&view, QKeySequence::Paste);
    view.setTerminal(nullptr);
    QCOMPARE(view.toPlainText(), QString());
}

// Attaching the same terminal again, directly or after another, shows its
// output and messages once.
void tst_TerminalWidget::reattachedTerminalShowsOnce()
{
    Fixture f;
    Terminal other;
    // The fixture has attached this terminal already. Connecting it a second time would show each
    // message twice.
    f.view.setTerminal(&f.terminal);
    f.view.setTerminal(&other);
    f.view.setTerminal(&f.terminal);
    f.terminal.emitProcessStarted(QStringLiteral("prog"));
    f.terminal.pushBytes("out");
    f.terminal.emitProcessFinished(0, QProcess::NormalExit);
    QCOMPARE(f.view.toPlainText(), QStringLiteral("prog\nout\n[process exited with exit code 0]\n"));
}

// A paste goes to the terminal, not into the text. The accented letter shows the encoding: one
// character leaves as the two bytes c3 a4.
void tst_TerminalWidget::pasteWritesClipboard()
{
    Fixture f;
    QApplication::clipboard()->setText(QString::fromUtf8("p\xc3\xa4ss"));
    QTest::keySequence(&f.view, QKeySequence::Paste);
    QCOMPARE(f.terminal.written, QByteArray("p\xc3\xa4ss"));
}

void tst_TerminalWidget::contextMenuHasPaste()
{
    Fixture f;
    f.view.show();
    f.terminal.pushBytes("some text");
    f.view.selectAll();
    QStringList texts;
    // The menu runs an event loop of its own, and sendEvent returns only after it is closed. The
    // timer has to be set beforehand: it fires inside that loop, notes the entries and closes the
    // menu, without which the test would hang.
    QTimer::singleShot(0, [&texts] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction *a : menu->actions())
            texts << a->text();
        menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), f.view.mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(f.view.viewport(), &event);
    int copy = -1;
    for (int i = 0; i < texts.size(); ++i) {
        // Only the start is compared, because the entry may carry its shortcut after the name.
        if (texts.at(i).startsWith(QStringLiteral("&Copy")))
            copy = i;
    }
    QVERIFY2(copy >= 0, qPrintable(texts.join(QLatin1Char('|'))));
    // value gives an empty string past the end, so a Copy in last place fails the comparison
    // instead of hitting an assertion.
    QCOMPARE(texts.value(copy + 1), QStringLiteral("&Paste"));
}

void tst_TerminalWidget::sizeHintFollowsTerminal()
{
    TerminalWidget view;
    const QSize noTerminal = view.sizeHint();
    QCOMPARE(view.minimumSizeHint(), noTerminal);
    RecordingTerminal terminal; // 80 x 12 as well
    view.setTerminal(&terminal);
    QCOMPARE(view.sizeHint(), noTerminal);
    terminal.setWindowSize(100, 30);
    const QFontMetrics fm(view.font());
    // Comparing differences leaves out frame and margins: 100 - 80 = 20 columns here and 30 - 12 =
    // 18 lines below.
    QCOMPARE(view.sizeHint().width() - noTerminal.width(), 20 * fm.horizontalAdvance(QLatin1Char('M')));
    QCOMPARE(view.sizeHint().height() - noTerminal.height(), 18 * fm.height());
    QCOMPARE(view.lineWrapColumnOrWidth(), 100);
}

// A replaced terminal keeps its other notifications but no longer feeds
// the view's text.
void tst_TerminalWidget::switchingTerminals()
{
    Fixture f;
    RecordingTerminal second;
    second.openManager();
    f.view.setTerminal(&second);
    // The replaced terminal is fed first, so finding "new" alone shows that its bytes were not
    // taken in.
    f.terminal.pushBytes("old");
    second.pushBytes("new");
    QCOMPARE(f.view.toPlainText(), QStringLiteral("new"));
    f.terminal.emitProcessStarted(QStringLiteral("still heard"));
    QVERIFY(f.view.toPlainText().contains(QStringLiteral("still heard")));
}

void tst_TerminalWidget::windowTitleFollowsProcess()
{
    RecordingTerminal terminal;
    TerminalWindow window(&terminal);
    QCOMPARE(window.terminal(), &terminal);
    window.setTerminal(&terminal); // again: no second title change
    window.show();
    terminal.emitProcessStarted(QStringLiteral("prog"));
    QCOMPARE(window.windowTitle(), QStringLiteral("prog"));
    terminal.emitProcessFinished(0, QProcess::NormalExit);
    QCOMPARE(window.windowTitle(), QStringLiteral("prog [finished]"));
    auto *view = window.findChild<TerminalWidget *>();
    QVERIFY(view);
    // The window must open at the size the view asks for, so that the terminal's columns and lines
    // fit.
    QCOMPARE(window.size(), view->sizeHint());
}

void tst_TerminalWidget::parseArgs_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("args");
    // Blanks in a row separate only once, quotes keep "c d" together, and three quotes in a row
    // stand for one literal quote, which gives "e.
    QTest::newRow("mixed") << "a b  \"c d\" \"\"\"e" << QStringList{"a", "b", "c d", "\"e"};
    QTest::newRow("empty") << "" << QStringList();
    QTest::newRow("blanks") << "   \t " << QStringList();
    // An empty pair of quotes yields no argument at all, so an empty argument can't be passed this
    // way.
    QTest::newRow("two quotes") << "\"\"" << QStringList();
    QTest::newRow("tabs and newlines") << "x\ty\nz" << QStringList{"x", "y", "z"};
    QTest::newRow("quoted tab") << "\"a\tb\"" << QStringList{"a\tb"};
}

void tst_TerminalWidget::parseArgs()
{
    QFETCH(QString, command);
    QFETCH(QStringList, args);
    QCOMPARE(parseCombinedArgString(command), args);
}

void tst_TerminalWidget::goodFont()
{
    const QFont font = findGoodFont(11);
    QCOMPARE(font.pointSize(), 11);
    QVERIFY(!font.italic());
    const QStringList families = QFontDatabase().families();
    const QStringList preferred = {"Courier New", "Bitstream Terminal", "Monospace", "Typewriter",
                                   "FreeMono",    "Lucidatypewriter",   "LucidaTypewriter", "Terminus"};
    bool anyPreferred = false;
    for (const QString &p : preferred)
        anyPreferred = anyPreferred || families.contains(p);
    // The result depends on the fonts installed. With a preferred family present the choice must
    // be one of the list; otherwise it has to be of fixed pitch; with no families at all there is
    // nothing to check.
    if (anyPreferred)
        QVERIFY(preferred.contains(font.family()));
    else if (!families.isEmpty())
        QVERIFY2(QFontDatabase().isFixedPitch(font.family()), qPrintable(font.family()));
}

QTEST_MAIN(tst_TerminalWidget)
#include "tst_terminalwidget.moc"
