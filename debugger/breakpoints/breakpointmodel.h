#pragma once

#include "breakpoint.h"

#include <QList>
#include <QObject>

template<typename T>
class Singleton;

// The process-wide list of the session's breakpoints. It owns them: a
// breakpoint added here lives until it is removed with deleteIt.
class BreakpointModel : public QObject
{
    Q_OBJECT

public:
    static BreakpointModel *getInstance();
    // Whether the process-wide model exists yet (getInstance creates it).
    static bool hasInstance();
    ~BreakpointModel() override;

    // Takes ownership.
    void addBreakpoint(Breakpoint *breakpoint);
    // Takes the point over: an invalid one (no function and no file and
    // line) is deleted and false returned; one equal to a point of the model
    // is deleted and that point enabled; any other is added.
    bool addValidBreakpoint(Breakpoint *breakpoint);
    // Optionally clears it in the processes first; then drops it, announces
    // it, and deletes it when asked. A breakpoint the model does not hold is
    // only deleted (when asked), never announced.
    void removeBreakpoint(Breakpoint *breakpoint, bool removeFromProcesses, bool deleteIt);

    QList<Breakpoint *> getAllBreakpoints() const { return m_breakpoints; }
    // The breakpoints of a process group, in model order.
    QList<Breakpoint *> getBreakpointsFor(const VProcessGroup *group) const;
    QList<Breakpoint *> getAllBreakpointsIn(const QString &file, int line,
                                            SimpleBreakpoint::Type type) const;
    QList<Breakpoint *> getAllBreakpointsInFile(const QString &file) const;
    bool contains(const Breakpoint *breakpoint) const;
    // The breakpoint with a front-end id, or null.
    Breakpoint *getBreakpoint(int id) const;

    // How many points of each kind loading session files has read; shown in
    // the summary of a run's configuration.
    int numBreakpointsAddedFromSessionFile() const { return m_breakpointsFromSession; }
    int numTracepointsAddedFromSessionFile() const { return m_tracepointsFromSession; }
    int numWatchpointsAddedFromSessionFile() const { return m_watchpointsFromSession; }
    // The session-file loader counts each point it reads, whether or not the
    // model keeps it.
    void countAddedFromSessionFile(SimpleBreakpoint::Type type);

signals:
    void breakpointAdded(Breakpoint *breakpoint);
    void breakpointRemoved(Breakpoint *breakpoint);

private:
    friend class Singleton<BreakpointModel>;
    BreakpointModel();

    QList<Breakpoint *> m_breakpoints;
    int m_breakpointsFromSession = 0;
    int m_tracepointsFromSession = 0;
    int m_watchpointsFromSession = 0;
};
