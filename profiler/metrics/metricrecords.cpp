// The groups and sources of the metric catalogue: their elements in the
// definition file and their variant maps.
#include "profiler/metrics/metricgroup.h"
#include "profiler/metrics/metricsource.h"

#include "profiler/metrics/metricdefinitionsxmlstrings.h"
#include "profiler/metrics/metricxml_p.h"

#include "common/protocol/response.h"

#include <QFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

using namespace MetricDefinitionsXMLstrings;
using metricxml::latin;

// Serves the warning texts. The cast gives null when the reader has no device or one that is not a
// file, such as a buffer, and the placeholder is returned then.
QString metricxml::fileName(const QXmlStreamReader &reader)
{
    if (auto *file = qobject_cast<QFile *>(reader.device()))
        return file->fileName();
    return QStringLiteral("<unknown>");
}

namespace {

// Innermost hold of this thread, or null when warnings are to be printed. The holds form a chain
// through m_outer.
thread_local metricxml::WarningHold *heldWarnings = nullptr;

} // namespace

metricxml::WarningHold::WarningHold()
    : m_outer(heldWarnings)
{
    heldWarnings = this;
}

metricxml::WarningHold::~WarningHold()
{
    // Puts back the hold that was active before, so holds must end in reverse order and on the
    // thread that made them; otherwise this pointer would be left on a dead object.
    heldWarnings = m_outer;
}

namespace {

// Innermost pool of this thread, chained through m_outer in the same way as the holds; null when
// no pool is active.
thread_local metricxml::TextPool *currentPool = nullptr;

// Longer texts are seldom shared; the pool stays small whatever is read.
constexpr int maxPooledLength = 256;
// 65536 texts. A full pool still finds the texts it has but takes in no new ones.
constexpr int maxPooledTexts = 1 << 16;

} // namespace

metricxml::TextPool::TextPool()
    : m_outer(currentPool)
{
    currentPool = this;
}

metricxml::TextPool::~TextPool()
{
    currentPool = m_outer;
}

metricxml::TextPool *metricxml::TextPool::current()
{
    return currentPool;
}

// Replaces the text by an equal one seen earlier, so that both use one buffer through QString's
// implicit sharing. The value never changes, and a text that is empty, too long or met when the
// pool is full is simply left alone.
void metricxml::TextPool::share(QString &text)
{
    if (text.isEmpty() || text.size() > maxPooledLength)
        return;
    const auto it = m_texts.constFind(text);
    if (it != m_texts.constEnd())
        text = *it;
    else if (m_texts.size() < maxPooledTexts)
        m_texts.insert(text);
}

// True means the warning was taken and the caller must not print it. Just the innermost hold is
// told, and it learns that there was a warning, not its text.
bool metricxml::holdWarning()
{
    if (!heldWarnings)
        return false;
    heldWarnings->note();
    return true;
}

void metricxml::warnSkipping(const QXmlStreamReader &reader, const char *prefix, bool withPlace)
{
    if (holdWarning())
        return;
    if (withPlace) {
        qWarning("%s%s:%d: Skipping unexpected element: %s", prefix, qPrintable(fileName(reader)),
                 int(reader.lineNumber()), qPrintable(reader.name().toString()));
    } else {
        qWarning("%sSkipping unexpected element: %s", prefix,
                 qPrintable(reader.name().toString()));
    }
}

namespace {

bool skipUnexpected(QXmlStreamReader &reader, QString *error)
{
    metricxml::warnSkipping(reader, "", false);
    // The name is copied into a QString before the call, since the reader's own name changes as
    // soon as it moves on.
    return Response::readNextEndElement(reader, reader.name().toString(), error);
}

} // namespace

MetricGroup::MetricGroup(const QString &id, const QString &displayName,
                         const QString &description)
    : m_id(id)
    , m_displayName(displayName)
    , m_description(description)
{
}

// The group's id is not read here: it sits on the start element, so the caller must take it from
// there before calling, as the loop moves the reader on.
bool MetricGroup::readValuesFromXml(QXmlStreamReader &reader, QString *error)
{
    while (Response::readNextStartElement(reader)) {
        // This refers to the reader's own text and holds until the reader moves, so each branch
        // compares first and reads afterwards.
        const QStringRef name = reader.name();
        if (name == latin(DISPLAY_NAME)) {
            m_displayName = reader.readElementText();
        } else if (name == latin(DESCRIPTION)) {
            m_description = reader.readElementText();
        } else if (name == latin(METRIC)) {
            // Copied before the reader leaves the start element, and appended only after the end
            // was found, so a failed read adds no id. A metric without a ref attribute adds an
            // empty id.
            const QString ref = reader.attributes().value(latin(REF)).toString();
            if (!Response::readNextEndElement(reader, latin(METRIC), error))
                return false;
            m_metricIds.append(ref);
        } else if (!skipUnexpected(reader, error)) {
            return false;
        }
    }
    return true;
}

void MetricGroup::writeMetricGroupXML(QXmlStreamWriter &writer) const
{
    writer.writeStartElement(latin(METRIC_GROUP));
    writer.writeAttribute(latin(ID), m_id);
    metricxml::writeTextElement(writer, latin(DISPLAY_NAME), m_displayName);
    metricxml::writeTextElement(writer, latin(DESCRIPTION), m_description);
    // Order and duplicates are kept, so reading the element back gives the same list, which
    // operator== compares in order.
    for (const QString &id : m_metricIds) {
        writer.writeEmptyElement(latin(METRIC));
        writer.writeAttribute(latin(REF), id);
    }
    writer.writeEndElement();
}

MetricGroup MetricGroup::fromQVariantMap(const QVariantMap &map)
{
    MetricGroup group(map.value(latin(ID)).toString());
    group.m_description = map.value(latin(DESCRIPTION)).toString();
    group.m_displayName = map.value(latin(DISPLAY_NAME)).toString();
    // This key is spelled out here and in toQVariantMap, and the two must stay the same. In the
    // file the list has no name of its own, as it is a run of metric elements.
    group.m_metricIds = map.value(QStringLiteral("metricIds")).toStringList();
    return group;
}

QVariantMap MetricGroup::toQVariantMap() const
{
    QVariantMap map;
    map.insert(latin(ID), m_id);
    map.insert(latin(DESCRIPTION), m_description);
    map.insert(latin(DISPLAY_NAME), m_displayName);
    map.insert(QStringLiteral("metricIds"), m_metricIds);
    return map;
}

MetricSource::MetricSource(const QString &id, const QString &sharedLibrary)
    : m_id(id)
    , m_sharedLibrary(sharedLibrary)
{
}

bool MetricSource::readValuesFromXml(QXmlStreamReader &reader, QString *error)
{
    // Preloads are appended one by one below, so without this a second read into the same source
    // would add to the old list. The other members keep their former value when their element is
    // absent.
    m_preloads.clear();
    while (Response::readNextStartElement(reader)) {
        const QStringRef name = reader.name();
        if (name == latin(SHARED_LIBRARY)) {
            m_sharedLibrary = reader.readElementText().trimmed();
        } else if (name == latin(PRELOAD)) {
            m_preloads.append(reader.readElementText().trimmed());
        } else if (name == latin(FUNCTION_LIST)) {
            // Consumes the children of the functions element, after which the outer loop goes on
            // with the source's next child. A start or stop directly under the source is not
            // recognised and is skipped.
            while (Response::readNextStartElement(reader)) {
                if (reader.name() == latin(PROFILING_START_FUNCTION_NAME))
                    m_startFunction = reader.readElementText().trimmed();
                else if (reader.name() == latin(PROFILING_STOP_FUNCTION_NAME))
                    m_stopFunction = reader.readElementText().trimmed();
                else if (!skipUnexpected(reader, error))
                    return false;
            }
        } else if (name == latin(DATA)) {
            if (!m_data.readXml(reader, error))
                return false;
        } else if (!skipUnexpected(reader, error)) {
            return false;
        }
    }
    return true;
}

void MetricSource::writeMetricSourceXML(QXmlStreamWriter &writer) const
{
    writer.writeStartElement(latin(SOURCE));
    writer.writeAttribute(latin(ID), m_id);
    metricxml::writeTextElement(writer, latin(SHARED_LIBRARY), m_sharedLibrary);
    for (const QString &preload : m_preloads)
        metricxml::writeTextElement(writer, latin(PRELOAD), preload);
    // Written even when neither function has a name, so the element is always present in a written
    // source.
    writer.writeStartElement(latin(FUNCTION_LIST));
    metricxml::writeTextElement(writer, latin(PROFILING_START_FUNCTION_NAME), m_startFunction);
    metricxml::writeTextElement(writer, latin(PROFILING_STOP_FUNCTION_NAME), m_stopFunction);
    writer.writeEndElement();
    m_data.writeXml(writer);
    writer.writeEndElement();
}

// Builds a new source from the map alone, so nothing carries over from an earlier one as it can
// with readValuesFromXml.
MetricSource MetricSource::fromQVariantMap(const QVariantMap &map)
{
    MetricSource source(map.value(latin(ID)).toString());
    source.m_sharedLibrary = map.value(latin(SHARED_LIBRARY)).toString();
    source.m_preloads = map.value(latin(PRELOAD)).toStringList();
    source.m_startFunction = map.value(latin(PROFILING_START_FUNCTION_NAME)).toString();
    source.m_stopFunction = map.value(latin(PROFILING_STOP_FUNCTION_NAME)).toString();
    // The data item picks its own keys from the same map rather than from a nested one.
    source.m_data.readQVariantMap(map);
    return source;
}

QVariantMap MetricSource::toQVariantMap() const
{
    QVariantMap map;
    map.insert(latin(ID), m_id);
    map.insert(latin(SHARED_LIBRARY), m_sharedLibrary);
    map.insert(latin(PRELOAD), m_preloads);
    map.insert(latin(PROFILING_START_FUNCTION_NAME), m_startFunction);
    map.insert(latin(PROFILING_STOP_FUNCTION_NAME), m_stopFunction);
    // Adds the data item's entries beside the source's own, the counterpart of the read in
    // fromQVariantMap.
    m_data.writeQVariantMap(map);
    return map;
}
