#pragma once

#include "profiler/metrics/metricgroup.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QMetaType>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

class ProfilerDataSelection;

// Ids of the rows that show activity glyphs instead of a sampled metric;
// they stand beside real metric ids in the metrics panel's lists.
inline const QString METRIC_BIGGLYPH_APPLICATION_ACTIVITY = QStringLiteral("bigglyph_core_usage");
inline const QString METRIC_BIGGLYPH_MAIN_THREAD = QStringLiteral("bigglyph_main_thread");
inline const QString METRIC_BIGGLYPH_REGIONS = QStringLiteral("bigglyph_regions");
inline const QString METRIC_BIGGLYPH_GPU_KERNEL_ACTIVITY
    = QStringLiteral("bigglyph_cuda_kernel_activity");
inline const QString METRIC_BIGGLYPH_ALIGNMENT_POINTS = QStringLiteral("bigglyph_alignment_points");
// The metric type of every activity row.
inline const QString METRIC_TYPE_GLYPH = QStringLiteral("big_timeglyph");

// The legend of one metric row: its title, the means of the selected range
// and the labels at the top, middle and bottom of its graph.
struct MetricViewLegendData
{
    QString title;
    QString baselineSubtitle;
    QString currentSubtitle;
    QString exteriorTopBound;
    QString interiorTopBound;
    QString interiorBottomBound;
    QString exteriorBottomBound;
    bool useBaselineColourForTopBounds = false;

    bool operator==(const MetricViewLegendData &other) const;
    bool operator!=(const MetricViewLegendData &other) const { return !(*this == other); }
};

Q_DECLARE_METATYPE(MetricViewLegendData)

// The rows of one metric table: which graphable metrics of the selection
// are shown and in which order (activity rows first), the legend texts the
// graph rows report, and rows reordered by drag and drop. It holds no
// graphs: it asks for the graph of a row by signal.
//
// Columns: 0 drag handle, 1 legend (display role: MetricViewLegendData),
// 2 graph (an index widget), 3 spacer. The user role of every cell is the
// row's metric id.
class MetricViewTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum FilterType { IncludeListed = 0, ExcludeListed = 1 };

    // What the graph rows report for one metric, as finished display texts.
    struct DisplayData
    {
        QString currentMean;
        QString baselineMean;
        QString currentMin;
        QString currentMax;
        QString baselineMin;
        QString baselineMax;
        QString toolTip;
    };

    explicit MetricViewTableModel(ProfilerDataSelection *selection, QObject *parent = nullptr);

    // Rebuilds the rows from the selection's metric groups, keeping the
    // order the user made while the set of ids stays the same.
    void setProfilerData(ProfilerDataSelection *selection, const QSet<QString> &metricIds,
                         FilterType filter);

    // The metric groups whose rows the panel shows, in display order: the
    // profiles' own; for profiles whose catalogue lists no group, a default
    // group of the activity rows and every time metric, and the same rows as
    // a group to toggle from, so that no profile opens without its time line.
    static QList<MetricGroup> shownGroupsInDisplayOrder(const ProfilerDataSelection *selection);
    static bool isBigGlyphMetricId(const QString &metricId);
    static QString legendTitle(const QString &metricId, const ProfilerDataSelection *selection);
    MetricViewLegendData legendData(const QString &metricId) const;
    // The title of legendData for the row's id, without the rest; empty for
    // a row out of range.
    QString legendTitleForRow(int row) const;

    // Empty when the row is out of range.
    QString metricIdForRow(int row) const;
    // -1 when no row holds the id.
    int rowForMetricId(const QString &metricId) const;
    bool hasMetric(const QString &metricId) const;
    QStringList metricIdsInOrder() const { return mMetricIds; }
    // No rows; the reported texts stay.
    void clear();
    void sendIndexWidgetNeedsSettingSignal(int row);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    QMap<int, QVariant> itemData(const QModelIndex &index) const override;
    bool setItemData(const QModelIndex &index, const QMap<int, QVariant> &roles) override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;
    Qt::DropActions supportedDropActions() const override;
    Qt::DropActions supportedDragActions() const override;
    bool insertRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    bool moveRows(const QModelIndex &sourceParent, int sourceRow, int count,
                  const QModelIndex &destinationParent, int destinationChild) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

public slots:
    void setMetricToolTip(const QString &metricId, const QString &toolTip);
    void setSelectionMean(const QString &metricId, const QString &currentMean,
                          const QString &baselineMean);
    void setCurrentVerticalBounds(const QString &metricId, const QString &minimum,
                                  const QString &maximum);
    void setBaselineVerticalBounds(const QString &metricId, const QString &minimum,
                                   const QString &maximum);
    // The legends read the comparison state from the selection; this only
    // makes the views ask again.
    void baselineDataViewChanged(bool enabled);

signals:
    // The graph of a metric belongs in the cell at index.
    void indexWidgetNeedsSetting(const QString &metricId, const QString &metricType,
                                 const QString &graphColour, const QModelIndex &index);

private:
    void emitLegendChanged(const QString &metricId, const QVector<int> &roles);

    QPointer<ProfilerDataSelection> mProfilerDataSelection;
    QStringList mMetricIds;
    QHash<QString, DisplayData> mDisplayData;
};
