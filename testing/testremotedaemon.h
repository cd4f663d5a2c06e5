#pragma once

#include "common/portal/clientmessage.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <memory>

class HostDaemon;
class LocalPortal;
class MessagePipe;
class QIODeviceXmlStream;

// A stand-in for the remote daemon, for tests: it speaks the portal protocol
// with the front end's own message pipe and streams, so its framing always
// matches. Over the stream it is given it first sends "hand shake" with
//   "kiv-remoted version"       (the front end's compatible version unless
//                                told to lie), "kiv-remoted full version",
//   "kiv path", "remote env", "portal info" and, when given,
//   "reverse connect args",
// then answers the front end's commands: "init", "echo" (a text beginning
// with "exception" is answered with an exception), the file, environment and
// helper queries, "create object"/"invoke"/"destroy object" on the objects a
// local portal here creates (their signals travel back as "object emit"),
// "forward", "force-forward-reset", "askpass response", "pong" and "quit".
// "test daemon state" tells a test what the daemon has seen.
//
// "forward" (unless a fixed answer port is given) makes it listen for a back
// end as the real daemon does: it leaves a ready file beside the request
// file, answers "hostname" "localhost" and the port, and once a back end has
// connected relays it to the front end as the tunnel behind the connection
// that asked (receiver id one above that connection's): the back end's
// messages gain that receiver id, the front end's messages for it go to the
// back end, and the back end's loss arrives as "disconnected" for it.
// "force-forward-reset" ends the relay and the listening.
//
// On request it misbehaves, at start or on a given command word: it goes
// silent, exits with a code, crashes, stops mid-message or sends garbage.
class TestRemoteDaemon : public QObject
{
    Q_OBJECT

public:
    enum class Failure {
        None,
        Silent,     // answers nothing from then on, keeps reading
        Exit,       // exits with exitCode, after a line on standard error
        Crash,      // killed by a signal
        Cut,        // half a message, then the end of the stream and exit 0
        Garbage,    // bytes that are no message, then goes on normally
    };

    struct Options
    {
        // Empty: the compatible version of this build.
        QString version;
        QString fullVersion;
        // A handshake without any version.
        bool omitVersion = false;
        QString kivPath;
        QStringList reverseConnectArgs;
        // Prompts relayed as "askpass request" (ids 1, 2, ...) after "init".
        QStringList askPass;
        // Sends "ping" after "init".
        bool ping = false;
        Failure failure = Failure::None;
        // Empty: at start, before the handshake; else on this command word,
        // before answering it.
        QString failOn;
        int exitCode = 0;
        // Every command word received is appended here as a line, at once,
        // so a test can read it after the daemon has gone.
        QString recordFile;
        // "forward" is answered with this port on "localhost" without
        // listening; 0: it listens and relays.
        int forwardPort = 0;
    };

    static constexpr int PortalProtocolVersion = 9;

    explicit TestRemoteDaemon(const Options &options, QObject *parent = nullptr);
    ~TestRemoteDaemon() override;

    // Serves the stream (not owned), which must be open; false when it is
    // not. The process is expected to end when finished() is emitted.
    bool start(QIODeviceXmlStream *stream);

    static QString compatibleVersion();
    // Parses the daemon program's command line; false with a message in
    // `error` on a bad one.
    static bool parseArguments(const QStringList &arguments, Options *options, QString *error,
                               QString *connectTo, QString *cookieFile);

signals:
    // The daemon is done: the stream ended, "quit" came or it exits.
    void finished(int exitCode);

private:
    void received(const ClientMessage &message);
    void serve(const ClientMessage &message);
    ClientMessage answer(const ClientMessage &message);
    ClientMessage invoke(const ClientMessage &message);
    void relayEmission(const QByteArray &emission);
    void sendHandshake();
    void afterInit();
    bool fail();
    void record(const QString &word);
    ClientMessage startForwarding(const ClientMessage &message);
    void relayStreamReady(QIODeviceXmlStream *stream);
    void relayFromBackEnd(const QString &text);
    void relayLost();
    void stopForwarding();

    Options m_options;
    QIODeviceXmlStream *m_stream = nullptr;
    std::unique_ptr<MessagePipe> m_pipe;
    std::unique_ptr<LocalPortal> m_local;
    bool m_silent = false;
    bool m_ended = false;
    int m_serving = 0;
    QStringList m_commands;
    QVariantMap m_environment;
    QVariantList m_askPassAnswers;
    int m_pongs = 0;
    // The listener for a tunnelled back end, and the relay's stream (owned
    // by the listener) once one has connected.
    std::unique_ptr<HostDaemon> m_forward;
    QPointer<QIODeviceXmlStream> m_relay;
    int m_tunnelId = 0;
};
