/*
 * Builds, copies, walks and serialises a tree of topology objects. Each object owns its children
 * through four lists and points back to its parent without owning it. Copying and XML reading both
 * create a child on its own first and then hand it to addChild, which picks the list from the
 * child type, so that type has to be set beforehand. Counting and index searches share the
 * iterative walk in visit, while copying, reading and writing recurse once per tree level.
 */
#include "nodecputopology.h"

#include "debugger/values/nestinglimit.h"

#include <QCoreApplication>
#include <QSet>
#include <QStringList>
#include <QVector>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cstdio>

namespace {

const QString OBJECT_ELEMENT = QStringLiteral("object");
const QString CHILD_TYPE_ATTRIBUTE = QStringLiteral("child_type");
const QString TYPE_ATTRIBUTE = QStringLiteral("type");
const QString LOGICAL_INDEX_ATTRIBUTE = QStringLiteral("logicalindex");
const QString OS_INDEX_ATTRIBUTE = QStringLiteral("osindex");
const QString DEPTH_ATTRIBUTE = QStringLiteral("depth");
const QString MAPPING_INDICES_ATTRIBUTE = QStringLiteral("mapping_indices");
const QString MAPPING_VALUES_ATTRIBUTE = QStringLiteral("mapping_values");
const QString DISPLAY_NAME_ATTRIBUTE = QStringLiteral("displayname");
const QString DETAIL_ATTRIBUTE = QStringLiteral("detail");
const QString DATA_ATTRIBUTE = QStringLiteral("data");

QString tr(const char *text)
{
    return QCoreApplication::translate("NodeCpuTopology", text);
}

// Missing or not a number: 0.
qint32 signedAttribute(const QXmlStreamAttributes &attributes, const QString &name)
{
    return attributes.value(name).toInt();
}

quint32 unsignedAttribute(const QXmlStreamAttributes &attributes, const QString &name)
{
    // An object with no index set holds 4294967295 and is written that way. A signed conversion
    // would fail on that number and give 0, so indices need the unsigned one.
    return attributes.value(name).toUInt();
}

} // namespace

const QString NodeCpuTopology::XML_OBJECT = QStringLiteral("object");

NodeCpuTopology::NodeCpuTopology() = default;

// The index mapping stays empty and the parent null. They are set separately, by setHwlocMapping
// and by addChild or setParent.
NodeCpuTopology::NodeCpuTopology(NodeCpuChildType childType, NodeCpuObjectType objectType,
                                 quint32 logicalIndex, quint32 osIndex, qint32 depth,
                                 const QString &displayName, const QString &detail,
                                 const QString &data)
    : m_childType(childType)
    , m_objectType(objectType)
    , m_logicalIndex(logicalIndex)
    , m_osIndex(osIndex)
    , m_depth(depth)
    , m_displayName(displayName)
    , m_detail(detail)
    , m_data(data)
{
}

NodeCpuTopology::NodeCpuTopology(const NodeCpuTopology &other)
    : m_childType(other.m_childType)
    , m_objectType(other.m_objectType)
    , m_logicalIndex(other.m_logicalIndex)
    , m_osIndex(other.m_osIndex)
    , m_depth(other.m_depth)
    , m_displayName(other.m_displayName)
    , m_detail(other.m_detail)
    , m_data(other.m_data)
    , m_hwlocMapping(other.m_hwlocMapping)
{
    for (const ChildList &list : other.m_childLists) {
        for (const auto &child : list) {
            // The recursive copy starts with a null parent, which addChild requires. The smart
            // pointer keeps ownership until addChild has accepted the object, and otherwise
            // deletes it.
            std::unique_ptr<NodeCpuTopology> copy(new NodeCpuTopology(*child));
            if (addChild(copy.get()))
                copy.release();
        }
    }
}

// Destroying an object destroys its whole subtree, so pointers obtained through children() must
// not outlive it.
NodeCpuTopology::~NodeCpuTopology() = default;

std::unique_ptr<NodeCpuTopology> NodeCpuTopology::clone() const
{
    return std::unique_ptr<NodeCpuTopology>(new NodeCpuTopology(*this));
}

bool NodeCpuTopology::addChild(NodeCpuTopology *child)
{
    if (!child)
        return false;
    // An object may sit in one list only. Two lists owning the same pointer would both delete it.
    if (child->m_parent) {
        std::fputs("The parent of the child node we are adding should be null\n", stderr);
        return false;
    }
    child->m_parent = this;
    if (child->m_childType == -1) {
        std::fputs("Unable to add Child to NodeCpuTopology due to unknown ChildType\n", stderr);
        return false;
    }
    // The type is used as an array index next, so it must be within 0 to 3. Values such as 4 or -2
    // are refused without a message.
    if (child->m_childType < 0 || child->m_childType >= ChildListCount)
        return false;
    // From here on the list owns the object, and the caller must not delete it. Children keep the
    // order in which they were added.
    m_childLists[child->m_childType].emplace_back(child);
    return true;
}

template<typename Visit> void NodeCpuTopology::visit(Visit &&onObject) const
{
    // Depth first, this object, then list 0 to 3 in order, each subtree
    // before the next; with an explicit stack, as trees may be deep.
    QVector<const NodeCpuTopology *> stack {this};
    QSet<const NodeCpuTopology *> seen;
    while (!stack.isEmpty()) {
        const NodeCpuTopology *object = stack.takeLast();
        if (seen.contains(object))
            continue;
        seen.insert(object);
        onObject(*object);
        // The stack hands back the last entry first, so lists and children are pushed in reverse.
        // With a and b in list 0 and c in list 1, the pushes are c, b, a and the visits a, b, c.
        for (int list = ChildListCount - 1; list >= 0; --list) {
            const ChildList &children = object->m_childLists[list];
            for (auto it = children.rbegin(); it != children.rend(); ++it)
                stack.append(it->get());
        }
    }
}

QMap<NodeCpuTopology::NodeCpuObjectType, int> NodeCpuTopology::objectCounts() const
{
    QMap<NodeCpuObjectType, int> counts;
    // The map creates a missing entry with 0 before it is incremented, so the first object of a
    // type gives 1.
    visit([&](const NodeCpuTopology &object) { ++counts[object.m_objectType]; });
    return counts;
}

void NodeCpuTopology::maxIndex(quint32 &maxOsIndex, quint32 &maxLogicalIndex,
                               NodeCpuObjectType type) const
{
    maxOsIndex = 0;
    maxLogicalIndex = 0;
    visit([&](const NodeCpuTopology &object) {
        if (object.m_objectType != type)
            return;
        // The two maxima are independent and may come from different objects: OS index 7 with
        // logical index 2, and 3 with 5, give 7 and 5.
        maxOsIndex = std::max(maxOsIndex, object.m_osIndex);
        maxLogicalIndex = std::max(maxLogicalIndex, object.m_logicalIndex);
    });
}

void NodeCpuTopology::writeXml(QXmlStreamWriter &writer) const
{
    QStringList indices;
    QStringList values;
    // One pass fills both lists, so equal positions belong together. A mapping of 0 to 4 and 1 to
    // 6 is written as "0,1" and "4,6".
    for (auto it = m_hwlocMapping.cbegin(); it != m_hwlocMapping.cend(); ++it) {
        indices.append(QString::number(it.key()));
        values.append(QString::number(it.value()));
    }
    writer.writeStartElement(OBJECT_ELEMENT);
    writer.writeAttribute(CHILD_TYPE_ATTRIBUTE, QString::number(m_childType));
    writer.writeAttribute(TYPE_ATTRIBUTE, QString::number(m_objectType));
    writer.writeAttribute(LOGICAL_INDEX_ATTRIBUTE, QString::number(m_logicalIndex));
    writer.writeAttribute(OS_INDEX_ATTRIBUTE, QString::number(m_osIndex));
    writer.writeAttribute(DEPTH_ATTRIBUTE, QString::number(m_depth));
    writer.writeAttribute(MAPPING_INDICES_ATTRIBUTE, indices.join(QLatin1Char(',')));
    writer.writeAttribute(MAPPING_VALUES_ATTRIBUTE, values.join(QLatin1Char(',')));
    writer.writeAttribute(DISPLAY_NAME_ATTRIBUTE, m_displayName);
    writer.writeAttribute(DETAIL_ATTRIBUTE, m_detail);
    writer.writeAttribute(DATA_ATTRIBUTE, m_data);
    // The nesting does not show which list a child came from. Its own child_type attribute carries
    // that, and the reader uses it to put the child back.
    for (const ChildList &list : m_childLists) {
        for (const auto &child : list)
            child->writeXml(writer);
    }
    writer.writeEndElement();
}

bool NodeCpuTopology::readXml(QXmlStreamReader &reader, QString *errorText)
{
    return readXml(reader, errorText, 1);
}

// Attributes and mapping are replaced, but children are added to those already present, so a fresh
// object is needed to get just the tree in the text. Nested reads create one for each child.
bool NodeCpuTopology::readXml(QXmlStreamReader &reader, QString *errorText, int level)
{
    if (!reader.isStartElement())
        return false;
    if (reader.name() != OBJECT_ELEMENT) {
        if (errorText) {
            *errorText = tr("Unexpected element %1 in NodeCpuTopology, was expecting %2")
                             .arg(reader.name().toString(), OBJECT_ELEMENT);
        }
        return false;
    }
    // Checked before any child is read, which bounds the recursion: level 2000 is still read,
    // level 2001 is refused.
    if (level > maxTreeNesting) {
        if (errorText)
            *errorText = tr("Topology objects nested more than %1 levels deep").arg(maxTreeNesting);
        return false;
    }

    {
        // Taken before the reader moves on, since the attributes belong to the current start
        // element. The block releases these copies before the recursion below, so they do not pile
        // up with each level.
        const QXmlStreamAttributes attributes = reader.attributes();
        m_childType = signedAttribute(attributes, CHILD_TYPE_ATTRIBUTE);
        m_objectType = signedAttribute(attributes, TYPE_ATTRIBUTE);
        m_logicalIndex = unsignedAttribute(attributes, LOGICAL_INDEX_ATTRIBUTE);
        m_osIndex = unsignedAttribute(attributes, OS_INDEX_ATTRIBUTE);
        m_depth = signedAttribute(attributes, DEPTH_ATTRIBUTE);
        m_hwlocMapping.clear();
        const QStringRef indexText = attributes.value(MAPPING_INDICES_ATTRIBUTE);
        // Splitting an empty text yields one empty entry, which would put a false pair 0 to 0 into
        // an empty mapping.
        if (!indexText.isEmpty()) {
            const QVector<QStringRef> indices = indexText.split(QLatin1Char(','));
            const QVector<QStringRef> values
                = attributes.value(MAPPING_VALUES_ATTRIBUTE).split(QLatin1Char(','));
            // The indices decide how many pairs there are. "1,2,3" with "10,20" gives 1 to 10, 2
            // to 20 and 3 to 0; surplus values are ignored, and a repeated index keeps its last
            // value.
            for (int i = 0; i < indices.size(); ++i)
                m_hwlocMapping.insert(indices.at(i).toInt(),
                                      i < values.size() ? values.at(i).toInt() : 0);
        }
        m_displayName = attributes.value(DISPLAY_NAME_ATTRIBUTE).toString();
        m_detail = attributes.value(DETAIL_ATTRIBUTE).toString();
        m_data = attributes.value(DATA_ATTRIBUTE).toString();
    }

    // Elements of other names are stepped into, not over: an "object"
    // inside one still counts as a child.
    int foreignDepth = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isEndElement()) {
            // A child read below consumes its own end element, and foreign elements are counted,
            // so an end element at depth 0 can only be that of this object.
            if (foreignDepth == 0)
                return true;
            --foreignDepth;
        } else if (reader.isStartElement()) {
            if (reader.name() != OBJECT_ELEMENT) {
                ++foreignDepth;
                continue;
            }
            std::unique_ptr<NodeCpuTopology> child(new NodeCpuTopology);
            if (!child->readXml(reader, errorText, level + 1)) {
                // A message set deeper in the tree is more precise and is kept. This general one
                // only fills a gap.
                if (errorText && errorText->isEmpty())
                    *errorText = tr("Failed to read child node element");
                return false;
            }
            // A child whose type fits no list, such as 7, is deleted with its subtree and reading
            // goes on. A missing type reads as 0 and lands in list 0.
            if (addChild(child.get()))
                child.release();
        }
    }
    // Reached only when the input ends or breaks before the end element of this object.
    if (errorText && errorText->isEmpty())
        *errorText = reader.hasError() ? reader.errorString() : tr("Unexpected end of document");
    return false;
}
