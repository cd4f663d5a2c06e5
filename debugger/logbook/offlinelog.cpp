#include "debugger/logbook/offlinelog.h"

OfflineLog::OfflineLog(QObject *parent)
    : QObject(parent)
{
}

void OfflineLog::sessionToBeKilled()
{
}

QString OfflineLog::toString() const
{
    return QString();
}

// The consoles and reports show only some kinds of event; the others pass
// them by.
void OfflineLog::handleMessage(const LogMessage *)
{
}

void OfflineLog::handleAddTracepoint(const LogAddTracepoint *)
{
}

void OfflineLog::handleEditTracepoint(const LogEditTracepoint *)
{
}

void OfflineLog::handleRawOutput(const LogRawOutput *)
{
}

void OfflineLog::handleLeaks(const LogLeaks *)
{
}
