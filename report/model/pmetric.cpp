/*
 * Ties each metric type to its names, its QVariant form and its default and missing values, and
 * keeps a report's definitions and values in two maps keyed by metric id. The switches on the type
 * are the base: lookups by name or by QVariant try the types in turn through them. A definition
 * must be in place before its value, since the setters refuse an unknown id. The JSON reader and
 * writer build on the same functions, so a changed name or form also changes the documents.
 */
#include "pmetric.h"

#include <QMetaType>

#include <cmath>
#include <cstring>
#include <limits>
#include <ostream>

namespace gauge {

DefaultMetricVersion::Enum DefaultMetricVersion::versionFromInt(int n)
{
    // The range is checked before the cast, so 0, -1 and 10 all give None. For a values document
    // of version 10, fromJsonValues then sees version 0 and gives missingValue() to every metric
    // whose definition has a version above 0.
    return n >= 1 && n <= 9 ? Enum(n) : None;
}

namespace {

// The quiet NaN 0x7FF8000000000000 exactly, whatever the library's nan().
double quietNan()
{
    const quint64 bits = Q_UINT64_C(0x7FF8000000000000);
    double value;
    // Copying the bytes keeps the exact bit pattern without breaking the aliasing rules, as a
    // pointer cast would.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace

QString PMetricType::toString() const
{
    switch (m_type) {
    case String:
        return QStringLiteral("String");
    case Bool:
        return QStringLiteral("Bool");
    case Integer:
        return QStringLiteral("Integer");
    case Double:
        return QStringLiteral("Double");
    case DoubleWithPrecision:
        return QStringLiteral("DoubleWithPrecision");
    case None:
        break;
    }
    // A null string, which PMetricDefinition::toJson tests for and writes as empty text.
    return QString();
}

PMetricType PMetricType::fromString(const QString &name)
{
    // Comparing with toString() keeps each name in one place; a new type must join this list as
    // well as the switches. None is left out: its null string equals an empty name, which ends up
    // as None anyway.
    for (value_type type : {String, Bool, Integer, Double, DoubleWithPrecision}) {
        if (PMetricType(type).toString() == name)
            return type;
    }
    return None;
}

QString PMetricType::toGmetricString() const
{
    switch (m_type) {
    case String:
        return QStringLiteral("string");
    case Bool:
        return QStringLiteral("uint8");
    case Integer:
        return QStringLiteral("int32");
    case Double:
    case DoubleWithPrecision:
        return QStringLiteral("double");
    case None:
        break;
    }
    return QString();
}

QVariant PMetricType::defaultValue() const
{
    switch (m_type) {
    case String:
        return QVariant(QString());
    case Bool:
        return QVariant(false);
    case Integer:
        return QVariant(0);
    case Double:
        return QVariant(0.0);
    case DoubleWithPrecision:
        return DoublePrecision{0.0, 0}.toQVariant();
    case None:
        break;
    }
    return QVariant();
}

QVariant PMetricType::missingValue() const
{
    // The NaN forms are written to JSON as null, and null is read back as NaN. An Integer has no
    // such mark: its missing value is 0, the same as its default.
    switch (m_type) {
    case Double:
        return QVariant(quietNan());
    case DoubleWithPrecision:
        return DoublePrecision{quietNan(), 0}.toQVariant();
    default:
        return defaultValue();
    }
}

bool PMetricType::isSameType(const QVariant &value) const
{
    switch (m_type) {
    case String:
        return value.userType() == QMetaType::QString;
    case Bool:
        return value.userType() == QMetaType::Bool;
    case Integer:
        return value.userType() == QMetaType::Int;
    case Double:
        return value.userType() == QMetaType::Double;
    case DoubleWithPrecision:
        return DoublePrecision::isDoubleWithPrecision(value);
    case None:
        break;
    }
    return false;
}

PMetricType PMetricType::forTypeOf(const QVariant &value)
{
    // At most one type can match, as the forms are distinct: QVariant(5) is Integer and never
    // Double. An invalid QVariant gives None.
    for (value_type type : {String, Bool, Integer, Double, DoubleWithPrecision}) {
        if (PMetricType(type).isSameType(value))
            return type;
    }
    return None;
}

QString DoublePrecision::toString() const
{
    // With 'g' the precision counts significant digits, not decimals: 1234.5 with precision 2
    // gives "1.2e+03".
    return QString::number(value, 'g', precision);
}

QVariant DoublePrecision::toQVariant() const
{
    QVariantMap map;
    map.insert(QStringLiteral("value"), QVariant(value));
    map.insert(QStringLiteral("precision"), QVariant(precision));
    return map;
}

bool DoublePrecision::isDoubleWithPrecision(const QVariant &value)
{
    if (value.isNull() || value.userType() != QMetaType::QVariantMap)
        return false;
    const QVariantMap map = value.toMap();
    const auto v = map.constFind(QStringLiteral("value"));
    const auto p = map.constFind(QStringLiteral("precision"));
    // Both members must have the exact type, so a "value" held as an int is refused; further keys
    // in the map do no harm.
    return v != map.constEnd() && v->userType() == QMetaType::Double && p != map.constEnd()
        && p->userType() == QMetaType::Int;
}

DoublePrecision DoublePrecision::fromQVariant(const QVariant &value)
{
    if (!isDoubleWithPrecision(value))
        return DoublePrecision();
    const QVariantMap map = value.toMap();
    return DoublePrecision{map.value(QStringLiteral("value")).toDouble(),
                           map.value(QStringLiteral("precision")).toInt()};
}

bool PMetricDefinition::operator==(const PMetricDefinition &other) const
{
    // QString compares null and empty as equal, so definitions that differ only in that are equal
    // here, though toJson leaves out null units and writes empty ones.
    return id == other.id && valuePath == other.valuePath && type == other.type
        && units == other.units && displayName == other.displayName && version == other.version;
}

std::ostream &operator<<(std::ostream &out, const PMetricDefinition &definition)
{
    out << definition.id.toUtf8().constData() << "={";
    const QJsonObject json = definition.toJson();
    bool first = true;
    // QJsonObject iterates in key order, so id "a" with path "p", type Integer and version 3
    // prints a={type="Integer", value="p", version=""}.
    for (auto it = json.constBegin(); it != json.constEnd(); ++it) {
        if (!first)
            out << ", ";
        first = false;
        // A number reads as no text, as the printed form has always shown it.
        out << it.key().toUtf8().constData() << "=\"" << it.value().toString().toUtf8().constData()
            << '"';
    }
    return out << '}';
}

void PMetricValues::setMetricDefinition(const PMetricDefinition &definition)
{
    // Replaces a definition with the same id; a value already stored under it stays as it was,
    // even if the type differs.
    definitions.insert(definition.id, definition);
}

PMetricValues &PMetricValues::operator<<(const PMetricDefinition &definition)
{
    setMetricDefinition(definition);
    return *this;
}

void PMetricValues::setMetricDefinitions(const QList<PMetricDefinition> &list)
{
    for (const PMetricDefinition &definition : list)
        definitions.insert(definition.id, definition);
}

PMetricValues &PMetricValues::operator<<(const QList<PMetricDefinition> &list)
{
    setMetricDefinitions(list);
    return *this;
}

bool PMetricValues::setUnits(const QString &id, const QString &units)
{
    // The non-const find gives an iterator that can be written through, so the definition is
    // changed in place.
    const auto it = definitions.find(id);
    if (it == definitions.end())
        return false;
    it->units = units;
    return true;
}

bool PMetricValues::set(const QString &id, const QVariant &value)
{
    if (!definitions.contains(id))
        return false;
    values.insert(id, PMetricValue(value));
    return true;
}

bool PMetricValues::set(const QString &id, const PMetricValue &value)
{
    // The cast selects the QVariant overload; without it this function would call itself without
    // end.
    return set(id, static_cast<const QVariant &>(value));
}

bool PMetricValues::setDefaultValue(const QString &id)
{
    const auto it = definitions.constFind(id);
    if (it == definitions.constEnd())
        return false;
    return set(id, it->type.defaultValue());
}

PMetricDefinition PMetricValues::getMetricDefinition(const QString &id) const
{
    return definitions.value(id);
}

QVariant PMetricValues::get(const QString &id) const
{
    const auto it = values.constFind(id);
    // An invalid QVariant stands for no value, but one can also be stored, as the default of type
    // None is; hasMetricValue tells the two apart.
    return it == values.constEnd() ? QVariant() : static_cast<const QVariant &>(*it);
}

bool PMetricValues::hasValueSetForAllMetrics(QStringList *missing) const
{
    bool complete = true;
    // The walk goes on after the first gap so that missing gets every id; the list is not cleared
    // first. With no definitions the result is true.
    for (auto it = definitions.constBegin(); it != definitions.constEnd(); ++it) {
        if (values.contains(it.key()))
            continue;
        complete = false;
        if (missing)
            missing->append(it.key());
    }
    return complete;
}

} // namespace gauge
