/*
 * Keeps array element values as runs inside blocks. A run spans a start and an end subscript and
 * either carries its values, as one text or a list, or is just a count of elements without values.
 * A block belongs to a rank and a box of subscripts and gathers runs through overloads that build
 * the run on the spot. The missing values of a count-only run are made up when it is converted.
 */
#include "arrayelements.h"
#include "arrayblock.h"

// The two false flags say that the values are neither separated by comma and space nor escaped, in
// the order in which ArrayResponse::readXml passes its "d" and "q" attributes.
ArrayElements::ArrayElements(const QVector<unsigned long long> &start,
                             const QVector<unsigned long long> &end, const QStringList &values,
                             bool columnMajor)
    : ArrayElements(start, end, QStringOrQStringList(values, false, false), columnMajor)
{
}

ArrayElements::ArrayElements(const QVector<unsigned long long> &start,
                             const QVector<unsigned long long> &end, const QString &values,
                             bool columnMajor)
    : ArrayElements(start, end, QStringOrQStringList(values, false, false), columnMajor)
{
}

ArrayElements::ArrayElements(const QVector<unsigned long long> &start,
                             const QVector<unsigned long long> &end,
                             const QStringOrQStringList &values, bool columnMajor)
    : QStringOrQStringList(values)
    , m_start(start)
    , m_end(end)
    , m_columnMajor(columnMajor)
{
}

ArrayElements::ArrayElements(const QVector<unsigned long long> &start,
                             const QVector<unsigned long long> &end, int count, bool columnMajor)
    : m_start(start)
    , m_end(end)
    , m_emptyBlockSize(count)
    , m_columnMajor(columnMajor)
{
}

QStringList ArrayElements::toStringList() const
{
    if (isEmptyBlock()) {
        QStringList nulls;
        // A count of 3 gives three null strings, so the list is as long as that of a run with
        // values.
        nulls.reserve(m_emptyBlockSize);
        for (int i = 0; i < m_emptyBlockSize; ++i)
            nulls.append(QString());
        return nulls;
    }
    return QStringOrQStringList::toStringList();
}

QString ArrayElements::toString() const
{
    // One comma fewer than elements: a count of 3 gives ",,", which splits into three empty
    // entries.
    if (isEmptyBlock())
        return QString(m_emptyBlockSize - 1, QLatin1Char(','));
    return QStringOrQStringList::toString();
}

ArrayBlock::ArrayBlock(int rank, const QVector<unsigned long long> &from,
                       const QVector<unsigned long long> &to)
    : m_from(from)
    , m_to(to)
    , m_rank(rank)
{
}

void ArrayBlock::addElements(const QVector<unsigned long long> &start,
                             const QVector<unsigned long long> &end, const QStringList &values,
                             bool columnMajor)
{
    m_elements.append(ArrayElements(start, end, values, columnMajor));
}

void ArrayBlock::addElements(const QVector<unsigned long long> &start,
                             const QVector<unsigned long long> &end, const QString &values,
                             bool columnMajor)
{
    m_elements.append(ArrayElements(start, end, values, columnMajor));
}

void ArrayBlock::addElements(const QVector<unsigned long long> &start,
                             const QVector<unsigned long long> &end,
                             const QStringOrQStringList &values, bool columnMajor)
{
    m_elements.append(ArrayElements(start, end, values, columnMajor));
}

// The count is taken as it is; readXml checks it against the size of the block's box before
// calling this.
void ArrayBlock::addElements(const QVector<unsigned long long> &start,
                             const QVector<unsigned long long> &end, int count, bool columnMajor)
{
    m_elements.append(ArrayElements(start, end, count, columnMajor));
}

void ArrayBlock::addElements(const QList<ArrayElements> &runs)
{
    m_elements.append(runs);
}
