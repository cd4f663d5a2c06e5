#pragma once

#include "profiler/mainwindow/lummaingui.h"

#include <QByteArray>
#include <QDockWidget>
#include <QLayout>
#include <QMainWindow>
#include <QPointer>

#include <algorithm>

// Gives the main window its docks back as they were when it goes out of
// scope: where each sits, its size, whether it is shown and which tab of a
// group is in front. A scene raises, hides and sizes docks for its picture
// only, and the next scene's picture must not depend on it. A window that
// showed no dock (its welcome page) and now explores a profile the scene
// loaded gets the layout that load gave it: hidden docks over a shown
// profile would be a window no user meets.
class WindowLayoutBack
{
public:
    WindowLayoutBack(QMainWindow *window, LUMMainGUI *gui)
        : mWindow(window)
        , mGui(gui)
        , mState(window ? window->saveState() : QByteArray())
        , mWelcome(gui && !shownDocks(window))
    {
    }
    ~WindowLayoutBack()
    {
        if (!mWindow || mState.isEmpty())
            return;
        const QByteArray explored = mWelcome && mGui && !mGui->isWelcomePageShowing()
                ? mGui->exploreWindowState()
                : QByteArray();
        if (explored.isEmpty() || !mWindow->restoreState(explored, exploredVersion))
            mWindow->restoreState(mState);
        if (QLayout *layout = mWindow->layout())
            layout->activate();
    }
    WindowLayoutBack(const WindowLayoutBack &) = delete;
    WindowLayoutBack &operator=(const WindowLayoutBack &) = delete;

private:
    // The version the window's explore phase saves its layout with.
    static constexpr int exploredVersion = 100;
    // Whether any dock shows: none at the welcome page (nor before the
    // window has shown anything).
    static bool shownDocks(const QMainWindow *window)
    {
        if (!window)
            return false;
        const QList<QDockWidget *> docks = window->findChildren<QDockWidget *>();
        return std::any_of(docks.cbegin(), docks.cend(),
                           [window](const QDockWidget *dock) { return dock->isVisibleTo(window); });
    }

    QPointer<QMainWindow> mWindow;
    QPointer<LUMMainGUI> mGui;
    QByteArray mState;
    bool mWelcome;
};
