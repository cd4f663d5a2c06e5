/*
 * Translates the stop settings of the configuration into breakpoints on named runtime functions
 * and into stop switches of the processes, for the ranks it is given. Several functions hang on
 * one setting, because different runtimes use different names for the same event. The ranks are
 * marked as handled at the end, once everything has been requested.
 */
#include "debugger/breakpoints/monitors/kivexitmonitor.h"

#include "common/config/kivconfig.h"
#include "debugger/logbook/offlinesupport.h"
#include "debugger/session/vprocess.h"

KIVExitMonitor::KIVExitMonitor(QObject *parent)
    : ExitMonitor(parent)
{
}

void KIVExitMonitor::addBreakpoints(const CompactSet<int> &ranks)
{
    const KIVConfig *config = KIVConfig::getInstance();
    const bool offline = OfflineSupport::isOffline();
    // An interactive run without a configuration leaves the ranks unhandled; an offline run goes
    // on, with each setting read as false.
    if (!offline && !config)
        return;
    const auto setting = [config](bool (KIVConfig::*get)() const) {
        return config && (config->*get)();
    };
    const bool memoryDebugging = offline && setting(&KIVConfig::isMemoryDebuggingActive);
    const bool exit = setting(&KIVConfig::stopAtExit) || memoryDebugging;
    const bool abort = setting(&KIVConfig::stopAtAbort);
    const bool throws = setting(&KIVConfig::stopOnThrow);
    const bool catches = setting(&KIVConfig::stopOnCatch);

    const struct {
        const char *name;
        bool wanted;
    } functions[] = {
        {"exit", exit},
        {"_exit", exit},
        {"abort", abort},
        {"MPIR_Errors_are_fatal", abort},
        {"MPID_Abort", abort},
        {"MPI_Abort", abort},
        {"ompi_mpi_abort", abort},
        {"__cxa_throw", throws},
        {"__cxa_rethrow", throws},
        {"__pgCC_throw", throws},
        {"__pgCC_rethrow", throws},
        {"__DoThrowV6", throws},
        {"__cxa_begin_catch", catches},
        {"__exception_caught", catches},
    };
    // Unwanted functions are passed on too, with false, rather than skipped.
    for (const auto &function : functions)
        addRemoveBreakpoint(ranks, QLatin1String(function.name), function.wanted);

    VProcess::setStopOnFork(ranks, setting(&KIVConfig::stopOnFork));
    VProcess::setStopOnExec(ranks, setting(&KIVConfig::stopOnExec));
    VProcess::setStopOnPythonExceptionRaised(ranks, throws);
    VProcess::setStopOnUnhandledPythonException(ranks, setting(&KIVConfig::stopOnUnhandled));
    // Unlike the switches above, this one is left untouched when CUDA is off.
    if (config && config->isCudaEnabled())
        VProcess::setStopOnCudaKernelLaunch(ranks, config->stopOnCudaKernelLaunch());
    setHandledRanks(ranks);
}
