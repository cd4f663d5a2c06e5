#include "common/projectfiles/projectfilesindex.h"
#include "common/projectfiles/projectfilesnode.h"
#include "common/tasks/backgroundtaskmanager.h"
#include "indexfixture.h"
#include "testing/zorvaneglobalsfixture.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// The index on a manager of the test's own, so that its threads end with
// the test.
class LocalRunnerIndex : public ProjectFilesIndex
{
public:
    explicit LocalRunnerIndex(BackgroundTaskManager *manager)
        : mManager(manager)
    {
    }

protected:
    BackgroundTaskProgress *handOverTask(const QString &className, const QVariantMap &params,
                                         const QString &name, const QString &pleaseWaitText,
                                         const char *slot, const char *partialResultSlot) override
    {
        return mManager->addThreadTaskWP(BackgroundTaskManager::SourceFiles, className, params,
                                         name, pleaseWaitText, this, slot, partialResultSlot,
                                         true);
    }

private:
    BackgroundTaskManager *mManager;
};

// Symbols below a node, as "file:symbol"; a file shown in more than one
// group counts once.
void collectSymbols(const ProjectFilesNode *node, QStringList &symbols)
{
    if (!node)
        return;
    if (node->mType == ProjectFilesNode::Symbol && node->mParent)
        symbols << node->mParent->mName + QLatin1Char(':') + node->mName;
    for (int i = 0; i < node->dirCount(); ++i)
        collectSymbols(node->dirAt(i), symbols);
    for (int i = 0; i < node->childCount(); ++i)
        collectSymbols(node->childAt(i), symbols);
}

QStringList symbolsOf(const ProjectFilesIndex &index)
{
    QStringList symbols;
    collectSymbols(index.getTreeRoot(), symbols);
    symbols.removeDuplicates();
    symbols.sort();
    return symbols;
}

} // namespace

// Listing, search, rebuild and load one after another with the real tasks
// and the real ctags of the build, over a small source tree.
class tst_IndexEndToEnd : public IndexTestCase
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void sourceTreeReachesTheTree();

private:
    std::unique_ptr<ZorvaneGlobalsFixture> mGlobals;
};

void tst_IndexEndToEnd::init()
{
    // No remote portal: the tasks run on the local runner, the files are
    // read through the local portal.
    QVERIFY(setUpEnvironment(false));
    Portal::setLocal(true);
    mGlobals = std::make_unique<ZorvaneGlobalsFixture>();
    QVERIFY(mGlobals->isValid());
}

void tst_IndexEndToEnd::cleanup()
{
    mGlobals.reset();
    tearDownEnvironment();
}

void tst_IndexEndToEnd::sourceTreeReachesTheTree()
{
    // The build links the system's ctags into its libexec directory.
    const QString built = QFileInfo(QDir(QCoreApplication::applicationDirPath())
                                        .filePath(QStringLiteral("../../libexec/ctags")))
                              .canonicalFilePath();
    if (built.isEmpty() || !QFileInfo(built).isExecutable())
        QSKIP("ctags missing: install universal-ctags (scripts/install-deps)");
    const QString libexec = mGlobals->globals()->libexecPath();
    QVERIFY(QDir().mkpath(libexec));
    QVERIFY(QFile::link(built, QDir(libexec).filePath(QStringLiteral("ctags"))));

    const QString target = file("bin/prog", "");
    file("src/solver.c", "int solve(int n)\n{\n    return n * 2;\n}\n");
    file("src/solver.h", "int solve(int n);\n");
    file("src/sub/helper.c", "static int twice(int n) { return 2 * n; }\n"
                             "int helper(int n) { return twice(n); }\n");

    BackgroundTaskManager manager;
    {
        LocalRunnerIndex index(&manager);
        QSignalSpy finished(&index, &ProjectFilesIndex::busyFinished);
        QSignalSpy listed(&index, &ProjectFilesIndex::listSourceDirsFinished);
        QSignalSpy searched(&index, &ProjectFilesIndex::searchForFilesFinished);
        QSignalSpy rebuilt(&index, &ProjectFilesIndex::rebuildIndexFinished);
        QSignalSpy loaded(&index, &ProjectFilesIndex::loadTagsIndexFinished);
        index.addTarget(target);
        QVERIFY(index.setManualSourceDirs({mDir->filePath("src")}, true));
        // The files as the debugger names them: where they were built.
        index.addDebugFiles({"/gone/build/src/solver.c", "/gone/build/src/sub/helper.c"});
        QVERIFY(index.isBusy());

        QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), 30000);
        QVERIFY(!index.isBusy());
        QCOMPARE(listed.count(), 1);
        QVERIFY(searched.count() >= 1);
        QCOMPARE(rebuilt.count(), 1);
        QCOMPARE(loaded.count(), 1);
        QCOMPARE(index.getLocalPath(QStringLiteral("/gone/build/src/solver.c"),
                                    ProjectFilesIndex::DoNotAdd, ProjectFilesIndex::CachesOnly),
                 mDir->filePath("src/solver.c"));
        QCOMPARE(symbolsOf(index),
                 (QStringList {"helper.c:helper(int n) : int", "helper.c:twice(int n) : int",
                               "solver.c:solve(int n) : int"}));
        QVERIFY(index.getTagsFileName().startsWith(mGlobals->localConfigDir()));
        QVERIFY(QFileInfo::exists(index.getTagsFileName()));
        // Nothing is left to start: the busy state ended once.
        QCoreApplication::processEvents();
        flushDeferredDeletes();
        QCOMPARE(finished.count(), 1);
    }
    flushDeferredDeletes();
}

QTEST_MAIN(tst_IndexEndToEnd)
#include "tst_indexendtoend.moc"
