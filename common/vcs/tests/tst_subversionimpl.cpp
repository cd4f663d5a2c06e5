// The Subversion back end against a real repository (whole and partial
// checkouts), and its readers of canned XML.
#include "vcstestsupport.h"

#include "common/vcs/subversionimpl.h"
#include "common/vcs/subversionxml.h"

#include <QBuffer>
#include <QSignalSpy>
#include <QtTest>

using namespace version_control;

// All tests share one sandbox, built once by initTestCase(). They run in the order declared, and
// statusCommitAndRevision() comes last because it adds a revision and changes the trunk checkout
// that the others rely on. A test that alters a shared checkout has to undo it.
class TestSubversionImpl : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void praiseReader_data();
    void praiseReader();
    void logReader();
    void annotation();
    void namesOutsideAscii();
    void filesForRevision();
    void partialCheckoutPath();
    void pathTracked();
    void missingPathRunsNothing();
    void statusCommitAndRevision();

private:
    Info annotate(const QString &file, QString *error = nullptr);
    bool commit(const QString &directory, const QString &message, const QString &date);

    std::unique_ptr<vcstest::Sandbox> m_box;
    // The repository itself, which svnadmin works on; the next three are checkouts of it.
    QString m_repo;
    // Checkout of the repository root, in which the set-up makes its commits.
    QString m_whole;
    // Checkout of /trunk alone, so paths in it lack the leading "trunk" that the log reports.
    QString m_trunk;
    // Checkout of the m_partialName directory alone.
    QString m_partial;
    // A blank and a letter outside ASCII, so that the name differs from its encoded form in a URL.
    const QString m_partialName = QStringLiteral("pro j\u00e9");
    const QString m_letters = QStringLiteral("\u00e9t\u00e9 x.c");
};

// Commits and then replaces the revision's date, because svn commit stamps the current time.
// svnadmin writes the property straight into the repository, which avoids the hook that svn itself
// would need for such a change.
bool TestSubversionImpl::commit(const QString &directory, const QString &message,
                                const QString &date)
{
    QByteArray out;
    if (!m_box->run(QStringLiteral("svn"), {QStringLiteral("commit"), QStringLiteral("-m"), message},
                    directory, {}, &out))
        return false;
    const QString text = QString::fromUtf8(out);
    const int at = text.lastIndexOf(QLatin1String("Committed revision "));
    // The searched text is 19 characters long, so "Committed revision 2." leaves "2." and the part
    // before the dot is 2. When nothing was found, the check of at below stops before this value
    // is used.
    const QString revision = text.mid(at + 19).section(QLatin1Char('.'), 0, 0);
    // setrevprop takes the new value from a file, so the date has to be written before the command
    // runs.
    return at >= 0 && m_box->write(QStringLiteral("date"), date.toUtf8())
        && m_box->run(QStringLiteral("svnadmin"),
                      {QStringLiteral("setrevprop"), m_repo, QStringLiteral("-r"), revision,
                       QStringLiteral("svn:date"), m_box->path(QStringLiteral("date"))},
                      m_box->path());
}

void TestSubversionImpl::initTestCase()
{
    qRegisterMetaType<Info>();
    VCS_REQUIRE("svn", "subversion");
    VCS_REQUIRE("svnadmin", "subversion");
    m_box = std::make_unique<vcstest::Sandbox>();
    QVERIFY(m_box->isValid());
    // Resolved because the tests compare checkout paths as strings, which a symbolic link in the
    // temporary path would upset.
    const QString base = QFileInfo(m_box->path()).canonicalFilePath();
    m_repo = base + QStringLiteral("/repo");
    const QString url = QUrl::fromLocalFile(m_repo).toString(QUrl::FullyEncoded);
    QVERIFY(m_box->run(QStringLiteral("svnadmin"), {QStringLiteral("create"), m_repo}, base));
    // The repository is still empty here; the tree is created inside this checkout and committed
    // from it.
    QVERIFY(m_box->run(QStringLiteral("svn"),
                       {QStringLiteral("checkout"), QStringLiteral("-q"), url, QStringLiteral("whole")},
                       base));
    m_whole = base + QStringLiteral("/whole");
    QVERIFY(m_box->write(QStringLiteral("whole/trunk/src/a.c"), "one\ntwo\nthree\n"));
    QVERIFY(m_box->write(QStringLiteral("whole/trunk/src/") + m_letters, "l\n"));
    QVERIFY(m_box->write(QStringLiteral("whole/") + m_partialName + QStringLiteral("/b.c"), "b\n"));
    // Adding a directory takes in the files below it.
    QVERIFY(m_box->run(QStringLiteral("svn"),
                       {QStringLiteral("add"), QStringLiteral("-q"), QStringLiteral("trunk"),
                        m_partialName},
                       m_whole));
    // Revision 1 adds all files, 2 changes just a.c and 3 just b.c. The expected file lists, line
    // owners and revision numbers in the tests rest on this sequence.
    QVERIFY(commit(m_whole, QStringLiteral("first"), QStringLiteral("2026-12-17T10:30:00.000000Z")));
    QVERIFY(m_box->write(QStringLiteral("whole/trunk/src/a.c"), "one\nTWO\nthree\n"));
    QVERIFY(commit(m_whole, QStringLiteral("second"), QStringLiteral("2026-12-18T14:00:00.000000Z")));
    QVERIFY(m_box->write(QStringLiteral("whole/") + m_partialName + QStringLiteral("/b.c"), "B\n"));
    QVERIFY(commit(m_whole, QStringLiteral("third"), QStringLiteral("2026-12-19T08:00:00.000000Z")));
    // A commit moves the committed items to the new revision but not the directories around them;
    // the update brings the whole checkout to revision 3.
    QVERIFY(m_box->run(QStringLiteral("svn"), {QStringLiteral("update"), QStringLiteral("-q")},
                       m_whole));
    QVERIFY(m_box->run(QStringLiteral("svn"),
                       {QStringLiteral("checkout"), QStringLiteral("-q"),
                        url + QStringLiteral("/trunk"), QStringLiteral("trunk")},
                       base));
    m_trunk = base + QStringLiteral("/trunk");
    // The name must be encoded to form a valid URL: the blank becomes %20 and the accented letter
    // its two UTF-8 bytes, %C3%A9.
    QVERIFY(m_box->run(QStringLiteral("svn"),
                       {QStringLiteral("checkout"), QStringLiteral("-q"),
                        url + QLatin1Char('/')
                            + QString::fromLatin1(QUrl::toPercentEncoding(m_partialName)),
                        QStringLiteral("partial")},
                       base));
    m_partial = base + QStringLiteral("/partial");
}

void TestSubversionImpl::cleanupTestCase()
{
    // Also fine when the set-up ended before creating the sandbox, as resetting a null pointer
    // does nothing.
    m_box.reset();
}

// Runs one annotation to its end. The result is an empty Info when it fails or gives no answer,
// and error, if given, is overwritten in each case, so a caller can reuse the same string.
Info TestSubversionImpl::annotate(const QString &file, QString *error)
{
    SubversionImpl svn;
    QSignalSpy ready(&svn, &SubversionImpl::annotationReady);
    QSignalSpy failed(&svn, &SubversionImpl::gatherInfoFailed);
    svn.gatherInfoForFile(file);
    // The wait runs the event loop that delivers the signals, and svn has to stay alive until
    // then. A timeout just warns: the caller then sees an empty error and an empty Info, and its
    // own comparisons fail.
    if (!QTest::qWaitFor([&] { return !ready.isEmpty() || !failed.isEmpty(); }, 30000))
        qWarning() << "no answer for" << file;
    if (error)
        *error = failed.value(0).value(0).toString();
    return ready.isEmpty() ? Info() : ready.first().first().value<Info>();
}

void TestSubversionImpl::praiseReader_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QVector<int>>("lines");
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><blame><target path=\"a\">";
    const QByteArray tail = "</target></blame>";
    // A null argument leaves the element out: no revision means no commit element, no date means a
    // commit without one. Null is tested, not empty, so an empty value could still be written.
    const auto entry = [](int line, const QByteArray &revision, const QByteArray &date) {
        QByteArray e = "<entry line-number=\"" + QByteArray::number(line) + "\">";
        if (!revision.isNull()) {
            e += "<commit revision=\"" + revision + "\"><author>me</author>";
            if (!date.isNull())
                e += "<date>" + date + "</date>";
            e += "</commit>";
        }
        return e + "</entry>";
    };
    const QByteArray d1 = "2026-12-17T10:30:00.123456Z";
    QTest::newRow("no entries") << head + tail << "" << QVector<int>();
    QTest::newRow("entries")
        << head + entry(1, "4", d1) + entry(2, QByteArray(), QByteArray()) + entry(3, "4", "x") + tail
        << "" << QVector<int>{0, -1, 0};
    // Without a date the line counts as uncommitted, although it names a revision.
    QTest::newRow("commit without date") << head + entry(1, "4", QByteArray()) + tail << ""
                                         << QVector<int>{-1};
    // Line numbers must run 1, 2, 3 without gaps, because a line's place in the result is its
    // number. Here 3 follows 1; in the next row the first number is 2.
    QTest::newRow("skipped line") << head + entry(1, "4", d1) + entry(3, "4", d1) + tail
                                  << "Out-of-order line information." << QVector<int>();
    QTest::newRow("starts at two") << head + entry(2, "4", d1) + tail
                                   << "Out-of-order line information." << QVector<int>();
    QTest::newRow("bad line number") << head + "<entry line-number=\"x\"></entry>" + tail
                                     << "Bad line number." << QVector<int>();
    QTest::newRow("no line number") << head + "<entry></entry>" + tail << "Bad line number."
                                    << QVector<int>();
    // The message names the element, so the reader rejects what it does not know instead of
    // skipping it.
    QTest::newRow("unknown element") << head + "<foo/>" + tail
                                     << "Starting element not recognised: foo" << QVector<int>();
    // Each of the next rows breaks one part of the time stamp: 2026-12 lacks the day, 10:30 lacks
    // the seconds, and a stamp without T has no time at all.
    QTest::newRow("two date parts") << head + entry(1, "4", "2026-12T10:30:00.1Z") + tail
                                    << "Year-month-day parse failed." << QVector<int>();
    QTest::newRow("two time parts") << head + entry(1, "4", "2026-12-17T10:30") + tail
                                    << "Hour-minute-second parse failed." << QVector<int>();
    QTest::newRow("no time") << head + entry(1, "4", "2026-12-17") + tail
                             << "Hour-minute-second parse failed." << QVector<int>();
    // In 10:30:00.123456Z the fraction and the Z are cut off together. Without a fraction the Z
    // stays on the seconds, and "00Z" is not a number.
    QTest::newRow("letter after seconds") << head + entry(1, "4", "2026-12-17T10:30:00Z") + tail
                                          << "Hour-minute-second parse failed." << QVector<int>();
    QTest::newRow("truncated") << head + "<entry line-number=\"1\">" << "Premature end of document."
                               << QVector<int>();
    // Input that is not XML at all ends with the same message as a document cut short.
    QTest::newRow("binary") << QByteArray("\x01\x02\x03", 3) << "Premature end of document."
                            << QVector<int>();
}

void TestSubversionImpl::praiseReader()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, error);
    QFETCH(QVector<int>, lines);
    // The buffer reads from xml without copying it, so xml has to live as long as the buffer.
    QBuffer buffer(&xml);
    QVERIFY(buffer.open(QIODevice::ReadOnly | QIODevice::Text));
    SubversionPraiseSaxHandler handler;
    // An empty error column stands for success, so it also gives the expected return value.
    QCOMPARE(handler.parse(&buffer), error.isEmpty());
    QCOMPARE(handler.errorString(), error);
    if (error.isEmpty()) {
        const Info info = handler.getResult();
        QCOMPARE(info.lineRevisions, lines);
        // The rows whose first line has index 0 take revision 4 from the same stamp. The row
        // without a date starts with -1 and has no revision to check.
        if (!lines.isEmpty() && lines.first() == 0) {
            QCOMPARE(info.revisions, QVector<QString>{QStringLiteral("4")});
            // The expected time has no milliseconds: 10:30:00.123456Z is read as 10:30:00.
            QCOMPARE(info.revisionDates.value(QStringLiteral("4")),
                     QDateTime(QDate(2026, 12, 17), QTime(10, 30), Qt::LocalTime));
        }
    }
}

void TestSubversionImpl::logReader()
{
    // Only the text of path elements is collected, with or without an action attribute. The
    // leading slash is removed and &amp; is decoded, giving "x & y".
    QByteArray xml = "<?xml version=\"1.0\"?><log><logentry revision=\"2\"><paths>"
                     "<path action=\"M\">/trunk/src/a.c</path><path>/x &amp; y</path>"
                     "</paths><msg>m</msg></logentry></log>";
    QBuffer buffer(&xml);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    SubversionLogSaxHandler handler;
    QVERIFY(handler.parse(&buffer));
    QCOMPARE(handler.getResult(), (QStringList{QStringLiteral("trunk/src/a.c"), QStringLiteral("x & y")}));

    // The path element is not closed before its parent, so the document is not well formed and
    // parse() has to return false.
    QByteArray broken = "<log><path>/a</log>";
    QBuffer brokenBuffer(&broken);
    QVERIFY(brokenBuffer.open(QIODevice::ReadOnly));
    SubversionLogSaxHandler brokenHandler;
    QVERIFY(!brokenHandler.parse(&brokenBuffer));
}

void TestSubversionImpl::annotation()
{
    QString error;
    const Info info = annotate(m_trunk + QStringLiteral("/src/a.c"), &error);
    QCOMPARE(error, QString());
    QCOMPARE(info.revisions, (QVector<QString>{QStringLiteral("1"), QStringLiteral("2")}));
    QCOMPARE(info.lineRevisions, (QVector<int>{0, 1, 0}));
    // These are the dates that commit() wrote into the repository, not the times at which the
    // set-up ran.
    QCOMPARE(info.revisionDates.value(QStringLiteral("1")),
             QDateTime(QDate(2026, 12, 17), QTime(10, 30), Qt::LocalTime));
    QCOMPARE(info.revisionDates.value(QStringLiteral("2")),
             QDateTime(QDate(2026, 12, 18), QTime(14, 0), Qt::LocalTime));
    QCOMPARE(info.latestRevision, 1);
    QCOMPARE(info.secondLatestRevision, 0);
    QByteArray log;
    QVERIFY(m_box->run(QStringLiteral("svn"),
                       {QStringLiteral("log"), QStringLiteral("-v"), QStringLiteral("-r"),
                        QStringLiteral("2")},
                       m_trunk, {}, &log));
    // The message is the whole output of svn log -v, changed paths included, so it is compared
    // with a direct run of the same command.
    QCOMPARE(info.latestCommitMessage, QString::fromLocal8Bit(log));
    QVERIFY(info.secondLatestCommitMessage.contains(QLatin1String("first")));

    // The missing file is reported through the failure signal, with the full path in the text.
    annotate(m_trunk + QStringLiteral("/src/nothere.c"), &error);
    QCOMPARE(error, QStringLiteral("'%1' does not exist.").arg(m_trunk + QStringLiteral("/src/nothere.c")));
}

void TestSubversionImpl::namesOutsideAscii()
{
    QString error;
    // The accented name has to survive the trip to svn as an argument; otherwise the file would
    // not be found.
    const Info info = annotate(m_trunk + QStringLiteral("/src/") + m_letters, &error);
    QCOMPARE(error, QString());
    QCOMPARE(info.lineRevisions, QVector<int>{0});
}

void TestSubversionImpl::filesForRevision()
{
    SubversionImpl svn;
    // The log says trunk/src/a.c, counted from the repository root. The leading "trunk" must be
    // dropped and the rest joined to the checkout root, even when the call starts in src.
    QCOMPARE(svn.getFilesForRevision(QStringLiteral("2"), m_trunk + QStringLiteral("/src"), true),
             QStringList{m_trunk + QStringLiteral("/src/a.c")});
    // A checkout of the root has nothing to drop, so "trunk" stays in the path.
    QCOMPARE(svn.getFilesForRevision(QStringLiteral("2"), m_whole, true),
             QStringList{m_whole + QStringLiteral("/trunk/src/a.c")});
    QCOMPARE(svn.getFilesForRevision(QStringLiteral("3"), m_partial, true),
             QStringList{m_partial + QStringLiteral("/b.c")});
    // Outside the partial checkout: listed below the root only when missing
    // files count.
    const QStringList existing = svn.getFilesForRevision(QStringLiteral("1"), m_partial, true);
    QVERIFY(existing.contains(m_partial + QStringLiteral("/b.c")));
    QVERIFY(!existing.contains(m_partial + QStringLiteral("/trunk/src/a.c")));
    // A path outside the checkout cannot be shortened, so its full repository path is joined to
    // the checkout root although no such file is there.
    const QStringList all = svn.getFilesForRevision(QStringLiteral("1"), m_partial, false);
    QVERIFY(all.contains(m_partial + QStringLiteral("/b.c")));
    QVERIFY(all.contains(m_partial + QStringLiteral("/trunk/src/a.c")));
    QVERIFY(all.contains(m_partial + QStringLiteral("/trunk/src/") + m_letters));
    QCOMPARE(svn.getFilesForRevision(QStringLiteral("99"), m_trunk, false), QStringList());
}

void TestSubversionImpl::partialCheckoutPath()
{
    SubversionImpl svn;
    QCOMPARE(svn.getPartialCheckoutPath(m_whole), QString());
    // Asked from src, the answer is still the part that was checked out, not trunk/src.
    QCOMPARE(svn.getPartialCheckoutPath(m_trunk + QStringLiteral("/src")), QStringLiteral("trunk"));
    // The name comes back decoded, with its blank and its accented letter.
    QCOMPARE(svn.getPartialCheckoutPath(m_partial), m_partialName);
}

void TestSubversionImpl::pathTracked()
{
    SubversionImpl svn;
    QVERIFY(svn.isInstalled());
    QVERIFY(m_box->write(QStringLiteral("trunk/untracked.c"), "u\n"));
    QVERIFY(svn.isPathTracked(m_trunk + QStringLiteral("/src/a.c")));
    QVERIFY(svn.isPathTracked(m_trunk + QStringLiteral("/src")));
    QVERIFY(!svn.isPathTracked(m_trunk + QStringLiteral("/untracked.c")));
    QVERIFY(!svn.isPathTracked(m_box->path(QStringLiteral("home"))));
    // The checkout is shared, and statusCommitAndRevision() expects an empty status from it.
    QVERIFY(QFile::remove(m_trunk + QStringLiteral("/untracked.c")));
}

void TestSubversionImpl::missingPathRunsNothing()
{
    // The script writes its arguments to the file named by LOG, which shows whether svn was
    // started and how.
    QVERIFY(m_box->standIn(QStringLiteral("svn"), "echo \"$*\" >> \"$LOG\"\n"));
    vcstest::EnvGuard path("PATH", m_box->pathWithStandIns());
    vcstest::EnvGuard log("LOG", QFile::encodeName(m_box->path(QStringLiteral("log"))));
    SubversionImpl svn;
    QVERIFY(!svn.isPathTracked(m_trunk + QStringLiteral("/src/gone.c")));
    QVERIFY(!svn.isPathTracked(QString()));
    // An empty log proves that the two negative answers came without starting a process.
    QCOMPARE(m_box->log(QStringLiteral("log")), QStringList());
    // The stand-in answers for an existing path.
    QVERIFY(svn.isPathTracked(m_trunk));
    // The blank at the end comes from an empty last argument, which "$*" joins to the others with
    // a space. The script ends with success, and that counts as tracked.
    QCOMPARE(m_box->log(QStringLiteral("log")), QStringList{QStringLiteral("--non-interactive info ")});
    // Removed so that the next test cannot pick it up in place of the real svn.
    QVERIFY(QFile::remove(m_box->path(QStringLiteral("bin/svn"))));
}

void TestSubversionImpl::statusCommitAndRevision()
{
    SubversionImpl svn;
    QCOMPARE(svn.getRootDirectory(m_trunk + QStringLiteral("/src")), m_trunk);
    // Outside a checkout the answer is the given directory itself, whereas the Mercurial back end
    // gives an empty string.
    QCOMPARE(svn.getRootDirectory(m_box->path(QStringLiteral("home"))),
             QFileInfo(m_box->path(QStringLiteral("home"))).canonicalFilePath());
    QCOMPARE(svn.getCurrentRevision(m_trunk), QStringLiteral("3"));
    QCOMPARE(svn.getCurrentRevision(m_box->path(QStringLiteral("home"))), QString());
    BoolQStringQPair status = svn.status(m_trunk);
    QVERIFY(status.first);
    QCOMPARE(status.second, QString());
    // The revision has to exist but need not be the current one: the checkout is at 3.
    QVERIFY(svn.revisionIsValidAndCheckoutHasNoUncommittedChanges(QStringLiteral("2"), m_trunk));
    QVERIFY(svn.canGatherInfoForFile(m_trunk + QStringLiteral("/src/a.c")));

    QVERIFY(m_box->write(QStringLiteral("trunk/src/a.c"), "changed\n"));
    QVERIFY(!svn.canGatherInfoForFile(m_trunk + QStringLiteral("/src/a.c")));
    status = svn.status(m_trunk);
    QVERIFY(status.first);
    // svn pads the status letter with several columns, so just the beginning is compared.
    QVERIFY(status.second.startsWith(QLatin1String("M ")));
    // Revision 2 was accepted above, so the changed file alone must turn the answer to false.
    QVERIFY(!svn.revisionIsValidAndCheckoutHasNoUncommittedChanges(QStringLiteral("2"), m_trunk));
    QVERIFY(!svn.revisionIsValidAndCheckoutHasNoUncommittedChanges(QStringLiteral("99"), m_trunk));

    const BoolQStringQPair committed = svn.commit(m_trunk, QStringLiteral("from the back end"));
    QVERIFY2(committed.first, qPrintable(committed.second));
    // The number follows from the three commits of the set-up; a commit added to an earlier test
    // would shift it.
    QVERIFY(committed.second.contains(QLatin1String("Committed revision 4")));
    // After the commit the file is at revision 4 while its directories are still at 3. The update
    // is what brings the directory asked about below to 4.
    QVERIFY(svn.updateToLatestVersion(m_trunk).first);
    QCOMPARE(svn.getCurrentRevision(m_trunk), QStringLiteral("4"));
}

QTEST_GUILESS_MAIN(TestSubversionImpl)
#include "tst_subversionimpl.moc"
