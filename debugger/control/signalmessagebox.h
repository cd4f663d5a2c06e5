#pragma once

#include "common/protocol/typesafeindex.h"
#include "common/utils/compactset.h"
#include "debugger/logbook/logstop.h"

#include <QList>
#include <QMap>
#include <QMessageBox>

class QAbstractButton;
class QBoxLayout;
class QCloseEvent;
class QCheckBox;
class QLabel;
class QPushButton;
class QSpacerItem;
class VProcess;

// The "Program Stopped" box: why some ranks stopped, with Continue (which
// resumes them), Pause (which leaves them stopped) and, while several boxes
// are queued, Pause All (which drops the others). It does not block: the
// caller goes on at once and the box deletes itself when closed.
//
// Stops of one kind and message merge into the box open for them; boxes of
// different stops queue, one shown at a time, each with its place in the
// queue ("2/3"). The main window's session end deletes the boxes.
class SignalMessageBox : public QMessageBox
{
    Q_OBJECT
public:
    SignalMessageBox(QWidget *parent, const char *name);
    ~SignalMessageBox() override;

    // Records the stop of the ranks in the logbook and, when somebody is at
    // the window, shows it in a box over the parent. A run without a user
    // only records it, so that nothing waits for an answer.
    static void signal(QWidget *parent, const CompactSet<int> &ranks,
                       TypesafeIndex<ThreadUniqueIdTag> thread, const QString &message,
                       LogStop::StopReason reason, bool memoryErrorForm);
    // The same for the one rank of a process, naming no thread.
    static void signal(QWidget *parent, VProcess *process, const QString &message,
                       LogStop::StopReason reason);
    // The same for a stop the caller made (a memory error with its reason).
    // Outside group focus the stop names the thread that stopped. A memory
    // error tells a run without a user to end its session at its next
    // progress step.
    static void signal(QWidget *parent, const LogStop &stop,
                       TypesafeIndex<ThreadUniqueIdTag> thread, bool memoryErrorForm);
    // Shows a stop already logged: nothing for the reasons that never show
    // or are switched off, else merged into the open box of its key or
    // queued in a box of its own.
    static void showStop(QWidget *parent, const LogStop &stop, bool memoryErrorForm);

    // New thread data for the process: every open box whose ranks include
    // the process's rank rebuilds its text, and the offline logs are told.
    static void threadsUpdated(VProcess *process);
    // The text of the most recently made box still open; empty when none is.
    static QString topText();
    // Adds the ranks to the first open box of the reason.
    static void addRankSet(const CompactSet<int> &ranks, LogStop::StopReason reason);
    // The open boxes, oldest first.
    static QList<SignalMessageBox *> openBoxes() { return mDialogStack; }
    void setStop(const LogStop &stop);
    const LogStop &stop() const { return mStop; }
    CompactSet<int> processes() const { return mStop.ranks(); }
    void updateText();
    void updateType();
    void updateFromModel();
    void setIndex(int index) { mIndex = index; }
    void setTotal(int total);
    // "2/3"; empty until a second box queues.
    QString positionText() const;

public slots:
    virtual void continueClicked();
    virtual void showCheckBoxToggled(bool checked);
    void pauseAllClicked();

protected:
    // A queued box closed before its turn leaves the queue too.
    void closeEvent(QCloseEvent *event) override;

private:
    // Joins a later stop of the box's key (LogStop::key()): its ranks at
    // once, its text from the event loop.
    void mergeStop(const LogStop &other);
    // A burst of merged stops rebuilds the text once, a little later.
    void scheduleUpdate();
    // Shows the oldest queued box while none is on show.
    static void showNextQueued();

    static QMap<QString, SignalMessageBox *> mDialogs;
    static QList<SignalMessageBox *> mDialogStack;
    static int mDialogCount;

protected:
    QPushButton *mContinue = nullptr;
    QPushButton *mPause = nullptr;
    QPushButton *mPauseAll = nullptr;

private:
    // The merged stop; its ranks grow in place, so that many merges cost
    // no copy of the set each.
    LogStop mStop;
    QString mKey;
    QLabel *mPositionLabel = nullptr;
    QSpacerItem *mSpacer = nullptr;
    QBoxLayout *mButtonRow = nullptr;
    QCheckBox *mShowAgain = nullptr;
    bool mPositionShown = false;
    bool mUpdatePending = false;
    int mIndex = 0;
};

// The form of a memory-debugging error: a check box that, when ticked,
// opens the suppression dialog for the box's rank as the box closes; the
// box closes only when the suppression is accepted.
class MemoryErrorMessageBox : public SignalMessageBox
{
    Q_OBJECT
public:
    explicit MemoryErrorMessageBox(QWidget *parent);

    void done(int result) override;
    // The rank the suppression dialog shows: the current one when it is in
    // the box, else the box's lowest.
    int suppressionRank() const;

private:
    // A button's click closes the box only once the suppression, when
    // asked for, was accepted.
    void buttonPressed(QAbstractButton *button);
    // True when the box may close: no suppression asked for, or accepted.
    bool askSuppression();

    QCheckBox *mSuppressCheckBox = nullptr;
    bool mClosing = false;
};
