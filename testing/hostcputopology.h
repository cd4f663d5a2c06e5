#pragma once

#include "common/utils/compactset.h"
#include "debugger/values/nodecputopology.h"

#include <QFile>
#include <QMap>
#include <QSet>
#include <QString>

#include <memory>
#include <sched.h>

// This machine's CPU topology from sysfs, as the back end would report it:
// machine, packages (with their NUMA nodes as memory children), shared L3
// caches, cores and PUs, logical indexes in tree order and the hwloc
// mapping from OS to logical PU index. Null where sysfs cannot be read.
namespace HostCpuTopology {

inline QString sysText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLatin1(file.readAll()).trimmed();
}

inline QList<int> cpuList(const QString &text)
{
    CompactSet<int> set;
    QList<int> cpus;
    if (text.isEmpty() || !set.fromString(text))
        return cpus;
    for (auto it = set.begin(); it != set.end(); ++it) {
        const Range<int> range = *it;
        for (int cpu = range.first; cpu < range.end; ++cpu)
            cpus << cpu;
    }
    return cpus;
}

inline std::unique_ptr<NodeCpuTopology> fromSysfs()
{
    const QString cpuDir = QStringLiteral("/sys/devices/system/cpu/");
    const QList<int> online = cpuList(sysText(cpuDir + QStringLiteral("online")));
    if (online.isEmpty())
        return nullptr;
    // package -> L3 (first CPU sharing it) -> core id -> PUs by OS index
    QMap<int, QMap<int, QMap<int, QList<int>>>> tree;
    for (int cpu : online) {
        const QString dir = cpuDir + QStringLiteral("cpu%1/").arg(cpu);
        const int package = sysText(dir + QStringLiteral("topology/physical_package_id")).toInt();
        const int core = sysText(dir + QStringLiteral("topology/core_id")).toInt();
        const QList<int> l3 = cpuList(sysText(dir + QStringLiteral("cache/index3/shared_cpu_list")));
        tree[package][l3.isEmpty() ? -1 : l3.first()][core] << cpu;
    }
    QMap<int, int> numaOfCpu;
    for (int node = 0; node < 1024; ++node) {
        const QString list = sysText(QStringLiteral("/sys/devices/system/node/node%1/cpulist").arg(node));
        if (list.isNull())
            break;
        for (int cpu : cpuList(list))
            numaOfCpu.insert(cpu, node);
    }
    std::unique_ptr<NodeCpuTopology> root(
            new NodeCpuTopology(-1, 0, 0, 0, 0, QStringLiteral("Machine"), QString(), QString()));
    QMap<int, int> mapping;
    quint32 packages = 0, caches = 0, cores = 0, pus = 0;
    QSet<int> numaDone;
    for (auto p = tree.cbegin(); p != tree.cend(); ++p) {
        auto *package = new NodeCpuTopology(0, 1, packages++, quint32(p.key()), 1, QString(),
                                            QString(), QString());
        root->addChild(package);
        NodeCpuTopology *coreParent = package;
        for (auto c = p->cbegin(); c != p->cend(); ++c) {
            if (c.key() >= 0) {
                coreParent = new NodeCpuTopology(0, 6, caches++, quint32(c.key()), 2, QString(),
                                                 QString(), QString());
                package->addChild(coreParent);
            }
            for (auto k = c->cbegin(); k != c->cend(); ++k) {
                auto *core = new NodeCpuTopology(0, 2, cores++, quint32(k.key()), 3, QString(),
                                                 QString(), QString());
                coreParent->addChild(core);
                for (int cpu : k.value()) {
                    core->addChild(new NodeCpuTopology(0, 3, pus, quint32(cpu), 4, QString(),
                                                       QString(), QString()));
                    mapping.insert(cpu, int(pus++));
                    const int numa = numaOfCpu.value(cpu, -1);
                    if (numa >= 0 && !numaDone.contains(numa)) {
                        numaDone.insert(numa);
                        package->addChild(new NodeCpuTopology(1, 13, quint32(numa), quint32(numa), 2,
                                                              QString(), QString(), QString()));
                    }
                }
            }
        }
    }
    root->setHwlocMapping(mapping);
    return root;
}

// The calling thread's allowed CPUs as OS-index bits.
template<typename Mask>
Mask currentThreadMask()
{
    Mask mask;
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0) {
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (CPU_ISSET(cpu, &set))
                mask.setBit(cpu);
        }
    }
    return mask;
}

} // namespace HostCpuTopology
