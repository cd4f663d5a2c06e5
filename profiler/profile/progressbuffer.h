#pragma once

#include <QBuffer>
#include <QString>

// The buffer a profile document is parsed from: it tells how far the parse
// has come, once per whole percentage, as the XML reader asks for bytes.
class ProgressBuffer : public QBuffer
{
    Q_OBJECT

public:
    explicit ProgressBuffer(QByteArray *data);

signals:
    // "1234 / 56789 kB": thousands of bytes read and in all.
    void progressChanged(int percent, QString text);

protected:
    qint64 readData(char *data, qint64 maxSize) override;

private:
    int lastPercent = 0;
};
