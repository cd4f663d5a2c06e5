/*
 * Checks the glyph data behind a CPU time display, from filling a record with hits to the text
 * shown for it. Most tests build their data with glyph, which turns short count texts into sample
 * records and adds them to the totals, and then compare the generated HTML piece by piece.
 * Percentages are taken of the potential hits, samples times height, so the chosen heights make
 * the expected figures easy to work out. Other tests cover adding glyphs together, carrying one in
 * a QVariant, and input with no capacity, no samples or hits that are not numbers.
 */
#include "profiler/categories/applicationactivitycategoryphylum.h"
#include "profiler/categories/cputimeglyphdatacategoryinfo.h"
#include "profiler/categories/cputimeglyphdata.h"
#include "profiler/categories/hitcounts.h"
#include "profiler/profile/words/lumnomenclature.h"
#include "testing/guiapplicationtestmain.h"
#include "testing/hitcountstext.h"

#include <QtTest>

#include <memory>

using SampleCounts = QMap<int, QString>;

namespace {

const ApplicationActivityCategoryPhylum &p()
{
    return ApplicationActivityCategoryPhylum::instance();
}

// A glyph with one record per listed sample, filled from counts text with
// the identity scaling of the given height.
CpuTimeGlyphData glyph(int samples, qint64 height, const QMap<int, QString> &counts)
{
    CpuTimeGlyphData g;
    g.samples = SparseArray<TimeGlyphHitCounts>(samples);
    // The capacity that percentages refer to: 2 samples of height 10 give 20, so 4 hits read as
    // 20.0 %.
    g.maximumPotentialHits = samples * height;
    const HitCountsScaling scaling(p(), height);
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it) {
        // The reference is used only until the next insertion, which may move the records.
        TimeGlyphHitCounts &record = g.samples.findOrInsert(it.key(), -1);
        CpuTimeGlyphData::setSelfAndChildHits(record, HitCountsText::counts(p(), it.value()),
                                              scaling);
        // The totals are kept apart from the samples and have to be added by hand; a record
        // changed later would not show up in them.
        g.totals += record;
    }
    return g;
}

QString font(const char *colour, const char *share)
{
    // Both values go in together, so a share of "%1" survives as a placeholder that details_data
    // fills in later.
    return QStringLiteral("<font color=%1><strong>%2</strong></font> %").arg(colour, share);
}

} // namespace

class tst_CpuTimeGlyphData : public QObject
{
    Q_OBJECT

private slots:
    void setHits_data();
    void setHits();
    void adding();
    void details_data();
    void details();
    void detailsTable();
    void toolTip();
    void rescaledNote();
    void noSamples();
    void notANumber();
    void variant();
};

void tst_CpuTimeGlyphData::setHits_data()
{
    QTest::addColumn<QString>("counts");
    QTest::addColumn<int>("maxHits");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("expected");
    // Mode 0 takes the self counts and mode 1 the self and child counts. Mode 5 is neither: the
    // record counts as set but holds no hits. Without height or without hits the record stays
    // unset with a maximum of 0, even where the scaling has height 8.
    QTest::newRow("no height") << "A NONE=3; self 3/0 NONE" << 0 << 1 << "unset max 0";
    QTest::newRow("all zero") << "A NONE=0; self 0/0 NONE" << 8 << 1 << "unset max 0";
    // Self 1/1 is one active and one sleeping hit of NONE. The active hit stays under NONE while
    // the sleeping one is recorded as UNSPECIFIED_SLEEPING.
    QTest::newRow("self") << "A NONE=3 OMP=2; S NONE=1; self 1/1 NONE" << 8 << 0
                          << "rescaled=false, NONE=1, UNSPECIFIED_SLEEPING=1 max 8";
    QTest::newRow("self and child") << "A NONE=3 OMP=2; S NONE=1; self 1/1 NONE" << 8 << 1
                                    << "rescaled=false, NONE=3, OMP=2, UNSPECIFIED_SLEEPING=1 max 8";
    QTest::newRow("other mode") << "A NONE=3; self 3/0 NONE" << 8 << 5 << "rescaled=false max 8";
}

void tst_CpuTimeGlyphData::setHits()
{
    QFETCH(QString, counts);
    QFETCH(int, maxHits);
    QFETCH(int, mode);
    QFETCH(QString, expected);
    TimeGlyphHitCounts record;
    // Planted so that a call which adds to the record, instead of replacing its contents, is
    // caught.
    record.hits.insert(p().PTHREAD_SYNC, 7); // replaced
    CpuTimeGlyphData::setHits(record, HitCountsText::counts(p(), counts),
                              HitCountsScaling(p(), maxHits), TimeGlyphMode::Enum(mode));
    const QString got = record.unset ? QStringLiteral("unset max %1").arg(record.maxHits)
                                     : QStringLiteral("%1 max %2").arg(record.toString()).arg(record.maxHits);
    QCOMPARE(got, expected);
    if (record.unset)
        QVERIFY(record.hits.isEmpty());
}

void tst_CpuTimeGlyphData::adding()
{
    CpuTimeGlyphData empty;
    CpuTimeGlyphData a = glyph(2, 4, {{0, "A NONE=2"}});
    a.dataScope = DataScope::OpenMP;
    a.threadType = 3;
    a.totalChildHits = 1.5f;
    a.selfHits = 0.5f;
    // Adding to an empty glyph takes over the scope and thread type of the other one; its
    // potential hits are 2 samples * 4 = 8.
    empty += a;
    QCOMPARE(empty.dataScope, DataScope::OpenMP);
    QCOMPARE(empty.threadType, 3);
    QCOMPARE(empty.totalChildHits, 1.5f);
    QCOMPARE(empty.selfHits, 0.5f);
    QCOMPARE(empty.maximumPotentialHits, qint64(8));

    CpuTimeGlyphData b = glyph(2, 4, {{1, "A OMP=1"}});
    b.threadType = 3;
    b.totalChildHits = 1;
    CpuTimeGlyphData sum = a;
    sum += b;
    QCOMPARE(sum.threadType, 3);
    QCOMPARE(sum.totalChildHits, 2.5f);
    QCOMPARE(sum.dataScope, DataScope::OpenMP);
    QCOMPARE(sum.totals.totalHits(), 3.0f);
    // Equal thread types are kept in a sum. Different ones, here 3 and 4, give 0.
    b.threadType = 4;
    sum += b;
    QCOMPARE(sum.threadType, 0);
    const CpuTimeGlyphData before = sum;
    sum += CpuTimeGlyphData();
    QCOMPARE(sum.totalChildHits, before.totalChildHits);
    QCOMPARE(sum.threadType, before.threadType);
}

void tst_CpuTimeGlyphData::details_data()
{
    QTest::addColumn<int>("samples");
    QTest::addColumn<int>("height");
    QTest::addColumn<QMap<int, QString>>("counts");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<QMap<int, QString>>("baseline");
    QTest::addColumn<QString>("expected");
    using M = QMap<int, QString>;
    // The "%1" stays in the text as a placeholder for the share, which each row fills in with arg.
    const QString none = "Main thread compute " + font("#50dc50", "%1");
    const QString uncategorised = ",  Uncategorized " + font("#000000", "%1");
    QTest::newRow("whole") << 1 << 10000 << M{{0, "A NONE=6000 OMP=4000"}} << 0 << -1 << M{}
                           << none.arg("60.0") + ",  OpenMP " + font("#ff8000", "40.0");
    // The range covers sample 0 only, while the hits are in sample 1. The category is still
    // listed, with 0.0, and the whole capacity of the range is uncategorized.
    QTest::newRow("none in range") << 2 << 10000 << M{{1, "A NONE=10000"}} << 0 << 0 << M{}
                                   << none.arg("0.0") + uncategorised.arg("100.0");
    // Categories of one family are merged into a single item: 3000 + 7000 of 10000 hits.
    QTest::newRow("one family item") << 1 << 10000 << M{{0, "A IO_READ=3000 IO_WRITE=7000"}} << 0
                                     << -1 << M{} << "File I/O " + font("#ff8c14", "100.0");
    // These two rows enclose the limit for mentioning the rest. A remainder of 0.005 % is listed,
    // though it prints as 0.0, and one of 0.004 % is left out.
    QTest::newRow("uncategorised 0.005") << 1 << 100000 << M{{0, "A NONE=99995"}} << 0 << -1
                                         << M{} << none.arg("100.0") + uncategorised.arg("0.0");
    QTest::newRow("uncategorised 0.004") << 1 << 100000 << M{{0, "A NONE=99996"}} << 0 << -1
                                         << M{} << none.arg("100.0");
    QTest::newRow("same as baseline") << 1 << 10000 << M{{0, "A NONE=10000"}} << 0 << -1
                                      << M{{0, "A NONE=10000"}} << none.arg("100.0");
    // 50.04 against 50.00 differs by 0.04, which would print as 0.0 at one decimal, so no
    // difference is shown.
    QTest::newRow("0.04 shows none") << 1 << 10000 << M{{0, "A NONE=5004 OMP=4996"}} << 0 << -1
                                     << M{{0, "A NONE=5000 OMP=5000"}}
                                     << none.arg("50.0") + ",  OpenMP " + font("#ff8000", "50.0");
    QTest::newRow("+2.5 and -2.5") << 1 << 10000 << M{{0, "A NONE=5250 OMP=4750"}} << 0 << -1
                                   << M{{0, "A NONE=5000 OMP=5000"}}
                                   << none.arg("52.5") + " (<strong>+2.5</strong> %),  OpenMP "
                                          + font("#ff8000", "47.5") + " (<strong>-2.5</strong> %)";
    // A category that only the baseline has is still listed, at 0.0, so that its loss of 50.0 can
    // be seen.
    QTest::newRow("only in baseline") << 1 << 10000 << M{{0, "A NONE=10000"}} << 0 << -1
                                      << M{{0, "A NONE=5000 OMP=5000"}}
                                      << none.arg("100.0") + " (<strong>+50.0</strong> %),  OpenMP "
                                             + font("#ff8000", "0.0") + " (<strong>-50.0</strong> %)";
    // A height of 0 makes the capacity 0, and the text is empty instead of the result of a
    // division by zero.
    QTest::newRow("no potential hits") << 1 << 0 << M{} << 0 << -1 << M{} << "";
}

void tst_CpuTimeGlyphData::details()
{
    QFETCH(int, samples);
    QFETCH(int, height);
    // QFETCH is a macro and would split QMap<int, QString> at its comma, hence the alias for the
    // type.
    QFETCH(SampleCounts, counts);
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(SampleCounts, baseline);
    QFETCH(QString, expected);
    const CpuTimeGlyphData g = glyph(samples, height, counts);
    const CpuTimeGlyphData base = glyph(1, 10000, baseline);
    // An empty baseline map means no baseline at all and is passed as a null pointer, not as a
    // glyph without hits.
    QCOMPARE(g.detailsString(false, first, last, baseline.isEmpty() ? nullptr : &base, 0, -1),
             expected);
}

void tst_CpuTimeGlyphData::detailsTable()
{
    // 50 and 40 of 100 hits give the shares 50.0 and 40.0 and the difference +10.0. The other 50
    // hits of capacity form the uncategorized row, which has no baseline column.
    const CpuTimeGlyphData g = glyph(1, 100, {{0, "A NONE=50"}});
    const CpuTimeGlyphData base = glyph(1, 100, {{0, "A NONE=40"}});
    const QString table = g.detailsString(true, 0, -1, &base, 0, -1);
    const QStringList rows = table.split('\n');
    QCOMPARE(rows.size(), 2);
    QVERIFY2(rows[0].startsWith("<tr><td></td><td>Main thread compute:&nbsp;&nbsp;&nbsp;</td>"
                                "<td align=\"right\"><font color=#50dc50><strong>50.0</strong>"
                                "</font> %</td>"),
             qPrintable(rows[0]));
    QVERIFY(rows[0].contains("<strong>40.0</strong> %</font></td>"));
    QVERIFY(rows[0].endsWith("&nbsp;&nbsp;&nbsp;<strong>+10.0</strong> %</td></tr>"));
    QCOMPARE(rows[1], "<tr><td>Uncategorized </td><td>" + font("#000000", "50.0") + "</td></tr>");
}

void tst_CpuTimeGlyphData::toolTip()
{
    // With a capacity of 10, the 5 child hits, 2 self hits and 4 hits of NONE become 50, 20 and 40
    // percent. The 1000 passed below makes one hit count as one second.
    CpuTimeGlyphData g = glyph(1, 10, {{0, "A NONE=4"}});
    g.totalChildHits = 5;
    g.selfHits = 2;
    const QString tip = g.getToolTip(nullptr, 1000, TimeDisplayMode::Percentage,
                                     TimeGlyphData::Function);
    QVERIFY2(tip.startsWith("<span style=\"white-space: nowrap\"><strong>50.00%</strong> of time "
                            "(<strong>5.00s</strong>) in functions called from this function"
                            "</span><br/><span style=\"white-space: nowrap\"><strong>20.00%"
                            "</strong> of time (<strong>2.00s</strong>) executing instructions in "
                            "this function</span><br/>"),
             qPrintable(tip));
    QVERIFY(tip.endsWith("<strong>40.00%</strong></font> of the time (<font color=#50dc50><strong>"
                         "4.00s</strong></font>) was in normal code on the main thread</span>"));
    // A stack-view row has no header.
    const QString row = g.getToolTip(nullptr, 1000, TimeDisplayMode::Percentage,
                                     TimeGlyphData::StackViewRow);
    QVERIFY(row.startsWith("<span style=\"white-space: nowrap\"><font color=#50dc50>"));
    LUMNomenclature words;
    words.setCoreTimes(true);
    QVERIFY(g.getToolTip(&words, 1000, TimeDisplayMode::Percentage, TimeGlyphData::Line)
                .contains("of total core time (<strong>5.00s</strong>) in functions called from "
                          "this line"));
    // No hits anywhere: empty.
    CpuTimeGlyphData quiet = glyph(1, 10, {});
    QCOMPARE(quiet.getToolTip(nullptr, 1000, TimeDisplayMode::Percentage,
                              TimeGlyphData::StackViewRow),
             QString());
    // The glyph still has hits here, but without capacity there is nothing to take a share of.
    g.maximumPotentialHits = 0;
    QCOMPARE(g.getToolTip(nullptr, 1000, TimeDisplayMode::Percentage, TimeGlyphData::Program),
             QString());
    // Hits that are not numbers show nothing rather than "nan".
    CpuTimeGlyphData odd = glyph(1, 10, {});
    odd.selfHits = std::numeric_limits<float>::quiet_NaN();
    odd.totalChildHits = std::numeric_limits<float>::quiet_NaN();
    QCOMPARE(odd.getToolTip(nullptr, 1000, TimeDisplayMode::Percentage, TimeGlyphData::Block),
             QString());
}

void tst_CpuTimeGlyphData::rescaledNote()
{
    // Built by hand because glyph uses an identity scaling, which marks no record as rescaled. One
    // such record among 4 samples gives 25.00 %. Its height of 12 is above the 10 that each sample
    // has on average in the capacity of 40.
    CpuTimeGlyphData g;
    g.samples = SparseArray<TimeGlyphHitCounts>(4);
    g.maximumPotentialHits = 40;
    TimeGlyphHitCounts &record = g.samples.findOrInsert(2, -1);
    record.hits.insert(p().NONE, 12);
    record.maxHits = 12;
    record.rescaled = true;
    record.unset = false;
    g.totals.unset = false;
    const QString tip = g.getToolTip(nullptr, 1000, TimeDisplayMode::Percentage,
                                     TimeGlyphData::StackViewRow);
    QVERIFY2(tip.startsWith("<p style='white-space:pre;'><br/><font color=red><strong>25.00"
                            "</strong></font>% (<i>1 / 4</i>) of the samples shown in the time "
                            "glyph have been rescaled"),
             qPrintable(tip));
}

void tst_CpuTimeGlyphData::noSamples()
{
    // Capacity but no samples: no 0/0 share anywhere.
    CpuTimeGlyphData g;
    g.maximumPotentialHits = 100;
    g.totals.unset = false;
    // The totals do hold hits, so it is the lack of samples alone that has to keep the details
    // empty.
    g.totals.hits.insert(p().NONE, 10);
    QCOMPARE(g.detailsString(false, 0, -1, nullptr, 0, -1), QString());
    QVERIFY(!g.getToolTip(nullptr, 10, TimeDisplayMode::Percentage, TimeGlyphData::Line)
                 .contains("nan"));
}

void tst_CpuTimeGlyphData::notANumber()
{
    // Hits that are not numbers are never shown as "nan".
    const float nan = std::numeric_limits<float>::quiet_NaN();
    CpuTimeGlyphData g = glyph(2, 10, {{0, "A NONE=4"}});
    TimeGlyphHitCounts &odd = g.samples.findOrInsert(1, -1);
    odd.unset = false;
    odd.maxHits = 10;
    odd.hits.insert(p().OMP, nan);
    // The NaN is carried into the totals as well, so text made from either the samples or the
    // totals is put to the test.
    g.totals += odd;
    for (bool table : {false, true}) {
        // The glyph serves as its own baseline, which brings the NaN into the differences too. The
        // valid 4 hits of 20 still have to appear as 20.0.
        const QString text = g.detailsString(table, 0, -1, &g, 0, -1);
        QVERIFY2(!text.contains("nan"), qPrintable(text));
        QVERIFY(text.contains("20.0"));
    }
    QVERIFY(!g.getToolTip(nullptr, 10, TimeDisplayMode::Percentage, TimeGlyphData::Line)
                 .contains("nan"));
}

void tst_CpuTimeGlyphData::variant()
{
    const CpuTimeGlyphData g = glyph(2, 4, {{0, "A NONE=2"}});
    const QVariant v = g;
    QCOMPARE(QMetaType::typeName(v.userType()), "CpuTimeGlyphData");
    QCOMPARE(v.value<CpuTimeGlyphData>().totals.totalHits(), 2.0f);
    // The clone belongs to the caller, hence the unique_ptr. It is examined through the base class
    // to show that the virtual calls still reach the CPU glyph's own category data.
    std::unique_ptr<TimeGlyphData> copy(g.clone());
    QCOMPARE(copy->numSamples(), 2);
    QCOMPARE(copy->categoryInfo(), &CpuTimeGlyphDataCategoryInfo::instance());
    // Addresses are compared, since the phylum has to be the shared instance itself. The cast is
    // there because QCOMPARE wants both sides to have the same type.
    QCOMPARE(&copy->categories(), static_cast<const CategoryPhylum *>(&p()));
}

GUI_APPLICATION_TEST_MAIN(tst_CpuTimeGlyphData)
#include "tst_cputimeglyphdata.moc"
