#include "systemmemory.h"
#include "systemmemory_p.h"

#include <QFile>
#include <QHash>
#include <QList>

namespace SystemMemoryInternal {

// Lines look like "MemTotal:       16314840 kB". MemAvailable is the
// kernel's own estimate of what can be given to programs without swapping;
// kernels before 3.14 lack it, and free memory plus caches stands in.
QPair<quint64, quint64> fromMeminfo(const QByteArray &text)
{
    QHash<QByteArray, quint64> values;
    for (const QByteArray &line : text.split('\n')) {
        const int colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QList<QByteArray> fields = line.mid(colon + 1).simplified().split(' ');
        bool ok = false;
        quint64 value = fields.value(0).toULongLong(&ok);
        if (!ok)
            continue;
        if (fields.value(1) == "kB")
            value *= 1024;
        values.insert(line.left(colon), value);
    }
    if (!values.contains("MemTotal"))
        return qMakePair(quint64(0), quint64(0));
    const quint64 total = values.value("MemTotal");
    quint64 available;
    if (values.contains("MemAvailable"))
        available = values.value("MemAvailable");
    else
        available = values.value("MemFree") + values.value("Buffers") + values.value("Cached");
    return qMakePair(qMin(available, total), total);
}

} // namespace SystemMemoryInternal

QPair<quint64, quint64> SystemMemory::stats()
{
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    if (!meminfo.open(QIODevice::ReadOnly))
        return qMakePair(quint64(0), quint64(0));
    return SystemMemoryInternal::fromMeminfo(meminfo.readAll());
}
