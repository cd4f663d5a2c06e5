// What a logbook read from a file holds once for many events: equal rank
// sets and short texts are shared, yet every event's copy changes alone;
// and the times the events hold come back as they were given.
#include "debugger/logbook/logbookmodel.h"

#include "debugger/logbook/logmessage.h"
#include "testing/guiapplicationtestmain.h"

#include <QImage>
#include <QXmlStreamWriter>
#include <QtTest>

#include <limits>

#include <memory>

namespace {

// "0-3" gives the set 0, 1, 2, 3. Each call parses the text anew, so two events built with equal
// ranks start from separate sets.
CompactSet<int> ranks(const QString &text)
{
    CompactSet<int> set;
    set.fromString(text);
    return set;
}

// Events of equal ranks and channels, in the file's form.
QString fileOfEqualValues()
{
    // Two rounds of four events, so an event and its twin lie 4 apart: messages at 0 and 4, stops
    // at 1 and 5, raw output at 2 and 6, output at 3 and 7. The tests pick events by these
    // indexes, so the order here must not change without them.
    LogbookModel model;
    for (int i = 0; i < 2; ++i) {
        model.addEvent(new LogMessage(
            LogMessage::create(LogMessage::Info, QStringLiteral("m%1").arg(i), ranks("0-3"))));
        auto *stop = new LogStop(QStringLiteral("<what> stopped %1").arg(i), ranks("0-3"));
        stop->setStopReason(LogStop::Signal);
        stop->updateTargetText();
        model.addEvent(stop);
        // The same in both rounds, bytes and text alike, while the other three events carry the
        // number of their round.
        model.addEvent(new LogRawOutput(ranks("0-3"), QStringLiteral("program"),
                                        QStringLiteral("output"), "x\n", QStringLiteral("x\n")));
        model.addEvent(new LogOutput(QStringLiteral("0-3: "),
                                     OutputLine {ranks("0-3"), QStringLiteral("output"),
                                                 QStringLiteral("line %1\n").arg(i)}));
    }
    return model.generateXML();
}

// A logbook of every kind of event, with icons of several types and
// reasons, a snapshot whose stops the model files apart, and tracepoint
// names.
QString fileOfEveryKind()
{
    // Builds twelve rounds, enough text for the piece sizes of piecesReadAsOneReader to cut in
    // many places.
    LogbookModel model;
    model.addTracepointId(3);
    const LogMessage::Type types[] = {LogMessage::Info, LogMessage::ProgressPlay,
                                      LogMessage::Warning, LogMessage::Pause};
    // Message types repeat every four rounds and stop reasons every two, so round 6 has a Warning
    // and a stop at a user-defined breakpoint. The icons therefore change from one message to the
    // next, and one given to the wrong message would show.
    for (int i = 0; i < 12; ++i) {
        model.addEvent(new LogMessage(LogMessage::create(
            types[i % 4], QStringLiteral("message %1 <&> ]]>").arg(i), ranks("0-3"))));
        auto *stop = new LogStop(QStringLiteral("<what> stopped %1").arg(i), ranks("1"));
        stop->setStopReason(i % 2 ? LogStop::Signal : LogStop::UserDefinedBreakpoint);
        stop->updateTargetText();
        model.addEvent(stop);
        // The snapshot comes in the middle of the rounds, with events before and after it. Where
        // an event is filed depends on those before it, so this is state that reading in pieces
        // has to carry across a cut.
        if (i == 5) {
            model.addEvent(new LogMessage(LogMessage::create(LogMessage::Snapshot,
                                                             QStringLiteral("snap"), ranks("0"))));
            auto *inside = new LogStop(QStringLiteral("snapshot stop"), ranks("2"));
            inside->setStopReason(LogStop::Snapshot);
            model.addEvent(inside);
        }
        model.addEvent(new LogRawOutput(ranks("0"), QStringLiteral("program"),
                                        QStringLiteral("output"), "x\n", QStringLiteral("x\n")));
        model.addEvent(new LogAddTracepoint(QStringLiteral("f"), QStringLiteral("a.c"), 12, 3,
                                            QStringLiteral("added"), ranks("0")));
        // The response is XML inside XML, and its seq is the number of the round, so no two of
        // these events are alike.
        model.addEvent(new LogTracepoints(QStringLiteral(
            "<response name=\"tracepoints\"><tracepoint nodes=\"0\" id=\"3\" seq=\"%1\"/>"
            "</response>").arg(i)));
    }
    return model.generateXML();
}

// What a read gave: its result, both event lists as written and every
// message's icon.
struct ReadResult
{
    // Stays false unless readXML reports success. The members are plain values, so a result can be
    // compared after the model it came from is gone.
    bool ok = false;
    QString main;
    QString snapshot;
    QMap<int, QString> names;
    QList<QImage> icons;
};

// Reads the text with the given sizes and gathers everything two readings could differ in. A
// leastSize no text can reach asks for one reader, a leastSize of 1 for pieces of around
// pieceSize.
ReadResult readWith(const QString &xml, int leastSize, int pieceSize)
{
    // The sizes are static and so apply to every model. They are set to 8 MiB and 4 MiB again
    // right after the read, before anything else runs, so that those of one call do not carry over
    // into other tests.
    LogbookModel::setPieceSizes(leastSize, pieceSize);
    LogbookModel model;
    ReadResult result;
    result.ok = model.readXML(xml);
    LogbookModel::setPieceSizes(8 << 20, 4 << 20);
    result.main = model.generateXML();
    // The snapshot events are written one after another without a root element. That is enough to
    // compare two results, but the text is not a logbook to read back.
    QXmlStreamWriter writer(&result.snapshot);
    for (const LogbookEvent *event : model.snapshotEvents())
        event->generateXml(writer);
    result.names = model.tracepointNames();
    // Takes the main list first and then the snapshot list, so equal icon lists also mean equal
    // order. The icons are turned into QImage because that compares by pixels, which QPixmap does
    // not offer.
    for (const QList<LogbookEvent *> *list : {&model.events(), &model.snapshotEvents()}) {
        for (const LogbookEvent *event : *list) {
            if (const auto *message = dynamic_cast<const LogMessage *>(event))
                result.icons << message->icon().toImage();
        }
    }
    return result;
}

// Gives null when the event is of another class, so the callers check before using it. The index
// has to be in range, and the pointer is not const, which lets a test change an event inside the
// model.
template<typename T> T *at(const LogbookModel &model, int index)
{
    return dynamic_cast<T *>(model.events().at(index));
}

} // namespace

// The first tests read the file of equal values and then change or compare events that may share
// data. The others follow a time through an event and compare reading in pieces with reading
// whole.
class TestLogbookReading : public QObject
{
    Q_OBJECT

private slots:
    void equalRankSetsChangeAlone();
    void mergedStopLeavesItsTwinAlone();
    void sharedTextsReadAsWritten();
    void readingTwiceGivesEqualEvents();
    void timeComesBackAsGiven_data();
    void timeComesBackAsGiven();
    void timeReadFromFileIsLocal();
    void piecesReadAsOneReader_data();
    void piecesReadAsOneReader();
};

void TestLogbookReading::equalRankSetsChangeAlone()
{
    LogbookModel read;
    QVERIFY(read.readXML(fileOfEqualValues()));
    QCOMPARE(read.events().size(), 8);
    for (const LogbookEvent *event : read.events())
        QCOMPARE(event->ranks().toString(), QStringLiteral("0-3"));

    // The two messages with equal ranks, one from each round. One is changed by insertRanks and
    // the other by setRanks, since both ways must part from a shared set before writing to it.
    auto *first = at<LogMessage>(read, 0);
    auto *second = at<LogMessage>(read, 4);
    QVERIFY(first && second);
    first->insertRanks(ranks("9"));
    QCOMPARE(first->ranks().toString(), QStringLiteral("0-3,9"));
    QCOMPARE(second->ranks().toString(), QStringLiteral("0-3"));
    second->setRanks(ranks("5"));
    QCOMPARE(second->ranks().toString(), QStringLiteral("5"));
    QCOMPARE(first->ranks().toString(), QStringLiteral("0-3,9"));
    // The six events left over were not touched, so none of them may show the 9 or the 5.
    for (int i : {1, 2, 3, 5, 6, 7})
        QCOMPARE(read.events().at(i)->ranks().toString(), QStringLiteral("0-3"));
    // The line of output keeps its own ranks too.
    QCOMPARE(at<LogOutput>(read, 3)->line().ranks.toString(), QStringLiteral("0-3"));

    // A later reading starts from the file, not from the changed copies.
    LogbookModel again;
    QVERIFY(again.readXML(fileOfEqualValues()));
    for (const LogbookEvent *event : again.events())
        QCOMPARE(event->ranks().toString(), QStringLiteral("0-3"));
}

void TestLogbookReading::mergedStopLeavesItsTwinAlone()
{
    LogbookModel read;
    QVERIFY(read.readXML(fileOfEqualValues()));
    auto *first = at<LogStop>(read, 1);
    auto *second = at<LogStop>(read, 5);
    QVERIFY(first && second);
    // Merging adds the ranks 4-5 to 0-3 and gives 0-5. Were the set still shared at that moment,
    // the twin at index 5 would show 0-5 as well.
    LogStop other(QStringLiteral("<what> stopped"), ranks("4-5"));
    first->merge(other);
    QCOMPARE(first->ranks().toString(), QStringLiteral("0-5"));
    QCOMPARE(second->ranks().toString(), QStringLiteral("0-3"));
    // The twin keeps its own text, with the number of its round, and "<what>" in it has become
    // "Process".
    QCOMPARE(second->text(), QStringLiteral("Process stopped 1"));
    // A clone shares until either changes.
    std::unique_ptr<LogbookEvent> clone(second->clone());
    // The cast holds because a clone has the class of its original, here a LogStop. This time the
    // clone changes and the original must stay as it was.
    static_cast<LogStop *>(clone.get())->merge(other);
    QCOMPARE(clone->ranks().toString(), QStringLiteral("0-5"));
    QCOMPARE(second->ranks().toString(), QStringLiteral("0-3"));
}

void TestLogbookReading::sharedTextsReadAsWritten()
{
    LogbookModel read;
    QVERIFY(read.readXML(fileOfEqualValues()));
    for (int i : {2, 6}) {
        const auto *raw = at<LogRawOutput>(read, i);
        QVERIFY(raw);
        QCOMPARE(raw->source(), QStringLiteral("program"));
        QCOMPARE(raw->channel(), QStringLiteral("output"));
        QCOMPARE(raw->decodedData(), QStringLiteral("x\n"));
        QCOMPARE(raw->data(), QByteArray("x\n"));
    }
    for (int i : {3, 7}) {
        const auto *output = at<LogOutput>(read, i);
        QVERIFY(output);
        QCOMPARE(output->prefix(), QStringLiteral("0-3: "));
        QCOMPARE(output->line().channel, QStringLiteral("output"));
        // Dividing the index by 4 gives the round: 3 gives 0 and 7 gives 1.
        QCOMPARE(output->line().text, QStringLiteral("line %1\n").arg(i / 4));
    }
    // Empty attributes read as empty.
    const QString xml = QStringLiteral(
        "<?xml version=\"1.0\"?><logbook>"
        "<output-event-2 time=\"1\" ranks=\"\" source=\"\" channel=\"stderr\"/>"
        "</logbook>");
    // This element has no content, and its ranks and source are empty. It still gives an event,
    // whose channel is read as usual.
    LogbookModel empty;
    QVERIFY(empty.readXML(xml));
    const auto *raw = at<LogRawOutput>(empty, 0);
    QVERIFY(raw);
    QVERIFY(raw->source().isEmpty());
    QCOMPARE(raw->channel(), QStringLiteral("stderr"));
    QVERIFY(raw->ranks().isEmpty());
}

void TestLogbookReading::readingTwiceGivesEqualEvents()
{
    const QString xml = fileOfEqualValues();
    LogbookModel first;
    QVERIFY(first.readXML(xml));
    LogbookModel second;
    QVERIFY(second.readXML(xml));
    // The second model is checked first and the first one last, so the test would also notice if
    // the second reading had altered what the first still holds.
    QCOMPARE(second.generateXML(), xml);
    QCOMPARE(first.generateXML(), xml);
}

void TestLogbookReading::timeComesBackAsGiven_data()
{
    QTest::addColumn<QDateTime>("time");
    const qint64 ms = 1234567890123;
    QTest::newRow("local") << QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime);
    QTest::newRow("utc") << QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
    QTest::newRow("east") << QDateTime::fromMSecsSinceEpoch(ms, Qt::OffsetFromUTC, 3600);
    // An offset of -19800 seconds is five and a half hours west, so it is not a whole number of
    // hours.
    QTest::newRow("west") << QDateTime::fromMSecsSinceEpoch(ms, Qt::OffsetFromUTC, -19800);
    // One millisecond more than a day before 1970, shown two hours east of UTC. The count is
    // negative and not a whole number of seconds, where rounding toward zero would give another
    // time.
    QTest::newRow("before 1970") << QDateTime::fromMSecsSinceEpoch(-86400001, Qt::OffsetFromUTC,
                                                                  7200);
    QTest::newRow("made by localTime") << LogbookEvent::localTime(ms);
    // An event must be able to hold no time at all, and give back an invalid one instead of some
    // date.
    QTest::newRow("invalid") << QDateTime();
}

void TestLogbookReading::timeComesBackAsGiven()
{
    QFETCH(QDateTime, time);
    LogMessage message(QStringLiteral("m"), CompactSet<int>());
    message.setTime(time);
    const QDateTime back = message.time();
    QCOMPARE(back.isValid(), time.isValid());
    // An invalid time has no instant, zone or text worth comparing, so the check above is all that
    // row needs.
    if (!time.isValid())
        return;
    // Equality of two QDateTime values looks at the instant and not at how it is expressed: 12:00
    // UTC equals 13:00 at one hour east. The kind of time and the offset are therefore compared on
    // their own.
    QCOMPARE(back, time);
    QCOMPARE(back.timeSpec(), time.timeSpec());
    QCOMPARE(back.offsetFromUtc(), time.offsetFromUtc());
    QCOMPARE(back.toString(Qt::ISODateWithMs), time.toString(Qt::ISODateWithMs));
    // A clone must carry the zone along with the instant, which the printed form shows.
    std::unique_ptr<LogbookEvent> clone(message.clone());
    QCOMPARE(clone->time().toString(Qt::ISODateWithMs), time.toString(Qt::ISODateWithMs));
}

void TestLogbookReading::timeReadFromFileIsLocal()
{
    const QString xml = QStringLiteral("<?xml version=\"1.0\"?><logbook>"
                                       "<message-event time=\"1234567890123\" ranks=\"0\" "
                                       "type=\"info\"><text>m</text></message-event>"
                                       "</logbook>");
    LogbookModel read;
    QVERIFY(read.readXML(xml));
    // The expected value is made with Qt::LocalTime on the same machine, so the test holds in
    // whatever time zone it runs.
    const QDateTime time = read.events().first()->time();
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(1234567890123, Qt::LocalTime);
    QCOMPARE(time.toMSecsSinceEpoch(), qint64(1234567890123));
    QCOMPARE(time.offsetFromUtc(), local.offsetFromUtc());
    QCOMPARE(time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")),
             local.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")));
}

void TestLogbookReading::piecesReadAsOneReader_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<bool>("valid");
    const QString whole = fileOfEveryKind();
    // The first stop event at or after half of the text. What is inserted here stands between two
    // whole events directly under the root, far from both ends.
    const int middle = whole.indexOf(QLatin1String("<stop-event"), whole.size() / 2);
    QVERIFY(middle > 0);
    // Works on a copy, as insert changes the string it is called on and every row starts from the
    // undamaged text.
    const auto inserted = [&](const QString &text) {
        return QString(whole).insert(middle, text);
    };
    QTest::newRow("whole") << whole << true;
    QTest::newRow("cut short") << whole.left(whole.size() * 2 / 3) << false;
    // The tag is 13 characters long and is replaced by one of equal length, so the name is the one
    // thing that changes.
    QTest::newRow("end tag of another name")
        << QString(whole).replace(whole.indexOf(QLatin1String("</stop-event>"), middle), 13,
                                  QStringLiteral("</stop-evenx>"))
        << false;
    // XML allows a single root element, so the reading has to fail although the logbook before it
    // is complete.
    QTest::newRow("element after the root") << whole + QStringLiteral("<extra/>") << false;
    QTest::newRow("end tag without start") << inserted(QStringLiteral("</text>")) << false;
    QTest::newRow("start tag without end") << inserted(QStringLiteral("<group>")) << false;
    // Each of these holds something that looks like a tag but is not one: an event in a comment
    // and in an instruction, and the end of the logbook in CDATA. Looking for places to cut by
    // tags alone would be misled by them.
    QTest::newRow("markup in comment, data and instruction")
        << inserted(QStringLiteral("<!-- <message-event> --><?pi <stop-event>?>"
                                   "<message-event type=\"info\"><text><![CDATA[</logbook><x>]]>"
                                   "</text></message-event>"))
        << true;
    // The ">" inside the quoted value does not end the tag. The events lie one and two levels deep
    // in unknown elements, and both have to be found in their right order.
    QTest::newRow("events in an unknown element")
        << inserted(QStringLiteral("<group a=\"1>2\"><message-event type=\"pause\"/><g2>"
                                   "<stop-event stop-reason=\"signal\"/></g2></group>"))
        << true;
    // These names come after the first table and between events, so they have to be joined with
    // the names read before them.
    QTest::newRow("a second names table")
        << inserted(QStringLiteral("<tracepoint-names><tracepoint id=\"9\" name=\"b.c:1\"/>"
                                   "</tracepoint-names>"))
        << true;
    // Its reader goes on past its own end, over the next events.
    QTest::newRow("event with a child of its own name")
        << inserted(QStringLiteral("<message-event type=\"info\"><message-event/></message-event>"))
        << true;
    QTest::newRow("nested logbook") << inserted(QStringLiteral("<logbook><message-event/></logbook>"))
                                    << true;
    // The root also declares a namespace prefix here, and a ">" stands in one of its values, so
    // the start of the content cannot be taken from the first ">" after the name.
    QTest::newRow("root with attributes")
        << QString(whole).replace(QStringLiteral("<logbook>"),
                                  QStringLiteral("<logbook a=\"x>y\" xmlns:k=\"urn:k\">"))
        << true;
    // A prefix nobody declared is an error for a reader that handles namespaces.
    QTest::newRow("prefix not declared") << inserted(QStringLiteral("<k:message-event/>")) << false;
    QTest::newRow("document type")
        << QString(whole).replace(QStringLiteral("<logbook>"),
                                  QStringLiteral("<!DOCTYPE logbook><logbook>"))
        << true;
    // Both tags are renamed, so the text stays well-formed. The name of the root does not decide
    // whether reading succeeds.
    QTest::newRow("other root")
        << QString(whole)
               .replace(QStringLiteral("<logbook>"), QStringLiteral("<book>"))
               .replace(QStringLiteral("</logbook>"), QStringLiteral("</book>"))
        << true;
    QTest::newRow("empty root") << QStringLiteral("<?xml version=\"1.0\"?><logbook/>") << true;
    // A bare ampersand begins an entity reference in XML, so this text is not well-formed.
    QTest::newRow("bad character in text") << inserted(QStringLiteral("a & b")) << false;
}

// However the logbook splits into pieces read on several threads, the
// model holds what one reader gives, events, snapshot events, names and
// icons, and fails where it fails.
void TestLogbookReading::piecesReadAsOneReader()
{
    QFETCH(QString, xml);
    QFETCH(bool, valid);
    // No text reaches this least size, so a single reader takes it all and the piece size of 1 has
    // no effect. Its result is checked against the table and then serves as the measure for the
    // others.
    const ReadResult one = readWith(xml, std::numeric_limits<int>::max(), 1);
    QCOMPARE(one.ok, valid);
    // The smallest size asks for as many cuts as there can be, the larger ones for pieces holding
    // more text.
    for (int pieceSize : {1, 300, 2000}) {
        const ReadResult pieces = readWith(xml, 1, pieceSize);
        QCOMPARE(pieces.ok, one.ok);
        // The contents are compared for the rows that fail as well, so reading in pieces must keep
        // the same events as one reader does up to the error.
        QCOMPARE(pieces.main, one.main);
        QCOMPARE(pieces.snapshot, one.snapshot);
        QCOMPARE(pieces.names, one.names);
        QCOMPARE(pieces.icons, one.icons);
    }
}

// The tests turn icons into images, and QPixmap needs a running GUI application, which a plain
// test main would not give.
GUI_APPLICATION_TEST_MAIN(TestLogbookReading)
#include "tst_logbookreading.moc"
