/*
 * Turns one line of output into a "block" element and back, and cuts a longer text into lines that
 * share one rank set and channel.
 */
#include "outputline.h"

#include "common/protocol/protocolconstants.h"
#include "debugger/responses/xmltext.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

const QString Channel = QStringLiteral("channel");
const QString Ranks = QStringLiteral("ranks");

} // namespace

void OutputLine::writeXml(QXmlStreamWriter &writer) const
{
    QXmlStreamAttributes attributes;
    attributes.append(Channel, channel);
    if (!ranks.isEmpty())
        attributes.append(Ranks, ranks.toString());
    xmltext::writeTextElement(writer, BLOCK, text, false, attributes);
}

bool OutputLine::readXml(QXmlStreamReader &reader, QString *)
{
    // Copied before the text is read, since reading moves the reader off the start element that
    // holds them.
    const QXmlStreamAttributes attributes = reader.attributes();
    channel = attributes.value(Channel).toString();
    // Cleared first, so that an element without ranks does not keep those of an earlier read.
    ranks = CompactSet<int>();
    if (attributes.hasAttribute(Ranks))
        ranks.fromString(attributes.value(Ranks).toString());
    text = xmltext::readTextElement(reader);
    return true;
}

QList<OutputLine> OutputLine::split(const CompactSet<int> &ranks, const QString &channel,
                                    const QString &text)
{
    QList<OutputLine> lines;
    int start = 0;
    while (start < text.size()) {
        const int feed = text.indexOf(QLatin1Char('\n'), start);
        // "a\nb" gives "a\n" (0 to 2), then "b" (2 to 3).
        const int end = feed < 0 ? text.size() : feed + 1;
        lines.append(OutputLine{ranks, channel, text.mid(start, end - start)});
        start = end;
    }
    return lines;
}
