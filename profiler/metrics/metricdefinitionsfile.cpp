// The metric definition file: its reading into the catalogue and its
// writing, and the loading of whole directories of such files with the
// configuration files their metrics name.
#include "profiler/metrics/metricdefinitions.h"

#include "profiler/metrics/metricdefinitionsxmlstrings.h"
#include "profiler/metrics/metricxml_p.h"

#include "common/protocol/response.h"
#include "common/utils/suiteenv.h"
#include "common/utils/threadhandoff.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QRunnable>
#include <QSaveFile>
#include <QThread>
#include <QThreadPool>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <limits>
#include <memory>
#include <vector>

using namespace MetricDefinitionsXMLstrings;
using metricxml::latin;
using metricxml::setError;
using metricxml::tr;

namespace {

bool isValidMetricId(const QString &id)
{
    if (id.isEmpty())
        return false;
    for (const QChar c : id) {
        const ushort u = c.unicode();
        const bool word = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9')
            || u == '_' || u == '.';
        if (!word)
            return false;
    }
    return true;
}

// Group ids an architecture has no use for, by their beginnings.
bool groupIsForAnotherArchitecture(const QString &id, const QString &arch,
                                   TargetProcessor::Enum processor)
{
    auto startsWithAny = [&id](std::initializer_list<const char *> prefixes) {
        for (const char *prefix : prefixes) {
            if (id.startsWith(QLatin1String(prefix)))
                return true;
        }
        return false;
    };
    if (arch == QLatin1String("aarch64")
        && startsWithAny({"x86_64", "powerpc64", "power9", "power8"}))
        return true;
    if (arch == QLatin1String("ppc64le") && startsWithAny({"x86_64", "aarch64"}))
        return true;
    if (processor == TargetProcessor::Power8 && startsWithAny({"power9"}))
        return true;
    if (processor == TargetProcessor::Power9 && startsWithAny({"power8"}))
        return true;
    if (arch == QLatin1String("x86_64")
        && startsWithAny({"powerpc64", "power9", "power8", "aarch64"}))
        return true;
    return false;
}

} // namespace

QString MetricDefinitions::xmlStreamReaderFileName(const QXmlStreamReader &reader)
{
    return metricxml::fileName(reader);
}

int MetricDefinitions::readXMLVersion(QXmlStreamReader &reader, QString *error)
{
    const QXmlStreamAttributes attributes = reader.attributes();
    if (!attributes.hasAttribute(latin(VERSION)))
        return 2;
    const QString version = attributes.value(latin(VERSION)).toString();
    if (version == QLatin1String("1") || version == QLatin1String("1.0"))
        return 1;
    if (version == QLatin1String("1.1"))
        return 2;
    setError(error, tr("Error: metricdefinitions version '%1' not supported, expected version 1 "
                       "or 1.1")
                        .arg(version));
    return 0;
}

// metricdefinitions := <metricdefinitions [version="1|1.0|1.1"]>
//                      (metric | metricGroup | source)* </metricdefinitions>
// A document that stops being well-formed ends the reading with what was
// read before; the reader's error is logged.
bool MetricDefinitions::readXml(QXmlStreamReader &reader, QString *error)
{
    if (reader.name() != latin(METRIC_DEFINITIONS)) {
        setError(error, tr("failed to read metric definitions start element, the element found "
                           "is %1 instead of %2")
                            .arg(reader.name().toString(), latin(METRIC_DEFINITIONS)));
        return false;
    }
    if (readXMLVersion(reader, error) == 0)
        return false;
    while (Response::readNextStartElement(reader)) {
        const QString name = reader.name().toString();
        bool ok = true;
        const char *expected = nullptr;
        if (name == latin(METRIC)) {
            ok = readXMLMetric(reader, error);
            expected = METRIC;
        } else if (name == latin(METRIC_GROUP)) {
            ok = readXMLGroup(reader, error);
            expected = METRIC_GROUP;
        } else if (name == latin(SOURCE)) {
            ok = readXMLSource(reader, error);
            expected = SOURCE;
        } else {
            metricxml::warnSkipping(reader, "");
            if (!Response::readNextEndElement(reader)) {
                setError(error, tr("failed to read %1 end element").arg(name));
                return false;
            }
            continue;
        }
        if (!ok) {
            if (error && error->isNull()) {
                *error = tr("failed to read %1 child element, the element found is %2 instead "
                            "of %3")
                             .arg(latin(expected), reader.name().toString(), latin(expected));
            }
            return false;
        }
    }
    if (reader.hasError() && !metricxml::holdWarning()) {
        qWarning("%s:%d: %s", qPrintable(metricxml::fileName(reader)), int(reader.lineNumber()),
                 qPrintable(reader.errorString()));
    }
    return true;
}

bool MetricDefinitions::readXMLMetric(QXmlStreamReader &reader, QString *error)
{
    const QString id = reader.attributes().value(latin(ID)).toString();
    if (!isValidMetricId(id)) {
        setError(error, tr("Error: metric id '%1' has invalid characters. Valid characters are "
                           "numbers, letters, '.' and '_'")
                            .arg(id));
        return false;
    }
    if (m_metrics.contains(id)) {
        setError(error, tr("Error: metric id '%1' already exists").arg(id));
        return false;
    }
    Metric metric(id, 0);
    if (!metric.readValuesFromXml(reader, error))
        return false;
    if (addDefinition(metric) < 0) {
        setError(error, tr("Error: failed to insert metric id '%1'").arg(id));
        return false;
    }
    return true;
}

bool MetricDefinitions::keepGroup(const QString &id) const
{
    return !groupIsForAnotherArchitecture(id, m_systemArch, m_processorType);
}

bool MetricDefinitions::readXMLGroup(QXmlStreamReader &reader, QString *error)
{
    const QString id = reader.attributes().value(latin(ID)).toString();
    const auto existing = m_groups.find(id);
    if (existing != m_groups.end())
        return existing->readValuesFromXml(reader, error);
    MetricGroup group(id);
    if (!group.readValuesFromXml(reader, error))
        return false;
    if (keepGroup(id))
        m_groups.insert(id, group);
    return true;
}

bool MetricDefinitions::readXMLSource(QXmlStreamReader &reader, QString *error)
{
    const QString id = reader.attributes().value(latin(ID)).toString();
    if (m_sources.contains(id)) {
        setError(error, tr("Error: metric source id %1 already exists").arg(id));
        return false;
    }
    MetricSource source(id);
    if (!source.readValuesFromXml(reader, error))
        return false;
    m_sources.insert(id, source);
    return true;
}

void MetricDefinitions::writeXML(QXmlStreamWriter &writer) const
{
    writer.writeStartElement(latin(METRIC_DEFINITIONS));
    for (const Metric &metric : m_metrics)
        metric.writeMetricXML(writer);
    for (const MetricGroup &group : m_groups)
        group.writeMetricGroupXML(writer);
    for (const MetricSource &source : m_sources)
        source.writeMetricSourceXML(writer);
    writer.writeEndElement();
}

// One definition file read on its own into an empty catalogue of the same
// architecture. It counts as clean when it was read whole without a message
// or a warning: taking it in then gives what reading it after the files
// before it would give, unless it names an id they took.
struct MetricDefinitions::FileRead
{
    QString name;
    QString path;
    bool excluded = false;
    MetricDefinitions part;
    bool clean = false;
};

// The files of one directory as the threads reading them share them. The
// helpers hold it too, so that the thread that asked never waits for one:
// a helper that has no core for a while is left to finish alone.
struct MetricDefinitions::SharedReads
{
    QString arch;
    TargetProcessor::Enum processor = TargetProcessor::Unknown;
    std::vector<FileRead> reads;
    std::unique_ptr<QAtomicInt[]> ready;
    QAtomicInt next;

    // Reads the next unclaimed file; false when none is left.
    bool readNext()
    {
        const int i = next.fetchAndAddRelaxed(1);
        if (i >= int(reads.size()))
            return false;
        if (!reads[size_t(i)].excluded)
            readAlone(reads[size_t(i)], arch, processor);
        ready[i].storeRelease(1);
        return true;
    }
};

void MetricDefinitions::readAlone(FileRead &read, const QString &arch,
                                   TargetProcessor::Enum processor)
{
    read.part.setArchitectureInfo(arch, processor);
    metricxml::WarningHold hold;
    QFile file(read.path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    // A usual file is read whole, which spares the reader a device read per
    // block; its messages and warnings would lack the file's name, but a
    // file with any is read again from the file. A huge one is read as it
    // comes, so that side by side reads never hold several at once.
    constexpr qint64 wholeFileLimit = 4 << 20;
    QByteArray bytes;
    if (file.size() <= wholeFileLimit) {
        bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            return;
    }
    QXmlStreamReader reader;
    if (file.size() <= wholeFileLimit)
        reader.addData(bytes);
    else
        reader.setDevice(&file);
    QString error;
    read.clean = read.part.readDocument(reader, read.path, &error) && error.isNull()
        && !hold.warned();
}

bool MetricDefinitions::takeIn(MetricDefinitions &part)
{
    const quint32 count = quint32(part.m_metrics.size());
    if (count != part.m_indexForNewMetric
        || (count > 0
            && quint64(m_indexForNewMetric) + count - 1 > quint64(std::numeric_limits<int>::max())))
        return false;
    // Each metric's place is searched once: the part's ids come in order,
    // and a place found stays right while those before it are inserted.
    // Detached first, so that the places are in the map inserted into.
    // A file's ids mostly lie between the same two ids of the catalogue:
    // the place of the one before is then this one's too, which one
    // comparison shows (all before that place are below the id before).
    m_metrics.detach();
    std::vector<QMap<QString, Metric>::const_iterator> places;
    places.reserve(count);
    auto place = m_metrics.cend();
    bool searched = false;
    for (auto it = part.m_metrics.cbegin(); it != part.m_metrics.cend(); ++it) {
        const int order = place == m_metrics.cend() ? 1 : place.key().compare(it.key());
        if (order == 0)
            return false;
        if (!searched || order < 0) {
            place = qAsConst(m_metrics).lowerBound(it.key());
            searched = true;
            if (place != m_metrics.cend() && place.key() == it.key())
                return false;
        }
        places.push_back(place);
    }
    for (auto it = part.m_groups.cbegin(); it != part.m_groups.cend(); ++it) {
        if (m_groups.contains(it.key()))
            return false;
    }
    for (auto it = part.m_sources.cbegin(); it != part.m_sources.cend(); ++it) {
        if (m_sources.contains(it.key()))
            return false;
    }
    // The part numbered its metrics from 0 in file order. They are moved,
    // not copied: the part is dropped after.
    auto at = places.cbegin();
    for (auto it = part.m_metrics.begin(); it != part.m_metrics.end(); ++it, ++at) {
        Metric &metric = *m_metrics.insert(*at, it.key(), Metric());
        std::swap(metric, it.value());
        metric.setIndex(m_indexForNewMetric + metric.getIndex());
    }
    m_indexForNewMetric += count;
    for (auto it = part.m_groups.cbegin(); it != part.m_groups.cend(); ++it)
        m_groups.insert(it.key(), it.value());
    for (auto it = part.m_sources.cbegin(); it != part.m_sources.cend(); ++it)
        m_sources.insert(it.key(), it.value());
    return true;
}

bool MetricDefinitions::loadMetricDefinitionsDirectory(const QString &directory, QString *error)
{
    const QDir dir(directory);
    const QStringList names = dir.entryList({QStringLiteral("*.xml")}, QDir::Files,
                                            QDir::Name | QDir::IgnoreCase);
    // The files are read side by side and taken in in name order, each as
    // soon as it and all before it are read, which overlaps taking in with
    // the reading of the rest. Only pool threads idle now help, and this
    // thread reads too. A file that is excluded, unclean or clashes with
    // those before it is read again here, in its turn, for the exact result
    // and messages; so is one a helper has claimed but not finished when
    // its turn comes and no file is left unclaimed: on a loaded machine
    // that helper may wait long for a core, while reading the file here
    // costs only the file.
    const auto shared = std::make_shared<SharedReads>();
    shared->arch = m_systemArch;
    shared->processor = m_processorType;
    shared->reads.reserve(size_t(names.size()));
    for (const QString &name : names) {
        if (!m_loadedFiles.contains(name)) {
            const QString path = dir.absoluteFilePath(name);
            shared->reads.push_back(
                {name, path, metricsFileShouldBeExcluded(path), MetricDefinitions(), false});
        }
    }
    const int count = int(shared->reads.size());
    shared->ready.reset(new QAtomicInt[size_t(count)]);
    const int helpers = qMin(qMin(QThread::idealThreadCount() - 1, count / 4), 7);
    for (int i = 0; i < helpers; ++i) {
        std::unique_ptr<QRunnable> task(QRunnable::create(ThreadHandOff::marked([shared] {
            metricxml::TextPool pool; // one per thread: its files share their texts
            while (shared->readNext()) {
            }
        })));
        if (!QThreadPool::globalInstance()->tryStart(task.get()))
            break;
        task.release(); // the pool deletes it
    }
    bool ok = true;
    metricxml::TextPool pool;
    for (int i = 0; i < count; ++i) {
        // Until file i is read, read the next unclaimed one; when none is
        // left, file i is a helper's and is read plainly here.
        bool readHere = false;
        while (!shared->ready[i].loadAcquire() && !readHere)
            readHere = !shared->readNext();
        FileRead &read = shared->reads[size_t(i)];
        if ((!readHere && read.clean && takeIn(read.part)) || loadXMLfile(read.path, error))
            m_loadedFiles.insert(read.name);
        else
            ok = false;
        if (!readHere)
            read.part = MetricDefinitions();
    }
    // Every metric's configuration is read again, also those of earlier
    // directories: the files may have changed.
    const QMap<QString, Metric> metrics = m_metrics; // shared, not copied
    for (const Metric &metric : metrics) {
        if (!loadConfiguration(metric, error))
            ok = false;
    }
    return ok;
}

bool MetricDefinitions::loadXMLfile(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, tr("%1: %2").arg(path, file.errorString()));
        return false;
    }
    if (metricsFileShouldBeExcluded(path))
        return true;
    QXmlStreamReader reader(&file);
    return readDocument(reader, path, error);
}

bool MetricDefinitions::readDocument(QXmlStreamReader &reader, const QString &path, QString *error)
{
    bool ok = false;
    if (!Response::readNextStartElement(reader))
        setError(error, tr("%1: failed to read metric definitions start element").arg(path));
    else
        ok = readXml(reader, error);
    if (!ok && error) {
        const QString line = QString::number(reader.lineNumber());
        if (error->isNull())
            *error = tr("%1:%2: error reading XML file").arg(path, line);
        else
            *error = QStringLiteral("%1:%2: %3").arg(path, line, *error);
    }
    return ok;
}

bool MetricDefinitions::metricsFileShouldBeExcluded(const QString &path) const
{
    if ((path.contains(QLatin1String("perf.xml")) || path.contains(QLatin1String("perf-hi1620.xml")))
        && m_systemArch != QLatin1String("aarch64"))
        return true;
    // Set is enough, whatever the value.
    if (path.contains(QLatin1String("rocm.xml"))
        && !suiteEnvText("SAMPLER_DISABLE_ROCM_PROFILING").isNull())
        return true;
    if (path.contains(QLatin1String("nccl.xml"))
        && !suiteEnvText("SAMPLER_DISABLE_NCCL_PROFILING").isNull())
        return true;
    for (const QString &ignored : m_ignoreFiles) {
        if (path.contains(ignored))
            return true;
    }
    return false;
}

bool MetricDefinitions::loadConfiguration(const Metric &metric, QString *error)
{
    const QString path = metric.getConfigurationFilenameUsingLocalEnvironment();
    if (path.isEmpty())
        return true;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, tr("Error: unable to load configuration file %1 for metric %2")
                            .arg(path, metric.getId()));
        return false;
    }
    m_configs.insert(metric.getId(), file.readAll());
    return true;
}

bool MetricDefinitions::writeXMLFile(const QString &path) const
{
    // Through a save file: a failed write leaves the old file whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QXmlStreamWriter writer(&file);
    writer.setAutoFormatting(false);
    writeXML(writer);
    if (writer.hasError()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
