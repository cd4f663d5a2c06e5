// What the session tells about itself: the support information written to
// the logs at start and at shutdown, the property table of the run and the
// build, and the launch facts other parts read (attach, MPI, target).
#include "vsystem2.h"

#include "common/config/kivconfig.h"
#include "common/launch/debuggers.h"
#include "common/launch/launchcontext.h"
#include "common/launch/lsystem2.h"
#include "common/launch/mpiversioninfo.h"
#include "common/portal/portal.h"
#include "common/remote/remotelaunchmanager.h"
#include "common/startup/zorvanetool.h"
#include "common/utils/suiteenv.h"
#include "common/utils/syscalls.h"
#include "common/utils/version.h"

#include <QCoreApplication>

namespace {

QString versionText()
{
    const QString version = sc_version();
    QString text = version.isEmpty() ? QStringLiteral("NA") : version;
    if (suiteEnvFlag("VERBOSE_BUILD_INFO"))
        text += QStringLiteral(", %1").arg(QString::fromLatin1(Version::VCS_BRANCH));
    text += QCoreApplication::translate("VSystem2", ", ID %1")
                    .arg(QString::fromLatin1(Version::VCS_COMMIT_ID));
    text += QCoreApplication::translate("VSystem2", ", ReviewID %1")
                    .arg(QString::fromLatin1(Version::VCS_REVIEW_ID));
    text += QCoreApplication::translate("VSystem2", ", PatchID %1")
                    .arg(QString::fromLatin1(Version::VCS_PATCHSET_ID));
    return text;
}

// "Distro OS version arch, date", the OS left out for a named Linux
// distribution.
QString buildText()
{
    QString text = Version::buildhostPlatform();
    if (suiteEnvFlag("VERBOSE_BUILD_INFO"))
        text += QCoreApplication::translate("VSystem2", ", host %1")
                        .arg(QString::fromLatin1(Version::BUILDHOST_HOSTNAME));
    text += QStringLiteral(", %1").arg(QString::fromLatin1(Version::COMPILATION_DATETIME));
    return text;
}

// The configured program is started by the session (not attached to, not
// started by the user, not found by Brisk Launch).
bool launchesConfiguredProgram(const KIVConfig *config)
{
    return config && !config->briskLaunchMode
            && !(config->attachModeEnabled && config->application.isEmpty())
            && !config->manualLaunchModeEnabled;
}

} // namespace

void VSystem2::getInitialSupportInformation(QStringList &lines) const
{
    ZorvaneTool *tool = ZorvaneTool::currentTool();
    lines.append(tr("Product: %1").arg(tool ? tool->getFriendlyName() : QString()));
    const QString version = versionText();
    const QString build = buildText();
    if (RemoteLaunchManager::isAnyRemote()) {
        const PortalInfo info = mPortal ? mPortal->info() : PortalInfo();
        lines.append(tr("Remote client version: %1").arg(version));
        lines.append(tr("Remote daemon version: %1").arg(info.version()));
        lines.append(tr("Remote client build: %1").arg(build));
        lines.append(tr("Remote daemon build: %1").arg(info.build()));
        lines.append(tr("Remote client OS: %1").arg(sc_uname()));
        lines.append(tr("Remote daemon OS: %1").arg(info.unixName()));
    } else {
        lines.append(tr("Frontend version: %1").arg(version));
        lines.append(tr("Frontend build: %1").arg(build));
        lines.append(tr("Frontend OS: %1").arg(sc_uname()));
        lines.append(tr("Remote client not being used."));
    }
    lines.append(tr("Modules: %1")
                         .arg(QString::fromLocal8Bit(qgetenv("LOADEDMODULES"))
                                      .replace(QLatin1Char(':'), QStringLiteral(", "))));
    const MPIVersionInfo mpi = getMPIVersionInfo();
    lines.append(tr("MPI version: %1").arg(mpi.getDisplayName()));
    if (!mpi.is(MPIVersionInfo::NO_MPI_NAME))
        lines.append(tr("MPI run executable name: %1").arg(mpi.getMPIExecutableName()));
    const KIVConfig *config = KIVConfig::getInstance();
    if (launchesConfiguredProgram(config))
        lines.append(tr("Target application executable: %1").arg(config->application));
    lines.append(tr("Search for <support_info> for further details on compute nodes"));
    lines.append(QString());
}

void VSystem2::getFinalSupportInformation(QStringList &lines) const
{
    lines.append(QString());
    if (!mNodeHardware.isEmpty()) {
        lines.append(tr("Compute node hardware: %1").arg(mNodeHardware));
        lines.append(tr("Compute node OS: %1").arg(mNodeOs));
    }
    if (!mEntryPointLanguage.isEmpty())
        lines.append(tr("Programming Language (entry point): %1").arg(mEntryPointLanguage));
    if (!mLastException.isEmpty())
        lines.append(tr("Last exception\n%1").arg(mLastException));
    lines.append(QString());
}

QVariantMap VSystem2::getProperties() const
{
    const MPIVersionInfo mpi = getMPIVersionInfo();
    QVariantMap application;
    application.insert(QStringLiteral("cuda"), mCudaEnabled);
    application.insert(QStringLiteral("rocm"), mRocmEnabled);
    application.insert(QStringLiteral("xe"), mXeEnabled);
    application.insert(QStringLiteral("mpi"), getLaunchConfig().useMPIFromConfig());
    application.insert(QStringLiteral("mpiname"), mpi.getName());
    application.insert(QStringLiteral("architecture"),
                       SystemInfo::targetArchitectureToString(getTargetArchitecture()));
    QVariantMap system;
    system.insert(QStringLiteral("architecture"), QString::fromLatin1(Version::BUILDHOST_ARCH));
    system.insert(QStringLiteral("os"), QString::fromLatin1(Version::BUILDHOST_OS));
    system.insert(QStringLiteral("revision"),
                  QString::fromLatin1(Version::BUILDHOST_OS_DISTRIBUTION_VERSION));
    system.insert(QStringLiteral("distribution"),
                  QString::fromLatin1(Version::BUILDHOST_OS_DISTRIBUTION_NAME));
    return {{QStringLiteral("application"), application}, {QStringLiteral("system"), system}};
}

QString VSystem2::getDebuggerName() const
{
    const QString fallback = QString::fromLatin1(XML_DEBUGGER_DEFAULT);
    return mLaunchSystem ? mLaunchSystem->getDebuggerName().valueOr(fallback) : fallback;
}

MPIVersionInfo VSystem2::getMPIVersionInfo() const
{
    const MPIVersionInfo fromLaunch = mLaunchContext
            ? mLaunchContext->getMPIVersionInfo().valueOr(MPIVersionInfo())
            : MPIVersionInfo();
    if (fromLaunch.isValid())
        return fromLaunch;
    KIVConfig *config = KIVConfig::getInstance();
    return config ? config->getMPIVersionInfo() : fromLaunch;
}

bool VSystem2::isAttach() const
{
    return getLaunchConfig().attachModeEnabled;
}

bool VSystem2::isManualLaunch() const
{
    return getLaunchConfig().manualLaunchModeEnabled;
}

bool VSystem2::isNoMPI() const
{
    return getMPIVersionInfo().is(MPIVersionInfo::NO_MPI_NAME);
}

bool VSystem2::isOpenMPIEnvName()
{
    return sInstance && sInstance->getMPIVersionInfo().is(MPI_ENV_OPEN_MPI);
}

bool VSystem2::isUpc(bool defaultValue) const
{
    if (mTarget.isEmpty() || !mLaunchSystem)
        return defaultValue;
    const Maybe<QString> library = mLaunchSystem->getUdaPluginLibrary();
    return library.isValid() ? !library.value().isEmpty() : defaultValue;
}

SystemInfo::TargetArchitecture VSystem2::getTargetArchitecture() const
{
    // 8 is no architecture the table names: "unknown".
    return mLaunchSystem ? mLaunchSystem->getTargetArchitecture().valueOr(
                                   SystemInfo::TargetArchitecture(8))
                         : SystemInfo::TargetArchitecture(8);
}

bool VSystem2::hasExperimentalProctableSupport() const
{
    return mLaunchSystem && mLaunchSystem->hasExperimentalProctableSupport().isTrue();
}
