#pragma once

#include "common/utils/compactset.h"
#include "debugger/session/morphable.h"

#include <QSortFilterProxyModel>

class TracepointLogModel;

// Keeps the tracepoint hits of the processes in focus: the current process
// in process or thread focus, the current group's members in group focus.
// Every hit shows while the focus takes in every rank of the session.
class TracepointProcessFilter : public QSortFilterProxyModel, public Morphable
{
    Q_OBJECT

public:
    // The model is also the source model; not owned.
    TracepointProcessFilter(QObject *parent, TracepointLogModel *model);

    // The ranks whose hits are kept; empty until the first focus is taken.
    CompactSet<int> wantedRanks() const { return mWanted; }

public slots:
    // Takes the focus anew; without a current group nothing changes, and
    // a focus on the same ranks does not filter again.
    void updateProcessFilter();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    void morphToFocus(FocusMode) override;

private:
    TracepointLogModel *mModel;
    CompactSet<int> mWanted;
    bool mShowAll = true;
};
