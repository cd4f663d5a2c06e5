#pragma once

#include "common/run/jobdata.h"
#include "common/utils/attachlist.h"

#include <QHash>
#include <QString>

// What the attach dialog makes of a host scan, free of widgets: processes
// reported twice dropped, and the rest grouped into jobs by job id.
namespace AttachScan {

// "<host>:<pid>", the host "localhost" when it is this machine's own name,
// so that both names count as one host.
QString processKey(const ProcessListItem &process, const QString &localHostName);
// Whether the host names this machine: "localhost" or its own name.
bool isLocalHost(const QString &host, const QString &localHostName);

// Keeps the first report of each job process (by key, pid above 0), then
// drops a process without job id whose key was already seen inside a job or
// alone; the order of what stays is kept.
void removeDuplicates(AttachList &processes, const QString &localHostName);

// One job per non-empty job id: the first process's executable, the hosts,
// each process once (in list order) and for a PALS job its PBS id.
QHash<QString, JobData> buildJobs(const AttachList &processes);

} // namespace AttachScan
