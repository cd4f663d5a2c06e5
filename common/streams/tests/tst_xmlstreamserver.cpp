/*
 * Runs a stream server against in-process clients and checks what it announces, logs, sends and
 * refuses. Each server test builds a fixture, connects clients whose far ends it keeps, acts on
 * either end and reads the outcome from signal spies. Most checks directly follow the call that
 * causes them, so they also require messages and closings to arrive before that call returns;
 * deferred deletion and logging from another thread are polled for instead. Further tests attach
 * clients to the process-wide logger, and the last puts a bridge in front of a stream without any
 * server.
 */
#include "common/streams/clientxmlstream.h"
#include "common/streams/internalxmlstream.h"
#include "common/streams/logger.h"
#include "common/streams/serverclientxmlstream.h"
#include "common/streams/xmlstreambridge.h"
#include "common/streams/xmlstreamserver.h"
#include "common/streams/xmlstreamserverclient.h"
#include "common/utils/singleton.h"

#include <QPointer>
#include <QThread>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// The server's end of an in-process client: the server takes any transport.
class ServerSide : public InternalXmlStream, public ServerClientXmlStream
{
public:
    explicit ServerSide(const QString &type, QObject *parent)
        : InternalXmlStream("server side", parent)
        , ServerClientXmlStream(this)
    {
        // Must be set before the stream is handed to the server, which counts clients by this type
        // and reports it in connectionClosed.
        setClientType(type);
    }
};

// The client's end of an in-process connection, with remote logging.
class ClientSide : public InternalXmlStream, public ClientXmlStream
{
public:
    explicit ClientSide(QObject *parent = nullptr)
        : InternalXmlStream("client side", parent)
        , ClientXmlStream(this)
    {
    }
};

// One in-process client: the test holds the client end.
struct Client
{
    // A QPointer, because the test does not control this end's lifetime: it turns null when the
    // stream is deleted, which rejectedAtAdmission() waits for.
    QPointer<ServerSide> serverSide;
    std::unique_ptr<InternalXmlStream> clientSide;
};

class Fixture
{
public:
    // Opens the two ends onto each other first, so the server is offered a stream that is already
    // connected. A refused client is returned as well, with its client end closed.
    Client connect(const QString &type = "viewer")
    {
        Client c;
        c.serverSide = new ServerSide(type, &holder);
        c.clientSide = std::make_unique<InternalXmlStream>("client");
        c.clientSide->open(c.serverSide);
        server.acceptClient(c.serverSide);
        return c;
    }

    // Parent of the server ends when they are created. Declared before the server, so it is
    // destroyed after it and the server never outlives this parent.
    QObject holder;
    XmlStreamServer server{"server"};
};

void logMessage(const char *text)
{
    // Hands the record straight to the logger, so the tests do not depend on which Qt message
    // handler is installed.
    Singleton<Logger>::instance()->log(QtWarningMsg, QMessageLogContext(), QString::fromLatin1(text));
}

// Reads the last argument of each emission, which suits both kinds of receiveMessage: a stream's
// has the text alone, the server's puts the client number first, so {1, "<from-b/>"} yields
// "<from-b/>". The spy is not cleared, so later calls return the earlier texts too.
QStringList received(const QSignalSpy &spy)
{
    QStringList texts;
    for (const QList<QVariant> &args : spy)
        texts << args.value(args.size() - 1).toString();
    return texts;
}

// A client with remote logging and the peer that hears it.
struct LoggingClient
{
    // The body runs once all members exist, so the peer can be used here although it is declared
    // after the client, and the spy is already listening.
    LoggingClient() { client.open(&peer); }
    ClientSide client;
    InternalXmlStream peer{"peer"};
    QSignalSpy heard{&peer, &XmlStream::receiveMessage};
};

// A bridge is abstract; this one answers for the stream behind it.
class Bridge : public XmlStreamBridge
{
public:
    using XmlStreamBridge::XmlStreamBridge;
    // Also false when there is no stream behind the bridge.
    bool isOpen() const override { return stream() && stream()->isOpen(); }
    void sendAllQueuedMessages() override { stream()->sendAllQueuedMessages(); }
    void replenishQuota(int quota) override { stream()->replenishQuota(quota); }
};

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot ending in _data is not a
// test itself but fills the table of rows for the slot whose name it extends.
class TestXmlStreamServer : public QObject
{
    Q_OBJECT

private slots:
    void numbersAreNeverReused();
    void messagesTaggedWithNumber();
    void holdMode();
    void treeserverCount_data();
    void treeserverCount();
    void earlyEndRemovesClient();
    void quietMode();
    void rejectedAtAdmission();
    void credit();
    void quantumReachesStreams();
    void broadcastAndLog();
    void closeByNumber();
    void unknownNumbers();
    void destroyedWithLiveClients();

    void remoteLoggingOneHandler();
    void remoteLoggingSkipsClosedStreams();
    void remoteLoggingClientDestroyed_data();
    void remoteLoggingClientDestroyed();
    void remoteLoggingFromAnotherThread();

    void bridgeRelays();
};

void TestXmlStreamServer::numbersAreNeverReused()
{
    Fixture f;
    QSignalSpy established(&f.server, &XmlStreamServer::connectionEstablished);
    QSignalSpy closed(&f.server, &XmlStreamServer::connectionClosed);
    QSignalSpy first(&f.server, &XmlStreamServer::firstClientConnected);
    // -1 stands for no client, both before the first admission and after client 0 has ended.
    QCOMPARE(f.server.firstClient(), -1);
    f.server.setAcceptConnections(true);
    Client a = f.connect();
    QCOMPARE(established.count(), 1);
    QCOMPARE(established.at(0).at(0).toInt(), 0);
    QCOMPARE(first.count(), 1);
    QCOMPARE(f.server.firstClient(), 0);
    QVERIFY(f.server.client(0));
    QVERIFY(f.server.client(0)->isEstablished());

    // With one message sent, the closing below is an ordinary end; earlyEndRemovesClient() covers
    // a client that closes without having sent any.
    a.clientSide->sendMessage("<hello/>");
    a.clientSide->setCloseReason("bye");
    a.clientSide->close();
    QCOMPARE(closed.count(), 1);
    // Number, type, close reason, and whether the client had been announced by
    // connectionEstablished. The flag is true here and false for a client that was still held or
    // was refused.
    QCOMPARE(closed.at(0), (QList<QVariant>{0, "viewer", "bye", true}));
    QVERIFY(!f.server.client(0));

    Client b = f.connect();
    QCOMPARE(established.at(1).at(0).toInt(), 1);
    // Counts the numbers given out, not the clients still alive: client 0 is gone, yet the count
    // is 2.
    QCOMPARE(f.server.clientCount(), 2);
    QVERIFY(!f.server.client(0));
    QVERIFY(f.server.client(1));
    // The signal belongs to the very first admission, so the second client does not raise it
    // again.
    QCOMPARE(first.count(), 1);
    // Client 0 has ended: there is no first client to speak of.
    QCOMPARE(f.server.firstClient(), -1);
}

void TestXmlStreamServer::messagesTaggedWithNumber()
{
    Fixture f;
    f.server.setAcceptConnections(true);
    Client a = f.connect();
    Client b = f.connect();
    QSignalSpy got(&f.server, &XmlStreamServer::receiveMessage);
    // The second client sends first, so the order of the signals shows the order of sending and
    // not that of the numbers.
    b.clientSide->sendMessage("<from-b/>");
    a.clientSide->sendMessage("<from-a/>");
    QCOMPARE(got.count(), 2);
    QCOMPARE(got.at(0), (QList<QVariant>{1, "<from-b/>"}));
    QCOMPARE(got.at(1), (QList<QVariant>{0, "<from-a/>"}));

    QSignalSpy toB(b.clientSide.get(), &XmlStream::receiveMessage);
    f.server.sendMessage(1, "<to-b/>");
    QCOMPARE(received(toB), QStringList{"<to-b/>"});
}

// Held clients are announced on release, in order of admission; one that
// ends while held never is.
void TestXmlStreamServer::holdMode()
{
    Fixture f;
    f.server.setAcceptConnections(true);
    f.server.setHoldConnections(true);
    QSignalSpy established(&f.server, &XmlStreamServer::connectionEstablished);
    QSignalSpy first(&f.server, &XmlStreamServer::firstClientConnected);
    QSignalSpy closed(&f.server, &XmlStreamServer::connectionClosed);
    Client a = f.connect();
    QCOMPARE(first.count(), 1); // at the first admission, not the release
    Client b = f.connect();
    Client c = f.connect();
    // Held clients are admitted and have their numbers, so client(0) is found, but they count as
    // not established.
    QCOMPARE(established.count(), 0);
    QVERIFY(!f.server.client(0)->isEstablished());
    // Ends number 1 while it is held. Its closing is reported with the flag false, and the release
    // below announces 0 and 2 without closing the gap.
    b.clientSide->close();
    QCOMPARE(closed.count(), 1);
    QCOMPARE(closed.at(0).at(3).toBool(), false);

    f.server.setHoldConnections(false);
    QCOMPARE(established.count(), 2);
    QCOMPARE(established.at(0).at(0).toInt(), 0);
    QCOMPARE(established.at(1).at(0).toInt(), 2);
    QVERIFY(f.server.client(0)->isEstablished());
    QVERIFY(f.server.client(2)->isEstablished());
    QCOMPARE(first.count(), 1);
    // Released once only.
    f.server.setHoldConnections(false);
    // A client already announced is skipped when the hold is lifted again, so the count stays at
    // 2.
    QCOMPARE(established.count(), 2);
}

void TestXmlStreamServer::treeserverCount_data()
{
    QTest::addColumn<QStringList>("types");
    QTest::addColumn<bool>("nonTreeserver");
    QTest::newRow("none") << QStringList() << false;
    QTest::newRow("treeserver") << QStringList{"treeserver"} << false;
    // The comparison is case-sensitive, so this spelling counts as some other type.
    QTest::newRow("other spelling") << QStringList{"TreeServer"} << true;
    // A client that gives no type is still a client, and not a treeserver.
    QTest::newRow("empty type") << QStringList{""} << true;
    QTest::newRow("mixed") << QStringList{"treeserver", "viewer"} << true;
}

void TestXmlStreamServer::treeserverCount()
{
    QFETCH(QStringList, types);
    QFETCH(bool, nonTreeserver);
    Fixture f;
    f.server.setAcceptConnections(true);
    // A Client can only be moved, because it owns its client end. When the vector grows, the
    // streams themselves keep their addresses and their connection.
    std::vector<Client> clients;
    for (const QString &type : types)
        clients.push_back(f.connect(type));
    QCOMPARE(f.server.hasNonTreeserverClient(), nonTreeserver);
    // The cast gives both sides the same type, which QCOMPARE requires. For the row "mixed" one of
    // the two clients matches.
    QCOMPARE(f.server.getClients("treeserver").size(), int(types.count("treeserver")));
    // Ending every client must bring both answers back to those of an empty server, whatever the
    // row.
    for (Client &c : clients) {
        c.clientSide->sendMessage("<m/>");
        c.clientSide->close();
    }
    QVERIFY(!f.server.hasNonTreeserverClient());
    QVERIFY(f.server.getClients("treeserver").isEmpty());
}

// A client that goes before its first message is gone all the same.
void TestXmlStreamServer::earlyEndRemovesClient()
{
    Fixture f;
    f.server.setAcceptConnections(true);
    QSignalSpy closed(&f.server, &XmlStreamServer::connectionClosed);
    Client a = f.connect("viewer");
    QVERIFY(f.server.hasNonTreeserverClient());
    // Watches the server's end, since that is where the missing first message is noticed.
    QSignalSpy early(a.serverSide.data(), &XmlStream::disconnectedEarly);
    a.clientSide->setCloseReason("changed my mind");
    a.clientSide->close();
    QCOMPARE(early.count(), 1);
    QCOMPARE(closed.count(), 1);
    // The flag is true although no message ever came: being announced is what counts, and that
    // happened at admission.
    QCOMPARE(closed.at(0), (QList<QVariant>{0, "viewer", "changed my mind", true}));
    QVERIFY(!f.server.client(0));
    QVERIFY(!f.server.hasNonTreeserverClient());
    QVERIFY(f.server.getClients("viewer").isEmpty());
}

void TestXmlStreamServer::quietMode()
{
    // Declared before the fixture, so the directory is removed only after the server and its log
    // are gone.
    QTemporaryDir dir;
    Fixture f;
    const QString logFile = dir.filePath("server.log");
    f.server.trafficLog().setLogging(logFile, XmlLog::NoHeader);
    f.server.setAcceptConnections(true);
    Client a = f.connect();
    QSignalSpy got(&f.server, &XmlStreamServer::receiveMessage);
    QSignalSpy closed(&f.server, &XmlStreamServer::connectionClosed);
    // From here on the server passes on neither messages nor closings of its clients, but it still
    // writes the traffic log and forgets clients that end.
    f.server.setQuiesced(true);
    QVERIFY(f.server.isQuieseced());
    a.clientSide->sendMessage("<command name=\"quiet\"/>");
    QCOMPARE(got.count(), 0);
    a.clientSide->close();
    QCOMPARE(closed.count(), 0);
    QVERIFY(!f.server.client(0));

    // Quiet servers turn new clients away.
    Client b = f.connect();
    // The refusal is reported even in quiet mode. It carries -1 because the client got no number,
    // so the count stays at 1.
    QCOMPARE(closed.count(), 1);
    QCOMPARE(closed.at(0).at(0).toInt(), -1);
    QCOMPARE(f.server.clientCount(), 1);

    // Closed before reading, so that everything written is in the file.
    f.server.trafficLog().closeCurrentLog();
    QFile file(logFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // The log puts fd and time directly behind the element name, ahead of the message's own
    // attributes. The time varies, so the text on either side of it is checked separately.
    QVERIFY2(text.contains("<command fd=\"0\" time=\""), qPrintable(text));
    QVERIFY2(text.contains(" name=\"quiet\"/>"), qPrintable(text));
}

void TestXmlStreamServer::rejectedAtAdmission()
{
    Fixture f;
    QSignalSpy closed(&f.server, &XmlStreamServer::connectionClosed);
    QSignalSpy established(&f.server, &XmlStreamServer::connectionEstablished);
    // No call has switched accepting on, and a new server refuses clients until that is done.
    Client a = f.connect("viewer");
    QCOMPARE(closed.count(), 1);
    // A refused client uses up no number: it is reported as -1, the count stays at 0, and the
    // reason is the server's own text.
    QCOMPARE(closed.at(0),
             (QList<QVariant>{-1, "viewer", "the server rejected the connection", false}));
    QCOMPARE(established.count(), 0);
    QCOMPARE(f.server.clientCount(), 0);
    QVERIFY(!a.clientSide->isOpen());
    // The turned-away stream is deleted.
    QTRY_VERIFY_WITH_TIMEOUT(a.serverSide.isNull(), 10000);
}

void TestXmlStreamServer::credit()
{
    Fixture f;
    f.server.setAcceptConnections(true);
    f.server.setQuantum(50);
    // With this off, a request for credit is only noted on the client's record and not answered.
    f.server.setReplenishQuotas(false);
    Client a = f.connect();
    Client b = f.connect();
    QSignalSpy got(&f.server, &XmlStreamServer::receiveMessage);

    // No credit yet: the message waits and the server hears the request.
    a.clientSide->sendQuotaLimitedMessage("<waits/>", true);
    QCOMPARE(got.count(), 0);
    QVERIFY(f.server.client(0)->needsReplenishQuota());
    QVERIFY(!f.server.client(1)->needsReplenishQuota());

    // Switching it on serves the requests already noted, which lets the waiting message through
    // within this call.
    f.server.setReplenishQuotas(true);
    QCOMPARE(received(got), QStringList{"<waits/>"});
    QVERIFY(!f.server.client(0)->needsReplenishQuota());
    auto *clientA = static_cast<AbstractXmlStream *>(a.clientSide.get());
    auto *clientB = static_cast<AbstractXmlStream *>(b.clientSide.get());
    // The grant is one quantum, and the message is charged by its length: "<waits/>" has 8
    // characters, which leaves 42 of 50.
    QCOMPARE(clientA->quota(), 50 - 8);
    QCOMPARE(clientB->quota(), 0); // it never asked

    // With the flag on, a request is granted at once.
    b.clientSide->sendQuotaLimitedMessage("<at-once/>", true);
    QCOMPARE(got.count(), 2);
    // "<at-once/>" has 10 characters, which leaves 40. Quota 0 before this shows that credit is
    // given on request and not at admission.
    QCOMPARE(clientB->quota(), 50 - 10);
}

void TestXmlStreamServer::quantumReachesStreams()
{
    Fixture f;
    f.server.setAcceptConnections(true);
    Client a = f.connect();
    // No quantum is in force until one is set. Setting it must reach the streams already admitted
    // as well as those that come later.
    QCOMPARE(a.serverSide->quantum(), 0);
    f.server.setQuantum(4096);
    QCOMPARE(a.serverSide->quantum(), 4096);
    Client b = f.connect();
    QCOMPARE(b.serverSide->quantum(), 4096);
}

void TestXmlStreamServer::broadcastAndLog()
{
    QTemporaryDir dir;
    Fixture f;
    const QString logFile = dir.filePath("server.log");
    f.server.trafficLog().setLogging(logFile, XmlLog::NoHeader);
    f.server.setAcceptConnections(true);
    Client a = f.connect();
    Client b = f.connect();
    Client c = f.connect();
    // Leaves a gap at number 1, which the broadcast has to step over.
    b.clientSide->close();
    QSignalSpy toA(a.clientSide.get(), &XmlStream::receiveMessage);
    QSignalSpy toC(c.clientSide.get(), &XmlStream::receiveMessage);
    f.server.broadcastMessage("<command name=\"all\"/>");
    f.server.sendMessage(2, "<command name=\"one\"/>");
    QCOMPARE(received(toA), QStringList{"<command name=\"all\"/>"});
    QCOMPARE(received(toC), (QStringList{"<command name=\"all\"/>", "<command name=\"one\"/>"}));

    f.server.trafficLog().closeCurrentLog();
    QFile file(logFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
    const QStringList all = lines.filter("name=\"all\"");
    // A broadcast is logged once, not once per receiver, and without fd because it belongs to no
    // single client. The message to client 2 alone does carry its number.
    QCOMPARE(all.size(), 1);
    QVERIFY2(!all.at(0).contains(" fd="), qPrintable(all.at(0)));
    const QStringList one = lines.filter("name=\"one\"");
    QCOMPARE(one.size(), 1);
    QVERIFY2(one.at(0).startsWith("<command fd=\"2\" time=\""), qPrintable(one.at(0)));
}

void TestXmlStreamServer::closeByNumber()
{
    Fixture f;
    f.server.setAcceptConnections(true);
    QSignalSpy closed(&f.server, &XmlStreamServer::connectionClosed);
    Client a = f.connect();
    a.clientSide->sendMessage("<m/>");
    f.server.close(0, "kicked");
    // The server's close reaches the client end and takes its reason along, so both sides and
    // connectionClosed give "kicked".
    QVERIFY(!a.clientSide->isOpen());
    QCOMPARE(a.clientSide->closeReason(), QString("kicked"));
    QCOMPARE(closed.count(), 1);
    QCOMPARE(closed.at(0), (QList<QVariant>{0, "viewer", "kicked", true}));
}

void TestXmlStreamServer::unknownNumbers()
{
    Fixture f;
    f.server.setAcceptConnections(true);
    Client a = f.connect("viewer");
    a.clientSide->close();
    // -1 is the number for no client, 0 has ended, and 1 and 100 were never given out. Lookups
    // must answer with null or an empty type, and sending or closing must do nothing.
    for (int id : {-1, 0, 1, 100}) {
        QVERIFY(!f.server.client(id));
        QVERIFY(!f.server.stream(id));
        QCOMPARE(f.server.getClientType(id), QString(""));
        f.server.sendMessage(id, "<nobody/>");
        f.server.close(id, "nobody");
    }
    // A second end report of the same client says nothing new.
    QSignalSpy closed(&f.server, &XmlStreamServer::connectionClosed);
    f.server.socketClosed(0, "again");
    QCOMPARE(closed.count(), 0);
}

void TestXmlStreamServer::destroyedWithLiveClients()
{
    // On the heap, so that the server can be destroyed while the client end is still in use.
    auto f = std::make_unique<Fixture>();
    f->server.setAcceptConnections(true);
    Client a = f->connect();
    // The record belongs to the server and must go with it, which the QPointer shows by turning
    // null.
    QPointer<XmlStreamServerClient> record = f->server.client(0);
    f.reset();
    QVERIFY(record.isNull());
    // The client end lives on; its messages reach nobody.
    a.clientSide->sendMessage("<after/>");
}

void TestXmlStreamServer::remoteLoggingOneHandler()
{
    LoggingClient a;
    LoggingClient b;
    a.client.setRemoteLogging(true);
    b.client.setRemoteLogging(true);
    logMessage("one");
    // One handler for both clients: each record goes out once per client.
    QCOMPARE(a.heard.count(), 1);
    QCOMPARE(b.heard.count(), 1);
    // Only the end of the record is compared. The type comes from the QtWarningMsg that
    // logMessage() passes.
    QVERIFY2(a.heard.at(0).at(0).toString().endsWith(" type=\"warning\">one</debug>"),
             qPrintable(a.heard.at(0).at(0).toString()));

    // Switching one client off must leave the shared handler in place for the other, so b goes on
    // to 2 while a stays at 1.
    a.client.setRemoteLogging(false);
    logMessage("two");
    QCOMPARE(a.heard.count(), 1);
    QCOMPARE(b.heard.count(), 2);

    b.client.setRemoteLogging(false);
    logMessage("three");
    QCOMPARE(b.heard.count(), 2);
}

void TestXmlStreamServer::remoteLoggingSkipsClosedStreams()
{
    LoggingClient open;
    LoggingClient closed;
    open.client.setRemoteLogging(true);
    closed.client.setRemoteLogging(true);
    // Remote logging stays switched on for this client, so it is the closed stream that makes the
    // logger pass it over.
    closed.client.close();
    logMessage("only to the open one");
    QCOMPARE(open.heard.count(), 1);
    QCOMPARE(closed.heard.count(), 0);
    open.client.setRemoteLogging(false);
    closed.client.setRemoteLogging(false);
}

void TestXmlStreamServer::remoteLoggingClientDestroyed_data()
{
    QTest::addColumn<int>("timesOn");
    QTest::newRow("switched on once") << 1;
    // It then stands in the list twice.
    QTest::newRow("switched on twice") << 2;
}

void TestXmlStreamServer::remoteLoggingClientDestroyed()
{
    QFETCH(int, timesOn);
    // Outside the inner block, so that the peer outlives the client and can still count what
    // arrives after its end.
    InternalXmlStream peer("peer");
    QSignalSpy atPeer(&peer, &XmlStream::receiveMessage);
    {
        ClientSide client;
        client.open(&peer);
        for (int i = 0; i < timesOn; ++i)
            client.setRemoteLogging(true);
        logMessage("while alive");
        // Each entry in the list sends the record, so a client switched on twice sends it twice.
        // The unchanged count after the block shows that both entries were removed.
        QCOMPARE(atPeer.count(), timesOn);
    }
    // Gone from the list with the client: nothing is sent, nothing breaks.
    logMessage("after");
    QCOMPARE(atPeer.count(), timesOn);
}

// Streams are used only on their own thread: a record logged elsewhere is
// handed over to it.
void TestXmlStreamServer::remoteLoggingFromAnotherThread()
{
    LoggingClient a;
    a.client.setRemoteLogging(true);
    std::unique_ptr<QThread> thread(QThread::create([] { logMessage("from a worker"); }));
    thread->start();
    // Blocks this thread without running its events, so a record handed over meanwhile can arrive
    // only when the polling below processes them.
    QVERIFY(thread->wait(10000));
    QTRY_COMPARE_WITH_TIMEOUT(a.heard.count(), 1, 10000);
    QVERIFY(a.heard.at(0).at(0).toString().endsWith(">from a worker</debug>"));
    a.client.setRemoteLogging(false);
}

void TestXmlStreamServer::bridgeRelays()
{
    InternalXmlStream behind("behind");
    InternalXmlStream peer("peer");
    Bridge bridge("bridge", &behind);
    QCOMPARE(bridge.stream(), &behind);
    QSignalSpy connected(&bridge, &XmlStream::connected);
    QSignalSpy got(&bridge, &XmlStream::receiveMessage);
    QSignalSpy first(&bridge, &XmlStream::firstMessageReceived);
    QSignalSpy exceeded(&bridge, &XmlStream::quotaExceeded);
    QSignalSpy disconnected(&bridge, &XmlStream::disconnected);
    // Opened after the bridge was built and the spies attached, so the signals seen on the bridge
    // are relayed from the stream behind it.
    behind.open(&peer);
    QCOMPARE(connected.count(), 1);
    QVERIFY(bridge.isOpen());

    peer.sendMessage("<to-bridge/>");
    QCOMPARE(received(got), QStringList{"<to-bridge/>"});
    QCOMPARE(first.count(), 1);

    QSignalSpy atPeer(&peer, &XmlStream::receiveMessage);
    bridge.sendMessage("<through/>");
    bridge.sendQuotaLimitedMessage("<limited/>", true); // no credit yet
    QCOMPARE(received(atPeer), QStringList{"<through/>"});
    QCOMPARE(exceeded.count(), 1);
    // 100 covers the 10 characters of "<limited/>", so the waiting message goes out during this
    // call, after the one sent before it.
    bridge.setQuota(100);
    QCOMPARE(received(atPeer), (QStringList{"<through/>", "<limited/>"}));
    bridge.setQuantum(7);
    QCOMPARE(behind.quantum(), 7);

    // Null until a reason is set on either side. The bridge then answers with that of the stream
    // behind, unless it has one of its own, which takes precedence.
    QVERIFY(bridge.closeReason().isNull());
    behind.setCloseReason("from behind");
    QCOMPARE(bridge.closeReason(), QString("from behind"));
    bridge.setCloseReason("own");
    QCOMPARE(bridge.closeReason(), QString("own"));
    bridge.close();
    QVERIFY(!behind.isOpen());
    // Closing the bridge closes the stream behind it, and the end is reported once, not once for
    // each of the two.
    QCOMPARE(disconnected.count(), 1);
}

// A core application suffices: it provides the event handling that the polling checks need,
// without a display.
QTEST_GUILESS_MAIN(TestXmlStreamServer)
#include "tst_xmlstreamserver.moc"
