#pragma once

#include "common/protocol/gputhreadidx.h"

#include <QExplicitlySharedDataPointer>

class StackResponse;

// A run of consecutive GPU threads, from low to high (both included), that
// share one stack. Copies share the stack; it goes with the last range that
// holds it.
//
// XML (inside "gputhreads"):
//   <range threadcount="64"><low .../><high .../><stack frame="0">...</stack></range>
class GpuThreadRange : public SaxHandler
{
public:
    GpuThreadRange();
    GpuThreadRange(const GpuThreadIdx &low, const GpuThreadIdx &high, qint64 threadCount);
    GpuThreadRange(int rangeId, const GpuThreadIdx &low, const GpuThreadIdx &high,
                   qint64 threadCount);
    GpuThreadRange(const GpuThreadRange &other);
    GpuThreadRange &operator=(const GpuThreadRange &other);
    ~GpuThreadRange() override;

    int rangeId() const { return m_rangeId; }
    const GpuThreadIdx &low() const { return m_low; }
    const GpuThreadIdx &high() const { return m_high; }
    // As the back end counts them.
    qint64 threadCount() const { return m_threadCount; }
    StackResponse *stack() const { return m_stack.data(); }
    void setStack(StackResponse *stack);

    // Whether the index lies in the range: no coordinate negative or above
    // its dimension, and its linear index from low's to high's.
    bool contains(const GpuThreadIdx &idx, const GpuThreadIdx &dimensions) const;
    // Whether both ends of the other range lie in this one.
    bool contains(const GpuThreadRange &other, const GpuThreadIdx &dimensions) const;

    // "<low> ... <high>"
    QString toString() const;

    // "low" and "high" are the ends; "stack" replaces the stack held.
    SaxHandler *getNestedStruct(const QString &elementName) override;
    // The "range" element's "threadcount".
    void readAttributes(const QString &elementName,
                        const QXmlStreamAttributes &attributes) override;

private:
    int m_rangeId = -1;
    GpuThreadIdx m_low;
    GpuThreadIdx m_high;
    qint64 m_threadCount = 0;
    QExplicitlySharedDataPointer<StackResponse> m_stack;
};
