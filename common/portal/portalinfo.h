#pragma once

#include <QMetaType>
#include <QString>

class QDataStream;

// Who and what a portal's host is: the build and version of the program
// that serves the portal, the user's configuration and home directories
// there, and the host's operating system. Null strings until filled.
// The local host's operating system is looked up (lsb_release, a shell
// script) only when first asked for: start-up does not wait for it.
//
// Stream form: build, configDir, homeDir, unixName, version (QStrings).
class PortalInfo
{
public:
    // Fills every field for the local host.
    void init();

    QString build() const { return mBuild; }
    QString configDir() const { return mConfigDir; }
    QString homeDir() const { return mHomeDir; }
    QString unixName() const;
    QString version() const { return mVersion; }

    bool operator==(const PortalInfo &other) const;
    bool operator!=(const PortalInfo &other) const { return !(*this == other); }

private:
    friend QDataStream &operator<<(QDataStream &stream, const PortalInfo &info);
    friend QDataStream &operator>>(QDataStream &stream, PortalInfo &info);

    QString mBuild;
    QString mConfigDir;
    QString mHomeDir;
    QString mUnixName;
    QString mVersion;
    // Filled by init(): the name is this host's, from sc_uname() (which
    // keeps it), rather than mUnixName.
    bool mLocalUnixName = false;
};

QDataStream &operator<<(QDataStream &stream, const PortalInfo &info);
QDataStream &operator>>(QDataStream &stream, PortalInfo &info);

Q_DECLARE_METATYPE(PortalInfo)
