#pragma once

// The profiler's sampler in every rank of a scripted job, together with the
// back-end tree that merges its answers: it answers the profiler commands a
// session sends through a scripted back end, in the real XML of the answer
// classes, with the course of samplerdoublecourse.h.
//
//   "init plugin"                    nothing
//   "lum_play"                       per rank a "lum_sampler_init" (rank 1
//                                    unwrapped), then, as each rank ends
//                                    sampling, its play answer and a
//                                    "stopped" progress; once all have,
//                                    "analysing" and "finished" progress
//   "lum_stop"                       the play answers of the ranks still
//                                    sampling (stop reason 2)
//   "play" (the debugger's)          "stop" exited, once the rank's program
//                                    has ended (at once without programs)
//   "lum_send_samples",              numbered blocks merged over the ranks
//   "lum_send_histogram",            (in parts of the command's answer),
//   "lum_send_spe_tables"            then the closing answer
//   the other end-of-run requests    one merged answer each
//
// Progress and start-up reports carry no command id: the session hands
// them to the namespace's listener. Faults bend that course the way a
// broken back end would. Without a program every rank ends sampling at
// once; with one, rank r runs it as a process of its own and ends sampling
// when the program prints its end line or exits; what else it prints reaches
// the session as the debuggers' "output".
//
// The traffic of the profiler commands and every answer sent here can be
// written to a traffic log by the system's own logger, as the launch system
// logs its streams.

#include "testing/ccompiler.h"
#include "testing/samplerdoublecourse.h"
#include "testing/scriptedbackend.h"

#include "common/streams/xmllog.h"

#include <QElapsedTimer>
#include <QFlags>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QProcess;
class Response;

class ScriptedSampler : public QObject
{
    Q_OBJECT
public:
    enum Fault {
        NoFault = 0,
        DoubledBlock = 0x1, // sample block 1 comes twice
        SkippedBlock = 0x2, // sample block 1 never comes
        LateBlock = 0x4, // sample block 1 comes after block 2
        EarlyClosing = 0x8, // each closing answer comes before its blocks
        ShortCount = 0x10, // the closing samples answer counts one more than is sent
        DataBeforePlay = 0x20, // data answers come before any play answer
        UnknownNames = 0x40, // an unknown answer and a play answer without its command
        PlayException = 0x80, // rank 0 answers "lum_play" with an "exception"
        NeverEnds = 0x100, // no rank ends sampling until "lum_stop"
        HistogramBeforeSamples
        = 0x200, // a histogram block past the run comes with each sample block
        WaitForRankZero = 0x400, // ranks above 0 end sampling once rank 0 is played
        SpeAfterPlay = 0x800, // an SPE block and the SPE closing answer, asked for by
                              // nobody, come right after the last play answer
        GoneAfterSamples = 0x1000, // the job goes once its samples are in: the request
                                   // after them (histograms or SPE tables) is not
                                   // answered, and gone() follows
    };
    Q_DECLARE_FLAGS(Faults, Fault)

    // The end line the rank program prints when its work is done.
    static const char *const endLine;

    explicit ScriptedSampler(ScriptedBackend &backend, QObject *parent = nullptr);
    ~ScriptedSampler() override;

    // Ranks, hosts, stacks and bins of the course (block sizes come from the
    // commands); every rank reports the given number of samples.
    void setCourse(const SamplerDouble::Course::Options &options) { mCourse = options; }
    void setSamplesRecorded(int count) { mSamplesRecorded = count; }
    void setFaults(Faults faults) { mFaults = faults; }
    // The play answers announce this many SPE tables of these event lines;
    // "lum_send_spe_tables" is answered with their blocks.
    void setSpeTables(int tables, int eventLines);

    // Each rank runs the program with the arguments made for its rank.
    using Arguments = std::function<QStringList(int rank)>;
    void setRankProgram(const QString &program, const Arguments &arguments);
    // Builds the rank program with the C compiler into the directory: it
    // waits the milliseconds of its first argument, prints a line naming its
    // rank (second argument), prints endLine, then exits with the code of
    // its third argument, or, with a fourth argument "hang", never ends. An
    // empty path and the reason when it cannot be built; a test skips first,
    // with STRIX_REQUIRE_C_COMPILER, where there is no compiler.
    static QString buildRankProgram(const QString &directory, QString *error);

    // Every profiler command and answer from now on goes to the log.
    void setTrafficLog(const QString &fileName);
    void closeTrafficLog();

    int ranks() const { return mCourse.ranks; }
    // The ranks whose programs have ended, and what each printed.
    QSet<int> endedRanks() const { return mEnded; }
    QString programOutput(int rank) const { return mOutput.value(rank); }
    // The command names answered, in order.
    QStringList answered() const { return mAnswered; }
    // The samples the blocks held in all, as sent.
    int samplesSent() const { return mSamplesSent; }

signals:
    void rankEnded(int rank);
    // The job has gone (GoneAfterSamples), as when its connection closes:
    // the session ends. From the event loop, once.
    void gone();

private:
    struct RankProcess;

    void install();
    QStringList answerPlay(const ScriptedBackend::Sent &command);
    QStringList answerStop(const ScriptedBackend::Sent &command);
    QStringList answerDebuggerPlay(const ScriptedBackend::Sent &command);
    QStringList answerSamples(const ScriptedBackend::Sent &command);
    QStringList answerHistograms(const ScriptedBackend::Sent &command);
    QStringList answerSpeTables(const ScriptedBackend::Sent &command);
    QStringList answerOnce(const ScriptedBackend::Sent &command);
    QString speBlockText(int rank, int block, const QString &table) const;

    void endSampling(int rank, int stopReason, qint64 runtimeMs);
    void startPrograms();
    void programLine(int rank, const QByteArray &line);
    void programEnded(int rank);
    void answerPendingPlays();
    // True when the job goes instead of answering the command.
    bool goneInstead(const ScriptedBackend::Sent &command);

    // One answer text of each rank, read by the answer classes and merged as
    // the back-end tree does: the ranks of a host, the host step, the hosts.
    std::unique_ptr<Response> merge(const std::function<QString(int rank)> &rankText) const;
    QString text(Response &response, int uid, bool more) const;
    void send(const QString &text);
    void logCommand(const ScriptedBackend::Sent &command);
    CompactSet<int> allRanks() const;
    QString playText(int rank, int stopReason, qint64 runtimeMs) const;
    QString sampleBlockText(int rank, int block, int blockSize, int count, bool histograms) const;
    QString histogramBlockText(int rank, int block, int blockSize, int count, int bins) const;

    ScriptedBackend &mBackend;
    SamplerDouble::Course::Options mCourse;
    Faults mFaults = NoFault;
    int mSamplesRecorded = 6;
    int mSpeTables = 0;
    int mSpeEventLines = 0;
    int mPlayUid = -1;
    QSet<int> mSampling;
    QSet<int> mEnded;
    // Debugger plays waiting for their ranks' programs to end.
    QList<ScriptedBackend::Sent> mPendingPlays;
    QString mProgram;
    Arguments mArguments;
    std::vector<std::unique_ptr<RankProcess>> mProcesses;
    QHash<int, QString> mOutput;
    QElapsedTimer mClock;
    QStringList mAnswered;
    int mSamplesSent = 0;
    int mSamplesAsked = 0;
    bool mGone = false;
    std::unique_ptr<XmlLog> mLog;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(ScriptedSampler::Faults)
