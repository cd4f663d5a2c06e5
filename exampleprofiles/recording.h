#pragma once

// The recordings scripts/measure-examples makes of the example programs'
// runs (testing/exampleruns/<name>.txt, whose head says what each line
// holds): the machine, the source and its commands, and for every command
// run its exit, what it printed, and the figures of its processes, each
// MPI rank's calls among them. The one reader of them, for the models that
// take their lengths from them and the tests that hold the models to them.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

#ifndef STRIX_EXAMPLE_RUNS
#error "STRIX_EXAMPLE_RUNS names the directory of the example programs' recordings"
#endif

namespace ExampleRecording {

// What a rank's calls of one MPI function took over the run.
struct Calls
{
    quint64 calls = 0;
    quint64 bytesSent = 0;
    quint64 bytesReceived = 0;
    double seconds = 0;
    double longestSeconds = 0;
};

// A rank's point-to-point sends to one other rank.
struct Sends
{
    quint64 calls = 0;
    quint64 bytes = 0;
    double seconds = 0;
};

// The figures of a process: of an MPI rank from MPI_Init's entry to
// MPI_Finalize's return, of another program over its whole run.
struct Process
{
    double wallSeconds = 0;
    qint64 peakRssKb = 0;
    quint64 readBytes = 0;
    quint64 writeBytes = 0;
    // An MPI rank's alone: the ranks of its run, its time from the
    // process's start and when it entered MPI_Init, its calls by function
    // and its sends by partner.
    int ranks = 0;
    double fromStartSeconds = 0;
    double initAtSeconds = 0;
    QMap<QString, Calls> calls;
    QMap<int, Sends> sendsTo;
};

// perf's samples of the built program on one line of its source, in one
// function.
struct LineSamples
{
    QString function;
    int line = 0;
    quint64 samples = 0;
};

struct Command
{
    QString line;
    int exitCode = -1;
    // The command's length and its largest process's peak, as the
    // recording's tool for a whole command measured them.
    double elapsedSeconds = 0;
    qint64 peakRssKb = 0;
    // What it printed, in order: each line and whether on standard error.
    QList<QPair<QString, bool>> output;
    // The ranks of an MPI run by number, or the one process of another.
    QMap<int, Process> ranks;
    std::optional<Process> process;
    // Where perf found the built program (of a program perf sampled), by
    // the file of its source the line is in.
    QMap<QString, QList<LineSamples>> lines;

    // The samples of the function on each line of that file, by line.
    QMap<int, quint64> samplesOf(const QString &file, const QString &function) const
    {
        QMap<int, quint64> byLine;
        for (const LineSamples &samples : lines.value(file))
            if (samples.function == function)
                byLine[samples.line] += samples.samples;
        return byLine;
    }

    // The lines from `first` to `last` of the file that perf sampled in
    // any of the functions (a function the build inlined is sampled in its
    // caller's name), each with its share of their samples, in line
    // order: lines below `least` of them left out, the rest summing to 1.
    // None where perf sampled none there.
    QList<QPair<int, double>> lineShares(const QString &file, const QStringList &functions,
                                         int first, int last, double least = 0) const
    {
        QMap<int, quint64> byLine;
        for (const QString &function : functions) {
            const QMap<int, quint64> sampled = samplesOf(file, function);
            for (auto it = sampled.constBegin(); it != sampled.constEnd(); ++it)
                if (it.key() >= first && it.key() <= last)
                    byLine[it.key()] += it.value();
        }
        quint64 all = 0;
        for (const quint64 count : qAsConst(byLine))
            all += count;
        quint64 kept = 0;
        for (const quint64 count : qAsConst(byLine))
            if (double(count) >= least * double(all))
                kept += count;
        QList<QPair<int, double>> shares;
        for (auto it = byLine.constBegin(); it != byLine.constEnd(); ++it)
            if (kept && double(it.value()) >= least * double(all))
                shares << qMakePair(it.key(), double(it.value()) / double(kept));
        return shares;
    }

    QStringList printed(bool error) const
    {
        QStringList lines;
        for (const auto &[text, onError] : output)
            if (onError == error)
                lines << text;
        return lines;
    }
};

struct Recording
{
    QString name;
    // What the machine was ("nproc", "load", "mpi"...), by its word.
    QMap<QString, QString> machine;
    // The source below the examples' root, and its git blob when measured.
    QString source;
    QString blob;
    QString builtWith;
    QString runWith;
    QList<Command> commands;

    // The first command's, the one an MPI program's recording holds.
    const Command &run() const { return commands.constFirst(); }

    // The command run as that line (its preloads left out, as the source's
    // and the pictures' commands give it); null for none.
    const Command *commandOf(const QString &line) const
    {
        for (const Command &command : commands)
            if (withoutPreload(command.line) == line.simplified())
                return &command;
        return nullptr;
    }

    // A command as run, without the preload the measuring added.
    static QString withoutPreload(const QString &line)
    {
        QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (int i = 0; i < words.size(); ++i) {
            if (words.at(i) == QLatin1String("-x") && i + 1 < words.size()
                && words.at(i + 1).startsWith(QLatin1String("LD_PRELOAD="))) {
                words.removeAt(i + 1);
                words.removeAt(i);
                --i;
            } else if (words.at(i).startsWith(QLatin1String("LD_PRELOAD="))) {
                words.removeAt(i);
                --i;
            }
        }
        return words.join(QLatin1Char(' '));
    }

    // The host the commands ran on, as the recording gives it: how many
    // there were and the cores of each; 0 where it does not say.
    int hosts() const { return machine.value(QStringLiteral("hosts")).toInt(); }
    int physicalCores() const { return machine.value(QStringLiteral("physical_cores")).toInt(); }
    int logicalCores() const { return machine.value(QStringLiteral("logical_cores")).toInt(); }
};

// Seconds in whole microseconds, as the models count them.
inline qint64 microseconds(double seconds)
{
    return qRound64(seconds * 1e6);
}

// The mean over the ranks of the command of the seconds their calls of the
// function took (of those that made them; 0 when none did).
inline double meanSeconds(const Command &command, const QString &function)
{
    double sum = 0;
    int ranks = 0;
    for (const Process &rank : command.ranks) {
        const auto calls = rank.calls.constFind(function);
        if (calls == rank.calls.constEnd())
            continue;
        sum += calls->seconds;
        ++ranks;
    }
    return ranks ? sum / ranks : 0;
}

// The same in whole microseconds.
inline qint64 meanMicroseconds(const Command &command, const QString &function)
{
    return microseconds(meanSeconds(command, function));
}

// The mean over the ranks of their time from MPI_Init's entry to
// MPI_Finalize's return.
inline double meanWallSeconds(const Command &command)
{
    double sum = 0;
    for (const Process &rank : command.ranks)
        sum += rank.wallSeconds;
    return command.ranks.isEmpty() ? 0 : sum / command.ranks.size();
}

// The name-value pairs after a line's first words; false when they do not
// pair up.
inline bool pairs(const QStringList &words, int from, QMap<QString, QString> *values)
{
    if ((words.size() - from) % 2 != 0)
        return false;
    for (int i = from; i < words.size(); i += 2)
        values->insert(words.at(i), words.at(i + 1));
    return true;
}

// The recording's text read; nothing, and why in `error`, for a text that
// is not one (a line of no known kind, a figure missing or not a number, a
// command's lines before its "command" line).
inline std::optional<Recording> parse(const QString &name, const QString &text, QString *error)
{
    Recording recording;
    recording.name = name;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const auto fail = [&](const QString &why) {
            *error = QStringLiteral("%1:%2: %3: %4").arg(name).arg(i + 1).arg(why, line);
            return std::nullopt;
        };
        const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QString kind = words.value(0);
        const QString rest = line.section(QLatin1Char(' '), 1);
        if (kind == QLatin1String("machine")) {
            recording.machine.insert(words.value(1), line.section(QLatin1Char(' '), 2));
            continue;
        }
        if (kind == QLatin1String("source")) {
            recording.source = words.value(1);
            recording.blob = words.value(2);
            continue;
        }
        if (kind == QLatin1String("built_with")) {
            recording.builtWith = rest;
            continue;
        }
        if (kind == QLatin1String("run_with")) {
            recording.runWith = rest;
            continue;
        }
        if (kind == QLatin1String("command")) {
            Command command;
            command.line = line.section(QLatin1Char(' '), 2);
            recording.commands << command;
            continue;
        }
        if (recording.commands.isEmpty())
            return fail(QStringLiteral("a figure of no command"));
        Command &command = recording.commands.last();
        if (kind == QLatin1String("stdout") || kind == QLatin1String("stderr")) {
            command.output << qMakePair(line.mid(7), kind == QLatin1String("stderr"));
            continue;
        }
        if (kind == QLatin1String("exit")) {
            bool ok = false;
            command.exitCode = words.value(1).toInt(&ok);
            if (!ok)
                return fail(QStringLiteral("not an exit code"));
            continue;
        }
        if (kind == QLatin1String("line")) {
            // line FUNCTION FILE:LINE samples N
            const QString where = words.value(2);
            const int colon = where.lastIndexOf(QLatin1Char(':'));
            bool lineRead = false;
            bool countRead = false;
            LineSamples samples;
            samples.function = words.value(1);
            samples.line = colon > 0 ? where.mid(colon + 1).toInt(&lineRead) : 0;
            samples.samples = words.value(4).toULongLong(&countRead);
            if (words.size() != 5 || words.value(3) != QLatin1String("samples") || !lineRead
                || samples.line <= 0 || !countRead)
                return fail(QStringLiteral("not a line's samples"));
            command.lines[where.left(colon)] << samples;
            continue;
        }
        // The other lines are figures, name-value pairs after their kind
        // (and a rank's number and what the line gives of it).
        const int from = kind == QLatin1String("rank")
                ? (words.value(2) == QLatin1String("ranks") ? 2 : 4)
                : kind == QLatin1String("elapsed_s") ? 0 : 1;
        QMap<QString, QString> values;
        if (!pairs(words, from, &values))
            return fail(QStringLiteral("figures that do not pair up"));
        bool ok = true;
        const auto number = [&](const char *key) {
            bool read = false;
            const double value = values.value(QLatin1String(key)).toDouble(&read);
            ok = ok && read;
            return value;
        };
        const auto count = [&](const char *key) {
            bool read = false;
            const qlonglong value = values.value(QLatin1String(key)).toLongLong(&read);
            ok = ok && read;
            return value;
        };
        if (kind == QLatin1String("elapsed_s")) {
            command.elapsedSeconds = number("elapsed_s");
            command.peakRssKb = count("peak_rss_kb");
        } else if (kind == QLatin1String("process")) {
            Process process;
            process.wallSeconds = number("wall_s");
            process.peakRssKb = count("peak_rss_kb");
            process.readBytes = quint64(count("read_bytes"));
            process.writeBytes = quint64(count("write_bytes"));
            command.process = process;
        } else if (kind == QLatin1String("rank")) {
            bool read = false;
            const int rank = words.value(1).toInt(&read);
            if (!read || rank < 0)
                return fail(QStringLiteral("not a rank"));
            Process &process = command.ranks[rank];
            const QString what = words.value(2);
            if (what == QLatin1String("ranks")) {
                process.ranks = int(count("ranks"));
                process.wallSeconds = number("wall_s");
                process.fromStartSeconds = number("from_start_s");
                process.initAtSeconds = number("init_at_s");
                process.peakRssKb = count("peak_rss_kb");
                process.readBytes = quint64(count("read_bytes"));
                process.writeBytes = quint64(count("write_bytes"));
            } else if (what == QLatin1String("call")) {
                Calls &calls = process.calls[words.value(3)];
                calls.calls = quint64(count("calls"));
                calls.bytesSent = quint64(count("bytes_sent"));
                calls.bytesReceived = quint64(count("bytes_received"));
                calls.seconds = number("seconds");
                calls.longestSeconds = number("longest_s");
            } else if (what == QLatin1String("sends_to")) {
                Sends &sends = process.sendsTo[words.value(3).toInt(&read)];
                ok = ok && read;
                sends.calls = quint64(count("calls"));
                sends.bytes = quint64(count("bytes"));
                sends.seconds = number("seconds");
            } else {
                return fail(QStringLiteral("a rank's figure of no known kind"));
            }
        } else {
            return fail(QStringLiteral("a line of no known kind"));
        }
        if (!ok)
            return fail(QStringLiteral("a figure missing or not a number"));
    }
    if (recording.source.isEmpty() || recording.commands.isEmpty()) {
        *error = QStringLiteral("%1: no source or no command").arg(name);
        return std::nullopt;
    }
    return recording;
}

// The directory of the recordings.
inline QString directory()
{
    return QStringLiteral(STRIX_EXAMPLE_RUNS);
}

// The names of the recordings there are, in order ("ring" for ring.txt).
inline QStringList names()
{
    QStringList found;
    for (const QString &file : QDir(directory()).entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name))
        found << QFileInfo(file).completeBaseName();
    return found;
}

// The recording of that name ("ring" for ring.txt); nothing, and why, when
// it cannot be read.
inline std::optional<Recording> read(const QString &name, QString *error)
{
    QFile file(directory() + QLatin1Char('/') + name + QStringLiteral(".txt"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = QStringLiteral("%1: %2").arg(file.fileName(), file.errorString());
        return std::nullopt;
    }
    return parse(name, QString::fromUtf8(file.readAll()), error);
}

} // namespace ExampleRecording
