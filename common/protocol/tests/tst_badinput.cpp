/*
 * Feeds cut, mistyped, oversized and deeply nested texts to the readers of answers, commands and
 * type descriptions, and checks that they end in a defined result. initTestCase registers the
 * debugger answers and fills m_samples with valid texts, which the first test then cuts at each
 * length. The hostile rows go through the factory and are judged by outcomeOf, by the name of the
 * answer and by a fragment of the captured log. The last test checks that a refused merge changes
 * neither node ids nor counts.
 */
#include "common/protocol/arraydefinition.h"
#include "common/protocol/arraydefinitionresponse.h"
#include "common/protocol/arrayresponse.h"
#include "common/protocol/blockresponse.h"
#include "common/protocol/command.h"
#include "common/protocol/connectionestablishedresponse.h"
#include "common/protocol/exception.h"
#include "common/protocol/initstartedresponse.h"
#include "common/protocol/initsucceededresponse.h"
#include "common/protocol/progressresponse.h"
#include "common/protocol/responsefactory.h"
#include "common/protocol/simplecommand.h"
#include "common/protocol/simpleresponse.h"
#include "debugger/responses/breakpointaddedresponse.h"
#include "debugger/responses/conditionaddedresponse.h"
#include "debugger/responses/registerresponses.h"
#include "testsupport.h"

#include <QDomDocument>
#include <QScopedPointer>
#include <QtTest>

namespace {

// What the factory makes of a text.
enum Outcome {
    Read, // an answer, read
    ReadError, // an answer marked null
    NoAnswer, // none
};

// Only looks at the answer; the caller keeps ownership. The pointer is tested first, since
// isNull() can only be asked of an object that exists.
Outcome outcomeOf(const Response *response)
{
    if (!response)
        return NoAnswer;
    return response->isNull() ? ReadError : Read;
}

// A document type whose entities expand to elements nested 100,000 deep,
// in an answer of about 8 KB.
QString entityExpansion(const QString &name)
{
    // The first two arguments are 1000 opening and 1000 closing tags, and the body refers to each
    // entity 100 times: 1000 * 100 gives the 100,000 levels. The text stays small because the tags
    // take 3000 + 4000 characters and the references only 300 + 300.
    return QStringLiteral("<!DOCTYPE response [\n<!ENTITY o \"%1\">\n<!ENTITY c \"%2\">\n]>\n"
                          "<response name=\"%3\" uid=\"3\">%4%5</response>\n")
            .arg(QStringLiteral("<a>").repeated(1000), QStringLiteral("</a>").repeated(1000), name,
                 QStringLiteral("&o;").repeated(100), QStringLiteral("&c;").repeated(100));
}

// An array answer with one block from..to holding one run without values
// of `count` elements over the whole box.
QString emptyRun(const QString &from, const QString &to, const QString &count)
{
    // The corners are used twice, for the block and for its run, so the run covers the whole box
    // whatever the row asks for. The count goes in as text, so it is not bound to the range of an
    // int.
    return QStringLiteral("<response name=\"array\"><block from=\"%1\" to=\"%2\">"
                          "<e s=\"%1\" e=\"%2\" b=\"%3\"/></block></response>")
            .arg(from, to, count);
}

} // namespace

// Whatever a back end sends, reading it never crashes: truncated texts,
// wrong types and hostile counts give a null answer or an answer marked
// null, and a refused merge leaves the answers as they were.
class TestBadInput : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls initTestCase once before the other slots. A slot ending in _data fills the
    // table for the test of the same name, which then runs once for each row.
    void initTestCase();
    void truncatedAnswers_data();
    void truncatedAnswers();
    void hostileAnswers_data();
    void hostileAnswers();
    void deeplyNestedAnswers_data();
    void deeplyNestedAnswers();
    void truncatedCommands_data();
    void truncatedCommands();
    void truncatedTypeDescriptions();
    void refusedMergesKeepEarlierAnswers();

private:
    // Valid texts, filled by initTestCase and only read afterwards. The rows of truncatedAnswers
    // hold indexes into this list, so it must not be reordered between the data slot and the test.
    QStringList m_samples;
};

// Most samples are written by toString() of the answer classes, so they follow the writers when
// the format changes; the last two are literals. Each one must be readable as it stands, because
// truncatedAnswers reads it whole before cutting it.
void TestBadInput::initTestCase()
{
    registerDebuggerResponses();
    InitSucceededResponse init;
    init.addProcessInfo(QStringLiteral("0.1"), {QStringLiteral("n1")}, 10, 0, QStringLiteral("x"),
                        QStringLiteral("/a"));
    init.addProctablePair(0, QStringLiteral("n1"), 10, QStringLiteral("/a"));
    init.setLanguage(LanguageC);
    init.setNumOpenMPThreads(TypesafeIndex<ThreadIndexTag>(4));
    // With a nested error, written after the content as the reader expects.
    QString initText = init.toString();
    const Exception nested(5, QStringLiteral("m"), nullptr, "f.cpp", 3);
    // The search runs from the end, so the error lands just before the closing tag of the outer
    // answer, even if the content has closing tags of its own.
    initText.insert(initText.lastIndexOf(QStringLiteral("</response>")), nested.toString());
    m_samples.append(initText);

    BreakpointAddedResponse added(QStringLiteral("breakpoint added"));
    added.setContent(1, true, false, QStringLiteral("e"));
    auto *condition = new ConditionAddedResponse;
    condition->setContent(1, 1, QString());
    added.setCondition(condition);
    m_samples.append(added.toString());

    ArrayResponse array;
    array.setOriginSubscript({0, 0});
    array.setExtents({2, 2});
    array.setVisible({CompactSet<int>(0), CompactSet<int>(1)});
    // The block covers the 2 by 2 box from {0, 0} to {1, 1} with two kinds of run: the first row
    // brings its values as the text "1,2", the second passes the number 2 in place of values.
    ArrayBlock block(0, {0, 0}, {1, 1});
    block.addElements({0, 0}, {0, 1}, QStringLiteral("1,2"), false);
    block.addElements({1, 0}, {1, 1}, 2, false);
    array.addBlock(block);
    m_samples.append(array.toString());

    InitStartedResponse started;
    started.setTargetPid(7);
    started.setStarterLaunchEnvironment({QStringLiteral("A=1")});
    m_samples.append(started.toString());

    ConnectionEstablishedResponse connected(QStringLiteral("connection established"));
    connected.addConnection(QStringLiteral("0.1"), {QStringLiteral("h")}, 2, QString());
    m_samples.append(connected.toString());

    ProgressResponse progress;
    progress.setContent(QStringLiteral("loading"), 0.5f);
    m_samples.append(progress.toString());

    BlockResponse memory;
    memory.setData(QByteArray("\x01\x02", 2));
    m_samples.append(memory.toString());

    ArrayDefinitionResponse definition;
    definition.setContent(ArrayDefinition(QStringLiteral("int [2][3]")));
    m_samples.append(definition.toString());

    // Answers nested three deep, with a parameter after the innermost one, so that cuts also fall
    // between closing tags of different levels.
    m_samples.append(QStringLiteral("<response name=\"threads\" uid=\"2\"><response name=\"thread\">"
                                    "<response name=\"stack\"/><parameter name=\"p\"><item>1</item></parameter>"
                                    "</response></response>"));
    // All content is in attributes and the tag closes itself, so each cut falls inside this single
    // tag.
    m_samples.append(QStringLiteral("<response name=\"success\" success=\"yes\" error=\"e\"/>"));
}

// Makes one row for each sample, titled with the name of the answer. The row carries just the
// index; the text stays in m_samples.
void TestBadInput::truncatedAnswers_data()
{
    QTest::addColumn<int>("sample");
    for (int i = 0; i < m_samples.size(); ++i)
        QTest::newRow(qPrintable(SimpleResponse(m_samples.at(i)).getResponseName())) << i;
}

// The whole text has to be read first. Without that check, a sample that could not be read at all
// would pass at each cut and prove nothing.
void TestBadInput::truncatedAnswers()
{
    QFETCH(int, sample);
    const QString text = m_samples.at(sample);
    LogCapture log;
    {
        // The scoped pointer deletes the answer also when a check fails, since a failing QVERIFY
        // returns from the function at once.
        QScopedPointer<Response> whole(ResponseFactory::getFactory()->createResponse(text));
        QVERIFY(whole);
        QVERIFY(!whole->isNull());
    }
    // A cut text gives no answer, or one marked null.
    for (int length = 0; length < text.trimmed().size(); ++length) {
        // The loop ends at the trimmed size because a text may close with a line feed: a cut that
        // loses only this would still be a whole answer. Length 0, the empty text, is included.
        QScopedPointer<Response> r(ResponseFactory::getFactory()->createResponse(text.left(length)));
        QVERIFY2(!r || r->isNull(), qPrintable(text.left(length)));
    }
}

// Each row gives a text, the expected Outcome, the expected name and a fragment of the log. The
// name is left null where no answer is expected, and an empty fragment means that the log is not
// looked at. Outcome travels as an int, so it needs no declaration as a Qt metatype.
void TestBadInput::hostileAnswers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("name"); // of the answer made
    QTest::addColumn<QString>("logged"); // part of a message said, when not empty

    // The run claims 2147483647 elements, but its own box from 0 to 0 holds one and the block
    // holds ten.
    QTest::newRow("huge empty-run count")
            << "<response name=\"array\"><block from=\"0\" to=\"9\"><e s=\"0\" e=\"0\" b=\"2147483647\"/></block>"
               "</response>"
            << int(ReadError) << "array" << QString();
    // The origin names a single dimension. A reader that grew a list up to this index would ask
    // for about two thousand million entries.
    QTest::newRow("huge visible index")
            << "<response name=\"array\" origin=\"0\"><visible index=\"2147483647\">0</visible></response>"
            << int(ReadError) << "array" << QString();
    // The attribute announces 2147483647 dimensions while the element that should list them is
    // empty.
    QTest::newRow("huge dimension count")
            << "<response name=\"array definition\" dimensions=\"2147483647\" valid=\"1\"><dimensions/></response>"
            << int(ReadError) << "array definition" << QString();
    // A very wide set is not an error: it is written as one range, and the answer is read.
    QTest::newRow("huge rank set") << "<response name=\"ack\" nodes=\"0-2147483646\"/>" << int(Read) << "ack"
                                   << QString();
    // Neither the reversed range nor the item that is no number spoils the answer. The set that
    // results is not checked here, only the outcome and the name.
    QTest::newRow("reversed rank range") << "<response name=\"ack\" nodes=\"9-3,x\"/>" << int(Read) << "ack"
                                         << QString();
    // A value that does not fit its type, such as a pid of "abc", is treated more mildly than an
    // impossible count: the answer still counts as read.
    QTest::newRow("wrong parameter types")
            << "<response name=\"init succeeded\"><process pid=\"abc\" rank=\"-\"/>"
               "<parameter name=\"cuda version\" type=\"QString\">11</parameter>"
               "<parameter name=\"hidden\" type=\"int\">yes</parameter></response>"
            << int(Read) << "init succeeded" << QString();
    // There is no trace parameter, and the index of the item is not a number. The answer exists
    // and keeps its name, but is marked null and the refusal is logged.
    QTest::newRow("exception without trace")
            << "<response name=\"exception\"><parameter name=\"messages\" type=\"QStringList\">"
               "<item index=\"x\">m</item></parameter></response>"
            << int(ReadError) << "exception" << "Received invalid message";
    // The parameter holds an exception where a condition belongs. This does not mark the outer
    // answer null.
    QTest::newRow("nested answer of the wrong kind")
            << "<response name=\"breakpoint added\"><parameter name=\"id\" type=\"int\">1</parameter>"
               "<parameter name=\"success\" type=\"bool\">yes</parameter>"
               "<parameter name=\"condition\" type=\"condition\"><response name=\"exception\"/></parameter>"
               "</response>"
            << int(Read) << "breakpoint added" << QString();
    // A child that cannot be made leaves the outer answer readable, so the log is the only place
    // where the test can see the failure.
    QTest::newRow("nested unknown answer")
            << "<response name=\"stop\"><response name=\"nosuch\"><response name=\"nosuch\"/></response></response>"
            << int(Read) << "stop" << "Could not create response for \"nosuch\"";
    // The 2000 inner answers and the outer one need 2001 closing tags. Here the nested elements
    // are themselves answers, unlike the plain elements of deeplyNestedAnswers.
    QTest::newRow("deep nesting")
            << QString(QStringLiteral("<response name=\"threads\">")
                       + QString(QStringLiteral("<response name=\"thread\">")).repeated(2000)
                       + QString(QStringLiteral("</response>")).repeated(2001))
            << int(Read) << "threads" << QString();
    QTest::newRow("unknown name") << "<response name=\"no such answer\"/>" << int(NoAnswer) << QString()
                                  << "unrecognised xml response name";
    QTest::newRow("not XML") << "\x01\x02<<<>>>" << int(NoAnswer) << QString() << "unrecognised xml response name";
    // XML allows one root element only, so no answer is made although the first element would be
    // valid alone.
    QTest::newRow("two roots") << "<response name=\"status\"/><response name=\"status\"/>" << int(NoAnswer)
                               << QString() << "Received invalid message";

    // Entities declared by the answer itself are never expanded, on any route.
    QTest::newRow("entity expansion depth") << entityExpansion(QStringLiteral("ack")) << int(ReadError) << "ack"
                                            << "internal subset";
    // The same declarations end differently by answer name: "ack" gives an answer marked null,
    // "status" gives no answer at all, and "output" again one marked null.
    QTest::newRow("entity expansion depth, streamed parser")
            << entityExpansion(QStringLiteral("status")) << int(NoAnswer) << QString() << "Received invalid message";
    QTest::newRow("entity expansion depth, stream reader")
            << entityExpansion(QStringLiteral("output")) << int(ReadError) << "output" << QString();
    // If the declared default were applied, the answer would carry a uid of 7 that its start tag
    // does not show.
    QTest::newRow("attribute default of an internal subset")
            << "<!DOCTYPE response [<!ATTLIST response uid CDATA \"7\">]><response name=\"status\"/>"
            << int(NoAnswer) << QString() << "Received invalid message";
    // A document type that only points to a file is accepted, and the file must not be opened:
    // /dev/zero never ends, so reading it would not finish.
    QTest::newRow("document type without internal subset")
            << "<!DOCTYPE response SYSTEM \"/dev/zero\"><response name=\"ack\" uid=\"3\"/>" << int(Read) << "ack"
            << QString();
    // The depth QDom would build is the parsed one, whatever stops the
    // streaming parser on the way.
    QTest::newRow("deep nesting after a control character")
            << QString(QStringLiteral("<response name=\"ack\">") + QChar(1)
                       + QStringLiteral("<a>").repeated(200000) + QStringLiteral("</a>").repeated(200000)
                       + QStringLiteral("</response>"))
            << int(ReadError) << "ack" << "nested more than";
    // Character 12 is a form feed, which XML 1.0 does not allow in a document. The exception is
    // read all the same.
    QTest::newRow("control character in a DOM answer")
            << QString(QStringLiteral("<response name=\"exception\">"
                                      "<parameter name=\"messages\" type=\"QStringList\">"
                                      "<item index=\"0\" type=\"QString\">form")
                       + QChar(12)
                       + QStringLiteral("feed</item></parameter>"
                                        "<parameter name=\"trace\" type=\"QString\">5</parameter></response>"))
            << int(Read) << "exception" << QString();

    // Routing and reading agree on the name, or the answer is refused.
    QTest::newRow("duplicate name attribute") << "<response name=\"modules\" name=\"block\"/>" << int(ReadError)
                                              << "modules" << "redefined";
    // On this route a doubled name gives no answer at all, where the rows before and after expect
    // one marked null.
    QTest::newRow("duplicate name attribute, streamed parser")
            << "<response name=\"status\" name=\"stop\"/>" << int(NoAnswer) << QString() << "Received invalid message";
    QTest::newRow("duplicate name attribute, stream reader")
            << "<response name=\"array\" name=\"block\"/>" << int(ReadError) << "array" << QString();
    // The doubled attribute sits on a parameter instead of the root, so looking at the start tag
    // alone would miss it. Depending on which name counts, the value 5 would be the trace or the
    // messages.
    QTest::newRow("duplicate attribute of a nested element")
            << "<response name=\"exception\"><parameter name=\"trace\" name=\"messages\" type=\"QString\">5"
               "</parameter></response>"
            << int(ReadError) << "exception" << "redefined";
    // The value of command contains the text name="ack" ahead of the real attribute. Routing picks
    // "ack", the parsed element says "exception", and the disagreement marks the answer null under
    // its parsed name.
    QTest::newRow("name in a quoted attribute") << "<response command=' name=\"ack\"' name=\"exception\"/>"
                                                << int(ReadError) << "exception" << "Routed as \"ack\"";
    QTest::newRow("name in a quoted attribute, streamed parser")
            << "<response command=' name=\"status\"' name=\"stop\"/>" << int(NoAnswer) << QString()
            << "Routed as \"status\"";
    // The name agrees this time, but rns is "kiv" inside the quoted text and "lum" as a real
    // attribute. One such difference is enough to refuse the answer.
    QTest::newRow("namespace in a quoted attribute")
            << "<response command=' rns=\"kiv\"' rns=\"lum\" name=\"ack\"/>" << int(ReadError) << "ack"
            << "Routed as \"ack\" (\"kiv\")";
    // The response tag is found although it is not the root, so an answer object is made, but it
    // is marked null because the root is x.
    QTest::newRow("answer inside another element") << "<x><response name=\"ack\"/></x>" << int(ReadError) << "ack"
                                                   << "the root element is not a response";

    // Runs without values: no more than the box holds, nor than a list can.
    const QString zero = QStringLiteral("0");
    const QString intMax = QStringLiteral("2147483647");
    // Both limits come from the constant, so the rows stay exactly at the edge when it changes.
    const QString limit = QString::number(ArrayElements::maxElements);
    const QString aboveLimit = QString::number(ArrayElements::maxElements + 1);
    QTest::newRow("box of 2^31 elements") << emptyRun(zero, intMax, intMax) << int(ReadError) << "array"
                                          << QString();
    // 65536 * 65536 is 2^32, which becomes 0 in 32-bit unsigned arithmetic. A size kept in 32 bits
    // would take this box for an empty one.
    QTest::newRow("box of 2^32 elements")
            << emptyRun(QStringLiteral("0,0"), QStringLiteral("65535,65535"), intMax) << int(ReadError)
            << "array" << QString();
    // The box is the one of 2^31 elements refused above. With a smaller count it is read, so the
    // count decides and not the size of the box; one element more is refused again.
    QTest::newRow("run at the limit") << emptyRun(zero, intMax, limit) << int(Read) << "array" << QString();
    QTest::newRow("run above the limit") << emptyRun(zero, intMax, aboveLimit) << int(ReadError) << "array"
                                         << QString();
}

// Compares the outcome first, since name and text can only be asked of an answer that exists. An
// answer marked null must still know its name and write a text that is not empty.
void TestBadInput::hostileAnswers()
{
    QFETCH(QString, text);
    QFETCH(int, outcome);
    QFETCH(QString, name);
    QFETCH(QString, logged);
    // Has to exist before the text is read, so that the messages said on the way are there to be
    // searched afterwards.
    LogCapture log;
    QScopedPointer<Response> r(ResponseFactory::getFactory()->createResponse(text));
    QCOMPARE(int(outcomeOf(r.data())), outcome);
    if (r) {
        QCOMPARE(r->getResponseName(), name);
        QVERIFY(!r->toString().isEmpty());
    }
    // One message containing the fragment is enough. If there is none, the failure prints all the
    // messages that were caught.
    if (!logged.isEmpty())
        QVERIFY2(!log.messages().filter(logged).isEmpty(), qPrintable(log.messages().join(QLatin1Char('\n'))));
}

// The depth counts the elements inside the root. The rows stay well away from the limit on both
// sides, 900 below and 200000 above, so they do not depend on its exact value.
void TestBadInput::deeplyNestedAnswers_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("depth");
    QTest::addColumn<bool>("readable");

    // Within the limit the content is read as usual.
    QTest::newRow("ack, 900 levels") << "ack" << 900 << true;
    // Far beyond it the tree is never built: the answer is marked null.
    QTest::newRow("ack") << "ack" << 200000 << false;
    QTest::newRow("exception") << "exception" << 200000 << false;
    QTest::newRow("init succeeded") << "init succeeded" << 200000 << false;
    QTest::newRow("progress") << "progress" << 200000 << false;
    // The streaming routes keep their own stack of handlers.
    QTest::newRow("status, streamed") << "status" << 200000 << true;
    QTest::newRow("output, streamed") << "output" << 200000 << true;
}

// A hostile back end nests elements until a recursive reader runs out of
// stack.
void TestBadInput::deeplyNestedAnswers()
{
    QFETCH(QString, name);
    QFETCH(int, depth);
    QFETCH(bool, readable);
    // The tags balance, so the nesting alone can cause a refusal. At 200000 levels, with 3 + 4
    // characters for each, the text has about 1.4 million characters.
    const QString text = QStringLiteral("<response name=\"%1\" uid=\"3\">").arg(name)
            + QStringLiteral("<a>").repeated(depth) + QStringLiteral("</a>").repeated(depth)
            + QStringLiteral("</response>");
    LogCapture log;
    QScopedPointer<Response> r(ResponseFactory::getFactory()->createResponse(text));
    QVERIFY(r);
    QCOMPARE(r->isNull(), !readable);
    // The start tag says uid 3, but an answer marked null reports -1 instead of passing it on.
    QCOMPARE(r->getCommandUid(), readable ? 3 : -1);
    if (!readable)
        QVERIFY(!log.messages().filter(QStringLiteral("nested more than")).isEmpty());
}

// The texts come from Command itself, so the cuts are made in what the writer really produces. The
// rows cover nested maps and lists, escaped text, and a command without parameters.
void TestBadInput::truncatedCommands_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");

    Command values(QStringLiteral("evaluate"), QStringLiteral("debugger"));
    values.setTargetNodes(CompactSet<int>(3));
    values.addParameter(QStringLiteral("map"), QVariantMap{{QStringLiteral("a"), 1},
                                                           {QStringLiteral("b"), QStringList{"x", "y"}}});
    values.addParameter(QStringLiteral("list"), QVariantList{1, QStringLiteral("s")});
    // fromValue keeps the exact type QList<qulonglong>, which is written differently from the
    // QVariantList above.
    values.addParameter(QStringLiteral("numbers"), QVariant::fromValue(QList<qulonglong>{1, 2}));
    QTest::newRow("parameters of every kind") << values.toString() << "evaluate";

    Command broadcast(QStringLiteral("step over"), QStringLiteral("debugger"));
    broadcast.setBroadcast(true);
    broadcast.addEscapedParameter(QStringLiteral("expression"), QStringLiteral("a<b && \"c\" > 'd'"));
    QTest::newRow("broadcast, escaped text") << broadcast.toString() << "step over";

    Command bare(QStringLiteral("status"), QStringLiteral("debugger"));
    bare.setSourcePath(QStringLiteral("0.1"));
    QTest::newRow("no parameters") << bare.toString() << "status";
}

// Every cut of a command text: the DOM reader reads the whole text only, and
// the quick look finds the name once the start tag is complete.
void TestBadInput::truncatedCommands()
{
    QFETCH(QString, text);
    QFETCH(QString, name);
    // The text may end in a line feed after the element. Cuts from this length on hold the
    // complete element and must be read.
    const int whole = text.trimmed().size();
    // Names and targets in the rows contain no such character, so the first one found ends the
    // start tag, even where the escaped text of a parameter comes later.
    const int startTagEnd = text.indexOf(QLatin1Char('>'));
    QVERIFY(startTagEnd > 0);
    LogCapture log;
    for (int length = 0; length <= text.size(); ++length) {
        const QString part = text.left(length);
        QDomDocument doc;
        QCOMPARE(doc.setContent(part), length >= whole);
        if (length >= whole) {
            const Command read(doc.documentElement());
            QVERIFY(read.isValid());
            QCOMPARE(read.getName(), name);
            QCOMPARE(read.getTarget(), QStringLiteral("debugger"));
        }
        const SimpleCommand simple(part);
        // The index counts from 0, so the closing character is only included when length is
        // greater than startTagEnd; at equal length it is still missing.
        QCOMPARE(simple.isValid(), length > startTagEnd);
        QCOMPARE(simple.getCommandName(), length > startTagEnd ? name : QString());
        // Needs its own check, because QCOMPARE takes a null and an empty QString for equal.
        QCOMPARE(simple.getCommandName().isNull(), length <= startTagEnd);
    }
}

// Reads each cut, from the empty text to the whole one, by the constructor and by
// parseArrayDefinition. No cut has a prescribed result; the two must agree on whether it is valid,
// and the number of dimensions must stay within maxDimensions.
void TestBadInput::truncatedTypeDescriptions()
{
    const QStringList types = {QStringLiteral("type = integer(kind=4) (1:10,0:*)[2,*]"),
                               QStringLiteral("type = struct S [10][20]"), QStringLiteral("type = double ***"),
                               QStringLiteral("type = real (10,0:3)")};
    for (const QString &type : types) {
        for (int length = 0; length <= type.size(); ++length) {
            const ArrayDefinition d(type.left(length));
            QVERIFY(d.dimensionCount() <= unsigned(ArrayDefinition::maxDimensions));
            // The temporary byte array lives until the end of this statement, so the pointer into
            // it holds for the whole call. A null result stands for a text that was refused.
            QScopedPointer<ArrayDefinition> made(parseArrayDefinition(type.left(length).toLocal8Bit().constData()));
            QCOMPARE(bool(made), d.isValid());
        }
    }
}

// Each pair is of the same kind but differs in content: two executables in the first, the first
// constructor argument in the second. Both merges must return false.
void TestBadInput::refusedMergesKeepEarlierAnswers()
{
    InitSucceededResponse a;
    a.addProcessInfo(QStringLiteral("0.1"), {}, 1, 0, QString(), QStringLiteral("/home/a"));
    a.setExecutable(QStringLiteral("/home/a"));
    a.setNodeId(0);
    InitSucceededResponse b;
    b.addProcessInfo(QStringLiteral("0.2"), {}, 2, 1, QString(), QStringLiteral("/home/b"));
    b.setExecutable(QStringLiteral("/home/b"));
    b.setNodeId(1);
    QVERIFY(!a.merge(nullptr, &b));
    QCOMPARE(a.getCount(), 1);
    // The text "0" shows that node 1 of the other answer was not taken over before the merge was
    // refused.
    QCOMPARE(a.getNodeIds().toPaddedString(0), QStringLiteral("0"));
    QCOMPARE(b.getCount(), 1);

    Exception e1(1, QStringLiteral("m")), e2(2, QStringLiteral("m"));
    e1.setNodeId(0);
    e2.setNodeId(1);
    QVERIFY(!e1.merge(nullptr, &e2));
    QCOMPARE(e1.getNodeIds().toPaddedString(0), QStringLiteral("0"));
    // Answers of another kind are never merged.
    QVERIFY(!e1.merge(nullptr, &a));
    QVERIFY(!a.merge(nullptr, &e1));
    QVERIFY(!a.merge(nullptr, nullptr));
}

// Provides main() with a QCoreApplication, so the test needs no display. The moc file is included
// below because the class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestBadInput)
#include "tst_badinput.moc"
