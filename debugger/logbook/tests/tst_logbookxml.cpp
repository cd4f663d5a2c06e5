// The events' form in a logbook file: every class read back from what it
// wrote keeps every field, the payload value format, passing over unknown
// elements, and broken or cut-short text ending in the reader's error.
#include "debugger/logbook/logmessage.h"
#include "debugger/logbook/variableofflinemap.h"

#include "common/protocol/responsefactory.h"
#include "debugger/responses/registerresponses.h"
#include "debugger/responses/tracepointsresponse.h"
#include "debugger/values/registervalues.h"
#include "debugger/values/variablesresponse.h"
#include "testing/guiapplicationtestmain.h"

#include <QExplicitlySharedDataPointer>
#include <QtTest>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <memory>

namespace {

// Takes the usual range notation: "0-3,7" gives the ranks 0, 1, 2, 3 and 7, and "2" gives just
// that one.
CompactSet<int> ranks(const QString &text)
{
    CompactSet<int> set;
    set.parseRanges(text);
    return set;
}

// Every event from makeEvent carries this time, and commonAttributesComeFirst compares the "time"
// attribute with the same digits, so the two must change together. Counting from the epoch keeps
// the number free of the machine's time zone.
const QDateTime fixedTime = QDateTime::fromMSecsSinceEpoch(1234567890123);

// The second hit covers rank 2 alone, which tracepointsWithoutAnswerWriteNoAnswer looks for after
// reading, along with the count of two lines.
const QString twoHits = QStringLiteral(
        "<response name=\"tracepoints\">"
        "<tracepoint nodes=\"0-1\" id=\"1\" seq=\"1\"/>"
        "<tracepoint nodes=\"2\" id=\"2\" seq=\"1\"/>"
        "</response>");

// One rank has a function with backtraces and the other has neither functions nor an "others"
// figure of its own, so both the filled and the bare form of a record are written. The figures
// need not add up: only their survival is tested.
QList<RankAllocations> twoRanks()
{
    BacktraceAllocations path;
    path.size = 4096;
    path.count = 2;
    path.backtrace = QStringList{QStringLiteral("main (a.c:3)"), QStringLiteral("start")};
    FunctionAllocations function;
    // This is 2^64 - 1, the largest unsigned 64-bit value. Passing it through a signed number or a
    // double while writing or reading would change it and fail the comparison.
    function.size = 18446744073709551615ULL;
    function.count = 3;
    function.function = QStringLiteral("make_buffer");
    // The second path is left as constructed, without frames. It must still come back as an entry
    // of its own, since Describer adds one line for each path and a dropped one would make the
    // lists differ in length.
    function.backtraces = {path, BacktraceAllocations()};
    RankAllocations first;
    first.rank = 0;
    first.totals = {5000, 4};
    first.others = {904, 1};
    first.functions = {function};
    RankAllocations second;
    second.rank = 7;
    second.totals = {1, 1};
    return {first, second};
}

// Each class with every field set to something of its own.
std::unique_ptr<LogbookEvent> makeEvent(const QString &kind)
{
    // The kind must be one of the names in allKinds, since the common end of the function sets the
    // time on whatever was made. A new event class needs a branch here, a name in allKinds, an
    // element in emptyEvent and a visit in Describer.
    std::unique_ptr<LogbookEvent> event;
    if (kind == QLatin1String("message")) {
        // The text holds the characters that XML reserves, so it only reads back whole if it is
        // escaped. The ranks mix a range with a single number.
        auto message = std::make_unique<LogMessage>(
            LogMessage::create(LogMessage::Warning, QStringLiteral("Disk <full> & more"),
                               ranks(QStringLiteral("0-3,7"))));
        // The line break lies inside an element's text, where it must be kept, unlike the line
        // breaks that automatic formatting puts between elements.
        message->setDetails(QStringLiteral("line one\nline two"));
        event = std::move(message);
    } else if (kind == QLatin1String("stop")) {
        auto stop = std::make_unique<LogStop>(QStringLiteral("<what> stopped"),
                                              ranks(QStringLiteral("2")));
        stop->setStopReason(LogStop::Signal);
        stop->setThreadUniqueId(12);
        stop->setThreadName(QStringLiteral("Thread 3"));
        // This puts the thread name in the place of "<what>" and gives "Thread 3 stopped", the
        // text the stop test expects. It has to come after setThreadName.
        stop->updateTargetText();
        event = std::move(stop);
    } else if (kind == QLatin1String("data")) {
        // The payload nests a map with two forms of list inside a list that also holds a plain
        // string and an empty list, so one event goes through several value formats at different
        // depths.
        QVariantMap variable;
        variable.insert(QStringLiteral("x"),
                        QVariantList{QStringLiteral("CHANGED"), QStringLiteral("42")});
        variable.insert(QStringLiteral("y"), QStringList{QStringLiteral("EQUAL")});
        event = std::make_unique<LogData>(LogData::create(
            LogData::Locals, QVariantList{variable, QStringLiteral("tail"), QVariantList()},
            ranks(QStringLiteral("1-2"))));
    } else if (kind == QLatin1String("raw")) {
        // The length is given because the bytes contain a zero, at which the constructor would
        // otherwise stop after "a". The text holds "]]>", the end mark of a CDATA section, which
        // may not stand unescaped in XML text.
        event = std::make_unique<LogRawOutput>(
            ranks(QStringLiteral("4")), QStringLiteral("program"), QStringLiteral("stderr"),
            QByteArray("a\0b\xff\n", 5), QStringLiteral("text with ]]> inside"));
    } else if (kind == QLatin1String("output")) {
        event = std::make_unique<LogOutput>(
            QStringLiteral("0-1: "),
            OutputLine{ranks(QStringLiteral("0-1")), QStringLiteral("output"),
                       QStringLiteral("hello\n")});
    } else if (kind == QLatin1String("leaks")) {
        event = std::make_unique<LogLeaks>(twoRanks(), 8, QStringLiteral("rank,size\n0,5000"), 5,
                                           10, 3);
    } else if (kind == QLatin1String("tracepoints")) {
        event = std::make_unique<LogTracepoints>(twoHits);
    } else if (kind == QLatin1String("add")) {
        // Line and id differ from those of the edit event below, and from each other, so that a
        // mix-up of the two fields shows in the comparison.
        event = std::make_unique<LogAddTracepoint>(QStringLiteral("compute"),
                                                   QStringLiteral("/src/a.c"), 31, 4,
                                                   QStringLiteral("Add tracepoint"),
                                                   ranks(QStringLiteral("0-9")));
    } else if (kind == QLatin1String("edit")) {
        event = std::make_unique<LogEditTracepoint>(QStringLiteral("compute"),
                                                    QStringLiteral("/src/a.c"), 32, 5,
                                                    QStringLiteral("Edit tracepoint"),
                                                    ranks(QStringLiteral("3")));
    }
    // Set here for every kind, so the written text is the same on each run and does not depend on
    // when the event was made.
    event->setTime(fixedTime);
    return event;
}

// The empty events the logbook file reader fills, by element name.
std::unique_ptr<LogbookEvent> emptyEvent(const QString &element)
{
    // The pointer from empty() is handed to a unique_ptr, so the caller owns the event like those
    // made in the other branches.
    if (element == QLatin1String("message-event"))
        return std::unique_ptr<LogbookEvent>(LogMessage::empty());
    if (element == QLatin1String("stop-event"))
        return std::make_unique<LogStop>(QString(), CompactSet<int>());
    if (element == QLatin1String("data-event"))
        return std::unique_ptr<LogbookEvent>(LogData::empty());
    if (element == QLatin1String("output-event"))
        return std::make_unique<LogOutput>();
    if (element == QLatin1String("output-event-2"))
        return std::make_unique<LogRawOutput>();
    if (element == QLatin1String("leaks-event"))
        return std::make_unique<LogLeaks>();
    if (element == QLatin1String("tracepoints-event"))
        return std::make_unique<LogTracepoints>();
    // The id starts at -1, not 0. In the bad number test an id of 0 therefore shows that the
    // element was taken in and is not just the starting value.
    if (element == QLatin1String("add-tracepoint-event"))
        return std::make_unique<LogAddTracepoint>(QString(), QString(), 0, -1, QString(),
                                                  CompactSet<int>());
    if (element == LogEditTracepoint::kTagName)
        return std::make_unique<LogEditTracepoint>(QString(), QString(), 0, -1, QString(),
                                                   CompactSet<int>());
    // An element name that is not listed gives null. readBack passes the null on, and
    // everyClassReadsBackWhatItWrote checks for it before using the event.
    return nullptr;
}

// Automatic formatting adds line breaks and indentation between the elements, so reading the text
// back also shows that such white space is passed over.
QString toXml(const LogbookEvent &event)
{
    QString text;
    QXmlStreamWriter writer(&text);
    writer.setAutoFormatting(true);
    event.generateXml(writer);
    return text;
}

// Reads the first element of the text into the event; the reader's error
// text, empty when none.
QString readInto(LogbookEvent &event, const QString &text)
{
    // readXml is called with the reader standing on the event's own start element. A new reader
    // stands before the document, hence the loop that steps forward first.
    QXmlStreamReader reader(text);
    while (!reader.atEnd() && !reader.isStartElement())
        reader.readNext();
    // With a text cut inside its first tag the loop ends on an error and no start element is
    // reached. The event then stays as it was, and the error is still returned.
    if (reader.isStartElement())
        event.readXml(reader);
    // What follows the event must still read without a fault.
    while (!reader.atEnd())
        reader.readNext();
    // The text was read to its end first, so an error that lies after the part the event took,
    // such as a missing end tag, is reported too.
    return reader.hasError() ? reader.errorString() : QString();
}

// The reader's error is dropped here; tests that need it call readInto themselves. The result is
// null for an element name emptyEvent does not know.
std::unique_ptr<LogbookEvent> readBack(const QString &text, const QString &element)
{
    auto event = emptyEvent(element);
    if (event)
        readInto(*event, text);
    return event;
}

// Gives payloads a text that can be compared, calling itself for nested values. A list of "a" and
// an empty list becomes ["a",[]]. Pictures are told apart by their size only, so a test of their
// content has to look at the pixels.
QString describeValue(const QVariant &value)
{
    if (value.userType() == QMetaType::QPixmap) {
        const QPixmap pixmap = value.value<QPixmap>();
        return QStringLiteral("pixmap %1x%2").arg(pixmap.width()).arg(pixmap.height());
    }
    // Both list types get the same form, so a string list that comes back as a list of variants
    // still compares equal.
    if (value.userType() == QMetaType::QVariantList || value.userType() == QMetaType::QStringList) {
        QStringList items;
        for (const QVariant &item : value.toList())
            items << describeValue(item);
        return QLatin1Char('[') + items.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    if (value.userType() == QMetaType::QVariantMap) {
        QStringList items;
        // The map is held in a variable because both iterators must belong to the same object; two
        // calls of toMap() in the loop would give iterators of two temporaries. The entries come
        // out sorted by key, whatever the order of insertion.
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            items << it.key() + QLatin1Char('=') + describeValue(it.value());
        return QLatin1Char('{') + items.join(QLatin1Char(',')) + QLatin1Char('}');
    }
    // This has to come before toString(), which gives an empty string for an invalid value. A
    // missing payload would then look like an empty one, and the tests tell "invalid" from "\"\"".
    if (!value.isValid())
        return QStringLiteral("invalid");
    return QLatin1Char('"') + value.toString() + QLatin1Char('"');
}

// Every field an event holds, class by class, for comparing a read-back
// event with the one that was written.
class Describer : public LogbookEvent::Visitor
{
public:
    // The order is relied on: numbersThatAreNotNumbersReadAsZero picks fields by index. The first
    // three are the common ones, a message's own four follow at 3 to 6, and what a derived class
    // adds starts at 7.
    QStringList fields;

    // Called first in each visit so that element name, time and ranks stand at 0, 1 and 2. The
    // element name also tells an add event from an edit event, whose other fields have the same
    // layout.
    void common(const LogbookEvent *event)
    {
        fields << event->elementName() << QString::number(event->time().toMSecsSinceEpoch())
               << event->ranks().toString();
    }
    // Of the icon only its presence is noted, as "1" for null and "0" otherwise. Its pixels take
    // no part in the comparison.
    void message(const LogMessage *event)
    {
        fields << QString::number(event->type()) << event->text() << event->details()
               << QString::number(event->icon().isNull());
    }
    void visit(const LogMessage *event) override
    {
        common(event);
        message(event);
    }
    // Ranks appear twice: common() gives those of the event and this the ones held by its output
    // line, which could be lost separately.
    void visit(const LogOutput *event) override
    {
        common(event);
        fields << event->prefix() << event->line().channel << event->line().ranks.toString()
               << event->line().text;
    }
    void visit(const LogStop *event) override
    {
        common(event);
        message(event);
        fields << QString::number(event->stopReason()) << QString::number(event->threadUniqueId())
               << event->threadName();
    }
    void visit(const LogData *event) override
    {
        common(event);
        fields << QString::number(event->type()) << describeValue(event->data());
    }
    // An event without an answer has a null pointer, which gets a text of its own so that it
    // cannot be mistaken for an answer with no hits.
    void visit(const LogTracepoints *event) override
    {
        common(event);
        fields << (event->tracepoints() ? event->tracepoints()->toString()
                                        : QStringLiteral("no answer"));
    }
    // Serves both tracepoint visits, as an edit event can be passed as an add event. Line and id
    // stand at 9 and 10.
    void add(const LogAddTracepoint *event)
    {
        common(event);
        message(event);
        fields << event->getFunction() << event->getFile() << QString::number(event->getLine())
               << QString::number(event->getId());
    }
    void visit(const LogAddTracepoint *event) override { add(event); }
    void visit(const LogEditTracepoint *event) override { add(event); }
    // The bytes are compared as hex digits, since a zero byte or one that is not text could be
    // lost in a string. The bytes from makeEvent give "610062ff0a".
    void visit(const LogRawOutput *event) override
    {
        common(event);
        fields << event->source() << event->channel() << QString::fromLatin1(event->data().toHex())
               << event->decodedData();
    }
    void visit(const LogLeaks *event) override
    {
        common(event);
        // totalNumProcs() is left out on purpose: the count is not written, so an event read back
        // would differ from the written one.
        fields << QString::number(event->rankLimit()) << QString::number(event->locationLimit())
               << QString::number(event->traceLimit()) << event->getCsv();
        // The tree is flattened in order: a rank, its functions, and under each function its
        // paths. The list from twoRanks gives five lines: rank 0, its function, two paths, and
        // rank 7. A record that moves to another parent changes the order of the lines.
        for (const RankAllocations &rank : event->getAllocationList()) {
            fields << QStringLiteral("rank %1 %2/%3 %4/%5")
                          .arg(rank.rank)
                          .arg(rank.totals.size)
                          .arg(rank.totals.count)
                          .arg(rank.others.size)
                          .arg(rank.others.count);
            for (const FunctionAllocations &function : rank.functions) {
                fields << QStringLiteral("function %1 %2/%3")
                              .arg(function.function)
                              .arg(function.size)
                              .arg(function.count);
                for (const BacktraceAllocations &path : function.backtraces)
                    fields << QStringLiteral("path %1/%2 %3")
                                  .arg(path.size)
                                  .arg(path.count)
                                  .arg(path.backtrace.join(QLatin1Char('|')));
            }
        }
    }
};

// accept() calls the visit overload for the event's actual class, so callers need not know which
// class they hold.
QStringList describe(const LogbookEvent &event)
{
    Describer describer;
    event.accept(&describer);
    return describer.fields;
}

// Replaces the platform's icons, which may be missing where the tests run. The width depends on
// the icon asked for, so two different icons never have the same size.
QPixmap fakeStandardIcon(LogMessage::StandardIcon icon)
{
    QPixmap pixmap(10 + int(icon), 4);
    pixmap.fill(Qt::blue);
    return pixmap;
}

// The payload of a data event read back from a written one.
QVariant payloadRoundTrip(const QVariant &payload, LogData::Type type = LogData::Locals)
{
    // The type must be one that is read back. Under LogData::Unknown the payload would be lost, as
    // typeZeroPayloadIsNotRead shows. The value is copied out before the event that holds it is
    // destroyed.
    const LogData written = LogData::create(type, payload, CompactSet<int>());
    auto read = readBack(toXml(written), QStringLiteral("data-event"));
    return static_cast<const LogData *>(read.get())->data();
}

// The round trip and the cut text test each make one row for every name here, so a kind added to
// the list is covered by both.
const QStringList allKinds{QStringLiteral("message"), QStringLiteral("stop"),
                           QStringLiteral("data"),    QStringLiteral("raw"),
                           QStringLiteral("output"),  QStringLiteral("leaks"),
                           QStringLiteral("tracepoints"), QStringLiteral("add"),
                           QStringLiteral("edit")};

} // namespace

// Qt Test runs the private slots as tests in the order of declaration. A slot ending in "_data" is
// not a test but supplies the rows for the slot of the same name without the ending, so the two
// must be renamed together.
class TestLogbookXml : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // The icon source belongs to the LogMessage class and not to one event, so it is taken back
    // once the last test has run.
    void cleanupTestCase() { LogMessage::setStandardIconSource(nullptr); }
    void everyClassReadsBackWhatItWrote_data();
    void everyClassReadsBackWhatItWrote();
    void commonAttributesComeFirst();
    void emptyRankSetWritesEmptyAttribute();
    void messageOfUnknownTypeNameIsMinusOne();
    void stopReadBackKeepsTextAndKeysByIt();
    void numbersThatAreNotNumbersReadAsZero_data();
    void numbersThatAreNotNumbersReadAsZero();
    void unknownChildWithoutChildrenIsPassedOver();
    void unknownChildWithChildrenEndsTheEvent();
    void payloadValues_data();
    void payloadValues();
    void variableMapKeepsNamesAndNesting();
    void pictureComesBackAsPicture();
    void payloadElementAndTypeAttribute();
    void typeZeroPayloadIsNotRead();
    void typeNamingNoPayloadTakesThePayloads_data();
    void typeNamingNoPayloadTakesThePayloads();
    void lastPayloadChildWins();
    void rawOutputWithoutBytesOrTextWritesNeither();
    void textXmlCannotCarryStillReadsBack();
    void leakRecordWithBadNumberIsDroppedAlone();
    void leakReportWithoutLeaksWritesNoRecords();
    void tracepointsWithoutAnswerWriteNoAnswer();
    void cutShortTextEndsInError_data();
    void cutShortTextEndsInError();
    void deeplyNestedValuesEndInError();
};

void TestLogbookXml::initTestCase()
{
    // Tests here build answers from response text through the factory, which has to know the
    // response classes beforehand. This runs once, ahead of the first test.
    registerDebuggerResponses();
    LogMessage::setStandardIconSource(&fakeStandardIcon);
}

void TestLogbookXml::everyClassReadsBackWhatItWrote_data()
{
    QTest::addColumn<QString>("kind");
    for (const QString &kind : allKinds)
        QTest::newRow(qPrintable(kind)) << kind;
}

void TestLogbookXml::everyClassReadsBackWhatItWrote()
{
    QFETCH(QString, kind);
    const auto event = makeEvent(kind);
    const QString xml = toXml(*event);
    // The element name comes from the written event, so this also checks that the name has an
    // entry in emptyEvent.
    const auto read = readBack(xml, event->elementName());
    QVERIFY(read);
    // Comparing whole lists shows the first field that differs, and a missing field as a
    // difference in length.
    QCOMPARE(describe(*read), describe(*event));
    // Written again, the read event gives the same text.
    QCOMPARE(toXml(*read), xml);
}

// Fixes the layout of the file and not just what survives a round trip: writer and reader could
// change together and still agree with each other, while existing files would no longer fit.
void TestLogbookXml::commonAttributesComeFirst()
{
    const auto event = makeEvent(QStringLiteral("stop"));
    QXmlStreamReader reader(toXml(*event));
    reader.readNextStartElement();
    QCOMPARE(reader.name().toString(), QStringLiteral("stop-event"));
    const QXmlStreamAttributes attributes = reader.attributes();
    // The exact count makes a new attribute fail here, even one put after the four known ones.
    QCOMPARE(attributes.size(), 4);
    QCOMPARE(attributes.at(0).name().toString(), QStringLiteral("time"));
    QCOMPARE(attributes.at(0).value().toString(), QStringLiteral("1234567890123"));
    QCOMPARE(attributes.at(1).name().toString(), QStringLiteral("ranks"));
    QCOMPARE(attributes.at(1).value().toString(), QStringLiteral("2"));
    QCOMPARE(attributes.at(2).value().toString(), QStringLiteral("stop"));
    QCOMPARE(attributes.at(3).name().toString(), QStringLiteral("stop-reason"));
    QCOMPARE(attributes.at(3).value().toString(), QStringLiteral("signal"));
    QStringList children;
    // Each child is skipped to its end so that the next call finds its sibling. The loop ends when
    // the end tag of the event itself is reached.
    while (reader.readNextStartElement()) {
        children << reader.name().toString();
        reader.skipCurrentElement();
    }
    // makeEvent sets no details on the stop, and the "details" child is expected all the same.
    QCOMPARE(children, (QStringList{QStringLiteral("text"), QStringLiteral("details"),
                                    QStringLiteral("thread-unique-id"),
                                    QStringLiteral("thread-name")}));
}

void TestLogbookXml::emptyRankSetWritesEmptyAttribute()
{
    const LogMessage message = LogMessage::create(LogMessage::Info, QStringLiteral("x"),
                                                  CompactSet<int>());
    const QString xml = toXml(message);
    // The attribute has to be there with an empty value; leaving it out would be a different
    // format.
    QVERIFY2(xml.contains(QStringLiteral("ranks=\"\"")), qPrintable(xml));
    auto read = readBack(xml, QStringLiteral("message-event"));
    QVERIFY(read->ranks().isEmpty());
    // No time was set here, so the one the message got from create() has to survive to the
    // millisecond.
    QCOMPARE(read->time(), message.time());
}

void TestLogbookXml::messageOfUnknownTypeNameIsMinusOne()
{
    LogMessage message;
    QCOMPARE(readInto(message, QStringLiteral("<message-event time=\"5\" ranks=\"1\" "
                                              "type=\"no-such-type\"><text>t</text>"
                                              "</message-event>")),
             QString());
    // A type name that is not known is no reader error. The type becomes Unknown, none of the
    // three questions below is answered with yes, and the rest of the message is still read.
    QCOMPARE(message.type(), LogMessage::Unknown);
    QVERIFY(!message.isProgressAction() && !message.isDataTarget() && !message.isMsgBox());
    QCOMPARE(message.text(), QStringLiteral("t"));
    QCOMPARE(message.time().toMSecsSinceEpoch(), qint64(5));
}

void TestLogbookXml::stopReadBackKeepsTextAndKeysByIt()
{
    const auto event = makeEvent(QStringLiteral("stop"));
    auto read = readBack(toXml(*event), QStringLiteral("stop-event"));
    const auto *stop = static_cast<const LogStop *>(read.get());
    QCOMPARE(stop->text(), QStringLiteral("Thread 3 stopped"));
    // The key contains the text, so it comes out right only if the text is restored with the
    // thread name in it and without the "<what>" mark.
    QCOMPARE(stop->key(), QStringLiteral("5::Thread 3 stopped"));
    QVERIFY(!stop->icon().isNull());

    // Without the attribute the reason is 0; an unknown name is -1.
    LogStop noReason;
    readInto(noReason, QStringLiteral("<stop-event type=\"stop\"/>"));
    QCOMPARE(noReason.stopReason(), LogStop::NoReason);
    LogStop unknown;
    readInto(unknown, QStringLiteral("<stop-event type=\"stop\" stop-reason=\"weird\"/>"));
    QCOMPARE(unknown.stopReason(), LogStop::UnknownReason);
    // A reason that cannot be named must not raise the event's severity.
    QVERIFY(!unknown.isWarning() && !unknown.isCritical());
}

void TestLogbookXml::numbersThatAreNotNumbersReadAsZero_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QString>("element");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("expected");
    // field is the index in describe().
    QTest::newRow("time") << "<message-event time=\"soon\" type=\"info\"/>"
                          << "message-event" << 1 << "0";
    // Index 9 is the line: three common fields, four of the message, then function and file come
    // before it.
    QTest::newRow("line") << "<add-tracepoint-event><line>twelve</line>"
                             "<tracepoint-id>3</tracepoint-id></add-tracepoint-event>"
                          << "add-tracepoint-event" << 9 << "0";
    // The id follows the line, at index 10.
    QTest::newRow("tracepoint id") << "<edit-tracepoint-event><tracepoint-id>-</tracepoint-id>"
                                      "</edit-tracepoint-event>"
                                   << "edit-tracepoint-event" << 10 << "0";
    // The stop reason is at 7, directly after the message's fields, and the thread id follows it
    // at 8.
    QTest::newRow("thread id") << "<stop-event><thread-unique-id>x1</thread-unique-id>"
                                  "</stop-event>"
                               << "stop-event" << 8 << "0";
    // Data and leak events have no message fields, so their first own field stands at 3 in this
    // row and the next.
    QTest::newRow("data type") << "<data-event type=\"five\"/>" << "data-event" << 3 << "0";
    QTest::newRow("rank limit") << "<leaks-event><rank-limit>many</rank-limit></leaks-event>"
                                << "leaks-event" << 3 << "0";
}

void TestLogbookXml::numbersThatAreNotNumbersReadAsZero()
{
    QFETCH(QString, xml);
    QFETCH(QString, element);
    QFETCH(int, field);
    QFETCH(QString, expected);
    auto event = emptyEvent(element);
    // A bad number is not an error of the XML: the reading has to go on to the end without one.
    QCOMPARE(readInto(*event, xml), QString());
    const QStringList fields = describe(*event);
    // Checked first because at() may not be called with an index beyond the list.
    QVERIFY(field < fields.size());
    QCOMPARE(fields.at(field), expected);
}

void TestLogbookXml::unknownChildWithoutChildrenIsPassedOver()
{
    LogAddTracepoint event;
    // The unknown elements stand between known ones, one with text and one empty, so that function
    // and line are read only if both are passed over completely.
    readInto(event, QStringLiteral("<add-tracepoint-event type=\"user-action-add-tracepoint\">"
                                   "<text>a</text><colour>red</colour><empty/>"
                                   "<function>f</function><line>9</line>"
                                   "</add-tracepoint-event>"));
    QCOMPARE(event.text(), QStringLiteral("a"));
    QCOMPARE(event.getFunction(), QStringLiteral("f"));
    QCOMPARE(event.getLine(), 9);
}

void TestLogbookXml::unknownChildWithChildrenEndsTheEvent()
{
    LogMessage event;
    QXmlStreamReader reader(QStringLiteral("<logbook><message-event type=\"info\">"
                                           "<text>a</text><extra><inner/></extra>"
                                           "<details>late</details></message-event>"
                                           "<message-event type=\"pause\"/></logbook>"));
    // The first call enters "logbook" and the second reaches the first event, which is where
    // readXml has to be started.
    reader.readNextStartElement();
    reader.readNextStartElement();
    event.readXml(reader);
    QCOMPARE(event.text(), QStringLiteral("a"));
    // The loop ended at the end of "extra": "details" is left to the outer
    // reader.
    QCOMPARE(event.details(), QString());
    // Stopping early is not reported as an error, so a caller cannot tell it from a complete
    // reading by the reader's state.
    QVERIFY(!reader.hasError());
    reader.readNextStartElement();
    QCOMPARE(reader.name().toString(), QStringLiteral("details"));
}

void TestLogbookXml::payloadValues_data()
{
    QTest::addColumn<QVariant>("payload");
    QTest::addColumn<QString>("expected");
    QTest::newRow("string") << QVariant(QStringLiteral("main <a&b>")) << "\"main <a&b>\"";
    // A null string is written like an empty one and comes back as a valid, empty value.
    QTest::newRow("empty string") << QVariant(QString()) << "\"\"";
    QTest::newRow("string list")
        << QVariant(QStringList{QStringLiteral("a"), QStringLiteral("b")}) << "[\"a\",\"b\"]";
    // The empty list must keep its place between its neighbours and not vanish, as the invalid
    // item in the next row does.
    QTest::newRow("nested empty list")
        << QVariant(QVariantList{QStringLiteral("a"), QVariantList(), QStringLiteral("b")})
        << "[\"a\",[],\"b\"]";
    // The invalid item is left out and not replaced, so the list gets shorter and "b" moves from
    // index 1 to 0.
    QTest::newRow("invalid list item")
        << QVariant(QVariantList{QVariant(), QStringLiteral("b")}) << "[\"b\"]";
    QVariantMap withInvalid;
    withInvalid.insert(QStringLiteral("gone"), QVariant());
    withInvalid.insert(QStringLiteral("kept"), QStringLiteral("v"));
    QTest::newRow("invalid map value") << QVariant(withInvalid) << "{kept=\"v\"}";
    QVariantMap nested;
    nested.insert(QStringLiteral("b"), QVariantList{QStringLiteral("1")});
    // "a" is inserted after "b" but expected before it, since a QVariantMap is ordered by key.
    nested.insert(QStringLiteral("a"), QVariantMap{{QStringLiteral("z"), QStringLiteral("2")}});
    QTest::newRow("nested map") << QVariant(nested) << "{a={z=\"2\"},b=[\"1\"]}";
    // The payload format has no form for a plain integer. Nothing is written for it, so the event
    // comes back without a payload; a number has to be passed as a string to be kept.
    QTest::newRow("number is not written") << QVariant(42) << "invalid";
    QTest::newRow("invalid payload") << QVariant() << "invalid";
}

void TestLogbookXml::payloadValues()
{
    QFETCH(QVariant, payload);
    QFETCH(QString, expected);
    QCOMPARE(describeValue(payloadRoundTrip(payload)), expected);
}

void TestLogbookXml::variableMapKeepsNamesAndNesting()
{
    registerDebuggerValues();
    // The cast gives null if the factory made no object or one of another class, which the check
    // below catches. The pointer also keeps the answer alive while its variables are used.
    QExplicitlySharedDataPointer<VariablesResponse> answer(
        dynamic_cast<VariablesResponse *>(ResponseFactory::getFactory()->createResponse(
            QStringLiteral(
                "<response name=\"variables\"><variable><name>s</name><value>"
                "<scalar>{...}</scalar>"
                "<variable><name>b</name><value><scalar>1</scalar></value></variable>"
                "<variable><name>a</name><value><scalar>{...}</scalar>"
                "<variable><name>c</name><value><scalar>2</scalar></value></variable>"
                "</value></variable></value></variable></response>"))));
    QVERIFY(answer);
    VariableOfflineMap map;
    VariableOfflineMap::generateVariableChildren(map, *answer->getVariables().front(), 10);
    // Checks the input before it is written: "s" has the member b with the value 1 and then the
    // structure a, which holds c.
    QCOMPARE(map.toString(), QStringLiteral("{s: b=1,{a: c=2}}"));

    const QVariant variant = QVariant::fromValue(map);
    const QString xml = toXml(LogData::create(LogData::Locals, variant, CompactSet<int>()));
    // Member order, not key order; the values' texts are not written.
    QVERIFY2(xml.indexOf(QStringLiteral("key=\"b\"")) < xml.indexOf(QStringLiteral("key=\"a\"")),
             qPrintable(xml));
    QVERIFY(!xml.contains(QStringLiteral(">1<")));
    // Names without members come back as empty maps. The result is an ordinary variant map, so "a"
    // now stands before "b" although it was written after it.
    QCOMPARE(describeValue(payloadRoundTrip(variant)), QStringLiteral("{s={a={c={}},b={}}}"));
    // A map without variables is still a payload and must not come back as an invalid value.
    QCOMPARE(describeValue(payloadRoundTrip(QVariant::fromValue(VariableOfflineMap()))),
             QStringLiteral("{}"));
}

void TestLogbookXml::pictureComesBackAsPicture()
{
    QPixmap pixmap(7, 3);
    pixmap.fill(Qt::green);
    const QVariant read = payloadRoundTrip(QVariantList{pixmap});
    QCOMPARE(describeValue(read), QStringLiteral("[pixmap 7x3]"));
    // describeValue compares sizes only, so one pixel inside the 7 by 3 picture is checked for its
    // exact colour, which needs a format without loss.
    QCOMPARE(read.toList().at(0).value<QPixmap>().toImage().pixelColor(3, 1), QColor(Qt::green));

    // Data that is not a picture gives a null one and the reading goes on.
    LogData event;
    readInto(event, QStringLiteral("<data-event type=\"3\"><Locals><list><pixmap>!!notpng</pixmap>"
                                   "<string>after</string></list></Locals></data-event>"));
    // The bad picture keeps its place in the list as a null pixmap of size 0 by 0, so the items
    // after it do not move.
    QCOMPARE(describeValue(event.data()), QStringLiteral("[pixmap 0x0,\"after\"]"));
}

void TestLogbookXml::payloadElementAndTypeAttribute()
{
    const LogData event = LogData::create(LogData::VariablesForStacks,
                                          QVariantList{QStringLiteral("Variables")},
                                          CompactSet<int>());
    QXmlStreamReader reader(toXml(event));
    reader.readNextStartElement();
    // The enumerator's number is what the file holds. Giving the types other numbers would change
    // the meaning of files already saved.
    QCOMPARE(reader.attributes().value(QStringLiteral("type")).toString(), QStringLiteral("5"));
    reader.readNextStartElement();
    QCOMPARE(reader.name().toString(), QStringLiteral("VariablesForStacks"));
}

void TestLogbookXml::typeZeroPayloadIsNotRead()
{
    const LogData event = LogData::create(LogData::Unknown, QStringLiteral("lost"),
                                          CompactSet<int>());
    const QString xml = toXml(event);
    // The payload does get written, under the name of type 0, so it is the reading that leaves it
    // out.
    QVERIFY(xml.contains(QStringLiteral("<Unknown>")));
    auto read = readBack(xml, QStringLiteral("data-event"));
    const auto *data = static_cast<const LogData *>(read.get());
    QCOMPARE(data->type(), LogData::Unknown);
    QVERIFY(!data->data().isValid());
}

void TestLogbookXml::typeNamingNoPayloadTakesThePayloads_data()
{
    QTest::addColumn<QString>("attributes");
    // None of these attributes names a payload type: zero, nothing, a number past the last type,
    // and a word, even though the word resembles the element name.
    QTest::newRow("type 0") << " type=\"0\"";
    QTest::newRow("no type") << "";
    QTest::newRow("beyond the table") << " type=\"9\"";
    QTest::newRow("not a number") << " type=\"locals\"";
}

// A file's event keeps its payload through a save and a reading.
void TestLogbookXml::typeNamingNoPayloadTakesThePayloads()
{
    QFETCH(QString, attributes);
    LogData event;
    readInto(event, QStringLiteral("<data-event time=\"1\" ranks=\"0\"%1><Locals><string>x"
                                   "</string></Locals></data-event>")
                            .arg(attributes));
    // Since the attribute is of no use, the type is taken from the name of the payload element.
    // Keeping it at 0 would put the payload under "Unknown" at the next save, and the reading
    // after that would lose it.
    QCOMPARE(event.type(), LogData::Locals);
    QCOMPARE(describeValue(event.data()), QStringLiteral("\"x\""));
    const QString written = toXml(event);
    auto read = readBack(written, QStringLiteral("data-event"));
    const auto *data = static_cast<const LogData *>(read.get());
    QCOMPARE(data->type(), LogData::Locals);
    QCOMPARE(describeValue(data->data()), QStringLiteral("\"x\""));
    // After the first save the type is settled, so a further save gives the same text.
    QCOMPARE(toXml(*data), written);
}

void TestLogbookXml::lastPayloadChildWins()
{
    // The payload element is taken whatever the type attribute says.
    LogData event;
    // Attribute and element disagree here: 1 means Stacks, while the element is named
    // CurrentStack. A valid number decides the type, and the payload is read nevertheless.
    readInto(event, QStringLiteral("<data-event type=\"1\"><CurrentStack><string>first</string>"
                                   "<string>second</string></CurrentStack></data-event>"));
    QCOMPARE(event.type(), LogData::Stacks);
    QCOMPARE(event.data().toString(), QStringLiteral("second"));
}

void TestLogbookXml::rawOutputWithoutBytesOrTextWritesNeither()
{
    const LogRawOutput event(ranks(QStringLiteral("0")), QStringLiteral("s"), QStringLiteral("c"),
                             QByteArray(), QString());
    const QString xml = toXml(event);
    // Without its closing bracket the pattern also finds a tag that has attributes or is written
    // as an empty element.
    QVERIFY(!xml.contains(QStringLiteral("<raw")));
    QVERIFY(!xml.contains(QStringLiteral("<decoded")));
    auto read = readBack(xml, QStringLiteral("output-event-2"));
    const auto *raw = static_cast<const LogRawOutput *>(read.get());
    QVERIFY(raw->data().isEmpty());
    QVERIFY(raw->decodedData().isEmpty());
    QCOMPARE(raw->channel(), QStringLiteral("c"));
}

// Control characters in program output or a message would make the file
// unreadable if written as they are.
void TestLogbookXml::textXmlCannotCarryStillReadsBack()
{
    // XML 1.0 does not allow the escape and bell characters in any form, and a parser turns "\r\n"
    // into "\n". Written plainly, the former would make the file unreadable and the latter would
    // lose the carriage return without an error.
    const QString awkward = QStringLiteral("colour \x1b[31mred\x1b[0m\r\nbell\a");
    const LogRawOutput raw(CompactSet<int>(), QString(), QString(), awkward.toUtf8(), awkward);
    auto rawRead = readBack(toXml(raw), QStringLiteral("output-event-2"));
    QCOMPARE(static_cast<const LogRawOutput *>(rawRead.get())->decodedData(), awkward);

    LogMessage message = LogMessage::create(LogMessage::Critical, awkward, CompactSet<int>());
    message.setDetails(awkward);
    auto messageRead = readBack(toXml(message), QStringLiteral("message-event"));
    QCOMPARE(describe(*messageRead), describe(message));

    // The strings of a payload need the same care as the texts of messages and raw output.
    QCOMPARE(payloadRoundTrip(awkward, LogData::CurrentStack).toString(), awkward);
}

void TestLogbookXml::leakRecordWithBadNumberIsDroppedAlone()
{
    LogLeaks event;
    // "lots" is no number, so the record of rank 0 is dropped, while the one after it and the csv
    // text are still read. The unknown element with a child does not end the event here, unlike in
    // unknownChildWithChildrenEndsTheEvent.
    QCOMPARE(readInto(event, QStringLiteral(
                                 "<leaks-event><rank-limit>4</rank-limit>"
                                 "<rank-allocations><rank>0</rank>"
                                 "<totals><size>lots</size><count>1</count></totals>"
                                 "</rank-allocations>"
                                 "<rank-allocations><rank>1</rank>"
                                 "<totals><size>10</size><count>2</count></totals>"
                                 "<function-allocations><size>10</size><count>2</count>"
                                 "<function>f</function><unknown><x/></unknown>"
                                 "</function-allocations></rank-allocations>"
                                 "<csv-text>csv</csv-text></leaks-event>")),
             QString());
    QCOMPARE(event.getAllocationList().size(), 1);
    const RankAllocations &rank = event.getAllocationList().at(0);
    QCOMPARE(rank.rank, 1);
    QCOMPARE(rank.totals.size, quint64(10));
    // The function must be kept although an unknown element with a child follows inside its
    // record.
    QCOMPARE(rank.functions.size(), 1);
    QCOMPARE(rank.functions.at(0).function, QStringLiteral("f"));
    QCOMPARE(event.rankLimit(), 4);
    QCOMPARE(event.getCsv(), QStringLiteral("csv"));
}

void TestLogbookXml::leakReportWithoutLeaksWritesNoRecords()
{
    const LogLeaks event(QList<RankAllocations>(), 4, QString(), 1, 2, 3);
    const QString xml = toXml(event);
    QVERIFY(!xml.contains(QStringLiteral("rank-allocations")));
    auto read = readBack(xml, QStringLiteral("leaks-event"));
    const auto *leaks = static_cast<const LogLeaks *>(read.get());
    QVERIFY(leaks->getAllocationList().isEmpty());
    // The limits are written even when there is nothing to list.
    QCOMPARE(leaks->traceLimit(), 3);
    // The process count is not in the file.
    QCOMPARE(leaks->totalNumProcs(), 0);
}

void TestLogbookXml::tracepointsWithoutAnswerWriteNoAnswer()
{
    const LogTracepoints event;
    const QString xml = toXml(event);
    // The character after the name is part of the pattern because the event's own element,
    // "tracepoints-event", begins with the same word and would otherwise match.
    QVERIFY2(!xml.contains(QRegularExpression(QStringLiteral("<tracepoints[ />]"))),
             qPrintable(xml));
    auto read = readBack(xml, QStringLiteral("tracepoints-event"));
    QVERIFY(!static_cast<const LogTracepoints *>(read.get())->tracepoints());

    const LogTracepoints hits(twoHits);
    auto hitsRead = readBack(toXml(hits), QStringLiteral("tracepoints-event"));
    const auto *answer = static_cast<const LogTracepoints *>(hitsRead.get())->tracepoints();
    QVERIFY(answer);
    QCOMPARE(answer->lineCount(), 2);
    QCOMPARE(answer->lines().at(1)->getNodeIds(), ranks(QStringLiteral("2")));
}

void TestLogbookXml::cutShortTextEndsInError_data()
{
    QTest::addColumn<QString>("kind");
    for (const QString &kind : allKinds)
        QTest::newRow(qPrintable(kind)) << kind;
}

// Every cut of every event's text reads without a fault and ends in the
// reader's error.
void TestLogbookXml::cutShortTextEndsInError()
{
    QFETCH(QString, kind);
    const auto event = makeEvent(kind);
    // A line break at the end has to go: a cut that removed nothing else would leave a complete
    // document, and the test would wrongly expect an error from it.
    const QString xml = toXml(*event).trimmed();
    // The cuts run from the first character alone to the text without its last ">". The whole text
    // is left out, as it reads without an error.
    for (int length = 1; length < xml.size(); ++length) {
        // A new event for each cut, so that nothing read from a shorter text is left over.
        auto read = emptyEvent(event->elementName());
        const QString error = readInto(*read, xml.left(length));
        if (error.isEmpty())
            QFAIL(qPrintable(QStringLiteral("no error at %1 of %2").arg(length).arg(xml.size())));
    }
}

void TestLogbookXml::deeplyNestedValuesEndInError()
{
    // The lists are never closed, so an error is bound to come at the end of the text at the
    // latest. What matters is that the reading gets there: one call inside another for each of the
    // 100000 levels could use up the stack.
    QString xml = QStringLiteral("<data-event type=\"1\"><Stacks>");
    const int depth = 100000;
    for (int i = 0; i < depth; ++i)
        xml += QStringLiteral("<list>");
    LogData event;
    QVERIFY(!readInto(event, xml).isEmpty());

    // A moderate nesting reads back whole.
    QVariant nested = QVariantList{QStringLiteral("leaf")};
    // With the innermost list this makes 51 levels, so a limit on the depth must not be set below
    // that.
    for (int i = 0; i < 50; ++i)
        nested = QVariantList{nested};
    QCOMPARE(describeValue(payloadRoundTrip(nested, LogData::Stacks)), describeValue(nested));
}

// The tests create pixmaps, which need a GUI application object, so a main function for plain core
// tests would not do. The moc output is included after it because the test class is declared in a
// source file and not in a header.
GUI_APPLICATION_TEST_MAIN(TestLogbookXml)
#include "tst_logbookxml.moc"
