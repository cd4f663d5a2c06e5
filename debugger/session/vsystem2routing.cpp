// Routing of every message of the back ends. One text at a time, in the
// order the launch system delivers them:
//   dropped: after quiesce(), texts that begin "<debug ", node-to-node
//     traffic, texts no answer class knows;
//   "exception": cancels the ranks it names on its command, then reported;
//   answers with ranks: pending-rank bookkeeping of their command, then to
//     the command's Action, else the namespace listener, else the process
//     model;
//   answers without ranks: to the session's own handlers by name.
#include "vsystem2.h"

#include "action.h"
#include "responselistener.h"
#include "tron.h"
#include "vmaster.h"
#include "vprocess.h"

#include "common/protocol/command.h"
#include "common/protocol/connectionclosedresponse.h"
#include "common/protocol/connectionestablishedresponse.h"
#include "common/protocol/exception.h"
#include "common/protocol/initstartedresponse.h"
#include "common/protocol/initsucceededresponse.h"
#include "common/protocol/protocolconstants.h"
#include "common/protocol/responsefactory.h"
#include "common/protocol/simplecommand.h"
#include "common/protocol/simpleresponse.h"
#include "debugger/responses/outputresponse.h"
#include "debugger/responses/registerresponses.h"
#include "debugger/responses/statusresponse.h"
#include "debugger/responses/stopresponse.h"
#include "debugger/responses/threadsresponse.h"

#include <QXmlStreamReader>

namespace {

// A back end sent text the front end cannot read.
constexpr int malformedMessageCode = 5001;

QString shortened(const QString &message)
{
    constexpr int shown = 200;
    return message.size() > shown ? message.left(shown) + QStringLiteral("...") : message;
}

// Only asked of texts no answer class took, to tell broken text from
// answers this front end does not know (which are dropped quietly).
bool isWellFormed(const QString &message)
{
    QXmlStreamReader reader(message);
    while (!reader.atEnd())
        reader.readNext();
    return !reader.hasError();
}

} // namespace

void VSystem2::receiveMessage(const QString &message)
{
    // A slot of the launch system's signal: nothing may leave it by throwing.
    try {
        route(message);
    } catch (ExceptionBase *error) {
        const std::unique_ptr<ExceptionBase> owned(error);
        reportLater(malformedMessageCode,
                    QStringLiteral("A message from the debugger could not be handled: %1\n%2")
                            .arg(error->getMessages().join(QLatin1Char(' ')), shortened(message)));
    } catch (const std::exception &error) {
        reportLater(malformedMessageCode,
                    QStringLiteral("A message from the debugger could not be handled: %1\n%2")
                            .arg(QString::fromLocal8Bit(error.what()), shortened(message)));
    }
}

void VSystem2::route(const QString &message)
{
    if (mQuiesced || message.startsWith(QLatin1String("<debug ")))
        return;
    if (message.contains(QLatin1String("<command"))) {
        const SimpleCommand command(message);
        if (command.isValid() && command.isNode2Node()) {
            qDebug("Internal Error: Unexpected node to node command reached the frontend.");
            return;
        }
    }

    // The first text registers the answer classes with the factory; later
    // ones only pass the check.
    registerDebuggerResponses();
    QExplicitlySharedDataPointer<Response> response(
            ResponseFactory::getFactory()->createResponse(message));
    if (!response || response->hasTargetPath()) {
        const SimpleResponse simple(message);
        if (simple.isValid() && simple.isNode2Node())
            qDebug("Internal Error: Node to node response reached the frontend.");
        else if (!response && !isWellFormed(message))
            reportLater(malformedMessageCode,
                        QStringLiteral("A malformed message from the debugger was ignored:\n%1")
                                .arg(shortened(message)));
        return;
    }
    if (response->isNull()) {
        // Known by name but unreadable: the user hears of it, the session
        // goes on as if it had not come.
        reportLater(malformedMessageCode,
                    QStringLiteral("A malformed '%1' message from the debugger was ignored:\n%2")
                            .arg(response->getResponseName(), shortened(message)));
        return;
    }

    const QString name = response->getResponseName();
    CompactSet<int> ranks = response->getNodeIds();
    const int uid = response->getCommandUid();

    if (name == EXCEPTION) {
        if (uid != -1) {
            const auto pending = mPendingCommands.find(uid);
            if (pending != mPendingCommands.end())
                cancel(uid, CompactSet<int>(pending->second.ranks), ranks, false);
        }
        internalException(static_cast<Exception *>(response.data()), nullptr, false);
        return;
    }

    std::unique_ptr<Command> released;
    Command *copy = nullptr;
    if (!ranks.isEmpty() && uid != -1 && !response->hasMore()) {
        const auto pending = mPendingCommands.find(uid);
        if (pending == mPendingCommands.end())
            return;
        CompactSet<int> &owed = pending->second.ranks;
        if (const auto it = mPendingCommandCopies.find(uid); it != mPendingCommandCopies.end())
            copy = it->second.get();
        if (!owed.contains(ranks)) {
            response->cancel(ranks.subtracted(owed));
            ranks = ranks.intersected(owed);
            if (ranks.isEmpty())
                return;
        }
        for (const Range<int> &range : ranks)
            owed.removeRange(range);
        mBusySetStale = true;
        if (owed.isEmpty()) {
            mPendingCommands.erase(pending);
            const auto it = mPendingCommandCopies.find(uid);
            if (it != mPendingCommandCopies.end()) {
                released = std::move(it->second);
                mPendingCommandCopies.erase(it);
            }
        }
    }

    if (!ranks.isEmpty() && name != INITSUCCEEDED)
        routeWithRanks(response.data(), copy, message);
    else
        routeWithoutRanks(response.data());

    released.reset();
    emit updateIdleStatus();
}

void VSystem2::routeWithRanks(Response *response, Command *copy, const QString &message)
{
    const QString &name = response->getResponseName();
    const CompactSet<int> ranks = response->getNodeIds();
    if (name == RAW_OUTPUT)
        VProcess::setRunning(ranks, false);

    if (Action *action = Tron<Action>::theInstance().find(response->getCommandUid())) {
        action->responseReceived(copy, response);
        if (action->completed()) {
            action->complete(copy);
            delete action;
        }
        return;
    }
    const QString &space = response->getResponseNamespace();
    if (!space.isEmpty()) {
        if (ResponseListener *listener = mResponseListeners.value(space))
            listener->responseReceived(response);
        else
            qWarning("VSystem2: no listener for response '%s' of namespace '%s'; dropped.",
                     qPrintable(name), qPrintable(space));
        return;
    }
    if (name == THREADS) {
        if (auto *threads = dynamic_cast<ThreadsResponse *>(response))
            emit threadsResponseReceived(threads);
    } else if (name == TRACEPOINTS) {
        emit tracepointsMessageReceived(message);
    }
    VProcess::receiveMessage(response);
    if (name == STOP) {
        if (auto *stop = dynamic_cast<StopResponse *>(response))
            emit stopResponse(ranks, stop);
    }
}

void VSystem2::routeWithoutRanks(Response *response)
{
    const QString &name = response->getResponseName();
    if (name == CONNECTION_ESTABLISHED) {
        if (auto *connected = dynamic_cast<ConnectionEstablishedResponse *>(response))
            connectionEstablished(connected);
    } else if (name == INITSUCCEEDED) {
        if (auto *init = dynamic_cast<InitSucceededResponse *>(response))
            masterInit(init);
    } else if (name == OUTPUT) {
        if (auto *output = dynamic_cast<OutputResponse *>(response))
            emit outputReceived(output);
    } else if (name == STOP) {
        if (auto *stop = dynamic_cast<StopResponse *>(response))
            stopWithoutRanks(stop);
    } else if (name == INITSTARTED) {
        if (auto *started = dynamic_cast<InitStartedResponse *>(response))
            masterInitStarted(started);
    } else if (name == CONNECTION_CLOSED) {
        if (auto *closed = dynamic_cast<ConnectionClosedResponse *>(response))
            connectionClosed(closed);
    } else if (name != DEBUG_OUTPUT) {
        qWarning("VSystem2: response '%s' missing 'nodes' attribute.", qPrintable(name));
    }
}

// The stop report of a back-end process that is not a rank (the MPI
// starter): its exit is reported, a signal stop resumes it.
void VSystem2::stopWithoutRanks(StopResponse *stop)
{
    const StatusResponse *status = stop->getStatusResponse();
    VMaster *master = mMasters.value(stop->getSourcePath());
    if (master && master->getRank() < 0 && status) {
        if (status->getState() == 1) {
            mpirunExited(master->getTarget(), 0, QProcess::NormalExit);
            return;
        }
        if (status->getState() == 3) {
            master->play(nullptr);
            return;
        }
    }
    qWarning("VSystem2: response 'stop' missing 'nodes' attribute.\npath=%s state=%d",
             stop->getSourcePath().toLocal8Bit().constData(), status ? status->getState() : 0);
}
