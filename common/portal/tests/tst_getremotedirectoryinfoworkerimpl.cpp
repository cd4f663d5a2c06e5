#include "common/portal/getremotedirectoryinfoworkerimpl.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QStringList names(const RemoteDirectoryInfo &info)
{
    QStringList result;
    for (const RemoteFileInfo &entry : info.contents)
        result.append(entry.fileName);
    return result;
}

RemoteDirectoryInfo resultAt(const QSignalSpy &spy, int i)
{
    return spy.at(i).at(0).value<RemoteDirectoryInfo>();
}

} // namespace

class TestGetRemoteDirectoryInfoWorkerImpl : public QObject
{
    Q_OBJECT

private slots:
    // The call returns before the listing; the result comes from the event
    // loop, and two requests give two results told apart by their records.
    void listsOnThePool()
    {
        QTemporaryDir dir;
        QTemporaryDir other;
        QVERIFY(dir.isValid() && other.isValid());
        QFile f(dir.filePath(QStringLiteral("a.txt")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));

        GetRemoteDirectoryInfoWorkerImpl worker;
        QSignalSpy results(&worker, &GetRemoteDirectoryInfoWorkerImpl::remoteDirectoryInfo);
        worker.getRemoteDirectoryInfo(dir.path());
        worker.getRemoteDirectoryInfo(other.path());
        QCOMPARE(results.count(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(results.count(), 2, 10000);

        QMap<QString, RemoteDirectoryInfo> byPath;
        for (int i = 0; i < 2; ++i)
            byPath.insert(resultAt(results, i).absoluteFilePath, resultAt(results, i));
        const RemoteDirectoryInfo listed = byPath.value(QFileInfo(dir.path()).absoluteFilePath());
        QVERIFY(listed.exists);
        QVERIFY(listed.isDir);
        QVERIFY(names(listed).contains(QStringLiteral("a.txt")));
        QVERIFY(names(listed).contains(QStringLiteral("sub")));
        QVERIFY(byPath.contains(QFileInfo(other.path()).absoluteFilePath()));
    }

    void fileOrMissingPathHasNoContents_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::newRow("a file") << true;
        QTest::newRow("missing") << false;
    }

    void fileOrMissingPathHasNoContents()
    {
        QFETCH(bool, exists);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("f"));
        if (exists) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        GetRemoteDirectoryInfoWorkerImpl worker;
        QSignalSpy results(&worker, &GetRemoteDirectoryInfoWorkerImpl::remoteDirectoryInfo);
        worker.getRemoteDirectoryInfo(path);
        QVERIFY(results.wait(10000));
        const RemoteDirectoryInfo info = resultAt(results, 0);
        QCOMPARE(info.exists, exists);
        QCOMPARE(info.isFile, exists);
        QVERIFY(info.contents.isEmpty());
    }

    // The worker may go before its listings end: they finish and are
    // dropped, nothing is touched after the worker has gone.
    void workerDestroyedWhileListing()
    {
        QTemporaryDir dir;
        for (int i = 0; i < 200; ++i) {
            QFile f(dir.filePath(QStringLiteral("f%1").arg(i)));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        for (int round = 0; round < 20; ++round) {
            auto *worker = new GetRemoteDirectoryInfoWorkerImpl;
            for (int i = 0; i < 5; ++i)
                worker->getRemoteDirectoryInfo(dir.path());
            delete worker;
        }
        QVERIFY(QThreadPool::globalInstance()->waitForDone(20000));
        QCoreApplication::processEvents();
    }
};

QTEST_GUILESS_MAIN(TestGetRemoteDirectoryInfoWorkerImpl)
#include "tst_getremotedirectoryinfoworkerimpl.moc"
