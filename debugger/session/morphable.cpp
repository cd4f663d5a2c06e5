/*
 * Keeps the process-wide modes in one static record and passes them to the registered Morphable
 * objects through their morphTo hooks. Most setters write the record and call updateAll(), which
 * queues a single changed() however many modes are set before the event loop runs it; changed()
 * then calls morphUpdate() on the objects. updateNow() and setInitialModes() deliver without that
 * wait, and a lock-out of process control is sent directly. Getters read the record, so they show
 * a new mode before the hooks have heard of it.
 */
#include "debugger/session/morphable.h"

#include "common/config/kivconfig.h"
#include "common/config/nomenclature.h"
#include "common/startup/zorvanetool.h"
#include "debugger/session/vsystem2.h"
#include "debugger/logbook/logmessage.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <map>
#include <memory>
#include <vector>

namespace {

// The modes are one per process and live on the GUI thread only.
struct Modes
{
    bool groupMode = false;
    bool singleProcess = false;
    bool coreMode = false;
    bool enableWatches = false;
    bool interactiveInput = false;
    FocusMode focusMode = FocusGroup;
    bool schedulerLockingSupported = true;
    ThreadsHidden threadsHidden = HideOpenMpControl;
    bool catchForkExecSupported = true;
    bool processControlLockedOut = false;
    QString processControlLockOutReason;
    bool mRocmEnabledInSession = false;
    bool mCudaEnabledInSession = false;
    bool mIntelXeEnabledInSession = false;
    bool mSignalDispositionsSupported = true;
    bool lockStepThreads = false;

    bool pendingRestart = false;
    bool mChanged = false;
    // Made by the first request and kept until exit.
    std::unique_ptr<MorphableProxy> proxy;

    // Registered objects by registration number, which is their order:
    // adding and removing cost a logarithm, not a walk of the list.
    std::map<quint64, Morphable *> registered;
    quint64 nextSerial = 0;
};

Modes &modes()
{
    // Made at first use, so a Morphable constructed before main() finds it. As the Morphable
    // constructor calls this function, the record also outlives static Morphable objects, whose
    // destructors still need it.
    static Modes m;
    return m;
}

QString tr(const char *text)
{
    return QCoreApplication::translate("Morphable", text);
}

// The job's own word for what the focus is on, singular and lower case:
// "process group", "process" and "thread" under MPI, "UPC thread" for a
// process under UPC, "image" under Co-Array Fortran.
QString focusWord(FocusMode mode)
{
    // FocusProcess shares the final return, which also gives a result for a value outside the
    // enumeration.
    switch (mode) {
    case FocusGroup:
        return Nomenclature::processGroup(false, false, true);
    case FocusThread:
        return Nomenclature::thread(false, false, false, true);
    case FocusProcess:
        break;
    }
    return Nomenclature::process(false, false, false, true);
}

// The configuration keeps single-process mode too, once it exists.
void storeSingleProcess(Modes &m, bool single)
{
    m.singleProcess = single;
    // Without a configuration instance the mode changes in memory only.
    if (KIVConfig *config = KIVConfig::getInstance())
        config->setSingleProcessMode(single);
}

} // namespace

// Serial numbers are not reused, so a number in a broadcast's snapshot can't come to mean a newer
// object.
Morphable::Morphable()
    : m_serial(modes().nextSerial++)
{
    modes().registered.emplace(m_serial, this);
}

Morphable::~Morphable()
{
    modes().registered.erase(m_serial);
}

// An override in a derived class would not run from the base constructor, so the first delivery of
// the modes is a separate call on the finished object.
void Morphable::init()
{
    morphUpdate();
}

void Morphable::morphUpdate()
{
    const ZorvaneTool *tool = ZorvaneTool::currentTool();
    // Nothing is remembered for an object turned away here; it gets the values with the next
    // broadcast or call after the tool's logic is ready.
    if (!tool || !tool->isLogicInitialised())
        return;
    // Each value is read at its call: a hook may change a mode meanwhile.
    const Modes &m = modes();
    morphToGroup(m.groupMode);
    morphToSingleProcess(m.singleProcess);
    morphToCore(m.coreMode);
    // Masked as in isEnableWatches(). The stored flag is untouched, so leaving core mode brings
    // the watches back.
    morphToEnableWatches(m.enableWatches && !m.coreMode);
    morphToInteractiveInputEnabled(m.interactiveInput);
    morphToFocus(m.focusMode);
    morphToSchedulerLockingSupported(m.schedulerLockingSupported);
    morphToThreadsHidden(m.threadsHidden);
    morphToCatchForkExecSupported(m.catchForkExecSupported);
    morphToProcessControlLockedOut(m.processControlLockedOut, m.processControlLockOutReason);
    // One hook covers three flags: if CUDA is switched off while ROCm stays on, it still gets
    // true.
    morphToGpuEnabledInSession(m.mRocmEnabledInSession || m.mCudaEnabledInSession || m.mIntelXeEnabledInSession);
    morphToSignalDispositionsSupported(m.mSignalDispositionsSupported);
}

void Morphable::forEachRegistered(const std::function<void(Morphable *)> &call)
{
    // A hook may destroy or create registered objects: walk a snapshot of
    // the numbers and look each up again, so that an object destroyed
    // meanwhile is never reached and one created meanwhile waits for the
    // next broadcast.
    const auto &registered = modes().registered;
    std::vector<quint64> serials;
    serials.reserve(registered.size());
    for (const auto &entry : registered)
        serials.push_back(entry.first);
    for (quint64 serial : serials) {
        const auto found = registered.find(serial);
        if (found != registered.end())
            call(found->second);
    }
}

void Morphable::updateAll()
{
    Modes &m = modes();
    // Set means that a delivery is already queued. It reads the modes when it runs, so later
    // changes need no second one.
    if (m.mChanged)
        return;
    m.mChanged = true;
    if (!m.proxy)
        m.proxy = std::make_unique<MorphableProxy>(&Morphable::changed);
    QMetaObject::invokeMethod(m.proxy.get(), &MorphableProxy::changed, Qt::QueuedConnection);
}

void Morphable::changed()
{
    Modes &m = modes();
    // After updateNow() or setInitialModes() has delivered, the queued call still arrives; it
    // finds the flag cleared and does nothing.
    if (!m.mChanged)
        return;
    // Cleared before the broadcast, so a mode set from inside a hook queues another one instead of
    // being lost.
    m.mChanged = false;
    forEachRegistered([](Morphable *object) { object->morphUpdate(); });
}

void Morphable::updateNow()
{
    changed();
}

bool Morphable::isGroupMode()
{
    return modes().groupMode;
}

// Keeps the focus in step with the mode: switching on turns process focus into group focus,
// switching off does the reverse, and thread focus stays in both cases. Switching on also ends
// single-process mode, but switching off doesn't start it.
void Morphable::setGroupMode(bool group)
{
    Modes &m = modes();
    const bool differs = m.groupMode != group;
    m.groupMode = group;
    if (group) {
        storeSingleProcess(m, false);
        if (m.focusMode == FocusProcess)
            m.focusMode = FocusGroup;
    } else if (m.focusMode == FocusGroup) {
        m.focusMode = FocusProcess;
    }
    if (differs)
        updateAll();
}

bool Morphable::isSingleProcessMode()
{
    return modes().singleProcess;
}

// Switching off doesn't bring group mode back; a caller who wants it must set it too, as
// setInitialModes() does.
void Morphable::setSingleProcessMode(bool single)
{
    Modes &m = modes();
    storeSingleProcess(m, single);
    if (single) {
        m.groupMode = false;
        if (m.focusMode == FocusGroup)
            m.focusMode = FocusProcess;
    }
    updateAll();
}

bool Morphable::isCoreMode()
{
    return modes().coreMode;
}

void Morphable::setCoreMode(bool core)
{
    Modes &m = modes();
    m.coreMode = core;
    // Entering core mode gives up group mode and the former focus for good: neither is saved, and
    // leaving restores neither.
    if (core) {
        m.groupMode = false;
        m.focusMode = FocusProcess;
    }
    // During a pending restart the values are only stored; they reach the hooks with the next
    // broadcast.
    if (!m.pendingRestart)
        updateAll();
}

// Starting from group mode with group focus, true gives group mode off, process focus and
// single-process mode on; false, from process focus, ends in group mode with group focus.
void Morphable::setInitialModes(bool singleProcess)
{
    if (singleProcess) {
        setGroupMode(false);
        setSingleProcessMode(true);
    } else {
        setSingleProcessMode(false);
        setGroupMode(true);
    }
    setCoreMode(false);
    setEnableWatches(true);
    setSignalDispositionsSupported(true);
    // The setters above only marked a broadcast as pending; this delivers their combined result
    // once, before returning.
    changed();
}

void Morphable::setPendingRestart(bool pending)
{
    modes().pendingRestart = pending;
}

bool Morphable::isEnableWatches()
{
    return modes().enableWatches && !modes().coreMode;
}

void Morphable::setEnableWatches(bool enable)
{
    modes().enableWatches = enable;
    updateAll();
}

bool Morphable::isInteractiveInputEnabled()
{
    return modes().interactiveInput;
}

void Morphable::setInteractiveInputEnabled(bool enabled)
{
    modes().interactiveInput = enabled;
    updateAll();
}

FocusMode Morphable::getFocusMode()
{
    return modes().focusMode;
}

void Morphable::setFocusMode(FocusMode mode)
{
    // Logged at each call, even if the mode is already the current one.
    LogMessage::create(LogMessage::Focus, tr("Focus on current %1").arg(focusWord(mode)), {})
        .log();
    modes().focusMode = mode;
    updateAll();
}

bool Morphable::isSchedulerLockingSupported()
{
    return modes().schedulerLockingSupported;
}

void Morphable::setSchedulerLockingSupported(bool supported)
{
    Modes &m = modes();
    m.schedulerLockingSupported = supported;
    // Lock-stepping can't outlast the support for scheduler locking. When support returns, it
    // stays off until set again.
    if (!supported)
        m.lockStepThreads = false;
    updateAll();
}

ThreadsHidden Morphable::getThreadsHidden()
{
    return modes().threadsHidden;
}

void Morphable::setThreadsHidden(ThreadsHidden mode)
{
    Modes &m = modes();
    if (m.threadsHidden == mode)
        return;
    // A running session sends it to the debuggers and keeps what it took.
    if (VSystem2 *session = VSystem2::getVSystem2()) {
        session->setThreadsHidden(mode);
        // The session's answer is stored, not the request. If the session kept its former mode,
        // the broadcast tells the objects that one.
        mode = session->getThreadsHidden();
    }
    m.threadsHidden = mode;
    updateAll();
}

void Morphable::setCatchForkExecSupported(bool supported)
{
    modes().catchForkExecSupported = supported;
    updateAll();
}

bool Morphable::isProcessControlLockedOut()
{
    return modes().processControlLockedOut;
}

// Skips both the queue and the check in morphUpdate() that the tool's logic is ready, so the hooks
// have run when this returns.
void Morphable::setProcessControlLockedOut(bool lockedOut, const QString &reason)
{
    Modes &m = modes();
    m.processControlLockedOut = lockedOut;
    m.processControlLockOutReason = reason;
    // The record is captured by reference: if a hook changes the lock-out, the objects still to
    // come get the new values.
    forEachRegistered([&m](Morphable *object) {
        object->morphToProcessControlLockedOut(m.processControlLockedOut,
                                               m.processControlLockOutReason);
    });
}

bool Morphable::isRocmEnabledInSession()
{
    return modes().mRocmEnabledInSession;
}

bool Morphable::isCudaEnabledInSession()
{
    return modes().mCudaEnabledInSession;
}

bool Morphable::isIntelXeEnabledInSession()
{
    return modes().mIntelXeEnabledInSession;
}

bool Morphable::isGpuEnabledInSession()
{
    const Modes &m = modes();
    return m.mRocmEnabledInSession || m.mCudaEnabledInSession || m.mIntelXeEnabledInSession;
}

void Morphable::setRocmEnabledinSession(bool enabled)
{
    modes().mRocmEnabledInSession = enabled;
    updateAll();
}

void Morphable::setCudaEnabledinSession(bool enabled)
{
    modes().mCudaEnabledInSession = enabled;
    updateAll();
}

void Morphable::setIntelXeEnabledinSession(bool enabled)
{
    modes().mIntelXeEnabledInSession = enabled;
    updateAll();
}

void Morphable::setSignalDispositionsSupported(bool supported)
{
    modes().mSignalDispositionsSupported = supported;
    updateAll();
}

bool Morphable::isLockSteppingThreads()
{
    return modes().lockStepThreads;
}

// No broadcast follows, as morphUpdate() passes this mode to no hook; whoever needs it must ask
// isLockSteppingThreads().
void Morphable::setLockSteppingThreads(bool lockStep)
{
    modes().lockStepThreads = lockStep;
}

QString Morphable::getSchedulerLockingTooltip()
{
    // Support is tested first, so a GPU session that has scheduler locking gets the ordinary text;
    // the GPU only explains why it is missing.
    if (isSchedulerLockingSupported())
        return tr("Attempt to synchronise threads when stepping");
    if (isGpuEnabledInSession()) {
        const ZorvaneTool *tool = ZorvaneTool::currentTool();
        return tr("%1 does not support per-thread stepping while GPU support is enabled")
            .arg(tool ? tool->getFriendlyName() : QString());
    }
    return tr("The debug interface does not support per-thread stepping");
}
