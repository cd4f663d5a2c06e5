#pragma once

#include "common/errors/errorcontext.h"

// The context of a running program: the current tool, the configuration
// store, the current portal and the session the handler was given.
class SystemErrorContext : public ErrorContext
{
public:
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
    QString hostName() const override;
    QString mpiArguments() const override;
    std::optional<bool> isScript(const QString &path) const override;
    QString absoluteFilePath(const QString &program) const override;
    QString findProgram(const QString &name) const override;
    bool isExecutableFile(const QString &path) const override;
    std::optional<QString> commWorld() const override;
    QString jobRegexp() const override;
    bool isQueueSubmission() const override;
    void fatalShutdown(const QString &message) const override;
    std::shared_ptr<ErrorSessionInfo> session() const override { return m_session.lock(); }

    void setSession(const std::shared_ptr<ErrorSessionInfo> &session) { m_session = session; }

private:
    std::weak_ptr<ErrorSessionInfo> m_session;
};
