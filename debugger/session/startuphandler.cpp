/*
 * Holds an MPI starter back until the expected number of ranks has started, then plays it. Two
 * things must come together, in either order: the full count of started ranks, and the special
 * first init answer that makes the starter available. Whichever comes second triggers the release,
 * and an error outside the starter releases it early.
 */
#include "startuphandler.h"

#include "vmaster.h"
#include "vsystem2.h"

#include "common/protocol/initsucceededresponse.h"
#include "common/protocol/initstartedresponse.h"

StartupHandler::StartupHandler(VSystem2 *session)
    : mSession(session)
{
}

void StartupHandler::setExpectedProcesses(int) {}
void StartupHandler::preShutdown() {}
void StartupHandler::postShutdown() {}
void StartupHandler::criticalException(Exception *, bool) {}
void StartupHandler::initStarted(InitStartedResponse *) {}
void StartupHandler::initCompleted(InitSucceededResponse *) {}
void StartupHandler::allDone() {}

DebugMpiRunStartupHandler::DebugMpiRunStartupHandler(VSystem2 *session)
    : StartupHandler(session)
    , mExpected(session ? session->getExpectedProcs() : 0)
{
}

void DebugMpiRunStartupHandler::setExpectedProcesses(int count)
{
    // The count can change after ranks have reported, so the test is repeated here.
    mExpected = count;
    releaseWhenAllStarted();
}

void DebugMpiRunStartupHandler::initStarted(InitStartedResponse *response)
{
    if (response)
        mStarted += response->getCount();
    releaseWhenAllStarted();
}

void DebugMpiRunStartupHandler::initCompleted(InitSucceededResponse *response)
{
    if (mStarter || !response || !response->isSpecialFirstInit() || !session())
        return;
    mStarter = session()->getMpiStarter();
    if (!mStarter)
        return;
    mStarter->setHidden(true);
    mStarter->setDisposition(VMaster::DispositionRunFree);
    if (mPlayPending)
        release();
}

void DebugMpiRunStartupHandler::criticalException(Exception *, bool fromStarter)
{
    // A failing rank must not leave the starter held for ever.
    if (!fromStarter && mStarter && !mPlayed)
        release();
}

void DebugMpiRunStartupHandler::releaseWhenAllStarted()
{
    // With 4 expected, answers counting 3 and then 1 rank pass this test at the second answer. An
    // expected count of 0 or less never releases.
    if (mExpected <= 0 || mStarted < mExpected || mPlayed)
        return;
    if (mStarter)
        release();
    else
        mPlayPending = true;
}

void DebugMpiRunStartupHandler::release()
{
    // Callers make sure that mStarter is set before they come here.
    mPlayed = true;
    mStarter->play(nullptr);
}

std::unique_ptr<StartupHandler> StartupHandlerFactory::createForMPI(VSystem2 *session,
                                                                    const QString &name)
{
    if (name == StartupHandlerNames::DEBUG_MPIRUN)
        return std::make_unique<DebugMpiRunStartupHandler>(session);
    return nullptr;
}
