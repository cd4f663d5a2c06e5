#pragma once

#include "common/utils/boundedstreamreader.h"

#include <QDataStream>
#include <QDateTime>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QVector>

namespace version_control {

// The annotation of one source file: which revision last changed each line,
// the dates of those revisions and the commit messages of the two latest.
// A default Info (what a failed request carries) is empty with the indexes
// at -1.
class Info
{
public:
    Info() = default;
    Info(const Info &) = default;
    Info &operator=(const Info &) = default;
    virtual ~Info() = default;

    bool operator==(const Info &other) const
    {
        return revisionDates == other.revisionDates && revisions == other.revisions
            && lineRevisions == other.lineRevisions && earliestRevision == other.earliestRevision
            && latestRevision == other.latestRevision
            && secondLatestRevision == other.secondLatestRevision
            && latestCommitMessage == other.latestCommitMessage
            && secondLatestCommitMessage == other.secondLatestCommitMessage;
    }

    // Commit date-time of each revision id in `revisions`.
    QMap<QString, QDateTime> revisionDates;
    // Distinct revision ids owning lines, in order of first appearance.
    QVector<QString> revisions;
    // Per line (line n at n-1): index into `revisions`, or -1 when uncommitted.
    QVector<int> lineRevisions;
    int earliestRevision = -1;
    int latestRevision = -1;
    int secondLatestRevision = -1;
    QString latestCommitMessage;
    QString secondLatestCommitMessage;
};

// revisionDates (quint32 count, then key and date-time in ascending key
// order), revisions, lineRevisions (qint32 each), the three indexes (qint32)
// and the two messages. A container whose read fails is left empty and the
// stream keeps its failure status.
inline QDataStream &operator<<(QDataStream &out, const Info &info)
{
    out << quint32(info.revisionDates.size());
    for (auto it = info.revisionDates.cbegin(); it != info.revisionDates.cend(); ++it)
        out << it.key() << it.value();
    out << info.revisions << info.lineRevisions << qint32(info.earliestRevision)
        << qint32(info.latestRevision) << qint32(info.secondLatestRevision)
        << info.latestCommitMessage << info.secondLatestCommitMessage;
    return out;
}

inline QDataStream &operator>>(QDataStream &in, Info &info)
{
    info.revisionDates.clear();
    quint32 count = 0;
    in >> count;
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        QString key;
        QDateTime date;
        in >> key;
        bounded::readDateTime(in, date);
        if (in.status() == QDataStream::Ok)
            info.revisionDates.insert(key, date);
    }
    if (in.status() != QDataStream::Ok)
        info.revisionDates.clear();
    qint32 earliest = -1, latest = -1, secondLatest = -1;
    // Each at least its 32-bit length or value.
    bounded::readList(in, info.revisions, 4);
    bounded::readList(in, info.lineRevisions, 4);
    in >> earliest >> latest >> secondLatest >> info.latestCommitMessage
        >> info.secondLatestCommitMessage;
    info.earliestRevision = earliest;
    info.latestRevision = latest;
    info.secondLatestRevision = secondLatest;
    return in;
}

} // namespace version_control

Q_DECLARE_METATYPE(version_control::Info)
