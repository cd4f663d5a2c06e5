/*
 * Draws an array as a 3D plot and lets the user turn, shift and zoom it. Slots and mouse handlers
 * change stored state, and many then call changed() to request a frame. For each frame
 * computeLayout turns the scene's box into axis scales and a fit into a unit cube; paintGL then
 * draws the scene, grid and axes with fixed-function GL. Labels are only collected by renderText
 * during that time and painted at the end. computeLayout also builds matrices equal to the GL
 * ones, from which computeLabels projects without reading GL state, so a change to either
 * transform chain has to be made in both.
 */
#include "debugger/arrays/graph3d/glview.h"

#include "common/widgets/filedialog.h"
#include "common/widgets/qqueuedmessagebox.h"
#include "debugger/arrays/graph3d/scene.h"

#include <GL/gl.h>

#include <QFont>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace {

// Viewpoint numbers are shared by every view of the process and never reused.
int takeViewpointNumber()
{
    // The numbers within one view can have gaps: when two views add viewpoints in turn, the first
    // gets 1 and 3, the second 2 and 4.
    static int next = 1;
    return next++;
}

// The values are stored column by column, as glMultMatrixf reads them: the first four send data x
// to (0.707, 0, -0.707), and the third four send z to (0, 1, 0).
Matrix initialRotation()
{
    // Data z up on the screen, x and y in the floor at 45 degrees, both
    // running into the screen, x to the right and y to the left.
    const float values[16] = {0.70710677f, 0, -0.70710677f, 0, -0.70710677f, 0, -0.70710677f, 0,
                              0,           1, 0,            0, 0,            0, 0,            1};
    Matrix m;
    for (int i = 0; i < 16; ++i)
        m.m[i] = values[i];
    return m;
}

} // namespace

GLView::GLView(QWidget *parent, const char *name)
    : QOpenGLWidget(parent)
    , m_scene(std::make_unique<Scene>())
    , m_rotation(initialRotation())
{
    setObjectName(name ? QString::fromLatin1(name) : QString());
}

GLView::~GLView() = default;

void GLView::getCurrentViewpoint(ViewPoint *viewpoint) const
{
    if (!viewpoint)
        return;
    viewpoint->rotation = m_rotation;
    viewpoint->panX = m_panX;
    viewpoint->panY = m_panY;
    viewpoint->distance = m_distance;
}

// ---- slots ----

void GLView::saveImage()
{
    const QString path = FileDialog::getLocalSaveFileName(this, tr("Save Image"), QString(),
                                                          tr("PNG Files (*.png)"));
    // A null path means the dialog was cancelled, which is no error and gets no message.
    if (path.isNull())
        return;
    if (!saveImageTo(path))
        QQueuedMessageBox::warning(this, tr("Save screenshot"), tr("Could not save image!"),
                                   QMessageBox::Ok);
}

bool GLView::saveImageTo(const QString &path)
{
    // grabFramebuffer renders a frame through paintGL, so the picture includes the labels. A null
    // image and a failed write both return false.
    const QImage image = grabFramebuffer();
    return !image.isNull() && image.save(path, "PNG");
}

// Each process keeps the colour of its rank; the view offers no chooser.
void GLView::showColorChooser() {}

void GLView::setBackgroundColor(QColor c)
{
    m_background = c;
    changed();
}

void GLView::setLineColor(QColor c)
{
    m_lineColour = c;
}

void GLView::setNormalColor(QColor c)
{
    m_normalColour = c;
}

void GLView::setFaceColor(QColor c)
{
    m_faceColour = c;
}

void GLView::rotateUp(int a)
{
    // The new turn is the first factor and the rotation so far the second, here, in the other
    // rotate slots and in the mouse drag. Rotations do not commute, so swapping the factors would
    // turn the plot about different axes.
    m_rotation = matrix_multiply(axis_angle_to_matrix(1, 0, 0, -a), m_rotation);
    changed();
}

void GLView::rotateDown(int a)
{
    m_rotation = matrix_multiply(axis_angle_to_matrix(1, 0, 0, a), m_rotation);
    changed();
}

void GLView::rotateLeft(int a)
{
    m_rotation = matrix_multiply(axis_angle_to_matrix(0, 1, 0, -a), m_rotation);
    changed();
}

void GLView::rotateRight(int a)
{
    m_rotation = matrix_multiply(axis_angle_to_matrix(0, 1, 0, a), m_rotation);
    changed();
}

void GLView::scaleIn()
{
    // A larger distance moves the plot away from the eye, so it gets smaller on the screen. At the
    // limit of 10 the cube's centre lies 10.95 from the eye, well before the far plane at 20; at
    // the lower limit of 0.4 it lies at 1.35.
    m_distance = qMin(10.0f, m_distance + 0.04f);
    changed();
}

void GLView::scaleOut()
{
    m_distance = qMax(0.4f, m_distance - 0.04f);
    changed();
}

// The setters ask for no repaint of their own in the sense of an immediate
// one; the coalesced frame request makes the change show at the next frame.
void GLView::setNormals(bool enabled) { m_normals = enabled; }
void GLView::setLighting(bool enabled) { m_lighting = enabled; changed(); }
void GLView::setGrid(bool enabled) { m_grid = enabled; changed(); }
void GLView::setAxis(bool enabled) { m_axis = enabled; changed(); }
void GLView::setAxisAtRealCenter(bool enabled) { m_axisAtRealCenter = enabled; changed(); }
void GLView::setAxisScale(bool enabled) { m_axisScale = enabled; changed(); }
void GLView::toggleNormals() { m_normals = !m_normals; changed(); }
void GLView::toggleLighting() { m_lighting = !m_lighting; changed(); }
void GLView::toggleGrid() { m_grid = !m_grid; changed(); }
void GLView::toggleAxis() { m_axis = !m_axis; changed(); }
void GLView::toggleAxisAtRealCenter() { m_axisAtRealCenter = !m_axisAtRealCenter; changed(); }
void GLView::toggleAxisScale() { m_axisScale = !m_axisScale; changed(); }
void GLView::setRenderMode(RenderType r) { m_renderType = r; changed(); }
void GLView::showPoints() { m_renderType = RENDER_POINTS; changed(); }
void GLView::showDropLines() { m_renderType = RENDER_DROPLINES; changed(); }
void GLView::showBars() { m_renderType = RENDER_BARS; changed(); }
void GLView::showGrid(bool enabled) { setGrid(enabled); }
void GLView::setAxisLabelling(bool enabled) { setAxisScale(enabled); }
// Lasts only until the next frame with data, when paintGL overwrites it with the layout's box.
void GLView::setBBox(BBox b) { m_bbox = b; }

void GLView::addViewpoint()
{
    ViewPoint viewpoint;
    getCurrentViewpoint(&viewpoint);
    m_viewpoints.insert(takeViewpointNumber(), viewpoint);
}

void GLView::clearViewpoints()
{
    m_viewpoints.clear();
}

void GLView::useViewpoint(int i)
{
    // A number from another view, or from before clearViewpoints, is not found and leaves the view
    // as it is.
    const auto it = m_viewpoints.constFind(i);
    if (it == m_viewpoints.constEnd())
        return;
    m_rotation = it->rotation;
    m_panX = it->panX;
    m_panY = it->panY;
    m_distance = it->distance;
    changed();
}

// ---- mouse ----

void GLView::mousePressEvent(QMouseEvent *event)
{
    // Mode 1 turns, 2 shifts and 3 changes the distance in mouseMoveEvent. Any other button leaves
    // a running drag as it is.
    switch (event->button()) {
    case Qt::LeftButton:
        m_dragMode = 1;
        break;
    case Qt::MiddleButton:
        m_dragMode = 2;
        break;
    case Qt::RightButton:
        m_dragMode = 3;
        break;
    default:
        break;
    }
    // The first move is measured from here; without it the plot would jump by the way from the end
    // of the last drag.
    m_lastPosition = event->localPos().toPoint();
}

void GLView::mouseReleaseEvent(QMouseEvent *)
{
    // The release of any button ends the drag, even while another is still held.
    m_dragMode = 0;
}

void GLView::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragMode == 0)
        return;
    const QPoint position = event->localPos().toPoint();
    const float dx = position.x() - m_lastPosition.x();
    const float dy = position.y() - m_lastPosition.y();
    switch (m_dragMode) {
    case 1:
        // The axis lies in the screen plane at right angles to the drag, and the angle is the
        // drag's length in pixels: 3 right and 4 down gives axis (4, 3, 0) and angle 5.
        m_rotation = matrix_multiply(axis_angle_to_matrix(dy, dx, 0, std::sqrt(dx * dx + dy * dy)),
                                     m_rotation);
        break;
    case 2:
        // A hundred pixels shift the plot by 1, the limit either way. The y term is subtracted
        // because window y grows downwards while GL y grows upwards.
        m_panX = qBound(-1.0f, m_panX + dx / 100, 1.0f);
        m_panY = qBound(-1.0f, m_panY - dy / 100, 1.0f);
        break;
    case 3:
        m_distance = qBound(0.4f, m_distance + dy * 0.01f, 10.0f);
        break;
    default:
        break;
    }
    changed();
    // Each move is measured from the one before, since the changes are added to the state;
    // measuring from the press would count the same way again.
    m_lastPosition = position;
}

// ---- the frame ----

GLView::Layout GLView::computeLayout() const
{
    Layout layout;
    BBox box = m_scene->getBBox();
    // An empty box returns the layout with its defaults; users of it test the empty flag before
    // they rely on the rest.
    if (box.isEmpty())
        return layout;
    layout.empty = false;
    // The z fit below divides by this range. An array holding 3 everywhere is given the range 3 to
    // 4.
    if (!(box.minZ < box.maxZ))
        box.maxZ = box.maxZ + 1;
    // Bar mode lengthens both floor ranges by one: indices 0 to 9 are scaled as 0 to 10, which
    // leaves room past the last one.
    layout.extra = m_renderType == RENDER_BARS ? 1.0f : 0.0f;
    layout.xScale = NewScaleEngine(box.minX, box.maxX + layout.extra, 5, true);
    layout.yScale = NewScaleEngine(box.minY, box.maxY + layout.extra, 5, true);
    layout.zScale = NewScaleEngine(box.minZ, box.maxZ, 5, false);
    // From here on the box holds the range of the scales and not of the data, so grid, axes,
    // labels and fit share the same ends.
    box.minX = layout.xScale.minimum();
    box.maxX = layout.xScale.maximum();
    box.minY = layout.yScale.minimum();
    box.maxY = layout.yScale.maximum();
    box.minZ = layout.zScale.minimum();
    box.maxZ = layout.zScale.maximum();
    layout.box = box;

    float aspectX = m_aspectX, aspectY = m_aspectY;
    // An aspect of 0 falls back to the widget's size. A widget of 800 by 400 gives 2, so the
    // frustum spans -0.5 to 0.5 across and -0.25 to 0.25 in height.
    if (aspectX == 0) {
        aspectX = height() > 0 ? float(width()) / float(height()) : 1.0f;
        aspectY = 1;
    }
    layout.projection.frustum(-0.25f * aspectX, 0.25f * aspectX, -0.25f * aspectY,
                              0.25f * aspectY, 0.5f, 20);

    float xMin = box.minX, xMax = box.maxX, yMin = box.minY, yMax = box.maxY;
    // A single column would make the fit divide by zero; one at 3 is widened to 2.5 to 3.5.
    if (xMin == xMax) {
        xMin -= 0.5f;
        xMax += 0.5f;
    }
    if (yMin == yMax) {
        yMin -= 0.5f;
        yMax += 0.5f;
    }
    // Each axis shrinks to unit length: x from 0 to 10 is scaled by 0.1, or by 1/11 in bar mode.
    layout.fitScale = QVector3D(1 / (xMax - xMin + layout.extra), 1 / (yMax - yMin + layout.extra),
                                1 / (box.maxZ - box.minZ));
    layout.fitShift = QVector3D(-xMin, -yMin, -box.minZ);

    QMatrix4x4 &mv = layout.modelView;
    // A point passes these steps from the last to the first: its minimum goes to 0, it is scaled
    // into the unit cube, the cube is centred, turned, and then shifted and moved back. The GL
    // calls in setUpProjection and paintGL follow the same order.
    mv.translate(0, 0, -0.95f);
    mv.translate(m_panX, m_panY, -m_distance);
    mv *= m_rotation.toQMatrix();
    mv.translate(-0.5f, -0.5f, -0.5f);
    mv.scale(layout.fitScale);
    mv.translate(layout.fitShift);

    layout.axisOrigin = QVector3D(box.minX, box.minY, box.minZ);
    // The axes cross at zero only if zero lies within all three ranges. With x from 1 to 10 they
    // stay at the minimum corner.
    if (m_axisAtRealCenter && box.minX <= 0 && 0 <= box.maxX && box.minY <= 0 && 0 <= box.maxY
        && box.minZ <= 0 && 0 <= box.maxZ)
        layout.axisOrigin = QVector3D(0, 0, 0);
    return layout;
}

bool GLView::project(const QMatrix4x4 &mvp, const int viewport[4], const QVector3D &point,
                     qreal ratio, int height, QPoint *window)
{
    const QVector4D clip = mvp * QVector4D(point, 1);
    // A point in the plane of the eye cannot be divided by w; the result is false and window stays
    // unwritten.
    if (clip.w() == 0)
        return false;
    // Maps -1 to 1 onto the viewport, then device pixels to widget coordinates: 0.5 in a viewport
    // 800 wide at ratio 2 gives 300. The y value is also flipped, as GL counts from the bottom.
    const double wx = ((clip.x() / clip.w() + 1) * viewport[2] * 0.5 + viewport[0]) / ratio;
    const double wy = height - ((clip.y() / clip.w() + 1) * viewport[3] * 0.5 + viewport[1]) / ratio;
    *window = QPoint(qRound(wx), qRound(wy));
    return true;
}

bool GLView::projectToWindow(const Layout &layout, const int viewport[4], const QVector3D &point,
                             QPoint *window) const
{
    const qreal ratio = devicePixelRatioF() > 0 ? devicePixelRatioF() : 1.0;
    return project(layout.projection * layout.modelView, viewport, point, ratio, height(), window);
}

void GLView::forEachLabel(const Layout &layout,
                          const std::function<void(const QVector3D &, const QString &, int)> &f) const
{
    if (layout.empty || !m_axisScale || m_scene->numShowing() == 0)
        return;
    const BBox &b = layout.box;
    const float dx = b.maxX - b.minX, dy = b.maxY - b.minY, dz = b.maxZ - b.minZ;
    const QVector3D &o = layout.axisOrigin;
    // Labels stand off the axes by a twentieth of each range: with x from 0 to 10 and the origin
    // at 0, they sit at -0.5.
    const float ox = o.x() - 0.05f * dx, oy = o.y() - 0.05f * dy, oz = o.z() - 0.05f * dz;
    // Grey through the graph first, then white where in front of it.
    for (int pass = 0; pass < 2; ++pass) {
        for (float t : layout.xScale.ticks())
            f(QVector3D(t, oy, oz), QString::number(t, 'g', 6), pass);
        for (float t : layout.yScale.ticks())
            f(QVector3D(ox, t, oz), QString::number(t, 'g', 6), pass);
        for (float t : layout.zScale.ticks())
            f(QVector3D(ox, oy, t), QString::number(t, 'g', 6), pass);
    }
    // The axis names stand a tenth of the range beyond the ends and come once, as pass 2; both
    // callers treat any pass but 0 as white.
    f(QVector3D(b.maxX + dx / 10, oy, oz), tr("column"), 2);
    f(QVector3D(ox, b.maxY + dy / 10, oz), tr("row"), 2);
    f(QVector3D(ox, oy, b.maxZ + dz / 10), tr("value"), 2);
}

QVector<GLView::Label> GLView::computeLabels(const Layout &layout, const int viewport[4]) const
{
    QVector<Label> labels;
    forEachLabel(layout, [&](const QVector3D &p, const QString &text, int pass) {
        QPoint at;
        // A label that cannot be projected is left out, as in renderText.
        if (projectToWindow(layout, viewport, p, &at))
            labels.append({at, pass == 0 ? QColor::fromRgbF(0.7, 0.7, 0.7) : QColor(Qt::white), text});
    });
    return labels;
}

// Draws nothing itself: it projects the point with the matrices, viewport and colour current in GL
// and queues the label. It therefore has to run while the frame's transforms are still loaded, and
// glColor has to come before it.
void GLView::renderText(float x, float y, float z, const QString &text, const QFont &)
{
    GLfloat modelView[16], projection[16], colour[4];
    GLint viewport[4];
    QOpenGLFunctions::glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
    QOpenGLFunctions::glGetFloatv(GL_PROJECTION_MATRIX, projection);
    QOpenGLFunctions::glGetIntegerv(GL_VIEWPORT, viewport);
    // GL gives its matrices column by column, QMatrix4x4 takes rows.
    const QMatrix4x4 mvp = QMatrix4x4(projection).transposed() * QMatrix4x4(modelView).transposed();
    // The metric is the pixel ratio multiplied by a fixed scale, so the division keeps fractional
    // ratios such as 1.5.
    const qreal ratio = metric(PdmDevicePixelRatioScaled) / qreal(devicePixelRatioFScale());
    QPoint at;
    if (!project(mvp, viewport, QVector3D(x, y, z), ratio > 0 ? ratio : 1.0, height(), &at))
        return;
    QOpenGLFunctions::glGetFloatv(GL_CURRENT_COLOR, colour);
    QColor c;
    c.setRgbF(qBound(0.0f, colour[0], 1.0f), qBound(0.0f, colour[1], 1.0f), qBound(0.0f, colour[2], 1.0f),
              qBound(0.0f, colour[3], 1.0f));
    m_pendingLabels.append({at, c, text});
}

void GLView::initializeGL()
{
    // Resolves the GL entry points and has to come before the first call through QOpenGLFunctions.
    initializeOpenGLFunctions();
    const GLfloat diffuse[] = {0.3f, 0.3f, 0.3f, 1};
    const GLfloat ambient[] = {0.25f, 0.25f, 0.25f, 1};
    const GLfloat specular[] = {0, 0, 0, 1};
    // A fourth component of 0 makes a light directional. The positions are set once, before any
    // plot rotation is loaded, so the lights stay fixed to the viewer while the plot turns.
    const GLfloat position0[] = {1, 1, 0, 0};
    const GLfloat position1[] = {0, 1, 1, 0};
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glLightfv(GL_LIGHT0, GL_SPECULAR, specular);
    glLightfv(GL_LIGHT0, GL_POSITION, position0);
    QOpenGLFunctions::glEnable(GL_LIGHT0);
    glLightfv(GL_LIGHT1, GL_DIFFUSE, diffuse);
    glLightfv(GL_LIGHT1, GL_AMBIENT, ambient);
    glLightfv(GL_LIGHT1, GL_SPECULAR, specular);
    glLightfv(GL_LIGHT1, GL_POSITION, position1);
    QOpenGLFunctions::glEnable(GL_LIGHT1);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
    const GLfloat material[] = {0.3f, 0.3f, 0.3f, 1};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, material);
    // The fit scales each axis differently, which changes the length of normals; without
    // normalizing, the lighting would vary with the data's range.
    QOpenGLFunctions::glEnable(GL_NORMALIZE);
    QOpenGLFunctions::glEnable(GL_BLEND);
    QOpenGLFunctions::glDisable(GL_CULL_FACE);
}

void GLView::resizeGL(int width, int height)
{
    m_aspectX = height > 0 ? float(width) / float(height) : 1.0f;
    m_aspectY = 1;
    QOpenGLFunctions::glViewport(0, 0, width, height);
}

void GLView::setUpProjection()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-0.25 * m_aspectX, 0.25 * m_aspectX, -0.25 * m_aspectY, 0.25 * m_aspectY, 0.5, 20);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslated(0, 0, -0.95);
    // Lets glColor set the material, which lighting would otherwise take from glMaterial alone.
    QOpenGLFunctions::glEnable(GL_COLOR_MATERIAL);
    glShadeModel(GL_FLAT);
}

void GLView::drawGrid(const Layout &layout)
{
    const BBox &b = layout.box;
    QOpenGLFunctions::glLineWidth(0.1f);
    for (float x : layout.xScale.ticks()) {
        for (float y : layout.yScale.ticks()) {
            for (float z : layout.zScale.ticks()) {
                // Each combination of ticks draws the three lines that cross there, each running
                // the full length of the box.
                glBegin(GL_LINE_STRIP);
                glVertex3f(x, y, b.minZ);
                glVertex3f(x, y, b.maxZ);
                glEnd();
                glBegin(GL_LINE_STRIP);
                glVertex3f(x, b.minY, z);
                glVertex3f(x, b.maxY, z);
                glEnd();
                glBegin(GL_LINE_STRIP);
                glVertex3f(b.minX, y, z);
                glVertex3f(b.maxX, y, z);
                glEnd();
            }
        }
    }
}

void GLView::drawAxes(const Layout &layout)
{
    const BBox &b = layout.box;
    const QVector3D &o = layout.axisOrigin;
    QOpenGLFunctions::glLineWidth(5);
    glBegin(GL_LINE_STRIP);
    glVertex3f(b.minX, o.y(), o.z());
    glVertex3f(b.maxX, o.y(), o.z());
    glEnd();
    glBegin(GL_LINE_STRIP);
    glVertex3f(o.x(), b.minY, o.z());
    glVertex3f(o.x(), b.maxY, o.z());
    glEnd();
    glBegin(GL_LINE_STRIP);
    glVertex3f(o.x(), o.y(), b.minZ);
    glVertex3f(o.x(), o.y(), b.maxZ);
    glEnd();
}

void GLView::paintGL()
{
    // Set again for every frame, because the QPainter at the end of the last one changes GL state.
    QOpenGLFunctions::glEnable(GL_DEPTH_TEST);
    QOpenGLFunctions::glEnable(GL_BLEND);
    QOpenGLFunctions::glBlendEquation(GL_FUNC_ADD);
    QOpenGLFunctions::glBlendFunc(GL_ONE, GL_ZERO);
    QOpenGLFunctions::glClearColor(m_background.red() / 255.0f, m_background.green() / 255.0f,
                                   m_background.blue() / 255.0f, 1);
    QOpenGLFunctions::glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    const Layout layout = computeLayout();
    // The clear above has already run, so an empty scene shows the plain background.
    if (layout.empty)
        return;
    m_xScale = layout.xScale;
    m_yScale = layout.yScale;
    m_zScale = layout.zScale;
    m_bbox = layout.box;

    setUpProjection();
    glTranslatef(m_panX, m_panY, -m_distance);
    glMultMatrixf(m_rotation.m);
    glTranslatef(-0.5f, -0.5f, -0.5f);
    glScalef(layout.fitScale.x(), layout.fitScale.y(), layout.fitScale.z());
    glTranslatef(layout.fitShift.x(), layout.fitShift.y(), layout.fitShift.z());

    if (m_lighting)
        QOpenGLFunctions::glEnable(GL_LIGHTING);
    switch (m_renderType) {
    case RENDER_POINTS:
        glPolygonMode(GL_FRONT_AND_BACK, GL_POINT);
        glPointSize(3);
        break;
    case RENDER_DROPLINES:
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        QOpenGLFunctions::glLineWidth(1.5f);
        break;
    case RENDER_BARS:
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        QOpenGLFunctions::glLineWidth(1.5f);
        break;
    }
    m_scene->render(m_renderType, layout.box.minZ, true);
    // Lighting goes off before grid, axes and labels, so that they show the plain glColor values;
    // the polygon mode is likewise put back to filled.
    QOpenGLFunctions::glDisable(GL_LIGHTING);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);

    if (m_grid) {
        glColor3f(0.7f, 0.7f, 0.7f);
        drawGrid(layout);
    }
    if (m_axis) {
        // Without the depth test the grey axes show through the plot and write no depth. The
        // second, tested pass then paints white over them only where the plot does not cover them.
        QOpenGLFunctions::glDisable(GL_DEPTH_TEST);
        glColor3f(0.7f, 0.7f, 0.7f);
        drawAxes(layout);
        QOpenGLFunctions::glEnable(GL_DEPTH_TEST);
        glColor3f(1, 1, 1);
        drawAxes(layout);
    }

    m_pendingLabels.clear();
    const QFont font;
    forEachLabel(layout, [&](const QVector3D &p, const QString &text, int pass) {
        if (pass == 0)
            glColor3f(0.7f, 0.7f, 0.7f);
        else
            glColor3f(1, 1, 1);
        renderText(p.x(), p.y(), p.z(), text, font);
    });
    if (m_pendingLabels.isEmpty())
        return;
    // QPainter resets GL state, so every label is painted after the GL calls.
    QPainter painter(this);
    painter.setFont(font);
    for (const Label &label : qAsConst(m_pendingLabels)) {
        painter.setPen(label.colour);
        painter.drawText(label.position, label.text);
    }
}
