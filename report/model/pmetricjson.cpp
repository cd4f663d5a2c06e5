// The JSON forms of report metric values and definitions, and the values
// document a value set writes and reads:
//
//   document    := { ["metricData": definitions,] ["data": values,] ... }
//                  (without "data" the root is the values object)
//   definitions := { id: { "value": path, "type": name, ["units": text,]
//                          ["displayName": text,] ["version": number] }, ... }
//   values      := nested objects, one per dotted part of a value path

#include "pmetric.h"

#include "report/model/defaultmetrics.h"
#include "report/model/metricvalueset.h"
#include "report/model/reportdefinition.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QObject>
#include <QVector>

#include <cmath>
#include <deque>
#include <map>
#include <limits>
#include <memory>

namespace gauge {

namespace {

// JSON numbers are doubles: cut toward zero, saturating at the ends of the
// range so that a number past 32 bits gives the nearest int, never undefined
// behaviour.
int truncatedInt(double number)
{
    if (std::isnan(number))
        return 0;
    if (number >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (number <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(std::trunc(number));
}

// The low 8 bits of the number cut toward zero.
quint8 truncatedLowByte(double number)
{
    if (!std::isfinite(number) || std::fabs(number) >= 9.0e18)
        return 0;
    return quint8(quint64(qint64(std::trunc(number))) & 0xffu);
}

void setError(QString *error, const QString &message)
{
    if (error)
        *error = message;
}

} // namespace

QJsonValue DoublePrecision::toJson() const
{
    QJsonObject object;
    object.insert(QStringLiteral("value"),
                  PMetricValue::isNan(value) ? QJsonValue(QJsonValue::Null) : QJsonValue(value));
    object.insert(QStringLiteral("precision"), precision);
    return object;
}

DoublePrecision DoublePrecision::fromJson(const QJsonValue &json, QString *error)
{
    if (!json.isObject()) {
        setError(error, QObject::tr("Unable to parse double precision"));
        return DoublePrecision();
    }
    const QJsonObject object = json.toObject();
    const auto value = object.constFind(QStringLiteral("value"));
    if (value == object.constEnd()) {
        setError(error, QObject::tr("Unable to find double precision value"));
        return DoublePrecision();
    }
    DoublePrecision result;
    if (value->isDouble()) {
        result.value = value->toDouble();
    } else if (value->isNull()) {
        result.value = PMetricType(PMetricType::Double).missingValue().toDouble();
    } else {
        setError(error, QObject::tr("Invalid double precision value"));
        return DoublePrecision();
    }
    const auto precision = object.constFind(QStringLiteral("precision"));
    if (precision == object.constEnd()) {
        setError(error, QObject::tr("Unable to find double precision precision"));
        return DoublePrecision();
    }
    if (!precision->isDouble()) {
        setError(error, QObject::tr("Invalid double precision precision"));
        return DoublePrecision();
    }
    result.precision = truncatedInt(precision->toDouble());
    return result;
}

QJsonValue PMetricValue::toJson(const PMetricDefinition &definition) const
{
    switch (definition.type.value()) {
    case PMetricType::String:
        return QVariant::toString();
    case PMetricType::Bool:
        return toBool();
    case PMetricType::Integer:
        return toInt();
    case PMetricType::Double: {
        const double number = toDouble();
        return isNan(number) ? QJsonValue(QJsonValue::Null) : QJsonValue(number);
    }
    case PMetricType::DoubleWithPrecision:
        return DoublePrecision::fromQVariant(*this).toJson();
    case PMetricType::None:
        break;
    }
    return QJsonValue(QJsonValue::Null);
}

bool PMetricValue::fromJson(const QJsonValue &json, const PMetricDefinition &definition,
                            QString *error)
{
    const QString path = definition.valuePath;
    switch (definition.type.value()) {
    case PMetricType::String:
        if (!json.isString()) {
            setError(error, QObject::tr("Metric %1 value is not a string").arg(path));
            return false;
        }
        QVariant::operator=(json.toString());
        return true;
    case PMetricType::Bool:
        if (!json.isBool()) {
            setError(error, QObject::tr("Metric %1 value is not a boolean").arg(path));
            return false;
        }
        QVariant::operator=(json.toBool());
        return true;
    case PMetricType::Integer:
        if (!json.isDouble()) {
            setError(error, QObject::tr("Metric %1 value is not an integer").arg(path));
            return false;
        }
        QVariant::operator=(truncatedInt(json.toDouble()));
        return true;
    case PMetricType::Double:
        if (json.isNull()) {
            QVariant::operator=(definition.type.missingValue());
            return true;
        }
        if (!json.isDouble()) {
            setError(error, QObject::tr("Metric %1 value is not a double").arg(path));
            return false;
        }
        QVariant::operator=(json.toDouble());
        return true;
    case PMetricType::DoubleWithPrecision: {
        QString message;
        const DoublePrecision read = DoublePrecision::fromJson(json, &message);
        if (!message.isEmpty()) {
            setError(error, message);
            return false;
        }
        QVariant::operator=(read.toQVariant());
        return true;
    }
    case PMetricType::None:
        break;
    }
    return false;
}

QJsonObject PMetricDefinition::toJson() const
{
    QJsonObject object;
    object.insert(QStringLiteral("value"), valuePath);
    object.insert(QStringLiteral("type"), type.toString().isNull() ? QString(QLatin1String(""))
                                                                    : type.toString());
    if (!units.isNull())
        object.insert(QStringLiteral("units"), units);
    if (!displayName.isNull())
        object.insert(QStringLiteral("displayName"), displayName);
    if (version != 0)
        object.insert(QStringLiteral("version"), int(version));
    return object;
}

bool PMetricDefinition::fromJson(const QJsonObject &json, QString *error)
{
    const auto value = json.constFind(QStringLiteral("value"));
    if (value == json.constEnd() || !value->isString()) {
        setError(error, QObject::tr("Field %1 not found for metric %2").arg(QStringLiteral("value"), id));
        return false;
    }
    const auto typeName = json.constFind(QStringLiteral("type"));
    if (typeName == json.constEnd() || !typeName->isString()) {
        setError(error, QObject::tr("Field %1 not found for metric %2").arg(QStringLiteral("type"), id));
        return false;
    }
    valuePath = value->toString();
    type = PMetricType::fromString(typeName->toString());
    const QJsonValue unitsValue = json.value(QStringLiteral("units"));
    units = unitsValue.isString() ? unitsValue.toString() : QString();
    const QJsonValue nameValue = json.value(QStringLiteral("displayName"));
    displayName = nameValue.isString() ? nameValue.toString() : QString();
    const QJsonValue versionValue = json.value(QStringLiteral("version"));
    version = versionValue.isDouble() ? truncatedLowByte(versionValue.toDouble()) : 0;
    optional = false;
    return true;
}

QJsonObject PMetricValues::toJsonDefinitions() const
{
    QJsonObject object;
    for (auto it = definitions.constBegin(); it != definitions.constEnd(); ++it)
        object.insert(it.key(), it->toJson());
    return object;
}

namespace {

// The values object while it is being built: a tree of plain nodes, turned
// into JSON objects once at the end, each object built from its members in
// key order. Nodes live in one arena and point at their members, so that
// neither building, converting nor freeing a path of any depth takes stack.
class ValueTree
{
public:
    ValueTree() { m_nodes.emplace_back().isObject = true; }

    // The path must outlive the tree: members are named by views into it.
    // Values come in id order, so a path mostly shares its leading parts
    // with the one before: the objects of those are taken from the last
    // walk instead of being looked up again.
    void place(const QString &path, const QJsonValue &value)
    {
        Node *node = &m_nodes.front();
        int start = 0;
        int dot = path.indexOf(QLatin1Char('.'));
        if (dot < 0) {
            m_chain.clear();
            // Only a null at the top of the values object is left out.
            if (!value.isNull())
                setLeaf(member(node, QStringView(path)), value);
            return;
        }
        int depth = 0;
        for (; dot >= 0; dot = path.indexOf(QLatin1Char('.'), start), ++depth) {
            const QStringView part = QStringView(path).mid(start, dot - start);
            if (depth < m_chain.size() && m_chain[depth].first == part) {
                node = m_chain[depth].second;
            } else {
                m_chain.resize(depth);
                node = member(node, part);
                // A member that is not an object counts as an empty one.
                if (!node->isObject) {
                    node->isObject = true;
                    node->leaf = QJsonValue();
                }
                m_chain.append({part, node});
            }
            start = dot + 1;
        }
        m_chain.resize(depth);
        setLeaf(member(node, QStringView(path).mid(start)), value);
    }

    QJsonObject toObject()
    {
        // A member is always made after the node that holds it, so going
        // backwards every member is converted before its holder.
        for (auto it = m_nodes.rbegin(); it != m_nodes.rend(); ++it) {
            if (!it->isObject)
                continue;
            QJsonObject object;
            for (auto &child : it->members) {
                object.insert(child.first, child.second->leaf);
                child.second->leaf = QJsonValue();
            }
            it->leaf = object;
        }
        return m_nodes.front().leaf.toObject();
    }

private:
    struct Node
    {
        QJsonValue leaf;
        std::map<QStringView, Node *> members;
        bool isObject = false;
    };

    Node *member(Node *node, QStringView name)
    {
        Node *&slot = node->members[name];
        if (!slot)
            slot = &m_nodes.emplace_back();
        return slot;
    }

    static void setLeaf(Node *node, const QJsonValue &value)
    {
        node->isObject = false;
        node->members.clear();
        node->leaf = value;
    }

    std::deque<Node> m_nodes;
    // The objects of the last path's leading parts, outermost first.
    QVector<std::pair<QStringView, Node *>> m_chain;
};

// Finds members at dotted paths, walking nested objects. Paths come in id
// order, so the objects of the leading parts the last path shared are
// taken from the last walk.
class ValueFinder
{
public:
    explicit ValueFinder(const QJsonObject &root)
        : m_root(root)
    {
    }

    // False when a step cannot be taken.
    bool find(const QString &path, QJsonValue &value)
    {
        const QJsonObject *object = &m_root;
        int start = 0;
        int depth = 0;
        for (;; ++depth) {
            const int dot = path.indexOf(QLatin1Char('.'), start);
            const QStringView part = QStringView(path).mid(start, (dot < 0 ? path.size() : dot) - start);
            if (dot >= 0 && depth < m_chain.size() && m_chain[depth].first == part) {
                object = &m_chain[depth].second;
                start = dot + 1;
                continue;
            }
            m_chain.resize(depth);
            const auto member = object->constFind(part);
            if (member == object->constEnd())
                return false;
            if (dot < 0) {
                value = *member;
                return true;
            }
            if (!member->isObject())
                return false;
            m_chain.append({part, member->toObject()});
            object = &m_chain.last().second;
            start = dot + 1;
        }
    }

private:
    const QJsonObject m_root;
    QVector<std::pair<QStringView, QJsonObject>> m_chain;
};

} // namespace

QJsonObject PMetricValues::toJsonValues() const
{
    ValueTree tree;
    const PMetricDefinition none;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        const auto found = definitions.constFind(it.key());
        const PMetricDefinition &definition = found == definitions.constEnd() ? none : *found;
        tree.place(definition.valuePath, it->toJson(definition));
    }
    return tree.toObject();
}

bool PMetricValues::fromJsonDefinitions(const QJsonObject &json, QString *error)
{
    definitions.clear();
    for (auto it = json.constBegin(); it != json.constEnd(); ++it) {
        if (!it->isObject())
            continue;
        PMetricDefinition definition(it.key());
        if (!definition.fromJson(it->toObject(), error))
            return false;
        if (definition.id.isEmpty() || definition.valuePath.isEmpty()
            || definition.type == PMetricType::None) {
            setError(error, QObject::tr("Metric definition %1 is invalid.").arg(it.key()));
            return false;
        }
        definitions.insert(definition.id, definition);
    }
    return true;
}

DefaultMetricVersion::Enum PMetricValues::fromJsonVersion(const QJsonObject &json)
{
    const QJsonValue version = json.value(QStringLiteral("version"));
    if (!version.isDouble())
        return DefaultMetricVersion::None;
    return DefaultMetricVersion::versionFromInt(truncatedInt(version.toDouble()));
}

bool PMetricValues::fromJsonValues(const QJsonObject &json, QString *error)
{
    QString own;
    QString &message = error ? *error : own;
    values.clear();
    const DefaultMetricVersion::Enum documentVersion = fromJsonVersion(json);
    ValueFinder finder(json);
    // Definitions go in id order, so every value is stored at the end.
    for (auto it = definitions.constBegin(); it != definitions.constEnd(); ++it) {
        const PMetricDefinition &definition = *it;
        if (int(documentVersion) < int(definition.version)) {
            values.insert(values.constEnd(), definition.id, PMetricValue(definition.type.missingValue()));
            continue;
        }
        QJsonValue current;
        if (!finder.find(definition.valuePath, current))
            message = QObject::tr("Unable to access value %1").arg(definition.valuePath);
        if (!message.isEmpty()) {
            if (!definition.optional)
                return false;
            message = QLatin1String("");
            values.insert(values.constEnd(), definition.id, PMetricValue(QString()));
            continue;
        }
        PMetricValue value;
        if (!value.fromJson(current, definition, &message))
            return false;
        values.insert(values.constEnd(), definition.id, value);
    }
    return true;
}

bool PMetricValues::fromJson(const QString &text, QString *given)
{
    // Without the caller's text a message of our own still signals: a
    // warning of the default report's reader fails the values read alike.
    QString own;
    QString *error = given ? given : &own;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        setError(error, QObject::tr("malformed JSON input"));
        return false;
    }
    if (!document.isObject()) {
        setError(error, QObject::tr("Expected JSON data to be an object"));
        return false;
    }
    const QJsonObject root = document.object();
    if (definitions.isEmpty()) {
        const QJsonValue metricData = root.value(QStringLiteral("metricData"));
        if (metricData.isObject()) {
            if (!fromJsonDefinitions(metricData.toObject(), error))
                return false;
        } else {
            const std::unique_ptr<ReportDefinition> report(ReportDefinition::createFromFile(
                DefaultMetrics::reportDefinitionFilePath(), ReportDefinition::DefaultSchemaFilename,
                error, ReportDefinition::ValidationErrorMode(0),
                ReportDefinition::Config::withoutPrefixesOrReservedIds()));
            if (!report)
                return false;
            setMetricDefinitions(createMetricValues(*report));
        }
    }
    const QJsonValue data = root.value(QStringLiteral("data"));
    if (!fromJsonValues(data.isObject() ? data.toObject() : root, error))
        return false;
    return hasValueSetForAllMetrics();
}

bool PMetricValues::fromJson(QFile &file, QString *error)
{
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        setError(error, QObject::tr("Unable to open file %1").arg(file.fileName()));
        return false;
    }
    // JSON is UTF-8 whatever the locale says.
    const QString text = QString::fromUtf8(file.readAll());
    file.close();
    return fromJson(text, error);
}

} // namespace gauge
