#pragma once

#include <QIODevice>

class QFileDevice;
class QString;

// Hands what is written to it on to a file whole. A file that takes only
// part of a write (a full disk, a size limit) makes a QTextStream drop the
// rest and a QSaveFile commit the file cut short; this device writes on
// after a short write, so that the failure is seen, and `finish` also
// flushes the file's own buffer, which a commit would not report on.
class WholeWriteDevice : public QIODevice
{
public:
    // Open for writing at once; the file must be open for writing.
    explicit WholeWriteDevice(QFileDevice &file);

    // True when every byte is in the file; false with the file's reason.
    bool finish(QString *error);

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 length) override;

private:
    QFileDevice &mFile;
    bool mFailed = false;
};
