/*
 * Gathers the descriptive values of a profiled run as an ordered list of metric ids and variants.
 * What comes from the portal and the settings is read first into ApplicationSources, so that the
 * list itself can be built later and on another thread from the profile, the computed figures and
 * those sources. The small helpers settle how missing, fractional and very large numbers appear in
 * the list.
 */
#include "report/model/applicationdetails.h"

#include "common/config/kivconfig.h"
#include "common/config/nomenclature.h"
#include "common/portal/portal.h"
#include "common/utils/suiteenv.h"
#include "platform/kiv-util/internstringcache.h"
#include "platform/kiv-util/pathstring.h"
#include "profiler/profile/profilerdata.h"
#include "report/model/performancedata.h"

#include <QCoreApplication>
#include <QDateTime>

#include <climits>
#include <cmath>

namespace gauge {

namespace {

// The context "QObject" is part of the lookup key, so a text is found only if the translation
// files hold it under that context.
QString translated(const char *text)
{
    return QCoreApplication::translate("QObject", text);
}

// Prefers the directory the portal reports for the target and falls back to the path in the
// target's own text. The result is therefore usable without a portal too.
QString programDirectory(const QString &target)
{
    Portal *portal = Portal::getInstance();
    QString directory;
    if (portal) {
        // A file that is not there has no canonical directory, whatever
        // text the file information holds for it.
        const RemoteFileInfo info = portal->getFileInfo(target);
        if (info.exists)
            directory = info.canonicalPath;
    }
    // Reached without a portal, for a file that does not exist, and for an existing one whose
    // canonical path came back empty.
    if (directory.isEmpty())
        directory = PathString::cleanPath(PathString(InternStringCache::intern(target)).path());
    return directory;
}

// The mean over the whole run, shown without decimals unless the values spread widely between
// samples or nodes; then one decimal is kept. NaN stays NaN with precision 0.
DoublePrecision memoryPerNode(const ProfilerData &profile)
{
    const QString id = QStringLiteral("memory_per_node");
    DoublePrecision memory;
    memory.value = wholeRunMeanOrNan(profile, id);
    memory.precision = 0;
    // The NaN test comes first, so the metric is asked for its deviation only when it has a mean.
    if (!std::isnan(memory.value) && profile.metric(id).standardDeviation() > 104857600)
        memory.precision = 1;
    return memory;
}

} // namespace

int roundedCoreCount(double cores)
{
    // NaN has to be caught here: it fails both range comparisons below and would reach the cast to
    // int.
    if (std::isnan(cores))
        return -1;
    // Adding a half and rounding down sends halves upward on both sides of zero: 2.5 becomes 3 and
    // -2.5 becomes -2. For values from zero up, truncation is the same as rounding down.
    const double rounded = cores >= 0 ? std::trunc(cores + 0.5) : std::floor(cores + 0.5);
    // Beyond the int range the nearest int stands.
    if (rounded >= double(INT_MAX))
        return INT_MAX;
    if (rounded <= double(INT_MIN))
        return INT_MIN;
    // The value fits by now. Casting a double outside the int range is undefined in C++, so the
    // two limits must be tested before this line.
    return int(rounded);
}

// Any started second counts as a whole one: 1000 ms give 1, 1001 ms give 2, and 0 stays 0.
int wholeSeconds(qint64 ms)
{
    // The same arithmetic as in 32 bits, on times that can pass its range.
    const qint64 clamped = qBound<qint64>(-qint64(INT_MAX) * 1000, ms, qint64(INT_MAX) * 1000);
    // The clamp above keeps the quotient within int: at the upper end (INT_MAX * 1000 + 999) /
    // 1000 is INT_MAX again.
    return int((clamped + 999) / 1000);
}

ApplicationSources applicationSources(const ProfilerData &profile)
{
    ApplicationSources sources;
    sources.programDirectory = programDirectory(profile.target());
    const KIVConfig *config = KIVConfig::getInstance();
    // Without a configuration, or with the input file switched off, inputFile stays empty even if
    // the configuration still holds a name.
    if (config && config->inputFileEnabled)
        sources.inputFile = config->inputFile;
    return sources;
}

// Reads the sources on the spot and so reaches the portal from the calling thread. Use the
// overload with sources where that must not happen.
ApplicationDetails applicationDetails(const PerformanceData &p, const ProfilerData &profile)
{
    return applicationDetails(p, profile, applicationSources(profile));
}

// Builds the list without touching the portal or KIVConfig. The ids must match those the report
// definition declares, because setApplicationDetails stores them with RejectIfUndefined.
ApplicationDetails applicationDetails(const PerformanceData &p, const ProfilerData &profile,
                                      const ApplicationSources &sources)
{
    ApplicationDetails details;
    details.processUnits = Nomenclature::process(false, true, false, true);

    const QString target = InternStringCache::intern(profile.target());
    const QString script = profile.pythonRootScriptname();
    // A run with a Python root script is named after the script; other runs take the file name of
    // the target.
    const QString exeName = script.isEmpty()
        ? PathString(target).fileName()
        : PathString(InternStringCache::intern(script)).fileName();
    // Notes kept in the profile win; the environment is consulted only when the profile has none.
    const QString notes
        = profile.isNotesEmpty() ? suiteEnvText("NOTES", QStringLiteral("")) : profile.getNotes();
    const QString node = translated("node");
    const QString nodes = translated("nodes");

    auto &v = details.values;
    v.append({QStringLiteral("applicationDetails.commandLine"), profile.getCommandLine()});
    v.append({QStringLiteral("applicationDetails.exeName"), exeName});
    v.append({QStringLiteral("applicationDetails.exePath"), sources.programDirectory});
    v.append({QStringLiteral("applicationDetails.processes.plain"), profile.numTargetProcs()});
    v.append({QStringLiteral("applicationDetails.nodes.plain"), profile.numNodes()});
    // An unknown core count arrives as NaN and is stored as -1.
    v.append({QStringLiteral("applicationDetails.physicalCoresPerNode"),
              roundedCoreCount(p.physicalCoresPerNode)});
    v.append({QStringLiteral("applicationDetails.logicalCoresPerNode"),
              roundedCoreCount(p.logicalCoresPerNode)});
    v.append({QStringLiteral("applicationDetails.ompNumThreads"), profile.formatOmpNumThreads()});
    v.append({QStringLiteral("applicationDetails.hostname"), profile.getHostname()});
    v.append({QStringLiteral("applicationDetails.cpuArch"),
              profile.numNodesByArchitecture().toFriendlyString(
                  CountedStrings::CountsWhenSeveral, node, nodes)});
    v.append({QStringLiteral("applicationDetails.cpuFamily"),
              profile.numNodesByCpuFamily().toFriendlyString(CountedStrings::CountsWhenSeveral,
                                                              node, nodes)});
    v.append({QStringLiteral("applicationDetails.startDate"),
              profile.jobStartTime().toString(Qt::TextDate)});
    v.append({QStringLiteral("applicationDetails.gpusPerNode.plain"), p.gpusPerNode.toQVariant()});
    v.append({QStringLiteral("applicationDetails.profiledRanks"), profile.getProfiledRanks()});
    // The 64-bit time: runs of 2^31 ms or more have a 32-bit time of 0.
    v.append({QStringLiteral("applicationDetails.time.plain"), wholeSeconds(p.runtimeMs64)});
    v.append({QStringLiteral("applicationDetails.notes"), notes});
    v.append({QStringLiteral("applicationDetails.inputFile"), sources.inputFile});
    v.append({QStringLiteral("applicationDetails.hostMemory.plain"),
              memoryPerNode(profile).toQVariant()});
    v.append({QStringLiteral("applicationDetails.isOpenMp"), p.isOpenMp});
    v.append({QStringLiteral("applicationDetails.isMultithreaded"), p.isMultithreaded});
    v.append({QStringLiteral("applicationDetails.isPython"), p.isPython});
    // A comparison with NaN is false, so an unknown GPU count reads as no GPU.
    v.append({QStringLiteral("applicationDetails.hasGpu"),
              p.nvidiaGpusPerNode.value > 0 || p.rocmGpusPerNode.value > 0});
    v.append({QStringLiteral("applicationDetails.hasAcceleratorMetricsEnabled"),
              p.hasAccPackMetrics()});
    v.append({QStringLiteral("applicationDetails.hasCudaAcceleratorMetrics"), p.hasNvidiaGpus});
    v.append({QStringLiteral("applicationDetails.hasRocmAcceleratorMetrics"), p.hasRocmGpus});
    v.append({QStringLiteral("applicationDetails.hasNcclMetrics"), p.hasNcclMetrics});
    v.append({QStringLiteral("applicationDetails.hasEnergyMetricsEnabled"), true});
    return details;
}

} // namespace gauge
