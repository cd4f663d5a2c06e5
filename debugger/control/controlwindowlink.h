#pragma once

#include "debugger/session/vmaster.h"

#include <QObject>

#include <functional>

class QDialog;
class QWidget;
class SimpleBreakpoint;
class VProcess;

// What the process-control views need of the debugger main window, which
// sits above them: the main window fills the calls in when it is made,
// clears them when it goes, and relays its session's end through the
// signal. While no main window exists the calls are empty and the views do
// without them.
class ControlWindowLink : public QObject
{
    Q_OBJECT

public:
    static ControlWindowLink *instance();

    // Runs the thread operation on the process, or opens (or shows) the
    // thread-stepping dialog when threads step together.
    std::function<void(QWidget *parent, VProcess *process, ExecuteThreadsOperation operation,
                       ExecuteThreadsStepType step, SimpleBreakpoint *breakpoint)>
            processOp;
    // The thread-stepping dialog while one is open, else null.
    std::function<QDialog *()> executeThreadsDialog;
    // Whether a stop switches the current process.
    std::function<void(bool enabled)> setAutoSwitchEnabled;

    bool hasMainWindow() const { return bool(processOp); }
    QDialog *openExecuteThreadsDialog() const
    {
        return executeThreadsDialog ? executeThreadsDialog() : nullptr;
    }

signals:
    // The debugging session is about to end.
    void sessionTerminating();

private:
    ControlWindowLink() = default;
};
