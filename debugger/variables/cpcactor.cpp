#include "cpcactor.h"

#include "common/config/kivconfig.h"
#include "common/startup/zorvanetool.h"
#include "debugger/control/pausequery.h"
#include "debugger/responses/stackresponse.h"
#include "debugger/responses/threadresponse.h"
#include "debugger/responses/threadsresponse.h"
#include "debugger/logbook/offlinesupport.h"
#include "debugger/session/idlewatcher.h"
#include "debugger/session/vmaster.h"
#include "debugger/session/vprocess.h"
#include "debugger/session/vprocessgroup.h"
#include "debugger/session/vsystem2.h"
#include "debugger/values/value.h"
#include "debugger/values/variable.h"
#include "debugger/values/variablesresponse.h"
#include "debugger/variables/kivcpcwidget.h"

#include <QMessageBox>
#include <QTimer>

#include <memory>
#include <QSet>
#include <QWidget>

namespace {

// One request of the actor; the answers of all ranks merge into its
// template, which is read once every asked rank has answered.
class CPCAction : public ActorAction
{
public:
    CPCAction(CPCActor *actor, int page, bool silent)
        : ActorAction(actor, silent)
        , mActor(actor)
        , mPage(page)
    {
        setTemplateResponse(new VariablesResponse);
    }

    void execute(Command *command, Response *response) override
    {
        ActorAction::execute(command, response);
        auto *merged = dynamic_cast<VariablesResponse *>(mergedResponse());
        if (mActor && merged && completed())
            mActor->evaluateResult(merged, mPage);
    }

private:
    QPointer<CPCActor> mActor;
    int mPage;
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
    {
    }

    void addThread(TypesafeIndex<ThreadDisplayIdTag> display, TypesafeIndex<ThreadModelIdTag> model)
    {
        mPendingDisplayIds.append(display.value());
        mPendingModelIds.append(model.value());
    }
    bool isEmpty() const { return mPendingModelIds.isEmpty(); }

    void execute(Command *command, Response *response) override
    {
        ActorAction::execute(command, response);
        auto *answer = dynamic_cast<VariablesResponse *>(response);
        if (!answer || mPendingModelIds.isEmpty())
            return;
        labelValues(*answer, CompactSet<int>(mPendingDisplayIds.takeFirst()));
        mDisplayMerged->merge(nullptr, answer);
        labelValues(*answer, CompactSet<int>(mPendingModelIds.takeFirst()));
        mModelMerged->merge(nullptr, answer);
        mDisplayMerged->setTag(answer->getTag());
        mModelMerged->setTag(answer->getTag());
        if (mPendingModelIds.isEmpty() && mActor)
            mActor->evaluateResult(mDisplayMerged.data(), mModelMerged.data(), 0);
    }

private:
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
};

// Comparisons of this many ranks or more go by sampling first.
constexpr int SamplingThreshold = 300;

// The last location kind a result is split by.
constexpr int LastListedLocation = PointerLocation::GpuHeap;

QList<CPCVariableData> constructData(const Variable &variable, bool located, int mode)
{
    QList<Value *> values;
    for (const auto &scalar : variable.scalarValues())
        values.append(scalar.second.get());
    for (const auto &aggregate : variable.aggregateValues())
        values.append(aggregate.get());
    QList<CPCVariableData> rows;
    if (located) {
        for (int kind = 0; kind <= LastListedLocation; ++kind) {
            for (Value *value : values) {
                const CompactSet<int> ranks
                    = value->ranksAtPointerLocation(PointerLocation::Enum(kind));
                if (!ranks.isEmpty())
                    rows.append(CPCVariableData(value->text(), ranks));
            }
        }
        return rows;
    }
    for (const Value *value : values)
        rows.append(CPCVariableData(value->text(), mode == 1 ? value->threads() : value->ranks()));
    return rows;
}

QString alreadyUsingMessage()
{
    const ZorvaneTool *tool = ZorvaneTool::currentTool();
    return CPCActor::tr("%1 is already using the values below to label each process.")
        .arg(tool ? tool->getFriendlyName() : QString());
}

} // namespace

CPCActor::CPCActor(QWidget *parent, const char *name)
    : Actor(parent)
    , mViewer(new KIVCPCWidget(parent))
{
    setObjectName(QLatin1String(name));
    setSimultaneousSilentActionsAllowed(true);
    mViewer->setCompareAcrossProcs();
    connect(mViewer, &KIVCPCWidget::doComparison, this, &CPCActor::update);
    connect(mViewer, &KIVCPCWidget::cancelled, this, &CPCActor::cancel);
    connect(mViewer, &KIVCPCWidget::closed, this, &CPCActor::cancel);
    connect(mViewer, &KIVCPCWidget::launchAssistant, this, &CPCActor::launchAssistant);
    connect(this, &Actor::progressChanged, mViewer, &KIVCPCWidget::setProgress);
    connect(this, &Actor::busyChanged, mViewer, [this](bool busy) {
        if (mViewer)
            mViewer->setBusy(busy);
    });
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

void CPCActor::ranksChanged(QString)
{
    // A hidden window is not compared again behind the user's back.
    if (isVisible())
        mViewer->compareClicked();
}

void CPCActor::clearResult()
{
    mRows.clear();
}

void CPCActor::cancel()
{
    Actor::cancel();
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
    if (mMode == 0)
        return;
    mMode = 0;
    clearResult();
    if (mViewer)
        mViewer->setCompareAcrossProcs();
}

void CPCActor::compareAcrossThreads()
{
    if (mMode == 1)
        return;
    mMode = 1;
    clearResult();
    if (mViewer)
        mViewer->setCompareAcrossThreads();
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
    clearResult();
    if (!mViewer)
        return;
    VProcessGroup *group = VProcessGroup::getCurrent();
    if (!group || !VProcess::getCurrent() || group->getSize() == 0) {
        mViewer->comparisonDone();
        return;
    }
    mExpression = expression;
    mSignificantFigures = mViewer->isRounded() ? mViewer->getSignificantFigures() : 0;
    mFilter = mViewer->getFilter();
    KIVConfig *config = KIVConfig::getInstance();
    if (mMode == 1) {
        compareThreads(group->getCurrentVProcess());
        return;
    }
    if (group->getSize() >= SamplingThreshold) {
        // Large groups are compared by sampling first, which is not done
        // here yet: the window goes back to idle.
        mViewer->comparisonDone();
        return;
    }
    if (config && config->getAutoAlignStackFrames()) {
        if (!PauseQuery(mViewer).pauseGroupAndContinue(group)) {
            mViewer->comparisonDone();
            return;
        }
        group->syncProcs();
    }
    mRanks = group->getMemberRanks();
    const bool full = config && config->isMemoryDebuggingActive();
    VMaster::getExpressionForCPC(mRanks, mExpression, mFilter, mSignificantFigures, full,
                                 new CPCAction(this, 0, false));
}

void CPCActor::compareThreads(VProcess *process)
{
    ThreadsResponse *threads = process ? process->peekThreads() : nullptr;
    if (!threads) {
        mViewer->comparisonDone();
        return;
    }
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
    auto *action = new CTCAction(this);
    const ThreadIndex current = process->getCurrentThread();
    for (ThreadIndex index = ThreadIndex::ZERO; index.value() < threads->getNumThreads(); ++index) {
        if (!process->isThreadVisible(index) || !process->getVMaster())
            continue;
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

void CPCActor::evaluateResult(VariablesResponse *display, VariablesResponse *, int page)
{
    // The column of model ids belongs to the result table, which shows the
    // rows; the rows here hold the display ids.
    evaluateResult(display, page);
}

void CPCActor::evaluateResult(VariablesResponse *merged, int)
{
    if (!mViewer)
        return;
    mViewer->setProgress(1.0);
    const Variable *variable = merged && !merged->getVariables().empty()
        ? merged->getVariables().front().get()
        : nullptr;
    if (variable) {
        bool located = false;
        for (const auto &scalar : variable->scalarValues())
            located = located || scalar.second->hasPointerLocations();
        for (const auto &aggregate : variable->aggregateValues())
            located = located || aggregate->hasPointerLocations();
        mRows = constructData(*variable, located, mMode);
    }
    mViewer->comparisonDone();
    emit comparisonDone();
}

void CPCActor::addToGroupList(const CPCVariableData &row, QList<CPCVariableData> &groups) const
{
    if (row.processSet.isEmpty())
        return;
    const QString value = row.value.isEmpty() ? QStringLiteral("<...>") : row.value;
    groups.append(CPCVariableData(mExpression + QLatin1Char('=') + value, row.processSet));
}

void CPCActor::createCPCGroups()
{
    if (mMode != 0)
        return;
    const int rows = mRows.size();
    if (rows > 50) {
        QMessageBox::critical(
            mViewer, tr("Create Groups"),
            tr("There are too many unique values (%0) to create groups from.").arg(rows));
        return;
    }
    if (rows > 10
        && QMessageBox::critical(
               mViewer, tr("Create Groups"),
               tr("This will create %0 groups. Are you sure you want to continue?").arg(rows),
               QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            != QMessageBox::Yes)
        return;
    QList<CPCVariableData> groups;
    for (const CPCVariableData &row : mRows)
        addToGroupList(row, groups);
    emit addGroups(groups);
}

QMap<int, int> CPCActor::generatePossibleRankMapping(QString *message) const
{
    const auto fail = [message](const QString &text) {
        if (message)
            *message = text;
        return QMap<int, int>();
    };
    if (mRows.isEmpty())
        return {};
    QMap<int, int> mapping;
    QSet<int> used;
    for (const CPCVariableData &row : mRows) {
        if (row.processSet.totalSize() != 1)
            return fail(tr("The values are not unique to each process."));
        bool ok = false;
        const int label = row.value.toInt(&ok, 10);
        if (!ok || label < 0)
            return fail(tr("At least one of the values below isn't a positive integer."));
        const int rank = (*row.processSet.begin()).first;
        if (mapping.contains(rank) || used.contains(label))
            return fail(tr("The values are not unique to each process."));
        mapping.insert(rank, label);
        used.insert(label);
    }
    bool allSame = true;
    bool othersKept = false;
    for (int i = 0; i < VProcess::getTotal(); ++i) {
        const VProcess *process = VProcess::at(i);
        if (!process)
            continue;
        const int rank = process->getRank();
        if (mapping.contains(rank)) {
            allSame = allSame && mapping.value(rank) == rank;
            continue;
        }
        if (used.contains(rank))
            return fail(tr("At least one of the values below conflicts with the label of a "
                           "process outside this group."));
        mapping.insert(rank, rank);
        used.insert(rank);
        othersKept = true;
    }
    if (allSame)
        return fail(alreadyUsingMessage());
    if (othersKept && message)
        *message = tr("Click here to relabel the processes listed below; the others will keep "
                      "their current labels.");
    return mapping;
}

void CPCActor::assignNewRanks()
{
    if (mMode != 0 || !mViewer)
        return;
    QString message;
    const QMap<int, int> mapping = generatePossibleRankMapping(&message);
    if (mapping.isEmpty()) {
        if (!message.isNull())
            QMessageBox::warning(mViewer, tr("Cross-Process Comparison"), message);
        return;
    }
    VSystem2 *session = VSystem2::getVSystem2();
    if (!session)
        return;
    if (!PauseQuery(mViewer).pauseAllAndContinue(true)) {
        QMessageBox::critical(mViewer, tr("Assign New Ranks"),
                              tr("All processes must be paused before changing ranks."));
        return;
    }
    auto *watcher = qobject_cast<IdleWatcher *>(OfflineSupport::idleWatcher());
    if (watcher)
        watcher->updateNow();
    const bool idle = watcher ? watcher->isIdle() : session->getBusyCount() == 0;
    if (!idle) {
        // The comparison's own answer may still count as busy: wait a while
        // for the processes to settle, then try again.
        if (!watcher) {
            idleTimeout();
            return;
        }
        auto *timer = new QTimer(this);
        timer->setSingleShot(true);
        QPointer<QTimer> guard(timer);
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = connect(watcher, &IdleWatcher::idle, this, [this, guard, connection] {
            QObject::disconnect(*connection);
            delete guard.data();
            if (mViewer)
                mViewer->setIdle();
            assignNewRanks();
        });
        connect(timer, &QTimer::timeout, this, [this, timer] {
            timer->deleteLater();
            idleTimeout();
        });
        if (mViewer)
            mViewer->setBusy(true, true);
        timer->start(idleWaitMs);
        return;
    }
    session->mapRanks(mExpression, mapping);
}

void CPCActor::idleTimeout()
{
    if (mViewer)
        mViewer->setBusy(false, true);
    QMessageBox::critical(mViewer, tr("Assign New Ranks"),
                          tr("All processes must be idle before changing ranks."));
}
