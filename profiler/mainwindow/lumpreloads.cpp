#include "profiler/mainwindow/lumpreloads.h"

#include "common/config/kivconfig.h"
#include "common/launch/mpiversioninfo.h"
#include "common/mainwindow/maingui.h"
#include "common/mainwindow/mainwindow.h"
#include "common/portal/applicationproperties.h"
#include "common/portal/portal.h"
#include "debugger/logbook/boxes/offlineboxes.h"
#include "profiler/metrics/metricdefinitions.h"

LUMPreloads::LUMPreloads(MainGUI *owner)
    : QObject(owner)
    , mOwner(owner)
{
    connect(this, &LUMPreloads::startSession, this, &LUMPreloads::resetReceivedDataFlags);
}

LUMPreloads::~LUMPreloads() = default;

void LUMPreloads::probeApplication()
{
    ApplicationProperties answers;
    KIVConfig *config = KIVConfig::getInstance();
    Portal *portal = Portal::getInstance();
    if (config && !config->briskLaunchMode && portal) {
        // The sampler, the wrapper and the linkage: 4 | 16 | 32.
        answers = portal->probeApplicationProperties(
                config->application,
                ApplicationProperties::ProbeStaticSampler | ApplicationProperties::ProbeDynamicSampler
                        | ApplicationProperties::ProbeStaticLinkage);
    }
    mStaticSampler = answers.isValid && answers.isStaticLumSampler;
    mStaticWrapper = answers.isValid && answers.isStaticLumWrapper;
    mDynamicSampler = answers.isDynamicLumValid && answers.isDynamicLumSampler;
    mDynamicWrapper = answers.isDynamicLumValid && answers.isDynamicLumWrapper;
    mDynamicKnown = answers.isDynamicLumValid;
    mStaticLinked = answers.isStaticLinkedIsValid && answers.isStaticLinked;
    mStaticLinkedKnown = answers.isStaticLinkedIsValid;
    mStaticMpi = answers.isStaticMpi;
    mShmem = answers.isShmem;
    mMetricSourcePreloads.clear();
}

bool LUMPreloads::prepareToStartSession(bool fromAutoStartTool)
{
    mFromAutoStartTool = fromAutoStartTool;
    KIVConfig *config = KIVConfig::getInstance();
    if (!config || !config->useMPIFromConfig() || mStaticWrapper || mDynamicWrapper)
        return true;
    if (!config->getMPIVersionInfo().canPreload(MPIVersionInfo::ProfilerLibraries))
        return true;
    // Building the MPI wrapper for the configured MPI is the profiling
    // session driver's, which this build does not have: such a start is
    // given up, with the reason, rather than run without the wrapper.
    OfflineBoxes::criticalMsg(mOwner ? &mOwner->mainWindow() : nullptr,
                              tr("Unable to create an MPI wrapper library for your system: this "
                                 "version cannot build one.\nLink your program with the MPI "
                                 "wrapper library, or run it without MPI."));
    emit abortStartSession();
    return false;
}

bool LUMPreloads::hasTargetDynamicLinkedSampler(bool *known) const
{
    if (known)
        *known = mDynamicKnown;
    return mDynamicSampler;
}

bool LUMPreloads::hasTargetDynamicLinkedWrapper(bool *known) const
{
    if (known)
        *known = mDynamicKnown;
    return mDynamicWrapper;
}

bool LUMPreloads::isTargetStaticLinked(bool *known) const
{
    if (known)
        *known = mStaticLinkedKnown;
    return mStaticLinked;
}

void LUMPreloads::defaultMetricDefinitionsLoaded(const MetricDefinitions &metricDefinitions)
{
    // The catalogue carries no metric sources yet, so none adds a library.
    Q_UNUSED(metricDefinitions)
    mDefinitionsReceived = true;
    maybeStartSession();
}

void LUMPreloads::resetReceivedDataFlags()
{
    mDefinitionsReceived = false;
    mWrapperReady = false;
}

void LUMPreloads::maybeStartSession()
{
    if (mDefinitionsReceived && mWrapperReady)
        emit startSession(mFromAutoStartTool);
}
