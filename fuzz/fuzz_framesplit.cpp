// The frame splitters of the message streams (XmlReader, and PXmlReader for
// the push-style streams) get the same bytes cut into reads in several ways:
// the messages, and the initial data before the first frame, must not depend
// on where the reads end. Every message, framed again, reads back unchanged.
//
// Input: one byte n, then n bytes that give the lengths of the reads in
// turn (each 1 to 256), then the stream's bytes.

#include "fuzzsupport.h"

#include "common/streams/pxmlreader.h"
#include "common/streams/xmlframe.h"
#include "common/streams/xmlreader.h"

#include <QStringList>
#include <QVector>

#include <algorithm>

namespace {

struct Split
{
    QStringList messages;
    QByteArray initialData;
};

// The stream fed to a fresh XmlReader in reads of the given lengths, taken in
// turn; the messages are read out after every read, as a stream does.
Split splitWithReader(const QByteArray &stream, const QVector<int> &lengths)
{
    Split split;
    XmlReader reader;
    QObject::connect(&reader, &XmlReader::initialData,
                     [&split](const QByteArray &data) { split.initialData += data; });
    int offset = 0;
    int next = 0;
    while (offset < stream.size()) {
        const int length = lengths.isEmpty() ? stream.size() : lengths.at(next++ % lengths.size());
        reader.putBytes(stream.mid(offset, length));
        offset += length;
        while (reader.canReadMessage())
            split.messages.append(reader.readMessage());
    }
    fuzz::check(!reader.canReadMessage() && reader.readMessage().isNull(),
                "no message is left after the reader said there was none");
    return split;
}

QStringList splitWithPushReader(const QByteArray &stream, const QVector<int> &lengths)
{
    QStringList messages;
    PXmlReader reader;
    QObject::connect(&reader, &PXmlReader::getXml,
                     [&messages](const QString &message) { messages.append(message); });
    int offset = 0;
    int next = 0;
    while (offset < stream.size()) {
        const int length = lengths.isEmpty() ? stream.size() : lengths.at(next++ % lengths.size());
        reader.putData(stream.mid(offset, length));
        offset += length;
    }
    return messages;
}

QString joined(const QStringList &messages)
{
    return QLatin1Char('[') + messages.join(QLatin1String("]\n[")) + QLatin1Char(']');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const size_t cuts = std::min<size_t>(data[0], size - 1);
    QVector<int> lengths;
    for (size_t i = 0; i < cuts; ++i)
        lengths.append(int(data[1 + i]) + 1);
    // A copy: the readers keep pieces of it.
    const QByteArray stream(reinterpret_cast<const char *>(data) + 1 + cuts, int(size - 1 - cuts));

    const Split whole = splitWithReader(stream, {});
    const Split cut = splitWithReader(stream, lengths);
    fuzz::check(cut.messages == whole.messages, "the same messages however the reads are cut",
                joined(whole.messages), joined(cut.messages));
    fuzz::check(cut.initialData == whole.initialData,
                "the same initial data however the reads are cut",
                QString::fromLatin1(whole.initialData.toHex()),
                QString::fromLatin1(cut.initialData.toHex()));
    if (stream.size() <= 1024) {
        const Split bytewise = splitWithReader(stream, {1});
        fuzz::check(bytewise.messages == whole.messages, "the same messages read byte by byte",
                    joined(whole.messages), joined(bytewise.messages));
        fuzz::check(bytewise.initialData == whole.initialData,
                    "the same initial data read byte by byte");
    }

    const QStringList pushed = splitWithPushReader(stream, {});
    const QStringList pushedCut = splitWithPushReader(stream, lengths);
    fuzz::check(pushedCut == pushed, "the push reader gives the same messages however cut",
                joined(pushed), joined(pushedCut));

    // What was read is framed again as a stream would send it.
    QByteArray again;
    for (const QString &message : whole.messages)
        again += XmlFrame::frame(message);
    const Split reread = splitWithReader(again, lengths);
    fuzz::check(reread.messages == whole.messages, "a message framed again reads back unchanged",
                joined(whole.messages), joined(reread.messages));
    fuzz::check(reread.initialData.isEmpty(), "framed messages carry no initial data");
    return 0;
}
