#pragma once

#include "common/launch/persistentlaunchconfig.h"
#include "common/utils/attachlist.h"

#include <QMetaType>
#include <QStringList>

class SystemInfo;

// The launch settings of one run: the saved part plus what is never saved
// (Brisk Launch launcher and arguments, attach/manual/core/single-process
// modes, the attach list, preloads and run flags). The configuration store
// owns the program's one LaunchConfig; everyone else works on copies.
class LaunchConfig : public PersistentLaunchConfig
{
public:
    // Which launcher and launcher arguments a caller means.
    enum RunMode {
        Normal = 0,          // mpiRun, mpiArguments
        FromBriskLaunch = 1, // briskLaunchMpiRun, briskLaunchMpiArguments
        Current = 2,         // FromBriskLaunch in Brisk Launch mode, else Normal
    };

    LaunchConfig();
    LaunchConfig(const LaunchConfig &other);
    explicit LaunchConfig(const LaunchConfig *other);
    LaunchConfig &operator=(const LaunchConfig &other);
    ~LaunchConfig() override;

    // Every field to its default, except delayedPreloads.
    void setDefaults();
    // The run part only (and useCudaSoftwarePreemption).
    void copyLaunchConfig(const LaunchConfig *other);

    // Empty for a mode other than the three above.
    QString getMpiRun(RunMode mode) const;
    QStringList getMpiArguments(RunMode mode) const;

    bool useMPIFromConfig() const;
    bool isPythonDebugging() const;

    // Empties preloads and extraLibs; delayedPreloads stays.
    void clearPreloads();
    void setDelayedPreloads(const QStringList &preloads) { delayedPreloads = preloads; }
    QStringList getDelayedPreloads() const { return delayedPreloads; }
    void setNCCLPluginEnabled(bool enabled) { ncclPluginEnabled = enabled; }
    void setForwardStdin(bool forward) { forwardStdin = forward; }
    bool isForwardStdin() const { return forwardStdin; }
    bool isMetaSession() const { return metaSession; }
    bool isDryRun() const { return dryRun; }
    // Stack frames recorded per stop in offline mode (0: none).
    qint32 offlineFrames() const { return m_offlineFrames; }
    void setOfflineFrames(qint32 frames) { m_offlineFrames = frames; }

    // The process-wide description of this host.
    const SystemInfo &getSystemInfo() const;

    // The persistent expansion, then the Python marker in the Brisk Launch
    // arguments (already expanded by the user's shell) and the Brisk Launch
    // launcher expanded.
    void unsafeLocalExpandVariables();

    bool operator==(const LaunchConfig &other) const;
    bool operator!=(const LaunchConfig &other) const { return !(*this == other); }

    QString briskLaunchMpiRun;
    QStringList briskLaunchMpiArguments;
    bool briskLaunchMode;
    bool attachModeEnabled;
    bool manualLaunchModeEnabled;
    bool coreModeEnabled;
    bool noRun;
    // Front end only: not in the record.
    bool silent;
    bool ncclPluginEnabled;
    AttachList attachList;
    bool singleProcessMode;
    QStringList delayedPreloads;
    QStringList preloads;
    QStringList extraLibs;
    bool metaSession;
    bool dryRun;
    bool forwardStdin;

private:
    friend QDataStream &operator<<(QDataStream &stream, const LaunchConfig &config);
    friend QDataStream &operator>>(QDataStream &stream, LaunchConfig &config);

    qint32 m_offlineFrames;

    void setRunDefaults();
    RunMode resolve(RunMode mode) const;
};

// The PersistentLaunchConfig record, then: briskLaunchMode, attachModeEnabled,
// manualLaunchModeEnabled, coreModeEnabled, noRun, attachList,
// singleProcessMode, briskLaunchMpiRun, briskLaunchMpiArguments, preloads,
// delayedPreloads, ncclPluginEnabled, extraLibs, metaSession, dryRun,
// forwardStdin, offlineFrames (qint32). `silent` is not carried: a value read
// keeps its own. A record that cannot be read completely leaves the target
// unchanged and the stream's status set.
QDataStream &operator<<(QDataStream &stream, const LaunchConfig &config);
QDataStream &operator>>(QDataStream &stream, LaunchConfig &config);

Q_DECLARE_METATYPE(LaunchConfig)
