#pragma once

#include <QFlags>
#include <QHash>
#include <QMap>
#include <QString>

#include <initializer_list>

// The catalogue of environment variables that can change where a parallel
// job's processes and threads run (OpenMP runtimes, job schedulers, device
// stacks, MPI libraries), each with the groups it belongs to. The catalogue
// is process-wide and filled by the first helper made; names compare
// exactly. Used on the GUI thread only.
class ThreadAffinityEnvVarHelper
{
public:
    enum Group {
        OpenMP = 1,
        Gpu = 2,
        SchedulerInput = 4,
        SubmissionScript = 8,
        SchedulerOutput = 16,
        Mpi = 32,
        OpenCl = 64,
    };
    Q_DECLARE_FLAGS(Groups, Group)

    ThreadAffinityEnvVarHelper();

    // Adds the groups to the name's entry (a name keeps the union of all).
    void add(const QString &name, Groups groups);
    // None for a name outside the catalogue.
    Groups get(const QString &name) const;
    // Every bit of the group among the name's; an empty group holds only
    // for an uncatalogued name.
    bool isEnvVarFromGroup(const Group &group, const QString &name) const;
    bool isEnvVarRelevant(const QString &name) const;
    // The entries whose name shares a group with the given ones...
    QMap<QString, QString> filter(const QMap<QString, QString> &vars, Groups groups) const;
    // ... and those that share none, uncatalogued names included.
    QMap<QString, QString> xfilter(const QMap<QString, QString> &vars, Groups groups) const;

    // How many distinct names the catalogue holds.
    static int catalogueSize();

private:
    void addAll(std::initializer_list<const char *> names, Groups groups);
    void addFromOmpSpec();
    void addFromGccRuntime();
    void addFromIntelRuntime();
    void addFromSlurmSbatch();
    void addFromSlurmSrun();
    void addFromPBS();
    void addFromCUDA();
    void addFromROCm();
    void addFromZe();
    void addFromOpenMpi();
    void addFromIntelMpi();

    static QHash<QString, Groups> &sEnvVarGrouping();
};

Q_DECLARE_OPERATORS_FOR_FLAGS(ThreadAffinityEnvVarHelper::Groups)
