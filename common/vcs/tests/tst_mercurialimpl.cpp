// The Mercurial back end against real repositories, and its reading of
// canned annotate output.
#include "vcstestsupport.h"

#include "common/vcs/mercurialimpl.h"

#include <QSignalSpy>
#include <QtTest>

using namespace version_control;

namespace {

// True means that the file opened and write() accepted all bytes. An existing file is truncated.
// Closing happens in the destructor, which flushes what is still buffered.
bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

} // namespace

// Each test except cannedOutput works on its own copy of a template repository with one commit, so
// a test may change files and commit without affecting the next one.
class TestMercurialImpl : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void annotation();
    void localChangesCannotBeAnnotated();
    void cannedOutput_data();
    void cannedOutput();
    void filesForRevision();
    void pathTracked();
    void statusCommitAndRevision();

private:
    QString hgOutput(const QStringList &arguments);
    bool commit(const QString &message, const QString &date);

    // Made by init() and destroyed by cleanup() around each test; stays null during cannedOutput.
    std::unique_ptr<vcstest::Sandbox> m_box;
    QString m_repo;
    // The template is kept outside m_box because it has to outlast the sandbox of the test that
    // built it.
    QTemporaryDir m_templateDir;
    // Empty until the first init() that needs a repository; that is how init() knows whether to
    // build the template.
    QString m_template;
};

void TestMercurialImpl::initTestCase()
{
    // QSignalSpy stores signal arguments as QVariant, which needs Info to be a known meta type
    // before annotationReady is recorded.
    qRegisterMetaType<Info>();
}

void TestMercurialImpl::init()
{
    // init() also runs before each data row. The parser rows need neither a repository nor hg, so
    // they leave before both are asked for.
    if (QByteArray(QTest::currentTestFunction()) == "cannedOutput")
        return;
    VCS_REQUIRE("hg", "mercurial");
    m_box = std::make_unique<vcstest::Sandbox>();
    QVERIFY(m_box->isValid());
    // The temporary directory may be reached through a symbolic link. The tests compare paths as
    // strings, so the base is resolved first.
    m_repo = QFileInfo(m_box->path()).canonicalFilePath() + QStringLiteral("/repo");
    // hg starts slowly: each test gets a copy of one repository.
    if (m_template.isEmpty()) {
        QVERIFY(m_templateDir.isValid());
        m_template = m_templateDir.path() + QStringLiteral("/repo");
        QVERIFY(m_box->run(QStringLiteral("hg"), {QStringLiteral("init"), m_template},
                           m_templateDir.path()));
        // The blank in the name exercises the passing of paths, and three lines let a later commit
        // change just the middle one.
        QVERIFY(writeFile(m_template + QStringLiteral("/x y.c"), "a\nb\nc\n"));
        QVERIFY(writeFile(m_template + QStringLiteral("/n.c"), "q\n"));
        // The fixed date makes the expected times computable, and its half-hour offset shows
        // whether minutes of the offset are applied. -A adds the two new files in the same step.
        QVERIFY(m_box->run(QStringLiteral("hg"),
                           {QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-A"),
                            QStringLiteral("-m"), QStringLiteral("first"), QStringLiteral("--date"),
                            QStringLiteral("2026-12-17 12:00 +0130")},
                           m_template));
    }
    // The target does not exist yet, so m_repo becomes the copy itself and not a directory around
    // it. -a keeps modification times, which Mercurial compares with its own records to find
    // changed files.
    QVERIFY(m_box->run(QStringLiteral("cp"), {QStringLiteral("-a"), m_template, m_repo},
                       m_box->path()));
}

void TestMercurialImpl::cleanup()
{
    m_box.reset();
}

// Gives an empty string when hg fails. The output is not trimmed: the callers that want a bare id
// do that themselves, while log texts are compared with their final newline.
QString TestMercurialImpl::hgOutput(const QStringList &arguments)
{
    QByteArray out;
    if (!m_box->run(QStringLiteral("hg"), arguments, m_repo, {}, &out))
        return QString();
    return QString::fromLocal8Bit(out);
}

// -A records new files and also files deleted from disk, so a test can drop a file with
// QFile::remove() and then call this.
bool TestMercurialImpl::commit(const QString &message, const QString &date)
{
    return m_box->run(QStringLiteral("hg"),
                      {QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-A"),
                       QStringLiteral("-m"), message, QStringLiteral("--date"), date},
                      m_repo);
}

void TestMercurialImpl::annotation()
{
    QVERIFY(m_box->write(QStringLiteral("repo/x y.c"), "a\nB\nc\n"));
    QVERIFY(commit(QStringLiteral("second"), QStringLiteral("2026-12-18 12:00 -0200")));
    // 0 and 1 are numbers local to this repository. id -i turns them into the short hashes under
    // which the annotation lists its revisions.
    const QString first = hgOutput({QStringLiteral("id"), QStringLiteral("-i"), QStringLiteral("-r"),
                                    QStringLiteral("0")})
                              .trimmed();
    const QString second = hgOutput({QStringLiteral("id"), QStringLiteral("-i"),
                                     QStringLiteral("-r"), QStringLiteral("1")})
                               .trimmed();

    MercurialImpl hg;
    // Both outcomes are watched, so a failure ends the wait at once instead of using up the 30
    // seconds.
    QSignalSpy ready(&hg, &MercurialImpl::annotationReady);
    QSignalSpy failed(&hg, &MercurialImpl::gatherInfoFailed);
    hg.gatherInfoForFile(m_repo + QStringLiteral("/x y.c"));
    QTRY_VERIFY_WITH_TIMEOUT(!ready.isEmpty() || !failed.isEmpty(), 30000);
    // value(0) falls back to an empty default, so the message can be built even when no failure
    // was recorded.
    QVERIFY2(failed.isEmpty(), qPrintable(failed.value(0).value(0).toString()));
    const Info info = ready.first().first().value<Info>();
    QCOMPARE(info.revisions, (QVector<QString>{first, second}));
    QCOMPARE(info.lineRevisions, (QVector<int>{0, 1, 0}));
    // The offset is subtracted: 12:00 at +0130 becomes 10:30, and 12:00 at -0200 becomes 14:00
    // below. The result carries the UTC clock time in a QDateTime marked as local time.
    QCOMPARE(info.revisionDates.value(first),
             QDateTime(QDate(2026, 12, 17), QTime(10, 30), Qt::LocalTime));
    QCOMPARE(info.revisionDates.value(second),
             QDateTime(QDate(2026, 12, 18), QTime(14, 0), Qt::LocalTime));
    QCOMPARE(info.earliestRevision, 0);
    QCOMPARE(info.latestRevision, 1);
    QCOMPARE(info.secondLatestRevision, 0);
    // The commit message is the complete text of hg log for that revision, not just its summary
    // line.
    QCOMPARE(info.latestCommitMessage, hgOutput({QStringLiteral("log"), QStringLiteral("-r"), second}));
    QCOMPARE(info.secondLatestCommitMessage,
             hgOutput({QStringLiteral("log"), QStringLiteral("-r"), first}));
}

void TestMercurialImpl::localChangesCannotBeAnnotated()
{
    MercurialImpl hg;
    const QString file = m_repo + QStringLiteral("/x y.c");
    QVERIFY(hg.canGatherInfoForFile(file));
    // Sandbox paths are relative to its root, so this overwrites the same file that the variable
    // names.
    QVERIFY(m_box->write(QStringLiteral("repo/x y.c"), "changed\n"));
    QVERIFY(!hg.canGatherInfoForFile(file));
    // Another file's changes do not count.
    QVERIFY(hg.canGatherInfoForFile(m_repo + QStringLiteral("/n.c")));
    // A file that does not exist has no local changes either, but must still be refused.
    QVERIFY(!hg.canGatherInfoForFile(m_repo + QStringLiteral("/gone.c")));
}

void TestMercurialImpl::cannedOutput_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QVector<int>>("lines");
    QTest::addColumn<QStringList>("revisions");
    // The fields are revision, weekday, month, day, time, year and offset, with the line's text
    // after the colon. The error rows below each damage or drop one part of this.
    const QString good = QStringLiteral("abc Thu Dec 17 12:00:00 2026 +0130: text\n");
    QTest::newRow("empty") << "" << "" << QVector<int>() << QStringList();
    // The caret is a mark in front of the revision and must not become part of its name.
    QTest::newRow("caret") << QStringLiteral("^abc Thu Dec 17 12:00:00 2026 +0130: x\n") << ""
                           << QVector<int>{0} << QStringList{QStringLiteral("abc")};
    // The second line has "xxx" for a month and still gives no error: the date is read when a
    // revision first appears, and "abc" is known by then. Padding before the revision is skipped.
    QTest::newRow("leading blanks and repeat with damaged date")
        << good + QStringLiteral("   abc Thu xxx 17 12:00:00 2026 +0130: y\n") << ""
        << QVector<int>{0, 0} << QStringList{QStringLiteral("abc")};
    // Both "-" and a revision of zeros mean uncommitted. They give -1 and are not added to the
    // revisions, so "abc" still gets index 0.
    QTest::newRow("uncommitted") << QStringLiteral("- x\n000000 x\n") + good << ""
                                 << QVector<int>{-1, -1, 0} << QStringList{QStringLiteral("abc")};
    // An empty line is dropped without using up a line number, while the next row shows that a
    // line of blanks is an error.
    QTest::newRow("empty lines skipped") << QStringLiteral("\n\n") + good << ""
                                         << QVector<int>{0} << QStringList{QStringLiteral("abc")};
    QTest::newRow("blank line") << QStringLiteral("   \n") << "Empty line in mercurial annotation output."
                                << QVector<int>() << QStringList();
    QTest::newRow("lower-case month")
        << QStringLiteral("abc Thu dec 17 12:00:00 2026 +0130: x\n") << "Year-month-day parse failed."
        << QVector<int>() << QStringList();
    // Date, time and offset are checked in that order. Five fields lack the year, so the date
    // fails first; six have date and time but no offset.
    QTest::newRow("five fields") << QStringLiteral("abc Thu Dec 17 12:00:00\n")
                                 << "Year-month-day parse failed." << QVector<int>() << QStringList();
    // 12:00 has two parts where the time needs three.
    QTest::newRow("short time") << QStringLiteral("abc Thu Dec 17 12:00 2026 +0130: x\n")
                                << "Hour-minute-second parse failed." << QVector<int>()
                                << QStringList();
    QTest::newRow("six fields") << QStringLiteral("abc Thu Dec 17 12:00:00 2026\n")
                                << "UTC conversion failed." << QVector<int>() << QStringList();
    QTest::newRow("offset without sign") << QStringLiteral("abc Thu Dec 17 12:00:00 2026 0130: x\n")
                                         << "UTC conversion failed." << QVector<int>()
                                         << QStringList();
    // The blank splits this into two fields, too few for a date.
    QTest::newRow("binary") << QStringLiteral("\x01\x02 \x03\n") << "Year-month-day parse failed."
                            << QVector<int>() << QStringList();
}

void TestMercurialImpl::cannedOutput()
{
    QFETCH(QString, output);
    QFETCH(QString, error);
    QFETCH(QVector<int>, lines);
    QFETCH(QStringList, revisions);
    Info info;
    // The parser is called without an object or a process. It returns the error text, empty on
    // success, and fills info.
    QCOMPARE(MercurialImpl::parseAnnotate(output, info), error);
    QCOMPARE(info.lineRevisions, lines);
    QCOMPARE(QStringList(info.revisions.cbegin(), info.revisions.cend()), revisions);
    // The rows that list a revision all take its date from the same time stamp, so one expected
    // value serves them: 12:00 less 1:30 is 10:30.
    if (!revisions.isEmpty()) {
        QCOMPARE(info.revisionDates.value(revisions.first()),
                 QDateTime(QDate(2026, 12, 17), QTime(10, 30), Qt::LocalTime));
    }
}

void TestMercurialImpl::filesForRevision()
{
    // The blank and the accented letters check that names from hg are decoded to the same string
    // that QString built here.
    const QString letters = QStringLiteral("na\u00efve \u00e9t\u00e9.c");
    QVERIFY(QFile::remove(m_repo + QStringLiteral("/n.c")));
    QVERIFY(m_box->write(QStringLiteral("repo/") + letters, "l\n"));
    QVERIFY(commit(QStringLiteral("second"), QStringLiteral("2026-12-18 12:00 +0000")));
    MercurialImpl hg;
    // With false, files of the revision are listed even when they are gone from disk, such as n.c;
    // with true they must exist.
    QCOMPARE(hg.getFilesForRevision(QStringLiteral("0"), m_repo, false),
             (QStringList{m_repo + QStringLiteral("/n.c"), m_repo + QStringLiteral("/x y.c")}));
    QCOMPARE(hg.getFilesForRevision(QStringLiteral("0"), m_repo, true),
             QStringList{m_repo + QStringLiteral("/x y.c")});
    // Revision 1 touched n.c too, by deleting it, so the existence check leaves the new file alone
    // in the list.
    QCOMPARE(hg.getFilesForRevision(QStringLiteral("1"), m_repo, true),
             QStringList{m_repo + QLatin1Char('/') + letters});
    // An unknown revision gives an empty list, not an error.
    QCOMPARE(hg.getFilesForRevision(QStringLiteral("77"), m_repo, false), QStringList());
}

void TestMercurialImpl::pathTracked()
{
    MercurialImpl hg;
    QVERIFY(hg.isInstalled());
    QVERIFY(m_box->write(QStringLiteral("repo/untracked.c"), "u\n"));
    QVERIFY(hg.isPathTracked(m_repo));
    QVERIFY(hg.isPathTracked(m_repo + QStringLiteral("/x y.c")));
    QVERIFY(!hg.isPathTracked(m_repo + QStringLiteral("/untracked.c")));
    // This path lies beside the repository in the sandbox, not inside it.
    QVERIFY(!hg.isPathTracked(m_box->path(QStringLiteral("home"))));
}

void TestMercurialImpl::statusCommitAndRevision()
{
    MercurialImpl hg;
    const QString head = hg.getCurrentRevision(m_repo);
    // The short form of a Mercurial hash has 12 digits.
    QCOMPARE(head.size(), 12);
    QCOMPARE(hg.getRootDirectory(m_repo), m_repo);
    QCOMPARE(hg.getRootDirectory(m_box->path(QStringLiteral("home"))), QString());
    QCOMPARE(hg.getCurrentRevision(m_box->path(QStringLiteral("home"))), QString());
    BoolQStringQPair status = hg.status(m_repo);
    QVERIFY(status.first);
    QCOMPARE(status.second, QString());
    // Two conditions have to hold: the revision exists and the checkout is clean. 77 breaks the
    // first, and the change to n.c further down breaks the second for the same head.
    QVERIFY(hg.revisionIsValidAndCheckoutHasNoUncommittedChanges(head, m_repo));
    QVERIFY(!hg.revisionIsValidAndCheckoutHasNoUncommittedChanges(QStringLiteral("77"), m_repo));

    QVERIFY(m_box->write(QStringLiteral("repo/n.c"), "changed\n"));
    status = hg.status(m_repo);
    QVERIFY(status.first);
    // The comparison is exact, so the status text has to come without a trailing newline.
    QCOMPARE(status.second, QStringLiteral("M n.c"));
    QVERIFY(!hg.revisionIsValidAndCheckoutHasNoUncommittedChanges(head, m_repo));

    const BoolQStringQPair committed = hg.commit(m_repo, QStringLiteral("from the back end"));
    QVERIFY2(committed.first, qPrintable(committed.second));
    // A changed head proves that the commit was really recorded, beyond the success reported by
    // commit().
    QVERIFY(hg.getCurrentRevision(m_repo) != head);
    QVERIFY(hg.updateToLatestVersion(m_repo).first);
    // hg cannot run in a directory that does not exist, and that has to come back as a false first
    // value.
    const BoolQStringQPair missing = hg.updateToLatestVersion(m_box->path(QStringLiteral("gone")));
    QVERIFY(!missing.first);
}

QTEST_GUILESS_MAIN(TestMercurialImpl)
#include "tst_mercurialimpl.moc"
