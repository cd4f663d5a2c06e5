/*
 * Checks how a process status is written, read back, filled by its setters and judged as expected
 * or unexpected. Nearly all comparisons go through members, which flattens a status into one line,
 * so the expected texts in the tables follow its field order. The same kinds of bad input are
 * given to the document reader, which may refuse them, and to the streaming reader, which puts in
 * a default and carries on. The remaining tests use no XML and work on the object directly or on a
 * VNodeStatus record.
 */
#include "common/protocol/vnoderecords.h"
#include "debugger/responses/statusresponse.h"
#include "responsetest.h"

#include <QtTest>

#include <cstring>

using namespace responsetest;

namespace {

using UniqueId = TypesafeIndex<ThreadUniqueIdTag>;

// Uses the class's own list text, so ids are joined by commas, as in "3,7", and an empty list
// gives an empty text.
QString ints(const QList<int> &list)
{
    return StatusResponse::intListText(list);
}

// Every member in one line, null texts shown as "~".
QString members(const StatusResponse &s)
{
    // Null and empty texts must look different here: an unset text shows as "~", while one set to
    // an empty string leaves nothing between the bars.
    const auto t = [](const QString &text) { return text.isNull() ? QStringLiteral("~") : text; };
    // The order is breakpoints, signal, signal description, state, pids, old value, new value, new
    // target, stop thread, kernel name. A fresh status thus reads "|~|~|1||~|~|~|-1|~": state 1,
    // thread -1 and the rest unset.
    return QStringList{ints(s.getBreakpoints()), t(s.getSignal()), t(s.getSignalDescription()),
                       QString::number(s.getState()), ints(s.getPids()), t(s.getOldValue()),
                       t(s.getNewValue()), t(s.getNewTarget()),
                       QString::number(s.getStopThread().value()), t(s.getCudaKernelName())}
            .join(QLatin1Char('|'));
}

} // namespace

// Slots with a _data partner run once per row on new objects. setters, in contrast, takes one
// object through many steps, so its checks depend on their order.
class TestStatusResponse : public QObject
{
    Q_OBJECT

private slots:
    void freshStatusWritesOnlyTheState();
    void fullStatusGolden();
    void roundTrip_data();
    void roundTrip();
    void documentReader_data();
    void documentReader();
    void streamReader_data();
    void streamReader();
    void setters();
    void fromRecord();
    void unexpected_data();
    void unexpected();
};

// A new status is in state 1 and writes that even though it is the default. Empty lists, null
// texts and the thread index -1 are left out of the output.
void TestStatusResponse::freshStatusWritesOnlyTheState()
{
    StatusResponse s;
    QCOMPARE(parameters(s), QStringList{"state:int=1"});
    QVERIFY(s.getResponseName().isEmpty());
    QCOMPARE(members(s), QStringLiteral("|~|~|1||~|~|~|-1|~"));
    StatusResponse other;
    QVERIFY(!s.merge(nullptr, &other));
}

void TestStatusResponse::fullStatusGolden()
{
    StatusResponse s;
    // The last argument is a single process id. It becomes a list of one entry, written as
    // "pids:QList<int>=101".
    s.setContent(QList<int>{3, 7}, QStringLiteral("SIGSEGV"), 5, 101);
    s.setSignalDescription(QStringLiteral("Segmentation fault"));
    s.setOldValue(QStringLiteral("1"));
    s.setNewValue(QStringLiteral("2"));
    // An empty text that is not null counts as set, so the parameter is written with an empty
    // value.
    s.setNewTarget(QStringLiteral(""));
    s.setStopThread(UniqueId(12));
    s.setCudaKernelName(QStringLiteral("k"));
    // The list is compared as a whole, which fixes the order of the parameters, their types and
    // their names, some of which contain spaces. The thread is written with its kind in front of
    // the number.
    QCOMPARE(parameters(s),
             (QStringList{"breakpoints:QList<int>=3,7", "signal:QString=SIGSEGV",
                          "signal description:QString=Segmentation fault", "state:int=5",
                          "pids:QList<int>=101", "oldvalue:QString=1", "newvalue:QString=2",
                          "new target:QString=", "thread:TypesafeIndex=ThreadUniqueId:12",
                          "cuda kernel name:QString=k"}));
}

// Thread -1 stands for no thread, while 0 in the fork row is a real index that must not get lost.
// The last row takes the largest 32-bit number and negative ids through both readers.
void TestStatusResponse::roundTrip_data()
{
    QTest::addColumn<QList<int>>("breakpoints");
    QTest::addColumn<QString>("signal");
    QTest::addColumn<int>("state");
    QTest::addColumn<QList<int>>("pids");
    QTest::addColumn<QString>("newTarget");
    QTest::addColumn<int>("thread");

    QTest::newRow("breakpoints") << QList<int>{3, 7} << QString() << 2 << QList<int>() << QString() << -1;
    QTest::newRow("signal") << QList<int>() << "SIGSEGV" << 3 << QList<int>{44} << QString() << 7;
    QTest::newRow("fork") << QList<int>() << QString() << 6 << QList<int>{101, 102} << QString() << 0;
    QTest::newRow("exec") << QList<int>() << QString() << 7 << QList<int>() << "/bin/next" << -1;
    QTest::newRow("negative ids") << QList<int>{-2, 0} << QString() << -5 << QList<int>() << QString()
                                  << 2147483647;
}

// Written with the envelope, read back by the factory's streaming parser
// and by the document reader.
void TestStatusResponse::roundTrip()
{
    QFETCH(QList<int>, breakpoints);
    QFETCH(QString, signal);
    QFETCH(int, state);
    QFETCH(QList<int>, pids);
    QFETCH(QString, newTarget);
    QFETCH(int, thread);

    StatusResponse s;
    // A pid of 0 adds no entry, so the list holds just what addPids puts in on the next line.
    s.setContent(breakpoints, signal, state, 0);
    s.addPids(pids);
    s.setNewTarget(newTarget);
    s.setStopThread(UniqueId(thread));
    // The characters "<&>" have to be escaped in the XML and must come back unchanged from both
    // readers.
    s.setSignalDescription(signal.isEmpty() ? QString() : QStringLiteral("why <&>"));
    s.setNodeIds(ranks(2, 5));
    s.setCommandUid(40);
    const QString text = s.toString();

    QScopedPointer<Response> holder;
    auto *streamed = fromFactory<StatusResponse>(text, holder);
    QVERIFY(streamed);
    QVERIFY(!streamed->isNull());
    QCOMPARE(members(*streamed), members(s));
    // The upper bound given to ranks is not included: 2 and 5 stand for nodes 2 to 4.
    QCOMPARE(streamed->getNodeIds().toPaddedString(0), QStringLiteral("2-4"));
    QCOMPARE(streamed->getCommandUid(), 40);

    StatusResponse viaDocument;
    QVERIFY(viaDocument.fromString(text));
    QVERIFY(!viaDocument.isNull());
    QCOMPARE(members(viaDocument), members(s));
    QCOMPARE(viaDocument.toString(), text);
}

// The expected column shows the object after reading, for failed reads too, and so tells how far
// the reader got and what it had stored by then.
void TestStatusResponse::documentReader_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("expected");

    const QString state = param(QStringLiteral("state"), QStringLiteral("int"), QStringLiteral("3"));
    QTest::newRow("state only") << state << true << "|~|~|3||~|~|~|-1|~";
    // The state is required. The signal is stored all the same, and the state keeps its default of
    // 1.
    QTest::newRow("no state") << param("signal", "QString", "SIGINT") << false
                              << "|SIGINT|~|1||~|~|~|-1|~";
    // A state that is not a number overwrites the default with 0 before the read fails.
    QTest::newRow("state not a number") << param("state", "int", "abc") << false
                                        << "|~|~|0||~|~|~|-1|~";
    // An empty list text is read as a single 0 and ends the reading. The state after it is not
    // reached and stays 1 instead of becoming 3.
    QTest::newRow("empty breakpoints fail") << param("breakpoints", "QList<int>", "") + state << false
                                            << "0|~|~|1||~|~|~|-1|~";
    QTest::newRow("breakpoint list") << param("breakpoints", "QList<int>", "3,7") + state << true
                                     << "3,7|~|~|3||~|~|~|-1|~";
    // A known name with the wrong type is treated like an unknown parameter: it is skipped without
    // making the read fail.
    QTest::newRow("signal of wrong type is skipped") << param("signal", "int", "SIGINT") + state << true
                                                     << "|~|~|3||~|~|~|-1|~";
    QTest::newRow("unknown parameter skipped") << param("colour", "QString", "red") + state << true
                                               << "|~|~|3||~|~|~|-1|~";
    QTest::newRow("thread") << state + param("thread", "TypesafeIndex", "ThreadUniqueId:12") << true
                            << "|~|~|3||~|~|~|12|~";
    // The kind in front of the colon must be the expected one. The thread stays -1, while the
    // state, which comes earlier in the body, is kept.
    QTest::newRow("thread of another kind")
            << state + param("thread", "TypesafeIndex", "ThreadIndex:12") << false
            << "|~|~|3||~|~|~|-1|~";
    QTest::newRow("thread without number") << state + param("thread", "TypesafeIndex", "ThreadUniqueId:")
                                           << false << "|~|~|3||~|~|~|-1|~";
    QTest::newRow("thread with two colons")
            << state + param("thread", "TypesafeIndex", "ThreadUniqueId:1:2") << false
            << "|~|~|3||~|~|~|-1|~";
    // An empty element gives an empty text and not a null one, hence the "||" where other rows
    // show "~".
    QTest::newRow("empty new target is set") << state + param("new target", "QString", "") << true
                                             << "|~|~|3||~|~||-1|~";
    // 4294967297 is 2 to the power of 32 plus 1. It is cut to its low 32 bits, which leaves 1, and
    // the read still succeeds.
    QTest::newRow("pids wider than 32 bits") << state + param("pids", "QList<int>", "4294967297") << true
                                             << "|~|~|3|1|~|~|~|-1|~";
    // The gap becomes 0 and the list 1,0,2 is stored, but the result is false.
    QTest::newRow("pids with a gap") << state + param("pids", "QList<int>", "1,,2") << false
                                     << "|~|~|3|1,0,2|~|~|~|-1|~";
}

void TestStatusResponse::documentReader()
{
    QFETCH(QString, body);
    QFETCH(bool, ok);
    QFETCH(QString, expected);
    StatusResponse s;
    QCOMPARE(readDataFromText(s, answer(QStringLiteral("status"), body)), ok);
    QCOMPARE(members(s), expected);

    // The same body under another root name has to be refused, whatever the row expects of it
    // otherwise.
    StatusResponse other;
    QVERIFY(!readDataFromText(other, answer(QStringLiteral("stop"), body)));
}

// This reader has no result to report. Values it cannot use turn into 0 or -1, and parameters that
// are absent keep their defaults.
void TestStatusResponse::streamReader_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("expected");
    // The document reader refuses this list. Here the 0 is simply kept, and the state stays 1
    // because the body has none.
    QTest::newRow("empty breakpoints read as one 0") << param("breakpoints", "QList<int>", "")
                                                    << "0|~|~|1||~|~|~|-1|~";
    // Parameters are recognised by name alone: a signal declared as int and a state declared as x
    // are both taken.
    QTest::newRow("types are not looked at") << param("signal", "int", "SIGINT") + param("state", "x", "3")
                                             << "|SIGINT|~|3||~|~|~|-1|~";
    QTest::newRow("bad state reads 0") << param("state", "int", "abc") << "|~|~|0||~|~|~|-1|~";
    QTest::newRow("bad pieces read 0") << param("pids", "QList<int>", "5,x,6") << "|~|~|1|5,0,6|~|~|~|-1|~";
    QTest::newRow("bad thread is invalid") << param("thread", "TypesafeIndex", "ThreadIndex:3")
                                           << "|~|~|1||~|~|~|-1|~";
    // Empty types do no harm either, and the unknown parameter leaves no trace in the result.
    QTest::newRow("all texts") << param("signal description", "", "d") + param("oldvalue", "", "o")
                    + param("newvalue", "", "n") + param("new target", "", "t")
                    + param("cuda kernel name", "", "k") + param("unknown", "", "u")
                               << "|~|d|1||o|n|t|-1|k";
}

void TestStatusResponse::streamReader()
{
    QFETCH(QString, body);
    QFETCH(QString, expected);
    QScopedPointer<Response> holder;
    auto *s = fromFactory<StatusResponse>(answer(QStringLiteral("status"), body), holder);
    QVERIFY(s);
    QVERIFY(!s->isNull());
    QCOMPARE(members(*s), expected);
}

void TestStatusResponse::setters()
{
    StatusResponse s;
    s.setContent(9, QStringLiteral("SIGTRAP"), 2, 0);
    QCOMPARE(s.getBreakpointsVector(), QVector<int>{9});
    QVERIFY(s.isBreakpointHit(9));
    QVERIFY(!s.isBreakpointHit(8));
    QVERIFY(s.getPids().isEmpty());
    // A breakpoint id of -1 is stored like any other, whereas a process id of 0 or below means
    // that there is none.
    s.setContent(-1, QString(), 2, -4);
    QCOMPARE(s.getBreakpoints(), QList<int>{-1});
    QVERIFY(s.getPids().isEmpty());
    s.setPid(55);
    QCOMPARE(s.getPids(), QList<int>{55});
    // setPid replaces the list, and with 0 it empties it. addPids below appends instead, so two
    // calls give 1, 2, 3.
    s.setPid(0);
    QVERIFY(s.getPids().isEmpty());
    s.addPids({1, 2});
    s.addPids({3});
    QCOMPARE(s.getPids(), (QList<int>{1, 2, 3}));
    s.clearPids();
    QVERIFY(s.getPids().isEmpty());
    s.replaceBreakpoints({4, 5});
    QCOMPARE(s.getBreakpointsVector(), (QVector<int>{4, 5}));
    s.setContent(QVector<int>{6}, QStringLiteral("SIGINT"), 3, 12);
    QCOMPARE(s.getPids(), QList<int>{12});

    // Taking over the content of another status copies its members but not the envelope: the copy
    // still belongs to node 4 afterwards.
    StatusResponse copy;
    copy.setNodeId(4);
    s.setStopThread(UniqueId(3));
    s.setCudaKernelName(QStringLiteral("k"));
    copy.setContent(s);
    QCOMPARE(members(copy), members(s));
    QCOMPARE(copy.getNodeIds().toPaddedString(0), QStringLiteral("4"));
}

void TestStatusResponse::fromRecord()
{
    StatusResponse s;
    // The cast picks the overload for records, since a bare nullptr does not name a type. A null
    // record leaves the status as it was.
    s.setContent(static_cast<const VNodeStatus *>(nullptr));
    QCOMPARE(members(s), members(StatusResponse()));

    VNodeStatus *record = v_new_status();
    // The texts are heap copies because the record is handed to v_free_status as a whole further
    // down.
    record->signal = strdup("SIGSEGV");
    record->newTarget = strdup("/bin/b");
    record->breakpoints->append(4);
    record->state = 3;
    record->pid = 77;
    record->stopThread = 5;
    s.setContent(record);
    // The record is released before the comparison, so the test also shows that the status has its
    // own copies of the texts and the breakpoint list.
    v_free_status(record);
    QCOMPARE(members(s), QStringLiteral("4|SIGSEGV|~|3|77|~|~|/bin/b|5|~"));
}

// A breakpoint, state 2, is unexpected unless the caller says that one was expected. State 4 is
// not unexpected, and neither is state 3 with SIGINT, whatever its case. An exit, state 1, stays
// unexpected even with the flag set.
void TestStatusResponse::unexpected_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("signal");
    QTest::addColumn<bool>("breakpointExpected");
    QTest::addColumn<bool>("expected");

    QTest::newRow("breakpoint") << 2 << QString() << false << true;
    QTest::newRow("expected breakpoint") << 2 << QString() << true << false;
    QTest::newRow("requested") << 4 << QString() << false << false;
    QTest::newRow("interrupt, any case") << 3 << "sigint" << false << false;
    QTest::newRow("SIGINT") << 3 << "SIGINT" << true << false;
    QTest::newRow("segfault") << 3 << "SIGSEGV" << false << true;
    QTest::newRow("exited") << 1 << QString() << true << true;
    QTest::newRow("plain stop") << 0 << QString() << false << true;
}

void TestStatusResponse::unexpected()
{
    QFETCH(int, state);
    QFETCH(QString, signal);
    QFETCH(bool, breakpointExpected);
    QFETCH(bool, expected);
    StatusResponse s;
    s.setState(state);
    s.setSignal(signal);
    QCOMPARE(s.isUnexpected(breakpointExpected), expected);
}

QTEST_GUILESS_MAIN(TestStatusResponse)
#include "tst_statusresponse.moc"
