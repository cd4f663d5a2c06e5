#pragma once

#include <QModelIndex>
#include <QString>
#include <QTableView>

class MetricViewHandleDelegate;
class MetricViewLegendDelegate;
class MetricViewTableModel;

// A table of the metrics panel: one row per metric with its drag handle,
// legend and graph. Rows are reordered by dragging within the table; a
// right-click asks for the metrics menu of the row's metric. The invokable
// queries answer a client that drives the window by object name with the
// legends as compact JSON.
class MetricTableView : public QTableView
{
    Q_OBJECT

public:
    explicit MetricTableView(QAbstractItemModel *model, QWidget *parent = nullptr);

    // Also true without a model or without rows.
    bool isAllRowsHidden() const;
    void setDrawingHandle(bool drawing);
    bool isDrawingHandle() const;
    // The widest hint of the column's delegate over every row, hidden ones
    // included; 0 without rows.
    int sizeHintForColumn(int column) const override;

    Q_INVOKABLE QString visibleMetricNames() const;
    Q_INVOKABLE bool isIndexVisible(const QModelIndex &index) const;
    Q_INVOKABLE QModelIndex legendIndexFor(const QString &metricName) const;
    Q_INVOKABLE QString legendDataForIndex(const QModelIndex &modelIndex) const;
    Q_INVOKABLE QString legendDataForRow(int row) const;
    Q_INVOKABLE QString legendDataFor(const QString &metricDisplayName) const;
    Q_INVOKABLE QString legendDataAt(int yOffset) const;
    Q_INVOKABLE QString moveVisibleRow(int targetRow, int destRow);
    Q_INVOKABLE int modelRowForVisibleRow(int visibleRow) const;
    Q_INVOKABLE int visibleRowForModelRow(int modelRow) const;

signals:
    void showMetricsMenu(const QString &metricId, const QPoint &globalPosition);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    bool isLegendColumnShown() const;
    bool isRowVisible(int row) const;
    QString legendTitleOfRow(const MetricViewTableModel *table, int row) const;

    MetricViewHandleDelegate *mHandleDelegate;
    MetricViewLegendDelegate *mLegendDelegate;
};
