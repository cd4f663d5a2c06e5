/*
 * Maps array coordinates to positions on display axes and back, and takes apart expressions in
 * which $name placeholders stand for array subscripts. The projections treat the dimensions that
 * share an axis as digits of one mixed-radix number, with the storage order deciding which digit
 * varies fastest. The parsers look for trailing subscripts that are bare placeholders in the
 * expected order, and report the base expression, the recognised dimensions and the number of
 * subscripts. ExpectedAxes holds the state that checks their axes one subscript at a time.
 */
#include "mdautils.h"

#include "arrayexpressionnames_p.h"

#include <algorithm>
#include <functional>

namespace {

// Unsigned arithmetic throughout, so that absurd bounds wrap instead of
// overflowing a signed value.
quint64 extentOf(long long lower, long long upper)
{
    // Both bounds are inclusive: 1 to 10 gives 10. An upper bound one below the lower gives 0, as
    // does the full 64-bit range, so a caller that divides must test for 0.
    return quint64(upper) - quint64(lower) + 1;
}

template <typename T>
QString joinNumbers(const QVector<T> &values)
{
    QString text;
    for (int i = 0; i < values.size(); ++i) {
        if (i)
            text += QLatin1Char(',');
        text += QString::number(values.at(i));
    }
    return text;
}

QString unescapeDollars(QString text)
{
    return text.replace(QLatin1String("$$"), QLatin1String("$"));
}

// Reads "<ws>$name<ws>" (or "<ws>$$...$name<ws>" when several dollars are
// allowed) and nothing else; returns the name or a null string.
QString subscriptName(const QStringRef &content, bool manyDollars)
{
    const QStringRef text = content.trimmed();
    int i = 0;
    const int n = text.size();
    if (i >= n || text.at(i) != QLatin1Char('$'))
        return QString();
    ++i;
    if (manyDollars) {
        while (i < n && text.at(i) == QLatin1Char('$'))
            ++i;
    }
    const int nameStart = i;
    while (i < n && isArrayExpressionNameChar(text.at(i)))
        ++i;
    // The name must be non-empty and reach the end of the trimmed text; otherwise the subscript is
    // more than a bare placeholder.
    if (i == nameStart || i != n)
        return QString();
    return text.mid(nameStart).toString();
}

// The display axes the recognised subscripts must carry, fastest-varying
// first: the largest axis, or with the order reversed the smallest.
class ExpectedAxes
{
public:
    explicit ExpectedAxes(QVector<int> axes)
        : mAxes(std::move(axes))
    {
        // Ascending order puts the largest axis last, where takeLast fetches it first.
        std::sort(mAxes.begin(), mAxes.end());
    }

    // Each call uses up one axis, matching or not, so it must be called once per subscript, in
    // reading order. Only the first call can choose the direction: with axes 0, 1, 2, a first axis
    // of 2 expects 2, 1, 0, while a first axis of 0 sets reversed and expects 0, 1, 2. A single
    // axis never counts as reversed. The flag is only ever set to true, so the caller must clear
    // it beforehand.
    bool accept(int axis, bool &reversed)
    {
        if (mFirst) {
            mFirst = false;
            if (!mAxes.isEmpty() && axis != mAxes.last() && axis == mAxes.first()) {
                std::sort(mAxes.begin(), mAxes.end(), std::greater<int>());
                reversed = true;
            }
        }
        const int expected = mAxes.isEmpty() ? -1 : mAxes.takeLast();
        return axis == expected;
    }

private:
    QVector<int> mAxes;
    bool mFirst = true;
};

} // namespace

QVector<long long> MDAUtils::forwardProjection(const QVector<long long> &coords,
                                               const QVector<long long> &lowerBounds,
                                               const QVector<long long> &upperBounds,
                                               const QVector<int> &axes, int axisCount,
                                               bool columnMajor)
{
    if (axisCount <= 0)
        return QVector<long long>();
    QVector<quint64> positions(axisCount, 0);
    const int dims = coords.size();
    for (int step = 0; step < dims; ++step) {
        // Runs from the slowest-varying dimension to the fastest, which is the last one in
        // row-major order and the first in column-major order.
        const int c = columnMajor ? dims - 1 - step : step;
        const int a = axes.value(c, -1);
        // A dimension without an axis in range, or without an entry in axes, adds nothing to the
        // result.
        if (a < 0 || a >= axisCount)
            continue;
        const long long lower = lowerBounds.value(c);
        // Shifts the digits gathered so far by this extent and adds the offset from the lower
        // bound. Row-major coordinates (1,2) with bounds 0 to 2 and 0 to 3 on one axis give 0*3+1
        // = 1, then 1*4+2 = 6.
        positions[a] = positions[a] * extentOf(lower, upperBounds.value(c))
            + (quint64(coords.at(c)) - quint64(lower));
    }
    QVector<long long> result(axisCount);
    for (int a = 0; a < axisCount; ++a)
        result[a] = static_cast<long long>(positions.at(a));
    return result;
}

QVector<long long> MDAUtils::inverseProjection(const QVector<unsigned long long> &positions,
                                               const QVector<long long> &lowerBounds,
                                               const QVector<long long> &upperBounds,
                                               const QVector<int> &axes, bool columnMajor)
{
    const int dims = axes.size();
    // Dimensions that no position covers keep the coordinate 0, whatever their lower bound.
    QVector<long long> coords(dims, 0);
    for (int a = 0; a < positions.size(); ++a) {
        quint64 v = positions.at(a);
        for (int step = 0; step < dims; ++step) {
            // The opposite order to forwardProjection: the fastest dimension comes first, as the
            // remainder yields the lowest digit.
            const int c = columnMajor ? step : dims - 1 - step;
            if (axes.at(c) != a)
                continue;
            const long long lower = lowerBounds.value(c);
            const quint64 e = extentOf(lower, upperBounds.value(c));
            // Guards the division below; an empty vector tells the caller that there is no result.
            if (e == 0)
                return QVector<long long>();
            // Undoes the example of forwardProjection: 6 % 4 = 2 and 6 / 4 = 1, then 1 % 3 = 1,
            // giving (1,2). What remains after the last dimension is dropped, so a position past
            // the end wraps round.
            coords[c] = static_cast<long long>(quint64(lower) + v % e);
            v /= e;
        }
    }
    return coords;
}

QString MDAUtils::indexVectorToString(const QVector<unsigned long long> &indices)
{
    return joinNumbers(indices);
}

QString MDAUtils::indexVectorToString(const QVector<long long> &indices)
{
    return joinNumbers(indices);
}

QList<QPair<QString, int>> MDAUtils::splitArrayExpression(const QString &expression,
                                                          const QStringList &replacees)
{
    // Each piece is the text before a placeholder with the index of its replacee; the last holds
    // the remaining text with -1. With the replacee "i", "a[$i]+1" gives ("a[", 0) and ("]+1",
    // -1).
    QList<QPair<QString, int>> pieces;
    const int n = expression.size();
    int pieceStart = 0;
    int i = 0;
    while (i < n) {
        if (expression.at(i) == QLatin1Char('$') && i + 1 < n
            && isArrayExpressionNameChar(expression.at(i + 1))) {
            int end = i + 1;
            // Takes the longest run of name characters, so a replacee that is only the beginning
            // of a longer name does not match. An unmatched name stays in the text.
            while (end < n && isArrayExpressionNameChar(expression.at(end)))
                ++end;
            const int k = replacees.indexOf(expression.mid(i + 1, end - i - 1));
            if (k >= 0) {
                pieces.append(qMakePair(unescapeDollars(expression.mid(pieceStart, i - pieceStart)), k));
                pieceStart = end;
                i = end;
                continue;
            }
        }
        ++i;
    }
    pieces.append(qMakePair(unescapeDollars(expression.mid(pieceStart)), -1));
    return pieces;
}

bool MDAUtils::parseExpressionForArrayData(const QString &expression, const QStringList &replacees,
                                           const QVector<int> &axes, int distributedCount,
                                           bool fortran, QString &base, QList<DimInfo> &dims,
                                           int &subscriptCount, bool &reversed)
{
    // In C the rightmost subscript varies fastest, in Fortran the leftmost, hence the two reading
    // directions. Both parsers add to dims and subscriptCount, so these must start empty and 0;
    // after a false return the outputs may be partly changed.
    if (fortran)
        return parseFortranExpressionForArrayData(expression, replacees, axes, distributedCount,
                                                  base, dims, subscriptCount, reversed);
    return parseCExpressionForArrayData(expression, replacees, axes, distributedCount, base, dims,
                                        subscriptCount, reversed);
}

// C form: the subscripts are the bracket pairs at the end, read from the
// right; the rightmost must name the last replacee, the next the one before.
bool MDAUtils::parseCExpressionForArrayData(const QString &expression,
                                            const QStringList &replacees,
                                            const QVector<int> &axes, int distributedCount,
                                            QString &base, QList<DimInfo> &dims,
                                            int &subscriptCount, bool &reversed)
{
    const int n = expression.size();
    if (n == 0 || expression.at(n - 1) != QLatin1Char(']'))
        return false;

    // Leaves out the leading distributed axes: axes 0, 1, 2 with a count of 1 leave 1 and 2. The
    // bound keeps an odd count within the list.
    ExpectedAxes expected(axes.mid(qBound(0, distributedCount, axes.size())));
    bool recognising = true;
    int depth = 0;
    int close = -1;
    int p = 0;
    for (int i = n - 1; i >= 0; --i) {
        const QChar c = expression.at(i);
        if (depth == 0) {
            if (c.isSpace())
                continue;
            if (c == QLatin1Char(']')) {
                close = i;
                depth = 1;
                continue;
            }
            // The first character outside the brackets that is not a blank ends the base.
            base = expression.left(i + 1).trimmed();
            // The total is known only now, so positions from the right become positions from the
            // left. In "b[$i][3][$j]" with replacees i and j, $j was stored as 0 and becomes 3-1-0
            // = 2.
            for (DimInfo &dim : dims)
                dim.subscriptIndex = subscriptCount - 1 - dim.subscriptIndex;
            return !dims.isEmpty();
        }
        if (c == QLatin1Char(']')) {
            ++depth;
        } else if (c == QLatin1Char('[') && --depth == 0) {
            ++subscriptCount;
            if (recognising) {
                const QString name = subscriptName(expression.midRef(i + 1, close - i - 1), false);
                const int k = name.isNull() ? -1 : replacees.indexOf(name);
                // After the first subscript that does not fit, none further left is recognised,
                // though they are still counted.
                recognising = k >= 0 && k == replacees.size() - 1 - p && k < axes.size()
                    && expected.accept(axes.at(k), reversed);
                if (recognising)
                    dims.append(DimInfo{k, p}); // position from the right for now
            }
            ++p;
        }
    }
    return false; // no base expression before the subscripts
}

// Fortran form: the entries of the final parenthesised list, read from the
// left; the leftmost must name the first replacee, and so on.
bool MDAUtils::parseFortranExpressionForArrayData(const QString &expression,
                                                  const QStringList &replacees,
                                                  const QVector<int> &axes, int distributedCount,
                                                  QString &base, QList<DimInfo> &dims,
                                                  int &subscriptCount, bool &reversed)
{
    const int n = expression.size();
    if (n == 0 || expression.at(n - 1) != QLatin1Char(')'))
        return false;
    int open = -1;
    int depth = 0;
    // Searching backwards finds the parenthesis that matches the final one, so earlier lists, as
    // in "f(x)(i)", stay in the base.
    for (int i = n - 1; i >= 0; --i) {
        const QChar c = expression.at(i);
        if (c == QLatin1Char(')'))
            ++depth;
        else if (c == QLatin1Char('(') && --depth == 0) {
            open = i;
            break;
        }
    }
    if (open < 0)
        return false;
    base = expression.left(open).trimmed();

    // Here the distributed axes are the trailing ones: axes 0, 1, 2 with a count of 1 leave 0 and
    // 1.
    ExpectedAxes expected(axes.mid(0, qBound(0, axes.size() - distributedCount, axes.size())));
    bool recognising = true;
    int p = 0;
    int entryStart = open + 1;
    depth = 1;
    for (int i = open + 1; i < n && depth > 0; ++i) {
        const QChar c = expression.at(i);
        bool entryEnds = false;
        if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            // The closing parenthesis of the list ends its last entry and also the loop; those of
            // nested lists only lower the depth.
            entryEnds = --depth == 0;
        } else if (c == QLatin1Char(',') && depth == 1) {
            // Only commas directly in the list separate entries: "a($i,b(1,2))" has two.
            entryEnds = true;
        }
        if (!entryEnds)
            continue;
        ++subscriptCount;
        if (recognising) {
            const QString name = subscriptName(expression.midRef(entryStart, i - entryStart), true);
            const int k = name.isNull() ? -1 : replacees.indexOf(name);
            recognising = k >= 0 && k == p && k < axes.size()
                && expected.accept(axes.at(k), reversed);
            if (recognising)
                dims.append(DimInfo{k, p});
        }
        ++p;
        entryStart = i + 1;
    }
    // At least the leftmost entry must have been recognised, since a mismatch there stops
    // recognition at once.
    return !dims.isEmpty();
}
