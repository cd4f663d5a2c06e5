// The processes a session attaches to: the attach list the launch context
// hands over, the debugger starter for processes that have no back end yet,
// and the ranks in focus.
#include "vsystem2.h"

#include "vmaster.h"
#include "vprocess.h"
#include "vprocessgroup.h"

#include "common/config/kivconfig.h"
#include "common/launch/lsystem2.h"
#include "debugger/session/morphable.h"
#include "common/streams/kivtimer.h"

#include <QSet>

void VSystem2::setAttachList(const AttachList &list, bool broadcast)
{
    const int count = list.size() - (extraStarterProcess() ? 1 : 0);
    if (count > mLaunchParams.numProcesses) {
        const int excess = count - mLaunchParams.numProcesses;
        mLaunchParams.numProcesses += excess;
        mExpectedProcs += excess;
    }
    mAttachList = list;
    mAttachRanks.clear();
    for (const ProcessListItem &item : list) {
        if (item.getRank() != -6)
            mAttachRanks.insert(qMakePair(item.getHost(), item.getPid()), item.getRank());
    }
    if (mLaunchSystem && mLaunchSystem->needToResolveHostNames().isTrue()) {
        KIVTimer::masterTimer.eventStart("setAttachList: resolve host names");
        const Maybe<AttachList> resolved = mLaunchSystem->resolveHostNames(mAttachList);
        if (resolved.isValid())
            mAttachList = resolved.value();
        KIVTimer::masterTimer.eventEnd("setAttachList: resolve host names");
    }
    if (broadcast)
        broadcastInit(false, false);
}

void VSystem2::beginDebuggerStarter(const AttachList &list)
{
    setAttachList(list, false);
    QSet<QPair<QString, int>> debugged;
    for (const QPointer<VMaster> &master : qAsConst(mMasters)) {
        if (!master)
            continue;
        for (const QString &name : master->getHostNamesAndAddresses())
            debugged.insert(qMakePair(name, master->getTargetPid()));
    }
    AttachList remaining;
    remaining.reserve(mAttachList.size());
    for (const ProcessListItem &item : qAsConst(mAttachList)) {
        if (!debugged.contains(qMakePair(item.getHost(), item.getPid())))
            remaining.append(item);
    }
    mAttachList = remaining;
    if (mAttachList.isEmpty())
        return;
    broadcastInit(false, false);
    if (mLaunchSystem)
        mLaunchSystem->startDebuggerStarter(mAttachList, mHosts);
}

CompactSet<int> VSystem2::getFocusedProcs()
{
    if (Morphable::getFocusMode() == FocusGroup) {
        VProcessGroup *group = VProcessGroup::getCurrent();
        return group ? group->getMemberRanks() : CompactSet<int>();
    }
    return CompactSet<int>(VProcess::getCurrentRank());
}

int VSystem2::getEntireJobProcCount() const
{
    const KIVConfig *config = KIVConfig::getInstance();
    if (config && config->attachModeEnabled)
        return config->getEntireJobAttachList().size();
    return mLaunchParams.numProcesses;
}
