#pragma once

#include "common/protocol/typesafeindex.h"
#include "common/utils/compactset.h"
#include "common/utils/language.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

class Action;
class ArrayExpression;
class Command;
class MemoryType;
class VProcess;

// What a run-control command does with the threads it resumes.
enum ExecuteThreadsOperation : int {
    OperationPlay = 0,
    OperationStepInto = 1,
    OperationStepOver = 2,
    OperationStepOut = 3,
};
// 0 steps by machine instruction, any other value by source line.
enum ExecuteThreadsStepType : int { StepInstruction = 0, StepSourceLine = 1 };
// 0: the threads of a process run and step together; 1: only the current one.
enum ThreadMode : int { ThreadModeAll = 0, ThreadModeCurrent = 1 };

// The front end's stand-in for one back-end debugger process: its tree path,
// rank (which is also its node id), host, pid and executable, whether the
// user sees it, and the builders of every per-process command. Masters are
// found by node id through a class-wide table of node ids from -5 upward, so
// node ids -5 to -1 are left for hidden (non-rank) processes.
class VMaster : public QObject
{
    Q_OBJECT
public:
    enum Disposition : int {
        DispositionFollowJob = 0, // hidden; paused and played with the job
        DispositionRunFree = 1, // hidden; played once at start-up
        DispositionVisible = 2, // a process of the job
    };
    enum GetThreadsStackMode : int { WithoutStacks = 0, WithStacks = 1 };

    // The smallest node id the table has room for.
    static constexpr int LowestNodeId = -5;
    static constexpr int NoRank = -6;

    explicit VMaster(const QString &path);
    ~VMaster() override;

    const QString &getPath() const { return mPath; }
    // Stores the rank; with file, also files this master under it.
    // A rank below LowestNodeId is stored but never filed.
    void setRank(int rank, bool file);
    int getRank() const { return mRank; }
    VProcess *getVProcess() const { return mProcess; }
    void setHostNamesAndAddresses(const QStringList &list) { mHostNamesAndAddresses = list; }
    const QStringList &getHostNamesAndAddresses() const { return mHostNamesAndAddresses; }
    QString getHostname() const;
    void setTargetPid(int pid) { mTargetPid = pid; }
    int getTargetPid() const { return mTargetPid; }
    void setTarget(const QString &target) { mTarget = target; }
    const QString &getTarget() const { return mTarget; }
    void setTargetArchitecture(const QString &arch) { mTargetArchitecture = arch; }
    const QString &getTargetArchitecture() const { return mTargetArchitecture; }
    void setMainThreadExtraText(const QString &text) { mMainThreadExtraText = text; }
    const QString &getMainThreadExtraText() const { return mMainThreadExtraText; }

    static VMaster *getVMasterByNodeId(int nodeId);
    // Empties the class-wide tables; deletes no master.
    static void destroy();
    static const QSet<VMaster *> &hiddenSet() { return mHiddenSet; }

    // Builders that take an explicit rank set.
    static void checkpoint(const CompactSet<int> &ranks, int id, Action *action = nullptr);
    static void restore(const CompactSet<int> &ranks, int id, Action *action = nullptr);
    static void sendSignal(const CompactSet<int> &ranks, int signal, const QString &signalTarget);
    static void getExpressionForCPC(const CompactSet<int> &ranks, const QString &expression,
                                    const QString &filter, const QString &min,
                                    const QString &max, int sigfigs, bool full, Action *action);
    static void getExpressionForCPC(const CompactSet<int> &ranks, const QString &expression,
                                    const QString &filter, int sigfigs, bool full,
                                    Action *action);
    static void getExpressionListForGroupCompare(const CompactSet<int> &ranks,
                                                 const QStringList &expressions,
                                                 const QList<int> &tags,
                                                 const QStringList &baselineValues,
                                                 Action *action = nullptr);
    static void getExpressionListForThreadCompare(int rank, const QStringList &expressions,
                                                  const QList<int> &tags,
                                                  const QStringList &baselineValues,
                                                  Action *action = nullptr);
    static void sampleExpression(const CompactSet<int> &ranks, const QString &expression,
                                 const QString &filter, double probability, Action *action);
    static void fillCPCBuckets(const CompactSet<int> &ranks, const QString &expression,
                               const QString &filter, const QStringList &buckets,
                               Action *action);
    static void evaluateArrayExpression(const CompactSet<int> &ranks, const QString &filter,
                                        const ArrayExpression &expression,
                                        const QList<unsigned long long> &ymins,
                                        const QList<unsigned long long> &ymaxs,
                                        const QList<unsigned long long> &yorigin,
                                        const QList<unsigned long long> &yextents,
                                        bool sendProgress, bool sparse,
                                        bool singleDimensionBlocks, bool binary,
                                        bool convertToDouble, bool forceRowMajor, bool extend,
                                        Action *action = nullptr);
    static void evaluateArrayExpressionStatistics(const CompactSet<int> &ranks,
                                                  const QString &filter,
                                                  const ArrayExpression &expression,
                                                  Action *action = nullptr);
    static void getMemoryStatistics(const MemoryType &type, const CompactSet<int> &ranks,
                                    int limit, Action *action = nullptr);
    static void getMemoryUsage(const MemoryType &type, const CompactSet<int> &ranks, int limit,
                               const QStringList &customAllocators, Action *action = nullptr,
                               bool leakReport = false, int locationLimit = 0,
                               int traceLimit = 0);

    // Adds "step type": "instruction" for 0, "sourceline" otherwise.
    static void setStepType(Command &command, ExecuteThreadsStepType stepType);

    void setLanguage(LanguageTag language);

public slots:
    void setVProcess(VProcess *process) { mProcess = process; }
    void setHidden(bool hidden);
    bool isHidden() const { return mHidden; }
    void setDisposition(VMaster::Disposition disposition) { mDisposition = disposition; }
    VMaster::Disposition getDisposition() const { return mDisposition; }
    void setNodeId(int nodeId);
    void showTimeoutError();

    // Run control.
    void play(Action *action = nullptr);
    void pause();
    void stepInto(Action *action, ExecuteThreadsStepType stepType);
    void stepOver(Action *action, ExecuteThreadsStepType stepType);
    void stepOverFrame(int frame, Action *action = nullptr,
                       ExecuteThreadsStepType stepType = StepSourceLine);
    void stepOverDepth(int depth, Action *action = nullptr,
                       ExecuteThreadsStepType stepType = StepSourceLine);
    void stepOut(Action *action = nullptr);
    void stepOutOfFrame(int frame, Action *action = nullptr);
    void stepOutOfDepth(int depth, Action *action = nullptr);
    void ignoreSignal();
    void detach(Action *action = nullptr);
    void reattach(Action *action = nullptr);
    void setStopOnFork(bool on);
    void setStopOnExec(bool on);
    void sendSignal(int signal, bool allThreads = false);
    void sendToTarget(const QString &input);

    // Queries.
    void getStatus();
    void getRegisters(Action *action);
    void getVariables(Action *action = nullptr);
    void getThreads(Action *action = nullptr, VMaster::GetThreadsStackMode mode = WithStacks,
                    bool allowFrameAdjust = true);
    void getFiles();
    void getModules(Action *action);
    void getModuleInfo(const QString &module, Action *action);
    void getSignalList(Action *action = nullptr);
    void checkVersion(Action *action);
    void getLineMap(const QString &file, Action *action = nullptr);
    void getLocationInformation(const QStringList &addresses, Action *action = nullptr);
    void findFunction(const QString &function, Action *action = nullptr);
    void getMessages(const QStringList &searchPath, Action *action = nullptr);

    // Settings, selection and breakpoints.
    void setThread(TypesafeIndex<ThreadDebuggerIdTag> thread);
    void setFrame(int frame);
    void setFrameInThread(int frame, TypesafeIndex<ThreadDebuggerIdTag> thread);
    void setDepth(int depth);
    void setThreadMode(ThreadMode mode);
    void setVariable(const QString &variable, const QString &value, Action *action = nullptr);
    void setCondition(int breakpoint, const QString &file, int line, const QString &condition);
    void delBreakpoint(int breakpoint);
    void delBreakpoint(const QString &file, int line);
    void fixupAddress(const QString &pointer, bool freed);

    // Expressions, types and blocks.
    void getExpression(const QString &expression, bool disableFunctions, Action *action);
    void getRawExpression(const QString &expression, Action *action);
    void getExpressionWithType(const QString &expression, Action *action);
    void getExpressionWithLimits(const QString &expression, int limit, Action *action);
    void getExpressionList(const QStringList &expressions, Action *action);
    void getExpressionListSilent(const QStringList &expressions, Action *action);
    void getExpressionListWithTags(const QStringList &expressions, const QList<int> &tags,
                                   int limit, Action *action);
    void getOfflineExpressionListWithTags(const QStringList &expressions, const QList<int> &tags,
                                          int limit, Action *action);
    void getBlock(const QString &expression, int count, Action *action = nullptr);
    void getType(const QString &var, Action *action = nullptr);
    void getType(const QString &var, bool resolveTypedefs, Action *action = nullptr);
    void getArrayDefinition(const QString &var, Action *action = nullptr);
    void getExpressionForCPC(const QString &expression, const QString &syncFrame,
                             const QString &filter, int sigfigs, Action *action);
    void getPointersForAddress(const MemoryType &type, const QString &key, int limit,
                               int siteLimit, Action *action = nullptr);
    void getPointerDetails(const QString &pointer, Action *action = nullptr);

private:
    // A command for this process's debugger addressed to its rank.
    void sendToRank(Command &command);
    // Addressed by tree path while no process object exists yet.
    void sendToRankOrPath(Command &command);
    void unfile();
    void sendExpressionList(Command &command, const QStringList &expressions,
                            const QList<int> &tags, int limit);

    // Keyed by node id, not indexed by it: a back end's rank must not size
    // the table.
    static QHash<int, VMaster *> mAllByNodeId;
    static QSet<VMaster *> mHiddenSet;

    VProcess *mProcess = nullptr;
    QStringList mHostNamesAndAddresses;
    QString mTarget;
    QString mPath;
    QString mMainThreadExtraText;
    QString mTargetArchitecture;
    int mTargetPid = -1;
    int mRank = NoRank;
    // The node id this master is filed under in the table, if any.
    int mFiledNodeId = NoRank;
    Disposition mDisposition = DispositionVisible;
    bool mHidden = false;
};

// Sends a command through the current session; nothing without one.
void sendThroughSession(Command &command);
