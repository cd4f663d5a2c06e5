#include "profiler/mainwindow/lummaingui.h"

#include "common/mainwindow/mainwindow.h"
#include "common/portal/portal.h"
#include "common/widgets/filedialog.h"
#include "profiler/analysis/gui/compareprofilesdialog.h"
#include "profiler/analysis/gui/profilerdatajsonexport.h"
#include "profiler/session/lumworkflow.h"
#include "profiler/timelines/profilerdataselection.h"

#include <QMessageBox>

namespace {

QString profileFileFilter()
{
    return LUMMainGUI::tr("LUM Profile File (*.lum)");
}

// A file the current portal cannot see is reported by name.
bool profileFileExists(QWidget *parent, const QString &fileName)
{
    Portal *portal = Portal::getInstance();
    if (portal && portal->getFileInfo(fileName).exists)
        return true;
    QMessageBox::critical(parent, LUMMainGUI::tr("Compare Profile Files"),
                          LUMMainGUI::tr("The file could not be found:\n%1").arg(fileName),
                          QMessageBox::Ok);
    return false;
}

} // namespace

void LUMMainGUI::loadProfileFile()
{
    // In the debugger the switch calls this slot again in the profiler.
    if (!switchToLUM("1loadProfileFile()"))
        return;
    mRunOrigin = false;
    const QString fileName = FileDialog::getSourceCodeFileName(
            &mainWindow(), tr("Load Profile Data"), QString(), profileFileFilter());
    if (!fileName.isNull())
        loadProfileFile(fileName, QString());
}

void LUMMainGUI::openCompareProfilesDialog()
{
    if (!switchToLUM("1openCompareProfilesDialog()"))
        return;
    mRunOrigin = false;
    CompareProfilesDialog dialog(&mainWindow());
    dialog.setModal(true);
    connect(&dialog, &CompareProfilesDialog::launchAssistant, this,
            &MainGUI::launchAssistantAutoParent);
    // A choice that cannot be compared is said, and the dialog comes back
    // with both paths as they were to be put right.
    for (;;) {
        if (dialog.exec() != QDialog::Accepted)
            return;
        const QString baseline = dialog.getBaselineProfile();
        const QString current = dialog.getCurrentProfile();
        // OK is offered with a field left empty: the box says which.
        const bool noBaseline = baseline.trimmed().isEmpty();
        const bool noCurrent = current.trimmed().isEmpty();
        if (noBaseline || noCurrent) {
            const QString text = noBaseline && noCurrent
                ? tr("No baseline profile file and no current profile file were given.")
                : noBaseline ? tr("No baseline profile file was given.")
                             : tr("No current profile file was given.");
            QMessageBox::critical(&mainWindow(), tr("Compare Profile Files"), text,
                                  QMessageBox::Ok);
            continue;
        }
        // The baseline is checked first, so it is the one named when both
        // are missing.
        if (!profileFileExists(&mainWindow(), baseline)
            || !profileFileExists(&mainWindow(), current))
            continue;
        loadProfileFile(current, baseline);
        return;
    }
}

void LUMMainGUI::saveProfileFile()
{
    const QString fileName = FileDialog::getSourceCodeSaveFileName(
            &mainWindow(), tr("Save Profile Data"), QString(), profileFileFilter());
    // Outside exploration nothing listens, so nothing is written.
    if (fileName.isEmpty())
        return;
    emit saveProfileFile(fileName, ProfilerData::WriteSavedProfile);
    // A profile written takes the file's name; the window then names it as
    // it names a profile opened from that file.
    const ProfilerData *profile = mWorkflow ? mWorkflow->getCurrentProfilerData() : nullptr;
    if (mExploring && profile && profile->sourceLumFile() == fileName) {
        mWorkflow->setCurrentProfileFileName(fileName);
        updateWindowTitle(QString());
    }
}

void LUMMainGUI::exportJson()
{
    // Only an explored profile has anything to export.
    if (!mProfilerDataSelection || !mProfilerDataSelection->currentProfilerData())
        return;
    const QString fileName = FileDialog::getSourceCodeSaveFileName(
            &mainWindow(), tr("Export Profile Data as JSON"), QString(),
            tr("JSON Document (*.json)"));
    if (fileName.isEmpty())
        return;
    const QByteArray json = ProfilerDataJsonExport(mProfilerDataSelection).toJson();
    // A failed write is reported to the user by the writer itself.
    if (ProfilerData::writeViaPortal(fileName, json))
        setMessage(tr("JSON successfully exported to %1").arg(fileName), 2000);
    else
        setMessage(QString(), 2000);
}

bool LUMMainGUI::exportJson(const QString &fileName)
{
    Portal *portal = Portal::getSourceCodeReaderInstance();
    if (!portal || !mProfilerDataSelection || !mProfilerDataSelection->currentProfilerData())
        return false;
    const QByteArray json = ProfilerDataJsonExport(mProfilerDataSelection).toJson();
    return portal->writeBinaryFile(fileName, json) == 0;
}
