// The HTML report as a document: its skeleton and serialised form with the
// scripts inlined, the embedded logbook, section file names, the navigation
// bar, the building blocks, and the tables built from values with their
// font and colour row markers.
#include "debugger/logbook/ui/htmllog.h"

#include "common/portal/portal.h"
#include "common/projectfiles/projectfilesindex.h"
#include "common/utils/suiteenv.h"
#include "debugger/logbook/logleaks.h"
#include "debugger/logbook/logmessage.h"
#include "debugger/logbook/logoutput.h"
#include "debugger/logbook/logstop.h"
#include "debugger/logbook/variableofflinemap.h"
#include "debugger/responses/outputresponse.h"
#include "debugger/responses/tracepointresponse.h"

#include <QColor>
#include <QFileInfo>
#include <QFont>
#include <QPixmap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Text that is not well-formed logs a warning with its line, and the document is returned all the
// same, so it is left to the caller's checks on the tree to fail. QVERIFY cannot stand here: on
// failure it returns without a value, which a function with a result does not allow.
QDomDocument parse(const QString &text)
{
    QDomDocument parsed;
    QString error;
    int line = 0;
    if (!parsed.setContent(text, &error, &line))
        qWarning("not XML: %s at line %d", qPrintable(error), line);
    return parsed;
}

// The element's content as markup, without indentation.
QString markup(const QDomNode &node)
{
    QString out;
    QTextStream stream(&out);
    // An indent of -1 adds no whitespace at all, so the expected strings of the tests can be
    // written as one unbroken piece of markup.
    node.save(stream, -1);
    return out;
}

// Gives a braced list of mixed values the type of a table row. QVariant(row({a, b})) is then one
// variant holding a list of two cells, and fonts, colours, strings and elements can stand side by
// side in it.
QList<QVariant> row(std::initializer_list<QVariant> cells)
{
    return QList<QVariant>(cells);
}

} // namespace

// Every test that needs a report builds its own HtmlLog, so none depends on rows or counters left
// by another. A slot ending in _data fills the table for the slot of the same name without the
// ending, which QTest then runs once for each row. What does outlast a test is the process
// environment, and LeakEnv cleans that up.
class TestHtmlLog : public QObject
{
    Q_OBJECT

private slots:
    void fullDocumentIsWellFormedXhtml();
    void bodyOnlyForm();
    void resourcesHoldNoEndOfCdataOrScript_data();
    void resourcesHoldNoEndOfCdataOrScript();
    void dataSectionRoundTrip_data();
    void dataSectionRoundTrip();
    void earlierDataSectionsReadAsBefore_data();
    void earlierDataSectionsReadAsBefore();
    void extensions_data();
    void extensions();
    void sectionFilenames_data();
    void sectionFilenames();
    void navigationBar_data();
    void navigationBar();
    void multiLineText_data();
    void multiLineText();
    void nbspTurnsBlanksIntoEntities();
    void rowsAreShadedAndNumbered();
    void toggles_data();
    void toggles();
    void sourceListingClasses_data();
    void sourceListingClasses();
    void topLevelTable();
    void imagesAreInlinePng();
    void skeletonHead_data();
    void skeletonHead();
    void valuePrinter_data();
    void valuePrinter();
    void rowMarkers_data();
    void rowMarkers();
    void nestedTableShapes();
    void stringTables();
    void sectionsInOrderStarted();
    void messageRows();
    void stopPrintsAsMessage();
    void tracepointRowsCountSeparately();
    void outputBlocks_data();
    void outputBlocks();
    void printingIntoUnstartedSectionsAddsNothing();
    void stacksTableMarksCrashedRows();
    void sourceSnippets_data();
    void sourceSnippets();
    void sourceSnippetPreview();
    void noIndexNoSnippets();
    void variableHighlighting_data();
    void variableHighlighting();
    void variablesTableLeavesOutRegisters();
    void frameVariablesCell();
    void registerRows();
    void snapshotRowIds();
    void snapshotOfFrameVariablesOnly();
    void evaluationsWithRegisters();
    void leakColours_data();
    void leakColours();
    void leakFolding();
    void leakTolerance_data();
    void leakTolerance();
    void leakTopLine_data();
    void leakTopLine();
    void leakCallPaths();
    void leakTooltipsAreScriptSafe();
    void noLeaks();
    void writesAsDomSave_data();
    void writesAsDomSave();
    void fullFormPutsResourcesInPlace();
    void charactersXmlCannotHold();
};

namespace {

// One location with a single allocation, whatever the number of call paths. Each path gets the
// full size and a count that rises from 1, so the paths are not meant to add up to the location:
// location("main", 300, 3) has count 1 and three paths of 300 bytes with counts 1, 2 and 3, each
// made of the frames malloc and main.
FunctionAllocations location(const QString &name, quint64 size, int paths = 0)
{
    FunctionAllocations f;
    f.function = name;
    f.size = size;
    f.count = 1;
    for (int i = 0; i < paths; ++i)
        f.backtraces.append(BacktraceAllocations{size, quint64(i + 1), {QStringLiteral("malloc"), name}});
    return f;
}

// The totals are summed from the functions so that the two cannot disagree: sizes 9801, 99 and 100
// give a total size of 10000 and a count of 3.
RankAllocations rankOf(int rank, QVector<FunctionAllocations> functions)
{
    RankAllocations r;
    r.rank = rank;
    for (const FunctionAllocations &f : functions) {
        r.totals.size += f.size;
        r.totals.count += f.count;
    }
    // Moved only after the loop, which still reads the functions.
    r.functions = std::move(functions);
    return r;
}

// Holds the environment variable at a value for the scope of a test and removes it on leaving,
// also when a failed check returns early. It has to be a named variable, as a temporary would be
// destroyed at the end of its own statement. The destructor does not bring back an earlier value,
// so two of them must not be nested.
struct LeakEnv
{
    explicit LeakEnv(const QByteArray &value)
    {
        // A null array means that the variable is not set at all, which is how the "unset" row of
        // leakTolerance_data() asks for the default. An array that is empty but not null would set
        // the variable to an empty value.
        if (value.isNull())
            qunsetenv("STRIX_LEAK_REPORT_MIN_SEGMENT");
        else
            qputenv("STRIX_LEAK_REPORT_MIN_SEGMENT", value);
        // Comes after the change to the variable: dropping the cache first would let a read in
        // between store the old value again.
        discardEnvCache();
    }
    ~LeakEnv()
    {
        qunsetenv("STRIX_LEAK_REPORT_MIN_SEGMENT");
        discardEnvCache();
    }
};

// Takes leaks the whole way through a report: start the section, print the leaks, serialise, parse
// the text again and return the markup of the leak area. What a test sees has thus been escaped by
// the writer, read back by a parser and escaped once more by markup().
QString leakMarkup(const QList<RankAllocations> &ranks, int processes, int rankLimit = 8,
                   int locationLimit = 10, int traceLimit = 5, QDomElement *head = nullptr)
{
    // The title matters. Without one the root element is body itself, and the steps below, which
    // go from the root down to head and body, would find nothing.
    HtmlLog log(nullptr, QStringLiteral("t"), QString(), true);
    log.printLeakReport();
    LogLeaks leaks(ranks, processes, QStringLiteral("rank,bytes\n0,1"), rankLimit, locationLimit,
                   traceLimit);
    // The section has to be started by printLeakReport() above, as this call fills an area that
    // must already be there.
    log.print(&leaks);
    const QDomDocument parsed = parse(log.toString());
    // The leak colours are written into the head and not into the returned area, so a test that
    // wants them asks for the head as well. The deep clone keeps its style elements after the
    // parsed document has gone out of scope.
    if (head)
        *head = parsed.documentElement().firstChildElement(QStringLiteral("head")).cloneNode().toElement();
    // Nothing is printed after the leaks, so their area is the last child of the body.
    return markup(parsed.documentElement().firstChildElement(QStringLiteral("body")).lastChild());
}

} // namespace

namespace {

// Lines "line 1" to "line <count>", with or without a final line break.
QString numberedLines(int count, bool finalBreak)
{
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << QStringLiteral("line %1").arg(i);
    return lines.join(QLatin1Char('\n')) + (finalBreak ? QStringLiteral("\n") : QString());
}

// The directories are made first because open() does not create them, and "src/a.c" needs one. The
// file is closed when the function returns, so its text is on disk before anything reads it.
void writeFile(const QString &path, const QString &text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
}

} // namespace

// Looks at the full form in three ways: as text, for the declaration, the doctype and the inlined
// scripts; as a parsed tree, for the headings and the data section; and through xmllint, a reader
// that shares no code with the writer.
void TestHtmlLog::fullDocumentIsWellFormedXhtml()
{
    // Markup characters and letters beyond ASCII in both headings show that escaping and encoding
    // work, since the parsed headings must equal these strings exactly.
    HtmlLog log(nullptr, QStringLiteral("Report <1> & \u03b1\u03b2\u03b3"),
                QStringLiteral("\u65e5\u672c\u8a9e"), false);
    // A named variable is needed because addDataSection() changes its argument to the escaped
    // form. XML forbids two hyphens in a row inside a comment, and this text has both two and
    // three of them.
    QString data = QStringLiteral("<logbook>a -- b --- c</logbook>");
    log.addDataSection(data);
    const QString text = log.toString();

    QVERIFY(text.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>")));
    const int doctype = text.indexOf(QStringLiteral(
        "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
        "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">"));
    QVERIFY(doctype > 0);
    QVERIFY(doctype < text.indexOf(QStringLiteral("<html")));
    // The skeleton marks the place of each script or stylesheet with an element of one of these
    // names, and toString() writes the resource there instead. A name still found in the text
    // means that its resource was not put in.
    for (const char *placeholder : {"prettify-css-block", "prettify-block",
                                    "prettify-lang-fortran-block", "jquery-block",
                                    "offlinelog-block"})
        QVERIFY2(!text.contains(QLatin1String(placeholder)), placeholder);
    // One pair of markers for each of the five resources. To a script or stylesheet they are plain
    // comments, while an XML reader sees the CDATA section between them and leaves "<" and "&" in
    // the code alone. An exact count also shows that no resource brings such a marker of its own.
    QCOMPARE(text.count(QStringLiteral("/* <![CDATA[ */")), 5);
    QCOMPARE(text.count(QStringLiteral("/* ]]> */")), 5);
    // The inlined page script and highlighter are really there.
    QVERIFY(text.contains(QStringLiteral("function highlightCrash")));
    QVERIFY(text.contains(QStringLiteral("window.prettyPrint")));
    QVERIFY(text.contains(QStringLiteral("\"fortran\"")));

    const QDomDocument parsed = parse(text);
    const QDomElement html = parsed.documentElement();
    QCOMPARE(html.tagName(), QStringLiteral("html"));
    QCOMPARE(html.attribute(QStringLiteral("xmlns")), QStringLiteral("http://www.w3.org/1999/xhtml"));
    QCOMPARE(html.attribute(QStringLiteral("xml:lang")), QStringLiteral("en"));
    const QDomElement body = html.firstChildElement(QStringLiteral("body"));
    QCOMPARE(body.attribute(QStringLiteral("onload")), QStringLiteral("prettyPrint()"));
    QCOMPARE(body.firstChildElement(QStringLiteral("h2")).text(),
             QStringLiteral("Report <1> & \u03b1\u03b2\u03b3"));
    QCOMPARE(body.firstChildElement(QStringLiteral("h3")).text(), QStringLiteral("\u65e5\u672c\u8a9e"));
    QCOMPARE(html.firstChildElement(QStringLiteral("head")).firstChildElement(QStringLiteral("title")).text(),
             QStringLiteral("Report <1> & \u03b1\u03b2\u03b3"));
    // The data section is the root's last child, after the body.
    QVERIFY(html.lastChild().isComment());
    // The text of the comment is still escaped at this point; getData() undoes that in place and
    // must give back the string passed in above.
    QString stored = html.lastChild().toComment().data();
    HtmlLog::getData(stored);
    QCOMPARE(stored, QStringLiteral("<logbook>a -- b --- c</logbook>"));

    // And as a second reader, libxml2's, reads it.
    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    // The skip comes after the checks that need no outside tool, so those have run even where
    // xmllint is missing.
    if (xmllint.isEmpty())
        QSKIP("xmllint is missing: install libxml2-utils (scripts/install-deps)");
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("report.html")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
    // Closing writes out what is still buffered; xmllint opens the file by name and would
    // otherwise find it cut short.
    file.close();
    QProcess lint;
    lint.setProcessChannelMode(QProcess::MergedChannels);
    // With --noout the document itself is not printed, and the merged channels bring error
    // messages into readAll(), so any output at all is a complaint. --nonet keeps xmllint from
    // fetching the DTD named in the doctype over the network.
    lint.start(xmllint, {QStringLiteral("--noout"), QStringLiteral("--nonet"), file.fileName()});
    QVERIFY2(lint.waitForFinished(60000), qPrintable(lint.errorString()));
    const QString said = QString::fromLocal8Bit(lint.readAll());
    // The exit status is tested before the exit code, as the code means nothing for a process that
    // crashed. A warning with exit code 0 fails too, because the output must be empty.
    QVERIFY2(lint.exitStatus() == QProcess::NormalExit && lint.exitCode() == 0 && said.isEmpty(),
             qPrintable(QStringLiteral("xmllint refused the report (exit %1): %2")
                            .arg(lint.exitCode())
                            .arg(said)));
}

// Without a title the report is a bare body: no declaration, no head, no scripts, and the subtitle
// is left out as well. The many tests here that pass no title work on this small form.
void TestHtmlLog::bodyOnlyForm()
{
    HtmlLog log(nullptr, QString(), QStringLiteral("ignored"), true);
    const QString text = log.toString();
    QVERIFY(!text.contains(QStringLiteral("<?xml")));
    QVERIFY(!text.contains(QStringLiteral("head")));
    QVERIFY(!text.contains(QStringLiteral("script")));
    QVERIFY(text.contains(QStringLiteral("<!DOCTYPE html PUBLIC")));
    QVERIFY(text.contains(QStringLiteral("<body/>")));
    // No root to hold a data section: nothing is added, the string is escaped.
    QString data = QStringLiteral("--");
    log.addDataSection(data);
    QCOMPARE(data, QStringLiteral("&hyphen;&hyphen;"));
    QCOMPARE(log.toString(), text);
    QCOMPARE(parse(text).documentElement().tagName(), QStringLiteral("body"));
}

// The rows have to cover each resource that toString() inlines. One that is added to the report
// but not here would go in unchecked.
void TestHtmlLog::resourcesHoldNoEndOfCdataOrScript_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("prettify.css") << QStringLiteral(":/kiv/prettify.css");
    QTest::newRow("prettify.js") << QStringLiteral(":/kiv/prettify.js");
    QTest::newRow("lang-fortran.js") << QStringLiteral(":/kiv/lang-fortran.js");
    QTest::newRow("jquery") << QStringLiteral(":/kiv/jquery-3.7.1.min.js");
    QTest::newRow("offlinelog.js") << QStringLiteral(":/kiv/offlinelog.js");
}

// Two sequences in a resource would end its block too early. "]]>" closes the CDATA section for an
// XML reader, and "</script" closes the element for an HTML reader, which takes tag names in
// either case, hence the toLower().
void TestHtmlLog::resourcesHoldNoEndOfCdataOrScript()
{
    QFETCH(QString, path);
    HtmlLog log(nullptr, QStringLiteral("t"), QString(), false);
    log.toString(); // registers the resources
    QFile file(path);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
    const QByteArray content = file.readAll();
    // An empty resource would pass the two checks below without having been tested.
    QVERIFY(!content.isEmpty());
    QVERIFY(!content.contains("]]>"));
    QVERIFY(!content.toLower().contains("</script"));
}

// The rows aim at data that could be mistaken for its own escaped form: text that already holds
// the entity once, twice or cut off, entities right beside hyphens or semicolons, and text that
// begins with "escaped" and a line break, as the rows named after the mark do.
void TestHtmlLog::dataSectionRoundTrip_data()
{
    QTest::addColumn<QString>("original");
    QTest::newRow("hyphens") << QStringLiteral("<a>--x---y----</a>");
    QTest::newRow("the escape") << QStringLiteral("<a>&hyphen;&hyphen;</a>");
    QTest::newRow("both") << QStringLiteral("<a>-- &hyphen;&hyphen; --</a>");
    QTest::newRow("one entity") << QStringLiteral("<a>&hyphen;</a>");
    QTest::newRow("entity and semicolon") << QStringLiteral("<a>&hyphen;; &hyphen;;;</a>");
    QTest::newRow("entity beside hyphens") << QStringLiteral("<a>-&hyphen;--&hyphen;---</a>");
    QTest::newRow("half an entity") << QStringLiteral("<a>&hyphen&hyphen;-&hyphen</a>");
    QTest::newRow("the mark") << QStringLiteral("escaped\n<a>--</a>");
    QTest::newRow("the mark and the entity") << QStringLiteral("escaped\n&hyphen;");
}

// The rule is that getData() gives back exactly what addDataSection() was given, whatever the text
// holds. The trip goes through the written report and a parser, so the escaping of the comment in
// between is covered too.
void TestHtmlLog::dataSectionRoundTrip()
{
    QFETCH(QString, original);
    HtmlLog log(nullptr, QStringLiteral("t"), QString(), false);
    QString data = original;
    log.addDataSection(data);
    // Checked on the changed argument itself: a pair of hyphens left here would make the comment,
    // and with it the whole report, unreadable as XML.
    QVERIFY(!data.contains(QStringLiteral("--")));
    // The saved report is read back through the comment among the root's children.
    const QDomElement html = parse(log.toString()).documentElement();
    QString stored = html.lastChild().toComment().data();
    HtmlLog::getData(stored);
    QCOMPARE(stored, original);
}

// What reports have always held reads as it always did.
void TestHtmlLog::earlierDataSectionsReadAsBefore_data()
{
    // In these texts the entity counts only in pairs. Two side by side stand for two hyphens, and
    // four for four, while a single one is ordinary text and stays. "x&hyphen;&hyphen;-" reads as
    // "x---", as its third hyphen had no partner and was not escaped.
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("read");
    QTest::newRow("hyphens") << QStringLiteral("<a>&hyphen;&hyphen;x&hyphen;&hyphen;-</a>")
                             << QStringLiteral("<a>--x---</a>");
    QTest::newRow("four") << QStringLiteral("&hyphen;&hyphen;&hyphen;&hyphen;")
                          << QStringLiteral("----");
    QTest::newRow("one entity") << QStringLiteral("<a>&hyphen; &hyphen;;</a>")
                                << QStringLiteral("<a>&hyphen; &hyphen;;</a>");
    QTest::newRow("nothing escaped") << QStringLiteral("<a>- b</a>")
                                     << QStringLiteral("<a>- b</a>");
}

// None of these texts begins with the mark used in dataSectionRoundTrip_data(). Saved reports hold
// such text, so a change to getData() must keep these results or their logbooks read differently.
void TestHtmlLog::earlierDataSectionsReadAsBefore()
{
    QFETCH(QString, stored);
    QFETCH(QString, read);
    HtmlLog::getData(stored);
    QCOMPARE(stored, read);
}

// The suffix is given without its dot and compared without regard to case. "xhtml" is refused
// although the report is written as XHTML, and so is a file with no suffix at all.
void TestHtmlLog::extensions_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<bool>("supported");
    QTest::newRow("html") << QStringLiteral("html") << true;
    QTest::newRow("HTM") << QStringLiteral("HTM") << true;
    QTest::newRow("Html") << QStringLiteral("Html") << true;
    QTest::newRow("xhtml") << QStringLiteral("xhtml") << false;
    QTest::newRow("txt") << QStringLiteral("txt") << false;
    QTest::newRow("empty") << QString() << false;
}

void TestHtmlLog::extensions()
{
    QFETCH(QString, suffix);
    QFETCH(bool, supported);
    QCOMPARE(HtmlLog::isExtensionSupported(suffix), supported);
}

// The key goes in front of the last dot of the file name, and dots in directories do not count:
// "/r/x.tar.htm" with "leaks" gives "/r/x.tar-leaks.htm". With no suffix the key simply ends the
// name.
void TestHtmlLog::sectionFilenames_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    QTest::newRow("dotted directory") << "/a/b.c/report.html" << "output" << "/a/b.c/report-output.html";
    QTest::newRow("messages") << "/home/u/run/report.html" << "messages"
                              << "/home/u/run/report-messages.html";
    QTest::newRow("last dot only") << "/r/x.tar.htm" << "leaks" << "/r/x.tar-leaks.htm";
    QTest::newRow("no suffix") << "/r/report" << "output" << "/r/report-output";
}

// The static form takes the file as an argument, the member form uses the name set by
// setFileName(). Both have to agree, or links and section files would go by different names.
void TestHtmlLog::sectionFilenames()
{
    QFETCH(QString, file);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    QCOMPARE(HtmlLog::sectionFilename(QFileInfo(file), key), expected);
    HtmlLog log(nullptr, QStringLiteral("t"), QString(), false);
    log.setFileName(file);
    QCOMPARE(log.sectionFilename(key), expected);
}

// The leak entry depends on the last constructor argument and stands before Output. Links within
// the document go to the anchor of a section, while links to files go to the anchor "end" in the
// file of that section, named as in sectionFilenames().
void TestHtmlLog::navigationBar_data()
{
    QTest::addColumn<bool>("leaks");
    QTest::addColumn<bool>("toFiles");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QStringList>("hrefs");
    QTest::addColumn<QStringList>("labels");
    QTest::newRow("in document") << false << false << QString()
                                 << QStringList{"#messages", "#tracepoints", "#output"}
                                 << QStringList{"Messages", "Tracepoints", "Output"};
    QTest::newRow("with leaks, to files")
        << true << true << QStringLiteral("top")
        << QStringList{"/r/rep-messages.html#end", "/r/rep-tracepoints.html#end",
                       "/r/rep-leaks.html#end", "/r/rep-output.html#end"}
        << QStringList{"Messages", "Tracepoints", "Memory Leak Report", "Output"};
}

void TestHtmlLog::navigationBar()
{
    QFETCH(bool, leaks);
    QFETCH(bool, toFiles);
    QFETCH(QString, id);
    QFETCH(QStringList, hrefs);
    QFETCH(QStringList, labels);
    HtmlLog log(nullptr, QString(), QString(), leaks);
    log.setFileName(QStringLiteral("/r/rep.html"));
    log.printNavigationBar(id, toFiles);
    const QDomElement body = log.getBody();
    QCOMPARE(body.firstChild().nodeName(), QStringLiteral("br"));
    const QDomElement list = body.lastChild().toElement();
    QCOMPARE(list.tagName(), QStringLiteral("ul"));
    QCOMPARE(list.attribute(QStringLiteral("class")), QStringLiteral("navbar"));
    // A null id leaves the attribute out altogether. The comparison below holds in that case too,
    // because attribute() falls back to an empty string and that equals a null one.
    QCOMPARE(list.hasAttribute(QStringLiteral("id")), !id.isNull());
    QCOMPARE(list.attribute(QStringLiteral("id")), id);
    QStringList gotHrefs, gotLabels;
    for (QDomElement li = list.firstChildElement(); !li.isNull(); li = li.nextSiblingElement()) {
        QCOMPARE(li.tagName(), QStringLiteral("li"));
        gotHrefs << li.firstChildElement(QStringLiteral("a")).attribute(QStringLiteral("href"));
        gotLabels << li.text();
    }
    QCOMPARE(gotHrefs, hrefs);
    QCOMPARE(gotLabels, labels);
}

// Empty lines are dropped, and a break stands only between the lines that remain: "a", "", "b", ""
// gives a, br, b. With no lines left the element stays empty.
void TestHtmlLog::multiLineText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("blank lines dropped") << "a\n\nb\n" << "<p>a<br/>b</p>";
    QTest::newRow("one line") << "one" << "<p>one</p>";
    QTest::newRow("only breaks") << "\n\n" << "<p/>";
    QTest::newRow("empty") << "" << "<p/>";
    QTest::newRow("escaped") << "x<y\n&z" << "<p>x&lt;y<br/>&amp;z</p>";
}

void TestHtmlLog::multiLineText()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    HtmlLog log(nullptr, QString(), QString(), false);
    QDomElement p = log.elem(QStringLiteral("p"));
    log.print(p, text);
    QCOMPARE(markup(p), expected);
    // An empty text node would not show in the markup, so the children are counted as well: the
    // text a, the br and the text b.
    if (text == QLatin1String("a\n\nb\n"))
        QCOMPARE(p.childNodes().size(), 3);
}

// A blank becomes an entity reference node, which cuts the text around it into separate text
// nodes. The numeric form &#160; is used in the output, and any XML reader knows it without a DTD.
// A browser neither merges such blanks nor breaks a line at them.
void TestHtmlLog::nbspTurnsBlanksIntoEntities()
{
    HtmlLog log(nullptr, QString(), QString(), false);
    QDomElement p = log.elem(QStringLiteral("p"));
    log.nbsp(p, QStringLiteral("a b"));
    QCOMPARE(p.childNodes().size(), 3);
    QVERIFY(p.childNodes().at(0).isText());
    QVERIFY(p.childNodes().at(1).isEntityReference());
    QVERIFY(p.childNodes().at(2).isText());
    QCOMPARE(markup(p), QStringLiteral("<p>a&#160;b</p>"));
    QDomElement empty = log.elem(QStringLiteral("p"));
    log.nbsp(empty, QString());
    QVERIFY(!empty.hasChildNodes());
    QCOMPARE(markup(log.divSpacer()), QStringLiteral("<div style=\"clear: both;\">&#160;</div>"));
}

// tr() raises the counter it is given and shades by the new number: rows 1 and 3 get the class
// "diff", row 2 gets none. With true as last argument the row also starts with a cell for its
// number, while the third call counts and shades but leaves the row empty.
void TestHtmlLog::rowsAreShadedAndNumbered()
{
    HtmlLog log(nullptr, QString(), QString(), false);
    QDomElement tbody = log.elem(QStringLiteral("tbody"));
    int count = 0;
    const QDomElement first = log.tr(tbody, &count, true);
    const QDomElement second = log.tr(tbody, &count, true);
    const QDomElement third = log.tr(tbody, &count, false);
    QCOMPARE(count, 3);
    QCOMPARE(first.attribute(QStringLiteral("class")), QStringLiteral("diff"));
    QVERIFY(!second.hasAttribute(QStringLiteral("class")));
    QCOMPARE(third.attribute(QStringLiteral("class")), QStringLiteral("diff"));
    QCOMPARE(tbody.childNodes().size(), 3);
    const QDomElement number = first.firstChildElement(QStringLiteral("td")).firstChildElement();
    QCOMPARE(number.tagName(), QStringLiteral("a"));
    // Name and href agree, so the number is both the target of a link and a link to itself that a
    // reader can copy.
    QCOMPARE(number.attribute(QStringLiteral("name")), QStringLiteral("message-1"));
    QCOMPARE(number.attribute(QStringLiteral("href")), QStringLiteral("#message-1"));
    QCOMPARE(number.attribute(QStringLiteral("class")), QStringLiteral("unstyled-link"));
    QCOMPARE(number.text(), QStringLiteral("1"));
    QCOMPARE(second.firstChildElement().firstChildElement().attribute(QStringLiteral("name")),
             QStringLiteral("message-2"));
    QVERIFY(!third.hasChildNodes());
}

// StartExpanded adds nothing but a class to the label; the folded content is in the markup either
// way. The options travel as int, a type the test table takes without registration, and are turned
// back into flags in toggles().
void TestHtmlLog::toggles_data()
{
    QTest::addColumn<int>("options");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << 0
                           << "<div><div class=\"toggle\">&#160;Details</div><div><p/></div></div>";
    QTest::newRow("break before, expanded")
        << int(HtmlLog::BreakBefore | HtmlLog::StartExpanded)
        << "<div><br/><div class=\"toggle toggle_start_expanded\">&#160;Details</div>"
           "<div><p/></div></div>";
}

void TestHtmlLog::toggles()
{
    QFETCH(int, options);
    QFETCH(QString, expected);
    HtmlLog log(nullptr, QString(), QString(), false);
    const QDomElement t = log.toggle(QStringLiteral("Details"), log.elem(QStringLiteral("p")),
                                     HtmlLog::HtmlOptions(options));
    QCOMPARE(markup(t), expected);
}

void TestHtmlLog::sourceListingClasses_data()
{
    QTest::addColumn<int>("firstLine");
    QTest::addColumn<bool>("fortran");
    QTest::addColumn<QString>("cssClass");
    QTest::newRow("numbered C") << 9 << false << "prettyprint linenums:9";
    QTest::newRow("numbered Fortran") << 1 << true << "prettyprint linenums:1 lang-fortran";
    QTest::newRow("unnumbered") << -1 << false << "prettyprint";
    QTest::newRow("unnumbered Fortran") << -1 << true << "prettyprint lang-fortran";
}

void TestHtmlLog::sourceListingClasses()
{
    QFETCH(int, firstLine);
    QFETCH(bool, fortran);
    QFETCH(QString, cssClass);
    HtmlLog log(nullptr, QString(), QString(), false);
    const QDomElement pre = log.prettyprint(QStringLiteral("int a;\nif (a < 1) {}\n"), firstLine, fortran);
    QCOMPARE(pre.tagName(), QStringLiteral("pre"));
    QCOMPARE(pre.attribute(QStringLiteral("class")), cssClass);
    QCOMPARE(pre.text(), QStringLiteral("int a;\nif (a < 1) {}\n"));
    // The listing goes in as a single text node: its line breaks stay characters and are not
    // turned into br elements as print() does with message text.
    QCOMPARE(pre.childNodes().size(), 1);
}

// This form of table() hangs the table into the body itself and returns the tbody, ready for rows
// to be added. A column "#" for the row number is put in front of the given headings, so a row
// needs one cell more than there are headings.
void TestHtmlLog::topLevelTable()
{
    HtmlLog log(nullptr, QString(), QString(), false);
    QDomElement tbody = log.table(QStringList{QStringLiteral("Time"), QStringLiteral("Message text")},
                                  QStringLiteral("messages"));
    QCOMPARE(tbody.tagName(), QStringLiteral("tbody"));
    const QDomElement t = log.getBody().lastChild().toElement();
    QCOMPARE(t.attribute(QStringLiteral("id")), QStringLiteral("messages"));
    QCOMPARE(t.attribute(QStringLiteral("class")), QStringLiteral("toplevel"));
    QCOMPARE(markup(t.firstChild()), QStringLiteral(
        "<thead><tr><th>#</th><th>Time</th><th>Message&#160;text</th></tr></thead>"));
    // Comparing two QDomElement values asks whether they are the same node, not whether they look
    // alike, so rows added to the returned element do end up in this table.
    QVERIFY(tbody == t.lastChild().toElement());
}

void TestHtmlLog::imagesAreInlinePng()
{
    HtmlLog log(nullptr, QString(), QString(), false);
    QPixmap pixmap(4, 3);
    pixmap.fill(Qt::red);
    const QDomElement image = log.img(pixmap, QString());
    const QString src = image.attribute(QStringLiteral("src"));
    QVERIFY(src.startsWith(QStringLiteral("data:image/png;base64,")));
    QPixmap decoded;
    // 22 is the length of "data:image/png;base64,". What follows is the encoded image, and
    // decoding it proves that it is a real PNG of the right size.
    QVERIFY(decoded.loadFromData(QByteArray::fromBase64(src.mid(22).toLatin1()), "PNG"));
    QCOMPARE(decoded.size(), QSize(4, 3));
    // Written even when empty.
    QVERIFY(image.hasAttribute(QStringLiteral("alt")));
}

// The position in the head is part of what is checked. The Fortran script registers itself with
// the prettify script and so has to come after it. The placeholders are still elements here, as
// getDocument() gives the tree before toString() writes the resources.
void TestHtmlLog::skeletonHead_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("expected");
    QTest::newRow("meta") << 0 << QString();
    QTest::newRow("prettify styles") << 1 << "<style type=\"text/css\"><prettify-css-block/></style>";
    QTest::newRow("prettify") << 2 << "<script type=\"text/javascript\"><prettify-block/></script>";
    QTest::newRow("fortran")
        << 3 << "<script type=\"text/javascript\"><prettify-lang-fortran-block/></script>";
    QTest::newRow("jquery") << 4 << "<script type=\"text/javascript\"><jquery-block/></script>";
    QTest::newRow("title") << 5 << "<title>T</title>";
}

void TestHtmlLog::skeletonHead()
{
    QFETCH(int, index);
    QFETCH(QString, expected);
    HtmlLog log(nullptr, QStringLiteral("T"), QStringLiteral("S"), false);
    const QDomElement head
        = log.getDocument().documentElement().firstChildElement(QStringLiteral("head"));
    // The six rows of the test table and the report's own stylesheet at the end. The fifth
    // placeholder, offlinelog-block, is not in the head.
    QCOMPARE(head.childNodes().size(), 7);
    if (index == 0) {
        // Two attributes, whose order in the markup is not fixed.
        const QDomElement meta = head.firstChildElement();
        QCOMPARE(meta.tagName(), QStringLiteral("meta"));
        QCOMPARE(meta.attribute(QStringLiteral("http-equiv")), QStringLiteral("X-UA-Compatible"));
        QCOMPARE(meta.attribute(QStringLiteral("content")), QStringLiteral("IE=Edge"));
    } else {
        QCOMPARE(markup(head.childNodes().at(index)), expected);
    }
    const QDomElement style = head.lastChild().toElement();
    QCOMPARE(style.attribute(QStringLiteral("type")), QStringLiteral("text/css"));
    QCOMPARE(style.text(), HtmlLog::stylesheet());
    QVERIFY(!HtmlLog::stylesheet().contains(QLatin1Char('>')));
}

// Each element of a list is followed by one blank, and an inner list counts as an element: {{a},
// b} prints "a " for the inner list, a blank after it and then "b ", which makes "a  b ". These
// blanks are plain, so a browser may break the line there, while blanks inside a value become
// &#160;.
void TestHtmlLog::valuePrinter_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("string") << QVariant(QStringLiteral("x y")) << "<td>x&#160;y</td>";
    QTest::newRow("empty string") << QVariant(QString()) << "<td/>";
    QTest::newRow("list") << QVariant(QVariantList{QStringLiteral("a"), QStringLiteral("b")})
                          << "<td>a b </td>";
    QTest::newRow("string list") << QVariant(QStringList{QStringLiteral("a c"), QStringLiteral("b")})
                                 << "<td>a&#160;c b </td>";
    QTest::newRow("nested list")
        << QVariant(QVariantList{QVariantList{QStringLiteral("a")}, QStringLiteral("b")})
        << "<td>a  b </td>";
    QTest::newRow("null pixmap") << QVariant::fromValue(QPixmap()) << "<td/>";
    QTest::newRow("number") << QVariant(42) << "<td>42</td>";
    QTest::newRow("escaped") << QVariant(QStringLiteral("<&>")) << "<td>&lt;&amp;></td>";
}

void TestHtmlLog::valuePrinter()
{
    QFETCH(QVariant, value);
    QFETCH(QString, expected);
    HtmlLog log(nullptr, QString(), QString(), false);
    QDomElement cell = log.elem(QStringLiteral("td"));
    log.print(cell, value);
    QCOMPARE(markup(cell), expected);
}

// A font or colour in a row is no cell but a marker that sets the look of the row. The last font
// and the last colour count, each on its own: bold, red, normal, green gives green cells that are
// not bold. A font acts inside the cells as b and i, a colour as a style on the row.
void TestHtmlLog::rowMarkers_data()
{
    QFont normal;
    normal.setWeight(57);
    QFont heavier;
    heavier.setWeight(63);
    QFont italic;
    italic.setItalic(true);
    // A copy of the heavier font, so it is bold as well as italic; the expected markup has b
    // outside and i inside.
    QFont both = heavier;
    both.setItalic(true);

    QTest::addColumn<QList<QVariant>>("cells");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no markers") << row({QStringLiteral("a"), QStringLiteral("b")})
                                << "<tr><td>a</td><td>b</td></tr>";
    QTest::newRow("weight 57 is not bold") << row({normal, QStringLiteral("a")})
                                           << "<tr><td>a</td></tr>";
    QTest::newRow("weight 63 is bold") << row({heavier, QStringLiteral("a"), QStringLiteral("b")})
                                       << "<tr><td><b>a</b></td><td><b>b</b></td></tr>";
    QTest::newRow("italic") << row({italic, QStringLiteral("a")}) << "<tr><td><i>a</i></td></tr>";
    QTest::newRow("bold italic") << row({both, QStringLiteral("a")})
                                 << "<tr><td><b><i>a</i></b></td></tr>";
    QTest::newRow("colour") << row({QColor(0, 0, 128), QStringLiteral("a")})
                            << "<tr style=\"color:#000080\"><td>a</td></tr>";
    QTest::newRow("last marker decides")
        << row({heavier, QColor(Qt::red), normal, QColor(0, 128, 0), QStringLiteral("a")})
        << "<tr style=\"color:#008000\"><td>a</td></tr>";
    QTest::newRow("markers only") << row({heavier, QColor(Qt::red)})
                                  << "<tr style=\"color:#ff0000\"/>";
}

void TestHtmlLog::rowMarkers()
{
    QFETCH(QList<QVariant>, cells);
    QFETCH(QString, expected);
    HtmlLog log(nullptr, QString(), QString(), false);
    // The first entry is taken as the heading and goes into the thead, so the row under test is
    // the first one in the tbody and the plain row is the last.
    const QList<QVariant> rows{QVariant(QStringList{QStringLiteral("A")}), QVariant(cells),
                               QVariant(row({QStringLiteral("plain")}))};
    const QDomElement t = log.table(rows, QString());
    const QDomElement tbody = t.lastChild().toElement();
    QCOMPARE(markup(tbody.firstChild()), expected);
    // Bold and italic start off again on the next row.
    QCOMPARE(markup(tbody.lastChild()), QStringLiteral("<tr><td>plain</td></tr>"));
}

// The tables built from values take their first entry as the heading and the rest as rows. An
// empty row is left out altogether: three entries here give one heading and a single body row.
// Unlike the table with a caption list in topLevelTable(), these are not hung into the body.
void TestHtmlLog::nestedTableShapes()
{
    HtmlLog log(nullptr, QString(), QString(), false);
    const QList<QVariant> rows{QVariant(QStringList{QStringLiteral("Process"), QStringLiteral("Frame")}),
                               QVariant(QVariantList()),
                               QVariant(row({QStringLiteral("0"), QStringLiteral("main")}))};
    const QDomElement t = log.table(rows, QStringLiteral("stack_1"));
    QCOMPARE(t.attribute(QStringLiteral("id")), QStringLiteral("stack_1"));
    QCOMPARE(t.attribute(QStringLiteral("class")), QStringLiteral("nested"));
    QCOMPARE(markup(t.firstChild()),
             QStringLiteral("<thead><tr><th>Process</th><th>Frame</th></tr></thead>"));
    QCOMPARE(markup(t.lastChild()), QStringLiteral("<tbody><tr><td>0</td><td>main</td></tr></tbody>"));
    // An empty row list has no header: an empty head row and an empty body.
    QCOMPARE(markup(log.table(QList<QVariant>(), QString())),
             QStringLiteral("<table class=\"nested\"><thead><tr/></thead><tbody/></table>"));
    // The skeleton with an empty header, numbered.
    QCOMPARE(markup(log.table(true, QList<QVariant>(), QString(), QString())),
             QStringLiteral("<table><thead><tr><th>#</th></tr></thead><tbody/></table>"));
    // An element built earlier goes in as itself.
    QDomElement snippet = log.elemWithText(QStringLiteral("pre"), QStringLiteral("x"));
    const QList<QVariant> withElement{QVariant(QStringList{QStringLiteral("S")}),
                                      QVariant(row({QVariant::fromValue(snippet)}))};
    QCOMPARE(markup(log.table(withElement, QString()).lastChild()),
             QStringLiteral("<tbody><tr><td><pre>x</pre></td></tr></tbody>"));
}

// Lists of strings go by the same rules as lists of variants: the first is the heading, blanks
// inside a cell do not break, and the empty third list adds no row.
void TestHtmlLog::stringTables()
{
    HtmlLog log(nullptr, QString(), QString(), false);
    QCOMPARE(HtmlLog::toVariants({QStringLiteral("a"), QStringLiteral("b")}),
             QList<QVariant>({QStringLiteral("a"), QStringLiteral("b")}));
    const QDomElement t = log.table(QList<QStringList>{{QStringLiteral("Name"), QStringLiteral("Value")},
                                                       {QStringLiteral("x"), QStringLiteral("1 2")},
                                                       {}});
    QCOMPARE(markup(t), QStringLiteral(
        "<table class=\"nested\"><thead><tr><th>Name</th><th>Value</th></tr></thead>"
        "<tbody><tr><td>x</td><td>1&#160;2</td></tr></tbody></table>"));
}

// Sections stand in the order in which they are started, not in a fixed one, and the calls here
// are shuffled on purpose to show it. Messages and tracepoints get a table with an id, output gets
// a div.
void TestHtmlLog::sectionsInOrderStarted()
{
    HtmlLog log(nullptr, QString(), QString(), true);
    log.printOutputDiv();
    log.printMessageTable();
    log.printLeakReport();
    log.printTracepointsTable();
    QStringList headings;
    // Walks the direct children of the body, so a heading nested deeper in some section would not
    // be counted.
    for (QDomElement h = log.getBody().firstChildElement(QStringLiteral("h3")); !h.isNull();
         h = h.nextSiblingElement(QStringLiteral("h3")))
        headings << h.text();
    QCOMPARE(headings, QStringList({"Output", "Messages", "Memory Leak Report", "Tracepoints"}));

    const QDomElement bar = log.getBody().firstChildElement(QStringLiteral("p"));
    QCOMPARE(bar.attribute(QStringLiteral("id")), QStringLiteral("expand-bar"));
    QCOMPARE(bar.attribute(QStringLiteral("style")), QStringLiteral("display:none;"));
    const QDomElement expand = bar.firstChildElement();
    QCOMPARE(expand.attribute(QStringLiteral("id")), QStringLiteral("expand-all"));
    QCOMPARE(expand.text(), QStringLiteral("[+] Expand All"));
    const QDomElement collapse = expand.nextSiblingElement();
    QCOMPARE(collapse.attribute(QStringLiteral("id")), QStringLiteral("collapse-all"));
    QCOMPARE(collapse.attribute(QStringLiteral("style")), QStringLiteral("margin-left: 1em"));

    QStringList tableIds;
    for (QDomElement t = log.getBody().firstChildElement(QStringLiteral("table")); !t.isNull();
         t = t.nextSiblingElement(QStringLiteral("table")))
        tableIds << t.attribute(QStringLiteral("id"));
    QCOMPARE(tableIds, QStringList({"messages_table", "tracepoints_table"}));
    const QDomElement output = log.getBody().firstChildElement(QStringLiteral("div"));
    QCOMPARE(output.attribute(QStringLiteral("id")), QStringLiteral("output_div"));
    QCOMPARE(output.attribute(QStringLiteral("style")), QStringLiteral("font-family:monospace"));
}

// Follows two messages into the table: the first with ranks and a text of several lines, the
// second with no ranks but with an icon and details.
void TestHtmlLog::messageRows()
{
    HtmlLog log(nullptr, QString(), QString(), false);
    log.printMessageTable();
    CompactSet<int> ranks;
    ranks.parseRanges(QStringLiteral("0-3"));
    LogMessage plain(QStringLiteral("first\n\nline two"), ranks);
    // log() adds no row to the table. One log() and two print() calls must leave two rows, as
    // counted below.
    log.log(&plain);
    log.print(&plain);
    LogMessage detailed(QStringLiteral("second"), CompactSet<int>());
    detailed.setDetails(QStringLiteral("a\nb <c>"));
    QPixmap icon(48, 32);
    icon.fill(Qt::blue);
    detailed.setIcon(icon);
    log.print(&detailed);

    const QDomElement tbody = log.getBody().lastChildElement(QStringLiteral("table")).lastChildElement();
    QCOMPARE(tbody.childNodes().size(), 2);
    const QDomElement first = tbody.firstChildElement();
    QCOMPARE(first.attribute(QStringLiteral("class")), QStringLiteral("diff"));
    // The cells are, in this order, the number, the icon, the time, the ranks and the text.
    const QDomNodeList cells = first.childNodes();
    QCOMPARE(cells.size(), 5);
    QCOMPARE(cells.at(0).firstChildElement().attribute(QStringLiteral("name")), QStringLiteral("message-1"));
    // No icon: an empty cell without alignment.
    QCOMPARE(cells.at(1).toElement().text(), QString());
    QVERIFY(!cells.at(1).toElement().hasAttribute(QStringLiteral("align")));
    QCOMPARE(cells.at(2).toElement().text(), log.getTime(&plain));
    QCOMPARE(cells.at(3).toElement().text(), QStringLiteral("0-3"));
    QCOMPARE(markup(cells.at(4)), QStringLiteral("<td><div>first<br/>line two</div></td>"));

    const QDomElement second = first.nextSiblingElement();
    QVERIFY(!second.hasAttribute(QStringLiteral("class")));
    const QDomElement type = second.childNodes().at(1).toElement();
    QCOMPARE(type.attribute(QStringLiteral("align")), QStringLiteral("center"));
    const QDomElement image = type.firstChildElement(QStringLiteral("img"));
    QPixmap shown;
    QVERIFY(shown.loadFromData(QByteArray::fromBase64(
        image.attribute(QStringLiteral("src")).mid(22).toLatin1())));
    // The icon of 48 by 32 is shown at half its size, with its proportions kept.
    QCOMPARE(shown.size(), QSize(24, 16));
    const QDomElement content = second.childNodes().at(4).firstChildElement(QStringLiteral("div"));
    const QDomElement details = content.lastChildElement(QStringLiteral("div"));
    // Details are folded under a label with a break before it. Their line breaks stay characters,
    // whereas those of the message text become br elements.
    QCOMPARE(markup(details), QStringLiteral(
        "<div><br/><div class=\"toggle\">&#160;Details</div><div>a\nb &lt;c></div></div>"));
}

// A stop goes into the messages table with the same cells as a plain message: its ranks in the
// fourth and its text in the fifth.
void TestHtmlLog::stopPrintsAsMessage()
{
    HtmlLog log(nullptr, QString(), QString(), false);
    log.printMessageTable();
    CompactSet<int> ranks;
    ranks.parseRanges(QStringLiteral("2"));
    LogStop stop(QStringLiteral("Process stopped at a.c:12"), ranks);
    log.print(&stop);
    const QDomElement row = log.getBody().lastChildElement(QStringLiteral("table"))
                                .lastChildElement().firstChildElement();
    QCOMPARE(row.childNodes().at(3).toElement().text(), QStringLiteral("2"));
    QCOMPARE(row.childNodes().at(4).toElement().text(), QStringLiteral("Process stopped at a.c:12"));
}

// Each table counts its own rows. The message printed before must not shift the hit, which still
// is the first, shaded row of its table. Its anchor is called "message-1" as well.
void TestHtmlLog::tracepointRowsCountSeparately()
{
    HtmlLog log(nullptr, QString(), QString(), false);
    log.printMessageTable();
    log.printTracepointsTable();
    LogMessage message(QStringLiteral("m"), CompactSet<int>());
    log.print(&message);
    TracepointResponse hit;
    CompactSet<int> ranks;
    ranks.parseRanges(QStringLiteral("1,3"));
    hit.setNodeIds(ranks);
    log.print(&hit);
    // The tracepoints table was started last, so it is the last table in the body.
    const QDomElement tbody
        = log.getBody().lastChildElement(QStringLiteral("table")).lastChildElement();
    const QDomElement row = tbody.firstChildElement();
    QCOMPARE(row.attribute(QStringLiteral("class")), QStringLiteral("diff"));
    const QDomNodeList cells = row.childNodes();
    QCOMPARE(cells.size(), 5);
    QCOMPARE(cells.at(0).firstChildElement().attribute(QStringLiteral("name")), QStringLiteral("message-1"));
    QCOMPARE(cells.at(3).toElement().text(), QStringLiteral("1,3"));
    QCOMPARE(cells.at(4).toElement().attribute(QStringLiteral("nowrap")), QStringLiteral("nowrap"));
}

// The styles are compared as whole strings, so the blanks after the semicolons count. Error output
// adds a red colour behind the style for white space, which differs between lines and raw output.
void TestHtmlLog::outputBlocks_data()
{
    QTest::addColumn<bool>("raw");
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QString>("style");
    QTest::newRow("line") << false << OutputResponse::Output << "white-space: nowrap; ";
    QTest::newRow("error line") << false << OutputResponse::Error
                                << "white-space: nowrap; color:red; ";
    QTest::newRow("raw") << true << OutputResponse::Output << "white-space: pre;";
    QTest::newRow("raw error") << true << OutputResponse::Error << "white-space: pre;color:red; ";
}

// A line of output is put into a div and so stands on a line by itself. Raw output goes into a
// span, which lets one piece continue where the last one stopped, and the breaks inside it become
// br elements.
void TestHtmlLog::outputBlocks()
{
    QFETCH(bool, raw);
    QFETCH(QString, channel);
    QFETCH(QString, style);
    HtmlLog log(nullptr, QString(), QString(), false);
    log.printOutputDiv();
    CompactSet<int> ranks;
    ranks.parseRanges(QStringLiteral("4"));
    if (raw) {
        LogRawOutput output(ranks, QStringLiteral("program"), channel, QByteArray("x\ny"),
                            QStringLiteral("x\ny"));
        log.print(&output);
    } else {
        LogOutput output(QStringLiteral("prefix"), OutputLine{ranks, channel, QStringLiteral("hello")});
        // As with messages, log() adds nothing to the report, so a single block is found below.
        log.log(&output);
        log.print(&output);
    }
    const QDomElement area = log.getBody().lastChildElement(QStringLiteral("div"));
    QCOMPARE(area.childNodes().size(), 1);
    const QDomElement block = area.firstChildElement();
    QCOMPARE(block.tagName(), raw ? QStringLiteral("span") : QStringLiteral("div"));
    QCOMPARE(block.attribute(QStringLiteral("style")), style);
    // Everything up to the first ">" is the opening tag, whose style has been compared already.
    // From '<span style="...">x<br/>y</span>' the part left is "x<br/>y</span>". For a line, just
    // the end with ranks and text is compared.
    if (raw)
        QCOMPARE(markup(block).section(QLatin1Char('>'), 1), QStringLiteral("x<br/>y</span>"));
    else
        QVERIFY2(block.text().endsWith(QStringLiteral("4: hello")), qPrintable(block.text()));
}

// The table or div of a section exists only once its start method has been called. Until then
// print() has nowhere to put an entry and must drop it quietly, without starting the section
// itself.
void TestHtmlLog::printingIntoUnstartedSectionsAddsNothing()
{
    HtmlLog log(nullptr, QString(), QString(), false);
    LogMessage message(QStringLiteral("m"), CompactSet<int>());
    TracepointResponse hit;
    LogOutput output(QStringLiteral("p"), OutputLine{CompactSet<int>(), OutputResponse::Output,
                                                     QStringLiteral("o")});
    log.print(&message);
    log.print(&hit);
    log.print(&output);
    // The cast picks the overload for messages, since a bare nullptr would fit several of them. A
    // null message is ignored.
    log.print(static_cast<const LogMessage *>(nullptr));
    QVERIFY(!log.getBody().hasChildNodes());
}

// Adds classes to the cells of an ordinary nested table: "toggle-row" to those with text, and
// "crashed" beside it in the first row, which has a bold font and a function that starts with a
// star. The second row, with "*main" and no font, stays unmarked.
void TestHtmlLog::stacksTableMarksCrashedRows()
{
    HtmlLog log(nullptr, QString(), QString(), false);
    QDomElement element = log.elem(QStringLiteral("pre"));
    QFont bold;
    bold.setBold(true);
    const QList<QVariant> rows{
        QVariant(QStringList{QStringLiteral("Processes"), QStringLiteral("Threads"),
                             QStringLiteral("Function")}),
        QVariant(row({bold, QStringLiteral("0-3"), QString(), QStringLiteral("  * main")})),
        QVariant(row({QStringLiteral("4"), QStringLiteral("1"), QStringLiteral("*main"),
                      QVariant::fromValue(element)}))};
    const QDomElement t = log.stacksTable(rows, QStringLiteral("stack_1"));
    QCOMPARE(t.attribute(QStringLiteral("class")), QStringLiteral("nested"));
    QCOMPARE(t.attribute(QStringLiteral("id")), QStringLiteral("stack_1"));
    const QDomElement crashed = t.lastChildElement().firstChildElement();
    // Three children from four entries, because the font is a marker and not a cell.
    QCOMPARE(crashed.childNodes().size(), 3);
    QCOMPARE(crashed.childNodes().at(0).toElement().attribute(QStringLiteral("class")),
             QStringLiteral("toggle-row crashed"));
    // The thread cell of this row is empty, and an empty cell gets no class even in a crashed row.
    QVERIFY(!crashed.childNodes().at(1).toElement().hasAttribute(QStringLiteral("class")));
    QCOMPARE(crashed.childNodes().at(2).toElement().attribute(QStringLiteral("class")),
             QStringLiteral("toggle-row crashed"));
    // The class goes on the cell, the bold wrapper inside it.
    QCOMPARE(crashed.childNodes().at(2).firstChild().nodeName(), QStringLiteral("b"));
    const QDomElement plain = crashed.nextSiblingElement();
    QCOMPARE(plain.childNodes().at(2).toElement().attribute(QStringLiteral("class")),
             QStringLiteral("toggle-row"));
    // A cell holding an element has no text: no class.
    QVERIFY(!plain.childNodes().at(3).toElement().hasAttribute(QStringLiteral("class")));
    QCOMPARE(plain.childNodes().at(3).firstChild().nodeName(), QStringLiteral("pre"));
}

void TestHtmlLog::sourceSnippets_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("cssClass"); // empty: an empty "div"
    QTest::addColumn<QString>("excerpt");
    QTest::newRow("middle") << "main (src/a.c:12)" << "prettyprint linenums:9"
                            << "\nline 9\nline 10\nline 11\nline 12\nline 13\nline 14\nline 15";
    QTest::newRow("line 2 of ten") << "f (ten.c:2)" << "prettyprint linenums:1"
                                   << "\nline 1\nline 2\nline 3\nline 4\nline 5";
    QTest::newRow("last line") << "f (ten.c:10)" << "prettyprint linenums:7"
                               << "\nline 7\nline 8\nline 9\nline 10";
    // The smallest case: the file has one line and no final break, and both ends of the excerpt
    // are cut.
    QTest::newRow("one-line file") << "f (one.c:1)" << "prettyprint linenums:1" << "\nline 1";
    QTest::newRow("past the end") << "f (ten.c:11)" << QString() << QString();
    QTest::newRow("line 0") << "f (ten.c:0)" << QString() << QString();
    QTest::newRow("drive letter") << "f (C:\\a.c:12)" << QString() << QString();
    QTest::newRow("not a number") << "f (ten.c:x)" << QString() << QString();
    QTest::newRow("no location") << "main" << QString() << QString();
    QTest::newRow("missing file") << "f (gone.c:3)" << QString() << QString();
    QTest::newRow("fortran") << "solve (solve.f90:2)" << "prettyprint linenums:1 lang-fortran"
                             << "\nprogram p\ninteger :: i\nend program p";
}

// The rows come back as a new list with one more column: "Source" in the heading and an element in
// each row. The location cells stay as they were.
void TestHtmlLog::sourceSnippets()
{
    QFETCH(QString, location);
    QFETCH(QString, cssClass);
    QFETCH(QString, excerpt);
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("src/a.c")), numberedLines(20, true));
    writeFile(dir.filePath(QStringLiteral("ten.c")), numberedLines(10, true));
    writeFile(dir.filePath(QStringLiteral("one.c")), QStringLiteral("line 1"));
    writeFile(dir.filePath(QStringLiteral("solve.f90")),
              QStringLiteral("program p\ninteger :: i\nend program p\n"));
    Portal::setLocalSourceCodeReader();
    // Declared before the log that is given its address, so it is destroyed after the log.
    ProjectFilesIndex index;
    // The debugger names files by the paths the program was built with.
    for (const char *name : {"src/a.c", "ten.c", "one.c", "solve.f90"})
        index.addFile(QString::fromLatin1(name), dir.filePath(QString::fromLatin1(name)));

    HtmlLog log(nullptr, QString(), QString(), false);
    log.setFilesIndex(&index);
    const QList<QVariant> rows{QVariant(QStringList{QStringLiteral("Function")}),
                               QVariant(row({location}))};
    const QList<QVariant> result = log.addSourceSnippets(rows, false);
    QCOMPARE(result.size(), 2);
    QCOMPARE(result.first().toStringList(), QStringList({"Function", "Source"}));
    const QList<QVariant> cells = result.at(1).toList();
    QCOMPARE(cells.size(), 2);
    QCOMPARE(cells.first().toString(), location);
    // The snippet is a finished element inside the variant. table() can put it into a cell as it
    // is, which nestedTableShapes() checks.
    const QDomElement cell = cells.last().value<QDomElement>();
    if (cssClass.isEmpty()) {
        QCOMPARE(cell.tagName(), QStringLiteral("div"));
        QVERIFY(!cell.hasChildNodes());
        QVERIFY(!cell.hasAttributes());
    } else {
        QCOMPARE(cell.tagName(), QStringLiteral("pre"));
        QCOMPARE(cell.attribute(QStringLiteral("class")), cssClass);
        // The excerpt begins with a line break. An HTML reader drops a break directly after the
        // opening pre tag, so the listing does not start with an empty line there.
        QCOMPARE(cell.text(), excerpt);
    }
}

void TestHtmlLog::sourceSnippetPreview()
{
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("a.c")), QStringLiteral("int main()\n{\n    return 1;\n}\n"));
    Portal::setLocalSourceCodeReader();
    // Left empty on purpose, so that the file can only be found through its absolute path.
    ProjectFilesIndex index;
    HtmlLog log(nullptr, QString(), QString(), false);
    log.setFilesIndex(&index);
    // An absolute path that exists is found on disk.
    const QList<QVariant> rows{QVariant(QStringList{QStringLiteral("Function")}),
                               QVariant(row({QStringLiteral("main (%1:3)").arg(dir.filePath("a.c"))})),
                               QVariant(QVariantList())};
    const QList<QVariant> result = log.addSourceSnippets(rows, true);
    QCOMPARE(result.size(), 3);
    const QDomElement toggle = result.at(1).toList().last().value<QDomElement>();
    const QDomElement label = toggle.firstChildElement();
    QCOMPARE(label.attribute(QStringLiteral("class")), QStringLiteral("toggle"));
    const QDomElement preview = label.firstChildElement(QStringLiteral("pre"));
    QCOMPARE(preview.attribute(QStringLiteral("class")), QStringLiteral("source-preview prettyprint"));
    QCOMPARE(preview.text(), QStringLiteral("return 1;"));
    const QDomElement snippet = label.nextSiblingElement().firstChildElement(QStringLiteral("pre"));
    QCOMPARE(snippet.attribute(QStringLiteral("class")), QStringLiteral("prettyprint linenums:1"));
    QCOMPARE(snippet.text(), QStringLiteral("\nint main()\n{\n    return 1;\n}"));
    // An empty row keeps its place, with an empty cell.
    QCOMPARE(result.at(2).toList().size(), 1);
    // The row had no cells, so the single one it has now is the added source cell; leaving it out
    // would shift the rows against those of the input.
    QCOMPARE(result.at(2).toList().first().value<QDomElement>().tagName(), QStringLiteral("div"));
}

// Without an index the result is an empty list and not the rows as given. A caller must not
// replace its rows by the result unless an index has been set.
void TestHtmlLog::noIndexNoSnippets()
{
    HtmlLog log(nullptr, QString(), QString(), false);
    QVERIFY(log.addSourceSnippets({QVariant(QStringList{QStringLiteral("F")})}, false).isEmpty());
}

// The tag is looked for in upper case and anywhere in the string, so "EQUALCHANGED" without a
// blank counts as both. CHANGED gives bold and dark blue, EQUAL gives italic and green. With both,
// the cells are bold and italic and the blue wins.
void TestHtmlLog::variableHighlighting_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("expected");
    QTest::newRow("changed and equal")
        << "CHANGED EQUAL" << "<tr style=\"color:#000080\"><td><b><i>x</i></b></td><td><b><i>1 </i></b></td></tr>";
    QTest::newRow("equal and changed")
        << "EQUALCHANGED" << "<tr style=\"color:#000080\"><td><b><i>x</i></b></td><td><b><i>1 </i></b></td></tr>";
    QTest::newRow("changed") << "CHANGED"
                             << "<tr style=\"color:#000080\"><td><b>x</b></td><td><b>1 </b></td></tr>";
    QTest::newRow("equal") << "EQUAL"
                           << "<tr style=\"color:#008000\"><td><i>x</i></td><td><i>1 </i></td></tr>";
    QTest::newRow("neither") << "" << "<tr><td>x</td><td>1 </td></tr>";
    QTest::newRow("lower case") << "changed" << "<tr><td>x</td><td>1 </td></tr>";
}

void TestHtmlLog::variableHighlighting()
{
    QFETCH(QString, tag);
    QFETCH(QString, expected);
    HtmlLog log(nullptr, QString(), QString(), false);
    QMap<QString, QVariant> variables;
    // A variable is a list whose first element is the tag and whose other elements are the value.
    // The tag is not printed, and the blank in "1 " is the one that follows each element of a
    // list.
    variables.insert(QStringLiteral("x"), QVariantList{tag, QStringLiteral("1")});
    const QDomElement t = log.table(log.toVariablesTable(variables), QString());
    QCOMPARE(markup(t.lastChild().firstChild()), expected);
}

// Names that start with "$" are registers and are left out here; toRegistersTable() adds them in
// its own form. The rows follow the order of the map's keys, so "a" comes before "b" although it
// was inserted later.
void TestHtmlLog::variablesTableLeavesOutRegisters()
{
    HtmlLog log(nullptr, QString(), QString(), false);
    QMap<QString, QVariant> variables;
    variables.insert(QStringLiteral("$pc"), QVariantList{QString(), QStringLiteral("0x1")});
    // After the tag come "2", a null pixmap and "1 - 3". Each is followed by a plain blank and the
    // pixmap prints nothing, which gives "2", two blanks and the range with its own blanks turned
    // into &#160;.
    variables.insert(QStringLiteral("b"), QVariantList{QString(), QStringLiteral("2"), QPixmap(),
                                                       QStringLiteral("1 - 3")});
    // An empty list has not even a tag. The variable still gets its row, with an empty value.
    variables.insert(QStringLiteral("a"), QVariantList());
    const QDomElement t = log.table(log.toVariablesTable(variables), QString());
    QCOMPARE(markup(t.firstChild()), QStringLiteral("<thead><tr><th>Name</th><th>Value</th></tr></thead>"));
    QCOMPARE(markup(t.lastChild()), QStringLiteral(
        "<tbody><tr><td>a</td><td/></tr><tr><td>b</td><td>2  1&#160;-&#160;3 </td></tr></tbody>"));

    QMap<QString, QVariant> registersOnly;
    registersOnly.insert(QStringLiteral("$sp"), QVariantList{QString(), QStringLiteral("0")});
    QCOMPARE(markup(log.table(log.toVariablesTable(registersOnly), QString()).lastChild()),
             QStringLiteral("<tbody/>"));
}

// A frame without variables gets an empty string, so no label appears that would unfold to
// nothing. Otherwise the table is folded under the given label, and its id joins the number of the
// snapshot and the number of the row. In a new log that is stack_0_row_2; the third snapshot of
// snapshotRowIds() has stack_3_row_1.
void TestHtmlLog::frameVariablesCell()
{
    HtmlLog log(nullptr, QString(), QString(), false);
    QCOMPARE(log.constructVariablesContent(QStringLiteral("rank 0"), {}, 1), QVariant(QString()));
    QMap<QString, QVariant> variables;
    variables.insert(QStringLiteral("i"), QVariantList{QString(), QStringLiteral("3")});
    const QDomElement toggle
        = log.constructVariablesContent(QStringLiteral("rank 0"), variables, 2).value<QDomElement>();
    QCOMPARE(toggle.firstChildElement().attribute(QStringLiteral("class")), QStringLiteral("toggle"));
    QCOMPARE(markup(toggle.firstChildElement()),
             QStringLiteral("<div class=\"toggle\">&#160;rank 0</div>"));
    const QDomElement t = toggle.lastChildElement().firstChildElement(QStringLiteral("table"));
    QCOMPARE(t.attribute(QStringLiteral("id")), QStringLiteral("stack_0_row_2"));
}

// Registers carry their value twice, as text in the list and as a captured tree in its fourth
// element. The rows are made from the tree, and a register without one gets no row.
void TestHtmlLog::registerRows()
{
    HtmlLog log(nullptr, QString(), QString(), false);
    VariableOfflineMap leafValue;
    leafValue.add(QStringLiteral("0x40\n\n0x41"));
    VariableOfflineMap leafTree;
    leafTree.add(QStringLiteral("$pc"), leafValue);

    // Built from the leaves up: add() with one argument sets a value, with two it puts a map under
    // a name. The result is $s with the members x = 1 and inner, which in turn holds y = 2.
    VariableOfflineMap x, y, inner, members, structTree;
    x.add(QStringLiteral("1"));
    y.add(QStringLiteral("2"));
    inner.add(QStringLiteral("y"), y);
    members.add(QStringLiteral("x"), x);
    members.add(QStringLiteral("inner"), inner);
    structTree.add(QStringLiteral("$s"), members);

    QMap<QString, QVariant> variables;
    variables.insert(QStringLiteral("$pc"), QVariantList{QString(), QStringLiteral("0x40"), QString(),
                                                         QVariant::fromValue(leafTree)});
    variables.insert(QStringLiteral("$s"), QVariantList{QString(), QString(), QString(),
                                                        QVariant::fromValue(structTree)});
    // Not a captured tree: no rows.
    variables.insert(QStringLiteral("$t"), QVariantList{QString(), QStringLiteral("1")});
    // Has no "$" in front, so it is a row of the variables table and not one of the register rows.
    variables.insert(QStringLiteral("plain"), QVariantList{QString(), QStringLiteral("5")});

    QDomElement t = log.table(log.toVariablesTable(variables), QString());
    // Appends to the table itself, behind the tbody, which is why the register rows are the
    // children 2 and 3 below. toVariablesTable() left these names out, so no register appears
    // twice.
    log.toRegistersTable(t, variables);
    // thead, tbody, then one row per register entry.
    QCOMPARE(t.childNodes().size(), 4);
    // The text comes from the tree, "0x40", an empty line and "0x41", and not from the shorter
    // "0x40" in the list. The empty line is dropped as in multiLineText().
    QCOMPARE(markup(t.childNodes().at(2)), QStringLiteral("<tr><td>$pc</td><td>0x40<br/>0x41</td></tr>"));
    const QDomElement structRow = t.childNodes().at(3).toElement();
    QCOMPARE(structRow.firstChildElement().text(), QStringLiteral("$s"));
    // A register with members has a folded table in place of a value, and a member with members of
    // its own has another one inside that.
    const QDomElement toggle = structRow.lastChildElement().firstChildElement();
    QCOMPARE(toggle.firstChildElement().attribute(QStringLiteral("class")), QStringLiteral("toggle"));
    const QDomElement level1 = toggle.lastChildElement().firstChildElement(QStringLiteral("table"));
    QVERIFY(!level1.hasAttribute(QStringLiteral("id")));
    QVERIFY(!level1.hasAttribute(QStringLiteral("class")));
    // Members of the first level are rows appended after the skeleton.
    QCOMPARE(level1.childNodes().size(), 4);
    QCOMPARE(markup(level1.childNodes().at(2)), QStringLiteral("<tr><td><tr><td>x</td><td>1</td></tr></td></tr>"));
    const QDomElement innerToggle = level1.childNodes().at(3).firstChild().firstChild().toElement();
    const QDomElement level2 = innerToggle.lastChildElement().firstChildElement(QStringLiteral("table"));
    // The table of the inner members carries the name of the register as its id, while the table
    // of the first level has neither id nor class.
    QCOMPARE(level2.attribute(QStringLiteral("id")), QStringLiteral("$s"));
    QCOMPARE(markup(level2.lastChild()), QStringLiteral("<tr><td><tr><td>y</td><td>2</td></tr></td></tr>"));
}

// A set of data is printed as one row of the messages table, and the number of that row goes into
// the ids of its tables. The same stacks printed three times thus get stack_1, stack_2 and
// stack_3, and ids stay unique within the report.
void TestHtmlLog::snapshotRowIds()
{
    HtmlLog log(nullptr, QString(), QString(), false);
    log.printMessageTable();
    const QList<QVariant> stacks{QVariant(QStringList{QStringLiteral("Processes"), QStringLiteral("Function")}),
                                 QVariant(row({QStringLiteral("0"), QStringLiteral("main")}))};
    QMap<QString, QVariant> frame;
    frame.insert(LOG_RANK_AND_THREAD, QStringLiteral("rank 0"));
    frame.insert(QStringLiteral("i"), QVariantList{QString(), QStringLiteral("1")});
    QMap<QString, QVariant> locals;
    locals.insert(QStringLiteral("j"), QVariantList{QString(), QStringLiteral("2")});
    // Two equal sets, so that the ids can differ by nothing but the number of the row.
    for (int i = 0; i < 2; ++i) {
        QMap<LogData::Type, LogData> set;
        set.insert(LogData::Stacks, LogData::create(LogData::Stacks, QVariant(stacks), {}));
        set.insert(LogData::Locals, LogData::create(LogData::Locals, QVariant(locals), {}));
        set.insert(LogData::CurrentStack,
                   LogData::create(LogData::CurrentStack, QStringLiteral("#0 main"), {}));
        log.print(set);
    }
    QMap<LogData::Type, LogData> withFrames;
    withFrames.insert(LogData::Stacks, LogData::create(LogData::Stacks, QVariant(stacks), {}));
    withFrames.insert(LogData::Locals, LogData::create(LogData::Locals, QVariant(locals), {}));
    // The first entry is the heading of the new column, and each one after it holds the variables
    // for the stack row in the same place. The single frame here belongs to row 1, hence
    // stack_3_row_1.
    withFrames.insert(LogData::VariablesForStacks,
                      LogData::create(LogData::VariablesForStacks,
                                      QVariantList{QStringLiteral("Variables"), frame}, {}));
    log.print(withFrames);

    const QString text = log.toString();
    // Collected from the parsed report in document order, so the list shows the nesting too: the
    // table of the frame's variables comes right after the stack table that holds it. The current
    // stack is plain text and adds no id.
    QStringList ids;
    const QDomDocument parsed = parse(text);
    const QDomNodeList tables = parsed.elementsByTagName(QStringLiteral("table"));
    for (int i = 0; i < tables.size(); ++i) {
        const QString id = tables.at(i).toElement().attribute(QStringLiteral("id"));
        if (!id.isEmpty())
            ids << id;
    }
    // Locals are left out where the frames carry their own variables.
    QCOMPARE(ids, QStringList({"messages_table", "stack_1", "locals_1", "stack_2", "locals_2",
                               "stack_3", "stack_3_row_1"}));
    const QDomElement tbody = parsed.elementsByTagName(QStringLiteral("tbody")).at(0).toElement();
    QCOMPARE(tbody.childNodes().size(), 3);
    const QDomElement first = tbody.firstChildElement();
    QCOMPARE(first.attribute(QStringLiteral("class")), QStringLiteral("diff"));
    QCOMPARE(first.childNodes().size(), 5);
    QCOMPARE(first.childNodes().at(1).toElement().text(), QString());
    const QDomElement content = first.lastChildElement().firstChildElement(QStringLiteral("div"));
    // A set has no message text of its own, so this fixed title stands in its place, and the icon
    // cell stays empty.
    QCOMPARE(content.firstChild().nodeValue(), QStringLiteral("Additional Information"));
    // Stacks expanded, current stack collapsed, locals expanded, in type order.
    QStringList toggles;
    // Child 0 of a block is the break in front of the toggle, child 1 its label. The current stack
    // was inserted last and yet stands in the middle, because a QMap is ordered by its keys.
    for (QDomElement block = content.firstChildElement(); !block.isNull();
         block = block.nextSiblingElement())
        toggles << block.childNodes().at(1).toElement().attribute(QStringLiteral("class"));
    QCOMPARE(toggles, QStringList({"toggle toggle_start_expanded", "toggle",
                                   "toggle toggle_start_expanded"}));
}

// Frame variables are shown inside the stack rows, so without stacks there is no place for them,
// and the empty locals add nothing either. The row is still printed and numbered, with just its
// title.
void TestHtmlLog::snapshotOfFrameVariablesOnly()
{
    HtmlLog log(nullptr, QString(), QString(), false);
    log.printMessageTable();
    QMap<LogData::Type, LogData> set;
    set.insert(LogData::VariablesForStacks,
               LogData::create(LogData::VariablesForStacks, QVariantList{QStringLiteral("V")}, {}));
    set.insert(LogData::Locals, LogData::create(LogData::Locals, QVariantMap(), {}));
    log.print(set);
    const QDomElement row = log.getBody().lastChildElement(QStringLiteral("table"))
                                .lastChildElement().firstChildElement();
    QCOMPARE(markup(row.lastChild()), QStringLiteral("<td><div>Additional Information</div></td>"));
    QCOMPARE(row.firstChild().firstChild().toElement().attribute(QStringLiteral("name")),
             QStringLiteral("message-1"));
}

// Evaluated expressions may be registers too. They take the same path as in registerRows(): left
// out of the variables table, whose tbody is empty for that reason, and then appended behind it as
// rows of their own.
void TestHtmlLog::evaluationsWithRegisters()
{
    HtmlLog log(nullptr, QString(), QString(), false);
    log.printMessageTable();
    VariableOfflineMap value, tree;
    value.add(QStringLiteral("7"));
    tree.add(QStringLiteral("$r"), value);
    QMap<QString, QVariant> evaluations;
    evaluations.insert(QStringLiteral("$r"), QVariantList{QString(), QStringLiteral("7"), QString(),
                                                          QVariant::fromValue(tree)});
    QMap<LogData::Type, LogData> set;
    set.insert(LogData::Evaluate, LogData::create(LogData::Evaluate, QVariant(evaluations), {}));
    log.print(set);
    // The way down is table, tbody, row, last cell, the div with the title, the toggle, its folded
    // part and the table inside that.
    const QDomElement t = log.getBody().lastChildElement(QStringLiteral("table"))
                              .lastChildElement().firstChildElement().lastChildElement()
                              .firstChildElement().firstChildElement().lastChildElement()
                              .firstChildElement();
    QCOMPARE(t.tagName(), QStringLiteral("table"));
    QVERIFY(!t.hasAttribute(QStringLiteral("id")));
    QCOMPARE(markup(t), QStringLiteral(
        "<table class=\"nested\"><thead><tr><th>Name</th><th>Value</th></tr></thead><tbody/>"
        "<tr><td>$r</td><td>7</td></tr></table>"));
}

// The hues are spread evenly round the colour circle, starting at red. Two locations give red and
// the cyan opposite to it; three give red, green and blue, a third of the circle apart.
void TestHtmlLog::leakColours_data()
{
    QTest::addColumn<int>("locations");
    QTest::addColumn<QStringList>("colours");
    QTest::newRow("one") << 1 << QStringList{"#d47070"};
    QTest::newRow("two") << 2 << QStringList{"#d47070", "#70d4d4"};
    QTest::newRow("three") << 3 << QStringList{"#d47070", "#70d470", "#7070d4"};
}

void TestHtmlLog::leakColours()
{
    QFETCH(int, locations);
    QFETCH(QStringList, colours);
    // A tolerance of zero keeps every location as a segment of its own, so the number of colours
    // equals the number of locations.
    LeakEnv env(QByteArray("0"));
    QVector<FunctionAllocations> functions;
    for (int i = 0; i < locations; ++i)
        functions.append(location(QStringLiteral("f%1").arg(i), 100));
    QDomElement head;
    leakMarkup({rankOf(0, functions)}, 1, 8, 10, 5, &head);
    QStringList rules;
    for (int k = 0; k < locations; ++k)
        rules << QStringLiteral("div.LeakTableSegment%1 {background-color:%2;}").arg(k + 1).arg(colours.at(k));
    // Number 0 belongs to the grey "Other" segment. Its rule comes last and is written even when
    // no location was folded, and the numbers of the locations start at 1 for this reason.
    rules << QStringLiteral("div.LeakTableSegment0 {background-color:#878787;}");
    // The leak rules form a style element of their own behind the report's stylesheet, so the last
    // one in the head is theirs.
    QCOMPARE(head.lastChildElement(QStringLiteral("style")).text(), rules.join(QLatin1Char('\n')));
}

// The sizes add up to 10000, so one hundredth is 100. The location of 99 is smaller and moves into
// the others with its size and count, while the one of exactly 100 stays. The order of those that
// stay does not change.
void TestHtmlLog::leakFolding()
{
    RankAllocations rank = rankOf(0, {location("big", 9801), location("small", 99), location("edge", 100)});
    QCOMPARE(HtmlLog::getLargestTotalMemoryLeakFromRanks({rank}), quint64(10000));
    HtmlLog::combineAllocationsSmallerThan(rank, quint64(0.01 * 10000));
    QCOMPARE(rank.functions.size(), 2);
    QCOMPARE(rank.functions.at(0).function, QStringLiteral("big"));
    QCOMPARE(rank.functions.at(1).function, QStringLiteral("edge"));
    QCOMPARE(rank.others.size, quint64(99));
    QCOMPARE(rank.others.count, quint64(1));
    RankAllocations untouched = rankOf(0, {location("a", 1)});
    // A limit of 0 folds nothing, as no unsigned size is below it. That is how a tolerance of zero
    // turns the folding off.
    HtmlLog::combineAllocationsSmallerThan(untouched, 0);
    QCOMPARE(untouched.functions.size(), 1);
    // No ranks at all give a total of 0 and not a failure.
    QCOMPARE(HtmlLog::getLargestTotalMemoryLeakFromRanks({}), quint64(0));
}

// The setting is a percentage: "5" gives 0.05 and "200" gives 2.0, with no upper limit. Text that
// is no number falls back to the default of 0.01, and a negative number is raised to 0. The
// paragraph on "Other" is left out when the tolerance is 0, since nothing can be folded then.
void TestHtmlLog::leakTolerance_data()
{
    QTest::addColumn<QByteArray>("setting");
    QTest::addColumn<double>("tolerance");
    QTest::addColumn<bool>("paragraph");
    QTest::newRow("unset") << QByteArray() << 0.01 << true;
    QTest::newRow("zero") << QByteArray("0") << 0.0 << false;
    QTest::newRow("letters") << QByteArray("abc") << 0.01 << true;
    QTest::newRow("five") << QByteArray("5") << 0.05 << true;
    QTest::newRow("two hundred") << QByteArray("200") << 2.0 << true;
    QTest::newRow("negative") << QByteArray("-3") << 0.0 << false;
}

void TestHtmlLog::leakTolerance()
{
    QFETCH(QByteArray, setting);
    QFETCH(double, tolerance);
    QFETCH(bool, paragraph);
    LeakEnv env(setting);
    QCOMPARE(HtmlLog::leakTableSegmentTolerance(), tolerance);
    QCOMPARE(HtmlLog::topYLocationsHtml(10).contains(QStringLiteral("'Other'")), paragraph);
    // With a single location the text speaks of "the location" and names no number.
    QVERIFY(HtmlLog::topYLocationsHtml(1).contains(QStringLiteral("the location with")));
    // The rank totals are 1000 and 500, so a tolerance of 2.0 puts the limit at 2000, above any
    // location, and all of them fold.
    if (setting == "200") {
        // Every location folds: only the Other legend row, one grey segment a bar.
        const QString text = leakMarkup({rankOf(0, {location("a", 600), location("b", 400)}),
                                         rankOf(1, {location("a", 500)})},
                                        2);
        QVERIFY(!text.contains(QStringLiteral("class=\"LeakTableSegment1\"")));
        QVERIFY(!text.contains(QStringLiteral("id=\"LeakTableLegendSegment1\"")));
        QVERIFY(text.contains(QStringLiteral("id=\"LeakTableLegendSegment0\"")));
        QVERIFY(text.contains(QStringLiteral("id=\"LeakTableSegment0_0\"")));
        QVERIFY(text.contains(QStringLiteral("id=\"LeakTableSegment1_0\"")));
        // Bars are scaled to the largest rank total, 1000 bytes: the second rank with 500 gets
        // half the width, the first all of it. The minimum of 6px keeps a small share visible.
        QVERIFY(text.contains(QStringLiteral("float:left;width:50%;min-width:6px;")));
        QVERIFY(text.contains(QStringLiteral("float:left;width:100%;min-width:6px;")));
    }
}

// With one process the line speaks of locations, with more of ranks. If the limit covers all
// processes it says "All": 4 processes and a limit of 8 give "All 4 ranks:", while 16 and 8 give
// "Top 8 ranks". A limit of 1 takes the singular.
void TestHtmlLog::leakTopLine_data()
{
    QTest::addColumn<int>("processes");
    QTest::addColumn<int>("rankLimit");
    QTest::addColumn<QString>("line");
    QTest::newRow("one process") << 1 << 8 << "Top 10 locations with the greatest memory leakage:";
    QTest::newRow("all") << 4 << 8 << "All 4 ranks:";
    QTest::newRow("top ranks") << 16 << 8 << "Top 8 ranks with the greatest memory leakage:";
    QTest::newRow("one rank") << 16 << 1 << "Top rank with the greatest memory leakage:";
}

void TestHtmlLog::leakTopLine()
{
    QFETCH(int, processes);
    QFETCH(int, rankLimit);
    QFETCH(QString, line);
    HtmlLog log(nullptr, QString(), QString(), true);
    log.printLeakReport();
    // Just one rank has leaks in each case, so the numbers in the line come from the process count
    // and the limit and not from the ranks listed.
    LogLeaks leaks({rankOf(2, {location("main", 10)})}, processes, QString(), rankLimit, 10, 5);
    log.print(&leaks);
    const QDomElement area = log.getBody().lastChildElement(QStringLiteral("div"));
    const QDomElement top = area.firstChildElement(QStringLiteral("div"));
    QCOMPARE(top.text(), line);
    const QDomElement a = top.firstChildElement(QStringLiteral("a"));
    // The wording of the tooltip is left open; what matters is that it is created and destroyed
    // under the same name.
    QVERIFY(a.attribute(QStringLiteral("onmouseover")).startsWith(QStringLiteral("createTooltip('topXTooltip', '")));
    QCOMPARE(a.attribute(QStringLiteral("onmouseout")), QStringLiteral("destroyTooltip('topXTooltip');"));
    // "Rank" cells only for more than one process.
    const QDomElement barRow = area.firstChildElement(QStringLiteral("div")).nextSiblingElement(QStringLiteral("div"))
                                   .firstChildElement(QStringLiteral("table")).lastChildElement().firstChildElement();
    QCOMPARE(barRow.firstChildElement().text(), processes > 1 ? QStringLiteral("Rank") : QStringLiteral("10"));
}

// The call paths of a location stand in a block whose id joins the rank and the number of the
// location, counted from 1: the first location of rank 2 is LeakStacks2_1. The heading names the
// rank when there is more than one process and leaves it out otherwise.
void TestHtmlLog::leakCallPaths()
{
    LeakEnv env(QByteArray("0"));
    const QString multi = leakMarkup({rankOf(2, {location("main", 300, 3)})}, 4, 8, 10, 5);
    QVERIFY(multi.contains(QStringLiteral(
        "Largest <a class=\"text-with-tooltip\"")) || multi.contains(QStringLiteral("Largest <a ")));
    const QDomDocument parsed = parse(multi);
    QDomElement block;
    // QDomDocument::elementById() does not know which attributes are ids and finds nothing, so the
    // divs are searched one by one.
    const QDomNodeList divs = parsed.elementsByTagName(QStringLiteral("div"));
    for (int i = 0; i < divs.size(); ++i)
        if (divs.at(i).toElement().attribute(QStringLiteral("id")) == QLatin1String("LeakStacks2_1"))
            block = divs.at(i).toElement();
    QVERIFY(!block.isNull());
    QCOMPARE(block.attribute(QStringLiteral("class")), QStringLiteral("BacktraceDiv"));
    QCOMPARE(block.firstChildElement(QStringLiteral("p")).text(),
             QStringLiteral("Largest 3 allocation call paths at [main] on [rank 2]:"));
    const QDomElement firstPath = block.firstChildElement(QStringLiteral("div"));
    // The first path made by location() has a count of 1 and the full size of 300 bytes, and the
    // singular is used for a count of 1.
    QCOMPARE(firstPath.firstChildElement(QStringLiteral("p")).text(),
             QStringLiteral("1 unfreed allocation (300 B in total)"));
    const QDomElement t = firstPath.firstChildElement(QStringLiteral("table"));
    QCOMPARE(t.attribute(QStringLiteral("class")), QStringLiteral("backtrace"));
    // The parsed text holds the character itself, U+00A0, where the written report has &#160;
    // between the number of the frame and its function.
    QCOMPARE(t.lastChildElement().firstChildElement().text(), QStringLiteral("#0\u00a0malloc"));

    // More paths than the limit: the heading counts the limit, all are listed.
    const QDomDocument limited = parse(leakMarkup({rankOf(0, {location("f", 30, 3)})}, 1, 8, 10, 1));
    const QDomNodeList paragraphs = limited.elementsByTagName(QStringLiteral("p"));
    QStringList texts;
    for (int i = 0; i < paragraphs.size(); ++i)
        texts << paragraphs.at(i).toElement().text();
    QVERIFY(texts.contains(QStringLiteral("Largest allocation call path at [f]:")));
    // The leak report has two tables of its own, and each of the three paths adds one, although
    // the limit was 1.
    QCOMPARE(limited.elementsByTagName(QStringLiteral("table")).size(), 2 + 3);

    // A location without call paths: no block, no pointer, a note in its tooltip.
    const QString none = leakMarkup({rankOf(0, {location("g", 30, 0)})}, 1);
    QVERIFY(!none.contains(QStringLiteral("LeakStacks0_1\" ")));
    QVERIFY(none.contains(QStringLiteral("30 B g (no backtraces available)")));
    QVERIFY(!none.contains(QStringLiteral("cursor: pointer;")));
}

// The text of a tooltip sits in a script string in single quotes inside an attribute. A quote or
// backslash gets a backslash in front, and a line break becomes a backslash and an n; any of them
// left as it is would end or break the string when the handler runs.
void TestHtmlLog::leakTooltipsAreScriptSafe()
{
    QDomDocument document;
    QDomElement e = document.createElement(QStringLiteral("a"));
    HtmlLog::giveTooltip(e, QStringLiteral("t"), QStringLiteral("it's\\ a\nb"));
    QCOMPARE(e.attribute(QStringLiteral("onmouseover")),
             QStringLiteral("createTooltip('t', 'it\\'s\\\\ a\\nb');"));
    // The same element gets a second tooltip, and its handlers are added behind the first ones, as
    // the two destroy calls below show. The text looks like the placeholders of QString::arg() and
    // must come out as it went in.
    HtmlLog::giveTooltip(e, QStringLiteral("t"), QStringLiteral("%1 %2"));
    QVERIFY(e.attribute(QStringLiteral("onmouseover")).endsWith(QStringLiteral("createTooltip('t', '%1 %2');")));
    QCOMPARE(e.attribute(QStringLiteral("onmouseout")),
             QStringLiteral("destroyTooltip('t');destroyTooltip('t');"));

    LeakEnv env(QByteArray("0"));
    // The name is escaped in steps. "<" becomes "&lt;" because the tooltip is shown as HTML, the
    // quotes get their backslashes for the script string, and writing the attribute turns each "&"
    // into "&amp;", which leaves "&amp;lt;" in the markup.
    const QString text = leakMarkup({rankOf(0, {location("f<'x'>", 30, 1)})}, 1);
    QVERIFY(text.contains(QStringLiteral("30 B f&amp;lt;\\'x\\'&amp;gt;")));
}

// A list without ranks and a rank without any leaked bytes give the same short note, with no top
// line, table or legend around it.
void TestHtmlLog::noLeaks()
{
    QCOMPARE(leakMarkup({}, 4), QStringLiteral("<div><div>No memory leaks found.</div></div>"));
    RankAllocations empty;
    QCOMPARE(leakMarkup({empty}, 4), QStringLiteral("<div><div>No memory leaks found.</div></div>"));
}

// The tests use fonts and pixmaps, which need a GUI application object; the main function made
// here creates one before the first test runs.
QTEST_MAIN(TestHtmlLog)

// The report's own writer gives what QDomDocument writes, escaping and
// line breaks included, for every kind of node a report holds.
void TestHtmlLog::writesAsDomSave_data()
{
    // The rows hold what a writer has to treat with care: markup characters and quotes, "]]>"
    // inside text, line breaks and tabs, letters beyond ASCII, no text at all, and a final hyphen
    // that would run into the end of a comment.
    QTest::addColumn<QString>("value");
    QTest::newRow("plain") << QStringLiteral("main");
    QTest::newRow("markup") << QStringLiteral("a < b && c > d \"q\" 'a'");
    QTest::newRow("end of cdata") << QStringLiteral("x]]>y ]> ]]]>");
    QTest::newRow("line breaks") << QStringLiteral("one\ntwo\r\nthree\tfour");
    QTest::newRow("non-ascii") << QStringLiteral("\u03b1\u03b2 \u65e5\u672c \u00a0\u00e9");
    QTest::newRow("empty") << QString();
    QTest::newRow("ends in hyphen") << QStringLiteral("a-");
}

// The same tree is written twice, by the report and by Qt, and the two texts must be equal, so no
// expected markup has to be kept here. The form without a title is used because it has no
// placeholders, which the two would write differently.
void TestHtmlLog::writesAsDomSave()
{
    QFETCH(QString, value);
    HtmlLog log(nullptr, QString(), QString(), false);
    QDomElement outer = log.elem(QStringLiteral("div"));
    outer.setAttribute(QStringLiteral("title"), value);
    // A second attribute, so that the order in which attributes are written has to agree as well.
    outer.setAttribute(QStringLiteral("id"), QStringLiteral("x"));
    log.nest(outer);
    // The value stands on both sides of an element, because the line breaks written round an
    // element can depend on whether a text node is next to it.
    outer.appendChild(log.text(value));
    outer.appendChild(log.elemWithText(QStringLiteral("b"), value));
    outer.appendChild(log.text(value));
    outer.appendChild(log.divSpacer());
    outer.appendChild(log.elem(QStringLiteral("br")));
    QDomElement cell = log.elem(QStringLiteral("td"));
    log.nbsp(cell, QStringLiteral("a b ") + value);
    outer.appendChild(cell);
    outer.appendChild(log.getDocument().createComment(value));
    outer.appendChild(log.getDocument().createComment(QStringLiteral("INC")));
    log.nest(log.toggle(value, log.text(value), HtmlLog::BreakBefore));
    log.nest(log.prettyprint(value, 3, true));
    QCOMPARE(log.toString(), log.getDocument().toString(0));
}

// Each placeholder is written as its resource, the rest as QDomDocument
// writes it.
void TestHtmlLog::fullFormPutsResourcesInPlace()
{
    // The counterpart of writesAsDomSave() for the full form. The resources are cut from the
    // report's text and the placeholders from Qt's, and what remains has to be equal.
    HtmlLog log(nullptr, QStringLiteral("T"), QStringLiteral("S"), false);
    log.printMessageTable();
    LogMessage message(QStringLiteral("a <b>\nc"), CompactSet<int>());
    log.print(&message);
    QString data = QStringLiteral("<logbook>--</logbook>");
    log.addDataSection(data);

    QString ours = log.toString();
    int resources = 0;
    // Cutting a block moves the rest of the text up, so the next search goes on from the same
    // position and not from behind the block.
    for (int at = ours.indexOf(QLatin1String("/* <![CDATA[ */")); at >= 0;
         at = ours.indexOf(QLatin1String("/* <![CDATA[ */"), at)) {
        const QString end = QStringLiteral("/* ]]> */");
        const int last = ours.indexOf(end, at);
        // Without an end marker the index would be -1, and the length worked out for remove()
        // would be wrong.
        QVERIFY(last > at);
        ours.remove(at, last + end.size() - at);
        ++resources;
    }
    QCOMPARE(resources, 5);
    QString theirs = log.getDocument().toString(0);
    for (const char *placeholder : {"prettify-css-block", "prettify-block",
                                    "prettify-lang-fortran-block", "jquery-block",
                                    "offlinelog-block"}) {
        const QString tag = QStringLiteral("<%1/>").arg(QLatin1String(placeholder));
        // Each placeholder must be there exactly once. remove() takes out every match, so a
        // doubled one would otherwise go unnoticed.
        QCOMPARE(theirs.count(tag), 1);
        theirs.remove(tag);
    }
    QCOMPARE(ours, theirs);
}

// Characters outside the blocks XML may hold are written as the
// replacement character; those outside the 16-bit range stay whole.
void TestHtmlLog::charactersXmlCannotHold()
{
    HtmlLog log(nullptr, QStringLiteral("T"), QString(), false);
    log.printMessageTable();
    // One character outside the 16-bit range, held by QString as a pair of surrogates. A writer
    // that looked at each half alone would take both for characters that XML cannot hold.
    const QString emoji = QString::fromUcs4(U"\U0001F600");
    // The bell is a control character that XML forbids. The two surrogates near the end stand in
    // the wrong order, low before high, so they form no pair and each must be replaced by itself.
    QString text = QStringLiteral("bell") + QChar(7) + QStringLiteral(" face ") + emoji
                   + QStringLiteral(" lone ") + QChar(0xdc00) + QChar(0xd800) + QStringLiteral(" end");
    LogMessage message(text, CompactSet<int>());
    log.print(&message);
    // Parsed from UTF-8 bytes, as a saved file would be, so the encoding of the pair is checked
    // along with the writing.
    const QByteArray bytes = log.toString().toUtf8();
    QDomDocument parsed;
    QString error;
    QVERIFY2(parsed.setContent(bytes, &error), qPrintable(error));
    // The message text lies in a div of its cell. Joining the text of all divs finds it without
    // depending on the layout of the row.
    const QDomNodeList cells = parsed.elementsByTagName(QStringLiteral("div"));
    QString shown;
    for (int i = 0; i < cells.size(); ++i)
        shown += cells.at(i).toElement().text();
    const QChar replacement(QChar::ReplacementCharacter);
    QVERIFY2(shown.contains(QStringLiteral("bell") + replacement + QStringLiteral(" face ") + emoji
                            + QStringLiteral(" lone ") + replacement + replacement
                            + QStringLiteral(" end")),
             qPrintable(shown));
}

#include "tst_htmllog.moc"
