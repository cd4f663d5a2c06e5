/*
 * Carries the array viewer's data between processes as XML and merges the answers of several
 * ranks. An answer holds blocks of element runs, a requested window (an origin and an extent per
 * dimension) and, per dimension, the set of visible subscripts. merge() unites the visible sets,
 * trims them to the window and then drops blocks with nothing left to show, in that order. The
 * bounding box methods derive from the same sets the region the answer covers.
 */
#include "arrayresponse.h"

#include "common/protocol/protocolconstants.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <limits>

namespace {

const int intMin = std::numeric_limits<int>::min();
const int intMax = std::numeric_limits<int>::max();
// Stands for an open upper bound in boundingBoxTo() and is the starting value for the minimum in
// boundingBoxFrom().
const unsigned long long allOnes = ~0ULL;

template<typename T>
QString numberList(const QVector<T> &values)
{
    QString text;
    for (int i = 0; i < values.size(); ++i) {
        if (i > 0)
            text += QLatin1Char(',');
        // Unsigned entries are written as signed numbers, so an all-ones entry becomes "-1", which
        // readNumberList turns back into the same bits.
        text += QString::number(static_cast<qint64>(values.at(i)));
    }
    return text;
}

// Malformed or empty entries read as 0; the bits of each 64-bit value are
// kept, so "-1" gives an all-ones unsigned entry.
template<typename T>
QVector<T> readNumberList(const QStringRef &text)
{
    QVector<T> values;
    const QVector<QStringRef> parts = text.split(QLatin1Char(','));
    values.reserve(parts.size());
    for (const QStringRef &part : parts)
        values.append(static_cast<T>(part.toLongLong()));
    return values;
}

// The number of elements in the box from..to; saturates instead of
// overflowing.
qint64 boxSize(const QVector<unsigned long long> &from, const QVector<unsigned long long> &to)
{
    // Both bounds are inclusive: from 0,2 to 3,4 holds 4 * 3 = 12 elements. Lists of different
    // lengths, or an upper bound below its lower one, hold none.
    if (from.isEmpty() || from.size() != to.size())
        return 0;
    qint64 size = 1;
    for (int i = 0; i < from.size(); ++i) {
        if (to.at(i) < from.at(i))
            return 0;
        const unsigned long long extent = to.at(i) - from.at(i);
        // Tested before 1 is added, so an all-ones extent cannot wrap to 0.
        if (extent >= unsigned(intMax))
            return std::numeric_limits<qint64>::max();
        size *= qint64(extent) + 1;
        // Checking after each factor keeps the product below about 2^31 before the next one, so
        // the 64-bit multiplication cannot overflow.
        if (size > intMax)
            return std::numeric_limits<qint64>::max();
    }
    return size;
}

// The set must not be empty, here and in lastMember; the bounding box methods test for that first.
int firstMember(const CompactSet<int> &set)
{
    return (*set.begin()).first;
}

int lastMember(const CompactSet<int> &set)
{
    auto it = set.end();
    --it;
    // Ranges are half-open, so the last member is one below the end.
    return (*it).end - 1;
}

// Keeps at most `extent` members of the set: from the first member at or
// above the origin on when enough follow it, else the last ones.
void trimToWindow(CompactSet<int> &set, unsigned long long origin, unsigned long long extent)
{
    // Take members 0-4 and 10-14 with origin 3. Seven members lie at or above 3, so extent 4 keeps
    // 3, 4, 10 and 11. Extent 8 is more than follow the origin, so the last eight stay: 2-4 and
    // 10-14.
    qint64 start = 0;
    qint64 fromStart = 0;
    bool haveStart = false;
    // Members are ints, so none can reach an origin beyond that range, and the last members are
    // kept.
    if (origin <= unsigned(intMax)) {
        for (const Range<int> range : set) {
            if (range.end <= qint64(origin))
                continue;
            if (!haveStart) {
                // An origin that falls in a gap moves up to the next member.
                start = qMax<qint64>(qint64(origin), range.first);
                haveStart = true;
            }
            fromStart += range.end - qMax<qint64>(start, range.first);
        }
    }
    const qint64 total = set.storedSize();

    // When exactly as many members follow the origin as the extent allows, the other branch is
    // taken and keeps the same ones, since they are the last ones.
    if (haveStart && extent < (unsigned long long)fromStart) {
        set.removeRange(Range<int>(intMin, int(start)));
        // The last kept member is the extent-th from start.
        qint64 left = qint64(extent);
        qint64 cut = start;
        for (const Range<int> range : set) {
            const qint64 size = range.end - range.first;
            if (left <= size) {
                // Walks the ranges and uses up the extent; the cut is the first subscript to go.
                // In the example with extent 4, the range 3-4 takes two and the cut lands two into
                // the next range, at 12.
                cut = range.first + left;
                break;
            }
            left -= size;
        }
        set.removeRange(Range<int>(int(cut), intMax));
    } else if (extent < (unsigned long long)total) {
        // Keep the last `extent` members.
        qint64 left = qint64(extent);
        qint64 cut = intMax;
        auto it = set.end();
        while (it != set.begin()) {
            --it;
            const Range<int> range = *it;
            const qint64 size = range.end - range.first;
            if (left <= size) {
                // Counted backwards from the end of the range, as the members to keep are its last
                // ones.
                cut = range.end - left;
                break;
            }
            left -= size;
        }
        set.removeRange(Range<int>(intMin, int(cut)));
    }
}

// Whether the set has a member in [from, to] (unsigned subscripts).
bool hasMemberIn(const CompactSet<int> &set, unsigned long long from, unsigned long long to)
{
    if (from >= unsigned(intMax) || to < from)
        return false;
    // Capping at one below the int maximum lets the half-open end, last + 1, still fit an int. An
    // open upper bound of all ones is cut down here as well.
    const unsigned long long last = qMin<unsigned long long>(to, unsigned(intMax) - 1);
    CompactSet<int> range;
    range.insertRange(Range<int>(int(from), int(last) + 1));
    return set.intersects(range);
}

} // namespace

ArrayResponse::ArrayResponse()
    : Response(ARRAY)
{
}

void ArrayResponse::setEvaluatedBounds(const QVector<long long> &lowers,
                                       const QVector<long long> &uppers)
{
    m_evaluatedMins = lowers;
    m_evaluatedMaxs = uppers;
}

void ArrayResponse::evaluatedBounds(QVector<long long> &lowers, QVector<long long> &uppers) const
{
    lowers = m_evaluatedMins;
    uppers = m_evaluatedMaxs;
}

bool ArrayResponse::isMergable() const
{
    // Visible sets can only be trimmed against a window, so they need an origin and extents.
    // Without visible sets, only an answer that has no blocks can be merged.
    if (!m_visible.isEmpty())
        return !m_origin.isEmpty() && !m_extents.isEmpty();
    return m_blocks.isEmpty();
}

bool ArrayResponse::useXmlStreamReader() const
{
    return true;
}

void ArrayResponse::writeXml(QXmlStreamWriter &writer) const
{
    // Keeps the writer from adding line breaks and indentation between the elements. The caller
    // must have just opened the answer's element, as the attributes below have to precede any
    // content.
    writer.setAutoFormatting(false);
    if (!m_origin.isEmpty())
        writer.writeAttribute(QStringLiteral("origin"), numberList(m_origin));
    if (!m_extents.isEmpty())
        writer.writeAttribute(QStringLiteral("extents"), numberList(m_extents));
    if (!m_evaluatedMins.isEmpty())
        writer.writeAttribute(QStringLiteral("evaluatedmins"), numberList(m_evaluatedMins));
    if (!m_evaluatedMaxs.isEmpty())
        writer.writeAttribute(QStringLiteral("evaluatedmaxs"), numberList(m_evaluatedMaxs));
    writer.writeAttribute(QStringLiteral("zcolumnmajor"),
                          flagText(m_zColumnMajor));

    // Visible sets go before the blocks because readXml stops looking for them at the first other
    // element.
    for (int i = 0; i < m_visible.size(); ++i) {
        writer.writeStartElement(QStringLiteral("visible"));
        writer.writeAttribute(INDEX, QString::number(i));
        writer.writeCharacters(m_visible.at(i).toPaddedString(0));
        writer.writeEndElement();
    }
    for (const ArrayBlock &block : m_blocks) {
        writer.writeStartElement(BLOCK);
        writer.writeAttribute(QStringLiteral("from"), numberList(block.fromSubscript()));
        writer.writeAttribute(QStringLiteral("to"), numberList(block.toSubscript()));
        writer.writeAttribute(QStringLiteral("rank"), QString::number(block.rank()));
        for (const ArrayElements &run : block.elements()) {
            writer.writeStartElement(QStringLiteral("e"));
            writer.writeAttribute(QStringLiteral("s"), numberList(run.startSubscript()));
            writer.writeAttribute(QStringLiteral("e"), numberList(run.endSubscript()));
            // A run without values is sent as its count alone, so its size does not grow with the
            // number of elements.
            if (run.isEmptyBlock()) {
                writer.writeAttribute(QStringLiteral("b"), QString::number(run.emptyBlockSize()));
            } else {
                // For "q", "d" and "m" the reader looks only at whether the attribute is present,
                // so a flag that is off must not be written at all.
                if (run.isEscaped())
                    writer.writeAttribute(QStringLiteral("q"), QStringLiteral("\""));
                if (run.isSpaceAfterComma())
                    writer.writeAttribute(QStringLiteral("d"), QStringLiteral(", "));
                if (run.isColumnMajor())
                    writer.writeAttribute(QStringLiteral("m"), QStringLiteral("c"));
                writer.writeCharacters(run.toString());
            }
            writer.writeEndElement();
        }
        writer.writeEndElement();
    }
}

// Expects the reader on the answer's start element. Data is stored as it is read, so after a
// failure this object holds whatever came before it.
bool ArrayResponse::readXml(QXmlStreamReader &reader, QString *errorText)
{
    const auto fail = [&](const QString &why) {
        if (errorText)
            *errorText = why;
        return false;
    };

    // An absent attribute leaves its list as it was; reading it anyway would give a list with a
    // single 0.
    const QXmlStreamAttributes top = reader.attributes();
    if (!top.value(QStringLiteral("origin")).isNull())
        m_origin = readNumberList<unsigned long long>(top.value(QStringLiteral("origin")));
    if (!top.value(QStringLiteral("extents")).isNull())
        m_extents = readNumberList<unsigned long long>(top.value(QStringLiteral("extents")));
    if (!top.value(QStringLiteral("evaluatedmins")).isNull())
        m_evaluatedMins = readNumberList<long long>(top.value(QStringLiteral("evaluatedmins")));
    if (!top.value(QStringLiteral("evaluatedmaxs")).isNull())
        m_evaluatedMaxs = readNumberList<long long>(top.value(QStringLiteral("evaluatedmaxs")));
    m_zColumnMajor = top.value(QStringLiteral("zcolumnmajor")) == YES;

    // Visible sets, one per display dimension.
    const int visibleLimit = m_origin.isEmpty() ? maxDimensions : m_origin.size();
    reader.readNext();
    while (!reader.atEnd() && !reader.hasError()) {
        if (reader.isStartElement()) {
            if (reader.name() != QLatin1String("visible"))
                break;
            const int index = reader.attributes().value(INDEX).toInt();
            // Checked before the vector grows, so an index can make it no longer than the origin
            // has dimensions, or than maxDimensions without an origin.
            if (index < 0 || index >= visibleLimit)
                return fail(QObject::tr("visible index %1 out of range").arg(index));
            // Indices may come in any order; those skipped are empty sets until their element
            // arrives.
            if (m_visible.size() < index + 1)
                m_visible.resize(index + 1);
            const QString text = reader.readElementText();
            CompactSet<int> set;
            set.fromString(text);
            m_visible[index] = set;
        }
        reader.readNext();
    }

    // Blocks and their runs.
    while (!reader.atEnd() && !reader.hasError()) {
        // The first loop stops on the element that is not a visible set without moving past it, so
        // that element is examined here.
        if (!reader.isStartElement()) {
            reader.readNext();
            continue;
        }
        if (reader.name() != BLOCK)
            break;
        const QXmlStreamAttributes a = reader.attributes();
        ArrayBlock block(a.value(QStringLiteral("rank")).toInt(),
                         readNumberList<unsigned long long>(a.value(QStringLiteral("from"))),
                         readNumberList<unsigned long long>(a.value(QStringLiteral("to"))));
        // The box limits the counts below: from 0 to 9 allows 10 elements, so a count of 11 is
        // refused, and a malformed box allows only 0.
        const qint64 capacity = boxSize(block.fromSubscript(), block.toSubscript());
        reader.readNext();
        // End tags are passed over, so what closes a block is the next start element other than
        // "e", or the end of the text.
        while (!reader.atEnd() && !reader.hasError()) {
            if (reader.isStartElement()) {
                if (reader.name() != QLatin1String("e"))
                    break; // examined as the next block
                const QXmlStreamAttributes r = reader.attributes();
                const auto start = readNumberList<unsigned long long>(r.value(QStringLiteral("s")));
                const auto end = readNumberList<unsigned long long>(r.value(QStringLiteral("e")));
                const bool columnMajor = r.hasAttribute(QStringLiteral("m"));
                if (r.hasAttribute(QStringLiteral("b"))) {
                    const int count = r.value(QStringLiteral("b")).toInt();
                    if (count < 0 || count > capacity)
                        return fail(QObject::tr("element count %1 out of range").arg(count));
                    // A huge box could still allow a huge count, and toStringList makes one string
                    // per counted element, hence this second limit.
                    if (count > ArrayElements::maxElements) {
                        return fail(QObject::tr("element count %1 above the limit of %2")
                                            .arg(count)
                                            .arg(ArrayElements::maxElements));
                    }
                    block.addElements(start, end, count, columnMajor);
                } else {
                    const QString text = reader.readElementText();
                    block.addElements(start, end,
                                      QStringOrQStringList(text, r.hasAttribute(QStringLiteral("d")),
                                                           r.hasAttribute(QStringLiteral("q"))),
                                      columnMajor);
                }
            }
            reader.readNext();
        }
        // Also reached after a parse error in the middle of a block; the check at the end then
        // reports the failure.
        m_blocks.append(block);
    }

    // What follows an element out of place is not read, but a text cut off
    // there is still a broken answer.
    while (!reader.atEnd())
        reader.readNext();
    if (reader.hasError())
        return fail(reader.errorString());
    return true;
}

// Returns false when the two answers cannot be combined, and does so before changing anything.
// mergeImpl runs once on each path that succeeds.
bool ArrayResponse::merge(Command *, Response *other)
{
    auto *o = dynamic_cast<ArrayResponse *>(other);
    if (!o || o == this)
        return false;
    if (o->isEmpty()) {
        mergeImpl(o);
        return true;
    }
    // Nothing to combine yet, so the other answer's blocks, window and visible sets are taken over
    // untrimmed.
    if (isEmpty()) {
        mergeImpl(o);
        m_blocks = o->m_blocks;
        m_origin = o->m_origin;
        m_extents = o->m_extents;
        m_visible = o->m_visible;
        m_zColumnMajor = o->m_zColumnMajor;
        return true;
    }
    if (m_visible.isEmpty() || o->m_visible.isEmpty())
        return false;
    // Both windows must describe the same number of dimensions.
    const int d = m_origin.size();
    // trimVisible() and the loop below index these lists by dimension without further checks, so
    // the lengths must agree. The other answer's own window is not needed, as this one's applies
    // to both.
    if (m_visible.size() != d || m_extents.size() != d || o->m_visible.size() != d)
        return false;

    mergeImpl(o);
    for (int i = 0; i < d; ++i)
        m_visible[i].unite(o->m_visible.at(i), false);
    trimVisible();
    m_blocks.append(o->m_blocks);
    // Has to come after both the trimming and the append, so that the blocks of both answers are
    // tested against the final sets.
    dropHiddenBlocks();
    return true;
}

void ArrayResponse::trimVisible()
{
    for (int i = 0; i < m_origin.size(); ++i)
        trimToWindow(m_visible[i], m_origin.at(i), m_extents.at(i));
}

// A block none of whose rows (or columns) is visible any more is dropped.
void ArrayResponse::dropHiddenBlocks()
{
    const int d = m_origin.size();
    for (auto it = m_blocks.begin(); it != m_blocks.end();) {
        const QVector<unsigned long long> from = it->fromSubscript();
        const QVector<unsigned long long> to = it->toSubscript();
        bool hidden = false;
        for (int i = 0; i < d && i < from.size() && i < to.size(); ++i) {
            // An upper bound one below the lower one, such as 5..4 or 0 to all ones, marks a
            // dimension without extent; it has no subscripts to test and does not hide the block.
            // The low 32 bits are compared.
            if (quint32(to.at(i) + 1) == quint32(from.at(i)))
                continue;
            // One dimension out of view is enough: a block with rows 10..19 goes when only rows
            // 0..9 are visible, whatever its columns.
            if (!hasMemberIn(m_visible.at(i), from.at(i), to.at(i))) {
                hidden = true;
                break;
            }
        }
        // erase() already returns the block after the removed one, so the iterator advances by
        // itself only when the block stays.
        it = hidden ? m_blocks.erase(it) : it + 1;
    }
}

QVector<unsigned long long> ArrayResponse::boundingBoxFrom() const
{
    const int d = m_origin.size();
    if (m_blocks.isEmpty())
        return QVector<unsigned long long>(d, 0);
    if (d > 0) {
        QVector<unsigned long long> box(d, 0);
        for (int i = 0; i < d && i < m_visible.size() && i < m_extents.size(); ++i) {
            const CompactSet<int> &set = m_visible.at(i);
            // Fewer visible members than the extent leave the window unfilled, so the lower bound
            // stays open at 0.
            if ((unsigned long long)set.totalSize() < m_extents.at(i) || set.isEmpty())
                continue;
            // With origin 25 and members 20-29 the box starts at 20, since the window was filled
            // from before the origin. With origin 5 it starts at 5, as nothing visible lies
            // between 5 and 20.
            box[i] = qMin<unsigned long long>(m_origin.at(i), qMax(0, firstMember(set)));
        }
        return box;
    }
    // Without a window the box is the smallest one around the blocks, with as many dimensions as
    // the first block.
    QVector<unsigned long long> box(m_blocks.first().fromSubscript().size(), allOnes);
    for (const ArrayBlock &block : m_blocks) {
        const QVector<unsigned long long> from = block.fromSubscript();
        for (int i = 0; i < box.size() && i < from.size(); ++i)
            box[i] = qMin(box.at(i), from.at(i));
    }
    return box;
}

QVector<unsigned long long> ArrayResponse::boundingBoxTo() const
{
    const int d = m_origin.size();
    if (m_blocks.isEmpty())
        return QVector<unsigned long long>(d, allOnes);
    if (d > 0) {
        QVector<unsigned long long> box(m_blocks.first().toSubscript().size(), allOnes);
        for (int i = 0; i < box.size() && i < d && i < m_visible.size() && i < m_extents.size();
             ++i) {
            const CompactSet<int> &set = m_visible.at(i);
            if (set.isEmpty() || (unsigned long long)set.totalSize() < m_extents.at(i))
                continue;
            // The last member is an upper bound only if the window was filled from the origin on:
            // origin 5 with members 20-29 and extent 10 gives 29. If members before the origin
            // were needed, as with origin 25, too few followed it and the bound stays open.
            if (m_origin.at(i) <= (unsigned long long)qMax(0, firstMember(set)))
                box[i] = (unsigned long long)qMax(0, lastMember(set));
        }
        return box;
    }
    // Starts at 0, the neutral value for the maximum, as the lower box starts at all ones for the
    // minimum.
    QVector<unsigned long long> box(m_blocks.first().toSubscript().size(), 0);
    for (const ArrayBlock &block : m_blocks) {
        const QVector<unsigned long long> to = block.toSubscript();
        for (int i = 0; i < box.size() && i < to.size(); ++i)
            box[i] = qMax(box.at(i), to.at(i));
    }
    return box;
}
