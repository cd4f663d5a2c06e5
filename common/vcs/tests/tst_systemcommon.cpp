// The command runner and the helpers that build an annotation record.
#include "vcstestsupport.h"

#include "common/vcs/systemcommon.h"

#include <QtTest>

#include <signal.h>

using namespace version_control;
namespace sc = version_control::system_common;

// Runs the helpers of system_common against small shell scripts, so that exit codes, output and
// timing are set by the test and not by a real version control program. A test that needs a script
// makes a Sandbox, writes the script under a program name, puts it on PATH through an EnvGuard and
// then calls the helper. Scripts report back through files in the sandbox, named to them by the
// variables LOG and PIDFILE and read again with box.log. Checks on ids, dates and extremes need no
// program; those with a data table get it from the slot with the same name and _data at its end.
class TestSystemCommon : public QObject
{
    Q_OBJECT

private slots:
    void failureText();
    void outputOnSuccess();
    void missingProgram();
    void installedAsksForVersion();
    void hangingProgramIsKilled();
    void programEndsAtItsOwnEnd_data();
    void programEndsAtItsOwnEnd();
    void workingDirectoryAndArguments();
    void revisionIdIsUncommitted_data();
    void revisionIdIsUncommitted();
    void convertDateTimeToUTC_data();
    void convertDateTimeToUTC();
    void updateExtremes_data();
    void updateExtremes();
    void latestRevisionsAndCommits();
    void commitMessagesStopAtFirstFailure();
    void commitMessagesOfNoRevisions();
    void statusOfNewlineFailsValidity();
    void nothingRunsInMissingDirectory_data();
    void nothingRunsInMissingDirectory();
};

// Pins the failure text: the program and its arguments in quotes, joined by a blank, then the exit
// code, then what the program wrote to standard error. printf adds no newline, so the text ends
// right after "bad".
void TestSystemCommon::failureText()
{
    vcstest::Sandbox box;
    QVERIFY(box.standIn(QStringLiteral("prog"), "printf bad >&2\nexit 1\n"));
    vcstest::EnvGuard path("PATH", box.pathWithStandIns());
    QString output;
    QVERIFY(!sc::stringQuery(QStringLiteral("prog"), {QStringLiteral("args")}, box.path(), output));
    QCOMPARE(output, QStringLiteral("'prog args' failed.\nExit code: 1\nbad"));
    QVERIFY(!sc::booleanQuery(QStringLiteral("prog"), {}, box.path()));
}

// A call that succeeds hands back standard output alone. The "err" on standard error must not turn
// up in the result, nor make the call fail.
void TestSystemCommon::outputOnSuccess()
{
    vcstest::Sandbox box;
    // Output past a NUL byte is not text.
    QVERIFY(box.standIn(QStringLiteral("prog"), "printf 'one\\ntwo\\000three'\necho err >&2\n"));
    vcstest::EnvGuard path("PATH", box.pathWithStandIns());
    QString output;
    QVERIFY(sc::stringQuery(QStringLiteral("prog"), {}, box.path(), output));
    // The script prints one, a newline, two, a NUL and three; the text is cut at the NUL, so
    // "three" is lost.
    QCOMPARE(output, QStringLiteral("one\ntwo"));
    // With an empty working directory the program still runs, unlike with a named directory that
    // does not exist.
    QVERIFY(sc::booleanQuery(QStringLiteral("prog"), {}, QString()));
}

// A program that never started has no exit code of its own, and the text then shows 0. Callers
// must go by the returned value, not by the code in the text.
void TestSystemCommon::missingProgram()
{
    QString output;
    const QString program = QStringLiteral("strix-no-such-program");
    QVERIFY(!sc::stringQuery(program, {QStringLiteral("x")}, QString(), output));
    QCOMPARE(output, QStringLiteral("'strix-no-such-program x' failed.\nExit code: 0\n"));
    QVERIFY(!sc::isInstalled(program, {}));
}

void TestSystemCommon::installedAsksForVersion()
{
    vcstest::Sandbox box;
    // The script logs its arguments and its working directory. $LOG is expanded when the script
    // runs, so LOG has to be set before the helper is called.
    QVERIFY(box.standIn(QStringLiteral("prog"), "echo \"$*|$PWD\" >> \"$LOG\"\n"));
    vcstest::EnvGuard path("PATH", box.pathWithStandIns());
    vcstest::EnvGuard log("LOG", QFile::encodeName(box.path(QStringLiteral("log"))));
    QVERIFY(sc::isInstalled(QStringLiteral("prog"), {QStringLiteral("--quiet")}));
    // From the given "--quiet" comes the line "--quiet --version|" and the directory: --version
    // goes after the caller's arguments, and the program starts in the test's own current
    // directory. The single entry shows that it ran once.
    QCOMPARE(box.log(QStringLiteral("log")),
             QStringList{QStringLiteral("--quiet --version|") + QDir::currentPath()});
}

void TestSystemCommon::hangingProgramIsKilled()
{
    vcstest::Sandbox box;
    // exec puts sleep in the place of the shell under the same process id, so the id in the file
    // is that of the process that hangs. Without it, sleep would be a child of the shell with
    // another id.
    QVERIFY(box.standIn(QStringLiteral("prog"), "echo $$ > \"$PIDFILE\"\nexec sleep 30\n"));
    vcstest::EnvGuard path("PATH", box.pathWithStandIns());
    vcstest::EnvGuard pidFile("PIDFILE", QFile::encodeName(box.path(QStringLiteral("pid"))));
    // The time-out is 500 milliseconds against a sleep of 30 seconds, so the call can return early
    // only by giving up on the program.
    QVERIFY(!sc::booleanQuery(QStringLiteral("prog"), {}, box.path(), 500));
    const QStringList pid = box.log(QStringLiteral("pid"));
    // The id is written before the sleep starts, so one line here proves that the program was
    // running when it was killed. A killed process keeps its /proc entry until its parent collects
    // it, so the check below also shows that it was collected.
    QCOMPARE(pid.size(), 1);
    // The killed child is gone once the call returns.
    QVERIFY(!QFileInfo::exists(QStringLiteral("/proc/") + pid.first()));

    QString output;
    QVERIFY(!sc::stringQuery(QStringLiteral("prog"), {}, box.path(), output, 500));
    // A killed program is reported with exit code 0, like one that never started. With no
    // arguments the blank after the program name stays, hence 'prog '. What follows the newline is
    // left open.
    QVERIFY(output.startsWith(QStringLiteral("'prog ' failed.\nExit code: 0\n")));
}

void TestSystemCommon::programEndsAtItsOwnEnd_data()
{
    QTest::addColumn<QByteArray>("script");
    // Counts the bytes on standard output alone; the 300000 bytes the second script sends to
    // standard error are not part of it.
    QTest::addColumn<int>("outputSize");
    // Nothing comes on standard input: a reader sees its end at once.
    QTest::newRow("reads input") << QByteArray("cat\n") << 0;
    // More than a pipe holds, on both outputs.
    QTest::newRow("much output")
        << QByteArray("head -c 1000000 /dev/zero | tr '\\000' a\n"
                      "head -c 300000 /dev/zero >&2\n")
        << 1000000;
    // A child left behind with the output still open does not hold the
    // call up: the program's own end counts.
    QTest::newRow("child left behind")
        << QByteArray("sleep 30 &\necho $! > \"$PIDFILE\"\nprintf x\n") << 1;
}

void TestSystemCommon::programEndsAtItsOwnEnd()
{
    QFETCH(QByteArray, script);
    QFETCH(int, outputSize);
    vcstest::Sandbox box;
    QVERIFY(box.standIn(QStringLiteral("prog"), script));
    vcstest::EnvGuard path("PATH", box.pathWithStandIns());
    // Just the last row's script writes this file. For the other rows the log reads as an empty
    // list and the loop below has nothing to kill.
    vcstest::EnvGuard pidFile("PIDFILE", QFile::encodeName(box.path(QStringLiteral("pid"))));
    QByteArray output;
    // The limit of 15000 milliseconds is half of the 30 seconds for which the sleep holds the
    // output open, so a call that waited for the output to close would fail here.
    QString failure;
    // Within the time-out only when the end is seen as it comes.
    const bool ok = sc::bytesQuery(QStringLiteral("prog"), {}, box.path(), output, failure, 15000);
    // Comes before the first check on the result, because a failing QVERIFY leaves the function at
    // once and the sleep would then stay behind.
    for (const QString &pid : box.log(QStringLiteral("pid")))
        ::kill(pid.toInt(), SIGKILL);
    QVERIFY2(ok, qPrintable(failure));
    QCOMPARE(output.size(), outputSize);
    // For the large row each of the 1000000 bytes must be an a. The rows with 0 and 1 bytes pass
    // by the second condition, since the single byte there is an x.
    QVERIFY(output.count('a') == outputSize || outputSize < 2);
}

void TestSystemCommon::workingDirectoryAndArguments()
{
    vcstest::Sandbox box;
    // printf repeats its format for each argument, so the directory and every argument end in a
    // bar and even an empty argument leaves a trace.
    QVERIFY(box.standIn(QStringLiteral("prog"), "printf '%s|' \"$PWD\" \"$@\"\n"));
    vcstest::EnvGuard path("PATH", box.pathWithStandIns());
    QVERIFY(QDir().mkpath(box.path(QStringLiteral("a b"))));
    QString output;
    const QString blank = QStringLiteral("with blank");
    const QString quote = QStringLiteral("it's \"q\"");
    // Blanks, both kinds of quotes and an empty argument must reach the program unchanged, each as
    // one argument.
    QVERIFY(sc::stringQuery(QStringLiteral("prog"), {blank, quote, QString()},
                            box.path(QStringLiteral("a b")), output));
    // The last two bars close the quoted argument and the empty one after it. Passing all three
    // values to one arg call keeps a percent sign in the path from being taken for a place marker.
    QCOMPARE(output, QStringLiteral("%1|%2|%3||").arg(box.path(QStringLiteral("a b")), blank, quote));
    // A working directory that does not exist starts nothing.
    QVERIFY(!sc::stringQuery(QStringLiteral("prog"), {}, box.path(QStringLiteral("none")), output));
    // The text of the earlier, successful call is replaced, not added to.
    QCOMPARE(output, QStringLiteral("'prog ' failed.\nExit code: 0\n"));
}

void TestSystemCommon::revisionIdIsUncommitted_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("uncommitted");
    QTest::newRow("minus") << "-" << true;
    // git gives lines that are not committed yet an id of forty zeros; the next row shows that the
    // length does not matter.
    QTest::newRow("forty zeros") << QString(40, QLatin1Char('0')) << true;
    QTest::newRow("one zero") << "0" << true;
    // This id contains a zero among other digits, so finding a zero somewhere in the id is not
    // enough.
    QTest::newRow("hexadecimal") << "3f2a0c" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("twelve") << "12" << false;
}

void TestSystemCommon::revisionIdIsUncommitted()
{
    QFETCH(QString, id);
    QFETCH(bool, uncommitted);
    QCOMPARE(sc::revisionIdIsUncommitted(id), uncommitted);
}

void TestSystemCommon::convertDateTimeToUTC_data()
{
    QTest::addColumn<QString>("zone");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<bool>("ok");
    // A zone ahead of UTC is subtracted: 12:00 less 1:30 is 10:30.
    QTest::newRow("+0130") << "+0130" << QTime(10, 30) << true;
    // A zone behind UTC is added: 12:00 plus 8:00 is 20:00.
    QTest::newRow("-0800") << "-0800" << QTime(20, 0) << true;
    QTest::newRow("no sign") << "0100" << QTime(12, 0) << false;
    // The hours are applied before the minutes are found to be bad, so 12:00 becomes 11:00
    // although the call returns false. A false result therefore does not mean that the date is
    // unchanged.
    QTest::newRow("bad minutes") << "+01x0" << QTime(11, 0) << false;
    QTest::newRow("empty") << "" << QTime(12, 0) << false;
    // What follows the sign and the four digits is ignored.
    QTest::newRow("with colon") << "+0130:" << QTime(10, 30) << true;
}

void TestSystemCommon::convertDateTimeToUTC()
{
    QFETCH(QString, zone);
    QFETCH(QTime, time);
    QFETCH(bool, ok);
    // The date is changed in place. Starting at noon keeps each row on the same day, as the
    // largest shift is eight hours.
    QDateTime date(QDate(2026, 12, 17), QTime(12, 0), Qt::UTC);
    QCOMPARE(sc::convertDateTimeToUTC(date, zone), ok);
    QCOMPARE(date, QDateTime(QDate(2026, 12, 17), time, Qt::UTC));
}

// The days are dates in January, added in the order given. The expected values are positions in
// the list of revisions, not days, and -1 stands for none.
void TestSystemCommon::updateExtremes_data()
{
    QTest::addColumn<QVector<int>>("days");
    QTest::addColumn<int>("earliest");
    QTest::addColumn<int>("latest");
    QTest::addColumn<int>("secondLatest");
    QTest::newRow("5 3 7") << QVector<int>{5, 3, 7} << 1 << 2 << 0;
    // Equal dates do not push out an earlier entry: the first stays earliest and latest, the
    // second becomes second latest, and the third changes nothing.
    QTest::newRow("5 5 5") << QVector<int>{5, 5, 5} << 0 << 0 << 1;
    QTest::newRow("one") << QVector<int>{4} << 0 << 0 << -1;
    // Here the latest comes first. The second latest must still move from the 3 to the 5, though
    // the latest itself does not change.
    QTest::newRow("7 3 5") << QVector<int>{7, 3, 5} << 1 << 0 << 2;
}

void TestSystemCommon::updateExtremes()
{
    QFETCH(QVector<int>, days);
    Info info;
    for (int day : days) {
        // The id is the position the revision is about to get. Date and id go into the record
        // before updateExtremes is called, since the index passed must already be valid.
        const QString id = QString::number(info.revisions.size());
        const QDateTime date(QDate(2026, 1, day), QTime(0, 0), Qt::UTC);
        info.revisionDates.insert(id, date);
        info.revisions.append(id);
        sc::updateExtremes(info, info.revisions.size() - 1, date);
    }
    QTEST(info.earliestRevision, "earliest");
    QTEST(info.latestRevision, "latest");
    QTEST(info.secondLatestRevision, "secondLatest");
}

void TestSystemCommon::latestRevisionsAndCommits()
{
    Info info;
    info.revisions = {QStringLiteral("a"), QStringLiteral("b")};
    // Revisions alone are not enough: both positions are still -1, so the list is empty.
    QCOMPARE(sc::getLatestRevisions(info), QStringList());
    info.latestRevision = 1;
    QCOMPARE(sc::getLatestRevisions(info), QStringList{QStringLiteral("b")});
    info.secondLatestRevision = 0;
    // The latest comes first and the second latest after it, whatever their order in the record.
    QCOMPARE(sc::getLatestRevisions(info), (QStringList{QStringLiteral("b"), QStringLiteral("a")}));
    // The map has no message for "a", which is the second latest. That message stays empty and is
    // not an error, while the one for "b" keeps its newline.
    sc::setLatestCommits(info, StringMap{{QStringLiteral("b"), QStringLiteral("message b\n")}});
    QCOMPARE(info.latestCommitMessage, QStringLiteral("message b\n"));
    QCOMPARE(info.secondLatestCommitMessage, QString());
}

void TestSystemCommon::commitMessagesStopAtFirstFailure()
{
    vcstest::Sandbox box;
    // The arguments arrive as -q, log and the revision, so $3 is the revision. The log line is
    // written before the exit, so the failing call is recorded too.
    QVERIFY(box.standIn(QStringLiteral("prog"),
                        "echo \"$*\" >> \"$LOG\"\n"
                        "if [ \"$3\" = b ]; then echo \"no b\" >&2; exit 2; fi\n"
                        "echo \"message $3\"\n"));
    vcstest::EnvGuard path("PATH", box.pathWithStandIns());
    vcstest::EnvGuard log("LOG", QFile::encodeName(box.path(QStringLiteral("log"))));

    // The program runs once for each revision. The options in the last parameter come first on the
    // command line, then the command, then the revision.
    CommitMessagesResult ok = sc::getCommmitMessagesForRevisions(
        {QStringLiteral("a"), QStringLiteral("c")}, QStringLiteral("prog"),
        {QStringLiteral("log")}, box.path(), {QStringLiteral("-q")});
    QCOMPARE(ok.second, QString());
    QCOMPARE(ok.first, (StringMap{{QStringLiteral("a"), QStringLiteral("message a\n")},
                                  {QStringLiteral("c"), QStringLiteral("message c\n")}}));

    // The first call left two lines here; without the removal they would count as calls of the
    // second one.
    QFile::remove(box.path(QStringLiteral("log")));
    CommitMessagesResult failed = sc::getCommmitMessagesForRevisions(
        {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, QStringLiteral("prog"),
        {QStringLiteral("log")}, box.path(), {QStringLiteral("-q")});
    // The message of "a" had already been fetched, but it is dropped: the result holds either all
    // messages or none. The log below shows that "c" was not asked for after "b" failed.
    QVERIFY(failed.first.isEmpty());
    QCOMPARE(failed.second, QStringLiteral("'prog -q log b' failed.\nExit code: 2\nno b\n"));
    QCOMPARE(box.log(QStringLiteral("log")),
             (QStringList{QStringLiteral("-q log a"), QStringLiteral("-q log b")}));
}

void TestSystemCommon::commitMessagesOfNoRevisions()
{
    // The program does not exist, so trying to start it would leave a failure text. Both parts
    // being empty shows that nothing was started.
    const CommitMessagesResult result = sc::getCommmitMessagesForRevisions(
        {}, QStringLiteral("strix-no-such-program"), {}, QString(), {});
    QVERIFY(result.first.isEmpty());
    QVERIFY(result.second.isEmpty());
}

void TestSystemCommon::statusOfNewlineFailsValidity()
{
    vcstest::Sandbox box;
    // The log command prints nothing and exits with 0, so the revision counts as valid and the
    // result depends on the status output alone.
    QVERIFY(box.standIn(QStringLiteral("prog"), "if [ \"$1\" = status ]; then printf '%s' \"$OUT\"; fi\n"));
    vcstest::EnvGuard path("PATH", box.pathWithStandIns());
    {
        // A lone newline already counts as an uncommitted change; the output is not trimmed first.
        // The block ends this guard before the next one sets the same variable.
        vcstest::EnvGuard out("OUT", "\n");
        QVERIFY(!sc::revisionIsValidAndCheckoutHasNoUncommittedChanges(
            box.path(), QStringLiteral("prog"), {QStringLiteral("log")}, {QStringLiteral("status")}));
    }
    vcstest::EnvGuard out("OUT", "");
    QVERIFY(sc::revisionIsValidAndCheckoutHasNoUncommittedChanges(
        box.path(), QStringLiteral("prog"), {QStringLiteral("log")}, {QStringLiteral("status")}));
}

void TestSystemCommon::nothingRunsInMissingDirectory_data()
{
    QTest::addColumn<int>("operation");
    // The numbers are the cases of the switch in the test; 2 falls to its default.
    QTest::newRow("commit") << 0;
    QTest::newRow("update") << 1;
    QTest::newRow("validity") << 2;
}

void TestSystemCommon::nothingRunsInMissingDirectory()
{
    QFETCH(int, operation);
    vcstest::Sandbox box;
    QVERIFY(box.standIn(QStringLiteral("prog"), "echo \"$*\" >> \"$LOG\"\n"));
    vcstest::EnvGuard path("PATH", box.pathWithStandIns());
    vcstest::EnvGuard log("LOG", QFile::encodeName(box.path(QStringLiteral("log"))));
    const QString missing = box.path(QStringLiteral("gone"));
    QString output;
    switch (operation) {
    case 0:
        QVERIFY(!sc::commit(QStringLiteral("prog"), missing, QStringLiteral("m"), output, nullptr));
        // This is not the runner's "failed" text: the directory is checked before a program is
        // started, and the message names it.
        QCOMPARE(output, QStringLiteral("'%1' does not exist.").arg(missing));
        break;
    case 1:
        QVERIFY(!sc::updateToLatestVersion(QStringLiteral("prog"), missing,
                                           QStringLiteral("update"), output));
        QCOMPARE(output, QStringLiteral("'%1' does not exist.").arg(missing));
        break;
    default:
        QVERIFY(!sc::revisionIsValidAndCheckoutHasNoUncommittedChanges(
            missing, QStringLiteral("prog"), {QStringLiteral("log")}, {QStringLiteral("status")}));
    }
    // A log that was never written reads as an empty list. The validity query returns no text, so
    // this is what shows that it started nothing.
    QCOMPARE(box.log(QStringLiteral("log")), QStringList());
    // The same directory existing: the program runs there.
    QVERIFY(QDir().mkpath(missing));
    // The counter-check: without it, the empty log above could just as well come from a script
    // that cannot run at all.
    QVERIFY(sc::commit(QStringLiteral("prog"), missing, QStringLiteral("m"), output, nullptr));
    QCOMPARE(box.log(QStringLiteral("log")), QStringList{QStringLiteral("commit -m m")});
}

// The main function sets up an application object without a display. The moc output is included
// below because the class with Q_OBJECT is declared in this source file.
QTEST_GUILESS_MAIN(TestSystemCommon)
#include "tst_systemcommon.moc"
