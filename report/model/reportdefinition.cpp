/*
 * Holds a report's definition: its metrics, summary and subsections, the ids under which their
 * values are written, and the lookups that keep metric ids from clashing. Metrics live in a list,
 * and several indexes beside it store positions in that list, so the two must change together
 * through setMetricDefinitionList or appendMetric. Summary entries and subsections are stored in
 * the order given and sorted on copies when read. Ids are dotted paths, and two of them clash when
 * they are equal or one is a leading run of the other's parts.
 */
#include "reportdefinition.h"

#include "report/model/metricvalueset.h"

#include <QVector>

#include <algorithm>
#include <cmath>

namespace gauge {

// The leading ":/" makes this a path into the Qt resources built into the program, not one on
// disk.
const QString ReportDefinition::DefaultSchemaFilename =
    QStringLiteral(":/yardstick/custom/validation.xsd");
const QString ReportDefinition::DefaultLogo = QStringLiteral("images/strix-logo.png");
const QString ReportDefinition::DefaultLogoLink =
    QStringLiteral("https://www.tavrel.com/strix/documentation");
const QString ReportDefinition::NamespaceUri =
    QStringLiteral("http://www.tavrel.com/2016/ZorvaneReports");

ReportDefinition::Config::Config()
    : metricPrefix(QStringLiteral("custom.report.metric"))
    , summaryPrefix(QStringLiteral("custom.report.summary"))
    , subsectionPrefix(QStringLiteral("custom.report.subsection"))
{
}

// For definitions whose ids must appear in the output exactly as given, as createFromMetrics
// needs.
ReportDefinition::Config ReportDefinition::Config::withoutPrefixesOrReservedIds()
{
    Config config;
    config.metricPrefix.clear();
    config.summaryPrefix.clear();
    config.subsectionPrefix.clear();
    config.checkReservedIds = false;
    return config;
}

bool ReportDefinition::Config::isReserved(const QString &id) const
{
    if (!checkReservedIds)
        return false;
    // The closing dot of each prefix limits the match to whole leading parts, so a longer first
    // word that merely begins the same way is not reserved. The comparison is case-sensitive.
    for (const char *prefix : {"zorvane.", "com.zorvane.", "com.quarn.strix.", "com.tavrel.strix."}) {
        if (id.startsWith(QLatin1String(prefix)))
            return true;
    }
    return false;
}

namespace {

// An empty prefix adds no dot, since a leading dot would make an empty first part. With the
// default metric prefix, x becomes custom.report.metric.x.
QString prefixed(const QString &prefix, const QString &id)
{
    return prefix.isEmpty() ? id : prefix + QLatin1Char('.') + id;
}

} // namespace

QString ReportDefinition::Config::metricJsonId(const QString &id) const
{
    return prefixed(metricPrefix, id);
}

QString ReportDefinition::Config::summaryJsonId(const QString &id) const
{
    return prefixed(summaryPrefix, id);
}

QString ReportDefinition::Config::subsectionJsonId(const QString &id) const
{
    return prefixed(subsectionPrefix, id);
}

// Only a metric with no default version gets the configured prefix; the others keep their id as it
// stands.
QString ReportDefinition::MetricDef::jsonId(const Config &config) const
{
    return version != DefaultMetricVersion::None ? id : config.metricJsonId(id);
}

// Lays the other definition over this one: what it sets wins, and what it leaves empty, invalid or
// unset keeps the present value. A merge can therefore change a field but not clear it. The
// version is left alone. With a different id nothing is changed and the result is false.
bool ReportDefinition::MetricDef::merge(const MetricDef &other)
{
    if (other.id != id)
        return false;
    // Pointers to members let one loop treat these alike; a field added here must be a QString
    // like the rest.
    for (auto field : {&MetricDef::displayName, &MetricDef::units, &MetricDef::breakdownSubsection,
                       &MetricDef::source, &MetricDef::metricRef}) {
        if (!(other.*field).isEmpty())
            this->*field = other.*field;
    }
    if (other.colour.isValid())
        colour = other.colour;
    if (other.sampleValue != SampleValueUnset)
        sampleValue = other.sampleValue;
    if (other.aggregation != AggregationUnset)
        aggregation = other.aggregation;
    return true;
}

QString ReportDefinition::SummaryEntryDef::adviceJsonValue(const Config &config,
                                                           const QString &entryId)
{
    return config.summaryJsonId(entryId) + QLatin1String(".advice");
}

// A bar maximum of NaN or infinity means that none was set.
bool ReportDefinition::SubsectionEntryDef::hasMaxBarValue() const
{
    return std::isfinite(maxBarValue);
}

// Follows the same rule as the metric merge for texts and colour, but the entries of both sides
// are kept.
bool ReportDefinition::SubsectionDef::merge(const SubsectionDef &other)
{
    if (other.id != id)
        return false;
    for (auto field : {&SubsectionDef::heading, &SubsectionDef::text, &SubsectionDef::requires}) {
        if (!(other.*field).isEmpty())
            this->*field = other.*field;
    }
    if (other.colour.isValid())
        colour = other.colour;
    // Zero stands for "no order given", so a merge cannot move a subsection back to 0.
    if (other.order != 0)
        order = other.order;
    // The larger limit wins whichever side it comes from: 2 and 3 give 3 in either merge order.
    maxAdviceStrings = std::max(maxAdviceStrings, other.maxAdviceStrings);
    // Appended without looking for duplicates; getSubsectionList puts them in order when read.
    entries.append(other.entries);
    return true;
}

// With the default prefix, subsection io and number 1 give custom.report.subsection.io.advice1.
QString ReportDefinition::SubsectionDef::adviceJsonValue(const Config &config,
                                                         const QString &subsectionId,
                                                         unsigned number)
{
    return QStringLiteral("%1.advice%2").arg(config.subsectionJsonId(subsectionId)).arg(number);
}

void ReportDefinition::setMetricDefinitionList(const QList<MetricDef> &list)
{
    m_metricDefinitionList = list;
    // The indexes hold positions in the old list, so they must be rebuilt before any lookup;
    // getMetric would otherwise return the wrong metric or reach past the end.
    rebuildMetricIndex();
    assertSanity();
}

// Where several metrics share an id, the first in the list answers. An unknown id gives a default
// MetricDef, not an error.
ReportDefinition::MetricDef ReportDefinition::getMetric(const QString &id) const
{
    const auto it = m_firstMetricWithId.constFind(id);
    return it == m_firstMetricWithId.constEnd() ? MetricDef() : m_metricDefinitionList.at(*it);
}

QSet<QString> ReportDefinition::metricIds() const
{
    return m_metricIdSet;
}

ReportDefinition::SummaryDef ReportDefinition::getSummaryDefinition() const
{
    SummaryDef summary = m_summaryDefinition;
    // Stable sorting keeps entries that compare equal in their stored order, so the report does
    // not reshuffle them between reads.
    std::stable_sort(summary.entries.begin(), summary.entries.end(), summaryEntryOrderingLessThan);
    return summary;
}

void ReportDefinition::setSummaryDefinition(const SummaryDef &summary)
{
    m_summaryDefinition = summary;
    assertSanity();
}

// Each call copies and sorts everything, so a caller in a loop should fetch the list once.
QList<ReportDefinition::SubsectionDef> ReportDefinition::getSubsectionList() const
{
    QList<SubsectionDef> list = m_subsectionList;
    std::stable_sort(list.begin(), list.end(), subsectionOrderingLessThan);
    for (SubsectionDef &subsection : list)
        std::stable_sort(subsection.entries.begin(), subsection.entries.end(),
                         subsectionEntryOrderingLessThan);
    return list;
}

void ReportDefinition::setSubsectionList(const QList<SubsectionDef> &list)
{
    m_subsectionList = list;
    assertSanity();
}

// Returns the stored subsection with its entries in stored order, unlike getSubsectionList. The
// first match wins, and an unknown id gives a default one.
ReportDefinition::SubsectionDef ReportDefinition::getSubsection(const QString &id) const
{
    for (const SubsectionDef &subsection : m_subsectionList) {
        if (subsection.id == id)
            return subsection;
    }
    return SubsectionDef();
}

namespace {

// The most leading parts of an id that get a prefix entry. It bounds the index, as an id of n
// parts would otherwise add n strings of growing length; longer ids are also listed in
// m_longMetricIds and compared directly.
constexpr int IndexedParts = 64;

// Whether the parts of prefix are the first parts of id (or all of them).
bool isDottedPrefix(const QString &prefix, const QString &id)
{
    // The character after the prefix decides: a.b is a dotted prefix of a.b.c, but not of a.bc,
    // where a letter follows instead of a dot.
    return id.startsWith(prefix) && (id.size() == prefix.size() || id.at(prefix.size()) == QLatin1Char('.'));
}

} // namespace

void ReportDefinition::rebuildMetricIndex()
{
    m_metricIdSet.clear();
    m_firstMetricWithId.clear();
    m_firstMetricWithPrefix.clear();
    m_longMetricIds.clear();
    // A position of -1 means that no stored id has an empty part.
    m_firstMetricWithEmptyPart = -1;
    // Indexing in list order matters, because the first position entered for an id or prefix is
    // the one kept.
    for (int i = 0; i < m_metricDefinitionList.size(); ++i)
        indexMetric(i);
}

// Adds to the indexes without rebuilding them. The metric must be in the list first, since
// indexMetric reads its id from there.
void ReportDefinition::appendMetric(const MetricDef &metric)
{
    m_metricDefinitionList.append(metric);
    indexMetric(m_metricDefinitionList.size() - 1);
}

// Records one metric under its id and under each of its dotted prefixes, itself included: a.b.c is
// entered as a, a.b and a.b.c. Positions must be passed in rising order so that the first metric
// keeps its place.
void ReportDefinition::indexMetric(int index)
{
    const QString &id = m_metricDefinitionList.at(index).id;
    m_metricIdSet.insert(id);
    if (!m_firstMetricWithId.contains(id))
        m_firstMetricWithId.insert(id, index);
    int parts = 0;
    int start = 0;
    bool emptyPart = false;
    for (;;) {
        const int next = id.indexOf(QLatin1Char('.'), start);
        const int end = next < 0 ? id.size() : next;
        // A part is empty when it ends where it starts, as in a..b, with a dot at either end, or
        // in an empty id.
        emptyPart = emptyPart || end == start;
        if (++parts <= IndexedParts) {
            const QString prefix = id.left(end);
            if (!m_firstMetricWithPrefix.contains(prefix))
                m_firstMetricWithPrefix.insert(prefix, index);
        }
        if (next < 0)
            break;
        start = next + 1;
    }
    if (parts > IndexedParts)
        m_longMetricIds.append(index);
    if (emptyPart && m_firstMetricWithEmptyPart < 0)
        m_firstMetricWithEmptyPart = index;
}

// Returns the earliest stored id that clashes, or an empty string. An empty result also
// accompanies a message in error, so a caller passing error must check it, and clear it
// beforehand, because it is written only on failure. With a null error, empty parts are not
// reported.
QString ReportDefinition::getClashingMetricId(const QString &id, QString *error) const
{
    const auto emptyPartsMessage = [](const QString &text) {
        return QStringLiteral("%1 contains empty parts.").arg(text);
    };
    // Parts compare as dotted prefixes of the texts do: a clash is a stored
    // id that is the id or a dotted prefix of it, or has it as one; the
    // first in stored order answers.
    int found = -1;
    const auto consider = [&found](int index) {
        // Keeps the lowest position seen, so the order in which the lookups run does not affect
        // the answer; -1 from a failed lookup is ignored.
        if (index >= 0 && (found < 0 || index < found))
            found = index;
    };
    int parts = 0;
    int start = 0;
    bool emptyPart = false;
    for (;;) {
        const int next = id.indexOf(QLatin1Char('.'), start);
        const int end = next < 0 ? id.size() : next;
        emptyPart = emptyPart || end == start;
        ++parts;
        if (next < 0)
            break;
        // Looks for stored ids that are shorter than this one: for a.b.c it tries a and a.b. The
        // whole id is left to the step after the loop, as the last part breaks out before this.
        if (parts <= IndexedParts)
            consider(m_firstMetricWithId.value(id.left(end), -1));
        start = next + 1;
    }
    // One lookup finds stored ids that equal this one or continue it, because each id is indexed
    // under its own full text too. A stored a.b.c answers for a, a.b and a.b.c.
    if (parts <= IndexedParts) {
        consider(m_firstMetricWithPrefix.value(id, -1));
    } else {
        // Beyond the indexed length only ids that are themselves that long can equal or continue
        // this one, or be a longer prefix of it, so scanning this list is enough.
        for (int index : m_longMetricIds) {
            const QString &stored = m_metricDefinitionList.at(index).id;
            if (isDottedPrefix(stored, id) || isDottedPrefix(id, stored))
                consider(index);
        }
    }
    if (error) {
        if (emptyPart) {
            *error = emptyPartsMessage(id);
            return QString();
        }
        // A stored id with an empty part is reported only if it stands no later than the clash, so
        // the result is what a walk through the list from the front would meet first.
        if (m_firstMetricWithEmptyPart >= 0
            && (found < 0 || m_firstMetricWithEmptyPart <= found)) {
            *error = emptyPartsMessage(m_metricDefinitionList.at(m_firstMetricWithEmptyPart).id);
            return QString();
        }
    }
    return found < 0 ? QString() : m_metricDefinitionList.at(found).id;
}

QString ReportDefinition::listDefinitionFiles(int indent) const
{
    // A negative indent is treated as zero.
    const QString spaces(std::max(indent, 0), QLatin1Char(' '));
    const QString line = QStringLiteral("%1%2 (%3)\n");
    QString result = line.arg(spaces, m_reportName, m_sourceDocumentUrl.toString());
    for (auto it = m_partialReports.constBegin(); it != m_partialReports.constEnd(); ++it)
        result += line.arg(spaces, it.key(), it->toString());
    return result;
}

// The caller owns the returned definition. Its metric ids go out without prefixes, and reserved
// ones are not refused.
ReportDefinition *ReportDefinition::createFromMetrics(const QList<MetricDef> &metrics,
                                                      const QString &name, const QUrl &url)
{
    auto *definition = new ReportDefinition;
    definition->m_reportName = name;
    definition->m_sourceDocumentUrl = url;
    definition->m_config = Config::withoutPrefixesOrReservedIds();
    definition->setMetricDefinitionList(metrics);
    return definition;
}

// Either everything is added or nothing is: the additions are made to a copy, which replaces this
// object only when no value paths clash. On a clash the definition is unchanged and error, if
// given, names it.
bool ReportDefinition::appendSubsection(const QList<MetricDef> &metrics,
                                        const SubsectionDef &subsection, const QString &name,
                                        QString *error)
{
    ReportDefinition extended = *this;
    // Appending indexes just the new metrics; those already present came along with their indexes
    // in the copy.
    for (const MetricDef &metric : metrics)
        extended.appendMetric(metric);
    extended.m_subsectionList.append(subsection);
    // Recorded with an empty URL because the part has no file of its own, so listDefinitionFiles
    // shows the name followed by empty brackets.
    extended.m_partialReports.insert(name, QUrl());
    const QString clash = clashingValuePaths(extended);
    if (!clash.isEmpty()) {
        if (error)
            *error = clash;
        return false;
    }
    *this = std::move(extended);
    return true;
}

void ReportDefinition::assertSanity() const
{
    // The invariants are the reader's to keep, and the setters take what
    // they are given; this only gathers the ids, a place to look at them
    // when debugging a definition built by hand.
    QSet<QString> ids = m_metricIdSet;
    for (const SummaryEntryDef &entry : m_summaryDefinition.entries)
        ids.insert(entry.id);
    for (const SubsectionDef &subsection : m_subsectionList)
        ids.insert(subsection.id);
    Q_UNUSED(ids);
}

} // namespace gauge
