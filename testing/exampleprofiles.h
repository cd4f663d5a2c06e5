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
#include "testing/exampleprograms.h"
#include "testing/examplecaliper.h"
#include "testing/exampleslow.h"
#include "testing/examplespe.h"
#include "testing/exampletimeline.h"
#include "testing/profilegenerator.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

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
    int ranks = 2;
    int ranksPerHost = 1;
    qint64 runtimeMs = 1000;
    // The stack of the run's first samples, as ProfileGenerator takes it.
    QString startStack = {};
    int startSamples = 0;
    // The line that opens a C program's main, where its threads start (0
    // for a program whose stacks start at its entry already, such as a
    // Fortran program's below the main its compiler makes).
    int mainLine = 0;
    // Ranks that call from other lines, and their stacks, as
    // ProfileGenerator takes them.
    QHash<int, QStringList> stacksOfRank = {};
    // A rank's threads, as ProfileGenerator takes them.
    int threadsPerRank = 1;
};

// The stacks of a C program below the frame where its run starts: its main
// function at the line that opens it, which the sampler marks as the
// thread's entry. The frames of main's own statements hang below it as
// plain frames, so that those lines show their time as any function's do.
// Stacks that do not start in main are left as they are.
inline QStringList belowCEntry(const QStringList &stacks, int mainLine)
{
    QStringList result;
    for (const QString &stack : stacks) {
        const QString first = stack.section(QLatin1Char(';'), 0, 0);
        const int colon = first.lastIndexOf(QLatin1Char(':'));
        if (mainLine <= 0 || !first.startsWith(QLatin1String("main@")) || colon < 0) {
            result << stack;
            continue;
        }
        // "main@file:line", and the library after a "!" when there is one.
        const int bang = first.indexOf(QLatin1Char('!'), colon);
        const QString entry = first.left(colon + 1) + QString::number(mainLine)
            + (bang < 0 ? QString() : first.mid(bang));
        result << entry + QLatin1Char(';') + stack;
    }
    return result;
}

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

// A run of the OpenMP wave example, whose model ExampleMpiCalls gives:
// two threads a rank, the runtime's second thread an OpenMP one.
inline Example waveOpenMpRun(const QString &profile)
{
    Example example {profile, QStringLiteral("examples/wave_openmp.c"),
                     QStringLiteral("wave_openmp"), {}};
    example.mainLine = 99;
    example.threadsPerRank = 2;
    return example;
}

// A worked example of the advisor: a run of the OpenMP program, as its
// "Run with" line makes it.
inline Example affinityRun(const QString &profile)
{
    return waveOpenMpRun(profile);
}

// A run of one process, as a serial program's is.
inline Example serialRun(Example example)
{
    example.ranks = 1;
    example.ranksPerHost = 1;
    return example;
}

// A C program's run, its threads starting at main on that line.
inline Example cRun(const QString &profile, const QString &source, const QString &executable,
                    int mainLine, const QStringList &stacks)
{
    Example example {profile, source, executable, stacks};
    example.mainLine = mainLine;
    return example;
}

// A run of the vectorization example, or of its source after that many of
// its fixes, which ExampleRemarks models: the second fix puts a line above
// the second loop, so that main lies a line lower.
inline Example vectorizationRun(int fixes)
{
    const QString name = fixes == 0 ? QStringLiteral("vectorization")
                                    : QStringLiteral("vectorization_fixed%1").arg(fixes);
    const int shift = fixes >= 2 ? 1 : 0;
    const QString file = name + QStringLiteral(".c");
    return serialRun(cRun(QStringLiteral("lum/frontend/screenshots/") + name + QStringLiteral(".lum"),
                          QStringLiteral("examples/") + file, name, 48 + shift, {}));
}

inline QList<Example> examples()
{
    const QString gpu = QStringLiteral("kivdocs/userguide/screenshot-src/gpu/");
    const QString shots = QStringLiteral("lum/frontend/screenshots/");
    // Its model (ExampleSlow) gives its ranks, samples and stacks.
    const Example slow {QStringLiteral("examples/slow.lum"), QStringLiteral("examples/slow.f90"),
                        QStringLiteral("slow"), {}};
    // Its model (ExamplePrograms) gives its samples and stacks, as it
    // gives those of the other small programs.
    Example python = serialRun(
            {shots + QStringLiteral("python_profiling.lum"),
             QStringLiteral("kivdocs/userguide/screenshot-src/python/python-profiling.py"),
             QStringLiteral("/usr/bin/python3"), {}});
    // The GPU runs and their sources are those of ExampleGpu, which name
    // main's line.
    const auto gpuRun = [](const QString &profile, const QString &source,
                           const QString &executable, int mainLine) {
        return cRun(profile, source, executable, mainLine, {});
    };
    return {
        cRun(shots + QStringLiteral("wave_c.lum"), QStringLiteral("examples/wave.c"),
             QStringLiteral("wave"), 20, {}),
        waveOpenMpRun(shots + QStringLiteral("wave_openmp.lum")),
        affinityRun(shots + QStringLiteral("threadaffinityexample1.lum")),
        affinityRun(shots + QStringLiteral("threadaffinityexample2.lum")),
        affinityRun(shots + QStringLiteral("threadaffinityexample3.lum")),
        slow,
        gpuRun(gpu + QStringLiteral("singlegpu.lum"), gpu + QStringLiteral("device.cu"),
               QStringLiteral("jacobi"), ExampleGpu::cudaMainLine),
        gpuRun(gpu + QStringLiteral("noanalysis.lum"), gpu + QStringLiteral("device.cu"),
               QStringLiteral("jacobi"), ExampleGpu::cudaMainLine),
        gpuRun(shots + QStringLiteral("gpu-memory-transfers.lum"),
               gpu + QStringLiteral("device.cu"), QStringLiteral("jacobi"),
               ExampleGpu::cudaMainLine),
        gpuRun(shots + QStringLiteral("only_transfers.lum"), gpu + QStringLiteral("device.cu"),
               QStringLiteral("jacobi"), ExampleGpu::cudaMainLine),
        gpuRun(shots + QStringLiteral("rocm.lum"), gpu + QStringLiteral("rocm.cpp"),
               QStringLiteral("smooth"), ExampleGpu::rocmMainLine),
        python,
        // Their runs are those of ExampleSpe and ExampleCaliper.
        serialRun(cRun(QStringLiteral("kivdocs/userguide/screenshot-src/spe/matrix_spe.lum"),
                       QStringLiteral("kivdocs/userguide/screenshot-src/spe/matrix.c"),
                       QStringLiteral("matrix"), 15, {})),
        slowRun(QStringLiteral("kivdocs/userguide/screenshot-src/spe/slow_f_cache.lum"), {},
                QStringLiteral("kivdocs/userguide/screenshot-src/spe/slow.f90"),
                QStringLiteral("slow_f")),
        slowRun(QStringLiteral("kivdocs/userguide/screenshot-src/caliper/slow_caliper.lum"), {},
                QStringLiteral("kivdocs/userguide/screenshot-src/caliper/slow.f90")),
        serialRun(cRun(shots + QStringLiteral("custom-metrics.lum"),
                       QStringLiteral("examples/interrupts.c"), QStringLiteral("interrupts"), 17,
                       {})),
        serialRun(cRun(shots + QStringLiteral("file-read.lum"), QStringLiteral("examples/io.c"),
                       QStringLiteral("io"), 22, {})),
        serialRun(cRun(shots + QStringLiteral("file-write.lum"), QStringLiteral("examples/io.c"),
                       QStringLiteral("io"), 22, {})),
        // The debugger's example, whose run ExampleRemarks models.
        cRun(shots + QStringLiteral("hello.lum"), QStringLiteral("examples/hello.c"),
             QStringLiteral("hello"), 102, {}),
        cRun(shots + QStringLiteral("mmult_c_analysis_Ofast.lum"),
             QStringLiteral("examples/mmult.c"), QStringLiteral("mmult_c"), 84, {}),
        cRun(shots + QStringLiteral("mmult_c_optimize_Ofast.lum"),
             QStringLiteral("examples/mmult.c"), QStringLiteral("mmult_c"), 84, {}),
        vectorizationRun(0),
        vectorizationRun(1),
        vectorizationRun(2),
        vectorizationRun(3),
        // Their runs are those of ExampleCommMatrix.
        cRun(shots + QStringLiteral("mpicommmatrix_p2p_16p_all.lum"),
             QStringLiteral("examples/p2p.c"), QStringLiteral("p2p"), 17, {}),
        cRun(shots + QStringLiteral("mpicommmatrix_ring64.lum"), QStringLiteral("examples/ring.c"),
             QStringLiteral("ring"), 16, {}),
        cRun(shots + QStringLiteral("mpicommmatrix_fire_baseline_16p.lum"),
             QStringLiteral("examples/fire.c"), QStringLiteral("fire"), 32, {}),
        cRun(shots + QStringLiteral("mpicommmatrix_fire_io_16p.lum"),
             QStringLiteral("examples/fire.c"), QStringLiteral("fire"), 32, {}),
        cRun(shots + QStringLiteral("mpicommmatrix_fire_balanced_16p.lum"),
             QStringLiteral("examples/fire.c"), QStringLiteral("fire"), 32, {}),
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

// The model of the example's run, when its profile is read off one (null
// for a profile still made from its stacks alone). Each call builds it
// anew.
inline std::shared_ptr<const ExampleTimeline::Run> runOf(const QString &profilePath)
{
    using Model = std::shared_ptr<const ExampleTimeline::Run> (*)(const QString &);
    for (const Model model :
         {Model(&ExampleCommMatrix::runOf), Model(&ExampleSlow::runOf), Model(&ExampleCaliper::runOf),
          Model(&ExampleSpe::runOf), Model(&ExamplePrograms::runOf), Model(&ExampleMpiCalls::runOf),
          Model(&ExampleGpu::runOf), Model(&ExampleRemarks::runOf)})
        if (std::shared_ptr<const ExampleTimeline::Run> run = model(profilePath))
            return run;
    return nullptr;
}

// Makes the profiles written below the root record their programs and
// sources below the installation instead, as if written there; false when
// one could not be rewritten.
inline bool recordInstallation(const QString &root, const QString &installation)
{
    const QByteArray from = QDir::cleanPath(root).toUtf8() + '/';
    const QByteArray to = QDir::cleanPath(installation).toUtf8() + '/';
    QStringList profiles {ExampleComparison::currentProfile(), ExampleComparison::ncclProfile()};
    for (const Example &example : examples())
        profiles << example.profile;
    for (const QString &profile : qAsConst(profiles)) {
        QFile file(QDir(root).filePath(profile));
        if (!file.open(QIODevice::ReadWrite))
            return false;
        const QByteArray document = file.readAll().replace(from, to);
        if (!file.resize(0) || !file.seek(0) || file.write(document) != document.size())
            return false;
    }
    return true;
}

// Writes every example and its source below the root; false when a file
// could not be written. The profiles record where their programs and
// sources lie below the root, or below the installation when one is named:
// the root then stands for where an installation keeps them.
inline bool write(const QString &root, const QString &installation = QString())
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
        options.stacksOfRank = example.stacksOfRank;
        options.startStack = example.startStack;
        options.startSamples = example.startSamples;
        options.threadsPerRank = example.threadsPerRank;
        // The model of its run, built once and read by every family.
        std::optional<ExampleGpu::GpuRun> gpu = ExampleGpu::gpuRunOf(example.profile);
        const std::shared_ptr<const ExampleTimeline::Run> run
                = gpu ? gpu->host : runOf(example.profile);
        if (run)
            ExampleTimeline::sample(run, options);
        // The runtime's other threads of an OpenMP program run below this.
        options.workerType = example.threadsPerRank > 1 ? Sample::OpenMpThread : Sample::PThread;
        options.target = executablePath(root, example);
        const QString source = QDir(root).filePath(example.source);
        // The script by its path from the profile's folder, which the window
        // reads a relative script from, so that the written profile opens on
        // its source wherever the root lies; the stacks keep the names the
        // interpreter gave them.
        if (example.profile.endsWith(QLatin1String("/python_profiling.lum")))
            options.pythonRootScript
                = QDir(QFileInfo(QDir(root).filePath(example.profile)).path())
                          .relativeFilePath(source);
        ExampleRemarks::prepare(example.profile, source, options);
        ExampleGpu::addTo(root, example.profile, std::move(gpu), options);
        const QString profile = QDir(root).filePath(example.profile);
        ExampleCaliper::prepare(profile, options);
        ExampleSpe::prepare(profile, options);
        QDir().mkpath(QFileInfo(profile).path());
        ExampleExplore::prepare(profile, source, run, options);
        ExampleCommMatrix::prepare(profile, run, options);
        ExampleAffinity::setNodeCores(profile, options);
        // A run records where its threads start: the sampler marks the
        // outermost main, and the OpenMP runtime's start of its threads.
        if (options.threadAt) {
            const std::function<QString(const QString &)> inner = options.rewriteStack;
            const int mainLine = example.mainLine;
            options.rewriteStack = [inner, mainLine](const QString &stack) {
                return belowCEntry({inner ? inner(stack) : stack}, mainLine).constFirst();
            };
        }
        options.stacks = belowCEntry(options.stacks, example.mainLine);
        for (QStringList &stacks : options.stacksOfRank)
            stacks = belowCEntry(stacks, example.mainLine);
        if (!options.startStack.isEmpty())
            options.startStack = belowCEntry({options.startStack}, example.mainLine).constFirst();
        options.entries.insert(QStringLiteral("main"), BaseLUMPSVModelItem::Main);
        options.entries.insert(QStringLiteral("gomp_thread_start"), BaseLUMPSVModelItem::OmpThread);
        std::unique_ptr<ProfilerData> generated = ProfileGenerator::profile(options);
        if (run)
            ExampleTimeline::addCalls(*run, *generated);
        ExampleAffinity::addTo(profile, *generated);
        ExampleExplore::addTo(profile, *generated);
        ExampleSpe::addTo(profile, *generated);
        ExampleCommMatrix::addTo(profile, run, *generated);
        QByteArray document = generated->toXml(ProfilerData::WriteSavedProfile);
        if (!ExampleRemarks::addTo(profile, document))
            return false;
        QFile out(profile);
        if (!out.open(QIODevice::WriteOnly) || out.write(document) < 0)
            return false;
    }
    if (!ExampleComparison::write(root) || !ExampleGpu::writeSources(root))
        return false;
    return installation.isEmpty() || recordInstallation(root, installation);
}

} // namespace ExampleProfiles
