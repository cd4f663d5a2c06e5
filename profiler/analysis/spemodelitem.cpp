/*
 * Builds and owns the tree of sample positions behind a table. The root's constructor fills it,
 * either flat with one row per entry or grouped by function and file. Parents own their children,
 * and addChild sets each child's parent, row and root. Source lines are added by a separate walk
 * over the finished tree.
 */
#include "profiler/analysis/spemodelitem.h"

#include "profiler/glyphs/sourcelinescache.h"
#include "profiler/responses/positionmetrictable.h"

#include <QHash>

SPEModelItem::SPEModelItem() = default;

SPEModelItem::SPEModelItem(const Position &position, SampleValue hits, SPEModelRootItem *root,
                           const QString &libraryName)
    : mRoot(root)
    , mPosition(position)
    , mHits(hits)
    , mLibraryName(libraryName)
{
}

SPEModelItem::~SPEModelItem() = default;

SPEModelItem *SPEModelItem::addChild(const Position &position, const SampleValue &hits,
                                     const QString &libraryName)
{
    auto item = std::make_unique<SPEModelItem>(position, hits, mRoot, libraryName);
    item->mParent = this;
    // The row is the child's place in the list, so it stays right only while children are just
    // appended.
    item->mRow = int(mChildren.size());
    mSumChildrenHits += hits;
    mChildren.push_back(std::move(item));
    // The pointer stays good when the list grows, as each item has its own allocation.
    return mChildren.back().get();
}

int SPEModelItem::indexOfChild(const SPEModelItem *child) const
{
    for (size_t i = 0; i < mChildren.size(); ++i) {
        if (mChildren[i].get() == child)
            return int(i);
    }
    return -1;
}

// Searches depth first, starting with this item. File names are compared last, once function,
// column and line agree.
SPEModelItem *SPEModelItem::findChild(const Position &position)
{
    if (&position == &mPosition
        || (mPosition.function == position.function && mPosition.column == position.column
            && mPosition.line == position.line
            && PathString::fileNamesEqual(mPosition.file, position.file)))
        return this;
    for (const auto &child : mChildren) {
        if (SPEModelItem *found = child->findChild(position))
            return found;
    }
    return nullptr;
}

// The pointers are borrowed; the items still belong to this one.
QVector<SPEModelItem *> SPEModelItem::getChildren() const
{
    QVector<SPEModelItem *> children;
    children.reserve(int(mChildren.size()));
    for (const auto &child : mChildren)
        children.append(child.get());
    return children;
}

void SPEModelItem::refreshSumChildrenHits()
{
    mSumChildrenHits = SampleValue();
    // A child with children counts by its stored sum, as its own hits may have been zeroed. Only
    // one level is summed, so the children's sums must be right already.
    for (const auto &child : mChildren)
        mSumChildrenHits += child->childCount() > 0 ? child->mSumChildrenHits : child->mHits;
}

template<typename Reader> void SPEModelItem::addSourceLinesWith(Reader &reader)
{
    // Placeholder rows have no line and are skipped, but their children are still visited.
    if (!mPosition.file.isEmpty() && mPosition.line > 0)
        mSourceLine = reader.sourceLine(mPosition.file, mPosition.line);
    for (const auto &child : mChildren)
        child->addSourceLinesWith(reader);
}

void SPEModelItem::addSourceLines(const SourceLinesCache &cache)
{
    // One reader for the whole walk: each file is found once, each notice
    // made once.
    SourceLinesCache::Reader reader(cache);
    addSourceLinesWith(reader);
}

// Keeps function and file. It clears the sum as well, so it has to run before the children are
// added.
void SPEModelItem::setPlaceholderNode()
{
    mHits = SampleValue(0);
    mSumChildrenHits = SampleValue(0);
    mPosition = Position(mPosition.function, mPosition.file, 0, -1, 0);
}

SPEModelRootItem::SPEModelRootItem(int tableIndex, const PositionMetricTable &table,
                                   SpeDisplay display)
    : mTableIndex(tableIndex)
    , mTableName(table.name())
    , mTableDisplayName(table.displayName())
    , mMaxHits(table.maxSampleValue())
    , mDisplay(display)
{
    // Must come before the first addChild, which hands mRoot on to the new item.
    mRoot = this;
    if (display != Tree) {
        table.forEachEntry([this](const Position &p, const PositionMetricTable::Data &entry) {
            addChild(p, entry.mean(), entry.library);
        });
        return;
    }
    // The row made for each function and file, keyed by plain text.
    QHash<QString, QHash<QString, SPEModelItem *>> rows;
    table.forEachEntry([&](const Position &p, const PositionMetricTable::Data &entry) {
        const SampleValue mean = entry.mean();
        const QString &library = entry.library;
        // A new key starts as a null pointer. The reference stays valid because addChild does not
        // touch the hash.
        SPEModelItem *&g = rows[p.function][p.file.toString()];
        if (!g) {
            g = addChild(p, mean, library);
        } else if (g->childCount() > 0) {
            g->addChild(p, mean, library);
        } else {
            // Copies are taken because setPlaceholderNode wipes the item. A second position turns
            // the single row into a group: hits of 5 and 7 become two children under a row whose
            // sum is 12.
            const Position first = g->position();
            const SampleValue firstHits = g->hits();
            const QString firstLibrary = g->libraryName();
            g->setPlaceholderNode();
            g->addChild(first, firstHits, firstLibrary);
            g->addChild(p, mean, library);
        }
    });
    // The root added only each group's first hits, 5 in that example; this brings it to 12.
    refreshSumChildrenHits();
}
