#pragma once

#include <QAbstractTableModel>
#include <QPointer>

class ProfilerDataSelection;

// The one cell of the alignment table. It carries no data; it only asks
// the metrics panel for the alignment row each time a selection over two
// profiles arrives, as the metric tables ask for their rows.
class MetricViewAlignmentPointsTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    MetricViewAlignmentPointsTableModel(ProfilerDataSelection *selection, QObject *parent);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    void setProfilerData(ProfilerDataSelection *selection);

signals:
    void indexWidgetNeedsSetting(const QString &metricId, const QString &metricType,
                                 const QString &metricGraphColour, const QModelIndex &graphIndex);

private:
    QPointer<ProfilerDataSelection> mProfilerDataSelection;
};
