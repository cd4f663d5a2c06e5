// The logbook's events as plain data: which visit operation each class
// reaches, copies that keep every field, the message types' icons and
// predicates, the stop's key, merge and icons, the snapshot tables, the
// printable form of raw output and the tracepoints event's own answer.
#include "debugger/logbook/logmessage.h"
#include "debugger/logbook/processcontrolicons.h"

#include "debugger/responses/outputresponse.h"
#include "debugger/responses/registerresponses.h"
#include "debugger/responses/tracepointsresponse.h"
#include "testing/guiapplicationtestmain.h"

#include <QtTest>

#include <limits>

#include <memory>

namespace {

// Lets expected rank sets be written as range text: "0-1,5" gives ranks 0, 1 and 5. Sets are
// compared by value, so a test can build the same set twice.
CompactSet<int> ranks(const QString &text)
{
    CompactSet<int> set;
    set.parseRanges(text);
    return set;
}

// A picture per standard icon, told apart by its width.
QPixmap fakeStandardIcon(LogMessage::StandardIcon icon)
{
    // The offset of 10 keeps icon number 0 from giving a pixmap of width 0, which Qt treats as
    // null. Icon 1 is 11 wide and icon 4 is 14 wide; messageIcons and stopIcons read the number
    // back from that width.
    QPixmap pixmap(10 + int(icon), 4);
    // A new pixmap's pixels are undefined until it is filled.
    pixmap.fill(Qt::red);
    return pixmap;
}

// Names the one operation it was visited through.
class NamingVisitor : public LogbookEvent::Visitor
{
public:
    // A list rather than a single word, so that an event that reaches two operations, or none,
    // fails the comparison with a list of one.
    QStringList seen;
    // The words recorded here are the same ones makeEvent takes as its kind, so a test can compare
    // them directly.
    void visit(const LogMessage *) override { seen << QStringLiteral("message"); }
    void visit(const LogOutput *) override { seen << QStringLiteral("output"); }
    void visit(const LogStop *) override { seen << QStringLiteral("stop"); }
    void visit(const LogData *) override { seen << QStringLiteral("data"); }
    void visit(const LogTracepoints *) override { seen << QStringLiteral("tracepoints"); }
    void visit(const LogAddTracepoint *) override { seen << QStringLiteral("add"); }
    void visit(const LogEditTracepoint *) override { seen << QStringLiteral("edit"); }
    void visit(const LogRawOutput *) override { seen << QStringLiteral("raw"); }
    void visit(const LogLeaks *) override { seen << QStringLiteral("leaks"); }
};

const QString twoHits = QStringLiteral(
        "<response name=\"tracepoints\">"
        "<tracepoint nodes=\"0-1\" id=\"1\" seq=\"1\"/>"
        "<tracepoint nodes=\"2\" id=\"2\" seq=\"1\"/>"
        "</response>");

// One event of each class, with a detail of its own set, so that a copy
// that loses a field shows it.
std::unique_ptr<LogbookEvent> makeEvent(const QString &kind)
{
    // The caller owns the event returned. The kinds are tried in turn, and whatever matches none
    // of them ends as the leaks report at the bottom, so a new class needs its branch above that
    // point.
    if (kind == QLatin1String("message")) {
        auto message = std::make_unique<LogMessage>(
                LogMessage::create(LogMessage::Info, QStringLiteral("hello"), ranks("1-2")));
        message->setDetails(QStringLiteral("more"));
        return message;
    }
    if (kind == QLatin1String("output"))
        return std::make_unique<LogOutput>(QStringLiteral("> "),
                                           OutputLine{ranks("3"), QStringLiteral("error"),
                                                      QStringLiteral("oops\n")});
    if (kind == QLatin1String("stop")) {
        auto stop = std::make_unique<LogStop>(QStringLiteral("<what> stopped"), ranks("4"));
        stop->setStopReason(LogStop::Signal);
        stop->setMemoryErrorReason(QStringLiteral("why"));
        stop->setThreadUniqueId(7);
        stop->setThreadName(QStringLiteral("Thread 3"));
        // Comes after the thread id is set, because the word put in for <what> depends on it:
        // stopKeyAndMerge expects "Process" for one rank without a thread and "Thread" for one
        // rank with one.
        stop->updateTargetText();
        stop->setDetails(QStringLiteral("details"));
        return stop;
    }
    if (kind == QLatin1String("data"))
        return std::make_unique<LogData>(
                LogData::create(LogData::Locals, QVariantMap{{"x", QVariantList{"", "1"}}}, ranks("0")));
    if (kind == QLatin1String("tracepoints"))
        return std::make_unique<LogTracepoints>(twoHits);
    if (kind == QLatin1String("add")) {
        auto add = std::make_unique<LogAddTracepoint>(QStringLiteral("main"), QStringLiteral("a.c"),
                                                      7, 3, QStringLiteral("Added"), ranks("0-3"));
        add->setDetails(QStringLiteral("x,y"));
        return add;
    }
    if (kind == QLatin1String("edit")) {
        auto edit = std::make_unique<LogEditTracepoint>(QStringLiteral("f"), QStringLiteral("b.c"),
                                                        9, 4, QStringLiteral("Edited"), ranks("1"));
        edit->setDetails(QStringLiteral("z"));
        return edit;
    }
    if (kind == QLatin1String("raw"))
        return std::make_unique<LogRawOutput>(ranks("5"), QStringLiteral("program"),
                                              QStringLiteral("output"), QByteArray("hi\n"),
                                              QStringLiteral("hi\n"));
    // The numbers 8, 1, 2 and 3 differ from each other and from the default of 0, so a copy that
    // loses or exchanges one of them gets a different text from describe.
    QList<RankAllocations> allocations;
    RankAllocations rank;
    rank.rank = 2;
    allocations << rank;
    return std::make_unique<LogLeaks>(allocations, 8, QStringLiteral("csv"), 1, 2, 3);
}

// Every field the class has, as one text.
QString describe(const LogbookEvent *event)
{
    // The blocks below are separate tests rather than an else chain, because one event can match
    // several: a LogStop gets its own fields and then those of LogMessage. The time is written
    // with milliseconds, so a small shift shows too.
    QString text = event->elementName() + QLatin1Char('|') + event->ranks().toString()
        + QLatin1Char('|') + event->time().toString(Qt::ISODateWithMs);
    if (auto *stop = dynamic_cast<const LogStop *>(event))
        text += QStringLiteral("|%1|%2|%3|%4|%5")
                    .arg(int(stop->stopReason()))
                    .arg(stop->memoryErrorReason(), stop->messageTemplate())
                    .arg(stop->threadUniqueId())
                    .arg(stop->threadName());
    // An edit is an add by class, so this block covers both kinds.
    if (auto *add = dynamic_cast<const LogAddTracepoint *>(event))
        text += QStringLiteral("|%1|%2|%3|%4").arg(add->getFunction(), add->getFile()).arg(add->getLine()).arg(add->getId());
    // A null pixmap has cache key 0 and is written as 0. Any other icon is represented by its
    // width only.
    if (auto *message = dynamic_cast<const LogMessage *>(event))
        text += QStringLiteral("|%1|%2|%3|%4")
                    .arg(int(message->type()))
                    .arg(message->text(), message->details())
                    .arg(message->icon().cacheKey() == 0 ? 0 : message->icon().width());
    // Only the map's keys go into the text. QMap returns them sorted, so the joined text does not
    // depend on the order of insertion.
    if (auto *data = dynamic_cast<const LogData *>(event))
        text += QStringLiteral("|%1|%2").arg(int(data->type())).arg(data->data().toMap().keys().join(','));
    if (auto *output = dynamic_cast<const LogOutput *>(event))
        text += QStringLiteral("|%1|%2|%3").arg(output->prefix(), output->line().channel, output->line().text);
    // Latin-1 turns each byte into exactly one character, so no byte is lost or merged on the way
    // into the text, whatever the encoding of the output was.
    if (auto *raw = dynamic_cast<const LogRawOutput *>(event))
        text += QStringLiteral("|%1|%2|%3|%4").arg(raw->source(), raw->channel(), QString::fromLatin1(raw->data()), raw->decodedData());
    if (auto *leaks = dynamic_cast<const LogLeaks *>(event))
        text += QStringLiteral("|%1|%2|%3|%4|%5|%6")
                    .arg(leaks->getAllocationList().size())
                    .arg(leaks->totalNumProcs())
                    .arg(leaks->getCsv())
                    .arg(leaks->rankLimit())
                    .arg(leaks->locationLimit())
                    .arg(leaks->traceLimit());
    // An event without an answer returns null here and adds an empty field. Answers are compared
    // by their text, since a copy holds an object of its own at another address.
    if (auto *hits = dynamic_cast<const LogTracepoints *>(event))
        text += QLatin1Char('|') + (hits->tracepoints() ? hits->tracepoints()->toString() : QString());
    return text;
}

} // namespace

// Qt Test runs initTestCase first and cleanupTestCase last, and calls each slot ending in _data to
// fill the rows for the slot of the same name without that ending. Renaming one of a pair
// therefore means renaming both.
class TestLogbookEvents : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // The icon source is static, shared by all messages, so it is taken out again once the last
    // test has run.
    void cleanupTestCase() { LogMessage::setStandardIconSource(nullptr); }
    void eachClassVisitsItsOwnOperation_data();
    void eachClassVisitsItsOwnOperation();
    void messageIcons_data();
    void messageIcons();
    void typePredicates_data();
    void typePredicates();
    void typeNames();
    void annotationsAndRanks();
    void stopKeyAndMerge();
    void stopKeyIsReasonAndMessage_data();
    void stopKeyIsReasonAndMessage();
    void stopIcons_data();
    void stopIcons();
    void stopReasonNames();
    void snapshotTables_data();
    void snapshotTables();
    void printable_data();
    void printable();
    void rawOutputKeepsNoSpareRoom_data();
    void rawOutputKeepsNoSpareRoom();
    void defaultLeaksHoldZeros();
    void tracepointsCopiesOwnTheirAnswer();
    void tracepointsMergeAsTheirAnswer();
};

void TestLogbookEvents::initTestCase()
{
    // Done once, before any test builds an event from response text.
    registerDebuggerResponses();
    LogMessage::setStandardIconSource(&fakeStandardIcon);
    // Registers the resources explicitly, as is needed when they are linked in from a static
    // library. The macro declares a function and has to be used outside any namespace, which holds
    // for this class but would not inside the unnamed one above.
    Q_INIT_RESOURCE(kiv);
}

void TestLogbookEvents::eachClassVisitsItsOwnOperation_data()
{
    // The kind does double duty: it tells makeEvent what to build and is also the word the visitor
    // is expected to record.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("element");
    QTest::newRow("message") << "message" << "message-event";
    QTest::newRow("output") << "output" << "output-event";
    QTest::newRow("stop") << "stop" << "stop-event";
    QTest::newRow("data") << "data" << "data-event";
    QTest::newRow("tracepoints") << "tracepoints" << "tracepoints-event";
    QTest::newRow("add") << "add" << "add-tracepoint-event";
    QTest::newRow("edit") << "edit" << "edit-tracepoint-event";
    // Raw output has an element name of its own, apart from the "output-event" of LogOutput, so
    // the two can be told apart by name.
    QTest::newRow("raw") << "raw" << "output-event-2";
    QTest::newRow("leaks") << "leaks" << "leaks-event";
}

// A stop is a message and an edit an add by class, yet each reaches its
// own operation alone; its clone is of the same class with every field,
// time and details included.
void TestLogbookEvents::eachClassVisitsItsOwnOperation()
{
    QFETCH(QString, kind);
    QFETCH(QString, element);
    const std::unique_ptr<LogbookEvent> event = makeEvent(kind);
    // An hour back, so that a clone stamped with the moment of copying would differ from the
    // original in describe's text.
    event->setTime(QDateTime::currentDateTime().addSecs(-3600));
    NamingVisitor visitor;
    event->accept(&visitor);
    QCOMPARE(visitor.seen, QStringList{kind});
    QCOMPARE(event->elementName(), element);
    // None of the classes built here has a script form.
    QCOMPARE(event->toScript(), QString());

    // clone returns a plain pointer that the caller has to delete, hence the unique_ptr around it.
    const std::unique_ptr<LogbookEvent> copy(event->clone());
    NamingVisitor copyVisitor;
    copy->accept(&copyVisitor);
    QCOMPARE(copyVisitor.seen, QStringList{kind});
    // Both are described through base pointers, so a clone cut down to a base class would lack the
    // derived class's fields and fail here.
    QCOMPARE(describe(copy.get()), describe(event.get()));
}

void TestLogbookEvents::messageIcons_data()
{
    // The types are given as plain numbers so that values outside the enum can be rows as well.
    // The expected text is read by messageIcons: "standard N" means a width of 10 + N, "picture N"
    // a size of N by N, "none" a null icon, and other words name a built-in picture.
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("expected");
    QTest::newRow("info") << 23 << "standard 1";
    QTest::newRow("remove breakpoint") << 15 << "none";
    QTest::newRow("undefined") << 0 << "none";
    QTest::newRow("stop") << 9 << "none";
    QTest::newRow("play") << 1 << "play";
    QTest::newRow("add breakpoint") << 14 << "breakpoint";
    QTest::newRow("edit tracepoint") << 17 << "tracepoint";
    // Not the same as "none": the icon source is asked for number 0 and its picture, 10 wide, is
    // used.
    QTest::newRow("box without icon") << 24 << "standard 0";
    QTest::newRow("box question") << 25 << "standard 4";
    QTest::newRow("box critical") << 28 << "standard 3";
    // A number past the known types is still stored and read back as 31, but gives no icon.
    QTest::newRow("outside the table") << 31 << "none";
    QTest::newRow("snapshot") << 8 << "picture 22";
    QTest::newRow("annotation") << 29 << "picture 32";
}

void TestLogbookEvents::messageIcons()
{
    QFETCH(int, type);
    QFETCH(QString, expected);
    const LogMessage message = LogMessage::create(LogMessage::Type(type), QStringLiteral("t"), {});
    QCOMPARE(int(message.type()), type);
    // QPixmap has no comparison of contents, while QImage compares pixels. The expected pictures
    // below go through the same conversion.
    const QImage icon = message.icon().toImage();
    if (expected == QLatin1String("none"))
        QVERIFY(message.icon().isNull());
    else if (expected.startsWith(QLatin1String("standard")))
        QCOMPARE(icon.width(), 10 + expected.section(' ', 1).toInt());
    else if (expected.startsWith(QLatin1String("picture"))) {
        // The program's own pictures, from its resources.
        const int side = expected.section(' ', 1).toInt();
        // Only the presence and the size of these pictures are checked, not their pixels.
        QVERIFY(!message.icon().isNull());
        QCOMPARE(icon.size(), QSize(side, side));
    }
    else if (expected == QLatin1String("play"))
        QCOMPARE(icon, QPixmap(play_icon_xpm).toImage());
    else if (expected == QLatin1String("breakpoint"))
        QCOMPARE(icon, QPixmap(breakpoint_xpm).toImage());
    else
        QCOMPARE(icon, QPixmap(add_tracepoint_xpm).toImage());
}

void TestLogbookEvents::typePredicates_data()
{
    // The rows lie on both sides of the limits: types 1 to 6 are progress actions with 0 and 7
    // just outside, and 24 to 28 are boxes with 23 and 29 just outside. For data targets 13 and 22
    // are in, 14 and 23 out.
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("progress");
    QTest::addColumn<bool>("dataTarget");
    QTest::addColumn<bool>("box");
    QTest::newRow("0") << 0 << false << false << false;
    QTest::newRow("1") << 1 << true << false << false;
    QTest::newRow("6") << 6 << true << false << false;
    QTest::newRow("7") << 7 << false << false << false;
    QTest::newRow("11") << 11 << false << true << false;
    QTest::newRow("13") << 13 << false << true << false;
    QTest::newRow("14") << 14 << false << false << false;
    QTest::newRow("22") << 22 << false << true << false;
    QTest::newRow("23") << 23 << false << false << false;
    QTest::newRow("24") << 24 << false << false << true;
    QTest::newRow("28") << 28 << false << false << true;
    QTest::newRow("29") << 29 << false << false << false;
    // Numbers below and above the known types must satisfy none of the predicates.
    QTest::newRow("unknown") << -1 << false << false << false;
    QTest::newRow("beyond") << 30 << false << false << false;
}

void TestLogbookEvents::typePredicates()
{
    QFETCH(int, type);
    QFETCH(bool, progress);
    QFETCH(bool, dataTarget);
    QFETCH(bool, box);
    LogMessage message(QStringLiteral("t"), {});
    // The constructor leaves the type at Undefined, so the predicates have to follow the type set
    // afterwards.
    message.setType(LogMessage::Type(type));
    QCOMPARE(message.isProgressAction(), progress);
    QCOMPARE(message.isDataTarget(), dataTarget);
    QCOMPARE(message.isMsgBox(), box);
}

void TestLogbookEvents::typeNames()
{
    QCOMPARE(LogMessage::typeName(LogMessage::Undefined), QStringLiteral("undefined"));
    QCOMPARE(LogMessage::typeName(LogMessage::ProgressRunToLine),
             QStringLiteral("progress-run-to-line"));
    QCOMPARE(LogMessage::typeName(LogMessage::Info), QStringLiteral("info"));
    QCOMPARE(LogMessage::typeName(LogMessage::UserAnnotation), QStringLiteral("user-annotation"));
    QCOMPARE(LogMessage::typeName(LogMessage::Unknown), QString());
    // Goes from type to name and back for each number below TypeCount. It fails if a type has no
    // name of its own, since two types sharing a name could not both be found again.
    for (int type = 0; type < LogMessage::TypeCount; ++type)
        QCOMPARE(int(LogMessage::typeFromName(LogMessage::typeName(LogMessage::Type(type)))), type);
    // The second argument is what an unrecognised name gives.
    QCOMPARE(LogMessage::typeFromName(QStringLiteral("no-such-type"), LogMessage::Unknown),
             LogMessage::Unknown);
}

void TestLogbookEvents::annotationsAndRanks()
{
    // createAnnotation hands over a new message that the caller owns.
    const std::unique_ptr<LogMessage> note(LogMessage::createAnnotation(QStringLiteral("look")));
    QCOMPARE(note->type(), LogMessage::UserAnnotation);
    QCOMPARE(note->text(), QStringLiteral("look"));
    QVERIFY(note->ranks().isEmpty());
    // empty() is a factory for a blank message, not a question about one, and its result is owned
    // by the caller as well.
    const std::unique_ptr<LogMessage> blank(LogMessage::empty());
    QCOMPARE(blank->type(), LogMessage::Undefined);
    QVERIFY(blank->text().isEmpty());

    LogMessage message(QStringLiteral("t"), ranks("0-1"));
    QCOMPARE(message.type(), LogMessage::Undefined);
    // insertRanks adds to the ranks held: 0-1 and 5 give "0-1,5". setRanks below replaces them, so
    // afterwards only 9 is left.
    message.insertRanks(ranks("5"));
    QCOMPARE(message.ranks(), ranks("0-1,5"));
    const CompactSet<int> other = ranks("9");
    message.setRanks(other);
    QCOMPARE(message.ranks(), other);
}

// The key is made of the reason and the message as made: ranks, thread and
// the text shown play no part.
void TestLogbookEvents::stopKeyAndMerge()
{
    LogStop first(QStringLiteral("<what> got SIGSEGV"), ranks("0"));
    first.setStopReason(LogStop::Signal);
    LogStop second(QStringLiteral("<what> got SIGSEGV"), ranks("2-3"));
    second.setStopReason(LogStop::Signal);
    // Only the second stop has a thread, and its ranks differ too, yet the keys compared below
    // must be equal.
    second.setThreadUniqueId(12);
    // The 5 is the number of LogStop::Signal. The message goes in with its <what> placeholder, not
    // with the word shown to the user.
    QCOMPARE(first.key(), QStringLiteral("5::<what> got SIGSEGV"));
    QCOMPARE(first.key(), second.key());
    QCOMPARE(first.text(), QStringLiteral("Process got SIGSEGV"));
    QCOMPARE(first.type(), LogMessage::Stop);
    QCOMPARE(first.messageTemplate(), QStringLiteral("<what> got SIGSEGV"));

    // Changes the shown text only. The merge then takes over that text and the thread id 12 and
    // unites the ranks: 0 with 2-3 gives "0,2-3".
    second.setText(QStringLiteral("shown"));
    first.merge(second);
    QCOMPARE(first.ranks(), ranks("0,2-3"));
    QCOMPARE(first.text(), QStringLiteral("shown"));
    QCOMPARE(first.threadUniqueId(), 12);
    QCOMPARE(first.stopReason(), LogStop::Signal);
    // A stop without a thread leaves the held one's.
    first.merge(LogStop(QStringLiteral("<what> got SIGSEGV"), ranks("9")));
    // The stop just merged had no reason set either; the keys are not compared by merge here, that
    // is left to its caller.
    QCOMPARE(first.threadUniqueId(), 12);
    // The text is built anew from the template, so what the merges put there is dropped. Thread 12
    // is still held, but with several ranks the word is "Process".
    QCOMPARE(first.updateTargetText(), QStringLiteral("Process got SIGSEGV"));

    // One rank and a thread the session does not know: "Thread".
    LogStop one(QStringLiteral("<what> stopped"), ranks("1"));
    one.setThreadUniqueId(3);
    QCOMPARE(one.updateTargetText(), QStringLiteral("Thread stopped"));
    // Without a known thread there is no name to take, and the name stays null.
    QVERIFY(one.threadName().isNull());

    // The limit counts as reached only when the reason is MemoryError and the error text says so.
    // The steps take the text away first, then supply it, then change the reason while the text
    // stays.
    LogStop memory(QStringLiteral("m"), ranks("0"));
    memory.setStopReason(LogStop::MemoryError);
    QVERIFY(!memory.isNodeMemoryLimitReached());
    memory.setMemoryErrorReason(QStringLiteral("over node memory threshold limit"));
    QVERIFY(memory.isNodeMemoryLimitReached());
    memory.setStopReason(LogStop::Signal);
    QVERIFY(!memory.isNodeMemoryLimitReached());
}

void TestLogbookEvents::stopKeyIsReasonAndMessage_data()
{
    // The reasons are plain numbers because the key must hold for any int, including values the
    // enum does not name. The rows vary the sign and the number of digits, which decide how much
    // room the key needs.
    QTest::addColumn<int>("reason");
    QTest::addColumn<QString>("message");
    QTest::newRow("signal") << int(LogStop::Signal) << QStringLiteral("<what> got SIGSEGV");
    QTest::newRow("empty message") << int(LogStop::UserDefinedBreakpoint) << QString();
    QTest::newRow("negative") << -123456 << QStringLiteral("x");
    QTest::newRow("zero") << 0 << QStringLiteral("z");
    QTest::newRow("one digit") << 9 << QStringLiteral("nine");
    QTest::newRow("two digits") << 10 << QStringLiteral("ten");
    QTest::newRow("unknown") << int(LogStop::UnknownReason) << QStringLiteral("<what> stopped");
    // The message is itself two colons, so the key ends in four of them: "2147483647::::".
    QTest::newRow("largest") << std::numeric_limits<int>::max() << QStringLiteral("::");
    // The longest number an int can give, 11 characters with its sign. Its magnitude does not fit
    // in an int, so code that writes digits cannot simply negate it.
    QTest::newRow("smallest") << std::numeric_limits<int>::min() << QStringLiteral("y");
    // The %1 must come through as it is and not be taken for a place to fill in.
    QTest::newRow("non-ASCII") << 7 << QStringLiteral("Prozess h\u00e4lt in \u6f22 %1");
}

// Written in one block, the key is still the reason in decimal, two colons
// and the message.
void TestLogbookEvents::stopKeyIsReasonAndMessage()
{
    QFETCH(int, reason);
    QFETCH(QString, message);
    QCOMPARE(LogStop::key(LogStop::StopReason(reason), message),
             QString::number(reason) + QLatin1String("::") + message);
}

void TestLogbookEvents::stopIcons_data()
{
    // markerIcon is expected from getIconForReason(true) and plainIcon from
    // getIconForReason(false). They differ only for the breakpoint and tracepoint rows, where the
    // plain form is standard icon 1, 11 wide.
    QTest::addColumn<int>("reason");
    QTest::addColumn<int>("markerIcon");
    QTest::addColumn<int>("plainIcon");
    // A standard icon's width is 10 plus its number; 0 stands for the
    // marker picture, -1 for the memory picture.
    QTest::newRow("none") << 0 << 11 << 11;
    QTest::newRow("default breakpoint") << 2 << 0 << 11;
    QTest::newRow("memory") << 4 << -1 << -1;
    QTest::newRow("signal") << 5 << 12 << 12;
    QTest::newRow("fatal") << 6 << 13 << 13;
    QTest::newRow("plugin") << 8 << 12 << 12;
    QTest::newRow("tracepoint") << 12 << 0 << 11;
    QTest::newRow("insert failed") << 14 << 12 << 12;
    QTest::newRow("unknown") << -1 << 11 << 11;
}

void TestLogbookEvents::stopIcons()
{
    QFETCH(int, reason);
    QFETCH(int, markerIcon);
    QFETCH(int, plainIcon);
    LogStop stop(QStringLiteral("s"), ranks("0"));
    stop.setStopReason(LogStop::StopReason(reason));
    // Returns a bool instead of checking by itself, because QVERIFY leaves the function it stands
    // in and would only leave the lambda. The codes 0 and -1 cannot be mistaken for widths, since
    // the fake icons start at 10.
    const auto check = [&](const QPixmap &icon, int expected, const QString &marker) {
        if (expected == -1)
            return icon.toImage() == QPixmap(memory_xpm).toImage();
        if (expected == 0)
            return icon.toImage() == QPixmap(marker).toImage();
        return icon.width() == expected;
    };
    const QString marker = reason == 12 ? QStringLiteral(":/codedoc/tracepoint.xpm")
                                        : QStringLiteral(":/codedoc/breakpoint.xpm");
    QVERIFY(check(stop.getIconForReason(true), markerIcon, marker));
    QVERIFY(check(stop.getIconForReason(false), plainIcon, marker));
    // The icon that setStopReason gives the stop is the marker form.
    QVERIFY(check(stop.icon(), markerIcon, marker));
}

// "other" and "snapshot" keep the icon the stop had.
void TestLogbookEvents::stopReasonNames()
{
    LogStop stop(QStringLiteral("s"), ranks("0"));
    stop.setStopReason(LogStop::FatalSignal);
    QCOMPARE(stop.icon().width(), 13);
    stop.setStopReason(LogStop::Snapshot);
    QCOMPARE(stop.icon().width(), 13);
    stop.setStopReason(LogStop::Other);
    QCOMPARE(stop.icon().width(), 13);
    // The reason itself does change, even though the icon stays at 13.
    QCOMPARE(stop.stopReason(), LogStop::Other);

    QCOMPARE(LogStop::reasonName(LogStop::NoReason), QString());
    QCOMPARE(LogStop::reasonName(LogStop::CudaKernelLaunch), QStringLiteral("cuda-kernel-launch"));
    QCOMPARE(LogStop::reasonName(LogStop::UnknownReason), QString());
    QCOMPARE(LogStop::reasonFromName(QStringLiteral("fatal-signal")), LogStop::FatalSignal);
    // NoReason and UnknownReason both have an empty name, so an empty name can lead back to only
    // one of them, NoReason. A name that is not recognised gives UnknownReason instead.
    QCOMPARE(LogStop::reasonFromName(QString()), LogStop::NoReason);
    QCOMPARE(LogStop::reasonFromName(QStringLiteral("nap")), LogStop::UnknownReason);
}

void TestLogbookEvents::snapshotTables_data()
{
    // The tag is a name without spaces, the caption is the text for people: type 2 is
    // "CurrentStack" and "Current Stack". Numbers on either side of the table, 6 and -1, fall back
    // to "Unknown" in both.
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("caption");
    QTest::newRow("0") << 0 << "Unknown" << "Unknown";
    QTest::newRow("1") << 1 << "Stacks" << "Stacks";
    QTest::newRow("2") << 2 << "CurrentStack" << "Current Stack";
    QTest::newRow("3") << 3 << "Locals" << "Locals";
    QTest::newRow("4") << 4 << "Evaluate" << "Evaluate";
    QTest::newRow("5") << 5 << "VariablesForStacks" << "Variables for Stacks";
    QTest::newRow("outside") << 6 << "Unknown" << "Unknown";
    QTest::newRow("negative") << -1 << "Unknown" << "Unknown";
}

void TestLogbookEvents::snapshotTables()
{
    QFETCH(int, type);
    QFETCH(QString, tag);
    QFETCH(QString, caption);
    QCOMPARE(LogData::getTagNameForType(LogData::Type(type)), tag);
    QCOMPARE(LogData::toI18Nstring(LogData::Type(type)), caption);
    QCOMPARE(LogData(LogData::Type(type), {}).caption(), caption);
    QCOMPARE(LogData::TAG_DIFFER, QStringLiteral("EQUAL"));
    QCOMPARE(LogData::TAG_CHANGED, QStringLiteral("CHANGED"));
    QCOMPARE(LOG_RANK_AND_THREAD, QStringLiteral("_internal_rank_and_thread_"));
    const std::unique_ptr<LogData> blank(LogData::empty());
    QCOMPARE(blank->type(), LogData::Unknown);
    // The blank snapshot holds an invalid variant, which is not the same as an empty map.
    QVERIFY(!blank->data().isValid());
    QVERIFY(blank->ranks().isEmpty());
}

void TestLogbookEvents::printable_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("decoded");
    QTest::addColumn<QString>("expected");
    // The bytes alone would not print as text, so this row shows that decoded text is preferred
    // whenever there is some.
    QTest::newRow("decoded wins") << QByteArray("\xff\x01", 2) << "é" << "é";
    // The safe form holds no zero byte: it reads through to the end.
    QTest::newRow("a zero byte") << QByteArray("ab\0cd", 5) << "" << "ab?cd";
    // The bytes above 127 each become a question mark, while the line break is kept.
    QTest::newRow("bytes beyond ASCII") << QByteArray("\xe9t\xe9\n") << "" << "?t?\n";
    QTest::newRow("plain bytes") << QByteArray("line\n") << "" << "line\n";
    QTest::newRow("nothing") << QByteArray() << "" << "";
}

void TestLogbookEvents::printable()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, decoded);
    QFETCH(QString, expected);
    const LogRawOutput output(ranks("0"), QStringLiteral("program"), QStringLiteral("output"),
                              data, decoded);
    QCOMPARE(output.asciiData(), OutputResponse::toLatin1Safe(data));
    // With an empty decoded text the printable form falls back to the safe form of the bytes, as
    // in "ab?cd" above.
    QCOMPARE(output.printable(), expected);
    QVERIFY(LogRawOutput().data().isEmpty());
    QVERIFY(LogRawOutput().printable().isEmpty());

    const OutputLine line{ranks("2-3"), QStringLiteral("error"), QStringLiteral("x\n")};
    // LogOutput is given no ranks of its own and takes those of its line.
    QCOMPARE(LogOutput(QStringLiteral("p"), line).ranks(), ranks("2-3"));
}

void TestLogbookEvents::rawOutputKeepsNoSpareRoom_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("decoded");
    QString roomy = QStringLiteral("iteration 7: residual 0.5\n");
    // The text has 26 characters and room for 400. Qt shares string buffers between copies, so
    // that spare room reaches the test with the row.
    roomy.reserve(400);
    QByteArray roomyBytes = "line\n";
    roomyBytes.reserve(400);
    // An encoder has to allow for more bytes than it may end up writing, so the result of toUtf8
    // can carry spare room without any reserve call.
    QTest::newRow("encoder reserve")
        << QStringLiteral("r\u00e9sidu 0.5\n").toUtf8() << QStringLiteral("r\u00e9sidu 0.5\n");
    QTest::newRow("reserved") << roomyBytes << roomy;
    QTest::newRow("tight") << QByteArray("ab\0cd", 5) << QString();
    QTest::newRow("nothing") << QByteArray() << QString();
    // fromRawData does not copy, so the array has to outlive this function: the rows are read
    // after it has returned. Static storage gives it that.
    static const QChar rawText[] = {QLatin1Char('r'), QLatin1Char('a'), QLatin1Char('w')};
    QTest::newRow("raw data") << QByteArray::fromRawData("raw\n", 4)
                              << QString::fromRawData(rawText, 3);
}

// Copies of a long text's buffer drop its spare room; the bytes and the
// text stay as given.
void TestLogbookEvents::rawOutputKeepsNoSpareRoom()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, decoded);
    const LogRawOutput output(ranks("0"), QStringLiteral("program"), QStringLiteral("output"),
                              data, decoded);
    QCOMPARE(output.data(), data);
    // Qt's comparison treats a null and an empty value as equal, so whether null stayed null needs
    // a check of its own, here and for the text.
    QCOMPARE(output.data().isNull(), data.isNull());
    QCOMPARE(output.decodedData(), decoded);
    QCOMPARE(output.decodedData().isNull(), decoded.isNull());
    // The bound leaves 16 units for rounding by the allocation. For the reserved row that means at
    // most 21 for its 5 bytes, far below the 400 it came with.
    QVERIFY(output.data().capacity() <= output.data().size() + 16);
    QVERIFY(output.decodedData().capacity() <= output.decodedData().size() + 16);
    const std::unique_ptr<LogbookEvent> kept(output.clone());
    QCOMPARE(static_cast<const LogRawOutput *>(kept.get())->data(), data);
    QCOMPARE(static_cast<const LogRawOutput *>(kept.get())->decodedData(), decoded);
}

// A report made by the default constructor (the file reader's start) has
// its counts and limits at 0.
void TestLogbookEvents::defaultLeaksHoldZeros()
{
    // Made without any argument, so a number that had no initial value would hold whatever was in
    // memory.
    const LogLeaks leaks;
    QCOMPARE(leaks.totalNumProcs(), 0);
    QCOMPARE(leaks.rankLimit(), 0);
    QCOMPARE(leaks.locationLimit(), 0);
    QCOMPARE(leaks.traceLimit(), 0);
    QVERIFY(leaks.getAllocationList().isEmpty());
    QVERIFY(leaks.getCsv().isEmpty());
    QVERIFY(leaks.ranks().isEmpty());
}

void TestLogbookEvents::tracepointsCopiesOwnTheirAnswer()
{
    auto event = std::make_unique<LogTracepoints>(twoHits);
    QVERIFY(event->tracepoints());
    QCOMPARE(event->tracepoints()->lineCount(), 2);
    QVERIFY(event->ranks().isEmpty());
    std::unique_ptr<LogbookEvent> copy(event->clone());
    auto *hits = static_cast<LogTracepoints *>(copy.get());
    // The addresses must differ while the text is equal: the copy has an answer of its own, not a
    // share in the original's.
    QVERIFY(hits->tracepoints() != event->tracepoints());
    QCOMPARE(hits->tracepoints()->toString(), event->tracepoints()->toString());
    LogTracepoints assigned;
    QVERIFY(!assigned.tracepoints());
    // Assigns to an event that had no answer until now, so the assignment has to make one.
    assigned = *event;
    QVERIFY(assigned.tracepoints() != event->tracepoints());
    // Destroys the original. The reads through the copy that follow would touch freed memory if
    // the two shared an answer.
    event.reset();
    QCOMPARE(hits->tracepoints()->lineCount(), 2);
    QCOMPARE(hits->tracepoints()->lines().at(1)->getNodeIds(), ranks("2"));
    // A copy of an event without an answer has none either.
    const std::unique_ptr<LogbookEvent> empty(LogTracepoints().clone());
    QVERIFY(!static_cast<LogTracepoints *>(empty.get())->tracepoints());
    // Text that is no answer gives an answer without hits.
    QCOMPARE(LogTracepoints(QStringLiteral("<not")).tracepoints()->lineCount(), 0);
}

// An event merges into a log straight from its text until its answer is
// read, and a copy taken before then reads the same answer.
void TestLogbookEvents::tracepointsMergeAsTheirAnswer()
{
    // Two hits have the same id and seq on different nodes and one has another id, so the three
    // hits come to two lines per merge.
    const QString text = QStringLiteral(
        "<response name=\"tracepoints\">"
        "<tracepoint nodes=\"0-1\" id=\"1\" seq=\"1\" time_last_updated=\"5\"/>"
        "<tracepoint nodes=\"2\" id=\"1\" seq=\"1\" time_last_updated=\"6\"/>"
        "<tracepoint nodes=\"3\" id=\"2\" seq=\"1\" time_last_updated=\"7\"/>"
        "</response>");
    const LogTracepoints unread(text);
    // Taken while the text is still unread; its answer is first asked for at the end of the test,
    // after the original has been merged.
    const LogTracepoints copy(unread);
    LogTracepoints read(text);
    // Asking for the answer is what makes this event the one already read. Nothing asks unread for
    // its answer, so the two take different ways through mergeInto.
    QVERIFY(read.tracepoints());
    QVERIFY(unread.hasAnswer());
    QVERIFY(!LogTracepoints().hasAnswer());

    TracepointsResponse fromText;
    TracepointsResponse fromAnswer;
    QSet<int> changedFromText;
    QSet<int> changedFromAnswer;
    // Two rounds, so that the merge is tried into an empty log and into one that already has
    // lines.
    for (int round = 0; round < 2; ++round) {
        unread.mergeInto(fromText, changedFromText, true);
        read.mergeInto(fromAnswer, changedFromAnswer, true);
    }
    // The second round's hits come after the first's.
    QCOMPARE(fromText.lineCount(), 4);
    QCOMPARE(fromText.toString(), fromAnswer.toString());
    QCOMPARE(changedFromText, changedFromAnswer);
    QCOMPARE(copy.tracepoints()->toString(), read.tracepoints()->toString());

    // A hit without a time is dated when its answer came, read when it may.
    const LogTracepoints late(QStringLiteral(
        "<response name=\"tracepoints\"><tracepoint nodes=\"0\" id=\"1\" seq=\"1\"/></response>"));
    // Noted after the event was made and before its answer is read. With the pause of 20 ms, a hit
    // dated at reading would lie later than this moment and fail the check.
    const QDateTime came = QDateTime::currentDateTimeUtc();
    QTest::qSleep(20);
    QVERIFY(late.tracepoints()->lines().at(0)->timeLastUpdated() <= came);
}

// The tests create pixmaps, which need a GUI application to exist. The moc file is included below
// because the class with Q_OBJECT is defined in this source file and not in a header.
GUI_APPLICATION_TEST_MAIN(TestLogbookEvents)
#include "tst_logbookevents.moc"
