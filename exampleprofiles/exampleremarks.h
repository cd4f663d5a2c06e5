#pragma once

// The compiler remarks, line metrics and recorded program output of the
// example profiles whose pictures show them: the OpenMP wave example's
// remarks beside its source, the vectorization example before and after
// each of its three fixes, the instruction mix of the matrix
// multiplication's lines before and after its optimisation (read off its
// builds' machine code and perf's samples of them), and the
// hello example's standard output and error. The remarks are embedded as a
// saved profile carries them, keyed by the source's name as the profile's
// stacks give it. The vectorization and OpenMP wave examples' remarks are
// those their build commands print, recorded by scripts/record-remarks in
// testing/compilerremarks/, and its runs and the hello example's are read
// off models of runs of them made on this project's development machine.

#include "debugger/logbook/iosummary.h"
#include "profiler/samples/optimisationremark.h"
#include "exampleprofiles/commandlines.h"
#include "exampleprofiles/exampletimeline.h"
#include "exampleprofiles/machinecode.h"
#include "exampleprofiles/recording.h"
#include "exampleprofiles/profilegenerator.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QXmlStreamWriter>

#include <memory>

// The example programs' sources; the recorded remarks lie beside them in
// the source tree.
#ifndef STRIX_EXAMPLE_SOURCES
#error "STRIX_EXAMPLE_SOURCES names the directory of the example sources"
#endif

namespace ExampleRemarks {

struct Remark
{
    int line;
    RemarkKind kind;
    QString message;
    QStringList passes;
    QStringList identifiers = {};
    int column = 5;

    bool operator==(const Remark &other) const
    {
        return line == other.line && kind == other.kind && message == other.message
            && passes == other.passes && identifiers == other.identifiers
            && column == other.column;
    }
};

// A remark as the compiler printed it, for messages.
inline QString remarkText(const Remark &remark)
{
    return QStringLiteral("%1:%2 %3 %4 [%5]")
        .arg(remark.line)
        .arg(remark.column)
        .arg(OptimisationRemark::remarkKindToString(remark.kind), remark.message,
             remark.passes.join(QLatin1Char(',')));
}

// The remarks a compiler printed building a source, in the order it
// printed them. Clang's: "-Rpass" reports what a pass did, "-Rpass-missed"
// what it could not do, and "-Rpass-analysis" why. GCC's "-fopt-info":
// "optimized" what it did, "missed" what it could not do, "note" more on
// it; a line that starts with a blank goes on its message above (clang's
// such lines show the source and are left out). With a
// source name, only the remarks on that file (not those on the headers it
// includes). Other lines are left out.
inline QList<Remark> remarksOfBuild(const QString &output, const QString &sourceName = QString())
{
    static const QRegularExpression clang(
        QStringLiteral("^([^:]+):(\\d+):(\\d+): remark: (.*) \\[-Rpass(-missed|-analysis)?"
                       "(?:=([^\\]]+))?\\]$"));
    static const QRegularExpression gcc(
        QStringLiteral("^([^:]+):(\\d+):(\\d+): (optimized|missed|note): +(.*)$"));
    const QString file = QFileInfo(sourceName).fileName();
    QList<Remark> remarks;
    // Whether the line above was a GCC remark kept, which a continuation
    // adds to.
    bool kept = false;
    for (const QString &line : output.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1Char(' ')) && !line.trimmed().isEmpty()) {
            if (kept)
                remarks.last().message += QLatin1Char(' ') + line.trimmed();
            continue;
        }
        kept = false;
        RemarkKind kind = RemarkKind::Information;
        QStringList passes;
        QString message;
        QRegularExpressionMatch match = clang.match(line);
        const bool byClang = match.hasMatch();
        if (byClang) {
            const QString flag = match.captured(5);
            kind = flag.isEmpty()                    ? RemarkKind::Success
                : flag == QLatin1String("-missed") ? RemarkKind::Failed
                                                    : RemarkKind::Information;
            message = match.captured(4);
            if (!match.captured(6).isEmpty())
                passes << match.captured(6);
        } else {
            match = gcc.match(line);
            if (!match.hasMatch())
                continue;
            const QString said = match.captured(4);
            kind = said == QLatin1String("optimized") ? RemarkKind::Success
                : said == QLatin1String("missed")     ? RemarkKind::Failed
                                                      : RemarkKind::Information;
            message = match.captured(5);
        }
        if (!file.isEmpty() && QFileInfo(match.captured(1)).fileName() != file)
            continue;
        Remark remark {match.captured(2).toInt(), kind, message, passes};
        remark.column = match.captured(3).toInt();
        remarks << remark;
        kept = !byClang;
    }
    // Why a loop was not vectorised is printed at the statement that
    // stopped it, beside the loop's own remark: clang's just before "loop
    // not vectorized", GCC's just after "couldn't vectorize loop". The
    // reason stands at the loop, so that the loop's remarks say why.
    for (int i = 0; i + 1 < remarks.size(); ++i) {
        Remark &first = remarks[i];
        Remark &second = remarks[i + 1];
        if (first.kind == RemarkKind::Information && second.kind == RemarkKind::Failed
            && first.passes == second.passes
            && first.message.startsWith(QLatin1String("loop not vectorized: "))
            && second.message == QLatin1String("loop not vectorized")) {
            first.line = second.line;
            first.column = second.column;
        } else if (first.kind == RemarkKind::Failed && second.kind == RemarkKind::Failed
                   && first.message == QLatin1String("couldn't vectorize loop")
                   && second.message.startsWith(QLatin1String("not vectorized: "))) {
            second.line = first.line;
            second.column = first.column;
        }
    }
    return remarks;
}

// Builds the source in the folder with the command of its "Built with"
// line; false, and why, when it cannot or the build fails. `output` gets
// what the compiler printed.
inline bool buildWithItsCommand(const QString &sourcePath, const QString &folder, QString *output,
                                QString *error)
{
    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1: %2").arg(sourcePath, source.errorString());
        return false;
    }
    QStringList words = ExampleCommands::headerCommand(QString::fromUtf8(source.readAll()),
                                                       QStringLiteral("Built with"))
                                .split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty()) {
        *error = QStringLiteral("%1 has no \"Built with\" line").arg(sourcePath);
        return false;
    }
    const QString name = words.takeFirst();
    const QString compiler = QStandardPaths::findExecutable(name);
    // The project's scripts install the compilers: one missing fails.
    if (compiler.isEmpty()) {
        *error = QStringLiteral("needs %1: install it with scripts/install-deps").arg(name);
        return false;
    }
    const QString copy = QDir(folder).filePath(QFileInfo(sourcePath).fileName());
    QFile::remove(copy);
    if (!QFile::copy(sourcePath, copy)) {
        *error = QStringLiteral("cannot copy %1 to %2").arg(sourcePath, folder);
        return false;
    }
    QProcess build;
    build.setWorkingDirectory(folder);
    build.setProcessChannelMode(QProcess::MergedChannels);
    build.start(compiler, words);
    const bool ended = build.waitForFinished(300000);
    *output = QString::fromLocal8Bit(build.readAll());
    if (!ended || build.exitStatus() != QProcess::NormalExit || build.exitCode() != 0) {
        *error = QStringLiteral("%1 %2 failed: %3\n%4")
                     .arg(name, words.join(QLatin1Char(' ')), build.errorString(), *output);
        return false;
    }
    return true;
}

// Where scripts/record-remarks keeps what building the source printed.
inline QString recordedRemarksPath(const QString &sourceName)
{
    return QDir::cleanPath(QStringLiteral(STRIX_EXAMPLE_SOURCES "/../compilerremarks/")
                           + QFileInfo(sourceName).completeBaseName() + QStringLiteral(".txt"));
}

inline QList<Remark> recordedRemarks(const QString &sourceName)
{
    QFile file(recordedRemarksPath(sourceName));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return remarksOfBuild(QString::fromUtf8(file.readAll()), sourceName);
}

// The name of the vectorization example's source after that many of its
// fixes.
inline QString vectorizationSource(int fixes)
{
    return fixes == 0 ? QStringLiteral("vectorization.c")
                      : QStringLiteral("vectorization_fixed%1.c").arg(fixes);
}

// The remarks of the vectorization example, or of its source after that
// many of its fixes, as its build command gives them.
inline QList<Remark> vectorizationRemarks(int fixes)
{
    return recordedRemarks(vectorizationSource(fixes));
}

// The OpenMP wave example's remarks, as its build command gives them.
inline QList<Remark> waveOpenMpRemarks()
{
    return recordedRemarks(QStringLiteral("wave_openmp.c"));
}

// The "compiler_remarks" element of the remarks, as a saved profile
// writes it.
inline QByteArray remarksElement(const QString &source, const QList<Remark> &remarks)
{
    QByteArray element;
    QXmlStreamWriter writer(&element);
    writer.writeStartElement(QStringLiteral("compiler_remarks"));
    writer.writeStartElement(QStringLiteral("item"));
    writer.writeAttribute(QStringLiteral("debugPath"), source);
    for (const Remark &remark : remarks) {
        writer.writeEmptyElement(QStringLiteral("remark"));
        writer.writeAttribute(QStringLiteral("kind"), QString::number(int(remark.kind)));
        writer.writeAttribute(QStringLiteral("file"), source);
        writer.writeAttribute(QStringLiteral("line"), QString::number(remark.line));
        writer.writeAttribute(QStringLiteral("column"), QString::number(remark.column));
        writer.writeAttribute(QStringLiteral("message"), remark.message);
        writer.writeAttribute(QStringLiteral("passes"), remark.passes.join(QLatin1Char(',')));
        writer.writeAttribute(QStringLiteral("identifiers"),
                              remark.identifiers.join(QLatin1Char(',')));
    }
    writer.writeEndElement();
    writer.writeEndElement();
    return element;
}

// What the hello example prints, run with "mpirun -n 4 ./hello": every
// rank describes its test structure on standard error before it sends its
// greeting, and the root prints the greetings it receives, in rank order.
inline IOSummary helloOutput(int ranks)
{
    IOSummary summary;
    for (int rank = 0; rank < ranks; ++rank)
        summary.append(QStringLiteral("test: 1 2 three\n"), IOChannel::Stderr);
    for (int rank = 1; rank < ranks; ++rank)
        summary.append(QStringLiteral("Greetings from process %1!\n").arg(rank),
                       IOChannel::Stdout);
    return summary;
}

// The ranks of the hello example's "Run with" line.
constexpr int helloRanks = 4;

// The instruction classes of the line breakdown and their colours.
struct InstructionClass
{
    QString id;
    const char *colour;
};

inline const QList<InstructionClass> &instructionClasses()
{
    static const QList<InstructionClass> classes = [] {
        // In the order of the recordings' classes.
        const char *const colours[] = {"#4f81bd", "#9bbb59", "#8064a2", "#4bacc6",
                                       "#f79646", "#c0504d", "#7f7f7f"};
        const QStringList &ids = ExampleMachineCode::classes();
        QList<InstructionClass> made;
        for (int k = 0; k < ids.size() && k < int(sizeof colours / sizeof *colours); ++k)
            made << InstructionClass {ids.at(k), colours[k]};
        return made;
    }();
    return classes;
}

// The line metrics of the matrix multiplication's profiles, before its
// loop's optimisation or after it: each line's hits counted in the classes
// of the instructions perf found on the line in that build (recorded by
// scripts/record-machine-code: `code`, that build's recording), and each
// sample the classes' shares of all the program's own samples, in per cent.
inline void addMmultLineMetrics(ProfileGenerator::Options &options,
                                const ExampleMachineCode::Recording &code)
{
    const QStringList &ids = ExampleMachineCode::classes();
    const QHash<QString, qint64> all = code.allSamples();
    qint64 total = 0;
    for (const qint64 count : all)
        total += count;
    options.lineMetrics.clear();
    for (const QString &id : ids) {
        options.lineMetrics << id;
        options.sampleMetrics << id;
        const qint64 share = total > 0 ? qRound64(100.0 * double(all.value(id)) / double(total)) : 0;
        options.metricValues.insert(id, [share](int, int) { return share; });
    }
    options.mainThreadLineMetrics = true;
    // Every thread that a sample finds on a line counts in one of the
    // line's classes, so that the classes add up to the line's own time.
    // Asked of every node a sample finds on a line: each line's mix is made
    // once.
    const auto mixes = std::make_shared<const QHash<int, QVector<double>>>(code.mixes(ids, true));
    options.lineMetricOfSelfHits = [mixes, ids](const QString &id, int sample, int line, quint64 self) {
        return ExampleMachineCode::hitsOfClass(mixes->value(line), int(ids.indexOf(id)), self, sample);
    };
    options.catalogue = [](MetricDefinitions &definitions) {
        for (const InstructionClass &kind : instructionClasses()) {
            Metric metric(kind.id);
            metric.setDisplayName(kind.id);
            metric.setUnits(QStringLiteral("%"));
            metric.setDataType(QStringLiteral("int64"));
            metric.setGraphColour(QLatin1String(kind.colour));
            metric.setInstructionsWidgetColour(QLatin1String(kind.colour));
            definitions.addDefinition(metric);
        }
    };
}

// Puts the remarks of the source of that name into the saved document, in
// place of the empty "compiler_remarks" element our writer leaves; false
// when the document has no such element.
inline bool embed(QByteArray &document, const QString &source, const QList<Remark> &remarks)
{
    const QByteArray empty = "<compiler_remarks/>";
    const int at = document.indexOf(empty);
    if (at < 0)
        return false;
    document.replace(at, empty.size(), remarksElement(source, remarks));
    return true;
}

// How each of the vectorization example's loops shares the 50 repeats of
// a run, in microseconds of a run of each of its four builds, built with
// its "Built with" line and timed with clock_gettime around each loop in a
// scratch copy of its source (the median of three runs, clang 14.0.6, an
// otherwise idle x86-64 host): assumed, as the recording times the whole
// process only, whose run the loops share (the time outside them is below
// a millisecond). The fixes vectorise the loops, but the last two loops
// stream through arrays far larger than the caches and gain nothing: the
// vectorised scan compares indices at two a step, slower than the scalar
// loop's conditional moves, and the fixed copy stores every entry.
struct LoopTimes
{
    qint64 fill;
    qint64 reduce;
    qint64 scan;
    qint64 copy;
};

inline LoopTimes vectorizationLoopTimes(int fixes)
{
    const LoopTimes measured[] = {{421000, 380000, 224000, 271000},
                                  {422000, 179000, 225000, 273000},
                                  {422000, 179000, 304000, 277000},
                                  {421000, 188000, 305000, 388000}};
    return measured[qBound(0, fixes, 3)];
}

// A run of the vectorization example after that many fixes: one process,
// repeating its four loops 50 times, as long as its recording's process
// ran. The second fix puts a line above the second loop, so that the
// loops after it and main's lines lie a line lower.
inline ExampleTimeline::Run vectorizationRun(const ExampleRecording::Recording &recording, int fixes)
{
    using namespace ExampleTimeline;
    const QString file = vectorizationSource(fixes);
    const int shift = fixes >= 2 ? 1 : 0;
    const auto frame = [&file](const char *function, int line) {
        return QStringLiteral("%1@%2:%3").arg(QLatin1String(function), file).arg(line);
    };
    const auto called = [&frame, shift](int mainLine, const char *function, int line) {
        return frame("main", mainLine + shift) + QLatin1Char(';') + frame(function, line);
    };
    constexpr int repeats = 50;
    const LoopTimes shares = vectorizationLoopTimes(fixes);
    const qint64 parts = shares.fill + shares.reduce + shares.scan + shares.copy;
    const ExampleRecording::Command &measured = recording.run();
    const qint64 runUs = measured.process ? ExampleRecording::microseconds(measured.process->wallSeconds) : 0;
    Run run(1);
    run.recordsCalls = false;
    Thread &thread = run.processes[0].main();
    for (int r = 0; r < repeats; ++r) {
        const qint64 repeatUs = ExampleTimeline::shareOf(runUs, repeats, r);
        const qint64 fill = repeatUs * shares.fill / parts;
        const qint64 reduce = repeatUs * shares.reduce / parts;
        const qint64 scan = repeatUs * shares.scan / parts;
        thread.add(compute(frame("main", 53 + shift), fill));
        thread.add(compute(called(54, "reduce", 15), reduce));
        thread.add(compute(called(55, "scan", 37 + shift), scan));
        thread.add(compute(called(56, "copy", 44 + shift), repeatUs - fill - reduce - scan));
    }
    // Samples enough that each loop's share of them is its share of the
    // run to a few tenths of a per cent: about five a repeat, a count that
    // is no multiple of the repeats, so that the samples fall on another
    // part of each repeat.
    run.samples = 251;
    return run;
}

// A run of the hello example with "mpirun -n 4 ./hello": MPI_Init takes
// most of the run and ends on every rank at once (clock_gettime prints in
// a scratch copy of the source showed the ranks leave it within a few
// microseconds of one another), so the model gives every rank the
// recording's mean; each rank fills its tables and arrays, most of it in
// the big array, and describes its test structure; the others send their
// greeting to the root, which receives them in rank order and prints each;
// MPI_Finalize, called by the exit handler after main returns, ends the run
// together on every rank. From the recording: MPI_Init and MPI_Finalize
// (their means), every rank's sends and receives as they took (the root's
// shared out over them) and the greeting's bytes. Assumed, from those
// prints (the recording times the calls only): the fills, the description
// and the sum, about a fifth of a millisecond at -O0, and a print.
inline ExampleTimeline::Run helloRun(const ExampleRecording::Recording &recording)
{
    using namespace ExampleTimeline;
    using ExampleRecording::microseconds;
    const ExampleRecording::Command &measured = recording.run();
    const int ranks = int(measured.ranks.size());
    const QString f = QStringLiteral("main@hello.c:%1");
    const qint64 init = microseconds(ExampleRecording::meanSeconds(measured, QStringLiteral("MPI_Init")));
    const qint64 finalize
            = microseconds(ExampleRecording::meanSeconds(measured, QStringLiteral("MPI_Finalize")));
    // Microseconds.
    const qint64 fillTables = 10, fillBigArray = 150, describe = 20, sumTo = 20, print = 3;
    Run run(ranks);
    run.ranksPerHost = ranks;
    qint64 end = 0;
    for (int rank = 0; rank < ranks; ++rank) {
        Thread &thread = run.processes[rank].main();
        const ExampleRecording::Process &figures = measured.ranks[rank];
        const auto took = [&figures](const char *function) {
            return microseconds(figures.calls.value(QLatin1String(function)).seconds);
        };
        thread.add(mpi(f.arg(118) + QStringLiteral(";MPI_Init"), init, {QStringLiteral("MPI_Init")}));
        thread.add(mpi(f.arg(120) + QStringLiteral(";MPI_Comm_rank"), qMax<qint64>(1, took("MPI_Comm_rank")),
                       {QStringLiteral("MPI_Comm_rank")}));
        thread.add(mpi(f.arg(121) + QStringLiteral(";MPI_Comm_size"), qMax<qint64>(1, took("MPI_Comm_size")),
                       {QStringLiteral("MPI_Comm_size")}));
        thread.add(compute(f.arg(123) + QStringLiteral(";fill_tables@hello.c:37"), fillTables));
        thread.add(compute(f.arg(124) + QStringLiteral(";fill_big_array@hello.c:46"), fillBigArray));
        thread.add(compute(f.arg(131) + QStringLiteral(";describe@hello.c:81"), describe));
        thread.add(compute(f.arg(132) + QStringLiteral(";sum_to@hello.c:74"), sumTo));
        if (rank != 0) {
            const ExampleRecording::Calls send = figures.calls.value(QStringLiteral("MPI_Send"));
            thread.add(mpi(f.arg(141) + QStringLiteral(";MPI_Send"), took("MPI_Send"),
                           {QStringLiteral("MPI_Send"), 0, -1, send.bytesSent, 0}));
        } else {
            const ExampleRecording::Calls receives = figures.calls.value(QStringLiteral("MPI_Recv"));
            for (int source = 1; source < ranks; ++source) {
                thread.add(mpi(f.arg(144) + QStringLiteral(";MPI_Recv"),
                               shareOf(took("MPI_Recv"), ranks - 1, source - 1),
                               {QStringLiteral("MPI_Recv"), -1, source, 0,
                                receives.bytesReceived / quint64(ranks - 1)}));
                thread.add(compute(f.arg(148), print));
            }
        }
        end = qMax(end, thread.length() + finalize);
    }
    // The sampler gives a run's length in whole milliseconds.
    end = (end + 999) / 1000 * 1000;
    // After main has returned: the exit handler that ends MPI.
    for (Process &process : run.processes)
        process.main().padTo(end, mpi(QStringLiteral("exit!libc.so.6;finish@hello.c:87;MPI_Finalize"),
                                      0, {QStringLiteral("MPI_Finalize")}));
    run.samples = 100;
    return run;
}

} // namespace ExampleRemarks
