// The commit flow of the version-control manager: save, find the
// repository of the entry-point file, show its status, commit the message.
#include "common/launch/versioncontrolsystem.h"
#include "common/vcs/ui/commitdialog.h"
#include "common/vcs/ui/manager.h"
#include "common/vcs/ui/vcsmessages.h"

namespace version_control {

namespace {

// Paths and the tools' output are plain text inside rich-text boxes: a
// "<" or "&" must show as itself, and their lines stay lines.
QString asHtml(const QString &plain)
{
    return plain.toHtmlEscaped().replace(QLatin1Char('\n'), QLatin1String("<br>"));
}

} // namespace

void Manager::commit()
{
    bool proceed = true;
    emit requestPromptSaveAllUnsavedChanges(&proceed);
    if (!proceed)
        return;
    emit requestLocalPathToEntryPointFile(&m_entryPointPath);
    if (m_entryPointPath.isEmpty()) {
        showWarning(m_dialogParent, tr("Unable to Commit"), tr("The project directory is unknown."));
        return;
    }
    System *system = systemFor(m_entryPointPath);
    if (!system) {
        showWarning(m_dialogParent, tr("Unable to Commit"),
                    tr("<p>The path <tt>%1</tt> does not appear to be tracked by a supported "
                       "version control system.</p>")
                        .arg(asHtml(m_entryPointPath)));
        return;
    }
    const Maybe<BoolQStringQPair> status = system->status(normalisedDirectory(m_entryPointPath));
    if (!status.isValid())
        return;
    if (!status.value().first) {
        showWarning(m_dialogParent, tr("Unable to Commit"),
                    tr("<p>Repository status request failed.</p><p>%1</p>")
                        .arg(asHtml(status.value().second)));
        return;
    }
    if (status.value().second.isEmpty()) {
        showWarning(m_dialogParent, tr("Unable to Commit"), tr("No changes found."));
        return;
    }
    delete m_commitDialog.data();
    m_commitDialog = new CommitDialog(status.value().second, m_dialogParent);
    m_commitDialog->setModal(true);
    connect(m_commitDialog, &CommitDialog::userChoiceMade, this, &Manager::commit0);
    m_commitDialog->show();
}

void Manager::commit0()
{
    CommitDialog *dialog = m_commitDialog;
    if (!dialog)
        return;
    if (dialog->userChoice() == CommitDialog::Commit) {
        if (dialog->commitMessage().isEmpty()) {
            showWarning(m_dialogParent, tr("Commit Cancelled"),
                        tr("Cancelling commit due to empty commit message."));
        } else {
            System *system = systemFor(m_entryPointPath);
            const Maybe<BoolQStringQPair> answer = system
                ? system->commit(normalisedDirectory(m_entryPointPath), dialog->commitMessage())
                : Maybe<BoolQStringQPair>();
            // A commit that never answered may or may not have happened: the
            // user must not take it for a success.
            if (!answer.isValid() || !answer.value().first) {
                const QString reason =
                    answer.isValid() ? answer.value().second : tr("Remote connection lost.");
                showWarning(m_dialogParent, tr("Commit Failed"),
                            tr("<p>The commit command failed.</p><p>%1</p>").arg(asHtml(reason)));
            }
        }
    }
    // Called from the dialog's own signal: deleted once that returns. No
    // second choice may arrive while it waits (closing would reject it).
    disconnect(dialog, nullptr, this, nullptr);
    dialog->disconnect(dialog);
    dialog->hide();
    dialog->deleteLater();
    m_commitDialog = nullptr;
    m_entryPointPath.clear();
}

} // namespace version_control
