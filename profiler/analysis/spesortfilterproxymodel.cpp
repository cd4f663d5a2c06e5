/*
 * Orders the rows of an SPE table: lessThan compares values directly, while text columns go
 * through collatesBefore to integer ranks that ranksOf builds on first use, and file paths become
 * class numbers in pathClassesOf. Both caches are filled during const comparisons, keyed by the
 * parent item's address and indexed by row. They hold only while the source tree stays as it was,
 * so setSourceModel connects dropKeys to the signals that announce a reset or a row removal.
 */
#include "profiler/analysis/spesortfilterproxymodel.h"

#include "profiler/analysis/spemodelitem.h"
#include "profiler/analysis/spetreeviewmodel.h"

#include <QHash>
#include <QVector>

#include <tuple>

namespace {

// Takes the item straight from a source index, so the source has to store SPEModelItem pointers
// there, as SPETreeViewModel does. An invalid index gives null.
const SPEModelItem *itemOf(const QModelIndex &index)
{
    return static_cast<const SPEModelItem *>(index.internalPointer());
}

bool isNamed(const SPEModelItem &item)
{
    const QString &function = item.position().function;
    return !function.isEmpty() && function != QLatin1String("??");
}

bool hasFileAndLine(const SPEModelItem &item)
{
    return !item.position().file.isEmpty() && item.position().line > 0;
}

// A group row's own value is 0, so it sorts by its children's sum; a row without children sorts by
// its own value.
const SampleValue &valueOf(const SPEModelItem &item)
{
    return item.childCount() > 0 ? item.sumChildrenHits() : item.hits();
}

} // namespace

SPESortFilterProxyModel::SPESortFilterProxyModel(const QSet<int> &sortableColumns,
                                                 QObject *parent)
    : QSortFilterProxyModel(parent)
    , mSortableColumns(sortableColumns)
{
}

void SPESortFilterProxyModel::setSourceModel(QAbstractItemModel *model)
{
    if (QAbstractItemModel *old = sourceModel())
        disconnect(old, nullptr, this, nullptr);
    dropKeys();
    QSortFilterProxyModel::setSourceModel(model);
    if (model) {
        // Both signals come before the model changes. A later tree may reuse an old parent's
        // address with the same child count, and the size checks in ranksOf and pathClassesOf
        // would then accept the stale entry.
        connect(model, &QAbstractItemModel::modelAboutToBeReset, this,
                &SPESortFilterProxyModel::dropKeys);
        connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                &SPESortFilterProxyModel::dropKeys);
    }
}

void SPESortFilterProxyModel::dropKeys()
{
    mRanks.clear();
    mPathClasses.clear();
    // The shortcuts point into the maps just cleared, so they are reset with them or they would
    // dangle.
    mLastPathParent = nullptr;
    mLastPathClasses = nullptr;
    mLastParent = nullptr;
    mLastColumn = -1;
    mLastRanks = nullptr;
}

void SPESortFilterProxyModel::sort(int column, Qt::SortOrder order)
{
    if (!mSortableColumns.contains(column))
        return;
    QSortFilterProxyModel::sort(column, order);
}

QString SPESortFilterProxyModel::collatedText(const SPEModelItem &item, int column)
{
    switch (column) {
    case SPETreeViewModel::FunctionColumn:
        return item.position().function;
    case SPETreeViewModel::PositionColumn:
        return item.position().file.fileName().trimmed();
    case SPETreeViewModel::SourceColumn:
        return item.sourceLine();
    default:
        return item.libraryName();
    }
}

const std::vector<int> &SPESortFilterProxyModel::ranksOf(const SPEModelItem *parent,
                                                         int column) const
{
    if (parent == mLastParent && column == mLastColumn && mLastRanks)
        return *mLastRanks;
    // Growing an unordered_map does not move its elements, so this reference, and mLastRanks taken
    // from it, stay valid until dropKeys.
    std::vector<int> &ranks = mRanks[column][parent];
    const int count = parent->childCount();
    if (int(ranks.size()) != count) {
        std::vector<QCollatorSortKey> keys;
        keys.reserve(size_t(count));
        for (int row = 0; row < count; ++row)
            keys.push_back(mCollator.sortKey(collatedText(*parent->child(row), column)));
        std::vector<int> order(static_cast<size_t>(count));
        for (int row = 0; row < count; ++row)
            order[size_t(row)] = row;
        // Sorts row numbers, not texts: the texts b, a, b give the order 1, 0, 2, and the loop
        // below turns that into the ranks 1, 0, 1 for rows 0, 1, 2.
        std::stable_sort(order.begin(), order.end(), [&keys](int a, int b) {
            return keys[size_t(a)].compare(keys[size_t(b)]) < 0;
        });
        // Equal texts share a rank.
        ranks.assign(size_t(count), 0);
        int rank = 0;
        for (int i = 0; i < count; ++i) {
            if (i > 0 && keys[size_t(order[size_t(i - 1)])].compare(keys[size_t(order[size_t(i)])]) < 0)
                ++rank;
            ranks[size_t(order[size_t(i)])] = rank;
        }
    }
    mLastParent = parent;
    mLastColumn = column;
    mLastRanks = &ranks;
    return ranks;
}

const std::vector<int> &SPESortFilterProxyModel::pathClassesOf(const SPEModelItem *parent) const
{
    if (parent == mLastPathParent && mLastPathClasses)
        return *mLastPathClasses;
    std::vector<int> &classes = mPathClasses[parent];
    const int count = parent->childCount();
    if (int(classes.size()) != count) {
        // Interned names share their text: each distinct text is compared
        // with the paths of its file name met before it.
        std::unordered_map<const QChar *, int> byText;
        QHash<QString, QVector<QPair<QString, int>>> byName;
        int classCount = 0;
        classes.assign(size_t(count), 0);
        for (int row = 0; row < count; ++row) {
            const QString &file = parent->child(row)->position().file.toString();
            // The text's address is only a shortcut: equal texts stored twice miss here, but the
            // path comparison below still gives them one class.
            auto known = byText.find(file.constData());
            if (known == byText.end()) {
                // Separators and "." at the end do not change the file.
                QString last = file;
                // "/src/a.c/./" loses "/" and then "/.", and is filed under a.c like "/src/a.c",
                // so that the two meet in one list and get compared.
                while (last.endsWith(QLatin1Char('/')) || last.endsWith(QLatin1String("/.")))
                    last.chop(last.endsWith(QLatin1Char('/')) ? 1 : 2);
                QVector<QPair<QString, int>> &sameName = byName[PathString(last).fileName()];
                int found = -1;
                for (const auto &seen : qAsConst(sameName)) {
                    if (PathString::fileNamesEqual(seen.first, file)) {
                        found = seen.second;
                        break;
                    }
                }
                if (found < 0) {
                    // Classes are numbered from 0 in the order they are first met, so only their
                    // equality has a meaning, not which is smaller.
                    found = classCount++;
                    sameName.append(qMakePair(file, found));
                }
                known = byText.emplace(file.constData(), found).first;
            }
            classes[size_t(row)] = known->second;
        }
    }
    mLastPathParent = parent;
    mLastPathClasses = &classes;
    return classes;
}

bool SPESortFilterProxyModel::collatesBefore(const SPEModelItem &left, const SPEModelItem &right,
                                             int column) const
{
    const SPEModelItem *parent = left.getParent();
    // Ranks are counted separately for each parent and cannot be compared across parents; such
    // rows have their texts collated directly.
    if (!parent || parent != right.getParent()) {
        return mCollator.compare(collatedText(left, column), collatedText(right, column)) < 0;
    }
    const std::vector<int> &ranks = ranksOf(parent, column);
    return ranks[size_t(left.rowInParent())] < ranks[size_t(right.rowInParent())];
}

bool SPESortFilterProxyModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const SPEModelItem *l = itemOf(left);
    const SPEModelItem *r = itemOf(right);
    if (!l || !r)
        return QSortFilterProxyModel::lessThan(left, right);
    const int column = left.column();
    switch (column) {
    case SPETreeViewModel::BarColumn:
    case SPETreeViewModel::SamplesColumn: {
        const SampleValue &lv = valueOf(*l);
        const SampleValue &rv = valueOf(*r);
        if (lv < rv || rv < lv)
            return lv < rv;
        // Equal counts in the order of their functions, files and lines,
        // whichever way the counts go: the rows come in the order of a hash
        // of the positions, which varies from one process to the next.
        const Position &lp = l->position();
        const Position &rp = r->position();
        const bool before = std::make_tuple(lp.function, lp.file.toString(), lp.line)
                < std::make_tuple(rp.function, rp.file.toString(), rp.line);
        const bool after = std::make_tuple(rp.function, rp.file.toString(), rp.line)
                < std::make_tuple(lp.function, lp.file.toString(), lp.line);
        // For a descending sort Qt calls lessThan with the two rows swapped, so the tie-break is
        // turned round to cancel that. With equal counts for functions a and b, the call that asks
        // whether a comes first has b on the left; "after" is then true and a stays first.
        return sortOrder() == Qt::AscendingOrder ? before : after;
    }
    case SPETreeViewModel::SourceColumn:
    case SPETreeViewModel::LibraryColumn:
        return collatesBefore(*l, *r, column);
    case SPETreeViewModel::FunctionColumn:
    case SPETreeViewModel::PositionColumn: {
        // In ascending order rows with a known function come first, and among equals those with a
        // file and line; the later comparisons run only when both tests agree for the two rows.
        if (isNamed(*l) != isNamed(*r))
            return isNamed(*l);
        if (hasFileAndLine(*l) != hasFileAndLine(*r))
            return hasFileAndLine(*l);
        if (column == SPETreeViewModel::PositionColumn) {
            const SPEModelItem *parent = l->getParent();
            const bool samePath = parent && parent == r->getParent()
                ? pathClassesOf(parent)[size_t(l->rowInParent())]
                    == pathClassesOf(parent)[size_t(r->rowInParent())]
                : PathString::fileNamesEqual(l->position().file, r->position().file);
            if (samePath)
                return l->position().line < r->position().line;
        }
        return collatesBefore(*l, *r, column);
    }
    default:
        return QSortFilterProxyModel::lessThan(left, right);
    }
}
