/*
 * Builds the viewer window, connects its signals to the actor and decides when the shown slice
 * must be fetched again. A user's Evaluate reads the expression and filter from the window and
 * goes to evaluateExpression(). Process changes and runs keep the current expression and go
 * through refetchAll(), provided that a slice has been populated. The viewer and its expression
 * editor are held by QPointer, since the window can be destroyed before the actor.
 */
#include "debugger/arrays/mdarrayactor.h"

#include "common/protocol/arrayresponse.h"
#include "debugger/arrays/arrayexpressioneditor.h"
#include "debugger/arrays/arrayexpressioneditoractor.h"
#include "debugger/arrays/mdarrayviewer.h"
#include "debugger/session/vprocess.h"

#include "gui-util/mdatable.h"

#include <QScrollBar>
#include <QTimer>
#include <QWidget>

// mTable is initialised from mViewer, so mViewer must stay declared before it in the class.
MDArrayActor::MDArrayActor(QWidget *parent, const QString &expression)
    : Actor(parent)
    , mViewer(new MDArrayViewer(parent, "MDArrayViewer"))
    , mTable(mViewer->getDataTable())
{
    mViewer->setWindowFlags(mViewer->windowFlags() & ~Qt::WindowContextHelpButtonHint);
    mExpressionActor = mViewer->mArrayExpression->getActor();
    mStatistics = mViewer->getStatisticsList();
    mRefreshTimer = new QTimer(this);
    // Each start gives one timeout, so a delayed update does not repeat by itself.
    mRefreshTimer->setSingleShot(true);

    connect(mViewer, &MDArrayViewer::launchAssistant, this, &MDArrayActor::launchAssistant);
    connect(mViewer, &MDArrayViewer::autoUpdateToggled, this, &MDArrayActor::autoUpdateToggled);
    connect(mViewer, &MDArrayViewer::evaluateClicked, this, &MDArrayActor::evaluate);
    connect(mViewer, &MDArrayViewer::cancelClicked, this, &Actor::cancel);
    connect(mViewer, &MDArrayViewer::visualiseData, this, &MDArrayActor::visualiseData);
    // exportData is overloaded; qOverload<>() picks the slot without arguments.
    connect(mViewer, &MDArrayViewer::exportData, this, qOverload<>(&MDArrayActor::exportData));
    connect(mViewer, &MDArrayViewer::statisticsSelected, this, &MDArrayActor::statisticsSelected);
    connect(mViewer, &MDArrayViewer::gotoElement, this, &MDArrayActor::gotoElement);
    connect(mViewer, &MDArrayViewer::gotoElementLogic, this, &MDArrayActor::gotoElementLogic);
    connect(mViewer, &MDArrayViewer::compareAcrossProcesses, this,
            &MDArrayActor::compareAcrossProcesses);
    connect(mViewer, &MDArrayViewer::windowResized, this, &MDArrayActor::updateContentsDelayed);
    connect(this, &Actor::progressChanged, mViewer, &MDArrayViewer::setProgress);
    connect(this, &Actor::busyChanged, mExpressionActor, &ArrayExpressionEditorActor::setBusy);
    connect(mTable, &MDATable::contextMenuRequested, this,
            &MDArrayActor::tableContextMenuRequested);
    connect(mTable, &MDATable::doubleClicked, this, &MDArrayActor::tableDoubleClicked);
    connect(mTable->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            &MDArrayActor::updateContentsDelayed);
    connect(mTable->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &MDArrayActor::updateContentsDelayed);
    connect(mRefreshTimer, &QTimer::timeout, this, &MDArrayActor::updateContentsQuiet);
    connect(this, &MDArrayActor::visualisationData, this, &MDArrayActor::showVisualisationData);

    mExpressionActor->initDimensions(expression);
}

MDArrayActor::~MDArrayActor()
{
    // The parent may already have deleted the window; the pointer is then null and the delete does
    // nothing.
    delete mViewer.data();
}

void MDArrayActor::show()
{
    if (mViewer)
        mViewer->show();
}

bool MDArrayActor::isVisible() const
{
    return mViewer && mViewer->isVisible();
}

void MDArrayActor::evaluate()
{
    if (!mExpressionActor || !mViewer)
        return;
    const ArrayExpression expression = mExpressionActor->getArrayExpression(true);
    // The statistics belong to the previous evaluation, so they are dropped before the new one
    // starts.
    mStatisticsValid = false;
    mFilter = mViewer->isFiltered() ? mViewer->getFilter() : QString();
    evaluateExpression(expression);
}

void MDArrayActor::autoUpdateToggled(bool on)
{
    emit followProcesses(on);
}

void MDArrayActor::refetchAll()
{
    mStatisticsValid = false;
    // Columns are x and rows are y: 10 rows of 4 columns give a region 4 wide and 10 high.
    mDirty = QRegion(0, 0, int(mColumnTotal), int(mRowTotal));
    mTable->clearData();
    // Cancelling comes first because refreshQuietly() asks for nothing while a request is
    // outstanding.
    cancel();
    refreshQuietly();
}

void MDArrayActor::processChanged()
{
    // In distributed mode the slice belongs to the group, so a new current process does not change
    // it.
    if (!mPopulated || !mExpressionActor || mExpressionActor->isDistributedMode())
        return;
    const int rank = VProcess::getCurrentRank();
    mRanks.clear();
    // A negative rank means that there is no current process: mRanks stays empty and the data is
    // marked incomplete.
    if (rank >= 0) {
        mRanks.insertRange(Range<int>(rank, rank + 1));
        mViewer->setDataComplete(true);
    } else {
        mViewer->setDataComplete(false);
    }
    // Reached without a rank too, so that values of the former process do not stay in the table.
    refetchAll();
}

void MDArrayActor::currentProcessPlayed()
{
    if (mPopulated)
        refetchAll();
}

void MDArrayActor::nonCurrentProcessPlayed()
{
    // Other processes contribute values only in distributed mode; a single-process slice is left
    // as it is.
    if (mPopulated && mExpressionActor && mExpressionActor->isDistributedMode())
        refetchAll();
}

void MDArrayActor::sessionTerminating()
{
    if (mViewer)
        mViewer->close();
    // A pending delayed update must not fire while the session goes away.
    mRefreshTimer->stop();
    if (mExpressionActor)
        mExpressionActor->sessionTerminating();
    // Deletion waits for the event loop, so the actor still exists while the current call returns.
    deleteLater();
}

MDArrayViewer *MDArrayActor::viewer() const
{
    // Null once the window has been destroyed.
    return mViewer;
}
