#pragma once

#include "common/utils/compactset.h"
#include "debugger/logbook/logdata.h"
#include "debugger/logbook/logstop.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

class LogAddTracepoint;
class LogEditTracepoint;
class LogLeaks;
class LogMessage;
class LogOutput;
class LogRawOutput;
class LogTracepoints;
class ProjectFilesIndex;
class TracepointResponse;

// A consumer of logbook events: the console and program-output logs of a
// run without a user, the reports and the logbook view. The offline support
// hands every logged event to each registered log's log(); the events
// belong to the caller and are only read during the call, and a log keeps
// copies of what it holds back.
//
// Messages, output, leak reports and the tracepoint events go to their
// handler at once (a message first hands on what is held); stops merge by
// key and, by the stop mode, are dropped, handed on at once or held until
// the next message; data snapshots are, by the data mode, dropped,
// dispatched by type at once, or the latest of each type held and handed
// over as one set at the next message.
class OfflineLog : public QObject, public LogbookEvent::Visitor
{
    Q_OBJECT

public:
    enum Mode { Ignore = 0, Immediate = 1, Collect = 2 };

    // Both modes Ignore; a subclass sets them before the first event.
    explicit OfflineLog(QObject *parent = nullptr, ProjectFilesIndex *filesIndex = nullptr);

    void setFilesIndex(ProjectFilesIndex *filesIndex) { this->filesIndex = filesIndex; }
    // The next logged event becomes the zero of the time stamps.
    void resetStartTime() { startTime = QDateTime(); }

    virtual void close();
    // Lets the event visit the log; the first event sets the start time.
    virtual void log(const LogbookEvent *event);

    void visit(const LogAddTracepoint *event) override;
    void visit(const LogData *event) override;
    void visit(const LogEditTracepoint *event) override;
    void visit(const LogLeaks *event) override;
    void visit(const LogMessage *event) override;
    void visit(const LogOutput *event) override;
    void visit(const LogStop *event) override;
    void visit(const LogTracepoints *event) override;
    void visit(const LogRawOutput *event) override;

    // One handler per kind of event; a log overrides those it shows.
    virtual void handleMessage(const LogMessage *message);
    virtual void handleOutput(const LogOutput *output);
    virtual void handleStop(const LogStop *stop);
    // A set of snapshots, the latest of each type: stores the variables for
    // the stacks and dispatches the rest in the order of their types.
    virtual void handleData(const QMap<LogData::Type, LogData> &data);
    virtual void handleParallelStacks(const LogData *stacks);
    virtual void handleLeaks(const LogLeaks *leaks);
    virtual void handleVariables(const LogData *variables);
    virtual void handleStack(const LogData *stack);
    // Each hit of the event's answer, in order, to handleTracepoint.
    virtual void handleTracepoints(const LogTracepoints *tracepoints);
    virtual void handleTracepoint(const TracepointResponse *tracepoint);
    virtual void handleAddTracepoint(const LogAddTracepoint *tracepoint);
    virtual void handleEditTracepoint(const LogEditTracepoint *tracepoint);
    virtual void handleRawOutput(const LogRawOutput *output);
    // The session is about to end: hands on what is held.
    virtual void sessionToBeKilled();
    // The text of the log (each log says what).
    virtual QString toString() const = 0;
    // One cell of the variables column of a stack table: the processes and
    // threads of the row, its variables by name and the row number. The
    // base's cell is an empty text.
    virtual QVariant constructVariablesContent(const QString &rankAndThread,
                                               const QMap<QString, QVariant> &variables,
                                               int row);

    void flushStops();
    void flushData();
    void flushStopsAndData();
    // New thread data for the rank: the held stops of the rank name their
    // thread anew and are logged again.
    void updateThreads(int rank);
    // "Stacks" to handleParallelStacks, "CurrentStack" to handleStack,
    // "Locals" and "Evaluate" to handleVariables; the others nowhere.
    void dispatch(const LogData *data);

    // The variables column of stack tables: the payload of the set's
    // variables-for-stacks snapshot, then the rows with that column added.
    void storeVariablesForStack(const QMap<LogData::Type, LogData> &data);
    QList<QVariant> addVariablesForStack(const QList<QVariant> &rows);

    // Times since the start time: "m:ss.mmm", minutes never folded into
    // hours; "m:ss" with whole seconds (cut, not rounded).
    QString getTime(const LogbookEvent *event) const;
    QString getTime(const QDateTime &time) const;
    QString getTimeRoundedToSeconds(const QDateTime &time) const;
    QString getTime(int ms, bool wholeSeconds) const;

    // The rank text of a report line, cut at 20 characters; the fallback
    // (else "n/a") for an empty set or one of negative ids alone.
    static QString getRankPrefix(const CompactSet<int> &ranks, const QString &fallback);
    static QString getDetailsCaption();

protected:
    // Not owned, may be null; the HTML report reads it for source snippets.
    ProjectFilesIndex *filesIndex;
    Mode stopMode = Ignore;
    Mode dataMode = Ignore;
    // Null until the first event is logged.
    QDateTime startTime;
    // The merged stops since the last flush, by key, and the keys in the
    // order each first arrived.
    QMap<QString, LogStop> stops;
    QStringList stopKeys;
    QMap<LogData::Type, LogData> pendingData;
    QList<QVariant> variablesForStack;

    // The key of a stop: while the base hands a held stop to handleStop,
    // the key it merged that stop under, else the stop's own.
    QString stopKey(const LogStop *stop) const;

private:
    qint64 elapsedMs(const QDateTime &time) const;
    // The held stop being handed on and its key.
    struct HandedStop
    {
        const LogStop *stop = nullptr;
        QString key;
    };
    void handOn(const LogStop *stop, const QString &key);
    HandedStop mHanded;
};
