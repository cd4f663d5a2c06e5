#pragma once

// A buffer that takes its first bytes and then refuses every write, as a
// full disk or a byte array at its largest size does.

#include <QBuffer>

class FullDevice : public QBuffer
{
public:
    explicit FullDevice(qint64 room)
        : mRoom(room)
    {
    }

protected:
    qint64 writeData(const char *data, qint64 size) override
    {
        if (pos() + size > mRoom)
            return -1;
        return QBuffer::writeData(data, size);
    }

private:
    qint64 mRoom;
};
