// Evaluating the array expression and fetching the part of the table that
// is on screen.
#include "debugger/arrays/mdarrayactor.h"

#include "common/config/kivconfig.h"
#include "debugger/arrays/mdapopulatetableaction.h"
#include "debugger/arrays/mdarrayviewer.h"
#include "debugger/control/pausequery.h"
#include "debugger/session/vmaster.h"
#include "debugger/session/vprocess.h"
#include "debugger/session/vprocessgroup.h"
#include "debugger/session/vsystem2.h"
#include "gui-util/mdatable.h"

#include <QApplication>
#include <QLayout>
#include <QMessageBox>
#include <QTimer>

namespace {

// The rank of no current process.
constexpr int noProcess = -6;

} // namespace

bool MDArrayActor::checkAndUpdateProcesses(const ArrayExpression &expression)
{
    if (expression.isDistributed()) {
        const quint32 span = quint32(distributedRankSpan(expression));
        VProcessGroup *group = VProcessGroup::getCurrent();
        if (group && span == quint32(group->getSize())) {
            mRanks = group->getMemberRanks();
            return true;
        }
        // Without a current group no product can match.
        QMessageBox::critical(
            mViewer, tr("Invalid Distributed Dimensions"),
            tr("The product of the distributed dimensions does not equal the number of "
               "processes in the current group.\nProduct of distributed dimensions: %1\nSize "
               "of current group (%2): %3\n")
                .arg(span)
                .arg(group ? group->getName() : QString())
                .arg(group ? group->getSize() : 0),
            QMessageBox::Ok);
        return false;
    }
    const int rank = VProcess::getCurrentRank();
    mRanks.clear();
    if (rank == noProcess || rank < 0) {
        QMessageBox::critical(mViewer, tr("No Process Selected"), tr("No process selected."),
                              QMessageBox::Ok);
        return false;
    }
    mRanks.insertRange(Range<int>(rank, rank + 1));
    return true;
}

bool MDArrayActor::evaluateExpression(const ArrayExpression &expression)
{
    mPopulated = false;
    mViewer->setDataComplete(false);
    cancel();
    mTable->clear();
    mFilledDirtyCell = false;

    if (expression.requiresDebuggerEvaluation()) {
        mPendingExpression = std::make_unique<ArrayExpression>(expression);
    } else {
        mPendingExpression.reset();
        if (!takeExpression(expression))
            return false;
    }
    if (!checkAndUpdateProcesses(expression))
        return false;

    PauseQuery pause(mViewer);
    const bool paused = expression.isDistributed() ? pause.pauseGroupAndContinue()
                                                   : pause.pauseProcessAndContinue();
    if (!paused)
        return false;
    const KIVConfig *config = KIVConfig::getInstance();
    if (config && config->getAutoAlignStackFrames()) {
        if (VProcessGroup *group = VProcessGroup::getCurrent())
            group->syncProcs();
    }

    if (mPendingExpression)
        prepareDataTablePendingResponse();
    else
        prepareDataTable();
    // The viewport has its final size only once the layout has run.
    if (QLayout *layout = mViewer->layout())
        layout->activate();
    QCoreApplication::removePostedEvents(mViewer, QEvent::LayoutRequest);
    updateContentsInternal(false);
    return true;
}

void MDArrayActor::prepareDataTablePendingResponse()
{
    mTable->setLeftHeaderLines(0);
    mTable->setTopHeaderLines(0);
    mTable->setSparse(true);
    mTable->setNumRows(0);
    mTable->setNumCols(0);
    mTable->setFocus();
    mDirty = QRegion();
    mVisibleRows.clear();
    mVisibleColumns.clear();
}

void MDArrayActor::updateContents()
{
    updateContentsInternal(false);
}

void MDArrayActor::updateContentsDelayed()
{
    mRefreshTimer->start(200);
}

void MDArrayActor::updateContentsQuiet()
{
    refreshQuietly();
}

void MDArrayActor::refreshQuietly()
{
    if (!isBusy(true) && mPopulated && !mRanks.isEmpty())
        updateContentsInternal(true);
}

void MDArrayActor::updateContentsInternal(bool quiet)
{
    qint64 firstColumn = mTable->columnAt(0);
    qint64 firstRow = mTable->rowAt(0);
    if (firstColumn < 0)
        firstColumn = 0;
    if (firstRow < 0)
        firstRow = 0;
    const QRect viewport = mTable->viewport()->rect();
    qint64 lastColumn = mTable->columnAt(viewport.width());
    qint64 lastRow = mTable->rowAt(viewport.height());
    if (lastColumn < 0 || quint64(lastColumn) >= mColumnTotal)
        lastColumn = qint64(mColumnTotal) - 1;
    if (lastRow < 0 || quint64(lastRow) >= mRowTotal)
        lastRow = qint64(mRowTotal) - 1;
    updateRegion(quint64(firstRow), quint64(firstColumn), quint64(lastRow), quint64(lastColumn),
                 quiet, mPendingExpression != nullptr);
}

void MDArrayActor::updateRegion(uindex_t top, uindex_t left, uindex_t bottom, uindex_t right,
                                bool quiet, bool force)
{
    cancel();
    QList<unsigned long long> minimum;
    QList<unsigned long long> maximum;
    if (!force) {
        // An empty table, or a rectangle reversed by an empty total, asks
        // for nothing.
        if (bottom < top || right < left || mRowTotal == 0 || mColumnTotal == 0)
            return;
        const QRegion wanted =
            mDirty.intersected(QRect(int(left), int(top), int(right - left + 1),
                                     int(bottom - top + 1)));
        if (wanted.isEmpty())
            return;
        const QRect box = wanted.boundingRect();
        top = quint64(box.top());
        left = quint64(box.left());
        bottom = quint64(box.bottom());
        right = quint64(box.right());
        const QRect dirty = mDirty.boundingRect();
        minimum = {quint64(dirty.top()), quint64(dirty.left())};
        maximum = {quint64(dirty.bottom()), quint64(dirty.right())};
    }
    const QList<unsigned long long> origin{top, left};
    const QList<unsigned long long> extents{bottom - top + 1, right - left + 1};
    const bool filtered = !mFilter.isEmpty();
    Action *action = filtered ? static_cast<Action *>(new MDAMergedPopulateTableAction(this, quiet))
                              : static_cast<Action *>(new MDAPopulateTableAction(this, quiet));
    mFilledDirtyCell = false;
    const ArrayExpression &expression = mPendingExpression ? *mPendingExpression
                                                           : mCurrentExpression;
    VMaster::evaluateArrayExpression(mRanks, mFilter, expression, minimum, maximum, origin,
                                     extents, !quiet, true, false, false, false, false, filtered,
                                     action);
}

void MDArrayActor::unregisterAction(ActorAction *action)
{
    Actor::unregisterAction(action);
    // A finished request leads to the next only when it brought cells that
    // were missing: an answer that fills nothing would ask again forever.
    if (action->wasSentToBackend() && mViewer && VSystem2::getVSystem2() && mFilledDirtyCell) {
        mFilledDirtyCell = false;
        QTimer::singleShot(0, this, &MDArrayActor::refreshQuietly);
    }
}
