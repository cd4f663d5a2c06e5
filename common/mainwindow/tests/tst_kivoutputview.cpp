/*
 * Drives a KIVOutputView through its public calls and reads the result back from its Viewer: text,
 * line count, colours and cursor. init() points the static ArgParser::commandLine at the fixture's
 * parser and clears the limit variables, and cleanup() undoes both, so a test starts from a known
 * state. A test that depends on the environment sets its variable, calls discardEnvCache() and
 * then builds the view, in that order. Slots ending in _data supply the rows for the slot of the
 * same name.
 */
#include "common/mainwindow/kivoutputview.h"
#include "common/mainwindow/targetinputview.h"
#include "common/mainwindow/viewer.h"
#include "common/startup/interactivetoolargparser.h"
#include "common/utils/suiteenv.h"
#include "debugger/responses/outputresponse.h"

#include <QtTest>

#include <QDockWidget>
#include <QLineEdit>
#include <QTextBlock>
#include <QToolButton>

namespace {

// A command line whose interactivity the test chooses.
class TestArgParser : public InteractiveToolArgParser
{
public:
    TestArgParser()
        : InteractiveToolArgParser(QStringList {QStringLiteral("strix")}, Platform::Other)
    {
    }
    // Answers from a plain field, so a test can go offline without a different command line, as
    // long as it does so before it builds the view.
    bool isInteractive() const override { return interactive; }
    bool interactive = true;
};

const char *const limitNames[] = {"KIV_OUTPUT_LIMIT", "LUM_OUTPUT_LIMIT", "ZORVANE_OUTPUT_LIMIT",
                                  "STRIX_OUTPUT_LIMIT"};

void clearLimits()
{
    // One suffix under four prefixes: a limit left in the shell under one of these names could
    // otherwise decide a test's result.
    for (const char *name : limitNames)
        qunsetenv(name);
    qunsetenv("STRIX_OFFLINE_TEST_OUTPUT_VIEW");
    // Has to follow the last qunsetenv, or lookups could still answer from values cached before.
    discardEnvCache();
}

// The same text goes in twice, as UTF-8 bytes and as a string. The caller owns the response; tests
// lend it to the view with get() and keep it alive during the call.
std::unique_ptr<OutputResponse> response(const QString &channel, const QString &text)
{
    auto answer = std::make_unique<OutputResponse>(QStringLiteral("output"));
    answer->setContent(QStringLiteral("target"), channel, text.toUtf8(), text);
    return answer;
}

QColor colourOfLastLine(Viewer *viewer)
{
    // Text that ends in a newline leaves an empty block at the end, so the last written line is
    // the block before it: "text\n" gives the blocks "text" and "", and previous() picks "text".
    const QTextBlock block = viewer->document()->lastBlock().previous();
    return block.begin().fragment().charFormat().foreground().color();
}

} // namespace

class TestKIVOutputView : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        clearLimits();
        ArgParser::commandLine = &m_parser;
        // m_parser lives as long as the fixture, so an offline row's false would carry over into
        // the next test without this.
        m_parser.interactive = true;
    }
    void cleanup()
    {
        clearLimits();
        // The static pointer must not outlive m_parser, which goes with the fixture.
        ArgParser::commandLine = nullptr;
    }

    void parseLimit_data();
    void parseLimit();
    void firstSetVariableDecides_data();
    void firstSetVariableDecides();
    void limitKeepsTheLastLines();
    void zeroLimitEmptiesTheView();
    void channelColours_data();
    void channelColours();
    void hiddenOutputMarksTheDock();
    void offlineShowsNothing_data();
    void offlineShowsNothing();
    void summaryFillsTheView();
    void findBarSearchesFromTheTop();
    void inputFieldShowsAndHides();
    void placeHolderHasTheViewsShape();

private:
    TestArgParser m_parser;
};

void TestKIVOutputView::parseLimit_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("limit");
    // -1 stands for "no limit given". A null string and an empty one both end there.
    QTest::newRow("unset") << QString() << -1;
    QTest::newRow("empty") << "" << -1;
    QTest::newRow("word") << "abc" << -1;
    QTest::newRow("digits and letters") << "12abc" << -1;
    QTest::newRow("trailing blank") << "12 " << -1;
    QTest::newRow("number") << "100" << 100;
    // Blanks are accepted in front of the number but not after it: "  +7" gives 7, while "12 "
    // gives -1.
    QTest::newRow("leading blanks and sign") << "  +7" << 7;
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("negative") << "-5" << -1;
    // Greater than the 2147483647 a 32-bit int can hold; the result has to be -1 and not a wrapped
    // number.
    QTest::newRow("too large") << "99999999999999" << -1;
}

void TestKIVOutputView::parseLimit()
{
    QFETCH(QString, text);
    QFETCH(int, limit);
    QCOMPARE(KIVOutputView::parseOutputLimit(text), limit);
}

void TestKIVOutputView::firstSetVariableDecides_data()
{
    QTest::addColumn<QByteArray>("kiv");
    QTest::addColumn<QByteArray>("strix");
    QTest::addColumn<int>("limit");
    // A set but invalid variable still decides: "abc" gives -1 here, and the 100 under the other
    // name is not tried.
    QTest::newRow("invalid first") << QByteArray("abc") << QByteArray("100") << -1;
    QTest::newRow("strix alone") << QByteArray() << QByteArray("100") << 100;
    QTest::newRow("kiv wins") << QByteArray("5") << QByteArray("100") << 5;
}

void TestKIVOutputView::firstSetVariableDecides()
{
    QFETCH(QByteArray, kiv);
    QFETCH(QByteArray, strix);
    QFETCH(int, limit);
    // A null value means the variable stays unset, which is what lets the second name decide in
    // the "strix alone" row.
    if (!kiv.isNull())
        qputenv("KIV_OUTPUT_LIMIT", kiv);
    qputenv("STRIX_OUTPUT_LIMIT", strix);
    discardEnvCache();
    // Declared before the view, so the dock outlives the view built on it.
    QDockWidget dock;
    KIVOutputView view(&dock);
    QCOMPARE(view.getOutputLimit(), limit);
}

void TestKIVOutputView::limitKeepsTheLastLines()
{
    qputenv("STRIX_OUTPUT_LIMIT", "3");
    discardEnvCache();
    QDockWidget dock;
    KIVOutputView view(&dock);
    auto answer = response(OutputResponse::Output, "1\n2\n3\n4\n5\n");
    view.appendOutputResponse(answer.get());
    // Five lines against a limit of 3 drop "1" and "2" from the front. The closing newline stays
    // in the text but does not count as a fourth line.
    QCOMPARE(view.getAllText(), QStringLiteral("3\n4\n5\n"));
    QCOMPARE(view.getViewer()->lines(), 3);
}

void TestKIVOutputView::zeroLimitEmptiesTheView()
{
    // Zero is a limit of its own and differs from -1: it keeps no line at all.
    qputenv("STRIX_OUTPUT_LIMIT", "0");
    discardEnvCache();
    QDockWidget dock;
    KIVOutputView view(&dock);
    auto answer = response(OutputResponse::Output, "1\n2\n");
    view.appendOutputResponse(answer.get());
    QCOMPARE(view.getViewer()->lines(), 0);
    QVERIFY(view.getAllText().isEmpty());
}

void TestKIVOutputView::channelColours_data()
{
    QTest::addColumn<int>("channel");
    QTest::addColumn<QString>("colour");
    // Ordinary output has the palette's text colour, which depends on the desktop, so the expected
    // value is read from a throwaway editor.
    const QString normal = QPlainTextEdit().palette().text().color().name();
    QTest::newRow("stdin") << int(IOChannel::Stdin) << "#5a7891";
    QTest::newRow("stdout") << int(IOChannel::Stdout) << normal;
    QTest::newRow("stderr") << int(IOChannel::Stderr) << "#b01010";
    QTest::newRow("own notes") << int(IOChannel::Zorvane) << "#0000ff";
}

void TestKIVOutputView::channelColours()
{
    QFETCH(int, channel);
    QFETCH(QString, colour);
    QDockWidget dock;
    KIVOutputView view(&dock);
    view.appendTextWithChannel(QStringLiteral("text\n"), IOChannel::Enum(channel));
    QCOMPARE(colourOfLastLine(view.getViewer()).name(), colour);
    QCOMPARE(view.getAllText(), QStringLiteral("text\n"));
}

void TestKIVOutputView::hiddenOutputMarksTheDock()
{
    QDockWidget dock;
    // On the heap because setWidget() hands the view to the dock, which deletes it.
    auto *view = new KIVOutputView(&dock);
    dock.setWidget(view);
    connect(view, &KIVOutputView::modifiedChanged, &dock, &QWidget::setWindowModified);
    // Qt shows the modified mark at "[*]"; without that placeholder in the title,
    // setWindowModified() has nowhere to put it.
    dock.setWindowTitle(QStringLiteral("Input/Output[*]"));
    auto answer = response(OutputResponse::Output, "hello\n");
    view->appendOutputResponse(answer.get());
    // The dock has not been shown yet, so what arrives counts as new.
    QVERIFY(view->hasNewOutput());
    dock.show();
    QTRY_VERIFY_WITH_TIMEOUT(!view->hasNewOutput(), 5000);
    view->appendOutputResponse(answer.get());
    QVERIFY(!view->hasNewOutput());
    // Called directly to play a hidden view while the dock itself stays on the screen.
    view->visibilityChanged(false);
    view->setModified(true);
    QVERIFY(view->hasNewOutput());
    view->clear();
    QVERIFY(!view->hasNewOutput());
    QCOMPARE(view->getViewer()->lines(), 0);
}

void TestKIVOutputView::placeHolderHasTheViewsShape()
{
    // A dock laid out around the widgets holding the view's place and one
    // around the view: the same hints, the same places for the same size.
    QDockWidget viewDock;
    auto *view = new KIVOutputView(&viewDock);
    viewDock.setWidget(view);
    QDockWidget heldDock;
    QWidget *held = KIVOutputView::makePlaceHolder(&heldDock);
    heldDock.setWidget(held);
    QVERIFY(!held->findChild<Viewer *>());
    // Heights for three widths are packed into sizes as well, so one list comparison covers both
    // the fixed hints and the width-dependent ones.
    const auto hints = [](const QWidget &widget) {
        QList<QSize> sizes {widget.sizeHint(), widget.minimumSizeHint(), widget.minimumSize(),
                            widget.maximumSize()};
        for (int width : {120, 300, 640})
            sizes << QSize(width, widget.heightForWidth(width));
        return sizes;
    };
    QCOMPARE(hints(*held), hints(*view));
    QCOMPARE(hints(heldDock), hints(viewDock));
    QCOMPARE(held->sizePolicy(), view->sizePolicy());
    for (const QSize &size : {QSize(200, 120), QSize(640, 300)}) {
        viewDock.resize(size);
        heldDock.resize(size);
        viewDock.show();
        heldDock.show();
        // The layouts have placed their children once the window is exposed; geometries read
        // earlier could still be the initial ones.
        QVERIFY(QTest::qWaitForWindowExposed(&viewDock));
        QVERIFY(QTest::qWaitForWindowExposed(&heldDock));
        QCOMPARE(held->geometry(), view->geometry());
        QCOMPARE(held->findChild<TargetInputView *>()->geometry(),
                 view->getTargetInputView()->geometry());
    }
}

void TestKIVOutputView::offlineShowsNothing_data()
{
    QTest::addColumn<QByteArray>("testFlag");
    QTest::addColumn<int>("lines");
    QTest::newRow("offline") << QByteArray() << 0;
    QTest::newRow("offline with test flag") << QByteArray("1") << 1;
}

void TestKIVOutputView::offlineShowsNothing()
{
    QFETCH(QByteArray, testFlag);
    QFETCH(int, lines);
    m_parser.interactive = false;
    if (!testFlag.isNull())
        qputenv("STRIX_OFFLINE_TEST_OUTPUT_VIEW", testFlag);
    discardEnvCache();
    QDockWidget dock;
    KIVOutputView view(&dock);
    QSignalSpy spy(&view, &KIVOutputView::modifiedChanged);
    auto answer = response(OutputResponse::Output, "hello\n");
    view.appendOutputResponse(answer.get());
    QCOMPARE(view.getViewer()->lines(), lines);
    // The change is signalled once in both rows, even in the offline row where no line reaches the
    // viewer.
    QCOMPARE(spy.size(), 1);
    IOSummary summary;
    summary.append(QStringLiteral("stored\n"), IOChannel::Stdout);
    view.initFromIOSummary(summary);
    // With the test flag the count stays at 1, where adding "stored" below "hello" would give 2.
    QCOMPARE(view.getViewer()->lines(), lines);
}

void TestKIVOutputView::summaryFillsTheView()
{
    qputenv("STRIX_KEEP_OUTPUT_LINES", "4");
    discardEnvCache();
    IOSummary summary;
    summary.append(QStringLiteral("\n"), IOChannel::Stderr);
    for (int i = 1; i <= 5; ++i)
        summary.append(QStringLiteral("line %1\n").arg(i), IOChannel::Stdout);
    // Unset before the view exists, so the cut seen below is the summary's own. clearLimits() does
    // not cover this name, so it has to go here.
    qunsetenv("STRIX_KEEP_OUTPUT_LINES");
    discardEnvCache();
    QDockWidget dock;
    KIVOutputView view(&dock);
    view.initFromIOSummary(summary);
    const QString text = view.getAllText();
    QVERIFY(text.startsWith(QStringLiteral("line 1\nline 4\nline 5\n")));
    QVERIFY(text.contains(QStringLiteral("Program output has been limited to the first 2 and last 2")));
    // The empty stderr line is not shown.
    QCOMPARE(view.getViewer()->lines(), 4);
}

void TestKIVOutputView::findBarSearchesFromTheTop()
{
    QDockWidget dock;
    auto *view = new KIVOutputView(&dock);
    dock.setWidget(view);
    dock.show();
    view->appendTextWithChannel(QStringLiteral("alpha\nneedle one\nneedle two\n"), IOChannel::Stdout);
    InputOutputFindWidget *find = view->getFindWidget();
    QVERIFY(find->isHidden());
    emit view->getViewer()->showFindWidget();
    QVERIFY(!find->isHidden());
    // Opening the bar moves the cursor to the start, ahead of the text just appended, so the first
    // search finds the first match.
    QCOMPARE(view->getViewer()->textCursor().position(), 0);
    find->searchLineEdit()->setText(QStringLiteral("needle"));
    QTest::keyClick(find->searchLineEdit(), Qt::Key_Return);
    // Blocks count from 0: "alpha" is 0, "needle one" is 1 and "needle two" is 2.
    QCOMPARE(view->getViewer()->textCursor().blockNumber(), 1);
    find->findNext();
    QCOMPARE(view->getViewer()->textCursor().blockNumber(), 2);
    find->findPrevious();
    QCOMPARE(view->getViewer()->textCursor().blockNumber(), 1);
    find->findChild<QToolButton *>(QStringLiteral("mDoneButton"))->click();
    QVERIFY(find->isHidden());
}

void TestKIVOutputView::inputFieldShowsAndHides()
{
    QDockWidget dock;
    KIVOutputView view(&dock);
    QCOMPARE(view.getTargetInputView()->outputView(), &view);
    // The dock is not shown in this test, so the answer cannot rest on QWidget::isVisible(), which
    // is false inside a hidden window.
    QVERIFY(view.isTargetInputViewVisible());
    view.setTargetInputViewVisible(false);
    QVERIFY(!view.isTargetInputViewVisible());
    view.setTargetInputViewVisible(true);
    QVERIFY(view.isTargetInputViewVisible());
}

QTEST_MAIN(TestKIVOutputView)
#include "tst_kivoutputview.moc"
