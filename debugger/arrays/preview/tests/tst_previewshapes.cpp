/*
 * Checks the building blocks of the preview: the mapping from points to pixels, the transforms of
 * a shape, cubes and their faces, captions, range labels, continuation dots and the 3 by 3 grid.
 * Geometry is compared as numbers, while painting is checked by drawing into an image and then
 * counting or sampling pixels. Drawing goes through one orthographic projection that spans -2 to 2
 * both ways, so a 200 pixel image has 50 pixels to a unit. Painting ends before pixels are read.
 */
#include "debugger/arrays/preview/cube.h"
#include "debugger/arrays/preview/grid3d.h"
#include "debugger/arrays/preview/shape.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

using namespace MDAPreview;

// The preview's shapes and grid, painted into images through an
// orthographic projection.
class TestPreviewShapes : public QObject
{
    Q_OBJECT

private slots:
    void pixelRule_data();
    void pixelRule();
    void modelMatrixOrder();
    void setScaleIsUniform();
    void hiddenParentHidesChildren();
    void turnedCubeShowsItsFrontOnX();
    void cubeFacesAndColours();
    void captionsShrinkAndWrap();
    void boundsOfShapes();
    void rangeLabelClearsAPatch();
    void emptyRangeLabelDrawsOnlyTheLine();
    void dotsKeepBlackWithoutColour();
    void gridCellPlaces();
    void gridHidesRowsAndColumns_data();
    void gridHidesRowsAndColumns();
    void gridDotsFollowTheHiding();
    void gridOriginText();
    void gridFlatCellsHaveNoDepth();
};

namespace {

// In an orthographic projection the near and far values don't influence x and y, so points at z =
// 0 land where their x and y say.
QMatrix4x4 orthoUnit()
{
    QMatrix4x4 p;
    p.ortho(-2, 2, -2, 2, 4, 15);
    return p;
}

QImage white(int w = 200, int h = 200)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::white);
    return image;
}

// QRect::bottom() and right() name the last row and column inside the area, hence the <= in both
// loops. The area has to lie within the image. QColor made from a pixel drops the alpha, so the
// test sees opaque colours.
int count(const QImage &image, const QRect &area, const std::function<bool(QColor)> &test)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (test(QColor(image.pixel(x, y))))
                ++n;
    return n;
}

} // namespace

void TestPreviewShapes::pixelRule_data()
{
    QTest::addColumn<QVector3D>("point");
    // The expected pixels follow from 100 / 4 = 25 pixels to a unit in x and 50 / 4 = 12.5 in y.
    QTest::addColumn<QPointF>("pixel");
    // Viewport 100 by 50 pixels from (10, 20); the projection spans -2 to 2.
    QTest::newRow("centre") << QVector3D(0, 0, 0) << QPointF(60, 45);
    QTest::newRow("top left") << QVector3D(-2, 2, 0) << QPointF(10, 20);
    // The far corner is left + width and top + height, 110 and 70, one past the last pixel that
    // QRect::right() and bottom() would give.
    QTest::newRow("bottom right") << QVector3D(2, -2, 0) << QPointF(110, 70);
    // Pixel rows count downwards while y counts upwards: (2 - 1) * 12.5 = 12.5 below the top edge
    // at 20.
    QTest::newRow("y up") << QVector3D(0, 1, 0) << QPointF(60, 32.5);
}

void TestPreviewShapes::pixelRule()
{
    QFETCH(QVector3D, point);
    QFETCH(QPointF, pixel);
    const QPointF got = toPixel(QRect(10, 20, 100, 50), orthoUnit(), QMatrix4x4(), point);
    QVERIFY2(qAbs(got.x() - pixel.x()) < 1e-4 && qAbs(got.y() - pixel.y()) < 1e-4,
             qPrintable(QStringLiteral("%1,%2").arg(got.x()).arg(got.y())));
}

void TestPreviewShapes::modelMatrixOrder()
{
    Shape s;
    // The setters are called in the reverse of the order in which they apply; the matrix order is
    // fixed by the shape. The point (1, 0, 0) becomes (2, 0, 0) by scaling, (0, 2, 0) by the turn
    // about z and (1, 2, 0) by the move.
    s.setLocation(1, 0, 0);
    s.setRotation(0, 0, 90);
    s.setScale(2, 1, 1);
    // Scaled first, then turned, then moved.
    const QVector3D p = s.transformPoint(QVector3D(1, 0, 0));
    QVERIFY(qAbs(p.x() - 1) < 1e-5f && qAbs(p.y() - 2) < 1e-5f);
    QMatrix4x4 parent;
    parent.translate(0, 0, 5);
    // The parent's matrix applies after the shape's own, so its shift of 5 along z is simply added
    // to the transformed point.
    QCOMPARE(s.getModelMatrix(parent) * QVector4D(1, 0, 0, 1), QVector4D(p, 1) + QVector4D(0, 0, 5, 0));
}

void TestPreviewShapes::setScaleIsUniform()
{
    Shape s;
    s.setScale(2);
    QCOMPARE(s.getScale(), QVector3D(2, 2, 2));
}

// Hiding the grid must keep its cells from being painted too. Drawing it again once visible proves
// that the empty image came from the hiding and not from a grid that paints nothing.
void TestPreviewShapes::hiddenParentHidesChildren()
{
    Grid3D grid(Qt::blue);
    QImage image = white();
    {
        // Only one painter can be active on an image at a time, so each pass has its own block.
        QPainter painter(&image);
        grid.setVisible(false);
        grid.draw(painter, image.rect(), orthoUnit(), QMatrix4x4());
    }
    QCOMPARE(count(image, image.rect(), [](QColor c) { return c != Qt::white; }), 0);
    grid.setVisible(true);
    {
        QPainter painter(&image);
        grid.draw(painter, image.rect(), orthoUnit(), QMatrix4x4());
    }
    QVERIFY(count(image, image.rect(), [](QColor c) { return c == Qt::blue; }) > 1000);
}

void TestPreviewShapes::turnedCubeShowsItsFrontOnX()
{
    // The braces matter: Cube cube(QColor()) would declare a function. An invalid colour leaves
    // each face with a default colour of its own.
    Cube cube {QColor()};
    cube.setDimensions(1, 1, 1);
    cube.setRotation(0, 90, 0);
    // The mean of two opposite corners is the centre of the face. It starts at (0, 0, 0.5), and
    // the quarter turn about y carries it to (0.5, 0, 0).
    const QVector3D front = (cube.frontTopRight() + cube.frontBottomLeft()) / 2;
    QVERIFY(qAbs(front.x() - 0.5f) < 1e-5f && qAbs(front.z()) < 1e-5f);
    // The corner (0.5, 0.5, 0.5) swings to z = -0.5, which fixes the direction of the turn.
    QVERIFY(qAbs(cube.frontTopRight().z() + 0.5f) < 1e-5f);
    // Seen from +x (the eye looks down -x after a quarter turn the other
    // way), the front face's colour fills the middle.
    QImage image = white();
    {
        QPainter painter(&image);
        QMatrix4x4 look = orthoUnit();
        look.rotate(-90, 0, 1, 0);
        cube.draw(painter, image.rect(), look, QMatrix4x4());
    }
    // rgb() brings both colours to 8 bits a channel. The pixel holds no more than that, while
    // lighter() computes in finer steps.
    QCOMPARE(QColor(image.pixel(100, 100)).rgb(), QColor(Qt::red).lighter(150).rgb());
}

void TestPreviewShapes::cubeFacesAndColours()
{
    Cube plain {QColor()};
    // A cube has its faces from the start, but they have no vertices until setDimensions().
    QVERIFY(plain.front()->vertices().isEmpty());
    QCOMPARE(plain.back()->surfaceColour(), QColor(Qt::blue));
    QCOMPARE(plain.top()->surfaceColour(), QColor(Qt::magenta));
    // Painted back first, front last.
    QCOMPARE(plain.surfaces().first(), plain.back());
    QCOMPARE(plain.surfaces().last(), plain.front());
    plain.setDimensions(2, 4, 6);
    // The cube is centred on the origin, so sizes 2, 4 and 6 give x = ±1, y = ±2 and z = ±3. The
    // vertices run round the face from its bottom left corner.
    QCOMPARE(plain.front()->vertices(),
             (QVector<QVector3D> {{-1, -2, 3}, {1, -2, 3}, {1, 2, 3}, {-1, 2, 3}}));
    QCOMPARE(plain.backBottomLeft(), QVector3D(-1, -2, -3));
    // One colour for the cube replaces the separate defaults on all its faces.
    plain.setSurfaceColour(Qt::green);
    for (Surface *face : plain.surfaces())
        QCOMPARE(face->surfaceColour(), QColor(Qt::green));
    plain.setText(QStringLiteral("7"));
    QCOMPARE(plain.front()->text(), QStringLiteral("7"));
}

void TestPreviewShapes::captionsShrinkAndWrap()
{
    QFont font;
    int flags = 0;
    // A roomy box takes the largest size.
    QFont fitted = Surface::fitFont(font, QStringLiteral("5"), QRect(0, 0, 200, 200), &flags);
    QCOMPARE(fitted.pointSize(), 20);
    QCOMPARE(flags, int(Qt::AlignCenter));
    // A long caption in a narrow box wraps anywhere and shrinks to 3 points.
    fitted = Surface::fitFont(font, QStringLiteral("1048576104857610485761048576"), QRect(0, 0, 12, 8),
                              &flags);
    QCOMPARE(fitted.pointSize(), 3);
    QCOMPARE(flags, int(Qt::AlignCenter | Qt::TextWordWrap | Qt::TextWrapAnywhere));
    // One that fits wrapped at a middling size.
    fitted = Surface::fitFont(font, QStringLiteral("1048576 1048577"), QRect(0, 0, 60, 100), &flags);
    // Just limits and no exact size, because the fit depends on the metrics of the installed font.
    QVERIFY(fitted.pointSize() < 20);
    QVERIFY(fitted.pointSize() > 3);

    // The caption box shrinks to the inner vertices of a slanted face.
    const QPolygonF slanted(QVector<QPointF> {QPointF(0, 0), QPointF(100, 20), QPointF(100, 120), QPointF(0, 100)});
    const QRect box = Surface::captionBox(slanted);
    // Sorted, the vertices have y at 0, 20, 100 and 120, and the inner two bound the box. It is 80
    // rows high, so QRect::bottom() is 20 + 80 - 1 = 99.
    QCOMPARE(box.top(), 20);
    QCOMPARE(box.bottom(), 99);
}

void TestPreviewShapes::boundsOfShapes()
{
    const QRect viewport(0, 0, 100, 100);
    Surface empty(Qt::red);
    // Without vertices the result is an empty rectangle at the origin and not a leftover of some
    // search limits.
    QCOMPARE(empty.boundsIn2D(viewport, orthoUnit(), QMatrix4x4()), QRectF(0, 0, 0, 0));
    Shape nothing;
    QCOMPARE(nothing.boundsIn2D(viewport, orthoUnit(), QMatrix4x4()), QRectF(0, 0, 0, 0));
    Cube cube(Qt::red);
    cube.setDimensions(2, 2, 2);
    // 100 pixels for 4 units make 25 to a unit, so edges at -1 and 1 land on 25 and 75. The depth
    // of the cube adds nothing.
    QCOMPARE(cube.boundsIn2D(viewport, orthoUnit(), QMatrix4x4()), QRectF(25, 25, 50, 50));
    ContinuationDots dots(Qt::Horizontal, Qt::gray);
    const QRectF b = dots.boundsIn2D(viewport, orthoUnit(), QMatrix4x4());
    // The dots lie on one line, hence no height. 5 pixels are 0.2 units, centred on the viewport's
    // middle at 50.
    QVERIFY(qAbs(b.left() - 47.5) < 1e-4 && qAbs(b.width() - 5) < 1e-4 && b.height() == 0);
}

void TestPreviewShapes::rangeLabelClearsAPatch()
{
    Shape s;
    QImage image(200, 100, QImage::Format_ARGB32);
    // On a black image white can come only from the label's patch, which takes the painter's
    // background brush.
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.setBackground(QBrush(Qt::white));
    painter.setPen(Qt::red);
    s.drawRangeLabel(painter, QPointF(20, 50), QPointF(180, 50), QStringLiteral("$i"), Qt::AlignTop,
                     Qt::Horizontal, 5);
    painter.end();
    // The patch above the middle of the line is white with red text in it.
    const QRect above(80, 20, 40, 28);
    QVERIFY(count(image, above, [](QColor c) { return c == Qt::white; }) > 20);
    // The area ends at row 47 and the line is at row 50, so red here belongs to the text. The
    // loose limits accept pixels that smoothing has blended with the white.
    QVERIFY(count(image, above, [](QColor c) { return c.red() > 100 && c.green() < 100; }) > 0);
    // The end ticks reach 3 pixels either side of the line.
    QCOMPARE(QColor(image.pixel(20, 48)), QColor(Qt::red));
    QCOMPARE(QColor(image.pixel(180, 52)), QColor(Qt::red));
}

void TestPreviewShapes::emptyRangeLabelDrawsOnlyTheLine()
{
    Shape s;
    QImage image(200, 100, QImage::Format_ARGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.setBackground(QBrush(Qt::white));
    painter.setPen(Qt::red);
    s.drawRangeLabel(painter, QPointF(20, 50), QPointF(180, 50), QString(), Qt::AlignTop,
                     Qt::Horizontal, 5);
    painter.end();
    // Without a text no patch is cleared, and the line stays unbroken.
    QCOMPARE(count(image, image.rect(), [](QColor c) { return c == Qt::white; }), 0);
    // From x = 20 to x = 180 the line alone covers 161 pixels; the end ticks may add more.
    QVERIFY(count(image, image.rect(), [](QColor c) { return c == Qt::red; }) >= 161);
}

void TestPreviewShapes::dotsKeepBlackWithoutColour()
{
    ContinuationDots dots(Qt::Vertical, QColor());
    // An invalid colour is not taken over, so the dots stay black. The vertical group is the
    // horizontal one turned by 90 degrees about z.
    QCOMPARE(dots.getWireframeColour(), QColor(Qt::black));
    QCOMPARE(dots.getRotation(), QVector3D(0, 0, 90));
    QCOMPARE(dots.points().size(), 3);
}

void TestPreviewShapes::gridCellPlaces()
{
    Grid3D grid {QColor()};
    grid.setDimensions(2, 1, 0.5);
    // Cells are placed by their centres. Row A is the lowest, at y = -1, and z is half the depth
    // of 0.5, so the backs of the cells lie at z = 0.
    QCOMPARE(grid.cell(0, 0)->getLocation(), QVector3D(-2, -1, 0.25));
    QCOMPARE(grid.cell(2, 2)->getLocation(), QVector3D(2, 1, 0.25));
    // Lattice points are cell corners: three cells of 2 by 1 start at -1.5 * 2 = -3 and -1.5 * 1 =
    // -1.5.
    QCOMPARE(grid.latticePoint(0, 0), QVector3D(-3, -1.5, 0));
    // Group 1 stands on the line between the first two columns, x = -3 + 2 = -1, and 0.15 above
    // the top edge at 1.5.
    QCOMPARE(grid.verticalDots(1)->getLocation(), QVector3D(-1, 1.65f, 0));
    QCOMPARE(grid.cell(1, 0)->text(), QStringLiteral("1048576"));
    QVERIFY(grid.cell(2, 0)->text().isEmpty());
    QCOMPARE(grid.cell(0, 0)->front()->surfaceColour(), QColor(Qt::red).lighter(150));
}

void TestPreviewShapes::gridHidesRowsAndColumns_data()
{
    QTest::addColumn<bool>("rowB");
    QTest::addColumn<bool>("rowC");
    QTest::addColumn<bool>("column1");
    QTest::addColumn<bool>("column2");
    QTest::addColumn<QString>("shown");

    QTest::newRow("nothing hidden") << false << false << false << false << "A0 A1 A2 B0 B1 B2 C0 C1 C2";
    QTest::newRow("only A0") << true << true << true << true << "A0";
    QTest::newRow("gap at column 1") << false << false << true << false << "A0 A2 B0 B2 C0 C2";
    QTest::newRow("two rows") << false << true << false << false << "A0 A1 A2 B0 B1 B2";
}

void TestPreviewShapes::gridHidesRowsAndColumns()
{
    QFETCH(bool, rowB);
    QFETCH(bool, rowC);
    QFETCH(bool, column1);
    QFETCH(bool, column2);
    QFETCH(QString, shown);
    Grid3D grid {QColor()};
    grid.setHideRowB(rowB);
    grid.setHideRowC(rowC);
    grid.setHideColumn1(column1);
    grid.setHideColumn2(column2);
    // The labels and the origin are switched on so that their drawing also runs with rows and
    // columns missing.
    grid.setCellDimensionLabelsVisible(true);
    grid.setAxisLabelVisible(true);
    grid.setOriginVisible(true);
    QImage image = white(300, 300);
    {
        QPainter painter(&image);
        grid.draw(painter, image.rect(), orthoUnit(), QMatrix4x4());
    }
    QStringList drawn;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (grid.cell(r, c)->isVisible())
                drawn << QStringLiteral("%1%2").arg(QChar('A' + r)).arg(c);
    QCOMPARE(drawn.join(QLatin1Char(' ')), shown);
    // A hidden cell leaves its place white: C2's centre.
    const QPointF c2 = toPixel(image.rect(), orthoUnit(), QMatrix4x4(), grid.cell(2, 2)->getLocation());
    const bool c2Shown = shown.contains(QLatin1String("C2"));
    // The place is still known for a hidden cell, since hiding leaves its location alone.
    QCOMPARE(QColor(image.pixel(c2.toPoint())) != Qt::white, c2Shown);
}

void TestPreviewShapes::gridDotsFollowTheHiding()
{
    Grid3D grid {QColor()};
    // Never set up, every group starts visible.
    QVERIFY(grid.verticalDots(3)->isVisible());
    grid.setHideColumn2(true);
    grid.setHideRowC(true);
    grid.setDotsVisible(true);
    QVERIFY(grid.verticalDots(2)->isVisible());
    QVERIFY(!grid.verticalDots(3)->isVisible());
    QVERIFY(!grid.horizontalDots(3)->isVisible());
    QVERIFY(grid.horizontalDots(2)->isVisible());
    // Switching off the vertical dots takes effect at once and leaves the horizontal ones as they
    // were.
    grid.setVDotsEnabled(false);
    QVERIFY(!grid.verticalDots(0)->isVisible());
    QVERIFY(grid.horizontalDots(0)->isVisible());
}

void TestPreviewShapes::gridOriginText()
{
    Grid3D grid {QColor()};
    QCOMPARE(grid.originText(), QStringLiteral("(0,0,0)"));
    grid.setIs3D(false);
    QCOMPARE(grid.originText(), QStringLiteral("(0,0)"));
}

// Hiding the cell z axis flattens the cells and puts them at z = 0. Undoing it restores the depth
// of 1 and with it the centre at 0.5, both without drawing the grid.
void TestPreviewShapes::gridFlatCellsHaveNoDepth()
{
    Grid3D grid {QColor()};
    grid.setHideCellZ(true);
    QCOMPARE(grid.cell(1, 1)->depth(), 0.0);
    QCOMPARE(grid.cell(1, 1)->getLocation().z(), 0.f);
    grid.setHideCellZ(false);
    QCOMPARE(grid.cell(1, 1)->depth(), 1.0);
    QCOMPARE(grid.cell(1, 1)->getLocation().z(), 0.5f);
}

QTEST_MAIN(TestPreviewShapes)
#include "tst_previewshapes.moc"
