#include "profiler/profile/profiledocumentreader.h"

#include "common/protocol/response.h"
#include "platform/kiv-util/internstringcache.h"
#include "profiler/profile/gzip.h"
#include "profiler/profile/profilerdata.h"
#include "profiler/profile/profilerdataxml.h"
#include "profiler/samples/sample.h"
#include "profiler/samples/samplebytereader.h"

#include <QIODevice>
#include <QXmlStreamReader>

#include <zlib.h>

#if defined(__x86_64__) || defined(__SSE2__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include <pthread.h>
#include <sched.h>

namespace ProfileDocumentReader {
namespace {

// Inflated (or sliced, for plain files) a piece at a time.
constexpr int pieceSize = 256 << 10;
// The pieces of the inflater's own thread: larger, so that the pump has
// read most of a spent one out of its cache before the inflater fills it
// again, and these many wait spent before one is filled again.
constexpr int aheadPieceSize = 1 << 20;
constexpr size_t coolPieces = 4;
// A token cut at the end of a piece is finished from the first bytes of the
// next one, these many at first.
constexpr qint64 joinStep = 4 << 10;
// The samples of one worker job: large enough that handing jobs over costs
// nothing measurable, small enough that the workers share the work evenly.
constexpr int jobSize = 128 << 10;
// Deflate never packs more than this many bytes into one.
constexpr qint64 maxInflateRatio = 1032;
// A sample job read by QXmlStreamReader is wrapped in an element of its own,
// so that the reader sees one document.
const QByteArray jobOpen = QByteArrayLiteral("<s>");
const QByteArray jobClose = QByteArrayLiteral("</s>");
const QByteArray allSamplesName = QByteArrayLiteral("allsamples");
const QByteArray sampleName = QByteArrayLiteral("sample");

#if defined(__x86_64__)
// One lane of 128 bits folded forward over the constants' distance onto the
// next 16 bytes.
__attribute__((target("pclmul,sse4.1"))) inline __m128i foldCrc32(__m128i into, __m128i next,
                                                                   __m128i constants)
{
    const __m128i low = _mm_clmulepi64_si128(into, constants, 0x00);
    const __m128i high = _mm_clmulepi64_si128(into, constants, 0x11);
    return _mm_xor_si128(_mm_xor_si128(high, next), low);
}

// CRC-32 of the gzip trailer by carry-less multiplication: four lanes of 16
// bytes folded over each 64 bytes, then folded into one and reduced (the
// bit-reflected constants of the gzip polynomial). Takes the CRC register,
// not the finished value (its complement), and a multiple of 16 bytes, at
// least 64.
__attribute__((target("pclmul,sse4.1"))) quint32 foldedCrc32(const uchar *at, size_t size,
                                                                 quint32 crc)
{
    alignas(16) static const quint64 k1k2[] = {0x0154442bd4, 0x01c6e41596};
    alignas(16) static const quint64 k3k4[] = {0x01751997d0, 0x00ccaa009e};
    alignas(16) static const quint64 k5k0[] = {0x0163cd6124, 0x0000000000};
    alignas(16) static const quint64 poly[] = {0x01db710641, 0x01f7011641};
    const auto load = [](const uchar *from) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i *>(from));
    };
    __m128i x1 = load(at);
    __m128i x2 = load(at + 16);
    __m128i x3 = load(at + 32);
    __m128i x4 = load(at + 48);
    x1 = _mm_xor_si128(x1, _mm_cvtsi32_si128(int(crc)));
    __m128i x0 = _mm_load_si128(reinterpret_cast<const __m128i *>(k1k2));
    at += 64;
    size -= 64;
    while (size >= 64) {
        const __m128i x5 = _mm_clmulepi64_si128(x1, x0, 0x00);
        const __m128i x6 = _mm_clmulepi64_si128(x2, x0, 0x00);
        const __m128i x7 = _mm_clmulepi64_si128(x3, x0, 0x00);
        const __m128i x8 = _mm_clmulepi64_si128(x4, x0, 0x00);
        x1 = _mm_clmulepi64_si128(x1, x0, 0x11);
        x2 = _mm_clmulepi64_si128(x2, x0, 0x11);
        x3 = _mm_clmulepi64_si128(x3, x0, 0x11);
        x4 = _mm_clmulepi64_si128(x4, x0, 0x11);
        x1 = _mm_xor_si128(_mm_xor_si128(x1, x5), load(at));
        x2 = _mm_xor_si128(_mm_xor_si128(x2, x6), load(at + 16));
        x3 = _mm_xor_si128(_mm_xor_si128(x3, x7), load(at + 32));
        x4 = _mm_xor_si128(_mm_xor_si128(x4, x8), load(at + 48));
        at += 64;
        size -= 64;
    }
    x0 = _mm_load_si128(reinterpret_cast<const __m128i *>(k3k4));
    x1 = foldCrc32(x1, x2, x0);
    x1 = foldCrc32(x1, x3, x0);
    x1 = foldCrc32(x1, x4, x0);
    while (size >= 16) {
        x1 = foldCrc32(x1, load(at), x0);
        at += 16;
        size -= 16;
    }
    // 128 bits to 64, then Barrett's reduction to 32.
    __m128i x5 = _mm_clmulepi64_si128(x1, x0, 0x10);
    const __m128i mask = _mm_setr_epi32(~0, 0, ~0, 0);
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), x5);
    x0 = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(k5k0));
    x5 = _mm_srli_si128(x1, 4);
    x1 = _mm_and_si128(x1, mask);
    x1 = _mm_clmulepi64_si128(x1, x0, 0x00);
    x1 = _mm_xor_si128(x1, x5);
    x0 = _mm_load_si128(reinterpret_cast<const __m128i *>(poly));
    x5 = _mm_and_si128(x1, mask);
    x5 = _mm_clmulepi64_si128(x5, x0, 0x10);
    x5 = _mm_and_si128(x5, mask);
    x5 = _mm_clmulepi64_si128(x5, x0, 0x00);
    x1 = _mm_xor_si128(x1, x5);
    return quint32(_mm_extract_epi32(x1, 1));
}

bool hasFoldedCrc32()
{
    static const bool has = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    return has;
}
#endif

// The document's bytes, a piece at a time: slices of a plain file, or the
// gzip member inflated as it goes, failing as gzip::ungzip fails (corrupt,
// truncated, empty or too large content) but only once the bytes are read.
class Source
{
public:
    explicit Source(const QByteArray &file)
        : mFile(file)
        , mPlain(file.startsWith("<?xml"))
    {
        if (!mPlain) {
            mOpen = inflateInit2(&mStream, 31) == Z_OK;
            mStream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(file.constData()));
            mStream.avail_in = uInt(file.size());
            if (!mOpen)
                mFailed = true;
            // The content's check is made here, faster than zlib makes it,
            // where no header check needs zlib's own.
            constexpr char headerCrcFlag = 0x02;
            mOwnCheck = mOpen && file.size() > 3 && !(file.at(3) & headerCrcFlag)
                && inflateValidate(&mStream, 0) == Z_OK;
        }
    }
    ~Source()
    {
        if (mOpen)
            inflateEnd(&mStream);
    }
    Source(const Source &) = delete;
    Source &operator=(const Source &) = delete;

    // The next piece, of up to size bytes; false at the end (done() tells,
    // once every piece is checked, whether it is a complete document).
    bool next(QByteArray &piece, int size)
    {
        if (mDone || mFailed)
            return false;
        if (mPlain) {
            const qint64 left = mFile.size() - mProduced;
            if (left <= 0) {
                mDone = true;
                return false;
            }
            const int slice = int(std::min<qint64>(left, size));
            piece = QByteArray::fromRawData(mFile.constData() + mProduced, slice);
            mProduced += slice;
            return true;
        }
        // A spent piece is filled again, so that its memory stays warm.
        if (piece.isDetached() && piece.capacity() >= size)
            piece.resize(size);
        else
            piece = QByteArray(size, Qt::Uninitialized);
        mStream.next_out = reinterpret_cast<Bytef *>(piece.data());
        mStream.avail_out = uInt(size);
        int ret = Z_OK;
        while (mStream.avail_out > 0) {
            ret = inflate(&mStream, Z_NO_FLUSH);
            if (ret != Z_OK)
                break;
        }
        const int produced = size - int(mStream.avail_out);
        mProduced += produced;
        if (ret == Z_STREAM_END) {
            mDone = true;
            if (mProduced == 0)
                mFailed = true;
            // The trailer, the last eight bytes zlib took: with its content
            // check off zlib checks neither the CRC nor the length. The CRC
            // is compared once every piece is checked.
            if (mOwnCheck) {
                const auto *trailer = mStream.next_in - 8;
                const auto word = [](const Bytef *at) {
                    return quint32(at[0]) | quint32(at[1]) << 8 | quint32(at[2]) << 16
                        | quint32(at[3]) << 24;
                };
                if (mStream.total_in < 18 || word(trailer + 4) != quint32(mProduced))
                    mFailed = true;
                else
                    mStatedCrc = word(trailer);
            }
        } else if (ret != Z_OK) {
            mFailed = true;
        }
        if (mProduced > gzip::maxArraySize)
            mFailed = true;
        if (mFailed)
            return false;
        piece.resize(produced);
        return produced > 0 || !mDone;
    }

    // The content's check over the next piece, taken in order by whoever
    // reads the pieces: the thread that inflates does nothing else.
    void check(const QByteArray &piece)
    {
        if (mOwnCheck)
            mCrc = gzipCrc32(mCrc, piece.constData(), piece.size());
    }
    bool plain() const { return mPlain; }
    bool failed() const { return mFailed; }
    bool done() const { return mDone && !mFailed && (!mOwnCheck || mCrc == mStatedCrc); }
    qint64 produced() const { return mProduced; }
    qint64 packedRead() const { return mPlain ? mProduced : qint64(mStream.total_in); }
    // The size of the whole document when it can be told beforehand: the
    // plain file's, or what a plausible gzip trailer states; else 0.
    qint64 expectedSize() const
    {
        if (mPlain)
            return mFile.size();
        if (mFile.size() < 18)
            return 0;
        const auto *tail = reinterpret_cast<const uchar *>(mFile.constData() + mFile.size() - 4);
        const qint64 stated = qint64(tail[0]) | qint64(tail[1]) << 8 | qint64(tail[2]) << 16
            | qint64(tail[3]) << 24;
        if (stated > gzip::maxArraySize || stated > qint64(mFile.size()) * maxInflateRatio)
            return 0;
        return stated;
    }

private:
    const QByteArray &mFile;
    const bool mPlain;
    z_stream mStream {};
    bool mOpen = false;
    bool mDone = false;
    bool mFailed = false;
    qint64 mProduced = 0;
    bool mOwnCheck = false;
    quint32 mCrc = 0;       // of the pieces checked
    quint32 mStatedCrc = 0; // the trailer's
};

struct Job
{
    // The samples' bytes: while they lie in one piece, a view of the piece
    // (held, so that it is filled again only once the job is parsed); else
    // a copy of their own.
    QByteArray piece;
    const char *view = nullptr;
    int viewSize = 0;
    QByteArray bytes;
    const char *data() const { return piece.isNull() ? bytes.constData() : view; }
    int size() const { return piece.isNull() ? bytes.size() : viewSize; }

    int expected = 0;
    qint64 end = 0; // document offset after its last sample
    bool parsed = false;
    bool ok = false;
    std::vector<Sample *> samples;
    std::vector<ProfilerData::SampleTraits> traits; // one per sample
    size_t taken = 0;

    ~Job()
    {
        for (size_t i = taken; i < samples.size(); ++i)
            delete samples[i];
    }
};

struct SkeletonChunk
{
    QByteArray bytes;
    qint64 end = 0;
};

bool isSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

bool allSpace(const char *begin, const char *end)
{
    for (const char *p = begin; p < end; ++p) {
        if (!isSpace(*p))
            return false;
    }
    return true;
}

const char *find(const char *begin, const char *end, const char *needle, size_t size)
{
    const char *at = std::search(begin, end, needle, needle + size);
    return at == end ? nullptr : at;
}

// The '>' closing the tag whose text starts at begin, passing over quoted
// attribute values; null when it is not in the buffer yet.
const char *tagEnd(const char *begin, const char *end)
{
    for (const char *p = begin; p < end; ++p) {
        const char c = *p;
        if (c == '>')
            return p;
        if (c == '"' || c == '\'') {
            const auto *closing
                = static_cast<const char *>(std::memchr(p + 1, c, size_t(end - p - 1)));
            if (!closing)
                return nullptr;
            p = closing;
        }
    }
    return nullptr;
}

// glibc grows the heap of a thread's arena a page at a time, a system call
// each (the pad that spares the main arena this does not apply): a worker
// building megabytes of nodes from small blocks spent a tenth of its time
// there. Blocks taken and given back at once grow it in large steps; their
// pages are never touched but for the headers, and trimming lets them go.
// Elsewhere this only costs the allocations.
class HeapGrower
{
public:
    // Room for about what the next bytes of XML turn into.
    void before(qint64 xmlBytes)
    {
        mNeeded += xmlBytes + xmlBytes / 4;
        if (mNeeded <= mGrown)
            return;
        const qint64 step = qMax(mNeeded - mGrown, minStep);
        std::vector<void *> blocks;
        blocks.reserve(size_t(step / blockSize + 1));
        for (qint64 done = 0; done < step; done += blockSize) {
            void *block = std::malloc(blockSize);
            if (!block)
                break;
            blocks.push_back(block);
        }
        // In order, so that they join into one free block before the last
        // joins the top.
        for (void *block : blocks)
            std::free(block);
        mGrown += step;
    }

private:
    // Below the least threshold at which glibc maps a block of its own.
    static constexpr size_t blockSize = 96 << 10;
    static constexpr qint64 minStep = 8 << 20;
    qint64 mNeeded = 0;
    qint64 mGrown = 0;
};

// The samples of a job read straight from its bytes; false, with nothing
// kept, at the first doubt (or a cancel), and the job is then read with
// QXmlStreamReader, which gives the errors and checks. Each sample's traits
// are gathered as soon as it is read, while its nodes are still in cache.
bool readJobBytes(SampleByteReader &bytes, const Job &job, std::vector<Sample *> *samples,
                  std::vector<ProfilerData::SampleTraits> *traits, const std::atomic<bool> &quit)
{
    const char *p = job.data();
    const char *const end = p + job.size();
    std::vector<std::unique_ptr<Sample>> read;
    std::vector<ProfilerData::SampleTraits> gathered;
    for (;;) {
        while (p < end && isSpace(*p))
            ++p;
        if (p == end)
            break;
        if (quit.load(std::memory_order_relaxed))
            return false;
        std::unique_ptr<Sample> sample = bytes.read(p, end, &p);
        if (!sample)
            return false;
        gathered.push_back(ProfilerData::sampleTraits(*sample));
        read.push_back(std::move(sample));
    }
    for (std::unique_ptr<Sample> &sample : read)
        samples->push_back(sample.release());
    *traits = std::move(gathered);
    return true;
}

class Reader;

// The document less the samples cut out, for the calling thread's reader.
class SkeletonDevice : public QIODevice
{
public:
    explicit SkeletonDevice(Reader *reader)
        : mReader(reader)
    {
    }
    bool isSequential() const override { return true; }
    // What the document holds in all, so that the room reserved for samples
    // is bounded as for a document in memory.
    qint64 size() const override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    Reader *mReader;
};

class Reader : public SampleFeed
{
public:
    Reader(const QByteArray &file, bool (*cancelled)(), int workers, const Progress &progress)
        : mSource(file)
        , mCancelled(cancelled)
        , mWorkers(std::max(1, workers))
        , mOneCore(mWorkers == 1)
        , mProgress(progress)
        , mExpectedSize(mSource.expectedSize())
        , mPackedSize(file.size())
        , mAheadBytes(std::clamp<qint64>(mExpectedSize / 8, 2 * aheadPieceSize,
                                         16 * aheadPieceSize))
        , mMaxPieces(int(mAheadBytes / aheadPieceSize))
    {
    }

    ~Reader() { stop(); }

    Outcome run(ProfilerData *profile);
    Step next(Sample **sample, ProfilerData::SampleTraits *traits, bool (*cancelled)()) override;

    // The calling thread's reader: the next skeleton bytes, waiting for
    // them; 0 at the end.
    qint64 readSkeleton(char *data, qint64 maxSize);
    qint64 expectedSize() const { return mExpectedSize; }
    const QXmlStreamReader *xmlReader = nullptr;
    bool claimed = false;
    bool claimable() const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mFastElement;
    }

private:
    void pump();
    void inflateAhead();
    // The source's next piece of up to size bytes, read on the calling
    // thread.
    bool readPiece(QByteArray &piece, int size);
    // The next piece for the pump, from the inflater or read in place.
    bool nextPiece(QByteArray &piece);
    void stopInflating();
    struct Parser;
    void prefaultPiece();
    void work();
    void parse(Job *job, Parser *parser);
    bool scan(const char *begin, const char *end, bool last);
    static const char *sampleEnd(const char *begin, const char *end, bool *needMore,
                                 const char **resume);
    static bool depthOver(const char *begin, const char *end, int *depth);
    void forward(const char *begin, const char *end) { mSkeleton.append(begin, int(end - begin)); }
    void newJob(const char *at);
    void toJob(const char *begin, const char *end);
    void copyJob();
    void takeJobRoom(Job &job, int size);
    void releasePiece(QByteArray &piece);
    void flushSkeleton();
    void pushJob(bool final);
    void bail();
    void stop();
    void reportProgress(qint64 offset);

    Source mSource;
    bool (*mCancelled)();
    const int mWorkers;
    // With one worker the calling thread parses the jobs itself as it
    // takes them, and the pump inflates its own pieces: on one core each
    // hand-over between threads was a switch of the processor, and the
    // pump hands over whole batches of jobs.
    const bool mOneCore;
    const Progress &mProgress;
    const qint64 mExpectedSize;
    const qint64 mPackedSize;
    // What each stage may hold ahead of the next in bytes of the document:
    // the inflated pieces, and the jobs no worker has taken yet. Enough
    // that a thread kept from a processor for a while on a busy machine
    // holds up no other; a parsed job waiting for the calling thread holds
    // only samples of the profile, and holds up nothing.
    const qint64 mAheadBytes;

    // Shared between the threads.
    mutable std::mutex mMutex;
    // Each thread waits on its own: a job queued wakes one worker, and only
    // what the calling thread waits for wakes it.
    std::condition_variable mMainChanged; // skeleton, the first job parsed, the end
    std::condition_variable mWorkChanged; // a job queued
    std::condition_variable mRoomChanged; // a job taken, so the pump may queue one
    // A failure or stop, which every thread waits for. The inflater stops
    // as well: the pieces it waits for may be held by jobs no worker takes.
    void notifyEveryone()
    {
        mMainChanged.notify_all();
        mWorkChanged.notify_all();
        mRoomChanged.notify_all();
        std::lock_guard<std::mutex> lock(mPiecesMutex);
        mPiecesStop = true;
        mPiecesChanged.notify_all();
    }
    std::deque<std::unique_ptr<Job>> mJobs; // in document order
    size_t mNextToParse = 0;                // index into mJobs
    qint64 mQueuedBytes = 0;                // of the jobs from there on
    // Job buffers the workers are done with, for the pump's next jobs: a
    // fresh buffer of this size was a mapping or a search of the heap that
    // sorted all its small free blocks first, and a sample larger than the
    // room reserved grew it again by a copy.
    std::deque<QByteArray> mSpentJobBytes;
    std::deque<SkeletonChunk> mSkeletonChunks;
    int mSkeletonPos = 0;
    bool mSkeletonClosed = false;
    bool mFastElement = false;   // the first "allsamples" is cut out
    bool mFastEnded = false;     // and its last job is queued
    bool mFailed = false;        // the cut cannot stand
    bool mStopping = false;      // the calling thread is done
    bool mPumpDone = false;
    bool mReaderDone = false;
    // Set with mStopping or mFailed, for the loops to see without the lock.
    std::atomic<bool> mQuit {false};

    // Inflated pieces on their way from the inflater to the pump, and the
    // pump's spent ones for the inflater to fill again, the oldest first
    // and only once a few others wait behind it: a piece the pump had just
    // read was still in its processor's cache, and writing it there took
    // the inflater twice as long. The pieces made are bounded by bytes.
    std::mutex mPiecesMutex;
    std::condition_variable mPiecesChanged;
    std::deque<QByteArray> mFullPieces;
    std::deque<QByteArray> mFreePieces;
    int mPiecesMade = 0;
    const int mMaxPieces;
    bool mPiecesDone = false;
    bool mPiecesStop = false;
    std::atomic<bool> mInflateFailed {false};
    std::thread mInflater;

    // The pump's own.
    QByteArray mPiece;          // the piece being scanned
    bool mScanInPiece = false;  // and the bytes scanned lie in it
    QByteArray mCarry;
    QByteArray mSkeleton;
    std::unique_ptr<Job> mJob;
    qint64 mOffset = 0; // document offset of the buffer being scanned
    int mDepth = 0;
    int mAllSamplesSeen = 0;
    enum State { Outside, AmongSamples, InSample, AfterRoot } mState = Outside;
    bool mRootSeen = false;
    bool mSampleByTokens = false; // the current sample is scanned token by token
    int mSampleContent = 0;       // where the current sample's content begins in the job's bytes

    // The calling thread's own.
    int mLastPercent = 0;
    Parser *mOwnParser = nullptr; // on one core
    std::atomic<qint64> mPackedRead {0};

    std::vector<std::thread> mThreads;
};

qint64 SkeletonDevice::size() const
{
    return mReader->expectedSize();
}

qint64 SkeletonDevice::readData(char *data, qint64 maxSize)
{
    return mReader->readSkeleton(data, maxSize);
}

thread_local Reader *tActive = nullptr;

void Reader::reportProgress(qint64 offset)
{
    if (!mProgress)
        return;
    qint64 total = mExpectedSize;
    qint64 position = offset;
    if (total <= 0) {
        // Without a stated size the packed bytes inflated tell how far it is.
        total = mPackedSize;
        position = mPackedRead.load();
    }
    position = std::min(position, total);
    if (total <= 0)
        return;
    const int percent = int(position * 100 / total);
    if (percent <= mLastPercent)
        return;
    mLastPercent = percent;
    mProgress(percent, QStringLiteral("%1 / %2 kB").arg(position / 1000).arg(total / 1000));
}

qint64 Reader::readSkeleton(char *data, qint64 maxSize)
{
    qint64 copied = 0;
    qint64 end = 0;
    {
        std::unique_lock<std::mutex> lock(mMutex);
        mMainChanged.wait(lock, [&] { return !mSkeletonChunks.empty() || mSkeletonClosed; });
        while (copied < maxSize && !mSkeletonChunks.empty()) {
            SkeletonChunk &chunk = mSkeletonChunks.front();
            const qint64 n = std::min<qint64>(maxSize - copied, chunk.bytes.size() - mSkeletonPos);
            std::memcpy(data + copied, chunk.bytes.constData() + mSkeletonPos, size_t(n));
            copied += n;
            mSkeletonPos += int(n);
            end = chunk.end;
            if (mSkeletonPos == chunk.bytes.size()) {
                mSkeletonChunks.pop_front();
                mSkeletonPos = 0;
            }
        }
    }
    if (copied > 0)
        reportProgress(end);
    return copied;
}

SampleFeed::Step Reader::next(Sample **sample, ProfilerData::SampleTraits *traits,
                              bool (*cancelled)())
{
    std::unique_lock<std::mutex> lock(mMutex);
    for (;;) {
        if (mFailed)
            return Stop;
        if (!mJobs.empty() && mJobs.front()->parsed) {
            Job &job = *mJobs.front();
            if (!job.ok) {
                mFailed = true;
                mQuit = true;
                return Stop;
            }
            if (job.taken < job.samples.size()) {
                *traits = std::move(job.traits[job.taken]);
                *sample = job.samples[job.taken++];
                const qint64 end = job.taken == job.samples.size() ? job.end : 0;
                lock.unlock();
                if (end)
                    reportProgress(end);
                return Got;
            }
            mJobs.pop_front();
            --mNextToParse;
            // On one core the pump waits for the whole batch to be taken.
            if (mOneCore && mJobs.empty())
                mRoomChanged.notify_all();
            continue;
        }
        if (mOneCore && !mJobs.empty()) {
            // Parsed here, without the lock: the pump only adds jobs behind.
            Job *job = mJobs.front().get();
            ++mNextToParse;
            mQueuedBytes -= job->size();
            lock.unlock();
            parse(job, mOwnParser);
            lock.lock();
            continue;
        }
        if (mJobs.empty() && mFastEnded)
            return End;
        if (mPumpDone && mJobs.empty())
            return Stop;
        // Waits in short steps, so that a cancel is seen while the samples
        // are still on their way.
        mMainChanged.wait_for(lock, std::chrono::milliseconds(10));
        if (cancelled && cancelled()) {
            mFailed = true;
            mQuit = true;
            notifyEveryone();
            return Stop;
        }
    }
}

void Reader::bail()
{
    std::lock_guard<std::mutex> lock(mMutex);
    mFailed = true;
    mQuit = true;
    mSkeletonClosed = true;
    notifyEveryone();
}

void Reader::flushSkeleton()
{
    if (mSkeleton.isEmpty())
        return;
    std::lock_guard<std::mutex> lock(mMutex);
    if (!mReaderDone)
        mSkeletonChunks.push_back({mSkeleton, mOffset});
    mSkeleton.clear();
    mMainChanged.notify_all();
}

// A job for the sample whose start tag is at, in the piece being scanned
// when it lies there.
void Reader::newJob(const char *at)
{
    mJob.reset(new Job);
    if (mScanInPiece) {
        mJob->piece = mPiece;
        mJob->view = at;
        return;
    }
    takeJobRoom(*mJob, jobSize);
}

// Room in the job's own bytes for at least size more: a buffer a worker is
// done with when there is one, grown only when too small.
void Reader::takeJobRoom(Job &job, int size)
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (!mSpentJobBytes.empty()) {
            job.bytes = std::move(mSpentJobBytes.front());
            mSpentJobBytes.pop_front();
        }
    }
    if (job.bytes.capacity() < size + (64 << 10))
        job.bytes.reserve(size + (64 << 10));
}

// The scanned bytes [begin, end) added to the job: its view grows while
// they go on in the piece from its end, or after the blanks between two
// samples (which the readers pass over); else they are copied.
void Reader::toJob(const char *begin, const char *end)
{
    Job &job = *mJob;
    if (!job.piece.isNull()) {
        const char *const viewEnd = job.view + job.viewSize;
        if (mScanInPiece && begin >= viewEnd && allSpace(viewEnd, begin)) {
            job.viewSize = int(end - job.view);
            return;
        }
        copyJob();
    }
    job.bytes.append(begin, int(end - begin));
}

// The job's view made a copy of its own, so that the piece is not held.
void Reader::copyJob()
{
    Job &job = *mJob;
    takeJobRoom(job, std::max(job.viewSize, jobSize));
    job.bytes.append(job.view, job.viewSize);
    job.view = nullptr;
    job.viewSize = 0;
    releasePiece(job.piece);
}

// Drops a hold on a piece; the last one hands it to the inflater to fill
// again. Every hold is dropped under the lock, so that the last tells.
void Reader::releasePiece(QByteArray &piece)
{
    if (piece.isNull())
        return;
    std::lock_guard<std::mutex> lock(mPiecesMutex);
    QByteArray held = std::move(piece);
    piece = QByteArray();
    if (!mOneCore && held.isDetached()) {
        mFreePieces.push_back(std::move(held));
        mPiecesChanged.notify_all();
    }
}

void Reader::pushJob(bool final)
{
    if (mJob && mJob->expected > 0) {
        std::unique_lock<std::mutex> lock(mMutex);
        // Bounded, so that the bytes in flight stay small beside the
        // profile: the bytes of the jobs no worker has taken yet. On one
        // core only so many jobs wait, and a full batch is taken whole
        // before the pump goes on, so that the threads take turns once a
        // batch.
        const size_t batch = size_t(3 * mWorkers + 2);
        const auto room = [&] {
            return mOneCore ? mJobs.size() < batch : mQueuedBytes < mAheadBytes;
        };
        if (!room()) {
            mRoomChanged.wait(lock, [&] {
                return (mOneCore ? mJobs.empty() : room()) || mStopping || mFailed;
            });
        }
        if (!mStopping && !mFailed) {
            mQueuedBytes += mJob->size();
            mJobs.push_back(std::move(mJob));
            if (!mOneCore)
                mWorkChanged.notify_one();
            else if (mJobs.size() >= batch)
                mMainChanged.notify_all();
        }
    }
    mJob.reset();
    if (final) {
        std::lock_guard<std::mutex> lock(mMutex);
        mFastEnded = true;
        mMainChanged.notify_all();
    }
}

// One past the end tag of the sample whose content goes on at begin, when
// [begin, end) holds it and every '<' before it opens an element other than
// a sample, or closes one: then the first sample end tag is the sample's
// own (a '<' cannot stand in an attribute value), and the worker's parse
// checks the rest. Null when it cannot tell: a comment, CDATA, processing
// instruction or nested sample comes first, or (needMore) the end is not in
// the buffer: then *resume is where to look again once more bytes follow,
// the bytes before it being complete tags and text that hide no end.
const char *Reader::sampleEnd(const char *begin, const char *end, bool *needMore,
                              const char **resume)
{
    *needMore = false;
    static const char closeName[] = "/sample";
    constexpr size_t closeSize = sizeof closeName - 1;
    const char *result = nullptr;
    // Whether the '<' at lt decides the scan: then it ends with result.
    const auto decides = [&](const char *lt) {
        if (end - lt < 9) {
            *needMore = true;
            *resume = lt;
            return true;
        }
        const char next = lt[1];
        if (next == '!' || next == '?')
            return true;
        if (next == 's' && std::memcmp(lt + 1, closeName + 1, closeSize - 1) == 0) {
            const char after = lt[closeSize];
            if (isSpace(after) || after == '/' || after == '>')
                return true;
        } else if (next == '/' && std::memcmp(lt + 1, closeName, closeSize) == 0) {
            const char *q = lt + 1 + closeSize;
            while (q < end && isSpace(*q))
                ++q;
            if (q == end) {
                *needMore = true;
                *resume = lt;
                return true;
            }
            if (*q == '>') {
                result = q + 1;
                return true;
            }
            // A longer name that begins "sample".
        }
        return false;
    };
    const char *p = begin;
    const char *lastLt = nullptr;
#if defined(__SSE2__)
    // Sixteen bytes at a time: a tag every line, and most lines are long.
    const __m128i lts = _mm_set1_epi8('<');
    for (; end - p >= 16; p += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        for (uint mask = uint(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lts))); mask;
             mask &= mask - 1) {
            lastLt = p + __builtin_ctz(mask);
            if (decides(lastLt))
                return result;
        }
    }
#endif
    while (const auto *lt = static_cast<const char *>(std::memchr(p, '<', size_t(end - p)))) {
        lastLt = lt;
        if (decides(lt))
            return result;
        p = lt + 1;
    }
    // The last tag looked at may go on past the end.
    *needMore = true;
    *resume = lastLt ? lastLt : end;
    return nullptr;
}

// The depth that the start and end tags of [begin, end) leave, added to
// *depth; false where an end tag closes more than the bytes opened. The
// bytes are what sampleEnd passed over: text and complete tags of elements
// other than samples.
bool Reader::depthOver(const char *begin, const char *end, int *depth)
{
    int change = 0;
    const char *p = begin;
    while (const auto *lt = static_cast<const char *>(std::memchr(p, '<', size_t(end - p)))) {
        if (end - lt >= 2 && lt[1] == '/') {
            if (--change < 0)
                return false;
            p = lt + 1;
            continue;
        }
        const char *close = tagEnd(lt + 1, end);
        if (!close)
            return false;
        if (close[-1] != '/')
            ++change;
        p = close + 1;
    }
    *depth += change;
    return true;
}

// Scans [begin, end) for the tokens that matter: the root, the first
// "allsamples" among its children, and the sample elements in it. An
// incomplete token at the end is kept for the next piece. False when the
// document cannot be cut safely.
bool Reader::scan(const char *begin, const char *end, bool last)
{
    const char *p = begin;
    const auto keep = [&](const char *from) {
        // The rest belongs to a token that goes on in the next piece.
        mCarry = QByteArray(from, int(end - from));
        return !last;
    };
    while (p < end) {
        if (mState == AfterRoot) {
            forward(p, end);
            return true;
        }
        if (mState == InSample && mDepth == 3 && !mSampleByTokens) {
            // The rest of the sample in one go, where nothing in it can hide
            // or nest a sample's end tag; else token by token.
            bool needMore = false;
            const char *resume = nullptr;
            const char *after = sampleEnd(p, end, &needMore, &resume);
            if (!after) {
                // The bytes passed over go to the job and only the rest is
                // kept for the next piece, while it stays small beside a
                // piece (a huge tag is not scanned over and over).
                if (needMore && !last && end - resume < pieceSize) {
                    toJob(p, resume);
                    return keep(resume);
                }
                // Token by token from here, at the depth the sample's bytes
                // so far reach.
                const char *content = mJob->data() + mSampleContent;
                if (!depthOver(content, mJob->data() + mJob->size(), &mDepth))
                    return false;
                mSampleByTokens = true;
                continue;
            }
            toJob(p, after);
            p = after;
            mDepth = 2;
            mState = AmongSamples;
            ++mJob->expected;
            mJob->end = mOffset + (p - begin);
            if (mJob->size() >= jobSize)
                pushJob(false);
            if (mQuit.load(std::memory_order_relaxed))
                return false;
            continue;
        }
        const auto *lt = static_cast<const char *>(std::memchr(p, '<', size_t(end - p)));
        const char *textEnd = lt ? lt : end;
        if (textEnd > p) {
            if (mState == AmongSamples) {
                if (!allSpace(p, textEnd))
                    return false;
            } else if (mState == InSample) {
                toJob(p, textEnd);
            } else {
                forward(p, textEnd);
            }
        }
        if (!lt)
            return true;
        p = lt;
        // Enough bytes to tell the kind of token.
        if (end - p < 9 && !last)
            return keep(p);
        const char *tokenEnd = nullptr; // one past the token
        int depthChange = 0;
        bool startTag = false;
        bool selfClosing = false;
        if (end - p >= 4 && std::memcmp(p, "<!--", 4) == 0) {
            const char *close = find(p + 4, end, "-->", 3);
            if (!close)
                return keep(p);
            tokenEnd = close + 3;
        } else if (end - p >= 9 && std::memcmp(p, "<![CDATA[", 9) == 0) {
            const char *close = find(p + 9, end, "]]>", 3);
            if (!close)
                return keep(p);
            tokenEnd = close + 3;
        } else if (end - p >= 2 && p[1] == '!') {
            // A document type declaration: one with an internal subset may
            // declare entities the pieces would not know.
            const char *close = tagEnd(p + 2, end);
            if (!close)
                return keep(p);
            if (std::memchr(p, '[', size_t(close - p)))
                return false;
            tokenEnd = close + 1;
        } else if (end - p >= 2 && p[1] == '?') {
            const char *close = find(p + 2, end, "?>", 2);
            if (!close)
                return keep(p);
            tokenEnd = close + 2;
            // The pieces are read as UTF-8: a document declared in another
            // encoding is read whole.
            if (mOffset + (p - begin) == 0) {
                const QByteArray declaration = QByteArray(p, int(close - p)).toLower();
                const int encoding = declaration.indexOf("encoding");
                if (encoding >= 0 && !declaration.mid(encoding).contains("utf-8"))
                    return false;
            }
        } else {
            const char *close = tagEnd(p + 1, end);
            if (!close)
                return keep(p);
            tokenEnd = close + 1;
            if (end - p >= 2 && p[1] == '/') {
                depthChange = -1;
            } else {
                startTag = true;
                selfClosing = close[-1] == '/';
                depthChange = selfClosing ? 0 : 1;
            }
        }
        if (tokenEnd == nullptr)
            return keep(p);

        // The element's name, for the tags that decide the cut.
        const char *nameBegin = p + (depthChange < 0 ? 2 : 1);
        const char *nameEnd = nameBegin;
        if (startTag || depthChange < 0) {
            while (nameEnd < tokenEnd - 1 && !isSpace(*nameEnd) && *nameEnd != '/'
                   && *nameEnd != '>')
                ++nameEnd;
        }
        const auto nameIs = [&](const QByteArray &name) {
            return nameEnd - nameBegin == name.size()
                && std::memcmp(nameBegin, name.constData(), size_t(name.size())) == 0;
        };

        switch (mState) {
        case Outside:
            if ((startTag || depthChange < 0) && mDepth <= 1
                && std::memchr(nameBegin, ':', size_t(nameEnd - nameBegin))) {
                // The reader matches local names: a prefixed name could
                // stand for a section the cut does not see.
                return false;
            }
            forward(p, tokenEnd);
            if (startTag && mDepth == 0)
                mRootSeen = true;
            if (startTag && mDepth == 1 && nameIs(allSamplesName)) {
                if (mAllSamplesSeen++ == 0 && !selfClosing) {
                    // The start tag reaches the calling thread only after
                    // the flag is set, under the same lock.
                    {
                        std::lock_guard<std::mutex> lock(mMutex);
                        mFastElement = true;
                    }
                    mState = AmongSamples;
                }
            }
            mDepth += depthChange;
            if (mRootSeen && mDepth == 0)
                mState = AfterRoot;
            if (mState == AmongSamples)
                flushSkeleton();
            break;
        case AmongSamples:
            if (depthChange < 0) {
                if (!nameIs(allSamplesName))
                    return false;
                pushJob(true);
                mState = Outside;
                forward(p, tokenEnd);
                mDepth -= 1;
                break;
            }
            if (!startTag || !nameIs(sampleName))
                return false;
            if (!mJob)
                newJob(p);
            toJob(p, tokenEnd);
            if (selfClosing) {
                ++mJob->expected;
                mJob->end = mOffset + (tokenEnd - begin);
                if (mJob->size() >= jobSize)
                    pushJob(false);
            } else {
                mState = InSample;
                mSampleContent = mJob->size();
                mDepth += 1;
            }
            break;
        case InSample:
            toJob(p, tokenEnd);
            mDepth += depthChange;
            if (mDepth == 2) {
                mState = AmongSamples;
                mSampleByTokens = false;
                ++mJob->expected;
                mJob->end = mOffset + (tokenEnd - begin);
                if (mJob->size() >= jobSize)
                    pushJob(false);
            }
            break;
        case AfterRoot:
            break;
        }
        p = tokenEnd;
        if (mQuit.load(std::memory_order_relaxed))
            return false;
    }
    return true;
}

void Reader::inflateAhead()
{
    try {
        QByteArray piece;
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(mPiecesMutex);
                mPiecesChanged.wait(lock, [&] {
                    return mPiecesStop || mPiecesMade < mMaxPieces || !mFreePieces.empty();
                });
                if (mPiecesStop)
                    break;
                if (!mFreePieces.empty()
                    && (mFreePieces.size() >= coolPieces || mPiecesMade >= mMaxPieces)) {
                    piece = std::move(mFreePieces.front());
                    mFreePieces.pop_front();
                } else {
                    piece = QByteArray();
                    ++mPiecesMade;
                }
            }
            // A plain file's slices are never written.
            if (!readPiece(piece, mSource.plain() ? pieceSize : aheadPieceSize))
                break;
            std::lock_guard<std::mutex> lock(mPiecesMutex);
            mFullPieces.push_back(std::move(piece));
            mPiecesChanged.notify_all();
        }
    } catch (const std::bad_alloc &) {
        mInflateFailed = true;
    }
    std::lock_guard<std::mutex> lock(mPiecesMutex);
    mPiecesDone = true;
    mPiecesChanged.notify_all();
}

bool Reader::readPiece(QByteArray &piece, int size)
{
    const bool more = mSource.next(piece, size);
    mPackedRead = mSource.packedRead();
    return more;
}

bool Reader::nextPiece(QByteArray &piece)
{
    if (mOneCore)
        return readPiece(piece, pieceSize);
    std::unique_lock<std::mutex> lock(mPiecesMutex);
    // A piece jobs still hold is handed back by the last of them.
    if (!piece.isNull() && piece.isDetached())
        mFreePieces.push_back(std::move(piece));
    piece = QByteArray();
    mPiecesChanged.notify_all();
    mPiecesChanged.wait(lock, [&] { return !mFullPieces.empty() || mPiecesDone; });
    if (mFullPieces.empty())
        return false;
    piece = std::move(mFullPieces.front());
    mFullPieces.pop_front();
    mPiecesChanged.notify_all();
    return true;
}

void Reader::stopInflating()
{
    {
        std::lock_guard<std::mutex> lock(mPiecesMutex);
        mPiecesStop = true;
        mPiecesChanged.notify_all();
    }
    if (mInflater.joinable())
        mInflater.join();
}

void Reader::pump()
{
    bool ok = true;
    try {
        if (!mOneCore)
            mInflater = std::thread([this] { inflateAhead(); });
    } catch (const std::system_error &) {
        ok = false;
    }
    try {
        std::vector<char> joined; // what was kept, then the next piece
        while (ok) {
            {
                std::lock_guard<std::mutex> lock(mMutex);
                if (mStopping || mFailed)
                    break;
            }
            // A job is a view of one piece only: the pump holds no more
            // than the piece it scans.
            if (mJob && !mJob->piece.isNull())
                copyJob();
            const bool more = nextPiece(mPiece);
            if (more)
                mSource.check(mPiece);
            mScanInPiece = false;
            if (!more) {
                if (!mCarry.isEmpty() && !mSource.failed())
                    ok = scan(mCarry.constData(), mCarry.constData() + mCarry.size(), true);
                break;
            }
            // mOffset is where the buffer scanned begins in the document.
            const char *const pieceBegin = mPiece.constData();
            const qint64 pieceBytes = mPiece.size();
            qint64 used = 0; // of the piece, scanned or kept
            while (ok && used < pieceBytes) {
                if (mCarry.isEmpty()) {
                    mScanInPiece = true;
                    ok = scan(pieceBegin + used, pieceBegin + pieceBytes, false);
                    mScanInPiece = false;
                    mOffset += pieceBytes - used - mCarry.size();
                    break;
                }
                // What was kept goes on with only as much of the piece as
                // likely ends its token, twice as much each time it does
                // not: the piece itself is not copied.
                const qint64 take = std::min<qint64>(pieceBytes - used,
                                                     std::max<qint64>(joinStep, mCarry.size()));
                joined.assign(mCarry.constData(), mCarry.constData() + mCarry.size());
                joined.insert(joined.end(), pieceBegin + used, pieceBegin + used + take);
                used += take;
                mCarry.clear();
                ok = scan(joined.data(), joined.data() + joined.size(), false);
                mOffset += qint64(joined.size()) - mCarry.size();
                // What is kept now lies in the piece: scanned from there.
                if (!mCarry.isEmpty() && mCarry.size() <= take) {
                    used -= mCarry.size();
                    mCarry.clear();
                }
            }
            flushSkeleton();
        }
        flushSkeleton();
    } catch (const std::bad_alloc &) {
        ok = false;
    }
    // The source is read only once the inflater has stopped.
    stopInflating();
    // The cut stands only over a complete, sound document whose samples
    // element was closed.
    if (!ok || mInflateFailed || !mSource.done() || !mCarry.isEmpty() || mState == AmongSamples
        || mState == InSample) {
        bail();
    }
    std::lock_guard<std::mutex> lock(mMutex);
    mPumpDone = true;
    mSkeletonClosed = true;
    notifyEveryone();
}

// What parses jobs on one thread: the thread's own interned texts, the
// byte reader's buffers and the heap grown ahead.
struct Reader::Parser
{
    InternStringCache interned;
    SampleByteReader bytes;
    HeapGrower heap;
};

// A spent piece for the inflater, made and written here while no job has
// come yet: on the inflater, which every stage waits for, the page faults
// of its first pieces took a tenth of its time.
void Reader::prefaultPiece()
{
    if (mSource.plain())
        return;
    {
        std::lock_guard<std::mutex> lock(mPiecesMutex);
        if (mPiecesMade >= mMaxPieces || mFreePieces.size() >= coolPieces)
            return;
        ++mPiecesMade;
    }
    QByteArray piece(aheadPieceSize, Qt::Uninitialized);
    char *const bytes = piece.data();
    for (int at = 0; at < aheadPieceSize; at += 4096)
        bytes[at] = 0;
    std::lock_guard<std::mutex> lock(mPiecesMutex);
    mFreePieces.push_back(std::move(piece));
    mPiecesChanged.notify_all();
}

void Reader::work()
{
#if defined(SCHED_BATCH)
    // A worker woken by a job never takes the processor from the pump, the
    // inflater or the calling thread: on a busy machine the pump was put
    // off its processor a hundred times a load by the workers it woke, and
    // every stage behind it waited.
    const sched_param batch {};
    pthread_setschedparam(pthread_self(), SCHED_BATCH, &batch);
#endif
    prefaultPiece();
    Parser parser;
    for (;;) {
        Job *job = nullptr;
        {
            std::unique_lock<std::mutex> lock(mMutex);
            mWorkChanged.wait(lock, [&] {
                return mStopping || mFailed || mNextToParse < mJobs.size();
            });
            if (mStopping || mFailed)
                return;
            job = mJobs[mNextToParse++].get();
            const bool full = mQueuedBytes >= mAheadBytes;
            mQueuedBytes -= job->size();
            if (full && mQueuedBytes < mAheadBytes)
                mRoomChanged.notify_all();
        }
        parse(job, &parser);
    }
}

void Reader::parse(Job *job, Parser *parser)
{
    bool ok = true;
    try {
        parser->heap.before(job->size());
        if (readJobBytes(parser->bytes, *job, &job->samples, &job->traits, mQuit)) {
            ok = int(job->samples.size()) == job->expected;
        } else {
            QByteArray wrapped;
            wrapped.reserve(jobOpen.size() + job->size() + jobClose.size());
            wrapped.append(jobOpen).append(job->data(), job->size()).append(jobClose);
            QXmlStreamReader reader(wrapped);
            ok = reader.readNextStartElement();
            while (ok && Response::readNextStartElement(reader)) {
                // A cancelled or failed read stops at the next sample.
                if (reader.name() != LUM_SAMPLE || mQuit.load(std::memory_order_relaxed)) {
                    ok = false;
                    break;
                }
                auto sample = std::make_unique<Sample>();
                QString error;
                if (!sample->readXml(reader, &error) || !reader.isEndElement()
                    || reader.name() != LUM_SAMPLE) {
                    ok = false;
                    break;
                }
                job->samples.push_back(sample.release());
            }
            if (ok) {
                ok = !reader.hasError() && reader.isEndElement()
                    && reader.readNext() == QXmlStreamReader::EndDocument && !reader.hasError()
                    && int(job->samples.size()) == job->expected;
            }
        }
        // Gathered here, so that the calling thread only adds them up.
        if (ok && job->traits.size() != job->samples.size()) {
            job->traits.clear();
            job->traits.reserve(job->samples.size());
            for (const Sample *sample : job->samples)
                job->traits.push_back(ProfilerData::sampleTraits(*sample));
        }
    } catch (const std::bad_alloc &) {
        ok = false;
    }
    // The raw text goes as soon as it is read: the piece it lies in is
    // filled again, or its room serves a later job, while no more are kept
    // than jobs can be in flight.
    releasePiece(job->piece);
    QByteArray spent = std::move(job->bytes);
    job->bytes = QByteArray();
    const bool reusable = spent.isDetached() && spent.capacity() >= jobSize;
    if (reusable)
        spent.resize(0);
    std::lock_guard<std::mutex> lock(mMutex);
    if (reusable && mSpentJobBytes.size() < size_t(3 * mWorkers + 4) && spent.capacity() >= jobSize)
        mSpentJobBytes.push_back(std::move(spent));
    job->parsed = true;
    job->ok = ok;
    if (!ok) {
        mFailed = true;
        mQuit = true;
        notifyEveryone();
    } else if (!mOneCore && mJobs.front().get() == job) {
        // The calling thread takes the jobs in order: a later one waits
        // for it anyway.
        mMainChanged.notify_all();
    }
}

void Reader::stop()
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mStopping = true;
        mQuit = true;
        mReaderDone = true;
        mSkeletonChunks.clear();
        notifyEveryone();
    }
    for (std::thread &thread : mThreads)
        thread.join();
    mThreads.clear();
}

Outcome Reader::run(ProfilerData *profile)
{
    std::optional<Parser> ownParser;
    if (mOneCore)
        mOwnParser = &ownParser.emplace();
    try {
        mThreads.emplace_back([this] { pump(); });
        for (int i = 0; !mOneCore && i < mWorkers; ++i)
            mThreads.emplace_back([this] { work(); });
    } catch (const std::system_error &) {
        return Outcome::Failed;
    }
    SkeletonDevice device(this);
    device.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    QXmlStreamReader reader(&device);
    xmlReader = &reader;
    Reader *const outer = tActive;
    tActive = this;
    QString error;
    bool ok = false;
    try {
        ok = profile->readXml(reader, &error, mCancelled);
    } catch (const std::bad_alloc &) {
        ok = false;
    }
    tActive = outer;
    xmlReader = nullptr;
    if (mCancelled && mCancelled())
        return Outcome::Cancelled;
    {
        std::unique_lock<std::mutex> lock(mMutex);
        mReaderDone = true;
        mSkeletonChunks.clear();
        // Samples cut out but never taken would be missing from the profile.
        if (mFastElement && !claimed)
            ok = false;
        // The document is sound only once the whole member is inflated and
        // checked; a failed read stops the pump instead.
        if (ok)
            mMainChanged.wait(lock, [&] { return mPumpDone; });
        if (mFailed)
            ok = false;
    }
    stop();
    return ok ? Outcome::Read : Outcome::Failed;
}

} // namespace

SampleFeed *SampleFeed::claim(const QXmlStreamReader &reader)
{
    Reader *active = tActive;
    if (!active || active->xmlReader != &reader || active->claimed)
        return nullptr;
    // Only the first "allsamples" element is fed; a later one is read as
    // it stands.
    const bool fast = active->claimable();
    active->claimed = true;
    return fast ? active : nullptr;
}

quint32 gzipCrc32(quint32 crc, const char *data, qint64 size)
{
    const auto *at = reinterpret_cast<const uchar *>(data);
#if defined(__x86_64__)
    if (size >= 64 && hasFoldedCrc32()) {
        const qint64 folded = size & ~qint64(15);
        crc = ~foldedCrc32(at, size_t(folded), ~crc);
        at += folded;
        size -= folded;
    }
#endif
    // zlib's in pieces its length type holds.
    while (size > 0) {
        const uInt step = uInt(std::min<qint64>(size, 1 << 30));
        crc = quint32(::crc32(crc, at, step));
        at += step;
        size -= step;
    }
    return crc;
}

Outcome read(const QByteArray &file, ProfilerData *profile, bool (*cancelled)(), int workers,
             const Progress &progress)
{
    Reader reader(file, cancelled, workers, progress);
    return reader.run(profile);
}

} // namespace ProfileDocumentReader
