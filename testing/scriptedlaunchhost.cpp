#include "scriptedlaunchhost.h"

#include "common/launch/launchconfig.h"
#include "common/launch/portalutils.h"
#include "common/streams/boolqstringqpair.h"

namespace {

const QString LauncherClass = QStringLiteral("launch::internal::SessionLaunchImpl");
const QString DebuggersClass = QStringLiteral("portal::internal::DebuggersImpl");
// Ids of the scripted objects, far above those the in-process portal hands out.
constexpr int LauncherId = 900001;
constexpr int DebuggersId = 900002;

template<typename T> const T &argument(const QGenericArgument *args, int index)
{
    return *static_cast<const T *>(args[index].data());
}

} // namespace

ScriptedLaunchHost::ScriptedLaunchHost()
    : mMpis(defaultImplementations())
    , mDebuggerNames(
          {QStringLiteral("Automatic (recommended)"), QStringLiteral("GNU default (gdb)")})
    , mDebuggerInternal({QStringLiteral("default"), QStringLiteral("gdb")})
    , mDebuggerAvailable({true, true})
{
    initObjects();
    Portal::setRemote(this, false);
}

ScriptedLaunchHost::~ScriptedLaunchHost()
{
    Portal::setRemote(nullptr, false);
    cleanupObjects();
}

QList<ScriptedLaunchHost::Mpi> ScriptedLaunchHost::defaultImplementations()
{
    return {
        {QStringLiteral("openmpi"), QStringLiteral("Open MPI"), QStringLiteral("mpirun")},
        {QStringLiteral("mpich"), QStringLiteral("MPICH"), QStringLiteral("/usr/bin/mpiexec")},
        {QStringLiteral("intel-mpi"), QStringLiteral("Intel MPI"), QStringLiteral("mpiexec.hydra")},
        {QStringLiteral("slurm"), QStringLiteral("SLURM (generic)"), QStringLiteral("srun")},
    };
}

MPIVersionInfo ScriptedLaunchHost::describe(const Mpi &mpi)
{
    return MPIVersionInfo(mpi.configName, mpi.configName, mpi.displayName, mpi.launcher,
                          mpi.launcher, QStringList(), QString(), QString(),
                          QStringList {QStringLiteral("-np")}, QStringList(),
                          MPIVersionInfo::SendToProcesses, true, false, false, false, false, true,
                          false, false, false, false, false, true, true, true, false, false, false,
                          false, false, false, false, QString());
}

void ScriptedLaunchHost::setDebuggers(const QStringList &displayNames,
                                      const QStringList &internalNames,
                                      const QList<bool> &available)
{
    mDebuggerNames = displayNames;
    mDebuggerInternal = internalNames;
    mDebuggerAvailable = available;
}

void ScriptedLaunchHost::setNodeListAnswer(bool valid, const QString &explanation)
{
    mNodeListValid = valid;
    mNodeListExplanation = explanation;
}

QString ScriptedLaunchHost::kivPath()
{
    return mKivPath.isEmpty() ? InProcessPortal::kivPath() : mKivPath;
}

int ScriptedLaunchHost::createObject(const QString &className, PortalObject *proxy)
{
    if (className == LauncherClass || className == DebuggersClass) {
        const int id = className == LauncherClass ? LauncherId : DebuggersId;
        (className == LauncherClass ? mLauncherId : mDebuggersId) = id;
        addPortalObject(proxy, id);
        return id;
    }
    return InProcessPortal::createObject(className, proxy);
}

void ScriptedLaunchHost::destroyObject(int id)
{
    if (id == mLauncherId || id == mDebuggersId) {
        removePortalObject(id);
        return;
    }
    InProcessPortal::destroyObject(id);
}

const ScriptedLaunchHost::Mpi *ScriptedLaunchHost::byConfigName(const QString &name) const
{
    if (name == MPIVersionInfo::AUTO_DETECT)
        return mMpis.isEmpty() ? nullptr : &mMpis.first();
    for (const Mpi &mpi : mMpis) {
        if (mpi.configName == name)
            return &mpi;
    }
    return nullptr;
}

bool ScriptedLaunchHost::invokeSlot(int id, const QLatin1String &slot, bool async,
                                    QGenericReturnArgument r, const QGenericArgument *args)
{
    const QByteArray name(slot.data(), slot.size());
    mCalls[QString::fromLatin1(name)]++;
    if (id == mLauncherId && id != -1)
        return !mFailing && answerLauncher(name, r.data(), args);
    if (id == mDebuggersId && id != -1)
        return !mFailing && answerDebuggers(name, r.data(), args);
    if (!mBackendSupport && utils() && id == utils()->objectId()
        && name == QByteArrayLiteral("getSystemInfo"))
        return false;
    return InProcessPortal::invokeSlot(id, slot, async, r, args);
}

bool ScriptedLaunchHost::answerLauncher(const QByteArray &slot, void *result,
                                        const QGenericArgument *args)
{
    if (!result)
        return true;
    if (slot == "getValidMpiVersions") {
        QStringList names;
        for (const Mpi &mpi : mMpis)
            names.append(mpi.displayName);
        *static_cast<QStringList *>(result) = names;
        return true;
    }
    if (slot == "getMPIVersionDisplayNameToConfigName") {
        const QString &display = argument<QString>(args, 0);
        QString config;
        for (const Mpi &mpi : mMpis) {
            if (mpi.displayName == display)
                config = mpi.configName;
        }
        *static_cast<QString *>(result) = config;
        return true;
    }
    if (slot == "getMPIVersionConfigNameToDisplayName") {
        const Mpi *mpi = byConfigName(argument<QString>(args, 0));
        *static_cast<QString *>(result) = mpi ? mpi->displayName : QString();
        return true;
    }
    if (slot == "getMPIVersionInfo") {
        const Mpi *mpi = byConfigName(argument<QString>(args, 0));
        *static_cast<MPIVersionInfo *>(result) = mpi ? describe(*mpi) : MPIVersionInfo();
        return true;
    }
    if (slot == "checkAttachNodeList") {
        *static_cast<BoolQStringQPair *>(result)
            = BoolQStringQPair(mNodeListValid, mNodeListExplanation);
        return true;
    }
    // Anything else the launcher of a real host would know; unscripted here.
    return false;
}

bool ScriptedLaunchHost::answerDebuggers(const QByteArray &slot, void *result,
                                         const QGenericArgument *args)
{
    if (!result)
        return true;
    if (slot == "userDebuggerView" || slot == "getFriendlyNames") {
        *static_cast<QStringList *>(result) = mDebuggerNames;
        return true;
    }
    if (slot == "getDebuggerNames") {
        *static_cast<QStringList *>(result) = mDebuggerInternal;
        return true;
    }
    if (slot == "userAvailabilityView") {
        *static_cast<QList<bool> *>(result) = mDebuggerAvailable;
        return true;
    }
    if (slot == "userDebuggerIndex") {
        *static_cast<int *>(result) = mDebuggerInternal.indexOf(argument<QString>(args, 0));
        return true;
    }
    if (slot == "getDebuggerName") {
        const int index = mDebuggerNames.indexOf(argument<QString>(args, 0));
        *static_cast<QString *>(result) = mDebuggerInternal.value(index);
        return true;
    }
    if (slot == "getFirstRealName") {
        *static_cast<QString *>(result) = mDebuggerInternal.value(0);
        return true;
    }
    return false;
}
