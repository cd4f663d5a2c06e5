#include "profiler/mainwindow/lummaingui.h"

#include "common/mainwindow/mainwindow.h"
#include "common/startup/zorvanetool.h"
#include "common/utils/wholewritedevice.h"
#include "debugger/logbook/boxes/offlineboxes.h"
#include "profiler/analysis/gui/mpicommmatrixdialog.h"
#include "profiler/analysis/mpicommheatmapmodel.h"
#include "profiler/mainwindow/mpicommmatrixexportwriter.h"
#include "profiler/profile/profilerdata.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTextStream>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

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

// The file's present content under a fresh name beside it, so that it can
// be put back: a second name of the file where the file system has them,
// else a copy. Null when there is no file, or it could not be kept.
QString keepAside(const QString &path, bool *failed)
{
    *failed = false;
    const QByteArray native = QFile::encodeName(path);
    struct stat info;
    if (::lstat(native.constData(), &info) != 0)
        return QString();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString aside = QStringLiteral("%1.%2.old").arg(
            path, QString::number(QRandomGenerator::global()->generate(), 36));
        // link() claims the name or fails: it replaces nothing and follows
        // no link planted there.
        if (::link(native.constData(), QFile::encodeName(aside).constData()) == 0)
            return aside;
        if (errno == EEXIST)
            continue;
        QFile original(path);
        QFile copy(aside);
        if (original.open(QIODevice::ReadOnly)
            && copy.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            const QByteArray bytes = original.readAll();
            if (original.error() == QFileDevice::NoError && copy.write(bytes) == bytes.size()
                && copy.flush()) {
                copy.setPermissions(original.permissions());
                return aside;
            }
            copy.remove();
        }
        break;
    }
    *failed = true;
    return QString();
}

// The pair file and its bounds file are read together: both are replaced,
// or neither. Each is written whole beside its target first; should the
// pair file then fail, the bounds file there before is put back (or the
// new one goes, when there was none). False with the reason otherwise.
bool commitBoth(QSaveFile &pairs, WholeWriteDevice &pairsOut, QSaveFile &bounds,
                WholeWriteDevice &boundsOut, QString *error)
{
    if (!pairsOut.finish(error) || !boundsOut.finish(error))
        return false;
    bool failed = false;
    const QString aside = keepAside(bounds.fileName(), &failed);
    if (failed) {
        *error = QStringLiteral("Could not keep the earlier file %1").arg(bounds.fileName());
        return false;
    }
    if (!bounds.commit()) {
        *error = bounds.errorString();
        if (!aside.isNull())
            QFile::remove(aside);
        return false;
    }
    if (pairs.commit()) {
        if (!aside.isNull())
            QFile::remove(aside);
        return true;
    }
    *error = pairs.errorString();
    const QByteArray native = QFile::encodeName(bounds.fileName());
    if (aside.isNull())
        ::unlink(native.constData());
    else if (std::rename(QFile::encodeName(aside).constData(), native.constData()) != 0)
        *error += QStringLiteral("; the earlier file %1 is kept as %2")
                      .arg(bounds.fileName(), aside);
    return false;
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
        WholeWriteDevice pairsOut(file);
        WholeWriteDevice boundsOut(bounds);
        QTextStream pairStream(&pairsOut);
        QTextStream boundsStream(&boundsOut);
        MpiCommMatrixDataExport::writeCsv(pairStream, boundsStream, matrices);
        pairStream.flush();
        boundsStream.flush();
        QString error;
        if (!commitBoth(file, pairsOut, bounds, boundsOut, &error)) {
            logExportFailure(error);
            failOfflineStep();
        }
        return;
    } else if (type == MpiCommMatrixDataExportText) {
        WholeWriteDevice out(file);
        QTextStream stream(&out);
        MpiCommMatrixDataExport::writeText(stream, matrices);
        stream.flush();
        QString error;
        if (!out.finish(&error)) {
            logExportFailure(error);
            failOfflineStep();
            return;
        }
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
