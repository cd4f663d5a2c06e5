/*
 * Exercises an index that maps the file paths a debugger reports to local files, sorts files into
 * internal and external, keeps a tree of files and symbols, and feeds completers. A test builds an
 * index, adds path pairs, debug file names or tags, and compares the answers with written-out
 * values or with a second way of reaching them. Before a test runs, a fresh temporary directory
 * and a configuration inside it are set up; the directory mode set on that configuration must be
 * in place before the index works out its directories. Later tests call the index's receiving
 * slots directly, in the order names, merged words, tags, to stand in for a finished load.
 */
#include "common/config/kivconfig.h"
#include "common/projectfiles/projectfileslookups.h"
#include "common/projectfiles/projectfilesindex.h"
#include "common/projectfiles/projectfilesnode.h"
#include "common/protocol/exception.h"
#include "common/utils/version.h"
#include "indexfixture.h"
#include "testing/fakeportal.h"

#include <QAbstractItemModelTester>
#include <QCompleter>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

// Answers existence from the local file system and counts the questions.
class CountingPortal : public FakePortal
{
public:
    // Runs cleanupObjects() whether or not createServices() was called;
    // cachesOnlyNeverAsksThePortal() leaves that call out and needs the two counting overrides
    // alone.
    ~CountingPortal() override { cleanupObjects(); }
    void createServices() { initObjectsExcludingSessionLaunch(); }
    bool fileExists(const QString &filename) override
    {
        // Counted before the answer is worked out, so a question about a file that does not exist
        // is counted too. A count of 0 therefore shows that the portal was not asked.
        ++existsCalls;
        return QFileInfo::exists(filename);
    }
    RemoteFileInfo getFileInfo(const QString &filename) override
    {
        ++infoCalls;
        // Name, absolute path and parent directory are filled in; the other fields keep their
        // defaults, so a test that reads more of them has to set them here first.
        RemoteFileInfo info;
        const QFileInfo local(filename);
        info.fileName = local.fileName();
        info.absoluteFilePath = local.absoluteFilePath();
        info.absolutePath = local.absolutePath();
        return info;
    }
    int existsCalls = 0;
    int infoCalls = 0;
};

// An index whose configuration holds a mode no release knows.
class UnknownModeIndex : public ProjectFilesIndex
{
protected:
    // The override goes around the configuration, whose tests use modes 0 to 3, and so reaches the
    // branch for a value outside that range.
    int internalDirsMode() const override { return 7; }
};

// Takes ownership of the caught exception and deletes it on return, so the pointer is dead
// afterwards. Anything else a test wants from it, such as its trace number, has to be read before
// this call.
QString exceptionText(Exception *e)
{
    std::unique_ptr<Exception> owned(e);
    return e->getMessages().join(QLatin1Char('\n'));
}

// Gives the names in the node's own directory order, so comparing the list checks order as well as
// content. Files and flat groups are not among them: dirCount() counts directories, as
// chainsCollapse() shows, where the group has one directory and also the children Headers and
// Sources.
QStringList dirNames(const ProjectFilesNode *node)
{
    QStringList names;
    for (int i = 0; i < node->dirCount(); ++i)
        names << node->dirAt(i)->mName;
    return names;
}

// Without a second name this is the top group, which holds the directory tree; with one it is a
// flat group below it, such as Sources. The top group has to exist when a flat one is asked for,
// as the first result is followed straight away. The pointer belongs to the index and has to be
// fetched again after a rebuild.
const ProjectFilesNode *group(const ProjectFilesIndex &index, const char *top, const char *flat = nullptr)
{
    const ProjectFilesNode *node = index.getTreeRoot()->child(QLatin1String(top));
    return flat ? node->child(QLatin1String(flat)) : node;
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the table for the slot of
// the same name, which then runs once per row, with init() and cleanup() around each run, so rows
// share no files or settings.
class tst_ProjectFilesIndex : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void pathPairs();
    void bareFileNames();
    void cachesOnlyNeverAsksThePortal();
    void existingPathFoundAndAdded();
    void refusedLocalFiles_data();
    void refusedLocalFiles();
    void removeAdditionalFileDropsEveryMapping();
    void manualSourceDirs();
    void clearModes();
    void clearUnknownModeOnlyEmptiesTrees();
    void entryPoints();

    void autofillModes_data();
    void autofillModes();
    void unknownModeWarns();
    void suiteFilesMakeNoDirectories();
    void debugFilesThatAddNothing();
    void internalFiles_data();
    void internalFiles();
    void lookupsKeepTheirMoment();
    void includePaths();
    void tagsFileName();

    void chainsCollapse();
    void handAddedFileHasTwoNodes();
    void handAddedFileKeepsItsDebuggerPath();
    void debugInfoModeHidesSearchOnlyFiles();
    void unknownInclusionModeStillEndsTheChange();
    void symbolsInTree();
    void symbolsAsAddedOneByOne_data();
    void symbolsAsAddedOneByOne();
    void largeTreeRebuilt();
    void symbolsReachTheirFiles_data();
    void symbolsReachTheirFiles();

    void findFirstExactFunction_data();
    void findFirstExactFunction();
    void findLineForFunction();
    void findFunctionsDropsQualifiers();
    void findFilesOrFunctions();
    void findFunctionsIgnoresCase_data();
    void findFunctionsIgnoresCase();
    void completers();
    void completionsFromSortedNames_data();
    void completionsFromSortedNames();
    void sortedNamesStandOnlyForTheirLoad();
    void mergedCompletionsStandOnlyForTheirFileWords();

private:
    // A plain pointer to what mOwnedDir holds, valid from init() to cleanup(). The unique_ptr
    // alone deletes the directory.
    QTemporaryDir *mDir = nullptr;
    std::unique_ptr<QTemporaryDir> mOwnedDir;
    // No test hands this to an index, yet a mode set on it changes what an index answers. It
    // therefore has to exist before an index is built and outlive it, which holds because the
    // tests keep their indexes as locals.
    std::unique_ptr<KIVConfig> mConfig;
    QString file(const QString &relative);
};

void tst_ProjectFilesIndex::init()
{
    // A new directory per run keeps files made by one test from being found by the next. The
    // validity check stops the run before paths are built from a directory that could not be
    // created.
    mOwnedDir = std::make_unique<QTemporaryDir>();
    QVERIFY(mOwnedDir->isValid());
    mDir = mOwnedDir.get();
    mConfig = std::make_unique<KIVConfig>(mDir->filePath("system"), mDir->filePath("user"));
    // A common starting point. Tests whose result depends on the mode set their own value before
    // they build the index.
    mConfig->setInternalDirsMode(KIVConfig::InternalDirsAuto);
}

void tst_ProjectFilesIndex::cleanup()
{
    // The configuration goes first because its two paths lie inside the temporary directory, which
    // is removed from disk with mOwnedDir.
    mConfig.reset();
    mOwnedDir.reset();
}

// Creates the file with its parent directories, since several tests need paths that exist on disk.
// The path comes back as it was put together, not cleaned: "src/./real.c" keeps its dot, which is
// why existingPathFoundAndAdded() cleans it before comparing.
QString tst_ProjectFilesIndex::file(const QString &relative)
{
    const QString path = mDir->filePath(relative);
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write("int x;\n");
    return path;
}

// Covers the rules for adding pairs: the first local path given for a debugger path stays, the
// local path is stored cleaned ("/home//a.c" becomes "/home/a.c"), and a pair with an empty side
// is refused without leaving a trace in the list of local paths.
void tst_ProjectFilesIndex::pathPairs()
{
    ProjectFilesIndex index;
    QSignalSpy changed(&index, &ProjectFilesIndex::filesChanged);
    QVERIFY(index.addLocalFiles({"/build/a.c"}, {"/home//a.c"}));
    QVERIFY(!index.addLocalFileImpl("/build/a.c", "/home/other.c"));
    QCOMPARE(index.getLocalPath("/build/a.c"), QStringLiteral("/home/a.c"));
    // The result is false because the local file is already listed, but the new debugger path is
    // still recorded, as the next line shows. False here does not mean that nothing changed. The
    // way back from the local path keeps naming the first debugger path, "/build/a.c".
    QVERIFY(!index.addLocalFileImpl("/other/a.c", "/home/a.c"));
    QCOMPARE(index.getLocalPath("/other/a.c"), QStringLiteral("/home/a.c"));
    QCOMPARE(index.getCanonicalDebuggerPathFromLocalPath("/home/a.c"), QStringLiteral("/build/a.c"));
    QVERIFY(!index.addLocalFileImpl(QString(), "/home/b.c"));
    QVERIFY(!index.addLocalFileImpl("/b.c", QString()));
    QCOMPARE(index.getLocalPaths(), QStringList {"/home/a.c"});
    // Has to come before anything that runs the event loop. Were the signal sent directly from the
    // adding call, the spy would already hold an entry here; the wait below then lets the queued
    // announcement arrive.
    QVERIFY(changed.isEmpty()); // announced from the event loop
    QTRY_VERIFY_WITH_TIMEOUT(!changed.isEmpty(), 5000);
    // This path has no mapping, so what is displayed is the path itself, cleaned of its "./" part.
    QCOMPARE(index.getDisplayPath("/x/./y.c", ProjectFilesIndex::CachesOnly),
             QStringLiteral("/x/y.c"));
}

// Two files share a name, so a bare name is ambiguous and goes to the pair added first: "util.c"
// gives the one under /build/one. A full path still reaches the second file, doubled slashes are
// cleaned before the lookup, and an unknown name comes back unchanged.
void tst_ProjectFilesIndex::bareFileNames()
{
    ProjectFilesIndex index;
    index.addLocalFiles({"/build/one/util.c", "/build/two/util.c"}, {"/src/1/util.c", "/src/2/util.c"});
    QCOMPARE(index.getCanonicalDebuggerPath("util.c"), QStringLiteral("/build/one/util.c"));
    QCOMPARE(index.getLocalPath("util.c"), QStringLiteral("/src/1/util.c"));
    QCOMPARE(index.getCanonicalDebuggerPath("/build/two/util.c"), QStringLiteral("/build/two/util.c"));
    QCOMPARE(index.getCanonicalDebuggerPath("/build/one//util.c"), QStringLiteral("/build/one/util.c"));
    QCOMPARE(index.getCanonicalDebuggerPath("nothere.c"), QStringLiteral("nothere.c"));
}

void tst_ProjectFilesIndex::cachesOnlyNeverAsksThePortal()
{
    CountingPortal portal;
    // Declared after the portal, so it is destroyed before it, and the portal is still alive when
    // the scope ends.
    PortalScope scope(&portal);
    ProjectFilesIndex index;
    // The file really exists. If CachesOnly let a question through, the lookup would return this
    // path instead of an empty string, and the count would no longer be 0.
    const QString path = file("real.c");
    QCOMPARE(index.getLocalPath(path, ProjectFilesIndex::AddIfFound, ProjectFilesIndex::CachesOnly),
             QString());
    QCOMPARE(index.getLocalPath("rel.c", ProjectFilesIndex::DoNotAdd, ProjectFilesIndex::CachesOnly),
             QString());
    QCOMPARE(portal.existsCalls, 0);
    // The same lookup with SearchFilesystem finds the file at the cost of exactly one question,
    // which also proves that the counter works and that the 0 above means something.
    QCOMPARE(index.getLocalPath(path, ProjectFilesIndex::DoNotAdd,
                                ProjectFilesIndex::SearchFilesystem),
             path);
    QCOMPARE(portal.existsCalls, 1);
}

void tst_ProjectFilesIndex::existingPathFoundAndAdded()
{
    ProjectFilesIndex index;
    // Two spellings of one file: the expected answer is the cleaned one, while the lookups below
    // pass the one with "/./" in it.
    const QString path = QDir::cleanPath(file("src/./real.c"));
    const QString messy = mDir->path() + "/src/./real.c";
    // Added only once the debug information names files.
    QCOMPARE(index.getLocalPath(messy, ProjectFilesIndex::AddIfFound,
                                ProjectFilesIndex::SearchFilesystem),
             path);
    // The first lookup found the file although AddIfFound left the index empty, as no debug files
    // were known yet. Once addDebugFiles() has supplied one, the same call returns the same path
    // and also records it, in its cleaned form.
    QVERIFY(index.getLocalPaths().isEmpty());
    index.addDebugFiles({messy});
    QCOMPARE(index.getLocalPath(messy, ProjectFilesIndex::AddIfFound,
                                ProjectFilesIndex::SearchFilesystem),
             path);
    QCOMPARE(index.getLocalPaths(), QStringList {path});
}

// The two rows differ in which check refuses the path: the first fails for being relative, before
// existence could matter, and the second is absolute but names nothing on disk.
void tst_ProjectFilesIndex::refusedLocalFiles_data()
{
    QTest::addColumn<QString>("localPath");
    QTest::addColumn<QString>("message");
    QTest::newRow("relative") << "src/a.c"
                              << "Unable to add file to the index: src/a.c is not an absolute file name";
    QTest::newRow("missing") << "/nonexistent/a.c"
                             << "Unable to add file to the index: /nonexistent/a.c does not exist on the filesystem";
}

void tst_ProjectFilesIndex::refusedLocalFiles()
{
    QFETCH(QString, localPath);
    QFETCH(QString, message);
    ProjectFilesIndex index;
    try {
        // addLocalFile() checks its path and throws, while addLocalFiles() is given made-up paths
        // such as "/s/a.c" elsewhere in these tests and takes them. The same message is expected
        // from addAdditionalLocalFile() below, for both rows.
        index.addLocalFile("/build/a.c", localPath);
        QFAIL("not refused");
    } catch (Exception *e) {
        // The number is read before exceptionText(), which deletes the exception.
        QCOMPARE(e->getTraceAsNum(), 5079);
        QCOMPARE(exceptionText(e), message);
    }
    try {
        index.addAdditionalLocalFile("/build/a.c", localPath, ProjectFilesIndex::Internal);
        QFAIL("not refused");
    } catch (Exception *e) {
        QCOMPARE(exceptionText(e), message);
    }
    // Neither refused call may leave half a mapping behind.
    QVERIFY(index.getLocalPaths().isEmpty());
}

void tst_ProjectFilesIndex::removeAdditionalFileDropsEveryMapping()
{
    ProjectFilesIndex index;
    const QString path = file("extra/e.c");
    index.addAdditionalLocalFile(path, path, ProjectFilesIndex::External);
    // Gives the same local file a second debugger path, so the removal has two full paths and the
    // bare name "e.c" to forget. Dropping just the pair it was added with would leave "/build/e.c"
    // pointing to a file no longer listed.
    index.addLocalFileImpl("/build/e.c", path);
    QCOMPARE(index.getLocalPath("/build/e.c"), path);
    // Created after the additions, so a save request recorded here comes from the removal and not
    // from adding the file.
    QSignalSpy saved(&index, &ProjectFilesIndex::autoSaveSession);
    index.removeAdditionalLocalFile(path);
    QVERIFY(!saved.isEmpty());
    QCOMPARE(index.getLocalPath("/build/e.c"), QString());
    QCOMPARE(index.getLocalPath(path), QString());
    QCOMPARE(index.getLocalPath("e.c"), QString());
    QVERIFY(index.getLocalPaths().isEmpty());
    QVERIFY(index.getAdditionalLocalFiles().isEmpty());
    QVERIFY(index.findFilesOrFunctions("e.c").isEmpty());
}

void tst_ProjectFilesIndex::manualSourceDirs()
{
    // The second argument supplies the manual directories from the start. Setting the same list
    // again changes nothing: the call returns false and the index is not cleared, which spares a
    // needless loss of its contents.
    ProjectFilesIndex index(nullptr, {"/cmd"});
    QCOMPARE(index.getManualSourceDirs(), QStringList {"/cmd"});
    QSignalSpy cleared(&index, &ProjectFilesIndex::cleared);
    QVERIFY(!index.setManualSourceDirs({"/cmd"}, true));
    QVERIFY(cleared.isEmpty());
    // "/a/" loses its slash and then equals the later "/a", so three names become two, in order of
    // first appearance. A real change returns true and clears the index once.
    QVERIFY(index.setManualSourceDirs({"/a/", "/b", "/a"}, false));
    QCOMPARE(cleared.size(), 1);
    QCOMPARE(index.getManualSourceDirs(), (QStringList {"/a", "/b"}));
    QCOMPARE(index.getSourceDirs(), (QStringList {"/a", "/b"}));
    // Directories added this way are cleaned in the same manner and follow the manual ones in
    // getSourceDirs().
    index.addSourceDirectory("/c/");
    QCOMPARE(index.getSourceDirs(), (QStringList {"/a", "/b", "/c"}));
}

// The modes are tried from the narrowest to the widest, because each check relies on what the step
// before it left in place: ClearFiles keeps the debug file list, ClearDebugInfo drops that but
// keeps the source directories, and ClearAll drops those too.
void tst_ProjectFilesIndex::clearModes()
{
    ProjectFilesIndex index;
    index.setManualSourceDirs({"/s"}, false);
    index.addDebugFiles({"/build/a.c"});
    index.addLocalFiles({"/build/a.c"}, {"/s/a.c"});
    index.clear(ProjectFilesIndex::ClearFiles);
    QVERIFY(index.getLocalPaths().isEmpty());
    QVERIFY(index.hasDebugFileList());
    index.clear(ProjectFilesIndex::ClearDebugInfo);
    QVERIFY(!index.hasDebugFileList());
    QCOMPARE(index.getSourceDirs(), QStringList {"/s"});
    index.clear(ProjectFilesIndex::ClearAll);
    QVERIFY(index.getSourceDirs().isEmpty());
    QVERIFY(index.getManualSourceDirs().isEmpty());
}

void tst_ProjectFilesIndex::clearUnknownModeOnlyEmptiesTrees()
{
    ProjectFilesIndex index;
    index.addLocalFiles({"/build/a.c"}, {"/s/a.c"});
    // Shows that the tree had nodes beforehand; without this the empty result after clear() would
    // prove nothing.
    QVERIFY(!index.getNodesForFile("/build/a.c").isEmpty());
    QSignalSpy begin(&index, &ProjectFilesIndex::beginChangingTreeModel);
    QSignalSpy end(&index, &ProjectFilesIndex::endChangingTreeModel);
    QSignalSpy cleared(&index, &ProjectFilesIndex::cleared);
    // A value outside the named modes still empties the trees and sends each of the three signals
    // once, but matches no mode's own data. The path pair therefore survives, and only the nodes
    // are gone.
    index.clear(ProjectFilesIndex::ClearMode(9));
    QCOMPARE(begin.size(), 1);
    QCOMPARE(end.size(), 1);
    QCOMPARE(cleared.size(), 1);
    QVERIFY(index.getNodesForFile("/build/a.c").isEmpty());
    QCOMPARE(index.getLocalPaths(), QStringList {"/s/a.c"});
}

void tst_ProjectFilesIndex::entryPoints()
{
    ProjectFilesIndex index;
    index.addLocalFiles({"/build/main.c"}, {"/s/main.c"});
    // The full path and the bare name both lead to "/s/main.c", which is listed once. "/none.c"
    // has no local file and keeps a place as an empty string, so callers have to expect empty
    // entries in the result.
    index.setEntryPointFiles({"/build/main.c", "main.c", "/none.c"});
    QCOMPARE(index.getLocalEntryPointFilePaths(), (QStringList {"/s/main.c", QString()}));
}

void tst_ProjectFilesIndex::autofillModes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("withTarget");
    QTest::addColumn<QStringList>("internal"); // relative to the test directory
    // The directories of the three added files together with their parents up to the test
    // directory, written as "" here. "w" and "w/x" hold no file themselves and count as parents of
    // w/x/app/src/main.c.
    const QStringList every {"", "w", "w/x", "w/x/app", "w/x/app/src", "lib"};
    // The target's directory, then up to two levels above its parent.
    const QStringList near {"w/x/app", "w/x/app/src"};
    // The target is w/x/app/src/bin/deep/prog, so its directory is deep and the parent is bin; two
    // levels above that come src and app. Neither deep nor bin holds an added source file, so the
    // expected set is app and src, while lib and the test directory itself lie out of reach.
    // Without a target, mode 2 gives the same set as mode 0 and mode 3 gives nothing.
    QTest::newRow("0: every directory") << 0 << true << every;
    QTest::newRow("1: none") << 1 << true << QStringList();
    QTest::newRow("2: near the target") << 2 << true << near;
    QTest::newRow("2: falls back to every directory") << 2 << false << every;
    QTest::newRow("3: near the target") << 3 << true << near;
    QTest::newRow("3: no fallback") << 3 << false << QStringList();
}

void tst_ProjectFilesIndex::autofillModes()
{
    QFETCH(int, mode);
    QFETCH(bool, withTarget);
    QFETCH(QStringList, internal);
    mConfig->setInternalDirsMode(KIVConfig::InternalDirsAutofillMode(mode));
    ProjectFilesIndex index;
    const QString main = file("w/x/app/src/main.c");
    const QString lib = file("lib/lib.c");
    const QString top = file("top.c");
    // The target has to be known when addDebugFiles() works out the directories below, since modes
    // 2 and 3 measure their distance from it.
    if (withTarget)
        index.addTarget(file("w/x/app/src/bin/deep/prog"));
    index.addLocalFiles({main, lib, top}, {main, lib, top});
    index.addDebugFiles({main, lib, top});
    QSet<QString> expected;
    for (const QString &dir : internal)
        expected << QDir::cleanPath(mDir->filePath(dir));
    // Parents above the test directory are listed in modes 0 and 2's fallback.
    QSet<QString> got;
    // Parents such as the system's temporary directory vary from one machine to another, so the
    // comparison is limited to directories inside the test directory. A set is used because the
    // order is of no concern here.
    for (const QString &dir : index.getInternalDirs()) {
        if (dir.startsWith(mDir->path()))
            got << dir;
    }
    QCOMPARE(got, expected);
    // In mode 0 a file counts as internal whatever the list says, as the first row of
    // internalFiles_data() also expects. In the other modes the file's own directory has to be
    // listed.
    QCOMPARE(index.isInternalFile(lib), expected.contains(QFileInfo(lib).path()) || mode == 0);
}

void tst_ProjectFilesIndex::unknownModeWarns()
{
    UnknownModeIndex index;
    const QString lib = file("lib/lib.c");
    // Has to be announced before the call that warns. Qt Test also fails the run if the expected
    // message does not arrive, so this line is itself a check. After the warning the directories
    // are still filled in, lib among them.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Unhandled internalDirsMode: 7"));
    index.addDebugFiles({lib});
    QVERIFY(index.getInternalDirs().contains(QFileInfo(lib).path()));
}

void tst_ProjectFilesIndex::suiteFilesMakeNoDirectories()
{
    mConfig->setInternalDirsMode(KIVConfig::InternalDirsAll);
    ProjectFilesIndex index;
    // Three kinds of file that must not produce a directory, even in the mode that takes
    // everything: one recognised by its name's "liblum-" start, one below the product's source
    // directory, and one with a relative path.
    const QString own = QString::fromUtf8(Version::PRODUCT_SOURCE_DIR) + "/common/x.c";
    index.addDebugFiles({"/opt/lib/liblum-wrap.c", own, "relative/r.c"});
    QVERIFY(index.getInternalDirs().isEmpty());
    QCOMPARE(index.getInternalDirsRoot()->dirCount(), 0);
    // The start of the file name decides, not the directory: "liblum-x.so" matches and "lum-x.so"
    // does not.
    QVERIFY(index.isZorvaneFileOrDirectory("/any/liblum-x.so"));
    QVERIFY(!index.isZorvaneFileOrDirectory("/any/lum-x.so"));
}

void tst_ProjectFilesIndex::debugFilesThatAddNothing()
{
    mConfig->setInternalDirsMode(KIVConfig::InternalDirsAutoNone);
    ProjectFilesIndex index;
    const QString main = file("app/main.c");
    index.addDebugFiles({main});
    // No target is known yet and this mode has no fallback, so the file is remembered without
    // yielding a directory.
    QVERIFY(index.getInternalDirs().isEmpty());
    index.addTarget(file("app/prog"));
    QSignalSpy changed(&index, &ProjectFilesIndex::internalDirsChanged);
    // An empty list still makes the index work out its directories again. With the target now
    // known, the file added earlier brings in the app directory, so callers may use an empty call
    // to apply a new target.
    index.addDebugFiles({});
    QVERIFY(index.getInternalDirs().contains(QFileInfo(main).path()));
    QCOMPARE(changed.size(), 1);
    index.addDebugFiles({});
    QCOMPARE(changed.size(), 1); // the same result is not announced again
}

// The directory test compares the file's own directory with the list: "/app" covers "/app/x.c" but
// not "/app/sub/x.c", whose directory is "/app/sub". A relative "app/x.c" matches nothing. Mode 0
// skips the test altogether, and a bare "x.py" is internal although its directory part is empty.
void tst_ProjectFilesIndex::internalFiles_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("internal");
    QTest::newRow("mode 0, anything") << 0 << "/elsewhere/x.c" << true;
    QTest::newRow("python, empty directory") << 1 << "x.py" << true;
    QTest::newRow("relative") << 2 << "app/x.c" << false;
    QTest::newRow("empty") << 2 << "" << false;
    QTest::newRow("application directory") << 2 << "/app/x.c" << true;
    QTest::newRow("subdirectory not covered") << 2 << "/app/sub/x.c" << false;
}

void tst_ProjectFilesIndex::internalFiles()
{
    QFETCH(int, mode);
    QFETCH(QString, path);
    QFETCH(bool, internal);
    // The directories are set up under one fixed mode, so rows start from the same list. The mode
    // under test is switched in afterwards, and isInternalFile() goes by the configuration as it
    // is when asked.
    mConfig->setInternalDirsMode(KIVConfig::InternalDirsAutoNone);
    ProjectFilesIndex index;
    index.setManualSourceDirs({"/app"}, false);
    mConfig->setInternalDirsMode(KIVConfig::InternalDirsAutofillMode(mode));
    QCOMPARE(index.isInternalFile(path), internal);
}

void tst_ProjectFilesIndex::lookupsKeepTheirMoment()
{
    // Answers taken from the index are those it gave then, and stay so
    // while it changes: a call tree built on a worker asks them.
    mConfig->setInternalDirsMode(KIVConfig::InternalDirsAutoNone);
    ProjectFilesIndex index;
    index.setManualSourceDirs({"/app"}, false);
    index.addLocalFiles({"/build/a.c"}, {"/app/a.c"});
    // Mixes full paths, bare names, an uncleaned path, paths not indexed until later and an empty
    // one, so both the first answers and the changed ones cover hits and misses.
    const QStringList paths {"/build/a.c", "a.c", "/build//a.c", "/late/b.c", "b.c",
                             "/app/a.c", "/lib/c.c", "lib/c.c", "x.py", ""};
    // Turns the two answers for each path into one line of text, so a failed comparison names the
    // path. A null local path is written as "null", since an equal comparison of strings would not
    // tell it from an empty one.
    const auto answers = [&paths](const auto &localPath, const auto &internal) {
        QStringList all;
        for (const QString &path : paths) {
            const QString local = localPath(path);
            all.append(path + QLatin1String(" -> ") + (local.isNull() ? "null" : local)
                       + (internal(path) ? " in" : " out"));
        }
        return all;
    };
    const auto ofIndex = [&] {
        return answers(
            [&](const QString &path) {
                return index.getLocalPath(path, ProjectFilesIndex::DoNotAdd,
                                          ProjectFilesIndex::CachesOnly);
            },
            [&](const QString &path) { return index.isInternalFile(path); });
    };
    const auto ofLookups = [&](const ProjectFilesLookups &lookups) {
        return answers([&](const QString &path) { return lookups.localPath(path); },
                       [&](const QString &path) { return lookups.isInternalFile(path); });
    };

    // Taken before the changes below. The answers of the index at this moment are stored as text,
    // independent of later changes.
    const ProjectFilesLookups taken = index.lookups();
    const QStringList then = ofIndex();
    QCOMPARE(ofLookups(taken), then);
    // Changes both kinds of answer: "/late/b.c" gains a local path, and the list of internal
    // directories is set anew.
    index.addLocalFiles({"/late/b.c"}, {"/lib/b.c"});
    index.setInternalDirs({"/lib"});
    const QStringList now = ofIndex();
    // Makes sure the change was visible in the index. If both lists were equal, the next
    // comparison could pass even for lookups that follow the live index.
    QVERIFY(now != then);
    QCOMPARE(ofLookups(taken), then);
    QCOMPARE(ofLookups(index.lookups()), now);
}

void tst_ProjectFilesIndex::includePaths()
{
    mConfig->setInternalDirsMode(KIVConfig::InternalDirsAutoNone);
    ProjectFilesIndex index;
    index.setManualSourceDirs({"/app"}, false);
    // Two of the files share "/app", which is listed once. "/inc" is not an internal directory and
    // so appears among the full set of include paths but not among the internal ones. That set is
    // sorted before comparing, as the test does not depend on its order.
    index.addLocalFiles({"/b/a.c", "/b/b.h", "/b/c.c"}, {"/app/a.c", "/inc/b.h", "/app/c.c"});
    QCOMPARE(index.getInternalIncludePaths(), QStringList {"/app"});
    QStringList all = index.getAllIncludePaths();
    all.sort();
    QCOMPARE(all, (QStringList {"/app", "/inc"}));
}

void tst_ProjectFilesIndex::tagsFileName()
{
    CountingPortal portal;
    portal.createServices();
    PortalScope scope(&portal);
    ProjectFilesIndex index;
    QCOMPARE(index.getTagsFileName(), QString());
    // Without a target there is no name to build, and the portal must not be troubled for one; the
    // sum is 0 only if neither counter moved.
    QCOMPARE(portal.infoCalls + portal.calls().size(), 0);
    const QString target = file("bin/prog");
    index.addTarget(target);
    portal.answer("ensureConfigDirectorySubdir", mDir->filePath("config/tags"));
    // The name joins the program's file name, a dash and the hash of its full path, with seed 0
    // and in base 36. Two programs called prog in different directories thus get different names,
    // and the fixed seed keeps the result the same when asked again.
    const QString expected = mDir->filePath("config/tags/prog-")
            + QString::number(qHash(target, 0), 36);
    QCOMPARE(index.getTagsFileName(), expected);
    QCOMPARE(index.getTagsFileName(), expected);
}

void tst_ProjectFilesIndex::chainsCollapse()
{
    mConfig->setInternalDirsMode(KIVConfig::InternalDirsAll);
    ProjectFilesIndex index;
    index.addLocalFiles({"/home/user/src/a.c", "/home/user/src/b.c"},
                        {"/home/user/src/a.c", "/home/user/src/b.c"});
    // /home and /home/user each contain a single directory and no file, so they are folded into
    // one node named "/home/user/src". Its two children are the files.
    const ProjectFilesNode *app = group(index, "Application Code");
    QCOMPARE(dirNames(app), QStringList {"/home/user/src"});
    QCOMPARE(app->dirAt(0)->childCount(), 2);
    QCOMPARE(app->childKeys(), (QList<QString> {"Headers", "Sources"}));

    // A file directly in /home/user ends the chain there: the node becomes "/home/user" with src
    // below it. The app pointer stays in use, so adding files has to keep the group node itself,
    // while the flat Sources group now counts all three files.
    index.addLocalFiles({"/home/user/c.c"}, {"/home/user/c.c"});
    QCOMPARE(dirNames(app), QStringList {"/home/user"});
    QCOMPARE(dirNames(app->dirAt(0)), QStringList {"src"});
    QCOMPARE(group(index, "Application Code", "Sources")->childCount(), 3);
}

void tst_ProjectFilesIndex::handAddedFileHasTwoNodes()
{
    ProjectFilesIndex index;
    const QString path = file("own/x.h");
    index.addAdditionalLocalFile(path, path, ProjectFilesIndex::External);
    const QList<ProjectFilesNode *> nodes = index.getNodesForFile(path);
    // A file appears once in the directory tree and once in a flat group such as Headers, so code
    // that updates a file's nodes has to handle both.
    QCOMPARE(nodes.size(), 2);
    for (const ProjectFilesNode *node : nodes) {
        QCOMPARE(node->mType, ProjectFilesNode::File);
        QCOMPARE(node->mAbsolutePath, path);
    }
    QVERIFY(index.getNodesForFile("/no/such.c").isEmpty());
}

void tst_ProjectFilesIndex::handAddedFileKeepsItsDebuggerPath()
{
    ProjectFilesIndex index;
    // In this mode files the debug information does not name are left out of the tree, but a file
    // added by hand is shown all the same, although no debug file list was given here.
    index.setInclusionMode(ProjectFilesIndex::DebugInfoFiles);
    const QString local = file("own/hello.c");
    const QString debugPath = QStringLiteral("/home/user/examples/hello.c");
    index.addAdditionalLocalFile(debugPath, local, ProjectFilesIndex::Internal);
    // Named by the path the session reports, as an editor of the file is:
    // a click on it finds that editor rather than opening a second one.
    const QList<ProjectFilesNode *> nodes = index.getNodesForFile(debugPath);
    QCOMPARE(nodes.size(), 2);
    for (const ProjectFilesNode *node : nodes) {
        QCOMPARE(node->mCanonicalDebuggerPath, debugPath);
        QCOMPARE(node->mAbsolutePath, local);
        QVERIFY(node->mHasLocalFile);
    }
    // Nodes are looked up by debugger path. Where that differs from the local path, the local one
    // finds nothing.
    QVERIFY(index.getNodesForFile(local).isEmpty());
}

void tst_ProjectFilesIndex::debugInfoModeHidesSearchOnlyFiles()
{
    ProjectFilesIndex index;
    index.setInclusionMode(ProjectFilesIndex::DebugInfoFiles);
    // Three cases side by side: a.c is named by the debug information and has a local file,
    // "<built-in>" is no file and gets no node, and the relative header has no local file. found.c
    // below has a local path but is missing from this list, so this mode hides it.
    index.addDebugFiles({"/build/a.c", "<built-in>", "rel/r.h"});
    index.addLocalFiles({"/build/a.c", "/build/found.c"}, {"/s/a.c", "/s/found.c"});
    QCOMPARE(index.getNodesForFile("/build/a.c").size(), 2);
    QVERIFY(index.getNodesForFile("/build/found.c").isEmpty());
    QVERIFY(index.getNodesForFile("<built-in>").isEmpty());
    // A file without a local path and with a relative directory: flat group only.
    const QList<ProjectFilesNode *> relative = index.getNodesForFile("rel/r.h");
    QCOMPARE(relative.size(), 1);
    QVERIFY(!relative.first()->mHasLocalFile);
    QCOMPARE(relative.first()->mParent->mName, QStringLiteral("Headers"));
}

void tst_ProjectFilesIndex::unknownInclusionModeStillEndsTheChange()
{
    ProjectFilesIndex index;
    // The cast makes a value that no branch handles, so the rebuild has to fail after it has
    // announced the change.
    index.setInclusionMode(ProjectFilesIndex::FileInclusionMode(5));
    QSignalSpy begin(&index, &ProjectFilesIndex::beginChangingTreeModel);
    QSignalSpy end(&index, &ProjectFilesIndex::endChangingTreeModel);
    try {
        index.rebuildTreeModel();
        QFAIL("not refused");
    } catch (Exception *e) {
        QCOMPARE(e->getTraceAsNum(), 5080);
        QCOMPARE(exceptionText(e), QStringLiteral("FileInclusionMode '5'' not known"));
    }
    // The end signal has to follow even when the rebuild throws; a view told of a beginning alone
    // would wait for an end that never comes.
    QCOMPARE(begin.size(), 1);
    QCOMPARE(end.size(), 1);
}

void tst_ProjectFilesIndex::symbolsInTree()
{
    ProjectFilesIndex index;
    index.addLocalFiles({"/build/a.c"}, {"/s/a.c"});
    TagsIndex tags;
    // Two entries with the same displayed text become one node, which takes the smaller line: 9
    // and 3 give 3. The tags of gone.c belong to a file the index does not hold and add nothing.
    tags["/s/a.c"].insert("main", entry("main", 9, IndexEntry::TypeFunction, "main() : int"));
    tags["/s/a.c"].insert("main", entry("main", 3, IndexEntry::TypeFunction, "main() : int"));
    tags["/s/gone.c"].insert("f", entry("f", 1));
    index.setTagsIndex(tags);
    for (const ProjectFilesNode *node : index.getNodesForFile("/build/a.c")) {
        QCOMPARE(node->childCount(), 1);
        QCOMPARE(node->childAt(0)->mName, QStringLiteral("main() : int"));
        QCOMPARE(node->childAt(0)->mLine, 3);
    }
}

void tst_ProjectFilesIndex::symbolsAsAddedOneByOne_data()
{
    // Entries as "name display line kind" (kind: f function, v variable);
    // entries of one name come out of the table newest first.
    QTest::addColumn<QStringList>("entries");
    // The node is identified by its displayed text, not its name, so the rows where different
    // names share the text "x" end in a single node. Which line and kind it takes depends on the
    // order of entries; the test derives the expected result from adding them one by one.
    QTest::newRow("one") << QStringList {"main main() 4 f"};
    QTest::newRow("smallest positive line") << QStringList {"a x 9 f", "b x 3 f", "c x 5 f"};
    QTest::newRow("zero then positive") << QStringList {"a x 0 f", "b x 7 f"};
    QTest::newRow("no positive keeps the first") << QStringList {"a x -1 f", "b x 0 f"};
    QTest::newRow("kind of the first") << QStringList {"a x 5 v", "b x 2 f"};
    QTest::newRow("same name, several texts")
        << QStringList {"m m(int) 3 f", "m m(char) 2 f", "m m(int) 1 f"};
    QTest::newRow("empty text") << QStringList {"a - 2 f", "b - 1 v", "c y 3 f"};
    QStringList many;
    // 60 entries share 17 texts, with lines from -2 to 8, so zero, negative and repeated lines
    // meet in the same nodes. For i = 1 the entry reads "n1 t1 5 f": 7 % 11 - 2 is 5, and 1 is no
    // multiple of 3, hence f.
    for (int i = 0; i < 60; ++i)
        many << QStringLiteral("n%1 t%2 %3 %4").arg(i).arg(i % 17).arg((i * 7) % 11 - 2).arg(i % 3 ? 'f' : 'v');
    QTest::newRow("many, repeated") << many;
}

void tst_ProjectFilesIndex::symbolsAsAddedOneByOne()
{
    QFETCH(QStringList, entries);
    ProjectFilesIndex index;
    index.addLocalFiles({"/build/a.c"}, {"/s/a.c"});
    TagsIndex tags;
    for (const QString &text : qAsConst(entries)) {
        const QStringList parts = text.split(QLatin1Char(' '));
        // "-" stands for an empty text, since splitting at spaces leaves no other way to write one
        // that is easy to read in the table.
        const QString display = parts.at(1) == QLatin1String("-") ? QString("") : parts.at(1);
        tags["/s/a.c"].insert(parts.at(0), entry(parts.at(0), parts.at(2).toInt(),
                                                 parts.at(3) == QLatin1String("v")
                                                     ? IndexEntry::TypeVariable
                                                     : IndexEntry::TypeFunction,
                                                 display));
    }
    index.setTagsIndex(tags);

    // The same entries added one at a time to a lone file node.
    MutableProjectFilesNode root(nullptr);
    MutableProjectFilesNode *expected = root.file("a.c", "/build/a.c", "/s/a.c", true);
    // Walks the entries in the table's own order, newest first for a shared name. The order
    // matters because the first entry of a text fixes the kind, and the line too where no entry
    // has a positive one.
    for (const IndexEntry &e : tags.value("/s/a.c"))
        expected->symbol(e.displayText, e.line, e.type);

    const QList<ProjectFilesNode *> nodes = index.getNodesForFile("/build/a.c");
    QCOMPARE(nodes.size(), 2);
    for (const ProjectFilesNode *node : nodes) {
        QCOMPARE(node->childCount(), expected->childCount());
        for (int i = 0; i < expected->childCount(); ++i) {
            const ProjectFilesNode *got = node->childAt(i);
            const ProjectFilesNode *want = expected->childAt(i);
            QCOMPARE(got->mName, want->mName);
            QCOMPARE(got->mLine, want->mLine);
            QCOMPARE(got->mSymbolType, want->mSymbolType);
            QCOMPARE(got->mType, ProjectFilesNode::Symbol);
            QCOMPARE(got->mParent, node);
            QCOMPARE(got->mAbsolutePath, QStringLiteral("/s/a.c"));
            QCOMPARE(got->canonicalDebuggerPath(), QStringLiteral("/build/a.c"));
            // Finding the same node by name shows that the lookup and the order by position agree,
            // and that no two children share a name.
            QCOMPARE(node->child(want->mName), got);
        }
    }
    // A symbol added later joins the file's symbols.
    index.addSymbolToTree("/build/a.c", "late", 1, IndexEntry::TypeVariable);
    // The node pointers taken earlier are still used here, so adding a symbol has to change the
    // existing nodes rather than replace them, in both places where the file appears.
    for (const ProjectFilesNode *node : nodes)
        QCOMPARE(node->childAt(node->childCount() - 1)->mName, QStringLiteral("late"));
    // A rebuild starts from the stored tags, which do not contain the late symbol, so the child
    // count falls back to the expected one. The nodes are fetched again because the rebuild
    // replaces them.
    index.rebuildTreeModel();
    QCOMPARE(index.getNodesForFile("/build/a.c").first()->childCount(), expected->childCount());
}

void tst_ProjectFilesIndex::largeTreeRebuilt()
{
    // Enough files for the old tree to be destroyed on a pool thread.
    mConfig->setInternalDirsMode(KIVConfig::InternalDirsAll);
    ProjectFilesIndex index;
    QStringList paths;
    // i % 40 spreads the files over 40 directories below /s. Every third one, beginning with 0, is
    // a header, which makes 1000 headers and 2000 sources out of 3000.
    for (int i = 0; i < 3000; ++i)
        paths << QStringLiteral("/s/d%1/f%2.%3").arg(i % 40).arg(i).arg(i % 3 ? "c" : "h");
    index.addLocalFiles(paths, paths);
    TagsIndex tags;
    for (const QString &path : qAsConst(paths)) {
        tags[path].insert("a", entry("a", 2));
        tags[path].insert("b", entry("b", 1, IndexEntry::TypeVariable));
    }
    // Each round replaces a full tree by a new one, so the groups and nodes are fetched anew
    // inside the loop; pointers from the previous round would refer to destroyed nodes.
    for (int round = 0; round < 3; ++round) {
        index.setTagsIndex(tags);
        const ProjectFilesNode *app = group(index, "Application Code");
        QCOMPARE(group(index, "Application Code", "Sources")->childCount(), 2000);
        QCOMPARE(group(index, "Application Code", "Headers")->childCount(), 1000);
        QCOMPARE(app->dirCount(), 1);
        QCOMPARE(app->dirAt(0)->mName, QStringLiteral("/s"));
        QCOMPARE(app->dirAt(0)->dirCount(), 40);
        const QList<ProjectFilesNode *> nodes = index.getNodesForFile(paths.at(7));
        QCOMPARE(nodes.size(), 2);
        for (const ProjectFilesNode *node : nodes) {
            QCOMPARE(node->childKeys(), (QList<QString> {"a", "b"}));
            QCOMPARE(node->childAt(1)->mSymbolType, IndexEntry::TypeVariable);
        }
    }
    // Lets work still running on the pool end before the test does, so that nothing of the old
    // trees is being destroyed while the next test starts.
    QThreadPool::globalInstance()->waitForDone();
}

void tst_ProjectFilesIndex::symbolsReachTheirFiles_data()
{
    // Local paths indexed (each under "/build" + path) and local paths with
    // tags; every tagged file has one symbol named after its path.
    QTest::addColumn<QStringList>("indexed");
    QTest::addColumn<QStringList>("tagged");
    // The rows vary how the two lists overlap and sort: tagged files that are not indexed before,
    // between and after those that are, capitals and non-ASCII letters that change the order, and
    // names that are prefixes of others. A mix-up in any of these would hand a file its
    // neighbour's symbols.
    QTest::newRow("every file tagged")
        << QStringList {"/s/a.c", "/s/b.c", "/s/c.c"} << QStringList {"/s/a.c", "/s/b.c", "/s/c.c"};
    QTest::newRow("tags of files not indexed")
        << QStringList {"/s/b.c", "/s/d.c"}
        << QStringList {"/s/a.c", "/s/b.c", "/s/c.c", "/s/d.c", "/s/e.c"};
    QTest::newRow("capitals first") << QStringList {"/s/a.c", "/s/B.c", "/s/Z.c", "/s/b.c"}
                                    << QStringList {"/s/b.c", "/s/Z.c", "/s/a.c", "/s/B.c"};
    QTest::newRow("non-ASCII") << QStringList {"/s/é.c", "/s/e.c", "/s/ß.c", "/s/z.c"}
                               << QStringList {"/s/ß.c", "/s/é.c", "/s/z.c"};
    QTest::newRow("prefixes") << QStringList {"/s/a.c", "/s/a.cc", "/s/a.c.h", "/s/a"}
                              << QStringList {"/s/a", "/s/a.c", "/s/a.c.h", "/s/a.cc"};
    QTest::newRow("files without tags")
        << QStringList {"/s/a.c", "/s/b.c", "/s/c.c"} << QStringList {"/s/b.c"};
    QTest::newRow("no tags") << QStringList {"/s/a.c"} << QStringList {};
}

void tst_ProjectFilesIndex::symbolsReachTheirFiles()
{
    QFETCH(QStringList, indexed);
    QFETCH(QStringList, tagged);
    ProjectFilesIndex index;
    QStringList debugPaths;
    for (const QString &path : qAsConst(indexed))
        debugPaths << QStringLiteral("/build") + path;
    index.addLocalFiles(debugPaths, indexed);
    TagsIndex tags;
    // The symbol's text contains its file's path, so a symbol that lands under the wrong file
    // shows up by name rather than merely as a wrong count.
    for (const QString &path : qAsConst(tagged))
        tags[path].insert(path.toLower(), entry(QStringLiteral("sym:") + path, 1));
    index.setTagsIndex(tags);
    for (int i = 0; i < indexed.size(); ++i) {
        const QList<ProjectFilesNode *> nodes = index.getNodesForFile(debugPaths.at(i));
        QCOMPARE(nodes.size(), 2);
        // An indexed file without tags must end with no children at all, not with those of another
        // file.
        const QList<QString> expected = tagged.contains(indexed.at(i))
                ? QList<QString> {QStringLiteral("sym:") + indexed.at(i)}
                : QList<QString>();
        for (const ProjectFilesNode *node : nodes)
            QCOMPARE(node->childKeys(), expected);
    }
}

void tst_ProjectFilesIndex::findFirstExactFunction_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("sensitive");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("line");
    QTest::newRow("insensitive takes the first file") << "SOLVE" << false << "/build/a.c" << 3;
    QTest::newRow("sensitive skips a file whose first entry differs")
        << "solve" << true << "/build/b.c" << 20;
    QTest::newRow("sensitive exact") << "Solve" << true << "/build/a.c" << 3;
    QTest::newRow("prefix is no match") << "sol" << false << "" << -1;
    QTest::newRow("empty") << "" << false << "" << -1;
}

void tst_ProjectFilesIndex::findFirstExactFunction()
{
    QFETCH(QString, name);
    QFETCH(bool, sensitive);
    QFETCH(QString, file);
    QFETCH(int, line);
    ProjectFilesIndex index;
    index.addLocalFiles({"/build/a.c", "/build/b.c"}, {"/s/a.c", "/s/b.c"});
    TagsIndex tags;
    tags["/s/a.c"].insert("solve", entry("solve", 7));
    tags["/s/a.c"].insert("solve", entry("Solve", 3)); // the most recent comes first
    tags["/s/b.c"].insert("solve", entry("solve", 20));
    index.setTagsIndex(tags);
    const Position found =
        index.findFirstExactFunction(name, sensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
    QCOMPARE(found.file.toString(), file);
    QCOMPARE(found.line, line);
}

void tst_ProjectFilesIndex::findLineForFunction()
{
    ProjectFilesIndex index;
    index.addLocalFiles({"/build/a.c"}, {"/s/a.c"});
    TagsIndex tags;
    // Both entries share the key "run" and differ in spelling, so the lookup by key has to be
    // followed by an exact comparison: "Run" gives 4, "run" gives 8 and "RUN" gives -1.
    tags["/s/a.c"].insert("run", entry("Run", 4));
    tags["/s/a.c"].insert("run", entry("run", 8));
    index.setTagsIndex(tags);
    QCOMPARE(index.findLineForFunction("Run", "/build/a.c"), 4);
    QCOMPARE(index.findLineForFunction("run", "/build/a.c"), 8);
    QCOMPARE(index.findLineForFunction("RUN", "/build/a.c"), -1);
    // The file has to be given by its debugger path; the local path is not translated and yields
    // -1.
    QCOMPARE(index.findLineForFunction("run", "/s/a.c"), -1);
}

void tst_ProjectFilesIndex::findFunctionsDropsQualifiers()
{
    ProjectFilesIndex index;
    index.addLocalFiles({"/build/a.cpp"}, {"/s/a.cpp"});
    TagsIndex tags;
    tags["/s/a.cpp"].insert("b::c", entry("B::c", 5, IndexEntry::TypeFunction, "B::c() : int"));
    index.setTagsIndex(tags);
    // "A::B::c" matches no symbol, so the leading "A::" is dropped and "B::c" is tried, which
    // does. The caller's expression is changed on the way and afterwards holds the pattern that
    // matched; a pattern without qualifiers and without a match stays as it was.
    QRegularExpression expression("A::B::c");
    const QList<Position> found = index.findFunctions(expression);
    QCOMPARE(expression.pattern(), QStringLiteral("B::c"));
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.first().function, QStringLiteral("B::c() : int"));
    QCOMPARE(found.first().file.toString(), QStringLiteral("/s/a.cpp"));
    QRegularExpression none("zzz");
    QVERIFY(index.findFunctions(none).isEmpty());
    QCOMPARE(none.pattern(), QStringLiteral("zzz"));
}

void tst_ProjectFilesIndex::findFilesOrFunctions()
{
    ProjectFilesIndex index;
    // The debug file list and the pairs below name main.c in two spellings that clean to the same
    // path, so it must be listed once. Two files and one function make three results.
    index.addDebugFiles({"/build/main.c"});
    index.addLocalFiles({"/build/./main.c", "/build/util.c"}, {"/s/main.c", "/s/util.c"});
    TagsIndex tags;
    tags["/s/util.c"].insert("helper", entry("helper", 2, IndexEntry::TypeFunction, "helper()"));
    index.setTagsIndex(tags);
    const QVector<IndexEntry> all = index.findFilesOrFunctions(QString());
    QCOMPARE(all.size(), 3);
    // Files come before functions, but the order between the files is left open, hence a set. File
    // entries carry line -1, as they stand for the whole file.
    QSet<QString> files {all.at(0).name, all.at(1).name};
    QCOMPARE(files, (QSet<QString> {"/build/main.c", "/build/util.c"}));
    QCOMPARE(all.at(0).type, IndexEntry::TypeFile);
    QCOMPARE(all.at(0).line, -1);
    // The file's canonical form: here the local path, which no debugger path names.
    QCOMPARE(all.at(2).name, QStringLiteral("/s/util.c"));
    QCOMPARE(all.at(2).displayText, QStringLiteral("helper()"));
    // The search text is matched without regard to case against both functions and files; a file's
    // displayed text is its bare name.
    QCOMPARE(index.findFilesOrFunctions("HELP").size(), 1);
    QCOMPARE(index.findFilesOrFunctions("MAIN").first().displayText, QStringLiteral("main.c"));
}

void tst_ProjectFilesIndex::findFunctionsIgnoresCase_data()
{
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("found");

    QTest::newRow("same case") << "helper()" << "help" << true;
    QTest::newRow("other case") << "Helper()" << "hELP" << true;
    QTest::newRow("at the end") << "a::Run()" << "RUN()" << true;
    // The needle is longer than the text, or runs past its end after a partial match as in the
    // "helpe" row, so a search must not read beyond the last character.
    QTest::newRow("longer than the text") << "run()" << "run()x" << false;
    QTest::newRow("no match") << "helper()" << "hex" << false;
    QTest::newRow("partial at the end") << "helpe" << "helper" << false;
    // At position 0 the third letter of "hhhelp()" is h where "hhelp" has e; the match begins at
    // position 1. A search that skipped past the letters already compared would miss it.
    QTest::newRow("repeated start") << "hhhelp()" << "hhelp" << true;
    QTest::newRow("signs") << "f(int [])" << "T [" << true;
    // The Kelvin sign folds to a plain k, the long s to s.
    QTest::newRow("non-ASCII text") << QString::fromUtf8("\u212Alass()") << "KLASS" << true;
    QTest::newRow("long s") << QString::fromUtf8("mea\u017Fure()") << "MEASURE" << true;
    QTest::newRow("non-ASCII needle") << QString::fromUtf8("stra\u00DFe()")
                                      << QString::fromUtf8("STRA\u00DF") << true;
    // Folding case does not remove accents, so the accented letters do not match a plain "ete".
    QTest::newRow("non-ASCII, no match") << QString::fromUtf8("\u00E9t\u00E9()") << "ete"
                                         << false;
}

void tst_ProjectFilesIndex::findFunctionsIgnoresCase()
{
    QFETCH(QString, shown);
    QFETCH(QString, text);
    QFETCH(bool, found);

    ProjectFilesIndex index;
    index.addLocalFiles({"/build/util.c"}, {"/s/util.c"});
    TagsIndex tags;
    tags["/s/util.c"].insert("f", entry("f", 2, IndexEntry::TypeFunction, shown));
    index.setTagsIndex(tags);
    QVector<IndexEntry> symbols = index.findFilesOrFunctions(text);
    // The search also covers file names, so file entries are removed to leave a result that
    // depends on the symbol alone.
    symbols.erase(std::remove_if(symbols.begin(), symbols.end(),
                                 [](const IndexEntry &e) { return e.type == IndexEntry::TypeFile; }),
                  symbols.end());
    QCOMPARE(symbols.size(), found ? 1 : 0);
    // Checks the row itself against Qt's own case-insensitive search, so a wrong expectation in
    // the table cannot pass unnoticed.
    QCOMPARE(found, shown.contains(text, Qt::CaseInsensitive));
}

void tst_ProjectFilesIndex::completers()
{
    ProjectFilesIndex index;
    QObject owner;
    QCompleter *files = index.createFileCompleter(&owner);
    QCompleter *functions = index.createFunctionCompleter(&owner);
    QCompleter *both = index.createFileAndFunctionCompleter(&owner);
    QCOMPARE(files->caseSensitivity(), Qt::CaseInsensitive);
    QCOMPARE(both->modelSorting(), QCompleter::CaseInsensitivelySortedModel);
    // Watches the model from here on and reports a change that breaks the rules of Qt's item
    // models, which is why it is attached before files and tags arrive.
    QAbstractItemModelTester tester(both->model());
    // The completers were created while the index was empty. Their models have to follow later
    // changes, as the words are read from the same completers below. A file contributes its full
    // path and its bare name.
    index.addLocalFiles({"/build/b.c"}, {"/s/b.c"});
    auto words = [](QCompleter *c) { return static_cast<QStringListModel *>(c->model())->stringList(); };
    QCOMPARE(words(files), (QStringList {"/s/b.c", "b.c"}));
    QVERIFY(words(functions).isEmpty());
    QCOMPARE(words(both), words(files));
    TagsIndex tags;
    // Inserted out of order on purpose: the completer has to list alpha before zeta, and to merge
    // the names into the file words in sorted order.
    tags["/s/b.c"].insert("zeta", entry("zeta", 1));
    tags["/s/b.c"].insert("alpha", entry("alpha", 1));
    index.setTagsIndex(tags);
    QCOMPARE(words(functions), (QStringList {"alpha", "zeta"}));
    QCOMPARE(words(both), (QStringList {"/s/b.c", "alpha", "b.c", "zeta"}));
    // A name met twice, or equal to a file's, is listed once.
    index.addLocalFiles({"/build/c.c"}, {"/s/c.c"});
    tags["/s/c.c"].insert("alpha", entry("alpha", 2));
    tags["/s/c.c"].insert("b.c", entry("b.c", 2));
    index.setTagsIndex(tags);
    QCOMPARE(words(functions), (QStringList {"alpha", "b.c", "zeta"}));
    QCOMPARE(words(both), (QStringList {"/s/b.c", "/s/c.c", "alpha", "b.c", "c.c", "zeta"}));
}

namespace {

// Tags from "file:name" items.
TagsIndex tagsOf(const QStringList &items)
{
    TagsIndex tags;
    // The text after the first colon is the name, so "/s/a.c:" gives an entry with an empty name
    // and later colons stay part of the name. "-" creates the file's key without an entry, which
    // is a different case from a file missing from the tags.
    for (const QString &item : items) {
        const QString path = item.section(QLatin1Char(':'), 0, 0);
        const QString name = item.section(QLatin1Char(':'), 1);
        if (name == QLatin1String("-"))
            tags[path];
        else
            tags[path].insert(name.toLower(), entry(name, 1));
    }
    return tags;
}

// A finished load as the tags thread hands it over: the sorted names, then
// the tags.
void swapIn(ProjectFilesIndex &index, const QStringList &names, const TagsIndex &tags,
            int namesId = -1)
{
    // The direct connection runs the slot before the call returns, so the completers can be read
    // right after swapIn(). Names go first, because they are kept until the tags of the same load
    // arrive and use them up. The tags are sent with the id -1, and names with another id do not
    // belong to them.
    QMetaObject::invokeMethod(&index, "receiveTagNames", Qt::DirectConnection,
                              Q_ARG(int, namesId), Q_ARG(QStringList, names));
    QMetaObject::invokeMethod(&index, "receiveTagsIndex", Qt::DirectConnection, Q_ARG(int, -1),
                              Q_ARG(QStringList, tags.keys()), Q_ARG(TagsIndex, tags));
}

QStringList completions(QCompleter *completer)
{
    // The cast is not checked, so this suits completers whose model is a string list, as those
    // made by the index are here. The list returned shares its data with the model's until one of
    // them changes, which mergedCompletionsStandOnlyForTheirFileWords() relies on.
    return static_cast<QStringListModel *>(completer->model())->stringList();
}

} // namespace

void tst_ProjectFilesIndex::completionsFromSortedNames_data()
{
    // Tags items "file:name" ("-" for a file without entries); the indexed
    // files are /s/a.c and /s/b.c.
    QTest::addColumn<QStringList>("items");
    // Chosen so that a shortcut for sorted names could go wrong: spellings that differ in case,
    // accented letters, a name repeated across files or equal to a file word, an empty name, a
    // file with no entries, and names that occur in a file the index does not hold.
    QTest::newRow("case and order") << QStringList {"/s/a.c:zeta", "/s/a.c:Alpha",
                                                    "/s/a.c:alpha", "/s/b.c:Beta"};
    QTest::newRow("non-ASCII") << QStringList {"/s/a.c:Ärger", "/s/a.c:zebra",
                                               "/s/a.c:émile", "/s/b.c:Zürich", "/s/b.c:Arg"};
    QTest::newRow("repeats and file words")
        << QStringList {"/s/a.c:main", "/s/b.c:main", "/s/b.c:a.c", "/s/b.c:/s/b.c"};
    QTest::newRow("empty name") << QStringList {"/s/a.c:", "/s/a.c:x"};
    QTest::newRow("file without entries") << QStringList {"/s/a.c:-", "/s/b.c:y"};
    QTest::newRow("a file no longer indexed")
        << QStringList {"/s/a.c:kept", "/s/gone.c:dropped", "/s/gone.c:Kept"};
    QTest::newRow("nothing") << QStringList {};
}

void tst_ProjectFilesIndex::completionsFromSortedNames()
{
    // The names sorted on the tags thread give the completions sorting them
    // here would give.
    QFETCH(QStringList, items);
    const TagsIndex tags = tagsOf(items);
    ProjectFilesIndex swapped;
    ProjectFilesIndex sortedHere;
    QObject owner;
    // Both indexes get the same files, so a difference below can come only from the way the names
    // were delivered.
    for (ProjectFilesIndex *index : {&swapped, &sortedHere})
        index->addLocalFiles({"/build/a.c", "/build/b.c"}, {"/s/a.c", "/s/b.c"});
    swapIn(swapped, ProjectFilesIndex::sortedTagNames(tags), tags);
    sortedHere.setTagsIndex(tags);
    QCOMPARE(completions(swapped.createFunctionCompleter(&owner)),
             completions(sortedHere.createFunctionCompleter(&owner)));
    QCOMPARE(completions(swapped.createFileAndFunctionCompleter(&owner)),
             completions(sortedHere.createFileAndFunctionCompleter(&owner)));
    QCOMPARE(completions(swapped.createFileCompleter(&owner)),
             completions(sortedHere.createFileCompleter(&owner)));
    // The tree is compared as well, since the tags reach it by both routes and the ready-made
    // names must not alter it.
    QCOMPARE(swapped.getNodesForFile("/build/a.c").first()->childKeys(),
             sortedHere.getNodesForFile("/build/a.c").first()->childKeys());
}

void tst_ProjectFilesIndex::sortedNamesStandOnlyForTheirLoad()
{
    const TagsIndex tags = tagsOf({"/s/a.c:alpha", "/s/a.c:Beta"});
    // This name occurs in no tag, so seeing it in a completer proves that the delivered list was
    // used, and its absence proves that the names were sorted from the tags.
    const QStringList ahead {"fromTheTagsThread"};
    QObject owner;
    ProjectFilesIndex index;
    index.addLocalFiles({"/build/a.c"}, {"/s/a.c"});
    QCompleter *functions = index.createFunctionCompleter(&owner);
    // This load's names are taken as they come.
    swapIn(index, ahead, tags);
    QCOMPARE(completions(functions), ahead);
    // The delivered names are also what gets merged with the file words, "/s/a.c" and "a.c".
    QCOMPARE(completions(index.createFileAndFunctionCompleter(&owner)),
             (QStringList {"/s/a.c", "a.c", "fromTheTagsThread"}));
    // Once only: the next tags of the load without names are sorted here.
    QMetaObject::invokeMethod(&index, "receiveTagsIndex", Qt::DirectConnection, Q_ARG(int, -1),
                              Q_ARG(QStringList, {}), Q_ARG(TagsIndex, tags));
    // The list sent earlier has been used up, so the names come from the tags. Capitals sort
    // before small letters, which puts "Beta" ahead of "alpha".
    QCOMPARE(completions(functions), (QStringList {"Beta", "alpha"}));
    // Names of another load are not kept.
    swapIn(index, ahead, tags, 5);
    // The names carried the id 5 and the tags -1, so they were dropped and the names were sorted
    // from the tags again.
    QCOMPARE(completions(functions), (QStringList {"Beta", "alpha"}));
    // Nor stand for tags with a file the index no longer holds.
    swapIn(index, ahead, tagsOf({"/s/a.c:alpha", "/s/gone.c:gamma"}));
    // One tagged file is not indexed, and a list sorted over all tags could offer its names. The
    // delivered list is set aside, and gamma does not appear.
    QCOMPARE(completions(functions), QStringList {"alpha"});
}

void tst_ProjectFilesIndex::mergedCompletionsStandOnlyForTheirFileWords()
{
    const TagsIndex tags = tagsOf({"/s/a.c:alpha", "/s/a.c:Beta"});
    const QStringList names = ProjectFilesIndex::sortedTagNames(tags);
    // Like the made-up name in the test above, this word is in neither the files nor the tags, so
    // it tells a list taken as sent from one merged by the index.
    const QStringList merged {"mergedOnTheTagsThread"};
    QObject owner;
    ProjectFilesIndex index;
    index.addLocalFiles({"/build/a.c"}, {"/s/a.c"});
    QCompleter *files = index.createFileCompleter(&owner);
    QCompleter *both = index.createFileAndFunctionCompleter(&owner);
    // Delivers one load in its fixed order: names, merged words with the file words they were
    // merged from, then tags. The names and the merged list can be left out or given a foreign id;
    // the tags go out with -1 each time.
    const auto load = [&](const QStringList &fileWords, int mergedId, bool withNames) {
        if (withNames)
            QMetaObject::invokeMethod(&index, "receiveTagNames", Qt::DirectConnection,
                                      Q_ARG(int, -1), Q_ARG(QStringList, names));
        QMetaObject::invokeMethod(&index, "receiveMergedCompletions", Qt::DirectConnection,
                                  Q_ARG(int, mergedId), Q_ARG(QStringList, fileWords),
                                  Q_ARG(QStringList, merged));
        QMetaObject::invokeMethod(&index, "receiveTagsIndex", Qt::DirectConnection, Q_ARG(int, -1),
                                  Q_ARG(QStringList, tags.keys()), Q_ARG(TagsIndex, tags));
    };
    // Ordered by character code: "/" comes before "B", and "B" before the small letters; "a.c"
    // precedes "alpha" because "." sorts before "l".
    const QStringList mergedHere {"/s/a.c", "Beta", "a.c", "alpha"};
    // Merged with the words the file completer still holds: taken as sent.
    load(completions(files), -1, true);
    QCOMPARE(completions(both), merged);
    QCOMPARE(completions(index.createFunctionCompleter(&owner)), names);
    // The same words, not the same list: merged again here.
    load(QStringList {"/s/a.c", "a.c"}, -1, true);
    // The words are equal in content, but this list was built separately and does not share its
    // data with the completer's. That alone makes the index merge again, and the outcome is still
    // correct, just not taken over ready-made.
    QCOMPARE(completions(both), mergedHere);
    // Words the file completer has since replaced.
    const QStringList before = completions(files);
    // Adding a file replaces the completer's words after the copy in before was taken. A merge
    // based on that copy lacks "/s/b.c" and "b.c", so it must not be used; the expected list
    // contains both.
    index.addLocalFiles({"/build/b.c"}, {"/s/b.c"});
    load(before, -1, true);
    QCOMPARE(completions(both), (QStringList {"/s/a.c", "/s/b.c", "Beta", "a.c", "alpha", "b.c"}));
    // Another load's, or without this load's names.
    load(completions(files), 5, true);
    // Checks for the marker word alone, as the full merged list has been compared above. In the
    // second case the file words are current and the id fits, but no names came with the load, so
    // the merged list is refused as well.
    QCOMPARE(completions(both).contains(merged.first()), false);
    load(completions(files), -1, false);
    QCOMPARE(completions(both).contains(merged.first()), false);
}

// Supplies main() with an application object and runs the slots. The moc output is included below
// because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(tst_ProjectFilesIndex)
#include "tst_projectfilesindex.moc"
