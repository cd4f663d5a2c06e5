/*
 * Keeps the footprint belonging to each 64-bit hash, so that the hash alone can be carried around
 * and turned back into labels here. hashForFootprint fills the table, merge unites two tables, and
 * writeXml stores entry and label counts that drive the loops of readXml. In hashForFootprint and
 * merge an entry already present wins, while readXml overwrites it.
 */
#include "profiler/samples/footprintshashtable.h"

#include "common/protocol/response.h"
#include "platform/cityhash/cityhash.h"
#include "platform/kiv-util/internstringcache.h"
#include "profiler/samples/lumxmlnames.h"

#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

const QString NUM_ENTRIES = QStringLiteral("num_entries");
const QString HASH = QStringLiteral("hash");
const QString NAME = QStringLiteral("name");

} // namespace

quint64 FootprintsHashTable::hashForFootprint(const QStringList &footprint)
{
    // The lists (ab, c) and (a, bc) both join to abc: the second call returns the hash of the
    // first and stores nothing, so looking that hash up gives (ab, c).
    const QByteArray bytes = footprint.join(QString()).toUtf8();
    const quint64 hash = cityHash64(bytes.constData(), size_t(bytes.size()));
    if (!mTable.contains(hash))
        mTable.insert(hash, footprint);
    return hash;
}

QStringList FootprintsHashTable::footprintFromHash(quint64 hash)
{
    // operator[] inserts on a miss, so a lookup can change size(), equality and the written XML,
    // and can invalidate iterators.
    return mTable[hash];
}

void FootprintsHashTable::merge(const FootprintsHashTable &other)
{
    if (mTable.isEmpty()) {
        // Copying the whole QHash shares its data until one side changes, which spares inserting
        // entry by entry.
        mTable = other.mTable;
        return;
    }
    for (auto it = other.mTable.cbegin(); it != other.mTable.cend(); ++it) {
        if (!mTable.contains(it.key()))
            mTable.insert(it.key(), it.value());
    }
}

void FootprintsHashTable::writeXml(QXmlStreamWriter &writer) const
{
    writer.writeStartElement(LUM_FOOTPRINTS_HASH_TABLE);
    writer.writeAttribute(NUM_ENTRIES, QString::number(mTable.size()));
    for (auto it = mTable.cbegin(); it != mTable.cend(); ++it) {
        writer.writeStartElement(LUM_FOOTPRINT_HASH);
        writer.writeAttribute(HASH, QString::number(it.key(), 16));
        writer.writeAttribute(NUM_ENTRIES, QString::number(it->size()));
        for (const QString &label : *it) {
            writer.writeStartElement(LUM_FOOTPRINT_LABEL);
            writer.writeAttribute(NAME, label);
        }
        // Each label was opened inside the one before, so the end tags come together after the
        // last: labels a and b give two start tags, then two end tags.
        for (int i = 0; i < it->size(); ++i)
            writer.writeEndElement();
        writer.writeEndElement();
    }
    writer.writeEndElement();
}

// The counts come from the input; each step reads an element that must be
// there, so a count larger than the content fails at the first missing one.
bool FootprintsHashTable::readXml(QXmlStreamReader &reader, QString *error)
{
    if (reader.name() != LUM_FOOTPRINTS_HASH_TABLE) {
        if (error) {
            *error = QObject::tr("Not in a footprints hash table XML element: \"%1\"")
                         .arg(reader.name().toString());
        }
        return false;
    }
    // A missing or unreadable count gives 0, so the loop is skipped and the table's closing tag is
    // expected next. Nothing is cleared first: entries read here join those already present.
    const int entries = reader.attributes().value(NUM_ENTRIES).toInt();
    for (int e = 0; e < entries; ++e) {
        // An end tag of the same name is no entry either.
        if (!Response::readNextStartElement(reader) || reader.name() != LUM_FOOTPRINT_HASH) {
            if (error) {
                *error = QObject::tr("Not in a footprint XML element: \"%1\"")
                             .arg(reader.name().toString());
            }
            return false;
        }
        const QXmlStreamAttributes attributes = reader.attributes();
        const int labels = attributes.value(NUM_ENTRIES).toInt();
        const quint64 hash = attributes.value(HASH).toULongLong(nullptr, 16);
        QStringList footprint;
        for (int l = 0; l < labels; ++l) {
            if (!Response::readNextStartElement(reader) || reader.name() != LUM_FOOTPRINT_LABEL) {
                if (error) {
                    *error = QObject::tr("Not in a footprint label XML element: \"%1\"")
                                 .arg(reader.name().toString());
                }
                return false;
            }
            footprint.append(InternStringCache::intern(reader.attributes().value(NAME).toString()));
        }
        for (int l = 0; l < labels; ++l) {
            if (!Response::readNextEndElement(reader, LUM_FOOTPRINT_LABEL, error))
                return false;
        }
        // The stored hash is used as it is, not computed again from the labels. Entries inserted
        // before a later failure remain in the table.
        mTable.insert(hash, footprint);
        if (!Response::readNextEndElement(reader, LUM_FOOTPRINT_HASH, error))
            return false;
    }
    return Response::readNextEndElement(reader, LUM_FOOTPRINTS_HASH_TABLE, error);
}

int FootprintsHashTable::numberOfAttributesUsed() const
{
    // Collected anew on each call by walking all footprints; (a, b) and (b, c) give 3.
    QSet<QString> labels;
    for (const QStringList &footprint : mTable) {
        for (const QString &label : footprint)
            labels.insert(label);
    }
    return labels.size();
}
