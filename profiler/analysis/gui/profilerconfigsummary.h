#pragma once

#include "common/run/configsummary.h"
#include "profiler/session/lumworkflow.h"

#include <QString>

// What the profiler's launch summary asks of the main-window logic that made
// it: the answers of the preload object about the target and the wrapper.
// The main-window logic implements it, so the summary needs no more of the
// window above this layer.
class ProfilerPreloadsController
{
public:
    struct PreloadFacts
    {
        bool staticSampler = false;
        bool dynamicSampler = false;
        bool staticWrapper = false;
        bool dynamicWrapper = false;
        // Statically linked, and the probe could tell.
        bool certainlyStaticLinked = false;
        bool staticMpi = false;
        bool usedPrecompiledWrapper = false;
        QString precompiledWrapperName;
        // Null unless the target is a Python interpreter the probe asked.
        QString pythonVersion;
    };

    virtual ~ProfilerPreloadsController() = default;
    virtual PreloadFacts preloadFacts() const = 0;
};

// The profiler's launch configuration summary: the shared lines, then the
// sampler, the sampling window, the profiled ranks, the wrapper, the GPU
// analyses and the configured perf events. The lines that need the main
// window are left out once it is gone.
class ProfilerConfigSummary : public ConfigSummary
{
public:
    // The main window may be null; it is watched, not owned. The base reads
    // it as the run controller when it is one.
    ProfilerConfigSummary(KIVConfig &config, const ArgParser &parser, const ZorvaneTool &tool,
                          LUMWorkflow::CpuMetricsSummary cpuMetrics,
                          const ProfilerPreloadsController *mainWindow, bool alwaysVerbose);

    Listing toListing() const override;

    // One event a line: every "; ", then every other ";", becomes a line
    // break.
    QString prettyPrintPerfMetricsString(const QString &text) const;

private:
    QString samplerText(const ProfilerPreloadsController::PreloadFacts &facts, bool brisk,
                        bool canPreload) const;
    QString wrapperText(const ProfilerPreloadsController::PreloadFacts &facts, bool brisk,
                        bool canPreload) const;

    RunControllerPointer<const ProfilerPreloadsController> mMainWindow;
    LUMWorkflow::CpuMetricsSummary mCpuMetrics;
};
