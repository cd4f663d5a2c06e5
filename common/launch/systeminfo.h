#pragma once

#include "common/launch/platformenum.h"
#include "common/utils/debuggersignal.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

class QDataStream;

// What launching and debugging need to know of the system a program runs
// on: platform, Cray or not, target architecture, preload paths, the signals
// with their default dispositions, the default debugger and the host name.
// getInstance() describes this process's host; the description of another
// host comes across the portal as a separate value.
class SystemInfo
{
public:
    // Sent as a number: only grows at the end.
    enum TargetArchitecture : qint32 {
        X86 = 0,
        X86_64 = 1,
        S64FX = 4,
        IA64 = 6,
        AARCH64 = 7,
        Unknown = 8,
    };

    SystemInfo();
    virtual ~SystemInfo();

    // The process-wide description of this host, filled on first use.
    static const SystemInfo &getInstance();

    void init();
    void initSignals();

    // "x86", "x86_64", "s64fx", "IA64", "aarch64", else "unknown".
    static QString targetArchitectureToString(TargetArchitecture architecture);
    // "lib<name>.so", or empty for an empty name; the number is not used.
    static QString getMemoryDebuggingPreloadFilename(const QString &name, int bits);

    QStringList getPreloadPaths() const { return m_preloadPaths; }
    // The form of a preload variable's value: the libraries joined with ":".
    QString joinPreloads(const QStringList &preloads) const;
    bool requireEhFrameHdrSection() const;
    // The platform of the command-line parsers.
    Platform::Enum getPlatform() const;

    bool isDefinedQ_OS_LINUX() const { return m_isLinux; }
    bool isDefinedQ_OS_MACOS() const { return m_isMacOS; }
    bool isDefinedQ_OS_WIN() const { return m_isWindows; }
    bool hasLUMBackend() const { return m_hasLUMBackend; }
    bool isCray() const { return m_isCray; }
    TargetArchitecture getTargetArchitecture() const { return m_targetArchitecture; }
    QList<Signal> initialSignals() const { return m_signals; }
    QString xmlDefaultDebugger() const { return m_defaultDebugger; }
    QString hostname() const { return m_hostname; }

    bool operator==(const SystemInfo &other) const;
    bool operator!=(const SystemInfo &other) const { return !(*this == other); }

private:
    friend QDataStream &operator<<(QDataStream &stream, const SystemInfo &info);
    friend QDataStream &operator>>(QDataStream &stream, SystemInfo &info);

    QStringList m_preloadPaths;
    bool m_isLinux = false;
    bool m_isMacOS = false;
    bool m_isWindows = false;
    bool m_hasLUMBackend = false;
    bool m_isCray = false;
    TargetArchitecture m_targetArchitecture = Unknown;
    QList<Signal> m_signals;
    QString m_defaultDebugger;
    QString m_hostname;
};

// preloadPaths, isLinux, isMacOS, isWindows, hasLUMBackend, isCray,
// targetArchitecture (qint64), the signals (32-bit count, then name,
// description and disposition of each), defaultDebugger, hostname. A record
// that cannot be read completely leaves the target unchanged and the
// stream's status set.
QDataStream &operator<<(QDataStream &stream, const SystemInfo &info);
QDataStream &operator>>(QDataStream &stream, SystemInfo &info);
// The architecture alone: a signed 64-bit integer, read back into 32 bits.
QDataStream &operator<<(QDataStream &stream, SystemInfo::TargetArchitecture architecture);
QDataStream &operator>>(QDataStream &stream, SystemInfo::TargetArchitecture &architecture);

Q_DECLARE_METATYPE(SystemInfo)
Q_DECLARE_METATYPE(SystemInfo::TargetArchitecture)
