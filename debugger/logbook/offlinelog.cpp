#include "debugger/logbook/offlinelog.h"

#include "common/utils/compactnumberlist.h"
#include "debugger/logbook/logmessage.h"
#include "debugger/responses/tracepointsresponse.h"

#include <QCoreApplication>

#include <utility>

OfflineLog::OfflineLog(QObject *parent, ProjectFilesIndex *filesIndex)
    : QObject(parent)
    , filesIndex(filesIndex)
{
}

void OfflineLog::close()
{
}

void OfflineLog::log(const LogbookEvent *event)
{
    if (!event)
        return;
    if (startTime.isNull())
        startTime = event->time();
    event->accept(this);
}

void OfflineLog::visit(const LogMessage *event)
{
    flushStops();
    if (dataMode == Collect)
        handleData(pendingData);
    pendingData.clear();
    handleMessage(event);
}

// An added or edited tracepoint is a message by class, but holds nothing
// back: the stops and data wait for the next true message.
void OfflineLog::visit(const LogAddTracepoint *event)
{
    handleAddTracepoint(event);
}

void OfflineLog::visit(const LogEditTracepoint *event)
{
    handleEditTracepoint(event);
}

void OfflineLog::visit(const LogLeaks *event)
{
    handleLeaks(event);
}

void OfflineLog::visit(const LogOutput *event)
{
    handleOutput(event);
}

void OfflineLog::visit(const LogRawOutput *event)
{
    handleRawOutput(event);
}

void OfflineLog::visit(const LogTracepoints *event)
{
    handleTracepoints(event);
}

void OfflineLog::visit(const LogStop *event)
{
    if (stopMode == Ignore)
        return;
    const QString key = event->key();
    auto held = stops.find(key);
    if (held != stops.end()) {
        // updateThreads logs a held stop again: merging it with itself
        // changes nothing.
        if (&held.value() != event)
            held.value().merge(*event);
    } else {
        held = stops.insert(key, *event);
        stopKeys.append(key);
    }
    if (stopMode == Immediate) {
        // A copy: the handler may log, which may flush the held stops.
        const LogStop merged = held.value();
        handOn(&merged, key);
    }
}

void OfflineLog::handOn(const LogStop *stop, const QString &key)
{
    // A handler that logs may hand on another stop meanwhile.
    const HandedStop outer = std::exchange(mHanded, HandedStop {stop, key});
    handleStop(stop);
    mHanded = outer;
}

QString OfflineLog::stopKey(const LogStop *stop) const
{
    return stop == mHanded.stop ? mHanded.key : stop->key();
}

void OfflineLog::flushStops()
{
    if (stopMode == Collect) {
        // Taken first: a handler that logs must not walk a changing map.
        const QMap<QString, LogStop> held = std::exchange(stops, {});
        const QStringList keys = std::exchange(stopKeys, {});
        for (const QString &key : keys) {
            const auto stop = held.constFind(key);
            if (stop != held.constEnd())
                handOn(&stop.value(), key);
        }
        return;
    }
    stops.clear();
    stopKeys.clear();
}

void OfflineLog::visit(const LogData *event)
{
    switch (dataMode) {
    case Immediate:
        dispatch(event);
        break;
    case Collect:
        pendingData.insert(event->type(), *event);
        break;
    default:
        break;
    }
}

void OfflineLog::flushData()
{
    const QMap<LogData::Type, LogData> held = std::exchange(pendingData, {});
    if (dataMode == Collect)
        handleData(held);
}

void OfflineLog::flushStopsAndData()
{
    flushStops();
    flushData();
}

void OfflineLog::dispatch(const LogData *data)
{
    switch (data->type()) {
    case LogData::Stacks:
        handleParallelStacks(data);
        break;
    case LogData::CurrentStack:
        handleStack(data);
        break;
    case LogData::Locals:
    case LogData::Evaluate:
        handleVariables(data);
        break;
    default:
        break;
    }
}

void OfflineLog::handleData(const QMap<LogData::Type, LogData> &data)
{
    storeVariablesForStack(data);
    // A map is ordered by type: stacks first, then the current stack, the
    // locals and the evaluations.
    for (const LogData &snapshot : data)
        dispatch(&snapshot);
}

void OfflineLog::storeVariablesForStack(const QMap<LogData::Type, LogData> &data)
{
    const auto found = data.constFind(LogData::VariablesForStacks);
    variablesForStack = found != data.constEnd() ? found.value().data().toList() : QList<QVariant>();
}

QList<QVariant> OfflineLog::addVariablesForStack(const QList<QVariant> &rows)
{
    if (variablesForStack.isEmpty() || rows.isEmpty())
        return rows;
    QList<QVariant> result;
    result.reserve(rows.size());
    QStringList heading = rows.first().toStringList();
    heading.append(variablesForStack.first().toString());
    result.append(heading);
    for (int i = 1; i < rows.size(); ++i) {
        QList<QVariant> cells = rows.at(i).toList();
        // A row without an entry of its own gets an empty cell: the two
        // snapshots of a stop normally match row for row.
        if (i >= variablesForStack.size()) {
            cells.append(QString());
            result.append(QVariant(cells));
            continue;
        }
        QMap<QString, QVariant> variables = variablesForStack.at(i).toMap();
        const auto found = variables.find(LOG_RANK_AND_THREAD);
        QString rankAndThread = QStringLiteral("<value not found>");
        if (found != variables.end()) {
            rankAndThread = found.value().toString();
            variables.erase(found);
        }
        cells.append(constructVariablesContent(rankAndThread, variables, i));
        result.append(QVariant(cells));
    }
    return result;
}

QVariant OfflineLog::constructVariablesContent(const QString &, const QMap<QString, QVariant> &,
                                               int)
{
    return QVariant(QString());
}

void OfflineLog::updateThreads(int rank)
{
    if (stopMode == Ignore)
        return;
    const CompactSet<int> ranks(rank);
    // The keys first: logging a held stop again in Immediate mode may call
    // a handler that logs and so flushes the held stops.
    const QStringList keys = stops.keys();
    for (const QString &key : keys) {
        const auto held = stops.find(key);
        if (held == stops.end() || !held.value().ranks().contains(ranks))
            continue;
        held.value().updateTargetText();
        const LogStop again = held.value();
        log(&again);
    }
}

void OfflineLog::sessionToBeKilled()
{
    flushStopsAndData();
}

void OfflineLog::handleTracepoints(const LogTracepoints *tracepoints)
{
    const TracepointsResponse *answer = tracepoints->tracepoints();
    if (!answer)
        return;
    for (const TracepointsResponse::Line &hit : answer->lines())
        handleTracepoint(hit.data());
}

// The consoles and reports show only some kinds of event; the others pass
// them by.
void OfflineLog::handleMessage(const LogMessage *)
{
}

void OfflineLog::handleOutput(const LogOutput *)
{
}

void OfflineLog::handleStop(const LogStop *)
{
}

void OfflineLog::handleParallelStacks(const LogData *)
{
}

void OfflineLog::handleLeaks(const LogLeaks *)
{
}

void OfflineLog::handleVariables(const LogData *)
{
}

void OfflineLog::handleStack(const LogData *)
{
}

void OfflineLog::handleTracepoint(const TracepointResponse *)
{
}

void OfflineLog::handleAddTracepoint(const LogAddTracepoint *)
{
}

void OfflineLog::handleEditTracepoint(const LogEditTracepoint *)
{
}

void OfflineLog::handleRawOutput(const LogRawOutput *)
{
}

qint64 OfflineLog::elapsedMs(const QDateTime &time) const
{
    return startTime.msecsTo(time);
}

QString OfflineLog::getTime(const LogbookEvent *event) const
{
    // Without making the event's QDateTime: a logbook replayed into the
    // tree or a report asks this of every event.
    qint64 msecs = 0;
    if (startTime.isValid() && event->instantMs(&msecs))
        return getTime(qint32(quint32(quint64(msecs - startTime.toMSecsSinceEpoch()))), false);
    return getTime(event->time());
}

// The difference as a signed 32-bit number, as the reports have always
// printed it.
QString OfflineLog::getTime(const QDateTime &time) const
{
    return getTime(qint32(quint32(quint64(elapsedMs(time)))), false);
}

QString OfflineLog::getTimeRoundedToSeconds(const QDateTime &time) const
{
    return getTime(qint32(quint32(quint64(elapsedMs(time)))), true);
}

QString OfflineLog::getTime(int ms, bool wholeSeconds) const
{
    // Floors towards minus infinity, so -1 ms is -1:59.999.
    const auto floorDiv = [](qint64 a, qint64 b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); };
    const qint64 s = floorDiv(ms, 1000);
    const qint64 m = floorDiv(s, 60);
    const qint64 r = s - 60 * m;
    // Written digit by digit: every event of a logbook replayed into the
    // tree or a report gets one. "m:ss" or "m:ss.mmm", m with its sign.
    QChar text[32];
    int size = 0;
    if (m < 0)
        text[size++] = QLatin1Char('-');
    quint64 minutes = m < 0 ? quint64(-m) : quint64(m);
    QChar digits[24];
    int count = 0;
    do {
        digits[count++] = QLatin1Char(char('0' + minutes % 10));
        minutes /= 10;
    } while (minutes != 0);
    while (count > 0)
        text[size++] = digits[--count];
    text[size++] = QLatin1Char(':');
    text[size++] = QLatin1Char(char('0' + r / 10));
    text[size++] = QLatin1Char(char('0' + r % 10));
    if (!wholeSeconds) {
        const qint64 rest = qint64(ms) - 1000 * s;
        text[size++] = QLatin1Char('.');
        text[size++] = QLatin1Char(char('0' + rest / 100));
        text[size++] = QLatin1Char(char('0' + rest / 10 % 10));
        text[size++] = QLatin1Char(char('0' + rest % 10));
    }
    return QString(text, size);
}

QString OfflineLog::getRankPrefix(const CompactSet<int> &ranks, const QString &fallback)
{
    auto last = ranks.end();
    if (!ranks.isEmpty() && (*--last).end - 1 >= 0)
        return CompactNumberList::toString(ranks, 20, 0, true, nullptr, true);
    return fallback.isEmpty() ? QStringLiteral("n/a") : fallback;
}

QString OfflineLog::getDetailsCaption()
{
    return QCoreApplication::translate("OfflineLog", "Details");
}
