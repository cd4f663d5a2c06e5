#pragma once

// The shared main-window logic over a session that a benchmark made; it
// leaves the session to the benchmark and ignores requests to kill it.

#include "common/mainwindow/maingui.h"
#include "common/mainwindow/mainwindow.h"
#include "debugger/session/vsystem2.h"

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
