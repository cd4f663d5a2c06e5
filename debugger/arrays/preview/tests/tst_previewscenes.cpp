/*
 * Checks how the six preview scenes turn process and element counts, labels and start indices into
 * grids, cubes and captions. Where a test sets labels, the dimensions come before them; it then
 * reads the scene's grids or slabs directly or draws the scene into an image. Drawing matters even
 * for checks of state, since a grid settles which of its cells are visible while it is painted. A
 * slot ending in _data fills a table, and Qt Test runs the slot of the same name without that
 * suffix once for each row.
 */
#include "debugger/arrays/preview/cube.h"
#include "debugger/arrays/preview/grid3d.h"
#include "debugger/arrays/preview/scene.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

using namespace MDAPreview;

// The six preview scenes laid out from process and element counts.
class TestPreviewScenes : public QObject
{
    Q_OBJECT

private slots:
    void flatRanks_data();
    void flatRanks();
    void cuboidScene();
    void layersAlongZ();
    void singleLayer();
    void processGrid_data();
    void processGrid();
    void processCube_data();
    void processCube();
    void startIndexWaitsForARebuild();
    void projections();
    void validity();
    void scenesPaint_data();
    void scenesPaint();
};

namespace {

// The texts of the cells a grid shows, after it was drawn once (drawing
// applies its hiding), in the order A0 ... C2; "-" for hidden cells.
QStringList shownTexts(const Scene &scene, const Grid3D *grid)
{
    QImage image(300, 300, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        // The painter lives in a block of its own so that painting has ended before the cells are
        // read.
        QPainter painter(&image);
        QMatrix4x4 projection;
        const QRectF r = scene.getProjectionRect();
        // QRectF counts y downwards, so top() is the smaller y; passed as the lower bound it makes
        // y rise up the image. The rectangle (-2, -2, 4, 4) gives left -2, right 2, bottom -2 and
        // top 2.
        projection.ortho(r.left(), r.right(), r.top(), r.bottom(), 4, 15);
        scene.draw(painter, image.rect(), projection, QMatrix4x4());
    }
    QStringList texts;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            texts << (grid->cell(r, c)->isVisible() ? grid->cell(r, c)->text() : QStringLiteral("-"));
    return texts;
}

// The shapes work in single precision, so values such as 0.12 don't come back exactly. The
// tolerance is absolute because a relative one would demand an exact match where 0 is expected, as
// for the right edge of a single layer.
bool near(double a, double b)
{
    return qAbs(a - b) < 1e-5;
}

} // namespace

// Ranks run along x first and then along y, so a caption is column + row * x. In the 3x3 row B0 is
// 0 + 1 * 3 = 3.
void TestPreviewScenes::flatRanks_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<bool>("column1LabelHidden");
    QTest::addColumn<bool>("rowBLabelHidden");

    QTest::newRow("1x1") << 1 << 1 << QStringList {"0", "-", "-", "-", "-", "-", "-", "-", "-"} << false << false;
    QTest::newRow("2x1") << 2 << 1 << QStringList {"0", "1", "-", "-", "-", "-", "-", "-", "-"} << false << false;
    QTest::newRow("3x3") << 3 << 3 << QStringList {"0", "1", "2", "3", "4", "5", "6", "7", "8"} << false << false;
    // Too many ranks for three cells a side: the middle row and column become dots, and the outer
    // ones show the ends. The last row starts at 4 * 10 = 40 and ends at 40 + 9 = 49. The labels
    // of the dotted row and column are hidden as well.
    QTest::newRow("10x5") << 10 << 5
                          << QStringList {"0", "...", "9", "...", "...", "...", "40", "...", "49"}
                          << true << true;
}

void TestPreviewScenes::flatRanks()
{
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(QStringList, texts);
    QFETCH(bool, column1LabelHidden);
    QFETCH(bool, rowBLabelHidden);
    Scene2D2D scene;
    QVERIFY(scene.is2D());
    // Process counts along x, y and z come first, then element counts along the same axes.
    // setLabels() takes its six texts in the same order.
    scene.setDimensions(x, y, 1, 4, 5, 1);
    scene.setLabels(QStringLiteral("$p"), QStringLiteral("$q"), QStringLiteral("1"), QStringLiteral("$i"),
                    QStringLiteral("$j"), QStringLiteral("1"));
    QCOMPARE(shownTexts(scene, scene.grid()), texts);
    QCOMPARE(scene.grid()->isHidingColumn1Label(), column1LabelHidden);
    QCOMPARE(scene.grid()->isHidingRowBLabel(), rowBLabelHidden);
    QCOMPARE(scene.grid()->getCellXAxisLabel(), QStringLiteral("$i"));
    QCOMPARE(scene.grid()->getCellYAxisLabel(), QStringLiteral("$j"));
    // With a single element along z the cells have no third axis to label.
    QVERIFY(scene.grid()->isHidingCellZ());
    QVERIFY(!scene.grid()->isVDotsEnabled());
    // Checked for each row of the table, so the colour holds also in the 1x1 case, where this cell
    // is hidden.
    QCOMPARE(scene.grid()->cell(0, 1)->front()->surfaceColour(), QColor(Qt::cyan));
}

// A flat arrangement of processes whose cells are cuboids: the third element count makes the cell
// z axis visible and labelled. The scene starts out tilted by 15 degrees about x and y so that the
// depth can be seen.
void TestPreviewScenes::cuboidScene()
{
    Scene2D3D scene;
    QVERIFY(!scene.is2D());
    QCOMPARE(scene.getRotation(), QVector3D(15, 15, 0));
    scene.setDimensions(2, 2, 1, 3, 3, 3);
    scene.setLabels(QString(), QString(), QString(), QStringLiteral("$i"), QStringLiteral("$j"),
                    QStringLiteral("$k"));
    QVERIFY(!scene.grid()->isHidingCellZ());
    QCOMPARE(scene.grid()->getCellZAxisLabel(), QStringLiteral("$k"));
    QCOMPARE(shownTexts(scene, scene.grid()), (QStringList {"0", "1", "-", "2", "3", "-", "-", "-", "-"}));
}

// Four layers of 2 by 2 ranks are shown as the first and the last layer. A layer holds 4 ranks, so
// the last one starts at 3 * 4 = 12 and ends at 15.
void TestPreviewScenes::layersAlongZ()
{
    Scene3D2D scene;
    scene.setDimensions(2, 2, 4, 5, 5, 1);
    // The start index must be in place before setLabels(), which builds the footers from it.
    scene.setStartIndex(0, 0, 3, 0, 0, 0);
    scene.setLabels(QStringLiteral("$p"), QStringLiteral("$q"), QStringLiteral("$r"), QStringLiteral("$i"),
                    QStringLiteral("$j"), QStringLiteral("1"));
    QCOMPARE(shownTexts(scene, scene.firstGrid()), (QStringList {"0", "1", "-", "2", "3", "-", "-", "-", "-"}));
    QCOMPARE(shownTexts(scene, scene.lastGrid()),
             (QStringList {"12", "13", "-", "14", "15", "-", "-", "-", "-"}));
    // The footers count from the start index: 3 + 0 = 3 for the first layer and 3 + 4 - 1 = 6 for
    // the last. The ranks in the cells still count from 0.
    QCOMPARE(scene.firstGrid()->geFooterText(), QStringLiteral("$r=3"));
    QCOMPARE(scene.lastGrid()->geFooterText(), QStringLiteral("$r=6"));
    QVERIFY(scene.firstGrid()->isFooterVisible());
    QVERIFY(scene.lastGrid()->isVisible());
    QVERIFY(!scene.middleGrid()->isVisible());
    QVERIFY(!scene.dots()->isVisible());
    QCOMPARE(scene.firstGrid()->getLocation(), QVector3D(-3, 0, 0));
    QCOMPARE(scene.lastGrid()->getLocation(), QVector3D(2, 0, 0));
    // The cell dimension labels appear once, on the last grid, although both grids have the same
    // cells.
    QVERIFY(!scene.firstGrid()->isCellDimensionLabelsVisble());
    QVERIFY(scene.lastGrid()->isCellDimensionLabelsVisble());
    QVERIFY(scene.firstGrid()->isHidingCellZ());
    // A quarter turn about y makes the layers follow one another along the x axis, which is why
    // their locations differ in x.
    QCOMPARE(scene.firstGrid()->getRotation(), QVector3D(0, 90, 0));
}

// With one process along z the first grid stands alone: it moves to the origin, takes over the
// cell labels that the last grid carries otherwise, and shows no footer even though a z label is
// given.
void TestPreviewScenes::singleLayer()
{
    Scene3D3D scene;
    scene.setDimensions(3, 1, 1, 4, 4, 4);
    scene.setLabels(QStringLiteral("$p"), QStringLiteral("1"), QStringLiteral("$r"), QStringLiteral("$i"),
                    QStringLiteral("$j"), QStringLiteral("$k"));
    QVERIFY(!scene.lastGrid()->isVisible());
    QVERIFY(!scene.firstGrid()->isFooterVisible());
    QCOMPARE(scene.firstGrid()->getLocation(), QVector3D(0, 0, 0));
    QVERIFY(scene.firstGrid()->isCellDimensionLabelsVisble());
    QCOMPARE(scene.firstGrid()->getCellZAxisLabel(), QStringLiteral("$k"));
    QVERIFY(!scene.firstGrid()->isHidingCellZ());
    QCOMPARE(shownTexts(scene, scene.firstGrid()), (QStringList {"0", "1", "2", "-", "-", "-", "-", "-", "-"}));
}

// The longer side of the whole is 1 and the other follows the ratio of the counts, down to a least
// height of 0.12. A rank's cell is the whole divided by the counts.
void TestPreviewScenes::processGrid_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::addColumn<double>("cellWidth");
    QTest::addColumn<double>("cellHeight");

    // The height is 2 / 8 = 0.25, and a cell measures 1 / 8 by 0.25 / 2, a square of 0.125.
    QTest::newRow("8x2") << 8 << 2 << 1.0 << 0.25 << 0.125 << 0.125;
    // By ratio the height would be 1 / 100 = 0.01. The cell keeps the width of 0.01 but takes the
    // full held height, so it is no longer square.
    QTest::newRow("100x1 held at 0.12") << 100 << 1 << 1.0 << 0.12 << 0.01 << 0.12;
    QTest::newRow("counts of 0 as 1") << 0 << -3 << 1.0 << 1.0 << 1.0 << 1.0;
}

void TestPreviewScenes::processGrid()
{
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(double, cellWidth);
    QFETCH(double, cellHeight);
    SceneProcessGrid scene;
    scene.setDimensions(x, y, 1, 1, 1, 1);
    QVERIFY(near(scene.wholeCube()->width(), width));
    QVERIFY(near(scene.wholeCube()->height(), height));
    QVERIFY(near(scene.firstRankCube()->width(), cellWidth));
    QVERIFY(near(scene.firstRankCube()->height(), cellHeight));
    // The first rank covers the bottom-left cell of the whole.
    QVERIFY(near(scene.firstRankCube()->frontBottomLeft().x(), scene.wholeCube()->frontBottomLeft().x()));
    QVERIFY(near(scene.firstRankCube()->frontBottomLeft().y(), scene.wholeCube()->frontBottomLeft().y()));
}

// The expected x positions show the slabs laid side by side along x, each 0.25 deep for a layer,
// with the middle slab standing for the layers between the first and the last.
void TestPreviewScenes::processCube_data()
{
    QTest::addColumn<int>("z");
    QTest::addColumn<QVector<double>>("depths");
    QTest::addColumn<double>("firstX");
    QTest::addColumn<double>("left");
    QTest::addColumn<double>("right");

    QTest::newRow("one layer") << 1 << QVector<double> {0.25} << -0.125 << -0.25 << 0.0;
    // The middle slab covers 2 * 0.25 = 0.5, which makes the total 1, from -0.5 to 0.5. The first
    // slab reaches from -0.5 to -0.25, so its centre is at -0.375.
    QTest::newRow("four layers") << 4 << QVector<double> {0.25, 0.5, 0.25} << -0.375 << -0.5 << 0.5;
    // Nothing lies between two layers, so the middle slab is hidden and the outer two meet at x =
    // 0.
    QTest::newRow("two layers") << 2 << QVector<double> {0.25, 0.25} << -0.125 << -0.25 << 0.25;
}

void TestPreviewScenes::processCube()
{
    QFETCH(int, z);
    QFETCH(QVector<double>, depths);
    QFETCH(double, firstX);
    QFETCH(double, left);
    QFETCH(double, right);
    SceneProcessCube scene;
    scene.setDimensions(4, 4, z, 1, 1, 1);
    QVector<double> shown;
    // Both limits start beyond any real coordinate, so the first visible slab replaces them.
    double lo = 1e9, hi = -1e9;
    for (Cube *slab : {scene.firstSlab(), scene.middleSlab(), scene.lastSlab()}) {
        if (!slab->isVisible())
            continue;
        shown << slab->depth();
        // Two opposite corners are enough for the extent of a box along x when its edges are
        // parallel to the axes.
        for (const QVector3D &p : {slab->frontTopRight(), slab->backBottomLeft()}) {
            lo = qMin(lo, double(p.x()));
            hi = qMax(hi, double(p.x()));
        }
    }
    // The sizes are compared first: a failed QCOMPARE leaves the function, so the loop below can't
    // index past the end of shown.
    QCOMPARE(shown.size(), depths.size());
    for (int i = 0; i < depths.size(); ++i)
        QVERIFY(near(shown[i], depths[i]));
    QVERIFY(near(scene.firstSlab()->getLocation().x(), firstX));
    QVERIFY2(near(lo, left) && near(hi, right), qPrintable(QStringLiteral("%1 %2").arg(lo).arg(hi)));
}

// A new start index is stored at once but reaches the footers only with the next setLabels(). With
// two layers the last footer goes from 0 + 2 - 1 = 1 to 10 + 2 - 1 = 11.
void TestPreviewScenes::startIndexWaitsForARebuild()
{
    Scene3D2D scene;
    scene.setDimensions(1, 1, 2, 1, 1, 1);
    scene.setLabels(QString(), QString(), QStringLiteral("$r"), QString(), QString(), QString());
    QCOMPARE(scene.lastGrid()->geFooterText(), QStringLiteral("$r=1"));
    scene.setStartIndex(0, 0, 10, 0, 0, 0);
    QCOMPARE(scene.startProcessIndexAlongZ(), 10);
    QCOMPARE(scene.lastGrid()->geFooterText(), QStringLiteral("$r=1"));
    scene.setLabels(QString(), QString(), QStringLiteral("$r"), QString(), QString(), QString());
    QCOMPARE(scene.lastGrid()->geFooterText(), QStringLiteral("$r=11"));
}

void TestPreviewScenes::projections()
{
    QCOMPARE(Scene2D2D().getProjectionRect(), QRectF(-2, -2, 4, 4));
    // The last two numbers are width and height, so this view reaches from -5 to 4.6 in x and from
    // -3.2 to 3.5 in y; it isn't centred on the origin.
    QCOMPARE(Scene3D2D().getProjectionRect(), QRectF(-5, -3.2, 9.6, 6.7));
    QCOMPARE(Scene3D3D().getProjectionRect(), QRectF(-5, -3.7, 11, 7.2));
    // The near and far values match the 4 and 15 that the drawing code here passes to ortho().
    QCOMPARE(SceneProcessCube().getProjectionNear(), 4.0);
    QCOMPARE(SceneProcessGrid().getProjectionFar(), 15.0);
    QVERIFY(SceneProcessGrid().is2D());
    QVERIFY(!SceneProcessCube().is2D());
    // The layered scenes start with placeholder values that callers replace.
    Scene3D2D placeholder;
    QCOMPARE(placeholder.labelProcessesAlongX(), QStringLiteral("$a"));
    QCOMPARE(placeholder.numProcessesAlongZ(), 100);
}

void TestPreviewScenes::validity()
{
    Scene2D2D flat;
    flat.setDimensions(2, 2, 1, 3, 3, 1);
    QVERIFY(flat.isValid());
    flat.setDimensions(2, 2, 3, 3, 3, 1);
    // An expected warning has to be announced before the call that prints it, and the test fails
    // if it never comes.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Scene intended for a single process along Z axis : 3"));
    QVERIFY(!flat.isValid());
    Scene3D2D layers;
    layers.setDimensions(2, 2, 4, 3, 3, 1);
    QVERIFY(layers.isValid());
    Scene2D3D cuboids;
    // An element count of 0 along z draws a warning but leaves the scene valid, unlike the surplus
    // process count above.
    cuboids.setDimensions(2, 2, 1, 3, 3, 0);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Scene intended for array dimensions along Z axis : 0"));
    QVERIFY(cuboids.isValid());
    // A scene whose dimensions were never set doesn't count as valid.
    QVERIFY(!SceneProcessGrid().isValid());
}

void TestPreviewScenes::scenesPaint_data()
{
    QTest::addColumn<int>("kind");
    for (int kind = 0; kind < 6; ++kind)
        QTest::newRow(qPrintable(QString::number(kind))) << kind;
}

// A smoke test: each scene gets the same counts, including two processes along z for the scenes
// meant for one, and has to paint something visible.
void TestPreviewScenes::scenesPaint()
{
    QFETCH(int, kind);
    std::unique_ptr<Scene> scene;
    switch (kind) {
    case 0: scene = std::make_unique<Scene2D2D>(); break;
    case 1: scene = std::make_unique<Scene2D3D>(); break;
    case 2: scene = std::make_unique<Scene3D2D>(); break;
    case 3: scene = std::make_unique<Scene3D3D>(); break;
    case 4: scene = std::make_unique<SceneProcessGrid>(); break;
    default: scene = std::make_unique<SceneProcessCube>(); break;
    }
    scene->setDimensions(5, 3, 2, 4, 4, 2);
    scene->setLabels(QStringLiteral("$p"), QStringLiteral("$q"), QStringLiteral("$r"), QStringLiteral("$i"),
                     QStringLiteral("$j"), QStringLiteral("$k"));
    QImage image(400, 400, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        QMatrix4x4 projection;
        const QRectF r = scene->getProjectionRect();
        projection.ortho(r.left(), r.right(), r.top(), r.bottom(), 4, 15);
        scene->draw(painter, image.rect(), projection, QMatrix4x4());
    }
    // Every second pixel in both directions is looked at, which makes 200 * 200 = 40000 samples.
    // More than 200 of them, half a percent, must differ from the white background.
    int coloured = 0;
    for (int y = 0; y < 400; y += 2)
        for (int x = 0; x < 400; x += 2)
            if (QColor(image.pixel(x, y)) != Qt::white)
                ++coloured;
    QVERIFY(coloured > 200);
}

QTEST_MAIN(TestPreviewScenes)
#include "tst_previewscenes.moc"
