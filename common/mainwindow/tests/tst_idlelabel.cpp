// The status bar's idle label stands aside while the bar's message needs
// its room, and comes back once the message fits beside it or is gone.
#include "common/mainwindow/idlelabel.h"

#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>
#include <QtTest>

class tst_IdleLabel : public QObject
{
    Q_OBJECT

private slots:
    void standsAsideForAMessage_data();
    void standsAsideForAMessage();
    void comesBackWhenTheMessageFits();
    void followsOnlyTheLastBar();
    void messageEndIsWhereTheBarCutsItsMessage_data();
    void messageEndIsWhereTheBarCutsItsMessage();
};

namespace {

const QString LongMessage = QStringLiteral(
    "Showing data from 14,400 samples taken over 16 processes (900 per process, each "
    "representing ~ 20 ms wallclock time)");
const QString Version = QStringLiteral("Tavrel Strix 26.1");

struct Window
{
    QMainWindow window;
    IdleLabel *label = new IdleLabel(&window, nullptr);
    QLabel *other = new QLabel(QStringLiteral("Connected to: host"), &window);

    // room: how much wider the window is than the long message and the
    // other permanent widget need.
    explicit Window(int room)
    {
        label->setText(Version);
        window.statusBar()->addPermanentWidget(label, 0);
        window.statusBar()->addPermanentWidget(other, 0);
        label->giveWayToMessagesOf(window.statusBar());
        window.resize(widthFor(room), 300);
        window.show();
    }

    int widthFor(int room)
    {
        return bar()->fontMetrics().horizontalAdvance(LongMessage) + other->sizeHint().width()
               + room;
    }

    // Room for the label beside the long message, or for half of it.
    int withLabel() { return label->sizeHint().width() + 120; }
    int withoutLabel() { return label->sizeHint().width() / 2 + 40; }

    QStatusBar *bar() { return window.statusBar(); }

    // The end of the room the bar writes its message in: 2 px before its
    // first permanent widget shown.
    int messageEnd()
    {
        QWidget *first = label->isVisible() ? static_cast<QWidget *>(label) : other;
        return first->x() - 2;
    }

    bool messageWhole()
    {
        return 6 + bar()->fontMetrics().horizontalAdvance(bar()->currentMessage())
               <= messageEnd();
    }
};

} // namespace

void tst_IdleLabel::standsAsideForAMessage_data()
{
    QTest::addColumn<bool>("roomForTheLabel");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("shown");
    QTest::newRow("long message, narrow window") << false << LongMessage << false;
    QTest::newRow("long message, wide window") << true << LongMessage << true;
    QTest::newRow("short message") << false << QStringLiteral("Ready") << true;
}

void tst_IdleLabel::standsAsideForAMessage()
{
    QFETCH(bool, roomForTheLabel);
    QFETCH(QString, message);
    QFETCH(bool, shown);
    Window window(0);
    const int width = window.widthFor(roomForTheLabel ? window.withLabel() : window.withoutLabel());
    window.window.resize(width, 300);
    QVERIFY(QTest::qWaitForWindowExposed(&window.window));
    QTRY_COMPARE(window.bar()->width(), width);
    window.bar()->showMessage(message);
    QTRY_VERIFY(window.messageWhole());
    QCOMPARE(window.label->isVisible(), shown);
    QVERIFY(window.other->isVisible());
    window.bar()->clearMessage();
    QTRY_VERIFY(window.label->isVisible());
}

void tst_IdleLabel::comesBackWhenTheMessageFits()
{
    Window window(0);
    const int narrow = window.widthFor(window.withoutLabel());
    window.window.resize(narrow, 300);
    QVERIFY(QTest::qWaitForWindowExposed(&window.window));
    QTRY_COMPARE(window.bar()->width(), narrow);
    window.bar()->showMessage(LongMessage);
    QTRY_VERIFY(!window.label->isVisible());
    // Wider, the message leaves the label its room again.
    window.window.resize(window.widthFor(window.withLabel()), 300);
    QTRY_VERIFY(window.label->isVisible());
    QTRY_VERIFY(window.messageWhole());
    // Narrower again, it stands aside again.
    window.window.resize(narrow, 300);
    QTRY_VERIFY(!window.label->isVisible());
    QTRY_VERIFY(window.messageWhole());
    // A label its owner hid stays hidden.
    window.bar()->clearMessage();
    QTRY_VERIFY(window.label->isVisible());
    window.label->hide();
    window.bar()->showMessage(QStringLiteral("Ready"));
    window.bar()->clearMessage();
    QVERIFY(!window.label->isVisible());
}

// Given way to another bar, the label heeds that bar's messages alone.
void tst_IdleLabel::followsOnlyTheLastBar()
{
    Window first(0);
    QVERIFY(QTest::qWaitForWindowExposed(&first.window));
    IdleLabel *label = first.label;
    QMainWindow second;
    QStatusBar *bar = second.statusBar();
    bar->addPermanentWidget(label, 0);
    label->show();
    label->giveWayToMessagesOf(bar);
    const int needed = bar->fontMetrics().horizontalAdvance(LongMessage);
    second.resize(needed + label->sizeHint().width() + 120, 300);
    second.show();
    QVERIFY(QTest::qWaitForWindowExposed(&second));
    bar->showMessage(LongMessage);
    QTRY_VERIFY(6 + needed <= label->x() - 2);
    QVERIFY(label->isVisible());
    // A longer text moves the label into the message's room; the bar hears
    // nothing of it, so the label stays until the bar's next message.
    label->setText(Version + QStringLiteral(": waiting for the back end to answer"));
    QTRY_VERIFY(6 + needed > label->x() - 2);
    QVERIFY(label->isVisible());
    first.bar()->showMessage(QStringLiteral("Elsewhere"));
    QVERIFY(label->isVisible());
    bar->showMessage(LongMessage + QLatin1Char('.'));
    QTRY_VERIFY(!label->isVisible());
}

void tst_IdleLabel::messageEndIsWhereTheBarCutsItsMessage_data()
{
    QTest::addColumn<bool>("grip");
    QTest::addColumn<bool>("permanent");
    QTest::newRow("size grip") << true << false;
    QTest::newRow("no size grip") << false << false;
    QTest::newRow("permanent widget and size grip") << true << true;
}

// Where the bar stops drawing a message too long for it, read off its
// picture: the message's last column drawn lies just before the end.
void tst_IdleLabel::messageEndIsWhereTheBarCutsItsMessage()
{
    QFETCH(bool, grip);
    QFETCH(bool, permanent);
    QMainWindow window;
    QStatusBar *bar = window.statusBar();
    bar->setSizeGripEnabled(grip);
    if (permanent)
        bar->addPermanentWidget(new QLabel(Version, &window), 0);
    window.resize(600, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_COMPARE(bar->width(), 600);
    const QImage plain = bar->grab().toImage();
    bar->showMessage(QString(200, QLatin1Char('W')));
    const QImage message = bar->grab().toImage();
    QCOMPARE(message.size(), plain.size());
    int last = -1;
    for (int x = 0; x < message.width(); ++x) {
        for (int y = 0; y < message.height(); ++y) {
            if (message.pixel(x, y) != plain.pixel(x, y))
                last = x;
        }
    }
    const int end = IdleLabel::messageEnd(bar);
    QVERIFY2(last < end && last >= end - 3,
             qPrintable(QStringLiteral("drawn to %1, end %2").arg(last).arg(end)));
}

QTEST_MAIN(tst_IdleLabel)
#include "tst_idlelabel.moc"
