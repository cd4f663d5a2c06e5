#include "debugger/logbook/logbookevent.h"

#include "common/utils/singleton.h"
#include "debugger/logbook/offlinesupport.h"
#include "debugger/responses/xmltext.h"

#include <QHash>
#include <QXmlStreamAttributes>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <limits>

namespace {

// The local zone's offset from UTC in seconds at an instant.
int localOffset(qint64 msecsSinceEpoch)
{
    // Qt asks the C library for the zone at every conversion of a local
    // time, which reads the zone file each time: a logbook of a million
    // events spent most of its reading there. The offset is asked once per
    // quarter of an hour of UTC instead (zones change their offset only on
    // such boundaries); a time at that offset is the local time of that
    // instant.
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
            return quarter.offset;
    }
    Quarter &slot = cached[next];
    next = (next + 1) % 4;
    slot.index = index;
    slot.offset = QDateTime::fromMSecsSinceEpoch(index * quarterMs, Qt::LocalTime).offsetFromUtc();
    return slot.offset;
}

// A file of ever new values keeps no more than this many of each kind,
// each of a short text: the remembered values stay below about a megabyte
// (a rank text of 128 characters holds at most 64 ranges).
constexpr int maxSharedValues = 256;
// Longer texts seldom repeat.
constexpr int maxSharedTextLength = 64;
constexpr int maxSharedRanksLength = 128;

template<typename Value, typename Make>
Value sharedValue(QHash<QString, Value> &values, const QString &key, Make make)
{
    const auto found = values.constFind(key);
    if (found != values.cend())
        return *found;
    if (values.size() >= maxSharedValues)
        values.clear();
    const Value value = make(key);
    values.insert(key, value);
    return value;
}

} // namespace

QDateTime LogbookEvent::localTime(qint64 msecsSinceEpoch)
{
    return QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch, Qt::OffsetFromUTC,
                                          localOffset(msecsSinceEpoch));
}

LogbookEvent::LogbookEvent(const CompactSet<int> &ranks)
    : mRanks(ranks)
    , mMsecs(QDateTime::currentMSecsSinceEpoch())
    , mOffset(localOffset(mMsecs))
{
}

QDateTime LogbookEvent::time() const
{
    switch (mTimeKind) {
    case TimeKind::AtOffset:
        // Offset 0 makes a time in UTC, as localTime() does.
        return QDateTime::fromMSecsSinceEpoch(mMsecs, Qt::OffsetFromUTC, mOffset);
    case TimeKind::Local:
        return QDateTime::fromMSecsSinceEpoch(mMsecs, Qt::LocalTime);
    case TimeKind::Invalid:
        break;
    }
    return QDateTime();
}

void LogbookEvent::setTime(const QDateTime &time)
{
    if (!time.isValid()) {
        mTimeKind = TimeKind::Invalid;
        mMsecs = 0;
        mOffset = 0;
        return;
    }
    mMsecs = time.toMSecsSinceEpoch();
    if (time.timeSpec() == Qt::LocalTime) {
        mTimeKind = TimeKind::Local;
        mOffset = 0;
    } else {
        mTimeKind = TimeKind::AtOffset;
        mOffset = time.offsetFromUtc();
    }
}

CompactSet<int> LogbookEvent::sharedRanks(const QString &text)
{
    const auto parse = [](const QString &key) {
        CompactSet<int> set;
        set.fromString(key);
        return set;
    };
    if (text.size() > maxSharedRanksLength)
        return parse(text);
    thread_local QHash<QString, CompactSet<int>> sets;
    return sharedValue(sets, text, parse);
}

QString LogbookEvent::sharedText(const QString &text)
{
    if (text.size() > maxSharedTextLength)
        return text;
    thread_local QHash<QString, QString> texts;
    // A null text stays null, an empty one empty.
    if (text.isEmpty())
        return text;
    return sharedValue(texts, text, [](const QString &key) { return key; });
}

QString LogbookEvent::sharedText(const QStringRef &text)
{
    return sharedText(text.toString());
}

QString LogbookEvent::readTextElement(QXmlStreamReader &reader)
{
    return withoutSpareRoom(xmltext::readTextElement(reader));
}

QString LogbookEvent::withoutSpareRoom(const QString &text)
{
    // A copy of the exact size rather than a shrink in place: the reader's
    // buffer is freed whole and reused by the next text, where shrinking
    // would leave the heap with millions of small free fragments.
    if (text.capacity() > text.size())
        return QString(text.constData(), text.size());
    return text;
}

void LogbookEvent::log() const
{
    Singleton<OfflineSupport>::instance()->log(this);
}

void LogbookEvent::writeXmlAttributes(QXmlStreamWriter &writer) const
{
    writer.writeAttribute(QStringLiteral("time"), QString::number(mMsecs));
    writer.writeAttribute(QStringLiteral("ranks"), mRanks.toString());
}

void LogbookEvent::writeXmlElements(QXmlStreamWriter &) const
{
}

void LogbookEvent::readXmlAttributes(QXmlStreamAttributes &attributes)
{
    bool ok = false;
    const qint64 msecs = attributes.value(QStringLiteral("time")).toLongLong(&ok);
    // As localTime() would make it.
    mMsecs = ok ? msecs : 0;
    mOffset = localOffset(mMsecs);
    mTimeKind = TimeKind::AtOffset;
    mRanks = sharedRanks(attributes.value(QStringLiteral("ranks")).toString());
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
