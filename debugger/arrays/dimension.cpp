/*
 * Keeps each bound of a dimension as a number or as a text the debugger evaluates; setting a text
 * swaps the number for an extreme value, and setBounds returns both to numbers.
 */
#include "debugger/arrays/dimension.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <limits>

Dimension::Dimension(const QString &name, bool distributed, qint64 minimum, qint64 maximum)
    : mName(name)
    , mMinimum(minimum)
    , mMaximum(maximum)
    , mDistributed(distributed)
{
}

QString Dimension::getDimensionName(int index, bool distributed)
{
    // Subscripts start at i, distributed dimensions at p; the eight letters
    // before i are used once the alphabet runs out, then numbered names.
    const int first = distributed ? 'p' : 'i';
    if (index >= 0) {
        // For subscripts, index 17 gives z, 18 wraps to a and 25 gives h; 26 would reach i again
        // and becomes dim26.
        int code = first + index;
        if (code > 'z' && code - 'z' <= 8)
            code -= 26;
        if (code <= 'z')
            return QString(QChar(code));
    }
    return QCoreApplication::translate("Dimension", "dim%1").arg(index);
}

void Dimension::setBounds(qint64 minimum, qint64 maximum)
{
    mMinimum = minimum;
    mMaximum = maximum;
    mMinimumExpression.clear();
    mMaximumExpression.clear();
}

void Dimension::setMinimumExpression(const QString &expression)
{
    mMinimumExpression = expression;
    mMinimum = std::numeric_limits<qint64>::max();
}

void Dimension::setMaximumExpression(const QString &expression)
{
    mMaximumExpression = expression;
    mMaximum = std::numeric_limits<qint64>::min();
}

bool Dimension::isDependent(const QString &expression)
{
    // The non-word character or text end on both sides keeps names whole: "$i+1" matches, "$index"
    // does not.
    static const QRegularExpression variable(QStringLiteral("(^|\\W)\\$(dim\\d+|[a-z])(\\W|$)"));
    return !expression.isEmpty() && variable.match(expression).hasMatch();
}
