/*
 * Gates an export on the element type: setType() refuses non-basic and complex types with a queued
 * message box and starts the export for the rest, and execute() then forwards the array responses
 * to the actor.
 */
#include "debugger/arrays/mdavisualiseaction.h"

#include "common/protocol/arrayresponse.h"
#include "common/startup/zorvanetool.h"
#include "common/widgets/qqueuedmessagebox.h"
#include "debugger/arrays/mdarrayactor.h"
#include "debugger/arrays/mdarrayviewer.h"

MDAVisualiseAction::MDAVisualiseAction(MDArrayActor *actor)
    : MDAExportAction(actor)
    , mActor(actor)
{
}

bool MDAVisualiseAction::setType(const QString &type)
{
    // Runs first because the checks below read hdf5Type() rather than the type argument.
    MDAExportAction::setType(type);
    const ZorvaneTool *tool = ZorvaneTool::currentTool();
    const QString name = tool ? tool->getFriendlyName() : QString();
    if (hdf5Type() == notBasic) {
        QQueuedMessageBox::critical(
            mActor->viewer(), tr("Visualise Error"),
            tr("%1 can only visualise basic types like int, double, INTEGER, REAL, etc.").arg(name),
            QMessageBox::Ok, QMessageBox::Ok);
        return false;
    }
    if (isComplexType(hdf5Type())) {
        QQueuedMessageBox::critical(mActor->viewer(), tr("Visualise Error"),
                                    tr("%1 can't visualise complex numbers.").arg(name),
                                    QMessageBox::Ok, QMessageBox::Ok);
        return false;
    }
    mActor->startExport(true, false, true, true, false, this);
    return true;
}

void MDAVisualiseAction::execute(Command *, Response *response)
{
    // The cast yields null for a null response or one of another kind, and such answers are
    // dropped.
    if (auto *array = dynamic_cast<ArrayResponse *>(response))
        mActor->visualiseDataReady(array);
}
