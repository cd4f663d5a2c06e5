// Painting of MDATable: cells, grid, focus and the area beyond the cells.

#include "mdatable.h"

#include "mdatable_p.h"

#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QStringList>

#include <algorithm>

void MDATable::paintEvent(QPaintEvent *event)
{
    QScrollArea::paintEvent(event);
    QPainter painter(viewport());
    drawContents(&painter, event->rect());
}

void MDATable::drawContents(QPainter *painter, const QRect &rect)
{
    const QRect whole = viewport()->rect();
    if (numRows() == 0 || numCols() == 0) {
        paintEmptyArea(painter, whole.x(), whole.y(), whole.width(), whole.height());
        return;
    }
    const qint64 firstCol = columnAt(rect.left());
    const qint64 firstRow = rowAt(rect.top());
    qint64 lastCol = columnAt(rect.right());
    qint64 lastRow = rowAt(rect.bottom());
    if (firstCol == -1 || firstRow == -1) {
        paintEmptyArea(painter, whole.x(), whole.y(), whole.width(), whole.height());
        return;
    }
    if (lastCol == -1)
        lastCol = numCols() - 1;
    if (lastRow == -1)
        lastRow = numRows() - 1;

    // In spreadsheet style the current cell shows as selected only inside
    // a selection of more than that one cell.
    bool currentInLargerSelection = false;
    for (const MDATableSelection *sel : qAsConst(d->selections)) {
        if (sel->isActive() && sel->contains(d->curRow, d->curCol)) {
            currentInLargerSelection = sel->numRows() > 1 || sel->numCols() > 1;
            break;
        }
    }

    const std::vector<MDACellRegion::Block> blocks = d->validRegion.within(firstRow, firstCol, lastRow, lastCol);
    d->paintBlocks = &blocks;
    d->paintGridHint = gridColourHint();
    d->paintGridHintValid = true;
    const int cw = columnWidth();
    const int rh = rowHeight();
    int y = rowPos(firstRow);
    // Hidden rows and columns take no space; whole hidden runs are skipped.
    for (qint64 row = shownAtOrAfter(true, firstRow); row <= lastRow; row = shownAtOrAfter(true, row + 1)) {
        int x = columnPos(firstCol);
        for (qint64 col = shownAtOrAfter(false, firstCol); col <= lastCol; col = shownAtOrAfter(false, col + 1)) {
            painter->translate(x, y);
            bool selected = isSelected(row, col, true);
            if (d->focusStyle == SpreadSheet && !currentInLargerSelection && row == d->curRow && col == d->curCol)
                selected = false;
            paintCell(painter, row, col, QRect(x, y, cw, rh), selected);
            painter->translate(-x, -y);
            x += cw;
        }
        y += rh;
    }
    d->paintBlocks = nullptr;
    d->paintGridHintValid = false;

    if (d->curRow != -1 && d->curCol != -1) {
        const QRect g = cellGeometry(d->curRow, d->curCol);
        painter->translate(g.topLeft());
        paintFocus(painter, g);
        painter->translate(-g.topLeft());
    }
    paintEmptyArea(painter, whole.x(), whole.y(), whole.width(), whole.height());
}

void MDATable::paintCell(QPainter *painter, qint64 row, qint64 col, const QRect &cr, bool selected)
{
    if (cr.isEmpty())
        return;
    QPalette::ColorGroup group = QPalette::Active;
    if (const MDATableItem *it = item(row, col)) {
        if (!it->isEnabled())
            group = QPalette::Disabled;
    } else {
        // A fetched cell without a value shows in the disabled colours.
        const bool valid = d->paintBlocks
            ? std::any_of(d->paintBlocks->begin(), d->paintBlocks->end(),
                          [&](const MDACellRegion::Block &b) { return b.contains(row, col); })
            : d->validRegion.contains(row, col);
        if (valid)
            group = QPalette::Disabled;
    }
    paintCell(painter, row, col, cr, selected, group);
}

void MDATable::paintCell(QPainter *painter, qint64 row, qint64 col, const QRect &cr, bool selected,
                         QPalette::ColorGroup group)
{
    const int w = cr.width();
    const int h = cr.height();
    if (d->focusStyle == SpreadSheet && selected && row == d->curRow && col == d->curCol
        && (hasFocus() || viewport()->hasFocus()))
        selected = false;
    QPalette pal = palette();
    pal.setCurrentColorGroup(group);
    if (MDATableItem *it = item(row, col)) {
        painter->save();
        it->paint(painter, pal, cr, selected);
        painter->restore();
    } else {
        painter->fillRect(0, 0, w, h, selected ? pal.brush(QPalette::Highlight) : pal.brush(QPalette::Base));
    }
    if (d->showGrid) {
        const int gridHint = d->paintGridHintValid ? d->paintGridHint : gridColourHint();
        const QColor gridColour =
            gridHint != -1 && palette() == pal ? QColor::fromRgba(QRgb(gridHint)) : pal.color(QPalette::Mid);
        // The right and bottom edges, one pixel wide. Filled rather than
        // stroked: the pen, and the raster engine's pen set-up, stay as they
        // are for every cell.
        painter->fillRect(w - 1, 0, 1, h, gridColour);
        painter->fillRect(0, h - 1, w, 1, gridColour);
    }
}

// The style's grid colour for this table, or -1. The style is given an option
// made from the table, as item views do: some styles answer a colour of 0
// (fully transparent, so no grid at all) when asked without one.
int MDATable::gridColourHint() const
{
    QStyleOption option;
    option.initFrom(this);
    return style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this);
}

QString elideCellText(const QFontMetricsF &metrics, const QString &text, qreal width)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines) {
        if (metrics.horizontalAdvance(line) > width)
            line = metrics.elidedText(line, Qt::ElideRight, width);
    }
    return lines.join(QLatin1Char('\n'));
}

void MDATable::drawCellText(QPainter *painter, const QRect &rect, int flags, const QString &text)
{
    if (text.isEmpty())
        return;
    const QFont &font = painter->font();
    if (text.contains(QLatin1Char('\n'))) {
        painter->drawText(rect, flags, elideCellText(QFontMetricsF(font), text, rect.width()));
        return;
    }
    const auto layoutOf = [&](const QString &shown) {
        MDACellText *cached = d->cellTexts.object(shown);
        if (!cached || cached->font != font) {
            cached = new MDACellText;
            cached->layout.setText(shown);
            cached->layout.setTextFormat(Qt::PlainText);
            cached->layout.prepare(QTransform(), font);
            cached->font = font;
            cached->width = cached->layout.size().width();
            const QFontMetricsF fm(font);
            cached->height = fm.ascent() + fm.descent();
            d->cellTexts.insert(shown, cached);
        }
        return cached;
    };
    MDACellText *cached = layoutOf(text);
    if (cached->width > rect.width()) {
        // The cut form is kept with the text's layout: a column shows many
        // cells of the same width.
        if (cached->elidedFor != rect.width()) {
            cached->elided = elideCellText(QFontMetricsF(font), text, rect.width());
            cached->elidedFor = rect.width();
        }
        const QString elided = cached->elided;
        if (elided.isEmpty())
            return;
        // A single character is left whole by the cut; it is clipped below.
        if (elided != text)
            cached = layoutOf(elided);
    }
    // Placed as the toolkit's text formatting places one line.
    qreal x = rect.x();
    if (flags & Qt::AlignRight)
        x += rect.width() - cached->width;
    else if (flags & Qt::AlignHCenter)
        x += (rect.width() - cached->width) / 2;
    qreal y = rect.y();
    if (flags & Qt::AlignVCenter)
        y += (rect.height() - cached->height) / 2;
    else if (flags & Qt::AlignBottom)
        y += rect.height() - cached->height;
    const bool clip = cached->width > rect.width() || cached->height > rect.height();
    if (clip) {
        painter->save();
        painter->setClipRect(rect, Qt::IntersectClip);
    }
    painter->drawStaticText(QPointF(x, y), cached->layout);
    if (clip)
        painter->restore();
}

void MDATable::paintFocus(QPainter *painter, const QRect &cr)
{
    if (!hasFocus() && !viewport()->hasFocus())
        return;
    const int w = cr.width() - 1;
    const int h = cr.height() - 1;
    if (d->focusStyle == SpreadSheet) {
        painter->setPen(QPen(Qt::black, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(0, 0, w - 1, h - 1);
        painter->drawRect(-1, -1, w + 1, h + 1);
        return;
    }
    QStyleOptionFocusRect opt;
    opt.initFrom(this);
    opt.rect = QRect(QPoint(0, 0), QPoint(w, h));
    opt.palette = palette();
    opt.state |= QStyle::State_KeyboardFocusChange;
    if (isSelected(d->curRow, d->curCol, false)) {
        opt.state |= QStyle::State_FocusAtBorder;
        opt.backgroundColor = palette().color(QPalette::Highlight);
    } else {
        opt.backgroundColor = palette().color(QPalette::Base);
    }
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &opt, painter, this);
}

void MDATable::paintEmptyArea(QPainter *painter, int x, int y, int w, int h)
{
    const QSize content = tableSize();
    QRegion region(QRect(x, y, w, h));
    const int right = std::min(content.width() - 1, int(MDATableHeader::MaxCoordinate - 1));
    const int bottom = std::min(content.height() - 1, int(MDATableHeader::MaxCoordinate - 1));
    region -= QRect(QPoint(0, 0), QPoint(right, bottom));
    const QBrush base = viewport()->palette().brush(QPalette::Base);
    for (const QRect &r : region)
        painter->fillRect(r, base);
}
