// The debugger window's docks and windows: one builder per feature, each
// placing its dock beside the ones built before it and wiring its views to
// the controller. The object names are what saved layouts refer to.
#include "kivmaingui.h"

#include "common/config/kivconfig.h"
#include "common/editor/codeeditor.h"
#include "common/editor/findinfilesdialog.h"
#include "common/editor/gotoline.h"
#include "common/editor/kivcodeeditor.h"
#include "common/mainwindow/featuredockwidget.h"
#include "common/mainwindow/kivoutputview.h"
#include "common/mainwindow/mainwindow.h"
#include "common/mainwindow/playingproxywidget.h"
#include "common/plist/kivprocessdetails.h"
#include "common/projectfiles/projectfilesindex.h"
#include "common/startup/argparser.h"
#include "debugger/breakpoints/breakpointmodel.h"
#include "debugger/responses/psvresponse.h"
#include "debugger/responses/rawoutputresponse.h"
#include "debugger/session/vprocessgroup.h"
#include "debugger/session/vsystem2.h"
#include "debugger/breakpoints/monitors/breakpointwatcher.h"
#include "debugger/breakpoints/ui/kivbreakpointview.h"
#include "debugger/control/gpudeviceview.h"
#include "debugger/control/gputhreadwidget.h"
#include "debugger/control/kernelprogressview.h"
#include "debugger/control/kivmessagequeuesystem.h"
#include "debugger/control/messagequeuedialog.h"
#include "debugger/logbook/offlinesupport.h"
#include "common/utils/singleton.h"
#include "debugger/logbook/ui/logbookview.h"
#include "debugger/logbook/ui/logbookwidget.h"
#include "debugger/logbook/ui/tracepointlogmodel.h"
#include "debugger/logbook/ui/tracepointlogpanel.h"
#include "debugger/logbook/ui/tracepointlogview.h"
#include "debugger/logbook/ui/tracepointprocessfilter.h"
#include "debugger/logbook/ui/tracepointtextfilter.h"
#include "debugger/mainwindow/kivgroupdockwindow.h"
#include "debugger/mainwindow/kivparallelstackview.h"
#include "debugger/mainwindow/kivprocessgroupwidget.h"
#include "debugger/mainwindow/kivrawcommand.h"
#include "debugger/mainwindow/stackargslistview.h"
#include "debugger/mainwindow/threaddockwindow.h"
#include "debugger/variables/cpcactor.h"
#include "debugger/variables/variablecontroller.h"
#include "debugger/variables/fortranmodulespane.h"
#include "debugger/variables/kivcpcwidget.h"
#include "debugger/variables/kivcurrentlinelocalsui.h"
#include "debugger/variables/kivcurrentlineview.h"
#include "debugger/variables/kivevaluateview.h"
#include "debugger/variables/kivlocalsview.h"
#include "debugger/variables/kivregistersview.h"
#include "debugger/variables/kivvariablecontroller.h"
#include "debugger/variables/kivvariableui.h"
#include "debugger/variables/variablecompleter.h"
#include "debugger/variables/variablemodel.h"
#include "debugger/variables/variableviewcontainer.h"

#include <QAbstractScrollArea>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolBar>
#include <QVBoxLayout>

// The dock comes back as a child of the main window but in no dock area; the caller still has to
// add, split or tabify it. Titles are translated while object names are fixed literals, because
// QMainWindow matches a saved layout to docks by object name and a changed or translated one would
// no longer be found. The dock is also empty, which is what lets buildWhenShown() put a
// placeholder in it.
FeatureDockWidget *KIVMainGUI::createDock(const QString &title, const QString &objectName)
{
    auto *dock = new FeatureDockWidget(&mainWindow());
    dock->setObjectName(objectName);
    dock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable
                      | QDockWidget::DockWidgetFloatable);
    dock->setWindowTitle(title);
    return dock;
}

namespace {

// Marks the widgets holding a dock's place until its pane is built.
constexpr char kHoldsPlace[] = "holdsPanePlace";

// A pane's item view, as the window's layout sees it: a scroll area of the
// same frame and size hints, without model, header or controller.
QWidget *viewShape(QWidget *parent)
{
    return new QAbstractScrollArea(parent);
}

// A view above the line that shows the current item's type.
QWidget *typedViewShape(QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *layout = new QVBoxLayout(box);
    // Default layout margins would add to the box's size hint, so the placeholder would ask for
    // more room than the view inside it.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(viewShape(box));
    auto *type = new QLabel(box);
    // Ignored keeps the label's width hint out of the layout, so a long type name could not widen
    // the dock; Fixed holds it at the height of its own hint while the view above takes the rest.
    type->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    layout->addWidget(type);
    return box;
}

} // namespace

QWidget *KIVMainGUI::paneShape(QWidget *parent, PaneShape shape)
{
    switch (shape) {
    case PaneShape::View:
        return viewShape(parent);
    case PaneShape::BoxedView: {
        auto *box = new QWidget(parent);
        auto *layout = new QHBoxLayout(box);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(viewShape(box));
        return box;
    }
    case PaneShape::TypedView:
        return typedViewShape(parent);
    case PaneShape::IconBarView: {
        auto *box = new QWidget(parent);
        auto *layout = new QHBoxLayout(box);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(viewShape(box));
        auto *icons = new QToolBar(box);
        icons->setOrientation(Qt::Vertical);
        icons->setToolButtonStyle(Qt::ToolButtonIconOnly);
        icons->setIconSize(QSize(32, 32));
        // The empty actions give the toolbar buttons to measure. Without them it would not claim
        // the 32-pixel icon column beside the view.
        for (int i = 0; i < 3; ++i)
            icons->addAction(QString());
        layout->addWidget(icons);
        return box;
    }
    case PaneShape::PanelView:
    case PaneShape::PanelTypedView: {
        auto *panel = new PlayingProxyWidget(parent);
        panel->setWidget(shape == PaneShape::PanelView ? viewShape(panel) : typedViewShape(panel));
        return panel;
    }
    }
    return nullptr;
}

void KIVMainGUI::setDockContents(QDockWidget *dock, QWidget *contents)
{
    // Read before setWidget(), after which the dock reports the new contents. The later comparison
    // with contents keeps a widget that is set a second time from being deleted while in use.
    QWidget *held = dock->widget();
    dock->setWidget(contents);
    if (held && held != contents && held->property(kHoldsPlace).toBool())
        delete held;
}

// Makes a placeholder of the given shape if the dock is empty. A dock that already has contents
// passes on a null holder, so they stay and just the showing is connected.
void KIVMainGUI::buildWhenShown(QDockWidget *dock, void (KIVMainGUI::*build)(), PaneShape shape)
{
    buildWhenShown(dock, build, dock->widget() ? nullptr : paneShape(dock, shape));
}

void KIVMainGUI::holdPlace(QDockWidget *dock, QWidget *holder)
{
    holder->setProperty(kHoldsPlace, true);
    dock->setWidget(holder);
}

// Connects a dock's showing to its builder. The connection is not undone after the first build:
// hiding and showing a dock twice calls the builder twice. A new builder used here therefore needs
// a check at its head for a pane already made, and for a missing dock if a getter can call it too.
void KIVMainGUI::buildWhenShown(QDockWidget *dock, void (KIVMainGUI::*build)(), QWidget *holder)
{
    if (holder)
        holdPlace(dock, holder);
    // A restored layout, the Window menu or a raised tab shows the dock; a
    // getter that needs the contents builds them before. Builders return
    // at once when built.
    connect(dock, &QDockWidget::visibilityChanged, this, [this, build](bool visible) {
        // Hiding a dock, or raising another tab over it, sends false and must not build anything.
        if (visible)
            (this->*build)();
    });
}

// Lets a proxy panel follow the session and the current process. An object of another type, or
// null, is passed over. The builders call this for the real panel before it goes into its dock.
// The panel is the receiver of the connections, so they end with it.
void KIVMainGUI::connectPlaceholder(QObject *object)
{
    auto *panel = qobject_cast<PlayingProxyWidget *>(object);
    if (!panel)
        return;
    connect(this, &MainGUI::sessionStartupComplete, panel,
            &PlayingProxyWidget::sessionStartupComplete);
    connect(this, &MainGUI::sessionTerminating, panel, &PlayingProxyWidget::sessionTerminating);
    connect(this, &MainGUI::currentProcessJustPlayed, panel,
            &PlayingProxyWidget::currentProcessJustPlayed);
    connect(this, &MainGUI::currentProcessStopped, panel,
            &PlayingProxyWidget::currentProcessStopped);
    connect(this, &MainGUI::currentProcessFinished, panel,
            &PlayingProxyWidget::currentProcessFinished);
    connect(this, &MainGUI::processChanged, panel, &PlayingProxyWidget::processChanged);
}

// Routes what the user asks of an expression in a variable pane to the viewers, the comparisons
// and the assistant. Objects that are not a KIVVariableUi are ignored. Pass false for findInFiles
// when the caller connects the search itself; otherwise the signal would be connected twice and
// one request would start two searches.
void KIVMainGUI::connectExpressionRequests(QObject *object, bool findInFiles)
{
    auto *ui = qobject_cast<KIVVariableUi *>(object);
    if (!ui)
        return;
    connect(ui, &KIVVariableUi::viewInMDA, this,
            qOverload<const QString &>(&KIVMainGUI::openMDArrayViewer));
    connect(ui, &KIVVariableUi::viewInCPC, this, &KIVMainGUI::sendExpressionToCPC);
    connect(ui, &KIVVariableUi::viewInCTC, this, &KIVMainGUI::sendExpressionToCTC);
    if (findInFiles)
        connectFindInFiles(ui);
    connect(ui, &KIVVariableUi::launchAssistant, this, &MainGUI::launchAssistant);
}

void KIVMainGUI::connectFindInFiles(KIVVariableUi *ui)
{
    // The dialog is made by the first search.
    connect(ui, &KIVVariableUi::findVarInFiles, this, [this](const QString &text) {
        // The dialog is looked up at each request instead of being captured, so connecting a pane
        // does not create it. If there is none to be had, the request is dropped.
        if (FindInFilesDialog *dialog = findInFilesDialog())
            dialog->startSearchForString(text);
    });
}

// Runs from getProcessDetails(), whose null check keeps it to one call. A second run would replace
// the pointer and leave the first window connected to ranksChanged.
void KIVMainGUI::initProcessDetails()
{
    mProcessDetails = new KIVProcessDetails(&mainWindow());
    mProcessDetails->setObjectName(tr("Process Details"));
    connect(this, &MainGUI::ranksChanged, mProcessDetails, &KIVProcessDetails::fill);
    connect(mProcessDetails, &KIVProcessDetails::launchAssistant, this, &MainGUI::launchAssistant);
}

void KIVMainGUI::initFortranModulesSelector()
{
    FeatureDockWidget *dock = createDock(tr("Fortran Modules"), QStringLiteral("ModulesDockWidget"));
    mFortranModulesDock = dock;
    // Placed in the left area first, so the dock has a position even when there is no project
    // files dock to share tabs with.
    mainWindow().addDockWidget(Qt::LeftDockWidgetArea, dock);
    if (mProjectFilesDock)
        mainWindow().tabifyDockWidget(mProjectFilesDock, dock);
    // Hidden before buildWhenShown() connects, so setting up the window does not build the pane. A
    // restored layout can still show the dock, and that builds it.
    mainWindow().setDockWidgetVisible(dock, false);
    mFortranModulesShown = false;
    // The pane is built by a session, which asks it for the modules, or by
    // the dock's first showing.
    buildWhenShown(dock, &KIVMainGUI::buildFortranModulesPane, PaneShape::TypedView);
}

// Reached from the dock's first showing and from getFortranModulesPane(), whichever comes first.
// The second arrival finds the pane and returns, so the receivers and connections below are set up
// once.
void KIVMainGUI::buildFortranModulesPane()
{
    if (mFortranModulesPane || !mFortranModulesDock)
        return;
    mFortranModulesPane = new FortranModulesPane(mFortranModulesDock, this);
    setDockContents(mFortranModulesDock, mFortranModulesPane);
    FortranModulesPane *pane = mFortranModulesPane;
    // The pane's answers pass the controller, which shows the dock.
    pane->setReceivers(
            [this](const QStringList &modules, unsigned int generation) {
                // The generation number that arrives with an answer is handed on unchanged, here
                // and for the module entries. It has to stay with its own list, as it is all that
                // ties an answer to a request.
                receiveFortranModules(modules, generation);
            },
            [this](const QString &module, const QStringList &procedures,
                   const QStringList &variables, unsigned int generation) {
                receiveFortranModuleEntries(module, procedures, variables, generation);
            });
    connect(pane, &FortranModulesPane::moduleFileClicked, this,
            qOverload<const QString &>(&MainGUI::displayFile));
    connect(pane, &FortranModulesPane::moduleJumpToLine, this, qOverload<int>(&MainGUI::jumpTo));
    connect(pane, &FortranModulesPane::addToEvaluate, this, &KIVMainGUI::addToEvaluate);
    connect(pane, &FortranModulesPane::viewInMDA, this,
            qOverload<const QString &>(&KIVMainGUI::openMDArrayViewer));
    connect(pane, &FortranModulesPane::viewInCPC, this, &KIVMainGUI::sendExpressionToCPC);
    connect(pane, &FortranModulesPane::viewInCTC, this, &KIVMainGUI::sendExpressionToCTC);
    connect(pane, &FortranModulesPane::launchAssistant, this, &MainGUI::launchAssistant);
    connectValueWatcher(pane);
    connect(this, &MainGUI::variableChanged, pane, &FortranModulesPane::updateValueWatcher);
}

void KIVMainGUI::initStackLocalsCurrentLine()
{
    // The docks take their places now, for the layout to restore; their
    // panes wait for the first showing.
    mStackDock = createDock(tr("Current Stack"), QStringLiteral("StackDockWidget"));
    mStackDock->setEnabled(false);
    buildWhenShown(mStackDock, &KIVMainGUI::buildStackView, PaneShape::PanelView);

    mLocalsDock = createDock(tr("Locals"), QStringLiteral("LocalVariableDockWidget"));
    mLocalsDock->setEnabled(false);
    // Locals is the one dock of the three with an area of its own; the other two get their place
    // from being tabbed onto it at the end. initGPUDeviceView() and initRawCommand() tab onto it
    // as well, so this has to run before them.
    mainWindow().addDockWidget(Qt::RightDockWidgetArea, mLocalsDock);
    buildWhenShown(mLocalsDock, &KIVMainGUI::buildLocalsView, PaneShape::PanelTypedView);

    mCurrentLineDock = createDock(tr("Current Line(s)"), QStringLiteral("CurrentLineDockWidget"));
    mCurrentLineDock->setEnabled(false);
    buildWhenShown(mCurrentLineDock, &KIVMainGUI::buildCurrentLineView,
                   PaneShape::PanelTypedView);

    // Both calls name Locals as the first dock, which puts the three into one tab group. They come
    // after addDockWidget(), since tabbing needs a first dock that already has a place in the
    // window.
    mainWindow().tabifyDockWidget(mLocalsDock, mCurrentLineDock);
    mainWindow().tabifyDockWidget(mLocalsDock, mStackDock);
}

// Called on first showing, by getStackView() and by buildDockContents(). Before
// initStackLocalsCurrentLine() there is no dock and nothing is built. The view is nested in a
// proxy panel, and the finished panel then replaces the placeholder in a single step.
void KIVMainGUI::buildStackView()
{
    if (!mStackDock || mStackView)
        return;
    auto *stackPanel = new PlayingProxyWidget(mStackDock);
    connectPlaceholder(stackPanel);
    mStackView = new StackArgsListView(stackPanel, "StackArgs");
    stackPanel->setWidget(mStackView);
    setDockContents(mStackDock, stackPanel);
    connect(mStackView, &StackArgsListView::stackClicked, this, &MainGUI::changeFrame);
    followValueChanges(mStackView.data(), &StackArgsListView::updateStackCombo);
    connect(this, &MainGUI::currentProcessJustPlayed, mStackView, &StackArgsListView::clear);
    // Built during a session: the current process's stack, as the last
    // frame change would have shown it.
    if (mSessionStarted)
        stackFrameChanged();
}

// Nests three widgets: the proxy panel, the container and the view itself. Each is created with
// its parent and then set as that parent's content. The view must exist before the completer, the
// column width and the connections below, which all take it or its model.
void KIVMainGUI::buildLocalsView()
{
    if (!mLocalsDock || mLocalsView)
        return;
    auto *localsPanel = new PlayingProxyWidget(mLocalsDock);
    connectPlaceholder(localsPanel);
    auto *localsContainer = new VariableViewContainer(localsPanel);
    mLocalsView = new KIVLocalsView(localsContainer);
    mLocalsView->setObjectName(QStringLiteral("Locals"));
    localsContainer->setVariableView(mLocalsView);
    localsPanel->setWidget(localsContainer);
    setDockContents(mLocalsDock, localsPanel);
    // Hands the locals' model to the completer as the source of its names. This is why
    // initCrossProcessComparison() builds this pane even if its dock has never been shown.
    VariableCompleter::setLocalCompleterFactory(mLocalsView->model());
    // A width may be known while the pane is still a placeholder, so it waits in this array: slot
    // 0 for the current line, 1 for locals, 2 for evaluate. The value -2 means that nothing waits;
    // any other value, -1 included, is passed on to the view.
    if (mPendingNameColumnWidths[1] != -2)
        mLocalsView->resizeVariableNameColumn(mPendingNameColumnWidths[1]);

    // A value changed from one pane refreshes every pane.
    connectExpressionRequests(mLocalsView->controller()->ui());
    followValueChanges(mLocalsView.data(), &KIVLocalsView::refresh);
    connect(this, &MainGUI::currentProcessJustPlayed, mLocalsView->model(), &VariableModel::refresh);
    // This and the next connection form a loop through the main window. An edit in Locals leaves
    // its controller as variableChanged, the main window sends out its own variableChanged, and
    // the built Locals, Current Line and Evaluate panes refresh, the one that was edited included.
    // A refresh that itself reported a change would go round without end.
    connect(this, &MainGUI::variableChanged, mLocalsView, &KIVLocalsView::refresh);
    connect(mLocalsView->controller()->peer(), &VariableController::variableChanged, this,
            &MainGUI::variableChanged);
    connectPaneToWatches(mLocalsView->controller()->ui());
    if (mSessionStarted)
        mLocalsView->refresh();
}

// Built like the Locals pane, with two additions: it also refreshes on setVariablesOnLine, and it
// gets a lookup that tells it which names to evaluate. The lookup is installed before the refresh
// at the end, so the first fill during a session can already use it.
void KIVMainGUI::buildCurrentLineView()
{
    if (!mCurrentLineDock || mCurrentLineView)
        return;
    auto *linePanel = new PlayingProxyWidget(mCurrentLineDock);
    connectPlaceholder(linePanel);
    auto *lineContainer = new VariableViewContainer(linePanel);
    mCurrentLineView = new KIVCurrentLineView(lineContainer);
    mCurrentLineView->setObjectName(QStringLiteral("CurrentLine"));
    lineContainer->setVariableView(mCurrentLineView);
    linePanel->setWidget(lineContainer);
    setDockContents(mCurrentLineDock, linePanel);
    if (mPendingNameColumnWidths[0] != -2)
        mCurrentLineView->resizeVariableNameColumn(mPendingNameColumnWidths[0]);

    connectExpressionRequests(mCurrentLineView->controller()->ui());
    followValueChanges(mCurrentLineView.data(), &KIVCurrentLineView::refresh);
    connect(this, &MainGUI::currentProcessJustPlayed, mCurrentLineView->model(),
            &VariableModel::refresh);
    connect(this, &EditorHost::setVariablesOnLine, mCurrentLineView, &KIVCurrentLineView::refresh);
    connect(this, &MainGUI::variableChanged, mCurrentLineView, &KIVCurrentLineView::refresh);
    connect(mCurrentLineView->controller()->peer(), &VariableController::variableChanged, this,
            &MainGUI::variableChanged);
    // The pane evaluates the names that the active debugger editor's
    // scanners found on its current lines.
    mCurrentLineView->setEditorLookup([this](bool withControlFlow) {
        // Runs whenever the pane asks, and finds the active editor anew each time, so no editor
        // pointer is kept that could outlive its tab. Without an editor the default-made result
        // goes back.
        CurrentLineNames lines;
        const KIVCodeEditor *editor = getActiveKIVEditor();
        if (!editor)
            return lines;
        // Tells an editor whose current lines have no names from there being no editor at all; the
        // list of names would be empty in both cases.
        lines.hasEditor = true;
        lines.fileName = editor->getFileName();
        lines.names = editor->getVariablesOnCurrentLines(withControlFlow);
        return lines;
    });
    connectPaneToWatches(mCurrentLineView->controller()->ui());
    if (mSessionStarted)
        mCurrentLineView->refresh();
}

// Connects a pane to the watchpoints and, where its interface offers it, to the Evaluate pane. A
// KIVCurrentLineLocalsUi gets both connections, a plain KIVVariableUi just the first. Null is
// accepted and does nothing.
void KIVMainGUI::connectPaneToWatches(KIVVariableUi *ui)
{
    if (!ui)
        return;
    connect(ui, &KIVVariableUi::addToWatches, this,
            [this](const QString &expression) { addWatchpoint(expression); });
    if (auto *paneUi = qobject_cast<KIVCurrentLineLocalsUi *>(ui))
        connect(paneUi, &KIVCurrentLineLocalsUi::addToEvaluate, this, &KIVMainGUI::addToEvaluate);
}

// The dock starts hidden with a placeholder. showRegisters() makes it visible, the visibility
// signal then runs buildRegistersView(), and getRegistersView() can run the same builder without
// showing anything.
void KIVMainGUI::initRegistersWindow()
{
    mRegistersDock = createDock(tr("Registers"), QStringLiteral("Registers"));
    mainWindow().addDockWidget(Qt::RightDockWidgetArea, mRegistersDock);
    mainWindow().setDockWidgetVisible(mRegistersDock, false);
    mRegistersDock->setEnabled(false);
    buildWhenShown(mRegistersDock, &KIVMainGUI::buildRegistersView, PaneShape::PanelView);
}

void KIVMainGUI::buildRegistersView()
{
    if (mRegistersView || !mRegistersDock)
        return;
    auto *panel = new PlayingProxyWidget(mRegistersDock);
    connectPlaceholder(panel);
    setDockContents(mRegistersDock, panel);
    auto *container = new VariableViewContainer(panel);
    // No type line for registers, which is why the dock's placeholder is a PanelView and not a
    // PanelTypedView. Change the two together.
    container->setShowType(false);
    mRegistersView = new KIVRegistersView(container);
    container->setVariableView(mRegistersView);
    panel->setWidget(container);

    followValueChanges(mRegistersView.data(), &KIVRegistersView::refresh);
    connect(this, &MainGUI::currentProcessJustPlayed, mRegistersView->model(),
            &VariableModel::refresh);
    // Built during a session: the current thread's registers.
    if (mSessionStarted)
        mRegistersView->refresh();
}

void KIVMainGUI::initRunToLineDialog()
{
    mRunToLineDialog = new GotoLine(&mainWindow(), "RunToLine", tr("Run To Line"), tr("Run"));
    // The dialog's line goes to the overload of runToLine that takes an int. The group dock's
    // request carries no line and is connected to the overload without arguments, so the two
    // qOverload choices are not interchangeable.
    connect(mRunToLineDialog, &GotoLine::gotoLine, this, qOverload<int>(&KIVMainGUI::runToLine));
    connect(this, &MainGUI::sessionTerminating, mRunToLineDialog, &GotoLine::clear);
}

void KIVMainGUI::initGPUDeviceView()
{
    mGpuDeviceDock = createDock(tr("GPU Devices"), QStringLiteral("mGpuDeviceDock"));
    mGpuDeviceDock->setEnabled(false);
    // Tabbing with Locals is the placement this dock is given here, so
    // initStackLocalsCurrentLine() has to come first.
    if (mLocalsDock)
        mainWindow().tabifyDockWidget(mLocalsDock, mGpuDeviceDock);
    buildWhenShown(mGpuDeviceDock, &KIVMainGUI::buildGpuDeviceView, PaneShape::BoxedView);
}

void KIVMainGUI::buildGpuDeviceView()
{
    if (mGpuDeviceView || !mGpuDeviceDock)
        return;
    mGpuDeviceView = new GpuDeviceView(mGpuDeviceDock);
    setDockContents(mGpuDeviceDock, mGpuDeviceView);
    // The view's actor does the updating, not the widget: it is called when the number of
    // processes changes, and once below if a session is already running.
    connect(this, &MainGUI::numProcsChanged, mGpuDeviceView->getActor(), &GpuDeviceActor::update);
    // Built during a session: the devices of its processes.
    if (mSessionStarted)
        mGpuDeviceView->getActor()->update();
}

void KIVMainGUI::initEvaluateDock()
{
    mEvaluateDock = createDock(tr("Evaluate"), QStringLiteral("mEvaluateDock"));
    // Splits the input/output dock's space if that dock exists, so the two stand side by side.
    // Otherwise this dock takes the bottom area by itself.
    if (mIODock)
        mainWindow().splitDockWidget(mIODock, mEvaluateDock, Qt::Horizontal);
    else
        mainWindow().addDockWidget(Qt::BottomDockWidgetArea, mEvaluateDock);
    // A split divides the width between both docks; the minimum keeps this one from being squeezed
    // below 250 by 100 pixels.
    mEvaluateDock->setMinimumSize(250, 100);
    if (mOutputView)
        mOutputView->show();
    // Built at once: its expressions are saved with the session, in the
    // order the saved parts were made.
    buildEvaluateView();
    // Besides the panes, the main window itself follows value changes. This is registered here and
    // not in a builder, so it belongs to a function that runs once per window; a second call would
    // register it again.
    followValueChanges(this, &KIVMainGUI::stackFrameChanged);
    mEvaluateDock->setEnabled(false);
}

// The check looks at the dock's contents and not at mEvaluateView. Putting a placeholder in this
// dock would therefore keep the pane from ever being built. With nothing to dispose of, plain
// setWidget() is enough here.
void KIVMainGUI::buildEvaluateView()
{
    if (!mEvaluateDock || mEvaluateDock->widget())
        return;
    auto *container = new VariableViewContainer(mEvaluateDock);
    mEvaluateDock->setWidget(container);
    mEvaluateView = new KIVEvaluateView(container);
    mEvaluateView->setObjectName(QStringLiteral("KIVEvaluateView"));
    container->setVariableView(mEvaluateView);
    mEvaluateView->show();
    if (mPendingNameColumnWidths[2] != -2)
        mEvaluateView->resizeVariableNameColumn(mPendingNameColumnWidths[2]);

    KIVVariableController *controller = mEvaluateView->controller();
    // False, because connectFindInFiles() is called for the same interface further down. Leaving
    // the default here as well would start each search twice.
    connectExpressionRequests(controller->ui(), false);
    connect(controller->peer(), &VariableController::variableChanged, this,
            &MainGUI::variableChanged);
    connect(this, &MainGUI::variableChanged, mEvaluateView, &KIVEvaluateView::refresh);

    followValueChanges(mEvaluateView.data(), &KIVEvaluateView::refresh);
    connect(this, &MainGUI::currentProcessJustPlayed, mEvaluateView, &KIVEvaluateView::refresh);
    connectFindInFiles(controller->ui());
    connectPaneToWatches(controller->ui());
}

void KIVMainGUI::initBreakAndWatchpointViews()
{
    // The model comes before both docks. It holds the breakpoints made while the views do not
    // exist yet, and fillLateBreakpointDock() hands them over once a view is built.
    initBreakpointModel();
    // Both views wait for their docks' first showing.
    mBreakpointDock = createBreakpointDock(tr("Breakpoints"), QStringLiteral("mBreakpointDock"));
    buildWhenShown(mBreakpointDock, &KIVMainGUI::buildBreakpointsView, PaneShape::View);
    mWatchpointDock = createBreakpointDock(tr("Watchpoints"), QStringLiteral("mWatchpointDock"));
    buildWhenShown(mWatchpointDock, &KIVMainGUI::buildWatchpointsView, PaneShape::View);
    mWatchesEnabled = true;
}

void KIVMainGUI::buildBreakpointsView()
{
    if (mBreakpointView || !mBreakpointDock)
        return;
    mBreakpointView = fillLateBreakpointDock(mBreakpointDock, SimpleBreakpoint::BREAKPOINT);
    // The groups a breakpoint names change its rows.
    KIVProcessGroupWidget *groups = mGroupDockWindow ? mGroupDockWindow->getViewer() : nullptr;
    // Either side may be missing: the view if the dock could not be filled, the groups if there is
    // no group dock yet. The links are made once, at this moment, so a group dock created later
    // would not be connected from here.
    if (mBreakpointView && groups) {
        // filter() is overloaded. The empty QOverload picks the one without arguments, and Qt
        // drops what the signal carries, so any group deletion or renaming filters the whole view
        // again.
        connect(groups, &KIVProcessGroupWidget::groupDeleted, mBreakpointView,
                QOverload<>::of(&KIVBreakpointView::filter));
        connect(groups, &KIVProcessGroupWidget::groupRenamed, mBreakpointView,
                QOverload<>::of(&KIVBreakpointView::filter));
    }
}

// Connects the group dock in both directions. Process, thread and document changes flow into it;
// its requests for stepping frames, running to a line, breakpoints and the assembly viewer flow
// back to the controller. Changes to the groups themselves come from its inner viewer, which is
// connected separately. Functions that add groups or split the space beside this dock check
// mGroupDockWindow, so this has to run before them for their links to be made.
void KIVMainGUI::initGroupDockWindow()
{
    // mBreakpointView can still be null here, as the Breakpoints dock waits for its first showing.
    // The links from the groups to that view are made in buildBreakpointsView().
    mGroupDockWindow = new KIVGroupDockWindow(this, &mainWindow(), mBreakpointView);
    KIVGroupDockWindow *dock = mGroupDockWindow;
    setProcessGroupViewer(dock->getViewer());
    setGroupSelector(dock->groupSelector(), dock->groupMenu());

    // These signals report sets of processes, not just the current one, because the dock shows
    // groups whose members may run, stop or finish independently.
    connect(this, &MainGUI::processesJustPlayed, dock, &KIVGroupDockWindow::processesPlayed);
    connect(this, &MainGUI::processesJustFinished, dock, &KIVGroupDockWindow::processesFinished);
    connect(this, &MainGUI::processesJustStopped, dock, &KIVGroupDockWindow::processesStopped);
    connect(this, &MainGUI::docsChanged, dock, &KIVGroupDockWindow::docsChanged);
    connect(this, &MainGUI::processChanged, dock, &KIVGroupDockWindow::updateStepThreadsTogether);
    connect(this, &MainGUI::threadChanged, dock, &KIVGroupDockWindow::updateStepThreadsTogether);

    connect(dock, &KIVGroupDockWindow::showAddBreakpointDialog, this,
            [this] { showAddBreakpointDialog(); });
    connect(dock, &KIVGroupDockWindow::launchAssistant, this, &MainGUI::launchAssistant);
    connect(dock, &KIVGroupDockWindow::groupSelected, this,
            qOverload<int>(&KIVMainGUI::groupSelected));
    connect(dock, &KIVGroupDockWindow::groupListChanged, this, &KIVMainGUI::updateListOfGroups);
    if (KIVProcessGroupWidget *groups = dock->getViewer()) {
        connect(groups, qOverload<VProcessGroup *>(&KIVProcessGroupWidget::groupAdded), this,
                &KIVMainGUI::groupAdded);
        connect(groups, &KIVProcessGroupWidget::processAdded, this, &KIVMainGUI::processAdded);
        connect(groups, &KIVProcessGroupWidget::processRemoved, this,
                &KIVMainGUI::processRemoved);
        connect(groups, &KIVProcessGroupWidget::groupDeleted, this, &KIVMainGUI::groupDeleted);
    }
    connect(dock, &KIVGroupDockWindow::runToLine, this, qOverload<>(&KIVMainGUI::runToLine));
    connect(dock, &KIVGroupDockWindow::upFrame, this, &KIVMainGUI::upFrame);
    connect(dock, &KIVGroupDockWindow::downFrame, this, &KIVMainGUI::downFrame);
    connect(dock, &KIVGroupDockWindow::bottomFrame, this, &KIVMainGUI::bottomFrame);
    connect(dock, &KIVGroupDockWindow::showSignalDispositionDialog, this,
            &KIVMainGUI::showSignalDispositionDialog);
    connect(dock, &KIVGroupDockWindow::openAssemblyViewer, this, &KIVMainGUI::openAssemblyViewer);
    connect(dock, &KIVGroupDockWindow::closeAssemblyViewer, this,
            &KIVMainGUI::closeAssemblyViewer);
    dock->setEnabled(false);
    mainWindow().addDockWidget(Qt::TopDockWidgetArea, dock);
}

// Runs on the first call of getCPCActor(), not with the other docks, and that getter's null check
// keeps it from running twice. If the group dock exists by then, groups made from a comparison are
// added to its viewer.
void KIVMainGUI::initCrossProcessComparison()
{
    // The comparison's expression field completes the locals pane's names.
    buildLocalsView();
    mCPCActor = new CPCActor(&mainWindow(), nullptr);
    CPCActor *actor = mCPCActor;
    connect(actor, &CPCActor::launchAssistant, this, &MainGUI::launchAssistant);
    if (KIVCPCWidget *window = actor->getViewer()) {
        connect(this, &MainGUI::sessionStartupComplete, window, &KIVCPCWidget::enableInteraction);
        connect(this, &MainGUI::allProcessesFinished, window, &KIVCPCWidget::disableInteraction);
        connect(this, &MainGUI::sessionTerminating, window, &QWidget::hide);
    }
    // The loop works because the signals share one signature, so their member pointers have a
    // single type. A signal with other parameters cannot join the list and needs a connect of its
    // own.
    for (auto signal : {&MainGUI::stackChanged, &MainGUI::threadChanged, &MainGUI::processChanged})
        connect(this, signal, actor, &CPCActor::updateProcessInfo);
    connect(this, &MainGUI::ranksChanged, actor, &CPCActor::ranksChanged);
    if (mGroupDockWindow && mGroupDockWindow->getViewer())
        connect(actor, &CPCActor::addGroups, mGroupDockWindow->getViewer(),
                qOverload<const QList<CPCVariableData> &>(&KIVProcessGroupWidget::addGroups));
}

void KIVMainGUI::initParallelStackView()
{
    mPSVDock = createDock(QString(), QStringLiteral("mPSVDock"));
    mPSVDock->setEnabled(false);
    mainWindow().addDockWidget(Qt::BottomDockWidgetArea, mPSVDock);
    // With an input/output dock the two share tabs; without one this dock keeps the bottom area it
    // was just given. initCUDAWindows() later tabs the kernel progress dock onto this one, so this
    // has to run first for them to end up together.
    if (mIODock)
        mainWindow().tabifyDockWidget(mIODock, mPSVDock);
    buildWhenShown(mPSVDock, &KIVMainGUI::buildParallelStackView, PaneShape::View);
}

void KIVMainGUI::buildParallelStackView()
{
    if (!mPSVDock || mParallelStackView)
        return;
    mParallelStackView = new KIVParallelStackView(mPSVDock);
    KIVParallelStackView *view = mParallelStackView;
    setDockContents(mPSVDock, view);
    // The link to the kernel progress view is made by whichever side comes second. If the progress
    // view exists, it is made here; if this view was built before it, initCUDAWindows() makes it.
    // Making it in both places regardless would deliver each model change twice.
    if (mKernelProgressView)
        connect(view, &KIVParallelStackView::psvModelChangedByResponse, mKernelProgressView,
                &KernelProgressView::psvModelChanged);

    connect(this, &MainGUI::processChanged, view, &KIVParallelStackView::processChanged);
    connect(this, &MainGUI::threadChanged, view, &KIVParallelStackView::threadChanged);
    connect(this, &MainGUI::gpuThreadChanged, view, &KIVParallelStackView::stackChanged);
    connect(this, &MainGUI::stackChanged, view, &KIVParallelStackView::stackChanged);
    connect(this, &MainGUI::currentProcessJustPlayed, view,
            &KIVParallelStackView::currentProcessJustPlayed);
    connect(this, &MainGUI::processesJustPlayed, view, &KIVParallelStackView::processesJustPlayed);
    connect(this, &MainGUI::ranksChanged, view, &KIVParallelStackView::ranksChanged);
    // This view takes the UpdatePsv variants of the stop signals, whereas the group dock follows
    // the plain processesJustStopped. Swapping one for the other would change when the stacks are
    // updated.
    connect(this, &MainGUI::processesJustStoppedUpdatePsv, view,
            &KIVParallelStackView::processesJustStopped);
    connect(this, &MainGUI::currentProcessStoppedUpdatePsv, view,
            &KIVParallelStackView::currentProcessStopped);

    connect(view, &ParallelStackView::changeFrame, this, &MainGUI::changeFrame);
    connect(view, &ParallelStackView::changeProcess, this,
            [this](const QString &name, ProcessIndex process) {
                processSelectedFromFrameChange(name, process);
            });
    connect(view, &ParallelStackView::changeThread, this, &MainGUI::changeThread);
    connect(view, &KIVParallelStackView::psvModelChangedByResponse, this,
            &KIVMainGUI::psvModelChanged);

    // Everything below needs the group dock. Connections that have nothing to do with groups
    // belong above this line, or they would be skipped when there is no such dock.
    if (!mGroupDockWindow)
        return;
    KIVProcessGroupWidget *groups = mGroupDockWindow->getViewer();
    // The ranks arrive as a plain set of ints and are converted to the set type addGroup() takes.
    // The viewer is passed as the context object, so the connection ends with it and the captured
    // pointer is not used afterwards.
    connect(view, &ParallelStackView::addGroup, groups,
            [groups](const QString &name, const CompactSet<int> &ranks) {
                groups->addGroup(name, ProcessRankSet(ranks));
            });
    connect(view, &KIVParallelStackView::addGroupAndSetCurrent, groups,
            &KIVProcessGroupWidget::addGroupAndSetCurrent);
    connect(mGroupDockWindow, &KIVGroupDockWindow::assemblyModeChanged, view,
            &KIVParallelStackView::assemblyModeChanged);
}

// Stacks the docks from the top down: groups, then threads, then GPU threads, each split off the
// one before. The order of creation is therefore fixed, and the kernel progress view comes last
// because it needs the GPU thread widget.
void KIVMainGUI::initCUDAWindows()
{
    auto *threads = new ThreadDockWindow(this, &mainWindow());
    mThreadDock = threads;
    // The minimum is lowered on both the dock and its content, since a dock cannot shrink below
    // what the widget inside it demands.
    threads->setMinimumHeight(16);
    if (QWidget *widget = threads->widget())
        widget->setMinimumHeight(16);
    if (mGroupDockWindow)
        mainWindow().splitDockWidget(mGroupDockWindow, threads, Qt::Vertical);
    else
        mainWindow().addDockWidget(Qt::TopDockWidgetArea, threads);

    mGpuThreadDock = new GpuThreadDockWindow(&mainWindow());
    GpuThreadDockWindow *gpuThreads = mGpuThreadDock;
    connect(gpuThreads, &GpuThreadDockWindow::launchAssistant, this, &MainGUI::launchAssistant);
    GpuThreadWidget *widget = gpuThreads->getGpuThreadWidget();
    for (auto signal : {&MainGUI::processChanged, &MainGUI::threadChanged,
                        &MainGUI::gpuThreadChanged})
        connect(this, signal, widget, &GpuThreadWidget::updateValueWatcher);
    connect(this, &MainGUI::currentProcessJustPlayed, widget, &GpuThreadWidget::clear);
    // A choice in the widget is sent out as the main window's own signal, so everything that
    // follows the current thread sees it, the loop above included. Picking a GPU thread thus comes
    // back to the widget as updateValueWatcher(), which must not emit the choice again.
    connect(widget, &GpuThreadWidget::threadChanged, this, &MainGUI::threadChanged);
    connect(widget, &GpuThreadWidget::gpuThreadChanged, this, &MainGUI::gpuThreadChanged);
    mainWindow().splitDockWidget(threads, gpuThreads, Qt::Vertical);
    mainWindow().setDockWidgetVisible(gpuThreads, false);

    // The GPU thread widget is passed by reference, so its dock has to be made first and there is
    // no null case to handle.
    mKernelProgressView = new KernelProgressView(this, &mainWindow(), *widget);
    KernelProgressView *progress = mKernelProgressView;
    progress->setEnabled(false);
    // Its legend is built at once, the dock's size setting the bottom
    // docks'; the table waits for the first showing.
    progress->holdTablePlace();
    if (mPSVDock)
        mainWindow().tabifyDockWidget(mPSVDock, progress);
    else
        mainWindow().addDockWidget(Qt::BottomDockWidgetArea, progress);
    // The counterpart of the check in buildParallelStackView(), for a parallel stack view that was
    // built before this dock. If that view is still to come, its builder makes the connection
    // instead.
    if (mParallelStackView && mPSVDock && mPSVDock->widget() == mParallelStackView)
        connect(mParallelStackView, &KIVParallelStackView::psvModelChangedByResponse, progress,
                &KernelProgressView::psvModelChanged);
    connect(progress, &KernelProgressView::launchAssistant, this, &MainGUI::launchAssistant);
    // The marker follows the current process, thread and GPU thread; the
    // current row follows the process and thread.
    for (auto signal : {&MainGUI::processChanged, &MainGUI::threadChanged,
                        &MainGUI::gpuThreadChanged})
        connect(this, signal, progress, &KernelProgressView::repaintBars);
    // gpuThreadChanged is left out of this loop on purpose: a change of GPU thread repaints the
    // bars through the loop above but does not move the current row.
    for (auto signal : {&MainGUI::processChanged, &MainGUI::threadChanged})
        connect(this, signal, progress, &KernelProgressView::kernelChanged);
}

// Sets up the chain that tracepoint hits pass through: the log model, a process filter on top of
// it, a text filter on top of that, and later the view on the text filter. The first three exist
// from the start, so hits are recorded and filtered before any table is there to show them.
// buildTracepointLogView() adds the view at the end of the chain.
void KIVMainGUI::initTracepointView()
{
    // The tracepoints' view over the breakpoint model waits for its dock's
    // first showing.
    mTracepointDock = createBreakpointDock(tr("Tracepoints"), QStringLiteral("mTracepointDock"));
    buildWhenShown(mTracepointDock, &KIVMainGUI::buildTracepointsView, PaneShape::View);

    mTracepointLogModel = new TracepointLogModel(this, this);
    TracepointLogModel *model = mTracepointLogModel;
    // The export's times count from the start of the session.
    model->setSessionStartTimeSource([this] { return mSessionStartTime; });
    // The process filter is updated when the current process changes and, with a group dock, when
    // a process joins or leaves a group, since either can change which rows pass.
    auto *processFilter = new TracepointProcessFilter(this, model);
    connect(this, &MainGUI::processChanged, processFilter,
            &TracepointProcessFilter::updateProcessFilter);
    if (mGroupDockWindow) {
        KIVProcessGroupWidget *groups = mGroupDockWindow->getViewer();
        connect(groups, &KIVProcessGroupWidget::processAdded, processFilter,
                &TracepointProcessFilter::updateProcessFilter);
        connect(groups, &KIVProcessGroupWidget::processRemoved, processFilter,
                &TracepointProcessFilter::updateProcessFilter);
    }
    auto *textFilter = new TracepointTextFilter(this, processFilter);
    textFilter->setFilterWildcard(QString());
    // The model is also given the last filter of the chain, so the source knows the filter that
    // the view shows. Inserting another filter on top means changing this line as well as the
    // view's setModel().
    model->setTextFilter(textFilter);
    mTracepointTextFilter = textFilter;

    // The model gathers every hit from the start.
    mTracepointLogDock = createDock(tr("Tracepoint Output"), QStringLiteral("mTracepointLogDock"));
    mTracepointLogDock->setEnabled(false);
    mainWindow().addDockWidget(Qt::BottomDockWidgetArea, mTracepointLogDock);
    if (mIODock)
        mainWindow().tabifyDockWidget(mIODock, mTracepointLogDock);
    // The table waits for the dock's first showing; until then the panel's
    // filter line stands under a view's shape, which the window lays the
    // dock out by as it would by the table.
    auto *held = new TracepointLogPanel(mTracepointLogDock, viewShape(mTracepointLogDock),
                                        textFilter);
    buildWhenShown(mTracepointLogDock, &KIVMainGUI::buildTracepointLogView, held);
}

// A view that could not be made leaves the pointer null, and the next showing of the dock tries
// again. Once it is set, further calls do nothing. The tracepoints' builder below works the same
// way.
void KIVMainGUI::buildWatchpointsView()
{
    if (!mWatchpointView && mWatchpointDock)
        mWatchpointView = fillLateBreakpointDock(mWatchpointDock, SimpleBreakpoint::WATCHPOINT);
}

void KIVMainGUI::buildTracepointsView()
{
    if (!m_tracepointView && mTracepointDock)
        m_tracepointView = fillLateBreakpointDock(mTracepointDock, SimpleBreakpoint::TRACEPOINT);
}

KIVBreakpointView *KIVMainGUI::fillLateBreakpointDock(FeatureDockWidget *dock,
                                                      SimpleBreakpoint::Type type)
{
    KIVBreakpointView *view = fillBreakpointDock(dock, type);
    // A view follows the model's additions from its making on: it is
    // given those made before, as if it had been there.
    if (view && mBreakpointModel) {
        // The loop hands over the model's breakpoints whatever their type; no selection by the
        // type argument is made here. It must run once per view, since a second pass would
        // announce the same breakpoints again. The callers' null checks see to that.
        for (Breakpoint *breakpoint : mBreakpointModel->getBreakpoints())
            view->breakpointAdded(breakpoint);
    }
    return view;
}

// Needs the model and the text filter from initTracepointView(), and returns without building if
// either is missing.
void KIVMainGUI::buildTracepointLogView()
{
    TracepointLogModel *model = mTracepointLogModel;
    TracepointTextFilter *textFilter = mTracepointTextFilter;
    if (mTracepointLogView || !mTracepointLogDock || !model || !textFilter)
        return;
    mTracepointLogView = new TracepointLogView(&mainWindow());
    TracepointLogView *view = mTracepointLogView;
    // The view shows the text filter, the end of the chain, but its requests below go to the
    // source model. Exporting and clearing therefore act on the log itself, not on the filter.
    view->setModel(textFilter);
    connect(view, &TracepointLogView::variableClicked, model,
            &TracepointLogModel::showVariableDetails);
    connect(view, qOverload<const QString &>(&TracepointLogView::exportToFile), model,
            &TracepointLogModel::exportToFile);
    connect(view, &TracepointLogView::clearTracepoints, model, &TracepointLogModel::clear);
    connect(view, &TracepointLogView::jumpTo, this,
            qOverload<const QString &, int>(&MainGUI::jumpTo));
    if (mGroupDockWindow) {
        KIVProcessGroupWidget *groups = mGroupDockWindow->getViewer();
        connect(view, &TracepointLogView::addGroup, groups,
                [groups](const QString &name, const ProcessRankSet &ranks) {
                    groups->addGroup(name, ranks);
                });
    }

    setDockContents(mTracepointLogDock, new TracepointLogPanel(&mainWindow(), view, textFilter));
}

void KIVMainGUI::initLogbookView()
{
    mLogbookDockWidget = createDock(tr("Logbook"), QStringLiteral("mLogbookDockWidget"));
    mLogbookDockWidget->setEnabled(false);
    // The session's logbook compares itself in this window's one
    // comparison window.
    LogbookView::setCompareWindowProvider(
        [logic = QPointer<KIVMainGUI>(this)]() -> LogbookCompareWindow * {
            // The provider is registered through a static function and may outlive this window.
            // The QPointer turns null when the window is destroyed, and callers then get no
            // comparison window instead of a dangling one.
            return logic ? logic->getLogbookCompareWindow() : nullptr;
        });
    mainWindow().addDockWidget(Qt::BottomDockWidgetArea, mLogbookDockWidget);
    if (mIODock)
        mainWindow().tabifyDockWidget(mIODock, mLogbookDockWidget);
    // A session empties the logbook as it starts, so a window that waits
    // for its user loses nothing by building it later; a run without a
    // user logs from the start.
    // A session empties the logbook as it starts, so a window that waits
    // for its user loses nothing by building it later; a run without a
    // user logs from the start.
    const KIVConfig *config = KIVConfig::getInstance();
    // An interactive window that is not offline gets a placeholder. A non-interactive run builds
    // at once even without a config, since the first test already decides; an interactive one
    // configured as offline builds at once through the second.
    if (!isInteractive() || (config && config->isOffline()))
        buildLogbookView();
    else
        buildWhenShown(mLogbookDockWidget, &KIVMainGUI::buildLogbookView, PaneShape::IconBarView);
}

void KIVMainGUI::buildLogbookView()
{
    if (mLogbookView || !mLogbookDockWidget)
        return;
    mLogbookView = new LogbookView(MainLogbook, mLogbookDockWidget, getFileIndex());
    const KIVConfig *config = KIVConfig::getInstance();
    // Not the same test as in initLogbookView(). An interactive window builds its logbook late but
    // still registers it here; a non-interactive run that is not offline builds it at once and
    // does not register it.
    if (isInteractive() || (config && config->isOffline()))
        Singleton<OfflineSupport>::instance()->addLogNoReparent(mLogbookView);
    connect(mLogbookView, &LogbookView::jumpToFileLine, this,
            qOverload<const QString &, int>(&MainGUI::jumpTo));
    connect(mLogbookView, &LogbookView::jumpToFunction, this, &MainGUI::jumpToIdentifier);
    // The dock gets the view's widget, not the view: mLogbookView is the object that is kept and
    // connected, and getLogbookWidget() supplies what is shown.
    setDockContents(mLogbookDockWidget, mLogbookView->getLogbookWidget());
}

void KIVMainGUI::initMessageQueues()
{
    // The window owns the queue system through the unique_ptr, and get() lends it to the
    // connection. Running this again would destroy the old system, which also ends its connection.
    mMessageQueueSystem = std::make_unique<KIVMessageQueueSystem>();
    connect(this, &MainGUI::sessionTerminating, mMessageQueueSystem.get(),
            &KIVMessageQueueSystem::clear);
    mMessageQueueDialog = nullptr;
}

void KIVMainGUI::initRawCommand()
{
    mRawCommand = new KIVRawCommand(&mainWindow());
    KIVRawCommand *raw = mRawCommand;
    // Added to the right area first, so the dock has a place even without Locals to tab with. It
    // is a dock class of its own, which is why createDock() is not used.
    mainWindow().addDockWidget(Qt::RightDockWidgetArea, raw);
    if (mLocalsDock)
        mainWindow().tabifyDockWidget(mLocalsDock, raw);
    mainWindow().setDockWidgetVisible(raw, false);
    // Built at once: the dock's size is what it takes when first shown.
    raw->buildContents();
    connect(this, &MainGUI::rawData, raw, &KIVRawCommand::commandOutput);
    connect(this, &MainGUI::processChanged, raw, &KIVRawCommand::selectCurrentProcess);
    connect(this, &MainGUI::allProcessesFinished, raw, &KIVRawCommand::disable);
}

// Making the dock visible is enough: the visibility signal connected in initRegistersWindow()
// builds the view and, during a session, fills it.
void KIVMainGUI::showRegisters()
{
    if (mRegistersDock)
        mainWindow().setDockWidgetVisible(mRegistersDock, true);
}

KIVGroupDockWindow *KIVMainGUI::getGroupDockWindow() const
{
    return mGroupDockWindow;
}

// Asking for the view builds it, even while its dock is hidden; the const_cast hides that from the
// signature. Code that just wants to know whether the view exists has to look at mStackView
// instead. The evaluate, locals, current line and logbook getters build in the same way, and none
// of them can build before its dock is made.
StackArgsListView *KIVMainGUI::getStackView() const
{
    const_cast<KIVMainGUI *>(this)->buildStackView();
    return mStackView;
}

KIVEvaluateView *KIVMainGUI::getEvaluateView() const
{
    const_cast<KIVMainGUI *>(this)->buildEvaluateView();
    return mEvaluateView;
}

KIVLocalsView *KIVMainGUI::getLocalsView() const
{
    const_cast<KIVMainGUI *>(this)->buildLocalsView();
    return mLocalsView;
}

KIVCurrentLineView *KIVMainGUI::getCurrentLineView() const
{
    const_cast<KIVMainGUI *>(this)->buildCurrentLineView();
    return mCurrentLineView;
}

// Fills the main docks without waiting for them to be shown. Builders not named here, such as
// those for registers, watchpoints and GPU devices, keep to their dock's showing or their getter.
// Panes that were built earlier are skipped by their own checks.
void KIVMainGUI::buildDockContents()
{
    buildLateDocks();
    // In the order init() once built them, so that the panes follow the
    // controller's signals in the same order.
    buildStackView();
    // Qt calls slots in the order they were connected, so moving a line here changes which pane
    // refreshes first, for example on currentProcessJustPlayed. A pane already built by a getter
    // or a shown tab keeps its earlier position.
    buildLocalsView();
    buildCurrentLineView();
    buildBreakpointsView();
    buildParallelStackView();
    buildLogbookView();
}

void KIVMainGUI::windowFirstShown()
{
    // Late docks come with their contents, the input/output view's too.
    buildLateDocks();
    // The base class handles the first showing once the late docks exist, and the panes are filled
    // after it. buildDockContents() calls buildLateDocks() again, so that function has to tolerate
    // a repeated call.
    MainGUI::windowFirstShown();
    buildDockContents();
}

KIVRegistersView *KIVMainGUI::getRegistersView()
{
    buildRegistersView();
    return mRegistersView;
}

FortranModulesPane *KIVMainGUI::getFortranModulesPane()
{
    buildFortranModulesPane();
    return mFortranModulesPane;
}

// The first call creates the actor and, through initCrossProcessComparison(), the Locals pane too.
// Call it when the comparison is really wanted, not to test whether one exists.
CPCActor *KIVMainGUI::getCPCActor()
{
    if (!mCPCActor)
        initCrossProcessComparison();
    return mCPCActor;
}

KIVProcessDetails *KIVMainGUI::getProcessDetails()
{
    if (!mProcessDetails)
        initProcessDetails();
    return mProcessDetails;
}

GotoLine *KIVMainGUI::getRunToLineDialog()
{
    if (!mRunToLineDialog)
        initRunToLineDialog();
    return mRunToLineDialog;
}

KIVRawCommand *KIVMainGUI::getRawCommand() const
{
    return mRawCommand;
}

TracepointLogModel *KIVMainGUI::getTracepointLogModel() const
{
    return mTracepointLogModel;
}

LogbookView *KIVMainGUI::getLogbookView() const
{
    const_cast<KIVMainGUI *>(this)->buildLogbookView();
    return mLogbookView;
}

// Builds the view on demand like the other getters, and during a session also starts the first
// update of its devices.
GpuDeviceView *KIVMainGUI::getGpuDeviceView()
{
    buildGpuDeviceView();
    return mGpuDeviceView;
}

// Unlike the getters that build, this one returns what is there: null until initCUDAWindows() has
// run, so callers that may come earlier have to check. The group dock, raw command and tracepoint
// log model getters behave alike.
KernelProgressView *KIVMainGUI::getKernelProgressView() const
{
    return mKernelProgressView;
}
