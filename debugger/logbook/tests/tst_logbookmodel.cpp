// The logbook model: where each event goes while a snapshot is taken, its
// copies and removals, the tracepoint names, and the logbook file it writes
// and reads back, bad files included.
#include "debugger/logbook/logbookmodel.h"

#include "debugger/logbook/logmessage.h"
#include "debugger/logbook/tracepointtext.h"
#include "debugger/responses/registerresponses.h"
#include "testing/guiapplicationtestmain.h"
#include "testing/recordingofflinelog.h"

#include <QtTest>

#include <memory>

namespace {

// The instant ends in 123 milliseconds, so a time cut down to whole seconds on its way through the
// file would no longer compare equal.
const QDateTime fixedTime = QDateTime::fromMSecsSinceEpoch(1234567890123);

CompactSet<int> ranks(const QString &text)
{
    CompactSet<int> set;
    set.fromString(text);
    return set;
}

// Returns a bare heap pointer with empty ranks. Each use in these tests ends by handing it to
// addEvent, and nothing here deletes it.
LogMessage *message(LogMessage::Type type, const QString &text = QStringLiteral("m"))
{
    return new LogMessage(LogMessage::create(type, text, CompactSet<int>()));
}

// Builds a stop the way the tests need it ready made: text and ranks first, then the reason, then
// updateTargetText, which runs last so that it sees a complete event.
LogStop *stop(LogStop::StopReason reason, const QString &text = QStringLiteral("stopped"),
              const QString &rankText = QStringLiteral("0"))
{
    auto *event = new LogStop(text, ranks(rankText));
    event->setStopReason(reason);
    event->updateTargetText();
    return event;
}

// The payload is the same plain string whatever the type, since the routing tests look at the type
// alone.
LogData *data(LogData::Type type)
{
    return new LogData(LogData::create(type, QStringLiteral("payload"), CompactSet<int>()));
}

// The name of an event for the lists: its element, with the message type,
// stop reason or data type.
QString describe(const LogbookEvent *event)
{
    // The "stop:" prefix keeps a LogStop apart from a LogMessage whose type is Stop. The first
    // gives "stop:signal", say, and the second plain "stop", which the "stop-typed message" row of
    // the routing table relies on.
    if (const auto *s = dynamic_cast<const LogStop *>(event))
        return QStringLiteral("stop:") + LogStop::reasonName(s->stopReason());
    if (const auto *m = dynamic_cast<const LogMessage *>(event))
        return LogMessage::typeName(m->type());
    if (const auto *d = dynamic_cast<const LogData *>(event))
        return LogData::getTagNameForType(d->type());
    // Classes without a kind of their own to show fall back to the element name, "output-event"
    // for a LogOutput.
    return event->elementName();
}

// Keeps the order of the events, so comparing two such lists checks the order as well as the
// members.
QStringList describe(const QList<LogbookEvent *> &events)
{
    QStringList names;
    for (const LogbookEvent *event : events)
        names << describe(event);
    return names;
}

// One event of every class, each field set.
void fillWithEveryClass(LogbookModel &model)
{
    // The angle brackets and the ampersand have to be escaped in the file, and the details below
    // add a line break that must survive too.
    auto *warning = message(LogMessage::Warning, QStringLiteral("Disk <full> & more"));
    warning->setDetails(QStringLiteral("line one\nline two"));
    auto *stopEvent = new LogStop(QStringLiteral("<what> stopped"), ranks("2"));
    stopEvent->setStopReason(LogStop::Signal);
    stopEvent->setThreadUniqueId(12);
    stopEvent->setThreadName(QStringLiteral("Thread 3"));
    stopEvent->updateTargetText();
    // Nests the variants on purpose: a map holding a list, next to a plain string and an empty
    // list, so the round trip covers each shape a Locals payload takes here.
    QVariantMap variable;
    variable.insert(QStringLiteral("x"), QVariantList {QStringLiteral("CHANGED"), QStringLiteral("42")});
    auto *locals = new LogData(LogData::create(
        LogData::Locals, QVariantList {variable, QStringLiteral("tail"), QVariantList()}, ranks("1-2")));
    // The length 5 is given because the bytes hold a zero, where a plain C string would end after
    // "a". The byte 0xff is not valid UTF-8, so the data cannot pass through the file as text, and
    // "]]>" in the decoded text would end a CDATA section early.
    auto *raw = new LogRawOutput(ranks("4"), QStringLiteral("program"), QStringLiteral("error"),
                                 QByteArray("a\0b\xff\n", 5), QStringLiteral("text with ]]> inside"));
    auto *output = new LogOutput(QStringLiteral("0-1: "),
                                 OutputLine {ranks("0-1"), QStringLiteral("output"),
                                             QStringLiteral("hello\n")});
    // The leaks are built from the inside out, path into function into rank. Each goes by value
    // into the list of the next, so a field set on path after function.backtraces is filled would
    // not reach the event.
    BacktraceAllocations path;
    path.size = 4096;
    path.count = 2;
    path.backtrace = QStringList {QStringLiteral("main (a.c:3)")};
    FunctionAllocations function;
    function.size = 4096;
    function.count = 2;
    function.function = QStringLiteral("make_buffer");
    function.backtraces = {path};
    RankAllocations rank;
    rank.rank = 3;
    // The sizes fit together: 4096 bytes in the one function and 904 in the others make the total
    // of 5000.
    rank.totals = {5000, 4};
    rank.others = {904, 1};
    rank.functions = {function};
    auto *leaks = new LogLeaks({rank}, 8, QStringLiteral("rank,size\n3,5000"), 5, 10, 3);
    // This event is given a whole XML response as text, with tags and quotes of its own, which
    // then has to travel inside the XML of the logbook.
    auto *hits = new LogTracepoints(QStringLiteral(
        "<response name=\"tracepoints\"><tracepoint nodes=\"0-1\" id=\"1\" seq=\"1\"/></response>"));
    auto *add = new LogAddTracepoint(QStringLiteral("compute"), QStringLiteral("/src/a.c"), 31, 4,
                                     QStringLiteral("Add tracepoint"), ranks("0-9"));
    auto *edit = new LogEditTracepoint(QStringLiteral("compute"), QStringLiteral("/src/a.c"), 32,
                                       5, QStringLiteral("Edit tracepoint"), ranks("3"));
    // Other tests depend on this order. everyClassRoundTrips expects the raw output at index 3 and
    // lists the element names in this sequence, and cutShortKeepsWhatWasRead takes the Locals data
    // for the third event.
    const QList<LogbookEvent *> events {warning, stopEvent, locals, raw, output,
                                        leaks, hits, add, edit};
    // Each event is one millisecond later than the one before, from ...123 for the first to ...131
    // for the ninth, so times that were swapped or rounded would show.
    qint64 ms = fixedTime.toMSecsSinceEpoch();
    for (LogbookEvent *event : events) {
        event->setTime(QDateTime::fromMSecsSinceEpoch(ms++));
        model.addEvent(event);
    }
    // The ids go in out of order, 5 before 1. No name source is set at this point, because cleanup
    // clears it after each test.
    model.addTracepointId(5);
    model.addTracepointId(1);
}

} // namespace

// Qt Test runs the private slots in turn, and feeds a test from the slot of the same name ending
// in _data. The tests build their own models, so what they share is the registered responses and
// the name source in TracepointText.
class TestLogbookModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Runs after each test, a failed one too. QCOMPARE and QVERIFY return from the test at the
    // first failure, so a reset at the end of tracepointNames could be skipped and its source
    // would then name the ids of later tests.
    void cleanup() { TracepointText::setSource(nullptr); }
    void routing_data();
    void routing();
    void copiesAreIndependent();
    void removeAdjacent();
    void tracepointNames();
    void emptyModel();
    void everyClassRoundTrips();
    void cutShortKeepsWhatWasRead_data();
    void cutShortKeepsWhatWasRead();
    void tracepointNameBeforeId();
    void unknownElementsPassedOver();
    void badValuesRead();
    void reloadedStopsStayApart();
    void longTextsReadWhole_data();
    void longTextsReadWhole();
};

// Runs once before the first test, so the responses are registered by the time any event is built
// or read.
void TestLogbookModel::initTestCase()
{
    registerDebuggerResponses();
}

// A sequence is a list of words that routing turns into events. The next two columns are what the
// main list and the snapshot list then hold, and the last is whether the model still counts a
// snapshot as in progress.
void TestLogbookModel::routing_data()
{
    QTest::addColumn<QString>("sequence");
    QTest::addColumn<QStringList>("main");
    QTest::addColumn<QStringList>("snapshot");
    QTest::addColumn<bool>("inProgress");

    // The snapshot message itself goes to the main list. The current stack, the snapshot stop and
    // the play message after it go to the snapshot list, and with that the snapshot is over.
    QTest::newRow("snapshot") << "snapshot current snapstop play" << QStringList {"snapshot"}
                              << QStringList {"CurrentStack", "stop:snapshot", "progress-play"}
                              << false;
    // A stop for another reason ends the snapshot: the stop and the play after it land in the main
    // list, while the stack already filed stays where it is.
    QTest::newRow("signal ends it")
        << "snapshot current signal play"
        << QStringList {"snapshot", "stop:signal", "progress-play"}
        << QStringList {"CurrentStack"} << false;
    // Of the data events only the current stack is set apart. Stacks and Locals go to the main
    // list and leave the snapshot open, so the current stack after them is still filed with it.
    QTest::newRow("other data stays")
        << "snapshot stacks locals current"
        << QStringList {"snapshot", "Stacks", "Locals"} << QStringList {"CurrentStack"} << true;
    // Without a snapshot before it, the same event that was set apart above is an ordinary one.
    // The next row checks this for the current stack.
    QTest::newRow("play alone") << "play" << QStringList {"progress-play"} << QStringList() << false;
    QTest::newRow("current alone") << "current" << QStringList {"CurrentStack"} << QStringList()
                                   << false;
    // A message of type Stop is not a LogStop, so it does not end the snapshot, and the current
    // stack after it still goes to the snapshot list.
    QTest::newRow("stop-typed message")
        << "snapshot stopmessage current"
        << QStringList {"snapshot", "stop"} << QStringList {"CurrentStack"} << true;
}

void TestLogbookModel::routing()
{
    QFETCH(QString, sequence);
    QFETCH(QStringList, main);
    QFETCH(QStringList, snapshot);
    QFETCH(bool, inProgress);
    LogbookModel model;
    // A word without a branch adds no event, so a new word in the table needs a branch here as
    // well.
    for (const QString &step : sequence.split(QLatin1Char(' '))) {
        if (step == QLatin1String("snapshot"))
            model.addEvent(message(LogMessage::Snapshot));
        else if (step == QLatin1String("current"))
            model.addEvent(data(LogData::CurrentStack));
        else if (step == QLatin1String("stacks"))
            model.addEvent(data(LogData::Stacks));
        else if (step == QLatin1String("locals"))
            model.addEvent(data(LogData::Locals));
        else if (step == QLatin1String("snapstop"))
            model.addEvent(stop(LogStop::Snapshot));
        else if (step == QLatin1String("signal"))
            model.addEvent(stop(LogStop::Signal));
        else if (step == QLatin1String("play"))
            model.addEvent(message(LogMessage::ProgressPlay));
        else if (step == QLatin1String("stopmessage"))
            model.addEvent(message(LogMessage::Stop));
    }
    QCOMPARE(describe(model.events()), main);
    QCOMPARE(describe(model.snapshotEvents()), snapshot);
    QCOMPARE(model.snapshotInProgress(), inProgress);
}

void TestLogbookModel::copiesAreIndependent()
{
    // Held by pointer so that the source can be destroyed while the copy lives on. It is left with
    // a snapshot open, an event in the snapshot list and a tracepoint name, none of which the copy
    // may take over.
    auto source = std::make_unique<LogbookModel>();
    source->addEvent(message(LogMessage::Snapshot, QStringLiteral("snap")));
    source->addEvent(data(LogData::CurrentStack));
    source->addEvent(message(LogMessage::Info, QStringLiteral("note")));
    source->addTracepointId(3);
    LogbookModel copy;
    copy.addEvent(message(LogMessage::Info, QStringLiteral("replaced")));
    // The copy already holds an event, which must be gone afterwards: copying replaces the main
    // list and does not append to it.
    copy.copyDataFromModel(source.get());
    QCOMPARE(describe(copy.events()), (QStringList {"snapshot", "info"}));
    QVERIFY(copy.snapshotEvents().isEmpty());
    QVERIFY(copy.tracepointNames().isEmpty());
    QVERIFY(!copy.snapshotInProgress());
    // Different pointers show that the events were cloned. Destroying the source before the next
    // check then makes sure the copy's text does not depend on it.
    QVERIFY(copy.events().first() != source->events().first());
    source.reset();
    QCOMPARE(static_cast<const LogMessage *>(copy.events().at(1))->text(), QStringLiteral("note"));
}

void TestLogbookModel::removeAdjacent()
{
    // Two stops stand side by side and one stands last. A loop that moves on after taking out
    // index 1 would skip the second stop, which has just moved into that place.
    LogbookModel model;
    model.addEvent(message(LogMessage::Info));
    model.addEvent(stop(LogStop::Signal));
    model.addEvent(stop(LogStop::Exit));
    model.addEvent(message(LogMessage::Warning));
    model.addEvent(stop(LogStop::Other));
    // Removal goes by element name, so it takes stops of all three reasons at once. The result
    // tells whether anything was removed, hence false from the second call, which leaves the list
    // as it was.
    QVERIFY(model.removeEvent(QStringLiteral("stop-event")));
    QCOMPARE(describe(model.events()), (QStringList {"info", "msg-box-warning"}));
    QVERIFY(!model.removeEvent(QStringLiteral("stop-event")));
    QCOMPARE(model.events().size(), 2);
}

void TestLogbookModel::tracepointNames()
{
    LogbookModel model;
    // With no source set, the name of an id is its number as text.
    model.addTracepointId(9);
    QCOMPARE(model.getTracepointName(9), QStringLiteral("9"));
    TracepointText::setSource([](int id) { return QStringLiteral("tp%1").arg(id); });
    // The id is known already, so it keeps the name it got first, although the source would now
    // say "tp9". The new id 2 does ask the source.
    model.addTracepointId(9);
    model.addTracepointId(2);
    QCOMPARE(model.getTracepointName(9), QStringLiteral("9"));
    QCOMPARE(model.getTracepointName(2), QStringLiteral("tp2"));
    QCOMPARE(model.getTracepointName(4), QString());
    const QString xml = model.generateXML();
    // The names are written by ascending id, 2 before 9, and not in the order they were added.
    QVERIFY2(xml.contains(QLatin1String("<tracepoint id=\"2\" name=\"tp2\"/>\n"
                                        "    <tracepoint id=\"9\" name=\"9\"/>")),
             qPrintable(xml));
    // The source is still set while this model reads. That 9 comes back as "9" and not "tp9" shows
    // the names are taken from the file.
    LogbookModel read;
    QVERIFY(read.readXML(xml));
    QCOMPARE(read.tracepointNames(), model.tracepointNames());
}

void TestLogbookModel::emptyModel()
{
    LogbookModel model;
    const QString xml = model.generateXML();
    // The table of names is written even when it is empty, as a self-closing element.
    QCOMPARE(xml, QStringLiteral("<?xml version=\"1.0\"?>\n<logbook>\n  <tracepoint-names/>\n"
                                 "</logbook>\n"));
    LogbookModel read;
    // Reading replaces what the model held, so this event must be gone even though the file has
    // none to put in its place.
    read.addEvent(message(LogMessage::Info));
    QVERIFY(read.readXML(xml));
    QVERIFY(read.events().isEmpty());
    // An empty text has no root element, so reading it fails, unlike a logbook without events.
    QVERIFY(!read.readXML(QString()));
}

// Written, read and written again: the same text, times to the millisecond.
void TestLogbookModel::everyClassRoundTrips()
{
    LogbookModel model;
    fillWithEveryClass(model);
    const QString xml = model.generateXML();
    LogbookModel read;
    QVERIFY(read.readXML(xml));
    QCOMPARE(read.events().size(), 9);
    // Comparing the texts covers every field that is written, without naming each. The checks
    // after it look at the events themselves, for what equal texts alone would not prove.
    QCOMPARE(read.generateXML(), xml);
    for (int i = 0; i < 9; ++i)
        QCOMPARE(read.events().at(i)->time(), model.events().at(i)->time());
    // The file holds a time as milliseconds since 1970 without a zone. The event read from it must
    // show local time, with the offset that held at that instant.
    QCOMPARE(read.events().first()->time().offsetFromUtc(),
             QDateTime::fromMSecsSinceEpoch(fixedTime.toMSecsSinceEpoch()).offsetFromUtc());
    const auto *raw = dynamic_cast<const LogRawOutput *>(read.events().at(3));
    QVERIFY(raw);
    QCOMPARE(raw->decodedData(), QStringLiteral("text with ]]> inside"));
    QCOMPARE(raw->data(), QByteArray("a\0b\xff\n", 5));
    // The element names in the order fillWithEveryClass adds its events. A new class needs an
    // entry here, and the count of 9 above has to follow.
    const QStringList names {"message-event", "stop-event", "data-event", "output-event-2",
                             "output-event", "leaks-event", "tracepoints-event",
                             "add-tracepoint-event", "edit-tracepoint-event"};
    QStringList readNames;
    for (const LogbookEvent *event : read.events())
        readNames << event->elementName();
    QCOMPARE(readNames, names);
}

void TestLogbookModel::cutShortKeepsWhatWasRead_data()
{
    // The first column picks the kind of damage, 0 for a text that ends early and 1 for a wrong
    // end tag. It is not a position in the text.
    QTest::addColumn<int>("cut");
    QTest::addColumn<int>("kept");
    // Cut inside the third event: the two before it and the one it began.
    QTest::newRow("inside the data") << 0 << 3;
    QTest::newRow("not well-formed") << 1 << 3;
}

void TestLogbookModel::cutShortKeepsWhatWasRead()
{
    QFETCH(int, cut);
    QFETCH(int, kept);
    LogbookModel model;
    fillWithEveryClass(model);
    QString xml = model.generateXML();
    // The tag is 8 characters long. Adding 12 therefore cuts 4 characters into its content, and
    // adding 8 puts the wrong end tag right behind it.
    const int third = xml.indexOf(QLatin1String("<Locals>"));
    if (cut == 0)
        xml.truncate(third + 12);
    else
        xml.insert(third + 8, QLatin1String("</wrong>"));
    LogbookModel read;
    // Reading reports the failure and still leaves in the model what it had read by then. Only the
    // first two events are compared by name, as the third was begun but not finished.
    QVERIFY(!read.readXML(xml));
    QCOMPARE(read.events().size(), kept);
    QCOMPARE(describe(read.events()).mid(0, 2), (QStringList {"msg-box-warning", "stop:signal"}));
}

void TestLogbookModel::tracepointNameBeforeId()
{
    LogbookModel model;
    // Attributes count in the order they stand. A name met before its id is filed under -1, an id
    // that is no number becomes 0, and of two names for id 4 the later one stays.
    QVERIFY(model.readXML(QStringLiteral(
        "<?xml version=\"1.0\"?><logbook><tracepoint-names>"
        "<tracepoint name=\"early\" id=\"3\"/><tracepoint id=\"x\" name=\"zero\"/>"
        "<tracepoint id=\"4\" name=\"a\"/><tracepoint id=\"4\" name=\"b\"/>"
        "</tracepoint-names></logbook>")));
    QCOMPARE(model.getTracepointName(-1), QStringLiteral("early"));
    QCOMPARE(model.getTracepointName(3), QString());
    QCOMPARE(model.getTracepointName(0), QStringLiteral("zero"));
    QCOMPARE(model.getTracepointName(4), QStringLiteral("b"));
}

void TestLogbookModel::unknownElementsPassedOver()
{
    LogbookModel model;
    // The reader looks inside the unknown "future" element and takes the event it finds there,
    // while the unknown "extra" inside that event is skipped. The second event has no ranks
    // attribute, and its time and type cannot be read, yet it is kept with time 0 and type
    // Unknown.
    QVERIFY(model.readXML(QStringLiteral(
        "<?xml version=\"1.0\"?><logbook><future><message-event time=\"7\" ranks=\"\" "
        "type=\"info\"><text>inside</text><details/><extra>x</extra></message-event></future>"
        "<message-event time=\"soon\" type=\"no-such\"><text>t</text></message-event>"
        "</logbook>")));
    QCOMPARE(model.events().size(), 2);
    const auto *inside = static_cast<const LogMessage *>(model.events().at(0));
    QCOMPARE(inside->text(), QStringLiteral("inside"));
    QCOMPARE(inside->time().toMSecsSinceEpoch(), qint64(7));
    const auto *unknown = static_cast<const LogMessage *>(model.events().at(1));
    QCOMPARE(unknown->type(), LogMessage::Unknown);
    QCOMPARE(unknown->time().toMSecsSinceEpoch(), qint64(0));
}

void TestLogbookModel::badValuesRead()
{
    LogbookModel model;
    // Bad values do not make the reading fail, nor do they drop an event: the result is true and
    // all three events are there.
    QVERIFY(model.readXML(QStringLiteral(
        "<?xml version=\"1.0\"?><logbook>"
        "<output-event-2 time=\"1\" source=\"s\" channel=\"output\"><raw>YW*Jj!</raw>"
        "</output-event-2>"
        "<data-event time=\"2\" type=\"many\"><Stacks><pixmap>bm90IGEgcGljdHVyZQ==</pixmap>"
        "</Stacks></data-event>"
        "<stop-event time=\"3\" stop-reason=\"no-such\"><text>t</text>"
        "<thread-unique-id>abc</thread-unique-id></stop-event>"
        "</logbook>")));
    QCOMPARE(model.events().size(), 3);
    // The characters "*" and "!" are not part of base64 and are passed over, so what is decoded is
    // "YWJj", which gives "abc".
    QCOMPARE(static_cast<const LogRawOutput *>(model.events().at(0))->data(), QByteArray("abc"));
    const auto *stacks = static_cast<const LogData *>(model.events().at(1));
    // A type that names no payload takes the payload's.
    QCOMPARE(stacks->type(), LogData::Stacks);
    const auto *badStop = static_cast<const LogStop *>(model.events().at(2));
    QCOMPARE(badStop->stopReason(), LogStop::UnknownReason);
    QCOMPARE(badStop->threadUniqueId(), 0);
}

// A reloaded stop has no message of its own: replayed, two stops of one
// reason but different texts stay two lines.
void TestLogbookModel::reloadedStopsStayApart()
{
    // The first and third stops share a text and the second differs, so the log should merge ranks
    // 0 and 2 into one line although another stop lies between them.
    LogbookModel model;
    model.addEvent(stop(LogStop::Signal, QStringLiteral("Process 0 got SIGSEGV"), "0"));
    model.addEvent(stop(LogStop::Signal, QStringLiteral("Process 1 got SIGFPE"), "1"));
    model.addEvent(stop(LogStop::Signal, QStringLiteral("Process 0 got SIGSEGV"), "2"));
    // The stops are held back so that later ones can join them. They come out ahead of this
    // message, which is why it stands last in the expected calls.
    model.addEvent(message(LogMessage::Info, QStringLiteral("next")));
    LogbookModel read;
    QVERIFY(read.readXML(model.generateXML()));
    RecordingOfflineLog log(OfflineLog::Collect, OfflineLog::Ignore);
    for (const LogbookEvent *event : read.events())
        log.log(event);
    QCOMPARE(log.calls, (QStringList {"stop 0,2 Process 0 got SIGSEGV",
                                      "stop 1 Process 1 got SIGFPE", "message next"}));
}

void TestLogbookModel::longTextsReadWhole_data()
{
    QTest::addColumn<QString>("declaration");
    QTest::newRow("no declaration") << "<?xml version=\"1.0\"?>";
    QTest::newRow("UTF-8") << "<?xml version=\"1.0\" encoding=\"utf-8\"?>";
    // The text is decoded already: a declared encoding does not change it.
    QTest::newRow("another encoding") << "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>";
}

// Texts far longer than the pieces the reader gets, with characters of two
// and three UTF-8 bytes and surrogate pairs at every offset of a piece's end.
void TestLogbookModel::longTextsReadWhole()
{
    QFETCH(QString, declaration);
    LogbookModel model;
    // One character outside the basic plane, which a QString holds as two units. Every group below
    // is thus 5 units, or 10 bytes in UTF-8.
    const QString pair = QString::fromUcs4(U"\U0001F600");
    QStringList texts;
    // The leading letters move the groups along by 0 to 3 units, so the four texts end up 70000 to
    // 70003 units long and a boundary falls on a different part of a group in each.
    for (int shift = 0; shift < 4; ++shift) {
        QString text = QString(shift, QLatin1Char('s'));
        while (text.size() < 70000)
            text += QStringLiteral("a\u00e9\u4e2d") + pair;
        texts << text;
        model.addEvent(new LogMessage(LogMessage::create(LogMessage::Info, text, CompactSet<int>())));
    }
    QString xml = model.generateXML();
    QVERIFY(xml.startsWith(QLatin1String("<?xml version=\"1.0\"?>")));
    // Replaces the whole declaration, its closing "?>" included, which is what the 2 is for. The
    // check before it makes sure the text begins with the one expected.
    xml.replace(0, xml.indexOf(QLatin1String("?>")) + 2, declaration);

    LogbookModel read;
    QVERIFY(read.readXML(xml));
    QCOMPARE(read.events().size(), texts.size());
    for (int i = 0; i < texts.size(); ++i) {
        const auto *message = dynamic_cast<const LogMessage *>(read.events().at(i));
        QVERIFY(message);
        QCOMPARE(message->text(), texts.at(i));
    }
}

GUI_APPLICATION_TEST_MAIN(TestLogbookModel)
#include "tst_logbookmodel.moc"
