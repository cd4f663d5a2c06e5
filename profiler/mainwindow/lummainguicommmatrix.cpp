#include "profiler/mainwindow/lummaingui.h"

#include "common/mainwindow/mainwindow.h"
#include "common/startup/zorvanetool.h"
#include "debugger/logbook/boxes/offlineboxes.h"
#include "profiler/analysis/gui/mpicommmatrixdialog.h"
#include "profiler/analysis/mpicommheatmapmodel.h"
#include "profiler/mainwindow/mpicommmatrixexportwriter.h"
#include "profiler/profile/profilerdata.h"

#include <QSaveFile>
#include <QTextStream>

#include <algorithm>

namespace {

QString friendlyToolName()
{
    const ZorvaneTool *tool = ZorvaneTool::currentTool();
    return tool ? tool->getFriendlyName() : QString();
}

void logExportFailure(const QString &error)
{
    qWarning().noquote() << friendlyToolName() + QStringLiteral(" failed to export data: ")
                    + error;
}

} // namespace

void LUMMainGUI::offlineModeExportMpiCommMatrixData(ProfilerData *data,
                                                    MpiCommMatrixDataExportType type,
                                                    const QString &fileName)
{
    if (!data) {
        failOfflineStep();
        return;
    }
    // Written beside the target and renamed over it, so a failed export
    // leaves an earlier file whole.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        logExportFailure(file.errorString());
        failOfflineStep();
        return;
    }

    const QList<MpiCommMatrixData> matrices = data->mpiCommMatrixData();
    const QString title = friendlyToolName();
    if (data->getUnsupportedCommunicator())
        OfflineBoxes::warningMsgNonBlock(&mWindow, title,
                                         MpiCommMatrixDialog::unsupportedCommunicatorWarning(),
                                         QString());
    const bool timeMatrix
            = std::any_of(matrices.cbegin(), matrices.cend(), [](const MpiCommMatrixData &m) {
                  return m.internalName() == MPI_COMM_MATRIX_TIME;
              });
    if (data->isMpiWaitsomeOrWaitallUsed() && timeMatrix)
        OfflineBoxes::warningMsgNonBlock(&mWindow, title,
                                         MpiCommMatrixDialog::mpiWaitsomeOrWaitallUsedWarning(),
                                         QString());

    if (type == MpiCommMatrixDataExportCsv) {
        QSaveFile bounds(MpiCommMatrixDataExport::boundsFileName(fileName));
        if (!bounds.open(QIODevice::WriteOnly | QIODevice::Text)) {
            logExportFailure(bounds.errorString());
            failOfflineStep();
            return;
        }
        QTextStream pairStream(&file);
        QTextStream boundsStream(&bounds);
        MpiCommMatrixDataExport::writeCsv(pairStream, boundsStream, matrices);
        pairStream.flush();
        boundsStream.flush();
        if (!bounds.commit()) {
            logExportFailure(bounds.errorString());
            failOfflineStep();
            return;
        }
    } else if (type == MpiCommMatrixDataExportText) {
        QTextStream stream(&file);
        MpiCommMatrixDataExport::writeText(stream, matrices);
        stream.flush();
    } else {
        // No format: the parser names one for every export it accepts.
        failOfflineStep();
        return;
    }
    if (!file.commit()) {
        logExportFailure(file.errorString());
        failOfflineStep();
    }
}
