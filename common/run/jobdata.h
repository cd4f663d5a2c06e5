#pragma once

#include "common/utils/attachlist.h"

#include <QSet>
#include <QString>

template<typename T>
class CompactSet;

// One job found for attaching: its program, hosts and processes.
struct JobData
{
    QString application;
    QSet<QString> nodes;
    AttachList processes;
    // The batch system's id when known (for a PALS job the PBS id), else empty.
    QString jobId;

    // The processes of the given ranks in ascending rank order, a process
    // without a rank counted under its place in the list; a rank no process
    // has gives an empty entry. A set as large as the job gives the job.
    AttachList subset(const CompactSet<int> &ranks) const;
};

// Numbered host names as ranges: "login, node1-3,5".
QString compressNodeNames(const QSet<QString> &names);
// Cuts a text of more than 80 characters at a "," and appends "...".
void limit(QString &text);
