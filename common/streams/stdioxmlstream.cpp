#include "stdioxmlstream.h"

#include "platform/kiv-util/qpipereader.h"
#include "platform/kiv-util/qpipewriter.h"

StdioXmlStream::StdioXmlStream(const QString &name, QObject *parent)
    : QIODeviceXmlStream(name, parent)
{
}

StdioXmlStream::~StdioXmlStream() = default;

bool StdioXmlStream::open()
{
    auto *reader = new QPipeReader(this);
    connect(reader, &QPipeReader::eof, this, &StdioXmlStream::streamDisconnected);
    connect(reader, &QPipeReader::readError, this, &StdioXmlStream::streamReadError);
    if (!reader->open(0, QIODevice::ReadOnly)) {
        delete reader;
        return false;
    }
    auto *writer = new QPipeWriter(this);
    connect(writer, &QPipeWriter::eof, this, &StdioXmlStream::streamDisconnected);
    connect(writer, &QPipeWriter::writeError, this, &StdioXmlStream::streamWriteError);
    if (!writer->open(1, QIODevice::WriteOnly)) {
        delete writer;
        delete reader;
        return false;
    }
    setDevices(reader, writer);
    streamConnected();
    return true;
}

void StdioXmlStream::flush()
{
    if (auto *writer = qobject_cast<QPipeWriter *>(outputStream()))
        writer->flush();
}

void StdioXmlStream::streamReadError()
{
    if (closeReason().isNull() && inputStream())
        setCloseReason(inputStream()->errorString());
    streamDisconnected();
}

void StdioXmlStream::streamWriteError()
{
    if (closeReason().isNull() && outputStream())
        setCloseReason(outputStream()->errorString());
    streamDisconnected();
}
