#pragma once

#include "debugger/breakpoints/simplebreakpoint.h"
#include "debugger/session/morphable.h"

#include <QHash>
#include <QPointer>
#include <QTableWidget>
#include <QTimer>
#include <QVector>

#include <functional>

class Breakpoint;
class BreakpointModel;
class ProjectFilesIndex;
class QMenu;

// The table of the breakpoints, watchpoints or tracepoints of the session:
// the main window makes one view per kind over the one model. Every view
// holds one row for every breakpoint of the model, whatever its kind; rows
// of another kind, and by default those that do not concern the current
// focus, are hidden. A row knows its breakpoint only by the id in its hidden
// column, and every action looks the breakpoint up in the model by it. The
// view changes breakpoints only through their own operations and the
// model's, and redraws a row when the model reports its change.
//
// What the view needs of the main window above it comes through its
// signals (the add and edit dialogs, jumps, new watchpoints) and two hooks
// the window installs (the pause question and the project's file index).
class KIVBreakpointView : public QTableWidget, public Morphable
{
    Q_OBJECT

public:
    // The columns, in table order.
    enum Column {
        EnabledColumn = 0,
        ProcessesColumn = 1,
        ThreadsColumn = 2,
        FileColumn = 3,
        LineColumn = 4,
        ActualLineColumn = 5,
        VariablesColumn = 6,
        FunctionColumn = 7,
        ConditionColumn = 8,
        TriggerOnColumn = 9,
        StartAfterColumn = 10,
        TriggerEveryColumn = 11,
        StopAfterColumn = 12,
        FullPathColumn = 13,
        IdColumn = 14,
        ImplementationColumn = 15,
        ColumnCount = 16
    };

    // Asks to pause the playing processes before a change that needs them
    // stopped: a title and a text in, a QMessageBox button out (Yes goes on).
    using PauseQuestion = std::function<int(const QString &title, const QString &text)>;
    // The session's project files index; null while there is none.
    using FileIndexSource = std::function<ProjectFilesIndex *()>;

    KIVBreakpointView(BreakpointModel *model, SimpleBreakpoint::Type type, QWidget *parent);
    ~KIVBreakpointView() override;

    // The widget's repaint requests stay beside update(Breakpoint *).
    using QTableWidget::update;

    // Without a pause question no process is taken to be playing; without a
    // file index paths show as the debugger gives them and jumps name no file.
    void setPauseQuestion(PauseQuestion question) { m_pauseQuestion = std::move(question); }
    void setFileIndexSource(FileIndexSource source) { m_fileIndexSource = std::move(source); }

    SimpleBreakpoint::Type type() const { return m_type; }
    QMenu *contextMenu() const { return m_menu; }
    bool isShowingAll() const { return m_showAll; }

    // The breakpoints of the selected rows, in selection order.
    QList<Breakpoint *> selection() const;
    // The id in a row's hidden column; -1 without one.
    int getId(int row) const;
    Breakpoint *getBreakpoint(int row) const;
    int getRow(int id) const;
    // -1 when no row carries the breakpoint's id.
    int getRow(const Breakpoint *breakpoint) const;
    // A cell's display text; empty without an item.
    QString text(int row, int column) const;
    // Every breakpoint told of has its row, the rows are filtered and
    // sorted and the columns fitted: nothing waits for the event loop.
    bool isSettled() const;
    // Fills now the rows still waiting for the event loop.
    void fillQueuedRows();

    // "read only", "write only", "read and write"; empty for another value.
    static QString watchpointTypeToString(SimpleBreakpoint::WatchpointType type);

signals:
    // The source line of a breakpoint: a debugger path (empty when the file
    // index knows none) and a line.
    void jumpTo(const QString &file, int line);
    // The add dialog of a kind, from the menu or a double click below the rows.
    void showAddBreakpointDialog(SimpleBreakpoint::Type type);
    // The edit dialog of the breakpoint with the id.
    void editBreakpoint(int id);
    // A variable dropped onto the watchpoints view.
    void addWatchpoint(const QString &expression, SimpleBreakpoint::WatchpointType type);

public slots:
    // Fills the new row at once while few come in one turn of the event
    // loop; beyond that the breakpoint waits in a queue for the loop.
    void breakpointAdded(Breakpoint *breakpoint);
    void breakpointRemoved(Breakpoint *breakpoint);
    void breakpointChanged(Breakpoint *breakpoint);
    void update(Breakpoint *breakpoint);
    // Fills one row: a null breakpoint stands for the row's, a row of -1 for
    // the breakpoint's.
    void update(Breakpoint *breakpoint, int row);
    void filter();
    // Shows or hides one row, resolved as update() resolves it.
    void filter(Breakpoint *breakpoint, int row);
    void showOrHideColumns();
    void changed(int row, int column);
    void columnResized(int index, int oldSize, int newSize);
    void jumpToBreakpoint();
    void enableSelectedBreakpoints();
    void disableSelectedBreakpoints();
    void deleteSelectedBreakpoints();
    void deleteVisible();
    // Every breakpoint of every kind, without a question.
    void deleteAll();
    void applyToCurrent();
    void ensureVisible(const Breakpoint *breakpoint);
    void loadBreakpoints();
    void saveBreakpoints();
    void toggleShowAll();
    void pinToAddress(int id);
    void nomenclatureChanged();

public:
    // Takes the context-menu requests of the parent (the dock shows no menu
    // of its own).
    bool eventFilter(QObject *watched, QEvent *event) override;

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void morphToGroup(bool group) override;
    void morphToFocus(FocusMode mode) override;

private:
    Breakpoint *breakpointOf(int id) const;
    void fillNewRow(Breakpoint *breakpoint);
    bool isQueued(const Breakpoint *breakpoint) const;
    // Fills queued rows for a bounded time.
    void fillQueuedSlice();
    // Set on one line and stopping on another.
    static bool standsElsewhere(const Breakpoint *breakpoint);
    enum RowChange { RowAdded, RowChanged, RowRemoved };
    void showOrHideColumnsAfter(const Breakpoint *breakpoint, RowChange change);
    // Sorting back on and the columns fitted once a run of row fills is over.
    void scheduleLayout();
    void layoutRows();
    int visibleRowCount();
    // The row filter over every row, without the column rule.
    void filterRows();
    // Hides the new rows that the filter hides, when some wait for it.
    void applyPendingFilter();
    void showRowsForRemovals();
    QString toolName() const;
    int askToPause(const QString &title, const QString &text) const;
    void showLoadFailure(const QString &path);
    void showSaveFailure(const QString &path);

    QPointer<BreakpointModel> m_model;
    const SimpleBreakpoint::Type m_type;
    QString m_singular;
    QString m_plural;
    QString m_lowerSingular;
    QString m_lowerPlural;
    QString m_forever;
    QMenu *m_menu = nullptr;
    bool m_showAll = false;
    QVector<bool> m_autoSize;
    bool m_updating = false;
    bool m_fillingNewRow = false;
    bool m_filterPending = false;
    bool m_rowsShownForRemovals = false;
    bool m_resizing = false;
    // Pending: sorting is off and the rows unpainted until layoutRows() has run.
    QTimer m_layoutTimer;
    bool m_paintHeld = false;
    // The breakpoints told of whose rows are not filled yet: their ids in
    // the order told, from m_queueHead on, and each still-queued breakpoint
    // by its id (a removed one leaves the hash and is skipped).
    QVector<int> m_queuedIds;
    int m_queueHead = 0;
    QHash<int, Breakpoint *> m_queued;
    // The next column layoutRows() fits; -1 before the filter and sorting.
    int m_fitColumn = -1;
    // Rows filled at once since the event loop last turned.
    int m_filledThisTurn = 0;
    PauseQuestion m_pauseQuestion;
    FileIndexSource m_fileIndexSource;
};
