// Routing of every message of the back ends. One text at a time, in the
// order the launch system delivers them:
//   dropped: after quiesce(), texts that begin "<debug ", node-to-node
//     traffic, texts no answer class knows;
//   "exception": cancels the ranks it names on its command, then reported;
//   answers with ranks: pending-rank bookkeeping of their command, then to
//     the command's Action, else the namespace listener, else the process
//     model;
//   answers without ranks: to the session's own handlers by name.
// A large text is read into its answer on a worker, so that the event loop
// goes on meanwhile; the texts and the launch system's other notices that
// come after it wait behind it, and all routing is done here, in order.
// What is left of a large answer after routing is freed on a worker too.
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
#include "common/protocol/responserelease.h"
#include "common/protocol/simpleresponse.h"
#include "common/utils/serialthreadpool.h"
#include "common/utils/threadhandoff.h"
#include "debugger/responses/outputresponse.h"
#include "debugger/responses/registerresponses.h"
#include "debugger/responses/statusresponse.h"
#include "debugger/responses/stopresponse.h"
#include "debugger/responses/threadsresponse.h"

#include <QCoreApplication>
#include <QThreadPool>
#include <QXmlStreamReader>

#include <optional>
#include <stdexcept>

namespace {

// A back end sent text the front end cannot read.
constexpr int malformedMessageCode = 5001;

// Texts from this size (in characters) are read on a worker: some 2 ms of
// reading on the event loop at most, while a large Locals or process-table
// answer takes hundreds.
constexpr int readAsideFrom = 64 * 1024;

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

bool endsElementName(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('>') || c == QLatin1Char('/')
            || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r');
}

// Whether the root element of the text is a "command": only the start of
// the text is looked at (blanks, the XML declaration, processing
// instructions, comments and a document type before the root).
bool hasCommandRoot(const QString &message)
{
    const int size = message.size();
    int at = 0;
    for (;;) {
        while (at < size && message.at(at).isSpace())
            ++at;
        if (message.midRef(at, 2) == QLatin1String("<?")) {
            at = message.indexOf(QLatin1String("?>"), at + 2);
            if (at < 0)
                return false;
            at += 2;
        } else if (message.midRef(at, 4) == QLatin1String("<!--")) {
            at = message.indexOf(QLatin1String("-->"), at + 4);
            if (at < 0)
                return false;
            at += 3;
        } else if (message.midRef(at, 2) == QLatin1String("<!")) {
            at = message.indexOf(QLatin1Char('>'), at + 2);
            if (at < 0)
                return false;
            at += 1;
        } else {
            break;
        }
    }
    static const QLatin1String open("<command");
    if (message.midRef(at, open.size()) != open)
        return false;
    const int after = at + open.size();
    return after == size || endsElementName(message.at(after));
}

// Commands between back-end nodes never concern the front end. A node-to-
// node command is a text whose root is that command.
bool isNodeToNodeCommand(const QString &message)
{
    if (!hasCommandRoot(message))
        return false;
    const SimpleCommand command(message);
    if (!command.isValid() || !command.isNode2Node())
        return false;
    qDebug("Internal Error: Unexpected node to node command reached the frontend.");
    return true;
}

// One thread reads the large texts, in the order they came, so that they
// do not wait behind other work of the program's pool.
QThreadPool &answerReader()
{
    static SerialThreadPool reader;
    return reader;
}

} // namespace

struct VSystem2::Incoming
{
    explicit Incoming(const QString &text)
        : message(text)
    {
    }
    explicit Incoming(std::function<void()> notice)
        : call(std::move(notice))
    {
    }

    const QString message;
    // A notice of the launch system in place of a message: run, not routed.
    const std::function<void()> call;
    // Read on a worker (set before the worker starts).
    bool aside = false;
    // GUI thread only: the worker has not handed back yet, and the session
    // it hands back to.
    bool reading = false;
    QPointer<VSystem2> session;
    // Written by the worker before it hands back, read on the GUI thread
    // after.
    QExplicitlySharedDataPointer<Response> response;
    // What the worker's reading threw, thrown again where it is routed.
    std::unique_ptr<ExceptionBase> error;
    std::optional<std::string> failure;
    // Asked by the worker of a text no answer class took.
    std::optional<bool> wellFormed;
};

void VSystem2::receiveMessage(const QString &message)
{
    // Texts that are never routed are dropped before they are read.
    if (mQuiesced || message.startsWith(QLatin1String("<debug "))
        || isNodeToNodeCommand(message))
        return;
    // The first text registers the answer classes with the factory, before
    // any worker reads with it; later ones only pass the check.
    registerDebuggerResponses();
    auto incoming = std::make_shared<Incoming>(message);
    if (message.size() < readAsideFrom) {
        if (mIncoming.empty())
            deliver(*incoming);
        else
            mIncoming.push_back(std::move(incoming));
        return;
    }
    incoming->aside = true;
    incoming->reading = true;
    incoming->session = this;
    mIncoming.push_back(incoming);
    answerReader().start(ThreadHandOff::marked([incoming]() {
        Incoming &read = *incoming;
        // A slot of the launch system's signal may not throw: what the
        // reading throws is kept for the report.
        try {
            read.response = QExplicitlySharedDataPointer<Response>(
                    ResponseFactory::getFactory()->createResponse(read.message));
            if (!read.response)
                read.wellFormed = isWellFormed(read.message);
        } catch (ExceptionBase *error) {
            read.error.reset(error);
        } catch (const std::exception &error) {
            read.failure = error.what();
        }
        QCoreApplication *application = QCoreApplication::instance();
        if (!application)
            return;
        // The session may be gone by the time this runs: it is looked for
        // on the GUI thread.
        ThreadHandOff::invokeMethod(
                application,
                [incoming]() {
                    incoming->reading = false;
                    if (VSystem2 *session = incoming->session)
                        session->routeWaiting();
                    else
                        releaseOnPool(std::move(incoming->response));
                },
                Qt::QueuedConnection);
    }));
}

void VSystem2::routeWaiting()
{
    // A receiver may end the session.
    const QPointer<VSystem2> self(this);
    while (!mIncoming.empty() && !mIncoming.front()->reading) {
        const std::shared_ptr<Incoming> next = std::move(mIncoming.front());
        mIncoming.pop_front();
        if (next->call)
            next->call();
        else
            deliver(*next);
        if (!self)
            return;
    }
}

void VSystem2::waitBehindMessages(std::function<void()> notice)
{
    mIncoming.push_back(std::make_shared<Incoming>(std::move(notice)));
}

void VSystem2::deliver(Incoming &incoming)
{
    const QString &message = incoming.message;
    // A slot of the launch system's signal: nothing may leave it by throwing.
    try {
        route(incoming);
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
    if (incoming.aside)
        releaseOnPool(std::move(incoming.response));
}

void VSystem2::route(Incoming &incoming)
{
    // Also for texts that came before the session quiesced and were read
    // after it.
    if (mQuiesced)
        return;
    const QString &message = incoming.message;
    if (!incoming.aside) {
        incoming.response = QExplicitlySharedDataPointer<Response>(
                ResponseFactory::getFactory()->createResponse(message));
    } else if (incoming.error) {
        throw incoming.error.release();
    } else if (incoming.failure) {
        throw std::runtime_error(*incoming.failure);
    }
    // The text holds its answer until it is released (a large one aside).
    Response *const response = incoming.response.data();
    if (!response || response->hasTargetPath()) {
        const SimpleResponse simple(message);
        if (simple.isValid() && simple.isNode2Node())
            qDebug("Internal Error: Node to node response reached the frontend.");
        else if (!response
                 && !(incoming.wellFormed ? *incoming.wellFormed : isWellFormed(message)))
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
        internalException(static_cast<Exception *>(response), nullptr, false);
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
        routeWithRanks(response, copy, message);
    else
        routeWithoutRanks(response);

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
