#include "hostdaemon.h"

#include "common/streams/qiodevicexmlstream.h"
#include "common/streams/serverclientxmlstream.h"
#include "common/streams/tcpauth.h"
#include "common/streams/tcpxmlstreamserver.h"
#include "common/streams/xmlstreamserverclient.h"
#include "common/utils/compactset.h"
#include "common/utils/hostnames.h"
#include "common/utils/syscalls.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

namespace {

// The name the user would set: the first of the prefixed names that is set,
// else the STRIX_ one.
QString remotedPortsVariable()
{
    for (const char *prefix : {"KIV_", "LUM_", "ZORVANE_"}) {
        const QByteArray name = QByteArray(prefix) + "REMOTED_PORTS";
        if (qEnvironmentVariableIsSet(name.constData()))
            return QString::fromLatin1(name);
    }
    return QStringLiteral("STRIX_REMOTED_PORTS");
}

CompactSet<int> portSet(const QString &ports)
{
    CompactSet<int> set;
    // Items up to the first bad one count; the rest is ignored.
    set.parseRanges(ports);
    if (set.isEmpty())
        set.insertRange(Range<int>(HostDaemon::DefaultFirstPort, HostDaemon::DefaultLastPort + 1));
    return set;
}

} // namespace

HostDaemon::HostDaemon(QObject *parent)
    : QObject(parent)
    , m_checkTimer(new QTimer(this))
{
    qRegisterMetaType<QIODeviceXmlStream *>();
    connect(m_checkTimer, &QTimer::timeout, this, &HostDaemon::checkForRequestReadyFile);
}

HostDaemon::~HostDaemon()
{
    delete m_checkTimer;
    delete m_server;
    m_ready.unsafeLocalDeleteFile();
}

QList<int> HostDaemon::portsToTry(const QString &ports)
{
    QList<int> result;
    const CompactSet<int> set = portSet(ports);
    for (auto it = set.begin(); it != set.end(); ++it) {
        const Range<int> range = *it;
        const int first = qMax(range.first, 0);
        const int end = qMin(range.end, 65536);
        for (int port = first; port < end; ++port)
            result.append(port);
    }
    return result;
}

RemoteParams::Tcp HostDaemon::listenTCP(const QString &requestFile, const QString &ports)
{
    m_error.clear();
    delete m_server;
    m_server = new TcpXmlStreamServer(QStringLiteral("Strix"), this);
    m_server->setAcceptConnections(true);

    TcpAuth auth = TcpAuth::fromEnv(true);
    const QString cookie = auth.makeTcpCookie();
    auth.setCookie(cookie);
    m_server->setAuth(auth);
    connect(m_server, &XmlStreamServer::firstClientConnected, this,
            &HostDaemon::batchNodeConnected);

    for (int port : portsToTry(ports)) {
        // Port 0 would be any free port, which the ready file cannot name
        // in advance; it is never accepted.
        if (port == 0)
            break;
        if (!m_server->listen(port))
            continue;
        m_ready = buildRequestReady(cookie, quint16(port));
        if (!writeRequestReady(requestFile, m_ready))
            return fail(m_error);
        return m_ready.getTcpParams();
    }

    const QString message =
        QStringLiteral("Unable to listen on port(s) %1.\nYou can change the ports with %2=range "
                       "(e.g. 4100-4200)")
            .arg(portSet(ports).toPaddedString(0), remotedPortsVariable());
    qWarning("%s", message.toLocal8Bit().constData());
    return fail(message);
}

RemoteParams::Tcp HostDaemon::fail(const QString &message)
{
    m_error = message;
    // No listener stays behind a failure.
    delete m_server;
    m_server = nullptr;
    return RemoteParams::Tcp();
}

ReverseConnectRequestReady HostDaemon::buildRequestReady(const QString &cookie,
                                                         unsigned short port)
{
    ReverseConnectRequestReady ready;
    RemoteParams::Tcp &tcp = ready.getTcpParams();
    tcp.hostnames = localHostNamesAndAddresses();
    tcp.port = port;
    tcp.cookie = cookie;
    return ready;
}

bool HostDaemon::writeRequestReady(const QString &requestFile, ReverseConnectRequestReady &ready)
{
    m_readyFilePath = ReverseConnectRequestReady::getConnectRequestReadyFilename(requestFile);
    // The notice holds the session cookie: it is written owner-only from
    // the moment it is created, and nothing changes it by name afterwards
    // (in a shared directory the name may have been replaced meanwhile).
    if (!ready.unsafeLocalWrite(m_readyFilePath)) {
        m_error = QStringLiteral("Unable to write request ready file '%1'").arg(m_readyFilePath);
        qWarning("Unable to write request ready file '%s'",
                 m_readyFilePath.toLocal8Bit().constData());
        m_readyFilePath.clear();
        return false;
    }
    m_checkTimer->start(CheckInterval);
    return true;
}

void HostDaemon::disconnectServer()
{
    delete m_server;
    m_server = nullptr;
    deleteConnectRequestReadyFile();
}

void HostDaemon::deleteConnectRequestReadyFile()
{
    m_checkTimer->stop();
    if (!m_readyFilePath.isEmpty())
        sc_unlink(QFile::encodeName(m_readyFilePath).constData());
    m_readyFilePath.clear();
}

void HostDaemon::batchNodeConnected()
{
    if (!m_server)
        return;
    m_server->setAcceptConnections(false);
    XmlStreamServerClient *client = m_server->client(0);
    ServerClientXmlStream *serverStream = client ? client->stream() : nullptr;
    auto *stream =
        serverStream ? qobject_cast<QIODeviceXmlStream *>(serverStream->stream()) : nullptr;
    if (!stream) {
        qWarning("Internal Error: HostDaemon: the first client has no message stream");
        return;
    }
    // Whoever takes the stream attaches to it before the greeting goes out.
    // The receiver may end the listening (and the stream with it) at once.
    const QPointer<HostDaemon> self(this);
    const QPointer<QIODeviceXmlStream> alive(stream);
    emit streamReady(stream);
    if (alive)
        alive->sendMessage(QStringLiteral("Hello BatchNode"), true);
    if (self)
        deleteConnectRequestReadyFile();
}

void HostDaemon::checkForRequestReadyFile()
{
    if (QFileInfo::exists(m_readyFilePath))
        return;
    qWarning("The reverse connect request ready has been deleted.");
    delete m_server;
    m_server = nullptr;
    deleteConnectRequestReadyFile();
    emit failed(tr("The reverse connect request ready has been deleted."));
}
