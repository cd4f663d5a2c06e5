#pragma once

#include <QDockWidget>
#include <QMainWindow>
#include <QMap>
#include <QScrollArea>
#include <QToolBar>

class QMenuBar;

// The single main window both tools fill. Besides QMainWindow it keeps the
// visibility the user wants for every dock and tool bar, so that all of them
// can be hidden as a whole (welcome page) and restored exactly; it empties
// itself for a tool switch and lets the logic veto a close request.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    // Created on first use after the application object exists; start-up
    // destroys it before the application.
    static MainWindow *getWindow();
    // Deletes the window, when there is one; the next getWindow() makes a
    // new one.
    static void destroyWindow();

    ~MainWindow() override;

    QSize sizeHint() const override;
    // Three quarters of the screen, but at least 900 x 600 and at least the
    // base size hint.
    static QSize defaultSize(const QSize &base, const QSize &screen);

    void addDockWidget(Qt::DockWidgetArea area, QDockWidget *dock);
    void addDockWidget(Qt::DockWidgetArea area, QDockWidget *dock, Qt::Orientation orientation);
    void splitDockWidget(QDockWidget *first, QDockWidget *second, Qt::Orientation orientation);
    void tabifyDockWidget(QDockWidget *first, QDockWidget *second);
    void addToolBar(Qt::ToolBarArea area, QToolBar *toolBar);
    void addToolBar(QToolBar *toolBar);
    QToolBar *addToolBar(const QString &title);
    void insertToolBar(QToolBar *before, QToolBar *toolBar);

    // Records the wanted visibility and applies it unless everything is
    // hidden, in which case showDockWidgets() applies it.
    void setDockWidgetVisible(QDockWidget *dock, bool visible);
    void setToolBarVisible(QToolBar *toolBar, bool visible);
    void hideDockWidgets();
    void showDockWidgets();
    // Shows the docks and tool bars as wanted while they still count as
    // hidden, so that their changes are not taken for the user's: for
    // laying out docks the user is not to see yet.
    void showWantedDockWidgets();
    // Takes the docks the window's layout shows, and those it closes, for
    // the ones wanted: a layout restored before the docks are hidden.
    void wantDocksAsLaidOut();
    bool areDocksHidden() const { return mDocksHidden; }
    // The visibility wanted for a tracked dock or tool bar; false without
    // an entry.
    bool isDockWidgetWanted(QDockWidget *dock) const { return mDockVisibility.value(dock); }
    bool isToolBarWanted(QToolBar *toolBar) const { return mToolBarVisibility.value(toolBar); }

    // Removes the menus, the central widget, the docks, the dialogs parented
    // here and the status-bar widgets, for the next tool to fill the window.
    void clear();
    // Refuses the close request being handled (or the next one).
    void cancelClose();

    QMenu *createPopupMenu() override;

signals:
    // Emitted at the start of every close request; a receiver may call
    // cancelClose().
    void aboutToClose();

protected:
    void closeEvent(QCloseEvent *event) override;

private slots:
    void dockWidgetVisibilityChanged(bool visible);
    void toolBarVisibilityChanged(bool visible);
    void dockWidgetDestroyed(QObject *object);
    void toolBarDestroyed(QObject *object);

private:
    MainWindow();

    void trackDock(QDockWidget *dock);
    void trackToolBar(QToolBar *toolBar);

    QMenuBar *mMenuBar = nullptr;
    // Keys are compared only, never dereferenced after their destroyed()
    // signal removed them.
    QMap<QObject *, bool> mDockVisibility;
    QMap<QObject *, bool> mToolBarVisibility;
    bool mDocksHidden = false;
    bool mCancelClose = false;
    // The docks' places as they were hidden as a whole: hiding a dock gives
    // its room to its neighbours, and showing it again would not give it
    // back as it was.
    QByteArray mLayoutWhileHidden;
};
