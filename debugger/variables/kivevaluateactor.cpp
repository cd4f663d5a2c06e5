/*
 * Sends the pane's expressions as one request and writes the answers back into the existing rows.
 * refresh() reads the top-level rows into two parallel lists, and KIVEvaluateAction hands the
 * tagged answer to the model. Without a process that is ready only the values are dropped: the
 * rows are the user's input and must stay.
 */
#include "kivevaluateactor.h"

#include "debugger/logbook/offlinesupport.h"
#include "debugger/session/vprocess.h"
#include "debugger/values/variablesresponse.h"
#include "debugger/variables/variableitem.h"
#include "debugger/variables/variablemodel.h"

#include <QPointer>

namespace {

// One evaluation of the whole list; it keeps the pane busy until answered.
class KIVEvaluateAction : public ActorAction
{
    Q_OBJECT

public:
    explicit KIVEvaluateAction(KIVEvaluateActor *actor)
        : ActorAction(actor, false)
        , mActor(actor)
    {
    }

    void execute(Command *command, Response *response) override
    {
        Q_UNUSED(command)
        VariableModel *model = mActor ? mActor->model() : nullptr;
        // An answer that arrives after the pane has gone is dropped here.
        if (!model)
            return;
        mActor->stopClearTimer();
        auto *answer = dynamic_cast<VariablesResponse *>(response);
        if (answer) {
            model->setDefaultLanguage(answer->getLanguage());
            model->populateFromTags(answer, QModelIndex());
        } else {
            // An error in place of values: the old ones would be stale.
            model->clearTopLevelValues();
        }
        model->endModelRefresh();
    }

private:
    QPointer<KIVEvaluateActor> mActor;
};

} // namespace

void KIVEvaluateActor::refresh()
{
    cancel();
    VariableModel *variables = model();
    if (!variables)
        return;
    VProcess *process = VProcess::getCurrent();
    // No answer will come from here, so the refresh is ended at once.
    if (!process || process->isFinished()) {
        variables->clearTopLevelValues();
        variables->endModelRefresh();
        return;
    }
    if (!process->isReady()) {
        // Values of a running process would be stale; they come back at
        // the next stop.
        variables->clearTopLevelValues();
        return;
    }
    startClearTimer();
    const int rows = variables->rowCount();
    if (rows == 0)
        return;
    QStringList expressions;
    QList<int> tags;
    expressions.reserve(rows);
    tags.reserve(rows);
    // Both lists must keep the same order. Rows "a" with tag 4 and "b" with tag 7 give {a, b} and
    // {4, 7}, so an answer tagged 7 belongs to "b".
    for (int row = 0; row < rows; ++row) {
        const VariableItem item = variables->variableItem(variables->index(row, 0));
        expressions << item.expression(VariableItem::IncludeItemSettings);
        tags << item.tag();
    }
    auto *action = new KIVEvaluateAction(this);
    // Offline work takes a request of its own, with the same lists, limit and action.
    if (OfflineSupport::isOffline())
        process->evalOfflineExpressionListWithTags(expressions, tags, EvaluationLimit, action);
    else
        process->evalExpressionListWithTags(expressions, tags, EvaluationLimit, action);
}

#include "kivevaluateactor.moc"
