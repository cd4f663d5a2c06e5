/*
 * Drives a RemoteFileInfoGatherer against temporary directories and checks what it reports for
 * whole listings, named files, repeated requests, the top level, links and destruction. Requests
 * go in from the test thread; the answers come back as signals on the gatherer thread, where a
 * Recorder stores their arguments under a mutex. A Recorder has to be attached before the request
 * is made, or early signals are lost. Where a test waits for directoryLoaded and then reads other
 * recorders, it relies on that signal being the last one of a request.
 */
#include "gui-util/remotefileinfogatherer.h"
#include "gui-util/remotefilesystemmodel.h"

#include <QFile>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QtTest>

#include <mutex>

// Has to match the type of the second argument of updates(), because value<Updates>() takes it
// back out of a recorded QVariant and yields an empty list for a type that does not convert.
typedef QList<QPair<QString, QFileInfo> > Updates;

namespace {

// Records a gatherer's signals as a Recorder does, under a lock: they are
// emitted on the gatherer thread while the test reads them on its own.
class Recorder : public QObject
{
public:
    template<typename Signal> Recorder(RemoteFileInfoGatherer *gatherer, Signal signal)
    {
        // The generic lambda packs whatever arguments the signal has into one QVariantList, so one
        // class serves signals of different signatures. The direct connection runs it on the
        // emitting thread; a queued one would need the event loop of the test thread before
        // anything was recorded.
        connect(
            gatherer, signal, this,
            [this](const auto &...arguments) { record({QVariant::fromValue(arguments)...}); },
            Qt::DirectConnection);
    }

    int count() const
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_calls.count();
    }
    bool isEmpty() const { return count() == 0; }
    QVariantList at(int i) const
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_calls.at(i);
    }
    QVariantList last() const
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_calls.last();
    }
    // Returns a copy, so that a caller can loop over the calls without the lock while the gatherer
    // thread may still append. at() and last() return by value for the same reason.
    QList<QVariantList> calls() const
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_calls;
    }
    void clear()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.clear();
    }

private:
    void record(const QVariantList &call)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.append(call);
    }

    mutable std::mutex m_mutex;
    QList<QVariantList> m_calls;
};

// Holds the gatherer thread inside a request (its watch step runs first), so
// that requests queued meanwhile can be checked for duplicates.
class BlockingGatherer : public RemoteFileInfoGatherer
{
public:
    explicit BlockingGatherer(QObject *parent = nullptr) : RemoteFileInfoGatherer(parent) {}
    ~BlockingGatherer() override
    {
        // The gate is opened first, so that a thread held in addPath() can go on while stop()
        // runs. Both steps belong in this destructor: after it the semaphores used by addPath()
        // are gone.
        release();
        stop(); // the thread may be inside addPath()
    }

    void addPath(const QString &path) override
    {
        // Tells the test that the thread has arrived before it may block, so a successful acquire
        // of `entered` means that the request is being handled.
        entered.release();
        if (blocking)
            gate.acquire();
        RemoteFileInfoGatherer::addPath(path);
    }
    // The flag is cleared before the permits are handed out: a call that has already seen it set
    // finds a permit, and later calls skip the gate.
    void release() { blocking = false; gate.release(100); }

    QSemaphore entered;
    QSemaphore gate;
    QAtomicInt blocking{1};
};

class CountingHandler : public RemoteFileInfoGathererHandler
{
public:
    RemoteFileInfoGatherer *createRemoteFileInfoGatherer(QObject *parent) override
    {
        ++created;
        return new RemoteFileInfoGatherer(parent);
    }
    int created = 0;
};

// Creates empty files with four-digit names, f0000, f0001 and so on, so that tests can name them
// directly. Each QFile is closed by its destructor at the end of its turn.
void makeFiles(const QString &dir, int count)
{
    for (int i = 0; i < count; ++i) {
        QFile f(dir + QStringLiteral("/f%1").arg(i, 4, 10, QLatin1Char('0')));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
}

} // namespace

class tst_RemoteFileInfoGatherer : public QObject
{
    Q_OBJECT

private slots:
    void listsInBatches();
    void fileListRequest();
    void duplicateRequestsServedOnce();
    void topLevelReportsDrives();
    void localDirectoriesAreWatched();
    void symlinksNeverResolved();
    void extendedInformation();
    void unreadableDirectory();
    void installedHandlerServesNewModels();
    void destroyedWhileListing();
};

void tst_RemoteFileInfoGatherer::listsInBatches()
{
    // The 250 files plus "." and ".." make 252 names. They are announced once in newListOfFiles,
    // while the details come in several updates: 101 pairs in the first, which leaves 151 for the
    // rest.
    QTemporaryDir dir;
    makeFiles(dir.path(), 250);
    RemoteFileInfoGatherer gatherer;
    Recorder lists(&gatherer, &RemoteFileInfoGatherer::newListOfFiles);
    Recorder updates(&gatherer, &RemoteFileInfoGatherer::updates);
    Recorder loaded(&gatherer, &RemoteFileInfoGatherer::directoryLoaded);
    gatherer.list(dir.path());
    // Emitted from the gatherer thread, possibly before a wait could begin.
    QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), 20000);

    QCOMPARE(lists.count(), 1);
    const QStringList names = lists.at(0).at(1).toStringList();
    QCOMPARE(names.count(), 252);
    QVERIFY(names.contains(QStringLiteral(".")));
    QVERIFY(names.contains(QStringLiteral("..")));

    QVERIFY(updates.count() >= 2);
    QCOMPARE(updates.at(0).at(1).value<Updates>().count(), 101);
    int total = 0;
    for (const QVariantList &signal : updates.calls()) {
        QCOMPARE(signal.at(0).toString(), dir.path());
        total += signal.at(1).value<Updates>().count();
    }
    QCOMPARE(total, 252);
    QCOMPARE(loaded.count(), 1);
    QCOMPARE(loaded.at(0).at(0).toString(), dir.path());
}

void tst_RemoteFileInfoGatherer::fileListRequest()
{
    QTemporaryDir dir;
    makeFiles(dir.path(), 3);
    RemoteFileInfoGatherer gatherer;
    Recorder lists(&gatherer, &RemoteFileInfoGatherer::newListOfFiles);
    Recorder updates(&gatherer, &RemoteFileInfoGatherer::updates);
    Recorder loaded(&gatherer, &RemoteFileInfoGatherer::directoryLoaded);
    // The names are out of order and one does not exist. The reply has to keep the order of the
    // request and still hold a pair for "missing", whose QFileInfo reports that it does not exist.
    // No newListOfFiles is expected, since the directory itself was not listed.
    const QStringList wanted{QStringLiteral("f0002"), QStringLiteral("missing"), QStringLiteral("f0000")};
    gatherer.fetchExtendedInformation(dir.path(), wanted);
    // Emitted from the gatherer thread, possibly before a wait could begin.
    QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), 20000);

    QCOMPARE(lists.count(), 0);
    QCOMPARE(updates.count(), 1);
    const Updates pairs = updates.at(0).at(1).value<Updates>();
    QCOMPARE(pairs.count(), 3);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(pairs.at(i).first, wanted.at(i));
    QVERIFY(pairs.at(0).second.exists());
    QVERIFY(!pairs.at(1).second.exists());
}

void tst_RemoteFileInfoGatherer::duplicateRequestsServedOnce()
{
    QTemporaryDir busy;
    QTemporaryDir dir;
    makeFiles(dir.path(), 2);
    BlockingGatherer gatherer;
    Recorder loaded(&gatherer, &RemoteFileInfoGatherer::directoryLoaded);
    gatherer.list(busy.path());
    QVERIFY(gatherer.entered.tryAcquire(1, 20000)); // the thread is now held

    // While the thread is held on `busy`, four requests queue up: two equal listings and two equal
    // file requests. Each pair is to be served once, so with `busy` there are 1 + 1 + 1 = 3
    // directoryLoaded signals. The listing and the file request name the same directory but do not
    // count as duplicates of each other.
    gatherer.list(dir.path());
    gatherer.list(dir.path());
    gatherer.fetchExtendedInformation(dir.path(), QStringList(QStringLiteral("f0000")));
    gatherer.fetchExtendedInformation(dir.path(), QStringList(QStringLiteral("f0000")));
    gatherer.release();

    QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 3, 20000);
    QTest::qWait(50); // nothing further may arrive
    QCOMPARE(loaded.count(), 3);
    QCOMPARE(loaded.at(0).at(0).toString(), busy.path());
    QCOMPARE(loaded.at(1).at(0).toString(), dir.path());
    QCOMPARE(loaded.at(2).at(0).toString(), dir.path());
}

void tst_RemoteFileInfoGatherer::topLevelReportsDrives()
{
    RemoteFileInfoGatherer gatherer;
    Recorder updates(&gatherer, &RemoteFileInfoGatherer::updates);
    Recorder loaded(&gatherer, &RemoteFileInfoGatherer::directoryLoaded);
    // An empty path asks for the top level. It is answered by one updates signal per drive, each
    // with an empty path and a single pair, in the reverse order of QDir::drives(): signal 0
    // carries the last drive. As directoryLoaded is not emitted here, the wait is on the number of
    // updates.
    gatherer.list(QString());
    const QFileInfoList drives = QDir::drives();
    QTRY_COMPARE_WITH_TIMEOUT(updates.count(), drives.count(), 20000);
    for (int i = 0; i < drives.count(); ++i) {
        const Updates pairs = updates.at(i).at(1).value<Updates>();
        QCOMPARE(updates.at(i).at(0).toString(), QString());
        QCOMPARE(pairs.count(), 1);
        QCOMPARE(pairs.at(0).first, drives.at(drives.count() - 1 - i).absoluteFilePath());
    }
    QCOMPARE(loaded.count(), 0);
}

void tst_RemoteFileInfoGatherer::localDirectoriesAreWatched()
{
    // The model asks for local directories in the form "//tmp/x"; such a
    // directory must still report its changes.
    QTemporaryDir dir;
    RemoteFileInfoGatherer gatherer;
    Recorder loaded(&gatherer, &RemoteFileInfoGatherer::directoryLoaded);
    Recorder lists(&gatherer, &RemoteFileInfoGatherer::newListOfFiles);
    gatherer.list(QLatin1Char('/') + dir.path());
    // Emitted from the gatherer thread, possibly before a wait could begin.
    QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), 20000);
    // Forgets the first listing, so that the next recorded call can only come from the change made
    // below.
    lists.clear();

    QFile f(dir.path() + QStringLiteral("/new"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    QTRY_VERIFY_WITH_TIMEOUT(!lists.isEmpty(), 20000);
    QVERIFY(lists.last().at(1).toStringList().contains(QStringLiteral("new")));
}

void tst_RemoteFileInfoGatherer::symlinksNeverResolved()
{
    QTemporaryDir dir;
    // The link points back to the directory that holds it. Neither the listing nor the direct
    // getInfo() call may emit nameResolved, and setResolveSymlinks(true) must leave the setting
    // off.
    QVERIFY(QFile::link(dir.path(), dir.path() + QStringLiteral("/link")));
    RemoteFileInfoGatherer gatherer;
    Recorder resolved(&gatherer, &RemoteFileInfoGatherer::nameResolved);
    Recorder loaded(&gatherer, &RemoteFileInfoGatherer::directoryLoaded);
    gatherer.setResolveSymlinks(true);
    QVERIFY(!gatherer.resolveSymlinks());
    gatherer.list(dir.path());
    // Emitted from the gatherer thread, possibly before a wait could begin.
    QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), 20000);
    gatherer.getInfo(QFileInfo(dir.path() + QStringLiteral("/link")));
    QCOMPARE(resolved.count(), 0);
}

void tst_RemoteFileInfoGatherer::extendedInformation()
{
    class NamingProvider : public QFileIconProvider
    {
    public:
        QString type(const QFileInfo &) const override { return QStringLiteral("Thing"); }
    };
    QTemporaryDir dir;
    RemoteFileInfoGatherer gatherer;
    const QFileInfo info(dir.path());
    // Without a provider the icon stays null, but the type text is still that of a default
    // QFileIconProvider. Once a provider is set, its text is used by the next getInfo(), which
    // answers directly on the calling thread.
    const ExtendedFileInformation plain = gatherer.getInfo(info);
    QVERIFY(plain.icon.isNull());
    QCOMPARE(plain.displayType, QFileIconProvider().type(info));
    QCOMPARE(plain.fileInfo, info);

    NamingProvider provider;
    gatherer.setIconProvider(&provider);
    QCOMPARE(gatherer.iconProvider(), &provider);
    QCOMPARE(gatherer.getInfo(info).displayType, QStringLiteral("Thing"));
}

void tst_RemoteFileInfoGatherer::unreadableDirectory()
{
    RemoteFileInfoGatherer gatherer;
    Recorder lists(&gatherer, &RemoteFileInfoGatherer::newListOfFiles);
    Recorder updates(&gatherer, &RemoteFileInfoGatherer::updates);
    Recorder loaded(&gatherer, &RemoteFileInfoGatherer::directoryLoaded);
    // A directory that cannot be listed still ends with directoryLoaded, so that whoever waits for
    // it is not left hanging, but no names or details come with it.
    gatherer.list(QStringLiteral("/nonexistent/for/sure"));
    // Emitted from the gatherer thread, possibly before a wait could begin.
    QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), 20000);
    QCOMPARE(lists.count(), 0);
    QCOMPARE(updates.count(), 0);
}

void tst_RemoteFileInfoGatherer::installedHandlerServesNewModels()
{
    // The handler is asked when a model is constructed: `before` exists already and does not
    // count, `after` brings the count to 1, and `plain` comes after the handler was taken out. The
    // gatherer made for `after` is found among its children. The handler is a local object, so it
    // has to be uninstalled before the test returns.
    CountingHandler handler;
    RemoteFileSystemModel before;
    RemoteFileSystemModel::setRemoteFileInfoGathererHandler(&handler);
    QCOMPARE(RemoteFileSystemModel::remoteFileInfoGathererHandler(), &handler);
    {
        RemoteFileSystemModel after;
        QCOMPARE(handler.created, 1);
        QCOMPARE(after.findChildren<RemoteFileInfoGatherer *>().count(), 1);
    }
    RemoteFileSystemModel::setRemoteFileInfoGathererHandler(nullptr);
    RemoteFileSystemModel plain;
    QCOMPARE(handler.created, 1);
}

void tst_RemoteFileInfoGatherer::destroyedWhileListing()
{
    QTemporaryDir dir;
    makeFiles(dir.path(), 3000);
    auto *gatherer = new RemoteFileInfoGatherer;
    QSemaphore firstBatch;
    QAtomicInt loaded;
    QAtomicPointer<QThread> loadedIn;
    // Both lambdas run on the thread that emits and use local variables by reference, so these
    // must outlive the gatherer; the explicit delete below sees to that. Waiting for the first
    // batch makes sure the listing has begun before the object is destroyed.
    connect(gatherer, &RemoteFileInfoGatherer::updates, gatherer, [&] { firstBatch.release(); },
            Qt::DirectConnection);
    connect(gatherer, &RemoteFileInfoGatherer::directoryLoaded, gatherer,
            [&] {
                loadedIn.storeRelease(QThread::currentThread());
                loaded.ref();
            },
            Qt::DirectConnection);
    gatherer->list(dir.path());
    gatherer->list(dir.path() + QStringLiteral("/never"));
    QVERIFY(firstBatch.tryAcquire(1, 20000));
    delete gatherer; // returns once the listing has stopped
    // The listing still reports its end, from the gatherer thread; the
    // request queued behind it is dropped.
    QCOMPARE(loaded.loadAcquire(), 1);
    QVERIFY(loadedIn.loadAcquire() != QThread::currentThread());
}

QTEST_MAIN(tst_RemoteFileInfoGatherer)
#include "tst_remotefileinfogatherer.moc"
