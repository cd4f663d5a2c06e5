/*
 * Builds and combines the column-major 4x4 matrices of the 3D graph: the identity, the product and
 * a rotation about an axis, which starts from the identity so that its fourth row and column stay
 * neutral.
 */
#include "debugger/arrays/graph3d/graph3dtypes.h"

#include <cmath>

Matrix matrix_identity()
{
    Matrix r;
    // Indices 0, 5, 10 and 15 form the diagonal.
    for (int i = 0; i < 16; ++i)
        r.m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    return r;
}

Matrix matrix_multiply(const Matrix &a, const Matrix &b)
{
    Matrix r;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            float sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += a.m[4 * k + row] * b.m[4 * column + k];
            r.m[4 * column + row] = sum;
        }
    }
    return r;
}

Matrix axis_angle_to_matrix(float x, float y, float z, float angle)
{
    const float length = std::sqrt(x * x + y * y + z * z);
    if (static_cast<double>(length) <= 1.1920929e-07)
        return matrix_identity();
    const float radians = static_cast<float>(static_cast<double>(angle / 180.0f) * M_PI);
    const float s = std::sin(radians);
    const float c = std::cos(radians);
    const float t = 1 - c;
    // The formula below needs a unit axis. For 90 degrees about (0, 0, 2), z becomes 1 and the
    // rows are {0, -1, 0}, {1, 0, 0}, {0, 0, 1}, turning x towards y.
    x /= length;
    y /= length;
    z /= length;
    const float rows[3][3] = {
        {t * x * x + c, t * x * y - s * z, t * x * z + s * y},
        {t * x * y + s * z, t * y * y + c, t * y * z - s * x},
        {t * x * z - s * y, t * y * z + s * x, t * z * z + c},
    };
    Matrix r = matrix_identity();
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            r.m[4 * column + row] = rows[row][column];
    return r;
}
