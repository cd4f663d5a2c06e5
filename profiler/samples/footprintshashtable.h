#pragma once

#include <QHash>
#include <QStringList>

class QXmlStreamReader;
class QXmlStreamWriter;

// Maps each footprint hash of samples and call-tree nodes back to its
// footprint: the region labels active for a thread when it was sampled.
// Entries have no order.
//
// <footprints_hash_table num_entries="n">
//   <footprint_hash_entry hash="hex" num_entries="m">
//     <label name="first"><label name="second">...</label></label>
//   </footprint_hash_entry>...
// </footprints_hash_table>
class FootprintsHashTable
{
public:
    using Table = QHash<quint64, QStringList>;
    using iterator = Table::iterator;
    using const_iterator = Table::const_iterator;

    FootprintsHashTable() = default;

    // CityHash64 (version 1.0) of the UTF-8 labels joined without separator;
    // the footprint is stored when the hash is new. Footprints that join to
    // the same text share a hash and the first one stays.
    quint64 hashForFootprint(const QStringList &footprint);
    // An unknown hash gains an empty footprint.
    QStringList footprintFromHash(quint64 hash);
    // Copies the entries of hashes this table lacks.
    void merge(const FootprintsHashTable &other);

    void writeXml(QXmlStreamWriter &writer) const;
    bool readXml(QXmlStreamReader &reader, QString *error);

    // Distinct label texts over all footprints.
    int numberOfAttributesUsed() const;
    bool operator==(const FootprintsHashTable &other) const { return mTable == other.mTable; }
    bool operator!=(const FootprintsHashTable &other) const { return !(*this == other); }

    iterator begin() { return mTable.begin(); }
    iterator end() { return mTable.end(); }
    const_iterator begin() const { return mTable.begin(); }
    const_iterator end() const { return mTable.end(); }
    const_iterator constBegin() const { return mTable.constBegin(); }
    const_iterator constEnd() const { return mTable.constEnd(); }
    int size() const { return mTable.size(); }

private:
    Table mTable;
};
