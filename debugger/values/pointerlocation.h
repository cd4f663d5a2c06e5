#pragma once

#include "common/utils/compactset.h"

#include <QString>

#include <map>

class QXmlStreamReader;
class QXmlStreamWriter;

// Where a pointer points, as the memory debugger tells it. The values are
// sent and stored, so they only grow at the end; the texts are the wire form
// and are shown as they stand.
class PointerLocation
{
public:
    enum Enum : int {
        Invalid = 0,
        NullPointer,
        BeforeHeap,
        Heap,
        AfterHeap,
        BeforeFreedHeap,
        FreedHeap,
        AfterFreedHeap,
        Stack,
        TextSection,
        DataSection,
        BssSection,
        OtherSection,
        Mapped,
        GpuHeap,
        NotPointer,
        NotInScope,
        Memkind,
        Pmem,
    };
    static constexpr int Count = Pmem + 1;

    // A null text outside the enumeration.
    static QString toString(int location);
    // Compared exactly; any other text is NullPointer.
    static Enum fromString(const QString &text);
    static bool isHeapAllocation(int location);
    static bool isDanglingPointer(int location);
    static bool isPointerInCodeMachineRegion(int location);

    PointerLocation() = delete;
};

// For one value shown across many processes: which ranks saw which kind.
//   <location_ranks location="heap">0-3,7</location_ranks> ...
// inside the caller's "pointer_location_ranks" element.
class PointerLocationRanks
{
public:
    CompactSet<int> ranks(PointerLocation::Enum location) const;
    CompactSet<int> danglingPointerRanks() const;
    void insert(PointerLocation::Enum location, const CompactSet<int> &ranks);
    bool isEmpty() const { return m_ranksByLocation.empty(); }
    void merge(const PointerLocationRanks &other);
    // False when empty or when "not in scope" is all it holds.
    bool hasInContextLocations() const;

    void writeXml(QXmlStreamWriter &writer) const;
    // Reads the children of the element the reader stands on.
    bool readXml(QXmlStreamReader &reader, QString *errorText);

    const std::map<PointerLocation::Enum, CompactSet<int>> &ranksByLocation() const
    {
        return m_ranksByLocation;
    }

private:
    std::map<PointerLocation::Enum, CompactSet<int>> m_ranksByLocation;
};
