// The values of a summary report as JSON: the report data a profile's
// report writes ("metricData" beside "data"), which is read back to make the
// report again. The input is read with the definitions it carries, and
// against the definitions of a small report that ignore its own.
//
// A document that reads is written again, as the report writes it, and
// that text reads back to the same definitions and values: written once
// more, it is the same text.
//
// Input: a JSON document as UTF-8.

#include "fuzzsupport.h"

#include "report/model/metricvalueset.h"
#include "report/model/pmetric.h"
#include "report/model/reportdefinition.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

namespace {

using gauge::PMetricValues;

const QByteArray Definition
    = "<report xmlns=\"http://www.tavrel.com/2016/ZorvaneReports\" name=\"Values\">"
      "<reportMetrics><reportMetric id=\"run.name\" displayName=\"Name\" type=\"string\"/>"
      "<reportMetric id=\"run.ok\" displayName=\"OK\" type=\"boolean\"/>"
      "<reportMetric id=\"run.count\" displayName=\"Count\" type=\"integer\"/>"
      "<reportMetric id=\"run.time\" displayName=\"Time\" units=\"s\" zorvaneMetricVersion=\"3\"/>"
      "</reportMetrics><summary><heading>H</heading><entry id=\"run\" reportMetric=\"run.time\"/>"
      "</summary><subsections><subsection id=\"s\" heading=\"S\" maxAdviceStrings=\"2\">"
      "<entry reportMetric=\"run.count\"/></subsection></subsections></report>";

const QList<gauge::PMetricDefinition> &fixedDefinitions()
{
    static const QList<gauge::PMetricDefinition> definitions = [] {
        QString error;
        const std::unique_ptr<gauge::ReportDefinition> report(gauge::ReportDefinition::createFromXml(
            Definition, QUrl(), gauge::ReportDefinition::DefaultSchemaFilename, &error,
            gauge::ReportDefinition::ValidationErrorMode(0),
            gauge::ReportDefinition::Config::withoutPrefixesOrReservedIds()));
        fuzz::check(bool(report), "the fixed report reads", error);
        return gauge::createMetricValues(*report);
    }();
    return definitions;
}

QString written(const PMetricValues &values)
{
    const QJsonObject root{{QStringLiteral("metricData"), values.toJsonDefinitions()},
                           {QStringLiteral("data"), values.toJsonValues()}};
    return QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Compact));
}

// What the written form cannot carry, by its own rules: a null at the top
// of the values object is left out, and the document's version is written
// only as the value of a metric of that name, so that without one the
// versioned metrics read back as missing.
bool writtenFormHolds(const PMetricValues &values)
{
    const QJsonObject data = values.toJsonValues();
    bool versioned = false;
    for (const gauge::PMetricDefinition &definition : values.getDefinitions()) {
        if (!definition.valuePath.contains(QLatin1Char('.')) && !data.contains(definition.valuePath))
            return false;
        versioned = versioned || definition.version != 0;
    }
    return !versioned || data.value(QStringLiteral("version")).isDouble();
}

void checkRoundTrip(const PMetricValues &values, const QString &input)
{
    if (!writtenFormHolds(values))
        return;
    const QString first = written(values);
    PMetricValues again;
    QString error;
    fuzz::check(again.fromJson(first, &error), "written values read back", input,
                first + QLatin1Char('\n') + error);
    const QString second = written(again);
    fuzz::check(second == first, "values read back write the same text", first, second);
}

} // namespace

// Qt's JSON parser loses the object of a member that a later member of the
// same name replaces ({"a": {}, "a": 1}); the leak is the library's, not
// the reader's, which takes the document as Qt gives it. Qt is built without
// frame pointers, so only the slow unwinding of allocations reaches the
// parser's frame that the suppression names.
extern "C" __attribute__((used, visibility("default"))) const char *__lsan_default_suppressions()
{
    return "leak:QJsonDocument::fromJson\n";
}

extern "C" __attribute__((used, visibility("default"))) const char *__asan_default_options()
{
    return "fast_unwind_on_malloc=0";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));

    // With the definitions the document carries.
    PMetricValues carried;
    QString error;
    if (carried.fromJson(text, &error))
        checkRoundTrip(carried, text);

    // Against definitions of its own, whatever the document says.
    PMetricValues fixed;
    fixed.setMetricDefinitions(fixedDefinitions());
    error.clear();
    if (fixed.fromJson(text, &error))
        checkRoundTrip(fixed, text);
    return 0;
}
