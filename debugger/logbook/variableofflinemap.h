#pragma once

#include <QList>
#include <QMetaType>
#include <QPair>
#include <QString>

class Variable;

// A plain copy of a variable's member tree for the logbook's snapshots, in
// place of the debugger's live variable objects: each node has a value text
// and its named children, in the order they were added. A captured variable
// is one entry of its tree, named by the variable, whose child holds the
// variable's value text and its members.
//
// Text form: entries joined by ",", a leaf as name=value, a node with
// members as {name: members} (its own value not shown):
//   {s: a=1,b=2}    x=5
class VariableOfflineMap
{
public:
    using Entry = QPair<QString, VariableOfflineMap>;

    // Appends (the variable's name, a copy of the child) unless that name is
    // there already: the first entry of a name wins.
    bool add(const Variable &variable, const VariableOfflineMap &child);
    bool add(const QString &name, const VariableOfflineMap &child);
    // Sets the node's value text.
    void add(const QString &value) { m_value = value; }
    bool contains(const QString &name) const;

    const QString &value() const { return m_value; }
    const QList<Entry> &toList() const { return m_children; }
    VariableOfflineMap *data() { return this; }
    QString toString() const;

    // Captures the variable into the tree: the members reached through its
    // values with nested lists down to depth levels, those reached through
    // plain values however deep, and the greatest plain value text.
    static void generateVariableChildren(VariableOfflineMap &map, const Variable &variable,
                                         int depth);

private:
    QString m_value;
    QList<Entry> m_children;
};

Q_DECLARE_METATYPE(VariableOfflineMap)
