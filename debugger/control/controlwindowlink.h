#pragma once

#include "debugger/session/vmaster.h"

#include <QColor>
#include <QObject>
#include <QPointer>

#include <functional>

class QDialog;
class QWidget;
class SimpleBreakpoint;
class VProcess;

// What the process-control views need of the debugger main window, which
// sits above them: the main window names itself and fills the calls in
// when it is made, and relays its session's end through the signal. Once
// it is gone (or before it exists) the calls are not made and the views do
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

    void setMainWindow(QObject *window) { mMainWindow = window; }
    bool hasMainWindow() const { return !mMainWindow.isNull(); }
    // The main window while it exists, else null.
    QObject *mainWindow() const { return mMainWindow.data(); }
    // The highlight form of a group's colour; the colour itself until the
    // main window gives its own.
    std::function<QColor(const QColor &)> superColor;
    QColor highlightColor(const QColor &colour) const
    {
        return superColor ? superColor(colour) : colour;
    }
    // Shows a process in the code view; picks a process of a group by rank.
    // Not made without the main window.
    std::function<void(VProcess *process)> jumpToProcess;
    std::function<void(const QString &group, int rank)> processSelected;
    // Shows the kernel progress view.
    std::function<void()> showKernelProgressView;
    // The calls above, made only while the main window exists; false when
    // the operation could not be handed on.
    bool runProcessOp(QWidget *parent, VProcess *process, ExecuteThreadsOperation operation,
                      ExecuteThreadsStepType step, SimpleBreakpoint *breakpoint) const
    {
        if (!hasMainWindow() || !processOp)
            return false;
        processOp(parent, process, operation, step, breakpoint);
        return true;
    }
    QDialog *openExecuteThreadsDialog() const
    {
        return hasMainWindow() && executeThreadsDialog ? executeThreadsDialog() : nullptr;
    }
    void autoSwitch(bool enabled) const
    {
        if (hasMainWindow() && setAutoSwitchEnabled)
            setAutoSwitchEnabled(enabled);
    }

signals:
    // The debugging session is about to end.
    void sessionTerminating();

private:
    ControlWindowLink() = default;

    QPointer<QObject> mMainWindow;
};
