#include "common/startup/apply/lumargumentapplier.h"

#include "common/config/kivconfig.h"
#include "common/config/lumconfig.h"
#include "profiler/session/lumargparser.h"

namespace {

const LUMArgParser &profilerParser(const ArgParser &parser)
{
    const auto *lumParser = qobject_cast<const LUMArgParser *>(&parser);
    Q_ASSERT(lumParser);
    return *lumParser;
}

} // namespace

ApplicationProperties::Types LUMApplicationProperties::applicationPropertiesToProbe() const
{
    return ApplicationProperties::ProbeMpi | ApplicationProperties::ProbeEhFrameHdr
           | ApplicationProperties::ProbeDynamicSampler | ApplicationProperties::ProbeStaticLinkage;
}

LUMArgumentApplier::LUMArgumentApplier(const ArgParser &parser, KIVConfig *config,
                                       bool nonInteractive, bool resetUnspecified,
                                       FrontendApplicationProperties *appProperties)
    : InteractiveToolArgumentApplier(parser, config, nonInteractive, resetUnspecified,
                                     appProperties)
    , mLumParser(profilerParser(parser))
{
}

LUMArgumentApplier::~LUMArgumentApplier() = default;

void LUMArgumentApplier::apply()
{
    InteractiveToolArgumentApplier::apply();
    applyOutputFile();
    applySamplingDuration();
    applyGPUPcSampling();
    applyGPUMemcpyAnalysis();
    applySelectedRanks();
    applyEnabledMetrics();
    applyDisabledMetrics();
    applyCpuMetrics();
    applySPE();
    applyMpiCommMatrix();
    applyCaptureEnvironmentVariables();
    applyBuildDirectories();
    applyEmbedCompilerRemarks();
    applyExcludedCompilerRemarks();
}

void LUMArgumentApplier::applyOutputFile()
{
    config()->getLUMConfig()->setOutputFile(parser().getOutputFile());
}

void LUMArgumentApplier::applySamplingDuration()
{
    // An absent option reads 0; a negative count would wrap, so it is none too.
    LUMConfig *lum = config()->getLUMConfig();
    lum->setDelayStartSamplingSeconds(unsigned(qMax(0, mLumParser.getDelayStartSamplingSeconds())));
    lum->setStopSamplingSeconds(unsigned(qMax(0, mLumParser.getStopSamplingSeconds())));
}

void LUMArgumentApplier::applyGPUPcSampling()
{
    config()->getLUMConfig()->setCudaPcSamplingEnabled(mLumParser.isEnableGPUPcSampling());
}

void LUMArgumentApplier::applyGPUMemcpyAnalysis()
{
    config()->getLUMConfig()->setCudaMemcpyAnalysisEnabled(mLumParser.isEnableGPUMemcpyAnalysis());
}

void LUMArgumentApplier::applySelectedRanks()
{
    config()->getLUMConfig()->setSelectedRanks(mLumParser.getSelectRanksText());
}

void LUMArgumentApplier::applyEnabledMetrics()
{
    config()->getLUMConfig()->applyCommandLineEnabledMetrics(mLumParser.getEnabledMetrics());
}

void LUMArgumentApplier::applyDisabledMetrics()
{
    config()->getLUMConfig()->applyCommandLineDisabledMetrics(mLumParser.getDisabledMetrics());
}

void LUMArgumentApplier::applyCpuMetrics()
{
    LUMConfig *lum = config()->getLUMConfig();
    const QString cpuId = mLumParser.getTargetHostCpuId();
    if (!cpuId.isEmpty())
        lum->setTargetHostCpuId(cpuId);
    const QString probeFile = mLumParser.getTargetHostProbeFile();
    if (!probeFile.isEmpty())
        lum->setTargetHostProbeFile(probeFile);
    const QString metrics = mLumParser.getPerfMetricsString();
    if (!metrics.isEmpty())
        lum->setPerfMetricsString(metrics);
}

void LUMArgumentApplier::applySPE()
{
    LUMConfig *lum = config()->getLUMConfig();
    lum->setSPEEnabled(mLumParser.isEnableSPE());
    lum->setSPEFilter(mLumParser.speFilter());
}

void LUMArgumentApplier::applyMpiCommMatrix()
{
    // With the off switch alone the parsed type is empty, which is "none".
    if (mLumParser.isEnableMpiCommMatrix() || mLumParser.isDisableMpiCommMatrix())
        config()->getLUMConfig()->setMpiCommMatrixType(mLumParser.mpiCommMatrixType());
}

void LUMArgumentApplier::applyCaptureEnvironmentVariables()
{
    // For this run only: the saved preference stays the user's.
    config()->getLUMConfig()->setCaptureEnvironmentVariables(
        mLumParser.captureEnvironmentVariables(), false);
}

void LUMArgumentApplier::applyBuildDirectories()
{
    const QStringList directories = mLumParser.buildDirectories();
    if (!directories.isEmpty())
        config()->getLUMConfig()->setBuildDirectories(directories);
}

void LUMArgumentApplier::applyEmbedCompilerRemarks()
{
    config()->getLUMConfig()->setEmbedCompilerRemarks(mLumParser.embedCompilerRemarks());
}

void LUMArgumentApplier::applyExcludedCompilerRemarks()
{
    config()->getLUMConfig()->setExcludedCompilerRemarks(mLumParser.excludedCompilerRemarks());
}
