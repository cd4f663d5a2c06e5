/*
 * Tests the base class of all answers: its envelope of uid, ranks, paths and counts, its two
 * reading routes, merging, cancelling and its XML helpers. Two small answer classes, one read from
 * a token stream and one through a DOM tree, carry a single value each and let the same text go
 * down both routes. Several tests record where the routes differ on purpose, so making them alike
 * would break callers that rely on either. The last test passes answers between threads to
 * exercise the reuse of their memory.
 */
#include "common/protocol/response.h"
#include "testsupport.h"

#include <QDomDocument>
#include <QRegularExpression>
#include <QThread>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <QtTest>

#include <memory>
#include <thread>
#include <vector>

namespace {

// Answers of the two styles with one value of content each.
class StreamAnswer : public Response
{
public:
    StreamAnswer() : Response(QStringLiteral("stream answer")) {}
    // Selects the token route, so fromString ends up in readXml; DomAnswer leaves this alone and
    // is read through readData.
    bool useXmlStreamReader() const override { return true; }
    bool readXml(QXmlStreamReader &reader, QString *) override
    {
        // The attributes belong to the current token and are gone once the reader moves on, so the
        // value is copied out before the end element is sought.
        value = reader.attributes().value(QStringLiteral("value")).toString();
        // The element is consumed even for the value "bad", which gives the tests a way to make a
        // well-formed text fail.
        return readNextEndElement(reader) && value != QLatin1String("bad");
    }
    // Writes an attribute and no element, so the caller must have opened the start tag and written
    // no content yet.
    void writeXml(QXmlStreamWriter &writer) const override
    {
        if (!value.isEmpty())
            writer.writeAttribute(QStringLiteral("value"), value);
    }
    QString value;
};

// The DOM counterpart of the class above. It writes just the name and its own value; the envelope
// has to be added by the base class, which domFormCarriesTheEnvelope checks.
class DomAnswer : public Response
{
public:
    DomAnswer() : Response(QStringLiteral("dom answer")) {}
    // The document is created with new and passes to the caller.
    QDomDocument *toDoc() const override
    {
        auto *doc = new QDomDocument;
        QDomElement root = doc->createElement(QStringLiteral("response"));
        root.setAttribute(QStringLiteral("name"), getResponseName());
        root.setAttribute(QStringLiteral("value"), value);
        doc->appendChild(root);
        return doc;
    }
    bool readData(const QDomElement &element) override
    {
        // The value is stored before it is judged, so a "bad" answer keeps it although the read is
        // reported as failed.
        value = element.attribute(QStringLiteral("value"));
        return value != QLatin1String("bad");
    }
    QString value;
};

// Turns the short rank notation into a set: "2,4-5" holds 2, 4 and 5, and an empty text gives an
// empty set.
CompactSet<int> ranks(const char *text)
{
    CompactSet<int> set;
    set.fromString(QLatin1String(text));
    return set;
}

} // namespace

class TestResponse : public QObject
{
    Q_OBJECT

private slots:
    void freshAnswer();
    void minimalStreamForm();
    void envelopeAttributes_data();
    void envelopeAttributes();
    void domFormCarriesTheEnvelope();
    void moreReadsOnlyYes_data();
    void moreReadsOnlyYes();
    void namespaceOfTheTwoRoutes();
    void nodesAndPathOfTheTwoRoutes();
    void domAnswerThatFailsToRead();
    void malformedText();
    void documentMatchesQDom_data();
    void documentMatchesQDom();
    void streamRouteRejectsOtherElements();
    void mergeCommonFields_data();
    void mergeCommonFields();
    void countsSaturate_data();
    void countsSaturate();
    void nodeIdAtTheIntLimit();
    void cancel();
    void sameSource();
    void spontaneous_data();
    void spontaneous();
    void readNextEndElement();
    void readNextStartElement();
    void initKeepsStrings();
    void ranksOfAnAnswerWithoutRanks();
    void pathsAndTargetApart_data();
    void pathsAndTargetApart();
    void answersFreedOnOtherThreads();
};

// Fixes the defaults that the other tests and the writer build on. A uid of -1 means no command
// was asked.
void TestResponse::freshAnswer()
{
    const Response named(QStringLiteral("x"));
    QVERIFY(named.isNull());
    QCOMPARE(named.getCommandUid(), -1);
    QCOMPARE(named.getTag(), 0);
    QCOMPARE(named.getCount(), 0);
    QVERIFY(!named.hasMore());
    QVERIFY(!named.isMergeAllRequired());
    QVERIFY(!named.isLonglifeInterchange());
    QVERIFY(!named.hasNodeIds());
    QVERIFY(!named.hasTargetPath());
    QVERIFY(named.isMergable());
    // A named answer has an empty namespace that is not null, while the default constructor leaves
    // it null. Comparing strings would not show this, so isNull is asked directly.
    QVERIFY(!named.getResponseNamespace().isNull());
    QVERIFY(named.getResponseNamespace().isEmpty());
    QVERIFY(Response().getResponseNamespace().isNull());
    const Response profiler(QStringLiteral("lum"), QStringLiteral("sample"));
    QCOMPARE(profiler.getResponseNamespace(), QStringLiteral("lum"));
    QCOMPARE(profiler.getResponseName(), QStringLiteral("sample"));
}

// Defaults are left out of the text: no uid for -1, no tag or count for 0, and no rns for an empty
// namespace.
void TestResponse::minimalStreamForm()
{
    QCOMPARE(Response(QStringLiteral("x")).toString(), QStringLiteral("<response name=\"x\"/>\n"));
    QCOMPARE(Response(QStringLiteral("lum"), QStringLiteral("x")).toString(),
             QStringLiteral("<response name=\"x\" rns=\"lum\"/>\n"));
}

// The null target path in the first row must write no attribute, while the empty one in the second
// must write targetpath="".
void TestResponse::envelopeAttributes_data()
{
    QTest::addColumn<QString>("nodes");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("targetPath");
    QTest::addColumn<QString>("expected");

    // The path is set to 0.1 here as well, but ranks and path are not written together and the
    // ranks take precedence.
    QTest::newRow("nodes win over path")
            << "0-3" << "0.1" << QString()
            << "<response name=\"x\" command=\"get\" uid=\"0\" tag=\"4\" nodes=\"0-3\" more=\"yes\" "
               "mergeAllRequired=\"yes\" target=\"t\" count=\"2\"/>\n";
    QTest::newRow("path without nodes")
            << QString() << "0.1" << ""
            << "<response name=\"x\" command=\"get\" uid=\"0\" tag=\"4\" path=\"0.1\" more=\"yes\" "
               "mergeAllRequired=\"yes\" targetpath=\"\" target=\"t\" count=\"2\"/>\n";
}

void TestResponse::envelopeAttributes()
{
    QFETCH(QString, nodes);
    QFETCH(QString, path);
    QFETCH(QString, targetPath);
    QFETCH(QString, expected);

    Response r(QStringLiteral("x"));
    r.setCommandName(QStringLiteral("get"));
    // 0 is a real uid and has to be written; leaving it out is reserved for -1.
    r.setCommandUid(0);
    r.setTag(4);
    // A null text leaves the ranks untouched, so the second row covers an answer that was never
    // given any.
    if (!nodes.isNull())
        r.setNodeIds(ranks(qPrintable(nodes)));
    r.setSourcePath(path);
    r.setMore(true);
    r.setMergeAllRequired(true);
    r.setTargetPath(targetPath);
    r.setTarget(QStringLiteral("t"));
    r.setCount(2);
    QCOMPARE(r.toString(), expected);
}

// A round trip: what toString writes around the content of a DOM answer must come back through
// fromString.
void TestResponse::domFormCarriesTheEnvelope()
{
    DomAnswer a;
    a.value = QStringLiteral("v");
    a.setCommandName(QStringLiteral("get"));
    a.setCommandUid(8);
    a.setNodeIds(ranks("2,4-5"));
    a.setMore(true);

    DomAnswer read;
    QVERIFY(read.fromString(a.toString()));
    QVERIFY(!read.isNull());
    QCOMPARE(read.value, QStringLiteral("v"));
    QCOMPARE(read.getCommandName(), QStringLiteral("get"));
    QCOMPARE(read.getCommandUid(), 8);
    QCOMPARE(read.getNodeIds().toPaddedString(0), QStringLiteral("2,4-5"));
    QVERIFY(read.hasMore());
    // The namespace of this answer is empty but not null, and an empty one must not be written
    // either.
    QVERIFY(!a.toString().contains(QStringLiteral("rns")));
}

void TestResponse::moreReadsOnlyYes_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("more");
    QTest::newRow("yes") << "yes" << true;
    QTest::newRow("no") << "no" << false;
    QTest::newRow("true") << "true" << false;
    QTest::newRow("YES") << "YES" << false;
}

// Both flags are tested with the same value, since arg() replaces both places marked %1. Anything
// but the exact lower-case "yes" reads as false and is no error.
void TestResponse::moreReadsOnlyYes()
{
    QFETCH(QString, value);
    QFETCH(bool, more);
    const QString text = QStringLiteral("<response name=\"x\" more=\"%1\" mergeAllRequired=\"%1\"/>").arg(value);
    StreamAnswer s;
    QVERIFY(s.fromString(text));
    QCOMPARE(s.hasMore(), more);
    QCOMPARE(s.isMergeAllRequired(), more);
    DomAnswer d;
    QVERIFY(d.fromString(text));
    QCOMPARE(d.hasMore(), more);
    QCOMPARE(d.isMergeAllRequired(), more);
}

// For a text without rns the DOM route yields an empty namespace and the stream route a null one.
void TestResponse::namespaceOfTheTwoRoutes()
{
    const QString text = QStringLiteral("<response name=\"x\"/>");
    DomAnswer d;
    QVERIFY(d.fromString(text));
    QVERIFY(!d.getResponseNamespace().isNull());
    QVERIFY(d.getResponseNamespace().isEmpty());
    StreamAnswer s;
    QVERIFY(s.fromString(text));
    QVERIFY(s.getResponseNamespace().isNull());
    QCOMPARE(s.getResponseName(), QStringLiteral("x"));

    // Reads into the same answer a second time; the namespace of the new text must replace the
    // null one.
    QVERIFY(s.fromString(QStringLiteral("<response name=\"x\" rns=\"kiv\"/>")));
    QCOMPARE(s.getResponseNamespace(), QStringLiteral("kiv"));
}

// When a text has both nodes and path, the DOM route takes the nodes and leaves the old path
// alone, here "before". The stream route takes both.
void TestResponse::nodesAndPathOfTheTwoRoutes()
{
    const QString text = QStringLiteral("<response name=\"x\" nodes=\"1-2\" path=\"0.3\"/>");
    DomAnswer d;
    d.setSourcePath(QStringLiteral("before"));
    QVERIFY(d.fromString(text));
    QCOMPARE(d.getNodeIds().toPaddedString(0), QStringLiteral("1-2"));
    QCOMPARE(d.getSourcePath(), QStringLiteral("before"));
    StreamAnswer s;
    QVERIFY(s.fromString(text));
    QCOMPARE(s.getNodeIds().toPaddedString(0), QStringLiteral("1-2"));
    QCOMPARE(s.getSourcePath(), QStringLiteral("0.3"));
}

// On the DOM route a failing readData still makes fromString return true: the envelope is read, as
// uid 3 shows, and the answer stays null. Callers must therefore check isNull as well. The stream
// route returns false for the same value.
void TestResponse::domAnswerThatFailsToRead()
{
    DomAnswer d;
    // The pattern fixes just the start of the warning, so whatever follows the first line break is
    // free to vary.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Received invalid message: \n")));
    QVERIFY(d.fromString(QStringLiteral("<response name=\"x\" value=\"bad\" uid=\"3\"/>")));
    QVERIFY(d.isNull());
    QCOMPARE(d.getCommandUid(), 3);

    StreamAnswer s;
    QVERIFY(!s.fromString(QStringLiteral("<response name=\"x\" value=\"bad\"/>")));
    QVERIFY(s.isNull());
}

// The rows aim at places where a builder working from tokens can part from QDom: blanks between
// elements, text broken up by references, CDATA, and a blank standing alone between two
// references.
void TestResponse::documentMatchesQDom_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("attributes") << "<a x=\"1\" y='&lt;2&gt;'><b z=\"\"/></a>";
    QTest::newRow("prefixed names") << "<p:a xmlns:p=\"u\" p:k=\"v\"><p:b/></p:a>";
    QTest::newRow("white space between elements") << "<a>\n  <b> x </b>\n\t<c/>\n</a>";
    QTest::newRow("text around entities") << "<a>x &amp; &lt; y</a>";
    QTest::newRow("entities apart by a space") << "<a>&amp; &amp;</a>";
    QTest::newRow("character references") << "<a>&#65;&#x42; </a>";
    QTest::newRow("cdata") << "<a><![CDATA[ <raw> & ]]>tail</a>";
    QTest::newRow("comment and pi") << "<?xml version=\"1.0\"?><a><!-- c --><?pi data?></a>";
    QTest::newRow("declaration") << "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><a/>";
    QTest::newRow("no-break space") << QStringLiteral("<a>\u00a0</a>");
    QTest::newRow("mixed content") << "<a>one<b>two</b>three</a>";
}

// The streaming builder must give callers the tree QDom itself would build.
void TestResponse::documentMatchesQDom()
{
    QFETCH(QString, text);
    QDomDocument expected;
    // Without further arguments setContent does no namespace processing, so a prefixed name such
    // as p:a is expected to stay whole.
    QVERIFY(expected.setContent(text));
    QDomDocument built;
    QString error;
    QVERIFY2(Response::parseDocument(built, text, &error), qPrintable(error));
    // An indent of -1 adds no white space of its own, so a blank text node that was dropped or
    // added shows up as a difference.
    QCOMPARE(built.toString(-1), expected.toString(-1));
    // Also compares what kind of node comes first, for instance CDATA against plain text. Where
    // the root is empty, both sides are null nodes and give the same type.
    QCOMPARE(built.documentElement().firstChild().nodeType(),
             expected.documentElement().firstChild().nodeType());
}

void TestResponse::malformedText()
{
    DomAnswer d;
    // The dot has to match line breaks too, because the rejected text and the parser's message may
    // span several lines before ", ignoring".
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("^Received invalid message: \n.*, ignoring"),
                                            QRegularExpression::DotMatchesEverythingOption));
    QVERIFY(!d.fromString(QStringLiteral("<response name=\"x\"")));
    QVERIFY(d.isNull());

    // The root and its value are fine here, but the inner element is never closed, so success must
    // not be reported before the end of the root has been found.
    StreamAnswer s;
    QVERIFY(!s.fromString(QStringLiteral("<response name=\"x\" value=\"v\"><open>")));
    QVERIFY(!s.fromString(QString()));
}

// Texts that are no named response are turned down without a warning, and before the envelope is
// stored: uid 3 of the second text must not reach the answer.
void TestResponse::streamRouteRejectsOtherElements()
{
    // Has to live as long as the reads below, so that the empty list at the end really says
    // nothing was logged.
    LogCapture log;
    StreamAnswer s;
    QVERIFY(!s.fromString(QStringLiteral("<command name=\"x\" target=\"debugger\"/>")));
    QVERIFY(!s.fromString(QStringLiteral("<response uid=\"3\"/>")));
    QCOMPARE(s.getCommandUid(), -1);
    QVERIFY(s.isNull());
    QCOMPARE(LogCapture::messages(), QStringList());
}

void TestResponse::mergeCommonFields_data()
{
    QTest::addColumn<QString>("mineNodes");
    QTest::addColumn<QString>("minePath");
    QTest::addColumn<int>("otherCount");
    QTest::addColumn<QString>("otherNodes");
    QTest::addColumn<QString>("otherPath");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("nodes");
    QTest::addColumn<QString>("path");

    // A count of 5 in the other answer drops the ranks and the path; the path becomes null, not
    // merely empty.
    QTest::newRow("count clears the rest") << "0-3" << "0.1" << 5 << "" << "" << 5 << "" << QString();
    // As ranks are present, the path 0.2 of the other answer is not taken over and the path stays
    // empty.
    QTest::newRow("ranks unite") << "0-3" << "" << 0 << "7" << "0.2" << 0 << "0-3,7" << "";
    // Without ranks on either side the paths are joined with a comma; the next row shows that an
    // equal path is not added twice.
    QTest::newRow("paths join") << "" << "0.1" << 0 << "" << "0.2" << 0 << "" << "0.1,0.2";
    QTest::newRow("equal paths stay one") << "" << "0.1" << 0 << "" << "0.1" << 0 << "" << "0.1";
    QTest::newRow("empty takes the other") << "" << "" << 0 << "" << "0.2" << 0 << "" << "0.2";
    QTest::newRow("other empty") << "" << "0.1" << 0 << "" << "" << 0 << "" << "0.1";
}

void TestResponse::mergeCommonFields()
{
    QFETCH(QString, mineNodes);
    QFETCH(QString, minePath);
    QFETCH(int, otherCount);
    QFETCH(QString, otherNodes);
    QFETCH(QString, otherPath);
    QFETCH(int, count);
    QFETCH(QString, nodes);
    QFETCH(QString, path);

    Response mine(QStringLiteral("x"));
    mine.setNodeIds(ranks(qPrintable(mineNodes)));
    mine.setSourcePath(minePath);
    Response other(QStringLiteral("x"));
    other.setCount(otherCount);
    other.setNodeIds(ranks(qPrintable(otherNodes)));
    other.setSourcePath(otherPath);

    mine.mergeImpl(&other);
    QCOMPARE(mine.getCount(), count);
    QCOMPARE(mine.getNodeIds().toPaddedString(0), nodes);
    QCOMPARE(mine.getSourcePath(), path);
    // QCOMPARE takes null and empty strings as equal, so the line above cannot tell the first two
    // rows apart and this one can.
    QCOMPARE(mine.getSourcePath().isNull(), path.isNull());
    // mergeImpl combines the envelope fields, but merge itself reports false for a plain Response,
    // which has no content of its own to combine.
    QVERIFY(!mine.merge(nullptr, &other));
}

void TestResponse::countsSaturate_data()
{
    QTest::addColumn<int>("mine");
    QTest::addColumn<int>("other");
    QTest::addColumn<int>("count");
    QTest::newRow("plain sum") << 3 << 4 << 7;
    // 2147483647 + 5 does not fit in an int, and signed overflow is undefined in C++, so the sum
    // has to stop at the limit. The next row does the same at the lower end.
    QTest::newRow("above the largest int") << std::numeric_limits<int>::max() << 5 << std::numeric_limits<int>::max();
    QTest::newRow("below the smallest int") << std::numeric_limits<int>::min() << -5 << std::numeric_limits<int>::min();
}

// Counts are read from the back ends' texts and summed over many answers.
void TestResponse::countsSaturate()
{
    QFETCH(int, mine);
    QFETCH(int, other);
    QFETCH(int, count);
    Response a(QStringLiteral("x"));
    a.setCount(mine);
    Response b(QStringLiteral("x"));
    b.setCount(other);
    a.mergeImpl(&b);
    QCOMPARE(a.getCount(), count);
}

// The largest int cannot be stored as a rank and is dropped silently, both when set and when
// added. The value one below it, 2147483646, is the highest that is kept.
void TestResponse::nodeIdAtTheIntLimit()
{
    Response r(QStringLiteral("x"));
    r.setNodeId(std::numeric_limits<int>::max());
    QVERIFY(!r.hasNodeIds());
    r.addNodeId(std::numeric_limits<int>::max() - 1);
    r.addNodeId(std::numeric_limits<int>::max());
    QCOMPARE(r.getNodeIds().toPaddedString(0), QStringLiteral("2147483646"));
}

// Cancelling takes the given ranks out of the answer. An answer that speaks for several ranks also
// logs a warning, naming the answer, the command and the uid, while one that speaks for a single
// rank does not.
void TestResponse::cancel()
{
    Response many(QStringLiteral("x"));
    many.setCommandName(QStringLiteral("get"));
    many.setCommandUid(9);
    many.setNodeIds(ranks("0-3"));
    QTest::ignoreMessage(QtWarningMsg, "Attempt to cancel uncancellable response: x/get (9)");
    many.cancel(ranks("1"));
    QCOMPARE(many.getNodeIds().toPaddedString(0), QStringLiteral("0,2-3"));

    LogCapture log;
    Response one(QStringLiteral("x"));
    one.setNodeId(1);
    one.cancel(ranks("1"));
    QVERIFY(!one.hasNodeIds());
    Response quiet(QStringLiteral("x"));
    quiet.setNodeIds(ranks("0-3"));
    // cancelImpl removes ranks 0 and 3 without the warning, even though several ranks are
    // involved.
    quiet.cancelImpl(ranks("0,3"));
    QCOMPARE(quiet.getNodeIds().toPaddedString(0), QStringLiteral("1-2"));
    QCOMPARE(LogCapture::messages(), QStringList());
}

// Works through the cases in order on the same two answers: without ranks the paths decide, with
// one rank each the ranks decide, and with several ranks the answers match just when the flag
// allows it and the sets are equal.
void TestResponse::sameSource()
{
    Response a(QStringLiteral("x")), b(QStringLiteral("x"));
    a.setSourcePath(QStringLiteral("p"));
    b.setSourcePath(QStringLiteral("p"));
    QVERIFY(a.sameSource(&b, false));
    b.setSourcePath(QStringLiteral("q"));
    QVERIFY(!a.sameSource(&b, false));
    a.setNodeId(3);
    b.setNodeId(3);
    // The paths still differ at this point, "p" against "q", so equal ranks must outweigh them.
    QVERIFY(a.sameSource(&b, false));
    b.setNodeId(4);
    QVERIFY(!a.sameSource(&b, false));
    a.setNodeIds(ranks("1-2"));
    b.setNodeIds(ranks("1-2"));
    QVERIFY(!a.sameSource(&b, false));
    QVERIFY(a.sameSource(&b, true));
    b.setNodeIds(ranks("1-3"));
    QVERIFY(!a.sameSource(&b, true));
}

// An answer is spontaneous when its uid is -1 and its name is not one of the start-up messages.
// "connection closed" also arrives unasked but does not belong to those exceptions.
void TestResponse::spontaneous_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("uid");
    QTest::addColumn<bool>("spontaneous");
    QTest::newRow("output") << "output" << -1 << true;
    QTest::newRow("answer") << "output" << 3 << false;
    QTest::newRow("init succeeded") << "init succeeded" << -1 << false;
    QTest::newRow("init started") << "init started" << -1 << false;
    QTest::newRow("connection established") << "connection established" << -1 << false;
    QTest::newRow("connection closed") << "connection closed" << -1 << true;
}

void TestResponse::spontaneous()
{
    QFETCH(QString, name);
    QFETCH(int, uid);
    QFETCH(bool, spontaneous);
    QCOMPARE(Response::isSpontaneous(name, uid), spontaneous);
}

void TestResponse::readNextEndElement()
{
    const QString text = QStringLiteral("<outer><inner><deep/></inner><x/></outer>");
    QXmlStreamReader reader(text);
    QVERIFY(Response::readNextStartElement(reader)); // outer
    QVERIFY(Response::readNextStartElement(reader)); // inner
    QString error;
    // The reader stands inside inner, so the first end element at that level is inner's; the
    // nested deep is skipped together with its own end.
    QVERIFY(!Response::readNextEndElement(reader, QStringLiteral("outer"), &error));
    QCOMPARE(error, QStringLiteral("failed to match 'outer' start element with 'inner' end element"));

    QXmlStreamReader again(text);
    Response::readNextStartElement(again);
    Response::readNextStartElement(again);
    // After the end of inner the reader must stand exactly there, so that the next start element
    // found is x.
    QVERIFY(Response::readNextEndElement(again, QStringLiteral("inner"), &error));
    QVERIFY(Response::readNextStartElement(again));
    QCOMPARE(again.name(), QLatin1String("x"));

    QXmlStreamReader truncated(QStringLiteral("<a><b>"));
    Response::readNextStartElement(truncated);
    // The input stops before any end element, which gives a different message from a mismatch.
    QVERIFY(!Response::readNextEndElement(truncated, QStringLiteral("a"), &error));
    QCOMPARE(error, QStringLiteral("failed to read 'a' end element"));
    // Callers may pass a null error pointer, and the failure must still be reported.
    QVERIFY(!Response::readNextEndElement(truncated, QStringLiteral("a"), nullptr));
}

// Text and comments are passed over, but an end element stops the search with false. Loops over
// children rely on that to notice the end of their parent.
void TestResponse::readNextStartElement()
{
    QXmlStreamReader reader(QStringLiteral("<a>text<!-- c --><b/></a>"));
    QVERIFY(Response::readNextStartElement(reader));
    QVERIFY(Response::readNextStartElement(reader));
    QCOMPARE(reader.name(), QLatin1String("b"));
    QVERIFY(!Response::readNextStartElement(reader)); // end of b
    QXmlStreamReader broken(QStringLiteral("<a><<"));
    QVERIFY(Response::readNextStartElement(broken));
    QVERIFY(!Response::readNextStartElement(broken));
}

// Despite its name, init resets just a part of the answer: validity, uid and the more flag return
// to their defaults, while the command name and the ranks survive. Code reusing an answer must
// clear those itself.
void TestResponse::initKeepsStrings()
{
    Response r(QStringLiteral("x"));
    r.setValid(true);
    r.setCommandUid(3);
    r.setCommandName(QStringLiteral("c"));
    r.setNodeId(2);
    r.setMore(true);
    r.init();
    QVERIFY(r.isNull());
    QCOMPARE(r.getCommandUid(), -1);
    QVERIFY(!r.hasMore());
    QCOMPARE(r.getCommandName(), QStringLiteral("c"));
    QVERIFY(r.hasNodeIds());
}

// The source path, target path and target are kept apart: setting one,
// even to an empty text, leaves the others null, and copies and merges keep
// what was set.
void TestResponse::pathsAndTargetApart_data()
{
    // The number picks the setter and is also the position in the array of getters below: 0 for
    // the source path, 1 for the target path, 2 for the target.
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("text");
    QTest::newRow("source path") << 0 << QStringLiteral("0.1");
    QTest::newRow("empty source path") << 0 << QStringLiteral("");
    QTest::newRow("target path") << 1 << QStringLiteral("0.2");
    QTest::newRow("empty target path") << 1 << QStringLiteral("");
    QTest::newRow("target") << 2 << QStringLiteral("t");
    QTest::newRow("empty target") << 2 << QStringLiteral("");
}

void TestResponse::pathsAndTargetApart()
{
    QFETCH(int, field);
    QFETCH(QString, text);
    Response r(QStringLiteral("x"));
    if (field == 0)
        r.setSourcePath(text);
    else if (field == 1)
        r.setTargetPath(text);
    else
        r.setTarget(text);
    // The copy is taken after the setter ran, so the loop checks that copying keeps both the text
    // and the difference between null and empty.
    const Response copy(r);
    const Response *const answers[] = {&r, &copy};
    for (const Response *answer : answers) {
        const QString fields[] = {answer->getSourcePath(), answer->getTargetPath(),
                                  answer->getTarget()};
        for (int i = 0; i < 3; ++i) {
            // The field that was set must not be null even when its text is empty, and the other
            // two must be null.
            QCOMPARE(fields[i].isNull(), i != field);
            if (i == field)
                QCOMPARE(fields[i], text);
        }
        QCOMPARE(answer->hasTargetPath(), field == 1);
        // A target path makes an answer unmergable as soon as it is set, even to an empty text.
        QCOMPARE(answer->isMergable(), field != 1);
        // A null or empty source path still gives a list with one entry, not an empty list.
        QCOMPARE(answer->getSourcePaths(), QStringList(answer->getSourcePath()));
    }
    // A merge into a fresh answer takes a source path that is not empty.
    Response merged(QStringLiteral("x"));
    // mergeImpl does not ask isMergable, so it can be called with an answer that has a target
    // path; the target path must not be carried over.
    merged.mergeImpl(&r);
    QCOMPARE(merged.getSourcePath(), field == 0 ? text : QString());
    QCOMPARE(merged.getSourcePath().isNull(), field != 0 || text.isEmpty());
    QVERIFY(!merged.hasTargetPath());
}

// An answer never given ranks behaves as one given an empty set.
void TestResponse::ranksOfAnAnswerWithoutRanks()
{
    Response fresh(QStringLiteral("x"));
    QCOMPARE(fresh.getNodeIds(), CompactSet<int>());
    QCOMPARE(fresh.getNodeIds().flags(), quint8(0));
    fresh.clearNodeIds();
    QVERIFY(!fresh.hasNodeIds());
    {
        // The inner scope ends the capture before the warning announced below is due.
        LogCapture log;
        fresh.cancelImpl(ranks("0-9"));
        QVERIFY(!fresh.hasNodeIds());
        QCOMPARE(LogCapture::messages(), QStringList());
    }
    // With an empty command name and the default uid the label shrinks to "x/ (-1)". Having no
    // ranks at all warns just like having several.
    QTest::ignoreMessage(QtWarningMsg, "Attempt to cancel uncancellable response: x/ (-1)");
    fresh.cancel(ranks("1"));
    const Response copy(fresh);
    QVERIFY(copy.sameSource(&fresh, true));
    QVERIFY(!copy.hasNodeIds());

    // Cleared ranks keep the set's flags, as before.
    Response cleared(QStringLiteral("x"));
    // The "/" in the text marks the set as limited.
    cleared.setNodeIds(ranks("0-3,/"));
    cleared.clearNodeIds();
    QVERIFY(!cleared.hasNodeIds());
    QVERIFY(cleared.getNodeIds().isLimited());
    // The limited flag plays no part in the comparison: two answers without ranks are of the same
    // source whatever their flags are.
    QVERIFY(cleared.sameSource(&fresh, true));

    // Ranks merge into an answer without any.
    Response merged(QStringLiteral("x"));
    Response other(QStringLiteral("x"));
    other.setNodeId(4);
    merged.mergeImpl(&other);
    // Merging an answer without ranks must leave rank 4 in place.
    merged.mergeImpl(&fresh);
    QCOMPARE(merged.getNodeIds().toPaddedString(0), QStringLiteral("4"));
    Response counted(QStringLiteral("x"));
    counted.setCount(2);
    // Once a counted answer is merged in, the ranks are given up and the count of 2 takes their
    // place.
    merged.mergeImpl(&counted);
    QVERIFY(!merged.hasNodeIds());
    QCOMPARE(merged.getCount(), 2);
}

// Answers of several sizes made on one thread and freed on others, then
// made again: the blocks kept for reuse are neither lost nor freed twice
// (the sanitizers of the test build watch), and reused ones start clean.
void TestResponse::answersFreedOnOtherThreads()
{
    // Divisible by three and by two: 200 answers of each kind are made, and 300 are freed on each
    // side.
    constexpr int count = 600;
    std::vector<Response *> made;
    // Standard threads: their joins order the threads for the thread
    // sanitizer, which cannot see QThread::wait.
    std::thread maker([&made] {
        for (int i = 0; i < count; ++i) {
            Response *answer = i % 3 == 0 ? new StreamAnswer
                    : i % 3 == 1           ? static_cast<Response *>(new DomAnswer)
                                           : new Response(QStringLiteral("x"));
            // Gives each answer ranks, so that a reused block which was not reset would show them
            // in the final loop.
            answer->setNodeId(i);
            made.push_back(answer);
        }
    });
    // The vector has no lock. Joining each thread before the next step makes sure that one thread
    // at a time uses it.
    maker.join();
    std::thread freer([&made] {
        for (size_t i = 0; i < made.size() / 2; ++i)
            delete made[i];
        // This thread keeps some blocks and makes from them, then ends.
        for (int i = 0; i < 50; ++i)
            delete new StreamAnswer;
    });
    freer.join();
    // The second half is freed on the test's own thread, which made none of these answers either.
    for (size_t i = made.size() / 2; i < made.size(); ++i)
        delete made[i];
    // Makes answers again on the thread that has just freed 300, where reuse is likely, and checks
    // that ranks, value and uid are back at their defaults.
    for (int i = 0; i < count; ++i) {
        const std::unique_ptr<StreamAnswer> again(new StreamAnswer);
        QVERIFY(!again->hasNodeIds());
        QVERIFY(again->value.isNull());
        QCOMPARE(again->getCommandUid(), -1);
    }
}

QTEST_GUILESS_MAIN(TestResponse)
#include "tst_response.moc"
