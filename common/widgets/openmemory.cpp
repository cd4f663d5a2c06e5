#include "common/widgets/openmemory.h"

#include <QAbstractItemModel>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTreeView>

#include <vector>

namespace {
// How often each key was met in one walk. An open-addressed table of keys
// with their counts: a walk meets every row once, and a node allocated per
// row made the allocator the largest cost of a save or restore.
class KeyUses
{
public:
    explicit KeyUses(int expected)
    {
        int capacity = 64;
        while (capacity < 2 * expected)
            capacity *= 2;
        mSlots.resize(capacity);
    }

    // Returns how often `key` was met before, and counts this meeting.
    int meet(const QString &key)
    {
        if (2 * (mSize + 1) > int(mSlots.size()))
            grow();
        Slot &slot = find(mSlots, key);
        if (slot.key.isNull()) {
            slot.key = key;
            ++mSize;
        }
        return slot.uses++;
    }

private:
    struct Slot
    {
        QString key; // null while free; keys are never null ("/" at least)
        int uses = 0;
    };

    static Slot &find(std::vector<Slot> &table, const QString &key)
    {
        const size_t mask = table.size() - 1;
        size_t at = qHash(key) & mask;
        while (!table[at].key.isNull() && table[at].key != key)
            at = (at + 1) & mask;
        return table[at];
    }

    void grow()
    {
        std::vector<Slot> bigger(mSlots.size() * 2);
        for (Slot &slot : mSlots) {
            if (!slot.key.isNull())
                find(bigger, slot.key) = std::move(slot);
        }
        mSlots.swap(bigger);
    }

    std::vector<Slot> mSlots;
    int mSize = 0;
};
} // namespace

OpenMemory::OpenMemory(QTreeView *view, QObject *parent)
    : QObject(parent)
    , mView(view)
{
}

void OpenMemory::setModel(QAbstractItemModel *model, const char *aboutToReset, const char *reset,
                          const char *intermediate)
{
    if (mModel)
        disconnect(mModel, nullptr, this, nullptr);
    mModel = model;
    if (!model)
        return;
    // Callers name the signals of their own models by signature, so these
    // are the name-based connects by necessity.
    if (aboutToReset)
        connect(model, aboutToReset, this, SLOT(saveDisplayState()));
    if (reset)
        connect(model, reset, this, SLOT(restoreDisplayState()));
    if (intermediate)
        connect(model, intermediate, this, SLOT(interimRestoreDisplayState()));
}

void OpenMemory::saveDisplayState()
{
    if (mSaved)
        return;
    mSaved = true;
    mHorizontalScroll = mView->horizontalScrollBar()->value();
    mVerticalScroll = mView->verticalScrollBar()->value();
    if (mModel) {
        // At least every top-level row gets an entry.
        const int previous = qMax(mExpanded.size(), mModel->rowCount() + 1);
        mExpanded.clear();
        mExpanded.reserve(previous);
        walk(Save);
    }
}

void OpenMemory::restoreDisplayState()
{
    if (!mSaved)
        return;
    mSaved = false;
    restore();
}

void OpenMemory::interimRestoreDisplayState()
{
    restore();
}

void OpenMemory::restore()
{
    if (mModel)
        walk(Restore);
    mView->horizontalScrollBar()->setValue(mHorizontalScroll);
    mView->verticalScrollBar()->setValue(mVerticalScroll);
}

void OpenMemory::walk(Action action)
{
    walkFrom(QModelIndex(), QString(), nullptr, mExpanded, mCurrentKey, action);
}

void OpenMemory::storedExpandedStatus(const QModelIndex &index, const QString &path,
                                      QSet<QString> &seen, QMap<QString, bool> &expanded,
                                      QString &selected, Action action)
{
    if (mModel)
        walkFrom(index, path, &seen, expanded, selected, action);
}

template<typename Map>
void OpenMemory::walkFrom(const QModelIndex &start, const QString &startKey, QSet<QString> *seen,
                          Map &expanded, QString &currentKey, Action action)
{
    QAbstractItemModel *model = mModel;
    QItemSelectionModel *selection = mView->selectionModel();
    const QModelIndex current = selection ? selection->currentIndex() : QModelIndex();

    // Depth first in row order, without recursion: a deep tree must not
    // exhaust the stack.
    struct Pending
    {
        QModelIndex index;
        QString parentKey;
    };
    std::vector<Pending> pending;
    // The start row is known by the key it was given; its rows below follow.
    const bool startKnown = start.isValid() || !startKey.isEmpty();
    pending.push_back({start, startKnown ? QString() : startKey});
    // A key met again in this walk gets the count of its earlier uses, so
    // that equal siblings cost constant time each.
    KeyUses used(int(expanded.size()));
    const QChar separator(QLatin1Char('/'));
    const QChar countMark(0x1); // never part of a display text

    // Where only the restore opens rows, it ends once every row to open and
    // the current row are found: the rows after them are collapsed already.
    int targets = -1;
    if (action == Restore && !seen && mOnlyRestoreOpensRows) {
        targets = currentKey.isEmpty() ? 0 : 1;
        for (auto it = expanded.constBegin(); it != expanded.constEnd(); ++it)
            targets += it.value() ? 1 : 0;
    }

    // Where the restore only opens rows, a closed row's entry is never
    // used: a save skips the rows below a row when none of them is open or
    // current (with one that is, all are keyed, so that equal siblings keep
    // their counts). A large flat frame costs a look at each row, not a key.
    const bool skipClosed = action == Save && !seen && mOnlyRestoreOpensRows;

    bool first = true;
    while (!pending.empty() && targets != 0) {
        const Pending item = std::move(pending.back());
        pending.pop_back();
        QString key;
        if (first && startKnown) {
            key = startKey;
        } else {
            const QString plain = item.parentKey + separator
                + (item.index.isValid() ? item.index.data().toString() : QString());
            int uses = used.meet(plain);
            key = uses > 0 ? plain + countMark + QString::number(uses) : plain;
            ++uses;
            // Keys taken by an earlier walk over the same set are skipped.
            while (seen && seen->contains(key))
                key = plain + countMark + QString::number(uses++);
        }
        first = false;
        if (seen)
            seen->insert(key);

        bool isExpanded = item.index.isValid() && mView->isExpanded(item.index);
        if (action == Restore) {
            const auto stored = expanded.constFind(key);
            if (stored == expanded.constEnd())
                continue;
            if (stored.value() && targets > 0)
                --targets;
            if (item.index.isValid()) {
                if (isExpanded != stored.value()) {
                    const QSignalBlocker blocker(mView);
                    mView->setExpanded(item.index, stored.value());
                    isExpanded = mView->isExpanded(item.index);
                }
                if (selection && !currentKey.isEmpty() && currentKey == key) {
                    if (targets > 0)
                        --targets;
                    const QSignalBlocker blocker(selection);
                    selection->setCurrentIndex(
                        item.index, QItemSelectionModel::SelectCurrent | QItemSelectionModel::Rows);
                }
            }
        } else {
            expanded.insert(key, isExpanded);
            if (item.index.isValid() && item.index == current)
                currentKey = key;
        }

        if (item.index.isValid() && !isExpanded)
            continue;
        const int rows = model->rowCount(item.index);
        if (skipClosed) {
            bool anyOpen = false;
            for (int row = 0; row < rows && !anyOpen; ++row) {
                const QModelIndex child = model->index(row, 0, item.index);
                anyOpen = child == current || mView->isExpanded(child);
            }
            if (!anyOpen)
                continue;
        }
        for (int row = rows - 1; row >= 0; --row)
            pending.push_back({model->index(row, 0, item.index), key});
    }
}
