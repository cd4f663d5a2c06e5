#include "common/remote/tunnelconnector.h"

#include "common/portal/messagepipe.h"
#include "common/portal/portalcommands.h"
#include "common/remote/remoteportal.h"

namespace {

const QString kArrow = QStringLiteral(" -> ");

} // namespace

TunnelConnector::TunnelConnector(const RemoteParams::PreTcp &request, RemoteConnector *carrier)
    : mRequest(request)
    , mCarrier(carrier)
    , mId(carrier ? carrier->id() + 1 : 2)
{
    initPipe(carrier ? carrier->pipe() : nullptr);
    // The tunnel cannot outlive the carrier's connection: losing the
    // carrier is losing the link.
    if (carrier)
        connect(carrier, &QObject::destroyed, this, &RemoteConnector::disconnected);
}

TunnelConnector::~TunnelConnector() = default;

QStringList TunnelConnector::paramsAsList() const
{
    QStringList params = mEndpoint.asList();
    if (mCarrier)
        params += mCarrier->paramsAsList();
    return params;
}

QString TunnelConnector::hostInfo(HostFormat format) const
{
    if (format == Chain) {
        const QString carrier = mCarrier ? mCarrier->hostInfo(Chain) : QString();
        return carrier + kArrow + mRequest.firstHostname();
    }
    QString text = tr("(via tunnel) ");
    if (mEndpoint.isValid())
        text += mEndpoint.toString() + kArrow;
    return text + mRequest.firstHostname();
}

bool TunnelConnector::start(bool)
{
    if (!mCarrier)
        return false;
    ClientMessage forward{QLatin1String(RCMD_FORWARD)};
    forward.insert(QStringLiteral("requestFilename"), mRequest.requestFilename);
    forward.insert(QStringLiteral("portRange"), mRequest.portRange);
    // An unconnected carrier answers nothing: the endpoint then stays
    // invalid and only the requested host is shown.
    const ClientMessage answer = mCarrier->sendAndReceive(forward, -1);
    mEndpoint.hostnames.append(answer.value(QStringLiteral("hostname")).toString());
    mEndpoint.port = quint16(answer.value(QStringLiteral("port")).toUInt());
    return false;
}

void TunnelConnector::finish()
{
    if (!mCarrier)
        return;
    // Called while the portal closes: bounded like its "quit", so that a
    // half-open carrier cannot freeze the window.
    mCarrier->sendAndReceive(ClientMessage(QLatin1String(RCMD_FORCE_FORWARD_RESET)),
                             RemotePortal::QuitTimeoutMs);
}
