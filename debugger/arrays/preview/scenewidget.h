#pragma once

#include <QColor>
#include <QPointer>
#include <QVector3D>
#include <QWidget>

namespace MDAPreview {

class Scene;

// Paints one preview scene on a white ground, fitted to the widget with the
// scene's aspect; a drag turns a three-dimensional scene by up to 20
// degrees about each axis when drag rotation is on.
class SceneWidget : public QWidget
{
    Q_OBJECT

public:
    explicit SceneWidget(QWidget *parent);

    // Not owned; a scene that goes leaves only the background.
    void setScene(Scene *scene);
    Scene *scene() const { return m_scene.data(); }
    QVector3D rotation() const { return m_rotation; }
    QRect viewport() const { return m_viewport; }
    void setDragRotateEnabled(bool enabled) { m_dragRotateEnabled = enabled; }
    bool isDragRotateEnabled() const { return m_dragRotateEnabled; }

    QSize sizeHint() const override { return QSize(400, 400); }
    QSize minimumSizeHint() const override { return QSize(100, 150); }

    // The viewport a scene with this projection rectangle gets in a widget
    // of this size: the largest rectangle of the scene's aspect, centred.
    static QRect fitViewport(const QRectF &projectionRect, const QSize &size);

public slots:
    void setRotation(const QVector3D &rotation);

signals:
    void rotationDragChanged(const QVector3D &rotation);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    QPointer<Scene> m_scene;
    QColor m_background {Qt::white};
    QVector3D m_rotation {1, 1, 1};
    QPoint m_lastPosition;
    QRect m_viewport;
    bool m_dragRotateEnabled = false;
};

} // namespace MDAPreview
