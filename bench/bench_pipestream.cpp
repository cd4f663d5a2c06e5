// Small messages through a pair of framed streams joined by two pipes, as
// between the front end and a child process: one side sends, the other
// splits and delivers. Both ends run in this process and thread, so the
// figure holds the cost of both. Run once without and once with the traffic
// log of both streams.
//
// Usage: pipestream [messages] [rounds]

#include "common/streams/qiodevicexmlstream.h"
#include "platform/kiv-util/qpipereader.h"
#include "platform/kiv-util/qpipewriter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

namespace {

std::unique_ptr<QIODeviceXmlStream> makeStream(const QString &name, int in, int out)
{
    auto stream = std::make_unique<QIODeviceXmlStream>(name);
    auto *reader = new QPipeReader(stream.get());
    auto *writer = new QPipeWriter(stream.get());
    if (!reader->open(in, QIODevice::ReadOnly) || !writer->open(out, QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot open pipes\n");
        std::exit(1);
    }
    stream->setDevices(reader, writer);
    return stream;
}

// Messages per second from one side to the other.
double run(int messages, const QString &logDir)
{
    int ab[2];
    int ba[2];
    if (::pipe2(ab, O_CLOEXEC) != 0 || ::pipe2(ba, O_CLOEXEC) != 0) {
        std::perror("pipe");
        std::exit(1);
    }
    auto sender = makeStream("sender", ba[0], ab[1]);
    auto receiver = makeStream("receiver", ab[0], ba[1]);
    if (!logDir.isEmpty()) {
        sender->setLogging(logDir + "/sender.log", XmlLog::NoHeader);
        receiver->setLogging(logDir + "/receiver.log", XmlLog::NoHeader);
    }

    int received = 0;
    QEventLoop loop;
    QObject::connect(receiver.get(), &XmlStream::receiveMessage, [&](const QString &) {
        if (++received == messages)
            loop.quit();
    });

    QElapsedTimer timer;
    timer.start();
    // Sends in batches, so that the receiver works while the sender goes on,
    // as between two processes.
    constexpr int batch = 256;
    int sent = 0;
    std::function<void()> sendBatch = [&] {
        for (int i = 0; i < batch && sent < messages; ++i, ++sent)
            sender->sendMessage(
                QStringLiteral("<command name=\"step\" nodes=\"0-3\" id=\"%1\"/>").arg(sent));
        if (sent < messages)
            QMetaObject::invokeMethod(&loop, sendBatch, Qt::QueuedConnection);
    };
    sendBatch();
    loop.exec();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    return messages / seconds;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int messages = argc > 1 ? std::atoi(argv[1]) : 200000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    if (messages < 1 || rounds < 1) {
        std::fprintf(stderr, "usage: pipestream [messages] [rounds]\n");
        return 2;
    }
    QTemporaryDir dir;
    for (bool logged : {false, true}) {
        double best = 0;
        for (int r = 0; r < rounds; ++r)
            best = std::max(best, run(messages, logged ? dir.path() : QString()));
        std::printf("%d messages, traffic log %s: %10.0f messages/s\n", messages,
                    logged ? "on " : "off", best);
    }
    return 0;
}
