#pragma once

#include "common/protocol/saxhandler.h"

#include <QMetaType>

class QDomElement;

// One thread of a GPU kernel: its block (x, y, z) in the grid and its
// thread (x, y, z) in the block. The same six numbers also carry kernel
// dimensions. The null index is (-1, -1, 0, -1, -1, -1).
class GpuThreadIdx : public SaxHandler
{
public:
    GpuThreadIdx() = default;
    GpuThreadIdx(int bx, int by, int bz, int tx, int ty, int tz);

    // The "bx", "by", "bz", "tx", "ty", "tz" attributes as decimal ints; a
    // missing or malformed one reads as 0.
    static GpuThreadIdx fromDom(const QDomElement &element);

    int BlockX() const { return m_bx; }
    int BlockY() const { return m_by; }
    int BlockZ() const { return m_bz; }
    int ThreadX() const { return m_tx; }
    int ThreadY() const { return m_ty; }
    int ThreadZ() const { return m_tz; }

private:
    int m_bx = -1;
    int m_by = -1;
    int m_bz = 0;
    int m_tx = -1;
    int m_ty = -1;
    int m_tz = -1;
};

Q_DECLARE_METATYPE(GpuThreadIdx)
