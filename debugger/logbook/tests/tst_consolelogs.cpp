// The console logs of a run without a user and the report file's base: what
// reaches standard output and standard error, and the exit when a report
// cannot be written. The streams and the exit are those of a child process:
// this program run again with the name of one scene.
#include "debugger/logbook/cmdlineofflinelog.h"
#include "debugger/logbook/fileofflinelog.h"
#include "debugger/logbook/logmessage.h"
#include "debugger/logbook/offlineoutputlog.h"
#include "common/startup/zorvanetool.h"
#include "testing/envsetting.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>

namespace {

// Supplies the short name that the tests expect as the "KIV: " prefix of each printed line.
class Debugger : public ZorvaneTool
{
public:
    QString getShortFriendlyName() const override { return QStringLiteral("KIV"); }
};

// The smallest concrete file log. It counts the calls of ready, so a test can tell that a
// successful open made exactly one and a failed open none.
class PlainFileLog : public FileOfflineLog
{
public:
    QString toString() const override { return QString(); }
    int readied = 0;
    void ready() override { ++readied; }
};

LogMessage box(LogMessage::Type type, const QString &text, const QString &details)
{
    LogMessage message = LogMessage::create(type, text, CompactSet<int>());
    message.setDetails(details);
    return message;
}

// The scenes, each printing what the parent checks.
int runScene(const QString &scene, const QStringList &arguments)
{
    Debugger tool;
    ZorvaneTool::setCurrentTool(&tool);
    if (scene == QLatin1String("boxes")) {
        CmdlineOfflineLog log;
        const LogMessage critical = box(LogMessage::Critical, "Process 3 stopped.\n", "Signal 11");
        const LogMessage info = box(LogMessage::Info, "not a box", QString());
        log.log(&critical);
        log.log(&info);
        // Neither the Info message nor this stop may print: the parent expects the critical box
        // alone ahead of the marker.
        LogStop stop(QStringLiteral("stopped"), CompactSet<int>());
        log.log(&stop);
        // Divides what is printed as messages arrive from what close might add; the parent expects
        // nothing after it.
        fputs("--\n", stderr);
        log.close();
        return 0;
    }
    if (scene == QLatin1String("output")) {
        OfflineOutputLog log;
        // The parent looks for "line\n" alone, so the "0: " given here must not reach the stream.
        const LogOutput line(QStringLiteral("0: "),
                             OutputLine {CompactSet<int>(), QStringLiteral("output"),
                                         QStringLiteral("line\n")});
        log.log(&line);
        // Standard output is a pipe here, which stdio buffers in full. The flush puts "line" out
        // first, so it stays ahead of "output!" even if the raw text takes a way around that
        // buffer.
        fflush(stdout);
        const QStringList channels {"output", "error", "input", "unexpected"};
        for (const QString &channel : channels) {
            const LogRawOutput raw(CompactSet<int>(), QStringLiteral("program"), channel,
                                   channel.toLatin1() + "!", QString());
            log.log(&raw);
        }
        return 0;
    }
    if (scene == QLatin1String("openOrExit")) {
        PlainFileLog log;
        // value(0) gives an empty name instead of failing when the scene is started without an
        // argument.
        log.setFileName(arguments.value(0));
        // Does not come back when the open fails: the process ends with status 1, and the parent
        // sees no "opened".
        FileOfflineLog::openOrExit(&log);
        fputs("opened\n", stdout);
        return 0;
    }
    // An unknown scene ends with a status that differs from the 0 and 1 the tests look for.
    return 2;
}

// What a child left behind. The exit code stays -1 after a crash or a timeout, a value no test
// expects; after a timeout the two streams stay empty as well.
struct Child
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

Child runChild(const QString &scene, const QStringList &arguments = QStringList())
{
    QProcess process;
    process.start(QCoreApplication::applicationFilePath(),
                  QStringList {QStringLiteral("--scene"), scene} + arguments);
    Child child;
    // A child that hangs for 60 seconds is killed and waited for, so that the QProcess is not
    // destroyed while it runs. The untouched result then fails the caller's check of the exit
    // code.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return child;
    }
    // QProcess's exit code means something only after a normal exit, so the status is asked first.
    child.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    child.out = process.readAllStandardOutput();
    child.err = process.readAllStandardError();
    return child;
}

} // namespace

class TestConsoleLogs : public QObject
{
    Q_OBJECT

private slots:
    void format_data();
    void format();
    void boxesOnStandardError();
    void testModeCapturesPrinted();
    void output_data();
    void output();
    void openOrExitEndsTheProgram();
    void openTruncatesAndReportsErrors();
    void aTemporaryIsMadeNew();
};

void TestConsoleLogs::format_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("details");
    QTest::addColumn<QString>("printed");

    // The line feed that ends the text adds no line of its own. One empty prefixed line then sets
    // the details apart, which makes three lines from "Process 3 stopped.\n" and "Signal 11".
    QTest::newRow("details apart")
        << int(LogMessage::Critical) << "Process 3 stopped.\n" << "Signal 11"
        << "KIV: Process 3 stopped.\nKIV: \nKIV: Signal 11\n";
    QTest::newRow("no details") << int(LogMessage::Warning) << "one\ntwo" << ""
                                << "KIV: one\nKIV: two\n";
    // Details that the text already holds are not printed again. The white space around "  disk
    // full\n" must not count in that comparison, or the words would appear twice.
    QTest::newRow("details in the text")
        << int(LogMessage::Information) << "Failed: disk full" << "  disk full\n"
        << "KIV: Failed: disk full\n";
    // Just one closing line feed is absorbed: of the two in "end\n\n", the other still gives an
    // empty line with the prefix.
    QTest::newRow("two line feeds") << int(LogMessage::Question) << "end\n\n" << ""
                                    << "KIV: end\nKIV: \n";
    QTest::newRow("no icon") << int(LogMessage::NoIcon) << "plain" << "" << "KIV: plain\n";
    // Types that are not message boxes format to nothing, even when they carry details, as this
    // row does.
    QTest::newRow("info line") << int(LogMessage::Info) << "not a box" << "x" << "";
    QTest::newRow("progress") << int(LogMessage::ProgressPlay) << "Play" << "" << "";
}

void TestConsoleLogs::format()
{
    QFETCH(int, type);
    QFETCH(QString, text);
    QFETCH(QString, details);
    QFETCH(QString, printed);
    QCOMPARE(CmdlineOfflineLog::format(box(LogMessage::Type(type), text, details),
                                       QStringLiteral("KIV")),
             printed);
}

void TestConsoleLogs::boxesOnStandardError()
{
    const Child child = runChild(QStringLiteral("boxes"));
    QCOMPARE(child.exitCode, 0);
    QCOMPARE(child.err, QByteArray("KIV: Process 3 stopped.\nKIV: \nKIV: Signal 11\n--\n"));
    QVERIFY(child.out.isEmpty());
}

void TestConsoleLogs::testModeCapturesPrinted()
{
    Debugger tool;
    ZorvaneTool::setCurrentTool(&tool);
    const LogMessage message = box(LogMessage::Warning, "careful", QString());
    {
        // Declared ahead of the log, so the setting holds from the log's construction until after
        // its destruction.
        EnvSetting testMode("STRIX_OFFLINE_TEST_MODE", "1");
        CmdlineOfflineLog log;
        log.log(&message);
        log.log(&message);
        QCOMPARE(log.toString(), QStringLiteral("KIV: careful\nKIV: careful\n"));
    }
    {
        // Without the test mode the log takes the same message but keeps no copy for toString.
        EnvSetting testMode("STRIX_OFFLINE_TEST_MODE", QByteArray());
        CmdlineOfflineLog log;
        log.log(&message);
        QVERIFY(log.toString().isEmpty());
    }
    // The tool is a local of this function, so the global pointer to it has to go before the next
    // test runs.
    ZorvaneTool::setCurrentTool(nullptr);
}

void TestConsoleLogs::output_data()
{
    QTest::addColumn<QByteArray>("kiv");
    QTest::addColumn<QByteArray>("lum");
    QTest::addColumn<QByteArray>("strix");
    QTest::addColumn<bool>("passed");

    QTest::newRow("unset") << QByteArray() << QByteArray() << QByteArray() << true;
    // "off" counts as a no: the variable being present is not enough to silence the output.
    QTest::newRow("off") << QByteArray() << QByteArray() << QByteArray("off") << true;
    QTest::newRow("dropped") << QByteArray() << QByteArray("1") << QByteArray() << false;
    // The KIV variable is asked before the LUM one, and its "no" is already an answer. The "1" in
    // the second variable is therefore not reached, and the output passes.
    QTest::newRow("first decides") << QByteArray("no") << QByteArray("1") << QByteArray() << true;
}

// Line output on standard output as it is; raw output by its channel.
void TestConsoleLogs::output()
{
    QFETCH(QByteArray, kiv);
    QFETCH(QByteArray, lum);
    QFETCH(QByteArray, strix);
    QFETCH(bool, passed);
    // QProcess hands this process's environment to the child, so the settings must still be alive
    // when runChild starts it.
    EnvSetting k("KIV_OFFLINE_NO_STDOUT", kiv);
    EnvSetting l("LUM_OFFLINE_NO_STDOUT", lum);
    EnvSetting s("STRIX_OFFLINE_NO_STDOUT", strix);
    const Child child = runChild(QStringLiteral("output"));
    QCOMPARE(child.exitCode, 0);
    if (passed) {
        // Only the "output" channel goes to standard output, after the line. The other three reach
        // standard error in the order they were logged, "unexpected" among them.
        QCOMPARE(child.out, QByteArray("line\noutput!"));
        QCOMPARE(child.err, QByteArray("error!input!unexpected!"));
    } else {
        QVERIFY(child.out.isEmpty());
        QVERIFY(child.err.isEmpty());
    }
}

void TestConsoleLogs::openOrExitEndsTheProgram()
{
    QTemporaryDir dir;
    // The directories no/such do not exist, which makes the open fail whatever the user's rights
    // are.
    const QString missing = dir.filePath(QStringLiteral("no/such/report.txt"));
    const Child child = runChild(QStringLiteral("openOrExit"), {missing});
    QCOMPARE(child.exitCode, 1);
    QVERIFY(child.out.isEmpty());
    // Only the start and the end are compared, because the reason between them is the system's own
    // wording.
    QVERIFY2(child.err.startsWith("Error: Could not open offline log file '" + missing.toLocal8Bit()
                                  + "' for writing: "),
             child.err.constData());
    QVERIFY(child.err.endsWith(".\n"));

    const QString fine = dir.filePath(QStringLiteral("report.txt"));
    const Child opened = runChild(QStringLiteral("openOrExit"), {fine});
    QCOMPARE(opened.exitCode, 0);
    QCOMPARE(opened.out, QByteArray("opened\n"));
    QVERIFY(QFileInfo::exists(fine));
}

void TestConsoleLogs::openTruncatesAndReportsErrors()
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("report.txt"));
    {
        QFile old(name);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old contents");
    }
    PlainFileLog log;
    // open returns 0 on success and an error code otherwise, hence the negation here and the plain
    // value for the missing directory below.
    QVERIFY(!log.open(name));
    QCOMPARE(log.getFileName(), name);
    QCOMPARE(log.readied, 1);
    QVERIFY(log.isOpen());
    log.close();
    // Looked at after close, when nothing can be pending. The 12 bytes of "old contents" are gone,
    // and this log wrote none of its own.
    QCOMPARE(QFileInfo(name).size(), qint64(0));

    PlainFileLog missing;
    QVERIFY(missing.open(dir.filePath(QStringLiteral("no/report.txt"))));
    QCOMPARE(missing.readied, 0);
    QVERIFY(!missing.errorString().isEmpty());
    // Without an argument, open tries the name from the call before and fails with the same kind
    // of error.
    QCOMPARE(missing.open(), int(QFileDevice::OpenError));
}

// Where others may write, a temporary is made by the open itself: a link or
// a file already under its name is never opened, its target never touched.
void TestConsoleLogs::aTemporaryIsMadeNew()
{
    QTemporaryDir dir;
    // The targets of the links lie in a second directory, so an open that followed a link would
    // leave its trace there.
    QTemporaryDir elsewhere;
    const QString victim = elsewhere.filePath(QStringLiteral("victim"));
    {
        QFile file(victim);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not yours");
    }
    const QString linked = dir.filePath(QStringLiteral("linked.tmp"));
    QVERIFY(QFile::link(victim, linked));
    const QString dangling = dir.filePath(QStringLiteral("dangling.tmp"));
    // The link can be made although its target does not exist. An open that followed it would
    // create "new" in the other directory, which is checked below.
    QVERIFY(QFile::link(elsewhere.filePath(QStringLiteral("new")), dangling));
    const QString left = dir.filePath(QStringLiteral("left.tmp"));
    {
        QFile file(left);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("left behind");
    }
    for (const QString &taken : {linked, dangling, left}) {
        PlainFileLog log;
        // These patterns have no random part, so there is no other name to move on to and the open
        // has to fail.
        log.setTemporaryPattern(taken);
        QVERIFY(log.open() != 0);
        QVERIFY(!log.isOpen());
        QCOMPARE(log.readied, 0);
    }
    // Both files keep their full length: 9 bytes for "not yours" and 11 for "left behind". A
    // truncating open would have left 0.
    QCOMPARE(QFile(victim).size(), qint64(9));
    QVERIFY(!QFileInfo::exists(elsewhere.filePath(QStringLiteral("new"))));
    QCOMPARE(QFileInfo(left).size(), qint64(11));

    // A pattern with a random part finds a free name.
    PlainFileLog first;
    first.setTemporaryPattern(dir.filePath(QStringLiteral("report.XXXXXX.tmp")));
    QCOMPARE(first.open(), 0);
    PlainFileLog second;
    second.setTemporaryPattern(dir.filePath(QStringLiteral("report.XXXXXX.tmp")));
    QCOMPARE(second.open(), 0);
    QCOMPARE(first.readied, 1);
    // The six X are replaced by six letters or digits, and the ".tmp" after them is kept.
    const QRegularExpression name(QStringLiteral("^report\\.[A-Za-z0-9]{6}\\.tmp$"));
    QVERIFY2(name.match(QFileInfo(first.getFileName()).fileName()).hasMatch(),
             qPrintable(first.getFileName()));
    // The first log is still open and its file exists, so the second has to find another name.
    QVERIFY(first.getFileName() != second.getFileName());
    QVERIFY(!QFileInfo(first.getFileName()).isSymLink());
}

int main(int argc, char **argv)
{
    // Scenes are picked out before QTest sees the arguments, since it would refuse "--scene" as an
    // unknown option. The count is checked first because argv[2] is read below.
    if (argc >= 3 && qstrcmp(argv[1], "--scene") == 0) {
        QCoreApplication app(argc, argv);
        // Drops the program, "--scene" and the scene's name, leaving the scene's own arguments.
        QStringList arguments = app.arguments().mid(3);
        return runScene(QString::fromLocal8Bit(argv[2]), arguments);
    }
    QCoreApplication app(argc, argv);
    TestConsoleLogs test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_consolelogs.moc"
