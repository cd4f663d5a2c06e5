#include "profiler/profile/progressbuffer.h"

ProgressBuffer::ProgressBuffer(QByteArray *data)
    : QBuffer(data)
{
}

qint64 ProgressBuffer::readData(char *data, qint64 maxSize)
{
    const qint64 result = QBuffer::readData(data, maxSize);
    const qint64 total = size();
    if (total <= 0)
        return result;
    const qint64 position = pos() + qMax<qint64>(0, result);
    const int percent = int(position * 100 / total);
    if (percent == lastPercent)
        return result;
    lastPercent = percent;
    // The signal is direct: the progress display updates itself. No event
    // loop is run from inside the parse, so nothing can reach the profile
    // while it is half read.
    emit progressChanged(percent, QStringLiteral("%1 / %2 kB")
                                      .arg(position / 1000)
                                      .arg(total / 1000));
    return result;
}
