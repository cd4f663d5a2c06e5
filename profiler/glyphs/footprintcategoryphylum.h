#pragma once

#include "profiler/categories/categoryphylum.h"

#include <QCoreApplication>
#include <QHash>
#include <QStringList>
#include <QVector>

class FootprintsHashTable;

// The footprints of one profile as categories: one category per entry of
// the profile's footprint table (a hash standing for the sequence of region
// labels active in a sampled thread), so that hits can be counted per
// footprint with the ordinary hit counts. Made once per profile, shared by
// pointer, never changed.
//
// A category's debug string is its hash in lower-case hex (the link back to
// the table), its JSON label the labels joined with ","; the rich-text
// labels and description carry the same text escaped, so a label with
// markup shows as written.
class FootprintCategoryPhylum : public CategoryPhylum
{
    Q_DECLARE_TR_FUNCTIONS(FootprintCategoryPhylum)

public:
    explicit FootprintCategoryPhylum(const FootprintsHashTable &table);

    static QString hashToDebugString(quint64 hash);
    static QVector<CategoryFamilyObject> createFamilyObjects();
    static QVector<CategoryObject> createCategoryObjects(const FootprintsHashTable &table);

    // Null for a hash the table did not hold.
    CategoryRef fromHash(quint64 hash) const { return mHashToCategory.value(hash); }
    // 0 for a category of another phylum.
    quint64 toHash(const CategoryRef &category) const { return mCategoryToHash.value(category, 0); }
    // The labels exactly as in the table, repeats kept; empty for a foreign
    // or null category.
    QStringList toFootprint(const CategoryRef &category) const
    {
        return mCategoryToFootprint.value(category);
    }
    // Every label once: labels of shorter sequences first, so enclosing
    // regions (active alone) come before the regions nested in them.
    QStringList guessLabelOrder() const { return mLabelOrder; }

private:
    QHash<quint64, CategoryRef> mHashToCategory;
    QHash<CategoryRef, quint64> mCategoryToHash;
    QHash<CategoryRef, QStringList> mCategoryToFootprint;
    QStringList mLabelOrder;
};
