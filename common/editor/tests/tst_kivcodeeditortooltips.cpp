/*
 * Drives a KIVCodeEditor through a fixture and checks the tool tips and shading it derives from
 * recorded stacks, breakpoints and warnings. Most tests open a generated file, record stack texts
 * in the GUI's line buffer for that file's debug path, and then read back either the HTML of one
 * line or its highlight colour. The stacks, the editor and the buffer must agree on that path,
 * otherwise a line has nothing to show. Shading is checked only after an update pass, while line
 * tool tips are built on request. A few tests bypass the editor and call the type answer actions,
 * the GPU range text or the colour mixing directly.
 */
#include "kivcodeeditorfixture.h"

#include "common/editor/codeeditorbasewidget.h"
#include "common/editor/kivcodeeditoractions_p.h"
#include "common/editor/vlinebuffer.h"
#include "common/mainwindow/mainwindow.h"
#include "common/projectfiles/filetypes.h"
#include "common/config/nomenclature.h"
#include "debugger/mainwindow/kivmaingui.h"
#include "debugger/responses/cudautil.h"
#include "debugger/responses/gputhreadrange.h"
#include "debugger/responses/psvresponse.h"
#include "debugger/responses/threadsresponse.h"
#include "debugger/responses/whatisresponse.h"
#include "testing/stacktext.h"

#include <QCursor>
#include <QTextStream>
#include <QToolTip>
#include <QtTest>

namespace {

// Turns text such as "0-2" into the set 0, 1, 2, so the data rows can hold the same range text
// that the tool tip prints.
CompactSet<int> ranks(const QString &text)
{
    CompactSet<int> set;
    set.parseRanges(text);
    return set;
}

// A frame of the editor's file at the line, as the stack texts write it.
QString at(const KIVCodeEditor *editor, int line)
{
    return QStringLiteral("@%1:%2").arg(editor->getDebugPath()).arg(line);
}

// The ranks' threads at the stack in the parallel stack tree of the
// current group, recorded in the buffer.
void recordTree(VLineBuffer *buffer, const QString &rankText, const QString &stack)
{
    PSVResponse tree;
    StackText::addToTree(tree, ranks(rankText), {stack}, true);
    buffer->addPSVModel(tree.root());
}

// Gives the process a thread list and records it in the buffer.
void recordThreads(VLineBuffer *buffer, VProcess *process, const QStringList &stacks)
{
    // The thread list is set before the process is handed to the buffer, so the stacks are already
    // there when it is recorded. The process is dereferenced at once and must not be null, so
    // callers run VProcess::resize() first.
    process->updateThreadData(StackText::threads(stacks).data());
    buffer->addProcess(process);
}

// Counts the shading passes that reach it.
class CountingEditor : public KIVCodeEditor
{
public:
    using KIVCodeEditor::KIVCodeEditor;
    // Counts the call before passing it on, so a pass is counted whatever the base class then
    // decides to do with it.
    void updateLineHighlighting() override
    {
        ++updates;
        KIVCodeEditor::updateLineHighlighting();
    }
    int updates = 0;
};

} // namespace

// Qt Test runs init() and cleanup() around each test function and, for tests with a _data
// function, around each row. A row therefore starts with a new fixture, GUI and group and can rely
// on nothing an earlier row recorded.
class tst_KIVCodeEditorToolTips : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void cleanupTestCase();

    void processesOnThisLine_data();
    void processesOnThisLine();
    void onlyOnTheStack();
    void threadsOfTheCurrentProcess();
    void textToolTipShowsTheLine();
    void gpuRanges();
    void breakpointParagraph();
    void disabledBreakpointsAreNotListed();
    void tenWarningsShowEight();
    void warningWords_data();
    void warningWords();
    void marginHints_data();
    void marginHints();
    void valueWanted_data();
    void valueWanted();
    void typeAnswerAddsNameAndType();
    void staleTypeAnswersDoNothing();
    void onionSkin_data();
    void onionSkin();
    void frameShading();
    void frozenShadingStays();
    void shadedFrameLeavesItsFold();
    void refreshBurstUpdatesOnce();

private:
    QString lineToolTip(KIVCodeEditor *editor, int line);
    // The default of 30 lines must stay above the highest line a test points at without passing
    // its own count.
    KIVCodeEditor *openWithGui(int lines = 30);

    std::unique_ptr<KIVEditorFixture> f;
    std::unique_ptr<KIVMainGUI> mGui;
    // Plain pointer that init() replaces for each test; nothing in this class deletes the group
    // through it.
    VProcessGroup *mGroup = nullptr;
};

void tst_KIVCodeEditorToolTips::init()
{
    f = std::make_unique<KIVEditorFixture>();
    // A failed check here returns from init() before the group and GUI exist, and Qt Test then
    // skips the test function, so the tests may use both without checking them.
    QVERIFY(f->dir.isValid());
    mGroup = new VProcessGroup(QStringLiteral("All"), QColor(0, 100, 200));
    mGui = std::make_unique<KIVMainGUI>(*MainWindow::getWindow(), nullptr);
}

void tst_KIVCodeEditorToolTips::cleanup()
{
    // The fixture's editors were opened with a raw pointer to the GUI, so the fixture is released
    // first and the GUI last, after the processes are gone.
    f.reset();
    VProcess::destroy();
    mGui.reset();
    // The focus mode is set through a static call and outlives the test. Without this line the
    // thread focus chosen by processesOnThisLine() would carry over into the next test and hide
    // its processes.
    Morphable::setFocusMode(FocusGroup);
}

void tst_KIVCodeEditorToolTips::cleanupTestCase()
{
    // init() asks for the main window through a static accessor for each GUI, so the window is
    // taken down once, after the last test, and not in cleanup().
    MainWindow::destroyWindow();
}

KIVCodeEditor *tst_KIVCodeEditorToolTips::openWithGui(int lines)
{
    // Passing mGui here ties the editor to the GUI whose line buffers the tests fill; stacks
    // recorded there are what the editor shows.
    return f->open(f->writeFile(QStringLiteral("t.c"), KIVEditorFixture::lines(lines)),
                   mGui.get());
}

// Asks the editor for the text directly, so these checks need no visible window, mouse position or
// waiting. An empty result means the line has nothing to tell.
QString tst_KIVCodeEditorToolTips::lineToolTip(KIVCodeEditor *editor, int line)
{
    QString text;
    QTextStream stream(&text);
    editor->addLineToolTipToStream(stream, line);
    // The return value is taken before the stream is destroyed, so anything still buffered has to
    // be written to the string now.
    stream.flush();
    return text;
}

// The rows cover the plural and the singular wording, which switch on count != 1. Rank 5 with a
// count of 1 also keeps the two numbers distinguishable, so a text that mixed up rank and count
// would fail.
void tst_KIVCodeEditorToolTips::processesOnThisLine_data()
{
    QTest::addColumn<QString>("set");
    QTest::addColumn<int>("count");
    QTest::newRow("three") << "0-2" << 3;
    QTest::newRow("one") << "5" << 1;
}

void tst_KIVCodeEditorToolTips::processesOnThisLine()
{
    QFETCH(QString, set);
    QFETCH(int, count);
    KIVCodeEditor *editor = openWithGui();
    recordTree(mGui->lineBufferFor(editor->getDebugPath()), set,
               QStringLiteral("main") + at(editor, 4));
    // The first arg() fills %1 with the count, and the call with three strings then fills %2 to %4
    // in one pass. The words come from Nomenclature, so the check follows its configured terms
    // instead of fixed ones.
    const QString expected =
            QStringLiteral("On this line:<p style='white-space:pre;'>%1 %2: %3 %4</p>")
                    .arg(count)
                    .arg(Nomenclature::process(true, count != 1, false, true),
                         Nomenclature::rank(false, count != 1, false, true),
                         set == QLatin1String("0-2") ? QStringLiteral("0-2") : set);
    QCOMPARE(lineToolTip(editor, 4), expected);
    // Thread focus leaves the processes out.
    Morphable::setFocusMode(FocusThread);
    // The tree recorded above is still in the buffer; only the focus mode has changed, and that
    // alone must empty the text.
    QCOMPARE(lineToolTip(editor, 4), QString());
}

void tst_KIVCodeEditorToolTips::onlyOnTheStack()
{
    KIVCodeEditor *editor = openWithGui();
    // Called from line 9 by a frame in no file.
    recordTree(mGui->lineBufferFor(editor->getDebugPath()), QStringLiteral("1,3"),
               QStringLiteral("main") + at(editor, 9) + QStringLiteral(";inner"));
    const QString text = lineToolTip(editor, 9);
    QVERIFY(text.startsWith(QStringLiteral("On the stack:<p")));
    QVERIFY(!text.contains(QStringLiteral("On this line:")));
    // The neighbouring line stays empty, so the match is on the exact line.
    QVERIFY(lineToolTip(editor, 8).isEmpty());
}

void tst_KIVCodeEditorToolTips::threadsOfTheCurrentProcess()
{
    KIVCodeEditor *editor = openWithGui();
    // A process has to exist before the group can make index 0 current, and the thread text is
    // built for the current process only when there is one.
    VProcess::resize(1);
    mGroup->setCurrentProcessByIndex(0);
    VProcess *process = VProcess::getCurrent();
    QVERIFY(process);
    const QString stack = QStringLiteral("main") + at(editor, 7);
    // Three threads with the same stack must be merged into one entry: the count is 3 and their
    // numbers 1, 2 and 3 are written as the range #1-3.
    recordThreads(mGui->lineBufferFor(editor->getDebugPath()), process, {stack, stack, stack});
    QCOMPARE(lineToolTip(editor, 7),
             QStringLiteral("On this line:<p style='white-space:pre;'>3 %1 (%2 %3): #1-3</p>")
                     .arg(Nomenclature::thread(true, true, false, true),
                          Nomenclature::rank(true, false, false, true))
                     .arg(process->getRank()));
}

void tst_KIVCodeEditorToolTips::textToolTipShowsTheLine()
{
    KIVCodeEditor *editor = openWithGui();
    editor->addWarning(2, QStringLiteral("unused x2"));
    // The tool tip is placed at a global position taken from the editor, so the editor is shown
    // before the position is computed.
    editor->show();
    const QPoint point = editor->mapToGlobal(QPoint(20, 5));
    const int position = editor->getBaseEditor()->document()->findBlockByNumber(1).position() + 5;
    // Emitting the signal stands in for a hovering mouse. The tool tip may appear only after
    // events have run, hence the polling check that follows.
    emit editor->getBaseEditor()->tooltipRequested(point, position, 2, 5);
    QTRY_VERIFY(QToolTip::isVisible());
    QVERIFY(QToolTip::text().contains(QStringLiteral("unused x2")));
    // QToolTip is shared by the whole application. A tip left open would satisfy the visibility
    // check of a later test before that test's own tip appeared.
    QToolTip::hideText();
}

void tst_KIVCodeEditorToolTips::gpuRanges()
{
    // An empty map gives an empty string, with no empty paragraph around it.
    QCOMPARE(CudaUtil::CudaRangeToolTip({}), QString());
    QMap<TypesafeIndex<ThreadIndexTag>, QVector<GpuThreadRange>> ranges;
    QVector<GpuThreadRange> &list = ranges[TypesafeIndex<ThreadIndexTag>(2)];
    // Six ranges, one more than are listed, with 32 threads each: the total must be 6 * 32 = 192,
    // including the range that is not written out.
    for (int i = 0; i < 6; ++i)
        list.append(GpuThreadRange(GpuThreadIdx(i, 0, 0, 0, 0, 0), GpuThreadIdx(i, 0, 0, 31, 0, 0),
                                   32));
    const QString html = CudaUtil::CudaRangeToolTip(ranges);
    // The kernels are named by the current process; without one there is
    // no tool tip. Five ranges are listed, the sixth counted.
    if (!VProcess::getCurrent()) {
        QCOMPARE(html, QString());
        return;
    }
    QVERIFY(html.startsWith(QStringLiteral("<p style='white-space:pre;'>Kernel ")));
    QVERIFY(html.contains(QStringLiteral(": 192 GPU threads<br/>")));
    QVERIFY(html.endsWith(QStringLiteral(" (32 threads)<br/>...</p>")));
    // Each listed range has one ellipsis entity between its first and last thread, so five of them
    // mean five ranges. The plain "..." at the end marks the omitted one and is not counted here.
    QCOMPARE(html.count(QStringLiteral(" &hellip; ")), 5);
}

void tst_KIVCodeEditorToolTips::breakpointParagraph()
{
    KIVCodeEditor *editor = openWithGui();
    const QString path = editor->getDebugPath();
    Breakpoint *tracepoint = f->addBreakpoint(SimpleBreakpoint::TRACEPOINT, path, 6);
    Breakpoint *breakpoint = f->addBreakpoint(SimpleBreakpoint::BREAKPOINT, path, 6);
    // The condition contains < and && so that the expected text proves it is escaped before it
    // goes into the HTML.
    breakpoint->setCondition(QStringLiteral("i<n && ok"));
    breakpoint->setFilenameAndActualLine(path, 8);
    tracepoint->setFilenameAndActualLine(path, 6);
    // The marks are brought up to date after the breakpoints have changed, before the line's text
    // is read.
    editor->updateBreakpointMarks();
    // Breakpoints first, then tracepoints, whatever the mark's order.
    QCOMPARE(lineToolTip(editor, 6),
             QStringLiteral("<p style='white-space:pre;'><img src=':/codedoc/"
                            "breakpoint-conditional.xpm' /> Breakpoint for <tt>rank 3</tt> (will "
                            "stop at line 8) (Condition: <tt>i&lt;n &amp;&amp; ok</tt> )</p>"
                            "<p style='white-space:pre;'><img src=':/codedoc/tracepoint.xpm' />"
                            " Tracepoint for <tt>rank 3</tt></p>"));
    // Only the focus changes and no mark update follows, so the icon must be chosen when the text
    // is built and not when the mark was made.
    f->focus.setCurrent(false);
    QVERIFY(lineToolTip(editor, 6).contains(QStringLiteral(":/codedoc/noncurrent-breakpoint.xpm")));
}

// The last argument creates the breakpoint disabled. It gives no paragraph in the line's text,
// although the margin hints still count it and offer to enable it.
void tst_KIVCodeEditorToolTips::disabledBreakpointsAreNotListed()
{
    KIVCodeEditor *editor = openWithGui();
    f->addBreakpoint(SimpleBreakpoint::BREAKPOINT, editor->getDebugPath(), 2, false);
    editor->updateBreakpointMarks();
    QCOMPARE(lineToolTip(editor, 2), QString());
}

void tst_KIVCodeEditorToolTips::tenWarningsShowEight()
{
    KIVCodeEditor *editor = openWithGui();
    for (int i = 0; i < 10; ++i)
        editor->addWarning(3, QStringLiteral("warning %1").arg(i));
    const QString text = lineToolTip(editor, 3);
    // Eight of the ten warnings get an icon and a paragraph, and the remaining 10 - 8 = 2 appear
    // as a number after the last paragraph.
    QCOMPARE(text.count(QStringLiteral(":/codedoc/warning.xpm")), 8);
    QVERIFY(text.endsWith(QStringLiteral("</p>(+ 2 other warnings)")));
}

void tst_KIVCodeEditorToolTips::warningWords_data()
{
    QTest::addColumn<QString>("warning");
    QTest::addColumn<QString>("shown");
    // A word in parentheses at the start loses its parentheses and is set in <tt>, with a space
    // before it; the rest of the text follows unchanged.
    QTest::newRow("severity word") << "(style) Variable 'x' is unused"
                                   << " <tt>style</tt> Variable 'x' is unused";
    QTest::newRow("no word") << "Variable 'x' is unused" << "Variable 'x' is unused";
    QTest::newRow("not at the start") << "see (style)" << "see (style)";
    // The severity word gets real markup while the text after it is escaped, so the two parts have
    // to be treated separately.
    QTest::newRow("template and ampersand")
            << "(warning) std::vector<int> & v copied"
            << " <tt>warning</tt> std::vector&lt;int&gt; &amp; v copied";
    // Something in parentheses that is not a plain word keeps its parentheses and is escaped as
    // ordinary text; otherwise the <b> would reach the tool tip as markup.
    QTest::newRow("markup in the word") << "(<b>) x" << "(&lt;b&gt;) x";
}

void tst_KIVCodeEditorToolTips::warningWords()
{
    QFETCH(QString, warning);
    QFETCH(QString, shown);
    KIVCodeEditor *editor = openWithGui();
    editor->addWarning(5, warning);
    QCOMPARE(lineToolTip(editor, 5),
             QStringLiteral("<p style='white-space:pre;'><img src=':/codedoc/warning.xpm' />")
                     + shown + QStringLiteral("</p>"));
}

void tst_KIVCodeEditorToolTips::marginHints_data()
{
    QTest::addColumn<QStringList>("kinds"); // b: enabled breakpoint, d: disabled, t: tracepoint
    QTest::addColumn<QStringList>("hints");
    QTest::newRow("nothing") << QStringList()
                             << QStringList {"Left click to add a breakpoint on line 4"};
    // A tracepoint alone does not count as a breakpoint here: the click still adds one, so the
    // hint is the same as on an empty line.
    QTest::newRow("only a tracepoint")
            << QStringList {"t"} << QStringList {"Left click to add a breakpoint on line 4"};
    QTest::newRow("one enabled") << QStringList {"b"}
                                 << QStringList {"Left click to remove the breakpoint on line 4",
                                                 "Shift + Left click to disable the breakpoint on "
                                                 "line 4"};
    QTest::newRow("one disabled") << QStringList {"d"}
                                  << QStringList {"Left click to remove the breakpoint on line 4",
                                                  "Shift + Left click to enable the breakpoint on "
                                                  "line 4"};
    // With two marks on the line a click removes both, and there is no hint for Shift, since that
    // is offered for a single breakpoint only.
    QTest::newRow("two") << QStringList {"b", "t"}
                         << QStringList {"Left click to remove all breakpoints on line 4"};
}

void tst_KIVCodeEditorToolTips::marginHints()
{
    QFETCH(QStringList, kinds);
    QFETCH(QStringList, hints);
    KIVCodeEditor *editor = openWithGui();
    for (const QString &kind : kinds) {
        // Kind "d" differs from "b" only in the enabled flag, and "t" only in the type, so each
        // row varies one property at a time.
        f->addBreakpoint(kind == QLatin1String("t") ? SimpleBreakpoint::TRACEPOINT
                                                    : SimpleBreakpoint::BREAKPOINT,
                         editor->getDebugPath(), 4, kind != QLatin1String("d"));
    }
    editor->updateBreakpointMarks();
    editor->show();
    const QPoint point = editor->mapToGlobal(QPoint(5, 5));
    // The method is called by name, so a renamed method or changed argument types would still
    // compile. The call would then do nothing and the wait below would time out.
    QMetaObject::invokeMethod(editor->getBaseEditor(), "markTooltipRequested",
                              Q_ARG(QPoint, point), Q_ARG(int, 4));
    QTRY_VERIFY(QToolTip::isVisible());
    QString expected;
    for (const QString &hint : hints)
        expected += QStringLiteral("<p style='white-space:pre;'><em>%1</em></p>").arg(hint);
    // Compares the end only, because paragraphs about the line's breakpoints may come before the
    // hints. The full text is printed on failure.
    QVERIFY2(QToolTip::text().endsWith(expected), qPrintable(QToolTip::text()));
    QToolTip::hideText();
}

// A value is asked for when the type describes something that can be shown as one value. Arrays
// and functions are excluded, and in Fortran the parentheses need a closer look because they can
// also hold a kind, as in "real(kind=8)" or "integer(4)".
void tst_KIVCodeEditorToolTips::valueWanted_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("fileType");
    QTest::addColumn<bool>("wanted");
    QTest::newRow("int") << "int" << int(FileTypes::CSource) << true;
    QTest::newRow("array") << "int [10]" << int(FileTypes::CSource) << false;
    QTest::newRow("fortran array") << "real, dimension(3) [3]" << int(FileTypes::FreeFormFortran)
                                   << false;
    QTest::newRow("c function") << "int (int)" << int(FileTypes::CSource) << false;
    QTest::newRow("fortran kind=") << "real(kind=8)" << int(FileTypes::FreeFormFortran) << true;
    QTest::newRow("fortran number") << "integer(4)" << int(FileTypes::FixedFormFortran) << true;
    // A name in the parentheses is not accepted as a kind the way a number or "kind=" is, so no
    // value is requested, just as for the empty pair below.
    QTest::newRow("fortran named constant")
            << "real(dp)" << int(FileTypes::FreeFormCoarrayFortran) << false;
    // A closing parenthesis without an opening one must not be taken for an argument list.
    QTest::newRow("fortran no parenthesis") << "x)" << int(FileTypes::FixedFormCoarrayFortran)
                                            << true;
    QTest::newRow("fortran empty parentheses") << "f()" << int(FileTypes::FreeFormFortran)
                                               << false;
}

void tst_KIVCodeEditorToolTips::valueWanted()
{
    QFETCH(QString, type);
    QFETCH(int, fileType);
    QFETCH(bool, wanted);
    QCOMPARE(WhatisAction::wantsValue(type, fileType), wanted);
}

void tst_KIVCodeEditorToolTips::typeAnswerAddsNameAndType()
{
    QWidget widget;
    widget.show();
    // The answer extends a tool tip that is already on screen, so one is shown first, with the
    // same widget and the same base text that the action gets below.
    QToolTip::showText(widget.mapToGlobal(QPoint(2, 2)), QStringLiteral("line"), &widget);
    QTRY_VERIFY(QToolTip::isVisible());
    WhatisAction action;
    // The action compares this with the cursor when the answer arrives; a different position would
    // make it ignore the answer, as the next test shows.
    action.pos = QCursor::pos();
    action.text = QStringLiteral("line");
    action.widget = &widget;
    action.expression = QStringLiteral("a<b>");
    // No process: the type is shown, no value is asked.
    WhatisResponse response;
    response.setContent(QStringLiteral("int"));
    action.execute(nullptr, &response);
    // The new lines are appended directly to the text already there, which gives "lineName"
    // without a separator. The expression is escaped, so a<b> does not turn into bold text.
    QCOMPARE(action.text, QStringLiteral("lineName: <tt>a&lt;b&gt;</tt><br/>Type: <tt>int</tt>"));
    QToolTip::hideText();
}

// Each block leaves one reason for dropping the answer and keeps the other conditions met where it
// can. An unchanged empty text shows that the action returned early.
void tst_KIVCodeEditorToolTips::staleTypeAnswersDoNothing()
{
    WhatisResponse response;
    response.setContent(QStringLiteral("int"));
    {
        // The mouse moved since the request.
        QWidget widget;
        WhatisAction action;
        // The widget is alive and the response is valid, so the offset of 7 pixels in each
        // direction is what makes the answer stale.
        action.pos = QCursor::pos() + QPoint(7, 7);
        action.widget = &widget;
        action.expression = QStringLiteral("x");
        action.execute(nullptr, &response);
        QVERIFY(action.text.isEmpty());
    }
    {
        // The editor was closed before the answer came.
        WhatisAction action;
        action.pos = QCursor::pos();
        {
            // The inner block destroys the widget while the action still refers to it. The
            // position still matches, so the action has to notice the missing widget by itself.
            QWidget widget;
            action.widget = &widget;
        }
        action.expression = QStringLiteral("x");
        action.execute(nullptr, &response);
        QVERIFY(action.text.isEmpty());
        // The follow-up action for the value needs the same guard; here its widget was never set.
        EvaluateAction evaluate;
        evaluate.pos = action.pos;
        evaluate.execute(nullptr, &response);
        QVERIFY(evaluate.text.isEmpty());
    }
    {
        // No answer at all.
        QWidget widget;
        WhatisAction action;
        action.pos = QCursor::pos();
        action.widget = &widget;
        // Position and widget are both good here, so the null response is the only thing that can
        // stop the action.
        action.execute(nullptr, nullptr);
        QVERIFY(action.text.isEmpty());
    }
}

// The expected colour is (colour + (depth - 1) * 192) / depth for each channel, in integer
// arithmetic. For red 10 that is (10 + 192) / 2 = 101 at depth 2 and (10 + 384) / 3 = 131 at depth
// 3. Depths 0 and 1 return the colour unchanged, which also keeps depth 0 away from the division.
void tst_KIVCodeEditorToolTips::onionSkin_data()
{
    QTest::addColumn<int>("depth");
    QTest::addColumn<QColor>("expected");
    const QColor colour(10, 100, 250);
    QTest::newRow("0") << 0 << colour;
    QTest::newRow("1") << 1 << colour;
    QTest::newRow("2") << 2 << QColor((10 + 192) / 2, (100 + 192) / 2, (250 + 192) / 2);
    QTest::newRow("3") << 3 << QColor((10 + 384) / 3, (100 + 384) / 3, (250 + 384) / 3);
}

void tst_KIVCodeEditorToolTips::onionSkin()
{
    QFETCH(int, depth);
    QFETCH(QColor, expected);
    QCOMPARE(KIVCodeEditor::onionSkinColour(QColor(10, 100, 250), KIVCodeEditor::fadeColour, depth),
             expected);
}

void tst_KIVCodeEditorToolTips::frameShading()
{
    KIVCodeEditor *editor = openWithGui(30);
    VLineBuffer *buffer = mGui->lineBufferFor(editor->getDebugPath());
    // Line 1: a process of the group stands there.
    recordTree(buffer, QStringLiteral("1"), QStringLiteral("other") + at(editor, 1));

    // Frames need a current process.
    editor->updateLineHighlighting();
    QVERIFY(!editor->getLineHighlight(1).isValid());

    VProcess::resize(2);
    // Line 10: the current thread's innermost frame; line 20: its caller.
    recordThreads(buffer, VProcess::at(0),
                  {QStringLiteral("main") + at(editor, 20) + QStringLiteral(";solve")
                   + at(editor, 10)});
    mGroup->setCurrentProcessByIndex(0);
    editor->updateLineHighlighting();
    // The same mixing as in the onion skin, with the non-current colour in place of the fade
    // colour: one part of it for the process colour, two parts for the focus colour. Each channel
    // is rounded down, so the sums must be divided once and in this order.
    const QColor g = mGroup->getColor();
    const QColor c = KIVCodeEditor::nonCurrentGroupColour;
    const QColor processColour((g.red() + c.red()) / 2, (g.green() + c.green()) / 2,
                               (g.blue() + c.blue()) / 2);
    const QColor focusColour((g.red() + 2 * c.red()) / 3, (g.green() + 2 * c.green()) / 3,
                             (g.blue() + 2 * c.blue()) / 3);
    // The innermost frame of the current thread gets the plain group colour, which sets it apart
    // from the mixed colours of its caller and of other processes.
    QCOMPARE(editor->getLineHighlight(10), g);
    // Half-way between the process colour and the fade colour.
    QCOMPARE(editor->getLineHighlight(20),
             QColor((processColour.red() + 192) / 2, (processColour.green() + 192) / 2,
                    (processColour.blue() + 192) / 2));
    QCOMPARE(editor->getLineHighlight(1), focusColour);
    QVERIFY(!editor->getLineHighlight(2).isValid());
    QVERIFY(!editor->getLineHighlight(30).isValid());

    // Without the record the shading goes.
    mGui->clearLineBuffers();
    editor->updateLineHighlighting();
    QVERIFY(!editor->getLineHighlight(10).isValid());
}

void tst_KIVCodeEditorToolTips::frozenShadingStays()
{
    KIVCodeEditor *editor = openWithGui(10);
    VProcess::resize(1);
    mGroup->setCurrentProcessByIndex(0);
    recordThreads(mGui->lineBufferFor(editor->getDebugPath()), VProcess::at(0),
                  {QStringLiteral("main") + at(editor, 3)});
    editor->mFreezeLineHighlighting = true;
    editor->updateLineHighlighting();
    QVERIFY(!editor->getLineHighlight(3).isValid());
    editor->mFreezeLineHighlighting = false;
    // The test calls for a new pass after clearing the flag and does not expect the skipped one to
    // be made up for by itself.
    editor->updateLineHighlighting();
    QCOMPARE(editor->getLineHighlight(3), mGroup->getColor());
}

void tst_KIVCodeEditorToolTips::shadedFrameLeavesItsFold()
{
    const QString path = f->writeFile(
        QStringLiteral("fold.c"),
        QByteArray("int f(void)\n{\n    int a = 1;\n    if (a) {\n        a = 2;\n    }\n    "
                   "return a;\n}\nint g;\n"));
    KIVCodeEditor *editor = f->open(path, mGui.get());
    CodeEditorBaseWidget *base = editor->getBaseEditor();
    base->foldAll();
    QVERIFY(!base->isLineVisible(5));
    QVERIFY(!base->isLineVisible(7));
    VProcess::resize(1);
    mGroup->setCurrentProcessByIndex(0);
    // Line 5, inside both folds.
    recordThreads(mGui->lineBufferFor(editor->getDebugPath()), VProcess::at(0),
                  {QStringLiteral("f") + at(editor, 5)});
    editor->updateLineHighlighting();
    QVERIFY(base->isLineVisible(5));
    QCOMPARE(editor->getLineHighlight(5), mGroup->getColor());
    // Opening the folds must not spread the shading: the line that starts the inner block stays
    // uncoloured.
    QVERIFY(!editor->getLineHighlight(4).isValid());
}

void tst_KIVCodeEditorToolTips::refreshBurstUpdatesOnce()
{
    const QString path = f->writeFile(QStringLiteral("r.c"), KIVEditorFixture::lines(5));
    // Built directly instead of through the fixture, which would create a plain KIVCodeEditor and
    // leave the passes uncounted.
    CountingEditor editor(mGui.get(), BreakpointModel::getInstance(),
                          KIVEditorFixture::debugPath(path), path, true, QString(), nullptr, false,
                          nullptr, f->variables, f->checker, false);
    // The editor lives on the stack, so closing it must not delete it as well.
    editor.setAttribute(Qt::WA_DeleteOnClose, false);
    for (int i = 0; i < 5; ++i)
        editor.refresh();
    // No pass has run yet, because refresh() only requests one and the event loop has not been
    // entered since.
    QCOMPARE(editor.updates, 0);
    QTRY_COMPARE(editor.updates, 1);
    // Gives a second, wrongly queued pass the chance to run, so that the count of 1 below covers
    // more than the moment when the wait ended.
    QCoreApplication::processEvents();
    QCOMPARE(editor.updates, 1);
    // A refresh after the burst must request a pass again; a pending mark that was never cleared
    // would keep the count at 1.
    editor.refresh();
    QTRY_COMPARE(editor.updates, 2);
}

// Creates a full QApplication, which the editors and tool tips need. The moc file is included
// below because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(tst_KIVCodeEditorToolTips)
#include "tst_kivcodeeditortooltips.moc"
