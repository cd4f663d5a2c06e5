/*
 * Gives tests a log whose handlers append a line of text to one shared list, in the order the
 * calls arrive, so that a whole run can be compared as strings. Most handlers stop there, while
 * those for data, tracepoint lists and a session's killing go on to the base class after
 * recording. Lines from handlers that the base then calls on this object therefore follow the line
 * of the call that led to them.
 */
#pragma once

// An offline log that writes down every handler call with its argument, one
// line each: "message <text>", "stop <ranks> <text>", "data <type> <ranks>",
// "stacks", "stack", "variables <type>", "output <text>", "raw <printable>",
// "leaks <ranks of the report>", "tracepoints <count>", "tracepoint <id>",
// "add <id>", "edit <id>", "killed". The stops and data modes are the
// caller's to set.

#include "debugger/logbook/logmessage.h"
#include "debugger/logbook/offlinelog.h"
#include "debugger/responses/tracepointresponse.h"
#include "debugger/responses/tracepointsresponse.h"

#include <QStringList>

class RecordingOfflineLog : public OfflineLog
{
public:
    explicit RecordingOfflineLog(Mode stops = Ignore, Mode data = Ignore, QObject *parent = nullptr)
        : OfflineLog(parent)
    {
        // Set in the body because members of a base class cannot stand in this constructor's
        // initializer list.
        stopMode = stops;
        dataMode = data;
    }

    void handleMessage(const LogMessage *message) override
    {
        calls << QStringLiteral("message ") + message->text();
    }
    void handleOutput(const LogOutput *output) override
    {
        calls << QStringLiteral("output ") + output->line().text;
    }
    void handleStop(const LogStop *stop) override
    {
        // Both texts go in through one arg() call, so a "%1" or "%2" inside the stop's text stays
        // as it is.
        calls << QStringLiteral("stop %1 %2").arg(stop->ranks().toString(), stop->text());
    }
    void handleData(const QMap<LogData::Type, LogData> &data) override
    {
        QStringList types;
        // A QMap iterates in key order, so the types are listed by key, whatever order they were
        // inserted in; an empty map leaves "data " with its trailing space.
        for (const LogData &snapshot : data)
            types << LogData::getTagNameForType(snapshot.type());
        calls << QStringLiteral("data ") + types.join(QLatin1Char(','));
        OfflineLog::handleData(data);
    }
    void handleParallelStacks(const LogData *stacks) override
    {
        calls << QStringLiteral("stacks ") + stacks->data().toString();
    }
    void handleStack(const LogData *stack) override
    {
        calls << QStringLiteral("stack ") + stack->data().toString();
    }
    void handleVariables(const LogData *variables) override
    {
        // Names only, without values, in the map's sorted order: variables b and a end the line
        // with "a,b". Data that is no map gives no names.
        calls << QStringLiteral("variables %1 %2")
                     .arg(LogData::getTagNameForType(variables->type()),
                          variables->data().toMap().keys().join(QLatin1Char(',')));
    }
    void handleLeaks(const LogLeaks *leaks) override
    {
        // The number is the size of the report's allocation list.
        calls << QStringLiteral("leaks %1").arg(leaks->getAllocationList().size());
    }
    void handleTracepoints(const LogTracepoints *tracepoints) override
    {
        // -1 marks a null list, which keeps it apart from one with 0 lines.
        calls << QStringLiteral("tracepoints %1")
                     .arg(tracepoints->tracepoints() ? tracepoints->tracepoints()->lineCount() : -1);
        OfflineLog::handleTracepoints(tracepoints);
    }
    void handleTracepoint(const TracepointResponse *tracepoint) override
    {
        calls << QStringLiteral("tracepoint %1").arg(tracepoint->getNodeIds().toString());
    }
    void handleAddTracepoint(const LogAddTracepoint *tracepoint) override
    {
        calls << QStringLiteral("add %1").arg(tracepoint->getId());
    }
    void handleEditTracepoint(const LogEditTracepoint *tracepoint) override
    {
        calls << QStringLiteral("edit %1").arg(tracepoint->getId());
    }
    void handleRawOutput(const LogRawOutput *output) override
    {
        calls << QStringLiteral("raw ") + output->printable();
    }
    void sessionToBeKilled() override
    {
        calls << QStringLiteral("killed");
        OfflineLog::sessionToBeKilled();
    }
    QString toString() const override { return calls.join(QLatin1Char('\n')); }

    // The protected parts, for the tests.
    using OfflineLog::startTime;
    using OfflineLog::variablesForStack;

    // Nothing here empties it, so it grows over the object's life.
    QStringList calls;
};
