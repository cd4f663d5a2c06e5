#include "mdatableheader.h"

#include "mdatable.h"
#include "mdatable_p.h"

#include <QPainter>
#include <QPaintEvent>
#include <QStyle>
#include <QStyleOptionHeader>

#include <algorithm>
#include <limits>

namespace {

constexpr qint64 int64Max = std::numeric_limits<qint64>::max();

// Products of extents saturate instead of overflowing.
qint64 saturatingMul(qint64 a, qint64 b)
{
    // An empty line has extent 0, so every line after it gets span 0, which painting and sRect
    // take as nothing to show.
    if (a <= 0 || b <= 0)
        return 0;
    if (a > int64Max / b)
        return int64Max;
    return a * b;
}

// max - min + 1, or 0 for an empty (or inverted) line.
qint64 lineExtent(qint64 min, qint64 max)
{
    if (max < min)
        return 0;
    // The difference is taken unsigned because it may not fit a signed 64-bit value. Bounds -5 and
    // 4 give 9 and so an extent of 10; a range too wide to count is cut to the largest value.
    const quint64 width = quint64(max) - quint64(min);
    return width >= quint64(int64Max) ? int64Max : qint64(width) + 1;
}

} // namespace

MDATableHeader::MDATableHeader(MDATable *table, QWidget *parent, const char *name)
    : QWidget(parent), table(table)
{
    init(0, name);
}

MDATableHeader::MDATableHeader(qint64 count, MDATable *table, QWidget *parent, const char *name)
    : QWidget(parent), table(table)
{
    init(count, name);
}

MDATableHeader::~MDATableHeader()
{
    map.clear();
    lines.clear();
}

void MDATableHeader::init(qint64 count, const char *name)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    sectionCount = std::max<qint64>(0, count);
    setBackgroundRole(QPalette::Button);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Runs before spansReady is set, so this first pass computes spans only: no size is changed,
    // no signal sent and the table not touched.
    updateSpans();
    spansReady = true;
    nameWidth = 0;
    nameRowHeight = fontMetrics().height();
}

void MDATableHeader::setOrientation(Qt::Orientation orientation)
{
    if (orient == orientation)
        return;
    orient = orientation;
    // The thickness is fixed across the header, while its length is left to the layout.
    if (orient == Qt::Horizontal)
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    else
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    update();
    updateGeometry();
}

void MDATableHeader::setCount(qint64 count)
{
    sectionCount = std::max<qint64>(0, count);
    updateSpans();
}

void MDATableHeader::setNumLines(int n)
{
    // Lines that remain keep their names and bounds; only the spans are computed anew.
    lines.resize(size_t(std::max(0, n)));
    updateSpans();
}

void MDATableHeader::setLineNameAndBounds(int line, const QString &name, qint64 min, qint64 max)
{
    // The line must exist already, so setNumLines comes first; an unknown line is ignored.
    if (line < 0 || size_t(line) >= lines.size())
        return;
    Line &l = lines[size_t(line)];
    l.name = name;
    l.min = min;
    l.max = max;
    updateSpans();
}

void MDATableHeader::resizeSections(int size)
{
    size = std::clamp(size, 0, MaxSectionSize);
    // An unchanged size sends no signal, so a receiver that sets the same size again does not
    // start a loop.
    if (size == secSize)
        return;
    secSize = size;
    update();
    emit sectionSizeChanged();
}

// Gives the start of a section in content pixels, before the scroll offset is taken off. With
// sections of 20 pixels, visual position 5 starts at 100. The section count itself may be passed
// and gives the whole length, as headerWidth does.
qint64 MDATableHeader::sectionPos(qint64 section) const
{
    const qint64 visual = map.sectionPos(section);
    if (visual <= 0 || secSize <= 0)
        return std::max<qint64>(visual, 0) * secSize;
    // The division tests the limit before multiplying, so that a huge position ends at
    // MaxCoordinate instead of overflowing.
    return visual > MaxCoordinate / secSize ? MaxCoordinate : std::min(visual * secSize, MaxCoordinate);
}

// Takes a content pixel, so callers add the offset to a widget position. With sections of 20
// pixels, pixel 45 is visual position 2, which the map turns into a section. Returns -1 before the
// start, past the last section and when sections have no size.
qint64 MDATableHeader::sectionAt(qint64 pixel) const
{
    if (pixel < 0 || secSize <= 0)
        return -1;
    const qint64 section = map.sectionAt(pixel / secSize);
    return section < sectionCount ? section : -1;
}

qint64 MDATableHeader::headerWidth() const
{
    return sectionPos(sectionCount);
}

int MDATableHeader::length() const
{
    return orient == Qt::Horizontal ? width() : height();
}

// Hiding or showing a section shifts what follows it, so the header is redrawn from there to its
// end. A section scrolled off before the start means the whole header, one past the end means
// nothing.
void MDATableHeader::updateFrom(qint64 section)
{
    const qint64 p = sectionPos(section) - off;
    if (p >= length())
        return;
    const int start = int(std::max<qint64>(p, 0));
    if (orient == Qt::Horizontal)
        update(QRect(start, 0, width() - start, height()));
    else
        update(QRect(0, start, width(), height() - start));
}

void MDATableHeader::hideSection(qint64 section)
{
    map.hideSection(section);
    updateFrom(section);
}

void MDATableHeader::showSection(qint64 section)
{
    map.showSection(section);
    updateFrom(section);
}

void MDATableHeader::hideSections(qint64 first, qint64 last)
{
    map.hideSections(first, last);
    updateFrom(first);
}

void MDATableHeader::showSections(qint64 first, qint64 last)
{
    map.showSections(first, last);
    updateFrom(first);
}

void MDATableHeader::clear()
{
    sectionCount = 0;
    map.clear();
    lines.clear();
    updateSpans();
}

QSize MDATableHeader::sizeHint() const
{
    const int w = int(headerWidth());
    return orient == Qt::Horizontal ? QSize(w, fixedExt) : QSize(fixedExt, w);
}

void MDATableHeader::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Content that fits entirely is shown from its start, as in setOffset.
    if (headerWidth() < length())
        off = 0;
}

void MDATableHeader::updateSpans()
{
    const QFontMetrics fm(font());
    qint64 span = 1;
    int numberWidth = 0;
    nameWidth = 0;
    for (Line &line : lines) {
        line.span = span;
        numberWidth = std::max(numberWidth,
                               fm.horizontalAdvance(QString::number(line.max) + QLatin1Char('W')) + 6);
        nameWidth = std::max(nameWidth, fm.horizontalAdvance(line.name) + 6);
        span = saturatingMul(span, lineExtent(line.min, line.max));
    }
    if (spansReady) {
        const int n = int(lines.size());
        if (orient == Qt::Vertical) {
            // Lines stand side by side, each wide enough for the widest number and name, and at
            // least 40 pixels. Two lines with 30 for numbers and 50 for names take 160.
            const int extent = std::max(n * (numberWidth + nameWidth), n * 40);
            if (extent != fixedExt) {
                // The new value is stored before the signal, so receivers read it and a nested
                // call finds nothing changed.
                fixedExt = extent;
                emit fixedExtentChanged(extent);
            }
            // The row height follows the font and replaces a size given to resizeSections: a font
            // height of 13 gives 20, one of 16 gives 22.
            const int rowHeight = fm.height() < 14 ? 20 : fm.height() + 6;
            if (rowHeight != secSize) {
                secSize = rowHeight;
                update();
                emit sectionSizeChanged();
            }
        } else {
            // Each line is a band with a row for the name above a row for the numbers; with both
            // heights at 15, a band takes 38 pixels.
            const int extent = n * (fm.height() + nameRowHeight + 8);
            if (extent != fixedExt) {
                fixedExt = extent;
                emit fixedExtentChanged(extent);
            }
            // The largest number of the innermost line sets a least column width: a measured 40
            // gives 46, anything under 24 gives 30. It joins the widest item width, from which the
            // table adjusts its columns.
            int w = 30;
            if (n > 0) {
                const int a = fm.horizontalAdvance(QString::number(lines[0].max) + QLatin1Char('W'));
                w = a < 24 ? 30 : a + 6;
            }
            if (table) {
                MDATablePrivate *td = table->d.get();
                td->widestItemWidth = std::max(td->widestItemWidth, w);
                table->adjustColumnWidth();
            }
        }
    }
    update();
}

void MDATableHeader::setOffset(int pos)
{
    const int old = off;
    off = pos;
    if (headerWidth() < length())
        off = 0;
    // Computed after the offset may have been reset to 0, so the pixels move by the change that
    // really took place. Going from 100 to 140 gives -40, which shifts the content towards the
    // start.
    const int delta = old - off;
    const int n = int(lines.size());
    const bool horizontal = orient == Qt::Horizontal;
    if (n < 2) {
        if (horizontal)
            scroll(delta, 0);
        else
            scroll(0, delta);
        return;
    }
    // Only the band next to the cells moves with the content; the outer
    // bands keep their labels pinned to the visible edge and are redrawn.
    const int bandSize = fixedExt / n;
    const int start = bandStart(0);
    if (horizontal) {
        scroll(delta, 0, QRect(QPoint(0, start), QPoint(width() - 1, start + bandSize - 1)));
        repaint(QRect(QPoint(0, 0), QPoint(width() - 1, start - 1)));
    } else {
        scroll(0, delta, QRect(QPoint(start, 0), QPoint(start + bandSize - 1, height() - 1)));
        repaint(QRect(QPoint(0, 0), QPoint(start - 1, height() - 1)));
    }
}

int MDATableHeader::bandStart(int line) const
{
    const int n = int(lines.size());
    return n > 0 ? (n - 1 - line) * fixedExt / n : 0;
}

// The part of a line's band that holds the label of sections first to last, in widget coordinates;
// the space for the line's name is left out. With nothing hidden, 20-pixel sections and an offset
// of 30, sections 4 to 7 reach from 50 to 129.
QRect MDATableHeader::sRect(int line, qint64 first, qint64 last) const
{
    const qint64 a = sectionPos(first) - off;
    // A hidden last section has no size, so its position is already the end of the block.
    const qint64 z = sectionPos(last) + (map.isSectionHidden(last) ? 0 : secSize) - off;
    const int n = int(lines.size());
    const int band = bandStart(line);
    const int bandEnd = band + (n > 0 ? fixedExt / n : 0) - 1;
    if (orient == Qt::Horizontal)
        return QRect(QPoint(int(a), band + nameRowHeight + 4), QPoint(int(z - 1), bandEnd));
    return QRect(QPoint(band + nameWidth, int(a)), QPoint(bandEnd, int(z - 1)));
}

// The rectangle of the whole outermost block around a section, across all bands: with a span of 4,
// section 6 gives sections 4 to 7. Without lines, or after an empty line, it is null, which also
// keeps the division below from a zero span.
QRect MDATableHeader::sRect(qint64 section) const
{
    if (lines.empty() || lines.back().span <= 0)
        return QRect();
    const qint64 span = lines.back().span;
    const qint64 first = (section / span) * span;
    // A saturated span could carry the sum past the 64-bit range, so the last section is capped
    // there.
    const qint64 last = first + std::min(span - 1, int64Max - first);
    const qint64 a = sectionPos(first) - off;
    const qint64 z = sectionPos(last) + (map.isSectionHidden(last) ? 0 : secSize) - off;
    if (orient == Qt::Horizontal)
        return QRect(QPoint(int(a), 0), QPoint(int(z - 1), fixedExt - 1));
    return QRect(QPoint(0, int(a)), QPoint(fixedExt - 1, int(z - 1)));
}

QRect MDATableHeader::nameRect(int line) const
{
    const int band = bandStart(line);
    if (orient == Qt::Horizontal) {
        // The offset is not used: names stay in place while the sections scroll. The frame ends
        // with the content, or a little beyond the widget when the content is longer.
        const int right = int(std::min<qint64>(headerWidth(), width() + 4)) - 1;
        return QRect(QPoint(0, band), QPoint(right, band + nameRowHeight + 3));
    }
    const int bottom = int(std::min<qint64>(headerWidth(), height() + 4)) - 1;
    return QRect(QPoint(band, 0), QPoint(band + nameWidth - 1, bottom));
}

void MDATableHeader::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::ButtonText));
    const QRect exposed = event->rect();
    const bool horizontal = orient == Qt::Horizontal;
    const int c = horizontal ? exposed.left() : exposed.top();
    const int exposedEnd = horizontal ? exposed.right() : exposed.bottom();

    // Sections of no size show nothing, names included (their rectangles
    // end where the content does); walking the blocks would never reach
    // the exposed end.
    if (secSize <= 0)
        return;
    qint64 s = sectionAt(qint64(c) + off);
    // Past the last section there is nothing to paint. At the very start the walk goes on from
    // section 0.
    if (s < 0) {
        if (c > 0)
            return;
        s = 0;
    }

    for (int i = 0; i < int(lines.size()); ++i) {
        const Line &line = lines[size_t(i)];
        const qint64 extent = lineExtent(line.min, line.max);
        if (line.span <= 0 || extent <= 0)
            continue; // an empty line, or one after an empty line
        const qint64 span = line.span;
        // Rounds up without adding to the count, which could overflow: 10 sections with a span of
        // 4 make 3 blocks.
        const qint64 blocks = sectionCount / span + (sectionCount % span ? 1 : 0);
        for (qint64 b = s / span; b < blocks;) {
            const qint64 first = b * span;
            const qint64 last = first + std::min(span - 1, int64Max - first);
            const QRect rect = sRect(i, first, last);
            painter.save();
            // Labels start over when a line has run through its bounds: with bounds 1-4, block 6
            // shows 6 % 4 + 1 = 3.
            paintSection(&painter, first, last, rect, QString::number(b % extent + line.min));
            painter.restore();
            // Ends the walk at the exposed edge, so the cost depends on what shows and not on the
            // section count.
            if ((horizontal ? rect.right() : rect.bottom()) >= exposedEnd)
                break;
            if (map.isSectionHidden(first, last)) {
                // Skip the whole hidden run at once, whatever its length.
                const qint64 next = map.sectionAt(map.sectionPos(last));
                // The next shown section may lie in this same block, so the larger value makes
                // sure that the walk moves on.
                b = std::max(b + 1, next / span);
            } else {
                ++b;
            }
        }
        const QRect nr = nameRect(i);
        if (nameWidth >= 1 && nameRowHeight > 0 && nr.isValid()) {
            painter.save();
            paintName(&painter, nr, line.name);
            painter.restore();
        }
    }
}

void MDATableHeader::paintSection(QPainter *painter, qint64 first, qint64 last, const QRect &rect,
                                  const QString &label)
{
    if (map.isSectionHidden(first, last))
        return;
    // Styles may paint a section through a pixmap of its size, and a block
    // of an outer line can be millions of pixels long: the style gets the
    // block cut a little beyond the header's ends, which changes nothing
    // that shows. The label is placed on the whole block.
    QRect drawn = rect;
    if (orient == Qt::Horizontal) {
        drawn.setLeft(std::max(rect.left(), -2));
        drawn.setRight(std::min(rect.right(), width() + 1));
    } else {
        drawn.setTop(std::max(rect.top(), -2));
        drawn.setBottom(std::min(rect.bottom(), height() + 1));
    }
    // A block wholly outside the header ends up inverted by the cut: 500 to 600 in a header 300
    // wide becomes 500 to 301.
    if (!drawn.isValid())
        return;
    paintFrame(painter, drawn, first, last, sectionCount);
    paintSectionLabel(painter, rect, label);
}

void MDATableHeader::paintName(QPainter *painter, const QRect &rect, const QString &name)
{
    // A name passes as the only section of a header, so the style draws it as a piece of its own.
    paintFrame(painter, rect, 0, 0, 1);
    paintSectionLabel(painter, rect, name);
}

void MDATableHeader::paintFrame(QPainter *painter, const QRect &rect, qint64 first, qint64 last, qint64 count)
{
    QStyleOptionHeader opt;
    opt.palette = palette();
    opt.rect = rect;
    opt.state = QStyle::State_Off | QStyle::State_Raised;
    if (orient == Qt::Horizontal)
        opt.state |= QStyle::State_Horizontal;
    if (isEnabled())
        opt.state |= QStyle::State_Enabled;
    opt.orientation = orient;
    // The style option holds an int, so larger section numbers are capped.
    opt.section = int(std::min<qint64>(first, std::numeric_limits<int>::max()));
    // The single section is tested first, since it would also match the test for the beginning.
    if (count == 1)
        opt.position = QStyleOptionHeader::OnlyOneSection;
    else if (first == 0)
        opt.position = QStyleOptionHeader::Beginning;
    else if (last + 1 == count)
        opt.position = QStyleOptionHeader::End;
    else
        opt.position = QStyleOptionHeader::Middle;
    opt.selectedPosition = QStyleOptionHeader::NotAdjacent;
    style()->drawControl(QStyle::CE_HeaderSection, &opt, painter, this);
}

void MDATableHeader::paintSectionLabel(QPainter *painter, const QRect &rect, const QString &text)
{
    QRect r = rect;
    // A block that starts before the visible edge shows its label at the
    // edge, but never beyond the start of its last section.
    if (orient == Qt::Horizontal)
        r.setLeft(std::min(r.right() - secSize + 1, std::max(r.left(), 0)));
    else
        r.setTop(std::min(r.bottom() - secSize + 1, std::max(r.top(), 0)));
    const int m = style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this);
    const QRect textRect(QPoint(r.left() + m, r.top() + 2), QPoint(r.right() + m - 6, r.bottom() - 2));
    painter->save();
    painter->setPen(palette().color(QPalette::Text));
    painter->drawText(textRect, Qt::AlignLeft | Qt::TextSingleLine, text);
    painter->restore();
}
