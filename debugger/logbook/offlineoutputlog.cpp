#include "debugger/logbook/offlineoutputlog.h"

OfflineOutputLog::OfflineOutputLog(QObject *parent)
    : OfflineLog(parent)
{
}
