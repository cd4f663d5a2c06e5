// Links: strix-profiler-metrics
// The metric catalogue at the size of a large installation: n files of m
// metrics each (default 200 x 50 = 10,000 metrics, 500 groups, 100
// sources), and a usual one (30 files, 500 metrics), on the thread that
// asks, as the GUI thread does.
//
//   load        the directory into a catalogue          goal < 150 ms
//   flags       setMetricsFlags with 200 ids            goal < 5 ms
//   filter      applyFilter, core metrics only          goal < 5 ms
//   variant map to and from the map                     goal < 50 ms
//   stream      through a data stream and back          goal < 50 ms
//   tables      the sampler's tables                    goal < 20 ms
//   configs     1,000 configuration files, each committed safely, < 1 s
//   reader      the default reader's start: 500 metrics < 20 ms,
//               10,000 metrics < 100 ms
//
// Each line gives a plain peer on the same data: a bare XML pass over the
// same files, Qt's stream of the same variant map, a builder making the
// same strings, plain unsynced file writes; the ratio is ours over the peer.
// Lines starting "  floor" time what the form itself costs whoever makes
// it: the same variant map copied node by node and freed, as many nodes
// copied from one metric's map and freed, the texts a read catalogue holds
// made and freed, the same 1,000 files each committed through a save file
// and nothing else. Lines starting "  part" time one
// side of a round trip alone, with the freeing of what it made: the map a
// run's start sends, the catalogue a session log's map gives, and both
// sides of the data stream.
//
// Usage: metriccatalogue [files] [metrics per file] [rounds]

#include "benchutil.h"

#include "profiler/metrics/defaultmetricdefinitionsreaderimpl.h"
#include "profiler/metrics/metricdefinitions.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <flatbuffers/flatbuffers.h>

#include <cstdio>
#include <vector>

namespace {

QByteArray fileText(int file, int metrics)
{
    QByteArray text = "<?xml version=\"1.0\"?>\n<metricdefinitions version=\"1.1\">\n";
    for (int j = 0; j < metrics; ++j) {
        const QByteArray id = "f" + QByteArray::number(file) + ".m" + QByteArray::number(j);
        text += "<metric id=\"" + id + "\">\n"
                "  <enabled>" + (j % 7 ? "default_yes" : "default_no") + "</enabled>\n"
                "  <units>B/s</units><dataType>uint64_t</dataType><domain>time</domain>\n"
                "  <sparse>false</sparse><onePerNode>" + (j % 11 ? "false" : "true") +
                "</onePerNode><backfill>false</backfill>\n"
                "  <source ref=\"s" + QByteArray::number(file / 2) +
                "\" functionName=\"value_" + QByteArray::number(j) +
                "\" divideBySampleTime=\"true\"><data type=\"uint64\">" + QByteArray::number(j) +
                "</data></source>\n"
                "  <display><description>Bytes moved by part " + QByteArray::number(j) +
                " of the run</description><type>line</type><displayName>Part " +
                QByteArray::number(j) +
                "</displayName><displayFactor>0.001</displayFactor><displayUnits>kB/s"
                "</displayUnits><colour>#3366cc</colour><significantFigures>3"
                "</significantFigures></display>\n"
                "</metric>\n";
    }
    const int groups = file < 100 ? 3 : 2;
    for (int g = 0; g < groups; ++g) {
        text += "<metricGroup id=\"g" + QByteArray::number(file) + "_" + QByteArray::number(g) +
                "\"><displayName>Group</displayName><description>About it</description>";
        for (int j = g; j < metrics; j += groups)
            text += "<metric ref=\"f" + QByteArray::number(file) + ".m" + QByteArray::number(j) +
                    "\"/>";
        text += "</metricGroup>\n";
    }
    if (file % 2 == 0)
        text += "<source id=\"s" + QByteArray::number(file / 2) +
                "\"><sharedLibrary>libsampler" + QByteArray::number(file / 2) +
                ".so</sharedLibrary><preload>libpre.so</preload><functions><start>go</start>"
                "<stop>halt</stop></functions></source>\n";
    return text + "</metricdefinitions>\n";
}

QByteArrayList writeFiles(const QString &directory, int files, int metrics)
{
    QDir().mkpath(directory);
    QByteArrayList texts;
    for (int i = 0; i < files; ++i) {
        const QByteArray text = fileText(i, metrics);
        QFile file(QStringLiteral("%1/defs%2.xml").arg(directory).arg(i, 4, 10, QLatin1Char('0')));
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
        texts << text;
    }
    return texts;
}

// Reads the files as the loader does and tokenizes them, building nothing.
long long barePass(const QString &directory)
{
    long long elements = 0;
    const QDir dir(directory);
    for (const QString &name : dir.entryList({QStringLiteral("*.xml")}, QDir::Files,
                                              QDir::Name | QDir::IgnoreCase)) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QXmlStreamReader reader(&file);
        while (!reader.atEnd()) {
            if (reader.readNext() == QXmlStreamReader::StartElement) {
                (void)reader.attributes();
                ++elements;
            }
        }
    }
    return elements;
}

struct Timing
{
    double wall = 1e300;
    double cpu = 1e300;
};

// The setup, when given, runs untimed before each round.
Timing timeBest(int rounds, const std::function<void()> &run,
                const std::function<void()> &setup = {})
{
    Timing t;
    for (int round = 0; round < rounds; ++round) {
        if (setup)
            setup();
        PhaseClock clock;
        run();
        t.wall = std::min(t.wall, clock.wallMs());
        t.cpu = std::min(t.cpu, clock.cpuMs());
    }
    return t;
}

// Every node of the map made anew, as any maker of that map must.
QVariantMap deepCopy(const QVariantMap &map)
{
    QVariantMap copy;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        copy.insert(copy.cend(), it.key(),
                    it->type() == QVariant::Map ? QVariant(deepCopy(it->toMap())) : *it);
    }
    return copy;
}

void floor(const char *what, const Timing &t)
{
    std::printf("  floor: %-26s wall %8.2f ms cpu %8.2f ms\n", what, t.wall, t.cpu);
}

void part(const char *what, const Timing &t)
{
    std::printf("  part: %-27s wall %8.2f ms cpu %8.2f ms\n", what, t.wall, t.cpu);
}

bool report(const char *what, const Timing &ours, const Timing &peer, double goalMs)
{
    const bool met = ours.wall < goalMs;
    std::printf("%-34s wall %8.2f ms cpu %8.2f ms | peer wall %8.2f ms | ratio %5.2f | goal < "
                "%g ms %s\n",
                what, ours.wall, ours.cpu, peer.wall, peer.wall > 0 ? ours.wall / peer.wall : 0.0,
                goalMs, met ? "met" : "MISSED");
    return met;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int files = argument(argc, argv, 1, 200);
    const int perFile = argument(argc, argv, 2, 50);
    const int rounds = argument(argc, argv, 3, 5);
    QTemporaryDir tmp;
    const QString large = tmp.filePath(QStringLiteral("large"));
    const QString usual = tmp.filePath(QStringLiteral("usual"));
    writeFiles(large, files, perFile);
    writeFiles(usual, 30, 500 / 30 + 1);
    bool allMet = true;

    MetricDefinitions loaded;
    const Timing load = timeBest(rounds, [&] {
        MetricDefinitions definitions;
        definitions.setArchitectureInfo(QStringLiteral("x86_64"), TargetProcessor::Unknown);
        definitions.loadMetricDefinitionsDirectory(large, nullptr);
        loaded = definitions;
    });
    const Timing bare = timeBest(rounds, [&] { barePass(large); });
    std::printf("%d metrics, %d groups, %d sources\n", loaded.getAllMetrics().size(),
                loaded.getGroups().size(), loaded.getSources().size());
    allMet &= report("load directory", load, bare, 150);

    QStringList enable;
    QStringList disable;
    for (int i = 0; i < 100; ++i) {
        enable << QStringLiteral("f%1.m%2").arg(i % files).arg((i * 7) % perFile);
        disable << QStringLiteral("f%1.m%2").arg((i * 3) % files).arg((i * 5 + 1) % perFile);
    }
    // The catalogue the default reader adjusts is its own: the copy is made
    // and detached before the clock starts. The peer walks the same map.
    MetricDefinitions work;
    auto detached = [&] {
        work = loaded;
        QString error;
        work.enableMetrics({QStringLiteral("f0.m1")}, error); // detaches the metrics
    };
    const Timing walk = timeBest(rounds, [&] {
        int enabled = 0;
        const QMap<QString, Metric> all = work.getAllMetrics();
        for (const Metric &metric : all)
            enabled += metric.isEnabled();
        if (enabled < 0)
            std::printf("never\n");
    }, detached);
    const Timing flags = timeBest(rounds, [&] {
        QString error;
        work.setMetricsFlags(enable, disable, error);
    }, detached);
    allMet &= report("setMetricsFlags, 200 ids", flags, walk, 5);
    const Timing filter = timeBest(rounds, [&] {
        QString error;
        work.applyFilter(MetricDefinitions::MetricFilterCoreOnly(), error);
    }, detached);
    allMet &= report("applyFilter core only", filter, walk, 5);

    const QVariantMap map = loaded.toQVariantMap();
    const Timing variant = timeBest(rounds, [&] {
        const MetricDefinitions back = MetricDefinitions::fromQVariantMap(loaded.toQVariantMap());
        Q_UNUSED(back)
    });
    const Timing mapCopy = timeBest(rounds, [&] {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << map;
    });
    allMet &= report("variant map round trip", variant, mapCopy, 50);
    part("the catalogue to its map", timeBest(rounds, [&] {
        const QVariantMap made = loaded.toQVariantMap();
        Q_UNUSED(made)
    }));
    part("the map to a catalogue", timeBest(rounds, [&] {
        const MetricDefinitions made = MetricDefinitions::fromQVariantMap(map);
        Q_UNUSED(made)
    }));
    floor("the map copied and freed", timeBest(rounds, [&] {
        const QVariantMap copy = deepCopy(map);
        Q_UNUSED(copy)
    }));
    // What making the metrics' maps costs at the least: as many nodes, each
    // map one metric's copied whole, and freed.
    floor("its nodes made and freed", timeBest(rounds, [&] {
        const QVariantMap metrics = map.value(QStringLiteral("metrics")).toMap();
        const QVariantMap shape = metrics.isEmpty() ? QVariantMap() : metrics.first().toMap();
        QVariantMap made;
        for (auto it = metrics.cbegin(); it != metrics.cend(); ++it) {
            QVariantMap one = shape;
            one.detach();
            made.insert(made.cend(), it.key(), one);
        }
    }));
    const Timing stream = timeBest(rounds, [&] {
        QByteArray bytes;
        {
            QDataStream out(&bytes, QIODevice::WriteOnly);
            out << loaded;
        }
        QDataStream in(bytes);
        MetricDefinitions back;
        in >> back;
    });
    const Timing plainStream = timeBest(rounds, [&] {
        QByteArray bytes;
        {
            QDataStream out(&bytes, QIODevice::WriteOnly);
            out << map;
        }
        QDataStream in(bytes);
        QVariantMap back;
        in >> back;
    });
    allMet &= report("data stream round trip", stream, plainStream, 50);
    part("the catalogue to its stream", timeBest(rounds, [&] {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << loaded;
    }));
    QByteArray streamed;
    {
        QDataStream out(&streamed, QIODevice::WriteOnly);
        out << loaded;
    }
    part("the stream to a catalogue", timeBest(rounds, [&] {
        QDataStream in(streamed);
        MetricDefinitions back;
        in >> back;
    }));
    floor("the texts made and freed", timeBest(rounds, [&] {
        std::vector<QString> texts;
        texts.reserve(size_t(loaded.getAllMetrics().size()) * 40);
        for (const QVariant &metric : map.value(QStringLiteral("metrics")).toMap()) {
            for (const QVariant &value : metric.toMap()) {
                if (value.type() == QVariant::String) {
                    const QString text = value.toString();
                    texts.emplace_back(text.constData(), text.size());
                }
            }
        }
    }));

    const Timing tables = timeBest(rounds, [&] {
        flatbuffers::FlatBufferBuilder builder;
        MetricDefinitionsFlatBufferOffsets offsets;
        QStringList written;
        loaded.writeConfigForSamplerInFile(builder, offsets, tmp.filePath("none"), true, written);
    });
    const Timing strings = timeBest(rounds, [&] {
        flatbuffers::FlatBufferBuilder builder;
        for (const Metric &metric : loaded.getAllMetrics()) {
            builder.CreateString(metric.getSourceId().toStdString());
            builder.CreateString(metric.getFunctionName().toStdString());
        }
    });
    allMet &= report("sampler tables", tables, strings, 20);

    QVariantMap configs;
    for (int i = 0; i < 1000; ++i)
        configs.insert(QStringLiteral("metric.%1").arg(i), QByteArray(512, char('a' + i % 26)).toBase64());
    const MetricDefinitions withConfigs = MetricDefinitions::fromQVariantMap({{"configs", configs}});
    QDir().mkpath(tmp.filePath("cfg"));
    const Timing configFiles = timeBest(rounds, [&] {
        flatbuffers::FlatBufferBuilder builder;
        MetricDefinitionsFlatBufferOffsets offsets;
        QStringList written;
        withConfigs.writeConfigForSamplerInFile(builder, offsets, tmp.filePath("cfg/run"), true,
                                                written);
    });
    const Timing plainFiles = timeBest(rounds, [&] {
        const QByteArray bytes(512, 'a');
        for (int i = 0; i < 1000; ++i) {
            QFile file(tmp.filePath(QStringLiteral("cfg/plain.%1.config").arg(i)));
            if (file.open(QIODevice::WriteOnly))
                file.write(bytes);
        }
    });
    allMet &= report("1,000 configuration files", configFiles, plainFiles, 1000);
    floor("1,000 save-file commits", timeBest(rounds, [&] {
        const QByteArray bytes = QByteArray(512, 'a').toBase64();
        for (int i = 0; i < 1000; ++i) {
            QSaveFile file(tmp.filePath(QStringLiteral("cfg/floor.%1.config").arg(i)));
            if (file.open(QIODevice::WriteOnly))
                file.write(bytes);
            file.commit();
        }
    }));

    for (const auto &run : {std::make_pair(usual, 20.0), std::make_pair(large, 100.0)}) {
        DefaultMetricDefinitionsReaderImpl reader;
        reader.setSystemMetricsDirectory(run.first);
        reader.setUserMetricsDirectory(tmp.filePath("nobody"));
        int metrics = 0;
        QObject::connect(&reader, &DefaultMetricDefinitionsReaderImpl::defaultMetricDefinitionsLoaded,
                         &reader, [&metrics](const MetricDefinitions &definitions) {
                             metrics = definitions.getAllMetrics().size();
                         });
        const Timing start = timeBest(rounds, [&] { reader.start(); });
        const Timing peer = timeBest(rounds, [&] { barePass(run.first); });
        const QByteArray what = "default reader, " + QByteArray::number(metrics) + " metrics";
        allMet &= report(what.constData(), start, peer, run.second);
    }
    return allMet ? 0 : 1;
}
