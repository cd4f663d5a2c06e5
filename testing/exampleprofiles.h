#pragma once

// The example profiles of the profiler's user-guide pictures and their
// sources, laid out below a source-tree root as the screenshot script
// looks for them: each profile saved by our own writer from a generated
// run whose stacks name the example's source file, and each source long
// enough for the lines the pictures show.

#include "testing/exampleaffinity.h"
#include "testing/examplecommmatrix.h"
#include "testing/exampleexplore.h"
#include "testing/exampleremarks.h"
#include "testing/examplecomparison.h"
#include "testing/examplegpu.h"
#include "testing/examplempicalls.h"
#include "testing/examplecaliper.h"
#include "testing/examplespe.h"
#include "testing/profilegenerator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

namespace ExampleProfiles {

struct Example
{
    // Paths below the root.
    QString profile;
    QString source;
    // The source's length in lines.
    int lines;
    QStringList stacks;
    int samples = 10;
    // Node kinds the sampler would mark, such as OpenMP regions.
    QHash<QString, BaseLUMPSVModelItem::Special> specials = {};
};

inline QList<Example> examples()
{
    const QString gpu = QStringLiteral("kivdocs/userguide/screenshot-src/gpu/");
    const QString shots = QStringLiteral("lum/frontend/screenshots/");
    return {
        {shots + QStringLiteral("wave_c.lum"), QStringLiteral("examples/wave.c"), 120,
         {QStringLiteral("main@wave.c:40;compute@wave.c:77;MPI_Send"),
          QStringLiteral("main@wave.c:40;compute@wave.c:81")}},
        {shots + QStringLiteral("wave_openmp.lum"), QStringLiteral("examples/wave_openmp.c"), 240,
         {QStringLiteral("main@wave_openmp.c:180;update@wave_openmp.c:216"),
          QStringLiteral("main@wave_openmp.c:180;update@wave_openmp.c:210;MPI_Recv"),
          QStringLiteral("main@wave_openmp.c:180;update._omp_fn.0@wave_openmp.c:216")},
         10,
         {{QStringLiteral("update._omp_fn.0"), BaseLUMPSVModelItem::Omp}}},
        {shots + QStringLiteral("threadaffinityexample1.lum"), QStringLiteral("examples/slow.f90"),
         120, {QStringLiteral("slow@slow.f90:30;stride@slow.f90:87")}},
        {shots + QStringLiteral("threadaffinityexample2.lum"), QStringLiteral("examples/slow.f90"),
         120, {QStringLiteral("slow@slow.f90:30;stride@slow.f90:87")}},
        {shots + QStringLiteral("threadaffinityexample3.lum"), QStringLiteral("examples/slow.f90"),
         120, {QStringLiteral("slow@slow.f90:30;stride@slow.f90:87")}},
        {QStringLiteral("examples/slow.lum"), QStringLiteral("examples/slow.f90"), 120,
         {QStringLiteral("slow@slow.f90:30;stride@slow.f90:87"),
          QStringLiteral("slow@slow.f90:30;exchange@slow.f90:60;MPI_Send"),
          QStringLiteral("slow@slow.f90:30;exchange@slow.f90:64;MPI_Recv")}},
        // The GPU runs and their sources are those of ExampleGpu.
        {gpu + QStringLiteral("singlegpu.lum"), gpu + QStringLiteral("device.cu"), 110, {}},
        {gpu + QStringLiteral("noanalysis.lum"), gpu + QStringLiteral("device.cu"), 110, {}},
        {shots + QStringLiteral("gpu-memory-transfers.lum"), gpu + QStringLiteral("device.cu"), 110,
         {}},
        {shots + QStringLiteral("only_transfers.lum"), gpu + QStringLiteral("device.cu"), 110, {}},
        {shots + QStringLiteral("rocm.lum"), gpu + QStringLiteral("rocm.cpp"), 109, {}},
        {shots + QStringLiteral("python_profiling.lum"),
         QStringLiteral("kivdocs/userguide/screenshot-src/python/python-profiling.py"), 80,
         {QStringLiteral("main@././python-profiling.py:55;"
                         "logistic_map_python@python-profiling.py:55")}},
        {QStringLiteral("kivdocs/userguide/screenshot-src/spe/matrix_spe.lum"),
         QStringLiteral("kivdocs/userguide/screenshot-src/spe/matrix.c"), 80,
         {QStringLiteral("main@matrix.c:20;multiply@matrix.c:44")}},
        {QStringLiteral("kivdocs/userguide/screenshot-src/spe/slow_f_cache.lum"),
         QStringLiteral("kivdocs/userguide/screenshot-src/spe/slow.f90"), 130,
         {QStringLiteral("slow@slow.f90:30;stride@slow.f90:114")}},
        {QStringLiteral("kivdocs/userguide/screenshot-src/caliper/slow_caliper.lum"),
         QStringLiteral("kivdocs/userguide/screenshot-src/caliper/slow.f90"), 120,
         {QStringLiteral("slow@slow.f90:30;stride@slow.f90:87")}},
        {shots + QStringLiteral("custom-metrics.lum"), QStringLiteral("examples/interrupts.c"), 60,
         {QStringLiteral("main@interrupts.c:20;poll@interrupts.c:44")}},
        {shots + QStringLiteral("file-read.lum"), QStringLiteral("examples/io.c"), 80,
         {QStringLiteral("main@io.c:20;fread!libc.so.6"), QStringLiteral("main@io.c:31")}},
        {shots + QStringLiteral("file-write.lum"), QStringLiteral("examples/io.c"), 80,
         {QStringLiteral("main@io.c:20;fwrite!libc.so.6"), QStringLiteral("main@io.c:31")}},
        {shots + QStringLiteral("hello.lum"), QStringLiteral("examples/hello.c"), 40,
         {QStringLiteral("main@hello.c:12;MPI_Init"), QStringLiteral("main@hello.c:18")}},
        {shots + QStringLiteral("mmult_c_analysis_Ofast.lum"), QStringLiteral("examples/mmult.c"),
         120,
         {QStringLiteral("main@examples/mmult.c:110;mmult@examples/mmult.c:75"),
          QStringLiteral("main@examples/mmult.c:110;mmult@examples/mmult.c:75"),
          QStringLiteral("main@examples/mmult.c:110;mmult@examples/mmult.c:74"),
          QStringLiteral("main@examples/mmult.c:104;MPI_Bcast")}},
        {shots + QStringLiteral("mmult_c_optimize_Ofast.lum"), QStringLiteral("examples/mmult.c"),
         120,
         {QStringLiteral("main@examples/mmult.c:110!mmult_c;mmult@examples/mmult.c:73!mmult_c"),
          QStringLiteral("main@examples/mmult.c:110!mmult_c;mmult@examples/mmult.c:73!mmult_c"),
          QStringLiteral("main@examples/mmult.c:110!mmult_c;mmult@examples/mmult.c:75!mmult_c"),
          QStringLiteral("main@examples/mmult.c:104!mmult_c;MPI_Send!liblum-sampler-pmpi.so;"
                         "PMPI_Send!libmpi.so.40"),
          QStringLiteral("main@examples/mmult.c:110!mmult_c;mmult@examples/mmult.c:80!mmult_c;"
                         "memcpy!libc.so.6"),
          QStringLiteral("main@examples/mmult.c:104!mmult_c;MPI_Recv!liblum-sampler-pmpi.so;"
                         "PMPI_Recv!libmpi.so.40")}},
        {shots + QStringLiteral("vectorization.lum"), QStringLiteral("examples/vectorization.c"),
         60,
         {QStringLiteral("main@vectorization.c:52;reduce@vectorization.c:15"),
          QStringLiteral("main@vectorization.c:53;scan@vectorization.c:37"),
          QStringLiteral("main@vectorization.c:54;copy@vectorization.c:44")}},
        {shots + QStringLiteral("vectorization_fixed1.lum"),
         QStringLiteral("examples/vectorization.c"), 60,
         {QStringLiteral("main@vectorization.c:52;reduce@vectorization.c:15"),
          QStringLiteral("main@vectorization.c:53;scan@vectorization.c:37"),
          QStringLiteral("main@vectorization.c:54;copy@vectorization.c:44")}},
        {shots + QStringLiteral("vectorization_fixed2.lum"),
         QStringLiteral("examples/vectorization.c"), 60,
         {QStringLiteral("main@vectorization.c:52;reduce@vectorization.c:15"),
          QStringLiteral("main@vectorization.c:53;scan@vectorization.c:38"),
          QStringLiteral("main@vectorization.c:54;copy@vectorization.c:45")}},
        {shots + QStringLiteral("vectorization_fixed3.lum"),
         QStringLiteral("examples/vectorization.c"), 60,
         {QStringLiteral("main@vectorization.c:52;reduce@vectorization.c:15"),
          QStringLiteral("main@vectorization.c:53;scan@vectorization.c:38"),
          QStringLiteral("main@vectorization.c:54;copy@vectorization.c:45")}},
        {shots + QStringLiteral("mpicommmatrix_p2p_16p_all.lum"), QStringLiteral("examples/p2p.c"),
         60, {QStringLiteral("main@p2p.c:20;exchange@p2p.c:41;MPI_Isend")}},
        {shots + QStringLiteral("mpicommmatrix_ring64.lum"), QStringLiteral("examples/ring.c"), 60,
         {QStringLiteral("main@ring.c:20;pass@ring.c:33;MPI_Send")}},
        {shots + QStringLiteral("mpicommmatrix_fire_baseline_16p.lum"),
         QStringLiteral("examples/fire.c"), 120, {}},
        {shots + QStringLiteral("mpicommmatrix_fire_io_16p.lum"), QStringLiteral("examples/fire.c"),
         120, {}},
        {shots + QStringLiteral("mpicommmatrix_fire_balanced_16p.lum"),
         QStringLiteral("examples/fire.c"), 120, {}},
    };
}

// A source of that many numbered lines.
inline QByteArray sourceText(int lines)
{
    QByteArray text;
    for (int line = 1; line <= lines; ++line)
        text += "! line " + QByteArray::number(line) + '\n';
    return text;
}

// Writes every example below the root; false when a file could not be
// written.
inline bool write(const QString &root)
{
    for (const Example &example : examples()) {
        ProfileGenerator::Options options;
        options.samples = example.samples;
        options.stacks = example.stacks;
        options.specials = example.specials;
        options.target = QDir(root).filePath(example.source);
        ExampleRemarks::prepare(example.profile, options);
        ExampleGpu::addTo(root, example.profile, options);
        const QString profile = QDir(root).filePath(example.profile);
        ExampleCaliper::prepare(profile, options);
        ExampleSpe::prepare(profile, options);
        const QString source = QDir(root).filePath(example.source);
        QDir().mkpath(QFileInfo(profile).path());
        QDir().mkpath(QFileInfo(source).path());
        ExampleExplore::prepare(profile, options);
        ExampleCommMatrix::prepare(profile, options);
        ExampleAffinity::setNodeCores(profile, options);
        std::unique_ptr<ProfilerData> generated = ProfileGenerator::profile(options);
        ExampleAffinity::addTo(profile, *generated);
        ExampleExplore::addTo(profile, *generated);
        ExampleMpiCalls::addTo(profile, *generated);
        ExampleSpe::addTo(profile, *generated);
        ExampleCommMatrix::addTo(profile, *generated);
        QByteArray document = generated->toXml(ProfilerData::WriteSavedProfile);
        if (!ExampleRemarks::addTo(profile, document))
            return false;
        QFile out(profile);
        if (!out.open(QIODevice::WriteOnly) || out.write(document) < 0)
            return false;
        QFile text(source);
        if (!text.open(QIODevice::WriteOnly) || text.write(sourceText(example.lines)) < 0)
            return false;
    }
    if (!ExampleComparison::write(root) || !ExampleGpu::writeSources(root))
        return false;
    return true;
}

} // namespace ExampleProfiles
