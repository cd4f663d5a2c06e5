/*
 * Expands expressions holding references such as "$i" into one text for each value of a range. The
 * values are formatted once, each expression is cut at its references, and the pieces are joined
 * again around every value. With several names, the results of one name are the input of the next,
 * so the output is the product of the ranges. Only at the end is "$$" reduced to "$".
 */
#include "regexputils.h"

#include "arrayexpressionnames_p.h"

namespace {

const QString dollarDollar = QStringLiteral("$$");
const QString dollar = QStringLiteral("$");

// The parentheses keep a value one operand in its surroundings: "2-$i" with -1 becomes "2-(-1)".
QString valueText(long long value)
{
    return QLatin1Char('(') + QString::number(value) + QLatin1Char(')');
}

// The replacement texts "(v)" of one range, made once for all expressions.
QStringList valueTexts(long long from, long long to)
{
    QStringList texts;
    if (to < from)
        return texts;
    // The end is tested before the increment, so a range ending at the largest long long does not
    // overflow.
    for (long long v = from;; ++v) {
        texts.append(valueText(v));
        if (v == to)
            break;
    }
    return texts;
}

// Fills one name without unescaping "$$"; the literal pieces between the
// references are cut once and reused for every value.
void fillOne(QStringList &out, const QString &expression, const QString &name,
             const QStringList &values)
{
    const QVector<int> locations = RegExpUtils::findLocations(expression, name);
    // An expression without the name is still repeated once per value, which keeps the number of
    // results equal to the product of the range sizes.
    if (locations.isEmpty()) {
        for (int i = 0; i < values.size(); ++i)
            out.append(expression);
        return;
    }
    const int refLength = name.size() + 1;
    // The pieces point into expression, which must stay unchanged while they are used. For
    // "a[$i]+$i" they are "a[", "]+" and an empty one; the value "(3)" then gives "a[(3)]+(3)", 4
    // literal characters plus 2 times 3.
    QVector<QStringRef> pieces;
    pieces.reserve(locations.size() + 1);
    int start = 0;
    for (int loc : locations) {
        pieces.append(expression.midRef(start, loc - start));
        start = loc + refLength;
    }
    pieces.append(expression.midRef(start));
    const int literalLength = expression.size() - locations.size() * refLength;

    for (const QString &value : values) {
        QString filled;
        filled.reserve(literalLength + locations.size() * value.size());
        filled += pieces.at(0);
        for (int i = 1; i < pieces.size(); ++i) {
            filled += value;
            filled += pieces.at(i);
        }
        out.append(filled);
    }
}

void unescape(QString &text)
{
    if (text.contains(dollarDollar))
        text.replace(dollarDollar, dollar);
}

} // namespace

QVector<int> RegExpUtils::findLocations(const QString &expression, const QString &name)
{
    QVector<int> result;
    const QString needle = dollar + name;
    const int n = expression.size();
    int from = 0;
    int pos;
    while ((pos = expression.indexOf(needle, from)) >= 0) {
        const int after = pos + needle.size();
        // A further name character means that the text refers to a longer name, so it is no
        // reference to this one.
        if (after >= n || !isArrayExpressionNameChar(expression.at(after)))
            result.append(pos);
        from = pos + 1;
    }
    return result;
}

void RegExpUtils::fillExpression(QStringList &out, const QString &expression, const QString &name,
                                 long long from, long long to)
{
    // Results are appended, and only the new entries are unescaped; those already in out stay as
    // they are.
    const int first = out.size();
    fillOne(out, expression, name, valueTexts(from, to));
    for (int i = first; i < out.size(); ++i)
        unescape(out[i]);
}

void RegExpUtils::fillExpressions(QStringList &out, const QStringList &expressions,
                                  const QStringList &names, const QVector<long long> &froms,
                                  const QVector<long long> &tos)
{
    if (names.isEmpty())
        return;
    QStringList working = expressions;
    // The last name varies fastest: "$i$j" with both ranges 0 to 1 gives "(0)(0)", "(0)(1)",
    // "(1)(0)", "(1)(1)". An empty range empties the working list and ends the loop.
    for (int b = 0; b < names.size() && !working.isEmpty(); ++b) {
        QStringList next;
        const long long from = froms.value(b);
        const long long to = tos.value(b);
        if (to >= from) {
            // Unsigned subtraction gives the right distance even where the signed one would
            // overflow. The reservation is only a hint, capped at 1 << 24 entries and skipped for
            // wider ranges.
            const quint64 span = quint64(to) - quint64(from);
            if (span < (quint64(1) << 24))
                next.reserve(int(qMin<quint64>((span + 1) * quint64(working.size()), 1 << 24)));
        }
        const QStringList values = valueTexts(from, to);
        for (const QString &expression : qAsConst(working))
            fillOne(next, expression, names.at(b), values);
        working.swap(next);
    }
    if (working.isEmpty())
        return;
    // Filling never makes a "$$", so only escapes of the input are left.
    bool escaped = false;
    for (const QString &expression : expressions)
        escaped = escaped || expression.contains(dollarDollar);
    if (escaped) {
        for (QString &expression : working)
            unescape(expression);
    }
    // Replaces the contents of out, where fillExpression() appends; with no names or no results
    // out is left untouched.
    out.swap(working);
}
