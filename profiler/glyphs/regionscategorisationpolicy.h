#pragma once

#include "platform/texteditor/schemes/colorscheme.h"
#include "profiler/categories/categoryphylum.h"
#include "profiler/categories/datascope.h"
#include "profiler/categories/hitcounts.h"
#include "profiler/categories/sparsearray.h"

#include <QHash>
#include <QObject>
#include <QSharedPointer>
#include <QVector>

#include <functional>

class FootprintCategoryPhylum;
class MultiSamplePSVModelItem;
class MultiSamplePSVModelRootItem;
class RegionsCategoryPhylum;
class RegionsModelItem;
class RegionsModelRootItem;

// Decides which code region every sampled hit belongs to, keeps the regions
// table the user sees and lets the user enable regions. The merged call
// trees ask it while they count hits and while they build the functions and
// library models.
class RegionsCategorisationPolicy : public QObject
{
    Q_OBJECT

public:
    explicit RegionsCategorisationPolicy(const QSharedPointer<RegionsCategoryPhylum> &categories);
    ~RegionsCategorisationPolicy() override;

    QSharedPointer<RegionsCategoryPhylum> categories() { return mCategories; }
    QSharedPointer<const RegionsCategoryPhylum> categories() const { return mCategories; }

    // How a node's own per-sample hits enter its region arrays before
    // assignCategoriesForHitsNewToThisNode: 2 as uncategorised child hits,
    // 1 all as uncategorised, anything else not at all.
    virtual int applicationActivityHitsUsage() const = 0;
    // Moves a node's new region hits from the null category to regions.
    virtual void
    assignCategoriesForHitsNewToThisNode(SparseArray<HitCounts> &cores,
                                         SparseArray<HitCounts> &mainThreads,
                                         const MultiSamplePSVModelItem &node) const = 0;
    // Refills the regions table from a merged tree for the scope, sorts it
    // and announces it.
    virtual void updateRegionsModelData(const MultiSamplePSVModelRootItem &root,
                                        DataScope::Enum scope)
        = 0;
    virtual RegionsModelRootItem *flatRegionsViewModel() = 0;
    virtual QString policyName() const = 0;
    virtual QString htmlPolicyDescription() const = 0;
    virtual bool isAnyRegionEnabled() const = 0;
    // True: the functions and library models let the policy fill their
    // items' region arrays.
    virtual bool hasCustomFunctionModel() const = 0;
    virtual void addHitsToFunctionOrLibraryModel(SparseArray<HitCounts> &cores,
                                                 SparseArray<HitCounts> &mainThreads,
                                                 const MultiSamplePSVModelItem &node,
                                                 bool alreadyCounted) const;
    // Colours the table's rows, the most time first, and makes their
    // current order the regions' priority order; announces the table.
    virtual void resetColoursAndOrdering();

    // The editor colour scheme lives in the configuration, above this
    // library: start-up tells the policy where to read it. Without a
    // source the rows get the colours of an empty scheme.
    static void setColourSchemeSource(std::function<TextEditor::ColorScheme()> source);
    static TextEditor::ColorScheme currentColourScheme();

signals:
    void regionCategorisationChanged();
    void regionsDataChanged(RegionsModelRootItem *regions);
    void glyphColoursChanged();

private:
    QSharedPointer<RegionsCategoryPhylum> mCategories;
};

// "Code instrumentation": every distinct label of the sampled footprints is
// a region. A footprint belongs to the last region of its sequence that is
// enabled; the table counts for each region all time whose footprint holds
// its label, enabled or not. Every region starts disabled.
class RegionsFromFootprintCategorisationPolicy : public RegionsCategorisationPolicy
{
    Q_OBJECT

public:
    // Without footprints the table is empty and the policy does nothing.
    explicit RegionsFromFootprintCategorisationPolicy(
        QSharedPointer<FootprintCategoryPhylum> footprints);
    ~RegionsFromFootprintCategorisationPolicy() override;

    // The caller owns the result.
    static RegionsCategoryPhylum *
    constructCategoriesFromFootprints(const QSharedPointer<FootprintCategoryPhylum> &footprints);

    int applicationActivityHitsUsage() const override { return 2; }
    void assignCategoriesForHitsNewToThisNode(SparseArray<HitCounts> &cores,
                                              SparseArray<HitCounts> &mainThreads,
                                              const MultiSamplePSVModelItem &node) const override;
    void updateRegionsModelData(const MultiSamplePSVModelRootItem &root,
                                DataScope::Enum scope) override;
    RegionsModelRootItem *flatRegionsViewModel() override { return mRegionsRoot; }
    QString policyName() const override;
    QString htmlPolicyDescription() const override;
    bool isAnyRegionEnabled() const override { return mAnyRegionEnabled; }
    bool hasCustomFunctionModel() const override { return true; }
    void addHitsToFunctionOrLibraryModel(SparseArray<HitCounts> &cores,
                                         SparseArray<HitCounts> &mainThreads,
                                         const MultiSamplePSVModelItem &node,
                                         bool alreadyCounted) const override;

    QSharedPointer<FootprintCategoryPhylum> footprintCategories() const { return mFootprints; }

private slots:
    void updateEnabledRegionForFootprintTable();

private:
    void addFootprintsOf(SparseArray<HitCounts> &cores, SparseArray<HitCounts> &mainThreads,
                         const MultiSamplePSVModelItem &node) const;
    void collectLabelHits(const MultiSamplePSVModelItem &top, DataScope::Enum scope);

    RegionsModelRootItem *mRegionsRoot = nullptr;
    QHash<CategoryRef, RegionsModelItem *> mRowOfRegion;
    QHash<CategoryRef, QVector<RegionsModelItem *>> mRowsOfFootprint;
    QHash<CategoryRef, CategoryRef> mEnabledRegionOfFootprint;
    QSharedPointer<FootprintCategoryPhylum> mFootprints;
    bool mAnyRegionEnabled = false;
};
