/*
 * Drives the GPU device tree, the GPU thread selector with its dock, and the kernel progress table
 * without a real debugger back end. A test either hands a response object straight to a view, or
 * scripts the back end's answer to a named command and then inspects what was sent, shown or
 * reported. Commands show up in the fixture's list of sent ones, while scripted answers come back
 * through the event loop, so those tests wait with QTRY macros or qWait(). Views live on the stack
 * of their test and are gone before cleanup() takes down the process groups and then the session.
 * Tests that need a current process make a group of ranks 0-3 first.
 */
#include "debugger/control/gpudeviceview.h"
#include "debugger/control/gputhreadwidget.h"
#include "debugger/control/kernelprogressview.h"

#include "common/widgets/customspinbox.h"
#include "common/widgets/elidedlabel.h"
#include "debugger/responses/gpudeviceresponse.h"
#include "debugger/responses/gputhreadsresponse.h"
#include "debugger/responses/kernelprogressresponse.h"
#include "debugger/responses/maxkerneldimensionsresponse.h"
#include "debugger/responses/positionresponse.h"
#include "debugger/responses/threadresponse.h"
#include "debugger/responses/threadsresponse.h"
#include "debugger/responses/cudautil.h"
#include "debugger/responses/gputhreadrange.h"
#include "debugger/session/tests/sessionfixture.h"
#include "debugger/session/vprocessgroup.h"

#include <QAbstractScrollArea>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QTableWidget>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Builds one device record with a fixed SM count and type, so that tests vary only ranks, ids and
// name. The attribute "other" is one the view has no row for; devicesGroupByRanks() relies on it
// to show that unknown attributes are left out of the tree.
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
    // The shared pointer holds the answer for the caller. Tests pass its data() to update() and
    // keep the pointer in a local variable, so the answer outlives the call.
    QExplicitlySharedDataPointer<ThreadsResponse> threads(new ThreadsResponse);
    auto *thread = new ThreadResponse;
    // Without this part the thread is a plain CPU thread, which is the case that makes the
    // selector's dock hide.
    if (withGpu) {
        QExplicitlySharedDataPointer<GpuThreadsResponse> gpu(new GpuThreadsResponse);
        gpu->setDimensions(GpuThreadIdx(1, 1, 1, 32, 1, 1));
        gpu->setCurrent(GpuThreadIdx(0, 0, 0, 5, 0, 0));
        // Both ends of a range are inclusive: threads 0 to 31 are 32 threads, the count given
        // last. The current thread 5 lies inside it.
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
    void selectorShowsItsLabelWhole();
    void goFollowsTheSpinBoxes();
    void kernelProgressFollowsTheAnswers();
    void kernelProgressTableWaitsForItsNeed_data();
    void kernelProgressTableWaitsForItsNeed();
    void kernelProgressPlaceHasTheTablesShape();
    void selectionSendsTheCoordinates_data();
    void selectionSendsTheCoordinates();
    void failedSwitchReturnsOnceAndReports();
    void rangeToolTip();
    void progressBarsAndClicks();
    void runColours_data();
    void runColours();
    void unscheduledRunsPaintWhite();
    void kernelNamesReadWhole();
    void kernelWithoutDimensionsMarksNothing();
    void manyDeviceAnswersFillTheTreeOnce();
    void exceptionsLeaveTheViewsAsTheyWere();

private:
    // Rank 0 is current, and its current thread stands for kernel "vecadd".
    void currentProcessInKernel();

    // Made anew by init() for each test function and each data row, so sent commands, scripted
    // answers and reported errors do not carry over from one to the next.
    std::unique_ptr<SessionFixture> mFixture;
};

void TestGpuViews::init()
{
    // Four ranks, numbered 0 to 3; the tests address them as "0-3".
    mFixture = std::make_unique<SessionFixture>(4);
}

void TestGpuViews::cleanup()
{
    // The tests create their groups with new and do not delete them, so this static call is where
    // they are taken down. It comes before the fixture is reset, while the session with its
    // processes still exists.
    VProcessGroup::destroy();
    mFixture.reset();
}

// Makes rank 0 current and feeds it a "threads" answer whose stack ends in the kernel, so that
// code asking for the current kernel finds "vecadd". A failed check in here returns from this
// helper only: Qt Test records the failure, and the calling test still runs on.
void TestGpuViews::currentProcessInKernel()
{
    auto *all = new VProcessGroup(QStringLiteral("All"), Qt::gray);
    all->addProcesses(ranks("0-3"));
    // Adding processes is followed by an explicit choice of the current one; index 0 in a group of
    // ranks 0-3 is rank 0, the rank whose threads are updated below.
    all->setCurrentProcessByIndex(0);
    ScriptedBackend::ScriptedThread thread;
    thread.stack = QStringLiteral("main;vecadd");
    thread.gpu = true;
    thread.kernel = QStringLiteral("vecadd");
    // The thread data takes the route of a real answer, written as text and parsed back, so the
    // flag for the GPU and the kernel name must survive both steps.
    const QExplicitlySharedDataPointer<Response> answer =
            parse(ScriptedBackend::threadsText(1, ranks("0"), {thread}));
    // The cast only borrows the object: "answer" keeps owning it and has to stay in scope until
    // updateThreadData() has returned.
    auto *threads = dynamic_cast<ThreadsResponse *>(answer.data());
    QVERIFY(threads);
    VProcess::getVProcessByRank(0)->updateThreadData(threads);
    // Confirms the precondition the callers rest on, so that a change in how the kernel is found
    // fails here and not in a later, less obvious check.
    QCOMPARE(GpuThreadWidget::currentKernelName(), QStringLiteral("vecadd"));
}

// Records with the same ranks share one top-level item, with a child for each device. getItem()
// takes the group's row, the device's row or -1 for the group itself, and an attribute name or an
// empty string for the item's own text.
void TestGpuViews::devicesGroupByRanks()
{
    GpuDeviceView view(nullptr);
    QExplicitlySharedDataPointer<GpuDeviceResponse> answer(new GpuDeviceResponse);
    // Two records for "0-3" must end up as two children of one item. Their ids differ in number:
    // "0" is one device and shows no count, while "1-2" is two and shows "2 Devices".
    answer->addDeviceRecord(device("0-3", "0", "V100"), false);
    answer->addDeviceRecord(device("0-3", "1-2", "A100"), false);
    // Ranks without a GPU arrive as a record with a special name and no ids. It becomes a group
    // whose own text says "No Device".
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
    // Rows past the end give an empty string, both for a missing group (row 2 of two) and for a
    // missing device (row 5 of two).
    QCOMPARE(view.getActor()->getItem(2, -1, QString()), QString());
    QCOMPARE(view.getActor()->getItem(0, 5, QString()), QString());
    // Attribute rows in their order; "name", "ranks" and others get none.
    QTreeWidgetItem *v100 = view.getTopLevelItem(0)->child(0);
    QStringList labels;
    for (int i = 0; i < v100->childCount(); ++i)
        labels << v100->child(i)->text(0);
    QCOMPARE(labels, (QStringList {"IDs", "Compute Capability", "Number of SMs"}));
    // Two groups open expanded; manyRecordsStayCollapsed() covers the other side with five.
    QVERIFY(view.getTopLevelItem(0)->isExpanded());
    view.reset();
    QVERIFY(!view.getTopLevelItem(0));
}

void TestGpuViews::manyRecordsStayCollapsed()
{
    GpuDeviceView view(nullptr);
    QExplicitlySharedDataPointer<GpuDeviceResponse> answer(new GpuDeviceResponse);
    // Each record has a rank of its own, so nothing merges and there are five top-level items, the
    // last at index 4.
    for (int rank = 0; rank < 5; ++rank)
        answer->addDeviceRecord(device(QString::number(rank), "0", "V100"), false);
    view.getActor()->populate(answer.data());
    QVERIFY(view.getTopLevelItem(4));
    QVERIFY(!view.getTopLevelItem(0)->isExpanded());
}

// One command covers all ranks, and its answer fills the tree from the event loop. A repeated
// update must replace the old records, not add to them.
void TestGpuViews::updateAsksEveryRank()
{
    // The scripted answer carries the uid and the nodes of the command it replies to. It is made
    // at the time of the command, so the same script serves both updates below.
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
    // The command is recorded by the time update() returns, so it can be checked at once; the tree
    // has to be waited for, since the answer arrives later.
    const auto sent = mFixture->backend.sentNamed(QStringLiteral("get gpu devices"));
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().nodes, ranks("0-3"));
    QTRY_COMPARE_WITH_TIMEOUT(view.getActor()->getItem(0, 0, QString()),
                              QStringLiteral("V100, "), 5000);
    // A second request starts again from nothing.
    view.getActor()->update();
    QTRY_COMPARE_WITH_TIMEOUT(mFixture->backend.sentNamed(QStringLiteral("get gpu devices")).size(),
                              2, 5000);
    // Seeing the second command does not mean its answer was handled, so the event loop runs a
    // little longer before the tree is checked. A second top-level item would mean that the
    // records of both answers were kept.
    QTest::qWait(50);
    QVERIFY(!view.getTopLevelItem(1));
}

// The object name differs from the title on purpose of the comparison: QMainWindow saves and
// restores dock layouts by object name, so changing it would lose the place of the dock in saved
// layouts.
void TestGpuViews::threadDockIsNamed()
{
    GpuThreadDockWindow dock(nullptr);
    QCOMPARE(dock.windowTitle(), QStringLiteral("GPU Threads"));
    QCOMPARE(dock.objectName(), QStringLiteral("GPU Thread DockWindow"));
    // Compared for equality, so the dock may be closed but neither moved nor floated.
    QCOMPARE(dock.features(), QDockWidget::DockWidgetClosable);
    QVERIFY(dock.getGpuThreadWidget());
    QCOMPARE(dock.widget(), dock.getGpuThreadWidget());
    QSignalSpy help(&dock, &GpuThreadDockWindow::launchAssistant);
    // The selector's request for help must be passed on by the dock, which is the object the
    // outside connects to.
    emit dock.getGpuThreadWidget()->launchAssistant(QStringLiteral("page"));
    QCOMPARE(help.size(), 1);
}

// An update fills the selector, enables only the coordinates that can vary, and opens the dock.
// clear() then empties the display but keeps the thread that was current.
void TestGpuViews::selectorShowsTheKernel()
{
    QMainWindow window;
    auto *dock = new GpuThreadDockWindow(&window);
    window.addDockWidget(Qt::BottomDockWidgetArea, dock);
    // Hidden first, so that the check after update() proves the update showed the dock.
    dock->hide();
    GpuThreadWidget *widget = dock->getGpuThreadWidget();
    auto threads = kernelThreads(true);
    widget->update(threads.data());
    // The window itself is not shown in this test, so isVisible() would be false whatever the dock
    // does. isHidden() tells only whether the dock was hidden explicitly.
    QVERIFY(!dock->isHidden());
    QVERIFY(widget->isEnabled());
    QStringList enabled;
    for (const char *name : {"BlockX", "BlockY", "BlockZ", "ThreadX", "ThreadY", "ThreadZ"}) {
        if (widget->findChild<CustomSpinBox *>(name)->isEnabled())
            enabled << QLatin1String(name);
    }
    // The grid is 1x1x1 and the block 32x1x1, so thread x is the one coordinate with more than a
    // single value; the other five boxes have nothing to choose.
    QCOMPARE(enabled, QStringList {"ThreadX"});
    // Coordinates count from 0, so a block of 32 threads has 31 as its largest.
    QCOMPARE(widget->findChild<CustomSpinBox *>("ThreadX")->maximum(), 31);
    QCOMPARE(widget->getDisplayedIndex(), GpuThreadIdx(0, 0, 0, 5, 0, 0));
    QCOMPARE(widget->currentGpuThread(), GpuThreadIdx(0, 0, 0, 5, 0, 0));
    QCOMPARE(widget->findChild<QLabel *>("InfoLabel")->text(),
             QStringLiteral("Grid size: 1x1x1 Block size: 32x1x1"));
    // Four ranks and no current process: no "Process" in the label.
    QCOMPARE(widget->findChild<QLabel *>("gpuThreadsLabel")->text(),
             QStringLiteral("GPU Threads (vecadd)"));
    // The boxes show the current thread, so there is nowhere to go yet; goFollowsTheSpinBoxes()
    // covers the change.
    QVERIFY(!widget->findChild<QPushButton *>("ChangeThreadButton")->isEnabled());

    widget->clear();
    QVERIFY(!widget->isEnabled());
    QCOMPARE(widget->findChild<QLabel *>("gpuThreadsLabel")->text(), QStringLiteral("GPU Threads"));
    QCOMPARE(widget->findChild<QLabel *>("InfoLabel")->text(), QString());
    QCOMPARE(widget->getDisplayedIndex(), GpuThreadIdx(0, 0, 0, 0, 0, 0));
    // The displayed index falls back to zeros, but the current thread stays at 5. The two are
    // separate values, and code that needs the real position has to ask for currentGpuThread().
    QCOMPARE(widget->currentGpuThread(), GpuThreadIdx(0, 0, 0, 5, 0, 0));
}

// The dock follows the current thread: a thread in a kernel shows it, while a CPU thread or no
// answer at all hides it.
void TestGpuViews::answerWithoutGpuThreadsHidesTheDock()
{
    QMainWindow window;
    auto *dock = new GpuThreadDockWindow(&window);
    window.addDockWidget(Qt::BottomDockWidgetArea, dock);
    // The window is shown here, which makes isVisible() on the dock a meaningful check.
    window.show();
    auto withGpu = kernelThreads(true);
    dock->getGpuThreadWidget()->update(withGpu.data());
    QVERIFY(dock->isVisible());
    auto without = kernelThreads(false);
    dock->getGpuThreadWidget()->update(without.data());
    QVERIFY(dock->isHidden());
    QVERIFY(!dock->getGpuThreadWidget()->isEnabled());
    // A null answer is accepted and counts as one without GPU threads, so the dock stays hidden.
    dock->getGpuThreadWidget()->update(nullptr);
    QVERIFY(dock->isHidden());
}

// The dock as it opens in a window as wide as the selector asks: the label
// of the kernel reads whole and every control is inside the dock.
void TestGpuViews::selectorShowsItsLabelWhole()
{
    QMainWindow window;
    // A dock shares the window with a central widget, as in ordinary use; the dock is then laid
    // out beside it at the bottom.
    window.setCentralWidget(new QWidget);
    auto *dock = new GpuThreadDockWindow(&window);
    window.addDockWidget(Qt::BottomDockWidgetArea, dock);
    dock->hide();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    GpuThreadWidget *widget = dock->getGpuThreadWidget();
    auto threads = kernelThreads(true);
    widget->update(threads.data());
    QTRY_VERIFY(dock->isVisible());
    // The width comes from the selector's own size hint, not from a fixed number, so the test
    // holds under other fonts and styles. It is read after the update, when the label already has
    // its long text.
    window.resize(widget->sizeHint().width(), 300);
    auto *label = widget->findChild<ElidedLabel *>("gpuThreadsLabel");
    QVERIFY(label);
    QCOMPARE(label->text(), QStringLiteral("GPU Threads (vecadd)"));
    // The new size reaches the label through layout events, so its width is waited for.
    QTRY_VERIFY(label->width() >= label->sizeHint().width());
    // Grabbing renders the dock, so the elided text compared next belongs to the layout just
    // painted. Equal texts mean that nothing was cut off.
    const QPixmap picture = dock->grab();
    QCOMPARE(label->elidedText(), label->text());
    const QRect whole(QPoint(0, 0), picture.size());
    for (QWidget *child : widget->findChildren<QWidget *>()) {
        // Each child's rectangle is moved into the dock's coordinates before the test, because
        // child positions are relative to their own parents. Hidden children are skipped, as their
        // geometry says nothing about the layout.
        if (child->isVisible())
            QVERIFY2(whole.contains(QRect(child->mapTo(dock, QPoint(0, 0)), child->size())),
                     qPrintable(child->objectName()));
    }
}

// The button is enabled exactly while the boxes differ from the current thread, here 5: it turns
// on at 7 and off again at 5, without any command being sent in between.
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
    // One step past 31 gives 0, not 31 again. The range is 0 to 31, so stepping runs round the
    // block.
    threadX->stepUp();
    QCOMPARE(threadX->value(), 0);
}

void TestGpuViews::kernelProgressTableWaitsForItsNeed_data()
{
    QTest::addColumn<QString>("need");
    // Whether the legend stood under a widget holding the table's place.
    QTest::addColumn<bool>("held");
    // Four needs, each with and without the held place, make eight rows.
    for (bool held : {false, true}) {
        const char *how = held ? ", its place held" : "";
        QTest::addRow("its showing%s", how) << "show" << held;
        QTest::addRow("an answer%s", how) << "answer" << held;
        QTest::addRow("the window's first frame%s", how) << "frame" << held;
        QTest::addRow("its getter%s", how) << "getter" << held;
    }
}

// The table is expensive to have around unused, so the view makes it only at the first need. Each
// row of data takes one need, then checks that the table exists, sits in the right place and is
// not built a second time.
void TestGpuViews::kernelProgressTableWaitsForItsNeed()
{
    QFETCH(QString, need);
    QFETCH(bool, held);
    GpuThreadWidget selector;
    KernelProgressView view(nullptr, nullptr, selector);
    // The calls of a session without GPU work leave it empty.
    view.reset();
    // Calls that have nothing to show must cope with a missing table and must not make one; the
    // view still has no contents widget afterwards.
    view.kernelChanged();
    view.repaintBars();
    QCOMPARE(view.toString(), QStringLiteral("No rows in kpv"));
    QVERIFY(!view.widget());
    QWidget *heldContents = nullptr;
    if (held) {
        // Holding the place creates the contents with the legend but no table, and the same calls
        // must again leave the table unbuilt.
        view.holdTablePlace();
        heldContents = view.widget();
        QVERIFY(heldContents);
        QVERIFY(view.findChild<QLabel *>(QStringLiteral("kpvHelpLabel")));
        QVERIFY(!view.findChild<QTableWidget *>());
        view.reset();
        view.kernelChanged();
        view.repaintBars();
        QCOMPARE(view.toString(), QStringLiteral("No rows in kpv"));
        QVERIFY(!view.findChild<QTableWidget *>());
    }

    // The row "getter" matches none of these branches: there the call of table() below is itself
    // the need.
    if (need == QLatin1String("show"))
        view.show();
    else if (need == QLatin1String("answer"))
        view.psvModelChanged(nullptr);
    else if (need == QLatin1String("frame"))
        view.buildContents();
    // A getter with a side effect: it returns the table and builds it when there is none yet, so
    // callers that only want to look must not use it before the table is wanted.
    QTableWidget *table = view.table();
    QVERIFY(table);
    QVERIFY(view.widget());
    QVERIFY(view.widget()->isAncestorOf(table));
    if (held) {
        // The table stands in the held place, beside the same legend, and
        // shows at once in a shown dock.
        QCOMPARE(view.widget(), heldContents);
        // Only direct children count, since a table may hold scroll areas of its own. A single
        // one, the table, means that the widget which held the place has gone.
        const QList<QAbstractScrollArea *> areas =
                heldContents->findChildren<QAbstractScrollArea *>(QString(),
                                                                  Qt::FindDirectChildrenOnly);
        QCOMPARE(areas.size(), 1);
        QCOMPARE(areas.first(), table);
        QCOMPARE(heldContents->layout()->indexOf(table), 0);
        // Only the "show" rows have a shown dock at this point. There the table must be visible
        // without another show(); in the other rows both sides are false.
        QCOMPARE(table->isVisible(), view.isVisible());
    }
    QCOMPARE(table->horizontalHeaderItem(2)->text(), QStringLiteral("Progress"));
    QVERIFY(view.findChild<QLabel *>(QStringLiteral("kpvHelpLabel")));
    // Built once.
    QWidget *contents = view.widget();
    // Neither a second build request nor hiding and showing again may replace the widgets, as the
    // pointers taken before are compared with those after.
    view.buildContents();
    view.hide();
    view.show();
    QCOMPARE(view.widget(), contents);
    QCOMPARE(view.table(), table);
}

void TestGpuViews::kernelProgressPlaceHasTheTablesShape()
{
    // The dock laid out with the table's place held and with the table:
    // the same size hints, before and after the table takes the place.
    GpuThreadWidget selector;
    KernelProgressView built(nullptr, nullptr, selector);
    built.buildContents();
    KernelProgressView heldView(nullptr, nullptr, selector);
    heldView.holdTablePlace();
    QWidget *builtContents = built.widget();
    QWidget *heldContents = heldView.widget();
    QVERIFY(builtContents && heldContents);
    // Collects what the dock layout uses to size a dock, for both the dock and its contents. If
    // any of these differed, the dock would jump when the table took the held place.
    const auto hints = [](const QDockWidget &dock) {
        return QList<QSize> {dock.sizeHint(), dock.minimumSizeHint(), dock.maximumSize(),
                             dock.widget()->sizeHint(), dock.widget()->minimumSizeHint()};
    };
    QCOMPARE(hints(heldView), hints(built));
    QCOMPARE(heldView.widget()->sizePolicy(), built.widget()->sizePolicy());
    heldView.buildContents();
    QCOMPARE(hints(heldView), hints(built));
    // Equal outer sizes, so that a difference in the table's geometry can come only from the
    // layouts inside.
    built.resize(500, 300);
    heldView.resize(500, 300);
    built.show();
    heldView.show();
    QVERIFY(QTest::qWaitForWindowExposed(&built));
    QVERIFY(QTest::qWaitForWindowExposed(&heldView));
    QCOMPARE(heldView.table()->geometry(), built.table()->geometry());
}

// Follows the chain of requests: parallel stacks lead to kernel dimensions, dimensions to
// progress, and progress to rows. The answers are handed over directly, so the test checks each
// link by itself.
void TestGpuViews::kernelProgressFollowsTheAnswers()
{
    GpuThreadWidget selector;
    KernelProgressView view(nullptr, nullptr, selector);
    QCOMPARE(view.windowTitle(), QStringLiteral("Kernel Progress View"));
    QCOMPARE(view.objectName(), QStringLiteral("kernel Progress View"));
    QCOMPARE(view.table()->horizontalHeaderItem(2)->text(), QStringLiteral("Progress"));
    QSignalSpy help(&view, &KernelProgressView::launchAssistant);
    view.doLaunchAssistant(QStringLiteral("#kpvHelp"));
    // An anchor the view does not know is dropped, so the count below stays at one. The known
    // anchor is turned into a full page address within the help.
    view.doLaunchAssistant(QStringLiteral("#other"));
    QCOMPARE(help.size(), 1);
    QCOMPARE(help.at(0).at(0).toString(),
             QStringLiteral("kiv/gpu_debugging/examine_gpu_threads_and_data.html#kernel-progress-view"));

    // No parallel stacks: nothing asked, no rows.
    view.psvModelChanged(nullptr);
    QCOMPARE(view.table()->rowCount(), 0);
    QVERIFY(mFixture->backend.sentNamed(QStringLiteral("max_kernel_dimensions")).isEmpty());

    // A grid of 8 blocks with 256 threads each gives 8 * 256 = 2048 threads.
    const GpuThreadIdx dimensions(8, 1, 1, 256, 1, 1);
    QExplicitlySharedDataPointer<MaxKernelDimensionsResponse> sizes(
            new MaxKernelDimensionsResponse(QStringLiteral("vecadd"), dimensions));
    // Only ranks 0-1 report the kernel, and so the follow-up request for its progress goes to
    // these two and not to all four.
    sizes->setNodeIds(ranks("0-1"));
    view.maxKernelDimensionsResponseReceived(nullptr, sizes.data());
    QCOMPARE(view.kernelDimensions().value(QStringLiteral("vecadd")), dimensions);
    const auto progressAsked = mFixture->backend.sentNamed(QStringLiteral("get_kernel_progress_info"));
    QCOMPARE(progressAsked.size(), 1);
    QCOMPARE(progressAsked.first().nodes, ranks("0-1"));

    // Threads 0 to 511 of 2048 scheduled: the left quarter of the bar.
    GpuThreadsResponse scheduled;
    scheduled.setDimensions(dimensions);
    // Linear index 511 is the last of the first 512 threads. Of 2048 threads in a bar of 1000
    // steps they take 512 * 1000 / 2048 = 250 steps, which gives the run 0-249 expected below.
    scheduled.addThreadRange(GpuThreadRange(GpuThreadIdx::fromIndex(0, dimensions),
                                            GpuThreadIdx::fromIndex(511, dimensions), 512));
    QExplicitlySharedDataPointer<KernelProgressResponse> progress(new KernelProgressResponse);
    progress->addKernel(QStringLiteral("vecadd"), scheduled, dimensions);
    view.kernelProgressResponseReceived(nullptr, progress.data());
    QCOMPARE(view.table()->rowCount(), 1);
    QCOMPARE(view.table()->item(0, 0)->text(), QStringLiteral("vecadd"));
    QCOMPARE(view.table()->item(0, 2)->data(Qt::DisplayRole).value<IntProcessMap>().toString(),
             QStringLiteral("0-249=1"));
    // Filling the table leaves no row current; a current row would look like a choice the user
    // made.
    QVERIFY(!view.table()->currentItem());

    // Reset drops the rows but keeps the dimensions, which are still needed to turn a place on a
    // bar into a thread.
    view.reset();
    QCOMPARE(view.table()->rowCount(), 0);
    QCOMPARE(view.kernelDimensions().value(QStringLiteral("vecadd")), dimensions);
}

void TestGpuViews::selectionSendsTheCoordinates_data()
{
    QTest::addColumn<bool>("withIndex");
    QTest::newRow("an index") << true;
    QTest::newRow("a kernel only") << false;
}

// A switch can name a full index or only a kernel. Both send the same command; the block and
// thread coordinates are present only in the first case.
void TestGpuViews::selectionSendsTheCoordinates()
{
    QFETCH(bool, withIndex);
    auto *all = new VProcessGroup(QStringLiteral("All"), Qt::gray);
    all->addProcesses(ranks("0-3"));
    all->setCurrentProcessByIndex(0);
    GpuThreadWidget widget;
    if (withIndex)
        widget.setGpuThread(QStringLiteral("vecadd"), GpuThreadIdx(1, 2, 3, 4, 5, 6));
    else
        widget.setKernel(QStringLiteral("vecadd"));
    const auto sent = mFixture->backend.sentNamed(QStringLiteral("set gpu thread"));
    QCOMPARE(sent.size(), 1);
    const QVariantMap &p = sent.first().parameters;
    QCOMPARE(p.value(QStringLiteral("kernel")).toString(), QStringLiteral("vecadd"));
    // The command goes to the whole group, although rank 0 is current; the current rank travels as
    // a parameter of its own.
    QCOMPARE(sent.first().nodes, ranks("0-3"));
    QCOMPARE(p.value(QStringLiteral("current proc")).toInt(), 0);
    QCOMPARE(p.contains(QStringLiteral("bx")), withIndex);
    if (withIndex) {
        QCOMPARE(p.value(QStringLiteral("bx")).toInt(), 1);
        QCOMPARE(p.value(QStringLiteral("tz")).toInt(), 6);
    }
}

// With thread 5 current, a switch to 9 fails, the selector asks for 5 again, and that fails too.
// The result is two commands and two reports, and the display is back at the current thread.
void TestGpuViews::failedSwitchReturnsOnceAndReports()
{
    currentProcessInKernel();
    // No process holds any GPU thread asked for.
    mFixture->backend.setAnswer(QStringLiteral("set gpu thread"), [](const ScriptedBackend::Sent &c) {
        return QStringList {ScriptedBackend::setCudaThreadText(
                c.uid, c.nodes, -6, false, QStringLiteral("vecadd"), GpuThreadIdx(0, 0, 0, 9, 0, 0),
                QStringLiteral("no such thread"))};
    });
    GpuThreadWidget widget;
    auto threads = kernelThreads(true);
    widget.update(threads.data());
    widget.findChild<CustomSpinBox *>("ThreadX")->setValue(9);
    widget.goButtonClicked();
    // The first failure asks for the previous GPU thread once; the second
    // failure is reported and not retried.
    QTRY_COMPARE_WITH_TIMEOUT(mFixture->reported.size(), 2, 5000);
    // Waiting on after the second report gives a third command time to appear, so the counts below
    // are final.
    QTest::qWait(100);
    QCOMPARE(mFixture->backend.sentNamed(QStringLiteral("set gpu thread")).size(), 2);
    QCOMPARE(mFixture->reported.size(), 2);
    QCOMPARE(mFixture->reported.first(), QStringLiteral("1058"));
    // The arguments of the report are joined with "|": the kernel, the thread that was asked for,
    // and the back end's message.
    QCOMPARE(mFixture->reportedMessages.first(),
             QStringLiteral("vecadd|<<<(0,0,0),(9,0,0)>>>|no such thread"));
    QCOMPARE(widget.getDisplayedIndex(), widget.currentGpuThread());
    const auto second = mFixture->backend.sentNamed(QStringLiteral("set gpu thread")).last();
    QCOMPARE(second.parameters.value(QStringLiteral("tx")).toInt(), 5);
}

// The tool tip names the kernel and the number of threads, then lists ranges up to a limit of
// five. Its angle brackets are escaped, since the text is shown as HTML.
void TestGpuViews::rangeToolTip()
{
    QMap<TypesafeIndex<ThreadIndexTag>, QVector<GpuThreadRange>> ranges;
    ranges[TypesafeIndex<ThreadIndexTag>(0)] = {GpuThreadRange(
            GpuThreadIdx(0, 0, 0, 0, 0, 0), GpuThreadIdx(0, 0, 0, 0, 0, 0), 1)};
    // Without a current process there is no tool tip.
    QCOMPARE(CudaUtil::CudaRangeToolTip(ranges), QString());
    currentProcessInKernel();
    const QString one = CudaUtil::CudaRangeToolTip(ranges);
    QVERIFY(one.startsWith(QStringLiteral("<p style='white-space:pre;'>Kernel ")));
    QVERIFY(one.endsWith(QStringLiteral(": 1 GPU thread<br/><tt>&lt;&lt;&lt;(0,0,0),(0,0,0)"
                                        "&gt;&gt;&gt;</tt> &hellip; <tt>&lt;&lt;&lt;(0,0,0),"
                                        "(0,0,0)&gt;&gt;&gt;</tt> (1 thread)</p>")));
    QVector<GpuThreadRange> &six = ranges[TypesafeIndex<ThreadIndexTag>(0)];
    six.clear();
    // Six ranges of one thread each. Five are listed, which gives five line breaks after "(1
    // thread)", and the sixth is replaced by "...".
    for (int i = 0; i < 6; ++i)
        six << GpuThreadRange(GpuThreadIdx(i, 0, 0, 0, 0, 0), GpuThreadIdx(i, 0, 0, 0, 0, 0), 1);
    const QString html = CudaUtil::CudaRangeToolTip(ranges);
    QVERIFY(html.contains(QStringLiteral(": 6 GPU threads<br/>")));
    QCOMPARE(html.count(QStringLiteral("(1 thread)<br/>")), 5);
    QVERIFY(html.endsWith(QStringLiteral("(1 thread)<br/>...</p>")));
    // A thread index with no ranges adds neither a line nor a count, so the text stays identical.
    ranges[TypesafeIndex<ThreadIndexTag>(1)] = {};
    QCOMPARE(CudaUtil::CudaRangeToolTip(ranges), html);
}

// Checks how places on a bar map to counts and threads, then clicks a real cell. The step on the
// bar, not a coordinate, is what a click sends, together with the kernel's dimensions.
void TestGpuViews::progressBarsAndClicks()
{
    auto *all = new VProcessGroup(QStringLiteral("All"), Qt::gray);
    all->addProcesses(ranks("0-3"));
    GpuThreadWidget selector;
    KernelProgressView view(nullptr, nullptr, selector);
    QCOMPARE(view.toString(), QStringLiteral("No rows in kpv"));
    const GpuThreadIdx dimensions(8, 1, 1, 256, 1, 1);
    QExplicitlySharedDataPointer<MaxKernelDimensionsResponse> sizes(
            new MaxKernelDimensionsResponse(QStringLiteral("vecadd"), dimensions));
    sizes->setNodeIds(ranks("0-1"));
    view.maxKernelDimensionsResponseReceived(nullptr, sizes.data());
    GpuThreadsResponse scheduled;
    scheduled.setDimensions(dimensions);
    scheduled.addThreadRange(GpuThreadRange(GpuThreadIdx::fromIndex(0, dimensions),
                                            GpuThreadIdx::fromIndex(511, dimensions), 512));
    QExplicitlySharedDataPointer<KernelProgressResponse> progress(new KernelProgressResponse);
    progress->addKernel(QStringLiteral("vecadd"), scheduled, dimensions);
    view.kernelProgressResponseReceived(nullptr, progress.data());
    // Each run is written as count@start: one range from step 0, none from step 250.
    QCOMPARE(view.toString(), QStringLiteral("vecadd: 1@0, 0@250"));
    QCOMPARE(view.resolution(), 1000);
    QCOMPARE(view.numKernelsForProgress({QStringLiteral("vecadd"), 100}), 1);
    // Step 600 lies past the scheduled quarter and gives -1, not 0, so callers can test for a
    // negative value.
    QCOMPARE(view.numKernelsForProgress({QStringLiteral("vecadd"), 600}), -1);
    // Step 500 of 1000 is half of the 2048 threads, hence linear index 1024.
    QCOMPARE(view.progressToThreadIdx({QStringLiteral("vecadd"), 500}),
             GpuThreadIdx::fromIndex(1024, dimensions));

    view.resize(600, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTableWidget *table = view.table();
    const QRect cell = table->visualItemRect(table->item(0, 2));
    // A tenth along the bar, where threads are scheduled.
    const QPoint at(cell.left() + 2 + (table->columnWidth(2) - 5) / 10, cell.center().y());
    // The click goes to the viewport, which is the widget that receives an item view's mouse
    // events; the cell's rectangle is in its coordinates too.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    const auto sent = mFixture->backend.sentNamed(QStringLiteral("set gpu thread"));
    QCOMPARE(sent.size(), 1);
    // The pixel width of a step depends on style and window, so the expected step comes from the
    // view's own conversion of the same point.
    QCOMPARE(sent.first().parameters.value(QStringLiteral("progress")).toInt(),
             view.globalMousePosToProgress(table->viewport()->mapToGlobal(at)).progress);
    QVERIFY(sent.first().parameters.contains(QStringLiteral("dimensions")));
    // The row change of the same press asks for no other kernel.
    QVERIFY(!view.isSelecting());
    QCOMPARE(table->currentRow(), 0);
    QCOMPARE(mFixture->backend.sentNamed(QStringLiteral("set gpu thread")).size(), 1);
    // Where nothing is scheduled a click selects nothing.
    QVERIFY(!view.selectProgress({QStringLiteral("vecadd"), 700}));
    // Column 1 holds the ranks, which say nothing while a single process is in focus; going back
    // to group focus brings it back.
    view.morphToFocus(FocusProcess);
    QVERIFY(table->isColumnHidden(1));
    view.morphToFocus(FocusGroup);
    QVERIFY(!table->isColumnHidden(1));
}

void TestGpuViews::runColours_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("largest");
    QTest::addColumn<QColor>("colour");
    // Nothing scheduled is the legend's "not scheduled", whatever the largest.
    QTest::newRow("none, largest 1") << 0 << 1 << QColor(Qt::white);
    QTest::newRow("none, largest 9") << 0 << 9 << QColor(Qt::white);
    // One range is the legend's "scheduled".
    QTest::newRow("one, largest 1") << 1 << 1 << QColor(0, 240, 90);
    QTest::newRow("one, largest 9") << 1 << 9 << QColor(0, 240, 90);
    // With a largest count of 2 the colour still scales over four.
    QTest::newRow("two, largest 2") << 2 << 2 << QColor(0, 187, 66);
    // The darkest green stands for a count equal to the largest, from four upwards. The shade runs
    // evenly from one range at (0, 240, 90) to here, so a count of 2 on a scale of four is a third
    // of the way: 240 - 160 / 3 is about 187.
    QTest::newRow("largest 4") << 4 << 4 << QColor(0, 80, 20);
    QTest::newRow("largest 9") << 9 << 9 << QColor(0, 80, 20);
}

void TestGpuViews::runColours()
{
    QFETCH(int, count);
    QFETCH(int, largest);
    QFETCH(QColor, colour);
    // The colour depends only on the two counts, and the function is static, so no view or table
    // is needed.
    QCOMPARE(KernelProgressItemDelegate::runColour(count, largest), colour);
}

namespace {

// The kernel's progress answer as a back end sends it, with its
// unscheduled runs.
QExplicitlySharedDataPointer<Response> progressAnswer(const QString &kernel, const QString &runs)
{
    // The name is escaped because a templated kernel such as saxpy<int> would otherwise break the
    // markup. Passing both values to one arg() call also keeps a "%" in the name from being taken
    // for a placeholder.
    return parse(QStringLiteral("<response name=\"kernel progress\">"
                                "<kernel name=\"%1\" progress=\"%2\"/></response>")
                         .arg(kernel.toHtmlEscaped(), runs));
}

} // namespace

// The bar is white where nothing is scheduled, as the legend says, and
// green where one range is.
void TestGpuViews::unscheduledRunsPaintWhite()
{
    GpuThreadWidget selector;
    KernelProgressView view(nullptr, nullptr, selector);
    const QString kernel = QStringLiteral("saxpy<int>(int, float, float*, float*)");
    // A run with a count of 0 is written out here, unlike in answers built with addKernel(), whose
    // map names only scheduled runs. It must be painted as unscheduled and not as a very light
    // green.
    const auto answer = progressAnswer(kernel, QStringLiteral("0-330=1,331-999=0"));
    view.kernelProgressResponseReceived(nullptr, answer.data());
    QTableWidget *table = view.table();
    QCOMPARE(table->rowCount(), 1);
    QCOMPARE(view.toString(), kernel + QStringLiteral(": 1@0, 0@331"));
    view.resize(700, 250);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // The viewport is grabbed, not the table, so that the picture has the same origin as the
    // rectangle from visualItemRect().
    const QImage picture = table->viewport()->grab().toImage();
    const QRect cell = table->visualItemRect(table->item(0, 2));
    // Reads the colour at a share of the bar's width, at half the height of the cell. The point is
    // scaled by the device pixel ratio, because the picture's pixels are those of the screen and
    // not logical ones.
    const auto at = [&](double share) {
        const QPoint point(cell.left() + 2 + int(share * (cell.width() - 5)), cell.center().y());
        return picture.pixelColor(point * picture.devicePixelRatio());
    };
    // A share of 0.15 is about step 150, inside the scheduled run 0-330; 0.66 and 0.99 are both
    // beyond it.
    QCOMPARE(at(0.15), QColor(0, 240, 90));
    QCOMPARE(at(0.66), QColor(Qt::white));
    QCOMPARE(at(0.99), QColor(Qt::white));
}

// The columns of text are as wide as their names and ranks, and the bars
// take the rest of the table.
void TestGpuViews::kernelNamesReadWhole()
{
    GpuThreadWidget selector;
    KernelProgressView view(nullptr, nullptr, selector);
    QExplicitlySharedDataPointer<KernelProgressResponse> progress(new KernelProgressResponse);
    // The long name is added first although it sorts last, so that the order of the rows can be
    // told from the order of adding.
    const QStringList kernels {QStringLiteral("saxpy<int>(int, float, float*, float*)"),
                               QStringLiteral("loop_kernel")};
    const GpuThreadIdx dimensions(8, 1, 1, 256, 1, 1);
    GpuThreadsResponse scheduled;
    scheduled.setDimensions(dimensions);
    scheduled.addThreadRange(GpuThreadRange(GpuThreadIdx::fromIndex(0, dimensions),
                                            GpuThreadIdx::fromIndex(511, dimensions), 512));
    for (const QString &kernel : kernels)
        progress->addKernel(kernel, scheduled, dimensions);
    view.kernelProgressResponseReceived(nullptr, progress.data());
    QTableWidget *table = view.table();
    QCOMPARE(table->rowCount(), 2);
    view.resize(700, 250);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const QHeaderView *head = table->horizontalHeader();
    // The item's text and the delegate's margins each side of it.
    const int margins = 2 * (table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr,
                                                         table) + 1);
    // In the order of their names.
    QStringList shown;
    for (int row = 0; row < table->rowCount(); ++row) {
        shown << table->item(row, 0)->text();
        for (int column : {0, 1}) {
            const QTableWidgetItem *item = table->item(row, column);
            // The message gives the text and the width it got, since a failure here depends on the
            // fonts of the machine.
            QVERIFY2(table->visualItemRect(item).width()
                             >= table->fontMetrics().horizontalAdvance(item->text()) + margins,
                     qPrintable(QStringLiteral("%1 in %2 px")
                                        .arg(item->text())
                                        .arg(table->visualItemRect(item).width())));
        }
    }
    QCOMPARE(shown, (QStringList {kernels.at(1), kernels.at(0)}));
    // And their headers.
    for (int column : {0, 1}) {
        QVERIFY2(head->sectionSize(column) >= head->sectionSizeHint(column),
                 qPrintable(table->horizontalHeaderItem(column)->text()));
    }
    // The bars still stretch over what is left.
    QCOMPARE(head->sectionResizeMode(2), QHeaderView::Stretch);
    // The three columns fill the viewport exactly, so there is neither a gap nor a need to scroll
    // sideways.
    QCOMPARE(head->sectionSize(0) + head->sectionSize(1) + head->sectionSize(2),
             table->viewport()->width());
    // Even beside a long kernel name the bar stays the widest column at this window size.
    QVERIFY(head->sectionSize(2) > head->sectionSize(0));
}

// A kernel can have progress to draw while its full dimensions are unusable. The row must still
// appear, and looking up a thread must give an invalid index instead of dividing by the number of
// threads, which is zero here.
void TestGpuViews::kernelWithoutDimensionsMarksNothing()
{
    currentProcessInKernel();
    GpuThreadWidget selector;
    KernelProgressView view(nullptr, nullptr, selector);
    // Dimensions of zero: no thread stands at any place of the bar.
    QExplicitlySharedDataPointer<MaxKernelDimensionsResponse> sizes(new MaxKernelDimensionsResponse(
            QStringLiteral("vecadd"), GpuThreadIdx(0, 1, 1, 32, 1, 1)));
    view.maxKernelDimensionsResponseReceived(nullptr, sizes.data());
    // The progress as the back end sends it, read back.
    const QExplicitlySharedDataPointer<Response> answer =
            parse(ScriptedBackend::kernelProgressText(1, ranks("0"), QStringLiteral("vecadd"),
                                                      GpuThreadIdx(1, 1, 1, 32, 1, 1), {{0, 31}}));
    // Checked before use, because the parser returns the base type; the object still belongs to
    // "answer".
    auto *progress = dynamic_cast<KernelProgressResponse *>(answer.data());
    QVERIFY(progress);
    view.kernelProgressResponseReceived(nullptr, progress);
    QCOMPARE(view.table()->rowCount(), 1);
    QVERIFY(!view.progressToThreadIdx({QStringLiteral("vecadd"), 10}).isValid());
    view.resize(400, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Painting the bar and its tool tip divide by nothing.
    view.table()->viewport()->repaint();
    const QRect cell = view.table()->visualItemRect(view.table()->item(0, 2));
    // The event is built by hand and passed straight to the handler, which avoids waiting for the
    // tool tip delay. It needs the position both in the viewport and on the screen.
    QHelpEvent tip(QEvent::ToolTip, cell.center(),
                   view.table()->viewport()->mapToGlobal(cell.center()));
    QVERIFY(view.tooltipEvent(&tip));
    // The line for the thread is there but empty, as an invalid index has no coordinates to show.
    QVERIFY(view.table()->toolTip().contains(QStringLiteral("GPU thread: \n")));
}

// Scheduling only notes the response; the tree is filled once from the event loop. Many answers in
// one turn therefore cost one rebuild, and the last one wins.
void TestGpuViews::manyDeviceAnswersFillTheTreeOnce()
{
    GpuDeviceView view(nullptr);
    QExplicitlySharedDataPointer<GpuDeviceResponse> first(new GpuDeviceResponse);
    first->addDeviceRecord(device("0", "0", "V100"), false);
    QExplicitlySharedDataPointer<GpuDeviceResponse> second(new GpuDeviceResponse);
    second->addDeviceRecord(device("0-1", "0", "A100"), false);
    view.getActor()->schedulePopulate(first);
    view.getActor()->schedulePopulate(second);
    // Still empty: neither call may fill the tree directly.
    QVERIFY(!view.getTopLevelItem(0));
    QCoreApplication::processEvents();
    // Only the last response of the turn is shown.
    QCOMPARE(view.getActor()->getItem(0, -1, QString()), QStringLiteral("Ranks 0-1, "));
    QVERIFY(!view.getTopLevelItem(1));
}

// An exception in place of an answer must change nothing on show: no devices, no rows, and no
// second attempt.
void TestGpuViews::exceptionsLeaveTheViewsAsTheyWere()
{
    for (const char *name : {"get gpu devices", "max_kernel_dimensions", "set gpu thread"}) {
        mFixture->backend.setAnswer(QLatin1String(name), [](const ScriptedBackend::Sent &c) {
            return QStringList {ScriptedBackend::exceptionText(c.uid, c.nodes, 1000,
                                                               QStringLiteral("failed"))};
        });
    }
    auto *all = new VProcessGroup(QStringLiteral("All"), Qt::gray);
    all->addProcesses(ranks("0-3"));
    GpuDeviceView devices(nullptr);
    devices.getActor()->update();
    GpuThreadWidget selector;
    selector.setKernel(QStringLiteral("vecadd"));
    KernelProgressView view(nullptr, nullptr, selector);
    view.updateTable();
    // The exceptions arrive through the event loop, so it has to run before the unchanged views
    // mean anything.
    QTest::qWait(100);
    QVERIFY(!devices.getTopLevelItem(0));
    QCOMPARE(view.table()->rowCount(), 0);
    // Just the first command: an exception is not followed by a request for the previous thread,
    // unlike the failed switch in failedSwitchReturnsOnceAndReports().
    QCOMPARE(mFixture->backend.sentNamed(QStringLiteral("set gpu thread")).size(), 1);
}

// Supplies main() with a QApplication, which the widgets need. The class is declared in a source
// file, so the output of moc has to be included after it.
QTEST_MAIN(TestGpuViews)
#include "tst_gpuviews.moc"
