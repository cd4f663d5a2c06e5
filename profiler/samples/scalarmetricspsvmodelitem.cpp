/*
 * Fills, merges, reads, writes and prints a node's table of statistics by metric name. Entries
 * come in through the constructors, readExtraXml, updateMetrics or a merge, and the QMap that
 * holds them makes each walk go in name order. The static mergeMetrics does the merging by name,
 * and mergeNodeData brings it into the merge of a node, ahead of the base class's part. numValues
 * and toDebugString walk whole subtrees with a list of pending nodes in place of recursion, so a
 * deep tree uses no call stack.
 */
#include "profiler/samples/scalarmetricspsvmodelitem.h"

#include "common/protocol/response.h"
#include "profiler/samples/lumxmlnames.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

ScalarMetricsPSVModelItem::ScalarMetricsPSVModelItem() = default;

ScalarMetricsPSVModelItem::ScalarMetricsPSVModelItem(const Position &position,
                                                     const QString &library,
                                                     const QVector<ScalarMetric> &metrics)
    : BaseLUMPSVModelItem(nullptr, position, library)
{
    insertAll(metrics);
}

ScalarMetricsPSVModelItem::ScalarMetricsPSVModelItem(const Position &position,
                                                     const QVector<ScalarMetric> &metrics)
    : BaseLUMPSVModelItem(nullptr, position, QString())
{
    insertAll(metrics);
}

ScalarMetricsPSVModelItem::ScalarMetricsPSVModelItem(ScalarMetricsPSVModelItem *parent,
                                                     const Position &position,
                                                     const QVector<ScalarMetric> &metrics)
    : BaseLUMPSVModelItem(parent, position, QString())
{
    insertAll(metrics);
}

ScalarMetricsPSVModelItem::ScalarMetricsPSVModelItem(ScalarMetricsPSVModelItem *parent,
                                                     const Position &position,
                                                     const QString &library,
                                                     const QVector<ScalarMetric> &metrics)
    : BaseLUMPSVModelItem(parent, position, library)
{
    insertAll(metrics);
}

ScalarMetricsPSVModelItem::ScalarMetricsPSVModelItem(ScalarMetricsPSVModelItem *parent,
                                                     const Position &position,
                                                     const QString &library)
    : BaseLUMPSVModelItem(parent, position, library)
{
}

// Copies the node without its children. QMap shares its data until one side changes it, so the
// table costs little to copy here.
ScalarMetricsPSVModelItem::ScalarMetricsPSVModelItem(const ScalarMetricsPSVModelItem &other,
                                                     Shallow)
    : BaseLUMPSVModelItem(other, Shallow())
    , m_metrics(other.m_metrics)
{
}

ScalarMetricsPSVModelItem::ScalarMetricsPSVModelItem(const ScalarMetricsPSVModelItem &other)
    : ScalarMetricsPSVModelItem(other, Shallow())
{
    copyChildrenFrom(other);
}

ScalarMetricsPSVModelItem::~ScalarMetricsPSVModelItem() = default;

PSVModelItem *ScalarMetricsPSVModelItem::cloneShallow() const
{
    return new ScalarMetricsPSVModelItem(*this, Shallow());
}

PSVModelItem *ScalarMetricsPSVModelItem::clone() const
{
    return new ScalarMetricsPSVModelItem(*this);
}

// The child gets this node as parent and is of the same class, so it can hold statistics too.
PSVModelItem *ScalarMetricsPSVModelItem::constructChild()
{
    return new ScalarMetricsPSVModelItem(this, Position(), QString());
}

void ScalarMetricsPSVModelItem::insertAll(const QVector<ScalarMetric> &metrics)
{
    // insert replaces an entry of the same key, so of two metrics with one name the later in the
    // list stays; they are not merged. Metrics without a name all meet under the one text name()
    // gives for them.
    for (const ScalarMetric &metric : metrics)
        m_metrics.insert(metric.name(), metric);
}

void ScalarMetricsPSVModelItem::mergeMetrics(Metrics &into, const Metrics &from)
{
    // A merge that throws ends the loop: the statistics before it are already merged, those after
    // it are not.
    for (const ScalarMetric &metric : from) {
        const QString name = metric.name();
        auto it = into.find(name);
        if (it != into.end())
            it->merge(metric);
        else
            into.insert(name, metric);
    }
}

void ScalarMetricsPSVModelItem::mergeScalarMetricsPSVModelItemData(
    const ScalarMetricsPSVModelItem &other)
{
    mergeMetrics(m_metrics, other.m_metrics);
}

// The first merge is the plain one, which fails where it did; after it
// every statistic of from is in into under its name, and each is looked up
// once and merged the remaining times: a statistic's merges touch no other
// statistic, so the order across statistics changes nothing. Only a
// histogram could refuse a later merge after the first passed (one taken
// whole by an empty histogram meets its own range next time), so tables
// holding any are merged whole each time, failing where they did.
void ScalarMetricsPSVModelItem::mergeMetrics(Metrics &into, const Metrics &from, int times)
{
    if (times <= 0)
        return;
    mergeMetrics(into, from);
    if (times == 1)
        return;
    bool histograms = false;
    for (const ScalarMetric &metric : from)
        histograms |= !metric.histogram().bins().isEmpty();
    if (histograms) {
        for (int i = 1; i < times; ++i)
            mergeMetrics(into, from);
        return;
    }
    for (const ScalarMetric &metric : from) {
        // The plain merge above has put every name of from into the table, so the look-up finds an
        // entry. With times 4, that merge was the first and this loop does the other three.
        const auto it = into.find(metric.name());
        for (int left = times - 1; left > 0; --left)
            it->merge(metric);
    }
}

void ScalarMetricsPSVModelItem::mergeScalarMetricsPSVModelItemData(
    const ScalarMetricsPSVModelItem &other, int times)
{
    mergeMetrics(m_metrics, other.m_metrics, times);
}

// A node of another class has no table to give, so only the base part is merged then. An exception
// from the table's merge leaves before the base part is touched.
void ScalarMetricsPSVModelItem::mergeNodeData(const BaseLUMPSVModelItem &other)
{
    if (const ScalarMetricsPSVModelItem *node = other.asScalarMetricsPSVModelItem())
        mergeScalarMetricsPSVModelItemData(*node);
    BaseLUMPSVModelItem::mergeNodeData(other);
}

void ScalarMetricsPSVModelItem::mergePSVModelItem(const PSVModelItem &other, void *context)
{
    BaseLUMPSVModelItem::mergePSVModelItem(other, context);
}

void ScalarMetricsPSVModelItem::updateMetrics(const Metrics &metrics, Combine combine)
{
    // For a name both tables have, combine gets this node's statistic first and its result
    // replaces that statistic. A name only in metrics is copied in without calling it, and a name
    // only here is left alone.
    for (auto it = metrics.constBegin(); it != metrics.constEnd(); ++it) {
        auto mine = m_metrics.find(it.key());
        if (mine != m_metrics.end())
            *mine = combine(*mine, it.value());
        else
            m_metrics.insert(it.key(), it.value());
    }
}

ScalarMetricsPSVModelItem *ScalarMetricsPSVModelItem::parentScalarMetricsModelItem() const
{
    PSVModelItem *p = parent();
    if (!p || p->isPlainPSVModelItem())
        return nullptr;
    return dynamic_cast<ScalarMetricsPSVModelItem *>(p);
}

quint64 ScalarMetricsPSVModelItem::numValues() const
{
    quint64 total = 0;
    QVector<const PSVModelItem *> pending;
    pending.append(this);
    while (!pending.isEmpty()) {
        const PSVModelItem *node = pending.takeLast();
        // A node with children adds nothing itself, even when it holds statistics. A parent with
        // count 16 over two leaves, one with counts 4 and 8 and one with 3, gives 8 + 3 = 11.
        if (node->childCount() > 0) {
            for (int i = 0; i < node->childCount(); ++i)
                pending.append(node->childAt(i));
            continue;
        }
        const auto *leaf = dynamic_cast<const ScalarMetricsPSVModelItem *>(node);
        if (!leaf)
            continue;
        int largest = 0;
        bool any = false;
        for (const ScalarMetric &metric : leaf->m_metrics) {
            const int num = int(metric.num());
            if (!any || num > largest)
                largest = num;
            any = true;
        }
        total += quint64(qint64(largest));
    }
    return total;
}

bool ScalarMetricsPSVModelItem::readXml(QXmlStreamReader &reader, QString *errorText)
{
    // readExtraXml only adds entries, so the table is emptied first; the statistics held before
    // are gone even when reading then fails.
    m_metrics.clear();
    return BaseLUMPSVModelItem::readXml(reader, errorText);
}

bool ScalarMetricsPSVModelItem::readExtraXml(QXmlStreamReader &reader, QString *errorText)
{
    if (reader.name() == LUM_SCALAR_METRIC) {
        ScalarMetric metric;
        if (!metric.readXml(reader, errorText)) {
            // The general text is used only when the metric's reader left none, so a more precise
            // message is kept.
            if (errorText && errorText->isNull())
                *errorText = tr("failed to read metric element");
            return false;
        }
        m_metrics.insert(metric.name(), metric);
        return true;
    }
    // Copied before the reader moves on, as its name() follows the current element and the message
    // below needs this one.
    const QString name = reader.name().toString();
    if (Response::readNextEndElement(reader))
        return true;
    if (errorText)
        *errorText = tr("failed to read %1 end element").arg(name);
    return false;
}

void ScalarMetricsPSVModelItem::writeExtraXml(QXmlStreamWriter &writer) const
{
    BaseLUMPSVModelItem::writeExtraXml(writer);
    for (const ScalarMetric &metric : m_metrics)
        metric.writeXml(writer);
}

QString ScalarMetricsPSVModelItem::toDebugString(int level) const
{
    QString text;
    QVector<std::pair<const PSVModelItem *, int>> pending;
    pending.append({this, level});
    while (!pending.isEmpty()) {
        const auto [item, depth] = pending.takeLast();
        // A node of another class is left out together with everything below it, since its
        // children are not appended.
        const auto *node = dynamic_cast<const ScalarMetricsPSVModelItem *>(item);
        if (!node)
            continue;
        text += QStringLiteral("  ").repeated(depth) + QStringLiteral("|-  ");
        const Position &p = node->position();
        if (!p.function.isEmpty() || !p.file.isEmpty())
            text += p.displayName();
        QStringList entries;
        for (const ScalarMetric &metric : node->m_metrics)
            entries.append(metric.toDebugString());
        text += QStringLiteral("metrics={") + entries.join(QStringLiteral(", "))
            + QStringLiteral("}\n");
        // takeLast gives the node appended last, so appending from last to first prints the first
        // child first, each child followed by its own subtree.
        for (int i = node->childCount() - 1; i >= 0; --i)
            pending.append({node->childAt(i), depth + 1});
    }
    return text;
}
