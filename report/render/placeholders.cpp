/*
 * Turns the placeholders of a definition's text into template text that is filled in at render
 * time, so no metric value is read here. replacePlaceholders goes through the text once from left
 * to right, copies what lies between matches and chooses a replacement for each name: first from
 * the built-in table, then as a starred metric id, then as a plain one. A name that none of these
 * knows leads to a message listing the definition files and the built-in names.
 */
#include "placeholders.h"

#include "report/model/defaultmetrics.h"
#include "report/model/reportdefinition.h"

#include <QCoreApplication>
#include <QMap>
#include <QRegularExpression>

namespace gauge {

namespace {

// Being a QMap, it returns its keys sorted, which gives the names in the error message a steady
// order.
const QMap<QString, QString> &builtInPlaceholders()
{
    static const QMap<QString, QString> table = [] {
        // Both slots are template expressions: the class of the span, like its text, is known only
        // when the report is rendered.
        const QString span = QStringLiteral("<span class=\"{{%1}}\">{{%2}}</span>");
        const auto name = [](const char *id) { return QString::fromLatin1(id); };
        using M = DefaultMetrics;
        QMap<QString, QString> result;
        result.insert(QStringLiteral("zorvane.appDetails.exeName"),
                      QStringLiteral("{{%1}}").arg(name(M::ExeName)));
        result.insert(QStringLiteral("zorvane.dominant.metric.bound"),
                      span.arg(name(M::DominantMetricType), name(M::DominantMetricLongString)));
        result.insert(QStringLiteral("zorvane.dominant.metric.name"),
                      span.arg(name(M::DominantMetricType), name(M::DominantMetricShortString)));
        result.insert(QStringLiteral("zorvane.dominant.metric.subsection"),
                      span.arg(name(M::DominantMetricSubsectionId),
                               name(M::DominantMetricSubsectionHeading)));
        // Three braces make Handlebars insert the value without escaping, so markup in the advice
        // reaches the page as markup.
        result.insert(QStringLiteral("zorvane.dominant.metric.advice"),
                      QStringLiteral("{{{%1}}}").arg(name(M::OverviewAdvice)));
        result.insert(QStringLiteral("zorvane.secondaryDominant.metric.bound"),
                      span.arg(name(M::SecondaryDominantMetricType),
                               name(M::SecondaryDominantMetricLongString)));
        result.insert(QStringLiteral("zorvane.secondaryDominant.metric.name"),
                      span.arg(name(M::SecondaryDominantMetricType),
                               name(M::SecondaryDominantMetricShortString)));
        result.insert(QStringLiteral("zorvane.secondaryDominant.metric.subsection"),
                      span.arg(name(M::SecondaryDominantMetricSubsectionId),
                               name(M::SecondaryDominantMetricSubsectionHeading)));
        return result;
    }();
    return table;
}

QString plainForm(const QString &jsonId)
{
    return QStringLiteral("<span class=\"%1\">{{%1}}</span>").arg(jsonId);
}

// For id "foo" the span holds {{toPrecision (siValue (lookupMetric "foo")) 3}}, and the units
// follow outside it as {{siUnits (lookupMetric "foo") symbol=(lookupMetricUnits "foo")}}. These
// helpers are called by name at render time, so the rendering script has to provide them.
QString scaledForm(const QString &jsonId)
{
    QString form = QStringLiteral(
        "<span class=\"%1\">{{toPrecision (%2Value (lookupMetric \"%3\")) %4}}</span> "
        "{{%2Units (lookupMetric \"%3\") symbol=(lookupMetricUnits \"%3\")}}");
    form.replace(QLatin1String("%1"), jsonId);
    form.replace(QLatin1String("%2"), QLatin1String("si"));
    form.replace(QLatin1String("%3"), jsonId);
    form.replace(QLatin1String("%4"), QLatin1String("3"));
    return form;
}

QString invalidPlaceholderMessage(const ReportDefinition &definition, const QString &name)
{
    QString builtIns;
    const QStringList names = builtInPlaceholders().keys();
    for (const QString &builtIn : names)
        builtIns += QStringLiteral("%1${%2}\n").arg(QString(8, QLatin1Char(' ')), builtIn);
    // One arg call fills in the three texts together, so a name that itself contains "%2" is
    // printed as written.
    return QCoreApplication::translate(
               "Yardstick",
               "Invalid placeholder \"${%1}\" in report:\n%2\nThe built-in placeholders are:\n%3\n"
               "You can also reference metric values by using the metric id:\n"
               "    ${metricId}  : the metric value\n"
               "    ${*metricId} : the metric value and units, scaled to a suitable SI prefix\n")
        .arg(name, definition.listDefinitionFiles(8), builtIns);
}

} // namespace

QString replacePlaceholders(const ReportDefinition &definition, const QString &text, QString *error)
{
    // A name holds no "$" or brace, so in "${a${b}" only "${b}" is a placeholder and "${a" stays
    // as text. "${}" matches too, with an empty name.
    static const QRegularExpression placeholder(QStringLiteral("[$][{]([^${}]*)[}]"));
    static const QRegularExpression scaled(QStringLiteral("^\\*(.+)$"));
    if (!text.contains(QLatin1String("${")))
        return text;

    // findMetric returns pointers into this list, so it has to live as long as they are used.
    const QList<ReportDefinition::MetricDef> metrics = definition.getMetricDefinitionList();
    const ReportDefinition::Config config = definition.config();
    const auto findMetric = [&](const QString &id) -> const ReportDefinition::MetricDef * {
        for (const ReportDefinition::MetricDef &metric : metrics) {
            if (metric.id == id)
                return &metric;
        }
        return nullptr;
    };

    QString result;
    result.reserve(text.size());
    int last = 0;
    QRegularExpressionMatchIterator matches = placeholder.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        result += text.midRef(last, match.capturedStart() - last);
        last = match.capturedEnd();
        const QString name = match.captured(1).trimmed();
        // Cleared for each match, because the test at the end of the loop takes any text in error
        // as the failure of this placeholder.
        if (error)
            error->clear();
        // Stays null until a form is chosen; null after the lookups marks an unknown name.
        QString replacement;
        const auto builtIn = builtInPlaceholders().constFind(name);
        if (builtIn != builtInPlaceholders().constEnd()) {
            replacement = builtIn.value();
        } else {
            const QRegularExpressionMatch star = scaled.match(name);
            if (star.hasMatch()) {
                if (const ReportDefinition::MetricDef *metric = findMetric(star.captured(1)))
                    replacement = scaledForm(metric->jsonId(config));
            } else if (const ReportDefinition::MetricDef *metric = findMetric(name)) {
                replacement = plainForm(metric->jsonId(config));
            }
            if (replacement.isNull() && error)
                *error = invalidPlaceholderMessage(definition, name);
        }
        // Matches run over the original text, so inserted template text is not scanned again. In
        // "a ${foo} b" the match covers 2 to 8: "a " is copied before it, last becomes 8, and the
        // rest is copied after the loop.
        result += replacement;
        if (error && !error->isEmpty())
            return QString(QLatin1String(""));
    }
    result += text.midRef(last);
    return result;
}

} // namespace gauge
