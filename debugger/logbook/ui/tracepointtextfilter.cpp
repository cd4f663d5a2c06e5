#include "debugger/logbook/ui/tracepointtextfilter.h"

#include "debugger/logbook/ui/tracepointlogmodel.h"

#include <QRegExp>
#include <QRegularExpression>

TracepointTextFilter::TracepointTextFilter(QObject *parent, QAbstractItemModel *source)
    : QSortFilterProxyModel(parent)
{
    setDynamicSortFilter(true);
    setFilterKeyColumn(-1);
    setSourceModel(source);
}

bool TracepointTextFilter::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    // A wildcard is kept as a QRegExp, a regular expression as such; the
    // proxy holds one of them at a time.
    // The wildcard is fetched only without an expression: a copy of it
    // costs a heap block per row.
    const QRegularExpression expression = filterRegularExpression();
    const QRegExp wildcard = expression.pattern().isEmpty() ? filterRegExp() : QRegExp();
    if (expression.pattern().isEmpty() && wildcard.pattern().isEmpty())
        return true;

    const QAbstractItemModel *source = sourceModel();
    // The tracepoint log keeps each row's line; through the process filter
    // too, which passes the role on.
    const QVariant kept
        = source->data(source->index(sourceRow, 0, sourceParent), TracepointLogModel::LineRole);
    if (kept.type() == QVariant::String) {
        const QString line = kept.toString();
        if (!expression.pattern().isEmpty())
            return expression.match(line).hasMatch();
        return wildcard.indexIn(line) != -1;
    }
    const auto cell = [&](int column) {
        return source->data(source->index(sourceRow, column, sourceParent), Qt::DisplayRole);
    };
    // Per variable each text followed by a blank; pictures are skipped.
    QString values;
    for (const QVariant &variable : cell(2).toList()) {
        for (const QVariant &item : variable.toList()) {
            if (item.type() == QVariant::String)
                values += item.toString() + QLatin1Char(' ');
        }
    }
    const QString line
        = cell(0).toString() + QLatin1Char(' ') + cell(1).toString() + QLatin1Char(' ') + values;
    if (!expression.pattern().isEmpty())
        return expression.match(line).hasMatch();
    return wildcard.indexIn(line) != -1;
}
