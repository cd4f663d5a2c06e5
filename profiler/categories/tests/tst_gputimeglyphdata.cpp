/*
 * Checks how stall-reason hits become a GPU glyph and how that glyph reads out as text. The
 * helpers in the unnamed namespace turn strings such as "sync=3" into counts, build an empty tree
 * that supplies the capacity, and fill a glyph sample by sample through setHits(), so the later
 * tests also rely on setHits() working. The details and tooltip tests compare HTML text, which
 * ties them to exact spacing, order and rounding. The remaining tests cover adding glyphs and
 * passing them through QVariant and clone(). The test class itself keeps no state.
 */
#include "profiler/categories/gpustallreasoncategoryphylum.h"
#include "profiler/categories/gputimeglyphdata.h"
#include "profiler/categories/gputimeglyphdatacategoryinfo.h"
#include "profiler/categories/multisamplegpupsvmodelrootitem.h"
#include "profiler/profile/words/lumnomenclature.h"

#include <QtTest>

#include <memory>

using SampleStalls = QMap<int, QString>;

namespace {

// Counts as "sync=3 other=1.5", by the reasons' XML names.
StallReasonCounts stalls(const QString &text)
{
    StallReasonCounts counts;
    for (const QString &word : text.split(' ', Qt::SkipEmptyParts)) {
        const int eq = word.indexOf('=');
        counts.set(GpuProfilerStallReason::fromXmlString(word.left(eq)),
                   word.mid(eq + 1).toDouble());
    }
    return counts;
}

// An empty tree that stands for the processes of a glyph's samples.
std::unique_ptr<MultiSampleGpuPSVModelRootItem> tree(int processes, int samples, bool cuda = true)
{
    // The last sample is given as an index, so one sample means the range 0 to 0 and no samples
    // means 0 to -1. The capacity follows from processes and range: 4 processes over 2 samples
    // have room for 8 hits.
    return std::make_unique<MultiSampleGpuPSVModelRootItem>(processes, cuda, QList<Sample *>(), 0,
                                                            samples - 1, nullptr);
}

// A glyph over the samples with a record per listed sample, as the merged
// tree makes them.
GpuTimeGlyphData glyph(int processes, int samples, const SampleStalls &perSample, bool cuda = true)
{
    const auto root = tree(processes, samples, cuda);
    GpuTimeGlyphData g;
    // The capacity is copied out as a number because the tree is destroyed on return.
    g.maximumPotentialHits = qint64(root->maximumPotentialGlobalHits());
    g.processCount = processes;
    g.cuda = cuda;
    g.samples = SparseArray<TimeGlyphHitCounts>(samples);
    // The keys are sample indices, and the tests keep them below samples. QMap walks them in
    // ascending order, however a row lists them.
    for (auto it = perSample.constBegin(); it != perSample.constEnd(); ++it) {
        TimeGlyphHitCounts &record = g.samples.findOrInsert(it.key(), -1);
        GpuTimeGlyphData::setHits(record, stalls(it.value()), root.get());
        // With 0 processes setHits() keeps the hits in the record but leaves it unset. Such a
        // record must not reach the totals, which toolTipLines() expects to stay unset and empty.
        if (!record.unset)
            g.totals += record;
    }
    return g;
}

QString font(const char *colour, const char *share)
{
    // A share of "%1" makes a template: the two-argument arg() replaces both markers in one pass,
    // so the inserted %1 survives for a later arg().
    return QStringLiteral("<font color=%1><strong>%2</strong></font> %").arg(colour, share);
}

QString para(const QString &text)
{
    // Empty text still gives a pair of tags, which is how the tooltip shows a missing heading or
    // missing lines.
    return "<p style=\"white-space: nowrap\">" + text + "</p>";
}

} // namespace

class tst_GpuTimeGlyphData : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls the private slots as tests, and one with a matching _data slot once per row.
    // The two names must pair up, or QFETCH finds no columns.
    void setHits_data();
    void setHits();
    void details_data();
    void details();
    void detailsTable();
    void heading_data();
    void heading();
    void toolTipLines();
    void toolTipWords();
    void adding();
    void variant();
};

void tst_GpuTimeGlyphData::setHits_data()
{
    QTest::addColumn<QString>("counts");
    QTest::addColumn<int>("processes");
    QTest::addColumn<QString>("expected");
    // No entries and nothing but zeros end the same way: no hits, unset, and a maximum of 0 in
    // spite of the 4 processes.
    QTest::newRow("no entries") << "" << 4 << "unset max 0";
    QTest::newRow("all zero") << "sync=0 other=0" << 4 << "unset max 0";
    // The maximum is the room in one sample, one hit per process. The 4.5 hits here exceed it and
    // are not cut.
    QTest::newRow("counts") << "sync=3 other=1.5" << 4
                            << "set rescaled=false, SYNC=3, OTHER=1.5 max 4";
    QTest::newRow("zero processes") << "sync=3" << 0 << "unset rescaled=false, SYNC=3 max 0";
    // Codes -1 and 14 are both unknown: the later one's count is kept.
    QTest::newRow("same category")
        << "unknown=2 invalid_last=5" << 2 << "set rescaled=false, UNKNOWN_REASON=5 max 2";
    // The expected value is text, so NaN can be checked; compared as a number it would differ from
    // itself.
    QTest::newRow("not a number") << "sync=nan" << 1 << "set rescaled=false, SYNC=nan max 1";
    QTest::newRow("negative") << "sync=-2" << 1 << "set rescaled=false, SYNC=-2 max 1";
}

void tst_GpuTimeGlyphData::setHits()
{
    QFETCH(QString, counts);
    QFETCH(int, processes);
    QFETCH(QString, expected);
    const auto root = tree(processes, 1);
    TimeGlyphHitCounts record;
    record.hits.insert(GpuStallReasonCategoryPhylum::instance().TEXTURE, 7); // replaced
    // Starts as true so that rescaled=false in the expected texts shows that setHits() resets it.
    // Rows without hits do not print the flag.
    record.rescaled = true;
    GpuTimeGlyphData::setHits(record, stalls(counts), root.get());
    const QString got = record.hits.isEmpty()
        ? QStringLiteral("%1 max %2").arg(record.unset ? "unset" : "set").arg(record.maxHits)
        : QStringLiteral("%1 %2 max %3")
              .arg(record.unset ? "unset" : "set", record.toString())
              .arg(record.maxHits);
    QCOMPARE(got, expected);
    // Without a tree there are no processes.
    GpuTimeGlyphData::setHits(record, stalls("sync=1"), nullptr);
    QVERIFY(record.unset);
}

void tst_GpuTimeGlyphData::details_data()
{
    QTest::addColumn<int>("processes");
    QTest::addColumn<int>("samples");
    QTest::addColumn<SampleStalls>("perSample");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<QString>("expected");
    using M = SampleStalls;
    // Each template gets its share before the parts are joined. Joined first, they would hold
    // several %1 markers, and one arg() would fill them with the same share.
    const QString selected = "Selected " + font("#e14dff", "%1");
    const QString sync = "Thread or memory barrier " + font("#7db3c9", "%1");
    const QString uncategorised = "Uncategorized " + font("#000000", "%1");
    QTest::newRow("whole") << 10 << 1 << M {{0, "none=6 sync=4"}} << 0 << -1
                           << selected.arg("60.0") + ",  " + sync.arg("40.0");
    // Invalid hits use up capacity, so nothing is left as uncategorised, yet they get no entry of
    // their own. In the next row 5 invalid and 5 selected hits fill the 10, and just the selected
    // 50.0 is listed.
    QTest::newRow("invalid only") << 10 << 1 << M {{0, "invalid=10"}} << 0 << -1 << "";
    QTest::newRow("invalid is categorised")
        << 10 << 1 << M {{0, "invalid=5 none=5"}} << 0 << -1 << selected.arg("50.0");
    // 99995 of 100000 leaves 0.005 %, which is still listed although it prints as 0.0. The next
    // row leaves 0.004 %, which is dropped, so the limit applies to the unrounded share.
    QTest::newRow("uncategorised 0.005")
        << 100000 << 1 << M {{0, "none=99995"}} << 0 << -1
        << selected.arg("100.0") + ",  " + uncategorised.arg("0.0");
    QTest::newRow("uncategorised 0.004")
        << 100000 << 1 << M {{0, "none=99996"}} << 0 << -1 << selected.arg("100.0");
    // The whole glyph decides which categories are listed, the range decides their shares: the
    // sync hits of sample 1 give an entry for sample 0 too, at 0.0.
    QTest::newRow("none in range") << 10 << 2 << M {{1, "sync=10"}} << 0 << 0
                                   << sync.arg("0.0") + ",  " + uncategorised.arg("100.0");
    // A last index of -1 runs to the final sample. The range is sample 1 alone with room for 10,
    // so 5 sync hits make 50.0, and Selected, found just in sample 0, shows 0.0.
    QTest::newRow("second of two")
        << 10 << 2 << M {{0, "none=10"}, {1, "sync=5"}} << 1 << -1
        << selected.arg("0.0") + ",  " + sync.arg("50.0") + ",  " + uncategorised.arg("50.0");
    // Without capacity there is nothing to divide by, so the text is empty. The same holds for no
    // samples.
    QTest::newRow("no processes") << 0 << 2 << M {{0, "sync=5"}} << 0 << -1 << "";
    QTest::newRow("no samples") << 10 << 0 << M {} << 0 << -1 << "";
    // Counts that are not numbers or negative show no share of their own.
    QTest::newRow("odd counts") << 10 << 1 << M {{0, "sync=nan none=-3 other=5"}} << 0 << -1
                                << "Other " + font("#c0c0c0", "50.0") + ",  "
            + uncategorised.arg("50.0");
}

void tst_GpuTimeGlyphData::details()
{
    QFETCH(int, processes);
    QFETCH(int, samples);
    QFETCH(SampleStalls, perSample);
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(QString, expected);
    const GpuTimeGlyphData g = glyph(processes, samples, perSample);
    // A baseline is not compared.
    const GpuTimeGlyphData other = glyph(10, 1, {{0, "other=10"}});
    QCOMPARE(g.detailsString(false, first, last, &other, 0, -1), expected);
}

void tst_GpuTimeGlyphData::detailsTable()
{
    const GpuTimeGlyphData g = glyph(10, 1, {{0, "mem_dep=5"}});
    // The two rows are laid out differently: the category row has align attributes and a space
    // before the strong tag, the uncategorised row has neither.
    QCOMPARE(g.detailsString(true, 0, -1, nullptr, 0, 0),
             "<tr><td align=\"left\">Memory dependency </td><td align=\"right\"><font "
             "color=#ec4040> <strong>50.0</strong></font> %</td></tr>\n<tr><td>Uncategorized "
             "</td><td><font color=#000000><strong>50.0</strong></font> %</td></tr>");
}

void tst_GpuTimeGlyphData::heading_data()
{
    // The source is a plain number that heading() casts, so a value like 7 can be passed as well.
    QTest::addColumn<int>("source");
    QTest::addColumn<bool>("cuda");
    QTest::addColumn<QString>("words");
    QTest::newRow("line") << 0 << true << "warps were active on this line.";
    QTest::newRow("block") << 1 << true << "warps were active in this block.";
    QTest::newRow("function") << 2 << true << "warps were active for this kernel.";
    QTest::newRow("program") << 3 << true << "warps were active.";
    QTest::newRow("line, no CUDA") << 0 << false << "GPU was active on this line.";
    QTest::newRow("block, no CUDA") << 1 << false << "GPU was active in this block.";
    // Not just the subject changes without CUDA: this row reads "in this kernel", the CUDA row
    // "for this kernel".
    QTest::newRow("function, no CUDA") << 2 << false << "GPU was active in this kernel.";
    QTest::newRow("program, no CUDA") << 3 << false << "GPU was active.";
    QTest::newRow("stack view row") << 4 << true << "";
    QTest::newRow("other source") << 7 << true << "";
}

void tst_GpuTimeGlyphData::heading()
{
    QFETCH(int, source);
    QFETCH(bool, cuda);
    QFETCH(QString, words);
    // 5 of 10 possible hits make 50.00%, and at 1000 per hit they read as 5.00s. The lines split
    // this into 4 selected hits, 40.00%, and 1 sync hit, 10.00%.
    const GpuTimeGlyphData g = glyph(10, 1, {{0, "none=4 sync=1"}}, cuda);
    const QString tip = g.getToolTip(nullptr, 1000, TimeDisplayMode::Percentage,
                                     TimeGlyphData::ToolTipSource(source));
    const QString heading = words.isEmpty()
        ? QString()
        : "<strong>50.00%</strong> of the time (<strong>5.00s</strong>), " + words;
    const QString lines = "<font color=#e14dff><strong>40.00%</strong></font> of the time "
                          "(<strong>4.00s</strong>), warps were selected for issue (not "
                          "actually stalled).<br/><font color=#7db3c9><strong>10.00%</strong>"
                          "</font> of the time (<strong>1.00s</strong>), warps were waiting at "
                          "<tt>__syncthreads()</tt> or at a memory barrier";
    // Without CUDA the stall reasons are not known: no lines.
    QCOMPARE(tip, para(heading) + para(cuda ? lines : QString()));
}

void tst_GpuTimeGlyphData::toolTipLines()
{
    // Invalid hits count in the heading but get no line.
    const GpuTimeGlyphData g = glyph(4, 2, {{0, "invalid=2"}, {1, "dropped=1"}});
    // Seconds mode puts the time first and the share in brackets. 4 processes over 2 samples have
    // room for 8, so the 1 dropped hit is 12.50%.
    const QString tip
        = g.getToolTip(nullptr, 1000, TimeDisplayMode::Seconds, TimeGlyphData::StackViewRow);
    QCOMPARE(tip,
             para(QString())
                 + para("<font color=#c0c0c0><strong>1.00s</strong></font> of the time "
                        "(<strong>12.50%</strong>), warps were from samples that were "
                        "dropped (not collected) by hardware due to backpressure/overflow"));
    // The same glyph with a heading: 2 invalid hits and 1 dropped hit are 3 of 8, or 37.50%.
    const QString program
        = g.getToolTip(nullptr, 1000, TimeDisplayMode::Seconds, TimeGlyphData::Program);
    QVERIFY2(program.startsWith(para("<strong>3.00s</strong> of the time (<strong>37.50%"
                                     "</strong>), warps were active.")),
             qPrintable(program));
    // A stack-view row without CUDA: two empty paragraphs.
    const GpuTimeGlyphData quiet = glyph(4, 2, {{0, "sync=2"}}, false);
    QCOMPARE(
        quiet.getToolTip(nullptr, 1000, TimeDisplayMode::Percentage, TimeGlyphData::StackViewRow),
        para(QString()) + para(QString()));
    // No capacity: nothing at all.
    const GpuTimeGlyphData none = glyph(0, 2, {{0, "sync=2"}});
    QCOMPARE(none.getToolTip(nullptr, 1000, TimeDisplayMode::Percentage, TimeGlyphData::Line),
             QString());
    QVERIFY(none.totals.unset);
    QVERIFY(none.totals.hits.isEmpty());
}

void tst_GpuTimeGlyphData::toolTipWords()
{
    const GpuTimeGlyphData g = glyph(2, 1, {{0, "sync=1"}});
    // A new nomenclature says "of the program", one without the whole run selected "of the
    // selected timeline region", and a null pointer, as in the tests above, gives "of the time".
    LUMNomenclature words;
    QVERIFY(g.getToolTip(&words, 1000, TimeDisplayMode::Percentage, TimeGlyphData::Program)
                .startsWith(para("<strong>50.00%</strong> of the program (<strong>1.00s</strong>)"
                                 ", warps were active.")));
    words.setWholeRunSelected(false);
    const QString tip
        = g.getToolTip(&words, 1000, TimeDisplayMode::Percentage, TimeGlyphData::Program);
    // Heading and lines each insert the phrase, so both are checked.
    QVERIFY(tip.contains("of the selected timeline region (<strong>1.00s</strong>), warps were "
                         "active."));
    QVERIFY(tip.contains("</font> of the selected timeline region (<strong>1.00s</strong>), "
                         "warps were waiting at"));
}

void tst_GpuTimeGlyphData::adding()
{
    GpuTimeGlyphData a = glyph(2, 2, {{0, "sync=1"}});
    GpuTimeGlyphData b = glyph(3, 2, {{1, "other=2"}}, false);
    GpuTimeGlyphData sum = a;
    sum += b;
    QCOMPARE(sum.processCount, qint64(5));
    // One CUDA glyph is enough: a is one, b is not.
    QVERIFY(sum.cuda);
    QCOMPARE(sum.totals.totalHits(), 3.0f);
    QCOMPARE(sum.samples.at(1).hits.value(GpuStallReasonCategoryPhylum::instance().OTHER), 2.0f);
    // Into an empty glyph, and a glyph onto itself.
    GpuTimeGlyphData empty;
    empty += b;
    QCOMPARE(empty.processCount, qint64(3));
    // b's flag is not copied into the empty glyph, which ends up as CUDA although b is not.
    QVERIFY(empty.cuda);
    QCOMPARE(empty.maximumPotentialHits, b.maximumPotentialHits);
    // Source and target are one object here, so += must cope with reading what it changes: 2 + 2
    // gives 4.
    a += a;
    QCOMPARE(a.processCount, qint64(4));
}

void tst_GpuTimeGlyphData::variant()
{
    // Three processes and a false flag differ from what an empty glyph would give, so a value lost
    // on the way shows up.
    GpuTimeGlyphData g = glyph(3, 2, {{0, "sync=1"}}, false);
    const QVariant v = g;
    QCOMPARE(QString::fromLatin1(v.typeName()), QStringLiteral("GpuTimeGlyphData"));
    QCOMPARE(QMetaType::type("GpuTimeGlyphData"), v.userType());
    const GpuTimeGlyphData back = v.value<GpuTimeGlyphData>();
    QCOMPARE(back.processCount, qint64(3));
    QVERIFY(!back.cuda);
    QCOMPARE(back.totals.totalHits(), 1.0f);
    // The caller owns what clone() returns, hence the unique_ptr. The cast then shows that the
    // copy has kept its derived type behind the base pointer.
    std::unique_ptr<TimeGlyphData> copy(g.clone());
    const auto *gpu = dynamic_cast<GpuTimeGlyphData *>(copy.get());
    QVERIFY(gpu);
    QCOMPARE(gpu->processCount, qint64(3));
    // Both are compared by address: copies refer to the one shared instance.
    QCOMPARE(copy->categoryInfo(), &GpuTimeGlyphDataCategoryInfo::instance());
    QCOMPARE(&copy->categories(), &GpuStallReasonCategoryPhylum::instance());
}

// Runs the tests without an application object. The moc include after it is needed because a class
// with Q_OBJECT is defined in a .cpp file.
QTEST_APPLESS_MAIN(tst_GpuTimeGlyphData)

#include "tst_gputimeglyphdata.moc"
