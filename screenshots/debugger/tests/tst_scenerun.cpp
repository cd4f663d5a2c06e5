// How the whole runs compare a picture with its single scene's: pixel for
// pixel, but for a few levels in the title bar of two framed pictures.
#include "scenerun.h"
#include "screenshots/tests/scenetestmain.h"

#include <QPainter>
#include <QPixmap>
#include <QtTest>

namespace {

// A picture of a few colours, as a window's grab is.
QImage content(int width, int height)
{
    QImage picture(width, height, QImage::Format_ARGB32);
    picture.fill(QColor(239, 239, 239));
    QPainter painter(&picture);
    painter.fillRect(10, 10, width / 2, height / 3, QColor(30, 60, 200));
    painter.fillRect(width / 3, height / 2, width / 3, height / 4, Qt::white);
    painter.end();
    return picture;
}

QImage framed(const QImage &picture, const QString &title)
{
    return Screenshots::decoratePixmap(QPixmap::fromImage(picture), title)
        .toImage()
        .convertToFormat(QImage::Format_ARGB32);
}

// The picture with the pixel's channels moved by the levels.
QImage shifted(const QImage &picture, const QPoint &at, int levels)
{
    QImage changed = picture.convertToFormat(QImage::Format_ARGB32);
    const QRgb p = changed.pixel(at);
    const auto move = [levels](int channel) {
        return channel + levels <= 255 ? channel + levels : channel - levels;
    };
    changed.setPixel(at, qRgba(move(qRed(p)), move(qGreen(p)), move(qBlue(p)), qAlpha(p)));
    return changed;
}

} // namespace

class tst_SceneRun : public QObject
{
    Q_OBJECT

private slots:
    void titleBarOfFramedPictures_data();
    void titleBarOfFramedPictures();
    void framedPicturesScaledDown();
    void differingPixelsCounted();
};

void tst_SceneRun::titleBarOfFramedPictures_data()
{
    QTest::addColumn<bool>("framedPictures");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<int>("levels");
    QTest::addColumn<bool>("differs");
    QTest::newRow("framed, title bar, few levels") << true << QPoint(120, 8) << 40 << false;
    QTest::newRow("framed, title bar, many levels") << true << QPoint(120, 8) << 120 << true;
    QTest::newRow("framed, below the title bar") << true << QPoint(120, 30) << 40 << true;
    QTest::newRow("plain, top row") << false << QPoint(120, 0) << 40 << true;
    QTest::newRow("plain, within 22 rows") << false << QPoint(120, 8) << 40 << true;
    QTest::newRow("plain, last of 22 rows") << false << QPoint(120, 21) << 1 << true;
    QTest::newRow("plain, below") << false << QPoint(120, 40) << 40 << true;
}

void tst_SceneRun::titleBarOfFramedPictures()
{
    QFETCH(bool, framedPictures);
    QFETCH(QPoint, at);
    QFETCH(int, levels);
    QFETCH(bool, differs);
    const QImage plain = content(300, 120);
    const QImage picture = framedPictures ? framed(plain, QStringLiteral("A window")) : plain;
    // The bar and its closing line: all the frame adds but the bottom border.
    QCOMPARE(scenerun::titleBarRows(picture),
             framedPictures ? picture.height() - plain.height() - 1 : 0);
    const QImage other = shifted(picture, at, levels);
    const QRect area = scenerun::differingArea(picture, other, 22);
    QCOMPARE(area, differs ? QRect(at, QSize(1, 1)) : QRect());
    QCOMPARE(scenerun::differingPixels(picture, other, 22), differs ? 1 : 0);
    // Asked for no title rows, any pixel differs.
    QCOMPARE(scenerun::differingArea(picture, other), QRect(at, QSize(1, 1)));
}

void tst_SceneRun::framedPicturesScaledDown()
{
    // A framed picture wider than the page's width is kept scaled down to the page's width:
    // still framed, its bar fewer rows high.
    const QImage picture = framed(content(1400, 600), QStringLiteral("A wide window"))
                               .scaledToWidth(Screenshots::pageWidth, Qt::SmoothTransformation)
                               .convertToFormat(QImage::Format_ARGB32);
    const int rows = scenerun::titleBarRows(picture);
    QVERIFY2(rows > 8 && rows < 22, qPrintable(QString::number(rows)));
    QCOMPARE(scenerun::differingArea(picture, shifted(picture, QPoint(400, 4), 40), 22), QRect());
    QCOMPARE(scenerun::differingArea(picture, shifted(picture, QPoint(400, rows + 2), 40), 22),
             QRect(400, rows + 2, 1, 1));
}

void tst_SceneRun::differingPixelsCounted()
{
    const QImage picture = content(200, 100);
    QImage other = picture;
    for (int x = 0; x < 50; ++x)
        other = shifted(other, QPoint(x, 60), 30);
    QCOMPARE(scenerun::differingPixels(picture, other), 50);
    QCOMPARE(scenerun::differingArea(picture, other), QRect(0, 60, 50, 1));
    // Of other sizes, every pixel of the larger.
    QCOMPARE(scenerun::differingPixels(picture, content(200, 101)), 200 * 101);
}

SCENE_TEST_MAIN(tst_SceneRun)
#include "tst_scenerun.moc"
