#pragma once

#include "debugger/arrays/graph3d/graph3dtypes.h"
#include "debugger/arrays/graph3d/newscaleengine.h"

#include <QColor>
#include <QMap>
#include <QMatrix4x4>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <QPoint>
#include <QVector>
#include <functional>
#include <memory>

class Scene;

// The OpenGL view of the 3D graph: fits the scene's box into a unit cube on
// rounded scales, draws the models with two fixed lights, a grid, three axes
// and their tick labels; the left button turns, the middle one pans and the
// right one moves the graph nearer or farther. Views are kept as numbered
// viewpoints, and the picture can be saved as PNG.
//
// A frame is asked for whenever something that shows changes (a slot, a
// drag, a setter), rather than after every frame, so an idle view costs no
// time while every change still shows at the next frame.
class GLView : public QOpenGLWidget, protected QOpenGLFunctions
{
    Q_OBJECT

public:
    // Everything a frame derives from the scene's box and the view's state:
    // the three scales, the box they span, the fit into the unit cube, the
    // origin of the axes and the matrices that the GL calls build.
    struct Layout
    {
        bool empty = true;
        NewScaleEngine xScale {0, 1, 1, false};
        NewScaleEngine yScale {0, 1, 1, false};
        NewScaleEngine zScale {0, 1, 1, false};
        BBox box;
        float extra = 0;
        QVector3D fitScale;
        QVector3D fitShift;
        QVector3D axisOrigin;
        QMatrix4x4 projection;
        QMatrix4x4 modelView;
    };

    // A text that a frame paints over the GL drawing at a window position.
    struct Label
    {
        QPoint position;
        QColor colour;
        QString text;
    };

    GLView(QWidget *parent, const char *name);
    ~GLView() override;

    Scene *scene() const { return m_scene.get(); }
    RenderType getRenderMode() const { return m_renderType; }
    QColor backgroundColor() const { return m_background; }
    QColor lineColor() const { return m_lineColour; }
    QColor normalColor() const { return m_normalColour; }
    QColor faceColor() const { return m_faceColour; }
    Matrix rotation() const { return m_rotation; }
    float panX() const { return m_panX; }
    float panY() const { return m_panY; }
    float distance() const { return m_distance; }
    BBox bbox() const { return m_bbox; }
    void getCurrentViewpoint(ViewPoint *viewpoint) const;
    // Sets the projection and the fixed part of the model-view matrix.
    void setUpProjection();

    // The layout of the next frame from the scene as it is now; the labels
    // such a frame paints, for a viewport (x, y, width, height) in device
    // pixels; the window position of a data point, or false when it lies in
    // the eye's plane.
    Layout computeLayout() const;
    QVector<Label> computeLabels(const Layout &layout, const int viewport[4]) const;
    bool projectToWindow(const Layout &layout, const int viewport[4], const QVector3D &point,
                         QPoint *window) const;
    // Writes the frame buffer as PNG; false when that fails.
    bool saveImageTo(const QString &path);

public slots:
    void saveImage();
    void showColorChooser();
    void setBackgroundColor(QColor c);
    void setLineColor(QColor c);
    void setNormalColor(QColor c);
    void setFaceColor(QColor c);
    void rotateUp(int a);
    void rotateDown(int a);
    void rotateLeft(int a);
    void rotateRight(int a);
    void scaleIn();
    void scaleOut();
    bool lightsEnabled() const { return m_lighting; }
    bool normalsEnabled() const { return m_normals; }
    bool gridEnabled() const { return m_grid; }
    bool axisEnabled() const { return m_axis; }
    bool axisScaleEnabled() const { return m_axisScale; }
    bool axisCenter() const { return m_axisAtRealCenter; }
    void setNormals(bool enabled);
    void setLighting(bool enabled);
    void setGrid(bool enabled);
    void setAxis(bool enabled);
    void setAxisAtRealCenter(bool enabled);
    void setAxisScale(bool enabled);
    void toggleNormals();
    void toggleLighting();
    void toggleGrid();
    void toggleAxis();
    void toggleAxisAtRealCenter();
    void toggleAxisScale();
    void setRenderMode(RenderType r);
    void showPoints();
    void showDropLines();
    void showBars();
    void showGrid(bool enabled);
    void setAxisLabelling(bool enabled);
    void setBBox(BBox b);
    QMap<int, ViewPoint> getViewpoints() const { return m_viewpoints; }
    void addViewpoint();
    void clearViewpoints();
    void useViewpoint(int i);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void initializeGL() override;
    void resizeGL(int width, int height) override;
    void paintGL() override;

private:
    void drawGrid(const Layout &layout);
    void drawAxes(const Layout &layout);
    // Every label of a frame: its data point, text and pass (0 the grey tick
    // labels, 1 the white ones, 2 the axis names in white).
    void forEachLabel(const Layout &layout,
                      const std::function<void(const QVector3D &, const QString &, int)> &f) const;
    // Queues a text at a data point, placed by the GL matrices and viewport
    // in force and coloured by the current GL colour; it is painted after
    // the GL calls, which QPainter would otherwise upset.
    void renderText(float x, float y, float z, const QString &text, const QFont &font);
    static bool project(const QMatrix4x4 &mvp, const int viewport[4], const QVector3D &point,
                        qreal ratio, int height, QPoint *window);
    // Asks for a frame, coalesced by Qt.
    void changed() { QOpenGLWidget::update(); }

    std::unique_ptr<Scene> m_scene;
    NewScaleEngine m_xScale {0, 1, 1, false};
    NewScaleEngine m_yScale {0, 1, 1, false};
    NewScaleEngine m_zScale {0, 1, 1, false};
    QColor m_background {120, 120, 120};
    QColor m_lineColour {Qt::black};
    QColor m_normalColour {Qt::black};
    QColor m_faceColour {0, 200, 0};
    RenderType m_renderType = RENDER_BARS;
    bool m_lighting = true;
    bool m_normals = false;
    bool m_grid = true;
    bool m_axis = true;
    bool m_axisAtRealCenter = true;
    bool m_axisScale = true;
    Matrix m_rotation;
    float m_panX = 0;
    float m_panY = 0;
    float m_distance = 1.0f;
    int m_dragMode = 0;
    QPoint m_lastPosition;
    QMap<int, ViewPoint> m_viewpoints;
    BBox m_bbox;
    float m_aspectX = 0;
    float m_aspectY = 0;
    QVector<Label> m_pendingLabels;
};
