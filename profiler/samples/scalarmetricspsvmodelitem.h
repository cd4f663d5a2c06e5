#pragma once

#include "profiler/samples/baselumpsvmodelitem.h"
#include "profiler/samples/scalarmetric.h"

#include <QMap>
#include <QVector>

// A profiler call-tree node that carries statistics of metrics over ranks,
// keyed by metric name: the tree of a sample's GPU memory transfers and the
// base of the merged memory-transfer trees.
//
// <node ...position... special=".." library="..">
//   <metric name=".." .../>*     (in name order, before the children)
//   <node>..</node>*
// </node>
class ScalarMetricsPSVModelItem : public BaseLUMPSVModelItem
{
    Q_DECLARE_TR_FUNCTIONS(ScalarMetricsPSVModelItem)

public:
    using Metrics = QMap<QString, ScalarMetric>;
    using Combine = ScalarMetric (*)(const ScalarMetric &, const ScalarMetric &);

    ScalarMetricsPSVModelItem();
    ScalarMetricsPSVModelItem(const Position &position, const QString &library,
                              const QVector<ScalarMetric> &metrics);
    ScalarMetricsPSVModelItem(const Position &position, const QVector<ScalarMetric> &metrics);
    ScalarMetricsPSVModelItem(ScalarMetricsPSVModelItem *parent, const Position &position,
                              const QVector<ScalarMetric> &metrics);
    ScalarMetricsPSVModelItem(ScalarMetricsPSVModelItem *parent, const Position &position,
                              const QString &library, const QVector<ScalarMetric> &metrics);
    ScalarMetricsPSVModelItem(ScalarMetricsPSVModelItem *parent, const Position &position,
                              const QString &library);
    ScalarMetricsPSVModelItem(const ScalarMetricsPSVModelItem &other);
    ~ScalarMetricsPSVModelItem() override;

    // Each statistic of the other table merges into the one of its name, or
    // is copied in. ScalarMetric::merge's exceptions pass.
    static void mergeMetrics(Metrics &into, const Metrics &from);
    // The same as merging `times` times in turn, with one look-up per
    // statistic where that gives the same values (a node that takes one
    // sample tree for several samples in a row).
    static void mergeMetrics(Metrics &into, const Metrics &from, int times);
    void mergeScalarMetricsPSVModelItemData(const ScalarMetricsPSVModelItem &other);
    void mergeScalarMetricsPSVModelItemData(const ScalarMetricsPSVModelItem &other, int times);
    void updateMetrics(const Metrics &metrics, Combine combine);

    bool readXml(QXmlStreamReader &reader, QString *errorText) override;
    void mergePSVModelItem(const PSVModelItem &other, void *context) override;
    PSVModelItem *clone() const override;
    PSVModelItem *constructChild() override;
    void writeExtraXml(QXmlStreamWriter &writer) const override;
    bool readExtraXml(QXmlStreamReader &reader, QString *errorText) override;

    const Metrics &metrics() const { return m_metrics; }
    const ScalarMetricsPSVModelItem *asScalarMetricsPSVModelItem() const override { return this; }
    ScalarMetricsPSVModelItem *parentScalarMetricsModelItem() const;
    // A leaf: the largest count among its statistics; otherwise the sum over
    // its children.
    quint64 numValues() const;
    QString toDebugString(int level) const;

protected:
    ScalarMetricsPSVModelItem(const ScalarMetricsPSVModelItem &other, Shallow);
    PSVModelItem *cloneShallow() const override;
    void mergeNodeData(const BaseLUMPSVModelItem &other) override;

private:
    void insertAll(const QVector<ScalarMetric> &metrics);

    Metrics m_metrics;
};
