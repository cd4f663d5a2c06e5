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
