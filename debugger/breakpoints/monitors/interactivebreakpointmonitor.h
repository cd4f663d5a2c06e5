#pragma once

#include "common/utils/compactset.h"
#include "debugger/breakpoints/plugin.h"
#include "debugger/session/action.h"

#include <QObject>
#include <QString>

using ProcessSet = CompactSet<int>;
using ProcessRankSet = CompactSet<int>;

// A request for the message a program holds in a variable; it remembers the
// ranks to show the message for.
class GetMessageAction : public Action
{
    Q_OBJECT
public:
    GetMessageAction(QObject *parent, const ProcessRankSet &ranks)
        : Action(parent)
        , ranks(ranks)
    {
    }

    ProcessRankSet ranks;
};

// Does what a plug-in breakpoint asks when ranks stop at it: shows its
// fixed message, the message the program holds in a variable, or the error
// summary the program printed.
class InteractiveBreakpointMonitor : public QObject
{
    Q_OBJECT
public:
    InteractiveBreakpointMonitor(const InteractiveBreakpoint &breakpoint, QObject *parent);

    // The line of the program output that starts with the first "SUMMARY",
    // or null when there is none.
    static QString errorSummary(const QString &output);
    // The text of a displayed value: what lies between its first and last
    // double quotes (or single quotes), with each backslash-n a line break.
    static QString messageFromValue(const QString &value);

public slots:
    void breakpointHit(const ProcessSet &ranks);
    void showMessage(const ProcessRankSet &ranks, const QString &message);
    void getMessageResponse(Command *command, Response *response);
    QString getErrorMessage();

private:
    QString location;
    QString condition;
    QString message;
    QString messageVariable;
    QString optErrors;
    LanguageTag language;
    InteractiveBreakpoint::ActionType action;
};
