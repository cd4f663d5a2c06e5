/*
 * Runs real templates through the report engine, both to finished text and as a page that renders
 * itself in the browser. Most slots register a template under a fresh name with render() and
 * compare what comes out. Functions that exist only in the scripts are reached by registering a
 * helper that calls them and rendering a template that uses the helper. Scripts and partials must
 * be loaded before the rendering that needs them. The slots that render make their own engine, so
 * overrides and partials do not reach other rows.
 */
#include "report/render/reportengine.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

using zorvane::ReportEngine;
using zorvane::ReportFormat;

class TestReportEngine : public QObject
{
    Q_OBJECT

private slots:
    void formats_data();
    void formats();
    void renderStaticRefuses_data();
    void renderStaticRefuses();
    void partialConversion_data();
    void partialConversion();
    void partialReplacement();
    void failedPartialIsRecorded();
    void helpers_data();
    void helpers();
    void helperErrors_data();
    void helperErrors();
    void scriptHtmlToText_data();
    void scriptHtmlToText();
    void utilities_data();
    void utilities();
    void incrementKeepsCount();
    void evalHelper();
    void dynamicPage();
    void dynamicPageKeepsDataInert();
    void partialsFromFolder();
    void consoleDoesNotFail();
};

// Registers the source and renders it in the same format, so no conversion between formats takes
// place. A refused registration comes back as marked text, which then shows up in the failed
// comparison; a failed rendering comes back as null, with its message in error.
static QString render(ReportEngine &engine, const QString &source, const QJsonObject &data = {},
                      ReportFormat format = ReportFormat::Text, QString *error = nullptr)
{
    // Counts across all engines, so a second call on the same engine gets a new name and does not
    // replace the first template.
    static int counter = 0;
    const QString name = QStringLiteral("t%1").arg(++counter);
    QString registerError;
    if (!engine.loadPartialFromSource(name, source, format, &registerError))
        return QStringLiteral("REGISTER FAILED: ") + registerError;
    return engine.renderStatic(data, name, format, error);
}

void TestReportEngine::formats_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("invalid") << 0 << "unknown" << false;
    QTest::newRow("html") << 1 << "html" << true;
    QTest::newRow("text") << 2 << "text" << true;
    // All counts as valid here because partials may be registered with it, yet renderStatic()
    // refuses it.
    QTest::newRow("all") << 3 << "all" << true;
    // The fixed underlying type lets 7 survive the conversion, so it must be reported as invalid
    // and unknown.
    QTest::newRow("outside") << 7 << "unknown" << false;
}

void TestReportEngine::formats()
{
    QFETCH(int, value);
    QFETCH(QString, text);
    QFETCH(bool, valid);
    // Braces are needed: with parentheses this line would declare a function.
    const ReportFormat format {ReportFormat::value_type(value)};
    QCOMPARE(format.toString(), text);
    QCOMPARE(format.isValid(), valid);
}

void TestReportEngine::renderStaticRefuses_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("root");
    QTest::addColumn<QString>("message");
    QTest::newRow("all") << int(ReportFormat::All) << "x"
                         << "Please select a single format to render in rather than all";
    QTest::newRow("invalid") << 0 << "x"
                             << "Invalid report format specified";
    QTest::newRow("empty root") << int(ReportFormat::Text) << ""
                                << "Root template cannot be empty";
    // The leading "Error: " is how a JavaScript Error object turns into text; the refusals above
    // carry no such prefix.
    QTest::newRow("unknown root") << int(ReportFormat::Text) << "summary"
                                  << "Error: Invalid template \"summary\" for text";
}

void TestReportEngine::renderStaticRefuses()
{
    QFETCH(int, format);
    QFETCH(QString, root);
    QFETCH(QString, message);
    ReportEngine engine;
    QString error;
    const QString out = engine.renderStatic(QJsonObject(), root,
                                            ReportFormat(ReportFormat::value_type(format)), &error);
    // Null and not merely empty, since a template may rightly produce empty text.
    QVERIFY(out.isNull());
    QCOMPARE(error, message);
}

void TestReportEngine::partialConversion_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("converted");
    // Plain text needs no HTML escaping, so {{name}} gets a third brace and &amp; is decoded.
    // {{else}} is a keyword and not a value, so it stays.
    QTest::newRow("html to text") << int(ReportFormat::Html) << "{{name}} &amp; {{else}}"
                                  << "{{{name}}} & {{else}}";
    // The tags go, the block and partial calls stay, and the end of the paragraph leaves a blank
    // line.
    QTest::newRow("html blocks to text")
        << int(ReportFormat::Html) << "<p>{{#if a}}x{{/if}}</p>{{> p}}"
        << "{{#if a}}x{{/if}}\n\n{{> p}}";
    // The other way round the third brace is dropped, so that values are escaped, and literal
    // angle brackets become references. The pre-line style keeps the line breaks of the text
    // visible.
    QTest::newRow("text to html")
        << int(ReportFormat::Text) << "a {{{b}}} <c>"
        << "<span style=\"white-space:pre-line\">a {{b}} &lt;c&gt;</span>";
}

void TestReportEngine::partialConversion()
{
    QFETCH(int, format);
    QFETCH(QString, source);
    QFETCH(QString, converted);
    ReportEngine engine;
    const QString function = format == ReportFormat::Html ? QStringLiteral("htmlPartialToText")
                                                          : QStringLiteral("textPartialToHtml");
    QString error;
    // Passed as data, so the braces in the source are not run as part of the calling template.
    QJsonObject data {{QStringLiteral("source"), source}};
    // registerHelpers() takes helpers grouped by format, and those under "all" serve both. The
    // template below uses triple braces because double ones would escape the converted source.
    QVERIFY(engine.loadJavaScriptFromSource(
        QStringLiteral("ReportEngine.registerHelpers({all: {convert: function (s) {"
                       " return ReportEngine.%1(s); }}});")
            .arg(function),
        &error));
    QCOMPARE(render(engine, QStringLiteral("{{{convert source}}}"), data), converted);
}

// A partial given in one format also serves the other through conversion, until one is given for
// that format itself. A converted version must never replace a given one, whichever is loaded
// first.
void TestReportEngine::partialReplacement()
{
    ReportEngine engine;
    QVERIFY(engine.loadPartialFromSource("a", "<b>A{{x}}</b>", ReportFormat::Html, nullptr));
    const QJsonObject data {{"x", "&"}};
    // Made from the HTML partial: not escaped in text.
    QCOMPARE(engine.renderStatic(data, "a", ReportFormat::Text, nullptr), QString("A&"));
    // This takes the place of the converted text version. Its double braces are used as written,
    // so "&" is escaped even in text.
    QVERIFY(engine.loadPartialFromSource("a", "text {{x}}", ReportFormat::Text, nullptr));
    QCOMPARE(engine.renderStatic(data, "a", ReportFormat::Text, nullptr), QString("text &amp;"));
    // The HTML version is untouched by the text partial loaded after it.
    QCOMPARE(engine.renderStatic(data, "a", ReportFormat::Html, nullptr), QString("<b>A&amp;</b>"));

    QVERIFY(engine.loadPartialFromSource("b", "text b", ReportFormat::Text, nullptr));
    // Loaded second, this must not overwrite the text partial with a conversion of itself.
    QVERIFY(engine.loadPartialFromSource("b", "<i>html b</i>", ReportFormat::Html, nullptr));
    QCOMPARE(engine.renderStatic(data, "b", ReportFormat::Text, nullptr), QString("text b"));

    // All stores the same source for both formats without conversion, so the value is escaped in
    // both.
    QVERIFY(engine.loadPartialFromSource("c", "both {{x}}", ReportFormat::All, nullptr));
    QCOMPARE(engine.renderStatic(data, "c", ReportFormat::Text, nullptr), QString("both &amp;"));
    QCOMPARE(engine.renderStatic(data, "c", ReportFormat::Html, nullptr), QString("both &amp;"));
}

void TestReportEngine::failedPartialIsRecorded()
{
    ReportEngine engine;
    QString error;
    QVERIFY(!engine.loadPartialFromSource("x", "src", ReportFormat::Invalid, &error));
    QCOMPARE(error, QString("Invalid format specified"));
    // An invalid format is turned away before the source is recorded, so the page has no script
    // element for it.
    QVERIFY(!engine.renderDynamicHtml(QJsonObject(), "r", nullptr).contains("id=\"x\""));

    // A registration the script refuses is still carried by the page.
    QVERIFY(engine.loadJavaScriptFromSource(
        "ReportEngine.registerPartial = function () { throw new Error('refused'); };", &error));
    // The override above makes the script side throw; the thrown error reaches the caller as its
    // text.
    QVERIFY(
        !engine.loadPartialFromSource("kept", "<b>kept source</b>", ReportFormat::Html, &error));
    QCOMPARE(error, QString("Error: refused"));
    QVERIFY(engine.renderDynamicHtml(QJsonObject(), "r", nullptr)
                .contains("<script id=\"kept\" type=\"text/html\"><b>kept source</b></script>"));
}

void TestReportEngine::helpers_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("expected");
    // JavaScript's own toPrecision throws for a precision below 1; the helper must give a result
    // instead.
    QTest::newRow("toPrecision 0") << "{{toPrecision 3.14159 0}}"
                                   << "3";
    // 1234.5 has exponent 3, which is not below the precision of 2, so JavaScript switches to
    // exponential form.
    QTest::newRow("toPrecision 2") << "{{toPrecision 1234.5 2}}"
                                   << "1.2e+3";
    // A precision that is not a number is ignored.
    QTest::newRow("toPrecision no precision") << "{{toPrecision 1.5 \"x\"}}"
                                              << "1.5";
    // Text that is not a number counts as zero.
    QTest::newRow("toFixed text") << "{{toFixed \"abc\" 2}}"
                                  << "0.00";
    QTest::newRow("toIntegerOrFixed integer") << "{{toIntegerOrFixed 7 2}}"
                                              << "7";
    QTest::newRow("toIntegerOrFixed fraction") << "{{toIntegerOrFixed 7.5 2}}"
                                               << "7.50";
    // In JavaScript -3 % 2 is -1, so a plain comparison with 1 would miss negative odd numbers.
    QTest::newRow("isOdd -3") << "{{isOdd -3}}"
                              << "true";
    QTest::newRow("isOdd 2.5") << "{{isOdd 2.5}}"
                               << "false";
    // Only letters are kept, in lower case. A repeated id gets a number starting at 2, and "123",
    // which leaves nothing, falls back to "x".
    QTest::newRow("makeId") << "{{#makeId}}Foo Bar 12{{/makeId}} {{#makeId}}Foo Bar 12{{/makeId}} "
                               "{{#makeId}}123{{/makeId}}"
                            << "foobar foobar2 x";
    // A format without a known type gives empty text rather than an error.
    QTest::newRow("formatToMimeType")
        << "[{{formatToMimeType \"csv\"}}]{{formatToMimeType \"all\"}}"
        << "[]text/x.zorvane-template";
    // Dropping the reference leaves two spaces side by side, which then collapse into one.
    QTest::newRow("htmlToText") << "{{{htmlToText \"x &bogus; y\"}}}"
                                << "x y";
    QTest::newRow("htmlToText wrap") << "{{{htmlToText \"aaaa bbbb cccc\" wrap=10}}}"
                                     << "aaaa bbbb\ncccc";
    QTest::newRow("trim block") << "[{{#trim}}  a  {{/trim}}]"
                                << "[a]";
    QTest::newRow("trimLeft value") << "[{{trimLeft \"  a  \"}}]"
                                    << "[a  ]";
    QTest::newRow("condenseSpace") << "[{{#condenseSpace}}  a \n\n b  {{/condenseSpace}}]"
                                   << "[a b]";
    // "x" counts as zero in the subtraction, and dividing by zero gives Infinity without failing.
    QTest::newRow("arithmetic") << "{{add 1 2}} {{sub 1 \"x\"}} {{div 1 0}}"
                                << "3 1 Infinity";
    // isEqual does not convert types: the number 1 and the text "1" differ.
    QTest::newRow("comparisons") << "{{greater 2 1}} {{less 2 1}} {{isEqual 1 \"1\"}}"
                                 << "true false false";
    // The unquoted x is a path that the data lacks, and a missing value counts as null. Only the 3
    // makes anyNotNull true.
    QTest::newRow("nulls") << "{{anyNotNull null x 3}} {{allNull null x}}"
                           << "true true";
    // The path may go through several levels, here o.a.b.
    QTest::newRow("lookup") << "{{lookup o \"a.b\"}}"
                            << "deep";
    // Arguments are the array, the key to compare, the value wanted and the field to return: the
    // element whose k is 2 gives its v.
    QTest::newRow("find") << "{{find list \"k\" 2 \"v\"}}"
                          << "two";
    QTest::newRow("isHtml") << "{{isHtml}}"
                            << "false";
    // In text the path comes back unchanged, with nothing added for line breaking.
    QTest::newRow("wrappablePath text") << "{{{wrappablePath \"/a/b\"}}}"
                                        << "/a/b";
    // Double braces would escape a plain string. The span comes out whole and "<a>" is escaped
    // once, so the helper hands back finished markup.
    QTest::newRow("textToHtml") << "{{textToHtml \"<a>\"}}"
                                << "<span style=\"white-space:pre-line\">&lt;a&gt;</span>";
}

void TestReportEngine::helpers()
{
    QFETCH(QString, source);
    QFETCH(QString, expected);
    ReportEngine engine;
    // "o" is there for the lookup row and "list" for the find row; the other rows use literals.
    const QJsonObject data {
        {"o", QJsonObject {{"a", QJsonObject {{"b", "deep"}}}}},
        {"list",
         QJsonArray {QJsonObject {{"k", 1}, {"v", "one"}}, QJsonObject {{"k", 2}, {"v", "two"}}}},
    };
    QString error;
    QCOMPARE(render(engine, source, data, ReportFormat::Text, &error), expected);
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestReportEngine::helperErrors_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("message");
    QTest::newRow("trim two") << "{{trim 1 2}}"
                              << "Error: invalid usage of trim";
    // A helper such as trim works either on a block or on one argument, and mixing the two forms
    // is an error of its own.
    QTest::newRow("trim block argument") << "{{#trim 1}}x{{/trim}}"
                                         << "Error: invalid usage of trim, no arguments should be "
                                            "passed when used as a block";
    QTest::newRow("trim function") << "{{trim}}"
                                   << "Error: invalid usage of trim, an argument is required when "
                                      "used as a function";
    QTest::newRow("eval none") << "{{eval}}"
                               << "Error: invalid usage of eval";
    // Falsy values are accepted as template text; a number such as 3 is not.
    QTest::newRow("eval number") << "{{eval 3}}"
                                 << "Error: template text for eval must be a string or falsy";
    QTest::newRow("find few") << "{{find 1 2}}"
                              << "Error: invalid usage of find";
    QTest::newRow("find array") << "{{find 1 \"k\" 2}}"
                                << "Error: array parameter to find must be an array";
    QTest::newRow("lookup path") << "{{lookup o 3}}"
                                 << "Error: path for lookup must be a string or falsy value";
    QTest::newRow("increment scope") << "{{increment \"n\" scope=3}}"
                                     << "Error: scope for increment must be an object";
    // Handlebars passes its options object as the last argument, so without an argument the helper
    // receives an object where it expects a string.
    QTest::newRow("htmlToText type") << "{{htmlToText}}"
                                     << "Error: htmlToText expected string argument";
}

void TestReportEngine::helperErrors()
{
    QFETCH(QString, source);
    QFETCH(QString, message);
    ReportEngine engine;
    QString error;
    // An error thrown in a helper fails the whole rendering; no partial output is returned.
    QVERIFY(render(engine, source, {{"o", QJsonObject()}}, ReportFormat::Text, &error).isNull());
    QCOMPARE(error, message);
}

// These rows describe the converter in the scripts. It is more forgiving than gauge::htmlToText:
// tag case does not matter, badly nested tags do not stop it, and CDATA is dropped instead of kept
// as text.
void TestReportEngine::scriptHtmlToText_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("text");
    QTest::newRow("paragraphs") << "<p>a</p><p>b</p>"
                                << "a\n\nb\n\n";
    QTest::newRow("unknown reference") << "x &bogus; y"
                                       << "x y";
    QTest::newRow("div and br") << "<div>a<br>b</div>"
                                << "a\nb\n";
    QTest::newRow("upper case tags") << "<P>a</P>b"
                                     << "a\n\nb";
    QTest::newRow("numeric") << "&#65;&#x42;&amp;"
                             << "AB&";
    QTest::newRow("comment and cdata dropped") << "a<!-- c --><![CDATA[d]]>b"
                                               << "ab";
    // Closing b while i is still open loses no text, and the stray </p> adds no line feed.
    QTest::newRow("lenient") << "<b>a<i>b</b>c</p>"
                             << "abc";
    // An angle bracket followed by a space starts no tag and stays in the text.
    QTest::newRow("lone angle") << "a < b"
                                << "a < b";
}

void TestReportEngine::scriptHtmlToText()
{
    QFETCH(QString, html);
    QFETCH(QString, text);
    ReportEngine engine;
    QCOMPARE(render(engine, "{{{htmlToText html}}}", {{"html", html}}), text);
}

void TestReportEngine::utilities_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("expected");
    QTest::newRow("toBool false text") << "zorvane.toBool('false')"
                                       << "false";
    QTest::newRow("toBool zero") << "zorvane.toBool(0)"
                                 << "false";
    // Of the two words tried here only 'false' is read as false; 'no' is ordinary non-empty text
    // and counts as true.
    QTest::newRow("toBool no") << "zorvane.toBool('no')"
                               << "true";
    // Zero is a real measurement although JavaScript treats it as false; the empty string is not.
    QTest::newRow("valid zero") << "zorvane.isMetricValueValid(0)"
                                << "true";
    QTest::newRow("valid empty") << "zorvane.isMetricValueValid('')"
                                 << "false";
    // The path runs into the number 1, which has no member b; the answer is undefined, not an
    // exception.
    QTest::newRow("lookup missing") << "zorvane.lookup({a: 1}, 'a.b')"
                                    << "undefined";
    QTest::newRow("replaceAll") << "zorvane.replaceAll('a-b-c', '-', '+')"
                                << "a+b+c";
    // The matching elements are returned and also taken out of the array that was passed in.
    QTest::newRow("remove") << "(function () { var a = [1, 2, 3, 4];"
                               " var r = zorvane.remove(a, function (x) { return x % 2 === 0; });"
                               " return r.join() + '/' + a.join(); })()"
                            << "2,4/1,3";
    // Only the section's markers are removed and its content stays, unlike in htmlToText.
    QTest::newRow("removeCdata") << "zorvane.removeCdata('a<![CDATA[b]]>c')"
                                 << "abc";
    QTest::newRow("find") << "zorvane.find({x: 1, y: 2}, function (v) { return v > 1; })"
                          << "2";
    // A function has built-in properties such as length and name; only the key set on it may be
    // visited.
    QTest::newRow("forEach function keys")
        << "(function () { var f = function () {}; f.k = 1; var keys = [];"
           " zorvane.forEach(f, function (v, k) { keys.push(k); }); return keys.join(); })()"
        << "k";
    // The script engine has no browser document, so this member must be absent there.
    QTest::newRow("no document") << "typeof zorvane.sheet"
                                 << "undefined";
}

void TestReportEngine::utilities()
{
    QFETCH(QString, expression);
    QFETCH(QString, expected);
    ReportEngine engine;
    QString error;
    // String() turns undefined into comparable text. arg() looks for markers in the surrounding
    // text only, so the "% 2" inside an expression is left alone.
    QVERIFY(engine.loadJavaScriptFromSource(
        QStringLiteral(
            "ReportEngine.registerHelpers({all: {probe: function () { return String(%1); }}});")
            .arg(expression),
        &error));
    QCOMPARE(render(engine, "{{{probe}}}"), expected);
}

void TestReportEngine::incrementKeepsCount()
{
    ReportEngine engine;
    // The helper prints nothing itself. It sets n to 0 on the first use and adds one on the next,
    // so the value must last across the template.
    QCOMPARE(render(engine, "{{increment \"n\"}}{{n}},{{increment \"n\"}}{{n}}"), QString("0,1"));
}

void TestReportEngine::evalHelper()
{
    ReportEngine engine;
    // Each part takes its value from another place: x from the object given as context, self.y
    // from the named argument, and @root.top from the outermost data.
    const QJsonObject data {{"text", "{{x}}-{{self.y}}-{{@root.top}}"},
                            {"list", QJsonArray {"{{x}}", QJsonValue(), "b"}},
                            {"d", QJsonObject {{"x", "<1>"}}},
                            {"row", QJsonObject {{"y", 2}}},
                            {"top", "T"}};
    // "<1>" is escaped when the inner template runs, and the outer braces must not escape it
    // again.
    QCOMPARE(render(engine, "{{eval text d self=row}}", data, ReportFormat::Html),
             QString("&lt;1&gt;-2-T"));
    // A list of templates gives a list of results in the same order, and the null entry gives an
    // empty one instead of being skipped.
    QCOMPARE(render(engine, "{{#each (eval list d)}}[{{this}}]{{/each}}", data, ReportFormat::Html),
             QString("[&lt;1&gt;][][b]"));
}

void TestReportEngine::dynamicPage()
{
    ReportEngine engine;
    QString error;
    // No template named "root" is registered. Unlike renderStatic(), this succeeds, because the
    // name is looked up only when the page runs in the browser.
    QString page = engine.renderDynamicHtml(QJsonObject {{"a", 1}}, "root", &error);
    QVERIFY2(!page.isNull(), qPrintable(error));
    QVERIFY(page.startsWith("<!DOCTYPE HTML>"));
    QVERIFY(page.contains("<script id=\"jsonData\" type=\"application/json\">{\"a\":1}</script>"));
    QVERIFY(page.contains("ReportEngine.render('root', \"html\", data)"));
    // The library and the engine's own scripts are written into the page itself, so it needs no
    // other file to render.
    QVERIFY(page.contains("handlebars v4.7.9"));
    QVERIFY(page.contains("var htmlparser"));
    QVERIFY(page.contains("var zorvane"));
    QVERIFY(page.contains("var ReportEngine = new ReportEngineObject()"));
    QVERIFY(page.contains("<p>An error has occurred: {{message}}.</p>\n"
                          "{{#if stack}}<pre>{{stack}}</pre>{{/if}}\n"));
    QVERIFY(page.contains("Error: JavaScript is not running"));
    // No text partial has been loaded yet, so the type that marks one must not appear.
    QVERIFY(!page.contains("type=\"text/plain\""));

    QVERIFY(engine.loadPartialFromSource("p1", "<b>{{a}}</b>", ReportFormat::Html, nullptr));
    QVERIFY(engine.loadPartialFromSource("p2", "{{{a}}}", ReportFormat::Text, nullptr));
    QVERIFY(engine.loadAdditionalHeadContent("<title>Head</title>"));
    page = engine.renderDynamicHtml(QJsonObject(), "root", &error);
    QVERIFY(page.contains("<title>Head</title>"));
    // The source is carried unrendered, with its braces, and the element's type tells the page
    // which format it was written for.
    QVERIFY(page.contains("<script id=\"p1\" type=\"text/html\"><b>{{a}}</b></script>"));
    QVERIFY(page.contains("<script id=\"p2\" type=\"text/plain\">{{{a}}}</script>"));
    // Partials are kept in a map keyed by format number and a QMap is walked in key order, so Html
    // (1) comes before Text (2).
    QVERIFY(page.indexOf("id=\"p1\"") < page.indexOf("id=\"p2\""));
}

// Cuts the JSON out of the page the way a browser would and checks that text which looks like an
// end tag can't close the element early.
void TestReportEngine::dynamicPageKeepsDataInert()
{
    ReportEngine engine;
    const QString hostile = "</script><script>alert(1)</script>";
    const QString page
        = engine.renderDynamicHtml(QJsonObject {{"notes", hostile}}, "root", nullptr);
    const int start = page.indexOf("<script id=\"jsonData\" type=\"application/json\">");
    QVERIFY(start >= 0);
    const int open = page.indexOf('>', start) + 1;
    // A browser ends a script element at the first end tag, wherever it stands, so the search
    // stops there too.
    const int end = page.indexOf("</script>", open);
    const QString json = page.mid(open, end - open);
    // With no '<' left in the data it can form neither an end tag nor a new element.
    QVERIFY(!json.contains('<'));
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8());
    // The escape must be one that JSON itself understands. HTML references would satisfy the check
    // above but change the value read back.
    QCOMPARE(document.object().value("notes").toString(), hostile);
}

void TestReportEngine::partialsFromFolder()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The partial's name is the file name up to its first dot, so "one.part.html" becomes "one".
    for (const auto &[name, text] : {std::pair<QString, QByteArray> {"one.part.html", "1{{x}}"},
                                     std::pair<QString, QByteArray> {"two.html", "2"}}) {
        // Declared inside the loop so that the file is closed, and its content written out, before
        // the engine reads it.
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    ReportEngine engine;
    QString error;
    QDir folder(dir.path(), {}, QDir::Name, QDir::Files);
    // The format comes from the argument, not from the file's extension: these .html files are
    // loaded as text partials.
    QVERIFY2(engine.loadPartialsFromFolder(folder, ReportFormat::Text, &error), qPrintable(error));
    QCOMPARE(engine.renderStatic({{"x", "y"}}, "one", ReportFormat::Text, nullptr), QString("1y"));
    QCOMPARE(engine.renderStatic({}, "two", ReportFormat::Text, nullptr), QString("2"));

    QVERIFY(
        !engine.loadPartialsFromFolder(QDir(dir.filePath("missing")), ReportFormat::Text, &error));
    QCOMPARE(error, QDir(dir.filePath("missing")).absolutePath() + " doesn't exist");
    // The file is handed over unopened; opening it, and reporting a failure to do so, is the
    // engine's part.
    QFile missing(dir.filePath("none.js"));
    QVERIFY(!engine.loadJavaScriptFromFile(missing, &error));
    QCOMPARE(error, "Could not open file: " + missing.fileName());
}

void TestReportEngine::consoleDoesNotFail()
{
    ReportEngine engine;
    QString error;
    // A warning on the script console goes to Qt's message log; it is no error, and the helper
    // goes on to return its text.
    QVERIFY(engine.loadJavaScriptFromSource(
        "ReportEngine.registerHelpers({all: {warn: function () {"
        " console.warn('unknown metric: x'); return 'went on'; }}});",
        &error));
    // Has to come before the rendering that logs the message. Qt Test also fails the slot if the
    // message never arrives.
    QTest::ignoreMessage(QtWarningMsg, "unknown metric: x");
    QCOMPARE(render(engine, "{{warn}}", {}, ReportFormat::Text, &error), QString("went on"));
}

// QJSEngine needs a QCoreApplication, which this macro creates without requiring a display.
QTEST_GUILESS_MAIN(TestReportEngine)
#include "tst_reportengine.moc"
