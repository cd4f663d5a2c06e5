// The capture every scene uses and the picture operations: sizes, frame
// pixels, labels, highlight, blur and the tool tip painted into a picture.
#include "screenshots/screenshots.h"
#include "screenshots/tests/scenetestmain.h"

#include "common/mainwindow/mainwindow.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QToolTip>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWindow>
#include <QtTest>
#include <qpa/qwindowsysteminterface.h>

#include <memory>
#include <optional>
#include <vector>

namespace {

QFont frameFont()
{
    return QFont(QStringLiteral("Sans"), 10, 75, false);
}

QColor pixel(const QImage &image, int x, int y)
{
    return QColor(image.pixel(x, y));
}

// Whether a tool tip's yellow shows from the point to the picture's far
// corner.
bool tipShownFrom(const QImage &image, const QPoint &from)
{
    for (int x = from.x(); x < image.width(); ++x) {
        for (int y = from.y(); y < image.height(); ++y)
            if (pixel(image, x, y) == QColor(255, 249, 221))
                return true;
    }
    return false;
}

// A window of one colour.
std::unique_ptr<QWidget> plainWindow(int width, int height, Qt::WindowFlags flags = {})
{
    auto window = std::make_unique<QWidget>(nullptr, flags);
    window->setAttribute(Qt::WA_DontShowOnScreen);
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, QColor(10, 200, 30));
    window->setPalette(palette);
    window->setAutoFillBackground(true);
    window->setWindowTitle(QStringLiteral("A window"));
    window->resize(width, height);
    return window;
}

// Vertical stripes two pixels wide, black and white: as crowded as text
// gets, no disc lies on one colour there.
QPixmap stripes(const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, (x / 2) % 2 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    return QPixmap::fromImage(image);
}

// Whether the disc's square at the centre lies inside the area and on one
// colour of the picture.
bool discClear(const QImage &image, const QRect &area, const QPoint &centre, int radius)
{
    const QRect square(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    if (!area.contains(square))
        return false;
    const QRgb first = image.pixel(square.topLeft());
    for (int y = square.top(); y <= square.bottom(); ++y)
        for (int x = square.left(); x <= square.right(); ++x)
            if (image.pixel(x, y) != first)
                return false;
    return true;
}

} // namespace

class tst_Capture : public QObject
{
    Q_OBJECT

private slots:
    void widthLimit_data();
    void widthLimit();
    void savedScale_data();
    void savedScale();
    void overviewScale();
    void decoratedWindowHoldsThePlainGrab();
    void childAndToolTipSavedPlain_data();
    void childAndToolTipSavedPlain();
    void shrinkAndSizeBack();
    void scrollAreaPicturedAtItsContentsLayout();
    void settleStopsAtTheBound();
    void frameSizeAndPixels();
    void titleWiderThanItsArea();
    void labelDisc();
    void discRoom_data();
    void discRoom();
    void overviewDiscWithoutRoomFails_data();
    void overviewDiscWithoutRoomFails();
    void highlightAtTheEdge();
    void blurOnlyInside();
    void tooltipPainted();
    void tooltipShownBeforeOverAnotherWidget();
    void tooltipThatCannotBeShownFails_data();
    void tooltipThatCannotBeShownFails();
    void viewEndsOnAWholeRow_data();
    void viewEndsOnAWholeRow();
    void settledPastTheSizeAWindowWasMadeAt();
};

void tst_Capture::widthLimit_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("limit");
    QTest::addColumn<int>("expected");
    QTest::newRow("806 scaled") << 806 << true << 805;
    QTest::newRow("805 kept") << 805 << true << 805;
    QTest::newRow("narrow kept") << 300 << true << 300;
    QTest::newRow("no limit") << 1000 << false << 1000;
}

void tst_Capture::widthLimit()
{
    QFETCH(int, width);
    QFETCH(bool, limit);
    QFETCH(int, expected);
    auto window = plainWindow(width, 40);
    const QPixmap picture = Screenshots::capture(window.get(), false, limit, QRect(), false);
    QCOMPARE(picture.width(), expected);
    QCOMPARE(window->size(), QSize(width, 40));
}

namespace {

struct SavedPicture
{
    QString fileName;
    QSize size;
    double scale;
};

// Every picture saved while it lives, as the picture watch reports it.
class SavedPictures
{
public:
    SavedPictures()
    {
        Screenshots::setPictureWatch([this](const QString &fileName, const QSize &size,
                                            double scale) {
            saved.push_back({fileName, size, scale});
        });
    }
    ~SavedPictures() { Screenshots::setPictureWatch({}); }
    SavedPictures(const SavedPictures &) = delete;
    SavedPictures &operator=(const SavedPictures &) = delete;

    std::vector<SavedPicture> saved;
};

} // namespace

void tst_Capture::savedScale_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("limit");
    QTest::addColumn<int>("savedWidth");
    QTest::addColumn<double>("scale");
    QTest::newRow("1610 scaled to half") << 1610 << true << 805 << 0.5;
    QTest::newRow("806 scaled") << 806 << true << 805 << 805.0 / 806;
    QTest::newRow("805 kept") << 805 << true << 805 << 1.0;
    QTest::newRow("no limit") << 1000 << false << 1000 << 1.0;
}

// The watch learns each saved picture's size and how much the capture
// scaled it, as the scene's takeScreenshot saves it.
void tst_Capture::savedScale()
{
    QFETCH(int, width);
    QFETCH(bool, limit);
    QFETCH(int, savedWidth);
    QFETCH(double, scale);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    auto window = plainWindow(width, 40);
    Screenshots script(nullptr, nullptr);
    const SavedPictures pictures;
    const QString fileName = folder.filePath(QStringLiteral("wide.png"));
    script.takeScreenshot(window.get(), fileName, false, limit, QRect(), false);
    QCOMPARE(pictures.saved.size(), std::size_t(1));
    const SavedPicture &saved = pictures.saved.front();
    QCOMPARE(saved.fileName, fileName);
    QCOMPARE(saved.size, QImage(fileName).size());
    QCOMPARE(saved.size.width(), savedWidth);
    QVERIFY2(qFuzzyCompare(saved.scale, scale),
             qPrintable(QStringLiteral("%1 for %2").arg(saved.scale).arg(scale)));

    double captured = 0;
    Screenshots::capture(window.get(), false, limit, QRect(), false, &captured);
    QVERIFY(qFuzzyCompare(captured, scale));
    // A picture saved without its scale was not scaled.
    Screenshots::savePicture(window->grab(), fileName);
    QCOMPARE(pictures.saved.size(), std::size_t(2));
    QCOMPARE(pictures.saved.back().scale, 1.0);
}

// The overview's scale is its width over the framed window's.
void tst_Capture::overviewScale()
{
    auto window = plainWindow(1598, 300);
    const QPixmap overview = Screenshots::numberedOverview(window.get(), {QPoint(10, 10)});
    QCOMPARE(overview.width(), Screenshots::overviewWidth);
    QVERIFY(qFuzzyCompare(Screenshots::overviewScale(window.get()), 0.5));
    const int framed = Screenshots::decoratePixmap(window->grab(), window->windowTitle()).width();
    QVERIFY(qFuzzyCompare(Screenshots::overviewScale(window.get()),
                          double(Screenshots::overviewWidth) / framed));
}

void tst_Capture::decoratedWindowHoldsThePlainGrab()
{
    auto window = plainWindow(120, 80);
    const int h = QFontMetrics(frameFont()).height();
    const QPixmap framed = Screenshots::capture(window.get(), false, true, QRect(), true);
    QCOMPARE(framed.size(), QSize(122, 80 + h + 7));
    QCOMPARE(framed.copy(1, h + 6, 120, 80).toImage().convertToFormat(QImage::Format_RGB32),
             window->grab().toImage().convertToFormat(QImage::Format_RGB32));
}

void tst_Capture::childAndToolTipSavedPlain_data()
{
    QTest::addColumn<bool>("toolTip");
    QTest::newRow("child") << false;
    QTest::newRow("tool tip window") << true;
}

void tst_Capture::childAndToolTipSavedPlain()
{
    QFETCH(bool, toolTip);
    auto window = plainWindow(100, 60, toolTip ? Qt::ToolTip : Qt::WindowFlags());
    QWidget *child = new QWidget(window.get());
    child->setGeometry(5, 5, 50, 30);
    QWidget *captured = toolTip ? window.get() : child;
    const QPixmap picture = Screenshots::capture(captured, false, true, QRect(), true);
    QCOMPARE(picture.size(), captured->size());
}

void tst_Capture::shrinkAndSizeBack()
{
    QWidget window;
    window.setAttribute(Qt::WA_DontShowOnScreen);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(new QPushButton(QStringLiteral("A button with a long text")));
    window.resize(600, 400);
    const QSize smallest = window.minimumSizeHint();
    const QPixmap picture = Screenshots::capture(&window, true, false, QRect(), false);
    QCOMPARE(picture.size(), QSize((600 + smallest.width()) / 2, smallest.height()));
    QCOMPARE(window.size(), QSize(600, 400));
    // An area of the widget only.
    QCOMPARE(Screenshots::capture(&window, false, false, QRect(10, 10, 30, 20), false).size(),
             QSize(30, 20));
}

void tst_Capture::scrollAreaPicturedAtItsContentsLayout()
{
    // A dock's panel: word-wrapped texts in nested layouts, in a scroll area
    // that fits it to its width.
    QScrollArea area;
    area.setAttribute(Qt::WA_DontShowOnScreen);
    area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area.setWidgetResizable(true);
    auto *panel = new QWidget;
    auto *layout = new QVBoxLayout(panel);
    layout->setSizeConstraint(QLayout::SetMinAndMaxSize);
    auto *inner = new QWidget(panel);
    auto *innerLayout = new QVBoxLayout(inner);
    innerLayout->setSizeConstraint(QLayout::SetMinAndMaxSize);
    auto *text = new QLabel(inner);
    text->setWordWrap(true);
    innerLayout->addWidget(text);
    layout->addWidget(inner);
    layout->addStretch(1);
    area.setWidget(panel);
    const QString line = QStringLiteral("A line of text that wraps in the panel. ");
    text->setText(line.repeated(12));
    area.resize(200, 120);
    area.show();
    QTRY_VERIFY(area.verticalScrollBar()->maximum() > 0);
    QVERIFY(Screenshots::settleEvents());

    // Half the text goes, as another line of the source is chosen; the
    // picture is of the range the scroll bar ends with.
    text->setText(line.repeated(6));
    const QImage picture = Screenshots::capture(&area, false, false, QRect(), false).toImage();
    const int range = area.verticalScrollBar()->maximum();
    for (int pass = 0; pass < 20; ++pass)
        QCoreApplication::processEvents();
    QCOMPARE(area.verticalScrollBar()->maximum(), range);
    QCOMPARE(picture, area.grab().toImage());
}

namespace {

// Posts itself another event for each it gets: its events never settle.
class Restless : public QObject
{
public:
    int received = 0;

protected:
    bool event(QEvent *event) override
    {
        if (event->type() != QEvent::User)
            return QObject::event(event);
        ++received;
        QCoreApplication::postEvent(this, new QEvent(QEvent::User));
        return true;
    }
};

} // namespace

void tst_Capture::settleStopsAtTheBound()
{
    Restless restless;
    QCoreApplication::postEvent(&restless, new QEvent(QEvent::User));
    QVERIFY(!Screenshots::settleEvents(5));
    QCOMPARE(restless.received, 5);
}

void tst_Capture::frameSizeAndPixels()
{
    QPixmap picture(100, 50);
    picture.fill(QColor(200, 10, 10));
    const QFontMetrics metrics(frameFont());
    const int h = metrics.height();
    const int c = metrics.horizontalAdvance(QChar(0x2715));
    const QImage framed = Screenshots::decoratePixmap(picture, QString()).toImage();
    QCOMPARE(framed.size(), QSize(102, 57 + h));
    QCOMPARE(pixel(framed, 0, 0), QColor(49, 76, 102));
    QCOMPARE(pixel(framed, 5, 1), QColor(94, 163, 231));
    QCOMPARE(pixel(framed, 1, h + 5), QColor(54, 96, 138));
    QCOMPARE(pixel(framed, 0, framed.height() - 1), QColor(102, 100, 99));
    QCOMPARE(pixel(framed, 2, 3), QColor(85, 152, 215));
    QCOMPARE(pixel(framed, 1, h + 6), QColor(200, 10, 10));
    QCOMPARE(pixel(framed, 100, framed.height() - 2), QColor(200, 10, 10));
    bool white = false;
    for (int x = 102 - c - 3; x < 102 - 3; ++x) {
        for (int y = 1; y < h + 5; ++y)
            white = white || pixel(framed, x, y) == QColor(Qt::white);
    }
    QVERIFY(white);
}

void tst_Capture::titleWiderThanItsArea()
{
    const QString title = QStringLiteral("A title far wider than the small window it is on");
    for (int width : {60, 1280, 3840}) {
        QPixmap picture(width, 20);
        picture.fill(Qt::black);
        const QImage framed = Screenshots::decoratePixmap(picture, title).toImage();
        QCOMPARE(framed.width(), width + 2);
        // Text (white or its dark outline) in the middle of the title bar.
        const int h = QFontMetrics(frameFont()).height();
        int text = 0;
        for (int x = 0; x < framed.width(); ++x) {
            for (int y = 2; y < h + 4; ++y) {
                const QColor colour = pixel(framed, x, y);
                if (colour != QColor(85, 152, 215) && colour != QColor(94, 163, 231))
                    ++text;
            }
        }
        QVERIFY2(text > 20, qPrintable(QString::number(width)));
    }
}

void tst_Capture::labelDisc()
{
    QPixmap picture(60, 60);
    picture.fill(Qt::white);
    QFont font(QStringLiteral("Sans"));
    // A font 12 pixels high, as near as the machine's fonts come.
    for (int size = 6; size < 20; ++size) {
        font.setPixelSize(size);
        if (QFontMetrics(font).height() >= 12)
            break;
    }
    const int r = (2 * QFontMetrics(font).height()) / 3;
    {
        QPainter painter(&picture);
        painter.setFont(font);
        Screenshots::drawLabel(&painter, QPoint(30, 30), 10);
    }
    const QImage image = picture.toImage();
    // Black inside the disc, away from the digits.
    QCOMPARE(pixel(image, 30 - r + 2, 30), QColor(Qt::black));
    for (int x = 0; x < 60; ++x) {
        for (int y = 0; y < 60; ++y) {
            // From the pixel's centre.
            const double dx = x + 0.5 - 30;
            const double dy = y + 0.5 - 30;
            if (dx * dx + dy * dy > (r + 1) * (r + 1))
                QCOMPARE(pixel(image, x, y), QColor(Qt::white));
        }
    }
}

void tst_Capture::discRoom_data()
{
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QPoint>("wanted");
    QTest::addColumn<bool>("room");
    QTest::addColumn<bool>("atItsPoint");
    // The picture: white, a black block of "text" at 40,40 40x20, stripes
    // right of x 120.
    QTest::newRow("clear at its point") << QRect(0, 0, 100, 100) << QPoint(20, 20) << true << true;
    QTest::newRow("beside the text") << QRect(0, 0, 100, 100) << QPoint(60, 50) << true << false;
    QTest::newRow("area smaller than the disc")
        << QRect(0, 0, 12, 12) << QPoint(6, 6) << false << false;
    QTest::newRow("area full of text") << QRect(120, 0, 80, 100) << QPoint(160, 50) << false << false;
    QTest::newRow("gap between text and stripes lower than the disc")
        << QRect(40, 40, 160, 14) << QPoint(60, 46) << false << false;
}

// A disc stands at its point where that is clear, nearby where text is
// there, and nowhere in an area without room for it.
void tst_Capture::discRoom()
{
    QFETCH(QRect, area);
    QFETCH(QPoint, wanted);
    QFETCH(bool, room);
    QFETCH(bool, atItsPoint);
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.fillRect(40, 40, 40, 20, Qt::black);
        painter.drawPixmap(120, 0, stripes(QSize(80, 100)));
    }
    const int radius = 8;
    const std::optional<QPoint> place = Screenshots::clearLabelPlace(image, area, wanted, radius);
    QCOMPARE(place.has_value(), room);
    QString failure;
    try {
        const QPoint centre = Screenshots::clearLabelCentre(image, area, wanted, radius);
        QVERIFY(place);
        QCOMPARE(centre, *place);
    } catch (const Screenshots::SceneFailure &error) {
        failure = QString::fromStdString(error.what());
    }
    if (!room) {
        QCOMPARE(failure, QStringLiteral("a disc of radius 8 has no room clear of text in "
                                         "%1x%2+%3+%4")
                                  .arg(area.width())
                                  .arg(area.height())
                                  .arg(area.x())
                                  .arg(area.y()));
        return;
    }
    QVERIFY2(discClear(image, area, *place, radius),
             qPrintable(QStringLiteral("%1,%2").arg(place->x()).arg(place->y())));
    if (atItsPoint)
        QCOMPARE(*place, wanted);
    else
        QVERIFY((*place - wanted).manhattanLength() <= 4 * radius);
}

void tst_Capture::overviewDiscWithoutRoomFails_data()
{
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QString>("failure");
    // The window: plain left of x 400, full of text right of it.
    QTest::newRow("room") << QRect(40, 40, 300, 300) << QString();
    QTest::newRow("crowded") << QRect(420, 40, 300, 300)
                             << QStringLiteral("disc 2 of the overview has no room clear of text");
    QTest::newRow("crowded but for an edge smaller than the disc")
        << QRect(390, 40, 300, 300)
        << QStringLiteral("disc 2 of the overview has no room clear of text");
}

// The overview's disc stands clear of the texts of its area; where the area
// holds no room for it, the scene fails naming the disc rather than have it
// stand on the text.
void tst_Capture::overviewDiscWithoutRoomFails()
{
    QFETCH(QRect, area);
    QFETCH(QString, failure);
    // 798 wide: the framed window is the overview's 800, at a scale of 1.
    auto window = plainWindow(798, 400);
    auto *text = new QLabel(window.get());
    text->setPixmap(stripes(QSize(398, 400)));
    text->setGeometry(400, 0, 398, 400);
    const QPoint wanted = Screenshots::overviewPoint(window.get(), area.center());
    QString failed;
    QPixmap overview;
    try {
        overview = Screenshots::numberedOverview(window.get(), {QPoint(100, 100), wanted},
                                                 {QRect(0, 0, 398, 400), area});
    } catch (const Screenshots::SceneFailure &error) {
        failed = QString::fromStdString(error.what());
    }
    if (!failure.isEmpty()) {
        QVERIFY2(failed.startsWith(failure), qPrintable(failed));
        return;
    }
    QCOMPARE(failed, QString());
    QCOMPARE(overview.width(), Screenshots::overviewWidth);
    // The second disc is black inside, in its area, on none of the text.
    const QImage image = overview.toImage().convertToFormat(QImage::Format_RGB32);
    const QRect inPicture(Screenshots::overviewPoint(window.get(), area.topLeft()),
                          Screenshots::overviewPoint(window.get(), area.bottomRight()));
    int black = 0;
    for (int y = inPicture.top(); y <= inPicture.bottom(); ++y)
        for (int x = inPicture.left(); x <= inPicture.right(); ++x)
            black += image.pixel(x, y) == qRgb(0, 0, 0);
    QVERIFY(black > 0);
}

void tst_Capture::highlightAtTheEdge()
{
    QPixmap picture(80, 80);
    picture.fill(Qt::white);
    Screenshots::hightlightRect(picture, 20, 20, 40, 30);
    const QImage image = picture.toImage();
    QCOMPARE(pixel(image, 20, 35), QColor(Qt::red));
    QCOMPARE(pixel(image, 40, 50), QColor(Qt::red));
    QCOMPARE(pixel(image, 40, 35), QColor(Qt::white));
    QCOMPARE(pixel(image, 5, 5), QColor(Qt::white));
}

void tst_Capture::blurOnlyInside()
{
    QImage board(60, 60, QImage::Format_RGB32);
    for (int x = 0; x < 60; ++x) {
        for (int y = 0; y < 60; ++y)
            board.setPixel(x, y, ((x / 2 + y / 2) % 2) ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    }
    QPixmap picture = QPixmap::fromImage(board);
    Screenshots::applyBlur(picture, 0, 10, 30, 30);
    const QImage blurred = picture.toImage().convertToFormat(QImage::Format_RGB32);
    int changedInside = 0;
    for (int x = 0; x < 60; ++x) {
        for (int y = 0; y < 60; ++y) {
            const bool inside = x < 30 && y >= 10 && y < 40;
            if (!inside)
                QCOMPARE(blurred.pixel(x, y), board.pixel(x, y));
            else if (blurred.pixel(x, y) != board.pixel(x, y))
                ++changedInside;
        }
    }
    QVERIFY(changedInside > 400);
}

void tst_Capture::tooltipPainted()
{
    MainWindow *window = MainWindow::getWindow();
    window->resize(300, 200);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    Screenshots script(window, nullptr);
    QPixmap picture(200, 100);
    picture.fill(Qt::black);
    script.drawTooltip(picture, QStringLiteral("A tip"), QPoint(10, 10));
    const QImage image = picture.toImage();
    QVERIFY(tipShownFrom(image, QPoint(10, 10)));
    QCOMPARE(pixel(image, 5, 5), QColor(Qt::black));
    QToolTip::hideText();
    MainWindow::destroyWindow();
}

// Qt keeps one tip: one still shown over another window takes the text.
void tst_Capture::tooltipShownBeforeOverAnotherWidget()
{
    MainWindow *window = MainWindow::getWindow();
    window->resize(300, 200);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    const std::unique_ptr<QWidget> other = plainWindow(100, 100);
    other->show();
    QToolTip::showText(QPoint(0, 0), QStringLiteral("Another tip"), other.get());
    QTRY_VERIFY(QToolTip::isVisible());
    Screenshots script(window, nullptr);
    QPixmap picture(200, 100);
    picture.fill(Qt::black);
    script.drawTooltip(picture, QStringLiteral("A tip"), QPoint(10, 10));
    QCOMPARE(QToolTip::text(), QStringLiteral("A tip"));
    const QImage image = picture.toImage();
    QVERIFY(tipShownFrom(image, QPoint(10, 10)));
    QToolTip::hideText();
    MainWindow::destroyWindow();
}

void tst_Capture::tooltipThatCannotBeShownFails_data()
{
    QTest::addColumn<bool>("overWindow");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("reason");
    QTest::newRow("no main window")
        << false << QStringLiteral("A tip")
        << QStringLiteral("the tool tip \"A tip\" has no main window to be shown over");
    QTest::newRow("no text") << true << QString()
                             << QStringLiteral("the tool tip \"\" could not be shown");
}

// A picture without the tip it is meant to show fails its scene, naming the
// tip, and is left as it was.
void tst_Capture::tooltipThatCannotBeShownFails()
{
    QFETCH(bool, overWindow);
    QFETCH(QString, text);
    QFETCH(QString, reason);
    MainWindow *window = nullptr;
    if (overWindow) {
        window = MainWindow::getWindow();
        window->resize(300, 200);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }
    Screenshots script(window, nullptr);
    QPixmap picture(200, 100);
    picture.fill(Qt::black);
    QString failure;
    try {
        script.drawTooltip(picture, text, QPoint(10, 10));
    } catch (const Screenshots::SceneFailure &error) {
        failure = QString::fromStdString(error.what());
    }
    QCOMPARE(failure, reason);
    QCOMPARE(picture.size(), QSize(200, 100));
    QCOMPARE(picture.toImage().convertToFormat(QImage::Format_RGB32),
             [] {
                 QImage black(200, 100, QImage::Format_RGB32);
                 black.fill(Qt::black);
                 return black;
             }());
    MainWindow::destroyWindow();
}

void tst_Capture::viewEndsOnAWholeRow_data()
{
    QTest::addColumn<bool>("growing");
    // How many rows the view shows at the start, the last one cut in half.
    QTest::addColumn<int>("rowsShown");
    QTest::addColumn<bool>("ends");
    QTest::newRow("giving up") << false << 5 << true;
    QTest::newRow("growing") << true << 5 << true;
    // Its only row in view cut: nothing to end on by giving up.
    QTest::newRow("giving up its only row") << false << 0 << false;
    QTest::newRow("growing to its only row") << true << 0 << true;
}

// A list that scrolls ends on a whole row, its window lower or higher by
// less than a row; one that cannot says so, and is left as it was.
void tst_Capture::viewEndsOnAWholeRow()
{
    QFETCH(bool, growing);
    QFETCH(int, rowsShown);
    QFETCH(bool, ends);
    QStandardItemModel model;
    for (int row = 0; row < 40; ++row)
        model.appendRow(new QStandardItem(QStringLiteral("row %1").arg(row)));
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *view = new QTreeView(&window);
    view->setModel(&model);
    view->setHeaderHidden(true);
    view->setMinimumHeight(1);
    layout->addWidget(view);
    window.resize(300, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    Screenshots::settleWindowSize(&window);
    const int rowHeight = view->visualRect(model.index(0, 0)).height();
    QVERIFY(rowHeight > 2);
    window.resize(300, window.height() - view->viewport()->height() + rowsShown * rowHeight
                               + rowHeight / 2);
    Screenshots::settleWindowSize(&window);
    const int before = window.height();
    const bool ended = Screenshots::endViewsOnWholeRow(
            {view},
            growing ? Screenshots::WholeRowBy::Growing : Screenshots::WholeRowBy::GivingUp,
            [&window](int by) { window.resize(window.width(), window.height() + by); });
    QCOMPARE(ended, ends);
    const int shown = view->viewport()->height();
    if (!ends) {
        QCOMPARE(window.height(), before);
        return;
    }
    QCOMPARE(shown % rowHeight, 0);
    QVERIFY(shown > 0);
    if (growing)
        QVERIFY(window.height() > before && window.height() < before + rowHeight);
    else
        QVERIFY(window.height() < before && window.height() > before - rowHeight);
}

// A window made at one size and laid out to a larger one as it shows may be
// given the size it was made at first, and its own size only later (an X
// server's answers come in order, and late under load): the window is
// settled at its own size, not at the one it was made at.
void tst_Capture::settledPastTheSizeAWindowWasMadeAt()
{
    const QSize made(150, 80);
    QWidget window;
    window.resize(made);
    auto *layout = new QVBoxLayout(&window);
    auto *content = new QWidget(&window);
    content->setMinimumSize(300, 120);
    layout->addWidget(content);
    window.winId();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QSize laidOut = window.size();
    QVERIFY(laidOut.width() >= 300 && laidOut.height() >= 120);
    QWindow *handle = window.windowHandle();
    QVERIFY(handle);
    const QPoint at = handle->geometry().topLeft();
    // The answer to the size it was made at, then, once the events queued
    // now have passed, the answer to its own.
    QWindowSystemInterface::handleGeometryChange<QWindowSystemInterface::AsynchronousDelivery>(
            handle, QRect(at, made));
    QTimer::singleShot(200, handle, [handle, at, laidOut] {
        QWindowSystemInterface::handleGeometryChange<QWindowSystemInterface::AsynchronousDelivery>(
                handle, QRect(at, laidOut));
    });
    Screenshots::settleWindowSize(&window);
    QCOMPARE(window.size(), laidOut);
}

SCENE_TEST_MAIN(tst_Capture)
#include "tst_capture.moc"
