/*
 * Runs HostDaemon against real sockets on the local machine, from the port list it is given to the
 * stream it hands out. The listening tests call listenTCP() with a request path and a port, then
 * check the returned parameters, the ".ready" file beside the request and, through clientFor(),
 * what a connecting peer sees. The replaced chmod() writes to a process-wide list that the file
 * mode test clears and reads. Signals arrive through the event loop, so spies and handlers are
 * connected before the step that triggers them.
 */
#include "common/launch/hostdaemon.h"

#include "common/launch/reverseconnectrequestready.h"
#include "common/streams/qiodevicexmlstream.h"
#include "common/streams/tcpauth.h"
#include "common/streams/tcpclientxmlstream.h"
#include "common/utils/suiteenv.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

// Every path whose mode was changed by name in this process.
QStringList &modesChangedByName()
{
    // Built on the first call, so a chmod() made early in the program still finds a valid list. It
    // lives as long as the process and collects across test functions, so a test that reads it has
    // to clear it first.
    static QStringList paths;
    return paths;
}

} // namespace

// Takes the C library's place for this test program, to see which paths
// have their mode changed by name; the change itself is still made.
extern "C" int chmod(const char *path, mode_t mode) noexcept
{
    // A definition in the program is found before the one in a shared C library, so calls made by
    // dynamically linked libraries land here too. A mode change through an open descriptor goes
    // through fchmod() and is not recorded.
    modesChangedByName().append(QFile::decodeName(path));
    // Calling chmod() here would recurse. With AT_FDCWD and no flags, fchmodat() treats relative
    // paths and links as chmod() does, and its result and errno pass through to the caller.
    return ::fchmodat(AT_FDCWD, path, mode, 0);
}

namespace {

// A port nothing listens on right now.
int freePort()
{
    // Listening without a port number lets the system choose one. The probe closes when it goes
    // out of scope, which frees the port for the listener under test. A result of 0 means that no
    // port was found.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::Any))
        return 0;
    return probe.serverPort();
}

int fileMode(const QString &path)
{
    // The mask keeps the permission bits together with the set-id and sticky bits and drops the
    // file type. The -1 for a path that cannot be examined equals no real mode, so a comparison
    // with 0600 fails for a missing file too.
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 07777);
}

std::unique_ptr<TcpClientXmlStream> clientFor(const QString &cookie)
{
    // Only the cookie is replaced, so a test decides with that one argument which peer it plays.
    // The client is not connected yet: callers attach their spies first and then call
    // connectToHost().
    TcpAuth auth = TcpAuth::fromEnv(true);
    auth.setCookie(cookie);
    return std::unique_ptr<TcpClientXmlStream>(
        TcpClientXmlStream::create(auth, QStringLiteral("batch node")));
}

} // namespace

class TestHostDaemon : public QObject
{
    Q_OBJECT

private slots:
    // Runs after every data row, also after a failed one, so the variable set by a row of
    // noUsablePort() does not reach the next row.
    void cleanup()
    {
        qunsetenv("KIV_REMOTED_PORTS");
        discardEnvCache();
    }

    void portsToTry_data()
    {
        QTest::addColumn<QString>("portList");
        QTest::addColumn<QList<int>>("ports");
        QList<int> defaults;
        // Both ends belong to the default range, which makes 40 ports.
        for (int p = 4201; p <= 4240; ++p)
            defaults.append(p);
        QTest::newRow("empty") << "" << defaults;
        // Nothing was collected before the bad item, so the defaults apply, although 5000 after it
        // is a valid port.
        QTest::newRow("bad first item") << "abc,5000" << defaults;
        // The range gives three ports, then "abc" ends the reading: 6000 is never reached, and the
        // defaults are not added.
        QTest::newRow("stops at a bad item") << "5000-5002,abc,6000" << QList<int>{5000, 5001, 5002};
        // The result is sorted: 4300 is written first but comes out last.
        QTest::newRow("ascending") << "4300,4100-4101" << QList<int>{4100, 4101, 4300};
        // Zero passes through here; it is listenTCP() that refuses it, as the "port 0" row of
        // noUsablePort() shows.
        QTest::newRow("zero") << "0" << QList<int>{0};
        // The range is clipped: 65536 and 65537 do not fit a port number and drop out.
        QTest::newRow("beyond the port range") << "65535-65537" << QList<int>{65535};
    }

    void portsToTry()
    {
        QFETCH(QString, portList);
        QFETCH(QList<int>, ports);
        QCOMPARE(HostDaemon::portsToTry(portList), ports);
    }

    // The ready file is owner-only and holds what the listener announces;
    // the first peer with the cookie gets the stream, is greeted, and the
    // ready file goes.
    void firstPeerBecomesTheStream()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString request = dir.filePath(QStringLiteral("req1"));
        const int port = freePort();
        QVERIFY(port > 0);

        HostDaemon daemon;
        QSignalSpy ready(&daemon, &HostDaemon::streamReady);
        // With an empty mask nothing is removed from the mode a file is created with, so the 0600
        // found below is the daemon's own doing. The mask belongs to the whole process and is put
        // back at once.
        const mode_t oldMask = ::umask(0);
        const RemoteParams::Tcp tcp = daemon.listenTCP(request, QString::number(port));
        ::umask(oldMask);
        QVERIFY2(tcp.isValid(), qPrintable(daemon.errorString()));
        QCOMPARE(int(tcp.port), port);
        QCOMPARE(tcp.cookie.size(), 64);
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(tcp.cookie).hasMatch());

        const QString readyFile = request + QStringLiteral(".ready");
        QCOMPARE(fileMode(readyFile), 0600);
        QVERIFY(!QFileInfo::exists(readyFile + QStringLiteral(".tmp")));
        ReverseConnectRequestReady written;
        written.unsafeLocalRead(readyFile);
        QCOMPARE(written.status(), ReverseConnectRequestReady::ReadOk);
        QCOMPARE(written.getTcpParams(), tcp);

        // A peer without the cookie is turned away and changes nothing.
        auto intruder = clientFor(QString(64, QLatin1Char('0')));
        QSignalSpy intruderLost(intruder.get(), &XmlStream::disconnectedEarly);
        intruder->connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
        // Waiting for the refusal first means that the daemon has already decided when the next
        // two checks look at it.
        QVERIFY(intruderLost.wait(20000));
        QCOMPARE(ready.count(), 0);
        QVERIFY(QFileInfo::exists(readyFile));

        QString greeting;
        QIODeviceXmlStream *attached = nullptr;
        connect(&daemon, &HostDaemon::streamReady, this, [&](QIODeviceXmlStream *s) {
            attached = s;
        });
        auto node = clientFor(tcp.cookie);
        connect(node.get(), &XmlStream::receiveMessage, this,
                [&greeting](const QString &m) { greeting = m; });
        node->connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
        // Client and daemon share this thread; the event loop run by the macro serves both ends.
        QTRY_COMPARE_WITH_TIMEOUT(greeting, QStringLiteral("Hello BatchNode"), 20000);
        QCOMPARE(ready.count(), 1);
        QVERIFY(attached);
        QVERIFY(!QFileInfo::exists(readyFile));

        // The stream works both ways.
        QSignalSpy toDaemon(attached, &XmlStream::receiveMessage);
        node->sendMessage(QStringLiteral("<hi/>"));
        QVERIFY(toDaemon.wait(10000));

        // No one else is admitted.
        auto late = clientFor(tcp.cookie);
        // This peer has the right cookie, so it is turned away because the stream is already
        // taken.
        QSignalSpy lateLost(late.get(), &XmlStream::disconnectedEarly);
        late->connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
        QVERIFY(lateLost.wait(20000));
        QCOMPARE(ready.count(), 1);
    }

    // A message the peer sends at once after logging in (in the same packet
    // as its last handshake line) reaches whoever took the stream.
    void messageRightAfterLoginArrives()
    {
        QTemporaryDir dir;
        const int port = freePort();
        QVERIFY(port > 0);
        HostDaemon daemon;
        const RemoteParams::Tcp tcp
            = daemon.listenTCP(dir.filePath(QStringLiteral("req")), QString::number(port));
        QVERIFY2(tcp.isValid(), qPrintable(daemon.errorString()));
        QStringList heard;
        // The receiver is connected inside the streamReady handler. A message emitted before that
        // signal would be lost, and the list would stay empty.
        connect(&daemon, &HostDaemon::streamReady, this, [&](QIODeviceXmlStream *s) {
            connect(s, &XmlStream::receiveMessage, this,
                    [&heard](const QString &m) { heard << m; });
        });
        auto node = clientFor(tcp.cookie);
        // Sends from within the connected signal, the earliest moment at which the client counts
        // itself logged in.
        connect(node.get(), &XmlStream::connected, node.get(),
                [&node] { node->sendMessage(QStringLiteral("<first/>")); });
        node->connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
        QTRY_COMPARE_WITH_TIMEOUT(heard, QStringList {QStringLiteral("<first/>")}, 20000);
    }

    // Removing the ready file cancels the listening, and says so.
    void removedReadyFileStopsListening()
    {
        QTemporaryDir dir;
        const QString request = dir.filePath(QStringLiteral("req"));
        const int port = freePort();
        HostDaemon daemon;
        QSignalSpy failed(&daemon, &HostDaemon::failed);
        QVERIFY(daemon.listenTCP(request, QString::number(port)).isValid());
        QVERIFY(QFile::remove(request + QStringLiteral(".ready")));
        // Has to be announced before the warning appears; the test also fails if the warning never
        // comes.
        QTest::ignoreMessage(QtWarningMsg, "The reverse connect request ready has been deleted.");
        QVERIFY(failed.wait(10000));
        QCOMPARE(failed.first().first().toString(),
                 QStringLiteral("The reverse connect request ready has been deleted."));
        // The port is free again.
        QTcpServer again;
        QVERIFY(again.listen(QHostAddress::Any, quint16(port)));
    }

    void noUsablePort_data()
    {
        QTest::addColumn<bool>("kivVariable");
        QTest::addColumn<bool>("portZero");
        QTest::newRow("busy port") << false << false;
        QTest::newRow("busy port, KIV_ variable set") << true << false;
        QTest::newRow("port 0") << false << true;
    }

    // No port: an invalid result and a readable reason; the program goes on.
    void noUsablePort()
    {
        QFETCH(bool, kivVariable);
        QFETCH(bool, portZero);
        // The port list is passed in directly, so "1-2" is not tried. The variable only changes
        // which name the error text suggests.
        if (kivVariable)
            qputenv("KIV_REMOTED_PORTS", "1-2");
        // Holds its port until the end of the test, so the single port offered to the daemon stays
        // taken.
        QTcpServer busy;
        QVERIFY(busy.listen(QHostAddress::Any));
        const QString portList = portZero ? QStringLiteral("0") : QString::number(busy.serverPort());
        QTemporaryDir dir;
        const QString request = dir.filePath(QStringLiteral("req"));
        HostDaemon daemon;
        const QString expected =
            QStringLiteral("Unable to listen on port(s) %1.\nYou can change the ports with %2=range "
                           "(e.g. 4100-4200)")
                .arg(portList, kivVariable ? "KIV_REMOTED_PORTS" : "STRIX_REMOTED_PORTS");
        QTest::ignoreMessage(QtWarningMsg, qPrintable(expected));
        const RemoteParams::Tcp tcp = daemon.listenTCP(request, portList);
        QVERIFY(!tcp.isValid());
        QCOMPARE(tcp.port, quint16(0));
        QCOMPARE(daemon.errorString(), expected);
        QVERIFY(!QFileInfo::exists(request + QStringLiteral(".ready")));
    }

    // Once written, the ready file is never changed by name: in a shared
    // directory the name may by then stand for someone else's link.
    void readyFileModeNotChangedByName()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString request = dir.filePath(QStringLiteral("req"));
        const QString readyFile = request + QStringLiteral(".ready");
        // Earlier tests in this process may have left entries.
        modesChangedByName().clear();
        HostDaemon daemon;
        const mode_t oldMask = ::umask(0);
        const RemoteParams::Tcp tcp = daemon.listenTCP(request, QString::number(freePort()));
        ::umask(oldMask);
        QVERIFY2(tcp.isValid(), qPrintable(daemon.errorString()));
        QCOMPARE(fileMode(readyFile), 0600);
        QVERIFY2(!modesChangedByName().contains(readyFile),
                 qPrintable(modesChangedByName().join(QLatin1Char(' '))));
    }

    void unwritableReadyFile()
    {
        const int port = freePort();
        // The port is usable and only the directory is missing, so the failure comes from writing
        // the file.
        const QString request = QStringLiteral("/no/such/dir/req");
        HostDaemon daemon;
        QTest::ignoreMessage(QtWarningMsg, "Unable to write request ready file '/no/such/dir/req.ready'");
        const RemoteParams::Tcp tcp = daemon.listenTCP(request, QString::number(port));
        QVERIFY(!tcp.isValid());
        QCOMPARE(daemon.errorString(),
                 QStringLiteral("Unable to write request ready file '/no/such/dir/req.ready'"));
        // The listener did not stay behind.
        QTcpServer again;
        QVERIFY(again.listen(QHostAddress::Any, quint16(port)));
    }

    void disconnectServerRemovesTheReadyFile()
    {
        QTemporaryDir dir;
        const QString request = dir.filePath(QStringLiteral("req"));
        const int port = freePort();
        HostDaemon daemon;
        QSignalSpy failed(&daemon, &HostDaemon::failed);
        QVERIFY(daemon.listenTCP(request, QString::number(port)).isValid());
        QVERIFY(QFileInfo::exists(request + QStringLiteral(".ready")));
        daemon.disconnectServer();
        QVERIFY(!QFileInfo::exists(request + QStringLiteral(".ready")));
        QTcpServer again;
        QVERIFY(again.listen(QHostAddress::Any, quint16(port)));
        // The daemon removed the file itself, which must not be reported as a cancellation as in
        // removedReadyFileStopsListening(). The wait leaves time for a late signal to show up.
        QTest::qWait(2500);
        QCOMPARE(failed.count(), 0);
    }
};

QTEST_GUILESS_MAIN(TestHostDaemon)
#include "tst_hostdaemon.moc"
