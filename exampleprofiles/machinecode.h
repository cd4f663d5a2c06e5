#pragma once

// What a build of an example program holds for each line of its source, as
// scripts/record-machine-code recorded it in testing/machinecode/: the
// classes of the instructions objdump shows for the line, and for a
// program run under perf the samples perf found on them, with what the run
// printed. The profiles' line splits and instruction mixes are read off it.

#include <QFile>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include <cmath>
#include <optional>

#ifndef STRIX_EXAMPLE_SOURCES
#error "STRIX_EXAMPLE_SOURCES names the directory of the example sources"
#endif

namespace ExampleMachineCode {

// The recordings' folder.
inline QString directory()
{
    return QStringLiteral(STRIX_EXAMPLE_SOURCES "/../machinecode");
}

// The classes the recordings count instructions in, in the order of the
// profiles' instruction mixes.
inline const QStringList &classes()
{
    static const QStringList ids {QStringLiteral("instr_scalar_fp"), QStringLiteral("instr_vector_fp"),
                                  QStringLiteral("instr_scalar_int"), QStringLiteral("instr_vector_int"),
                                  QStringLiteral("instr_mem"), QStringLiteral("instr_branch"),
                                  QStringLiteral("instr_other")};
    return ids;
}

struct Line
{
    QString function;
    int line = 0;
    // Each class's instructions (a memory access counted beside the class
    // of an instruction that computes with an operand in memory).
    QHash<QString, qint64> operations;
    // The samples perf found on the line's instructions, by class (an
    // instruction that computes with an operand in memory gives its samples
    // to both its classes).
    QHash<QString, qint64> samples;
    // The samples perf found on the line's instructions, each once.
    qint64 sampled = 0;
};

struct Recording
{
    QString name;
    QString builtWith;
    QString runWith;
    QStringList printed;
    QList<Line> lines;
    qint64 samplesElsewhere = 0;

    // The share of each of the classes, in their order, of the line's
    // samples (its instructions when `sampled` is false), in whichever
    // function its code lies; empty for a line that has none.
    QVector<double> mix(int line, const QStringList &classes, bool sampled) const
    {
        QHash<QString, qint64> counts;
        for (const Line &entry : lines)
            if (entry.line == line)
                for (auto it = (sampled ? entry.samples : entry.operations).constBegin();
                     it != (sampled ? entry.samples : entry.operations).constEnd(); ++it)
                    counts[it.key()] += it.value();
        qint64 total = 0;
        for (const QString &kind : classes)
            total += counts.value(kind);
        if (total <= 0)
            return {};
        QVector<double> shares;
        for (const QString &kind : classes)
            shares << double(counts.value(kind)) / double(total);
        return shares;
    }

    // mix() of every line the recording holds, by line: each line's mix
    // made once, for models that ask for a line's many times.
    QHash<int, QVector<double>> mixes(const QStringList &classes, bool sampled) const
    {
        QHash<int, QVector<double>> byLine;
        for (const Line &entry : lines)
            if (!byLine.contains(entry.line))
                byLine.insert(entry.line, mix(entry.line, classes, sampled));
        return byLine;
    }

    // The samples perf found on all the program's own lines, by class.
    QHash<QString, qint64> allSamples() const
    {
        QHash<QString, qint64> counts;
        for (const Line &entry : lines)
            for (auto it = entry.samples.constBegin(); it != entry.samples.constEnd(); ++it)
                counts[it.key()] += it.value();
        return counts;
    }

    // The samples perf found on the lines of the function, by line, each
    // sample once.
    QList<QPair<int, qint64>> samplesOf(const QString &function) const
    {
        QList<QPair<int, qint64>> found;
        for (const Line &entry : lines)
            if (entry.function == function && entry.sampled > 0)
                found << qMakePair(entry.line, entry.sampled);
        return found;
    }
};

// Reads the recording of that name; nothing, and why, when it cannot.
inline std::optional<Recording> read(const QString &name, QString *error)
{
    QFile file(directory() + QLatin1Char('/') + name + QStringLiteral(".txt"));
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1: %2: run scripts/record-machine-code")
                         .arg(file.fileName(), file.errorString());
        return std::nullopt;
    }
    Recording recording;
    recording.name = name;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const QString &text = lines.at(i);
        if (text.isEmpty() || text.startsWith(QLatin1Char('#')))
            continue;
        const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QString kind = words.value(0);
        const QString rest = text.section(QLatin1Char(' '), 1);
        const auto fail = [&](const QString &why) {
            *error = QStringLiteral("%1:%2: %3: %4").arg(file.fileName()).arg(i + 1).arg(why, text);
            return std::nullopt;
        };
        if (kind == QLatin1String("built_with")) {
            recording.builtWith = rest;
        } else if (kind == QLatin1String("run_with")) {
            recording.runWith = rest;
        } else if (kind == QLatin1String("stdout")) {
            recording.printed << text.mid(7);
        } else if (kind == QLatin1String("samples_elsewhere")) {
            recording.samplesElsewhere = words.value(1).toLongLong();
        } else if (kind == QLatin1String("line")) {
            // line L function F operations|samples CLASS N ...
            // line L function F sampled N
            bool ok = false;
            const int number = words.value(1).toInt(&ok);
            const bool sampled = words.value(4) == QLatin1String("samples");
            const bool total = words.value(4) == QLatin1String("sampled");
            if (!ok || words.value(2) != QLatin1String("function")
                || (total ? words.size() != 6 : words.size() % 2 != 1)
                || (!sampled && !total && words.value(4) != QLatin1String("operations")))
                return fail(QStringLiteral("not a line's classes"));
            Line *entry = nullptr;
            for (Line &known : recording.lines)
                if (known.line == number && known.function == words.value(3))
                    entry = &known;
            if (!entry) {
                recording.lines << Line {words.value(3), number, {}, {}, 0};
                entry = &recording.lines.last();
            }
            if (total) {
                entry->sampled = words.at(5).toLongLong(&ok);
                if (!ok || entry->sampled < 0)
                    return fail(QStringLiteral("not a count"));
                continue;
            }
            for (int k = 5; k + 1 < words.size(); k += 2) {
                const qint64 count = words.at(k + 1).toLongLong(&ok);
                if (!ok || count < 0)
                    return fail(QStringLiteral("not a count"));
                (sampled ? entry->samples : entry->operations).insert(words.at(k), count);
            }
        }
    }
    // A recording of before the totals split its lines by the classes'
    // counts, which count some samples twice.
    for (const Line &entry : qAsConst(recording.lines))
        if (!entry.samples.isEmpty() && entry.sampled == 0) {
            *error = QStringLiteral("%1: line %2 of %3 has samples but no total: run "
                                    "scripts/record-machine-code %4")
                             .arg(file.fileName())
                             .arg(entry.line)
                             .arg(entry.function, name);
            return std::nullopt;
        }
    return recording;
}

// The recording of that name, or none (no lines) when it cannot be read:
// the profiles' tests then find its lines missing.
inline Recording of(const QString &name)
{
    QString error;
    std::optional<Recording> recording = read(name, &error);
    if (recording)
        return *recording;
    Recording none;
    none.name = name;
    return none;
}

} // namespace ExampleMachineCode

namespace ExampleMachineCode {

// How many of a node's `hits` on a line count class k of the line's mix:
// the classes share the hits by their cumulative shares, offset by a phase
// that moves on with each sample, so that over the samples each class gets
// its share while the classes of a node add up to its hits.
inline qint64 hitsOfClass(const QVector<double> &mix, int k, quint64 hits, int sample)
{
    if (k < 0 || k >= mix.size())
        return 0;
    const double phase = std::fmod(double(sample) * 0.6180339887498949, 1.0);
    double before = 0;
    for (int j = 0; j < k; ++j)
        before += mix.at(j);
    // The last class ends the whole, whatever the shares' rounding.
    const double end = k + 1 == mix.size() ? 1.0 : before + mix.at(k);
    const double n = double(hits);
    return qint64(std::floor(end * n + phase) - std::floor(before * n + phase));
}

} // namespace ExampleMachineCode
