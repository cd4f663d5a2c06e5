#pragma once

#include "common/streams/qprocessgroupprocess.h"
#include "common/utils/objectlooker.h"

#include <QProcessEnvironment>
#include <QString>

// Runs the user's build command ("sh -c <command>") on the portal's host,
// where the sources are, and reports its start, output and result. One build
// at a time; the object can run further builds after one ends. Lives behind
// the portal under the class name "BuildCommandImpl".
//
// The build runs in a process group of its own, so that aborting it (or
// destroying the object) also ends the programs the build started.
class BuildCommandImpl : public ObjectLooker
{
    Q_OBJECT

public:
    explicit BuildCommandImpl(QObject *parent = nullptr);
    ~BuildCommandImpl() override;

    // Not reachable through the portal: waits at most msecs for the build to
    // end and tells whether it did.
    bool waitForBuild(int msecs);

    // LD_LIBRARY_PATH for the build: every entry that is the suite's own
    // library directory or lies below it removed, and empty entries dropped
    // (an empty entry would mean the current directory).
    static QString cleanLibraryPath(const QString &value, const QString &suiteLibPath);

signals:
    void started();
    void finished();
    void failed(const QString &message);
    void aborted();
    void buildStdout(const QString &output);
    void buildStderr(const QString &error);

private slots:
    void finishedCommand(int exitCode, QProcess::ExitStatus exitStatus);
    void onReadyReadStandardOutput();
    void onReadyReadStandardError();
    void changedProcessState(QProcess::ProcessState newstate);

public slots:
    void executeBuild(const QString &workingDir, const QString &shellCommand);
    void abortBuild();

private:
    // Ends the build's whole process group: SIGTERM, a grace time, SIGKILL.
    void endBuild();

    QProcessGroupProcess m_process;
    bool m_aborting = false;
};
