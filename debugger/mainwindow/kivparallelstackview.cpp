/*
 * Shows the merged call stacks of many processes as a tree, and turns a selection in it into a
 * change of process, thread or frame. Session notifications lead to updateModelNow(), which sends
 * a request for the ranks of the current mode or, in single-thread mode, has the tree built from
 * data at hand. Answers go through psvResponseReceived() into mCurrent, and from there through
 * showCurrent() and setPsvData() into the model. The ranks last asked for, with mDataValid, decide
 * whether a request can be limited to the ranks still lacking. While a full answer grows, the
 * model shows a clone kept in mSnapshot.
 */
#include "debugger/mainwindow/kivparallelstackview.h"

#include "common/config/kivconfig.h"
#include "common/config/nomenclature.h"
#include "common/protocol/command.h"
#include "common/utils/position.h"
#include "debugger/logbook/logdata.h"
#include "debugger/logbook/offlinesupport.h"
#include "debugger/responses/gputhreadsresponse.h"
#include "debugger/responses/offlinepsvresponse.h"
#include "debugger/responses/positionresponse.h"
#include "debugger/responses/stackresponse.h"
#include "debugger/responses/threadresponse.h"
#include "debugger/responses/threadsresponse.h"
#include "debugger/session/vprocessgroup.h"
#include "debugger/session/vprocesslistener.h"
#include "debugger/session/vsystem2.h"
#include "debugger/values/variable.h"
#include "debugger/values/variableranges.h"
#include "debugger/values/variablesresponse.h"
#include "debugger/values/value.h"
#include "debugger/variables/variablesparkline.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QXmlStreamWriter>

#include <algorithm>

namespace {

// Compared with the current rank of the session and of a group to recognise that there is no
// current process.
const int kNoProcess = -6;
// The shortest time between two copies of a growing tree shown.
const int kShowIntervalMs = 250;

} // namespace

KIVParallelStackView::KIVParallelStackView(QWidget *parent)
    : ParallelStackView(new KIVParallelStackViewModel(nullptr), parent)
{
    // The cast holds because the constructor itself passes a KIVParallelStackViewModel to the base
    // class.
    mKivModel = static_cast<KIVParallelStackViewModel *>(psvModel());
    setSimultaneousActionsAllowed(true);
    mShowTimer.setSingleShot(true);
    connect(&mShowTimer, &QTimer::timeout, this, &KIVParallelStackView::showLatestCopy);
    KIVConfig *config = KIVConfig::getInstance();
    if (config)
        connect(config, &KIVConfig::changed, this, &ParallelStackView::updateTabTitle);
    // Starting from the preference matters to setPsvData(), which reveals the threads column only
    // when this flag goes from false to true.
    mMultiThreaded = config && config->getParallelStackShowThreads();
    if (!mMultiThreaded)
        setColumnHidden(KIVParallelStackViewModel::THREADS_COLUMN, true);
    // Hidden until setPsvData() meets the first tree that has GPU threads.
    setColumnHidden(KIVParallelStackViewModel::GPU_THREADS_COLUMN, true);
    setMode(config ? config->getParallelStackPreferredMode() : ParallelStackCurrentGroup, true);
    // A model reset drops the view's current index, so the current frame has to be looked up and
    // selected again.
    connect(mKivModel, &QAbstractItemModel::modelReset, this,
            &KIVParallelStackView::selectCurrentFrame);
}

KIVParallelStackView::~KIVParallelStackView()
{
    // The actor part deletes outstanding requests after this view's members
    // are gone; their last answers must not reach it then.
    for (ActorAction *action : ActorBase::actions())
        disconnect(action, nullptr, this, nullptr);
}

bool KIVParallelStackView::offlineFramesOn()
{
    // Compared once: the answers' form must not change within a run.
    static const bool on = KIVParallelStackViewModel::offlineFramesConfigured();
    return on;
}

QString KIVParallelStackView::unrecognisedMode(int mode)
{
    return QStringLiteral("Internal error: %1 is an unrecognised stack mode").arg(mode);
}

// Null both for an empty tree and for a root of the plain kind. The test of the kind must come
// before the static cast, which checks nothing itself.
KIVPSVModelItem *KIVParallelStackView::getKIVPsvData() const
{
    PSVModelItem *root = getPsvData();
    return root && !root->isPlainPSVModelItem() ? static_cast<KIVPSVModelItem *>(root) : nullptr;
}

// ---- Modes ----

void KIVParallelStackView::setMode(ParallelStackMode mode, bool storeAsPreference)
{
    const int threads = KIVParallelStackViewModel::THREADS_COLUMN;
    const int procs = KIVParallelStackViewModel::PROCS_COLUMN;
    // Thread mode hides the threads column by force, so its visibility is saved on entry and
    // restored on leaving. Setting thread mode twice must not save again, or the forced state
    // would replace the saved one. A column visible in group mode is thus saved as visible, hidden
    // in thread mode, and visible again afterwards.
    if (mode == ParallelStackCurrentThread && mMode != ParallelStackCurrentThread)
        mSavedThreadsVisible = !isColumnHidden(threads);
    else if (mode != ParallelStackCurrentThread && mMode == ParallelStackCurrentThread)
        setColumnHidden(threads, !mSavedThreadsVisible);
    mMode = mode;
    // Switching over int lets a value outside the enumeration reach the default branch, which
    // warns and leaves the columns as they are.
    switch (int(mode)) {
    case ParallelStackAllProcesses:
    case ParallelStackCurrentGroup:
        setColumnHidden(procs, false);
        break;
    case ParallelStackCurrentProcess:
        setColumnHidden(procs, true);
        break;
    case ParallelStackCurrentThread:
        setColumnHidden(procs, true);
        setColumnHidden(threads, true);
        break;
    default:
        qWarning("%s", qPrintable(unrecognisedMode(mode)));
        break;
    }
    if (storeAsPreference) {
        if (KIVConfig *config = KIVConfig::getInstance())
            config->setParallelStackPreferredMode(mode);
    }
    mKivModel->setPsvMode(mode);
    // A tree built for the former mode cannot be extended for the new one, so the next request
    // must be a full one. If no ranks were asked for yet, there is nothing to invalidate.
    if (!mLastRanks.isEmpty())
        mDataValid = false;
    updateModel(true);
}

// The preferred mode may be one for a single process or thread, which would not show the group.
// Anything but all processes therefore becomes the current group. The mode follows the focus here
// and is not stored as the preference.
void KIVParallelStackView::morphToGroup(bool group)
{
    if (!group) {
        setMode(ParallelStackCurrentProcess, false);
        return;
    }
    const KIVConfig *config = KIVConfig::getInstance();
    const ParallelStackMode preferred =
            config ? config->getParallelStackPreferredMode() : ParallelStackCurrentGroup;
    setMode(preferred == ParallelStackAllProcesses ? ParallelStackAllProcesses
                                                   : ParallelStackCurrentGroup,
            false);
}

void KIVParallelStackView::morphToFocus(FocusMode mode)
{
    if (mode == FocusThread) {
        setMode(ParallelStackCurrentThread, false);
    } else if (mode == FocusProcess) {
        setMode(ParallelStackCurrentProcess, false);
    } else {
        // Group focus takes the preferred mode unchanged, unlike morphToGroup(), which narrows it
        // to the two modes that cover a group.
        const KIVConfig *config = KIVConfig::getInstance();
        setMode(config ? config->getParallelStackPreferredMode() : ParallelStackCurrentGroup,
                false);
    }
}

// ---- The session's notifications ----

void KIVParallelStackView::processChanged()
{
    // The old tree stays up until the answer arrives. Whether its ranks can be kept is decided in
    // updateModelNow().
    updateModel(false);
}

void KIVParallelStackView::threadChanged()
{
    // Only the single-thread tree depends on which thread is current. In the other modes the tree
    // remains right and just the selection moves.
    if (mMode == ParallelStackCurrentThread)
        updateModel(false);
    else
        selectCurrentFrame();
}

void KIVParallelStackView::stackChanged()
{
    selectCurrentFrame();
}

void KIVParallelStackView::ranksChanged()
{
    if (!mLastRanks.isEmpty())
        mDataValid = false;
    updateModel(true);
}

void KIVParallelStackView::assemblyModeChanged()
{
    // Passing true for allRanks rules out an incremental request. As buildCurrentThreadTree()
    // shows, the mode decides whether addresses count in merging, so stacks merged under the other
    // rule cannot be extended.
    updateModelNow(true, nullptr);
}

void KIVParallelStackView::currentProcessJustPlayed()
{
    if (mMode == ParallelStackCurrentProcess || mMode == ParallelStackCurrentThread)
        updateModel(true);
}

void KIVParallelStackView::currentProcessStopped()
{
    if (mMode == ParallelStackCurrentProcess || mMode == ParallelStackCurrentThread)
        updateModelNow(false, nullptr);
}

void KIVParallelStackView::processesJustStopped(const ProcessSet &ranks)
{
    // A rank already in the tree has a new stack after stopping again, so the tree cannot be
    // extended. With ranks 0 to 3 shown, a stop of rank 4 leaves the data valid and rank 4 alone
    // may be fetched, while a stop of rank 2 forces a full request.
    if (ranks.intersects(mLastRanks))
        mDataValid = false;
    if (mMode == ParallelStackAllProcesses || mMode == ParallelStackCurrentGroup)
        updateModelNow(false, nullptr);
}

void KIVParallelStackView::processesJustPlayed(const ProcessSet &ranks)
{
    if (ranks.intersects(mLastRanks))
        mDataValid = false;
    // Unlike the case of a stop, the tree is cleared at once, since the stacks of running
    // processes no longer hold.
    if (mMode == ParallelStackAllProcesses || mMode == ParallelStackCurrentGroup)
        updateModel(true);
}

void KIVParallelStackView::toggleThreadsColumn()
{
    toggleColumnVisibility(KIVParallelStackViewModel::THREADS_COLUMN);
    // Read after the toggle, so the new state is stored. Of the three column toggles this is the
    // only one that writes a preference.
    if (KIVConfig *config = KIVConfig::getInstance())
        config->setParallelStackShowThreads(
                !isColumnHidden(KIVParallelStackViewModel::THREADS_COLUMN));
}

void KIVParallelStackView::toggleProcsColumn()
{
    toggleColumnVisibility(KIVParallelStackViewModel::PROCS_COLUMN);
}

void KIVParallelStackView::toggleGpuThreadsColumn()
{
    toggleColumnVisibility(KIVParallelStackViewModel::GPU_THREADS_COLUMN);
}

// ---- Requests ----

void KIVParallelStackView::updateModel(bool clearBeforeUpdate)
{
    // Clearing happens immediately, the request later through the event loop. Several
    // notifications in a row thus empty the tree at most once and share one request, because
    // mUpdatePending blocks a second queued call.
    if (clearBeforeUpdate && mKivModel->hasPsvData())
        setPsvData(nullptr, true);
    if (mUpdatePending)
        return;
    mUpdatePending = true;
    QMetaObject::invokeMethod(this, "delayedUpdateModel", Qt::QueuedConnection);
}

void KIVParallelStackView::delayedUpdateModel()
{
    // A false flag means that updateModelNow() was called directly after this call was queued, so
    // the request has already been made.
    if (mUpdatePending)
        updateModelNow(false, nullptr);
}

// Takes over the action it is given: it is either sent or deleted here, so the caller must not use
// it afterwards. With null a plain PSVActorAction is created. The allRanks argument forces a full
// request and is passed on with it.
void KIVParallelStackView::updateModelNow(bool allRanks, PSVActorAction *action)
{
    mUpdatePending = false;
    const VSystem2 *session = VSystem2::getVSystem2();
    if (!session || !session->hasStartupFinished()) {
        delete action;
        return;
    }
    ProcessSet ranks;
    ProcessSet groupRanks;
    const VProcessGroup *group = VProcessGroup::getCurrent();
    switch (int(mMode)) {
    case ParallelStackAllProcesses:
        ranks = VProcess::getAllRanks();
        if (group)
            groupRanks = group->getMemberRanks();
        break;
    case ParallelStackCurrentGroup:
        if (group) {
            ranks = group->getMemberRanks();
            groupRanks = ranks;
        }
        break;
    case ParallelStackCurrentProcess: {
        const int rank = VProcess::getCurrentRank();
        // Ranges exclude their end, so rank 3 goes in as 3 to 4 and covers just that one. Without
        // a current process the set stays empty.
        if (rank != kNoProcess)
            ranks.insertRange(Range<int>(rank, rank + 1));
        break;
    }
    case ParallelStackCurrentThread:
        // The one thread's stack is at hand: nothing to ask.
        delete action;
        buildCurrentThreadTree();
        return;
    default:
        qWarning("%s", qPrintable(unrecognisedMode(mMode)));
        break;
    }
    if (!action)
        action = new PSVActorAction(this);
    // Only ready processes are asked. A rank of the last request that is no longer ready now drops
    // out of the set, which makes the containment test below fail and leads to a full request.
    ranks = VProcess::getReadySubSet(ranks);

    ProcessSet ask = ranks;
    // The tree can grow by merging but cannot lose ranks, so the ranks wanted must include those
    // it already has. After a request for 0 to 3, a wish for 0 to 5 asks for 4 and 5 only, whereas
    // a wish for 0 to 2 needs a full request because rank 3 would otherwise remain.
    const bool incremental = !allRanks && mDataValid && groupRanks == mLastGroupRanks
            && ranks.contains(mLastRanks);
    if (incremental) {
        // Here each new answer is passed on by itself and psvResponseReceived() merges it into the
        // tree shown. In the full case the action merges the parts into its template, and the
        // merged result is what arrives.
        connect(action, &Action::newResponse, this,
                qOverload<Command *, Response *>(&KIVParallelStackView::psvResponseReceived));
        ask = ranks.subtracted(mLastRanks);
        action->merge = true;
    } else {
        if (offlineFramesOn())
            action->setTemplateResponse(new OfflinePSVResponse);
        else
            action->setTemplateResponse(new PSVResponse);
        connect(action, qOverload<Command *, Response *>(&Action::mergedResponse), this,
                qOverload<Command *, Response *>(&KIVParallelStackView::psvResponseReceived));
        // Earlier requests are superseded; the new action is not sent yet.
        ActorBase::cancel(false);
    }
    // Recorded on sending, not on arrival, so an update made before the answer is in already
    // counts these ranks as asked for.
    mDataValid = true;
    mLastRanks = ranks;
    mLastGroupRanks = groupRanks;
    // The request is for the ranks in ask, which may be fewer than the ones just recorded in
    // mLastRanks.
    VProcess::getPSVModel(ask, groupRanks, allRanks, action);
}

void KIVParallelStackView::buildCurrentThreadTree()
{
    VProcess *process = VProcess::getCurrent();
    if (!process)
        return;
    QExplicitlySharedDataPointer<PSVResponseBase> answer(new PSVResponse);
    // If the threads of the process are not known, the answer stays empty and still replaces the
    // tree shown before.
    if (process->peekThreads()) {
        const VProcessListener *listener = VProcess::getVProcessListener();
        answer->setMergeIgnoresAddress(!(listener && listener->isDebuggingInAssemblyMode()));
        const bool unexpectedStop = mCurrent && mCurrent->root()->isUnexpectedStop();
        answer->addThreadResponse(process->getRank(), process->getCurrentThread(),
                                  process->getCurrentThreadInfo(), true, unexpectedStop);
    }
    // The one-thread tree must not serve as the base of an incremental request, so the next
    // request in another mode is a full one.
    mDataValid = false;
    mLastRanks = ProcessSet();
    mLastRanks.insertRange(Range<int>(process->getRank(), process->getRank() + 1));
    mLastGroupRanks = ProcessSet();
    // With neither action nor command the answer counts as complete and is shown at once. The
    // local pointer keeps it alive until mCurrent holds its own reference.
    psvResponseReceived(nullptr, nullptr, answer.data());
}

// ---- Answers ----

void KIVParallelStackView::psvResponseReceived(Command *command, Response *response)
{
    // sender() is meaningful only while a signal is being delivered, so it is read here and passed
    // on. buildCurrentThreadTree() calls the other overload directly with a null action.
    psvResponseReceived(qobject_cast<PSVActorAction *>(sender()), command, response);
}

void KIVParallelStackView::psvResponseReceived(PSVActorAction *action, Command *command,
                                               Response *response)
{
    bool allRanks = false;
    // A command without the "full" value counts as covering all ranks, as does one where it is
    // "yes". Any other value, or no command at all, does not.
    if (command)
        allRanks = !command->hasValue(QStringLiteral("full"))
                || command->getValue(QStringLiteral("full")).toString() == QLatin1String("yes");
    // A response of another type gives null here. mCurrent then stays as it was and is shown
    // again.
    auto *answer = dynamic_cast<PSVResponseBase *>(response);
    // Kept until the tree shows the new answer.
    QExplicitlySharedDataPointer<PSVResponseBase> previous = mCurrent;
    if (action && action->merge && mCurrent) {
        if (answer && !mCurrent->merge(command, answer))
            qWarning("The parallel stack answer could not be merged into the one shown");
    } else if (answer && answer != mCurrent.data()) {
        // An incremental answer with nothing shown to merge into (a full
        // request for the same data is still out) is shown as it is.
        mCurrent = QExplicitlySharedDataPointer<PSVResponseBase>(answer);
    }
    mShowAllRanks = allRanks;
    // A full request's answer grows until its last part is in.
    const bool growing = action && !action->merge && !action->completed() && mCurrent
            && answer == mCurrent.data();
    // A negative time means that nothing has been shown yet, which is treated as if the whole
    // interval had passed.
    const qint64 since = mLastShowMs < 0 ? kShowIntervalMs : clockNow() - mLastShowMs;
    // Only a copy on screen may wait: the tree shown otherwise has just
    // changed or is about to go.
    if (growing && mSnapshot && since < kShowIntervalMs) {
        // A running timer is not restarted, as a steady stream of parts would otherwise put off
        // the display again and again. If the last copy was shown 100 ms ago, the timer runs for
        // the remaining 150 ms, and the copy then made contains all parts received by that time.
        if (!mShowTimer.isActive())
            mShowTimer.start(int(kShowIntervalMs - since));
    } else {
        showCurrent(growing);
    }
    previous.reset();
}

void KIVParallelStackView::showLatestCopy()
{
    // The timer matters only while a growing answer is on screen. Without a snapshot, the final
    // tree is already shown or the view has been cleared.
    if (mSnapshot && mCurrent)
        showCurrent(true);
}

void KIVParallelStackView::showCurrent(bool growing)
{
    // Whatever the timer was waiting to show is covered by this call.
    mShowTimer.stop();
    mLastShowMs = clockNow();
    // The model still points into the old clone, so it is held here until setPsvData() has
    // switched to the new root. Freeing it earlier would leave the model with dangling items.
    std::unique_ptr<PSVModelItem> shown = std::move(mSnapshot);
    PSVModelItem *root = mCurrent ? mCurrent->root() : nullptr;
    if (growing && root) {
        // Later parts are merged into mCurrent, which would change items under the model, so the
        // model gets a clone. Once the answer is complete, mCurrent's own tree is shown and
        // mSnapshot stays empty.
        mSnapshot.reset(root->clone());
        root = mSnapshot.get();
    }
    setPsvData(root, mShowAllRanks);
    shown.reset();
    selectCurrentFrame();
    emit psvModelChangedByResponse(mCurrent.data());
}

// ---- Showing ----

void KIVParallelStackView::setPsvData(PSVModelItem *root, bool allRanks)
{
    const KIVPSVModelItem *node =
            root && !root->isPlainPSVModelItem() ? static_cast<KIVPSVModelItem *>(root) : nullptr;
    if (!root) {
        // Resetting the flags makes the next tree with several threads or with GPU threads count
        // as a change, so its column is revealed again even if the user had hidden it. Any log
        // entry still waiting is dropped with the tree.
        mMultiThreaded = false;
        mGpu = false;
        mLogPending = false;
        ParallelStackView::setPsvData(nullptr, allRanks);
        return;
    }
    // More threads than processes means that at least one process has several: 4 processes with 4
    // threads do not count, 4 with 9 do.
    const bool multiThreaded = node && node->totalThreads() > node->totalProcesses();
    const bool gpu = node && node->totalGpuThreads() > 0;
    if (node && node->totalProcesses() > 0) {
        // Columns are revealed only at the change from false to true. One that the user hides
        // therefore stays hidden while further trees of the same kind arrive.
        if (gpu && !mGpu)
            setColumnHidden(KIVParallelStackViewModel::GPU_THREADS_COLUMN, false);
        if (multiThreaded && !mMultiThreaded)
            setColumnHidden(KIVParallelStackViewModel::THREADS_COLUMN, false);
    }
    mMultiThreaded = multiThreaded;
    mGpu = gpu;
    ParallelStackView::setPsvData(root, allRanks);
    // Logging is queued once however many trees follow before the event loop runs, and
    // logShownTree() then writes the one shown at that time.
    if (root->childCount() > 0 && !mLogPending) {
        mLogPending = true;
        QMetaObject::invokeMethod(this, &KIVParallelStackView::logShownTree, Qt::QueuedConnection);
    }
}

void KIVParallelStackView::logShownTree()
{
    if (!mLogPending)
        return;
    mLogPending = false;
    const PSVModelItem *root = getPsvData();
    if (root && root->childCount() > 0)
        logStack(toOfflineLines());
}

void KIVParallelStackView::clear()
{
    mShowTimer.stop();
    // The model may be showing items owned by mSnapshot or mCurrent, so the base class clears
    // first and the owners let go afterwards.
    ParallelStackView::clear();
    mSnapshot.reset();
    mDataValid = false;
    mCurrent.reset();
}

// ---- Logbook ----

void KIVParallelStackView::logStack(const QList<QVariant> &lines)
{
    // While an offline session is still starting up, nothing is written to the logbook.
    if (OfflineSupport::isOffline() && !OfflineSupport::isStartupFinished())
        return;
    if (offlineFramesOn())
        LogData::create(LogData::VariablesForStacks, getVariablesData(), CompactSet<int>()).log();
    LogData::create(LogData::Stacks, lines, CompactSet<int>()).log();
}

// The list starts with the word "Variables", followed by one map for each node that has variables,
// a parent before its children.
QList<QVariant> KIVParallelStackView::getVariablesData()
{
    QList<QVariant> entries;
    entries << QStringLiteral("Variables");
    processItems(QModelIndex(), entries);
    return entries;
}

void KIVParallelStackView::processItems(const QModelIndex &parent, QList<QVariant> &entries)
{
    // The invalid index stands for the root, so the recursion starts at the top level. A node
    // without variables adds no entry, but its children are still visited.
    const int rows = mKivModel->rowCount(parent);
    for (int row = 0; row < rows; ++row) {
        const QModelIndex index = mKivModel->index(row, 0, parent);
        const KIVPSVModelItem *node = mKivModel->kivModelItem(index);
        const VariablesResponse *variables = node ? node->variables() : nullptr;
        if (variables) {
            QMap<QString, QVariant> entry;
            if (Nomenclature::isMPI())
                entry.insert(LOG_RANK_AND_THREAD,
                             QStringLiteral("%1 %2, %3 %4")
                                     .arg(Nomenclature::rank(true, false, false, true))
                                     .arg(node->rank())
                                     .arg(Nomenclature::thread(false, false, false, true))
                                     .arg(node->threadId().value()));
            else
                entry.insert(LOG_RANK_AND_THREAD,
                             QStringLiteral("%1 %2")
                                     .arg(Nomenclature::thread(true, false, false, true))
                                     .arg(node->threadId().value()));
            for (const std::unique_ptr<Variable> &variable : variables->getVariables()) {
                if (!variable || variable->getValueCount() == 0)
                    continue;
                QString tag;
                if (variable->notEqual())
                    tag += LogData::TAG_DIFFER;
                if (variable->changed())
                    tag += LogData::TAG_CHANGED;
                const VariableRanges &ranges = variable->valueRanges();
                // The parts are told apart by position: tag, sparkline, text of the first value,
                // and a range label only if the values visibly differ. An empty sparkline or text
                // is still added, to keep the places of those that follow.
                QList<QVariant> value;
                value << tag;
                value << (ranges.hasValues() ? QPixmap(VariableSparkline(ranges))
                                             : QPixmap(VariableSparkline()));
                const Value *first = variable->firstValue();
                value << (first ? first->text() : QString());
                if (ranges.hasValues() && ranges.visiblyDifferentRange())
                    value << QStringLiteral("(%1)").arg(ranges.getRoundedRangeLabel());
                // Inserting under an existing key replaces its value, so of several variables with
                // the same name the last one is kept.
                entry.insert(variable->name(), value);
            }
            entries << QVariant(entry);
        }
        processItems(index, entries);
    }
}

// ---- Current frame ----

void KIVParallelStackView::selectCurrentFrame()
{
    const VProcess *process = VProcess::getCurrent();
    const ThreadsResponse *threads = process ? process->peekThreads() : nullptr;
    const ThreadResponse *thread = threads ? threads->getActiveThread() : nullptr;
    const StackResponse *stack = thread ? thread->getStack() : nullptr;
    // Without a stack, or with a frame number outside it, the selection is left as it is.
    if (!stack || stack->frameCount() == 0 || stack->frame() < 0
        || stack->frame() >= stack->frameCount())
        return;
    QModelIndex match;
    // Frame numbers rise towards the outermost caller, which is at the top of the tree, so the
    // walk runs downwards. With 5 frames and frame 1 selected, it looks for frames 4, 3, 2 and 1,
    // each beneath the one before.
    for (int f = stack->frameCount() - 1; f >= stack->frame(); --f) {
        const PositionResponse *frame = stack->frameAt(f);
        if (!frame)
            return;
        const Position position = KIVPSVModelItem::framePosition(*frame);
        // The outermost frame may be found anywhere in the tree, but each later one must be a
        // direct child of the last match. The same function reached by another call path is thus
        // not selected by mistake.
        match = match.isValid()
                ? mKivModel->findItem(position, match, ParallelStackViewModel::FindInChildren)
                : mKivModel->findItem(position, QModelIndex(),
                                      ParallelStackViewModel::FindInSelfAndDescendants);
        if (!match.isValid())
            return;
    }
    // The flag makes itemSelected() ignore this selection, which would otherwise be handled like a
    // click and change the process or frame.
    mSelecting = true;
    selectionModel()->setCurrentIndex(match, QItemSelectionModel::Select
                                                     | QItemSelectionModel::Current
                                                     | QItemSelectionModel::Rows);
    mSelecting = false;
    if (!inClickGracePeriod())
        scrollTo(match);
}

// ---- Clicks ----

void KIVParallelStackView::itemSelected(const QModelIndex &index)
{
    VProcessGroup *group = VProcessGroup::getCurrent();
    if (!index.isValid() || mSelecting || !group)
        return;
    const KIVPSVModelItem *node = mKivModel->kivModelItem(index);
    if (!node)
        return;
    int rank = group->getCurrentProcessRank();
    const int depth = mKivModel->depthOf(index);
    ProcessSet threads;
    // The group's current process is preferred if it has threads in the clicked node. An empty set
    // here leads to the choice of another rank below.
    if (rank != kNoProcess)
        threads = mKivModel->getThreads(index, rank);
    const VProcess *current = VProcess::getCurrent();
    if (rank == kNoProcess || threads.isEmpty()) {
        const CompactSet<int> nodeRanks = node->processToThreadCountMap().keys();
        if (nodeRanks.isEmpty())
            return;
        // The first rank of the node is taken instead. It may lie outside the current group, so
        // group 0 is used, and the threads are looked up again for the new rank.
        rank = (*nodeRanks.begin()).first;
        group = VProcessGroup::getVProcessGroup(0);
        if (!group)
            return;
        threads = mKivModel->getThreads(index, rank);
    }
    VProcess *process = VProcess::getVProcessByRank(rank);
    if (!process)
        return;
    const bool other = process != current;
    ProcessSet one;
    one.insertRange(Range<int>(rank, rank + 1));
    const QList<Position> nodeStack = node->stack();
    if (!threads.isEmpty()) {
        bool selectFrame = false;
        const int currentThread = process->getCurrentThread().value();
        ProcessSet currentSet;
        if (currentThread >= 0)
            currentSet.insertRange(Range<int>(currentThread, currentThread + 1));
        // If the process's current thread passes through this node, the thread is kept and just
        // the frame changes. Otherwise the first thread of the node is chosen.
        if (currentThread >= 0 && threads.contains(currentSet)) {
            if (other) {
                process->setDepth(depth, false);
                process->syncFramesFromCurrent();
            } else {
                selectFrame = process->getCurrentStack() != nullptr;
            }
        } else {
            const ThreadIndex t((*threads.begin()).first);
            const ThreadResponse *record = process->getThread(t);
            if (record && record->getStack())
                process->setFrameInThreadByDepth(depth, t);
            if (!other)
                emit changeThread(t);
        }
        const QVector<GpuThreadRange> ranges =
                mKivModel->getGpuRangesForCurrentThread(index, rank);
        if (!ranges.isEmpty()) {
            const ThreadResponse *record = process->getCurrentThreadInfo();
            const GpuThreadsResponse *gpu = record ? record->gpuThreads() : nullptr;
            bool inside = false;
            if (gpu && gpu->current().isValid()) {
                const GpuThreadIdx dimensions;
                for (const GpuThreadRange &range : ranges)
                    inside = inside || range.contains(gpu->current(), dimensions);
            }
            // A current GPU thread that lies in one of the node's ranges is kept. If there is none
            // inside, the low end of the first range is selected.
            if (!inside)
                VProcess::setGpuThread(one, node->getKernelName(), ranges.first().low(), nullptr);
        }
        if (selectFrame) {
            if (const StackResponse *stack = process->getCurrentStack()) {
                // Depth counts from the outermost frame and frame numbers from the innermost. In a
                // stack of 6 frames, depth 2 is frame 3. Depth 6 would give -1, meaning that the
                // stack does not reach down to this node, and no change is emitted.
                const int frame = stack->frameCount() - 1 - depth;
                if (frame >= 0)
                    emit changeFrame(frame);
            }
        }
    }
    if (other) {
        VProcess::setThreadByStack(one, nodeStack);
        // Being queued, the change of process runs after this handler has returned, with the
        // thread and frame already set above. The slot is looked up by name at run time, so the
        // type names in Q_ARG must match its declaration.
        QMetaObject::invokeMethod(this, "changeProcess", Qt::QueuedConnection,
                                  Q_ARG(QString, group->getName()),
                                  Q_ARG(ProcessIndex, process->getIndex()));
    } else if (!process->peekThreads()) {
        process->getThreads(false);
    }
}

// ---- Menu ----

void KIVParallelStackView::populateContextMenu(QMenu &menu, const PSVModelItem *item)
{
    const bool group = Morphable::isGroupMode();
    const FocusMode focus = Morphable::getFocusMode();
    const KIVPSVModelItem *node =
            item && !item->isPlainPSVModelItem() ? static_cast<const KIVPSVModelItem *>(item)
                                                 : nullptr;
    // Adds no separator to an empty menu, which would otherwise begin with a line.
    auto separate = [&menu] {
        if (!menu.isEmpty())
            menu.addSeparator();
    };
    // A group can be made only from a complete list of ranks, so the entry is left out if the
    // node's total is merely a lower bound.
    if (node && !node->processToThreadCountMap().totalIsLowerBound() && group
        && focus == FocusGroup) {
        menu.addSeparator();
        const int count = node->totalProcesses();
        QAction *action = menu.addAction(
                tr("New Group") + QLatin1Char(' ')
                        + tr("(%1 %2)").arg(count).arg(
                                Nomenclature::process(false, count > 1, false, true)),
                this, &KIVParallelStackView::createGroupFromMenuItem);
        action->setEnabled(indexUsedForMenu().isValid());
        addContextMenuItemSpecificAction(action);
    }
    auto checkable = [&menu](const QString &text, bool checked, auto receiver, auto slot) {
        QAction *action = menu.addAction(text, receiver, slot);
        action->setCheckable(true);
        // setChecked() does not emit triggered(), so setting the initial mark does not run the
        // slot.
        action->setChecked(checked);
        return action;
    };
    // Thread mode keeps this column hidden by force, so there is nothing to toggle in it.
    if (mMode != ParallelStackCurrentThread) {
        separate();
        checkable(tr("Show %1 Column").arg(Nomenclature::thread(true, true, false, true)),
                  !isColumnHidden(KIVParallelStackViewModel::THREADS_COLUMN), this,
                  &KIVParallelStackView::toggleThreadsColumn);
    }
    if (group && (mMode == ParallelStackAllProcesses || mMode == ParallelStackCurrentGroup))
        checkable(tr("Show %1 Column").arg(Nomenclature::process(true, true, false, true)),
                  !isColumnHidden(KIVParallelStackViewModel::PROCS_COLUMN), this,
                  &KIVParallelStackView::toggleProcsColumn);
    if (group) {
        separate();
        checkable(tr("Display: All %1").arg(Nomenclature::process(true, true, false, true)),
                  mMode == ParallelStackAllProcesses, this,
                  &KIVParallelStackView::setModeAllProcesses);
        checkable(tr("Display: Current Group"), mMode == ParallelStackCurrentGroup, this,
                  &KIVParallelStackView::setModeCurrentGroup);
        if (focus == FocusProcess || focus == FocusThread)
            checkable(tr("Display: Current %1").arg(Nomenclature::process(true, false, false, true)),
                      mMode == ParallelStackCurrentProcess, this,
                      &KIVParallelStackView::setModeCurrentProcess);
    }
    if (focus == FocusThread && !group) {
        separate();
        // All threads of the current process are what the current-process mode shows, so this
        // entry uses that mode under another name.
        checkable(tr("Display: All %1").arg(Nomenclature::thread(true, true, false, true)),
                  mMode == ParallelStackCurrentProcess, this,
                  &KIVParallelStackView::setModeCurrentProcess);
    }
    if (focus == FocusThread)
        checkable(tr("Display: Current %1").arg(Nomenclature::thread(true, false, false, true)),
                  mMode == ParallelStackCurrentThread, this,
                  &KIVParallelStackView::setModeCurrentThread);
}

// ---- Groups ----

void KIVParallelStackView::createGroupFromMenuItem()
{
    // A tree that covers all ranks can be used at once. Otherwise a full request comes first,
    // since a group made from partial data would lack members.
    if (hasAllRanks()) {
        createGroupFromMenuItemNow(indexUsedForMenu());
        return;
    }
    // The clicked node is remembered by its path of positions, because the new answer replaces the
    // model's items and an index would not survive that. updateModelNow() takes over the action.
    auto *action = new CreateGroupFromMenuItemAction(
            this, mKivModel->getStackForIndex(indexUsedForMenu()));
    connect(action, &Action::actionCompleted, this,
            &KIVParallelStackView::delayedCreateGroupFromMenuItem);
    updateModelNow(true, action);
}

void KIVParallelStackView::delayedCreateGroupFromMenuItem()
{
    const auto *action = qobject_cast<CreateGroupFromMenuItemAction *>(sender());
    if (!action)
        return;
    // The walk starts at the root and goes down one level for each position. If a position is
    // missing in the new tree, an invalid index is passed on and no group is created.
    QModelIndex index;
    bool found = true;
    for (const Position &position : action->path()) {
        const QModelIndex child = mKivModel->findItem(position, index,
                                                      ParallelStackViewModel::FindInChildren);
        if (!child.isValid()) {
            found = false;
            break;
        }
        index = child;
    }
    createGroupFromMenuItemNow(found ? index : QModelIndex());
}

void KIVParallelStackView::createGroupFromMenuItemNow(const QModelIndex &index)
{
    const KIVPSVModelItem *node = mKivModel->kivModelItem(index);
    if (!index.isValid() || !node)
        return;
    QString name = node->position().function;
    // The function name serves as the group's name unless a group already has it, in which case
    // the longer display form is used.
    if (VProcessGroup::getGroup(name))
        name = node->position().displayName();
    emit addGroupAndSetCurrent(name, node->processToThreadCountMap().keys());
}

// ---- Text ----

QString KIVParallelStackView::getTabTitle()
{
    const VProcessGroup *group = VProcessGroup::getCurrent();
    const VProcess *process = group ? VProcess::getVProcessByRank(group->getCurrentProcessRank())
                                    : nullptr;
    switch (int(mMode)) {
    case ParallelStackAllProcesses:
        return tr("Stacks (All)");
    case ParallelStackCurrentGroup:
        return group ? tr("Stacks (%1)").arg(group->getName()) : tr("Stacks");
    case ParallelStackCurrentProcess:
        // The rank is named only when there is more than one process to tell apart.
        if (process && VProcess::getTotal() > 1)
            return tr("Stacks (%1 %2)")
                    .arg(Nomenclature::process(true, false, false, true))
                    .arg(process->getRank());
        return tr("Stacks");
    case ParallelStackCurrentThread:
        // A negative display id means that there is no thread to name, so the plain title is used.
        if (process && process->getCurrentThreadDisplayId().value() >= 0)
            return tr("Stack (%1 %2)")
                    .arg(Nomenclature::thread(true, false, false, true))
                    .arg(process->getCurrentThreadDisplayId().value());
        return tr("Stacks");
    default:
        return tr("Stacks");
    }
}

QString KIVParallelStackView::rankString(const QModelIndex &index)
{
    const KIVPSVModelItem *node = mKivModel->kivModelItem(index);
    return node ? rankText(node->processToThreadCountMap()) : QString();
}

QString KIVParallelStackView::rankText(const IntProcessMap &map)
{
    // A limited map's text tells what it only counts: that is the set's own.
    if (map.isLimited())
        return map.keys().toString(true);
    // The text of the map's keys as a set, written straight from its runs
    // (runs that touch make one item): building the set first was most of
    // the cost of logging a large tree.
    QString text;
    // Room for the usual item ("first-last,") of every run, grown once.
    text.reserve(int(std::min<qint64>(qint64(map.rangeCount()) * 14, 1 << 24)));
    auto append = [&text](int first, int end) {
        if (!text.isEmpty())
            text += QLatin1Char(',');
        Range<int>::appendTo(text, first, end);
    };
    bool open = false;
    int first = 0;
    int end = 0;
    for (auto it = map.begin(); it != map.end(); ++it) {
        const Range<int> range = it.range();
        if (range.first >= range.end)
            continue;
        // Neighbouring runs of the map differ in their thread counts, which the text does not
        // show, so runs that touch are joined. The ends are exclusive: runs 0 to 4, 4 to 8 and 10
        // to 11 give one item for ranks 0 to 7 and one for rank 10. This relies on the runs coming
        // in ascending order.
        if (open && range.first <= end) {
            end = std::max(end, range.end);
            continue;
        }
        if (open)
            append(first, end);
        first = range.first;
        end = range.end;
        open = true;
    }
    // An item is written only when the next separate run begins, so the last one is still open
    // here. An empty map gives an empty text.
    if (open)
        append(first, end);
    return text;
}

void KIVParallelStackView::writePsvRowAsXml(const PSVModelItem *item, QXmlStreamWriter &writer)
{
    const KIVPSVModelItem *node =
            item && !item->isPlainPSVModelItem() ? static_cast<const KIVPSVModelItem *>(item)
                                                 : nullptr;
    // A plain item carries no process map, so its row gets none of these attributes.
    if (!node)
        return;
    writer.writeAttribute(QStringLiteral("processes"),
                          node->processToThreadCountMap().keys().toPaddedString(0));
    writer.writeAttribute(QStringLiteral("threadcount"), QString::number(node->totalProcesses()));
}
