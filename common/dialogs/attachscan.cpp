/*
 * Turns the flat list of processes reported by the scanned hosts into jobs, in two steps.
 * removeDuplicates edits the list in place and identifies a process by host and pid alone;
 * buildJobs then reads the list and compares whole entries. Because of that second comparison,
 * buildJobs also copes with a list that was not reduced first. No state is kept between calls, so
 * the local host name is passed in wherever it matters.
 */
#include "common/dialogs/attachscan.h"

#include <QSet>

namespace {
const QString localhost = QStringLiteral("localhost");

// Equal processes hash equally; the full comparison settles collisions.
uint processHash(const ProcessListItem &process)
{
    // The shift and the two multipliers stop equal or swapped numbers from cancelling out in the
    // XOR: rank 2 with parent pid 3 gives 62 ^ 393 = 439, swapped 93 ^ 262 = 347.
    return qHash(process.getHost()) ^ qHash(process.getPid()) ^ (qHash(process.getName()) << 1)
        ^ (uint(process.getRank()) * 31u) ^ (uint(process.getParentPid()) * 131u);
}
} // namespace

namespace AttachScan {

bool isLocalHost(const QString &host, const QString &localHostName)
{
    // Without the emptiness test, an unknown local name would make an empty host count as this
    // machine.
    return host == localhost || (!localHostName.isEmpty() && host == localHostName);
}

QString processKey(const ProcessListItem &process, const QString &localHostName)
{
    // With the local name "n1", pid 42 on "n1" and pid 42 on "localhost" both become
    // "localhost:42".
    const QString host = (!localHostName.isEmpty() && process.getHost() == localHostName)
        ? localhost
        : process.getHost();
    return host + QLatin1Char(':') + QString::number(process.getPid());
}

void removeDuplicates(AttachList &processes, const QString &localHostName)
{
    // Entries are only marked at first, so positions stay valid through both passes.
    QVector<bool> drop(processes.size(), false);
    QSet<QString> jobKeys;
    jobKeys.reserve(processes.size());
    for (int i = 0; i < processes.size(); ++i) {
        const ProcessListItem &process = processes.at(i);
        // Job processes without a positive pid would share one key per host and collapse into one,
        // so they are neither recorded nor dropped.
        if (process.getJobID().isEmpty() || process.getPid() <= 0)
            continue;
        const QString key = processKey(process, localHostName);
        if (jobKeys.contains(key))
            drop[i] = true;
        else
            jobKeys.insert(key);
    }
    // This pass needs the complete jobKeys, since a report without job id may stand before its
    // twin in a job: for [alone n1:42, job n1:42] the first entry goes.
    QSet<QString> loneKeys;
    for (int i = 0; i < processes.size(); ++i) {
        const ProcessListItem &process = processes.at(i);
        if (!process.getJobID().isEmpty())
            continue;
        const QString key = processKey(process, localHostName);
        if (jobKeys.contains(key) || loneKeys.contains(key))
            drop[i] = true;
        else
            loneKeys.insert(key);
    }
    if (!drop.contains(true))
        return;
    AttachList kept;
    kept.reserve(processes.size());
    for (int i = 0; i < processes.size(); ++i) {
        if (!drop.at(i))
            kept.append(processes.at(i));
    }
    processes.swap(kept);
}

QHash<QString, JobData> buildJobs(const AttachList &processes)
{
    QHash<QString, JobData> jobs;
    // Per job, the positions of its processes by hash, so that a repeated
    // process is found without a walk over the whole job.
    QHash<QString, QMultiHash<uint, int>> members;
    for (const ProcessListItem &process : processes) {
        const QString jobId = process.getJobID();
        if (jobId.isEmpty())
            continue;
        auto job = jobs.find(jobId);
        if (job == jobs.end()) {
            job = jobs.insert(jobId, JobData());
            job->application = process.getExe();
        }
        QMultiHash<uint, int> &known = members[jobId];
        const uint hash = processHash(process);
        bool present = false;
        // Entries of equal hash lie next to each other, so the walk ends at the first other key.
        // The stored positions stay right because job->processes only grows at its end.
        for (auto it = known.constFind(hash); it != known.constEnd() && it.key() == hash; ++it) {
            if (job->processes.at(it.value()) == process) {
                present = true;
                break;
            }
        }
        if (!present) {
            // The size before the append is the position the new process gets.
            known.insert(hash, job->processes.size());
            job->processes.append(process);
        }
        job->nodes.insert(process.getHost());
        if (ProcessListItem::isPals(jobId))
            job->jobId = ProcessListItem::getPalsPbsID(jobId);
    }
    return jobs;
}

} // namespace AttachScan
