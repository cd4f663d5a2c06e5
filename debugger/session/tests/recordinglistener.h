/*
 * Records notifications from the process model as strings in the order they arrive, and answers
 * the model's queries from public fields that a test sets beforehand. Questions to the user are
 * not answered here: the text and the breakpoint are kept so that the test can reply later.
 */
#pragma once

// A process-model listener that writes down what it is told, one short
// line per call, for tests to compare.

#include "debugger/session/vprocess.h"
#include "debugger/session/vprocesslistener.h"

#include "debugger/breakpoints/breakpoint.h"

#include <QPointer>
#include <QStringList>

class RecordingListener : public VProcessListener
{
public:
    QString getCanonicalDebuggerPath(const QString &path) const override { return path; }
    GpuThreadIdx getGpuKernelDimensions(const QString &) const override { return {}; }
    bool isActiveCodeEditorShowingPythonSource() const override { return pythonSource; }
    bool isDebuggingInAssemblyMode() const override { return false; }
    void processPlayed(VProcess *) override { events << "played one"; }
    void processesPlayed(const CompactSet<int> &set) override
    {
        events << "played " + set.toString();
    }
    void receiveStop(StopResponse *) override { events << "stop"; }
    void receiveRawResponse(RawOutputResponse *) override { events << "raw"; }
    void receiveOutput(OutputResponse *) override { events << "output"; }
    // SessionFixture::connect() removes entries equal to "files" after start-up, so this text must
    // stay the same in both places.
    void receiveFileList(const FilesResponse *) override { events << "files"; }
    void receiveThreads(VProcess *process, ThreadsResponse *threads, bool) override
    {
        // The last number tells whether an answer came with the call: "threads 3 1" is rank 3 with
        // one, "threads 3 0" is rank 3 with a null pointer.
        events << QStringLiteral("threads %1 %2").arg(process->getRank()).arg(threads ? 1 : 0);
    }
    void breakpointFailed(Response *) override { events << "breakpoint failed"; }
    void tracepointFailed(Response *) override { events << "tracepoint failed"; }
    void conditionFailed(ConditionAddedResponse *) override { events << "condition failed"; }
    void watchFailed(WatchAddedResponse *) override { events << "watch failed"; }
    void updateWatchpointView() override { events << "watch view"; }
    void logControl(const QString &type, const QString &text,
                    const CompactSet<int> &set) override
    {
        events << QStringLiteral("log %1 %2 %3").arg(type, text, set.toString(false));
    }
    QString rankText(const CompactSet<int> &set) const override
    {
        // Only a set of exactly one rank takes the singular; an empty set gets "ranks " too.
        return (set.totalSize() == 1 ? QStringLiteral("rank ") : QStringLiteral("ranks "))
                + set.toString(false);
    }
    QString processGroupWord() const override { return QStringLiteral("process group"); }
    QString processWord(bool plural) const override
    {
        return plural ? QStringLiteral("processes") : QStringLiteral("process");
    }
    int offlineFrames() const override { return frames; }
    bool stopOnThrow() const override { return throwStops; }
    FocusMode getFocusMode() const override { return focus; }
    int getStackDepthOfCurrentFrame() const override { return stackDepth; }
    bool isWindowBlocked() const override { return blocked; }
    bool isInteractive() const override { return interactive; }
    void askRetryAsPending(Breakpoint *breakpoint, const QString &title,
                           const QString &text) override
    {
        // Only the title goes into the event list. The longer text and the breakpoint are kept
        // apart, and a later question overwrites both.
        events << "ask " + title;
        question = text;
        asked = breakpoint;
    }
    void showWarning(const QString &title, const QString &text) override
    {
        events << "warning " + title + ": " + text;
    }
    // These defaults describe an interactive user with an unblocked window; change them before the
    // call under test, as they are read at each query.
    bool interactive = true;
    bool blocked = false;
    int frames = 0;
    bool throwStops = false;
    int stackDepth = -1;
    FocusMode focus = FocusMode(0);
    bool pythonSource = false;
    QString question;
    // The breakpoint of the last question, to answer it as the user would.
    QPointer<Breakpoint> asked;
    // Grows until the test clears it, so entries from set-up stay in front of those under test.
    QStringList events;
};
