// Synchronous round trips through the message pipe: the requesting pipe on
// this thread, an answering pipe on another thread of the same process, the
// two joined by framed streams over pipes. Each call is numbered, sent,
// answered and matched, as a portal call to the daemon would be, without
// the network.
//
// Usage: messagepipe [calls]        goal: a round trip under 1 ms

#include "bench/pipesupport.h"
#include "common/portal/messagepipe.h"
#include "common/streams/qiodevicexmlstream.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSemaphore>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <fcntl.h>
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
    if (::pipe2(toPeer, O_CLOEXEC) != 0 || ::pipe2(fromPeer, O_CLOEXEC) != 0) {
        std::perror("pipe");
        return 1;
    }
    Answerer answerer(toPeer[0], fromPeer[1]);
    answerer.start();
    answerer.up.acquire();

    int ok = 0;
    std::vector<qint64> times;
    times.reserve(size_t(calls));
    {
        QIODeviceXmlStream stream(QStringLiteral("caller"));
        attach(&stream, fromPeer[0], toPeer[1]);
        MessagePipe pipe;
        pipe.init(&stream);
        ClientMessage call = ClientMessage::command(QStringLiteral("echo"),
                                                    QStringLiteral("Keep me alive."));
        call.insert(MessagePipe::RECEIVER_ID, 1);
        QElapsedTimer one;
        for (int i = 0; i < calls; ++i) {
            one.start();
            const ClientMessage answer = pipe.sendAndReceive(call, 10000);
            times.push_back(one.nsecsElapsed());
            if (answer.param() == call.param())
                ++ok;
        }
        pipe.resetStream();
    }
    answerer.quit();
    answerer.wait();

    std::sort(times.begin(), times.end());
    double total = 0;
    for (qint64 t : times)
        total += double(t);
    const double meanUs = total / double(times.size()) / 1000.0;
    const double medianUs = double(times[times.size() / 2]) / 1000.0;
    const double p99Us = double(times[std::min(times.size() - 1, times.size() * 99 / 100)]) / 1000.0;
    std::printf("message pipe round trips: %d calls, %d answered\n", calls, ok);
    std::printf("  mean %.1f us, median %.1f us, 99th percentile %.1f us (goal: under 1000 us)\n",
                meanUs, medianUs, p99Us);
    return ok == calls ? 0 : 1;
}
