/*
 * Checks when a source file counts as newer than a binary built from it, using real files whose
 * modification times are set by hand. A test makes its files with makeFile, lists in a
 * FilesResponse which binary uses which sources, hands that to a checker through updateSourceFiles
 * and then asks about one source. The answer is a bool plus the name of the outdated binary. All
 * tests share one directory, so each uses file names of its own.
 */
#include "common/widgets/sourcefilechecker.h"

#include "common/portal/portal.h"
#include "debugger/responses/filesresponse.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class tst_SourceFileChecker : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs initTestCase once, before the first test; if it fails, the tests are skipped.
    void initTestCase();
    void noListNoAnswer();
    void olderBinaryNamed();
    void letterCaseMatters();
    void equalTimesAreNotNewer();
    void missingFiles();

private:
    // Creates the file with the given modification time (seconds after a
    // fixed moment) and returns its path.
    QString makeFile(const QString &name, int seconds);

    // Lives as long as the test object and removes the directory with all files when it is
    // destroyed.
    QTemporaryDir mDir;
};

// Returns a null string if the file can't be opened. Calling it again with the same name truncates
// the file and gives it the new time, which is how a rebuild is imitated.
QString tst_SourceFileChecker::makeFile(const QString &name, int seconds)
{
    const QString path = mDir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write("x");
    // Written out first: a flush at close would set the time to now.
    file.flush();
    // Only the differences matter: 100 gives 1700000100 and 50 gives 1700000050, so the second
    // file is 50 seconds older.
    const QDateTime moment = QDateTime::fromSecsSinceEpoch(1700000000 + seconds, Qt::UTC);
    file.setFileTime(moment, QFileDevice::FileModificationTime);
    file.close();
    return path;
}

void tst_SourceFileChecker::initTestCase()
{
    QVERIFY(mDir.isValid());
    Portal::createLocalPortal(true);
    // Stops the run early if the new portal offers no reader for source files.
    QVERIFY(Portal::getSourceCodeReaderInstance());
}

// Without a list, and again after a null list, the answer is no and the caller's string keeps its
// value.
void tst_SourceFileChecker::noListNoAnswer()
{
    const QString source = makeFile(QStringLiteral("lone.c"), 100);
    SourceFileChecker checker;
    QString binary = QStringLiteral("kept");
    QVERIFY(!checker.isSourceFileNewerThanBinary(source, binary));
    QCOMPARE(binary, QStringLiteral("kept"));
    checker.updateSourceFiles(nullptr);
    QVERIFY(!checker.isSourceFileNewerThanBinary(source, binary));
}

void tst_SourceFileChecker::olderBinaryNamed()
{
    const QString source = makeFile(QStringLiteral("solver.c"), 100);
    // In path order "a_new" comes first: built after the edit.
    const QString newer = makeFile(QStringLiteral("a_new"), 200);
    const QString older = makeFile(QStringLiteral("b_old.so"), 50);
    // The source dates from 100, a_new from 200 and b_old.so from 50, so only the second binary is
    // outdated. The search has to go past the first binary, and past "x.c" in the second one's
    // list. The name comes back without its directory.
    const FilesResponse files({{newer, {source}}, {older, {QStringLiteral("x.c"), source}}});
    SourceFileChecker checker;
    checker.updateSourceFiles(&files);
    QString binary;
    QVERIFY(checker.isSourceFileNewerThanBinary(source, binary));
    QCOMPARE(binary, QStringLiteral("b_old.so"));
}

void tst_SourceFileChecker::letterCaseMatters()
{
    // By time alone the answer would be yes, 100 against 50. It is no because the list says
    // "case.c" and the question says "Case.c".
    const QString source = makeFile(QStringLiteral("Case.c"), 100);
    const QString binary = makeFile(QStringLiteral("case_bin"), 50);
    const FilesResponse files({{binary, {mDir.filePath(QStringLiteral("case.c"))}}});
    SourceFileChecker checker;
    checker.updateSourceFiles(&files);
    QString name;
    QVERIFY(!checker.isSourceFileNewerThanBinary(source, name));
    // A null string, not just an empty one, shows that nothing was written to it.
    QVERIFY(name.isNull());
}

void tst_SourceFileChecker::equalTimesAreNotNewer()
{
    // Both files get time 100; the source has to be strictly later to count as newer.
    const QString source = makeFile(QStringLiteral("same.c"), 100);
    const QString binary = makeFile(QStringLiteral("same_bin"), 100);
    const FilesResponse files({{binary, {source}}});
    SourceFileChecker checker;
    checker.updateSourceFiles(&files);
    QString name;
    QVERIFY(!checker.isSourceFileNewerThanBinary(source, name));

    // Nothing is cached: a rebuild that is older now answers yes.
    makeFile(QStringLiteral("same_bin"), 10);
    // The binary is now at 10 against 100 for the source. updateSourceFiles is not called again,
    // so the time must be read at each question.
    QVERIFY(checker.isSourceFileNewerThanBinary(source, name));
    QCOMPARE(name, QStringLiteral("same_bin"));
}

void tst_SourceFileChecker::missingFiles()
{
    const QString source = makeFile(QStringLiteral("kept.c"), 100);
    const QString gone = mDir.filePath(QStringLiteral("gone_bin"));
    // gone_bin and gone.c are listed but never created. z_bin does exist with the old time 10, so
    // the second question gets a no because of its missing source alone.
    const FilesResponse files({{gone, {source}},
                               {makeFile(QStringLiteral("z_bin"), 10),
                                {mDir.filePath(QStringLiteral("gone.c"))}}});
    SourceFileChecker checker;
    checker.updateSourceFiles(&files);
    QString name;
    // A vanished binary is skipped; a vanished source is never newer.
    QVERIFY(!checker.isSourceFileNewerThanBinary(source, name));
    QVERIFY(!checker.isSourceFileNewerThanBinary(mDir.filePath(QStringLiteral("gone.c")), name));
}

QTEST_MAIN(tst_SourceFileChecker)
#include "tst_sourcefilechecker.moc"
