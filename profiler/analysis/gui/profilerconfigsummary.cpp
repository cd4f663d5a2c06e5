/*
 * Turns the launch configuration into an ordered list of label and value lines. toListing asks the
 * configuration, the MPI version and, while it exists, the main window once each, then hands the
 * resulting facts to samplerText and wrapperText. Those two are chains of tests in which the first
 * match decides the wording, so the order of their tests is part of their meaning. Lines appear in
 * the order they are appended, and a line whose source is missing or whose setting is off is
 * mostly left out rather than shown empty.
 */
#include "profiler/analysis/gui/profilerconfigsummary.h"

#include "common/config/kivconfig.h"
#include "common/config/lumconfig.h"
#include "common/config/nomenclature.h"
#include "common/launch/mpiversioninfo.h"
#include "common/startup/argparser.h"
#include "common/utils/suiteenv.h"

#include <QCoreApplication>

namespace {

// Fixes the translation context for the free functions and methods here; translations are looked
// up under that name, so changing it would detach the existing ones.
QString tr(const char *text)
{
    return QCoreApplication::translate("ProfilerConfigSummary", text);
}

// Qt puts the count in place of %n and lets a loaded translation choose the plural form; without
// one, 5 reads "5 second(s)".
QString seconds(unsigned int count)
{
    return QCoreApplication::translate("ProfilerConfigSummary", "%n second(s)", nullptr,
                                       int(count));
}

// The variable that holds the wrapper setting, looked up in the suite's
// order.
QString wrapperVariableName()
{
    for (const char *name : {"KIV_MPI_WRAPPER", "LUM_MPI_WRAPPER", "ZORVANE_MPI_WRAPPER"}) {
        // A variable that is set but empty counts as set. With both the LUM and the ZORVANE name
        // set, the LUM one is returned; the last name is the fallback and is not tested.
        if (qEnvironmentVariableIsSet(name))
            return QString::fromLatin1(name);
    }
    return QStringLiteral("STRIX_MPI_WRAPPER");
}

} // namespace

// The cast crosses from one interface to another one of the same object, which works at run time
// because ProfilerPreloadsController has virtual methods. A null window, or one that is no
// RunController, gives the base a null pointer.
ProfilerConfigSummary::ProfilerConfigSummary(KIVConfig &config, const ArgParser &parser,
                                             const ZorvaneTool &tool,
                                             LUMWorkflow::CpuMetricsSummary cpuMetrics,
                                             const ProfilerPreloadsController *mainWindow,
                                             bool alwaysVerbose)
    : ConfigSummary(config, parser, tool, dynamic_cast<const RunController *>(mainWindow),
                    alwaysVerbose)
    , mMainWindow(mainWindow)
    , mCpuMetrics(std::move(cpuMetrics))
{
}

QString ProfilerConfigSummary::prettyPrintPerfMetricsString(const QString &text) const
{
    QString result = text;
    // The longer separator goes first: "a; b;c" becomes three lines without leading blanks, while
    // replacing the bare semicolons first would leave " b".
    result.replace(QLatin1String("; "), QLatin1String("\n"));
    result.replace(QLatin1Char(';'), QLatin1Char('\n'));
    return result;
}

QString ProfilerConfigSummary::samplerText(const ProfilerPreloadsController::PreloadFacts &facts,
                                           bool brisk, bool canPreload) const
{
    const QString briskName = ArgParser::briskLaunchName();
    // Brisk launch is decided before the link facts are looked at, so a linked sampler is not
    // mentioned in that mode.
    if (brisk && canPreload)
        return tr("preload (%1)").arg(briskName);
    if (brisk)
        return tr("not preloading (%1)").arg(briskName);
    if (facts.staticSampler)
        return tr("statically linked");
    if (facts.dynamicSampler)
        return tr("dynamically linked");
    // Reached only when no linked sampler was found. A static program has no dynamic loader to
    // honour a preload, so this must come before the canPreload test.
    if (facts.certainlyStaticLinked)
        return tr("not linked");
    if (canPreload)
        return tr("preload");
    return tr("not preloading");
}

QString ProfilerConfigSummary::wrapperText(const ProfilerPreloadsController::PreloadFacts &facts,
                                           bool brisk, bool canPreload) const
{
    const QString briskName = ArgParser::briskLaunchName();
    const bool wrapperFlag = suiteEnvFlag("MPI_WRAPPER");
    if (brisk && canPreload) {
        // A precompiled wrapper outranks the environment variable here and in the normal launch
        // below: when both apply, the variable is not named. JIT compiled is what remains when
        // neither does.
        if (facts.usedPrecompiledWrapper)
            return tr("preload (precompiled %1) (%2)")
                .arg(facts.precompiledWrapperName, briskName);
        // The placeholders are out of order on purpose of the wording: %2, the variable, is
        // printed before %1, the brisk launch name.
        if (wrapperFlag)
            return tr("preload (%2 set) (%1)").arg(briskName, wrapperVariableName());
        return tr("preload (JIT compiled) (%1)").arg(briskName);
    }
    if (brisk)
        return tr("not preloading (%1)").arg(briskName);
    if (facts.staticWrapper)
        return tr("statically linked");
    if (facts.dynamicWrapper)
        return tr("dynamically linked");
    // Unlike the sampler, the wrapper also counts as not linked when only MPI itself is static.
    if (facts.certainlyStaticLinked || facts.staticMpi)
        return tr("not linked");
    if (!canPreload)
        return tr("not preloading");
    if (facts.usedPrecompiledWrapper)
        return tr("preload (precompiled %1)").arg(facts.precompiledWrapperName);
    if (wrapperFlag)
        return tr("preload (%1 set)").arg(wrapperVariableName());
    return tr("preload (JIT compiled)");
}

ConfigSummary::Listing ProfilerConfigSummary::toListing() const
{
    KIVConfig &settings = config();
    const LUMConfig *lum = settings.getLUMConfig();
    const MPIVersionInfo mpi = settings.getMPIVersionInfo();
    // Both answers must be yes; the result steers the sampler line and the wrapper line alike.
    const bool canPreload = mpi.canPreload(MPIVersionInfo::ProfilerLibraries)
        && mpi.canAugmentMPIArgsWithPreloads();
    const bool brisk = settings.briskLaunchMode;
    // The watched pointer is read once. When it is null the facts keep their defaults, and the
    // lines built from them are skipped by the tests below.
    const ProfilerPreloadsController *mainWindow = mMainWindow.data();
    const ProfilerPreloadsController::PreloadFacts facts
        = mainWindow ? mainWindow->preloadFacts() : ProfilerPreloadsController::PreloadFacts();

    Listing listing;
    appendTargetLine(listing);
    if (mainWindow)
        appendLine(listing, tr("Tavrel Strix sampler"), samplerText(facts, brisk, canPreload));
    // 0 means that no delay is set, so there is no line for it; the stop time below follows the
    // same rule.
    if (lum && lum->getDelayStartSamplingSeconds() != 0)
        appendLine(listing, tr("Sampler starts after"),
                   seconds(lum->getDelayStartSamplingSeconds()));
    if (lum && lum->getStopSamplingSeconds() != 0)
        appendLine(listing, tr("Sampler stops after"), seconds(lum->getStopSamplingSeconds()));
    if (lum && !lum->getSelectedRanks().isEmpty())
        appendLine(listing,
                   tr("Profile selected %1")
                       .arg(Nomenclature::rank(false, true, false, true).toLower()),
                   lum->getSelectedRanks());
    appendMpiLines(listing);
    if (mainWindow && !facts.pythonVersion.isNull())
        appendLine(listing, tr("Python Version"), tr("Auto-Detect (%1)").arg(facts.pythonVersion));
    if (settings.isMPIEnabled() && mainWindow)
        appendLine(listing, tr("* MPI wrapper"), wrapperText(facts, brisk, canPreload));
    if (lum && lum->isCudaPcSamplingEnabled())
        appendLine(listing, tr("CUDA kernel analysis"), tr("Enabled (kernels may be serialized)"));
    if (lum && lum->isCudaMemcpyAnalysisEnabled())
        appendLine(listing, tr("CUDA transfer analysis"), tr("Enabled"));
    // The readable event text is the switch for the whole block: when it is empty, none of the
    // perf lines appear.
    if (mainWindow && !mCpuMetrics.friendlyString.isEmpty()) {
        appendLine(listing, tr("Configured Linux perf events:"), tr("enabled"));
        appendLine(listing, tr("* target host cpu"), lum ? lum->getTargetHostCpuId() : QString());
        if (!mCpuMetrics.globalAttributes.isEmpty())
            appendLine(listing, tr("* configuration flags"), mCpuMetrics.globalAttributes);
        appendLine(listing, tr("* events"),
                   prettyPrintPerfMetricsString(mCpuMetrics.friendlyString));
        if (mCpuMetrics.fromFile)
            appendLine(listing, tr("* from file"), mCpuMetrics.rawInput);
        // Debug mode is enough for the full event details, while the block of shared lines below
        // needs verbose.
        if (isVerbose() || parser().isDebug())
            appendLine(listing, tr("* events (full details)"),
                       prettyPrintPerfMetricsString(mCpuMetrics.fullySpecified));
    }
    if (isVerbose()) {
        appendInputFileLine(listing);
        appendWorkingDirectoryLine(listing);
        appendOpenMPLine(listing);
        appendQueueEnabledLine(listing);
        appendSystemConfigFileLine(listing);
    }
    return listing;
}
