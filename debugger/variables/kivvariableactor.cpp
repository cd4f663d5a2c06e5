#include "kivvariableactor.h"

#include "common/utils/fileutil.h"
#include "common/utils/suiteenv.h"
#include "debugger/responses/positionresponse.h"
#include "debugger/responses/stackresponse.h"
#include "debugger/responses/whatisresponse.h"
#include "debugger/session/morphable.h"
#include "debugger/session/vmaster.h"
#include "debugger/session/vprocess.h"
#include "debugger/session/vprocessgroup.h"
#include "debugger/values/value.h"
#include "debugger/values/variable.h"
#include "debugger/values/variablesresponse.h"
#include "debugger/variables/variablemodel.h"
#include "debugger/variables/variableview.h"

#include <QPersistentModelIndex>
#include <QTimer>

#include <utility>

namespace {

// Each answer is capped, so that one huge array cannot flood the pane.
constexpr int FetchElementLimit = 1000;
constexpr int ClearDelayMs = 100;

// Puts the answer for one row under it. A fetch for a row that existed is
// silent; one for the model's root (an invalid index) makes the pane busy.
// Every fetch is ended exactly once: when its answer arrives, or when the
// request goes without one (a new refresh cancelled it, the process went),
// since a fetch never ended would keep every later refresh of the model
// from ending.
class KIVReplaceValueAction : public ActorAction
{
    Q_OBJECT

public:
    KIVReplaceValueAction(KIVVariableActor *actor, const QModelIndex &index, int stripDepth)
        : ActorAction(actor, index.isValid())
        , mActor(actor)
        , mModel(actor->model())
        , mIndex(index)
        , mStripDepth(stripDepth)
        , mWasInvalid(!index.isValid())
    {
    }

    ~KIVReplaceValueAction() override
    {
        // Ended later, from the event loop: the end may start the model's
        // next steps, which must not meet an action half destroyed.
        if (!mEnded && mModel) {
            VariableModel *model = mModel.data();
            const QPointer<KIVVariableActor> actor = mActor;
            const QPersistentModelIndex index = mIndex;
            QMetaObject::invokeMethod(
                model,
                [model, actor, index] {
                    if (actor)
                        actor->endAbandonedFetch(index);
                    else
                        model->endFetchMore(index);
                },
                Qt::QueuedConnection);
        }
    }

    void execute(Command *command, Response *response) override
    {
        Q_UNUSED(command)
        if (mEnded || !mModel)
            return;
        // The row went while the answer was on its way.
        if (!mIndex.isValid() && !mWasInvalid) {
            endFetch();
            return;
        }
        auto *received = dynamic_cast<VariablesResponse *>(response);
        VariablesResponse *answer = received;
        if (answer && mStripDepth != 0)
            answer = answer->strip(mStripDepth);
        if (answer && !answer->getVariables().empty()) {
            Variable *first = answer->getVariables().front().get();
            // The levels cut off carry no language of their own: the
            // received answer's is the one that applies.
            const LanguageTag language = received->getLanguage();
            for (const auto &entry : first->scalarValues()) {
                if (entry.second->language() == LanguageAuto)
                    entry.second->setLanguage(language);
            }
            for (const auto &value : first->aggregateValues()) {
                if (value->language() == LanguageAuto)
                    value->setLanguage(language);
            }
            mModel->takeValue(mIndex, first);
        }
        endFetch();
    }

private:
    void endFetch()
    {
        if (std::exchange(mEnded, true))
            return;
        if (mModel)
            mModel->endFetchMore(mIndex);
    }

    QPointer<KIVVariableActor> mActor;
    QPointer<VariableModel> mModel;
    QPersistentModelIndex mIndex;
    const int mStripDepth;
    const bool mWasInvalid;
    bool mEnded = false;
};

// The spread of the top-level values over the group's processes or the
// process's threads: every answer merges into one, which the model reads.
class StatisticsAction : public ActorAction
{
    Q_OBJECT

public:
    explicit StatisticsAction(KIVVariableActor *actor)
        : ActorAction(actor, true)
        , mActor(actor)
    {
        setTemplateResponse(new VariablesResponse);
        connect(this, &Action::completeMergedResponse, this, &StatisticsAction::setStatistics);
    }

public slots:
    void setStatistics(Command *command, Response *response)
    {
        Q_UNUSED(command)
        // A request cancelled by a newer refresh holds a part of the old
        // spread at most: the sparklines would show stale values.
        if (wasCancelled())
            return;
        auto *merged = dynamic_cast<VariablesResponse *>(response);
        VariableModel *model = mActor ? mActor->model() : nullptr;
        if (merged && model)
            model->addStatistics(merged);
    }

private:
    QPointer<KIVVariableActor> mActor;
};

class GetTypeAction : public ActorAction
{
    Q_OBJECT

public:
    GetTypeAction(KIVVariableActor *actor, const QModelIndex &index)
        : ActorAction(actor, true)
        , mActor(actor)
        , mIndex(index)
    {
    }

    void execute(Command *command, Response *response) override
    {
        Q_UNUSED(command)
        auto *answer = dynamic_cast<WhatisResponse *>(response);
        VariableModel *model = mActor ? mActor->model() : nullptr;
        if (answer && model && mIndex.isValid() && !answer->getType().isEmpty())
            model->setType(mIndex, answer->getType());
    }

private:
    QPointer<KIVVariableActor> mActor;
    QPersistentModelIndex mIndex;
};

// The main window's state: from the end of the start-up until the session
// is killed.
bool sessionHasStarted()
{
    return ActorBase::isSessionRunning();
}

bool inPythonFrame(const VProcess *process)
{
    const StackResponse *stack = process->getCurrentStack();
    if (!stack || stack->frame() < 0 || stack->frame() >= stack->frameCount())
        return false;
    const PositionResponse *frame = stack->frameAt(stack->frame());
    return frame && FileUtil::isPythonSourceCode(frame->file);
}

} // namespace

KIVVariableActor::KIVVariableActor(VariableModel *model, VariableView *view)
    : Actor(view)
    , mModel(model)
    , mClearTimer(new QTimer(this))
{
    setSimultaneousSilentActionsAllowed(true);
    mClearTimer->setSingleShot(true);
    mClearTimer->setInterval(ClearDelayMs);
    // The clear runs a turn after the timeout: emptying a large pane takes a
    // while, and the answer's arrival may share the turn of the timeout.
    connect(mClearTimer, &QTimer::timeout, this, [this] {
        mClearDue = true;
        QMetaObject::invokeMethod(this, &KIVVariableActor::clearWhenDue, Qt::QueuedConnection);
    });
    // Queued: the pane is idle also for a moment inside a refresh, between
    // cancelling the old request and sending the new one.
    connect(this, &Actor::idle, this, &KIVVariableActor::endAbandonedFetches,
            Qt::QueuedConnection);
}

void KIVVariableActor::endAbandonedFetch(const QPersistentModelIndex &index)
{
    // While a refresh request runs, an end now would end that refresh before
    // its answer has filled the model: the end waits until the pane is idle.
    if (isBusy()) {
        mAbandonedFetches.append(index);
        return;
    }
    if (mModel)
        mModel->endFetchMore(index);
}

void KIVVariableActor::endAbandonedFetches()
{
    if (isBusy() || mAbandonedFetches.isEmpty())
        return;
    const QList<QPersistentModelIndex> abandoned = std::exchange(mAbandonedFetches, {});
    for (const QPersistentModelIndex &index : abandoned) {
        if (mModel)
            mModel->endFetchMore(index);
    }
}

KIVVariableActor::~KIVVariableActor() = default;

VariableModel *KIVVariableActor::model() const
{
    return mModel.data();
}

void KIVVariableActor::startClearTimer()
{
    mClearTimer->start();
}

void KIVVariableActor::stopClearTimer()
{
    mClearTimer->stop();
    mClearDue = false;
}

void KIVVariableActor::clearWhenDue()
{
    // An answer that came in between holds the values to show.
    if (!std::exchange(mClearDue, false))
        return;
    clear();
}

void KIVVariableActor::clear()
{
    if (mModel)
        mModel->clearTopLevelValues();
}

void KIVVariableActor::fetchMore(const QModelIndex &index, const QString &expression,
                                 int stripDepth)
{
    if (!mModel)
        return;
    VProcess *process = VProcess::getCurrent();
    VMaster *master = process ? process->getVMaster() : nullptr;
    if (!process || !process->isReady() || !master) {
        mModel->endFetchMore(index);
        return;
    }
    master->getExpressionWithLimits(expression, FetchElementLimit,
                                    new KIVReplaceValueAction(this, index, stripDepth));
}

void KIVVariableActor::setValue(const QString &expression, const QString &value)
{
    if (VProcess *process = VProcess::getCurrent())
        process->setVariable(expression, value);
}

void KIVVariableActor::requestSparklines(const QStringList &expressions,
                                         const QStringList &values, const QList<int> &tags)
{
    if (!sessionHasStarted())
        return;
    const bool groupFocus = Morphable::getFocusMode() == FocusGroup;
    if (!groupFocus && suiteEnvFlag("DISABLE_THREAD_SPARKLINES"))
        return;
    if (isBusy())
        return;
    VProcess *process = VProcess::getCurrent();
    if (!process)
        return;
    // Nothing to spread: a request without expressions asks the back end
    // for nothing.
    if (expressions.isEmpty())
        return;
    if (!groupFocus) {
        if (inPythonFrame(process))
            return;
        VMaster::getExpressionListForThreadCompare(process->getRank(), expressions, tags, values,
                                                   new StatisticsAction(this));
        return;
    }
    const VProcessGroup *group = VProcessGroup::getCurrent();
    if (!group)
        return;
    const ProcessSet ready = VProcess::getReadySubSet(group->getMemberRanks());
    VMaster::getExpressionListForGroupCompare(ready, expressions, tags, values,
                                              new StatisticsAction(this));
}

void KIVVariableActor::requestType(const QModelIndex &index, const QString &expression)
{
    if (isBusy())
        return;
    VProcess *process = VProcess::getCurrent();
    if (!process)
        return;
    process->getType(expression, new GetTypeAction(this, index));
}

#include "kivvariableactor.moc"
