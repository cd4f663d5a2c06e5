/*
 * Draws a tree of labelled boxes in a graphics scene and arranges each box's contents. Painting an
 * item first runs its layout, which places label, group, grid children and side items by their
 * current bounds and then updates the item's own bounds. Flags choose between a framed box, a
 * caption strip with children below it and a line with children beside it. Each item has its own
 * palette, but a line is filled with its palette owner's background. The uid counter and the dash
 * offset of the selection outline are shared by all items.
 */
#include "common/widgets/nodetopologyitem.h"

#include "common/config/editorconfig.h"
#include "common/config/kivconfig.h"

#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSimpleTextItem>
#include <QPainter>

#include <cmath>

double NodeTopologyItem::sDashOffset = 0;

namespace {
int sNextUid = 0;

bool isDarkTheme()
{
    // Without a configuration instance the theme counts as light, and EditorConfig is not asked.
    return KIVConfig::getInstance() && EditorConfig::isDarkTheme();
}

// The relative luminance of a colour, as the readability of text on a
// background is judged.
double luminance(const QColor &colour)
{
    const auto linear = [](double c) {
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = colour.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF())
        + 0.0722 * linear(rgb.blueF());
}

double contrastOf(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    // The larger value goes on top, so the order of the arguments does not matter, and 0.05 keeps
    // the divisor above zero. Black and white give 1.05 / 0.05 = 21, equal colours give 1.
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

// Below this contrast a label is hard to read (three to one, as for
// large or bold text).
constexpr double ReadableContrast = 3.0;

// A layout's closeness to the target aspect ratio, in (0, 1].
double score(int columns, int rows, double meanWidth, double meanHeight, double target)
{
    // Three columns and two rows of 40 by 20 cells are 120 by 40, a ratio of 3. Against a target
    // of 4/3 that makes x 2.25 and the score 0.44.
    const double x = (columns * meanWidth) / (rows * meanHeight) / target;
    return x <= 1 ? x : 1 / x;
}
} // namespace

double NodeTopologyItemPalette::contrast(const QColor &a, const QColor &b)
{
    return contrastOf(a, b);
}

NodeTopologyItemPalette NodeTopologyItemPalette::defaultPalette()
{
    if (isDarkTheme())
        return {QColor(0x1e, 0x1e, 0x1e), Qt::white, Qt::SolidPattern};
    return {Qt::white, Qt::black, Qt::SolidPattern};
}

NodeTopologyItem::NodeTopologyItem(const QString &label, NodeTopologyItem *parent,
                                   NodeTopologyItem *paletteOwner, unsigned int flags)
    : QGraphicsObject(parent)
    , mLabel(new QGraphicsSimpleTextItem(label, this))
    , mPaletteOwner(paletteOwner)
    , mPalette(NodeTopologyItemPalette::defaultPalette())
    , mFlags(flags)
{
    // An item without a parent begins a new tree and gets uid 0; its descendants count up in order
    // of creation. Uids are therefore unique within a tree only if one tree is finished before the
    // next is begun.
    if (!parent)
        sNextUid = 0;
    mUid = sNextUid++;
    mLabel->setFont(QFont(QStringLiteral("Microsoft Sans Serif")));
    // An outlined label is drawn from glyph outlines, far dearer than text:
    // keep it as a pixmap at the current zoom, so that the repaints of the
    // moving selection outline only copy it.
    mLabel->setCacheMode(QGraphicsItem::DeviceCoordinateCache);
    setFlag(ItemIsSelectable);
    // Starting bounds around the label alone give the view an area to paint; layout, run from
    // paint, replaces them.
    mBounds = QRectF(0, 0, mLabel->boundingRect().width() + 2 * mMargin,
                     mLabel->boundingRect().height() + 2 * mMargin);
}

NodeTopologyItem::~NodeTopologyItem() = default;

QString NodeTopologyItem::label() const
{
    return mLabel->text();
}

// Strips and lines pass on the owner they were given, so their children refer to the nearest plain
// item further up, while a plain item is the owner for its own children.
NodeTopologyItem *NodeTopologyItem::childPaletteOwner()
{
    if (mFlags & (CaptionStrip | LineStyle))
        return mPaletteOwner;
    return this;
}

NodeTopologyItem *NodeTopologyItem::addItem(const QString &label, unsigned int flags)
{
    NodeTopologyItem *owner = childPaletteOwner();
    // Grouped children share one unlabelled item, made on first use. This flag is tested before
    // IntoSideList, and neither the group nor its members receive any flags.
    if (flags & IntoGroup) {
        if (!mGroupItem) {
            mGroupItem = new NodeTopologyItem(QString(), this, owner, 0);
            mGroupItem->setMargin(0);
        } else {
            // One member sits tight; more get the normal margin.
            mGroupItem->setMargin(mMargin);
        }
        mGroupItem->update();
        auto *child = new NodeTopologyItem(label, mGroupItem, mGroupItem, 0);
        mGroupItem->mChildItems.append(child);
        return child;
    }
    auto *child = new NodeTopologyItem(label, this, owner, flags);
    if (flags & IntoSideList)
        mSideItems.append(child);
    else
        mChildItems.append(child);
    return child;
}

void NodeTopologyItem::setPalette(const NodeTopologyItemPalette &palette)
{
    mPalette = palette;
    // Members of the group take the new palette too; grid children and side items keep theirs.
    // resetPalette changes this item alone.
    if (mGroupItem) {
        for (NodeTopologyItem *child : qAsConst(mGroupItem->mChildItems))
            child->setPalette(palette);
    }
    update();
}

void NodeTopologyItem::resetPalette(const NodeTopologyItemPalette &palette)
{
    mPalette = palette;
    update();
}

// Chooses the column count whose grid, built from the children's mean size, comes close to a
// target ratio of width to height. It tries grids without empty cells first and then an estimate
// from the total area. The result is at least 1, which the modulo in layout relies on.
int NodeTopologyItem::computeColumns() const
{
    const int n = mChildItems.size();
    if (n < 2)
        return qMax(n, 1);
    double target = 4.0 / 3.0;
    // The first match counts: an item without a label, such as a group, aims for a wide grid
    // whatever its flags say.
    if (label().isEmpty())
        target = 8.0;
    else if (mFlags & DenseChildren)
        target = 0.75;
    else if (mFlags & CaptionStrip)
        target = 6.0;

    double widths = 0;
    double heights = 0;
    double area = 0;
    for (const NodeTopologyItem *child : mChildItems) {
        const QRectF r = child->boundingRect();
        widths += r.width();
        heights += r.height();
        area += r.width() * r.height() + 2 * mSpacing;
    }
    const double aw = widths / n;
    const double ah = heights / n;

    // Exact grids first, from the squarest down.
    const int s0 = int(std::floor(std::sqrt(double(n))));
    const int lowest = int(std::ceil(std::pow(double(n), 0.33)));
    // Two or three children have a root of 1 and a lowest of 2, so they skip this search and use
    // the area estimate.
    if (s0 >= lowest && s0 > 0) {
        double best = 0;
        int bestColumns = 0;
        int bestRows = s0;
        // Twelve square cells with a target of 4/3 start at i = 3, where 4 columns by 3 rows score
        // 1. At i = 2 the better of 6 by 2 and 2 by 6 scores 0.44, which ends the search with 4
        // columns.
        for (int i = s0; i >= 1; --i) {
            const int q = n / i;
            if (q >= 2 && i * q == n) {
                const double wide = score(q, i, aw, ah, target);
                const double tall = score(i, q, aw, ah, target);
                const bool takeTall = tall >= wide;
                const double s = takeTall ? tall : wide;
                // Negated so that a NaN score, from children of no size, ends the search as well.
                if (!(s > best))
                    break;
                best = s;
                bestColumns = takeTall ? i : q;
                bestRows = takeTall ? q : i;
            }
            if (bestRows < lowest)
                break;
        }
        if (bestColumns > 0)
            return bestColumns;
    }

    // No exact grid: rows from the children's area.
    const double rowsEstimate = std::floor(std::sqrt(area / target) / ah);
    // True for NaN too; all children then go into one row.
    if (!(rowsEstimate >= 1))
        return n;
    // Limited to n before the cast, since converting an infinite or too large double to int is
    // undefined.
    const int r = rowsEstimate > n ? n : int(rowsEstimate);
    // Both divisions round up, giving the columns needed for r rows and for r + 1. With n = 3 and
    // r = 2 they are 2 and 1; for 60 by 20 cells and a target of 4/3 the scores are 0.44 and 0.75,
    // so one column wins.
    const int c1 = (n + r - 1) / r;
    const int c2 = (n + r) / (r + 1);
    return score(c1, r, aw, ah, target) > score(c2, r + 1, aw, ah, target) ? c1 : c2;
}

// Moves a position p past the label and the group, then through the child grid, and puts the side
// items to the right of that grid. Children's bounds are read as they stand, so a child that grows
// later is taken into account at the next call.
void NodeTopologyItem::layout()
{
    const double m = mMargin;
    const double s = mSpacing;
    const QRectF labelRect = mLabel->boundingRect();
    QPointF p(m, m);
    if (!label().isEmpty()) {
        mLabel->setPos(p);
        p.ry() += std::trunc(labelRect.height() + m);
    }
    // A strip's contents start at the left edge below the label, a line's at the top to the right
    // of the label.
    if (mFlags & CaptionStrip)
        p = QPointF(p.x() - m, p.y() + s);
    else if (mFlags & LineStyle)
        p = QPointF(2 * m + labelRect.width(), 0);

    if (mGroupItem) {
        mGroupItem->setPos(p);
        p.ry() += mGroupItem->boundingRect().height() + s;
    }

    const QPointF gridTopLeft = p;
    QPointF rowStart = p;
    double right = p.x();
    double rowHeight = 0;
    const int columns = mChildItems.size() == 1 ? 1 : computeColumns();
    const double gap = (mFlags & DenseChildren) ? 0 : s;
    for (int i = 0; i < mChildItems.size(); ++i) {
        NodeTopologyItem *child = mChildItems.at(i);
        const QRectF r = child->boundingRect();
        child->setPos(p);
        // The tallest child sets the height of its row. Each child follows the real width of the
        // one before, so columns need not line up from row to row.
        rowHeight = qMax(rowHeight, r.height() + gap);
        // Includes the spacing even for dense children, so side items keep clear of the grid.
        right = qMax(right, p.x() + r.width() + s);
        p.rx() += r.width() + gap;
        if ((i + 1) % columns == 0) {
            rowStart.ry() += rowHeight;
            p = rowStart;
            rowHeight = 0;
        }
    }
    mGridRight = right;

    QPointF q(right, gridTopLeft.y());
    mHasConnector = false;
    for (int i = 0; i < mSideItems.size(); ++i) {
        NodeTopologyItem *side = mSideItems.at(i);
        const QRectF r = side->boundingRect();
        side->setPos(q);
        // Each side item but the last moves the connector's end down by its height and the
        // spacing, so with stacked lines the end lands level with the last one.
        if ((mFlags & LineStyle) && mSideItems.size() >= 2 && i + 1 < mSideItems.size()) {
            const QPointF point = q + QPointF(-1, m / 2);
            if (!mHasConnector) {
                mConnectorStart = point;
                mHasConnector = true;
            }
            mConnectorEnd = point + QPointF(0, r.height() + s);
        }
        // Side items that are lines stack downwards; others continue to the right.
        if (side->flags() & LineStyle)
            q.ry() += r.height() + s;
        else
            q.rx() += r.width() + s;
    }

    // The label is a child item too, so this rectangle covers it along with the group, the grid
    // and the side items.
    const QSizeF size = childrenBoundingRect().size();
    QRectF bounds;
    if (mFlags & CaptionStrip)
        bounds = QRectF(0, 0, qMax(labelRect.width() + 2 * m, size.width()), size.height() + m);
    else if (mFlags & LineStyle)
        bounds = QRectF(0, 0, size.width() + m, size.height());
    else
        bounds = QRectF(0, 0, size.width() + 2 * m, size.height() + 2 * m);
    // The scene must hear of the change before the bounds differ. Since layout runs in each paint,
    // announcing unchanged bounds would keep asking for another repaint.
    if (bounds != mBounds) {
        prepareGeometryChange();
        mBounds = bounds;
    }
}

QRectF NodeTopologyItem::boundingRect() const
{
    return mBounds;
}

void NodeTopologyItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    layout();
    const bool dark = isDarkTheme();
    const double m = mMargin;
    const QRectF bounds = boundingRect();
    const QRectF labelRect = mLabel->boundingRect();
    QRectF box = bounds;
    // Only the caption part of a strip is filled and framed; its children lie below the box.
    if (mFlags & CaptionStrip)
        box = QRectF(std::round(bounds.x()), std::round(bounds.y()), int(bounds.width()),
                     int(2 * m + labelRect.height()));

    const NodeTopologyItem *owner = (mFlags & LineStyle) && mPaletteOwner ? mPaletteOwner : this;
    // The theme's base colour goes first, because a brush pattern may leave gaps.
    painter->fillRect(box, dark ? Qt::black : Qt::white);
    painter->fillRect(box, QBrush(owner->mPalette.backgroundColour, owner->mPalette.pattern));
    // A text colour that marks something (a processing unit shared by
    // threads) may be close to the background that marks something else:
    // the label then stands on a plate it can be read on.
    if (!label().isEmpty()
        && NodeTopologyItemPalette::contrast(mPalette.textColour, owner->mPalette.backgroundColour)
            < ReadableContrast) {
        // One of the two plates reads under whichever text colour: its contrasts with white and
        // black multiply to 21, so the larger is at least 4.5. The dark grey used in the dark
        // theme lowers that to about 4, still above the limit.
        const QColor light = dark ? QColor(0x1e, 0x1e, 0x1e) : QColor(Qt::white);
        const QColor other = dark ? QColor(Qt::white) : QColor(Qt::black);
        // The theme's own background where the text reads on it.
        const QColor plate
            = NodeTopologyItemPalette::contrast(mPalette.textColour, light) >= ReadableContrast
            ? light
            : other;
        painter->save();
        painter->setPen(Qt::NoPen);
        painter->setBrush(plate);
        painter->drawRoundedRect(mLabel->mapRectToParent(labelRect).adjusted(-2, -1, 2, 1), 2, 2);
        painter->restore();
    }

    // Set only on change: each setter repaints the label.
    const QBrush labelBrush(mPalette.textColour, Qt::SolidPattern);
    if (mLabel->brush() != labelBrush)
        mLabel->setBrush(labelBrush);
    const QPen labelPen(dark ? Qt::white : Qt::black, 0.3, Qt::SolidLine, Qt::SquareCap,
                        Qt::BevelJoin);
    if (mLabel->pen() != labelPen)
        mLabel->setPen(labelPen);

    const QLineF line(bounds.x(), m / 2, mGridRight, m / 2);
    const bool connector = mHasConnector && !(mConnectorStart == mConnectorEnd);
    if (mFlags & LineStyle) {
        painter->drawLine(line);
        if (connector)
            painter->drawLine(mConnectorStart, mConnectorEnd);
        painter->fillRect(QRectF(bounds.x() - 3, m / 2 - 2, 4, 4), dark ? Qt::white : Qt::black);
    } else {
        painter->drawRect(box);
    }

    if (isSelected()) {
        QPen pen = painter->pen();
        pen.setWidth(2);
        pen.setStyle(Qt::DashDotLine);
        pen.setDashOffset(sDashOffset);
        painter->setPen(pen);
        if (mFlags & LineStyle) {
            painter->drawLine(line);
            if (connector)
                painter->drawLine(mConnectorStart, mConnectorEnd);
        } else {
            // Moved in by one pixel so that the outer half of the two-pixel pen stays inside the
            // box.
            painter->drawRect(box.adjusted(1, 1, -1, -1));
        }
    }
}

// The event stays accepted, which makes this item receive the matching release.
void NodeTopologyItem::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    // Not the standard handling: items never select themselves on press. The
    // positions of press and release, not the last move's, tell a click from
    // a drag: the view does not pass on the moves of a drag.
    if (event->button() == Qt::LeftButton)
        mPressPosition = event->pos();
}

void NodeTopologyItem::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    if (!(event->pos() == mPressPosition))
        return;
    QGraphicsScene *graphicsScene = scene();
    if (!graphicsScene)
        return;
    if (isSelected()) {
        // Counted before the selection is cleared. Clicking one of several selected items goes on
        // below and leaves that item as the only one selected.
        const int selected = graphicsScene->selectedItems().size();
        graphicsScene->clearSelection();
        // Clicking the only selected item deselects it.
        if (selected <= 1)
            return;
    }
    graphicsScene->clearSelection();
    setSelected(true);
    // Sent after the selection has changed, so receivers see the new state; a click that deselects
    // sends nothing.
    emit itemClicked(this);
}
