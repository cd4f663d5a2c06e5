/*
 * Tests the TCP message streams over real loopback sockets, from the cookie handshake to the
 * closing of a connection. In the wire tests one side is a plain socket that writes and reads the
 * protocol by hand, so that each line can be compared with digests computed by the test helpers.
 * Other tests join a real client to a real server. In the handshake the client sends a challenge,
 * the server answers with a digest and its own challenge, and the client replies with a digest;
 * framed messages follow. Signal spies are set up before the event they watch, and short waits at
 * the end catch a loss that is reported twice.
 */
#include "tcptesthelpers.h"

#include "common/streams/cramtcpclientxmlstream.h"
#include "common/streams/cramtcpserverclientxmlstream.h"
#include "common/streams/logger.h"
#include "common/streams/tcpclientxmlstream.h"
#include "common/streams/tcpserverclientxmlstream.h"
#include "common/streams/tcpxmlstreamserver.h"
#include "common/utils/singleton.h"
#include "common/utils/suiteenv.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

#include <memory>
#include <vector>

using namespace tcptest;

namespace {

using ClientPtr = std::unique_ptr<TcpClientXmlStream>;

// The default cookie is the one the helpers share, so two sides built without naming a cookie
// agree.
TcpAuth authWith(TcpAuth::Mode mode, const QByteArray &cookie = Cookie)
{
    TcpAuth auth(mode);
    auth.setCookie(QString::fromLatin1(cookie));
    return auth;
}

// create() hands back a bare pointer; the unique_ptr takes it over, so a test that returns early
// still destroys its stream.
ClientPtr makeClient(TcpAuth::Mode mode, const QByteArray &cookie = Cookie)
{
    return ClientPtr(TcpClientXmlStream::create(authWith(mode, cookie), "client"));
}

// A lost connection is reported by one of two signals: disconnectedEarly if the handshake was not
// completed, disconnected after it. Adding both counts lets a test demand exactly one report,
// whichever signal carries it.
int endReports(const QSignalSpy &disconnected, const QSignalSpy &early)
{
    return disconnected.count() + early.count();
}

// A listening server that greets every client it admits: the serving side
// speaks first, and only then does a client stream open.
class WelcomingServer : public TcpXmlStreamServer
{
public:
    explicit WelcomingServer(const TcpAuth &auth)
        : TcpXmlStreamServer("server")
    {
        setAuth(auth);
        setAcceptConnections(true);
        // Port 0 lets the system choose a free port, which the tests read back through
        // serverPort(). The authentication and the permission to accept are set before this, so
        // they hold for the first client.
        listen(0);
        // connectClient waits for this greeting. It goes out only once the server has accepted the
        // client's response, so its arrival proves the whole handshake.
        connect(this, &XmlStreamServer::connectionEstablished, this,
                [this](int id) { sendMessage(id, "<welcome/>"); });
    }
};

// Connects the client and returns the first message it receives, or a null
// string when none comes.
QString connectClient(TcpClientXmlStream *client, TcpXmlStreamServer &server)
{
    // The spy is attached before connecting, so a greeting that comes quickly is still recorded.
    QSignalSpy received(client, &XmlStream::receiveMessage);
    client->connectToHost(QHostAddress(QHostAddress::LocalHost), quint16(server.serverPort()));
    if (!waitFor([&received] { return !received.isEmpty(); }))
        return QString();
    return received.at(0).at(0).toString();
}

// Every message the program logs while it lives.
class MessageCapture
{
public:
    MessageCapture()
    {
        // The list is static and outlives each capture, so it is emptied here. Since captures
        // share it, only one should live at a time.
        s_messages.clear();
        m_previous = qInstallMessageHandler(handler);
    }
    // Puts back the handler that was active before, which Qt Test needs for its own message
    // checks.
    ~MessageCapture() { qInstallMessageHandler(m_previous); }
    const QStringList &messages() const { return s_messages; }

private:
    // Qt takes a plain function as message handler, without an object, which is why both this and
    // the list are static. The text is only stored and not passed on to the previous handler.
    static void handler(QtMsgType, const QMessageLogContext &, const QString &text)
    {
        s_messages << text;
    }
    static QStringList s_messages;
    QtMessageHandler m_previous;
};
QStringList MessageCapture::s_messages;

} // namespace

class TestTcpXmlStream : public QObject
{
    Q_OBJECT

private slots:
    void clientHandshakeOnTheWire_data();
    void clientHandshakeOnTheWire();
    void serverHandshakeOnTheWire_data();
    void serverHandshakeOnTheWire();
    void serverRejects_data();
    void serverRejects();
    void clientRejects_data();
    void clientRejects();
    void offModeComparesNothing();
    void refusedConnection();
    void hostNotFound();
    void reconnectStartsClean();
    void closedByPeer();
    void endToEnd();
    void destroyingHealthyStreamClosesOrderly();
    void emptyCookieRefused();
    void tlsPskRefused();
    void closedServerDropsConnections();
    void burstOfConnectionsQueued();
    void cookieNeverLogged();
    void remoteLoggingReachesServer();

private:
    // Declared outside the private slots, because Qt Test would otherwise treat it as a test
    // function; it also takes an argument that no test run could supply.
    void checkServerStillServes(TcpXmlStreamServer &server);
};

void TestTcpXmlStream::clientHandshakeOnTheWire_data()
{
    QTest::addColumn<bool>("withPort");
    QTest::addColumn<QString>("clientType");
    QTest::addColumn<QString>("hostName");
    // This is what follows the 64 digits of the challenge: the host, then the client type. Since
    // the words are told apart by position, a dash holds the host's place when only the type is
    // known.
    QTest::addColumn<QByteArray>("lineTail");
    QTest::newRow("cram, type and host") << false << "viewer" << "node1" << QByteArray(" node1 viewer");
    QTest::newRow("cram-port, type without host") << true << "viewer" << "" << QByteArray(" - viewer");
    QTest::newRow("cram-port, host only") << true << "" << "node1" << QByteArray(" node1");
    QTest::newRow("cram, challenge only") << false << "" << "" << QByteArray();
}

// The client's lines, byte for byte, against digests worked out here; the
// answer line and the first frame come in one write.
void TestTcpXmlStream::clientHandshakeOnTheWire()
{
    QFETCH(bool, withPort);
    QFETCH(QString, clientType);
    QFETCH(QString, hostName);
    QFETCH(QByteArray, lineTail);

    RawServer raw;
    ClientPtr client = makeClient(withPort ? TcpAuth::CramPort : TcpAuth::Cram);
    client->setClientType(clientType);
    client->setLocalHostName(hostName);
    QSignalSpy socketConnected(client.get(), &TcpClientXmlStream::socketConnected);
    QSignalSpy connected(client.get(), &XmlStream::connected);
    QSignalSpy received(client.get(), &XmlStream::receiveMessage);
    // A true result only says that the attempt has begun; the handshake goes on while the waits
    // below run the event loop.
    QVERIFY(client->connectToHost(QHostAddress(QHostAddress::LocalHost), raw.port()));
    QTcpSocket *peer = raw.waitForClient();
    QVERIFY(peer);

    const QByteArray challengeLine = readLine(peer);
    // The tail is escaped so that it is matched literally, and the anchors leave no room for extra
    // words.
    QVERIFY2(QRegularExpression("^[0-9a-f]{64}" + QRegularExpression::escape(QString::fromLatin1(lineTail))
                                + "\n$")
                 .match(QString::fromLatin1(challengeLine))
                 .hasMatch(),
             challengeLine.constData());
    QCOMPARE(socketConnected.count(), 1);
    // The socket is up but the server has proved nothing yet, so the stream must not call itself
    // connected.
    QCOMPARE(connected.count(), 0);
    // Until the server names itself, the socket's peer name stands.
    QCOMPARE(client->peerName(), QString("127.0.0.1"));

    const QByteArray clientChallenge = challengeLine.left(64);
    // The port in the key is the one the server listens on, which both ends know; the client's own
    // port plays no part.
    const QByteArray key = secret(withPort, raw.port());
    // The server hashes its own challenge first and the client's second. The client's response,
    // checked below, uses the reverse order, so neither digest can serve as the other. The frame
    // follows in the same write, so the client must keep the bytes after the line feed for its
    // message parser.
    peer->write(digest(ServerChallenge, clientChallenge, key) + ' ' + ServerChallenge + " rawhost\n"
                + frame("<hello/>"));
    QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, Timeout);
    QCOMPARE(received.at(0).at(0).toString(), QString("<hello/>"));
    QCOMPARE(connected.count(), 1);
    // The third word of the answer replaces the address that stood in as the peer's name.
    QCOMPARE(client->peerName(), QString("rawhost"));
    QCOMPARE(readLine(peer), digest(clientChallenge, ServerChallenge, key) + '\n');

    client->sendMessage("<reply/>");
    const QByteArray expected = frame("<reply/>");
    QCOMPARE(readBytes(peer, expected.size()), expected);
}

void TestTcpXmlStream::serverHandshakeOnTheWire_data()
{
    QTest::addColumn<bool>("withPort");
    QTest::addColumn<QString>("serverName");
    QTest::addColumn<QByteArray>("lineTail");
    QTest::addColumn<QString>("peerName");
    QTest::addColumn<QString>("clientType");
    QTest::newRow("cram-port, named") << true << "srvhost" << QByteArray(" node1 viewer") << "node1"
                                      << "viewer";
    QTest::newRow("cram, dash for the host") << false << "srvhost" << QByteArray(" - treeserver") << ""
                                             << "treeserver";
    QTest::newRow("challenge only, unnamed server") << true << "" << QByteArray() << "" << "";
    // Only the second and third words are taken, as host and type; whatever follows them must not
    // break the handshake.
    QTest::newRow("extra words ignored") << true << "s" << QByteArray(" h t more") << "h" << "t";
}

void TestTcpXmlStream::serverHandshakeOnTheWire()
{
    QFETCH(bool, withPort);
    QFETCH(QString, serverName);
    QFETCH(QByteArray, lineTail);
    QFETCH(QString, peerName);
    QFETCH(QString, clientType);

    TcpXmlStreamServer server("server");
    server.setAuth(authWith(withPort ? TcpAuth::CramPort : TcpAuth::Cram));
    server.setLocalHostName(serverName);
    server.setAcceptConnections(true);
    QVERIFY(server.listen(0));
    QSignalSpy established(&server, &XmlStreamServer::connectionEstablished);
    QSignalSpy received(&server, &XmlStreamServer::receiveMessage);

    QTcpSocket peer;
    peer.connectToHost(QHostAddress::LocalHost, quint16(server.serverPort()));
    // The socket holds this back until the connection is up, so there is no need to wait for that
    // first.
    peer.write(ClientChallenge + lineTail + '\n');
    const QByteArray answer = readLine(&peer);
    QVERIFY(answer.endsWith('\n'));
    // Without its line feed the answer splits into the digest, the server's challenge and, if the
    // server has a name, that name.
    const QList<QByteArray> words = answer.chopped(1).split(' ');
    QCOMPARE(words.size(), serverName.isEmpty() ? 2 : 3);
    const QByteArray serverChallenge = words.at(1);
    QVERIFY(QRegularExpression("^[0-9a-f]{64}$").match(QString::fromLatin1(serverChallenge)).hasMatch());
    const QByteArray key = secret(withPort, quint16(server.serverPort()));
    QCOMPARE(words.at(0), digest(serverChallenge, ClientChallenge, key));
    if (!serverName.isEmpty())
        QCOMPARE(QString::fromLatin1(words.at(2)), serverName);
    // The server has shown its proof but has not seen the client's, so no client is announced yet.
    QCOMPARE(established.count(), 0);

    // The response and the first frame in one write: both are taken.
    peer.write(digest(ClientChallenge, serverChallenge, key) + '\n' + frame("<first/>"));
    QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, Timeout);
    QCOMPARE(established.count(), 1);
    // Ids count from 0, so the first admitted client is found under 0 in all the calls below.
    QCOMPARE(established.at(0).at(0).toInt(), 0);
    QCOMPARE(received.at(0).at(0).toInt(), 0);
    QCOMPARE(received.at(0).at(1).toString(), QString("<first/>"));
    QCOMPARE(server.getClientType(0), clientType);
    QCOMPARE(server.getHostName(0), peerName);
    QVERIFY(server.getAddressOf(0).isEqual(QHostAddress(QHostAddress::LocalHost)));
    // The server wraps the socket stream in an object of its own, so the stream is taken out of
    // that and cast; a null result would mean another kind of stream.
    auto *stream = qobject_cast<TcpServerClientXmlStream *>(server.stream(0)->stream());
    QVERIFY(stream);
    // The stream forgets the cookie once it is done with it; the server
    // keeps it for the next client.
    QVERIFY(stream->auth().cookie().isEmpty());
    QCOMPARE(server.auth().cookie(), Cookie);

    server.sendMessage(0, "<to-client/>");
    const QByteArray expected = frame("<to-client/>");
    QCOMPARE(readBytes(&peer, expected.size()), expected);
}

// What a raw client does after its first bytes.
enum ClientAction { NoAction, WrongResponse, ResponseForOtherPort, SwappedResponse, Vanish };

// The column answered says whether the server gets as far as its answer line before it gives up.
// The test reads that line first where it is due, both to learn the server's challenge and to be
// sure which step the failure hits.
void TestTcpXmlStream::serverRejects_data()
{
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<int>("action");
    QTest::addColumn<bool>("answered");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<int>("timeout");
    const QString bad = TcpServerClientXmlStream::CloseReasonServerBadClientResponse;
    const QString junk = TcpServerClientXmlStream::CloseReasonServerJunkFromClient;
    const QByteArray line = ClientChallenge + " node1 viewer\n";
    // Only the silent client meets the time-out; the others must not, however
    // slowly a loaded machine runs the test.
    QTest::newRow("wrong response") << line << int(WrongResponse) << true << bad << Timeout;
    QTest::newRow("response for another port")
        << line << int(ResponseForOtherPort) << true << bad << Timeout;
    QTest::newRow("challenges swapped") << line << int(SwappedResponse) << true << bad << Timeout;
    // The frame arrives with the challenge, before the client can have seen the server's
    // challenge, so it cannot be a proper response.
    QTest::newRow("junk after the challenge")
        << QByteArray(line + frame("<early/>")) << int(NoAction) << true << junk << Timeout;
    // The length is given because the data contains a zero byte. The five bytes before the line
    // feed are taken as a challenge line and answered; the single byte after it is the junk that
    // ends the connection.
    QTest::newRow("garbage bytes") << QByteArray("\x01\xfe\xff\x00\x02\n\x7f", 7) << int(NoAction) << true
                                   << junk << Timeout;
    QTest::newRow("oversized line")
        << QByteArray(5000, 'x') << int(NoAction) << false
        << CramTcpServerClientXmlStream::CloseReasonServerOversizedLine << Timeout;
    // A line feed at the end must not rescue the line: its length alone is enough for the refusal.
    QTest::newRow("oversized line with its line feed")
        << QByteArray(QByteArray(5000, 'x') + '\n') << int(NoAction) << false
        << CramTcpServerClientXmlStream::CloseReasonServerOversizedLine << Timeout;
    // The challenge is cut off without a line feed, so the server is still waiting for the rest
    // when the peer goes, and has answered nothing.
    QTest::newRow("truncated, then gone") << ClientChallenge.left(20) << int(Vanish) << false
                                          << TcpXmlStream::CloseReasonRemoteHostClosed << Timeout;
    QTest::newRow("gone after the challenge")
        << line << int(Vanish) << true << TcpXmlStream::CloseReasonRemoteHostClosed << Timeout;
    QTest::newRow("silent") << QByteArray() << int(NoAction) << false
                            << CramTcpServerClientXmlStream::CloseReasonServerTimedOut << 500;
    QTest::newRow("silent after the challenge")
        << line << int(NoAction) << true << CramTcpServerClientXmlStream::CloseReasonServerTimedOut
        << 500;
}

// Every failed client is turned away with its reason, its stream and socket
// go, and the server goes on serving.
void TestTcpXmlStream::serverRejects()
{
    QFETCH(QByteArray, first);
    QFETCH(int, action);
    QFETCH(bool, answered);
    QFETCH(QString, reason);
    QFETCH(int, timeout);

    TcpXmlStreamServer server("server");
    server.setAuth(authWith(TcpAuth::CramPort));
    server.setAcceptConnections(true);
    // Set before listening, so that it already holds for the first connection.
    server.setHandshakeTimeout(timeout);
    QVERIFY(server.listen(0));
    const quint16 port = quint16(server.serverPort());
    QSignalSpy established(&server, &XmlStreamServer::connectionEstablished);
    QSignalSpy closed(&server, &XmlStreamServer::connectionClosed);

    QTcpSocket peer;
    peer.connectToHost(QHostAddress::LocalHost, port);
    QVERIFY(peer.waitForConnected(Timeout));
    if (!first.isEmpty())
        peer.write(first);
    QByteArray serverChallenge;
    if (answered) {
        const QByteArray answer = readLine(&peer);
        QVERIFY2(!answer.isEmpty(), "the answer line was not sent");
        // The second word is the server's challenge; trimming removes the line feed in case no
        // name follows. If the word is missing, value() gives an empty array instead of stopping
        // the program.
        serverChallenge = answer.split(' ').value(1).trimmed();
    }
    switch (action) {
    case WrongResponse:
        // As long as a real digest, so the refusal comes from the comparison and not from the
        // length.
        peer.write(QByteArray(40, '0') + '\n');
        break;
    case ResponseForOtherPort:
        // A correct proof for a server on the next port must not be accepted here; this is what
        // mixing the port into the secret achieves.
        peer.write(digest(ClientChallenge, serverChallenge, secret(true, quint16(port + 1))) + '\n');
        break;
    case SwappedResponse:
        // This order gives exactly the digest the server has just sent, so the row checks that a
        // client cannot pass by sending the server's own proof back.
        peer.write(digest(serverChallenge, ClientChallenge, secret(true, port)) + '\n');
        break;
    case Vanish:
        // abort() drops the socket at once, so the server meets a closed connection in the middle
        // of the handshake.
        peer.abort();
        break;
    default:
        break;
    }

    QTRY_COMPARE_WITH_TIMEOUT(closed.count(), 1, Timeout);
    // The id is -1 because the client was never admitted. The arguments that follow are its type,
    // the reason, and whether it took leave in an orderly way.
    QCOMPARE(closed.at(0).at(0).toInt(), -1);
    QCOMPARE(closed.at(0).at(2).toString(), reason);
    QCOMPARE(closed.at(0).at(3).toBool(), false);
    QCOMPARE(established.count(), 0);
    QCOMPARE(server.clientCount(), 0);
    // Nothing is kept of the failed client, and its connection is dropped.
    QTRY_COMPARE_WITH_TIMEOUT(server.findChildren<TcpServerClientXmlStream *>().size(), 0, Timeout);
    // A peer that aborted is already unconnected, so the check would prove nothing for it.
    if (action != Vanish)
        QTRY_COMPARE_WITH_TIMEOUT(peer.state(), QAbstractSocket::UnconnectedState, Timeout);
    // Gives a second report of the same failure time to appear before the count is checked again.
    QTest::qWait(50);
    QCOMPARE(closed.count(), 1);

    checkServerStillServes(server);
}

void TestTcpXmlStream::checkServerStillServes(TcpXmlStreamServer &server)
{
    // Run on a server that has just turned a client away, this takes a new client through the
    // handshake and passes one message each way.
    QSignalSpy received(&server, &XmlStreamServer::receiveMessage);
    connect(&server, &XmlStreamServer::connectionEstablished, &server,
            [&server](int id) { server.sendMessage(id, "<welcome/>"); });
    // The mode is taken from the server, so this works whatever mode the calling test chose.
    ClientPtr client = makeClient(server.auth().mode());
    QCOMPARE(connectClient(client.get(), server), QString("<welcome/>"));
    client->sendMessage("<still-here/>");
    QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, Timeout);
    QCOMPARE(received.at(0).at(1).toString(), QString("<still-here/>"));
    // The greeting is taken off again, so the server is handed back without it.
    disconnect(&server, &XmlStreamServer::connectionEstablished, &server, nullptr);
}

// Plain enumerators share the scope of the file with those of ClientAction, so the names in the
// two enums must differ, as Vanishes does from Vanish.
enum ServerAction { WrongAnswer, AnswerForOtherPort, Silence, Oversized, Vanishes };

void TestTcpXmlStream::clientRejects_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<int>("timeout");
    const QString bad = CramTcpClientXmlStream::CloseReasonClientBadServerResponse;
    QTest::newRow("wrong answer") << int(WrongAnswer) << bad << Timeout;
    QTest::newRow("answer for another port") << int(AnswerForOtherPort) << bad << Timeout;
    QTest::newRow("silent server")
        << int(Silence) << CramTcpClientXmlStream::CloseReasonClientTimedOut << 500;
    QTest::newRow("oversized line")
        << int(Oversized) << CramTcpClientXmlStream::CloseReasonClientOversizedLine << Timeout;
    QTest::newRow("server vanishes")
        << int(Vanishes) << TcpXmlStream::CloseReasonRemoteHostClosed << Timeout;
}

// A client that cannot trust its server says why, reports the loss once and
// sends no response line.
void TestTcpXmlStream::clientRejects()
{
    QFETCH(int, action);
    QFETCH(QString, reason);
    QFETCH(int, timeout);

    RawServer raw;
    ClientPtr client = makeClient(TcpAuth::CramPort);
    // Has to come before connecting so that it covers this handshake. Only the silent server
    // relies on it; the other rows keep the long limit so that their own reason is the one
    // reported.
    client->setHandshakeTimeout(timeout);
    QSignalSpy disconnected(client.get(), &XmlStream::disconnected);
    QSignalSpy early(client.get(), &XmlStream::disconnectedEarly);
    QSignalSpy connected(client.get(), &XmlStream::connected);
    client->connectToHost(QHostAddress(QHostAddress::LocalHost), raw.port());
    QTcpSocket *peer = raw.waitForClient();
    QVERIFY(peer);
    // Once the challenge has been read, the client is known to be waiting for the answer, which is
    // the state each action is meant to hit.
    const QByteArray clientChallenge = readLine(peer).left(64);
    QCOMPARE(clientChallenge.size(), 64);
    switch (action) {
    case WrongAnswer:
        // The line has the right shape, with 40 digits and a real challenge; only the digest is
        // wrong.
        peer->write(QByteArray(40, 'f') + ' ' + ServerChallenge + '\n');
        break;
    case AnswerForOtherPort:
        // The digest would be right for a server on the next port, so a client that left the port
        // out of its check would not notice.
        peer->write(digest(ServerChallenge, clientChallenge, secret(true, quint16(raw.port() + 1))) + ' '
                    + ServerChallenge + '\n');
        break;
    case Oversized:
        // There is no line feed, so the client has to give up on the length alone instead of
        // collecting bytes until one comes.
        peer->write(QByteArray(5000, 'y'));
        break;
    case Vanishes:
        peer->abort();
        break;
    default:
        break;
    }

    QTRY_COMPARE_WITH_TIMEOUT(endReports(disconnected, early), 1, Timeout);
    // The handshake was never completed, so the loss has to come through disconnectedEarly.
    QCOMPARE(early.count(), 1);
    QCOMPARE(client->closeReason(), reason);
    QCOMPARE(connected.count(), 0);
    QVERIFY(!client->isOpen());
    if (action != Vanishes) {
        // The client drops the connection without a response line.
        QTRY_COMPARE_WITH_TIMEOUT(peer->state(), QAbstractSocket::UnconnectedState, Timeout);
        // The challenge was read above and received bytes stay readable after a disconnect, so
        // zero here means the client sent nothing more.
        QCOMPARE(peer->bytesAvailable(), qint64(0));
    }
    QTest::qWait(50);
    QCOMPARE(endReports(disconnected, early), 1);
}

void TestTcpXmlStream::offModeComparesNothing()
{
    // Server side: a wrong response is taken.
    TcpXmlStreamServer server("server");
    // Choosing this mode by name logs a warning, which would clutter the output and is itself
    // expected here.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("switched off"));
    server.setAuth(TcpAuth(TcpAuth::modeFromString("off")));
    server.setAcceptConnections(true);
    QVERIFY(server.listen(0));
    QSignalSpy established(&server, &XmlStreamServer::connectionEstablished);
    QTcpSocket peer;
    peer.connectToHost(QHostAddress::LocalHost, quint16(server.serverPort()));
    peer.write(ClientChallenge + '\n');
    QVERIFY(!readLine(&peer).isEmpty());
    peer.write("not-a-digest\n");
    QTRY_COMPARE_WITH_TIMEOUT(established.count(), 1, Timeout);

    // Client side: a wrong answer is taken, and the response line still goes.
    RawServer raw;
    // With the checks off an empty cookie is accepted, whereas in cram mode the client refuses to
    // connect without one.
    ClientPtr client = makeClient(TcpAuth::Off, QByteArray());
    QSignalSpy received(client.get(), &XmlStream::receiveMessage);
    client->connectToHost(QHostAddress(QHostAddress::LocalHost), raw.port());
    QTcpSocket *rawPeer = raw.waitForClient();
    QVERIFY(rawPeer);
    QVERIFY(!readLine(rawPeer).isEmpty());
    // The line still has a digest word and a challenge, because the client needs the challenge for
    // its own response; only the value of the digest is ignored.
    rawPeer->write("wrong " + ServerChallenge + '\n' + frame("<hi/>"));
    QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, Timeout);
    // The response is still 40 hex digits and a line feed, although nothing here compares it.
    QCOMPARE(readLine(rawPeer).size(), 41);
}

void TestTcpXmlStream::refusedConnection()
{
    quint16 port;
    {
        // The probe finds a free port and closes as it leaves the block, so nothing listens there
        // when the client tries it.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        port = probe.serverPort();
    }
    ClientPtr client = makeClient(TcpAuth::CramPort);
    QSignalSpy disconnected(client.get(), &XmlStream::disconnected);
    QSignalSpy early(client.get(), &XmlStream::disconnectedEarly);
    client->connectToHost(QHostAddress(QHostAddress::LocalHost), port);
    QTRY_COMPARE_WITH_TIMEOUT(endReports(disconnected, early), 1, Timeout);
    QCOMPARE(client->closeReason(), QString("the server refused the connection"));
    // The socket signals both an error and a disconnect: reported once.
    QTest::qWait(100);
    QCOMPARE(endReports(disconnected, early), 1);
    QCOMPARE(early.count(), 1);
    // A new attempt reports its own loss.
    client->connectToHost(QHostAddress(QHostAddress::LocalHost), port);
    // The total goes from 1 to 2, so whatever holds back duplicate reports must be reset by each
    // new attempt.
    QTRY_COMPARE_WITH_TIMEOUT(endReports(disconnected, early), 2, Timeout);
}

// A client given up on in the middle of a frame connects elsewhere: the
// piece of the old frame is not glued to the new connection's first message.
void TestTcpXmlStream::reconnectStartsClean()
{
    ClientPtr client = makeClient(TcpAuth::Cram);
    QStringList got;
    connect(client.get(), &XmlStream::receiveMessage, [&got](const QString &m) { got << m; });
    // Plays the server's half of the handshake and sends the given bytes straight after the answer
    // line. It returns false if no client arrives. In cram mode the cookie alone is the key, so no
    // port is needed.
    const auto serve = [&client](RawServer &raw, const QByteArray &after) {
        client->connectToHost(QHostAddress(QHostAddress::LocalHost), raw.port());
        QTcpSocket *peer = raw.waitForClient();
        if (!peer)
            return false;
        const QByteArray clientChallenge = readLine(peer).left(64);
        peer->write(digest(ServerChallenge, clientChallenge, Cookie) + ' ' + ServerChallenge + '\n'
                    + after);
        return true;
    };

    RawServer first;
    // One whole frame shows that the handshake succeeded; the second is cut inside an attribute
    // value, which leaves the client's parser in the middle of a tag.
    QVERIFY(serve(first, frame("<one/>") + "<KIV_MESSAGE><cut attr=\""));
    QTRY_COMPARE_WITH_TIMEOUT(got, QStringList{"<one/>"}, Timeout);
    // Let the piece arrive before the client gives up on this server.
    QTest::qWait(100);
    // The client drops the socket itself and is then used again, so buffered bytes and parser
    // state must be cleared for the next connection.
    client->abort();

    RawServer second;
    QVERIFY(serve(second, frame("<two/>")));
    // The wait looks only at the number of messages, so if the second one is garbled, the
    // comparison below shows its text.
    QTRY_COMPARE_WITH_TIMEOUT(got.size(), 2, Timeout);
    QCOMPARE(got, (QStringList{"<one/>", "<two/>"}));
}

void TestTcpXmlStream::hostNotFound()
{
    ClientPtr client = makeClient(TcpAuth::CramPort);
    QSignalSpy early(client.get(), &XmlStream::disconnectedEarly);
    // Names under .invalid are reserved and never resolve. The wait is far longer than elsewhere
    // because a slow resolver may take its time to give up.
    client->connectToHost(QString("no-such-host.invalid"), 9);
    QTRY_COMPARE_WITH_TIMEOUT(early.count(), 1, 60000);
    QCOMPARE(client->closeReason(), QString("the host name / address was not found"));
}

// A peer that drops the connection after the handshake.
void TestTcpXmlStream::closedByPeer()
{
    RawServer raw;
    ClientPtr client = makeClient(TcpAuth::Cram);
    QSignalSpy disconnected(client.get(), &XmlStream::disconnected);
    QSignalSpy early(client.get(), &XmlStream::disconnectedEarly);
    QSignalSpy received(client.get(), &XmlStream::receiveMessage);
    client->connectToHost(QHostAddress(QHostAddress::LocalHost), raw.port());
    QTcpSocket *peer = raw.waitForClient();
    QVERIFY(peer);
    const QByteArray clientChallenge = readLine(peer).left(64);
    peer->write(digest(ServerChallenge, clientChallenge, Cookie) + ' ' + ServerChallenge + '\n'
                + frame("<hello/>"));
    // The message proves that the client has finished its handshake, so the loss that follows must
    // be reported by disconnected and not by disconnectedEarly.
    QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, Timeout);
    QVERIFY(client->isOpen());
    peer->close();
    QTRY_COMPARE_WITH_TIMEOUT(endReports(disconnected, early), 1, Timeout);
    QCOMPARE(disconnected.count(), 1);
    QCOMPARE(client->closeReason(), QString("remote host closed the connection"));
    QVERIFY(!client->isOpen());
    QTest::qWait(100);
    QCOMPARE(endReports(disconnected, early), 1);
}

// Two streams over loopback: names, types, both directions, credit, and an
// orderly close whose reason reaches the server.
void TestTcpXmlStream::endToEnd()
{
    // Both ends are built from this one object, so they share a freshly made cookie instead of the
    // one in the helpers.
    TcpAuth auth(TcpAuth::CramPort);
    auth.setCookie(auth.makeTcpCookie());
    WelcomingServer server(auth);
    server.setLocalHostName("there");
    // The quantum is the credit a client gets for messages that are subject to a quota; the
    // figures below depend on it.
    server.setQuantum(1000);
    QSignalSpy received(&server, &XmlStreamServer::receiveMessage);
    QSignalSpy closed(&server, &XmlStreamServer::connectionClosed);

    ClientPtr client(TcpClientXmlStream::create(auth, "client"));
    client->setClientType("viewer");
    client->setLocalHostName("here");
    // Watches for the grant of credit, which must come exactly once.
    QSignalSpy replenished(client.get(), &XmlStream::quotaReplenished);
    QCOMPARE(connectClient(client.get(), server), QString("<welcome/>"));
    QCOMPARE(client->peerName(), QString("there"));
    QCOMPARE(server.getHostName(0), QString("here"));
    QCOMPARE(server.getClientType(0), QString("viewer"));
    QCOMPARE(server.getClients("viewer"), QList<int>{0});
    QVERIFY(client->ignoresProxy());
    QCOMPARE(client->localAddress(), QHostAddress(QHostAddress::LocalHost));

    // No credit yet: the message waits until the server grants its quantum.
    client->sendQuotaLimitedMessage("<limited/>", true);
    // The message is held in the client's queue and has not been lost or sent.
    QVERIFY(client->hasQueuedMessages());
    QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, Timeout);
    QCOMPARE(received.at(0).at(1).toString(), QString("<limited/>"));
    QCOMPARE(replenished.count(), 1);
    // The server granted 1000 and the message has 10 characters, so 990 are left: the text is
    // charged, without the frame around it.
    QCOMPARE(client->quota(), 1000 - 10);

    // The reason is sent along with the close, so it has to be set first.
    client->setCloseReason("done");
    client->close();
    QVERIFY(!client->isOpen());
    QTRY_COMPARE_WITH_TIMEOUT(closed.count(), 1, Timeout);
    QCOMPARE(closed.at(0).at(0).toInt(), 0);
    QCOMPARE(closed.at(0).at(1).toString(), QString("viewer"));
    QCOMPARE(closed.at(0).at(2).toString(), QString("done"));
    // True marks an orderly close, in which the client said it was leaving; the rejected clients
    // of serverRejects give false here.
    QCOMPARE(closed.at(0).at(3).toBool(), true);
    QVERIFY(!server.client(0));
    // The server does not keep streams that have ended.
    QTRY_COMPARE_WITH_TIMEOUT(server.findChildren<TcpServerClientXmlStream *>().size(), 0, Timeout);
}

void TestTcpXmlStream::destroyingHealthyStreamClosesOrderly()
{
    WelcomingServer server(authWith(TcpAuth::Cram));
    QSignalSpy closed(&server, &XmlStreamServer::connectionClosed);
    ClientPtr client = makeClient(TcpAuth::Cram);
    QCOMPARE(connectClient(client.get(), server), QString("<welcome/>"));
    client->setCloseReason("going away");
    // Nobody calls close(), so the destructor has to send the closing message with its reason
    // before the socket goes.
    client.reset();
    QTRY_COMPARE_WITH_TIMEOUT(closed.count(), 1, Timeout);
    QCOMPARE(closed.at(0).at(2).toString(), QString("going away"));
}

void TestTcpXmlStream::emptyCookieRefused()
{
    // A client that would prove nothing does not connect at all.
    RawServer raw;
    ClientPtr client = makeClient(TcpAuth::Cram, QByteArray());
    QSignalSpy early(client.get(), &XmlStream::disconnectedEarly);
    QTest::ignoreMessage(QtWarningMsg, qPrintable(CramTcpClientXmlStream::CloseReasonClientNoCookie));
    // The call returns false, and the loss is still signalled, so callers that only listen for
    // signals learn of it too.
    QVERIFY(!client->connectToHost(QHostAddress(QHostAddress::LocalHost), raw.port()));
    QTRY_COMPARE_WITH_TIMEOUT(early.count(), 1, Timeout);
    QCOMPARE(client->closeReason(), CramTcpClientXmlStream::CloseReasonClientNoCookie);
    QTest::qWait(50);
    // The wait before this runs the event loop, so a connection that had been made would be
    // pending by now.
    QVERIFY(!raw.server.hasPendingConnections());

    // A server without a cookie lets nobody in.
    TcpXmlStreamServer server("server");
    // This object is given a mode but no cookie.
    server.setAuth(TcpAuth(TcpAuth::CramPort));
    server.setAcceptConnections(true);
    QVERIFY(server.listen(0));
    QSignalSpy closed(&server, &XmlStreamServer::connectionClosed);
    QTcpSocket peer;
    peer.connectToHost(QHostAddress::LocalHost, quint16(server.serverPort()));
    peer.write(ClientChallenge + '\n');
    QTRY_COMPARE_WITH_TIMEOUT(closed.count(), 1, Timeout);
    QCOMPARE(closed.at(0).at(2).toString(), CramTcpServerClientXmlStream::CloseReasonServerNoCookie);
    QTRY_COMPARE_WITH_TIMEOUT(peer.state(), QAbstractSocket::UnconnectedState, Timeout);
    // Not even an answer line was sent: a digest made without a cookie would prove nothing to the
    // client.
    QCOMPARE(peer.bytesAvailable(), qint64(0));
}

void TestTcpXmlStream::tlsPskRefused()
{
    // Client and server use the same text, both in the log and as the reason for closing.
    const QString text = "TLS-PSK requested when it is unavailable!";
    RawServer raw;
    ClientPtr client = makeClient(TcpAuth::TlsPsk);
    QSignalSpy early(client.get(), &XmlStream::disconnectedEarly);
    QTest::ignoreMessage(QtWarningMsg, qPrintable(text));
    QVERIFY(!client->connectToHost(QHostAddress(QHostAddress::LocalHost), raw.port()));
    QTRY_COMPARE_WITH_TIMEOUT(early.count(), 1, Timeout);
    QCOMPARE(client->closeReason(), text);
    QTest::qWait(50);
    QVERIFY(!raw.server.hasPendingConnections());

    TcpXmlStreamServer server("server");
    server.setAuth(authWith(TcpAuth::TlsPsk));
    server.setAcceptConnections(true);
    QVERIFY(server.listen(0));
    QSignalSpy closed(&server, &XmlStreamServer::connectionClosed);
    // An announced message is used up when it appears, so the server's warning has to be announced
    // separately from the client's.
    QTest::ignoreMessage(QtWarningMsg, qPrintable(text));
    QTcpSocket peer;
    peer.connectToHost(QHostAddress::LocalHost, quint16(server.serverPort()));
    // The peer has not written a byte: the server refuses as soon as the connection arrives and
    // does not wait for a challenge.
    QTRY_COMPARE_WITH_TIMEOUT(closed.count(), 1, Timeout);
    QCOMPARE(closed.at(0).at(0).toInt(), -1);
    QCOMPARE(closed.at(0).at(2).toString(), text);
    QTRY_COMPARE_WITH_TIMEOUT(peer.state(), QAbstractSocket::UnconnectedState, Timeout);
}

// Closed to new clients, or quiet: connections are dropped before any
// handshake.
void TestTcpXmlStream::closedServerDropsConnections()
{
    for (bool quiet : {false, true}) {
        TcpXmlStreamServer server("server");
        server.setAuth(authWith(TcpAuth::CramPort));
        // The first round does not accept clients and is not quiesced; the second accepts them but
        // is quiesced. Each setting is thus shown to be enough on its own.
        server.setAcceptConnections(quiet);
        server.setQuiesced(quiet);
        QVERIFY(server.listen(0));
        QTcpSocket peer;
        peer.connectToHost(QHostAddress::LocalHost, quint16(server.serverPort()));
        peer.write(ClientChallenge + '\n');
        QTRY_COMPARE_WITH_TIMEOUT(peer.state(), QAbstractSocket::UnconnectedState, Timeout);
        // The peer did send a challenge, so the absence of any bytes shows that no handshake was
        // started.
        QCOMPARE(peer.bytesAvailable(), qint64(0));
        QCOMPARE(server.clientCount(), 0);
    }
}

// Many back ends connect at once: the listen queue holds them all until the
// server gets to them, rather than making them wait to try again.
void TestTcpXmlStream::burstOfConnectionsQueued()
{
    TcpXmlStreamServer server("server");
    server.setAuth(authWith(TcpAuth::CramPort));
    server.setAcceptConnections(true);
    QVERIFY(server.listen(0));
    std::vector<std::unique_ptr<QTcpSocket>> peers;
    // The server's event loop does not run meanwhile: only the kernel's
    // queue takes the connections.
    for (int i = 0; i < 150; ++i) {
        // Sockets cannot be copied or moved, so the vector holds pointers; it also keeps every
        // connection open until the end, so that none frees its place in the queue.
        peers.push_back(std::make_unique<QTcpSocket>());
        peers.back()->connectToHost(QHostAddress::LocalHost, quint16(server.serverPort()));
        // waitForConnected() blocks without running the event loop, so the server cannot take
        // connections off the queue in between. If the queue is too short, the message gives the
        // number of the first connection that failed.
        QVERIFY2(peers.back()->waitForConnected(3000), qPrintable(QString::number(i)));
    }
}

// With DEBUG_CRAM the handshake is traced step by step, but the cookie never
// shows.
void TestTcpXmlStream::cookieNeverLogged()
{
    qputenv("STRIX_DEBUG_CRAM", "1");
    // The setting may already have been looked up and cached, so the cache is dropped after the
    // change, and again after it is undone.
    discardEnvCache();
    QStringList messages;
    {
        // Declared before the server and the client, so it is in place for all they log from their
        // construction on.
        MessageCapture capture;
        WelcomingServer server(authWith(TcpAuth::CramPort));
        ClientPtr client = makeClient(TcpAuth::CramPort);
        QCOMPARE(connectClient(client.get(), server), QString("<welcome/>"));
        messages = capture.messages();
    }
    // Undone before the text is checked, since a failing check leaves the function and would pass
    // the setting on to later tests.
    qunsetenv("STRIX_DEBUG_CRAM");
    discardEnvCache();

    const QString all = messages.join('\n');
    // These four lines show that tracing was really on at both ends; without them an empty log
    // would pass the cookie checks. They must match the logged wording letter for letter.
    QVERIFY2(all.contains("Client: Sending client challenge: "), qPrintable(all));
    QVERIFY2(all.contains("Server: Sending server response: "), qPrintable(all));
    QVERIFY2(all.contains("Client: authenticiation suceeded"), qPrintable(all));
    QVERIFY2(all.contains("Server: authentication suceeded"), qPrintable(all));
    // The cookie is looked for whole, and below as the 16 characters from offset 10, in case a
    // trace shows only part of it.
    QVERIFY2(!all.contains(QString::fromLatin1(Cookie)), qPrintable(all));
    // Not even a large piece of it.
    QVERIFY2(!all.contains(QString::fromLatin1(Cookie.mid(10, 16))), qPrintable(all));
}

void TestTcpXmlStream::remoteLoggingReachesServer()
{
    WelcomingServer server(authWith(TcpAuth::Cram));
    QSignalSpy received(&server, &XmlStreamServer::receiveMessage);
    ClientPtr client = makeClient(TcpAuth::Cram);
    QCOMPARE(connectClient(client.get(), server), QString("<welcome/>"));

    client->setRemoteLogging(true);
    // The logger is one object for the whole program, and the client forwards its records to the
    // server only while remote logging is on. The angle brackets test the escaping.
    Singleton<Logger>::instance()->log(QtWarningMsg, QMessageLogContext(), "disk <almost> full");
    client->setRemoteLogging(false);
    // Logged after forwarding was switched off, so it must not reach the server; the final count
    // of 1 confirms it.
    Singleton<Logger>::instance()->log(QtWarningMsg, QMessageLogContext(), "not sent");
    QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, Timeout);
    const QString record = received.at(0).at(1).toString();
    // The message has to arrive as text inside the element, with its brackets as entities, or it
    // would be read as a tag. The loose middle part leaves room for other attributes between time
    // and type.
    QVERIFY2(QRegularExpression("^<debug time=\"[0-9:.]+\".* type=\"warning\">disk &lt;almost&gt; "
                                "full</debug>$")
                 .match(record)
                 .hasMatch(),
             qPrintable(record));
    QTest::qWait(100);
    QCOMPARE(received.count(), 1);
}

// Runs the tests under a QCoreApplication: sockets and timers need its event loop, but no display
// is required.
QTEST_GUILESS_MAIN(TestTcpXmlStream)
#include "tst_tcpxmlstream.moc"
