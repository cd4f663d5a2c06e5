#pragma once

#include <QHostAddress>
#include <QList>
#include <QMetaType>
#include <QString>

class QDataStream;
class QTextStream;

// One process of a list of processes to attach to.
//
// A job id is either plain text or one of the tagged forms of the workload
// managers:
//   <text>:<pid>                    makeJobID
//   [pals]<head node>:<PBS id>      makePalsJobID
//   [pmix]<host>:<pid>:<namespace>  makePMIxJobID (the namespace may hold ":")
//   [flux]<prefix>:<wlmId> <suffix> read only
class ProcessListItem
{
public:
    // The parts of a Flux job id; valid when prefix and wlmId are not empty.
    struct FluxJobInfo
    {
        QString prefix;
        QString suffix;
        QString wlmId;

        bool isValid() const;
        QString toString() const;
    };

    // The rank of a process that has none.
    static constexpr int noRank = -6;

    ProcessListItem() = default;
    ProcessListItem(int pid, int parentPid, const QString &name, const QString &exe,
                    const QString &host, const QString &jobId, int rank);

    int getPid() const { return m_pid; }
    int getParentPid() const { return m_parentPid; }
    QString getName() const { return m_name; }
    QString getExe() const { return m_exe; }
    QString getHost() const { return m_host; }
    QString getJobID() const { return m_jobId; }
    int getRank() const { return m_rank; }
    QList<QHostAddress> getAddresses() const { return m_addresses; }

    void setPid(int pid) { m_pid = pid; }
    void setParentPid(int pid) { m_parentPid = pid; }
    void setName(const QString &name) { m_name = name; }
    void setExe(const QString &exe) { m_exe = exe; }
    void setHost(const QString &host) { m_host = host; }
    void setJobID(const QString &jobId) { m_jobId = jobId; }
    void setRank(int rank) { m_rank = rank; }
    void setAddresses(const QList<QHostAddress> &addresses) { m_addresses = addresses; }

    // The workload manager's id of the job: the Flux id, the PBS id of a
    // PALS job, else the job id itself.
    QString getJobWlmID() const;
    // The process id at the end of the job id; 0 when it is not a number.
    int getJobIDPid() const;

    bool operator==(const ProcessListItem &other) const;
    bool operator!=(const ProcessListItem &other) const { return !(*this == other); }

    static QString makeJobID(const QString &text, int pid);

    static QString makePalsJobID(const QString &headNode, const QString &pbsId);
    static bool isPals(const QString &jobId);
    static QString getPalsHeadNode(const QString &jobId);
    static QString getPalsPbsID(const QString &jobId);

    static QString makePMIxJobID(const QString &host, int pid, const QString &nameSpace);
    static bool isPMIx(const QString &jobId);
    static QString getPMIxHost(const QString &jobId);
    static QString getPMIxPid(const QString &jobId);
    static QString getPMIxNamespace(const QString &jobId);

    static bool isFlux(const QString &jobId);
    static FluxJobInfo getFluxJobInfo(const QString &jobId);

private:
    QString m_name;
    QString m_exe;
    QString m_host;
    QString m_jobId;
    QList<QHostAddress> m_addresses;
    int m_rank = noRank;
    int m_pid = -1;
    int m_parentPid = -1;
};

Q_DECLARE_METATYPE(ProcessListItem)

// Text form: one value per line (pid, parent pid, name, exe, host, job id,
// rank, number of addresses, then each address). Line feeds, carriage
// returns and backslashes inside the texts are written as \n, \r and \\ so
// that every value stays on its own line.
QTextStream &operator<<(QTextStream &stream, const ProcessListItem &item);
QTextStream &operator>>(QTextStream &stream, ProcessListItem &item);

// Stream form: the text form as one QString.
QDataStream &operator<<(QDataStream &stream, const ProcessListItem &item);
QDataStream &operator>>(QDataStream &stream, ProcessListItem &item);
