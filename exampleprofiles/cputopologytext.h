#pragma once

#include "debugger/values/nodecputopology.h"

#include <QHash>
#include <QMap>
#include <QStringList>

#include <memory>
#include <vector>

// Node CPU topologies for tests, from compact text: levels from the top
// below a machine, "word:count" each, every object of a level getting
// count children of the next. "numa:N" hangs N NUMA nodes as memory
// children of each object of the level above instead of forming a level.
// "os:a,b,..." gives the OS index of each PU in logical order (the hwloc
// mapping OS to logical); without it the two are equal.
//   "pack:2 numa:1 l3:1 core:8 pu:2"   "core:4 pu:1 os:8,9,10,11"
// Words: pack, group, die, numa, l3, l2, l1, core, pu. Logical indexes
// count each type in tree order. Null for text it does not understand.
inline std::unique_ptr<NodeCpuTopology> cpuTopologyFromText(const QString &text)
{
    static const QHash<QString, int> types = {
        {QStringLiteral("pack"), 1}, {QStringLiteral("core"), 2}, {QStringLiteral("pu"), 3},
        {QStringLiteral("l1"), 4},   {QStringLiteral("l2"), 5},   {QStringLiteral("l3"), 6},
        {QStringLiteral("group"), 12}, {QStringLiteral("numa"), 13}, {QStringLiteral("die"), 19},
    };
    std::unique_ptr<NodeCpuTopology> root(new NodeCpuTopology(
            -1, 0, 0, 0, 0, QStringLiteral("Machine"), QString(), QString()));
    std::vector<NodeCpuTopology *> level {root.get()};
    QHash<int, quint32> nextIndex;
    QList<int> osOfPu;
    int depth = 1;
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &word : words) {
        const int colon = word.indexOf(QLatin1Char(':'));
        if (colon <= 0)
            return nullptr;
        const QString name = word.left(colon);
        const QString value = word.mid(colon + 1);
        if (name == QLatin1String("os")) {
            for (const QString &os : value.split(QLatin1Char(','))) {
                bool ok = false;
                osOfPu << os.toInt(&ok);
                if (!ok)
                    return nullptr;
            }
            continue;
        }
        bool ok = false;
        const int count = value.toInt(&ok);
        if (!types.contains(name) || !ok || count < 0 || count > 4096)
            return nullptr;
        const int type = types.value(name);
        const bool memory = type == 13;
        std::vector<NodeCpuTopology *> next;
        for (NodeCpuTopology *parent : level) {
            for (int i = 0; i < count; ++i) {
                const quint32 index = nextIndex[type]++;
                auto *child = new NodeCpuTopology(memory ? 1 : 0, type, index, index, depth,
                                                  QString(), QString(), QString());
                parent->addChild(child);
                if (!memory)
                    next.push_back(child);
            }
        }
        if (!memory) {
            level = next;
            ++depth;
        }
    }
    QMap<int, int> mapping;
    const quint32 pus = nextIndex.value(3);
    for (quint32 logical = 0; logical < pus; ++logical)
        mapping.insert(int(logical) < osOfPu.size() ? osOfPu.at(int(logical)) : int(logical),
                       int(logical));
    root->setHwlocMapping(mapping);
    return root;
}
