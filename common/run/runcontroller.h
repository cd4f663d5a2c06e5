#pragma once

#include <QObject>
#include <QPointer>

// What the run dialogs and the launch configuration summary ask of the
// tool's main-window logic that made them: the shell's logic implements it,
// so that the run folder, below the shell, needs no more of it.
class RunController
{
public:
    virtual ~RunController() = default;

    // Ends the session and returns to the welcome page.
    virtual void killSession() = 0;
    // The nodes of the whole job as the session counts them; 0 or less
    // when it does not know.
    virtual int getEntireJobNodeCount() const = 0;
    // Opens the memory debugging options; true when they were accepted.
    // A tool without memory debugging accepts none.
    virtual bool showMemoryDebuggerOptions() { return false; }
};

// A controller watched, not owned: null once the QObject that implements it
// (the main window's logic) is destroyed. A controller that is no QObject
// cannot be watched and counts as none.
template<typename Controller>
class RunControllerPointer
{
public:
    explicit RunControllerPointer(Controller *controller = nullptr)
        : mController(controller)
        , mObject(dynamic_cast<const QObject *>(controller))
    {
    }

    Controller *data() const { return mObject ? mController : nullptr; }
    // The QObject behind the controller, as the context of connections.
    const QObject *object() const { return mObject.data(); }

private:
    Controller *mController;
    QPointer<const QObject> mObject;
};
