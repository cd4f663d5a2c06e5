#pragma once

#include "common/config/configmap.h"
#include "common/config/recentlyuseditemsmodel.h"
#include "common/config/remotelaunchsettings.h"
#include "common/config/saveable.h"
#include "debugger/responses/debuggersettingtypes.h"
#include "common/launch/launchconfig.h"
#include "common/launch/mpiversioninfo.h"
#include "common/portal/maybe.h"
#include "common/qshutdown/qshutdown.h"
#include "common/utils/environment.h"
#include "common/utils/threadshidden.h"

#include <QChar>
#include <QFont>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>

class ArgParser;
class EditorConfig;
class LUMConfig;
class LaunchContext;
class ConfigChanged;
class QTextStream;

// The process-wide settings store of the front end. It holds the debugger's
// settings as plain members (the launch part in its LaunchConfig base), and
// keeps them in two text files: the system file, on the host of the current
// portal, and the user's own file. Every couple read from a file goes through
// eatTriplet to the reader of its block; every write rebuilds the file's
// blocks from the live settings with updateConfigMap.
//
// Used on the GUI thread only.
class KIVConfig : public QObject, public LaunchConfig, public Saveable, public QShutdown
{
    Q_OBJECT

public:
    // The format version this program writes.
    static constexpr int CurrentVersion = 66;

    // One file's worth of settings: which level it is, where its file is and
    // what was last read from (or rebuilt for) it.
    struct Level
    {
        // Stored in files by name (toString); the values only grow.
        enum Type {
            Session = 0,
            User = 1,
            System = 2,
            All = 3,
        };

        // Any other name gives All.
        static Type toType(const QString &name);
        // Any other value gives a null string.
        static QString toString(int type);

        static Level regular(const QString &defaultFileName, const QString &legacyFileName,
                             Type type);
        static Level fromFile(const QString &filePath, Type type);

        Type type = All;
        qint32 version = 0;
        ConfigMap couples;
        QString defaultFileName;
        QString fileName;
        QString legacyFileName;
        QString legacyFilePath;
    };

    // The key of the store's element in session files.
    static const QString SaveableKey;
    static const QChar commentChar;
    static const QString defaultDmallocPreload;
    // The escapes of "remote launch host settings" values.
    static const QMap<QChar, QString> remoteLaunchEscapeMap;

    explicit KIVConfig(ArgParser *parser, QObject *parent = nullptr);
    // Fixed files: no name resolution and no site-wide import.
    KIVConfig(const QString &systemFile, const QString &userFile, QObject *parent = nullptr);
    ~KIVConfig() override;

    static KIVConfig *getInstance();

    // ---- Files (reading, writing, locations) ----

    // Start-up read: the user file, then the system file (which wins); false
    // when the system file could not be read and no legacy file was imported.
    bool read();
    // False when the file cannot be read or is no configuration file;
    // *error then says why (a sentence).
    bool readFile(Level &level, QString *error = nullptr);
    bool readSystemSettings();
    bool writeSystemSettings();
    // The system level, then the user level; the user level's result.
    bool writeSettings();
    // Every setting to one local file.
    bool writeSettings(const QString &path);
    static bool importFile(const QString &path, QString *error = nullptr);

    void updateSystemConfigFilename();
    void setUserConfigFileName(ArgParser *parser);

    QString systemConfigFileName() const { return mSystemLevel.fileName; }
    QString userConfigFileName() const { return mUserLevel.fileName; }
    const Level &systemLevel() const { return mSystemLevel; }
    const Level &userLevel() const { return mUserLevel; }
    const Level &allLevel() const { return mAllLevel; }

    // The whole text of a level as it would be written.
    QString levelText(Level &level) const;
    void writeToTextStream(Level &level, QTextStream &stream) const;
    // Replaces the level's file (the system level's through the current
    // portal) by way of a temporary file of its own beside it, so that a
    // failure leaves the old file whole; reports failures as warnings. True
    // also when the run writes no files.
    bool writeFile(Level &level);

    // ---- Dispatch (one couple of a file to its block's reader) ----

    void eatTriplet(Level::Type level, const QString &block, const QString &key,
                    const QString &value);
    // The "version" block: its couples are taken before dispatch.
    void eatVersionCouple(Level::Type level, const QString &key, const QString &value);
    // Fills the level's blocks from the live settings.
    void updateConfigMap(Level &level) const;
    // Applies couples named "block|key" as user-level couples.
    void readFromProperties(const QMap<QString, QString> &properties);

    void storeCoupleForBackup(Level::Type level, const QString &block, const QString &key,
                              const QString &value);
    void cleanBackedUpCouples();

    // ---- Defaults, environment, conversion and imports ----

    void setSystemDefaults();
    void setUserDefaults();
    void readEnvironment();
    void migrateSettings(const Level &level);
    static void importSiteWideConfigIfNeeded(const Level &level);
    bool importLegacyConfig();
    static void legacyConfigDetected();
    QString legacyConfigFile() const { return mLegacyConfigFile; }

    // ---- Notification ----

    void addConfigListener(const QString &key, QObject *receiver, const char *member);
    void removeConfigListener(const QString &key, QObject *receiver, const char *member);

    // The session level: the store's element of a session file.
    bool loadFromXml(const QDomElement &element, bool onlyAutoSave) override;
    void saveToXml(QXmlStreamWriter &writer, bool onlyAutoSave) override;
    // Writes the system level, then the user level, then reports finished.
    void shutdown() override;

    EditorConfig *getEditorConfig() const { return mEditorConfig; }
    LUMConfig *getLUMConfig() const { return mLumConfig; }

    // The application's font when the store was made.
    QFont applicationFont() const { return mApplicationFont; }

    // BEGIN debugger settings
public:
    // Readers of the debugger's blocks: each compares the key with its known
    // keys, converts the value into its setting, and reports anything else
    // as unrecognised in its block.
    void eatGroupsCouple(Level::Type level, const QString &key, const QString &value);
    void eatStartupCouple(Level::Type level, const QString &key, const QString &value);
    void eatMPIVersionCouple(Level::Type level, const QString &key, const QString &value);
    void eatArgumentsCouple(Level::Type level, const QString &key, const QString &value);
    void eatQueueCouple(Level::Type level, const QString &key, const QString &value);
    void eatAttachCouple(Level::Type level, const QString &key, const QString &value);
    void eatMemoryDebuggingCouple(Level::Type level, const QString &key, const QString &value);
    void eatParallelStackViewCouple(Level::Type level, const QString &key, const QString &value);
    void eatCPCCouple(Level::Type level, const QString &key, const QString &value);
    void eatThreadManagerCouple(Level::Type level, const QString &key, const QString &value);
    void eatMessagesCouple(Level::Type level, const QString &key, const QString &value);
    void eatDefaultBreakpointsCouple(Level::Type level, const QString &key, const QString &value);
    void eatNodeInfoCouple(Level::Type level, const QString &key, const QString &value);
    void eatWindowLayoutCouple(Level::Type level, const QString &key, const QString &value);
    void eatAppearanceCouple(Level::Type level, const QString &key, const QString &value);
    void eatTemplateVariablesCouple(Level::Type level, const QString &key, const QString &value);
    void eatCheckpointingCouple(Level::Type level, const QString &key, const QString &value);
    void eatDirectoriesCouple(Level::Type level, const QString &key, const QString &value);
    void eatLocalDirectoriesCouple(Level::Type level, const QString &key, const QString &value);
    void eatRemoteDirectoriesCouple(Level::Type level, const QString &key, const QString &value);
    void eatVariablesCouple(Level::Type level, const QString &key, const QString &value);
    void eatLegacyVisItCouple(Level::Type level, const QString &key, const QString &value);
    void eatSignalDispositionsCouple(Level::Type level, const QString &key, const QString &value);
    void eatFileIndexCouple(Level::Type level, const QString &key, const QString &value);
    void eatVersionControlCouple(Level::Type level, const QString &key, const QString &value);
    void eatInstallCouple(Level::Type level, const QString &key, const QString &value);

    // Writers, one per step of updateConfigMap; each sets its keys in the
    // given blocks.
    void writeInstallKeys(ConfigMap &map) const;
    void writeFileIndexKeys(ConfigMap &map) const;
    // "default number of processes", "... nodes", "... mpc tasks", "... openmp threads".
    void writeStartupCountKeys(ConfigMap &map) const;
    void writeGroupsKeys(ConfigMap &map) const;
    // "startup" from "application name" to "xe enabled".
    void writeStartupLaunchKeys(ConfigMap &map) const;
    // "shared directory", "use session cookies", "use shared symbol cache", "copy files".
    void writeStartupSharedKeys(ConfigMap &map) const;
    // "working directory", "openmp enabled".
    void writeStartupWorkingDirectoryKeys(ConfigMap &map) const;
    // "use findarch", "sys root", "max debuggers per node".
    void writeStartupHostKeys(ConfigMap &map) const;
    void writeMessagesKeys(ConfigMap &map) const;
    void writeDefaultBreakpointsKeys(ConfigMap &map) const;
    void writeMPIKeys(ConfigMap &map) const;
    void writeQueueKeys(ConfigMap &map) const;
    void writeAttachKeys(ConfigMap &map) const;
    void writeNodeInfoKeys(ConfigMap &map) const;
    void writeMemoryDebuggingKeys(ConfigMap &map) const;
    void writeParallelStackViewKeys(ConfigMap &map) const;
    void writeCPCKeys(ConfigMap &map) const;
    void writeThreadManagerKeys(ConfigMap &map) const;
    void writeWindowLayoutKeys(ConfigMap &map) const;
    void writeAppearanceKeys(ConfigMap &map) const;
    void writeTemplateVariablesKeys(ConfigMap &map) const;
    void writeSignalDispositionsKeys(ConfigMap &map) const;
    void writeCheckpointingKeys(ConfigMap &map) const;
    void writeVariablesKeys(ConfigMap &map) const;
    void writeRemoteDirectoriesKeys(ConfigMap &map) const;
    void writeLocalDirectoriesKeys(ConfigMap &map) const;
    void writeVersionControlKeys(ConfigMap &map) const;

    // Defaults of the blocks above, called by setSystemDefaults and
    // setUserDefaults.
    // System: "startup", "groups", "attach", "queue", "checkpointing",
    // "node info", "signal dispositions" and the run-time values without a key.
    void setJobStartupDefaults();
    // System: "memory debugging", "messages", "default breakpoints".
    void setBehaviourDefaults();
    // User: "cpc", "parallel stack view", "variables". The hidden threads
    // are the session's mode and keep their value.
    void setBehaviourUserDefaults();
    // User: "appearance", "install", "file index", "version control",
    // "window layout".
    void setAppearanceDefaults();

    // ---- Debugger settings: values and accessors ----

    // How the project files index fills in the program's own directories.
    // Stored in files by name; the values only grow.
    enum InternalDirsAutofillMode {
        InternalDirsAll = 0,
        InternalDirsNone = 1,
        InternalDirsAuto = 2,
        InternalDirsAutoNone = 3,
    };

    // Every rank: the default memory debugging subset.
    static const ProcessRankSet AllRanks;

    // Job start-up.
    QString getGroupsFile(bool expand = false) const;
    bool isRootWorkersGroupsEnabled() const { return mRootWorkersGroupsEnabled; }
    // 1 in single-process mode; the stored count when the job can have more
    // than one process (MPI on with an implementation, attach, manual launch
    // or core mode); 1 otherwise.
    int getNumProcesses();
    int getNumNodes() const { return mNumNodes; }
    int getNumMpcTasks() const { return mNumMpcTasks; }
    int getNumOpenMPThreads() const { return mNumOpenMPThreads; }
    bool isOpenMPEnabled() const { return mOpenMPEnabled; }
    bool canUseMultipleProcs();
    // The stored back end when the portal's debuggers table knows it, else
    // "default" (an unknown name is warned about once per process).
    QString getDefaultDebugger();
    QString getMPIName() const { return mpiName; }
    // The description of the configured MPI implementation, cached until the
    // name changes. An implementation the launcher cannot describe, or
    // "none", switches MPI off; a launcher that cannot be asked leaves it.
    MPIVersionInfo getMPIVersionInfo();
    // Asks the session launcher behind the portal; invalid when it cannot tell.
    MPIVersionInfo determineMPIVersionInfo(const QString &name) const;
    QString getMPIEnvironmentVariables(bool expand = false) const;
    QString getCoreFile(bool expand = false) const;
    QString getWorkingDirectory() const { return mWorkingDirectory; }
    bool isQuickRestart() const { return mQuickRestart; }
    QStringList getSelectedPlugins() const { return mSelectedPlugins; }
    bool isCudaEnabled() const { return mCudaEnabled && !coreModeEnabled; }
    bool isRocmEnabled() const { return mRocmEnabled && !coreModeEnabled; }
    bool isIntelXeEnabled() const { return mIntelXeEnabled && !coreModeEnabled; }
    bool isGpuEnabled() const { return isCudaEnabled() || isRocmEnabled() || isIntelXeEnabled(); }
    // Expanded through the portal once, then cached until cleared.
    QString getSharedDirectory(bool expand = false);
    void clearExpandedSharedDirectory() { mExpandedSharedDirectory.clear(); }
    bool isUseSharedSymbolCache() const { return mUseSharedSymbolCache; }
    QString getSystemRoot() const { return mSystemRoot; }
    int getMaxDebuggersPerNode() const { return mMaxDebuggersPerNode; }
    bool isLinkProcsAndNodesInTheMPIConfigurationWidget() const { return mLinkProcsAndNodes; }
    bool isForkedChildrenHidden() const { return mForkedChildrenHidden; }
    QString getNodeOs() const { return mNodeOs; }
    QString getKIVDebuggerVersion() const { return mKIVDebuggerVersion; }
    QString getCheckpointProvider() const { return mCheckpointProvider; }
    AttachList getEntireJobAttachList() const { return mEntireJobAttachList; }
    QString getTargetName() const { return mTargetName; }
    StopLocation getStopLocation() const { return mStopLocation; }
    // "mpi init" always; "main" when the MPI implementation can start there.
    bool isStopLocationValid();
    bool needsTraceChanges() const { return mNeedsTraceChanges; }
    bool isRunOnce() const { return mRunOnce; }
    void setRunOnce(bool once) { mRunOnce = once; }
    int getOfflineSnapshotInterval() const { return mOfflineSnapshotInterval; }
    void setOfflineSnapshotInterval(int interval) { mOfflineSnapshotInterval = interval; }
    // A run without a user that writes a report, and the report's file
    // (empty: a name is made up); set from the command line only.
    bool isOffline() const { return mOffline; }
    void setOffline(bool offline) { mOffline = offline; }
    QString getOfflineOutputFile() const { return mOfflineOutputFile; }
    void setOfflineOutputFile(const QString &file) { mOfflineOutputFile = file; }
    // The environment of the program under test: the MPI environment
    // variables (not with Brisk Launch) and OMP_NUM_THREADS.
    Environment getEnvironment() const;
    // A launch context behind the current portal, initialised from the
    // launch settings. The caller owns it.
    LaunchContext *toNewLaunchContext();
    // The MPI argument lines of old files, moved to the history on conversion.
    QStringList getLegacyMpiArguments() const { return mLegacyMpiArguments; }
    void clearLegacyMpiArguments() { mLegacyMpiArguments.clear(); }

    // Default breakpoints and expressions given for this run only.
    void addBreakpoint(const QString &text, BreakpointTypes::Type type);
    QStringList getBreakpoints(int type) const { return mBreakpoints.value(type); }
    bool hasBreakpoints() const;
    void addExpression(const QString &expression) { mExpressions.append(expression); }
    QStringList getExpressions() const { return mExpressions; }
    void clearExpressions() { mExpressions.clear(); }
    void addPreload(const QString &library);
    void addExtraLib(const QString &library) { extraLibs.append(library); }

    // Debugging behaviour.
    bool isMemoryDebuggingEnabled() const { return mMemoryDebuggingEnabled; }
    bool isMemoryDebuggingTemporarilyDisabled() const
    {
        return mMemoryDebuggingTemporarilyDisabled;
    }
    bool isMemoryDebuggingTemporarilyEnabled() const { return mMemoryDebuggingTemporarilyEnabled; }
    // Configured for the run: enabled, or enabled for this run only.
    bool isMemoryDebuggingConfigured() const
    {
        return mMemoryDebuggingEnabled || mMemoryDebuggingTemporarilyEnabled;
    }
    // In effect for the run: configured and not switched off for this run.
    bool isMemoryDebuggingActive() const
    {
        return isMemoryDebuggingConfigured() && !mMemoryDebuggingTemporarilyDisabled;
    }
    QString getMemoryDebuggingSetting() const { return mMemoryDebuggingSetting; }
    int getMemoryDebuggingInterval() const { return mMemoryDebuggingInterval; }
    // The stored library, or empty when memory debugging is in effect and the
    // MPI implementation cannot preload it (warned about once per process).
    QString getMemoryDebuggingPreload();
    QString getStoredMemoryDebuggingPreload() const { return mMemoryDebuggingPreload; }
    QString getMemoryDebuggingGuardPageOptions() const { return mMemoryDebuggingGuardPageOptions; }
    bool isCudaMemcheckEnabled() const { return mCudaMemcheckEnabled; }
    bool isMemoryDebuggingBacktracesEnabled() const { return mMemoryDebuggingBacktracesEnabled; }
    ProcessRankSet getMemoryDebuggingSubset() const { return mMemoryDebuggingSubset; }
    QStringList getCustomAllocators() const { return mCustomAllocators; }
    bool isMemoryDebuggingThresholdEnabled() const { return mMemoryDebuggingThresholdEnabled; }
    // The threshold in force: a percentage below 100 or a size in bytes.
    qlonglong getMemoryDebuggingThreshold() const { return mMemoryDebuggingThreshold; }
    // The last threshold given as a percentage.
    qlonglong getMemoryDebuggingPercentageThreshold() const
    {
        return mMemoryDebuggingPercentageThreshold;
    }
    int getLeakReportTopRanks() const { return mLeakReportTopRanks; }
    int getLeakReportTopLocations() const { return mLeakReportTopLocations; }
    int getLeakReportTopCallPaths() const { return mLeakReportTopCallPaths; }
    void setLeakReportTopRanks(int count) { mLeakReportTopRanks = count; }
    void setLeakReportTopLocations(int count) { mLeakReportTopLocations = count; }
    void setLeakReportTopCallPaths(int count) { mLeakReportTopCallPaths = count; }

    bool showOutdatedSourceFileMessages() const { return mShowOutdatedSourceFileMessages; }
    bool showDefaultBreakpointMessages() const { return mShowDefaultBreakpointMessages; }
    bool showUserDefinedBreakpointMessages() const { return mShowUserDefinedBreakpointMessages; }
    bool showSignalMessages() const { return mShowSignalMessages; }
    bool showFatalSignalMessages() const { return mShowFatalSignalMessages; }
    bool showMemoryDebuggingErrorMessages() const { return mShowMemoryDebuggingErrorMessages; }
    bool showWatchpointMessages() const { return mShowWatchpointMessages; }
    bool showLintTimeout() const { return mShowLintTimeout; }
    bool showCudaKernelLaunchMessages() const { return mShowCudaKernelLaunchMessages; }

    bool stopAtExit() const { return mStopAtExit; }
    bool stopAtAbort() const { return mStopAtAbort; }
    bool stopOnThrow() const { return mStopOnThrow; }
    bool stopOnCatch() const { return mStopOnCatch; }
    bool stopOnUnhandled() const { return mStopOnUnhandled; }
    bool stopOnFork() const { return mStopOnFork; }
    bool stopOnExec() const { return mStopOnExec; }
    bool stopOnCudaKernelLaunch() const { return mStopOnCudaKernelLaunch; }

    bool getParallelStackShowThreads() const { return mParallelStackShowThreads; }
    ParallelStackMode getParallelStackPreferredMode() const { return mParallelStackPreferredMode; }
    bool getAutoAlignStackFrames() const { return mAutoAlignStackFrames; }
    bool getShowControlFlowStatementVariables() const { return mShowControlFlowStatementVariables; }
    bool getSortMembersAlphabetically() const { return mSortMembersAlphabetically; }
    QMap<QString, QString> getSignalDispositions() const { return mSignalDispositions; }

    // Appearance, layout, directories and histories.
    bool isIconCreated() const { return mIconCreated; }
    QString getWindowSize() const { return mWindowSize; }
    QString getDockWindows() const { return mDockWindows; }
    int getCurrentLineVariablesNameWidth() const { return mCurrentLineVariablesNameWidth; }
    int getLocalVariablesNameWidth() const { return mLocalVariablesNameWidth; }
    int getEvaluateVariablesNameWidth() const { return mEvaluateVariablesNameWidth; }
    QString getStyle() const { return mStyle; }
    bool isOverrideSystemFontSettings() const { return mOverrideSystemFontSettings; }
    QString getGlobalFontName() const { return mGlobalFontName; }
    int getGlobalFontSize() const { return mGlobalFontSize; }
    bool isOutputViewerUsesFixedWidthFont() const { return mOutputViewerUsesFixedWidthFont; }
    InternalDirsAutofillMode getInternalDirsMode() const { return mInternalDirsMode; }
    bool isVersionControlInformationEnabled() const { return mVersionControlInformationEnabled; }
    // The last directory of a file dialog, by the dialog's key; empty when none.
    static QString getLocalDirectory(const QString &key);
    static QString getRemoteDirectory(const QString &key);
    static void setLocalDirectory(const QString &key, const QString &directory);
    static void setRemoteDirectory(const QString &key, const QString &directory);
    // The histories, most recent first; owned by the store.
    RecentlyUsedItemsModel *getRecentlyUsedExecutables() const { return mRecentExecutables.get(); }
    RecentlyUsedItemsModel *getRecentlyUsedArguments() const { return mRecentArguments.get(); }
    RecentlyUsedItemsModel *getRecentlyUsedMpiArguments() const
    {
        return mRecentMpiArguments.get();
    }
    RecentlyUsedItemsModel *getRecentlyUsedInputFiles() const { return mRecentInputFiles.get(); }
    RecentlyUsedItemsModel *getRecentlyUsedWorkingDirectories() const
    {
        return mRecentWorkingDirectories.get();
    }
    RecentlyUsedItemsModel *getRecentlyUsedFindInFiles() const { return mRecentFindInFiles.get(); }
    // The history of a "recently used ..." block; null for any other block.
    RecentlyUsedItemsModel *historyForBlock(const QString &block) const;
    // The history blocks in the order they are written.
    static QStringList historyBlocks();

    // Turn the settings into a site-wide template, or into those of a run
    // without a user: user defaults, no program, histories or directories,
    // a single process, no memory debugging, plug-ins or GPUs. No notification.
    void cleanForGlobalConfig() { cleanCommon(); }
    void cleanForNonInteractive() { cleanCommon(); }

    // Setters that are not slots. "plugins" is told always; an empty
    // debugger is ignored, any other tells the general channel; each GPU
    // switch tells its own key word when it changes.
    void setSelectedPlugins(const QStringList &plugins);
    void setDefaultDebugger(const QString &debugger);
    void setCudaEnabled(bool enabled);
    void setRocmEnabled(bool enabled);
    void setIntelXeEnabled(bool enabled);
    void setStopLocation(StopLocation location) { mStopLocation = location; }

public slots:
    // Launch settings; the general channel.
    void setMPIName(const QString &name);
    void setNumOpenMPThreads(int threads);
    void setGroupsFile(const QString &file);
    void setQueueUsed(bool used);
    void setQueueTemplateFile(const QString &file);
    void setQueueSubmitCommand(const QString &command);
    void setQueueDisplayCommand(const QString &command);
    void setQueueCancelCommand(const QString &command);
    void setQueueJobRegExp(const QString &pattern);
    void setSpecifyNumProcs(bool specify);
    void setSpecifyNumNodes(bool specify);
    void setSpecifyProcsPerNode(bool specify);
    void setProcsPerNode(int procs);
    void setLinkProcsAndNodesInTheMPIConfigurationWidget(bool link);
    void setForkedChildrenHidden(bool hidden);
    void setAttachModeEnabled(bool enabled);
    void setManualLaunchModeEnabled(bool enabled);

    // Keyed channel.
    void setMemoryDebuggingEnabled(bool enabled);
    void setMemoryDebuggingTemporarilyDisabled(bool disabled);
    void setMemoryDebuggingTemporarilyEnabled(bool enabled);
    void setMemoryDebuggingSetting(const QString &setting);
    void setMemoryDebuggingInterval(int interval);
    void setMemoryDebuggingPreload(const QString &preload);
    void setMemoryDebuggingGuardPageOptions(const QString &options);
    void setMemoryDebuggingBacktracesEnabled(bool enabled);
    void setMemoryDebuggingSubset(const ProcessRankSet &ranks);
    void setMemoryDebuggingThresholdEnabled(bool enabled);
    void setMemoryDebuggingThreshold(qlonglong threshold);
    void setShowOutdatedSourceFileMessages(bool show);
    void setShowDefaultBreakpointMessages(bool show);
    void setShowUserDefinedBreakpointMessages(bool show);
    void setShowSignalMessages(bool show);
    void setShowFatalSignalMessages(bool show);
    void setShowMemoryDebuggingErrorMessages(bool show);
    void setShowWatchpointMessages(bool show);
    void setShowCudaKernelLaunchMessages(bool show);
    void setStopAtExit(bool stop);
    void setStopAtAbort(bool stop);
    void setStopOnThrow(bool stop);
    void setStopOnCatch(bool stop);
    void setStopOnUnhandled(bool stop);
    void setStopOnFork(bool stop);
    void setStopOnExec(bool stop);
    void setStopOnCudaKernelLaunch(bool stop);
    void setMpiRun(const QString &command, LaunchConfig::RunMode mode = LaunchConfig::Current);
    void setQueueTemplateVariables(const QMap<QString, QString> &variables);
    void setSortMembersAlphabetically(bool sort);
    void setShowControlFlowStatementVariables(bool show);
    void setShowLintTimeout(bool show);
    void setSignalDispositions(const QMap<QString, QString> &dispositions);

    // No notification.
    void setNumMpcTasks(int tasks) { mNumMpcTasks = tasks; }
    void setNumProcesses(int processes) { mNumProcesses = processes; }
    void setNumNodes(int nodes) { mNumNodes = nodes; }
    void setAttachList(const AttachList &list) { attachList = list; }
    void setEntireJobAttachList(const AttachList &list) { mEntireJobAttachList = list; }
    void setCustomAllocators(const QStringList &allocators) { mCustomAllocators = allocators; }
    void setTargetName(const QString &name) { mTargetName = name; }
    void setBriskLaunchMode() { briskLaunchMode = true; }
    void setCoreModeEnabled(bool enabled) { coreModeEnabled = enabled; }
    void setSingleProcessMode(bool single) { singleProcessMode = single; }
    void setParallelStackShowThreads(bool show) { mParallelStackShowThreads = show; }
    void setParallelStackPreferredMode(ParallelStackMode mode)
    {
        mParallelStackPreferredMode = mode;
    }
    void setAutoAlignStackFrames(bool align) { mAutoAlignStackFrames = align; }
    void setIconCreated(bool created) { mIconCreated = created; }
    void setArguments(const QString &args) { arguments = args; }
    void setMpiArguments(const QStringList &args,
                         LaunchConfig::RunMode mode = LaunchConfig::Current);
    void setOverrideMpiRun(bool value) { overrideMpiRun = value; }
    void setMPIEnabled(bool enabled) { mpiEnabled = enabled; }
    void setOpenMPEnabled(bool enabled) { mOpenMPEnabled = enabled; }
    void setMPIEnvironmentVariables(const QString &variables)
    {
        mMPIEnvironmentVariables = variables;
    }
    void setInputFileEnabled(bool enabled) { inputFileEnabled = enabled; }
    void setInputFile(const QString &file) { inputFile = file; }
    void setCoreFile(const QString &file) { mCoreFile = file; }
    void setWorkingDirectory(const QString &directory) { mWorkingDirectory = directory; }
    void setNodeOs(const QString &os) { mNodeOs = os; }
    void setKIVDebuggerVersion(const QString &version) { mKIVDebuggerVersion = version; }
    void setDockWindows(const QString &layout) { mDockWindows = layout; }
    // Stored as "width,height".
    void setWindowSize(const QSize &size);
    void setCurrentLineVariablesNameWidth(int width) { mCurrentLineVariablesNameWidth = width; }
    void setLocalVariablesNameWidth(int width) { mLocalVariablesNameWidth = width; }
    void setEvaluateVariablesNameWidth(int width) { mEvaluateVariablesNameWidth = width; }
    void setRootWorkersGroupsEnabled(bool enabled) { mRootWorkersGroupsEnabled = enabled; }
    void setCheckpointProvider(const QString &provider) { mCheckpointProvider = provider; }
    void setOutputViewerUsesFixedWidthFont(bool fixed) { mOutputViewerUsesFixedWidthFont = fixed; }
    void setOverrideSystemFontSettings(bool value) { mOverrideSystemFontSettings = value; }
    void setGlobalFontName(const QString &family) { mGlobalFontName = family; }
    void setGlobalFontSize(int size) { mGlobalFontSize = size; }
    void setStyle(const QString &style) { mStyle = style; }
    void setUseSessionCookies(bool use) { useSessionCookies = use; }
    // The raw text; the cached expansion stays until cleared.
    void setSharedDirectory(const QString &directory) { sharedDirectory = directory; }
    void setSystemRoot(const QString &root) { mSystemRoot = root; }
    void setMaxDebuggersPerNode(int max) { mMaxDebuggersPerNode = max; }
    void setQuickRestart(bool quick) { mQuickRestart = quick; }
    void setMetaSession(bool meta) { metaSession = meta; }
    void setDryRun(bool dry) { dryRun = dry; }
    void setUseFindArch(bool use) { useFindArch = use; }
    void setInternalDirsMode(KIVConfig::InternalDirsAutofillMode mode) { mInternalDirsMode = mode; }
    void setUseCudaSoftwarePreemption(bool use) { useCudaSoftwarePreemption = use; }
    void setMpirunIsScript(bool script) { mpirunIsScript = script; }
    void setVersionControlInformationEnabled(bool enabled)
    {
        mVersionControlInformationEnabled = enabled;
    }
    void setCopyFiles(bool copy) { copyFiles = copy; }
    void setIsSilent(bool isSilent) { silent = isSilent; }
    void setNeedsTraceChanges(bool needs) { mNeedsTraceChanges = needs; }
    void setCudaMemcheckEnabled(bool enabled) { mCudaMemcheckEnabled = enabled; }

private:
    void cleanCommon();
    // The launcher's answer, invalid when there is no launcher or it did not answer.
    Maybe<MPIVersionInfo> askMPIVersionInfo(const QString &name) const;
    // The general channel when the value changed.
    void notifyIfChanged(bool changed);

    // Job start-up.
    QString mGroupsFile;
    bool mRootWorkersGroupsEnabled = false;
    int mNumProcesses = 1;
    int mNumNodes = 1;
    int mNumMpcTasks = 1;
    int mNumOpenMPThreads = -1;
    bool mOpenMPEnabled = false;
    QString mDefaultDebugger;
    bool mCudaEnabled = false;
    bool mRocmEnabled = false;
    bool mIntelXeEnabled = false;
    QString mMPIEnvironmentVariables;
    QString mCoreFile;
    QString mWorkingDirectory;
    bool mQuickRestart = true;
    QStringList mSelectedPlugins;
    bool mUseSharedSymbolCache = false;
    QString mExpandedSharedDirectory;
    QString mSystemRoot;
    int mMaxDebuggersPerNode = 128;
    MPIVersionInfo mMPIVersionInfo;
    QStringList mLegacyMpiArguments;
    bool mLinkProcsAndNodes = false;
    bool mForkedChildrenHidden = true;
    QString mNodeOs;
    QString mKIVDebuggerVersion;
    QString mCheckpointProvider;
    AttachList mEntireJobAttachList;
    QString mTargetName;
    StopLocation mStopLocation = StopAtMpiInit;
    bool mNeedsTraceChanges = false;
    bool mRunOnce = false;
    int mOfflineSnapshotInterval = 0;
    bool mOffline = false;
    QString mOfflineOutputFile;
    QMap<int, QStringList> mBreakpoints;
    QStringList mExpressions;

    // Debugging behaviour.
    bool mMemoryDebuggingEnabled = false;
    bool mMemoryDebuggingTemporarilyDisabled = false;
    bool mMemoryDebuggingTemporarilyEnabled = false;
    QString mMemoryDebuggingSetting;
    int mMemoryDebuggingInterval = -1;
    QString mMemoryDebuggingPreload;
    QString mMemoryDebuggingGuardPageOptions;
    bool mCudaMemcheckEnabled = false;
    bool mMemoryDebuggingBacktracesEnabled = true;
    ProcessRankSet mMemoryDebuggingSubset;
    QStringList mCustomAllocators;
    bool mMemoryDebuggingThresholdEnabled = false;
    qlonglong mMemoryDebuggingThreshold = 90;
    qlonglong mMemoryDebuggingPercentageThreshold = 90;
    int mLeakReportTopRanks = 8;
    int mLeakReportTopLocations = 8;
    int mLeakReportTopCallPaths = 8;
    bool mShowOutdatedSourceFileMessages = true;
    bool mShowDefaultBreakpointMessages = true;
    bool mShowUserDefinedBreakpointMessages = true;
    bool mShowSignalMessages = true;
    bool mShowFatalSignalMessages = true;
    bool mShowMemoryDebuggingErrorMessages = true;
    bool mShowWatchpointMessages = true;
    bool mShowLintTimeout = true;
    bool mShowCudaKernelLaunchMessages = true;
    bool mStopAtExit = false;
    bool mStopAtAbort = true;
    bool mStopOnThrow = false;
    bool mStopOnCatch = false;
    bool mStopOnUnhandled = true;
    bool mStopOnFork = false;
    bool mStopOnExec = false;
    bool mStopOnCudaKernelLaunch = true;
    bool mParallelStackShowThreads = false;
    ParallelStackMode mParallelStackPreferredMode = ParallelStackCurrentGroup;
    bool mAutoAlignStackFrames = true;
    bool mShowControlFlowStatementVariables = false;
    bool mSortMembersAlphabetically = false;
    QMap<QString, QString> mSignalDispositions;
    // Only while no session modes hold the hidden threads (see ConfigHooks).
    ThreadsHidden mThreadsHidden = HideOpenMpControl;

    // Appearance, layout and histories (the directories are FileDialogDirectories).
    bool mIconCreated = false;
    QString mWindowSize;
    QString mDockWindows;
    int mCurrentLineVariablesNameWidth = 170;
    int mLocalVariablesNameWidth = 170;
    int mEvaluateVariablesNameWidth = 170;
    QString mStyle;
    bool mOverrideSystemFontSettings = false;
    QString mGlobalFontName;
    int mGlobalFontSize = 0;
    bool mOutputViewerUsesFixedWidthFont = true;
    InternalDirsAutofillMode mInternalDirsMode = InternalDirsAuto;
    bool mVersionControlInformationEnabled = false;
    static constexpr int HistoryCapacity = 16;
    std::unique_ptr<RecentlyUsedItemsModel> mRecentExecutables
        = std::make_unique<RecentlyUsedItemsModel>(HistoryCapacity);
    std::unique_ptr<RecentlyUsedItemsModel> mRecentArguments
        = std::make_unique<RecentlyUsedItemsModel>(HistoryCapacity);
    std::unique_ptr<RecentlyUsedItemsModel> mRecentMpiArguments
        = std::make_unique<RecentlyUsedItemsModel>(HistoryCapacity);
    std::unique_ptr<RecentlyUsedItemsModel> mRecentInputFiles
        = std::make_unique<RecentlyUsedItemsModel>(HistoryCapacity);
    std::unique_ptr<RecentlyUsedItemsModel> mRecentWorkingDirectories
        = std::make_unique<RecentlyUsedItemsModel>(HistoryCapacity);
    std::unique_ptr<RecentlyUsedItemsModel> mRecentFindInFiles
        = std::make_unique<RecentlyUsedItemsModel>(HistoryCapacity);
    // END debugger settings

    // BEGIN remote launch and node settings
public:
    // Readers of the blocks "remote launch", "remote launch host settings"
    // and "remote hosts"; malformed lines of the last two are ignored.
    void eatRemoteLaunchCouple(Level::Type level, const QString &key, const QString &value);
    void eatRemoteLaunchHostSettingsCouple(Level::Type level, const QString &key,
                                           const QString &value);
    void eatRemoteHostsCouple(Level::Type level, const QString &key, const QString &value);

    void writeRemoteLaunchKeys(ConfigMap &map) const;
    void writeRemoteLaunchHostSettingsKeys(ConfigMap &map) const;
    void writeRemoteHostsKeys(ConfigMap &map) const;

    // User: remote launch off, a fresh current setting, no saved hosts.
    void setRemoteLaunchDefaults();
    // System: no node list file; the node list holds "localhost", enabled.
    void setNodeDefaults();
    // Conversion of files older than version 48: an empty saved hosts list
    // takes the legacy list of "remote launch host settings".
    void migrateLegacyRemoteHosts();

    // "remote hosts" lines numbered above this are refused: no real list
    // comes near it, and a stray huge number must not make the reader
    // allocate that many settings.
    static constexpr int MaxRemoteHostEntries = 1000;

    // The saved settings, in the order the user sees them.
    QList<RemoteLaunchSettings> getRemoteLaunchSettings() const { return mRemoteLaunchSettings; }
    QList<int> getKnownRemoteLaunchIds() const;
    // Per saved setting its name, or its host when it has no name.
    QStringList getKnownRemoteLaunchHostnameLabels() const;

    // The fields of the current setting.
    int getRemoteLaunchId() const { return mCurrentRemoteLaunch.id; }
    QString getRemoteLaunchHostname() const { return mCurrentRemoteLaunch.host; }
    QString getRemoteLaunchHostDisplayName() const;
    QString getRemoteLaunchPath() const { return mCurrentRemoteLaunch.path; }
    // Expanded on this host (the key file is a local one).
    QString getRemoteLaunchPrivateKeyPath() const;
    QString getRemoteLaunchUserScript() const { return mCurrentRemoteLaunch.script; }
    // With expand, expanded on the host of the current portal.
    QString getRemoteLaunchConfigFileName(bool expand) const;
    bool isLocalSources() const { return mCurrentRemoteLaunch.localSourceFiles; }
    bool getProxyThroughLoginNode() const { return mCurrentRemoteLaunch.proxyThroughLogin; }
    int keepAlivePacketInterval() const { return mCurrentRemoteLaunch.keepAliveInterval; }
    bool remoteLaunchEnabled() const { return mRemoteLaunchEnabled; }

    // The node list: hosts of the node list file (and its "-disabled"
    // companion), read and written through the current portal. A host of
    // the companion alone is listed, disabled. Only the program's own file
    // (none named, or "nodes" in the configuration directory) is written;
    // of a file the user named, only the companion is.
    void readNodeList();
    void writeNodeList();
    // Stored as given, or as an absolute path when the file exists; then read.
    void setNodeListFile(const QString &fileName);
    // With expand, the name expanded on the host of the current portal.
    QString getNodeListFile(bool expand) const;
    // Replaces the node list and writes it.
    void setNodeMap(const HostInfoMap &nodes);
    // What the launch system found on the nodes; empty values are ignored.
    void nodeInfoAvailable(const QString &nodeOs, const QString &debuggerVersion);
    int enabledNodeCount() const;
    // The companion file beside a node list file that holds its disabled hosts.
    static QString disabledNodeListFile(const QString &nodeListFile);
    // Whether the node list file is the program's own, which it rewrites.
    bool isOwnNodeListFile() const;
    // The hosts the node list file itself names (as last read).
    QSet<QString> nodeListFileHosts() const { return mNodeListFileHosts; }

    // Applied once at start-up, in this order, when the run has windows. The
    // style goes through the style hooks (ConfigHooks::styles); without them
    // none is applied.
    void applyStyleSettings();
    void applyGlobalFontSettings();

public slots:
    void setRemoteLaunchSettings(const QList<RemoteLaunchSettings> &settings);
    void setCurrentRemoteLaunchSettings(const RemoteLaunchSettings &settings);
    // Overwrites the saved setting with the same id, if there is one.
    void updateRemoteLaunchSettings(const RemoteLaunchSettings &settings);
    void setRemoteLaunchEnabled(bool enabled);

private:
    RemoteLaunchSettings mCurrentRemoteLaunch;
    QList<RemoteLaunchSettings> mRemoteLaunchSettings;
    // Read from "remote launch host settings"; only migrated and written back.
    QList<RemoteLaunchSettings> mLegacyRemoteLaunchSettings;
    bool mRemoteLaunchEnabled = false;
    // "enabled" and "path" of "remote launch": kept for writing back only.
    bool mStoredRemoteLaunchEnabled = false;
    QString mStoredRemoteLaunchPath;

    // The node list of the given (expanded) file and its companion.
    void readNodeList(const QString &fileName);
    QString mNodeListFile;
    QSet<QString> mNodeListFileHosts;
    // The object name of the application's style when the user defaults
    // were set: what the style name "Default" stands for.
    QString mPlatformStyle;
    // END remote launch and node settings

signals:
    void changed();

public slots:
    void unrecognised(const QString &block, const QString &key, const QString &value);

private slots:
    void notificationDone();
    void notifyOfChange();
    void notifyOfChange(const QString &key);

private:
    void init();
    // Version and type of the file, then every couple to its reader and into
    // the all level, then environment, conversion and notification.
    void postProcessConfig(Level &level);
    // Every key with listeners hears once (after a whole level was read).
    void notifyAllListeners();
    // The history lists; false when the block is none of them.
    bool eatHistoryCouple(const QString &block, const QString &key, const QString &value);
    void writeHistoryKeys(ConfigMap &map) const;
    bool mayWriteFiles() const;
    bool writeSystemFile(Level &level);
    bool writeLocalFile(Level &level);

    static KIVConfig *instance;

    Level mAllLevel;
    Level mSystemLevel;
    Level mUserLevel;
    QString mLegacyConfigFile;
    qint32 mLastReadVersion = 0;
    QMap<int, ConfigMap> mBackedUpCouples;
    bool mChangePending = false;
    QMap<QString, ConfigChanged *> mListeners; // owned as Qt children
    QFont mApplicationFont;
    EditorConfig *mEditorConfig = nullptr; // child
    LUMConfig *mLumConfig = nullptr;       // child
};

// The all level in the file format, for extended log information.
QTextStream &operator<<(QTextStream &stream, const KIVConfig &config);
