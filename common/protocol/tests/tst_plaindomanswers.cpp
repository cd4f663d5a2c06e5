/*
 * Checks that two kinds of answer read the same from a text whichever route reads it. Data
 * functions pair a text with a flag saying whether the plain reader should accept it, and the test
 * slots pass both to one comparing helper. The helper builds separate answers, sends the text
 * through the plain reader, the tree and the general entry point, and compares the results as
 * strings. A new row needs just the text and the right flag, since the tree supplies the expected
 * content.
 */
#include "common/protocol/emptyresponse.h"
#include "common/protocol/exception.h"
#include "testing/domroute.h"

#include <QDomDocument>
#include <QtTest>

#include <memory>

// The answers read in the DOM style that also read the plain form straight
// from its tokens: each text read by the plain reader and by the tree gives
// the same answer, and a text the plain reader leaves changes nothing.
namespace {

// A well-formed list and, below, a well-formed trace. The rows further down show that the plain
// reader refuses an exception lacking either one, so most rows start from both and vary one thing.
const QString messages = QStringLiteral(
        "<parameter name=\"messages\" type=\"QStringList\">"
        "<item index=\"0\" type=\"QString\">no such symbol</item></parameter>");
const QString trace = QStringLiteral("<parameter name=\"trace\" type=\"QString\">3001</parameter>");

// The envelope must bring its own leading blank, because the template has none after the name. A
// null envelope gives the bare <response name="exception"> tag.
QString exceptionText(const QString &content, const QString &envelope = QStringLiteral(" uid=\"7\" nodes=\"0-3\""))
{
    // Both texts go in through one arg() call, which replaces in a single pass, so a "%2" inside
    // the envelope would not be expanded again.
    return QStringLiteral("<response name=\"exception\"%1>%2</response>").arg(envelope, content);
}

// Flattens an answer into one string so that a single comparison covers validity, namespace,
// envelope and content. A failed comparison then prints both answers in full.
QString state(const Response &response)
{
    // Whether the namespace is null gets a field of its own, because a null and an empty QString
    // look alike once printed. The last two values share one arg() call, so percent signs in the
    // namespace are left alone.
    return QStringLiteral("%1|%2|%3|%4")
            .arg(response.isNull())
            .arg(response.getResponseNamespace().isNull())
            .arg(response.getResponseNamespace(), response.toString());
}

// Takes a maker rather than an answer because each route needs an object no other route has
// touched. The maker must return a new object on each call, as the unique pointers take ownership.
// A failing QCOMPARE returns from this helper alone, so callers should do nothing after calling
// it.
void compareRoutes(const std::function<Response *()> &make, const QString &text, bool plain)
{
    // This one never reads anything; it supplies the state that a refused plain read must leave
    // behind.
    std::unique_ptr<Response> fresh(make());
    std::unique_ptr<Response> byPlain(make());
    std::unique_ptr<Response> byTree(make());
    std::unique_ptr<Response> byFactory(make());
    const QString before = state(*fresh);
    // The return value is compared with the flag first. If the plain reader takes a text it should
    // leave, or the reverse, the row fails here, before any states are compared.
    QCOMPARE(byPlain->readPlainDocument(text), plain);
    // The result of the tree read is deliberately not part of the comparison: rows with malformed
    // text come through here too, and what counts is the state the answer ends in.
    readTree(*byTree, text);
    byFactory->fromString(text);
    // Holds for accepted and refused texts alike, so callers of fromString cannot tell which route
    // did the work.
    QCOMPARE(state(*byFactory), state(*byTree));
    // After a refusal the answer must still equal a fresh one. A reader that stored a uid or a
    // message before giving up would fail here, and would leave leftovers for the route that reads
    // next.
    QCOMPARE(state(*byPlain), plain ? state(*byTree) : before);
}

} // namespace

class TestPlainDomAnswers : public QObject
{
    Q_OBJECT

private slots:
    void exception_data();
    void exception();
    void ack_data();
    void ack();
};

// The flag says whether the plain reader takes the text, not whether the text is valid. False
// covers well-formed texts outside the plain form, exceptions lacking a required parameter, and
// malformed input.
void TestPlainDomAnswers::exception_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("plain");

    QTest::newRow("minimal") << exceptionText(messages + trace) << true;
    QTest::newRow("no envelope") << exceptionText(messages + trace, QString()) << true;
    QTest::newRow("full envelope")
            << exceptionText(messages + trace,
                             " command=\"step\" uid=\"12\" tag=\"3\" nodes=\"1,4-9\" path=\"/p\""
                             " more=\"yes\" mergeAllRequired=\"yes\" targetpath=\"t\" target=\"x\""
                             " count=\"5\" rns=\"kiv\"")
            << true;
    QTest::newRow("path only") << exceptionText(messages + trace, " path=\"a,b\"") << true;
    QTest::newRow("single quotes")
            << "<response name='exception' uid='1'>" + messages + trace + "</response>" << true;
    // Line breaks and indentation between elements, and a line break after the root, keep a text
    // within the plain form.
    QTest::newRow("formatted")
            << "<response name=\"exception\" uid=\"1\">\n <parameter name=\"messages\" "
               "type=\"QStringList\">\n  <item index=\"0\" type=\"QString\">a</item>\n"
               "  <item index=\"1\" type=\"QString\">b</item>\n </parameter>\n"
               " <parameter name=\"trace\" type=\"QString\">1, 2</parameter>\n</response>\n"
            << true;
    // The items come in the order 2, 0, 1 and index 0 occurs twice, so the routes must agree both
    // on the ordering and on which duplicate wins.
    QTest::newRow("items by index")
            << exceptionText("<parameter name=\"messages\" type=\"QStringList\">"
                             "<item index=\"2\">c</item><item index=\"0\">a</item>"
                             "<item index=\"1\">b</item><item index=\"0\">again</item>"
                             "</parameter>" + trace)
            << true;
    // A list that is present but has no items satisfies the requirement, unlike the "no messages"
    // row, where the parameter is missing.
    QTest::newRow("empty messages")
            << exceptionText("<parameter name=\"messages\" type=\"QStringList\"/>" + trace) << true;
    // One item has no text at all and the other has blanks alone; the routes must agree on what
    // each contributes.
    QTest::newRow("empty item")
            << exceptionText("<parameter name=\"messages\" type=\"QStringList\"><item index=\"0\"/>"
                             "<item index=\"1\">  </item></parameter>" + trace)
            << true;
    QTest::newRow("item without index")
            << exceptionText("<parameter name=\"messages\" type=\"QStringList\"><item>a</item>"
                             "</parameter>" + trace)
            << false;
    // One index that is not a number spoils the list, even though a good item stands before it.
    QTest::newRow("bad index")
            << exceptionText("<parameter name=\"messages\" type=\"QStringList\">"
                             "<item index=\"0\">a</item><item index=\"x\">b</item></parameter>" + trace)
            << false;
    // A good list after a spoiled one makes the text acceptable again. The next row swaps the two
    // and is refused, so between two lists the later one decides.
    QTest::newRow("bad index, then good list")
            << exceptionText("<parameter name=\"messages\" type=\"QStringList\">"
                             "<item index=\"x\">b</item></parameter>" + messages + trace)
            << true;
    QTest::newRow("good list, then bad")
            << exceptionText(messages + "<parameter name=\"messages\" type=\"QStringList\">"
                             "<item index=\"x\">b</item></parameter>" + trace)
            << false;
    // Blanks around the number and a negative number still count as an index, so " 1 " and "-1" do
    // not spoil the list.
    QTest::newRow("index with blanks")
            << exceptionText("<parameter name=\"messages\" type=\"QStringList\">"
                             "<item index=\" 1 \">b</item><item index=\"-1\">a</item></parameter>" + trace)
            << true;
    // Stray text and an unknown element inside the list, markup inside an item, and a trace of 9
    // nested in another element. The nested trace is no direct child of the root, while the real
    // one with 3001 is.
    QTest::newRow("other children")
            << exceptionText("<parameter name=\"messages\" type=\"QStringList\">text<x>y</x>"
                             "<item index=\"0\">a<b>bold</b> c</item></parameter>"
                             "<other><parameter name=\"trace\" type=\"QString\">9</parameter></other>" + trace)
            << true;
    // The trace text comes in pieces: " 1", then ", " inside a child, then "2 ". The routes must
    // join them alike.
    QTest::newRow("trace with children")
            << exceptionText(messages + "<parameter name=\"trace\" type=\"QString\"> 1<x>, </x>2 "
                             "<y/></parameter>")
            << true;
    QTest::newRow("empty trace")
            << exceptionText(messages + "<parameter name=\"trace\" type=\"QString\"/>") << true;
    QTest::newRow("blank trace")
            << exceptionText(messages + "<parameter name=\"trace\" type=\"QString\">  \n</parameter>")
            << true;
    QTest::newRow("two traces")
            << exceptionText(messages + trace + "<parameter name=\"trace\" type=\"QString\">5</parameter>")
            << true;
    // The index "z" would spoil the messages list, but in the location list it does not make the
    // plain reader refuse the text.
    QTest::newRow("all parameters")
            << exceptionText(messages + trace
                             + "<parameter name=\"source\" type=\"QString\">rider</parameter>"
                               "<parameter name=\"run_output\" type=\"QString\">mpirun: no</parameter>"
                               "<parameter name=\"manualLaunch\" type=\"bool\">yes</parameter>"
                               "<parameter name=\"location list\" type=\"QStringList\">"
                               "<item index=\"0\" type=\"QString\">a.cpp:3</item>"
                               "<item index=\"z\" type=\"QString\">b.cpp:4</item></parameter>")
            << true;
    QTest::newRow("empty source")
            << exceptionText(messages + trace + "<parameter name=\"source\" type=\"QString\"></parameter>")
            << true;
    QTest::newRow("manual launch no")
            << exceptionText(messages + trace + "<parameter name=\"manualLaunch\" type=\"bool\">no</parameter>")
            << true;
    // Each known parameter appears once with the wrong type before the good ones. A mistyped
    // parameter must not block the later one of the right type; the next row shows that on its own
    // it counts as missing.
    QTest::newRow("wrong types")
            << exceptionText("<parameter name=\"messages\" type=\"QString\">m</parameter>"
                             "<parameter name=\"trace\" type=\"int\">1</parameter>"
                             "<parameter name=\"source\" type=\"int\">rider</parameter>"
                             "<parameter name=\"manualLaunch\" type=\"QString\">yes</parameter>"
                             + messages + trace)
            << true;
    QTest::newRow("wrong type of trace only")
            << exceptionText(messages + "<parameter name=\"trace\" type=\"int\">1</parameter>")
            << false;
    QTest::newRow("no trace") << exceptionText(messages) << false;
    QTest::newRow("no messages") << exceptionText(trace) << false;
    QTest::newRow("nothing") << exceptionText(QString()) << false;
    QTest::newRow("self-closed") << QStringLiteral("<response name=\"exception\"/>") << false;
    QTest::newRow("parameter without name")
            << exceptionText("<parameter type=\"QString\">x</parameter>" + messages + trace) << true;
    // These characters each fit in one UTF-16 unit, in element text as well as in an attribute.
    QTest::newRow("non-ASCII")
            << exceptionText("<parameter name=\"messages\" type=\"QStringList\">"
                             "<item index=\"0\" type=\"QString\">Größe ≠ 名前</item>"
                             "</parameter>" + trace, " path=\"/home/ü\"")
            << true;
    // U+1F600 needs two UTF-16 units, D83D and DE00. The text is well-formed, yet the plain reader
    // leaves it to the tree.
    QTest::newRow("surrogate pair")
            << exceptionText("<parameter name=\"messages\" type=\"QStringList\">"
                             "<item index=\"0\" type=\"QString\">\U0001F600</item>"
                             "</parameter>" + trace)
            << false;
    // U+00A0 is a space to QChar::isSpace but not white space in XML, so a trace holding just this
    // character tests which notion of blank each route uses.
    QTest::newRow("no-break space")
            << exceptionText(messages + QString::fromUtf8("<parameter name=\"trace\" type=\"QString\">\u00a0</parameter>"))
            << true;
    QTest::newRow("tab and blanks")
            << exceptionText(messages + "\t<parameter name=\"trace\" type=\"QString\">\t1\t</parameter>\t")
            << true;
    // Blanks after the root are accepted, while the "leading blanks" row, with one blank before
    // it, is refused.
    QTest::newRow("trailing blanks") << exceptionText(messages + trace) + "\n \n" << true;
    // Not of the plain form: the general route reads them.
    QTest::newRow("reference in text")
            << exceptionText("<parameter name=\"messages\" type=\"QStringList\">"
                             "<item index=\"0\" type=\"QString\">a &lt;b&gt; &amp; &#x41;</item>"
                             "</parameter>" + trace)
            << false;
    QTest::newRow("reference in attribute")
            << exceptionText(messages + trace, " command=\"a&amp;b\"") << false;
    QTest::newRow("CDATA")
            << exceptionText(messages + "<parameter name=\"trace\" type=\"QString\"><![CDATA[1, <2>]]></parameter>")
            << false;
    QTest::newRow("comment")
            << exceptionText(messages + "<!-- c -->" + trace) << false;
    QTest::newRow("declaration")
            << "<?xml version=\"1.0\"?>" + exceptionText(messages + trace) << false;
    QTest::newRow("processing instruction")
            << exceptionText(messages + "<?pi x?>" + trace) << false;
    // XML readers turn "\r\n" into "\n", so text copied raw from the input would differ from the
    // tree's.
    QTest::newRow("carriage return")
            << exceptionText(messages + "<parameter name=\"trace\" type=\"QString\">1\r\n2</parameter>")
            << false;
    QTest::newRow("leading blanks") << " " + exceptionText(messages + trace) << false;
    QTest::newRow("prefixed names")
            << exceptionText(messages + trace + "<a:b xmlns:a=\"u\"/>") << false;
    // A \x escape takes as many hex digits as follow it; here the "<" ends it. A letter from a to
    // f in that place would change the character.
    QTest::newRow("control character")
            << exceptionText(messages + QStringLiteral("<parameter name=\"trace\" type=\"QString\">1\x01</parameter>"))
            << false;
    // Refused on every route.
    QTest::newRow("unclosed") << exceptionText(messages + trace).chopped(3) << false;
    QTest::newRow("mismatched")
            << exceptionText(messages + "<parameter name=\"trace\" type=\"QString\">1</param>") << false;
    QTest::newRow("text after root") << exceptionText(messages + trace) + "x" << false;
    QTest::newRow("second root") << exceptionText(messages + trace) + "<response/>" << false;
    // The same attribute twice in one tag breaks well-formedness, even if the values were equal.
    QTest::newRow("repeated attribute")
            << exceptionText(messages + trace, " uid=\"1\" uid=\"2\"") << false;
    QTest::newRow("unquoted attribute") << exceptionText(messages + trace, " uid=1") << false;
    QTest::newRow("other root") << "<answer name=\"exception\">" + messages + trace + "</answer>"
                                << false;
    QTest::newRow("internal subset")
            << "<!DOCTYPE response [<!ENTITY e \"x\">]>" + exceptionText(messages + trace) << false;
    // Each turn wraps the text in one more element, so the parameters end up below 1200 nested
    // levels. The two blocks after this build the same depth inside a trace and inside an item,
    // since the nesting can occur in any of these places.
    QString deep = messages + trace;
    for (int i = 0; i < 1200; ++i)
        deep = "<d>" + deep + "</d>";
    QTest::newRow("too deep") << exceptionText(deep) << false;
    QString deepInTrace = QStringLiteral("1");
    for (int i = 0; i < 1200; ++i)
        deepInTrace = "<d>" + deepInTrace + "</d>";
    QTest::newRow("too deep in trace")
            << exceptionText(messages + "<parameter name=\"trace\" type=\"QString\">" + deepInTrace
                             + "</parameter>")
            << false;
    QString deepInItem = QStringLiteral("a");
    for (int i = 0; i < 1200; ++i)
        deepInItem = "<d>" + deepInItem + "</d>";
    QTest::newRow("too deep in item")
            << exceptionText("<parameter name=\"messages\" type=\"QStringList\"><item index=\"0\">"
                             + deepInItem + "</item></parameter>" + trace)
            << false;
    // With the root and the parameter this nests 997 + 2 = 999 elements and must be accepted,
    // while the trace row above reaches 1200 + 2 = 1202 and must be refused. Any change to the
    // depth limit has to stay between the two.
    QString nearlyDeep = QStringLiteral("1");
    for (int i = 0; i < 997; ++i)
        nearlyDeep = "<d>" + nearlyDeep + "</d>";
    QTest::newRow("deep within the bound")
            << exceptionText(messages + "<parameter name=\"trace\" type=\"QString\">" + nearlyDeep
                             + "</parameter>")
            << true;
}

void TestPlainDomAnswers::exception()
{
    QFETCH(QString, text);
    QFETCH(bool, plain);
    compareRoutes([] { return new Exception; }, text, plain);
}

// An acknowledgement has no required parameters, so these rows turn on the form of the text, the
// root element and the envelope.
void TestPlainDomAnswers::ack_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("plain");

    QTest::newRow("bench form")
            << QStringLiteral("<response name=\"ack\" command=\"step over\" uid=\"3\" nodes=\"2\"/>")
            << true;
    QTest::newRow("no envelope") << QStringLiteral("<response name=\"ack\"/>") << true;
    // Parameters, loose text and unknown elements do not make the plain reader refuse an
    // acknowledgement.
    QTest::newRow("with content")
            << QStringLiteral("<response name=\"ack\" uid=\"1\">\n  <parameter name=\"x\">y</parameter>"
                              "text<z/></response>\n")
            << true;
    QTest::newRow("namespace") << QStringLiteral("<response name=\"ack\" rns=\"kiv\" path=\"p\"/>") << true;
    // Together with the "no envelope" row this separates an empty rns attribute from a missing
    // one; state() records whether the namespace is null, so the routes must agree on that too.
    QTest::newRow("empty namespace") << QStringLiteral("<response name=\"ack\" rns=\"\"/>") << true;
    QTest::newRow("count and more")
            << QStringLiteral("<response name=\"ack\" count=\"-4\" more=\"yes\" tag=\"x\"/>") << true;
    QTest::newRow("nodes and path")
            << QStringLiteral("<response name=\"ack\" nodes=\"0-9\" path=\"a\"/>") << true;
    QTest::newRow("non-ASCII")
            << QStringLiteral("<response name=\"ack\" command=\"шаг\" target=\"\u00e9\"/>") << true;
    // The name is not needed for acceptance here, although other attributes are present.
    QTest::newRow("no name") << QStringLiteral("<response uid=\"3\"/>") << true;
    QTest::newRow("reference")
            << QStringLiteral("<response name=\"ack\" command=\"a&quot;b\"/>") << false;
    QTest::newRow("CDATA") << QStringLiteral("<response name=\"ack\"><![CDATA[x]]></response>")
                           << false;
    QTest::newRow("comment") << QStringLiteral("<response name=\"ack\"><!--x--></response>") << false;
    QTest::newRow("declaration")
            << QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><response name=\"ack\"/>")
            << false;
    QTest::newRow("unclosed") << QStringLiteral("<response name=\"ack\">") << false;
    QTest::newRow("not well-formed") << QStringLiteral("<response name=\"ack\"><a></b></response>")
                                     << false;
    QTest::newRow("repeated attribute")
            << QStringLiteral("<response name=\"ack\" name=\"exception\"/>") << false;
    QTest::newRow("other root") << QStringLiteral("<ack name=\"ack\"/>") << false;
    QTest::newRow("garbage after") << QStringLiteral("<response name=\"ack\"/>&") << false;
    // A null text must be refused like any other that has no root element.
    QTest::newRow("empty") << QString() << false;
    QString deep = QStringLiteral("x");
    for (int i = 0; i < 1200; ++i)
        deep = "<d>" + deep + "</d>";
    QTest::newRow("too deep") << "<response name=\"ack\">" + deep + "</response>" << false;
}

void TestPlainDomAnswers::ack()
{
    QFETCH(QString, text);
    QFETCH(bool, plain);
    compareRoutes([] { return new EmptyResponse(QStringLiteral("ack")); }, text, plain);
}

// Builds a main() with a QCoreApplication, so no display is needed. The .moc include below is
// required because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestPlainDomAnswers)
#include "tst_plaindomanswers.moc"
