/*
 * Checks that a WindowScrollArea asks for its content's size once it has a widget, and for a
 * frameless plain area's size before that.
 */
#include "common/widgets/windowscrollarea.h"

#include <QtTest>

class TestWindowScrollArea : public QObject
{
    Q_OBJECT

private slots:
    void scrollAreaAsksForItsContent();
};

void TestWindowScrollArea::scrollAreaAsksForItsContent()
{
    WindowScrollArea area;
    const QSize bare = area.sizeHint();
    QScrollArea plain;
    // The area under test has no frame, so the plain one drops its own to compare equal.
    plain.setFrameStyle(0);
    QCOMPARE(bare, plain.sizeHint());
    auto *content = new QWidget;
    content->setMinimumSize(700, 900);
    content->resize(700, 900);
    area.setWidget(content);
    QCOMPARE(area.sizeHint(), content->sizeHint());
    QVERIFY(area.widgetResizable());
    QCOMPARE(area.frameStyle(), 0);
}

QTEST_MAIN(TestWindowScrollArea)
#include "tst_windowscrollarea.moc"
