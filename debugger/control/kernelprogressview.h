#pragma once

#include "common/protocol/gputhreadidx.h"
#include "common/utils/compactset.h"
#include "common/utils/intprocessmap.h"
#include "debugger/session/actorbase.h"

#include <QDockWidget>
#include <QMap>
#include <QString>

#include <memory>

class Command;
class GpuThreadWidget;
class KIVPSVModelItem;
class MainGUI;
class PSVResponseBase;
class QTableWidget;
class Response;

// For every kernel in the parallel stacks, which of its GPU threads are
// scheduled: one row per kernel with the processes that run it and its
// progress over its linear thread space. It follows the parallel stack
// answers, asks the back ends for the kernels' dimensions and then for their
// progress, and keeps the dimensions by kernel name for the rest of the
// window.
class KernelProgressView : public QDockWidget, public ActorBase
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
    QTableWidget *table() const { return mTable; }

    void updateTable();

signals:
    void launchAssistant(QString page);

public slots:
    void psvModelChanged(PSVResponseBase *psvModel);
    void reset();
    void maxKernelDimensionsResponseReceived(Command *command, Response *response);
    void kernelProgressResponseReceived(Command *command, Response *response);
    void doLaunchAssistant(const QString &link);
    void cellChanged(int currentRow, int currentColumn, int previousRow, int previousColumn);

private:
    MainGUI *mController;
    GpuThreadWidget &mGpuThreadWidget;
    QTableWidget *mTable = nullptr;
    QMap<QString, GpuThreadIdx> mKernelDimensions;
    QMap<QString, CompactSet<int>> mProcesses;
    QMap<QString, IntProcessMap> mProgress;
    int mResolution = 1;
    // Set by a click in a bar until the row change it causes.
    bool mSelecting = false;
    std::unique_ptr<KIVPSVModelItem> mTree;
    CompactSet<int> mAnsweringRanks;
};
