#include "portalinfo.h"

#include "common/utils/singleton.h"
#include "common/utils/suiteenv.h"
#include "common/utils/syscalls.h"
#include "common/utils/version.h"
#include "common/utils/zorvaneglobals.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>

namespace {

QString constant(const char *text)
{
    return text ? QString::fromLatin1(text) : QString();
}

QString tr(const char *text)
{
    return QCoreApplication::translate("QObject", text);
}

QString buildText(bool verbose)
{
    QString text = Version::buildhostPlatform();
    if (verbose)
        text += tr(", host %1").arg(constant(Version::BUILDHOST_HOSTNAME));
    return text + tr(", %1").arg(constant(Version::COMPILATION_DATETIME));
}

QString versionText(bool verbose)
{
    QString text = sc_version();
    if (text.isNull())
        text = tr("NA");
    if (verbose)
        text += tr(", %1").arg(constant(Version::VCS_BRANCH));
    text += tr(", ID %1").arg(constant(Version::VCS_COMMIT_ID));
    text += tr(", ReviewID %1").arg(constant(Version::VCS_REVIEW_ID));
    text += tr(", PatchID %1").arg(constant(Version::VCS_PATCHSET_ID));
    return text;
}

} // namespace

void PortalInfo::init()
{
    const bool verbose = suiteEnvFlag("VERBOSE_BUILD_INFO");
    mBuild = buildText(verbose);
    mConfigDir = Singleton<ZorvaneGlobals>::instance()->localConfigDir();
    mHomeDir = QDir::homePath();
    mUnixName.clear();
    mLocalUnixName = true;
    mVersion = versionText(verbose);
}

QString PortalInfo::unixName() const
{
    return mLocalUnixName ? sc_uname() : mUnixName;
}

bool PortalInfo::operator==(const PortalInfo &other) const
{
    return mBuild == other.mBuild && mConfigDir == other.mConfigDir
        && mHomeDir == other.mHomeDir
        && ((mLocalUnixName && other.mLocalUnixName) || unixName() == other.unixName())
        && mVersion == other.mVersion;
}

QDataStream &operator<<(QDataStream &stream, const PortalInfo &info)
{
    return stream << info.mBuild << info.mConfigDir << info.mHomeDir << info.unixName()
                  << info.mVersion;
}

QDataStream &operator>>(QDataStream &stream, PortalInfo &info)
{
    // A field the stream does not give keeps its value, as when it was
    // filled at init().
    if (info.mLocalUnixName) {
        info.mUnixName = sc_uname();
        info.mLocalUnixName = false;
    }
    return stream >> info.mBuild >> info.mConfigDir >> info.mHomeDir >> info.mUnixName
        >> info.mVersion;
}
