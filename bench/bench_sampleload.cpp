// Loading gzipped "sample" text as a profile loader would: inflate with zlib,
// split the text at the end of each sample, parse the pieces on worker
// threads into samples with their trees, and keep them in order. Printed
// beside the plain peer, a single-threaded zlib inflate of the same file.
//
// Usage: sampleload [megabytes of text] [worker threads]

// Links: strix-profiler-samples strix-profiler-profile ZLIB::ZLIB

#include "profiler/profile/profiledocumentreader.h"
#include "profiler/samples/sample.h"
#include "profiler/samples/samplebytereader.h"
#include "testing/samplerdouble.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QThreadPool>
#include <QXmlStreamReader>

#include <zlib.h>

#include <malloc.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <cstdlib>
#include <deque>
#include <future>
#include <memory>
#include <vector>

namespace {

long statusKb(const char *field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0)
            return std::atol(line.c_str() + std::strlen(field));
    }
    return 0;
}

long peakResidentKb()
{
    return statusKb("VmHWM:");
}

QByteArray gzip(const QByteArray &text)
{
    z_stream zs{};
    deflateInit2(&zs, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    QByteArray out;
    out.resize(int(deflateBound(&zs, uLong(text.size()))));
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(text.constData()));
    zs.avail_in = uInt(text.size());
    zs.next_out = reinterpret_cast<Bytef *>(out.data());
    zs.avail_out = uInt(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(int(zs.total_out));
    deflateEnd(&zs);
    return out;
}

// Inflates in chunks, handing each chunk to the sink; false for a stream
// that is cut or corrupt. The peer leaves the check of the content to zlib;
// the load checks it itself, as the profile loader does, with a faster CRC.
template<typename Sink>
bool inflateAll(const QByteArray &compressed, Sink sink, bool ownCheck = false)
{
    z_stream zs{};
    inflateInit2(&zs, 15 + 16);
    ownCheck = ownCheck && compressed.size() > 3 && !(compressed.at(3) & 0x02)
        && inflateValidate(&zs, 0) == Z_OK;
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(compressed.constData()));
    zs.avail_in = uInt(compressed.size());
    std::vector<char> chunk(1 << 20);
    quint32 crc = 0;
    int status = Z_OK;
    while (status == Z_OK) {
        zs.next_out = reinterpret_cast<Bytef *>(chunk.data());
        zs.avail_out = uInt(chunk.size());
        status = inflate(&zs, Z_NO_FLUSH);
        const size_t produced = chunk.size() - zs.avail_out;
        if (ownCheck)
            crc = ProfileDocumentReader::gzipCrc32(crc, chunk.data(), qint64(produced));
        sink(chunk.data(), produced);
    }
    if (status == Z_STREAM_END && ownCheck) {
        const Bytef *trailer = zs.next_in - 8;
        const quint32 stated = quint32(trailer[0]) | quint32(trailer[1]) << 8
            | quint32(trailer[2]) << 16 | quint32(trailer[3]) << 24;
        if (stated != crc)
            status = Z_DATA_ERROR;
    }
    inflateEnd(&zs);
    return status == Z_STREAM_END;
}

using Batch = std::vector<std::unique_ptr<Sample>>;

Batch parse(const QByteArray &piece)
{
    Batch samples;
    // Straight from the bytes, as the profile loader's workers read them;
    // where the byte reader gives up, the stream reader reads the piece.
    thread_local SampleByteReader bytes;
    const char *p = piece.constData();
    const char *const end = p + piece.size();
    for (;;) {
        while (p < end && (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t'))
            ++p;
        if (p == end)
            return samples;
        std::unique_ptr<Sample> sample = bytes.read(p, end, &p);
        if (!sample)
            break;
        samples.push_back(std::move(sample));
    }
    samples.clear();
    // The pieces hold several top-level elements; a wrapper makes them one
    // document.
    QXmlStreamReader reader;
    reader.addData(QByteArrayLiteral("<samples>"));
    reader.addData(piece);
    reader.addData(QByteArrayLiteral("</samples>"));
    if (!reader.readNextStartElement())
        return samples;
    while (reader.readNextStartElement()) {
        auto sample = std::make_unique<Sample>();
        QString error;
        if (!sample->readXml(reader, &error))
            break;
        samples.push_back(std::move(sample));
    }
    return samples;
}

} // namespace

int main(int argc, char **argv)
{
    const int megabytes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 256;
    const int workers = argc > 2 ? std::max(1, std::atoi(argv[2])) : 8;
    QThreadPool::globalInstance()->setMaxThreadCount(workers);

    // The text: per-rank samples of 16 threads each, their backtraces from
    // 200 paths of depth 64, converted to per-core data as a host does.
    QRandomGenerator random(7);
    SamplerDouble::StackSource stacks(200, 64, &random);
    QByteArray text;
    {
        std::vector<QByteArray> distinct;
        for (int s = 0; s < 64; ++s) {
            QList<SamplerDouble::Thread> threads;
            for (int t = 0; t < 16; ++t) {
                SamplerDouble::Thread thread;
                thread.tid = t + 1;
                thread.stack = stacks.next();
                thread.cpuTime = quint64(5 + t);
                thread.type = t == 0 ? Sample::MainThread : Sample::PThread;
                threads.append(thread);
            }
            SamplerDouble::Host host;
            host.lcores = 16;
            auto sample = SamplerDouble::sample(host, threads);
            sample->mergeThreadSamples(host.name, CompactSet<int>());
            for (int m = 0; m < 30; ++m)
                sample->setMetric(QStringLiteral("metric_%1").arg(m), SampleValue(double(s + m)));
            distinct.push_back(sample->toString().toUtf8());
        }
        const qint64 target = qint64(megabytes) << 20;
        text.reserve(int(std::min<qint64>(target + (1 << 20), INT_MAX - 64)));
        for (size_t i = 0; text.size() < target && text.size() < INT_MAX - (8 << 20); ++i)
            text += distinct[i % distinct.size()];
    }
    const QByteArray compressed = gzip(text);
    const qint64 textBytes = text.size();
    qint64 nodes = 0;
    for (int at = text.indexOf("<node"); at >= 0; at = text.indexOf("<node", at + 5))
        ++nodes;
    text = QByteArray();
    // Resets the peak to the current resident size, so that the peak below
    // is that of the load alone.
    {
        std::ofstream reset("/proc/self/clear_refs");
        reset << "5";
    }
    const long baseKb = peakResidentKb();

    QElapsedTimer timer;
    timer.start();
    qint64 inflated = 0;
    inflateAll(compressed, [&](const char *, size_t n) { inflated += qint64(n); });
    const double peerMs = timer.nsecsElapsed() / 1e6;

    // Inflate on this thread, cut at sample ends, parse on the pool in
    // order. The text waiting to be parsed is what the load holds beside
    // the samples: small pieces, one waiting per worker at most.
    timer.restart();
    static const QByteArray end("</sample>");
    std::deque<std::future<Batch>> pending;
    std::vector<std::unique_ptr<Sample>> kept;
    QByteArray carry;
    const int pieceBytes = 1 << 20;
    const auto collect = [&](size_t keep) {
        while (pending.size() > keep) {
            Batch batch = pending.front().get();
            pending.pop_front();
            for (auto &s : batch)
                kept.push_back(std::move(s));
        }
    };
    const auto submit = [&](QByteArray piece) {
        auto promise = std::make_shared<std::promise<Batch>>();
        pending.push_back(promise->get_future());
        QThreadPool::globalInstance()->start([promise, piece]() { promise->set_value(parse(piece)); });
        collect(size_t(workers) * 2 + 1);
    };
    const bool whole = inflateAll(
        compressed,
        [&](const char *data, size_t n) {
            carry.append(data, int(n));
            if (carry.size() < pieceBytes)
                return;
            const int cut = carry.lastIndexOf(end);
            if (cut < 0)
                return;
            submit(carry.left(cut + end.size()));
            carry.remove(0, cut + end.size());
        },
        true);
    if (!carry.isEmpty())
        submit(carry);
    collect(0);
    const double ms = timer.nsecsElapsed() / 1e6;
    const long peakKb = peakResidentKb() - baseKb;
    const long heldKb = statusKb("VmRSS:") - baseKb;
    malloc_trim(0);
    const long trimmedKb = statusKb("VmRSS:") - baseKb;

    std::printf("load %lld MB of sample text (%lld MB gzipped), %d workers: %.0f ms, %zu samples\n",
                textBytes >> 20, qint64(compressed.size()) >> 20, workers, ms, kept.size());
    std::printf("    peer: single-threaded inflate %.0f ms; speed ratio %.2f (goal >= 0.5 on 8 "
                "workers, >= 0.2 on 1)\n",
                peerMs, ms > 0 ? peerMs / ms : 0.0);
    std::printf("    peak memory above the gzipped input: %.2f x the text (goal <= 1.5)\n",
                peakKb * 1024.0 / double(textBytes));
    std::printf("    held once loaded (the samples): %.2f x the text, %.2f x trimmed; "
                "%lld nodes, %.0f bytes of text and %.0f bytes held per node\n",
                heldKb * 1024.0 / double(textBytes), trimmedKb * 1024.0 / double(textBytes),
                nodes, double(textBytes) / double(std::max<qint64>(1, nodes)),
                trimmedKb * 1024.0 / double(std::max<qint64>(1, nodes)));
    return inflated == textBytes && whole ? 0 : 1;
}
