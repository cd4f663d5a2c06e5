/*
 * Turns model-space points into viewport pixels and paints a tree of shapes with them, or measures
 * the box the tree would cover. A shape multiplies its own transform onto its parent's, then hands
 * the result to its surfaces and child shapes, so drawing and measuring walk the same tree with
 * the same matrices. Both end in the one conversion function, which keeps them in agreement.
 * Painter state is put back after each surface and each shape, so siblings start from the same pen
 * and brush. The label helpers work in pixels and take points that are already converted.
 */
#include "debugger/arrays/preview/shape.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPolygonF>
#include <QtMath>

namespace MDAPreview {

QPointF toPixel(const QRect &viewport, const QMatrix4x4 &projection, const QMatrix4x4 &model,
                const QVector3D &point)
{
    // The model matrix acts first, then the projection. A w of zero is replaced by 1 so that the
    // division below stays defined.
    const QVector4D c = projection * model * QVector4D(point, 1);
    const double w = c.w() != 0 ? c.w() : 1;
    const double nx = c.x() / w, ny = c.y() / w;
    // QRect::right() is left + width - 1, so the 1 gives back the full width.
    const double width = viewport.right() - viewport.left() + 1;
    const double height = viewport.bottom() - viewport.top() + 1;
    // Maps -1..1 onto the viewport: with left 50 and width 200, nx = 0 gives 50 + 200 * 1 / 2 =
    // 150. The y term is inverted because pixel rows grow downwards, so ny = 1 lands on the top
    // edge.
    return QPointF(viewport.left() + width * (nx + 1) / 2,
                   viewport.top() + height * (1 - (ny + 1) / 2));
}

namespace {

// Starts a box at the viewport's far edges so the first point sets it.
struct Bounds
{
    explicit Bounds(const QRect &viewport)
        : minX(viewport.right()), minY(viewport.bottom()), maxX(viewport.left()),
          maxY(viewport.top())
    {
    }
    void add(const QPointF &p)
    {
        minX = qMin(minX, p.x());
        minY = qMin(minY, p.y());
        maxX = qMax(maxX, p.x());
        maxY = qMax(maxY, p.y());
    }
    void add(const QRectF &r)
    {
        add(r.topLeft());
        add(r.bottomRight());
    }
    QRectF rect() const { return QRectF(minX, minY, maxX - minX, maxY - minY); }
    double minX, minY, maxX, maxY;
};

} // namespace

// ---- Surface ----

Surface::Surface(QColor surfaceColour) : m_surfaceColour(surfaceColour) {}
Surface::~Surface() = default;

Surface &Surface::addVertex(const QVector3D &vertex)
{
    m_vertices.append(vertex);
    return *this;
}

QRect Surface::captionBox(const QPolygonF &polygon)
{
    const QRectF bounds = polygon.boundingRect();
    double x = bounds.x(), y = bounds.y(), w = bounds.width(), h = bounds.height();
    // The centre is taken once, before any shrinking, so that each vertex is judged against the
    // same middle whatever the order of the points.
    const double cx = bounds.center().x(), cy = bounds.center().y();
    for (const QPointF &p : polygon) {
        if (p.x() > cx && p.x() < x + w)
            w = p.x() - x;
        // Moving the left edge must also take the same amount off the width, or the right edge
        // would move along. For (0,0), (100,0), (120,50), (20,50) the width first drops to 100,
        // then x becomes 20 and the width 80.
        if (p.x() < cx && p.x() > x) {
            w = w - (p.x() - x);
            x = p.x();
        }
        if (p.y() > cy && p.y() < y + h)
            h = p.y() - y;
        if (p.y() < cy && p.y() > y) {
            h = h - (p.y() - y);
            y = p.y();
        }
    }
    // This QRect constructor takes inclusive corners. The slanted example above, with x = 20, w =
    // 80, y = 0 and h = 50, becomes columns 21 to 98 and rows 0 to 49, which keeps the caption off
    // the side edges.
    return QRect(QPoint(int(x) + 1, int(y)), QPoint(int(x) + int(w) - 2, int(y) + int(h) - 1));
}

QFont Surface::fitFont(const QFont &font, const QString &text, const QRect &box, int *flags)
{
    QFont fitted(font);
    int used = Qt::AlignCenter;
    QRect measured;
    // Tries the caption unwrapped first, largest size first. Size 12 is accepted whether or not it
    // fits, and the width test after the loop decides what happens then.
    for (int size = 20; size >= 12; --size) {
        fitted.setPointSize(size);
        measured = QFontMetrics(fitted).boundingRect(box, used, text);
        if (size == 12 || (measured.width() <= box.width() && measured.height() <= box.height()))
            break;
    }
    // Only excess width leads to wrapping; a caption that is merely too high stays at 12 points.
    // Wrapping restarts at 16 because broken lines may fit at a larger size, and size 3 is kept
    // even if it still overflows.
    if (measured.width() > box.width()) {
        used = Qt::AlignCenter | Qt::TextWordWrap | Qt::TextWrapAnywhere;
        for (int size = 16; size >= 3; --size) {
            fitted.setPointSize(size);
            measured = QFontMetrics(fitted).boundingRect(box, used, text);
            if (measured.width() <= box.width() && measured.height() <= box.height())
                break;
        }
    }
    if (flags)
        *flags = used;
    return fitted;
}

void Surface::draw(QPainter &painter, const QRect &viewport, const QMatrix4x4 &projection,
                   const QMatrix4x4 &model, bool filled) const
{
    if (!m_visible)
        return;
    // Brush, font and pen all change below, and the caller goes on using the painter for the next
    // surface.
    painter.save();
    QPolygonF polygon;
    polygon.reserve(m_vertices.size());
    for (const QVector3D &v : m_vertices)
        polygon << toPixel(viewport, projection, model, v);
    if (filled)
        painter.setBrush(QBrush(m_surfaceColour, Qt::SolidPattern));
    painter.drawPolygon(polygon, Qt::OddEvenFill);
    if (!m_text.isEmpty() && !polygon.isEmpty()) {
        const QRect box = captionBox(polygon);
        int flags = Qt::AlignCenter;
        const QFont font = fitFont(painter.font(), m_text, box, &flags);
        painter.setFont(font);
        // Set only after the polygon is drawn, so the outline keeps the caller's pen and just the
        // caption takes the text colour.
        painter.setPen(m_textColour);
        const QRect measured = QFontMetrics(font).boundingRect(box, flags, m_text);
        painter.drawText(measured, flags, m_text);
    }
    painter.restore();
}

QRectF Surface::boundsIn2D(const QRect &viewport, const QMatrix4x4 &projection,
                           const QMatrix4x4 &model) const
{
    // Without a vertex the box would keep its inverted starting edges and come out with a negative
    // size.
    if (m_vertices.isEmpty())
        return QRectF(0, 0, 0, 0);
    Bounds bounds(viewport);
    for (const QVector3D &v : m_vertices)
        bounds.add(toPixel(viewport, projection, model, v));
    return bounds.rect();
}

// ---- Shape ----

Shape::Shape() = default;

// Surfaces and children are raw pointers deleted here, so each must be allocated with new and
// belong to one shape only.
Shape::~Shape()
{
    qDeleteAll(m_surfaces);
    qDeleteAll(m_children);
}

QMatrix4x4 Shape::getModelMatrix(const QMatrix4x4 &parentModel) const
{
    // Each call multiplies on the right, so a point meets the steps in reverse: scale, z, y and x
    // rotation, location, parent. With location (1,0,0) and scale 2, the point (1,0,0) ends at 3
    // on x, not 4.
    QMatrix4x4 m = parentModel;
    m.translate(m_location);
    m.rotate(m_rotation.x(), 1, 0, 0);
    m.rotate(m_rotation.y(), 0, 1, 0);
    m.rotate(m_rotation.z(), 0, 0, 1);
    m.scale(m_scale);
    return m;
}

QVector3D Shape::transformPoint(const QVector3D &p) const
{
    // Translation, rotation and scale leave w at 1, so dropping it loses nothing.
    return (getModelMatrix(QMatrix4x4()) * QVector4D(p, 1)).toVector3D();
}

void Shape::draw(QPainter &painter, const QRect &viewport, const QMatrix4x4 &projection,
                 const QMatrix4x4 &parentModel) const
{
    if (!m_visible)
        return;
    // Children receive this matrix as their parent, so moving or turning a shape carries its whole
    // subtree along. The early return above likewise hides the subtree.
    const QMatrix4x4 model = getModelMatrix(parentModel);
    const QPen pen = painter.pen();
    const QBrush brush = painter.brush();
    painter.setPen(QPen(m_wireframeColour, 1));
    for (const Surface *surface : m_surfaces)
        surface->draw(painter, viewport, projection, model, true);
    for (const Shape *child : m_children)
        child->draw(painter, viewport, projection, model);
    painter.setPen(QPen(m_wireframeColour, 1));
    painter.setBrush(QBrush(m_wireframeColour, Qt::SolidPattern));
    for (const QVector3D &point : m_points) {
        const QPointF p = toPixel(viewport, projection, model, point);
        // Shifting by half a pixel centres the one-pixel dot on the point: (10, 10) gives the
        // square from 9.5 to 10.5.
        painter.drawEllipse(QRectF(p - QPointF(0.5, 0.5), QSizeF(1, 1)));
    }
    painter.setPen(pen);
    painter.setBrush(brush);
}

QRectF Shape::boundsIn2D(const QRect &viewport, const QMatrix4x4 &projection,
                         const QMatrix4x4 &parentModel) const
{
    if (m_surfaces.isEmpty() && m_children.isEmpty() && m_points.isEmpty())
        return QRectF(0, 0, 0, 0);
    const QMatrix4x4 model = getModelMatrix(parentModel);
    Bounds bounds(viewport);
    for (const Surface *surface : m_surfaces)
        bounds.add(surface->boundsIn2D(viewport, projection, model));
    for (const Shape *child : m_children)
        bounds.add(child->boundsIn2D(viewport, projection, model));
    for (const QVector3D &point : m_points)
        bounds.add(toPixel(viewport, projection, model, point));
    return bounds.rect();
}

void Shape::drawArrowhead(QPainter &painter, const QPointF &from, const QPointF &to,
                          double length, double angle) const
{
    // The arguments are dx, dy, so the angle is measured from the y axis; that is why sine goes
    // with x and cosine with y below.
    const double theta = std::atan2(to.x() - from.x(), to.y() - from.y());
    painter.drawLine(to + length * QPointF(std::sin(theta + angle), std::cos(theta + angle)), to);
    painter.drawLine(to + length * QPointF(std::sin(theta - angle), std::cos(theta - angle)), to);
}

void Shape::drawLabel(QPainter &painter, const QPointF &from, const QPointF &to, QString text,
                      Qt::Alignment alignment, int spacing) const
{
    painter.drawLine(from, to);
    // 5π/4 from the line's direction makes each stroke run back at 45 degrees. For an arrow from
    // (0,0) to (10,0) the strokes start near (7.17, 2.83) and (7.17, -2.83).
    drawArrowhead(painter, from, to, 4, 5 * M_PI / 4);
    if (text.isEmpty())
        return;
    const QPointF m = (from + to) / 2;
    const QRect b = painter.fontMetrics().boundingRect(text);
    const int textWidth = b.right() - b.left();
    const int textHeight = b.bottom() - b.top();
    int x, y;
    // The alignment names the side of the middle on which the caption goes. With the middle at x =
    // 50, spacing 5 and textWidth 20, left gives x = 25, so the text ends at 45, and right gives
    // 55.
    if (alignment & (Qt::AlignLeft | Qt::AlignJustify))
        x = int(m.x() - spacing) - textWidth;
    else if (alignment & Qt::AlignRight)
        x = int(m.x() + spacing);
    else
        x = int(m.x() - (textWidth + 1) / 2);
    // The y passed to drawText is the baseline, so text placed below the middle has to be lowered
    // by its own height as well.
    if (alignment & Qt::AlignTop)
        y = int(m.y() - spacing);
    else if (alignment & Qt::AlignBottom)
        y = int(m.y() + spacing) + textHeight;
    else
        y = int(m.y() + (textHeight + 1) / 2);
    painter.drawText(QPoint(x, y), text);
}

void Shape::moveRectToAlignment(QRect &rect, QPointF point, Qt::Alignment alignment,
                                int spacing) const
{
    const int w = rect.right() - rect.left();
    const int h = rect.bottom() - rect.top();
    if (alignment & (Qt::AlignLeft | Qt::AlignJustify))
        rect.moveRight(int(point.x() - spacing));
    else if (alignment & Qt::AlignRight)
        rect.moveLeft(int(point.x() + spacing));
    else
        rect.moveLeft(int(point.x() - (w + 1) / 2));
    if (alignment & Qt::AlignTop)
        rect.moveBottom(int(point.y() - spacing));
    else if (alignment & Qt::AlignBottom)
        rect.moveTop(int(point.y() + spacing));
    else
        rect.moveBottom(int(point.y() + (h + 1) / 2));
}

void Shape::drawRangeLabel(QPainter &painter, const QPointF &from, const QPointF &to, QString text,
                           Qt::Alignment alignment, Qt::Orientation orientation,
                           int spacing) const
{
    painter.drawLine(from, to);
    for (const QPointF &end : {from, to}) {
        // The orientation is that of the dimension line, and the ticks cross it: a vertical line
        // gets horizontal ticks reaching 3 pixels to either side.
        if (orientation == Qt::Vertical)
            painter.drawLine(QPointF(end.x() - 3, end.y()), QPointF(end.x() + 3, end.y()));
        else
            painter.drawLine(QPointF(end.x(), end.y() - 3), QPointF(end.x(), end.y() + 3));
    }
    if (text.isEmpty())
        return;
    QRect box = painter.fontMetrics().boundingRect(text);
    moveRectToAlignment(box, (from + to) / 2, alignment, spacing);
    const int w = box.right() - box.left() + 3;
    const int h = box.bottom() - box.top() + 3;
    const QPoint centre((box.left() + box.right()) / 2, (box.top() + box.bottom()) / 2);
    // Has to come after the line and before the text, as it blanks the stretch of line behind the
    // caption. The 3 added to right - left leaves one pixel of margin on each side: columns 0 to
    // 20 are cleared from -1 to 21.
    painter.fillRect(QRect(centre.x() - w / 2, centre.y() - h / 2, w, h), painter.background());
    painter.drawText(QPoint(box.left(), box.bottom()), text);
}

} // namespace MDAPreview
