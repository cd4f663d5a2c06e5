#pragma once

#include "common/errors/errorcontext.h"
#include "common/errors/errorsessioninfo.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class ArgParser;
class ZorvaneTool;

// Sets what the error translators read: the tool's name, the configuration
// values, the session's MPI implementation, the interactive flag of the
// command line and the portal's answers to the script and path questions.
// Hand context() to a handler with setContext(). While the fixture lives,
// its command line and tool are the process-wide ones; the previous tool
// comes back when it goes.
class ErrorFixture : public ErrorContext
{
public:
    ErrorFixture();
    ~ErrorFixture() override;

    ErrorFixture(const ErrorFixture &) = delete;
    ErrorFixture &operator=(const ErrorFixture &) = delete;

    // A valid MPI implementation description for tests.
    static MPIVersionInfo mpi(const QString &name, const QString &executable,
                              const QString &defaultExecutable = QStringLiteral("mpirun"),
                              const QString &displayName = QString());

    // A context that shares this fixture's values (the handler keeps it).
    std::shared_ptr<ErrorContext> context();

    // Offline: the command line says nobody is at the window.
    void setOffline(bool offline);
    void setToolName(const QString &name);
    void setToolIsDebugger(bool debugger) { m_toolIsDebugger = debugger; }

    // A session with this MPI implementation ("openmpi" and friends also
    // make it an Open MPI session); withSession false removes the session.
    void setSession(bool withSession, bool startupFinished = false, bool manual = false);
    void setSessionMpi(const MPIVersionInfo &info, bool openMpi);
    void setSessionUpc(bool upc) { m_session->upc = upc; }

    // Portal answers: no entry means the host does not answer.
    void setScriptAnswer(const QString &path, bool isScript) { m_scripts.insert(path, isScript); }
    void setAbsolutePath(const QString &program, const QString &path) { m_paths.insert(program, path); }

    QString target;
    MPIVersionInfo configuredMpi;
    bool briskLaunch = false;
    bool memoryDebugging = false;
    bool memoryDebuggingTemporarily = false;
    bool offlineRun = false;
    bool runOnce = false;
    bool remoteLaunch = false;
    bool groupMode = true;
    // The run's words for the job's paradigm and one of its ranks.
    QString paradigm = QStringLiteral("MPI");
    QString rankWord = QStringLiteral("MPI rank");
    QString host = QStringLiteral("localhost");
    QString mpiArgs;
    bool requiresSampler = false;
    QString jobRegexpText;
    bool queueSubmission = false;
    bool noProgram = false;
    std::optional<QString> commWorldValue;
    // Programs the job's host finds, by name, and executable files.
    QHash<QString, QString> programs;
    QStringList executables;

    // ErrorContext
    QString toolName() const override { return m_toolName; }
    bool toolIsDebugger() const override { return m_toolIsDebugger; }
    bool toolRequiresSampler() const override { return requiresSampler; }
    QString targetProgram() const override { return target; }
    MPIVersionInfo mpiVersionInfo() const override;
    bool isOpenMPISession() const override;
    bool isBriskLaunch() const override { return briskLaunch; }
    bool isMemoryDebuggingActive() const override { return memoryDebugging; }
    bool isMemoryDebuggingTemporarilyEnabled() const override { return memoryDebuggingTemporarily; }
    bool isRunOnce() const override { return runOnce; }
    bool isOfflineRun() const override { return offlineRun; }
    bool isRemoteLaunch() const override { return remoteLaunch; }
    bool isGroupMode() const override { return groupMode; }
    QString paradigmName() const override { return paradigm; }
    QString qualifiedRankWord() const override { return rankWord; }
    QString hostName() const override { return host; }
    QString mpiArguments() const override { return mpiArgs; }
    std::optional<bool> isScript(const QString &path) const override;
    QString absoluteFilePath(const QString &program) const override { return m_paths.value(program); }
    QString findProgram(const QString &name) const override { return programs.value(name); }
    bool isExecutableFile(const QString &path) const override { return executables.contains(path); }
    std::optional<QString> commWorld() const override { return commWorldValue; }
    QString jobRegexp() const override { return jobRegexpText; }
    bool isQueueSubmission() const override { return queueSubmission; }
    bool startsNoProgram() const override { return noProgram; }
    // Records the message instead of ending the test program.
    void fatalShutdown(const QString &message) const override { fatalMessages.append(message); }
    mutable QStringList fatalMessages;
    std::shared_ptr<ErrorSessionInfo> session() const override;

    // The session's own values (used once a session is set).
    void setSessionTarget(const QString &target) { m_session->targetProgram = target; }
    void setSessionConnection(const QString &details) { m_session->connection = details; }
    void setSessionProcesses(int total, bool allFinished)
    {
        m_session->total = total;
        m_session->finished = allFinished;
    }

private:
    struct Session : ErrorSessionInfo
    {
        bool startupFinished = false;
        bool manual = false;
        MPIVersionInfo mpi;
        bool openMpi = false;
        bool upc = false;
        QString targetProgram;
        QString connection;
        int total = 0;
        bool finished = false;
        QString target() const override { return targetProgram; }
        QString userConnectionDetails() const override { return connection; }
        int processTotal() const override { return total; }
        bool allProcessesFinished() const override { return finished; }
        bool hasStartupFinished() const override { return startupFinished; }
        bool isLaunchedManually() const override { return manual; }
        MPIVersionInfo mpiVersionInfo() const override { return mpi; }
        bool isOpenMPIEnvName() const override { return openMpi; }
        bool isUpc() const override { return upc; }
    };
    class Forwarder;

    std::shared_ptr<Session> m_session;
    bool m_hasSession = false;
    QString m_toolName = QStringLiteral("Strix Debugger");
    bool m_toolIsDebugger = true;
    QHash<QString, bool> m_scripts;
    QHash<QString, QString> m_paths;
    std::unique_ptr<ZorvaneTool> m_tool;
    ZorvaneTool *m_previousTool = nullptr;
};
