// The HTML report's files: the complete report written under a hidden name
// and renamed over its target, and the section files that grow row by row
// in place and stay well-formed after every write.
#include "debugger/logbook/ui/htmlreportfiles.h"

#include "debugger/logbook/logdata.h"
#include "debugger/logbook/logmessage.h"
#include "debugger/logbook/logoutput.h"
#include "debugger/logbook/logstop.h"
#include "debugger/responses/outputresponse.h"

#include "failingwrites.h"
#include "markuptext.h"

#include <QDomDocument>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QTranslator>
#include <QXmlStreamReader>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

// A file that cannot be opened reads as empty, so a missing report fails the comparisons with
// expected text instead of stopping the test run.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// QVERIFY would show just that the result was false, so the parser's reason and line go to the
// test log as a warning first.
bool wellFormed(const QByteArray &bytes)
{
    QDomDocument document;
    QString error;
    int line = 0;
    if (!document.setContent(bytes, &error, &line)) {
        qWarning("not XML: %s at line %d", qPrintable(error), line);
        return false;
    }
    return true;
}

// The complete report's temporary files beside "report.html".
QStringList hiddenTemporaries(const QTemporaryDir &dir)
{
    // The name starts with a dot, so QDir::Hidden is needed to list it. The star also matches
    // nothing: ".report.html.tmp" itself would be found.
    return QDir(dir.path()).entryList({QStringLiteral(".report.html*.tmp")},
                                      QDir::Files | QDir::Hidden);
}

using Logs = std::vector<std::unique_ptr<HtmlLog>>;

// Navigation labels in other scripts, so the tail of a section file holds
// characters of more than one byte.
class WideLabels : public QTranslator
{
public:
    // The base class calls a translator without a loaded file empty. This one makes its texts in
    // translate(), so it has to say that it has some.
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        // A null string means "no translation here", and Qt then goes on to the source text.
        // Labels other than the two below therefore stay in English.
        if (qstrcmp(context, "QObject") != 0)
            return QString();
        // Two characters that take six bytes in UTF-8. An offset counted in characters would miss
        // the byte position by four for this label alone.
        if (qstrcmp(source, "Output") == 0)
            return QStringLiteral("\u51fa\u529b");
        if (qstrcmp(source, "Messages") == 0)
            return QStringLiteral("\u039c\u03b7\u03bd\u03cd\u03bc\u03b1\u03c4\u03b1");
        return QString();
    }
};

// Opens the logs in the order create() returns them, and the tests index the result by that order:
// 0 is the complete report, 2 the messages, the last one the output. The list owns the logs, so
// dropping it ends them. A log that fails to open stays in the list with a warning, which keeps
// the positions of the others.
Logs openAll(const QFileInfo &file, bool leaks)
{
    Logs logs;
    for (HtmlLog *log : HtmlLog::create(file, nullptr, leaks)) {
        logs.emplace_back(log);
        if (log->open() != 0)
            qWarning("could not open %s", qPrintable(log->getFileName()));
    }
    return logs;
}

} // namespace

// Much of what is tested happens when a log is destroyed: the complete report then reaches its
// target and the section files go. That is why many tests keep their logs in an inner block or
// reset them, and look at the directory afterwards. Each test that makes a report uses a fresh
// temporary directory, so directory listings can be compared exactly.
class TestHtmlReportFiles : public QObject
{
    Q_OBJECT

private slots:
    void fileNames_data();
    void fileNames();
    void sectionFileGrowsInPlace();
    void outputSectionFile();
    void sectionRowsAnyTextStaysWellFormed_data();
    void sectionRowsAnyTextStaysWellFormed();
    void wideTailStaysWhole();
    void completeReportReplacesTarget();
    void aReportCutShortKeepsTheOldOne();
    void aLinkPlantedBesideTheTargetIsNotFollowed();
    void emptyCompleteReport();
    void completeReportRowsAsInTheTree_data();
    void completeReportRowsAsInTheTree();
};

void TestHtmlReportFiles::fileNames_data()
{
    // The names are compared in order, so the rows also pin the order in which the logs are
    // created. With leaks the output file moves from position 3 to 4, which is why other tests
    // reach it with back() and not by number.
    QTest::addColumn<bool>("leaks");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("without leaks") << false
                                   << QStringList{"report.html", "report-tracepoints.html",
                                                  "report-messages.html", "report-output.html"};
    QTest::newRow("with leaks") << true
                                << QStringList{"report.html", "report-tracepoints.html",
                                               "report-messages.html", "report-leaks.html",
                                               "report-output.html"};
}

void TestHtmlReportFiles::fileNames()
{
    QFETCH(bool, leaks);
    QFETCH(QStringList, names);
    QTemporaryDir dir;
    const QFileInfo main(dir.filePath(QStringLiteral("report.html")));
    {
        Logs logs = openAll(main, leaks);
        QStringList got;
        for (const auto &log : logs)
            got << QFileInfo(log->getFileName()).fileName();
        QCOMPARE(got, names);
        // The complete report is written under a hidden name until the end.
        const QStringList hidden = hiddenTemporaries(dir);
        QCOMPARE(hidden.size(), 1);
        // getFileName() already gives the target's name for the complete report, yet no such file
        // may exist while the log is running.
        QVERIFY(!QFile::exists(main.filePath()));
        // Starts at 1 because entry 0 is the complete report, whose target does not exist yet. Its
        // interim page is read through the hidden name below.
        for (int i = 1; i < int(logs.size()); ++i) {
            const QByteArray content = readFile(logs.at(i)->getFileName());
            QVERIFY(wellFormed(content));
            // The expected value is false in both data rows: section files do not link to the
            // report's leaks, even when there is a leak section. The interim page below does link
            // to them in that case.
            QCOMPARE(content.contains("report-leaks.html#end"), false);
            QVERIFY(content.contains("report-messages.html#end"));
        }
        const QByteArray interim = readFile(dir.filePath(hidden.first()));
        QVERIFY(interim.contains("This file will be updated when debugging has finished."));
        QCOMPARE(interim.contains("report-leaks.html#end"), leaks);
        QVERIFY(wellFormed(interim));
    }
    // Section files go with their logs; the complete report stays.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"report.html"});
}

void TestHtmlReportFiles::sectionFileGrowsInPlace()
{
    QTemporaryDir dir;
    const QFileInfo main(dir.filePath(QStringLiteral("report.html")));
    Logs logs = openAll(main, false);
    HtmlLog *messages = logs.at(2).get();
    const QString path = messages->getFileName();
    const QByteArray before = readFile(path);
    const QByteArray marker("<!--INC-->");
    // Splits the page right behind the marker. The marker belongs to the prefix, so new rows have
    // to appear after it and before the tail, and both parts must keep their exact bytes.
    const int at = before.lastIndexOf(marker) + marker.size();
    const QByteArray prefix = before.left(at);
    const QByteArray tail = before.mid(at);
    QVERIFY(tail.contains("<a name=\"end\"/>"));

    // Seven characters but 15 bytes in UTF-8: four Greek letters of two bytes, a blank, and two
    // characters of three. Mixing up lengths in characters and bytes would damage the tail at the
    // next write.
    LogMessage first(QStringLiteral("\u0393\u03b5\u03b9\u03ac \u65e5\u672c"), CompactSet<int>());
    messages->log(&first);
    const QByteArray once = readFile(path);
    QVERIFY(wellFormed(once));
    QVERIFY(once.startsWith(prefix));
    QVERIFY(once.endsWith(tail));
    LogMessage second(QStringLiteral("second <&>"), CompactSet<int>());
    messages->log(&second);
    const QByteArray twice = readFile(path);
    QVERIFY(wellFormed(twice));
    // The first write without its tail is the prefix plus row one. The second write must start
    // with just that, so earlier rows are neither moved nor written anew in another form.
    QVERIFY(twice.startsWith(once.left(once.size() - tail.size())));
    QVERIFY(twice.endsWith(tail));
    // What is left between prefix and tail is the rows alone. The table's head row lies in the
    // prefix, so two messages give exactly two "<tr".
    const QByteArray rows = twice.mid(prefix.size(), twice.size() - prefix.size() - tail.size());
    QCOMPARE(rows.count("<tr"), 2);
    QVERIFY(rows.contains(QStringLiteral("\u0393\u03b5\u03b9\u03ac").toUtf8()));
    QVERIFY(rows.contains("message-2"));
    // Written rows leave the document: only the marker stays in the body.
    const QDomElement tbody = messages->getBody().firstChildElement(QStringLiteral("table"))
                                  .lastChildElement(QStringLiteral("tbody"));
    QCOMPARE(tbody.childNodes().size(), 1);
    QVERIFY(tbody.firstChild().isComment());

    // The same messages in the complete report, once the log ends.
    logs.at(0)->log(&first);
    // Destroying the log writes the report to its target. The list keeps a null entry in this
    // place, so the positions of the other logs do not change. This log was given one message and
    // no tracepoint, hence one "nothing here" sentence is expected and the other is not.
    logs.at(0).reset();
    const QByteArray report = readFile(main.filePath());
    QVERIFY(wellFormed(report));
    QVERIFY(report.contains(QStringLiteral("\u65e5\u672c").toUtf8()));
    QVERIFY(report.contains("No tracepoints set or hit."));
    QVERIFY(!report.contains("No messages."));
}

void TestHtmlReportFiles::outputSectionFile()
{
    QTemporaryDir dir;
    const QFileInfo main(dir.filePath(QStringLiteral("report.html")));
    Logs logs = openAll(main, false);
    HtmlLog *output = logs.back().get();
    CompactSet<int> ranks;
    ranks.parseRanges(QStringLiteral("1"));
    LogOutput line(QStringLiteral("p"), OutputLine{ranks, OutputResponse::Error, QStringLiteral("oops")});
    output->log(&line);
    const QByteArray content = readFile(output->getFileName());
    QVERIFY(wellFormed(content));
    // The colour comes from the line's kind, OutputResponse::Error, and not from its text.
    QVERIFY(content.contains("color:red; "));
    QVERIFY(content.contains(": oops"));
}

// Program output holds colour codes and characters past the basic plane;
// the section file must still be read by an XML reader after every row.
void TestHtmlReportFiles::sectionRowsAnyTextStaysWellFormed_data()
{
    // The column "shown" is what a reader gets back from the file. XML 1.0 has no way to write the
    // escape character U+001B, not even as a character reference, so U+FFFD is expected in its
    // place while the rest of the colour code stays. An emoji is two QChars and must come back
    // whole. An empty locale leaves the codec as it is.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QByteArray>("locale");
    QTest::newRow("colour code") << QStringLiteral("\x1b[31mred\x1b[0m")
                                 << QStringLiteral("\ufffd[31mred\ufffd[0m") << QByteArray();
    QTest::newRow("emoji") << QStringLiteral("smile \U0001F600 done")
                           << QStringLiteral("smile \U0001F600 done") << QByteArray();
    // The file is UTF-8 whatever the user's locale can encode.
    QTest::newRow("emoji, Latin-1 locale") << QStringLiteral("smile \U0001F600 done")
                                           << QStringLiteral("smile \U0001F600 done")
                                           << QByteArray("ISO-8859-1");
}

void TestHtmlReportFiles::sectionRowsAnyTextStaysWellFormed()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QFETCH(QByteArray, locale);
    QTextCodec *const userCodec = QTextCodec::codecForLocale();
    // The locale's codec is shared by the whole process. The guard restores it even when a failing
    // check returns early, so later tests do not run with Latin-1.
    const auto restore = qScopeGuard([userCodec] { QTextCodec::setCodecForLocale(userCodec); });
    if (!locale.isEmpty())
        QTextCodec::setCodecForLocale(QTextCodec::codecForName(locale));
    QTemporaryDir dir;
    const QFileInfo main(dir.filePath(QStringLiteral("report.html")));
    Logs logs = openAll(main, false);
    HtmlLog *messages = logs.at(2).get();
    HtmlLog *output = logs.back().get();
    CompactSet<int> ranks;
    ranks.parseRanges(QStringLiteral("0"));
    LogOutput line(QStringLiteral("p"), OutputLine{ranks, OutputResponse::Output, text});
    output->log(&line);
    LogMessage message(text, ranks);
    messages->log(&message);
    for (HtmlLog *log : {output, messages}) {
        // Read as strictly as XML readers do: QDomDocument lets control
        // characters pass.
        QXmlStreamReader reader(readFile(log->getFileName()));
        QString texts;
        // atEnd() is also true after an error, so the loop stops at the first fault and hasError()
        // has to be asked afterwards. Text may arrive in several pieces, and joining them lets the
        // search below find a string that was split.
        while (!reader.atEnd()) {
            if (reader.readNext() == QXmlStreamReader::Characters)
                texts += reader.text();
        }
        QVERIFY2(!reader.hasError(), qPrintable(QStringLiteral("%1 at line %2 of %3")
                                                    .arg(reader.errorString())
                                                    .arg(reader.lineNumber())
                                                    .arg(log->getFileName())));
        QVERIFY2(texts.contains(shown), qPrintable(texts));
    }
}

void TestHtmlReportFiles::wideTailStaysWhole()
{
    WideLabels labels;
    // Installed before the logs open, so that the pages are built with the wide labels.
    QCoreApplication::installTranslator(&labels);
    QTemporaryDir dir;
    const QFileInfo main(dir.filePath(QStringLiteral("report.html")));
    {
        Logs logs = openAll(main, false);
        HtmlLog *messages = logs.at(2).get();
        const QByteArray before = readFile(messages->getFileName());
        QVERIFY(before.contains(QStringLiteral("\u51fa\u529b").toUtf8()));
        const QByteArray marker("<!--INC-->");
        const QByteArray tail = before.mid(before.lastIndexOf(marker) + marker.size());
        // Makes sure that the test has something to test: without a label of several bytes behind
        // the marker, lengths in bytes and in characters could agree.
        QVERIFY(tail.contains(QStringLiteral("\u51fa\u529b").toUtf8()));
        for (int i = 0; i < 3; ++i) {
            LogMessage message(QStringLiteral("row %1").arg(i), CompactSet<int>());
            messages->log(&message);
            const QByteArray now = readFile(messages->getFileName());
            QVERIFY(wellFormed(now));
            QVERIFY(now.endsWith(tail));
            // For i = 0 this is 2: the head row and the first message.
            QCOMPARE(now.count("<tr"), i + 2); // the head row and the rows so far
        }
    }
    // Runs after the inner block, so the logs also end with the labels in place. If a check
    // returns earlier, the translator's own destructor removes it from the application.
    QCoreApplication::removeTranslator(&labels);
}

void TestHtmlReportFiles::completeReportReplacesTarget()
{
    QTemporaryDir dir;
    const QFileInfo main(dir.filePath(QStringLiteral("report.html")));
    {
        QFile old(main.filePath());
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old report");
    }
    {
        std::unique_ptr<HtmlLog> log(HtmlLog::createCompleteHtmlLog(
            main, nullptr, QStringLiteral("Title"), QStringLiteral("Sub"), false));
        // The log reports the target's path, not the hidden name it is writing to.
        QCOMPARE(log->getFileName(), main.absoluteFilePath());
        QCOMPARE(log->open(), 0);
        // Until the log ends the old report is still there.
        QCOMPARE(readFile(main.filePath()), QByteArray("old report"));
    }
    const QByteArray report = readFile(main.filePath());
    QVERIFY(report.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>"));
    QVERIFY(wellFormed(report));
    QVERIFY(hiddenTemporaries(dir).isEmpty());
}

// The last good report stays when the next cannot be written whole, and the
// reason is printed.
void TestHtmlReportFiles::aReportCutShortKeepsTheOldOne()
{
    QTemporaryDir dir;
    // The captured error output goes into a directory of its own, so the listing of the report's
    // directory below can be expected to hold the report alone.
    QTemporaryDir elsewhere;
    const QFileInfo main(dir.filePath(QStringLiteral("report.html")));
    {
        QFile old(main.filePath());
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old report");
    }
    std::unique_ptr<HtmlLog> log(HtmlLog::createCompleteHtmlLog(
        main, nullptr, QStringLiteral("Title"), QStringLiteral("Sub"), false));
    QCOMPARE(log->open(), 0);
    // The filler alone comes to 200 × 200 = 40,000 bytes, far more than the 1,024 bytes that the
    // limit below allows beyond the interim page.
    for (int i = 0; i < 200; ++i) {
        LogMessage message(QStringLiteral("row %1 ").arg(i) + QString(200, QLatin1Char('x')),
                           CompactSet<int>());
        log->log(&message);
    }
    const QStringList hidden = hiddenTemporaries(dir);
    QCOMPARE(hidden.size(), 1);
    // Room for the interim page, not for the report.
    const qint64 room = QFileInfo(dir.filePath(hidden.first())).size() + 1024;
    // Set up before the log ends, because the reason is printed while reset() destroys the log.
    StandardErrorCapture printed(elsewhere.filePath(QStringLiteral("stderr")));
    {
        FileSizeLimit limit(room);
        // Without a limit in force the report would be written whole, and the checks below would
        // fail for a misleading reason.
        QVERIFY(limit.isSet());
        log.reset();
    }
    const QByteArray text = printed.text();
    QCOMPARE(readFile(main.filePath()), QByteArray("old report"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"report.html"});
    QVERIFY2(text.contains(main.filePath().toLocal8Bit()), text.constData());
    // EFBIG is the error a write gives when it goes past the file size limit, so the printed text
    // must name the real cause and not just say that writing failed.
    QVERIFY2(text.contains(std::strerror(EFBIG)), text.constData());
}

// A report made where others write (/tmp) must not write through a link
// planted under the name of its temporary file.
void TestHtmlReportFiles::aLinkPlantedBesideTheTargetIsNotFollowed()
{
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    const QString victim = elsewhere.filePath(QStringLiteral("victim"));
    {
        QFile file(victim);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not yours");
    }
    // The plainest name that fits the pattern of the temporary files. As it is taken, the report
    // has to be written under another one.
    const QString planted = dir.filePath(QStringLiteral(".report.html.tmp"));
    QVERIFY(QFile::link(victim, planted));
    const QFileInfo main(dir.filePath(QStringLiteral("report.html")));
    {
        std::unique_ptr<HtmlLog> log(HtmlLog::createCompleteHtmlLog(
            main, nullptr, QStringLiteral("Title"), QStringLiteral("Sub"), false));
        QCOMPARE(log->open(), 0);
        LogMessage message(QStringLiteral("hello"), CompactSet<int>());
        log->log(&message);
    }
    QCOMPARE(readFile(victim), QByteArray("not yours"));
    // The link itself must survive too: it is neither replaced by the report nor removed when the
    // log cleans up.
    QVERIFY(QFileInfo(planted).isSymLink());
    QVERIFY(wellFormed(readFile(main.filePath())));
    // Just the link and the report may remain, so the temporary file really used is gone. The list
    // stands in parentheses because the macro would otherwise split it at its comma.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
             (QStringList{".report.html.tmp", "report.html"}));
}

void TestHtmlReportFiles::emptyCompleteReport()
{
    QTemporaryDir dir;
    const QFileInfo main(dir.filePath(QStringLiteral("report.html")));
    {
        std::unique_ptr<HtmlLog> log(HtmlLog::createCompleteHtmlLog(
            main, nullptr, QStringLiteral("Title"), QStringLiteral("Sub"), false));
        QCOMPARE(log->open(), 0);
        // The session is announced as ending before anything was logged. The sentences for empty
        // sections must still appear, each of them once.
        log->sessionToBeKilled();
    }
    QDomDocument document;
    QVERIFY(document.setContent(readFile(main.filePath())));
    const QDomElement body = document.documentElement().firstChildElement(QStringLiteral("body"));
    QStringList texts;
    // Looks at direct children of the body alone, so the text inside headings and links is not
    // collected.
    for (QDomNode n = body.firstChild(); !n.isNull(); n = n.nextSibling())
        if (n.isText())
            texts << n.nodeValue();
    QCOMPARE(texts, QStringList({"No messages.", "No tracepoints set or hit."}));
    QCOMPARE(document.elementsByTagName(QStringLiteral("table")).size(), 0);
    // The headings are there even when no section has a table.
    QCOMPARE(document.elementsByTagName(QStringLiteral("h3")).size(), 4);
}

// Supplies main(). The class is complete at this point, so its remaining functions can be defined
// below. With the GUI module in use it also creates the application object that QPixmap needs.
QTEST_MAIN(TestHtmlReportFiles)

// The complete report writes its message rows straight as markup; the text
// must be what the same rows give as nodes of the tree.
void TestHtmlReportFiles::completeReportRowsAsInTheTree_data()
{
    // Each row is printed through both ways of building the report, so no expected text is stored
    // here. The rows cover blank lines and a trailing line break, an end of CDATA, tabs and
    // carriage returns, a control character, and details without a message.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("details");
    QTest::addColumn<QString>("ranks");
    QTest::addColumn<bool>("icon");
    QTest::newRow("one line") << "Process stopped at a.c:12" << QString() << "0-3" << false;
    QTest::newRow("empty") << QString() << QString() << QString() << false;
    QTest::newRow("lines") << "first\n\nline two\n" << QString() << "2" << false;
    QTest::newRow("markup characters")
        << "a <b> & \"c\" 'd' ]]> -- \t\r\n end" << QString() << "0,2,4" << false;
    QTest::newRow("details") << "x" << "a\nb <c>\r\n" << "1" << false;
    QTest::newRow("details alone") << QString() << "d & e" << "0" << false;
    QTest::newRow("wide") << QStringLiteral("\u0391\u03b2 \u51fa\u529b \U0001F600 \u0001 \xe9")
                          << QStringLiteral("\u51fa") << "0-1" << false;
    // Three ranges of 1,001 ranks each, 3,003 in all, so the rank cell is tried with a large set
    // as well.
    QTest::newRow("icon") << "with icon" << "more" << "0-1000,2000-3000,4000-5000" << true;
}

void TestHtmlReportFiles::completeReportRowsAsInTheTree()
{
    QFETCH(QString, text);
    QFETCH(QString, details);
    QFETCH(QString, ranks);
    QFETCH(bool, icon);

    CompactSet<int> set;
    set.parseRanges(ranks);
    LogMessage message(text, set);
    message.setDetails(details);
    if (icon) {
        QPixmap picture(48, 32);
        picture.fill(Qt::blue);
        message.setIcon(picture);
    }
    LogStop stop(text, set);
    QMap<LogData::Type, LogData> snapshot;
    // A stack table in its raw form: the first entry holds the column titles, the next one the
    // cells of a single row.
    snapshot.insert(LogData::Stacks,
                    LogData::create(LogData::Stacks,
                                    QVariant(QList<QVariant>{
                                        QVariant(QStringList{"Processes", "Function"}),
                                        QVariant(QVariantList{"0-1", "* main (a.c:3)"})}),
                                    {}));

    QTemporaryDir dir;
    // Built without a file, this log keeps its rows as nodes and serves as the reference for the
    // other one.
    HtmlLog tree(nullptr, QStringLiteral("Title"), QStringLiteral("Sub"), false);
    std::unique_ptr<HtmlLog> complete(HtmlLog::createCompleteHtmlLog(
        QFileInfo(dir.filePath(QStringLiteral("report.html"))), nullptr, QStringLiteral("Title"),
        QStringLiteral("Sub"), false));
    // Both logs get the same calls in the same order, so a difference in the text can come only
    // from how the rows are built. The message is printed again at the end to cover a row that
    // follows a snapshot and a stop.
    for (HtmlLog *log : {&tree, complete.get()}) {
        log->printMessageTable();
        log->print(&message);
        log->print(snapshot);
        log->print(&stop);
        log->print(&message);
    }
    const QString written = complete->toString();
    QVERIFY(wellFormed(written.toUtf8()));
    // QDomDocument keeps attributes in a hash, so their order may differ between two equal
    // elements. Sorting them on both sides leaves just real differences.
    QCOMPARE(markuptext::sortedAttributes(written), markuptext::sortedAttributes(tree.toString()));
}

#include "tst_htmlreportfiles.moc"
