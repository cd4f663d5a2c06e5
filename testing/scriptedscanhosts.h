#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QProcess;

// The hosts a process scan reads, scripted: installs a remote-exec in the
// given scripts directory that runs the real listing command for
// "localhost" and this machine's own name, prints a fixed listing for hosts
// given one, hangs for hosts named "silent...", fails a second late for
// hosts named "...-slow" and at once for any other.
// Also starts real processes for the scan to find, all ended again (by
// their ids) when the object goes: a stand-in MPI starter "mpirun" with
// children "solver", a lone "solver", and a "forker" with a child of its
// own name.
class ScriptedScanHosts
{
public:
    explicit ScriptedScanHosts(const QString &scriptDir);
    ~ScriptedScanHosts();

    bool isValid() const { return mValid; }
    // The host name the scan's own host reports (the system's host name).
    static QString localHostName();

    // The hosts remote-exec was asked to read, in the order asked.
    QStringList scannedHosts() const;
    void clearScannedHosts();
    // What the host prints: lines "pid ppid command line".
    void setListing(const QString &host, const QByteArray &listing);

    // Each returns the pid of the process started, 0 on failure; children
    // are running (and recorded) when it returns.
    qint64 startJob(int children);
    qint64 startLoneSolver();
    qint64 startForker();
    // Pids of the children of the process started last.
    QList<qint64> lastChildren() const { return mLastChildren; }

private:
    qint64 start(const QString &script, int children);

    QString mScriptDir;
    bool mValid = false;
    int mStarted = 0;
    std::vector<std::unique_ptr<QProcess>> mProcesses;
    QList<qint64> mChildren;
    QList<qint64> mLastChildren;
};
