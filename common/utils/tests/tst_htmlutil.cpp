/*
 * Checks HtmlUtil in both directions, from plain text to markup and from markup back to plain
 * text. Qt Test first runs a slot ending in _data to fill a table, then calls the slot of the same
 * name once per row. Around every such call init() diverts Qt's messages into g_messages and
 * cleanup() puts the earlier handler back. That lets the text conversions be judged by what they
 * log as well as by what they return.
 */
#include "common/utils/htmlutil.h"

#include <QtTest>

namespace {

QStringList g_messages;

// Keeps the text alone and does not pass it on, so an expected error message stays out of the test
// output.
void recordMessage(QtMsgType, const QMessageLogContext &, const QString &text)
{
    g_messages << text;
}

} // namespace

class TestHtmlUtil : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void markup_data();
    void markup();
    void constants();
    void toText_data();
    void toText();
    void stripHtml_data();
    void stripHtml();

private:
    // Handler that was active before init(); cleanup() has to restore this one for Qt Test to go
    // on receiving messages.
    QtMessageHandler m_previous = nullptr;
};

void TestHtmlUtil::init()
{
    // Without this, messages of the previous row would be counted in the next one.
    g_messages.clear();
    m_previous = qInstallMessageHandler(recordMessage);
}

void TestHtmlUtil::cleanup()
{
    qInstallMessageHandler(m_previous);
}

// The helpers run here, while the table is being built and before init() is called; markup()
// merely compares the finished strings.
void TestHtmlUtil::markup_data()
{
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("expected");

    using namespace HtmlUtil;
    // Spelled out instead of taken from HtmlUtil::P, so a change to that constant makes the para
    // rows fail.
    const QString p = QStringLiteral("<p style='white-space:pre;'>");
    QTest::newRow("h") << h("a<b>&c\nd", true) << "a&lt;b&gt;&amp;c<br />d";
    QTest::newRow("h, newlines kept") << h("a<b>&c\nd", false) << "a&lt;b&gt;&amp;c\nd";
    QTest::newRow("h, quotes kept") << h("'\"", true) << "'\"";
    // Entities in the input are not recognised: the ampersand is escaped again, which makes h()
    // unsuitable for text that is already markup.
    QTest::newRow("h, entity escaped") << h("&lt;", true) << "&amp;lt;";
    QTest::newRow("tt") << tt("a<b\nc") << "<tt>a&lt;b<br />c</tt>";
    QTest::newRow("em") << em("x&y") << "<em>x&amp;y</em>";
    QTest::newRow("strong") << strong("x>y") << "<strong>x&gt;y</strong>";
    QTest::newRow("para") << para("a\nb", true, false) << p + "a<br />b</p>";
    QTest::newRow("para, newlines kept") << para("a\nb", false, false) << p + "a\nb</p>";
    QTest::newRow("para, empty") << para("", true, false) << p + "</p>";
    QTest::newRow("img") << img("qrc:/a b.png") << "<img src='qrc:/a b.png' />";
    // nowrap() takes markup: <x> passes through unescaped, and each hyphen becomes the
    // non-breaking &#8209;.
    QTest::newRow("nowrap") << nowrap("-n a-b <x>") << "<span style=\"white-space: nowrap\">"
                                                         "&#8209;n a&#8209;b <x></span>";
    QTest::newRow("nowrapPara") << nowrapPara("a-b") << "<p style=\"white-space: nowrap\">"
                                                        "a&#8209;b</p>";
    // The break goes before "_" and "-", but on both sides of a parenthesis; the entities stay in
    // one piece.
    QTest::newRow("zero width spaces") << insertZeroWidthSpaces("f_g-h(&lt;T&gt;)")
                                       << "f&#8203;_g&#8203;-h&#8203;(&#8203;&lt;T&gt;&#8203;)&#8203;";
}

void TestHtmlUtil::markup()
{
    QFETCH(QString, result);
    QFETCH(QString, expected);
    QCOMPARE(result, expected);
}

void TestHtmlUtil::constants()
{
    QCOMPARE(QString(HtmlUtil::P), QStringLiteral("<p style='white-space:pre;'>"));
    QCOMPARE(QString(HtmlUtil::endP), QStringLiteral("</p>"));
    QCOMPARE(QString(HtmlUtil::BR), QStringLiteral("<br/>"));
    QCOMPARE(HtmlUtil::ZERO_WIDTH_SPACE.unicode(), ushort(0x200B));
    // With the third argument true, null and empty text both give a null string; with false, as in
    // the "para, empty" row, an empty paragraph comes out.
    QVERIFY(HtmlUtil::para(QString(), true, true).isNull());
    QVERIFY(HtmlUtil::para(QStringLiteral(""), true, true).isNull());
}

void TestHtmlUtil::toText_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("text");

    // Entities are decoded once only: &amp;lt; ends as &lt;, not as "<".
    QTest::newRow("paragraph and list") << "<p>x &amp;lt; y</p><ul><li>one</li></ul>"
                                        << "x &lt; y\n\n* one";
    // Only the spelling with a blank, as h() writes it, becomes a line feed; <br/> vanishes
    // without one.
    QTest::newRow("line breaks") << "a<br />b<br/>c" << "a\nbc";
    QTest::newRow("definitions") << "<dl><dt>t</dt><dd>d</dd></dl>" << "t    d";
    QTest::newRow("entities") << "&lt;a&gt; &amp; b" << "<a> & b";
    QTest::newRow("zero width") << "a&#8203;b" << QString("a") + QChar(0x200B) + "b";
    // A tag broken by a line feed is not taken for a tag and stays in the text.
    QTest::newRow("tag across lines") << "a<b\nc>d" << "a<b\nc>d";
    QTest::newRow("trimmed") << "  <p>x</p>  " << "x";
}

void TestHtmlUtil::toText()
{
    QFETCH(QString, html);
    QFETCH(QString, text);
    QCOMPARE(HtmlUtil::toText(html), text);
    QVERIFY(g_messages.isEmpty());
}

void TestHtmlUtil::stripHtml_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("error");

    QTest::newRow("br and bold") << "Line one<br>Line <b>two</b>" << "Line one\nLine two" << false;
    QTest::newRow("paragraphs") << "<p>first</p><p>second</p>" << "first\n\nsecond" << false;
    // The closed paragraph gives two line feeds and the break a third.
    QTest::newRow("upper-case tags") << "<P>a</P><BR/>b" << "a\n\n\nb" << false;
    QTest::newRow("entities") << "a &amp; b &lt;c&gt;" << "a & b <c>" << false;
    // An unclosed <hr> is reported yet loses no text, whereas in the next two rows the text ends
    // where the error occurs.
    QTest::newRow("unclosed element") << "a<hr>b" << "ab" << true;
    QTest::newRow("undeclared entity") << "a&nbsp;b" << "a" << true;
    QTest::newRow("stray less-than") << "a < b" << "a" << true;
    QTest::newRow("empty") << "" << "" << false;
}

void TestHtmlUtil::stripHtml()
{
    QFETCH(QString, html);
    QFETCH(QString, text);
    QFETCH(bool, error);

    QCOMPARE(HtmlUtil::stripHtml(html), text);
    // One message per failing input, however much of it is left.
    QCOMPARE(g_messages.size(), error ? 1 : 0);
    if (error)
        QVERIFY(g_messages.first().startsWith(QLatin1String("Html error: ")));
}

QTEST_GUILESS_MAIN(TestHtmlUtil)
#include "tst_htmlutil.moc"
