// Splitting one very large framed message out of a byte stream that arrives
// in chunks, as a stream's reader sees it: the end-tag search must resume
// where it stopped, so the time grows linearly with the message size.
//
// Prints the rate for several sizes up to the largest; with linear cost the
// rates stay about the same. Beside it, two references on the same bytes:
// one memchr over the framed buffer (for a byte it does not hold), the
// cheapest possible look at every byte, and the conversion of the body to a
// QString alone, which every splitter has to pay for (it writes two bytes of
// fresh memory per byte read); with the ratio of each to the splitter.
//
// One reader splits every round, as a stream's reader lives as long as its
// connection: the first message of a size pays for fresh pages, later ones
// reuse the reader's memory. Both are printed; on a virtual machine whose
// first touch of a page is slow the first is bound by that, as the
// conversion alone shows.
//
// Usage: framesplit [largest size in MB] [chunk size in KB] [rounds]

#include "common/streams/xmlframe.h"
#include "common/streams/xmlreader.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

QByteArray framedMessage(int megabytes)
{
    // A body that looks like a large response: many short elements.
    const QByteArray element = "<v i=\"123\" t=\"int\">42</v>\n";
    const int bytes = megabytes * 1024 * 1024;
    QByteArray body;
    body.reserve(bytes + element.size());
    body += "<response id=\"1\">";
    while (body.size() < bytes - 11)
        body += element;
    body.truncate(bytes - 11);
    body += "</response>";
    return QByteArray(XmlFrame::StartTag) + body + XmlFrame::EndTag;
}

// Seconds taken to split the message out of chunks of the given size.
double split(XmlReader &reader, const QByteArray &framed, int chunk, int expectedLength)
{
    QElapsedTimer timer;
    timer.start();
    int delivered = 0;
    for (int offset = 0; offset < framed.size(); offset += chunk) {
        reader.putBytes(QByteArray::fromRawData(framed.constData() + offset,
                                                std::min(chunk, framed.size() - offset)));
        while (reader.canReadMessage()) {
            const QString message = reader.readMessage();
            if (message.size() != expectedLength) {
                std::fprintf(stderr, "wrong message length %d\n", message.size());
                std::exit(1);
            }
            ++delivered;
        }
    }
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    if (delivered != 1) {
        std::fprintf(stderr, "%d messages instead of one\n", delivered);
        std::exit(1);
    }
    return seconds;
}

// Seconds taken by one memchr over the whole buffer.
double scan(const QByteArray &framed)
{
    QElapsedTimer timer;
    timer.start();
    const void *hit = std::memchr(framed.constData(), '\x01', size_t(framed.size()));
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    if (hit) {
        std::fprintf(stderr, "memchr found a byte the message does not hold\n");
        std::exit(1);
    }
    return seconds;
}

// Seconds taken to turn the body into the message text, and nothing else.
double convert(const QByteArray &body)
{
    QElapsedTimer timer;
    timer.start();
    const QString message = QString::fromUtf8(body);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    if (message.size() != body.size()) {
        std::fprintf(stderr, "wrong conversion length %d\n", message.size());
        std::exit(1);
    }
    return seconds;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int largest = argc > 1 ? std::atoi(argv[1]) : 100;
    const int chunk = (argc > 2 ? std::atoi(argv[2]) : 64) * 1024;
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 3;
    if (largest < 1 || chunk < 1 || rounds < 1) {
        std::fprintf(stderr, "usage: framesplit [largest MB] [chunk KB] [rounds]\n");
        return 2;
    }

    std::printf("chunks of %d KB, best of %d rounds\n", chunk / 1024, rounds);
    for (int megabytes : {largest / 4, largest / 2, largest}) {
        if (megabytes < 1)
            continue;
        const QByteArray framed = framedMessage(megabytes);
        const int length = framed.size() - XmlFrame::StartTagSize - XmlFrame::EndTagSize;
        const QByteArray body = framed.mid(XmlFrame::StartTagSize, length);
        double best = 1e9;
        double bestScan = 1e9;
        double bestConversion = 1e9;
        XmlReader reader;
        const double first = split(reader, framed, chunk, length);
        for (int r = 0; r < rounds; ++r) {
            best = std::min(best, split(reader, framed, chunk, length));
            bestScan = std::min(bestScan, scan(framed));
            bestConversion = std::min(bestConversion, convert(body));
        }
        const double gigabytes = double(framed.size()) / 1e9;
        std::printf("%4d MB message: first %6.2f GB/s, then %8.1f ms %6.2f GB/s | memchr "
                    "%6.2f GB/s, splitter/memchr %.3f | conversion alone %6.2f GB/s, "
                    "splitter/conversion %.3f\n",
                    megabytes, gigabytes / first, best * 1e3, gigabytes / best,
                    gigabytes / bestScan, bestScan / best, gigabytes / bestConversion,
                    bestConversion / best);
    }
    return 0;
}
