// Links: strix-run strix-testing
// The run dialog's helpers at scale: compressing a node list, cutting a job
// to chosen ranks, asking for the paradigm's words, parsing a long queue
// template.
//
// Usage: run [hosts] [processes] [word calls] [template lines]

#include "common/run/jobdata.h"
#include "common/config/nomenclature.h"
#include "common/run/templateparser.h"
#include "common/config/kivconfig.h"
#include "common/utils/compactset.h"
#include "cputime.h"
#include "testing/scriptedlaunchhost.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

// Wall time, and the CPU time of this thread (what the step itself costs
// on a busy machine).
void report(const char *what, PhaseClock &clock, const char *goal)
{
    std::printf("%s: %.1f ms wall, %.1f ms CPU (goal: %s)\n", what, clock.wallMs(),
                clock.cpuMs(), goal);
    // Restarting after the print keeps the printing out of the next step's time, so steps can
    // follow each other with no restart of their own.
    clock.restart();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int hosts = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int processes = argc > 2 ? std::atoi(argv[2]) : 1000000;
    const int calls = argc > 3 ? std::atoi(argv[3]) : 100000;
    const int lines = argc > 4 ? std::atoi(argv[4]) : 10000;

    QSet<QString> names;
    names.reserve(hosts);
    // Multiples of three become gpu names and the rest node names: gpu0, node1, node2, gpu3.
    // Neither prefix therefore has an unbroken run of numbers.
    for (int i = 0; i < hosts; ++i)
        names.insert(QStringLiteral("%1%2").arg(i % 3 ? QStringLiteral("node")
                                                      : QStringLiteral("gpu"))
                         .arg(i));
    names.insert(QStringLiteral("login"));

    JobData job;
    job.processes.reserve(processes);
    for (int i = 0; i < processes; ++i) {
        ProcessListItem item;
        // Ranks run downwards while the host index runs upwards, 64 processes to a host: of
        // 1000000 processes, the first is rank 999999 on node0 and the last is rank 0.
        item.setRank(processes - 1 - i);
        item.setHost(QStringLiteral("node%1").arg(i / 64));
        job.processes.append(item);
    }
    CompactSet<int> ranks;
    for (int i = 0; i < processes; i += 2)
        ranks.insertRange(Range<int>(i, i + 1));

    QString text;
    for (int i = 0; i < lines; ++i) {
        switch (i % 4) {
        case 0:
            text += QStringLiteral("# V%1_TAG: {type=integer,label=Value %1,min=1,max=64}\n").arg(i);
            break;
        case 1:
            text += QStringLiteral("#SBATCH --opt%1=NUM_PROCS_TAG V%2_TAG\n").arg(i).arg(i - 1);
            break;
        case 2:
            text += QStringLiteral("## comment %1 with A_TAG\n").arg(i);
            break;
        default:
            text += QStringLiteral("srun PROGRAM_TAG PROGRAM_ARGUMENTS_TAG -x %1\n").arg(i);
        }
    }

    // Started once all the inputs exist, so building them is not counted.
    PhaseClock timer;
    const QString compressed = compressNodeNames(names);
    report("compressNodeNames of 100000 hosts", timer, "under 200 ms");
    const AttachList subset = job.subset(ranks);
    report("JobData::subset of 1000000 processes", timer, "under 1000 ms");
    int length = 0;
    // The low three bits of i take the arguments through all eight combinations. The summed
    // lengths keep the results in use for the exit check.
    for (int i = 0; i < calls; ++i)
        length += Nomenclature::rank(i & 1, i & 2, i & 4, true).size();
    // This has to be measured before the KIVConfig below is constructed, or the two Nomenclature
    // figures would no longer differ in their setup.
    report("100000 Nomenclature calls without a store", timer, "under 100 ms");
    {
        // As in the program: the words follow the configured implementation.
        ScriptedLaunchHost host;
        // Declared before the config so that it is destroyed after it: the directory holding both
        // config files outlives their user.
        QTemporaryDir dir;
        KIVConfig config(dir.filePath(QStringLiteral("system.config")),
                         dir.filePath(QStringLiteral("user.config")));
        config.setMPIName(MPIVersionInfo::OPEN_MPI_NAME);
        config.getMPIVersionInfo();
        // The clock has been running since the last report, so this drops the cost of setting up
        // the host, directory and config.
        timer.restart();
        for (int i = 0; i < calls; ++i)
            length += Nomenclature::rank(i & 1, i & 2, i & 4, true).size();
        report("100000 Nomenclature calls with an MPI store", timer, "under 100 ms");
    }
    // Leaves out the teardown of the config and the temporary directory at the end of the block
    // above.
    timer.restart();
    TemplateParser parser;
    parser.loadBuffer(text);
    report("a 10000-line template parsed", timer, "under 50 ms");

    // An empty result from a step makes the run fail, so a fast time with no output does not pass.
    return compressed.isEmpty() || subset.isEmpty() || length == 0
                || parser.getRequiredTags().isEmpty()
            ? 1
            : 0;
}
