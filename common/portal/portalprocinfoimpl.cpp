#include "portalprocinfoimpl.h"

#include "common/utils/procinfo.h"
#include "common/utils/syscalls.h"

int PortalProcInfoImpl::getParent(int pid)
{
    return ProcInfo::getParent(pid);
}

QString PortalProcInfoImpl::getName(int pid)
{
    return ProcInfo::getName(pid);
}

QString PortalProcInfoImpl::getExe(int pid)
{
    return ProcInfo::getExe(pid);
}

bool PortalProcInfoImpl::exists(int pid)
{
    return ProcInfo::exists(pid);
}

int PortalProcInfoImpl::sendSignal(int pid, int signal)
{
    return sc_kill(pid, signal);
}
