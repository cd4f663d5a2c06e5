#pragma once

#include "common/launch/remoteparams.h"
#include "common/remote/remoteconnector.h"

#include <QPointer>

// Reaches a further host through an existing connection: the daemon at the
// far end of the carrier listens there on the front end's behalf and relays
// the back end that connects to it. The tunnel has no stream of its own; it
// shares the carrier's pipe under the receiver id one above the carrier's.
//   created -> forwarded (start: "forward" answered with the daemon's
//   listening host and port) -> finished (finish: "force-forward-reset")
//
// "forward" sent through the carrier:
//   "requestFilename"  text: the request file on the remote host
//   "portRange"        text: the ports the daemon may listen on
// answered with "hostname" (text) and "port" (unsigned).
//
// Texts: Chain "<carrier's chain> -> <requested host>"; Description
// "(via tunnel) <host>:<port> -> <requested host>" once forwarded,
// "(via tunnel) <requested host>" before.
class TunnelConnector : public RemoteConnector
{
    Q_OBJECT

public:
    // The carrier is not owned; its pipe is shared.
    TunnelConnector(const RemoteParams::PreTcp &request, RemoteConnector *carrier);
    ~TunnelConnector() override;

    int id() const override { return mId; }
    QStringList paramsAsList() const override;
    QString hostInfo(HostFormat format) const override;
    // Always false: only the asynchronous start is meaningful.
    bool start(bool synchronous) override;
    void finish() override;

    // Null once the carrier is gone.
    RemoteConnector *carrier() const { return mCarrier; }
    const RemoteParams::Tcp &endpoint() const { return mEndpoint; }

private:
    RemoteParams::PreTcp mRequest;
    RemoteParams::Tcp mEndpoint;
    QPointer<RemoteConnector> mCarrier;
    int mId;
};
