/*
 * Passes init and startProcess on by name to the bound implementation and sends its signals back
 * out; the slots return only a bool, while a run's text arrives through the output signal.
 */
#include "repeatcommand.h"

#include "proxysupport_p.h"

using launch::internal::command;

RepeatCommand::RepeatCommand(Portal *portal, QObject *parent)
    : PortalObject(portal, parent)
{
    bindToImpl(QStringLiteral("RepeatCommandImpl"));
}

RepeatCommand::~RepeatCommand() = default;

void RepeatCommand::relaySignal(const QString &signature, const QVariantList &arguments)
{
    relayToSignal(signature, arguments);
}

bool RepeatCommand::init(const QString &cmd, bool autoStart)
{
    return command(this, "init", false, Q_ARG(QString, cmd), Q_ARG(bool, autoStart));
}

bool RepeatCommand::startProcess()
{
    return command(this, "startProcess", false);
}
