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
    const QString &word = byExpression ? wordText(expression) : mWordText;
    const auto matches = [&](const QString &line) {
        if (!byExpression)
            return wildcard->indexIn(line) != -1;
        if (!word.isNull() && !line.contains(word))
            return false;
        return expression.match(line).hasMatch();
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

const QString &TracepointTextFilter::wordText(const QRegularExpression &expression) const
{
    const QString pattern = expression.pattern();
    const QRegularExpression::PatternOptions options = expression.patternOptions();
    if (mWordKnown && pattern == mWordPattern && options == mWordOptions)
        return mWordText;
    mWordKnown = true;
    mWordPattern = pattern;
    mWordOptions = options;
    mWordText = QString();
    // Options that change what a literal matches keep the expression alone.
    if (options
        & (QRegularExpression::CaseInsensitiveOption
           | QRegularExpression::ExtendedPatternSyntaxOption))
        return mWordText;
    const QLatin1String edge("\\b");
    if (pattern.size() <= 2 * edge.size() || !pattern.startsWith(edge) || !pattern.endsWith(edge))
        return mWordText;
    const QString middle = pattern.mid(edge.size(), pattern.size() - 2 * edge.size());
    QString text;
    text.reserve(middle.size());
    for (int i = 0; i < middle.size(); ++i) {
        if (middle.at(i) == QLatin1Char('\\') && ++i == middle.size())
            return mWordText;
        text += middle.at(i);
    }
    // Only a text escaped as the expression's own escape writes it is a
    // literal: a class such as \d, the escaped nul \0 or a bare "." is not.
    if (QRegularExpression::escape(text) == middle)
        mWordText = text;
    return mWordText;
}
