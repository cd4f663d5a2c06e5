// Sending and cancelling commands. The session remembers, per command uid
// that expects answers from an explicit rank set, the ranks that still owe
// one (mPendingCommands) and a copy of the command (mPendingCommandCopies);
// both entries leave together when the last rank has answered or was
// cancelled.
#include "vsystem2.h"

#include "action.h"
#include "commandnames.h"
#include "tron.h"

#include "common/launch/lsystem2.h"
#include "common/protocol/command.h"
#include "common/protocol/simplecommand.h"

void VSystem2::busyChanged()
{
    mBusySetStale = true;
    emit updateIdleStatus();
}

void VSystem2::sendMessage(const QString &message)
{
    // Nothing leaves once the last shutdown step let the launch system go.
    if (mLaunchSystem)
        mLaunchSystem->sendMessage(message);
}

void VSystem2::broadcastMessage(const QString &message)
{
    sendMessage(message);
}

void VSystem2::broadcastCommand(Command *command)
{
    sendMessage(command->toString());
}

void VSystem2::sendCommand(Command *command)
{
    Action *action = command->action();
    const bool targetSet = command->isTargetNodesSet();
    const CompactSet<int> targets = command->getTargetNodes();
    if (targetSet && targets.isEmpty()) {
        if (action && action->completed()) {
            action->complete(command);
            delete action;
        }
        return;
    }
    const int uid = command->getUid();
    if (action) {
        Tron<Action>::theInstance().add(uid, action);
        action->addRanks(targets);
    }
    if (targetSet && command->isResponseExpected()) {
        mPendingCommands[uid] = PendingCommand{command->getName(), targets};
        mPendingCommandCopies[uid] = std::make_unique<Command>(*command);
        busyChanged();
    }
    sendMessage(command->toString());
}

void VSystem2::cancel(int uid, const CompactSet<int> &ranks, const CompactSet<int> &answered,
                      bool heldByCaller)
{
    if (ranks.isEmpty())
        return;
    std::unique_ptr<Command> released;
    Command *copy = nullptr;
    if (const auto it = mPendingCommandCopies.find(uid); it != mPendingCommandCopies.end())
        copy = it->second.get();
    const auto pending = mPendingCommands.find(uid);
    if (pending == mPendingCommands.end()) {
        qWarning("Internal Error: Action (uid %d) was cancelled, but no responses expected.", uid);
    } else {
        for (const Range<int> &range : ranks)
            pending->second.ranks.removeRange(range);
        if (pending->second.ranks.isEmpty()) {
            mPendingCommands.erase(pending);
            const auto it = mPendingCommandCopies.find(uid);
            if (it != mPendingCommandCopies.end()) {
                released = std::move(it->second);
                mPendingCommandCopies.erase(it);
            }
        }
    }

    Command cancelCommand(CMD_CANCEL, XML_TARGET_DEBUGGER);
    cancelCommand.setTargetNodes(ranks.subtracted(answered));
    cancelCommand.addParameter(QStringLiteral("uid"), uid);
    cancelCommand.setResponseExpected(false);
    sendCommand(&cancelCommand);

    if (Action *action = Tron<Action>::theInstance().find(uid)) {
        action->cancelRanks(ranks);
        if (action->completed()) {
            action->complete(copy);
            if (!heldByCaller)
                delete action;
        }
    }
    released.reset();
    busyChanged();
}

void VSystem2::cancel(Action *action, bool heldByCaller)
{
    const QList<int> uids = Tron<Action>::theInstance().uids(action);
    if (uids.isEmpty()) {
        qWarning("Internal Error: Action was cancelled, but it has already expired.");
        return;
    }
    for (int uid : uids) {
        const auto it = mPendingCommandCopies.find(uid);
        if (it == mPendingCommandCopies.end())
            continue;
        // Copied: the cancellation may release the command it came from.
        const CompactSet<int> targets = it->second->getTargetNodes();
        cancel(uid, targets, CompactSet<int>(), heldByCaller);
        // A completed action without owner is gone now.
        if (!heldByCaller && !Tron<Action>::theInstance().contains(action))
            return;
    }
}

void VSystem2::cancel(const CompactSet<int> &ranks)
{
    for (auto it = mPendingCommands.begin(); it != mPendingCommands.end();) {
        const int uid = it->first;
        const CompactSet<int> toCancel = ranks.intersected(it->second.ranks);
        ++it;
        cancel(uid, toCancel, CompactSet<int>(), false);
        // The cancellation may have removed entries: continue after uid.
        it = mPendingCommands.upper_bound(uid);
    }
}

void VSystem2::cancel(const QString &name, const CompactSet<int> &ranks)
{
    for (auto it = mPendingCommands.begin(); it != mPendingCommands.end();) {
        const int uid = it->first;
        const bool match = it->second.name == name;
        const CompactSet<int> toCancel = ranks.intersected(it->second.ranks);
        if (match)
            cancel(uid, toCancel, CompactSet<int>(), false);
        it = mPendingCommands.upper_bound(uid);
    }
}

void VSystem2::cancel(const QStringList &names, const CompactSet<int> &ranks)
{
    for (const QString &name : names)
        cancel(name, ranks);
}

CompactSet<int> VSystem2::pendingRanks(int uid) const
{
    const auto it = mPendingCommands.find(uid);
    return it == mPendingCommands.end() ? CompactSet<int>() : it->second.ranks;
}

CompactSet<int> VSystem2::getBusySet() const
{
    if (mBusySetStale) {
        mBusySet.clear();
        for (const auto &entry : mPendingCommands)
            mBusySet.unite(entry.second.ranks);
        mBusySetStale = false;
    }
    return mBusySet;
}

int VSystem2::getBusyCount() const
{
    return int(getBusySet().totalSize());
}

void VSystem2::pauseAll()
{
    if (shuttingDown())
        return;
    Command pause(CMD_PAUSE, XML_TARGET_DEBUGGER);
    pause.setBroadcast(true);
    broadcastCommand(&pause);
}
