/*
 * Runs the pipe reader and the pipe writer against real kernel pipes, with the test holding the
 * opposite end or joining the two devices. Bytes move either from the event loop, which the signal
 * spies and QTRY macros spin, or inside an explicit blocking wait. Descriptor ownership matters
 * throughout: an end given to a device is taken out of the Pipe helper first, so that it is closed
 * once. The long timeouts are upper limits, and a wait returns as soon as its condition holds.
 */
#include "platform/kiv-util/qpipereader.h"
#include "platform/kiv-util/qpipewriter.h"

#include <QtTest>

#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace {

// Owns both ends of a pipe and closes whatever is still held when it goes out of scope. An end set
// to -1 is no longer owned.
struct Pipe
{
    int read = -1;
    int write = -1;
    Pipe()
    {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) == 0) {
            read = fds[0];
            write = fds[1];
        }
    }
    ~Pipe()
    {
        closeRead();
        closeWrite();
    }
    void closeRead()
    {
        if (read != -1)
            ::close(read);
        // Forgetting the number keeps the destructor from closing it a second time, when it might
        // already belong to another file.
        read = -1;
    }
    void closeWrite()
    {
        if (write != -1)
            ::close(write);
        write = -1;
    }
    // Ownership passes to a reader or writer.
    int takeRead() { return std::exchange(read, -1); }
    // The member becomes -1 as the number is handed out, so the destructor skips this end and the
    // device that receives it is the one to close it.
    int takeWrite() { return std::exchange(write, -1); }
};

// Makes a single write() and does not retry, so it suits the few bytes used here, which fit into
// an empty pipe in one go. A short write counts as failure.
bool writeAll(int fd, const QByteArray &bytes)
{
    return ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
}

// Fills the buffer with letters whose sequence shifts every 4096 bytes, so lost, repeated or
// swapped blocks show up in a comparison. Byte 0 is 'a' and byte 1 is 'h'; byte 4096 gives (28672
// + 1) % 26 = 21, which is 'v', where the plain step of 7 would give 'u'.
QByteArray pattern(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char('a' + (i * 7 + i / 4096) % 26);
    return bytes;
}

// Reads a descriptor in blocking mode on a plain thread until end of file.
class DrainThread
{
public:
    explicit DrainThread(int fd)
        : m_thread([this, fd] {
            char chunk[8192];
            for (;;) {
                const ssize_t n = ::read(fd, chunk, sizeof chunk);
                // Zero means that every write end is closed, so the loop goes on until the writer
                // has closed its descriptor.
                if (n <= 0)
                    break;
                m_bytes.append(chunk, int(n));
            }
        })
    {
    }
    // Close the write end before calling this, or it blocks for good. The bytes are read only
    // after the thread has ended, so they need no lock.
    QByteArray join()
    {
        m_thread.join();
        return m_bytes;
    }

private:
    // Must stay declared before m_thread: members are built in this order, and the thread appends
    // to the array as soon as it starts.
    QByteArray m_bytes;
    std::thread m_thread;
};

// F_GETFD changes nothing and fails with EBADF when the number is not an open descriptor.
bool isValidFd(int fd)
{
    return fcntl(fd, F_GETFD) != -1;
}

} // namespace

class TestPipes : public QObject
{
    Q_OBJECT

private slots:
    void openFailures_data();
    void openFailures();
    void readerDeliversInOrder();
    void readerEofKeepsBufferedBytes();
    void readerSetEnabled();
    void readerWaitForReadyRead();
    void readerReadError();
    void readerClosesDescriptor();
    void standardDescriptorIsReplaced();
    void writerToReaderLargePayload();
    void writerWaitForBytesWritten();
    void writerCloseDeliversQueuedBytes();
    void writerEofWhenReaderGone();
};

// Each row gets one thing wrong, either the descriptor or the mode, so a refusal can be pinned to
// that check. "writer asked to read", for instance, passes a proper write end.
void TestPipes::openFailures_data()
{
    QTest::addColumn<bool>("reader");
    QTest::addColumn<int>("which"); // 0: the read end, 1: the write end, 2: -1, 3: a closed fd
    QTest::addColumn<int>("mode");

    QTest::newRow("reader on -1") << true << 2 << int(QIODevice::ReadOnly);
    QTest::newRow("reader on closed fd") << true << 3 << int(QIODevice::ReadOnly);
    QTest::newRow("reader on write end") << true << 1 << int(QIODevice::ReadOnly);
    QTest::newRow("reader asked to write") << true << 0 << int(QIODevice::WriteOnly);
    QTest::newRow("reader asked read-write") << true << 0 << int(QIODevice::ReadWrite);
    QTest::newRow("writer on -1") << false << 2 << int(QIODevice::WriteOnly);
    QTest::newRow("writer on closed fd") << false << 3 << int(QIODevice::WriteOnly);
    QTest::newRow("writer on read end") << false << 0 << int(QIODevice::WriteOnly);
    QTest::newRow("writer asked to read") << false << 1 << int(QIODevice::ReadOnly);
}

void TestPipes::openFailures()
{
    QFETCH(bool, reader);
    QFETCH(int, which);
    QFETCH(int, mode);

    Pipe pipe;
    int fd = which == 0 ? pipe.read : which == 1 ? pipe.write : -1;
    if (which == 3) {
        // Closed at the end of this block, which leaves fd holding the number of a descriptor that
        // was valid a moment ago.
        Pipe gone;
        fd = gone.read;
    }
    const auto openMode = QIODevice::OpenMode(mode);
    QScopedPointer<QIODevice> device;
    bool opened;
    if (reader) {
        // open(fd, mode) is not the virtual open(mode) of QIODevice, so it has to be called on the
        // concrete type; the checks below then go through the base class.
        auto *r = new QPipeReader;
        device.reset(r);
        opened = r->open(fd, openMode);
    } else {
        auto *w = new QPipeWriter;
        device.reset(w);
        opened = w->open(fd, openMode);
    }
    QVERIFY(!opened);
    QVERIFY(!device->isOpen());
    QVERIFY(!device->errorString().isEmpty());
    // A failed open leaves the descriptor alone.
    if (which <= 1)
        QVERIFY(isValidFd(fd));
}

void TestPipes::readerDeliversInOrder()
{
    Pipe pipe;
    QPipeReader reader;
    QVERIFY(reader.open(pipe.takeRead(), QIODevice::ReadOnly));
    QVERIFY(reader.isOpen());
    // The refused call must not take over the descriptor, as the test goes on writing to it.
    QVERIFY(!reader.open(pipe.write, QIODevice::ReadOnly)); // already open
    QSignalSpy ready(&reader, &QIODevice::readyRead);

    QVERIFY(writeAll(pipe.write, "first "));
    QVERIFY(ready.wait(10000));
    QVERIFY(writeAll(pipe.write, "second\n"));
    // Nothing has been read yet, so both writes add up in the buffer: 6 bytes and 7 bytes make 13.
    QTRY_COMPARE_WITH_TIMEOUT(reader.bytesAvailable(), qint64(13), 10000);
    QVERIFY(reader.canReadLine());
    QCOMPARE(reader.readAll(), QByteArray("first second\n"));
    QCOMPARE(reader.bytesAvailable(), qint64(0));
}

void TestPipes::readerEofKeepsBufferedBytes()
{
    Pipe pipe;
    QPipeReader reader;
    QVERIFY(reader.open(pipe.takeRead(), QIODevice::ReadOnly));
    QSignalSpy eof(&reader, &QPipeReader::eof);
    QSignalSpy ready(&reader, &QIODevice::readyRead);

    QVERIFY(writeAll(pipe.write, "tail"));
    // This was the only write end, so the reader meets the end of the data right after the four
    // bytes.
    pipe.closeWrite();
    QVERIFY(eof.wait(10000));
    QCOMPARE(eof.count(), 1);
    QCOMPARE(ready.count(), 1); // the bytes are announced before the end
    QVERIFY(!reader.atEnd());
    QCOMPARE(reader.readAll(), QByteArray("tail"));
    QVERIFY(reader.atEnd());
    QVERIFY(!reader.waitForReadyRead(10));
    // Waiting again after the end must not announce it a second time.
    QCOMPARE(eof.count(), 1);
}

void TestPipes::readerSetEnabled()
{
    Pipe pipe;
    QPipeReader reader;
    QVERIFY(reader.isEnabled());
    // Switched off before open() to check that opening does not turn delivery back on.
    reader.setEnabled(false);
    QVERIFY(!reader.isEnabled());
    QVERIFY(reader.open(pipe.takeRead(), QIODevice::ReadOnly));
    QSignalSpy ready(&reader, &QIODevice::readyRead);

    QVERIFY(writeAll(pipe.write, "held"));
    QVERIFY(!ready.wait(200));
    // While disabled, the reader leaves the bytes in the pipe instead of buffering them silently.
    QCOMPARE(reader.bytesAvailable(), qint64(0));

    reader.setEnabled(true);
    QVERIFY(ready.wait(10000));
    QCOMPARE(reader.readAll(), QByteArray("held"));

    // Bytes fetched by an explicit wait while delivery is off are announced
    // when it comes back on.
    reader.setEnabled(false);
    // Drops the signal counted above, so that the check for 0 sees only what the explicit wait
    // does.
    ready.clear();
    QVERIFY(writeAll(pipe.write, "waited"));
    QVERIFY(reader.waitForReadyRead(10000));
    QCOMPARE(ready.count(), 0);
    reader.setEnabled(true);
    QVERIFY(ready.wait(10000));
    QCOMPARE(reader.readAll(), QByteArray("waited"));
}

void TestPipes::readerWaitForReadyRead()
{
    Pipe pipe;
    QPipeReader reader;
    QVERIFY(!reader.waitForReadyRead(0)); // not open
    QVERIFY(reader.open(pipe.takeRead(), QIODevice::ReadOnly));
    QSignalSpy ready(&reader, &QIODevice::readyRead);

    QVERIFY(!reader.waitForReadyRead(50));
    QVERIFY(writeAll(pipe.write, "now"));
    QVERIFY(reader.waitForReadyRead(10000));
    // No event loop has run here, so the signal must have come from within waitForReadyRead().
    QCOMPARE(ready.count(), 1);
    QCOMPARE(reader.read(2), QByteArray("no"));
    QCOMPARE(reader.read(5), QByteArray("w"));
}

void TestPipes::readerReadError()
{
    // A directory can be opened for reading but not read.
    const int fd = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    QVERIFY(fd != -1);
    QPipeReader reader;
    QVERIFY(reader.open(fd, QIODevice::ReadOnly));
    // Attached after open(), so the test passes only if the error is reported later, from the
    // event loop.
    QSignalSpy failed(&reader, &QPipeReader::readError);
    QVERIFY(failed.wait(10000));
    QVERIFY(!reader.errorString().isEmpty());
    QCOMPARE(reader.bytesAvailable(), qint64(0));
    QVERIFY(reader.atEnd());
    QVERIFY(!reader.waitForReadyRead(10));
}

void TestPipes::readerClosesDescriptor()
{
    Pipe pipe;
    // The number is kept so that it can be probed once the reader, which now owns it, has been
    // destroyed.
    const int fd = pipe.takeRead();
    {
        QPipeReader reader;
        QVERIFY(reader.open(fd, QIODevice::ReadOnly));
        // open() must switch the descriptor to non-blocking mode, or a read from the event loop
        // could stall the thread.
        QVERIFY(fcntl(fd, F_GETFL) & O_NONBLOCK);
    }
    QVERIFY(!isValidFd(fd));
}

// Closing a reader on standard input must not free descriptor 0 for the next
// file the process opens.
void TestPipes::standardDescriptorIsReplaced()
{
    // Keeps the real standard input under another number so that it can be put back for the tests
    // that follow.
    const int savedStdin = ::dup(0);
    QVERIFY(savedStdin != -1);
    Pipe pipe;
    QVERIFY(::dup2(pipe.read, 0) == 0);
    {
        QPipeReader reader;
        QVERIFY(reader.open(0, QIODevice::ReadOnly));
        QVERIFY(writeAll(pipe.write, "x"));
        QVERIFY(reader.waitForReadyRead(10000));
        reader.close();
        QVERIFY(isValidFd(0));
        char target[64] = {};
        // readlink() adds no terminating zero; the zeroed array and the one byte held back supply
        // it.
        QVERIFY(::readlink("/proc/self/fd/0", target, sizeof target - 1) > 0);
        QCOMPARE(QByteArray(target), QByteArray("/dev/null"));
    }
    QVERIFY(::dup2(savedStdin, 0) == 0);
    ::close(savedStdin);
}

// Reader and writer share this thread, so the pipe is emptied only while the event loop spins in
// the QTRY line below.
void TestPipes::writerToReaderLargePayload()
{
    Pipe pipe;
    QPipeReader reader;
    QPipeWriter writer;
    QVERIFY(reader.open(pipe.takeRead(), QIODevice::ReadOnly));
    QVERIFY(writer.open(pipe.takeWrite(), QIODevice::WriteOnly));

    // Far more than a pipe holds: most of it is queued and written from the
    // event loop as the reader empties the pipe.
    const QByteArray payload = pattern(3 * 1024 * 1024);
    QByteArray received;
    connect(&reader, &QIODevice::readyRead, this, [&] { received += reader.readAll(); });
    // Each write must accept its whole chunk even when the pipe is full, as the rest is queued.
    // The 3145728 bytes make 31 chunks of 100000 and a last one of 45728.
    for (int offset = 0; offset < payload.size(); offset += 100000)
        QCOMPARE(writer.write(payload.mid(offset, 100000)), qint64(qMin(100000, payload.size() - offset)));
    QVERIFY(writer.bytesToWrite() > 0);
    // A full pipe is no failure: flush() writes what fits and still returns true.
    QVERIFY(writer.flush());
    QTRY_COMPARE_WITH_TIMEOUT(received.size(), payload.size(), 20000);
    QVERIFY(received == payload);
    QCOMPARE(writer.bytesToWrite(), qint64(0));

    QSignalSpy eof(&reader, &QPipeReader::eof);
    writer.close();
    QVERIFY(!writer.isOpen());
    QVERIFY(eof.wait(10000));
    QVERIFY(!writer.flush());
    // The base class rejects the write because the device is closed, so it logs this warning and
    // returns -1 without calling writeData().
    QTest::ignoreMessage(QtWarningMsg, "QIODevice::write (QPipeWriter): device not open");
    QCOMPARE(writer.write("late"), qint64(-1));
}

void TestPipes::writerWaitForBytesWritten()
{
    Pipe pipe;
    QPipeWriter writer;
    QVERIFY(writer.open(pipe.takeWrite(), QIODevice::WriteOnly));
    QVERIFY(!writer.waitForBytesWritten(10)); // nothing queued

    const QByteArray payload = pattern(1024 * 1024);
    // The wait below blocks this thread, so another one has to empty the pipe. Its end stays in
    // blocking mode, since the writer changes only the write end.
    DrainThread drain(pipe.read);
    QCOMPARE(writer.write(payload), qint64(payload.size()));
    QVERIFY(writer.waitForBytesWritten(20000));
    QCOMPARE(writer.bytesToWrite(), qint64(0));
    // Must come before join(), because closing is what ends the thread's read loop.
    writer.close();
    QVERIFY(drain.join() == payload);
}

void TestPipes::writerCloseDeliversQueuedBytes()
{
    Pipe pipe;
    const QByteArray payload = pattern(1024 * 1024);
    auto *writer = new QPipeWriter;
    QVERIFY(writer->open(pipe.takeWrite(), QIODevice::WriteOnly));
    QCOMPARE(writer->write(payload), qint64(payload.size()));
    QVERIFY(writer->bytesToWrite() > 0);
    // Started only after the check above; an earlier reader could have emptied the queue and made
    // that check depend on timing.
    DrainThread drain(pipe.read);
    // close() waits in rounds of up to 2000 ms and gives up only after a round in which no byte
    // was written, so a slow reader still gets everything.
    delete writer; // closes, after handing over everything queued
    QVERIFY(drain.join() == payload);
}

void TestPipes::writerEofWhenReaderGone()
{
    Pipe pipe;
    QPipeWriter writer;
    QVERIFY(writer.open(pipe.takeWrite(), QIODevice::WriteOnly));
    QSignalSpy eof(&writer, &QPipeWriter::eof);
    QSignalSpy failed(&writer, &QPipeWriter::writeError);
    pipe.closeRead();

    // Must fail with EPIPE rather than kill the test with SIGPIPE, and report
    // from the event loop, not from inside write().
    writer.write("lost");
    QCOMPARE(eof.count(), 0);
    QVERIFY(eof.wait(10000));
    // Later writes are turned away by the writer's state before they reach the descriptor, so
    // eof() is not emitted again.
    QCOMPARE(eof.count(), 1);
    QCOMPARE(failed.count(), 0);
    QVERIFY(!writer.errorString().isEmpty());
    // The device itself is still open, so this -1 comes from writeData(), not from the base class.
    QCOMPARE(writer.write("more"), qint64(-1));
    QVERIFY(!writer.flush());
}

QTEST_GUILESS_MAIN(TestPipes)
#include "tst_pipes.moc"
