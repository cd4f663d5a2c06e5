#pragma once

#include <QFile>
#include <QProcess>
#include <QStringList>

// Hands a pid that a test's process has given up to a new process, so that
// tests can check that nothing signals the newcomer by the old pid.
enum class PidReuse { Done, NotAllowed, Taken };

// Makes the kernel hand out `pid` to the next new process, when this
// process may set the last pid given out (root in its pid namespace).
inline bool setNextPid(int pid)
{
    QFile lastPid(QStringLiteral("/proc/sys/kernel/ns_last_pid"));
    if (!lastPid.open(QIODevice::WriteOnly))
        return false;
    return lastPid.write(QByteArray::number(pid - 1)) > 0 && lastPid.flush();
}

// Starts "sleep 30" in `process` under `pid`. Other processes of the
// machine may take the pid first: tries a few times. Start times count in
// clock ticks, so the old process should have started at least one tick
// earlier.
inline PidReuse startSleeperOnPid(QProcess &process, int pid)
{
    for (int attempt = 0; attempt < 50; ++attempt) {
        if (!setNextPid(pid))
            return PidReuse::NotAllowed;
        process.start(QStringLiteral("sleep"), {QStringLiteral("30")});
        if (!process.waitForStarted(10000))
            return PidReuse::Taken;
        if (process.processId() == pid)
            return PidReuse::Done;
        process.kill();
        process.waitForFinished(10000);
    }
    return PidReuse::Taken;
}
