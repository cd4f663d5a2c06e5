#pragma once

#include "inprocessportal.h"

#include "common/launch/launchconfig.h"
#include "common/launch/launchparams.h"
#include "common/launch/mpiversioninfo.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// The launch system of a host, scripted: a real in-process portal for files
// and the environment, whose session launcher and debuggers table answer from
// the tables below instead of from the host. Calls are counted by slot name
// (also the file calls of the utilities object, such as "readFile").
//
// Session launcher: the MPI implementations (configuration name, display
// name, default launcher) in the order given, Open MPI first under the
// names a real launch system gives it ("OpenMPI", tested as "openmpi"), which
// a run for pictures requires; "auto" describes the first one
// as automatic detection finds it; the node list check reads the file on
// this host (valid when it can be read and holds host names, one on every
// non-empty line; a line end "\r\n" counts as "\n") unless an answer is set.
// Debuggers table: display names "Automatic (recommended)" and
// "GNU default (gdb)" for "default" and "gdb", both available, unless set
// otherwise (the two lists may differ in length).
//
// Queue submission: the launch context keeps the configuration it is
// given; launching a session whose configuration uses the queue fills the
// tags of the queue template (the launch settings, the session's counts and
// the queue parameters), writes the job script, runs the submit command
// with sh and the script's path as its last argument, takes the job id out
// of its output with the first group of the job regexp and reports the job
// queued ("queueJobSubmitted()", then "queueSetJobId(QString)"). A failed
// submission is reported as a start-up message. A launch without the queue
// is not scripted and fails.
//
// Variants: with setFailing(true) every call of the launcher and of the
// debuggers table fails as an unreachable object does; with
// setBackendSupport(false) the host gives no system information, so no back
// end can run there; with setProfilerBackend(true) its system information
// names the profiler's back end as installed, as on a host the whole suite
// runs on (this front end carries none). The host installs itself as the
// current portal while it lives (see setActsAsRemote).
class ScriptedLaunchHost : public InProcessPortal
{
    Q_OBJECT

public:
    struct Mpi
    {
        QString configName;
        QString displayName;
        QString launcher;
        // Where the implementation lets input for the program go.
        MPIVersionInfo::InputLocation sendInput = MPIVersionInfo::SendToProcesses;
        // The name the program tests the implementation by; empty: the
        // configuration name.
        QString envName = QString();
    };

    ScriptedLaunchHost();
    ~ScriptedLaunchHost() override;

    static QList<Mpi> defaultImplementations();
    // A valid description with a default launcher, as the launcher gives.
    static MPIVersionInfo describe(const Mpi &mpi);

    void setImplementations(const QList<Mpi> &implementations) { mMpis = implementations; }
    void setDebuggers(const QStringList &displayNames, const QStringList &internalNames,
                      const QList<bool> &available);
    void setNodeListAnswer(bool valid, const QString &explanation);
    // Back to reading the file for the node list check.
    void clearNodeListAnswer() { mNodeListAnswered = false; }
    // The check of a node list file as this host makes it.
    static QPair<bool, QString> checkNodeList(const QString &fileName);
    void setFailing(bool failing) { mFailing = failing; }
    void setBackendSupport(bool support) { mBackendSupport = support; }
    void setProfilerBackend(bool installed) { mProfilerBackend = installed; }
    void setKivPath(const QString &path) { mKivPath = path; }
    // The host is the current (remote) portal while it lives; false leaves
    // this machine's own portal answering until it is set back.
    void setActsAsRemote(bool remote) { Portal::setRemote(remote ? this : nullptr, false); }

    // One job script handed to the submit command.
    struct Submission
    {
        QString scriptPath;
        QString script;
        QString output;
        QString jobId;
        bool queued = false;
    };
    QList<Submission> submissions() const { return mSubmissions; }
    // The values the template's tags are filled with for this launch.
    QMap<QString, QString> tagValues(const LaunchConfig &config, const LaunchParams &params);
    static QString fillTemplate(const QString &text, const QMap<QString, QString> &values);

    int callCount(const QString &slot) const { return mCalls.value(slot); }
    void clearCalls() { mCalls.clear(); }

    QString kivPath() override;

public slots:
    int createObject(const QString &className, PortalObject *proxy) override;
    void destroyObject(int id) override;

protected:
    bool invokeSlot(int id, const QLatin1String &slot, bool async, QGenericReturnArgument r,
                    const QGenericArgument *args) override;

private:
    bool answerLauncher(const QByteArray &slot, void *result, const QGenericArgument *args);
    bool answerDebuggers(const QByteArray &slot, void *result, const QGenericArgument *args);
    const Mpi *byConfigName(const QString &name) const;
    bool answerContext(const QByteArray &slot, void *result, const QGenericArgument *args);
    bool answerSystem(const QByteArray &slot, void *result, const QGenericArgument *args);
    bool submit(const LaunchParams &params);
    void submitted(int index, int exitCode, bool crashed, const QString &output,
                   const QString &errors);
    void emitToContext(const QString &signature, const QVariantList &arguments);

    QList<Mpi> mMpis;
    QStringList mDebuggerNames;
    QStringList mDebuggerInternal;
    QList<bool> mDebuggerAvailable;
    bool mNodeListAnswered = false;
    bool mNodeListValid = true;
    QString mNodeListExplanation;
    bool mFailing = false;
    bool mBackendSupport = true;
    bool mProfilerBackend = false;
    QString mKivPath;
    int mLauncherId = -1;
    int mDebuggersId = -1;
    int mContextId = -1;
    int mSystemId = -1;
    LaunchConfig mLaunchConfig;
    QTemporaryDir mScripts;
    QList<Submission> mSubmissions;
    QHash<QString, int> mCalls;
};
