#pragma once

#include "common/streams/qiodevicexmlstream.h"

// Talks to the program's peer over its own standard input and output.
class StdioXmlStream : public QIODeviceXmlStream
{
    Q_OBJECT

public:
    explicit StdioXmlStream(const QString &name, QObject *parent = nullptr);
    ~StdioXmlStream() override;

    // Opens the pipes on descriptors 0 and 1.
    bool open();

public slots:
    void flush() override;

private slots:
    void streamReadError();
    void streamWriteError();
};
