#pragma once

#include "common/protocol/arrayexpression.h"
#include "common/utils/compactset.h"
#include "debugger/arrays/arrayexpressioneditoractor.h"
#include "debugger/session/actorbase.h"

#include <QPointer>
#include <QStringList>

#include <memory>
#include <QRegion>
#include <QString>

class ArrayResponse;
class MDAExportAction;
class MDAVisualise;
class StatisticsResponse;
class StatisticsWidget;
class QMenu;
class QPoint;
class QTimer;
class MDATable;
class MDArrayViewer;
class QWidget;

// A table row or column index.
using uindex_t = quint64;

// The controller of one multi-dimensional array viewer window: it owns the
// window and lives until the session ends or its owner deletes it.
class MDArrayActor : public Actor
{
    Q_OBJECT

public:
    // The window gets the parent; the actor is the parent's child too, so
    // that neither outlives it.
    MDArrayActor(QWidget *parent, const QString &expression);
    ~MDArrayActor() override;

    void show();
    bool isVisible() const;
    MDArrayViewer *viewer() const;
    ArrayExpressionEditorActor *getExpressionActor() const { return mExpressionActor; }

    enum ExportFormat { Table, List, HDF5 };

    // The most rows and columns the table can scroll through, from the
    // height of its font and the width of a wide value; each count above
    // 100 is rounded down to its two leading digits.
    struct TableLimits
    {
        quint32 rows = 0;
        quint32 columns = 0;
    };
    static TableLimits largestTableCounts(int fontHeight, int valueWidth);
    // The product of the lengths of the distributed dimensions shown on
    // rows or columns: the number of processes the expression spans.
    static quint64 distributedRankSpan(const ArrayExpression &expression);

    // The table part of an evaluation: the expression becomes the shown
    // one, the totals follow from its axes and, when the table can hold
    // them, it is shaped and all its cells become unfetched. A table too big
    // is refused with a warning box and false.
    bool prepareTableFor(const ArrayExpression &expression);
    // Puts an answer's values into the table and marks their cells fetched;
    // values for cells outside the table, and runs longer than their block,
    // are dropped.
    void populateTable(ArrayResponse *response);

    // An evaluation of the expression over the current process, or over the
    // current group when a dimension is distributed: the processes are
    // paused, the table is shaped and what is on screen is fetched. False
    // when the table cannot hold the slice, the distributed lengths do not
    // match the group, there is no process or the pause was refused.
    bool evaluateExpression(const ArrayExpression &expression);
    // The ranks that evaluate the expression, from the current process or
    // group; false, after a box, when none fit.
    bool checkAndUpdateProcesses(const ArrayExpression &expression);
    const CompactSet<int> &ranks() const { return mRanks; }

    void unregisterAction(ActorAction *action) override;

    // Whether to go on with an operation that needs the whole slice:
    // large slices (and, per process, large groups) are asked about first;
    // a slice already fetched, or of at most 100,000 elements, is not.
    bool checkSize(bool perProcess);

    // Asks the ranks for the whole slice for an export or the 3D view: the
    // display axes go with it only when asked for.
    void startExport(bool useAxes, bool sparse, bool binary, bool convertToDouble,
                     bool forceRowMajor, Action *action);

    // Asks the first rank for the type of the slice's first element, whose
    // answer the export takes (or refuses). Without a rank, or when the
    // question cannot go out, the export ends here and is deleted.
    void checkType(MDAExportAction *action);
    // Starts a visualisation of the whole slice after asking before a
    // large fetch; its answers come out of visualisationData.
    void visualiseData();
    // One answer for the 3D view.
    void visualiseDataReady(ArrayResponse *response);
    // The 3D window, while one is open.
    MDAVisualise *visualisationWindow() const;

    // The merged statistics of the slice; null is ignored.
    void result(StatisticsResponse *statistics);
    bool isStatisticsValid() const { return mStatisticsValid; }
    QStringList getStatisticsAsString() const;

    // Writes the slice to the file in the format; a file that cannot be
    // made is reported and nothing is asked.
    void exportData(const QString &fileName, ExportFormat format);
    // The format a save dialog's filter names.
    static ExportFormat formatOfFilter(const QString &filter);

    struct GoToElementResult
    {
        enum Type { Ok, DimensionMismatch, InvalidSubscript, OutOfBounds };
    };

    QString data(int row, int column) const;
    // Whether any cell of the inclusive rectangle is not fetched yet.
    bool isRegionDirty(int top, int left, int bottom, int right) const;
    int numRows() const { return int(mRowTotal); }
    int numColumns() const { return int(mColumnTotal); }
    bool isPopulated() const { return mPopulated; }
    void setFilter(const QString &filter) { mFilter = filter; }
    const QString &getFilter() const { return mFilter; }
    const ArrayExpression &currentExpression() const { return mCurrentExpression; }

signals:
    // Auto-update was switched: the window that owns the viewer makes the
    // actor follow process changes and runs (processChanged,
    // currentProcessPlayed, nonCurrentProcessPlayed) while it is on.
    void followProcesses(bool on);
    // The values of one rank for the 3D visualisation window, which the
    // window that owns the viewer connects (a new visualisation starts with
    // first true: the window clears what it showed). Points are drawn
    // instead of surfaces for slices of more than 100,000 elements.
    void visualisationData(ArrayResponse *response, bool first, bool showPoints);
    // The bounding box of the cells that an answer brought.
    void newData(int top, int left, int bottom, int right);
    void compareAcrossProcesses(const QString &expression);
    void launchAssistant(QString page);

public slots:
    // Closes the window and deletes the actor later.
    void sessionTerminating();
    // Asks for the unfetched cells of the inclusive rectangle (all of it
    // when forced), with the bounding box of every unfetched cell.
    void updateRegion(uindex_t top, uindex_t left, uindex_t bottom, uindex_t right,
                      bool quiet = false, bool force = false);
    // What is on screen; after scrolling or resizing, 200 ms later and
    // quietly.
    void updateContents();
    void updateContentsDelayed();
    void updateContentsQuiet();
    // Makes the element of a comma-separated subscript the current cell.
    GoToElementResult::Type gotoElementLogic(const QString &text);
    // The same, with a box for a subscript that names no element.
    void gotoElement(const QString &subscript);
    // The viewer's Evaluate: the expression the editor builds, with the
    // filter when it is on.
    void evaluate();
    void autoUpdateToggled(bool on);
    // The current process, thread or frame changed: a single-process slice
    // follows the new current process.
    void processChanged();
    // The slice is fetched again after the current process ran (any of
    // the group's processes, in distributed mode).
    void currentProcessPlayed();
    void nonCurrentProcessPlayed();
    // The statistics page: asked for once per evaluation.
    void statisticsSelected();
    // The viewer's Export: a file name and format from the save dialog.
    void exportData();
    void tableContextMenuRequested(qlonglong row, qlonglong col, const QPoint &point);
    void tableDoubleClicked(qlonglong row, qlonglong col, int button, const QPoint &point);
    // The one selected element's expression goes out for the comparison
    // across processes.
    void emitCompareElementAcrossProcesses();
    // The context menu of the table, for the caller to run.
    QMenu *createTableMenu();

private slots:
    void vizWidgetClosed();
    // One answer for the 3D window: made on the first, cleared for a new
    // visualisation.
    void showVisualisationData(ArrayResponse *response, bool first, bool showPoints);

private:
    // Marks everything unfetched and fetches what is on screen again.
    void refetchAll();
    void updateTotals();
    bool checkTableDisplayable();
    // Makes the expression current and sizes the table for it; a table too
    // big to show is emptied and false returned.
    bool takeExpression(const ArrayExpression &expression);
    void prepareDataTable();
    void prepareDataTablePendingResponse();
    void updateContentsInternal(bool quiet);
    // A quiet refetch, when nothing is outstanding and there is a slice.
    void refreshQuietly();

    // The editor's logic, which the viewer owns.
    QPointer<ArrayExpressionEditorActor> mExpressionActor;
    QPointer<MDAVisualise> mVisualisation;
    StatisticsWidget *mStatistics = nullptr;
    QPointer<MDArrayViewer> mViewer;
    MDATable *mTable = nullptr;
    bool mStatisticsValid = false;
    // Cells not fetched yet, x the column and y the row.
    QRegion mDirty;
    QString mFilter;
    quint64 mRowTotal = 0;
    quint64 mColumnTotal = 0;
    int mColumnDimensionCount = 0;
    int mRowDimensionCount = 0;
    bool mPopulated = false;
    // Rows and columns a filtered answer reported as shown.
    CompactSet<int> mVisibleRows;
    CompactSet<int> mVisibleColumns;
    ArrayExpression mCurrentExpression;
    // An expression whose bounds the debugger evaluates, until its first
    // answer.
    std::unique_ptr<ArrayExpression> mPendingExpression;
    CompactSet<int> mRanks;
    QTimer *mRefreshTimer = nullptr;
    // Whether the last answer filled a cell that was not fetched yet: only
    // then does a finished request lead to the next one, so that empty
    // answers and errors never loop.
    bool mFilledDirtyCell = false;
    // Whether the next visualisation answer is the first of its request.
    bool mFirstVisualisationAnswer = false;
};
