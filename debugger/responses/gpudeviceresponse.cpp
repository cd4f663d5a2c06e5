#include "gpudeviceresponse.h"

#include "common/protocol/protocolconstants.h"

#include <QDomElement>
#include <QDomNamedNodeMap>
#include <QXmlStreamWriter>

#include <algorithm>
#include <limits>

namespace {

const QString Device = QStringLiteral("device");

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
    return set.isEmpty() ? std::numeric_limits<qint64>::max() : qint64((*set.begin()).first);
}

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

void GpuDeviceResponse::addDeviceRecord(const Record &record, bool merge)
{
    if (merge) {
        for (Record &existing : m_records) {
            if (areEqual(existing, record, true)) {
                existing.insert(ATTR_IDS, united(existing, record, ATTR_IDS));
                return;
            }
        }
    }
    m_records.append(record);
}

CompactSet<int> GpuDeviceResponse::getDeviceRecordRanks(int index) const
{
    return setOf(m_records.value(index), ATTR_RANKS);
}

CompactSet<int> GpuDeviceResponse::getDeviceRecordIDs(int index) const
{
    return setOf(m_records.value(index), ATTR_IDS);
}

QString GpuDeviceResponse::getDeviceRecordAttribute(int index, const QString &name) const
{
    return m_records.value(index).value(name);
}

GpuDeviceResponse::Record GpuDeviceResponse::getDeviceRecordAttributes(int index) const
{
    Record record = m_records.value(index);
    record.remove(ATTR_RANKS);
    return record;
}

bool GpuDeviceResponse::isNoDeviceRecord(int index) const
{
    return getDeviceRecordAttribute(index, ATTR_NAME) == VIRTUAL_NAME_OF_NO_DEVICE;
}

int GpuDeviceResponse::getMaxDeviceID() const
{
    int largest = -1;
    for (const Record &record : m_records) {
        const CompactSet<int> ids = setOf(record, ATTR_IDS);
        if (ids.isEmpty())
            continue;
        auto last = ids.end();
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
    for (const Record &record : devices->m_records) {
        const qint64 rank = smallest(setOf(record, ATTR_RANKS));
        const qint64 id = smallest(setOf(record, ATTR_IDS));
        int position = 0;
        bool merged = false;
        for (int j = 0; j < m_records.size(); ++j) {
            Record &existing = m_records[j];
            if (areEqual(existing, record, false)) {
                existing.insert(ATTR_RANKS, united(existing, record, ATTR_RANKS));
                merged = true;
                break;
            }
            const qint64 existingRank = smallest(setOf(existing, ATTR_RANKS));
            if (existingRank < rank
                || (existingRank == rank && smallest(setOf(existing, ATTR_IDS)) < id))
                position = j + 1;
        }
        if (!merged)
            m_records.insert(position, record);
    }
    return true;
}

void GpuDeviceResponse::writeXml(QXmlStreamWriter &writer) const
{
    for (const Record &record : m_records) {
        writer.writeStartElement(Device);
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
        m_records.append(record);
    }
    return true;
}
