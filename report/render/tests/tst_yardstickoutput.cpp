/*
 * Renders one fixed report data object in each output format and checks the results, from whole
 * golden text down to single CSV records. initTestCase() loads the object into m_root. The tests
 * then render m_root as it is, or copy it, change a few nested values and render the copy. The
 * page tests write the HTML to a temporary directory and query it with xmllint. The last tests
 * cover how page resources are embedded and what the resources may contain.
 */
#include "report/render/yardstickgeneration.h"

#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// The outputs of a report made from a fixed report data object.
class TestYardstickOutput : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void text();
    void commandLine();
    void csv();
    void coreCounts_data();
    void coreCounts();
    void integerValues_data();
    void integerValues();
    void machineReadableOnlyRows();
    void totalTime_data();
    void totalTime();
    void json();
    void htmlPage();
    void htmlPageKeepsHostileTextInert();
    void unknownType();
    void embedResources_data();
    void embedResources();
    void noClosingScriptTagInResources();

private:
    // Filled by initTestCase() and only read afterwards. A test that needs other values changes
    // its own copy, so the tests do not depend on their order.
    QJsonObject m_root;
};

// A file that cannot be opened and an empty file both give an empty array, so a caller that needs
// content has to check for emptiness itself.
static QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// Qt Test runs this slot before the test functions and skips them all if it fails, so they may
// rely on m_root being filled.
void TestYardstickOutput::initTestCase()
{
    const QString path = QFINDTESTDATA("data/root.json");
    QVERIFY(!path.isEmpty());
    // Malformed JSON gives a null document whose object() is empty, so the check below catches an
    // unreadable file, a syntax error and a top level that is not an object.
    m_root = QJsonDocument::fromJson(readFile(path)).object();
    QVERIFY(!m_root.isEmpty());
    // The header rows come from the code, not from the data file. The JSON comparison in json()
    // therefore covers them too.
    m_root["headerData"] = gauge::yardstickHeaderData();
    QCOMPARE(m_root["headerData"].toArray().size(), 21);
}

void TestYardstickOutput::text()
{
    const QString text = QString::fromUtf8(gauge::renderYardstickData(YardstickText, m_root));
    const QString golden = QString::fromUtf8(readFile(QFINDTESTDATA("data/root.txt")));
    // Without this check a missing golden file would compare equal to an empty rendering.
    QVERIFY(!golden.isEmpty());
    QCOMPARE(text, golden);
}

void TestYardstickOutput::commandLine()
{
    const QString text
        = QString::fromUtf8(gauge::renderYardstickData(YardstickCommandLineSummary, m_root));
    // The underline is as long as the title: "Tavrel LUM profiling summary" has 28 characters.
    QVERIFY2(text.startsWith("Tavrel LUM profiling summary\n" + QString(28, '=') + "\n\n"),
             qPrintable(text));
    QVERIFY(text.contains("Profiling time:      61 seconds (between MPI init and finalize)\n"));
    // The bar for 73.2% is seven characters long, and the columns are part of the expected text.
    QVERIFY(text.contains("Compute:              73.2%            |=======|\n"));
    QVERIFY(!text.contains("Machine"));
}

void TestYardstickOutput::csv()
{
    const QString text = QString::fromUtf8(gauge::renderYardstickData(YardstickCsv, m_root));
    // The checks below look for whole lines, so a record with anything before or after the
    // expected text does not match.
    const QStringList lines = text.split('\n');
    QCOMPARE(lines.first(), QString("Name,Value"));
    QVERIFY(lines.contains("Bound,CPU-bound"));
    QVERIFY(lines.contains("\"Compute (%)\",73.2"));
    QVERIFY(lines.contains("\"CPU Advice 1\",\"Vectorise the hot loops.\""));
    // An advice slot without text keeps its record, with nothing after the comma.
    QVERIFY(lines.contains("\"CPU Advice 2\","));
    // The spacer has no name of its own, so only the section prefix and its blank remain between
    // the quotes.
    QVERIFY(lines.contains("\"CPU \","));
    QVERIFY(lines.contains("\"Total time (seconds)\",61"));
    QVERIFY(!text.contains("Resources"));
    // Three entries and a spacer: four records.
    QCOMPARE(lines.filter(QRegularExpression("^\"CPU (Scalar|Vector|Memory|\")")).size(), 4);
}

// Each row gives the two counts, then the CSV record expected for each count and the resources
// line of the text report.
void TestYardstickOutput::coreCounts_data()
{
    QTest::addColumn<int>("physical");
    QTest::addColumn<int>("logical");
    QTest::addColumn<QString>("physicalRecord");
    QTest::addColumn<QString>("logicalRecord");
    QTest::addColumn<QString>("resources");
    QTest::newRow("known") << 4 << 8 << "\"Physical cores per node (cores/node)\",4"
                           << "\"Logical cores per node (cores/node)\",8"
                           << "Resources:      1 node (4 physical, 8 logical cores per node)";
    QTest::newRow("unknown") << -1 << -1 << "\"Physical cores per node (cores/node)\","
                             << "\"Logical cores per node (cores/node)\","
                             << "Resources:      1 node";
    // The text line drops both counts when the physical one is unknown, although the logical count
    // is 8. The CSV still prints that 8.
    QTest::newRow("physical unknown") << -1 << 8 << "\"Physical cores per node (cores/node)\","
                                      << "\"Logical cores per node (cores/node)\",8"
                                      << "Resources:      1 node";
}

// The conversion stores a core count it does not know as -1, an integer
// metric's only way to say so: the CSV leaves its value empty, as it does
// for other absent values, and no other output shows it. The JSON keeps -1,
// the integer its readers take.
void TestYardstickOutput::coreCounts()
{
    QFETCH(int, physical);
    QFETCH(int, logical);
    QFETCH(QString, physicalRecord);
    QFETCH(QString, logicalRecord);
    QFETCH(QString, resources);
    QJsonObject root = m_root;
    QJsonObject data = root["data"].toObject();
    QJsonObject details = data["applicationDetails"].toObject();
    details["physicalCoresPerNode"] = physical;
    details["logicalCoresPerNode"] = logical;
    // toObject() returns a copy, so a change reaches root only when each level is put back into
    // its parent, innermost first.
    data["applicationDetails"] = details;
    root["data"] = data;
    QJsonObject definitions = root["metricData"].toObject();
    // Both metrics are defined as Integer, the type for which -1 stands for an unknown count. Each
    // id serves as the key and as the path of the value.
    for (const char *id :
         {"applicationDetails.physicalCoresPerNode", "applicationDetails.logicalCoresPerNode"})
        definitions[id] = QJsonObject {{"value", id}, {"type", "Integer"}, {"units", "cores/node"}};
    root["metricData"] = definitions;

    const QString csv = QString::fromUtf8(gauge::renderYardstickData(YardstickCsv, root));
    const QStringList lines = csv.split('\n');
    QVERIFY2(lines.contains(physicalRecord), qPrintable(csv));
    QVERIFY2(lines.contains(logicalRecord), qPrintable(csv));
    const QString text = QString::fromUtf8(gauge::renderYardstickData(YardstickText, root));
    QVERIFY2(text.split('\n').contains(resources), qPrintable(text));
    // The search covers the whole output, not only the core counts. A fixture value such as -1.5,
    // or a date with "-10" in it, would fail here as well.
    for (YardstickType type : {YardstickText, YardstickCsv, YardstickCommandLineSummary}) {
        const QString out = QString::fromUtf8(gauge::renderYardstickData(type, root));
        QVERIFY2(!out.contains("-1"), qPrintable(out));
    }
    const QJsonObject json
        = QJsonDocument::fromJson(gauge::renderYardstickData(YardstickJson, root))
              .object()["data"]
              .toObject()["applicationDetails"]
              .toObject();
    QCOMPARE(json["physicalCoresPerNode"], QJsonValue(physical));
    QCOMPARE(json["logicalCoresPerNode"], QJsonValue(logical));
}

// The rows sit on both sides of -1, so a renderer that blanked all negative numbers would fail on
// -2 and -1000.
void TestYardstickOutput::integerValues_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("record");
    QTest::newRow("unknown") << -1 << "\"CPU Threads\",";
    QTest::newRow("below unknown") << -2 << "\"CPU Threads\",-2";
    QTest::newRow("far below") << -1000 << "\"CPU Threads\",-1000";
    // Zero is a real count and has to be printed, not taken for a missing value.
    QTest::newRow("zero") << 0 << "\"CPU Threads\",0";
    QTest::newRow("count") << 7 << "\"CPU Threads\",7";
}

// Of an integer metric only -1, the count the profile does not hold, is left
// empty in the CSV; any other value is printed as it is.
void TestYardstickOutput::integerValues()
{
    QFETCH(int, value);
    QFETCH(QString, record);
    QJsonObject root = m_root;
    QJsonObject data = root["data"].toObject();
    QJsonObject cpu = data["cpu"].toObject();
    cpu["threads"] = value;
    data["cpu"] = cpu;
    root["data"] = data;
    QJsonObject definitions = root["metricData"].toObject();
    // The display name Threads, after the section prefix CPU, makes up the record name "CPU
    // Threads" that the rows expect.
    definitions["cpu.threads"]
        = QJsonObject {{"value", "cpu.threads"}, {"type", "Integer"}, {"displayName", "Threads"}};
    root["metricData"] = definitions;
    QJsonArray subsections = root["subsections"].toArray();
    QJsonObject section = subsections[0].toObject();
    QJsonArray metrics = section["metrics"].toArray();
    // Defining a metric does not give it a record. It also has to be listed among the metrics of a
    // subsection, here the first one.
    metrics.append(QJsonObject {{"metricId", "cpu.threads"}, {"template", "numberTemplate"}});
    section["metrics"] = metrics;
    subsections[0] = section;
    root["subsections"] = subsections;

    const QString csv = QString::fromUtf8(gauge::renderYardstickData(YardstickCsv, root));
    QVERIFY2(csv.split('\n').contains(record), qPrintable(csv));
}

// The row's name has three blanks in the data. The JSON keeps them and the CSV reduces them to
// one, which is why the two searches differ.
void TestYardstickOutput::machineReadableOnlyRows()
{
    for (YardstickType type : {YardstickText, YardstickCommandLineSummary})
        QVERIFY(!QString::fromUtf8(gauge::renderYardstickData(type, m_root))
                     .contains("Machine   readable"));
    QVERIFY(QString::fromUtf8(gauge::renderYardstickData(YardstickCsv, m_root))
                .contains("\"Machine readable (%)\",0"));
    QVERIFY(QString::fromUtf8(gauge::renderYardstickData(YardstickJson, m_root))
                .contains("Machine   readable"));
}

// The minutes appear only above 60 seconds and are rounded: 61 / 60 is about 1.02 and gives 1
// minute, 150 / 60 is 2.5 and gives 3 minutes. One second takes the singular.
void TestYardstickOutput::totalTime_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("line");
    QTest::newRow("61") << 61.0 << "Total time:     61 seconds (about 1 minute)";
    QTest::newRow("60") << 60.0 << "Total time:     60 seconds";
    QTest::newRow("1") << 1.0 << "Total time:     1 second";
    QTest::newRow("150") << 150.0 << "Total time:     150 seconds (about 3 minutes)";
}

void TestYardstickOutput::totalTime()
{
    QFETCH(double, seconds);
    QFETCH(QString, line);
    QJsonObject root = m_root;
    QJsonObject data = root["data"].toObject();
    QJsonObject details = data["applicationDetails"].toObject();
    // This replaces the whole time entry. With precision 0 the double 61.0 is printed as 61.
    details["time"] = QJsonObject {{"plain", QJsonObject {{"value", seconds}, {"precision", 0}}}};
    data["applicationDetails"] = details;
    root["data"] = data;
    const QStringList lines
        = QString::fromUtf8(gauge::renderYardstickData(YardstickText, root)).split('\n');
    QVERIFY2(lines.contains(line), qPrintable(lines.join('\n')));
}

void TestYardstickOutput::json()
{
    const QByteArray json = gauge::renderYardstickData(YardstickJson, m_root);
    QVERIFY(json.endsWith("}\n"));
    // The comparison of parsed objects below ignores layout, so the indent of four blanks and the
    // final newline are checked on the raw bytes.
    QVERIFY(json.contains("\n    \"brandingData\""));
    QCOMPARE(QJsonDocument::fromJson(json).object(), m_root);
    // QJsonObject returns its keys sorted, so the expected list has to be in alphabetical order.
    QCOMPARE(QJsonDocument::fromJson(json).object().keys(),
             QStringList({"brandingData", "colorData", "data", "headerData", "metricData",
                          "subsections", "summaryData"}));
}

// Evaluates an XPath expression with xmllint's HTML parser. A program that does not start or runs
// longer than 30 seconds gives an empty string, so the caller's comparison fails instead of
// hanging. Complaints about the markup go to standard error and are not read. The result may end
// in a newline, which callers that compare exact text trim.
static QString xpath(const QString &file, const QString &expression)
{
    QProcess process;
    process.start("xmllint", {"--html", "--xpath", expression, file});
    if (!process.waitForFinished(30000))
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

void TestYardstickOutput::htmlPage()
{
    const QByteArray page = gauge::renderYardstickData(YardstickHtml, m_root);
    QVERIFY(page.startsWith("<!DOCTYPE HTML>"));
    // Scripts and style sheets have to be inside the page, so no reference to their files may
    // remain.
    QVERIFY(!page.contains("src=\"d3-"));
    QVERIFY(!page.contains("href=\"yardstick.min.css\""));
    QVERIFY(page.size() < 1024 * 1024);
    // Checked first because xpath() would otherwise return empty strings, and the failures would
    // look like faults of the page.
    QVERIFY2(!QStandardPaths::findExecutable("xmllint").isEmpty(),
             "xmllint is missing: install libxml2-utils with scripts/install-deps");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath("report.html");
    {
        // The inner block closes the file, which flushes it, before xmllint opens it by name.
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(page);
    }
    QCOMPARE(xpath(file, "count(/html/head/style)").trimmed(), QString("1"));
    QVERIFY(xpath(file, "string(/html/head/style)").contains(".summary_table"));
    QVERIFY(xpath(file, "string(/html/head/title)").contains("Yardstick"));
    // Scripts with an id hold the data and the templates. Those without one hold the program code,
    // in page order.
    const QString scripts = xpath(file, "/html/head/script[not(@id)]");
    for (const char *marker :
         {"d3js.org/d3-array/ v3.2.4", "d3js.org/d3-color/ v3.1.0",
          "d3js.org/d3-interpolate/ v3.0.1", "d3js.org/d3-scale-chromatic/ v3.0.0",
          "d3js.org/d3-selection/ v3.0.0", "var RadarChart", "handlebars v4.7.9", "var yardsticks"})
        QVERIFY2(scripts.contains(marker), marker);
    // The colour modules load before the scale scheme that needs them.
    QVERIFY(scripts.indexOf("d3-interpolate/ v3.0.1")
            < scripts.indexOf("d3-scale-chromatic/ v3.0.0"));
    const QString json = xpath(file, "string(//script[@id='jsonData'])");
    QCOMPARE(QJsonDocument::fromJson(json.toUtf8()).object(),
             QJsonDocument::fromJson(gauge::renderYardstickData(YardstickJson, m_root)).object());
    // Browsers do not run a script element of type text/html or text/plain, so the templates stay
    // plain data for the page's own code.
    QCOMPARE(xpath(file, "string(//script[@id='html_template']/@type)").trimmed(),
             QString("text/html"));
    QCOMPARE(xpath(file, "string(//script[@id='text_template']/@type)").trimmed(),
             QString("text/plain"));
}

void TestYardstickOutput::htmlPageKeepsHostileTextInert()
{
    QJsonObject root = m_root;
    QJsonObject data = root["data"].toObject();
    QJsonObject details = data["applicationDetails"].toObject();
    // The text closes the surrounding script element, names a resource that the page embeds, and
    // opens a script of its own.
    const QString hostile
        = "</script><script src=\"yardsticks.min.js\"></script><script>alert(1)</script>";
    details["commandLine"] = hostile;
    details["notes"] = hostile;
    data["applicationDetails"] = details;
    root["data"] = data;
    const QByteArray page = gauge::renderYardstickData(YardstickHtml, root);
    QVERIFY(!page.contains("alert(1)</script>"));
    // A second occurrence would mean that the script tag inside the data had been replaced by the
    // resource's content.
    QCOMPARE(page.count("var yardsticks"), 1);
}

void TestYardstickOutput::unknownType()
{
    // The expected warning has to be announced before the call. The test also fails if the warning
    // does not come.
    QTest::ignoreMessage(QtWarningMsg,
                         "Error generating static report: Invalid report format specified");
    QVERIFY(gauge::renderYardstickData(YardstickType(7), m_root).isEmpty());
}

// Each row is a piece of a page and what it becomes, given the files that embedResources() writes.
// Where both strings are equal, the tag has to be left alone.
void TestYardstickOutput::embedResources_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("expected");
    // Tag and attribute names match in any case, either kind of quote is accepted and a body of
    // blanks counts as empty. The src attribute goes, the others stay.
    QTest::newRow("script any case") << "<SCRIPT type=\"text/javascript\" SRC='a.js'>  </SCRIPT>"
                                     << "<script type=\"text/javascript\">A();</script>";
    QTest::newRow("script with content") << "<script src=\"a.js\">x</script>"
                                         << "<script src=\"a.js\">x</script>";
    // Only src names a file to embed; the same file name in another attribute does not.
    QTest::newRow("script without src") << "<script type=\"a.js\"></script>"
                                        << "<script type=\"a.js\"></script>";
    QTest::newRow("missing script") << "<script src=\"none.js\"></script>"
                                    << "<script src=\"none.js\"></script>";
    // Removing href and rel leaves the blank that stood between the tag name and them, hence the
    // odd "<style >".
    QTest::newRow("link href first") << "<link href=\"s.css\" rel=\"stylesheet\" />"
                                     << "<style >b{}</style>";
    QTest::newRow("link rel first") << "<link rel='stylesheet' href='s.css'/>"
                                    << "<style>b{}</style>";
    QTest::newRow("link kept attributes")
        << "<link type=\"text/css\" rel=\"stylesheet\" href=\"s.css\">"
        << "<style type=\"text/css\">b{}</style>";
    QTest::newRow("icon link") << "<link rel=\"icon\" href=\"s.css\">"
                               << "<link rel=\"icon\" href=\"s.css\">";
    // The file p.PNG exists, so the tag stays because of the upper-case suffix and not because of
    // a missing file.
    QTest::newRow("image case of suffix") << "<img src=\"p.PNG\">"
                                          << "<img src=\"p.PNG\">";
    QTest::newRow("image jpeg suffix") << "<img src=\"p.jpeg\">"
                                       << "<img src=\"p.jpeg\">";
    // UE5H is the Base64 form of the three bytes PNG that the test writes into p.png.
    QTest::newRow("image") << "<img class=\"x\" src=\"p.png\" width=\"3\">"
                           << "<img class=\"x\" src=\"data:image/png;base64,UE5H\" width=\"3\">";
    QTest::newRow("text around") << "a<script src=\"a.js\"></script>b"
                                 << "a<script>A();</script>b";
}

void TestYardstickOutput::embedResources()
{
    QFETCH(QString, page);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // p.png and p.PNG are one file on a file system that ignores case. Equal content keeps the
    // rows valid there too.
    for (const auto &[name, content] : {std::pair<QString, QByteArray> {"a.js", "A();"},
                                        {"s.css", "b{}"},
                                        {"p.png", "PNG"},
                                        {"p.PNG", "PNG"},
                                        {"p.jpeg", "PNG"}}) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QCOMPARE(gauge::embedResources(page, dir.path()), expected);
}

void TestYardstickOutput::noClosingScriptTagInResources()
{
    int checked = 0;
    for (const char *folder : {":/yardstick/custom", ":/"}) {
        // The iterator does not descend into subfolders, so each folder to be searched has to be
        // listed above.
        QDirIterator it(QString::fromLatin1(folder), QDir::Files);
        while (it.hasNext()) {
            const QString path = it.next();
            if (!path.endsWith(".js") && !path.endsWith(".css") && !path.endsWith(".txt")
                && !path.endsWith(".json") && !path.endsWith("Template.html")
                && !path.endsWith("_template.html"))
                continue;
            // HTML ends a script element at its closing tag in any letter case, even inside a
            // string or a comment. The search is therefore in lower case, and it leaves out the
            // final bracket because blanks may come before it.
            QVERIFY2(!readFile(path).toLower().contains("</script"), qPrintable(path));
            ++checked;
        }
    }
    // With no resources linked in, the loops would check nothing and pass; the minimum count
    // prevents that.
    QVERIFY(checked >= 30);
}

// Runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestYardstickOutput)
#include "tst_yardstickoutput.moc"
