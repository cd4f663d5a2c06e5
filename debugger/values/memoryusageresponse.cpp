/*
 * Keeps one table of memory use per rank, converts the tables to and from XML, and cuts them to a
 * rank limit when answers are merged. Writing streams the tables out, while reading walks a DOM
 * element from readData through readUsageTable down to the items, and a required part that is
 * missing or malformed at any level makes the whole read fail. The flag m_tablesSorted ties these
 * paths together: whatever adds tables or sets the limit outside a merge must clear it, because
 * merge hands it to appendWithinLimit along with the list.
 */
#include "memoryusageresponse.h"

#include "common/protocol/protocolconstants.h"
#include "debugger/values/numbertext.h"
#include "debugger/values/ranklimit.h"

#include <QDomElement>
#include <QHash>
#include <QXmlStreamWriter>

#include <algorithm>

namespace {

const QString LIMIT_ATTRIBUTE = QStringLiteral("limit");
const QString FUNCLIMIT_ATTRIBUTE = QStringLiteral("funclimit");
const QString TRACELIMIT_ATTRIBUTE = QStringLiteral("tracelimit");
const QString FULL_ATTRIBUTE = QStringLiteral("full");
const QString RANK_ATTRIBUTE = QStringLiteral("rank");
const QString MEMORYUSAGE_ELEMENT = QStringLiteral("memoryusage");
const QString TOTAL_ELEMENT = QStringLiteral("total");
const QString OTHER_ELEMENT = QStringLiteral("other");
const QString ITEM_ELEMENT = QStringLiteral("item");
const QString MEMKINDITEM_ELEMENT = QStringLiteral("memkinditem");
const QString SIZE_ELEMENT = QStringLiteral("size");
const QString COUNT_ELEMENT = QStringLiteral("count");
const QString KEY_ELEMENT = QStringLiteral("key");
const QString PRETTYADDRESS_ELEMENT = QStringLiteral("prettyaddress");
const QString CUMULATIVESIZE_ELEMENT = QStringLiteral("cumulativeSize");
const QString CUMULATIVECOUNT_ELEMENT = QStringLiteral("cumulativeCount");
const QString MEMKIND_ELEMENT = QStringLiteral("memkind");
const QString BACKTRACEITEMS_ELEMENT = QStringLiteral("backtraceitems");
const QString BACKTRACE_ELEMENT = QStringLiteral("backtrace");
const QString LINE_ELEMENT = QStringLiteral("line");

// The first child of that name, holding a decimal unsigned 64-bit number.
bool readNumber(const QDomElement &parent, const QString &name, quint64 *value)
{
    const QDomElement child = parent.firstChildElement(name);
    // A missing child and a child whose text is no number give the same result, false, so callers
    // cannot tell the two apart.
    return !child.isNull() && numbertext::toUInt64(child.text(), value);
}

// The first child of that name must be there; its text.
bool readText(const QDomElement &parent, const QString &name, QString *text)
{
    const QDomElement child = parent.firstChildElement(name);
    if (child.isNull())
        return false;
    *text = child.text();
    return true;
}

// A limit attribute that is no number is no limit.
int readLimit(const QDomElement &element, const QString &name, int current)
{
    // An absent attribute keeps the current value, so a limit set earlier survives reading an
    // answer without one. With current 8, no attribute gives 8, "20" gives 20 and "abc" gives 0.
    return element.hasAttribute(name) ? element.attribute(name).toInt() : current;
}

// Largest total first, then lowest rank.
bool usageBefore(const MemoryUsageResponse::UsageTable &a, const MemoryUsageResponse::UsageTable &b)
{
    if (a.totalSize != b.totalSize)
        return a.totalSize > b.totalSize;
    // The rank settles ties, so equal totals still have one fixed order. Totals 500 on rank 3, 500
    // on rank 1 and 900 on rank 7 come out as ranks 7, 1, 3.
    return a.rank < b.rank;
}

void writeSizeAndCount(QXmlStreamWriter &writer, const QString &element, quint64 size,
                       quint64 count)
{
    writer.writeStartElement(element);
    writer.writeTextElement(SIZE_ELEMENT, QString::number(size));
    writer.writeTextElement(COUNT_ELEMENT, QString::number(count));
    writer.writeEndElement();
}

} // namespace

void MemoryUsageResponse::ItemBase::writeXml(QXmlStreamWriter &writer) const
{
    writer.writeTextElement(SIZE_ELEMENT, QString::number(size));
    writer.writeTextElement(COUNT_ELEMENT, QString::number(count));
}

bool MemoryUsageResponse::ItemBase::readData(const QDomElement &element)
{
    // Reading stops at the first failure, so size may already be changed when count turns out bad.
    // The callers here drop the item in that case.
    return readNumber(element, SIZE_ELEMENT, &size) && readNumber(element, COUNT_ELEMENT, &count);
}

void MemoryUsageResponse::BacktraceItem::writeXml(QXmlStreamWriter &writer) const
{
    ItemBase::writeXml(writer);
    writer.writeStartElement(BACKTRACE_ELEMENT);
    for (const QString &line : backtrace)
        writer.writeTextElement(LINE_ELEMENT, line);
    writer.writeEndElement();
}

// Lines are appended to what the item already holds, so it has to be called on a fresh item. An
// empty backtrace element is valid and gives no lines, but a missing one is an error.
bool MemoryUsageResponse::BacktraceItem::readData(const QDomElement &element)
{
    if (!ItemBase::readData(element))
        return false;
    const QDomElement trace = element.firstChildElement(BACKTRACE_ELEMENT);
    if (trace.isNull())
        return false;
    for (QDomElement line = trace.firstChildElement(LINE_ELEMENT); !line.isNull();
         line = line.nextSiblingElement(LINE_ELEMENT))
        backtrace.append(line.text());
    return true;
}

// The methods are not virtual, so the base part is written by an explicit call. Every element up
// to memkind is written even when empty or 0, because readData demands each of them.
void MemoryUsageResponse::UsageItem::writeXml(QXmlStreamWriter &writer) const
{
    writer.writeTextElement(KEY_ELEMENT, key);
    writer.writeTextElement(PRETTYADDRESS_ELEMENT, prettyAddress);
    ItemBase::writeXml(writer);
    writer.writeTextElement(CUMULATIVESIZE_ELEMENT, QString::number(cumulativeSize));
    writer.writeTextElement(CUMULATIVECOUNT_ELEMENT, QString::number(cumulativeCount));
    writer.writeTextElement(MEMKIND_ELEMENT, memkind);
    if (backtraceItems.isEmpty())
        return;
    writer.writeStartElement(BACKTRACEITEMS_ELEMENT);
    for (const BacktraceItem &item : backtraceItems) {
        writer.writeStartElement(ITEM_ELEMENT);
        item.writeXml(writer);
        writer.writeEndElement();
    }
    writer.writeEndElement();
}

bool MemoryUsageResponse::UsageItem::readData(const QDomElement &element)
{
    if (!readText(element, KEY_ELEMENT, &key)
        || !readText(element, PRETTYADDRESS_ELEMENT, &prettyAddress) || !ItemBase::readData(element)
        || !readNumber(element, CUMULATIVESIZE_ELEMENT, &cumulativeSize)
        || !readNumber(element, CUMULATIVECOUNT_ELEMENT, &cumulativeCount)
        || !readText(element, MEMKIND_ELEMENT, &memkind))
        return false;
    // The element is optional, matching the writer, which leaves it out for an empty list. When it
    // is missing, items is a null element, which has no children, and the loop does not run.
    const QDomElement items = element.firstChildElement(BACKTRACEITEMS_ELEMENT);
    for (QDomElement itemElement = items.firstChildElement(ITEM_ELEMENT); !itemElement.isNull();
         itemElement = itemElement.nextSiblingElement(ITEM_ELEMENT)) {
        BacktraceItem read;
        if (!read.readData(itemElement))
            return false;
        // Two backtraces are equal only when all their lines match in order. Sizes 10 for
        // main/foo, 5 for main/bar and 30 for main/foo again leave two items: main/foo with 30,
        // still first, and main/bar with 5. Numbers are replaced, not summed.
        auto same = std::find_if(
            backtraceItems.begin(), backtraceItems.end(),
            [&](const BacktraceItem &item) { return item.backtrace == read.backtrace; });
        if (same == backtraceItems.end())
            backtraceItems.append(read);
        else
            *same = read;
    }
    return true;
}

MemoryUsageResponse::UsageItem &
MemoryUsageResponse::UsageTable::itemForName(QList<UsageItem> &items, const QString &key)
{
    for (UsageItem &item : items) {
        if (item.key == key)
            return item;
    }
    UsageItem item;
    item.key = key;
    items.append(item);
    // The list holds its own copy of the item, so the reference must be to that copy and not to
    // the local one. It must not be used after the item or the list is gone.
    return items.last();
}

MemoryUsageResponse::MemoryUsageResponse()
    : Response(MEMORY_USAGE)
{
}

void MemoryUsageResponse::setRankLimit(int limit)
{
    m_rankLimit = limit;
    // Tables already held are not cut here. Clearing the flag records that they were not prepared
    // for the new limit.
    m_tablesSorted = false;
}

void MemoryUsageResponse::addUsageTable(const UsageTable &table)
{
    m_tables.append(table);
    // The table goes to the end whatever its total, so the usage order may no longer hold.
    m_tablesSorted = false;
}

bool MemoryUsageResponse::merge(Command *, Response *other)
{
    // The cast yields null both for a null pointer and for another kind of response. Both are
    // refused before anything is changed.
    const auto *typed = dynamic_cast<const MemoryUsageResponse *>(other);
    if (!typed) {
        qWarning("Tried to merge NULL response");
        return false;
    }
    mergeImpl(typed);
    // A copy first: merging an answer into itself must not read what it is
    // changing.
    const QList<UsageTable> tables = typed->m_tables;
    // The limit that counts is the one of this answer. The limits of the other answer are not
    // taken over.
    appendWithinLimit(m_tables, tables, m_rankLimit, m_tablesSorted, usageBefore);
    if (typed->m_full)
        m_full = true;
    return true;
}

// The caller must have just opened the response element: the stream writer accepts attributes only
// before the first child or text, which is also why they all come before the tables.
void MemoryUsageResponse::writeXml(QXmlStreamWriter &writer) const
{
    if (m_rankLimit != 0)
        writer.writeAttribute(LIMIT_ATTRIBUTE, QString::number(m_rankLimit));
    if (m_funcLimit != 0)
        writer.writeAttribute(FUNCLIMIT_ATTRIBUTE, QString::number(m_funcLimit));
    if (m_traceLimit != 0)
        writer.writeAttribute(TRACELIMIT_ATTRIBUTE, QString::number(m_traceLimit));
    if (m_full)
        writer.writeAttribute(FULL_ATTRIBUTE, YES);
    for (const UsageTable &table : m_tables) {
        // The function and trace limits of a table are not written with it. The reader fills them
        // in again from the response attributes.
        writer.writeStartElement(MEMORYUSAGE_ELEMENT);
        writer.writeAttribute(RANK_ATTRIBUTE, QString::number(table.rank));
        writeSizeAndCount(writer, TOTAL_ELEMENT, table.totalSize, table.totalCount);
        writeSizeAndCount(writer, OTHER_ELEMENT, table.otherSize, table.otherCount);
        for (const UsageItem &item : table.items) {
            writer.writeStartElement(ITEM_ELEMENT);
            item.writeXml(writer);
            writer.writeEndElement();
        }
        for (const UsageItem &item : table.memkindItems) {
            writer.writeStartElement(MEMKINDITEM_ELEMENT);
            item.writeXml(writer);
            writer.writeEndElement();
        }
        writer.writeEndElement();
    }
}

bool MemoryUsageResponse::readUsageTable(const QDomElement &element)
{
    UsageTable table;
    bool ok = false;
    // Rank 0 is valid, and toInt also returns 0 on failure, so only the flag shows a missing or
    // malformed rank.
    table.rank = element.attribute(RANK_ATTRIBUTE).toInt(&ok);
    if (!ok)
        return false;
    const QDomElement total = element.firstChildElement(TOTAL_ELEMENT);
    if (total.isNull() || !readNumber(total, SIZE_ELEMENT, &table.totalSize)
        || !readNumber(total, COUNT_ELEMENT, &table.totalCount))
        return false;
    const QDomElement other = element.firstChildElement(OTHER_ELEMENT);
    if (other.isNull() || !readNumber(other, SIZE_ELEMENT, &table.otherSize)
        || !readNumber(other, COUNT_ELEMENT, &table.otherCount))
        return false;
    // Copied from the response, so readData has to read the limit attributes before the first
    // table.
    table.funcLimit = m_funcLimit;
    table.traceLimit = m_traceLimit;

    // As itemForName, through an index: an answer may list many sites.
    auto readItems = [](const QDomElement &parent, const QString &name, QList<UsageItem> &items) {
        // Maps a key to its position in the list. Positions stay right because items are only
        // appended or replaced in place, never removed. Keys k1, k2, k1 give two items, the first
        // holding the data read last. Each call has its own index, so a listed site and a memkind
        // item may share a key.
        QHash<QString, int> indexOfKey;
        for (QDomElement itemElement = parent.firstChildElement(name); !itemElement.isNull();
             itemElement = itemElement.nextSiblingElement(name)) {
            UsageItem item;
            if (!item.readData(itemElement))
                return false;
            const auto known = indexOfKey.constFind(item.key);
            if (known != indexOfKey.constEnd()) {
                items[known.value()] = item;
            } else {
                indexOfKey.insert(item.key, items.size());
                items.append(item);
            }
        }
        return true;
    };
    if (!readItems(element, ITEM_ELEMENT, table.items)
        || !readItems(element, MEMKINDITEM_ELEMENT, table.memkindItems))
        return false;
    // Reached only when the whole table was read, so a malformed table never enters the list half
    // filled.
    m_tables.append(table);
    m_tablesSorted = false;
    return true;
}

bool MemoryUsageResponse::readData(const QDomElement &element)
{
    // The name is checked only on a response element. An element with another tag is accepted and
    // read for the same attributes and children.
    if (element.tagName() == RESPONSE && element.attribute(NAME) != MEMORY_USAGE)
        return false;
    m_rankLimit = readLimit(element, LIMIT_ATTRIBUTE, m_rankLimit);
    m_tablesSorted = false;
    m_funcLimit = readLimit(element, FUNCLIMIT_ATTRIBUTE, m_funcLimit);
    m_traceLimit = readLimit(element, TRACELIMIT_ATTRIBUTE, m_traceLimit);
    // Only ever sets the flag. An answer without the attribute does not take back an earlier full
    // state.
    if (element.attribute(FULL_ATTRIBUTE) == YES)
        m_full = true;
    // Tables are added to those already held. When one is malformed, the limits and the tables
    // read before it stay, even though the result is false.
    for (QDomElement table = element.firstChildElement(MEMORYUSAGE_ELEMENT); !table.isNull();
         table = table.nextSiblingElement(MEMORYUSAGE_ELEMENT)) {
        if (!readUsageTable(table))
            return false;
    }
    return true;
}
