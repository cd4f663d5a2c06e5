#pragma once

#include "platform/kiv-util/pipedescriptor.h"

#include <QByteArray>
#include <QIODevice>

// A write-only QIODevice on a pipe. write() hands the bytes to the descriptor
// at once as far as it takes them without blocking; the rest is queued and
// written, in order, when the descriptor can take more (from the event loop,
// flush() or waitForBytesWritten()). The writer owns the descriptor from a
// successful open() and closes it in close(), so the reading end sees the end
// of the data.
//
// A closed reading end is reported by eof(), any other failure by
// writeError(); both are emitted from the event loop, never from inside
// write(), so that a sender is not re-entered while it sends.
class QPipeWriter : public QIODevice
{
    Q_OBJECT

public:
    explicit QPipeWriter(QObject *parent = nullptr);
    ~QPipeWriter() override;

    // Starts writing to fd. mode must ask for writing only. False (with
    // errorString() set) when fd is not open for writing or already in use.
    bool open(int fd, QIODevice::OpenMode mode);
    // Writes what is still queued (waiting while the reader keeps taking
    // bytes), then closes the descriptor.
    void close() override;

    // Pushes what is queued as far as the descriptor takes it without
    // blocking. False when the writer is not open or writing has failed.
    bool flush();

    bool isSequential() const override { return true; }
    qint64 bytesToWrite() const override;
    // Waits until everything queued is written or msecs have passed; true
    // when any bytes were written.
    bool waitForBytesWritten(int msecs) override;

signals:
    // The reading end was closed; queued bytes are dropped.
    void eof();
    // Writing failed; errorString() says why.
    void writeError();

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 maxSize) override;

private:
    // Only open(fd, mode) starts a writer: the device's open(mode) has no
    // descriptor to write to, and callers never reach it through the writer.
    using QIODevice::open;

    enum State { Writing, ReaderGone, Failed };
    qint64 writeSome(const char *data, qint64 length);
    qint64 writePending();
    void descriptorWritable();
    void fail(int error);
    void updateNotifier();

    QByteArray m_pending;
    int m_pendingHead = 0;
    PipeDescriptor m_pipe;
    State m_state = Writing;
};
