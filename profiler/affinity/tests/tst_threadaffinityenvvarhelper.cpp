/*
 * Checks how a variable name leads to its set of group flags, and how lists of launcher variables
 * are sorted with the help of those flags. The first tests ask the helper directly for groups,
 * membership and filtered maps. The last two go through ThreadAffinityData, which takes NAME=value
 * strings and returns maps from name to value. A change to the catalogue can therefore show up in
 * both halves.
 */
#include "profiler/affinity/threadaffinitydata.h"
#include "profiler/affinity/threadaffinityenvvarhelper.h"

#include <QtTest>

using Helper = ThreadAffinityEnvVarHelper;
// Test columns store their values in a QVariant, so addColumn and QFETCH need this type
// registered. The macro has to stand at global scope, before the first use.
Q_DECLARE_METATYPE(ThreadAffinityEnvVarHelper::Groups)

// The catalogue of affinity-related variables: its names, their groups and
// the three lists the advisor shows.
class TestThreadAffinityEnvVarHelper : public QObject
{
    Q_OBJECT

private slots:
    void catalogueHoldsEveryNameOnce();
    void groups_data();
    void groups();
    void groupMembership_data();
    void groupMembership();
    void filterAndXfilter();
    void launcherListsSplitIntoTabs();
    void launchEnvironmentKeepsCataloguedEntries();
};

void TestThreadAffinityEnvVarHelper::catalogueHoldsEveryNameOnce()
{
    Helper helper;
    // The total is checked exactly, so adding or removing a name in the catalogue means changing
    // this number and the one below.
    QCOMPARE(Helper::catalogueSize(), 501);
    Helper second;
    // The name is already catalogued. Adding it again under the group it has, through another
    // helper, must neither raise the count nor change its groups.
    second.add(QStringLiteral("OMP_NUM_THREADS"), Helper::OpenMP);
    QCOMPARE(Helper::catalogueSize(), 501);
    // QCOMPARE wants the same type on both sides, hence the single flag wrapped in Groups here and
    // in the rows below.
    QCOMPARE(second.get(QStringLiteral("OMP_NUM_THREADS")), Helper::Groups(Helper::OpenMP));
}

void TestThreadAffinityEnvVarHelper::groups_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<Helper::Groups>("groups");
    // A name that is not catalogued yields an empty set of groups, not an error. The lookup is
    // exact, so the lower-case spelling counts as unknown too.
    QTest::newRow("not catalogued") << "PATH" << Helper::Groups();
    QTest::newRow("case counts") << "omp_num_threads" << Helper::Groups();
    QTest::newRow("empty") << "" << Helper::Groups();
    QTest::newRow("OpenMP and device") << "OMP_DEFAULT_DEVICE"
                                        << (Helper::OpenMP | Helper::Gpu);
    QTest::newRow("teams: two steps") << "OMP_NUM_TEAMS" << (Helper::OpenMP | Helper::Gpu);
    // A name can belong to several groups at once, and the result is compared as a whole, so a
    // missing flag fails the row as much as a surplus one.
    QTest::newRow("three scheduler groups") << "SLURM_NTASKS"
            << (Helper::SchedulerInput | Helper::SubmissionScript | Helper::SchedulerOutput);
    QTest::newRow("job id") << "SLURM_JOB_ID"
                            << (Helper::SchedulerInput | Helper::SchedulerOutput);
    QTest::newRow("batch binding") << "SBATCH_MEM_BIND"
                                   << (Helper::SchedulerInput | Helper::SubmissionScript);
    QTest::newRow("listed twice in one step") << "CUDA_VISIBLE_DEVICES" << Helper::Groups(Helper::Gpu);
    QTest::newRow("odd name as listed") << "_MPI_OFFLOAD_SYMMETRIC" << Helper::Groups(Helper::Gpu);
    QTest::newRow("not its likely spelling") << "I_MPI_OFFLOAD_SYMMETRIC" << Helper::Groups();
    QTest::newRow("long odd name")
            << "I_MPI_OFFLOAD_I_MPI_OFFLOAD_FAST_MEMCPY_COLL_MAX_SIZEMEMCPY"
            << Helper::Groups(Helper::Gpu);
    QTest::newRow("OpenCL") << "CL_CONFIG_CPU_STREAMING_ALWAYS" << Helper::Groups(Helper::OpenCl);
    QTest::newRow("Open MPI") << "OMPI_COMM_WORLD_NODE_RANK" << Helper::Groups(Helper::Mpi);
    QTest::newRow("PBS") << "PBS_O_PATH" << Helper::Groups(Helper::SchedulerOutput);
    QTest::newRow("last of all") << "I_MPI_OFFLOAD_ONESIDED_DEVICE_INITIATED"
                                 << Helper::Groups(Helper::Gpu);
}

void TestThreadAffinityEnvVarHelper::groups()
{
    QFETCH(QString, name);
    QFETCH(Helper::Groups, groups);
    Helper helper;
    QCOMPARE(helper.get(name), groups);
    // Relevant means having at least one group, so this follows from the expected flags and needs
    // no column of its own.
    QCOMPARE(helper.isEnvVarRelevant(name), groups != Helper::Groups());
}

void TestThreadAffinityEnvVarHelper::groupMembership_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("group");
    QTest::addColumn<bool>("member");
    QTest::newRow("device var, OpenMP") << "OMP_DEFAULT_DEVICE" << int(Helper::OpenMP) << true;
    QTest::newRow("device var, Gpu") << "OMP_DEFAULT_DEVICE" << int(Helper::Gpu) << true;
    QTest::newRow("device var, Mpi") << "OMP_DEFAULT_DEVICE" << int(Helper::Mpi) << false;
    // Group 0 asks whether the name has no group at all. It is false for a catalogued name and
    // true for PATH, which is how QFlags::testFlag treats zero.
    QTest::newRow("no group, catalogued") << "OMP_DEFAULT_DEVICE" << 0 << false;
    QTest::newRow("no group, uncatalogued") << "PATH" << 0 << true;
    QTest::newRow("uncatalogued, OpenMP") << "PATH" << int(Helper::OpenMP) << false;
}

void TestThreadAffinityEnvVarHelper::groupMembership()
{
    QFETCH(QString, name);
    // The group travels as an int so that a row can hold 0.
    QFETCH(int, group);
    QFETCH(bool, member);
    QCOMPARE(Helper().isEnvVarFromGroup(Helper::Group(group), name), member);
}

void TestThreadAffinityEnvVarHelper::filterAndXfilter()
{
    const QMap<QString, QString> vars {{"PATH", "/bin"}, {"OMP_PLACES", "cores"},
                                       {"CUDA_VISIBLE_DEVICES", "0"}};
    Helper helper;
    // One matching flag is enough: OMP_PLACES is in OpenMP and CUDA_VISIBLE_DEVICES in Gpu, yet
    // both pass the combined filter. PATH has no group and drops out.
    QCOMPARE(helper.filter(vars, Helper::OpenMP | Helper::Gpu),
             (QMap<QString, QString> {{"OMP_PLACES", "cores"}, {"CUDA_VISIBLE_DEVICES", "0"}}));
    // The opposite selection: variables of the group go and the rest stay, including names that
    // are not catalogued.
    QCOMPARE(helper.xfilter(vars, Helper::OpenMP),
             (QMap<QString, QString> {{"PATH", "/bin"}, {"CUDA_VISIBLE_DEVICES", "0"}}));
}

void TestThreadAffinityEnvVarHelper::launcherListsSplitIntoTabs()
{
    ThreadAffinityData data;
    // SLURM_NTASKS is in the submission script group. SLURM_JOB_ID is only in the scheduler input
    // and output groups, so it lands in the remaining list together with I_MPI_PIN.
    data.setRelevantLaunchEnvVars({"OMP_NUM_THREADS=8", "SLURM_NTASKS=4", "SLURM_JOB_ID=77",
                                   "I_MPI_PIN=1"});
    QCOMPARE(data.launcherOmpEnvVars(), (QMap<QString, QString> {{"OMP_NUM_THREADS", "8"}}));
    QCOMPARE(data.launcherSubmissionScriptEnvVars(),
             (QMap<QString, QString> {{"SLURM_NTASKS", "4"}}));
    QCOMPARE(data.launcherOtherEnvVars(),
             (QMap<QString, QString> {{"SLURM_JOB_ID", "77"}, {"I_MPI_PIN", "1"}}));
    // One, one and two entries: each variable appears in exactly one of the three lists.
    QCOMPARE(data.launcherAllRelevantEnvVars().size(), 4);
}

void TestThreadAffinityEnvVarHelper::launchEnvironmentKeepsCataloguedEntries()
{
    ThreadAffinityData data;
    // PATH is not catalogued, NOEQUALS has no separator and the last entry has no name, so these
    // three are dropped. An empty value is kept. The split is at the first equals sign, so the
    // value of KMP_AFFINITY keeps its own.
    data.setRelevantLaunchEnvVars({"OMP_NUM_THREADS=4", "PATH=/bin", "NOEQUALS", "OMP_PLACES=",
                                   "KMP_AFFINITY=granularity=fine,compact", "=nameless"});
    QCOMPARE(data.launcherAllRelevantEnvVars(),
             (QMap<QString, QString> {{"OMP_NUM_THREADS", "4"}, {"OMP_PLACES", ""},
                                      {"KMP_AFFINITY", "granularity=fine,compact"}}));
    // A later entry wins; what is held stays.
    data.setRelevantLaunchEnvVars({"OMP_NUM_THREADS=2", "OMP_NUM_THREADS=6"});
    QCOMPARE(data.launcherAllRelevantEnvVars().value("OMP_NUM_THREADS"), QStringLiteral("6"));
    // The second call replaced the value 4 and left the other two variables alone, so the count is
    // still three.
    QCOMPARE(data.launcherAllRelevantEnvVars().size(), 3);
}

QTEST_GUILESS_MAIN(TestThreadAffinityEnvVarHelper)
#include "tst_threadaffinityenvvarhelper.moc"
