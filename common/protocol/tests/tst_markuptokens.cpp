/*
 * Compares a reader for a restricted form of markup, PlainMarkupTokens, with the general parser
 * behind StreamMarkupTokens. PlainMarkupTokens::isPlain() decides which texts the restricted
 * reader may take, and for those the tokens, the responses built by the factory and the QDom trees
 * must equal what the general route gives. Other tests step through child elements directly, also
 * on broken text, and check the nesting bound and the conversion of names. The row tables state
 * for a text both whether it is plain and whether the general parser accepts it.
 */
#include "common/protocol/markuptokens.h"
#include "common/protocol/plaindocument.h"
#include "common/protocol/response.h"
#include "common/protocol/responsefactory.h"
#include "debugger/responses/registerresponses.h"

#include <QDomDocument>
#include <QScopedPointer>
#include <QtTest>

namespace {

// The elements, attributes and text a reader of answers sees, as one line:
// adjacent runs of text merged, text outside the root left out, "error" at
// an Invalid token.
QString tokensOf(MarkupTokens &tokens)
{
    QString out;
    QString run;
    int depth = 0;
    // Writes the gathered text as one T(...) entry. Empty runs write nothing, so elements without
    // text leave no trace of it.
    const auto flush = [&] {
        if (!run.isEmpty())
            out += QStringLiteral("T(%1)").arg(run);
        run.clear();
    };
    // Runs until EndDocument or Invalid. For example, <a>x<b>y</b> <c/>z</a> becomes
    // S(a)T(x)S(b)T(y)E(b)T( )S(c)E(c)T(z)E(a), where the self-closing c gives a start and an end.
    for (;;) {
        const QXmlStreamReader::TokenType token = tokens.next();
        // Character tokens do not flush, so two readers that cut the same text into different
        // pieces still give the same line. At depth 0 the text is outside the root and is dropped.
        if (token == QXmlStreamReader::Characters) {
            if (depth > 0)
                run += tokens.text();
            continue;
        }
        flush();
        switch (token) {
        case QXmlStreamReader::StartElement: {
            ++depth;
            out += QStringLiteral("S(") + tokens.qualifiedName();
            const QXmlStreamAttributes attributes = tokens.attributes();
            // Attributes are written in the order the reader reports them, so a different order
            // counts as a difference.
            for (const QXmlStreamAttribute &attribute : attributes)
                out += QStringLiteral(" %1=%2").arg(attribute.qualifiedName(), attribute.value());
            out += QLatin1Char(')');
            break;
        }
        case QXmlStreamReader::EndElement:
            --depth;
            out += QStringLiteral("E(") + tokens.qualifiedName() + QLatin1Char(')');
            break;
        // What was read before the failure stays in the line, with the word error at its end.
        case QXmlStreamReader::Invalid:
            return out + QStringLiteral("error");
        case QXmlStreamReader::EndDocument:
            return out;
        default:
            break;
        }
    }
}

} // namespace

class TestMarkupTokens : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sameTokensAsTheParser_data();
    void sameTokensAsTheParser();
    void answersReadAlike_data();
    void answersReadAlike();
    void childSteps_data();
    void childSteps();
    void documentsAlike_data();
    void documentsAlike();
    void deepDocuments_data();
    void deepDocuments();
    void sharedNames_data();
    void sharedNames();
};

// Qt Test calls this once before the tests. answersReadAlike() creates responses through the
// factory, so the registration has to be done by then.
void TestMarkupTokens::initTestCase()
{
    registerDebuggerResponses();
}

// The flag plain is what isPlain() must return; wellFormed says whether the general parser reaches
// the end. Rows with false and true are good markup that the restricted reader leaves to the
// general one.
void TestMarkupTokens::sameTokensAsTheParser_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("plain");
    QTest::addColumn<bool>("wellFormed");
    const auto row = [](const char *name, const QString &text, bool plain, bool wellFormed) {
        QTest::newRow(name) << text << plain << wellFormed;
    };
    row("empty root", QStringLiteral("<a/>"), true, true);
    row("nesting and text",
        QStringLiteral("<a>x<b>y</b> <c/>z</a>"), true, true);
    // Covers both kinds of quotes, blanks around the equals sign, an empty value, and a > inside a
    // value, which must not end the tag.
    row("attributes",
        QStringLiteral("<r name=\"threads\" uid='7' x = \"a>b'c\" e=\"\"><t gid=\"G:1\"/></r>"),
        true, true);
    row("blanks in tags", QStringLiteral("<a\n\tb=\"1\"  ><c /></a >\n \t"), true, true);
    // A > and a ]] are allowed in text as long as they do not form ]]>, which a later row expects
    // to be refused.
    row("text characters",
        QStringLiteral("<a>tab\tline\n>]] ] \u00e9\u4e2d \u00a0</a>"), true, true);
    row("names", QStringLiteral("<a_b.c-1><_x/></a_b.c-1>"), true, true);
    row("declaration", QStringLiteral("<?xml version=\"1.0\"?><a/>"), false, true);
    row("comment", QStringLiteral("<a><!-- c --></a>"), false, true);
    row("processing instruction", QStringLiteral("<a><?p d?></a>"), false, true);
    row("cdata", QStringLiteral("<a><![CDATA[x]]></a>"), false, true);
    row("reference in text", QStringLiteral("<a>&amp;&#65;</a>"), false, true);
    row("reference in a value", QStringLiteral("<a b=\"&lt;\"/>"), false, true);
    // XML turns a carriage return with its line feed into a single line feed, so this text cannot
    // be passed on unchanged. The tab in the next row is similar: in an attribute value it is
    // normalised to a space.
    row("carriage return", QStringLiteral("<a>x\r\ny</a>"), false, true);
    row("tab in a value", QStringLiteral("<a b=\"\tx\"/>"), false, true);
    row("prefixed name", QStringLiteral("<x:a/>"), false, true);
    row("namespace declaration", QStringLiteral("<a xmlns=\"u\"/>"), false, true);
    row("reserved name", QStringLiteral("<xmlthing/>"), false, true);
    row("blank before the root", QStringLiteral(" <a/>"), false, true);
    // XML itself allows a document type, but the general tokens are expected to end in an error on
    // it, hence false for wellFormed.
    row("document type", QStringLiteral("<!DOCTYPE a><a/>"), false, false);
    row("C1 control", QStringLiteral("<a>\x85</a>"), false, true);
    row("empty", QString(), false, false);
    row("unclosed", QStringLiteral("<a><b></b>"), false, false);
    row("crossed", QStringLiteral("<a><b></a></b>"), false, false);
    row("two roots", QStringLiteral("<a/><b/>"), false, false);
    row("text after the root", QStringLiteral("<a/>x"), false, false);
    row("text before the root", QStringLiteral("x<a/>"), false, false);
    row("repeated attribute", QStringLiteral("<a b=\"1\" b=\"2\"/>"), false, false);
    row("attributes run together", QStringLiteral("<a b=\"1\"c=\"2\"/>"), false, false);
    row("unquoted value", QStringLiteral("<a b=1/>"), false, false);
    row("unterminated value", QStringLiteral("<a b=\"1/>"), false, false);
    row("less-than in a value", QStringLiteral("<a b=\"<\"/>"), false, false);
    row("lone ampersand", QStringLiteral("<a>&</a>"), false, false);
    row("cdata end in text", QStringLiteral("<a>]]></a>"), false, false);
    row("control character", QStringLiteral("<a>\x01</a>"), false, false);
    // The parser takes a lone surrogate of a QString; the plain form leaves
    // it to the parser.
    row("lone surrogate", QStringLiteral("<a>") + QChar(0xd800) + QStringLiteral("</a>"),
        false, true);
    row("non-character", QStringLiteral("<a>") + QChar(0xffff) + QStringLiteral("</a>"), false,
        false);
    row("slash without end", QStringLiteral("<a / >"), false, false);
    // A blank is allowed after the name in an end tag, as the row with blanks in tags shows, but
    // not before it.
    row("end tag blank before name", QStringLiteral("<a></ a>"), false, false);
    row("digit first", QStringLiteral("<1a/>"), false, false);
}

void TestMarkupTokens::sameTokensAsTheParser()
{
    QFETCH(QString, text);
    QFETCH(bool, plain);
    QFETCH(bool, wellFormed);
    StreamMarkupTokens general(text);
    const QString expected = tokensOf(general);
    // A successful line ends with the closing parenthesis of the root's end entry, so the suffix
    // error cannot come from the content of the text.
    QCOMPARE(!expected.endsWith(QLatin1String("error")), wellFormed);
    QCOMPARE(PlainMarkupTokens::isPlain(text), plain);
    if (plain) {
        PlainMarkupTokens tokens(text);
        QCOMPARE(tokensOf(tokens), expected);
    }
}

void TestMarkupTokens::answersReadAlike_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("threads")
        << QStringLiteral("<response name=\"threads\" uid=\"7\" nodes=\"0-1\" "
                          "active=\"ThreadIndex:0\" hidden_count=\"ThreadIndex:0\">"
                          "<response name=\"thread\" gid=\"ThreadDebuggerId:1\" "
                          "id=\"ThreadUniqueId:1\" atbreakpoint=\"yes\" is_omp_control=\"no\" "
                          "is_system=\"no\" architecture=\"x86_64\" modelid=\"ThreadModelId:1\" "
                          "displayid=\"ThreadDisplayId:1\" extra=\"e\"/>"
                          "<response name=\"thread\" gid=\"ThreadDebuggerId:2\" "
                          "id=\"ThreadUniqueId:2\"><response name=\"stack\" frame=\"0\">"
                          "<parameter name=\"lines\" type=\"QStringList\"><item>f (a.c:1)</item>"
                          "<item> g </item></parameter></response></response></response>");
    // The second item holds a blank and a no-break space, which checks that both routes treat such
    // text alike.
    QTest::newRow("exception")
        << QStringLiteral("<response name=\"exception\" uid=\"3\" nodes=\"0-3\" command=\"step\">"
                          "<parameter name=\"messages\" type=\"QStringList\">"
                          "<item index=\"0\" type=\"QString\">no such symbol \u00e9\u4e2d</item>"
                          "<item index=\"1\" type=\"QString\"> \u00a0</item></parameter>"
                          "<parameter name=\"trace\" type=\"QString\">3001</parameter></response>");
    QTest::newRow("ack") << QStringLiteral("<response name=\"ack\" command=\"step over\" uid=\"1\" "
                                           "nodes=\"0\" rns=\"\" more=\"yes\"/>");
    // The unknown element with a child of its own must have the same effect on both routes.
    QTest::newRow("status")
        << QStringLiteral("<response name=\"status\" command=\"status\" tag=\"2\">"
                          "<parameter name=\"state\" type=\"QString\">stopped</parameter>"
                          "<unknown><x/></unknown></response>");
}

// The plain form read without the general parser reads as the same text
// with a comment in it, which only the general parser takes.
void TestMarkupTokens::answersReadAlike()
{
    QFETCH(QString, text);
    QVERIFY(PlainMarkupTokens::isPlain(text));
    // Finds the end of the root's start tag, which works because no root attribute in the rows
    // contains a >. For the self-closing ack the comment lands after the root instead of inside
    // it.
    const int rootEnd = text.indexOf(QLatin1Char('>')) + 1;
    const QString general = text.left(rootEnd) + QStringLiteral("<!-- c -->") + text.mid(rootEnd);
    QVERIFY(!PlainMarkupTokens::isPlain(general));
    QScopedPointer<Response> plainRead(ResponseFactory::getFactory()->createResponse(text));
    QScopedPointer<Response> generalRead(ResponseFactory::getFactory()->createResponse(general));
    QVERIFY(plainRead);
    QVERIFY(generalRead);
    QCOMPARE(plainRead->isNull(), generalRead->isNull());
    // The written forms are compared, so a difference shows up here if toString() writes the value
    // concerned.
    QCOMPARE(plainRead->toString(), generalRead->toString());
}

void TestMarkupTokens::childSteps_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // The root's children: each one's name, its text (or "skipped" for the
    // second and later children) and the attribute "a".
    QTest::newRow("texts") << "<r><x a=\"1\">one</x><y>two</y></r>" << "x=one[1] y skipped";
    QTest::newRow("empty elements") << "<r><x/><y></y><z>t</z></r>" << "x=[] y skipped z skipped";
    // Text directly inside x is joined across its children, and their own text is left out: a, c
    // and d remain, while the b inside the c element is dropped.
    QTest::newRow("text around children") << "<r><x>a<c>b</c>c<d/>d</x></r>" << "x=acd[]";
    // Blanks between children are passed over by nextChild(), but those inside the first child
    // belong to its text and are kept.
    QTest::newRow("blanks between") << "<r>\n  <x>\n 1 </x>\n  <y/>\n</r>"
                                    << "x=\n 1 [] y skipped";
    QTest::newRow("single quotes") << "<r><x a='v \"w\"'>t</x></r>" << "x=t[v \"w\"]";
    // The skipped element contains others of the same name, so skipping has to count levels and
    // cannot stop at the first matching end tag.
    QTest::newRow("nested skip") << "<r><x/><y><y><y>deep</y></y></y><z/></r>"
                                 << "x=[] y skipped z skipped";
    QTest::newRow("no children") << "<r>text only</r>" << "";
    // This test does not ask isPlain() first, so the reader meets text outside the plain form. It
    // must report an error and not return the reference as text.
    QTest::newRow("reference") << "<r><x>&amp;</x></r>" << "x=error";
    QTest::newRow("truncated text") << "<r><x>abc" << "x=error";
    QTest::newRow("truncated skip") << "<r><x/><y><z>" << "x=[] error";
    QTest::newRow("wrong end tag") << "<r><x>a</y></r>" << "x=error";
    QTest::newRow("stays failed") << "<r><x>&lt;</x><y>b</y></r>" << "x=error";
}

// nextChild, readElementText and skipElement over a root's children.
void TestMarkupTokens::childSteps()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    PlainMarkupTokens tokens(text);
    // The root's start tag has to be consumed first; nextChild() then steps through what the root
    // contains.
    QCOMPARE(tokens.next(), QXmlStreamReader::StartElement);
    QStringList seen;
    for (int child = 0;; ++child) {
        const PlainMarkupTokens::ChildStep step = tokens.nextChild();
        if (step == PlainMarkupTokens::ChildStep::End)
            break;
        if (step == PlainMarkupTokens::ChildStep::Error) {
            seen.append(QStringLiteral("error"));
            break;
        }
        // Name and attribute are fetched while the reader is at the start tag, before reading or
        // skipping the element moves it on.
        const QString name = tokens.qualifiedName().toString();
        const QString attribute = tokens.plainAttributes().value(QStringLiteral("a")).toString();
        // A missing attribute gives a null value, and hasAttribute() must agree with that. In the
        // expected text it appears as empty brackets.
        QCOMPARE(tokens.plainAttributes().hasAttribute(QStringLiteral("a")), !attribute.isNull());
        if (child == 0) {
            QString content;
            if (!tokens.readElementText(&content)) {
                seen.append(name + QStringLiteral("=error"));
                // Invalid is final.
                QCOMPARE(tokens.nextChild(), PlainMarkupTokens::ChildStep::Error);
                break;
            }
            // An element without text, such as <x/>, must give an empty string and not a null one.
            QVERIFY(!content.isNull());
            seen.append(QStringLiteral("%1=%2[%3]").arg(name, content, attribute));
        } else {
            // Skipping has to leave the reader after the child's end tag, just as reading its text
            // does, or the next step would start in the wrong place.
            if (!tokens.skipElement()) {
                seen.append(QStringLiteral("error"));
                break;
            }
            seen.append(name + QStringLiteral(" skipped"));
        }
    }
    QCOMPARE(seen.join(QLatin1Char(' ')), expected);
}

// The tree built from the plain form is the one QDom's own parser builds
// (qualified names, whitespace-only text left out); any other text is left
// to the general reader, which gives the same tree or the same refusal as
// before.
void TestMarkupTokens::documentsAlike_data()
{
    // Takes over the columns and rows of the token test. This has to come first, since the rows
    // added below need those columns.
    sameTokensAsTheParser_data();
    const auto row = [](const char *name, const QString &text, bool plain, bool wellFormed) {
        QTest::newRow(name) << text << plain << wellFormed;
    };
    row("whitespace-only text", QStringLiteral("<a> <b>\n\t</b>x <c> \u00a0</c></a>"), true, true);
    row("answer", QStringLiteral("<response name=\"exception\" uid=\"3\"><parameter name=\"m\" "
                                 "type=\"QString\">a &gt; b</parameter></response>"),
        false, true);
    row("non-ASCII name", QStringLiteral("<r\u00e9sum\u00e9 \u00e9=\"1\"/>"), false, true);
}

void TestMarkupTokens::documentsAlike()
{
    QFETCH(QString, text);
    QFETCH(bool, plain);
    QFETCH(bool, wellFormed);
    QDomDocument built;
    // The last argument is the nesting bound. The function returns false for text that is not
    // plain, and the document must then be left without any nodes.
    QCOMPARE(buildPlainDocument(built, text, 1000), plain);
    if (!plain) {
        QVERIFY(!built.hasChildNodes());
        return;
    }
    QVERIFY(wellFormed);
    QDomDocument expected;
    // With false, QDom does no namespace processing and keeps qualified names, as the tree built
    // from the plain form does.
    QVERIFY(expected.setContent(text, false));
    // An indent of -1 makes QDom add no line breaks or blanks, so the strings differ only if the
    // trees do.
    QCOMPARE(built.toString(-1), expected.toString(-1));
    QDomDocument read;
    QString error;
    // parseDocument() is checked as well, since it must give the same tree for the same text.
    QVERIFY(Response::parseDocument(read, text, &error));
    QCOMPARE(read.toString(-1), expected.toString(-1));
}

void TestMarkupTokens::deepDocuments_data()
{
    QTest::addColumn<int>("depth");
    QTest::addColumn<bool>("accepted");
    // The bound is inclusive: 1000 nested elements are accepted and 1001 are refused.
    QTest::newRow("at the bound") << 1000 << true;
    QTest::newRow("past the bound") << 1001 << false;
    QTest::newRow("far past the bound") << 100000 << false;
}

// The nesting bound holds on the plain route as on the general one.
void TestMarkupTokens::deepDocuments()
{
    QFETCH(int, depth);
    QFETCH(bool, accepted);
    const QString text = QStringLiteral("<a>").repeated(depth) + QStringLiteral("</a>").repeated(depth);
    // isPlain() does not look at depth, so a refusal below comes from the bound and not from the
    // form of the text.
    QVERIFY(PlainMarkupTokens::isPlain(text));
    QDomDocument built;
    QCOMPARE(buildPlainDocument(built, text, 1000), accepted);
    QDomDocument read;
    QString error;
    QCOMPARE(Response::parseDocument(read, text, &error), accepted);
    // The error text must be empty on success and filled on refusal, so that a caller has
    // something to report.
    QCOMPARE(error.isEmpty(), accepted);
}

void TestMarkupTokens::sharedNames_data()
{
    QTest::addColumn<QString>("name");
    // Besides ordinary names the list has near misses, respons and Name, which a lookup by prefix
    // or without regard to case would confuse with response and name. The empty name is the
    // shortest possible input.
    for (const char *name : {"response", "name", "uid", "nodes", "targetpath", "processes", "x",
                             "names", "respons", "Name", "a_very_long_element_name", ""})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestMarkupTokens::sharedNames()
{
    QFETCH(QString, name);
    const QString text = QStringLiteral("<") + name + QStringLiteral(">");
    // The reference points into the middle of a longer string, where > follows the name at once.
    // nameString() must therefore go by the length of the reference, not by a terminating null.
    QCOMPARE(PlainMarkupTokens::nameString(text.midRef(1, name.size())), name);
}

QTEST_GUILESS_MAIN(TestMarkupTokens)
#include "tst_markuptokens.moc"
