// Links: strix-report-render strix-report-model strix-testing
// Cost of writing a summary report as a user waits for it: the installed
// default report that every profile gets, assembled by the definition
// loader as the program does, made into a report and filled, then prepared
// and written as text, HTML, and all five outputs; the page's resources
// inlined; and advice snippets checked as the C interface checks them. Each
// beside a plain peer on the same data: every line of the text output
// (the summary rows and each subsection's bars, their values looked up in
// the report data) formatted directly, the report data written as JSON, the
// page's references replaced by plain text search, and the snippets only
// read by the XML reader.
// Goals: text <= 150 ms; HTML <= 300 ms and <= 1 MB; all five <= 1 s;
// resources inlined <= 30 ms per MB; 10,000 snippet checks <= 500 ms.
//
// Usage: yardstick [rounds] [snippets in thousands]

#include "benchutil.h"
#include "profiler/metrics/metricdefinitions.h"
#include "report/model/defaultmetrics.h"
#include "report/model/yardstickdefinitionloader.h"
#include "report/render/htmlsnippet.h"
#include "report/render/yardstick.h"
#include "report/render/yardstickgeneration.h"
#include "testing/copytree.h"
#include "testing/zorvaneglobalsfixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QXmlStreamReader>

#include <cstdio>
#include <memory>

namespace {

volatile long sink = 0;

void report(const char *what, double ms, double peerMs, double goalMs)
{
    std::printf("%-34s %9.2f ms  goal %8.0f ms  peer %9.2f ms  ratio %6.2f\n", what, ms, goalMs,
                peerMs, ms / std::max(peerMs, 1e-6));
}

// The definition a profile's report is written against, loaded afresh as
// each report writing does.
std::unique_ptr<yardstick> loadedReport()
{
    gauge::YardstickDefinitionLoader loader;
    QString error;
    loader.load(MetricDefinitions(), gauge::DefaultMetrics::templateName(), false, false, error);
    if (!error.isEmpty() || !loader.definition()) {
        std::printf("the installed report does not load: %s\n", qPrintable(error));
        return nullptr;
    }
    return std::make_unique<yardstick>(*loader.definition());
}

// Every figure a value, every condition true, so that every subsection of
// the default report is shown; the dominant metric is the report's choice.
std::unique_ptr<yardstick> filledReport()
{
    using Mode = yardstick::SetMetricValueMode;
    std::unique_ptr<yardstick> report = loadedReport();
    if (!report)
        return nullptr;
    report->setMetricValue("applicationDetails.processes.plain", 64, Mode::RejectIfUndefined);
    report->setMetricValue("applicationDetails.nodes.plain", 4, Mode::RejectIfUndefined);
    report->setMetricValue("applicationDetails.exeName", QStringLiteral("wave_c"),
                           Mode::RejectIfUndefined);
    const gauge::PMetricValues values = report->metricValues();
    const QList<gauge::PMetricDefinition> definitions = values.getDefinitions();
    int n = 0;
    for (const gauge::PMetricDefinition &definition : definitions) {
        if (values.hasMetricValue(definition.id) || definition.id.startsWith("overview.bound1."))
            continue;
        QVariant value = definition.type.defaultValue();
        if (definition.type == gauge::PMetricType::Bool)
            value = true;
        else if (definition.type == gauge::PMetricType::Double)
            value = 5.0 + (n++ % 17) * 3.5;
        report->setMetricValue(definition.id, value, Mode::RejectIfUndefined);
    }
    report->setMetricValue("overview.cpu.percent", 61.2, Mode::RejectIfUndefined);
    report->setMetricValue("overview.mpi.percent", 30.0, Mode::RejectIfUndefined);
    report->setMetricValue("overview.io.percent", 8.8, Mode::RejectIfUndefined);
    report->setSummaryOverviewAdvice("The <span class=\"compute\">CPU</span> time dominates.");
    report->setSubsectionAdvice("cpu", {QStringLiteral("Vectorise the <b>inner</b> loops."),
                                        QStringLiteral("Little time waits for memory.")});
    return report;
}

// The least a report writing reads of its definition: one pass of the XML
// reader over the installed file.
long definitionPass(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    QXmlStreamReader reader(&file);
    long tokens = 0;
    while (!reader.atEnd())
        tokens += reader.readNext();
    return tokens;
}

// The value at a dotted path of the report data.
QJsonValue valueAt(const QJsonObject &data, const QString &path)
{
    QJsonValue value = data;
    for (const QString &part : path.split(QLatin1Char('.')))
        value = value.toObject().value(part);
    return value;
}

// The plain form of the text output: a line per summary row and per bar of
// every subsection, name, value and bar, with the name and the value looked
// up as the templates look them up.
QString plainText(const QJsonObject &root)
{
    const QJsonObject data = root[QLatin1String("data")].toObject();
    const QJsonObject metrics = root[QLatin1String("metricData")].toObject();
    const auto line = [&](QString &text, const QString &name, const QString &metricId) {
        const QJsonObject metric = metrics[metricId].toObject();
        const double value = valueAt(data, metric[QLatin1String("value")].toString()).toDouble();
        const int bar = int(std::max(0.0, std::min(value, 100.0)) / 5);
        text += QStringLiteral("%1%2%3 |%4|\n")
                    .arg(name + QLatin1Char(':'), -42)
                    .arg(value, 8, 'f', 1)
                    .arg(metric[QLatin1String("units")].toString(), -4)
                    .arg(QString(bar, QLatin1Char('=')), -20);
    };
    QString text;
    for (const QJsonValue &row : root[QLatin1String("summaryData")][QLatin1String("rows")].toArray())
        line(text, row[QLatin1String("heading")].toString(), row[QLatin1String("metricId")].toString());
    for (const QJsonValue &subsection : root[QLatin1String("subsections")].toArray()) {
        text += subsection[QLatin1String("heading")].toString() + QLatin1String(":\n");
        for (const QJsonValue &entry : subsection[QLatin1String("metrics")].toArray()) {
            const QString id = entry[QLatin1String("metricId")].toString();
            if (id.isEmpty())
                continue;
            const QString shown = entry[QLatin1String("displayName")].toString();
            line(text, shown.isEmpty() ? metrics[id][QLatin1String("displayName")].toString() : shown,
                 id);
        }
        text += QLatin1Char('\n');
    }
    return text;
}

// The whole path: the definition loaded, the report made from it, filled,
// prepared and written.
double writeMs(int rounds, std::initializer_list<YardstickType> types, qint64 *bytes)
{
    return fastestMs(rounds, [&] {
        std::unique_ptr<yardstick> report = filledReport();
        report->prepareCachedInfo();
        qint64 total = 0;
        for (YardstickType type : types) {
            QByteArray out;
            report->generateAndWriteUsingCachedInfo(out, type);
            total += out.size();
        }
        *bytes = total;
    });
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argument(argc, argv, 1, 5);
    const int snippets = argument(argc, argv, 2, 10) * 1000;

    // The installed report files as they stand in the tree beside this file
    // (named from the build directory, the parent of the program's).
    ZorvaneGlobalsFixture globals;
    const QDir build(QCoreApplication::applicationDirPath() + QStringLiteral("/.."));
    const QString installed = QFileInfo(build, QString::fromUtf8(__FILE__))
                                  .dir()
                                  .filePath(QStringLiteral("../resources/yardsticks/templates"));
    qunsetenv("STRIX_PARTIAL_REPORT_SOURCE");
    if (!globals.isValid()
        || !copyTree(installed, gauge::DefaultMetrics::reportDefinitionTemplateDir())) {
        std::printf("the installed report files are not at %s\n", qPrintable(installed));
        return 2;
    }

    std::unique_ptr<yardstick> probe = filledReport();
    if (!probe || probe->prepareCachedInfo() != 0) {
        std::printf("the report cannot be prepared: %s\n", probe ? probe->getErrorMessage() : "");
        return 1;
    }
    QByteArray json;
    probe->generateAndWriteUsingCachedInfo(json, YardstickJson);
    const QJsonObject root = QJsonDocument::fromJson(json).object();
    {
        const gauge::ReportDefinition definition = probe->definition();
        std::printf("report \"%s\": %d metrics, %d summary entries, %d subsections, %d values\n",
                    qPrintable(definition.reportName()),
                    int(definition.getMetricDefinitionList().size()),
                    int(definition.getSummaryDefinition().entries.size()),
                    int(definition.getSubsectionList().size()),
                    int(probe->metricValues().getDefinitions().size()));
    }

    // Plain peers, each after a plain read of the installed definition:
    // every line of the text output formatted directly, and the report data
    // written out as the page carries it.
    const QString definitionFile = gauge::DefaultMetrics::reportDefinitionFilePath();
    const double textPeer = fastestMs(
        rounds, [&] { sink = definitionPass(definitionFile) + plainText(root).size(); });
    const double dataPeer = fastestMs(rounds, [&] {
        sink = definitionPass(definitionFile)
            + QJsonDocument(root).toJson(QJsonDocument::Compact).size();
    });

    qint64 bytes = 0;
    // The first output of a process also compiles its templates.
    report("text, first in the process", writeMs(1, {YardstickText}, &bytes), textPeer, 150);
    report("text", writeMs(rounds, {YardstickText}, &bytes), textPeer, 150);
    const double html = writeMs(rounds, {YardstickHtml}, &bytes);
    report("HTML", html, dataPeer, 300);
    std::printf("%-34s %9.0f kB  goal %8d kB\n", "HTML size", bytes / 1024.0, 1024);
    report("all five outputs",
           writeMs(rounds,
                   {YardstickText, YardstickHtml, YardstickCsv, YardstickJson,
                    YardstickCommandLineSummary},
                   &bytes),
           textPeer * 3 + dataPeer * 2, 1000);

    // About a megabyte of page: the report page's head, with its seven
    // references to the resources, and a long body.
    QString page = QStringLiteral("<!DOCTYPE HTML><html><head>");
    {
        QFile head(":/yardstick/custom/header.html");
        head.open(QIODevice::ReadOnly);
        page += QString::fromUtf8(head.readAll());
    }
    page += QStringLiteral("</head><body>");
    while (page.size() < 1024 * 1024)
        page += QStringLiteral("<p class=\"x\">text of the page, with <b>some</b> markup %1</p>\n")
                    .arg(page.size());
    page += QStringLiteral("</body></html>");
    const QString directory = QStringLiteral(":yardstick/custom");
    const double megabytes = page.size() / (1024.0 * 1024.0);
    const double embed
        = fastestMs(rounds, [&] { sink = gauge::embedResources(page, directory).size(); });
    const double embedPeer = fastestMs(rounds, [&] {
        QString copy = page;
        copy.replace(QLatin1String("src=\"radar-chart.min.js\""), QLatin1String("src=\"r.js\""));
        sink = copy.size();
    });
    report("resources inlined, per MB", embed / megabytes, embedPeer / megabytes, 30);

    const QString snippet
        = QStringLiteral("Your program spends <b>80%</b> of its time in "
                         "<span class=\"comms\">MPI</span>; see <em>collectives</em>.");
    const double checks = fastestMs(rounds, [&] {
        long valid = 0;
        for (int i = 0; i < snippets; ++i)
            valid += gauge::validateHtmlSnippet(snippet, gauge::HtmlToTextOptions()) ? 1 : 0;
        sink = valid;
    });
    const QString wrapped = QStringLiteral("<html>") + snippet + QStringLiteral("</html>");
    const double readPeer = fastestMs(rounds, [&] {
        long tokens = 0;
        for (int i = 0; i < snippets; ++i) {
            QXmlStreamReader reader(wrapped);
            while (!reader.atEnd())
                tokens += reader.readNext();
        }
        sink = tokens;
    });
    report("snippet checks (10,000)", checks * 10000.0 / snippets, readPeer * 10000.0 / snippets,
           500);
    return 0;
}
