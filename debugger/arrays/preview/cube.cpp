/*
 * Builds a box from six faces whose corners follow from width, height and depth. Each size setter
 * stores its value and calls updateVerticies(), which recomputes the eight corners and refills the
 * faces, so the two stay in step. The constructor adds no corners, so a size setter has to run
 * first.
 */
#include "debugger/arrays/preview/cube.h"

namespace MDAPreview {

Cube::Cube(QColor colour)
{
    // An invalid colour, such as a default-constructed QColor, gives each face its own default.
    const bool valid = colour.isValid();
    const QColor light = QColor(Qt::red).lighter(150);
    m_front = new Surface(valid ? colour : light);
    m_right = new Surface(valid ? colour : QColor(Qt::yellow));
    m_back = new Surface(valid ? colour : QColor(Qt::blue));
    m_left = new Surface(valid ? colour : QColor(Qt::green));
    m_top = new Surface(valid ? colour : QColor(Qt::magenta));
    m_bottom = new Surface(valid ? colour : QColor(Qt::cyan));
    // Painting order: the faces that lie behind first.
    m_surfaces << m_back << m_right << m_bottom << m_left << m_top << m_front;
}

void Cube::setWidth(double width)
{
    m_width = width;
    updateVerticies();
}

void Cube::setHeight(double height)
{
    m_height = height;
    updateVerticies();
}

void Cube::setDepth(double depth)
{
    m_depth = depth;
    updateVerticies();
}

void Cube::setDimensions(double width, double height, double depth)
{
    m_width = width;
    m_height = height;
    m_depth = depth;
    updateVerticies();
}

void Cube::setSurfaceColour(const QColor &colour)
{
    for (Surface *face : qAsConst(m_surfaces))
        face->setSurfaceColour(colour);
}

void Cube::updateVerticies()
{
    // Half sizes centre the box on its own origin: width 2, height 1 and depth 0 put the front top
    // right corner at (1, 0.5, 0), exactly on the back one.
    const float hw = float(m_width / 2), hh = float(m_height / 2), hd = float(m_depth / 2);
    m_frontTopRight = QVector3D(hw, hh, hd);
    m_frontTopLeft = QVector3D(-hw, hh, hd);
    m_frontBottomRight = QVector3D(hw, -hh, hd);
    m_frontBottomLeft = QVector3D(-hw, -hh, hd);
    m_backTopRight = QVector3D(hw, hh, -hd);
    m_backTopLeft = QVector3D(-hw, hh, -hd);
    m_backBottomRight = QVector3D(hw, -hh, -hd);
    m_backBottomLeft = QVector3D(-hw, -hh, -hd);
    // The faces are emptied first so that each holds just its four new corners. Those are listed
    // counterclockwise as seen from outside the box.
    for (Surface *face : qAsConst(m_surfaces))
        face->clearVerticies();
    *m_front << m_frontBottomLeft << m_frontBottomRight << m_frontTopRight << m_frontTopLeft;
    *m_right << m_frontBottomRight << m_backBottomRight << m_backTopRight << m_frontTopRight;
    *m_back << m_backBottomRight << m_backBottomLeft << m_backTopLeft << m_backTopRight;
    *m_left << m_backBottomLeft << m_frontBottomLeft << m_frontTopLeft << m_backTopLeft;
    *m_top << m_frontTopLeft << m_frontTopRight << m_backTopRight << m_backTopLeft;
    *m_bottom << m_frontBottomLeft << m_backBottomLeft << m_backBottomRight << m_frontBottomRight;
}

ContinuationDots::ContinuationDots(Qt::Orientation orientation, QColor colour)
{
    m_points << QVector3D(-0.1f, 0, 0) << QVector3D(0, 0, 0) << QVector3D(0.1f, 0, 0);
    if (orientation == Qt::Vertical)
        setRotation(0, 0, 90);
    if (colour.isValid())
        setWireframeColour(colour);
}

} // namespace MDAPreview
