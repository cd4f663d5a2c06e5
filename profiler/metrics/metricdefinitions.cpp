#include "profiler/metrics/metricdefinitions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("MetricDefinitions", text);
}

void setError(QString *error, const QString &message)
{
    if (error)
        *error = message;
}

QString readerFileName(const QXmlStreamReader &reader)
{
    if (auto *file = qobject_cast<QFile *>(reader.device()))
        return file->fileName();
    return QStringLiteral("<unknown>");
}

void warnSkipping(const QXmlStreamReader &reader, const char *prefix)
{
    qWarning("%s%s:%d: Skipping unexpected element: %s", prefix, qPrintable(readerFileName(reader)),
             int(reader.lineNumber()), qPrintable(reader.name().toString()));
}

// Elements of the format that this catalogue does not hold yet: skipped
// without a warning, as they are not unexpected.
bool isKnownMetricChild(const QStringRef &name)
{
    static const char *const names[] = {"units",    "dataType",   "domain", "sparse", "onePerNode",
                                        "backfill", "derivative", "source", "data",   "configFile"};
    for (const char *known : names) {
        if (name == QLatin1String(known))
            return true;
    }
    return false;
}

bool isKnownDisplayChild(const QStringRef &name)
{
    static const char *const names[] = {"type",
                                        "displayFactor",
                                        "displayUnits",
                                        "autoDisplayFactor",
                                        "significantFigures",
                                        "decimalPlaces",
                                        "colour",
                                        "widgetColour",
                                        "bytesInSI",
                                        "normalizePercentagesToCoresPerProcess",
                                        "clampPercentages",
                                        "accumulate",
                                        "rel"};
    for (const char *known : names) {
        if (name == QLatin1String(known))
            return true;
    }
    return false;
}

bool isValidMetricId(const QString &id)
{
    if (id.isEmpty())
        return false;
    QString bare = id;
    bare.remove(QLatin1Char('.'));
    static const QRegularExpression nonWord(QStringLiteral("\\W+"));
    return !bare.contains(nonWord);
}

} // namespace

bool MetricDefinitions::loadMetricDefinitionsDirectory(const QString &directory, QString *error)
{
    QDir dir(directory);
    const QStringList names
        = dir.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    bool ok = true;
    for (const QString &name : names) {
        if (m_loadedFiles.contains(name))
            continue;
        if (loadXMLfile(dir.absoluteFilePath(name), error))
            m_loadedFiles.insert(name);
        else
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
    QXmlStreamReader reader(&file);
    bool ok = false;
    if (!reader.readNextStartElement()) {
        setError(error, tr("%1: failed to read metric definitions start element").arg(path));
    } else {
        ok = readXml(reader, error);
    }
    if (!ok && error) {
        const QString line = QString::number(reader.lineNumber());
        if (error->isNull())
            *error = tr("%1:%2: error reading XML file").arg(path, line);
        else
            *error = QStringLiteral("%1:%2: %3").arg(path, line, *error);
    }
    return ok;
}

bool MetricDefinitions::readXml(QXmlStreamReader &reader, QString *error)
{
    const QString root = QStringLiteral("metricdefinitions");
    if (reader.name() != root) {
        setError(error,
                 tr("failed to read metric definitions start element, the element found is %1 "
                    "instead of %2")
                     .arg(reader.name().toString(), root));
        return false;
    }
    const QXmlStreamAttributes attributes = reader.attributes();
    if (attributes.hasAttribute(QLatin1String("version"))) {
        const QString version = attributes.value(QLatin1String("version")).toString();
        if (version != QLatin1String("1") && version != QLatin1String("1.0")
            && version != QLatin1String("1.1")) {
            setError(error,
                     tr("Error: metricdefinitions version '%1' not supported, expected version 1 "
                        "or 1.1")
                         .arg(version));
            return false;
        }
    }
    // A document cut off after a complete element keeps what was read.
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("metric")) {
            if (!readXMLMetric(reader, error))
                return false;
        } else {
            if (reader.name() != QLatin1String("metricGroup")
                && reader.name() != QLatin1String("source"))
                warnSkipping(reader, "");
            reader.skipCurrentElement();
        }
    }
    return !reader.hasError() || reader.error() == QXmlStreamReader::PrematureEndOfDocumentError;
}

bool MetricDefinitions::readXMLMetric(QXmlStreamReader &reader, QString *error)
{
    const QString id = reader.attributes().value(QLatin1String("id")).toString();
    if (!isValidMetricId(id)) {
        setError(error,
                 tr("Error: metric id '%1' has invalid characters. Valid characters are numbers, "
                    "letters, '.' and '_'")
                     .arg(id));
        return false;
    }
    if (m_metrics.contains(id)) {
        setError(error, tr("Error: metric id '%1' already exists").arg(id));
        return false;
    }
    Metric metric(id);
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("enabled")) {
            Metric::EnabledSetting setting;
            if (!Metric::enabledSettingFromString(reader.readElementText().trimmed(), &setting)) {
                setError(error,
                         tr("failed to read metric child element, the element found is %1 "
                            "instead of %2")
                             .arg(reader.name().toString(), QStringLiteral("metric")));
                return false;
            }
            metric.setEnabledSetting(setting);
        } else if (reader.name() == QLatin1String("display")) {
            if (!readXMLMetricDisplay(reader, metric))
                return false;
        } else {
            if (!isKnownMetricChild(reader.name()))
                warnSkipping(reader, "");
            reader.skipCurrentElement();
        }
    }
    if (reader.hasError())
        return false;
    if (addDefinition(metric) < 0) {
        setError(error, tr("Error: failed to insert metric id '%1'").arg(id));
        return false;
    }
    return true;
}

bool MetricDefinitions::readXMLMetricDisplay(QXmlStreamReader &reader, Metric &metric)
{
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("displayName")) {
            metric.setDisplayName(reader.readElementText().trimmed());
        } else if (reader.name() == QLatin1String("description")) {
            metric.setDescription(reader.readElementText().trimmed());
        } else {
            if (!isKnownDisplayChild(reader.name()))
                warnSkipping(reader, "LUM: ");
            reader.skipCurrentElement();
        }
    }
    return !reader.hasError();
}

qint64 MetricDefinitions::addDefinition(const Metric &metric)
{
    if (m_metrics.contains(metric.getId()))
        return -1;
    Metric added = metric;
    added.setIndex(m_indexForNewMetric);
    m_metrics.insert(added.getId(), added);
    return m_indexForNewMetric++;
}

const QSet<QString> &MetricDefinitions::coreMetrics()
{
    static const QSet<QString> ids {
        // Instruction mix.
        QStringLiteral("instr_branch"), QStringLiteral("instr_fp"),
        QStringLiteral("instr_implicit_mem"), QStringLiteral("instr_int"),
        QStringLiteral("instr_mem"), QStringLiteral("instr_other"),
        QStringLiteral("instr_scalar_fp"), QStringLiteral("instr_scalar_int"),
        QStringLiteral("instr_vector_fp"), QStringLiteral("instr_vector_int"),
        // CPU time.
        QStringLiteral("cpu_time_percentage"), QStringLiteral("user_time_percentage"),
        QStringLiteral("system_time_percentage"),
        // Context switches.
        QStringLiteral("voluntary_context_switches"),
        QStringLiteral("involuntary_context_switches"),
        // Memory.
        QStringLiteral("rss"), QStringLiteral("memory_per_node"),
        // MPI.
        QStringLiteral("mpi_call_time"), QStringLiteral("mpi_calls"),
        QStringLiteral("mpi_collect"), QStringLiteral("mpi_collect_bytes"),
        QStringLiteral("mpi_p2p"), QStringLiteral("mpi_p2p_bytes"), QStringLiteral("mpi_recv"),
        QStringLiteral("mpi_sent"),
        // Energy.
        QStringLiteral("system_power"), QStringLiteral("system_energy"),
    };
    return ids;
}

bool MetricDefinitions::MetricFilterCoreOnly::operator()(const Metric &metric) const
{
    return coreMetrics().contains(metric.getId());
}

bool MetricDefinitions::applyFilter(const MetricFilter &filter, QString &errorText)
{
    for (auto it = m_metrics.begin(); it != m_metrics.end(); ++it) {
        if (filter(it.value()))
            continue;
        it.value().setEnabled(false);
        if (it.value().isEnabled()) {
            errorText = QCoreApplication::translate(
                                "MetricDefinitions",
                                "\nCould not disable metric: %1. Is this metric specified to be "
                                "always enabled?\n\nUse the %2 option to see which metrics are "
                                "always enabled or disabled.")
                                .arg(it.key(), QStringLiteral("--list-metrics"));
            return false;
        }
    }
    return true;
}
