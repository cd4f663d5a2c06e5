/*
 * Checks a cache that answers a file name and line number with the text of that source line. It is
 * filled from three lists, file names, encoded positions and texts, and a lookup goes from name
 * and line to the encoded key and from there to linesByPosition. Before filling and after clear()
 * it answers with a waiting message instead. The tests look both through getSourceLine, which
 * reports bad input in words, and directly at the keys, and they hold the Reader to the same
 * answers as the cache it was made from.
 */
#include "profiler/glyphs/sourcelinescache.h"

#include <QtTest>

namespace {

// Compared word for word, so a change to the message in the cache has to be made here too.
const QString waiting = QStringLiteral("Reading source files, please wait...");

// Keeps what it is given, as the profile selection does.
class Receiver : public SourceLinesCacheReceiver
{
    Q_OBJECT

public:
    using SourceLinesCacheReceiver::SourceLinesCacheReceiver;
    void setSourceLinesCache(const SourceLinesCache &cache, const ProfilerData *source) override
    {
        received = cache;
        from = source;
        ++calls;
    }

    SourceLinesCache received;
    const ProfilerData *from = nullptr;
    int calls = 0;
};

qint64 at(int fileIndex, int line)
{
    return FileAndLineEncoding::encodeFileAndLine(fileIndex, line);
}

SourceLinesCache sampleCache()
{
    return SourceLinesCache({"a.c", "dir/b.c"},
                            {QVariant(at(0, 3)), QVariant(at(1, 10)), QVariant(at(0, 7))},
                            {"int x = 3;", "return b;", "x++;"});
}

} // namespace

class tst_SourceLinesCache : public QObject
{
    Q_OBJECT

private slots:
    void unfilledCacheWaits_data();
    void unfilledCacheWaits();
    void lookups_data();
    void lookups();
    void repeatedPositionKeepsTheLaterText();
    void positionsOfOtherTypes();
    void shorterTextListIsNotOverrun();
    void clearReturnsToWaiting();
    void copiesAreIndependent();
    void receiverSlot();
    void farApartLines_data();
    void farApartLines();
    void repeatsInEveryLayout();
    void keysOutsideTheFiles();
    void insertAfterFill();
    void readerAgrees_data();
    void readerAgrees();
    void readerKeepsEveryAnswer();
};

void tst_SourceLinesCache::unfilledCacheWaits_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("line");
    // Whatever is asked, a cache that is not filled says it is waiting; a bad line or an empty
    // name is not reported at this stage.
    QTest::newRow("known-looking") << "a.c" << 3;
    QTest::newRow("empty name") << "" << 0;
    QTest::newRow("negative line") << "x.c" << -4;
}

void tst_SourceLinesCache::unfilledCacheWaits()
{
    QFETCH(QString, file);
    QFETCH(int, line);
    const SourceLinesCache cache;
    QVERIFY(!cache.filled);
    QCOMPARE(cache.getSourceLine(file, line), waiting);
}

void tst_SourceLinesCache::lookups_data()
{
    // These rows also feed readerAgrees, so a row added here tests the cache and its reader alike.
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("text");
    QTest::newRow("first file") << "a.c" << 3 << "int x = 3;";
    QTest::newRow("second file") << "dir/b.c" << 10 << "return b;";
    // A valid line that was not sampled gives empty text, not a message.
    QTest::newRow("never sampled") << "a.c" << 4 << "";
    QTest::newRow("line 0") << "a.c" << 0 << "invalid line number";
    QTest::newRow("negative line") << "dir/b.c" << -1 << "invalid line number";
    QTest::newRow("unknown file")
        << "x.c" << 3 << "Cache of source file lines needs regenerating: x.c not found.";
    // The file is looked up before the line is checked, so an unknown file is what gets reported
    // when both are wrong.
    QTest::newRow("unknown file, bad line")
        << "x.c" << 0 << "Cache of source file lines needs regenerating: x.c not found.";
    // Files are compared exactly.
    QTest::newRow("file name only")
        << "b.c" << 10 << "Cache of source file lines needs regenerating: b.c not found.";
    // The largest int must go through the key encoding without being mistaken for a sampled or an
    // invalid line.
    QTest::newRow("huge line") << "a.c" << 2147483647 << "";
}

void tst_SourceLinesCache::lookups()
{
    QFETCH(QString, file);
    QFETCH(int, line);
    QFETCH(QString, text);
    const SourceLinesCache cache = sampleCache();
    QVERIFY(cache.filled);
    QCOMPARE(cache.getSourceLine(file, line), text);
}

void tst_SourceLinesCache::repeatedPositionKeepsTheLaterText()
{
    const SourceLinesCache cache({"a.c"}, {QVariant(at(0, 5)), QVariant(at(0, 5))},
                                 {"earlier", "later"});
    QCOMPARE(cache.getSourceLine("a.c", 5), QStringLiteral("later"));
    // The second text replaces the first under one key, so the size is 1 and not 2.
    QCOMPARE(cache.linesByPosition.size(), 1);
}

void tst_SourceLinesCache::positionsOfOtherTypes()
{
    // Positions that arrive as other numbers or text are converted; one
    // that does not convert counts as position 0.
    const SourceLinesCache cache({"a.c", "b.c"},
                                 {QVariant(int(at(1, 2))), QVariant(QString::number(at(0, 9))),
                                  QVariant(QStringLiteral("junk"))},
                                 {"two", "nine", "zero"});
    QCOMPARE(cache.getSourceLine("b.c", 2), QStringLiteral("two"));
    QCOMPARE(cache.getSourceLine("a.c", 9), QStringLiteral("nine"));
    QCOMPARE(cache.linesByPosition.value(0), QStringLiteral("zero"));
}

void tst_SourceLinesCache::shorterTextListIsNotOverrun()
{
    // There are two positions and one text, so filling must not read beyond the shorter list. The
    // second line then reads as empty; QCOMPARE does not tell a null string from an empty one, so
    // either would pass.
    const SourceLinesCache cache({"a.c"}, {QVariant(at(0, 1)), QVariant(at(0, 2))}, {"one"});
    QCOMPARE(cache.getSourceLine("a.c", 1), QStringLiteral("one"));
    QCOMPARE(cache.getSourceLine("a.c", 2), QString());
}

void tst_SourceLinesCache::clearReturnsToWaiting()
{
    SourceLinesCache cache = sampleCache();
    cache.clear();
    QVERIFY(!cache.filled);
    QVERIFY(cache.linesByPosition.isEmpty());
    QVERIFY(cache.encoding.getFileList().isEmpty());
    // The file list is empty by now, yet the answer is the waiting message and not the one about
    // an unknown file, so the filled flag has to be tested first.
    QCOMPARE(cache.getSourceLine("a.c", 3), waiting);
}

void tst_SourceLinesCache::copiesAreIndependent()
{
    SourceLinesCache cache = sampleCache();
    const SourceLinesCache copy = cache;
    cache.clear();
    QCOMPARE(copy.getSourceLine("a.c", 7), QStringLiteral("x++;"));
    // The cache also has to survive being stored in a QVariant and taken out again.
    QCOMPARE(QVariant::fromValue(copy).value<SourceLinesCache>().getSourceLine("a.c", 3),
             QStringLiteral("int x = 3;"));
}

void tst_SourceLinesCache::receiverSlot()
{
    Receiver receiver;
    const QMetaObject *meta = receiver.metaObject();
    // Slots are looked up by normalized signature, in which a const reference parameter is written
    // as a plain value. The override in Receiver is not declared as a slot itself, so the entry
    // found is the base class's, and the call reaches Receiver as a virtual call.
    const QByteArray signature =
        QMetaObject::normalizedSignature("setSourceLinesCache(SourceLinesCache,const ProfilerData*)");
    const int index = meta->indexOfSlot(signature.constData());
    QVERIFY(index >= 0);
    // Parameter names are part of the check, so renaming one in the base class's declaration fails
    // the test.
    QCOMPARE(meta->method(index).parameterNames(), (QList<QByteArray>{"cache", "source"}));

    // This is an address to recognise again and not a real ProfilerData, so nothing on the way may
    // dereference it.
    const auto *profile = reinterpret_cast<const ProfilerData *>(&receiver);
    // The receiver lives in the calling thread, so the call is direct and has finished when the
    // counter is read.
    QVERIFY(QMetaObject::invokeMethod(&receiver, "setSourceLinesCache",
                                      Q_ARG(SourceLinesCache, sampleCache()),
                                      Q_ARG(const ProfilerData *, profile)));
    QCOMPARE(receiver.calls, 1);
    QCOMPARE(receiver.from, profile);
    QCOMPARE(receiver.received.getSourceLine("dir/b.c", 10), QStringLiteral("return b;"));
}

// Lines close together and lines far apart in one file, up to the largest
// line: every sampled line is found and its neighbours are not, and the
// cache does not grow with the distance between them.
void tst_SourceLinesCache::farApartLines_data()
{
    QTest::addColumn<QList<int>>("lines");
    QTest::newRow("close together") << QList<int> {1, 2, 3, 5, 8};
    QTest::newRow("one line") << QList<int> {1000};
    QTest::newRow("far apart") << QList<int> {1, 1000000, 2000000000};
    QTest::newRow("largest line") << QList<int> {7, 2147483647};
    QTest::newRow("many far apart") << [] {
        QList<int> lines;
        // The largest product is 200 * 9999991 = 1999998200, which still fits in an int.
        for (int i = 1; i <= 200; ++i)
            lines << i * 9999991;
        return lines;
    }();
}

void tst_SourceLinesCache::farApartLines()
{
    QFETCH(QList<int>, lines);
    QList<QVariant> positions;
    QStringList texts;
    for (int line : lines) {
        // The lines go into the second file, so the same numbers can be asked of a.c, where they
        // must not be found.
        positions << QVariant(at(1, line));
        texts << QStringLiteral("line %1").arg(line);
    }
    const SourceLinesCache cache({"a.c", "b.c"}, positions, texts);
    // The size counts sampled lines and not the span between them: the three far apart lines give
    // 3.
    QCOMPARE(cache.linesByPosition.size(), lines.size());
    for (int line : lines) {
        QCOMPARE(cache.getSourceLine("b.c", line), QStringLiteral("line %1").arg(line));
        QCOMPARE(cache.linesByPosition.value(at(1, line)), QStringLiteral("line %1").arg(line));
        QVERIFY(cache.getSourceLine("a.c", line).isNull());
        if (line > 1 && !lines.contains(line - 1))
            QVERIFY(cache.getSourceLine("b.c", line - 1).isNull());
        if (line < 2147483647 && !lines.contains(line + 1))
            QVERIFY(cache.getSourceLine("b.c", line + 1).isNull());
    }
}

void tst_SourceLinesCache::repeatsInEveryLayout()
{
    // a.c has its lines together, b.c far apart; each repeats a line.
    const SourceLinesCache cache(
        {"a.c", "b.c"},
        {QVariant(at(0, 4)), QVariant(at(1, 9)), QVariant(at(0, 5)), QVariant(at(1, 900000)),
         QVariant(at(0, 4)), QVariant(at(1, 9)), QVariant(at(1, 9))},
        {"a4", "b9", "a5", "b900000", "a4 again", "b9 again", "b9 last"});
    QCOMPARE(cache.getSourceLine("a.c", 4), QStringLiteral("a4 again"));
    QCOMPARE(cache.getSourceLine("a.c", 5), QStringLiteral("a5"));
    QCOMPARE(cache.getSourceLine("b.c", 9), QStringLiteral("b9 last"));
    QCOMPARE(cache.getSourceLine("b.c", 900000), QStringLiteral("b900000"));
    QCOMPARE(cache.linesByPosition.size(), 4);
}

void tst_SourceLinesCache::keysOutsideTheFiles()
{
    // Keys that name no line of a listed file are kept as they came.
    const qint64 hugeLine = qint64(3000000000) * FileAndLineEncoding::ENCODING_CONST;
    const SourceLinesCache cache({"a.c"},
                                 {QVariant(at(5, 2)), QVariant(qint64(-7)), QVariant(hugeLine),
                                  QVariant(at(0, 0)), QVariant(at(0, 2))},
                                 {"past the list", "negative", "huge", "line 0", "a2"});
    // One of the five keys is a line that getSourceLine can reach; the other four can be read back
    // through linesByPosition alone.
    QCOMPARE(cache.linesByPosition.size(), 5);
    QCOMPARE(cache.linesByPosition.value(at(5, 2)), QStringLiteral("past the list"));
    QCOMPARE(cache.linesByPosition.value(-7), QStringLiteral("negative"));
    QCOMPARE(cache.linesByPosition.value(hugeLine), QStringLiteral("huge"));
    QCOMPARE(cache.linesByPosition.value(at(0, 0)), QStringLiteral("line 0"));
    QCOMPARE(cache.getSourceLine("a.c", 2), QStringLiteral("a2"));
    // Although a text is stored under this key, the line number is refused before the lookup.
    QCOMPARE(cache.getSourceLine("a.c", 0), QStringLiteral("invalid line number"));
    QVERIFY(cache.linesByPosition.value(at(0, 3)).isNull());
}

void tst_SourceLinesCache::insertAfterFill()
{
    SourceLinesCache cache({"a.c", "b.c"},
                           {QVariant(at(0, 3)), QVariant(at(0, 4)), QVariant(at(1, 10)),
                            QVariant(at(1, 5000000))},
                           {"a3", "a4", "b10", "b5000000"});
    const SourceLinesCache before = cache;
    // The first two inserts replace existing lines, one in the file with close lines and one in
    // the file with distant lines. The other four add keys: a gap near sampled lines, a direct
    // neighbour, a distant line and a file index past the list. That makes 4 + 4 = 8.
    cache.linesByPosition.insert(at(0, 4), "a4 new");
    cache.linesByPosition.insert(at(1, 5000000), "b5000000 new");
    cache.linesByPosition.insert(at(0, 6), "a6");
    cache.linesByPosition.insert(at(1, 11), "b11");
    cache.linesByPosition.insert(at(0, 900), "a900");
    cache.linesByPosition.insert(at(7, 0), "past the list");
    QCOMPARE(cache.linesByPosition.size(), 8);
    QCOMPARE(cache.getSourceLine("a.c", 3), QStringLiteral("a3"));
    QCOMPARE(cache.getSourceLine("a.c", 4), QStringLiteral("a4 new"));
    QCOMPARE(cache.getSourceLine("b.c", 5000000), QStringLiteral("b5000000 new"));
    QCOMPARE(cache.getSourceLine("a.c", 6), QStringLiteral("a6"));
    QCOMPARE(cache.getSourceLine("b.c", 11), QStringLiteral("b11"));
    QCOMPARE(cache.getSourceLine("a.c", 900), QStringLiteral("a900"));
    QCOMPARE(cache.linesByPosition.value(at(7, 0)), QStringLiteral("past the list"));
    // The copy taken before keeps its own lines.
    QCOMPARE(before.linesByPosition.size(), 4);
    QCOMPARE(before.getSourceLine("a.c", 4), QStringLiteral("a4"));
    QVERIFY(before.getSourceLine("a.c", 6).isNull());
}

void tst_SourceLinesCache::readerAgrees_data()
{
    // The text column goes unused by readerAgrees, which takes the cache's own answer as the
    // expected one.
    lookups_data();
}

void tst_SourceLinesCache::readerAgrees()
{
    QFETCH(QString, file);
    QFETCH(int, line);
    const SourceLinesCache cache = sampleCache();
    SourceLinesCache::Reader reader(cache);
    // Twice: the second answer comes from what the reader kept.
    for (int round = 0; round < 2; ++round) {
        const QString &answer = reader.sourceLine(file, line);
        QCOMPARE(answer, cache.getSourceLine(file, line));
        // QCOMPARE on strings accepts null for empty, so null is compared separately to keep "not
        // sampled" the same in both.
        QCOMPARE(answer.isNull(), cache.getSourceLine(file, line).isNull());
    }
    const SourceLinesCache unfilled;
    SourceLinesCache::Reader early(unfilled);
    QCOMPARE(early.sourceLine(file, line), waiting);
}

void tst_SourceLinesCache::readerKeepsEveryAnswer()
{
    // Answers for many files, known and unknown, taken in a row stay what
    // they were while the reader lives.
    const SourceLinesCache cache = sampleCache();
    SourceLinesCache::Reader reader(cache);
    // These point at the strings the reader returned by reference, so they stay valid only if
    // later lookups neither move nor overwrite earlier answers.
    QList<const QString *> answers;
    QStringList expected;
    for (int i = 0; i < 2000; ++i) {
        // Every third round asks for the known file and the others for unknown ones. Names come
        // round again after 700 rounds, so x1.c is asked for in rounds 1 and 701, and new answers
        // mix with kept ones.
        const QString file =
            i % 3 == 0 ? QStringLiteral("a.c") : QStringLiteral("x%1.c").arg(i % 700);
        const int line = i % 2 == 0 ? 3 : -1;
        answers << &reader.sourceLine(file, line);
        expected << cache.getSourceLine(file, line);
    }
    // The comparison waits until the last lookup is done; inside the first loop it would miss an
    // answer changed by a later one.
    for (int i = 0; i < answers.size(); ++i)
        QCOMPARE(*answers.at(i), expected.at(i));
}

// Runs with a core application object and no GUI. As Receiver and the test class are declared in
// this source file, the moc output has to be included after them.
QTEST_GUILESS_MAIN(tst_SourceLinesCache)
#include "tst_sourcelinescache.moc"
