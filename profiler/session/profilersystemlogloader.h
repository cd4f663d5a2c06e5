#pragma once

#include "profiler/session/profilersystem.h"

#include <QSet>
#include <QString>
#include <QStringList>

class Exception;
class InitSucceededResponse;
class ProfilerPlayResponse;

// Rebuilds a profile from the traffic log of a profiling session (what
// XmlLog wrote: every command sent and every response received) without
// running the program again. The log is read twice: the first pass recovers
// the run's settings from the recorded play command and start-up answers,
// the second feeds the recorded data answers, in their order, to this
// driver as a live run would have received them.
//
// The log, as read here, is line-oriented:
//   <all_communications time=... base=...>      a session; only the first is replayed
//   <command fd=.. time=.. target=.. name=..>    a message's start line, which
//    <parameter .../>                            carries its attributes
//   </command>                                   its end line
//   <response fd=.. time=.. name=.. .../>        or closed on its start line
//   <debug ...>...</debug>                       anything else is skipped
// A message's text is its lines from the start line to the end line.
class ProfilerSystemLogLoader : public ProfilerSystem
{
    Q_OBJECT

public:
    enum LogFilePass {
        FirstPass = 0,
        SecondPass = 1,
    };

    ProfilerSystemLogLoader(const QString &target, const QDateTime &targetLastModified,
                            int numTargetProcs, int numNodes, QFlags<ProfilerSystem::Flag> flags,
                            ProfilerData::SamplerType samplerType,
                            ProfilerData::WrapperType wrapperType,
                            MetricDefinitions &metricDefinitions, unsigned startOffset,
                            unsigned stopOffset, bool enableCudaPcSampling,
                            bool enableCudaMemcpyAnalysis, bool enableSpe,
                            const QString &speFilter, bool captureEnvironmentVariables,
                            const QString &launchHost, MpiCommMatrixType mpiCommMatrixType);

    // The profile rebuilt from the log, owned by the caller, or null. The
    // session count is that of the whole log (the first session is the one
    // replayed); the error text is set for a log without a usable play
    // command. A log that ends before the samples are complete gives null
    // and no error text.
    static ProfilerData *createFromFile(const QString &logFileName, int *sessionCount,
                                        QString *error);

    // One pass over the log. The first pass fills the session count, the
    // merged play and init-succeeded answers, the tree-server targets
    // ("/a ; /b") and the text of the last play command of the session; the
    // second fills the histogram-block flag and the debug file names and
    // hands every other recognised answer to the system. False only when
    // the file cannot be opened.
    static bool parseLogFile(const QString &logFileName, LogFilePass pass, int *sessionCount,
                             ProfilerPlayResponse *playResponse,
                             InitSucceededResponse *initResponse, QString *treeserverTargets,
                             QString *playCommandText, bool *sawHistogramBlock,
                             ProfilerSystem *system, QSet<QString> *debugFiles);

    // The file names of the lines of a "get files" answer: <item> elements
    // when its second line says type="QStringList" (and it has three lines
    // or more), else <source_file> elements.
    static QSet<QString> parseGetFilesResponse(const QStringList &lines);

private slots:
    void handleException(Exception *exception);
};
