/*
 * Runs the cookie handshake of CramTcpSocket and CramTcpServer over loopback TCP. The client opens
 * with a challenge line, the server answers with its digest and a challenge of its own, and the
 * client, once satisfied, replies with its digest. Some tests join two real ends; others play one
 * end by hand on a plain socket and compare the lines with digests made by the shared helpers. The
 * server offers a connection as pending only after the client's digest has been accepted, so
 * hasPendingConnections() is the tests' sign of success on that side.
 */
#include "tcptesthelpers.h"

#include "common/streams/cramtcpserver.h"
#include "common/streams/cramtcpsocket.h"

#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

using namespace tcptest;

class TestCramTcpSocket : public QObject
{
    Q_OBJECT

private slots:
    void pairAuthenticates();
    void clientLinesOnTheWire_data();
    void clientLinesOnTheWire();
    void serverLinesOnTheWire();
    void serverTurnsAway_data();
    void serverTurnsAway();
    void withoutSessionCookies();
    void emptyCookieProvesNothing();
};

void TestCramTcpSocket::pairAuthenticates()
{
    CramTcpServer server;
    server.setSessionCookie(Cookie);
    QVERIFY(server.listen(QHostAddress::LocalHost));
    CramTcpSocket client;
    QCOMPARE(client.endpoint(), CramTcpSocket::Client);
    client.setSessionCookie(Cookie);
    QSignalSpy authenticated(&client, &CramTcpSocket::authenticated);
    client.connectToHost(QHostAddress::LocalHost, server.serverPort());
    QTRY_COMPARE_WITH_TIMEOUT(authenticated.count(), 1, Timeout);
    // The client counts as authenticated as soon as it has checked the server and sent its
    // response. The server still has to read that response, hence a second wait.
    QTRY_VERIFY_WITH_TIMEOUT(server.hasPendingConnections(), Timeout);
    QTcpSocket *accepted = server.nextPendingConnection();
    QVERIFY(accepted);
    // handshakeState() yields an int, and QCOMPARE wants both sides of one type, hence the cast.
    QCOMPARE(client.handshakeState(), int(CramTcpSocket::Authenticated));
    // The cookie is wiped from the socket once the handshake is over; clientLinesOnTheWire()
    // checks the same for a failed one.
    QVERIFY(client.sessionCookie().isEmpty());

    // From here on the sockets carry the user's bytes untouched.
    client.write("ping\n");
    QCOMPARE(readLine(accepted), QByteArray("ping\n"));
    accepted->write("pong\n");
    QCOMPARE(readLine(&client), QByteArray("pong\n"));

    // A handed-out socket deletes itself when its connection ends.
    QPointer<QTcpSocket> guard(accepted);
    client.disconnectFromHost();
    QTRY_VERIFY_WITH_TIMEOUT(guard.isNull(), Timeout);
}

void TestCramTcpSocket::clientLinesOnTheWire_data()
{
    QTest::addColumn<QByteArray>("serverCookie");
    QTest::newRow("same cookie") << Cookie;
    QTest::newRow("another cookie") << QByteArray("another cookie");
}

// The client's lines against digests worked out here; an answer made with
// another cookie gets no response line and the connection is dropped.
void TestCramTcpSocket::clientLinesOnTheWire()
{
    QFETCH(QByteArray, serverCookie);
    const bool same = serverCookie == Cookie;
    RawServer raw;
    CramTcpSocket client;
    client.setSessionCookie(Cookie);
    QSignalSpy authenticated(&client, &CramTcpSocket::authenticated);
    client.connectToHost(QHostAddress::LocalHost, raw.port());
    QTcpSocket *peer = raw.waitForClient();
    QVERIFY(peer);
    const QByteArray line = readLine(peer);
    // The challenge is 64 lowercase hex digits and a newline; the newline is cut off below because
    // the digest covers the challenge alone.
    QVERIFY2(QRegularExpression("^[0-9a-f]{64}\n$").match(QString::fromLatin1(line)).hasMatch(),
             line.constData());
    const QByteArray clientChallenge = line.left(64);
    // The socket-level secret is the cookie alone.
    peer->write(digest(ServerChallenge, clientChallenge, serverCookie) + ' ' + ServerChallenge + '\n');
    if (same) {
        // Each side puts its own challenge first: the server's digest takes server then client,
        // the client's takes client then server. The same cookie therefore gives two different
        // answers.
        QCOMPARE(readLine(peer), digest(clientChallenge, ServerChallenge, Cookie) + '\n');
        QTRY_COMPARE_WITH_TIMEOUT(authenticated.count(), 1, Timeout);
        QCOMPARE(client.handshakeState(), int(CramTcpSocket::Authenticated));
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(peer->state(), QAbstractSocket::UnconnectedState, Timeout);
        // Nothing further was sent before the drop, so a server that fails the check never sees a
        // digest made with the client's cookie.
        QCOMPARE(peer->bytesAvailable(), qint64(0));
        QCOMPARE(authenticated.count(), 0);
        QCOMPARE(client.handshakeState(), int(CramTcpSocket::Failed));
    }
    QVERIFY(client.sessionCookie().isEmpty());
}

void TestCramTcpSocket::serverLinesOnTheWire()
{
    CramTcpServer server;
    server.setSessionCookie(Cookie);
    QVERIFY(server.listen(QHostAddress::LocalHost));
    QTcpSocket peer;
    peer.connectToHost(QHostAddress::LocalHost, server.serverPort());
    // Written before the connection is up; QTcpSocket buffers it and sends it once connected.
    peer.write(ClientChallenge + '\n');
    const QByteArray answer = readLine(&peer);
    // The answer has the form "digest challenge" plus a newline, which is cut off so that it does
    // not end up in the second word.
    const QList<QByteArray> words = answer.chopped(1).split(' ');
    QCOMPARE(words.size(), 2);
    const QByteArray serverChallenge = words.at(1);
    QCOMPARE(serverChallenge.size(), 64);
    QCOMPARE(words.at(0), digest(serverChallenge, ClientChallenge, Cookie));
    // Having answered is not enough: the client has proved nothing yet, so the connection must not
    // be offered.
    QVERIFY(!server.hasPendingConnections());

    // Bytes that come with the response wait in the socket for its user.
    peer.write(digest(ClientChallenge, serverChallenge, Cookie) + "\npayload\n");
    QTRY_VERIFY_WITH_TIMEOUT(server.hasPendingConnections(), Timeout);
    QTcpSocket *accepted = server.nextPendingConnection();
    // The payload arrived in the same write as the response, so the server must stop reading at
    // the response's newline. Anything it read beyond that would be lost to the user.
    QCOMPARE(readLine(accepted), QByteArray("payload\n"));
}

// Travels through the data table as int, which QVariant stores without any metatype declaration.
enum Misbehaviour { WrongResponse, Oversized, SwappedResponse };

void TestCramTcpSocket::serverTurnsAway_data()
{
    QTest::addColumn<int>("misbehaviour");
    QTest::newRow("wrong response") << int(WrongResponse);
    QTest::newRow("challenges swapped") << int(SwappedResponse);
    QTest::newRow("oversized line") << int(Oversized);
}

void TestCramTcpSocket::serverTurnsAway()
{
    QFETCH(int, misbehaviour);
    CramTcpServer server;
    server.setSessionCookie(Cookie);
    QVERIFY(server.listen(QHostAddress::LocalHost));
    QTcpSocket peer;
    peer.connectToHost(QHostAddress::LocalHost, server.serverPort());
    QVERIFY(peer.waitForConnected(Timeout));
    if (misbehaviour == Oversized) {
        // There is no newline in it, so the server has to give up on length alone instead of
        // waiting for the line to end.
        peer.write(QByteArray(CramTcpSocket::MaxLineLength + 10, 'x'));
    } else {
        peer.write(ClientChallenge + '\n');
        // value(1) gives an empty array if the answer has no second word, where at(1) would
        // assert.
        const QByteArray serverChallenge = readLine(&peer).chopped(1).split(' ').value(1);
        // The forty zeros form a complete line, shorter than the 64-character challenge accepted
        // before, so it is refused for its content. The swapped digest is the very word the server
        // has just sent, so this row shows that echoing the server's proof back does not pass as
        // the client's.
        if (misbehaviour == WrongResponse)
            peer.write(QByteArray(40, '0') + '\n');
        else
            peer.write(digest(serverChallenge, ClientChallenge, Cookie) + '\n');
    }
    QTRY_COMPARE_WITH_TIMEOUT(peer.state(), QAbstractSocket::UnconnectedState, Timeout);
    QVERIFY(!server.hasPendingConnections());
    // Nothing of the connection is left.
    QTRY_COMPARE_WITH_TIMEOUT(server.findChildren<CramTcpSocket *>().size(), 0, Timeout);
}

void TestCramTcpSocket::withoutSessionCookies()
{
    CramTcpServer server;
    server.setUseSessionCookies(false);
    QVERIFY(!server.useSessionCookies());
    QVERIFY(server.listen(QHostAddress::LocalHost));
    CramTcpSocket client;
    client.setUseSessionCookies(false);
    // The server is given no cookie and the client a different one. The handshake still completes,
    // since both ends have cookies switched off.
    client.setSessionCookie("not the server's");
    QSignalSpy authenticated(&client, &CramTcpSocket::authenticated);
    client.connectToHost(QHostAddress::LocalHost, server.serverPort());
    QTRY_COMPARE_WITH_TIMEOUT(authenticated.count(), 1, Timeout);
    QTRY_VERIFY_WITH_TIMEOUT(server.hasPendingConnections(), Timeout);
}

void TestCramTcpSocket::emptyCookieProvesNothing()
{
    // Neither end is given a cookie, so their digests would agree with each other. The handshake
    // has to fail all the same, because matching on a missing secret shows nothing about the peer.
    CramTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    CramTcpSocket client;
    QSignalSpy authenticated(&client, &CramTcpSocket::authenticated);
    client.connectToHost(QHostAddress::LocalHost, server.serverPort());
    QTRY_COMPARE_WITH_TIMEOUT(client.state(), QAbstractSocket::UnconnectedState, Timeout);
    QCOMPARE(client.handshakeState(), int(CramTcpSocket::Failed));
    QCOMPARE(authenticated.count(), 0);
    QVERIFY(!server.hasPendingConnections());
}

QTEST_GUILESS_MAIN(TestCramTcpSocket)
#include "tst_cramtcpsocket.moc"
