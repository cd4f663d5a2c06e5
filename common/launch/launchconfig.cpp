#include "launchconfig.h"

#include "launchstream_p.h"
#include "systeminfo.h"

#include "common/utils/expandvars.h"
#include "common/utils/parseargs.h"

#include <QDataStream>

using launch::internal::pythonDebugMarker;
using launch::internal::replacePythonDebugMarker;

LaunchConfig::LaunchConfig()
{
    setRunDefaults();
}

LaunchConfig::LaunchConfig(const LaunchConfig &other)
    : PersistentLaunchConfig(other)
{
    copyLaunchConfig(&other);
}

LaunchConfig::LaunchConfig(const LaunchConfig *other)
    : PersistentLaunchConfig(static_cast<const PersistentLaunchConfig *>(other))
{
    if (other)
        copyLaunchConfig(other);
    else
        setRunDefaults();
}

LaunchConfig &LaunchConfig::operator=(const LaunchConfig &other)
{
    copyPersistentLaunchConfig(&other);
    copyLaunchConfig(&other);
    return *this;
}

LaunchConfig::~LaunchConfig() = default;

void LaunchConfig::setDefaults()
{
    PersistentLaunchConfig::setDefaults();
    setRunDefaults();
}

void LaunchConfig::setRunDefaults()
{
    briskLaunchMpiRun.clear();
    briskLaunchMpiArguments.clear();
    briskLaunchMode = false;
    attachModeEnabled = false;
    manualLaunchModeEnabled = false;
    coreModeEnabled = false;
    noRun = false;
    silent = false;
    ncclPluginEnabled = false;
    attachList.clear();
    singleProcessMode = false;
    preloads.clear();
    extraLibs.clear();
    metaSession = false;
    dryRun = false;
    forwardStdin = false;
    m_offlineFrames = 0;
}

void LaunchConfig::copyLaunchConfig(const LaunchConfig *other)
{
    if (!other || other == this)
        return;
    briskLaunchMode = other->briskLaunchMode;
    attachModeEnabled = other->attachModeEnabled;
    manualLaunchModeEnabled = other->manualLaunchModeEnabled;
    coreModeEnabled = other->coreModeEnabled;
    noRun = other->noRun;
    silent = other->silent;
    ncclPluginEnabled = other->ncclPluginEnabled;
    briskLaunchMpiRun = other->briskLaunchMpiRun;
    briskLaunchMpiArguments = other->briskLaunchMpiArguments;
    attachList = other->attachList;
    singleProcessMode = other->singleProcessMode;
    metaSession = other->metaSession;
    preloads = other->preloads;
    extraLibs = other->extraLibs;
    dryRun = other->dryRun;
    forwardStdin = other->forwardStdin;
    useCudaSoftwarePreemption = other->useCudaSoftwarePreemption;
    m_offlineFrames = other->m_offlineFrames;
    delayedPreloads = other->delayedPreloads;
}

LaunchConfig::RunMode LaunchConfig::resolve(RunMode mode) const
{
    if (mode == Current)
        return briskLaunchMode ? FromBriskLaunch : Normal;
    return mode;
}

QString LaunchConfig::getMpiRun(RunMode mode) const
{
    switch (resolve(mode)) {
    case Normal:
        return mpiRun;
    case FromBriskLaunch:
        return briskLaunchMpiRun;
    default:
        return QString();
    }
}

QStringList LaunchConfig::getMpiArguments(RunMode mode) const
{
    switch (resolve(mode)) {
    case Normal:
        return mpiArguments;
    case FromBriskLaunch:
        return briskLaunchMpiArguments;
    default:
        return QStringList();
    }
}

bool LaunchConfig::useMPIFromConfig() const
{
    if (briskLaunchMode)
        return true;
    if (singleProcessMode || coreModeEnabled || manualLaunchModeEnabled)
        return false;
    if (attachModeEnabled)
        return true;
    return mpiEnabled;
}

bool LaunchConfig::isPythonDebugging() const
{
    const QStringList words = briskLaunchMode ? getMpiArguments(Current) : getArgumentList();
    return words.contains(pythonDebugMarker);
}

void LaunchConfig::clearPreloads()
{
    preloads.clear();
    extraLibs.clear();
}

const SystemInfo &LaunchConfig::getSystemInfo() const
{
    return SystemInfo::getInstance();
}

void LaunchConfig::unsafeLocalExpandVariables()
{
    PersistentLaunchConfig::unsafeLocalExpandVariables();
    for (QString &argument : briskLaunchMpiArguments)
        argument = replacePythonDebugMarker(argument);
    briskLaunchMpiRun = expandVars(briskLaunchMpiRun);
}

bool LaunchConfig::operator==(const LaunchConfig &o) const
{
    return PersistentLaunchConfig::operator==(o) && briskLaunchMpiRun == o.briskLaunchMpiRun
        && briskLaunchMpiArguments == o.briskLaunchMpiArguments
        && briskLaunchMode == o.briskLaunchMode && attachModeEnabled == o.attachModeEnabled
        && manualLaunchModeEnabled == o.manualLaunchModeEnabled
        && coreModeEnabled == o.coreModeEnabled && noRun == o.noRun && silent == o.silent
        && ncclPluginEnabled == o.ncclPluginEnabled && attachList == o.attachList
        && singleProcessMode == o.singleProcessMode && delayedPreloads == o.delayedPreloads
        && preloads == o.preloads && extraLibs == o.extraLibs && metaSession == o.metaSession
        && dryRun == o.dryRun && forwardStdin == o.forwardStdin
        && m_offlineFrames == o.m_offlineFrames;
}

QDataStream &operator<<(QDataStream &out, const LaunchConfig &c)
{
    out << static_cast<const PersistentLaunchConfig &>(c);
    out << c.briskLaunchMode << c.attachModeEnabled << c.manualLaunchModeEnabled
        << c.coreModeEnabled << c.noRun << c.attachList << c.singleProcessMode
        << c.briskLaunchMpiRun << c.briskLaunchMpiArguments << c.preloads << c.delayedPreloads
        << c.ncclPluginEnabled << c.extraLibs << c.metaSession << c.dryRun << c.forwardStdin
        << c.m_offlineFrames;
    return out;
}

QDataStream &operator>>(QDataStream &in, LaunchConfig &config)
{
    using namespace launch::stream;
    LaunchConfig c(config);
    launch::internal::readPersistentFields(in, c);
    in >> c.briskLaunchMode >> c.attachModeEnabled >> c.manualLaunchModeEnabled
        >> c.coreModeEnabled >> c.noRun >> c.attachList >> c.singleProcessMode
        >> c.briskLaunchMpiRun;
    readStringList(in, c.briskLaunchMpiArguments);
    readStringList(in, c.preloads);
    readStringList(in, c.delayedPreloads);
    in >> c.ncclPluginEnabled;
    readStringList(in, c.extraLibs);
    in >> c.metaSession >> c.dryRun >> c.forwardStdin >> c.m_offlineFrames;
    if (ok(in))
        config = c;
    return in;
}
