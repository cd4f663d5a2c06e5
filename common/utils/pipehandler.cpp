#include "pipehandler.h"

#include "common/utils/procinfo.h"
#include "common/utils/procstat_p.h"
#include "common/utils/syscalls.h"

#include <csignal>
#include <fcntl.h>

namespace {

const int terminateGraceUs = 500000;
const int terminatePollUs = 10000;

} // namespace

PipeHandler::PipeHandler(QObject *parent)
    : QObject(parent)
{
    connect(&mWatcher, &ProcessWatcher::processExited, this, &PipeHandler::sendExited);
    connect(&mOutput, &QIODevice::readyRead, this, &PipeHandler::readyReadStandardOutput);
    connect(&mErrorOutput, &QIODevice::readyRead, this, &PipeHandler::readyReadStandardError);
}

PipeHandler::~PipeHandler()
{
    // Wait only as long as a live child takes to go, so that a handle on a
    // child that has already exited does not stall the GUI.
    // A pid that another process has taken since is left alone.
    const auto childAlive = [this] { return ProcInfo::alive(mPid) && sameProcess(); };
    if (mPid > 0 && childAlive()) {
        PipeHandler::sendSignal(SIGTERM);
        for (int waited = 0; waited < terminateGraceUs && childAlive();
             waited += terminatePollUs) {
            sc_usleep(terminatePollUs);
        }
        if (childAlive())
            PipeHandler::sendSignal(SIGKILL);
    }
}

bool PipeHandler::sameProcess() const
{
    return processStartTime(mPid) == mStartTime;
}

void PipeHandler::sendSignal(int signal)
{
    if (mPid > 0 && sameProcess())
        sc_kill(mPid, signal);
}

void PipeHandler::preAttach()
{
}

void PipeHandler::postAttach(int pid)
{
    mPid = pid;
    mStartTime = processStartTime(pid);
    if (pid > 0 && mWatcher.startWatching(pid))
        mAlive = true;
}

bool PipeHandler::isAlive(bool refresh) const
{
    if (mPid == 0)
        return false;
    if (refresh)
        mAlive = ProcInfo::alive(mPid) && sameProcess();
    return mAlive;
}

void PipeHandler::postLaunch()
{
}

void PipeHandler::setPid(int pid)
{
    mPid = pid;
    mStartTime = processStartTime(pid);
    if (pid == 0) {
        mAlive = false;
        mWatcher.stopWatching();
        return;
    }
    if (mWatcher.startWatching(pid)) {
        mAlive = true;
    } else {
        mAlive = false;
        emit exited();
    }
}

void PipeHandler::close()
{
    mInput.close();
    mOutput.close();
    mErrorOutput.close();
}

void PipeHandler::closeWriteChannel()
{
    mInput.close();
}

void PipeHandler::setEnabled(bool enabled)
{
    mOutput.setEnabled(enabled);
    mErrorOutput.setEnabled(enabled);
}

bool PipeHandler::isEnabled() const
{
    return mOutput.isEnabled();
}

bool PipeHandler::write(const QByteArray &data)
{
    if (!mInput.isOpen())
        return false;
    mInput.write(data);
    return mInput.flush();
}

bool PipeHandler::flushWriteChannel()
{
    return mInput.isOpen() && mInput.flush();
}

void PipeHandler::sendExited()
{
    mAlive = false;
    emit exited();
}

int PipeHandler::setCloseOnExec(int fd, bool on)
{
    const int flags = ::fcntl(fd, F_GETFD);
    if (flags == -1)
        return -1;
    const int wanted = on ? (flags | FD_CLOEXEC) : (flags & ~FD_CLOEXEC);
    if (wanted != flags)
        return ::fcntl(fd, F_SETFD, wanted);
    return flags;
}
