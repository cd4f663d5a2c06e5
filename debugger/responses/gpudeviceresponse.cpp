/*
 * Holds GPU devices as text attributes, with ranks and ids also parsed into sets, and merges the
 * records of different ranks. Records enter through entryOf, which takes "ranks" out of the
 * attributes, so that two devices can be compared by their maps alone. The way out goes through
 * ranksTextOf and recordOf, which put the ranks back as text. Whoever changes the ids must update
 * both the attribute and the set, because comparison uses the first and ordering the second.
 */
#include "gpudeviceresponse.h"

#include "common/protocol/protocolconstants.h"

#include <QDomElement>
#include <QDomNamedNodeMap>
#include <QXmlStreamWriter>

#include <algorithm>
#include <limits>

namespace {

const QString Device = QStringLiteral("device");

// A missing attribute gives the empty set, the same as a device without members.
CompactSet<int> setOf(const GpuDeviceResponse::Record &record, const QString &name)
{
    CompactSet<int> set;
    const auto it = record.constFind(name);
    if (it != record.constEnd())
        set.fromString(*it);
    return set;
}

// The smallest member; a set without members sorts last.
qint64 smallest(const CompactSet<int> &set)
{
    // The result is wider than int, but the value for an empty set only needs to be as large as
    // possible to sort behind any int member.
    return set.isEmpty() ? std::numeric_limits<qint64>::max() : qint64((*set.begin()).first);
}

// Joins through sets rather than text, so overlapping ids such as "0-1" and "1-2" do not appear
// twice.
QString united(const GpuDeviceResponse::Record &a, const GpuDeviceResponse::Record &b,
               const QString &name)
{
    CompactSet<int> set = setOf(a, name);
    set.unite(setOf(b, name));
    return set.toPaddedString(0);
}

} // namespace

const QString GpuDeviceResponse::ATTR_RANKS = QStringLiteral("ranks");
const QString GpuDeviceResponse::ATTR_NAME = QStringLiteral("name");
const QString GpuDeviceResponse::ATTR_IDS = QStringLiteral("ids");
const QString GpuDeviceResponse::ATTR_SM_TYPE = QStringLiteral("sm_type");
const QString GpuDeviceResponse::ATTR_SMS = QStringLiteral("sms");
const QString GpuDeviceResponse::ATTR_WPS = QStringLiteral("warps");
const QString GpuDeviceResponse::ATTR_LNS = QStringLiteral("lanes");
const QString GpuDeviceResponse::ATTR_REGS = QStringLiteral("registers");
const QString GpuDeviceResponse::ATTR_CORES = QStringLiteral("cores");
const QString GpuDeviceResponse::ATTR_THREADS = QStringLiteral("threads");
const QString GpuDeviceResponse::VIRTUAL_NAME_OF_NO_DEVICE = QStringLiteral("kiv-no-device");

GpuDeviceResponse::GpuDeviceResponse()
    : Response(GPU_DEVICES)
{
}

// Works on copies, as the keys to ignore have to be removed first. Maps compare by key and value,
// so a missing attribute differs from one that is present but empty.
bool GpuDeviceResponse::areEqual(const Record &a, const Record &b, bool ignoreIds)
{
    Record left = a;
    Record right = b;
    left.remove(ATTR_RANKS);
    right.remove(ATTR_RANKS);
    if (ignoreIds) {
        left.remove(ATTR_IDS);
        right.remove(ATTR_IDS);
    }
    return left == right;
}

GpuDeviceResponse::Entry GpuDeviceResponse::entryOf(const Record &record)
{
    Entry entry;
    entry.attributes = record;
    // The text is kept next to the parsed set, so that a record never merged is written exactly as
    // it was read. The erase comes last because it ends the iterator's use.
    const auto ranks = entry.attributes.find(ATTR_RANKS);
    if (ranks != entry.attributes.end()) {
        entry.hasRanks = true;
        entry.ranksText = *ranks;
        entry.ranks.fromString(entry.ranksText);
        entry.attributes.erase(ranks);
    }
    entry.ids = setOf(entry.attributes, ATTR_IDS);
    return entry;
}

QString GpuDeviceResponse::ranksTextOf(const Entry &entry)
{
    if (!entry.hasRanks)
        return QString();
    // After a union the kept text is out of date and the text is made from the set instead.
    return entry.ranksTextCurrent ? entry.ranksText : entry.ranks.toPaddedString(0);
}

GpuDeviceResponse::Record GpuDeviceResponse::recordOf(const Entry &entry)
{
    Record record = entry.attributes;
    if (entry.hasRanks)
        record.insert(ATTR_RANKS, ranksTextOf(entry));
    return record;
}

void GpuDeviceResponse::addDeviceRecord(const Record &record, bool merge)
{
    if (merge) {
        for (Entry &existing : m_records) {
            // Ids are ignored here, unlike in merge: the same model added with id 0 and then id 1
            // becomes one record with both ids. The existing record keeps its own ranks; those of
            // the added one are not taken over.
            if (areEqual(existing.attributes, record, true)) {
                const QString ids = united(existing.attributes, record, ATTR_IDS);
                existing.attributes.insert(ATTR_IDS, ids);
                // The set is made anew from the text just stored, so that attribute and set agree.
                existing.ids = CompactSet<int>();
                existing.ids.fromString(ids);
                return;
            }
        }
    }
    m_records.append(entryOf(record));
}

CompactSet<int> GpuDeviceResponse::getDeviceRecordRanks(int index) const
{
    return index >= 0 && index < m_records.size() ? m_records.at(index).ranks : CompactSet<int>();
}

CompactSet<int> GpuDeviceResponse::getDeviceRecordIDs(int index) const
{
    return index >= 0 && index < m_records.size() ? m_records.at(index).ids : CompactSet<int>();
}

QString GpuDeviceResponse::getDeviceRecordAttribute(int index, const QString &name) const
{
    if (index < 0 || index >= m_records.size())
        return QString();
    const Entry &entry = m_records.at(index);
    // "ranks" is not among the stored attributes and has to be asked for separately. An unknown
    // name gives a null string, as does an index out of range.
    return name == ATTR_RANKS ? ranksTextOf(entry) : entry.attributes.value(name);
}

GpuDeviceResponse::Record GpuDeviceResponse::getDeviceRecordAttributes(int index) const
{
    return index >= 0 && index < m_records.size() ? m_records.at(index).attributes : Record();
}

bool GpuDeviceResponse::isNoDeviceRecord(int index) const
{
    // An index out of range is no such record either, since its null name does not match.
    return getDeviceRecordAttribute(index, ATTR_NAME) == VIRTUAL_NAME_OF_NO_DEVICE;
}

int GpuDeviceResponse::getMaxDeviceID() const
{
    int largest = -1;
    for (const Entry &entry : m_records) {
        if (entry.ids.isEmpty())
            continue;
        // Going through the set gives ranges whose end is one past their last member, so ids 0 to
        // 3 have end 4 and give 3. Only the last range is looked at, and the step back needs the
        // emptiness check above.
        auto last = entry.ids.end();
        --last;
        largest = std::max(largest, (*last).end - 1);
    }
    return largest;
}

bool GpuDeviceResponse::merge(Command *, Response *other)
{
    const auto *devices = dynamic_cast<const GpuDeviceResponse *>(other);
    if (!devices)
        return false;
    mergeImpl(devices);
    for (const Entry &record : devices->m_records) {
        const qint64 rank = smallest(record.ranks);
        const qint64 id = smallest(record.ids);
        // One pass looks for an equal record and also finds the place for a new one, just behind
        // the last record with a smaller rank, or the same rank and a smaller id. With smallest
        // ranks 0 and 2 present, rank 1 gets position 1. The position goes unused when an equal
        // record turns up.
        int position = 0;
        bool merged = false;
        for (int j = 0; j < m_records.size(); ++j) {
            Entry &existing = m_records[j];
            // Equal but for "ranks": the ranks join this record.
            if (existing.attributes == record.attributes) {
                existing.ranks.unite(record.ranks);
                // A limited set is kept as its text reads back, as the
                // attribute it stands for would be.
                if (existing.ranks.flags() != 0) {
                    CompactSet<int> back;
                    back.fromString(existing.ranks.toPaddedString(0));
                    existing.ranks = back;
                }
                existing.hasRanks = true;
                // The old text no longer fits the united set; ranksTextOf writes a new one when
                // asked, which spares the conversion at each of many merges.
                existing.ranksTextCurrent = false;
                existing.ranksText.clear();
                merged = true;
                break;
            }
            const qint64 existingRank = smallest(existing.ranks);
            if (existingRank < rank || (existingRank == rank && smallest(existing.ids) < id))
                position = j + 1;
        }
        if (!merged)
            m_records.insert(position, record);
    }
    return true;
}

void GpuDeviceResponse::writeXml(QXmlStreamWriter &writer) const
{
    for (const Entry &entry : m_records) {
        const Record record = recordOf(entry);
        writer.writeStartElement(Device);
        // The map is sorted by key, so attributes come out in alphabetical order whatever order
        // they were read in.
        for (auto it = record.constBegin(); it != record.constEnd(); ++it)
            writer.writeAttribute(it.key(), it.value());
        writer.writeEndElement();
    }
}

bool GpuDeviceResponse::readData(const QDomElement &element)
{
    for (QDomNode node = element.firstChild(); !node.isNull() && node.isElement();
         node = node.nextSibling()) {
        Record record;
        const QDomNamedNodeMap attributes = node.attributes();
        for (int i = 0; i < attributes.count(); ++i) {
            const QDomAttr attribute = attributes.item(i).toAttr();
            record.insert(attribute.name(), attribute.value());
        }
        // Records are appended in the order sent, without joining equal ones, and an element with
        // no children is a valid empty answer.
        m_records.append(entryOf(record));
    }
    return true;
}
