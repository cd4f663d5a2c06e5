/*
 * Checks the data side of the 3D graph by calling scales, matrices, models and scenes directly and
 * comparing the results with worked values. The scale tests run from tables: a function with the
 * suffix _data fills the rows, and Qt Test calls its partner once for each row. Geometry is caught
 * by a recorder instead of GL, and small models come from one helper that makes room, fills it and
 * computes the box in that order. The scene tests then build on such models, because a scene's box
 * is joined from the boxes of the models it shows.
 */
#include "debugger/arrays/graph3d/graph3dtypes.h"
#include "debugger/arrays/graph3d/model.h"
#include "debugger/arrays/graph3d/newscaleengine.h"
#include "debugger/arrays/graph3d/scene.h"

#include <QtTest>
#include <cmath>
#include <limits>

// The data side of the 3D graph: scales, matrices, models and the scene.
class TestGraphModel : public QObject
{
    Q_OBJECT

private slots:
    void scales_data();
    void scales();
    void rounding_data();
    void rounding();
    void identityAndProduct();
    void axisAngle();
    void vertexInput();
    void boundingBoxIgnoresNaN();
    void addVertexStopsAtTheRoomMade();
    void setVerticesKeepsAndCuts();
    void barGeometry();
    void dropLinesRunToZero();
    void sceneBoxAndVisibility();
    void sceneReplacesAndDeletes();
    void emptyScene();
    void unknownRenderTypeWarns();
};

namespace {

// Copies the tick range into a vector, so that the test can compare the count first and then index
// both lists side by side.
QVector<float> ticksOf(const NewScaleEngine &s)
{
    return QVector<float>(s.ticks().begin(), s.ticks().end());
}

// Records what a drawing hands to GL.
struct Recorder
{
    // The emit functions accept this object in place of a GL sink, so the order of the calls can
    // be checked without a context.
    QVector<QVector3D> vertices;
    QVector<QVector3D> normals;
    void vertex(float x, float y, float z) { vertices.append(QVector3D(x, y, z)); }
    void normal(float x, float y, float z) { normals.append(QVector3D(x, y, z)); }
};

// Room has to be made before filling, since addVertex refuses vertices beyond it, and the box is
// computed last, from the stored vertices. The caller gets a raw pointer: a test either wraps it
// in a unique_ptr or hands it to a Scene and does not delete it.
Model *modelOf(const QVector<Vertex> &vertices)
{
    auto *m = new Model;
    m->setVertices(vertices.size());
    for (const Vertex &v : vertices)
        m->addVertex(v.x, v.y, v.z);
    m->calculateBoundingBox();
    return m;
}

} // namespace

void TestGraphModel::scales_data()
{
    QTest::addColumn<float>("min");
    QTest::addColumn<float>("max");
    QTest::addColumn<bool>("integral");
    QTest::addColumn<float>("low");
    QTest::addColumn<float>("high");
    QTest::addColumn<QVector<float>>("ticks");

    // The scale may end beyond the data: 9 is not a multiple of the step 2, so the top moves up to
    // 10.
    QTest::newRow("index 0-9") << 0.f << 9.f << true << 0.f << 10.f << QVector<float> {0, 2, 4, 6, 8, 10};
    QTest::newRow("index 0-2") << 0.f << 2.f << true << 0.f << 2.f << QVector<float> {0, 1, 2};
    // Equal ends are allowed for indexes and give a scale of no width with one tick, not a
    // division by a zero step.
    QTest::newRow("single index") << 0.f << 0.f << true << 0.f << 0.f << QVector<float> {0};
    QTest::newRow("20-37") << 20.f << 37.f << false << 20.f << 40.f
                           << QVector<float> {20, 24, 28, 32, 36, 40};
    // The ticks start at the rounded low end and not at a multiple of the step: 1.5 goes down to
    // 1, and steps of 2 reach 9, the first tick past 7.25.
    QTest::newRow("1.5-7.25") << 1.5f << 7.25f << false << 1.f << 9.f << QVector<float> {1, 3, 5, 7, 9};
    QTest::newRow("negative") << -7.f << -2.f << false << -10.f << -2.f
                              << QVector<float> {-10, -8, -6, -4, -2};
    // Counting from -5 in steps of 2 passes over zero, so no tick at 0 may be assumed even when
    // the range contains it.
    QTest::newRow("across zero") << -3.f << 5.f << false << -5.f << 5.f
                                 << QVector<float> {-5, -3, -1, 1, 3, 5};
    // An index cannot be negative, so with integral set the low end -4 is raised to 0.
    QTest::newRow("negative index clipped") << -4.f << 3.f << true << 0.f << 3.f
                                            << QVector<float> {0, 1, 2, 3};
}

void TestGraphModel::scales()
{
    QFETCH(float, min);
    QFETCH(float, max);
    QFETCH(bool, integral);
    QFETCH(float, low);
    QFETCH(float, high);
    QFETCH(QVector<float>, ticks);
    // With 5 as the third argument no row expects more than six ticks, that is five steps.
    const NewScaleEngine scale(min, max, 5, integral);
    QCOMPARE(scale.minimum(), low);
    QCOMPARE(scale.maximum(), high);
    const QVector<float> got = ticksOf(scale);
    // The sizes are compared first because a failed QCOMPARE leaves the function, which keeps the
    // loop from indexing past the expected ticks.
    QCOMPARE(got.size(), ticks.size());
    for (int i = 0; i < got.size(); ++i)
        QVERIFY2(qAbs(got[i] - ticks[i]) < 1e-4f * qMax(1.f, qAbs(ticks[i])),
                 qPrintable(QStringLiteral("tick %1: %2").arg(i).arg(got[i])));
}

void TestGraphModel::rounding_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<bool>("up");
    QTest::addColumn<float>("rebased");
    QTest::addColumn<float>("rounded");

    QTest::newRow("zero") << 0.f << true << 0.f << 0.f;
    // Rebase goes to the next 2, 5 or 10 times a power of ten, while round keeps one leading
    // digit. So 7 rebases to 5 or 10 but rounds to itself, and 230 going up gives 500 and 300.
    QTest::newRow("7 down") << 7.f << false << 5.f << 7.f;
    QTest::newRow("7 up") << 7.f << true << 10.f << 7.f;
    QTest::newRow("3.4 up") << 3.4f << true << 5.f << 4.f;
    QTest::newRow("3.4 down") << 3.4f << false << 2.f << 3.f;
    // Down means towards minus infinity, not towards zero: -7.5 rebases down to -10 and up to -5.
    QTest::newRow("-7.5 down") << -7.5f << false << -10.f << -8.f;
    QTest::newRow("-7.5 up") << -7.5f << true << -5.f << -7.f;
    QTest::newRow("230 up") << 230.f << true << 500.f << 300.f;
}

void TestGraphModel::rounding()
{
    QFETCH(float, value);
    QFETCH(bool, up);
    QFETCH(float, rebased);
    QFETCH(float, rounded);
    QVERIFY(qAbs(NewScaleEngine::rebase(value, up) - rebased) < 1e-3f * qMax(1.f, qAbs(rebased)));
    QVERIFY(qAbs(NewScaleEngine::round(value, up) - rounded) < 1e-3f * qMax(1.f, qAbs(rounded)));
}

void TestGraphModel::identityAndProduct()
{
    // The entries run from -7 to 38 without a repeat, so a swapped or transposed entry cannot go
    // unnoticed.
    Matrix a;
    for (int i = 0; i < 16; ++i)
        a.m[i] = float(i * 3 - 7);
    const Matrix i = matrix_identity();
    for (const Matrix &p : {matrix_multiply(a, i), matrix_multiply(i, a)})
        for (int k = 0; k < 16; ++k)
            QCOMPARE(p.m[k], a.m[k]);
    // The product applies b first: a translation after a scale moves the
    // scaled point.
    Matrix scale = matrix_identity();
    scale.m[0] = 2;
    Matrix move = matrix_identity();
    // Index 12 is the x translation, as in GL's column-major order. The point x = 1 is scaled to 2
    // and then moved to 7; the opposite order would give (1 + 5) * 2 = 12.
    move.m[12] = 5;
    const QVector4D p = matrix_multiply(move, scale).toQMatrix() * QVector4D(1, 0, 0, 1);
    QCOMPARE(p.x(), 7.f);
}

void TestGraphModel::axisAngle()
{
    // An axis of length zero cannot be normalised, so the identity is expected whatever the angle
    // is.
    const Matrix none = axis_angle_to_matrix(0, 0, 0, 30);
    const Matrix i = matrix_identity();
    for (int k = 0; k < 16; ++k)
        QCOMPARE(none.m[k], i.m[k]);

    // Angles are in degrees and turn right-handed: a quarter turn about x carries y onto z.
    const QVector4D y = axis_angle_to_matrix(1, 0, 0, 90).toQMatrix() * QVector4D(0, 1, 0, 1);
    QVERIFY(qAbs(y.x()) < 1e-6f && qAbs(y.y()) < 1e-6f && qAbs(y.z() - 1) < 1e-6f);
    // As glRotatef would turn: compare with QMatrix4x4::rotate, which
    // follows the same convention, about an unnormalised axis.
    QMatrix4x4 reference;
    reference.rotate(37, 1, 2, 3);
    // This axis is twice the reference's (1, 2, 3), so agreement also shows that the length of the
    // axis does not count.
    const QMatrix4x4 ours = axis_angle_to_matrix(2, 4, 6, 37).toQMatrix();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            QVERIFY(qAbs(ours(r, c) - reference(r, c)) < 1e-5f);
}

void TestGraphModel::vertexInput()
{
    Model m;
    m.setVertices(3);
    // Infinities are accepted but stored as the largest finite float of the same sign, which keeps
    // later sums and boxes usable.
    QVERIFY(m.addVertex(1, 2, std::numeric_limits<float>::infinity()));
    QVERIFY(m.addVertex(-std::numeric_limits<float>::infinity(), 0, 0));
    QVERIFY(m.addVertex(0, 0, std::numeric_limits<float>::quiet_NaN()));
    QCOMPARE(m.vertices()[0].z, 3.40282347e+38f);
    QCOMPARE(m.vertices()[0].x, 1.f);
    QCOMPARE(m.vertices()[1].x, -3.40282347e+38f);
    // NaN is kept as it is, and since it compares unequal even to itself, isnan has to be asked.
    QVERIFY(std::isnan(m.vertices()[2].z));
}

void TestGraphModel::boundingBoxIgnoresNaN()
{
    // Only the NaN coordinate is left out, not its whole vertex: the largest x, 3, comes from the
    // vertex whose z is NaN.
    std::unique_ptr<Model> m(modelOf({{0, 0, 4}, {3, 1, std::numeric_limits<float>::quiet_NaN()},
                                      {1, 5, -2}}));
    const BBox b = m->getBoundingBox();
    QCOMPARE(b.minX, 0.f);
    QCOMPARE(b.maxX, 3.f);
    QCOMPARE(b.minY, 0.f);
    QCOMPARE(b.maxY, 5.f);
    QCOMPARE(b.minZ, -2.f);
    QCOMPARE(b.maxZ, 4.f);

    // With no usable z at all the range stays inverted, minimum above maximum, and that is what
    // isEmpty reports.
    std::unique_ptr<Model> onlyNaN(modelOf({{0, 0, std::numeric_limits<float>::quiet_NaN()}}));
    QVERIFY(onlyNaN->getBoundingBox().isEmpty());
    QVERIFY(onlyNaN->getBoundingBox().minZ > onlyNaN->getBoundingBox().maxZ);
}

void TestGraphModel::addVertexStopsAtTheRoomMade()
{
    Model m;
    m.setVertices(1);
    QVERIFY(m.addVertex(1, 1, 1));
    // A vertex too many is refused with false and does not enlarge the model.
    QVERIFY(!m.addVertex(2, 2, 2));
    QCOMPARE(m.size(), 1);
}

void TestGraphModel::setVerticesKeepsAndCuts()
{
    Model m;
    m.setVertices(2);
    m.addVertex(1, 2, 3);
    m.setVertices(3);
    // Growing keeps the vertices already stored and sets the new ones to zero.
    QCOMPARE(m.vertices()[0].z, 3.f);
    QCOMPARE(m.vertices()[2].z, 0.f);
    m.setVertices(1);
    // The size is the room made, not the number filled: it is 1 here although filling has just
    // restarted.
    QCOMPARE(m.size(), 1);
    // Filling restarts at the first vertex.
    m.addVertex(9, 9, 9);
    QCOMPARE(m.vertices()[0].x, 9.f);
}

void TestGraphModel::barGeometry()
{
    std::unique_ptr<Model> m(modelOf({{2, 3, -4}}));
    Recorder r;
    // The base is 1, so the bar covers x from 2 to 3, y from 3 to 4 and z from -4 to 1. Its vertex
    // is the low corner of the footprint, not the middle.
    m->emitBars(1, r);
    // One normal serves the four corners of a face: 6 faces, 24 vertices.
    QCOMPARE(r.normals.size(), 6);
    QCOMPARE(r.vertices.size(), 24);
    QCOMPARE(r.normals[0], QVector3D(0, 0, 1));
    QCOMPARE(r.normals[5], QVector3D(-1, 0, 0));
    // Top face at the value, corners in order; a value below the base hangs
    // down from it.
    QCOMPARE(r.vertices[0], QVector3D(3, 4, -4));
    QCOMPARE(r.vertices[1], QVector3D(2, 4, -4));
    QCOMPARE(r.vertices[2], QVector3D(2, 3, -4));
    QCOMPARE(r.vertices[3], QVector3D(3, 3, -4));
    // Index 4 opens the second face, which begins at the base, and index 23 closes the sixth.
    QCOMPARE(r.vertices[4], QVector3D(2, 3, 1));
    QCOMPARE(r.vertices[23], QVector3D(2, 4, 1));
    for (const QVector3D &v : r.vertices) {
        QVERIFY(v.x() == 2 || v.x() == 3);
        QVERIFY(v.y() == 3 || v.y() == 4);
        QVERIFY(v.z() == -4 || v.z() == 1);
    }
}

void TestGraphModel::dropLinesRunToZero()
{
    std::unique_ptr<Model> m(modelOf({{1, 1, -3}, {2, 0, 5}}));
    Recorder r;
    m->emitDropLines(r);
    // Vertices come in pairs, the value first and then the same x and y at z = 0. The line from -3
    // therefore runs upwards.
    QCOMPARE(r.vertices, (QVector<QVector3D> {{1, 1, -3}, {1, 1, 0}, {2, 0, 5}, {2, 0, 0}}));
}

void TestGraphModel::sceneBoxAndVisibility()
{
    Scene s;
    s.addModel(QStringLiteral("a"), modelOf({{0, 0, 1}, {2, 2, 3}}));
    s.addModel(QStringLiteral("b"), modelOf({{5, 7, -10}}));
    BBox b = s.getBBox();
    QCOMPARE(b.maxX, 5.f);
    QCOMPARE(b.minZ, -10.f);
    s.hideModel(QStringLiteral("b"));
    b = s.getBBox();
    QCOMPARE(b.maxX, 2.f);
    QCOMPARE(b.minZ, 1.f);
    // Despite its name, numShowing counts hidden models too; isShown tells them apart.
    QCOMPARE(s.numShowing(), 2);
    QVERIFY(!s.isShown(QStringLiteral("b")));
    s.showModel(QStringLiteral("b"));
    QCOMPARE(s.getBBox().maxY, 7.f);
    // Names that are not there change nothing.
    s.hideModel(QStringLiteral("c"));
    s.delModel(QStringLiteral("c"));
    QCOMPARE(s.numShowing(), 2);
    QCOMPARE(s.getBBox().maxY, 7.f);
}

void TestGraphModel::sceneReplacesAndDeletes()
{
    Scene s;
    s.addModel(QStringLiteral("a"), modelOf({{0, 0, 1}}));
    s.hideModel(QStringLiteral("a"));
    Model *replacement = modelOf({{4, 4, 4}});
    // Adding under a name in use replaces the model and shows it, even though the old one was
    // hidden. The count stays 1, and the box starts at 4, without the old vertex at 0.
    s.addModel(QStringLiteral("a"), replacement);
    QCOMPARE(s.numShowing(), 1);
    QCOMPARE(s.model(QStringLiteral("a")), replacement);
    QVERIFY(s.isShown(QStringLiteral("a")));
    QCOMPARE(s.getBBox().minX, 4.f);
    s.delModel(QStringLiteral("a"));
    QCOMPARE(s.numShowing(), 0);
    QVERIFY(s.getBBox().isEmpty());
}

void TestGraphModel::emptyScene()
{
    Scene s;
    const BBox b = s.getBBox();
    // An empty box is inverted on all three axes, so joining it with a real box leaves that one
    // unchanged.
    QVERIFY(b.minX > b.maxX && b.minY > b.maxY && b.minZ > b.maxZ);
    // Nothing to draw: no GL call is made, so no context is needed.
    s.render(RENDER_BARS, 0, true);
    QCOMPARE(s.numShowing(), 0);
}

void TestGraphModel::unknownRenderTypeWarns()
{
    Model m;
    // The message has to be announced before the call and must match exactly; the test also fails
    // if it never comes.
    QTest::ignoreMessage(QtWarningMsg, "Unsupported render type.");
    m.render(static_cast<RenderType>(7), 0, true);
}

// This main creates no GUI application, so no widget may be used in these tests.
QTEST_GUILESS_MAIN(TestGraphModel)
#include "tst_graphmodel.moc"
