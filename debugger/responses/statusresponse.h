#pragma once

#include "common/protocol/response.h"
#include "common/protocol/typesafeindex.h"

#include <QList>
#include <QString>
#include <QVector>

struct VNodeStatus;

// The run state of a process and why it stopped or ended: the answer
// "status", mostly nested in a stop (which merges the statuses of many
// ranks; a status alone merges nothing).
//
//   <response name="status">
//     <parameter name="breakpoints" type="QList<int>">3,7</parameter>  (when any)
//     <parameter name="signal" type="QString">SIGSEGV</parameter>      (when not empty)
//     <parameter name="signal description" type="QString">..</parameter> (when not empty)
//     <parameter name="state" type="int">3</parameter>                 (always)
//     <parameter name="pids" type="QList<int>">101</parameter>         (when any)
//     <parameter name="oldvalue" type="QString">..</parameter>         (when not empty)
//     <parameter name="newvalue" type="QString">..</parameter>         (when not empty)
//     <parameter name="new target" type="QString">..</parameter>       (when not null)
//     <parameter name="thread" type="TypesafeIndex">ThreadUniqueId:7</parameter> (when valid)
//     <parameter name="cuda kernel name" type="QString">..</parameter> (when not null)
//   </response>
class StatusResponse : public Response
{
public:
    // The state codes; values travel in answers, so they only grow.
    enum State : int {
        PlainStop = 0,
        Finished = 1,
        BreakpointHit = 2,
        Signalled = 3,
        RequestedStop = 4,
        WatchpointHit = 5,
        Forked = 6,
        Executed = 7,
        Exited = 8,
        MemoryError = 9,
        TracepointWhileStepping = 10,
        UnhandledPythonException = 11,
        PythonException = 12,
        InternalDebuggerError = 13,
        CudaKernelLaunched = 15,
        BreakpointsNotInserted = 16,
    };

    StatusResponse();
    StatusResponse(const StatusResponse &other) = default;
    StatusResponse &operator=(const StatusResponse &) = delete;

    void setContent(int breakpoint, const QString &signal, int state, int pid);
    void setContent(const QVector<int> &breakpoints, const QString &signal, int state, int pid);
    void setContent(const QList<int> &breakpoints, const QString &signal, int state, int pid);
    // The ten members of the other status; not its envelope.
    void setContent(const StatusResponse &other);
    // Nothing for a null record; absent texts give null members.
    void setContent(const VNodeStatus *record);

    void setSignal(const QString &signal) { m_signal = signal; }
    void setSignalDescription(const QString &text) { m_signalDescription = text; }
    void setOldValue(const QString &value) { m_oldValue = value; }
    void setNewValue(const QString &value) { m_newValue = value; }
    void setNewTarget(const QString &target) { m_newTarget = target; }
    void setStopThread(TypesafeIndex<ThreadUniqueIdTag> thread) { m_stopThread = thread; }
    void setCudaKernelName(const QString &name) { m_cudaKernelName = name; }
    void setState(int state) { m_state = state; }
    // Replaces the pids by this one when it is a real pid (above 0).
    void setPid(int pid);
    void addPids(const QList<int> &pids) { m_pids += pids; }
    void clearPids() { m_pids.clear(); }

    const QString &getSignal() const { return m_signal; }
    const QString &getSignalDescription() const { return m_signalDescription; }
    const QString &getOldValue() const { return m_oldValue; }
    const QString &getNewValue() const { return m_newValue; }
    const QString &getNewTarget() const { return m_newTarget; }
    TypesafeIndex<ThreadUniqueIdTag> getStopThread() const { return m_stopThread; }
    const QString &getCudaKernelName() const { return m_cudaKernelName; }
    int getState() const { return m_state; }
    const QList<int> &getPids() const { return m_pids; }

    QList<int> getBreakpoints() const;
    const QVector<int> &getBreakpointsVector() const { return m_breakpoints; }
    void replaceBreakpoints(const QList<int> &breakpoints);
    bool isBreakpointHit(int id) const { return m_breakpoints.contains(id); }

    // A stop the user did not ask for: anything but a requested stop, an
    // expected breakpoint or an interruption (a signal naming "INT").
    bool isUnexpected(bool breakpointExpected) const;

    void readParam(const QString &name, const QString &text) override;
    QDomDocument *toDoc() const override;
    bool readData(const QDomElement &element) override;

    // "3,7": decimal numbers joined by "," without blanks.
    static QString intListText(const QVector<int> &list);
    static QString intListText(const QList<int> &list);
    // Splits at every "," (empty pieces kept); false at the first piece that
    // is no decimal number, which reads as 0.
    static bool intListFromText(const QString &text, QVector<int> *list);

private:
    QString m_signal;
    QString m_signalDescription;
    QString m_oldValue;
    QString m_newValue;
    QString m_newTarget;
    QString m_cudaKernelName;
    QVector<int> m_breakpoints;
    QList<int> m_pids;
    TypesafeIndex<ThreadUniqueIdTag> m_stopThread = TypesafeIndex<ThreadUniqueIdTag>::INVALID;
    int m_state = Finished;
};
