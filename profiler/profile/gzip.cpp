#include "profiler/profile/gzip.h"

#include "common/utils/threadhandoff.h"

#include <QThreadPool>

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <new>
#include <vector>

namespace {

constexpr int outputBufferSize = 131072;
constexpr int windowSize = 32768;
// Each worker deflates this much at a time; large enough that the
// per-block dictionary and flush marker cost nothing measurable.
constexpr qint64 blockSize = qint64(1) << 20;
// Deflate never packs more than this many bytes into one.
constexpr qint64 maxInflateRatio = 1032;

// Ends a zlib stream however the scope is left (an allocation may throw).
template<int (*End)(z_streamp)> class StreamEnd
{
public:
    explicit StreamEnd(z_stream &stream)
        : mStream(stream)
    {
    }
    ~StreamEnd() { End(&mStream); }
    StreamEnd(const StreamEnd &) = delete;
    StreamEnd &operator=(const StreamEnd &) = delete;

private:
    z_stream &mStream;
};
using DeflateEnd = StreamEnd<deflateEnd>;
using InflateEnd = StreamEnd<inflateEnd>;

// The whole input in one deflate stream on the calling thread.
QByteArray gzipOneStream(const QByteArray &data, qint64 limit)
{
    z_stream stream {};
    const DeflateEnd end(stream);
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY)
        != Z_OK) {
        return {};
    }
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    QByteArray result;
    char buffer[outputBufferSize];
    int ret = Z_OK;
    do {
        stream.next_out = reinterpret_cast<Bytef *>(buffer);
        stream.avail_out = outputBufferSize;
        ret = deflate(&stream, Z_FINISH);
        if (ret == Z_STREAM_ERROR)
            break;
        const int produced = outputBufferSize - int(stream.avail_out);
        if (qint64(result.size()) + produced > limit) {
            ret = Z_MEM_ERROR;
            break;
        }
        result.append(buffer, produced);
    } while (stream.avail_out == 0);
    return ret == Z_STREAM_END ? result : QByteArray();
}

// One block of the input as raw deflate data, primed with the 32 KiB before
// it so that the joined stream packs as well as one stream would. Every
// block but the last ends on a byte boundary (a sync flush) without the
// final-block bit, so that the blocks simply follow each other.
struct Block
{
    const char *begin = nullptr;
    qint64 size = 0;
    const char *dictionary = nullptr;
    int dictionarySize = 0;
    bool last = false;
    std::vector<char> output;
    uLong crc = 0;
    bool ok = false;
};

void deflateBlock(Block &block)
{
    block.crc = crc32(0L, reinterpret_cast<const Bytef *>(block.begin), uInt(block.size));
    z_stream stream {};
    const DeflateEnd end(stream);
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY)
        != Z_OK) {
        return;
    }
    if (block.dictionarySize > 0
        && deflateSetDictionary(&stream, reinterpret_cast<const Bytef *>(block.dictionary),
                                uInt(block.dictionarySize))
            != Z_OK) {
        return;
    }
    const int flush = block.last ? Z_FINISH : Z_SYNC_FLUSH;
    block.output.resize(deflateBound(&stream, uLong(block.size)) + 64);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(block.begin));
    stream.avail_in = uInt(block.size);
    size_t used = 0;
    int ret = Z_OK;
    for (;;) {
        stream.next_out = reinterpret_cast<Bytef *>(block.output.data() + used);
        stream.avail_out = uInt(block.output.size() - used);
        ret = deflate(&stream, flush);
        used = block.output.size() - stream.avail_out;
        if (ret == Z_STREAM_ERROR)
            break;
        if (block.last ? ret == Z_STREAM_END : (stream.avail_in == 0 && stream.avail_out != 0))
            break;
        block.output.resize(block.output.size() * 2);
    }
    block.output.resize(used);
    block.ok = ret != Z_STREAM_ERROR && (!block.last || ret == Z_STREAM_END);
}

void appendLittleEndian(QByteArray &out, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        out.append(char((value >> (8 * i)) & 0xff));
}

// The blocks deflated by the caller and up to workers - 1 pool threads that
// take the next block in turn; joined into one member with the CRCs combined.
QByteArray gzipBlocks(const QByteArray &data, qint64 limit, int workers)
{
    const qint64 size = data.size();
    const char *base = data.constData();
    std::vector<Block> blocks(size_t((size + blockSize - 1) / blockSize));
    for (size_t i = 0; i < blocks.size(); ++i) {
        Block &block = blocks[i];
        const qint64 offset = qint64(i) * blockSize;
        block.begin = base + offset;
        block.size = std::min(blockSize, size - offset);
        block.dictionarySize = int(std::min<qint64>(offset, windowSize));
        block.dictionary = block.begin - block.dictionarySize;
        block.last = i + 1 == blocks.size();
    }

    std::atomic<size_t> next {0};
    std::atomic<bool> failed {false};
    auto work = [&] {
        try {
            for (size_t i = next++; i < blocks.size() && !failed; i = next++) {
                deflateBlock(blocks[i]);
                if (!blocks[i].ok)
                    failed = true;
            }
        } catch (const std::bad_alloc &) {
            failed = true;
        }
    };
    std::mutex mutex;
    std::condition_variable helpersDone;
    int running = 0;
    QThreadPool *pool = QThreadPool::globalInstance();
    for (int i = 1; i < workers && size_t(i) < blocks.size(); ++i) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            ++running;
        }
        bool started = false;
        try {
            started = pool->tryStart(ThreadHandOff::marked([&] {
                work();
                std::lock_guard<std::mutex> lock(mutex);
                if (--running == 0)
                    helpersDone.notify_all();
            }));
        } catch (const std::bad_alloc &) {
            // Never leave while helpers use this frame: stop starting them.
        }
        if (!started) {
            // The pool is busy with other work: the caller and the helpers
            // already started deflate the rest.
            std::lock_guard<std::mutex> lock(mutex);
            --running;
            break;
        }
    }
    work();
    {
        // Only blocks a helper has already begun remain; the caller took
        // every other one.
        std::unique_lock<std::mutex> lock(mutex);
        helpersDone.wait(lock, [&] { return running == 0; });
    }
    if (failed)
        return {};

    qint64 total = 18;
    uLong crc = crc32(0L, Z_NULL, 0);
    for (const Block &block : blocks) {
        total += qint64(block.output.size());
        crc = crc32_combine(crc, block.crc, z_off_t(block.size));
    }
    if (total > limit)
        return {};
    QByteArray result;
    result.reserve(int(total));
    // The header zlib writes: no name, no time, deflate, Unix.
    static const char header[10] = {'\x1f', '\x8b', 8, 0, 0, 0, 0, 0, 0, 3};
    result.append(header, sizeof(header));
    for (const Block &block : blocks)
        result.append(block.output.data(), int(block.output.size()));
    appendLittleEndian(result, quint32(crc));
    appendLittleEndian(result, quint32(quint64(size) & 0xffffffffu));
    return result;
}

// The size the member's trailer states, when it is a size the input can
// hold; only a cap on growing, never reserved before it is inflated.
qint64 statedSize(const QByteArray &data, qint64 limit)
{
    if (data.size() < 18)
        return 0;
    const auto *tail = reinterpret_cast<const uchar *>(data.constData() + data.size() - 4);
    const qint64 stated
        = qint64(tail[0]) | qint64(tail[1]) << 8 | qint64(tail[2]) << 16 | qint64(tail[3]) << 24;
    if (stated > limit || stated > qint64(data.size()) * maxInflateRatio)
        return 0;
    return stated;
}

} // namespace

namespace gzip {

QByteArray gzip(const QByteArray &data, qint64 limit)
{
    try {
        const int workers = QThreadPool::globalInstance()->maxThreadCount();
        if (workers > 1 && data.size() > 2 * blockSize)
            return gzipBlocks(data, limit, workers);
        return gzipOneStream(data, limit);
    } catch (const std::bad_alloc &) {
        return {};
    }
}

QByteArray ungzip(const QByteArray &data, qint64 limit)
{
    try {
        z_stream stream {};
        const InflateEnd end(stream);
        if (inflateInit2(&stream, 31) != Z_OK) {
            return {};
        }
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
        stream.avail_in = uInt(data.size());
        QByteArray result;
        // The room grows with what is inflated, doubling, but never past
        // what the trailer states: an honest trailer keeps the array from
        // doubling past the content, and a false one costs no more than
        // the bytes that really came out.
        const qint64 stated = statedSize(data, limit);
        char buffer[outputBufferSize];
        int ret = Z_OK;
        do {
            stream.next_out = reinterpret_cast<Bytef *>(buffer);
            stream.avail_out = outputBufferSize;
            ret = inflate(&stream, Z_NO_FLUSH);
            if (ret != Z_OK && ret != Z_STREAM_END)
                break;
            const int produced = outputBufferSize - int(stream.avail_out);
            const qint64 needed = qint64(result.size()) + produced;
            if (needed > limit || needed > gzip::maxArraySize) {
                ret = Z_MEM_ERROR;
                break;
            }
            if (needed > result.capacity()) {
                qint64 room = std::max<qint64>(needed, 2 * qint64(result.capacity()));
                if (stated >= needed)
                    room = std::min(room, stated);
                result.reserve(int(std::min({room, limit, gzip::maxArraySize})));
            }
            result.append(buffer, produced);
        } while (ret == Z_OK);
        if (ret != Z_STREAM_END)
            return {};
        if (result.capacity() > result.size() + result.size() / 2)
            result.squeeze();
        return result;
    } catch (const std::bad_alloc &) {
        return {};
    }
}

} // namespace gzip
