#include "common/widgets/openmemory.h"

#include <QAbstractItemModel>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTreeView>

#include <vector>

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
        const int previous = mExpanded.size();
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
    pending.push_back({QModelIndex(), QString()});
    // A key met again in this walk gets the count of its earlier uses, so
    // that equal siblings cost constant time each.
    QHash<QString, int> used;
    used.reserve(qMax(64, mExpanded.size()));
    const QChar separator(QLatin1Char('/'));
    const QChar countMark(0x1); // never part of a display text

    while (!pending.empty()) {
        const Pending item = std::move(pending.back());
        pending.pop_back();
        QString key = item.parentKey + separator
            + (item.index.isValid() ? item.index.data().toString() : QString());
        int &uses = used[key];
        if (uses > 0)
            key += countMark + QString::number(uses);
        ++uses;

        bool expanded = item.index.isValid() && mView->isExpanded(item.index);
        if (action == Restore) {
            const auto stored = mExpanded.constFind(key);
            if (stored == mExpanded.constEnd())
                continue;
            if (item.index.isValid()) {
                if (expanded != stored.value()) {
                    const QSignalBlocker blocker(mView);
                    mView->setExpanded(item.index, stored.value());
                    expanded = mView->isExpanded(item.index);
                }
                if (selection && !mCurrentKey.isEmpty() && mCurrentKey == key) {
                    const QSignalBlocker blocker(selection);
                    selection->setCurrentIndex(
                        item.index, QItemSelectionModel::SelectCurrent | QItemSelectionModel::Rows);
                }
            }
        } else {
            mExpanded.insert(key, expanded);
            if (item.index.isValid() && item.index == current)
                mCurrentKey = key;
        }

        if (item.index.isValid() && !expanded)
            continue;
        const int rows = model->rowCount(item.index);
        for (int row = rows - 1; row >= 0; --row)
            pending.push_back({model->index(row, 0, item.index), key});
    }
}
