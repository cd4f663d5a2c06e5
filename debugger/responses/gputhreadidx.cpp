/*
 * Fills a GPU thread index from six given numbers or from the attributes of a DOM element.
 */
#include "gputhreadidx.h"

#include "common/protocol/protocolconstants.h"

#include <QDomElement>

GpuThreadIdx::GpuThreadIdx(int bx, int by, int bz, int tx, int ty, int tz)
    : m_bx(bx)
    , m_by(by)
    , m_bz(bz)
    , m_tx(tx)
    , m_ty(ty)
    , m_tz(tz)
{
}

// An element with none of the attributes gives block (0, 0, 0), thread (0, 0, 0), which is not the
// null index.
GpuThreadIdx GpuThreadIdx::fromDom(const QDomElement &element)
{
    return GpuThreadIdx(element.attribute(BLOCK_X).toInt(), element.attribute(BLOCK_Y).toInt(),
                        element.attribute(BLOCK_Z).toInt(), element.attribute(THREAD_X).toInt(),
                        element.attribute(THREAD_Y).toInt(), element.attribute(THREAD_Z).toInt());
}
