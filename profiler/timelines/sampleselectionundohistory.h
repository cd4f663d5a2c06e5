/*
 * Declares the history of visible time ranges: one current action, with those before and after it
 * on two private stacks. Callers push ranges in and follow changeVisibleRange and the two
 * availability signals.
 */
#pragma once

#include <QObject>
#include <QVector>

class QDebug;

// The visible time ranges the user zoomed the metrics panel to, so that
// undo and redo can step back and forth through them. Times are display
// milliseconds.
class SampleSelectionUndoHistory : public QObject
{
    Q_OBJECT

public:
    enum SelectionActionType : int { NONE = 0, CHANGE_VISIBLE_RANGE = 1 };

    struct SelectionAction
    {
        SelectionActionType type = NONE;
        qint64 start = 0;
        qint64 end = 0;

        bool operator==(const SelectionAction &other) const
        {
            return type == other.type && start == other.start && end == other.end;
        }
        bool operator!=(const SelectionAction &other) const { return !(*this == other); }
    };

    explicit SampleSelectionUndoHistory(QObject *parent = nullptr);

    void pushAction(const SelectionAction &action);
    void applyAction(const SelectionAction &action);
    bool isUndoAvailable() const;
    bool isRedoAvailable() const;
    // The reference is to the live state, so it reads differently after the next push, undo, redo
    // or clear.
    const SelectionAction &currentAction() const { return mCurrent; }

signals:
    void undoAvailableChanged(bool available);
    void redoAvailableChanged(bool available);
    void changeVisibleRange(qint64 displayTimeMsStart, qint64 displayTimeMsEnd);

public slots:
    void pushVisibleRange(qint64 displayTimeMsStart, qint64 displayTimeMsEnd);
    void undo();
    void redo();
    // The default of -1 keeps the last known maximum as the end of the cleared range.
    void clear(qint64 maxDisplayTimeMs = -1);
    bool isTimeWithinVisibleRange(qint64 displayTimeMs);

private:
    QVector<SelectionAction> mRedoStack;
    QVector<SelectionAction> mUndoStack;
    // Lies on neither stack; a push, an undo or a redo moves it to one of them and replaces it.
    SelectionAction mCurrent;
    qint64 mMaxDisplayTimeMs = 0;
};

QDebug operator<<(QDebug debug, const SampleSelectionUndoHistory::SelectionAction &action);
