/*
 * Checks a watcher that reports changes in watched directories by a signal carrying the
 * directory's path. Each test makes its own temporary directories, attaches a signal spy, adds
 * paths and then writes files to provoke a report or to show that none comes. Waiting runs the
 * event loop, which the watcher's reports need.
 */
#include "common/portal/remotefilesystemwatcherimpl.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Appends, so an existing file grows and a missing one is created. The file is closed on return,
// which hands the bytes to the system before the caller starts waiting.
bool writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Append) && f.write(content) == content.size();
}

} // namespace

class TestRemoteFileSystemWatcherImpl : public QObject
{
    Q_OBJECT

private slots:
    void directoryChangeIsReported()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        RemoteFileSystemWatcherImpl watcher;
        QSignalSpy changed(&watcher, &RemoteFileSystemWatcherImpl::directoryChanged);
        watcher.addPath(dir.path());
        QVERIFY(writeFile(dir.filePath(QStringLiteral("new")), "x"));
        QVERIFY(changed.wait(10000));
        QCOMPARE(changed.first().first().toString(), dir.path());
    }

    // Only directories are reported: a changed watched file says nothing.
    void fileChangeIsNotReported()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath(QStringLiteral("f"));
        QVERIFY(writeFile(file, "a"));
        RemoteFileSystemWatcherImpl watcher;
        QSignalSpy changed(&watcher, &RemoteFileSystemWatcherImpl::directoryChanged);
        watcher.addPath(file);
        QVERIFY(writeFile(file, "b"));
        // Silence can only be shown by letting time pass, so this takes the full second when the
        // test succeeds.
        QVERIFY(!changed.wait(1000));
    }

    void clearAndRemoveStopReports()
    {
        QTemporaryDir dir;
        QTemporaryDir other;
        QVERIFY(dir.isValid() && other.isValid());
        RemoteFileSystemWatcherImpl watcher;
        QSignalSpy changed(&watcher, &RemoteFileSystemWatcherImpl::directoryChanged);
        watcher.addPath(dir.path());
        watcher.addPath(other.path());
        // Adding a path that does not exist, or removing one that was never added, must leave the
        // other watches working.
        watcher.addPath(dir.filePath(QStringLiteral("missing")));
        watcher.removePath(QStringLiteral("/never/added"));
        watcher.removePath(other.path());
        QVERIFY(writeFile(other.filePath(QStringLiteral("x")), "x"));
        QVERIFY(writeFile(dir.filePath(QStringLiteral("y")), "y"));
        QVERIFY(changed.wait(10000));
        // Allows a late report for the removed directory to arrive before the loop checks that all
        // reports name the one still watched.
        QTest::qWait(300);
        for (const QList<QVariant> &args : qAsConst(changed))
            QCOMPARE(args.first().toString(), dir.path());

        // The first directory was still watched up to here, as the report above showed, so the
        // silence that follows is the work of clear().
        watcher.clear();
        changed.clear();
        QVERIFY(writeFile(dir.filePath(QStringLiteral("z")), "z"));
        QVERIFY(!changed.wait(1000));
    }
};

QTEST_GUILESS_MAIN(TestRemoteFileSystemWatcherImpl)
#include "tst_remotefilesystemwatcherimpl.moc"
