#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <iosfwd>

class QFile;

namespace gauge {

// The versions of the built-in metric set; a metric carries the version in
// which it first appeared. Stored in values documents: only grows.
struct DefaultMetricVersion
{
    enum Enum : int { None = 0, V1 = 1, V2, V3, V4, V5, V6, V7, V8, V9 = 9 };
    // n for 1 to 9, else None.
    static Enum versionFromInt(int n);
};

// The type of a report metric and the QVariant forms its values take.
class PMetricType
{
public:
    // Stored in values documents by name; the numbers never change.
    enum value_type : int {
        None = 0,
        String = 1,
        Bool = 2,
        Integer = 3,
        Double = 4,
        DoubleWithPrecision = 5,
    };

    PMetricType(value_type type = None) // NOLINT: a type is used wherever its value is
        : m_type(type)
    {
    }
    operator value_type() const { return m_type; } // NOLINT
    value_type value() const { return m_type; }

    QString toString() const;
    // Exact, case-sensitive names; None for anything else.
    static PMetricType fromString(const QString &name);
    QString toGmetricString() const;
    QVariant defaultValue() const;
    // What a metric newer than a values document reads as: NaN for doubles.
    QVariant missingValue() const;
    // The QVariant's own type is exactly this type's form; no conversion.
    bool isSameType(const QVariant &value) const;
    static PMetricType forTypeOf(const QVariant &value);

private:
    value_type m_type;
};

// A double with the number of significant digits to show.
struct DoublePrecision
{
    double value = 0.0;
    int precision = 0;

    QString toString() const;
    // A map of "value" (double) and "precision" (int).
    QVariant toQVariant() const;
    static bool isDoubleWithPrecision(const QVariant &value);
    // value 0.0, precision 0 for anything that is no DoublePrecision.
    static DoublePrecision fromQVariant(const QVariant &value);

    // {"value": number or null for NaN, "precision": number}
    QJsonValue toJson() const;
    // Fails only through the message (value 0.0, precision 0 then).
    static DoublePrecision fromJson(const QJsonValue &json, QString *error);
};

class PMetricDefinition;

// One metric value, a QVariant of the form its type gives.
class PMetricValue : public QVariant
{
public:
    PMetricValue() = default;
    PMetricValue(const QVariant &value) // NOLINT: any QVariant may be viewed as a value
        : QVariant(value)
    {
    }

    static bool isNan(double value) { return value != value; }

    QJsonValue toJson(const PMetricDefinition &definition) const;
    // Stores the value read on success; unchanged on failure.
    bool fromJson(const QJsonValue &json, const PMetricDefinition &definition, QString *error);
};
static_assert(sizeof(PMetricValue) == sizeof(QVariant), "a value is laid out as its QVariant");

// What a value set knows about one metric.
class PMetricDefinition
{
public:
    PMetricDefinition() = default;
    explicit PMetricDefinition(const QString &id)
        : id(id)
    {
    }

    QString id;
    QString valuePath;
    PMetricType type;
    QString units;
    QString displayName;
    quint8 version = 0;
    // Advice texts: absent from a values document they read as empty text.
    bool optional = false;

    // optional takes no part.
    bool operator==(const PMetricDefinition &other) const;
    bool operator!=(const PMetricDefinition &other) const { return !(*this == other); }

    // {"value": path, "type": name[, "units"][, "displayName"][, "version"]}
    QJsonObject toJson() const;
    // Fills this definition (id already set).
    bool fromJson(const QJsonObject &json, QString *error);
};

std::ostream &operator<<(std::ostream &out, const PMetricDefinition &definition);

// The definitions and values of one report, keyed by metric id. A value is
// stored only under an id that has a definition.
class PMetricValues
{
public:
    PMetricValues() = default;
    PMetricValues(const QMap<QString, PMetricDefinition> &definitions,
                  const QMap<QString, PMetricValue> &values)
        : definitions(definitions)
        , values(values)
    {
    }

    QMap<QString, PMetricDefinition> definitions;
    QMap<QString, PMetricValue> values;

    void clearDefinitions() { definitions.clear(); }
    void clearValues() { values.clear(); }
    void setMetricDefinition(const PMetricDefinition &definition);
    PMetricValues &operator<<(const PMetricDefinition &definition);
    void setMetricDefinitions(const QList<PMetricDefinition> &list);
    PMetricValues &operator<<(const QList<PMetricDefinition> &list);
    bool setUnits(const QString &id, const QString &units);
    bool hasMetricDefinition(const QString &id) const { return definitions.contains(id); }
    bool hasMetricValue(const QString &id) const { return values.contains(id); }
    // False, storing nothing, for an id without a definition; the type is
    // not checked here.
    bool set(const QString &id, const QVariant &value);
    bool set(const QString &id, const PMetricValue &value);
    bool setDefaultValue(const QString &id);
    PMetricDefinition getMetricDefinition(const QString &id) const;
    QVariant get(const QString &id) const;
    QList<PMetricDefinition> getDefinitions() const { return definitions.values(); }
    // Appends every id without a value, in id order.
    bool hasValueSetForAllMetrics(QStringList *missing = nullptr) const;

    // Each value at its definition's dotted path, in nested objects.
    QJsonObject toJsonValues() const;
    // Each definition under its id.
    QJsonObject toJsonDefinitions() const;
    // A report data document: definitions from "metricData" when the set has
    // none (else from the installed default report), values from "data" (or
    // the root).
    bool fromJson(QFile &file, QString *error);
    bool fromJson(const QString &text, QString *error);
    bool fromJsonDefinitions(const QJsonObject &json, QString *error);
    bool fromJsonValues(const QJsonObject &json, QString *error);
    static DefaultMetricVersion::Enum fromJsonVersion(const QJsonObject &json);
};

} // namespace gauge
