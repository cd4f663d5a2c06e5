#pragma once

// What the profiler window's benchmarks share: an interactive command line
// and the verdict on a goal.

#include "common/startup/interactivetoolargparser.h"

// The command line of a run with a user.
class InteractiveBenchParser : public InteractiveToolArgParser
{
public:
    InteractiveBenchParser()
        : InteractiveToolArgParser(QStringList {QStringLiteral("strix")}, Platform::Other)
    {
        parseAll();
    }
    bool isInteractive() const override { return true; }
};

inline const char *goalVerdict(bool met)
{
    return met ? "met" : "NOT MET";
}
