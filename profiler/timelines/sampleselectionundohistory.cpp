/*
 * Keeps the shown range in mCurrent and the ranges before and after it on two stacks. A push moves
 * the current range to the undo stack and empties the redo stack; undo and redo move ranges
 * between the stacks by way of mCurrent and emit changeVisibleRange for the views to follow. After
 * clear(1000) and a push of 200 to 500, undo emits 0 to 1000 and redo emits 200 to 500 again.
 */
#include "profiler/timelines/sampleselectionundohistory.h"

#include <QDebug>

SampleSelectionUndoHistory::SampleSelectionUndoHistory(QObject *parent)
    : QObject(parent)
{
}

void SampleSelectionUndoHistory::pushVisibleRange(qint64 displayTimeMsStart,
                                                  qint64 displayTimeMsEnd)
{
    // The range alone decides: showing again what the cleared state shows is
    // no new step.
    if (displayTimeMsStart == mCurrent.start && displayTimeMsEnd == mCurrent.end)
        return;
    pushAction({CHANGE_VISIBLE_RANGE, displayTimeMsStart, displayTimeMsEnd});
}

void SampleSelectionUndoHistory::pushAction(const SelectionAction &action)
{
    // The type counts here, so a CHANGE_VISIBLE_RANGE with the same range as the cleared NONE
    // state does become a step.
    if (action == mCurrent)
        return;
    mUndoStack.append(mCurrent);
    mCurrent = action;
    mRedoStack.clear();
    emit undoAvailableChanged(true);
    emit redoAvailableChanged(false);
}

void SampleSelectionUndoHistory::undo()
{
    if (mUndoStack.isEmpty()) {
        emit undoAvailableChanged(false);
        return;
    }
    mRedoStack.append(mCurrent);
    // mCurrent is set before the signal goes out, so a receiver that pushes back the range it was
    // just given finds it current and adds no step.
    mCurrent = mUndoStack.takeLast();
    emit changeVisibleRange(mCurrent.start, mCurrent.end);
    emit redoAvailableChanged(true);
    if (mUndoStack.isEmpty())
        emit undoAvailableChanged(false);
}

void SampleSelectionUndoHistory::redo()
{
    if (mRedoStack.isEmpty()) {
        emit redoAvailableChanged(false);
        return;
    }
    mUndoStack.append(mCurrent);
    mCurrent = mRedoStack.takeLast();
    emit changeVisibleRange(mCurrent.start, mCurrent.end);
    emit undoAvailableChanged(true);
    if (mRedoStack.isEmpty())
        emit redoAvailableChanged(false);
}

void SampleSelectionUndoHistory::clear(qint64 maxDisplayTimeMs)
{
    // A negative maximum keeps the one from the last clear.
    if (maxDisplayTimeMs >= 0)
        mMaxDisplayTimeMs = maxDisplayTimeMs;
    mCurrent = {NONE, 0, mMaxDisplayTimeMs};
    mUndoStack.clear();
    mRedoStack.clear();
    emit undoAvailableChanged(false);
    emit redoAvailableChanged(false);
}

bool SampleSelectionUndoHistory::isTimeWithinVisibleRange(qint64 displayTimeMs)
{
    return mCurrent.start <= displayTimeMs && displayTimeMs <= mCurrent.end;
}

// Shows a range without recording it: mCurrent and both stacks stay as they are.
void SampleSelectionUndoHistory::applyAction(const SelectionAction &action)
{
    emit changeVisibleRange(action.start, action.end);
}

bool SampleSelectionUndoHistory::isUndoAvailable() const
{
    return !mUndoStack.isEmpty();
}

bool SampleSelectionUndoHistory::isRedoAvailable() const
{
    return !mRedoStack.isEmpty();
}

QDebug operator<<(QDebug debug, const SampleSelectionUndoHistory::SelectionAction &action)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "SelectionAction(";
    switch (action.type) {
    case SampleSelectionUndoHistory::NONE:
        debug << "NONE";
        break;
    case SampleSelectionUndoHistory::CHANGE_VISIBLE_RANGE:
        debug << "CHANGE_VISIBLE_RANGE";
        break;
    }
    debug << ", " << action.start << ", " << action.end << ")";
    return debug;
}
