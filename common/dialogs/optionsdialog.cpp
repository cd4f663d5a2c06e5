/*
 * Builds the preferences dialog, loads it from KIVConfig and EditorConfig, and writes the fields
 * back when OK passes its checks. The constructor loads the stored values through
 * setCurrentValues, then pairs each row of the page list with the stacked page of the same index,
 * so the Page enum, the Pages table and the stack must keep one order. OK runs verify first and
 * stores nothing if it fails; Cancel reloads the fields from the store. The portal's answers
 * decide which pages are offered and which typed paths are refused. The warnings of verify go
 * through runModal, where a replaced runner can answer them.
 */
#include "optionsdialog.h"

#include "optionsdialogform.h"

#include "common/config/editorconfig.h"
#include "common/config/kivconfig.h"
#include "common/portal/portal.h"
#include "common/portal/remotefileinfo.h"
#include "common/remote/remotelaunchmanager.h"
#include "common/startup/branding.h"
#include "common/startup/zorvanetool.h"
#include "common/utils/htmlutil.h"
#include "common/utils/platformsupport.h"
#include "common/widgets/filedialog.h"
#include "debugger/logbook/boxes/offlineboxes.h"
#include "platform/kiv-util/pathstring.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFontComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStyleFactory>
#include <QTimer>

// Kept outside the anonymous namespace below: Q_INIT_RESOURCE declares a function of the global
// namespace, so it does not work from inside another one.
static void initOptionsDialogResources()
{
    Q_INIT_RESOURCE(dialogs);
    Q_INIT_RESOURCE(widgets);
}

namespace {

// One row of the page list. The strings are read as Latin-1, so they have to stay within that
// character set.
struct PageEntry
{
    const char *text;
    const char *icon;
    // Sent with launchAssistant when Help is pressed on this page.
    const char *help;
};

// In the order of OptionsDialog::Page.
const PageEntry Pages[] = {
    {"System", ":/options/system.png", "configuration_appendix/optional_configuration.html#system"},
    {"Job Submission", ":/options/queue.png",
     "configuration_appendix/optional_configuration.html#job-submission"},
    {"Code Viewer", ":/options/codeviewer.png",
     "configuration_appendix/optional_configuration.html#code-viewer-settings"},
    {"Appearance", ":/options/appearance.png",
     "configuration_appendix/optional_configuration.html#appearance"},
};
// Taken from the table, so the loop in the constructor and the range check of the help slot follow
// when an entry is added. The enum and the form's stack need the matching page in the same place.
constexpr int PageCount = int(sizeof(Pages) / sizeof(Pages[0]));

} // namespace

OptionsDialog::OptionsDialog(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::Options>())
{
    // Has to run before the icons named in Pages are loaded: a ":/" path finds nothing until its
    // resource is registered.
    initOptionsDialogResources();
    ui->setupUi(this);
    connect(ui->overrideMpiRunCheckbox, &QCheckBox::toggled, this,
            &OptionsDialog::updateLauncherRowEnabled);
    connect(ui->pathMpiRunBrowseBtn, &QPushButton::clicked, this,
            &OptionsDialog::browsePathToMpiRun);
    connect(ui->reqFileList, &QPushButton::clicked, this, &OptionsDialog::reqFileListClicked);
    connect(ui->reqNodeFile, &QPushButton::clicked, this, &OptionsDialog::reqNodeListClicked);
    connect(ui->mRootWorkersCheckBox, &QCheckBox::toggled, this,
            &OptionsDialog::setRootWorkersGroupsRow);
    connect(ui->reqTempList, &QPushButton::clicked, this, &OptionsDialog::reqTempListClicked);
    connect(ui->templateVariablesButton, &QPushButton::clicked, this,
            &OptionsDialog::templateVariablesButton_clicked);
    connect(ui->reqEditor, &QPushButton::clicked, this, &OptionsDialog::reqEditorClicked);
    connect(ui->autodetectColourScheme, &QCheckBox::toggled, this,
            &OptionsDialog::setColourSchemeRowEnabled);

    setWindowTitle(
        QStringLiteral("%1 - %2").arg(QString::fromUtf8(Branding::SuiteName), sc_optionsName()));

    // Filled before setCurrentValues, which picks the stored implementation from this list, and
    // again whenever the remote connection changes.
    updateMPIImplementationList();
    connect(RemoteLaunchManager::getInstance(), &RemoteLaunchManager::connectionChanged, this,
            &OptionsDialog::updateMPIImplementationList);

    setCurrentValues();

    for (int index = 0; index < PageCount; ++index) {
        // Giving the list as parent appends the item and makes the list its owner, so the pointers
        // kept in pageForItem are keys only and are not deleted here.
        auto *item = new QListWidgetItem(QIcon(QLatin1String(Pages[index].icon)),
                                         QLatin1String(Pages[index].text), ui->PageChooser);
        pageForItem.insert(item, ui->OptionPages->widget(index));
    }
    // Connected once every item has its page in pageForItem, so selectPage can look up any row the
    // user picks.
    connect(ui->PageChooser, &QListWidget::currentItemChanged, this, &OptionsDialog::selectPage);

    ui->notWhileRunning_1->hide();
    ui->notWhileRunning_2->hide();
    ui->notWhileRunning_3->hide();

    // Needs the rows added above; showPage does nothing on an empty list.
    showPage(SystemPage);

    // The toolkit's checkable group box draws its check box itself rather
    // than holding one as a child: the group takes the focus in the tab
    // order in its place and toggles with Space.
    ui->OverrideSystemFontSettings->setFocusPolicy(Qt::StrongFocus);

    ui->styleComboBox->addItem(QStringLiteral("Default"));
    ui->styleComboBox->addItems(QStyleFactory::keys());

    ui->maxDebuggersPerNodeWidget->hide();
    // Called by hand because the index may have been set before now, or never changed, and the
    // parts that depend on it must be right from the start.
    on_MPIImplementation_currentIndexChanged(ui->MPIImplementation->currentIndex());

    // OK goes to okClicked and not straight to accept(), so the dialog cannot be accepted with its
    // button before verify has passed.
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &OptionsDialog::okClicked);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &OptionsDialog::cancelClicked);

    Morphable::init();
}

// Defined here because the header only forward-declares Ui::Options, and the unique_ptr needs the
// complete type to delete it.
OptionsDialog::~OptionsDialog() = default;

// An empty function brings back the default, exec().
void OptionsDialog::setModalRunner(ModalRunner runner)
{
    mModalRunner = std::move(runner);
}

void OptionsDialog::setFileChooser(FileChooser chooser)
{
    mFileChooser = std::move(chooser);
}

int OptionsDialog::runModal(QDialog &dialog)
{
    return mModalRunner ? mModalRunner(dialog) : dialog.exec();
}

// Shows the replaced chooser if there is one, otherwise the file dialog for the launch host or for
// this machine, as remote says. The callers take an empty result as cancelled and leave their
// field alone.
QString OptionsDialog::chooseFile(const QString &caption, const QString &directory,
                                  const QString &filter, bool remote)
{
    if (mFileChooser)
        return mFileChooser(this, caption, directory, filter, remote);
    return remote ? FileDialog::getRemoteOpenFileName(this, caption, directory, filter)
                  : FileDialog::getLocalOpenFileName(this, caption, directory, filter);
}

bool OptionsDialog::event(QEvent *e)
{
    // The texts are set once; re-translating would undo what the pages set.
    if (e->type() == QEvent::LanguageChange) {
        // Returning true ends the handling here, so the event does not reach QWidget::event and no
        // changeEvent follows from it.
        e->ignore();
        return true;
    }
    return QDialog::event(e);
}

void OptionsDialog::showEvent(QShowEvent *event)
{
    // Done before the base class handles the event, and on each show, because the portal's answer
    // may have changed while the dialog was closed.
    showOrHideImplementation();
    QDialog::showEvent(event);
}

// The argument is not needed: showOrHideImplementation asks Morphable for the mode itself.
void OptionsDialog::morphToSingleProcess(bool)
{
    showOrHideImplementation();
}

// Shows the page, or the next one down the list if its row is hidden. With System and Job
// Submission hidden, showPage(SystemPage) skips rows 0 and 1 and lands on row 2, Code Viewer. The
// search does not wrap round: if no row from the requested one on is visible, the current page
// stays.
void OptionsDialog::showPage(OptionsDialog::Page page)
{
    for (int row = int(page); row >= 0 && row < ui->PageChooser->count(); ++row) {
        QListWidgetItem *item = ui->PageChooser->item(row);
        if (item->isHidden())
            continue;
        ui->PageChooser->setCurrentItem(item);
        // Set directly as well, because setCurrentItem emits no change when the row is already
        // current, and selectPage would then not run.
        if (QWidget *widget = pageForItem.value(item))
            ui->OptionPages->setCurrentWidget(widget);
        return;
    }
}

// Hides only the row in the list. The stack keeps showing the page if it was open, so a caller
// that hides it has to move on with showPage.
void OptionsDialog::setPageVisible(OptionsDialog::Page page, bool visible)
{
    if (QListWidgetItem *item = ui->PageChooser->item(int(page)))
        item->setHidden(!visible);
}

void OptionsDialog::selectPage(QListWidgetItem *item)
{
    if (QWidget *widget = pageForItem.value(item))
        ui->OptionPages->setCurrentWidget(widget);
}

void OptionsDialog::showQueuePage()
{
    showPage(JobSubmissionPage);
}

void OptionsDialog::showMPIPage()
{
    showPage(SystemPage);
}

void OptionsDialog::showEditorPage()
{
    showPage(CodeViewerPage);
}

// Without a portal the answer is no, which hides the pages that depend on the launch host.
bool OptionsDialog::hostHasBackendSupport()
{
    Portal *portal = Portal::getInstance();
    if (!portal)
        return false;
    const ZorvaneTool *tool = ZorvaneTool::currentTool();
    return portal->hasBackendSupport(tool ? tool->getCanonicalName() : QString());
}

// Has two levels. Without backend support both the System and the Job Submission rows go. With
// support but in single process mode the System row stays, without its two launch groups, and Job
// Submission goes.
void OptionsDialog::showOrHideImplementation()
{
    const bool support = hostHasBackendSupport();
    setPageVisible(SystemPage, support);
    const bool launchOptions = support && !Morphable::isSingleProcessMode();
    ui->buttonGroup5->setVisible(launchOptions);
    ui->buttonGroup6->setVisible(launchOptions);
    setPageVisible(JobSubmissionPage, launchOptions);
    // Hiding a row does not turn the stack, so Job Submission would stay on view after its row has
    // gone.
    const int shown = ui->OptionPages->currentIndex();
    if (!launchOptions && (shown == SystemPage || shown == JobSubmissionPage))
        showPage(CodeViewerPage);
}

// Locks the settings listed here while a run is active and shows the three notes that say so;
// calling it with false undoes both.
void OptionsDialog::setRunning(bool isRunning)
{
    running = isRunning;
    const bool enable = !isRunning;
    // The casts give the braced list a single element type, which the loop needs to deduce it;
    // QueueContainer is a plain QWidget already.
    for (QWidget *widget :
         {static_cast<QWidget *>(ui->MPILbl), static_cast<QWidget *>(ui->MPIImplementation),
          static_cast<QWidget *>(ui->overrideMpiRunCheckbox),
          static_cast<QWidget *>(ui->debuggerLabel), static_cast<QWidget *>(ui->debuggerName),
          ui->QueueContainer, static_cast<QWidget *>(ui->maxDebuggersPerNodeLabel),
          static_cast<QWidget *>(ui->maxDebuggersPerNodeSpinBox),
          static_cast<QWidget *>(ui->useFindArchCheckBox),
          static_cast<QWidget *>(ui->mRootWorkersCheckBox),
          static_cast<QWidget *>(ui->cudaSoftwarePreemptionCheckBox)})
        widget->setEnabled(enable);
    updateLauncherRowEnabled();
    ui->notWhileRunning_1->setVisible(isRunning);
    ui->notWhileRunning_2->setVisible(isRunning);
    ui->notWhileRunning_3->setVisible(isRunning);
    updateMaxDebuggersPerNodeWidgetVisibility();
}

// Fills the fields from the store, dropping whatever was typed; cancelClicked relies on this to
// undo edits. Without a configuration the fields stay as they are.
void OptionsDialog::setCurrentValues()
{
    KIVConfig *config = KIVConfig::getInstance();
    if (!config)
        return;
    EditorConfig *editor = config->getEditorConfig();

    setTabSize(editor->getTabSize());
    setFontName(editor->getFontFamily());
    setFontSize(editor->getFontSize());
    ui->antiAliasCodeViewer->setChecked(editor->getAntiAliasCodeViewer());

    setDefaultGroupFile(config->getGroupsFile(false));
    selectStoredMpiImplementation();
    ui->overrideMpiRunCheckbox->setChecked(config->overrideMpiRun);
    ui->mpirun->setText(config->getMpiRun(LaunchConfig::Current));
    updateLauncherRowEnabled();
    fillDebuggerList();

    ui->templateFile->setText(config->queueTemplateFile);
    // setText emits textChanged, whose slot raises this flag. Clearing it afterwards keeps a mere
    // load from counting as an edit, which would make the template overwrite the stored commands.
    templateFileEdited = false;
    checkTemplateVariablesButton();
    ui->submitCommand->setText(config->queueSubmitCommand);
    ui->jobRegExp->setText(config->queueJobRegExp);
    ui->cancelCommand->setText(config->queueCancelCommand);
    ui->displayCommand->setText(config->queueDisplayCommand);
    // A working copy: the parameters dialog changes this map, and the store sees it only on OK.
    templateVariables = config->queueTemplateVariables;

    ui->nodeListFile->setText(config->getNodeListFile(false));

    ui->editor->setText(editor->getExternalEditor(false));
    ui->mRootWorkersCheckBox->setChecked(config->isRootWorkersGroupsEnabled());
    // setChecked emits toggled only when the state changes. If the box was unchecked and the
    // stored value is false, no signal comes, so the row is set by hand; the colour scheme row
    // below is handled likewise.
    setRootWorkersGroupsRow(ui->mRootWorkersCheckBox->isChecked());
    ui->lintCheckBox->setChecked(editor->getLintEnabled());
    ui->showWhitespaceCheckBox->setChecked(editor->getShowWhitespace());
    fillColourSchemeList();
    ui->autodetectColourScheme->setChecked(editor->getAutodetectColourScheme());
    setColourSchemeRowEnabled(editor->getAutodetectColourScheme());

    ui->OverrideSystemFontSettings->setChecked(config->isOverrideSystemFontSettings());
    ui->globalFontName->setCurrentIndex(ui->globalFontName->findText(
        config->getGlobalFontName(), Qt::MatchExactly | Qt::MatchCaseSensitive));
    ui->globalFontSize->setValue(config->getGlobalFontSize());
    ui->styleComboBox->setCurrentIndex(
        ui->styleComboBox->findText(config->getStyle(), Qt::MatchExactly | Qt::MatchCaseSensitive));

    ui->maxDebuggersPerNodeSpinBox->setValue(config->getMaxDebuggersPerNode());
    ui->mQuickRestartCheckBox->setChecked(config->isQuickRestart());
    ui->useFindArchCheckBox->setChecked(config->useFindArch);
    ui->copyFilesCheckBox->setChecked(config->copyFiles);
    ui->cudaSoftwarePreemptionCheckBox->setChecked(config->useCudaSoftwarePreemption);
    // Taken last, when the four path fields hold their loaded texts. verifyFolders skips a field
    // whose text still equals the one kept here.
    loadedPaths.clear();
    for (const QLineEdit *edit : {ui->mpirun, ui->groupsFile, ui->nodeListFile, ui->templateFile})
        loadedPaths.insert(edit, edit->text());
}

// A bad expression stops the check before the paths are looked at, so the user gets one warning at
// a time.
bool OptionsDialog::verify()
{
    return verifyJobRegExp() && verifyFolders();
}

// A file named in a folder the launch host does not have, or a folder
// named where a file belongs, would only fail later, far from where it was
// typed: OK says so and keeps the dialog, and every text, as it is. Paths
// as the settings hold them pass: a default in a folder made on first use
// is no typing error. A path the host gives no answer about passes too: it
// may well be right, and a host out of reach must not keep the dialog from
// closing.
bool OptionsDialog::verifyFolders()
{
    Portal *portal = Portal::getInstance();
    if (!portal)
        return true;
    struct PathField
    {
        QLineEdit *edit;
        Page page;
        const char *what;
        // A command without a folder is found on the host's search path.
        bool command;
    };
    // The order matters: the first field at fault decides which page is shown and which field gets
    // the focus.
    const PathField fields[] = {
        {ui->mpirun, SystemPage, "mpirun", true},
        {ui->groupsFile, SystemPage, "default groups file", false},
        {ui->nodeListFile, SystemPage, "attach hosts file", false},
        {ui->templateFile, JobSubmissionPage, "submission template file", false},
    };
    QStringList faults;
    const PathField *first = nullptr;
    for (const PathField &field : fields) {
        const QString text = field.edit->text().trimmed();
        // Surrounding blanks do not count on either side, so adding a space to a loaded path does
        // not make it a changed one.
        if (text.isEmpty() || !field.edit->isEnabled()
            || text == loadedPaths.value(field.edit).trimmed())
            continue;
        // "mpirun" alone is passed over here, while "/opt/mpi/bin/mpirun" goes on to be checked.
        // The other three fields are checked even without a slash.
        if (field.command && !text.contains(QLatin1Char('/')))
            continue;
        // The checks use the expanded path, but the messages quote the text as typed, so the user
        // can recognise it.
        const QString path = portal->expandVariables(text);
        if (path.isEmpty())
            continue;
        QString fault;
        const RemoteFileInfo info = portal->getFileInfo(path);
        if (info.isNull())
            continue;
        // Two things count as a fault: a folder where the file belongs, and a parent that the host
        // reports as no folder. Whether the file itself exists is not asked.
        if (info.isDir) {
            fault = QStringLiteral("The %1 \"%2\" is a folder, not a file.")
                        .arg(QLatin1String(field.what), text);
        } else {
            // The path is the host's: its folder by the host's path rules.
            const QString folder = PathString(path).path();
            const RemoteFileInfo folderInfo
                = folder.isEmpty() ? RemoteFileInfo() : portal->getFileInfo(folder);
            if (!folderInfo.isNull() && !folderInfo.isDir)
                fault = QStringLiteral("The folder \"%1\" of the %2 \"%3\" does not exist.")
                            .arg(folder, QLatin1String(field.what), text);
        }
        if (fault.isEmpty())
            continue;
        // The faults of all fields are collected into one message, a line each, while only the
        // first one is remembered for the focus.
        faults << fault;
        if (!first)
            first = &field;
    }
    if (!first)
        return true;
    // The page is turned first, so the selected text is in view behind the message.
    showPage(first->page);
    first->edit->setFocus();
    first->edit->selectAll();
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Invalid Path"),
                    faults.join(QLatin1Char('\n'))
                        + QStringLiteral("\n\nPlease correct the path or choose one with the "
                                         "browse button."),
                    QMessageBox::Ok, this);
    runModal(box);
    return false;
}

// An empty pattern passes, since the field may be left blank. Otherwise the pattern has to compile
// as a QRegularExpression.
bool OptionsDialog::verifyJobRegExp()
{
    const QString pattern = ui->jobRegExp->text();
    if (pattern.isEmpty())
        return true;
    const QRegularExpression expression(pattern);
    if (expression.isValid())
        return true;
    showPage(JobSubmissionPage);
    QMessageBox box(
        QMessageBox::Warning, QStringLiteral("Invalid regular expression"),
        QStringLiteral("<p>The job ID regular expression \"%1\" is invalid.</p><p>%2</p>")
            .arg(HtmlUtil::tt(pattern), HtmlUtil::h(expression.errorString(), true)),
        QMessageBox::Ok, this);
    runModal(box);
    return false;
}

// Stores the fields and closes. If verify fails, nothing is stored and the dialog stays open;
// without a configuration it closes with nothing stored.
void OptionsDialog::okClicked()
{
    if (!verify())
        return;
    if (KIVConfig *config = KIVConfig::getInstance()) {
        EditorConfig *editor = config->getEditorConfig();
        editor->setTabSize(getTabSize());
        editor->setFontFamily(getFontName());
        editor->setFontSize(getFontSize());
        editor->setAntiAliasCodeViewer(ui->antiAliasCodeViewer->isChecked());

        config->setGroupsFile(getDefaultGroupFile());
        storeMpiImplementation();
        config->setOverrideMpiRun(ui->overrideMpiRunCheckbox->isChecked());
        config->setMpiRun(ui->mpirun->text(), LaunchConfig::Current);
        storeDebugger();

        config->setQueueTemplateFile(ui->templateFile->text());
        config->setQueueSubmitCommand(ui->submitCommand->text());
        config->setQueueJobRegExp(ui->jobRegExp->text());
        config->setQueueCancelCommand(ui->cancelCommand->text());
        config->setQueueDisplayCommand(ui->displayCommand->text());
        config->setQueueTemplateVariables(templateVariables);

        config->setNodeListFile(ui->nodeListFile->text());
        editor->setExternalEditor(ui->editor->text());
        config->setRootWorkersGroupsEnabled(ui->mRootWorkersCheckBox->isChecked());

        editor->setLintEnabled(ui->lintCheckBox->isChecked());
        editor->setShowWhitespace(ui->showWhitespaceCheckBox->isChecked());
        // With no scheme selected the stored file is kept, rather than replaced by the empty data
        // of a missing entry.
        if (ui->colourScheme->currentIndex() >= 0)
            editor->setColourSchemeFile(ui->colourScheme->currentData().toString());
        editor->setAutodetectColourScheme(ui->autodetectColourScheme->isChecked());

        const bool overrideFont = ui->OverrideSystemFontSettings->isChecked();
        const QString family = ui->globalFontName->currentText();
        const int size = ui->globalFontSize->value();
        const QString style = ui->styleComboBox->currentText();
        // Compared before the setters below run, since afterwards the store would equal the
        // fields. With a stored size of 10 and 12 in the box this is true here, but would be false
        // after setGlobalFontSize.
        const bool appearanceChanged = config->isOverrideSystemFontSettings() != overrideFont
            || config->getGlobalFontName() != family || config->getGlobalFontSize() != size
            || config->getStyle() != style;

        config->setOverrideSystemFontSettings(overrideFont);
        config->setGlobalFontName(family);
        config->setGlobalFontSize(size);
        config->setStyle(style);
        config->setMaxDebuggersPerNode(ui->maxDebuggersPerNodeSpinBox->value());
        config->setQuickRestart(ui->mQuickRestartCheckBox->isChecked());
        config->setUseFindArch(ui->useFindArchCheckBox->isChecked());
        config->setCopyFiles(ui->copyFilesCheckBox->isChecked());
        config->setUseCudaSoftwarePreemption(ui->cudaSoftwarePreemptionCheckBox->isChecked());

        // One write after all the setters, so the saved settings hold the whole set of changes.
        config->writeSettings();

        if (appearanceChanged) {
            OfflineBoxes::infoMsgNonBlock(
                this, QStringLiteral("Appearance Options Changed"),
                QStringLiteral(
                    "The appearance settings will be applied the next time you start %1.")
                    .arg(QString::fromUtf8(Branding::SuiteName)), QString());
        }
    }
    accept();
}

// Reloads the fields, so that the dialog shows the stored values when it is opened again.
void OptionsDialog::cancelClicked()
{
    setCurrentValues();
    // The zero timer emits changed from the event loop, after reject() below has run. The
    // configuration is the timer's context, so the call is dropped if it is destroyed first, and
    // the lambda does not touch the dialog.
    if (KIVConfig *config = KIVConfig::getInstance())
        QTimer::singleShot(0, config, [config] { emit config->changed(); });
    reject();
}

void OptionsDialog::on_buttonBox_helpRequested()
{
    const int row = ui->PageChooser->currentRow();
    // currentRow is -1 when no row is current. Hidden rows still count, so the row stays a valid
    // index into Pages.
    if (row >= 0 && row < PageCount)
        emit launchAssistant(QLatin1String(Pages[row].help));
}

// Adds nothing to the base dialog; it only gives the debugger a type of its own.
KIVOptionsDialog::KIVOptionsDialog(QWidget *parent)
    : OptionsDialog(parent)
{
}
