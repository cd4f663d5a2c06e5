// The answer to the daemon's handshake: version check, the daemon's
// description of its host, and the "init" message.
//
// "hand shake" keys read:
//   "kiv-remoted version"       text, required: must equal our compatibility text
//   "kiv-remoted full version"  text, optional: shown when the versions differ
//   "kiv path"                  text: installation directory on the remote host
//   "remote env"                map: the daemon's environment
//   "portal info"               bytes: a PortalInfo written with QDataStream
//   "reverse connect args"      string list, optional
// "init" sent back: "environment" = map of forwarded debug settings, each
// under "STRIX_" + its name.

#include "common/portal/portalcommands.h"
#include "common/protocol/exception.h"
#include "common/remote/remoteportal.h"
#include "common/startup/zorvanetool.h"
#include "common/utils/pathbytes.h"
#include "common/utils/suiteenv.h"
#include "common/utils/syscalls.h"

#include <QDataStream>

namespace {

const QString kDaemonName = QStringLiteral("kiv-remoted");

struct ForwardedSetting
{
    const char *name;
    bool isFileName;
};

constexpr ForwardedSetting kForwarded[] = {
    {"REMOTE_DAEMON_DEBUG_LOG", true},
    {"REMOTE_DEBUG_KIVCLIENT", true},
    {"REMOTE_DEBUG_WAIT", false},
    {"REMOTE_DAEMON_CONNECTION_LOST_TIMEOUT", false},
    {"REMOTE_DAEMON_PING_TIMEOUT", false},
    {"REMOTE_DAEMON_DISABLE_RENDEZVOUS_TEST_ONLY", false},
};

QString toolName()
{
    const ZorvaneTool *tool = ZorvaneTool::currentTool();
    return tool ? tool->getFriendlyName() : QString();
}

} // namespace

QVariantMap RemotePortal::forwardedSettings()
{
    QVariantMap environment;
    for (const ForwardedSetting &setting : kForwarded) {
        for (int i = 0; i < suiteenv::prefixCount; ++i) {
            const QByteArray variable = QByteArray(suiteenv::prefix(i)) + setting.name;
            if (!qEnvironmentVariableIsSet(variable.constData()))
                continue;
            const QByteArray raw = qgetenv(variable.constData());
            const QString value
                = setting.isFileName ? pathFromBytes(raw) : QString::fromLocal8Bit(raw);
            environment.insert(QLatin1String("STRIX_") + QLatin1String(setting.name), value);
            break;
        }
    }
    return environment;
}

QPair<RemotePortal::StartStatus, QString> RemotePortal::initDaemon(const ClientMessage &handshake,
                                                                   bool synchronousStartup)
{
    if (!synchronousStartup)
        disconnect(mHandshakeConnection);

    const QString versionKey = QStringLiteral("kiv-remoted version");
    if (!handshake.contains(versionKey)) {
        const QString reason = mConnector->closeReason();
        const QString text = reason.isNull()
            ? tr("The %1 daemon did not produce the expected output.").arg(kDaemonName)
            : tr("The %1 daemon did not produce the expected output:\n%2").arg(kDaemonName, reason);
        queueConnectionFailedError(text, PriorityNoDaemonOutput);
        return qMakePair(StartNoDaemonOutput, text);
    }

    const bool ignore = !suiteEnvText("IGNORE_VERSION_MISMATCH").isEmpty();
    const QString remoteVersion = handshake.value(versionKey).toString();
    if (!ignore && remoteVersion != sc_versionForCompatibility(STRIX_PORTAL_RPC_VERSION)) {
        const QString fullKey = QStringLiteral("kiv-remoted full version");
        const QString remote =
            handshake.contains(fullKey) ? handshake.value(fullKey).toString() : remoteVersion;
        const QString text =
            QStringLiteral("The local version of %1 (%2) is not compatible with the remote "
                           "version (%3).\n\nPlease ensure you have the same version installed "
                           "on the local and remote hosts.")
                .arg(toolName(), sc_version(), remote);
        queueConnectionFailedError(text, PriorityVersionMismatch);
        return qMakePair(StartVersionMismatch, text);
    }

    mKivPath = handshake.value(QStringLiteral("kiv path")).toString();
    setHostEnvironment(handshake.value(QStringLiteral("remote env")).toMap());
    {
        QByteArray bytes = handshake.value(QStringLiteral("portal info")).toByteArray();
        QDataStream in(&bytes, QIODevice::ReadOnly);
        PortalInfo info;
        in >> info;
        // A description that does not read whole is not taken half.
        if (in.status() == QDataStream::Ok)
            setInfo(info);
    }
    const QString argsKey = QStringLiteral("reverse connect args");
    if (handshake.contains(argsKey))
        mReverseConnectArgs = handshake.value(argsKey).toStringList();

    ClientMessage initMessage{QLatin1String(RCMD_INIT)};
    initMessage.insert(QStringLiteral("environment"), forwardedSettings());
    mConnected = true;
    sendSync(initMessage, nullptr, -1);
    mStarted = true;
    // The "init" found the link gone: that is reported already, and the
    // portal counts as lost rather than as connected.
    if (mConnectionLost)
        return qMakePair(StartOk, QString());

    emit connectionSucceeded();
    startKeepAliveTimer();
    return qMakePair(StartOk, QString());
}
