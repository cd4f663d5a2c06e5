/*
 * Copies a live variable into nested entries of names and values, and writes such a tree as text.
 * generateVariableChildren recurses through the members, fills a local child node and adds it to
 * the caller's map last, because the map keeps a copy.
 */
#include "debugger/logbook/variableofflinemap.h"

#include "debugger/values/value.h"
#include "debugger/values/variable.h"
#include "debugger/values/variablesresponse.h"

bool VariableOfflineMap::add(const Variable &variable, const VariableOfflineMap &child)
{
    return add(variable.name(), child);
}

bool VariableOfflineMap::add(const QString &name, const VariableOfflineMap &child)
{
    if (contains(name))
        return false;
    m_children.append(Entry(name, child));
    return true;
}

bool VariableOfflineMap::contains(const QString &name) const
{
    // A linear search that add runs for each new entry: 100 distinct names in one node cost 4950
    // comparisons.
    for (const Entry &entry : m_children) {
        if (entry.first == name)
            return true;
    }
    return false;
}

QString VariableOfflineMap::toString() const
{
    QString text;
    for (const Entry &entry : m_children) {
        if (!text.isEmpty())
            text += QLatin1Char(',');
        if (entry.second.m_children.isEmpty())
            text += entry.first + QLatin1Char('=') + entry.second.m_value;
        else
            text += QLatin1Char('{') + entry.first + QLatin1String(": ")
                + entry.second.toString() + QLatin1Char('}');
    }
    return text;
}

void VariableOfflineMap::generateVariableChildren(VariableOfflineMap &map, const Variable &variable,
                                                  int depth)
{
    VariableOfflineMap child;
    for (const auto &value : variable.aggregateValues()) {
        const VariablesResponse *nested = value ? value->nested() : nullptr;
        // With depth 1 the members found here are captured, but they recurse with depth 0, so
        // their own members of this kind are left out.
        if (!nested || depth <= 0)
            continue;
        for (const auto &member : nested->getVariables()) {
            if (member)
                generateVariableChildren(child, *member, depth - 1);
        }
    }
    // Plain values in ascending order of text: the last one's text stays.
    for (const auto &entry : variable.scalarValues()) {
        const Value *value = entry.second.get();
        if (!value)
            continue;
        if (value->hasNested()) {
            for (const auto &member : value->nested()->getVariables()) {
                if (member)
                    generateVariableChildren(child, *member, depth - 1);
            }
        }
        child.add(value->text());
    }
    // When two values both have a member of the same name, the second subtree is built in full and
    // then refused here, not merged.
    map.add(variable, child);
}
