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
#include "debugger/session/vsystem2.h"
#include "debugger/values/value.h"
#include "debugger/values/variable.h"
#include "debugger/values/variablesresponse.h"
#include "debugger/variables/variablemodel.h"
#include "debugger/variables/variableview.h"

#include <QPersistentModelIndex>
#include <QTimer>

namespace {

// Each answer is capped, so that one huge array cannot flood the pane.
constexpr int FetchElementLimit = 1000;
constexpr int ClearDelayMs = 100;

// Puts the answer for one row under it. A fetch for a row that existed is
// silent; one for the model's root (an invalid index) makes the pane busy.
class KIVReplaceValueAction : public ActorAction
{
    Q_OBJECT

public:
    KIVReplaceValueAction(KIVVariableActor *actor, const QModelIndex &index, int stripDepth)
        : ActorAction(actor, index.isValid())
        , mActor(actor)
        , mIndex(index)
        , mStripDepth(stripDepth)
        , mWasInvalid(!index.isValid())
    {
    }

    void execute(Command *command, Response *response) override
    {
        Q_UNUSED(command)
        VariableModel *model = mActor ? mActor->model() : nullptr;
        if (!model)
            return;
        // The row went while the answer was on its way.
        if (!mIndex.isValid() && !mWasInvalid) {
            model->endFetchMore(mIndex);
            return;
        }
        auto *answer = dynamic_cast<VariablesResponse *>(response);
        if (answer && mStripDepth != 0)
            answer = answer->strip(mStripDepth);
        if (answer && !answer->getVariables().empty()) {
            Variable *first = answer->getVariables().front().get();
            const LanguageTag language = answer->getLanguage();
            for (const auto &entry : first->scalarValues()) {
                if (entry.second->language() == LanguageAuto)
                    entry.second->setLanguage(language);
            }
            for (const auto &value : first->aggregateValues()) {
                if (value->language() == LanguageAuto)
                    value->setLanguage(language);
            }
            model->takeValue(mIndex, first);
        }
        model->endFetchMore(mIndex);
    }

private:
    QPointer<KIVVariableActor> mActor;
    QPersistentModelIndex mIndex;
    const int mStripDepth;
    const bool mWasInvalid;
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

bool sessionHasStarted()
{
    const VSystem2 *session = VSystem2::getVSystem2();
    return session && session->hasStartupFinished();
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
    connect(mClearTimer, &QTimer::timeout, this, &KIVVariableActor::clear);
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
