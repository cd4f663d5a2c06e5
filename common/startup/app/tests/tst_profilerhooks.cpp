// What start-up gives the profile model in place of the widgets it may not
// link: its warning boxes and the metric series' unit scaling.
#include "common/startup/app/confighookinstaller.h"
#include "common/widgets/autodisplayfactor.h"
#include "profiler/profile/metricmodel.h"
#include "profiler/profile/profilerdata.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>
#include <QtTest>

#include <memory>

namespace {

QList<QMessageBox *> visibleBoxes()
{
    QList<QMessageBox *> boxes;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
            boxes.append(box);
    }
    return boxes;
}

} // namespace

class TestProfilerHooks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void warningShowsABox_data();
    void warningShowsABox();
    void metricUnitsAreScaled();
};

void TestProfilerHooks::initTestCase()
{
    installConfigHooks();
}

void TestProfilerHooks::cleanup()
{
    for (QMessageBox *box : visibleBoxes())
        delete box;
}

void TestProfilerHooks::warningShowsABox_data()
{
    QTest::addColumn<bool>("fromWorker");
    QTest::newRow("GUI thread") << false;
    QTest::newRow("worker") << true;
}

void TestProfilerHooks::warningShowsABox()
{
    QFETCH(bool, fromWorker);
    QWidget window;
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));

    const QString text = QStringLiteral("Could not write <profile>.lum");
    if (fromWorker) {
        std::unique_ptr<QThread> worker(QThread::create([text] { ProfilerData::warning(text); }));
        worker->start();
        QVERIFY(worker->wait(10000));
    } else {
        // Returns at once: the box runs no event loop inside the caller.
        ProfilerData::warning(text);
    }
    QTRY_COMPARE(visibleBoxes().size(), 1);
    QMessageBox *box = visibleBoxes().first();
    QCOMPARE(box->text(), text);
    QCOMPARE(box->icon(), QMessageBox::Warning);
    QCOMPARE(box->parentWidget(), &window);
}

void TestProfilerHooks::metricUnitsAreScaled()
{
    const SampleValue value(qint64(5000000));
    QString units;
    double factor = 0;
    AutoDisplayFactor::getUnitsAndDisplayFactor(QStringLiteral("bytes"), value, units, factor,
                                                true);
    QVERIFY(units != QStringLiteral("bytes"));
    QCOMPARE(factor, 1e6);
    // Shown in the chosen unit: five, not five million.
    const QString shown
        = MetricModel::displayValueWithDefaultOptions(value, QStringLiteral("bytes"), 0);
    QCOMPARE(shown, QStringLiteral("5.00"));
}

QTEST_MAIN(TestProfilerHooks)
#include "tst_profilerhooks.moc"
