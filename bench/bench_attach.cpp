// Links: strix-dialogs strix-debugger-mainwindow strix-testing
// Cost of what the attach dialog does with a large scan (goals in brackets):
//  - duplicates removed and jobs built for 50,000 processes from 500 hosts
//    in 1,000 jobs, one of them 20,000 processes, a tenth of the processes
//    reported twice (200 ms);
//  - the end of the scan with the jobs page built, then the processes page
//    built (2 s both);
//  - one keystroke in the filter over that tree (100 ms);
//  - 10,000 host names imported into the hosts dialog (500 ms).
// Each figure is the best of several rounds; wall and CPU time of this
// thread. Run with QT_QPA_PLATFORM=offscreen where there is no display.
//
// Usage: attach [processes] [hosts] [jobs] [largest job] [rounds]

#include "common/config/kivconfig.h"
#include "common/dialogs/attachdialog.h"
#include "common/dialogs/attachscan.h"
#include "common/dialogs/hostsdialog.h"
#include "cputime.h"
#include "testing/scriptedlaunchhost.h"
#include "testing/zorvaneglobalsfixture.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

struct Best
{
    double wall = 1e9;
    double cpu = 1e9;
    void take(const PhaseClock &clock)
    {
        wall = std::min(wall, clock.wallMs());
        cpu = std::min(cpu, clock.cpuMs());
    }
    void print(const char *what, double goal) const
    {
        std::printf("%-44s wall %9.1f ms  cpu %9.1f ms  (goal %.0f ms)\n", what, wall, cpu, goal);
    }
};

// The scan's answer: job processes first spread over the hosts, then lone
// ones; every tenth process reported again under "localhost" as the first
// host's own name would be.
AttachList scanAnswer(int processes, int hosts, int jobs, int largest)
{
    AttachList list;
    list.reserve(processes + processes / 10);
    const int jobProcesses = processes * 9 / 10;
    const int perJob = jobs > 1 ? std::max(1, (jobProcesses - largest) / (jobs - 1)) : 0;
    for (int i = 0; i < processes; ++i) {
        int job = -1;
        if (i < largest)
            job = 0;
        else if (i < jobProcesses && perJob > 0)
            job = std::min(jobs - 1, 1 + (i - largest) / perJob);
        const QString host = QStringLiteral("node%1").arg(i % hosts, 4, 10, QLatin1Char('0'));
        const QString jobId = job < 0 ? QString() : QStringLiteral("node0000:%1").arg(1000 + job);
        list.append(ProcessListItem(10000 + i, job < 0 ? 1 : 1000 + job,
                                    job < 0 ? QStringLiteral("daemon%1").arg(i % 50)
                                            : QStringLiteral("solver"),
                                    QStringLiteral("/opt/app/bin/solver"), host, jobId,
                                    job < 0 ? ProcessListItem::noRank : i));
        if (i % 10 == 0) {
            ProcessListItem again = list.last();
            if (host == QLatin1String("node0000"))
                again.setHost(QStringLiteral("localhost"));
            list.append(again);
        }
    }
    return list;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int processes = argc > 1 ? std::atoi(argv[1]) : 50000;
    const int hosts = argc > 2 ? std::atoi(argv[2]) : 500;
    const int jobs = argc > 3 ? std::atoi(argv[3]) : 1000;
    const int largest = argc > 4 ? std::atoi(argv[4]) : 20000;
    const int rounds = argc > 5 ? std::atoi(argv[5]) : 3;

    ZorvaneGlobalsFixture globals;
    ScriptedLaunchHost host;
    KIVConfig config(globals.scratchPath() + QStringLiteral("/system.config"),
                     globals.scratchPath() + QStringLiteral("/user.config"));
    config.nodeMap.clear();
    const AttachList answer = scanAnswer(processes, hosts, jobs, largest);
    std::printf("%d reports of %d processes on %d hosts in %d jobs (largest %d)\n",
                int(answer.size()), processes, hosts, jobs, largest);

    Best dedup;
    for (int round = 0; round < rounds; ++round) {
        AttachList list = answer;
        PhaseClock clock;
        AttachScan::removeDuplicates(list, QStringLiteral("node0000"));
        const QHash<QString, JobData> built = AttachScan::buildJobs(list);
        dedup.take(clock);
        if (round == 0)
            std::printf("kept %d processes, %d jobs\n", int(list.size()), int(built.size()));
    }
    dedup.print("duplicates removed, jobs built", 200);

    Best jobsPage;
    Best processesPage;
    Best keystroke;
    for (int round = 0; round < rounds; ++round) {
        AttachDialog dialog;
        QEventLoop loop;
        QObject::connect(&dialog, &AttachDialog::scanCompleted, &loop, &QEventLoop::quit);
        QObject::connect(&dialog, &AttachDialog::scanCancelled, &loop, &QEventLoop::quit);
        dialog.startScan();
        dialog.nodeComplete(QVariant::fromValue(answer));
        PhaseClock clock;
        // The scan's end is the only event left; it builds the jobs page.
        loop.exec();
        jobsPage.take(clock);
        clock.restart();
        dialog.form().mTabWidget->setCurrentIndex(1);
        processesPage.take(clock);
        clock.restart();
        dialog.form().mFilterEdit->setText(QStringLiteral("daemon1"));
        keystroke.take(clock);
    }
    jobsPage.print("scan ended, jobs page built", 2000);
    processesPage.print("processes page built", 2000);
    keystroke.print("filter keystroke", 100);

    QByteArray hostFile;
    for (int i = 0; i < 10000; ++i)
        hostFile += "host" + QByteArray::number(i) + "\r\n";
    const QString hostPath = globals.scratchPath() + QStringLiteral("/hosts");
    {
        QFile file(hostPath);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        file.write(hostFile);
    }
    Best import;
    for (int round = 0; round < rounds; ++round) {
        HostsDialog dialog;
        PhaseClock clock;
        dialog.importHostFile(hostPath);
        import.take(clock);
        if (dialog.hosts().size() != 10000)
            return 1;
    }
    import.print("10,000 host names imported", 500);
    return 0;
}
