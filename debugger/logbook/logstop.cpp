#include "debugger/logbook/logstop.h"

#include "debugger/logbook/logmessage.h"

LogStop::LogStop(const QString &message, const CompactSet<int> &ranks)
    : mMessage(message)
    , mRanks(ranks)
{
}

void LogStop::log() const
{
    const LogMessage::Type type = isCritical() ? LogMessage::Critical
            : isWarning()                      ? LogMessage::Warning
                                               : LogMessage::Information;
    LogMessage::create(type, mMessage, mRanks).log();
}
