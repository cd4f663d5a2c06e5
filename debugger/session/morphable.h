#pragma once

#include "common/utils/focusmode.h"
#include "common/utils/threadshidden.h"

#include <QObject>
#include <QString>

#include <functional>

// Mix-in of every view whose look depends on the session's modes. The modes
// are one value each for the whole program; a setter stores the value and
// asks for a broadcast, which runs once from the event loop however many
// setters ran before it, and calls the twelve hooks, in a fixed order, on
// every registered object in registration order.
//
// Constructing an object registers it and destroying it takes it out. A
// derived class calls init() as the last step of its constructor so that it
// takes the current modes at once.
class Morphable
{
public:
    Morphable();
    virtual ~Morphable();

    Morphable(const Morphable &) = delete;
    Morphable &operator=(const Morphable &) = delete;

    // Runs the hooks on this object now (nothing while no tool logic is
    // initialised).
    void init();
    void morphUpdate();

    static bool isGroupMode();
    static void setGroupMode(bool group);
    static bool isSingleProcessMode();
    static void setSingleProcessMode(bool single);
    static bool isCoreMode();
    static void setCoreMode(bool core);
    // True only while watchpoints are offered and no core file is examined.
    static bool isEnableWatches();
    static void setEnableWatches(bool enable);
    static bool isInteractiveInputEnabled();
    static void setInteractiveInputEnabled(bool enabled);
    static FocusMode getFocusMode();
    // Logs the focus in the logbook on every call, changed or not.
    static void setFocusMode(FocusMode mode);
    static bool isSchedulerLockingSupported();
    // Unsupported also ends lock-stepping.
    static void setSchedulerLockingSupported(bool supported);
    static ThreadsHidden getThreadsHidden();
    // Does nothing when the mode is unchanged.
    static void setThreadsHidden(ThreadsHidden mode);
    static void setCatchForkExecSupported(bool supported);
    static bool isProcessControlLockedOut();
    // Tells every registered object at once, without waiting for the event
    // loop and whether or not a tool logic is initialised.
    static void setProcessControlLockedOut(bool lockedOut, const QString &reason);
    static bool isRocmEnabledInSession();
    static bool isCudaEnabledInSession();
    static bool isIntelXeEnabledInSession();
    static bool isGpuEnabledInSession();
    static void setRocmEnabledinSession(bool enabled);
    static void setCudaEnabledinSession(bool enabled);
    static void setIntelXeEnabledinSession(bool enabled);
    static void setSignalDispositionsSupported(bool supported);
    // Never broadcast.
    static bool isLockSteppingThreads();
    static void setLockSteppingThreads(bool lockStep);

    // The modes of a new run from the command line's single-process choice;
    // delivered at once, so only views made later (through init()) see them.
    static void setInitialModes(bool singleProcess);

    // While set, setCoreMode stores its value without a broadcast: the
    // session clears core mode quietly when it ends.
    static void setPendingRestart(bool pending);

    // Asks for a broadcast; requests made before it is delivered coalesce.
    static void updateAll();
    // Delivers a pending broadcast; nothing when none is pending.
    static void changed();
    // Delivers a pending broadcast now instead of from the event loop.
    static void updateNow();

    static QString getSchedulerLockingTooltip();

protected:
    virtual void morphToGroup(bool) { }
    virtual void morphToSingleProcess(bool) { }
    virtual void morphToCore(bool) { }
    virtual void morphToEnableWatches(bool) { }
    virtual void morphToInteractiveInputEnabled(bool) { }
    virtual void morphToFocus(FocusMode) { }
    virtual void morphToSchedulerLockingSupported(bool) { }
    virtual void morphToThreadsHidden(ThreadsHidden) { }
    virtual void morphToCatchForkExecSupported(bool) { }
    virtual void morphToProcessControlLockedOut(bool, const QString &) { }
    virtual void morphToGpuEnabledInSession(bool) { }
    virtual void morphToSignalDispositionsSupported(bool) { }

private:
    // Calls the function on every object registered now and still
    // registered when its turn comes, in registration order.
    static void forEachRegistered(const std::function<void(Morphable *)> &call);

    // Registration number: never reused, so an object that goes away during
    // a broadcast, even one whose address a new object takes, is skipped.
    quint64 m_serial;
};

// Carries the queued broadcast to the event loop.
class MorphableProxy : public QObject
{
    Q_OBJECT

public:
    explicit MorphableProxy(std::function<void()> function)
        : m_function(std::move(function))
    {
    }

public slots:
    void changed()
    {
        if (m_function)
            m_function();
    }

private:
    std::function<void()> m_function;
};
