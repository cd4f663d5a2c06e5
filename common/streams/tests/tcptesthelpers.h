#pragma once

// Loopback helpers of the TCP stream tests: a raw peer that speaks the
// handshake by hand, and waits that keep the event loop running.

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <functional>

namespace tcptest {

// Generous: the machine running the tests may be loaded.
constexpr int Timeout = 20000;

const QByteArray Cookie = "0f1e2d3c4b5a69788796a5b4c3d2e1f00f1e2d3c4b5a69788796a5b4c3d2e1f0";
const QByteArray ClientChallenge = "c0ffee00c0ffee00c0ffee00c0ffee00c0ffee00c0ffee00c0ffee00c0ffee00";
const QByteArray ServerChallenge = "5e2f5e2f5e2f5e2f5e2f5e2f5e2f5e2f5e2f5e2f5e2f5e2f5e2f5e2f5e2f5e2f";

inline bool waitFor(const std::function<bool()> &condition, int msecs = Timeout)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > msecs)
            return false;
        QTest::qWait(5);
    }
    return true;
}

// The handshake digest worked out apart from the code under test:
// the first 20 bytes of SHA-256(a + b + secret), in hex.
inline QByteArray digest(const QByteArray &a, const QByteArray &b, const QByteArray &secret)
{
    return QCryptographicHash::hash(a + b + secret, QCryptographicHash::Sha256).left(20).toHex();
}

inline QByteArray secret(bool withPort, quint16 port)
{
    return withPort ? Cookie + QByteArray::number(port) : Cookie;
}

// One line with its line feed, or empty when none comes.
inline QByteArray readLine(QTcpSocket *socket, int msecs = Timeout)
{
    if (!waitFor([socket] { return socket->canReadLine(); }, msecs))
        return QByteArray();
    return socket->readLine();
}

inline QByteArray readBytes(QTcpSocket *socket, int count)
{
    waitFor([socket, count] { return socket->bytesAvailable() >= count; });
    return socket->read(count);
}

inline QByteArray frame(const QByteArray &body)
{
    return "<KIV_MESSAGE>" + body + "</KIV_MESSAGE>";
}

// A listening peer that takes one connection and is driven by hand.
class RawServer
{
public:
    RawServer() { server.listen(QHostAddress::LocalHost); }
    quint16 port() const { return server.serverPort(); }

    QTcpSocket *waitForClient()
    {
        if (!waitFor([this] { return server.hasPendingConnections(); }))
            return nullptr;
        return server.nextPendingConnection();
    }

    QTcpServer server;
};

} // namespace tcptest
