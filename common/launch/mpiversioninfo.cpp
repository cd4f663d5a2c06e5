/*
 * Describes one MPI implementation: its names, its launcher, the options that matter on a command
 * line and a set of capability flags. The default constructor gives a generic description marked
 * invalid, and the full constructor gives a valid one. The questions about arguments and
 * preloading are answered from the stored fields, and for preloading also from environment flags.
 * The stream operators carry a description across the wire, with the validity flag deciding
 * whether any field follows. A new field has to be added to the constructors, the comparison and
 * both stream operators alike.
 */
#include "mpiversioninfo.h"

#include "launchstream_p.h"

#include "common/utils/parseargs.h"
#include "common/utils/suiteenv.h"

#include <QCoreApplication>
#include <QDataStream>

// The NAME constants are fixed identifiers and stay untranslated; the DISPLAY_NAME constants go
// through translate and are meant for showing, so they are not suited to comparisons.
const QString MPIVersionInfo::AUTO_DETECT = QStringLiteral("auto");
const QString MPIVersionInfo::NO_MPI_NAME = QStringLiteral("none");
const QString MPIVersionInfo::NO_MPI_DISPLAY_NAME =
    QCoreApplication::translate("MPIVersionInfo", "None");
const QString MPIVersionInfo::MPI_OTHER_NAME = QStringLiteral("other");
const QString MPIVersionInfo::GENERIC_NAME = QStringLiteral("generic");
const QString MPIVersionInfo::GENERIC_DISPLAY_NAME =
    QCoreApplication::translate("MPIVersionInfo", "Generic");
const QString MPIVersionInfo::OPEN_MPI_COMPAT_NAME = QStringLiteral("OpenMPI (Compatibility)");
const QString MPIVersionInfo::OPEN_MPI_NAME = QStringLiteral("OpenMPI");
const QString MPIVersionInfo::INTEL_MPI_NAME = QStringLiteral("intel-mpi");
const QString MPIVersionInfo::INTEL_MPI_MPD_NAME = QStringLiteral("intel-mpi mpd");
const QString MPIVersionInfo::INTEL_MPI_MPMD_NAME = QStringLiteral("intel-mpi mpmd");
// The variants with "mpmd" are separate names, not options of the plain one: "mpich 2" and "mpich
// 2 mpmd" never compare equal.
const QString MPIVersionInfo::MPICH2_NAME = QStringLiteral("mpich 2");
const QString MPIVersionInfo::MPICH2_MPMD_NAME = QStringLiteral("mpich 2 mpmd");
const QString MPIVersionInfo::MPICH3_NAME = QStringLiteral("mpich 3");
const QString MPIVersionInfo::MPICH3_MPMD_NAME = QStringLiteral("mpich 3 mpmd");
const QString MPIVersionInfo::MPICH4_MPMD_NAME = QStringLiteral("mpich 4 mpmd");
const QString MPIVersionInfo::CRAY_MPT_NAME = QStringLiteral("Cray XT/XE/XK (MPI/shmem)");
const QString MPIVersionInfo::CRAY_PALS_NAME = QStringLiteral("Cray PALS");
const QString MPIVersionInfo::MPC_NAME = QStringLiteral("mpc");
const QString MPIVersionInfo::FLUX_CORE_NAME = QStringLiteral("Flux");
const QString MPIVersionInfo::BULLX_MPI_NAME = QStringLiteral("bullx mpi");
const QString MPIVersionInfo::MVAPICH_NAME = QStringLiteral("mvapich");
const QString MPIVersionInfo::BERKELEY_UPC_NAME = QStringLiteral("berkeley-upc");
const QString MPIVersionInfo::SLURM_NAME = QStringLiteral("slurm");
const QString MPIVersionInfo::SLURM_MPMD_NAME = QStringLiteral("slurm mpmd");
const QString MPIVersionInfo::HPE_MPT_NAME = QStringLiteral("hpe-mpt-218");

// These are values of the environment name, a field apart from the name above. The two are not
// interchangeable: is(MPI_ENV_OPEN_MPI) looks for "openmpi", which the name "OpenMPI" does not
// match, since the comparison respects case.
const QString MPI_ENV_CRAY_MPT = QStringLiteral("craycnl");
const QString MPI_ENV_CRAY_CTI = QStringLiteral("craycti");
const QString MPI_ENV_DEBUG_MPIRUN = QStringLiteral("debugmpirun");
const QString MPI_ENV_MPICH_NO_SSH = QStringLiteral("mpich-no-ssh");
const QString MPI_ENV_OPEN_MPI = QStringLiteral("openmpi");
const QString MPI_ENV_OPEN_MPI_PMIX = QStringLiteral("openmpi-pmix");
const QString MPI_ENV_SLURM_NO_SSH = QStringLiteral("slurm-no-ssh");
const QString MPI_ENV_FLUX_CORE = QStringLiteral("flux-core");

// The generic texts are written out again instead of using the constants above, so a static object
// in another source file can be built before those constants are. Fields not listed, such as the
// MPMD options and the message queue library, start empty. The object can be queried like any
// other, but with m_valid false it is streamed as the flag alone.
MPIVersionInfo::MPIVersionInfo()
    : m_name(QStringLiteral("generic"))
    , m_envName(QStringLiteral("generic"))
    , m_displayName(QCoreApplication::translate("MPIVersionInfo", "Generic"))
    , m_mpiExecutableName(QStringLiteral("mpirun"))
    , m_defaultMPIExecutableName(QStringLiteral("mpirun"))
    , m_numProcsArgs {QStringLiteral("-np")}
    , m_sendInput(SendNowhere)
    , m_isMPI(true)
    , m_isUPC(false)
    , m_isCAF(false)
    , m_isResourceAllocator(false)
    , m_debugStarterProcess(false)
    , m_canStartAtMain(false)
    , m_debugStarterProcessForAttach(false)
    , m_mpiStartsDebuggers(false)
    , m_expectOneFromEachHost(false)
    , m_needsBackendTarballInSharedDirectory(false)
    , m_backendTarballNeedsSystemLibs(false)
    , m_canSpecifyNumProcs(true)
    , m_canSpecifyNumNodes(false)
    , m_canSpecifyProcsPerNode(false)
    , m_mustSpecifyNumProcs(false)
    , m_mustSpecifyNumNodes(false)
    , m_mustSpecifyProcsPerNode(false)
    , m_canAugmentMPIArgsWithPreloads(false)
    , m_mpirunIsScript(false)
    , m_usesNumMpcTasks(false)
    , m_valid(false)
    , m_supportsBriskLaunch(false)
{
}

// Values are stored as given, and the result is marked valid. Most parameters are neighbouring
// bools, so two swapped arguments still compile; keep the order in step with the callers.
MPIVersionInfo::MPIVersionInfo(
    const QString &name, const QString &envName, const QString &displayName,
    const QString &mpiExecutableName, const QString &defaultMPIExecutableName,
    const QStringList &messageQueueLibrary, const QString &messageQueuePath,
    const QString &startupHandlerName, const QStringList &numProcsArgs,
    const QStringList &mpmdArgs, InputLocation sendInput, bool isMPI, bool isUPC, bool isCAF,
    bool isResourceAllocator, bool debugStarterProcess, bool canStartAtMain,
    bool debugStarterProcessForAttach, bool mpiStartsDebuggers, bool expectOneFromEachHost,
    bool needsBackendTarballInSharedDirectory, bool backendTarballNeedsSystemLibs,
    bool canSpecifyNumProcs, bool canSpecifyNumNodes, bool canSpecifyProcsPerNode,
    bool mustSpecifyNumProcs, bool mustSpecifyNumNodes, bool mustSpecifyProcsPerNode,
    bool canAugmentMPIArgsWithPreloads, bool mpirunIsScript, bool usesNumMpcTasks,
    bool supportsBriskLaunch, const QString &customMpirunStartupMessage)
    : m_name(name)
    , m_envName(envName)
    , m_displayName(displayName)
    , m_mpiExecutableName(mpiExecutableName)
    , m_defaultMPIExecutableName(defaultMPIExecutableName)
    , m_messageQueueLibrary(messageQueueLibrary)
    , m_messageQueuePath(messageQueuePath)
    , m_startupHandlerName(startupHandlerName)
    , m_numProcsArgs(numProcsArgs)
    , m_mpmdArgs(mpmdArgs)
    , m_sendInput(sendInput)
    , m_isMPI(isMPI)
    , m_isUPC(isUPC)
    , m_isCAF(isCAF)
    , m_isResourceAllocator(isResourceAllocator)
    , m_debugStarterProcess(debugStarterProcess)
    , m_canStartAtMain(canStartAtMain)
    , m_debugStarterProcessForAttach(debugStarterProcessForAttach)
    , m_mpiStartsDebuggers(mpiStartsDebuggers)
    , m_expectOneFromEachHost(expectOneFromEachHost)
    , m_needsBackendTarballInSharedDirectory(needsBackendTarballInSharedDirectory)
    , m_backendTarballNeedsSystemLibs(backendTarballNeedsSystemLibs)
    , m_canSpecifyNumProcs(canSpecifyNumProcs)
    , m_canSpecifyNumNodes(canSpecifyNumNodes)
    , m_canSpecifyProcsPerNode(canSpecifyProcsPerNode)
    , m_mustSpecifyNumProcs(mustSpecifyNumProcs)
    , m_mustSpecifyNumNodes(mustSpecifyNumNodes)
    , m_mustSpecifyProcsPerNode(mustSpecifyProcsPerNode)
    , m_canAugmentMPIArgsWithPreloads(canAugmentMPIArgsWithPreloads)
    , m_mpirunIsScript(mpirunIsScript)
    , m_usesNumMpcTasks(usesNumMpcTasks)
    , m_valid(true)
    , m_supportsBriskLaunch(supportsBriskLaunch)
    , m_customMpirunStartupMessage(customMpirunStartupMessage)
{
}

// The name stands in when no display name was given.
QString MPIVersionInfo::getDisplayName() const
{
    return m_displayName.isEmpty() ? m_name : m_displayName;
}

// Compares the environment name, not the name or display name, and only as a whole.
bool MPIVersionInfo::is(const QString &envName) const
{
    return m_envName == envName;
}

namespace {

// Whether one of the options stands as a whole argument.
bool anyOptionIn(const QStringList &options, const QStringList &arguments)
{
    // With the option "-np", the arguments {"-np", "8"} match, while {"-np=8"} does not, because
    // contains on a list compares whole elements.
    for (const QString &option : options) {
        if (arguments.contains(option))
            return true;
    }
    // Also the result for an empty option list, so a description without MPMD options never
    // reports arguments as MPMD.
    return false;
}

} // namespace

bool MPIVersionInfo::argumentsSpecifyNumberOfProcesses(const QStringList &arguments) const
{
    return anyOptionIn(m_numProcsArgs, arguments);
}

// The line is split into arguments first, because a search in the raw text would also find "-np"
// inside "-npernode".
bool MPIVersionInfo::argumentsSpecifyNumberOfProcesses(const QString &arguments) const
{
    return argumentsSpecifyNumberOfProcesses(parseArgs(arguments));
}

bool MPIVersionInfo::argumentsAreMPMD(const QStringList &arguments) const
{
    return anyOptionIn(m_mpmdArgs, arguments);
}

bool MPIVersionInfo::argumentsAreMPMD(const QString &arguments) const
{
    return argumentsAreMPMD(parseArgs(arguments));
}

// The checks run from the general to the particular, and the first that applies decides. For the
// environment name "craycnl" with neither flag set and no starter process to debug,
// MemoryDebuggingLibrary gives false and any other value of libs gives true.
bool MPIVersionInfo::canPreload(PreloadLibs libs) const
{
    // Comes first so that the flag turns preloading off whatever the description says.
    if (suiteEnvFlag("SKIP_PRELOADS"))
        return false;
    // When the starter process is debugged, preloading depends on being able to add to the MPI
    // arguments.
    if (m_debugStarterProcess && !m_canAugmentMPIArgsWithPreloads)
        return false;
    if (libs != MemoryDebuggingLibrary)
        return true;
    // Memory debugging is off by default in this environment and has to be asked for with the
    // flag.
    if (m_envName == MPI_ENV_CRAY_MPT)
        return suiteEnvFlag("ALLOW_CRAY_DMALLOC_PRELOAD");
    return true;
}

// Validity counts as well: a default object differs from one built by the full constructor with
// the very same values.
bool MPIVersionInfo::operator==(const MPIVersionInfo &o) const
{
    return m_name == o.m_name && m_envName == o.m_envName && m_displayName == o.m_displayName
        && m_mpiExecutableName == o.m_mpiExecutableName
        && m_defaultMPIExecutableName == o.m_defaultMPIExecutableName
        && m_messageQueueLibrary == o.m_messageQueueLibrary
        && m_messageQueuePath == o.m_messageQueuePath
        && m_startupHandlerName == o.m_startupHandlerName && m_numProcsArgs == o.m_numProcsArgs
        && m_mpmdArgs == o.m_mpmdArgs && m_sendInput == o.m_sendInput && m_isMPI == o.m_isMPI
        && m_isUPC == o.m_isUPC && m_isCAF == o.m_isCAF
        && m_isResourceAllocator == o.m_isResourceAllocator
        && m_debugStarterProcess == o.m_debugStarterProcess
        && m_canStartAtMain == o.m_canStartAtMain
        && m_debugStarterProcessForAttach == o.m_debugStarterProcessForAttach
        && m_mpiStartsDebuggers == o.m_mpiStartsDebuggers
        && m_expectOneFromEachHost == o.m_expectOneFromEachHost
        && m_needsBackendTarballInSharedDirectory == o.m_needsBackendTarballInSharedDirectory
        && m_backendTarballNeedsSystemLibs == o.m_backendTarballNeedsSystemLibs
        && m_canSpecifyNumProcs == o.m_canSpecifyNumProcs
        && m_canSpecifyNumNodes == o.m_canSpecifyNumNodes
        && m_canSpecifyProcsPerNode == o.m_canSpecifyProcsPerNode
        && m_mustSpecifyNumProcs == o.m_mustSpecifyNumProcs
        && m_mustSpecifyNumNodes == o.m_mustSpecifyNumNodes
        && m_mustSpecifyProcsPerNode == o.m_mustSpecifyProcsPerNode
        && m_canAugmentMPIArgsWithPreloads == o.m_canAugmentMPIArgsWithPreloads
        && m_mpirunIsScript == o.m_mpirunIsScript && m_usesNumMpcTasks == o.m_usesNumMpcTasks
        && m_valid == o.m_valid && m_supportsBriskLaunch == o.m_supportsBriskLaunch
        && m_customMpirunStartupMessage == o.m_customMpirunStartupMessage;
}

QDataStream &operator<<(QDataStream &out, const MPIVersionInfo &i)
{
    // The flag goes first because the reader needs it to know whether a record follows. An invalid
    // description ends here, and its other fields are not sent.
    out << i.m_valid;
    if (!i.m_valid)
        return out;
    // The order of the fields is the format: operator>> must read them in the same sequence. A
    // list goes out as a 32-bit count followed by its strings, which is what readStringList
    // expects.
    out << i.m_name << i.m_envName << i.m_displayName << i.m_mpiExecutableName
        << i.m_defaultMPIExecutableName << i.m_messageQueueLibrary << i.m_messageQueuePath
        << i.m_startupHandlerName << i.m_numProcsArgs << i.m_mpmdArgs;
    // Sent as a signed 64-bit integer, so the width does not depend on the enumeration's own type.
    launch::stream::writeEnum(out, i.m_sendInput);
    out << i.m_isMPI << i.m_isUPC << i.m_isCAF << i.m_isResourceAllocator
        << i.m_debugStarterProcess << i.m_canStartAtMain << i.m_debugStarterProcessForAttach
        << i.m_mpiStartsDebuggers << i.m_expectOneFromEachHost
        << i.m_needsBackendTarballInSharedDirectory << i.m_backendTarballNeedsSystemLibs
        << i.m_canSpecifyNumProcs << i.m_canSpecifyNumNodes << i.m_canSpecifyProcsPerNode
        << i.m_mustSpecifyNumProcs << i.m_mustSpecifyNumNodes << i.m_mustSpecifyProcsPerNode
        << i.m_canAugmentMPIArgsWithPreloads << i.m_mpirunIsScript << i.m_usesNumMpcTasks
        << i.m_supportsBriskLaunch << i.m_customMpirunStartupMessage;
    return out;
}

QDataStream &operator>>(QDataStream &in, MPIVersionInfo &info)
{
    using namespace launch::stream;
    // If even the flag cannot be read, info stays untouched and the stream's status tells the
    // caller.
    bool valid = false;
    in >> valid;
    if (!ok(in))
        return in;
    if (!valid) {
        // Only the validity changes; names and flags that info held before remain, as nothing was
        // sent to replace them.
        info.m_valid = false;
        return in;
    }
    // Reading goes into a copy, so a record that breaks off halfway cannot leave info with a
    // mixture of old and new fields.
    MPIVersionInfo i(info);
    // The flag was already taken from the stream as true, so it is set here and not read again.
    i.m_valid = true;
    in >> i.m_name >> i.m_envName >> i.m_displayName >> i.m_mpiExecutableName
        >> i.m_defaultMPIExecutableName;
    // The lists are read through the helper and not with >>, because the count comes from another
    // host and must not decide how much memory is reserved.
    readStringList(in, i.m_messageQueueLibrary);
    in >> i.m_messageQueuePath >> i.m_startupHandlerName;
    readStringList(in, i.m_numProcsArgs);
    readStringList(in, i.m_mpmdArgs);
    readEnum(in, i.m_sendInput);
    in >> i.m_isMPI >> i.m_isUPC >> i.m_isCAF >> i.m_isResourceAllocator
        >> i.m_debugStarterProcess >> i.m_canStartAtMain >> i.m_debugStarterProcessForAttach
        >> i.m_mpiStartsDebuggers >> i.m_expectOneFromEachHost
        >> i.m_needsBackendTarballInSharedDirectory >> i.m_backendTarballNeedsSystemLibs
        >> i.m_canSpecifyNumProcs >> i.m_canSpecifyNumNodes >> i.m_canSpecifyProcsPerNode
        >> i.m_mustSpecifyNumProcs >> i.m_mustSpecifyNumNodes >> i.m_mustSpecifyProcsPerNode
        >> i.m_canAugmentMPIArgsWithPreloads >> i.m_mpirunIsScript >> i.m_usesNumMpcTasks
        >> i.m_supportsBriskLaunch >> i.m_customMpirunStartupMessage;
    // If the stream ends after the first name, for example, the copy is dropped and info keeps all
    // its earlier values, validity included.
    if (ok(in))
        info = i;
    return in;
}
