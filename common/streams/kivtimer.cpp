#include "kivtimer.h"

#include "common/streams/logger.h"
#include "common/utils/suiteenv.h"
#include "common/utils/syscalls.h"

#include <QJsonDocument>
#include <QJsonArray>
#include <QSysInfo>

#include <cstdio>

KIVTimer KIVTimer::masterTimer;

KIVTimer::KIVTimer()
{
    const bool trace = suiteEnvFlag("TIME_SELF_TRACE");
    m_enabled = trace || suiteEnvFlag("TIME_SELF");
    m_constructed = QDateTime::currentDateTime();
    m_elapsed.start();
    if (!trace)
        return;

    const int pid = int(sc_getpid());
    const QString suffix = QStringLiteral("-%1-%2").arg(QSysInfo::machineHostName()).arg(pid);
    const QString fileName =
        Logger::logFileName("TIME_SELF_TRACE_LOG", QStringLiteral("self-time-trace-partial-json"), suffix);
    m_traceFile.setFileName(fileName);
    if (!m_traceFile.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qWarning("[%d] could not open trace log file for writing %s - tracing disabled", pid,
                 qPrintable(fileName));
        m_enabled = false;
        return;
    }

    m_referenceOffset = 0;
    const QString reference = suiteEnvText("TIME_SELF_REFERENCE");
    if (!reference.isEmpty()) {
        const QDateTime start = QDateTime::fromString(reference, Qt::ISODateWithMs);
        m_referenceOffset = start.msecsTo(QDateTime::currentDateTimeUtc()) * 1000;
    } else {
        // Programs started from here put their events on this one's axis.
        qputenv("STRIX_TIME_SELF_REFERENCE",
                QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toLatin1());
        discardEnvCache();
    }
}

KIVTimer::~KIVTimer()
{
    QMutexLocker lock(&m_lock);
    if (m_traceFile.isOpen())
        m_traceFile.close();
}

bool KIVTimer::hasEvent(const QString &name) const
{
    if (!m_enabled)
        return false;
    QMutexLocker lock(&m_lock);
    return m_events.contains(name);
}

bool KIVTimer::hasEvent(const char *name) const
{
    return hasEvent(QString::fromLatin1(name));
}

qint64 KIVTimer::elapsedMicroSec() const
{
    return m_elapsed.nsecsElapsed() / 1000;
}

qint64 KIVTimer::elapsedMilliSec() const
{
    return m_elapsed.elapsed();
}

void KIVTimer::eventStart(const QString &name)
{
    if (!m_enabled)
        return;
    {
        QMutexLocker lock(&m_lock);
        if (!m_events.contains(name)) {
            m_events.insert(name, elapsedMilliSec());
            if (m_traceFile.isOpen())
                traceEventLocked(int(sc_getpid()), name, "B");
            return;
        }
    }
    qWarning("Double event insertion: %s", qPrintable(name));
}

void KIVTimer::eventStart(const char *name)
{
    eventStart(QString::fromLatin1(name));
}

void KIVTimer::eventEnd(const QString &name, bool warn)
{
    if (!m_enabled)
        return;
    QMutexLocker lock(&m_lock);
    const auto it = m_events.constFind(name);
    if (it == m_events.cend()) {
        lock.unlock();
        if (warn)
            qWarning("Event not found: %s", qPrintable(name));
        return;
    }
    const qint64 start = it.value();
    const qint64 now = elapsedMilliSec();
    m_events.erase(it);
    const int pid = int(sc_getpid());
    if (m_traceFile.isOpen()) {
        traceEventLocked(pid, name, "E");
        return;
    }
    lock.unlock();
    const QString from = m_constructed.addMSecs(start).toString(QStringLiteral("hh:mm:ss.zzz"));
    const QString to = m_constructed.addMSecs(now).toString(QStringLiteral("hh:mm:ss.zzz"));
    qDebug("[%d] [%s - %s]: Time for %s: %lldms\n", pid, qPrintable(from), qPrintable(to),
           qPrintable(name), now - start);
    fflush(stderr);
}

void KIVTimer::eventEnd(const char *name, bool warn)
{
    eventEnd(QString::fromLatin1(name), warn);
}

void KIVTimer::traceEvent(int pid, const QString &name, const char *phase)
{
    QMutexLocker lock(&m_lock);
    traceEventLocked(pid, name, phase);
}

void KIVTimer::traceEventLocked(int pid, const QString &name, const char *phase)
{
    if (!m_traceFile.isOpen())
        return;
    // Keys in alphabetical order; numbers written as plain integers.
    const QByteArray quotedName = QJsonDocument(QJsonArray{name}).toJson(QJsonDocument::Compact);
    QByteArray line = "{\"name\":" + quotedName.mid(1, quotedName.size() - 2) + ",\"ph\":\""
        + QByteArray(phase) + "\",\"pid\":" + QByteArray::number(pid)
        + ",\"tid\":" + QByteArray::number(pid)
        + ",\"ts\":" + QByteArray::number(elapsedMicroSec() + m_referenceOffset) + '}';
    line += ",\n";
    m_traceFile.write(line);
    m_traceFile.flush();
}
