#include "qiodevicexmlstream.h"

#include "xmlframe.h"
#include "xmlreader.h"

#include <QElapsedTimer>
#include <QIODevice>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

const QString ackMessage = QStringLiteral("<ack/>");
const QString quotaExceededMessage = QStringLiteral("<quotaExceeded/>");

// Waits for the acknowledgement of a close end at the first pause this long.
constexpr int AckPauseMs = 200;
// How long a close waits for its own bytes to leave.
constexpr int SyncTimeoutMs = 10000;
// How long a close waits for the acknowledgement in all, however busily the
// peer talks meanwhile.
constexpr int AckTimeoutMs = 10000;

// An empty element with at most one attribute, as the control messages are.
QString controlElement(const QString &name, const QString &attribute, const QString &value)
{
    QString text;
    QXmlStreamWriter writer(&text);
    writer.writeEmptyElement(name);
    if (!value.isNull())
        writer.writeAttribute(attribute, value);
    writer.writeEndDocument();
    // The writer ends the document with a line break; the control messages
    // are single elements.
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

} // namespace

QIODeviceXmlStream::QIODeviceXmlStream(const QString &name, QObject *parent)
    : AbstractXmlStream(name, parent)
    , m_reader(new XmlReader(this))
{
    connect(m_reader, &XmlReader::initialData, this, &QIODeviceXmlStream::initialData);
    connect(this, &XmlStream::quotaExceeded, this, &QIODeviceXmlStream::askForMoreQuota);
}

QIODeviceXmlStream::~QIODeviceXmlStream()
{
    // Destroying an open stream performs the close handshake.
    QIODeviceXmlStream::close();
}

bool QIODeviceXmlStream::isOpen() const
{
    return m_input && m_output && m_input->isOpen() && m_output->isOpen();
}

void QIODeviceXmlStream::setDevices(QIODevice *input, QIODevice *output)
{
    disconnectSignals();
    m_input = input;
    m_output = output;
    connectSignals();
}

void QIODeviceXmlStream::connectSignals()
{
    if (m_input)
        connect(m_input.data(), &QIODevice::readyRead, this, &QIODeviceXmlStream::streamReadyRead,
                Qt::UniqueConnection);
}

void QIODeviceXmlStream::disconnectSignals()
{
    if (m_input)
        disconnect(m_input.data(), &QIODevice::readyRead, this, &QIODeviceXmlStream::streamReadyRead);
}

QIODevice *QIODeviceXmlStream::inputStream() const
{
    return m_input;
}

QIODevice *QIODeviceXmlStream::outputStream() const
{
    return m_output;
}

void QIODeviceXmlStream::putBytes(const QByteArray &bytes)
{
    m_reader->putBytes(bytes);
}

void QIODeviceXmlStream::discardInput()
{
    m_reader->clear();
}

void QIODeviceXmlStream::sendMessageImpl(const QString &message)
{
    if (m_output && m_output->isOpen())
        m_output->write(XmlFrame::frame(message));
}

void QIODeviceXmlStream::streamReadyRead()
{
    if (!m_input || !m_input->isOpen())
        return;
    m_reader->putBytes(m_input->readAll());
    const bool arrived = m_reader->canReadMessage();
    // A receiver may destroy the stream from its handler.
    const QPointer<QIODeviceXmlStream> alive(this);
    while (m_reader->canReadMessage()) {
        streamMessageReceived(m_reader->readMessage());
        if (!alive)
            return;
    }
    m_messagesArrived = arrived;
}

void QIODeviceXmlStream::streamMessageReceived(const QString &message)
{
    if (message.startsWith(QLatin1String("<close"))) {
        // Whatever else it holds, a close request is acknowledged.
        QXmlStreamReader xml(message);
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("close")
                && xml.attributes().hasAttribute(QLatin1String("reason"))) {
                QString reason = xml.attributes().value(QLatin1String("reason")).toString();
                if (reason.isNull())
                    reason = QLatin1String("");
                setCloseReason(reason);
            }
        }
        if (isOpen())
            sendMessageImpl(ackMessage);
        return;
    }
    if (message == quotaExceededMessage) {
        emit quotaNeedsReplenishing();
        return;
    }
    if (message.startsWith(QLatin1String("<replenishQuota "))) {
        QXmlStreamReader xml(message);
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement
                && xml.name() == QLatin1String("replenishQuota"))
                setQuota(xml.attributes().value(QLatin1String("quota")).toInt());
        }
        return;
    }
    AbstractXmlStream::streamMessageReceived(message);
}

void QIODeviceXmlStream::askForMoreQuota()
{
    sendMessageImpl(quotaExceededMessage);
}

void QIODeviceXmlStream::replenishQuota(int quota)
{
    const int amount = quota != 0 ? quota : quantum();
    sendMessageImpl(controlElement(QStringLiteral("replenishQuota"), QStringLiteral("quota"),
                                   QString::number(amount)));
}

bool QIODeviceXmlStream::sync()
{
    if (!isOpen())
        return true;
    flush();
    m_output->waitForBytesWritten(SyncTimeoutMs);
    return !m_output || m_output->bytesToWrite() == 0;
}

void QIODeviceXmlStream::sendCloseReason()
{
    if (m_closing)
        return;
    m_closing = true;
    if (isOpen()) {
        sendMessageImpl(controlElement(QStringLiteral("close"), QStringLiteral("reason"), closeReason()));
        if (sync()) {
            disconnectSignals();
            waitForAck();
        }
    }
    m_closing = false;
}

// Reads the input directly until the peer acknowledges the close, pauses, or
// goes away; any other message that comes meanwhile is dropped. A peer that
// never pauses and never acknowledges does not hold the caller for ever.
bool QIODeviceXmlStream::waitForAck()
{
    QElapsedTimer timer;
    timer.start();
    while (isOpen()) {
        const qint64 left = AckTimeoutMs - timer.elapsed();
        if (left <= 0)
            return false;
        if (m_input->bytesAvailable() <= 0
            && !m_input->waitForReadyRead(int(qMin<qint64>(AckPauseMs, left))))
            return false;
        if (!m_input)
            return false;
        m_reader->putBytes(m_input->readAll());
        while (m_reader->canReadMessage()) {
            if (m_reader->readMessage() == ackMessage)
                return true;
        }
    }
    return false;
}

void QIODeviceXmlStream::close()
{
    sendCloseReason();
    closeDevices();
}

void QIODeviceXmlStream::closeDevices()
{
    if (m_input)
        m_input->close();
    if (m_output && m_output != m_input)
        m_output->close();
}

bool QIODeviceXmlStream::waitForMessages(int msecs)
{
    if (!m_input || !m_input->isOpen())
        return false;
    QElapsedTimer timer;
    if (msecs != -1)
        timer.start();

    // A receiver that waits from inside its handler may have the next whole
    // message already read and only waiting for its turn: it is delivered
    // now instead of waiting for bytes that may never come.
    if (m_input->bytesAvailable() > 0 || m_reader->canReadMessage()) {
        const QPointer<QIODeviceXmlStream> alive(this);
        streamReadyRead();
        if (!alive)
            return false;
        const bool arrived = m_messagesArrived;
        m_messagesArrived = false;
        if (arrived)
            return true;
    }
    m_messagesArrived = false;

    const QPointer<QIODeviceXmlStream> alive(this);
    for (;;) {
        const int remaining = msecs == -1 ? -1 : int(qMax<qint64>(0, msecs - timer.elapsed()));
        ++m_waitDepth;
        const bool ready = m_input->waitForReadyRead(remaining);
        if (!alive)
            return false;
        --m_waitDepth;
        if (!ready || !m_input)
            return false;
        bool arrived = m_messagesArrived;
        // Devices do not emit readyRead again while a handler of their own
        // readyRead is still running (a receiver waiting for the next message
        // from inside its handler), so bytes left unannounced are read here.
        if (m_input->bytesAvailable() > 0) {
            streamReadyRead();
            if (!alive)
                return false;
            arrived = arrived || m_messagesArrived;
        }
        m_messagesArrived = false;
        if (arrived)
            return true;
        if (msecs != -1 && timer.elapsed() > msecs)
            return false;
    }
}
