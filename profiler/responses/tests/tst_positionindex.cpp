#include "profiler/responses/positionindex.h"

#include <QHash>
#include <QRandomGenerator>
#include <QtTest>

#include <vector>

// The index of a position table lists its positions exactly as a QHash
// given the same insertions, reservations, clears and copies lists them
// (tables are written in that order), with as many buckets, and finds
// every position it holds, also after its entries were put in order.
class TestPositionIndex : public QObject
{
    Q_OBJECT

private slots:
    void cleanupTestCase();
    void listsAsQHash_data();
    void listsAsQHash();
    void reserveTakesQHashBuckets_data();
    void reserveTakesQHashBuckets();
    void findsWithAnotherIndexHash();
    void equalHashesListAsQHash();
};

namespace {

PositionKey keyOf(int p)
{
    return PositionKey(Position(QStringLiteral("f%1").arg(p % 97),
                                QStringLiteral("/src/%1.c").arg(p % 13), p % 5000, -1,
                                quint64(p / 5000)));
}

// Checks that the index lists the hash's values in the hash's order, then
// puts it in order and checks every key is found at its new number.
void compare(const QHash<PositionKey, int> &hash, PositionIndex &index)
{
    QCOMPARE(index.size(), hash.size());
    QCOMPARE(index.capacity(), hash.capacity());
    const std::vector<int> listing = index.order();
    QCOMPARE(int(listing.size()), hash.size());
    size_t i = 0;
    for (auto it = hash.cbegin(); it != hash.cend(); ++it, ++i) {
        QCOMPARE(listing[i], it.value());
        QVERIFY(index.key(listing[i]) == it.key());
    }
    bool inOrder = true;
    for (size_t k = 0; k < listing.size(); ++k)
        inOrder = inOrder && listing[k] == int(k);
    // The flag may miss an order that happens to hold, never claim one.
    QVERIFY(!index.isInOrder() || inOrder);

    std::vector<PositionKey> keys;
    for (const int entry : listing)
        keys.push_back(index.key(entry));
    const std::vector<int> old = index.putInOrder();
    QVERIFY(old == listing);
    QVERIFY(index.isInOrder());
    const std::vector<int> after = index.order();
    for (size_t k = 0; k < keys.size(); ++k) {
        QCOMPARE(index.find(keys[k]), int(k));
        QCOMPARE(after[k], int(k));
    }
}

} // namespace

void TestPositionIndex::cleanupTestCase()
{
    qSetGlobalQHashSeed(-1);
}

void TestPositionIndex::listsAsQHash_data()
{
    QTest::addColumn<int>("seed");
    QTest::addColumn<int>("hashSeed"); // -1: a random one
    QTest::addColumn<int>("pool");
    QTest::addColumn<int>("steps");
    QTest::addColumn<int>("rareStep"); // one in this many steps reserves, copies or clears
    QTest::newRow("one key") << 1 << 0 << 1 << 5 << 0;
    QTest::newRow("up to the first growth") << 2 << 0 << 17 << 17 << 0;
    QTest::newRow("one past it") << 3 << 0 << 18 << 200 << 0;
    QTest::newRow("a few hundred") << 4 << 0 << 400 << 600 << 0;
    QTest::newRow("growth over thousands") << 5 << 0 << 30000 << 25000 << 0;
    QTest::newRow("random seed") << 6 << -1 << 5000 << 8000 << 0;
    QTest::newRow("reserves, copies and clears") << 7 << 0 << 3000 << 20000 << 300;
    QTest::newRow("often") << 8 << 0 << 300 << 5000 << 20;
    QTest::newRow("often, random seed") << 9 << -1 << 2000 << 10000 << 40;
    QTest::newRow("many keys") << 10 << 0 << 200000 << 150000 << 20000;
}

void TestPositionIndex::listsAsQHash()
{
    QFETCH(int, seed);
    QFETCH(int, hashSeed);
    QFETCH(int, pool);
    QFETCH(int, steps);
    QFETCH(int, rareStep);
    qSetGlobalQHashSeed(hashSeed);
    QRandomGenerator random {quint32(seed)};
    QHash<PositionKey, int> hash;
    PositionIndex index;
    for (int step = 0; step < steps; ++step) {
        if (rareStep > 0 && random.bounded(rareStep) == 0) {
            switch (random.bounded(3)) {
            case 0: {
                const int count = random.bounded(2 * pool + 2);
                hash.reserve(count);
                index.reserve(count);
                break;
            }
            case 1: {
                QHash<PositionKey, int> copy = hash;
                copy.detach();
                hash = copy;
                const PositionIndex indexCopy = index;
                index = indexCopy;
                break;
            }
            default:
                hash.clear();
                index.clear();
                break;
            }
            continue;
        }
        const PositionKey key = keyOf(random.bounded(pool));
        const auto found = hash.constFind(key);
        if (found != hash.cend()) {
            QCOMPARE(index.find(key), found.value());
            continue;
        }
        QCOMPARE(index.find(key), -1);
        hash.insert(key, index.insert(key));
    }
    compare(hash, index);
}

void TestPositionIndex::reserveTakesQHashBuckets_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("count");
    QTest::newRow("empty, 0") << 0 << 0;
    QTest::newRow("empty, 1") << 0 << 1;
    QTest::newRow("empty, 16") << 0 << 16;
    QTest::newRow("empty, 17") << 0 << 17;
    QTest::newRow("empty, 18") << 0 << 18;
    QTest::newRow("empty, 1000") << 0 << 1000;
    QTest::newRow("empty, 1031") << 0 << 1031;
    QTest::newRow("empty, 1032") << 0 << 1032;
    QTest::newRow("empty, 300,000") << 0 << 300000;
    QTest::newRow("full, smaller") << 5000 << 10;
    QTest::newRow("full, the same") << 5000 << 5000;
    QTest::newRow("full, larger") << 5000 << 70000;
}

void TestPositionIndex::reserveTakesQHashBuckets()
{
    QFETCH(int, before);
    QFETCH(int, count);
    qSetGlobalQHashSeed(0);
    QHash<PositionKey, int> hash;
    PositionIndex index;
    for (int p = 0; p < before; ++p)
        hash.insert(keyOf(p), index.insert(keyOf(p)));
    hash.reserve(count);
    index.reserve(count);
    QCOMPARE(index.capacity(), hash.capacity());
    // Growth after the reservation follows it.
    for (int p = before; p < before + count / 2 + 40; ++p)
        hash.insert(keyOf(p), index.insert(keyOf(p)));
    compare(hash, index);
}

void TestPositionIndex::findsWithAnotherIndexHash()
{
    qSetGlobalQHashSeed(0);
    PositionIndex one;
    PositionIndex two;
    for (int p = 0; p < 300; ++p)
        one.insert(keyOf(p));
    for (int p = 299; p >= 100; --p)
        two.insert(keyOf(p));
    // An index of another seed hashes the key itself.
    qSetGlobalQHashSeed(-1);
    PositionIndex three;
    for (int p = 0; p < 200; ++p)
        three.insert(keyOf(p * 2));
    for (int j = 0; j < two.size(); ++j) {
        QCOMPARE(one.find(two, j), one.find(two.key(j)));
        QCOMPARE(three.find(two, j), three.find(two.key(j)));
    }
    QCOMPARE(PositionIndex().find(two, 0), -1);
    QCOMPARE(PositionIndex().firstInBucket(two, 0), -1);
}

// Positions whose line and column add up alike hash alike: chains of equal
// hashes holding different positions, moved as runs when the index grows,
// still list and find as the QHash does, also from another index.
void TestPositionIndex::equalHashesListAsQHash()
{
    qSetGlobalQHashSeed(0);
    const auto alike = [](int group, int member) {
        return PositionKey(Position(QStringLiteral("f"), QStringLiteral("/src/a.c"),
                                    group * 10 + member, 100 - member, 0));
    };
    QVERIFY(alike(3, 0).hash == alike(3, 2).hash);
    QVERIFY(!(alike(3, 0) == alike(3, 2)));
    QRandomGenerator random {17};
    QHash<PositionKey, int> hash;
    PositionIndex index;
    PositionIndex other;
    for (int step = 0; step < 6000; ++step) {
        const PositionKey key = alike(random.bounded(900), random.bounded(4));
        if (step % 3 == 0 && other.find(key) < 0)
            other.insert(key);
        if (hash.contains(key)) {
            QCOMPARE(index.find(key), hash.value(key));
            continue;
        }
        QCOMPARE(index.find(key), -1);
        hash.insert(key, index.insert(key));
    }
    for (int j = 0; j < other.size(); ++j)
        QCOMPARE(index.find(other, j), hash.value(other.key(j), -1));
    compare(hash, index);
    qSetGlobalQHashSeed(-1);
}

QTEST_GUILESS_MAIN(TestPositionIndex)
#include "tst_positionindex.moc"
