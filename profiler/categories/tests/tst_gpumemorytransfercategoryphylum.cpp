/*
 * Checks a phylum with a single category, the GPU memory transfer, and the colours its glyphs get.
 * The category comes from the phylum singleton p() and is handed to the colour lookups of a second
 * singleton, info(), which has to list the same category. The tests change neither object, so they
 * do not depend on the order in which they run.
 */
#include "profiler/categories/applicationactivitycategoryphylum.h"
#include "profiler/categories/gpumemorytransfercategoryphylum.h"
#include "profiler/categories/gpumemorytransfertimeglyphdatacategoryinfo.h"

#include <QtTest>

// The memory-transfer phylum and the colours of its glyphs.
class tst_GpuMemoryTransferCategoryPhylum : public QObject
{
    Q_OBJECT

private slots:
    void oneCategoryNoFamilies();
    void orders();
    void colours_data();
    void colours();
    void glyphOrderWithColours();

private:
    static const GpuMemoryTransferCategoryPhylum &p()
    {
        return GpuMemoryTransferCategoryPhylum::instance();
    }
    static const GpuMemoryTransferTimeGlyphDataCategoryInfo &info()
    {
        return GpuMemoryTransferTimeGlyphDataCategoryInfo::instance();
    }
};

void tst_GpuMemoryTransferCategoryPhylum::oneCategoryNoFamilies()
{
    QVERIFY(p().families().isEmpty());
    // The static factories are checked as well as the finished instance, so that what they create
    // and what the instance stores agree in number.
    QVERIFY(GpuMemoryTransferCategoryPhylum::createFamilyObjects().isEmpty());
    QCOMPARE(GpuMemoryTransferCategoryPhylum::createCategoryObjects().size(), 1);
    QCOMPARE(p().categories().size(), 1);
    const CategoryRef c = p().memoryTransferCategory;
    QVERIFY(!c.isNull());
    QCOMPARE(p().findCategoryWithDebugName(QStringLiteral("MEMORY_TRANSFER")), c);
    QCOMPARE(c.debugString(), QStringLiteral("MEMORY_TRANSFER"));
    QCOMPARE(c.jsonTextLabel(), QStringLiteral("memory_transfer"));
    QCOMPARE(c.htmlTextLabel(), QStringLiteral("Memory transfer"));
    QCOMPARE(c.htmlLongTextLabel(), QStringLiteral("Memory transfer was detected."));
    QCOMPARE(c.htmlDescription(), QStringLiteral("memory transfer activity was detected."));
    QVERIFY(c->family().isNull());
    QVERIFY(!c->includeSleepingCores());
    QVERIFY(!c->treatChildTimeAsSelf());
    QVERIFY(!c->treatChildTimeAsSelfInLibraryPSV());
    QVERIFY(!c->isReclaimable());
    QVERIFY(!c->isMainThreadOnlyAndStretchable());
    QVERIFY(!c->useCategoryColourInPSV());
    QCOMPARE(&GpuMemoryTransferCategoryPhylum::instance(), &p());
}

void tst_GpuMemoryTransferCategoryPhylum::orders()
{
    // With one member, the three display orders and the storage order must all equal this same
    // list.
    const QVector<CategoryRef> only {p().memoryTransferCategory};
    QCOMPARE(p().timeGlyphOrder(), only);
    QCOMPARE(p().toolTipOrder(), only);
    QCOMPARE(p().sleepingHitsPriorityOrder(), only);
    QCOMPARE(p().categories(), only);
    QCOMPARE(info().timeGlyphOrder(), only);
}

void tst_GpuMemoryTransferCategoryPhylum::colours_data()
{
    // A CategoryRef column relies on the type being known to Qt's meta-type system.
    QTest::addColumn<CategoryRef>("category");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<QString>("rescaled");
    QTest::newRow("memory transfer") << p().memoryTransferCategory << "#ec4040"
                                     << "#c0c0c0";
    // A category of another phylum and a null reference both end in the grey #c0c0c0, which is
    // also the rescaled colour of the transfer category itself. A rescaled colour therefore cannot
    // tell a transfer from an unknown category.
    QTest::newRow("CPU compute") << ApplicationActivityCategoryPhylum::instance().NONE << "#c0c0c0"
                                 << "#c0c0c0";
    QTest::newRow("null") << CategoryRef() << "#c0c0c0"
                          << "#c0c0c0";
}

void tst_GpuMemoryTransferCategoryPhylum::colours()
{
    QFETCH(CategoryRef, category);
    QFETCH(QString, colour);
    QFETCH(QString, rescaled);
    QCOMPARE(info().colourForCategoryId(category).name(), colour);
    QCOMPARE(info().colourForCategoryId(category).alpha(), 255);
    QCOMPARE(info().rescaledColourForCategoryId(category).name(), rescaled);
}

void tst_GpuMemoryTransferCategoryPhylum::glyphOrderWithColours()
{
    // The list with colours must agree with the single lookups in colours(): #ec4040 normally and
    // #c0c0c0 when rescaled.
    const QVector<GlyphCategoryColours> &order = info().timeGlyphOrderWithColours();
    QCOMPARE(order.size(), 1);
    QCOMPARE(order.first().category, p().memoryTransferCategory);
    QCOMPARE(order.first().colour.name(), QStringLiteral("#ec4040"));
    QCOMPARE(order.first().rescaledColour.name(), QStringLiteral("#c0c0c0"));
    QVERIFY(info().isValidCategoryId(p().memoryTransferCategory));
}

QTEST_GUILESS_MAIN(tst_GpuMemoryTransferCategoryPhylum)
#include "tst_gpumemorytransfercategoryphylum.moc"
