#pragma once

#include <QSortFilterProxyModel>

// Keeps the tracepoint hits whose line (tracepoint, processes and the texts
// of the values logged) the filter's pattern matches anywhere; an empty
// pattern keeps every hit. The pattern is the proxy's own: a wildcard or a
// regular expression.
class TracepointTextFilter : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    // The source is the process filter; not owned.
    TracepointTextFilter(QObject *parent, QAbstractItemModel *source);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
};
