#pragma once

#include "profiler/metrics/pmuproberesult.h"

#include <QDir>
#include <QMap>
#include <QString>

// What the CPU metric configuration dialog is given and gives back: the
// probed hosts, the event tables, the chosen host (its probe file) and the
// selection text of each host.
struct CpuMetricConfigDialogParam
{
    PmuProbeResult probeResult;
    QDir eventsRootDir;
    QString selectedTargetHost;
    QMap<QString, QString> perfMetricsByHost;
    // Shown as every host's CPU name when not empty.
    QString cpuNameOverride;

    QString perfMetricsForSelectedHost() const { return perfMetricsByHost.value(selectedTargetHost); }
};
