#pragma once

// Samples and merged call trees written as compact text, for tests and
// benchmarks that need real Samples and the real merged tree.
//
// One line per group of sampled threads that share a call path, outermost
// frame first, and how many threads of each kind stood there:
//   "main>solve>MPI_Send ac=3 sc=1 am=1 sm=0 fp=ff"
// ac/sc: active and sleeping threads counted as cores; am/sm: active and
// sleeping main threads; fp: the footprint hash (hex) of those threads.
// Frames are as in StackText ("name@file:line"), "%library" after a frame
// gives its library ("solve@s.c:3%libsolver.so"), and "#kind" after that
// its special kind by its text ("worker#thread"). Counts left out
// are 0. The threads are counted into the tree the way the sampler's
// per-host merge does it (LUMPSVModelItem::mergeThreadIntoModel), so every
// frame counts the threads below it and the innermost frame the footprint.
//
// A merged tree dumps as one line per node, two blanks of indent per level:
//   "solve cores=4/1 self=0/0 main=1/0 samples=0,1 fp=ff:3/1"
// cores and main: active/sleeping totals; self: the cores self hits;
// samples: the sample numbers with cores or main-thread hits; fp: the
// per-footprint cores hits summed over the samples (only when there are
// any). A kind is written as "#kind" after the function name.

#include "profiler/categories/multisamplepsvmodelitem.h"
#include "profiler/samples/footprintshashtable.h"
#include "profiler/samples/lumpsvmodelitem.h"
#include "profiler/samples/sample.h"

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <memory>

namespace SamplesText {

// The samples' text as the profile writer's stream writer gives it: auto-
// formatted, standing after an element inside <profile><allsamples>, encoded
// at the end. Null when the writer reports an error.
inline QByteArray streamWritten(const QList<const Sample *> &samples)
{
    QString text;
    QXmlStreamWriter writer(&text);
    writer.setAutoFormatting(true);
    writer.writeStartElement(QStringLiteral("profile"));
    writer.writeStartElement(QStringLiteral("allsamples"));
    writer.writeStartElement(QStringLiteral("s"));
    writer.writeEndElement();
    const int start = text.size();
    for (const Sample *sample : samples)
        sample->writeXml(writer);
    if (writer.hasError())
        return QByteArray();
    return QStringView(text).mid(start).toUtf8();
}

inline Position frame(const QString &text)
{
    const int at = text.indexOf(QLatin1Char('@'));
    if (at < 0)
        return Position(text);
    const QString place = text.mid(at + 1);
    const int colon = place.lastIndexOf(QLatin1Char(':'));
    bool ok = false;
    const int line = colon < 0 ? 0 : place.midRef(colon + 1).toInt(&ok);
    if (!ok)
        return Position(text.left(at), place, 0, 0, 0);
    return Position(text.left(at), place.left(colon), line, 0, 0);
}

// Counts the threads of one line into the tree.
inline void addLine(LUMPSVModelItem &tree, const QString &line)
{
    const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QStringList path;
    QMap<QString, quint64> counts;
    quint64 footprint = 0;
    for (const QString &word : words) {
        const int eq = word.indexOf(QLatin1Char('='));
        const QString key = eq < 0 ? QString() : word.left(eq);
        if (key == QLatin1String("fp")) {
            footprint = word.midRef(eq + 1).toULongLong(nullptr, 16);
        } else if (key == QLatin1String("ac") || key == QLatin1String("sc")
                   || key == QLatin1String("am") || key == QLatin1String("sm")) {
            counts[key] = word.midRef(eq + 1).toULongLong();
        } else {
            path.append(word);
        }
    }
    // The thread's own chain: a root standing for the thread, then the frames.
    LUMPSVModelItem thread;
    LUMPSVModelItem *last = &thread;
    for (const QString &text :
         path.join(QLatin1Char(' ')).split(QLatin1Char('>'), Qt::SkipEmptyParts)) {
        const int hash = text.lastIndexOf(QLatin1Char('#'));
        const QString place = hash < 0 ? text : text.left(hash);
        const int percent = place.indexOf(QLatin1Char('%'));
        auto *node = new LUMPSVModelItem(last, frame(percent < 0 ? place : place.left(percent)),
                                         percent < 0 ? QString() : place.mid(percent + 1));
        if (hash >= 0)
            node->setSpecial(BaseLUMPSVModelItem::specialFromString(text.mid(hash + 1)));
        last = node;
    }
    const struct
    {
        const char *key;
        CoreStatus status;
        bool mainThread;
    } kinds[] = {{"ac", CoreStatus::Active, false},
                 {"sc", CoreStatus::Sleeping, false},
                 {"am", CoreStatus::Active, true},
                 {"sm", CoreStatus::Sleeping, true}};
    for (const auto &kind : kinds) {
        for (quint64 i = 0, n = counts.value(QLatin1String(kind.key)); i < n; ++i)
            tree.mergeThreadIntoModel(&thread, kind.status, kind.mainThread, footprint);
    }
}

// A sample's call tree from its lines.
inline std::unique_ptr<LUMPSVModelItem> tree(const QStringList &lines)
{
    std::unique_ptr<LUMPSVModelItem> root(new LUMPSVModelItem);
    for (const QString &line : lines)
        addLine(*root, line);
    return root;
}

// A real Sample whose call tree holds the lines.
inline std::unique_ptr<Sample> sample(const QStringList &lines)
{
    std::unique_ptr<Sample> result(new Sample);
    for (const QString &line : lines)
        addLine(*result->psv(), line);
    return result;
}

// One sample per entry, each entry's lines separated by '\n', made of its
// lines by `make`; `owner` keeps them.
template<typename Make>
QList<Sample *> samplesMadeBy(const QStringList &perSample, std::vector<std::unique_ptr<Sample>> &owner,
                              Make make)
{
    QList<Sample *> list;
    for (const QString &text : perSample) {
        owner.push_back(make(text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)));
        list.append(owner.back().get());
    }
    return list;
}

// One sample per entry, each entry's lines separated by '\n'.
inline QList<Sample *> samples(const QStringList &perSample,
                               std::vector<std::unique_ptr<Sample>> &owner)
{
    return samplesMadeBy(perSample, owner, [](const QStringList &lines) { return sample(lines); });
}

// A footprint table holding exactly the given hashes and label sequences,
// read by the table's own reader.
inline FootprintsHashTable footprints(const QList<QPair<quint64, QStringList>> &entries)
{
    QString xml;
    QXmlStreamWriter writer(&xml);
    writer.writeStartElement(QStringLiteral("footprints_hash_table"));
    writer.writeAttribute(QStringLiteral("num_entries"), QString::number(entries.size()));
    for (const auto &entry : entries) {
        writer.writeStartElement(QStringLiteral("footprint_hash_entry"));
        writer.writeAttribute(QStringLiteral("hash"), QString::number(entry.first, 16));
        writer.writeAttribute(QStringLiteral("num_entries"), QString::number(entry.second.size()));
        for (const QString &label : entry.second) {
            writer.writeStartElement(QStringLiteral("label"));
            writer.writeAttribute(QStringLiteral("name"), label);
        }
        for (int i = 0; i < entry.second.size(); ++i)
            writer.writeEndElement();
        writer.writeEndElement();
    }
    writer.writeEndElement();
    FootprintsHashTable table;
    QXmlStreamReader reader(xml);
    if (reader.readNextStartElement())
        table.readXml(reader, nullptr);
    return table;
}

// The node of a merged tree at a path of function names below the root
// ("main>solve"); a missing node ends the test program.
inline MultiSamplePSVModelItem &nodeAt(const MultiSamplePSVModelItem &root, const QString &path)
{
    const PSVModelItem *at = &root;
    for (const QString &name : path.split(QLatin1Char('>'))) {
        const PSVModelItem *found = nullptr;
        for (int i = 0; i < at->childCount() && !found; ++i) {
            if (at->childAt(i)->position().function == name)
                found = at->childAt(i);
        }
        if (!found)
            qFatal("no node %s", qPrintable(path));
        at = found;
    }
    return *const_cast<MultiSamplePSVModelItem *>(static_cast<const MultiSamplePSVModelItem *>(at));
}

inline QString nodeLine(const MultiSamplePSVModelItem &node)
{
    const HitCounts &cores = node.unscaledHitCounts(DataScope::Threads);
    const HitCounts &main = node.unscaledHitCounts(DataScope::MainThreadOnly);
    QString text = node.position().function;
    if (node.isSpecial())
        text += QLatin1Char('#') + BaseLUMPSVModelItem::specialToString(node.specialType());
    text += QStringLiteral(" cores=%1/%2 self=%3/%4 main=%5/%6")
                .arg(cores.mActiveSelfAndChildHits.sum())
                .arg(cores.mSleepingSelfAndChildHits.sum())
                .arg(cores.activeSelfHits)
                .arg(cores.sleepingSelfHits)
                .arg(main.mActiveSelfAndChildHits.sum())
                .arg(main.mSleepingSelfAndChildHits.sum());
    QSet<int> numbers;
    for (const DataScope::Enum scope : {DataScope::Threads, DataScope::MainThreadOnly}) {
        const SparseArray<SampleHitCounts> &array = node.unscaledPerSampleHitCounts(scope);
        for (auto it = array.constBegin(); it != array.constEnd(); ++it)
            numbers.insert(it.index());
    }
    QList<int> sorted = numbers.values();
    std::sort(sorted.begin(), sorted.end());
    QStringList list;
    for (int n : sorted)
        list.append(QString::number(n));
    text += QStringLiteral(" samples=") + list.join(QLatin1Char(','));
    QMap<QString, QPair<qint64, qint64>> footprints;
    const SparseArray<HitCounts> &fp = node.unscaledPerSampleFootprints(DataScope::Threads);
    for (auto it = fp.constBegin(); it != fp.constEnd(); ++it) {
        for (const auto &entry : it->mActiveSelfAndChildHits)
            footprints[entry.category.debugString()].first += entry.value;
        for (const auto &entry : it->mSleepingSelfAndChildHits)
            footprints[entry.category.debugString()].second += entry.value;
    }
    for (auto it = footprints.constBegin(); it != footprints.constEnd(); ++it)
        text += QStringLiteral(" fp=%1:%2/%3").arg(it.key()).arg(it->first).arg(it->second);
    return text;
}

// The subtree below a node of a merged tree of that kind (the node itself
// left out), depth first in child order: a line a node as `line` writes
// it, two blanks of indent a level.
template<typename Node, typename Line>
QString dumpOf(const Node &root, Line line)
{
    QStringList lines;
    QVector<QPair<const Node *, int>> work;
    for (int i = root.childCount() - 1; i >= 0; --i)
        work.append({static_cast<const Node *>(root.childAt(i)), 0});
    while (!work.isEmpty()) {
        const auto [node, depth] = work.takeLast();
        lines.append(QString(depth * 2, QLatin1Char(' ')) + line(*node));
        for (int i = node->childCount() - 1; i >= 0; --i)
            work.append({static_cast<const Node *>(node->childAt(i)), depth + 1});
    }
    return lines.join(QLatin1Char('\n'));
}

// The merged subtree below a node (the node itself left out), depth first
// in child order.
inline QString dump(const MultiSamplePSVModelItem &root)
{
    return dumpOf(root, [](const MultiSamplePSVModelItem &node) { return nodeLine(node); });
}

} // namespace SamplesText

// ---- GPU kernel trees ----
// A sample's GPU tree as compact text, one line per sampled path, outermost
// frame first ("<unknown>" may be a frame's name), and the stall counts by
// their XML names:
//   "/opt/app/solver>saxpy>saxpy@k.cu:12 mem_dep=3 sync=1"
// The first frame is the program, the second the kernel and deeper frames
// plain source lines, unless "#kind" follows a frame ("#program", "#cuda",
// "#insignificant"; "#" alone for none). The counts are added to every node
// of the path and to the root, as the sampler adds a line's stalls upwards.
//
// A merged GPU tree dumps as one line per node, two blanks per level:
//   "saxpy#cuda stalls=mem_dep=3, sync=1 samples=0,2 text=saxpy"
// samples: the places in the range with stall counts; text only when the
// node has a display text ("null" is left out).

#include "profiler/categories/multisamplegpupsvmodelitem.h"
#include "profiler/samples/gpuprofilepsvmodelitem.h"

namespace SamplesText {

inline void addGpuLine(GpuProfilePSVModelItem &root, const QString &line)
{
    StallReasonCounts stalls;
    QStringList path;
    for (const QString &word : line.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const int eq = word.indexOf(QLatin1Char('='));
        if (eq < 0) {
            path.append(word);
            continue;
        }
        stalls.inc(GpuProfilerStallReason::fromXmlString(word.left(eq)),
                   word.mid(eq + 1).toDouble());
    }
    // A '>' that closes a '<' of the same frame is part of its name
    // ("<unknown>").
    QStringList frames;
    QString current;
    int open = 0;
    for (const QChar c : path.join(QLatin1Char(' '))) {
        if (c == QLatin1Char('<')) {
            ++open;
        } else if (c == QLatin1Char('>')) {
            if (open == 0) {
                if (!current.isEmpty())
                    frames.append(current);
                current.clear();
                continue;
            }
            --open;
        }
        current += c;
    }
    if (!current.isEmpty())
        frames.append(current);
    QVector<GpuProfilePSVModelItem *> nodes {&root};
    for (int depth = 0; depth < frames.size(); ++depth) {
        const QString &text = frames.at(depth);
        auto kind = depth == 0 ? GpuProfilePSVModelItem::Program
            : depth == 1       ? GpuProfilePSVModelItem::Cuda
                               : GpuProfilePSVModelItem::None;
        const int hash = text.lastIndexOf(QLatin1Char('#'));
        if (hash >= 0)
            kind = GpuProfilePSVModelItem::specialFromString(text.mid(hash + 1));
        const Position position = frame(hash < 0 ? text : text.left(hash));
        GpuProfilePSVModelItem *parent = nodes.last();
        GpuProfilePSVModelItem *child = parent->findChildGpuModelItem(position, kind);
        if (!child)
            child = new GpuProfilePSVModelItem(parent, position, kind);
        nodes.append(child);
    }
    const GpuProfilePSVModelItem counts(Position(), GpuProfilePSVModelItem::None, 0, 0, stalls);
    for (GpuProfilePSVModelItem *node : nodes)
        node->mergeGpuProfilePSVModelItemData(counts);
}

// A real Sample whose GPU tree holds the lines.
inline std::unique_ptr<Sample> gpuSample(const QStringList &lines)
{
    std::unique_ptr<Sample> result(new Sample);
    for (const QString &line : lines)
        addGpuLine(*result->gpuPsv(), line);
    return result;
}

// One sample per entry, each entry's lines separated by '\n'.
inline QList<Sample *> gpuSamples(const QStringList &perSample,
                                  std::vector<std::unique_ptr<Sample>> &owner)
{
    return samplesMadeBy(perSample, owner, [](const QStringList &lines) { return gpuSample(lines); });
}

inline QString gpuNodeLine(const MultiSampleGpuPSVModelItem &node)
{
    QString text = node.position().function;
    if (node.isSpecial())
        text += QLatin1Char('#') + GpuProfilePSVModelItem::specialToString(node.specialType());
    text += QStringLiteral(" stalls=") + node.stalls().toString();
    QStringList numbers;
    const SparseArray<StallReasonCounts> &perSample = node.perSampleStalls();
    for (auto it = perSample.constBegin(); it != perSample.constEnd(); ++it)
        numbers.append(QString::number(it.index()));
    text += QStringLiteral(" samples=") + numbers.join(QLatin1Char(','));
    if (!node.displayName().isNull())
        text += QStringLiteral(" text=") + node.displayName();
    return text;
}

// The merged GPU subtree below a node (the node itself left out), depth
// first in child order.
inline QString gpuDump(const MultiSampleGpuPSVModelItem &root)
{
    return dumpOf(root, [](const MultiSampleGpuPSVModelItem &node) { return gpuNodeLine(node); });
}

} // namespace SamplesText
