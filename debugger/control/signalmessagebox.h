#pragma once

#include "common/protocol/typesafeindex.h"
#include "common/utils/compactset.h"
#include "debugger/logbook/logstop.h"

#include <QMessageBox>

class QPushButton;
class VProcess;

// The "Program Stopped" box: why some ranks stopped, with Continue (which
// resumes them) and Pause (which leaves them stopped). It does not block:
// the caller goes on at once and the box deletes itself when closed.
class SignalMessageBox : public QMessageBox
{
    Q_OBJECT
public:
    SignalMessageBox(QWidget *parent, const char *name);

    // Records the stop of the ranks in the logbook and, when somebody is at
    // the window, shows it in a box over the parent. A run without a user
    // only records it, so that nothing waits for an answer.
    static void signal(QWidget *parent, const CompactSet<int> &ranks,
                       TypesafeIndex<ThreadUniqueIdTag> thread, const QString &message,
                       LogStop::StopReason reason, bool memoryErrorForm);
    // The same for a stop the caller made (a memory error with its reason).
    // Outside group focus the stop names the thread that stopped. A memory
    // error tells a run without a user to end its session at its next
    // progress step.
    static void signal(QWidget *parent, const LogStop &stop,
                       TypesafeIndex<ThreadUniqueIdTag> thread, bool memoryErrorForm);

    // New thread data for the process: every open box whose ranks include
    // the process's rank rebuilds its text.
    static void threadsUpdated(VProcess *process);
    // The text of the most recently made box still open; empty when none is.
    static QString topText();

    void setStop(const LogStop &stop);
    const LogStop &stop() const { return mStop; }
    CompactSet<int> processes() const { return mStop.ranks(); }
    void updateText();
    void updateType();

public slots:
    virtual void continueClicked();

private:
    LogStop mStop;
    QPushButton *mContinue = nullptr;
    QPushButton *mPause = nullptr;
};
