#pragma once

#include <QByteArray>

// A byte queue for splitting incoming messages: bytes are appended at the end
// and consumed from the front. Consumed bytes are only moved out of the way
// once they make up half of the storage, so feeding a long message in small
// chunks and taking it out again costs linear time. Storage that the last
// fill used at least half of is kept once the buffer runs empty, so a stream
// of large messages writes into memory it already has instead of fresh pages.
class KIVRingBuffer
{
public:
    // sizeHint is the smallest allocation made once the buffer owns its bytes.
    explicit KIVRingBuffer(int sizeHint = 4096);

    void append(const QByteArray &data);
    int size() const { return m_data.size() - m_head; }
    // The bytes held, size() of them, for reading in place; valid until the
    // buffer next changes.
    const char *constData() const { return m_data.constData() + m_head; }

    // Offset of the first occurrence of needle at or after from, or -1.
    int indexOf(const QByteArray &needle, int from = 0) const;

    // Removes and returns the first n bytes (all of them when fewer are held).
    QByteArray read(int n);
    // Moves up to maxSize bytes from the front into data; returns how many.
    int read(char *data, int maxSize);
    // Removes the first n bytes.
    void skip(int n);
    // A copy of n bytes from offset pos; n = -1 means up to the end.
    QByteArray mid(int pos, int n = -1) const;

private:
    void compact();
    void emptied();

    QByteArray m_data;
    int m_head = 0;
    int m_sizeHint;
    // The most bytes held since the buffer last ran empty.
    int m_peak = 0;
};
