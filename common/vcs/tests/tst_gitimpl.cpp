// The Git back end against real repositories, and its reading of canned
// blame output.
#include "vcstestsupport.h"

#include "common/vcs/gitimpl.h"

#include <QSignalSpy>
#include <QtTest>

using namespace version_control;

namespace {

// Returns the text untrimmed, so callers that want a bare id must strip the trailing newline. When
// run() reports failure the result is a null string.
QString gitOutput(const vcstest::Sandbox &box, const QStringList &arguments, const QString &dir)
{
    QByteArray out;
    if (!box.run(QStringLiteral("git"), arguments, dir, {}, &out))
        return QString();
    return QString::fromLocal8Bit(out);
}

} // namespace

class TestGitImpl : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void oneCommit();
    void editedLinesAreUncommitted();
    void twoCommits();
    void cannedOutput_data();
    void cannedOutput();
    void blameGroups_data();
    void blameGroups();
    void gatherFailureOutsideRepository();
    void commitMessages();
    void filesForRevision();
    void fileNamesKeepBlanksAndLetters();
    void unquotePath_data();
    void unquotePath();
    void pathTracked();
    void statusCommitAndRevision();

private:
    Info annotate(const QString &file);
    bool commitAll(const QString &message, const QString &date);

    std::unique_ptr<vcstest::Sandbox> m_box;
    QString m_repo;
};

void TestGitImpl::initTestCase()
{
    // QSignalSpy stores signal arguments as QVariant, so the type must be registered before
    // annotate() reads an Info back out of a spy.
    qRegisterMetaType<Info>();
}

void TestGitImpl::init()
{
    // The readers of canned output need no repository.
    const QByteArray test = QTest::currentTestFunction();
    // Qt Test calls init() before each data row, not once per function. After this early return
    // m_box is still null, so the tests named here must not touch it.
    if (test == "cannedOutput" || test == "unquotePath")
        return;
    VCS_REQUIRE("git", "git");
    m_box = std::make_unique<vcstest::Sandbox>();
    QVERIFY(m_box->isValid());
    QVERIFY(m_box->run(QStringLiteral("git"), {QStringLiteral("init"), QStringLiteral("-q"),
                                               QStringLiteral("repo")},
                       m_box->path()));
    // Git reports paths with symbolic links resolved, so the expected paths must be resolved too.
    // canonicalFilePath() returns an empty string for a missing path, hence the call only after
    // git init.
    m_repo = QFileInfo(m_box->path(QStringLiteral("repo"))).canonicalFilePath();
    QVERIFY(m_box->write(QStringLiteral("repo/a.c"), "one\ntwo\nthree\n"));
    QVERIFY(m_box->write(QStringLiteral("repo/b.c"), "bee\n"));
    // The zone is deliberately not UTC: 12:00 at +0130 is 10:30 UTC, so a reader that drops the
    // offset is caught in oneCommit().
    QVERIFY(commitAll(QStringLiteral("first"), QStringLiteral("2026-12-17T12:00:00+0130")));
}

void TestGitImpl::cleanup()
{
    // Does nothing when init() returned early. m_repo keeps its old text until the next init()
    // overwrites it.
    m_box.reset();
}

bool TestGitImpl::commitAll(const QString &message, const QString &date)
{
    // With -A the index also takes up new and deleted files; filesForRevision() relies on this for
    // the removed b.c. The commit is tried only if the add succeeded.
    return m_box->run(QStringLiteral("git"), {QStringLiteral("add"), QStringLiteral("-A")}, m_repo)
        && m_box->run(QStringLiteral("git"),
                      {QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), message},
                      m_repo, vcstest::gitDates(date));
}

// Turns the asynchronous gather into a plain call. A failure or a timeout gives a default Info and
// a warning in the log, so the error surfaces in the caller's comparisons.
Info TestGitImpl::annotate(const QString &file)
{
    GitImpl git;
    // Both spies are attached before the request so that no answer can be missed.
    QSignalSpy ready(&git, &GitImpl::annotationReady);
    QSignalSpy failed(&git, &GitImpl::gatherInfoFailed);
    git.gatherInfoForFile(file);
    // qWaitFor() runs the event loop, without which a queued answer would not be delivered.
    // Watching the failure signal as well ends the wait at once on an error instead of after 30
    // seconds.
    if (!QTest::qWaitFor([&] { return !ready.isEmpty() || !failed.isEmpty(); }, 30000))
        qWarning() << "no answer for" << file;
    if (!failed.isEmpty())
        qWarning() << failed.first().first().toString();
    return ready.isEmpty() ? Info() : ready.first().first().value<Info>();
}

void TestGitImpl::oneCommit()
{
    const QString head = gitOutput(*m_box, {QStringLiteral("rev-parse"), QStringLiteral("HEAD")},
                                   m_repo)
                             .trimmed();
    const Info info = annotate(m_repo + QStringLiteral("/a.c"));
    QCOMPARE(info.revisions, QVector<QString>{head});
    // Entries are indexes into info.revisions, one per line of the file, so three lines of the
    // only commit give three zeros.
    QCOMPARE(info.lineRevisions, (QVector<int>{0, 0, 0}));
    QCOMPARE(info.earliestRevision, 0);
    QCOMPARE(info.latestRevision, 0);
    // -1 stands for "no such revision", as there is just one commit.
    QCOMPARE(info.secondLatestRevision, -1);
    QCOMPARE(info.revisionDates.value(head),
             QDateTime(QDate(2026, 12, 17), QTime(10, 30), Qt::UTC));
    // The message is compared with git's own log text, untrimmed, so it has to be kept verbatim
    // including its line ends.
    QCOMPARE(info.latestCommitMessage,
             gitOutput(*m_box,
                       {QStringLiteral("--no-pager"), QStringLiteral("log"), QStringLiteral("-1"),
                        QStringLiteral("-r"), head},
                       m_repo));
    // Had the log command failed, gitOutput() would return a null string that equals an empty
    // message; this check rules out such an empty match.
    QVERIFY(info.latestCommitMessage.contains(QLatin1String("first")));
    QCOMPARE(info.secondLatestCommitMessage, QString());
}

void TestGitImpl::editedLinesAreUncommitted()
{
    QVERIFY(m_box->write(QStringLiteral("repo/a.c"), "one\nTWO\nthree\nfour\n"));
    const Info info = annotate(m_repo + QStringLiteral("/a.c"));
    QCOMPARE(info.lineRevisions, (QVector<int>{0, -1, 0, -1}));
    // The uncommitted lines add no entry to the revisions or to their dates.
    QCOMPARE(info.revisions.size(), 1);
    QCOMPARE(info.revisionDates.size(), 1);
}

void TestGitImpl::twoCommits()
{
    QVERIFY(m_box->write(QStringLiteral("repo/a.c"), "one\nTWO\nthree\n"));
    QVERIFY(commitAll(QStringLiteral("second"), QStringLiteral("2026-12-18T09:00:00-0200")));
    const Info info = annotate(m_repo + QStringLiteral("/a.c"));
    QCOMPARE(info.revisions.size(), 2);
    QCOMPARE(info.lineRevisions, (QVector<int>{0, 1, 0}));
    QCOMPARE(info.earliestRevision, 0);
    QCOMPARE(info.latestRevision, 1);
    QCOMPARE(info.secondLatestRevision, 0);
    // 09:00 at -0200 is 11:00 UTC, the negative counterpart to the offset used in init().
    QCOMPARE(info.revisionDates.value(info.revisions.at(1)),
             QDateTime(QDate(2026, 12, 18), QTime(11, 0), Qt::UTC));
    QVERIFY(info.latestCommitMessage.contains(QLatin1String("second")));
    QVERIFY(info.secondLatestCommitMessage.contains(QLatin1String("first")));
}

// Each failing row damages one part of otherwise plausible output and names the exact error text
// expected; an empty error marks success.
void TestGitImpl::cannedOutput_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("error");
    const QString id = QString(40, QLatin1Char('a'));
    const QString block = id + QStringLiteral(" 1 1 1\nauthor A\nauthor-mail <a>\nauthor-time 1\n"
                                              "author-tz +0000\ncommitter C\ncommitter-mail <c>\n"
                                              "committer-time 1700000000\ncommitter-tz +0100\n"
                                              "summary s\nfilename a.c\n\tline\n");
    // A group's opening header needs four fields: the id, two line numbers and a line count. Here
    // the count is absent.
    QTest::newRow("three fields") << id + QStringLiteral(" 1 1\n\tline\n")
                                  << "Wrong number of header elements.";
    QTest::newRow("count not a number") << id + QStringLiteral(" 1 1 x\n\tline\n")
                                        << "Header parse failed.";
    // The details stop before the committer's time and zone, so the content line turns up where
    // they should be.
    QTest::newRow("block cut short")
        << id + QStringLiteral(" 1 1 1\nauthor A\nauthor-mail <a>\nauthor-time 1\n\tline\n")
        << "Time parse failed.";
    // QString(block) makes a copy because replace() changes the string in place and block is
    // const.
    QTest::newRow("time not a number")
        << QString(block).replace(QStringLiteral("1700000000"), QStringLiteral("17x"))
        << "Time parse failed.";
    // The search text matches only the committer's zone, since the author's is +0000.
    QTest::newRow("zone without sign")
        << QString(block).replace(QStringLiteral("tz +0100"), QStringLiteral("tz 0100"))
        << "Time parse failed.";
    // Without blanks these bytes form a single field, so the field count fails before any number
    // is read.
    QTest::newRow("binary") << QStringLiteral("\x01\x02\x03") << "Wrong number of header elements.";
    QTest::newRow("good") << block << "";
}

void TestGitImpl::cannedOutput()
{
    QFETCH(QString, output);
    QFETCH(QString, error);
    Info info;
    QCOMPARE(GitImpl::parseBlame(output, info), error);
    if (!error.isEmpty()) {
        // A failed parse must leave the caller's record at its default, with no half-filled lists.
        QCOMPARE(info, Info());
    } else {
        QCOMPARE(info.lineRevisions, QVector<int>{0});
        // The block's zone is +0100, yet the expected instant is the bare number: epoch seconds
        // already count from UTC, so the zone must not shift them.
        QCOMPARE(info.revisionDates.first(), QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC));
    }
}

namespace {

// Pieces of "git blame -p" output: the header that opens a group with the
// commit's details (first sight of the commit) or without them, the short
// header of a group's later lines, and a content line.
QString firstHeader(const QString &id, int line, int count)
{
    return QStringLiteral("%1 %2 %2 %3\nauthor A\nauthor-mail <a>\nauthor-time 1\n"
                          "author-tz +0000\ncommitter C\ncommitter-mail <c>\n"
                          "committer-time 1700000000\ncommitter-tz +0000\nsummary s\n"
                          "filename a.c\n")
        .arg(id)
        .arg(line)
        .arg(count);
}

// Carries no time, so the parser has to rely on what it stored when the commit was first seen.
QString againHeader(const QString &id, int line, int count)
{
    return QStringLiteral("%1 %2 %2 %3\nfilename a.c\n").arg(id).arg(line).arg(count);
}

// Three fields are right here, inside a group, but an error at its start, as the "three fields"
// row of cannedOutput_data() shows. What is valid depends on the position in the group.
QString shortHeader(const QString &id, int line)
{
    return QStringLiteral("%1 %2 %2\n").arg(id).arg(line);
}

// The leading tab is what tells a content line from headers and details.
const QString kContent = QStringLiteral("\tline\n");

} // namespace

void TestGitImpl::blameGroups_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QVector<int>>("lineRevisions");
    QTest::addColumn<QVector<QString>>("revisions");
    QTest::addColumn<QString>("error");
    const QString a(40, QLatin1Char('a'));
    const QString b(40, QLatin1Char('b'));
    // Git blame gives lines that are not committed yet an id of forty zeros.
    const QString none(40, QLatin1Char('0'));

    QTest::newRow("one line") << firstHeader(a, 1, 1) + kContent << QVector<int>{0}
                              << QVector<QString>{a} << QString();
    // One header with count 3 covers the first line; each of the other two lines brings its own
    // short header.
    QTest::newRow("group of three")
        << firstHeader(a, 1, 3) + kContent + shortHeader(a, 2) + kContent + shortHeader(a, 3)
               + kContent
        << QVector<int>{0, 0, 0} << QVector<QString>{a} << QString();
    QTest::newRow("commit seen again")
        << firstHeader(a, 1, 1) + kContent + firstHeader(b, 2, 1) + kContent
               + againHeader(a, 3, 2) + kContent + shortHeader(a, 4) + kContent
        << QVector<int>{0, 1, 0, 0} << QVector<QString>{a, b} << QString();
    // The zero id has full details like a real commit but must stay out of the revisions. The last
    // content line is a lone tab, an empty source line that still counts.
    QTest::newRow("uncommitted lines")
        << firstHeader(a, 1, 1) + kContent + firstHeader(none, 2, 2) + kContent
               + shortHeader(none, 3) + QStringLiteral("\t\n")
        << QVector<int>{0, -1, -1} << QVector<QString>{a} << QString();
    QTest::newRow("empty content line")
        << firstHeader(a, 1, 2) + QStringLiteral("\t\n") + shortHeader(a, 2) + kContent
        << QVector<int>{0, 0} << QVector<QString>{a} << QString();

    // The output holds every line of the group its header claims, each where
    // the group puts it; otherwise nothing is annotated.
    QTest::newRow("count beyond the output")
        << firstHeader(a, 1, 3) + kContent << QVector<int>{} << QVector<QString>{}
        << QStringLiteral("Header parse failed.");
    QTest::newRow("cut after a short header")
        << firstHeader(a, 1, 3) + kContent + shortHeader(a, 2) << QVector<int>{}
        << QVector<QString>{} << QStringLiteral("Header parse failed.");
    QTest::newRow("no short header where the group's second line belongs")
        << firstHeader(a, 1, 2) + kContent + QString(38, QLatin1Char('c'))
               + QStringLiteral(" 1 1 1\nauthor Not;\n") + againHeader(a, 4, 1) + kContent
        << QVector<int>{} << QVector<QString>{} << QStringLiteral("Header parse failed.");
    // The form is right, but a group belongs to one commit, so the id has to match the one that
    // opened it.
    QTest::newRow("short header of another commit")
        << firstHeader(a, 1, 2) + kContent + shortHeader(b, 2) + kContent << QVector<int>{}
        << QVector<QString>{} << QStringLiteral("Header parse failed.");
    // The id here has 41 characters and begins with the right 40, so a mere prefix comparison
    // would wrongly accept it.
    QTest::newRow("short header naming a longer id")
        << firstHeader(a, 1, 2) + kContent + shortHeader(a + QLatin1Char('a'), 2) + kContent
        << QVector<int>{} << QVector<QString>{} << QStringLiteral("Header parse failed.");
    QTest::newRow("content lines without their short headers")
        << firstHeader(a, 1, 2) + kContent + kContent + kContent << QVector<int>{}
        << QVector<QString>{} << QStringLiteral("Header parse failed.");
    // Details may follow only a group's opening header; after a short header the content line must
    // come next.
    QTest::newRow("short header followed by details")
        << firstHeader(a, 1, 2) + kContent + shortHeader(a, 2) + QStringLiteral("filename a.c\n")
               + kContent
        << QVector<int>{} << QVector<QString>{} << QStringLiteral("Header parse failed.");
    // Once the two claimed lines are read the group is closed, so the next header needs a count
    // again, even though the commit is the same.
    QTest::newRow("group of two followed by one of one")
        << firstHeader(a, 1, 2) + kContent + shortHeader(a, 2) + kContent
               + againHeader(a, 3, 1) + kContent
        << QVector<int>{0, 0, 0} << QVector<QString>{a} << QString();
    // The last group claims one line, but the output ends right after its details.
    QTest::newRow("last header without its line")
        << firstHeader(a, 1, 1) + kContent + againHeader(a, 2, 1) << QVector<int>{}
        << QVector<QString>{} << QStringLiteral("Header parse failed.");
    // Each header has four valid fields, so only the lack of content lines gives the output away;
    // claimed counts alone must not produce annotations.
    QTest::newRow("headers claiming lines that never follow")
        << QStringLiteral("0 1 1 3\n0 2 2 3\n0 3 3 3\n") << QVector<int>{}
        << QVector<QString>{} << QStringLiteral("Header parse failed.");
}

void TestGitImpl::blameGroups()
{
    QFETCH(QString, output);
    QFETCH(QVector<int>, lineRevisions);
    QFETCH(QVector<QString>, revisions);
    QFETCH(QString, error);
    Info info;
    // The error is compared first, so a mismatch shows the parser's own text. On failing rows the
    // two lists below are expected to be empty.
    QCOMPARE(GitImpl::parseBlame(output, info), error);
    QCOMPARE(info.lineRevisions, lineRevisions);
    QCOMPARE(info.revisions, revisions);
}

void TestGitImpl::gatherFailureOutsideRepository()
{
    // Written beside the repository directory, not into it, so git finds no repository for the
    // file.
    QVERIFY(m_box->write(QStringLiteral("loose.c"), "x\n"));
    GitImpl git;
    QSignalSpy ready(&git, &GitImpl::annotationReady);
    QSignalSpy failed(&git, &GitImpl::gatherInfoFailed);
    git.gatherInfoForFile(m_box->path(QStringLiteral("loose.c")));
    QTRY_VERIFY_WITH_TIMEOUT(!failed.isEmpty(), 30000);
    // The text names the file without its directory. Only the beginning is compared, which leaves
    // the exit code and git's own words open.
    QVERIFY(failed.first().first().toString().startsWith(
        QLatin1String("'git --no-pager blame -p loose.c' failed.\nExit code: ")));
    QVERIFY(ready.isEmpty());
}

void TestGitImpl::commitMessages()
{
    const QString head = gitOutput(*m_box, {QStringLiteral("rev-parse"), QStringLiteral("HEAD")},
                                   m_repo)
                             .trimmed();
    GitImpl git;
    QSignalSpy ready(&git, &GitImpl::commitMessagesReady);
    QSignalSpy failed(&git, &GitImpl::gatherCommitMessagesFailed);
    git.gatherCommitMessages({head}, m_repo);
    QTRY_VERIFY_WITH_TIMEOUT(!ready.isEmpty(), 30000);
    const StringMap messages = ready.first().first().value<StringMap>();
    // The map's key is the full id as it was requested.
    QCOMPARE(messages.keys(), QStringList{head});
    QVERIFY(messages.value(head).contains(QLatin1String("first")));

    // One unknown revision spoils the whole request: the failure signal comes and the valid
    // revision's message is not delivered. The ready spy therefore still holds just the answer to
    // the first request.
    git.gatherCommitMessages({head, QStringLiteral("0123456789abcdef")}, m_repo);
    QTRY_VERIFY_WITH_TIMEOUT(!failed.isEmpty(), 30000);
    QCOMPARE(ready.size(), 1);
}

void TestGitImpl::filesForRevision()
{
    // The commit made here contains one changed, one deleted and one new file, so the flag for
    // existing files has something to filter.
    QVERIFY(m_box->write(QStringLiteral("repo/a.c"), "one\nTWO\nthree\n"));
    QVERIFY(QFile::remove(m_repo + QStringLiteral("/b.c")));
    QVERIFY(QDir().mkpath(m_repo + QStringLiteral("/sub")));
    QVERIFY(m_box->write(QStringLiteral("repo/sub/c.c"), "sea\n"));
    QVERIFY(commitAll(QStringLiteral("second"), QStringLiteral("2026-12-18T09:00:00+0000")));
    GitImpl git;
    const QString sub = m_repo + QStringLiteral("/sub");
    // The question is asked from sub, yet a.c from the directory above is expected too: the answer
    // covers the whole commit, as absolute paths. The deleted b.c is left out only while the flag
    // is true.
    QCOMPARE(git.getFilesForRevision(QStringLiteral("HEAD"), sub, true),
             (QStringList{m_repo + QStringLiteral("/a.c"), m_repo + QStringLiteral("/sub/c.c")}));
    QCOMPARE(git.getFilesForRevision(QStringLiteral("HEAD"), sub, false),
             (QStringList{m_repo + QStringLiteral("/a.c"), m_repo + QStringLiteral("/b.c"),
                          m_repo + QStringLiteral("/sub/c.c")}));
    // An unknown revision and a missing directory both give an empty list; the return type has no
    // room for an error text.
    QCOMPARE(git.getFilesForRevision(QStringLiteral("nosuchrevision"), m_repo, false),
             QStringList());
    QCOMPARE(git.getFilesForRevision(QStringLiteral("HEAD"), m_box->path(QStringLiteral("gone")),
                                     false),
             QStringList());
}

void TestGitImpl::fileNamesKeepBlanksAndLetters()
{
    const QString blank = QStringLiteral("with blank.c");
    // Git by default prints names with non-ASCII bytes quoted and escaped, so this name comes back
    // right only if it is unquoted.
    const QString letters = QStringLiteral("na\u00efve \u00e9t\u00e9.c");
    QVERIFY(m_box->write(QStringLiteral("repo/") + blank, "b\n"));
    QVERIFY(m_box->write(QStringLiteral("repo/") + letters, "n\n"));
    QVERIFY(commitAll(QStringLiteral("names"), QStringLiteral("2026-12-18T09:00:00+0000")));
    GitImpl git;
    QStringList files = git.getFilesForRevision(QStringLiteral("HEAD"), m_repo, true);
    // Both lists are sorted because the order of the files is not what is tested here.
    files.sort();
    QStringList expected{m_repo + QLatin1Char('/') + letters, m_repo + QLatin1Char('/') + blank};
    expected.sort();
    QCOMPARE(files, expected);
}

void TestGitImpl::unquotePath_data()
{
    QTest::addColumn<QString>("printed");
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << "src/a.c" << "src/a.c";
    QTest::newRow("blank") << "with blank.c" << "with blank.c";
    // The two octal escapes are the UTF-8 bytes C3 AF of one letter, U+00EF. They have to be
    // gathered as bytes and decoded together; decoded one by one they would give two wrong
    // characters.
    QTest::newRow("octal") << "\"na\\303\\257ve.c\"" << QStringLiteral("na\u00efve.c");
    // Tab, quote and backslash escapes each shrink to one character, and the enclosing quotes go.
    QTest::newRow("escapes") << "\"a\\tb\\\"c\\\\d\"" << "a\tb\"c\\d";
    // A single quote character has no closing partner, so it is a name as it stands and is
    // returned unchanged.
    QTest::newRow("lone quote") << "\"" << "\"";
}

void TestGitImpl::unquotePath()
{
    QFETCH(QString, printed);
    QTEST(GitImpl::unquotePath(printed), "name");
}

void TestGitImpl::pathTracked()
{
    GitImpl git;
    QVERIFY(git.isInstalled());
    QVERIFY(QDir().mkpath(m_repo + QStringLiteral("/sub")));
    // Not added yet: sub becomes tracked only through the commitAll() further down.
    QVERIFY(m_box->write(QStringLiteral("repo/sub/c.c"), "sea\n"));
    QVERIFY(m_box->write(QStringLiteral("repo/untracked.c"), "u\n"));
    QVERIFY(QDir().mkpath(m_repo + QStringLiteral("/empty")));
    QVERIFY(git.isPathTracked(m_repo + QStringLiteral("/a.c")));
    QVERIFY(!git.isPathTracked(m_repo + QStringLiteral("/untracked.c")));
    // Directories count as tracked when they hold tracked files.
    QVERIFY(git.isPathTracked(m_repo));
    QVERIFY(!git.isPathTracked(m_repo + QStringLiteral("/empty")));
    // This also adds untracked.c, so the check that it is untracked has to come before this line.
    QVERIFY(commitAll(QStringLiteral("sub"), QStringLiteral("2026-12-18T09:00:00+0000")));
    QVERIFY(git.isPathTracked(m_repo + QStringLiteral("/sub")));
    QVERIFY(!git.isPathTracked(m_box->path(QStringLiteral("home"))));
    QVERIFY(!git.isPathTracked(m_repo + QStringLiteral("/gone.c")));
}

void TestGitImpl::statusCommitAndRevision()
{
    GitImpl git;
    const QString head = git.getCurrentRevision(m_repo);
    // The full id is expected, not an abbreviated one.
    QCOMPARE(head.size(), 40);
    // The trailing slash of the argument must not show up in the answer.
    QCOMPARE(git.getRootDirectory(m_repo + QStringLiteral("/")), m_repo);
    QCOMPARE(git.getRootDirectory(m_box->path(QStringLiteral("home"))), QString());
    QCOMPARE(git.getCurrentRevision(m_box->path(QStringLiteral("home"))), QString());

    BoolQStringQPair status = git.status(m_repo);
    // The flag says that the command worked, not that there are changes; a clean checkout is true
    // with an empty text.
    QVERIFY(status.first);
    QCOMPARE(status.second, QString());
    QVERIFY(git.revisionIsValidAndCheckoutHasNoUncommittedChanges(head, m_repo));
    // The checkout is still clean here, so the unknown revision alone must make the answer false.
    QVERIFY(!git.revisionIsValidAndCheckoutHasNoUncommittedChanges(QStringLiteral("nosuch"),
                                                                   m_repo));

    QVERIFY(m_box->write(QStringLiteral("repo/a.c"), "changed\n"));
    status = git.status(m_repo);
    QVERIFY(status.first);
    // Git's short status puts a blank before the M of an unstaged change; the expected text has
    // none, so the output is trimmed.
    QCOMPARE(status.second, QStringLiteral("M a.c"));
    // Now the revision is valid and the edit alone makes the answer false, the reverse of the
    // earlier case.
    QVERIFY(!git.revisionIsValidAndCheckoutHasNoUncommittedChanges(head, m_repo));

    // No add is needed beforehand: the command runs with -a, as the failure text below shows, and
    // so takes in the edited tracked file.
    const BoolQStringQPair committed = git.commit(m_repo, QStringLiteral("from the back end"));
    QVERIFY2(committed.first, qPrintable(committed.second));
    QVERIFY(committed.second.contains(QLatin1String("from the back end")));
    QVERIFY(git.getCurrentRevision(m_repo) != head);

    // With nothing left to commit, git ends with an error, which must be passed on as a failure
    // along with the command line.
    const BoolQStringQPair nothing = git.commit(m_repo, QStringLiteral("again"));
    QVERIFY(!nothing.first);
    QVERIFY(nothing.second.startsWith(QLatin1String("'git commit -a -m again' failed.")));

    // No remote to pull from.
    const BoolQStringQPair pulled = git.updateToLatestVersion(m_repo);
    QVERIFY(!pulled.first);
    QVERIFY(pulled.second.startsWith(QLatin1String("'git pull' failed.")));
}

// The main without a GUI still creates a QCoreApplication, whose event loop the asynchronous
// gathers need, and runs without a display.
QTEST_GUILESS_MAIN(TestGitImpl)
#include "tst_gitimpl.moc"
