#include "findtool.h"

#include "proxysupport_p.h"

using launch::internal::command;

FindTool::FindTool(Portal *portal, QObject *parent)
    : PortalObject(portal, parent)
{
    bindToImpl(QStringLiteral("FindToolImpl"));
}

FindTool::~FindTool() = default;

void FindTool::relaySignal(const QString &signature, const QVariantList &arguments)
{
    relayToSignal(signature, arguments);
}

bool FindTool::init(const QStringList &localPaths, const QString &exp, bool re_, bool cs_)
{
    return command(this, "init", false, Q_ARG(QStringList, localPaths), Q_ARG(QString, exp),
                   Q_ARG(bool, re_), Q_ARG(bool, cs_));
}

bool FindTool::start()
{
    return command(this, "start", false);
}

bool FindTool::cancel()
{
    return command(this, "cancel", false);
}
