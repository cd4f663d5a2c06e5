#pragma once

#include <QMetaType>
#include <QString>

#include <vector>

class Variable;

// The members of a variable as the offline log writes them:
//   name=value,name=value,{name: members},...
// An entry with members of its own lists them in place of its value.
class VariableOfflineMap
{
public:
    struct Entry
    {
        QString name;
        QString value;
        // Set for an entry shown with its members.
        std::vector<Entry> members;
        bool hasMembers = false;
    };

    // Adds the variable's members, through the nested lists of its values,
    // down to depth levels (none for 0 or less).
    static void generateVariableChildren(VariableOfflineMap &map, const Variable &variable,
                                         int depth);

    QString toString() const;
    const std::vector<Entry> &entries() const { return m_entries; }

private:
    std::vector<Entry> m_entries;
};

Q_DECLARE_METATYPE(VariableOfflineMap)
