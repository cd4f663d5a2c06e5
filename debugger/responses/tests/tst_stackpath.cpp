/*
 * Checks how a stack is compared with a path of positions, with another stack and by hash, and how
 * Python frames take the place of interpreter frames. Stacks and paths are built from short texts
 * by the fixture. A stack is written innermost frame first and a path outermost first, so the two
 * run in opposite directions. hasFrameAtPath is asked twice for each row, strictly and tolerantly,
 * and reports the frame at which the path ends. The last test reads the log, which depends on a
 * cached environment variable.
 */
#include "common/utils/suiteenv.h"
#include "debugger/responses/positionresponse.h"
#include "debugger/responses/stackresponse.h"
#include "responsetest.h"
#include "stackfixture.h"

#include <QtTest>

using namespace responsetest;

namespace {

using StackPtr = QScopedPointer<StackResponse>;

// Innermost first: c is frame 0 and main is frame 3.
const QString fourFrames = QStringLiteral("c c.c:10; b b.c:20; a a.c:30; main m.c:5");

// Path positions, outermost first, in the frame syntax of the fixture;
// "-" as the function stands for none. Column -1 throughout.
QList<Position> path(const QString &text)
{
    QList<Position> list;
    // Splitting a blank text would still give one item, and so a path with one nameless position.
    if (text.trimmed().isEmpty())
        return list;
    for (const QString &item : text.split(QLatin1Char(';'))) {
        QScopedPointer<PositionResponse> p(stackfixture::frame(item));
        const QString function = p->function == QLatin1String("-") ? QString() : p->function;
        // The two classes mark a missing address differently: UnknownAddress in a response, 0 in a
        // Position.
        list.append(Position(function, p->file, p->line, -1,
                             p->address == PositionResponse::UnknownAddress ? 0 : p->address));
    }
    return list;
}

// Has no case for empty text, which would yield one item, so pythonFrames passes an empty list
// itself when no frames are wanted.
QList<PositionResponse *> frames(const QString &text)
{
    QList<PositionResponse *> list;
    for (const QString &item : text.split(QLatin1Char(';')))
        list.append(stackfixture::frame(item));
    return list;
}

} // namespace

class TestStackPath : public QObject
{
    Q_OBJECT

private slots:
    void hasFrameAtPath_data();
    void hasFrameAtPath();
    void falseLeavesFrameAlone();
    void reportedFrameCountsLines();
    void equalsAndHash_data();
    void equalsAndHash();
    void hashOfPositions();
    void pythonFrames_data();
    void pythonFrames();
    void pythonDebugOutput();
};

void TestStackPath::hasFrameAtPath_data()
{
    QTest::addColumn<QString>("stack");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("strictFrame"); // -1: false
    QTest::addColumn<int>("tolerantFrame");
    // With the outermost ends aligned, the path ends at the number of frames minus its length: 4 -
    // 3 = 1, which is b.
    QTest::newRow("aligned") << fourFrames << "main m.c:5; a a.c:30; b b.c:20" << 1 << 1;
    QTest::newRow("whole stack") << fourFrames << "main m.c:5; a a.c:30; b b.c:20; c c.c:10" << 0
                                 << 0;
    QTest::newRow("outermost only") << fourFrames << "main m.c:5" << 3 << 3;
    QTest::newRow("middle differs") << fourFrames << "main m.c:5; a a.c:31; b b.c:99" << -1 << 1;
    QTest::newRow("innermost by name") << fourFrames << "main m.c:5; a a.c:30; b b.c:99" << -1 << 1;
    QTest::newRow("innermost name unknown")
        << fourFrames << "main m.c:5; a a.c:30; x b.c:20" << -1 << -1;
    // Without a function name there is nothing to search by, so the tolerant comparison fails too,
    // although file and line agree with frame 1.
    QTest::newRow("innermost without function")
        << fourFrames << "main m.c:5; a a.c:30; - b.c:20" << -1 << -1;
    // Five positions cannot fit four frames. This is refused even tolerantly, although the
    // innermost function c does stand in the stack.
    QTest::newRow("too long") << fourFrames << "s s.c:1; main m.c:5; a a.c:30; b b.c:20; c c.c:10"
                              << -1 << -1;
    // An empty path matches, and the frame reported is 4 - 0 = 4, one past the outermost frame.
    // Callers have to expect an index with no frame behind it.
    QTest::newRow("empty path") << fourFrames << "" << 4 << 4;
    QTest::newRow("empty path, empty stack") << ""
                                             << "" << 0 << 0;
    QTest::newRow("file names compared as paths")
        << fourFrames << "main ./m.c:5; a a.c:30; b b.c:20" << 1 << 1;
    QTest::newRow("other file") << fourFrames << "main n.c:5; a a.c:30; b b.c:20" << -1 << 1;
    // The function r stands at frames 0, 1 and 2. The aligned place, 4 - 2 = 2, is preferred even
    // in the tolerant comparison.
    QTest::newRow("recursion, aligned") << "r r.c:1; r r.c:1; r r.c:1; main m.c:5"
                                        << "main m.c:5; r r.c:1" << 2 << 2;
    QTest::newRow("recursion, tail anywhere") << "r r.c:1; r r.c:1; r r.c:1; main m.c:5"
                                              << "main m.c:9; r r.c:1" << -1 << 0;
    // Alignment would put the end of the path at frame 5 - 4 = 1, which is a and not b. The path's
    // last three positions, b, a, b, stand at frames 2, 1 and 0, so the answer is 0.
    QTest::newRow("tail from the first like the innermost")
        << "b b.c:20; a a.c:30; b b.c:20; q q.c:1; main m.c:5"
        << "x x.c:1; b b.c:20; a a.c:30; b b.c:20" << -1 << 0;
    QTest::newRow("path address 0 matches any") << "c c.c:10@100; b b.c:20@200; main m.c:5@300"
                                                << "main m.c:5; b b.c:20" << 1 << 1;
    QTest::newRow("equal addresses") << "c c.c:10@100; b b.c:20@200; main m.c:5@300"
                                     << "main m.c:5@300; b b.c:20@200" << 1 << 1;
    // An address missing on either side is no obstacle: here the path says 999 and the frame knows
    // none. Two known addresses have to be equal, as the next row shows.
    QTest::newRow("frame without address") << "c c.c:10@100; b b.c:20; main m.c:5@300"
                                           << "main m.c:5; b b.c:20@999" << 1 << 1;
    QTest::newRow("other address") << "c c.c:10@100; b b.c:20@200; main m.c:5@300"
                                   << "main m.c:5@301; b b.c:20" << -1 << 1;
}

void TestStackPath::hasFrameAtPath()
{
    QFETCH(QString, stack);
    QFETCH(QString, path);
    QFETCH(int, strictFrame);
    QFETCH(int, tolerantFrame);
    StackPtr s(stackfixture::stack(stack));
    // The global qualifier is needed because QFETCH has declared a local variable named path.
    const QList<Position> p = ::path(path);
    // No row expects -7, so finding it afterwards proves that a failed search left the variable
    // untouched.
    int frame = -7;
    QCOMPARE(s->hasFrameAtPath(p, true, &frame), strictFrame >= 0);
    QCOMPARE(frame, strictFrame >= 0 ? strictFrame : -7);
    frame = -7;
    QCOMPARE(s->hasFrameAtPath(p, false, &frame), tolerantFrame >= 0);
    QCOMPARE(frame, tolerantFrame >= 0 ? tolerantFrame : -7);
    // The frame argument may be left out when just the answer matters.
    QCOMPARE(s->hasFrameAtPath(p, false), tolerantFrame >= 0);
}

void TestStackPath::falseLeavesFrameAlone()
{
    StackPtr s(stackfixture::stack(fourFrames));
    int frame = 42;
    QVERIFY(!s->hasFrameAtPath(path(QStringLiteral("zz z.c:1")), false, &frame));
    QCOMPARE(frame, 42);
}

// A stack whose lines outnumber its frames reports frames shifted by the
// difference.
void TestStackPath::reportedFrameCountsLines()
{
    QScopedPointer<Response> holder;
    // Three lines but two positions: main is the second position, index 1, and the difference of 3
    // - 2 = 1 moves it to frame 2.
    StackResponse *s = fromFactory<StackResponse>(
        answer("stack",
               param("lines", "QStringList", "<item>1</item><item>2</item><item>3</item>")
                   + "<response name=\"position\" function=\"b\" file=\"b.c\" line=\"2\"/>"
                   + "<response name=\"position\" function=\"main\" file=\"m.c\" line=\"5\"/>"),
        holder);
    QVERIFY(s);
    int frame = -1;
    QVERIFY(s->hasFrameAtPath(path(QStringLiteral("main m.c:5")), true, &frame));
    QCOMPARE(frame, 2);
}

void TestStackPath::equalsAndHash_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<int>("frameA");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("frameB");
    QTest::addColumn<bool>("equal");
    QTest::addColumn<bool>("sameHash");
    QTest::newRow("same") << fourFrames << 1 << fourFrames << 1 << true << true;
    // The selected frame counts for equality but does not enter the hash.
    QTest::newRow("selected frame differs") << fourFrames << 0 << fourFrames << 2 << false << true;
    // Equality compares file names as paths, so ./c.c and c.c agree, while the hash takes the text
    // as it stands. Different hashes therefore do not prove that two stacks are unequal.
    QTest::newRow("file texts differ")
        << "c ./c.c:10; main m.c:5" << 0 << "c c.c:10; main m.c:5" << 0 << true << false;
    // An address known to one side alone does not disturb equality, yet it is part of the hash.
    QTest::newRow("one knows an address")
        << "c c.c:10@40; main m.c:5" << 0 << "c c.c:10; main m.c:5" << 0 << true << false;
    QTest::newRow("line differs") << "c c.c:11; main m.c:5" << 0 << "c c.c:10; main m.c:5" << 0
                                  << false << false;
    QTest::newRow("more frames") << fourFrames << 0 << "main m.c:5" << 0 << false << false;
    QTest::newRow("empty") << "" << 0 << "" << 0 << true << true;
}

void TestStackPath::equalsAndHash()
{
    QFETCH(QString, a);
    QFETCH(int, frameA);
    QFETCH(QString, b);
    QFETCH(int, frameB);
    QFETCH(bool, equal);
    QFETCH(bool, sameHash);
    StackPtr sa(stackfixture::stack(a, frameA));
    StackPtr sb(stackfixture::stack(b, frameB));
    QCOMPARE(StackResponse::equals(*sa, *sb), equal);
    QCOMPARE(sa->hash() == sb->hash(), sameHash);
}

// The position hash: function, file text and line + column + address, each
// hashed with seed 0, combined by exclusive or; the stack adds them up.
void TestStackPath::hashOfPositions()
{
    const Position p(QStringLiteral("f"), QStringLiteral("a.c"), 7, -1, 0x100000000ULL);
    // The column -1 wraps around in unsigned arithmetic: 7 - 1 + 0x100000000 = 0x100000006.
    // Shifted right by 31 that is 2, the exclusive or gives 0x100000004, and the cast to uint
    // leaves 4 for this term.
    const quint64 sum = 7 + quint64(-1) + 0x100000000ULL;
    const uint expected
        = qHash(QStringLiteral("f"), 0) ^ qHash(QStringLiteral("a.c"), 0) ^ uint((sum >> 31) ^ sum);
    QCOMPARE(qHash(p), expected);

    // The fixture reads addresses as hexadecimal, so this matches the 0x100000000 of p.
    StackPtr s(stackfixture::stack(QStringLiteral("f a.c:7@100000000; g b.c:2")));
    const Position q(QStringLiteral("g"), QStringLiteral("b.c"), 2, -1, 0);
    // The sum is taken in uint and may wrap around. A stack without frames adds nothing and hashes
    // to 0.
    QCOMPARE(s->hash(), expected + qHash(q));
    QCOMPARE(StackPtr(stackfixture::stack(QString()))->hash(), 0u);
}

void TestStackPath::pythonFrames_data()
{
    QTest::addColumn<QString>("stack");
    QTest::addColumn<QString>("python");
    QTest::addColumn<QString>("functions"); // innermost first
    QTest::addColumn<bool>("topFrame");
    // Two ordinary frames followed by two that lie in the Python library and the Python program.
    // The part after the bar is the module.
    const QString native
        = QStringLiteral("zorvane_pythonBreakMarker|/usr/lib/libmine.so; work|/usr/lib/libmine.so; "
                         "PyEval_EvalFrame|/usr/lib/libpython3.8.so; main|/usr/bin/python3");
    // The two outermost frames belong to the interpreter and give way to the Python frames. Frame
    // 0 is marked as top frame because the stack holds the break marker.
    QTest::newRow("outer interpreter frames replaced")
        << native << "inner py.py:3; outer py.py:9"
        << "zorvane_pythonBreakMarker;work;inner;outer" << true;
    QTest::newRow("no python frames")
        << native << ""
        << "zorvane_pythonBreakMarker;work;PyEval_EvalFrame;main" << false;
    // Removal starts at the outermost frame and stops at the first one that is not the
    // interpreter's. Here main goes, work ends the search, and the interpreter frame inside it
    // stays.
    QTest::newRow("interpreter frames further in stay")
        << "PyEval_EvalFrame|/usr/lib/libpython3.8.so; work|/usr/lib/libmine.so; "
           "main|/usr/bin/python3"
        << "outer py.py:9"
        << "PyEval_EvalFrame;work;outer" << false;
    // The marker's own frame is removed along with the rest, yet topFrame is still set on the
    // first Python frame, so the marker has to be noticed before the removal.
    QTest::newRow("all interpreter frames")
        << "zorvane_pythonBreakMarker|/usr/lib/libc.so.6; main|/usr/bin/python3"
        << "inner py.py:3"
        << "inner" << true;
    QTest::newRow("no marker") << "f|/usr/lib/libc.so.6; main|/usr/bin/python3"
                               << "inner py.py:3"
                               << "inner" << false;
    QTest::newRow("empty stack") << ""
                                 << "inner py.py:3; outer py.py:9"
                                 << "inner;outer" << false;
}

void TestStackPath::pythonFrames()
{
    QFETCH(QString, stack);
    QFETCH(QString, python);
    QFETCH(QString, functions);
    QFETCH(bool, topFrame);
    StackPtr s(stackfixture::stack(stack, 1));
    const QStringList linesBefore = s->lines();
    s->replacePythonFrames(python.isEmpty() ? QList<PositionResponse *>() : frames(python));

    QStringList names;
    for (PositionResponse *p : s->getPositionsVector())
        names.append(p->function);
    QCOMPARE(names.join(QLatin1Char(';')), functions);
    // Lines and frames must stay equal in number, or hasFrameAtPath would report shifted frames,
    // as in reportedFrameCountsLines.
    QCOMPARE(s->lines().size(), s->frameCount());
    // The selected frame number is left as it was, even in the rows that end with a single frame.
    QCOMPARE(s->frame(), 1);
    if (python.isEmpty()) {
        // Without Python frames the stack stays entirely as it was. The return also means that the
        // topFrame column has no effect for such a row.
        QCOMPARE(s->lines(), linesBefore);
        return;
    }
    QCOMPARE(s->frameAt(0)->topFrame, topFrame);
    QCOMPARE(s->lines().last(), s->frameAt(s->frameCount() - 1)->toFriendlyString());
}

void TestStackPath::pythonDebugOutput()
{
    qputenv("STRIX_DEBUG_PYTHON_DEBUGGING", "yes");
    // The variable has to be set before the cache is dropped, so that the next lookup sees the new
    // value.
    discardEnvCache();
    StackPtr s(
        stackfixture::stack(QStringLiteral("work|/usr/lib/libmine.so; main|/usr/bin/python3")));
    {
        LogCapture log;
        s->replacePythonFrames(frames(QStringLiteral("outer py.py:9")));
        // The log shows the stack before the change, what remains once the interpreter frames are
        // gone, and the frames to be added, one function per message and innermost first.
        QCOMPARE(log.messages(),
                 (QStringList {"\n\n\n\nFull native stack before python insertion:", "work", "main",
                               "\nNative stack after interpreter removed:", "work",
                               "\nAppend these Python frames to stack:", "outer"}));
    }
    {
        // A new capture, so the messages of the first call do not count here. With no Python
        // frames nothing is logged, even with the debugging output switched on.
        LogCapture log;
        s->replacePythonFrames({});
        QVERIFY(log.messages().isEmpty());
    }
    qunsetenv("STRIX_DEBUG_PYTHON_DEBUGGING");
    // Dropped again after the variable is gone, so that the cached setting does not outlast this
    // test.
    discardEnvCache();
}

QTEST_GUILESS_MAIN(TestStackPath)
#include "tst_stackpath.moc"
