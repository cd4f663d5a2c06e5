#include "testremotedaemon.h"

#include "common/launch/hostdaemon.h"
#include "common/portal/applicationproperties.h"
#include "common/portal/localportal.h"
#include "common/portal/messagepipe.h"
#include "common/portal/portalcommands.h"
#include "common/portal/portalinfo.h"
#include "common/portal/remotedirectoryinfo.h"
#include "common/portal/remotefileinfo.h"
#include "common/portal/remotepathchecker.h"
#include "common/protocol/exceptionbase.h"
#include "common/streams/qiodevicexmlstream.h"
#include "common/utils/objectlooker.h"
#include "common/utils/syscalls.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QMetaType>
#include <QProcessEnvironment>
#include <QTimer>

#include <csignal>
#include <cstdio>

namespace {

const QString HandShake = QStringLiteral("hand shake");
const QString TestState = QStringLiteral("test daemon state");
const QString Ping = QStringLiteral("ping");
const QString Pong = QStringLiteral("pong");

ClientMessage returning(const QVariant &value)
{
    ClientMessage message;
    message.insert(QStringLiteral("return"), value);
    return message;
}

QString text(const ClientMessage &message, const char *key)
{
    return message.value(QLatin1String(key)).toString();
}

} // namespace

namespace {

// The real daemon serves the session launcher, which every connected portal
// creates among its standard objects; here a bare object stands in for it
// (its methods are not called by the tests, and would answer false).
void registerStandIns()
{
    static const bool registered = [] {
        LocalPortal::registerImplFactory("launch::internal::SessionLaunchImpl",
                                         [] { return new ObjectLooker(); });
        return true;
    }();
    Q_UNUSED(registered)
}

} // namespace

TestRemoteDaemon::TestRemoteDaemon(const Options &options, QObject *parent)
    : QObject(parent)
    , m_options(options)
    , m_pipe(std::make_unique<MessagePipe>())
    , m_local(std::make_unique<LocalPortal>())
{
    registerStandIns();
    connect(m_pipe.get(), &MessagePipe::ready, this, &TestRemoteDaemon::received);
    connect(m_pipe.get(), &MessagePipe::disconnected, this, [this] {
        if (!m_ended) {
            m_ended = true;
            emit finished(0);
        }
    });
    connect(m_local.get(), &LocalPortal::objectEmitReady, this,
            [this](QByteArray &emission) { relayEmission(emission); }, Qt::DirectConnection);
}

TestRemoteDaemon::~TestRemoteDaemon()
{
    stopForwarding();
}

QString TestRemoteDaemon::compatibleVersion()
{
    return sc_versionForCompatibility(PortalProtocolVersion);
}

bool TestRemoteDaemon::start(QIODeviceXmlStream *stream)
{
    if (!stream || !stream->isOpen())
        return false;
    m_stream = stream;
    m_pipe->init(stream);
    if (m_options.failOn.isEmpty() && fail())
        return true;
    sendHandshake();
    return true;
}

void TestRemoteDaemon::sendHandshake()
{
    ClientMessage handshake(HandShake);
    if (!m_options.omitVersion) {
        handshake.insert(QStringLiteral("kiv-remoted version"),
                         m_options.version.isEmpty() ? compatibleVersion() : m_options.version);
        handshake.insert(QStringLiteral("kiv-remoted full version"),
                         m_options.fullVersion.isEmpty() ? sc_version() : m_options.fullVersion);
    }
    handshake.insert(QStringLiteral("kiv path"), m_options.kivPath);
    QVariantMap environment;
    const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
    for (const QString &name : system.keys())
        environment.insert(name, system.value(name));
    handshake.insert(QStringLiteral("remote env"), environment);
    PortalInfo info;
    info.init();
    QByteArray infoBytes;
    {
        QDataStream out(&infoBytes, QIODevice::WriteOnly);
        out << info;
    }
    handshake.insert(QStringLiteral("portal info"), infoBytes);
    if (!m_options.reverseConnectArgs.isEmpty())
        handshake.insert(QStringLiteral("reverse connect args"), m_options.reverseConnectArgs);
    m_pipe->rawSend(handshake);
}

void TestRemoteDaemon::record(const QString &word)
{
    m_commands.append(word);
    if (m_options.recordFile.isEmpty())
        return;
    QFile file(m_options.recordFile);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(word.toUtf8() + '\n');
}

// True when the daemon stops serving here.
bool TestRemoteDaemon::fail()
{
    QIODevice *out = m_stream ? m_stream->outputStream() : nullptr;
    switch (m_options.failure) {
    case Failure::None:
        return false;
    case Failure::Silent:
        m_silent = true;
        return true;
    case Failure::Exit:
        if (m_options.exitCode == 127)
            fputs("sh: 1: kiv-remoted: not found\n", stderr);
        else
            fprintf(stderr, "kiv-remoted: exiting with status %d\n", m_options.exitCode);
        fflush(stderr);
        m_ended = true;
        m_pipe->resetStream();
        emit finished(m_options.exitCode);
        return true;
    case Failure::Crash:
        fflush(stdout);
        fflush(stderr);
        ::raise(SIGKILL);
        return true;
    case Failure::Cut:
        if (out) {
            out->write("<KIV_MESSAGE>aGFuZCBzaGFr");
            m_stream->flush();
        }
        m_ended = true;
        m_pipe->resetStream();
        emit finished(0);
        return true;
    case Failure::Garbage:
        if (out) {
            out->write("\x01\x02 this is <not> a </message> &&& \xff\xfe\n");
            m_stream->flush();
        }
        return false;
    }
    return false;
}

void TestRemoteDaemon::received(const ClientMessage &message)
{
    if (m_silent || m_ended)
        return;
    if (m_tunnelId != 0 && message.value(MessagePipe::RECEIVER_ID).toInt() == m_tunnelId) {
        if (m_relay) {
            ClientMessage relayed = message;
            relayed.remove(MessagePipe::RECEIVER_ID);
            m_relay->sendMessage(MessagePipe::toBase64(relayed), true);
        } else {
            // Nobody behind the tunnel: the sender must not wait for ever.
            m_pipe->sendDisconnectedCmd(m_tunnelId, QStringLiteral("No back end is connected."));
        }
        return;
    }
    const QString word = message.name();
    // The listener's greeting to a back end that connected back carries no
    // command.
    if (word.isEmpty())
        return;
    record(word);
    if (!m_options.failOn.isEmpty() && word == m_options.failOn) {
        // Once only: garbage is sent once and the daemon goes on.
        m_options.failOn = QStringLiteral("\n");
        if (fail())
            return;
    }
    serve(message);
}

void TestRemoteDaemon::serve(const ClientMessage &message)
{
    const QString word = message.name();
    ++m_serving;
    ClientMessage reply;
    try {
        reply = answer(message);
    } catch (ExceptionBase *e) {
        reply = ClientMessage::exception(e->getTrace(), e->getMessages());
        delete e;
    }
    --m_serving;
    m_pipe->sendResponse(message, reply);

    if (word == QLatin1String(RCMD_INIT)) {
        afterInit();
    } else if (word == QLatin1String(RCMD_QUIT)) {
        m_ended = true;
        m_stream->flush();
        emit finished(0);
    }
}

void TestRemoteDaemon::afterInit()
{
    for (int i = 0; i < m_options.askPass.size(); ++i) {
        ClientMessage request(QString::fromLatin1(RCMD_ASKPASS_REQUEST));
        request.insert(QLatin1String(RCMD_ATTR_ID), i + 1);
        request.insert(QStringLiteral("prompt"), m_options.askPass.at(i));
        m_pipe->rawSend(request);
    }
    if (m_options.ping)
        m_pipe->rawSend(ClientMessage(Ping));
}

ClientMessage TestRemoteDaemon::answer(const ClientMessage &message)
{
    const QString word = message.name();
    const QVariant param = message.param();
    if (word == QLatin1String(RCMD_INIT)) {
        m_environment = message.value(QStringLiteral("environment")).toMap();
        return ClientMessage();
    }
    if (word == QLatin1String(RCMD_ECHO)) {
        const QString said = param.toString();
        if (said.startsWith(QLatin1String("exception")))
            return ClientMessage::exception(QStringLiteral("echo"), { said });
        return ClientMessage::response(said);
    }
    if (word == QLatin1String(RCMD_GET_DIRECTORY_INFO))
        return m_local->getDirectoryInfo(param.toString()).toMessage();
    if (word == QLatin1String(RCMD_GET_FILEINFO))
        return m_local->getFileInfo(param.toString()).toMessage();
    if (word == QLatin1String(RCMD_FILE_EXISTS))
        return returning(m_local->fileExists(param.toString()));
    if (word == QLatin1String(RCMD_GET_ENVIRONMENT_VARIABLE))
        return returning(m_local->getEnvironmentVariable(param.toString()));
    if (word == QLatin1String(RCMD_EXPAND_VARS))
        return returning(m_local->expandVariables(param.toString()));
    if (word == QLatin1String(RCMD_GET_PATH_CHECKER))
        return m_local->getPathChecker(param.toString()).toMessage();
    if (word == QLatin1String(RCMD_TEST_REMOTE_LAUNCH))
        return returning(m_local->testRemoteLaunch());
    if (word == QLatin1String(RCMD_PROBE_APPLICATION_PROPERTIES)) {
        const auto types = ApplicationProperties::Types(message.value(QStringLiteral("types")).toInt());
        return m_local->probeApplicationProperties(text(message, "app"), types).toMessage();
    }
    if (word == QLatin1String(RCMD_HELPER_EXEC)) {
        return returning(m_local->helper_exec(text(message, "cmdline"),
                                              message.value(QStringLiteral("showErr")).toBool(),
                                              message.value(QStringLiteral("ignoreErrors")).toBool(),
                                              text(message, "inputFile")));
    }
    if (word == QLatin1String(RCMD_CREATE_OBJECT)) {
        const int id = m_local->createObject(param.toString(), nullptr);
        if (id < 0) {
            return ClientMessage::exception(QStringLiteral("create object"),
                                            { QStringLiteral("Cannot create an object of class %1")
                                                  .arg(param.toString()) });
        }
        return returning(id);
    }
    if (word == QLatin1String(RCMD_DESTROY_OBJECT)) {
        m_local->destroyObject(param.toInt());
        return ClientMessage();
    }
    if (word == QLatin1String(RCMD_INVOKE))
        return invoke(message);
    if (word == QLatin1String(RCMD_FORWARD)) {
        if (m_options.forwardPort == 0)
            return startForwarding(message);
        ClientMessage reply;
        reply.insert(QStringLiteral("hostname"), QStringLiteral("localhost"));
        reply.insert(QStringLiteral("port"), m_options.forwardPort);
        return reply;
    }
    if (word == QLatin1String(RCMD_FORCE_FORWARD_RESET)) {
        stopForwarding();
        return ClientMessage();
    }
    if (word == QLatin1String(RCMD_QUIT))
        return ClientMessage();
    if (word == QLatin1String(RCMD_ASKPASS_RESPONSE)) {
        QVariantMap seen;
        seen.insert(QStringLiteral("id"), message.value(QStringLiteral("id")));
        seen.insert(QStringLiteral("exit code"), message.value(QStringLiteral("exit code")));
        seen.insert(QStringLiteral("password"), message.value(QLatin1String(RCMD_ATTR_PASSWORD)));
        m_askPassAnswers.append(seen);
        return ClientMessage();
    }
    if (word == Pong) {
        ++m_pongs;
        return ClientMessage();
    }
    if (word == TestState) {
        ClientMessage state;
        state.insert(QStringLiteral("commands"), m_commands);
        state.insert(QStringLiteral("environment"), m_environment);
        state.insert(QStringLiteral("askpass"), m_askPassAnswers);
        state.insert(QStringLiteral("pongs"), m_pongs);
        return state;
    }
    return ClientMessage::exception(QStringLiteral("daemon"),
                                    { QStringLiteral("Unknown command \"%1\"").arg(word) });
}

// "forward": "requestFilename", "portRange" -> "hostname", "port"; a refusal
// when no port can be listened on.
ClientMessage TestRemoteDaemon::startForwarding(const ClientMessage &message)
{
    stopForwarding();
    m_tunnelId = qMax(1, message.value(MessagePipe::RECEIVER_ID).toInt()) + 1;
    m_forward = std::make_unique<HostDaemon>();
    connect(m_forward.get(), &HostDaemon::streamReady, this, &TestRemoteDaemon::relayStreamReady);
    const RemoteParams::Tcp endpoint = m_forward->listenTCP(text(message, "requestFilename"),
                                                            text(message, "portRange"));
    if (!endpoint.isValid()) {
        const QString why = m_forward->errorString();
        m_forward.reset();
        return ClientMessage::exception(QStringLiteral("forward"), { why });
    }
    ClientMessage reply;
    reply.insert(QStringLiteral("hostname"), QStringLiteral("localhost"));
    reply.insert(QStringLiteral("port"), uint(endpoint.port));
    return reply;
}

void TestRemoteDaemon::relayStreamReady(QIODeviceXmlStream *stream)
{
    m_relay = stream;
    // Direct: the back end's messages keep their order with the rest.
    connect(stream, &XmlStream::receiveMessage, this, &TestRemoteDaemon::relayFromBackEnd,
            Qt::DirectConnection);
    connect(stream, &XmlStream::disconnected, this, &TestRemoteDaemon::relayLost);
    connect(stream, &XmlStream::disconnectedEarly, this, &TestRemoteDaemon::relayLost);
}

void TestRemoteDaemon::relayFromBackEnd(const QString &text)
{
    if (m_ended)
        return;
    ClientMessage message = ClientMessage::decode(text);
    if (message.isEmpty())
        return;
    message.insert(MessagePipe::RECEIVER_ID, m_tunnelId);
    m_pipe->rawSend(message);
}

void TestRemoteDaemon::relayLost()
{
    if (!m_relay)
        return;
    const QString reason = m_relay->closeReason();
    disconnect(m_relay.data(), nullptr, this, nullptr);
    m_relay = nullptr;
    if (!m_ended)
        m_pipe->sendDisconnectedCmd(m_tunnelId, reason);
}

void TestRemoteDaemon::stopForwarding()
{
    if (m_relay)
        disconnect(m_relay.data(), nullptr, this, nullptr);
    m_relay = nullptr;
    m_forward.reset();
}

// "args" holds ten (type name, value) pairs; the values are passed by their
// registered types. "ret" names the return type, whose value travels back in
// "r" as a return pack.
ClientMessage TestRemoteDaemon::invoke(const ClientMessage &message)
{
    const int id = message.value(QLatin1String(RCMD_ATTR_ID)).toInt();
    const QByteArray slot = text(message, RCMD_ATTR_SLOT).toLatin1();
    QStringList typeNames;
    const QVariantList values =
        ClientMessage::unpackArguments(message.value(QStringLiteral("args")).toByteArray(), &typeNames);
    QList<QByteArray> names;
    QGenericArgument args[ClientMessage::maxArguments];
    for (int i = 0; i < values.size() && i < typeNames.size() && i < ClientMessage::maxArguments; ++i) {
        if (typeNames.at(i).isEmpty())
            continue;
        names.append(typeNames.at(i).toLatin1());
        args[i] = QGenericArgument(names.last().constData(), values.at(i).constData());
    }
    const QLatin1String slotName(slot.constData(), slot.size());
    const QString retName = text(message, "ret");
    if (retName.isEmpty()) {
        const bool ok = m_local->invoke(id, slotName, message.value(QLatin1String(RCMD_ATTR_ASYNC)).toBool(),
                                        args[0], args[1], args[2], args[3], args[4], args[5],
                                        args[6], args[7], args[8], args[9]);
        return returning(ok);
    }
    const QByteArray retType = retName.toLatin1();
    const int type = QMetaType::type(retType.constData());
    if (type == QMetaType::UnknownType)
        return returning(false);
    QVariant ret(type, nullptr);
    const QGenericReturnArgument r(retType.constData(), ret.data());
    const bool ok = m_local->invoke(id, slotName, r, args[0], args[1], args[2], args[3], args[4],
                                    args[5], args[6], args[7], args[8], args[9]);
    ClientMessage reply = returning(ok);
    QByteArray pack;
    ClientMessage::packReturn(r, &pack);
    reply.insert(QStringLiteral("r"), pack);
    return reply;
}

// The marshalled emission (object id, signature, argument count, the
// arguments as variants) travels as "object emit"; during a command it rides
// on that command's answer, otherwise it goes at once.
void TestRemoteDaemon::relayEmission(const QByteArray &emission)
{
    QDataStream in(emission);
    qint32 id = 0;
    QString signature;
    QVariantList arguments;
    in >> id >> signature >> arguments;
    ClientMessage message(QString::fromLatin1(RCMD_OBJECT_EMIT));
    message.insert(QLatin1String(RCMD_ATTR_ID), int(id));
    message.insert(QStringLiteral("signal"), signature);
    message.insert(QStringLiteral("arguments"), arguments);
    if (m_serving > 0)
        m_pipe->queueEmit(message);
    else
        m_pipe->rawSend(message);
}

bool TestRemoteDaemon::parseArguments(const QStringList &arguments, Options *options,
                                      QString *error, QString *connectTo, QString *cookieFile)
{
    auto value = [&](int &i, QString *out) {
        if (i + 1 >= arguments.size()) {
            *error = QStringLiteral("%1 needs a value").arg(arguments.at(i));
            return false;
        }
        *out = arguments.at(++i);
        return true;
    };
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &arg = arguments.at(i);
        QString v;
        if (arg == QLatin1String("--version")) {
            if (!value(i, &options->version))
                return false;
        } else if (arg == QLatin1String("--full-version")) {
            if (!value(i, &options->fullVersion))
                return false;
        } else if (arg == QLatin1String("--no-version")) {
            options->omitVersion = true;
        } else if (arg == QLatin1String("--kiv-path")) {
            if (!value(i, &options->kivPath))
                return false;
        } else if (arg == QLatin1String("--reverse-connect-arg")) {
            if (!value(i, &v))
                return false;
            options->reverseConnectArgs.append(v);
        } else if (arg == QLatin1String("--askpass")) {
            if (!value(i, &v))
                return false;
            options->askPass.append(v);
        } else if (arg == QLatin1String("--ping")) {
            options->ping = true;
        } else if (arg == QLatin1String("--silent")) {
            options->failure = Failure::Silent;
        } else if (arg == QLatin1String("--crash")) {
            options->failure = Failure::Crash;
        } else if (arg == QLatin1String("--cut")) {
            options->failure = Failure::Cut;
        } else if (arg == QLatin1String("--garbage")) {
            options->failure = Failure::Garbage;
        } else if (arg == QLatin1String("--exit")) {
            if (!value(i, &v))
                return false;
            bool ok = false;
            options->exitCode = v.toInt(&ok);
            if (!ok || options->exitCode < 0 || options->exitCode > 255) {
                *error = QStringLiteral("--exit needs a status from 0 to 255");
                return false;
            }
            options->failure = Failure::Exit;
        } else if (arg == QLatin1String("--on")) {
            if (!value(i, &options->failOn))
                return false;
        } else if (arg == QLatin1String("--record")) {
            if (!value(i, &options->recordFile))
                return false;
        } else if (arg == QLatin1String("--forward-port")) {
            if (!value(i, &v))
                return false;
            options->forwardPort = v.toInt();
        } else if (arg == QLatin1String("--connect")) {
            if (!value(i, connectTo))
                return false;
        } else if (arg == QLatin1String("--cookie-file")) {
            if (!value(i, cookieFile))
                return false;
        } else {
            *error = QStringLiteral("unknown argument %1").arg(arg);
            return false;
        }
    }
    return true;
}
