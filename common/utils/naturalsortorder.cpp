#include "naturalsortorder.h"

#include <QRegularExpression>

namespace {

template <typename T>
int threeWay(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

int compareDoubles(double a, double b)
{
    // Any comparison with a NaN is false, so NaN compares equal to everything.
    if (a < b)
        return -1;
    if (b < a)
        return 1;
    return 0;
}

// Compares two complex numbers in one written form; `ra`/`rb` each match one
// operand (the patterns are held once per operand).
int compareComplex(const QString &a, const QString &b, const QRegularExpression &ra,
                   const QRegularExpression &rb, bool *decided)
{
    const QRegularExpressionMatch ma = ra.match(a);
    const QRegularExpressionMatch mb = rb.match(b);
    *decided = true;
    if (ma.hasMatch() && mb.hasMatch()) {
        const double reA = ma.captured(1).toDouble();
        const double reB = mb.captured(1).toDouble();
        if (reA != reB || qIsNaN(reA) || qIsNaN(reB))
            return compareDoubles(reA, reB);
        return compareDoubles(ma.captured(2).toDouble(), mb.captured(2).toDouble());
    }
    if (ma.hasMatch())
        return -1;
    if (mb.hasMatch())
        return 1;
    *decided = false;
    return 0;
}

#define STRIX_NUMBER "([-+]?[0-9]*\\.?[0-9]+(?:[eE][-+]?[0-9]+)?)"
const char *const algebraicPattern = "^" STRIX_NUMBER " \\+ " STRIX_NUMBER " \\* I$";
const char *const pairPattern = "^\\(" STRIX_NUMBER "," STRIX_NUMBER "\\)$";
#undef STRIX_NUMBER

} // namespace

int NaturalSortOrder::compare(const QString &a, const QString &b)
{
    bool okA = false, okB = false;

    const qulonglong ua = a.toULongLong(&okA, 10);
    const qulonglong ub = b.toULongLong(&okB, 10);
    if (okA && okB)
        return threeWay(ua, ub);

    const qlonglong sa = a.toLongLong(&okA, 10);
    const qlonglong sb = b.toLongLong(&okB, 10);
    if (okA && okB)
        return threeWay(sa, sb);

    const double da = a.toDouble(&okA);
    const double db = b.toDouble(&okB);
    if (okA && okB)
        return compareDoubles(da, db);
    if (okA)
        return -1;
    if (okB)
        return 1;

    static const QRegularExpression algebraicA{QLatin1String(algebraicPattern)};
    static const QRegularExpression algebraicB{QLatin1String(algebraicPattern)};
    static const QRegularExpression pairA{QLatin1String(pairPattern)};
    static const QRegularExpression pairB{QLatin1String(pairPattern)};

    bool decided = false;
    int result = compareComplex(a, b, algebraicA, algebraicB, &decided);
    if (decided)
        return result;
    result = compareComplex(a, b, pairA, pairB, &decided);
    if (decided)
        return result;

    return QString::localeAwareCompare(a, b);
}
