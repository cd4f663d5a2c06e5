// A portal message carrying a large file read ("readFile" answer): encoded
// to its base64 text and decoded again, as the message pipe does on both
// sides. The goal for 10 MB is under 150 ms for both together.
//
// Usage: portalmessage [size in MB] [rounds]

#include "common/portal/clientmessage.h"
#include "common/portal/fileoperation.h"
#include "common/portal/localportal.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int megabytes = argc > 1 ? std::atoi(argv[1]) : 10;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    LocalPortal portal; // registers the value types that cross the portal

    QString content(megabytes * 1024 * 1024, QLatin1Char('x'));
    for (int i = 0; i < content.size(); i += 80)
        content[i] = QLatin1Char('\n');
    FileOperation operation {QVariant(content)};
    QByteArray pack;
    ClientMessage::packReturn(Q_RETURN_ARG(FileOperation, operation), &pack);
    ClientMessage answer;
    answer.insert(QStringLiteral("return"), true);
    answer.insert(QStringLiteral("r"), pack);
    answer.insert(QStringLiteral("MessagePipe response id"), 12);

    double best = 1e9;
    double bestWithPacks = 1e9;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        QByteArray packed;
        ClientMessage::packReturn(Q_RETURN_ARG(FileOperation, operation), &packed);
        const qint64 packNs = timer.nsecsElapsed();
        const QString text = answer.encode();
        const ClientMessage back = ClientMessage::decode(text);
        const qint64 messageNs = timer.nsecsElapsed() - packNs;
        FileOperation read;
        ClientMessage::unpackReturn(back.value(QStringLiteral("r")).toByteArray(),
                                    Q_RETURN_ARG(FileOperation, read));
        const double all = double(timer.nsecsElapsed()) / 1e6;
        if (read.data().toString().size() != content.size()) {
            std::fprintf(stderr, "the content did not survive\n");
            return 1;
        }
        best = qMin(best, double(messageNs) / 1e6);
        bestWithPacks = qMin(bestWithPacks, all);
    }
    std::printf("%d MB readFile answer, message encoded and decoded: %.1f ms (best of %d)\n",
                megabytes, best, rounds);
    std::printf("  with packing and unpacking the returned record:   %.1f ms\n", bestWithPacks);
    return 0;
}
