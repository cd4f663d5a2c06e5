/*
 * Stores vertices and draws them in immediate mode. setVertices makes room, addVertex fills it in
 * order, and calculateBoundingBox then measures the result. render picks one of three drawings,
 * each of which sets the colour if asked and emits its geometry between glBegin and glEnd.
 */
#include "debugger/arrays/graph3d/model.h"

#include <GL/gl.h>

#include <QtGlobal>
#include <cmath>

namespace {

float clampInfinity(float v)
{
    if (std::isinf(v))
        return v > 0 ? BBox::largest : -BBox::largest;
    return v;
}

struct GLSink
{
    void vertex(float x, float y, float z) { glVertex3f(x, y, z); }
    void normal(float x, float y, float z) { glNormal3f(x, y, z); }
};

} // namespace

Model::Model() = default;

void Model::setVertices(int n)
{
    m_vertices.resize(qMax(0, n));
    m_write = 0;
}

bool Model::addVertex(float x, float y, float z)
{
    if (m_write >= m_vertices.size())
        return false;
    Vertex &v = m_vertices[m_write++];
    v.x = clampInfinity(x);
    v.y = clampInfinity(y);
    v.z = clampInfinity(z);
    return true;
}

// Covers the whole list, unfilled zero vertices included, so it belongs after the last addVertex.
// Bars reach one unit further in x and y than this box.
void Model::calculateBoundingBox()
{
    BBox box;
    for (const Vertex &v : qAsConst(m_vertices)) {
        // Comparisons with NaN are false, so a NaN never moves the box.
        if (v.x < box.minX) box.minX = v.x;
        if (v.x > box.maxX) box.maxX = v.x;
        if (v.y < box.minY) box.minY = v.y;
        if (v.y > box.maxY) box.maxY = v.y;
        if (v.z < box.minZ) box.minZ = v.z;
        if (v.z > box.maxZ) box.maxZ = v.z;
    }
    m_box = box;
}

// The factor is 1/256, so a component of 255 becomes about 0.996 and 191 about 0.746.
void Model::applyColour(bool useColour)
{
    if (useColour)
        glColor3f(m_colour.red() * 0.00390625f, m_colour.green() * 0.00390625f,
                  m_colour.blue() * 0.00390625f);
}

void Model::renderPoints(bool useColour)
{
    applyColour(useColour);
    glBegin(GL_POINTS);
    for (const Vertex &v : qAsConst(m_vertices))
        glVertex3f(v.x, v.y, v.z);
    glEnd();
}

void Model::renderDropLines(bool useColour)
{
    applyColour(useColour);
    GLSink sink;
    glBegin(GL_LINES);
    // GL_LINES takes vertices in pairs, so each value must emit exactly two.
    emitDropLines(sink);
    glEnd();
}

void Model::renderBars(float base, bool useColour)
{
    applyColour(useColour);
    GLSink sink;
    glBegin(GL_QUADS);
    // Six faces of four vertices each make 24 vertices per value.
    emitBars(base, sink);
    glEnd();
}

void Model::render(RenderType type, float base, bool useColour)
{
    switch (type) {
    case RENDER_POINTS:
        renderPoints(useColour);
        break;
    case RENDER_DROPLINES:
        renderDropLines(useColour);
        break;
    case RENDER_BARS:
        renderBars(base, useColour);
        break;
    default:
        qWarning("Unsupported render type.");
        break;
    }
}
