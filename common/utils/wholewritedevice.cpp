/*
 * Loops over the file's own writes until a block is taken in full, and keeps a failure in a flag
 * that finish reads before it flushes.
 */
#include "wholewritedevice.h"

#include <QFileDevice>
#include <QString>

WholeWriteDevice::WholeWriteDevice(QFileDevice &file)
    : mFile(file)
{
    open(QIODevice::WriteOnly);
}

bool WholeWriteDevice::finish(QString *error)
{
    if (!mFailed && mFile.flush() && mFile.error() == QFileDevice::NoError)
        return true;
    if (error)
        *error = mFile.errorString();
    return false;
}

qint64 WholeWriteDevice::readData(char *, qint64)
{
    return -1;
}

qint64 WholeWriteDevice::writeData(const char *data, qint64 length)
{
    for (qint64 done = 0; done < length;) {
        const qint64 count = mFile.write(data + done, length - done);
        // Zero counts as failure too; otherwise the loop would never end.
        if (count <= 0) {
            mFailed = true;
            return -1;
        }
        done += count;
    }
    return length;
}
