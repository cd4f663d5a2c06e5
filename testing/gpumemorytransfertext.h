#pragma once

// GPU memory-transfer trees of samples written as compact text, and the
// merged memory-transfer tree dumped as text, for tests and benchmarks.
//
// One line per call path, outermost frame first, then the path's metrics:
//   "app>main>cudaMemcpy@copy.cu:12 hits=250 bytes=1000 calls=5 time=2.0"
// Frames are as in SamplesText ("name@file:line"). Each key names the
// metric "lum_gpu_mem_<key>" (hits, bytes, min_bytes, max_bytes, time,
// min_time, max_time, calls); a comma-separated value gives one value per
// rank ("min_bytes=30,10"). A value's text decides its type as
// SampleValue::fromString does ("2.0" a double, "250" an unsigned). The
// metrics count into every frame of the path, as a call tree's inclusive
// figures do. A sample given as the single line "-" has no memory-transfer
// tree at all.
//
// A merged tree dumps as one line per node below the root, two blanks of
// indent per level:
//   "main|cudaMemcpy hits=1000 samples=3,7"
// the function name, "|" and the display name when the node has one, the
// transfer hits and the sample numbers of its per-sample tables.

#include "profiler/categories/multisamplegpumemorytransferpsvmodelitem.h"
#include "profiler/samples/sample.h"
#include "testing/samplestext.h"

#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>
#include <vector>

namespace GpuMemoryTransferText {

inline QVector<ScalarMetric> metrics(const QStringList &words)
{
    QVector<ScalarMetric> result;
    for (const QString &word : words) {
        const int eq = word.indexOf(QLatin1Char('='));
        const QString name = QStringLiteral("lum_gpu_mem_") + word.left(eq);
        const QStringList values = word.mid(eq + 1).split(QLatin1Char(','));
        ScalarMetric metric(0, name, SampleValue::fromString(values.first()));
        for (int rank = 1; rank < values.size(); ++rank)
            metric.merge(ScalarMetric(rank, name, SampleValue::fromString(values.at(rank))));
        result.append(metric);
    }
    return result;
}

inline void addLine(ScalarMetricsPSVModelItem &root, const QString &line)
{
    QStringList frames;
    QStringList words;
    for (const QString &word : line.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (word.contains(QLatin1Char('=')))
            words.append(word);
        else
            frames.append(word);
    }
    const ScalarMetricsPSVModelItem values(Position(), metrics(words));
    ScalarMetricsPSVModelItem *node = &root;
    for (const QString &text :
         frames.join(QLatin1Char(' ')).split(QLatin1Char('>'), Qt::SkipEmptyParts)) {
        const Position position = SamplesText::frame(text);
        auto *child = static_cast<ScalarMetricsPSVModelItem *>(node->findChild(position));
        if (!child)
            child = new ScalarMetricsPSVModelItem(node, position, QString());
        child->mergeScalarMetricsPSVModelItemData(values);
        node = child;
    }
}

inline std::unique_ptr<ScalarMetricsPSVModelItem> tree(const QStringList &lines)
{
    std::unique_ptr<ScalarMetricsPSVModelItem> root(new ScalarMetricsPSVModelItem);
    for (const QString &line : lines)
        addLine(*root, line);
    return root;
}

inline std::unique_ptr<Sample> sample(const QStringList &lines)
{
    std::unique_ptr<Sample> result(new Sample);
    if (lines == QStringList {QStringLiteral("-")})
        result->setGpuMemPsvModel(nullptr);
    else
        result->setGpuMemPsvModel(tree(lines).release());
    return result;
}

// One sample per entry, each entry's lines separated by '\n'.
inline QList<Sample *> samples(const QStringList &perSample,
                               std::vector<std::unique_ptr<Sample>> &owner)
{
    return SamplesText::samplesMadeBy(perSample, owner, [](const QStringList &lines) { return sample(lines); });
}

inline QString nodeLine(const MultiSampleGpuMemoryTransferPSVModelItem &node)
{
    QString text = node.position().function;
    if (!node.displayName().isNull())
        text += QLatin1Char('|') + node.displayName();
    text += QStringLiteral(" hits=%1").arg(node.totalGpuMemTransferHits());
    QStringList numbers;
    const auto &tables = node.perSampleMetrics();
    for (auto it = tables.constBegin(); it != tables.constEnd(); ++it)
        numbers.append(QString::number(it.index()));
    return text + QStringLiteral(" samples=") + numbers.join(QLatin1Char(','));
}

// The subtree below a node (the node itself left out), depth first in child
// order.
inline QString dump(const MultiSampleGpuMemoryTransferPSVModelItem &root)
{
    return SamplesText::dumpOf(root, [](const MultiSampleGpuMemoryTransferPSVModelItem &node) {
        return nodeLine(node);
    });
}

} // namespace GpuMemoryTransferText
