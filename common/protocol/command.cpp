#include "command.h"

#include "common/protocol/protocolconstants.h"
#include "common/utils/position.h"

#include <QDomElement>
#include <QXmlStreamWriter>

#include <limits>

int Command::uniqueCounter = 0;

namespace {

// Nested maps and lists deeper than this are not read: a hostile text must
// not exhaust the stack.
const int maxNesting = 64;

const char *const typeListInt = "QList<int>";
const char *const typeListUInt = "QList<unsigned>";
const char *const typeListLongLong = "QList<long long>";
const char *const typeListULongLong = "QList<unsigned long long>";
const char *const typeListPosition = "QList<Position>";
const char *const typeDimensionMap = "DimensionMap";
const char *const typeVariantMap = "QVariantMap";
const char *const typeVariantList = "QVariantList";

int registerDimensionMap()
{
    static const int id = qRegisterMetaType<DimensionMap>(typeDimensionMap);
    return id;
}

template<typename T>
void writeNumberItems(QXmlStreamWriter &writer, const QVariant &value)
{
    for (const T &n : value.value<QList<T>>())
        writer.writeTextElement(ITEM, QString::number(n));
}

// One "parameter" element; the form follows the value's type.
void parameterToString(QXmlStreamWriter &writer, const QVariant &value, const QString &name,
                    const Command &command)
{
    if (!value.isValid()) {
        // Only a command read back from text holds such a value (a type word
        // the reader does not know, such as "float"): writing it again must
        // not end the program.
        qWarning("Internal Error: Command::toString: parameter \"%s\" of command \"%s\" has no "
                 "value; left out",
                 qPrintable(name), qPrintable(command.getName()));
        return;
    }
    const int type = value.userType();
    writer.writeStartElement(PARAMETER);
    writer.writeAttribute(NAME, name);

    if (type == QMetaType::QStringList) {
        writer.writeAttribute(TYPE, QSTRINGLIST);
        for (const QString &s : value.toStringList())
            writer.writeTextElement(ITEM, s);
    } else if (type == qMetaTypeId<QList<int>>()) {
        writer.writeAttribute(TYPE, QLatin1String(typeListInt));
        writeNumberItems<int>(writer, value);
    } else if (type == qMetaTypeId<QList<uint>>()) {
        writer.writeAttribute(TYPE, QLatin1String(typeListUInt));
        writeNumberItems<uint>(writer, value);
    } else if (type == qMetaTypeId<QList<qlonglong>>()) {
        writer.writeAttribute(TYPE, QLatin1String(typeListLongLong));
        writeNumberItems<qlonglong>(writer, value);
    } else if (type == qMetaTypeId<QList<qulonglong>>()) {
        writer.writeAttribute(TYPE, QLatin1String(typeListULongLong));
        writeNumberItems<qulonglong>(writer, value);
    } else if (type == qMetaTypeId<QList<Position>>()) {
        writer.writeAttribute(TYPE, QLatin1String(typeListPosition));
        for (const Position &p : value.value<QList<Position>>()) {
            writer.writeEmptyElement(ITEM);
            writer.writeAttribute(QStringLiteral("function"), p.function);
            writer.writeAttribute(QStringLiteral("file"), p.file.toString());
            writer.writeAttribute(QStringLiteral("line"), QString::number(p.line));
        }
    } else if (type == QMetaType::QString || type == QMetaType::QByteArray
               || !value.toString().isNull()) {
        writer.writeAttribute(TYPE, QLatin1String(QMetaType::typeName(type)));
        writer.writeCharacters(value.toString());
    } else if (type == registerDimensionMap()) {
        writer.writeAttribute(TYPE, QLatin1String(typeDimensionMap));
        const DimensionMap map = value.value<DimensionMap>();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            writer.writeEmptyElement(QStringLiteral("dimension"));
            writer.writeAttribute(NAME, it.key());
            writer.writeAttribute(BLOCK_X, QString::number(it->BlockX()));
            writer.writeAttribute(BLOCK_Y, QString::number(it->BlockY()));
            writer.writeAttribute(BLOCK_Z, QString::number(it->BlockZ()));
            writer.writeAttribute(THREAD_X, QString::number(it->ThreadX()));
            writer.writeAttribute(THREAD_Y, QString::number(it->ThreadY()));
            writer.writeAttribute(THREAD_Z, QString::number(it->ThreadZ()));
        }
    } else if (type == QMetaType::QVariantMap) {
        writer.writeAttribute(TYPE, QLatin1String(typeVariantMap));
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            parameterToString(writer, it.value(), it.key(), command);
    } else if (type == QMetaType::QVariantList) {
        writer.writeAttribute(TYPE, QLatin1String(typeVariantList));
        for (const QVariant &v : value.toList())
            parameterToString(writer, v, QString(), command);
    } else {
        // Only the program's own code can build such a parameter.
        qFatal("%s", qPrintable(QStringLiteral("Command::toString: unrecognized type \"%1\"\n"
                                               "Context: Command is %2 and attribute is %3")
                                        .arg(QLatin1String(value.typeName()),
                                             command.getName(), name)));
    }
    writer.writeEndElement();
}

template<typename T, typename Convert>
QVariant readNumberItems(const QDomElement &parameter, Convert convert)
{
    QList<T> list;
    for (QDomElement e = parameter.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        list.append(static_cast<T>(convert(e.text())));
    return QVariant::fromValue(list);
}

// The value of one "parameter" element by its "type" word; an empty value
// and `known` false for a word not in the table.
QVariant readValue(const QDomElement &parameter, bool *known, int depth)
{
    const QString type = parameter.attribute(TYPE);
    const QString text = parameter.text();
    *known = true;
    if (type == QLatin1String("int"))
        return text.toInt();
    if (type == QLatin1String("uint"))
        return text.toUInt();
    if (type == QLatin1String("qlonglong"))
        return text.toLongLong();
    if (type == QLatin1String("qulonglong"))
        return text.toULongLong();
    if (type == QLatin1String("double"))
        return text.toDouble();
    if (type == QLatin1String("bool"))
        return text == QLatin1String("true");
    if (type == QSTRING)
        return text;
    if (type == QLatin1String("QByteArray"))
        return text.toLatin1();
    if (type == QSTRINGLIST) {
        QStringList list;
        for (QDomElement e = parameter.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
            list.append(e.text());
        return list;
    }
    const auto toLongLong = [](const QString &s) { return s.toLongLong(); };
    if (type == QLatin1String(typeListInt))
        return readNumberItems<int>(parameter, toLongLong);
    if (type == QLatin1String(typeListUInt))
        return readNumberItems<uint>(parameter, toLongLong);
    if (type == QLatin1String(typeListLongLong))
        return readNumberItems<qlonglong>(parameter, toLongLong);
    if (type == QLatin1String(typeListULongLong))
        return readNumberItems<qulonglong>(parameter, [](const QString &s) { return s.toULongLong(); });
    if (type == QLatin1String(typeListPosition)) {
        QList<Position> list;
        for (QDomElement e = parameter.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
            list.append(Position(e.attribute(QStringLiteral("function")),
                                 e.attribute(QStringLiteral("file")),
                                 e.attribute(QStringLiteral("line")).toInt(), -1, 0));
        }
        return QVariant::fromValue(list);
    }
    if (type == QLatin1String(typeDimensionMap)) {
        registerDimensionMap();
        DimensionMap map;
        for (QDomElement e = parameter.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
            map.insert(e.attribute(NAME), GpuThreadIdx::fromDom(e));
        return QVariant::fromValue(map);
    }
    if ((type == QLatin1String(typeVariantMap) || type == QLatin1String(typeVariantList))
        && depth < maxNesting) {
        const bool isMap = type == QLatin1String(typeVariantMap);
        QVariantMap map;
        QVariantList list;
        for (QDomElement e = parameter.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
            bool childKnown = false;
            const QVariant value = readValue(e, &childKnown, depth + 1);
            *known = *known && childKnown;
            if (isMap)
                map.insert(e.attribute(NAME), value);
            else
                list.append(value);
        }
        return isMap ? QVariant(map) : QVariant(list);
    }
    *known = false;
    return QVariant();
}

} // namespace

Command::Command(const QString &name, const QString &target, Action *action)
    : m_name(name)
    , m_target(target)
    , m_action(action)
{
    registerDimensionMap();
    // Wrap to 1, not into negative uids.
    uniqueCounter = uniqueCounter >= std::numeric_limits<int>::max() || uniqueCounter < 0
            ? 1 : uniqueCounter + 1;
    m_uid = uniqueCounter;
}

// <command name target [nodes] [uid] [sourcepath]> <parameter .../>* </command>
// "path" and "response" are not read back.
Command::Command(const QDomElement &element)
    : m_valid(false)
{
    if (element.tagName() != COMMAND)
        return;
    m_name = element.attribute(NAME);
    m_target = element.attribute(QStringLiteral("target"));
    if (m_name.isEmpty() || m_target.isEmpty())
        return;
    if (element.hasAttribute(CMD_NODES)) {
        const QString nodes = element.attribute(CMD_NODES);
        if (nodes == QLatin1String("*")) {
            m_broadcast = true;
        } else {
            m_targetNodesSet = true;
            m_targetNodes.fromString(nodes);
        }
    }
    m_uid = element.attribute(QStringLiteral("uid")).toInt();
    if (element.hasAttribute(QStringLiteral("sourcepath")))
        m_sourcePath = element.attribute(QStringLiteral("sourcepath"));

    // An unknown parameter type leaves the command invalid.
    m_valid = true;
    for (QDomElement e = element.firstChildElement(PARAMETER); !e.isNull();
         e = e.nextSiblingElement(PARAMETER))
        readParameter(e);
}

void Command::addParameter(const QString &name, const QVariant &value)
{
    m_parameters.insert(name, value);
    invalidateText();
}

void Command::addParameters(const QVariantMap &parameters)
{
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it)
        addParameter(it.key(), it.value());
}

void Command::removeParameter(const QString &name)
{
    if (m_parameters.remove(name) > 0)
        invalidateText();
}

void Command::addEscapedParameter(const QString &name, const QString &value)
{
    addParameter(name, escapeDangerousChars(value));
}

void Command::addEscapedParameter(const QString &name, const QStringList &values)
{
    addParameter(name, escapeDangerousChars(values));
}

bool Command::copyValueFrom(const QString &name, const Command &other)
{
    const auto it = other.m_parameters.constFind(name);
    if (it == other.m_parameters.constEnd())
        return false;
    addParameter(name, it.value());
    return true;
}

QVariant Command::getValue(const QString &name, const QVariant &defaultValue) const
{
    return m_parameters.value(name, defaultValue);
}

bool Command::getFlagValue(const QString &name, bool defaultValue) const
{
    const auto it = m_parameters.constFind(name);
    if (it == m_parameters.constEnd() || !it->isValid())
        return defaultValue;
    return it->toString().toLower() == QLatin1String("yes");
}

void Command::readParameter(const QDomElement &parameter)
{
    bool known = false;
    const QVariant value = readValue(parameter, &known, 0);
    m_parameters.insert(parameter.attribute(NAME), value);
    if (!known)
        m_valid = false;
}

// The addressing is part of the text: every change drops the cached text so
// that a command never goes out to its old ranks.
void Command::setTarget(const QString &target)
{
    m_target = target;
    invalidateText();
}

void Command::setTargetPath(const QString &path)
{
    m_path = path;
    invalidateText();
}

void Command::setSourcePath(const QString &path)
{
    m_sourcePath = path;
    invalidateText();
}

void Command::setTargetNodes(const CompactSet<int> &nodes)
{
    m_targetNodes = nodes;
    m_targetNodesSet = true;
    invalidateText();
}

void Command::setTargetNode(int node)
{
    m_targetNodes.clear();
    // Ranges end one past their last rank: the largest int is no rank.
    if (node < std::numeric_limits<int>::max())
        m_targetNodes.insertRange(Range<int>(node, node + 1), false);
    m_targetNodesSet = true;
    invalidateText();
}

void Command::setBroadcast(bool broadcast)
{
    m_broadcast = broadcast;
    invalidateText();
}

void Command::setResponseExpected(bool expected)
{
    m_responseExpected = expected;
    invalidateText();
}

QString Command::toString() const
{
    if (!m_text.isNull())
        return m_text;

    QString text;
    QXmlStreamWriter writer(&text);
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(1);
    writer.writeStartElement(COMMAND);
    writer.writeAttribute(QStringLiteral("target"), m_target);
    writer.writeAttribute(NAME, m_name);
    if (!m_path.isNull())
        writer.writeAttribute(QStringLiteral("path"), m_path);
    if (m_broadcast)
        writer.writeAttribute(CMD_NODES, QStringLiteral("*"));
    else if (!m_targetNodes.isEmpty())
        writer.writeAttribute(CMD_NODES, m_targetNodes.toPaddedString(0));
    if (!m_broadcast)
        writer.writeAttribute(QStringLiteral("uid"), QString::number(m_uid));
    if (m_responseExpected)
        writer.writeAttribute(QStringLiteral("response"), YES);
    if (!m_sourcePath.isNull())
        writer.writeAttribute(QStringLiteral("sourcepath"), m_sourcePath);
    for (auto it = m_parameters.cbegin(); it != m_parameters.cend(); ++it)
        parameterToString(writer, it.value(), it.key(), *this);
    writer.writeEndElement();
    // The writer starts its output with a line break; the text does not.
    if (text.startsWith(QLatin1Char('\n')))
        text.remove(0, 1);
    text += QLatin1Char('\n');
    m_text = text;
    return m_text;
}

QString Command::escapeDangerousChars(const QString &text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('\n'), QLatin1Char(' '));
    escaped.replace(QLatin1Char('\r'), QLatin1Char(' '));
    if (escaped.endsWith(QLatin1Char('\\')))
        escaped += QLatin1Char(' ');
    return escaped;
}

QStringList Command::escapeDangerousChars(const QStringList &texts)
{
    QStringList escaped;
    escaped.reserve(texts.size());
    for (const QString &text : texts)
        escaped.append(escapeDangerousChars(text));
    return escaped;
}
