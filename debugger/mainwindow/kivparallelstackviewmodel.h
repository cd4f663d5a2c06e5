#pragma once

#include "common/plist/parallelstackviewmodel.h"
#include "common/utils/compactset.h"
#include "common/widgets/countbaritemdelegate.h"
#include "debugger/responses/debuggersettingtypes.h"
#include "debugger/responses/gputhreadrange.h"
#include "debugger/session/vprocess.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QVector>

#include <optional>

class KIVPSVModelItem;
class ThreadResponse;

// The debugger's merged stack tree: besides the function column, the
// processes, threads and GPU threads through each node as count bars, with
// titles in the paradigm's words, and the node's tool tip. Which threads of a
// rank pass through a node is worked out from the cached thread lists only.
class KIVParallelStackViewModel : public ParallelStackViewModel
{
    Q_OBJECT

public:
    static const int PROCS_COLUMN = 1;
    static const int THREADS_COLUMN = 2;
    static const int GPU_THREADS_COLUMN = 3;

    explicit KIVParallelStackViewModel(QObject *parent = nullptr);
    ~KIVParallelStackViewModel() override;

    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    QString stringAt(const QModelIndex &index) const override;
    QString offlineLogStringAt(const QModelIndex &index) const override;
    int getTextWidth(const QVariant &value, const QFontMetrics &metrics) const override;

    void setPsvData(PSVModelItem *root, bool allRanks, const QFontMetrics &metrics) override;
    KIVPSVModelItem *kivModelItem(const QModelIndex &index) const;
    // The root's count of a count column, worked out once per tree shown:
    // every cell's bar is drawn against it.
    int rootTotal(int column) const;
    // Thread indexes of the rank whose stacks hold the node and every
    // ancestor of it.
    ProcessSet getThreads(const QModelIndex &index, int rank) const;
    QMap<ThreadIndex, QVector<GpuThreadRange>> getGpuThreads(const QModelIndex &index,
                                                             int rank) const;
    QVector<GpuThreadRange> getGpuRangesForThread(const QModelIndex &index,
                                                  const ThreadResponse *thread) const;
    QVector<GpuThreadRange> getGpuRangesForCurrentThread(const QModelIndex &index,
                                                         int rank) const;
    // The node's frames from the top-level node down to it.
    QList<Position> getStackForIndex(const QModelIndex &index) const;

    void setPsvMode(ParallelStackMode mode) { mMode = mode; }
    ParallelStackMode psvMode() const { return mMode; }

    // The order of function cells in runs with offline frames: stops first,
    // then the current rank, the lowest rank, the current thread, the lowest
    // thread id, the function name.
    static bool offlineFrameLessThan(const PSVModelItem *a, const PSVModelItem *b);
    // Whether the run logs frames offline: the configured number of offline
    // frames is above 0 (the session's say first, else the configuration).
    static bool offlineFramesConfigured();

protected:
    QString getToolTipText(const QModelIndex &index, const PSVModelItem *item) const override;

private slots:
    void nomenclatureChanged();

private:
    QVector<GpuThreadRange> rangesThroughPath(const ThreadResponse *thread,
                                              const QList<Position> &path) const;

    ProcessCountBarItemDelegate mDelegate;
    ParallelStackMode mMode = ParallelStackAllProcesses;
    // Widths of function texts already measured with mWidthMetrics: every
    // new tree measures every cell again, mostly of the same frames. Bounded
    // by the bytes of the texts it keeps.
    mutable QHash<QString, int> mTextWidths;
    mutable QHash<int, int> mCountWidths;
    mutable qint64 mTextWidthBytes = 0;
    mutable std::optional<QFontMetrics> mWidthMetrics;
    // The root's counts by column, for the tree of mTotalsRoot; empty until
    // asked.
    mutable std::optional<int> mRootTotals[GPU_THREADS_COLUMN + 1];
    mutable const PSVModelItem *mTotalsRoot = nullptr;
};
