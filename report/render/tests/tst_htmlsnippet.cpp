/*
 * Checks how HTML snippets are turned into plain text and which snippets are accepted for a page.
 * The slots whose names end in _data fill tables, and Qt Test runs the slot of the same name
 * without that ending once for each row. Conversion rows compare the whole output, so a trailing
 * line feed counts. Validation rows look at the yes or no answer, refusal rows also at the
 * reported reason. The last slot gives both functions very deep and very long input. Rows share no
 * state, since each run builds its own options.
 */
#include "report/render/htmlsnippet.h"

#include <QtTest>

using gauge::HtmlToTextOptions;

class TestHtmlSnippet : public QObject
{
    Q_OBJECT

private slots:
    void toText_data();
    void toText();
    void wrapping_data();
    void wrapping();
    void validation_data();
    void validation();
    void refusal_data();
    void refusal();
    void deepNestingAndLargeInput();
};

void TestHtmlSnippet::toText_data()
{
    // QFETCH in toText() finds a column by this text at run time, so the names must agree.
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("text");
    // Every paragraph ends in a blank line, the last one too, hence the two line feeds at the end.
    QTest::newRow("paragraphs") << "<p>Hello</p><p>World</p>"
                                << "Hello\n\nWorld\n\n";
    QTest::newRow("open br") << "a<br>b"
                             << "a\nb";
    QTest::newRow("closed br") << "a<br/>b"
                               << "a\nb";
    // U+00A0 is not folded like ordinary white space and must come out as itself.
    QTest::newRow("nbsp survives collapsing") << "x&nbsp;y" << QString("x") + QChar(0xa0) + "y";
    QTest::newRow("unknown reference vanishes") << "a&bogus;b"
                                                << "ab";
    QTest::newRow("apos") << "it&apos;s"
                          << "it's";
    // Tag names are compared with their case here, so each end tag must be spelled like its start
    // tag.
    QTest::newRow("upper case end tag") << "<b>a</b><B>b</B>"
                                        << "ab";
    // </B> does not close <b>; the text gathered before the mismatch is still returned.
    QTest::newRow("mismatched end stops") << "<b>a</B>"
                                          << "a";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("white space collapsed") << "a \t\n  b"
                                           << "a b";
    // A block begins on a new line and ends its own line, with one line feed on each side rather
    // than a paragraph's two.
    QTest::newRow("blocks") << "a<div>b</div>c"
                            << "a\nb\nc";
    QTest::newRow("blockquote is a block") << "<blockquote>q</blockquote>"
                                           << "q\n";
    // The content of a CDATA section is taken literally, so <x> is three characters and not a tag.
    QTest::newRow("cdata is text") << "<![CDATA[<x>]]>"
                                   << "<x>";
    QTest::newRow("numeric reference") << "&#65;&#x42;"
                                       << "AB";
}

void TestHtmlSnippet::toText()
{
    QFETCH(QString, html);
    QFETCH(QString, text);
    QCOMPARE(gauge::htmlToText(html, HtmlToTextOptions()), text);
}

void TestHtmlSnippet::wrapping_data()
{
    QTest::addColumn<QString>("html");
    // The number stands for three cases: below zero turns wrapping off, zero keeps the default,
    // above zero is the column to wrap at.
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("collapse");
    QTest::addColumn<QString>("text");
    // "aaaa bbbb" takes 9 columns and " cccc" would make it 14, over 10, so a line feed takes the
    // place of that space.
    QTest::newRow("wrap 10") << "aaaa bbbb cccc" << 10 << true << "aaaa bbbb\ncccc";
    QTest::newRow("no wrap") << "aaaa bbbb cccc" << -1 << true << "aaaa bbbb cccc";
    // A word longer than the column is not split; the break comes at the next space.
    QTest::newRow("long word stays whole")
        << "aaaaaaaaaaaaaa b c" << 10 << true << "aaaaaaaaaaaaaa\nb c";
    // With collapsing off the line feed stays and the count starts again after it: "bbbb cccc" is
    // 9 columns, and "dddd" would bring it to 14.
    QTest::newRow("line feed kept starts a line")
        << "aaaa\nbbbb cccc dddd" << 10 << false << "aaaa\nbbbb cccc\ndddd";
    // 50 + 1 + 50 is 101 columns, more than the default of 80.
    QTest::newRow("default 80") << QString(50, 'a') + " " + QString(50, 'b') << 0 << true
                                << QString(50, 'a') + "\n" + QString(50, 'b');
}

void TestHtmlSnippet::wrapping()
{
    QFETCH(QString, html);
    QFETCH(int, column);
    QFETCH(bool, collapse);
    QFETCH(QString, text);
    HtmlToTextOptions options;
    options.collapseWhitespace(collapse);
    if (column < 0)
        options.noWrap();
    else if (column > 0)
        options.wrap(column);
    QCOMPARE(gauge::htmlToText(html, options), text);
}

void TestHtmlSnippet::validation_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<bool>("valid");
    QTest::newRow("text elements") << "<b>bold</b> and <em>x</em>" << true;
    QTest::newRow("attributes do not matter") << "<p class=\"x\">y</p>" << true;
    QTest::newRow("link") << "<a href=\"u\">x</a>" << false;
    QTest::newRow("list item") << "<ul><li>x</li></ul>" << false;
    QTest::newRow("image") << "<img src=\"x.png\">" << false;
    // The converter takes this same markup, but validation refuses the upper case names.
    QTest::newRow("upper case") << "<b>a</b><B>b</B>" << false;
    // An element still open at the end is no reason for refusal; only the depth can make it one.
    QTest::newRow("left open") << "<b>x" << true;
    QTest::newRow("empty") << "" << true;
    QTest::newRow("plain text") << "Your program spends 80% of its time in MPI." << true;
    QTest::newRow("span class") << "<span class=\"cpu.time\">CPU</span> time" << true;
    // Advice goes into the page unescaped: nothing that runs script there.
    QTest::newRow("script after an ampersand") << "x & <script>alert(1)</script>" << false;
    QTest::newRow("script") << "<script>alert(1)</script>" << false;
    QTest::newRow("event handler") << "<b onclick=\"alert(1)\">x</b>" << false;
    QTest::newRow("event handler upper case") << "<span ONMOUSEOVER='x()'>x</span>" << false;
    QTest::newRow("javascript value")
        << "<span style=\"x\" title=\"java\tscript:x\">x</span>" << false;
    // In HTML content a browser reads this CDATA opening as a comment that ends at the first '>',
    // which would leave the script live, so validation must not treat the section as text.
    QTest::newRow("cdata hiding a script") << "<![CDATA[><script>alert(1)</script>]]>" << false;
    QTest::newRow("comment") << "<!-- x --><b>y</b>" << false;
    QTest::newRow("wrapper closed early") << "x</html><script>alert(1)</script>" << false;
    QTest::newRow("escaped markup is text") << "&lt;script&gt;" << true;
    // The bound is 100 elements inside one another: 100 pass, 101 do not.
    QTest::newRow("nested to the bound") << QString("<b>").repeated(100) + "x" + QString("</b>").repeated(100) << true;
    QTest::newRow("nested past the bound") << QString("<b>").repeated(101) + "x" + QString("</b>").repeated(101) << false;
    QTest::newRow("left open past the bound") << QString("<span>").repeated(5000) + "x" << false;
}

void TestHtmlSnippet::validation()
{
    QFETCH(QString, html);
    QFETCH(bool, valid);
    QCOMPARE(gauge::validateHtmlSnippet(html, HtmlToTextOptions()), valid);
}

void TestHtmlSnippet::refusal_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<int>("refusal");
    // Held as int, which needs no metatype declaration to serve as a column type.
    const int none = int(gauge::HtmlSnippetRefusal::None);
    const int markup = int(gauge::HtmlSnippetRefusal::Markup);
    const int tooDeep = int(gauge::HtmlSnippetRefusal::TooDeep);
    QTest::newRow("accepted") << "<b>x</b>" << none;
    QTest::newRow("nested to the bound")
        << QString("<b>").repeated(100) + "x" + QString("</b>").repeated(100) << none;
    QTest::newRow("nested past the bound")
        << QString("<b>").repeated(101) + "x" + QString("</b>").repeated(101) << tooDeep;
    QTest::newRow("left open past the bound") << QString("<span>").repeated(5000) + "x" << tooDeep;
    QTest::newRow("link") << "<a href=\"u\">x</a>" << markup;
    // The script would be element 102, already past the bound, so the depth is the reason given.
    QTest::newRow("script past the bound")
        << QString("<b>").repeated(101) + "<script>x</script>" << tooDeep;
    // 99 open elements plus the script make 100, still within the bound, so the script itself is
    // the reason.
    QTest::newRow("script within the bound")
        << QString("<b>").repeated(99) + "<script>x</script>" << markup;
}

// Why a snippet is refused: its writer is told whether to mend markup or to
// nest less.
void TestHtmlSnippet::refusal()
{
    QFETCH(QString, html);
    QFETCH(int, refusal);
    // Starts as a refusal so that accepted rows prove that None is really written on success.
    gauge::HtmlSnippetRefusal found = gauge::HtmlSnippetRefusal::Markup;
    QCOMPARE(gauge::validateHtmlSnippet(html, HtmlToTextOptions(), &found),
             refusal == int(gauge::HtmlSnippetRefusal::None));
    QCOMPARE(int(found), refusal);
}

void TestHtmlSnippet::deepNestingAndLargeInput()
{
    // Nesting this deep could exhaust the stack of a function that calls itself for each level.
    // Validation must refuse it, while conversion must still reach the "x".
    const QString deep = QString("<b>").repeated(200000) + "x";
    QVERIFY(!gauge::validateHtmlSnippet(deep, HtmlToTextOptions()));
    QCOMPARE(gauge::htmlToText(deep, HtmlToTextOptions()), QString("x"));
    const QString large = QString("word ").repeated(200000);
    QVERIFY(gauge::validateHtmlSnippet(large, HtmlToTextOptions()));
    // 200000 times 5 characters is 1000000; single spaces, the trailing one included, are kept, so
    // the length does not change.
    QCOMPARE(gauge::htmlToText(large, HtmlToTextOptions().noWrap()).size(), large.size());
}

QTEST_APPLESS_MAIN(TestHtmlSnippet)
#include "tst_htmlsnippet.moc"
