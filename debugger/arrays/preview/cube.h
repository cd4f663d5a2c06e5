#pragma once

#include "debugger/arrays/preview/shape.h"

namespace MDAPreview {

// A box of six faces; front is +z, top +y, right +x. Its faces are painted
// back first and front last.
class Cube : public Shape
{
public:
    explicit Cube(QColor colour);

    void setWidth(double width);
    void setHeight(double height);
    void setDepth(double depth);
    void setDimensions(double width, double height, double depth);
    double width() const { return m_width; }
    double height() const { return m_height; }
    double depth() const { return m_depth; }

    // The corners after the cube's own location, rotation and scale.
    QVector3D frontBottomLeft() const { return transformPoint(m_frontBottomLeft); }
    QVector3D frontBottomRight() const { return transformPoint(m_frontBottomRight); }
    QVector3D frontTopLeft() const { return transformPoint(m_frontTopLeft); }
    QVector3D frontTopRight() const { return transformPoint(m_frontTopRight); }
    QVector3D backBottomLeft() const { return transformPoint(m_backBottomLeft); }
    QVector3D backBottomRight() const { return transformPoint(m_backBottomRight); }
    QVector3D backTopLeft() const { return transformPoint(m_backTopLeft); }
    QVector3D backTopRight() const { return transformPoint(m_backTopRight); }

    // The caption of the front face.
    void setText(const QString &text) { m_front->setText(text); }
    QString text() const { return m_front->text(); }
    void setTextColour(const QColor &colour) { m_front->setTextColour(colour); }
    QColor textColour() const { return m_front->textColour(); }
    void setSurfaceColour(const QColor &colour);

    Surface *front() const { return m_front; }
    Surface *back() const { return m_back; }
    Surface *top() const { return m_top; }
    Surface *left() const { return m_left; }
    Surface *right() const { return m_right; }
    Surface *bottom() const { return m_bottom; }

private:
    void updateVerticies();

    double m_width = 1.0;
    double m_height = 1.0;
    double m_depth = 1.0;
    QVector3D m_frontTopRight, m_frontTopLeft, m_frontBottomRight, m_frontBottomLeft;
    QVector3D m_backTopRight, m_backTopLeft, m_backBottomRight, m_backBottomLeft;
    Surface *m_front;
    Surface *m_back;
    Surface *m_top;
    Surface *m_left;
    Surface *m_right;
    Surface *m_bottom;
};

// Three dots in a row that say a drawing goes on; vertical ones are turned
// to run along y.
class ContinuationDots : public Shape
{
public:
    ContinuationDots(Qt::Orientation orientation, QColor colour);
};

} // namespace MDAPreview
