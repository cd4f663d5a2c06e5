/*
 * Writes and checks the start tags of a metric bundle and its entries, leaving content and end
 * tags to the caller. A writer opens the bundle, then opens, fills and closes each entry, and
 * finally closes the bundle. The readers expect to stand on the start tag already and do not
 * advance, so the caller moves from tag to tag. Element and kind are checked before any output is
 * set, so a refusal changes nothing but the optional error text.
 */
#include "profiler/responses/metricbundle.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <limits>

namespace {

const QString BUNDLE_NAME = QStringLiteral("bundle_name");
const QString NUM_MERGED = QStringLiteral("num_merged");
const QString LOWEST_RANK = QStringLiteral("lowest_rank");
const QString NUM_ENTRIES = QStringLiteral("num_entries");
const QString TYPE = QStringLiteral("type");
const QString NAME = QStringLiteral("name");

} // namespace

namespace MetricBundleFrame {

void writeStart(QXmlStreamWriter &writer, const QString &bundleName, const Header &header)
{
    writer.writeStartElement(LUM_EXTERNAL_METRIC_BUNDLE);
    writer.writeAttribute(BUNDLE_NAME, bundleName);
    writer.writeAttribute(NUM_MERGED, QString::number(header.numMerged));
    writer.writeAttribute(LOWEST_RANK, QString::number(header.lowestRank));
    writer.writeAttribute(NUM_ENTRIES, QString::number(header.numEntries));
}

bool readStart(QXmlStreamReader &reader, const QString &bundleName, Header &header, QString *error)
{
    if (reader.tokenType() != QXmlStreamReader::StartElement
        || reader.name() != LUM_EXTERNAL_METRIC_BUNDLE) {
        if (error) {
            *error = QStringLiteral("Unexpected element %1, was expecting %2")
                         .arg(reader.name().toString(), LUM_EXTERNAL_METRIC_BUNDLE);
        }
        return false;
    }
    const QXmlStreamAttributes attributes = reader.attributes();
    // The reference points into the text held by the local attributes, which must therefore
    // outlive it.
    const QStringRef found = attributes.value(BUNDLE_NAME);
    if (found != bundleName) {
        // All values go into one arg call, so a "%2" inside the found name is not itself replaced.
        if (error) {
            *error = QStringLiteral("Unexpected bundle_name '%1' for element %2, was expecting %3")
                         .arg(found.toString(), LUM_EXTERNAL_METRIC_BUNDLE, bundleName);
        }
        return false;
    }
    header.numMerged = attributes.value(NUM_MERGED).toULongLong();
    // A missing rank becomes 0 here, not the -1 that a fresh Header starts with.
    header.lowestRank = attributes.value(LOWEST_RANK).toInt();
    // Taken as announced; nothing here compares it with the entries that follow.
    header.numEntries = attributes.value(NUM_ENTRIES).toInt();
    return true;
}

void writeEntryStart(QXmlStreamWriter &writer, const QString &type, const QString &name)
{
    writer.writeStartElement(LUM_EXTERNAL_METRIC_BUNDLE_ENTRY);
    writer.writeAttribute(TYPE, type);
    writer.writeAttribute(NAME, name);
}

// The error pointer may be null, but name is written unchecked on success and must point to a
// string. A missing name attribute still succeeds and gives an empty name.
bool readEntryStart(QXmlStreamReader &reader, const QString &type, const char *entryKind,
                    QString *name, QString *error)
{
    if (reader.tokenType() != QXmlStreamReader::StartElement
        || reader.name() != LUM_EXTERNAL_METRIC_BUNDLE_ENTRY) {
        if (error) {
            *error = QStringLiteral("Unexpected element %1 in %2, was expecting %3")
                         .arg(reader.name().toString(), QLatin1String(entryKind),
                              LUM_EXTERNAL_METRIC_BUNDLE_ENTRY);
        }
        return false;
    }
    const QXmlStreamAttributes attributes = reader.attributes();
    const QStringRef found = attributes.value(TYPE);
    if (found != type) {
        if (error) {
            *error = QStringLiteral("Unexpected type '%1' for element %2 in %3, was expecting %4")
                         .arg(found.toString(), LUM_EXTERNAL_METRIC_BUNDLE_ENTRY,
                              QLatin1String(entryKind), type);
        }
        return false;
    }
    *name = attributes.value(NAME).toString();
    return true;
}

int zeroCount(quint64 numMerged)
{
    // Compared as quint64, before narrowing: 4 stays 4, while 3000000000 gives 2147483647.
    return numMerged > quint64(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max()
                                                                : int(numMerged);
}

} // namespace MetricBundleFrame
