// Ordering of the file system model: the natural comparison of names, the
// per-column entry order, and the sort that keeps persistent indexes valid.

#include "remotefilesystemmodel_p.h"

#include <QHash>

#include <algorithm>

typedef RemoteFileSystemModelPrivate::QFileSystemNode Node;

namespace {

// Results of comparing two single characters locale-aware; one sort asks the
// same few pairs again and again, and the collator is slow.
typedef QHash<quint32, int> CharOrderCache;

QChar charAt(const QString &s, int location)
{
    return (location < s.length()) ? s.at(location) : QChar();
}

int compareChars(QChar c1, QChar c2, CharOrderCache *cache)
{
    if (c1 == c2)
        return 0;
    const quint32 key = (quint32(c1.unicode()) << 16) | c2.unicode();
    if (cache) {
        const auto it = cache->constFind(key);
        if (it != cache->constEnd())
            return it.value();
    }
    const int r = QString::localeAwareCompare(QString(c1), QString(c2));
    const int result = r < 0 ? -1 : (r > 0 ? 1 : 0);
    if (cache)
        cache->insert(key, result);
    return result;
}

int naturalCompareImpl(const QString &s1, const QString &s2, Qt::CaseSensitivity cs,
                       CharOrderCache *cache)
{
    for (int l1 = 0, l2 = 0; l1 <= s1.count() && l2 <= s2.count(); ++l1, ++l2) {
        QChar c1 = charAt(s1, l1);
        while (c1.isSpace())
            c1 = charAt(s1, ++l1);
        QChar c2 = charAt(s2, l2);
        while (c2.isSpace())
            c2 = charAt(s2, ++l2);

        if (c1.isDigit() && c2.isDigit()) {
            // Leading zeros do not count; then the longer number is larger,
            // and of two equally long ones the first differing digit decides.
            while (c1.digitValue() == 0)
                c1 = charAt(s1, ++l1);
            while (c2.digitValue() == 0)
                c2 = charAt(s2, ++l2);
            int look1 = l1;
            int look2 = l2;
            int difference = 0;
            for (QChar a1 = c1, a2 = c2; look1 <= s1.length() && look2 <= s2.length();
                 a1 = charAt(s1, ++look1), a2 = charAt(s2, ++look2)) {
                const bool digit1 = !a1.isNull() && a1.isDigit();
                const bool digit2 = !a2.isNull() && a2.isDigit();
                if (!digit1 && !digit2)
                    break;
                if (!digit1)
                    return -1;
                if (!digit2)
                    return 1;
                if (difference == 0) {
                    if (a1 < a2)
                        difference = -1;
                    else if (a1 > a2)
                        difference = 1;
                }
            }
            if (difference != 0)
                return difference;
        }

        if (cs == Qt::CaseInsensitive) {
            if (!c1.isLower())
                c1 = c1.toLower();
            if (!c2.isLower())
                c2 = c2.toLower();
        }
        const int r = compareChars(c1, c2, cache);
        if (r != 0)
            return r;
    }
    const int r = QString::compare(s1, s2, cs);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

class NodeLessThan
{
public:
    NodeLessThan(int column, CharOrderCache *cache) : column(column), cache(cache) {}

    bool operator()(const QPair<Node *, int> &l, const QPair<Node *, int> &r) const
    {
        const Node *left = l.first;
        const Node *right = r.first;
        switch (column) {
        case 0:
            return naturalCompareImpl(left->fileName, right->fileName, Qt::CaseInsensitive, cache) < 0;
        case 1: {
            const bool leftDir = left->isDir();
            const bool rightDir = right->isDir();
            if (leftDir && !rightDir)
                return true;
            return left->size() < right->size();
        }
        case 2:
            return left->type() < right->type();
        case 3:
            return left->lastModified() < right->lastModified();
        default:
            return false;
        }
    }

private:
    int column;
    CharOrderCache *cache;
};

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

    QVector<QPair<Node *, int> > values;
    values.reserve(indexNode->children.count());
    for (auto it = indexNode->children.constBegin(); it != indexNode->children.constEnd(); ++it) {
        if (filtersAcceptsNode(it.value()))
            values.append(qMakePair(it.value(), values.count()));
        else
            it.value()->isVisible = false;
    }
    CharOrderCache cache;
    std::stable_sort(values.begin(), values.end(), NodeLessThan(column, &cache));

    QStringList names;
    names.reserve(values.count());
    for (const auto &value : qAsConst(values)) {
        names.append(value.first->fileName);
        value.first->isVisible = true;
    }
    indexNode->setVisibleChildren(names);
    indexNode->dirtyChildrenIndex = -1;

    if (disableRecursiveSort)
        return;
    const int rows = q->rowCount(parent);
    for (int i = 0; i < rows; ++i) {
        const QModelIndex childIndex = q->index(i, 0, parent);
        Node *childNode = node(childIndex);
        if (childNode->isVisible)
            sortChildren(column, childIndex);
    }
}

void RemoteFileSystemModel::sort(int column, Qt::SortOrder order)
{
    Q_D(RemoteFileSystemModel);
    if (d->sortOrder == order && d->sortColumn == column && !d->forceSort)
        return;

    emit layoutAboutToBeChanged();
    const QModelIndexList oldList = persistentIndexList();
    QVector<QPair<Node *, int> > oldNodes;
    oldNodes.reserve(oldList.count());
    for (const QModelIndex &oldIndex : oldList)
        oldNodes.append(qMakePair(d->node(oldIndex), oldIndex.column()));

    if (!(d->sortColumn == column && d->sortOrder != order && !d->forceSort)) {
        d->sortChildren(column, index(rootPath()));
        d->sortColumn = column;
        d->forceSort = false;
    }
    d->sortOrder = order;

    QModelIndexList newList;
    newList.reserve(oldNodes.count());
    for (const auto &oldNode : qAsConst(oldNodes)) {
        const QModelIndex idx = d->index(oldNode.first);
        newList.append(idx.isValid() && oldNode.second != 0
                           ? createIndex(idx.row(), oldNode.second, idx.internalPointer())
                           : idx);
    }
    changePersistentIndexList(oldList, newList);
    emit layoutChanged();
}
