#include "debugger/logbook/logoutput.h"

#include "debugger/responses/outputresponse.h"
#include "debugger/responses/xmltext.h"

#include <QXmlStreamAttributes>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {
const QString sourceAttribute = QStringLiteral("source");
const QString channelAttribute = QStringLiteral("channel");
const QString prefixAttribute = QStringLiteral("prefix");
const QString ranksAttribute = QStringLiteral("ranks");
const QString rawTag = QStringLiteral("raw");
const QString decodedTag = QStringLiteral("decoded");
const QString blockTag = QStringLiteral("block");
// Room beyond a text's end that a kept copy may have, in bytes or
// characters.
constexpr int SpareRoom = 16;
} // namespace

LogRawOutput::LogRawOutput()
    : LogbookEvent(CompactSet<int>())
{
    mElementName = QStringLiteral("output-event-2");
}

LogRawOutput::LogRawOutput(const CompactSet<int> &ranks, const QString &source,
                           const QString &channel, const QByteArray &data, const QString &decoded)
    : LogbookEvent(ranks)
    , mSource(source)
    , mChannel(channel)
    , mData(data)
    , mDecoded(decoded)
{
    mElementName = QStringLiteral("output-event-2");
    // The logbook keeps every piece of output: none keeps the spare room
    // of the buffer it was made in (an encoder's reserve can be twice the
    // text).
    if (mData.capacity() > mData.size() + SpareRoom)
        mData = QByteArray(mData.constData(), mData.size());
    if (mDecoded.capacity() > mDecoded.size() + SpareRoom)
        mDecoded = QString(mDecoded.constData(), mDecoded.size());
}

QByteArray LogRawOutput::asciiData() const
{
    return OutputResponse::toLatin1Safe(mData);
}

QString LogRawOutput::printable() const
{
    if (!mDecoded.isEmpty())
        return mDecoded;
    // Read as a C string: the text ends at the first zero byte.
    const QByteArray safe = asciiData();
    const int zero = safe.indexOf('\0');
    return QString::fromLatin1(zero < 0 ? safe : safe.left(zero));
}

LogOutput::LogOutput()
    : LogbookEvent(CompactSet<int>())
{
    mElementName = QStringLiteral("output-event");
}

LogOutput::LogOutput(const QString &prefix, const OutputLine &line)
    : LogbookEvent(line.ranks)
    , mPrefix(prefix)
    , mLine(line)
{
    mElementName = QStringLiteral("output-event");
}

void LogRawOutput::writeXmlAttributes(QXmlStreamWriter &writer) const
{
    LogbookEvent::writeXmlAttributes(writer);
    writer.writeAttribute(sourceAttribute, mSource);
    writer.writeAttribute(channelAttribute, mChannel);
}

// Program output may hold any character: decoded text XML cannot carry is
// written in the encoded form rather than breaking the file.
void LogRawOutput::writeXmlElements(QXmlStreamWriter &writer) const
{
    LogbookEvent::writeXmlElements(writer);
    if (!mData.isEmpty())
        writer.writeTextElement(rawTag, QString::fromLatin1(mData.toBase64()));
    if (!mDecoded.isEmpty())
        xmltext::writeTextElement(writer, decodedTag, mDecoded, true);
}

void LogRawOutput::readXmlAttributes(QXmlStreamAttributes &attributes)
{
    LogbookEvent::readXmlAttributes(attributes);
    mSource = sharedText(attributes.value(sourceAttribute));
    mChannel = sharedText(attributes.value(channelAttribute));
}

bool LogRawOutput::readXmlElement(const QString &name, QXmlStreamReader &reader)
{
    if (LogbookEvent::readXmlElement(name, reader))
        return true;
    if (name == rawTag) {
        // Characters outside the alphabet are skipped.
        mData = QByteArray::fromBase64(
            reader.readElementText(QXmlStreamReader::SkipChildElements).toLatin1());
        return true;
    }
    if (name == decodedTag) {
        mDecoded = readTextElement(reader);
        return true;
    }
    return false;
}

void LogOutput::writeXmlAttributes(QXmlStreamWriter &writer) const
{
    LogbookEvent::writeXmlAttributes(writer);
    writer.writeAttribute(prefixAttribute, mPrefix);
}

void LogOutput::writeXmlElements(QXmlStreamWriter &writer) const
{
    LogbookEvent::writeXmlElements(writer);
    mLine.writeXml(writer);
}

void LogOutput::readXmlAttributes(QXmlStreamAttributes &attributes)
{
    LogbookEvent::readXmlAttributes(attributes);
    mPrefix = sharedText(attributes.value(prefixAttribute));
}

bool LogOutput::readXmlElement(const QString &name, QXmlStreamReader &reader)
{
    if (LogbookEvent::readXmlElement(name, reader))
        return true;
    if (name != blockTag)
        return false;
    // Copied now: the reader's attributes change with its next token.
    const QString ranksText = reader.attributes().value(ranksAttribute).toString();
    mLine.readXml(reader, nullptr);
    // The line's channel and ranks repeat from line to line (and its ranks
    // are mostly the event's own).
    mLine.channel = sharedText(mLine.channel);
    if (!mLine.ranks.isEmpty())
        mLine.ranks = sharedRanks(ranksText);
    mLine.text = withoutSpareRoom(mLine.text);
    return true;
}
