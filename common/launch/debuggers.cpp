/*
 * Answers questions about debugger back ends by sending each one as a query to the implementation
 * bound in the constructor. Nothing is cached here, so every call asks again and two lists that
 * belong together come from separate queries.
 */
#include "debuggers.h"

#include "proxysupport_p.h"

using launch::internal::query;

Debuggers::Debuggers(Portal *portal, QObject *parent)
    : PortalObject(portal, parent)
{
    bindToImpl(QStringLiteral("portal::internal::DebuggersImpl"));
}

Debuggers::~Debuggers() = default;

void Debuggers::relaySignal(const QString &, const QVariantList &)
{
}

Maybe<QStringList> Debuggers::getFriendlyNames()
{
    // The quoted type name has to agree with the template argument; change both together.
    return query<QStringList>(this, "getFriendlyNames", "QStringList");
}

Maybe<QStringList> Debuggers::getDebuggerNames()
{
    return query<QStringList>(this, "getDebuggerNames", "QStringList");
}

Maybe<QString> Debuggers::getDebuggerName(const QString &friendly)
{
    return query<QString>(this, "getDebuggerName", "QString", Q_ARG(QString, friendly));
}

Maybe<QString> Debuggers::getFirstRealName()
{
    return query<QString>(this, "getFirstRealName", "QString");
}

Maybe<QStringList> Debuggers::userDebuggerView()
{
    return query<QStringList>(this, "userDebuggerView", "QStringList");
}

Maybe<QList<bool>> Debuggers::userAvailabilityView()
{
    return query<QList<bool>>(this, "userAvailabilityView", "QList<bool>");
}

// A valid answer of -1 means not found, which differs from a Maybe without a valid answer.
Maybe<int> Debuggers::userDebuggerIndex(const QString &real)
{
    return query<int>(this, "userDebuggerIndex", "int", Q_ARG(QString, real));
}
