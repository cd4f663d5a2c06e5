// The sampler's description of a run's metrics: one FlatBuffers table per
// collected metric and per source these metrics use, added to the caller's
// builder, and one file per stored configuration content.
//
//   metric table: 0 index (uint32), 1 divide by sample time (bool),
//     2 backfill (bool), 3 domain (ubyte: 0 "time", 1 other),
//     4 data type (ubyte: 1 "uint64_t", 3 "double", 0 other),
//     5 source id, 6 function, 7 custom data, 8 init function (strings),
//     9 data item bytes (vector of ubyte)
//   source table: 0 id, 1 shared library, 2 start function,
//     3 stop function (strings), 4 data item bytes (vector of ubyte)
#include "profiler/metrics/metricdefinitions.h"

#include "platform/kiv-util/pathstring.h"

#include <QSaveFile>
#include <QSet>

#include <flatbuffers/flatbuffers.h>

namespace {

constexpr flatbuffers::voffset_t field(int id)
{
    return flatbuffers::voffset_t((id + 2) * sizeof(flatbuffers::voffset_t));
}

// Latin-1, cut at the first NUL; FlatBuffers adds its own terminator.
flatbuffers::Offset<flatbuffers::String> latin1String(flatbuffers::FlatBufferBuilder &builder,
                                                       const QString &text)
{
    QByteArray bytes = text.toLatin1();
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    return builder.CreateString(bytes.constData(), size_t(bytes.size()));
}

flatbuffers::Offset<flatbuffers::Vector<uint8_t>> byteVector(
    flatbuffers::FlatBufferBuilder &builder, const MetricDefinitionData &data)
{
    const QByteArray bytes = data.toByteArray();
    return builder.CreateVector(reinterpret_cast<const uint8_t *>(bytes.constData()),
                                size_t(bytes.size()));
}

uint8_t dataTypeCode(const QString &type)
{
    if (type == QLatin1String("uint64_t"))
        return 1;
    if (type == QLatin1String("double"))
        return 3;
    return 0;
}

} // namespace

QString MetricDefinitions::samplerConfigFilePath(const QString &prefix, const QString &metricId)
{
    const QString start = prefix + QLatin1Char('.');
    const int room = 255 - PathString(start).fileName().size() - 7; // ".config"
    const int n = qBound(0, room, metricId.size());
    // No separator survives, so the file stays in the prefix's directory.
    QString key = metricId.left(n);
    for (QChar &c : key) {
        const ushort u = c.unicode();
        const bool keep = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z')
            || (u >= '0' && u <= '9') || u == '.' || u == '_';
        if (!keep)
            c = QLatin1Char('_');
    }
    return start + key + QStringLiteral(".config");
}

bool MetricDefinitions::writeConfigForSamplerInFile(flatbuffers::FlatBufferBuilder &builder,
                                                    MetricDefinitionsFlatBufferOffsets &offsets,
                                                    const QString &prefix,
                                                    bool includeOnePerNodeMetrics,
                                                    QStringList &writtenFiles) const
{
    offsets.lastMetricIndex = qint32(m_metrics.size()) - 1;

    QSet<QString> usedSources;
    for (const Metric &metric : m_metrics) {
        if (!metric.isEnabled() || (metric.isOnePerNode() && !includeOnePerNodeMetrics))
            continue;
        const auto sourceId = latin1String(builder, metric.getSourceId());
        const auto function = latin1String(builder, metric.getFunctionName());
        const auto customData = latin1String(builder, metric.getCustomData());
        const auto initFunction = latin1String(builder, metric.getInitFunctionName());
        const auto data = byteVector(builder, metric.data());

        const flatbuffers::uoffset_t start = builder.StartTable();
        builder.AddOffset(field(9), data);
        builder.AddOffset(field(8), initFunction);
        builder.AddOffset(field(7), customData);
        builder.AddOffset(field(6), function);
        builder.AddOffset(field(5), sourceId);
        builder.AddElement<uint32_t>(field(0), metric.getIndex(), 0);
        builder.AddElement<uint8_t>(field(4), dataTypeCode(metric.getDataType()), 0);
        builder.AddElement<uint8_t>(field(3), metric.getDomain() == QLatin1String("time") ? 0 : 1,
                                    0);
        builder.AddElement<uint8_t>(field(2), metric.getBackfill(), 0);
        builder.AddElement<uint8_t>(field(1), metric.getDivideBySampleTime(), 0);
        offsets.metricOffsets.push_back(builder.EndTable(start));
        usedSources.insert(metric.getSourceId());
    }

    for (const MetricSource &source : m_sources) {
        if (!usedSources.contains(source.getId()))
            continue;
        const auto id = latin1String(builder, source.getId());
        const auto library = latin1String(builder, source.getSharedLibrary());
        const auto startFunction = latin1String(builder, source.getStartProfilingFunctionName());
        const auto stopFunction = latin1String(builder, source.getStopProfilingFunctionName());
        const auto data = byteVector(builder, source.data());

        const flatbuffers::uoffset_t start = builder.StartTable();
        builder.AddOffset(field(4), data);
        builder.AddOffset(field(3), stopFunction);
        builder.AddOffset(field(2), startFunction);
        builder.AddOffset(field(1), library);
        builder.AddOffset(field(0), id);
        offsets.sourceOffsets.push_back(builder.EndTable(start));
    }

    for (auto it = m_configs.cbegin(); it != m_configs.cend(); ++it) {
        const QString path = samplerConfigFilePath(prefix, it.key());
        // Written whole or not at all: a sampler never reads a cut file.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(it.value()) != it.value().size()
            || !file.commit())
            return false;
        writtenFiles.append(path);
    }
    return true;
}
