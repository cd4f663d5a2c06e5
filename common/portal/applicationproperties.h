#pragma once

#include <QFlags>
#include <QMetaType>
#include <QString>

class ClientMessage;

// What kind of program a program is: parallel runtimes, GPU models, OpenMP,
// whether the profiler's sampler and MPI wrapper are linked in, static
// linkage and memory debugging. Filled by probing the program with nm,
// ldd and (for Python interpreters) its version query; crosses the portal
// as a message of 19 boolean keys (the Python version stays behind).
class ApplicationProperties
{
public:
    enum Type {
        ProbeMpi = 1,
        ProbeEhFrameHdr = 2,
        ProbeStaticSampler = 4,
        ProbeDynamicSampler = 16,
        ProbeStaticLinkage = 32,
        ProbeMemoryDebugging = 64,
    };
    Q_DECLARE_FLAGS(Types, Type)

    ApplicationProperties() = default;
    explicit ApplicationProperties(const ClientMessage &message);

    ClientMessage toMessage() const;

    bool operator==(const ApplicationProperties &other) const;
    bool operator!=(const ApplicationProperties &other) const { return !(*this == other); }

    bool isValid = false;
    bool isMpi = false;
    bool isCuda = false;
    bool isRocm = false;
    bool isIntelXe = false;
    bool isOpenMp = false;
    bool isStaticLumSampler = false;
    bool isStaticLumWrapper = false;
    bool isDynamicLumSampler = false;
    bool isDynamicLumWrapper = false;
    bool isDynamicLumValid = false;
    bool isStaticLinked = false;
    bool isStaticLinkedIsValid = false;
    bool isStaticMpi = false;
    bool hasEhFrameHdrSectionIsValid = false;
    bool hasEhFrameHdrSection = false;
    bool isMpc = false;
    bool isShmem = false;
    bool memoryDebuggingLinked = false;
    QString pythonVersion;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(ApplicationProperties::Types)
Q_DECLARE_METATYPE(ApplicationProperties)
Q_DECLARE_METATYPE(ApplicationProperties::Types)
