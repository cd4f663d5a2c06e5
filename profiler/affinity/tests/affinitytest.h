/*
 * Builds masks and thread records from short literals, and turns a data set into XML text and
 * back, so that tests can state inputs and expectations as plain values. bitsOf() reverses
 * maskOf() apart from order and duplicates: bits 3, 1, 3 come back as 1, 3.
 */
#pragma once

#include "profiler/affinity/threadaffinitydata.h"
#include "exampleprofiles/cputopologytext.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <initializer_list>

// Shared by the thread-affinity tests: masks and threads from bit lists,
// and the "taa_data" text of a data set.
inline AffinityMask maskOf(std::initializer_list<int> bits)
{
    AffinityMask mask;
    for (int bit : bits)
        mask.setBit(bit);
    return mask;
}

inline AffinityMask maskOf(const QList<int> &bits)
{
    AffinityMask mask;
    for (int bit : bits)
        mask.setBit(bit);
    return mask;
}

// Sets bits 0 to count - 1, so 4 gives 0, 1, 2 and 3. A count of zero or less sets nothing.
inline AffinityMask firstBits(int count)
{
    AffinityMask mask;
    for (int bit = 0; bit < count; ++bit)
        mask.setBit(bit);
    return mask;
}

inline QList<int> bitsOf(const AffinityMask &mask)
{
    QList<int> bits;
    for (int i = 0; i < AffinityMask::Bits; ++i) {
        if (mask.testBit(i))
            bits << i;
    }
    return bits;
}

inline ThreadAffinityThreadData threadOf(int tid, TAA::ThreadType type, const AffinityMask &mask,
                                         int classification = 0)
{
    return ThreadAffinityThreadData(TypesafeIndex<ThreadUniqueIdTag>(tid), type, mask,
                                    classification);
}

inline QString taaText(const ThreadAffinityData &data)
{
    QString text;
    QXmlStreamWriter writer(&text);
    data.writeXml(writer);
    return text;
}

// Reads a text whose first element is "taa_data" into data.
inline bool readTaa(const QString &text, ThreadAffinityData &data, QString *error)
{
    QXmlStreamReader reader(text);
    // Moves from the document start onto the root element, because readXml() is handed a reader
    // that already stands there.
    reader.readNextStartElement();
    return data.readXml(reader, error);
}
