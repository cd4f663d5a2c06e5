/*
 * Runs the server half of the handshake on a socket that is already connected, then opens the
 * framed stream on it. socketReadyRead() takes one line for the challenge and one for the
 * response, moving m_state from WaitingForChallenge through WaitingForResponse to Authenticated.
 * Time-out, socket loss, socket errors and bad input all end in failHandshake(), which acts only
 * while the handshake is still waiting. The owner learns the outcome from accepted() or rejected()
 * and may delete the stream in either.
 */
#include "cramtcpserverclientxmlstream.h"

#include "cramhandshake_p.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

using namespace cramhandshake;

const QString CramTcpServerClientXmlStream::CloseReasonServerTimedOut =
    QStringLiteral("server failed to authenticate client: no response in time");
const QString CramTcpServerClientXmlStream::CloseReasonServerOversizedLine =
    QStringLiteral("server failed to authenticate client: oversized line during authentication");
const QString CramTcpServerClientXmlStream::CloseReasonServerNoCookie =
    QStringLiteral("server failed to authenticate client: no session cookie");

CramTcpServerClientXmlStream::CramTcpServerClientXmlStream(const QString &name, QTcpSocket *socket,
                                                           QObject *parent)
    : TcpServerClientXmlStream(name, parent)
    , m_timer(new QTimer(this))
{
    setSocket(socket);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &CramTcpServerClientXmlStream::handshakeTimedOut);
    // A null socket is accepted here; armHandshake() then fails the handshake as a closed
    // connection.
    if (socket) {
        connect(socket, &QIODevice::readyRead, this, &CramTcpServerClientXmlStream::socketReadyRead);
        connect(socket, &QAbstractSocket::disconnected, this,
                &CramTcpServerClientXmlStream::handshakeSocketLost);
        connect(socket, &QAbstractSocket::errorOccurred, this,
                &CramTcpServerClientXmlStream::handshakeSocketError);
    }
    // Once the owner has set the time-out and connected to our signals.
    QMetaObject::invokeMethod(this, &CramTcpServerClientXmlStream::armHandshake,
                              Qt::QueuedConnection);
}

CramTcpServerClientXmlStream::~CramTcpServerClientXmlStream() = default;

int CramTcpServerClientXmlStream::handshakeState() const
{
    return m_state;
}

void CramTcpServerClientXmlStream::armHandshake()
{
    // This call was queued, so the handshake may already have ended by the time it runs.
    if (m_state != WaitingForChallenge && m_state != WaitingForResponse)
        return;
    QTcpSocket *s = socket();
    // A socket that closed before the constructor linked its signals will not report it again, so
    // the loss is noticed here.
    if (!s || s->state() != QAbstractSocket::ConnectedState) {
        failHandshake(BadResponse, CloseReasonRemoteHostClosed);
        return;
    }
    // Started before any reading, since socketReadyRead() may end the handshake and stop the
    // timer, or lead to this object's deletion.
    if (handshakeTimeout() > 0)
        m_timer->start(handshakeTimeout());
    // Bytes that arrived before readyRead was linked raise no new signal for themselves.
    if (s->bytesAvailable() > 0)
        socketReadyRead();
}

void CramTcpServerClientXmlStream::socketReadyRead()
{
    QTcpSocket *s = socket();
    if (!s)
        return;
    if (m_state != WaitingForChallenge && m_state != WaitingForResponse) {
        // A failed client gets no further hearing.
        s->readAll();
        return;
    }
    m_buffer += s->readAll();
    QString line;
    QByteArray rest;
    switch (takeLine(m_buffer, &line, &rest)) {
    case NoLine:
        return;
    case OversizedLine:
        failHandshake(BadResponse, CloseReasonServerOversizedLine);
        return;
    case Line:
        break;
    }

    if (m_state == WaitingForChallenge) {
        // On false, failHandshake() has already run and this object may be gone, so no member is
        // touched.
        if (!respondToClientChallenge(s, line))
            return;
        // Drops the line just handled; otherwise the next call would take the challenge for the
        // response.
        m_buffer = rest;
        if (!rest.isEmpty()) {
            // The client cannot know our challenge yet: whatever follows
            // its own line is not a response.
            failHandshake(JunkFromClient, CloseReasonServerJunkFromClient);
            return;
        }
        m_state = WaitingForResponse;
        return;
    }

    disconnect(s, &QIODevice::readyRead, this, &CramTcpServerClientXmlStream::socketReadyRead);
    const bool passed = checkClientResponse(s, line);
    // The cookie went into the server's answer and into this check; it is not needed after that,
    // whether the client passed or not.
    authRef().clearCookie();
    m_buffer.clear();
    if (!passed) {
        failHandshake(BadResponse, CloseReasonServerBadClientResponse);
        return;
    }
    // Set before open(), so that a failure arriving from here on is ignored by failHandshake().
    m_state = Authenticated;
    m_timer->stop();
    // Otherwise a later loss of the open stream would still reach handshakeSocketLost() and its
    // error counterpart.
    disconnect(s, nullptr, this, nullptr);
    // Handlers run during open() and accepted() may delete the stream, hence a check after each.
    const QPointer<CramTcpServerClientXmlStream> alive(this);
    open(s);
    if (!alive)
        return;
    emit accepted();
    if (!alive)
        return;
    // Frame bytes that came along with the response go in ahead of what the socket still holds.
    if (!rest.isEmpty())
        putBytes(rest);
    streamReadyRead();
}

bool CramTcpServerClientXmlStream::respondToClientChallenge(QTcpSocket *socket, const QString &line)
{
    // Both refusals come before anything is written, so the client gets no answer line.
    if (auth().mode() == TcpAuth::TlsPsk) {
        qWarning("%s", qUtf8Printable(TcpAuth::TlsPskUnavailable));
        failHandshake(BadResponse, TcpAuth::TlsPskUnavailable);
        return false;
    }
    if (auth().isEnforced() && auth().cookie().isEmpty()) {
        failHandshake(BadResponse, CloseReasonServerNoCookie);
        return false;
    }
    m_serverChallenge = QString::fromLatin1(makeChallenge());
    const QStringList w = words(line);
    m_clientChallenge = w.value(0);
    // "-" stands for a host name not given: "c - t" sets client type t and no peer name.
    if (w.size() > 1 && !w.at(1).isEmpty() && w.at(1) != QLatin1String("-"))
        setPeerName(w.at(1));
    if (w.size() > 2)
        setClientType(w.at(2));

    // The client uses the port it connected to. If a forwarder maps one port to another, the two
    // ends derive different secrets in cram-port mode.
    const unsigned short port = socket->localPort();
    const QByteArray response = TcpAuth::calculateCramResponse(
        m_serverChallenge.toLatin1(), m_clientChallenge.toLatin1(), auth().cramSecret(port));
    if (tracing()) {
        qDebug("Server: Message from client: %s", qUtf8Printable(line));
        qDebug("Server: Using server challenge: %s", qUtf8Printable(m_serverChallenge));
        qDebug("Server: Received client challenge: %s", qUtf8Printable(m_clientChallenge));
        qDebug("Server: Using the session cookie with port %d", int(port));
        qDebug("Server: Sending server response: %s", response.constData());
        qDebug("Server: Sending server challenge: %s", qUtf8Printable(m_serverChallenge));
    }
    // The client reads this by position: response, challenge, then the optional host name.
    QString answer = QString::fromLatin1(response) + QLatin1Char(' ') + m_serverChallenge;
    if (!localHostName().isEmpty())
        answer += QLatin1Char(' ') + localHostName();
    answer += QLatin1Char('\n');
    socket->write(answer.toUtf8());
    socket->flush();
    return true;
}

bool CramTcpServerClientXmlStream::checkClientResponse(QTcpSocket *socket, const QString &line)
{
    const QByteArray expected =
        TcpAuth::calculateCramResponse(m_clientChallenge.toLatin1(), m_serverChallenge.toLatin1(),
                                       auth().cramSecret(socket->localPort()));
    // The whole line is compared, so even a trailing space makes it fail. Without enforcement any
    // content passes, but a line must still arrive.
    const bool passed = !auth().isEnforced() || sameResponse(line.toUtf8(), expected);
    if (tracing()) {
        qDebug("Server: Message from client: %s", qUtf8Printable(line));
        qDebug("Server: Expecting client response: %s", expected.constData());
        qDebug("Server: Actual client response: %s", qUtf8Printable(line));
        qDebug("Server: %s", passed ? "authentication suceeded" : "authentication failed");
    }
    return passed;
}

// The timer is not restarted between the two lines, so one limit covers the whole handshake.
void CramTcpServerClientXmlStream::handshakeTimedOut()
{
    failHandshake(BadResponse, CloseReasonServerTimedOut);
}

void CramTcpServerClientXmlStream::handshakeSocketLost()
{
    // errorOccurred usually comes before disconnected, and the more exact reason it recorded is
    // kept.
    if (closeReason().isNull())
        setCloseReason(CloseReasonRemoteHostClosed);
    failHandshake(BadResponse, QString());
}

void CramTcpServerClientXmlStream::handshakeSocketError(QAbstractSocket::SocketError error)
{
    if (closeReason().isNull())
        setCloseReason(reasonForError(error, socket()));
    failHandshake(BadResponse, QString());
}

// reason null: keep the one recorded.
void CramTcpServerClientXmlStream::failHandshake(int state, const QString &reason)
{
    // The first failure wins: a disconnect that follows a time-out finds the state changed and
    // does nothing.
    if (m_state != WaitingForChallenge && m_state != WaitingForResponse)
        return;
    // Changed before any signal goes out, so that a nested call returns at the check above.
    m_state = state;
    m_timer->stop();
    authRef().clearCookie();
    m_buffer.clear();
    // Null, as passed by the two socket handlers, leaves the reason they settled on in place.
    if (!reason.isNull())
        setCloseReason(reason);
    const QPointer<CramTcpServerClientXmlStream> alive(this);
    // The ordinary loss signal goes out before rejected(), and a handler of it may delete the
    // stream.
    streamDisconnected();
    if (alive)
        emit rejected();
}
