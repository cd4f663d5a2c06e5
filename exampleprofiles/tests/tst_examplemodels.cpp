// Each model of an example program's run is the run its recording holds:
// for every recording in testing/exampleruns, the model of each command it
// ran (as that command ran it) makes, on every rank, the calls of every
// MPI function that the recording counts, moving the bytes it counts, for
// as long as they took there, sends to each partner what the recording
// counts of them, and lasts as long as each rank ran, all within the
// recording's own noise; and the recording's figures of each function
// hold together. A model whose lengths were typed in, or a recording
// measured anew, shows here.
#include "exampleprofiles/commandlines.h"
#include "exampleprofiles/exampleprofiles.h"
#include "exampleprofiles/machinecode.h"
#include "exampleprofiles/recording.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QMap>
#include <QtTest>

#include <algorithm>

namespace {

// A rank's calls of one function, as a model makes them.
struct Modelled
{
    quint64 calls = 0;
    quint64 sent = 0;
    quint64 received = 0;
    qint64 us = 0;
};

QMap<QString, Modelled> callsOf(const ExampleTimeline::Run &run, int rank)
{
    QMap<QString, Modelled> functions;
    run.forEachCall(rank, [&functions](const ExampleTimeline::Call &call, qint64 us) {
        Modelled &modelled = functions[call.function];
        ++modelled.calls;
        modelled.sent += call.bytesSent;
        modelled.received += call.bytesReceived;
        modelled.us += us;
    });
    return functions;
}

// The noise of a recorded MPI run, from the run itself: how far apart its
// ranks ended (each rank's run lasts from its process's start to
// MPI_Finalize's return, which ends on all of them together), and how far
// apart, for its size, the one call every rank makes alike took
// (MPI_Init, or MPI_Init_thread).
struct Noise
{
    qint64 spreadUs = 0;
    double relative = 0;
};

Noise noiseOf(const ExampleRecording::Command &command)
{
    Noise noise;
    double first = 1e300;
    double last = 0;
    double fewest = 1e300;
    double most = 0;
    double sum = 0;
    for (const ExampleRecording::Process &rank : command.ranks) {
        first = qMin(first, rank.fromStartSeconds);
        last = qMax(last, rank.fromStartSeconds);
        const auto init = rank.calls.contains(QStringLiteral("MPI_Init"))
                ? rank.calls.value(QStringLiteral("MPI_Init"))
                : rank.calls.value(QStringLiteral("MPI_Init_thread"));
        fewest = qMin(fewest, init.seconds);
        most = qMax(most, init.seconds);
        sum += init.seconds;
    }
    if (command.ranks.isEmpty())
        return noise;
    noise.spreadUs = ExampleRecording::microseconds(last - first);
    const double mean = sum / command.ranks.size();
    noise.relative = mean > 0 ? (most - fewest) / mean : 0;
    return noise;
}

// The program whose record names the recording.
const ExampleProfiles::Program *programOf(const QList<ExampleProfiles::Program> &programs,
                                          const QString &recording)
{
    for (const ExampleProfiles::Program &program : programs)
        if (program.recording == recording)
            return &program;
    return nullptr;
}

// Whether a rank of the recorded command waited in MPI_Waitall or
// MPI_Waitsome.
bool waitedForMany(const ExampleRecording::Command &command)
{
    for (const ExampleRecording::Process &rank : command.ranks)
        for (const char *function : {"MPI_Waitall", "MPI_Waitsome"})
            if (rank.calls.value(QLatin1String(function)).calls > 0)
                return true;
    return false;
}

// A recorded program as a rule reads it: its recording, the writer's
// program that models it, and the text of its source.
struct RecordedProgram
{
    std::optional<ExampleRecording::Recording> recording;
    QList<ExampleProfiles::Program> programs;
    const ExampleProfiles::Program *program = nullptr;
    QString sourceName;
    QString source;
};

// Reads the recording of that name and its program; why not, or empty
// when all was read.
QString readProgram(const QString &name, RecordedProgram *read)
{
    QString error;
    read->recording = ExampleRecording::read(name, &error);
    if (!read->recording)
        return error;
    read->programs = ExampleProfiles::programs();
    read->program = programOf(read->programs, name);
    if (!read->program || !read->program->model)
        return name + QStringLiteral(": no example program models it");
    QFile file(QDir(QStringLiteral(STRIX_EXAMPLE_SOURCES)).filePath(read->program->source));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return file.fileName() + QStringLiteral(": ") + file.errorString();
    read->sourceName = QFileInfo(file.fileName()).fileName();
    read->source = QString::fromUtf8(file.readAll());
    return QString();
}

// The model's time on each line of the innermost frames that start so
// ("function@file:"), and in all.
QMap<int, qint64> timeByLine(const ExampleTimeline::Run &run, const QString &frameStart, qint64 *all)
{
    QMap<int, qint64> byLine;
    *all = 0;
    for (const ExampleTimeline::Process &process : run.processes)
        for (const ExampleTimeline::Phase &phase : process.main().phases()) {
            const QString frame = phase.stack.section(QLatin1Char(';'), -1);
            if (!frame.startsWith(frameStart))
                continue;
            // A frame may name its binary after the line ("…:75!mmult_c").
            byLine[frame.mid(frameStart.size()).section(QLatin1Char('!'), 0, 0).toInt()] += phase.us;
            *all += phase.us;
        }
    return byLine;
}

// What of an MPI run's model is not the run its command of the recording
// made (see the head of this file).
QStringList faultsOfMpiRun(const ExampleTimeline::Run &run, const ExampleRecording::Command &command,
                           const QString &where)
{
    QStringList faults;
    if (run.ranks() != int(command.ranks.size())) {
        faults << QStringLiteral("%1: %2 ranks, recorded %3").arg(where).arg(run.ranks()).arg(command.ranks.size());
        return faults;
    }
    const Noise noise = noiseOf(command);
    // A figure of n calls: the ranks' spread, the clock's microsecond
    // the model and the recording each round every call to, and the
    // run's relative noise of the figure.
    const auto within = [&noise](qint64 modelled, qint64 recorded, quint64 calls) {
        const double tolerance = double(noise.spreadUs) + 2.0 * double(calls)
                + noise.relative * double(recorded);
        return double(qAbs(modelled - recorded)) <= tolerance;
    };
    // The time a rank's calls of one function took in all: the
    // recording's own total, which a model shares out over the calls,
    // within the run's relative noise and the microsecond each side
    // rounds its total to. The ranks' spread is no part of it but for
    // the calls that start and end MPI, which wait for the other ranks
    // to come and so take up how far apart the ranks ran.
    const auto took = [&noise, &within](const QString &function, qint64 modelled, qint64 recorded) {
        if (function == QLatin1String("MPI_Init") || function == QLatin1String("MPI_Init_thread")
            || function == QLatin1String("MPI_Finalize"))
            return within(modelled, recorded, 1);
        return double(qAbs(modelled - recorded)) <= 2.0 + noise.relative * double(recorded);
    };
    for (auto it = command.ranks.constBegin(); it != command.ranks.constEnd(); ++it) {
        const int rank = it.key();
        const QString at = QStringLiteral("%1, rank %2").arg(where).arg(rank);
        const QMap<QString, Modelled> modelled = callsOf(run, rank);
        if (modelled.keys() != it->calls.keys())
            faults << QStringLiteral("%1: calls %2, recorded %3")
                              .arg(at, QStringList(modelled.keys()).join(QLatin1Char(' ')),
                                   QStringList(it->calls.keys()).join(QLatin1Char(' ')));
        for (auto call = it->calls.constBegin(); call != it->calls.constEnd(); ++call) {
            const Modelled model = modelled.value(call.key());
            const qint64 us = ExampleRecording::microseconds(call->seconds);
            // The recording's own figures of the function hold together:
            // its calls took in all no less than the longest of them, and
            // no more than that many of the longest (each figure rounded to
            // the microsecond), which a figure typed over or misread breaks.
            const qint64 longest = ExampleRecording::microseconds(call->longestSeconds);
            if (us + 1 < longest || us > qint64(call->calls) * (longest + 1) + 1)
                faults << QStringLiteral("%1 %2: recorded %3 calls of %4 us, the longest %5 us")
                                  .arg(at, call.key())
                                  .arg(call->calls)
                                  .arg(us)
                                  .arg(longest);
            if (model.calls != call->calls || model.sent != call->bytesSent
                || model.received != call->bytesReceived || !took(call.key(), model.us, us))
                faults << QStringLiteral("%1 %2: %3 calls, %4 B sent, %5 B received, %6 us; "
                                         "recorded %7, %8 B, %9 B, %10 us")
                                  .arg(at, call.key())
                                  .arg(model.calls)
                                  .arg(model.sent)
                                  .arg(model.received)
                                  .arg(model.us)
                                  .arg(call->calls)
                                  .arg(call->bytesSent)
                                  .arg(call->bytesReceived)
                                  .arg(us);
        }
        // Its point-to-point sends by partner, which the recording times
        // apart from the functions' totals.
        QMap<int, Modelled> partners;
        run.forEachCall(rank, [&partners](const ExampleTimeline::Call &call, qint64 us) {
            if (call.destination < 0 || !call.bytesSent)
                return;
            Modelled &pair = partners[call.destination];
            ++pair.calls;
            pair.sent += call.bytesSent;
            pair.us += us;
        });
        for (auto sends = it->sendsTo.constBegin(); sends != it->sendsTo.constEnd(); ++sends) {
            const Modelled pair = partners.value(sends.key());
            const qint64 us = ExampleRecording::microseconds(sends->seconds);
            if (pair.calls != sends->calls || pair.sent != sends->bytes || !within(pair.us, us, sends->calls))
                faults << QStringLiteral("%1 sends to %2: %3 calls, %4 B, %5 us; recorded %6, %7 B, %8 us")
                                  .arg(at)
                                  .arg(sends.key())
                                  .arg(pair.calls)
                                  .arg(pair.sent)
                                  .arg(pair.us)
                                  .arg(sends->calls)
                                  .arg(sends->bytes)
                                  .arg(us);
        }
        qint64 length = 0;
        for (const ExampleTimeline::Thread &thread : run.processes.at(rank).threads)
            length = qMax(length, thread.length());
        const qint64 ran = ExampleRecording::microseconds(it->fromStartSeconds);
        if (!within(length, ran, 0))
            faults << QStringLiteral("%1: lasts %2 us, recorded %3 us").arg(at).arg(length).arg(ran);
    }
    return faults;
}

} // namespace

class tst_ExampleModels : public QObject
{
    Q_OBJECT

private slots:
    void modelsAreTheirRecordedRuns_data();
    void modelsAreTheirRecordedRuns();
    void firePicturesAreRecordedRuns_data();
    void firePicturesAreRecordedRuns();
    void buildsProfilesAreTheirRecordedRuns_data();
    void buildsProfilesAreTheirRecordedRuns();
    void modelsSpreadOnPerfsLines_data();
    void modelsSpreadOnPerfsLines();
    void mmultSpreadsAsPerfSampledItsLines_data();
    void mmultSpreadsAsPerfSampledItsLines();
    void recordedRunsAreOnTheirHost_data();
    void recordedRunsAreOnTheirHost();
    void advisorRunsAreOnTheNodesOfTheirAffinity_data();
    void advisorRunsAreOnTheNodesOfTheirAffinity();
    void matricesSayWhetherTheRunWaitedForMany_data();
    void matricesSayWhetherTheRunWaitedForMany();
    void pythonStacksCallThroughTheScript();
    void caliperRootWritesItsOutput();
};

void tst_ExampleModels::modelsAreTheirRecordedRuns_data()
{
    QTest::addColumn<QString>("recording");
    const QStringList names = ExampleRecording::names();
    QVERIFY(!names.isEmpty());
    for (const QString &name : names)
        QTest::newRow(qPrintable(name + QStringLiteral(".txt"))) << name;
}

void tst_ExampleModels::modelsAreTheirRecordedRuns()
{
    QFETCH(QString, recording);
    QString error;
    const std::optional<ExampleRecording::Recording> measured = ExampleRecording::read(recording, &error);
    QVERIFY2(measured, qPrintable(error));
    const QList<ExampleProfiles::Program> programs = ExampleProfiles::programs();
    const ExampleProfiles::Program *program = programOf(programs, recording);
    QVERIFY2(program, qPrintable(recording + QStringLiteral(": no example program reads it")));
    QCOMPARE(program->source, measured->source);
    QVERIFY2(program->model, qPrintable(recording + QStringLiteral(": its program has no model")));
    const QList<ExampleTimeline::Run> runs = program->model(*measured);
    QCOMPARE(runs.size(), measured->commands.size());
    QStringList faults;
    for (int c = 0; c < runs.size(); ++c) {
        const ExampleTimeline::Run &run = runs.at(c);
        const ExampleRecording::Command &command = measured->commands.at(c);
        const QString where = QStringLiteral("%1, command %2").arg(recording).arg(c + 1);
        if (command.ranks.isEmpty()) {
            // One process: its own clock against the whole command's (the
            // rounding of the tool that times a command, 10 ms), at least
            // the millisecond.
            QVERIFY2(command.process, qPrintable(where));
            const qint64 wall = ExampleRecording::microseconds(command.process->wallSeconds);
            const qint64 noise = qMax<qint64>(
                    1000, ExampleRecording::microseconds(qAbs(command.elapsedSeconds - command.process->wallSeconds)));
            QCOMPARE(run.ranks(), 1);
            if (qAbs(run.lengthUs() - wall) > noise)
                faults << QStringLiteral("%1: lasts %2 us, its process %3 us (noise %4 us)")
                                  .arg(where)
                                  .arg(run.lengthUs())
                                  .arg(wall)
                                  .arg(noise);
            continue;
        }
        faults << faultsOfMpiRun(run, command, where);
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.mid(0, 40).join(QLatin1Char('\n'))));
}

void tst_ExampleModels::matricesSayWhetherTheRunWaitedForMany_data()
{
    modelsAreTheirRecordedRuns_data();
    // Some recorded run waited for many, or no row would show it said.
    bool waited = false;
    for (const QString &name : ExampleRecording::names()) {
        QString error;
        const std::optional<ExampleRecording::Recording> measured = ExampleRecording::read(name, &error);
        QVERIFY2(measured, qPrintable(error));
        for (const ExampleRecording::Command &command : measured->commands)
            waited = waited || waitedForMany(command);
    }
    QVERIFY(waited);
}

// A run whose ranks waited in MPI_Waitall or MPI_Waitsome records, beside
// its matrices, that their time belongs to no one partner; one whose ranks
// never did, that it does not; a run without matrices says neither. Every
// command's model waits for many where its recorded run did.
void tst_ExampleModels::matricesSayWhetherTheRunWaitedForMany()
{
    QFETCH(QString, recording);
    QString error;
    const std::optional<ExampleRecording::Recording> measured = ExampleRecording::read(recording, &error);
    QVERIFY2(measured, qPrintable(error));
    const QList<ExampleProfiles::Program> programs = ExampleProfiles::programs();
    const ExampleProfiles::Program *program = programOf(programs, recording);
    QVERIFY(program && program->model);
    const QList<ExampleTimeline::Run> runs = program->model(*measured);
    QCOMPARE(runs.size(), measured->commands.size());
    for (int c = 0; c < runs.size(); ++c) {
        const bool waited = waitedForMany(measured->commands.at(c));
        const QString command = measured->commands.at(c).line;
        QVERIFY2(ExampleTimeline::waitsForMany(runs.at(c)) == waited,
                 qPrintable(command
                            + (waited ? QStringLiteral(": waited for many, its model does not")
                                      : QStringLiteral(": its model waits for many, the run did not"))));
        ProfilerData profile;
        ExampleTimeline::addCalls(runs.at(c), profile);
        QVERIFY2(profile.isMpiWaitsomeOrWaitallUsed() == (runs.at(c).recordsMatrix && waited),
                 qPrintable(command + QStringLiteral(": its matrices say %1")
                                              .arg(profile.isMpiWaitsomeOrWaitallUsed()
                                                           ? QStringLiteral("it waited for many")
                                                           : QStringLiteral("it did not wait for many"))));
    }
}

// The Python example's stacks are the script's calls: every frame of the
// script stands on a line of the function it names (main: a line outside
// every function), and the line of each frame calls the next frame's
// function, by its name or through the argument its own caller's line
// hands it by name.
void tst_ExampleModels::pythonStacksCallThroughTheScript()
{
    RecordedProgram read;
    const QString error = readProgram(QStringLiteral("python-profiling"), &read);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const ExampleProfiles::Program *program = read.program;
    const QStringList lines = read.source.split(QLatin1Char('\n'));
    // The function each line lies in, as its top-level "def" opens it.
    QStringList functionOf;
    QString current = QStringLiteral("main");
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1String("def ")))
            current = line.mid(4).section(QLatin1Char('('), 0, 0);
        else if (!line.isEmpty() && !line.at(0).isSpace() && !line.startsWith(QLatin1Char('#')))
            current = QStringLiteral("main");
        functionOf << current;
    }
    const QString script = read.sourceName;
    QSet<QString> stacks;
    for (const ExampleTimeline::Run &run : program->model(*read.recording))
        for (const ExampleTimeline::Phase &phase : run.processes.first().main().phases())
            stacks.insert(phase.stack);
    QVERIFY(!stacks.isEmpty());
    int inTheScript = 0;
    for (const QString &stack : qAsConst(stacks)) {
        // The script's frames, outermost first: function and line.
        QList<QPair<QString, int>> frames;
        for (const QString &frame : stack.split(QLatin1Char(';'))) {
            const QString where = frame.section(QLatin1Char('@'), 1);
            if (QFileInfo(where.section(QLatin1Char(':'), 0, 0)).fileName() != script)
                continue;
            frames << qMakePair(frame.section(QLatin1Char('@'), 0, 0), where.section(QLatin1Char(':'), -1).toInt());
        }
        if (frames.size() > 1)
            ++inTheScript;
        for (int i = 0; i < frames.size(); ++i) {
            const auto &[function, line] = frames.at(i);
            QVERIFY2(line >= 1 && line <= lines.size(), qPrintable(stack));
            QVERIFY2(functionOf.at(line - 1) == function,
                     qPrintable(QStringLiteral("%1: line %2 is in %3").arg(stack).arg(line).arg(functionOf.at(line - 1))));
            if (i + 1 == frames.size())
                continue;
            const QString callee = frames.at(i + 1).first + QLatin1Char('(');
            const QString text = lines.at(line - 1);
            const bool handed = i > 0 && lines.at(frames.at(i - 1).second - 1).contains(frames.at(i + 1).first);
            QVERIFY2(text.contains(callee) || handed,
                     qPrintable(QStringLiteral("%1: line %2 (%3) does not call %4")
                                        .arg(stack)
                                        .arg(line)
                                        .arg(text.trimmed(), frames.at(i + 1).first)));
        }
    }
    QVERIFY(inTheScript > 0);
}

// The Caliper build's rank 0 writes its 1024 sums to slow.out, a line of
// 29 bytes each as its format gives them ('(i4, es24.15)' and the end of
// the line): the model's rank 0 writes what its recorded rank wrote beyond
// the other ranks, which is that file within the ranks' own spread of
// what they wrote and a hundredth of it; the other ranks write no file.
void tst_ExampleModels::caliperRootWritesItsOutput()
{
    RecordedProgram read;
    const QString error = readProgram(QStringLiteral("caliper-slow"), &read);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const std::optional<ExampleRecording::Recording> &measured = read.recording;
    const QString &source = read.source;
    QVERIFY(source.contains(QLatin1String("file='slow.out'")));
    QVERIFY(source.contains(QLatin1String("write(unit, '(i4, es24.15)') bin, total(bin)")));
    const qint64 fileBytes = 1024 * (4 + 24 + 1);
    const ExampleRecording::Command &command = measured->run();
    QVERIFY(command.ranks.size() > 1);
    quint64 least = ~0ull;
    quint64 most = 0;
    for (auto rank = command.ranks.constBegin(); rank != command.ranks.constEnd(); ++rank)
        if (rank.key() != 0) {
            least = qMin(least, rank->writeBytes);
            most = qMax(most, rank->writeBytes);
        }
    const qint64 beyond = qint64(command.ranks.value(0).writeBytes) - qint64(least);
    QVERIFY2(qAbs(beyond - fileBytes) <= qint64(most - least) + fileBytes / 100,
             qPrintable(QStringLiteral("rank 0 wrote %1 B beyond the others, the file is %2 B").arg(beyond).arg(fileBytes)));
    const QList<ExampleTimeline::Run> runs = read.program->model(*measured);
    QCOMPARE(runs.size(), 1);
    for (int rank = 0; rank < runs.first().ranks(); ++rank) {
        qint64 written = 0;
        for (const ExampleTimeline::Thread &thread : runs.first().processes.at(rank).threads)
            for (const ExampleTimeline::Phase &phase : thread.phases())
                written += qint64(phase.bytesWritten);
        QCOMPARE(written, rank == 0 ? beyond : 0);
    }
}

void tst_ExampleModels::firePicturesAreRecordedRuns_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("command");
    const QString shots = QStringLiteral("lum/frontend/screenshots/");
    QTest::newRow("baseline") << shots + QStringLiteral("mpicommmatrix_fire_baseline_16p.lum")
                              << QStringLiteral("mpirun -n 16 ./fire 1200");
    QTest::newRow("io") << shots + QStringLiteral("mpicommmatrix_fire_io_16p.lum")
                        << QStringLiteral("FIRE_OUTPUT=heat.out mpirun -n 16 ./fire 1200");
}

// The fire pictures' runs are runs the recording holds, each the run of
// its command: its calls, bytes and lengths, and the bytes each rank's
// process wrote beyond the run that writes no heat (Open MPI's collective
// write leaves the writing to a few ranks).
void tst_ExampleModels::firePicturesAreRecordedRuns()
{
    QFETCH(QString, profile);
    QFETCH(QString, command);
    QString error;
    const std::optional<ExampleRecording::Recording> recording = ExampleRecording::read(QStringLiteral("fire"), &error);
    QVERIFY2(recording, qPrintable(error));
    const ExampleRecording::Command *measured = recording->commandOf(command);
    const ExampleRecording::Command *baseline
            = recording->commandOf(QStringLiteral("mpirun -n 16 ./fire 1200"));
    QVERIFY2(measured, qPrintable(command + QStringLiteral(": not recorded")));
    QVERIFY(baseline);
    const std::shared_ptr<const ExampleTimeline::Run> run = ExampleProfiles::runOf(profile);
    QVERIFY(run);
    const QStringList faults = faultsOfMpiRun(*run, *measured, profile);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.mid(0, 12).join(QLatin1Char('\n'))));
    for (int rank = 0; rank < run->ranks(); ++rank) {
        quint64 written = 0;
        for (const ExampleTimeline::Thread &thread : run->processes.at(rank).threads)
            for (const ExampleTimeline::Phase &phase : thread.phases())
                written += phase.bytesWritten;
        const quint64 wrote = measured->ranks.value(rank).writeBytes;
        const quint64 without = baseline->ranks.value(rank).writeBytes;
        const quint64 beyond = wrote > without ? wrote - without : 0;
        // Each snapshot's share whole: at most a byte a snapshot less.
        const quint64 snapshots = measured->ranks.value(rank).calls.value(QStringLiteral("MPI_File_write_all")).calls;
        QVERIFY2(written <= beyond && beyond - written <= snapshots,
                 qPrintable(QStringLiteral("rank %1 writes %2 B, its process wrote %3 B beyond the baseline's")
                                    .arg(rank)
                                    .arg(written)
                                    .arg(beyond)));
    }
}

void tst_ExampleModels::buildsProfilesAreTheirRecordedRuns_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("label");
    const QString shots = QStringLiteral("lum/frontend/screenshots/");
    QTest::newRow("mmult before") << shots + QStringLiteral("mmult_c_analysis_Ofast.lum")
                                  << QStringLiteral("examples/mmult.c") << QStringLiteral("Built with");
    QTest::newRow("mmult optimised") << shots + QStringLiteral("mmult_c_optimize_Ofast.lum")
                                     << QStringLiteral("examples/mmult.c") << QStringLiteral("Optimised build");
}

// A profile of one build of a source that has two is the run of that build
// its recording holds: the recording of the source whose build is the
// command of the source's line for it, its calls, bytes and lengths.
void tst_ExampleModels::buildsProfilesAreTheirRecordedRuns()
{
    QFETCH(QString, profile);
    QFETCH(QString, source);
    QFETCH(QString, label);
    QFile file(QDir(QStringLiteral(STRIX_EXAMPLE_SOURCES)).filePath(source));
    QVERIFY2(file.open(QIODevice::ReadOnly | QIODevice::Text), qPrintable(file.fileName()));
    const QString build = ExampleCommands::headerCommand(QString::fromUtf8(file.readAll()), label);
    QVERIFY2(!build.isEmpty(), qPrintable(source + QStringLiteral(": no line ") + label));
    std::optional<ExampleRecording::Recording> measured;
    for (const QString &name : ExampleRecording::names()) {
        QString error;
        std::optional<ExampleRecording::Recording> recording
                = ExampleRecording::read(name, &error);
        QVERIFY2(recording, qPrintable(error));
        if (recording->source != source || recording->builtWith != build)
            continue;
        if (measured)
            QFAIL(qPrintable(QStringLiteral("%1 and %2 both measure %3")
                                     .arg(measured->name, recording->name, build)));
        measured = std::move(recording);
    }
    QVERIFY2(measured, qPrintable(QStringLiteral("no recording of %1 built by %2").arg(source, build)));
    const std::shared_ptr<const ExampleTimeline::Run> run = ExampleProfiles::runOf(profile);
    QVERIFY(run);
    const QStringList faults = faultsOfMpiRun(*run, measured->run(), profile + QStringLiteral(" against ")
                                                                     + measured->name);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.mid(0, 12).join(QLatin1Char('\n'))));
}

void tst_ExampleModels::modelsSpreadOnPerfsLines_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("function");
    QTest::newRow("fire baseline") << "fire" << "mpirun -n 16 ./fire 1200"
                                   << "lum/frontend/screenshots/mpicommmatrix_fire_baseline_16p.lum"
                                   << "spread";
    QTest::newRow("spe matrix") << "spe-matrix" << "./matrix"
                                << "kivdocs/userguide/screenshot-src/spe/matrix_spe.lum"
                                << "multiply";
}

// A function the model times line by line takes its time on the lines of
// its body where perf sampled the run's build (in whichever function's
// name: a function the build inlined is sampled in its caller's), each
// line its share of the samples: those perf sampled most among them.
void tst_ExampleModels::modelsSpreadOnPerfsLines()
{
    QFETCH(QString, program);
    QFETCH(QString, command);
    QFETCH(QString, profile);
    QFETCH(QString, function);
    RecordedProgram read;
    const QString error = readProgram(program, &read);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const ExampleRecording::Command *measured = read.recording->commandOf(command);
    QVERIFY2(measured, qPrintable(command));

    // The function's body in the source: from the line that defines it to
    // the brace that closes it.
    const QStringList text = read.source.split(QLatin1Char('\n'));
    const QRegularExpression definition(QStringLiteral("^\\w.*\\b%1 *\\([^;]*$").arg(function));
    int first = 0;
    int last = 0;
    for (int i = 0; i < text.size() && !last; ++i) {
        if (!first && definition.match(text.at(i)).hasMatch())
            first = i + 1;
        else if (first && text.at(i) == QLatin1String("}"))
            last = i + 1;
    }
    QVERIFY2(first && last, qPrintable(function));
    const QString &file = read.sourceName;
    QMap<int, quint64> samples;
    for (const ExampleRecording::LineSamples &sampled : measured->lines.value(file))
        if (sampled.line >= first && sampled.line <= last)
            samples[sampled.line] += sampled.samples;
    QVERIFY2(!samples.isEmpty(), qPrintable(QStringLiteral("perf sampled no line of %1()").arg(function)));

    const std::shared_ptr<const ExampleTimeline::Run> run = ExampleProfiles::runOf(profile);
    QVERIFY(run);
    qint64 all = 0;
    const QMap<int, qint64> modelled = timeByLine(*run, QStringLiteral("%1@%2:").arg(function, file), &all);
    QVERIFY(all > 0);
    // The three lines perf sampled most are among the model's.
    QList<int> byCount = samples.keys();
    std::sort(byCount.begin(), byCount.end(), [&samples](int a, int b) { return samples.value(a) > samples.value(b); });
    for (int i = 0; i < qMin(3, int(byCount.size())); ++i)
        QVERIFY2(modelled.contains(byCount.at(i)),
                 qPrintable(QStringLiteral("line %1 holds no time of %2()").arg(byCount.at(i)).arg(function)));
    quint64 sampledThere = 0;
    for (auto it = modelled.constBegin(); it != modelled.constEnd(); ++it) {
        QVERIFY2(samples.contains(it.key()), qPrintable(QStringLiteral("line %1 perf never sampled").arg(it.key())));
        sampledThere += samples.value(it.key());
    }
    for (auto it = modelled.constBegin(); it != modelled.constEnd(); ++it) {
        const double share = double(it.value()) / double(all);
        const double sampledShare = double(samples.value(it.key())) / double(sampledThere);
        QVERIFY2(qAbs(share - sampledShare) <= 0.01,
                 qPrintable(QStringLiteral("line %1: %2 of %3(), perf %4")
                                    .arg(it.key())
                                    .arg(share)
                                    .arg(function)
                                    .arg(sampledShare)));
    }
}

void tst_ExampleModels::mmultSpreadsAsPerfSampledItsLines_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("profile");
    QTest::newRow("before") << "mmult" << "lum/frontend/screenshots/mmult_c_analysis_Ofast.lum";
    QTest::newRow("optimised") << "mmult-optimised"
                               << "lum/frontend/screenshots/mmult_c_optimize_Ofast.lum";
}

// The multiplication takes its time on the lines of mmult() in the shares
// of the samples perf found on each, every sample counted once: an
// instruction that computes with an operand in memory is of two classes,
// not two samples.
void tst_ExampleModels::mmultSpreadsAsPerfSampledItsLines()
{
    QFETCH(QString, code);
    QFETCH(QString, profile);
    QMap<int, qint64> sampled;
    qint64 samples = 0;
    for (const ExampleMachineCode::Line &line : ExampleMachineCode::of(code).lines)
        if (line.function == QLatin1String("mmult") && line.sampled > 0) {
            sampled[line.line] += line.sampled;
            samples += line.sampled;
        }
    QVERIFY2(samples > 0, qPrintable(QStringLiteral("%1: perf sampled no line of mmult()").arg(code)));
    const std::shared_ptr<const ExampleTimeline::Run> run = ExampleProfiles::runOf(profile);
    QVERIFY(run);
    qint64 time = 0;
    const QMap<int, qint64> modelled = timeByLine(*run, QStringLiteral("mmult@examples/mmult.c:"), &time);
    // Every line the model times is one perf sampled; a line of a few
    // samples may take less than a microsecond of each row, so none at all.
    for (const int line : modelled.keys())
        QVERIFY2(sampled.contains(line), qPrintable(QStringLiteral("line %1 perf never sampled").arg(line)));
    for (auto it = sampled.constBegin(); it != sampled.constEnd(); ++it) {
        const double share = double(modelled.value(it.key())) / double(time);
        const double due = double(it.value()) / double(samples);
        QVERIFY2(qAbs(share - due) <= 0.0005,
                 qPrintable(QStringLiteral("line %1: %2 of the multiplication, perf %3")
                                    .arg(it.key())
                                    .arg(share)
                                    .arg(due)));
    }
}

void tst_ExampleModels::recordedRunsAreOnTheirHost_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("profile");
    const QString shots = QStringLiteral("lum/frontend/screenshots/");
    QTest::newRow("ring") << "ring" << shots + QStringLiteral("mpicommmatrix_ring64.lum");
    QTest::newRow("p2p") << "p2p" << shots + QStringLiteral("mpicommmatrix_p2p_16p_all.lum");
    QTest::newRow("fire baseline") << "fire" << shots + QStringLiteral("mpicommmatrix_fire_baseline_16p.lum");
    QTest::newRow("fire io") << "fire" << shots + QStringLiteral("mpicommmatrix_fire_io_16p.lum");
    QTest::newRow("mmult") << "mmult" << shots + QStringLiteral("mmult_c_analysis_Ofast.lum");
    QTest::newRow("mmult optimised") << "mmult-optimised" << shots + QStringLiteral("mmult_c_optimize_Ofast.lum");
    QTest::newRow("wave") << "wave" << shots + QStringLiteral("wave_c.lum");
    QTest::newRow("caliper") << "caliper-slow"
                             << QStringLiteral("kivdocs/userguide/screenshot-src/caliper/slow_caliper.lum");
    QTest::newRow("slow, the longer run") << "slow" << QStringLiteral("examples/slow2.lum");
}

// A run of one mpirun is on the one host the recording names, of the
// cores the recording counts there, all its ranks together.
void tst_ExampleModels::recordedRunsAreOnTheirHost()
{
    QFETCH(QString, program);
    QFETCH(QString, profile);
    RecordedProgram read;
    const QString error = readProgram(program, &read);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const ExampleRecording::Recording &recording = *read.recording;
    QCOMPARE(recording.hosts(), 1);
    const int physical = recording.physicalCores();
    const int logical = recording.logicalCores();
    QVERIFY(physical > 0 && logical >= physical);
    QString why;
    const std::optional<ExampleProfiles::Made> made = ExampleProfiles::madeOf(profile, QString(), &why);
    QVERIFY2(made, qPrintable(why));
    const int ranks = int(recording.run().ranks.size());
    QCOMPARE(made->options.ranks, ranks);
    QCOMPARE(made->options.nodes, 1);
    QCOMPARE(made->options.ranksPerHost, ranks);
    QCOMPARE(made->options.physicalCoresPerNode, physical);
    QCOMPARE(made->options.logicalCoresPerNode, logical);
}

void tst_ExampleModels::advisorRunsAreOnTheNodesOfTheirAffinity_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("profile");
    const QString shots = QStringLiteral("lum/frontend/screenshots/");
    QTest::newRow("slow") << "slow" << QStringLiteral("examples/slow.lum");
    QTest::newRow("wave_openmp") << "wave_openmp" << shots + QStringLiteral("wave_openmp.lum");
    for (int example = 1; example <= 3; ++example)
        QTest::addRow("worked example %d", example)
                << "wave_openmp" << shots + QStringLiteral("threadaffinityexample%1.lum").arg(example);
}

// A profile whose advisor shows ranks on nodes puts its samples' ranks on
// hosts as its thread-affinity data puts them on nodes, so that its summary
// counts those nodes.
void tst_ExampleModels::advisorRunsAreOnTheNodesOfTheirAffinity()
{
    QFETCH(QString, program);
    QFETCH(QString, profile);
    RecordedProgram read;
    const QString error = readProgram(program, &read);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QString why;
    const std::optional<ExampleProfiles::Made> made = ExampleProfiles::madeOf(profile, QString(), &why);
    QVERIFY2(made, qPrintable(why));
    const ProfileGenerator::Options &options = made->options;
    QVERIFY(made->complete);
    const std::unique_ptr<ProfilerData> written = ProfileGenerator::profile(options);
    made->complete(*written);
    QVERIFY(written->hasThreadAffinityData());
    QSet<QSet<int>> nodes;
    for (const ThreadAffinitySnapshot &snapshot : written->threadAffinityData().snapshots())
        for (const ThreadAffinityExemplar &exemplar : snapshot.exemplars()) {
            QSet<int> ranks;
            for (const ThreadAffinityProcessData &process : exemplar.processes())
                ranks.insert(process.rank());
            nodes.insert(ranks);
        }
    // The hosts the samples put the ranks on.
    QSet<QSet<int>> hosts;
    for (const auto &[first, last] : ProfileGenerator::hosts(options)) {
        QSet<int> ranks;
        for (int r = first; r < last; ++r)
            ranks.insert(r);
        hosts.insert(ranks);
    }
    QCOMPARE(hosts, nodes);
    QCOMPARE(options.nodes, int(nodes.size()));
}

QTEST_GUILESS_MAIN(tst_ExampleModels)
#include "tst_examplemodels.moc"
