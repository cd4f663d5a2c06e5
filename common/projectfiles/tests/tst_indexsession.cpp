/*
 * Tests what a ProjectFilesIndex writes into a session's XML, what it takes back from it, how it
 * finds a file's pair and how it caches file contents. Most tests feed XML to load, then read the
 * outcome through the index's getters or write it out again with savedSession. The bool that both
 * helpers take picks the kind of session: true for the automatic one, which carries the caches,
 * false for the user's, which does not. Work that the index starts collects in RecordingIndex's
 * tasks, where a test ends it by calling finish.
 */
#include "common/config/kivconfig.h"
#include "common/projectfiles/projectfilesindex.h"
#include "indexfixture.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QXmlStreamWriter>
#include <QtTest>

#include <memory>

namespace {

// Returns false both when the text is no well-formed XML and when loadFromXml itself reports
// failure, so a failing QVERIFY(load(...)) can mean either.
bool load(ProjectFilesIndex &index, const QString &xml, bool autoSave)
{
    QDomDocument document{QDomDocumentType()};
    if (!document.setContent(xml))
        return false;
    return index.loadFromXml(document.documentElement(), autoSave);
}

} // namespace

class tst_IndexSession : public IndexTestCase
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void userSessionHoldsNoCaches();
    void automaticRoundTripKeepsPairsAsHints();
    void automaticSessionWithoutCacheEmptiesTheCaches();
    void recursiveAttribute_data();
    void recursiveAttribute();
    void commandLineDirsComeAfterReadOnes();
    void unchangedUserSessionSchedulesNothing();
    void automaticChoiceIgnoresReadDirectories();
    void badElements();

    void pairedFile_data();
    void pairedFile();
    void pairedFileAsDebuggerPath();
    void fileContents();

private:
};

// Qt Test runs this before each test function and each data row; when it fails, that test is
// skipped.
void tst_IndexSession::init()
{
    QVERIFY(setUpEnvironment(true));
}

void tst_IndexSession::cleanup()
{
    tearDownEnvironment();
}

void tst_IndexSession::userSessionHoldsNoCaches()
{
    // The second argument stands for directories given on the command line. The session below
    // names no directory, yet /cmd is expected in the saved one.
    RecordingIndex index(nullptr, {"/cmd"});
    index.addLocalFiles({"/build/a.c"}, {"/src/a.c"});
    QVERIFY(load(index, "<sources><tagged>/src/a.c</tagged></sources>", true));
    const QString user = savedSession(index, false);
    QVERIFY(user.contains("recursive=\"yes\""));
    QVERIFY(user.contains("auto-internal=\"yes\""));
    QVERIFY(user.contains("<directory>/cmd</directory>"));
    QVERIFY(!user.contains("tagged"));
    QVERIFY(!user.contains("cache"));
    const QString automatic = savedSession(index, true);
    QVERIFY(automatic.contains("<tagged>/src/a.c</tagged>"));
    QVERIFY(automatic.contains(
        "<file><canonical>/build/a.c</canonical><absolute>/src/a.c</absolute></file>"));

    // Loading a user session leaves the caches alone.
    QVERIFY(load(index, user, false));
    QVERIFY(savedSession(index, true).contains("<tagged>/src/a.c</tagged>"));
}

// A pair read from a session only helps to resolve a path: getLocalPath answers from it, while
// getLocalPaths, the list of indexed files, stays empty.
void tst_IndexSession::automaticRoundTripKeepsPairsAsHints()
{
    const QString local = file("src/a.c");
    RecordingIndex first;
    first.addLocalFiles({"/build/a.c"}, {local});
    const QString session = savedSession(first, true);

    RecordingIndex second;
    QVERIFY(load(second, session, true));
    QCOMPARE(second.getLocalPath("/build/a.c"), local);
    // A hint, not an indexed file.
    QVERIFY(second.getLocalPaths().isEmpty());
    QVERIFY(second.getTreeRoot());
}

void tst_IndexSession::automaticSessionWithoutCacheEmptiesTheCaches()
{
    RecordingIndex index;
    // Each cache entry but the pair is given twice, so that the getters also show that duplicates
    // collapse to one.
    QVERIFY(load(index,
                 "<sources><tagged>/t.c</tagged><cache><directory>/d</directory>"
                 "<directory>/d</directory><missing>/m.c</missing><missing>/m.c</missing>"
                 "<file><canonical>/b/x.c</canonical><absolute>/s/x.c</absolute></file>"
                 "</cache></sources>",
                 true));
    QCOMPARE(index.getSourceDirs(), QStringList {"/d"});
    QCOMPARE(index.getMissingPaths(), QStringList {"/m.c"});
    QCOMPARE(index.getLocalPath("/b/x.c"), QStringLiteral("/s/x.c"));
    // With autoSave true a session without a cache element clears what the load before it
    // remembered; a user session leaves it alone.
    QVERIFY(load(index, "<sources/>", true));
    QVERIFY(index.getSourceDirs().isEmpty());
    QVERIFY(index.getMissingPaths().isEmpty());
    QCOMPARE(index.getLocalPath("/b/x.c"), QString());
    QVERIFY(!savedSession(index, true).contains("tagged"));
}

void tst_IndexSession::recursiveAttribute_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("recursive");
    QTest::newRow("YES") << "YES" << true;
    QTest::newRow("yes") << "yes" << true;
    // Only "yes", in either case shown, turns the flag on; "true" and an empty value turn it off.
    QTest::newRow("true") << "true" << false;
    QTest::newRow("no") << "no" << false;
    QTest::newRow("empty") << "" << false;
}

void tst_IndexSession::recursiveAttribute()
{
    QFETCH(QString, value);
    QFETCH(bool, recursive);
    RecordingIndex index;
    QVERIFY(load(index, QString("<sources recursive=\"%1\"/>").arg(value), false));
    // A new index starts out recursive, as userSessionHoldsNoCaches shows, so it is the rows
    // expecting false that prove the attribute is read.
    QCOMPARE(index.getRecursiveSourceDirs(), recursive);
    // A missing attribute leaves the flag as it is.
    QVERIFY(load(index, "<sources/>", false));
    QCOMPARE(index.getRecursiveSourceDirs(), recursive);
}

void tst_IndexSession::commandLineDirsComeAfterReadOnes()
{
    RecordingIndex index(nullptr, {"/cmd"});
    QVERIFY(load(index,
                 "<sources><directory>/a</directory><directory>/b</directory>"
                 "<directory>/a</directory><directory>/cmd</directory></sources>",
                 false));
    // The first occurrence decides the place: /a, /b, /a, /cmd from the session plus /cmd from the
    // constructor leave /a, /b, /cmd.
    QCOMPARE(index.getManualSourceDirs(), (QStringList {"/a", "/b", "/cmd"}));
}

void tst_IndexSession::unchangedUserSessionSchedulesNothing()
{
    const QString a = file("a.c");
    const QString b = file("b.c");
    RecordingIndex index(nullptr, {"/cmd"});
    const QString session = QString("<sources recursive=\"yes\"><directory>/a</directory>"
                                    "<manualfile>%1</manualfile><manualfile>%2</manualfile>"
                                    "</sources>")
                                .arg(a, b);
    QVERIFY(load(index, session, false));
    QVERIFY(index.isBusy()); // the first load changed the directories
    // Scheduled work becomes tasks only once the event loop runs.
    QCoreApplication::processEvents();
    QVERIFY(!index.tasks.isEmpty());
    // Ending every task as a failure brings the index to rest without results that would change
    // it, so the second load starts from an idle index.
    for (int i = 0; i < index.tasks.size(); ++i)
        index.finish(i, QVariant(), false);
    QVERIFY(!index.isBusy());
    // The index holds /cmd besides the session's /a. The second load must allow for that when it
    // compares, or every load would look like a change.
    QCOMPARE(index.getManualSourceDirs(), (QStringList {"/a", "/cmd"}));

    // The same files in another order are unchanged too.
    const QString reordered = QString("<sources recursive=\"yes\"><directory>/a</directory>"
                                      "<manualfile>%2</manualfile><manualfile>%1</manualfile>"
                                      "</sources>")
                                  .arg(a, b);
    // Created after the first load, so that it counts nothing but what the second one causes.
    QSignalSpy busy(&index, &ProjectFilesIndex::busy);
    QVERIFY(load(index, reordered, false));
    QCOMPARE(busy.count(), 0);
    QVERIFY(!index.isBusy());
    QCOMPARE(index.getLocalPaths().size(), 2);
}

void tst_IndexSession::automaticChoiceIgnoresReadDirectories()
{
    RecordingIndex index;
    QSignalSpy changed(&index, &ProjectFilesIndex::internalDirsChanged);
    QVERIFY(load(index, "<sources auto-internal=\"no\"><internal>/src</internal></sources>",
                 false));
    QCOMPARE(index.getInternalDirs(), QSet<QString> {"/src"});
    QCOMPARE(changed.count(), 1);
    QVERIFY(load(index, "<sources auto-internal=\"yes\"><internal>/other</internal></sources>",
                 false));
    // With auto-internal on, /other is passed over and the set from the first load stays.
    QCOMPARE(index.getInternalDirs(), QSet<QString> {"/src"});
    // Written back from the index's own set.
    QVERIFY(savedSession(index, false).contains("<internal>/src</internal>"));
}

void tst_IndexSession::badElements()
{
    RecordingIndex index;
    // Unknown attributes, elements and stray text, empty elements and half a pair are skipped one
    // by one; the load as a whole still succeeds.
    QVERIFY(load(index,
                 "<sources recursive=\"maybe\" unknown=\"1\"><debug>x</debug><bogus/>"
                 "<directory/><internal></internal><manualfile/><tagged/>"
                 "<cache><file><canonical>/only.c</canonical></file><file/><strange/>"
                 "<directory/></cache>text</sources>",
                 true));
    QVERIFY(load(index, "<sources><cache><file><absolute>/x</absolute></file></cache></sources>",
                 false));
    // A canonical path without its absolute partner makes no hint.
    QCOMPARE(index.getLocalPath("/only.c"), QString());
    QVERIFY(index.getLocalPaths().isEmpty());
}

void tst_IndexSession::pairedFile_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("given");
    // An empty value means that no pair is expected.
    QTest::addColumn<QString>("paired");
    QTest::newRow("source gives its header")
        << QStringList {"solver.c", "solver.h", "solver.o"} << "solver.c" << "solver.h";
    QTest::newRow("header gives its source")
        << QStringList {"solver.h", "solver.c"} << "solver.h" << "solver.c";
    QTest::newRow("two sources of one name are no pair")
        << QStringList {"a.c", "a.C"} << "a.C" << "";
    // The directory holds both a header and another source of that name; a source is paired with
    // the header.
    QTest::newRow("a Fortran source gives the header")
        << QStringList {"module.f90", "module.h", "module.c"} << "module.f90" << "module.h";
    QTest::newRow("no namesake") << QStringList {"lone.c"} << "lone.c" << "";
    QTest::newRow("missing file") << QStringList {} << "gone.c" << "";
}

void tst_IndexSession::pairedFile()
{
    QFETCH(QStringList, files);
    QFETCH(QString, given);
    QFETCH(QString, paired);
    QStringList paths;
    for (const QString &name : files)
        paths << file("p/" + name);
    const QString dir = mDir->filePath("p");
    const QString path = dir + "/" + given;
    // The portal lists the directory's namesakes in any case.
    QStringList namesakes;
    // completeBaseName drops the last suffix only, so solver.c, solver.h and solver.o all give
    // solver.
    const QString base = QFileInfo(given).completeBaseName();
    for (const QString &p : qAsConst(paths)) {
        if (QFileInfo(p).completeBaseName().compare(base, Qt::CaseInsensitive) == 0)
            namesakes << p;
    }
    // The answer includes the given file itself, which findPairedFile must not return: for lone.c
    // it is the only namesake and the result is empty.
    mPortal->answer("filesInDir", namesakes);
    RecordingIndex index;
    QCOMPARE(index.findPairedFile(path), paired.isEmpty() ? QString() : dir + "/" + paired);
    QCOMPARE(index.findPairedFile(QString()), QString());
}

void tst_IndexSession::pairedFileAsDebuggerPath()
{
    const QString c = file("q/solver.c");
    const QString h = file("q/solver.h");
    RecordingIndex index;
    index.addLocalFiles({"/build/solver.c", "/build/solver.h"}, {c, h});
    mPortal->answer("filesInDir", QStringList {c, h});
    // The argument is a local path, but the answer is the header's debugger path, since the pair
    // is indexed. In pairedFile nothing is indexed and the local path comes back.
    QCOMPARE(index.findPairedFile(c), QStringLiteral("/build/solver.h"));
}

void tst_IndexSession::fileContents()
{
    const QString path = file("text.txt", "x\ny\n");
    // Read through the in-process portal, from the disk.
    Portal::setLocalSourceCodeReader();
    // The reader is switched before the first read, because the fixture's portal gives prepared
    // answers instead of disk contents.
    RecordingIndex index;
    QVERIFY(!index.isFileCached(path));
    QCOMPARE(index.getCachedFileContent(path), QStringList());
    QVERIFY(index.readAndCacheFile(path));
    QVERIFY(index.isFileCached(path));
    // The text is split at the newlines, so the one at the end yields a third, empty line.
    QCOMPARE(index.getCachedFileContent(path), (QStringList {"x", "y", ""}));
    // Served from the cache once read.
    QFile::remove(path);
    // The file is gone from the disk, so success can only come from the cache.
    QVERIFY(index.readAndCacheFile(path));
    QCOMPARE(index.getCachedFileContent(path).size(), 3);

    const QString missing = mDir->filePath("missing.txt");
    QVERIFY(!index.readAndCacheFile(missing));
    // Asked twice, because a failed read must neither succeed later nor leave an entry behind.
    QVERIFY(!index.readAndCacheFile(missing));
    QVERIFY(!index.isFileCached(missing));
}

// The class with Q_OBJECT is declared in this source file, so its moc output has to be included
// here, after the class.
QTEST_MAIN(tst_IndexSession)
#include "tst_indexsession.moc"
