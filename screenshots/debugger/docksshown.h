#pragma once

#include "common/mainwindow/maingui.h"
#include "common/mainwindow/mainwindow.h"
#include "screenshots/debugger/windowback.h"
#include "screenshots/screenshots.h"

#include <QDockWidget>
#include <QPointer>
#include <QSize>
#include <QVector>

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
        if (MainWindow *window = MainWindow::getWindow()) {
            for (QDockWidget *dock : window->findChildren<QDockWidget *>())
                mLimits.append({dock, dock->minimumSize(), dock->maximumSize()});
        }
        mGui->hideWelcomePage();
        // Laid out before the scene measures them.
        Screenshots::settleEvents();
    }
    ~DocksShown()
    {
        if (!mWelcome || !mGui)
            return;
        mGui->showWelcomePage();
        for (const Limits &limits : qAsConst(mLimits)) {
            if (limits.dock) {
                limits.dock->setMinimumSize(limits.minimum);
                limits.dock->setMaximumSize(limits.maximum);
            }
        }
    }
    DocksShown(const DocksShown &) = delete;
    DocksShown &operator=(const DocksShown &) = delete;

private:
    struct Limits
    {
        QPointer<QDockWidget> dock;
        QSize minimum;
        QSize maximum;
    };
    QPointer<MainGUI> mGui;
    const bool mWelcome;
    QVector<Limits> mLimits;
    // Given back after the page, which hides the docks again.
    WindowBack mBack;
};
