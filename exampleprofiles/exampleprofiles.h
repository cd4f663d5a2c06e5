#pragma once

// The example profiles of the profiler's user-guide pictures and their
// sources, laid out below a source-tree root as the screenshot script
// looks for them: one record for each example program (its source, its
// program, its recording and the profiles of its runs), read in one pass,
// each profile saved by our own writer from the model of its program's run,
// whose stacks name the statements of its source that they time.

#include "exampleprofiles/document.h"
#include "exampleprofiles/example.h"
#include "exampleprofiles/exampleaffinity.h"
#include "exampleprofiles/examplecaliper.h"
#include "exampleprofiles/examplecommmatrix.h"
#include "exampleprofiles/examplecomparison.h"
#include "exampleprofiles/exampleexplore.h"
#include "exampleprofiles/examplegpu.h"
#include "exampleprofiles/examplempicalls.h"
#include "exampleprofiles/exampleprograms.h"
#include "exampleprofiles/exampleremarks.h"
#include "exampleprofiles/exampleslow.h"
#include "exampleprofiles/examplespe.h"
#include "exampleprofiles/exampletimeline.h"
#include "exampleprofiles/profilegenerator.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// The example programs' sources lie in the source tree, in the layout the
// root gets, and are copied there with the profiles.
#ifndef STRIX_EXAMPLE_SOURCES
#error "STRIX_EXAMPLE_SOURCES names the directory of the example sources"
#endif

namespace ExampleProfiles {

namespace Paths {
inline const QString shots = QStringLiteral("lum/frontend/screenshots/");
inline const QString gpu = QStringLiteral("kivdocs/userguide/screenshot-src/gpu/");
inline const QString spe = QStringLiteral("kivdocs/userguide/screenshot-src/spe/");
inline const QString caliper = QStringLiteral("kivdocs/userguide/screenshot-src/caliper/");
} // namespace Paths

// The profile of a run on the host its recording was made on: its ranks
// share the hosts the recording names, each of the cores it counts.
inline void onRecordedHosts(Made &made, const ExampleRecording::Recording &recording)
{
    const int hosts = recording.hosts();
    if (hosts <= 0 || recording.physicalCores() <= 0 || recording.logicalCores() <= 0)
        return;
    made.options.ranksPerHost = (made.options.ranks + hosts - 1) / hosts;
    made.options.nodes = hosts;
    made.options.physicalCoresPerNode = recording.physicalCores();
    made.options.logicalCoresPerNode = recording.logicalCores();
}

// The profile of the recorded run, as the model makes it of its recording.
inline Profile ofRecordedRun(
        const QString &path,
        std::function<ExampleTimeline::Run(const ExampleRecording::Recording &)> model)
{
    return {path, [model](const Inputs &inputs) {
                Made made = sampling(std::make_shared<const ExampleTimeline::Run>(model(*inputs.recording)));
                onRecordedHosts(made, *inputs.recording);
                return made;
            }};
}

// The model of a recording of one command.
inline std::function<QList<ExampleTimeline::Run>(const ExampleRecording::Recording &)> recordedRun(
        std::function<ExampleTimeline::Run(const ExampleRecording::Recording &)> model)
{
    return [model](const ExampleRecording::Recording &recording) {
        return QList<ExampleTimeline::Run> {model(recording)};
    };
}

// The runs of the OpenMP wave example: the profile its pictures show, with
// its compiler remarks, and the advisor's worked examples, which differ in
// how the runs bound their threads.
inline Program waveOpenMp()
{
    const auto run = [](const ThreadAffinityData &affinity, bool remarks) {
        return [affinity, remarks](const Inputs &inputs) {
            Made made = sampling(std::make_shared<const ExampleTimeline::Run>(
                    ExampleMpiCalls::WaveOpenMp::run(*inputs.recording)));
            ExampleAffinity::setNodes(made.options, affinity);
            made.complete = [affinity](ProfilerData &profile) {
                profile.setThreadAffinityData(affinity);
            };
            if (remarks)
                made.finish = [](QByteArray &document) {
                    return ExampleRemarks::embed(document, ExampleMpiCalls::WaveOpenMp::file,
                                                 ExampleRemarks::waveOpenMpRemarks());
                };
            return made;
        };
    };
    using ExampleAffinity::workedExample;
    return {QStringLiteral("wave_openmp"), QStringLiteral("examples/wave_openmp.c"),
            QStringLiteral("wave_openmp"), 99,
            {{Paths::shots + QStringLiteral("wave_openmp.lum"), run(ExampleAffinity::data(), true)},
             // Overlapping: ranks 0 and 1 over the same two cores.
             {Paths::shots + QStringLiteral("threadaffinityexample1.lum"),
              run(workedExample(QStringLiteral("node-0"), 0, 2, 0), false)},
             // Bound: each rank's threads share its two cores.
             {Paths::shots + QStringLiteral("threadaffinityexample2.lum"),
              run(workedExample(QStringLiteral("node-1"), 2, 2, 0), false)},
             // Uniquely bound: each thread on a core of its own.
             {Paths::shots + QStringLiteral("threadaffinityexample3.lum"),
              run(workedExample(QStringLiteral("node-1"), 2, 1, 1), false)}},
            recordedRun(&ExampleMpiCalls::WaveOpenMp::run)};
}

// The slow example's runs: the first, whose pictures show its metrics, its
// advisor and its launch, and the second, longer, which the comparison
// pictures hold against it.
inline Program slow()
{
    const auto first = [](const Inputs &inputs) {
        const auto run = std::make_shared<const ExampleTimeline::Run>(ExampleSlow::run(
                *inputs.recording, ExampleSlow::firstRunSteps));
        Made made = sampling(run);
        ExampleExplore::addSlowMetrics(made.options, run);
        // The sampler records where the program was built: its frames name
        // the source by its whole path, as the window opens it.
        nameSourceAt(made.options, QStringLiteral("slow.f90"), inputs.sourcePath());
        const ThreadAffinityData affinity = ExampleAffinity::data(false);
        ExampleAffinity::setNodes(made.options, affinity);
        made.complete = [affinity](ProfilerData &profile) {
            profile.setThreadAffinityData(affinity);
            ExampleExplore::addSlowLaunchEnvironment(profile);
        };
        return made;
    };
    const auto second = [](const Inputs &inputs) {
        Made made = sampling(std::make_shared<const ExampleTimeline::Run>(ExampleSlow::run(
                *inputs.recording, ExampleSlow::secondRunSteps)));
        onRecordedHosts(made, *inputs.recording);
        ExampleComparison::addActivityRows(made.options);
        return made;
    };
    return {QStringLiteral("slow"), QStringLiteral("examples/slow.f90"), QStringLiteral("slow"), 0,
            {{QStringLiteral("examples/slow.lum"), first},
             {ExampleComparison::currentProfile, second}},
            // The recording's run, of the program's default steps.
            recordedRun([](const ExampleRecording::Recording &recording) {
                return ExampleSlow::run(
                        recording,
                        int(recording.run().ranks.value(0).calls.value(QStringLiteral("MPI_Allreduce")).calls));
            })};
}

// The CUDA program's runs: with kernel analysis and without it, and for
// its memory transfers, their rates and call sites (pictured from two
// profiles of the same run).
inline Program cuda()
{
    enum Kind { Analysis, NoAnalysis, Transfers };
    const auto run = [](Kind kind) {
        return [kind](const Inputs &inputs) {
            const auto gpu = std::make_shared<const ExampleGpu::GpuRun>(ExampleGpu::cudaRun());
            Made made = sampling(gpu->host);
            const QString file = QDir::cleanPath(inputs.sourcePath());
            nameSourceAt(made.options, ExampleGpu::Jacobi::file, file);
            if (kind == Analysis || kind == NoAnalysis)
                ExampleGpu::cuda(made.options, gpu, kind == Analysis, file);
            else
                ExampleGpu::transfers(made.options, gpu, file);
            return made;
        };
    };
    return {QString(), ExampleGpu::cudaSource, QStringLiteral("jacobi"), ExampleGpu::cudaMainLine,
            {{Paths::gpu + QStringLiteral("singlegpu.lum"), run(Analysis)},
             {Paths::gpu + QStringLiteral("noanalysis.lum"), run(NoAnalysis)},
             {Paths::shots + QStringLiteral("gpu-memory-transfers.lum"), run(Transfers)},
             {Paths::shots + QStringLiteral("only_transfers.lum"), run(Transfers)}}};
}

inline Program rocm()
{
    const auto run = [](const Inputs &inputs) {
        const auto gpu = std::make_shared<const ExampleGpu::GpuRun>(ExampleGpu::rocmRun());
        Made made = sampling(gpu->host);
        nameSourceAt(made.options, ExampleGpu::Smooth::file, QDir::cleanPath(inputs.sourcePath()));
        ExampleGpu::rocm(made.options, gpu);
        return made;
    };
    return {QString(), ExampleGpu::rocmSource, QStringLiteral("smooth"), ExampleGpu::rocmMainLine,
            {{Paths::shots + QStringLiteral("rocm.lum"), run}}};
}

inline Program python()
{
    const auto run = [](const Inputs &inputs) {
        Made made = sampling(
                std::make_shared<const ExampleTimeline::Run>(ExamplePrograms::pythonRun(*inputs.recording)));
        // The script by its path from the profile's folder, which the window
        // reads a relative script from, so that the written profile opens on
        // its source wherever the root lies; the stacks keep the names the
        // interpreter gave them.
        made.options.pythonRootScript
                = QDir(QFileInfo(inputs.profilePath()).path()).relativeFilePath(inputs.sourcePath());
        return made;
    };
    return {QStringLiteral("python-profiling"),
            QStringLiteral("kivdocs/userguide/screenshot-src/python/python-profiling.py"),
            QStringLiteral("/usr/bin/python3"), 0,
            {{Paths::shots + QStringLiteral("python_profiling.lum"), run}},
            recordedRun(&ExamplePrograms::pythonRun)};
}

// The matrix product whose SPE tables the pictures show.
inline Program speMatrix()
{
    const auto run = [](const Inputs &inputs) {
        const auto model = std::make_shared<const ExampleTimeline::Run>(
                ExampleSpe::matrixRun(*inputs.recording));
        Made made = sampling(model);
        made.complete = [model](ProfilerData &profile) { ExampleSpe::addMatrixTable(profile, *model); };
        return made;
    };
    return {QStringLiteral("spe-matrix"), Paths::spe + QStringLiteral("matrix.c"),
            QStringLiteral("matrix"), 15, {{Paths::spe + QStringLiteral("matrix_spe.lum"), run}},
            recordedRun(&ExampleSpe::matrixRun)};
}

// The Fortran build whose SPE tables and glyphs the pictures show: its
// frames name its source where it lies, beside the profile.
inline Program speSlow()
{
    const auto run = [](const Inputs &inputs) {
        const ExampleRecording::Recording recording = *inputs.recording;
        const auto model = std::make_shared<const ExampleTimeline::Run>(ExampleSpe::slowRun(recording));
        Made made = sampling(model);
        const QString file = inputs.sourcePath();
        nameSourceAt(made.options, QStringLiteral("slow.f90"), file);
        made.complete = [model, file, recording](ProfilerData &profile) {
            ExampleSpe::addSlowTables(profile, *model, file, recording);
        };
        return made;
    };
    return {QStringLiteral("spe-slow"), Paths::spe + QStringLiteral("slow.f90"),
            QStringLiteral("slow_f"), 0, {{Paths::spe + QStringLiteral("slow_f_cache.lum"), run}},
            recordedRun(&ExampleSpe::slowRun)};
}

inline Program caliper()
{
    const auto run = [](const Inputs &inputs) {
        const auto model = std::make_shared<const ExampleTimeline::Run>(ExampleCaliper::run(*inputs.recording));
        Made made = sampling(model);
        onRecordedHosts(made, *inputs.recording);
        ExampleCaliper::addRegionsAndMetrics(made.options, model);
        return made;
    };
    return {QStringLiteral("caliper-slow"), Paths::caliper + QStringLiteral("slow.f90"),
            QStringLiteral("slow"), 0, {{Paths::caliper + QStringLiteral("slow_caliper.lum"), run}},
            recordedRun(&ExampleCaliper::run)};
}

// A serial program whose explore pictures show its memory, floating point
// and one more metric row, read off its run.
inline Profile serialWithRows(
        const QString &path, std::function<ExampleTimeline::Run(const ExampleRecording::Recording &)> model,
        std::function<MetricRow(const std::shared_ptr<const ExampleTimeline::Run> &)> row)
{
    return {path, [model, row](const Inputs &inputs) {
                const auto run = std::make_shared<const ExampleTimeline::Run>(model(*inputs.recording));
                Made made = sampling(run);
                ExampleExplore::addRows(made.options,
                                        {MetricRows::memory(run), MetricRows::noFloatingPoint(), row(run)});
                nameSourceAt(made.options, QFileInfo(inputs.program->source).fileName(),
                             inputs.sourcePath());
                return made;
            }};
}

inline Program interrupts()
{
    const auto model = [](const ExampleRecording::Recording &recording) {
        return ExamplePrograms::interruptsRun(recording);
    };
    return {QStringLiteral("interrupts"), QStringLiteral("examples/interrupts.c"),
            QStringLiteral("interrupts"), 17,
            {serialWithRows(Paths::shots + QStringLiteral("custom-metrics.lum"), model,
                            [](const std::shared_ptr<const ExampleTimeline::Run> &) {
                                return ExamplePrograms::interruptsRow();
                            })},
            recordedRun(model)};
}

// The writing run and the reading one, its recording's two commands.
inline Program io()
{
    const auto model = [](bool writing) {
        return [writing](const ExampleRecording::Recording &recording) {
            return ExamplePrograms::ioRun(recording, writing);
        };
    };
    const auto disk = [](bool written) {
        return [written](const std::shared_ptr<const ExampleTimeline::Run> &run) {
            return MetricRows::diskTransfer(run, written);
        };
    };
    return {QStringLiteral("io"), QStringLiteral("examples/io.c"), QStringLiteral("io"), 22,
            {serialWithRows(Paths::shots + QStringLiteral("file-read.lum"), model(false), disk(false)),
             serialWithRows(Paths::shots + QStringLiteral("file-write.lum"), model(true), disk(true))},
            [](const ExampleRecording::Recording &recording) {
                return QList<ExampleTimeline::Run> {ExamplePrograms::ioRun(recording, true),
                                                    ExamplePrograms::ioRun(recording, false)};
            }};
}

// The debugger's example, with the output it prints.
inline Program hello()
{
    const auto run = [](const Inputs &inputs) {
        Made made = sampling(
                std::make_shared<const ExampleTimeline::Run>(ExampleRemarks::helloRun(*inputs.recording)));
        made.options.ioSummary = std::make_shared<const IOSummary>(
                ExampleRemarks::helloOutput(ExampleRemarks::helloRanks));
        return made;
    };
    return {QStringLiteral("hello"), QStringLiteral("examples/hello.c"), QStringLiteral("hello"), 102,
            {{Paths::shots + QStringLiteral("hello.lum"), run}},
            recordedRun(&ExampleRemarks::helloRun)};
}

// The matrix multiplication before its kernel's optimisation (its "Built
// with" line) or after it (its "Optimised build" line): a program of its
// own, whose recording is a run of that build, with the instruction mix of
// its lines. The build's machine code is read once for its profile: its
// run and its line metrics are both read off it.
inline Program mmult(bool optimised)
{
    const auto run = [optimised](const Inputs &inputs) {
        const ExampleMachineCode::Recording code
                = ExampleMachineCode::of(ExamplePrograms::mmultMachineCode(optimised));
        Made made = sampling(std::make_shared<const ExampleTimeline::Run>(
                ExamplePrograms::mmultRun(*inputs.recording, optimised, code)));
        onRecordedHosts(made, *inputs.recording);
        ExampleRemarks::addMmultLineMetrics(made.options, code);
        return made;
    };
    return {optimised ? QStringLiteral("mmult-optimised") : QStringLiteral("mmult"),
            QStringLiteral("examples/mmult.c"), QStringLiteral("mmult_c"), 84,
            {{Paths::shots
                      + (optimised ? QStringLiteral("mmult_c_optimize_Ofast.lum")
                                   : QStringLiteral("mmult_c_analysis_Ofast.lum")),
              run}},
            recordedRun([optimised](const ExampleRecording::Recording &recording) {
                const QString code = ExamplePrograms::mmultMachineCode(optimised);
                return ExamplePrograms::mmultRun(recording, optimised, ExampleMachineCode::of(code));
            })};
}

// The vectorization example, or its source after that many of its fixes:
// a program of its own, with the remarks its build prints. The second fix
// puts a line above the second loop, so that main lies a line lower.
inline Program vectorization(int fixes)
{
    const QString name = ExampleRemarks::vectorizationSource(fixes).chopped(2);
    const auto run = [fixes](const Inputs &inputs) {
        Made made = sampling(std::make_shared<const ExampleTimeline::Run>(
                ExampleRemarks::vectorizationRun(*inputs.recording, fixes)));
        made.finish = [fixes](QByteArray &document) {
            return ExampleRemarks::embed(document, ExampleRemarks::vectorizationSource(fixes),
                                         ExampleRemarks::vectorizationRemarks(fixes));
        };
        return made;
    };
    return {name, QStringLiteral("examples/") + name + QStringLiteral(".c"), name,
            48 + (fixes >= 2 ? 1 : 0),
            {{Paths::shots + name + QStringLiteral(".lum"), run}},
            recordedRun([fixes](const ExampleRecording::Recording &recording) {
                return ExampleRemarks::vectorizationRun(recording, fixes);
            })};
}

inline Program wave()
{
    return {QStringLiteral("wave"), QStringLiteral("examples/wave.c"), QStringLiteral("wave"), 20,
            {ofRecordedRun(Paths::shots + QStringLiteral("wave_c.lum"), &ExamplePrograms::waveRun)},
            recordedRun(&ExamplePrograms::waveRun)};
}

inline Program p2p()
{
    return {QStringLiteral("p2p"), QStringLiteral("examples/p2p.c"), QStringLiteral("p2p"), 17,
            {ofRecordedRun(Paths::shots + QStringLiteral("mpicommmatrix_p2p_16p_all.lum"), &ExampleCommMatrix::p2pRun)},
            recordedRun(&ExampleCommMatrix::p2pRun)};
}

inline Program ring()
{
    return {QStringLiteral("ring"), QStringLiteral("examples/ring.c"), QStringLiteral("ring"), 16,
            {ofRecordedRun(Paths::shots + QStringLiteral("mpicommmatrix_ring64.lum"), &ExampleCommMatrix::ringRun)},
            recordedRun(&ExampleCommMatrix::ringRun)};
}

// The fire program's runs: its baseline, the run that writes its heat, with
// the rate it writes at, and the balanced run.
inline Program fire()
{
    using ExampleCommMatrix::Fire::Kind;
    const auto run = [](Kind kind) {
        return [kind](const Inputs &inputs) {
            const auto model = std::make_shared<const ExampleTimeline::Run>(
                    ExampleCommMatrix::fireRun(*inputs.recording, kind));
            Made made = sampling(model);
            onRecordedHosts(made, *inputs.recording);
            if (kind == Kind::Io)
                ExampleCommMatrix::addWriteRate(made.options, model);
            return made;
        };
    };
    return {QStringLiteral("fire"), QStringLiteral("examples/fire.c"), QStringLiteral("fire"), 32,
            {{Paths::shots + QStringLiteral("mpicommmatrix_fire_baseline_16p.lum"), run(Kind::Baseline)},
             {Paths::shots + QStringLiteral("mpicommmatrix_fire_io_16p.lum"), run(Kind::Io)},
             {Paths::shots + QStringLiteral("mpicommmatrix_fire_balanced_16p.lum"), run(Kind::Balanced)}},
            // Each recorded command's run, the heat written where it names
            // a file.
            [](const ExampleRecording::Recording &recording) {
                QList<ExampleTimeline::Run> runs;
                for (const ExampleRecording::Command &command : recording.commands)
                    runs << ExampleCommMatrix::fireRun(
                            recording, ExampleCommMatrix::Fire::writes(command.line) ? Kind::Io : Kind::Baseline,
                            &command);
                return runs;
            }};
}

// The run whose metrics time its NCCL operations, of the NCCL program
// shipped beside the CUDA one; no recording: there is no GPU to run it on.
inline Program nccl()
{
    const QString file = QFileInfo(ExampleGpu::ncclSource).fileName();
    const auto run = [file](const Inputs &inputs) {
        const auto model = std::make_shared<const ExampleComparison::NcclRun>(
                ExampleComparison::ncclRun(file));
        Made made = sampling(std::make_shared<const ExampleTimeline::Run>(model->host));
        nameSourceAt(made.options, file, QDir::cleanPath(inputs.sourcePath()));
        ExampleComparison::addNcclMetrics(made.options, model);
        return made;
    };
    return {QString(), ExampleGpu::ncclSource, QStringLiteral("nccl-mix"),
            ExampleComparison::ncclMainLine(),
            {{ExampleComparison::ncclProfile, run}}};
}

// Every example program, in the order the profiles are written.
inline QList<Program> programs()
{
    return {wave(),       waveOpenMp(),      slow(),          cuda(),
            rocm(),       python(),          speMatrix(),     speSlow(),
            caliper(),    interrupts(),      io(),            hello(),
            mmult(false), mmult(true),       vectorization(0), vectorization(1),
            vectorization(2), vectorization(3), p2p(),        ring(),
            fire(),       nccl()};
}

// A profile of an example program, as the tests walk them.
struct Example
{
    QString profile;
    QString source;
    QString executable;
};

// Every profile of a program whose source is shipped, with its source.
inline QList<Example> examples()
{
    QList<Example> result;
    for (const Program &program : programs())
        for (const Profile &profile : program.profiles)
            if (!program.source.isEmpty())
                result.append({profile.path, program.source, program.executable});
    return result;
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

// The profile made of the program's run; its samples name where the run
// started its threads and its program below the root.
inline std::unique_ptr<ProfilerData> profileOf(const Program &program, const Made &made,
                                               const QString &root)
{
    ProfileGenerator::Options options = made.options;
    options.target = executablePath(root, program);
    // Every example ran on the nodes of the advisor's pictures, unless its
    // own advisor data says where.
    if (options.physicalCoresPerNode == 0)
        ExampleAffinity::setNodeCores(options, ExampleAffinity::data());
    // A run records where its threads start: the sampler marks the
    // outermost main, and the OpenMP runtime's start of its threads.
    if (program.mainLine > 0) {
        const std::function<QString(const QString &)> inner = options.rewriteStack;
        const int mainLine = program.mainLine;
        options.rewriteStack = [inner, mainLine](const QString &stack) {
            return belowCEntry(inner ? inner(stack) : stack, mainLine);
        };
        for (QString &stack : options.stacks)
            stack = belowCEntry(stack, mainLine);
    }
    options.entries.insert(QStringLiteral("main"), BaseLUMPSVModelItem::Main);
    options.entries.insert(QStringLiteral("gomp_thread_start"), BaseLUMPSVModelItem::OmpThread);
    std::unique_ptr<ProfilerData> profile = ProfileGenerator::profile(options);
    if (made.run)
        ExampleTimeline::addCalls(*made.run, *profile);
    if (made.complete)
        made.complete(*profile);
    return profile;
}

// What the writer makes of the profile at that path below the root, or
// why it cannot.
inline std::optional<Made> madeOf(const QString &profile, const QString &root = QString(),
                                  QString *error = nullptr)
{
    for (const Program &program : programs()) {
        for (const Profile &made : program.profiles) {
            if (made.path != profile)
                continue;
            QString why;
            const std::optional<ExampleRecording::Recording> recording = program.recording.isEmpty()
                    ? std::nullopt
                    : ExampleRecording::read(program.recording, &why);
            if (!program.recording.isEmpty() && !recording) {
                if (error)
                    *error = why;
                return std::nullopt;
            }
            return made.make({root, &program, recording ? &*recording : nullptr, profile});
        }
    }
    if (error)
        *error = profile + QStringLiteral(": no example program writes it");
    return std::nullopt;
}

// The model of the run that the profile at that path below the root is
// read off, as the writer makes it (null for a profile of none).
inline std::shared_ptr<const ExampleTimeline::Run> runOf(const QString &profile,
                                                         const QString &root = QString())
{
    const std::optional<Made> made = madeOf(profile, root);
    return made ? made->run : nullptr;
}

// Makes the profiles written below the root record their programs and
// sources below the installation instead, as if written there; false when
// one could not be rewritten.
inline bool recordInstallation(const QString &root, const QString &installation,
                               const QStringList &profiles)
{
    const QByteArray from = QDir::cleanPath(root).toUtf8() + '/';
    const QByteArray to = QDir::cleanPath(installation).toUtf8() + '/';
    for (const QString &profile : profiles) {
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
inline bool write(const QString &root, const QString &installation = QString(),
                  QString *error = nullptr)
{
    QString why;
    if (!copySources(root) || !ExampleGpu::writeSources(root)) {
        if (error)
            *error = QStringLiteral("the sources could not be laid out below ") + root;
        return false;
    }
    QStringList written;
    for (const Program &program : programs()) {
        // Each model reads its recording as the profiles are written.
        std::optional<ExampleRecording::Recording> recording;
        if (!program.recording.isEmpty()) {
            recording = ExampleRecording::read(program.recording, &why);
            if (!recording) {
                if (error)
                    *error = why;
                return false;
            }
        }
        for (const Profile &profile : program.profiles) {
            const Inputs inputs {root, &program, recording ? &*recording : nullptr, profile.path};
            const Made made = profile.make(inputs);
            QByteArray document = ExampleDocument::saved(*profileOf(program, made, root));
            if ((made.finish && !made.finish(document))
                || !ExampleDocument::write(inputs.profilePath(), document)) {
                if (error)
                    *error = QStringLiteral("%1 could not be written").arg(inputs.profilePath());
                return false;
            }
            written << profile.path;
        }
    }
    if (!installation.isEmpty() && !recordInstallation(root, installation, written)) {
        if (error)
            *error = QStringLiteral("the profiles below %1 could not record %2").arg(root, installation);
        return false;
    }
    return true;
}

} // namespace ExampleProfiles
