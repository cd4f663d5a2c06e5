#pragma once

#include "debugger/session/actorbase.h"
#include "debugger/variables/variableactor.h"

#include <QList>
#include <QPersistentModelIndex>
#include <QPointer>

class QTimer;
class VariableModel;
class VariableView;

// Sends a debugger variable pane's requests to the back end of the current
// process through the session model and puts the answers into the pane's
// model. Each pane says how it refreshes (refresh()); member fetches, value
// changes, sparklines and types are common to all panes. Silent requests
// (fetches for existing rows, sparklines, types) run beside each other; a
// new refresh cancels all older ones. A child of the pane's view.
class KIVVariableActor : public Actor, public VariableActor
{
    Q_OBJECT

public:
    KIVVariableActor(VariableModel *model, VariableView *view);
    ~KIVVariableActor() override;

    VariableModel *model() const;

    // A pane starts the timer just before it sends its refresh and stops it
    // first thing when the answer arrives: an answer slower than 100 ms
    // clears the stale values while the request still runs (in the turn
    // after the timeout, unless the answer came in that turn).
    void startClearTimer();
    void stopClearTimer();

    void fetchMore(const QModelIndex &index, const QString &expression, int stripDepth) override;
    void setValue(const QString &expression, const QString &value) override;
    void requestSparklines(const QStringList &expressions, const QStringList &values,
                           const QList<int> &tags) override;
    void requestType(const QModelIndex &index, const QString &expression) override;

    // Ends a fetch whose request went without an answer (cancelled by a
    // refresh, or its process went), so that the model still counts every
    // fetch out once; while a refresh request runs, only once that is over.
    void endAbandonedFetch(const QPersistentModelIndex &index);

public slots:
    // Removes the values of the top-level rows; the rows stay.
    virtual void clear();

private slots:
    void endAbandonedFetches();
    void clearWhenDue();

private:
    QPointer<VariableModel> mModel;
    QTimer *mClearTimer;
    bool mClearDue = false;
    QList<QPersistentModelIndex> mAbandonedFetches;
};
