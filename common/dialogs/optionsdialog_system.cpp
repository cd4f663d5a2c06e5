// The System page: MPI implementation and launcher, debugger back end and
// launch options.
#include "optionsdialog.h"

#include "optionsdialogform.h"

#include "common/config/kivconfig.h"
#include "common/launch/debuggers.h"
#include "common/launch/sessionlaunch.h"
#include "common/portal/portal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QWidget>

namespace {

// Either the portal or its launch object can be missing, and both cases come back as null, so the
// callers in this file test the result before they use it.
SessionLaunch *launcher()
{
    Portal *portal = Portal::getInstance();
    return portal ? portal->sessionLaunch() : nullptr;
}

// QComboBox::insertSeparator() adds a real item with an index of its own and marks it with this
// accessible description. Code that works by index has to ask here before it treats an item as a
// name.
bool isSeparator(const QComboBox *box, int index)
{
    return box->itemData(index, Qt::AccessibleDescriptionRole).toString()
        == QLatin1String("separator");
}

// The first entry (not a separator) whose text equals the text exactly; -1
// when none does.
int indexOfText(const QComboBox *box, const QString &text)
{
    for (int index = 0; index < box->count(); ++index) {
        if (!isSeparator(box, index) && box->itemText(index) == text)
            return index;
    }
    return -1;
}

// Gives the file chooser its starting directory: "/home/jobs/a.kgf" yields "/home/jobs", a bare
// "a.kgf" yields ".", and an empty path stays empty.
QString directoryOf(const QString &path)
{
    return path.isEmpty() ? QString() : QFileInfo(path).path();
}

} // namespace

QPixmap getAvailabilityPixmap(bool available)
{
    // The pixmaps load on the first call rather than at program start, because a QPixmap needs an
    // existing QGuiApplication.
    static const QPixmap tick(QStringLiteral(":/shutdownProgressDialog/tick.xpm"));
    static const QPixmap cross(QStringLiteral(":/kiv/cross.xpm"));
    return available ? tick : cross;
}

// autoDetectText has to be set before the items are added: the first item added becomes current
// and fires on_MPIImplementation_currentIndexChanged, which compares the item's text with it. The
// stored choice is not restored here; selectStoredMpiImplementation does that and needs the list
// filled first.
void OptionsDialog::updateMPIImplementationList()
{
    if (!hostHasBackendSupport())
        return;
    KIVConfig *config = KIVConfig::getInstance();
    const MPIVersionInfo automatic
        = config ? config->determineMPIVersionInfo(MPIVersionInfo::AUTO_DETECT) : MPIVersionInfo();
    autoDetectText = QStringLiteral("Auto-Detect (%1)").arg(automatic.getDisplayName());

    ui->MPIImplementation->clear();
    QStringList entries {autoDetectText};
    mpiListFetched = false;
    SessionLaunch *launch = launcher();
    if (config && launch) {
        const LaunchConfig settings(*config);
        // When the query gives no answer, Auto-Detect stays the sole entry.
        const Maybe<QStringList> valid = launch->getValidMpiVersions(settings);
        mpiListFetched = valid.isValid();
        entries += valid.valueOr(QStringList());
    }
    ui->MPIImplementation->addItems(entries);
    // The separator goes below Auto-Detect in brisk launch mode and below the first three entries
    // otherwise. With five entries it lands at index 3; with Auto-Detect alone, 3 is cut to the
    // count of 1 and the separator ends the list.
    int separator = config && config->briskLaunchMode ? 1 : 3;
    if (separator > ui->MPIImplementation->count())
        separator = ui->MPIImplementation->count();
    ui->MPIImplementation->insertSeparator(separator);
}

// An empty result means that no config name is known, and both callers then change nothing.
// Auto-Detect is matched against the member because its text includes the detected implementation
// and so varies.
QString OptionsDialog::displayNameToConfigName(const QString &displayName)
{
    if (displayName == autoDetectText)
        return MPIVersionInfo::AUTO_DETECT;
    SessionLaunch *launch = launcher();
    if (!launch)
        return QString();
    return launch->getMPIVersionDisplayNameToConfigName(displayName).valueOr(QString());
}

void OptionsDialog::selectStoredMpiImplementation()
{
    KIVConfig *config = KIVConfig::getInstance();
    if (!config)
        return;
    // Auto-Detect is the fallback: it stays selected when the launcher is missing or cannot turn
    // the stored config name into a display name.
    QString wanted = autoDetectText;
    if (config->mpiName != MPIVersionInfo::AUTO_DETECT) {
        if (SessionLaunch *launch = launcher()) {
            const QString display
                = launch->getMPIVersionConfigNameToDisplayName(config->mpiName).valueOr(QString());
            if (!display.isEmpty())
                wanted = display;
        }
    }
    // A display name that is not in the list gives -1, which leaves the combo box with no current
    // entry; the change handler ignores negative indexes.
    ui->MPIImplementation->setCurrentIndex(indexOfText(ui->MPIImplementation, wanted));
}

void OptionsDialog::storeMpiImplementation()
{
    KIVConfig *config = KIVConfig::getInstance();
    // A list the launch host did not answer says nothing about the user's
    // choice: the stored implementation stays.
    if (!config || !mpiListFetched)
        return;
    const QString name = displayNameToConfigName(ui->MPIImplementation->currentText());
    if (!name.isEmpty())
        config->setMPIName(name);
}

// Runs on user choices and also while the list is being cleared and refilled, hence the checks for
// -1 and for the separator. It adapts the launcher row's texts to the chosen implementation and
// stores nothing.
void OptionsDialog::on_MPIImplementation_currentIndexChanged(int mpiIndex)
{
    KIVConfig *config = KIVConfig::getInstance();
    if (!config || mpiIndex < 0 || isSeparator(ui->MPIImplementation, mpiIndex))
        return;
    const QString name = displayNameToConfigName(ui->MPIImplementation->itemText(mpiIndex));
    if (name.isEmpty())
        return;
    const MPIVersionInfo info = config->determineMPIVersionInfo(name);
    if (!info.isValid())
        return;
    // Just the file name is shown: a default launcher "/opt/mpi/bin/mpiexec" gives "Override
    // default mpiexec path" and the example "/usr/local/bin/mpiexec".
    const QString launcherName = QFileInfo(info.getDefaultMPIExecutableName()).fileName();
    ui->overrideMpiRunCheckbox->setText(
        QStringLiteral("&Override default %1 path: ").arg(launcherName));
    ui->mpirun->setPlaceholderText(QStringLiteral("e.g. /usr/local/bin/%1").arg(launcherName));
    ui->copyFilesCheckBox->hide();
}

// The path field and its browse button are usable when the override box is ticked and no program
// is running, so this has to be called again whenever either condition changes.
void OptionsDialog::updateLauncherRowEnabled()
{
    const bool enable = !running && ui->overrideMpiRunCheckbox->isChecked();
    ui->mpirun->setEnabled(enable);
    ui->pathMpiRunBrowseBtn->setEnabled(enable);
}

void OptionsDialog::fillDebuggerList()
{
    ui->debuggerName->clear();
    Debuggers *debuggers = Portal::debuggers();
    const Maybe<QStringList> names
        = debuggers ? debuggers->userDebuggerView() : Maybe<QStringList>();
    const Maybe<QList<bool>> available
        = debuggers ? debuggers->userAvailabilityView() : Maybe<QList<bool>>();
    // This flag follows the names alone. If just the availability query fails, the entries all
    // show the cross but the user's choice can still be stored.
    debuggerListFetched = names.isValid();
    const QStringList shown = names.valueOr(QStringList());
    const QList<bool> flags = available.valueOr(QList<bool>());
    // Every name is shown; a name without a flag counts as unavailable.
    for (int index = 0; index < shown.size(); ++index)
        ui->debuggerName->addItem(QIcon(getAvailabilityPixmap(flags.value(index, false))),
                                  shown.at(index));
    KIVConfig *config = KIVConfig::getInstance();
    if (!debuggers || !config)
        return;
    // The index comes from a separate query than the names, so it is checked against the filled
    // list; out of range, the first entry stays current.
    const Maybe<int> index = debuggers->userDebuggerIndex(config->getDefaultDebugger());
    if (index.isValid() && index.value() >= 0 && index.value() < ui->debuggerName->count())
        ui->debuggerName->setCurrentIndex(index.value());
}

void OptionsDialog::storeDebugger()
{
    KIVConfig *config = KIVConfig::getInstance();
    Debuggers *debuggers = Portal::debuggers();
    // As with the MPI list: without an answer from the host the stored
    // debugger stays.
    if (!config || !debuggers || !debuggerListFetched)
        return;
    // The shown text is translated back to the debugger's name; when that fails, the configuration
    // keeps its old value.
    const Maybe<QString> name = debuggers->getDebuggerName(ui->debuggerName->currentText());
    if (name.isValid())
        config->setDefaultDebugger(name.value());
}

void OptionsDialog::on_debuggerName_currentIndexChanged(int)
{
    updateMaxDebuggersPerNodeWidgetVisibility();
}

void OptionsDialog::updateMaxDebuggersPerNodeWidgetVisibility()
{
    ui->maxDebuggersPerNodeWidget->hide();
}

// Automatic Root and Workers groups and a default groups file are alternatives, so switching one
// on greys out the whole row of the other.
void OptionsDialog::setRootWorkersGroupsRow(bool rootWorkers)
{
    ui->groupsFileLbl->setEnabled(!rootWorkers);
    ui->groupsFile->setEnabled(!rootWorkers);
    ui->reqFileList->setEnabled(!rootWorkers);
}

void OptionsDialog::setDefaultGroupFile(QString file)
{
    ui->groupsFile->setText(file);
}

QString OptionsDialog::getDefaultGroupFile() const
{
    return ui->groupsFile->text();
}

void OptionsDialog::browsePathToMpiRun()
{
    const QString text = ui->mpirun->text();
    Portal *portal = Portal::getInstance();
    // Variables are expanded just to find the starting directory. If the user cancels, the field
    // keeps its text with the variables still in it.
    const QString expanded = portal && !text.isEmpty() ? portal->expandVariables(text) : text;
    const QString chosen = chooseFile(QStringLiteral("Choose mpirun Executable"),
                                      directoryOf(expanded), QString(), true);
    if (!chosen.isEmpty())
        ui->mpirun->setText(chosen);
}

void OptionsDialog::reqFileListClicked()
{
    const QString chosen
        = chooseFile(QStringLiteral("Choose Group File"), directoryOf(ui->groupsFile->text()),
                     QStringLiteral("Group File (*.kgf)"), true);
    if (!chosen.isEmpty())
        ui->groupsFile->setText(chosen);
}

// Asks until the user cancels, the file passes the check or the user insists on it. A missing
// launcher or an unanswered check also ends the loop, and the field then keeps its old text.
void OptionsDialog::reqNodeListClicked()
{
    Portal *portal = Portal::getInstance();
    const QString text = ui->nodeListFile->text();
    QString current = portal && !text.isEmpty() ? portal->expandVariables(text) : text;
    for (;;) {
        const QString chosen = chooseFile(QStringLiteral("Choose Node List File"),
                                          directoryOf(current), QString(), true);
        if (chosen.isEmpty())
            return;
        // Remembered even if the file is refused, so that after a No the chooser reopens in that
        // file's directory.
        current = chosen;
        SessionLaunch *launch = launcher();
        if (!launch)
            return;
        const Maybe<BoolQStringQPair> check = launch->checkAttachNodeList(current);
        if (!check.isValid())
            return;
        if (check.value().first) {
            ui->nodeListFile->setText(current);
            return;
        }
        // The check's own explanation takes precedence; the general wording serves when it gave
        // none.
        const QString explanation = check.value().second;
        const QString question = !explanation.isEmpty()
            ? explanation + QLatin1Char('\n')
                + QStringLiteral("Are you sure you want to choose this file?")
            : QStringLiteral("The file \"%1\" does not appear to contain a newline-separated list "
                             "of nodes.\nAre you sure you want to choose this file?")
                  .arg(current);
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Nodes List File"), question,
                        QMessageBox::Yes | QMessageBox::No, this);
        if (runModal(box) == QMessageBox::Yes) {
            ui->nodeListFile->setText(current);
            return;
        }
    }
}
