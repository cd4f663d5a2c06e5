#include "debugger/control/gpudeviceview.h"
#include "debugger/control/gputhreadwidget.h"
#include "debugger/control/kernelprogressview.h"

#include "common/widgets/customspinbox.h"
#include "debugger/responses/gpudeviceresponse.h"
#include "debugger/responses/gputhreadsresponse.h"
#include "debugger/responses/kernelprogressresponse.h"
#include "debugger/responses/maxkerneldimensionsresponse.h"
#include "debugger/responses/positionresponse.h"
#include "debugger/responses/threadresponse.h"
#include "debugger/responses/threadsresponse.h"
#include "debugger/session/tests/sessionfixture.h"

#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTreeWidget>
#include <QtTest>

namespace {

GpuDeviceResponse::Record device(const QString &ranks, const QString &ids, const QString &name)
{
    return {{GpuDeviceResponse::ATTR_RANKS, ranks}, {GpuDeviceResponse::ATTR_IDS, ids},
            {GpuDeviceResponse::ATTR_NAME, name}, {GpuDeviceResponse::ATTR_SMS, "80"},
            {GpuDeviceResponse::ATTR_SM_TYPE, "sm_70"}, {QStringLiteral("other"), "x"}};
}

// A "threads" answer whose only thread stands for a kernel of one block of
// 32 threads, at thread 5.
QExplicitlySharedDataPointer<ThreadsResponse> kernelThreads(bool withGpu)
{
    QExplicitlySharedDataPointer<ThreadsResponse> threads(new ThreadsResponse);
    auto *thread = new ThreadResponse;
    if (withGpu) {
        QExplicitlySharedDataPointer<GpuThreadsResponse> gpu(new GpuThreadsResponse);
        gpu->setDimensions(GpuThreadIdx(1, 1, 1, 32, 1, 1));
        gpu->setCurrent(GpuThreadIdx(0, 0, 0, 5, 0, 0));
        gpu->addThreadRange(GpuThreadRange(GpuThreadIdx(0, 0, 0, 0, 0, 0),
                                           GpuThreadIdx(0, 0, 0, 31, 0, 0), 32));
        gpu->setKernel(new PositionResponse(QStringLiteral("k.cu"), 3, QStringLiteral("vecadd")));
        thread->setGpuThreads(gpu);
    }
    threads->addThread(thread);
    return threads;
}

} // namespace

// The GPU devices view, the GPU thread selector and its dock, and the kernel
// progress view, over a session of four ranks.
class TestGpuViews : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void devicesGroupByRanks();
    void manyRecordsStayCollapsed();
    void updateAsksEveryRank();
    void threadDockIsNamed();
    void selectorShowsTheKernel();
    void answerWithoutGpuThreadsHidesTheDock();
    void goFollowsTheSpinBoxes();
    void kernelProgressFollowsTheAnswers();

private:
    std::unique_ptr<SessionFixture> mFixture;
};

void TestGpuViews::init()
{
    mFixture = std::make_unique<SessionFixture>(4);
}

void TestGpuViews::cleanup()
{
    mFixture.reset();
}

void TestGpuViews::devicesGroupByRanks()
{
    GpuDeviceView view(nullptr);
    QExplicitlySharedDataPointer<GpuDeviceResponse> answer(new GpuDeviceResponse);
    answer->addDeviceRecord(device("0-3", "0", "V100"), false);
    answer->addDeviceRecord(device("0-3", "1-2", "A100"), false);
    answer->addDeviceRecord({{GpuDeviceResponse::ATTR_RANKS, "4"},
                             {GpuDeviceResponse::ATTR_NAME,
                              GpuDeviceResponse::VIRTUAL_NAME_OF_NO_DEVICE}},
                            false);
    view.getActor()->populate(answer.data());
    QCOMPARE(view.getActor()->getItem(0, -1, QString()), QStringLiteral("Ranks 0-3, "));
    QCOMPARE(view.getActor()->getItem(0, 0, QString()), QStringLiteral("V100, "));
    QCOMPARE(view.getActor()->getItem(0, 1, QString()), QStringLiteral("A100, 2 Devices"));
    QCOMPARE(view.getActor()->getItem(0, 0, QStringLiteral("sms")), QStringLiteral("80"));
    QCOMPARE(view.getActor()->getItem(1, -1, QString()), QStringLiteral("Ranks 4, No Device"));
    QCOMPARE(view.getActor()->getItem(2, -1, QString()), QString());
    QCOMPARE(view.getActor()->getItem(0, 5, QString()), QString());
    // Attribute rows in their order; "name", "ranks" and others get none.
    QTreeWidgetItem *v100 = view.getTopLevelItem(0)->child(0);
    QStringList labels;
    for (int i = 0; i < v100->childCount(); ++i)
        labels << v100->child(i)->text(0);
    QCOMPARE(labels, (QStringList {"IDs", "Compute Capability", "Number of SMs"}));
    QVERIFY(view.getTopLevelItem(0)->isExpanded());
    view.reset();
    QVERIFY(!view.getTopLevelItem(0));
}

void TestGpuViews::manyRecordsStayCollapsed()
{
    GpuDeviceView view(nullptr);
    QExplicitlySharedDataPointer<GpuDeviceResponse> answer(new GpuDeviceResponse);
    for (int rank = 0; rank < 5; ++rank)
        answer->addDeviceRecord(device(QString::number(rank), "0", "V100"), false);
    view.getActor()->populate(answer.data());
    QVERIFY(view.getTopLevelItem(4));
    QVERIFY(!view.getTopLevelItem(0)->isExpanded());
}

void TestGpuViews::updateAsksEveryRank()
{
    mFixture->backend.setAnswer(QStringLiteral("get gpu devices"),
                                [](const ScriptedBackend::Sent &command) {
        GpuDeviceResponse answer;
        answer.addDeviceRecord(device("0-3", "0", "V100"), false);
        answer.setCommandUid(command.uid);
        answer.setNodeIds(command.nodes);
        return QStringList {answer.toString()};
    });
    GpuDeviceView view(nullptr);
    view.getActor()->update();
    const auto sent = mFixture->backend.sentNamed(QStringLiteral("get gpu devices"));
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().nodes, ranks("0-3"));
    QTRY_COMPARE_WITH_TIMEOUT(view.getActor()->getItem(0, 0, QString()),
                              QStringLiteral("V100, "), 5000);
    // A second request starts again from nothing.
    view.getActor()->update();
    QTRY_COMPARE_WITH_TIMEOUT(mFixture->backend.sentNamed(QStringLiteral("get gpu devices")).size(),
                              2, 5000);
    QTest::qWait(50);
    QVERIFY(!view.getTopLevelItem(1));
}

void TestGpuViews::threadDockIsNamed()
{
    GpuThreadDockWindow dock(nullptr);
    QCOMPARE(dock.windowTitle(), QStringLiteral("GPU Threads"));
    QCOMPARE(dock.objectName(), QStringLiteral("GPU Thread DockWindow"));
    QCOMPARE(dock.features(), QDockWidget::DockWidgetClosable);
    QVERIFY(dock.getGpuThreadWidget());
    QCOMPARE(dock.widget(), dock.getGpuThreadWidget());
    QSignalSpy help(&dock, &GpuThreadDockWindow::launchAssistant);
    emit dock.getGpuThreadWidget()->launchAssistant(QStringLiteral("page"));
    QCOMPARE(help.size(), 1);
}

void TestGpuViews::selectorShowsTheKernel()
{
    QMainWindow window;
    auto *dock = new GpuThreadDockWindow(&window);
    window.addDockWidget(Qt::BottomDockWidgetArea, dock);
    dock->hide();
    GpuThreadWidget *widget = dock->getGpuThreadWidget();
    auto threads = kernelThreads(true);
    widget->update(threads.data());
    QVERIFY(!dock->isHidden());
    QVERIFY(widget->isEnabled());
    QStringList enabled;
    for (const char *name : {"BlockX", "BlockY", "BlockZ", "ThreadX", "ThreadY", "ThreadZ"}) {
        if (widget->findChild<CustomSpinBox *>(name)->isEnabled())
            enabled << QLatin1String(name);
    }
    QCOMPARE(enabled, QStringList {"ThreadX"});
    QCOMPARE(widget->findChild<CustomSpinBox *>("ThreadX")->maximum(), 31);
    QCOMPARE(widget->getDisplayedIndex(), GpuThreadIdx(0, 0, 0, 5, 0, 0));
    QCOMPARE(widget->currentGpuThread(), GpuThreadIdx(0, 0, 0, 5, 0, 0));
    QCOMPARE(widget->findChild<QLabel *>("InfoLabel")->text(),
             QStringLiteral("Grid size: 1x1x1 Block size: 32x1x1"));
    // Four ranks and no current process: no "Process" in the label.
    QCOMPARE(widget->findChild<QLabel *>("gpuThreadsLabel")->text(),
             QStringLiteral("GPU Threads (vecadd)"));
    QVERIFY(!widget->findChild<QPushButton *>("ChangeThreadButton")->isEnabled());

    widget->clear();
    QVERIFY(!widget->isEnabled());
    QCOMPARE(widget->findChild<QLabel *>("gpuThreadsLabel")->text(), QStringLiteral("GPU Threads"));
    QCOMPARE(widget->findChild<QLabel *>("InfoLabel")->text(), QString());
    QCOMPARE(widget->getDisplayedIndex(), GpuThreadIdx(0, 0, 0, 0, 0, 0));
    QCOMPARE(widget->currentGpuThread(), GpuThreadIdx(0, 0, 0, 5, 0, 0));
}

void TestGpuViews::answerWithoutGpuThreadsHidesTheDock()
{
    QMainWindow window;
    auto *dock = new GpuThreadDockWindow(&window);
    window.addDockWidget(Qt::BottomDockWidgetArea, dock);
    window.show();
    auto withGpu = kernelThreads(true);
    dock->getGpuThreadWidget()->update(withGpu.data());
    QVERIFY(dock->isVisible());
    auto without = kernelThreads(false);
    dock->getGpuThreadWidget()->update(without.data());
    QVERIFY(dock->isHidden());
    QVERIFY(!dock->getGpuThreadWidget()->isEnabled());
    dock->getGpuThreadWidget()->update(nullptr);
    QVERIFY(dock->isHidden());
}

void TestGpuViews::goFollowsTheSpinBoxes()
{
    GpuThreadWidget widget;
    auto threads = kernelThreads(true);
    widget.update(threads.data());
    auto *threadX = widget.findChild<CustomSpinBox *>("ThreadX");
    auto *go = widget.findChild<QPushButton *>("ChangeThreadButton");
    threadX->setValue(7);
    QVERIFY(go->isEnabled());
    threadX->setValue(5);
    QVERIFY(!go->isEnabled());
    // Past the largest thread the spin box wraps.
    threadX->setValue(31);
    threadX->stepUp();
    QCOMPARE(threadX->value(), 0);
}

void TestGpuViews::kernelProgressFollowsTheAnswers()
{
    GpuThreadWidget selector;
    KernelProgressView view(nullptr, nullptr, selector);
    QCOMPARE(view.windowTitle(), QStringLiteral("Kernel Progress View"));
    QCOMPARE(view.objectName(), QStringLiteral("kernel Progress View"));
    QCOMPARE(view.table()->horizontalHeaderItem(2)->text(), QStringLiteral("Progress"));
    QSignalSpy help(&view, &KernelProgressView::launchAssistant);
    view.doLaunchAssistant(QStringLiteral("#kpvHelp"));
    view.doLaunchAssistant(QStringLiteral("#other"));
    QCOMPARE(help.size(), 1);
    QCOMPARE(help.at(0).at(0).toString(),
             QStringLiteral("kiv/gpu_debugging/examine_gpu_threads_and_data.html#kernel-progress-view"));

    // No parallel stacks: nothing asked, no rows.
    view.psvModelChanged(nullptr);
    QCOMPARE(view.table()->rowCount(), 0);
    QVERIFY(mFixture->backend.sentNamed(QStringLiteral("max_kernel_dimensions")).isEmpty());

    const GpuThreadIdx dimensions(8, 1, 1, 256, 1, 1);
    QExplicitlySharedDataPointer<MaxKernelDimensionsResponse> sizes(
            new MaxKernelDimensionsResponse(QStringLiteral("vecadd"), dimensions));
    sizes->setNodeIds(ranks("0-1"));
    view.maxKernelDimensionsResponseReceived(nullptr, sizes.data());
    QCOMPARE(view.kernelDimensions().value(QStringLiteral("vecadd")), dimensions);
    const auto progressAsked = mFixture->backend.sentNamed(QStringLiteral("get_kernel_progress_info"));
    QCOMPARE(progressAsked.size(), 1);
    QCOMPARE(progressAsked.first().nodes, ranks("0-1"));

    // Threads 0 to 511 of 2048 scheduled: the left quarter of the bar.
    GpuThreadsResponse scheduled;
    scheduled.setDimensions(dimensions);
    scheduled.addThreadRange(GpuThreadRange(GpuThreadIdx::fromIndex(0, dimensions),
                                            GpuThreadIdx::fromIndex(511, dimensions), 512));
    QExplicitlySharedDataPointer<KernelProgressResponse> progress(new KernelProgressResponse);
    progress->addKernel(QStringLiteral("vecadd"), scheduled, dimensions);
    view.kernelProgressResponseReceived(nullptr, progress.data());
    QCOMPARE(view.table()->rowCount(), 1);
    QCOMPARE(view.table()->item(0, 0)->text(), QStringLiteral("vecadd"));
    QCOMPARE(view.table()->item(0, 2)->data(Qt::DisplayRole).value<IntProcessMap>().toString(),
             QStringLiteral("0-249=1"));
    QVERIFY(!view.table()->currentItem());

    view.reset();
    QCOMPARE(view.table()->rowCount(), 0);
    QCOMPARE(view.kernelDimensions().value(QStringLiteral("vecadd")), dimensions);
}

QTEST_MAIN(TestGpuViews)
#include "tst_gpuviews.moc"
