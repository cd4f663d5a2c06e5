#include "kivregistersactor.h"

#include "debugger/session/vmaster.h"
#include "debugger/session/vprocess.h"
#include "debugger/values/variablesresponse.h"
#include "debugger/variables/variableitem.h"
#include "debugger/variables/variablemodel.h"

#include <QPointer>

namespace {

// The answer to "get registers": a variables answer, one top-level
// variable per register, named without the "$" the model puts in front.
class RegistersAction : public ActorAction
{
    Q_OBJECT

public:
    explicit RegistersAction(KIVRegistersActor *actor)
        : ActorAction(actor, false)
        , mActor(actor)
    {
    }

    void execute(Command *command, Response *response) override
    {
        Q_UNUSED(command)
        KIVRegistersActor *actor = mActor.data();
        VariableModel *model = actor ? actor->model() : nullptr;
        if (!model)
            return;
        actor->stopClearTimer();
        auto *answer = dynamic_cast<VariablesResponse *>(response);
        // An answer of another kind fills nothing, but the refresh is over.
        if (!answer) {
            model->endModelRefresh();
            return;
        }
        model->setDefaultLanguage(answer->getLanguage());
        model->populate(answer);
        model->endModelRefresh();
        // Rows are counted again each time: a fetch may change them.
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex value = model->index(row, 1);
            if (!value.isValid())
                continue;
            const VariableItem item = model->variableItem(value);
            if (!item.textValue().startsWith(QLatin1Char('{')))
                continue;
            model->fetchMore(value);
            model->setOverrideTypeAndLanguage(value, item.actualType(), item.actualLanguage());
        }
    }

private:
    QPointer<KIVRegistersActor> mActor;
};

} // namespace

void KIVRegistersActor::refresh()
{
    cancel();
    VariableModel *variables = model();
    if (!variables)
        return;
    VProcess *process = VProcess::getCurrent();
    VMaster *master = process ? process->getVMaster() : nullptr;
    if (!process || process->isFinished() || !master) {
        variables->clear();
        variables->endModelRefresh();
        return;
    }
    if (process->isReady()) {
        startClearTimer();
        master->getRegisters(new RegistersAction(this));
        return;
    }
    // Running: the registers come with the next stop's refresh.
    variables->clearNonPersistentData();
}

#include "kivregistersactor.moc"
