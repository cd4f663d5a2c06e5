#include "debugger/mainwindow/kivmaingui.h"

#include "common/mainwindow/featuredockwidget.h"
#include "common/mainwindow/kivoutputview.h"
#include "common/mainwindow/mainwindow.h"
#include "debugger/breakpoints/breakpointmodel.h"
#include "debugger/breakpoints/ui/kivbreakpointview.h"
#include "common/utils/compactset.h"
#include "common/utils/singleton.h"
#include "debugger/control/gpudeviceview.h"
#include "debugger/logbook/logmessage.h"
#include "debugger/logbook/offlinesupport.h"
#include "debugger/logbook/ui/logbookview.h"
#include "debugger/logbook/ui/logbookwidget.h"
#include "debugger/logbook/ui/tracepointlogmodel.h"
#include "debugger/logbook/ui/tracepointlogview.h"
#include "debugger/mainwindow/kivgroupdockwindow.h"
#include "debugger/mainwindow/kivparallelstackview.h"
#include "debugger/mainwindow/stackargslistview.h"
#include "debugger/responses/positionresponse.h"
#include "debugger/responses/stackresponse.h"
#include "debugger/session/morphable.h"
#include "debugger/session/vprocessgroup.h"
#include "debugger/variables/kivcurrentlineview.h"
#include "debugger/variables/kivlocalsview.h"
#include "debugger/variables/kivregistersview.h"
#include "debugger/mainwindow/kivrawcommand.h"
#include "debugger/control/kernelprogressview.h"
#include "windowlogic.h"

#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QSortFilterProxyModel>
#include <QTableWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

namespace {

// A controller whose session counts as running.
class StartedLogic : public KIVMainGUI
{
public:
    using KIVMainGUI::KIVMainGUI;
    void setStarted(bool started) { mSessionStarted = started; }
};

QDockWidget *dockNamed(const QString &objectName)
{
    const QList<QDockWidget *> docks = MainWindow::getWindow()->findChildren<QDockWidget *>(
            objectName, Qt::FindDirectChildrenOnly);
    return docks.size() == 1 ? docks.first() : nullptr;
}

// A dock whose pane is not built yet holds plain widgets in its place; the
// kernel progress dock holds its table's place above its legend.
bool waitsForItsPane(const QDockWidget *dock)
{
    const QWidget *contents = dock->widget();
    if (qobject_cast<const KernelProgressView *>(dock))
        return contents && !contents->findChild<QTableWidget *>();
    return contents && contents->property("holdsPanePlace").toBool();
}

bool hasItsPane(const QDockWidget *dock)
{
    return dock->widget() && !waitsForItsPane(dock);
}

std::unique_ptr<StackResponse> stackOfDepth(int depth)
{
    auto stack = std::make_unique<StackResponse>();
    QStringList lines;
    QList<PositionResponse *> positions;
    for (int i = 0; i < depth; ++i) {
        lines << QStringLiteral("#%1 f%1").arg(i);
        positions << new PositionResponse(QStringLiteral("f.c"), i + 1, QStringLiteral("f%1").arg(i));
    }
    stack->setContent(0, lines, positions);
    return stack;
}

// The default layout the window saves and shows, with every waiting dock
// filled before the layout is taken or the window built the usual way.
struct ShownLayout
{
    QByteArray state;
    QStringList geometries;
    QImage locals;
    // Whether the docks waited for their panes, or all had them, as the
    // layout was taken.
    bool waited = false;
    bool allBuilt = true;
};

// The configuration's text of a saved layout, as the window writes it.
QString layoutSetting(const QByteArray &state)
{
    return QString::fromLatin1(state.toPercentEncoding(QByteArray(), QByteArray(), '%'));
}

// The layout the window shows, from the default one or from the saved one
// the configuration gives.
ShownLayout shownDefaultLayout(bool filledAtOnce, const QByteArray &saved = QByteArray())
{
    ShownLayout result;
    WindowFixture window(true, false);
    WindowLogic &logic = *window.logic;
    MainWindow *main = MainWindow::getWindow();
    if (!saved.isEmpty())
        window.config->setDockWindows(layoutSetting(saved));
    if (filledAtOnce) {
        logic.windowFirstShown();
        logic.getRegistersView();
        logic.getGpuDeviceView();
        logic.getFortranModulesPane();
        if (KIVRawCommand *raw = logic.getRawCommand())
            raw->buildContents();
        if (KernelProgressView *progress = logic.getKernelProgressView())
            progress->buildContents();
        for (const char *name : {"mWatchpointDock", "mTracepointDock", "mTracepointLogDock"})
            emit dockNamed(QLatin1String(name))->visibilityChanged(true);
    }
    const QList<QDockWidget *> docks
            = main->findChildren<QDockWidget *>(QString(), Qt::FindDirectChildrenOnly);
    for (QDockWidget *dock : docks) {
        result.waited = result.waited || waitsForItsPane(dock);
        result.allBuilt = result.allBuilt && hasItsPane(dock);
    }
    logic.initWindowLayout();
    result.state = main->saveState(310);
    main->show();
    logic.hideWelcomePage();
    if (!QTest::qWaitForWindowExposed(main))
        return result;
    QCoreApplication::processEvents();
    for (QDockWidget *dock : docks) {
        result.geometries << QStringLiteral("%1 %2,%3 %4x%5 %6")
                                     .arg(dock->objectName())
                                     .arg(dock->x())
                                     .arg(dock->y())
                                     .arg(dock->width())
                                     .arg(dock->height())
                                     .arg(dock->isVisible());
    }
    result.geometries.sort();
    if (QDockWidget *dock = dockNamed(QStringLiteral("LocalVariableDockWidget")))
        result.locals = dock->grab().toImage();
    return result;
}

QStringList dockGeometries();

// Waits until the docks' places hold still over a turn of the event loop:
// the window has laid out what was just shown or moved.
bool docksSteady()
{
    QStringList last;
    return QTest::qWaitFor([&last] {
        const QStringList now = dockGeometries();
        const bool steady = !last.isEmpty() && now == last;
        last = now;
        return steady;
    });
}

// The layout a window with every pane built saved after the user changed
// the dock: "shown", "closed", or moved to the "left", "right" or "top"
// area. This is the user's layout the configuration keeps between runs;
// empty when the window could not show. The docks' places it shows go to
// *places.
QByteArray savedLayout(const QString &dockName, const QString &change,
                       QStringList *places = nullptr)
{
    WindowFixture window(true, true);
    WindowLogic &logic = *window.logic;
    MainWindow *main = MainWindow::getWindow();
    logic.windowFirstShown();
    main->show();
    logic.hideWelcomePage();
    QDockWidget *moved = dockNamed(dockName);
    if (!QTest::qWaitForWindowExposed(main) || !moved)
        return QByteArray();
    if (change == QLatin1String("shown") || change == QLatin1String("closed")) {
        main->setDockWidgetVisible(moved, change == QLatin1String("shown"));
    } else {
        const Qt::DockWidgetArea area = change == QLatin1String("left")
                ? Qt::LeftDockWidgetArea
                : change == QLatin1String("right") ? Qt::RightDockWidgetArea
                                                   : Qt::TopDockWidgetArea;
        main->addDockWidget(area, moved);
    }
    if (!docksSteady())
        return QByteArray();
    if (places)
        *places = dockGeometries();
    return main->saveState(310);
}

// A window started as the start-up starts it: on its welcome page with its
// docks hidden, on the saved layout (none: the default one), its docks made
// with it or once it is up.
struct StartedFixture
{
    StartedFixture(bool late, const QByteArray &saved)
    {
        MainGUI::setDocksAfterFirstShow(late);
        window = std::make_unique<WindowFixture>(true, false);
        MainGUI::setDocksAfterFirstShow(false);
        if (!saved.isEmpty())
            window->config->setDockWindows(layoutSetting(saved));
        window->logic->initWindowLayout();
        MainWindow *main = MainWindow::getWindow();
        main->hideDockWidgets();
        main->show();
        exposed = QTest::qWaitForWindowExposed(main);
    }

    std::unique_ptr<WindowFixture> window;
    bool exposed = false;
};

// The docks closed once the welcome page goes.
QStringList closedPastTheWelcomePage(const QByteArray &saved)
{
    StartedFixture started(false, saved);
    WindowLogic &logic = *started.window->logic;
    MainWindow *main = MainWindow::getWindow();
    if (!started.exposed)
        return QStringList();
    logic.windowFirstShown();
    logic.hideWelcomePage();
    QCoreApplication::processEvents();
    QStringList closed;
    const QList<QDockWidget *> docks
            = main->findChildren<QDockWidget *>(QString(), Qt::FindDirectChildrenOnly);
    for (QDockWidget *dock : docks) {
        if (dock->isHidden())
            closed << dock->objectName();
    }
    closed.sort();
    return closed;
}

// The places of the docks the window shows, and the names of those it
// hides or keeps behind another tab: where these were last put is no
// longer seen.
QStringList dockGeometries()
{
    QStringList geometries;
    const MainWindow *main = MainWindow::getWindow();
    const QList<QDockWidget *> docks
            = main->findChildren<QDockWidget *>(QString(), Qt::FindDirectChildrenOnly);
    for (QDockWidget *dock : docks) {
        if (!dock->isVisible() || !main->rect().intersects(dock->geometry())) {
            geometries << dock->objectName() + QStringLiteral(" unseen");
            continue;
        }
        geometries << QStringLiteral("%1 %2,%3 %4x%5")
                              .arg(dock->objectName())
                              .arg(dock->x())
                              .arg(dock->y())
                              .arg(dock->width())
                              .arg(dock->height());
    }
    geometries.sort();
    return geometries;
}

// The window as the start-up shows it, on its welcome page with its docks
// hidden, its docks made with it or once it is up; then left for a session.
struct StartedWindow
{
    bool shown = false;
    // What the welcome page showed before and after the window's first show
    // was handled (which makes late docks).
    QImage welcomeBefore;
    QImage welcomeAfter;
    // Docks made, and docks visible, on the welcome page.
    int docksBefore = 0;
    int docksAfter = 0;
    int visibleOnWelcome = 0;
    QStringList windowMenu;
    // The layout and the docks' places once the welcome page went, and the
    // places after resetting the layout to the default one.
    QByteArray state;
    QStringList geometries;
    QStringList resetGeometries;
};

StartedWindow startedWindow(bool late, const QByteArray &saved = QByteArray())
{
    StartedWindow result;
    StartedFixture started(late, saved);
    WindowLogic &logic = *started.window->logic;
    MainWindow *main = MainWindow::getWindow();
    const auto docks = [main] {
        return main->findChildren<QDockWidget *>(QString(), Qt::FindDirectChildrenOnly);
    };
    if (!started.exposed)
        return result;
    QCoreApplication::processEvents();
    result.welcomeBefore = main->grab().toImage();
    result.docksBefore = docks().size();
    logic.windowFirstShown();
    QCoreApplication::processEvents();
    result.welcomeAfter = main->grab().toImage();
    result.docksAfter = docks().size();
    for (QDockWidget *dock : docks())
        result.visibleOnWelcome += dock->isVisible() ? 1 : 0;
    if (QMenu *menu = WindowFixture::menu(QStringLiteral("&Window"))) {
        for (QAction *action : menu->actions())
            result.windowMenu << (action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    logic.hideWelcomePage();
    if (!docksSteady())
        return result;
    result.state = main->saveState(310);
    result.geometries = dockGeometries();
    logic.resetWindowLayout();
    logic.raiseDockWidgets();
    if (!docksSteady())
        return result;
    result.resetGeometries = dockGeometries();
    result.shown = true;
    return result;
}

} // namespace

// The debugger window as init() builds it: its docks, tool bars and saved
// layout, the group list, and the frame moves.
class TestKIVMainGUIWindow : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void everyDockUnderItsName_data();
    void everyDockUnderItsName();
    void toolBarsOfTheProcessControls();
    void layoutComesBackInANewWindow();
    void hiddenDocksAreFilledWhenFirstShown_data();
    void hiddenDocksAreFilledWhenFirstShown();
    void restoredHiddenDockIsFilledWhenShown_data();
    void restoredHiddenDockIsFilledWhenShown();
    void waitingDocksAreFilledBeforeASession_data();
    void waitingDocksAreFilledBeforeASession();
    void gettersFillTheirDocks();
    void lateLogbookLogsTheSession_data();
    void lateLogbookLogsTheSession();
    void lateViewsShowThePointsMadeBefore();
    void lateTracepointTableShowsTheLog();
    void groupListFollowsTheSessionsGroups();
    void groupListWaitsForTheSession();
    void framesStopAtBothEnds();
    void lateDocksKeepTheDefaultLayout();
    void savedLayoutRestoresTheSame_data();
    void savedLayoutRestoresTheSame();
    void savedDocksShowPastTheWelcomePage_data();
    void savedDocksShowPastTheWelcomePage();
    void docksMadeOnceShownKeepTheWindow_data();
    void docksMadeOnceShownKeepTheWindow();
    void lateDocksAreMadeBeforeTheyAreNeeded_data();
    void lateDocksAreMadeBeforeTheyAreNeeded();
    void closedOnTheWelcomePageKeepsTheLayout_data();
    void closedOnTheWelcomePageKeepsTheLayout();
};

void TestKIVMainGUIWindow::cleanup()
{
    VProcessGroup::destroy();
    MainWindow::destroyWindow();
}

void TestKIVMainGUIWindow::everyDockUnderItsName_data()
{
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<bool>("hidden");
    QTest::addColumn<bool>("disabled");
    // Hidden docks wait for a command; disabled ones for the session.
    QTest::newRow("stack") << "StackDockWidget" << false << true;
    QTest::newRow("locals") << "LocalVariableDockWidget" << false << true;
    QTest::newRow("current line") << "CurrentLineDockWidget" << false << true;
    QTest::newRow("registers") << "Registers" << true << true;
    QTest::newRow("gpu devices") << "mGpuDeviceDock" << false << true;
    QTest::newRow("evaluate") << "mEvaluateDock" << false << true;
    QTest::newRow("breakpoints") << "mBreakpointDock" << false << true;
    QTest::newRow("watchpoints") << "mWatchpointDock" << false << true;
    QTest::newRow("process control") << "GroupDockWindow" << false << true;
    QTest::newRow("parallel stacks") << "mPSVDock" << false << true;
    QTest::newRow("threads") << "Thread DockWindow" << false << false;
    QTest::newRow("gpu threads") << "GPU Thread DockWindow" << true << false;
    QTest::newRow("kernel progress") << "kernel Progress View" << false << true;
    QTest::newRow("tracepoints") << "mTracepointDock" << false << true;
    QTest::newRow("tracepoint output") << "mTracepointLogDock" << false << true;
    QTest::newRow("logbook") << "mLogbookDockWidget" << false << true;
    QTest::newRow("raw command") << "Raw Command" << true << false;
    QTest::newRow("fortran modules") << "ModulesDockWidget" << true << false;
}

void TestKIVMainGUIWindow::everyDockUnderItsName()
{
    QFETCH(QString, objectName);
    QFETCH(bool, hidden);
    QFETCH(bool, disabled);
    KIVMainGUI logic(*MainWindow::getWindow(), nullptr);
    logic.init();
    MainWindow *window = MainWindow::getWindow();

    QDockWidget *dock = dockNamed(objectName);
    QVERIFY2(dock, qPrintable(objectName));
    QCOMPARE(dock->isHidden(), hidden);
    if (disabled)
        QVERIFY(!dock->isEnabled());
    QVERIFY(window->dockWidgetArea(dock) != Qt::NoDockWidgetArea);
}

void TestKIVMainGUIWindow::toolBarsOfTheProcessControls()
{
    KIVMainGUI logic(*MainWindow::getWindow(), nullptr);
    logic.init();
    for (const char *name : {"Process Controls", "Source Navigation Toolbar", "Focus Controls"}) {
        auto *toolBar = MainWindow::getWindow()->findChild<QToolBar *>(QLatin1String(name));
        QVERIFY2(toolBar, name);
        QCOMPARE(MainWindow::getWindow()->toolBarArea(toolBar), Qt::TopToolBarArea);
    }
    // Every dock has a name a saved layout can find it by.
    for (QDockWidget *dock : MainWindow::getWindow()->findChildren<QDockWidget *>())
        QVERIFY2(!dock->objectName().isEmpty(), qPrintable(dock->windowTitle()));
}

void TestKIVMainGUIWindow::layoutComesBackInANewWindow()
{
    QByteArray state;
    {
        KIVMainGUI logic(*MainWindow::getWindow(), nullptr);
        logic.init();
        MainWindow *window = MainWindow::getWindow();
        window->show();
        window->setDockWidgetVisible(dockNamed(QStringLiteral("Registers")), true);
        window->setDockWidgetVisible(dockNamed(QStringLiteral("mLogbookDockWidget")), false);
        state = window->saveState(310);
    }
    MainWindow::destroyWindow();

    KIVMainGUI logic(*MainWindow::getWindow(), nullptr);
    logic.init();
    MainWindow *window = MainWindow::getWindow();
    window->show();
    QVERIFY(dockNamed(QStringLiteral("Registers"))->isHidden());
    QVERIFY(window->restoreState(state, 310));
    QVERIFY(!dockNamed(QStringLiteral("Registers"))->isHidden());
    // The restored dock has its contents.
    QTRY_VERIFY(hasItsPane(dockNamed(QStringLiteral("Registers"))));
    QVERIFY(logic.getRegistersView());
    QVERIFY(dockNamed(QStringLiteral("Registers"))->isAncestorOf(logic.getRegistersView()));
    QVERIFY(dockNamed(QStringLiteral("mLogbookDockWidget"))->isHidden());
    QCOMPARE(window->dockWidgetArea(dockNamed(QStringLiteral("mEvaluateDock"))),
             Qt::BottomDockWidgetArea);
    // Another version's layout is refused.
    QVERIFY(!window->restoreState(state, 309));
}

void TestKIVMainGUIWindow::hiddenDocksAreFilledWhenFirstShown_data()
{
    QTest::addColumn<QString>("objectName");
    // Panes of a size that needs no pane to know wait; the others are built
    // with the window, whose layout takes their sizes.
    QTest::addColumn<bool>("waits");
    QTest::newRow("stack") << "StackDockWidget" << true;
    QTest::newRow("locals") << "LocalVariableDockWidget" << true;
    QTest::newRow("current line") << "CurrentLineDockWidget" << true;
    QTest::newRow("breakpoints") << "mBreakpointDock" << true;
    QTest::newRow("parallel stacks") << "mPSVDock" << true;
    QTest::newRow("registers") << "Registers" << true;
    QTest::newRow("gpu devices") << "mGpuDeviceDock" << true;
    QTest::newRow("watchpoints") << "mWatchpointDock" << true;
    QTest::newRow("tracepoints") << "mTracepointDock" << true;
    QTest::newRow("tracepoint output") << "mTracepointLogDock" << true;
    QTest::newRow("fortran modules") << "ModulesDockWidget" << true;
    QTest::newRow("logbook") << "mLogbookDockWidget" << true;
    QTest::newRow("raw command") << "Raw Command" << false;
    QTest::newRow("input/output") << "mIODock" << true;
    QTest::newRow("kernel progress") << "kernel Progress View" << true;
}

void TestKIVMainGUIWindow::hiddenDocksAreFilledWhenFirstShown()
{
    QFETCH(QString, objectName);
    QFETCH(bool, waits);
    KIVMainGUI logic(*MainWindow::getWindow(), nullptr);
    logic.init();
    MainWindow *window = MainWindow::getWindow();
    QDockWidget *dock = dockNamed(objectName);
    QVERIFY(dock);
    // In its place from the start, without its pane until it is first
    // shown.
    QVERIFY(window->dockWidgetArea(dock) != Qt::NoDockWidgetArea);
    QCOMPARE(waitsForItsPane(dock), waits);
    QCOMPARE(hasItsPane(dock), !waits);
    window->show();

    // What its Window menu toggle does.
    window->setDockWidgetVisible(dock, true);
    dock->raise();
    QTRY_VERIFY(hasItsPane(dock));
    QWidget *contents = dock->widget();
    // Shown again, it keeps what it has.
    window->setDockWidgetVisible(dock, false);
    window->setDockWidgetVisible(dock, true);
    QCOMPARE(dock->widget(), contents);
}

void TestKIVMainGUIWindow::restoredHiddenDockIsFilledWhenShown_data()
{
    QTest::addColumn<QString>("objectName");
    QTest::newRow("stack") << "StackDockWidget";
    QTest::newRow("locals") << "LocalVariableDockWidget";
    QTest::newRow("current line") << "CurrentLineDockWidget";
    QTest::newRow("breakpoints") << "mBreakpointDock";
    QTest::newRow("parallel stacks") << "mPSVDock";
    QTest::newRow("logbook") << "mLogbookDockWidget";
    QTest::newRow("tracepoint output") << "mTracepointLogDock";
    QTest::newRow("kernel progress") << "kernel Progress View";
    QTest::newRow("input/output") << "mIODock";
}

void TestKIVMainGUIWindow::restoredHiddenDockIsFilledWhenShown()
{
    QFETCH(QString, objectName);
    QByteArray state;
    {
        KIVMainGUI logic(*MainWindow::getWindow(), nullptr);
        logic.init();
        MainWindow *window = MainWindow::getWindow();
        window->show();
        window->setDockWidgetVisible(dockNamed(objectName), false);
        state = window->saveState(310);
    }
    MainWindow::destroyWindow();

    KIVMainGUI logic(*MainWindow::getWindow(), nullptr);
    logic.init();
    MainWindow *window = MainWindow::getWindow();
    QVERIFY(window->restoreState(state, 310));
    window->show();
    QDockWidget *dock = dockNamed(objectName);
    QVERIFY(dock->isHidden());
    QCoreApplication::processEvents();
    // Hidden by the layout, it still waits.
    QVERIFY(waitsForItsPane(dock));

    window->setDockWidgetVisible(dock, true);
    dock->raise();
    QTRY_VERIFY(hasItsPane(dock));
    // The controller's view is the one the dock shows.
    QWidget *view = nullptr;
    if (objectName == QLatin1String("StackDockWidget"))
        view = logic.getStackView();
    else if (objectName == QLatin1String("LocalVariableDockWidget"))
        view = logic.getLocalsView();
    else if (objectName == QLatin1String("CurrentLineDockWidget"))
        view = logic.getCurrentLineView();
    else if (objectName == QLatin1String("mBreakpointDock"))
        view = logic.breakpointView(SimpleBreakpoint::BREAKPOINT);
    else if (objectName == QLatin1String("mLogbookDockWidget"))
        view = logic.getLogbookView()->getLogbookWidget();
    else if (objectName == QLatin1String("mTracepointLogDock"))
        view = dock->findChild<TracepointLogView *>();
    else if (objectName == QLatin1String("kernel Progress View"))
        view = logic.getKernelProgressView()->table();
    else if (objectName == QLatin1String("mIODock"))
        view = logic.getOutputView();
    else
        view = logic.getParallelStackView();
    QVERIFY(view);
    QVERIFY(dock->isAncestorOf(view) || dock->widget() == view);
}

void TestKIVMainGUIWindow::waitingDocksAreFilledBeforeASession_data()
{
    QTest::addColumn<bool>("sessionStarts");
    QTest::newRow("the window is up") << false;
    QTest::newRow("a session starts") << true;
}

void TestKIVMainGUIWindow::waitingDocksAreFilledBeforeASession()
{
    QFETCH(bool, sessionStarts);
    KIVMainGUI logic(*MainWindow::getWindow(), nullptr);
    logic.init();
    QStringList waiting;
    for (const char *name : {"StackDockWidget", "LocalVariableDockWidget", "CurrentLineDockWidget",
                             "mBreakpointDock", "mPSVDock", "mLogbookDockWidget"})
        waiting << QLatin1String(name);
    for (const QString &name : qAsConst(waiting))
        QVERIFY2(waitsForItsPane(dockNamed(name)), qPrintable(name));
    // Once the window is up (the start-up's call) or as a session starts,
    // every one of them is filled, hidden or not; the seldom-used docks
    // still wait.
    MainWindow::getWindow()->hideDockWidgets();
    if (sessionStarts)
        emit logic.sessionInitiating();
    else
        logic.windowFirstShown();
    QList<QWidget *> contents;
    for (const QString &name : qAsConst(waiting)) {
        QVERIFY2(hasItsPane(dockNamed(name)), qPrintable(name));
        contents << dockNamed(name)->widget();
    }
    QVERIFY(waitsForItsPane(dockNamed(QStringLiteral("Registers"))));
    QVERIFY(waitsForItsPane(dockNamed(QStringLiteral("mWatchpointDock"))));
    // Built once: the other way finds them as they are.
    if (sessionStarts)
        logic.windowFirstShown();
    else
        emit logic.sessionInitiating();
    for (int i = 0; i < waiting.size(); ++i)
        QCOMPARE(dockNamed(waiting.at(i))->widget(), contents.at(i));
}

void TestKIVMainGUIWindow::gettersFillTheirDocks()
{
    KIVMainGUI logic(*MainWindow::getWindow(), nullptr);
    logic.init();
    QDockWidget *registers = dockNamed(QStringLiteral("Registers"));
    QDockWidget *devices = dockNamed(QStringLiteral("mGpuDeviceDock"));
    QDockWidget *modules = dockNamed(QStringLiteral("ModulesDockWidget"));
    QVERIFY(registers && devices && modules);
    QVERIFY(waitsForItsPane(registers) && waitsForItsPane(devices) && waitsForItsPane(modules));

    KIVRegistersView *view = logic.getRegistersView();
    QVERIFY(view);
    QCOMPARE(logic.getRegistersView(), view);
    QVERIFY(registers->isAncestorOf(view));
    GpuDeviceView *deviceView = logic.getGpuDeviceView();
    QVERIFY(deviceView);
    QCOMPARE(devices->widget(), deviceView);
    unsigned int generation = 1;
    QVERIFY(logic.getFortranModulesCurrentGeneration(generation));
    QVERIFY(hasItsPane(modules));
    // A hidden dock stays hidden.
    QVERIFY(registers->isHidden());
    QVERIFY(modules->isHidden());
}

void TestKIVMainGUIWindow::lateLogbookLogsTheSession_data()
{
    QTest::addColumn<QString>("builtBy");
    QTest::newRow("the first frame") << "frame";
    QTest::newRow("a session starting") << "session";
    QTest::newRow("its getter") << "getter";
}

void TestKIVMainGUIWindow::lateLogbookLogsTheSession()
{
    QFETCH(QString, builtBy);
    KIVMainGUI logic(*MainWindow::getWindow(), nullptr);
    logic.init();
    QDockWidget *dock = dockNamed(QStringLiteral("mLogbookDockWidget"));
    QVERIFY(dock);
    QVERIFY(waitsForItsPane(dock));
    OfflineSupport *offline = Singleton<OfflineSupport>::instance();
    const int logs = offline->logs().size();

    if (builtBy == QLatin1String("frame"))
        logic.windowFirstShown();
    else if (builtBy == QLatin1String("session"))
        emit logic.sessionInitiating();
    LogbookView *view = logic.getLogbookView();
    QVERIFY(view);
    QCOMPARE(dock->widget(), view->getLogbookWidget());
    // Registered once, as the eager one was, it shows what the session logs.
    QCOMPARE(offline->logs().size(), logs + 1);
    QVERIFY(offline->logs().contains(view));
    CompactSet<int> ranks;
    ranks.insertRange(Range<int>(0, 4));
    LogMessage::create(LogMessage::ProgressPlay, QStringLiteral("Play"), ranks).log();
    QTreeWidget *tree = view->getLogbookWidget()->tree();
    QCOMPARE(tree->findItems(QStringLiteral("Play"), Qt::MatchContains | Qt::MatchRecursive, 3)
                 .size(),
             1);
    // Built once: the other ways find it as it is.
    logic.windowFirstShown();
    emit logic.sessionInitiating();
    QCOMPARE(logic.getLogbookView(), view);
    QCOMPARE(offline->logs().size(), logs + 1);
}

void TestKIVMainGUIWindow::lateViewsShowThePointsMadeBefore()
{
    KIVMainGUI logic(*MainWindow::getWindow(), nullptr);
    logic.init();
    BreakpointModel *model = logic.getBreakpointModel();
    Breakpoint *watchpoint = Breakpoint::createWatchpoint(
            SimpleBreakpoint::READ_WRITE, QStringLiteral("x"), QString(), QStringLiteral("main"),
            LanguageC, true);
    model->addBreakpoint(watchpoint, false);
    Breakpoint *tracepoint = Breakpoint::createTracepoint(QStringLiteral("solver.c"), 7, QString(),
                                                          {QStringLiteral("a")}, true);
    model->addBreakpoint(tracepoint, false);
    QVERIFY(waitsForItsPane(dockNamed(QStringLiteral("mTracepointDock"))));

    // Shown from the Window menu, the tracepoints dock lists the tracepoint.
    QDockWidget *dock = dockNamed(QStringLiteral("mTracepointDock"));
    MainWindow::getWindow()->show();
    MainWindow::getWindow()->setDockWidgetVisible(dock, true);
    dock->raise();
    QTRY_VERIFY(hasItsPane(dock));
    KIVBreakpointView *breakpoints = logic.breakpointView(SimpleBreakpoint::BREAKPOINT);
    for (SimpleBreakpoint::Type type : {SimpleBreakpoint::TRACEPOINT, SimpleBreakpoint::WATCHPOINT}) {
        KIVBreakpointView *view = logic.breakpointView(type);
        QVERIFY(view);
        view->fillQueuedRows();
        breakpoints->fillQueuedRows();
        // Every view has the rows of the model, like the one made first.
        QCOMPARE(view->rowCount(), breakpoints->rowCount());
    }
    QVERIFY(logic.breakpointView(SimpleBreakpoint::TRACEPOINT)->getRow(tracepoint) >= 0);
    QVERIFY(logic.breakpointView(SimpleBreakpoint::WATCHPOINT)->getRow(watchpoint) >= 0);
}

void TestKIVMainGUIWindow::lateTracepointTableShowsTheLog()
{
    KIVMainGUI logic(*MainWindow::getWindow(), nullptr);
    logic.init();
    QDockWidget *dock = dockNamed(QStringLiteral("mTracepointLogDock"));
    QVERIFY(dock);
    QVERIFY(waitsForItsPane(dock));
    QVERIFY(!dock->findChild<TracepointLogView *>());
    // The log gathers hits before its table is made.
    QVERIFY(logic.getTracepointLogModel());
    QSortFilterProxyModel *filtered = logic.getTracepointLogModel()->textFilter();
    QVERIFY(filtered);

    MainWindow::getWindow()->show();
    MainWindow::getWindow()->setDockWidgetVisible(dock, true);
    dock->raise();
    QTRY_VERIFY(hasItsPane(dock));
    auto *table = dock->findChild<TracepointLogView *>();
    QVERIFY(table);
    // The table shows the filtered log, under the filter line.
    QCOMPARE(table->model(), filtered);
    QVERIFY(dock->findChild<QLineEdit *>());
    QCOMPARE(dock->findChildren<TracepointLogView *>().size(), 1);
}

void TestKIVMainGUIWindow::groupListFollowsTheSessionsGroups()
{
    StartedLogic logic(*MainWindow::getWindow(), nullptr);
    logic.init();
    logic.setStarted(true);
    new VProcessGroup(QStringLiteral("All"), QColor());
    auto *workers = new VProcessGroup(QStringLiteral("Workers"), QColor());
    new VProcessGroup(QStringLiteral("Odd"), QColor());
    VProcessGroup::setCurrent(workers);

    logic.updateListOfGroups();
    QComboBox *selector = logic.getGroupDockWindow()->groupSelector();
    QMenu *menu = logic.getGroupDockWindow()->groupMenu();
    QCOMPARE(selector->count(), 3);
    QCOMPARE(selector->currentText(), QStringLiteral("Workers"));
    const QList<QAction *> actions = menu->actions();
    QCOMPARE(actions.size(), 3);
    QCOMPARE(actions.at(1)->text(), QStringLiteral("Workers"));
    QVERIFY(actions.at(1)->isChecked());
    QVERIFY(!actions.at(0)->isChecked());

    // Again, as after a rename: the old entries go, and only one is checked.
    VProcessGroup::setCurrent(VProcessGroup::getVProcessGroup(2));
    logic.updateListOfGroups();
    QCOMPARE(menu->actions().size(), 3);
    QCOMPARE(selector->currentIndex(), 2);
    int checked = 0;
    for (QAction *action : menu->actions())
        checked += action->isChecked() ? 1 : 0;
    QCOMPARE(checked, 1);
    QVERIFY(menu->actions().at(2)->isChecked());
}

void TestKIVMainGUIWindow::groupListWaitsForTheSession()
{
    StartedLogic logic(*MainWindow::getWindow(), nullptr);
    logic.init();
    new VProcessGroup(QStringLiteral("All"), QColor());
    logic.updateListOfGroups();
    QCOMPARE(logic.getGroupDockWindow()->groupSelector()->count(), 0);
}

void TestKIVMainGUIWindow::framesStopAtBothEnds()
{
    StartedLogic logic(*MainWindow::getWindow(), nullptr);
    logic.init();
    StackArgsListView *stack = logic.getStackView();
    const std::unique_ptr<StackResponse> frames = stackOfDepth(3);
    stack->update(frames.get());
    QCOMPARE(stack->itemCount(), 3);
    stack->setCurrentItemByIndex(0);

    // Without a running session nothing moves.
    logic.upFrame();
    QCOMPARE(stack->getSelectedFrameNumber(), 0);

    logic.setStarted(true);
    logic.downFrame();
    QCOMPARE(stack->getSelectedFrameNumber(), 0);
    logic.upFrame();
    logic.upFrame();
    QCOMPARE(stack->getSelectedFrameNumber(), 2);
    logic.upFrame();
    QCOMPARE(stack->getSelectedFrameNumber(), 2);
    logic.downFrame();
    QCOMPARE(stack->getSelectedFrameNumber(), 1);
    logic.bottomFrame();
    QCOMPARE(stack->getSelectedFrameNumber(), 0);
}

void TestKIVMainGUIWindow::lateDocksKeepTheDefaultLayout()
{
    const ShownLayout late = shownDefaultLayout(false);
    const ShownLayout atOnce = shownDefaultLayout(true);
    QVERIFY(late.waited);
    QVERIFY(atOnce.allBuilt);
    QVERIFY(!atOnce.state.isEmpty());
    // The layout saved as the default, which resetting the layout restores,
    // and the docks' places as shown.
    QCOMPARE(late.state, atOnce.state);
    QCOMPARE(late.geometries, atOnce.geometries);
    // A shown dock filled on its showing looks as one filled at once.
    QVERIFY(!atOnce.locals.isNull());
    QCOMPARE(late.locals, atOnce.locals);
}

void TestKIVMainGUIWindow::savedLayoutRestoresTheSame_data()
{
    QTest::addColumn<QString>("dock");
    // What the user did with the dock before the window saved its layout:
    // "shown", "closed", or moved to the "left", "right" or "top" area.
    QTest::addColumn<QString>("change");
    QTest::newRow("registers shown") << "Registers" << "shown";
    QTest::newRow("raw command shown") << "Raw Command" << "shown";
    QTest::newRow("fortran modules shown") << "ModulesDockWidget" << "shown";
    QTest::newRow("logbook closed") << "mLogbookDockWidget" << "closed";
    QTest::newRow("input/output closed") << "mIODock" << "closed";
    QTest::newRow("evaluate on the right") << "mEvaluateDock" << "right";
    QTest::newRow("kernel progress on the left") << "kernel Progress View" << "left";
    QTest::newRow("tracepoint output on the right") << "mTracepointLogDock" << "right";
    QTest::newRow("parallel stacks on the top") << "mPSVDock" << "top";
    QTest::newRow("locals on the left") << "LocalVariableDockWidget" << "left";
}

void TestKIVMainGUIWindow::savedLayoutRestoresTheSame()
{
    QFETCH(QString, dock);
    QFETCH(QString, change);
    const QByteArray saved = savedLayout(dock, change);
    QVERIFY(!saved.isEmpty());
    const ShownLayout late = shownDefaultLayout(false, saved);
    const ShownLayout atOnce = shownDefaultLayout(true, saved);
    QVERIFY(late.waited);
    QVERIFY(atOnce.allBuilt);
    // Restored at start-up, it is the same layout, and the docks stand
    // where a window with every pane built at once puts them.
    QCOMPARE(late.state, atOnce.state);
    QCOMPARE(late.geometries, atOnce.geometries);
    QVERIFY(!late.geometries.isEmpty());
    // The restored layout is not the default one.
    QVERIFY(late.state != shownDefaultLayout(true).state);
}

void TestKIVMainGUIWindow::savedDocksShowPastTheWelcomePage_data()
{
    QTest::addColumn<QString>("dock");
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("shown");
    // Docks the window makes hidden, and ones it makes shown.
    QTest::newRow("registers shown") << "Registers" << "shown" << true;
    QTest::newRow("raw command shown") << "Raw Command" << "shown" << true;
    QTest::newRow("fortran modules shown") << "ModulesDockWidget" << "shown" << true;
    QTest::newRow("logbook closed") << "mLogbookDockWidget" << "closed" << false;
    QTest::newRow("input/output closed") << "mIODock" << "closed" << false;
    QTest::newRow("evaluate closed") << "mEvaluateDock" << "closed" << false;
    QTest::newRow("locals on the left") << "LocalVariableDockWidget" << "left" << true;
}

void TestKIVMainGUIWindow::savedDocksShowPastTheWelcomePage()
{
    QFETCH(QString, dock);
    QFETCH(QString, change);
    QFETCH(bool, shown);
    const QByteArray saved = savedLayout(dock, change);
    QVERIFY(!saved.isEmpty());
    // The welcome page hides every dock; the session then finds the ones
    // the user left shown, and not the ones the user closed.
    const QStringList closed = closedPastTheWelcomePage(saved);
    QCOMPARE(closed.contains(dock), !shown);
    // The others are as the window made them: the registers closed, the
    // parallel stacks shown.
    QCOMPARE(closed.contains(QStringLiteral("Registers")), dock != QLatin1String("Registers"));
    QVERIFY(!closed.contains(QStringLiteral("mPSVDock")));
}

void TestKIVMainGUIWindow::docksMadeOnceShownKeepTheWindow_data()
{
    QTest::addColumn<QString>("dock");
    QTest::addColumn<QString>("change");
    QTest::newRow("default layout") << QString() << QString();
    QTest::newRow("registers shown") << "Registers" << "shown";
    QTest::newRow("logbook closed") << "mLogbookDockWidget" << "closed";
    QTest::newRow("evaluate on the right") << "mEvaluateDock" << "right";
    QTest::newRow("parallel stacks on the top") << "mPSVDock" << "top";
    QTest::newRow("process controls on the left") << "GroupDockWindow" << "left";
}

void TestKIVMainGUIWindow::docksMadeOnceShownKeepTheWindow()
{
    QFETCH(QString, dock);
    QFETCH(QString, change);
    QStringList savedPlaces;
    const QByteArray saved
            = dock.isEmpty() ? QByteArray() : savedLayout(dock, change, &savedPlaces);
    QVERIFY(dock.isEmpty() || !saved.isEmpty());
    const StartedWindow atOnce = startedWindow(false, saved);
    const StartedWindow late = startedWindow(true, saved);
    QVERIFY(atOnce.shown);
    QVERIFY(late.shown);
    // The late docks wait for the first show; the process controls do not.
    QCOMPARE(atOnce.docksBefore, atOnce.docksAfter);
    QVERIFY(late.docksBefore < late.docksAfter);
    QCOMPARE(late.docksAfter, atOnce.docksAfter);
    // Meanwhile, and as they are made, the welcome page is all there is.
    QCOMPARE(late.visibleOnWelcome, 0);
    QCOMPARE(atOnce.visibleOnWelcome, 0);
    // Once the late docks are made, the window looks as one made with them.
    // On a screen smaller than the docks need (this one), both grow to the
    // docks' least size; the late one to that of the default layout until
    // the docks show.
    QCOMPARE(atOnce.welcomeAfter, atOnce.welcomeBefore);
    if (saved.isEmpty())
        QCOMPARE(late.welcomeAfter, atOnce.welcomeBefore);
    QCOMPARE(late.windowMenu, atOnce.windowMenu);
    // The session finds the layout and the docks' places as made at once.
    QCOMPARE(late.state, atOnce.state);
    QCOMPARE(late.geometries, atOnce.geometries);
    QVERIFY(!late.geometries.isEmpty());
    // Resetting the layout puts the docks back where the window first
    // shows them.
    if (saved.isEmpty())
        QCOMPARE(late.resetGeometries, late.geometries);
    // The saved layout's shown and closed docks are so once the welcome
    // page goes.
    const QString unseen = dock + QStringLiteral(" unseen");
    if (change == QLatin1String("shown"))
        QVERIFY(!late.geometries.contains(unseen));
    if (change == QLatin1String("closed"))
        QVERIFY(late.geometries.contains(unseen));
    // The changed dock stands where the user left it, whenever the window
    // lays it out: hidden behind the welcome page and shown again, it is
    // given back its room.
    if (!dock.isEmpty()) {
        const QStringList place = savedPlaces.filter(QRegularExpression(
                QStringLiteral("^%1 ").arg(QRegularExpression::escape(dock))));
        QCOMPARE(place.size(), 1);
        QVERIFY2(atOnce.geometries.contains(place.first()),
                 qPrintable(atOnce.geometries.join(QLatin1Char('|'))));
        QVERIFY2(late.geometries.contains(place.first()),
                 qPrintable(late.geometries.join(QLatin1Char('|'))));
    }
}

void TestKIVMainGUIWindow::lateDocksAreMadeBeforeTheyAreNeeded_data()
{
    // What comes before the window's first show was handled.
    QTest::addColumn<QString>("need");
    QTest::newRow("start-up action") << "action";
    QTest::newRow("welcome page left") << "session";
    QTest::newRow("window closed") << "close";
    QTest::newRow("no start-up action") << "nothing";
}

void TestKIVMainGUIWindow::lateDocksAreMadeBeforeTheyAreNeeded()
{
    QFETCH(QString, need);
    MainGUI::setDocksAfterFirstShow(true);
    WindowFixture window(true, true);
    MainGUI::setDocksAfterFirstShow(false);
    WindowLogic &logic = *window.logic;
    QVERIFY(!dockNamed(QStringLiteral("LocalVariableDockWidget")));
    QVERIFY(dockNamed(QStringLiteral("GroupDockWindow")));
    if (need == QLatin1String("action")) {
        // The action runs queued, after the start-up emitted; it finds
        // every dock.
        bool found = false;
        QObject receiver;
        QObject::connect(&logic, &MainGUI::toolStartupOnce, &receiver,
                         [&found] { found = dockNamed(QStringLiteral("mEvaluateDock")); },
                         Qt::QueuedConnection);
        logic.emitToolStartupOnce();
        QVERIFY(dockNamed(QStringLiteral("mEvaluateDock")));
        QTRY_VERIFY(found);
    } else if (need == QLatin1String("session")) {
        logic.hideWelcomePage();
        QDockWidget *locals = dockNamed(QStringLiteral("LocalVariableDockWidget"));
        QVERIFY(locals);
        QVERIFY(!locals->isHidden());
    } else if (need == QLatin1String("nothing")) {
        // The start-up emits whether or not an action waits: without one
        // the docks still wait for the first show.
        logic.emitToolStartupOnce();
        QCoreApplication::processEvents();
        QVERIFY(!dockNamed(QStringLiteral("mEvaluateDock")));
        return;
    } else {
        QVERIFY(logic.onMainWindowAboutToClose());
        QVERIFY(dockNamed(QStringLiteral("Raw Command")));
    }
    // Made once: the first show later makes no second set.
    const int docks = MainWindow::getWindow()
                              ->findChildren<QDockWidget *>(QString(), Qt::FindDirectChildrenOnly)
                              .size();
    logic.windowFirstShown();
    QCOMPARE(MainWindow::getWindow()
                     ->findChildren<QDockWidget *>(QString(), Qt::FindDirectChildrenOnly)
                     .size(),
             docks);
}

void TestKIVMainGUIWindow::closedOnTheWelcomePageKeepsTheLayout_data()
{
    QTest::addColumn<bool>("late");
    QTest::newRow("docks made at once") << false;
    QTest::newRow("docks made once shown") << true;
}

void TestKIVMainGUIWindow::closedOnTheWelcomePageKeepsTheLayout()
{
    QFETCH(bool, late);
    const QByteArray saved = savedLayout(QStringLiteral("Registers"), QStringLiteral("shown"));
    QVERIFY(!saved.isEmpty());
    // Started on the saved layout and closed from the welcome page, the
    // window saves that layout again, not the default one.
    QByteArray closedWith;
    {
        StartedFixture started(late, saved);
        QVERIFY(started.exposed);
        WindowLogic &logic = *started.window->logic;
        logic.windowFirstShown();
        QVERIFY(logic.onMainWindowAboutToClose());
        closedWith = QByteArray::fromPercentEncoding(
                started.window->config->getDockWindows().toLatin1(), '%');
    }
    QVERIFY(!closedWith.isEmpty());
    QCOMPARE(closedPastTheWelcomePage(closedWith).contains(QStringLiteral("Registers")), false);
}

QTEST_MAIN(TestKIVMainGUIWindow)
#include "tst_kivmainguiwindow.moc"
