/*
 * Keeps one main window whose docks and tool bars can be hidden together and brought back as they
 * were wanted. Two maps hold the wanted visibility per widget: the methods that add widgets
 * connect their signals, and the slots write later changes into the maps. While mDocksHidden is
 * set the slots ignore changes and the setters only record. hideDockWidgets() saves the layout
 * before hiding; showDockWidgets() restores it, applies the maps and only then lifts the flag.
 * clear() empties the window for reuse, and closeEvent() lets a receiver of aboutToClose() refuse.
 */
#include "common/mainwindow/mainwindow.h"

#include "common/widgets/toplevelwindow.h"

#include "common/startup/branding.h"

#include <QCloseEvent>
#include <QDockWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QSizeGrip>
#include <QStatusBar>
#include <QToolBar>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

// The version of the layout kept while the docks are hidden; never stored.
constexpr int kLayoutWhileHiddenVersion = 0;

// The one instance; guarded, so that a window closed and deleted by Qt is
// not deleted again and reads as null afterwards.
QPointer<MainWindow> &theWindow()
{
    static QPointer<MainWindow> sWindow;
    return sWindow;
}

// The folders below the shell reach the window through TopLevelWindow; linking
// the shell is what gives them one, made on first use as getWindow() does.
const bool sProviderSet = [] {
    TopLevelWindow::setProvider([]() -> QWidget * { return MainWindow::getWindow(); });
    return true;
}();

} // namespace

MainWindow::MainWindow()
{
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(QLatin1String(Branding::SuiteName));
    mMenuBar = new QMenuBar;
    setMenuBar(mMenuBar);
}

// Both searches are needed: a widget that was added but has not yet changed visibility has no map
// entry, and one moved to another parent is found only through its entry.
MainWindow::~MainWindow()
{
    // The children go after this part of the window: their last visibility
    // changes and destruction must not reach it.
    const QList<QWidget *> tracked = findChildren<QWidget *>();
    for (QWidget *widget : tracked) {
        if (qobject_cast<QDockWidget *>(widget) || qobject_cast<QToolBar *>(widget))
            disconnect(widget, nullptr, this, nullptr);
    }
    for (auto it = mDockVisibility.cbegin(); it != mDockVisibility.cend(); ++it)
        disconnect(it.key(), nullptr, this, nullptr);
    for (auto it = mToolBarVisibility.cbegin(); it != mToolBarVisibility.cend(); ++it)
        disconnect(it.key(), nullptr, this, nullptr);
}

MainWindow *MainWindow::getWindow()
{
    QPointer<MainWindow> &window = theWindow();
    if (!window)
        window = new MainWindow;
    return window;
}

void MainWindow::destroyWindow()
{
    delete theWindow().data();
}

// A 1920 x 1080 screen with a small base gives 1440 x 810; a 1000 x 700 screen gives 750 x 525,
// raised to 900 x 600. Without a screen, sizeHint() passes QSize(), which is -1 x -1, so the
// minimum wins as well.
QSize MainWindow::defaultSize(const QSize &base, const QSize &screen)
{
    const int w = int(std::lround(0.75 * screen.width()));
    const int h = int(std::lround(0.75 * screen.height()));
    return QSize(std::max({base.width(), 900, w}), std::max({base.height(), 600, h}));
}

QSize MainWindow::sizeHint() const
{
    const QScreen *screen = this->screen();
    const QSize screenSize = screen ? screen->geometry().size() : QSize();
    return defaultSize(QMainWindow::sizeHint(), screenSize);
}

// May be called any number of times for one dock, since Qt::UniqueConnection drops repeats. It
// makes no map entry; that comes with the first visibility change, a setter or one of the
// whole-window methods.
void MainWindow::trackDock(QDockWidget *dock)
{
    if (!dock)
        return;
    connect(dock, &QDockWidget::visibilityChanged, this, &MainWindow::dockWidgetVisibilityChanged,
            Qt::UniqueConnection);
    connect(dock, &QObject::destroyed, this, &MainWindow::dockWidgetDestroyed,
            Qt::UniqueConnection);
}

void MainWindow::trackToolBar(QToolBar *toolBar)
{
    if (!toolBar)
        return;
    connect(toolBar, &QToolBar::visibilityChanged, this, &MainWindow::toolBarVisibilityChanged,
            Qt::UniqueConnection);
    connect(toolBar, &QObject::destroyed, this, &MainWindow::toolBarDestroyed,
            Qt::UniqueConnection);
}

// The QMainWindow method of this name is not virtual, so a call through a QMainWindow pointer
// bypasses the tracking; hideDockWidgets() catches up on such docks. Tracking comes first so that
// a visibility change caused by the insertion is already noticed.
void MainWindow::addDockWidget(Qt::DockWidgetArea area, QDockWidget *dock)
{
    trackDock(dock);
    QMainWindow::addDockWidget(area, dock);
}

void MainWindow::addDockWidget(Qt::DockWidgetArea area, QDockWidget *dock,
                               Qt::Orientation orientation)
{
    trackDock(dock);
    QMainWindow::addDockWidget(area, dock, orientation);
}

void MainWindow::splitDockWidget(QDockWidget *first, QDockWidget *second,
                                 Qt::Orientation orientation)
{
    trackDock(second);
    QMainWindow::splitDockWidget(first, second, orientation);
}

void MainWindow::tabifyDockWidget(QDockWidget *first, QDockWidget *second)
{
    trackDock(second);
    QMainWindow::tabifyDockWidget(first, second);
}

void MainWindow::addToolBar(Qt::ToolBarArea area, QToolBar *toolBar)
{
    trackToolBar(toolBar);
    QMainWindow::addToolBar(area, toolBar);
}

void MainWindow::addToolBar(QToolBar *toolBar)
{
    trackToolBar(toolBar);
    QMainWindow::addToolBar(toolBar);
}

QToolBar *MainWindow::addToolBar(const QString &title)
{
    // The base class creates the tool bar here, so tracking can only follow.
    QToolBar *toolBar = QMainWindow::addToolBar(title);
    trackToolBar(toolBar);
    return toolBar;
}

void MainWindow::insertToolBar(QToolBar *before, QToolBar *toolBar)
{
    trackToolBar(toolBar);
    QMainWindow::insertToolBar(before, toolBar);
}

void MainWindow::setDockWidgetVisible(QDockWidget *dock, bool visible)
{
    if (!dock)
        return;
    trackDock(dock);
    // Recorded before it is applied: with everything hidden, a call with false changes only this
    // entry, and the dock then stays closed when showDockWidgets() runs.
    mDockVisibility[dock] = visible;
    if (!mDocksHidden)
        dock->setVisible(visible);
}

void MainWindow::setToolBarVisible(QToolBar *toolBar, bool visible)
{
    if (!toolBar)
        return;
    trackToolBar(toolBar);
    mToolBarVisibility[toolBar] = visible;
    if (!mDocksHidden)
        toolBar->setVisible(visible);
}

void MainWindow::hideDockWidgets()
{
    // Set before the first hide(), or the slots would record each dock as unwanted.
    mDocksHidden = true;
    const QList<QDockWidget *> docks = findChildren<QDockWidget *>();
    // Taken only from a window laid out for the screen with docks showing:
    // hiding them again takes nothing new, and a window not shown yet has
    // no places of its own to keep.
    if (isVisible()
        && std::any_of(docks.cbegin(), docks.cend(),
                       [this](const QDockWidget *dock) { return dock->isVisibleTo(this); }))
        mLayoutWhileHidden = saveState(kLayoutWhileHiddenVersion);
    for (QDockWidget *dock : docks) {
        trackDock(dock);
        // An existing entry stays, so a dock closed earlier remains unwanted and a second call
        // changes nothing; a dock without an entry counts as wanted.
        if (!mDockVisibility.contains(dock))
            mDockVisibility.insert(dock, true);
        dock->hide();
    }
    const QList<QToolBar *> toolBars = findChildren<QToolBar *>();
    for (QToolBar *toolBar : toolBars) {
        trackToolBar(toolBar);
        if (!mToolBarVisibility.contains(toolBar))
            mToolBarVisibility.insert(toolBar, true);
        toolBar->hide();
    }
}

void MainWindow::showDockWidgets()
{
    // The places first, then the docks wanted now: one may have been closed
    // or asked for while all were hidden.
    if (!mLayoutWhileHidden.isEmpty())
        restoreState(std::exchange(mLayoutWhileHidden, QByteArray()), kLayoutWhileHiddenVersion);
    showWantedDockWidgets();
    // Lifted last, because restoring and showing send visibility signals that must not overwrite
    // the wanted values.
    mDocksHidden = false;
}

void MainWindow::showWantedDockWidgets()
{
    // Copies: showing a widget may destroy another (its destroyed() signal
    // then edits the maps).
    const QMap<QObject *, bool> docks = mDockVisibility;
    for (auto it = docks.cbegin(); it != docks.cend(); ++it) {
        if (mDockVisibility.contains(it.key()))
            static_cast<QWidget *>(it.key())->setVisible(it.value());
    }
    const QMap<QObject *, bool> toolBars = mToolBarVisibility;
    for (auto it = toolBars.cbegin(); it != toolBars.cend(); ++it) {
        if (mToolBarVisibility.contains(it.key()))
            static_cast<QWidget *>(it.key())->setVisible(it.value());
    }
}

// Must run before hideDockWidgets(); after it every dock would read as closed. isVisibleTo() also
// answers for a window not shown yet.
void MainWindow::wantDocksAsLaidOut()
{
    const QList<QDockWidget *> docks = findChildren<QDockWidget *>(QString(),
                                                                   Qt::FindDirectChildrenOnly);
    for (QDockWidget *dock : docks) {
        trackDock(dock);
        // Whether the dock shows once the window does: hidden by no one.
        mDockVisibility[dock] = dock->isVisibleTo(this);
    }
}

// Relies on sender(), so it works only when called by a signal. The argument goes unused because
// it is also false for a dock behind another tab.
void MainWindow::dockWidgetVisibilityChanged(bool)
{
    if (mDocksHidden)
        return;
    // A dock behind another tab reports invisible but is not hidden: only a
    // closed dock counts as unwanted.
    if (auto *dock = qobject_cast<QDockWidget *>(sender()))
        mDockVisibility[dock] = !dock->isHidden();
}

void MainWindow::toolBarVisibilityChanged(bool)
{
    if (mDocksHidden)
        return;
    if (auto *toolBar = qobject_cast<QToolBar *>(sender()))
        mToolBarVisibility[toolBar] = !toolBar->isHidden();
}

// By the time destroyed() is sent the QDockWidget part is gone, so the pointer serves only as a
// key.
void MainWindow::dockWidgetDestroyed(QObject *object)
{
    mDockVisibility.remove(object);
}

void MainWindow::toolBarDestroyed(QObject *object)
{
    mToolBarVisibility.remove(object);
}

void MainWindow::clear()
{
    // Deleted at once, as setMenuBar() would only schedule the old bar for later deletion.
    delete mMenuBar;
    mMenuBar = new QMenuBar;
    setMenuBar(mMenuBar);

    // Collected first, deleted afterwards. A floating dock is both a dock and a window and so is
    // listed twice, and a widget may go along with its parent; the guarded pointer then reads
    // null, and deleting null does nothing.
    std::vector<QPointer<QWidget>> doomed;
    if (QWidget *central = centralWidget())
        doomed.emplace_back(central);
    const QList<QDockWidget *> docks = findChildren<QDockWidget *>();
    for (QDockWidget *dock : docks)
        doomed.emplace_back(dock);
    const QList<QWidget *> children = findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget *child : children) {
        if (child->isWindow())
            doomed.emplace_back(child);
    }
    for (const QPointer<QWidget> &widget : doomed)
        delete widget.data();

    QStatusBar *bar = statusBar();
    bar->clearMessage();
    std::vector<QPointer<QWidget>> barWidgets;
    const QList<QWidget *> barChildren = bar->findChildren<QWidget *>(QString(),
                                                                       Qt::FindDirectChildrenOnly);
    for (QWidget *child : barChildren) {
        // The size grip belongs to the status bar itself and stays.
        if (!qobject_cast<QSizeGrip *>(child))
            barWidgets.emplace_back(child);
    }
    // Drops what the destroyed() slots have not already removed, and the saved layout, which
    // describes the old contents. mDocksHidden keeps its value, so docks set up after a clear()
    // while hidden wait for showDockWidgets().
    mDockVisibility.clear();
    mToolBarVisibility.clear();
    mLayoutWhileHidden.clear();
    for (const QPointer<QWidget> &widget : barWidgets) {
        if (widget) {
            bar->removeWidget(widget);
            delete widget.data();
        }
    }
}

void MainWindow::cancelClose()
{
    mCancelClose = true;
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // Receivers must be connected directly: a queued one would call cancelClose() after the check
    // below and so refuse the next request instead.
    emit aboutToClose();
    if (mCancelClose) {
        // Reset so that one call refuses one request.
        mCancelClose = false;
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

QMenu *MainWindow::createPopupMenu()
{
    QMenu *menu = QMainWindow::createPopupMenu();
    // The menu holds the docks' own toggle actions, so disabling an action greys out its entry.
    // The base class may return null when there is nothing to list; the loop does not touch the
    // menu, so null is passed on.
    for (auto it = mDockVisibility.cbegin(); it != mDockVisibility.cend(); ++it) {
        auto *dock = static_cast<QDockWidget *>(it.key());
        dock->toggleViewAction()->setEnabled(dock->isEnabled());
    }
    return menu;
}
