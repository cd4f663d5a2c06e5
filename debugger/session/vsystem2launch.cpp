// What the launch system and its context tell the session besides the
// back ends' messages: the job's end, errors, the program's own output, a
// job waiting in a batch queue. Each notice is handled in its place among
// the messages: one that came after a large answer still being read waits
// behind it, or "the tree server finished" would be reported before the
// answer it followed, and output shown before the stop that preceded it.
#include "vsystem2.h"

#include "jobsubmittedprogress.h"

#include "common/launch/launchcontext.h"
#include "common/launch/lsystem2.h"
#include "common/protocol/exception.h"
#include "debugger/responses/outputresponse.h"

#include <tuple>
#include <type_traits>

template <typename Sender, typename... Args>
void VSystem2::connectInOrder(Sender *sender, void (Sender::*signal)(Args...),
                              void (VSystem2::*slot)(Args...))
{
    connect(sender, signal, this, [this, slot](Args... args) {
        if (mIncoming.empty()) {
            (this->*slot)(args...);
            return;
        }
        // The arguments live only while the signal is delivered.
        std::tuple<std::decay_t<Args>...> kept(args...);
        waitBehindMessages([this, slot, kept]() {
            std::apply([this, slot](const auto &...values) { (this->*slot)(values...); }, kept);
        });
    });
}

void VSystem2::connectLaunchSystem()
{
    LSystem2 *system = mLaunchSystem.get();
    connect(system, &LSystem2::receiveMessage, this, &VSystem2::receiveMessage);
    connectInOrder(system, &LSystem2::treeServerLogName, &VSystem2::treeServerLogName);
    connectInOrder(system, &LSystem2::treeServerFinished, &VSystem2::treeServerFinished);
    connectInOrder(system, &LSystem2::treeServerForwardStderr, &VSystem2::forwardStderr);
    connectInOrder(system, &LSystem2::treeServerRawXmlException,
                   &VSystem2::receiveRawXmlException);
}

void VSystem2::connectLaunchContext()
{
    LaunchContext *context = mLaunchContext.get();
    connectInOrder(context, &LaunchContext::reportException, &VSystem2::internalLaunchException);
    connectInOrder(context, &LaunchContext::startupMessage, &VSystem2::startupMessage);
    connectInOrder(context, &LaunchContext::receiveOutput, &VSystem2::receiveAndForwardOutput);
    connectInOrder(context, &LaunchContext::queueJobSubmitted, &VSystem2::showJobSubmittedDialog);
    connectInOrder(context, &LaunchContext::queueSetJobId, &VSystem2::setQueueJobId);
    connectInOrder(context, &LaunchContext::attachFailed, &VSystem2::attachFailed);
    connectInOrder(context, &LaunchContext::setAttachList, &VSystem2::setAttachList);
    connectInOrder(context, &LaunchContext::beginDebuggerStarter,
                   &VSystem2::beginDebuggerStarter);
    connectInOrder(context, &LaunchContext::shutdown3, &VSystem2::shutdown3);
    connect(this, &VSystem2::debuggersStarting, this, &VSystem2::hideJobSubmittedDialog);
    connect(this, &VSystem2::reportException, this, &VSystem2::saveForLogging);
}

void VSystem2::receiveAndForwardOutput(const QString &source, const QString &channel,
                                       const QByteArray &data, const QString &decoded)
{
    OutputResponse output(QStringLiteral("output"));
    output.setContent(source, channel, data, decoded);
    writeToLog(QString(), output.toString());
    // Lives only while the signal is delivered.
    emit outputReceived(&output);
}

void VSystem2::showJobSubmittedDialog()
{
    if (mJobSubmittedProgress)
        hideJobSubmittedDialog();
    mJobSubmittedProgress = new JobSubmittedProgress(mLaunchContext.get(), this);
    if (mLaunchContext)
        connect(mJobSubmittedProgress, &JobSubmittedProgress::requestCancel, mLaunchContext.get(),
                &LaunchContext::emitQueueJobCancelled);
    emit jobSubmitted(mJobSubmittedProgress);
}

void VSystem2::setQueueJobId(const QString &id)
{
    if (mJobSubmittedProgress)
        mJobSubmittedProgress->setJobId(id);
}

void VSystem2::hideJobSubmittedDialog()
{
    if (!mJobSubmittedProgress)
        return;
    mJobSubmittedProgress->setDone();
    delete std::exchange(mJobSubmittedProgress, nullptr);
}
