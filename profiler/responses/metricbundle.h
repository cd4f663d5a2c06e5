#pragma once

#include <QString>
#include <QtGlobal>

class QXmlStreamReader;
class QXmlStreamWriter;

// Element and type names of the generic metric bundle, in which the MPI call
// statistics, the self-profile points and the position metric tables travel
// and are stored.
inline const QString LUM_EXTERNAL_METRIC_BUNDLE = QStringLiteral("metric_bundle");
inline const QString LUM_EXTERNAL_METRIC_BUNDLE_ENTRY = QStringLiteral("metric_bundle_entry");
inline const QString LUM_MPI_CALL_METRICS = QStringLiteral("mpi_call_metrics");
inline const QString LUM_MPI_CALL_METRIC = QStringLiteral("mpi_call_metric");
inline const QString LUM_SCALAR_METRIC_HISTOGRAM = QStringLiteral("metric_histogram");
inline const QString LUM_SELF_PROFILE_POINTS = QStringLiteral("self_profile_points");
inline const QString LUM_SELF_PROFILE_POINT = QStringLiteral("self_profile_point");

// The frame of a bundle:
//   <metric_bundle bundle_name="kind" num_merged="u64" lowest_rank="int"
//                  num_entries="int">
//     <metric_bundle_entry type="entry kind" name="...">content</metric_bundle_entry>...
//   </metric_bundle>
// Numbers are decimal; missing or malformed ones read as 0.
namespace MetricBundleFrame {

struct Header
{
    quint64 numMerged = 0;
    int lowestRank = -1;
    int numEntries = 0;
};

// Opens the bundle element; the caller writes the entries and closes it.
void writeStart(QXmlStreamWriter &writer, const QString &bundleName, const Header &header);
// Checks that the reader stands on a bundle of that kind and takes its
// counters; false with the frame's message otherwise.
bool readStart(QXmlStreamReader &reader, const QString &bundleName, Header &header, QString *error);

// Opens an entry element of the given type.
void writeEntryStart(QXmlStreamWriter &writer, const QString &type, const QString &name);
// Checks that the reader stands on an entry of that type, the messages
// naming what kind of entry it is ("MPI call metric"); the entry's name on
// success.
bool readEntryStart(QXmlStreamReader &reader, const QString &type, const char *entryKind,
                    QString *name, QString *error);

// The count of ranks that the zero entries of a merge stand for: the merged
// count as an int, held at the int range rather than wrapping negative.
int zeroCount(quint64 numMerged);

} // namespace MetricBundleFrame
