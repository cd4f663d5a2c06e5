#pragma once

// This host as the current portal, with the suite installed in one directory
// and the user's configuration and home in others: files are listed and read
// through its real utilities. Installed for its lifetime.

#include "testing/inprocessportal.h"

#include "common/portal/portalinfo.h"

#include <QDataStream>

class InstalledPortal : public InProcessPortal
{
public:
    InstalledPortal(const QString &installDir, const QString &configDir, const QString &homeDir)
        : mInstallDir(installDir)
    {
        // The portal's information is only written from its stream form.
        QByteArray bytes;
        {
            QDataStream out(&bytes, QIODevice::WriteOnly);
            out << QString() << configDir << homeDir << QString() << QString();
        }
        PortalInfo info;
        QDataStream in(bytes);
        in >> info;
        setInfo(info);
        initObjectsExcludingSessionLaunch();
        Portal::setRemote(this, false);
    }
    ~InstalledPortal() override
    {
        Portal::setRemote(nullptr, false);
        cleanupObjects();
    }
    QString kivPath() override { return mInstallDir; }

private:
    QString mInstallDir;
};
