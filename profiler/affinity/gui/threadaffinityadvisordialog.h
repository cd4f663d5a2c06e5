#pragma once

#include "common/widgets/nodetopologyitem.h"
#include "profiler/affinity/threadaffinitydata.h"
#include "profiler/affinity/threadaffinityexemplaranalyser.h"
#include "profiler/affinity/threadaffinityexemplarview.h"

#include <QDialog>
#include <QHash>
#include <QMap>
#include <QMetaType>
#include <QSet>
#include <QVector>

#include <memory>
#include <vector>

class NodeCpuTopology;
class ProfilerData;
class QHeaderView;
class QListWidgetItem;
class QTableWidget;
class QTableWidgetItem;
class QUrl;

namespace Ui {
class ThreadAffinityAdvisorDialog;
}

Q_DECLARE_METATYPE(const ThreadAffinityExemplar *)
Q_DECLARE_METATYPE(const ThreadAffinityProcessData *)
Q_DECLARE_METATYPE(const ThreadAffinityThreadData *)

// The window over one profile's thread-affinity data: the launch command and
// affinity variables, a slider over the snapshot phases, the exemplar nodes,
// the processes and threads of the chosen node, the node's topology with
// every PU a displayed thread may run on shaded in its process's colours,
// and the commentary of the affinity checks, whose links select ranks,
// processes, threads or PUs. The dialog is itself the thread filter of its
// analysis: a check box per thread leaves it out or takes it in.
//
// Every record the list and table items carry, the topology and the objects
// behind the drawing's items point into the profile, which must outlive the
// dialog. GUI thread only.
class ThreadAffinityAdvisorDialog : public QDialog, public DefaultThreadAffinityThreadFilter
{
    Q_OBJECT

public:
    ThreadAffinityAdvisorDialog(const ProfilerData *profile, QWidget *parent);
    ~ThreadAffinityAdvisorDialog() override;

    void setProfile(const ProfilerData *profile);
    void populateExemplarNodes(const ThreadAffinitySnapshot &snapshot);
    void drawNodeTopology(const NodeCpuTopology *topology);
    NodeTopologyItem *recursiveBuildTopologyTree(const NodeCpuTopology *object,
                                                 NodeTopologyItem *parent);
    void populateProcesses(const ThreadAffinityExemplar *exemplar);
    void applyProcessPalettes(const ThreadAffinityExemplar *exemplar);
    void populateCommentary(const ThreadAffinityExemplar *exemplar);
    void populateEnvVarsTable(QTableWidget *table, const QMap<QString, QString> &variables);
    void populateThreads(const QVector<const ThreadAffinityThreadData *> &threads);
    void populateCommandLine(const QString &commandLine);
    void selectProcessAndThreads(const QSet<const ThreadAffinityProcessData *> &processes,
                                 const QSet<const ThreadAffinityThreadData *> &threads);
    void beginUpdatingProcessesSelected();
    void endUpdatingProcessesSelected();
    void beginUpdatingThreadsSelected();
    void endUpdatingThreadsSelected();
    const ThreadAffinityExemplar *selectedExemplar() const;
    void appendProcessThreadsToSet(const ThreadAffinityProcessData &process,
                                   QSet<const ThreadAffinityThreadData *> &threads) const;
    static void setResizeModeForContents(QHeaderView *header);

    // The PU number padded to the width of the numbering shown.
    QString cpuToItemId(int cpu) const;
    // -1 for a text that is not a decimal number.
    static int itemIdToCpu(const QString &itemId);
    // Mask bits are logical indexes; PU numbers are OS indexes unless
    // logical ones are shown. -1 for a number that no mask can hold.
    int maskBitToCpu(int bit) const;
    int cpuToMaskBit(int cpu) const;
    // 35 consecutive ranks differ; a negative rank gets the plain palette.
    static NodeTopologyItemPalette getDefaultPalette(int rank);
    static QColor threadTextColour(const ThreadAffinityThreadData *thread);
    static Qt::CheckState defaultThreadCheckState(const ThreadAffinityThreadData *thread);
    Qt::CheckState internalThreadCheckState(const ThreadAffinityThreadData *thread) const;
    bool isThreadDisplayed(const ThreadAffinityThreadData *thread) const override;

signals:
    void launchAssistant(const QString &page);

public slots:
    void cpuItemClicked(const NodeTopologyItem *item);
    void itemsSelected(QVector<const NodeTopologyItem *> items);
    void exemplarSelected(QListWidgetItem *current);
    void processesSelected();
    void threadsSelected();
    void threadClicked(const QTableWidgetItem *item);
    void commentaryClicked(const QUrl &url);
    void setSnapshot(int index);
    void helpButtonClicked();
    bool optionsButtonClicked();
    void configChanged(const QString &key);
    void selectSnapshot();

private:
    int mNumPUs = 0;
    int mOsIndexDigits = 1;
    int mLogicalIndexDigits = 1;
    const ThreadAffinityData *mData = nullptr;
    ThreadAffinityExemplarAnalyser mAnalyser;
    const NodeCpuTopology *mTopology = nullptr;
    QMap<NodeTopologyItem *, const NodeCpuTopology *> mItemObjects;
    QVector<int> mToggledThreads;
    QMap<int, int> mSliderPhases;
    int mShownSliderPosition = -1;
    std::unique_ptr<Ui::ThreadAffinityAdvisorDialog> ui;
    bool mUpdatingProcessesSelected = false;
    bool mUpdatingThreadsSelected = false;
    bool mDisplayLogicalIndexes = false;
    // One stand-in object per summarised set of storage disks of the
    // current drawing, kept until the drawing is replaced so that no item
    // maps to a deleted one.
    std::vector<std::unique_ptr<NodeCpuTopology>> mStorageSummary;
    // Mask bit to the first OS index the node's mapping gives it.
    QHash<int, int> mOsIndexOfBit;
};
