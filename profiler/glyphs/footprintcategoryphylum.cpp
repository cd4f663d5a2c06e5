/*
 * Gives each entry of a hash-to-labels table its own category and keeps lookups between hash,
 * category and label sequence. The base class receives the finished categories first, from static
 * functions, and the constructor body then walks the same table again to pair them with their
 * entries. Both walks must see an unchanged table, because the pairing is by position. A single
 * label order is then derived from the stored sequences.
 */
#include "profiler/glyphs/footprintcategoryphylum.h"

#include "profiler/samples/footprintshashtable.h"

#include <QSet>

#include <algorithm>

namespace {

QString joinedLabels(const QStringList &labels)
{
    return labels.join(QLatin1Char(','));
}

} // namespace

FootprintCategoryPhylum::FootprintCategoryPhylum(const FootprintsHashTable &table)
    : CategoryPhylum(createFamilyObjects(), createCategoryObjects(table))
{
    mHashToCategory.reserve(table.size());
    mCategoryToHash.reserve(table.size());
    mCategoryToFootprint.reserve(table.size());
    // The categories were made in the table's order and their debug strings
    // (the hashes) are distinct, so the i-th category is the i-th entry's;
    // a search by debug name would make a large table quadratic.
    int index = 0;
    for (auto it = table.constBegin(); it != table.constEnd(); ++it, ++index) {
        const CategoryRef category = categories().at(index);
        mHashToCategory.insert(it.key(), category);
        mCategoryToHash.insert(category, it.key());
        mCategoryToFootprint.insert(category, it.value());
    }

    // These pointers refer to values inside mCategoryToFootprint, so that hash must not change
    // until the loops below are done.
    QVector<const QStringList *> sequences;
    sequences.reserve(mCategoryToFootprint.size());
    for (auto it = mCategoryToFootprint.constBegin(); it != mCategoryToFootprint.constEnd(); ++it)
        sequences.append(&it.value());
    // With the sequences (a, b) and (a), the shorter goes first and the label order becomes a, b.
    // Sequences of equal length stay in the hash's iteration order, which is arbitrary.
    std::stable_sort(
        sequences.begin(), sequences.end(),
        [](const QStringList *a, const QStringList *b) { return a->size() < b->size(); });
    QSet<QString> seen;
    for (const QStringList *labels : qAsConst(sequences)) {
        for (const QString &label : *labels) {
            if (!seen.contains(label)) {
                seen.insert(label);
                mLabelOrder.append(label);
            }
        }
    }
}

QString FootprintCategoryPhylum::hashToDebugString(quint64 hash)
{
    // The text is not padded: 255 gives "ff".
    return QString::number(hash, 16);
}

QVector<CategoryFamilyObject> FootprintCategoryPhylum::createFamilyObjects()
{
    return {};
}

QVector<CategoryObject>
FootprintCategoryPhylum::createCategoryObjects(const FootprintsHashTable &table)
{
    QVector<CategoryObject> objects;
    objects.reserve(table.size());
    for (auto it = table.constBegin(); it != table.constEnd(); ++it) {
        const QString joined = joinedLabels(it.value());
        const QString html = joined.toHtmlEscaped();
        const QString debug = hashToDebugString(it.key());
        // Both values go in through one arg() call, so a label that itself contains "%2" is left
        // as written.
        objects.append(CategoryObject(debug, joined, html, tr("%1 (hex hash %2)").arg(html, debug),
                                      tr("The sequence of region labels: <tt>%1</tt>").arg(html),
                                      CategoryObject::Flags()));
    }
    return objects;
}
