#pragma once

#include "debugger/logbook/logdata.h"
#include "debugger/session/morphable.h"

#include <QObject>
#include <QMap>
#include <QPointer>
#include <QTimer>
#include <QVariant>

class EvaluateController;
class KIVVariableUi;
class VariableController;
class VariableModel;

// The debugger's side of a variable pane's controller: it holds the
// tool-independent peer, keeps the model's member order on the setting "sort
// members alphabetically", writes the pane's values to the logbook once per
// burst of model changes (when it has a log mode) and asks for the
// sparklines again when the focus changes, so that they follow the new
// focus.
class KIVVariableController : public QObject, public Morphable
{
    Q_OBJECT

public:
    // Makes a plain VariableController peer, a child of this controller.
    KIVVariableController(VariableModel *model, QObject *parent);
    // Takes a peer that a pane made itself.
    KIVVariableController(VariableController *peer, VariableModel *model, QObject *parent);
    // No peer and no UI: for a pane that sets itself up (setPeer).
    explicit KIVVariableController(QObject *parent);

    VariableController *peer() const;
    // The Evaluate pane's peer; null for the other panes.
    EvaluateController *evaluatePeer() const;
    KIVVariableUi *ui() const;
    // Also hands the UI's VariableUi interface to the peer.
    void setUi(KIVVariableUi *ui);

    // The kind of logbook entry the pane writes; Unknown writes none.
    void setLogMode(LogData::Type mode) { mLogMode = mode; }
    LogData::Type logMode() const { return mLogMode; }
    static constexpr int logStepRows = 10000;

    // Marks an entry as queued (or not), as a model change does.
    void setLogBookUpdate(bool pending) { mLogBookUpdatePending = pending; }

public slots:
    // Queues one logbook entry for a burst of changes.
    void modelChanged();
    // The pane's top-level values as one logbook entry; a pane of more than
    // logStepRows rows is read in steps of that many, one per later turn of
    // the event loop, and logged in the turn after the last unless the model
    // changed.
    virtual void logModel();
    void sortMembersAlphabeticallyChanged();

protected:
    void morphToFocus(FocusMode mode) override;
    // For a controller made without a peer: takes the peer and its model and
    // sets up as the other constructors do.
    void setPeer(VariableController *peer, VariableModel *model);
    // What the next logbook entry holds, the top-level values by name;
    // nothing when the pane logs nothing now. Ends the pending update.
    QMap<QString, QVariant> valuesToLog();

private:
    void setUp();
    // Whether the pane logs now; ends the pending update.
    bool logsNow();
    void logStep();

    QPointer<VariableController> mPeer;
    QPointer<VariableModel> mModel;
    QPointer<KIVVariableUi> mUi;
    LogData::Type mLogMode = LogData::Unknown;
    bool mLogBookUpdatePending = false;
    // The entry of a large pane being read: the next row, -1 while none is.
    QMap<QString, QVariant> mLogValues;
    int mLogNextRow = -1;
    QTimer mLogStepTimer;
};
