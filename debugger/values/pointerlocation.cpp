/*
 * Names the kinds of place a pointer can point to and keeps, for one value, the set of ranks that
 * saw each kind. The table in locationText serves both directions, since fromString searches the
 * texts that toString returns. PointerLocationRanks gathers its sets through insert, which merge
 * and readXml also use, so sets for the same kind are united rather than replaced. The range tests
 * rely on the order of the enumeration's values.
 */
#include "pointerlocation.h"

#include "common/protocol/response.h"

#include <QObject>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

const QString LOCATION_RANKS = QStringLiteral("location_ranks");
const QString LOCATION = QStringLiteral("location");

const QString &locationText(int location)
{
    // Indexed by the enumeration's value, so the order here must match it. A value added there
    // without a text here would get a null string, and the code would still compile.
    static const QString texts[PointerLocation::Count] = {
        QStringLiteral("invalid"),
        QStringLiteral("null pointer"),
        QStringLiteral("before heap"),
        QStringLiteral("heap"),
        QStringLiteral("after heap"),
        QStringLiteral("before freed heap"),
        QStringLiteral("freed heap"),
        QStringLiteral("after freed heap"),
        QStringLiteral("stack"),
        QStringLiteral(".text section"),
        QStringLiteral(".data section"),
        QStringLiteral(".bss section"),
        QStringLiteral("other section"),
        QStringLiteral("mapped"),
        QStringLiteral("GPU heap"),
        QStringLiteral("not pointer"),
        QStringLiteral("not in scope"),
        QStringLiteral("memkind"),
        QStringLiteral("PMEM"),
    };
    static const QString none;
    return location >= 0 && location < PointerLocation::Count ? texts[location] : none;
}

} // namespace

QString PointerLocation::toString(int location)
{
    return locationText(location);
}

PointerLocation::Enum PointerLocation::fromString(const QString &text)
{
    for (int i = 0; i < Count; ++i) {
        if (locationText(i) == text)
            return Enum(i);
    }
    // "Heap" ends here because case counts; "invalid" has an entry of its own and gives Invalid.
    return NullPointer;
}

bool PointerLocation::isHeapAllocation(int location)
{
    // Values 2 to 4; GpuHeap (14) and Memkind (17) are not included.
    return location >= BeforeHeap && location <= AfterHeap;
}

bool PointerLocation::isDanglingPointer(int location)
{
    return location >= BeforeFreedHeap && location <= AfterFreedHeap;
}

bool PointerLocation::isPointerInCodeMachineRegion(int location)
{
    // Values 9 to 12, so the .data and .bss sections count as well as .text, while Stack (8) and
    // Mapped (13) do not.
    return location >= TextSection && location <= OtherSection;
}

CompactSet<int> PointerLocationRanks::ranks(PointerLocation::Enum location) const
{
    const auto it = m_ranksByLocation.find(location);
    // Asking for a missing kind adds no entry, which matters because isEmpty and
    // hasInContextLocations go by the entries.
    return it == m_ranksByLocation.end() ? CompactSet<int>() : it->second;
}

CompactSet<int> PointerLocationRanks::danglingPointerRanks() const
{
    CompactSet<int> result;
    // The same three kinds as isDanglingPointer. A rank seen under two of them appears once: {1,2}
    // and {2,5} give {1,2,5}.
    for (auto location : {PointerLocation::BeforeFreedHeap, PointerLocation::FreedHeap,
                          PointerLocation::AfterFreedHeap}) {
        const auto it = m_ranksByLocation.find(location);
        if (it != m_ranksByLocation.end())
            result.unite(it->second);
    }
    return result;
}

void PointerLocationRanks::insert(PointerLocation::Enum location, const CompactSet<int> &ranks)
{
    // An empty set still makes an entry, after which isEmpty() is false.
    const auto it = m_ranksByLocation.find(location);
    if (it == m_ranksByLocation.end())
        m_ranksByLocation.emplace(location, ranks);
    else
        it->second.unite(ranks);
}

void PointerLocationRanks::merge(const PointerLocationRanks &other)
{
    if (&other == this)
        return;
    for (const auto &entry : other.m_ranksByLocation)
        insert(entry.first, entry.second);
}

bool PointerLocationRanks::hasInContextLocations() const
{
    if (m_ranksByLocation.empty())
        return false;
    return !(m_ranksByLocation.size() == 1
             && m_ranksByLocation.begin()->first == PointerLocation::NotInScope);
}

void PointerLocationRanks::writeXml(QXmlStreamWriter &writer) const
{
    // The map is sorted by the enumeration's value, so the order of insertion does not affect the
    // order written.
    for (const auto &entry : m_ranksByLocation) {
        writer.writeStartElement(LOCATION_RANKS);
        writer.writeAttribute(LOCATION, PointerLocation::toString(entry.first));
        writer.writeCharacters(entry.second.toPaddedString(0));
        writer.writeEndElement();
    }
}

bool PointerLocationRanks::readXml(QXmlStreamReader &reader, QString *errorText)
{
    while (Response::readNextStartElement(reader)) {
        // Nothing else is written here; whatever it is, it is passed over
        // whole so that the enclosing element still ends where it should.
        if (reader.name() != LOCATION_RANKS) {
            if (!Response::readNextEndElement(reader))
                return true;
            continue;
        }
        if (!reader.attributes().hasAttribute(LOCATION)) {
            if (errorText) {
                *errorText = QObject::tr("Missing '%1' attribute in '%2' element.")
                                     .arg(LOCATION, LOCATION_RANKS);
            }
            return false;
        }
        // The attribute has to be read before readElementText moves the reader off the start tag.
        // Ranks with an unknown location text go under NullPointer.
        const PointerLocation::Enum location =
                PointerLocation::fromString(reader.attributes().value(LOCATION).toString());
        const QString text = reader.readElementText(QXmlStreamReader::SkipChildElements);
        CompactSet<int> set;
        if (!set.fromString(text)) {
            if (errorText) {
                *errorText = QObject::tr("Failed to parse ProcessSet '%1' in '%2' element")
                                     .arg(text, LOCATION_RANKS);
            }
            return false;
        }
        // Adds to what is held: two "heap" elements with 0-3 and 7 leave ranks 0-3,7 under Heap.
        // Ranks inserted before a later failure stay.
        insert(location, set);
    }
    return true;
}
