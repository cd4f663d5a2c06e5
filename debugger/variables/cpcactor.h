#pragma once

#include "common/utils/compactset.h"
#include "debugger/session/actorbase.h"
#include "debugger/variables/cpcvariabledata.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMetaObject>
#include <QModelIndex>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

class CPCItemModel;
class CPCSortFilterProxyModel;
class KIVCPCWidget;
class QAction;
class QMenu;
class QTimer;
class StatisticsResponse;
class Variable;
class VariablesResponse;
class QWidget;
class VProcess;

// Compares the value of one expression across the processes of the current
// group (mode 0) or the threads of the current process (mode 1), through its
// window (viewer()). A group of fewer than 300 ranks is asked in one
// request; a larger one is sampled first, and the sampled values cut the
// value range into pages that are fetched only when the table shows one of
// their rows. Each visible thread of a process is asked in turn. The result
// model keeps the distinct values, each with the ranks (or threads) that
// hold it; operations that need every value (groups, rank relabelling,
// export) fetch the whole result first and then run again by name.
class CPCActor : public Actor
{
    Q_OBJECT

public:
    // How long a rank assignment waits for busy processes.
    static constexpr int idleWaitMs = 5000;
    // Groups of this many ranks or more are sampled first.
    static constexpr int samplingThreshold = 300;
    // Rows an export turns into text in one turn of the event loop.
    static constexpr int exportRowsPerTurn = 2000;
    // From this many rows, the window's rank assignment checks the values
    // aside the GUI thread.
    static constexpr int mappingAsideRows = 10000;

    // Categories of pointerLocationProcessSet.
    enum TestPointerLocations {
        DanglingPointer = 0,
        HeapAllocation,
        StackPointer,
        NullPointer,
        InvalidPointer,
        SectionPointer,
        NotPointer,
        FreedHeap,
    };

    // The window is a child of parent (it dies with it, not with the actor).
    CPCActor(QWidget *parent, const char *name);
    ~CPCActor() override;

    Q_INVOKABLE bool isVisible() const;
    Q_INVOKABLE KIVCPCWidget *viewer() const;
    KIVCPCWidget *getViewer() const { return viewer(); }
    int getMode() const { return mMode; }
    CPCItemModel *itemModel() const { return mItemModel; }
    CPCSortFilterProxyModel *proxyModel() const { return mProxyModel; }
    Q_INVOKABLE void setExpressionText(const QString &text);
    // The expression of the last comparison.
    Q_INVOKABLE QString getExpression() const { return mExpression; }
    // Runs the window's Compare with its current expression.
    Q_INVOKABLE void startComparison();
    void displayStatistics(StatisticsResponse *statistics);

    // Every arrived row, page by page.
    QList<CPCVariableData> getVariableDataList() const;
    // Old rank to new rank from rows whose values are distinct non-negative
    // integers, each held by one rank; empty with the reason in message
    // (which may be null) otherwise.
    QMap<int, int> generatePossibleRankMapping(QString *message) const;
    // The group of one row: named "<expression>=<value>" ("<...>" for an
    // empty value); nothing for a row that no rank holds.
    void addToGroupList(const CPCVariableData &row, QList<CPCVariableData> &groups) const;

    // Inspection of the result, as the table's model shows it.
    int getPageBeginRow(int page) const;
    int getPageEndRow(int page) const;
    QVariant rowValue(int row) const;
    QVariant rowProcessSet(int row) const;
    // One member per column, named by its header, with the column's texts.
    QString toJson() const;
    QVariant pointerLocationProcessSet(int category) const;

    Q_INVOKABLE void createCPCGroups();
    Q_INVOKABLE void compareRightButton(const QPoint &globalPos, const QModelIndex &index);
    Q_INVOKABLE void createCPCGroup();
    Q_INVOKABLE void createCPCGroup(int row);
    // With an error text, nothing is asked: the reason of a refusal goes
    // there.
    Q_INVOKABLE void assignNewRanks(QString *error);
    // The ranks were relabelled: compare again.
    Q_INVOKABLE void ranksChanged();
    Q_INVOKABLE void fetchPage(int page, bool silent);
    Q_INVOKABLE void fetchPage(int page);
    // Every value as one page.
    Q_INVOKABLE void fetchAll();
    Q_INVOKABLE void exportData();
    // The wait for idle processes before a rank assignment ran out: the
    // assignment is dropped.
    Q_INVOKABLE void idleTimeout();
    // The current result generation; answers of an older one are not used.
    quint64 generation() const { return mGeneration; }
    void setMappingAsideRows(int rows) { mMappingAsideRows = rows; }

signals:
    void addGroups(QList<CPCVariableData> groups);
    // For listeners of a later full fetch; not emitted yet.
    void allPagesReady();
    void comparisonDone();
    // An export ended: written is false when it failed (after its message)
    // or was dropped because the result changed while it was being written.
    void exportFinished(const QString &file, bool written);
    void launchAssistant(const QString &helpPage);

public slots:
    void setProgress(int progress);
    void evaluateResult(VariablesResponse *merged, int page);
    // Across threads: the values with thread display ids, and the same
    // values with thread model ids.
    void evaluateResult(VariablesResponse *display, VariablesResponse *model, int page);
    void evaluateResult(Variable *variable, int page);
    void sampleResult(VariablesResponse *merged);
    void sampleResult(Variable *variable, int processes);
    // The back end's bucket fill needs no answer of ours: the pages that
    // follow carry the values.
    void fillBucketsResult(VariablesResponse *answer);
    void update(QString expression);
    // The file is written once every value has arrived: the text is made a
    // slice of rows per turn, then written aside the GUI thread.
    // exportFinished() tells the end.
    void exportData(QString file);
    void cancel() override;
    void compareAcrossProcs();
    void compareAcrossThreads();
    void updateProcessInfo();
    void show();
    void hide();
    void assignNewRanks();

private:
    void compareThreads(VProcess *process);
    // Starts the full fetch an operation needs and names the operation to
    // run again once it has arrived; false when every value is here.
    bool fetchAllFirst(const char *method);
    // The page's request, unless the page is gone or already here.
    void sendPage(int page, bool silent);
    void endIdleWait();
    // One slice of the export's rows; the last one hands the text to a
    // writer thread.
    void exportSlice();
    // The export being made is given up: its result is gone.
    void dropExport();
    void exportWritten(const QString &file, bool written);
    void mapRanksAside();
    void rankMappingDone(quint64 generation, const QMap<int, int> &mapping,
                         const QString &message);
    // The rank assignment's steps after the mapping; message is the
    // mapping's reason or remark.
    void applyRankMapping(const QMap<int, int> &mapping, const QString &message,
                          QString *error);

    int mMappingAsideRows = mappingAsideRows;
    QPointer<KIVCPCWidget> mViewer;
    QMenu *mContextMenu = nullptr;
    QStringList mSampleBoundaries;
    QString mExpression;
    QString mFilter;
    int mContextRow = -1;
    CPCSortFilterProxyModel *mProxyModel;
    CPCItemModel *mItemModel;
    int mMode = CPCMode::AcrossProcesses;
    QByteArray mPendingMethod;
    QString mExportFileName;
    // The export being made: its text so far, its columns and next row (-1
    // when none is), and the result it was started on.
    QTimer *mExportTimer = nullptr;
    QString mExportText;
    QList<int> mExportColumns;
    int mExportRow = -1;
    quint64 mExportGeneration = 0;
    CompactSet<int> mRanks;
    int mSignificantFigures = 0;
    int mThreadCount = 0;
    QAction *mCreateGroupAction = nullptr;
    int mSampleDivisor = 10;
    int mEstimatedRowCount = 1;
    // The wait for idle processes before a rank assignment, and its
    // one-shot connection to the idle watcher.
    QPointer<QTimer> mIdleTimer;
    QMetaObject::Connection mIdleConnection;
    // The row of the context menu, found again after a full fetch.
    CPCVariableData mContextData;
    quint64 mGeneration = 0;
};
