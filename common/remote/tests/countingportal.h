#pragma once

// An in-process portal on a temporary folder that counts what it is asked,
// and the fixture around it, for the tests of the remote file engine and of
// the file dialog's gatherer.

#include "common/remote/remotefileenginecache.h"
#include "testing/inprocessportal.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Counts the portal requests that reach the host: single descriptions,
// directory listings, and listing workers created behind the portal.
class CountingPortal : public InProcessPortal
{
public:
    CountingPortal() { initObjectsExcludingSessionLaunch(); }
    ~CountingPortal() override { cleanupObjects(); }

    RemoteDirectoryInfo getDirectoryInfo(const QString &directory) override
    {
        ++directoryRequests;
        return InProcessPortal::getDirectoryInfo(directory);
    }

    RemoteFileInfo getFileInfo(const QString &filename) override
    {
        ++fileRequests;
        return InProcessPortal::getFileInfo(filename);
    }

    int createObject(const QString &className, PortalObject *proxy) override
    {
        if (className == QLatin1String("GetRemoteDirectoryInfoWorkerImpl"))
            ++listingWorkers;
        return InProcessPortal::createObject(className, proxy);
    }

    int requests() const { return directoryRequests + fileRequests; }
    void reset() { directoryRequests = fileRequests = listingWorkers = 0; }

    QAtomicInt directoryRequests = 0;
    QAtomicInt fileRequests = 0;
    QAtomicInt listingWorkers = 0;
};

QString remote(const QString &path)
{
    return QStringLiteral("remote:") + path;
}

bool touch(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
}

// What both tests set up around each test function: a fresh counting portal
// as the remote one, over a temporary folder holding "a.c", "b.h" and
// "sub", with nothing counted and nothing cached.
class CountingPortalFixture
{
protected:
    // For init(): a failure here fails the test before it runs.
    void setUpPortal()
    {
        mPortal = std::make_unique<CountingPortal>();
        Portal::setRemote(mPortal.get(), false);
        mDir = std::make_unique<QTemporaryDir>();
        QVERIFY(mDir->isValid());
        QVERIFY(touch(mDir->filePath(QStringLiteral("a.c"))));
        QVERIFY(touch(mDir->filePath(QStringLiteral("b.h"))));
        QVERIFY(QDir(dirPath()).mkdir(QStringLiteral("sub")));
        cache().clear();
        mPortal->reset();
    }

    // For cleanup().
    void tearDownPortal()
    {
        Portal::setRemote(nullptr, false);
        mPortal.reset();
        mDir.reset();
    }

    QString dirPath() const { return mDir->path(); }
    static RemoteFileEngineCache &cache() { return RemoteFileEngineCache::instance(); }

    std::unique_ptr<CountingPortal> mPortal;
    std::unique_ptr<QTemporaryDir> mDir;
};

} // namespace
