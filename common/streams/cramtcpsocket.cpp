#include "cramtcpsocket.h"

#include "cramhandshake_p.h"
#include "tcpauth.h"

#include <QPointer>
#include <QTimer>

using namespace cramhandshake;

namespace {

QByteArray hash(const QByteArray &a, const QByteArray &b, const QByteArray &secret)
{
    return TcpAuth::calculateCramResponse(a, b, secret);
}

} // namespace

CramTcpSocket::CramTcpSocket(QObject *parent)
    : QTcpSocket(parent)
    , m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &CramTcpSocket::handshakeTimedOut);
    connect(this, &QIODevice::readyRead, this, &CramTcpSocket::socketReadyRead);
    connect(this, &QAbstractSocket::connected, this, &CramTcpSocket::startHandshake);
    connect(this, &QAbstractSocket::disconnected, m_timer, &QTimer::stop);
}

CramTcpSocket::~CramTcpSocket() = default;

void CramTcpSocket::setEndpoint(Endpoint endpoint)
{
    m_endpoint = endpoint;
    m_state = endpoint == Client ? ClientWaitingForAnswer : ServerWaitingForChallenge;
    if (endpoint == Server)
        startTimer();
}

CramTcpSocket::Endpoint CramTcpSocket::endpoint() const
{
    return m_endpoint;
}

int CramTcpSocket::handshakeState() const
{
    return m_state;
}

void CramTcpSocket::setSessionCookie(const QByteArray &cookie)
{
    m_sessionCookie = cookie;
}

QByteArray CramTcpSocket::sessionCookie() const
{
    return m_sessionCookie;
}

void CramTcpSocket::setUseSessionCookies(bool use)
{
    m_useSessionCookies = use;
}

bool CramTcpSocket::useSessionCookies() const
{
    return m_useSessionCookies;
}

void CramTcpSocket::setHandshakeTimeout(int msecs)
{
    m_handshakeTimeout = msecs;
    if (m_timer->isActive())
        startTimer();
}

void CramTcpSocket::startTimer()
{
    if (m_handshakeTimeout > 0)
        m_timer->start(m_handshakeTimeout);
    else
        m_timer->stop();
}

void CramTcpSocket::startHandshake()
{
    if (m_endpoint != Client || m_state != ClientWaitingForAnswer)
        return;
    if (m_useSessionCookies && m_sessionCookie.isEmpty()) {
        // An empty cookie would prove nothing.
        fail();
        return;
    }
    m_clientChallenge = makeChallenge();
    if (tracing())
        qDebug("Client: Sending client challenge: %s", m_clientChallenge.constData());
    write(m_clientChallenge + '\n');
    startTimer();
}

void CramTcpSocket::socketReadyRead()
{
    if (m_state == Authenticated)
        return;
    if (m_state == Failed) {
        readAll();
        return;
    }
    const QPointer<CramTcpSocket> alive(this);
    while (alive && m_state != Authenticated && m_state != Failed) {
        if (!canReadLine()) {
            if (bytesAvailable() >= MaxLineLength)
                fail();
            return;
        }
        QByteArray line = readLine(MaxLineLength);
        if (!line.endsWith('\n')) {
            fail();
            return;
        }
        line.chop(1);
        if (m_endpoint == Client) {
            finishCheck(checkServerResponse(line));
        } else if (m_state == ServerWaitingForChallenge) {
            if (!respondToClientChallenge(line))
                return;
        } else {
            finishCheck(checkClientResponse(line));
        }
    }
}

bool CramTcpSocket::checkServerResponse(const QByteArray &line)
{
    const QList<QByteArray> w = line.split(' ');
    const QByteArray response = w.value(0);
    m_serverChallenge = w.value(1);
    const QByteArray expected = hash(m_serverChallenge, m_clientChallenge, m_sessionCookie);
    const bool passed = !m_useSessionCookies || sameResponse(response, expected);
    const bool trace = tracing();
    if (trace) {
        qDebug("Client: Message from server: %s", line.constData());
        qDebug("Client: Received server challenge: %s", m_serverChallenge.constData());
        qDebug("Client: Expecting server response: %s", expected.constData());
        qDebug("Client: Actual server response: %s", response.constData());
        qDebug("Client: %s", passed ? "authenticiation suceeded" : "authentication failed");
    }
    if (passed) {
        const QByteArray answer = hash(m_clientChallenge, m_serverChallenge, m_sessionCookie);
        if (trace)
            qDebug("Client: Sending client response: %s", answer.constData());
        write(answer + '\n');
    }
    return passed;
}

bool CramTcpSocket::respondToClientChallenge(const QByteArray &line)
{
    if (m_useSessionCookies && m_sessionCookie.isEmpty()) {
        fail();
        return false;
    }
    m_clientChallenge = line;
    m_serverChallenge = makeChallenge();
    const QByteArray response = hash(m_serverChallenge, m_clientChallenge, m_sessionCookie);
    if (tracing()) {
        qDebug("Server: Message from client: %s", line.constData());
        qDebug("Server: Received client challenge: %s", m_clientChallenge.constData());
        qDebug("Server: Sending server response: %s", response.constData());
        qDebug("Server: Sending server challenge: %s", m_serverChallenge.constData());
    }
    write(response + ' ' + m_serverChallenge + '\n');
    m_state = ServerWaitingForResponse;
    return true;
}

bool CramTcpSocket::checkClientResponse(const QByteArray &line)
{
    const QByteArray expected = hash(m_clientChallenge, m_serverChallenge, m_sessionCookie);
    const bool passed = !m_useSessionCookies || sameResponse(line, expected);
    if (tracing()) {
        qDebug("Server: Message from client: %s", line.constData());
        qDebug("Server: Expecting client response: %s", expected.constData());
        qDebug("Server: Actual client response: %s", line.constData());
        qDebug("Server: %s", passed ? "authenticiation suceeded" : "authentication failed");
    }
    return passed;
}

void CramTcpSocket::finishCheck(bool passed)
{
    m_sessionCookie.clear();
    if (!passed) {
        fail();
        return;
    }
    m_state = Authenticated;
    m_timer->stop();
    emitAuthenticated();
}

void CramTcpSocket::emitAuthenticated()
{
    disconnect(this, &QIODevice::readyRead, this, &CramTcpSocket::socketReadyRead);
    disconnect(this, &QAbstractSocket::connected, this, &CramTcpSocket::startHandshake);
    emit authenticated();
}

void CramTcpSocket::handshakeTimedOut()
{
    if (m_state != Authenticated && m_state != Failed)
        fail();
}

void CramTcpSocket::fail()
{
    m_state = Failed;
    m_timer->stop();
    m_sessionCookie.clear();
    disconnectFromHost();
}
