/*
 * Builds stamps by subtracting a rounded-down origin from the real-time clock. The origin is one
 * process-wide record behind a mutex, filled by the first caller that finds it unset.
 */
#include "timestamp.h"

#include "common/utils/syscalls.h"

#include <QDateTime>
#include <QMutex>

#include <ctime>

namespace {

struct Origin
{
    timespec wallClock = {0, 0};
    QDateTime utc;
    bool started = false;
};

QBasicMutex originLock;

Origin &origin()
{
    static auto *const o = new Origin; // stamps may be asked for during exit
    return *o;
}

// The caller must hold originLock.
void setOriginLocked(Origin &o)
{
    sc_clock_gettime(CLOCK_REALTIME, &o.wallClock);
    o.utc = QDateTime::fromMSecsSinceEpoch(qint64(o.wallClock.tv_sec) * 1000
                                               + o.wallClock.tv_nsec / 1000000,
                                           Qt::UTC);
    o.started = true;
}

} // namespace

void Timestamp::reset()
{
    QMutexLocker lock(&originLock);
    setOriginLocked(origin());
}

QString Timestamp::startUtc()
{
    QMutexLocker lock(&originLock);
    Origin &o = origin();
    if (!o.started)
        setOriginLocked(o);
    return o.utc.toString(Qt::ISODateWithMs);
}

QByteArray Timestamp::timestamp()
{
    long base;
    {
        QMutexLocker lock(&originLock);
        Origin &o = origin();
        if (!o.started)
            setOriginLocked(o);
        // An origin of 1700000123 s gives the base 1700000000, so a stamp two seconds later starts
        // with "125.".
        base = long(o.wallClock.tv_sec) / 1000 * 1000;
    }
    // Read outside the lock, since only the base is shared.
    timespec now = {0, 0};
    sc_clock_gettime(CLOCK_REALTIME, &now);
    char buffer[48];
    const int n = snprintf(buffer, sizeof buffer, "%ld.%09ld", long(now.tv_sec) - base,
                           long(now.tv_nsec));
    return QByteArray(buffer, n);
}
