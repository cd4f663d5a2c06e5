// The debugger's dialog scenes: each opens one of the debugger's real
// dialogs over made-up data and captures it.
#include "screenshots/debugger/kivscreenshots.h"

#include "common/mainwindow/mainwindow.h"
#include "common/protocol/arrayexpression.h"
#include "debugger/arrays/arrayexpressioneditor.h"
#include "debugger/arrays/mdarrayviewer.h"
#include "debugger/control/gpudeviceview.h"
#include "debugger/control/messagequeuedialog.h"
#include "debugger/mainwindow/kivgroupdockwindow.h"
#include "debugger/mainwindow/kivmaingui.h"
#include "debugger/mainwindow/kivprocessgroupwidget.h"
#include "debugger/responses/gpudeviceresponse.h"
#include "debugger/memory/memorydebuggeroptions.h"
#include "debugger/memory/pointerdetailsdialog.h"
#include "debugger/responses/message.h"
#include "debugger/responses/pointerdetailsresponse.h"
#include "debugger/responses/positionresponse.h"
#include "debugger/responses/stackresponse.h"
#include "debugger/session/commandnames.h"
#include "debugger/session/vprocess.h"
#include "gui-util/mdatable.h"

#include <QAction>
#include <QByteArray>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDockWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// The communicators the made-up receives are spread over: their size and
// the global rank of their local rank 0.
struct DerivedCommunicator
{
    int size;
    int firstGlobalRank;
};

const DerivedCommunicator derivedCommunicators[] = {{128, 0}, {256, 0}, {256, 256}};

void setExtraText(mqs_pending_operation &operation, int line, const QByteArray &text)
{
    char *target = operation.extra_text[line];
    const size_t room = sizeof(operation.extra_text[line]) - 1;
    std::strncpy(target, text.constData(), room);
    target[room] = '\0';
}

} // namespace

std::unique_ptr<PointerDetailsResponse> KIVScreenshots::makePointerDetails(bool valid)
{
    auto response = std::make_unique<PointerDetailsResponse>();
    const auto stack = [](std::initializer_list<std::pair<int, const char *>> frames) {
        auto frameList = std::make_unique<StackResponse>();
        for (const auto &frame : frames) {
            auto *position = new PositionResponse(QStringLiteral("main.c"), frame.first,
                                                  QLatin1String(frame.second));
            frameList->addFrame(position->toFriendlyString(), position);
        }
        return frameList;
    };
    if (valid)
        response->setContent(QStringLiteral("global_string"), PointerLocation::Heap, 10,
                             stack({{59, "func2"}, {70, "func1"}, {152, "main"}}),
                             stack({{29, "func3"}, {86, "func1"}, {152, "main"}}), 0, QString());
    else
        response->setContent(QStringLiteral("ptrToLocal"), PointerLocation::Invalid, 0, nullptr,
                             nullptr, 0, QString());
    response->setCommandName(CMD_GET_POINTER_DETAILS);
    return response;
}

void KIVScreenshots::pointerDetails(bool valid, const QString &fileName)
{
    auto dialog = std::make_unique<PointerDetailsDialog>(mMainWindow);
    const std::unique_ptr<PointerDetailsResponse> response = makePointerDetails(valid);
    dialog->responseReceived(nullptr, response.get());
    dialog->show();
    takeScreenshot(dialog.get(), fileName, false, true, QRect(), true);
}

void KIVScreenshots::validPointerDetails()
{
    pointerDetails(true, QStringLiteral("kiv_evaluate_pointer_details.png"));
}

void KIVScreenshots::invalidPointerDetails()
{
    pointerDetails(false, QStringLiteral("kiv_evaluate_invalid_pointer_details.png"));
}

void KIVScreenshots::memoryDebuggerOptions()
{
    auto options = std::make_unique<MemoryDebuggerOptions>(VProcess::getAllRanks(), mMainWindow,
                                                           false, true);
    options->show();
    takeScreenshot(options.get(), QStringLiteral("kiv_memory_debugging_options.png"), false, true,
                   QRect(), true);
}

void KIVScreenshots::devicesTab(const QMap<QString, QString> &device, int maximumHeight,
                                int minimumWidth, const QString &fileName)
{
    QDockWidget *dock = mMainWindow ? mMainWindow->findChild<QDockWidget *>(
                            QStringLiteral("mGpuDeviceDock"))
                                    : nullptr;
    GpuDeviceView *view = mKivGui ? mKivGui->getGpuDeviceView() : nullptr;
    if (!dock || !view || !view->getActor())
        throw SceneFailure(QStringLiteral("the GPU devices dock is not there"));
    WidgetEnabler dockEnabler(dock, true);
    WidgetEnabler viewEnabler(view, true);
    GpuDeviceResponse response;
    response.addDeviceRecord(device, false);
    view->getActor()->populate(&response);
    if (QWidget *content = dock->widget()) {
        if (maximumHeight > 0)
            content->setMaximumHeight(maximumHeight);
        if (minimumWidth > 0)
            content->setMinimumWidth(minimumWidth);
    }
    takeScreenshot(dock, fileName, false, true, QRect(), true);
}

void KIVScreenshots::gpuCudaDevicesTab()
{
    const QMap<QString, QString> device {{GpuDeviceResponse::ATTR_RANKS, QStringLiteral("0")},
                                         {GpuDeviceResponse::ATTR_NAME, QStringLiteral("GV100GL-A")},
                                         {GpuDeviceResponse::ATTR_IDS, QStringLiteral("0-1")},
                                         {GpuDeviceResponse::ATTR_SM_TYPE, QStringLiteral("sm_70")},
                                         {GpuDeviceResponse::ATTR_SMS, QStringLiteral("80")},
                                         {GpuDeviceResponse::ATTR_WPS, QStringLiteral("64")},
                                         {GpuDeviceResponse::ATTR_LNS, QStringLiteral("32")},
                                         {GpuDeviceResponse::ATTR_REGS, QStringLiteral("256")}};
    devicesTab(device, 300, 350, QStringLiteral("kiv_cuda_gpu_devices_tab.png"));
}

void KIVScreenshots::gpuRocmDevicesTab()
{
    const QMap<QString, QString> device {{GpuDeviceResponse::ATTR_RANKS, QStringLiteral("0")},
                                         {GpuDeviceResponse::ATTR_NAME, QStringLiteral("vega20")},
                                         {GpuDeviceResponse::ATTR_IDS, QStringLiteral("0-1")},
                                         {GpuDeviceResponse::ATTR_CORES, QStringLiteral("240")},
                                         {GpuDeviceResponse::ATTR_THREADS, QStringLiteral("2400")}};
    devicesTab(device, 200, 0, QStringLiteral("kiv_rocm_gpu_devices_tab.png"));
}

QStringList KIVScreenshots::messageQueueCommunicators()
{
    return {QStringLiteral("MPI_COMM_WORLD"),
            QStringLiteral("MPI_COMM_SELF"),
            QStringLiteral("MPI_COMM_NULL"),
            QStringLiteral("MPI COMMUNICATOR 3 CREATE FROM 0"),
            QStringLiteral("MPI COMMUNICATOR 4 CREATE FROM 0"),
            QStringLiteral("MPI COMMUNICATOR 5 CREATE FROM 0")};
}

QMap<QString, CompactSet<int>> KIVScreenshots::messageQueueCommunicatorRanks()
{
    const QStringList names = messageQueueCommunicators();
    const char *const ranks[] = {"0-511", "0", nullptr, "0-127", "0-255", "256-511"};
    QMap<QString, CompactSet<int>> table;
    for (int i = 0; i < names.size(); ++i) {
        CompactSet<int> set;
        if (ranks[i])
            set.fromString(QLatin1String(ranks[i]));
        table.insert(names.at(i), set);
    }
    return table;
}

QList<Message> KIVScreenshots::messageQueueMessages()
{
    QList<Message> messages;
    std::srand(123);
    for (quint64 address = 8437504, count = 0; count < 12; address += 100, ++count) {
        mqs_pending_operation operation;
        std::memset(&operation, 0, sizeof operation);
        const int r = std::rand() % 100;
        const int c = r < 25 ? 0 : (r < 50 ? 1 : 2);
        const DerivedCommunicator &communicator = derivedCommunicators[c];
        const QString name = QStringLiteral("MPI COMMUNICATOR %1 CREATE FROM 0").arg(c + 3);
        const int a = std::rand() % communicator.size;
        const int b = std::rand() % communicator.size;
        operation.status = 0;
        operation.desired_local_rank = b;
        operation.desired_global_rank = b + communicator.firstGlobalRank;
        operation.desired_tag = 5;
        operation.desired_length = 100;
        setExtraText(operation, 0, "Receive: 0x" + QByteArray::number(address, 16));
        setExtraText(operation, 1, "Data: 1 * MPI_CHAR");
        messages.append(Message(Message::Receive, name, a + communicator.firstGlobalRank, a,
                                operation));
    }
    return messages;
}

void KIVScreenshots::messageQueues()
{
    if (!mKivGui || !mMainWindow)
        throw SceneFailure(QStringLiteral("the debugger's main window is not there"));
    std::unique_ptr<Program> program = std::make_unique<HelloCProgram>(512);
    EnsureProcessGroups groups(mKivGui, program.get(), 1);

    KIVGroupDockWindow *dock = mKivGui->getGroupDockWindow();
    KIVProcessGroupWidget *panel = dock ? dock->getViewer() : nullptr;
    if (!panel)
        throw SceneFailure(QStringLiteral("the process groups panel is not there"));
    const std::pair<const char *, const char *> extraGroups[] = {
        {"Group 1", "0-127"}, {"Group 2", "0-255"}, {"Group 3", "256-511"}};
    for (const auto &group : extraGroups) {
        CompactSet<int> ranks;
        ranks.fromString(QLatin1String(group.second));
        panel->addGroup(QLatin1String(group.first), true, false);
        panel->addProcesses(QLatin1String(group.first), ranks);
    }

    std::unique_ptr<MessageQueueDialog> dialog = std::make_unique<MessageQueueDialog>(mMainWindow);
    dialog->show();
    QCoreApplication::processEvents();

    dialog->updateView(messageQueueCommunicators(), messageQueueCommunicatorRanks(),
                       messageQueueMessages());
    QCoreApplication::processEvents();

    takeScreenshot(dialog.get(), QStringLiteral("kiv_message_queues.png"), false, true, QRect(),
                   true);
}

std::unique_ptr<MDArrayViewer> KIVScreenshots::makeArrayDataViewer()
{
    const ArrayExpression expression(QStringLiteral("tables[$i][$j]"),
                                     {QStringLiteral("i"), QStringLiteral("j")}, 0, {0, 0},
                                     {11, 11}, QStringList(), QStringList(), QString(), QString(),
                                     {0, 1}, false);
    auto viewer = std::make_unique<MDArrayViewer>(nullptr, nullptr);
    if (viewer->mArrayExpression)
        viewer->mArrayExpression->setArrayExpression(expression);

    // As after a finished evaluation.
    const auto enable = [](QWidget *widget, bool on) {
        if (widget)
            widget->setEnabled(on);
    };
    if (QAction *visualize = viewer->visualizeAction())
        visualize->setEnabled(true);
    enable(viewer->evaluateButton, true);
    enable(viewer->cancelButton, false);
    enable(viewer->mArrayExpression, true);
    if (QAction *exportData = viewer->exportAction())
        exportData->setEnabled(true);
    if (QAction *gotoElement = viewer->gotoAction())
        gotoElement->setEnabled(true);
    enable(viewer->autoUpdateCheckBox, true);
    enable(viewer->filterCheckBox, true);
    enable(viewer->filterLineEdit, false);
    if (QTabWidget *tabs = viewer->tabWidget) {
        if (viewer->tab2)
            tabs->setTabEnabled(tabs->indexOf(viewer->tab2), true);
        if (viewer->dataTab)
            tabs->setCurrentWidget(viewer->dataTab);
    }

    if (MDATable *table = viewer->getDataTable()) {
        const int size = 12;
        table->clear();
        table->setSparse(true);
        table->setLeftHeaderLines(1);
        table->setTopHeaderLines(1);
        table->setNumCols(size);
        table->setNumRows(size);
        table->setShowGrid(true);
        table->setLeftHeaderLineNameAndBounds(0, QStringLiteral("i"), 0, size - 1);
        table->setTopHeaderLineNameAndBounds(0, QStringLiteral("j"), 0, size - 1);
        table->showColumns(0, size - 1);
        table->showRows(0, size - 1);
        for (int row = 0; row < size; ++row) {
            for (int column = 0; column < size; ++column)
                table->setText(row, column, QString::number((row + 1) * (column + 1)));
        }
    }
    return viewer;
}

void KIVScreenshots::mdaData()
{
    std::unique_ptr<MDArrayViewer> viewer = makeArrayDataViewer();
    takeScreenshot(viewer.get(), QStringLiteral("kiv_mda_data.png"), false, true, QRect(), true);
}
