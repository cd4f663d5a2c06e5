/*
 * Forwards each slot of the scan proxy by name to the implementation object that the constructor
 * binds to, and passes signals coming back out through relaySignal. Slots that hand over settings
 * go through command and return a plain bool, while those with an answer to fetch go through query
 * and return a Maybe. No scan state is kept here, so waitWhileRunning has to ask isRunning again
 * and again.
 */
#include "remoteprocesslist.h"

#include "proxysupport_p.h"

#include "common/utils/eventsleep.h"

#include <QPointer>

using launch::internal::command;
using launch::internal::query;

RemoteProcessList::RemoteProcessList(Portal *portal, QObject *parent)
    : PortalObject(portal, parent)
{
    bindToImpl(QStringLiteral("launch::internal::RemoteProcessListImpl"));
}

RemoteProcessList::~RemoteProcessList() = default;

void RemoteProcessList::relaySignal(const QString &signature, const QVariantList &arguments)
{
    relayToSignal(signature, arguments);
}

void RemoteProcessList::waitWhileRunning(int intervalMs)
{
    // An event handled during the sleep may delete this object. The guarded pointer then turns
    // null and ends the loop before isRunning is called on a dead object; the loop body itself
    // touches no member.
    QPointer<RemoteProcessList> self(this);
    // An invalid answer ends the wait just as false does, so returning from here does not prove
    // that the scan succeeded.
    while (self && isRunning().isTrue()) {
        // Network events too: a remote portal answers and relays over them.
        eventSleep::exec(intervalMs, true);
    }
}

bool RemoteProcessList::init(const LaunchConfig &config, const QString &host, bool dummy)
{
    // The method name and the Q_ARG type names travel as text, which the compiler does not compare
    // with the implementation; a renamed slot or changed parameter type must be changed here as
    // well.
    return command(this, "init", false, Q_ARG(LaunchConfig, config), Q_ARG(QString, host),
                   Q_ARG(bool, dummy));
}

bool RemoteProcessList::init(const LaunchConfig &config, const QString &host)
{
    // Sends two arguments rather than a dummy value of its own, so the implementation needs a
    // two-argument init too.
    return command(this, "init", false, Q_ARG(LaunchConfig, config), Q_ARG(QString, host));
}

bool RemoteProcessList::initLocal()
{
    return command(this, "initLocal", false);
}

Maybe<bool> RemoteProcessList::hasSharedHomeDirectory()
{
    return query<bool>(this, "hasSharedHomeDirectory", "bool");
}

Maybe<bool> RemoteProcessList::start(int maxSeconds)
{
    return query<bool>(this, "start", "bool", Q_ARG(int, maxSeconds));
}

Maybe<bool> RemoteProcessList::isRunning()
{
    return query<bool>(this, "isRunning", "bool");
}

Maybe<QString> RemoteProcessList::getReportedHost()
{
    return query<QString>(this, "getReportedHost", "QString");
}

Maybe<QString> RemoteProcessList::getOriginalHost()
{
    return query<QString>(this, "getOriginalHost", "QString");
}

Maybe<AttachList> RemoteProcessList::getResult()
{
    return query<AttachList>(this, "getResult", "AttachList");
}

bool RemoteProcessList::setShortcutLocal(bool shortcutLocal)
{
    return command(this, "setShortcutLocal", false, Q_ARG(bool, shortcutLocal));
}

Maybe<qint64> RemoteProcessList::pid()
{
    return query<qint64>(this, "pid", "qint64");
}
