/*
 * Tests gzip::gzip and gzip::ungzip by round trips, with damaged and oversized input, and against
 * both zlib and the host's gzip program. Inputs come from generators with fixed seeds, so that
 * each run sees the same bytes. The size of the global thread pool is set per test to exercise
 * compression with one thread and with several. The allocator is also watched, through replaced C
 * functions or sanitizer hooks, so that a test can bound the largest block ungzip asks for.
 */
#include "profiler/profile/gzip.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

#include <zlib.h>

#include <atomic>
#include <cstdlib>

// The address and thread sanitizers own the allocator.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define SANITIZER_ALLOCATOR 1
#endif

#if defined(SANITIZER_ALLOCATOR)
// The sanitizer's own allocator hooks (its header comes with clang only).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void *, size_t),
                                                         void (*freeHook)(const volatile void *));
#endif

namespace {

// The largest block this thread asked of the allocator while counting.
thread_local bool tCounting = false;
// Shared by the whole process, but only a thread whose own tCounting is set adds to it.
std::atomic<size_t> largestRequest {0};

void noteRequest(size_t size)
{
    if (!tCounting)
        return;
    size_t seen = largestRequest.load();
    // A failed exchange reloads seen, so the loop ends once this size is stored or another thread
    // has stored one at least as large.
    while (size > seen && !largestRequest.compare_exchange_weak(seen, size)) {
    }
}

// Counts for the length of a scope, on the constructing thread only. Scopes must not nest or
// overlap: a second one resets the maximum, and its end stops the counting for the first on that
// thread.
class CountedRequests
{
public:
    CountedRequests()
    {
        largestRequest = 0;
        tCounting = true;
    }
    ~CountedRequests() { tCounting = false; }
    CountedRequests(const CountedRequests &) = delete;
    CountedRequests &operator=(const CountedRequests &) = delete;
    size_t largest() const { return largestRequest; }
};

#if defined(SANITIZER_ALLOCATOR)
// The sanitizer owns the allocator: its hooks see every block it hands out.
void mallocHook(const volatile void *, size_t size)
{
    noteRequest(size);
}
// The hooks are installed as a pair; frees are of no interest here.
void freeHook(const volatile void *) {}
// The initialiser is there for its side effect: it installs the hooks before main runs.
[[maybe_unused]] const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks(mallocHook, freeHook);
#endif

} // namespace

#if !defined(SANITIZER_ALLOCATOR)
// The C library's allocator, counted on the way: Qt's arrays allocate
// with these.
extern "C" {
// The entry points of glibc's own allocator. Calling malloc from the replacement below would
// recurse without end.
void *__libc_malloc(size_t size) noexcept;
void *__libc_realloc(void *block, size_t size) noexcept;
void *__libc_calloc(size_t count, size_t size) noexcept;

// Defined in the executable, this takes the place of the library's malloc for Qt as well. free
// needs no replacement, as the blocks still come from glibc's allocator.
void *malloc(size_t size) noexcept
{
    noteRequest(size);
    return __libc_malloc(size);
}

void *realloc(void *block, size_t size) noexcept
{
    // Notes the whole new size, not the growth: a block going from 1 MiB to 2 MiB counts as 2 MiB.
    noteRequest(size);
    return __libc_realloc(block, size);
}

void *calloc(size_t count, size_t size) noexcept
{
    noteRequest(count * size);
    return __libc_calloc(count, size);
}
}
#endif

namespace {

// Text that packs like a profile: repeated element names with varying numbers.
QByteArray profileLikeText(int bytes)
{
    QByteArray text;
    // The spare 128 bytes hold the last line, which may run past the wanted size before the resize
    // cuts it off; a line is at most 48 bytes.
    text.reserve(bytes + 128);
    QRandomGenerator random(7);
    while (text.size() < bytes) {
        text += "<metric id=\"cpu_time\" mean=\"" + QByteArray::number(random.bounded(100000))
            + "\" rank=\"" + QByteArray::number(random.bounded(512)) + "\"/>\n";
    }
    text.resize(bytes);
    return text;
}

// Bytes that deflate cannot shrink. With the same seed a longer array starts with the bytes of a
// shorter one.
QByteArray randomBytes(int bytes, quint32 seed)
{
    QByteArray data(bytes, Qt::Uninitialized);
    QRandomGenerator random(seed);
    for (char &c : data)
        c = char(random.generate() & 0xff);
    return data;
}

// zlib's own gzip member of data, for comparing framings.
QByteArray zlibGzip(const QByteArray &data, int windowBits = 31)
{
    z_stream stream {};
    // windowBits picks the framing: 31 (15 + 16) gives a gzip member, 15 a zlib stream and -15 raw
    // deflate, all with the same 32 KiB window.
    deflateInit2(&stream, 9, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    // deflateBound is the worst case, so that the single deflate call with Z_FINISH has room to
    // complete.
    QByteArray out(int(deflateBound(&stream, uLong(data.size()))) + 64, '\0');
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(int(stream.total_out));
    deflateEnd(&stream);
    return out;
}

QString hostGzip()
{
    return QStandardPaths::findExecutable(QStringLiteral("gzip"));
}

// Feeds input to the host's gzip and returns what it prints; exitCode becomes -1 when the process
// crashed.
QByteArray runGzip(const QStringList &arguments, const QByteArray &input, int *exitCode)
{
    QProcess process;
    process.start(hostGzip(), arguments);
    process.write(input);
    // Gives gzip its end of input, without which it would go on waiting for more.
    process.closeWriteChannel();
    process.waitForFinished(120000);
    *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return process.readAllStandardOutput();
}

// Sets the global pool's size for one test and puts it back.
class PoolSize
{
public:
    explicit PoolSize(int threads)
        : mSaved(QThreadPool::globalInstance()->maxThreadCount())
    {
        QThreadPool::globalInstance()->setMaxThreadCount(threads);
    }
    // Runs also when a failed check returns early from the test, so the size does not leak into
    // the next one.
    ~PoolSize() { QThreadPool::globalInstance()->setMaxThreadCount(mSaved); }

private:
    int mSaved;
};

} // namespace

// Qt Test runs the private slots in order; a slot named with _data fills the table whose rows the
// slot of the same name without it is run with.
class TestGzip : public QObject
{
    Q_OBJECT

private slots:
    void emptyInputIsACompleteStream();
    void roundTrip_data();
    void roundTrip();
    void compressedSizeOfWholeBuffers();
    void onlyTheFirstMemberIsRead();
    void badInputGivesNothing_data();
    void badInputGivesNothing();
    void bombStopsAtTheLimit();
    void compressionStopsAtTheLimit();
    void roomGrowsWithTheContent_data();
    void roomGrowsWithTheContent();
    void hostGzipAcceptsOurOutput_data();
    void hostGzipAcceptsOurOutput();
    void hostGzipOutputUnpacks();
};

void TestGzip::emptyInputIsACompleteStream()
{
    const QByteArray packed = gzip::gzip(QByteArray());
    QVERIFY(!packed.isEmpty());
    QCOMPARE(packed.left(2), QByteArray("\x1f\x8b"));
    // An empty result is also what ungzip gives for bad input, so this alone proves little; hence
    // the check with zlib below.
    QVERIFY(gzip::ungzip(packed).isEmpty());
    // The stream is whole: zlib reaches its end.
    z_stream stream {};
    inflateInit2(&stream, 31);
    char out[16];
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(packed.constData()));
    stream.avail_in = uInt(packed.size());
    stream.next_out = reinterpret_cast<Bytef *>(out);
    stream.avail_out = sizeof(out);
    QCOMPARE(inflate(&stream, Z_FINISH), Z_STREAM_END);
    // Nothing follows the trailer.
    QCOMPARE(stream.avail_in, 0u);
    inflateEnd(&stream);
}

void TestGzip::roundTrip_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("threads");
    QTest::newRow("one byte") << QByteArray("x") << 4;
    QTest::newRow("several output buffers") << profileLikeText(3 * 131072 + 17) << 1;
    QTest::newRow("incompressible, one thread") << randomBytes(400000, 1) << 1;
    // The 3 bytes over 5 MiB keep the input from being a whole number of MiB.
    QTest::newRow("blocks on four threads") << profileLikeText(5 * 1048576 + 3) << 4;
    QTest::newRow("incompressible blocks") << randomBytes(3 * 1048576 + 5, 2) << 4;
    QTest::newRow("blocks, pool of one") << profileLikeText(5 * 1048576) << 1;
}

void TestGzip::roundTrip()
{
    QFETCH(QByteArray, data);
    QFETCH(int, threads);
    PoolSize pool(threads);
    const QByteArray packed = gzip::gzip(data);
    QVERIFY(!packed.isEmpty());
    // One member: the first member alone holds everything.
    QCOMPARE(gzip::ungzip(packed), data);
}

void TestGzip::compressedSizeOfWholeBuffers()
{
    // Incompressible input is stored, so its packed size grows with its
    // size; find one that packs into exactly two output buffers.
    PoolSize pool(1);
    const int target = 2 * 131072;
    QByteArray data;
    QByteArray packed;
    int size = target - 256;
    // Each try corrects the input size by what the packed size missed. From 261888 bytes, a packed
    // size of 261990 would be 154 short of 262144, so the next input has 154 bytes more. When the
    // tries run out, the comparison below fails.
    for (int attempt = 0; attempt < 20 && packed.size() != target; ++attempt) {
        data = randomBytes(size, 3);
        packed = gzip::gzip(data);
        size += target - packed.size();
    }
    QCOMPARE(packed.size(), 2 * 131072);
    QCOMPARE(gzip::ungzip(packed), data);
}

void TestGzip::onlyTheFirstMemberIsRead()
{
    // The gzip format lets members follow one another; ungzip stops at the end of the first.
    const QByteArray twoMembers = gzip::gzip("first") + gzip::gzip("second");
    QCOMPARE(gzip::ungzip(twoMembers), QByteArray("first"));
}

void TestGzip::badInputGivesNothing_data()
{
    QTest::addColumn<QByteArray>("data");
    const QByteArray text = profileLikeText(300000);
    const QByteArray packed = gzip::gzip(text);
    QByteArray badCrc = packed;
    // A gzip member ends in eight bytes, the CRC-32 and then the content's length, both
    // little-endian. This flips a bit in the CRC's lowest byte.
    badCrc[badCrc.size() - 8] = char(badCrc.at(badCrc.size() - 8) ^ 1);
    QByteArray badLength = packed;
    // The length's highest byte: the claim goes from 300000 to 300000 + 2^24 = 17077216.
    badLength[badLength.size() - 1] = char(badLength.at(badLength.size() - 1) ^ 1);
    QByteArray corrupt = packed;
    for (int i = 100; i < 200; ++i)
        corrupt[i] = char(0xff);
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("plain text") << QByteArray("<?xml version=\"1.0\"?><profile/>");
    // Ten bytes are a gzip header without optional fields.
    QTest::newRow("header only") << packed.left(10);
    QTest::newRow("truncated") << packed.left(packed.size() / 2);
    // Leaves the CRC whole and one byte of the length.
    QTest::newRow("trailer cut") << packed.left(packed.size() - 3);
    QTest::newRow("bad CRC") << badCrc;
    QTest::newRow("bad length") << badLength;
    QTest::newRow("corrupt data") << corrupt;
    QTest::newRow("zlib framing") << zlibGzip(text, 15);
    QTest::newRow("raw deflate") << zlibGzip(text, -15);
}

void TestGzip::badInputGivesNothing()
{
    QFETCH(QByteArray, data);
    QVERIFY(gzip::ungzip(data).isEmpty());
}

void TestGzip::bombStopsAtTheLimit()
{
    // Eight MiB of zeros pack into a few KiB; the trailer states the size.
    const QByteArray zeros(8 * 1048576, '\0');
    const QByteArray bomb = zlibGzip(zeros);
    QVERIFY(bomb.size() < 65536);
    QVERIFY(gzip::ungzip(bomb, 1048576).isEmpty());
    // The limit is inclusive: one byte less than the content is refused, its exact size is
    // accepted.
    QVERIFY(gzip::ungzip(bomb, zeros.size() - 1).isEmpty());
    QCOMPARE(gzip::ungzip(bomb, zeros.size()), zeros);
    // A trailer claiming more than deflate can pack is not reserved for.
    QByteArray lying = zlibGzip("tiny");
    // The length bytes 04 00 00 00 become 04 00 00 7f, a claim of 2130706436 bytes for four.
    lying[lying.size() - 1] = char(0x7f);
    QVERIFY(gzip::ungzip(lying).isEmpty());
}

void TestGzip::compressionStopsAtTheLimit()
{
    const QByteArray data = randomBytes(3 * 1048576, 4);
    for (int threads : {1, 4}) {
        PoolSize pool(threads);
        // Random bytes do not shrink, so 3 MiB cannot fit in half its size, while twice its size
        // leaves ample room for the framing.
        QVERIFY(gzip::gzip(data, data.size() / 2).isEmpty());
        QVERIFY(!gzip::gzip(data, 2 * data.size()).isEmpty());
    }
}

// The trailer's size field set to a claim of its own.
QByteArray withStatedSize(QByteArray packed, quint32 size)
{
    // Lowest byte first, as the trailer has it: 0x7fff0000 is written as 00 00 ff 7f. The array is
    // taken by value, so the caller's stays as it was.
    for (int i = 0; i < 4; ++i)
        packed[packed.size() - 4 + i] = char((size >> (8 * i)) & 0xff);
    return packed;
}

void TestGzip::roomGrowsWithTheContent_data()
{
    QTest::addColumn<QByteArray>("packed");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<qint64>("largestRequest");
    // Stored blocks: a changed byte shows only in the check at the end,
    // after all of it has been inflated.
    const QByteArray noise = randomBytes(2 * 1048576, 5);
    QByteArray corrupt = zlibGzip(noise);
    corrupt[corrupt.size() / 2] = char(corrupt.at(corrupt.size() / 2) ^ 0x55);
    // 2147418112, which is 64 KiB short of 2 GiB and so still fits a signed 32-bit size.
    const quint32 twoGiB = 0x7fff0000u;
    QTest::newRow("corrupt, claiming 2 GiB")
        << withStatedSize(corrupt, twoGiB) << QByteArray() << qint64(16 * 1048576);
    // The data and its CRC are intact here; the false length alone must make the result empty. The
    // bound of 16 MiB is eight times the real content, far below the claim.
    QTest::newRow("sound data, claiming 2 GiB")
        << withStatedSize(zlibGzip(noise), twoGiB) << QByteArray() << qint64(16 * 1048576);
    // An honest claim: the room is the content, not the next power of two.
    const QByteArray text = profileLikeText(5 * 1048576 + 7);
    // For 5242887 bytes the bound is 5246983, so rounding the room up to 8 MiB would fail.
    QTest::newRow("honest") << zlibGzip(text) << text << qint64(text.size() + 4096);
}

void TestGzip::roomGrowsWithTheContent()
{
    QFETCH(QByteArray, packed);
    QFETCH(QByteArray, content);
    QFETCH(qint64, largestRequest);
    QByteArray unpacked;
    size_t largest = 0;
    {
        // The inner scope confines the counting to ungzip: the allocations of the checks below
        // stay out of it.
        const CountedRequests counted;
        unpacked = gzip::ungzip(packed);
        largest = counted.largest();
    }
    QCOMPARE(unpacked, content);
    QVERIFY2(qint64(largest) <= largestRequest, qPrintable(QString::number(largest)));
}

void TestGzip::hostGzipAcceptsOurOutput_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("threads");
    QTest::newRow("nothing") << QByteArray() << 1;
    QTest::newRow("one stream") << profileLikeText(1048576) << 1;
    QTest::newRow("blocks") << profileLikeText(6 * 1048576 + 11) << 8;
}

void TestGzip::hostGzipAcceptsOurOutput()
{
    if (hostGzip().isEmpty())
        QSKIP("gzip is not installed (package gzip)");
    QFETCH(QByteArray, data);
    QFETCH(int, threads);
    PoolSize pool(threads);
    const QByteArray packed = gzip::gzip(data);
    int exitCode = -1;
    // With -t gzip only verifies the stream, CRC and length included; the second run compares the
    // content itself.
    runGzip({QStringLiteral("-t")}, packed, &exitCode);
    QCOMPARE(exitCode, 0);
    const QByteArray unpacked = runGzip({QStringLiteral("-dc")}, packed, &exitCode);
    QCOMPARE(exitCode, 0);
    QCOMPARE(unpacked, data);
}

// The opposite direction: a member made by another program, whose header and block layout need not
// match those of gzip::gzip.
void TestGzip::hostGzipOutputUnpacks()
{
    if (hostGzip().isEmpty())
        QSKIP("gzip is not installed (package gzip)");
    const QByteArray data = profileLikeText(2 * 1048576);
    int exitCode = -1;
    const QByteArray packed
        = runGzip({QStringLiteral("-9"), QStringLiteral("-c")}, data, &exitCode);
    QCOMPARE(exitCode, 0);
    QCOMPARE(gzip::ungzip(packed), data);
}

// Runs with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestGzip)
#include "tst_gzip.moc"
