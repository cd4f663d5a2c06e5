#pragma once

// The debugger window's logic over a session that a benchmark made, its
// docks built; it leaves the session to the benchmark.

#include "common/mainwindow/mainwindow.h"
#include "debugger/mainwindow/kivmaingui.h"
#include "debugger/session/vsystem2.h"

class KIVBenchLogic : public KIVMainGUI
{
public:
    // Whether the menu bar and the window's layout are made too, as the
    // debugger does before the window first shows.
    enum class Window { DocksOnly, WithMenusAndLayout };

    explicit KIVBenchLogic(VSystem2 *session, Window window = Window::DocksOnly)
        : KIVMainGUI(*MainWindow::getWindow(), nullptr)
    {
        init();
        if (window == Window::WithMenusAndLayout) {
            initMenuBar();
            initWindowLayout();
        }
        mVSystem2 = session;
    }
    // The session is the benchmark's.
    ~KIVBenchLogic() override { mVSystem2 = nullptr; }
    // The end of the session as the shell's kill reaches the debugger.
    void end()
    {
        mSessionStarted = false;
        sessionEnding();
    }
};
