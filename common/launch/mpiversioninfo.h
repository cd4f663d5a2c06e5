#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>

class QDataStream;

// One MPI implementation (or job launcher, UPC or Coarray Fortran runtime)
// as the launch system knows it: names, launcher, message-queue library,
// start-up handler, how its arguments give a process count or an MPMD
// launch, and its capability flags. The front end only default-constructs
// descriptions and receives filled ones across the portal.
class MPIVersionInfo
{
public:
    // Where standard input can go. Sent as a number: only grows at the end.
    enum InputLocation : qint32 {
        SendToProcesses = 0,
        SendToLauncherOnly = 1,
        SendNowhere = 2,
    };

    // The library kinds of canPreload.
    enum PreloadLibs : qint32 {
        MemoryDebuggingLibrary = 0,
        ProfilerLibraries = 1,
    };

    static const QString AUTO_DETECT;
    static const QString NO_MPI_NAME;
    static const QString NO_MPI_DISPLAY_NAME;
    static const QString MPI_OTHER_NAME;
    static const QString GENERIC_NAME;
    static const QString GENERIC_DISPLAY_NAME;
    static const QString OPEN_MPI_COMPAT_NAME;
    static const QString OPEN_MPI_NAME;
    static const QString INTEL_MPI_NAME;
    static const QString INTEL_MPI_MPD_NAME;
    static const QString INTEL_MPI_MPMD_NAME;
    static const QString MPICH2_NAME;
    static const QString MPICH2_MPMD_NAME;
    static const QString MPICH3_NAME;
    static const QString MPICH3_MPMD_NAME;
    static const QString MPICH4_MPMD_NAME;
    static const QString CRAY_MPT_NAME;
    static const QString CRAY_PALS_NAME;
    static const QString MPC_NAME;
    static const QString FLUX_CORE_NAME;
    static const QString BULLX_MPI_NAME;
    static const QString MVAPICH_NAME;
    static const QString BERKELEY_UPC_NAME;
    static const QString SLURM_NAME;
    static const QString SLURM_MPMD_NAME;
    static const QString HPE_MPT_NAME;

    // Not valid: "generic", launched with "mpirun", process count by "-np".
    MPIVersionInfo();
    // A known implementation (valid). The bools are the flags from isMPI to
    // usesNumMpcTasks in declaration order, then supportsBriskLaunch.
    MPIVersionInfo(const QString &name, const QString &envName, const QString &displayName,
                   const QString &mpiExecutableName, const QString &defaultMPIExecutableName,
                   const QStringList &messageQueueLibrary, const QString &messageQueuePath,
                   const QString &startupHandlerName, const QStringList &numProcsArgs,
                   const QStringList &mpmdArgs, InputLocation sendInput, bool isMPI, bool isUPC,
                   bool isCAF, bool isResourceAllocator, bool debugStarterProcess,
                   bool canStartAtMain, bool debugStarterProcessForAttach,
                   bool mpiStartsDebuggers, bool expectOneFromEachHost,
                   bool needsBackendTarballInSharedDirectory, bool backendTarballNeedsSystemLibs,
                   bool canSpecifyNumProcs, bool canSpecifyNumNodes, bool canSpecifyProcsPerNode,
                   bool mustSpecifyNumProcs, bool mustSpecifyNumNodes,
                   bool mustSpecifyProcsPerNode, bool canAugmentMPIArgsWithPreloads,
                   bool mpirunIsScript, bool usesNumMpcTasks, bool supportsBriskLaunch,
                   const QString &customMpirunStartupMessage);

    QString getName() const { return m_name; }
    QString getEnvName() const { return m_envName; }
    // The name when no display name is set.
    QString getDisplayName() const;
    QString getMPIExecutableName() const { return m_mpiExecutableName; }
    QString getDefaultMPIExecutableName() const { return m_defaultMPIExecutableName; }
    QStringList getMessageQueueLibrary() const { return m_messageQueueLibrary; }
    QString getMessageQueuePath() const { return m_messageQueuePath; }
    QString getStartupHandlerName() const { return m_startupHandlerName; }
    InputLocation canSendInput() const { return m_sendInput; }
    bool isMPI() const { return m_isMPI; }
    bool isUPC() const { return m_isUPC; }
    bool isCAF() const { return m_isCAF; }
    bool isResourceAllocator() const { return m_isResourceAllocator; }
    bool debugStarterProcess() const { return m_debugStarterProcess; }
    bool canStartAtMain() const { return m_canStartAtMain; }
    bool debugStarterProcessForAttach() const { return m_debugStarterProcessForAttach; }
    bool mpiStartsDebuggers() const { return m_mpiStartsDebuggers; }
    bool expectOneFromEachHost() const { return m_expectOneFromEachHost; }
    bool needsBackendTarballInSharedDirectory() const
    {
        return m_needsBackendTarballInSharedDirectory;
    }
    bool backendTarballNeedsSystemLibs() const { return m_backendTarballNeedsSystemLibs; }
    bool canSpecifyNumProcs() const { return m_canSpecifyNumProcs; }
    bool canSpecifyNumNodes() const { return m_canSpecifyNumNodes; }
    bool canSpecifyProcsPerNode() const { return m_canSpecifyProcsPerNode; }
    bool mustSpecifyNumProcs() const { return m_mustSpecifyNumProcs; }
    bool mustSpecifyNumNodes() const { return m_mustSpecifyNumNodes; }
    bool mustSpecifyProcsPerNode() const { return m_mustSpecifyProcsPerNode; }
    bool canAugmentMPIArgsWithPreloads() const { return m_canAugmentMPIArgsWithPreloads; }
    bool mpirunIsScript() const { return m_mpirunIsScript; }
    bool usesNumMpcTasks() const { return m_usesNumMpcTasks; }
    bool isValid() const { return m_valid; }
    bool supportsBriskLaunch() const { return m_supportsBriskLaunch; }
    QString customMpirunStartupMessage() const { return m_customMpirunStartupMessage; }

    // Whether the family identifier is the given one (exact).
    bool is(const QString &envName) const;

    // Whether one of the process-count options (or MPMD markers) stands as a
    // whole argument; a text is split as a shell would.
    bool argumentsSpecifyNumberOfProcesses(const QStringList &arguments) const;
    bool argumentsSpecifyNumberOfProcesses(const QString &arguments) const;
    bool argumentsAreMPMD(const QStringList &arguments) const;
    bool argumentsAreMPMD(const QString &arguments) const;

    bool canPreload(PreloadLibs libs) const;

    bool operator==(const MPIVersionInfo &other) const;
    bool operator!=(const MPIVersionInfo &other) const { return !(*this == other); }

private:
    friend QDataStream &operator<<(QDataStream &stream, const MPIVersionInfo &info);
    friend QDataStream &operator>>(QDataStream &stream, MPIVersionInfo &info);

    QString m_name;
    QString m_envName;
    QString m_displayName;
    QString m_mpiExecutableName;
    QString m_defaultMPIExecutableName;
    QStringList m_messageQueueLibrary;
    QString m_messageQueuePath;
    QString m_startupHandlerName;
    QStringList m_numProcsArgs;
    QStringList m_mpmdArgs;
    InputLocation m_sendInput;
    bool m_isMPI;
    bool m_isUPC;
    bool m_isCAF;
    bool m_isResourceAllocator;
    bool m_debugStarterProcess;
    bool m_canStartAtMain;
    bool m_debugStarterProcessForAttach;
    bool m_mpiStartsDebuggers;
    bool m_expectOneFromEachHost;
    bool m_needsBackendTarballInSharedDirectory;
    bool m_backendTarballNeedsSystemLibs;
    bool m_canSpecifyNumProcs;
    bool m_canSpecifyNumNodes;
    bool m_canSpecifyProcsPerNode;
    bool m_mustSpecifyNumProcs;
    bool m_mustSpecifyNumNodes;
    bool m_mustSpecifyProcsPerNode;
    bool m_canAugmentMPIArgsWithPreloads;
    bool m_mpirunIsScript;
    bool m_usesNumMpcTasks;
    bool m_valid;
    bool m_supportsBriskLaunch;
    QString m_customMpirunStartupMessage;
};

// Family identifiers compared with MPIVersionInfo::is.
extern const QString MPI_ENV_CRAY_MPT;
extern const QString MPI_ENV_CRAY_CTI;
extern const QString MPI_ENV_DEBUG_MPIRUN;
extern const QString MPI_ENV_MPICH_NO_SSH;
extern const QString MPI_ENV_OPEN_MPI;
extern const QString MPI_ENV_OPEN_MPI_PMIX;
extern const QString MPI_ENV_SLURM_NO_SSH;
extern const QString MPI_ENV_FLUX_CORE;

// valid (bool); when false nothing else. Otherwise name, envName,
// displayName, mpiExecutableName, defaultMPIExecutableName,
// messageQueueLibrary, messageQueuePath, startupHandlerName, numProcsArgs,
// mpmdArgs, sendInput (qint64), the twenty flags from isMPI to
// usesNumMpcTasks, supportsBriskLaunch, customMpirunStartupMessage.
// Reading false leaves every other field as it was; a record that cannot be
// read completely leaves the target unchanged and the stream's status set.
QDataStream &operator<<(QDataStream &stream, const MPIVersionInfo &info);
QDataStream &operator>>(QDataStream &stream, MPIVersionInfo &info);

Q_DECLARE_METATYPE(MPIVersionInfo)
