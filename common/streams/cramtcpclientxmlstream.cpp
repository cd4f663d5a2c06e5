/*
 * Connects a TCP socket and runs the client half of the handshake before any framed traffic.
 * connectToHost() clears what an earlier connection left, the socket's connected signal sends the
 * client challenge, and socketReadyRead() gathers bytes until the server's line is complete.
 * checkServerResponse() verifies that line and answers it, then firstMessage() opens the stream on
 * the first bytes that follow. A single-shot timer limits the wait for the server's line, and a
 * handshake that fails ends in failHandshake().
 */
#include "cramtcpclientxmlstream.h"

#include "cramhandshake_p.h"

#include <QNetworkProxy>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

using namespace cramhandshake;

const QString CramTcpClientXmlStream::CloseReasonClientBadServerResponse =
    QStringLiteral("client failed to authenticate server: bad server response");
const QString CramTcpClientXmlStream::CloseReasonClientTimedOut =
    QStringLiteral("client failed to authenticate server: no answer in time");
const QString CramTcpClientXmlStream::CloseReasonClientOversizedLine =
    QStringLiteral("client failed to authenticate server: oversized line during authentication");
const QString CramTcpClientXmlStream::CloseReasonClientNoCookie =
    QStringLiteral("client failed to authenticate server: no session cookie");

// A socket whose error state can be cleared after an abort.
class MyTcpSocket : public QTcpSocket
{
public:
    using QTcpSocket::QTcpSocket;

    void clearError()
    {
        // Both setters are protected in Qt, hence the subclass.
        setSocketError(QAbstractSocket::UnknownSocketError);
        setErrorString(QString());
    }
};

CramTcpClientXmlStream::CramTcpClientXmlStream(const QString &name, QObject *parent)
    : TcpClientXmlStream(name, parent)
    , m_socket(new MyTcpSocket(this))
    , m_timer(new QTimer(this))
{
    setSocket(m_socket);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &CramTcpClientXmlStream::handshakeTimedOut);
    linkHandshakeSignals();
}

CramTcpClientXmlStream::~CramTcpClientXmlStream() = default;

// Called again for each connection, because firstMessage() drops these links once the stream
// speaks frames.
void CramTcpClientXmlStream::linkHandshakeSignals()
{
    // Qt runs slots in the order they were connected, so socketConnected() comes before
    // startHandshake().
    connect(m_socket, &QAbstractSocket::connected, this, &TcpClientXmlStream::socketConnected,
            Qt::UniqueConnection);
    connect(m_socket, &QAbstractSocket::connected, this,
            qOverload<>(&CramTcpClientXmlStream::startHandshake), Qt::UniqueConnection);
    connect(m_socket, &QAbstractSocket::disconnected, this, &CramTcpClientXmlStream::streamDisconnected,
            Qt::UniqueConnection);
    // Errors are reported with their reason, so that a refused connection
    // says so.
    connect(m_socket, &QAbstractSocket::errorOccurred, this, &CramTcpClientXmlStream::streamError,
            Qt::UniqueConnection);
    connect(m_socket, &QIODevice::readyRead, this, &CramTcpClientXmlStream::socketReadyRead,
            Qt::UniqueConnection);
    // A lost connection has been reported already; no time-out follows.
    connect(m_socket, &QAbstractSocket::disconnected, m_timer, &QTimer::stop, Qt::UniqueConnection);
}

bool CramTcpClientXmlStream::connectToHost(const QString &host, unsigned short port)
{
    if (auth().mode() == TcpAuth::TlsPsk) {
        refuse(TcpAuth::TlsPskUnavailable);
        return false;
    }
    if (auth().isEnforced() && auth().cookie().isEmpty()) {
        refuse(CloseReasonClientNoCookie);
        return false;
    }
    resetDisconnectedFlag();
    m_timer->stop();
    // Whatever an earlier connection left: no frame may pass before the
    // new handshake has, and no piece of an unfinished frame may be taken
    // for the start of the new connection's first.
    setDevices(nullptr, nullptr);
    discardInput();
    // Removes only the links that end in this object; the one from the socket to m_timer survives,
    // and Qt::UniqueConnection keeps it from being doubled.
    disconnect(m_socket, nullptr, this, nullptr);
    linkHandshakeSignals();
    m_buffer.clear();
    // Must be known before the server answers: checkServerResponse() derives the secret from
    // port().
    setPort(port);
    // Overrides an application-wide proxy, so the socket connects straight to the host.
    m_socket->setProxy(QNetworkProxy::NoProxy);
    m_socket->connectToHost(host, port, QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
    return true;
}

void CramTcpClientXmlStream::refuse(const QString &reason)
{
    qWarning("%s", qUtf8Printable(reason));
    setCloseReason(reason);
    resetDisconnectedFlag();
    // Reported from the event loop, as a failed connection would be, so that
    // callers that only listen to signals learn of it too.
    QTimer::singleShot(0, this, [this]() { streamDisconnected(); });
}

void CramTcpClientXmlStream::abort()
{
    m_timer->stop();
    m_socket->abort();
    m_socket->clearError();
}

// Goes back to waiting for a server line, with nothing buffered.
void CramTcpClientXmlStream::resetHandshake()
{
    disconnect(m_socket, &QIODevice::readyRead, this,
               &CramTcpClientXmlStream::socketReadyReadFirstMessage);
    connect(m_socket, &QIODevice::readyRead, this, &CramTcpClientXmlStream::socketReadyRead,
            Qt::UniqueConnection);
    m_buffer.clear();
}

void CramTcpClientXmlStream::startHandshake()
{
    // sender() is null on a direct call, in which case the stream's own socket is used.
    auto *s = qobject_cast<QTcpSocket *>(sender());
    startHandshake(s ? s : m_socket);
}

void CramTcpClientXmlStream::startHandshake(QTcpSocket *socket)
{
    // Made anew for each handshake, so that a server answer from an earlier connection does not
    // match.
    m_clientChallenge = QString::fromLatin1(makeChallenge());
    if (tracing())
        qDebug("Client: Sending client challenge: %s", qUtf8Printable(m_clientChallenge));
    QString line = m_clientChallenge;
    // The server reads these words by position, so "-" holds the place of a missing host name. For
    // challenge c, host h and type t the line is "c h t", without the host "c - t", without the
    // type "c h", and with neither just "c".
    if (!clientType().isEmpty()) {
        line += QLatin1Char(' ')
            + (localHostName().isEmpty() ? QStringLiteral("-") : localHostName())
            + QLatin1Char(' ') + clientType();
    } else if (!localHostName().isEmpty()) {
        line += QLatin1Char(' ') + localHostName();
    }
    line += QLatin1Char('\n');
    socket->write(line.toUtf8());
    socket->flush();
    // With a limit of 0 or less the timer is not started and the client waits without end.
    if (handshakeTimeout() > 0)
        m_timer->start(handshakeTimeout());
}

void CramTcpClientXmlStream::socketReadyRead()
{
    // TCP may deliver the line in pieces, so bytes collect here until takeLine() finds the line
    // feed.
    m_buffer += m_socket->readAll();
    QString line;
    QByteArray rest;
    switch (takeLine(m_buffer, &line, &rest)) {
    case NoLine:
        return;
    case OversizedLine:
        failHandshake(CloseReasonClientOversizedLine);
        return;
    case Line:
        break;
    }
    // The server's line is handled once; bytes that come later belong to the first frame and go to
    // socketReadyReadFirstMessage().
    disconnect(m_socket, &QIODevice::readyRead, this, &CramTcpClientXmlStream::socketReadyRead);
    m_buffer.clear();
    if (!checkServerResponse(m_socket, line))
        return;
    // These bytes have already left the socket and will raise no further readyRead, so they are
    // passed on at once.
    if (!rest.isEmpty())
        firstMessage(rest);
    else
        connect(m_socket, &QIODevice::readyRead, this,
                &CramTcpClientXmlStream::socketReadyReadFirstMessage, Qt::UniqueConnection);
}

bool CramTcpClientXmlStream::checkServerResponse(QTcpSocket *socket, const QString &line)
{
    const QStringList w = words(line);
    const QString response = w.value(0);
    // A line of one word leaves the server challenge empty; the calculation still runs, on an
    // empty first value.
    const QString serverChallenge = w.size() > 1 ? w.at(1) : QString();
    if (w.size() > 2 && !w.at(2).isEmpty() && w.at(2) != QLatin1String("-"))
        setPeerName(w.at(2));

    const TcpAuth settings = auth();
    const QByteArray secret = settings.cramSecret(port());
    // The server's proof takes the server challenge first, while the client's answer below takes
    // the client challenge first, so one is not simply the other sent back.
    const QByteArray expected = TcpAuth::calculateCramResponse(
        serverChallenge.toLatin1(), m_clientChallenge.toLatin1(), secret);
    // Without enforcement any line passes, yet the client still sends its answer, because the
    // server waits for a line.
    const bool passed = !settings.isEnforced() || sameResponse(response.toUtf8(), expected);

    const bool trace = tracing();
    if (trace) {
        qDebug("Client: Message from server %d: %s", int(port()), qUtf8Printable(line));
        qDebug("Client: Received server challenge: %s", qUtf8Printable(serverChallenge));
        qDebug("Client: Using client challenge: %s", qUtf8Printable(m_clientChallenge));
        qDebug("Client: Using the session cookie with port %d", int(port()));
        qDebug("Client: Expecting server response: %s", expected.constData());
        qDebug("Client: Actual server response: %s", qUtf8Printable(response));
        qDebug("Client: %s", passed ? "authenticiation suceeded" : "authentication failed");
    }
    if (!passed) {
        failHandshake(CloseReasonClientBadServerResponse);
        return false;
    }
    // The limit covers only the server's line; the wait for the first frame after it is not timed
    // here.
    m_timer->stop();
    const QByteArray answer = TcpAuth::calculateCramResponse(
        m_clientChallenge.toLatin1(), serverChallenge.toLatin1(), secret);
    if (trace)
        qDebug("Client: Sending client response: %s", answer.constData());
    socket->write(answer + '\n');
    socket->flush();
    return true;
}

void CramTcpClientXmlStream::socketReadyReadFirstMessage()
{
    disconnect(m_socket, &QIODevice::readyRead, this,
               &CramTcpClientXmlStream::socketReadyReadFirstMessage);
    // The bytes are still in the socket, so nothing read ahead is handed over; streamReadyRead()
    // fetches them once the stream is open.
    firstMessage(QByteArray());
}

void CramTcpClientXmlStream::firstMessage(const QByteArray &bytes)
{
    // From here the socket speaks frames: drop every handshake link, open()
    // makes the message-mode ones.
    disconnect(m_socket, nullptr, this, nullptr);
    // open() emits connected(), and a handler may delete this stream.
    const QPointer<CramTcpClientXmlStream> alive(this);
    open(m_socket);
    if (!alive)
        return;
    // Bytes read ahead are older than those still in the socket, so they go in first.
    if (!bytes.isEmpty())
        putBytes(bytes);
    // The readyRead for these bytes has already fired, so the first read has to be started by
    // hand.
    streamReadyRead();
}

void CramTcpClientXmlStream::handshakeTimedOut()
{
    // A socket that has left the connected state is let be, so its loss is not put down to a
    // time-out.
    if (m_socket->state() != QAbstractSocket::ConnectedState)
        return;
    failHandshake(CloseReasonClientTimedOut);
}

void CramTcpClientXmlStream::failHandshake(const QString &reason)
{
    m_timer->stop();
    disconnect(m_socket, &QIODevice::readyRead, this, nullptr);
    m_buffer.clear();
    // Set before the loss is reported, so that listeners can read the reason in their handlers.
    setCloseReason(reason);
    const QPointer<CramTcpClientXmlStream> alive(this);
    // Comes before the abort, which makes the socket emit disconnected itself. A listener may
    // delete the stream, and m_socket with it, hence the check afterwards.
    streamDisconnected();
    if (alive)
        m_socket->abort();
}
