#include "debugger/logbook/logbookevent.h"

#include "common/utils/singleton.h"
#include "debugger/logbook/offlinesupport.h"

#include <QXmlStreamAttributes>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <limits>

QDateTime LogbookEvent::localTime(qint64 msecsSinceEpoch)
{
    // Qt asks the C library for the zone at every conversion of a local
    // time, which reads the zone file each time: a logbook of a million
    // events spent most of its reading there. The offset is asked once per
    // quarter of an hour of UTC instead (zones change their offset only on
    // such boundaries) and the time held at that offset, which is the local
    // time of that instant.
    constexpr qint64 quarterMs = 15 * 60 * 1000;
    // A few quarters are kept: events made now and events read from a file
    // of another day alternate.
    struct Quarter
    {
        qint64 index = std::numeric_limits<qint64>::min();
        int offset = 0;
    };
    thread_local Quarter cached[4];
    thread_local int next = 0;
    const qint64 index
        = msecsSinceEpoch >= 0 ? msecsSinceEpoch / quarterMs : (msecsSinceEpoch + 1) / quarterMs - 1;
    for (const Quarter &quarter : cached) {
        if (quarter.index == index)
            return QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch, Qt::OffsetFromUTC, quarter.offset);
    }
    Quarter &slot = cached[next];
    next = (next + 1) % 4;
    slot.index = index;
    slot.offset = QDateTime::fromMSecsSinceEpoch(index * quarterMs, Qt::LocalTime).offsetFromUtc();
    return QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch, Qt::OffsetFromUTC, slot.offset);
}

LogbookEvent::LogbookEvent(const CompactSet<int> &ranks)
    : mTime(localTime(QDateTime::currentMSecsSinceEpoch()))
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
    mTime = localTime(ok ? msecs : 0);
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
