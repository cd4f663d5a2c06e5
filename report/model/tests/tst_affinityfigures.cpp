/*
 * Feeds hand-built exemplars and comments straight into the affinity functions, so that each
 * expected figure can be worked out on paper; one test goes through a generated profile instead.
 * Exemplars are folded into weighted means, and comments become numbered advice rows. The tests
 * share no state and can run in any order. Missing data is expected to surface as NaN, and as
 * "nan" in the text, not as zero.
 */
#include "report/model/affinityfigures.h"

#include "testing/profilegenerator.h"

#include <QtTest>

#include <cmath>

using gauge::AffinityExemplarFigures;
using gauge::ThreadAffinityFigures;

namespace {

class NamedComment : public ThreadAffinityComment
{
public:
    NamedComment(ThreadAffinityCommentCategory category, const QString &text)
        : ThreadAffinityComment(category), m_text(text)
    {
    }
    QString friendlyComment() const override { return m_text; }

private:
    QString m_text;
};

ThreadAffinityCommentPtr comment(ThreadAffinityCommentCategory category, const QString &text)
{
    return ThreadAffinityCommentPtr(new NamedComment(category, text));
}

// The two per-thread ratios are the same for each exemplar, so their weighted means equal 1.5 and
// 2 whatever the weights. Only the weight, the bound proportion and the core counts differ between
// cases.
AffinityExemplarFigures exemplar(int weight, double bound, int withBindings, int logical,
                                 int physical = 16)
{
    AffinityExemplarFigures x;
    x.affinityWeight = weight;
    x.proportionBound = bound;
    x.logicalCoresWithBindings = withBindings;
    x.logicalCores = logical;
    x.threadsPerUsedLogicalCore = 1.5;
    x.logicalCoresPerThread = 2;
    x.physicalCores = physical;
    return x;
}

const QString Consult
    = QStringLiteral("Consult Tavrel LUM's Thread Affinity Advisor dialog for more details.");

} // namespace

class TestAffinityFigures : public QObject
{
    Q_OBJECT

private slots:
    void oneExemplar();
    void weightedMeans();
    void noExemplars();
    void profileWithoutData();
    void advice_data();
    void advice();
};

void TestAffinityFigures::oneExemplar()
{
    // Three similar nodes besides the exemplar's own.
    const ThreadAffinityFigures f = gauge::accumulateAffinityFigures({exemplar(4, 0.5, 16, 32)});
    // A single exemplar's weight cancels out: 0.5 becomes 50 percent, and the text says 16 of 32
    // cores, not four times that.
    QCOMPARE(f.boundLogicalCorePercent, 50.0);
    QCOMPARE(f.boundLogicalCoreString, QStringLiteral("(16 of 32 cores utilized)"));
    QCOMPARE(f.meanComputeThreadsPerUsedLogicalCore, 1.5);
    QCOMPARE(f.meanLogicalCoresPerComputeThread, 2.0);
    QCOMPARE(f.meanLogicalCoresPerPhysicalCore, 2.0);
}

void TestAffinityFigures::weightedMeans()
{
    // (1 * 1 + 3 * 0) / (1 + 3) = 0.25, so 25 percent; an unweighted mean would give 50.
    QCOMPARE(gauge::accumulateAffinityFigures({exemplar(1, 1, 3, 8), exemplar(3, 0, 3, 8)})
                 .boundLogicalCorePercent,
             25.0);
    // Equal weights give (3 + 4) / 2 = 3.5 cores, and the text keeps the fraction.
    QCOMPARE(gauge::accumulateAffinityFigures({exemplar(1, 1, 3, 8), exemplar(1, 1, 4, 8)})
                 .boundLogicalCoreString,
             QStringLiteral("(3.5 of 8 cores utilized)"));
    // No physical cores: stored as it comes.
    QVERIFY(std::isinf(
        gauge::accumulateAffinityFigures({exemplar(1, 1, 3, 8, 0)}).meanLogicalCoresPerPhysicalCore));
}

void TestAffinityFigures::noExemplars()
{
    const ThreadAffinityFigures f = gauge::accumulateAffinityFigures({});
    // NaN compares unequal to itself, hence isnan instead of a comparison with an expected value.
    QVERIFY(std::isnan(f.boundLogicalCorePercent));
    QVERIFY(std::isnan(f.meanComputeThreadsPerUsedLogicalCore));
    QVERIFY(std::isnan(f.meanLogicalCoresPerComputeThread));
    QVERIFY(std::isnan(f.meanLogicalCoresPerPhysicalCore));
    QCOMPARE(f.boundLogicalCoreString, QStringLiteral("(nan of nan cores utilized)"));
    QVERIFY(f.comments.isEmpty());
}

void TestAffinityFigures::profileWithoutData()
{
    const auto profile = ProfileGenerator::profile(ProfileGenerator::Options());
    for (const bool withSection : {false, true}) {
        const ThreadAffinityFigures f = gauge::threadAffinityFigures(*profile, withSection);
        QVERIFY(std::isnan(f.boundLogicalCorePercent));
        QCOMPARE(f.boundLogicalCoreString, QStringLiteral("(nan of nan cores utilized)"));
        QVERIFY(f.comments.isEmpty());
    }
}

void TestAffinityFigures::advice_data()
{
    QTest::addColumn<int>("comments");
    QTest::addColumn<int>("maxNumber");
    QTest::addColumn<QStringList>("expected");

    // The closing Consult row uses up one of the maxNumber slots. Six comments in five slots leave
    // room for four, and both "i" comments are dropped first.
    QTest::newRow("3 in 5") << 3 << 5 << QStringList {"e0", "w1", "i2", Consult};
    QTest::newRow("6 in 5") << 6 << 5 << QStringList {"e0", "e3", "w1", "w4", Consult};
    // A single slot could hold nothing but the Consult row, which is not given without a comment
    // before it.
    QTest::newRow("1 slot") << 3 << 1 << QStringList();
    QTest::newRow("2 slots") << 3 << 2 << QStringList {"e0", Consult};
    QTest::newRow("none") << 0 << 5 << QStringList();
}

void TestAffinityFigures::advice()
{
    QFETCH(int, comments);
    QFETCH(int, maxNumber);
    QFETCH(QStringList, expected);
    QVector<ThreadAffinityCommentPtr> list;
    // Comment i has category i mod 3 and the text of its category's letter.
    for (int i = 0; i < comments; ++i) {
        // The cast relies on the category values 0, 1 and 2 matching the letters e, w and i:
        // comment 4 has 4 % 3 = 1 and reads "w4".
        const auto category = ThreadAffinityCommentCategory(i % 3);
        const char letter = "ewi"[i % 3];
        list << comment(category, QStringLiteral("%1%2").arg(QLatin1Char(letter)).arg(i));
    }
    // Reversed, the list starts with the least urgent category, so the expected order has to come
    // from affinityAdvice itself.
    std::reverse(list.begin(), list.end());
    const QVector<QPair<int, QString>> stored = gauge::affinityAdvice(list, maxNumber);
    // Compared before the loop, because a failure returns here and keeps expected.at(i) within
    // range.
    QCOMPARE(stored.size(), expected.size());
    for (int i = 0; i < stored.size(); ++i) {
        QCOMPARE(stored.at(i).first, i + 1);
        if (expected.at(i) != Consult) {
            // Equal categories may come in either order.
            QCOMPARE(stored.at(i).second.at(0), expected.at(i).at(0));
        } else {
            QCOMPARE(stored.at(i).second, Consult);
        }
    }
}

QTEST_GUILESS_MAIN(TestAffinityFigures)
#include "tst_affinityfigures.moc"
