#pragma once

#include <QColor>
#include <QMatrix4x4>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QVector3D>
#include <QVector>

class QPainter;

// The layout preview's own small scene graph, painted with QPainter through
// QMatrix4x4 transforms: no depth sorting, clipping or hidden-surface
// removal, everything in a fixed order (a shape's surfaces, its children,
// its points), which the preview keeps right by limiting rotations.
namespace MDAPreview {

// A point of a shape with model matrix `model` in viewport pixels: through
// the projection to normalised coordinates, then onto the viewport's
// inclusive edges with y pointing up.
QPointF toPixel(const QRect &viewport, const QMatrix4x4 &projection, const QMatrix4x4 &model,
                const QVector3D &point);

// A flat polygon with a fill colour and a caption fitted into it.
class Surface
{
public:
    explicit Surface(QColor surfaceColour);
    virtual ~Surface();

    Surface &addVertex(const QVector3D &vertex);
    Surface &operator<<(const QVector3D &vertex) { return addVertex(vertex); }
    void clearVerticies() { m_vertices.clear(); }
    QVectorIterator<QVector3D> verticiesIterator() const { return QVectorIterator<QVector3D>(m_vertices); }
    const QVector<QVector3D> &vertices() const { return m_vertices; }

    void setSurfaceColour(const QColor &colour) { m_surfaceColour = colour; }
    QColor surfaceColour() const { return m_surfaceColour; }
    void setTextColour(const QColor &colour) { m_textColour = colour; }
    QColor textColour() const { return m_textColour; }
    void setText(const QString &text) { m_text = text; }
    QString text() const { return m_text; }
    void setVisible(bool visible) { m_visible = visible; }
    bool isVisible() const { return m_visible; }

    void draw(QPainter &painter, const QRect &viewport, const QMatrix4x4 &projection,
              const QMatrix4x4 &model, bool filled) const;
    virtual QRectF boundsIn2D(const QRect &viewport, const QMatrix4x4 &projection,
                              const QMatrix4x4 &model) const;

    // The caption box of the converted polygon (shrunk to its inner
    // vertices) and the font a caption is drawn in there, with the flags it
    // is measured with.
    static QRect captionBox(const QPolygonF &polygon);
    static QFont fitFont(const QFont &font, const QString &text, const QRect &box, int *flags);

private:
    QVector<QVector3D> m_vertices;
    QColor m_textColour {Qt::black};
    QColor m_surfaceColour;
    QString m_text;
    bool m_visible = true;
};

// A node with a location, rotation (degrees about x, y, z) and scale, its own
// surfaces, child shapes and single points; it owns surfaces and children.
class Shape
{
public:
    Shape();
    virtual ~Shape();
    Shape(const Shape &) = delete;
    Shape &operator=(const Shape &) = delete;

    virtual void draw(QPainter &painter, const QRect &viewport, const QMatrix4x4 &projection,
                      const QMatrix4x4 &parentModel) const;
    virtual QRectF boundsIn2D(const QRect &viewport, const QMatrix4x4 &projection,
                              const QMatrix4x4 &parentModel) const;

    void setLocation(const QVector3D &location) { m_location = location; }
    void setLocation(double x, double y, double z) { m_location = QVector3D(x, y, z); }
    QVector3D getLocation() const { return m_location; }
    void setRotation(const QVector3D &rotation) { m_rotation = rotation; }
    void setRotation(double x, double y, double z) { m_rotation = QVector3D(x, y, z); }
    QVector3D getRotation() const { return m_rotation; }
    void setScale(double s) { m_scale = QVector3D(s, s, s); }
    void setScale(const QVector3D &scale) { m_scale = scale; }
    void setScale(double x, double y, double z) { m_scale = QVector3D(x, y, z); }
    QVector3D getScale() const { return m_scale; }
    void setVisible(bool visible) { m_visible = visible; }
    bool isVisible() const { return m_visible; }
    void setWireframeColour(const QColor &colour) { m_wireframeColour = colour; }
    QColor getWireframeColour() const { return m_wireframeColour; }
    void setWireframeVisible(bool visible) { m_wireframeVisible = visible; }
    bool isWireframeVisible() const { return m_wireframeVisible; }

    // parentModel · T(location) · Rx · Ry · Rz · S(scale).
    QMatrix4x4 getModelMatrix(const QMatrix4x4 &parentModel) const;
    // The same product without a parent, applied to (p, 1).
    QVector3D transformPoint(const QVector3D &p) const;

    const QVector<Surface *> &surfaces() const { return m_surfaces; }
    const QVector<Shape *> &children() const { return m_children; }
    const QVector<QVector3D> &points() const { return m_points; }

    // An arrow from `from` to `to` with the caption at its middle.
    void drawLabel(QPainter &painter, const QPointF &from, const QPointF &to, QString text,
                   Qt::Alignment alignment, int spacing) const;
    void drawArrowhead(QPainter &painter, const QPointF &from, const QPointF &to, double length,
                       double angle) const;
    // Moves the rectangle, unresized, beside the point as the alignment says.
    void moveRectToAlignment(QRect &rect, QPointF point, Qt::Alignment alignment,
                             int spacing) const;
    // A dimension line with end ticks and the caption on a cleared patch.
    void drawRangeLabel(QPainter &painter, const QPointF &from, const QPointF &to, QString text,
                        Qt::Alignment alignment, Qt::Orientation orientation, int spacing) const;

protected:
    QVector<Surface *> m_surfaces;
    QVector<Shape *> m_children;
    QVector<QVector3D> m_points;

private:
    QColor m_wireframeColour {Qt::black};
    bool m_wireframeVisible = true;
    QVector3D m_location;
    QVector3D m_rotation;
    QVector3D m_scale {1, 1, 1};
    bool m_visible = true;
};

} // namespace MDAPreview
