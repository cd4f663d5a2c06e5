#pragma once

#include "debugger/session/morphable.h"

#include <QObject>
#include <QPointer>

class EvaluateController;
class KIVVariableUi;
class VariableController;
class VariableModel;

// The debugger's side of a variable pane's controller: it holds the
// tool-independent peer, keeps the model's member order on the setting "sort
// members alphabetically" and asks for the sparklines again when the focus
// changes, so that they follow the new focus.
class KIVVariableController : public QObject, public Morphable
{
    Q_OBJECT

public:
    // Makes a plain VariableController peer, a child of this controller.
    KIVVariableController(VariableModel *model, QObject *parent);
    // Takes a peer that a pane made itself.
    KIVVariableController(VariableController *peer, VariableModel *model, QObject *parent);

    VariableController *peer() const;
    // The Evaluate pane's peer; null for the other panes.
    EvaluateController *evaluatePeer() const;
    KIVVariableUi *ui() const;
    // Also hands the UI's VariableUi interface to the peer.
    void setUi(KIVVariableUi *ui);

public slots:
    void sortMembersAlphabeticallyChanged();

protected:
    void morphToFocus(FocusMode mode) override;

private:
    void setUp();

    QPointer<VariableController> mPeer;
    QPointer<VariableModel> mModel;
    QPointer<KIVVariableUi> mUi;
};
