#include "debugger/logbook/logbookevent.h"

#include "common/utils/singleton.h"
#include "debugger/logbook/offlinesupport.h"

#include <QXmlStreamAttributes>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

LogbookEvent::LogbookEvent(const CompactSet<int> &ranks)
    : mTime(QDateTime::currentDateTime())
    , mRanks(ranks)
{
}

void LogbookEvent::log() const
{
    Singleton<OfflineSupport>::instance()->log(this);
}

void LogbookEvent::writeXmlAttributes(QXmlStreamWriter &writer) const
{
    writer.writeAttribute(QStringLiteral("time"), QString::number(mTime.toMSecsSinceEpoch()));
    writer.writeAttribute(QStringLiteral("ranks"), mRanks.toString());
}

void LogbookEvent::writeXmlElements(QXmlStreamWriter &) const
{
}

void LogbookEvent::readXmlAttributes(QXmlStreamAttributes &attributes)
{
    bool ok = false;
    const qint64 msecs = attributes.value(QStringLiteral("time")).toLongLong(&ok);
    mTime = QDateTime::fromMSecsSinceEpoch(ok ? msecs : 0);
    CompactSet<int> ranks;
    ranks.fromString(attributes.value(QStringLiteral("ranks")).toString());
    mRanks = ranks;
}

bool LogbookEvent::readXmlElement(const QString &, QXmlStreamReader &)
{
    return false;
}

void LogbookEvent::generateXml(QXmlStreamWriter &writer) const
{
    writer.writeStartElement(mElementName);
    writeXmlAttributes(writer);
    writeXmlElements(writer);
    writer.writeEndElement();
}

void LogbookEvent::readXml(QXmlStreamReader &reader)
{
    QXmlStreamAttributes attributes = reader.attributes();
    readXmlAttributes(attributes);
    readXmlElements(reader);
}

void LogbookEvent::readXmlElements(QXmlStreamReader &reader)
{
    QString lastChild;
    // A truncated text ends in the reader's error, never in a spin at the end.
    while (!reader.hasError() && !reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            lastChild = reader.name().toString();
            readXmlElement(lastChild, reader);
            break;
        case QXmlStreamReader::EndElement:
            // The end of a child no class took; any other is the event's own.
            if (reader.name() != lastChild)
                return;
            break;
        default:
            break;
        }
    }
}
