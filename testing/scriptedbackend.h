#pragma once

#include "common/protocol/arrayresponse.h"

#include "fakeportal.h"

#include "common/utils/compactset.h"
#include "debugger/values/memoryusageresponse.h"
#include "debugger/values/memorystatisticsresponse.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

// A double of the launch system behind the portal and of the back-end
// debuggers behind it. Every message the session sends through the launch
// system's sendMessage is read back as a command and recorded; answers go
// back through the launch system's receiveMessage signal, from the event
// loop, in the real XML of the answer classes. Built-in answers, keyed by
// command name, echo the command's "uid" and "nodes":
//   play, step into/over/out  "stop" (at a breakpoint, exited, or held
//                              running until a "pause", then interrupted)
//   get threads               "threads"
//   add breakpoint            "breakpoint added"
//   check version, get signal list, get main position, get files
//                             an empty answer each
//   evaluate expression       "variables" with one value (optionally led
//                              by a "progress")
//   raw input                 "raw output" from each rank on its own, on
//                              both channels
//   cancel, pause, others     nothing
// Tests replace or add answers per command name, and inject any text.
class ScriptedBackend : public FakePortal
{
    Q_OBJECT
public:
    struct Sent
    {
        QString text;
        QString name;
        QString target;
        QString path;
        CompactSet<int> nodes;
        bool broadcast = false;
        int uid = -1;
        bool responseExpected = false;
        QVariantMap parameters;
    };
    enum class StopMode {
        AtBreakpoint, // play and steps stop again at once
        Exit, // the processes end
        KeepRunning, // no answer until a "pause"; then interrupted by SIGINT
    };
    using Answer = std::function<QStringList(const Sent &)>;

    explicit ScriptedBackend(QObject *parent = nullptr);
    ~ScriptedBackend() override;

    // Gives the portal host an environment (suite variables for the session).
    using Portal::setHostEnvironment;

    const QList<Sent> &sent() const { return mSent; }
    QList<Sent> sentNamed(const QString &name) const;
    Sent lastSent() const { return mSent.isEmpty() ? Sent() : mSent.last(); }
    void clearSent() { mSent.clear(); }

    void setStopMode(StopMode mode) { mStopMode = mode; }
    void setThreadCount(int count) { mThreadCount = count; }
    void setProgressBeforeValue(bool progress) { mProgressBeforeValue = progress; }
    // Answers also name these ranks, which nobody asked.
    void setExtraRanks(const CompactSet<int> &ranks) { mExtraRanks = ranks; }
    // Every answer is sent twice; the second comes late.
    void setDuplicateAnswers(bool duplicate) { mDuplicateAnswers = duplicate; }
    // Replaces the answer to a command name (an empty list: no answer).
    void setAnswer(const QString &commandName, const Answer &answer);
    // Answers are built but held until release() (none are lost).
    void setHoldAnswers(bool hold) { mHold = hold; }
    void release();
    // Answers built and waiting for release().
    int heldCount() const { return mHeld.size(); }

    // Texts as a back end would send them; delivered from the event loop.
    void inject(const QString &text);
    // Delivered at once, inside this call.
    void injectNow(const QString &text);
    static QString exceptionText(int uid, const CompactSet<int> &ranks, int code,
                                 const QString &message);
    static QString stopText(int uid, const CompactSet<int> &ranks, int state,
                            const QString &signal = QString());
    static QString threadsText(int uid, const CompactSet<int> &ranks, int threadCount);
    static QString valueText(int uid, const CompactSet<int> &ranks, const QString &value);
    static QString progressText(int uid, const CompactSet<int> &ranks, float progress);
    // A source position, as "findfunction" answers it (line 0: not found).
    static QString positionText(int uid, const CompactSet<int> &ranks, const QString &file,
                                int line, const QString &function);
    // "breakpoint added" or "tracepoint added" for a front-end id.
    static QString breakpointAddedText(const QString &name, int uid, const CompactSet<int> &ranks,
                                       int id, bool success, bool undefined = false);
    // A refusal with the back end's own error text.
    static QString breakpointRefusedText(const QString &name, int uid, const CompactSet<int> &ranks,
                                         int id, const QString &error);
    // An answer to "add breakpoint" or "add tracepoint" that answers each
    // asked rank on its own, under the id: refused with the error text on the
    // refusing ranks, set on the others.
    static Answer perRankBreakpointAnswer(int id, const CompactSet<int> &refusing,
                                          const QString &error);
    // A stop in a state (2 at a breakpoint, 5 at a watchpoint) at the
    // breakpoints with these front-end ids.
    static QString stopAtBreakpointsText(int uid, const CompactSet<int> &ranks, int state,
                                         const QList<int> &ids);
    static QString watchAddedText(int uid, const CompactSet<int> &ranks, int id, bool success,
                                  bool hardware, const QString &pinAddress = QString());
    static QString debugText();
    static QString nodeToNodeText();
    // An answer of that name with only the envelope (no answer class needed).
    static QString plainAnswerText(const QString &name, int uid, const CompactSet<int> &ranks);
    // ---- Raw commands ----
    // "raw input" is answered by every asked rank on its own: a "raw output"
    // with rawOutputLine() on the output channel and rawErrorLine() on the
    // error channel.
    static QString rawOutputText(int uid, const CompactSet<int> &ranks, const QByteArray &output,
                                 const QByteArray &error);
    static QByteArray rawOutputLine(const QString &command, int rank);
    static QByteArray rawErrorLine(const QString &command, int rank);
    // ---- End of raw commands ----
    // ---- Signals ----
    // Each "send_signal" the session sent to the node agents, in order:
    // its ranks, "signum", "signal_target" and "all threads".
    struct SentSignal
    {
        CompactSet<int> nodes;
        int signum = 0;
        QString target;
        bool allThreads = false;
    };
    QList<SentSignal> sentSignals() const;
    // ---- End of signals ----

    // File facts from this host's file system instead of none.
    void setLocalFileInfo(bool local) { mLocalFileInfo = local; }
    RemoteFileInfo getFileInfo(const QString &filename) override;
    // The launch system's object id, once the session has made its proxy.
    int launchSystemId() const { return mLaunchSystemId; }

    // Files on the launch host for the utilities object's "readFile" and
    // "removeFile" (a path not set reads as missing). Setting the first one
    // makes the portal's service objects, which this portal then deletes.
    void setRemoteFile(const QString &path, const QByteArray &content);
    bool hasRemoteFile(const QString &path) const { return mRemoteFiles.contains(path); }
    QByteArray remoteFile(const QString &path) const { return mRemoteFiles.value(path); }

    // ---- Thread stepping: thread mode, thread selection, per-thread runs ----
    // Every "thread mode" and "set thread" is remembered per rank. Once a test
    // turns thread stepping on, play and the steps are answered here instead
    // of by the stop mode: in "thread mode" 1 by the outcome of the thread
    // that "set thread" chose on that rank, otherwise by the outcome of
    // AllThreads. Each run takes the next outcome of its thread's list; the
    // last one stays. A thread with none stops (state 4).
    struct ThreadOutcome
    {
        enum Kind {
            Stopped, // state 4
            AtBreakpoint, // state 2 at breakpointId
            Exit, // state 1
            KeepRunning, // no answer until a "pause"; then SIGINT
        };
        Kind kind = Stopped;
        int breakpointId = -1;
    };
    // The key of the outcomes of runs in thread mode 0.
    static constexpr int AllThreads = 0;
    void setThreadStepping(bool on) { mThreadStepping = on; }
    // Keyed by the number of the thread's debugger id.
    void setThreadOutcomes(int debuggerId, const QList<ThreadOutcome> &outcomes);
    int threadMode(int rank) const { return mThreadModes.value(rank, 0); }
    // The debugger id's number "set thread" chose last on the rank; -1 none.
    int selectedThread(int rank) const { return mSelectedThreads.value(rank, -1); }
    // What each play or step ran: "<rank>:<thread> <command>" and, when
    // sent, " depth=<n>" and " <step type>"; the thread is the debugger id's
    // number, or "all" in thread mode 0.
    const QStringList &threadRuns() const { return mThreadRuns; }
    void clearThreadRuns() { mThreadRuns.clear(); }
    // ---- end of thread stepping ----
    // ---- Thread lists: stacks, GPU kernels, hidden and system threads ----
    // One thread of a scripted "threads" answer.
    struct ScriptedThread
    {
        // The frames' functions, outermost first ("main;solve;MPI_Recv");
        // empty: the thread has no stack. Each frame is at line 10 + its
        // number of "<function>.c" and reads "#<n> 0x<...> in <function> ()
        // at <function>.c:<line>".
        QString stack;
        // The frame texts as sent, innermost first, in place of the made
        // ones; any shape and any number of them.
        QStringList lines;
        int frame = 0; // the selected frame
        int displayId = -2; // -2: its position + 1
        int modelId = -1; // -1: none
        QString extra; // the "extra" attribute; null: not sent
        bool atBreakpoint = false;
        bool system = false;
        bool ompControl = false;
        // Stands for an active CUDA kernel of that name, with one range of
        // 64 GPU threads on device 0 whose stack is the thread's.
        bool gpu = false;
        QString kernel;
    };
    // Plain threads, one per compact stack text.
    static QList<ScriptedThread> threadsFromStacks(const QStringList &stacks);
    // A "threads" answer: debugger ids 1, 2, ..., unique ids 100, 101, ...;
    // hidden is the back end's count of threads it left out.
    static QString threadsText(int uid, const CompactSet<int> &ranks,
                               const QList<ScriptedThread> &threads, int active = 0,
                               int hidden = 0);
    // "get threads" is answered with these threads from now on.
    void setThreads(const QList<ScriptedThread> &threads, int active = 0, int hidden = 0);
    // ---- end of thread lists ----
    // ---- Parallel stacks: "get parallel stack model" ----
    // Each asked rank answers on its own with the tree of its threads' stacks
    // (compact stack texts, see stacktext.h): the rank's own list, else the
    // default one. A rank in "currentGroupRanks" marks its nodes as the
    // current group's; "merge uses address" = "yes" keeps frames with
    // different addresses apart; "focus" = "thread" answers the first thread
    // only. Reversed: the ranks answer from the highest down.
    void setParallelStacks(const QStringList &defaultStacks,
                           const QHash<int, QStringList> &stacksByRank = {});
    void setParallelStacksReversed(bool reversed) { mPsvReversed = reversed; }
    static QString parallelStackText(int uid, int rank, const QStringList &stacks,
                                     bool currentGroup, bool mergeUsesAddress);
    // ---- end of parallel stacks ----

public slots:
    int createObject(const QString &className, PortalObject *proxy) override;

protected:
    bool invokeSlot(int id, const QLatin1String &slot, bool async, QGenericReturnArgument r,
                    const QGenericArgument *args) override;

private:
    void received(const QString &message);
    void answerFileCall(const QLatin1String &slot, QGenericReturnArgument r);
    QStringList builtInAnswer(const Sent &command);
    void deliver(const QStringList &texts);
    CompactSet<int> answeringRanks(const Sent &command) const;

    QList<Sent> mSent;
    QHash<QString, Answer> mAnswers;
    // Commands held running until a pause interrupts them.
    QList<Sent> mRunning;
    // Held answers as they would stand on the wire: the back end has
    // encoded them already.
    QList<QByteArray> mHeld;
    CompactSet<int> mExtraRanks;
    StopMode mStopMode = StopMode::AtBreakpoint;
    int mThreadCount = 1;
    int mLaunchSystemId = -1;
    int mUtilsId = -1;
    QHash<QString, QByteArray> mRemoteFiles;
    bool mProgressBeforeValue = false;
    bool mDuplicateAnswers = false;
    bool mHold = false;
    bool mLocalFileInfo = false;
    // ---- Thread stepping (see above) ----
    void noteThreadSelection(const Sent &command);
    QStringList threadRunAnswer(const Sent &command);
    QHash<int, QList<ThreadOutcome>> mThreadOutcomes;
    QHash<int, int> mThreadModes;
    QHash<int, int> mSelectedThreads;
    QStringList mThreadRuns;
    bool mThreadStepping = false;
    // ---- end of thread stepping ----
    // ---- Parallel stacks (see above) ----
    bool mPsvReversed = false;
    // ---- end of parallel stacks ----

public:
    // A "stop" in any state, with every part a stop can carry.
    struct ScriptedStop
    {
        int state = 4;
        QString signal;
        // The front-end ids of the breakpoints or watchpoints hit.
        QList<int> breakpoints;
        // A memory error's reason, in a nested signal part; none when null.
        QString memoryErrorReason;
        QString newTarget;
        QList<int> deletedWatches;
        bool gpuContextEvent = false;
        int stopThread = -1; // a thread's unique id; -1: none
        bool withStatus = true; // false: a stop without its status part
    };
    static QString stopText(int uid, const CompactSet<int> &ranks, const ScriptedStop &stop);

    // One rank's current memory usage: one location per size given, largest
    // use first as given, each with one call path, named and keyed
    // "f<n> (f<n>.c:<n>)"; the memory-kind rows repeat the locations as
    // default memory. Totals are the sum plus the others.
    static MemoryUsageResponse::UsageTable usageTable(int rank, const QList<quint64> &sizes,
                                                      quint64 otherSize = 0);
    // A "memory usage" answer of one rank; without a table, an answer
    // without any.
    static QString memoryUsageText(int uid, int rank,
                                   const MemoryUsageResponse::UsageTable *table);
    // "get memory usage" is answered by each asked rank on its own with its
    // table, and by a rank without one with no table at all.
    void setMemoryUsage(const QHash<int, MemoryUsageResponse::UsageTable> &tables);

    // ---- Types and function addresses ----
    // A "whatis" answer, as "get type" gives it (an empty type: none).
    static QString typeText(int uid, const CompactSet<int> &ranks, const QString &type);
    // A "findfunction" answer that also gives the function's address.
    static QString functionText(int uid, const CompactSet<int> &ranks, const QString &file,
                                int line, const QString &function, quint64 address);
    // "get type" is answered from the table by the command's "var"; an
    // expression the table lacks gets an answer without a type.
    void setTypes(const QHash<QString, QString> &typesByExpression);
    // ---- end of types and function addresses ----

    // ---- Disassembly ----
    // Disassembly from a real debugger's listings of one function: "disassemble
    // /m" is answered with an "interleaved disassembly" of the file holding
    // the interleaved listing's lines unchanged (header, "=>" marker and end
    // line included); "disassemble" with a "disassembly" whose instructions
    // are read from the raw listing ("disassemble /r": address, "<+offset>",
    // bytes, mnemonic and operands). Each asked rank answers alike.
    void setDisassembly(const QString &file, const QStringList &interleavedLines,
                        const QStringList &rawLines);
    static QString interleavedDisassemblyText(int uid, const CompactSet<int> &ranks,
                                              const QString &file, const QStringList &lines);
    // Lines that are not instructions (header, end) are left out.
    static QString disassemblyText(int uid, const CompactSet<int> &ranks,
                                   const QStringList &rawLines);
    // ---- end of disassembly ----

private:
    // ---- Fortran modules ----
public:
    // "get modules" is answered with these module names at this support
    // level (0: the debugger gives no module information).
    void setFortranModules(const QStringList &modules, int supportLevel = 1);
    // "get module info" for the "module" parameter is answered with these
    // procedure and variable entries, as sent; a module never set gets
    // empty lists.
    void setFortranModuleInfo(const QString &module, const QStringList &procedures,
                              const QStringList &variables);
    static QString modulesText(int uid, const CompactSet<int> &ranks, const QStringList &modules,
                               int supportLevel);
    static QString moduleInfoText(int uid, const CompactSet<int> &ranks,
                                  const QStringList &procedures, const QStringList &variables);

private:
    QHash<QString, QPair<QStringList, QStringList>> mModuleInfo;
    // ---- end of Fortran modules ----
    // ---- Locals ----
public:
    // A "variables" answer from every asked rank, in the compact form of
    // variablesfixture.h ("a=1,s{m=2}"), with the answer's language as the
    // back end names it ("c", "python"; empty: none); for "get variables"
    // of a frame and "evaluate expression list" of names.
    static Answer variablesAnswer(const QString &compact, const QString &language);
    // "get variables" is answered with these locals from now on; before,
    // with an empty list.
    void setLocals(const QString &compact, const QString &language = QStringLiteral("c"));

private:
    QString mLocals;
    QString mLocalsLanguage = QStringLiteral("c");
    // ---- end of locals ----
    // ---- Cross-process comparison ----
public:
    // One rank's value in a comparison: its text and, for a pointer, the
    // kind of memory it points to as the wire names it ("heap", "freed
    // heap"; empty: not a pointer).
    struct ComparedValue
    {
        QString text;
        QString location;
    };
    using ComparedValues = std::function<ComparedValue(int rank)>;
    // The comparison forms of "evaluate expression" (those asking for
    // "want_ptr_loc") and "sample expression" are answered from rank r's
    // valueOf(r), for any number of ranks, in one answer from every asked
    // rank: one value per distinct text with the ranks that hold it, split
    // by pointer kind, and statistics when "statistics" is asked for. With
    // "ranks", "min" and "max" keep the texts from min (included) up to max
    // (excluded) in text order; "sigfigs" rounds numbers to that many
    // significant figures; "full" = "no" cuts each rank list to its first
    // 32 ranges and keeps the true total. "sample expression" keeps every
    // round(1 / probability)-th asked rank. The per-thread form (without
    // "ranks") takes the next of threadValues for each command, in the
    // order sent: an empty text answers without a variable, and commands
    // past the list get no answer.
    void setComparedValues(const ComparedValues &valueOf,
                           const QStringList &threadValues = QStringList());
    // Per rank from a list: rank r holds values[r] ("" past the end).
    static ComparedValues comparedValuesFromList(const QStringList &texts,
                                                 const QStringList &locations = QStringList());
    // Every "remap node ids" sent so far, old rank to new rank.
    QList<QMap<int, int>> remappedNodeIds() const;

private:
    QStringList comparisonAnswer(const Sent &command);
    ComparedValues mComparedValues;
    QStringList mComparedThreadValues;
    int mComparedThreadAnswers = 0;
    // ---- end of cross-process comparison ----
    // ---- Pointer details ----
public:
    // A "pointer details" answer; each stack in the compact text of
    // stacktext.h, an empty text for none.
    static QString pointerDetailsText(int uid, const CompactSet<int> &ranks,
                                      const QString &pointer, int location, quint64 size,
                                      const QString &allocatedStack,
                                      const QString &deallocatedStack, quint64 address,
                                      const QString &memkind);
    // ---- end of pointer details ----

    // ---- Arrays ----
public:
    // An "array" answer of these ranks, as "evaluate array expression" gives it.
    static QString arrayText(int uid, const CompactSet<int> &ranks, ArrayResponse &array);
    // ---- end of arrays ----

    // ---- Array definitions ----
public:
    // An "array definition" answer, as "get array definition" gives it, of a
    // type description ("int [10][20]", "integer [*]"); one that does not
    // parse gives a definition that is not valid.
    static QString arrayDefinitionText(int uid, const CompactSet<int> &ranks,
                                       const QString &type);
    // "get array definition" answered from the type description of the
    // command's "var"; an expression the table lacks gets a definition that
    // is not valid.
    static Answer arrayDefinitionAnswer(const QHash<QString, QString> &typesByExpression);
    // ---- end of array definitions ----
    // ---- Thread affinity ----
public:
    // The profiler back end's thread-affinity report: from now on
    // "lum_send_thread_affinity_data" is answered by each asked rank on its
    // own, lowest rank first (highestFirst: from the highest down), with a
    // "lum_send_thread_affinity_data_response" carrying the data set for
    // that rank; a rank without data answers with empty data. ("class" names
    // the profiler's type without its header here.)
    void setThreadAffinityData(const QHash<int, class ThreadAffinityData> &dataByRank,
                               bool highestFirst = false);
    static QString threadAffinityText(int uid, int rank, const class ThreadAffinityData &data);
    // ---- end of thread affinity ----
    // ---- Memory usage, pointers, statistics and types ----
public:
    // "get memory usage" from each asked rank with its table (a rank without
    // one answers without any); the answers of the ranks in `full` say that
    // their allocation table overflowed.
    void setMemoryUsage(const QHash<int, MemoryUsageResponse::UsageTable> &tables,
                        const CompactSet<int> &full);
    // "get pointers" answered by the asked process with the site tree that
    // `fill` builds for its rank and the command's "key".
    using PointerTree = std::function<void(int rank, const QString &key,
                                           class PointerListResponse &answer)>;
    void setPointerList(const PointerTree &fill);
    // "get memory statistics" from each asked rank with its table (memkind
    // tables and the host's free memory included); a rank without one
    // answers without any.
    void setMemoryStatistics(const QHash<int, MemoryStatisticsResponse::StatisticsTable> &tables);
    static QString memoryStatisticsText(int uid, int rank,
                                        const MemoryStatisticsResponse::StatisticsTable *table);
    // "get memory types" answered by every asked rank with these types.
    void setMemoryTypes(const QList<class MemoryType> &types);
    // Every asked rank answers the command with an "exception".
    void setExceptionAnswer(const QString &commandName, int code, const QString &message);
    // ---- end of memory usage, pointers, statistics and types ----
    // ---- Message queues and GPU threads ----
public:
    // One communicator of a "messages" answer.
    struct ScriptedCommunicator
    {
        QString name;
        int size = 0;
        // The ranks in their text form; any text, so that a malformed set
        // can be sent.
        QString ranks;
    };
    // A "messages" answer of these ranks: "dll" yes or no, the
    // communicators and the queue entries.
    static QString messagesText(int uid, const CompactSet<int> &ranks, bool dllLoaded,
                                const QList<ScriptedCommunicator> &communicators,
                                const QList<class Message> &messages);
    // A queue entry of type 0 send, 1 receive, 2 unexpected (any other
    // number passes as is), from an owner rank to a partner rank, with the
    // same local and global ranks.
    static class Message queueEntry(int type, const QString &communicator, int from, int to,
                                    int tag = 0, int length = 0);
    // "get messages" answered by each rank set of the list on its own, in
    // the list's order; the answer of a set is made by the function from
    // the command.
    void setMessageQueueAnswers(const QList<QPair<CompactSet<int>, Answer>> &answers);
    // A "set cuda thread" answer, as "set gpu thread" gives it.
    static QString setCudaThreadText(int uid, const CompactSet<int> &ranks, int validProc,
                                     bool changedOnCurrentProc, const QString &kernel,
                                     const class GpuThreadIdx &index, const QString &error);
    // A "max_kernel_dimensions" answer with these kernels.
    static QString maxKernelDimensionsText(int uid, const CompactSet<int> &ranks,
                                           const QMap<QString, class GpuThreadIdx> &kernels);
    // A "kernel progress" answer, as "get_kernel_progress_info" gives it:
    // the ranges of GPU threads scheduled in one kernel of the dimensions.
    static QString kernelProgressText(int uid, const CompactSet<int> &ranks, const QString &kernel,
                                      const class GpuThreadIdx &dimensions,
                                      const QList<QPair<qint64, qint64>> &threadRanges);
    // ---- end of message queues and GPU threads ----
    // ---- Array statistics ----
public:
    // A "statistics" answer of these ranks, as "evaluate array expression
    // statistics" gives it.
    static QString statisticsText(int uid, const CompactSet<int> &ranks,
                                  class StatisticsResponse &statistics);
    // "evaluate array expression statistics" answered by each asked rank on
    // its own with the statistics of the values set for it (a rank without
    // values answers with none counted); the filter is not applied.
    static Answer statisticsAnswer(const QHash<int, QStringList> &valuesByRank);
    // ---- end of array statistics ----
};
