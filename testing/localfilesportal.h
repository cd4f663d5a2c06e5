#pragma once

// A scripted portal that answers existence and file information from the
// local file system; other calls come from the script.

#include "testing/fakeportal.h"

#include <QFileInfo>

class LocalFilesPortal : public FakePortal
{
public:
    ~LocalFilesPortal() override { cleanupObjects(); }
    // The portal's service objects; a test that installs the portal first
    // makes them after.
    void createServices() { initObjectsExcludingSessionLaunch(); }
    bool fileExists(const QString &filename) override { return QFileInfo::exists(filename); }
    RemoteFileInfo getFileInfo(const QString &filename) override
    {
        RemoteFileInfo info;
        const QFileInfo local(filename);
        info.fileName = local.fileName();
        info.absoluteFilePath = local.absoluteFilePath();
        info.absolutePath = local.absolutePath();
        info.suffix = local.suffix();
        info.isDir = local.isDir();
        info.isFile = local.isFile();
        return info;
    }
};
