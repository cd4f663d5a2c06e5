#pragma once

#include "platform/kiv-util/kivringbuffer.h"
#include "platform/kiv-util/pipedescriptor.h"

#include <QIODevice>

// A read-only QIODevice on a pipe (or any descriptor that can be polled). The
// descriptor is switched to non-blocking mode and read whenever it has data;
// readyRead() follows each read. The reader owns the descriptor from a
// successful open() and closes it in close().
class QPipeReader : public QIODevice
{
    Q_OBJECT

public:
    explicit QPipeReader(QObject *parent = nullptr);
    ~QPipeReader() override;

    // Starts reading fd. mode must ask for reading only. False (with
    // errorString() set) when fd is not open for reading or already in use.
    bool open(int fd, QIODevice::OpenMode mode);
    void close() override;

    // Switches the reading of the descriptor, and with it readyRead(), off
    // and on. Bytes already read stay available.
    void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;
    bool canReadLine() const override;
    bool atEnd() const override;
    bool waitForReadyRead(int msecs) override;

signals:
    // The writing end was closed; bytes read before stay available.
    void eof();
    // Reading failed; errorString() says why.
    void readError();

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 maxSize) override;

private:
    // Only open(fd, mode) starts a reader: the device's open(mode) has no
    // descriptor to read, and callers never reach it through the reader.
    using QIODevice::open;

    enum ReadResult { ReadSome, ReadNothing, ReadEnd, ReadFailed };
    void readDescriptor();
    qint64 readAvailable();
    ReadResult drain(qint64 *total);

    KIVRingBuffer m_buffer;
    QByteArray m_chunk; // read space, reused
    PipeDescriptor m_pipe;
    bool m_enabled = true;
    bool m_atEof = false;
};
