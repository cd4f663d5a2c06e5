/*
 * Turns blocks of evaluated array values into models held by the scene of the GLView base, keyed
 * by a name built from the surface number. Inserting, removing, hiding and showing a surface
 * change the scene first and then call update(), which passes the request on only while
 * m_updatesEnabled is set.
 */
#include "debugger/arrays/graph3d/graph3dgl.h"

#include "debugger/arrays/graph3d/model.h"
#include "debugger/arrays/graph3d/scene.h"

#include <memory>

namespace {

// Subscripts hold two positions, row first; shorter ones count from 0.
QVector<unsigned long long> twoPositions(QVector<unsigned long long> v)
{
    v.resize(2);
    return v;
}

} // namespace

Graph3DGL::Graph3DGL(QWidget *parent)
    : GLView(parent, nullptr)
{
    setMinimumSize(600, 400);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    show();
}

QString Graph3DGL::surfaceName(int id)
{
    return QStringLiteral("surface %0").arg(id);
}

// The count, not the unnamed end position, decides how far the walk goes. With columnMajor false,
// from {0,0}, to {1,2} and start {0,1}, the positions run {0,1}, {0,2}, {1,0}, so x is 1, 2, 0 and
// y is 0, 0, 1.
int Graph3DGL::insertSurface(QVector<unsigned long long> start, QVector<unsigned long long>,
                             QVector<unsigned long long> from, QVector<unsigned long long> to,
                             bool columnMajor, const double *values, int count, QColor colour,
                             int id)
{
    QVector<unsigned long long> cur = twoPositions(start);
    from = twoPositions(from);
    to = twoPositions(to);
    // Null values or a negative count still add a model under the name, just without vertices.
    if (!values)
        count = 0;
    count = qMax(0, count);

    auto model = std::make_unique<Model>();
    model->setColour(colour);
    model->setVertices(count);
    const int fast = columnMajor ? 0 : 1;
    const int slow = 1 - fast;
    int placed = 0;
    for (int d = 0; d < count; ++d) {
        model->addVertex(float(cur[1]), float(cur[0]), float(values[d]));
        ++placed;
        // A position at the largest subscript carries instead of wrapping.
        if (cur[fast] >= to[fast]) {
            cur[fast] = from[fast];
            if (cur[slow] >= to[slow]) {
                cur[slow] = from[slow];
                // Filling the box exactly is normal; only leftover values warn and end the walk.
                if (d + 1 < count) {
                    qWarning("More elements than expected in visualisation data block - got %d",
                             count);
                    break;
                }
            } else {
                ++cur[slow];
            }
        } else {
            ++cur[fast];
        }
    }
    if (placed < count)
        model->setVertices(placed);
    model->calculateBoundingBox();
    scene()->addModel(surfaceName(id), model.release());
    update();
    return id;
}

void Graph3DGL::removeSurface(int id, bool)
{
    scene()->delModel(surfaceName(id));
    update();
}

void Graph3DGL::hideSurface(int id)
{
    scene()->hideModel(surfaceName(id));
    update();
}

void Graph3DGL::showSurface(int id)
{
    scene()->showModel(surfaceName(id));
    update();
}

void Graph3DGL::setUpdatesEnabled(bool enabled)
{
    // Requests dropped while the flag was off are not remembered, so call update() after switching
    // it on.
    m_updatesEnabled = enabled;
}

void Graph3DGL::update()
{
    if (m_updatesEnabled)
        QOpenGLWidget::update();
}
