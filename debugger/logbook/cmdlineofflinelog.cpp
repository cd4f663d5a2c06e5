#include "debugger/logbook/cmdlineofflinelog.h"

CmdlineOfflineLog::CmdlineOfflineLog(QObject *parent)
    : OfflineLog(parent)
{
}
