#pragma once

#include <QString>

class ArgParser;
class FrontendApplicationProperties;
class KIVConfig;

// Writes the common command-line options into the configuration store
// before a session starts: target and arguments, MPI and its launcher, the
// process, node, MPC and OpenMP counts, input file, working directory and
// where the program first stops. Probes the target to settle MPI and OpenMP
// when the command line leaves them open. Made for one apply() by the main
// window's controller, which then reads failed() and failureReason().
class ArgumentApplier
{
public:
    // nonInteractive: the run does not use the main window. resetUnspecified:
    // options not given clear their settings (non-interactive runs that start
    // from no saved session or file). The prober probes the target now; both
    // pointers stay the caller's.
    ArgumentApplier(const ArgParser &parser, KIVConfig *config, bool nonInteractive,
                    bool resetUnspecified, FrontendApplicationProperties *appProperties);
    virtual ~ArgumentApplier();

    ArgumentApplier(const ArgumentApplier &) = delete;
    ArgumentApplier &operator=(const ArgumentApplier &) = delete;

    // Every step below in order. Subclasses call it first, then apply their own.
    virtual void apply();

    bool failed() const { return mFailed; }
    QString failureReason() const { return mFailureText; }
    void setFailed(const QString &reason);

    // Running without a target is acceptable: Brisk Launch syntax, manual
    // launch or an interactive run.
    virtual bool noTargetAssertion() const;
    // False (and failed) when a node count was given that the configured MPI cannot take.
    bool checkNumNodes();

    void applyBriskLaunch();
    void applyTarget();
    void applyTargetArgs();
    void applyMPI();
    void applyNumProcs();
    void applyNumNodes();
    void applyProcsPerNode();
    void applyInputFile();
    void applyWorkingDirectory();
    void applyOpenMP();
    void applyMPC();
    void applyStartAtMain();

protected:
    const ArgParser &parser() const { return mParser; }
    KIVConfig *config() const { return mConfig; }
    bool isNonInteractive() const { return mNonInteractive; }
    bool isResetUnspecified() const { return mResetUnspecified; }
    QString target() const { return mTarget; }
    int numProcs() const { return mNumProcs; }
    FrontendApplicationProperties *appProperties() const { return mAppProperties; }
    bool isTargetProbed() const { return mTargetProbed; }

    // A non-interactive run that cannot go on: the text on standard error,
    // exit status 1. Virtual so that tests can see the stop instead.
    virtual void exitWithError(const QString &text);

private:
    // The queue check shared by process and node counts: true when the run must stop.
    bool queueNeedsCount(int given, int configured) const;

    const ArgParser &mParser;
    KIVConfig *mConfig;
    bool mNonInteractive;
    bool mResetUnspecified;
    QString mTarget;
    int mNumProcs;
    FrontendApplicationProperties *mAppProperties;
    bool mTargetProbed = false;
    bool mFailed = false;
    QString mFailureText;
};
