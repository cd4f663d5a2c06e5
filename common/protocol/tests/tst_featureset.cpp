/*
 * Checks two text forms: the comma-separated list of FeatureSet and the word-and-number form of
 * TypesafeIndex. A feature list is reduced to sorted, distinct names, and its written form must
 * read back as an equal set. An index is refused for a wrong word, a malformed number or one
 * beyond int, though blanks, a plus sign and leading zeros are accepted.
 */
#include "common/protocol/featureset.h"
#include "common/protocol/typesafeindex.h"

#include <QtTest>

class TestFeatureSet : public QObject
{
    Q_OBJECT

private slots:
    void textForm_data();
    void textForm();
    void membership();
    void addAndRemove();
    void longShuffledText();
    void threadIndexText_data();
    void threadIndexText();
};

void TestFeatureSet::textForm_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("written");
    QTest::addColumn<bool>("empty");

    QTest::newRow("duplicates") << "watches,cuda,watches" << "cuda,watches" << false;
    // Splitting empty text yields one empty name, so this set is not empty, while a
    // default-constructed one is. Both write an empty string, so the text cannot tell them apart.
    QTest::newRow("empty text holds one empty name") << "" << "" << false;
    // The empty name is kept once and sorts first, hence the leading comma.
    QTest::newRow("empty items") << "a,,b" << ",a,b" << false;
    QTest::newRow("blanks kept") << "a, b" << " b,a" << false;
}

void TestFeatureSet::textForm()
{
    QFETCH(QString, text);
    QFETCH(QString, written);
    QFETCH(bool, empty);
    const FeatureSet set(text);
    QCOMPARE(set.toString(), written);
    QCOMPARE(set.isEmpty(), empty);
    QCOMPARE(FeatureSet(set.toString()), set);
}

void TestFeatureSet::membership()
{
    const FeatureSet set(QStringLiteral("watches,pending breakpoints"));
    QVERIFY(set.contains(FEATURE_WATCHES));
    QVERIFY(set.contains(FEATURE_PENDING_BREAKPOINTS));
    QVERIFY(!set.contains(QStringLiteral("Watches")));
    QVERIFY(!set.contains(FEATURE_CUDA));
}

void TestFeatureSet::addAndRemove()
{
    FeatureSet set;
    QVERIFY(set.isEmpty());
    QCOMPARE(set.toString(), QString());
    set.add(FEATURE_CUDA);
    set.add(FEATURE_CHECKPOINTING);
    // Adding a name again changes nothing, so the single remove below is enough to take it out.
    set.add(FEATURE_CUDA);
    QCOMPARE(set.toString(), QStringLiteral("checkpointing,cuda"));
    set.remove(FEATURE_CUDA);
    set.remove(QStringLiteral("absent"));
    QCOMPARE(set.toString(), QStringLiteral("checkpointing"));
    set.clear();
    QVERIFY(set.isEmpty());
}

// A back end's list can be long and in any order; reading it must not take
// time that grows with the square of its length.
void TestFeatureSet::longShuffledText()
{
    QStringList names;
    // 7919 and 150000 share no factor, so each half of the loop visits every remainder once in
    // scattered order. The product reaches 2375692081, beyond a 32-bit int, hence qint64.
    for (int i = 0; i < 300000; ++i)
        names.append(QStringLiteral("f%1").arg((qint64(i) * 7919) % 150000)); // each name twice
    const FeatureSet set(names.join(QLatin1Char(',')));
    const QStringList written = set.toString().split(QLatin1Char(','));
    QCOMPARE(written.size(), 150000);
    QVERIFY(std::is_sorted(written.cbegin(), written.cend()));
    // Equal names would be neighbours in a sorted list, so this rules out duplicates only together
    // with the check before it.
    QVERIFY(std::adjacent_find(written.cbegin(), written.cend()) == written.cend());
    QVERIFY(set.contains(QStringLiteral("f0")));
    QVERIFY(set.contains(QStringLiteral("f149999")));
    QVERIFY(!set.contains(QStringLiteral("f150000")));
}

void TestFeatureSet::threadIndexText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("ok");
    QTest::newRow("3") << "ThreadIndex:3" << 3 << true;
    // A valid -1 gives the same value as a failed reading; only the flag separates them.
    QTest::newRow("-1") << "ThreadIndex:-1" << -1 << true;
    QTest::newRow("abc") << "ThreadIndex:abc" << -1 << false;
    QTest::newRow("wrong word") << "Thread:4" << -1 << false;
    QTest::newRow("three parts") << "ThreadIndex:1:2" << -1 << false;
    QTest::newRow("other kind") << "ThreadDebuggerId:4" << -1 << false;
    QTest::newRow("no number") << "ThreadIndex:" << -1 << false;
    QTest::newRow("no colon") << "ThreadIndex" << -1 << false;
    QTest::newRow("leading zeros") << "ThreadIndex:007" << 7 << true;
    QTest::newRow("nine digits") << "ThreadIndex:999999999" << 999999999 << true;
    QTest::newRow("largest") << "ThreadIndex:2147483647" << 2147483647 << true;
    QTest::newRow("too large") << "ThreadIndex:2147483648" << -1 << false;
    QTest::newRow("plus sign") << "ThreadIndex:+5" << 5 << true;
    QTest::newRow("blanks around") << "ThreadIndex: 5 " << 5 << true;
    QTest::newRow("digit then letter") << "ThreadIndex:5x" << -1 << false;
    // U+0665 is a digit in Unicode, but only ASCII digits are accepted.
    QTest::newRow("other digits") << QString::fromUtf8("ThreadIndex:\u0665") << -1 << false;
}

void TestFeatureSet::threadIndexText()
{
    QFETCH(QString, text);
    QFETCH(int, value);
    QFETCH(bool, ok);
    // Starting from the opposite of the expected result makes the test fail if fromString leaves
    // the flag unset.
    bool good = !ok;
    const auto index = TypesafeIndex<ThreadIndexTag>::fromString(text, &good);
    QCOMPARE(good, ok);
    QCOMPARE(index.value(), value);
    // Compared with the number and not the input, since 007 is written back as 7.
    if (ok)
        QCOMPARE(index.toString(), QStringLiteral("ThreadIndex:%1").arg(value));
    QCOMPARE(TypesafeIndex<ThreadDebuggerIdTag>(7).toString(), QStringLiteral("ThreadDebuggerId:7"));
}

QTEST_GUILESS_MAIN(TestFeatureSet)
#include "tst_featureset.moc"
