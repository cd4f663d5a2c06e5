// The hardware-counter probe files of known hosts.
#include "portalutilsimpl.h"

#include "common/utils/singleton.h"
#include "common/utils/zorvaneglobals.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace portal::internal {

namespace {

// A probe file: {"Hostname": ..., "Cpu ID": ..., "PerfEvents": [{...}, ...]};
// each event is tagged with the file's base name as its category.
PerfProbe readProbe(const QFileInfo &file)
{
    const QString path = file.absoluteFilePath();
    QFile input(path);
    if (!input.open(QIODevice::ReadOnly))
        return PerfProbe(path, QString(), QString(), {});
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(input.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return PerfProbe(path, QString(), QString(), {});
    const QJsonObject root = document.object();
    const QString category = file.fileName().section(QLatin1Char('.'), 0, 0);
    QVector<PmuEvent> events;
    for (const QJsonValue &value : root.value(QStringLiteral("PerfEvents")).toArray()) {
        if (!value.isObject())
            continue;
        QVariantMap members = value.toObject().toVariantMap();
        members.insert(QStringLiteral("Strix/Category"), category);
        events.append(PmuEvent(members));
    }
    return PerfProbe(path, root.value(QStringLiteral("Hostname")).toString(),
                     root.value(QStringLiteral("Cpu ID")).toString(), events);
}

} // namespace

PmuProbeResult PortalUtilsImpl::getPmuProbes()
{
    const ZorvaneGlobals *globals = Singleton<ZorvaneGlobals>::instance();
    const QLatin1String knownHosts("/lum/metrics/pmu-events/known-hosts");
    QList<PerfProbe> probes;
    for (const QString &base : {globals->localConfigDir(), globals->installPath()}) {
        const QDir dir(base + knownHosts);
        if (base.isEmpty() || !dir.exists())
            continue;
        const QFileInfoList files = dir.entryInfoList({QStringLiteral("*.json")}, QDir::Files,
                                                      QDir::Name | QDir::IgnoreCase);
        for (const QFileInfo &file : files)
            probes.append(readProbe(file));
    }
    return PmuProbeResult(probes, QString());
}

} // namespace portal::internal
