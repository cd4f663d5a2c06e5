/*
 * Looks up a command's attributes in its text each time they are asked for. Only "safe" is read at
 * construction, and only the name is kept after its first lookup.
 */
#include "simplecommand.h"

SimpleCommand::SimpleCommand() = default;

SimpleCommand::SimpleCommand(const QString &message)
    : SimpleXml(message, QStringLiteral("command"))
    , m_safe(getParameter(QStringLiteral("safe")) == QLatin1String("true"))
{
}

QString SimpleCommand::getCommandName() const
{
    // Null means not read yet, so a command without a name is searched again on each call.
    if (m_name.isNull())
        m_name = getAttribute(QStringLiteral("name"));
    return m_name;
}

QString SimpleCommand::getTarget() const
{
    return getAttribute(QStringLiteral("target"));
}

QString SimpleCommand::getTargetNodes() const
{
    return getAttribute(QStringLiteral("nodes"));
}

QString SimpleCommand::getTargetPath() const
{
    return getAttribute(QStringLiteral("path"));
}

QString SimpleCommand::getSourcePath() const
{
    return getAttribute(QStringLiteral("sourcepath"));
}

bool SimpleCommand::isNode2Node() const
{
    // Tests for null, not for emptiness: the attribute's presence decides, not its text.
    return !getSourcePath().isNull();
}

bool SimpleCommand::isPlayCommand() const
{
    const QString name = getCommandName();
    return name == QLatin1String("play") || name == QLatin1String("step into")
            || name == QLatin1String("step over") || name == QLatin1String("step out")
            || name == QLatin1String("restore");
}
