/*
 * Sends text messages through a transport supplied by subclasses and charges the quota-limited
 * ones against credit set by setQuota(). With credit left and nothing waiting, such a message is
 * written at once; otherwise it joins m_queue, which setQuota() and sendAllQueuedMessages() drain
 * through sendQueued(). Incoming text enters at streamMessageReceived(), and whether a first
 * message has come decides which signal a later disconnect raises.
 */
#include "abstractxmlstream.h"

#include <climits>

namespace {

// Credit only shrinks by message lengths; keep it from wrapping round.
int lessCredit(int quota, int length)
{
    const qint64 left = qint64(quota) - length;
    return left < INT_MIN ? INT_MIN : int(left);
}

} // namespace

AbstractXmlStream::AbstractXmlStream(const QString &name, QObject *parent)
    : XmlStream(name, parent)
{
}

AbstractXmlStream::~AbstractXmlStream() = default;

bool AbstractXmlStream::hasQueuedMessages() const
{
    return !m_queue.isEmpty();
}

int AbstractXmlStream::quota() const
{
    return m_quota;
}

int AbstractXmlStream::quantum() const
{
    return m_quantum;
}

void AbstractXmlStream::setQuantum(int quantum)
{
    m_quantum = quantum;
}

bool AbstractXmlStream::sync()
{
    flush();
    return true;
}

void AbstractXmlStream::flush()
{
}

void AbstractXmlStream::setNoDelay(bool)
{
}

void AbstractXmlStream::setCork(bool)
{
}

void AbstractXmlStream::wantNoDelay(bool noDelay)
{
    // The transport hook is called only on a change. m_noDelay starts true, so a flushing first
    // send does not call it.
    if (noDelay != m_noDelay) {
        m_noDelay = noDelay;
        setNoDelay(noDelay);
    }
}

void AbstractXmlStream::sendMessage(const QString &message, bool flush)
{
    sendMessage(message, flush, message);
}

void AbstractXmlStream::sendMessage(const QString &message, bool flush, const QString &logText)
{
    writeToLog(logText, -1);
    wantNoDelay(flush);
    sendMessageImpl(message);
    if (flush)
        this->flush();
}

void AbstractXmlStream::sendQuotaLimitedMessage(const QString &message, bool limited)
{
    if (!limited) {
        sendMessage(message, true);
        return;
    }
    // A message that arrives while older ones wait joins them, so that
    // messages never overtake each other (this can only happen when a
    // receiver sends from inside a drain).
    if (m_quota <= 0 || !m_queue.isEmpty()) {
        if (!m_queue.isEmpty()) {
            m_queue.append(message);
            return;
        }
        // Handlers may grant credit before this returns (in-process pairs do).
        emit quotaExceeded();
        // Checked again because a handler of quotaExceeded() may have granted credit, or queued
        // messages of its own that must go first.
        if (m_quota <= 0 || !m_queue.isEmpty()) {
            m_queue.append(message);
            return;
        }
    }
    // Credit only has to be positive, not large enough: with quota 10 a message of 25 is sent and
    // leaves -15, and the next one waits.
    if (m_quota != INT_MAX)
        m_quota = lessCredit(m_quota, message.size());
    sendMessage(message, false);
}

// Sends held-back messages as one corked burst; with `limited`, only while
// credit is left.
void AbstractXmlStream::sendQueued(bool limited)
{
    wantNoDelay(false);
    setCork(true);
    while (!m_queue.isEmpty() && (!limited || m_quota > 0)) {
        // Taken off the queue before sending, so that a nested drain cannot send it twice.
        const QString message = m_queue.takeFirst();
        m_quota = lessCredit(m_quota, message.size());
        sendMessage(message, false);
    }
    // An unlimited drain forgives the overdraft: quota 10 and 30 units queued end at 0, not -20.
    if (!limited && m_quota < 0)
        m_quota = 0;
    setCork(false);
}

void AbstractXmlStream::setQuota(int quota)
{
    // The new quota replaces the old credit and is not added to it.
    m_quota = quota;
    if (m_queue.isEmpty()) {
        emit quotaReplenished();
        return;
    }
    // With quota 5 and queued lengths 3, 4 and 2, the first two go out (5, 2, -2) and the third
    // stays, so quotaExceeded() follows.
    sendQueued(true);
    if (m_queue.isEmpty()) {
        emit sentAllQueuedMessages();
        emit quotaReplenished();
    } else {
        emit quotaExceeded();
    }
}

void AbstractXmlStream::sendAllQueuedMessages()
{
    if (m_queue.isEmpty())
        return;
    sendQueued(false);
    if (m_queue.isEmpty())
        emit sentAllQueuedMessages();
    else
        emit quotaExceeded();
}

void AbstractXmlStream::streamConnected()
{
    emit connected();
}

void AbstractXmlStream::streamDisconnected()
{
    close();
    if (m_awaitingFirstMessage)
        emit disconnectedEarly();
    else
        emit disconnected();
}

void AbstractXmlStream::streamMessageReceived(const QString &message)
{
    // A message dropped here is not logged and does not count as the first one.
    if (isQuieseced())
        return;
    writeToLog(message, -1);
    if (m_awaitingFirstMessage) {
        // Cleared before the signal, so a disconnect from within a handler is no longer an early
        // one.
        m_awaitingFirstMessage = false;
        emit firstMessageReceived();
    }
    emit receiveMessage(message);
}
