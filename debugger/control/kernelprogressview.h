#pragma once

#include "common/protocol/gputhreadidx.h"
#include "common/utils/compactset.h"
#include "common/utils/intprocessmap.h"
#include "debugger/responses/gputhreadrange.h"
#include "debugger/session/actorbase.h"
#include "debugger/session/morphable.h"

#include <QDockWidget>
#include <QMap>
#include <QString>
#include <QStyledItemDelegate>

#include <memory>

class Command;
class GpuThreadWidget;
class KIVPSVModelItem;
class MainGUI;
class PSVResponseBase;
class QHelpEvent;
class QMouseEvent;
class QTableWidget;
class Response;

// A place on a kernel's progress bar: the kernel (empty when none) and the
// position 0 to 999 (-1 when none).
struct KernelProgress
{
    QString kernel;
    int progress = -1;
};

// The usable dimensions of a kernel: valid and holding at least one thread.
bool hasThreads(const GpuThreadIdx &dimensions);

// For every kernel in the parallel stacks, which of its GPU threads are
// scheduled: one row per kernel with the processes that run it and its
// progress over its linear thread space. It follows the parallel stack
// answers, asks the back ends for the kernels' dimensions and then for their
// progress, and keeps the dimensions by kernel name for the rest of the
// window.
class KernelProgressView : public QDockWidget, public ActorBase, public Morphable
{
    Q_OBJECT

public:
    KernelProgressView(MainGUI *controller, QWidget *parent, GpuThreadWidget &widget);
    ~KernelProgressView() override;

    // Kernel name to its dimensions (grid size in the block part, block size
    // in the thread part), from the last dimensions answer.
    const QMap<QString, GpuThreadIdx> &kernelDimensions() const { return mKernelDimensions; }
    const QMap<QString, CompactSet<int>> &processesByKernel() const { return mProcesses; }
    const QMap<QString, IntProcessMap> &progressByKernel() const { return mProgress; }
    // The table and its legend are made on the dock's first showing, or
    // by the first call that needs them; the window shows sooner without.
    QTableWidget *table() const;
    void buildContents();
    // Until then the legend may stand under a widget of the table's frame
    // and size hints in its place, so that the window lays the dock out as
    // it would with the table.
    void holdTablePlace();

    void updateTable();
    int resolution() const { return mResolution; }
    bool isSelecting() const { return mSelecting; }

    bool tooltipEvent(QHelpEvent *event);
    bool mouseClickEvent(QMouseEvent *event);
    KernelProgress globalMousePosToProgress(const QPoint &globalPos) const;
    int numKernelsForProgress(const KernelProgress &progress) const;
    GpuThreadIdx progressToThreadIdx(const KernelProgress &progress) const;
    bool selectProgress(const KernelProgress &progress);
    void morphToFocus(FocusMode mode) override;

    Q_INVOKABLE QString toString() const;
    Q_INVOKABLE QString getGpuThreadStringForCurrentKernel(const QString &kernelName) const;

signals:
    void launchAssistant(QString page);

public slots:
    void psvModelChanged(PSVResponseBase *psvModel);
    void reset();
    void maxKernelDimensionsResponseReceived(Command *command, Response *response);
    void kernelProgressResponseReceived(Command *command, Response *response);
    void doLaunchAssistant(const QString &link);
    void cellChanged(int currentRow, int currentColumn, int previousRow, int previousColumn);
    void kernelChanged();
    // Repaints the bars, when there are any.
    void repaintBars();

private:
    QWidget *makeLegend(QWidget *parent);
    // The dock's contents: the table, or what holds its place, above the
    // legend.
    void setContents(QWidget *table);
    // Makes the row current, selected, without asking for another kernel.
    void makeCurrentRow(int row);

    MainGUI *mController;
    GpuThreadWidget &mGpuThreadWidget;
    QTableWidget *mTable = nullptr;
    QWidget *mTablePlace = nullptr;
    QMap<QString, GpuThreadIdx> mKernelDimensions;
    QMap<QString, CompactSet<int>> mProcesses;
    QMap<QString, IntProcessMap> mProgress;
    int mResolution = 1;
    // Set by a click in a bar until the row change it causes.
    bool mSelecting = false;
    std::unique_ptr<KIVPSVModelItem> mTree;
    CompactSet<int> mAnsweringRanks;
    class KernelProgressItemDelegate *mDelegate = nullptr;
};

// Paints a kernel's progress runs as a bar, darker green where more GPU
// threads overlap, with the current GPU threads of the current thread in
// blue.
class KernelProgressItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit KernelProgressItemDelegate(QTableWidget *table);
    ~KernelProgressItemDelegate() override;

    void setProgressData(const QMap<QString, GpuThreadIdx> &dimensions, int resolution,
                         int largestCount);
    const QMap<QString, GpuThreadIdx> &dimensions() const { return mDimensions; }
    int resolution() const { return mResolution; }
    int largestCount() const { return mLargestCount; }
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // The current range of the current thread's GPU threads when they
    // belong to the kernel; else the empty range.
    static GpuThreadRange getGpuThreadForCurrentKernel(const QString &kernelName);
    // The colour of a run counting that many ranges, with this largest count;
    // white for a run of none.
    static QColor runColour(int count, int largestCount);

private:
    QTableWidget *mTable;
    QMap<QString, GpuThreadIdx> mDimensions;
    int mResolution = 1;
    int mLargestCount = 1;
};

// Hands the table's mouse presses and tool-tip requests to the view and lets
// them go on.
class KernelProgressMouseFilter : public QObject
{
    Q_OBJECT

public:
    explicit KernelProgressMouseFilter(KernelProgressView *view);
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    KernelProgressView *mView;
};
