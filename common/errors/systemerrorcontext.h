#pragma once

#include "common/errors/errorcontext.h"

#include <functional>

// The context of a running program: the current tool, the configuration
// store, the current portal and the session the handler was given.
//
// The session's modes and the run's words live in folders that report
// through this handler or stand above it, so the program hands them in at
// start-up through the hooks below. Until it has (the command line, a
// test), group mode is off and the words are MPI's.
class SystemErrorContext : public ErrorContext
{
public:
    static void setGroupModeHook(std::function<bool()> isGroupMode);
    static void setParadigmWordsHook(std::function<QString()> paradigmName,
                                     std::function<QString()> qualifiedRankWord);

    QString toolName() const override;
    bool toolIsDebugger() const override;
    bool toolRequiresSampler() const override;
    QString targetProgram() const override;
    MPIVersionInfo mpiVersionInfo() const override;
    bool isOpenMPISession() const override;
    bool isBriskLaunch() const override;
    bool isMemoryDebuggingActive() const override;
    bool isMemoryDebuggingTemporarilyEnabled() const override;
    bool isRunOnce() const override;
    bool isOfflineRun() const override;
    bool isRemoteLaunch() const override;
    bool isGroupMode() const override;
    QString paradigmName() const override;
    QString qualifiedRankWord() const override;
    QString hostName() const override;
    QString mpiArguments() const override;
    std::optional<bool> isScript(const QString &path) const override;
    QString absoluteFilePath(const QString &program) const override;
    QString findProgram(const QString &name) const override;
    bool isExecutableFile(const QString &path) const override;
    std::optional<QString> commWorld() const override;
    QString jobRegexp() const override;
    bool isQueueSubmission() const override;
    bool startsNoProgram() const override;
    void fatalShutdown(const QString &message) const override;
    std::shared_ptr<ErrorSessionInfo> session() const override { return m_session.lock(); }

    void setSession(const std::shared_ptr<ErrorSessionInfo> &session) { m_session = session; }

private:
    std::weak_ptr<ErrorSessionInfo> m_session;
};
