#pragma once

#include "common/protocol/qstringorqstringlist.h"

#include <QVector>

// One run of consecutive element values of an array answer, from a start
// subscript to an end subscript. The values advance the last subscript
// fastest (the first for a column-major run), carrying within the block's
// box. An empty block stands for a number of elements without values.
class ArrayElements : public QStringOrQStringList
{
public:
    // The most elements one run may stand for. Its values are handed out as
    // one QStringList: Qt 5 caps a list at 2^27 entries (1 GiB of them), and
    // at this count the null values of an empty block take 512 MiB.
    static constexpr int maxElements = 1 << 26;

    ArrayElements(const QVector<unsigned long long> &start, const QVector<unsigned long long> &end,
                  const QStringList &values, bool columnMajor);
    ArrayElements(const QVector<unsigned long long> &start, const QVector<unsigned long long> &end,
                  const QString &values, bool columnMajor);
    ArrayElements(const QVector<unsigned long long> &start, const QVector<unsigned long long> &end,
                  const QStringOrQStringList &values, bool columnMajor);
    ArrayElements(const QVector<unsigned long long> &start, const QVector<unsigned long long> &end,
                  int count, bool columnMajor);

    QVector<unsigned long long> startSubscript() const { return m_start; }
    QVector<unsigned long long> endSubscript() const { return m_end; }
    bool isEmptyBlock() const { return m_emptyBlockSize > 0; }
    int emptyBlockSize() const { return m_emptyBlockSize; }
    bool isColumnMajor() const { return m_columnMajor; }

    // An empty block gives as many null strings as its size.
    QStringList toStringList() const;
    // An empty block gives (size - 1) commas.
    QString toString() const;

private:
    QVector<unsigned long long> m_start;
    QVector<unsigned long long> m_end;
    int m_emptyBlockSize = 0;
    bool m_columnMajor = false;
};
