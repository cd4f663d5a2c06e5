#pragma once

#include <QRegularExpression>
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

    // Clears the pattern, so that every hit shows again. Qt brings hidden
    // rows back one interval at a time, each a pass over all rows, which
    // grows with the square of a large log; here the rows are mapped again
    // in one relayout, which keeps the selection and the current row.
    void clearPattern();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    // The text a whole-word expression (\b, a text escaped, \b) is made
    // of, null for any other: a line without that text cannot match,
    // which a plain search tells sooner than the expression. Found once per
    // pattern.
    const QString &wordText(const QRegularExpression &expression) const;

    // Every row passes while the pattern is being cleared.
    bool mClearing = false;
    mutable QString mWordPattern;
    mutable QString mWordText;
    mutable QRegularExpression::PatternOptions mWordOptions;
    mutable bool mWordKnown = false;
};
