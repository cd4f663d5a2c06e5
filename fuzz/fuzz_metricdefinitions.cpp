// The profiler's metric definition files, which users and sites add to
// the suite, and the catalogue's stream form, which crosses the portal from
// the host the metrics were loaded on. The input is read both ways.
//
// A file that reads is written again; the written file reads back to a
// catalogue that writes the same text. A catalogue, read either way,
// reads back from its variant map as it was but for its display factors,
// which the map carries with 6 significant digits; its spent map and its
// stream forms (its own and the plain one of its variant map) read back to
// that same catalogue.
//
// Input: a definition file as UTF-8, and the same bytes as a stream.

#include "fuzzsupport.h"

#include "common/protocol/response.h"
#include "profiler/metrics/metricdefinitions.h"

#include <QBuffer>
#include <QDataStream>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

// The catalogue of a definition file; false when the file is refused.
bool readFile(const QString &text, MetricDefinitions &definitions)
{
    QXmlStreamReader reader(text);
    if (!Response::readNextStartElement(reader))
        return false;
    QString error;
    return definitions.readXml(reader, &error);
}

QString written(const MetricDefinitions &definitions)
{
    QString text;
    QXmlStreamWriter writer(&text);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    definitions.writeXML(writer);
    writer.writeEndDocument();
    return text;
}

QByteArray streamed(const MetricDefinitions &definitions)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QDataStream out(&buffer);
    out << definitions;
    return bytes;
}

MetricDefinitions fromStream(const QByteArray &bytes, QDataStream::Status *status = nullptr)
{
    QDataStream in(bytes);
    MetricDefinitions definitions;
    in >> definitions;
    if (status)
        *status = in.status();
    return definitions;
}

// Whether a catalogue read back from the variant map of another is that
// one with its display factors as the map gives them: 6 significant digits.
bool carries(const MetricDefinitions &back, const MetricDefinitions &definitions)
{
    QMap<QString, Metric> metrics = definitions.getAllMetrics();
    for (Metric &metric : metrics)
        metric.setDisplayFactor(QString::number(metric.getDisplayFactor(), 'g', 6).toDouble());
    const QString next = QStringLiteral("indexForNewMetric");
    return back.getAllMetrics() == metrics && back.getGroups() == definitions.getGroups()
        && back.getSources() == definitions.getSources()
        && back.getConfigs() == definitions.getConfigs()
        && back.toQVariantMap().value(next) == definitions.toQVariantMap().value(next)
        && back.getSystemArch() == definitions.getSystemArch()
        && back.getProcessorType() == definitions.getProcessorType()
        && back.getTargetCpuId() == definitions.getTargetCpuId();
}

// Its variant map and both stream forms keep a catalogue.
void checkForms(const MetricDefinitions &definitions, const QString &shown)
{
    const QVariantMap map = definitions.toQVariantMap();
    const MetricDefinitions back = MetricDefinitions::fromQVariantMap(map);
    fuzz::check(carries(back, definitions), "a catalogue reads back from its variant map", shown);
    QVariantMap spent = map;
    fuzz::check(MetricDefinitions::fromQVariantMap(std::move(spent)) == back,
                "a catalogue reads back from its spent variant map", shown);
    fuzz::check(fromStream(streamed(definitions)) == back,
                "a catalogue reads back from its stream form", shown);
    QByteArray plain;
    {
        QDataStream out(&plain, QIODevice::WriteOnly);
        out << map;
    }
    fuzz::check(fromStream(plain) == back,
                "a catalogue reads back from the stream form of its variant map", shown);
    // With its factors those of the map, a catalogue is kept exactly.
    fuzz::check(MetricDefinitions::fromQVariantMap(back.toQVariantMap()) == back,
                "a catalogue read from a variant map reads back from its own", shown);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));

    // As a stream from the portal.
    QDataStream::Status status = QDataStream::Ok;
    const MetricDefinitions received = fromStream(bytes, &status);
    if (status == QDataStream::Ok && !received.isEmpty())
        checkForms(received, written(received));

    // As a definition file.
    const QString text = QString::fromUtf8(bytes.constData(), bytes.size());
    MetricDefinitions definitions;
    if (!readFile(text, definitions))
        return 0;
    definitions.getMetricsOnTimeDomain();
    definitions.getSingleValueMetrics();
    const QString first = written(definitions);
    checkForms(definitions, first);
    MetricDefinitions again;
    fuzz::check(readFile(first, again), "a written definition file reads back", first);
    // The file holds no indexes: the metrics of a file read again take
    // theirs in id order, which the file is written in.
    const QString second = written(again);
    fuzz::check(second == first, "a read definition file writes the same text", first, second);
    return 0;
}
