/*
 * Checks a connector that tries a list of hosts in turn with a given client stream until one
 * answers, and then signals either success or failure. Failed attempts are collected in a log that
 * getError() returns under a fixed heading. The cases are an empty list, a list whose second host
 * answers, and hosts that accept a connection but stay silent. Servers run in the same process and
 * the event loop serves both ends while a spy waits.
 */
#include "common/portal/simpletcphostconnector.h"

#include "common/streams/tcpauth.h"
#include "common/streams/tcpclientxmlstream.h"
#include "common/streams/tcpxmlstreamserver.h"
#include "common/utils/suiteenv.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>

#include <memory>

namespace {

// A Qt message handler is a plain function with no object attached, so the captured lines have to
// be global.
QStringList g_debugLines;

void captureDebug(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    // While the handler is installed, other kinds of message are dropped and not printed.
    if (type == QtDebugMsg)
        g_debugLines.append(text);
}

} // namespace

class TestSimpleTcpHostConnector : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this after every test function, also after a failed one. The environment is
    // cached, so the cache is discarded along with the variable; otherwise debug mode would reach
    // the next test.
    void cleanup()
    {
        qunsetenv("STRIX_SIMPLE_TCP_HOST_CONNECTOR_DEBUG");
        discardEnvCache();
    }

    void emptyHostListFailsAtOnce()
    {
        // The connector is given only a raw pointer and the test keeps ownership. The stream is
        // declared first, so it outlives the connector.
        std::unique_ptr<TcpClientXmlStream> stream(
            TcpClientXmlStream::create(TcpAuth(TcpAuth::Off), QStringLiteral("client")));
        SimpleTcpHostConnector connector;
        QSignalSpy failed(&connector, &SimpleTcpHostConnector::failed);
        connector.start(stream.get(), {}, 1);
        // With no host to try, the failure is signalled inside start(), so no event loop is needed
        // before counting.
        QCOMPARE(failed.count(), 1);
        QCOMPARE(connector.getError(),
                 QStringLiteral("The following hosts and addresses failed ...\n\n"));
    }

    // The first candidate cannot be reached at all, the second answers: the
    // connector goes on and reports success with an empty log.
    void secondHostAnswers()
    {
        qputenv("STRIX_SIMPLE_TCP_HOST_CONNECTOR_DEBUG", "1");
        discardEnvCache();

        TcpAuth auth(TcpAuth::CramPort);
        // Client and server get the same TcpAuth, cookie included, so that each can prove itself
        // to the other.
        auth.setCookie(auth.makeTcpCookie());
        TcpXmlStreamServer server(QStringLiteral("server"));
        server.setAuth(auth);
        server.setAcceptConnections(true);
        // Port 0 lets the system pick a free port, which serverPort() returns for the client
        // further down.
        QVERIFY(server.listen(0));
        // The server speaks first, as soon as a client is established; an accepted connection
        // alone does not count as an answer, as silentHostsTimeOut() shows.
        connect(&server, &XmlStreamServer::connectionEstablished, &server,
                [&server](int id) { server.sendMessage(id, QStringLiteral("<hello/>")); });

        std::unique_ptr<TcpClientXmlStream> stream(
            TcpClientXmlStream::create(auth, QStringLiteral("client")));
        SimpleTcpHostConnector connector;
        QSignalSpy connected(&connector, &SimpleTcpHostConnector::connected);
        QSignalSpy failed(&connector, &SimpleTcpHostConnector::failed);

        g_debugLines.clear();
        QtMessageHandler old = qInstallMessageHandler(captureDebug);
        // The top-level name "invalid" is reserved and never resolves, so the first attempt fails
        // on any network.
        connector.start(stream.get(), {QStringLiteral("no-such-host.invalid"),
                                       QStringLiteral("127.0.0.1")},
                        quint16(server.serverPort()));
        // The result is kept and checked only after the old handler is back, because a failing
        // QVERIFY would leave the function with the handler still installed.
        const bool ok = connected.wait(20000);
        qInstallMessageHandler(old);
        QVERIFY(ok);
        QCOMPARE(failed.count(), 0);
        QCOMPARE(connector.getError(),
                 QStringLiteral("The following hosts and addresses failed ...\n\n"));
        // Debug mode: the log so far after the failed attempt, then success.
        QVERIFY(!g_debugLines.isEmpty());
        // The reason after the bracket is left open, since only the host name is fixed.
        QVERIFY(g_debugLines.first().contains(QLatin1String("no-such-host.invalid (")));
        QCOMPARE(g_debugLines.last(), QStringLiteral("Connection succeeded: 127.0.0.1"));
    }

    // Hosts that accept the connection but never say a word each use up the
    // attempt time; then the connector fails with a readable log.
    void silentHostsTimeOut()
    {
        QTcpServer silent;
        // Once the server listens, the system completes incoming connections by itself. Nothing
        // here ever writes to them, so the client waits in vain.
        QVERIFY(silent.listen(QHostAddress::Any));
        TcpAuth auth(TcpAuth::Cram);
        auth.setCookie(auth.makeTcpCookie());
        std::unique_ptr<TcpClientXmlStream> stream(
            TcpClientXmlStream::create(auth, QStringLiteral("client")));
        SimpleTcpHostConnector connector;
        QSignalSpy connected(&connector, &SimpleTcpHostConnector::connected);
        QSignalSpy failed(&connector, &SimpleTcpHostConnector::failed);

        QElapsedTimer timer;
        timer.start();
        // The same address given twice is tried twice, which gives two timeouts in a row and two
        // lines in the log.
        connector.start(stream.get(), {QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.1")},
                        silent.serverPort());
        QVERIFY(failed.wait(60000));
        // Qt's coarse timers may fire up to 5% early.
        QVERIFY2(timer.elapsed() >= 2 * SimpleTcpHostConnector::AttemptTimeout * 9 / 10,
                 qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(connected.count(), 0);
        QCOMPARE(connector.getError(),
                 QStringLiteral("The following hosts and addresses failed ...\n\n"
                                "127.0.0.1 (timeout)\n127.0.0.1 (timeout)\n"));
        // Leaves time for a second failure signal to show up, as there must be exactly one.
        QTest::qWait(200);
        QCOMPARE(failed.count(), 1);
    }
};

QTEST_GUILESS_MAIN(TestSimpleTcpHostConnector)
#include "tst_simpletcphostconnector.moc"
