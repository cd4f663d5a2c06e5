// The text report: the lines of each kind of event, the order of merged
// stops and their snapshots, the leak report and the file it writes (beside
// the target until closed, so a killed run keeps the last whole report).
#include "debugger/logbook/ui/textlog.h"

#include "common/config/nomenclature.h"
#include "common/utils/singleton.h"
#include "debugger/logbook/logmessage.h"
#include "debugger/logbook/offlinesupport.h"
#include "testing/envsetting.h"
#include "failingwrites.h"
#include "tracepointtext.h"

#include <QPixmap>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Parses rank text such as "0-2" into a set. The tests below rely on the printed form matching it,
// so "0-2" comes back as "(0-2)" in a message prefix.
CompactSet<int> ranks(const QString &text)
{
    CompactSet<int> set;
    set.fromString(text);
    return set;
}

// With the default rankText the set holds no ranks, and the report prints the prefix as "message
// (n/a): ".
LogMessage message(const QString &text, const QString &rankText = QString(),
                   LogMessage::Type type = LogMessage::Info)
{
    return LogMessage::create(type, text, ranks(rankText));
}

// The reason is set before updateTargetText() runs, so the target text is brought up to date with
// the reason already in place. Stops built here with equal reason and text but different ranks are
// the ones expected to merge.
LogStop stop(LogStop::StopReason reason, const QString &text, const QString &rankText)
{
    LogStop event(text, ranks(rankText));
    event.setStopReason(reason);
    event.updateTargetText();
    return event;
}

// A file that cannot be opened yields a marker text and not an empty string, so a missing report
// fails a comparison visibly and cannot pass for an empty one.
QString readFile(const QString &name)
{
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("<unreadable>");
    return QString::fromUtf8(file.readAll());
}

} // namespace

// Each test function, and each data row of variables(), runs between init() and cleanup(), so it
// starts with an empty directory and a newly opened log. Tests that need other starting conditions
// first drop that log and create their own on the same target.
class TestTextLog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void messages();
    void stopsBeforeTheirMessage();
    void snapshotsInOrder();
    void variables_data();
    void variables();
    void stackCell();
    void output();
    void tracepointHit();
    void leaks();
    void progressEndsSnapshot();
    void reportReplacedWhenClosed();
    void aReportCutShortKeepsTheOldOne();
    void aLinkPlantedBesideTheTargetIsNotFollowed();

private:
    // Members are destroyed in reverse order of declaration, so the directory outlives the log
    // that writes into it, the same order cleanup() follows.
    std::unique_ptr<QTemporaryDir> mDir;
    std::unique_ptr<EnvSetting> mTestMode;
    std::unique_ptr<TextLog> mLog;
    QString mTarget;
};

// The setting is in place before the log is created and stays until after it is destroyed. The log
// is already open when a test starts, since open() must return 0 here.
void TestTextLog::init()
{
    mDir = std::make_unique<QTemporaryDir>();
    mTestMode = std::make_unique<EnvSetting>("STRIX_OFFLINE_TEST_MODE", "1");
    mTarget = mDir->filePath(QStringLiteral("report.txt"));
    mLog.reset(TextLog::createTextLog(QFileInfo(mTarget)));
    QCOMPARE(mLog->getFileName(), mTarget);
    QCOMPARE(mLog->open(), 0);
}

// The log goes first, while its directory and the setting still exist. The OfflineSupport
// singleton outlives the test, so its flag is cleared by hand; otherwise a failure halfway through
// progressEndsSnapshot() would leave it set for the tests after it.
void TestTextLog::cleanup()
{
    mLog.reset();
    mTestMode.reset();
    mDir.reset();
    Singleton<OfflineSupport>::instance()->snapshotInProgress = false;
}

void TestTextLog::messages()
{
    const LogMessage hello = message(QStringLiteral("Hello"));
    mLog->log(&hello);
    // The blank line between "one" and "three" is dropped, and the details follow as a further
    // line. Every line repeats the prefix, so this one message gives three lines marked (0-2).
    LogMessage lines = message(QStringLiteral("one\n\nthree"), QStringLiteral("0-2"));
    lines.setDetails(QStringLiteral("why"));
    mLog->log(&lines);
    QCOMPARE(mLog->toString(), QStringLiteral("message (n/a): Hello\n"
                                              "message (0-2): one\n"
                                              "message (0-2): three\n"
                                              "message (0-2): why\n"));
    // The file is compared after close(), because the target only receives the report then. The
    // text from toString() can still be read afterwards.
    mLog->close();
    QCOMPARE(readFile(mTarget), mLog->toString());
}

// Stops of one key merge; keys in the order they first came.
void TestTextLog::stopsBeforeTheirMessage()
{
    // The first and third stop differ only in their rank, so they become one line for ranks 0-1,
    // even though the exit of rank 3 came between them. The merged line keeps the place of the
    // first.
    const LogStop a = stop(LogStop::Signal, QStringLiteral("got SIGSEGV"), QStringLiteral("0"));
    const LogStop b = stop(LogStop::Exit, QStringLiteral("exited"), QStringLiteral("3"));
    const LogStop c = stop(LogStop::Signal, QStringLiteral("got SIGSEGV"), QStringLiteral("1"));
    const LogMessage next = message(QStringLiteral("Paused"));
    // The list type is spelled out because the pointers have different types, from which the
    // compiler could not deduce a common one.
    for (const LogbookEvent *event : std::initializer_list<const LogbookEvent *> {&a, &b, &c, &next})
        mLog->log(event);
    QCOMPARE(mLog->toString(), QStringLiteral("message (0-1): got SIGSEGV\n"
                                              "message (3): exited\n"
                                              "message (n/a): Paused\n"));
}

void TestTextLog::snapshotsInOrder()
{
    // The snapshots are logged as locals, current stack, stacks, locals, but are expected as
    // stacks, current stack, locals. The second set of locals replaces the first, so "old" must
    // not appear while "n: 10" does.
    const LogStop s = stop(LogStop::Signal, QStringLiteral("stopped"), QStringLiteral("0"));
    QVariantMap first;
    first.insert(QStringLiteral("old"), QVariantList {QString(), QStringLiteral("1")});
    QVariantMap second;
    second.insert(QStringLiteral("n"), QVariantList {QString(), QStringLiteral("10")});
    const LogData locals1 = LogData::create(LogData::Locals, first, ranks("0"));
    const LogData locals2 = LogData::create(LogData::Locals, second, ranks("0"));
    // The header is a string list and the data row a variant list; both must be accepted. Columns
    // are padded to the widest cell: "Processes" has 9 characters, so "1" is followed by 8 blanks
    // of padding and one separating blank before "main".
    const QVariantList rows {QStringList {"Processes", "Function"},
                             QVariantList {QStringLiteral("1"), QStringLiteral("main")}};
    const LogData stacks = LogData::create(LogData::Stacks, rows, ranks("0"));
    const LogData current = LogData::create(LogData::CurrentStack, QStringLiteral("#0 main"), ranks("0"));
    const LogMessage next = message(QStringLiteral("next"));
    for (const LogbookEvent *event :
         std::initializer_list<const LogbookEvent *> {&s, &locals1, &current, &stacks, &locals2, &next})
        mLog->log(event);
    // The captions are taken from LogData and not written out, so the expected text follows
    // whatever wording the report itself uses.
    const QString captionStacks = LogData::toI18Nstring(LogData::Stacks);
    const QString captionCurrent = LogData::toI18Nstring(LogData::CurrentStack);
    const QString captionLocals = LogData::toI18Nstring(LogData::Locals);
    QCOMPARE(mLog->toString(), QStringLiteral("message (0): stopped\n"
                                              "message: %1\n"
                                              "message: Processes Function\n"
                                              "message: 1         main\n"
                                              "message: %2\n"
                                              "message: #0 main\n"
                                              "message: %3\n"
                                              "message: n: 10\n"
                                              "message (n/a): next\n")
                                   .arg(captionStacks, captionCurrent, captionLocals));
}

// Each row pairs a value list with the line it must give. In the full form the entries are a tag,
// a picture, the value and an optional range.
void TestTextLog::variables_data()
{
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<QString>("line");
    // The picture stands in the second entry and must leave no trace in the text.
    QPixmap picture(4, 4);
    picture.fill(Qt::red);
    // With a picture but no range, the line can only say that the values differ.
    QTest::newRow("differs") << QVariantList {QStringLiteral("EQUAL"), picture, QStringLiteral("7")}
                             << "x: 7 (different)";
    // When a range is present it is printed after the value, in place of "(different)".
    QTest::newRow("with range")
        << QVariantList {QStringLiteral("EQUAL,CHANGED"), picture, QStringLiteral("7"),
                         QStringLiteral("1..9")}
        << "x: 7 1..9";
    QTest::newRow("same") << QVariantList {QString(), QString(), QStringLiteral("3")} << "x: 3";
    // Lists too short to hold a value still give the name and colon, with no trailing blank and no
    // read past the end.
    QTest::newRow("tag alone") << QVariantList {QStringLiteral("EQUAL")} << "x:";
    QTest::newRow("empty list") << QVariantList() << "x:";
}

void TestTextLog::variables()
{
    QFETCH(QVariantList, values);
    QFETCH(QString, line);
    QVariantMap map;
    map.insert(QStringLiteral("x"), values);
    // handleVariables() is called directly, without going through log(), so the caption and line
    // must appear at once, with no later event to bring them out.
    const LogData evaluate = LogData::create(LogData::Evaluate, map, CompactSet<int>());
    mLog->handleVariables(&evaluate);
    QCOMPARE(mLog->toString(), QStringLiteral("message: %1\nmessage: %2\n")
                                   .arg(LogData::toI18Nstring(LogData::Evaluate), line));
}

// A QMap iterates in key order, so the cell lists i, n, short whatever the order of insertion. The
// list for "short" has no value and leaves nothing after the equals sign. The rank word comes from
// Nomenclature, so the test holds for any configured wording. With no variables the whole cell is
// empty, the rank heading included.
void TestTextLog::stackCell()
{
    QMap<QString, QVariant> variables;
    variables.insert(QStringLiteral("n"), QVariantList {QString(), QString(), QStringLiteral("10")});
    variables.insert(QStringLiteral("i"), QVariantList {QString(), QString(), QStringLiteral("7")});
    variables.insert(QStringLiteral("short"), QVariantList {QString()});
    const QString rank = Nomenclature::rank(true, false, false, true);
    const QString rankAndThread = QStringLiteral("%1 3, thread 2").arg(rank);
    QCOMPARE(mLog->constructVariablesContent(rankAndThread, variables, 4).toString(),
             QStringLiteral("[%1=3, thread=2], i=7, n=10, short=").arg(rank));
    QCOMPARE(mLog->constructVariablesContent(rankAndThread, {}, 4).toString(), QString());
}

// Raw output has no prefix and no line end of its own.
void TestTextLog::output()
{
    // The text brings its own line end, which must not be doubled. The next event, "oops", has
    // none and gets one; having no ranks either, it is labelled with its first argument, p0.
    const LogOutput line(QStringLiteral("p"), OutputLine {ranks("2"), QStringLiteral("output"),
                                                          QStringLiteral("hello\n")});
    const LogOutput unranked(QStringLiteral("p0"), OutputLine {CompactSet<int>(), QStringLiteral("error"),
                                                               QStringLiteral("oops")});
    const LogRawOutput raw(ranks("1"), QStringLiteral("program"), QStringLiteral("output"),
                           QByteArray("partial"), QString());
    const LogMessage next = message(QStringLiteral("Hello"));
    for (const LogbookEvent *event :
         std::initializer_list<const LogbookEvent *> {&line, &unranked, &raw, &next})
        mLog->log(event);
    mLog->close();
    // In the file the raw bytes stand exactly as they came, so the next message continues on the
    // same line.
    QCOMPARE(readFile(mTarget), QStringLiteral("output (2): hello\nerror (p0): oops\n"
                                               "partialmessage (n/a): Hello\n"));
    // The text from toString() does break the line after the raw output, so here it differs from
    // the file.
    QVERIFY(mLog->toString().contains(QLatin1String("partial\nmessage (n/a): Hello\n")));
}

// One hit on ranks 0-1 gives a single line, with the tracepoint number in brackets before the
// variable. What follows "x:" is left unchecked.
void TestTextLog::tracepointHit()
{
    const LogTracepoints hits(tracepointtext::answer({QStringLiteral("7/1/0-1 x=1..2")}));
    mLog->log(&hits);
    const QString text = mLog->toString();
    QVERIFY2(text.startsWith(QLatin1String("tracepoint (0-1): [7] x:")), qPrintable(text));
    QCOMPARE(text.count(QLatin1Char('\n')), 1);
}

void TestTextLog::leaks()
{
    // The figures add up: the function's 1000 bytes in 2 allocations and the others' 500 in 1 make
    // the rank's total of 1500 in 3. Sizes are printed in decimal units, so 1500 becomes "1.50
    // kB".
    BacktraceAllocations path;
    path.size = 1000;
    path.count = 2;
    path.backtrace = QStringList {QStringLiteral("make (a.c:3)"), QStringLiteral("main")};
    FunctionAllocations function;
    function.size = 1000;
    function.count = 2;
    function.function = QStringLiteral("make");
    function.backtraces = {path};
    RankAllocations first;
    first.rank = 0;
    first.totals = {1500, 3};
    first.others = {500, 1};
    first.functions = {function};
    // A rank without allocations still gets its line, with a zero total and an empty cell, but no
    // backtrace section.
    RankAllocations empty;
    empty.rank = 1;
    // The CSV text is printed without the message prefix. It lacks a final line end here, and the
    // report adds one.
    const LogLeaks report({first, empty}, 2, QStringLiteral("rank,size\n0,1500"), 5, 5, 5);
    mLog->log(&report);
    QCOMPARE(mLog->toString(), QStringLiteral("message: Leak Report\n"
                                              "message: Rank 0 : 1.50 kB | 1.00 kB make | 500 B Others |\n"
                                              "message: Rank 1 : 0 B |  |\n"
                                              "message: Backtraces for [make] on [rank 0]\n"
                                              "message: Size : 1.00 kB Count : 2\n"
                                              "message: #0 make (a.c:3)\n"
                                              "message: #1 main\n"
                                              "message: Raw CSV data from the Leak Report:\n"
                                              "rank,size\n0,1500\n"));
}

// An ordinary message leaves the flag alone; a message of type ProgressPlay clears it. Both halves
// are checked, since a log that cleared the flag on every message would pass the second alone.
void TestTextLog::progressEndsSnapshot()
{
    OfflineSupport *support = Singleton<OfflineSupport>::instance();
    support->snapshotInProgress = true;
    const LogMessage info = message(QStringLiteral("note"));
    mLog->log(&info);
    QVERIFY(support->snapshotInProgress);
    const LogMessage play = message(QStringLiteral("Play"), QString(), LogMessage::ProgressPlay);
    mLog->log(&play);
    QVERIFY(!support->snapshotInProgress);
}

// The last complete report stays in place while the next is written.
void TestTextLog::reportReplacedWhenClosed()
{
    // The log opened by init() has the same target, so it must be gone before the old report is
    // put there. The inner scope then closes the old file, which flushes its text before the new
    // log starts.
    mLog.reset();
    {
        QFile old(mTarget);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("last complete report\n");
    }
    mLog.reset(TextLog::createTextLog(QFileInfo(mTarget)));
    TextLog::openOrExit(mLog.get());
    const LogMessage hello = message(QStringLiteral("Hello"));
    mLog->log(&hello);
    QCOMPARE(readFile(mTarget), QStringLiteral("last complete report\n"));
    // While the log is open the directory holds the old report and the temporary file. After
    // close() only the target is left, now with the new text.
    QCOMPARE(QDir(mDir->path()).entryList(QDir::Files).size(), 2);
    mLog->close();
    QCOMPARE(readFile(mTarget), QStringLiteral("message (n/a): Hello\n"));
    QCOMPARE(QDir(mDir->path()).entryList(QDir::Files), QStringList {QStringLiteral("report.txt")});

    // Closed twice, or destroyed after closing: the report stays.
    mLog->close();
    mLog.reset();
    QCOMPARE(readFile(mTarget), QStringLiteral("message (n/a): Hello\n"));
}

// The last complete report stays when the next cannot be written whole, and
// the reason is printed.
void TestTextLog::aReportCutShortKeepsTheOldOne()
{
    mLog.reset();
    {
        QFile old(mTarget);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("last complete report\n");
    }
    // The captured output goes to a directory of its own, so that it does not show up in the
    // listing of the report's directory below.
    QTemporaryDir elsewhere;
    StandardErrorCapture printed(elsewhere.filePath(QStringLiteral("stderr")));
    {
        // The limit covers opening, writing and closing. Each line takes 123 or 124 bytes with its
        // prefix and line end, so 100 lines come to about 12 kB, three times what is allowed.
        FileSizeLimit limit(4096);
        QVERIFY(limit.isSet());
        mLog.reset(TextLog::createTextLog(QFileInfo(mTarget)));
        // Opening must still succeed under the limit; the failure comes only with the later
        // writes.
        QCOMPARE(mLog->open(), 0);
        for (int i = 0; i < 100; ++i) {
            const LogMessage line = message(QStringLiteral("line %1 ").arg(i)
                                            + QString(100, QLatin1Char('x')));
            mLog->log(&line);
        }
        mLog->close();
    }
    const QByteArray text = printed.text();
    QCOMPARE(readFile(mTarget), QStringLiteral("last complete report\n"));
    // Hidden files are listed too, so a partial file left behind under a hidden name would also
    // fail the test.
    QCOMPARE(QDir(mDir->path()).entryList(QDir::Files | QDir::Hidden),
             QStringList {QStringLiteral("report.txt")});
    // The printed text must name the report and give the system's reason; EFBIG is the error for a
    // write past the file size limit.
    QVERIFY2(text.contains(mTarget.toLocal8Bit()), text.constData());
    QVERIFY2(text.contains(std::strerror(EFBIG)), text.constData());
}

// A report made where others write (/tmp) must not write through a link
// planted under the name of its temporary file.
void TestTextLog::aLinkPlantedBesideTheTargetIsNotFollowed()
{
    // Dropping the log from init() first lets the link be in place before the new log opens its
    // temporary file.
    mLog.reset();
    QTemporaryDir elsewhere;
    const QString victim = elsewhere.filePath(QStringLiteral("victim"));
    {
        QFile file(victim);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not yours");
    }
    const QString planted = mTarget + QStringLiteral(".part");
    // The link is created at the second name and points to the first, so opening it for writing
    // would truncate the victim.
    QVERIFY(QFile::link(victim, planted));
    mLog.reset(TextLog::createTextLog(QFileInfo(mTarget)));
    QCOMPARE(mLog->open(), 0);
    const LogMessage hello = message(QStringLiteral("Hello"));
    mLog->log(&hello);
    mLog->close();
    // Three things must hold together: the victim keeps its text, the link is still a link and was
    // not replaced, and the report still reaches its target.
    QCOMPARE(readFile(victim), QStringLiteral("not yours"));
    QVERIFY(QFileInfo(planted).isSymLink());
    QCOMPARE(readFile(mTarget), QStringLiteral("message (n/a): Hello\n"));
}

// The macro creates the application object before any test runs, which the QPixmap in
// variables_data() needs. The moc output is included below because the Q_OBJECT class is defined
// in a source file and not in a header.
QTEST_MAIN(TestTextLog)
#include "tst_textlog.moc"
