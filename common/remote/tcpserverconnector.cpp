#include "common/remote/tcpserverconnector.h"

#include "common/portal/messagepipe.h"
#include "common/remote/remoteportal.h"
#include "common/streams/qiodevicexmlstream.h"

TcpServerConnector::TcpServerConnector(const RemoteParams::PreTcp &request, RemotePortal *portal)
    : RemoteConnector(portal)
    , mRequest(request)
{
    initPipe();
    connect(&mDaemon, &HostDaemon::streamReady, this, &TcpServerConnector::onStreamReady);
    // Someone removed the ready file: nobody can connect any more.
    connect(&mDaemon, &HostDaemon::failed, this, &TcpServerConnector::fail);
    connect(pipe(), &MessagePipe::disconnected, this, &TcpServerConnector::connectionFailed);
}

TcpServerConnector::~TcpServerConnector()
{
    // The listener owns the stream: the pipe lets go of it first.
    if (MessagePipe *p = pipe())
        p->resetStream();
}

QStringList TcpServerConnector::paramsAsList() const
{
    return mEndpoint.asList();
}

QString TcpServerConnector::hostInfo(HostFormat) const
{
    if (!mEndpoint.isValid())
        return mRequest.firstHostname();
    return QStringLiteral(":%1 -> %2").arg(mEndpoint.port).arg(mRequest.firstHostname());
}

bool TcpServerConnector::start(bool)
{
    mEndpoint = mDaemon.listenTCP(mRequest.requestFilename, mRequest.portRange);
    // A GUI program must not end because a port is busy: the connection
    // fails with the listener's reason instead.
    if (!mEndpoint.isValid())
        fail(mDaemon.errorString());
    return false;
}

void TcpServerConnector::finish()
{
    if (MessagePipe *p = pipe())
        p->resetStream();
    mDaemon.disconnectServer();
}

void TcpServerConnector::onStreamReady(QIODeviceXmlStream *stream)
{
    // Attached here, before the listener greets the back end, so that
    // nothing the back end sends right after logging in is missed.
    pipe()->init(stream);
}

void TcpServerConnector::connectionFailed()
{
}

void TcpServerConnector::fail(const QString &message)
{
    if (RemotePortal *p = portal())
        p->queueConnectionFailedError(message, RemotePortal::PriorityProcessError);
}
