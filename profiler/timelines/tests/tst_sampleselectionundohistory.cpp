/*
 * Checks the undo history of visible time ranges by comparing the signals it emits, in their
 * order, with the expected text. The history has a current action and steps to undo and to redo: a
 * push makes the old action undoable and drops the redo steps, while undo() and redo() move
 * between them and ask for the range to show. The tests attach a SignalLog after the preparing
 * calls, so that only the signals of the step under test are compared.
 */
#include "profiler/timelines/sampleselectionundohistory.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

using Action = SampleSelectionUndoHistory::SelectionAction;

// Every signal of a history in the order it was emitted, as text.
class SignalLog : public QObject
{
public:
    // The lambdas have this object as their context, so the connections end with it. Flags are
    // written as 1 or 0, for example "undo 1".
    explicit SignalLog(SampleSelectionUndoHistory *history)
    {
        connect(history, &SampleSelectionUndoHistory::undoAvailableChanged, this,
                [this](bool on) { lines << QStringLiteral("undo %1").arg(on); });
        connect(history, &SampleSelectionUndoHistory::redoAvailableChanged, this,
                [this](bool on) { lines << QStringLiteral("redo %1").arg(on); });
        connect(history, &SampleSelectionUndoHistory::changeVisibleRange, this,
                [this](qint64 start, qint64 end) {
                    lines << QStringLiteral("range %1 %2").arg(start).arg(end);
                });
    }
    // Returns what was logged since the last call and empties the log, so each comparison covers
    // only the calls made in between.
    QStringList take()
    {
        QStringList result = lines;
        lines.clear();
        return result;
    }
    QStringList lines;
};

} // namespace

class tst_SampleSelectionUndoHistory : public QObject
{
    Q_OBJECT

private slots:
    // A new history shows the range 0 to 0. As both ends belong to the range, time 0 is inside and
    // 1 is not.
    void newHistory()
    {
        SampleSelectionUndoHistory history;
        QVERIFY(!history.isUndoAvailable());
        QVERIFY(!history.isRedoAvailable());
        QVERIFY(history.isTimeWithinVisibleRange(0));
        QVERIFY(!history.isTimeWithinVisibleRange(1));
        QVERIFY(history.currentAction() == Action());
    }

    void pushAfterClear()
    {
        SampleSelectionUndoHistory history;
        // Sets the current range to 0 to 1000 without making it an undo step, which is why pushing
        // the same range next changes nothing.
        history.clear(1000);
        SignalLog log(&history);
        history.pushVisibleRange(0, 1000);
        QVERIFY(log.take().isEmpty());
        QVERIFY(!history.isUndoAvailable());
        history.pushVisibleRange(100, 200);
        QCOMPARE(log.take(), QStringList({"undo 1", "redo 0"}));
        QVERIFY(history.isUndoAvailable());
        QVERIFY(!history.isRedoAvailable());
        // The same range again is no new step.
        history.pushVisibleRange(100, 200);
        QVERIFY(log.take().isEmpty());
    }

    // Goes from 0-1000 over 100-200 to 150-180, then all the way back and forward again. An undo
    // reports that redo is available each time, but "undo 0" only when the last step is used up,
    // and redo() mirrors this.
    void undoTwiceAndRedo()
    {
        SampleSelectionUndoHistory history;
        history.clear(1000);
        history.pushVisibleRange(100, 200);
        history.pushVisibleRange(150, 180);
        SignalLog log(&history);
        history.undo();
        QCOMPARE(log.take(), QStringList({"range 100 200", "redo 1"}));
        history.undo();
        QCOMPARE(log.take(), QStringList({"range 0 1000", "redo 1", "undo 0"}));
        QVERIFY(!history.isUndoAvailable());
        QVERIFY(history.isRedoAvailable());
        history.redo();
        QCOMPARE(log.take(), QStringList({"range 100 200", "undo 1"}));
        history.redo();
        QCOMPARE(log.take(), QStringList({"range 150 180", "undo 1", "redo 0"}));
        QCOMPARE(history.currentAction().start, qint64(150));
    }

    // After the undo the current range is 100-200, and pushing 10-20 drops the redo step to
    // 150-180. The undo that follows therefore returns to 100-200.
    void pushAfterUndoEmptiesRedo()
    {
        SampleSelectionUndoHistory history;
        history.clear(1000);
        history.pushVisibleRange(100, 200);
        history.pushVisibleRange(150, 180);
        history.undo();
        QVERIFY(history.isRedoAvailable());
        history.pushVisibleRange(10, 20);
        QVERIFY(!history.isRedoAvailable());
        SignalLog log(&history);
        history.redo();
        QCOMPARE(log.take(), QStringList({"redo 0"}));
        history.undo();
        QCOMPARE(log.take(), QStringList({"range 100 200", "redo 1"}));
    }

    // Each row lists the arguments of successive clear() calls and the end expected after them. A
    // value of -1 keeps the stored end, whereas 0 is an ordinary end that replaces it: 1000 then
    // -1 gives 1000, and 1000 then 0 gives 0.
    void clearKeepsOrReplacesEnd_data()
    {
        QTest::addColumn<QList<qint64>>("clears");
        QTest::addColumn<qint64>("end");
        QTest::newRow("new history, stored end") << QList<qint64> {-1} << qint64(0);
        QTest::newRow("given end") << QList<qint64> {1000} << qint64(1000);
        QTest::newRow("stored end reused") << QList<qint64> {1000, -1} << qint64(1000);
        QTest::newRow("replaced end") << QList<qint64> {1000, 0} << qint64(0);
    }

    void clearKeepsOrReplacesEnd()
    {
        QFETCH(QList<qint64>, clears);
        QFETCH(qint64, end);
        SampleSelectionUndoHistory history;
        // A push does not change the stored end. In the row with a single -1 the end is 0
        // afterwards, not 7.
        history.pushVisibleRange(5, 7);
        SignalLog log(&history);
        for (qint64 maximum : clears)
            history.clear(maximum);
        // Some rows clear twice and log more signals, so only the last two are compared.
        QCOMPARE(log.lines.mid(log.lines.size() - 2), QStringList({"undo 0", "redo 0"}));
        // The additional parentheses keep the macro from splitting the braced value at its commas.
        QVERIFY(history.currentAction() == (Action {SampleSelectionUndoHistory::NONE, 0, end}));
        QVERIFY(!history.isUndoAvailable());
        QVERIFY(!history.isRedoAvailable());
        QVERIFY(history.isTimeWithinVisibleRange(0));
        QVERIFY(history.isTimeWithinVisibleRange(end));
        QVERIFY(!history.isTimeWithinVisibleRange(end + 1));
        QVERIFY(!history.isTimeWithinVisibleRange(-1));
    }

    // With nothing to undo or redo, the call only repeats that its own direction is unavailable.
    // It asks for no range and says nothing about the other direction.
    void emptyStacksOnlyReport()
    {
        SampleSelectionUndoHistory history;
        SignalLog log(&history);
        history.undo();
        QCOMPARE(log.take(), QStringList({"undo 0"}));
        history.redo();
        QCOMPARE(log.take(), QStringList({"redo 0"}));
    }

    void bothEndsAreInside()
    {
        SampleSelectionUndoHistory history;
        history.pushVisibleRange(120, 4500);
        QVERIFY(history.isTimeWithinVisibleRange(120));
        QVERIFY(history.isTimeWithinVisibleRange(4500));
        QVERIFY(!history.isTimeWithinVisibleRange(119));
        QVERIFY(!history.isTimeWithinVisibleRange(4501));
    }

    void pushActionOfEqualRangeAndOtherType()
    {
        // A push of a whole action compares its type too.
        SampleSelectionUndoHistory history;
        history.clear(1000);
        SignalLog log(&history);
        // Equal to the action that clear() left in both type and range, so it is not a step.
        history.pushAction({SampleSelectionUndoHistory::NONE, 0, 1000});
        QVERIFY(log.take().isEmpty());
        // The range is the same but the type differs, and that makes it a step.
        // pushVisibleRange(0, 1000) in the same state is none, since it goes by the range alone.
        history.pushAction({SampleSelectionUndoHistory::CHANGE_VISIBLE_RANGE, 0, 1000});
        QCOMPARE(log.take(), QStringList({"undo 1", "redo 0"}));
    }

    // Applying an action only emits the request to show its range. The current action stays as it
    // was, so applying is no substitute for pushing.
    void applyActionAsksForItsRange()
    {
        SampleSelectionUndoHistory history;
        SignalLog log(&history);
        history.applyAction({SampleSelectionUndoHistory::NONE, 3, 9});
        QCOMPARE(log.take(), QStringList({"range 3 9"}));
        QVERIFY(history.currentAction() == Action());
    }

    // The type is given as a number so that a row can hold 7, which has no name in the
    // enumeration. The text then has an empty place before the first comma.
    void debugForm_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("text");
        QTest::newRow("change") << 1 << "SelectionAction(CHANGE_VISIBLE_RANGE, 120, 4500)";
        QTest::newRow("none") << 0 << "SelectionAction(NONE, 120, 4500)";
        QTest::newRow("other") << 7 << "SelectionAction(, 120, 4500)";
    }

    void debugForm()
    {
        QFETCH(int, type);
        QFETCH(QString, text);
        QString written;
        // The caller's stream keeps its own spacing; the action adds none.
        QDebug(&written).nospace()
            << Action {SampleSelectionUndoHistory::SelectionActionType(type), 120, 4500};
        // The temporary QDebug is destroyed at the end of the statement above, so the text is
        // complete by now.
        QCOMPARE(written, text);
    }
};

QTEST_GUILESS_MAIN(tst_SampleSelectionUndoHistory)
#include "tst_sampleselectionundohistory.moc"
