#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

// Index arithmetic and text handling of array expressions such as
// "grid[$i][$j]": each replacement variable ("$i") is one dimension of the
// displayed array, with bounds and a display axis.
namespace MDAUtils {

// One recognised subscript of an expression's final subscript group.
struct DimInfo
{
    int replaceeIndex = 0;  // index in the replacee list
    int subscriptIndex = 0; // position among all subscripts, from the left
};

// Coordinates (one per dimension) to display positions (one per axis).
// Dimensions sharing an axis combine in mixed radix, the first visited most
// significant: the first dimension in C order, the last in Fortran order.
QVector<long long> forwardProjection(const QVector<long long> &coords,
                                     const QVector<long long> &lowerBounds,
                                     const QVector<long long> &upperBounds,
                                     const QVector<int> &axes, int axisCount, bool columnMajor);

// The inverse of forwardProjection; empty when a decoded dimension has extent 0.
QVector<long long> inverseProjection(const QVector<unsigned long long> &positions,
                                     const QVector<long long> &lowerBounds,
                                     const QVector<long long> &upperBounds,
                                     const QVector<int> &axes, bool columnMajor);

// "5,2,3"
QString indexVectorToString(const QVector<unsigned long long> &indices);
QString indexVectorToString(const QVector<long long> &indices);

// Splits an expression into (literal text, replacee index) pairs, the last
// pair having index -1; "$$" in the texts becomes "$".
QList<QPair<QString, int>> splitArrayExpression(const QString &expression,
                                                const QStringList &replacees);

// Recognises whether the expression ends in subscripts that are exactly the
// replacement variables (fastest-varying, in replacee and axis order), so a
// whole block can be addressed through `base`. `dims` must be empty and
// `subscriptCount` 0 on entry; `reversed` is only ever set to true.
bool parseExpressionForArrayData(const QString &expression, const QStringList &replacees,
                                 const QVector<int> &axes, int distributedCount, bool fortran,
                                 QString &base, QList<DimInfo> &dims, int &subscriptCount,
                                 bool &reversed);
bool parseCExpressionForArrayData(const QString &expression, const QStringList &replacees,
                                  const QVector<int> &axes, int distributedCount, QString &base,
                                  QList<DimInfo> &dims, int &subscriptCount, bool &reversed);
bool parseFortranExpressionForArrayData(const QString &expression, const QStringList &replacees,
                                        const QVector<int> &axes, int distributedCount,
                                        QString &base, QList<DimInfo> &dims,
                                        int &subscriptCount, bool &reversed);

} // namespace MDAUtils
