#include "systeminfo.h"

#include "launchstream_p.h"
#include "shortsignal.h"
#include "shutdownstep.h"
#include "targetprocessor.h"

#include "common/protocol/defaultdebugger.h"
#include "common/protocol/dispositionstrings.h"
#include "common/utils/hostnames.h"
#include "common/utils/platformsupport.h"

#include <QDataStream>

#include <csignal>
#include <cstring>

namespace {

// Signals whose default handling by the debugger is to let them through:
// timers, job control, child and I/O notices, window changes and the two
// user signals. Chosen by name, so the set follows the platform's numbers.
// The signals only Linux has, SIGSTKFLT and SIGPWR, stop like the faults.
bool ignoredByDefault(int signo)
{
    switch (signo) {
    case SIGALRM:
    case SIGURG:
    case SIGSTOP:
    case SIGTSTP:
    case SIGCONT:
    case SIGCHLD:
    case SIGIO:
    case SIGVTALRM:
    case SIGPROF:
    case SIGWINCH:
    case SIGUSR1:
    case SIGUSR2:
        return true;
    default:
        return false;
    }
}

SystemInfo::TargetArchitecture thisArchitecture()
{
#if defined(__x86_64__)
    return SystemInfo::X86_64;
#elif defined(__i386__)
    return SystemInfo::X86;
#elif defined(__aarch64__)
    return SystemInfo::AARCH64;
#elif defined(__ia64__)
    return SystemInfo::IA64;
#else
    return SystemInfo::Unknown;
#endif
}

} // namespace

SystemInfo::SystemInfo()
    : m_defaultDebugger(QStringLiteral("default"))
{
}

SystemInfo::~SystemInfo() = default;

const SystemInfo &SystemInfo::getInstance()
{
    static const SystemInfo instance = [] {
        SystemInfo info;
        info.init();
        return info;
    }();
    return instance;
}

void SystemInfo::init()
{
#ifdef Q_OS_LINUX
    m_isLinux = true;
#endif
#ifdef Q_OS_MACOS
    m_isMacOS = true;
#endif
#ifdef Q_OS_WIN
    m_isWindows = true;
#endif
    // The graphical front end carries no profiler back end.
    m_hasLUMBackend = false;
    // Written with the "$" so that they are expanded where the libraries are
    // loaded, on the target.
    m_preloadPaths = QStringList {QStringLiteral("$STRIX_TOOLS_PATH/lib/64"),
                                  QStringLiteral("$STRIX_TOOLS_PATH/lum/metrics")};
    m_isCray = sc_isCray();
    m_targetArchitecture = thisArchitecture();
    initSignals();
    m_defaultDebugger = g_defaultDebugger();
    m_hostname = sc_hostname();
}

void SystemInfo::initSignals()
{
    for (int signo = 1; signo <= 31; ++signo) {
        const char *name = strshortsignal(signo);
        const char *description = ::strsignal(signo);
        m_signals.append(Signal(QString::fromLatin1(name), QString::fromLocal8Bit(description),
                                ignoredByDefault(signo) ? DispositionStrings::IgnoreDisposition
                                                        : DispositionStrings::StopDisposition));
    }
}

QString SystemInfo::targetArchitectureToString(TargetArchitecture architecture)
{
    switch (architecture) {
    case X86:
        return QStringLiteral("x86");
    case X86_64:
        return QStringLiteral("x86_64");
    case S64FX:
        return QStringLiteral("s64fx");
    case IA64:
        return QStringLiteral("IA64");
    case AARCH64:
        return QStringLiteral("aarch64");
    default:
        return QStringLiteral("unknown");
    }
}

QString SystemInfo::getMemoryDebuggingPreloadFilename(const QString &name, int)
{
    if (name.isEmpty())
        return QString();
    return QStringLiteral("lib") + name + QStringLiteral(".so");
}

QString SystemInfo::joinPreloads(const QStringList &preloads) const
{
    return preloads.join(QLatin1Char(':'));
}

bool SystemInfo::requireEhFrameHdrSection() const
{
    return m_targetArchitecture != AARCH64;
}

Platform::Enum SystemInfo::getPlatform() const
{
    return m_isMacOS ? Platform::MacOS : Platform::Other;
}

bool SystemInfo::operator==(const SystemInfo &o) const
{
    return m_preloadPaths == o.m_preloadPaths && m_isLinux == o.m_isLinux
        && m_isMacOS == o.m_isMacOS && m_isWindows == o.m_isWindows
        && m_hasLUMBackend == o.m_hasLUMBackend && m_isCray == o.m_isCray
        && m_targetArchitecture == o.m_targetArchitecture && m_signals == o.m_signals
        && m_defaultDebugger == o.m_defaultDebugger && m_hostname == o.m_hostname;
}

QDataStream &operator<<(QDataStream &out, const SystemInfo &i)
{
    out << i.m_preloadPaths << i.m_isLinux << i.m_isMacOS << i.m_isWindows << i.m_hasLUMBackend
        << i.m_isCray << i.m_targetArchitecture << quint32(i.m_signals.size());
    for (const Signal &signal : i.m_signals)
        out << signal;
    out << i.m_defaultDebugger << i.m_hostname;
    return out;
}

QDataStream &operator>>(QDataStream &in, SystemInfo &info)
{
    using namespace launch::stream;
    SystemInfo i;
    readStringList(in, i.m_preloadPaths);
    in >> i.m_isLinux >> i.m_isMacOS >> i.m_isWindows >> i.m_hasLUMBackend >> i.m_isCray
        >> i.m_targetArchitecture;
    quint32 count = 0;
    in >> count;
    for (quint32 n = 0; n < count && ok(in); ++n) {
        Signal signal;
        in >> signal;
        i.m_signals.append(signal);
    }
    in >> i.m_defaultDebugger >> i.m_hostname;
    if (ok(in))
        info = i;
    return in;
}

QDataStream &operator<<(QDataStream &out, SystemInfo::TargetArchitecture architecture)
{
    launch::stream::writeEnum(out, architecture);
    return out;
}

QDataStream &operator>>(QDataStream &in, SystemInfo::TargetArchitecture &architecture)
{
    launch::stream::readEnum(in, architecture);
    return in;
}

QDataStream &operator<<(QDataStream &out, ShutdownStep::Enum step)
{
    launch::stream::writeEnum(out, step);
    return out;
}

QDataStream &operator>>(QDataStream &in, ShutdownStep::Enum &step)
{
    launch::stream::readEnum(in, step);
    return in;
}

QDataStream &operator<<(QDataStream &out, TargetProcessor::Enum processor)
{
    launch::stream::writeEnum(out, processor);
    return out;
}

QDataStream &operator>>(QDataStream &in, TargetProcessor::Enum &processor)
{
    launch::stream::readEnum(in, processor);
    return in;
}
