// The remote file engine, against an in-process portal on a temporary
// folder that counts what it is asked.

#include "common/remote/remotefileengine.h"
#include "common/remote/remotefileenginecache.h"
#include "common/utils/threadhandoff.h"

#include "countingportal.h"

#include <QAtomicInt>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// A thread of its own that runs `work`. What it wrote is the test's to read
// once wait() has returned: QThread::wait orders the two inside Qt, where
// the thread sanitizer does not see it, so the end is marked.
class WorkerThread
{
public:
    // The lambda captures this because the hand-off is keyed on the object's address, so the
    // object must stay where it is until the thread has ended. The mark is made after work() has
    // returned, so it covers everything that work() wrote. Nothing runs before start().
    explicit WorkerThread(std::function<void()> work)
        : mThread(QThread::create([this, work = std::move(work)] {
            work();
            ThreadHandOff::release(this);
        }))
    {
    }

    void start() { mThread->start(); }

    // Returns false when the thread still runs after 10 seconds. The acquire is skipped then, so
    // what the thread writes must not be read; callers check the result before they look at their
    // captured variables.
    bool wait()
    {
        if (!mThread->wait(10000))
            return false;
        ThreadHandOff::acquire(this);
        return true;
    }

private:
    std::unique_ptr<QThread> mThread;
};

} // namespace

// Every test function begins with a fresh portal, a fresh folder and an empty cache. The request
// counters therefore tell where an answer came from: 0 means the cache, 1 means that the host was
// asked once. QObject has to be the first base class for moc.
class TestRemoteFileEngine : public QObject, public CountingPortalFixture
{
    Q_OBJECT

private:
    // Has to exist before a test opens a "remote:" name through QFile, QDir or QFileInfo, because
    // Qt finds an engine by asking the registered handlers. It is made once and serves all test
    // functions.
    std::unique_ptr<RemoteFileEngineHandler> mHandler;

private slots:
    void initTestCase()
    {
        QCOMPARE(RemoteFileEngine::remotePrefix(), QStringLiteral("remote:"));
        mHandler = std::make_unique<RemoteFileEngineHandler>();
    }

    void init() { setUpPortal(); }
    void cleanup() { tearDownPortal(); }

    // The cache is a single instance that outlives each test's portal, so the last test's entries
    // are dropped here.
    void cleanupTestCase() { cache().clear(); }

    // The "function" column names the path helper that a row goes through; pathForms() maps the
    // word to the call.
    void pathForms_data()
    {
        QTest::addColumn<QString>("function");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        // An empty remainder after the prefix becomes "/", so "remote:" and "remote:/" both stand
        // for the host's root.
        QTest::newRow("portal path of bare prefix") << "portal" << "remote:" << "/";
        QTest::newRow("portal path of prefix slash") << "portal" << "remote:/" << "/";
        QTest::newRow("portal path") << "portal" << "remote:/etc/hosts" << "/etc/hosts";
        QTest::newRow("portal path of plain name") << "portal" << "/etc" << "/etc";
        // The prefix is matched with its case: "Remote:/x" counts as a plain name and comes back
        // unchanged.
        QTest::newRow("portal path other case") << "portal" << "Remote:/x" << "Remote:/x";
        // An empty name stays empty, the root becomes the bare prefix without a slash, and a name
        // that has the prefix already does not get a second one.
        QTest::newRow("prefix empty") << "prefix" << "" << "";
        QTest::newRow("prefix root") << "prefix" << "/" << "remote:";
        QTest::newRow("prefix prefixed") << "prefix" << "remote:/x" << "remote:/x";
        QTest::newRow("prefix path") << "prefix" << "/home/u" << "remote:/home/u";
        // Going up from "remote:/a/b" gives "remote:/a", then the bare "remote:", which is its own
        // parent. A loop that climbs to the top can therefore stop when the path no longer
        // changes.
        QTest::newRow("parent two levels") << "parent" << "remote:/a/b" << "remote:/a";
        QTest::newRow("parent one level") << "parent" << "remote:/a" << "remote:";
        QTest::newRow("parent double slash") << "parent" << "remote://a" << "remote:";
        QTest::newRow("parent relative") << "parent" << "a" << ".";
        QTest::newRow("parent root entry") << "parent" << "/a" << "/";
        QTest::newRow("parent bare prefix") << "parent" << "remote:" << "remote:";
        QTest::newRow("default name prefix slash") << "default" << "remote:/" << "remote:";
        QTest::newRow("default name") << "default" << "remote:/a" << "remote:/a";
        QTest::newRow("base name bare prefix") << "base" << "remote:" << "";
        QTest::newRow("base name") << "base" << "remote:/a/b.c" << "b.c";
        QTest::newRow("path name") << "path" << "remote:/a/b" << "remote:/a";
    }

    // A word that no branch names, here "path", ends in the last branch and is asked for PathName.
    // A new kind of row needs its own branch before that one.
    void pathForms()
    {
        QFETCH(QString, function);
        QFETCH(QString, input);
        QFETCH(QString, expected);
        RemoteFileEngine engine(input);
        QString actual;
        if (function == QLatin1String("portal"))
            actual = RemoteFileEngine::pathForPortal(input);
        else if (function == QLatin1String("prefix"))
            actual = RemoteFileEngine::addRemotePrefix(input);
        else if (function == QLatin1String("parent"))
            actual = RemoteFileEngine::remoteParentPath(input);
        else if (function == QLatin1String("default"))
            actual = engine.fileName(QAbstractFileEngine::DefaultName);
        else if (function == QLatin1String("base"))
            actual = engine.fileName(QAbstractFileEngine::BaseName);
        else
            actual = engine.fileName(QAbstractFileEngine::PathName);
        QCOMPARE(actual, expected);
    }

    void onlyPrefixedNamesGetTheEngine()
    {
        // create() returns a new engine that the caller owns. A null result, as for the two names
        // below, leaves the name to Qt's other engines.
        std::unique_ptr<QAbstractFileEngine> engine(mHandler->create(QStringLiteral("remote:/x")));
        QVERIFY(engine);
        QVERIFY(!mHandler->create(QStringLiteral("Remote:/x")));
        QVERIFY(!mHandler->create(QStringLiteral("/x")));
    }

    void rootFlags()
    {
        for (const QString &name : {QStringLiteral("remote:"), QStringLiteral("remote:/")}) {
            RemoteFileEngine engine(name);
            // Only ExistsFlag is asked for, yet RootFlag has to be in the answer, for both
            // spellings of the root.
            QVERIFY(engine.fileFlags(QAbstractFileEngine::ExistsFlag)
                    & QAbstractFileEngine::RootFlag);
        }
    }

    void listingCostsOneRequest()
    {
        QStringList names;
        QDirIterator it(remote(dirPath()), QDir::AllEntries | QDir::NoDotAndDotDot);
        while (it.hasNext()) {
            it.next();
            names << it.fileName();
        }
        // The order of iteration is not part of the test, so the names are sorted before they are
        // compared.
        names.sort();
        QCOMPARE(names, QStringList({"a.c", "b.h", "sub"}));
        QCOMPARE(int(mPortal->directoryRequests), 1);

        // Resets the counters but not the cache: all the questions below must be answered from the
        // listing just made, which the count of 0 at the end proves.
        mPortal->reset();
        const QFileInfo file(remote(dirPath() + QStringLiteral("/a.c")));
        QVERIFY(file.exists());
        QVERIFY(file.isFile());
        QCOMPARE(file.size(), qint64(1));
        QVERIFY(QFileInfo(remote(dirPath() + QStringLiteral("/sub"))).isDir());
        QCOMPARE(file.absoluteFilePath(), remote(dirPath() + QStringLiteral("/a.c")));
        QCOMPARE(mPortal->requests(), 0);
    }

    void otherThreadsReadTheCaches()
    {
        // Fills the cache from the main thread, so that the worker finds "b.h" and "sub" there.
        RemoteFileEngine(remote(dirPath())).directoryInfo();
        mPortal->reset();
        bool isFile = false;
        bool isDir = false;
        bool unknownIsEmpty = false;
        WorkerThread reader([&] {
            isFile = QFileInfo(remote(dirPath() + QStringLiteral("/b.h"))).isFile();
            isDir = QFileInfo(remote(dirPath() + QStringLiteral("/sub"))).isDir();
            // This path was never listed. Off the main thread an unknown name is reported as not
            // existing instead of being asked for, so the request count stays 0 even here.
            unknownIsEmpty = !QFileInfo(remote(QStringLiteral("/nowhere/x"))).exists();
        });
        reader.start();
        QVERIFY(reader.wait());
        QVERIFY(isFile);
        QVERIFY(isDir);
        QVERIFY(unknownIsEmpty);
        QCOMPARE(mPortal->requests(), 0);
    }

    void concurrentReadersWhileRelisting()
    {
        const QString entry = remote(dirPath() + QStringLiteral("/a.c"));
        RemoteFileEngine(remote(dirPath())).directoryInfo();
        QAtomicInt stop = 0;
        QAtomicInt reads = 0;
        // A new QFileInfo is made in each round because QFileInfo keeps the answers it has once
        // got; a single object would stop reading the shared cache after its first round.
        WorkerThread reader([&] {
            while (!stop.loadAcquire()) {
                QFileInfo info(entry);
                info.exists();
                reads.fetchAndAddRelaxed(1);
            }
        });
        // The reader misses now and then between a drop and the re-list,
        // which is reported as a debug message each time.
        QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
        reader.start();
        // Each round drops the folder's entries and lists it again while the reader looks up
        // "a.c", so lookups and changes of the cache overlap.
        for (int i = 0; i < 200; ++i) {
            RemoteFileEngineProxy::instance()->directoryChanged(dirPath());
            RemoteFileEngine(remote(dirPath())).directoryInfo();
        }
        // Without this wait the 200 rounds could be over before the reader had run at all, and the
        // test would have shown nothing.
        QTRY_VERIFY(reads.loadAcquire() > 0);
        stop.storeRelease(1);
        QVERIFY(reader.wait());
        QLoggingCategory::setFilterRules(QString());
        QCOMPARE(cache().directoryCount(), 1);
    }

    void relistDoesNotGrowTheCache()
    {
        RemoteFileEngine engine(remote(dirPath()));
        engine.directoryInfo();
        const int directories = cache().directoryCount();
        const int files = cache().fileCount();
        // Inserts the same folder a second time, directly into the cache. Both counts must stay as
        // they were, so a new listing replaces the old entries instead of adding to them.
        cache().insertDirectory(dirPath(), mPortal->getDirectoryInfo(dirPath()));
        QCOMPARE(cache().directoryCount(), directories);
        QCOMPARE(cache().fileCount(), files);
    }

    void removeInvalidatesEvenWhenItFails()
    {
        const QString missing = remote(dirPath() + QStringLiteral("/missing"));
        RemoteFileEngine(remote(dirPath())).directoryInfo();
        // Answered from the listing made above; the counters are reset only afterwards.
        QVERIFY(QFileInfo(remote(dirPath() + QStringLiteral("/a.c"))).exists());
        mPortal->reset();

        RemoteFileEngine engine(missing);
        QVERIFY(!engine.remove());
        RemoteDirectoryInfo listing;
        // The failed removal has dropped the parent's listing all the same. The lookup of "a.c"
        // below therefore has to ask the host, which gives exactly one file request.
        QVERIFY(!cache().findDirectory(dirPath(), &listing));
        QVERIFY(QFileInfo(remote(dirPath() + QStringLiteral("/a.c"))).exists());
        QCOMPARE(int(mPortal->fileRequests), 1);
    }

    void removeAndRename()
    {
        QDir dir(remote(dirPath()));
        QCOMPARE(dir.entryList(QDir::Files), QStringList({"a.c", "b.h"}));
        QVERIFY(QFile::rename(remote(dirPath() + QStringLiteral("/a.c")),
                              remote(dirPath() + QStringLiteral("/c.c"))));
        // No prefix here: this looks at the disk directly, past the engine and its cache, and
        // shows that the rename really took place.
        QVERIFY(QFileInfo::exists(dirPath() + QStringLiteral("/c.c")));
        // A new QDir is made for each look because QDir keeps its own entry list. The new names
        // also show that the rename dropped the cached listing.
        QCOMPARE(QDir(remote(dirPath())).entryList(QDir::Files), QStringList({"b.h", "c.c"}));
        QVERIFY(QFile::remove(remote(dirPath() + QStringLiteral("/b.h"))));
        QVERIFY(!QFileInfo::exists(dirPath() + QStringLiteral("/b.h")));
        QCOMPARE(QDir(remote(dirPath())).entryList(QDir::Files), QStringList({"c.c"}));
    }

    void makeAndRemoveDirectories()
    {
        QDir dir(remote(dirPath()));
        QCOMPARE(dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList({"sub"}));
        QVERIFY(dir.mkdir(QStringLiteral("new")));
        QCOMPARE(QDir(remote(dirPath())).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
                 QStringList({"new", "sub"}));
        QVERIFY(QDir(remote(dirPath())).rmdir(QStringLiteral("new")));
        QCOMPARE(QDir(remote(dirPath())).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
                 QStringList({"sub"}));

        // The folder "no" does not exist, and the request to create it along the way is refused
        // with this warning. The expectation must be set before the call, and the test fails if
        // the warning does not come.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^mkdir: createParentDirectories"));
        RemoteFileEngine engine(remote(dirPath()));
        QVERIFY(!engine.mkdir(remote(dirPath() + QStringLiteral("/no/deeper")), true));
    }

    void changesOffTheGuiThreadFail()
    {
        // Starts as true, so that false at the end can only come from the refused call in the
        // worker.
        bool removed = true;
        WorkerThread other([&] {
            removed = RemoteFileEngine(remote(dirPath() + QStringLiteral("/a.c"))).remove();
        });
        other.start();
        QVERIFY(other.wait());
        QVERIFY(!removed);
        QVERIFY(QFileInfo::exists(dirPath() + QStringLiteral("/a.c")));
    }

    void portalChangeEmptiesTheCaches()
    {
        const QString entry = remote(dirPath() + QStringLiteral("/a.c"));
        RemoteFileEngine(remote(dirPath())).directoryInfo();
        QVERIFY(QFileInfo(entry).exists());
        QCOMPARE(cache().directoryCount(), 1);

        // The new portal has its own counters at zero. One file request on it shows that the
        // answer cached from the first portal was not reused, and the switch back below shows the
        // same the other way round.
        CountingPortal other;
        Portal::setRemote(&other, false);
        QVERIFY(QFileInfo(entry).exists());
        QCOMPARE(int(other.fileRequests), 1);
        Portal::setRemote(mPortal.get(), false);
        QVERIFY(QFileInfo(entry).exists());
        QCOMPARE(int(mPortal->fileRequests), 1);

        // A portal that goes away takes its answers with it at once.
        Portal::setRemote(nullptr, false);
        // The teardown after this test finds the pointer empty already, which its reset() allows.
        mPortal.reset();
        QCOMPARE(cache().directoryCount(), 0);
        QCOMPARE(cache().fileCount(), 0);
    }
};

QTEST_GUILESS_MAIN(TestRemoteFileEngine)
#include "tst_remotefileengine.moc"
