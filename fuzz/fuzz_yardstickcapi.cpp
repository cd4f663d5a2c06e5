// The report library's C interface as an outside program drives it: a
// report made from the program's definition text, its values and advice
// set, and the report's data written as JSON.
//
// Every call answers with a code; a refusal leaves the report in error with
// a message, and a report in error refuses everything after. Accepted advice
// is a snippet that validates. A filled report that writes its JSON writes a
// document that reads back to the report's own values, and its text output
// is either written, and not empty, or refused with a message.
//
// Input: the definition text, then a line "%%" and one call a line:
//   double <metric> <number>     int <metric> <number>     string <metric> <text>
//   dominant <metric>            overview <advice>
//   entry <entry id> <advice>    section <subsection id> <advice>

#include "fuzzsupport.h"

#include "report/model/pmetric.h"
#include "report/render/capi/yardstick.h"
#include "report/render/htmlsnippet.h"
#include "report/render/yardstick.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QList>

#include <cstdlib>

namespace {

struct Call
{
    QByteArray name;
    QByteArray first;
    QByteArray rest;
};

QList<Call> calls(const QByteArray &text)
{
    QList<Call> list;
    for (const QByteArray &line : text.split('\n')) {
        Call call;
        const int space = line.indexOf(' ');
        call.name = line.left(space);
        if (space < 0) {
            list.append(call);
            continue;
        }
        const QByteArray after = line.mid(space + 1);
        const int second = after.indexOf(' ');
        call.first = second < 0 ? after : after.left(second);
        call.rest = second < 0 ? QByteArray() : after.mid(second + 1);
        list.append(call);
    }
    return list;
}

// The one advice text a call hands over, if it is an advice call.
const QByteArray *adviceOf(const Call &call)
{
    if (call.name == "overview")
        return &call.first;
    if (call.name == "entry" || call.name == "section")
        return &call.rest;
    return nullptr;
}

int apply(yardstick *report, const Call &call)
{
    const char *first = call.first.constData();
    if (call.name == "double")
        return yardstick_set_value_double(report, first, call.rest.toDouble());
    if (call.name == "int")
        return yardstick_set_value_int(report, first, call.rest.toInt());
    if (call.name == "string")
        return yardstick_set_value_string(report, first, call.rest.constData());
    if (call.name == "dominant")
        return yardstick_set_dominant_metric(report, first);
    if (call.name == "overview")
        return yardstick_set_dominant_metric_advice(report, first);
    if (call.name == "entry")
        return yardstick_set_summary_entry_advice(report, first, call.rest.constData());
    if (call.name == "section")
        return yardstick_set_section_advice(report, first, call.rest.constData());
    return -1;
}

QString jsonText(const QJsonValue &value)
{
    return QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("v"), value}}).toJson());
}

// Values the calls left unset take their type's default, as a program's
// report does before it is written; the dominant metric is the report's
// choice.
void fill(yardstick &report)
{
    using Mode = yardstick::SetMetricValueMode;
    const gauge::PMetricValues values = report.metricValues();
    for (const gauge::PMetricDefinition &definition : values.getDefinitions()) {
        if (values.hasMetricValue(definition.id) || definition.id.startsWith(QLatin1String("overview.bound1.")))
            continue;
        QVariant value = definition.type.defaultValue();
        if (definition.id == QLatin1String("applicationDetails.processes.plain")
            || definition.id == QLatin1String("applicationDetails.nodes.plain"))
            value = 1;
        report.setMetricValue(definition.id, value, Mode::RejectIfUndefined);
    }
}

void checkJson(yardstick &report, const QString &shown)
{
    char *out = nullptr;
    const int code = report.generateAndWrite(&out, YardstickJson);
    if (code != YardstickSuccess) {
        fuzz::check(!out, "a failed rendering hands out no buffer", shown);
        fuzz::check(report.hasErrorMessage(), "a failed rendering says why", shown);
        return;
    }
    fuzz::check(out, "a rendering hands out its buffer", shown);
    const QString json = QString::fromUtf8(out);
    std::free(out);
    gauge::PMetricValues read;
    QString error;
    fuzz::check(read.fromJson(json, &error), "the report's JSON reads back", shown,
                json.left(4000) + QLatin1Char('\n') + error);
    const gauge::PMetricValues own = report.metricValues();
    for (const gauge::PMetricDefinition &definition : own.getDefinitions()) {
        fuzz::check(read.hasMetricValue(definition.id), "every value of the report reads back",
                    definition.id, json.left(4000));
        const QString expected = jsonText(gauge::PMetricValue(own.get(definition.id)).toJson(definition));
        const QString got = jsonText(gauge::PMetricValue(read.get(definition.id)).toJson(definition));
        fuzz::check(expected == got, "a value of the report reads back as it was", expected, got);
    }
}

void checkText(yardstick &report, const QString &shown)
{
    if (report.hasErrorMessage())
        return;
    QByteArray text;
    if (report.generateAndWrite(text, YardstickText) == YardstickSuccess)
        fuzz::check(!text.trimmed().isEmpty(), "a written text output is not empty", shown);
    else
        fuzz::check(report.hasErrorMessage(), "a refused text output says why", shown);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), int(size));
    const int split = input.indexOf("\n%%\n");
    // The texts end at a zero byte, as a C caller's do.
    const QByteArray definition = (split < 0 ? input : input.left(split)).split('\0').first();
    const QList<Call> list
        = split < 0 ? QList<Call>() : calls(input.mid(split + 4).split('\0').first());

    yardstick *report = yardstick_create(definition.constData());
    fuzz::check(report, "a report is made from any text");
    if (yardstick_has_error(report)) {
        fuzz::check(yardstick_error_message(report), "a report in error says why",
                    QString::fromUtf8(definition));
        yardstick_free(report);
        return 0;
    }
    const QString shown = QString::fromUtf8(input.left(4000));
    for (const Call &call : list) {
        const int code = apply(report, call);
        if (code < 0)
            continue;
        if (code == YardstickSuccess) {
            if (const QByteArray *advice = adviceOf(call))
                fuzz::check(gauge::validateHtmlSnippet(QString::fromUtf8(*advice),
                                                       gauge::HtmlToTextOptions()),
                            "accepted advice validates", shown);
            continue;
        }
        fuzz::check(yardstick_has_error(report) && yardstick_error_message(report),
                    "a refusal leaves the report in error with a message", shown);
        fuzz::check(yardstick_set_dominant_metric(report, "") == YardstickAlreadyInError,
                    "a report in error refuses the next call", shown);
        yardstick_free(report);
        return 0;
    }
    fill(*report);
    checkJson(*report, shown);
    checkText(*report, shown);
    yardstick_free(report);
    return 0;
}
