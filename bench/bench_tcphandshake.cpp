// Authenticated TCP streams over loopback: how long one client takes from
// connectToHost() to its first message (the challenge-response handshake
// included), and how fast one server admits many clients. Client and server
// run in this process and thread, so the figures hold the work of both ends.
//
// Clients are started with a bounded number still in their handshake, as
// they would come from many programs; a burst of thousands at once would
// only measure the kernel's listen backlog.
//
// Usage: tcphandshake [rounds] [clients] [clients in flight]

#include "common/streams/tcpclientxmlstream.h"
#include "common/streams/tcpxmlstreamserver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

TcpAuth sessionAuth()
{
    TcpAuth auth(TcpAuth::CramPort);
    auth.setCookie(auth.makeTcpCookie());
    return auth;
}

std::unique_ptr<TcpXmlStreamServer> makeServer(const TcpAuth &auth)
{
    auto server = std::make_unique<TcpXmlStreamServer>("bench");
    server->setAuth(auth);
    server->setAcceptConnections(true);
    if (!server->listen(0)) {
        std::fprintf(stderr, "cannot listen: %s\n", qPrintable(server->errorString()));
        std::exit(1);
    }
    return server;
}

bool runUntil(QEventLoop &loop, int msecs)
{
    bool timedOut = false;
    QTimer::singleShot(msecs, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    loop.exec();
    return !timedOut;
}

// Milliseconds from connectToHost() to the server's first message, per round.
std::vector<double> firstMessageTimes(int rounds)
{
    const TcpAuth auth = sessionAuth();
    auto server = makeServer(auth);
    QObject::connect(server.get(), &XmlStreamServer::connectionEstablished, server.get(),
                     [&server](int id) { server->sendMessage(id, QStringLiteral("<welcome/>")); });
    std::vector<double> times;
    for (int r = 0; r < rounds; ++r) {
        std::unique_ptr<TcpClientXmlStream> client(TcpClientXmlStream::create(auth, "client"));
        QEventLoop loop;
        QObject::connect(client.get(), &XmlStream::receiveMessage, &loop, &QEventLoop::quit);
        QElapsedTimer timer;
        timer.start();
        client->connectToHost(QHostAddress(QHostAddress::LocalHost), quint16(server->serverPort()));
        if (!runUntil(loop, 20000)) {
            std::fprintf(stderr, "no first message: %s\n", qPrintable(client->closeReason()));
            std::exit(1);
        }
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        // Dropped without the close handshake, whose wait for an answer
        // cannot end while both ends share this thread.
        client->abort();
    }
    return times;
}

// Seconds until the server has admitted every client.
double admitMany(int clients, int inFlight)
{
    const TcpAuth auth = sessionAuth();
    auto server = makeServer(auth);
    std::vector<std::unique_ptr<TcpClientXmlStream>> streams;
    streams.reserve(size_t(clients));
    int admitted = 0;
    QEventLoop loop;
    auto startOne = [&] {
        streams.emplace_back(TcpClientXmlStream::create(auth, "client"));
        streams.back()->connectToHost(QHostAddress(QHostAddress::LocalHost),
                                      quint16(server->serverPort()));
    };
    QObject::connect(server.get(), &XmlStreamServer::connectionEstablished, &loop, [&](int) {
        if (++admitted == clients)
            loop.quit();
        else if (int(streams.size()) < clients)
            startOne();
    });
    int rejected = 0;
    QObject::connect(server.get(), &XmlStreamServer::connectionClosed, &loop,
                     [&](int, const QString &, const QString &reason, bool) {
                         if (++rejected == 1)
                             std::fprintf(stderr, "client turned away: %s\n", qPrintable(reason));
                     });
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < std::min(inFlight, clients); ++i)
        startOne();
    if (!runUntil(loop, 120000)) {
        std::fprintf(stderr, "only %d of %d clients admitted\n", admitted, clients);
        std::exit(1);
    }
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    for (auto &stream : streams)
        stream->abort();
    return seconds;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 200;
    const int clients = argc > 2 ? std::atoi(argv[2]) : 1000;
    const int inFlight = argc > 3 ? std::atoi(argv[3]) : 32;
    if (rounds < 1 || clients < 1 || inFlight < 1) {
        std::fprintf(stderr, "usage: tcphandshake [rounds] [clients] [clients in flight]\n");
        return 2;
    }

    std::vector<double> times = firstMessageTimes(rounds);
    std::sort(times.begin(), times.end());
    std::printf("handshake + first message, %d rounds: median %.3f ms, 90%% %.3f ms, max %.3f ms\n",
                rounds, times[times.size() / 2], times[times.size() * 9 / 10], times.back());

    const double seconds = admitMany(clients, inFlight);
    std::printf("%d clients admitted by one server (%d in flight): %.3f s\n", clients, inFlight,
                seconds);
    return 0;
}
