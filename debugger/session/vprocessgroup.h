#pragma once

#include "vprocess.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QVector>

class Breakpoint;
class StackResponse;

// A named, coloured set of ranks the user steers the job through. All
// groups sit in one class-wide list in creation order; the first is the
// group of all processes and one group is current. Group commands become
// the rank-set operations of the process model over the members, and
// every change the user makes is written to the logbook.
class VProcessGroup : public QObject
{
    Q_OBJECT
public:
    // Joins the list; the first group made becomes current.
    VProcessGroup(const QString &name, const QColor &color);
    // Takes the group's breakpoints with it and leaves the list; when it
    // was current the first remaining group becomes current.
    ~VProcessGroup() override;

    static int getTotal() { return all.size(); }
    static VProcessGroup *getVProcessGroup(int i);
    static VProcessGroup *getAllGroup();
    static VProcessGroup *getCurrent() { return current; }
    // The first group with exactly this name, or null.
    static VProcessGroup *getGroup(const QString &name);
    static void setCurrent(VProcessGroup *group);
    // Deletes every group, last first.
    static void destroy();
    // A name for the group of one executable of the job: the group already
    // keyed by it, else its file name, numbered "name (n)" when a group
    // made for another executable has that name.
    static QString getGroupNameForExecutable(const QString &executable);

    QString getName() const { return mName; }
    QColor getColor() const { return mColor; }
    QString key() const { return mKey; }
    void setKey(const QString &key) { mKey = key; }
    int getId() const { return all.indexOf(const_cast<VProcessGroup *>(this)); }
    bool isReadOnly() const { return !all.isEmpty() && all.first() == this; }

    const ProcessSet &getMemberRanks() const { return mMemberRanks; }
    int getSize() const { return int(mMemberRanks.storedSize()); }
    bool containsRank(int rank) const { return mMemberRanks.contains(ProcessSet(rank)); }
    bool containsVProcess(const VProcess *process) const;
    void addProcesses(const ProcessSet &set);
    void removeProcesses(const ProcessSet &set);
    // Renumbers the members; ranks without an entry keep their number.
    void mapRanks(const QMap<int, int> &oldToNew) { mMemberRanks.mapRanks(oldToNew); }
    QList<Breakpoint *> getAllBreakpoints() const;

    ProcessIndex getCurrentProcessIndex() const { return mCurrentProcessIndex; }
    // The process in the current slot, member or not; null when the slot
    // is out of the table or empty.
    VProcess *getCurrentVProcess() const;
    // -6 without members or without a process in the current slot.
    int getCurrentProcessRank() const;

    int getRunningCount() const { return VProcess::getRunningCount(mMemberRanks); }
    int getReadyCount() const { return VProcess::getReadyCount(mMemberRanks); }
    int getFinishedCount() const { return VProcess::getFinishedCount(mMemberRanks); }
    bool anyRunningProcessesInGroup() const { return getRunningCount() > 0; }
    bool isReady() const { return getReadyCount() == getSize(); }

    // The common form of the three steps; noDepth sends no depth at all.
    void progress(ExecuteThreadsOperation operation, ExecuteThreadsStepType stepType, bool noDepth);

signals:
    void played(VProcessGroup *group);

public slots:
    void play();
    void pause();
    void stepinto(ExecuteThreadsStepType stepType);
    void stepover(ExecuteThreadsStepType stepType);
    void stepout();
    void sendCommand(const QString &cmd);
    void sendToTarget(const QString &cmd);
    void sendSignal(int signum);
    void setThreadMode(ThreadMode mode);
    void setCurrentProcessByIndex(ProcessIndex i) { mCurrentProcessIndex = i; }
    void setColor(const QColor &c) { mColor = c; }
    void setName(const QString &n);
    // Ready members show the stack depth the group's current process shows.
    void syncProcs();

private:
    static QVector<VProcessGroup *> all;
    static VProcessGroup *current;

    ProcessSet mMemberRanks;
    QString mName;
    QString mKey;
    QColor mColor;
    ProcessIndex mCurrentProcessIndex = -1;
};
