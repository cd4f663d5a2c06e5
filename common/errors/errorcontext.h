#pragma once

#include "common/launch/mpiversioninfo.h"

#include <QString>

#include <memory>
#include <optional>

class ErrorSessionInfo;

// Everything the translators read of the rest of the program: the tool, the
// configuration, the session, the portal's host. The handler asks it per
// report, so a test can stand in its own answers.
class ErrorContext
{
public:
    virtual ~ErrorContext() = default;


    virtual QString toolName() const = 0;
    virtual bool toolIsDebugger() const = 0;
    virtual bool toolRequiresSampler() const = 0;
    // The configured target program; empty when none is set.
    virtual QString targetProgram() const = 0;
    // The session's MPI implementation when it knows one, else the
    // configured one; may be invalid.
    virtual MPIVersionInfo mpiVersionInfo() const = 0;
    virtual bool isOpenMPISession() const = 0;
    virtual bool isBriskLaunch() const = 0;
    // Memory debugging is in effect for the job.
    virtual bool isMemoryDebuggingActive() const = 0;
    virtual bool isMemoryDebuggingTemporarilyEnabled() const = 0;
    // The run ends after one session (the "once" command-line option).
    virtual bool isRunOnce() const = 0;
    // The configuration's offline flag (the offline command-line option).
    virtual bool isOfflineRun() const = 0;
    virtual bool isRemoteLaunch() const = 0;
    virtual bool isGroupMode() const = 0;
    // The words of the job's paradigm as the run names it: the paradigm
    // ("MPI", "UPC"...) and a rank of it, qualified ("MPI rank", "UPC
    // thread index"...). Asked only when the MPI implementation is known.
    virtual QString paradigmName() const = 0;
    virtual QString qualifiedRankWord() const = 0;
    // "localhost" or the remote host.
    virtual QString hostName() const = 0;
    // The configured MPI launcher arguments joined with spaces.
    virtual QString mpiArguments() const = 0;
    // Asks the portal's host; no value when the host did not answer.
    virtual std::optional<bool> isScript(const QString &path) const = 0;
    // The absolute path of a program on the portal's host; empty when unknown.
    virtual QString absoluteFilePath(const QString &program) const = 0;
    // The program's path on the job's host; empty when it is not found.
    virtual QString findProgram(const QString &name) const = 0;
    virtual bool isExecutableFile(const QString &path) const = 0;
    // The MPI_COMM_WORLD value the launch would use; none when unknown.
    virtual std::optional<QString> commWorld() const = 0;
    // The queue's job regular expression.
    virtual QString jobRegexp() const = 0;
    // The job goes through a queue (not attach, not manual, not norun).
    virtual bool isQueueSubmission() const = 0;
    // The start runs no program of its own: it attaches, listens for
    // programs started by hand, or opens a core file.
    virtual bool startsNoProgram() const = 0;
    // Ends the program with status 1 after the message, through the orderly
    // shutdown, so the job's processes are ended too.
    virtual void fatalShutdown(const QString &message) const = 0;
    // The current debugging session, or null.
    virtual std::shared_ptr<ErrorSessionInfo> session() const = 0;
};
