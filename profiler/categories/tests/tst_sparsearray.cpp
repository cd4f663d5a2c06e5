#include "profiler/categories/applicationactivitycategoryphylum.h"
#include "profiler/categories/hitcountsarray.h"
#include "profiler/categories/sparsearray.h"
#include "testing/hitcountstext.h"

#include <QtTest>

#include <algorithm>
#include <map>
#include <vector>

#if defined(Q_OS_LINUX)
#include <cerrno>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

struct Value
{
    int v = 0;
    bool isEmpty() const { return v == 0; }
};

using Array = SparseArray<Value>;

// "10-12 14-20": the runs' index ranges.
QString runs(const Array &array)
{
    QStringList parts;
    for (const auto &run : array.runs())
        parts << QStringLiteral("%1-%2").arg(run.start).arg(run.lastIndex());
    return parts.join(' ');
}

// "3=1 5=2": the non-empty elements as iteration shows them.
template<typename T>
QString visited(const SparseArray<T> &array, int from = 0)
{
    QStringList parts;
    for (auto it = array.iteratorAt(from); it != array.end(); ++it)
        parts << QStringLiteral("%1=%2").arg(it.index()).arg(it->v);
    return parts.join(' ');
}

// An array of the given size with exactly the given runs: "2:1,0,3 5:4"
// holds 2=1 3=0 4=3 5=4 in the runs 2-4 and 5-5. Runs are made from the
// last to the first, so that none extends another.
Array made(int size, const QString &runsText)
{
    Array array(size);
    QStringList runs = runsText.split(' ', Qt::SkipEmptyParts);
    std::reverse(runs.begin(), runs.end());
    for (const QString &run : qAsConst(runs)) {
        const int start = run.section(':', 0, 0).toInt();
        const QStringList values = run.section(':', 1).split(',');
        array.findOrInsert(start, values.size() - 1);
        for (int i = 0; i < values.size(); ++i)
            array.findOrInsert(start + i, -1).v = values.at(i).toInt();
    }
    return array;
}

// Elements moved by their bytes, large enough that runs of a few thousand
// take pages of their own.
struct Wide
{
    qint64 v = 0;
    qint64 pad[63] = {};
    bool operator==(const Wide &o) const { return v == o.v && pad[5] == o.pad[5]; }
};

// Elements that must be moved by their constructors (they own memory).
struct Owning
{
    QString text;
    bool operator==(const Owning &o) const { return text == o.text; }
};

template<typename T>
T element(int i);
template<>
Wide element<Wide>(int i)
{
    Wide w;
    w.v = i;
    w.pad[5] = -i;
    return w;
}
template<>
Owning element<Owning>(int i)
{
    return Owning {QString::number(i)};
}

// Size, room and elements equal to a vector's after the same steps.
template<typename T>
QString runElementsAgainstVector(quint32 seed, int steps)
{
    QRandomGenerator random(seed);
    SparseRunElements<T> run;
    std::vector<T> plain;
    for (int step = 0; step < steps; ++step) {
        const quint32 op = random.bounded(9u);
        if (op == 0) {
            const size_t room = random.bounded(20000u);
            run.reserve(room);
            plain.reserve(room);
        } else if (op == 1) {
            const size_t size = random.bounded(20000u);
            run.resize(size);
            plain.resize(size);
        } else if (op == 2) {
            run.shrink_to_fit();
            plain.shrink_to_fit();
        } else if (op == 3) {
            const std::vector<T> more(random.bounded(3000u), element<T>(step));
            run.insert(run.end(), more.begin(), more.end());
            plain.insert(plain.end(), more.begin(), more.end());
        } else if (op == 4) {
            SparseRunElements<T> copy = run;
            run = SparseRunElements<T>();
            if (random.bounded(2u))
                run = copy;
            else
                run = std::move(copy);
            // A copy holds exactly its elements, as a vector's does.
            plain.shrink_to_fit();
        } else if (op == 5) {
            run.clear();
            plain.clear();
        } else {
            for (int k = int(random.bounded(2000u)); k > 0; --k) {
                run.emplace_back(element<T>(k));
                plain.emplace_back(element<T>(k));
            }
        }
        if (run.size() != plain.size() || run.capacity() != plain.capacity())
            return QStringLiteral("step %1 (%2): size %3/%4 room %5/%6")
                .arg(step)
                .arg(op)
                .arg(run.size())
                .arg(plain.size())
                .arg(run.capacity())
                .arg(plain.capacity());
        if (!std::equal(run.begin(), run.end(), plain.begin()))
            return QStringLiteral("step %1 (%2): elements differ").arg(step).arg(op);
    }
    return QString();
}

} // namespace

class tst_SparseArray : public QObject
{
    Q_OBJECT

private slots:
    void findOrInsert_data();
    void findOrInsert();
    void capacity();
    void squeeze();
    void iteration();
    void cursor_data();
    void cursor();
    void cursorMergesDense();
    void foldFrom_data();
    void foldFrom();
    void foldFromAsCursor();
    void foldIntoEmptyArray_data();
    void foldIntoEmptyArray();
    void manyFoldsIntoOneArray_data();
    void manyFoldsIntoOneArray();
    void foldIntoExistingAsFoldFrom();
    void resize_data();
    void resize();
    void outOfRange();
    void outsideWritesNeverShow_data();
    void outsideWritesNeverShow();
    void copies();
    void categoryHits();
    void runElementsAsVector_data();
    void runElementsAsVector();
    void randomWritesMatchPlainMap_data();
    void randomWritesMatchPlainMap();
    void insertsLayRunsOutAsPlainRules_data();
    void insertsLayRunsOutAsPlainRules();
    void spansLayRunsOutAsOneByOne_data();
    void spansLayRunsOutAsOneByOne();
    void inOrderWritesAtTheEdges_data();
    void inOrderWritesAtTheEdges();
    void preparedPagesKeepTheirBytes_data();
    void preparedPagesKeepTheirBytes();
};

void tst_SparseArray::findOrInsert_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QList<int>>("inserts");
    QTest::addColumn<int>("hint");
    QTest::addColumn<QString>("expected");
    QTest::newRow("new run") << 100 << QList<int>{5} << -1 << "5-5";
    QTest::newRow("grow 13, 14, 16, new 20")
        << 100 << QList<int>{10, 11, 12, 13, 14, 16, 20} << -1 << "10-16 20-20";
    QTest::newRow("before a run") << 100 << QList<int>{20, 10} << -1 << "10-10 20-20";
    QTest::newRow("two after the run") << 100 << QList<int>{10, 12} << -1 << "10-12";
    QTest::newRow("three after starts a run") << 100 << QList<int>{10, 13} << -1 << "10-10 13-13";
    QTest::newRow("hint clipped by the next run")
        << 100 << QList<int>{14, 10, 11, 12} << 5 << "10-13 14-19";
    QTest::newRow("hint clipped by the size") << 8 << QList<int>{5} << 10 << "5-7";
}

void tst_SparseArray::findOrInsert()
{
    QFETCH(int, size);
    QFETCH(QList<int>, inserts);
    QFETCH(int, hint);
    QFETCH(QString, expected);
    Array array(size);
    for (int i : inserts)
        array.findOrInsert(i, hint).v = i;
    QCOMPARE(runs(array), expected);
    for (int i : inserts)
        QCOMPARE(array.at(i).v, i);
}

void tst_SparseArray::capacity()
{
    Array big(100);
    big.findOrInsert(5, -1);
    QCOMPARE(big.runs().front().elements.capacity(), size_t(10));
    Array small(8);
    small.findOrInsert(3, -1);
    QCOMPARE(small.runs().front().elements.capacity(), size_t(5));
    // A run that reaches the end gives back its spare room.
    for (int i = 4; i < 8; ++i)
        small.findOrInsert(i, -1);
    QCOMPARE(small.runs().front().elements.capacity(), small.runs().front().elements.size());
    // So does the run before a newly inserted one.
    Array two(100);
    two.findOrInsert(10, -1);
    two.findOrInsert(11, -1);
    two.findOrInsert(30, -1);
    QCOMPARE(two.runs().front().elements.capacity(), size_t(2));
    // Touching runs stay two.
    Array touching(100);
    touching.findOrInsert(14, 6);
    touching.findOrInsert(10, 2);
    touching.findOrInsert(13, 5);
    QCOMPARE(runs(touching), QStringLiteral("10-13 14-20"));
    // A long run filled in order never holds room past the array's end, so
    // reaching the end needs no shrinking copy.
    Array filled(1000);
    for (int i = 0; i < 999; ++i) {
        filled.findOrInsert(i, -1);
        QVERIFY(filled.runs().front().elements.capacity() <= size_t(1000));
    }
    const Value *before = &filled.findOrInsert(998, -1);
    filled.findOrInsert(999, -1);
    QCOMPARE(filled.runs().size(), size_t(1));
    QCOMPARE(filled.runs().front().elements.capacity(), size_t(1000));
    QCOMPARE(&filled.findOrInsert(998, -1), before);
    // A run a hint made grow past the room left before the end gives it
    // back once the writes in order reach the end.
    Array hinted(18);
    for (int i = 0; i < 10; ++i)
        hinted.findOrInsert(i, -1);
    hinted.findOrInsert(10, 3);
    QVERIFY(hinted.runs().front().elements.capacity() > size_t(18));
    for (int i = 14; i < 18; ++i)
        hinted.findOrInsert(i, -1);
    QCOMPARE(hinted.runs().front().elements.capacity(), size_t(18));
}

// Squeezing gives back the spare room and nothing else: the same runs and
// values, and the array still grows as before.
void tst_SparseArray::squeeze()
{
    Array array(1000);
    array.findOrInsert(500, -1).v = 7;
    for (int i = 0; i < 25; ++i)
        array.findOrInsert(i, -1).v = i + 1;
    QCOMPARE(runs(array), QStringLiteral("0-24 500-500"));
    QVERIFY(array.runs().front().elements.capacity() > array.runs().front().elements.size());
    const QString values = visited(array);
    const QString before = runs(array);
    array.squeeze();
    QCOMPARE(runs(array), before);
    QCOMPARE(visited(array), values);
    for (const auto &run : array.runs())
        QCOMPARE(run.elements.capacity(), run.elements.size());
    array.findOrInsert(25, -1).v = 26;
    array.findOrInsert(501, -1).v = 8;
    QCOMPARE(runs(array), QStringLiteral("0-25 500-501"));
    QCOMPARE(array.at(25).v, 26);
    QCOMPARE(array.at(501).v, 8);

    Array empty(10);
    empty.squeeze();
    QVERIFY(empty.runs().empty());
}

void tst_SparseArray::iteration()
{
    Array array(100);
    QVERIFY(array.iteratorAt(0) == array.end());
    QCOMPARE(array.end().index(), INT_MAX);
    array.findOrInsert(3, 4).v = 1; // 3..7, only 3 set
    array.findOrInsert(7, -1).v = 2;
    array.findOrInsert(20, -1).v = 3;
    array.findOrInsert(21, -1); // exists, empty
    QCOMPARE(visited(array), QStringLiteral("3=1 7=2 20=3"));
    QCOMPARE(visited(array, 4), QStringLiteral("7=2 20=3"));
    QCOMPARE(visited(array, 8), QStringLiteral("20=3"));
    QVERIFY(array.iteratorAt(21) == array.end());
    QVERIFY(array.iteratorAt(100) == array.end());
    QVERIFY(array.iteratorAt(500) == array.end());
    QCOMPARE(array.at(50).v, 0);
    array.clear();
    QVERIFY(array.begin() == array.end());
    QCOMPARE(array.size(), 100);
}

void tst_SparseArray::cursor_data()
{
    QTest::addColumn<QList<int>>("destination");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("expected");
    QTest::newRow("into empty: one run of 50") << QList<int>{} << 0 << "0-49";
    QTest::newRow("clipped before a run at 30") << QList<int>{30} << 0 << "0-29 30-49";
    QTest::newRow("offset 100") << QList<int>{} << 100 << "0-49";
}

void tst_SparseArray::cursor()
{
    QFETCH(QList<int>, destination);
    QFETCH(int, offset);
    QFETCH(QString, expected);
    SparseArray<Value> source(200);
    for (int i = 0; i < 50; ++i)
        source.findOrInsert(i + offset, 49).v = i + 1;
    Array target(100);
    for (int i : destination) {
        target.findOrInsert(i, -1);
        for (int j = i + 1; j < 50; ++j)
            target.findOrInsert(j, -1);
    }
    Array::Cursor cursor(target, offset);
    for (auto it = source.begin(); it != source.end(); ++it) {
        if (it.index() < offset)
            continue;
        cursor.seek(it);
        cursor->v += it->v;
    }
    QCOMPARE(runs(target), expected);
    if (offset == 100) {
        // Source index 130 lands on 30.
        QCOMPARE(target.at(30).v, 31);
    } else {
        QCOMPARE(target.at(0).v, 1);
        QCOMPARE(target.at(49).v, 50);
    }
}

void tst_SparseArray::cursorMergesDense()
{
    // A cursor follows a sparse source into a destination with its own
    // runs, adding where both hold elements.
    Array a(100), b(100);
    for (int i : {1, 2, 3, 40, 41})
        a.findOrInsert(i, -1).v = 1;
    for (int i : {2, 3, 4, 5, 60})
        b.findOrInsert(i, -1).v = 10;
    Array::Cursor cursor(a, 0);
    for (auto it = b.begin(); it != b.end(); ++it) {
        cursor.seek(it);
        cursor->v += it->v;
    }
    QCOMPARE(visited(a), QStringLiteral("1=1 2=11 3=11 4=10 5=10 40=1 41=1 60=10"));
    // A decreasing target is refused as such and found afresh.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("backwards"));
    cursor.seek(a.iteratorAt(2));
    cursor->v += 100;
    QCOMPARE(a.at(2).v, 111);
}

void tst_SparseArray::foldFrom_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("expectedRuns");
    QTest::addColumn<QString>("expected");
    QTest::newRow("into empty, touching runs joined")
        << "" << "2:1,1,1 5:2,2 9:3" << "2-6 9-9" << "2=1 3=1 4=1 5=2 6=2 9=3";
    QTest::newRow("all held: runs as they were")
        << "0:1,1,1,1,1 5:1,1,1,1,1" << "3:2,2,2" << "0-4 5-9" << "0=1 1=1 2=1 3=3 4=3 5=3 6=1 7=1 8=1 9=1";
    QTest::newRow("gap filled, both neighbours joined")
        << "0:1,1,1,1 6:1,1,1,1" << "4:2,2" << "0-9" << "0=1 1=1 2=1 3=1 4=2 5=2 6=1 7=1 8=1 9=1";
    QTest::newRow("in front of a run")
        << "5:1,1" << "3:2,2" << "3-6" << "3=2 4=2 5=1 6=1";
    QTest::newRow("between runs, touching none")
        << "0:1,1 8:1,1" << "4:2,2" << "0-1 4-5 8-9" << "0=1 1=1 4=2 5=2 8=1 9=1";
    QTest::newRow("empty ends make nothing, an empty inside is bridged")
        << "" << "10:0,0,5,0,6,0" << "12-14" << "12=5 14=6";
    QTest::newRow("a run of empties makes nothing") << "" << "3:0,0" << "" << "";
    QTest::newRow("across several runs and gaps")
        << "2:1 5:1 8:1" << "1:2,2,2,2,2,2,2,2,2" << "1-9" << "1=2 2=3 3=2 4=2 5=3 6=2 7=2 8=3 9=2";
    QTest::newRow("source within one run")
        << "0:1,1,1,1,1,1,1,1,1,1" << "2:2 5:0,2 8:2" << "0-9"
        << "0=1 1=1 2=3 3=1 4=1 5=1 6=3 7=1 8=3 9=1";
    QTest::newRow("source from one run on past its end")
        << "0:1,1,1,1" << "1:2 5:2" << "0-3 5-5" << "0=1 1=3 2=1 3=1 5=2";
    QTest::newRow("source starting before the one run")
        << "3:1,1,1" << "1:2 4:2" << "1-1 3-5" << "1=2 3=1 4=3 5=1";
}

void tst_SparseArray::foldFrom()
{
    QFETCH(QString, target);
    QFETCH(QString, source);
    QFETCH(QString, expectedRuns);
    QFETCH(QString, expected);
    Array to = made(20, target);
    const Array from = made(20, source);
    to.foldFrom(from, [](Value &a, const Value &b) { a.v += b.v; });
    QCOMPARE(runs(to), expectedRuns);
    QCOMPARE(visited(to), expected);

    // An index past the end is refused, the rest folded.
    Array small(10);
    const Array wide = made(20, "8:1,1,1,1");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("index 10 outside the array of size 10"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("index 11 outside the array of size 10"));
    small.foldFrom(wide, [](Value &a, const Value &b) { a.v += b.v; });
    QCOMPARE(runs(small), QStringLiteral("8-9"));
    QCOMPARE(visited(small), QStringLiteral("8=1 9=1"));
}

// On random arrays the fold gives every element what a cursor following
// the source gives it, each folded once, in sorted runs that do not overlap.
void tst_SparseArray::foldFromAsCursor()
{
    QRandomGenerator random(11);
    const auto randomArray = [&random](int size) {
        Array array(size);
        // Some arrays are one run over a stretch, as the accounts that many
        // nodes fold into become.
        if (random.bounded(4) == 0) {
            const int first = int(random.bounded(size));
            const int last = first + int(random.bounded(size - first));
            for (int i = first; i <= last; ++i)
                array.findOrInsert(i, -1).v = 1 + int(random.bounded(3));
        }
        const int writes = int(random.bounded(12));
        for (int k = 0; k < writes; ++k) {
            const int index = int(random.bounded(size));
            const int hint = int(random.bounded(6)) - 1;
            // Some elements stay empty inside their runs.
            array.findOrInsert(index, hint).v = int(random.bounded(3)) * (1 + k);
        }
        return array;
    };
    // Not commutative, so that a second fold of one element shows.
    const auto fold = [](Value &a, const Value &b) { a.v = 3 * a.v + b.v; };
    for (int trial = 0; trial < 2000; ++trial) {
        const int size = 1 + int(random.bounded(40));
        const Array target = randomArray(size);
        const Array source = randomArray(1 + int(random.bounded(size)));
        Array byCursor = target;
        Array::Cursor cursor(byCursor, 0);
        for (auto it = source.begin(); it != source.end(); ++it) {
            cursor.seek(it);
            fold(*cursor, *it);
        }
        Array folded = target;
        folded.foldFrom(source, fold);
        QCOMPARE(visited(folded), visited(byCursor));
        for (int i = 0; i < size; ++i)
            QCOMPARE(folded.at(i).v, byCursor.at(i).v);
        qint64 end = -1;
        for (const auto &run : folded.runs()) {
            QVERIFY(!run.elements.empty());
            QVERIFY(run.start > end);
            end = run.lastIndex();
        }
        QVERIFY(end < size);
    }
}

void tst_SparseArray::foldIntoEmptyArray_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("wider");
    QTest::newRow("source within") << 31u << 0;
    QTest::newRow("source within, other draw") << 32u << 0;
    QTest::newRow("source wider") << 33u << 6;
}

// A fold into an array without runs gives every element what a cursor
// following the source gives it, each folded once, and makes one run for
// each stretch of the source from a non-empty element to a non-empty one,
// stretches that touch joined, each holding no spare room.
void tst_SparseArray::foldIntoEmptyArray()
{
    QFETCH(quint32, seed);
    QFETCH(int, wider);
    QRandomGenerator random(seed);
    // Not commutative, so that a second fold of one element shows.
    const auto fold = [](Value &a, const Value &b) { a.v = 3 * a.v + b.v + 1; };
    for (int trial = 0; trial < 1000; ++trial) {
        const int size = 1 + int(random.bounded(40u));
        Array source(size + wider);
        for (int k = int(random.bounded(6u)); k > 0; --k) {
            const int first = int(random.bounded(quint32(size + wider)));
            const int length = 1 + int(random.bounded(6u));
            const int hint = int(random.bounded(3u)) - 1;
            for (int i = first; i < std::min(size + wider, first + length); ++i)
                source.findOrInsert(i, hint).v = int(random.bounded(3u));
        }
        int outside = 0;
        std::vector<std::pair<int, int>> stretches;
        for (const auto &run : source.runs()) {
            int first = -1;
            int last = -1;
            for (int i = 0; i < int(run.elements.size()); ++i) {
                const int index = run.start + i;
                if (run.elements[size_t(i)].v == 0)
                    continue;
                if (index >= size) {
                    // A run that reaches past the end is held to the end.
                    ++outside;
                    last = size - 1;
                    continue;
                }
                if (first < 0)
                    first = index;
                last = index;
            }
            if (first < 0)
                continue;
            if (!stretches.empty() && stretches.back().second + 1 == first)
                stretches.back().second = last;
            else
                stretches.emplace_back(first, last);
        }
        QStringList layout;
        for (const auto &stretch : stretches)
            layout << QStringLiteral("%1-%2").arg(stretch.first).arg(stretch.second);
        for (int k = 0; k < outside; ++k)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("outside the array"));

        Array folded(size);
        folded.foldFrom(source, fold);

        Array byCursor(size);
        {
            for (int k = 0; k < outside; ++k)
                QTest::ignoreMessage(QtWarningMsg, QRegularExpression("outside the array"));
            Array::Cursor cursor(byCursor, 0);
            for (auto it = source.begin(); it != source.end(); ++it) {
                cursor.seek(it);
                fold(*cursor, *it);
            }
        }
        QCOMPARE(visited(folded), visited(byCursor));
        for (int i = 0; i < size; ++i)
            QCOMPARE(folded.at(i).v, byCursor.at(i).v);
        QCOMPARE(runs(folded), layout.join(' '));
        for (const auto &run : folded.runs())
            QCOMPARE(run.elements.capacity(), run.elements.size());
    }
}

void tst_SparseArray::manyFoldsIntoOneArray_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("size");
    QTest::newRow("narrow") << 21u << 60;
    QTest::newRow("wide") << 22u << 2000;
    QTest::newRow("wide, other draw") << 23u << 2000;
}

// An array that many sources fold into, one after another, as a function's
// or a library's accounts do, gaining runs on most folds: after each fold
// it holds what a plain map of the sums holds, in runs that are sorted,
// apart and not empty.
void tst_SparseArray::manyFoldsIntoOneArray()
{
    QFETCH(quint32, seed);
    QFETCH(int, size);
    QRandomGenerator random(seed);
    Array array(size);
    std::map<int, int> model;
    for (int fold = 0; fold < 300; ++fold) {
        Array source(size);
        // A few short stretches, far apart or not, some elements empty.
        for (int k = int(random.bounded(4u)); k >= 0; --k) {
            const int first = int(random.bounded(quint32(size)));
            const int length = 1 + int(random.bounded(4u));
            for (int i = first; i < std::min(size, first + length); ++i)
                source.findOrInsert(i, -1).v = int(random.bounded(3u));
        }
        array.foldFrom(source, [](Value &into, const Value &from) { into.v += from.v; });
        for (auto it = source.begin(); it != source.end(); ++it)
            model[it.index()] += it->v;

        QStringList want;
        for (const auto &entry : model) {
            QCOMPARE(array.at(entry.first).v, entry.second);
            if (entry.second != 0)
                want << QStringLiteral("%1=%2").arg(entry.first).arg(entry.second);
        }
        QCOMPARE(visited(array), want.join(' '));
        qint64 end = -2;
        for (const auto &run : array.runs()) {
            QVERIFY(!run.elements.empty());
            // Runs that come to touch are joined.
            QVERIFY(run.start > end + 1);
            end = run.lastIndex();
        }
        QVERIFY(end < size);
    }
}

// A fold that leaves an empty element as it is gives the same values
// folded only into the elements that exist, and then makes none: on random
// arrays, against the fold that makes room.
void tst_SparseArray::foldIntoExistingAsFoldFrom()
{
    QRandomGenerator random(13);
    const auto randomArray = [&random](int size) {
        Array array(size);
        const int writes = int(random.bounded(12));
        for (int k = 0; k < writes; ++k) {
            const int index = int(random.bounded(size));
            const int hint = int(random.bounded(6)) - 1;
            array.findOrInsert(index, hint).v = int(random.bounded(3)) * (1 + k);
        }
        return array;
    };
    // Not commutative, so that a second fold of one element shows.
    const auto fold = [](Value &a, const Value &b) {
        if (a.v != 0)
            a.v = 3 * a.v + b.v;
    };
    for (int trial = 0; trial < 2000; ++trial) {
        const int size = 1 + int(random.bounded(40));
        const Array target = randomArray(size);
        const Array source = randomArray(1 + int(random.bounded(size)));
        Array made = target;
        made.foldFrom(source, fold);
        Array existing = target;
        existing.foldIntoExisting(source, fold);
        QCOMPARE(visited(existing), visited(made));
        for (int i = 0; i < size; ++i)
            QCOMPARE(existing.at(i).v, made.at(i).v);
        QCOMPARE(runs(existing), runs(target));
    }
}

void tst_SparseArray::resize_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("expected");
    QTest::newRow("cut a run") << 7 << "5-6";
    QTest::newRow("drop whole runs") << 5 << "";
    QTest::newRow("to zero") << 0 << "";
    QTest::newRow("grow") << 50 << "5-9 12-12";
}

void tst_SparseArray::resize()
{
    QFETCH(int, size);
    QFETCH(QString, expected);
    Array array(20);
    for (int i = 5; i < 10; ++i)
        array.findOrInsert(i, -1).v = 1;
    array.findOrInsert(12, -1).v = 1;
    array.resize(size);
    QCOMPARE(runs(array), expected);
    QCOMPARE(array.size(), size);
}

void tst_SparseArray::outOfRange()
{
    Array array(10);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("index 10 outside the array of size 10"));
    array.findOrInsert(10, -1).v = 7;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("index -1 outside"));
    array.findOrInsert(-1, -1).v = 7;
    QVERIFY(array.runs().empty());

    Array source(200);
    source.findOrInsert(150, -1).v = 1;
    Array::Cursor cursor(array, 0);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("index 150 outside"));
    cursor.seek(source.begin());
    cursor->v = 3;
    QVERIFY(array.runs().empty());
    QCOMPARE(visited(array), QString());
}

namespace {

// Writes 7 to an index past the array's end along one of the three ways of
// writing, and answers what the element held before.
int writeOutside(Array &array, int way)
{
    int before = -1;
    Array source(array.size() + 5);
    source.findOrInsert(array.size() + 1, -1).v = 1;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("outside the array"));
    switch (way) {
    case 0: {
        Value &element = array.findOrInsert(array.size() + 2, -1);
        before = element.v;
        element.v = 7;
        break;
    }
    case 1: {
        Array::Cursor cursor(array, 0);
        cursor.seek(source.begin());
        before = cursor->v;
        cursor->v = 7;
        break;
    }
    default:
        array.foldFrom(source, [&before](Value &to, const Value &) {
            before = to.v;
            to.v = 7;
        });
        break;
    }
    return before;
}

} // namespace

void tst_SparseArray::outsideWritesNeverShow_data()
{
    QTest::addColumn<int>("way");
    QTest::newRow("findOrInsert") << 0;
    QTest::newRow("cursor") << 1;
    QTest::newRow("foldFrom") << 2;
}

// What is written past the end lands nowhere: not in the next such write,
// not in what a missing index reads, of this array, a copy or another.
void tst_SparseArray::outsideWritesNeverShow()
{
    QFETCH(int, way);
    Array array(10);
    array.findOrInsert(1, -1).v = 2;
    QCOMPARE(writeOutside(array, way), 0);
    QCOMPARE(writeOutside(array, way), 0);
    QCOMPARE(array.at(5).v, 0);
    QCOMPARE(array.emptyElement().v, 0);
    QCOMPARE(Array(4).at(1).v, 0);
    QCOMPARE(runs(array), QStringLiteral("1-1"));
    QCOMPARE(visited(array), QStringLiteral("1=2"));

    Array copy = array;
    QCOMPARE(writeOutside(copy, way), 0);
    QCOMPARE(visited(copy), QStringLiteral("1=2"));
    array = copy;
    QCOMPARE(writeOutside(array, way), 0);
    QCOMPARE(array.at(12).v, 0);
}

void tst_SparseArray::copies()
{
    Array array(10);
    array.findOrInsert(2, -1).v = 4;
    Array copy = array;
    copy.findOrInsert(2, -1).v = 5;
    QCOMPARE(array.at(2).v, 4);
    QCOMPARE(copy.at(2).v, 5);
    QCOMPARE(copy.size(), 10);
}

void tst_SparseArray::categoryHits()
{
    const auto &p = ApplicationActivityCategoryPhylum::instance();
    SparseArray<HitCounts> source(10), destination(10);
    source.findOrInsert(1, -1) = HitCountsText::counts(p, "A OMP=3 NONE=1; self 1/0 OMP");
    source.findOrInsert(2, -1) = HitCountsText::counts(p, "A NONE=2; self 2/0 NONE");
    destination.findOrInsert(1, -1) = HitCountsText::counts(p, "A IO_READ=9");
    destination.findOrInsert(5, -1) = HitCountsText::counts(p, "A IO_READ=8");
    assignCategoryHits(destination, source, p.OMP);
    QCOMPARE(HitCountsText::text(destination.at(1)), QStringLiteral("A OMP=3; self 1/0 OMP"));
    QCOMPARE(HitCountsText::text(destination.at(2)), QString());
    QCOMPARE(HitCountsText::text(destination.at(5)), QStringLiteral("A IO_READ=8"));
}

// A run's elements step for step beside a vector, for elements moved by
// their bytes (with runs large enough for pages of their own) and by their
// constructors.
void tst_SparseArray::runElementsAsVector_data()
{
    QTest::addColumn<uint>("seed");
    QTest::addColumn<bool>("owning");
    for (uint seed = 1; seed <= 6; ++seed) {
        QTest::addRow("movable by bytes, seed %u", seed) << seed << false;
        QTest::addRow("owning, seed %u", seed) << seed << true;
    }
}

void tst_SparseArray::runElementsAsVector()
{
    QFETCH(uint, seed);
    QFETCH(bool, owning);
    const QString difference = owning ? runElementsAgainstVector<Owning>(seed, 60)
                                      : runElementsAgainstVector<Wide>(seed, 60);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

// Random writes in and out of order, with and without hints, cuts, growth,
// clears, squeezes, copies and moves, cursor merges and folds, each
// followed by every read beside a plain map of what was written.
void tst_SparseArray::randomWritesMatchPlainMap_data()
{
    QTest::addColumn<uint>("seed");
    QTest::addColumn<int>("size");
    for (uint seed = 1; seed <= 16; ++seed) {
        const int size = seed % 4 == 0 ? 5000 : 40 + int(seed) * 7;
        QTest::addRow("seed %u size %d", seed, size) << seed << size;
    }
}

void tst_SparseArray::randomWritesMatchPlainMap()
{
    QFETCH(uint, seed);
    QFETCH(int, size);
    QRandomGenerator random(seed);
    Array array(size);
    std::map<int, int> model;
    int next = 0;
    for (int step = 0; step < 400; ++step) {
        const quint32 op = random.bounded(12u);
        if (op < 5) {
            // In order mostly, from where the last write stopped.
            const int index = op < 3 ? next++ % size : int(random.bounded(quint32(size)));
            const int hint = random.bounded(3u) == 0 ? int(random.bounded(8u)) : -1;
            const int value = int(random.bounded(4u));
            array.findOrInsert(index, hint).v = value;
            model[index] = value;
        } else if (op == 5) {
            const int index = next % size;
            const int count = 1 + int(random.bounded(6u));
            Value *first = array.findOrInsertSpan(index, count);
            for (int k = 0; k < count && index + k < size; ++k) {
                Value &v = first ? first[k] : array.findOrInsert(index + k, -1);
                v.v = 1 + k;
                model[index + k] = 1 + k;
            }
            next = index + count;
        } else if (op == 6 && random.bounded(6u) == 0) {
            const int cut = int(random.bounded(quint32(size)));
            array.resize(cut);
            model.erase(model.lower_bound(cut), model.end());
            array.resize(size);
        } else if (op == 7 && random.bounded(8u) == 0) {
            array.clear();
            model.clear();
        } else if (op == 8) {
            array.squeeze();
        } else if (op == 9) {
            Array copy = array;
            array = random.bounded(2u) ? Array(copy) : std::move(copy);
        } else if (op == 10) {
            // A cursor adds another array's values.
            Array other(size);
            std::map<int, int> added;
            for (int k = int(random.bounded(20u)); k > 0; --k) {
                const int index = int(random.bounded(quint32(size)));
                other.findOrInsert(index, -1).v = 1;
                added[index] = 1;
            }
            Array::Cursor cursor(array, 0);
            for (auto it = other.begin(); it != other.end(); ++it) {
                cursor.seek(it);
                cursor->v += it->v;
            }
            for (const auto &entry : added)
                model[entry.first] += entry.second;
        } else {
            Array other(size);
            for (int k = int(random.bounded(20u)); k > 0; --k) {
                const int index = int(random.bounded(quint32(size)));
                const int value = 1 + int(random.bounded(3u));
                other.findOrInsert(index, -1).v = value;
            }
            array.foldFrom(other, [](Value &into, const Value &from) { into.v += from.v; });
            for (auto it = other.begin(); it != other.end(); ++it)
                model[it.index()] += it->v;
        }

        QStringList want;
        for (const auto &entry : model) {
            QCOMPARE(array.at(entry.first).v, entry.second);
            if (entry.second != 0)
                want << QStringLiteral("%1=%2").arg(entry.first).arg(entry.second);
        }
        QCOMPARE(visited(array), want.join(' '));
        // Runs in order, apart, inside the array; an index no run holds
        // reads empty.
        int last = -1;
        for (const auto &run : array.runs()) {
            QVERIFY(run.start > last);
            QVERIFY(!run.elements.empty());
            last = run.lastIndex();
        }
        QVERIFY(last < size);
        for (int probe = 0; probe < 8; ++probe) {
            const int index = int(random.bounded(quint32(size)));
            if (!model.count(index))
                QCOMPARE(array.at(index).v, 0);
        }
    }
}

namespace {

// The runs findOrInsert makes, kept plainly in vectors: where each starts,
// its elements and the room each holds, by the rules of insertion written
// out one by one.
struct PlainRuns
{
    struct Run
    {
        int start;
        std::vector<int> values;
        size_t room;
    };
    explicit PlainRuns(int size)
        : size(size)
    {
    }
    void grow(Run &run, size_t count)
    {
        if (count > run.room)
            run.room = run.values.size() + std::max(run.values.size(), count - run.values.size());
        run.values.resize(count);
    }
    void growByOne(Run &run)
    {
        if (run.values.size() == run.room)
            run.room = std::min(size_t(size - run.start),
                                std::max<size_t>(16, 2 * run.values.size()));
        run.values.push_back(0);
    }
    int &findOrInsert(int index, int hint)
    {
        hint = std::max(hint, 0);
        size_t position = 0;
        while (position < runs.size()
               && runs[position].start + int(runs[position].values.size()) - 1 < index)
            ++position;
        if (position < runs.size() && runs[position].start <= index)
            return runs[position].values[size_t(index - runs[position].start)];
        const int limit = position < runs.size() ? runs[position].start : size;
        if (position > 0) {
            Run &previous = runs[position - 1];
            const int end = previous.start + int(previous.values.size());
            if (index < end + 2) {
                const int newLast = std::min(index + hint, limit - 1);
                if (newLast == end)
                    growByOne(previous);
                else
                    grow(previous, size_t(newLast - previous.start + 1));
                if (previous.start + int(previous.values.size()) >= size)
                    previous.room = previous.values.size();
                return previous.values[size_t(index - previous.start)];
            }
        }
        const int count = std::min(hint + 1, limit - index);
        Run run {index, std::vector<int>(size_t(count)),
                 size_t(std::max(count, std::min(size - index, 10)))};
        runs.insert(runs.begin() + qptrdiff(position), run);
        if (position > 0)
            runs[position - 1].room = runs[position - 1].values.size();
        return runs[position].values.front();
    }
    int size;
    std::vector<Run> runs;
};

// "10-14/16 20-20/10": each run's indices and room.
QString layout(const Array &array)
{
    QStringList parts;
    for (const auto &run : array.runs())
        parts << QStringLiteral("%1-%2/%3")
                     .arg(run.start)
                     .arg(run.lastIndex())
                     .arg(run.elements.capacity());
    return parts.join(' ');
}

QString layout(const PlainRuns &plain)
{
    QStringList parts;
    for (const auto &run : plain.runs)
        parts << QStringLiteral("%1-%2/%3")
                     .arg(run.start)
                     .arg(run.start + int(run.values.size()) - 1)
                     .arg(run.room);
    return parts.join(' ');
}

} // namespace

// Random inserts, mostly in order in stretches, some with a hint, some far
// off: every run starts, ends and holds room where the plain rules put it,
// and every element is the one they give.
void tst_SparseArray::insertsLayRunsOutAsPlainRules_data()
{
    QTest::addColumn<uint>("seed");
    QTest::addColumn<int>("size");
    for (uint seed = 1; seed <= 10; ++seed)
        QTest::addRow("seed %u", seed) << seed << (seed % 3 == 0 ? 3000 : 60 + int(seed) * 11);
}

void tst_SparseArray::insertsLayRunsOutAsPlainRules()
{
    QFETCH(uint, seed);
    QFETCH(int, size);
    QRandomGenerator random(seed);
    Array array(size);
    PlainRuns plain(size);
    int next = 0;
    for (int step = 0; step < 3000; ++step) {
        const quint32 op = random.bounded(40u);
        int index;
        if (op < 34)
            index = next++;
        else if (op < 37)
            index = next += int(random.bounded(4u));
        else
            index = int(random.bounded(quint32(size)));
        if (index >= size)
            index = next = int(random.bounded(quint32(size)));
        const int hint = op == 39 ? int(random.bounded(6u)) : -1;
        const int value = 1 + step;
        array.findOrInsert(index, hint).v = value;
        plain.findOrInsert(index, hint) = value;
        QCOMPARE(layout(array), layout(plain));
        QCOMPARE(array.at(index).v, value);
    }
    for (const auto &run : plain.runs) {
        for (size_t k = 0; k < run.values.size(); ++k)
            QCOMPARE(array.at(run.start + int(k)).v, run.values[k]);
    }
}

void tst_SparseArray::spansLayRunsOutAsOneByOne_data()
{
    QTest::addColumn<uint>("seed");
    QTest::addColumn<int>("size");
    for (uint seed = 1; seed <= 8; ++seed)
        QTest::addRow("seed %u", seed) << seed << (seed % 2 ? 300 : 5000);
}

// Spans, with and without room asked for after them, make the runs and
// elements that their indices written one by one make.
void tst_SparseArray::spansLayRunsOutAsOneByOne()
{
    QFETCH(uint, seed);
    QFETCH(int, size);
    QRandomGenerator random(seed);
    Array spans(size);
    Array single(size);
    int next = 0;
    for (int step = 0; step < 600; ++step) {
        const quint32 op = random.bounded(10u);
        int index = op < 6 ? next : op < 9 ? next + int(random.bounded(4u))
                                           : int(random.bounded(quint32(size)));
        if (index >= size)
            index = int(random.bounded(quint32(size)));
        const int count = 1 + int(random.bounded(8u));
        const int more = random.bounded(3u) == 0 ? int(random.bounded(70u)) : 0;
        Value *first = spans.findOrInsertSpan(index, count, more);
        for (int k = 0; k < count && index + k < size; ++k) {
            const int value = 1 + step;
            (first ? first[k] : spans.findOrInsert(index + k, -1)).v = value;
            single.findOrInsert(index + k, -1).v = value;
        }
        next = index + count;
        QCOMPARE(runs(spans), runs(single));
    }
    for (const auto &run : single.runs()) {
        for (int i = run.start; i <= run.lastIndex(); ++i)
            QCOMPARE(spans.at(i).v, single.at(i).v);
    }
}

// Writes in order from a start to the array's end, after runs made before
// (one ending where the writes start or beyond it, or none), with writes
// below the last run and outside the array between them: after each, the
// runs, their room and the elements are those of the plain rules, and the
// writes outside are refused, leaving everything as it was.
void tst_SparseArray::inOrderWritesAtTheEdges_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("below");
    QTest::addColumn<int>("cut");
    QTest::newRow("one index") << 1 << QString() << 0 << -1 << -1;
    QTest::newRow("two indices") << 2 << QString() << 0 << -1 << -1;
    QTest::newRow("room reaching the end") << 16 << QString() << 0 << -1 << -1;
    QTest::newRow("room capped at the end") << 17 << QString() << 0 << -1 << -1;
    QTest::newRow("from the last index") << 40 << QString() << 39 << -1 << -1;
    QTest::newRow("from the one before the last") << 40 << QString() << 38 << -1 << -1;
    QTest::newRow("after a run ending right before")
        << 300 << QStringLiteral("20 12") << 32 << 3 << -1;
    QTest::newRow("a gap of one after a run") << 300 << QStringLiteral("20 12") << 33 << 25 << -1;
    QTest::newRow("far after a run") << 300 << QStringLiteral("20 12") << 90 << 10 << -1;
    QTest::newRow("into a run's middle") << 300 << QStringLiteral("20 12") << 25 << 0 << -1;
    QTest::newRow("after two runs") << 2000 << QStringLiteral("0 5 700 40") << 740 << 300 << -1;
    QTest::newRow("a run at the end before") << 50 << QStringLiteral("45 5") << 10 << 2 << -1;
    // The run keeps room past the new end: the write of the last index
    // gives it back.
    QTest::newRow("room past a cut end") << 300 << QStringLiteral("0 21") << 21 << -1 << 25;
    QTest::newRow("a cut into the run") << 300 << QStringLiteral("0 40") << 30 << 5 << 34;
}

void tst_SparseArray::inOrderWritesAtTheEdges()
{
    QFETCH(int, size);
    QFETCH(QString, before);
    QFETCH(int, from);
    QFETCH(int, below);
    QFETCH(int, cut);
    Array array(size);
    PlainRuns plain(size);
    int value = 0;
    const auto write = [&](int index, int hint) {
        ++value;
        array.findOrInsert(index, hint).v = value;
        plain.findOrInsert(index, hint) = value;
        QCOMPARE(layout(array), layout(plain));
        QCOMPARE(array.at(index).v, value);
    };
    // "start count ...": runs written in order, their room doubling.
    const QStringList made = before.split(' ', Qt::SkipEmptyParts);
    for (int k = 0; k + 1 < made.size(); k += 2) {
        const int start = made.at(k).toInt();
        for (int i = start; i < start + made.at(k + 1).toInt(); ++i)
            write(i, -1);
    }
    if (cut >= 0) {
        array.resize(cut);
        size = plain.size = cut;
        for (auto &run : plain.runs)
            run.values.resize(std::min(run.values.size(), size_t(std::max(cut - run.start, 0))));
        QCOMPARE(layout(array), layout(plain));
    }
    for (int index = from; index < size && !QTest::currentTestFailed(); ++index) {
        write(index, -1);
        if (index == (from + size) / 2 && below >= 0)
            write(below, -1);
        if (index % 7 == 0 || index + 1 == size) {
            const QString was = layout(array);
            for (const int outside : {-1, size, size + 1, INT_MAX, INT_MIN}) {
                QTest::ignoreMessage(QtWarningMsg, QRegularExpression("outside the array"));
                array.findOrInsert(outside, -1).v = -7;
            }
            QCOMPARE(layout(array), was);
        }
    }
    for (const auto &run : plain.runs) {
        for (size_t k = 0; k < run.values.size(); ++k)
            QCOMPARE(array.at(run.start + int(k)).v, run.values[k]);
    }
}

// A mapped block's pages made ready ahead of the writes: from any place in
// a page, the bytes written before it stay, the rest read as zero, and the
// pages are then in memory; a stretch reaching into pages that cannot be
// written leaves the block as it was, to be faulted in as it is written;
// a block grown by remapping keeps its bytes, and its new part is made
// ready the same way.
void tst_SparseArray::preparedPagesKeepTheirBytes_data()
{
    QTest::addColumn<int>("written");
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("intoGuard");
    QTest::newRow("nothing written, one page") << 0 << 512 << false;
    QTest::newRow("from a page's middle") << 100 << 1000 << false;
    QTest::newRow("from a page's last element") << 511 << 2 << false;
    QTest::newRow("from a page's start") << 1024 << 700 << false;
    QTest::newRow("to the block's last byte") << 300 << 1748 << false;
    QTest::newRow("into pages that refuse it") << 700 << 1800 << true;
    QTest::newRow("only pages that refuse it") << 2048 << 400 << true;
}

void tst_SparseArray::preparedPagesKeepTheirBytes()
{
#if defined(Q_OS_LINUX)
    QFETCH(int, written);
    QFETCH(int, length);
    QFETCH(bool, intoGuard);
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    const size_t count = 2048;
    const size_t bytes = count * sizeof(qint64);
    // A page past the block that refuses writes, so that a stretch reaching
    // it (never past it) fails as on a kernel without the request.
    auto *data = static_cast<qint64 *>(SparseRunMapping::map(bytes + page));
    QVERIFY(data);
    QCOMPARE(quintptr(data) % page, quintptr(0));
    QCOMPARE(mprotect(reinterpret_cast<char *>(data) + bytes, page, PROT_NONE), 0);
    // Whether this kernel makes pages on request; older ones refuse it and
    // the writes fault the pages in.
    const bool populates = [&] {
        void *probe = mmap(nullptr, page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                           -1, 0);
        if (probe == MAP_FAILED)
            return false;
#if defined(MADV_POPULATE_WRITE)
        const bool done = madvise(probe, page, MADV_POPULATE_WRITE) == 0;
#else
        const bool done = false;
#endif
        munmap(probe, page);
        return done;
    }();
    const auto resident = [&](const qint64 *from, size_t elements) {
        const quintptr first = quintptr(from) / page * page;
        const quintptr end = quintptr(from + elements);
        std::vector<unsigned char> pages((end - first + page - 1) / page);
        if (mincore(reinterpret_cast<void *>(first), end - first, pages.data()) != 0)
            return false;
        return std::all_of(pages.begin(), pages.end(), [](unsigned char p) { return p & 1; });
    };
    const auto holds = [&](size_t upTo, size_t size) {
        for (size_t k = 0; k < size; ++k) {
            if (data[k] != (k < upTo ? qint64(k) * 7 + 1 : 0))
                return false;
        }
        return true;
    };
    for (size_t k = 0; k < size_t(written); ++k)
        data[k] = qint64(k) * 7 + 1;

    // Residence first: a read maps untouched pages to the shared zero page,
    // which counts as in memory.
    SparseRunMapping::prepare(data + written, size_t(length) * sizeof(qint64));
    const size_t inBlock = std::min(size_t(length), count - size_t(written));
    if (populates && !intoGuard)
        QVERIFY(resident(data + written, inBlock));
    QVERIFY(holds(size_t(written), count));
    for (size_t k = size_t(written); k < count; ++k)
        data[k] = qint64(k) * 7 + 1;
    QVERIFY(holds(count, count));

    // Grown as a long run grows: the guard goes first, then the block is
    // remapped and its new part made ready.
    QCOMPARE(munmap(reinterpret_cast<char *>(data) + bytes, page), 0);
    const size_t grown = 3 * count;
    data = static_cast<qint64 *>(SparseRunMapping::remap(data, bytes, grown * sizeof(qint64)));
    QVERIFY(data);
    QVERIFY(holds(count, count));
    SparseRunMapping::prepare(data + count, (grown - count) * sizeof(qint64));
    if (populates)
        QVERIFY(resident(data + count, grown - count));
    QVERIFY(holds(count, grown));
    for (size_t k = count; k < grown; ++k)
        data[k] = qint64(k) * 7 + 1;
    QVERIFY(holds(grown, grown));
    SparseRunMapping::unmap(data, grown * sizeof(qint64));
#else
    QSKIP("Blocks have pages of their own on Linux only");
#endif
}

QTEST_APPLESS_MAIN(tst_SparseArray)
#include "tst_sparsearray.moc"
