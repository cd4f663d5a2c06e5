// The process table: processes made from the back-end debuggers that
// completed their start-up, their ranks repaired and told to the node
// agents, rank remapping, and the signal dispositions of the debuggers.
#include "vsystem2.h"

#include "action.h"
#include "commandnames.h"
#include "vmaster.h"
#include "vprocess.h"
#include "vprocessgroup.h"

#include "common/config/kivconfig.h"
#include "common/launch/mpiversioninfo.h"
#include "common/portal/portal.h"
#include "common/protocol/command.h"
#include "common/protocol/protocolconstants.h"
#include "common/protocol/dispositionstrings.h"
#include "common/protocol/exception.h"
#include "common/protocol/getmainpositioncommand.h"
#include "common/protocol/initsucceededresponse.h"
#include "common/protocol/versionresponse.h"
#include "common/startup/zorvanetool.h"
#include "common/streams/kivtimer.h"
#include "common/utils/suiteenv.h"
#include "debugger/logbook/offlinesupport.h"
#include "debugger/responses/signalsresponse.h"

#include <QXmlStreamWriter>

#include <algorithm>
#include <vector>

namespace {

// Asks the first process's debugger for its version warning.
class VersionAction : public Action
{
public:
    explicit VersionAction(VSystem2 *session)
        : mSession(session)
    {
    }
    void execute(Command *, Response *response) override
    {
        // The answer may come after the session is gone, in which case the QPointer is null and
        // the answer is dropped. A response of another class is passed on as a null pointer.
        if (mSession)
            mSession->debuggerVersion(dynamic_cast<VersionResponse *>(response));
    }

private:
    QPointer<VSystem2> mSession;
};

void reportInternal(VSystem2 *session, int code, const QString &message)
{
    // The shared pointer holds the exception for the length of the call, so that this function
    // neither leaks it nor deletes it by hand.
    QExplicitlySharedDataPointer<Exception> error(new Exception(code, message));
    session->internalException(error.data(), nullptr, true);
}

// <command target="rider" name="..." [replace] nodes="*"> children </command>
// written with automatic indentation and without a document header.
template<typename Children>
QString nodeAgentCommand(const QString &name, const QString &replace, Children children)
{
    // The children callable runs between the start and end tags and before this function returns,
    // so the callers' lambdas may capture their lists by reference.
    QString text;
    QXmlStreamWriter writer(&text);
    writer.setAutoFormatting(true);
    writer.writeStartElement(QStringLiteral("command"));
    writer.writeAttribute(QStringLiteral("target"), XML_TARGET_RIDER);
    writer.writeAttribute(QStringLiteral("name"), name);
    // Null, not empty, means "leave the attribute out": mapRanks() passes QString() for that,
    // while setRanks() passes YES or NO.
    if (!replace.isNull())
        writer.writeAttribute(QStringLiteral("replace"), replace);
    writer.writeAttribute(QStringLiteral("nodes"), QStringLiteral("*"));
    children(writer);
    writer.writeEndElement();
    text.append(QLatin1Char('\n'));
    return text;
}

} // namespace

// Runs for the first start-up and again for each group of processes that joins later. The first
// takes every initialised master; a later one takes just the masters whose paths the response
// names, and a path with no known master is skipped. Without a response a later group is empty.
void VSystem2::masterAllDone(InitSucceededResponse *response)
{
    KIVTimer::masterTimer.eventStart("masterAllDone");
    cancelStartupTimeout();
    // Must be read before makeVProcesses(), which sets mStartupFinished; read after it, the first
    // start-up would look like a later group.
    const bool laterGroup = mStartupFinished;
    QList<VMaster *> masters;
    if (laterGroup) {
        if (response) {
            const auto processes = response->getProcessInfo();
            for (const auto &info : processes) {
                if (VMaster *master = mMasters.value(info.path))
                    masters.append(master);
            }
        }
    } else {
        // Hiding comes first because the host count below and the slot count in makeVProcesses()
        // both leave hidden masters out.
        hideMasters();
        masters = mInitialisedMasters;
    }

    // The nodes of the whole job: a later group alone would count only the
    // hosts of its own masters.
    QSet<QString> hosts;
    for (const QPointer<VMaster> &master : qAsConst(mMasters)) {
        if (master && !master->isHidden())
            hosts.insert(master->getHostname());
    }
    mLaunchParams.numNodes = hosts.size();
    KIVConfig *config = KIVConfig::getInstance();
    if (config && config->mpiEnabled)
        config->setNumNodes(hosts.size());

    // The second argument is true when the back ends reported no node ids of their own. Rank
    // clashes are then not reported as errors, and the node agents are sent the ids even if no
    // rank changed here.
    const CompactSet<int> ranks = makeVProcesses(masters, !response || !response->hasNodeIds());
    if (laterGroup) {
        emit extraProcessesDone(ranks);
    } else {
        if (!mDebugInfo)
            warnAboutNoDebugInfo();
        const LaunchConfig launchConfig = getLaunchConfig();
        if (!launchConfig.manualLaunchModeEnabled)
            broadcastInit(false, true);
        // Needs the processes made above, whose ranks it looks up, and comes before allDone() so
        // that receivers find the updated list.
        if (launchConfig.attachModeEnabled)
            updateAttachListRanks();
        emit allDone();
        KIVTimer::masterTimer.eventEnd("start");
    }
    // A fork is handled last, when the new processes are in the table and have been announced.
    // They are either resumed at once or reported to the user, never both.
    if (response && response->isFork()) {
        if (suiteEnvFlag("CONTINUE_ON_FORK"))
            VProcess::play(ranks, true);
        else
            emit processForked(ranks, forkMessage());
    }
    KIVTimer::masterTimer.eventEnd("masterAllDone");
}

// Copies the ranks of the process table into the configuration's attach list, matching by host and
// process id. It acts only if the first item of mAttachList has no job id and rank -6, and only if
// the list covers the whole job; otherwise the configuration is left as it is.
void VSystem2::updateAttachListRanks()
{
    KIVConfig *config = KIVConfig::getInstance();
    if (!config || mAttachList.isEmpty() || !mAttachList.first().getJobID().isNull()
        || mAttachList.first().getRank() != -6)
        return;
    // In attach mode the whole job is the entire attach list, otherwise the launched process
    // count. A list of 3 items for a job of 4 changes nothing.
    const int jobSize = config->attachModeEnabled ? config->getEntireJobAttachList().size()
                                                  : mLaunchParams.numProcesses;
    if (mAttachList.size() != jobSize)
        return;
    // One look-up table instead of a walk over every process per item.
    QHash<QPair<QString, int>, int> rankOf;
    rankOf.reserve(VProcess::getTotal());
    // Walks from the last index to the first because insert() overwrites: if two entries share
    // host and process id, the one with the lowest index wins.
    for (int i = VProcess::getTotal() - 1; i >= 0; --i) {
        const VProcess *process = VProcess::at(ProcessIndex(i));
        if (process && process->getVMaster())
            rankOf.insert(qMakePair(process->getHostname(), process->getTargetPid()),
                          process->getRank());
    }
    // A copy is edited and stored back in one call below. An item with no matching process keeps
    // its old rank, and the rest are still updated.
    AttachList list = config->getEntireJobAttachList();
    for (ProcessListItem &item : list) {
        const auto found = rankOf.constFind(qMakePair(item.getHost(), item.getPid()));
        if (found == rankOf.constEnd()) {
            qWarning("Couldn't find %s:%d when updating process list.",
                     item.getHost().toLocal8Bit().constData(), item.getPid());
            continue;
        }
        item.setRank(found.value());
    }
    config->setEntireJobAttachList(list);
}

// Hides ranks at both ends of the job. With 8 processes, mHideFromStart 1 and mHideFromEnd 2, rank
// 0 is hidden (0 < 1), as are rank 6 (8 - 1 - 6 = 1 < 2) and rank 7, leaving 1 to 5. Masters with
// a negative rank are not touched.
void VSystem2::hideMasters()
{
    for (const QPointer<VMaster> &master : qAsConst(mMasters)) {
        if (!master || master->getRank() < 0)
            continue;
        const int rank = master->getRank();
        if (rank < mHideFromStart || mLaunchParams.numProcesses - 1 - rank < mHideFromEnd)
            master->setHidden(true);
    }
}

// Adds one table slot for each visible master and fills the slots in two passes: first the masters
// whose rank is valid and free, then the others under new ranks. Hidden masters get negative ids
// and no slot. Returns the final ranks of the visible masters given.
CompactSet<int> VSystem2::makeVProcesses(const QList<VMaster *> &masters, bool noNodeIds)
{
    KIVTimer::masterTimer.eventStart("makeVProcesses");
    const int old = VProcess::getTotal();
    int visible = 0;
    for (const VMaster *master : masters)
        visible += master->isHidden() ? 0 : 1;
    VProcess::resize(old + visible);

    bool ranksChanged = false;
    // Ranks known for an attached host and process id replace the reported ones before slots are
    // handed out, since the first pass goes by master->getRank().
    if (!mAttachRanks.isEmpty()) {
        for (VMaster *master : masters) {
            const int rank =
                    mAttachRanks.value(qMakePair(master->getHostname(), master->getTargetPid()), -1);
            if (rank >= 0 && rank != master->getRank()) {
                master->setRank(rank, false);
                ranksChanged = true;
            }
        }
    }
    QSet<const VMaster *> assigned;
    assigned.reserve(masters.size());
    int slot = old;
    for (VMaster *master : masters) {
        if (master->isHidden() || master->getRank() < 0)
            continue;
        VProcess *process = VProcess::at(ProcessIndex(slot++));
        // The first master with a rank keeps it. The slot counter moves on even when the rank is
        // taken, so that slot stays empty for the second pass. Ranks 0, 1, 1 in an empty table
        // fill slots 0 and 1 and leave slot 2 open.
        if (!process->getVMaster() && !VProcess::getVProcessByRank(master->getRank())) {
            process->setVMaster(master);
            assigned.insert(master);
        }
    }
    mNoProcessesYet = false;
    QList<VProcess *> unassigned;
    // The empty slots match in number the visible masters not yet placed, because the table grew
    // by exactly one slot for each visible master.
    for (int i = old; i < VProcess::getTotal(); ++i) {
        VProcess *process = VProcess::at(ProcessIndex(i));
        if (!process->getVMaster())
            unassigned.append(process);
    }
    // A rank clash is reported only where unique ranks could be expected: with at least two
    // processes, under an MPI, with node ids from the back ends, and without the environment flag
    // that silences it. The repair below is made either way.
    if (VProcess::getTotal() >= 2 && !unassigned.isEmpty()
        && !(mPortal && mPortal->getSuiteEnvFlag(QStringLiteral("IGNORE_MPI_RANK_ERRORS")))
        && !getMPIVersionInfo().is(MPIVersionInfo::NO_MPI_NAME) && !noNodeIds)
        reportInternal(this, 5020, QString());

    CompactSet<int> result;
    std::vector<int> resultRanks;
    resultRanks.reserve(size_t(visible));
    int hidden = 0;
    int next = 0;
    for (VMaster *master : masters) {
        if (!master->isHidden() && !assigned.contains(master) && next < unassigned.size()) {
            VProcess *process = unassigned.at(next++);
            // Numbering goes on above the highest rank in use, so a new number cannot meet an
            // existing one. In the example of ranks 0, 1, 1 the third master becomes 2.
            master->setRank(VProcess::getHighestRank() + 1, false);
            process->setVMaster(master);
            ranksChanged = true;
        } else if (master->isHidden()) {
            // Hidden masters are numbered -1, -2, -3 in list order, which keeps them apart from
            // real ranks; setRanks() leaves negative ids out.
            const int nodeId = -(hidden + 1);
            ranksChanged = ranksChanged || master->getRank() != nodeId;
            // Node ids below the table's range are kept by the master alone:
            // the table is never written outside its bounds.
            master->setRank(nodeId, nodeId >= VMaster::LowestNodeId);
            ++hidden;
        }
        if (!master->isHidden())
            resultRanks.push_back(master->getRank());
    }
    // Runs of consecutive ranks go in as one range each.
    std::sort(resultRanks.begin(), resultRanks.end());
    // The ranges exclude their end, hence the + 1: ranks 0, 1, 2, 5, 6 become 0 to 3 and 5 to 7.
    // The <= lets equal neighbours stay in one run.
    for (size_t i = 0; i < resultRanks.size();) {
        size_t j = i + 1;
        while (j < resultRanks.size() && resultRanks[j] <= resultRanks[j - 1] + 1)
            ++j;
        result.insertRange(Range<int>(resultRanks[i], resultRanks[j - 1] + 1));
        i = j;
    }

    if (ranksChanged || noNodeIds) {
        // mStartupFinished still has its value from before this call here. A later group that came
        // with node ids sends the table of every master as a replacement; one without sends only
        // its own masters, as an addition. The first start-up sends its masters as a replacement.
        if (mStartupFinished && !noNodeIds) {
            QList<VMaster *> all;
            for (const QPointer<VMaster> &master : qAsConst(mMasters)) {
                if (master)
                    all.append(master);
            }
            setRanks(all, true);
        } else {
            setRanks(masters, !mStartupFinished || !noNodeIds);
        }
    }

    // Set only after the choice above, which depends on the old value. That value also limits the
    // version and signal requests to the first start-up.
    const bool wasFinished = std::exchange(mStartupFinished, true);
    OfflineSupport::setStartupFinished(true);
    if (!wasFinished && VProcess::getTotal() > 0) {
        if (VMaster *first = VProcess::at(ProcessIndex(0))->getVMaster()) {
            // Both requests delete themselves when their answer is complete.
            first->checkVersion(new VersionAction(this));
            auto *signalList = new Action(this);
            connect(signalList, &Action::newResponse, this, &VSystem2::signalListResponse);
            first->getSignalList(signalList);
        }
    }

    QSet<QString> hosts;
    for (VMaster *master : masters) {
        // Masters without a process, such as the hidden ones, count neither as a target nor as a
        // host.
        VProcess *process = master->getVProcess();
        if (!process)
            continue;
        // The first process of each distinct target stands for it in getModules() and getFiles(),
        // so a job of many ranks running one program is asked once. The set outlives this call,
        // and a later group adds only targets not seen before.
        if (!mTargetSet.contains(master->getTarget())) {
            mTargetSet.insert(master->getTarget());
            mTargetProcesses.append(process);
        }
        hosts.insert(master->getHostname());
    }
    if (KIVConfig *config = KIVConfig::getInstance())
        config->setNumNodes(hosts.size());
    if (!mTargetProcesses.isEmpty()) {
        // Queued, so that these requests are sent from the event loop once the processes are set
        // up, rather than in the middle of this method.
        QMetaObject::invokeMethod(this, &VSystem2::getModules, Qt::QueuedConnection);
        QMetaObject::invokeMethod(this, &VSystem2::getEntryPoint, Qt::QueuedConnection);
        QMetaObject::invokeMethod(this, &VSystem2::getFiles, Qt::QueuedConnection);
    }
    KIVTimer::masterTimer.eventEnd("makeVProcesses");
    return result;
}

// Sends the node agents one id and path pair for each master with a rank of 0 or more. An empty
// list still sends the command, with no children.
void VSystem2::setRanks(const QList<VMaster *> &masters, bool replace)
{
    sendMessage(nodeAgentCommand(QStringLiteral("set node ids"), replace ? YES : NO,
                                 [&masters](QXmlStreamWriter &writer) {
                                     for (const VMaster *master : masters) {
                                         if (master->getRank() < 0)
                                             continue;
                                         writer.writeEmptyElement(QStringLiteral("nodeid"));
                                         writer.writeAttribute(
                                                 QStringLiteral("id"),
                                                 QString::number(master->getRank()));
                                         writer.writeAttribute(QStringLiteral("path"),
                                                               master->getPath());
                                     }
                                 }));
}

void VSystem2::warnAboutNoDebugInfo()
{
    reportInternal(this, 5019,
                   tr("Warning: debug information missing from at least one processes"));
}

QString VSystem2::forkMessage()
{
    ZorvaneTool *tool = ZorvaneTool::currentTool();
    return tr("Process forked.\n\nTo prevent %1 stopping your program when it forks, uncheck "
              "Control->Default Breakpoints->Stop on fork.")
            .arg(tool ? tool->getFriendlyName() : QString());
}

// Agrees with hideMasters(): 8 processes with 1 hidden at the start and 2 at the end give 5. A
// negative mHideFromEnd counts as zero, or it would add processes.
int VSystem2::getUserVisibleProcs() const
{
    return mLaunchParams.numProcesses - mHideFromStart - (mHideFromEnd > 0 ? mHideFromEnd : 0);
}

void VSystem2::getEntryPoint()
{
    // This runs from the event loop, by which time another session may have become the current one
    // or the table may be empty.
    if (sInstance != this || VProcess::getTotal() == 0)
        return;
    VProcess *first = VProcess::at(ProcessIndex(0));
    if (!first->getVMaster())
        return;
    // Not deleted here: routeWithRanks() finds the action by the command's uid and deletes it when
    // it is completed.
    auto *action = new Action;
    connect(action, &Action::newResponse, this, &VSystem2::entryPointFound);
    GetMainPositionCommand command(action);
    command.setTargetNode(first->getRank());
    sendCommand(&command);
}

void VSystem2::getFiles()
{
    if (sInstance != this)
        return;
    for (VProcess *process : qAsConst(mTargetProcesses)) {
        if (process)
            process->getFiles();
    }
}

void VSystem2::getModules()
{
    if (sInstance != this)
        return;
    for (VProcess *process : qAsConst(mTargetProcesses)) {
        if (process)
            emit requestFortranModules(process);
    }
}

// Renumbers processes, groups, pending commands and node agents together. Everything that can
// refuse the table is checked before the first change, so a return of false leaves all ranks as
// they were.
bool VSystem2::mapRanks(const QString &message, const QMap<int, int> &oldToNew)
{
    // Two old ranks on one new rank would merge processes: such a table is
    // refused before anything is renumbered. Checked on a sorted copy, since
    // a table of every rank of a large job is the common case; a refused
    // one is walked again in key order to name the first offending rank.
    std::vector<int> sortedTargets;
    sortedTargets.reserve(size_t(oldToNew.size()));
    for (auto it = oldToNew.constBegin(); it != oldToNew.constEnd(); ++it)
        sortedTargets.push_back(it.value());
    // Sorting brings a negative rank to the front and equal ranks side by side, so one look and
    // one scan find both faults.
    std::sort(sortedTargets.begin(), sortedTargets.end());
    if ((!sortedTargets.empty() && sortedTargets.front() < 0)
        || std::adjacent_find(sortedTargets.cbegin(), sortedTargets.cend())
                != sortedTargets.cend()) {
        // For 0 to 1, 1 to 2, 2 to 1 this walk stops at old rank 2 and names rank 1, the first
        // value met twice.
        QSet<int> targets;
        for (auto it = oldToNew.constBegin(); it != oldToNew.constEnd(); ++it) {
            if (it.value() < 0 || targets.contains(it.value())) {
                reportInternal(this, 5020,
                               tr("The new ranks are not one to one: rank %1 is given "
                                  "twice or is negative.")
                                       .arg(it.value()));
                return false;
            }
            targets.insert(it.value());
        }
    }
    // A rank that keeps its number must not be the new number of another.
    for (auto it = oldToNew.constBegin(); it != oldToNew.constEnd(); ++it) {
        // With ranks 0 to 3, a table of only 0 to 3 is refused, because rank 3 exists and is not
        // moved. Swapping 0 and 3 passes, as both are keys, and so does moving 3 to an unused 7.
        const int newRank = it.value();
        if (newRank != it.key() && !oldToNew.contains(newRank)
            && VProcess::getAllRanks().contains(CompactSet<int>(newRank))) {
            reportInternal(this, 5020, tr("The new ranks are not one to one: rank %1 is given "
                                          "twice or is negative.")
                                               .arg(newRank));
            return false;
        }
    }

    VProcess::mapRanks(oldToNew);
    for (int i = 0; i < VProcessGroup::getTotal(); ++i) {
        if (VProcessGroup *group = VProcessGroup::getVProcessGroup(i))
            group->mapRanks(oldToNew);
    }
    emit remappingRanks(oldToNew);
    // route() checks the ranks of an answer against those its command still waits for. Under the
    // old numbers, answers carrying the new ones would be cut down or dropped as not owed.
    for (auto &entry : mPendingCommands)
        entry.second.ranks.mapRanks(oldToNew);
    mBusySetStale = true;
    sendMessage(nodeAgentCommand(QStringLiteral("remap node ids"), QString(),
                                 [&oldToNew](QXmlStreamWriter &writer) {
                                     for (auto it = oldToNew.constBegin();
                                          it != oldToNew.constEnd(); ++it) {
                                         writer.writeEmptyElement(QStringLiteral("nodeid"));
                                         writer.writeAttribute(QStringLiteral("old"),
                                                               QString::number(it.key()));
                                         writer.writeAttribute(QStringLiteral("new"),
                                                               QString::number(it.value()));
                                     }
                                 }));
    // Sent last, when the table, the groups and the pending commands all have the new numbers.
    // remappingRanks() goes out earlier, before the pending commands are changed.
    emit ranksChanged(message);
    return true;
}

// Sends each configured disposition, and the default for each signal that was customised last time
// but is no longer configured. If SIGUSR1 and SIGPIPE were customised and only SIGPIPE remains,
// SIGUSR1 is sent with the default. Without a configuration, all earlier ones go back to the
// default.
void VSystem2::signalDispositionsChanged()
{
    ZorvaneTool *tool = ZorvaneTool::currentTool();
    if (!tool || !tool->isDebugger())
        return;
    KIVConfig *config = KIVConfig::getInstance();
    const QMap<QString, QString> dispositions =
            config ? config->getSignalDispositions() : QMap<QString, QString>();
    Command command(CMD_SET_SIGNAL_DISPOSITIONS, XML_TARGET_DEBUGGER);
    QStringList texts;
    for (auto it = dispositions.constBegin(); it != dispositions.constEnd(); ++it) {
        mCustomisedSignals.removeAll(it.key());
        texts.append(it.key() + QLatin1Char(' ') + it.value());
    }
    for (const QString &signal : qAsConst(mCustomisedSignals))
        texts.append(signal + QLatin1Char(' ') + DispositionStrings::DefaultDisposition);
    // Replaced only after the loop above has used what was left of the old list; the next call
    // compares against these keys.
    mCustomisedSignals = dispositions.keys();
    command.addParameter(QStringLiteral("dispositions"), texts);
    command.setBroadcast(true);
    command.setResponseExpected(false);
    broadcastCommand(&command);
}

void VSystem2::signalListResponse(Command *, Response *response)
{
    // A null response or one of another class leaves the known signals as they are and emits
    // nothing.
    const auto *list = dynamic_cast<SignalsResponse *>(response);
    if (!list)
        return;
    mSignals = QVector<Signal>(list->getSignals().begin(), list->getSignals().end());
    emit signalListUpdated(mSignals);
}
