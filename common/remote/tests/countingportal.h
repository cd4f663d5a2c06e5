#pragma once

// An in-process portal on a temporary folder that counts what it is asked,
// for the tests of the remote file engine and of the file dialog's gatherer.

#include "testing/inprocessportal.h"

#include <QAtomicInt>
#include <QFile>
#include <QString>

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

} // namespace
