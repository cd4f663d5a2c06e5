/*
 * Ties one rank and its from and to subscripts to a list of ArrayElements. The first four
 * addElements() overloads take the same arguments as the four ArrayElements constructors, and the
 * last one takes a list of ready runs.
 */
#pragma once

#include "common/protocol/arrayelements.h"

#include <QList>
#include <QVector>

// The box of subscripts that one rank answered for, with its runs of values.
class ArrayBlock
{
public:
    // A default block has rank 0 too, so the rank alone does not tell it from a block of rank 0.
    ArrayBlock() = default;
    ArrayBlock(int rank, const QVector<unsigned long long> &from,
               const QVector<unsigned long long> &to);

    void addElements(const QVector<unsigned long long> &start, const QVector<unsigned long long> &end,
                     const QStringList &values, bool columnMajor);
    void addElements(const QVector<unsigned long long> &start, const QVector<unsigned long long> &end,
                     const QString &values, bool columnMajor);
    void addElements(const QVector<unsigned long long> &start, const QVector<unsigned long long> &end,
                     const QStringOrQStringList &values, bool columnMajor);
    void addElements(const QVector<unsigned long long> &start, const QVector<unsigned long long> &end,
                     int count, bool columnMajor);
    void addElements(const QList<ArrayElements> &runs);

    // The getters return copies; changing one does not change the block.
    QList<ArrayElements> elements() const { return m_elements; }
    QVector<unsigned long long> fromSubscript() const { return m_from; }
    QVector<unsigned long long> toSubscript() const { return m_to; }
    int rank() const { return m_rank; }

private:
    QVector<unsigned long long> m_from;
    QVector<unsigned long long> m_to;
    QList<ArrayElements> m_elements;
    int m_rank = 0;
};
