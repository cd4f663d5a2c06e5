#include "debugger/logbook/logbookevent.h"

#include "common/utils/singleton.h"
#include "debugger/logbook/offlinesupport.h"

LogbookEvent::LogbookEvent(const CompactSet<int> &ranks)
    : mTime(QDateTime::currentDateTime())
    , mRanks(ranks)
{
}

void LogbookEvent::log() const
{
    Singleton<OfflineSupport>::instance()->log(this);
}
