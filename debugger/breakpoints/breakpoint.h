#pragma once

#include "simplebreakpoint.h"

#include "common/utils/compactset.h"

#include <QObject>
#include <QPointer>

class VProcess;
class VProcessGroup;

// A breakpoint, watchpoint or tracepoint of the debugging session: its
// description, the processes it applies to (a process group, one process
// or one thread of a process), the ranks the back ends set it on or
// refused, and the answers still outstanding. Its changes become back-end
// commands through the installed BreakpointSession and logbook entries;
// every change is signalled (each specific signal also raises changed()).
//
// The breakpoint model usually owns it and deletes it with deleteMe(),
// which waits while the answer handling holds a lock.
class Breakpoint : public QObject, public SimpleBreakpoint
{
    Q_OBJECT

public:
    // Enabled, with its scope from the current focus.
    Breakpoint(const QString &file, int line, const QString &function, const QString &condition,
               SimpleBreakpoint::Type type);
    // Emits destroying() first.
    ~Breakpoint() override;

    // New points; the caller owns them until it hands them to the model.
    // Without a scope text the scope is the current focus; a scope text is a
    // group name, "Process <rank>" or "Thread <rank>.<thread>".
    static Breakpoint *createBreakpoint(const QString &file, int line, const QString &function,
                                        LanguageTag language, bool pending, bool enabled);
    static Breakpoint *createBreakpoint(const QString &file, int line, const QString &function,
                                        const QString &condition, const QString &scope,
                                        LanguageTag language, bool pending, bool enabled);
    static Breakpoint *createWatchpoint(SimpleBreakpoint::WatchpointType watchpointType,
                                        const QString &expression, const QString &scope,
                                        const QString &frameFunction, LanguageTag language,
                                        bool enabled);
    static Breakpoint *createTracepoint(const QString &file, int line, const QString &function,
                                        const QStringList &variables, bool enabled);
    static Breakpoint *createTracepoint(const QString &file, int line, const QString &function,
                                        const QStringList &variables, const QString &scope,
                                        const QString &condition, LanguageTag language,
                                        bool enabled);
    // Reads a breakpoint or tracepoint written as one line of text:
    // "location[ if condition][,start:every:stop][,variable...]", the
    // location "file:line" or a function. A new enabled point for the
    // current focus, owned by the caller; null when the text is malformed.
    // errorText (may be null) gets the reason, or "no error".
    static Breakpoint *create(const QString &text, SimpleBreakpoint::Type type,
                              QString *errorText = nullptr);

    // Scope. From a text: a group of that name wins, then "Process <rank>"
    // of an existing process, then "Thread <rank>.<id>". Both return and
    // store whether the scope resolved.
    bool setGroupProcessAndThread(const QString &scope);
    bool setGroupProcessAndThreadFromCurrent();
    bool isGroupBreakpoint() const { return group != nullptr; }
    bool isProcessBreakpoint() const { return process != nullptr && threadDisplayId == -1; }
    bool isThreadBreakpoint() const { return process != nullptr && threadDisplayId != -1; }
    // Not owned: the session's groups and processes.
    VProcessGroup *getGroup() const { return group; }
    VProcess *getProcess() const { return process; }
    int getThreadDisplayId() const { return threadDisplayId; }
    bool isValid() const { return valid; }
    // The group's members, else the process's rank; empty without a scope.
    CompactSet<int> getAppliesToRanks() const;
    bool isRelevantToProcess(const VProcess *candidate) const;
    // "group", "process 3", "thread 3.2"; the long form with the paradigm's
    // words ("process 3" under MPI, "image 3" under Co-Array Fortran).
    QString getAppliesToText(bool longForm) const;
    QString getProcessesText() const;
    QString getThreadsText() const;
    // Whether it concerns what the user looks at now.
    bool isCurrent() const;
    // The scope grows; set on the new processes when it is set somewhere.
    void expandToGroupBreakpoint(VProcessGroup *newGroup);
    void expandToProcessBreakpoint(VProcess *newProcess);
    // The ranks no longer hold it (they ended, or dropped a watchpoint);
    // nothing is sent.
    void removeProcesses(const CompactSet<int> &ranks);

    // Sets it on the processes of its scope that do not have it yet (when
    // enabled), and takes it off them; log asks for a logbook entry.
    void add(bool log);
    void remove(bool log);

    bool isEnabled() const { return enabled; }
    void setEnabled(bool value);

    // Changes that also change the back ends where it is set.
    void setCondition(const QString &newCondition);
    void setHitCountLimit(int startAfter, int triggerEvery, int stopAfter) override;
    void setVariables(const QStringList &newVariables);

    // Where the back end really set it.
    void setFilenameAndActualLine(const QString &newFile, int newLine);
    void setActualFunction(const QString &newFunction);
    int getActualLine() const { return actualLine; }
    QString getActualFunction() const { return actualFunction; }
    // The stored function, else the one the back end reported.
    QString getDisplayFunction() const override;
    // Its line in the source as edited now, and as of the file's last save.
    void setEditedSourceLine(int newLine) { editedSourceLine = newLine; }
    int getEditedSourceLine() const { return editedSourceLine; }
    void notifyFileSaved() { savedSourceLine = editedSourceLine; }
    int getSavedSourceLine() const { return savedSourceLine; }

    // A back end pinned the watchpoint; ranks that pin different places
    // give "<multiple addresses>" and "<multiple types>".
    void markPinned(bool pin, const QString &address, const QString &pinTypeText);
    // "*(type)address (was expression)" when pinned, else the expression.
    QString getExpressionDisplayText() const;
    // An address location ("*0x...").
    bool isAddressBp() const;
    // The same kind doing the same in the same scope.
    bool matches(const Breakpoint *other) const;
    void dump() const;

    // Answer bookkeeping, for the session's answer handling.
    void refWaitingForAddedResponse(int count) { waitingForResponseRefs += count; }
    // Subtracts and returns what is still awaited.
    int derefWaitingForAddedResponse(int count);
    // The ranks move from the added set to the failed one.
    void setFailedToAdd(const CompactSet<int> &ranks);
    bool failedToAdd() const { return !failedRanks.isEmpty(); }
    CompactSet<int> failedToAddRanks() const { return failedRanks; }
    CompactSet<int> addedToRanks() const { return addedTo; }
    bool isAdded() const { return !addedTo.isEmpty(); }
    bool isAddedTo(int rank) const { return addedTo.contains(CompactSet<int>(rank)); }
    // Offer, or make, a pending retry once every answer is in.
    void setTryPending(bool value) { tryPending = value; }
    bool getTryPending() const { return tryPending; }
    // The condition the back end took becomes the one to fall back to; a
    // refused one falls back (on the processes too), or clears both when
    // the refused one was that.
    void conditionAddSucceeded();
    void conditionAddFailed();
    // The breakpoint this one replaces once it has been answered; null for
    // none, and once that one is gone.
    void setBreakpointToRemoveOnSuccess(Breakpoint *replaced)
    {
        m_breakpointToRemoveOnSuccess = replaced;
    }
    Breakpoint *breakpointToRemoveOnSuccess() const { return m_breakpointToRemoveOnSuccess; }

    // A lock keeps it alive: deleteMe() while locked deletes it at the last
    // unlock().
    void lock() { ++lockCount; }
    void unlock();
    void deleteMe();

public slots:
    // Clears the failed ranks and sets it again, as pending.
    void retryAsPending();
    // Removes it from the model and the back ends, and deletes it.
    void removeFromModel();

signals:
    void conditionChanged();
    void scopeChanged();
    void locationChanged();
    void changed();
    void toggled(bool enabled);
    void destroying();
    void variablesChanged();
    void hitcountLimitChanged();

private:
    void clearScope();

    VProcessGroup *group = nullptr;
    VProcess *process = nullptr;
    int threadDisplayId = -1;
    CompactSet<int> addedTo;
    CompactSet<int> failedRanks;
    QPointer<Breakpoint> m_breakpointToRemoveOnSuccess;
    QString actualFunction;
    int waitingForResponseRefs = 0;
    int actualLine = 0;
    int editedSourceLine = 0;
    int savedSourceLine = 0;
    bool valid = false;
    bool enabled = true;
    bool tryPending = false;
    int lockCount = 0;
    bool pendingDelete = false;
};
