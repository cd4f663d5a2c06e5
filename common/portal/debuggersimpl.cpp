/*
 * Keeps a fixed table from friendly names to debugger names and answers lookups in it. The QMap
 * sorts by friendly name, so the key list, the value list and the views for the user all follow
 * that one order. Those views pass the table through isVisible, and availability is asked of
 * PathChecker anew on each call.
 */
#include "debuggersimpl.h"

#include "common/protocol/defaultdebugger.h"
#include "common/utils/pathchecker.h"

namespace portal::internal {

DebuggersImpl::DebuggersImpl()
{
    mDebuggers = {
        {QStringLiteral("Automatic (recommended)"), QStringLiteral("default")},
        {QStringLiteral("GNU 12.1 (gdb-121)"), QStringLiteral("gdb-121")},
        {QStringLiteral("GNU 13.1 (gdb-131)"), QStringLiteral("gdb-131")},
        {QStringLiteral("GNU 16.1 (gdb-161)"), QStringLiteral("gdb-161")},
        {QStringLiteral("GNU 7.6.2 (gdb-762)"), QStringLiteral("gdb-762")},
        {QStringLiteral("GNU default (gdb)"), QStringLiteral("gdb")},
        {QStringLiteral("GNU/AMD GDB for HIP (rocm-gdb)"), QStringLiteral("rocm-gdb")},
        {QStringLiteral("GNU/Intel Distribution for GDB (oneapi-gdb)"), QStringLiteral("oneapi-gdb")},
        {QStringLiteral("GNU/NVIDIA GDB for CUDA (cuda-gdb)"), QStringLiteral("cuda-gdb")},
    };
}

bool DebuggersImpl::isAvailable(const QString &debuggerName) const
{
    const QString name =
        debuggerName == QLatin1String("default") ? g_defaultDebugger() : debuggerName;
    return PathChecker(name).succeeded();
}

bool DebuggersImpl::isVisible(const QString &friendlyName) const
{
    // These are debugger names while the argument is a friendly one, hence the lookup. A friendly
    // name that is not in the table gives an empty string and so counts as visible.
    static const QStringList hidden = {QStringLiteral("gdb-762"), QStringLiteral("rocm-gdb"),
                                       QStringLiteral("oneapi-gdb"), QStringLiteral("cuda-gdb")};
    return !hidden.contains(mDebuggers.value(friendlyName));
}

QStringList DebuggersImpl::getFriendlyNames() const
{
    return mDebuggers.keys();
}

QStringList DebuggersImpl::getDebuggerNames() const
{
    return mDebuggers.values();
}

QString DebuggersImpl::getDebuggerName(const QString &friendly) const
{
    // value(), not operator[]: an unknown name must not join the table.
    return mDebuggers.value(friendly, QStringLiteral(""));
}

QString DebuggersImpl::getFirstRealName() const
{
    // The value of the smallest key: "Automatic (recommended)" sorts first, which gives "default".
    return mDebuggers.isEmpty() ? QString() : mDebuggers.first();
}

QStringList DebuggersImpl::userDebuggerView() const
{
    QStringList view;
    for (auto it = mDebuggers.cbegin(); it != mDebuggers.cend(); ++it) {
        if (isVisible(it.key()))
            view.append(it.key());
    }
    return view;
}

QList<bool> DebuggersImpl::userAvailabilityView() const
{
    // Entry i answers for entry i of userDebuggerView, so both must walk the same list.
    QList<bool> available;
    for (const QString &friendly : userDebuggerView())
        available.append(isAvailable(mDebuggers.value(friendly)));
    return available;
}

int DebuggersImpl::userDebuggerIndex(const QString &real) const
{
    // Positions count offered entries only: "gdb" is 4, after "default", "gdb-121", "gdb-131" and
    // "gdb-161", while the hidden "gdb-762" gives -1.
    QStringList names;
    for (const QString &friendly : userDebuggerView())
        names.append(mDebuggers.value(friendly));
    return names.indexOf(real);
}

} // namespace portal::internal
