#pragma once

#include "common/utils/compactset.h"
#include "debugger/session/breakpointmonitor.h"

#include <QDialog>
#include <QString>

#include <memory>

class Command;
class QLabel;
class Response;
class SimpleBreakpoint;
class StopResponse;

// Runs the processes in focus to one source line, so that they stand
// synchronised there: a temporary breakpoint on the line for exactly those
// processes, the user's breakpoints out of the way meanwhile, a play, and a
// small non-modal window that waits until every process has arrived (or
// stopped elsewhere) and offers Cancel. Whenever the window closes the
// temporary breakpoint goes and the user's breakpoints come back. The window
// deletes itself when it closes.
class ProcessSync : public QDialog, public BreakpointHitListener
{
    Q_OBJECT

public:
    using ProcessSet = CompactSet<int>;

    // Hidden; nothing is sent until start().
    ProcessSync(QWidget *parent, const QString &file, int line);
    ~ProcessSync() override;

    void setLine(int line);

    void breakpointHit(const CompactSet<int> &ranks, BreakpointMonitor *monitor) override;

    // For the tests and the main window: what the window waits for.
    bool isSyncing() const { return mSyncing; }
    const ProcessSet &targetRanks() const { return mTargetRanks; }
    QString labelText() const;

signals:
    void launchAssistant(QString page);

public slots:
    // True when the synchronisation runs and the window is shown; false when
    // it did not start (nothing was changed).
    bool start();
    void cancel();
    void restoreBreakpoints();
    void breakpointsAdded();
    void breakpointsFailed(const QString &error);
    void checkResponse(const ProcessSet &pset, StopResponse *stop);
    void breakpointAddedResponse(Command *command, Response *response);
    void rejectNoCancel();

private:
    void setupUi();

    bool mSyncing = false;
    QString mFile;
    int mLine;
    int mDisplayedLine;
    QString mGroupName;
    std::unique_ptr<SimpleBreakpoint> mBreakpoint;
    ProcessSet mTargetRanks;
    ProcessSet mStillToStop;
    ProcessSet mStillToArrive;
    BreakpointMonitor *mMonitor = nullptr;
    bool mLineReported = false;
    QLabel *mLabel = nullptr;
};
