#pragma once

#include "common/startup/apply/interactivetoolargumentapplier.h"
#include "common/startup/frontendapplicationproperties.h"

class LUMArgParser;

// What the probe looks for in a program about to be profiled: beside MPI
// and static linkage, the frame tables the sampler unwinds with and a
// linked sampler, but not the memory-debugging library.
class LUMApplicationProperties : public FrontendApplicationProperties
{
public:
    ApplicationProperties::Types applicationPropertiesToProbe() const override;
};

// Writes the profiler's own options into the profiler's settings after the
// common and interactive-tool ones. Options a run always sets (output file,
// sampling window, GPU analyses, ranks, SPE, environment capture, compiler
// remarks) are written even when absent, so a run never inherits the
// previous run's choice; the metrics named are added to the stored lists;
// the target host, the CPU metrics text, the matrix type and the
// build directories keep the stored value unless given. No step can fail:
// the parser checked every value.
class LUMArgumentApplier : public InteractiveToolArgumentApplier
{
public:
    // The parser must be the profiler's; it is not owned.
    LUMArgumentApplier(const ArgParser &parser, KIVConfig *config, bool nonInteractive,
                       bool resetUnspecified, FrontendApplicationProperties *appProperties);
    ~LUMArgumentApplier() override;

    void apply() override;

    void applyOutputFile();
    void applySamplingDuration();
    void applyGPUPcSampling();
    void applyGPUMemcpyAnalysis();
    void applySelectedRanks();
    void applyEnabledMetrics();
    void applyDisabledMetrics();
    void applyCpuMetrics();
    void applySPE();
    void applyMpiCommMatrix();
    void applyCaptureEnvironmentVariables();
    void applyBuildDirectories();
    void applyEmbedCompilerRemarks();
    void applyExcludedCompilerRemarks();

private:
    const LUMArgParser &mLumParser;
};
