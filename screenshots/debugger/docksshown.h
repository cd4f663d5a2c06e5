#pragma once

#include "common/mainwindow/maingui.h"
#include "common/mainwindow/mainwindow.h"
#include "screenshots/debugger/windowback.h"
#include "screenshots/screenshots.h"

#include <QDockWidget>
#include <QPointer>
#include <QSize>
#include <QVariant>

// The docks as a session shows them, for a scene that pictures one: a run
// for pictures starts on the welcome page, which hides the docks, so the
// page gives way to them. The page comes back when the scene ends, and the
// window gets its size, its docks' places and the limits the docks' layouts
// set as they were first shown back, so that the next scene starts in the
// window this one did.
class DocksShown
{
public:
    explicit DocksShown(MainGUI *gui)
        : mGui(gui)
        , mWelcome(gui && gui->isWelcomePageShowing())
        , mBack(mWelcome ? MainWindow::getWindow() : nullptr)
    {
        if (!mWelcome)
            return;
        mGui->hideWelcomePage();
        // Laid out before the scene measures them.
        Screenshots::settleEvents();
        // In the places the docks took when the page first gave way to
        // them: the page keeps the places an earlier scene left them in,
        // which its fitting and its limits moved, and a later scene would
        // picture them there. Put in place the first time too: a window
        // that grows shares the new room out by its docks' places once
        // they are set, by their size hints before.
        if (MainWindow *window = MainWindow::getWindow()) {
            if (!window->property(FirstPlaces).isValid())
                window->setProperty(FirstPlaces, window->saveState());
            window->restoreState(window->property(FirstPlaces).toByteArray());
            Screenshots::settleEvents();
        }
    }
    ~DocksShown()
    {
        if (!mWelcome || !mGui)
            return;
        mGui->showWelcomePage();
    }
    DocksShown(const DocksShown &) = delete;
    DocksShown &operator=(const DocksShown &) = delete;

private:
    // The window's property that keeps the docks' first places.
    static constexpr const char *FirstPlaces = "strixScreenshotsFirstDockPlaces";

    QPointer<MainGUI> mGui;
    const bool mWelcome;
    // Given back after the page, which hides the docks again: with the
    // limits the docks' layouts set as they were first shown.
    WindowBack mBack;
};
