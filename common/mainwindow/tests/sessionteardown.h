#pragma once

// The end of a test over a scripted session and the main window.

#include "common/mainwindow/mainwindow.h"
#include "debugger/session/tests/sessionfixture.h"
#include "debugger/session/vmaster.h"
#include "debugger/session/vprocess.h"
#include "debugger/session/vprocessgroup.h"

#include <memory>

// Destroys the logic, the process groups, the process listener, the session,
// the process and back-end tables and the window, each before what it
// refers to.
template<typename Logic>
void endSessionTest(std::unique_ptr<Logic> &logic, std::unique_ptr<SessionFixture> &fixture)
{
    logic.reset();
    VProcessGroup::destroy();
    VProcess::setVProcessListener(nullptr);
    fixture.reset();
    VProcess::destroy();
    VMaster::destroy();
    MainWindow::destroyWindow();
}
