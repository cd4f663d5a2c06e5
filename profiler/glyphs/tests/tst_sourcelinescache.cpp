#include "profiler/glyphs/sourcelinescache.h"

#include <QtTest>

namespace {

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
};

void tst_SourceLinesCache::unfilledCacheWaits_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("line");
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
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("text");
    QTest::newRow("first file") << "a.c" << 3 << "int x = 3;";
    QTest::newRow("second file") << "dir/b.c" << 10 << "return b;";
    QTest::newRow("never sampled") << "a.c" << 4 << "";
    QTest::newRow("line 0") << "a.c" << 0 << "invalid line number";
    QTest::newRow("negative line") << "dir/b.c" << -1 << "invalid line number";
    QTest::newRow("unknown file")
        << "x.c" << 3 << "Cache of source file lines needs regenerating: x.c not found.";
    QTest::newRow("unknown file, bad line")
        << "x.c" << 0 << "Cache of source file lines needs regenerating: x.c not found.";
    // Files are compared exactly.
    QTest::newRow("file name only")
        << "b.c" << 10 << "Cache of source file lines needs regenerating: b.c not found.";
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
    QCOMPARE(cache.getSourceLine("a.c", 3), waiting);
}

void tst_SourceLinesCache::copiesAreIndependent()
{
    SourceLinesCache cache = sampleCache();
    const SourceLinesCache copy = cache;
    cache.clear();
    QCOMPARE(copy.getSourceLine("a.c", 7), QStringLiteral("x++;"));
    QCOMPARE(QVariant::fromValue(copy).value<SourceLinesCache>().getSourceLine("a.c", 3),
             QStringLiteral("int x = 3;"));
}

void tst_SourceLinesCache::receiverSlot()
{
    Receiver receiver;
    const QMetaObject *meta = receiver.metaObject();
    const QByteArray signature =
        QMetaObject::normalizedSignature("setSourceLinesCache(SourceLinesCache,const ProfilerData*)");
    const int index = meta->indexOfSlot(signature.constData());
    QVERIFY(index >= 0);
    QCOMPARE(meta->method(index).parameterNames(), (QList<QByteArray>{"cache", "source"}));

    const auto *profile = reinterpret_cast<const ProfilerData *>(&receiver);
    QVERIFY(QMetaObject::invokeMethod(&receiver, "setSourceLinesCache",
                                      Q_ARG(SourceLinesCache, sampleCache()),
                                      Q_ARG(const ProfilerData *, profile)));
    QCOMPARE(receiver.calls, 1);
    QCOMPARE(receiver.from, profile);
    QCOMPARE(receiver.received.getSourceLine("dir/b.c", 10), QStringLiteral("return b;"));
}

QTEST_GUILESS_MAIN(tst_SourceLinesCache)
#include "tst_sourcelinescache.moc"
