#pragma once

#include "common/utils/compactset.h"
#include "debugger/session/breakpointmonitor.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class SimpleBreakpoint;

// The breakpoint on one function that ends, aborts or throws, placed at the
// function's address.
class NamedBreakpointMonitor : public BreakpointMonitor
{
public:
    NamedBreakpointMonitor(QObject *parent, const QString &functionName);
    ~NamedBreakpointMonitor() override;

    QString functionName() const { return mFunctionName; }
    const SimpleBreakpoint &breakpoint() const { return *mBreakpoint; }

private:
    QString mFunctionName;
    std::unique_ptr<SimpleBreakpoint> mBreakpoint;
};

// Lets processes stop when they reach the exit, abort and exception
// functions, so that a process that takes the job down can still be looked
// at, and tells the window where they stopped. This base removes those
// breakpoints and turns stop-on-fork and stop-on-exec off; the debugger's
// window places them as its "stops" settings say.
class ExitMonitor : public QObject, public BreakpointHitListener
{
    Q_OBJECT
public:
    explicit ExitMonitor(QObject *parent);
    ~ExitMonitor() override;

    // Every function the add and remove passes go through, in their order.
    static const QStringList &functionNames();
    // The functions that get a monitor.
    static const QStringList &monitoredFunctionNames();

    void breakpointHit(const CompactSet<int> &ranks, BreakpointMonitor *monitor) override;
    virtual void addBreakpoints(const CompactSet<int> &ranks);

    void createBreakpointMonitors();
    void createBreakpointMonitor(const QString &name);
    void addRemoveBreakpoint(const CompactSet<int> &ranks, const QString &name, bool add);
    void queueMessage(const QString &functionName, const CompactSet<int> &ranks);
    // The breakpoint ids of "exit" and "_exit"; -1 where none is placed.
    QList<int> exitBreakpoints() const;
    void mapRanks(const QMap<int, int> &oldToNew);

    const CompactSet<int> &handledRanks() const { return mRanks; }
    // The live monitor of a function, or null.
    NamedBreakpointMonitor *monitor(const QString &name) const;

signals:
    void processForked(const CompactSet<int> &ranks, const QString &message);

public slots:
    void numProcsChanged(int oldTotal, int newTotal);
    void configChanged(const QString &key);

protected:
    void setHandledRanks(const CompactSet<int> &ranks) { mRanks = ranks; }

private:
    CompactSet<int> mRanks;
    QMap<QString, QPointer<NamedBreakpointMonitor>> mMonitors;
};
