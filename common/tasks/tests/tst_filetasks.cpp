/*
 * Checks the task that lists source directories and the task that finds local copies of the file
 * paths a debugger reports. One temporary tree, built before the first test, holds plain files,
 * dot names and two links that form a cycle, and the tests read it without changing it. Directory
 * listings made by a search outlive the task, so a test that adds files to disk later uses a fresh
 * directory. Progress signals are recorded to see how often work is reported and how soon a cancel
 * is noticed.
 */
#include "common/tasks/listsourcedirstask.h"
#include "common/tasks/searchforfilestask.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <thread>

namespace {
using ProgressSignal = void (BackgroundTask::*)(int, const QString &, const QString &);
constexpr ProgressSignal progressSignal = &BackgroundTask::progressUpdate;

// Creates an empty file, or truncates one that is there. QFile does not make missing directories,
// so they come first; if that fails, the open fails too.
bool touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly);
}
} // namespace

class TestFileTasks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void listsDepthFirst();
    void listsEachDirectoryOnce();
    void listsEmptyBaseList();
    void progressEvery256Directories();
    void listingStopsOnCancel();
    void search_data();
    void search();
    void searchEmptyList();
    void searchCancelSeenWithin32Files();
    void searchKeepsDirectoryListings();
    void searchesShareTheCacheSafely();

private:
    QString path(const QString &relative) const { return mDir.filePath(relative); }
    QTemporaryDir mDir;
};

void TestFileTasks::initTestCase()
{
    QVERIFY(mDir.isValid());
    for (const char *file : {"tree/a/x/f.c", "tree/a/.hidden/g.c", "tree/b/h.c", "src/main.c",
                             "src/.dot.c", "src/foo.c", "lib/util.c", "other/util.c", "a/util.c",
                             "b/util.c"})
        QVERIFY(touch(path(QLatin1String(file))));
    // tree/b/toA leads to tree/a, and tree/a/x/loop leads back to tree. A walk that follows links
    // without remembering the real directories would keep going round through a, x, loop, b and
    // toA.
    QVERIFY(QFile::link(path("tree/a"), path("tree/b/toA")));
    QVERIFY(QFile::link(path("tree"), path("tree/a/x/loop")));
}

void TestFileTasks::listsDepthFirst()
{
    ListSourceDirsTask task;
    task.setBaseDirs({path("tree/a")});
    const QStringList dirs = task.doTask().toStringList();
    // The loop back to the tree enters b, whose link to a is not followed again.
    QCOMPARE(dirs.first(), path("tree/a"));
    QVERIFY(dirs.indexOf(path("tree/a/x")) > 0);
    QVERIFY(!dirs.contains(path("tree/a/.hidden")));
    QCOMPARE(dirs.filter(QStringLiteral("toA")).size(), 0);
    QCOMPARE(dirs.size(), QSet<QString>(dirs.begin(), dirs.end()).size());
    for (const QString &dir : dirs) {
        const QString parent = QFileInfo(dir).path();
        // The parent of the base directory need not be in the list, so the order is checked just
        // for pairs that are both listed.
        if (dirs.contains(parent))
            QVERIFY(dirs.indexOf(parent) < dirs.indexOf(dir));
    }
}

void TestFileTasks::listsEachDirectoryOnce()
{
    ListSourceDirsTask task;
    // The second entry repeats the first, and the last two name the real directory that the walk
    // of tree/b has already entered through toA. None of them may add a further entry.
    task.setBaseDirs({path("tree/b"), path("tree/b"), path("tree/b/toA"), path("tree/a")});
    const QStringList dirs = task.doTask().toStringList();
    QCOMPARE(dirs.count(path("tree/b")), 1);
    // a was met first through the link, and is listed under that path only.
    QCOMPARE(dirs.count(path("tree/b/toA")), 1);
    QCOMPARE(dirs.count(path("tree/a")), 0);
    QCOMPARE(dirs.count(path("tree/b/toA/x")), 1);
}

void TestFileTasks::listsEmptyBaseList()
{
    ListSourceDirsTask task;
    QSignalSpy progress(&task, progressSignal);
    QCOMPARE(task.doTask().toStringList(), QStringList());
    QCOMPARE(progress.size(), 1);
    QCOMPARE(progress.at(0), (QVariantList {0, QString(), QString()}));
}

// The root and its 599 children make 600 directories. One opening signal comes first, then one for
// each directory whose index is a multiple of 256, here 0, 256 and 512, which gives 4 signals.
void TestFileTasks::progressEvery256Directories()
{
    QTemporaryDir many;
    QVERIFY(many.isValid());
    for (int i = 0; i < 599; ++i)
        QVERIFY(QDir(many.path()).mkdir(QStringLiteral("d%1").arg(i)));
    ListSourceDirsTask task;
    task.setBaseDirs({many.path()});
    QSignalSpy progress(&task, progressSignal);
    const QStringList dirs = task.doTask().toStringList();
    QCOMPARE(dirs.size(), 600);
    QCOMPARE(progress.size(), 4);
    QCOMPARE(progress.at(1).at(1).toString(), dirs.at(0));
    QCOMPARE(progress.at(2).at(1).toString(), dirs.at(256));
    QCOMPARE(progress.at(3).at(1).toString(), dirs.at(512));
}

// The handler runs inside the emit and lets the opening signal with its empty status pass, so the
// cancel falls on the report of the first directory. The list collected so far is still returned:
// tree/a without its x and without src.
void TestFileTasks::listingStopsOnCancel()
{
    ListSourceDirsTask task;
    task.setBaseDirs({path("tree/a"), path("src")});
    connect(&task, progressSignal, &task, [&task](int, const QString &status, const QString &) {
        if (!status.isEmpty())
            task.cancel();
    });
    QCOMPARE(task.doTask().toStringList(), QStringList {path("tree/a")});
}

void TestFileTasks::search_data()
{
    QTest::addColumn<QString>("debugPath");
    QTest::addColumn<QStringList>("searchDirs");
    QTest::addColumn<QStringList>("missing");
    QTest::addColumn<QStringList>("remembered"); // debugger path, local path
    QTest::addColumn<bool>("onlySearchDirs");
    QTest::addColumn<QString>("expected"); // below the test directory; empty: missing

    const QString main = path("src/main.c");
    QTest::newRow("path exists") << main << QStringList() << QStringList() << QStringList()
                                 << false << "src/main.c";
    // main.c does exist on disk, but an entry in the list of known missing paths overrules that.
    QTest::newRow("known missing") << main << QStringList() << QStringList {main}
                                   << QStringList() << false << "";
    // The file exists under this very path and in the search directory, yet a dot file is not
    // accepted as a match.
    QTest::newRow("dot file") << path("src/.dot.c") << QStringList {path("src")} << QStringList()
                              << QStringList() << false << "";
    QTest::newRow("case counts") << "/elsewhere/Foo.c" << QStringList {path("src")}
                                 << QStringList() << QStringList() << false << "";
    // Both directories have a util.c. lib/util.c shares two trailing components with the debugger
    // path and other/util.c one, so lib wins although it is listed second.
    QTest::newRow("trailing components win")
        << "/build/lib/util.c" << QStringList {path("other"), path("lib")} << QStringList()
        << QStringList() << false << "lib/util.c";
    // x matches neither directory name, so both candidates share just util.c and the order of the
    // search directories decides.
    QTest::newRow("tie keeps the earlier directory")
        << "/build/x/util.c" << QStringList {path("b"), path("a")} << QStringList()
        << QStringList() << false << "b/util.c";
    QTest::newRow("relative path") << "src/./main.c" << QStringList() << QStringList()
                                   << QStringList() << false << "src/main.c";
    QTest::newRow("dot dot") << path("lib/../src/main.c") << QStringList() << QStringList()
                             << QStringList() << false << "src/main.c";
    QTest::newRow("remembered") << "/old/foo.c" << QStringList()
                                << QStringList() << QStringList {"/old/foo.c", path("src/foo.c")}
                                << false << "src/foo.c";
    QTest::newRow("remembered but gone")
        << "/old/foo.c" << QStringList {path("a")} << QStringList()
        << QStringList {"/old/foo.c", path("src/nothere/foo.c")} << false << "";
    QTest::newRow("only search dirs skips the path")
        << main << QStringList {path("lib")} << QStringList() << QStringList() << true << "";
    QTest::newRow("only search dirs finds by name")
        << main << QStringList {path("src")} << QStringList() << QStringList() << true
        << "src/main.c";
    QTest::newRow("only search dirs, remembered outside")
        << "/old/foo.c" << QStringList {path("lib")} << QStringList()
        << QStringList {"/old/foo.c", path("src/foo.c")} << true << "";
    QTest::newRow("empty path") << "" << QStringList {path("src")} << QStringList()
                                << QStringList() << false << "";
    QTest::newRow("vanished search dir") << "/x/util.c" << QStringList {path("gone"), path("a")}
                                         << QStringList() << QStringList() << false
                                         << "a/util.c";
}

void TestFileTasks::search()
{
    QFETCH(QString, debugPath);
    QFETCH(QStringList, searchDirs);
    QFETCH(QStringList, missing);
    QFETCH(QStringList, remembered);
    QFETCH(bool, onlySearchDirs);
    QFETCH(QString, expected);

    // The row with a relative path needs this current directory. It is put back before the
    // comparisons, because a failing QCOMPARE returns from the function at once.
    const QString oldCurrent = QDir::currentPath();
    QDir::setCurrent(mDir.path());
    SearchForFilesTask task;
    task.setFileList({debugPath});
    task.setSearchDirs(searchDirs);
    task.setCachedMissingPaths(missing);
    task.setCachedCanonicalDebugPaths(remembered.mid(0, 1));
    task.setCachedAbsoluteLocalPaths(remembered.mid(1, 1));
    task.setOnlySearchSearchDirs(onlySearchDirs);
    const QVariantMap result = task.doTask().toMap();
    QDir::setCurrent(oldCurrent);

    if (expected.isEmpty()) {
        QCOMPARE(result.value("canonicalDebugPaths").toStringList(), QStringList());
        QCOMPARE(result.value("missingPaths").toStringList(), QStringList {debugPath});
    } else {
        QCOMPARE(result.value("canonicalDebugPaths").toStringList(), QStringList {debugPath});
        QCOMPARE(result.value("absoluteLocalPaths").toStringList(), QStringList {path(expected)});
        QCOMPARE(result.value("missingPaths").toStringList(), QStringList());
    }
}

void TestFileTasks::searchEmptyList()
{
    SearchForFilesTask task;
    QSignalSpy progress(&task, progressSignal);
    const QVariantMap result = task.doTask().toMap();
    QCOMPARE(result.size(), 3);
    for (const QVariant &list : result)
        QVERIFY(list.toStringList().isEmpty());
    QCOMPARE(progress.size(), 2);
    QCOMPARE(progress.at(1), (QVariantList {100, QStringLiteral("0 / 0 files found"), QString()}));
}

// Reports come at every 32nd file, here at index 0 and 32. The cancel given in the second is
// noticed before index 64 would be reported, and no closing status follows. Unlike a cancelled
// listing, the search returns an invalid QVariant and no partial result.
void TestFileTasks::searchCancelSeenWithin32Files()
{
    SearchForFilesTask task;
    QStringList files;
    for (int i = 0; i < 100; ++i)
        files << QStringLiteral("/none/f%1.c").arg(i);
    task.setFileList(files);
    QStringList statuses;
    connect(&task, progressSignal, &task,
            [&](int, const QString &status, const QString &) {
                statuses << status;
                if (status == files.at(32))
                    task.cancel();
            });
    QVERIFY(!task.doTask().isValid());
    QCOMPARE(statuses, (QStringList {QString(), files.at(0), files.at(32)}));
}

// The first search stores a listing of the directory without late.c, so the file must be created
// after it. The second task still answers from that listing, and the third drops it and reads the
// disk again.
void TestFileTasks::searchKeepsDirectoryListings()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("late.c"));
    SearchForFilesTask first;
    first.setFileList({file});
    QCOMPARE(first.doTask().toMap().value("missingPaths").toStringList(), QStringList {file});
    QVERIFY(touch(file));
    SearchForFilesTask cached;
    cached.setFileList({file});
    QCOMPARE(cached.doTask().toMap().value("missingPaths").toStringList(), QStringList {file});
    SearchForFilesTask cleared;
    cleared.setFileList({file});
    cleared.setClearStaticCache(true);
    QCOMPARE(cleared.doTask().toMap().value("absoluteLocalPaths").toStringList(),
             QStringList {file});
}

// Four searches run at once on shared listings, and threads 0 and 2 clear them while the others
// may be reading. Each must find all 300 files, 100 ending in lib/util.c and 200 in a/util.c; a
// listing lost or half filled would lower its count.
void TestFileTasks::searchesShareTheCacheSafely()
{
    QStringList files;
    for (int i = 0; i < 300; ++i)
        files << QStringLiteral("/x/%1/util.c").arg(i % 3 ? "a" : "lib");
    const QStringList dirs {path("a"), path("b"), path("lib"), path("other"), path("src")};
    QVector<int> found(4);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            SearchForFilesTask task;
            task.setFileList(files);
            task.setSearchDirs(dirs);
            task.setClearStaticCache(t % 2 == 0);
            found[t] = task.doTask().toMap().value("absoluteLocalPaths").toStringList().size();
        });
    }
    // The threads are joined before the comparison, which reads what they wrote. A failure there
    // returns from the function, and destroying a thread that is still joinable would end the
    // program.
    for (auto &thread : threads)
        thread.join();
    QCOMPARE(found, QVector<int>(4, 300));
}

QTEST_GUILESS_MAIN(TestFileTasks)
#include "tst_filetasks.moc"
