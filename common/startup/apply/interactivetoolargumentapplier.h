#pragma once

#include "common/startup/apply/argumentapplier.h"

class InteractiveToolArgParser;

// The common options, then those of the tools with windows: one-session
// mode, plug-ins, the job queue and silent output. Base of the debugger's
// and the profiler's appliers.
class InteractiveToolArgumentApplier : public ArgumentApplier
{
public:
    // The parser is always an InteractiveToolArgParser.
    InteractiveToolArgumentApplier(const ArgParser &parser, KIVConfig *config, bool nonInteractive,
                                   bool resetUnspecified,
                                   FrontendApplicationProperties *appProperties);

    void apply() override;

    void applyOnce();
    void applyPlugins();
    void applyQueue();
    void applySilentMode();

protected:
    const InteractiveToolArgParser &interactiveParser() const { return mInteractiveParser; }

private:
    const InteractiveToolArgParser &mInteractiveParser;
};
