#include "debugger/logbook/ui/tracepointtextfilter.h"

#include "debugger/logbook/ui/tracepointlogmodel.h"

#include <QRegExp>
#include <QRegularExpression>

#include <memory>

TracepointTextFilter::TracepointTextFilter(QObject *parent, QAbstractItemModel *source)
    : QSortFilterProxyModel(parent)
{
    setDynamicSortFilter(true);
    setFilterKeyColumn(-1);
    setSourceModel(source);
}

void TracepointTextFilter::clearPattern()
{
    if (filterRegularExpression().pattern().isEmpty() && filterRegExp().pattern().isEmpty())
        return;
    mClearing = true;
    invalidate();
    // Every row is mapped already: nothing is left to insert.
    setFilterFixedString(QString());
    mClearing = false;
}

bool TracepointTextFilter::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (mClearing)
        return true;
    // A wildcard is kept as a QRegExp, a regular expression as such; the
    // proxy holds one of them at a time. The wildcard is copied only
    // without an expression: each copy costs heap blocks, per row.
    const QRegularExpression expression = filterRegularExpression();
    const bool byExpression = !expression.pattern().isEmpty();
    std::unique_ptr<QRegExp> wildcard;
    if (!byExpression) {
        wildcard = std::make_unique<QRegExp>(filterRegExp());
        if (wildcard->pattern().isEmpty())
            return true;
    }
    const auto matches = [&](const QString &line) {
        return byExpression ? expression.match(line).hasMatch() : wildcard->indexIn(line) != -1;
    };

    const QAbstractItemModel *source = sourceModel();
    // The tracepoint log keeps each row's line; through the process filter
    // too, which passes the role on.
    const QVariant kept
        = source->data(source->index(sourceRow, 0, sourceParent), TracepointLogModel::LineRole);
    if (kept.type() == QVariant::String)
        return matches(kept.toString());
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
    return matches(cell(0).toString() + QLatin1Char(' ') + cell(1).toString() + QLatin1Char(' ')
                   + values);
}
