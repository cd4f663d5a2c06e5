/*
 * Describes a multidimensional array request and converts between its element positions,
 * subscripts and expression texts. The dimensions split into a distributed and a normal range
 * whose places depend on the storage order, and the length, product and check methods work on such
 * half-open ranges. Display offsets use only the normal dimensions that displayDims finds on the
 * x, y and z axes. Bounds given as expressions are filled in by resolveExpressions, and an
 * ArrayResponse can carry the numeric bounds to another instance.
 */
#include "arrayexpression.h"

#include "common/protocol/arrayresponse.h"
#include "common/utils/mdautils.h"
#include "common/utils/regexputils.h"

namespace {

bool isNameChar(QChar c)
{
    // ASCII is decided by hand because the underscore must count as a name character; above it,
    // any Unicode letter or digit does.
    const ushort u = c.unicode();
    if (u < 0x80)
        return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9')
                || u == '_';
    return c.isLetterOrNumber();
}

// Lower bound plus position, as an int; a bound near the 64-bit limit (one
// evaluated by the back end) wraps instead of overflowing.
int indexAt(long long lowerBound, int position)
{
    // Going through qint64 sign-extends a negative position before the unsigned addition, so lower
    // bound 5 and position -1 give 4.
    return int(quint64(lowerBound) + quint64(qint64(position)));
}

} // namespace

// Without bounds there are no dimensions, so isDefined() stays false even when the text is not
// empty.
ArrayExpression::ArrayExpression(const QString &expression)
    : m_expression(expression)
{
}

// The lists are stored without comparing their lengths. The number of lower bounds alone sets the
// dimension count, which is why other methods clamp their loops to the shorter lists.
ArrayExpression::ArrayExpression(const QString &expression, const QStringList &replacees,
                                 int distributedDimensionCount,
                                 const QVector<long long> &lowerBounds,
                                 const QVector<long long> &upperBounds,
                                 const QStringList &lowerExpressionsIndep,
                                 const QStringList &upperExpressionsIndep,
                                 const QString &lowerExpressionDep,
                                 const QString &upperExpressionDep, const QVector<int> &axes,
                                 bool columnMajor)
    : m_expression(expression)
    , m_replacees(replacees)
    , m_distributedDimensionCount(distributedDimensionCount)
    , m_zmins(lowerBounds)
    , m_zmaxs(upperBounds)
    , m_axes(axes)
    , m_columnMajor(columnMajor)
    , m_zminExprsIndep(lowerExpressionsIndep)
    , m_zmaxExprsIndep(upperExpressionsIndep)
    , m_zminExprDep(lowerExpressionDep)
    , m_zmaxExprDep(upperExpressionDep)
{
}

int ArrayExpression::getMaxAxisCount() const
{
    // Starting at 0 makes negative axes count for nothing: axes -1 and 0 give 1, while 0 and 2
    // give 3 although axis 1 is unused.
    int count = 0;
    for (int axis : m_axes)
        count = qMax(count, axis + 1);
    return count;
}

// The four index methods give half-open ranges that together cover the dimensions. With 4
// dimensions, 1 of them distributed, row-major order has distributed 0..1 and normal 1..4;
// column-major order has normal 0..3 and distributed 3..4.
int ArrayExpression::distDimStartIndex() const
{
    return m_columnMajor ? getDimensionCount() - m_distributedDimensionCount : 0;
}

int ArrayExpression::distDimEndIndex() const
{
    return m_columnMajor ? getDimensionCount() : m_distributedDimensionCount;
}

int ArrayExpression::normalDimStartIndex() const
{
    return m_columnMajor ? 0 : m_distributedDimensionCount;
}

int ArrayExpression::normalDimEndIndex() const
{
    return m_columnMajor ? getDimensionCount() - m_distributedDimensionCount : getDimensionCount();
}

bool ArrayExpression::isDistributedDim(int i) const
{
    return i >= distDimStartIndex() && i < distDimEndIndex();
}

// "$name": a run of name characters after a single "$"; "$$" is a literal
// dollar and a "$" in the last place names nothing.
QStringList ArrayExpression::parseReplacees(const QString &text)
{
    // "a[$i][$$x][$j]" gives i and j: the doubled dollar is skipped as a pair, so its second half
    // cannot start the name x. A name used twice is listed twice.
    QStringList names;
    const int n = text.size();
    if (n < 2)
        return names;
    int i = 0;
    while (i < n) {
        if (text.at(i) != QLatin1Char('$') || i == n - 1) {
            ++i;
            continue;
        }
        if (text.at(i + 1) == QLatin1Char('$')) {
            i += 2;
            continue;
        }
        int j = i + 1;
        while (j < n && isNameChar(text.at(j)))
            ++j;
        if (j > i + 1)
            names.append(text.mid(i + 1, j - i - 1));
        // Resumes at the character that ended the name, so "$i$j" yields both names, and moves on
        // by at least one when no name followed the dollar.
        i = qMax(j, i + 1);
    }
    return names;
}

QStringList ArrayExpression::getExplicitlyWrittenDistributedReplacees() const
{
    // Works by exclusion: the names in the text minus those of the normal dimensions. A name that
    // matches no replacee therefore stays in the result as well.
    QStringList names = parseReplacees(m_expression);
    const int end = qMin(normalDimEndIndex(), m_replacees.size());
    for (int i = qMax(normalDimStartIndex(), 0); i < end; ++i)
        names.removeAll(m_replacees.at(i));
    return names;
}

QStringList ArrayExpression::replaceesToString(const QList<int> &indices) const
{
    QStringList names;
    // value() gives an empty string for an index out of range, so the result keeps one entry per
    // index.
    for (int i : indices)
        names.append(m_replacees.value(i));
    return names;
}

int ArrayExpression::getDimensionLength(int i) const
{
    // Bounds are inclusive, so 2..5 has length 4 and 2..1 has length 0. A dimension lacking either
    // bound also counts as 0.
    if (i < 0 || i >= m_zmaxs.size() || i >= m_zmins.size())
        return 0;
    // 32-bit, as the table and the back ends count.
    return int(quint64(m_zmaxs.at(i)) - quint64(m_zmins.at(i)) + 1);
}

long long ArrayExpression::getDimLenProduct(int from, int to) const
{
    // An empty range gives 1, so an array without distributed dimensions has a distributed product
    // of 1. Unsigned arithmetic makes a huge product wrap instead of overflowing.
    quint64 product = 1;
    for (int i = from; i < to; ++i)
        product *= quint64(qint64(getDimensionLength(i)));
    return qint64(product);
}

long long ArrayExpression::getDistDimLenProduct() const
{
    return getDimLenProduct(distDimStartIndex(), distDimEndIndex());
}

long long ArrayExpression::getNormalDimLenProduct() const
{
    return getDimLenProduct(normalDimStartIndex(), normalDimEndIndex());
}

QString ArrayExpression::lengthsString(int from, int to) const
{
    QStringList lengths;
    for (int i = from; i < to; ++i)
        lengths.append(QString::number(getDimensionLength(i)));
    return lengths.join(QLatin1Char('x'));
}

QString ArrayExpression::getNormalDimensionLengthsString() const
{
    return lengthsString(normalDimStartIndex(), normalDimEndIndex());
}

QString ArrayExpression::getDistributedDimensionLengthsString() const
{
    return lengthsString(distDimStartIndex(), distDimEndIndex());
}

QList<int> ArrayExpression::checkForSameAxis(int from, int to, int axis) const
{
    // Out-of-range limits are clamped here, so callers may pass a range that exceeds the list of
    // axes.
    const auto onAxis = [&](int a) {
        QList<int> dims;
        for (int i = qMax(from, 0); i < to && i < m_axes.size(); ++i) {
            if (m_axes.at(i) == a)
                dims.append(i);
        }
        return dims;
    };
    // A given axis returns its dimensions even if there is just one or none; the search below
    // wants at least two. With axes 0, 1, 1 over the range 0..3 it passes axis 0 and returns
    // dimensions 1 and 2.
    if (axis != -1)
        return onAxis(axis);
    for (int a = 0; a < numberOfAxes; ++a) {
        const QList<int> dims = onAxis(a);
        if (dims.size() >= 2)
            return dims;
    }
    return QList<int>();
}

QString ArrayExpression::expressionFromCoordsMap(const QMap<int, int> &coords) const
{
    QString text;
    // Each piece is literal text followed by the dimension whose value comes next, or a negative
    // number when none does. "a[$i][$j]" with 0 mapped to 3 and 1 to 7 becomes a[3][7].
    const auto pieces = MDAUtils::splitArrayExpression(m_expression, m_replacees);
    for (const auto &piece : pieces) {
        text += piece.first;
        if (piece.second < 0)
            continue;
        const auto it = coords.constFind(piece.second);
        // Drops the text built so far, so that callers never get an expression with an index left
        // out.
        if (it == coords.constEnd())
            return QString();
        text += QString::number(it.value());
    }
    return text;
}

QString ArrayExpression::coordsToExpression(const QVector<long long> &coords) const
{
    // Coordinates are taken in dimension order and narrowed to int. A vector too short for the
    // variables used gives a null string.
    QMap<int, int> map;
    for (int i = 0; i < coords.size(); ++i)
        map.insert(i, int(coords.at(i)));
    return expressionFromCoordsMap(map);
}

// Bounds loaded from an answer may come in lists of different lengths: a
// dimension without both bounds (or without an axis) is on no axis.
ArrayExpression::DisplayDims ArrayExpression::displayDims() const
{
    DisplayDims dims;
    const int end = qMin(qMin(normalDimEndIndex(), m_axes.size()),
                         qMin(m_zmins.size(), m_zmaxs.size()));
    // When two normal dimensions share an axis, the later one replaces the earlier one.
    for (int i = qMax(normalDimStartIndex(), 0); i < end; ++i) {
        switch (m_axes.at(i)) {
        case 0:
            dims.y = i;
            break;
        case 1:
            dims.x = i;
            break;
        case 2:
            dims.z = i;
            break;
        default:
            break;
        }
    }
    return dims;
}

QString ArrayExpression::offsetToExpression(int offset) const
{
    if (m_expression.isEmpty() || getDimensionCount() == 0)
        return QString();
    // Undoes coordsToOffset by taking off whole planes, then whole rows. With x length 4, y length
    // 3 and lower bounds of 0, offset 17 is plane 1 with 5 left, then row 1 with 1 left, so x, y
    // and z are all 1. A normal dimension on no axis gets no coordinate, and an expression that
    // uses it comes out null.
    const DisplayDims dims = displayDims();
    const int lengthX = dims.x >= 0 ? getDimensionLength(dims.x) : 1;
    const int lengthY = dims.y >= 0 ? getDimensionLength(dims.y) : 1;

    int rest = offset;
    QMap<int, int> coords;
    if (dims.z >= 0) {
        // Multiplied in 64 bits and then cut to int; a zero or negative result is replaced by 1,
        // as the division below must not divide by zero.
        int plane = int(qint64(lengthX) * lengthY);
        if (plane <= 0)
            plane = 1;
        coords.insert(dims.z, indexAt(m_zmins.at(dims.z), rest / plane));
        rest %= plane;
    }
    if (dims.y >= 0) {
        const int row = lengthX > 0 ? lengthX : 1;
        coords.insert(dims.y, indexAt(m_zmins.at(dims.y), rest / row));
        rest %= row;
    }
    if (dims.x >= 0)
        coords.insert(dims.x, indexAt(m_zmins.at(dims.x), rest));
    return expressionFromCoordsMap(coords);
}

long long ArrayExpression::coordsToOffset(long long x, long long y, long long z) const
{
    const DisplayDims dims = displayDims();
    const long long values[3] = {x, y, z};
    const int which[3] = {dims.x, dims.y, dims.z};
    for (int k = 0; k < 3; ++k) {
        const int dim = which[k];
        // An axis without a dimension has the single coordinate 0; anything else there, like a
        // value outside the inclusive bounds, gives -1.
        if (dim < 0) {
            if (values[k] != 0)
                return -1;
        } else if (values[k] < m_zmins.at(dim) || values[k] > m_zmaxs.at(dim)) {
            return -1;
        }
    }
    // Bounds may come from the back end's evaluation: the arithmetic wraps
    // in 64 bits rather than overflowing.
    const auto position = [&](int k) {
        return which[k] < 0 ? quint64(0) : quint64(values[k]) - quint64(m_zmins.at(which[k]));
    };
    const auto length = [&](int k) {
        return which[k] < 0 ? quint64(1) : quint64(qint64(getDimensionLength(which[k])));
    };
    // Nested form of x + X * y + X * Y * z on zero-based positions. With lower bounds of 1 and
    // lengths 4 and 3, (2, 3, 1) has positions 1, 2 and 0 and gives 1 + 4 * 2 = 9.
    return qint64(position(0) + length(0) * (position(1) + length(1) * position(2)));
}

QVector<long long> ArrayExpression::forwardProjection(const QVector<long long> &indices,
                                                      int axisCount) const
{
    return MDAUtils::forwardProjection(indices, m_zmins, m_zmaxs, m_axes, axisCount, m_columnMajor);
}

QVector<long long> ArrayExpression::inverseProjection(
        const QVector<unsigned long long> &positions) const
{
    return MDAUtils::inverseProjection(positions, m_zmins, m_zmaxs, m_axes, m_columnMajor);
}

bool ArrayExpression::requiresDebuggerEvaluation() const
{
    // Looks only at the independent texts; the dependent ones do not trigger an evaluation by
    // themselves.
    return !m_zminExprsIndep.isEmpty() || !m_zmaxExprsIndep.isEmpty();
}

void ArrayExpression::resolveExpressions(const QVector<unsigned long long> &lowers,
                                         const QVector<unsigned long long> &uppers)
{
    for (int i = 0; i < lowers.size(); ++i) {
        const int dim = m_distributedDimensionCount + i;
        // Surplus values are ignored. Values arrive unsigned but keep their bits, so an all-ones
        // value becomes the bound -1.
        if (dim >= 0 && dim < m_zmins.size())
            m_zmins[dim] = qint64(lowers.at(i));
    }
    for (int i = 0; i < uppers.size(); ++i) {
        const int dim = m_distributedDimensionCount + i;
        if (dim >= 0 && dim < m_zmaxs.size())
            m_zmaxs[dim] = qint64(uppers.at(i));
    }
    // With the texts gone, requiresDebuggerEvaluation() turns false and the numeric bounds count
    // as final.
    m_zminExprsIndep.clear();
    m_zmaxExprsIndep.clear();
    m_zminExprDep = QString();
    m_zmaxExprDep = QString();
}

void ArrayExpression::saveEvaluatedBounds(ArrayResponse &response) const
{
    response.setEvaluatedBounds(m_zmins, m_zmaxs);
}

void ArrayExpression::loadEvaluatedBounds(const ArrayResponse &response)
{
    // Overwrites both lists, so the dimension count follows the answer too.
    response.evaluatedBounds(m_zmins, m_zmaxs);
}

void ArrayExpression::fillExpressions(QStringList &list) const
{
    RegExpUtils::fillExpressions(list, QStringList(m_expression), m_replacees, m_zmins, m_zmins);
}

QString ArrayExpression::toString() const
{
    // The arguments are turned into strings first so that one arg() call replaces all markers in a
    // single pass; a "%2" inside the expression is then not taken for a marker. Bounds and axes
    // appear as counts, not values.
    return QStringLiteral("Expression: %1 Replacees: %2 Distributed: %3 (Mins: %4 Maxs: %5 "
                          "Axes: %6) Column Major: %7")
            .arg(m_expression, m_replacees.join(QLatin1Char(',')),
                 QString::number(m_distributedDimensionCount), QString::number(m_zmins.size()),
                 QString::number(m_zmaxs.size()), QString::number(m_axes.size()),
                 QString::number(m_columnMajor ? 1 : 0));
}

bool ArrayExpression::operator==(const ArrayExpression &other) const
{
    // The unevaluated bound texts take part too, so a request that had such texts differs from its
    // resolved copy.
    return m_expression == other.m_expression && m_replacees == other.m_replacees
            && m_distributedDimensionCount == other.m_distributedDimensionCount
            && m_zmins == other.m_zmins && m_zmaxs == other.m_zmaxs && m_axes == other.m_axes
            && m_columnMajor == other.m_columnMajor && m_zminExprsIndep == other.m_zminExprsIndep
            && m_zmaxExprsIndep == other.m_zmaxExprsIndep && m_zminExprDep == other.m_zminExprDep
            && m_zmaxExprDep == other.m_zmaxExprDep;
}
