#include "common/widgets/progresswidget.h"
#include "profiler/categories/multisamplepsvmodelprogress.h"
#include "profiler/timelines/panel/multisamplepsvmodelprogresswidget.h"

#include <QGroupBox>
#include <QPointer>
#include <QtTest>

#include <memory>

class tst_MultiSamplePSVModelProgressWidget : public QObject
{
    Q_OBJECT

private slots:
    void oneSideHasNoBoxes_data();
    void oneSideHasNoBoxes();
    void bothSidesInTitledBoxes();
    void windowFlagsAndModality();
    void goneBeforeTheDelayIsNeverShown();
    void oneProgressGoneKeepsTheWindow();
    void longBuildShows();
};

void tst_MultiSamplePSVModelProgressWidget::oneSideHasNoBoxes_data()
{
    QTest::addColumn<bool>("current");
    QTest::newRow("current") << true;
    QTest::newRow("baseline") << false;
}

void tst_MultiSamplePSVModelProgressWidget::oneSideHasNoBoxes()
{
    QFETCH(bool, current);
    MultiSamplePSVModelProgress progress;
    MultiSamplePSVModelProgressWidget window(current ? &progress : nullptr,
                                             current ? nullptr : &progress, nullptr, false);
    QCOMPARE(window.findChildren<ProgressWidget *>().size(), 2);
    QVERIFY(window.findChildren<QGroupBox *>().isEmpty());
}

void tst_MultiSamplePSVModelProgressWidget::bothSidesInTitledBoxes()
{
    MultiSamplePSVModelProgress current;
    MultiSamplePSVModelProgress baseline;
    MultiSamplePSVModelProgressWidget window(&current, &baseline, nullptr, false);
    window.resize(400, 300);
    window.ensurePolished();
    const QList<QGroupBox *> boxes = window.findChildren<QGroupBox *>();
    QCOMPARE(boxes.size(), 2);
    QGroupBox *first = boxes.at(0);
    QGroupBox *second = boxes.at(1);
    if (first->title() != QStringLiteral("Preparing baseline profile:"))
        std::swap(first, second);
    QCOMPARE(first->title(), QStringLiteral("Preparing baseline profile:"));
    QCOMPARE(second->title(), QStringLiteral("Preparing current profile:"));
    QCOMPARE(first->findChildren<ProgressWidget *>().size(), 2);
    QCOMPARE(second->findChildren<ProgressWidget *>().size(), 2);
    // The baseline stands above the current profile.
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(first->geometry().bottom() < second->geometry().top());
}

void tst_MultiSamplePSVModelProgressWidget::windowFlagsAndModality()
{
    MultiSamplePSVModelProgress progress;
    MultiSamplePSVModelProgressWidget window(&progress, nullptr, nullptr, false);
    QCOMPARE(int(window.windowFlags()), 0x2001003);
    QCOMPARE(window.windowModality(), Qt::ApplicationModal);
    QVERIFY(!window.isVisible());
}

void tst_MultiSamplePSVModelProgressWidget::goneBeforeTheDelayIsNeverShown()
{
    auto current = std::make_unique<MultiSamplePSVModelProgress>();
    auto baseline = std::make_unique<MultiSamplePSVModelProgress>();
    QPointer<MultiSamplePSVModelProgressWidget> window
        = new MultiSamplePSVModelProgressWidget(current.get(), baseline.get(), nullptr, false);
    bool shown = false;
    struct ShowSpy : QObject
    {
        bool *shown;
        explicit ShowSpy(bool *flag)
            : shown(flag)
        {
        }
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Show)
                *shown = true;
            return false;
        }
    } spy(&shown);
    window->installEventFilter(&spy);
    window->startTimer();
    current.reset();
    baseline.reset();
    QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), 2000);
    QVERIFY(!shown);
}

void tst_MultiSamplePSVModelProgressWidget::oneProgressGoneKeepsTheWindow()
{
    auto current = std::make_unique<MultiSamplePSVModelProgress>();
    MultiSamplePSVModelProgress baseline;
    QPointer<MultiSamplePSVModelProgressWidget> window
        = new MultiSamplePSVModelProgressWidget(current.get(), &baseline, nullptr, false);
    current.reset();
    // The queued check has run once the window shows after its delay.
    window->startTimer();
    QTRY_VERIFY_WITH_TIMEOUT(window && window->isVisible(), 3000);
    QVERIFY(!window.isNull());
    delete window.data();
}

void tst_MultiSamplePSVModelProgressWidget::longBuildShows()
{
    MultiSamplePSVModelProgress progress;
    MultiSamplePSVModelProgressWidget window(&progress, nullptr, nullptr, false);
    QElapsedTimer clock;
    clock.start();
    window.startTimer();
    QTRY_VERIFY_WITH_TIMEOUT(window.isVisible(), 3000);
    QVERIFY(clock.elapsed() >= MultiSamplePSVModelProgressWidget::showDelayMs - 20);
}

QTEST_MAIN(tst_MultiSamplePSVModelProgressWidget)
#include "tst_multisamplepsvmodelprogresswidget.moc"
