// The margin's preview of a new breakpoint: the grey picture of the
// rectangle's smaller side, drawn from its top-left corner.
#include "common/editor/breakpointpreviewtextmark.h"
#include "common/editor/breakpointresource.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

namespace {

// Opaque and far from grey, so the grey picture stands out when images are compared.
const QColor Background(10, 200, 30);

QImage paintInto(const QSize &canvas, const QRect &rect)
{
    QImage image(canvas, QImage::Format_ARGB32);
    image.fill(Background);
    QPainter painter(&image);
    BreakpointPreviewTextMark().paint(&painter, rect);
    return image;
}

} // namespace

class TestBreakpointPreviewTextMark : public QObject
{
    Q_OBJECT
private slots:
    void emptyRectangleDrawsNothing_data();
    void emptyRectangleDrawsNothing();
    void drawsThePictureOfTheSmallerSide();
    void takesNoClicks();
};

void TestBreakpointPreviewTextMark::emptyRectangleDrawsNothing_data()
{
    QTest::addColumn<QRect>("rect");
    QTest::newRow("no width") << QRect(2, 2, 0, 16);
    QTest::newRow("no height") << QRect(2, 2, 16, 0);
    // Corners given the wrong way round: the width is 2 - 10 + 1 = -7, and so is the height.
    QTest::newRow("inverted") << QRect(QPoint(10, 10), QPoint(2, 2));
}

void TestBreakpointPreviewTextMark::emptyRectangleDrawsNothing()
{
    QFETCH(QRect, rect);
    QImage blank(QSize(24, 24), QImage::Format_ARGB32);
    blank.fill(Background);
    QCOMPARE(paintInto(QSize(24, 24), rect), blank);
}

void TestBreakpointPreviewTextMark::drawsThePictureOfTheSmallerSide()
{
    // A 16 by 20 rectangle at (4, 2) gets the 16-pixel picture there.
    const QImage painted = paintInto(QSize(32, 32), QRect(4, 2, 16, 20));
    QImage expected(QSize(32, 32), QImage::Format_ARGB32);
    expected.fill(Background);
    {
        // The inner scope ends the painter before the image is compared.
        QPainter painter(&expected);
        painter.drawPixmap(QPoint(4, 2), BreakpointResource::instance(16)->m_preview_pixmap);
    }
    // The picture is square, so the 20-pixel height leaves the bottom 4 rows of the rectangle
    // untouched: the picture covers rows 2 to 17.
    QCOMPARE(BreakpointResource::instance(16)->m_preview_pixmap.size(), QSize(16, 16));
    QCOMPARE(painted, expected);
    // A null rectangle gives the bare background, so this fails if the two images above agreed
    // merely by both being blank.
    QVERIFY(painted != paintInto(QSize(32, 32), QRect()));
    // Below the picture's bottom row nothing is drawn.
    for (int x = 0; x < 32; ++x)
        QCOMPARE(painted.pixelColor(x, 18), Background);
}

void TestBreakpointPreviewTextMark::takesNoClicks()
{
    // The mark was never added to an editor. Both handlers must cope with that and leave the line
    // number at 0.
    BreakpointPreviewTextMark mark;
    QVERIFY(!mark.clickable());
    mark.clicked();
    mark.removedFromEditor();
    QCOMPARE(mark.lineNumber(), 0);
}

QTEST_MAIN(TestBreakpointPreviewTextMark)
#include "tst_breakpointpreviewtextmark.moc"
