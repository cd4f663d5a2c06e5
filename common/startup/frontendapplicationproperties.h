#pragma once

#include "common/portal/applicationproperties.h"

#include <QString>

// What the program under test is made of (MPI, OpenMP, GPU models, static
// linking, the memory-debugging library), as the last probe through the
// current portal found it. The command-line applier and the run dialogs
// read the answers to switch features on; a tool that needs other property
// groups derives and widens applicationPropertiesToProbe().
class FrontendApplicationProperties
{
public:
    FrontendApplicationProperties();
    virtual ~FrontendApplicationProperties();

    FrontendApplicationProperties(const FrontendApplicationProperties &) = delete;
    FrontendApplicationProperties &operator=(const FrontendApplicationProperties &) = delete;

    // MPI, static linkage and the memory-debugging library.
    virtual ApplicationProperties::Types applicationPropertiesToProbe() const;

    // Probes the program at the path; the answer replaces the last result
    // even when it is not valid. Switched off by the suite variable
    // NO_APPLICATION_PROBE, which keeps the last result. Returns whether
    // the new result is valid.
    bool probeApplicationProperties(const QString &path);

    bool isValid() const { return properties.isValid; }
    // A statically linked MPI counts as MPI.
    bool isMPIApplication() const { return properties.isMpi || properties.isStaticMpi; }
    bool isCudaApplication() const { return properties.isCuda; }
    bool isRocmApplication() const { return properties.isRocm; }
    bool isIntelXeApplication() const { return properties.isIntelXe; }
    bool isOpenMPApplication() const { return properties.isOpenMp; }
    bool isMPC() const { return properties.isMpc; }
    bool hasMemoryDebuggingLinked() const { return properties.memoryDebuggingLinked; }
    // Only when the probe could tell: an unknown linkage is not static.
    bool isStaticApplication() const
    {
        return properties.isStaticLinkedIsValid && properties.isStaticLinked;
    }

    // The whole last result, for the run dialogs.
    const ApplicationProperties *propertiesPointer;

private:
    ApplicationProperties properties;
};
