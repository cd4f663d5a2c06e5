#pragma once

#include <QObject>
#include <QString>

class BreakpointAddedResponse;
class ConditionAddedResponse;
class Exception;
class SimpleBreakpoint;
class TracepointAddedResponse;
class WatchAddedResponse;

// Turns a back end's refusal to set one of the user's breakpoints,
// watchpoints, tracepoints or conditions into an error that says what could
// not be set, where, for which ranks and why. The main window routes the
// session's failure reports here and shows what error() carries.
class BreakpointWatcher : public QObject
{
    Q_OBJECT
public:
    enum Type { BREAKPOINTS = 0, WATCHPOINTS = 1, CONDITIONS = 2, OTHER = 3 };

    BreakpointWatcher(QObject *parent, Type type);

    Type type() const { return mType; }
    // The error code of breakpointFailed for this watcher's type.
    int breakpointErrorCode() const;

public slots:
    void breakpointFailed(BreakpointAddedResponse *response);
    void breakpointFailed(SimpleBreakpoint *breakpoint, BreakpointAddedResponse *response = nullptr);
    void conditionFailed(ConditionAddedResponse *response);
    void watchpointFailed(WatchAddedResponse *response);
    void tracepointFailed(TracepointAddedResponse *response);

signals:
    // The exception is deleted as soon as the signal returns.
    void error(Exception *exception);

private:
    void report(int code, const QString &message, const class Response *response);

    Type mType;
};
