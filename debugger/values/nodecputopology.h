#pragma once

#include <QMap>
#include <QString>

#include <memory>
#include <vector>

class QXmlStreamReader;
class QXmlStreamWriter;

// One object of a compute node's hardware topology (hwloc's model: machine,
// package, core, processing unit, caches, ...), with its children in four
// lists. The numbers are stored, copied, counted and written, never
// interpreted here.
//
// Written as nested elements, every attribute always present:
//   <object child_type="N" type="N" logicalindex="U" osindex="U" depth="N"
//           mapping_indices="k1,k2" mapping_values="v1,v2"
//           displayname="..." detail="..." data="...">
//     <object .../>...                 (list 0, then 1, 2 and 3)
//   </object>
// Missing or non-numeric numbers read as 0.
class NodeCpuTopology
{
public:
    // Which of the parent's four child lists holds an object; -1 unknown.
    using NodeCpuChildType = qint32;
    // hwloc's object type: 2 a physical core, 3 a logical core, ...
    using NodeCpuObjectType = qint32;
    static constexpr int ChildListCount = 4;
    // The element name, "object".
    static const QString XML_OBJECT;
    using ChildList = std::vector<std::unique_ptr<NodeCpuTopology>>;

    NodeCpuTopology();
    NodeCpuTopology(NodeCpuChildType childType, NodeCpuObjectType objectType, quint32 logicalIndex,
                    quint32 osIndex, qint32 depth, const QString &displayName,
                    const QString &detail, const QString &data);
    // A deep copy without a parent.
    NodeCpuTopology(const NodeCpuTopology &other);
    NodeCpuTopology &operator=(const NodeCpuTopology &) = delete;
    ~NodeCpuTopology();

    std::unique_ptr<NodeCpuTopology> clone() const;

    // Takes ownership of the child when it lands in one of the four lists
    // (true). A child that already has a parent, or whose child type is
    // none of 0 to 3, stays the caller's (false).
    bool addChild(NodeCpuTopology *child);
    void setParent(NodeCpuTopology *parent) { m_parent = parent; }
    void setHwlocMapping(const QMap<int, int> &mapping) { m_hwlocMapping = mapping; }

    NodeCpuTopology *parent() const { return m_parent; }
    const ChildList &children(int list) const { return m_childLists[list]; }
    NodeCpuChildType childType() const { return m_childType; }
    NodeCpuObjectType objectType() const { return m_objectType; }
    quint32 logicalIndex() const { return m_logicalIndex; }
    quint32 osIndex() const { return m_osIndex; }
    qint32 depth() const { return m_depth; }
    const QString &displayName() const { return m_displayName; }
    const QString &detail() const { return m_detail; }
    const QString &data() const { return m_data; }
    const QMap<int, int> &hwlocMapping() const { return m_hwlocMapping; }

    // How many objects of each type the tree below and including this one
    // holds; only the types that occur.
    QMap<NodeCpuObjectType, int> objectCounts() const;
    // The largest OS and logical index of the objects of one type; 0 when
    // there is none.
    void maxIndex(quint32 &maxOsIndex, quint32 &maxLogicalIndex, NodeCpuObjectType type) const;

    void writeXml(QXmlStreamWriter &writer) const;
    // The reader stands on the object's start element and ends on its end
    // element. A tree nested deeper than the fixed limit is refused.
    bool readXml(QXmlStreamReader &reader, QString *errorText = nullptr);

private:
    bool readXml(QXmlStreamReader &reader, QString *errorText, int level);
    template<typename Visit> void visit(Visit &&onObject) const;

    NodeCpuTopology *m_parent = nullptr;
    ChildList m_childLists[ChildListCount];
    NodeCpuChildType m_childType = -1;
    NodeCpuObjectType m_objectType = -1;
    quint32 m_logicalIndex = 0xffffffffu;
    quint32 m_osIndex = 0xffffffffu;
    qint32 m_depth = -1;
    QString m_displayName;
    QString m_detail;
    QString m_data;
    QMap<int, int> m_hwlocMapping;
};
