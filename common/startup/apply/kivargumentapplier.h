#pragma once

#include "common/startup/apply/interactivetoolargumentapplier.h"

#include "common/utils/attachlist.h"

#include <QString>
#include <QStringList>

class KIVArgParser;

// Writes the debugger's own options into the configuration store after the
// common and interactive-tool ones: start-up breakpoints, tracepoints and
// expressions, GPU support and memory debugging (detected from the probed
// program when the command line is silent), dry run and no-run, the
// processes to attach to, the meta-session flag, the snapshot interval and
// offline mode. A failing step records its reason and the later steps
// still run; the last failure is the one reported.
class KIVArgumentApplier : public InteractiveToolArgumentApplier
{
public:
    // Kinds of the default breakpoints in the configuration store.
    enum BreakpointKind {
        Breakpoint = 0,
        Tracepoint = 2,
    };

    // The parser is always the debugger's.
    KIVArgumentApplier(const ArgParser &parser, KIVConfig *config, bool nonInteractive,
                       bool resetUnspecified, FrontendApplicationProperties *appProperties);
    ~KIVArgumentApplier() override;

    void apply() override;
    // Attaching by host and pid needs no program; an attach file or an MPI
    // job does not count here.
    bool noTargetAssertion() const override;

    void applyBreakpoints();
    void applyExpressionsToEvaluate();
    void applyCUDA();
    void applyROCm();
    void applyIntelXe();
    void applyMemoryDebugging();
    void applyDryRun();
    void applyNoRun();
    void applyAttaches();
    void applyMetaSession();
    void applyRuntimeProgressReporting();
    void applyOfflineMode();

    // Each text is read as a breakpoint of the kind first; false when no
    // tool is current (nothing added) or a text is malformed (recorded as
    // "<option>: <reason>"; the texts before it stay added).
    bool addBreakpointsToConfig(const QString &optionName, const QStringList &texts, int kind);
    void addExpressionsToEvaluateToConfig(const QStringList &expressions);

    void applyAttach(AttachList &attachList, AttachList &entireJob);
    void applyAttachFile(AttachList &attachList, AttachList &entireJob);
    void applyAttachMpi(AttachList &attachList, AttachList &entireJob);

protected:
    const KIVArgParser &kivParser() const { return mKivParser; }

private:
    // One GPU row: the on and off options, the suite variable that stops
    // detection, the setter, and whether the probed program is of this kind
    // only.
    template<typename Setter>
    void applyGpu(bool on, bool off, bool noAutodetect, bool onlyThisKind, Setter set);

    const KIVArgParser &mKivParser;
};
