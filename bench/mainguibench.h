#pragma once

// The shared main-window logic over a session that a benchmark made; it
// leaves the session to the benchmark and ignores requests to kill it.

#include "common/mainwindow/maingui.h"
#include "common/mainwindow/mainwindow.h"
#include "debugger/session/vmaster.h"
#include "debugger/session/vprocess.h"
#include "debugger/session/vprocessgroup.h"
#include "debugger/session/vsystem2.h"

#include <memory>

class BenchLogic : public MainGUI
{
public:
    explicit BenchLogic(VSystem2 *session)
        : MainGUI(*MainWindow::getWindow(), nullptr)
    {
        mVSystem2 = session;
    }
    ~BenchLogic() override { mVSystem2 = nullptr; }
    void killSession() override { }
};

// Ends a run: the logic (of the shell or of a tool's window; one that holds
// the session lets go of it as it goes), the process groups, the session,
// the process and back-end tables and the window, each before what it
// refers to.
template <typename Logic>
void endRun(std::unique_ptr<Logic> &logic, std::unique_ptr<VSystem2> &session)
{
    logic.reset();
    VProcessGroup::destroy();
    session.reset();
    VProcess::destroy();
    VMaster::destroy();
    MainWindow::destroyWindow();
}
