// The offline log base: what each kind of event calls and when, stops
// merged by key and held or handed on by the stop mode, snapshots held
// until the next message by the data mode, the time stamps, the rank text
// and the variables column of stack tables.
#include "debugger/logbook/offlinelog.h"

#include "debugger/logbook/logmessage.h"
#include "debugger/responses/registerresponses.h"
#include "testing/recordingofflinelog.h"

#include <QtTest>

namespace {

CompactSet<int> ranks(const QString &text)
{
    // Takes lists and ranges such as "0-3,5", and negative ones such as "-3--1". An empty text
    // gives an empty set.
    CompactSet<int> set;
    set.parseRanges(text);
    return set;
}

LogStop stop(const QString &message, const QString &on)
{
    LogStop event(message, ranks(on));
    // The key is made of the reason and the message template. With the reason fixed to Signal, two
    // stops here share a key exactly when their messages match, whatever their ranks.
    event.setStopReason(LogStop::Signal);
    return event;
}

LogMessage message(const QString &text)
{
    return LogMessage::create(LogMessage::Info, text, {});
}

LogData data(LogData::Type type, const QString &text)
{
    return LogData::create(type, text, ranks("0"));
}

// Logs the events of a script, one word each: "A0" a stop of key A on rank
// 0, "m" a message, "S"/"C"/"L"/"E"/"V" snapshots, "o" raw output, "t"
// tracepoints, "l" leaks, "+" an added and "*" an edited tracepoint, "k"
// the session's end.
void play(OfflineLog &log, const QString &script)
{
    // The first character of a word picks the event and the rest is its content: "A0-1" is a stop
    // of key A on ranks 0-1, "oout" raw output with the text "out". Messages and snapshots take
    // the whole word as their text, so "S1" shows up as "stacks S1".
    for (const QString &word : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QChar kind = word.at(0);
        if (kind == QLatin1Char('A') || kind == QLatin1Char('B')) {
            // The event lives until the end of this branch, yet the log may hand the stop on at a
            // later word. What it holds must therefore not depend on this pointer.
            const LogStop event = stop(QStringLiteral("<what> %1").arg(kind), word.mid(1));
            log.log(&event);
        } else if (kind == QLatin1Char('m')) {
            const LogMessage event = message(word);
            log.log(&event);
        } else if (QStringLiteral("SCLEV").contains(kind)) {
            // The check above lets five letters through, so the last case can only be "V".
            const LogData::Type type = kind == QLatin1Char('S') ? LogData::Stacks
                    : kind == QLatin1Char('C')                  ? LogData::CurrentStack
                    : kind == QLatin1Char('L')                  ? LogData::Locals
                    : kind == QLatin1Char('E')                  ? LogData::Evaluate
                                                                : LogData::VariablesForStacks;
            const LogData event = data(type, word);
            log.log(&event);
        } else if (kind == QLatin1Char('o')) {
            const LogRawOutput event(ranks("0"), QStringLiteral("p"), QStringLiteral("output"),
                                     QByteArray(), word.mid(1));
            log.log(&event);
        } else if (kind == QLatin1Char('t')) {
            // Two elements for the same tracepoint id with different nodes: the log reports the
            // count, "tracepoints 2", and then one call each for nodes 1 and 2-3.
            const LogTracepoints event(QStringLiteral(
                    "<response name=\"tracepoints\"><tracepoint nodes=\"1\" id=\"1\" seq=\"1\"/>"
                    "<tracepoint nodes=\"2-3\" id=\"1\" seq=\"2\"/></response>"));
            log.log(&event);
        } else if (kind == QLatin1Char('l')) {
            const LogLeaks event;
            log.log(&event);
        } else if (kind == QLatin1Char('+')) {
            // The line numbers 5 here and 6 in the edited one are what tell the two apart in the
            // recorded calls, "add 5" and "edit 6".
            const LogAddTracepoint event(QStringLiteral("f"), QStringLiteral("a.c"), 1, 5,
                                         QStringLiteral("added"), {});
            log.log(&event);
        } else if (kind == QLatin1Char('*')) {
            const LogEditTracepoint event(QStringLiteral("f"), QStringLiteral("a.c"), 1, 6,
                                          QStringLiteral("edited"), {});
            log.log(&event);
        } else if (kind == QLatin1Char('k')) {
            log.sessionToBeKilled();
        }
    }
}

// Records the key each handed stop is known by; the first stop of key A
// logs a stop of key B from its handler, as a handler that logs may.
class KeyRecordingLog : public OfflineLog
{
public:
    explicit KeyRecordingLog(Mode stops)
    {
        stopMode = stops;
    }
    void handleStop(const LogStop *event) override
    {
        // The key is read before and after the inner log() call. If the log lost track of the
        // outer stop while handling the inner one, the second reading would differ.
        keys << stopKey(event);
        // The flag limits this to the first stop of key A. Without it a second A, handed on in
        // Immediate mode, would log B again and add keys to the expected list.
        if (!nested && event->key().endsWith(QLatin1Char('A'))) {
            nested = true;
            const LogStop inner = stop(QStringLiteral("<what> B"), QStringLiteral("7"));
            log(&inner);
        }
        keys << stopKey(event);
    }
    QString toString() const override { return QString(); }
    using OfflineLog::stopKey;
    QStringList keys;
    bool nested = false;
};

} // namespace

class TestOfflineLog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { registerDebuggerResponses(); }
    void handlerCalls_data();
    void handlerCalls();
    void updateThreads();
    void handedStopsKeepTheirKeys_data();
    void handedStopsKeepTheirKeys();
    void times_data();
    void times();
    void startTimeIsTheFirstEvent();
    void rankPrefix_data();
    void rankPrefix();
    void variablesColumn();
    void variablesColumnOfShortLists();
};

void TestOfflineLog::handlerCalls_data()
{
    QTest::addColumn<int>("stopMode");
    QTest::addColumn<int>("dataMode");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("calls");
    const int ignore = OfflineLog::Ignore;
    const int immediate = OfflineLog::Immediate;
    const int collect = OfflineLog::Collect;

    // A0 and A2 become one stop on ranks 0,2. It keeps the place of A0, so it is handed on ahead
    // of B1 although its last part came later.
    QTest::newRow("collected stops merge, in order of first arrival, before the message")
        << collect << ignore << "A0 B1 A2 m1"
        << QStringList{"stop 0,2 Process A", "stop 1 Process B", "message m1"};
    // The second call carries the merged ranks 0-1, not just the new rank 1. The stops stay stored
    // for this merging, but the message does not hand them on once more.
    QTest::newRow("immediate stops are handed on again, merged, and not at the message")
        << immediate << ignore << "A0 A1 m1"
        << QStringList{"stop 0 Process A", "stop 0-1 Process A", "message m1"};
    QTest::newRow("ignored stops") << ignore << ignore << "A0 m1 k" << QStringList{"message m1", "killed"};
    // Stop A is logged first but recorded next to last, since none of the events between makes the
    // log hand on what it holds; m1 does.
    QTest::newRow("output, tracepoints and leaks flush nothing")
        << collect << ignore << "A0 oout t l + * m1"
        << QStringList{"raw out", "tracepoints 2", "tracepoint 1", "tracepoint 2-3", "leaks 0",
                       "add 5", "edit 6", "stop 0 Process A", "message m1"};
    // The kill is recorded first, then the held stop, then the snapshots: the whole set as "data
    // Locals", followed by the call for its single type.
    QTest::newRow("the session's end hands on what is held")
        << collect << collect << "A0 L1 k"
        << QStringList{"killed", "stop 0 Process A", "data Locals", "variables Locals "};
    QTest::newRow("a message after a flush finds nothing held")
        << collect << ignore << "A0 m1 m2"
        << QStringList{"stop 0 Process A", "message m1", "message m2"};
    // The calls follow the order of the type values, Stacks 1 to Evaluate 4, and not the order of
    // arrival L, C, L, S, E. L2 takes the place of L1, so Locals is listed once.
    QTest::newRow("collected data: the latest of a type, stacks first")
        << ignore << collect << "L1 C1 L2 S1 E1 m1"
        << QStringList{"data Stacks,CurrentStack,Locals,Evaluate", "stacks S1", "stack C1",
                       "variables Locals ", "variables Evaluate ", "message m1"};
    // In Collect mode the handler for the whole set runs even when nothing was logged; the
    // recorded "data " has no type after it.
    QTest::newRow("collected data is handed over, empty, at every message")
        << ignore << collect << "m1 m2" << QStringList{"data ", "message m1", "data ", "message m2"};
    // Each snapshot goes to its handler as it arrives, hence C, L, S. V1 has no handler of its own
    // and leaves no call, and the message finds nothing to hand on.
    QTest::newRow("immediate data by type; variables for stacks nowhere")
        << ignore << immediate << "V1 C1 L1 S1 m1"
        << QStringList{"stack C1", "variables Locals ", "stacks S1", "message m1"};
    QTest::newRow("ignored data") << ignore << ignore << "S1 L1 m1" << QStringList{"message m1"};
    // The snapshot was logged before the stop, but at the message held stops go out ahead of held
    // data.
    QTest::newRow("stops, then data, then the message")
        << collect << collect << "S1 A0 m1"
        << QStringList{"stop 0 Process A", "data Stacks", "stacks S1", "message m1"};
}

void TestOfflineLog::handlerCalls()
{
    QFETCH(int, stopMode);
    QFETCH(int, dataMode);
    QFETCH(QString, script);
    QFETCH(QStringList, calls);
    RecordingOfflineLog log{OfflineLog::Mode(stopMode), OfflineLog::Mode(dataMode)};
    play(log, script);
    QCOMPARE(log.calls, calls);
}

// New thread data logs the held stops of the rank again: in Immediate mode
// they are handed on anew, in Collect mode they stay held.
void TestOfflineLog::updateThreads()
{
    RecordingOfflineLog immediate{OfflineLog::Immediate};
    play(immediate, "A0-1 B2");
    immediate.calls.clear();
    // Rank 1 is part of stop A on ranks 0-1, so A is handed on again with both its ranks. Stop B
    // on rank 2 is left out.
    immediate.updateThreads(1);
    QCOMPARE(immediate.calls, QStringList{"stop 0-1 Process A"});
    // No held stop includes rank 7, so the count stays at the one call from before.
    immediate.updateThreads(7);
    QCOMPARE(immediate.calls.size(), 1);

    RecordingOfflineLog collect{OfflineLog::Collect};
    play(collect, "A0 B2");
    // Logging B again merges it into itself: at the message it appears once, with rank 2, and
    // still after A.
    collect.updateThreads(2);
    QVERIFY(collect.calls.isEmpty());
    play(collect, "m1");
    QCOMPARE(collect.calls, (QStringList{"stop 0 Process A", "stop 2 Process B", "message m1"}));

    // Built without modes, the recording log ignores stops, so nothing is held that new thread
    // data could bring back.
    RecordingOfflineLog ignore;
    play(ignore, "A0");
    ignore.updateThreads(0);
    QVERIFY(ignore.calls.isEmpty());
}

void TestOfflineLog::handedStopsKeepTheirKeys_data()
{
    QTest::addColumn<int>("stopMode");
    QTest::addColumn<QStringList>("keys");
    const QString a = LogStop::key(LogStop::Signal, QStringLiteral("<what> A"));
    const QString b = LogStop::key(LogStop::Signal, QStringLiteral("<what> B"));
    // Each handled stop asks for its key before and after its handler
    // logs; the stop logged meanwhile is handled in between.
    QTest::newRow("immediate") << int(OfflineLog::Immediate) << QStringList{a, b, b, a, a, a};
    // A0 and A1 merge into one stop, handled at the message. The B logged from its handler is held
    // in turn and not handed on in the same pass, so its key is absent.
    QTest::newRow("collect") << int(OfflineLog::Collect) << QStringList{a, a};
}

void TestOfflineLog::handedStopsKeepTheirKeys()
{
    QFETCH(int, stopMode);
    QFETCH(QStringList, keys);
    KeyRecordingLog log {OfflineLog::Mode(stopMode)};
    play(log, QStringLiteral("A0 A1"));
    // Collected stops are handed on at the next message.
    if (stopMode == OfflineLog::Collect)
        play(log, QStringLiteral("m"));
    QCOMPARE(log.keys, keys);
    // Outside a handler a stop has its own key.
    const LogStop other = stop(QStringLiteral("<what> C"), QStringLiteral("0"));
    QCOMPARE(log.stopKey(&other), other.key());
}

void TestOfflineLog::times_data()
{
    QTest::addColumn<int>("ms");
    QTest::addColumn<bool>("wholeSeconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0 << false << "0:00.000";
    QTest::newRow("a minute") << 61234 << false << "1:01.234";
    QTest::newRow("an hour is 60 minutes") << 3600000 << false << "60:00.000";
    QTest::newRow("whole seconds cut") << 59999 << true << "0:59";
    // Minutes are rounded down, below zero too, and the seconds count up from there: -1 ms is
    // minute -1 plus 59.999 s. Likewise -61001 ms is minute -2, or -120000 ms, plus 58.999 s.
    QTest::newRow("before the start") << -1 << false << "-1:59.999";
    QTest::newRow("padded") << 5007 << false << "0:05.007";
    // The largest int: 35791 minutes are 2147460000 ms, which leaves 23647 ms, cut to 23 seconds.
    QTest::newRow("long runs") << 2147483647 << true << "35791:23";
    // The smallest int is written as a subtraction because 2147483648 does not fit an int before
    // the sign is applied. Minute -35792 is -2147520000 ms, which leaves 36352 ms.
    QTest::newRow("longest before the start") << int(-2147483647 - 1) << false << "-35792:36.352";
    QTest::newRow("minutes before the start") << -61001 << false << "-2:58.999";
    QTest::newRow("a whole minute before") << -60000 << true << "-1:00";
}

void TestOfflineLog::times()
{
    QFETCH(int, ms);
    QFETCH(bool, wholeSeconds);
    QFETCH(QString, text);
    RecordingOfflineLog log;
    QCOMPARE(log.getTime(ms, wholeSeconds), text);
}

void TestOfflineLog::startTimeIsTheFirstEvent()
{
    RecordingOfflineLog log;
    LogMessage first = message(QStringLiteral("first"));
    // A day in the past, so a log that took the current time as its start instead of the event's
    // own time would fail the comparison.
    const QDateTime zero = QDateTime::currentDateTime().addDays(-1);
    first.setTime(zero);
    log.log(&first);
    QCOMPARE(log.startTime, zero);
    LogMessage later = message(QStringLiteral("later"));
    later.setTime(zero.addMSecs(61234));
    log.log(&later);
    QCOMPARE(log.startTime, zero);
    QCOMPARE(log.getTime(&later), QStringLiteral("1:01.234"));
    QCOMPARE(log.getTimeRoundedToSeconds(later.time()), QStringLiteral("1:01"));
    // After the reset the next logged event sets the start anew, so the same event that stood at
    // 1:01.234 is now at zero.
    log.resetStartTime();
    log.log(&later);
    QCOMPARE(log.getTime(&later), QStringLiteral("0:00.000"));
    // The old start now lies 61234 ms before the new one: minute -2 plus 58.766 s.
    QCOMPARE(log.getTime(zero), QStringLiteral("-2:58.766"));
}

void TestOfflineLog::rankPrefix_data()
{
    QTest::addColumn<QString>("set");
    QTest::addColumn<QString>("fallback");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "" << "" << "n/a";
    QTest::newRow("empty with a fallback") << "" << "tool" << "tool";
    // A set with nothing but negative ids counts as having no ranks and takes the fallback, or
    // "n/a" when that is empty too. One id from 0 up, as in "-1,4", is enough to show the whole
    // set, negative ids included.
    QTest::newRow("negative ids") << "-3--1" << "back end" << "back end";
    QTest::newRow("negative ids without a fallback") << "-3--1" << "" << "n/a";
    QTest::newRow("ranks") << "0-3,5" << "x" << "0-3,5";
    QTest::newRow("negative and ranks") << "-1,4" << "x" << "-1,4";
    // Twenty characters would end in "50", the start of 500. The text stops behind the comma after
    // 400 instead, so no number is shown in part, and the total counts all 8 ranks.
    QTest::newRow("cut at 20 characters")
        << "0,100,200,300,400,500,600,700" << "" << "0,100,200,300,400,... (8 total)";
}

void TestOfflineLog::rankPrefix()
{
    QFETCH(QString, set);
    QFETCH(QString, fallback);
    QFETCH(QString, text);
    QCOMPARE(OfflineLog::getRankPrefix(ranks(set), fallback), text);
    QCOMPARE(OfflineLog::getDetailsCaption(), QStringLiteral("Details"));
}

// Entry i of the variables goes with row i; its processes and threads come
// out of it for the cell, "<value not found>" when it has none.
void TestOfflineLog::variablesColumn()
{
    RecordingOfflineLog log;
    const QList<QVariant> rows{QStringList{"Processes", "Function"},
                               QVariantList{"0-1", "main"}, QVariantList{"2", "solve"}};
    // With no variables stored the rows come back unchanged, without an extra column.
    QCOMPARE(log.addVariablesForStack(rows), rows);

    // Entry 0 is the caption of the new column and goes with the header row; the maps after it
    // belong to the data rows. The second map has no rank and thread entry, to bring out the
    // placeholder text.
    const QVariantList variables{
            QStringLiteral("Variables"),
            QVariantMap{{LOG_RANK_AND_THREAD, "0-1 (thread 1)"}, {"x", QVariantList{"", "1"}}},
            QVariantMap{{"y", QVariantList{"", "2"}}}};
    QMap<LogData::Type, LogData> set;
    set.insert(LogData::VariablesForStacks,
               LogData::create(LogData::VariablesForStacks, variables, {}));
    log.storeVariablesForStack(set);
    QCOMPARE(log.variablesForStack, variables);

    // Puts the arguments it receives into the cell, so the test can see what each row was given.
    class CellLog : public RecordingOfflineLog
    {
    public:
        QVariant constructVariablesContent(const QString &rankAndThread,
                                           const QMap<QString, QVariant> &variables,
                                           int row) override
        {
            return QStringLiteral("%1|%2|%3").arg(rankAndThread, variables.keys().join(','))
                .arg(row);
        }
    } cells;
    cells.storeVariablesForStack(set);
    const QList<QVariant> result = cells.addVariablesForStack(rows);
    QCOMPARE(result.size(), 3);
    QCOMPARE(result.at(0).toStringList(), (QStringList{"Processes", "Function", "Variables"}));
    // The rank and thread text arrives as the first argument and is no longer among the variable
    // names: of the map's two keys only x is listed.
    QCOMPARE(result.at(1).toList(), (QVariantList{"0-1", "main", "0-1 (thread 1)|x|1"}));
    QCOMPARE(result.at(2).toList(), (QVariantList{"2", "solve", "<value not found>|y|2"}));
    // The base's cell is an empty text.
    QCOMPARE(log.addVariablesForStack(rows).at(1).toList().last(), QVariant(QString()));

    // A set without variables for the stacks empties what was stored.
    log.storeVariablesForStack({});
    QVERIFY(log.variablesForStack.isEmpty());
}

// Fewer entries than rows, or no rows: nothing is read out of range.
void TestOfflineLog::variablesColumnOfShortLists()
{
    RecordingOfflineLog log;
    QMap<LogData::Type, LogData> set;
    // The list holds the caption and no entry for a data row, so row 1 below has nothing to go
    // with it.
    set.insert(LogData::VariablesForStacks,
               LogData::create(LogData::VariablesForStacks,
                               QVariantList{QStringLiteral("Variables")}, {}));
    log.storeVariablesForStack(set);
    // Without rows there is not even a header to extend, and the result is empty although a
    // caption is stored.
    QCOMPARE(log.addVariablesForStack({}), QList<QVariant>());
    const QList<QVariant> result
        = log.addVariablesForStack({QStringList{"Processes"}, QVariantList{"0"}});
    QCOMPARE(result.size(), 2);
    // The row without an entry still gets a cell, an empty one, so it stays as wide as the header.
    QCOMPARE(result.at(1).toList(), (QVariantList{"0", QString()}));
}

QTEST_GUILESS_MAIN(TestOfflineLog)
#include "tst_offlinelog.moc"
