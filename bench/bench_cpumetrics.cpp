// Cost of the hardware-event CPU metrics: loading a real CPU's PMU tables
// for a target (an x86 server CPU, an arm64 CPU with its standard pool),
// parsing a long selection, suggesting names for an unknown one, and
// the configuration dialog's filter and the template over many events.
// Goals: a target CPU in under 100 ms; 10,000 events parsed in under 50 ms;
// suggestions over 5,000 names in under 10 ms, and for a 1 MiB name in
// under 1 s; a filter keystroke over 3,000 events in under 30 ms; the
// template of 3,000 events in under 50 ms; the GUI thread never blocked
// for more than 100 ms.
//
// The tables are the kernel's (tools/perf/pmu-events/arch of Debian's
// linux-source-6.1, unpacked from /usr/src when no directory is given).
//
// Usage: cpumetrics [arch directory] [events] [repeats]
// Links: strix-profiler-metrics-ui strix-profiler-metrics

#include "benchutil.h"
#include "profiler/metrics/cpumetricparserdriver.h"
#include "profiler/metrics/cpumetricselector.h"
#include "profiler/metrics/ui/cpumetricconfigdialog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QListView>
#include <QProcess>
#include <QSortFilterProxyModel>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

void report(const char *what, int count, double elapsed, double peer, double goal)
{
    std::printf("%-40s %6d  %8.2f ms  peer %8.2f ms  ratio %6.2f  (goal %.0f ms) %s\n", what, count, elapsed,
                peer, peer > 0 ? elapsed / peer : 0.0, goal, elapsed <= goal ? "ok" : "SLOW");
}

// The kernel's tables, unpacked from the source package when needed.
QString kernelArchDir(const QString &given, QTemporaryDir &scratch)
{
    if (!given.isEmpty())
        return given;
    const QString tarball = QStringLiteral("/usr/src/linux-source-6.1.tar.xz");
    if (!QFile::exists(tarball))
        return QString();
    QProcess tar;
    tar.start(QStringLiteral("tar"), {QStringLiteral("-xJf"), tarball, QStringLiteral("-C"), scratch.path(),
                                      QStringLiteral("--wildcards"), QStringLiteral("*/tools/perf/pmu-events/arch")});
    if (!tar.waitForFinished(600000) || tar.exitCode() != 0)
        return QString();
    return scratch.path() + QStringLiteral("/linux-source-6.1/tools/perf/pmu-events/arch");
}

// The plain peer of reading a CPU's tables: every file of the model's
// directory parsed as JSON, nothing resolved.
int plainRead(const QString &dir)
{
    int count = 0;
    for (const QFileInfo &file : QDir(dir).entryInfoList(QDir::Files)) {
        QFile input(file.filePath());
        input.open(QIODevice::ReadOnly);
        count += QJsonDocument::fromJson(input.readAll()).array().size();
    }
    return count;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString given = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const int events = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10000;
    const int repeats = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;

    QTemporaryDir scratch;
    const QString arch = kernelArchDir(given, scratch);
    if (arch.isEmpty() || !QFileInfo(arch).isDir()) {
        std::fprintf(stderr, "no PMU tables: install linux-source-6.1 or name tools/perf/pmu-events/arch\n");
        return 1;
    }
    // An events root over the kernel's tree.
    const QString root = scratch.path() + QStringLiteral("/root");
    QDir().mkpath(root + QStringLiteral("/gpl"));
    QDir().mkpath(root + QStringLiteral("/probe"));
    QFile::link(arch, root + QStringLiteral("/gpl/linux"));
    QFile generalised(root + QStringLiteral("/probe/kernel_provided_events.json"));
    generalised.open(QIODevice::WriteOnly);
    generalised.write("[\n    {\n        \"EventName\": \"cycles\",\n        \"EventCode\": \"0x0\",\n"
                      "        \"PerfEventType\": \"0\"\n    }\n]\n");
    generalised.close();

    struct Cpu
    {
        const char *what;
        const char *id;
        const char *dir;
    };
    const Cpu cpus[] = {{"target: x86 sapphire rapids", "GenuineIntel-6-8F-8", "x86/sapphirerapids"},
                        {"target: x86 ice lake server", "GenuineIntel-6-6A-6", "x86/icelakex"},
                        {"target: arm64 neoverse-n1", "0x00000000410fd0c0", "arm64/arm/cortex-a76-n1"}};
    for (const Cpu &cpu : cpus) {
        CpuMetricSelector selector((QDir(root)));
        int count = 0;
        const double elapsed = fastestMs(repeats, [&] {
            selector.setTargetCpu(QString::fromLatin1(cpu.id), PerfProbe());
            count = 0;
            for (const QVector<QString> &names : selector.allEvents())
                count += names.size();
        });
        const double peer = fastestMs(repeats, [&] { plainRead(arch + QLatin1Char('/') + QLatin1String(cpu.dir)); });
        report(cpu.what, count, elapsed, peer, 100);
    }

    // A long selection with codes, and its plain split.
    std::string selection;
    for (int i = 0; i < events; ++i)
        selection += "event_" + std::to_string(i) + "{0x" + std::to_string(i) + "/1,hw}[optional];\n";
    zorvane::CpuMetricParserDriver driver(zorvane::CpuMetricParserDriver::ScannerTracingOff,
                                          zorvane::CpuMetricParserDriver::ParserTracingOff);
    const QString selectionText = QString::fromStdString(selection);
    report("parse a selection", events, fastestMs(repeats, [&] { driver.parse(selection, ""); }),
           fastestMs(repeats, [&] { (void)selectionText.split(QLatin1Char(';')); }), 50);

    // Suggestions among 5,000 names, against finding the name in a list.
    zorvane::CpuMetricParserDriver names(zorvane::CpuMetricParserDriver::ScannerTracingOff,
                                         zorvane::CpuMetricParserDriver::ParserTracingOff);
    QStringList plainNames;
    for (int i = 0; i < 5000; ++i) {
        const std::string name = "UNC_CHA_TOR_INSERTS.IA_MISS_" + std::to_string(i);
        names.addAcceptableEventName(name);
        plainNames << QString::fromStdString(name);
    }
    report("suggest names", 5000, fastestMs(repeats, [&] { names.suggestEventNames("UNC_CHA_TOR_INSERT.IA_MISS"); }),
           fastestMs(repeats, [&] { (void)plainNames.filter(QStringLiteral("IA_MIS"), Qt::CaseInsensitive); }), 10);
    // A megabyte pasted as one name, against looking it up in the list.
    const std::string pasted = "UNC_CHA_TOR_INSERTS.IA_MISS_" + std::string(1 << 20, 'x');
    const QString pastedText = QString::fromStdString(pasted);
    report("suggest names for a 1 MiB name", 5000,
           fastestMs(repeats, [&] { names.suggestEventNames(pasted); }),
           fastestMs(repeats, [&] { (void)plainNames.contains(pastedText, Qt::CaseInsensitive); }), 1000);

    // The dialog over a host of 3,000 events, against a plain list view
    // filtered by a proxy; a heartbeat measures the GUI thread's longest
    // stall.
    const QString dialogRoot = scratch.path() + QStringLiteral("/dialog/pmu-events");
    QDir().mkpath(dialogRoot + QStringLiteral("/gpl/linux/x86/big"));
    QFile map(dialogRoot + QStringLiteral("/gpl/linux/x86/mapfile.csv"));
    map.open(QIODevice::WriteOnly);
    map.write("Big-CPU,v1,big,core\n");
    map.close();
    QFile table(dialogRoot + QStringLiteral("/gpl/linux/x86/big/core.json"));
    table.open(QIODevice::WriteOnly);
    table.write("[\n");
    QStringList plainItems;
    for (int i = 0; i < 3000; ++i) {
        const QByteArray name = "EVENT_" + QByteArray::number(i) + ".UNHALTED";
        table.write("    {\n        \"EventName\": \"" + name + "\",\n        \"EventCode\": \"0x"
                    + QByteArray::number(i % 256, 16) + "\",\n        \"Category\": \"cat" + QByteArray::number(i % 12)
                    + "\",\n        \"BriefDescription\": \"Counts the cycles of event " + QByteArray::number(i)
                    + " while the core is not halted\"\n    }" + (i + 1 < 3000 ? "," : "") + "\n");
        plainItems << QString::fromLatin1(name);
    }
    table.write("]\n");
    table.close();

    CpuMetricConfigDialogParam params = CpuMetricConfigDialog::getInitialParam(scratch.path() + "/dialog");
    params.probeResult = PmuProbeResult({PerfProbe(QStringLiteral("/p/big.json"), QStringLiteral("big"),
                                                   QStringLiteral("Big-CPU"), {})},
                                        QString());
    CpuMetricConfigDialog dialog(params, nullptr);
    dialog.show();
    app.processEvents();
    QLineEdit *filter = dialog.findChild<QLineEdit *>(QStringLiteral("availableEventFilterEdit"));
    QListView *view = dialog.findChild<QListView *>(QStringLiteral("availableEventList"));

    QStringListModel plainModel(plainItems);
    QSortFilterProxyModel plainProxy;
    plainProxy.setSourceModel(&plainModel);
    QListView plainView;
    plainView.setModel(&plainProxy);
    plainView.show();

    double longestStall = 0;
    QElapsedTimer beat;
    beat.start();
    QTimer heartbeat;
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        longestStall = std::max(longestStall, elapsedMs(beat));
        beat.restart();
    });
    heartbeat.start(10);

    const QStringList keystrokes = {QStringLiteral("E"), QStringLiteral("EV"), QStringLiteral("EVE"),
                                    QStringLiteral("EVENT_1"), QStringLiteral("EVENT_12"), QString()};
    double worst = 0;
    double plainWorst = 0;
    for (const QString &text : keystrokes) {
        worst = std::max(worst, fastestMs(repeats, [&] {
                             filter->setText(QString());
                             filter->setText(text);
                             view->doItemsLayout();
                             app.processEvents();
                         }) / 2);
        plainWorst = std::max(plainWorst, fastestMs(repeats, [&] {
                                  plainProxy.setFilterFixedString(QString());
                                  plainProxy.setFilterFixedString(text);
                                  plainView.doItemsLayout();
                                  app.processEvents();
                              }) / 2);
    }
    report("dialog: filter keystroke", 3000, worst, plainWorst, 30);

    CpuMetricSelector big((QDir(dialogRoot)));
    big.setTargetCpu(QStringLiteral("Big-CPU"), PerfProbe());
    report("template text", 3000, fastestMs(repeats, [&] { (void)big.getTemplateText("Strix", "strix-run"); }),
           fastestMs(repeats, [&] { (void)plainItems.join(QLatin1Char('\n')); }), 50);

    heartbeat.stop();
    app.processEvents();
    std::printf("%-40s %6s  %8.2f ms  (goal 100 ms) %s\n", "longest GUI stall", "", longestStall,
                longestStall <= 100 ? "ok" : "SLOW");
    return 0;
}
