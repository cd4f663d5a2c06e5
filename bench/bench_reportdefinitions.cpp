// Links: strix-report-model strix-testing
// The summary report's definitions and values at the size of a large
// installation, on the thread that asks, as the profiler's window does.
//
//   loader   the installed full report, 20 partial reports of the user and
//            a CPU-metrics section of 100 lines                goal < 30 ms
//   read     one document of 5,000 metrics and 500 subsections goal < 200 ms
//   values   10,000 values to a JSON text and back             goal < 50 ms
//
// Each line gives a plain peer on the same data: a bare XML pass over the
// same files (every token read, nothing kept), and the same nested JSON
// object built by hand, written and parsed back; the ratio is ours over
// the peer.
//
// Usage: reportdefinitions [metrics] [subsections] [values] [rounds]

#include "benchutil.h"

#include "profiler/metrics/cpumetricselector.h"
#include "profiler/metrics/metricdefinitions.h"
#include "report/model/defaultmetrics.h"
#include "report/model/pmetric.h"
#include "report/model/reportdefinition.h"
#include "report/model/yardstickdefinitionloader.h"
#include "testing/zorvaneglobalsfixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QXmlStreamReader>

#include <cstdio>
#include <memory>

namespace {

const QByteArray Namespace = "http://www.tavrel.com/2016/ZorvaneReports";

// A result equal to the goal still counts as ok, and SLOW is only a word in the printed line:
// nothing is returned, so a missed goal does not reach the exit code. A peer time of 0 prints a
// ratio of 0 instead of dividing by it.
void report(const char *what, int count, double elapsed, double peer, double goal)
{
    std::printf("%-40s %6d  %8.2f ms  peer %8.2f ms  ratio %6.2f  (goal %.0f ms) %s\n", what, count, elapsed,
                peer, peer > 0 ? elapsed / peer : 0.0, goal, elapsed <= goal ? "ok" : "SLOW");
}

// Makes the parent folders first, since QFile::open creates a file but not the directories above
// it. A short write gives false, just as a failed open does.
bool writeFile(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// Counts one for each token and one for each attribute, so a start element with two attributes
// adds 3 and its end element adds 1. The attributes have to be asked for to be part of the pass.
// The reader is also at its end after a syntax error, so malformed text stops the loop too.
int plainXmlPass(const QByteArray &text)
{
    QXmlStreamReader reader(text);
    int tokens = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        tokens += reader.attributes().size() + 1;
    }
    return tokens;
}

// Metric i is declared as group(i % 50).metric(i), so metric 123 is "group23.metric123". The
// entries below build their references with the same formula, and both must change together or the
// references no longer match a declared id. The 20 summary entries name metrics 0 to 19, which are
// declared only if metrics is at least 20.
QByteArray largeReport(int metrics, int subsections)
{
    QByteArray text = "<report xmlns=\"" + Namespace + "\" name=\"Large\">\n<reportMetrics>\n";
    for (int i = 0; i < metrics; ++i)
        text += "<reportMetric id=\"group" + QByteArray::number(i % 50) + ".metric" + QByteArray::number(i)
            + "\" displayName=\"Metric " + QByteArray::number(i) + "\" units=\"s\" colour=\"rgb(10, 20, 30)\"/>\n";
    text += "</reportMetrics>\n<summary><heading><p>Heading</p></heading>\n";
    for (int i = 0; i < 20; ++i)
        text += "<entry id=\"entry" + QByteArray::number(i) + "\" reportMetric=\"group" + QByteArray::number(i % 50)
            + ".metric" + QByteArray::number(i) + "\" order=\"" + QByteArray::number(i) + "\"/>\n";
    text += "</summary>\n<subsections>\n";
    for (int s = 0; s < subsections; ++s) {
        text += "<subsection id=\"sub" + QByteArray::number(s) + "\" heading=\"Subsection\" maxAdviceStrings=\"2\">"
                "<text><p>Text</p></text>\n";
        for (int e = 0; e < 10; ++e) {
            // Runs on through the metrics from one subsection to the next and wraps at the end.
            // With 5,000 metrics and 500 subsections the last entry is (499 * 10 + 9) % 5000 =
            // 4999, so each metric is used exactly once. The remainder needs metrics to be
            // non-zero.
            const int i = (s * 10 + e) % metrics;
            text += "<entry reportMetric=\"group" + QByteArray::number(i % 50) + ".metric" + QByteArray::number(i)
                + "\" order=\"" + QByteArray::number(e) + "\"/>\n";
        }
        text += "</subsection>\n";
    }
    return text + "</subsections>\n</report>\n";
}

// The number n is part of the metric and subsection ids, so several partial reports can be loaded
// together without sharing an id: report 3 declares user3.m0 to user3.m4 and its one subsection,
// user3, refers to just those five.
QByteArray partialReport(int n)
{
    QByteArray text = "<partialReport xmlns=\"" + Namespace + "\" name=\"partial" + QByteArray::number(n)
        + "\"><reportMetrics>";
    for (int i = 0; i < 5; ++i)
        text += "<reportMetric id=\"user" + QByteArray::number(n) + ".m" + QByteArray::number(i)
            + "\" displayName=\"User metric\"/>";
    text += "</reportMetrics><subsections><subsection id=\"user" + QByteArray::number(n)
        + "\" heading=\"User\">";
    for (int i = 0; i < 5; ++i)
        text += "<entry reportMetric=\"user" + QByteArray::number(n) + ".m" + QByteArray::number(i) + "\"/>";
    return text + "</subsection></subsections></partialReport>";
}

void benchLoader(int rounds)
{
    // Declared first, so it outlives everything below that writes or reads the report files.
    ZorvaneGlobalsFixture globals;
    // The installed report as it stands in the tree beside this file (named
    // from the build directory, the parent of the program's).
    const QDir build(QCoreApplication::applicationDirPath() + QStringLiteral("/.."));
    // If __FILE__ is an absolute path, QFileInfo ignores the build directory and the same
    // expression still leads to the resources folder.
    const QString source = QFileInfo(build, QString::fromUtf8(__FILE__)).dir().filePath(
        QStringLiteral("../resources/yardsticks/templates/report-default.xml"));
    // Holds every file written here, the full report first and then the partial ones. The peer
    // reads this same list, so a file added for the loader must be added here too.
    QStringList files{gauge::DefaultMetrics::reportDefinitionFilePath()};
    writeFile(files.first(), readFile(source));
    const QString userDir = QDir(globals.localConfigDir()).filePath(QStringLiteral("yardstick/reports"));
    for (int i = 0; i < 20; ++i) {
        // Pads the number to two digits, giving partial00.xml to partial19.xml.
        files << QDir(userDir).filePath(QStringLiteral("partial%1.xml").arg(i, 2, 10, QLatin1Char('0')));
        writeFile(files.last(), partialReport(i));
    }
    QStringList lines;
    // Gives event0{1} to event99{100}, so no two lines are alike.
    for (int i = 0; i < 100; ++i)
        lines << QStringLiteral("event%1{%2}").arg(i).arg(i + 1);
    MetricDefinitions definitions;
    MetricSource perf(QLatin1String(CpuMetricSelector::PerfMetricSourceId));
    perf.setMetricDefinitionData(MetricDefinitionData(lines.join(QLatin1String("; "))));
    definitions.addSource(perf);

    QString error;
    // The metric definitions are made once, outside the timing, while a new loader is made in each
    // round, so nothing held in the loader object carries over from one round to the next.
    const double ours = fastestMs(rounds, [&] {
        gauge::YardstickDefinitionLoader loader;
        loader.load(definitions, gauge::DefaultMetrics::templateName(), false, false, error);
    });
    // Looked at after the timing, so that printing is not measured.
    if (!error.isEmpty())
        std::printf("loader error: %s\n", qPrintable(error));
    // Reads the files anew in each round, so the peer's time includes the disk access. It also
    // hands the 100 CPU lines to a selector, because the XML pass alone would leave out that share
    // of the loader's input.
    const double peer = fastestMs(rounds, [&] {
        int tokens = 0;
        for (const QString &file : files)
            tokens += plainXmlPass(readFile(file));
        CpuMetricSelector selector;
        selector.setMetrics(lines.join(QLatin1String("; ")), QString());
        // Never true, as the sum starts at 0 and plainXmlPass adds no negative count. The test
        // makes use of the sum, so the passes cannot be dropped as dead code.
        if (tokens < 0)
            std::printf("-\n");
    });
    report("loader: full report, 20 partials, 100 CPU", 21, ours, peer, 30);
}

void benchRead(int metrics, int subsections, int rounds)
{
    // Generated once and kept in memory: both sides parse the same bytes, and neither time
    // includes disk access.
    const QByteArray text = largeReport(metrics, subsections);
    QString error;
    const double ours = fastestMs(rounds, [&] {
        // The pointer owns the definition, so destroying it at the end of each round is timed
        // along with building it. A null result means that the read failed.
        std::unique_ptr<gauge::ReportDefinition> definition(gauge::ReportDefinition::createFromXml(
            text, QUrl(), gauge::ReportDefinition::DefaultSchemaFilename, &error,
            gauge::ReportDefinition::ValidationErrorMode(0), gauge::ReportDefinition::Config()));
        if (!definition)
            std::printf("read error: %s\n", qPrintable(error));
    });
    const double peer = fastestMs(rounds, [&] { plainXmlPass(text); });
    report("read: metrics and subsections", metrics, ours, peer, 200);
}

void benchValues(int count, int rounds)
{
    gauge::PMetricValues values;
    for (int i = 0; i < count; ++i) {
        // The dotted id is also the value path, and every third value is a string. For example, 45
        // gives group5.sub3.metric45 with "text 45", and 46 gives group6.sub4.metric46 with 23.0.
        gauge::PMetricDefinition definition(QStringLiteral("group%1.sub%2.metric%3").arg(i % 20).arg(i % 7).arg(i));
        definition.valuePath = definition.id;
        definition.type = i % 3 ? gauge::PMetricType::Double : gauge::PMetricType::String;
        values << definition;
        values.set(definition.id, i % 3 ? QVariant(i * 0.5) : QVariant(QStringLiteral("text %1").arg(i)));
    }
    QString error;
    const double ours = fastestMs(rounds, [&] {
        const QByteArray json = QJsonDocument(values.toJsonValues()).toJson(QJsonDocument::Compact);
        // Starts with the same definitions but no values, so whatever it holds afterwards was read
        // from the text.
        gauge::PMetricValues read(values.definitions, {});
        if (!read.fromJson(QString::fromUtf8(json), &error))
            std::printf("values error: %s\n", qPrintable(error));
    });
    const double peer = fastestMs(rounds, [&] {
        QJsonObject root;
        // A nested QJsonObject is held by value in its parent and cannot be extended in place. The
        // maps therefore collect the innermost objects first, and the loops below put them
        // together from the inside out. Names and values follow the same formulas as above, which
        // keeps the two texts comparable.
        QMap<QString, QMap<QString, QJsonObject>> groups;
        for (int i = 0; i < count; ++i)
            groups[QStringLiteral("group%1").arg(i % 20)][QStringLiteral("sub%1").arg(i % 7)].insert(
                QStringLiteral("metric%1").arg(i), i % 3 ? QJsonValue(i * 0.5) : QJsonValue(QStringLiteral("text %1").arg(i)));
        for (auto g = groups.constBegin(); g != groups.constEnd(); ++g) {
            QJsonObject group;
            for (auto s = g->constBegin(); s != g->constEnd(); ++s)
                group.insert(s.key(), *s);
            root.insert(g.key(), group);
        }
        const QByteArray json = QJsonDocument(root).toJson(QJsonDocument::Compact);
        QJsonDocument::fromJson(json);
    });
    report("values: to JSON and back", count, ours, peer, 50);

    // Each side alone: the values object made, and read back from it.
    QJsonObject object;
    // Has to run before the read below, which takes the object left by the last round as its
    // input. Neither part includes the conversion to or from text.
    const double write = fastestMs(rounds, [&] { object = values.toJsonValues(); });
    const double read = fastestMs(rounds, [&] {
        gauge::PMetricValues back(values.definitions, {});
        back.fromJsonValues(object, &error);
    });
    std::printf("  part: values object made %8.2f ms, read %8.2f ms\n", write, read);
}

} // namespace

// The first two arguments affect only the read benchmark and the third only the values; the
// loader's data has a fixed size. The exit code is 0 even when a goal is missed.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int metrics = argument(argc, argv, 1, 5000);
    const int subsections = argument(argc, argv, 2, 500);
    const int count = argument(argc, argv, 3, 10000);
    const int rounds = argument(argc, argv, 4, 5);
    benchLoader(rounds);
    benchRead(metrics, subsections, rounds);
    benchValues(count, rounds);
    return 0;
}
