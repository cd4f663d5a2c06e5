#pragma once

#include "common/launch/mpiversioninfo.h"

// What the translators and the message-box form ask of the debugging
// session, when there is one. The session (or a test) implements it; the
// handlers hold it weakly, so a session that ended simply counts as none.
class ErrorSessionInfo
{
public:
    virtual ~ErrorSessionInfo() = default;

    virtual bool hasStartupFinished() const = 0;
    virtual bool isLaunchedManually() const = 0;
    // Invalid when the session does not know its MPI implementation.
    virtual MPIVersionInfo mpiVersionInfo() const = 0;
    // Whether the session's MPI implementation is an Open MPI one.
    virtual bool isOpenMPIEnvName() const = 0;
    // Whether the job uses UPC; false when the session cannot tell.
    virtual bool isUpc() const = 0;
    // The session's target program; may be empty.
    virtual QString target() const = 0;
    // How the processes reach the front end (host and port), for messages.
    virtual QString userConnectionDetails() const = 0;
    virtual int processTotal() const = 0;
    virtual bool allProcessesFinished() const = 0;
};
