#include "backgroundtaskrunner.h"

#include "proxysupport_p.h"

using launch::internal::command;
using launch::internal::query;

namespace {
// A QVariant argument crosses the portal wrapped in one more variant.
QVariant unwrapped(const QVariant &value)
{
    return value.userType() == QMetaType::QVariant ? value.value<QVariant>() : value;
}
} // namespace

BackgroundTaskRunner::BackgroundTaskRunner(Portal *portal, QObject *parent)
    : PortalObject(portal, parent)
{
    bindToImpl(QStringLiteral("BackgroundTaskRunnerImpl"));
}

BackgroundTaskRunner::~BackgroundTaskRunner() = default;

void BackgroundTaskRunner::relaySignal(const QString &signature, const QVariantList &arguments)
{
    // A task's result may be any value: it goes on as it came, where the
    // common relay would try to convert it to a variant and lose it.
    if (signature == QLatin1String("threadTaskFinished(int,QVariant,bool)")) {
        if (arguments.size() >= 3)
            emit threadTaskFinished(arguments.at(0).toInt(), unwrapped(arguments.at(1)),
                                    arguments.at(2).toBool());
        return;
    }
    if (signature == QLatin1String("partialResult(int,QVariant)")) {
        if (arguments.size() >= 2)
            emit partialResult(arguments.at(0).toInt(), unwrapped(arguments.at(1)));
        return;
    }
    relayToSignal(signature, arguments);
}

Maybe<bool> BackgroundTaskRunner::doProcessTask(int id, const QString &cmd)
{
    return query<bool>(this, "doProcessTask", "bool", Q_ARG(int, id), Q_ARG(QString, cmd));
}

Maybe<bool> BackgroundTaskRunner::doThreadTask(int id, const QString &bgTaskName,
                                               const QVariantMap &properties)
{
    return query<bool>(this, "doThreadTask", "bool", Q_ARG(int, id), Q_ARG(QString, bgTaskName),
                       Q_ARG(QVariantMap, properties));
}

bool BackgroundTaskRunner::cancelTask(int id)
{
    return command(this, "cancelTask", false, Q_ARG(int, id));
}

bool BackgroundTaskRunner::shutdown()
{
    return command(this, "shutdown", false);
}
