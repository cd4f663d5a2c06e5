/*
 * Stores one piece of debugger data, a type and a nested QVariant, as a logbook element and reads
 * it back. Writing puts the type's number in an attribute and the value in a child element named
 * after the type, which recursiveWriteXml() fills. Reading takes the attribute first, since
 * readXmlElement() falls back on the payload's name only where the attribute gave no usable type.
 * readValue(), readList() and readMap() then call one another down the nesting, sharing one reader
 * whose error state ends their loops.
 */
#include "debugger/logbook/logdata.h"

#include "debugger/logbook/variableofflinemap.h"
#include "debugger/responses/xmltext.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QPixmap>
#include <QXmlStreamAttributes>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <iterator>

const QString LOG_RANK_AND_THREAD = QStringLiteral("_internal_rank_and_thread_");
const QString LogData::TAG_DIFFER = QStringLiteral("EQUAL");
const QString LogData::TAG_CHANGED = QStringLiteral("CHANGED");

namespace {
// Indexed by type.
const char *const tags[]
    = {"Unknown", "Stacks", "CurrentStack", "Locals", "Evaluate", "VariablesForStacks"};
// Needs an entry for each one in tags, in the same order: tableIndex() checks against the size of
// tags alone. The context marked here has to match the one toI18Nstring() passes.
const char *const captions[] = {QT_TRANSLATE_NOOP("QObject", "Unknown"),
                                QT_TRANSLATE_NOOP("QObject", "Stacks"),
                                QT_TRANSLATE_NOOP("QObject", "Current Stack"),
                                QT_TRANSLATE_NOOP("QObject", "Locals"),
                                QT_TRANSLATE_NOOP("QObject", "Evaluate"),
                                QT_TRANSLATE_NOOP("QObject", "Variables for Stacks")};

const QString typeAttribute = QStringLiteral("type");
// LogbookModel::readXmlInPieces() searches for this tag to keep logbooks with pictures on a single
// reader, so a new name has to be changed there too.
const QString pixmapTag = QStringLiteral("pixmap");
const QString stringTag = QStringLiteral("string");
const QString listTag = QStringLiteral("list");
const QString mapTag = QStringLiteral("map");
const QString valueTag = QStringLiteral("value");
const QString keyAttribute = QStringLiteral("key");

// Values nest no deeper than this in a file: a broken or hostile file of
// endless nested lists ends in the reader's error, not in a stack overflow.
constexpr int maxValueDepth = 256;

QVariant readValue(const QString &name, QXmlStreamReader &reader, int depth);

// The items of a "list" until its end tag, invalid ones included.
void readList(const QString &name, QList<QVariant> &list, QXmlStreamReader &reader, int depth)
{
    while (!reader.hasError() && !reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        // Nested lists are read through their own end tags by the recursion, so the first end tag
        // of this name met here closes this list. An unknown element adds an invalid item but is
        // not consumed: the loop goes on into it, and a string inside becomes a further item.
        if (token == QXmlStreamReader::StartElement)
            list.append(readValue(reader.name().toString(), reader, depth));
        else if (token == QXmlStreamReader::EndElement && reader.name() == name)
            break;
    }
}

// The items of a "map" until its end tag: a "value" start tag sets the key
// of the element inside it; the last valid item of a key wins.
void readMap(const QString &name, QMap<QString, QVariant> &map, QXmlStreamReader &reader,
             int depth)
{
    QString key;
    while (!reader.hasError() && !reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (reader.name() == valueTag) {
                // The key outlives this token: for key "a" around the string "x", this pass stores
                // "a", the next start tag inserts "x" under it, and the end tag of the value is
                // ignored.
                key = reader.attributes().value(keyAttribute).toString();
                continue;
            }
            const QVariant item = readValue(reader.name().toString(), reader, depth);
            if (item.isValid())
                map.insert(key, item);
        } else if (token == QXmlStreamReader::EndElement && reader.name() == name) {
            break;
        }
    }
}

// Expects the reader on the start tag of name. A known value is read through its end tag; for
// another name nothing is consumed, and the caller's loop goes on into the element's children.
QVariant readValue(const QString &name, QXmlStreamReader &reader, int depth)
{
    if (name == stringTag)
        return xmltext::readTextElement(reader);
    if (name == pixmapTag) {
        const QString text = reader.readElementText(QXmlStreamReader::SkipChildElements);
        QPixmap pixmap;
        // Not a PNG picture: a null picture, and the reading goes on.
        pixmap.loadFromData(QByteArray::fromBase64(text.toLatin1()), "PNG");
        return pixmap;
    }
    if (name != listTag && name != mapTag)
        return QVariant();
    // Through readVariant() the outermost value has depth 0, so 256 nested lists or maps are
    // accepted and the 257th raises the error, which stops the loops of all enclosing levels.
    if (depth >= maxValueDepth) {
        reader.raiseError(QCoreApplication::translate("QObject", "Values nested too deeply"));
        return QVariant();
    }
    if (name == listTag) {
        QVariantList list;
        readList(name, list, reader, depth + 1);
        return list;
    }
    QVariantMap map;
    readMap(name, map, reader, depth + 1);
    return map;
}

// A variable map keeps only its members' names and nesting.
void writeVariableMap(const VariableOfflineMap &map, QXmlStreamWriter &writer)
{
    // Read back, this is a plain QVariantMap: a member a with a child b becomes a map with key a,
    // holding a map with key b, holding an empty map.
    writer.writeStartElement(mapTag);
    for (const VariableOfflineMap::Entry &member : map.toList()) {
        writer.writeStartElement(valueTag);
        writer.writeAttribute(keyAttribute, member.first);
        writeVariableMap(member.second, writer);
        writer.writeEndElement();
    }
    writer.writeEndElement();
}

// A type read from a file can lie outside the tables: 9 or -1 gives the index of Unknown, while 3
// stays 3.
int tableIndex(LogData::Type type)
{
    const int index = int(type);
    return index < 0 || index >= int(std::size(tags)) ? int(LogData::Unknown) : index;
}
} // namespace

LogData::LogData(Type type, const CompactSet<int> &ranks)
    : LogbookEvent(ranks)
    , mType(type)
{
    // Has to stay the name for which emptyEvent() in the logbook model makes a LogData, or saved
    // events are passed over on reading.
    mElementName = QStringLiteral("data-event");
}

LogData LogData::create(Type type, const QVariant &data, const CompactSet<int> &ranks)
{
    LogData event(type, ranks);
    event.mData = data;
    return event;
}

LogData *LogData::empty()
{
    return new LogData(Unknown, CompactSet<int>());
}

QString LogData::getTagNameForType(Type type)
{
    return QString::fromLatin1(tags[tableIndex(type)]);
}

LogData::Type LogData::typeFromTag(const QString &tag)
{
    for (int i = 0; i < int(std::size(tags)); ++i) {
        if (tag == QLatin1String(tags[i]))
            return Type(i);
    }
    return Unknown;
}

QString LogData::toI18Nstring(Type type)
{
    return QCoreApplication::translate("QObject", captions[tableIndex(type)]);
}

void LogData::writeXmlAttributes(QXmlStreamWriter &writer) const
{
    LogbookEvent::writeXmlAttributes(writer);
    writer.writeAttribute(typeAttribute, QString::number(int(mType)));
}

void LogData::writeXmlElements(QXmlStreamWriter &writer) const
{
    LogbookEvent::writeXmlElements(writer);
    writer.writeStartElement(getTagNameForType(mType));
    recursiveWriteXml(mData, writer);
    writer.writeEndElement();
}

void LogData::readXmlAttributes(QXmlStreamAttributes &attributes)
{
    LogbookEvent::readXmlAttributes(attributes);
    // A missing or non-numeric attribute gives 0, which is Unknown. Other numbers are kept
    // unchecked until readXmlElement() sees the payload.
    mType = Type(attributes.value(typeAttribute).toInt());
}

// Any payload element of a real type is taken, whatever the "type"
// attribute says; "Unknown" is not. A "type" that names no payload (0, a
// number outside the table, none at all) takes the payload's: the writer
// names the payload element after the type, and would otherwise write one
// that no reader takes.
bool LogData::readXmlElement(const QString &name, QXmlStreamReader &reader)
{
    if (LogbookEvent::readXmlElement(name, reader))
        return true;
    const Type payloadType = typeFromTag(name);
    if (payloadType == Unknown)
        return false;
    // With type 9 and a payload named Locals the type becomes Locals; with type 1 it stays Stacks,
    // and the next save names the payload Stacks.
    if (tableIndex(mType) == Unknown)
        mType = payloadType;
    firstLevelReadXml(name, mData, reader);
    return true;
}

void LogData::recursiveWriteXml(const QVariant &value, QXmlStreamWriter &writer)
{
    // An invalid list item is missing after reading, which moves the later ones up, and a map key
    // with an invalid value is lost. Types without a branch below are likewise written as nothing.
    if (!value.isValid() || !value.typeName())
        return;
    const int type = value.userType();
    if (type == QMetaType::QPixmap) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        value.value<QPixmap>().save(&buffer, "PNG");
        writer.writeTextElement(pixmapTag, QString::fromLatin1(png.toBase64()));
    } else if (type == QMetaType::QString) {
        xmltext::writeTextElement(writer, stringTag, value.toString(), false);
    } else if (type == QMetaType::QVariantList || type == QMetaType::QStringList) {
        // A QStringList comes back from a file as a QVariantList of strings.
        writer.writeStartElement(listTag);
        for (const QVariant &item : value.toList())
            recursiveWriteXml(item, writer);
        writer.writeEndElement();
    } else if (type == QMetaType::QVariantMap) {
        writer.writeStartElement(mapTag);
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            writer.writeStartElement(valueTag);
            writer.writeAttribute(keyAttribute, it.key());
            recursiveWriteXml(it.value(), writer);
            writer.writeEndElement();
        }
        writer.writeEndElement();
    } else if (type == qMetaTypeId<VariableOfflineMap>()) {
        writeVariableMap(value.value<VariableOfflineMap>(), writer);
    }
}

QVariant LogData::readVariant(const QString &name, QXmlStreamReader &reader)
{
    return readValue(name, reader, 0);
}

bool LogData::listReadXml(const QString &name, QList<QVariant> &list, QXmlStreamReader &reader)
{
    readList(name, list, reader, 0);
    return !reader.hasError();
}

bool LogData::mapReadXml(const QString &name, QMap<QString, QVariant> &map,
                         QXmlStreamReader &reader)
{
    readMap(name, map, reader, 0);
    return !reader.hasError();
}

// Expects the payload's start tag to have been delivered. An empty payload leaves value as it was;
// of several values inside, the last one stays.
bool LogData::firstLevelReadXml(const QString &name, QVariant &value, QXmlStreamReader &reader)
{
    while (!reader.hasError() && !reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement)
            value = readVariant(reader.name().toString(), reader);
        else if (token == QXmlStreamReader::EndElement && reader.name() == name)
            break;
    }
    return !reader.hasError();
}
