#pragma once

// The example loads of the profiler's screenshot scenes, each as a scene of
// its own, for the benchmarks that time them. A benchmark that includes this
// header includes "moc_profilerloads.cpp" as well.

#include "screenshots/profiler/lumscreenshots.h"

#include <QList>

class ExampleLoads : public LUMScreenshots
{
    Q_OBJECT

public:
    using LUMScreenshots::LUMScreenshots;

    struct Load
    {
        const char *scene;
        // The profile below the source-tree root.
        const char *profile;
    };
    // Every load the explore scenes make, in the order they first make it.
    static const QList<Load> &loads()
    {
        static const QList<Load> all {
            {"python", "lum/frontend/screenshots/python_profiling.lum"},
            {"slow", "examples/slow.lum"},
            {"openmp", "lum/frontend/screenshots/wave_openmp.lum"},
            {"cuda", "kivdocs/userguide/screenshot-src/gpu/singlegpu.lum"},
            {"cudaNoAnalysis", "kivdocs/userguide/screenshot-src/gpu/noanalysis.lum"},
            {"transferRates", "lum/frontend/screenshots/gpu-memory-transfers.lum"},
            {"transfers", "lum/frontend/screenshots/only_transfers.lum"},
            {"rocm", "lum/frontend/screenshots/rocm.lum"},
            {"spe", "kivdocs/userguide/screenshot-src/spe/slow_f_cache.lum"},
            {"caliper", "kivdocs/userguide/screenshot-src/caliper/slow_caliper.lum"},
            {"library", "lum/frontend/screenshots/mmult_c_optimize_Ofast.lum"},
            {"custom", "lum/frontend/screenshots/custom-metrics.lum"},
            {"fileRead", "lum/frontend/screenshots/file-read.lum"},
            {"fileWrite", "lum/frontend/screenshots/file-write.lum"}};
        return all;
    }

public slots:
    void python() { loadPython(true); }
    void slow() { loadSlowF90(); }
    void openmp() { loadWaveOpenMp(false); }
    void cuda() { loadSingleGpu(); }
    void cudaNoAnalysis() { loadSingleGpuNoAnalysis(); }
    void transferRates() { plain("lum/frontend/screenshots/gpu-memory-transfers.lum"); }
    void transfers() { plain("lum/frontend/screenshots/only_transfers.lum"); }
    void rocm() { loadRocm(false); }
    void spe() { loadSpeSlowF(); }
    void caliper() { loadCaliperSlowF(); }
    void library()
    {
        loadProfile(examplePath(QStringLiteral("lum/frontend/screenshots/mmult_c_optimize_Ofast.lum")),
                    examplePath(QStringLiteral("examples")));
    }
    void custom() { plain("lum/frontend/screenshots/custom-metrics.lum"); }
    void fileRead() { plain("lum/frontend/screenshots/file-read.lum"); }
    void fileWrite() { plain("lum/frontend/screenshots/file-write.lum"); }

private:
    // A load without a source directory, as the scenes of these make it.
    void plain(const char *profile) { loadProfile(examplePath(QLatin1String(profile)), QString()); }
};
