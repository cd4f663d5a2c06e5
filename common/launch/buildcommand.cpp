/*
 * Passes build requests on to the implementation object bound by name in the constructor, and
 * turns what comes back into this class's own signals.
 */
#include "buildcommand.h"

#include "proxysupport_p.h"

using launch::internal::command;

BuildCommand::BuildCommand(Portal *portal, QObject *parent)
    : PortalObject(portal, parent)
{
    bindToImpl(QStringLiteral("BuildCommandImpl"));
}

BuildCommand::~BuildCommand() = default;

void BuildCommand::relaySignal(const QString &signature, const QVariantList &arguments)
{
    // The signals carry text or nothing, so the common relay can serve them without special
    // unwrapping.
    relayToSignal(signature, arguments);
}

bool BuildCommand::executeBuild(const QString &workingDir, const QString &shellCommand)
{
    return command(this, "executeBuild", false, Q_ARG(QString, workingDir),
                   Q_ARG(QString, shellCommand));
}

bool BuildCommand::abortBuild()
{
    return command(this, "abortBuild", false);
}
