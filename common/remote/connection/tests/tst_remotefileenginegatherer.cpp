// The remote file dialog's gatherer, listing through the remote file engine
// against an in-process portal on a temporary folder that counts what it is
// asked.

#include "common/remote/connection/remotefileenginegatherer.h"
#include "common/remote/remotefileengine.h"
#include "common/remote/remotefileenginecache.h"

#include "common/launch/remotefilesystemwatcher.h"
#include "common/remote/tests/countingportal.h"
#include "gui-util/remotefiledialog.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// mHandler is made once and serves all the tests, while init() and cleanup() set up and tear down
// the portal around each one.
class TestRemoteFileEngineGatherer : public QObject, public CountingPortalFixture
{
    Q_OBJECT

private:
    std::unique_ptr<RemoteFileEngineHandler> mHandler;

private slots:
    void initTestCase()
    {
        // The prefix is set through the dialog, and the comparison below makes sure that the
        // engine sees the same one.
        RemoteFileDialog::setRemotePrefix(QStringLiteral("remote:"));
        MyRemoteFileInfoGathererHandler::install();
        QCOMPARE(RemoteFileEngine::remotePrefix(), QStringLiteral("remote:"));
        mHandler = std::make_unique<RemoteFileEngineHandler>();
    }

    void init() { setUpPortal(); }
    void cleanup() { tearDownPortal(); }

    void cleanupTestCase() { cache().clear(); }

    void gathererListsWithOneWorkerAndRelistsOnChange()
    {
        auto gatherer = std::make_unique<MyRemoteFileInfoGatherer>(nullptr);
        QSignalSpy loaded(gatherer.get(), &RemoteFileInfoGatherer::directoryLoaded);

        gatherer->fetchExtendedInformation(remote(dirPath()), QStringList());
        // No event has been processed since the fetch, so the call itself must set the busy
        // cursor. overrideCursor() is null when none is set, hence the test before shape().
        QCOMPARE(QGuiApplication::overrideCursor() ? QGuiApplication::overrideCursor()->shape()
                                                   : Qt::ArrowCursor,
                 Qt::BusyCursor);
        QTRY_VERIFY(!loaded.isEmpty());
        QTRY_VERIFY(!QGuiApplication::overrideCursor());
        QCOMPARE(int(mPortal->listingWorkers), 1);
        // The listing goes through a worker alone: one worker, and no request to the portal.
        QCOMPARE(mPortal->requests(), 0);
        RemoteDirectoryInfo listing;
        QVERIFY(cache().findDirectory(dirPath(), &listing));
        QVERIFY(!listing.find(QStringLiteral("a.c")).isNull());

        // The watcher behind the portal may report the new file as well;
        // either way the listing is dropped at once and fetched anew.
        QVERIFY(touch(dirPath() + QStringLiteral("/new.c")));
        // Emitted by hand, so the test does not depend on when the real watcher reports. The next
        // check runs without an event loop in between, so the cached listing must be gone when the
        // emit returns.
        emit gatherer->watcher()->directoryChanged(dirPath());
        QVERIFY(!cache().findDirectory(dirPath(), &listing));
        QTRY_VERIFY(cache().findDirectory(dirPath(), &listing)
                    && !listing.find(QStringLiteral("new.c")).isNull());
        // Not exactly two, since a report from the real watcher may cause one more listing.
        QVERIFY(int(mPortal->listingWorkers) >= 2);
        QCOMPARE(mPortal->requests(), 0);
        QTRY_VERIFY(!QGuiApplication::overrideCursor());

        // An empty path must not leave a busy cursor behind.
        gatherer->fetchExtendedInformation(QString(), QStringList());
        QVERIFY(!QGuiApplication::overrideCursor());
        gatherer.reset();
    }

    void newGathererEmptiesTheCaches()
    {
        // Fills the cache first, so that the zero below can only come from the gatherer's
        // constructor.
        RemoteFileEngine(remote(dirPath())).directoryInfo();
        QCOMPARE(cache().directoryCount(), 1);
        MyRemoteFileInfoGatherer gatherer(nullptr);
        QCOMPARE(cache().directoryCount(), 0);
    }
};

QTEST_MAIN(TestRemoteFileEngineGatherer)
#include "tst_remotefileenginegatherer.moc"
