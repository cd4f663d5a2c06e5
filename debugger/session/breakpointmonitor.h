#pragma once

#include "common/utils/compactset.h"

#include <QMap>
#include <QObject>
#include <QString>

class Action;
class BreakpointMonitor;
class Command;
class Response;
class StopResponse;

// Told when ranks stop at a breakpoint that one of its monitors follows; an
// owner that implements it is called directly instead of through a signal.
class BreakpointHitListener
{
public:
    virtual ~BreakpointHitListener() = default;
    virtual void breakpointHit(const CompactSet<int> &ranks, BreakpointMonitor *monitor) = 0;
};

// One breakpoint that a program component (not the user) sets on some
// ranks: it collects the answers to the add request (which ranks took the
// breakpoint, which refused and why) and reports when ranks stop there.
class BreakpointMonitor : public QObject
{
    Q_OBJECT
public:
    // Follows the stops of the session that exists now.
    explicit BreakpointMonitor(QObject *parent);
    ~BreakpointMonitor() override;

    // A new action, owned by this monitor, whose answers fill the sets; hand
    // it to VProcess::addBreakpoint or addTracepoint.
    Action *createAction();

    int getBreakpointId() const { return mBreakpointId; }
    const CompactSet<int> &getSuccessSet() const { return mSuccessSet; }
    const CompactSet<int> &getFailureSet() const { return mFailureSet; }
    QString getErrorText() const { return mErrorText; }
    // Ranks that need the breakpoint again once a remove pass took it away.
    void removeRanks(const CompactSet<int> &ranks);
    // Renames the ranks of both sets (old rank to new); others stay.
    void mapRanks(const QMap<int, int> &oldToNew);

    virtual void breakpointHitAction(const CompactSet<int> &ranks);

signals:
    void breakpointHit(const CompactSet<int> &ranks);
    void error(const QString &text);
    void complete();

public slots:
    void checkResponse(const CompactSet<int> &ranks, StopResponse *stop);
    void breakpointAddedResponse(Command *command, Response *response);
    void addCompleted();

private:
    CompactSet<int> mSuccessSet;
    CompactSet<int> mFailureSet;
    QString mErrorText;
    int mBreakpointId = -1;
};
