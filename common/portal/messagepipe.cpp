#include "messagepipe.h"

#include "common/portal/portalcommands.h"
#include "common/streams/qiodevicexmlstream.h"
#include "common/utils/suiteenv.h"
#include "common/utils/syscalls.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>
#include <QTime>

const QString MessagePipe::COMMAND_ID = QStringLiteral("MessagePipe command id");
const QString MessagePipe::RESPONSE_ID = QStringLiteral("MessagePipe response id");
const QString MessagePipe::RECEIVER_ID = QStringLiteral("MessagePipe receiver id");
const QString MessagePipe::EMITS = QStringLiteral("MessagePipe emits");

namespace {

// Undoes an increment on every way out, exceptions included (handlers of
// delivered messages may throw).
class DepthGuard
{
public:
    explicit DepthGuard(int *depth)
        : m_depth(depth)
    {
        ++*m_depth;
    }
    ~DepthGuard() { --*m_depth; }
    DepthGuard(const DepthGuard &) = delete;
    DepthGuard &operator=(const DepthGuard &) = delete;

private:
    int *m_depth;
};

bool isDisconnected(const ClientMessage &message)
{
    return message.name() == QLatin1String(RCMD_DISCONNECTED);
}

// Milliseconds left of a wait begun at `timer`; -1 without a limit.
int remainingTime(const QElapsedTimer &timer, int msecs, bool unlimited)
{
    if (unlimited)
        return -1;
    return int(qMax<qint64>(0, msecs - timer.elapsed()));
}

} // namespace

ClientMessagePredicate::ClientMessagePredicate(const ClientMessage &pattern)
    : m_pattern(pattern)
{
}

ClientMessagePredicate::~ClientMessagePredicate() = default;

bool ClientMessagePredicate::test(const ClientMessage &message) const
{
    for (auto it = m_pattern.cbegin(); it != m_pattern.cend(); ++it) {
        const auto found = message.constFind(it.key());
        if (found == message.cend() || found.value().toString() != it.value().toString())
            return false;
    }
    return true;
}

MessagePipe::MessagePipe(QObject *parent)
    : QObject(parent)
{
    qRegisterMetaType<ClientMessage>("ClientMessage");
    // Held-back messages are delivered from the event loop, never from
    // inside the call that held them back.
    connect(this, &MessagePipe::queuedEventsNotLongerEmpty, this, &MessagePipe::processTheQueue,
            Qt::QueuedConnection);
}

MessagePipe::~MessagePipe() = default;

void MessagePipe::init(QIODeviceXmlStream *xmlStream)
{
    resetStream();
    m_stream = xmlStream;
    if (!xmlStream)
        return;
    // Direct, so that messages read while a call waits are handled at once.
    connect(xmlStream, &XmlStream::receiveMessage, this, &MessagePipe::received,
            Qt::DirectConnection);
    connect(xmlStream, &XmlStream::disconnected, this, &MessagePipe::disconnected);
    connect(xmlStream, &XmlStream::disconnectedEarly, this, &MessagePipe::disconnected);
}

void MessagePipe::resetStream()
{
    if (m_stream)
        disconnect(m_stream, nullptr, this, nullptr);
    m_stream = nullptr;
}

void MessagePipe::closeStream()
{
    if (m_stream)
        m_stream->close();
}

QString MessagePipe::closeReason() const
{
    return m_stream ? m_stream->closeReason() : QString();
}

void MessagePipe::setDebugLogFile(const QString &fileName)
{
    if (fileName.isEmpty())
        return;
    auto file = std::make_unique<QFile>(fileName);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return;
    m_log = std::make_unique<QTextStream>(file.get());
    m_logFile = std::move(file);
}

void MessagePipe::debug(const char *label, const ClientMessage &message)
{
    // Rendering costs; it is done only for an open log.
    if (!m_log)
        return;
    const int indent = m_callDepth + m_deliveryDepth - 1;
    QTextStream &log = *m_log;
    for (int i = 0; i < indent; ++i)
        log << "__";
    log << '@' << QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz")) << ' '
        << label << message.toDebugString() << '\n';
    log.flush();
}

QString MessagePipe::toBase64(const ClientMessage &message)
{
    return message.encode();
}

ClientMessage MessagePipe::fromBase64(const QString &text)
{
    return ClientMessage::decode(text);
}

void MessagePipe::rawSend(const ClientMessage &message)
{
    if (!m_stream) {
        qWarning("Internal Error: MessagePipe: message \"%s\" sent without a stream",
                 qUtf8Printable(message.name()));
        return;
    }
    debug(" Sending: ", message);
    const QString password = QString::fromLatin1(RCMD_ATTR_PASSWORD);
    if (message.contains(password)) {
        // The traffic log cannot see inside the encoding: it gets the
        // message with the secret masked.
        ClientMessage masked = message;
        masked.insert(password, QStringLiteral("***"));
        m_stream->sendMessage(toBase64(message), true, toBase64(masked));
    } else {
        m_stream->sendMessage(toBase64(message), true);
    }
    debug("    Sent: ", message);
}

void MessagePipe::received(const QString &msg)
{
    const ClientMessage message = fromBase64(msg);
    debug("Received: ", message);

    if (message.contains(COMMAND_ID)) {
        m_pendingEmits.clear();
        DepthGuard delivering(&m_deliveryDepth);
        debug("Emitting: ", message);
        emit ready(message);
        debug(" Emitted: ", message);
    } else if (message.contains(RESPONSE_ID)) {
        // An answer nobody waits for any more must not become the answer
        // of a later call.
        const int id = message.value(RESPONSE_ID).toInt();
        if (m_waitingIds.contains(id)) {
            m_answers.append(message);
        } else if (m_requestIds.remove(id)) {
            // Its receiver may make calls of its own: not inside this read,
            // which may be another call's wait.
            QMetaObject::invokeMethod(
                this, [this, id, message] { deliverAnswer(id, message); }, Qt::QueuedConnection);
        }
    } else if (isDisconnected(message) && m_callDepth > 0) {
        m_answers.append(message);
    } else {
        addToQueue(message);
    }
}

void MessagePipe::addToQueue(const ClientMessage &message)
{
    const bool wasEmpty = m_events.isEmpty();
    m_events.append(message);
    if (wasEmpty)
        emit queuedEventsNotLongerEmpty();
}

void MessagePipe::processTheQueue()
{
    while (!m_events.isEmpty())
        emit ready(m_events.takeFirst());
}

int MessagePipe::answerFor(int commandId) const
{
    for (int i = m_answers.size() - 1; i >= 0; --i) {
        const ClientMessage &m = m_answers.at(i);
        const auto id = m.constFind(RESPONSE_ID);
        if (id != m.cend() ? id.value().toInt() == commandId : isDisconnected(m))
            return i;
    }
    return -1;
}

ClientMessage MessagePipe::sendAndReceive(const ClientMessage &message, int msecs)
{
    const bool debugSwitch = suiteEnvFlag("DEBUG_REMOTE_DAEMON");
    DepthGuard calling(&m_callDepth);

    ClientMessage copy = message;
    const auto async = copy.constFind(QLatin1String(RCMD_ATTR_ASYNC));
    const bool isAsync = async != copy.cend() && async.value().toBool();
    int commandId = -1;
    if (!isAsync) {
        commandId = m_nextCommandId++;
        copy.insert(COMMAND_ID, commandId);
    }
    const int hop = copy.value(RECEIVER_ID).toInt();

    QElapsedTimer sent;
    sent.start();
    rawSend(copy);
    if (isAsync) {
        ClientMessage done;
        done.insert(QStringLiteral("return"), true);
        debug("Sent asynchronously: ", done);
        return done;
    }

    m_waitingIds.insert(commandId);
    const bool unlimited = debugSwitch || msecs < 0;
    ClientMessage answer;
    bool answered = false;
    for (;;) {
        if (!unlimited && sent.elapsed() >= msecs)
            break;
        const int index = answerFor(commandId);
        if (index >= 0) {
            const ClientMessage m = m_answers.takeAt(index);
            if (isDisconnected(m)) {
                // The connection layer hears of it from the event loop.
                addToQueue(m);
                if (m.value(RECEIVER_ID).toInt() > hop)
                    continue;
                break;
            }
            answer = m;
            answered = true;
            break;
        }
        if (!m_stream || !m_stream->waitForMessages(remainingTime(sent, msecs, unlimited)))
            break;
    }
    m_waitingIds.remove(commandId);

    if (!answered) {
        // Whatever answer of this call was collected but not taken is void.
        for (int i = m_answers.size() - 1; i >= 0; --i) {
            if (m_answers.at(i).value(RESPONSE_ID, -1).toInt() == commandId)
                m_answers.removeAt(i);
        }
        debug("Returned: ", ClientMessage());
        return ClientMessage();
    }

    deliverEmits(answer);

    const int delay = suiteEnvInt("REMOTE_DEBUG_MSG_DELAY", 0);
    if (delay > 0) {
        waitOnTheStream(sent, delay);
        qDebug("rpc-timings,%s", qUtf8Printable(copy.toCsvTimingString(sent.elapsed())));
    }

    debug("Returned: ", answer);
    return answer;
}

int MessagePipe::sendRequest(const ClientMessage &message)
{
    if (!m_stream)
        return -1;
    ClientMessage copy = message;
    const int commandId = m_nextCommandId++;
    copy.insert(COMMAND_ID, commandId);
    m_requestIds.insert(commandId);
    rawSend(copy);
    return commandId;
}

void MessagePipe::dropRequest(int commandId)
{
    m_requestIds.remove(commandId);
}

void MessagePipe::deliverEmits(const ClientMessage &answer)
{
    const auto emits = answer.constFind(EMITS);
    if (emits == answer.cend())
        return;
    const QVariantMap map = emits.value().toMap();
    for (int i = 0; i < map.size(); ++i)
        emit ready(ClientMessage(map.value(QString::number(i)).toMap()));
}

void MessagePipe::deliverAnswer(int commandId, const ClientMessage &answer)
{
    deliverEmits(answer);
    debug("Answered: ", answer);
    emit answered(commandId, answer);
}

void MessagePipe::waitOnTheStream(const QElapsedTimer &since, int msecs)
{
    // Serves the stream as the wait for an answer does: commands from the
    // other side are delivered at once, other messages are held back.
    for (qint64 left = msecs - since.elapsed(); left > 0; left = msecs - since.elapsed()) {
        if (m_stream && m_stream->waitForMessages(int(left)))
            continue;
        // The time is up, or nothing more can come: the rest in one sleep
        // (in pieces of a second at most, for the range of the argument).
        left = msecs - since.elapsed();
        if (left > 0)
            sc_usleep(int(qMin<qint64>(left, 1000)) * 1000);
    }
    // A lost connection heard meanwhile goes to the event loop, unless an
    // outer call still waits: that one takes it as its own wait would.
    if (m_callDepth == 1) {
        for (int i = 0; i < m_answers.size();) {
            if (isDisconnected(m_answers.at(i)))
                addToQueue(m_answers.takeAt(i));
            else
                ++i;
        }
    }
}

ClientMessage MessagePipe::waitForX(const ClientMessagePredicate &end, int msecs,
                                    const ClientMessagePredicate &deliver)
{
    const bool debugSwitch = suiteEnvFlag("DEBUG_REMOTE_DAEMON");
    const bool unlimited = debugSwitch || msecs < 0;
    QElapsedTimer timer;
    timer.start();
    int position = 0;
    for (;;) {
        while (position < m_events.size()) {
            const ClientMessage m = m_events.at(position);
            if (!deliver.test(m)) {
                ++position;
                continue;
            }
            m_events.removeAt(position);
            emit ready(m);
            if (end.test(m))
                return m;
        }
        if (!m_stream || !m_stream->waitForMessages(remainingTime(timer, msecs, unlimited)))
            return ClientMessage();
    }
}

void MessagePipe::sendResponse(const ClientMessage &command, const ClientMessage &response)
{
    const auto id = command.constFind(COMMAND_ID);
    // An asynchronous command waits for no answer.
    if (id == command.cend())
        return;
    ClientMessage copy = response;
    copy.insert(RESPONSE_ID, id.value().toInt());
    copy.remove(COMMAND_ID);
    if (!m_pendingEmits.isEmpty()) {
        QVariantMap emits;
        for (int i = 0; i < m_pendingEmits.size(); ++i)
            emits.insert(QString::number(i), QVariantMap(m_pendingEmits.at(i)));
        copy.insert(EMITS, emits);
        // Each emission travels once.
        m_pendingEmits.clear();
    }
    rawSend(copy);
}

void MessagePipe::queueEmit(const ClientMessage &message)
{
    if (m_callDepth > 0 || m_deliveryDepth > 0) {
        m_pendingEmits.append(message);
        return;
    }
    ClientMessage copy = message;
    copy.remove(COMMAND_ID);
    copy.remove(RESPONSE_ID);
    rawSend(copy);
}

void MessagePipe::sendDisconnectedCmd(int receiverId, const QString &reason)
{
    ClientMessage message{QString::fromLatin1(RCMD_DISCONNECTED)};
    message.insert(RECEIVER_ID, receiverId);
    message.insert(QStringLiteral("close reason"), reason);
    rawSend(message);
}

void MessagePipe::sendAsynchronousQuitCommand()
{
    rawSend(ClientMessage(QString::fromLatin1(RCMD_QUIT)));
}
