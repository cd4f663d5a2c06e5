/*
 * Forwards the set-up and start of reading metric definitions to the implementation bound in the
 * constructor. The directories and the files to ignore are sent as commands with a plain bool
 * result, while start is a query whose answer comes in a Maybe. Signals coming back go through the
 * common relay.
 */
#include "defaultmetricdefinitionsreader.h"

#include "proxysupport_p.h"

using launch::internal::command;
using launch::internal::query;

DefaultMetricDefinitionsReader::DefaultMetricDefinitionsReader(Portal *portal, QObject *parent)
    : PortalObject(portal, parent)
{
    bindToImpl(QStringLiteral("DefaultMetricDefinitionsReaderImpl"));
}

DefaultMetricDefinitionsReader::~DefaultMetricDefinitionsReader() = default;

void DefaultMetricDefinitionsReader::relaySignal(const QString &signature,
                                                 const QVariantList &arguments)
{
    relayToSignal(signature, arguments);
}

bool DefaultMetricDefinitionsReader::setSystemMetricsDirectory(const QString &systemMetricsPath)
{
    return command(this, "setSystemMetricsDirectory", false, Q_ARG(QString, systemMetricsPath));
}

bool DefaultMetricDefinitionsReader::setUserMetricsDirectory(const QString &userMetricsPath)
{
    return command(this, "setUserMetricsDirectory", false, Q_ARG(QString, userMetricsPath));
}

bool DefaultMetricDefinitionsReader::setIgnoreFiles(const QStringList &ignoreFile)
{
    return command(this, "setIgnoreFiles", false, Q_ARG(QStringList, ignoreFile));
}

// Callers should test that the answer is valid before using its bool. The argument list sent must
// fit a start overload of the implementation, so a change of parameters has to be made on both
// sides.
Maybe<bool> DefaultMetricDefinitionsReader::start(const QStringList &enabledMetrics,
                                                  const QStringList &disabledMetrics)
{
    return query<bool>(this, "start", "bool", Q_ARG(QStringList, enabledMetrics),
                       Q_ARG(QStringList, disabledMetrics));
}

// The disabled list is left out of the call altogether, not sent as an empty one.
Maybe<bool> DefaultMetricDefinitionsReader::start(const QStringList &enabledMetrics)
{
    return query<bool>(this, "start", "bool", Q_ARG(QStringList, enabledMetrics));
}

// Sends no lists, so what is enabled is left to the implementation.
Maybe<bool> DefaultMetricDefinitionsReader::start()
{
    return query<bool>(this, "start", "bool");
}
