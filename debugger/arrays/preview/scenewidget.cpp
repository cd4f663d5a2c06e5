/*
 * Paints one scene centred in the widget at the scene's own aspect ratio and lets the mouse tilt
 * it. paintEvent() asks the scene for its visible range, fits a viewport to it and builds an
 * orthographic projection, which includes the rotation unless the scene is flat. Drags and
 * setRotation() change the same clamped rotation.
 */
#include "debugger/arrays/preview/scenewidget.h"

#include "debugger/arrays/preview/scene.h"

#include <QMouseEvent>
#include <QPainter>

namespace MDAPreview {

namespace {

QVector3D clamped(QVector3D r)
{
    return QVector3D(qBound(-20.0f, r.x(), 20.0f), qBound(-20.0f, r.y(), 20.0f),
                     qBound(-20.0f, r.z(), 20.0f));
}

} // namespace

SceneWidget::SceneWidget(QWidget *parent) : QWidget(parent) {}

void SceneWidget::setScene(Scene *scene)
{
    m_scene = scene;
    update();
}

// Emits nothing, unlike a drag, so widgets that mirror each other's rotation do not answer back
// and forth.
void SceneWidget::setRotation(const QVector3D &rotation)
{
    m_rotation = clamped(rotation);
    update();
}

QRect SceneWidget::fitViewport(const QRectF &r, const QSize &size)
{
    const double w = size.width(), h = size.height();
    if (r.height() <= 0 || r.width() <= 0 || w <= 0 || h <= 0)
        return QRect();
    // For a 4 by 4 range in 300 by 200 pixels the height limits: left is 50 and the right edge
    // 249. The second corner of a QRect is inclusive, hence the - 1.
    const double a = r.width() / r.height();
    if (w / h > a) {
        const int left = int((w - h * a) * 0.5);
        return QRect(QPoint(left, 0), QPoint(left + int(h * a) - 1, int(h) - 1));
    }
    const int top = int((h - w / a) * 0.5);
    return QRect(QPoint(0, top), QPoint(int(w) - 1, top + int(w / a) - 1));
}

void SceneWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setBackground(QBrush(m_background, Qt::SolidPattern));
    painter.fillRect(rect(), m_background);
    if (!m_scene)
        return;
    const QRectF r = m_scene->getProjectionRect();
    m_viewport = fitViewport(r, size());
    if (m_viewport.isNull())
        return;
    QMatrix4x4 projection;
    // r.y() goes in as the bottom edge, so scene y grows upwards.
    projection.ortho(float(r.x()), float(r.x() + r.width()), float(r.y()),
                     float(r.y() + r.height()), float(m_scene->getProjectionNear()),
                     float(m_scene->getProjectionFar()));
    if (!m_scene->is2D()) {
        projection.rotate(m_rotation.x(), 1, 0, 0);
        projection.rotate(m_rotation.y(), 0, 1, 0);
        projection.rotate(m_rotation.z(), 0, 0, 1);
    }
    m_scene->draw(painter, m_viewport, projection, QMatrix4x4());
}

void SceneWidget::mousePressEvent(QMouseEvent *event)
{
    m_lastPosition = event->localPos().toPoint();
}

void SceneWidget::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint position = event->localPos().toPoint();
    // Measured against the widget size: a tenth of the width turns by 18 degrees.
    const double fx = double(position.x() - m_lastPosition.x()) / qMax(1, width());
    const double fy = double(position.y() - m_lastPosition.y()) / qMax(1, height());
    bool turned = false;
    if ((event->buttons() & Qt::LeftButton) && m_dragRotateEnabled) {
        m_rotation += QVector3D(float(fy * 180), float(fx * 180), 0);
        turned = true;
    } else if ((event->buttons() & Qt::RightButton) && m_dragRotateEnabled) {
        m_rotation += QVector3D(0, 0, float(fy * 180));
        turned = true;
    }
    if (turned) {
        m_rotation = clamped(m_rotation);
        update();
        emit rotationDragChanged(m_rotation);
    }
    // Stored on every move, turned or not, so the next step starts here without a jump.
    m_lastPosition = position;
}

} // namespace MDAPreview
