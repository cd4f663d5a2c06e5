/*
 * Checks the fixed set of GPU stall reasons: the texts and flags of each category, the conversion
 * to and from the profiler's numeric codes, and the lists that arrange the categories for
 * different uses. The tests read one phylum singleton through phylum() and do not change it.
 * Categories are taken from it by position, by code or by member, and compared by reference or by
 * debug name. Codes and categories from outside the set are tried too, since both conversions must
 * still give an answer for them.
 */
#include "profiler/categories/applicationactivitycategoryphylum.h"
#include "profiler/categories/gpustallreasoncategoryphylum.h"

#include <QtTest>

// The GPU stall-reason categories as data, their orders and the
// conversions to and from the profiler's codes.
class tst_GpuStallReasonCategoryPhylum : public QObject
{
    Q_OBJECT

private slots:
    void categories_data();
    void categories();
    void fromCode_data();
    void fromCode();
    void toCode();
    void orders();
    void blocking();

private:
    static const GpuStallReasonCategoryPhylum &phylum()
    {
        return GpuStallReasonCategoryPhylum::instance();
    }
    // Turns references into debug names, so that an expected order can be written as text and a
    // failed comparison names the categories.
    static QStringList names(const QVector<CategoryRef> &order)
    {
        QStringList result;
        for (const CategoryRef &c : order)
            result << c.debugString();
        return result;
    }
};

void tst_GpuStallReasonCategoryPhylum::categories_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("description");
    QTest::addColumn<int>("code");
    // Rows stand in storage order, which is also code order starting at -1, so the position is the
    // code plus 1: SLEEPING has code 12 and position 13. A category inserted in the middle shifts
    // the position of those after it.
    const struct
    {
        const char *name;
        const char *json;
        const char *label;
        const char *description;
        int code;
    } rows[] = {
        {"UNKNOWN_REASON", "unknown", "Unknown",
         "stalled because of an unknown reason. CUDA kernel analysis (PC sampling) may have been "
         "disabled",
         -1},
        {"INVALID", "invalid", "Invalid",
         "stalled for reasons that cannot be determined due to an internal error", 0},
        {"NONE", "selected", "Selected", "selected for issue (not actually stalled).", 1},
        {"INST_FETCH", "inst_fetch", "Instruction fetch",
         "blocked because next instruction is not yet available, because of an instruction "
         "cache miss, or because of branching effects.",
         2},
        {"EXEC_DEPENDENCY", "exec_dep", "Execution dependency",
         "waiting on an arithmetic dependency", 3},
        {"MEMORY_DEPENDENCY", "mem_dep", "Memory dependency",
         "waiting for a memory access to complete", 4},
        {"TEXTURE", "texture", "Texture sub-system",
         "blocked as the texture sub-system was fully utilized or had too many outstanding "
         "requests",
         5},
        {"SYNC", "sync", "Thread or memory barrier",
         "waiting at <tt>__syncthreads()</tt> or at a memory barrier", 6},
        {"CONSTANT_MEMORY_DEPENDENCY", "const_mem_dep", "__constant__ memory",
         "waiting for <tt>__constant__</tt> memory or immediate memory access to complete", 7},
        {"PIPE_BUSY", "pipe_busy", "Pipe busy",
         "compute operations blocked due to required resource not being available", 8},
        {"MEMORY_THROTTLE", "mem_throttle", "Memory throttle",
         "blocked because there were too many pending memory operations", 9},
        {"NOT_SELECTED", "not_selected", "Not selected",
         "ready to issue, but some other warp issued instead", 10},
        {"OTHER", "other", "Other", "blocked for some miscellaneous reason", 11},
        {"SLEEPING", "sleeping", "Sleeping", "sleeping", 12},
        {"DROPPED_SAMPLE", "dropped_sample", "Dropped samples",
         "from samples that were dropped (not collected) by hardware due to "
         "backpressure/overflow",
         13},
    };
    int position = 0;
    for (const auto &row : rows) {
        QTest::newRow(row.name) << position++ << row.json << row.label << row.description
                                << row.code;
    }
}

void tst_GpuStallReasonCategoryPhylum::categories()
{
    QFETCH(int, position);
    QFETCH(QString, json);
    QFETCH(QString, label);
    QFETCH(QString, description);
    QFETCH(int, code);
    QCOMPARE(phylum().categories().size(), 15);
    QVERIFY(phylum().families().isEmpty());
    // The category is fetched by index and not by name, so one that is right in itself but stored
    // in another place fails here.
    const CategoryRef c = phylum().categories().at(position);
    QCOMPARE(c.debugString(), QString::fromLatin1(QTest::currentDataTag()));
    QCOMPARE(c.jsonTextLabel(), json);
    QCOMPARE(c.htmlTextLabel(), label);
    QCOMPARE(c.htmlDescription(), description);
    // The wording of the long label is left open; it just has to be there.
    QVERIFY(!c.htmlLongTextLabel().isEmpty());
    QVERIFY(c->family().isNull());
    QVERIFY(!c->includeSleepingCores() && !c->treatChildTimeAsSelf() && !c->isReclaimable()
            && !c->isMainThreadOnlyAndStretchable() && !c->useCategoryColourInPSV()
            && !c->treatChildTimeAsSelfInLibraryPSV());
    // The two conversions must be inverses for each row, including -1, which belongs to
    // UNKNOWN_REASON as a code of its own and not just as a fallback.
    QCOMPARE(int(phylum().toGpuProfilerStallReason(c)), code);
    QCOMPARE(phylum().fromGpuProfilerStallReason(GpuProfilerStallReason::Enum(code)), c);
}

void tst_GpuStallReasonCategoryPhylum::fromCode_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("category");
    QTest::newRow("-1") << -1 << "UNKNOWN_REASON";
    QTest::newRow("0") << 0 << "INVALID";
    QTest::newRow("1") << 1 << "NONE";
    QTest::newRow("13") << 13 << "DROPPED_SAMPLE";
    // The last code with a category is 13. The end marker 14, larger values and values below -1
    // all give UNKNOWN_REASON instead of a null reference, so a code the table does not know still
    // yields a category with a label.
    QTest::newRow("14 invalid_last") << 14 << "UNKNOWN_REASON";
    QTest::newRow("99") << 99 << "UNKNOWN_REASON";
    QTest::newRow("-5") << -5 << "UNKNOWN_REASON";
}

void tst_GpuStallReasonCategoryPhylum::fromCode()
{
    QFETCH(int, code);
    QFETCH(QString, category);
    QCOMPARE(phylum().fromGpuProfilerStallReason(GpuProfilerStallReason::Enum(code)).debugString(),
             category);
}

void tst_GpuStallReasonCategoryPhylum::toCode()
{
    QCOMPARE(phylum().toGpuProfilerStallReason(phylum().UNKNOWN_REASON),
             GpuProfilerStallReason::unknown);
    QCOMPARE(phylum().toGpuProfilerStallReason(phylum().INVALID), GpuProfilerStallReason::invalid);
    QCOMPARE(phylum().toGpuProfilerStallReason(phylum().DROPPED_SAMPLE),
             GpuProfilerStallReason::dropped);
    // The CPU phylum's NONE shares a debug name but is not one of these.
    QCOMPARE(phylum().toGpuProfilerStallReason(ApplicationActivityCategoryPhylum::instance().NONE),
             GpuProfilerStallReason::unknown);
    // A null reference is accepted and gives unknown, just like a foreign category. Getting
    // unknown back therefore does not prove that the category was UNKNOWN_REASON.
    QCOMPARE(phylum().toGpuProfilerStallReason(CategoryRef()), GpuProfilerStallReason::unknown);
}

void tst_GpuStallReasonCategoryPhylum::orders()
{
    // All 15 categories have a place in the glyph order. The tool tip order below has 14, because
    // INVALID is left out, so the two lists cannot be matched by length or index.
    QCOMPARE(names(phylum().timeGlyphOrder()),
             QStringList({"TEXTURE", "MEMORY_DEPENDENCY", "CONSTANT_MEMORY_DEPENDENCY",
                          "MEMORY_THROTTLE", "EXEC_DEPENDENCY", "INST_FETCH", "NONE",
                          "UNKNOWN_REASON", "OTHER", "INVALID", "DROPPED_SAMPLE", "SLEEPING",
                          "PIPE_BUSY", "SYNC", "NOT_SELECTED"}));
    QCOMPARE(
        names(phylum().toolTipOrder()),
        QStringList({"NONE", "NOT_SELECTED", "SYNC", "PIPE_BUSY", "SLEEPING", "INST_FETCH",
                     "EXEC_DEPENDENCY", "MEMORY_THROTTLE", "CONSTANT_MEMORY_DEPENDENCY",
                     "MEMORY_DEPENDENCY", "TEXTURE", "DROPPED_SAMPLE", "OTHER", "UNKNOWN_REASON"}));
    // Left as built: every category in storage order.
    QCOMPARE(phylum().sleepingHitsPriorityOrder(), phylum().categories());
    QCOMPARE(&phylum(), &GpuStallReasonCategoryPhylum::instance());
}

void tst_GpuStallReasonCategoryPhylum::blocking()
{
    const QVector<CategoryRef> &reasons = phylum().blockingStallReasons();
    // These are the codes 2 to 12 in ascending order, 11 reasons. Left out are UNKNOWN_REASON
    // (-1), INVALID (0), NONE (1) and DROPPED_SAMPLE (13).
    QCOMPARE(names(reasons),
             QStringList({"INST_FETCH", "EXEC_DEPENDENCY", "MEMORY_DEPENDENCY", "TEXTURE", "SYNC",
                          "CONSTANT_MEMORY_DEPENDENCY", "PIPE_BUSY", "MEMORY_THROTTLE",
                          "NOT_SELECTED", "OTHER", "SLEEPING"}));
    // NONE is described as selected for issue and not actually stalled, so listing it here would
    // count issued work as blocked.
    QVERIFY(!reasons.contains(phylum().NONE));
    QVERIFY(!reasons.contains(phylum().DROPPED_SAMPLE));
}

// No application object is created: the tests just read data and compare it, without an event
// loop.
QTEST_APPLESS_MAIN(tst_GpuStallReasonCategoryPhylum)

#include "tst_gpustallreasoncategoryphylum.moc"
