// Cost of writing a summary report as a user waits for it: a report made
// from its definition text and filled, then prepared and written as text,
// HTML, and all five outputs; the page's resources inlined; and advice
// snippets checked as the C interface checks them. Each beside a plain peer
// on the same data: the text lines formatted directly, the report data
// written as JSON, the page's references replaced by plain text search, and
// the snippets only read by the XML reader.
// Goals: text <= 150 ms; HTML <= 300 ms and <= 1 MB; all five <= 1 s;
// resources inlined <= 30 ms per MB; 10,000 snippet checks <= 500 ms.
//
// Usage: yardstick [rounds] [snippets in thousands]

// Links: strix-report-render

#include "benchutil.h"
#include "report/render/htmlsnippet.h"
#include "report/render/yardstick.h"
#include "report/render/yardstickgeneration.h"

#include <QCoreApplication>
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

const char *const definitionText
    = R"(<report xmlns="http://www.tavrel.com/2016/ZorvaneReports" name="Bench">
  <reportMetrics>
    <reportMetric id="compute" displayName="Compute" colour="#2688d9" units="%" breakdownSubsection="cpu"/>
    <reportMetric id="comms" displayName="MPI" colour="green" units="%" breakdownSubsection="mpi"/>
    <reportMetric id="io" displayName="I/O" colour="orange" units="%"/>
    <reportMetric id="scalar" displayName="Scalar" units="%"/>
    <reportMetric id="vector" displayName="Vector" units="%"/>
    <reportMetric id="memory" displayName="Memory used" units="bytes"/>
    <reportMetric id="rate" displayName="Rate" units="bytes/s"/>
  </reportMetrics>
  <summary>
    <heading>Summary: ${zorvane.appDetails.exeName} is ${zorvane.dominant.metric.bound}</heading>
    <entry id="compute" reportMetric="compute" chartLabel="CPU"><description>Time in <b>compute</b></description></entry>
    <entry id="comms" reportMetric="comms" extraReportMetric="rate"><description>Time in MPI</description></entry>
    <entry id="io" reportMetric="io"><description>Time in I/O</description></entry>
    <footer>This application run was ${zorvane.dominant.metric.bound}.</footer>
  </summary>
  <subsections>
    <subsection id="cpu" heading="CPU" colour="#2688d9" maxAdviceStrings="2">
      <text>Where the CPU time goes: ${*memory}</text>
      <entry reportMetric="scalar" group="g"/>
      <entry reportMetric="vector" group="g"/>
      <spacer/>
      <entry reportMetric="memory" unitPrefix="iec"/>
    </subsection>
    <subsection id="mpi" heading="MPI" colour="green">
      <entry reportMetric="rate" colour="red"/>
    </subsection>
  </subsections>
</report>)";

std::unique_ptr<yardstick> filledReport()
{
    using Mode = yardstick::SetMetricValueMode;
    auto report = std::make_unique<yardstick>(definitionText);
    report->setMetricValue("applicationDetails.processes.plain", 8, Mode::RejectIfUndefined);
    report->setMetricValue("applicationDetails.nodes.plain", 1, Mode::RejectIfUndefined);
    const gauge::PMetricValues values = report->metricValues();
    const QList<gauge::PMetricDefinition> definitions = values.getDefinitions();
    for (const gauge::PMetricDefinition &definition : definitions) {
        if (!values.hasMetricValue(definition.id) && !definition.id.startsWith("overview.bound1."))
            report->setMetricValue(definition.id, definition.type.defaultValue(),
                                   Mode::RejectIfUndefined);
    }
    const auto id = [&](const char *name) { return report->reportConfig().metricJsonId(name); };
    report->setMetricValue(id("compute"), 73.2, Mode::RejectIfUndefined);
    report->setMetricValue(id("comms"), 20.0, Mode::RejectIfUndefined);
    report->setMetricValue(id("io"), 6.8, Mode::RejectIfUndefined);
    report->setSummaryOverviewAdvice("The <span class=\"compute\">CPU</span> time dominates.");
    return report;
}

// The whole path: the report from its text, filled, prepared and written.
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

    std::unique_ptr<yardstick> probe = filledReport();
    if (probe->prepareCachedInfo() != 0) {
        std::printf("the report cannot be prepared: %s\n", probe->getErrorMessage());
        return 1;
    }
    QByteArray json;
    probe->generateAndWriteUsingCachedInfo(json, YardstickJson);
    const QJsonObject root = QJsonDocument::fromJson(json).object();

    // Plain peers: the summary lines formatted directly, and the report data
    // written out as the page carries it.
    const double textPeer = fastestMs(rounds, [&] {
        QString text;
        const QJsonArray rows = root["summaryData"]["rows"].toArray();
        for (const QJsonValue &row : rows)
            text += QStringLiteral("%1: %2%\n")
                        .arg(row["heading"].toString(), 42)
                        .arg(73.2, 8, 'f', 1);
        sink = text.size();
    });
    const double dataPeer = fastestMs(
        rounds, [&] { sink = QJsonDocument(root).toJson(QJsonDocument::Compact).size(); });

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
           dataPeer * 5, 1000);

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
