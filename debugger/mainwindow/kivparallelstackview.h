#pragma once

#include "common/plist/parallelstackview.h"
#include "debugger/mainwindow/kivparallelstackviewmodel.h"
#include "debugger/responses/psvresponse.h"

#include <QExplicitlySharedDataPointer>
#include <QList>
#include <QTimer>

#include <memory>

class Command;
class IntProcessMap;
class KIVPSVModelItem;
class Response;

// A request to make a group of a node once every rank's stacks are in: the
// node is found again by its path (top-level node first).
class CreateGroupFromMenuItemAction : public PSVActorAction
{
    Q_OBJECT

public:
    CreateGroupFromMenuItemAction(ActorBase *actor, const QList<Position> &path)
        : PSVActorAction(actor), mPath(path)
    {
    }
    const QList<Position> &path() const { return mPath; }

private:
    QList<Position> mPath;
};

// The debugger's parallel stack pane: asks the back ends for the merged
// stacks of all processes, the current group or process, or builds the
// current thread's stack itself; keeps the tree current as processes stop
// and play (asking only newly stopped ranks where it can), highlights the
// current frame, turns clicks into changes of process, thread and frame,
// makes process groups of nodes and logs each tree it shows.
class KIVParallelStackView : public ParallelStackView
{
    Q_OBJECT

public:
    explicit KIVParallelStackView(QWidget *parent = nullptr);
    ~KIVParallelStackView() override;

    void setMode(ParallelStackMode mode, bool storeAsPreference);
    ParallelStackMode mode() const { return mMode; }
    KIVPSVModelItem *getKIVPsvData() const;
    KIVParallelStackViewModel *kivModel() const { return mKivModel; }
    PSVResponseBase *currentResponse() const { return mCurrent.data(); }
    bool isDataValid() const { return mDataValid; }
    const ProcessSet &lastRanks() const { return mLastRanks; }

    QString getTabTitle() override;
    void clear() override;
    void populateContextMenu(QMenu &menu, const PSVModelItem *item) override;
    void itemSelected(const QModelIndex &index) override;
    void writePsvRowAsXml(const PSVModelItem *item, QXmlStreamWriter &writer) override;
    int indexOfRankColumn() override { return KIVParallelStackViewModel::PROCS_COLUMN; }
    QString rankString(const QModelIndex &index) override;
    // The ranks of a count map as its keys' set writes them.
    static QString rankText(const IntProcessMap &map);
    void updateModelNow(bool allRanks, PSVActorAction *action) override;
    void psvResponseReceived(PSVActorAction *action, Command *command, Response *response);

signals:
    void psvModelChangedByResponse(PSVResponseBase *response);
    void addGroupAndSetCurrent(const QString &name, const ProcessSet &ranks);

public slots:
    void setPsvData(PSVModelItem *root, bool allRanks) override;
    void setPsvData(PSVModelItem *root) { setPsvData(root, true); }
    void updateModel(bool clearBeforeUpdate = false) override;
    void threadChanged();
    void processChanged();
    void stackChanged();
    void ranksChanged();
    void assemblyModeChanged();
    void currentProcessJustPlayed();
    void currentProcessStopped();
    void processesJustStopped(const ProcessSet &ranks);
    void processesJustPlayed(const ProcessSet &ranks);
    void psvResponseReceived(Command *command, Response *response);

protected slots:
    void selectCurrentFrame();

private slots:
    void setModeCurrentGroup() { setMode(ParallelStackCurrentGroup, true); }
    void setModeAllProcesses() { setMode(ParallelStackAllProcesses, true); }
    void setModeCurrentProcess() { setMode(ParallelStackCurrentProcess, true); }
    void setModeCurrentThread() { setMode(ParallelStackCurrentThread, true); }
    void toggleProcsColumn();
    void toggleThreadsColumn();
    void toggleGpuThreadsColumn();
    void delayedUpdateModel();
    void createGroupFromMenuItem() override;
    void delayedCreateGroupFromMenuItem();

protected:
    void morphToGroup(bool group) override;
    void morphToFocus(FocusMode mode) override;

private:
    void buildCurrentThreadTree();
    // Shows the current answer's tree: a copy while the answer still grows,
    // so that answers can be merged into it while the copy is on screen.
    void showCurrent(bool growing);
    void showLatestCopy();
    void createGroupFromMenuItemNow(const QModelIndex &index);
    void logStack(const QList<QVariant> &lines);
    // Logs the tree on screen once per pass of the event loop, however many
    // trees were shown in it.
    void logShownTree();
    QList<QVariant> getVariablesData();
    void processItems(const QModelIndex &parent, QList<QVariant> &entries);
    static bool offlineFramesOn();
    static QString unrecognisedMode(int mode);

    QExplicitlySharedDataPointer<PSVResponseBase> mCurrent;
    ProcessSet mLastRanks;
    ProcessSet mLastGroupRanks;
    KIVParallelStackViewModel *mKivModel;
    ParallelStackMode mMode = ParallelStackCurrentGroup;
    bool mSavedThreadsVisible = true;
    bool mUpdatePending = false;
    bool mMultiThreaded = false;
    bool mGpu = false;
    bool mDataValid = false;
    bool mSelecting = false;
    // The tree on screen while a full request is still answered; answers
    // that come faster than trees can be shown wait in the current answer,
    // and a copy of it is shown at most once per interval.
    std::unique_ptr<PSVModelItem> mSnapshot;
    QTimer mShowTimer;
    qint64 mLastShowMs = -1;
    bool mShowAllRanks = false;
    bool mLogPending = false;
};
