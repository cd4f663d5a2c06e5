/*
 * Pins the colours that GPU stall reasons get in glyphs and the order in which they are stacked.
 * One table drives colours(), whose row tags double as the categories' debug names; others()
 * covers references outside the GPU phylum and the base colours; order() checks that the cached
 * list of categories with colours agrees with the single look-ups.
 */
#include "profiler/categories/applicationactivitycategoryphylum.h"
#include "profiler/categories/gpustallreasoncategoryphylum.h"
#include "profiler/categories/gputimeglyphdatacategoryinfo.h"

#include <QtTest>

// The colours of the GPU stall-reason glyphs as data.
class tst_GpuTimeGlyphDataCategoryInfo : public QObject
{
    Q_OBJECT

private slots:
    void colours_data();
    void colours();
    void others();
    void order();
};

void tst_GpuTimeGlyphDataCategoryInfo::colours_data()
{
    QTest::addColumn<QString>("hex");
    const struct
    {
        // Becomes the row's tag, which colours() reads back to find the category, so it must match
        // the debug name exactly.
        const char *category;
        const char *hex;
    } rows[] = {
        {"UNKNOWN_REASON", "#e14dff"},
        {"INVALID", "#ff0000"},
        {"NONE", "#e14dff"},
        {"INST_FETCH", "#880e0e"},
        {"EXEC_DEPENDENCY", "#b1d2df"},
        {"MEMORY_DEPENDENCY", "#ec4040"},
        {"TEXTURE", "#ec4040"},
        {"SYNC", "#7db3c9"},
        {"CONSTANT_MEMORY_DEPENDENCY", "#ec4040"},
        {"PIPE_BUSY", "#4a93b0"},
        {"MEMORY_THROTTLE", "#cd1515"},
        {"NOT_SELECTED", "#e25bfd"},
        {"OTHER", "#c0c0c0"},
        {"SLEEPING", "#4a93b0"},
        {"DROPPED_SAMPLE", "#c0c0c0"},
    };
    for (const auto &row : rows)
        QTest::newRow(row.category) << row.hex;
}

void tst_GpuTimeGlyphDataCategoryInfo::colours()
{
    QFETCH(QString, hex);
    const auto &info = GpuTimeGlyphDataCategoryInfo::instance();
    const CategoryRef c = GpuStallReasonCategoryPhylum::instance().findCategoryWithDebugName(
        QString::fromLatin1(QTest::currentDataTag()));
    // A null reference also gets red, as others() shows, so without this check the INVALID row's
    // colour would match even if the look-up found nothing.
    QVERIFY(!c.isNull());
    QCOMPARE(info.colourForCategoryId(c).name(), hex);
    QCOMPARE(info.htmlColourForCategoryId(c), hex);
    // name() leaves out the alpha value, so opacity needs its own check.
    QCOMPARE(info.colourForCategoryId(c).alpha(), 255);
    QCOMPARE(info.rescaledColourForCategoryId(c), QColor(Qt::red));
}

void tst_GpuTimeGlyphDataCategoryInfo::others()
{
    const auto &info = GpuTimeGlyphDataCategoryInfo::instance();
    // Not a GPU category: red, normal and rescaled.
    const CategoryRef cpu = ApplicationActivityCategoryPhylum::instance().OMP;
    QCOMPARE(info.colourForCategoryId(cpu), QColor(Qt::red));
    QCOMPARE(info.colourForCategoryId(CategoryRef()), QColor(Qt::red));
    QCOMPARE(info.rescaledColourForCategoryId(CategoryRef()), QColor(Qt::red));
    // The base's background and unused-capacity colours.
    QCOMPARE(info.backgroundColour(), QColor(Qt::lightGray));
    QCOMPARE(info.unusedCapacityColour(), QColor(Qt::white));
    // Text about unused capacity is black, although the capacity itself is painted white.
    QCOMPARE(info.htmlColourForUnusedCapacity(), QStringLiteral("#000000"));
}

void tst_GpuTimeGlyphDataCategoryInfo::order()
{
    const auto &info = GpuTimeGlyphDataCategoryInfo::instance();
    const auto &phylum = GpuStallReasonCategoryPhylum::instance();
    QCOMPARE(info.timeGlyphOrder(), phylum.timeGlyphOrder());
    const QVector<GlyphCategoryColours> &cached = info.timeGlyphOrderWithColours();
    // One entry per category, as many as colours_data() has rows.
    QCOMPARE(cached.size(), 15);
    for (int i = 0; i < cached.size(); ++i) {
        QCOMPARE(cached.at(i).category, phylum.timeGlyphOrder().at(i));
        QCOMPARE(cached.at(i).colour, info.colourForCategoryId(cached.at(i).category));
        QCOMPARE(cached.at(i).rescaledColour, QColor(Qt::red));
    }
    // MEMORY_DEPENDENCY and CONSTANT_MEMORY_DEPENDENCY share this colour, so it does not identify
    // the category by itself.
    QCOMPARE(cached.first().colour.name(), QStringLiteral("#ec4040")); // TEXTURE at the bottom
}

QTEST_APPLESS_MAIN(tst_GpuTimeGlyphDataCategoryInfo)

#include "tst_gputimeglyphdatacategoryinfo.moc"
