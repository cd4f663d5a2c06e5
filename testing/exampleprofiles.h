#pragma once

// The example profiles of the profiler's user-guide pictures and their
// sources, laid out below a source-tree root as the screenshot script
// looks for them: each profile saved by our own writer from a generated
// run of the example's program, whose stacks name the statements of its
// source that they time.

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
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

// The example programs' sources lie in the source tree, in the layout the
// root gets, and are copied there with the profiles.
#ifndef STRIX_EXAMPLE_SOURCES
#error "STRIX_EXAMPLE_SOURCES names the directory of the example sources"
#endif

namespace ExampleProfiles {

struct Example
{
    // Paths below the root.
    QString profile;
    QString source;
    // The program run, beside its source as its build left it (a path of
    // its own when it is not, such as an interpreter's).
    QString executable;
    QStringList stacks;
    int samples = 10;
    // Node kinds the sampler would mark, such as OpenMP regions.
    QHash<QString, BaseLUMPSVModelItem::Special> specials = {};
    int ranks = 2;
    int ranksPerHost = 1;
    qint64 runtimeMs = 1000;
    // The stack of the run's first samples, as ProfileGenerator takes it.
    QString startStack = {};
    int startSamples = 0;
};

// The stacks of a Fortran program: below the main function the compiler
// makes for it, which calls the program from the line of its end and is
// where a run of it starts.
inline QStringList belowFortranMain(const QStringList &stacks, const QString &file, int endLine)
{
    QStringList result;
    for (const QString &stack : stacks)
        result << QStringLiteral("main@%1:%2;").arg(file).arg(endLine) + stack;
    return result;
}

// A run of a build of the slow example: of "examples/slow.f90" unless told.
inline Example slowRun(const QString &profile, const QStringList &stacks,
                       const QString &source = QStringLiteral("examples/slow.f90"),
                       const QString &executable = QStringLiteral("slow"))
{
    return {profile, source, executable,
            belowFortranMain(stacks, QStringLiteral("slow.f90"), 42)};
}

// A worked example of the advisor: ranks 0 and 1 on its one node.
inline Example affinityRun(const QString &profile)
{
    Example example
        = slowRun(profile, {QStringLiteral("slow@slow.f90:30;stride@slow.f90:87")});
    example.ranksPerHost = 2;
    return example;
}

inline QList<Example> examples()
{
    const QString gpu = QStringLiteral("kivdocs/userguide/screenshot-src/gpu/");
    const QString shots = QStringLiteral("lum/frontend/screenshots/");
    Example slow = slowRun(QStringLiteral("examples/slow.lum"),
                           {QStringLiteral("slow@slow.f90:30;stride@slow.f90:87"),
                            QStringLiteral("slow@slow.f90:30;stride@slow.f90:91"),
                            QStringLiteral("slow@slow.f90:31;exchange@slow.f90:60;MPI_Send"),
                            QStringLiteral("slow@slow.f90:30;stride@slow.f90:87"),
                            QStringLiteral("slow@slow.f90:31;exchange@slow.f90:64;MPI_Recv")});
    // Enough samples that an alignment point of the comparison with the
    // second run is a line of the timeline rather than a block.
    slow.samples = 200;
    // Filling the 16 million elements of the array comes first.
    slow.startStack
        = belowFortranMain({QStringLiteral("slow@slow.f90:12")}, QStringLiteral("slow.f90"), 42)
              .constFirst();
    slow.startSamples = 6;
    slow.runtimeMs = 4000;
    // The advisor's data places three ranks on two nodes.
    slow.ranks = 3;
    slow.ranksPerHost = 2;
    Example waveOpenMp {shots + QStringLiteral("wave_openmp.lum"),
                        QStringLiteral("examples/wave_openmp.c"), QStringLiteral("wave_openmp"),
                        {QStringLiteral("main@wave_openmp.c:180;update@wave_openmp.c:216"),
                         QStringLiteral("main@wave_openmp.c:180;update@wave_openmp.c:210;MPI_Recv"),
                         QStringLiteral("main@wave_openmp.c:180;update._omp_fn.0@wave_openmp.c:216")}};
    waveOpenMp.specials = {{QStringLiteral("update._omp_fn.0"), BaseLUMPSVModelItem::Omp}};
    // The advisor's data places three ranks on two nodes.
    waveOpenMp.ranks = 3;
    waveOpenMp.ranksPerHost = 2;
    Example python {shots + QStringLiteral("python_profiling.lum"),
                    QStringLiteral("kivdocs/userguide/screenshot-src/python/python-profiling.py"),
                    QStringLiteral("/usr/bin/python3"),
                    // The interpreter's own main stands at the script's line.
                    {QStringLiteral("main@././python-profiling.py:55;"
                                    "logistic_map_python@python-profiling.py:55")}};
    const QStringList vectorization {
        QStringLiteral("main@vectorization.c:54;reduce@vectorization.c:15"),
        QStringLiteral("main@vectorization.c:55;scan@vectorization.c:37"),
        QStringLiteral("main@vectorization.c:56;copy@vectorization.c:44")};
    // The second and third fixes move the loops' time to their bodies.
    const QStringList vectorizationFixed {
        QStringLiteral("main@vectorization.c:54;reduce@vectorization.c:15"),
        QStringLiteral("main@vectorization.c:55;scan@vectorization.c:38"),
        QStringLiteral("main@vectorization.c:56;copy@vectorization.c:45")};
    const QString source = QStringLiteral("examples/vectorization.c");
    const QString program = QStringLiteral("vectorization");
    return {
        {shots + QStringLiteral("wave_c.lum"), QStringLiteral("examples/wave.c"),
         QStringLiteral("wave"),
         {QStringLiteral("main@wave.c:40;compute@wave.c:77;MPI_Send"),
          QStringLiteral("main@wave.c:40;compute@wave.c:81")}},
        waveOpenMp,
        affinityRun(shots + QStringLiteral("threadaffinityexample1.lum")),
        affinityRun(shots + QStringLiteral("threadaffinityexample2.lum")),
        affinityRun(shots + QStringLiteral("threadaffinityexample3.lum")),
        slow,
        // The GPU runs and their sources are those of ExampleGpu.
        {gpu + QStringLiteral("singlegpu.lum"), gpu + QStringLiteral("device.cu"),
         QStringLiteral("jacobi"), {}},
        {gpu + QStringLiteral("noanalysis.lum"), gpu + QStringLiteral("device.cu"),
         QStringLiteral("jacobi"), {}},
        {shots + QStringLiteral("gpu-memory-transfers.lum"), gpu + QStringLiteral("device.cu"),
         QStringLiteral("jacobi"), {}},
        {shots + QStringLiteral("only_transfers.lum"), gpu + QStringLiteral("device.cu"),
         QStringLiteral("jacobi"), {}},
        {shots + QStringLiteral("rocm.lum"), gpu + QStringLiteral("rocm.cpp"),
         QStringLiteral("smooth"), {}},
        python,
        {QStringLiteral("kivdocs/userguide/screenshot-src/spe/matrix_spe.lum"),
         QStringLiteral("kivdocs/userguide/screenshot-src/spe/matrix.c"), QStringLiteral("matrix"),
         {QStringLiteral("main@matrix.c:23;multiply@matrix.c:42"),
          QStringLiteral("main@matrix.c:23;multiply@matrix.c:41")}},
        // Their stacks are those of ExampleSpe and ExampleCaliper.
        slowRun(QStringLiteral("kivdocs/userguide/screenshot-src/spe/slow_f_cache.lum"), {},
                QStringLiteral("kivdocs/userguide/screenshot-src/spe/slow.f90"),
                QStringLiteral("slow_f")),
        slowRun(QStringLiteral("kivdocs/userguide/screenshot-src/caliper/slow_caliper.lum"), {},
                QStringLiteral("kivdocs/userguide/screenshot-src/caliper/slow.f90")),
        {shots + QStringLiteral("custom-metrics.lum"), QStringLiteral("examples/interrupts.c"),
         QStringLiteral("interrupts"),
         {QStringLiteral("main@interrupts.c:20;poll@interrupts.c:37")}},
        {shots + QStringLiteral("file-read.lum"), QStringLiteral("examples/io.c"),
         QStringLiteral("io"),
         {QStringLiteral("main@io.c:43;fread!libc.so.6"),
          QStringLiteral("main@io.c:45;fill@io.c:19")}},
        {shots + QStringLiteral("file-write.lum"), QStringLiteral("examples/io.c"),
         QStringLiteral("io"),
         {QStringLiteral("main@io.c:39;fwrite!libc.so.6"),
          QStringLiteral("main@io.c:38;fill@io.c:19")}},
        // The debugger's example, run as its root receives the greetings.
        {shots + QStringLiteral("hello.lum"), QStringLiteral("examples/hello.c"),
         QStringLiteral("hello"),
         {QStringLiteral("main@hello.c:118;MPI_Init"),
          QStringLiteral("main@hello.c:144;MPI_Recv")}},
        {shots + QStringLiteral("mmult_c_analysis_Ofast.lum"), QStringLiteral("examples/mmult.c"),
         QStringLiteral("mmult_c"),
         {QStringLiteral("main@examples/mmult.c:110;mmult@examples/mmult.c:75"),
          QStringLiteral("main@examples/mmult.c:110;mmult@examples/mmult.c:75"),
          QStringLiteral("main@examples/mmult.c:110;mmult@examples/mmult.c:74"),
          QStringLiteral("main@examples/mmult.c:109;MPI_Bcast")}},
        {shots + QStringLiteral("mmult_c_optimize_Ofast.lum"), QStringLiteral("examples/mmult.c"),
         QStringLiteral("mmult_c"),
         {QStringLiteral("main@examples/mmult.c:110!mmult_c;mmult@examples/mmult.c:73!mmult_c"),
          QStringLiteral("main@examples/mmult.c:110!mmult_c;mmult@examples/mmult.c:73!mmult_c"),
          QStringLiteral("main@examples/mmult.c:110!mmult_c;mmult@examples/mmult.c:75!mmult_c"),
          QStringLiteral("main@examples/mmult.c:105!mmult_c;MPI_Send!liblum-sampler-pmpi.so;"
                         "PMPI_Send!libmpi.so.40"),
          QStringLiteral("main@examples/mmult.c:110!mmult_c;mmult@examples/mmult.c:80!mmult_c;"
                         "memcpy!libc.so.6"),
          QStringLiteral("main@examples/mmult.c:107!mmult_c;MPI_Recv!liblum-sampler-pmpi.so;"
                         "PMPI_Recv!libmpi.so.40")}},
        {shots + QStringLiteral("vectorization.lum"), source, program, vectorization},
        {shots + QStringLiteral("vectorization_fixed1.lum"), source, program, vectorization},
        {shots + QStringLiteral("vectorization_fixed2.lum"), source, program, vectorizationFixed},
        {shots + QStringLiteral("vectorization_fixed3.lum"), source, program, vectorizationFixed},
        {shots + QStringLiteral("mpicommmatrix_p2p_16p_all.lum"), QStringLiteral("examples/p2p.c"),
         QStringLiteral("p2p"), {QStringLiteral("main@p2p.c:27;exchange@p2p.c:48;MPI_Isend")}},
        {shots + QStringLiteral("mpicommmatrix_ring64.lum"), QStringLiteral("examples/ring.c"),
         QStringLiteral("ring"), {QStringLiteral("main@ring.c:24;pass@ring.c:39;MPI_Send")}},
        {shots + QStringLiteral("mpicommmatrix_fire_baseline_16p.lum"),
         QStringLiteral("examples/fire.c"), QStringLiteral("fire"), {}},
        {shots + QStringLiteral("mpicommmatrix_fire_io_16p.lum"), QStringLiteral("examples/fire.c"),
         QStringLiteral("fire"), {}},
        {shots + QStringLiteral("mpicommmatrix_fire_balanced_16p.lum"),
         QStringLiteral("examples/fire.c"), QStringLiteral("fire"), {}},
    };
}

// The path of the example's program below the root, or its own.
inline QString executablePath(const QString &root, const Example &example)
{
    if (QDir::isAbsolutePath(example.executable))
        return example.executable;
    return QDir(root).filePath(QFileInfo(example.source).path() + QLatin1Char('/')
                               + example.executable);
}

// Copies the example sources below the root, over what an earlier run left.
inline bool copySources(const QString &root)
{
    const QDir from(QStringLiteral(STRIX_EXAMPLE_SOURCES));
    QDirIterator it(from.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = QDir(root).filePath(from.relativeFilePath(file));
        if (!QDir().mkpath(QFileInfo(target).path()))
            return false;
        if (QFileInfo::exists(target) && !QFile::remove(target))
            return false;
        if (!QFile::copy(file, target))
            return false;
    }
    return true;
}

// A made-up source of that many numbered lines, for tests of sources too
// short for a picture.
inline QByteArray sourceText(int lines)
{
    QByteArray text;
    for (int line = 1; line <= lines; ++line)
        text += "! line " + QByteArray::number(line) + '\n';
    return text;
}

// Writes every example and its source below the root; false when a file
// could not be written.
inline bool write(const QString &root)
{
    if (!copySources(root))
        return false;
    for (const Example &example : examples()) {
        ProfileGenerator::Options options;
        options.samples = example.samples;
        options.ranks = example.ranks;
        options.ranksPerHost = example.ranksPerHost;
        options.runtimeMs = example.runtimeMs;
        options.stacks = example.stacks;
        options.startStack = example.startStack;
        options.startSamples = example.startSamples;
        options.specials = example.specials;
        options.target = executablePath(root, example);
        const QString source = QDir(root).filePath(example.source);
        if (example.profile.endsWith(QLatin1String("/python_profiling.lum")))
            options.pythonRootScript = QStringLiteral("././python-profiling.py");
        ExampleRemarks::prepare(example.profile, source, options);
        ExampleGpu::addTo(root, example.profile, options);
        const QString profile = QDir(root).filePath(example.profile);
        ExampleCaliper::prepare(profile, options);
        ExampleSpe::prepare(profile, options);
        QDir().mkpath(QFileInfo(profile).path());
        ExampleExplore::prepare(profile, source, options);
        ExampleCommMatrix::prepare(profile, options);
        ExampleAffinity::setNodeCores(profile, options);
        // A run records where its program starts: the sampler marks main.
        options.specials.insert(QStringLiteral("main"), BaseLUMPSVModelItem::Main);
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
    }
    if (!ExampleComparison::write(root) || !ExampleGpu::writeSources(root))
        return false;
    return true;
}

} // namespace ExampleProfiles
