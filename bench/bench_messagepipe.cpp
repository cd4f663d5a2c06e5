// Synchronous round trips through the message pipe: the requesting pipe on
// this thread, an answering pipe on another thread of the same process, the
// two joined by framed streams over pipes. Each call is numbered, sent,
// answered and matched, as a portal call to the daemon would be, without
// the network.
//
// Usage: messagepipe [calls]        goal: a round trip under 1 ms

#include "bench/pipesupport.h"
#include "bench/roundtrips.h"
#include "common/portal/messagepipe.h"
#include "common/streams/qiodevicexmlstream.h"

#include <QCoreApplication>
#include <QSemaphore>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <unistd.h>

namespace {

// Answers every numbered command with its parameter.
class Answerer : public QThread
{
public:
    Answerer(int in, int out)
        : m_in(in)
        , m_out(out)
    {
    }
    QSemaphore up;

protected:
    void run() override
    {
        QIODeviceXmlStream stream(QStringLiteral("answerer"));
        attach(&stream, m_in, m_out);
        MessagePipe pipe;
        pipe.init(&stream);
        QObject::connect(&pipe, &MessagePipe::ready, [&pipe](const ClientMessage &m) {
            pipe.sendResponse(m, ClientMessage::response(m.param()));
        });
        up.release();
        exec();
        pipe.resetStream();
    }

private:
    int m_in;
    int m_out;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int calls = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20000;

    int toPeer[2];
    int fromPeer[2];
    if (!openPipePair(toPeer, fromPeer))
        return 1;
    Answerer answerer(toPeer[0], fromPeer[1]);
    answerer.start();
    answerer.up.acquire();

    int status;
    {
        QIODeviceXmlStream stream(QStringLiteral("caller"));
        attach(&stream, fromPeer[0], toPeer[1]);
        MessagePipe pipe;
        pipe.init(&stream);
        ClientMessage call = ClientMessage::command(QStringLiteral("echo"),
                                                    QStringLiteral("Keep me alive."));
        call.insert(MessagePipe::RECEIVER_ID, 1);
        status = timeRoundTrips(
                calls,
                [&] { return pipe.sendAndReceive(call, 10000).param() == call.param(); },
                "message pipe round trips", 1000);
        pipe.resetStream();
    }
    answerer.quit();
    answerer.wait();
    return status;
}
