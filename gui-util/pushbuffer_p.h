#pragma once

// A small byte ring of chunks for the bytes a program pushes into a
// terminal. Private to this library, which cannot link the suite's utility
// library.

#include <QByteArray>
#include <QList>

#include <algorithm>
#include <cstring>

class TerminalPushBuffer
{
public:
    explicit TerminalPushBuffer(int chunkSize) : chunkSize(std::max(1, chunkSize)) {}

    void append(const QByteArray &bytes)
    {
        if (bytes.isEmpty())
            return;
        // Small pushes share the last chunk; large ones stay whole.
        if (!chunks.isEmpty() && chunks.last().size() + bytes.size() <= chunkSize)
            chunks.last().append(bytes);
        else
            chunks.append(bytes);
        total += bytes.size();
    }

    bool isEmpty() const { return total == 0; }
    int size() const { return total; }

    // Removes up to maxSize bytes from the front into data.
    qint64 readData(char *data, qint64 maxSize)
    {
        qint64 copied = 0;
        while (copied < maxSize && !chunks.isEmpty()) {
            const QByteArray &front = chunks.first();
            const qint64 n = std::min<qint64>(maxSize - copied, front.size() - head);
            std::memcpy(data + copied, front.constData() + head, size_t(n));
            copied += n;
            head += int(n);
            if (head == front.size()) {
                chunks.removeFirst();
                head = 0;
            }
        }
        total -= int(copied);
        return copied;
    }

private:
    int chunkSize;
    QList<QByteArray> chunks;
    int head = 0; // bytes of the first chunk already read
    int total = 0;
};
