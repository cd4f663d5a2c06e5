#pragma once

#include "common/utils/position.h"
#include "profiler/samples/samplevalue.h"

#include <QString>
#include <QVector>

#include <memory>
#include <vector>

class PositionMetricTable;
class SPEModelRootItem;
class SourceLinesCache;

// One row of an SPE table tree: a source position with the table's value
// there, or (in the tree display) a group row of one function and file
// whose children are its positions. An item owns its children.
class SPEModelItem
{
public:
    SPEModelItem();
    SPEModelItem(const Position &position, SampleValue hits, SPEModelRootItem *root,
                 const QString &libraryName);
    SPEModelItem(const SPEModelItem &) = delete;
    SPEModelItem &operator=(const SPEModelItem &) = delete;
    ~SPEModelItem();

    SPEModelItem *addChild(const Position &position, const SampleValue &hits,
                           const QString &libraryName);
    int indexOfChild(const SPEModelItem *child) const;
    // This item or the first match depth first; the address is not compared
    // and files are compared as paths.
    SPEModelItem *findChild(const Position &position);

    SPEModelItem *getParent() const { return mParent; }
    // This item's place among its parent's children; 0 for the root.
    int rowInParent() const { return mRow; }
    SPEModelRootItem *getRoot() const { return mRoot; }
    QVector<SPEModelItem *> getChildren() const;
    SPEModelItem *child(int row) const
    {
        return row >= 0 && size_t(row) < mChildren.size() ? mChildren[size_t(row)].get() : nullptr;
    }
    int childCount() const { return int(mChildren.size()); }
    const Position &position() const { return mPosition; }
    const SampleValue &hits() const { return mHits; }
    const SampleValue &sumChildrenHits() const { return mSumChildrenHits; }
    const QString &libraryName() const { return mLibraryName; }
    const QString &sourceLine() const { return mSourceLine; }
    // An empty but set line counts as present.
    bool hasSourceLines() const { return !mSourceLine.isNull(); }

    // The sum of the children's values, a group's own sum for a group.
    void refreshSumChildrenHits();
    // Sets the cache's text on every item below with a file and a line
    // above 0, whatever it is (its notices included).
    void addSourceLines(const SourceLinesCache &cache);
    // Makes this item a group row: value 0, line 0, no column or address.
    void setPlaceholderNode();

protected:
    SPEModelRootItem *mRoot = nullptr;

private:
    template<typename Reader> void addSourceLinesWith(Reader &reader);

    SPEModelItem *mParent = nullptr;
    int mRow = 0;
    std::vector<std::unique_ptr<SPEModelItem>> mChildren;
    Position mPosition;
    SampleValue mHits;
    SampleValue mSumChildrenHits;
    QString mLibraryName;
    QString mSourceLine;
};

// The root of the tree built from one SPE table, flat (one row per
// position) or grouped by function and file.
class SPEModelRootItem : public SPEModelItem
{
public:
    enum SpeDisplay { Flat = 0, Tree = 1 };

    SPEModelRootItem(int tableIndex, const PositionMetricTable &table, SpeDisplay display);

    int tableIndex() const { return mTableIndex; }
    const QString &tableName() const { return mTableName; }
    const QString &tableDisplayName() const { return mTableDisplayName; }
    const SampleValue &maxHits() const { return mMaxHits; }
    bool isFlatModel() const { return mDisplay == Flat; }

private:
    int mTableIndex = -1;
    QString mTableName;
    QString mTableDisplayName;
    SampleValue mMaxHits;
    SpeDisplay mDisplay = Flat;
};
