/*
 * Writes a shell script that answers host listing requests from files in one directory, and starts
 * real bash process trees whose pids come back through files in that same directory. The
 * constructor installs the script, which logs each host it is asked for, so the log and listing
 * methods work purely on files beside it. The three start methods differ only in the bash text
 * they hand to start(), which waits for the pids, and the destructor kills whatever was recorded.
 */
#include "testing/scriptedscanhosts.h"

#include "common/utils/hostnames.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <signal.h>

namespace {
// remote-exec -- <host> <command...>; "@LOCAL@" is this machine's name.
const char remoteExec[] = R"SH(#!/bin/sh
[ "$1" = "--" ] || exit 99
host="$2"
shift 2
dir="$(dirname "$0")"
echo "$host" >> "$dir/scanned.log"
case "$host" in
  localhost|@LOCAL@) exec "$@" ;;
  silent*) exec sleep 60 ;;
  *-slow) sleep 1; exit 1 ;;
esac
[ -f "$dir/listing-$host" ] || exit 1
exec cat "$dir/listing-$host"
)SH";

// The children started write their pids here, one a line.
QList<qint64> readPids(const QString &path)
{
    QList<qint64> pids;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return pids;
    for (const QByteArray &line : file.readAll().split('\n')) {
        bool ok = false;
        // The empty piece after the last newline fails the conversion, so "12\n13\n" gives two
        // pids.
        const qint64 pid = line.trimmed().toLongLong(&ok);
        if (ok && pid > 0)
            pids.append(pid);
    }
    return pids;
}
} // namespace

ScriptedScanHosts::ScriptedScanHosts(const QString &scriptDir)
    : mScriptDir(scriptDir)
{
    if (!QDir().mkpath(scriptDir))
        return;
    QFile script(scriptDir + QLatin1String("/remote-exec"));
    if (!script.open(QIODevice::WriteOnly))
        return;
    QByteArray text(remoteExec);
    text.replace("@LOCAL@", localHostName().toUtf8());
    script.write(text);
    script.close();
    // Reached only when the directory and the script could be made; every earlier return leaves
    // mValid false.
    mValid = script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

ScriptedScanHosts::~ScriptedScanHosts()
{
    // The recorded children are not QProcess children of this program, and killing their parent
    // would leave them running, so they are killed by pid.
    for (const qint64 pid : qAsConst(mChildren))
        ::kill(pid_t(pid), SIGKILL);
    for (const std::unique_ptr<QProcess> &process : mProcesses) {
        process->kill();
        process->waitForFinished(5000);
    }
}

QString ScriptedScanHosts::localHostName()
{
    return sc_hostname();
}

QStringList ScriptedScanHosts::scannedHosts() const
{
    QFile log(mScriptDir + QLatin1String("/scanned.log"));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void ScriptedScanHosts::clearScannedHosts()
{
    QFile::remove(mScriptDir + QLatin1String("/scanned.log"));
}

void ScriptedScanHosts::setListing(const QString &host, const QByteArray &listing)
{
    QFile file(mScriptDir + QLatin1String("/listing-") + host);
    if (file.open(QIODevice::WriteOnly))
        file.write(listing);
}

qint64 ScriptedScanHosts::start(const QString &script, int children)
{
    // Each start gets its own file (pids-1, pids-2), so pids of an earlier start never count
    // towards this one.
    const QString pidFile = mScriptDir + QStringLiteral("/pids-%1").arg(++mStarted);
    auto process = std::make_unique<QProcess>();
    QString text = script;
    text.replace(QLatin1String("@PIDS@"), pidFile);
    process->setProgram(QStringLiteral("bash"));
    process->setArguments({QStringLiteral("-c"), text});
    process->setStandardInputFile(QProcess::nullDevice());
    process->start();
    if (!process->waitForStarted(5000))
        return 0;
    const qint64 pid = process->processId();
    mProcesses.push_back(std::move(process));
    // The children are there once they have written their pids.
    QElapsedTimer clock;
    clock.start();
    mLastChildren.clear();
    while (clock.elapsed() < 10000) {
        mLastChildren = readPids(pidFile);
        if (mLastChildren.size() >= children)
            break;
        QThread::msleep(10);
    }
    // Recorded even when too few appeared in time, so that the destructor still ends them.
    mChildren += mLastChildren;
    return mLastChildren.size() >= children ? pid : 0;
}

qint64 ScriptedScanHosts::startJob(int children)
{
    // Each exec keeps its pid: the one returned is the "mpirun" shell's, and $! is that of the
    // "solver" the subshell turns into. The wait keeps the parent alive.
    return start(QStringLiteral("exec -a mpirun bash -c 'for i in $(seq %1); do "
                                "(exec -a solver sleep 300) & echo $! >> @PIDS@; done; wait'")
                     .arg(children),
                 children);
}

qint64 ScriptedScanHosts::startLoneSolver()
{
    // $$ survives the exec, so lastChildren() then holds the solver's own pid, the same one
    // returned.
    return start(QStringLiteral("echo $$ >> @PIDS@; exec -a solver sleep 300"), 1);
}

qint64 ScriptedScanHosts::startForker()
{
    return start(QStringLiteral("exec -a forker bash -c '(exec -a forker sleep 300) & "
                                "echo $! >> @PIDS@; wait'"),
                 1);
}
