#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class Exception;
class InitStartedResponse;
class InitSucceededResponse;
class VMaster;
class VSystem2;

// How an MPI implementation takes part in the start and the end of a
// session. The base class does nothing at any event.
class StartupHandler : public QObject
{
    Q_OBJECT
public:
    // The session is not owned.
    explicit StartupHandler(VSystem2 *session);
    VSystem2 *session() const { return mSession; }

    virtual void setExpectedProcesses(int count);
    virtual void preShutdown();
    virtual void postShutdown();
    // fromStarter: the error comes from the MPI starter itself.
    virtual void criticalException(Exception *exception, bool fromStarter);

public slots:
    virtual void initStarted(InitStartedResponse *response);
    virtual void initCompleted(InitSucceededResponse *response);
    virtual void allDone();

signals:
    void exception(Exception *exception);

private:
    VSystem2 *mSession;
};

namespace StartupHandlerNames {
inline const QString DEBUG_MPIRUN = QStringLiteral("DebugMpiRunStartupHandler");
}

// For an MPI starter run under a back-end debugger: the starter is held
// until every rank has started, then let go, and is hidden from the user.
class DebugMpiRunStartupHandler : public StartupHandler
{
    Q_OBJECT
public:
    explicit DebugMpiRunStartupHandler(VSystem2 *session);

    void setExpectedProcesses(int count) override;
    bool isPlayed() const { return mPlayed; }
    bool isPlayPending() const { return mPlayPending; }

public slots:
    void initStarted(InitStartedResponse *response) override;
    void initCompleted(InitSucceededResponse *response) override;
    void criticalException(Exception *exception, bool fromStarter) override;

private:
    void releaseWhenAllStarted();
    void release();

    // Not owned: the session's proxy of the starter's back-end debugger.
    QPointer<VMaster> mStarter;
    int mStarted = 0;
    int mExpected;
    bool mPlayPending = false;
    bool mPlayed = false;
};

class StartupHandlerFactory
{
public:
    // A handler for the name the MPI implementation gives, or null for any
    // name no handler has.
    static std::unique_ptr<StartupHandler> createForMPI(VSystem2 *session, const QString &name);
};
