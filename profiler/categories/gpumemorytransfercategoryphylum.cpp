#include "profiler/categories/gpumemorytransfercategoryphylum.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("GpuMemoryTransferCategoryPhylum", text);
}

} // namespace

GpuMemoryTransferCategoryPhylum &GpuMemoryTransferCategoryPhylum::instance()
{
    static GpuMemoryTransferCategoryPhylum phylum;
    return phylum;
}

QVector<CategoryFamilyObject> GpuMemoryTransferCategoryPhylum::createFamilyObjects()
{
    return {};
}

QVector<CategoryObject> GpuMemoryTransferCategoryPhylum::createCategoryObjects()
{
    // The debug name and the JSON label are stored identifiers; the rest is
    // shown, so translated.
    return {CategoryObject(
        QStringLiteral("MEMORY_TRANSFER"), QStringLiteral("memory_transfer"),
        tr(QT_TRANSLATE_NOOP("GpuMemoryTransferCategoryPhylum", "Memory transfer")),
        tr(QT_TRANSLATE_NOOP("GpuMemoryTransferCategoryPhylum", "Memory transfer was detected.")),
        tr(QT_TRANSLATE_NOOP("GpuMemoryTransferCategoryPhylum",
                             "memory transfer activity was detected.")),
        {})};
}

GpuMemoryTransferCategoryPhylum::GpuMemoryTransferCategoryPhylum()
    : CategoryPhylum(createFamilyObjects(), createCategoryObjects())
{
    memoryTransferCategory = findCategoryWithDebugName(QStringLiteral("MEMORY_TRANSFER"));

    // Glyphs stack from the bottom in the reverse of the listed order; with
    // one category the reversal changes nothing, but it keeps the rule of
    // the other phyla should a category be added.
    QVector<CategoryRef> glyphOrder;
    glyphOrder.reserve(categories().size());
    glyphOrder.append(memoryTransferCategory);
    std::reverse(glyphOrder.begin(), glyphOrder.end());
    setTimeGlyphOrder(glyphOrder);

    setToolTipOrder({memoryTransferCategory});
}

GpuMemoryTransferCategoryPhylum::~GpuMemoryTransferCategoryPhylum() = default;
