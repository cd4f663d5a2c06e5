// What start-up gives the profile model and the sampler driver in place of
// the widgets they may not link: their boxes and the metric series' unit
// scaling.
#include "common/mainwindow/mainwindow.h"
#include "common/startup/app/confighookinstaller.h"
#include "common/startup/zorvanetool.h"
#include "common/widgets/autodisplayfactor.h"
#include "profiler/profile/metricmodel.h"
#include "profiler/profile/profilerdata.h"
#include "profiler/responses/profilerplayresponse.h"
#include "profiler/session/profilersystem.h"
#include "testing/envsetting.h"
#include "testing/visibleboxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>
#include <QtTest>

#include <memory>

namespace {

// A sampler driver whose merged play answer the test hands in.
class Driver : public ProfilerSystem
{
public:
    // Fixes every argument except the definitions, which the test owns and passes in by reference.
    explicit Driver(MetricDefinitions &definitions)
        : ProfilerSystem(QStringLiteral("a.out"), QDateTime(), 1, 1, {},
                         ProfilerData::SharedSampler, ProfilerData::SharedWrapper, definitions, 0,
                         0, false, false, false, QString(), CompactSet<int>(), false, QString(),
                         MpiCommMatrixType(MpiCommMatrixType::Calls))
    {
    }
    using ProfilerSystem::processCompletePlayResponse;
};

// The tool of the run while it lives.
class NamedTool : public ZorvaneTool
{
public:
    // Registers itself on construction, so declaring one on the stack is enough to make it the
    // current tool.
    NamedTool() { ZorvaneTool::setInitialToolForUnitTest_DoNotUseInProductionCode(this); }
    ~NamedTool() override
    {
        // The object usually lives on a test's stack, so the registration is cleared before the
        // pointer to it would dangle.
        ZorvaneTool::setInitialToolForUnitTest_DoNotUseInProductionCode(nullptr);
    }
    QString getFriendlyName() const override { return QStringLiteral("Strix Profiler"); }
};

} // namespace

// Each data row expects exactly one visible box, so the rows depend on cleanup() leaving none
// behind, even after a row that failed.
class TestProfilerHooks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void warningShowsABox_data();
    void warningShowsABox();
    void metricUnitsAreScaled();
    void driverNoticesComeUpOverTheMainWindow_data();
    void driverNoticesComeUpOverTheMainWindow();
};

void TestProfilerHooks::initTestCase()
{
    // Runs once, before the first test. The tests then call the profiler's own classes and check
    // what the installed hooks make of those calls.
    installConfigHooks();
}

void TestProfilerHooks::cleanup()
{
    // A box from the driver test is a child of the main window. Deleting it first takes it off the
    // window's list of children, so the window does not delete it again.
    for (QMessageBox *box : visibleBoxes())
        delete box;
    MainWindow::destroyWindow();
}

void TestProfilerHooks::warningShowsABox_data()
{
    QTest::addColumn<bool>("fromWorker");
    // Widgets may be made only on the GUI thread, so the worker row needs the warning to cross
    // threads before a box can appear.
    QTest::newRow("GUI thread") << false;
    QTest::newRow("worker") << true;
}

void TestProfilerHooks::warningShowsABox()
{
    QFETCH(bool, fromWorker);
    QWidget window;
    window.show();
    // The last check expects this window as the box's parent, so it has to be active before the
    // warning is raised.
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));

    // The angle brackets look like markup. The comparison below holds only if the text reaches the
    // box unchanged, neither escaped nor stripped.
    const QString text = QStringLiteral("Could not write <profile>.lum");
    if (fromWorker) {
        std::unique_ptr<QThread> worker(QThread::create([text] { ProfilerData::warning(text); }));
        worker->start();
        // Waiting here blocks the GUI thread without running its event loop. A warning that held
        // the worker until its box was shown would run into the ten seconds and fail.
        QVERIFY(worker->wait(10000));
    } else {
        // Returns at once: the box runs no event loop inside the caller.
        ProfilerData::warning(text);
    }
    // Runs the event loop until the box comes up, since the call itself may return before it is
    // shown.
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
    // The name of the chosen unit is left open; the factor pins the scale. 5000000 divided by 1e6
    // is 5, shown below with two decimals.
    QVERIFY(units != QStringLiteral("bytes"));
    QCOMPARE(factor, 1e6);
    // Shown in the chosen unit: five, not five million.
    const QString shown
        = MetricModel::displayValueWithDefaultOptions(value, QStringLiteral("bytes"), 0);
    QCOMPARE(shown, QStringLiteral("5.00"));
}

void TestProfilerHooks::driverNoticesComeUpOverTheMainWindow_data()
{
    // Chooses the route as well as the expected icon: true goes through start(), false through a
    // merged play answer.
    QTest::addColumn<bool>("warning");
    QTest::addColumn<QString>("text");
    QTest::newRow("matrix left out") << true
                                     << QStringLiteral("MPI Comm Matrix collection disabled due "
                                                       "to large rank count.");
    QTest::newRow("MPI on other threads")
        << false
        << QStringLiteral("Your program makes MPI calls on non-main threads.\nThe activity chart "
                          "will reflect the time spent in MPI calls, however MPI metrics will not "
                          "include MPI activity on non-main threads.");
}

void TestProfilerHooks::driverNoticesComeUpOverTheMainWindow()
{
    QFETCH(bool, warning);
    QFETCH(QString, text);
    // No rank count is too large for a bound of -1.
    EnvSetting bound("STRIX_MPI_MATRIX_MAX_RANKS", warning ? "-1" : "100");
    NamedTool tool;
    // Declared before the driver, so it is destroyed after it and the reference the driver was
    // given stays valid.
    MetricDefinitions definitions;
    Driver driver(definitions);
    if (warning) {
        // Returns at once: the box runs no event loop inside the caller.
        driver.start();
    } else {
        // The shared pointer owns the answer for the length of this block; the driver gets only
        // the raw pointer.
        QExplicitlySharedDataPointer<ProfilerPlayResponse> answer(new ProfilerPlayResponse(
            0, false, 10, 100, {}, true, false, false, {}, QString(), QString(), {}));
        driver.processCompletePlayResponse(nullptr, answer.data());
    }
    QTRY_COMPARE(visibleBoxes().size(), 1);
    QMessageBox *box = visibleBoxes().first();
    QCOMPARE(box->text(), text);
    QCOMPARE(box->icon(), warning ? QMessageBox::Warning : QMessageBox::Information);
    QCOMPARE(box->parentWidget(), MainWindow::getWindow());
    // The title is the friendly name of the NamedTool above, which must therefore still be
    // registered when the box is made.
    QCOMPARE(box->windowTitle(), QStringLiteral("Strix Profiler"));
}

QTEST_MAIN(TestProfilerHooks)
#include "tst_profilerhooks.moc"
