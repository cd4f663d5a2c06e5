/*
 * Turns the nested lists of the display role into rectangles and uses them for drawing, sizing and
 * hit testing alike. The layout is computed afresh from the index in each of the three, so a press
 * matches what was drawn only while they all go through layoutItems. Text widths and the line
 * height are kept in mutable members that const methods fill on first use.
 */
#include "variablelistdelegate.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

namespace {

bool isLabel(const QString &text)
{
    return text.endsWith(QLatin1Char(':'));
}

QList<QVariant> groupsOf(const QModelIndex &index)
{
    // An invalid variant gives an empty list, so such a row has no pieces to draw or press.
    return index.data(Qt::DisplayRole).toList();
}

} // namespace

VariableListDelegate::VariableListDelegate(QWidget *widget)
    : CachedSizeHintItemDelegate(widget), m_widget(widget)
{
}

QFont VariableListDelegate::normalFont() const
{
    return m_widget ? m_widget->font() : QApplication::font();
}

QFont VariableListDelegate::boldFont() const
{
    QFont font = normalFont();
    font.setWeight(QFont::Bold);
    return font;
}

int VariableListDelegate::textWidth(const QString &text) const
{
    auto known = m_textWidths.constFind(text);
    if (known != m_textWidths.constEnd())
        return *known;
    // The text alone decides the font it is measured in, so it is enough as the cache key.
    const int width = QFontMetrics(isLabel(text) ? normalFont() : boldFont()).horizontalAdvance(text);
    m_textWidths.insert(text, width);
    return width;
}

int VariableListDelegate::lineHeight() const
{
    // 0 means not measured yet. The taller font wins because a row mixes both.
    if (m_lineHeight == 0)
        m_lineHeight = qMax(QFontMetrics(normalFont()).height(), QFontMetrics(boldFont()).height());
    return m_lineHeight;
}

// From left edge 0, a group of a 30 pixel label and a 50 pixel value puts them at x 8 and 46; the
// group then ends at 104, and the next group's first piece starts at 112.
VariableListDelegate::Layout VariableListDelegate::layoutItems(const QRect &rect,
                                                               const QList<QVariant> &groups) const
{
    Layout layout;
    layout.reserve(groups.size());
    int x = rect.left();
    for (const QVariant &groupData : groups) {
        Group group;
        const QList<QVariant> pieces = groupData.toList();
        for (const QVariant &piece : pieces) {
            x += Spacing;
            if (piece.userType() == QMetaType::QString) {
                const QString text = piece.toString();
                if (text.isNull())
                    continue;
                const int width = textWidth(text);
                group.append({QRect(x, rect.top(), width, rect.height()), piece});
                x += width;
            } else if (piece.userType() == QMetaType::QPixmap) {
                const QSize size = piece.value<QPixmap>().size();
                group.append({QRect(QPoint(x, rect.top() + (rect.height() - size.height()) / 2), size),
                              piece});
                x += size.width();
            }
        }
        x += Spacing;
        // Empty groups are appended too, which keeps positions in the layout equal to those in the
        // data, as variableClicked reports them.
        layout.append(group);
    }
    return layout;
}

void VariableListDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const
{
    painter->save();
    // The layout ignores the rectangle's width, so pieces may run past its right edge; the clip
    // keeps them out of neighbouring cells.
    painter->setClipRect(option.rect);
    if (option.state & QStyle::State_Selected)
        painter->fillRect(option.rect, option.palette.brush(QPalette::Highlight));
    const QFont normal = normalFont();
    const QFont bold = boldFont();
    const Layout layout = layoutItems(option.rect, groupsOf(index));
    for (const Group &group : layout) {
        for (const Piece &piece : group) {
            if (piece.second.userType() == QMetaType::QString) {
                const QString text = piece.second.toString();
                // A value ending in ")" (a call, a cast) is measured bold
                // but drawn plain.
                painter->setFont(isLabel(text) || text.endsWith(QLatin1Char(')')) ? normal : bold);
                painter->drawText(piece.first, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                                  text);
            } else {
                // layoutItems keeps only texts and pixmaps, so what is not a string here is a
                // pixmap.
                painter->drawPixmap(piece.first.topLeft(), piece.second.value<QPixmap>());
            }
        }
    }
    painter->restore();
}

QSize VariableListDelegate::actualSizeHint(const QStyleOptionViewItem &,
                                           const QModelIndex &index) const
{
    // A default QRect has left edge 0 and height 0, which will do as only horizontal positions are
    // read.
    const Layout layout = layoutItems(QRect(), groupsOf(index));
    int width = Spacing;
    if (!layout.isEmpty() && !layout.constLast().isEmpty()) {
        const QRect &last = layout.constLast().constLast().first;
        // For a last piece at x 46 and 50 wide this gives 104. QRect::right() would come out one
        // pixel short.
        width = last.x() + last.width() + Spacing;
    }
    return QSize(width, lineHeight());
}

void VariableListDelegate::mousePressed(const QRect &rect, const QModelIndex &index, int x, int y)
{
    const QPoint position(x, y);
    // The position is relative to the item, so the rectangle moves to the origin and only its size
    // counts.
    const Layout layout = layoutItems(QRect(QPoint(0, 0), rect.size()), groupsOf(index));
    for (int group = 0; group < layout.size(); ++group) {
        for (const Piece &piece : layout.at(group)) {
            if (piece.first.contains(position)) {
                emit variableClicked(index, group);
                return;
            }
        }
    }
}
