#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

class ArrayResponse;

// One request of the array viewer: an expression with index variables
// ("a[$i][$j]", "$$" for a literal dollar), one dimension per variable with
// its bounds and display axis (0 rows, 1 columns, 2 z), how many dimensions
// are distributed over the ranks and the storage order. Distributed
// dimensions come first in row-major order and last in column-major order.
//
// Bounds that are expressions stay as texts until the debugger has
// evaluated them; the numeric bounds then hold placeholders.
class ArrayExpression
{
public:
    static constexpr int numberOfAxes = 3;

    explicit ArrayExpression(const QString &expression = QString());
    ArrayExpression(const QString &expression, const QStringList &replacees,
                    int distributedDimensionCount, const QVector<long long> &lowerBounds,
                    const QVector<long long> &upperBounds, const QStringList &lowerExpressionsIndep,
                    const QStringList &upperExpressionsIndep, const QString &lowerExpressionDep,
                    const QString &upperExpressionDep, const QVector<int> &axes, bool columnMajor);

    bool isDefined() const { return !m_expression.isEmpty() && getDimensionCount() > 0; }
    int getDimensionCount() const { return m_zmins.size(); }
    const QString &getExpression() const { return m_expression; }
    void setExpression(const QString &expression) { m_expression = expression; }
    const QStringList &getReplacees() const { return m_replacees; }
    QString getReplacee(int i) const { return m_replacees.at(i); }
    bool isDistributed() const { return m_distributedDimensionCount > 0; }
    int getDistributedDimensionCount() const { return m_distributedDimensionCount; }
    void setDistributedDimensionCount(int count) { m_distributedDimensionCount = count; }
    int getNonDistributedDimensionCount() const
    {
        return getDimensionCount() - m_distributedDimensionCount;
    }
    QVector<long long> getZMins() const { return m_zmins; }
    QVector<long long> getZMaxs() const { return m_zmaxs; }
    QVector<int> getAxes() const { return m_axes; }
    long long getZmin(int i) const { return m_zmins.at(i); }
    long long getZmax(int i) const { return m_zmaxs.at(i); }
    int getAxis(int i) const { return m_axes.at(i); }
    int getNonDistributedAxis(int i) const { return m_axes.at(m_distributedDimensionCount + i); }
    bool isXAxis(int i) const { return m_axes.at(i) == 1; }
    bool isYAxis(int i) const { return m_axes.at(i) == 0; }
    bool isZAxis(int i) const { return m_axes.at(i) == 2; }
    int getNumberOfAxis() const { return numberOfAxes; }
    // One more than the largest axis held; 0 without axes.
    int getMaxAxisCount() const;
    bool isColumnMajor() const { return m_columnMajor; }
    void setColumnMajor(bool columnMajor) { m_columnMajor = columnMajor; }
    const QStringList &getZMinExprsIndep() const { return m_zminExprsIndep; }
    const QStringList &getZMaxExprsIndep() const { return m_zmaxExprsIndep; }
    const QString &getZMinExprDep() const { return m_zminExprDep; }
    const QString &getZMaxExprDep() const { return m_zmaxExprDep; }

    int distDimStartIndex() const;
    int distDimEndIndex() const;
    int normalDimStartIndex() const;
    int normalDimEndIndex() const;
    bool isDistributedDim(int i) const;

    // The index variables of a text, in order of appearance.
    static QStringList parseReplacees(const QString &text);
    QStringList getExplicitlyWrittenDistributedReplacees() const;
    QStringList replaceesToString(const QList<int> &indices) const;

    int getDimensionLength(int i) const;
    long long getDimLenProduct(int from, int to) const;
    long long getDistDimLenProduct() const;
    long long getNormalDimLenProduct() const;
    QString getNormalDimensionLengthsString() const;
    QString getDistributedDimensionLengthsString() const;

    // Dimensions from..to-1 on the axis; with axis -1 the first axis that
    // holds two or more of them.
    QList<int> checkForSameAxis(int from, int to, int axis) const;

    // The expression of one element; null when a needed dimension is missing.
    QString expressionFromCoordsMap(const QMap<int, int> &coords) const;
    QString coordsToExpression(const QVector<long long> &coords) const;
    // The element at a linear position of the normal dimensions, x fastest.
    QString offsetToExpression(int offset) const;
    long long coordsToOffset(long long x, long long y, long long z) const;

    QVector<long long> forwardProjection(const QVector<long long> &indices, int axisCount) const;
    QVector<long long> inverseProjection(const QVector<unsigned long long> &positions) const;

    bool requiresDebuggerEvaluation() const;
    void resolveExpressions(const QVector<unsigned long long> &lowers,
                            const QVector<unsigned long long> &uppers);
    void saveEvaluatedBounds(ArrayResponse &response) const;
    void loadEvaluatedBounds(const ArrayResponse &response);
    void fillExpressions(QStringList &list) const;

    QString toString() const;
    bool operator==(const ArrayExpression &other) const;
    bool operator!=(const ArrayExpression &other) const { return !(*this == other); }

private:
    struct DisplayDims
    {
        int x = -1;
        int y = -1;
        int z = -1;
    };
    DisplayDims displayDims() const;
    QString lengthsString(int from, int to) const;

    QString m_expression;
    QStringList m_replacees;
    int m_distributedDimensionCount = 0;
    QVector<long long> m_zmins;
    QVector<long long> m_zmaxs;
    QVector<int> m_axes;
    bool m_columnMajor = false;
    QStringList m_zminExprsIndep;
    QStringList m_zmaxExprsIndep;
    QString m_zminExprDep;
    QString m_zmaxExprDep;
};
