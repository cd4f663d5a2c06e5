/*
 * Reduces the focus to a set of ranks and passes on the source rows whose processes share at least
 * one rank with it. A change of focus arrives in morphToFocus, and the rows are filtered again
 * when the set differs from the last one.
 */
#include "debugger/logbook/ui/tracepointprocessfilter.h"

#include "debugger/logbook/ui/tracepointlogmodel.h"
#include "debugger/session/vprocess.h"
#include "debugger/session/vprocessgroup.h"

TracepointProcessFilter::TracepointProcessFilter(QObject *parent, TracepointLogModel *model)
    : QSortFilterProxyModel(parent)
    , mModel(model)
{
    setSourceModel(model);
    init();
}

void TracepointProcessFilter::updateProcessFilter()
{
    const VProcessGroup *group = VProcessGroup::getCurrent();
    if (!group)
        return;
    const FocusMode focus = getFocusMode();
    const CompactSet<int> wanted = focus == FocusProcess || focus == FocusThread
        ? CompactSet<int>(VProcess::getCurrentRank())
        : group->getMemberRanks();
    if (wanted == mWanted)
        return;
    mWanted = wanted;
    // With all ranks wanted, filterAcceptsRow skips the intersection, so even a row with no ranks
    // shows.
    mShowAll = wanted == VProcess::getAllRanks();
    invalidateFilter();
}

bool TracepointProcessFilter::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    return mShowAll || (mModel && mWanted.intersects(mModel->procsForRow(sourceRow)));
}

void TracepointProcessFilter::morphToFocus(FocusMode)
{
    updateProcessFilter();
}
