/*
 * Turns a report definition into the JSON that report templates consume: branding logos, the
 * summary table, the subsections and a colour table. The builders share no state and link up
 * through names, since a colorName written in a summary row or subsection entry is looked up as a
 * key in the result of createColoursData, so both sides must derive it in the same way. Texts with
 * placeholders are expanded here, while advice is left as a template string naming the value to
 * fill in later. Failures travel through an optional error string, which each builder that takes
 * one clears on entry; non-empty text afterwards means the result must not be used.
 */
#include "yardstickdata.h"

#include "report/model/defaultmetrics.h"
#include "report/render/placeholders.h"
#include "report/render/reportresources.h"

#include <QDebug>
#include <QFile>

namespace gauge::json {

namespace {

// The maker's image shown under a logo of the user's own.
const char poweredByImage[] = "https://www.tavrel.example/images/powered-by-yardsticks.png";

// Lets a builder test error->isEmpty() without checking for null: a null pointer is replaced by
// the caller's own local string, which must live as long as the returned pointer is used. Clearing
// also drops text left by an earlier call, which would otherwise look like a failure of this one.
QString *orLocal(QString *error, QString &local)
{
    QString *target = error ? error : &local;
    target->clear();
    return target;
}

// Wraps an id in three braces, so "abc" becomes "{{{abc}}}". In Mustache-style templates that form
// inserts the value without HTML escaping, which lets advice carry markup.
QString templateOf(const QString &jsonId)
{
    return QStringLiteral("{{{%1}}}").arg(jsonId);
}

// "visible" or "hidden", a path in the root object.
void setVisibility(QJsonObject &object, const QString &requires)
{
    // No condition means neither key is written. Otherwise "abc" gives visible = "data.abc", and
    // "!abc" gives hidden = "data.abc" with the exclamation mark removed, so an object gets at
    // most one of the two.
    if (requires.isEmpty())
        return;
    if (requires.startsWith(QLatin1Char('!')))
        object.insert(QStringLiteral("hidden"), QStringLiteral("data.") + requires.mid(1));
    else
        object.insert(QStringLiteral("visible"), QStringLiteral("data.") + requires);
}

} // namespace

ReportDefinition::MetricDef findMetricDefinition(const QList<ReportDefinition::MetricDef> &metrics,
                                                 const QString &id)
{
    for (const ReportDefinition::MetricDef &metric : metrics) {
        if (metric.id == id)
            return metric;
    }
    qDebug().noquote() << "No metric with the ID" << ('"' + id + '"') << "was found";
    ReportDefinition::MetricDef unknown;
    unknown.id = QStringLiteral("Unknown Metric ID: %1").arg(id);
    unknown.displayName = unknown.id;
    unknown.units = QStringLiteral("%");
    return unknown;
}

// Returns an empty string when the file can't be opened; callers then leave out altData rather
// than store a broken URI.
QString convertPngFileToBase64DataUri(const QString &path)
{
    // The callers pass ":/" paths, which Qt resolves among registered resources, so registration
    // has to come before the open.
    zorvane::registerReportResources();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("Error: %s not found.", qUtf8Printable(path));
        return QString();
    }
    return QStringLiteral("data:image/png;base64,")
        + QString::fromLatin1(file.readAll().toBase64());
}

// Yields one logo for the default branding and two for a custom one: the user's image at height
// 150, then the powered-by image at height 30. Embedded altData is added just to the images that
// ship as resources, so a custom logo has none.
QJsonObject createBrandingData(const ReportDefinition &definition)
{
    const QString logo = definition.reportLogo();
    const bool isDefault = logo == ReportDefinition::DefaultLogo;
    QJsonObject first {{QStringLiteral("image"), logo}, {QStringLiteral("height"), 150}};
    if (!definition.reportLogoLink().isEmpty())
        first.insert(QStringLiteral("link"), definition.reportLogoLink());
    if (isDefault) {
        const QString data
            = convertPngFileToBase64DataUri(QStringLiteral(":/yardstick/custom/logo-embed.png"));
        if (!data.isEmpty())
            first.insert(QStringLiteral("altData"), data);
    }
    QJsonArray logos {first};
    if (!isDefault) {
        QJsonObject second {{QStringLiteral("image"), QString::fromLatin1(poweredByImage)},
                            {QStringLiteral("height"), 30},
                            {QStringLiteral("link"), ReportDefinition::DefaultLogoLink}};
        const QString data = convertPngFileToBase64DataUri(
            QStringLiteral(":/yardstick/custom/powered-by-yardsticks.png"));
        if (!data.isEmpty())
            second.insert(QStringLiteral("altData"), data);
        logos.append(second);
    }
    return QJsonObject {{QStringLiteral("logos"), logos}};
}

QJsonArray subsectionAdviceTemplates(const ReportDefinition::Config &config,
                                     const ReportDefinition::SubsectionDef &subsection)
{
    QJsonArray templates;
    // Advice numbers start at 1, so a count of 3 asks for numbers 1, 2 and 3; a count of 0 gives
    // an empty array.
    for (int n = 1; n <= subsection.adviceCount(); ++n)
        templates.append(templateOf(subsection.adviceJsonValue(config, unsigned(n))));
    return templates;
}

// Returns an empty object as soon as a text fails to expand, with the reason in error. Errors from
// rows and the footer get a suffix saying where they arose; one from the heading is passed on as
// it is.
QJsonObject createSummaryData(const ReportDefinition &definition, QString *error)
{
    QString local;
    error = orLocal(error, local);
    const ReportDefinition::SummaryDef summary = definition.getSummaryDefinition();
    const ReportDefinition::Config config = definition.config();
    const QList<ReportDefinition::MetricDef> metrics = definition.getMetricDefinitionList();

    QJsonObject object;
    object.insert(QStringLiteral("headingHtmlTemplate"),
                  replacePlaceholders(definition, summary.heading, error));
    if (!error->isEmpty())
        return QJsonObject();

    QJsonArray rows;
    for (const ReportDefinition::SummaryEntryDef &entry : summary.entries) {
        const ReportDefinition::MetricDef metric
            = findMetricDefinition(metrics, entry.reportMetric);
        QJsonObject row;
        row.insert(QStringLiteral("descriptionHtmlTemplate"),
                   replacePlaceholders(definition, entry.description, error));
        if (!error->isEmpty()) {
            error->append(QStringLiteral(" (in summary entry %1)").arg(entry.reportMetric));
            // Rows built so far are dropped, and the check after the loop then returns the empty
            // object.
            rows = QJsonArray();
            break;
        }
        const QString jsonId = metric.jsonId(config);
        row.insert(QStringLiteral("heading"), metric.displayName);
        row.insert(QStringLiteral("metricId"), jsonId);
        // The metric's JSON id doubles as its colour key, matching the per-metric keys that
        // createColoursData inserts.
        row.insert(QStringLiteral("colorName"), jsonId);
        row.insert(QStringLiteral("adviceHtmlTemplate"), templateOf(entry.adviceJsonValue(config)));
        if (!entry.extraReportMetric.isEmpty())
            row.insert(QStringLiteral("extraMetricId"),
                       findMetricDefinition(metrics, entry.extraReportMetric).jsonId(config));
        if (entry.machineReadableOnly)
            row.insert(QStringLiteral("machineReadableOnly"), true);
        if (!entry.chartLabel.isEmpty())
            row.insert(QStringLiteral("chartLabel"), entry.chartLabel);
        setVisibility(row, entry.requires);
        rows.append(row);
    }
    object.insert(QStringLiteral("rows"), rows);
    if (!error->isEmpty())
        return QJsonObject();

    // Every defined metric gets a bound, including those that no summary row mentions.
    QJsonArray bounds;
    for (const ReportDefinition::MetricDef &metric : metrics) {
        const QString jsonId = metric.jsonId(config);
        bounds.append(
            QJsonObject {{QStringLiteral("type"), jsonId}, {QStringLiteral("colorName"), jsonId}});
    }
    object.insert(QStringLiteral("bounds"), bounds);
    object.insert(QStringLiteral("footerHtmlTemplate"),
                  replacePlaceholders(definition, summary.footer, error));
    object.insert(QStringLiteral("adviceHtmlTemplate"),
                  templateOf(QString::fromLatin1(DefaultMetrics::OverviewAdvice)));
    object.insert(QStringLiteral("primaryBound"),
                  QString::fromLatin1(DefaultMetrics::DominantMetricType));
    object.insert(QStringLiteral("taaAdviceHtmlTemplate"),
                  subsectionAdviceTemplates(config,
                                            definition.getSubsection(QString::fromLatin1(
                                                DefaultMetrics::SubsectionThreadAffinity))));
    // Error was empty before the bounds were built and just the footer expansion has written to it
    // since, so the suffix can name the footer although the check comes later.
    if (!error->isEmpty()) {
        error->append(QStringLiteral(" (in summary footer)"));
        return QJsonObject();
    }
    return object;
}

// Builds the colour key for an entry that has its own colour, such as "sub-2-metric" for the third
// entry. The position keeps two entries for the same metric in one subsection from sharing a key.
// Both createSubsectionData and createColoursData call this, and must count positions alike.
QString subsectionEntryColourName(const ReportDefinition &definition,
                                  const ReportDefinition::SubsectionDef &subsection,
                                  const ReportDefinition::SubsectionEntryDef &entry, int position)
{
    const ReportDefinition::Config config = definition.config();
    return QStringLiteral("%1-%2-%3")
        .arg(config.subsectionJsonId(subsection.id))
        .arg(position)
        .arg(definition.getMetric(entry.reportMetric).jsonId(config));
}

// A failed subsection description returns an empty object at once, but a failed entry description
// doesn't stop the loop: its text is added to error and a filled object still comes back. Callers
// therefore have to test error, not the object.
QJsonObject createSubsectionData(const ReportDefinition &definition,
                                 const ReportDefinition::SubsectionDef &subsection, QString *error)
{
    QString local;
    error = orLocal(error, local);
    const ReportDefinition::Config config = definition.config();
    const QList<ReportDefinition::MetricDef> metrics = definition.getMetricDefinitionList();

    QJsonObject object;
    object.insert(QStringLiteral("descriptionHtmlTemplate"),
                  replacePlaceholders(definition, subsection.text, error));
    if (!error->isEmpty()) {
        error->append(QStringLiteral(" (in description of subsection %1)").arg(subsection.id));
        return QJsonObject();
    }
    object.insert(QStringLiteral("heading"), subsection.heading);
    object.insert(QStringLiteral("colorName"), config.subsectionJsonId(subsection.id));
    object.insert(QStringLiteral("adviceHtmlTemplate"),
                  subsectionAdviceTemplates(config, subsection));
    if (!subsection.errorMetric.isEmpty())
        object.insert(QStringLiteral("errorHtmlTemplate"),
                      QStringLiteral("{{%1}}").arg(subsection.errorMetric));
    setVisibility(object, subsection.requires);

    QJsonArray entries;
    int position = 0;
    for (const ReportDefinition::SubsectionEntryDef &entry : subsection.entries) {
        QJsonObject item;
        setVisibility(item, entry.requires);
        if (entry.isSpacer) {
            item.insert(QStringLiteral("template"), QStringLiteral("spacerTemplate"));
            entries.append(item);
            // Spacers use up a position too, because createColoursData counts every entry.
            ++position;
            continue;
        }
        const ReportDefinition::MetricDef metric
            = findMetricDefinition(metrics, entry.reportMetric);
        const QString jsonId = metric.jsonId(config);
        item.insert(QStringLiteral("metricId"), jsonId);
        // A machine-readable entry keeps its metricId but names no template.
        if (!entry.machineReadableOnly)
            item.insert(QStringLiteral("template"),
                        metric.units == QLatin1String("%") ? QStringLiteral("percentageTemplate")
                                                           : QStringLiteral("numberTemplate"));
        // An entry without a valid colour falls back to the metric's own key, as createColoursData
        // adds no entry key for it.
        item.insert(QStringLiteral("colorName"),
                    entry.colour.isValid()
                        ? subsectionEntryColourName(definition, subsection, entry, position)
                        : jsonId);
        if (!entry.extraReportMetric.isEmpty())
            item.insert(QStringLiteral("extraMetricId"),
                        findMetricDefinition(metrics, entry.extraReportMetric).jsonId(config));
        if (!entry.displayName.isEmpty())
            item.insert(QStringLiteral("displayName"), entry.displayName);
        if (!metric.tooltip.isEmpty())
            item.insert(QStringLiteral("tooltip"), metric.tooltip);
        if (entry.unitPrefix == ReportDefinition::Iec)
            item.insert(QStringLiteral("useIEC"), true);
        if (!entry.description.isEmpty()) {
            // A separate string keeps errors already gathered from earlier entries out of the
            // expansion call's reach.
            QString entryError;
            item.insert(QStringLiteral("descriptionHtmlTemplate"),
                        replacePlaceholders(definition, entry.description, &entryError));
            error->append(entryError);
        }
        if (entry.hasMaxBarValue())
            item.insert(QStringLiteral("maxBarValue"), entry.maxBarValue);
        if (!entry.group.isEmpty())
            item.insert(QStringLiteral("group"), entry.group);
        entries.append(item);
        ++position;
    }
    object.insert(QStringLiteral("metrics"), entries);
    return object;
}

QJsonArray createSubsectionsData(const ReportDefinition &definition, QString *error)
{
    QString local;
    error = orLocal(error, local);
    QJsonArray subsections;
    const QList<ReportDefinition::SubsectionDef> list = definition.getSubsectionList();
    for (const ReportDefinition::SubsectionDef &subsection : list) {
        // A subsection without entries is left out of the output, though createColoursData still
        // gives it a colour.
        if (subsection.entries.isEmpty())
            continue;
        // The callee clears error on entry, so the check has to follow each call; otherwise the
        // next subsection would wipe out the failure.
        subsections.append(createSubsectionData(definition, subsection, error));
        if (!error->isEmpty())
            return QJsonArray();
    }
    return subsections;
}

// Gives hue, saturation and lightness, with the last two scaled from 0-255 to whole percentages.
// Integer division rounds down: 255 becomes 100 and 128 becomes 50.
QJsonArray colourToHslArray(const QColor &colour)
{
    const QColor hsl = colour.toHsl();
    return QJsonArray {hsl.hslHue() % 360, hsl.hslSaturation() * 100 / 255,
                       hsl.lightness() * 100 / 255};
}

QJsonObject createColoursData(const ReportDefinition &definition, QString *error)
{
    QString local;
    // Called just to clear the caller's error; nothing below reports a failure.
    orLocal(error, local);
    const ReportDefinition::Config config = definition.config();
    // Metrics and subsections always get a key, with black standing in for an invalid colour, so
    // their colorName can be resolved.
    const auto valid
        = [](const QColor &colour) { return colour.isValid() ? colour : QColor(Qt::black); };
    QJsonObject colours;
    const QList<ReportDefinition::MetricDef> metrics = definition.getMetricDefinitionList();
    for (const ReportDefinition::MetricDef &metric : metrics)
        colours.insert(metric.jsonId(config), colourToHslArray(valid(metric.colour)));
    const QList<ReportDefinition::SubsectionDef> list = definition.getSubsectionList();
    for (const ReportDefinition::SubsectionDef &subsection : list) {
        colours.insert(config.subsectionJsonId(subsection.id),
                       colourToHslArray(valid(subsection.colour)));
        int position = 0;
        for (const ReportDefinition::SubsectionEntryDef &entry : subsection.entries) {
            if (entry.colour.isValid())
                colours.insert(subsectionEntryColourName(definition, subsection, entry, position),
                               colourToHslArray(entry.colour));
            // Advances for uncoloured entries and spacers as well. With a coloured entry, a spacer
            // and another coloured entry, the keys use positions 0 and 2, as in
            // createSubsectionData.
            ++position;
        }
    }
    return colours;
}

} // namespace gauge::json
