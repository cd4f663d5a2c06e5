/*
 * Drives one shell child through QProcess and turns its state changes into signals. executeBuild()
 * starts the child, and the private slots pass on its start, output and result; abortBuild() and
 * the destructor both end it through endBuild(). They share m_aborting, which is set while
 * abortBuild() waits, so that the end seen during that wait is not reported as a result too.
 */
#include "buildcommandimpl.h"

#include "common/utils/singleton.h"
#include "common/utils/syscalls.h"
#include "common/utils/zorvaneglobals.h"

#include <QStringList>

#include <signal.h>

namespace {

// How long the build may take to start, and to end after SIGTERM.
constexpr int StartTimeout = 3000;
constexpr int TerminateGrace = 2000;

} // namespace

BuildCommandImpl::BuildCommandImpl(QObject *parent)
    : ObjectLooker(parent)
{
    connect(&m_process, &QProcess::stateChanged, this, &BuildCommandImpl::changedProcessState);
    connect(&m_process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
            &BuildCommandImpl::finishedCommand);
    connect(&m_process, &QProcess::readyReadStandardOutput, this,
            &BuildCommandImpl::onReadyReadStandardOutput);
    connect(&m_process, &QProcess::readyReadStandardError, this,
            &BuildCommandImpl::onReadyReadStandardError);

    // Read once here, so later changes to this process's own environment do not reach the builds.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString libPath = Singleton<ZorvaneGlobals>::instance()->libPath();
    env.insert(QStringLiteral("LD_LIBRARY_PATH"),
               cleanLibraryPath(env.value(QStringLiteral("LD_LIBRARY_PATH")), libPath));
    m_process.setProcessEnvironment(env);
    // The child leads a new group, whose id is its pid.
    m_process.setProcessGroup(0);
}

BuildCommandImpl::~BuildCommandImpl()
{
    // endBuild() waits for the process, and the signals delivered in that wait would otherwise run
    // slots of an object being destroyed.
    m_process.disconnect(this);
    endBuild();
}

QString BuildCommandImpl::cleanLibraryPath(const QString &value, const QString &suiteLibPath)
{
    // Whole entries only: "/opt/strix/library" is not below "/opt/strix/lib".
    QString suiteDir = suiteLibPath;
    // With "/opt/strix/lib/" as the library directory,
    // "/opt/strix/lib:/opt/strix/lib/qt::/usr/lib" becomes "/usr/lib".
    while (suiteDir.size() > 1 && suiteDir.endsWith(QLatin1Char('/')))
        suiteDir.chop(1);
    const QString below = suiteDir + QLatin1Char('/');
    QStringList kept;
    const QStringList entries = value.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString &entry : entries) {
        // Without a library directory nothing is the suite's.
        if (!suiteDir.isEmpty() && (entry == suiteDir || entry.startsWith(below)))
            continue;
        kept.append(entry);
    }
    return kept.join(QLatin1Char(':'));
}

bool BuildCommandImpl::waitForBuild(int msecs)
{
    // waitForFinished() returns false when nothing runs, which would read as a timeout here.
    if (m_process.state() == QProcess::NotRunning)
        return true;
    return m_process.waitForFinished(msecs);
}

void BuildCommandImpl::executeBuild(const QString &workingDir, const QString &shellCommand)
{
    m_aborting = false;
    m_process.setWorkingDirectory(workingDir);
    m_process.start(QStringLiteral("sh"), {QStringLiteral("-c"), shellCommand},
                    QIODevice::ReadWrite);
    // Blocks until the shell is up. A command the shell cannot find is not a failed start: sh then
    // exits with 127, which finishedCommand() reports.
    if (!m_process.waitForStarted(StartTimeout))
        emit failed(tr("Start failed: %1").arg(m_process.errorString()));
}

void BuildCommandImpl::abortBuild()
{
    // finished() arrives inside the waits of endBuild(), so the flag has to span that call and no
    // more.
    m_aborting = true;
    endBuild();
    m_aborting = false;
    emit aborted();
}

void BuildCommandImpl::endBuild()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // Read before waiting, as the id is gone once the process has ended. The test for a positive
    // id matters because a kill of group 0 would hit the caller's own group.
    const int group = int(m_process.processId());
    if (group > 0) {
        sc_kill(-group, SIGTERM);
        if (!m_process.waitForFinished(TerminateGrace))
            sc_kill(-group, SIGKILL);
        // Members of the group that outlived the shell.
        sc_kill(-group, SIGKILL);
    }
    // Waits for a shell that was just killed, so that its end still falls under m_aborting and the
    // process can be started again.
    m_process.close();
}

void BuildCommandImpl::finishedCommand(int exitCode, QProcess::ExitStatus exitStatus)
{
    // An aborted build reports aborted(), not a result.
    if (m_aborting)
        return;
    if (exitStatus == QProcess::CrashExit)
        emit failed(tr("Build was ended by a signal"));
    else if (exitCode == 0)
        emit finished();
    else
        emit failed(tr("Build failed with exit code: %1").arg(exitCode));
}

void BuildCommandImpl::onReadyReadStandardOutput()
{
    emit buildStdout(QString::fromLocal8Bit(m_process.readAllStandardOutput()));
}

void BuildCommandImpl::onReadyReadStandardError()
{
    emit buildStderr(QString::fromLocal8Bit(m_process.readAllStandardError()));
}

void BuildCommandImpl::changedProcessState(QProcess::ProcessState newstate)
{
    if (newstate == QProcess::Running)
        emit started();
}
