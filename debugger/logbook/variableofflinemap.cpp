#include "debugger/logbook/variableofflinemap.h"

#include "debugger/values/value.h"
#include "debugger/values/variable.h"
#include "debugger/values/variablesresponse.h"

namespace {

void addMembers(std::vector<VariableOfflineMap::Entry> &entries, const Variable &variable,
                int depth)
{
    if (depth <= 0)
        return;
    for (const auto &value : variable.aggregateValues()) {
        const VariablesResponse *nested = value->nested();
        if (!nested)
            continue;
        for (const auto &member : nested->getVariables()) {
            VariableOfflineMap::Entry entry;
            entry.name = member->name();
            if (depth > 1) {
                addMembers(entry.members, *member, depth - 1);
                entry.hasMembers = !entry.members.empty();
            }
            if (!entry.hasMembers) {
                if (const Value *first = member->firstValue())
                    entry.value = first->text();
            }
            entries.push_back(std::move(entry));
        }
    }
}

void write(QString &text, const std::vector<VariableOfflineMap::Entry> &entries)
{
    bool first = true;
    for (const auto &entry : entries) {
        if (!first)
            text += QLatin1Char(',');
        first = false;
        if (entry.hasMembers) {
            text += QLatin1Char('{') + entry.name + QLatin1String(": ");
            write(text, entry.members);
            text += QLatin1Char('}');
        } else {
            text += entry.name + QLatin1Char('=') + entry.value;
        }
    }
}

} // namespace

void VariableOfflineMap::generateVariableChildren(VariableOfflineMap &map, const Variable &variable,
                                                  int depth)
{
    addMembers(map.m_entries, variable, depth);
}

QString VariableOfflineMap::toString() const
{
    QString text;
    write(text, m_entries);
    return text;
}
