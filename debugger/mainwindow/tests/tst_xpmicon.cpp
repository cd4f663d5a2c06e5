#include "debugger/mainwindow/xpmicon.h"

#include "debugger/logbook/processcontrolicons.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QtTest>

namespace {

// Play and pause are 14 by 14, the others 22 by 22.
const char *const *const kPictures[] = {play_icon_xpm, pause_icon_xpm, stepinto_icon_xpm,
                                        stepout_asm_xpm, assembly_icon_xpm, signal_xpm};

// What the icon paints into a square of that side, centred as a tool button
// would ask for it.
QImage painted(const QIcon &icon, int side, QIcon::Mode mode, QIcon::State state)
{
    QImage image(side + 6, side + 4, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    icon.paint(&painter, QRect(3, 2, side, side), Qt::AlignCenter, mode, state);
    painter.end();
    return image;
}

} // namespace

// The process-control pictures decoded late answer as the ones decoded at
// once, in every size, mode and state the tool bars and menus ask for.
class TestXpmIcon : public QObject
{
    Q_OBJECT

private slots:
    void answersAsTheDecodedIcon_data();
    void answersAsTheDecodedIcon();
    void copiesAndAdditionsAsTheDecodedIcon();
};

void TestXpmIcon::answersAsTheDecodedIcon_data()
{
    QTest::addColumn<int>("picture");
    QTest::newRow("play") << 0;
    QTest::newRow("pause") << 1;
    QTest::newRow("step into") << 2;
    QTest::newRow("step out in assembly") << 3;
    QTest::newRow("assembly") << 4;
    QTest::newRow("signal") << 5;
}

void TestXpmIcon::answersAsTheDecodedIcon()
{
    QFETCH(int, picture);
    const char *const *xpm = kPictures[picture];
    const QIcon eager{QPixmap(xpm)};
    const QIcon late = xpmIcon(xpm);
    // Asked first, before anything is drawn.
    QCOMPARE(late.isNull(), eager.isNull());
    QVERIFY(!late.isNull());
    for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected}) {
        for (QIcon::State state : {QIcon::Off, QIcon::On}) {
            QCOMPARE(late.availableSizes(mode, state), eager.availableSizes(mode, state));
            for (int side : {8, 14, 16, 22, 24, 32, 48}) {
                const QSize size(side, side);
                QCOMPARE(late.actualSize(size, mode, state), eager.actualSize(size, mode, state));
                QCOMPARE(late.pixmap(size, mode, state).toImage(),
                         eager.pixmap(size, mode, state).toImage());
                QCOMPARE(painted(late, side, mode, state), painted(eager, side, mode, state));
            }
        }
    }
    QCOMPARE(late.isNull(), eager.isNull());
}

void TestXpmIcon::copiesAndAdditionsAsTheDecodedIcon()
{
    QIcon eager{QPixmap(play_icon_xpm)};
    QIcon late = xpmIcon(play_icon_xpm);
    const QIcon lateBefore = late;
    QPixmap on(32, 32);
    on.fill(Qt::red);
    // An addition detaches the icon from its copies, as QIcon does.
    eager.addPixmap(on, QIcon::Normal, QIcon::On);
    late.addPixmap(on, QIcon::Normal, QIcon::On);
    for (QIcon::State state : {QIcon::Off, QIcon::On}) {
        QCOMPARE(late.availableSizes(QIcon::Normal, state),
                 eager.availableSizes(QIcon::Normal, state));
        QCOMPARE(late.pixmap(32, QIcon::Normal, state).toImage(),
                 eager.pixmap(32, QIcon::Normal, state).toImage());
    }
    QCOMPARE(lateBefore.availableSizes(QIcon::Normal, QIcon::On),
             QIcon(QPixmap(play_icon_xpm)).availableSizes(QIcon::Normal, QIcon::On));
    QCOMPARE(lateBefore.pixmap(32, QIcon::Normal, QIcon::On).toImage(),
             QIcon(QPixmap(play_icon_xpm)).pixmap(32, QIcon::Normal, QIcon::On).toImage());
}

QTEST_MAIN(TestXpmIcon)
#include "tst_xpmicon.moc"
