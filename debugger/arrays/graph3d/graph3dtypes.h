#pragma once

#include <QMatrix4x4>

// The value types of the 3D graph of array values.

// How a model's vertices are drawn.
enum RenderType : int { RENDER_POINTS = 0, RENDER_DROPLINES = 1, RENDER_BARS = 2 };

// A box as (min x, max x, min y, max y, min z, max z). The empty box has every
// minimum at the largest float and every maximum at its negative, so that it
// is empty on an axis while that axis's minimum lies above its maximum.
struct BBox
{
    static constexpr float largest = 3.40282347e+38f;

    float minX = largest;
    float maxX = -largest;
    float minY = largest;
    float maxY = -largest;
    float minZ = largest;
    float maxZ = -largest;

    bool isEmpty() const { return minX > maxX || minY > maxY || minZ > maxZ; }
};

struct Vertex
{
    float x = 0;
    float y = 0;
    float z = 0;
};

// 16 floats in OpenGL's column-major order: row r, column c at 4c + r.
struct Matrix
{
    float m[16];

    float at(int row, int column) const { return m[4 * column + row]; }
    QMatrix4x4 toQMatrix() const { return QMatrix4x4(m).transposed(); }
};

// A view restored completely: its rotation, pan and distance.
struct ViewPoint
{
    Matrix rotation;
    float panX = 0;
    float panY = 0;
    float distance = 1;
};

Matrix matrix_identity();
// a·b: the matrix that applies b first and a second to a column vector.
Matrix matrix_multiply(const Matrix &a, const Matrix &b);
// Rotation by angle degrees about (x, y, z), as glRotatef would multiply on;
// the identity for an axis of (about) zero length.
Matrix axis_angle_to_matrix(float x, float y, float z, float angle);
