/*
 * Checks the glyph data kind for GPU memory transfers: which tables it reports, what its tool tip
 * says, and that changes to a copy stay in the copy. glyph() builds the input for the tool tip and
 * copy tests, with the same hits in one sample and in the totals. The tool tip test is driven by a
 * table of hits, capacity, display mode, source and wording. The copies are made by clone() and by
 * a trip through QVariant, then changed and compared with what they came from.
 */
#include "profiler/categories/gpumemorytransfercategoryphylum.h"
#include "profiler/categories/gpumemorytransfertimeglyphdata.h"
#include "profiler/categories/gpumemorytransfertimeglyphdatacategoryinfo.h"
#include "profiler/profile/words/lumnomenclature.h"

#include <QtTest>

#include <memory>

// The memory-transfer glyph kind: its tables, tool tip and copies.
class tst_GpuMemoryTransferTimeGlyphData : public QObject
{
    Q_OBJECT

private slots:
    void kind();
    void toolTip_data();
    void toolTip();
    void copiesAreIndependent();
    void travelsInAVariant();

private:
    // A glyph of the given capacity over some samples, with the hits in
    // its first sample.
    static GpuMemoryTransferTimeGlyphData glyph(float hits, qint64 capacity, int samples);
    static CategoryRef transfer()
    {
        return GpuMemoryTransferCategoryPhylum::instance().memoryTransferCategory;
    }
};

// The hits go into sample 0 and from there into the totals. With no samples the hits are ignored
// while the capacity is still set, which gives the table its glyph with capacity but nothing
// recorded.
GpuMemoryTransferTimeGlyphData
tst_GpuMemoryTransferTimeGlyphData::glyph(float hits, qint64 capacity, int samples)
{
    GpuMemoryTransferTimeGlyphData data;
    data.maximumPotentialHits = capacity;
    data.samples.resize(samples);
    if (samples > 0) {
        TimeGlyphHitCounts &record = data.samples.findOrInsert(0);
        record.hits.insert(transfer(), hits);
        // The capacity is spread evenly over the samples: 8000 over 2 samples gives 4000 for this
        // one.
        record.maxHits = samples ? float(capacity) / float(samples) : 0;
        record.unset = false;
        data.totals += record;
    }
    return data;
}

void tst_GpuMemoryTransferTimeGlyphData::kind()
{
    const GpuMemoryTransferTimeGlyphData data;
    // Addresses are compared, so even a default-built glyph must hand out the singletons
    // themselves.
    QCOMPARE(data.categoryInfo(), &GpuMemoryTransferTimeGlyphDataCategoryInfo::instance());
    QCOMPARE(&data.categories(), &GpuMemoryTransferCategoryPhylum::instance());
}

void tst_GpuMemoryTransferTimeGlyphData::toolTip_data()
{
    QTest::addColumn<float>("hits");
    QTest::addColumn<qint64>("capacity");
    QTest::addColumn<int>("samples");
    // Source and mode travel as plain integers and are cast in toolTip(), which lets a row pass a
    // source without a wording, such as 9.
    QTest::addColumn<int>("source");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("msPerSample");
    // 0 no wording object, 1 the whole program selected, 2 a region.
    QTest::addColumn<int>("wording");
    QTest::addColumn<QString>("expected");

    const QString p = QStringLiteral("<p style=\"white-space: nowrap\">%1</p>");
    // 1000 hits of a capacity of 8000 make 12.50%.
    QTest::newRow("one eighth of a line")
        << 1000.0f << qint64(8000) << 2 << int(TimeGlyphData::Line) << 0 << 10 << 0
        << p.arg("<strong>12.50%</strong> of the time, memory transfers were active on this "
                 "line.");
    QTest::newRow("block of the program")
        << 2000.0f << qint64(8000) << 2 << int(TimeGlyphData::Block) << 0 << 10 << 1
        << p.arg("<strong>25.00%</strong> of the program, memory transfers were active in this "
                 "block.");
    QTest::newRow("function of a region")
        << 2000.0f << qint64(8000) << 2 << int(TimeGlyphData::Function) << 0 << 10 << 2
        << p.arg("<strong>25.00%</strong> of the selected timeline region, memory transfers "
                 "were active in this function.");
    QTest::newRow("program")
        << 8000.0f << qint64(8000) << 2 << int(TimeGlyphData::Program) << 0 << 10 << 0
        << p.arg("<strong>100.00%</strong> of the time, memory transfers were active in this "
                 "program.");
    // Mode 1 turns hits into time: 500 hits at 2 ms per sample are 1000 ms, shown as 1.00s. The
    // next row has the same input in mode 7 and stays in milliseconds.
    QTest::newRow("core time, not a share")
        << 500.0f << qint64(8000) << 2 << int(TimeGlyphData::Line) << 1 << 2 << 0
        << p.arg("<strong>1.00s</strong> of the time, memory transfers were active on this "
                 "line.");
    QTest::newRow("milliseconds")
        << 500.0f << qint64(8000) << 2 << int(TimeGlyphData::Line) << 7 << 2 << 0
        << p.arg("<strong>1000.00ms</strong> of the time, memory transfers were active on this "
                 "line.");
    QTest::newRow("no hits") << 0.0f << qint64(8000) << 2 << int(TimeGlyphData::Line) << 0 << 10
                             << 0
                             << p.arg("<strong>0.00%</strong> of the time, memory transfers were "
                                      "active on this line.");
    // For this source and an unknown one the paragraph is still written, with nothing in it. Zero
    // capacity or no samples give a null string instead.
    QTest::newRow("stack view row: an empty paragraph")
        << 1000.0f << qint64(8000) << 2 << int(TimeGlyphData::StackViewRow) << 0 << 10 << 0
        << p.arg(QString());
    QTest::newRow("unknown source")
        << 1000.0f << qint64(8000) << 2 << 9 << 0 << 10 << 0 << p.arg(QString());
    QTest::newRow("no capacity: nothing")
        << 1000.0f << qint64(0) << 2 << int(TimeGlyphData::Line) << 0 << 10 << 0 << QString();
    QTest::newRow("no samples: nothing")
        << 0.0f << qint64(8000) << 0 << int(TimeGlyphData::Line) << 0 << 10 << 0 << QString();
}

void tst_GpuMemoryTransferTimeGlyphData::toolTip()
{
    QFETCH(float, hits);
    QFETCH(qint64, capacity);
    QFETCH(int, samples);
    QFETCH(int, source);
    QFETCH(int, mode);
    QFETCH(int, msPerSample);
    QFETCH(int, wording);
    QFETCH(QString, expected);
    // This stays null for wording 0, so getToolTip has to accept a null pointer; the text then
    // says "of the time" instead of naming the program or a region.
    std::unique_ptr<LUMNomenclature> nomenclature;
    if (wording > 0) {
        nomenclature.reset(new LUMNomenclature);
        nomenclature->setWholeRunSelected(wording == 1);
    }
    const QString tip
        = glyph(hits, capacity, samples)
              .getToolTip(nomenclature.get(), msPerSample, TimeDisplayMode::Enum(mode),
                          TimeGlyphData::ToolTipSource(source));
    QCOMPARE(tip, expected);
    // QCOMPARE treats a null and an empty string as equal, so nullness is checked on its own.
    QCOMPARE(tip.isNull(), expected.isNull());
}

void tst_GpuMemoryTransferTimeGlyphData::copiesAreIndependent()
{
    const GpuMemoryTransferTimeGlyphData original = glyph(300, 4000, 4);
    // The caller owns what clone() returns. The cast then checks that the copy has the derived
    // type although it is held through the base class.
    std::unique_ptr<TimeGlyphData> copy(original.clone());
    QVERIFY(dynamic_cast<GpuMemoryTransferTimeGlyphData *>(copy.get()));
    QCOMPARE(copy->maximumPotentialHits, qint64(4000));
    QCOMPARE(copy->numSamples(), 4);
    QCOMPARE(copy->samples.at(0).hits.value(transfer()), 300.0f);
    QCOMPARE(copy->totals.totalHits(), 300.0f);

    // Samples and totals are separate records, so both are changed in the copy and both must still
    // hold 300 in the original.
    copy->samples.findOrInsert(0).hits[transfer()] = 7;
    copy->totals.hits[transfer()] = 7;
    QCOMPARE(original.samples.at(0).hits.value(transfer()), 300.0f);
    QCOMPARE(original.totals.totalHits(), 300.0f);
}

void tst_GpuMemoryTransferTimeGlyphData::travelsInAVariant()
{
    const GpuMemoryTransferTimeGlyphData original = glyph(300, 4000, 4);
    // This relies on an implicit conversion of the glyph to QVariant. The type name must also be
    // registered under the same id the variant carries, or a lookup by name would miss it.
    const QVariant variant = original;
    QCOMPARE(QByteArray(variant.typeName()), QByteArray("GpuMemoryTransferTimeGlyphData"));
    QCOMPARE(QMetaType::type("GpuMemoryTransferTimeGlyphData"), variant.userType());
    QVERIFY(variant.canConvert<GpuMemoryTransferTimeGlyphData>());
    GpuMemoryTransferTimeGlyphData copy = variant.value<GpuMemoryTransferTimeGlyphData>();
    QCOMPARE(copy.maximumPotentialHits, qint64(4000));
    QCOMPARE(copy.samples.at(0).hits.value(transfer()), 300.0f);
    QCOMPARE(copy.totals.totalHits(), 300.0f);
    // value() returns a copy, so this change must not reach the glyph still held in the variant.
    copy.samples.findOrInsert(0).hits[transfer()] = 7;
    QCOMPARE(variant.value<GpuMemoryTransferTimeGlyphData>().samples.at(0).hits.value(transfer()),
             300.0f);
}

QTEST_GUILESS_MAIN(tst_GpuMemoryTransferTimeGlyphData)
#include "tst_gpumemorytransfertimeglyphdata.moc"
