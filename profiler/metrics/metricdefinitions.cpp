/*
 * Holds a catalogue of metrics, groups, sources and configuration bytes, each filed by id, and
 * turns it into a variant map or a byte stream and back. Callers add entries, switch metrics by id
 * or filter, and make the sources' library paths absolute. Streaming has two routes with one byte
 * layout: writeStream and readStream work straight on the fields, and the variant map serves when
 * they decline. A change to the keys, their order or their value types must therefore be made in
 * toQVariantMap, fromQVariantMap, writeStream and readStream together.
 */
#include "profiler/metrics/metricdefinitions.h"

#include "profiler/metrics/metricstream_p.h"
#include "profiler/metrics/metricxml_p.h"

#include "common/utils/boundedstreamreader.h"
#include "platform/kiv-util/pathstring.h"

#include <QBuffer>
#include <QFile>

#include <limits>

using metricxml::tr;

namespace {

const char *const kOption = "--list-metrics";

QString couldNotDisable(const QString &id)
{
    // Both places are filled in one pass, so a "%2" inside an id stays as it is.
    return tr("\nCould not disable metric: %1. Is this metric specified to be always "
              "enabled?\n\nUse the %2 option to see which metrics are always enabled or "
              "disabled.")
        .arg(id, QLatin1String(kOption));
}

// A metric every field of which is set after it is filed: copied into the
// catalogue's map without making and freeing a metric each time.
const Metric &blankMetric()
{
    static const Metric blank;
    return blank;
}

// Of a variant map: the value as a map, empty when it is none. The map
// the variant holds is handed out, not copied.
const QVariantMap &mapOf(const QVariant &value)
{
    static const QVariantMap none;
    // The reference points into the variant and lasts no longer than it does, so a caller passing
    // a temporary, as for the groups, has to copy the map in the same statement.
    return value.type() == QVariant::Map ? *static_cast<const QVariantMap *>(value.constData())
                                         : none;
}

QString processorTypeText(TargetProcessor::Enum type)
{
    // Both stored forms carry these texts, and processorTypeFromText must know each of them. A
    // type without a case here is stored as "Unknown" and does not come back as itself.
    switch (type) {
    case TargetProcessor::Power8:
        return QStringLiteral("Power8");
    case TargetProcessor::Power9:
        return QStringLiteral("Power9");
    case TargetProcessor::KNL:
        return QStringLiteral("KNL");
    default:
        return QStringLiteral("Unknown");
    }
}

TargetProcessor::Enum processorTypeFromText(const QString &text)
{
    if (text == QLatin1String("Power8"))
        return TargetProcessor::Power8;
    if (text == QLatin1String("Power9"))
        return TargetProcessor::Power9;
    if (text == QLatin1String("KNL"))
        return TargetProcessor::KNL;
    return TargetProcessor::Unknown;
}

} // namespace

int MetricDefinitions::registerMetaType()
{
    // The initialiser runs once even when several threads call, and later calls just return the
    // id. The stream operators are registered too, so that a QVariant holding a catalogue can be
    // saved and loaded.
    static const int type = [] {
        const int id = qRegisterMetaType<MetricDefinitions>("MetricDefinitions");
        qRegisterMetaTypeStreamOperators<MetricDefinitions>("MetricDefinitions");
        return id;
    }();
    return type;
}

const QSet<QString> &MetricDefinitions::coreMetrics()
{
    // Ids are matched exactly, and one the catalogue does not hold has no effect. Applying
    // MetricFilterCoreOnly disables whatever is not listed here, so a metric that must stay
    // enabled under that filter has to be added.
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

// The pointer leads into the map and is good only until the catalogue is changed or destroyed;
// null means an unknown id.
const Metric *MetricDefinitions::getMetricById(const QString &id) const
{
    const auto it = m_metrics.constFind(id);
    return it == m_metrics.constEnd() ? nullptr : &it.value();
}

// Changes through the pointer reach this catalogue alone, as the map is unshared before the
// lookup. A later copy of the catalogue shares it again, so the pointer should not be written
// through after one is made.
MetricGroup *MetricDefinitions::getGroupById(const QString &id)
{
    const auto it = m_groups.find(id); // detaches from other copies
    return it == m_groups.end() ? nullptr : &it.value();
}

// Walks the map in id order, as metrics are filed by id and not by index. A null string means that
// no metric has the index.
QString MetricDefinitions::getMetricIdByIndex(quint32 index) const
{
    for (auto it = m_metrics.cbegin(); it != m_metrics.cend(); ++it) {
        if (it->getIndex() == index)
            return it.key();
    }
    return QString();
}

// The result holds copies, disabled metrics among them, so changing one leaves the catalogue as it
// is.
QMap<QString, Metric> MetricDefinitions::getMetricsOnTimeDomain() const
{
    QMap<QString, Metric> metrics;
    for (auto it = m_metrics.cbegin(); it != m_metrics.cend(); ++it) {
        if (it->getDomain() == QLatin1String("time"))
            metrics.insert(it.key(), it.value());
    }
    return metrics;
}

QMap<QString, Metric> MetricDefinitions::getSingleValueMetrics() const
{
    QMap<QString, Metric> metrics;
    for (auto it = m_metrics.cbegin(); it != m_metrics.cend(); ++it) {
        if (it->getDomain() == QLatin1String("single_value"))
            metrics.insert(it.key(), it.value());
    }
    return metrics;
}

void MetricDefinitions::setArchitectureInfo(const QString &systemArch,
                                            TargetProcessor::Enum processorType)
{
    m_systemArch = systemArch;
    m_processorType = processorType;
}

bool MetricDefinitions::addSource(const MetricSource &source)
{
    // The first source filed under an id stays and a later one is refused, unlike addDefinition,
    // where the later metric replaces the earlier.
    if (m_sources.contains(source.getId()))
        return false;
    m_sources.insert(source.getId(), source);
    return true;
}

bool MetricDefinitions::addGroup(const MetricGroup &group)
{
    if (m_groups.contains(group.getId()))
        return false;
    m_groups.insert(group.getId(), group);
    return true;
}

// Files the metric under its id with the counter's index, whatever index it came with: with the
// counter at 7 the metric gets 7, 7 is returned and the counter moves to 8. The last index given
// is 2147483647; after that the result is -1 and nothing is filed.
int MetricDefinitions::addDefinition(const Metric &metric)
{
    // The index travels as a signed number: none is given past its range.
    if (m_indexForNewMetric > quint32(std::numeric_limits<int>::max()))
        return -1;
    // The map keeps a copy, so the index is set on that copy and the caller's own metric does not
    // change.
    m_metrics.insert(metric.getId(), metric)->setIndex(m_indexForNewMetric);
    return int(m_indexForNewMetric++);
}

// Works through the ids in order and stops at the first failure, with the metrics before it
// already enabled. An empty id is skipped unless a metric is filed under it.
bool MetricDefinitions::enableMetrics(const QStringList &ids, QString &errorText)
{
    for (const QString &id : ids) {
        const auto it = m_metrics.find(id);
        if (it == m_metrics.end()) {
            if (id.isEmpty())
                continue;
            errorText = tr("\nRequested enabling of unrecognised metric: %1.\n\nUse the %2 "
                           "option to see a list of available metrics.")
                            .arg(id, QLatin1String(kOption));
            return false;
        }
        // setEnabled returns nothing, so the flag is read back to find out whether the metric's
        // setting refused the change.
        it->setEnabled(true);
        if (!it->isEnabled()) {
            errorText = tr("\nCould not enable metric: %1. Is this metric specified to be never "
                           "enabled?\n\nUse the %2 option to see which metrics are always "
                           "enabled or disabled.")
                            .arg(id, QLatin1String(kOption));
            return false;
        }
    }
    return true;
}

bool MetricDefinitions::disableMetrics(const QStringList &ids, QString &errorText)
{
    for (const QString &id : ids) {
        const auto it = m_metrics.find(id);
        if (it == m_metrics.end()) {
            if (id.isEmpty())
                continue;
            errorText = tr("\nRequested disabling of unrecognised metric: %1.\n\nUse the %2 "
                           "option to see a list of available metrics.")
                            .arg(id, QLatin1String(kOption));
            return false;
        }
        it->setEnabled(false);
        if (it->isEnabled()) {
            errorText = couldNotDisable(id);
            return false;
        }
    }
    return true;
}

bool MetricDefinitions::setMetricsFlags(const QStringList &enable, const QStringList &disable,
                                        QString &errorText)
{
    // Enabling comes first, so an id in both lists ends up disabled. When the first list fails the
    // second is not tried, and errorText keeps the first failure's message.
    m_flagsSet = enableMetrics(enable, errorText) && disableMetrics(disable, errorText);
    return m_flagsSet;
}

// Only turns metrics off: one the filter accepts keeps its present state, enabled or not. An
// always-enabled metric outside the filter makes the call fail, with metrics before it already
// disabled and no source removed.
bool MetricDefinitions::applyFilter(const MetricFilter &filter, QString &errorText)
{
    for (auto it = m_metrics.begin(); it != m_metrics.end(); ++it) {
        if (filter(it.value()))
            continue;
        it->setEnabled(false);
        if (it->isEnabled()) {
            errorText = couldNotDisable(it.key());
            return false;
        }
    }
    // Has to follow the loop, since which sources are unused depends on the metrics just disabled.
    removeUnusedSources();
    return true;
}

// A source stays while at least one enabled metric names it. Switch metrics on before this call,
// as enabling one later does not bring its removed source back.
void MetricDefinitions::removeUnusedSources()
{
    QSet<QString> used;
    for (const Metric &metric : qAsConst(m_metrics)) {
        if (metric.isEnabled())
            used.insert(metric.getSourceId());
    }
    // erase hands back the entry after the removed one, so the loop steps on only where it keeps
    // an entry.
    for (auto it = m_sources.begin(); it != m_sources.end();) {
        if (used.contains(it.key()))
            ++it;
        else
            it = m_sources.erase(it);
    }
}

// A relative path is joined to the directory only when a file exists there: "lib.so" stays
// "lib.so" if the directory holds no such file. A null directory leaves the path alone too.
QString MetricDefinitions::makePathAbsoluteIfExists(const QString &directory, const QString &path)
{
    if (PathString::isAbsolute(path))
        return path;
    if (!directory.isNull()) {
        const QString candidate = PathString::filePath(directory, path);
        if (QFile::exists(candidate))
            return candidate;
    }
    return path;
}

QString MetricDefinitions::makePathAbsolute(const QString &directory, const QString &path)
{
    // Existence is not tested, so a relative path is joined to the directory even when no file is
    // there.
    return PathString::isAbsolute(path) ? path : PathString::filePath(directory, path);
}

namespace {

template<typename Resolve>
void resolveSourcePaths(QMap<QString, MetricSource> &sources, const QString &directory,
                        Resolve resolve)
{
    for (MetricSource &source : sources) {
        source.setSharedLibrary(resolve(directory, source.getSharedLibrary()));
        // The paths are changed in a local list, which has to be set back on the source; their
        // order and number stay the same.
        QStringList preloads = source.getPreloads();
        for (QString &preload : preloads)
            preload = resolve(directory, preload);
        source.setPreloads(preloads);
    }
}

} // namespace

void MetricDefinitions::makeUserSharedLibraryPathsAbsolute(const QString &directory)
{
    resolveSourcePaths(m_sources, directory, &MetricDefinitions::makePathAbsoluteIfExists);
}

void MetricDefinitions::makeZorvaneSharedLibraryPathsAbsolute(const QString &directory)
{
    resolveSourcePaths(m_sources, directory, &MetricDefinitions::makePathAbsolute);
}

// catalogue := {"metrics": {id: metric}, "groups": {id: group},
//               "sources": {id: source}, "configs": {id: base64 bytes},
//               "indexForNewMetric": text, "mSystemArch": text,
//               "mProcessorType": "Power8|Power9|KNL|Unknown", "mTargetCpuId": text}
MetricDefinitions MetricDefinitions::fromQVariantMap(const QVariantMap &map)
{
    // A copy of the top map only: the maps below it stay shared, and so
    // are read where they are.
    return fromQVariantMap(QVariantMap(map));
}

// An empty map gives a catalogue without entries, with index 0 and an unknown processor;
// operator>> relies on this after a broken stream.
MetricDefinitions MetricDefinitions::fromQVariantMap(QVariantMap &&map)
{
    // The maps come in key order: each entry goes in at the end.
    MetricDefinitions definitions;
    definitions.m_indexForNewMetric
        = map.value(QStringLiteral("indexForNewMetric")).toString().toUInt();
    // Taking the entry out and clearing the variant leaves the local map as the only holder,
    // unless the caller still shares it. Without the clear, the variant would keep a share and the
    // branch that frees the maps early would not run.
    QVariant metricsValue = map.take(QStringLiteral("metrics"));
    QVariantMap metrics = mapOf(metricsValue);
    metricsValue.clear();
    // The blank is filed first and then filled where it lies, which spares copying a finished
    // metric. readQVariantMap sets every field, so nothing of the blank is left over.
    auto fileMetric = [&definitions](const QString &id, const QVariant &value) {
        Metric::readQVariantMap(
            mapOf(value),
            *definitions.m_metrics.insert(definitions.m_metrics.cend(), id, blankMetric()));
    };
    if (metrics.isDetached()) {
        // Nothing else holds the metrics' maps: each is let go as soon as
        // it is read, while its nodes are still in the cache, instead of in
        // a walk of its own over them all once they have left it.
        for (auto it = metrics.begin(); it != metrics.end(); ++it) {
            fileMetric(it.key(), it.value());
            it.value().clear();
        }
    } else {
        // Others may still share these maps, so they are only read; the const iterators keep the
        // loop from detaching and copying the map.
        for (auto it = metrics.cbegin(); it != metrics.cend(); ++it)
            fileMetric(it.key(), it.value());
    }
    const QVariantMap groups = mapOf(map.value(QStringLiteral("groups")));
    for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
        definitions.m_groups.insert(definitions.m_groups.cend(), it.key(),
                                    MetricGroup::fromQVariantMap(mapOf(it.value())));
    }
    const QVariantMap sources = mapOf(map.value(QStringLiteral("sources")));
    for (auto it = sources.cbegin(); it != sources.cend(); ++it) {
        definitions.m_sources.insert(definitions.m_sources.cend(), it.key(),
                                     MetricSource::fromQVariantMap(mapOf(it.value())));
    }
    const QVariantMap configs = mapOf(map.value(QStringLiteral("configs")));
    for (auto it = configs.cbegin(); it != configs.cend(); ++it) {
        definitions.m_configs.insert(definitions.m_configs.cend(), it.key(),
                                     QByteArray::fromBase64(it.value().toByteArray()));
    }
    definitions.m_systemArch = map.value(QStringLiteral("mSystemArch")).toString();
    definitions.m_processorType
        = processorTypeFromText(map.value(QStringLiteral("mProcessorType")).toString());
    definitions.m_targetCpuId = map.value(QStringLiteral("mTargetCpuId")).toString();
    return definitions;
}

QVariantMap MetricDefinitions::toQVariantMap() const
{
    QVariantMap metrics;
    for (auto it = m_metrics.cbegin(); it != m_metrics.cend(); ++it)
        metrics.insert(metrics.cend(), it.key(), it->toQVariantMap());
    QVariantMap groups;
    for (auto it = m_groups.cbegin(); it != m_groups.cend(); ++it)
        groups.insert(groups.cend(), it.key(), it->toQVariantMap());
    QVariantMap sources;
    for (auto it = m_sources.cbegin(); it != m_sources.cend(); ++it)
        sources.insert(sources.cend(), it.key(), it->toQVariantMap());
    QVariantMap configs;
    for (auto it = m_configs.cbegin(); it != m_configs.cend(); ++it)
        configs.insert(configs.cend(), it.key(), it->toBase64());

    QVariantMap map;
    map.insert(QStringLiteral("metrics"), metrics);
    map.insert(QStringLiteral("groups"), groups);
    map.insert(QStringLiteral("sources"), sources);
    map.insert(QStringLiteral("configs"), configs);
    // Stored as decimal text, as in writeStream. A numeric variant would change the bytes, and
    // readKey, which expects a string here, would refuse them.
    map.insert(QStringLiteral("indexForNewMetric"), QString::number(m_indexForNewMetric));
    map.insert(QStringLiteral("mSystemArch"), m_systemArch);
    map.insert(QStringLiteral("mProcessorType"), processorTypeText(m_processorType));
    map.insert(QStringLiteral("mTargetCpuId"), m_targetCpuId);
    return map;
}

namespace {

// The catalogue map's keys in the order its stream form holds them (the
// last key first).
const char *const kSourcesKey = "sources";
const char *const kMetricsKey = "metrics";
// Capitals sort before small letters, so "mTargetCpuId" comes before "metrics" in the map and
// after it in this reversed order.
const char *const kTargetCpuIdKey = "mTargetCpuId";
const char *const kSystemArchKey = "mSystemArch";
const char *const kProcessorTypeKey = "mProcessorType";
const char *const kIndexKey = "indexForNewMetric";
const char *const kGroupsKey = "groups";
const char *const kConfigsKey = "configs";
// The number of keys above. readStream turns down a map with any other count, so a new key needs
// this raised along with its own write and read.
constexpr quint32 kTopKeys = 8;
// A map entry at its smallest: an empty key and a variant's header.
constexpr qint64 kMinEntrySize = 9;

// Lays the items out as Qt streams a QVariantMap: the count, then each key with its variant, from
// the last to the first. False means that the writer did not take an item's map, and the whole
// direct form is then given up.
template<typename Item>
bool writeItemMaps(metricstream::Writer &writer, const QMap<QString, Item> &items)
{
    writer.count(quint32(items.size()));
    for (auto it = items.cend(); it != items.cbegin();) {
        --it;
        writer.string(it.key());
        writer.header(QMetaType::QVariantMap);
        if (!writer.map(it->toQVariantMap()))
            return false;
    }
    return true;
}

// Name and header are consumed in stream order, so the checks cannot be swapped. The keys come in
// one fixed order, and a different name at this place fails the read.
bool readKey(metricstream::Reader &reader, const char *expected, int type)
{
    QString name;
    return reader.string(name) && name == QLatin1String(expected) && reader.header(type);
}

// A map of items by id whose maps Reader::map reads, made by fromMap.
template<typename Item, typename FromMap>
bool readItemMaps(metricstream::Reader &reader, QMap<QString, Item> &items, FromMap fromMap)
{
    quint32 count = 0;
    if (!reader.count(count, kMinEntrySize))
        return false;
    QString id;
    QString previous;
    QVariantMap map;
    // For the ids a, b, c the stream holds c, b, a; inserting each at the front restores the
    // ascending order without a search.
    for (quint32 i = 0; i < count; ++i) {
        if (!reader.key(id, previous, i == 0) || !reader.header(QMetaType::QVariantMap)
            || !reader.map(map))
            return false;
        items.insert(items.cbegin(), id, fromMap(map)); // below every id so far
    }
    return true;
}

} // namespace

// Must give the same bytes as toQVariantMap sent through Qt's operators, since operator>> may read
// them by either route. The reserve is capped at 262144 metrics, or 536870912 bytes, which keeps
// the product inside an int. After false the writer's content is incomplete and must be dropped.
bool MetricDefinitions::writeStream(metricstream::Writer &writer) const
{
    // Some 2 kB a metric: one allocation instead of one per doubling.
    writer.reserve(qMin(m_metrics.size(), 1 << 18) * 2048);
    writer.count(kTopKeys);
    writer.string(QLatin1String(kSourcesKey));
    writer.header(QMetaType::QVariantMap);
    if (!writeItemMaps(writer, m_sources))
        return false;
    writer.string(QLatin1String(kMetricsKey));
    writer.header(QMetaType::QVariantMap);
    writer.count(quint32(m_metrics.size()));
    // The map's nodes are walked once, forwards (a step back is a search
    // up and down the tree), and written from the last; the texts of
    // metrics a few ahead are fetched while one is written.
    std::vector<QMap<QString, Metric>::const_iterator> nodes;
    nodes.reserve(size_t(m_metrics.size()));
    for (auto it = m_metrics.cbegin(); it != m_metrics.cend(); ++it)
        nodes.push_back(it);
    constexpr size_t ahead = 3;
    // Fetches the last three metrics, or all if there are fewer, because the next loop asks only
    // for the one three places ahead. With ten metrics this covers 9, 8 and 7, and the next loop
    // then asks for 6 before it writes 9.
    for (size_t i = nodes.size(); i > 0 && i + ahead > nodes.size(); --i)
        nodes[i - 1]->fetchTexts();
    for (size_t i = nodes.size(); i > 0;) {
        --i;
        // The test also keeps the unsigned subtraction from wrapping for the last three metrics
        // written.
        if (i >= ahead)
            nodes[i - ahead]->fetchTexts();
        writer.string(nodes[i].key());
        writer.header(QMetaType::QVariantMap);
        nodes[i]->writeMapStream(writer);
    }
    writer.string(QLatin1String(kTargetCpuIdKey));
    writer.stringValue(m_targetCpuId);
    writer.string(QLatin1String(kSystemArchKey));
    writer.stringValue(m_systemArch);
    writer.string(QLatin1String(kProcessorTypeKey));
    writer.stringValue(processorTypeText(m_processorType));
    writer.string(QLatin1String(kIndexKey));
    writer.stringValue(QString::number(m_indexForNewMetric));
    writer.string(QLatin1String(kGroupsKey));
    writer.header(QMetaType::QVariantMap);
    if (!writeItemMaps(writer, m_groups))
        return false;
    writer.string(QLatin1String(kConfigsKey));
    writer.header(QMetaType::QVariantMap);
    writer.count(quint32(m_configs.size()));
    for (auto it = m_configs.cend(); it != m_configs.cbegin();) {
        --it;
        writer.string(it.key());
        // Typed as bytes and not as a string, because toQVariantMap puts the QByteArray from
        // toBase64 into the variant.
        writer.header(QMetaType::QByteArray);
        writer.bytes(it->toBase64());
    }
    return true;
}

// Accepts the eight keys only in writeStream's order and with its value types. On false
// definitions may be part filled, so a caller passes a fresh catalogue and uses it on success
// alone.
bool MetricDefinitions::readStream(metricstream::Reader &reader, MetricDefinitions &definitions)
{
    quint32 count = 0;
    if (!reader.count(count, kMinEntrySize) || count != kTopKeys)
        return false;
    if (!readKey(reader, kSourcesKey, QMetaType::QVariantMap)
        || !readItemMaps(reader, definitions.m_sources, &MetricSource::fromQVariantMap))
        return false;

    if (!readKey(reader, kMetricsKey, QMetaType::QVariantMap)
        || !reader.count(count, kMinEntrySize))
        return false;
    QString id;
    QString previous;
    for (quint32 i = 0; i < count; ++i) {
        if (!reader.key(id, previous, i == 0) || !reader.header(QMetaType::QVariantMap))
            return false;
        // Below every id so far; a failed read drops the whole catalogue.
        const auto it
            = definitions.m_metrics.insert(definitions.m_metrics.cbegin(), id, blankMetric());
        if (!Metric::readMapStream(reader, *it))
            return false;
    }

    QString text;
    if (!readKey(reader, kTargetCpuIdKey, QMetaType::QString) || !reader.string(text))
        return false;
    definitions.m_targetCpuId = text;
    if (!readKey(reader, kSystemArchKey, QMetaType::QString) || !reader.string(text))
        return false;
    definitions.m_systemArch = text;
    if (!readKey(reader, kProcessorTypeKey, QMetaType::QString) || !reader.string(text))
        return false;
    definitions.m_processorType = processorTypeFromText(text);
    if (!readKey(reader, kIndexKey, QMetaType::QString) || !reader.string(text))
        return false;
    definitions.m_indexForNewMetric = text.toUInt();
    if (!readKey(reader, kGroupsKey, QMetaType::QVariantMap)
        || !readItemMaps(reader, definitions.m_groups, &MetricGroup::fromQVariantMap))
        return false;

    if (!readKey(reader, kConfigsKey, QMetaType::QVariantMap)
        || !reader.count(count, kMinEntrySize))
        return false;
    QByteArray bytes;
    // The id variables are reused from the metrics; i == 0 marks the start of a new map.
    for (quint32 i = 0; i < count; ++i) {
        if (!reader.key(id, previous, i == 0) || !reader.header(QMetaType::QByteArray)
            || !reader.bytes(bytes))
            return false;
        definitions.m_configs.insert(definitions.m_configs.cbegin(), id,
                                     QByteArray::fromBase64(bytes));
    }
    return true;
}

// The loaded files, the flags state and m_ignoreFiles count here, though neither stored form
// carries them. A catalogue read back therefore equals its source only where the source has these
// three as a new catalogue does.
bool MetricDefinitions::operator==(const MetricDefinitions &o) const
{
    return m_loadedFiles == o.m_loadedFiles && m_metrics == o.m_metrics && m_groups == o.m_groups
        && m_sources == o.m_sources && m_configs == o.m_configs
        && m_indexForNewMetric == o.m_indexForNewMetric && m_flagsSet == o.m_flagsSet
        && m_systemArch == o.m_systemArch && m_processorType == o.m_processorType
        && m_targetCpuId == o.m_targetCpuId && m_ignoreFiles == o.m_ignoreFiles;
}

// Both ways the bytes are those of the variant map through Qt's own stream
// operators; the catalogue is written and read straight from its fields
// where the stream allows it.
QDataStream &operator<<(QDataStream &out, const MetricDefinitions &definitions)
{
    // The direct route fills a writer in memory and touches the stream only once that has worked,
    // so a failed try leaves nothing behind and the variant map can still be written.
    if (out.device() && metricstream::usable(out)) {
        metricstream::Writer writer(out.byteOrder());
        if (definitions.writeStream(writer)) {
            // An empty buffer takes the bytes as they are: a catalogue's
            // megabytes would otherwise be copied once more, into memory
            // that is new to the process.
            auto *buffer = qobject_cast<QBuffer *>(out.device());
            if (buffer && buffer->isWritable() && buffer->pos() == 0 && buffer->buffer().isEmpty()) {
                buffer->buffer() = writer.take();
                // Replacing the content does not move the buffer's position. It is set to the end
                // so that whatever the stream writes next follows the catalogue instead of
                // overwriting it.
                if (!buffer->seek(buffer->buffer().size()))
                    out.setStatus(QDataStream::WriteFailed);
                return out;
            }
            out.writeRawData(writer.data().constData(), writer.data().size());
            return out;
        }
    }
    return out << definitions.toQVariantMap();
}

namespace {

// The catalogue as writeStream writes it, read in place from the buffer the
// stream reads; false, with the stream as it was, for anything else.
bool readInPlace(QDataStream &in, MetricDefinitions &definitions)
{
    auto *buffer = qobject_cast<QBuffer *>(in.device());
    if (!buffer || !buffer->isReadable() || buffer->isTransactionStarted()
        || !metricstream::usable(in))
        return false;
    const QByteArray &data = buffer->data();
    const qint64 start = buffer->pos();
    // The reader's start pointer must lie within the data or just at its end, where the range is
    // empty.
    if (start < 0 || start > data.size())
        return false;
    metricstream::Reader reader(data.constData() + start, data.constData() + data.size(),
                                in.byteOrder());
    // A separate catalogue takes the values, so a failure halfway leaves the caller's untouched.
    // The buffer moves only after a full read, by the bytes used: from 100, with 5000 used, to
    // 5100.
    MetricDefinitions read;
    if (!MetricDefinitions::readStream(reader, read) || !buffer->seek(start + reader.consumed()))
        return false;
    definitions = read;
    return true;
}

} // namespace

QDataStream &operator>>(QDataStream &in, MetricDefinitions &definitions)
{
    if (readInPlace(in, definitions))
        return in;
    // A catalogue can come from a peer: its nesting and counts are bounded,
    // and a broken stream leaves the map empty.
    QVariantMap map;
    bounded::readVariantMap(in, map);
    if (in.status() != QDataStream::Ok)
        map.clear();
    // Moving the map in lets the metrics' maps be freed while they are read. After a broken stream
    // the old content of definitions is still replaced, by an empty catalogue, and the stream's
    // status tells the caller.
    definitions = MetricDefinitions::fromQVariantMap(std::move(map));
    return in;
}
