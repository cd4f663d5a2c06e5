#pragma once

#include "common/protocol/saxhandler.h"

#include <QMetaType>
#include <QString>
#include <QtGlobal>

class Command;
class QDomElement;
class QXmlStreamAttributes;
class QXmlStreamWriter;

// One thread of a GPU kernel: its block (x, y, z) in the grid and its
// thread (x, y, z) in the block. The same six numbers also carry kernel
// dimensions (grid size in blocks, block size in threads). The null index
// is (-1, -1, 0, -1, -1, -1); an index is valid when no coordinate is
// negative.
//
// Coordinates, linear indexes and thread counts are 64-bit: a kernel may
// run more than 2^31 threads.
//
// XML: the attributes bx, by, bz, tx, ty, tz, in this order, in decimal.
class GpuThreadIdx : public SaxHandler
{
public:
    GpuThreadIdx() = default;
    GpuThreadIdx(qint64 bx, qint64 by, qint64 bz, qint64 tx, qint64 ty, qint64 tz);

    // The null index when the command has no "tx"; otherwise each coordinate
    // from its parameter, a missing one giving 0.
    static GpuThreadIdx fromCommand(const Command &command);
    // The six attributes as decimal numbers; a missing or malformed one reads
    // as 0.
    static GpuThreadIdx fromDom(const QDomElement &element);
    static GpuThreadIdx fromAttributes(const QXmlStreamAttributes &attributes);
    void readAttributes(const QXmlStreamAttributes &attributes);
    // The streaming parser's hook: reads the elements "current",
    // "dimensions", "high" and "low"; warns about any other.
    void readAttributes(const QString &elementName,
                        const QXmlStreamAttributes &attributes) override;

    // The six attributes on the element the writer has open.
    void writeAttributes(QXmlStreamWriter &writer) const;
    // The six coordinates as command parameters, in decimal text.
    void writeAttributes(Command &command) const;

    static GpuThreadIdx maximum(const GpuThreadIdx &a, const GpuThreadIdx &b);
    static GpuThreadIdx minimum(const GpuThreadIdx &a, const GpuThreadIdx &b);
    friend GpuThreadIdx operator-(const GpuThreadIdx &a, const GpuThreadIdx &b);
    friend bool operator==(const GpuThreadIdx &a, const GpuThreadIdx &b);
    friend bool operator!=(const GpuThreadIdx &a, const GpuThreadIdx &b) { return !(a == b); }

    qint64 BlockX() const { return m_bx; }
    qint64 BlockY() const { return m_by; }
    qint64 BlockZ() const { return m_bz; }
    qint64 ThreadX() const { return m_tx; }
    qint64 ThreadY() const { return m_ty; }
    qint64 ThreadZ() const { return m_tz; }

    bool isValid() const;
    // "<<<(bx,by,bz),(tx,ty,tz)>>>"
    QString toString() const;

    // The linear index in the dimensions: blocks numbered x fastest, then y,
    // then z, times the threads per block, plus the thread's number in its
    // block (x fastest). The grid's z size takes no part.
    qint64 toIndex(const GpuThreadIdx &dimensions) const;
    // The index of a linear index; block z is not reduced modulo the grid's
    // z size. Dimensions without a thread (a zero size) give the null index.
    static GpuThreadIdx fromIndex(qint64 index, const GpuThreadIdx &dimensions);
    // The index whose linear index is one more; past the last thread block z
    // equals the grid's z size.
    GpuThreadIdx nextThread(const GpuThreadIdx &dimensions) const;
    // Where this thread lies on a scale from lo to hi, in single precision,
    // truncated toward zero.
    int linearise(const GpuThreadIdx &dimensions, int lo, int hi) const;
    // A largest index turned into dimensions: every coordinate plus 1.
    GpuThreadIdx toDim() const;
    // The number of threads of these dimensions.
    qint64 totalThreads() const;

private:
    qint64 m_bx = -1;
    qint64 m_by = -1;
    qint64 m_bz = 0;
    qint64 m_tx = -1;
    qint64 m_ty = -1;
    qint64 m_tz = -1;
};

Q_DECLARE_METATYPE(GpuThreadIdx)
