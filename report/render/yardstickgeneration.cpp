/*
 * Turns one report data object into the bytes of a text, HTML, CSV, command-line or JSON output.
 * generateYardstick gathers the prepared parts, the header rows and the metric values into a root
 * object, and renderYardstickData hands that to a new engine filled from the partial table, the
 * script list and the head list. JSON skips the engine altogether. HTML gets a last pass through
 * embedResources, which puts the files a page refers to into the page itself. Failures are
 * collected along the way, and the first one is reported.
 */
#include "yardstickgeneration.h"

#include "report/render/reportengine.h"
#include "report/render/reportresources.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QVector>

namespace gauge {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("Yardstick", text);
}

struct PartialFile
{
    QString path;
    zorvane::ReportFormat format;
};

// Loaded in this order; each is registered under its file's base name.
const QVector<PartialFile> &partialTable()
{
    // The lambda runs once, at the first call, and later reports reuse the table.
    // headerResourcesTemplate is listed as .html and as .txt: both reach the engine under the same
    // name, each with its own format.
    static const QVector<PartialFile> table = [] {
        using zorvane::ReportFormat;
        const auto html = ReportFormat::Html;
        const auto text = ReportFormat::Text;
        const std::pair<const char *, ReportFormat::value_type> rows[] = {
            {"html_template.html", html},
            {"csv_template.txt", text},
            {"applicationDetailsTemplate.html", html},
            {"headerMemoryTemplate.html", html},
            {"headerResourcesTemplate.html", html},
            {"headerTasksTemplate.html", html},
            {"headerTimeTemplate.html", html},
            {"logoTemplate.html", html},
            {"subsectionsTemplate.html", html},
            {"summaryTemplate.html", html},
            {"titleTemplate.html", html},
            {"headerResourcesTemplate.txt", text},
            {"text_header.txt", text},
            {"text_subsections.txt", text},
            {"text_summary.txt", text},
            {"text_template.txt", text},
            {"cmdline_template.txt", text},
        };
        QVector<PartialFile> result;
        for (const auto &row : rows)
            result.append({QStringLiteral(":yardstick/custom/%1").arg(QLatin1String(row.first)),
                           ReportFormat(row.second)});
        return result;
    }();
    return table;
}

const char *const javaScriptFiles[] = {":yardstick/custom/yardsticks.min.js"};
const char *const headContentFiles[] = {":yardstick/custom/header.html"};

struct RootTemplate
{
    QString name;
    zorvane::ReportFormat format;
};

// The names are base names from the partial table, so renaming a root template file means changing
// it here too. JSON has no template and yields an empty name with an invalid format;
// renderYardstickData returns before asking for it.
RootTemplate rootTemplate(YardstickType type)
{
    using zorvane::ReportFormat;
    switch (type) {
    case YardstickText:
        return {QStringLiteral("text_template"), ReportFormat::Text};
    case YardstickHtml:
        return {QStringLiteral("html_template"), ReportFormat::Html};
    case YardstickCsv:
        return {QStringLiteral("csv_template"), ReportFormat::Text};
    case YardstickCommandLineSummary:
        return {QStringLiteral("cmdline_template"), ReportFormat::Text};
    case YardstickJson:
        break;
    }
    return {QString(), ReportFormat::Invalid};
}

// The JSON parser rejects a document that is followed by other bytes, so the content is cut at the
// first NUL. Without a NUL it stays whole.
QByteArray readUpToNul(QFile &file)
{
    QByteArray bytes = file.readAll();
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    return bytes;
}

// Pieces of the reference expressions: a quoted value, a run of attribute
// text, an attribute with its value captured.
const QString quoted = QStringLiteral("(?:'[^']*'|\"[^\"]*\")");
// A quoted value is taken as a unit, so the ">" in alt="a>b" does not end the tag. The constant is
// built from quoted at program start and must stay below it.
const QString attributeText = QStringLiteral("(?:[^\"'>]|%1)*").arg(quoted);
// The captured value keeps its quotes. Each use adds one capture group and so shifts the group
// numbers that embedResources reads.
QString attribute(const char *name)
{
    return QStringLiteral("\\s+%1=(%2)").arg(QLatin1String(name), quoted);
}
const QString relStylesheet = QStringLiteral("\\s+rel=(?:\"stylesheet\"|'stylesheet')");

QRegularExpression referenceExpression(const QString &pattern)
{
    QRegularExpression expression(pattern, QRegularExpression::CaseInsensitiveOption);
    expression.optimize();
    return expression;
}

// Expects both quotes to be there, as attribute captures them: 'a.js' has six characters, and the
// middle four are kept.
QString unquoted(const QString &value)
{
    return value.mid(1, value.size() - 2);
}

// Replaces each match by what replace gives, or keeps it when that is null.
template<typename Replace>
QString replaceMatches(const QString &text, const QRegularExpression &expression, Replace replace)
{
    QString out;
    out.reserve(text.size());
    // Match offsets refer to the original text, and so does last; replacements of a different
    // length therefore do not disturb it.
    int last = 0;
    QRegularExpressionMatchIterator matches = expression.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        out += text.midRef(last, match.capturedStart() - last);
        // Null and empty differ here: an empty replacement would delete the match, a null one
        // leaves it as written.
        const QString replacement = replace(match);
        out += replacement.isNull() ? match.capturedRef() : QStringRef(&replacement);
        last = match.capturedEnd();
    }
    out += text.midRef(last);
    return out;
}

bool readFile(const QString &path, QByteArray *content)
{
    QFile file(path);
    if (!QFileInfo::exists(path) || !file.open(QIODevice::ReadOnly))
        return false;
    *content = file.readAll();
    return true;
}

} // namespace

QJsonArray yardstickHeaderData()
{
    zorvane::registerReportResources();
    QFile file(QStringLiteral(":yardstick/custom/%1").arg(QLatin1String("header-data.json")));
    if (!file.open(QIODevice::ReadOnly))
        return QJsonArray();
    return QJsonDocument::fromJson(readUpToNul(file)).array();
}

QString embedResources(const QString &page, const QString &directory)
{
    static const QRegularExpression script = referenceExpression(
        QStringLiteral("<script(%1)%2(%1)>\\s*</script>").arg(attributeText, attribute("src")));
    // rel and href may come in either order. With rel first, group 2 is the text between them and
    // group 3 the href; with href first, group 4 is the href and group 5 the text between. Groups
    // 1 and 6 hold what surrounds them, and the alternative that did not match captures empty
    // text.
    static const QRegularExpression stylesheet = referenceExpression(
        QStringLiteral("<link(%1)(?:(?:%2(%1)%3)|(?:%4(%1)%2))(%1)>")
            .arg(attributeText, relStylesheet, attribute("href"), attribute("href")));
    static const QRegularExpression image = referenceExpression(
        QStringLiteral("<img(%1)%2(%1)>").arg(attributeText, attribute("src")));

    QString text = replaceMatches(page, script, [&](const QRegularExpressionMatch &match) {
        QByteArray content;
        // An unreadable file, such as one named by a web address, gives null, and the tag stays as
        // it is.
        if (!readFile(directory + QLatin1Char('/') + unquoted(match.captured(2)), &content))
            return QString();
        // A single arg call fills both places at once, so text like "%2" among the attributes is
        // not taken for a place to fill.
        return QStringLiteral("<script%1>%2</script>")
            .arg(match.captured(1) + match.captured(3), QString::fromLocal8Bit(content));
    });
    text = replaceMatches(text, stylesheet, [&](const QRegularExpressionMatch &match) {
        const QString href = !match.captured(3).isEmpty() ? match.captured(3) : match.captured(4);
        QString kept
            = match.captured(1) + match.captured(2) + match.captured(5) + match.captured(6);
        // In a link tag closed by "/>" the slash ends up in the last group. A style element has
        // content and an end tag, so the slash is dropped.
        if (kept.endsWith(QLatin1Char('/')))
            kept.chop(1);
        QByteArray content;
        if (!readFile(directory + QLatin1Char('/') + unquoted(href), &content))
            return QString();
        return QStringLiteral("<style%1>%2</style>").arg(kept, QString::fromLocal8Bit(content));
    });
    text = replaceMatches(text, image, [&](const QRegularExpressionMatch &match) {
        const QString path = directory + QLatin1Char('/') + unquoted(match.captured(2));
        // The comparison is case-sensitive: "logo.PNG" gives "PNG", finds no media type and stays
        // a reference, as does any suffix but the three below.
        const QString suffix = path.mid(path.lastIndexOf(QLatin1Char('.')) + 1);
        QString mediaType;
        if (suffix == QLatin1String("png"))
            mediaType = QStringLiteral("image/png");
        else if (suffix == QLatin1String("jpg"))
            mediaType = QStringLiteral("image/jpeg");
        else if (suffix == QLatin1String("gif"))
            mediaType = QStringLiteral("image/gif");
        QByteArray content;
        if (mediaType.isEmpty() || !readFile(path, &content))
            return QString();
        return QStringLiteral("<img%1 src=\"data:%2;base64,%3\"%4>")
            .arg(match.captured(1), mediaType, QString::fromLatin1(content.toBase64()),
                 match.captured(3));
    });
    return text;
}

QByteArray generateYardstick(YardstickType type, const PMetricValues &values,
                             const QJsonObject &brandingData, const QJsonObject &summaryData,
                             const QJsonArray &subsectionsData, const QJsonObject &coloursData,
                             QString *error)
{
    // The templates look these keys up by name, so their spelling is fixed, "colorData" included.
    QJsonObject root;
    root.insert(QStringLiteral("subsections"), subsectionsData);
    root.insert(QStringLiteral("summaryData"), summaryData);
    root.insert(QStringLiteral("brandingData"), brandingData);
    root.insert(QStringLiteral("colorData"), coloursData);
    root.insert(QStringLiteral("headerData"), yardstickHeaderData());
    root.insert(QStringLiteral("data"), values.toJsonValues());
    root.insert(QStringLiteral("metricData"), values.toJsonDefinitions());
    return renderYardstickData(type, root, error);
}

QByteArray renderYardstickData(YardstickType type, const QJsonObject &root, QString *error)
{
    // toJson writes UTF-8, whereas the other outputs are converted to the local 8-bit encoding at
    // the end.
    if (type == YardstickJson)
        return QJsonDocument(root).toJson(QJsonDocument::Indented);

    // The first failure is the one that explains the rest.
    QString failure;
    const auto fail = [&failure](const QString &message) {
        if (failure.isEmpty())
            failure = message;
    };
    zorvane::ReportEngine engine;
    QString step;
    for (const PartialFile &partial : partialTable()) {
        QFile file(partial.path);
        // "html_template.html" becomes "html_template", the name rootTemplate asks for.
        const QString name = QFileInfo(partial.path).fileName().section(QLatin1Char('.'), 0, 0);
        if (!engine.loadPartialFromFile(name, file, partial.format, &step))
            fail(tr("Error generating report, failed when processing template '%1':\n%2")
                     .arg(partial.path, step));
    }
    for (const char *path : javaScriptFiles) {
        QFile file(QString::fromLatin1(path));
        if (!engine.loadJavaScriptFromFile(file, &step))
            fail(tr("Error generating report, failed when processing javascript file '%1'\n:%2")
                     .arg(file.fileName(), step));
    }
    for (const char *path : headContentFiles) {
        QFile file(QString::fromLatin1(path));
        QByteArray content;
        // An unreadable head file adds empty content and does not count as a failure.
        if (file.open(QIODevice::ReadOnly))
            content = file.readAll();
        engine.loadAdditionalHeadContent(QString::fromUtf8(content));
    }

    QString rendered;
    // Rendering is judged by step alone, so a message left over from loading has to be cleared
    // first.
    step.clear();
    const RootTemplate selected = rootTemplate(type);
    if (type == YardstickHtml) {
        rendered = engine.renderDynamicHtml(root, selected.name, &step);
        if (!step.isEmpty())
            fail(tr("Error generating dynamic HTML report: %1").arg(step));
        else
            rendered = embedResources(rendered, QStringLiteral(":yardstick/custom"));
    } else {
        rendered = engine.renderStatic(root, selected.name, selected.format, &step);
        if (!step.isEmpty())
            fail(tr("Error generating static report: %1").arg(step));
    }
    // A recorded failure discards the rendered text, even when rendering itself succeeded. *error
    // is written only here, so after a success it keeps its earlier value.
    if (!failure.isEmpty()) {
        if (error)
            *error = failure;
        else
            qWarning().noquote() << failure;
        return QByteArray();
    }
    return rendered.toLocal8Bit();
}

} // namespace gauge
