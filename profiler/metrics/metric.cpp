#include "profiler/metrics/metric.h"

#include "profiler/metrics/metricdefinitionsxmlstrings.h"
#include "profiler/metrics/metricstream_p.h"
#include "profiler/metrics/metricxml_p.h"

#include "common/protocol/response.h"
#include "common/utils/decimaltext.h"
#include "common/utils/pathbytes.h"
#include "platform/kiv-util/internstringcache.h"

#include <QFile>
#include <QLocale>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <new>

using namespace MetricDefinitionsXMLstrings;
using metricxml::latin;
using metricxml::setError;
using metricxml::tr;

namespace {

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// The environment variable's value as a path. Its text is kept as the file
// system names it: on Linux a composed and a decomposed spelling are two
// different files, so normalising it would lose the file it names.
QString environmentValue(const QString &name)
{
    const QString value = pathFromEnvironment(name.toLocal8Bit().constData());
    return value.isNull() ? QString() : value;
}

// Whether two texts are equal, at compile time.
constexpr bool sameText(const char *a, const char *b)
{
    return *a == *b && (*a == '\0' || sameText(a + 1, b + 1));
}

// Shared by every metric made, so that making one allocates nothing. A
// literal, whose copies count no references: the threads that read
// definition files side by side then never contend for its counter.
const QString &defaultYes()
{
    static_assert(sameText(ENABLED_DEFAULT_YES, "default_yes"), "the literal is the setting");
    static const QString text = QStringLiteral("default_yes");
    return text;
}

const QString &timeDomain()
{
    static const QString text = QStringLiteral("time");
    return text;
}

// The display factor's text; most metrics of a catalogue share a factor.
QString factorText(double factor)
{
    thread_local double last = 0;
    thread_local QString text;
    if (text.isNull() || std::memcmp(&last, &factor, sizeof factor) != 0) {
        last = factor;
        text = QString::number(factor, 'g', 6);
    }
    return text;
}

// The text of a number; those of small numbers, which most metrics' figures
// and places are, are made once and shared.
QString numberText(quint32 value)
{
    struct Texts
    {
        QString small[64];
        Texts()
        {
            for (int i = 0; i < 64; ++i)
                small[i] = QString::number(i);
        }
    };
    static const Texts texts;
    return value < 64 ? texts.small[value] : QString::number(value);
}

const QMap<QString, ValidDomainData> &validDomains()
{
    static const QMap<QString, ValidDomainData> table = Metric::buildValidDomainData();
    return table;
}

} // namespace

Metric::Metric(const QString &id, quint32 index)
    : m_index(index)
    , m_id(id)
    , m_domain(timeDomain())
    , m_enabledSetting(defaultYes())
{
}

void Metric::setEnabled(bool enabled)
{
    if (enabled && isNeverEnabled())
        return;
    if (!enabled && isAlwaysEnabled())
        return;
    m_enabled = enabled;
}

bool Metric::isAlwaysEnabled() const
{
    return m_enabledSetting == latin(ENABLED_ALWAYS);
}

bool Metric::isDefaultEnabled() const
{
    return m_enabledSetting == latin(ENABLED_DEFAULT_YES);
}

bool Metric::isDefaultDisabled() const
{
    return m_enabledSetting == latin(ENABLED_DEFAULT_NO);
}

bool Metric::isNeverEnabled() const
{
    return m_enabledSetting == latin(ENABLED_NEVER);
}

void Metric::setEnabledSetting(EnabledSetting setting)
{
    static const char *const texts[]
        = {ENABLED_ALWAYS, ENABLED_DEFAULT_YES, ENABLED_DEFAULT_NO, ENABLED_NEVER};
    m_enabledSetting = latin(texts[setting]);
    m_enabled = setting == EnabledAlways || setting == EnabledDefaultYes;
}

QString Metric::getConfigurationFilenameUsingLocalEnvironment() const
{
    if (m_configFileVariable.isEmpty())
        return m_configFileDefault;
    return environmentValue(m_configFileVariable);
}

int Metric::stringToBoolean(const QString &value, const QString &name, QString *error)
{
    if (value == QLatin1String("true"))
        return 1;
    if (value == QLatin1String("false"))
        return 0;
    setError(error, tr("%1 value '%2' unexpected, accepted values are 'true' or 'false'")
                        .arg(name, value));
    return 2;
}

QMap<QString, ValidDomainData> Metric::buildValidDomainData()
{
    QMap<QString, ValidDomainData> table;
    table.insert(QStringLiteral("single_value"), ValidDomainData {1});
    table.insert(QStringLiteral("time"), ValidDomainData {0});
    return table;
}

bool Metric::isValidDomain(const QString &domain,
                           const QMap<QString, ValidDomainData> &table) const
{
    return table.contains(domain);
}

qint32 Metric::isValidBackfillDomain(const QString &domain,
                                     const QMap<QString, ValidDomainData> &table) const
{
    const auto it = table.constFind(domain);
    return it == table.constEnd() ? 1 : it->kind;
}

// metric := <metric id=...> child* </metric>
//   child := enabled | units | dataType | domain | sparse | onePerNode
//          | backfill | derivative | source | data | display | configFile
// The "source" element's content (a "data" element) counts as the metric's
// own, so its end element is passed over here.
bool Metric::readValuesFromXml(QXmlStreamReader &reader, QString *error)
{
    m_displayUnits = QString();
    m_divideBySampleTime = false;
    setBackfill(false);
    for (;;) {
        if (!Response::readNextStartElement(reader)) {
            if (reader.isEndElement() && reader.name() == latin(SOURCE))
                continue;
            break;
        }
        if (!readMetricChild(reader, error))
            return false;
    }
    if (getBackfill() && validDomains().value(m_domain).kind == 1) {
        setError(error, tr("Backfilling can only be used in conjunction with the time domain."));
        return false;
    }
    // Empty display units, as the writer gives a metric that has none of
    // its own, show the units: a value is never shown without them.
    if (m_displayUnits.isEmpty())
        m_displayUnits = m_units;
    if (metricxml::TextPool *pool = metricxml::TextPool::current()) {
        for (QString *text :
             {&m_displayType, &m_units, &m_displayName, &m_displayUnits, &m_dataType,
              &m_description, &m_sourceId, &m_functionName, &m_initFunctionName, &m_graphColour,
              &m_domain, &m_instructionsWidgetColour, &m_customData, &m_integralMetric,
              &m_configFileDefault, &m_configFileVariable, &m_enabledSetting})
            pool->share(*text);
        QString value = m_data.toString();
        pool->share(value);
        m_data = MetricDefinitionData(value, m_data.type());
    }
    return true;
}

bool Metric::readMetricChild(QXmlStreamReader &reader, QString *error)
{
    const QStringRef name = reader.name();
    if (name == latin(ENABLED)) {
        m_enabledSetting = reader.readElementText().trimmed();
        if (isAlwaysEnabled() || isDefaultEnabled())
            m_enabled = true;
        else if (isDefaultDisabled() || isNeverEnabled())
            m_enabled = false;
        else
            return false; // the enclosing reader names the element
        return true;
    }
    if (name == latin(UNITS)) {
        m_units = reader.readElementText().trimmed();
        m_displayUnits = m_units;
        return true;
    }
    if (name == latin(DATA_TYPE)) {
        m_dataType = reader.readElementText().trimmed();
        return true;
    }
    if (name == latin(METRIC_DOMAIN)) {
        m_domain = reader.readElementText().trimmed();
        if (!isValidDomain(m_domain, validDomains())) {
            setError(error, tr("The following is not a valid custom metric domain: %1").arg(m_domain));
            return false;
        }
        return true;
    }
    if (name == latin(SPARSE) || name == latin(ONE_PER_NODE) || name == latin(BACKFILL)) {
        const QString element = name.toString();
        const int value = stringToBoolean(reader.readElementText().trimmed(), element, error);
        if (value == 2)
            return false;
        if (element == latin(SPARSE))
            m_sparse = value == 1;
        else if (element == latin(ONE_PER_NODE))
            m_onePerNode = value == 1;
        else
            setBackfill(value == 1);
        return true;
    }
    if (name == latin(DERIVATIVE)) {
        if (reader.readElementText().trimmed().toInt() == 1)
            m_divideBySampleTime = true;
        return true;
    }
    if (name == latin(SOURCE))
        return readSourceAttributes(reader, error);
    if (name == latin(DATA))
        return m_data.readXml(reader, error);
    if (name == latin(DISPLAY))
        return readXMLMetricDisplayElements(reader, error);
    if (name == latin(CONFIGURATION_FILE)) {
        if (!readConfigFile(reader, error))
            return false;
        if (!Response::readNextEndElement(reader)) {
            setError(error, tr("failed to read configFile end element"));
            return false;
        }
        return true;
    }
    metricxml::warnSkipping(reader, "");
    return Response::readNextEndElement(reader, name.toString(), error);
}

// source := <source ref=... functionName=... initFunctionName=...
//                   [divideBySampleTime=...] [customData=...]> [data] </source>
// Its content is read by the metric's loop.
bool Metric::readSourceAttributes(QXmlStreamReader &reader, QString *error)
{
    const QXmlStreamAttributes attributes = reader.attributes();
    if (attributes.hasAttribute(latin(BACKFILL))) {
        setError(error, tr("Invalid backfill attribute"));
        return false;
    }
    m_sourceId = attributes.value(latin(REF)).toString().trimmed();
    m_functionName = attributes.value(latin(FUNCTION_NAME)).toString().trimmed();
    m_initFunctionName = attributes.value(latin(INIT_FUNCTION_NAME)).toString().trimmed();
    if (attributes.hasAttribute(latin(DIVIDE_BY_SAMPLE_TIME))) {
        const int value
            = stringToBoolean(attributes.value(latin(DIVIDE_BY_SAMPLE_TIME)).toString(),
                              latin(DIVIDE_BY_SAMPLE_TIME), error);
        if (value == 2)
            return false;
        m_divideBySampleTime = value == 1;
    }
    if (attributes.hasAttribute(latin(CUSTOM_DATA)))
        m_customData = attributes.value(latin(CUSTOM_DATA)).toString();
    return true;
}

// configFile := <configFile [env=VARIABLE] [file=PATH]/>
// A variable counts only when it names an existing file now.
bool Metric::readConfigFile(QXmlStreamReader &reader, QString *)
{
    const QXmlStreamAttributes attributes = reader.attributes();
    if (attributes.hasAttribute(latin(FILENAME_ATTRIBUTE)))
        m_configFileDefault = attributes.value(latin(FILENAME_ATTRIBUTE)).toString();
    if (attributes.hasAttribute(latin(ENVIRONMENT_VARIABLE_ATTRIBUTE))) {
        const QString variable = attributes.value(latin(ENVIRONMENT_VARIABLE_ATTRIBUTE)).toString();
        const QString value = variable.isEmpty() ? QString() : environmentValue(variable);
        if (!value.isEmpty()) {
            if (QFile::exists(value)) {
                m_configFileVariable = variable;
            } else if (!metricxml::holdWarning()) {
                qWarning("%s:%d: configFile attribute '%s' invalid: file '%s' not found",
                         qPrintable(metricxml::fileName(reader)), int(reader.lineNumber()),
                         ENVIRONMENT_VARIABLE_ATTRIBUTE, qPrintable(value));
            }
        }
    }
    return true;
}

// display := <display> item* </display>
//   item := description | type | displayName | displayFactor | displayUnits
//         | autoDisplayFactor | significantFigures | decimalPlaces | colour
//         | widgetColour | bytesInSI | normalizePercentagesToCoresPerProcess
//         | clampPercentages | accumulate | <rel type=... name=.../>
bool Metric::readXMLMetricDisplayElements(QXmlStreamReader &reader, QString *error)
{
    // The flags carry their element name in their own messages.
    struct Flag
    {
        const char *element;
        bool Metric::*field;
        const char *message;
    };
    static const Flag flags[] = {
        {AUTO_DISPLAY_FACTOR, &Metric::m_autoDisplayFactor,
         QT_TRANSLATE_NOOP("MetricDefinitions", "autoDisplayFactor value '%1' unexpected, "
                                                "accepted values are 'true' or 'false'")},
        {BYTES_IN_SI, &Metric::m_bytesInSI,
         QT_TRANSLATE_NOOP("MetricDefinitions", "bytesInSI value '%1' unexpected, accepted "
                                                "values are 'true' or 'false'")},
        {NORMALIZE_PERCENTAGES_TO_CORES_PER_PROCESS, &Metric::m_normalizePercentages,
         QT_TRANSLATE_NOOP("MetricDefinitions",
                           "normalizePercentagesToCoresPerProcess value '%1' unexpected, "
                           "accepted values are 'true' or 'false'")},
        {CLAMP_PERCENTAGES, &Metric::m_clampPercentages,
         QT_TRANSLATE_NOOP("MetricDefinitions", "clampPercentages value '%1' unexpected, "
                                                "accepted values are 'true' or 'false'")},
        {ACCUMULATE, &Metric::m_accumulate,
         QT_TRANSLATE_NOOP("MetricDefinitions", "accumulate value '%1' unexpected, accepted "
                                                "values are 'true' or 'false'")},
    };
    struct Text
    {
        const char *element;
        QString Metric::*field;
    };
    static const Text texts[] = {
        {DESCRIPTION, &Metric::m_description}, {TYPE, &Metric::m_displayType},
        {DISPLAY_NAME, &Metric::m_displayName}, {DISPLAY_UNITS, &Metric::m_displayUnits},
        {WIDGET_COLOUR, &Metric::m_instructionsWidgetColour},
    };

    while (Response::readNextStartElement(reader)) {
        const QStringRef name = reader.name();
        bool handled = false;
        for (const Text &text : texts) {
            if (name == latin(text.element)) {
                this->*text.field = reader.readElementText().trimmed();
                handled = true;
                break;
            }
        }
        if (handled)
            continue;
        for (const Flag &flag : flags) {
            if (name == latin(flag.element)) {
                const QString value = reader.readElementText().trimmed();
                if (value == QLatin1String("true")) {
                    this->*flag.field = true;
                } else if (value == QLatin1String("false")) {
                    this->*flag.field = false;
                } else {
                    setError(error, tr(flag.message).arg(value));
                    return false;
                }
                handled = true;
                break;
            }
        }
        if (handled)
            continue;
        if (name == latin(DISPLAY_FACTOR)) {
            m_displayFactor = QLocale::c().toDouble(reader.readElementText().trimmed());
        } else if (name == latin(SIGNIFICANT_FIGURES)) {
            m_significantFigures = reader.readElementText().trimmed().toUInt();
        } else if (name == latin(DECIMAL_PLACES)) {
            m_decimalPlaces = reader.readElementText().trimmed().toUInt();
        } else if (name == latin(COLOUR)) {
            m_graphColour = reader.readElementText().trimmed();
            if (m_instructionsWidgetColour.isEmpty())
                m_instructionsWidgetColour = m_graphColour;
        } else if (name == latin(REL)) {
            const QXmlStreamAttributes attributes = reader.attributes();
            const QString type = attributes.value(latin(TYPE)).toString().trimmed();
            if (type == latin(INTEGRAL))
                m_integralMetric = attributes.value(latin(NAME)).toString().trimmed();
            else
                setError(error, tr("unknown rel type '%1'").arg(type)); // not a failure
            if (!Response::readNextEndElement(reader)) {
                setError(error, tr("failed to read rel end element"));
                return false;
            }
        } else {
            metricxml::warnSkipping(reader, "LUM: ");
            if (!Response::readNextEndElement(reader, name.toString(), error))
                return false;
        }
    }
    return true;
}

void Metric::writeMetricXML(QXmlStreamWriter &writer) const
{
    writer.writeStartElement(latin(METRIC));
    writer.writeAttribute(latin(ID), m_id);
    metricxml::writeTextElement(writer, latin(ENABLED), m_enabledSetting);
    metricxml::writeTextElement(writer, latin(UNITS), m_units);
    metricxml::writeTextElement(writer, latin(DATA_TYPE), m_dataType);
    metricxml::writeTextElement(writer, latin(METRIC_DOMAIN), m_domain);
    writer.writeTextElement(latin(SPARSE), boolText(m_sparse));
    writer.writeTextElement(latin(ONE_PER_NODE), boolText(m_onePerNode));
    writer.writeTextElement(latin(BACKFILL), boolText(getBackfill()));

    writer.writeStartElement(latin(SOURCE));
    writer.writeAttribute(latin(REF), m_sourceId);
    writer.writeAttribute(latin(FUNCTION_NAME), m_functionName);
    if (!m_initFunctionName.isEmpty())
        writer.writeAttribute(latin(INIT_FUNCTION_NAME), m_initFunctionName);
    writer.writeAttribute(latin(DIVIDE_BY_SAMPLE_TIME), boolText(m_divideBySampleTime));
    writer.writeAttribute(latin(CUSTOM_DATA), m_customData);
    m_data.writeXml(writer);
    writer.writeEndElement();

    writer.writeStartElement(latin(DISPLAY));
    metricxml::writeTextElement(writer, latin(TYPE), m_displayType);
    metricxml::writeTextElement(writer, latin(DISPLAY_NAME), m_displayName);
    metricxml::writeTextElement(writer, latin(DESCRIPTION), m_description);
    metricxml::writeTextElement(writer, latin(COLOUR), m_graphColour);
    writer.writeTextElement(latin(SIGNIFICANT_FIGURES), QString::number(m_significantFigures));
    writer.writeTextElement(latin(DECIMAL_PLACES), QString::number(m_decimalPlaces));
    writer.writeTextElement(latin(DISPLAY_FACTOR), QString::number(m_displayFactor, 'g', 6));
    metricxml::writeTextElement(writer, latin(DISPLAY_UNITS), m_displayUnits);
    writer.writeTextElement(latin(AUTO_DISPLAY_FACTOR), boolText(m_autoDisplayFactor));
    writer.writeTextElement(latin(BYTES_IN_SI), boolText(m_bytesInSI));
    writer.writeTextElement(latin(NORMALIZE_PERCENTAGES_TO_CORES_PER_PROCESS),
                            boolText(m_normalizePercentages));
    writer.writeTextElement(latin(CLAMP_PERCENTAGES), boolText(m_clampPercentages));
    writer.writeTextElement(latin(ACCUMULATE), boolText(m_accumulate));
    metricxml::writeTextElement(writer, latin(WIDGET_COLOUR), m_instructionsWidgetColour);
    if (!m_integralMetric.isEmpty()) {
        writer.writeEmptyElement(latin(REL));
        writer.writeAttribute(latin(TYPE), latin(INTEGRAL));
        writer.writeAttribute(latin(NAME), m_integralMetric);
    }
    writer.writeEndElement();

    if (!m_configFileVariable.isEmpty() || !m_configFileDefault.isEmpty()) {
        writer.writeEmptyElement(latin(CONFIGURATION_FILE));
        if (!m_configFileVariable.isEmpty())
            writer.writeAttribute(latin(ENVIRONMENT_VARIABLE_ATTRIBUTE), m_configFileVariable);
        if (!m_configFileDefault.isEmpty())
            writer.writeAttribute(latin(FILENAME_ATTRIBUTE), m_configFileDefault);
    }
    writer.writeEndElement();
}

namespace {

// The metric map's keys, made once: a catalogue's map holds one entry per
// key and metric, and shared key texts spare an allocation each.
enum MapKey {
    KIndex, KId, KSignificantFigures, KDecimalPlaces, KDivideBySampleTime, KDisplayFactor,
    KDescription, KType, KDisplayName, KDisplayUnits, KEnabled, KEnabledValue, KUnits, KDataType,
    KFunctionName, KInitFunctionName, KBackfill, KSourceId, KAutoDisplayFactor, KColour, KDomain,
    KSparse, KBytesInSI, KNormalize, KClamp, KOnePerNode, KAccumulate, KWidgetColour, KEnv,
    KFile, KCustomData, KRelIntegral, KDataValue, KDataTypeName, KeyCount
};

// The texts that made key(): each kept without a count, as the program's
// own texts are, so that the catalogue's map copies them into some 340,000
// nodes and frees them without an atomic update apiece.
struct KeyTexts
{
    QString texts[KeyCount];
    explicit KeyTexts(std::initializer_list<QString> made)
    {
        Q_ASSERT(made.size() == KeyCount);
        std::transform(made.begin(), made.end(), std::begin(texts),
                       [](const QString &text) { return InternStringCache::intern(text); });
    }
};

const QString &key(MapKey which)
{
    static const KeyTexts keys {
        QStringLiteral("index"), latin(ID), latin(SIGNIFICANT_FIGURES), latin(DECIMAL_PLACES),
        latin(DIVIDE_BY_SAMPLE_TIME), latin(DISPLAY_FACTOR), latin(DESCRIPTION), latin(TYPE),
        latin(DISPLAY_NAME), latin(DISPLAY_UNITS), latin(ENABLED), QStringLiteral("enabled_value"),
        latin(UNITS), latin(DATA_TYPE), latin(FUNCTION_NAME), latin(INIT_FUNCTION_NAME),
        latin(BACKFILL), QStringLiteral("sourceId"), latin(AUTO_DISPLAY_FACTOR), latin(COLOUR),
        latin(METRIC_DOMAIN), latin(SPARSE), latin(BYTES_IN_SI),
        latin(NORMALIZE_PERCENTAGES_TO_CORES_PER_PROCESS), latin(CLAMP_PERCENTAGES),
        latin(ONE_PER_NODE), latin(ACCUMULATE), latin(WIDGET_COLOUR),
        latin(ENVIRONMENT_VARIABLE_ATTRIBUTE), latin(FILENAME_ATTRIBUTE), latin(CUSTOM_DATA),
        latin(REL_INTEGRAL), MetricDefinitionData::valueMapKey(),
        MetricDefinitionData::typeMapKey()};
    return keys.texts[which];
}

bool isFlag(MapKey which)
{
    switch (which) {
    case KDivideBySampleTime:
    case KEnabledValue:
    case KBackfill:
    case KAutoDisplayFactor:
    case KSparse:
    case KBytesInSI:
    case KNormalize:
    case KClamp:
    case KOnePerNode:
    case KAccumulate:
        return true;
    default:
        return false;
    }
}

// The keys in the map's own order, so that a map is built and read in one
// walk instead of a search per key.
struct SortedKeys
{
    MapKey order[KeyCount];
    const QString *keys[KeyCount]; // key(order[i])
    QVariantMap shape; // every key, no values

    SortedKeys()
    {
        for (int i = 0; i < KeyCount; ++i)
            order[i] = MapKey(i);
        std::sort(std::begin(order), std::end(order),
                  [](MapKey a, MapKey b) { return key(a) < key(b); });
        for (int i = 0; i < KeyCount; ++i) {
            keys[i] = &key(order[i]);
            shape.insert(shape.cend(), *keys[i], QVariant());
        }
    }
};

const SortedKeys &sortedKeys()
{
    static const SortedKeys keys;
    return keys;
}

// Each key in stream form with its value's type and null flag, in either
// byte order, made once: a field is then these bytes and its value. They
// lie in one table with their sizes, each filled up to the room the writer
// copies (metricstream::Writer::prefix).
const metricstream::Prefix *fieldPrefixes(bool big)
{
    struct Prefixes
    {
        QByteArray forms[2][KeyCount];
        metricstream::Prefix table[2][KeyCount];
        Prefixes()
        {
            for (int order = 0; order < 2; ++order) {
                for (int i = 0; i < KeyCount; ++i) {
                    metricstream::Writer writer(order ? QDataStream::BigEndian
                                                      : QDataStream::LittleEndian);
                    writer.string(key(MapKey(i)));
                    writer.header(isFlag(MapKey(i)) ? QMetaType::Bool : QMetaType::QString);
                    QByteArray &form = forms[order][i];
                    form = writer.data();
                    const int size = form.size();
                    Q_ASSERT(size <= metricstream::Prefix::room); // the keys are fixed
                    form.append(QByteArray(metricstream::Prefix::room - size, '\0'));
                    table[order][i] = {form.constData(), size};
                }
            }
        }
    };
    static const Prefixes prefixes;
    return prefixes.table[big ? 1 : 0];
}

// The keys whose texts are numbers: read without making the text.
bool isNumber(MapKey which)
{
    return which == KIndex || which == KSignificantFigures || which == KDecimalPlaces;
}

// QString::toDouble of a display factor's text. Most metrics of a
// catalogue share a factor, read as one text: its value is kept.
double factorValue(const QString &text)
{
    thread_local QString lastText;
    thread_local double lastValue = 0;
    if (text.isEmpty() || text.constData() != lastText.constData()) {
        lastValue = text.toDouble();
        lastText = text;
    }
    return lastValue;
}

} // namespace

// A metric's map entries by key: the members that hold them.
struct Metric::MapValues
{
    static bool flag(const Metric &m, MapKey k)
    {
        switch (k) {
        case KDivideBySampleTime: return m.m_divideBySampleTime;
        case KEnabledValue: return m.m_enabled;
        case KBackfill: return m.getBackfill();
        case KAutoDisplayFactor: return m.m_autoDisplayFactor;
        case KSparse: return m.m_sparse;
        case KBytesInSI: return m.m_bytesInSI;
        case KNormalize: return m.m_normalizePercentages;
        case KClamp: return m.m_clampPercentages;
        case KOnePerNode: return m.m_onePerNode;
        case KAccumulate: return m.m_accumulate;
        default: return false;
        }
    }

    // The flags as read, the reverse of flag(); the enabled flag as stored,
    // without the refusals.
    static void setFlags(Metric &m, const bool (&flags)[KeyCount])
    {
        m.m_divideBySampleTime = flags[KDivideBySampleTime];
        m.m_enabled = flags[KEnabledValue];
        m.setBackfill(flags[KBackfill]);
        m.m_autoDisplayFactor = flags[KAutoDisplayFactor];
        m.m_sparse = flags[KSparse];
        m.m_bytesInSI = flags[KBytesInSI];
        m.m_normalizePercentages = flags[KNormalize];
        m.m_clampPercentages = flags[KClamp];
        m.m_onePerNode = flags[KOnePerNode];
        m.m_accumulate = flags[KAccumulate];
    }

    // The member that holds the key's text, null for a text made from a
    // number or a type.
    static const QString *member(const Metric &m, MapKey k)
    {
        switch (k) {
        case KId: return &m.m_id;
        case KDescription: return &m.m_description;
        case KType: return &m.m_displayType;
        case KDisplayName: return &m.m_displayName;
        case KDisplayUnits: return &m.m_displayUnits;
        case KEnabled: return &m.m_enabledSetting;
        case KUnits: return &m.m_units;
        case KDataType: return &m.m_dataType;
        case KFunctionName: return &m.m_functionName;
        case KInitFunctionName: return &m.m_initFunctionName;
        case KSourceId: return &m.m_sourceId;
        case KColour: return &m.m_graphColour;
        case KDomain: return &m.m_domain;
        case KWidgetColour: return &m.m_instructionsWidgetColour;
        case KEnv: return &m.m_configFileVariable;
        case KFile: return &m.m_configFileDefault;
        case KCustomData: return &m.m_customData;
        case KRelIntegral: return &m.m_integralMetric;
        default: return nullptr;
        }
    }

    static QString text(const Metric &m, MapKey k)
    {
        if (const QString *held = member(m, k))
            return *held;
        switch (k) {
        case KIndex: return numberText(m.m_index);
        case KSignificantFigures: return numberText(m.m_significantFigures);
        case KDecimalPlaces: return numberText(m.m_decimalPlaces);
        case KDisplayFactor: return factorText(m.m_displayFactor);
        case KDataValue: return m.m_data.toString();
        case KDataTypeName: return MetricDefinitionData::typeToString(m.m_data.type());
        default: return QString();
        }
    }
};

namespace {

// The text a variant holds, as QVariant::toString gives it; a string is
// taken without the call.
QString variantText(const QVariant &value)
{
    const QVariant::Private &d = value.data_ptr();
    if (d.type == QMetaType::QString && !d.is_shared && !d.is_null)
        return *reinterpret_cast<const QString *>(&d.data);
    return value.toString();
}

bool variantFlag(const QVariant &value)
{
    const QVariant::Private &d = value.data_ptr();
    if (d.type == QMetaType::Bool && !d.is_shared)
        return d.data.b;
    return value.toBool();
}

// An empty value made the variant QVariant(text) or QVariant(flag) makes,
// in line: a catalogue's map takes some 350,000 of them, where the calls
// and the temporary variants would cost a third of its making.
void setText(QVariant &value, const QString &text)
{
    QVariant::Private &d = value.data_ptr();
    static_assert(sizeof(QString) <= sizeof(d.data), "a variant holds a text in place");
    Q_ASSERT(d.type == QMetaType::UnknownType && !d.is_shared);
    new (&d.data) QString(text);
    d.type = QMetaType::QString;
    d.is_null = false;
}

void setFlag(QVariant &value, bool flag)
{
    QVariant::Private &d = value.data_ptr();
    Q_ASSERT(d.type == QMetaType::UnknownType && !d.is_shared);
    d.data.b = flag;
    d.type = QMetaType::Bool;
    d.is_null = false;
}

} // namespace

Metric Metric::fromQVariantMap(const QVariantMap &map)
{
    Metric metric;
    readQVariantMap(map, metric);
    return metric;
}

void Metric::readQVariantMap(const QVariantMap &map, Metric &metric)
{
    // One walk over the map beside the sorted keys; keys of no use are
    // passed over. Maps made by toQVariantMap share the key texts, which
    // then match unread. Every field is set, straight from its value.
    const SortedKeys &sorted = sortedKeys();
    auto it = map.cbegin();
    const auto end = map.cend();
    bool flags[KeyCount] = {};
    QString factor;
    QString dataValue;
    QString dataType;
    for (int i = 0; i < KeyCount; ++i) {
        const MapKey k = sorted.order[i];
        const QString &wanted = *sorted.keys[i];
        const QVariant *value = nullptr;
        if (it != end && it.key().constData() != wanted.constData()) {
            while (it != end && it.key() < wanted)
                ++it;
        }
        if (it != end && (it.key().constData() == wanted.constData() || it.key() == wanted)) {
            value = &it.value();
            ++it;
        }
        if (isFlag(k)) {
            flags[k] = value && variantFlag(*value);
            continue;
        }
        if (isNumber(k)) {
            const QString text = value ? variantText(*value) : QString();
            (k == KIndex ? metric.m_index
                         : k == KSignificantFigures ? metric.m_significantFigures
                                                    : metric.m_decimalPlaces)
                = decimaltext::toUInt(QStringRef(&text));
            continue;
        }
        QString *field = const_cast<QString *>(MapValues::member(metric, k));
        if (!field)
            field = k == KDisplayFactor ? &factor : k == KDataValue ? &dataValue : &dataType;
        *field = value ? variantText(*value) : QString();
    }
    metric.m_displayFactor = factorValue(factor);
    MapValues::setFlags(metric, flags);
    metric.m_data = MetricDefinitionData(std::move(dataValue),
                                         MetricDefinitionData::typeFromString(dataType));
}

QVariantMap Metric::toQVariantMap() const
{
    const SortedKeys &sorted = sortedKeys();
    QVariantMap map = sorted.shape;
    int i = 0;
    for (auto it = map.begin(); it != map.end(); ++it, ++i) {
        const MapKey k = sorted.order[i];
        if (isFlag(k))
            setFlag(it.value(), MapValues::flag(*this, k));
        else if (const QString *held = MapValues::member(*this, k))
            setText(it.value(), *held);
        else
            setText(it.value(), MapValues::text(*this, k));
    }
    return map;
}

void Metric::writeMapStream(metricstream::Writer &writer) const
{
    const SortedKeys &sorted = sortedKeys();
    const metricstream::Prefix *prefixes = fieldPrefixes(writer.bigEndian());
    writer.count(KeyCount);
    for (int i = KeyCount - 1; i >= 0; --i) {
        const MapKey k = sorted.order[i];
        writer.prefix(prefixes[k]);
        // The texts held are written in place, not copied.
        if (isFlag(k))
            writer.flag(MapValues::flag(*this, k));
        else if (const QString *held = MapValues::member(*this, k))
            writer.string(*held);
        else if (k == KIndex)
            writer.decimal(m_index);
        else if (k == KSignificantFigures)
            writer.decimal(m_significantFigures);
        else if (k == KDecimalPlaces)
            writer.decimal(m_decimalPlaces);
        else
            writer.string(MapValues::text(*this, k));
    }
}

void Metric::fetchTexts() const
{
    // The texts lie wherever they were made: each is a trip to memory the
    // writer would otherwise wait for in turn.
    for (int k = 0; k < KeyCount; ++k) {
        // The text's header, where its data follows: asking for the data
        // itself would read the header first and wait for it.
        if (const QString *held = MapValues::member(*this, MapKey(k)))
            __builtin_prefetch(const_cast<QString *>(held)->data_ptr());
    }
}

bool Metric::readMapStream(metricstream::Reader &reader, Metric &metric)
{
    // Only the map writeMapStream writes: every key once, in its order,
    // each of its own type. Every field is set, straight from the stream.
    quint32 count = 0;
    if (!reader.count(count, 9) || count != KeyCount)
        return false;
    const SortedKeys &sorted = sortedKeys();
    const metricstream::Prefix *prefixes = fieldPrefixes(reader.bigEndian());
    bool flags[KeyCount] = {};
    QString factor;
    QString dataValue;
    QString dataType;
    for (int i = KeyCount - 1; i >= 0; --i) {
        const MapKey k = sorted.order[i];
        if (!reader.expect(prefixes[k].bytes, prefixes[k].size))
            return false;
        if (isFlag(k)) {
            if (!reader.flag(flags[k]))
                return false;
            continue;
        }
        if (isNumber(k)) {
            quint32 number = 0;
            if (!reader.smallNumber(number)) {
                QString text;
                if (!reader.text(text))
                    return false;
                number = text.toUInt();
            }
            (k == KIndex ? metric.m_index
                         : k == KSignificantFigures ? metric.m_significantFigures
                                                    : metric.m_decimalPlaces) = number;
            continue;
        }
        QString *field = const_cast<QString *>(MapValues::member(metric, k));
        if (!field)
            field = k == KDisplayFactor ? &factor : k == KDataValue ? &dataValue : &dataType;
        // The id is the key the metric is filed under, read just before.
        if (!reader.text(*field, k == KId ? metricstream::Reader::keySlot : int(k)))
            return false;
    }
    metric.m_displayFactor = factorValue(factor);
    MapValues::setFlags(metric, flags);
    metric.m_data = MetricDefinitionData(std::move(dataValue),
                                         MetricDefinitionData::typeFromString(dataType));
    return true;
}

bool Metric::operator==(const Metric &o) const
{
    // A file or a map may give a factor that is not a number: the metric
    // is still equal to its copy.
    const bool sameFactor = m_displayFactor == o.m_displayFactor
        || (std::isnan(m_displayFactor) && std::isnan(o.m_displayFactor));
    return m_index == o.m_index && m_significantFigures == o.m_significantFigures
        && m_decimalPlaces == o.m_decimalPlaces && m_divideBySampleTime == o.m_divideBySampleTime
        && sameFactor && m_id == o.m_id
        && m_displayType == o.m_displayType && m_units == o.m_units
        && m_displayName == o.m_displayName && m_displayUnits == o.m_displayUnits
        && m_dataType == o.m_dataType && m_description == o.m_description
        && m_sourceId == o.m_sourceId && m_functionName == o.m_functionName
        && m_initFunctionName == o.m_initFunctionName && m_backfillMode == o.m_backfillMode
        && m_graphColour == o.m_graphColour && m_domain == o.m_domain
        && m_instructionsWidgetColour == o.m_instructionsWidgetColour
        && m_customData == o.m_customData && m_integralMetric == o.m_integralMetric
        && m_configFileDefault == o.m_configFileDefault
        && m_configFileVariable == o.m_configFileVariable
        && m_autoDisplayFactor == o.m_autoDisplayFactor && m_sparse == o.m_sparse
        && m_bytesInSI == o.m_bytesInSI && m_normalizePercentages == o.m_normalizePercentages
        && m_clampPercentages == o.m_clampPercentages && m_onePerNode == o.m_onePerNode
        && m_accumulate == o.m_accumulate && m_enabled == o.m_enabled
        && m_enabledSetting == o.m_enabledSetting && m_data == o.m_data;
}
