/*
 * Supplies the two windows that the task model asks for through installed functions. The
 * please-wait dialog runs modally: it copies the texts that the progress object holds, follows its
 * signals and blocks until the task finishes or the user closes the window. The static check
 * notice is modeless and deletes itself; its checkboxes write straight to the configuration, and
 * its closing is reported to the manager.
 */
#include "common/tasks/ui/backgroundtaskdialogs.h"

#include "common/config/editorconfig.h"
#include "common/config/kivconfig.h"
#include "common/startup/zorvanetool.h"
#include "common/tasks/backgroundtaskmanager.h"
#include "common/tasks/backgroundtaskprogress.h"
#include "common/tasks/ui/backgroundtaskprogressdialog.h"
#include "common/widgets/toplevelwindow.h"
#include "debugger/logbook/boxes/offlineboxes.h"
#include "debugger/logbook/offlinesupport.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QMessageBox>
#include <QVBoxLayout>

#include <memory>

namespace {

QString friendlyToolName()
{
    ZorvaneTool *tool = ZorvaneTool::currentTool();
    return tool ? tool->getFriendlyName() : QString();
}

void runPleaseWaitDialog(BackgroundTaskProgress *progress)
{
    const std::unique_ptr<BackgroundTaskProgressDialog> dialog
        = std::make_unique<BackgroundTaskProgressDialog>(TopLevelWindow::get());
    dialog->setName(progress->name());
    if (!progress->pleaseWaitText().isEmpty())
        dialog->setPleaseWaitText(progress->pleaseWaitText());
    // An existing status text wins; the waiting text is a stand-by for a running task that has not
    // reported one yet.
    if (!progress->statusText().isEmpty())
        dialog->setDetailText(progress->statusText());
    else if (progress->isRunning())
        dialog->setDetailText(BackgroundTaskProgress::tr("Waiting to start"));
    // The texts were copied above because the signals report only later changes. The connections
    // end with the dialog, which is destroyed when this function returns.
    BackgroundTaskProgressDialog *shown = dialog.get();
    QObject::connect(progress, &ProgressObject::progressChanged, shown,
                     &BackgroundTaskProgressDialog::setProgress);
    QObject::connect(progress, &ProgressObject::pleaseWaitTextChanged, shown,
                     &BackgroundTaskProgressDialog::setPleaseWaitText);
    QObject::connect(progress, &ProgressObject::statusTextChanged, shown,
                     &BackgroundTaskProgressDialog::setDetailText);
    QObject::connect(progress, &ProgressObject::finished, shown, &QDialog::accept);
    // Cancelling only passes the request on. After the Cancel button the dialog stays open until
    // finished arrives, whereas Escape has already ended exec().
    QObject::connect(shown, &BackgroundTaskProgressDialog::cancel, progress,
                     &BackgroundTaskProgress::cancel);
    dialog->exec();
}

void showStaticCheckNotice(BackgroundTaskManager *manager)
{
    auto *box = new QMessageBox;
    box->setWindowTitle(BackgroundTaskManager::tr("Static Code Analysis"));
    box->setIcon(QMessageBox::Information);
    // Both place markers are filled in one arg() call, so a percent sequence inside the tool name
    // is not replaced a second time.
    box->setText(BackgroundTaskManager::tr(
                     "%1 is currently set to automatically check your code for potential errors "
                     "(in the \"Code Viewer\" section of the Files->%2).\n\nThis is taking a long "
                     "time for your current application.\n")
                     .arg(friendlyToolName(), QStringLiteral("Preferences"))
                 + BackgroundTaskManager::tr(
                     "\nYou can permanently disable this automatic checking by deselecting the "
                     "checkbox here.\n"));
    auto *layout = new QVBoxLayout;
    auto *keepChecking
        = new QCheckBox(BackgroundTaskManager::tr("Keep static code checking &enabled"));
    auto *keepWarning
        = new QCheckBox(BackgroundTaskManager::tr("&Keep showing this warning in future sessions"));
    // Set before the connections below, so these initial states do not write to the configuration.
    keepChecking->setChecked(true);
    keepWarning->setChecked(true);
    layout->addWidget(keepChecking);
    layout->addWidget(keepWarning);
    // Once inside the grid, the layout and its checkboxes belong to the box and go with it.
    if (auto *grid = qobject_cast<QGridLayout *>(box->layout()))
        grid->addLayout(layout, 1, 1, 1, 1);
    else
        delete layout;
    // Each toggle takes effect at once, not when the box is confirmed: clearing the first checkbox
    // calls setLintEnabled(false) immediately. Without a configuration the checkboxes change
    // nothing.
    if (KIVConfig *config = KIVConfig::getInstance()) {
        QObject::connect(keepChecking, &QCheckBox::toggled, config->getEditorConfig(),
                         &EditorConfig::setLintEnabled);
        QObject::connect(keepWarning, &QCheckBox::toggled, config,
                         &KIVConfig::setShowLintTimeout);
    }
    QObject::connect(box, &QMessageBox::finished, manager,
                     &BackgroundTaskManager::staticCheckTimeoutBoxClosed);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // With show() instead of exec(), the caller continues while the notice is open, so the box has
    // to live on the heap and delete itself on closing.
    box->setModal(false);
    OfflineBoxes::answer(box, QMessageBox::Ok, 500);
    box->show();
}

} // namespace

void BackgroundTaskDialogs::install()
{
    BackgroundTaskProgress::setPleaseWaitDialog(runPleaseWaitDialog);
    BackgroundTaskManager::setStaticCheckNotice(showStaticCheckNotice);
}
