#pragma once

#include "common/startup/baseargparser.h"

#include <QMap>

class BriskLaunchArgParser;
class ZorvaneTool;

// The options both tools share, and what follows them: the target program
// and its arguments, or an MPI launcher line (Brisk Launch syntax) that the
// owned BriskLaunchArgParser recognises. Abstract: each tool's parser says
// whether its run is interactive. The tool that created the parser calls
// parseAll() once, reads hasError()/errorMessage(), and on success makes it
// the process-wide parser with setCommandLineArgParser().
class ArgParser : public BaseArgParser
{
    Q_OBJECT

public:
    // What followed the options.
    enum LaunchMode {
        BriskLaunchMode = 1, // an MPI launcher command line
        OrdinaryMode = 2, // the target program and its arguments
    };

    // The process-wide command-line parser; read everywhere, set only
    // through setCommandLineArgParser().
    static ArgParser *commandLine;
    // Deletes the current process-wide parser and installs the given one (null allowed).
    static void setCommandLineArgParser(ArgParser *parser);

    static const QString kListMetrics; // "list-metrics"
    static const QString kListMpis; // "list-mpis"
    static const QString kSystemConfig; // "system-config"
    static const QString kUserConfig; // "user-config"
    static const QString kAutoconfig; // "autoconfig"
    static const QString kCleanconfig; // "clean-config"
    static const QString kName; // "name"
    static const QString kNodes; // "nodes"
    static const QString kNoMpi; // "no-mpi"
    static const QString kOldStyleNompi; // "nompi"
    static const QString kOutput; // "output"
    static const QString kRemote; // "remote"
    static const QString kShowTheGui; // "show-the-gui"
    static const QString kTool; // "tool"

    // "mpirun", "mpiexec", "aprun": the usage texts join them with "|".
    static const QStringList exampleMpirunCommands;
    // The branded name of the launcher syntax, for messages.
    static QString briskLaunchName();

    // args is the whole command line, the program's own path first. Declares
    // the common options; parses nothing yet.
    ArgParser(const QStringList &args, Platform::Enum platform, QObject *parent = nullptr);
    // The same state from an empty command line, without declared options.
    explicit ArgParser(Platform::Enum platform, QObject *parent = nullptr);
    ~ArgParser() override;

    // ---- Parsing and checking ----
    // parseOnly(), findContradictions(), showWarnings(); the outcome is in
    // the error slot.
    void parseAll();
    // parse() of every argument after the program's path, then the remote
    // option. Tool parsers call this first and then read their own values.
    virtual void parseOnly();
    int continueParsingInModule(const QStringList &rest, QString &message) override;
    void parseRemote();
    // True when an error is set (found now or before).
    virtual bool findContradictions();
    // Warnings that do not stop the run, on standard error.
    virtual void showWarnings() const;

    // ---- Queries the tool parsers answer ----
    virtual bool isArgumentSpecificHelp() const { return false; }
    virtual bool isGpuAutoDetectOnBackend() const { return false; }
    virtual bool shouldIgnoreBreakpointsFromLastSession() const { return false; }
    virtual bool isAnyAttach() const { return false; }
    virtual QString getSessionFile() const { return QString(); }
    // "--nodes is not supported with 'NAME'".
    virtual QString getNumNodesNotSupportedErrorMessage(const QString &mpiName) const;
    // A run with the main window in use; false for offline and batch runs.
    virtual bool isInteractive() const = 0;

    // ---- Checks for the tool parsers (primary names; first error wins) ----
    void bothSpecified(const QString &a, const QString &b);
    void noTarget(const QString &name);
    void notCompatibleWithBriskLaunch(const QString &name);
    // True when it reported an error: not an integer, or outside [min, max].
    bool checkIntArg(const QString &name, int min, int max);
    // True when the MPC counts are consistent.
    bool checkMpc();
    // "warning: TEXT" on standard error; sets no error.
    void printWarning(const QString &text) const;
    // Reads KEY=VALUE values of an option into table; on an error the table is left as it was.
    void parseStringMap(QMap<QString, QString> &table, const QString &name);

    // ---- Tool choice and the argument vector ----
    // The value of the tool option in the raw arguments, or a null string
    // when none; rest (when given) receives the arguments without it.
    static QString getToolName(const QStringList &args, QStringList *rest = nullptr);
    // allArgs with "libexec/strix.bin" in the program path replaced by the
    // tool's launcher in "bin".
    QStringList getAugmentedArguments(const ZorvaneTool *tool) const;
    QStringList getAllArgs() const { return mAllArgs; }

    // ---- Files opened rather than launched ----
    void canAutoLoad(const QString &extension) { mAutoLoadExtensions.append(extension); }
    QString getAutoLoadFile() const;

    // ---- What followed the options ----
    int getLaunchMode() const { return mLaunchMode; }
    bool isBriskLaunchMode() const { return mLaunchMode == BriskLaunchMode; }
    bool isTargetProfile() const { return mTargetIsProfile; }
    BriskLaunchArgParser *getBriskLaunchParser() const { return mBriskLaunchParser; }
    QString getTarget() const { return mTarget; }
    // The target's arguments as one line (see getTargetArgList for the list).
    QString getTargetArgs() const { return mTargetArgs; }
    // The target's arguments exactly as given.
    QStringList getTargetArgList() const { return mTargetArgList; }
    // Arguments in one line that a shell or parseArgs splits back into the
    // same list: plain ones as they are, others quoted (an empty one as '').
    static QString quoteArgument(const QString &argument);
    static QString joinArguments(const QStringList &arguments);

    // In Brisk Launch syntax the launcher; otherwise empty.
    QString getMpirunCommand() const;
    // In Brisk Launch syntax the launcher's own arguments; otherwise the
    // mpiargs option split like a shell line.
    QStringList getMpiArgs() const;

    // ---- The common options ----
    bool isHelp() const;
    bool isDebug() const;
    bool isPrintVersion() const;
    QString getLog() const;
    QString getSystemConfig() const;
    QString getUserConfig() const;
    QString getInput() const;
    bool isConsole() const;
    int getConsolePort() const;
    QString getScriptFile() const;
    QString getScriptCommands() const;
    bool isManualLaunch() const;
    int getNumMpcProcs() const;
    int getNumMpcTasks() const;
    bool isCleanConfig() const;
    bool isAutomaticConfig() const;
    bool isSingleProcessMode() const;
    bool isGui() const;
    bool isSleep() const;
    QString getScreenshots() const;
    int getNumProcs() const;
    int getNumNodes() const;
    int getProcsPerNode() const;
    int getNumOpenMPThreads() const;
    QString getWorkingDirectory() const;
    bool isMPI() const;
    // Empty when mpi was given without a name.
    QString getMPIName() const;
    bool shouldListMpis() const;
    bool shouldListMetrics() const;
    bool isMpiexec() const;
    bool isNoMPI() const;
    bool hasJumpTo() const;
    // FUNCTION or FILE:LINE[:COLUMN] as typed.
    QString getJumpTo() const;
    bool isVerbose() const;
    bool isStartAtMain() const;
    QString getOutputFile() const;
    bool isShowTheGui() const;
    QString getRemoteHost() const { return mRemoteHost; }
    QString getRemoteDirectory() const { return mRemoteDirectory; }
    QString getRemoteScript() const { return mRemoteScript; }

    // Metric lists filled by the profiler's options; the lists are the caller's.
    QStringList getLUMandYardstickEnabledMetrics() const;
    QStringList getLUMandYardstickDisabledMetrics() const;
    void setLUMandYardstickEnabledMetrics(QStringList *metrics) { mEnabledMetrics = metrics; }
    void setLUMandYardstickDisabledMetrics(QStringList *metrics) { mDisabledMetrics = metrics; }

protected:
    // For tool parsers whose options name the target themselves.
    void setTarget(const QString &target) { mTarget = target; }

private:
    void declareOptions();

    BriskLaunchArgParser *mBriskLaunchParser = nullptr; // child of this
    int mLaunchMode = OrdinaryMode;
    bool mTargetIsProfile = false;
    QStringList mAllArgs;
    QString mTarget;
    QString mTargetArgs;
    QStringList mTargetArgList;
    QStringList mAutoLoadExtensions;
    QString mRemoteHost;
    QString mRemoteDirectory;
    QString mRemoteScript;
    QStringList *mEnabledMetrics = nullptr;
    QStringList *mDisabledMetrics = nullptr;
};
