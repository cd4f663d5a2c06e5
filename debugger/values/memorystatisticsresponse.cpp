#include "memorystatisticsresponse.h"

#include "common/protocol/protocolconstants.h"
#include "debugger/values/numbertext.h"
#include "debugger/values/ranklimit.h"

#include <QDomElement>
#include <QXmlStreamWriter>

#include <algorithm>

namespace {

const QString LIMIT_ATTRIBUTE = QStringLiteral("limit");
const QString RANK_ATTRIBUTE = QStringLiteral("rank");
const QString HOST_ATTRIBUTE = QStringLiteral("host");
const QString MEMKIND_ATTRIBUTE = QStringLiteral("memkind");
const QString STATISTICS_ELEMENT = QStringLiteral("statistics");
const QString MEMKINDTABLE_ELEMENT = QStringLiteral("memkindtable");
const QString ITEM_ELEMENT = QStringLiteral("item");
const QString NAME_ELEMENT = QStringLiteral("name");
const QString VALUE_ELEMENT = QStringLiteral("value");
const QString HOST_FREE_MEMORY_ELEMENT = QStringLiteral("hostFreeMemory");
const QString HOST_ELEMENT = QStringLiteral("host");
const QString TOTAL_RANK = QStringLiteral("*");

using Table = MemoryStatisticsResponse::StatisticsTable;

void addValues(Table &total, const Table &table)
{
    for (auto it = table.values.cbegin(); it != table.values.cend(); ++it)
        total.values[it.key()] += it.value(); // modulo 2^64 by design
}

// Most allocated bytes first, then most allocation calls, then lowest rank.
bool statisticsBefore(const Table &a, const Table &b)
{
    const quint64 aBytes = a.values.value(STATS_TOTAL_ALLOC_BYTES);
    const quint64 bBytes = b.values.value(STATS_TOTAL_ALLOC_BYTES);
    if (aBytes != bBytes)
        return aBytes > bBytes;
    const quint64 aCalls = a.values.value(STATS_ALLOC_CALLS);
    const quint64 bCalls = b.values.value(STATS_ALLOC_CALLS);
    if (aCalls != bCalls)
        return aCalls > bCalls;
    return a.rank < b.rank;
}

// An attribute that is there keeps its text, empty included; one that is
// not gives a null text.
QString optionalAttribute(const QDomElement &element, const QString &name)
{
    if (!element.hasAttribute(name))
        return QString();
    const QString text = element.attribute(name);
    return text.isNull() ? QLatin1String("") : text;
}

} // namespace

MemoryStatisticsResponse::MemoryStatisticsResponse()
    : Response(MEMORY_STATISTICS)
{
}

void MemoryStatisticsResponse::setLimit(int limit)
{
    m_limit = limit;
    m_tablesSorted = false;
}

void MemoryStatisticsResponse::addStatisticsTable(const StatisticsTable &table)
{
    m_tables.append(table);
    m_tablesSorted = false;
    addValues(m_total, table);
    for (const StatisticsTable &kindTable : table.memkindTables)
        addValues(m_total, kindTable);
    m_hostFreeMemory.insert(table.host, table.values.value(STATS_FREE_SYSTEM_MEMORY));
}

bool MemoryStatisticsResponse::merge(Command *, Response *other)
{
    const auto *typed = dynamic_cast<const MemoryStatisticsResponse *>(other);
    if (!typed) {
        qWarning("Tried to merge NULL response");
        return false;
    }
    mergeImpl(typed);
    // Copies first: merging an answer into itself must not read what it
    // is changing.
    const QList<StatisticsTable> tables = typed->m_tables;
    const StatisticsTable total = typed->m_total;
    const QMap<QString, quint64> hosts = typed->m_hostFreeMemory;

    appendWithinLimit(m_tables, tables, m_limit, m_tablesSorted, statisticsBefore);
    addValues(m_total, total);
    // Ranks on one host share its free memory: count it once.
    for (auto it = hosts.cbegin(); it != hosts.cend(); ++it) {
        if (m_hostFreeMemory.contains(it.key()))
            m_total.values[STATS_FREE_SYSTEM_MEMORY] -= it.value();
        else
            m_hostFreeMemory.insert(it.key(), it.value());
    }
    return true;
}

bool MemoryStatisticsResponse::writeStatsTable(const StatisticsTable &table,
                                               const QString &elementName,
                                               QXmlStreamWriter &writer) const
{
    if (table.values.isEmpty())
        return false;
    writer.writeStartElement(elementName);
    writer.writeAttribute(RANK_ATTRIBUTE,
                          table.rank == NoRank ? TOTAL_RANK : QString::number(table.rank));
    if (!table.host.isNull())
        writer.writeAttribute(HOST_ATTRIBUTE, table.host);
    writer.writeAttribute(MEMKIND_ATTRIBUTE, table.memkind);
    for (auto it = table.values.cbegin(); it != table.values.cend(); ++it) {
        writer.writeStartElement(ITEM_ELEMENT);
        writer.writeTextElement(NAME_ELEMENT, it.key());
        writer.writeTextElement(VALUE_ELEMENT, QString::number(it.value()));
        writer.writeEndElement();
    }
    return true;
}

void MemoryStatisticsResponse::writeXml(QXmlStreamWriter &writer) const
{
    if (m_limit != 0)
        writer.writeAttribute(LIMIT_ATTRIBUTE, QString::number(m_limit));
    auto writeTable = [&](const StatisticsTable &table) {
        if (!writeStatsTable(table, STATISTICS_ELEMENT, writer))
            return;
        for (const StatisticsTable &kindTable : table.memkindTables) {
            if (writeStatsTable(kindTable, MEMKINDTABLE_ELEMENT, writer))
                writer.writeEndElement();
        }
        writer.writeEndElement();
    };
    for (const StatisticsTable &table : m_tables)
        writeTable(table);
    writeTable(m_total);
    writer.writeStartElement(HOST_FREE_MEMORY_ELEMENT);
    for (auto it = m_hostFreeMemory.cbegin(); it != m_hostFreeMemory.cend(); ++it) {
        writer.writeEmptyElement(HOST_ELEMENT);
        writer.writeAttribute(NAME_ELEMENT, it.key());
        writer.writeAttribute(VALUE_ELEMENT, QString::number(it.value()));
    }
    writer.writeEndElement();
}

bool MemoryStatisticsResponse::readStatisticsTable(const QDomElement &element,
                                                   StatisticsTable &table)
{
    if (!element.hasAttribute(RANK_ATTRIBUTE))
        return false;
    const QString rankText = element.attribute(RANK_ATTRIBUTE);
    if (rankText == TOTAL_RANK) {
        table.rank = NoRank;
    } else {
        bool ok = false;
        table.rank = rankText.toInt(&ok);
        if (!ok)
            return false;
    }
    table.memkind = optionalAttribute(element, MEMKIND_ATTRIBUTE);
    table.host = optionalAttribute(element, HOST_ATTRIBUTE);
    for (QDomElement item = element.firstChildElement(ITEM_ELEMENT); !item.isNull();
         item = item.nextSiblingElement(ITEM_ELEMENT)) {
        const QDomElement name = item.firstChildElement(NAME_ELEMENT);
        const QDomElement value = item.firstChildElement(VALUE_ELEMENT);
        quint64 number = 0;
        if (name.isNull() || value.isNull() || !numbertext::toUInt64(value.text(), &number))
            return false;
        table.values.insert(name.text(), number);
    }
    return true;
}

bool MemoryStatisticsResponse::readData(const QDomElement &element)
{
    if (element.tagName() == RESPONSE && element.attribute(NAME) != MEMORY_STATISTICS)
        return false;
    if (element.hasAttribute(LIMIT_ATTRIBUTE))
        m_limit = element.attribute(LIMIT_ATTRIBUTE).toInt(); // not a number: no limit
    m_tablesSorted = false;

    const QDomElement hosts = element.firstChildElement(HOST_FREE_MEMORY_ELEMENT);
    for (QDomElement host = hosts.firstChildElement(HOST_ELEMENT); !host.isNull();
         host = host.nextSiblingElement(HOST_ELEMENT)) {
        quint64 value = 0;
        if (!host.hasAttribute(NAME_ELEMENT)
            || !numbertext::toUInt64(host.attribute(VALUE_ELEMENT), &value))
            return false;
        m_hostFreeMemory.insert(host.attribute(NAME_ELEMENT), value);
    }

    for (QDomElement statistics = element.firstChildElement(STATISTICS_ELEMENT);
         !statistics.isNull(); statistics = statistics.nextSiblingElement(STATISTICS_ELEMENT)) {
        StatisticsTable table;
        if (!readStatisticsTable(statistics, table))
            return false;
        StatisticsTable *owner;
        if (table.rank == NoRank) {
            m_total = table;
            owner = &m_total;
        } else {
            m_tables.append(table);
            m_tablesSorted = false;
            owner = &m_tables.last();
        }
        for (QDomElement kind = statistics.firstChildElement(MEMKINDTABLE_ELEMENT); !kind.isNull();
             kind = kind.nextSiblingElement(MEMKINDTABLE_ELEMENT)) {
            StatisticsTable kindTable;
            if (!readStatisticsTable(kind, kindTable))
                return false;
            owner->memkindTables.append(kindTable);
        }
    }
    return true;
}
