/*
 * Drives XmlLog against files in temporary directories and compares the text it leaves there, line
 * by line. A log usually lives in an inner block, because its destructor writes the closing tag
 * and the file is complete only after that. Times differ from run to run, so stableLines masks
 * them before a comparison and wellFormed parses the raw text separately. Two things are shared by
 * the whole process: the overwrite setting in the environment, reset around each test, and the
 * Logger singleton, through which diagnostics reach the open logs.
 */
#include "common/streams/logger.h"
#include "common/streams/xmllog.h"
#include "common/utils/singleton.h"
#include "common/utils/suiteenv.h"

#include <QtTest>
#include <QDomDocument>

#include <thread>
#include <unistd.h>

namespace {

// A file that cannot be opened gives a null string, so a missing log shows up as a failed content
// check in the caller rather than as an error of its own.
QString readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// Lines of a log with the volatile time and base values replaced by "T".
QStringList stableLines(const QString &text)
{
    QString s = text;
    // The leading space keeps the match to a whole attribute name, so an attribute that merely
    // ends in "time" is left alone.
    s.replace(QRegularExpression(QStringLiteral(" time=\"[^\"]*\"")), QStringLiteral(" time=\"T\""));
    s.replace(QRegularExpression(QStringLiteral(" base=\"[^\"]*\"")), QStringLiteral(" base=\"T\""));
    QStringList lines = s.split(QLatin1Char('\n'));
    // Text ending in a newline splits into one extra empty string. Only that one is dropped:
    // "a\n\n" becomes "a" and "", so a real blank line in the log still counts.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The reader is also at its end after a parse error, so the loop stops on bad input. A second root
// element is an error too, so this suits a file holding a single run, not one that was appended
// to. The error pointer is written even on success and must not be null.
bool wellFormed(const QString &text, QString *error)
{
    QXmlStreamReader reader(text);
    while (!reader.atEnd())
        reader.readNext();
    *error = reader.errorString();
    return !reader.hasError();
}

// Clears the variable under all four prefixes first, so a value inherited from the calling shell
// cannot decide a test. Null leaves it unset; any other value is set under STRIX_ alone.
void setOverwrite(const char *value)
{
    for (const char *prefix : {"KIV_", "LUM_", "ZORVANE_", "STRIX_"})
        qunsetenv((QByteArray(prefix) + "OVERWRITE_LOG").constData());
    if (value)
        qputenv("STRIX_OVERWRITE_LOG", value);
    // Comes after the environment has its final state, since a test may change the setting between
    // two logs in one process and the second log has to see the change.
    discardEnvCache();
}

// Captures what is written on descriptor 2 while it lives.
class StderrCapture
{
public:
    StderrCapture()
    {
        // Text still buffered belongs to the old target and would otherwise land in the capture
        // file.
        fflush(stderr);
        m_file.open();
        // Keeps a second descriptor for the real stderr, the only way back once descriptor 2 is
        // replaced.
        m_saved = ::dup(2);
        ::dup2(m_file.handle(), 2);
    }
    // Puts stderr back even when a failed check leaves the test function early.
    ~StderrCapture() { restore(); }
    // Ends the capture as well as returning it: later output goes to the real stderr again.
    QByteArray text()
    {
        restore();
        // The file's own descriptor and descriptor 2 share one offset, which the captured writes
        // have moved forward, so reading has to start with a rewind.
        m_file.seek(0);
        return m_file.readAll();
    }

private:
    void restore()
    {
        // Makes a second call harmless, as happens when text() is followed by the destructor.
        if (m_saved == -1)
            return;
        // Flushed while descriptor 2 still points at the file, so the last buffered text is
        // captured too.
        fflush(stderr);
        ::dup2(m_saved, 2);
        ::close(m_saved);
        m_saved = -1;
    }
    QTemporaryFile m_file;
    // -1 means that descriptor 2 is not redirected and there is nothing to restore.
    int m_saved = -1;
};

// Calls the logger directly instead of using qWarning(), so the message does not pass through the
// handler that Qt Test installs.
void logDiagnostic(const QString &text)
{
    Singleton<Logger>::instance()->log(QtWarningMsg, QMessageLogContext(), text);
}

} // namespace

// Qt Test runs the private slots as tests, with init() and cleanup() around each data row as well.
// A slot ending in _data fills the table for the slot of the same name.
class TestXmlLog : public QObject
{
    Q_OBJECT

private slots:
    void init() { setOverwrite(nullptr); }
    void cleanup() { setOverwrite(nullptr); }

    void lineForms_data();
    void lineForms();
    void appendOrOverwrite();
    void rankFilter();
    void openFailure();
    void headerNotices();
    void headerWrappedText();
    void domDocument();
    void secretsHidden_data();
    void secretsHidden();
    void diagnosticsReachEveryOpenLog();
    void diagnosticsFromOtherThreads();
};

// The descriptor and time go directly behind the element name, ahead of the message's own
// attributes. Descriptors 0 to 999999 are written; -1 and 1000000 leave the fd attribute out but
// keep the time.
void TestXmlLog::lineForms_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("descriptor");
    QTest::addColumn<QString>("line");

    QTest::newRow("command")
        << "<command name=\"step\" nodes=\"0-3\"/>" << 7
        << "<command fd=\"7\" time=\"T\" name=\"step\" nodes=\"0-3\"/>";
    QTest::newRow("response") << "<response name=\"x\">a</response>" << 0
                              << "<response fd=\"0\" time=\"T\" name=\"x\">a</response>";
    QTest::newRow("no descriptor") << "<command name=\"go\"/>" << -1
                                   << "<command time=\"T\" name=\"go\"/>";
    QTest::newRow("largest descriptor") << "<command name=\"go\"/>" << 999999
                                        << "<command fd=\"999999\" time=\"T\" name=\"go\"/>";
    QTest::newRow("descriptor too large") << "<command name=\"go\"/>" << 1000000
                                          << "<command time=\"T\" name=\"go\"/>";
    QTest::newRow("other element") << "<ping/>" << 3 << "<ping/>";
    // The whole element name has to match: "commands" starts with "command" and still passes
    // through unchanged.
    QTest::newRow("commands is not command") << "<commands n=\"1\"/>" << 3 << "<commands n=\"1\"/>";
}

void TestXmlLog::lineForms()
{
    QFETCH(QString, text);
    QFETCH(int, descriptor);
    QFETCH(QString, line);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("traffic.log"));
    {
        XmlLog log(QStringLiteral("Strix"));
        QVERIFY(!log.isLogging());
        log.writeToLog(text, descriptor); // off: nothing, no file
        QVERIFY(!QFile::exists(path));
        log.setLogging(path, XmlLog::NoHeader);
        QVERIFY(log.isLogging());
        QCOMPARE(log.suiteName(), QStringLiteral("Strix"));
        log.writeToLog(text, descriptor);
    }
    const QString contents = readFile(path);
    QCOMPARE(stableLines(contents),
             QStringList({"<all_communications time=\"T\" base=\"T\">", line, "</all_communications>"}));
    QString error;
    QVERIFY2(wellFormed(contents, &error), qPrintable(error));

    // The comparison above has masked these values, so their format is checked here on the raw
    // text: a UTC date with milliseconds, and a base with exactly nine decimals.
    const QRegularExpression head(QStringLiteral(
        "^<all_communications time=\"\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z\" "
        "base=\"\\d+\\.\\d{9}\">\n"));
    QVERIFY2(head.match(contents).hasMatch(), qPrintable(contents));
    if (line.contains(QLatin1String("time=\"T\""))) {
        // The newline in front keeps the root element on the first line from matching. Message
        // times are plain numbers such as 0.000123456, not dates.
        QVERIFY(QRegularExpression(QStringLiteral("\n<\\w+ (fd=\"\\d+\" )?time=\"\\d+\\.\\d{9}\" "))
                    .match(contents)
                    .hasMatch());
    }
}

void TestXmlLog::appendOrOverwrite()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("runs.log"));
    // Each call creates and destroys its own log, so every run adds a complete opening and closing
    // tag.
    auto run = [&](const char *name) {
        XmlLog log(QStringLiteral("Strix"));
        log.setLogging(path, XmlLog::NoHeader);
        log.writeToLog(QStringLiteral("<command name=\"%1\"/>").arg(name), 1);
    };
    run("first");
    run("second");
    QString contents = readFile(path);
    QCOMPARE(contents.count(QLatin1String("<all_communications ")), 2);
    QCOMPARE(contents.count(QLatin1String("</all_communications>")), 2);
    QVERIFY(contents.indexOf(QLatin1String("first")) < contents.indexOf(QLatin1String("second")));

    // From here the next run replaces the file: one opening tag is left out of three runs.
    setOverwrite("1");
    run("third");
    contents = readFile(path);
    QCOMPARE(contents.count(QLatin1String("<all_communications ")), 1);
    QVERIFY(!contents.contains(QLatin1String("first")));
    QVERIFY(contents.contains(QLatin1String("third")));
}

// With a rank filter, isLogging() is true before any file exists. The file is created by the first
// message whose nodes include rank 3, and messages dropped before that are not written later.
void TestXmlLog::rankFilter()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ranks.log"));
    {
        XmlLog log(QStringLiteral("Strix"));
        log.setLogging(path, XmlLog::NoHeader, CompactSet<int>(3));
        QVERIFY(log.isLogging());
        // Nothing addressed to rank 3 yet: no file at all.
        log.writeToLog(QStringLiteral("<command name=\"a\" nodes=\"8-9\"/>"), 1);
        log.writeToLog(QStringLiteral("<command name=\"b\" nodes=\"*\"/>"), 1);
        log.writeToLog(QStringLiteral("<response name=\"c\"/>"), 1);
        log.writeToLogWithHeader(QStringLiteral("stdout"), QStringLiteral("early"));
        QVERIFY(!QFile::exists(path));

        // The range 0-7 includes 3, so this message creates the file and becomes its first entry.
        log.writeToLog(QStringLiteral("<command name=\"d\" nodes=\"0-7\"/>"), 1);
        QVERIFY(QFile::exists(path));
        log.writeToLog(QStringLiteral("<command name=\"e\" nodes=\"8-9\"/>"), 1);
        // The leading newline is kept and shows up as the empty line in the expected list; the
        // attributes are still inserted behind the element name that follows it.
        log.writeToLog(QStringLiteral("\n<response name=\"f\" nodes=\"3\">x</response>"), 2);
        // Once open, messages for every rank and those without ranks are kept.
        log.writeToLog(QStringLiteral("<command name=\"g\" nodes=\"*\"/>"), 1);
        log.writeToLog(QStringLiteral("<response name=\"h\"/>"), 1);
        // Nodes that cannot be read as a set drop the message even though the file is open, unlike
        // a message with no nodes at all.
        log.writeToLog(QStringLiteral("<command name=\"i\" nodes=\"not a set\"/>"), 1);
    }
    const QString contents = readFile(path);
    QCOMPARE(stableLines(contents),
             QStringList({"<all_communications time=\"T\" base=\"T\">",
                          "<command fd=\"1\" time=\"T\" name=\"d\" nodes=\"0-7\"/>", "",
                          "<response fd=\"2\" time=\"T\" name=\"f\" nodes=\"3\">x</response>",
                          "<command fd=\"1\" time=\"T\" name=\"g\" nodes=\"*\"/>",
                          "<response fd=\"1\" time=\"T\" name=\"h\"/>", "</all_communications>"}));
    QString error;
    QVERIFY2(wellFormed(contents, &error), qPrintable(error));
}

void TestXmlLog::openFailure()
{
    XmlLog log(QStringLiteral("Strix"));
    // Has to be registered before the call that logs the message. The test fails if the message
    // never comes, and one registration covers one occurrence.
    QTest::ignoreMessage(QtCriticalMsg,
                         "Warning: Could not open \"/nonexistent/dir/t.log\" for logging.");
    log.setLogging(QStringLiteral("/nonexistent/dir/t.log"), XmlLog::NoHeader);
    QVERIFY(!log.isLogging());
    // Reported once; later messages are dropped without a word.
    log.writeToLog(QStringLiteral("<command name=\"x\"/>"), 1);
    log.writeToLogWithHeader(QStringLiteral("stdout"), QStringLiteral("y"));
    QVERIFY(!QFile::exists(QStringLiteral("/nonexistent/dir/t.log")));
}

void TestXmlLog::headerNotices()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("notice.log"));
    // The text is taken while the log is still open, so it holds the notice from setLogging and
    // nothing from closing. The file stays behind, which is why a second call on the same path
    // reports appending.
    auto noticeOf = [&](const QString &file) {
        StderrCapture capture;
        XmlLog log(QStringLiteral("Strix"));
        log.setLogging(file, XmlLog::PrintHeader);
        return capture.text();
    };
    QCOMPARE(noticeOf(path), QByteArray("Strix: Writing to log file " + path.toLocal8Bit() + "\n"));
    QCOMPARE(noticeOf(path),
             QByteArray("Strix: Appending to existing log file " + path.toLocal8Bit() + "\n"));
    setOverwrite("yes");
    QCOMPARE(noticeOf(path), QByteArray("Strix: Writing to log file " + path.toLocal8Bit() + "\n"));

    // A failed open is reported twice, as a Qt message and as a notice on stderr; this line takes
    // care of the first.
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^Warning: Could not open"));
    const QByteArray failed = noticeOf(QStringLiteral("/nonexistent/n.log"));
    QVERIFY2(QRegularExpression(QStringLiteral(
                 "^Strix: Cannot write to log file /nonexistent/n.log \\(error \\d+\\)\n$"))
                 .match(QString::fromLocal8Bit(failed))
                 .hasMatch(),
             failed.constData());

    StderrCapture quiet;
    {
        XmlLog log(QStringLiteral("Strix"));
        log.setLogging(dir.filePath(QStringLiteral("quiet.log")), XmlLog::NoHeader);
    }
    // Read after the log is gone, so closing it has to be silent too.
    QCOMPARE(quiet.text(), QByteArray());
}

void TestXmlLog::headerWrappedText()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("wrapped.log"));
    {
        XmlLog log(QStringLiteral("Strix"));
        log.writeToLogWithHeader(QStringLiteral("stdout"), QStringLiteral("off"));
        log.setLogging(path, XmlLog::NoHeader);
        // The header fills the start tag as it stands, while the end tag takes only its first
        // word: </stdout>. In the text &, <, > and double quotes are escaped and the apostrophe is
        // kept.
        log.writeToLogWithHeader(QStringLiteral("stdout rank=\"3\""),
                                 QStringLiteral("a<b & \"c\" > d's"));
    }
    const QString contents = readFile(path);
    QVERIFY(stableLines(contents).contains(
        QStringLiteral("<stdout rank=\"3\">a&lt;b &amp; &quot;c&quot; &gt; d's</stdout>")));
    QVERIFY(!contents.contains(QLatin1String("off")));
    QString error;
    QVERIFY2(wellFormed(contents, &error), qPrintable(error));
}

void TestXmlLog::domDocument()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dom.log"));
    QDomDocument document;
    QDomElement command = document.createElement(QStringLiteral("command"));
    command.setAttribute(QStringLiteral("name"), QStringLiteral("go"));
    document.appendChild(command);
    {
        XmlLog log(QStringLiteral("Strix"));
        // Logging is still off, so this write must leave no trace; the count of 1 below would
        // otherwise be 2.
        log.writeToLog(document);
        log.setLogging(path, XmlLog::NoHeader);
        log.writeToLog(document);
    }
    const QStringList lines = stableLines(readFile(path));
    QCOMPARE(lines.count(QStringLiteral("<command time=\"T\" name=\"go\"/>")), 1);
}

// No secret reaches the file in the clear.
void TestXmlLog::secretsHidden_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("logged");
    QTest::addColumn<QString>("secret");

    QTest::newRow("password parameter")
        << "<command name=\"login\" target=\"frontend\">\n <parameter name=\"password\" "
           "type=\"QString\">hunter2</parameter>\n <parameter name=\"user\" "
           "type=\"QString\">bob</parameter>\n</command>\n"
        << "<command time=\"T\" name=\"login\" target=\"frontend\">\n <parameter "
           "name=\"password\" type=\"QString\">***</parameter>\n <parameter name=\"user\" "
           "type=\"QString\">bob</parameter>\n</command>\n"
        << "hunter2";
    QTest::newRow("password attribute")
        << "<response name=\"ask\" password=\"s3cret\" rank=\"1\"/>"
        << "<response time=\"T\" name=\"ask\" password=\"***\" rank=\"1\"/>" << "s3cret";
    // A secret is recognised by part of the attribute name in either case, and the original quote
    // style is kept.
    QTest::newRow("cookie attribute, single quotes")
        << "<command name=\"auth\" sessionCookie='c00kie'/>"
        << "<command time=\"T\" name=\"auth\" sessionCookie='***'/>" << "c00kie";
    QTest::newRow("nested parameters")
        << "<command name=\"x\"><parameter name=\"password\" type=\"QVariantMap\"><parameter "
           "name=\"a\" type=\"QString\">one</parameter><parameter name=\"b\" "
           "type=\"QString\">two</parameter></parameter><parameter name=\"c\" "
           "type=\"int\">3</parameter></command>"
        << "<command time=\"T\" name=\"x\"><parameter name=\"password\" "
           "type=\"QVariantMap\">***</parameter><parameter name=\"c\" "
           "type=\"int\">3</parameter></command>"
        << "two";
    QTest::newRow("string list")
        << "<command name=\"x\"><parameter name=\"cookie\" "
           "type=\"QStringList\"><item>abc</item></parameter></command>"
        << "<command time=\"T\" name=\"x\"><parameter name=\"cookie\" "
           "type=\"QStringList\">***</parameter></command>"
        << "abc";
    QTest::newRow("element named password")
        << "<response name=\"r\"><password>pw</password></response>"
        << "<response time=\"T\" name=\"r\"><password>***</password></response>" << "pw";
    // Without a closing quote everything up to the end of the text is masked.
    QTest::newRow("unterminated secret")
        << "<command name=\"x\" password=\"abc" << "<command time=\"T\" name=\"x\" password=\"***"
        << "abc";
    QTest::newRow("the word alone is no secret")
        << "<command name=\"set password\"><parameter name=\"mode\">password</parameter></command>"
        << "<command time=\"T\" name=\"set password\"><parameter "
           "name=\"mode\">password</parameter></command>"
        << QString();
}

void TestXmlLog::secretsHidden()
{
    QFETCH(QString, text);
    QFETCH(QString, logged);
    QFETCH(QString, secret);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("secret.log"));
    {
        XmlLog log(QStringLiteral("Strix"));
        log.setLogging(path, XmlLog::NoHeader);
        log.writeToLog(text, -1);
    }
    const QString contents = readFile(path);
    // A row without a secret skips this check, since every string contains the empty one.
    if (!secret.isEmpty())
        QVERIFY2(!contents.contains(secret), qPrintable(contents));
    QStringList lines = stableLines(contents);
    QCOMPARE(lines.takeFirst(), QStringLiteral("<all_communications time=\"T\" base=\"T\">"));
    QCOMPARE(lines.takeLast(), QStringLiteral("</all_communications>"));
    // The log adds its own newline even to text that ends in one, so the first row leaves an empty
    // last line, which join() turns back into the newline that ends "logged".
    QCOMPARE(lines.join(QLatin1Char('\n')) + QLatin1Char('\n'), logged + QLatin1Char('\n'));
}

void TestXmlLog::diagnosticsReachEveryOpenLog()
{
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("one.log"));
    const QString second = dir.filePath(QStringLiteral("two.log"));
    logDiagnostic(QStringLiteral("before any log"));
    {
        XmlLog one(QStringLiteral("One"));
        XmlLog two(QStringLiteral("Two"));
        one.setLogging(first, XmlLog::NoHeader);
        two.setLogging(second, XmlLog::NoHeader);
        logDiagnostic(QStringLiteral("to both <logs>"));
        // Closing one log must stop its diagnostics without affecting the other, which is still
        // open.
        one.closeCurrentLog();
        QVERIFY(!one.isLogging());
        logDiagnostic(QStringLiteral("to two only"));
    }
    logDiagnostic(QStringLiteral("after every log"));

    const QString a = readFile(first);
    const QString b = readFile(second);
    const QRegularExpression record(QStringLiteral(
        "\n<debug time=\"[0-9:.]+\" type=\"warning\">to both &lt;logs&gt;</debug>\n"));
    QVERIFY2(record.match(a).hasMatch(), qPrintable(a));
    QVERIFY2(record.match(b).hasMatch(), qPrintable(b));
    QVERIFY(!a.contains(QLatin1String("to two only")));
    QVERIFY(b.contains(QLatin1String("to two only")));
    for (const QString &contents : {a, b}) {
        QVERIFY(!contents.contains(QLatin1String("before any log")));
        QVERIFY(!contents.contains(QLatin1String("after every log")));
        QString error;
        // For the first log this also shows that the closing tag is written once, although
        // closeCurrentLog() is followed by the destructor.
        QVERIFY2(wellFormed(contents, &error), qPrintable(error));
    }
}

// Two threads write to one log at the same time, one through the logger and one directly. Each
// record must stay whole on its own line; how the two kinds are interleaved is left open.
void TestXmlLog::diagnosticsFromOtherThreads()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("threads.log"));
    constexpr int count = 300;
    {
        XmlLog log(QStringLiteral("Strix"));
        log.setLogging(path, XmlLog::NoHeader);
        std::thread other([] {
            for (int i = 0; i < count; ++i)
                logDiagnostic(QStringLiteral("record %1").arg(i));
        });
        for (int i = 0; i < count; ++i)
            log.writeToLog(QStringLiteral("<command name=\"c%1\" nodes=\"0-3\"/>").arg(i), 4);
        // Joined before the log goes out of scope, so that all 300 diagnostics find it open.
        other.join();
    }
    const QString contents = readFile(path);
    QString error;
    QVERIFY2(wellFormed(contents, &error), qPrintable(error));
    const QStringList lines = stableLines(contents);
    // 300 diagnostics, 300 commands and the two root tags make 602 lines; a lost or split record
    // changes the count.
    QCOMPARE(lines.size(), 2 * count + 2);
    QCOMPARE(lines.filter(QRegularExpression(QStringLiteral("^<debug .*</debug>$"))).size(), count);
    QCOMPARE(lines.filter(QRegularExpression(QStringLiteral("^<command fd=\"4\" .*/>$"))).size(), count);
}

QTEST_GUILESS_MAIN(TestXmlLog)
#include "tst_xmllog.moc"
