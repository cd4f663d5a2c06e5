#pragma once

// Profiles for tests and benchmarks beyond those ProfileGenerator makes:
// read back through our own reader, and large documents of realistic runs.

#include "exampleprofiles/profilegenerator.h"
#include "testing/samplerdouble.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <QXmlStreamReader>

#include <memory>

namespace ProfileGenerator {

// The profile as our writer saves it and our reader reads it back, with
// the document's file version set to `fileVersion` when it is not 0; null
// when the reader refuses it (the error text in `error`).
inline std::unique_ptr<ProfilerData> readBack(const ProfilerData &profile, int fileVersion = 0,
                                              QString *error = nullptr)
{
    QByteArray document = profile.toXml(ProfilerData::WriteSavedProfile);
    if (fileVersion != 0) {
        const QByteArray attribute = "lum_file_version=\"";
        const int at = document.indexOf(attribute);
        const int end = document.indexOf('"', at + attribute.size());
        if (at >= 0 && end > at)
            document.replace(at + attribute.size(), end - at - attribute.size(),
                             QByteArray::number(fileVersion));
    }
    auto result = std::make_unique<ProfilerData>();
    QXmlStreamReader reader(document);
    if (!result->readXml(reader, error, nullptr))
        return nullptr;
    return result;
}

// ---- Large profile documents ----
// A run as a cluster job gives it: ranks on hosts of 16, two threads each,
// stacks drawn from `paths` distinct call paths that share their outer
// frames, one per-sample metric and line metrics on every line.
inline Options realisticRun(int samples, int ranks, int paths = 48, quint32 seed = 7)
{
    Options options;
    options.samples = samples;
    options.ranks = ranks;
    options.ranksPerHost = 16;
    options.threadsPerRank = 2;
    options.sleepingEvery = 5;
    QRandomGenerator random(seed);
    SamplerDouble::StackSource source(paths, 10, &random);
    options.stacks.clear();
    // Sources in a project tree, as compilers record them.
    for (QString path : source.paths()) {
        path.replace(QStringLiteral("@src"), QStringLiteral("@/scratch/project/solver/src/module"));
        options.stacks.append(QStringLiteral("main@/scratch/project/solver/src/main.c:12;") + path
                              + QStringLiteral(";MPI_Recv!libmpi.so.12"));
    }
    // Instruction counts differ from sample to sample and line to line.
    options.lineMetricValue = [](int sample, int line) {
        return qint64((quint64(sample + 1) * 2654435761u + quint64(line) * 40503u) % 9000000u)
            + 1000;
    };
    options.value = [](int sample, int rank) {
        return qint64((quint64(sample + 3) * 2246822519u + quint64(rank) * 3266489917u) % 65536u);
    };
    options.specials = {{QStringLiteral("main"), BaseLUMPSVModelItem::Main}};
    options.sampleMetrics = QStringList {QStringLiteral("num_bytes")};
    options.lineMetrics = QStringList {QStringLiteral("cpu_instructions")};
    return options;
}

// The document of the options' profile with its samples repeated, in order,
// until it holds at least `bytes` bytes (never fewer samples than the
// options'), "numSamples" counting them all. The samples are made once and
// their text copied, so that a gigabyte takes seconds. The count of samples
// goes to `sampleCount` when given.
inline QByteArray largeDocument(const Options &options, qint64 bytes, int *sampleCount = nullptr)
{
    const QByteArray small = profile(options)->toXml(ProfilerData::WriteGatheredRun);
    const QByteArray open = "<allsamples>";
    const int from = small.indexOf(open) + open.size();
    // The samples end where the line of the closing tag begins.
    const int to = small.lastIndexOf('\n', small.indexOf("</allsamples>"));
    const QByteArray block = small.mid(from, to - from);
    const qint64 rest = small.size() - block.size();
    const qint64 repeats = qMax<qint64>(1, (bytes - rest + block.size() - 1) / qMax(1, block.size()));
    const int count = int(repeats * options.samples);
    QByteArray head = small.left(from);
    head.replace("numSamples=\"" + QByteArray::number(options.samples) + "\"",
                 "numSamples=\"" + QByteArray::number(count) + "\"");
    QByteArray result;
    result.reserve(int(head.size() + repeats * block.size() + small.size() - to));
    result += head;
    for (qint64 i = 0; i < repeats; ++i)
        result += block;
    result += small.mid(to);
    if (sampleCount)
        *sampleCount = count;
    return result;
}

} // namespace ProfileGenerator
