/*
 * Converts the six coordinates of a GPU thread between commands, XML attributes and display text,
 * and does the arithmetic on them. toIndex folds an index into one number and fromIndex unfolds it
 * again; nextThread goes through both, while linearise sets toIndex against totalThreads. The same
 * type serves as position and as size, so callers must take care to pass sizes where dimensions
 * are expected. The small helpers at the top keep extreme values from overflowing in signed
 * arithmetic.
 */
#include "gputhreadidx.h"

#include "common/protocol/command.h"
#include "common/protocol/protocolconstants.h"

#include <QDomElement>
#include <QXmlStreamAttributes>
#include <QXmlStreamWriter>

#include <algorithm>
#include <limits>

namespace {

// Coordinates come from the back end and may be anything: products and sums
// wrap around instead of overflowing, so absurd dimensions give absurd
// numbers, never undefined behaviour.
qint64 mul(qint64 a, qint64 b)
{
    // Unsigned multiplication wraps by definition, and its low 64 bits are the same as those of
    // the signed product.
    return qint64(quint64(a) * quint64(b));
}

qint64 add(qint64 a, qint64 b)
{
    return qint64(quint64(a) + quint64(b));
}

// Callers have ruled out a zero divisor.
qint64 quotient(qint64 a, qint64 b)
{
    // The smallest qint64 divided by -1 has no qint64 result, and the division may trap. Negating
    // in unsigned arithmetic wraps back to the same value instead.
    if (b == -1)
        return qint64(quint64(0) - quint64(a));
    return a / b;
}

qint64 remainder(qint64 a, qint64 b)
{
    // The remainder by -1 is 0 for every number, but computing it for the smallest qint64 would
    // overflow like the division.
    return b == -1 ? 0 : a % b;
}

qint64 attributeNumber(const QXmlStreamAttributes &attributes, const QString &name)
{
    return attributes.value(name).toLongLong();
}

} // namespace

GpuThreadIdx::GpuThreadIdx(qint64 bx, qint64 by, qint64 bz, qint64 tx, qint64 ty, qint64 tz)
    : m_bx(bx)
    , m_by(by)
    , m_bz(bz)
    , m_tx(tx)
    , m_ty(ty)
    , m_tz(tz)
{
}

GpuThreadIdx GpuThreadIdx::fromCommand(const Command &command)
{
    if (!command.hasValue(THREAD_X))
        return GpuThreadIdx();
    const auto coordinate
        = [&command](const QString &name) { return command.getValue(name, 0).toLongLong(); };
    return GpuThreadIdx(coordinate(BLOCK_X), coordinate(BLOCK_Y), coordinate(BLOCK_Z),
                        coordinate(THREAD_X), coordinate(THREAD_Y), coordinate(THREAD_Z));
}

GpuThreadIdx GpuThreadIdx::fromDom(const QDomElement &element)
{
    return GpuThreadIdx(
        element.attribute(BLOCK_X).toLongLong(), element.attribute(BLOCK_Y).toLongLong(),
        element.attribute(BLOCK_Z).toLongLong(), element.attribute(THREAD_X).toLongLong(),
        element.attribute(THREAD_Y).toLongLong(), element.attribute(THREAD_Z).toLongLong());
}

GpuThreadIdx GpuThreadIdx::fromAttributes(const QXmlStreamAttributes &attributes)
{
    GpuThreadIdx idx;
    idx.readAttributes(attributes);
    return idx;
}

void GpuThreadIdx::readAttributes(const QXmlStreamAttributes &attributes)
{
    m_bx = attributeNumber(attributes, BLOCK_X);
    m_by = attributeNumber(attributes, BLOCK_Y);
    m_bz = attributeNumber(attributes, BLOCK_Z);
    m_tx = attributeNumber(attributes, THREAD_X);
    m_ty = attributeNumber(attributes, THREAD_Y);
    m_tz = attributeNumber(attributes, THREAD_Z);
}

void GpuThreadIdx::readAttributes(const QString &elementName,
                                  const QXmlStreamAttributes &attributes)
{
    static const QString high = QStringLiteral("high");
    static const QString low = QStringLiteral("low");
    if (elementName == CUDA_THREAD_CURRENT || elementName == CUDA_THREAD_DIMENSIONS
        || elementName == high || elementName == low) {
        readAttributes(attributes);
        return;
    }
    // An unknown element leaves the coordinates as they were.
    qWarning("GpuThreadIdx: Can't read attributes for \"%s\"", qPrintable(elementName));
}

// QXmlStreamWriter takes attributes only directly after a start element, so call this before
// writing any text or child.
void GpuThreadIdx::writeAttributes(QXmlStreamWriter &writer) const
{
    writer.writeAttribute(BLOCK_X, QString::number(m_bx));
    writer.writeAttribute(BLOCK_Y, QString::number(m_by));
    writer.writeAttribute(BLOCK_Z, QString::number(m_bz));
    writer.writeAttribute(THREAD_X, QString::number(m_tx));
    writer.writeAttribute(THREAD_Y, QString::number(m_ty));
    writer.writeAttribute(THREAD_Z, QString::number(m_tz));
}

void GpuThreadIdx::writeAttributes(Command &command) const
{
    command.addParameter(BLOCK_X, QString::number(m_bx));
    command.addParameter(BLOCK_Y, QString::number(m_by));
    command.addParameter(BLOCK_Z, QString::number(m_bz));
    command.addParameter(THREAD_X, QString::number(m_tx));
    command.addParameter(THREAD_Y, QString::number(m_ty));
    command.addParameter(THREAD_Z, QString::number(m_tz));
}

GpuThreadIdx GpuThreadIdx::maximum(const GpuThreadIdx &a, const GpuThreadIdx &b)
{
    // Works coordinate by coordinate, so the result need not be one of the two threads: block
    // (1,0,0) and block (0,2,0) give block (1,2,0). Folding it over many threads gives the upper
    // corner of the box around them.
    return GpuThreadIdx(std::max(a.m_bx, b.m_bx), std::max(a.m_by, b.m_by),
                        std::max(a.m_bz, b.m_bz), std::max(a.m_tx, b.m_tx),
                        std::max(a.m_ty, b.m_ty), std::max(a.m_tz, b.m_tz));
}

GpuThreadIdx GpuThreadIdx::minimum(const GpuThreadIdx &a, const GpuThreadIdx &b)
{
    return GpuThreadIdx(std::min(a.m_bx, b.m_bx), std::min(a.m_by, b.m_by),
                        std::min(a.m_bz, b.m_bz), std::min(a.m_tx, b.m_tx),
                        std::min(a.m_ty, b.m_ty), std::min(a.m_tz, b.m_tz));
}

GpuThreadIdx operator-(const GpuThreadIdx &a, const GpuThreadIdx &b)
{
    // Wraps like add and mul; coordinates of the result can be negative, which makes it a
    // difference and not a valid index.
    const auto sub = [](qint64 x, qint64 y) { return qint64(quint64(x) - quint64(y)); };
    return GpuThreadIdx(sub(a.m_bx, b.m_bx), sub(a.m_by, b.m_by), sub(a.m_bz, b.m_bz),
                        sub(a.m_tx, b.m_tx), sub(a.m_ty, b.m_ty), sub(a.m_tz, b.m_tz));
}

bool operator==(const GpuThreadIdx &a, const GpuThreadIdx &b)
{
    return a.m_bx == b.m_bx && a.m_by == b.m_by && a.m_bz == b.m_bz && a.m_tx == b.m_tx
        && a.m_ty == b.m_ty && a.m_tz == b.m_tz;
}

bool GpuThreadIdx::isValid() const
{
    // Only the sign is tested here; whether an index lies inside a kernel depends on dimensions
    // that this object does not know.
    return m_bx >= 0 && m_by >= 0 && m_bz >= 0 && m_tx >= 0 && m_ty >= 0 && m_tz >= 0;
}

QString GpuThreadIdx::toString() const
{
    // Each arg call fills the lowest-numbered marker left. Decimal numbers contain no percent
    // sign, so an inserted value cannot be taken for a marker.
    return QStringLiteral("<<<(%1,%2,%3),(%4,%5,%6)>>>")
        .arg(m_bx)
        .arg(m_by)
        .arg(m_bz)
        .arg(m_tx)
        .arg(m_ty)
        .arg(m_tz);
}

qint64 GpuThreadIdx::toIndex(const GpuThreadIdx &d) const
{
    // Goes from the slowest coordinate to the fastest, multiplying by the next size each time. In
    // dimensions (2,3,1),(4,5,1) the thread (1,2,0),(3,4,0) gives 2, 5, 5, 29 and finally 119, the
    // last of 120 threads.
    qint64 n = add(mul(m_bz, d.m_by), m_by);
    n = add(mul(n, d.m_bx), m_bx);
    n = add(mul(n, d.m_tz), m_tz);
    n = add(mul(n, d.m_ty), m_ty);
    return add(mul(n, d.m_tx), m_tx);
}

GpuThreadIdx GpuThreadIdx::fromIndex(qint64 index, const GpuThreadIdx &d)
{
    const qint64 plane = mul(d.m_tx, d.m_ty);
    const qint64 perBlock = mul(plane, d.m_tz);
    const qint64 blocksPerLayer = mul(d.m_bx, d.m_by);
    // Tests every divisor used below. The products need their own tests, because they can wrap to
    // 0 without a zero factor, as 2^32 times 2^32 does.
    if (plane == 0 || perBlock == 0 || blocksPerLayer == 0 || d.m_bx == 0 || d.m_tx == 0)
        return GpuThreadIdx();
    // Undoes toIndex. Index 119 in dimensions (2,3,1),(4,5,1) has 20 threads per block, so it is
    // thread 19 of block 5. Block 5 with 2 blocks per row is (1,2,0), and thread 19 with 4 per row
    // is (3,4,0).
    const qint64 block = quotient(index, perBlock);
    const qint64 inBlock = remainder(index, perBlock);
    const qint64 inLayer = remainder(block, blocksPerLayer);
    const qint64 inPlane = remainder(inBlock, plane);
    return GpuThreadIdx(remainder(inLayer, d.m_bx), quotient(inLayer, d.m_bx),
                        quotient(block, blocksPerLayer), remainder(inPlane, d.m_tx),
                        quotient(inPlane, d.m_tx), quotient(inBlock, plane));
}

GpuThreadIdx GpuThreadIdx::nextThread(const GpuThreadIdx &dimensions) const
{
    // The linear index does the carrying: after thread (3,4,0) of block (1,2,0) in dimensions
    // (2,3,1),(4,5,1) comes 120, which is thread (0,0,0) of block (0,0,1).
    return fromIndex(add(toIndex(dimensions), 1), dimensions);
}

int GpuThreadIdx::linearise(const GpuThreadIdx &dimensions, int lo, int hi) const
{
    const qint64 total = dimensions.totalThreads();
    // Without threads there is no scale to divide by, so the lower end stands in.
    if (total == 0)
        return lo;
    // The difference is taken in 64 bits, since hi - lo can exceed the int range when lo is
    // negative.
    const float span = float(qint64(hi) - qint64(lo));
    // On a scale from 0 to 100, index 60 of 120 gives 50 and the last index, 119, gives 99.
    const float position = float(lo) + span * (float(toIndex(dimensions)) / float(total));
    // Outside the int range only for indexes outside the dimensions.
    if (!(position > float(std::numeric_limits<int>::min())))
        return std::numeric_limits<int>::min();
    // The largest int rounds up to 2^31 as a float, so the test must be strict: a value that
    // passes is below 2^31 and can be cast.
    if (!(position < float(std::numeric_limits<int>::max())))
        return std::numeric_limits<int>::max();
    return int(position);
}

GpuThreadIdx GpuThreadIdx::toDim() const
{
    // The largest index (1,2,0),(3,4,0) gives the sizes (2,3,1),(4,5,1). The null index gives
    // (0,0,1),(0,0,0), which are dimensions without a thread.
    return GpuThreadIdx(add(m_bx, 1), add(m_by, 1), add(m_bz, 1), add(m_tx, 1), add(m_ty, 1),
                        add(m_tz, 1));
}

qint64 GpuThreadIdx::totalThreads() const
{
    // The null index also counts 0 threads, because its block z is 0; linearise then returns its
    // lower end.
    return mul(mul(mul(m_bx, m_by), mul(m_bz, m_tx)), mul(m_ty, m_tz));
}
