/*
 * Builds stack answers, turns them into XML and back, and checks what can be asked of the frames
 * inside. Stacks come either from the short frame notation of stackfixture or from hand-written
 * XML put together with answer and param. That XML goes through two readers with different rules:
 * the document reader reports failure through its result, while the streaming one behind
 * fromFactory takes what it can. The query tests compare function names joined by semicolons,
 * listed from the outermost frame inwards, which is the reverse of the order in which frames are
 * written. Tests share no stack, so they can run in any order.
 */
#include "debugger/responses/positionresponse.h"
#include "debugger/responses/stackresponse.h"
#include "responsetest.h"
#include "stackfixture.h"

#include <QtTest>

using namespace responsetest;

namespace {

using StackPtr = QScopedPointer<StackResponse>;

// The exact text the writer has to produce, including the four-space indentation and the final
// line break. The second position has no address attribute because its frame is built without one.
// The items carry the bare file name, while the positions keep the full path.
const QString twoFrames = QStringLiteral(
    "<response name=\"stack\" frame=\"1\">\n"
    "    <parameter name=\"lines\" type=\"QStringList\">\n"
    "        <item>compute (solver.c:41) from /home/u/app</item>\n"
    "        <item>main (main.c:12) from /home/u/app</item>\n"
    "    </parameter>\n"
    "    <response name=\"position\" address=\"0x4005d0\" file=\"/src/solver.c\" line=\"41\" "
    "is_function=\"1\" function=\"compute\" object=\"/home/u/app\"/>\n"
    "    <response name=\"position\" file=\"/src/main.c\" line=\"12\" is_function=\"1\" "
    "function=\"main\" object=\"/home/u/app\"/>\n"
    "</response>\n");

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data is not a test itself: it fills
// the table for the slot of the same name, which then runs once per row. Rename both of a pair
// together, or QFETCH finds no columns.
class TestStackResponse : public QObject
{
    Q_OBJECT

private slots:
    // The frame notation is "function file:line@address|object", with frames separated by
    // semicolons and the innermost first. The address is hexadecimal without a prefix, and parts
    // may be left out: "f a.c:3" has neither address nor object.
    void roundTrip_data();
    void roundTrip();
    void writtenForm();
    void documentReader_data();
    void documentReader();
    void streamReaderNeverFails();
    void listToFrame_data();
    void listToFrame();
    void listToFrameStaysInsideFrames_data();
    void listToFrameStaysInsideFrames();
    void unknownAddressBecomesZero();
    void removeEnd_data();
    void removeEnd();
    void clearPositionsKeepsLines();
    void setContentReplacesFrames();
    void copyIsDeep();
    void positionsVectorIsTheFrames();
    void hasDebugInfo_data();
    void hasDebugInfo();
    void containsLibraryAndFunction_data();
    void containsLibraryAndFunction();
    void entryPoint_data();
    void entryPoint();
};

void TestStackResponse::roundTrip_data()
{
    QTest::addColumn<QString>("frames");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("envelope");
    QTest::newRow("two frames")
        << "compute /src/solver.c:41@4005d0|/home/u/app; main /src/main.c:12|/home/u/app" << 1
        << QString();
    QTest::newRow("no frames") << QString() << 0 << QString();
    // The envelope is compared as text afterwards, so it must have the form the writer gives it:
    // uid before nodes, both straight after the name attribute.
    QTest::newRow("with envelope") << "f a.c:3; main m.c:5" << 0 << "uid=\"12\" nodes=\"0-3,7\"";
    QTest::newRow("unknown symbol") << "??@7f00|libc.so" << 0 << QString();
    // Angle brackets, an ampersand and quotes end up in attributes and items, so this row fails if
    // either the writer or a reader handles escaping differently.
    QTest::newRow("markup in texts") << "operator<< <a&b>.h:3|/lib/\"q\".so" << 0 << QString();
}

// Both readers give back what the writer wrote.
void TestStackResponse::roundTrip()
{
    QFETCH(QString, frames);
    QFETCH(int, selected);
    QFETCH(QString, envelope);
    StackPtr stack(stackfixture::stack(frames, selected));
    QString text = stack->toString();
    // The envelope is pasted into the written text and not set on the object. The searched text
    // occurs in the root tag alone, since the nested elements are named "position".
    if (!envelope.isEmpty())
        text.replace(QStringLiteral("<response name=\"stack\""),
                     QStringLiteral("<response name=\"stack\" %1").arg(envelope));

    // streamed is a plain pointer to the response kept through holder, so holder has to stay in
    // scope for as long as streamed is used.
    QScopedPointer<Response> holder;
    StackResponse *streamed = fromFactory<StackResponse>(text, holder);
    QVERIFY(streamed);
    QVERIFY(!streamed->isNull());
    QCOMPARE(streamed->toString(), text);
    QCOMPARE(streamed->frame(), selected);
    QCOMPARE(streamed->frameCount(), stack->frameCount());

    // The document reader fills an existing object and needs no factory. Comparing the text
    // written again covers the selected frame, the lines and the positions in one step.
    StackResponse document;
    QVERIFY(document.fromString(text));
    QVERIFY(!document.isNull());
    QCOMPARE(document.toString(), text);
}

// The round trip would still pass if writer and readers changed together. This test pins the form
// itself.
void TestStackResponse::writtenForm()
{
    StackPtr stack(stackfixture::stack(
        QStringLiteral(
            "compute /src/solver.c:41@4005d0|/home/u/app; main /src/main.c:12|/home/u/app"),
        1));
    QCOMPARE(stack->toString(), twoFrames);
    QCOMPARE(stack->lines(),
             (QStringList {"compute (solver.c:41) from /home/u/app",
                           "main (main.c:12) from /home/u/app"}));
}

// The lines and frames columns say what the object holds after reading, also for rows that fail. A
// failed read therefore leaves a partly filled stack, and callers must look at the result before
// using it.
void TestStackResponse::documentReader_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("frames");
    // File and line are enough for a position to be accepted; function, object and address may be
    // absent.
    const QString position
        = QStringLiteral("<response name=\"position\" file=\"a.c\" line=\"3\"/>");
    const QString twoLines = param(QStringLiteral("lines"), QStringLiteral("QStringList"),
                                   QStringLiteral("<item>a</item><item>b</item>"));
    QTest::newRow("good") << answer("stack", twoLines + position + position, "frame=\"0\"") << true
                          << 2 << 2;
    // A missing or malformed frame attribute makes the result false, yet the two lines and two
    // positions are still stored.
    QTest::newRow("no frame attribute")
        << answer("stack", twoLines + position + position) << false << 2 << 2;
    QTest::newRow("frame not a number")
        << answer("stack", twoLines + position + position, "frame=\"x\"") << false << 2 << 2;
    // The number of lines must equal the number of positions. With 2 against 3 the read fails, and
    // neither list is cut to fit.
    QTest::newRow("two lines, three frames")
        << answer("stack", twoLines + position + position + position, "frame=\"0\"") << false << 2
        << 3;
    // This reader looks at the declared type. The parameter is passed over because it is not a
    // QStringList, which leaves 0 lines beside 1 frame.
    QTest::newRow("lines of type QString")
        << answer("stack", param("lines", "QString", "<item>a</item>") + position, "frame=\"0\"")
        << false << 0 << 1;
    // The lines parameter has to be present even for a stack without frames. The next row shows
    // that an empty one is enough, and that the selected frame, 2 there, is not checked against
    // the number of frames.
    QTest::newRow("no lines, no frames")
        << answer("stack", QString(), "frame=\"0\"") << false << 0 << 0;
    QTest::newRow("empty lines") << answer("stack", param("lines", "QStringList", QString()),
                                           "frame=\"2\"")
                                 << true << 0 << 0;
    // The middle position has no file and ends the reading. The good one after it is not reached,
    // so 1 frame is left out of three positions.
    QTest::newRow("bad position stops") << answer(
        "stack", twoLines + position + "<response name=\"position\" line=\"3\"/>" + position,
        "frame=\"0\"") << false << 2 << 1;
    // Unknown elements and nested responses of another kind are passed over and do not count as
    // frames.
    QTest::newRow("other children skipped")
        << answer("stack", twoLines + "<x/>" + position + "<response name=\"thread\"/>" + position,
                  "frame=\"0\"")
        << true << 2 << 2;
    // The root name is checked before anything is stored: the two lines in the body do not reach
    // the object.
    QTest::newRow("another answer") << answer("thread", twoLines, "frame=\"0\"") << false << 0 << 0;
}

void TestStackResponse::documentReader()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(int, lines);
    QFETCH(int, frames);
    LogCapture log;
    StackResponse stack;
    QCOMPARE(readDataFromText(stack, text), ok);
    QCOMPARE(stack.lines().size(), lines);
    QCOMPARE(stack.frameCount(), frames);
}

void TestStackResponse::streamReaderNeverFails()
{
    // Missing "frame", a lines parameter of any name, unknown children.
    QScopedPointer<Response> holder;
    // The parameter is taken as the lines despite its name and type, and line="z" is read as 0.
    // The nested success response is passed over, so a single frame remains.
    StackResponse *stack = fromFactory<StackResponse>(
        answer("stack",
               param("whatever", "QString", "<item>x</item><item>y</item>")
                   + "<odd/><response name=\"position\" file=\"a.c\" line=\"z\"/>"
                   + "<response name=\"success\" success=\"yes\"/>"),
        holder);
    QVERIFY(stack);
    QVERIFY(!stack->isNull());
    // With no frame attribute the innermost frame counts as selected.
    QCOMPARE(stack->frame(), 0);
    QCOMPARE(stack->lines(), (QStringList {"x", "y"}));
    QCOMPARE(stack->frameCount(), 1);
    QCOMPARE(stack->frameAt(0)->line, 0);
}

// The list starts at the outermost frame and ends with frame n, where frame 0 is the innermost.
// For a, b, c and n = 1 that is c, then b. An n at or past the length gives an empty list, and a
// negative n gives the whole stack.
void TestStackResponse::listToFrame_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("functions");
    QTest::newRow("1") << 1 << "c;b";
    QTest::newRow("0") << 0 << "c;b;a";
    QTest::newRow("last") << 2 << "c";
    QTest::newRow("length") << 3 << "";
    QTest::newRow("past") << 7 << "";
    QTest::newRow("negative") << -1 << "c;b;a";
}

void TestStackResponse::listToFrame()
{
    QFETCH(int, n);
    QFETCH(QString, functions);
    StackPtr stack(stackfixture::stack(QStringLiteral("a a.c:1; b b.c:2; c c.c:3")));
    const QList<Position> list = stack->listToFrame(n);
    QCOMPARE(stackfixture::functions(list), functions);
    // The notation used here gives neither a column nor an address. The list shows the first as -1
    // and the second as 0.
    for (const Position &p : list) {
        QCOMPARE(p.column, -1);
        QCOMPARE(p.address, 0ULL);
    }
    // One row is enough to show that file and line travel with the function name when the order is
    // reversed: entry 0 is the outermost frame, c.
    if (n == 1) {
        QCOMPARE(list.at(0).file.toString(), QStringLiteral("c.c"));
        QCOMPARE(list.at(0).line, 3);
    }
}

void TestStackResponse::listToFrameStaysInsideFrames_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("functions");
    const QString pos
        = QStringLiteral("<response name=\"position\" function=\"%1\" file=\"f.c\" line=\"1\"/>");
    const QString threeLines = param(QStringLiteral("lines"), QStringLiteral("QStringList"),
                                     QStringLiteral("<item>1</item><item>2</item><item>3</item>"));
    const QString oneLine = param(QStringLiteral("lines"), QStringLiteral("QStringList"),
                                  QStringLiteral("<item>1</item>"));
    // A negative n asks for everything, but 3 lines come with 1 frame, so the walk must end at
    // that frame.
    QTest::newRow("more lines than frames")
        << answer("stack", threeLines + pos.arg("inner"), "frame=\"2\"") << -1 << "inner";
    // Index 2 exists among the three lines but not among the frames, and the result is empty.
    QTest::newRow("more lines, selected frame past the frames")
        << answer("stack", threeLines + pos.arg("inner"), "frame=\"2\"") << 2 << "";
    // Here the lines are the shorter list. The one line allows one entry, so n = 0 gives "inner"
    // and "outer" is left out.
    QTest::newRow("more frames than lines")
        << answer("stack", oneLine + pos.arg("inner") + pos.arg("outer"), "frame=\"0\"") << 0
        << "inner";
}

// The streaming reader takes lines and frames as they come; walking them
// must not read past the shorter list.
void TestStackResponse::listToFrameStaysInsideFrames()
{
    QFETCH(QString, text);
    QFETCH(int, n);
    QFETCH(QString, functions);
    QScopedPointer<Response> holder;
    StackResponse *stack = fromFactory<StackResponse>(text, holder);
    QVERIFY(stack);
    QCOMPARE(stackfixture::functions(stack->listToFrame(n)), functions);
    // The results are dropped on purpose: these calls walk the same uneven lists and only have to
    // come back without reading past an end.
    stack->toList();
    stack->listToCurrentFrame();
    stack->hash();
    StackResponse::equals(*stack, *stack);
}

void TestStackResponse::unknownAddressBecomesZero()
{
    StackPtr stack(stackfixture::stack(QStringLiteral("f a.c:1; g b.c:2@1a2b")));
    const QList<Position> list = stack->toList();
    // The list runs from the outermost frame, so g, written second, comes first with its address
    // 0x1a2b. f has no address and shows 0.
    QCOMPARE(list.at(0).address, 0x1a2bULL);
    QCOMPARE(list.at(1).address, 0ULL);
    stack->frameAt(1)->address = ~0ULL;
    QCOMPARE(stack->toList().at(1).address, 0ULL);
}

// The frame taken away is the outermost, the last in the notation: main goes, while g and f stay.
// On an empty stack the call does nothing.
void TestStackResponse::removeEnd_data()
{
    QTest::addColumn<QString>("frames");
    QTest::addColumn<QString>("left");
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("one") << "f a.c:1"
                         << "";
    QTest::newRow("three") << "f a.c:1; g a.c:2; main a.c:3"
                           << "g;f";
}

void TestStackResponse::removeEnd()
{
    QFETCH(QString, frames);
    QFETCH(QString, left);
    StackPtr stack(stackfixture::stack(frames));
    stack->removeEnd();
    QCOMPARE(stackfixture::functions(stack->toList()), left);
    // The line belonging to the removed frame has to go too, since lines and frames are matched by
    // index.
    QCOMPARE(stack->lines().size(), stack->frameCount());
}

void TestStackResponse::clearPositionsKeepsLines()
{
    StackPtr stack(stackfixture::stack(QStringLiteral("f a.c:1; g a.c:2")));
    // The extra reference keeps the frame alive after the stack drops it. Without it the count
    // below would be read from a deleted object.
    QExplicitlySharedDataPointer<PositionResponse> kept(stack->frameAt(0));
    stack->clearPositions();
    QCOMPARE(stack->frameCount(), 0);
    QCOMPARE(stack->lines().size(), 2);
    QCOMPARE(int(kept->ref.loadRelaxed()), 1); // the stack let go of it
}

// A stack of two frames gets three, which shows that the old ones are replaced and not added to.
// With frame 1 selected, the list to the current frame runs z, y and stops before x.
void TestStackResponse::setContentReplacesFrames()
{
    StackPtr stack(stackfixture::stack(QStringLiteral("f a.c:1; g a.c:2")));
    stack->setContent(
        1, QStringList {"x", "y", "z"},
        {stackfixture::frame("x"), stackfixture::frame("y"), stackfixture::frame("z")});
    QCOMPARE(stack->frame(), 1);
    QCOMPARE(stack->lines(), (QStringList {"x", "y", "z"}));
    QCOMPARE(stackfixture::functions(stack->listToCurrentFrame()), QStringLiteral("z;y"));
}

// The copy takes over the command uid and node id along with the frames, as the equal text shows.
// Its frames are separate objects, so changing a function through the original does not reach the
// copy.
void TestStackResponse::copyIsDeep()
{
    StackPtr stack(stackfixture::stack(QStringLiteral("f a.c:1; g a.c:2"), 1));
    stack->setCommandUid(8);
    stack->setNodeId(3);
    const StackResponse copy(*stack);
    QCOMPARE(copy.toString(), stack->toString());
    QVERIFY(copy.frameAt(0) != stack->frameAt(0));
    stack->frameAt(0)->function = QStringLiteral("changed");
    QCOMPARE(copy.frameAt(0)->function, QStringLiteral("f"));
    QCOMPARE(copy.getCommandUid(), 8);
}

// The vector holds plain pointers to the stack's own frames, innermost first, and not copies. They
// take no reference, so they must not be used after the frames are released.
void TestStackResponse::positionsVectorIsTheFrames()
{
    StackPtr stack(stackfixture::stack(QStringLiteral("f a.c:1; g a.c:2")));
    const QVector<PositionResponse *> v = stack->getPositionsVector();
    QCOMPARE(v.size(), 2);
    QCOMPARE(v.at(0), stack->frameAt(0));
    QCOMPARE(v.at(1), stack->frameAt(1));
}

void TestStackResponse::hasDebugInfo_data()
{
    QTest::addColumn<QString>("frames");
    QTest::addColumn<bool>("debugInfo");
    QTest::newRow("none") << "" << false;
    QTest::newRow("no file") << "f" << false;
    QTest::newRow("line 0") << "f a.c:0" << false;
    QTest::newRow("one of two") << "f; g a.c:4" << true;
}

void TestStackResponse::hasDebugInfo()
{
    QFETCH(QString, frames);
    QFETCH(bool, debugInfo);
    StackPtr stack(stackfixture::stack(frames));
    QCOMPARE(stack->hasDebugInfo(), debugInfo);
}

// The library text is looked for in the object of a frame and the function text in its function
// name. Both match a part of the name in whichever frame has it, and the library search respects
// case: "libmpi" finds libmpich.so but not LIBMPI.so.
void TestStackResponse::containsLibraryAndFunction_data()
{
    QTest::addColumn<QString>("frames");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("library");
    QTest::addColumn<bool>("function");
    QTest::newRow("libmpich") << "MPI_Recv|/usr/lib/libmpich.so"
                              << "libmpi" << true << false;
    QTest::newRow("upper case") << "MPI_Recv|/usr/lib/LIBMPI.so"
                                << "libmpi" << false << false;
    QTest::newRow("function") << "f; MPI_Recv|/lib/x.so"
                              << "MPI_" << false << true;
    QTest::newRow("no frames") << ""
                               << "" << false << false;
}

void TestStackResponse::containsLibraryAndFunction()
{
    QFETCH(QString, frames);
    QFETCH(QString, text);
    QFETCH(bool, library);
    QFETCH(bool, function);
    StackPtr stack(stackfixture::stack(frames));
    QCOMPARE(stack->containsLibrary(text), library);
    QCOMPARE(stack->containsFunction(text), function);
}

// Only the outermost frame is compared, and its whole name must match one of the given names:
// main2 does not pass for main, and a main further in does not count.
void TestStackResponse::entryPoint_data()
{
    QTest::addColumn<QString>("frames");
    QTest::addColumn<bool>("entry");
    QTest::newRow("main") << "f; main" << true;
    QTest::newRow("MAIN__") << "MAIN__" << true;
    QTest::newRow("main2") << "f; main2" << false;
    QTest::newRow("main not outermost") << "main; start" << false;
    QTest::newRow("no frames") << "" << false;
}

void TestStackResponse::entryPoint()
{
    QFETCH(QString, frames);
    QFETCH(bool, entry);
    StackPtr stack(stackfixture::stack(frames));
    QCOMPARE(stack->hasFunctionsAsEntryPoint({QStringLiteral("main"), QStringLiteral("MAIN__")}),
             entry);
}

// Makes a main function with a QCoreApplication, so no display is needed. As the Q_OBJECT class
// sits in a source file, the moc output has to be included after it.
QTEST_GUILESS_MAIN(TestStackResponse)
#include "tst_stackresponse.moc"
