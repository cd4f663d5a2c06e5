#pragma once

#include "common/launch/hostdaemon.h"
#include "common/launch/remoteparams.h"
#include "common/remote/remoteconnector.h"

class QIODeviceXmlStream;

// Waits for a back end to connect back: the front end listens on a port of
// the request's range and leaves a ready file (host names, port, session
// cookie) beside the request file for the back end to read. The first back
// end that proves the cookie becomes this connector's stream.
//   created -> listening (start) -> connected (onStreamReady)
//           -> finished (finish: stream detached, listener and ready file gone)
// Its text in both formats: ":<port> -> <requested host>" once listening,
// the requested host alone before.
class TcpServerConnector : public RemoteConnector
{
    Q_OBJECT

public:
    explicit TcpServerConnector(const RemoteParams::PreTcp &request, RemotePortal *portal = nullptr);
    ~TcpServerConnector() override;

    QStringList paramsAsList() const override;
    QString hostInfo(HostFormat format) const override;
    // Always false: only the asynchronous start is meaningful. When no port
    // can be listened on, or the ready file cannot be written, the portal
    // is told why and reports the connection as failed.
    bool start(bool synchronous) override;
    void finish() override;

    const RemoteParams::Tcp &endpoint() const { return mEndpoint; }

public slots:
    void onStreamReady(QIODeviceXmlStream *stream);
    // The stream's loss reaches the portal through the base class.
    void connectionFailed();

private:
    void fail(const QString &message);

    HostDaemon mDaemon;
    RemoteParams::PreTcp mRequest;
    RemoteParams::Tcp mEndpoint;
};
