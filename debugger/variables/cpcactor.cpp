/*
 * Compares an expression across the ranks of the current group, or across the threads of one
 * process, and turns the merged answers into table rows. update() sends one request for everything
 * or, for many ranks, first a sample whose values cut the result into pages fetched on demand.
 * Operations that need every value pass through fetchAllFirst(), which fetches the full result and
 * has them called again by name. mGeneration grows when a result is replaced; answers, rank
 * mappings and exports still being built under an older number are dropped.
 */
#include "cpcactor.h"

#include "common/config/kivconfig.h"
#include "common/startup/zorvanetool.h"
#include "common/streams/kivtimer.h"
#include "debugger/control/pausequery.h"
#include "debugger/logbook/offlinesupport.h"
#include "debugger/responses/stackresponse.h"
#include "debugger/responses/threadresponse.h"
#include "debugger/responses/threadsresponse.h"
#include "debugger/session/commandnames.h"
#include "debugger/session/idlewatcher.h"
#include "debugger/session/vmaster.h"
#include "debugger/session/vprocess.h"
#include "debugger/session/vprocessgroup.h"
#include "debugger/session/vsystem2.h"
#include "debugger/values/value.h"
#include "debugger/values/variable.h"
#include "debugger/values/variablesresponse.h"
#include "debugger/variables/cpcitemmodel.h"
#include "debugger/variables/kivcpcwidget.h"

#include "common/protocol/command.h"
#include "common/utils/threadhandoff.h"

#include <QAction>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QMessageBox>
#include <QRunnable>
#include <QSaveFile>
#include <QTableView>
#include <QThreadPool>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace {

// One request of the actor; the answers of all ranks merge into its
// template, which is read once every asked rank has answered. Answers of
// a request the actor has since replaced by a newer result are not used.
class CPCAction : public ActorAction
{
public:
    // The generation is read here, so a caller must raise mGeneration before making the action.
    // The other way round, the action would throw away its own answers.
    CPCAction(CPCActor *actor, int page, bool silent)
        : ActorAction(actor, silent)
        , mActor(actor)
        , mPage(page)
        , mGeneration(actor->generation())
    {
        setTemplateResponse(new VariablesResponse);
    }

    void execute(Command *command, Response *response) override
    {
        ActorAction::execute(command, response);
        // Each answer passes through here, but only once the set is complete does the merged
        // result go on. The actor may be gone by then, which the guarded pointer shows.
        auto *merged = dynamic_cast<VariablesResponse *>(mergedResponse());
        if (!mActor || !merged || !completed() || wasCancelled()
            || mActor->generation() != mGeneration)
            return;
        merged->setTag(response->getTag());
        const QString name = command ? command->getName() : response->getCommandName();
        // Sampled values become page boundaries; other results become the rows of mPage. Answers
        // to the bucket command are merged and go no further.
        if (name == CMD_SAMPLE_EXPRESSION)
            mActor->sampleResult(merged);
        else if (name != CMD_FILL_CPC_BUCKETS)
            mActor->evaluateResult(merged, mPage);
    }

private:
    QPointer<CPCActor> mActor;
    int mPage;
    quint64 mGeneration;
};

// The answers of the threads of one process, one command per thread: the
// answers come in the order the commands went, and each value is labelled
// with the thread that gave it, once by display id and once by model id.
class CTCAction : public ActorAction
{
public:
    explicit CTCAction(CPCActor *actor)
        : ActorAction(actor, false)
        , mActor(actor)
        , mDisplayMerged(new VariablesResponse)
        , mModelMerged(new VariablesResponse)
        , mGeneration(actor->generation())
    {
    }

    void addThread(TypesafeIndex<ThreadDisplayIdTag> display, TypesafeIndex<ThreadModelIdTag> model)
    {
        // Both lists grow and shrink together, so their first entries belong to the same thread.
        // They must be filled before the first answer is handled, because an empty list is taken
        // to mean that the last thread has answered.
        mPendingDisplayIds.append(display.value());
        mPendingModelIds.append(model.value());
    }
    bool isEmpty() const { return mPendingModelIds.isEmpty(); }

    void execute(Command *command, Response *response) override
    {
        ActorAction::execute(command, response);
        auto *answer = dynamic_cast<VariablesResponse *>(response);
        // An answer beyond the threads asked has no thread to label it with.
        if (!answer || mPendingModelIds.isEmpty())
            return;
        // One answer is labelled and merged twice. The second labelling replaces the thread sets
        // on its values, so the merge by display id has to come before it.
        labelValues(*answer, CompactSet<int>(mPendingDisplayIds.takeFirst()));
        mDisplayMerged->merge(nullptr, answer);
        labelValues(*answer, CompactSet<int>(mPendingModelIds.takeFirst()));
        mModelMerged->merge(nullptr, answer);
        mDisplayMerged->setTag(answer->getTag());
        mModelMerged->setTag(answer->getTag());
        if (mPendingModelIds.isEmpty() && mActor && !wasCancelled()
            && mActor->generation() == mGeneration)
            mActor->evaluateResult(mDisplayMerged.data(), mModelMerged.data(), 0);
    }

private:
    // Aggregates carry their members in nested responses, and the recursion gives every level the
    // label of the same thread.
    static void labelValues(VariablesResponse &answer, const CompactSet<int> &threads)
    {
        for (const auto &variable : answer.getVariables()) {
            const auto label = [&threads](Value *value) {
                value->setThreads(threads);
                if (VariablesResponse *nested = value->nested())
                    labelValues(*nested, threads);
            };
            for (const auto &scalar : variable->scalarValues())
                label(scalar.second.get());
            for (const auto &aggregate : variable->aggregateValues())
                label(aggregate.get());
        }
    }

    QPointer<CPCActor> mActor;
    QExplicitlySharedDataPointer<VariablesResponse> mDisplayMerged;
    QExplicitlySharedDataPointer<VariablesResponse> mModelMerged;
    QList<int> mPendingDisplayIds;
    QList<int> mPendingModelIds;
    quint64 mGeneration;
};

// The last location kind a result is split by.
constexpr int LastListedLocation = PointerLocation::GpuHeap;

// Scalars come first, then aggregates. The pointers still belong to the variable, so the list must
// not be used after the variable is gone.
QList<Value *> valuesOf(const Variable &variable)
{
    QList<Value *> values;
    for (const auto &scalar : variable.scalarValues())
        values.append(scalar.second.get());
    for (const auto &aggregate : variable.aggregateValues())
        values.append(aggregate.get());
    return values;
}

bool hasPointerLocations(const QList<Value *> &values)
{
    return std::any_of(values.cbegin(), values.cend(),
                       [](const Value *value) { return value->hasPointerLocations(); });
}

// With pointer locations, a value gets one row for each kind of memory it points to. If ranks 0-1
// hold a value as a heap pointer and rank 2 holds the same value as a stack pointer, the result is
// two rows, 0-1 and 2. Without locations each value is one row with its ranks or threads.
QList<CPCVariableData> constructData(const QList<Value *> &values, bool located, int mode)
{
    QList<CPCVariableData> rows;
    if (located) {
        // The outer loop runs over the kinds, so rows are grouped by kind and then keep the order
        // of the values. The plain number is cast to the enumeration: kinds numbered above
        // LastListedLocation get no row.
        for (int kind = 0; kind <= LastListedLocation; ++kind) {
            for (Value *value : values) {
                const CompactSet<int> ranks
                    = value->ranksAtPointerLocation(PointerLocation::Enum(kind));
                if (!ranks.isEmpty())
                    rows.append(
                        CPCVariableData(value->text(), ranks, PointerLocation::Enum(kind)));
            }
        }
        return rows;
    }
    rows.reserve(values.size());
    for (const Value *value : values)
        rows.append(CPCVariableData(value->text(),
                                    mode == CPCMode::AcrossThreads ? value->threads()
                                                                   : value->ranks()));
    return rows;
}

QString alreadyUsingMessage()
{
    const ZorvaneTool *tool = ZorvaneTool::currentTool();
    return CPCActor::tr("%1 is already using the values below to label each process.")
        .arg(tool ? tool->getFriendlyName() : QString());
}

// A CSV field: quoted, with inner quotes doubled.
QString csvField(const QString &text)
{
    // The text a"b becomes "a""b". Quoting each field also keeps commas and line breaks inside a
    // value from splitting it.
    QString field = text;
    field.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + field + QLatin1Char('"');
}

bool inCategory(int category, PointerLocation::Enum location)
{
    switch (category) {
    case CPCActor::DanglingPointer:
        return PointerLocation::isDanglingPointer(location);
    case CPCActor::HeapAllocation:
        return PointerLocation::isHeapAllocation(location);
    case CPCActor::StackPointer:
        return location == PointerLocation::Stack;
    case CPCActor::NullPointer:
        return location == PointerLocation::NullPointer;
    case CPCActor::InvalidPointer:
        return location == PointerLocation::Invalid;
    // This is a range test, so it depends on the order of the enumeration: a section kind declared
    // outside the span from TextSection to OtherSection would not be counted.
    case CPCActor::SectionPointer:
        return location >= PointerLocation::TextSection
            && location <= PointerLocation::OtherSection;
    case CPCActor::NotPointer:
        return location == PointerLocation::NotPointer;
    case CPCActor::FreedHeap:
        return location == PointerLocation::FreedHeap;
    // An unknown category matches no row, so pointerLocationProcessSet() ends up with an empty set
    // for it.
    default:
        return false;
    }
}

} // namespace

// The window may go before the actor, since a parent widget deletes its children. mViewer then
// turns null and has to be tested before use, above all in slots that run later.
CPCActor::CPCActor(QWidget *parent, const char *name)
    : Actor(parent)
    , mViewer(new KIVCPCWidget(parent))
    , mProxyModel(new CPCSortFilterProxyModel(this))
    , mItemModel(new CPCItemModel(this))
{
    setObjectName(QLatin1String(name));
    // Queued: a page is fetched from the event loop, never inside the
    // model's own data(), whose answer could reset the model under the view.
    connect(mItemModel, &CPCItemModel::requestPage, this,
            [this](int page) { fetchPage(page, true); }, Qt::QueuedConnection);
    mProxyModel->setSourceModel(mItemModel);
    mViewer->setItemModel(mProxyModel);
    setSimultaneousSilentActionsAllowed(true);
    mViewer->setCompareAcrossProcs();
    connect(mViewer, &KIVCPCWidget::doComparison, this, &CPCActor::update);
    connect(mViewer, &KIVCPCWidget::cancelled, this, &CPCActor::cancel);
    connect(mViewer, &KIVCPCWidget::closed, this, &CPCActor::cancel);
    connect(mViewer, &KIVCPCWidget::assignNewRanks, this,
            qOverload<>(&CPCActor::assignNewRanks));
    connect(mViewer, &KIVCPCWidget::createCPCGroups, this, &CPCActor::createCPCGroups);
    connect(mViewer, &KIVCPCWidget::compareRightButton, this, &CPCActor::compareRightButton);
    connect(mViewer, &KIVCPCWidget::exportRequested, this,
            qOverload<QString>(&CPCActor::exportData));
    // With an interval of zero and a single shot, each slice of an export gets its own turn of the
    // event loop, and painting and input can happen in between. exportSlice() starts the timer
    // again while rows remain.
    mExportTimer = new QTimer(this);
    mExportTimer->setSingleShot(true);
    mExportTimer->setInterval(0);
    connect(mExportTimer, &QTimer::timeout, this, &CPCActor::exportSlice);
    // Rows that change under an export would mix two results in one file.
    const auto resultChanged = [this] {
        // The row is -1 while no export is being built, so ordinary resets of the model do not
        // report a failed export.
        if (mExportRow >= 0)
            dropExport();
    };
    connect(mItemModel, &QAbstractItemModel::modelAboutToBeReset, this, resultChanged);
    connect(mItemModel, &QAbstractItemModel::layoutAboutToBeChanged, this, resultChanged);
    connect(mViewer, &KIVCPCWidget::launchAssistant, this, &CPCActor::launchAssistant);
    connect(this, &Actor::progressChanged, mViewer, &KIVCPCWidget::setProgress);
    connect(this, &Actor::busyChanged, mViewer, [this](bool busy) {
        if (mViewer)
            mViewer->setBusy(busy);
    });
    if (KIVConfig *config = KIVConfig::getInstance())
        connect(config, &KIVConfig::changed, mItemModel, &CPCItemModel::configChanged);

    mContextMenu = new QMenu(mViewer);
    mContextMenu->setObjectName(QStringLiteral("contextMenu"));
    mCreateGroupAction = mContextMenu->addAction(tr("Create Group"));
    mCreateGroupAction->setObjectName(QStringLiteral("createGroupAction"));
    connect(mCreateGroupAction, &QAction::triggered, this, qOverload<>(&CPCActor::createCPCGroup));
}

CPCActor::~CPCActor()
{
    // A window without a parent widget has no one else to go with.
    if (mViewer && !mViewer->parent())
        delete mViewer.data();
}

bool CPCActor::isVisible() const
{
    return mViewer && mViewer->isVisible();
}

KIVCPCWidget *CPCActor::viewer() const
{
    return mViewer.data();
}

void CPCActor::setExpressionText(const QString &text)
{
    if (mViewer)
        mViewer->setExpressionText(text);
}

void CPCActor::startComparison()
{
    if (mViewer)
        mViewer->compareClicked();
}

void CPCActor::ranksChanged()
{
    // A hidden window is not compared again behind the user's back.
    if (isVisible())
        mViewer->compareClicked();
}

void CPCActor::setProgress(int progress)
{
    if (mViewer)
        mViewer->setProgress(progress);
}

void CPCActor::displayStatistics(StatisticsResponse *statistics)
{
    if (mViewer && statistics)
        mViewer->setStatistics(statistics);
}

QList<CPCVariableData> CPCActor::getVariableDataList() const
{
    return mItemModel->getVariableDataList();
}

void CPCActor::cancel()
{
    Actor::cancel();
    // A waiting operation goes with the fetch it waits for. Left in place, it would be started by
    // the result of the next, unrelated comparison.
    mPendingMethod.clear();
    if (!mViewer)
        return;
    mViewer->setProgress(0.0);
    mViewer->comparisonDone();
    // Interaction the session turned off stays off.
    if (mViewer->isInteractionEnabled())
        mViewer->enableInteraction();
}

void CPCActor::compareAcrossProcs()
{
    // Choosing the mode already in use keeps the present result.
    if (mMode == CPCMode::AcrossProcesses)
        return;
    mMode = CPCMode::AcrossProcesses;
    // Answers of the old mode still on their way carry the former number, so they cannot fill the
    // table cleared below.
    ++mGeneration;
    if (mViewer) {
        mViewer->setCompareAcrossProcs();
        mViewer->clear();
    }
    // One row is the estimate until a sample gives a better one; fetchAll() hands it to the model
    // as the page size.
    mEstimatedRowCount = 1;
    mItemModel->clear();
    mItemModel->setMode(mMode);
}

void CPCActor::compareAcrossThreads()
{
    if (mMode == CPCMode::AcrossThreads)
        return;
    mMode = CPCMode::AcrossThreads;
    ++mGeneration;
    if (mViewer) {
        mViewer->setCompareAcrossThreads();
        mViewer->clear();
    }
    mEstimatedRowCount = 1;
    mItemModel->clear();
    mItemModel->setMode(mMode);
}

void CPCActor::updateProcessInfo()
{
    if (isVisible())
        mViewer->updateProcessInfo();
}

void CPCActor::show()
{
    if (!mViewer)
        return;
    mViewer->updateProcessInfo();
    mViewer->show();
    mViewer->raise();
}

void CPCActor::hide()
{
    cancel();
    if (mViewer)
        mViewer->hide();
}

void CPCActor::update(QString expression)
{
    cancel();
    KIVTimer::masterTimer.eventStart("compare");
    // All that belongs to the last result is dropped before the checks that can end early. A
    // comparison that cannot start therefore leaves an empty table, not old rows under a new
    // expression.
    ++mGeneration;
    mEstimatedRowCount = 1;
    mSampleBoundaries.clear();
    mItemModel->clear();
    if (!mViewer)
        return;
    mViewer->clear();
    // The cancel above showed the old result as done: nothing is made of a
    // result while the next one is on its way.
    mViewer->useAsRankAction()->setEnabled(false);
    mViewer->createGroupsAction()->setEnabled(false);
    mViewer->exportAction()->setEnabled(false);
    VProcessGroup *group = VProcessGroup::getCurrent();
    if (!group || !VProcess::getCurrent() || group->getSize() == 0) {
        mViewer->comparisonDone();
        return;
    }
    // Expression, figures and filter are kept as they are now, because sendPage() repeats them for
    // each later page. Reading the window again then could mix pages of two different questions.
    // Zero figures stand for no rounding.
    mExpression = expression;
    mSignificantFigures = mViewer->isRounded() ? mViewer->getSignificantFigures() : 0;
    mFilter = mViewer->getFilter();
    KIVConfig *config = KIVConfig::getInstance();
    // Threads are handled before the group is paused or aligned: compareThreads() names the frame
    // to align to in each request instead.
    if (mMode == CPCMode::AcrossThreads) {
        compareThreads(group->getCurrentVProcess());
        return;
    }
    if (config && config->getAutoAlignStackFrames()) {
        // The group has to be paused before its processes are synchronised. When the pause is not
        // granted, the comparison ends here and nothing is sent.
        if (!PauseQuery(mViewer).pauseGroupAndContinue(group)) {
            mViewer->comparisonDone();
            return;
        }
        group->syncProcs();
    }
    mRanks = group->getMemberRanks();
    const qint64 count = mRanks.storedSize();
    if (count >= samplingThreshold) {
        // The sample takes about one rank in the square root of the count, and never more than one
        // in ten. A count of 10000 gives a divisor of 100 and a fraction of 0.01; a count of 64
        // would give 10, not 8.
        mSampleDivisor = std::max(10, int(std::sqrt(double(count))));
        // A sample has no page of its own, hence -1: its answer goes to sampleResult(), which sets
        // up the pages.
        VMaster::sampleExpression(mRanks, mExpression, mFilter, 1.0 / mSampleDivisor,
                                  new CPCAction(this, -1, false));
        return;
    }
    // Below the threshold the whole result comes in a single request and is stored as page 0.
    const bool full = config && config->isMemoryDebuggingActive();
    VMaster::getExpressionForCPC(mRanks, mExpression, mFilter, mSignificantFigures, full,
                                 new CPCAction(this, 0, false));
}

void CPCActor::compareThreads(VProcess *process)
{
    ThreadsResponse *threads = process ? process->peekThreads() : nullptr;
    if (!threads || !process->getVMaster()) {
        mViewer->comparisonDone();
        return;
    }
    // Stays empty, and so asks for no alignment, when the option is off, the active thread has no
    // stack, or its current frame has no function name.
    QString syncFrame;
    KIVConfig *config = KIVConfig::getInstance();
    const ThreadResponse *active = threads->getActiveThread();
    const StackResponse *stack = active ? active->getStack() : nullptr;
    if (config && config->getAutoAlignStackFrames() && stack) {
        // The current frame is the innermost of the frames down to it.
        const QList<Position> frames = stack->listToCurrentFrame();
        const QString function = frames.isEmpty() ? QString() : frames.last().function;
        // An address is no frame another thread could be aligned to.
        if (!function.isEmpty() && !function.startsWith(QLatin1String("0x")))
            syncFrame = function;
    }
    mThreadCount = 0;
    // One page of every value: nothing is fetched again.
    mItemModel->setFull(true);
    auto *action = new CTCAction(this);
    const ThreadIndex current = process->getCurrentThread();
    for (ThreadIndex index = ThreadIndex::ZERO; index.value() < threads->getNumThreads(); ++index) {
        // Threads that are not visible are neither asked nor counted, so mThreadCount can be lower
        // than the number of threads the process has.
        if (!process->isThreadVisible(index))
            continue;
        // The process is switched to the thread before the request goes out, and the thread is
        // noted before its answer can come. The thread that was current is put back after the
        // loop, so nothing in the loop may return early.
        process->setThread(index);
        action->addThread(process->getThreadDisplayId(index), process->getThreadModelId(index));
        process->getVMaster()->getExpressionForCPC(mExpression, syncFrame, mFilter,
                                                   mSignificantFigures, action);
        ++mThreadCount;
    }
    process->setThread(current);
    if (action->isEmpty()) {
        // No thread was asked: nothing will answer.
        delete action;
        mViewer->comparisonDone();
    }
}

// Both responses hold the same answers, labelled by display id and by model id. The second only
// fills the extra model column here; the first then takes the normal path for a page.
void CPCActor::evaluateResult(VariablesResponse *display, VariablesResponse *model, int page)
{
    const Variable *variable = model && !model->getVariables().empty()
        ? model->getVariables().front().get()
        : nullptr;
    if (variable && mViewer) {
        const QList<Value *> values = valuesOf(*variable);
        const bool located = hasPointerLocations(values);
        const bool withModelIds
            = std::any_of(values.cbegin(), values.cend(), [](const Value *value) {
                  const CompactSet<int> &threads = value->threads();
                  if (threads.isEmpty())
                      return false;
                  // The end of a range lies one past its last id, so the last range gives the
                  // largest one. A set holding only -1 ends at 0 and yields -1, which does not
                  // count as an id; a set 0-3 ends at 4 and yields 3.
                  const auto last = --threads.end();
                  return (*last).end - 1 >= 0;
              });
        QTableView *table = mViewer->tableView();
        table->setColumnHidden(0, !located);
        // The model may have no fourth column, so the count is checked before the column is shown
        // or hidden.
        if (mItemModel->columnCount() > 3)
            table->setColumnHidden(3, !withModelIds);
        mItemModel->setThreadModelColumn(page,
                                         constructData(values, located, CPCMode::AcrossThreads));
    }
    // The page result ends the comparison and tells the listeners once.
    evaluateResult(display, page);
}

void CPCActor::evaluateResult(VariablesResponse *merged, int page)
{
    Variable *variable = merged && !merged->getVariables().empty()
        ? merged->getVariables().front().get()
        : nullptr;
    evaluateResult(variable, page);
}

void CPCActor::evaluateResult(Variable *variable, int page)
{
    if (mViewer) {
        // An answer ends the progress display even when it holds no variable, and the statistics
        // are replaced only when new ones came.
        mViewer->setProgress(100.0);
        if (variable && variable->statistics())
            displayStatistics(variable->statistics());
    }
    QList<CPCVariableData> rows;
    if (variable) {
        const QList<Value *> values = valuesOf(*variable);
        const bool located = hasPointerLocations(values);
        if (mViewer)
            mViewer->tableView()->setColumnHidden(0, !located);
        rows = constructData(values, located, mMode);
    }
    // An answer without a variable is a page without rows: the table stops
    // asking for it.
    mItemModel->setPageData(std::max(0, page), rows);
    if (mViewer)
        mViewer->comparisonDone();
    // An operation that waited for the full result is started now. The call is queued, so it runs
    // after the signal below has reached its direct listeners, and the name is cleared first so
    // that a later page cannot start it again.
    if (!mPendingMethod.isEmpty()) {
        QMetaObject::invokeMethod(this, mPendingMethod.constData(), Qt::QueuedConnection);
        mPendingMethod.clear();
    }
    emit comparisonDone();
}

void CPCActor::sampleResult(VariablesResponse *merged)
{
    Variable *variable = merged && !merged->getVariables().empty()
        ? merged->getVariables().front().get()
        : nullptr;
    // Without a merged response there is no variable and the count is zero, which still sets up
    // one page.
    sampleResult(variable, merged ? int(merged->getNodeIds().totalSize()) : 0);
}

void CPCActor::fillBucketsResult(VariablesResponse *answer)
{
    // The caller keeps the answer; nothing in it changes the result.
    Q_UNUSED(answer)
}

void CPCActor::sampleResult(Variable *variable, int processes)
{
    if (variable && variable->statistics())
        displayStatistics(variable->statistics());
    if (variable) {
        for (const Value *value : valuesOf(*variable))
            mSampleBoundaries.append(value->text());
    }
    const int boundaries = mSampleBoundaries.size();
    // The product is taken in 64 bits, as boundaries times processes can pass the range of int
    // before the division. With 20 boundaries, 5000 processes and a divisor of 70 the estimate is
    // 100000 / 70 = 1428 rows.
    mEstimatedRowCount = int(qint64(boundaries) * processes / std::max(1, mSampleDivisor));
    // A number of boundaries cuts the values into one more page than that: 20 boundaries make 21
    // pages of 1428 / 21 = 68 rows. With no boundaries there is one page, and the lower limit
    // keeps its size at one row instead of zero.
    const int rowsPerPage = std::max(1, mEstimatedRowCount / (boundaries + 1));
    mItemModel->setPageCount(boundaries + 1, rowsPerPage);
}

void CPCActor::fetchPage(int page)
{
    fetchPage(page, true);
}

void CPCActor::fetchPage(int page, bool silent)
{
    // A silent request gives way to work in progress, and the page is not marked as requested. Any
    // other request cancels that work first, together with an operation waiting in mPendingMethod.
    if (silent) {
        if (isBusy(false))
            return;
    } else {
        cancel();
    }
    sendPage(page, silent);
}

void CPCActor::sendPage(int page, bool silent)
{
    // A request the model made before its last reset names a page that may
    // be gone or already here.
    if (page < 0 || page >= mItemModel->pageCount()
        || !mItemModel->missingPages().intersects(CompactSet<int>(page)))
        return;
    mItemModel->setPageRequested(page);
    // A page lies between two neighbouring boundaries, and a null string leaves a side open. With
    // the boundaries 10 and 20, page 0 runs up to 10, page 1 from 10 to 20, and page 2 from 20 on.
    // After fetchAll() there are no boundaries, so page 0 is open on both sides and covers
    // everything.
    const QString min = page > 0 ? mSampleBoundaries.value(page - 1) : QString();
    const QString max = page < mSampleBoundaries.size() ? mSampleBoundaries.at(page) : QString();
    VMaster::getExpressionForCPC(mRanks, mExpression, mFilter, min, max, mSignificantFigures,
                                 mItemModel->isFull(), new CPCAction(this, page, silent));
}

void CPCActor::fetchAll()
{
    // The pages asked for until now are of no use any more.
    ++mGeneration;
    // The base version is called on purpose: cancel() of this class would also show the window as
    // done and clear the waiting operation.
    ActorBase::cancel(true);
    mItemModel->setFull(true);
    // The boundaries must go before the page is sent, or sendPage() would limit the single page to
    // the values below the first one.
    mSampleBoundaries.clear();
    mItemModel->setPageCount(1, mEstimatedRowCount);
    // Sent even while the cancelled requests are still listed: the
    // operation waiting for every value must not be lost.
    sendPage(0, true);
}

// Returns true when the caller has to stop and wait; the caller is then run again from its start
// once the result is in. The name must be that of a method without arguments known to Qt's
// meta-object system. It is a plain string, so the compiler does not notice when the method is
// renamed.
bool CPCActor::fetchAllFirst(const char *method)
{
    // Both conditions count: all pages can be present although the values were not asked for in
    // full.
    if (!mItemModel->hasMissingPages() && mItemModel->isFull())
        return false;
    fetchAll();
    mPendingMethod = method;
    return true;
}

// ---- Export ----

namespace {

// The text of an export on its way to disk. Only the GUI thread reads the
// actor; the writer thread fills in written.
struct ExportJob
{
    QPointer<CPCActor> actor;
    QString file;
    QString text;
    bool written = false;
};

} // namespace

void CPCActor::exportData(QString file)
{
    // A new export replaces the one still being made.
    if (mExportRow >= 0)
        dropExport();
    KIVTimer::masterTimer.eventStart("cpc-export");
    // The name is kept in a member because the call that comes after the full fetch carries no
    // arguments.
    mExportFileName = file;
    if (fetchAllFirst("exportData"))
        return;
    exportData();
}

void CPCActor::exportData()
{
    // An empty name is reported as a failed write at once, without building the text.
    if (mExportFileName.isEmpty()) {
        exportWritten(mExportFileName, false);
        return;
    }
    mExportColumns.clear();
    const QTableView *table = mViewer ? mViewer->tableView() : nullptr;
    // The columns are chosen once, so showing or hiding one during the export cannot leave rows
    // with fewer fields than the header. Without a table to ask, every column is written.
    for (int column = 0; column < mItemModel->columnCount(); ++column) {
        if (!table || !table->isColumnHidden(column))
            mExportColumns.append(column);
    }
    QStringList fields;
    for (int column : qAsConst(mExportColumns))
        fields << csvField(mItemModel->headerData(column, Qt::Horizontal).toString());
    mExportText = fields.join(QLatin1Char(',')) + QLatin1Char('\n');
    // From here the export counts as running: a change of the model's rows now drops it.
    mExportRow = 0;
    mExportGeneration = mGeneration;
    mExportTimer->start();
}

void CPCActor::exportSlice()
{
    if (mExportRow < 0)
        return;
    // Other events run between two slices, and one of them may have begun a new comparison. The
    // rows collected so far belong to the old result, so the file is given up.
    if (mExportGeneration != mGeneration) {
        dropExport();
        return;
    }
    const int rows = mItemModel->rowCount();
    // The slice stops at the last row. If 2500 rows were taken 1000 at a time, the slices would
    // end at 1000, 2000 and 2500; an empty table goes straight to writing its header line.
    const int end = std::min(rows, mExportRow + exportRowsPerTurn);
    QStringList fields;
    for (int row = mExportRow; row < end; ++row) {
        fields.clear();
        for (int column : qAsConst(mExportColumns))
            fields << csvField(mItemModel->index(row, column).data().toString());
        mExportText += fields.join(QLatin1Char(',')) + QLatin1Char('\n');
    }
    mExportRow = end;
    if (end < rows) {
        mExportTimer->start();
        return;
    }
    auto job = std::make_shared<ExportJob>();
    job->actor = this;
    job->file = mExportFileName;
    job->text = std::move(mExportText);
    mExportText = QString();
    // The text now belongs to the job, so the export no longer counts as being built. Changes of
    // the model cannot drop it any more, and its end is reported by exportWritten() alone.
    mExportRow = -1;
    // The disk's sync at the commit can take long: it is done aside.
    QThreadPool::globalInstance()->start(QRunnable::create(ThreadHandOff::marked([job]() mutable {
        {
            // Written aside and put in place at the end: a failed write
            // leaves an earlier file whole.
            QSaveFile out(job->file);
            const QByteArray bytes = job->text.toUtf8();
            // The text is released once its bytes exist, so that a large export is not held twice
            // while the disk is busy.
            job->text = QString();
            // The steps stop at the first failure, so a file that was not written completely is
            // never committed. The surrounding block ends the file object before the result is
            // reported.
            job->written = out.open(QIODevice::WriteOnly | QIODevice::Truncate)
                && out.write(bytes) == bytes.size() && out.commit();
        }
        // The application object is the receiver because the actor may be deleted while the file
        // is written. The actor's pointer is tested only inside the posted call, back on the GUI
        // thread, where the actor cannot vanish between test and use.
        QObject *application = QCoreApplication::instance();
        if (!application)
            return;
        ThreadHandOff::invokeMethod(
            application,
            [job] {
                if (job->actor)
                    job->actor->exportWritten(job->file, job->written);
            },
            Qt::QueuedConnection);
    })));
}

// For an export still being built; its callers make sure there is one. The row is reset before the
// signal goes out, so a listener may start a new export at once.
void CPCActor::dropExport()
{
    mExportTimer->stop();
    mExportRow = -1;
    mExportText = QString();
    KIVTimer::masterTimer.eventEnd("cpc-export", false);
    emit exportFinished(mExportFileName, false);
}

// The error box waits for the user, so after a failure the signal goes out only when the box has
// been closed.
void CPCActor::exportWritten(const QString &file, bool written)
{
    if (!written)
        QMessageBox::critical(mViewer, tr("Export Error"),
                              tr("Could not open file for writing.\nMake sure you have write "
                                 "access."));
    KIVTimer::masterTimer.eventEnd("cpc-export", false);
    emit exportFinished(file, written);
}

// ---- Inspection ----

int CPCActor::getPageBeginRow(int page) const
{
    return mItemModel->pageToRow(page);
}

int CPCActor::getPageEndRow(int page) const
{
    // The result is the row after the last one of the page, which is the first row of the next: if
    // page 3 begins at row 204, page 2 ends at 204.
    return mItemModel->pageToRow(page + 1);
}

QVariant CPCActor::rowValue(int row) const
{
    return mItemModel->index(row, 1).data();
}

QVariant CPCActor::rowProcessSet(int row) const
{
    return mItemModel->index(row, 2).data();
}

// Each column becomes an array of texts under its header. Unlike the CSV export, columns hidden in
// the table are included, and the full result is not fetched first.
QString CPCActor::toJson() const
{
    QJsonObject object;
    const int rows = mItemModel->rowCount();
    for (int column = 0; column < mItemModel->columnCount(); ++column) {
        QJsonArray texts;
        for (int row = 0; row < rows; ++row)
            texts.append(mItemModel->index(row, column).data().toString());
        object.insert(mItemModel->headerData(column, Qt::Horizontal).toString(), texts);
    }
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Indented));
}

QVariant CPCActor::pointerLocationProcessSet(int category) const
{
    // Several rows can fall into one category, so their sets are united: ranks 0-1 in one row and
    // rank 3 in another give one set of three ranks. Only rows already in the model are counted.
    CompactSet<int> set;
    for (const CPCVariableData &row : getVariableDataList()) {
        if (inCategory(category, row.location))
            set.unite(row.processSet);
    }
    return CPCItemModel::setText(set);
}

// ---- Groups ----

void CPCActor::compareRightButton(const QPoint &globalPos, const QModelIndex &index)
{
    // Across threads the sets in the rows hold thread ids, and a group of processes cannot be made
    // from those.
    if (!index.isValid() || index.row() < 0 || index.column() < 0 || !index.model()
        || mMode == CPCMode::AcrossThreads)
        return;
    // The view shows sorted and filtered rows, so its row number has to be translated: the first
    // row on screen may be row 7 of the model.
    const QModelIndex source
        = index.model() == mProxyModel ? mProxyModel->mapToSource(index) : index;
    mContextRow = source.row();
    // The contents are kept beside the row number, because the full fetch in createCPCGroup() can
    // put the same value in another row.
    mContextData = mItemModel->getVariableDataForRow(mContextRow);
    mCreateGroupAction->setEnabled(!mContextData.processSet.isEmpty());
    mContextMenu->popup(globalPos);
}

void CPCActor::createCPCGroup(int row)
{
    mContextRow = row;
    mContextData = mItemModel->getVariableDataForRow(row);
    createCPCGroup();
}

void CPCActor::createCPCGroup()
{
    if (fetchAllFirst("createCPCGroup"))
        return;
    // The full result has its own row order: the row chosen is found again
    // by its value and the kind of memory it points to.
    CPCVariableData row = mItemModel->getVariableDataForRow(mContextRow);
    // A null value gives nothing to search for, so the row is then taken by its number alone.
    if (!mContextData.value.isNull()
        && (row.value != mContextData.value || row.location != mContextData.location)) {
        // Starts the search from an empty row. If the chosen value is not in the full result, its
        // process set stays empty, addToGroupList() adds nothing, and no signal is sent.
        row = CPCVariableData();
        for (const CPCVariableData &candidate : getVariableDataList()) {
            if (candidate.value == mContextData.value
                && candidate.location == mContextData.location) {
                row = candidate;
                break;
            }
        }
    }
    QList<CPCVariableData> groups;
    addToGroupList(row, groups);
    if (!groups.isEmpty())
        emit addGroups(groups);
}

void CPCActor::createCPCGroups()
{
    if (mMode != CPCMode::AcrossProcesses)
        return;
    if (fetchAllFirst("createCPCGroups"))
        return;
    const int rows = mItemModel->rowCount();
    // A refused request leaves both actions off until the next result, also
    // when the full fetch before it has just turned them on.
    const auto refused = [this] {
        if (mViewer) {
            mViewer->useAsRankAction()->setEnabled(false);
            mViewer->createGroupsAction()->setEnabled(false);
        }
    };
    // Up to 10 rows the groups are made without a question, from 11 to 50 the user is asked, and
    // from 51 on the request is refused.
    if (rows > 50) {
        refused();
        QMessageBox::critical(
            mViewer, tr("Create Groups"),
            tr("There are too many unique values (%0) to create groups from.").arg(rows));
        return;
    }
    if (rows > 10) {
        // The actions are turned off before the question is asked, so that answering No can simply
        // return. After Yes they are turned on again at the end.
        refused();
        if (QMessageBox::critical(
                mViewer, tr("Create Groups"),
                tr("This will create %0 groups. Are you sure you want to continue?").arg(rows),
                QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            != QMessageBox::Yes)
            return;
    }
    QList<CPCVariableData> groups;
    for (const CPCVariableData &row : getVariableDataList())
        addToGroupList(row, groups);
    emit addGroups(groups);
    if (mViewer) {
        mViewer->useAsRankAction()->setEnabled(true);
        mViewer->createGroupsAction()->setEnabled(true);
    }
}

void CPCActor::addToGroupList(const CPCVariableData &row, QList<CPCVariableData> &groups) const
{
    if (row.processSet.isEmpty())
        return;
    // The group is named after the comparison: the expression x with the value 5 gives x=5. An
    // empty value gets a placeholder so that the name does not end at the equals sign.
    const QString value = row.value.isEmpty() ? QStringLiteral("<...>") : row.value;
    groups.append(
        CPCVariableData(mExpression + QLatin1Char('=') + value, row.processSet, row.location));
}

// ---- Ranks ----

namespace {

// The old-to-new ranks the rows define, over the ranks of the session's
// processes. Reads no session state, so that it can run aside the GUI thread.
QMap<int, int> rankMappingFrom(const QList<CPCVariableData> &rows,
                               const std::vector<int> &processRanks,
                               const QString &alreadyUsing, QString *message)
{
    // An empty map is the sign of failure, and the reason goes into the message if the caller gave
    // one.
    const auto fail = [message](const QString &text) {
        if (message)
            *message = text;
        return QMap<int, int>();
    };
    if (rows.isEmpty())
        return {};
    // The rows are checked in order; the first that fails names the reason.
    // Repeated ranks and labels are found by sorting, not by a tree insert
    // per row: a session of a hundred thousand ranks must stay quick.
    const QString notUnique = CPCActor::tr("The values are not unique to each process.");
    int failedRow = rows.size();
    QString failure;
    std::vector<std::pair<int, int>> byRank; // rank, label
    std::vector<std::pair<int, int>> byLabel; // label, row
    std::vector<int> rowLabels;
    byRank.reserve(size_t(rows.size()));
    byLabel.reserve(size_t(rows.size()));
    rowLabels.reserve(size_t(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        const CPCVariableData &row = rows.at(i);
        // A label can name only one process, so a value shared by several ranks ends the check, as
        // does a row without ranks.
        if (row.processSet.totalSize() != 1) {
            failedRow = i;
            failure = notUnique;
            break;
        }
        bool ok = false;
        // Only decimal numbers from 0 up are accepted as labels: 0 and 12 pass, -1 and 0x10 do
        // not.
        const int label = row.value.toInt(&ok, 10);
        if (!ok || label < 0) {
            failedRow = i;
            failure = CPCActor::tr("At least one of the values below isn't a positive integer.");
            break;
        }
        const int rank = (*row.processSet.begin()).first;
        // The second number is the row for now, since the search for repeats needs it; the label
        // takes its place further down.
        byRank.emplace_back(rank, i);
        byLabel.emplace_back(label, i);
        rowLabels.push_back(label);
    }
    // The first row whose rank or label an earlier row holds: within a run
    // of one key sorted by row, the second row is where the check fails.
    const auto firstRepeat = [](std::vector<std::pair<int, int>> &keyed) {
        // Sorting is also needed by the lookups further down, which search both lists by halves.
        // Labels 5, 7, 5, 7 in rows 0 to 3 sort to 5 in rows 0 and 2 and 7 in rows 1 and 3; the
        // second entries are rows 2 and 3, so row 2 is the first repeat.
        std::sort(keyed.begin(), keyed.end());
        int first = std::numeric_limits<int>::max();
        for (size_t i = 1; i < keyed.size(); ++i) {
            if (keyed[i].first == keyed[i - 1].first
                && (i < 2 || keyed[i - 1].first != keyed[i - 2].first))
                first = std::min(first, keyed[i].second);
        }
        return first;
    };
    // The lists end before the row that failed, so a repeat found in them lies earlier and its
    // reason is the one reported. Without a repeat the value is the largest int and the failure
    // stored above stands.
    const int repeated = std::min(firstRepeat(byRank), firstRepeat(byLabel));
    if (repeated < failedRow)
        return fail(notUnique);
    if (failedRow < rows.size())
        return fail(failure);
    // byRank now holds rank and row, sorted by rank: the row's label is
    // put in its place.
    for (auto &entry : byRank)
        entry.second = rowLabels[size_t(entry.second)];
    const auto mapped = [&byRank](int rank) {
        // The smallest int as second part sorts before every real entry of that rank, so the
        // search lands on the entry itself if there is one.
        const auto found = std::lower_bound(byRank.cbegin(), byRank.cend(),
                                            std::make_pair(rank, std::numeric_limits<int>::min()));
        return found != byRank.cend() && found->first == rank ? found : byRank.cend();
    };
    const auto isLabel = [&byLabel](int rank) {
        const auto found = std::lower_bound(byLabel.cbegin(), byLabel.cend(),
                                            std::make_pair(rank, std::numeric_limits<int>::min()));
        return found != byLabel.cend() && found->first == rank;
    };
    bool allSame = true;
    std::vector<int> kept;
    for (const int rank : processRanks) {
        const auto found = mapped(rank);
        if (found != byRank.cend()) {
            // Stays true only while each process already has the label its row asks for; one
            // difference is enough to make the mapping worthwhile.
            allSame = allSame && found->second == rank;
            continue;
        }
        // A process without a row keeps its rank, so no row may claim that number. If rank 0 is to
        // become 3 while a process of rank 3 stands outside the group, two processes would end up
        // as 3.
        if (isLabel(rank))
            return fail(CPCActor::tr("At least one of the values below conflicts with the label of a "
                           "process outside this group."));
        kept.push_back(rank);
    }
    if (allSame)
        return fail(alreadyUsing);
    // Processes outside the group keep their labels; two processes of one
    // rank keep it once.
    std::sort(kept.begin(), kept.end());
    kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
    // Both lists are sorted and share no rank: the map is built in order,
    // each insert at its end.
    QMap<int, int> mapping;
    auto keptAt = kept.cbegin();
    // Merges the two sorted lists. If rank 0 is to become 1, rank 1 to become 0, and ranks 2 and 3
    // are kept, the map is built as 0 to 1, 1 to 0, 2 to 2 and 3 to 3.
    for (auto rankAt = byRank.cbegin(); rankAt != byRank.cend() || keptAt != kept.cend();) {
        if (keptAt == kept.cend() || (rankAt != byRank.cend() && rankAt->first < *keptAt)) {
            mapping.insert(mapping.cend(), rankAt->first, rankAt->second);
            ++rankAt;
        } else {
            mapping.insert(mapping.cend(), *keptAt, *keptAt);
            ++keptAt;
        }
    }
    // A message can come with a successful mapping too, so callers must tell failure by the empty
    // map and not by the text.
    if (!kept.empty() && message)
        *message = CPCActor::tr("Click here to relabel the processes listed below; the others will keep "
                      "their current labels.");
    return mapping;
}

// The ranks of the session's processes, in its order.
std::vector<int> sessionRanks()
{
    std::vector<int> ranks;
    ranks.reserve(size_t(std::max(0, VProcess::getTotal())));
    for (int i = 0; i < VProcess::getTotal(); ++i) {
        if (const VProcess *process = VProcess::at(i))
            ranks.push_back(process->getRank());
    }
    return ranks;
}

} // namespace

QMap<int, int> CPCActor::generatePossibleRankMapping(QString *message) const
{
    // Works on the rows already in the model and fetches nothing; without rows the message is left
    // untouched.
    const QList<CPCVariableData> rows = getVariableDataList();
    if (rows.isEmpty())
        return {};
    return rankMappingFrom(rows, sessionRanks(), alreadyUsingMessage(), message);
}


void CPCActor::assignNewRanks()
{
    assignNewRanks(nullptr);
}

void CPCActor::assignNewRanks(QString *error)
{
    if (mMode != CPCMode::AcrossProcesses || !mViewer)
        return;
    // A caller that passed an error gets its answer at once. The call made after the fetch is the
    // one without arguments, so that one reports to the window.
    if (fetchAllFirst("assignNewRanks")) {
        if (error)
            *error = tr("missing pages");
        return;
    }
    mPendingMethod.clear();
    // A caller with an error text expects the outcome when the call returns, so its mapping is
    // always computed here, however large the table is.
    if (!error && mItemModel->rowCount() >= mMappingAsideRows) {
        mapRanksAside();
        return;
    }
    QString local;
    QString &message = error ? *error : local;
    const QMap<int, int> mapping = generatePossibleRankMapping(&message);
    applyRankMapping(mapping, message, error);
}

void CPCActor::mapRanksAside()
{
    // The GUI thread only gathers the rows and the session's ranks; the
    // values of a large table are checked aside, and the result is applied
    // when it comes, unless the comparison changed meanwhile.
    struct MappingJob
    {
        QPointer<CPCActor> actor;
        quint64 generation = 0;
        QList<CPCVariableData> rows;
        std::vector<int> ranks;
        QString alreadyUsing;
        QMap<int, int> mapping;
        QString message;
    };
    // Both functions below share the job. The worker fills it in and then posts the second
    // function, so the GUI thread reads the result only after the worker has finished with it.
    auto job = std::make_shared<MappingJob>();
    job->actor = this;
    job->generation = mGeneration;
    job->rows = getVariableDataList();
    job->ranks = sessionRanks();
    // The text is made here because it asks for the current tool, while rankMappingFrom() must not
    // touch the session's state.
    job->alreadyUsing = alreadyUsingMessage();
    mViewer->setBusy(true, true);
    QThreadPool::globalInstance()->start(QRunnable::create(ThreadHandOff::marked([job] {
        job->mapping = rankMappingFrom(job->rows, job->ranks, job->alreadyUsing, &job->message);
        job->rows.clear();
        QObject *application = QCoreApplication::instance();
        if (!application)
            return;
        ThreadHandOff::invokeMethod(
            application,
            [job] {
                if (job->actor)
                    job->actor->rankMappingDone(job->generation, job->mapping, job->message);
            },
            Qt::QueuedConnection);
    })));
}

void CPCActor::rankMappingDone(quint64 generation, const QMap<int, int> &mapping,
                               const QString &message)
{
    // A newer comparison owns the window's busy state and its rows.
    if (!mViewer || generation != mGeneration || mMode != CPCMode::AcrossProcesses)
        return;
    mViewer->setBusy(false, true);
    applyRankMapping(mapping, message, nullptr);
}

void CPCActor::applyRankMapping(const QMap<int, int> &mapping, const QString &message,
                                QString *error)
{
    // Without a mapping the values cannot serve as ranks, but they can still be made into groups,
    // so only the first action is turned off.
    if (mapping.isEmpty()) {
        if (error)
            mViewer->useAsRankAction()->setToolTip(message);
        else
            mViewer->setUseAsRankToolTip(message);
        mViewer->useAsRankAction()->setEnabled(false);
        mViewer->createGroupsAction()->setEnabled(true);
        return;
    }
    VSystem2 *session = VSystem2::getVSystem2();
    if (!session) {
        mViewer->createGroupsAction()->setEnabled(true);
        return;
    }
    // The pause comes before the idle check, so that the check describes the processes as they are
    // after it.
    if (!PauseQuery(mViewer).pauseAllAndContinue(true)) {
        if (error)
            *error = tr("not all processes are paused");
        else
            QMessageBox::critical(mViewer, tr("Assign New Ranks"),
                                  tr("All processes must be paused before changing ranks."));
        return;
    }
    auto *watcher = qobject_cast<IdleWatcher *>(OfflineSupport::idleWatcher());
    if (watcher)
        watcher->updateNow();
    // The watcher decides if there is one, and it is updated just before it is asked. Otherwise
    // the session's count of busy processes is used.
    const bool idle = watcher ? watcher->isIdle() : session->getBusyCount() <= 0;
    if (idle) {
        // An earlier request may still be waiting; it is ended first, so that it does not relabel
        // the processes a second time.
        endIdleWait();
        session->mapRanks(mExpression, mapping);
        mViewer->useAsRankAction()->setToolTip(alreadyUsingMessage());
        mViewer->useAsRankAction()->setEnabled(false);
        mViewer->createGroupsAction()->setEnabled(true);
        return;
    }
    if (error) {
        *error = tr("not all processes are idle");
        return;
    }
    if (!watcher) {
        // Nothing will say when the processes settle.
        idleTimeout();
        return;
    }
    // One wait at a time: a second request replaces the first.
    endIdleWait();
    mIdleTimer = new QTimer(this);
    mIdleTimer->setSingleShot(true);
    // The mapping is not kept for later: when the processes settle, the request starts again from
    // the beginning. Rows, pause and idle state are then all checked anew.
    mIdleConnection = connect(watcher, &IdleWatcher::idle, this, [this] {
        endIdleWait();
        if (mViewer)
            mViewer->setIdle();
        assignNewRanks();
    });
    connect(mIdleTimer, &QTimer::timeout, this, &CPCActor::idleTimeout);
    mViewer->setBusy(true, true);
    // Whichever comes first, the idle signal or this timeout, ends the wait for both.
    mIdleTimer->start(idleWaitMs);
}

void CPCActor::endIdleWait()
{
    // Works also when nothing is waiting. The timer is deleted later, not at once, because this
    // can run inside its own timeout signal.
    QObject::disconnect(mIdleConnection);
    mIdleConnection = QMetaObject::Connection();
    if (mIdleTimer)
        mIdleTimer->deleteLater();
    mIdleTimer.clear();
}

void CPCActor::idleTimeout()
{
    // The request is dropped: processes that settle later relabel nothing.
    endIdleWait();
    if (mViewer)
        mViewer->setBusy(false, true);
    QMessageBox::critical(mViewer, tr("Assign New Ranks"),
                          tr("All processes must be idle before changing ranks."));
}
