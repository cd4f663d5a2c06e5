// Synchronous "echo" through a connected remote portal: the portal and its
// connector on this thread, a daemon stand-in on another thread of the same
// process answering the handshake, "init" and every echo, the two joined by
// framed streams over pipes. Measures what a portal call costs on top of
// the message pipe, without ssh or a network.
//
// Usage: remoteecho [calls]        goal: median under 500 us

#include "bench/echotiming.h"
#include "bench/pipesupport.h"
#include "common/portal/messagepipe.h"
#include "common/remote/remoteconnector.h"
#include "common/remote/remoteportal.h"
#include "common/streams/qiodevicexmlstream.h"
#include "common/utils/syscalls.h"

#include <QCoreApplication>
#include <QSemaphore>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <unistd.h>

namespace {

// Sends the handshake, then answers "echo" with its parameter and every
// other numbered command with {"return": true}.
class Daemon : public QThread
{
public:
    Daemon(int in, int out)
        : m_in(in)
        , m_out(out)
    {
    }
    QSemaphore up;

protected:
    void run() override
    {
        QIODeviceXmlStream stream(QStringLiteral("daemon"));
        attach(&stream, m_in, m_out);
        MessagePipe pipe;
        pipe.init(&stream);
        QObject::connect(&pipe, &MessagePipe::ready, [&pipe](const ClientMessage &m) {
            if (!m.contains(MessagePipe::COMMAND_ID))
                return;
            ClientMessage answer;
            if (m.name() == QLatin1String("echo"))
                answer = ClientMessage::response(m.param());
            else
                answer.insert(QStringLiteral("return"), true);
            pipe.sendResponse(m, answer);
        });
        ClientMessage handshake(QStringLiteral("hand shake"));
        handshake.insert(QStringLiteral("kiv-remoted version"),
                         sc_versionForCompatibility(STRIX_PORTAL_RPC_VERSION));
        handshake.insert(QStringLiteral("kiv path"), QStringLiteral("/opt/strix"));
        pipe.rawSend(handshake);
        up.release();
        exec();
        pipe.resetStream();
    }

private:
    int m_in;
    int m_out;
};

class PipeConnector : public RemoteConnector
{
public:
    PipeConnector(int in, int out)
        : m_stream(QStringLiteral("front"))
    {
        attach(&m_stream, in, out);
        initPipe();
        pipe()->init(&m_stream);
    }
    ~PipeConnector() override { pipe()->resetStream(); }
    QStringList paramsAsList() const override { return {QStringLiteral("bench")}; }
    QString hostInfo(HostFormat) const override { return QStringLiteral("bench"); }
    bool start(bool) override { return true; }
    void finish() override {}

private:
    QIODeviceXmlStream m_stream;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int calls = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20000;

    int toDaemon[2];
    int fromDaemon[2];
    if (!openPipePair(toDaemon, fromDaemon))
        return 1;
    Daemon daemon(toDaemon[0], fromDaemon[1]);
    daemon.start();
    daemon.up.acquire();

    int status;
    {
        RemotePortal portal(new PipeConnector(fromDaemon[0], toDaemon[1]));
        status = timeEchoes(portal, calls, "remote portal echo in process", 500);
    }
    daemon.quit();
    daemon.wait();
    return status;
}
