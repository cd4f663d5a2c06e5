#pragma once

#include "simplebreakpoint.h"

#include "common/utils/compactset.h"

#include <QObject>
#include <QPointer>

class Breakpoint;
class VProcess;
class VProcessGroup;

// Which breakpoints apply to what the user focuses on now (a group, a
// process or a thread). The session installs one in the breakpoint model;
// without one no breakpoint is current, as without a current process.
class BreakpointFocus
{
public:
    virtual ~BreakpointFocus() = default;
    virtual bool isCurrent(const Breakpoint &breakpoint) const = 0;
    virtual QString appliesToText(const Breakpoint &breakpoint, bool longForm) const = 0;
    // Where a new breakpoint belongs: the focused group, the focused process
    // and its thread (a display id). Nothing focused: the whole job.
    virtual VProcessGroup *currentGroup() const { return nullptr; }
    virtual VProcess *currentProcess() const { return nullptr; }
    virtual int currentThreadDisplayId() const { return -1; }
};

// A live breakpoint of the session: a Qt object that is also its plain
// description. Its id is the id of the description.
class Breakpoint : public QObject, public SimpleBreakpoint
{
    Q_OBJECT

public:
    Breakpoint(SimpleBreakpoint::Type type, const QString &file, int line,
               QObject *parent = nullptr);

    // New points for the current group, process and thread (see
    // BreakpointFocus); the caller owns them until it hands them over.
    static Breakpoint *createBreakpoint(const QString &file, int line, const QString &function,
                                        LanguageTag language, bool pending, bool enabled);
    static Breakpoint *createTracepoint(const QString &file, int line, const QString &function,
                                        const QStringList &variables, bool enabled);
    // Reads a breakpoint or tracepoint written as one line of text:
    // "location[ if condition][,start:every:stop][,variable...]", the
    // location "file:line" or a function. A new enabled point for the
    // current focus, owned by the caller; null when the text is malformed.
    // errorText (may be null) gets the reason, or "no error".
    static Breakpoint *create(const QString &text, SimpleBreakpoint::Type type,
                              QString *errorText);

    bool isEnabled() const { return m_enabled; }
    // An address breakpoint names its place as "*0x...".
    bool isAddressBp() const { return getFunction().startsWith(QLatin1String("*0x")); }
    void setEnabled(bool enabled) { m_enabled = enabled; }

    // Whether the breakpoint applies to the current focus (see BreakpointFocus).
    bool isCurrent() const;
    QString getAppliesToText(bool longForm) const;

    // Where the debugger really stops; 0 or less when not known yet.
    int getActualLine() const { return m_actualLine; }
    void setActualLine(int line) { m_actualLine = line; }

    // The line the breakpoint moved to while its file is being edited;
    // -1 while unedited. Only recorded here.
    int getEditedSourceLine() const { return m_editedSourceLine; }
    void setEditedSourceLine(int line) { m_editedSourceLine = line; }

    // Takes the breakpoint out of the processes it was set in.
    void removeFromProcesses();
    // Takes it off, or (when enabled) puts it on, the back ends of the
    // processes it applies to; log asks for a logbook entry.
    void remove(bool log);
    void add(bool log);

    // A breakpoint of one thread names it by display id; -1 for none.
    bool isThreadBreakpoint() const { return m_threadDisplayId != -1; }
    int getThreadDisplayId() const { return m_threadDisplayId; }
    void setThreadDisplayId(int id) { m_threadDisplayId = id; }
    // The one process the breakpoint belongs to; null for one of process
    // groups. Not owned: processes outlive the breakpoints of a session.
    VProcess *getProcess() const { return m_process; }
    void setProcess(VProcess *process) { m_process = process; }
    // The process group the breakpoint belongs to; null for one of a
    // single process. Not owned: a group takes its breakpoints with it.
    VProcessGroup *getGroup() const { return m_group; }
    void setGroup(VProcessGroup *group) { m_group = group; }

    // A lock keeps the breakpoint alive: deleteMe() while locked deletes
    // it at the last unlock.
    void lock() { ++m_locks; }
    void unlock();
    void deleteMe();

    // Answers still awaited from the back ends for the last addition.
    void setWaitingForAddedResponse(int count) { m_waitingAnswers = count; }
    // Subtracts and returns what is still awaited.
    int derefWaitingForAddedResponse(int count);
    // Retry as pending once every answer is in.
    bool getTryPending() const { return m_tryPending; }
    void setTryPending(bool tryPending) { m_tryPending = tryPending; }
    // The breakpoint this one replaces once it is set; null for none.
    Breakpoint *breakpointToRemoveOnSuccess() const { return m_replaces; }
    void setBreakpointToRemoveOnSuccess(Breakpoint *replaced) { m_replaces = replaced; }

    // Where the back end really placed it.
    QString getActualFunction() const { return m_actualFunction; }
    void setFilenameAndActualLine(const QString &file, int line);
    void setActualFunction(const QString &function);
    // The condition sent last is kept when the back end took it, else the
    // one it took before comes back.
    void conditionAddSucceeded() { m_acceptedCondition = getCondition(); }
    void conditionAddFailed() { setCondition(m_acceptedCondition); }
    // Ranks that pin different places show "<multiple addresses>" and
    // "<multiple types>".
    void markPinned(bool pinned, const QString &address, const QString &type);

    // The ranks the breakpoint is set on, and those that refused it.
    bool isAdded() const { return !m_addedTo.isEmpty(); }
    bool isAddedTo(int rank) const { return m_addedTo.contains(CompactSet<int>(rank)); }
    const CompactSet<int> &addedToRanks() const { return m_addedTo; }
    const CompactSet<int> &failedToAddRanks() const { return m_failedTo; }
    bool failedToAdd() const { return !m_failedTo.isEmpty(); }
    void addedTo(const CompactSet<int> &ranks);
    // The ranks move from the added set to the failed one.
    void setFailedToAdd(const CompactSet<int> &ranks);
    // The ranks leave the added set.
    void removeProcesses(const CompactSet<int> &ranks);

public slots:
    // Clears the failed ranks and asks for the breakpoint again as pending.
    void retryAsPending();
    // Removes it from the model and the back ends, and deletes it.
    void removeFromModel();

signals:
    // The session answers this by clearing the breakpoint in its processes.
    void removalFromProcessesRequested(int id);
    // The session answers this by sending the breakpoint to its processes.
    void additionRequested(Breakpoint *breakpoint);
    void locationChanged();
    // The text of a logbook entry for a change the user made.
    void logbookEntry(const QString &text);

private:
    bool m_enabled = true;
    int m_actualLine = 0;
    int m_editedSourceLine = -1;
    int m_threadDisplayId = -1;
    VProcess *m_process = nullptr;
    VProcessGroup *m_group = nullptr;
    CompactSet<int> m_addedTo;
    CompactSet<int> m_failedTo;
    QString m_actualFunction;
    QString m_acceptedCondition;
    QPointer<Breakpoint> m_replaces;
    int m_locks = 0;
    int m_waitingAnswers = 0;
    bool m_deleteWhenUnlocked = false;
    bool m_tryPending = false;
};
