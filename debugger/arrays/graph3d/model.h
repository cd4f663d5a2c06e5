#pragma once

#include "debugger/arrays/graph3d/graph3dtypes.h"

#include <QColor>
#include <QOpenGLFunctions>
#include <QVector>

// The vertices of one block of array values (x column, y row, z value) in
// one colour, with their bounding box, drawn in immediate-mode OpenGL as
// points, drop lines or bars while the owning view's context is current.
//
// Fill once: setVertices(n), n calls of addVertex, calculateBoundingBox.
class Model : protected QOpenGLFunctions
{
public:
    Model();

    // Resizes the list (existing vertices stay, new ones are zero) and
    // restarts filling at the first vertex.
    void setVertices(int n);
    // Stores the vertex at the write position; +-infinity becomes the
    // largest float of that sign, NaN stays. Refuses a vertex beyond the
    // room setVertices made (the list never grows here).
    bool addVertex(float x, float y, float z);
    void calculateBoundingBox();
    BBox getBoundingBox() const { return m_box; }

    const QVector<Vertex> &vertices() const { return m_vertices; }
    int size() const { return m_vertices.size(); }
    void setColour(const QColor &colour) { m_colour = colour; }
    QColor colour() const { return m_colour; }

    void renderPoints(bool useColour);
    void renderDropLines(bool useColour);
    void renderBars(float base, bool useColour);
    void render(RenderType type, float base, bool useColour);

    // The geometry of the three drawings, handed to a sink with vertex(x, y,
    // z) and normal(x, y, z); the GL drawing and the tests share it.
    template<typename Sink> void emitDropLines(Sink &sink) const;
    template<typename Sink> void emitBars(float base, Sink &sink) const;

private:
    void applyColour(bool useColour);

    QVector<Vertex> m_vertices;
    QColor m_colour;
    BBox m_box;
    int m_write = 0;
};

template<typename Sink> void Model::emitDropLines(Sink &sink) const
{
    for (const Vertex &v : m_vertices) {
        sink.vertex(v.x, v.y, v.z);
        sink.vertex(v.x, v.y, 0.0f);
    }
}

template<typename Sink> void Model::emitBars(float base, Sink &sink) const
{
    for (const Vertex &v : m_vertices) {
        const float x = v.x, y = v.y, z = v.z, x1 = v.x + 1, y1 = v.y + 1;
        sink.normal(0, 0, 1);
        sink.vertex(x1, y1, z); sink.vertex(x, y1, z); sink.vertex(x, y, z); sink.vertex(x1, y, z);
        sink.normal(0, 0, -1);
        sink.vertex(x, y, base); sink.vertex(x, y1, base); sink.vertex(x1, y1, base); sink.vertex(x1, y, base);
        sink.normal(0, 1, 0);
        sink.vertex(x1, y1, z); sink.vertex(x1, y1, base); sink.vertex(x, y1, base); sink.vertex(x, y1, z);
        sink.normal(0, -1, 0);
        sink.vertex(x, y, base); sink.vertex(x1, y, base); sink.vertex(x1, y, z); sink.vertex(x, y, z);
        sink.normal(1, 0, 0);
        sink.vertex(x1, y1, z); sink.vertex(x1, y, z); sink.vertex(x1, y, base); sink.vertex(x1, y1, base);
        sink.normal(-1, 0, 0);
        sink.vertex(x, y, base); sink.vertex(x, y, z); sink.vertex(x, y1, z); sink.vertex(x, y1, base);
    }
}
