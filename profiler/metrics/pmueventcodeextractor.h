#pragma once

#include "profiler/metrics/pmuevent.h"

#include <memory>

// Turns a counter's table entry into the configuration word perf opens it
// with; the layout of the word depends on the architecture.
class PmuEventCodeExtractor
{
public:
    virtual quint64 extractEventCode(PmuCounter counter) const = 0;
    virtual ~PmuEventCodeExtractor() = default;

    // None for a value that is no architecture.
    static std::unique_ptr<PmuEventCodeExtractor> createEventCodeExtractorForArch(int arch);
};

// The x86 event-select layout: code, unit mask, edge, any-thread, invert and
// counter mask, for raw events; other types take the code as it stands.
class X86PmuEventCodeExtractor : public PmuEventCodeExtractor
{
public:
    quint64 extractEventCode(PmuCounter counter) const override;
};

// The first code as it stands.
class GenericPmuEventCodeExtractor : public PmuEventCodeExtractor
{
public:
    quint64 extractEventCode(PmuCounter counter) const override;
};
