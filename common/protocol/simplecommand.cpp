#include "simplecommand.h"

namespace {

// The text of the parameter named "safe": from the end of its start tag to
// the next "</parameter>".
QString safeParameterText(const QString &message)
{
    const int nameAt = message.indexOf(QLatin1String(" name=\"safe\""));
    if (nameAt < 0)
        return QString();
    const int start = message.indexOf(QLatin1Char('>'), nameAt);
    if (start < 0)
        return QString();
    const int end = message.indexOf(QLatin1String("</parameter>"), start + 1);
    if (end < 0) {
        qWarning("SimpleCommand: \"%s\" parameter has no closing tag.", "safe");
        return QString();
    }
    return message.mid(start + 1, end - start - 1);
}

} // namespace

SimpleCommand::SimpleCommand() = default;

SimpleCommand::SimpleCommand(const QString &message)
    : SimpleXml(message, QStringLiteral("command"))
    , m_safe(safeParameterText(message) == QLatin1String("true"))
{
}

QString SimpleCommand::getCommandName() const
{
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
    return !getSourcePath().isNull();
}

bool SimpleCommand::isPlayCommand() const
{
    const QString name = getCommandName();
    return name == QLatin1String("play") || name == QLatin1String("step into")
            || name == QLatin1String("step over") || name == QLatin1String("step out")
            || name == QLatin1String("restore");
}
