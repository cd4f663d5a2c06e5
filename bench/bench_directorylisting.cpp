// A large directory turned into its portal form, as the directory listing
// worker and the portal's getDirectoryInfo do: listed into a
// RemoteDirectoryInfo, turned into its message, and that message encoded
// for the stream.
//
// Usage: directorylisting [entries] [rounds]   goal: 10,000 entries under 500 ms

#include "common/portal/remotedirectoryinfo.h"
#include "common/portal/clientmessage.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

// Fills a temporary directory with one-byte files, then times three steps in a row on it: reading
// it into a directory description, turning that into a message, and encoding the message as text.
// The files are made once, before any timing, and each round repeats all three steps on them. The
// fastest time of each step is kept and printed; a missed goal does not change the exit code.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Text that is not a number reads as 0 and is raised to 1, so there is at least one file and
    // one round.
    const int entries = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;

    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary directory\n");
        return 1;
    }
    for (int i = 0; i < entries; ++i) {
        QFile f(dir.filePath(QStringLiteral("file_%1.cpp").arg(i, 6, 10, QLatin1Char('0'))));
        if (!f.open(QIODevice::WriteOnly) || f.write("x") != 1) {
            std::fprintf(stderr, "cannot create entry %d\n", i);
            return 1;
        }
    }

    // -1 means not measured yet, so the first round's figure is taken as it is.
    qint64 bestList = -1;
    qint64 bestMessage = -1;
    qint64 bestEncode = -1;
    int listed = 0;
    qint64 bytes = 0;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer t;
        t.start();
        const RemoteDirectoryInfo info{QFileInfo(dir.path())};
        // One timer runs through the round and each step is what remains after the earlier ones:
        // readings of 30, 50 and 90 ms give 30, 20 and 40.
        const qint64 list = t.nsecsElapsed();
        const ClientMessage message = info.toMessage();
        const qint64 toMessage = t.nsecsElapsed() - list;
        const QString text = message.encode();
        const qint64 encode = t.nsecsElapsed() - list - toMessage;
        listed = info.contents.size();
        bytes = text.size();
        bestList = bestList < 0 ? list : std::min(bestList, list);
        bestMessage = bestMessage < 0 ? toMessage : std::min(bestMessage, toMessage);
        bestEncode = bestEncode < 0 ? encode : std::min(bestEncode, encode);
    }
    std::printf("directory of %d entries (%d listed), best of %d rounds:\n", entries, listed,
                rounds);
    std::printf("  listing %.1f ms, message form %.1f ms, encoding %.1f ms (%lld characters)\n",
                bestList / 1e6, bestMessage / 1e6, bestEncode / 1e6,
                static_cast<long long>(bytes));
    // The three minima may come from different rounds, so this sum can be lower than any single
    // round took.
    std::printf("  total %.1f ms (goal: under 500 ms for 10,000 entries)\n",
                (bestList + bestMessage + bestEncode) / 1e6);
    return 0;
}
