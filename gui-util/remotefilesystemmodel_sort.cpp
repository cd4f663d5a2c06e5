// Ordering of the file system model: the natural comparison of names, the
// per-column entry order, and the sort that keeps persistent indexes valid.

#include "remotefilesystemmodel_p.h"

#include <QElapsedTimer>
#include <QHash>
#include <QtConcurrent>

#include <algorithm>
#include <vector>

typedef RemoteFileSystemModelPrivate::QFileSystemNode Node;

namespace {

// Results of comparing two single characters locale-aware; one sort asks the
// same few pairs again and again, and the collator is slow. Pairs of ASCII
// characters are kept in a table, others in a hash.
class CharOrderCache
{
public:
    CharOrderCache() : ascii(128 * 128, unknown) {}

    int compare(QChar c1, QChar c2)
    {
        const ushort u1 = c1.unicode();
        const ushort u2 = c2.unicode();
        if (u1 < 128 && u2 < 128) {
            qint8 &known = ascii[u1 * 128 + u2];
            if (known == unknown)
                known = qint8(localeCompare(c1, c2));
            return known;
        }
        const quint32 key = (quint32(u1) << 16) | u2;
        const auto it = others.constFind(key);
        if (it != others.constEnd())
            return it.value();
        const int result = localeCompare(c1, c2);
        others.insert(key, result);
        return result;
    }

private:
    static int localeCompare(QChar c1, QChar c2)
    {
        const int r = QString::localeAwareCompare(QString(c1), QString(c2));
        return r < 0 ? -1 : (r > 0 ? 1 : 0);
    }

    static constexpr qint8 unknown = 2;
    std::vector<qint8> ascii;
    QHash<quint32, int> others;
};

// Reading past the end of a name yields a null character.
inline QChar charAt(const QChar *s, int length, int location)
{
    return location < length ? s[location] : QChar();
}

inline bool isZero(QChar c)
{
    return c.unicode() == '0' || (c.unicode() >= 128 && c.digitValue() == 0);
}

inline QChar lowered(QChar c)
{
    return c.isLower() ? c : c.toLower();
}

int compareChars(QChar c1, QChar c2, CharOrderCache *cache)
{
    if (c1 == c2)
        return 0;
    if (cache)
        return cache->compare(c1, c2);
    const int r = QString::localeAwareCompare(QString(c1), QString(c2));
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

// The natural comparison up to its final fallback: -1 or 1 when the names
// differ in it, 0 when the plain comparison must decide. With `lower`, each
// character is compared in lower case; white space and digits are the same
// either way, so a name lowered beforehand gives the same answers.
int naturalOrder(const QChar *s1, int n1, const QChar *s2, int n2, bool lower, CharOrderCache *cache)
{
    for (int l1 = 0, l2 = 0; l1 <= n1 && l2 <= n2; ++l1, ++l2) {
        QChar c1 = charAt(s1, n1, l1);
        while (c1.isSpace())
            c1 = charAt(s1, n1, ++l1);
        QChar c2 = charAt(s2, n2, l2);
        while (c2.isSpace())
            c2 = charAt(s2, n2, ++l2);

        if (c1.isDigit() && c2.isDigit()) {
            // Leading zeros do not count; then the longer number is larger,
            // and of two equally long ones the first differing digit decides.
            while (isZero(c1))
                c1 = charAt(s1, n1, ++l1);
            while (isZero(c2))
                c2 = charAt(s2, n2, ++l2);
            int difference = 0;
            for (int look1 = l1, look2 = l2; look1 <= n1 && look2 <= n2; ++look1, ++look2) {
                const QChar a1 = charAt(s1, n1, look1);
                const QChar a2 = charAt(s2, n2, look2);
                const bool digit1 = !a1.isNull() && a1.isDigit();
                const bool digit2 = !a2.isNull() && a2.isDigit();
                if (!digit1 && !digit2)
                    break;
                if (!digit1)
                    return -1;
                if (!digit2)
                    return 1;
                if (difference == 0 && a1 != a2)
                    difference = a1 < a2 ? -1 : 1;
            }
            if (difference != 0)
                return difference;
        }

        if (lower) {
            c1 = lowered(c1);
            c2 = lowered(c2);
        }
        if (c1 != c2) {
            const int r = compareChars(c1, c2, cache);
            if (r != 0)
                return r;
        }
    }
    return 0;
}

int plainOrder(const QString &s1, const QString &s2, Qt::CaseSensitivity cs)
{
    const int r = QString::compare(s1, s2, cs);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int naturalCompareImpl(const QString &s1, const QString &s2, Qt::CaseSensitivity cs,
                       CharOrderCache *cache)
{
    const int r = naturalOrder(s1.constData(), s1.length(), s2.constData(), s2.length(),
                               cs == Qt::CaseInsensitive, cache);
    return r != 0 ? r : plainOrder(s1, s2, cs);
}

// A name with every character in lower case, one for one.
QString lowerName(const QString &name)
{
    QString result = name;
    for (QChar &c : result)
        c = lowered(c);
    return result;
}

// One child to be sorted, with what the sort column compares taken out of
// its file information once rather than at every comparison.
typedef RemoteFileSystemModelPrivate::SortValue SortValue;
typedef RemoteFileSystemModelPrivate::SortResult SortResult;

// What one child is compared by, taken out of its node once rather than at
// every comparison; a copy, so that a worker thread may sort it.
SortValue sortValue(const Node *node, int position, int column)
{
    SortValue value{position, 0, 0, QString(), node->fileName, QString()};
    switch (column) {
    case 0:
        value.lowered = lowerName(node->fileName);
        break;
    case 1:
        // Directories first, then by size (-1 for entries that are neither
        // files nor directories, or are gone).
        value.first = node->isDir() ? 0 : 1;
        value.second = node->isDir() ? 0 : node->size();
        break;
    case 2:
        value.type = node->type();
        break;
    case 3:
        value.first = node->modifiedTime();
        break;
    default:
        break;
    }
    return value;
}

class ValueLessThan
{
public:
    ValueLessThan(int column, CharOrderCache *cache) : column(column), cache(cache) {}

    bool operator()(const SortValue &l, const SortValue &r) const
    {
        switch (column) {
        case 0: {
            const int order = naturalOrder(l.lowered.constData(), l.lowered.length(), r.lowered.constData(),
                                           r.lowered.length(), false, cache);
            if (order != 0)
                return order < 0;
            return plainOrder(l.name, r.name, Qt::CaseInsensitive) < 0;
        }
        case 1:
            return l.first != r.first ? l.first < r.first : l.second < r.second;
        case 2:
            return l.type < r.type;
        case 3:
            return l.first < r.first;
        default:
            return false;
        }
    }

private:
    int column;
    CharOrderCache *cache;
};

// The positions of the values in sorted order. Stable: values that compare
// equal keep the order they were taken in.
QVector<int> sortedPositions(QVector<SortValue> &values, int column)
{
    CharOrderCache cache;
    std::stable_sort(values.begin(), values.end(), ValueLessThan(column, &cache));
    QVector<int> positions;
    positions.reserve(values.count());
    for (const SortValue &value : qAsConst(values))
        positions.append(value.position);
    return positions;
}

// The sorted names with their positions, worked out on the worker thread.
SortResult sortedNames(QVector<SortValue> &values, int column)
{
    CharOrderCache cache;
    std::stable_sort(values.begin(), values.end(), ValueLessThan(column, &cache));
    SortResult result;
    result.names.reserve(values.count());
    result.positions.reserve(values.count());
    for (const SortValue &value : qAsConst(values)) {
        result.positions.insert(value.name, result.names.count());
        result.names.append(value.name);
    }
    return result;
}

// Directories with more children than this are sorted on a worker thread.
const int workerSortThreshold = 10000;
// How long one pass of the event loop may spend copying for it.
const int sortCopyBudgetMs = 10;

} // namespace

int RemoteFileSystemModelPrivate::naturalCompare(const QString &s1, const QString &s2,
                                                 Qt::CaseSensitivity cs)
{
    return naturalCompareImpl(s1, s2, cs, nullptr);
}

void RemoteFileSystemModelPrivate::sortChildren(int column, const QModelIndex &parent)
{
    Node *indexNode = node(parent);
    if (indexNode->children.isEmpty())
        return;

    QVector<Node *> nodes;
    QVector<SortValue> values;
    nodes.reserve(indexNode->children.count());
    values.reserve(indexNode->children.count());
    for (auto it = indexNode->children.constBegin(); it != indexNode->children.constEnd(); ++it) {
        if (filtersAcceptsNode(it.value())) {
            values.append(sortValue(it.value(), nodes.count(), column));
            nodes.append(it.value());
        } else {
            it.value()->isVisible = false;
        }
    }
    const QVector<int> positions = sortedPositions(values, column);

    QStringList names;
    names.reserve(positions.count());
    QVector<Node *> withChildren;
    for (int position : positions) {
        Node *child = nodes.at(position);
        names.append(child->fileName);
        child->isVisible = true;
        if (!child->children.isEmpty())
            withChildren.append(child);
    }
    indexNode->setVisibleChildren(names);
    indexNode->dirtyChildrenIndex = -1;
    ++treeGeneration;

    if (disableRecursiveSort)
        return;
    // Only entries with children of their own have anything to sort.
    for (Node *child : qAsConst(withChildren))
        sortChildren(column, index(child));
}

void RemoteFileSystemModelPrivate::changeLayout(const std::function<void()> &change)
{
    emit q->layoutAboutToBeChanged();
    const QModelIndexList oldList = q->persistentIndexList();
    QVector<QPair<Node *, int> > oldNodes;
    oldNodes.reserve(oldList.count());
    for (const QModelIndex &oldIndex : oldList)
        oldNodes.append(qMakePair(node(oldIndex), oldIndex.column()));

    change();

    QModelIndexList newList;
    newList.reserve(oldNodes.count());
    for (const auto &oldNode : qAsConst(oldNodes)) {
        const QModelIndex idx = index(oldNode.first);
        newList.append(idx.isValid() && oldNode.second != 0 ? idx.sibling(idx.row(), oldNode.second) : idx);
    }
    q->changePersistentIndexList(oldList, newList);
    emit q->layoutChanged();
}

bool RemoteFileSystemModelPrivate::startSortJob(int column, Qt::SortOrder order)
{
    if (sortJob.active) {
        if (column != sortJob.column || order != sortJob.order) {
            sortJob.wanted = true;
            sortJob.wantedColumn = column;
            sortJob.wantedOrder = order;
        }
        return true;
    }
    Node *parent = node(q->index(q->rootPath()));
    if (parent->children.count() <= workerSortThreshold)
        return false;

    sortJob = SortJob();
    sortJob.active = true;
    sortJob.generation = treeGeneration;
    sortJob.column = column;
    sortJob.order = order;
    sortJob.parent = parent;
    sortJob.next = parent->children.constBegin();
    sortJob.values.reserve(parent->children.count());
    if (!sortWatcher) {
        sortWatcher = new QFutureWatcher<void>();
        QObject::connect(sortWatcher, &QFutureWatcherBase::finished, q, [this] {
            // Taken before the job is: finishing it resets sortJob.
            const SortResult result = sortJob.sorted.take();
            finishSortJob(result);
        });
        sortCopyTimer.setSingleShot(true);
        QObject::connect(&sortCopyTimer, &QTimer::timeout, q, [this] { copyForSortJob(); },
                         Qt::QueuedConnection);
    }
    copyForSortJob();
    return true;
}

void RemoteFileSystemModelPrivate::copyForSortJob()
{
    if (sortJob.generation != treeGeneration) {
        // Changed between two slices: the children are copied anew.
        const int column = sortJob.column;
        const Qt::SortOrder order = sortJob.order;
        const SortJob interrupted = sortJob;
        sortJob = SortJob();
        forceSort = true;
        q->sort(column, order);
        if (sortJob.active) {
            sortJob.wanted = interrupted.wanted;
            sortJob.wantedColumn = interrupted.wantedColumn;
            sortJob.wantedOrder = interrupted.wantedOrder;
        } else if (interrupted.wanted) {
            q->sort(interrupted.wantedColumn, interrupted.wantedOrder);
        }
        if (!sortJob.active && !pendingReports.isEmpty())
            scheduleReports();
        return;
    }
    const auto end = sortJob.parent->children.constEnd();
    QElapsedTimer spent;
    spent.start();
    for (int copied = 1; sortJob.next != end; ++sortJob.next, ++copied) {
        if (copied % 256 == 0 && spent.elapsed() >= sortCopyBudgetMs)
            break;
        Node *child = sortJob.next.value();
        if (filtersAcceptsNode(child)) {
            sortJob.values.append(sortValue(child, sortJob.values.count(), sortJob.column));
            if (!child->isVisible)
                sortJob.toShow.append(child);
            if (!child->children.isEmpty())
                sortJob.withChildren.append(child);
        } else if (child->isVisible) {
            sortJob.toHide.append(child);
        }
    }
    if (sortJob.next != end) {
        sortCopyTimer.start(0);
        return;
    }
    sortJob.sorting = true;
    QVector<SortValue> values;
    values.swap(sortJob.values);
    const int column = sortJob.column;
    sortWatcher->setFuture(QtConcurrent::run(sortJob.sorted.call(
        [values = std::move(values), column]() mutable { return sortedNames(values, column); })));
}

void RemoteFileSystemModelPrivate::finishSortJob(const SortResult &result)
{
    const SortJob job = sortJob;
    sortJob = SortJob();
    if (job.generation == treeGeneration) {
        QStringList replacedNames;
        QHash<QString, int> replacedPositions;
        changeLayout([&] {
            // The tree is as it was when the copy was begun.
            for (Node *child : job.toHide)
                child->isVisible = false;
            for (Node *child : job.toShow)
                child->isVisible = true;
            job.parent->setVisibleChildren(result.names, result.positions, &replacedNames, &replacedPositions);
            job.parent->dirtyChildrenIndex = -1;
            ++treeGeneration;
            if (!disableRecursiveSort) {
                for (Node *child : job.withChildren)
                    sortChildren(job.column, index(child));
            }
            sortColumn = job.column;
            sortOrder = job.order;
            forceSort = false;
        });
        // What was replaced is let go of on the thread pool (the names are
        // shared with those now shown, so only the tables themselves go).
        QtConcurrent::run(ThreadHandOff::marked(
            [names = std::move(replacedNames), positions = std::move(replacedPositions)] {}));
        if (job.wanted)
            q->sort(job.wantedColumn, job.wantedOrder);
    } else {
        // The tree changed meanwhile: the order found may be stale.
        forceSort = true;
        q->sort(job.wanted ? job.wantedColumn : job.column, job.wanted ? job.wantedOrder : job.order);
    }
    if (!sortJob.active && !pendingReports.isEmpty())
        scheduleReports();
}

void RemoteFileSystemModel::sort(int column, Qt::SortOrder order)
{
    Q_D(RemoteFileSystemModel);
    if (d->sortOrder == order && d->sortColumn == column && !d->forceSort && !d->sortJob.active)
        return;
    const bool resort = !(d->sortColumn == column && d->sortOrder != order && !d->forceSort);
    // A large directory is sorted on a worker thread; its rows follow when
    // the order is found.
    if ((resort || d->sortJob.active) && d->startSortJob(column, order))
        return;

    d->changeLayout([&] {
        if (resort) {
            d->sortChildren(column, index(rootPath()));
            d->sortColumn = column;
            d->forceSort = false;
        }
        d->sortOrder = order;
    });
}
