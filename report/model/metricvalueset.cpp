/*
 * Walks a report definition once through visitMetricValues, which hands each value definition to a
 * callback together with the Owner it belongs to. createMetricValues keeps the definitions in
 * visiting order, while clashingValuePaths keeps path and owner, sorts by path and compares
 * neighbours. Because both use the same walk, a value added there is both created and checked. No
 * state outlives a call.
 */
#include "metricvalueset.h"

#include "report/model/defaultmetrics.h"

#include <QObject>

#include <algorithm>
#include <vector>

namespace gauge {

namespace {

// The value path is the JSON id, so the id made under this configuration decides where the value
// sits in the data. The version is narrowed to 8 bits, so 256 would become 0.
PMetricDefinition definitionOf(const ReportDefinition::MetricDef &metric,
                               const ReportDefinition::Config &config)
{
    PMetricDefinition definition(metric.jsonId(config));
    definition.valuePath = definition.id;
    definition.type = metric.type;
    definition.units = metric.units;
    definition.displayName = metric.displayName;
    definition.version = quint8(metric.version);
    return definition;
}

PMetricDefinition adviceOf(const QString &id, const QString &displayName)
{
    PMetricDefinition definition(id);
    definition.valuePath = id;
    definition.type = PMetricType::String;
    definition.displayName = displayName;
    // A report may lack advice, so its absence must not count as a missing value.
    definition.optional = true;
    return definition;
}

// What a value of the report belongs to, named in a message only.
struct Owner
{
    enum Kind { Metric, EntryAdvice, SubsectionAdvice } kind;
    QString id;
    // Stays 0 for metrics and entry advice, so that equality then depends on kind and id alone.
    int number = 0;

    // clashingValuePaths uses this to tell one thing met twice from two things that share a path.
    bool operator==(const Owner &other) const
    {
        return kind == other.kind && id == other.id && number == other.number;
    }
    QString text() const
    {
        switch (kind) {
        case EntryAdvice:
            return QObject::tr("the advice of summary entry \"%1\"").arg(id);
        case SubsectionAdvice:
            return QObject::tr("advice %1 of subsection \"%2\"").arg(number).arg(id);
        // Leaves the switch for the return below it, so every path through the function returns a
        // text.
        case Metric:
            break;
        }
        return QObject::tr("metric \"%1\"").arg(id);
    }
};

// Every value definition of the report with what it belongs to: the same
// walk builds the value set and checks its paths.
template<typename Visit>
void visitMetricValues(const ReportDefinition &definition, Visit visit)
{
    // Taken once, so that all JSON ids of a walk are made under the same configuration.
    const ReportDefinition::Config config = definition.config();
    for (const ReportDefinition::MetricDef &metric : definition.getMetricDefinitionList())
        visit(definitionOf(metric, config), Owner{Owner::Metric, metric.id});
    for (const ReportDefinition::SummaryEntryDef &entry : definition.getSummaryDefinition().entries)
        visit(adviceOf(entry.adviceJsonValue(config), QObject::tr("Advice")),
              Owner{Owner::EntryAdvice, entry.id});
    for (const ReportDefinition::SubsectionDef &subsection : definition.getSubsectionList()) {
        // Advice is numbered from 1, in the path as in the displayed name; a count of 0 visits
        // nothing.
        for (int n = 1; n <= subsection.adviceCount(); ++n)
            visit(adviceOf(subsection.adviceJsonValue(config, unsigned(n)),
                           QObject::tr("Advice %1").arg(n)),
                  Owner{Owner::SubsectionAdvice, subsection.id, n});
    }
    const DefaultMetricVersion::Enum version = DefaultMetrics::getCurrentVersion();
    for (const auto &builtIns : {DefaultMetrics::getInternalMetrics(version),
                                 DefaultMetrics::getRequiredApplicationDetailsMetrics(version),
                                 DefaultMetrics::getOptionalApplicationDetailsMetrics(version)}) {
        for (const ReportDefinition::MetricDef &metric : builtIns)
            visit(definitionOf(metric, config), Owner{Owner::Metric, metric.id});
    }
}

// Orders paths so that a dotted prefix comes right before what extends it:
// "." sorts below every other character.
bool pathLess(const QString &a, const QString &b)
{
    // Only the shared length is compared by character; beyond it the lengths decide.
    const int common = std::min(a.size(), b.size());
    for (int i = 0; i < common; ++i) {
        const QChar x = a.at(i);
        const QChar y = b.at(i);
        if (x == y)
            continue;
        // Plain character order would put "e-x" between "e" and "e.advice", since "-" is below
        // ".", and the neighbour check would miss that clash.
        if (x == QLatin1Char('.'))
            return true;
        if (y == QLatin1Char('.'))
            return false;
        return x < y;
    }
    // One path begins the other, so "e" comes before "e.advice". Equal paths give false, as the
    // sort requires.
    return a.size() < b.size();
}

} // namespace

// Duplicates stay in the list: a metric that is also built in appears twice. Clashes are not
// looked for here.
QList<PMetricDefinition> createMetricValues(const ReportDefinition &definition)
{
    QList<PMetricDefinition> list;
    visitMetricValues(definition,
                      [&](const PMetricDefinition &value, const Owner &) { list.append(value); });
    return list;
}

// Reports the first clash in path order only; further ones show up once that is resolved.
QString clashingValuePaths(const ReportDefinition &definition)
{
    struct Value
    {
        QString path;
        Owner owner;
    };
    std::vector<Value> values;
    visitMetricValues(definition, [&](const PMetricDefinition &value, const Owner &owner) {
        values.push_back({value.valuePath, owner});
    });
    // Stability keeps equal paths in visiting order, so the message names the definition's own
    // metric before a built-in one.
    std::stable_sort(values.begin(), values.end(),
                     [](const Value &a, const Value &b) { return pathLess(a.path, b.path); });
    // In this order a path that another extends is followed by such a one,
    // or by an equal path, before anything else.
    for (size_t i = 1; i < values.size(); ++i) {
        const Value &first = values[i - 1];
        const Value &second = values[i];
        if (first.path == second.path) {
            // One metric named twice, by the file and among the built-in
            // ones, is one value.
            if (!(first.owner == second.owner))
                return QObject::tr("The values of %1 and %2 would both be at \"%3\" in the report data; "
                                   "one of them would be lost")
                    .arg(first.owner.text(), second.owner.text(), first.path);
            // The second of two equal entries is still compared with the next one, so "e", "e",
            // "e.advice" is caught at the last pair.
            continue;
        }
        // The length test comes first because it keeps the index in range. For "e" and "e.advice"
        // the character at 1 is a dot, a clash; for "e" and "energy" it is "n", none.
        if (second.path.size() > first.path.size() && second.path.at(first.path.size()) == QLatin1Char('.')
            && second.path.startsWith(first.path))
            return QObject::tr("The value of %1 at \"%2\" would hide the value of %3 at \"%4\" in the "
                               "report data: a value cannot also hold other values")
                .arg(first.owner.text(), first.path, second.owner.text(), second.path);
    }
    return QString();
}

} // namespace gauge
