/*
 * Writes logged message boxes to standard error as prefixed lines. handleMessage() filters out
 * everything else, has format() build the text, flushes it at once and, in test mode, also
 * collects it for toString().
 */
#include "debugger/logbook/cmdlineofflinelog.h"

#include "common/startup/zorvanetool.h"
#include "debugger/logbook/logmessage.h"
#include "debugger/logbook/offlinesupport.h"

#include <cstdio>

CmdlineOfflineLog::CmdlineOfflineLog(QObject *parent)
    : OfflineLog(parent)
    , mStream(stderr, QIODevice::ReadWrite)
{
}

QString CmdlineOfflineLog::format(const LogMessage &message, const QString &name)
{
    if (!message.isMsgBox())
        return QString();
    // Both values go into one arg() call, so a "%1" inside the message text is not taken for a
    // placeholder.
    QString text = QStringLiteral("%1: %2").arg(name, message.text());
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    // Details already contained in the text are not repeated; details of white space alone count
    // as contained.
    if (!message.details().isEmpty() && !message.text().contains(message.details().trimmed()))
        text += QLatin1String("\n\n") + message.details();
    // The closing newline is added after this replacement, otherwise it would start another line
    // holding only the prefix.
    text.replace(QLatin1Char('\n'), QStringLiteral("\n%1: ").arg(name));
    text += QLatin1Char('\n');
    return text;
}

void CmdlineOfflineLog::handleMessage(const LogMessage *message)
{
    if (!message || !message->isMsgBox())
        return;
    const ZorvaneTool *tool = ZorvaneTool::currentTool();
    const QString text = format(*message, tool ? tool->getShortFriendlyName() : QString());
    mStream << text;
    mStream.flush();
    if (OfflineSupport::isTestMode())
        capturedText += text;
}

void CmdlineOfflineLog::close()
{
    mStream.flush();
}

void CmdlineOfflineLog::flush()
{
    mStream.flush();
}
