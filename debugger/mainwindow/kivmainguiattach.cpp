// Attach and core-file sessions: the window keeps one attach dialog and
// one core-file dialog for its life, made when first needed (not at
// start-up), shows them on request and turns an accepted one into the
// configuration's mode and lists and a session start.
#include "kivmaingui.h"

#include "common/config/kivconfig.h"
#include "common/dialogs/attachdialog.h"
#include "common/dialogs/coredialog.h"
#include "common/mainwindow/mainwindow.h"
#include "common/run/kivrun.h"

namespace {

// The dialog follows the run dialog: its visibility is announced as the
// run dialog's and its rejection counts as the run dialog's. The run dialog
// is made when first needed, so the relays look for it when they fire. It
// is in its running state from a session's initiation until the session
// has terminated; a dialog made during a session starts in it.
template<typename Dialog, typename RunDialog>
void followRunDialog(MainGUI *logic, Dialog *dialog, RunDialog runDialog, bool running)
{
    QObject::connect(dialog, &Dialog::showing, logic, [runDialog] {
        if (KIVRun *run = runDialog())
            emit run->showing();
    });
    QObject::connect(dialog, &Dialog::hiding, logic, [runDialog] {
        if (KIVRun *run = runDialog())
            emit run->hiding();
    });
    QObject::connect(dialog, &QDialog::rejected, logic, [runDialog] {
        if (KIVRun *run = runDialog())
            emit run->rejected();
    });
    QObject::connect(dialog, &Dialog::launchAssistant, logic,
                     &MainGUI::launchAssistantAutoParent);
    QObject::connect(logic, &MainGUI::sessionInitiating, dialog,
                     [dialog] { dialog->setRunning(true); });
    QObject::connect(logic, &MainGUI::sessionTerminated, dialog,
                     [dialog] { dialog->setRunning(false); });
    dialog->setRunning(running);
}

} // namespace

void KIVMainGUI::hideSessionDialogsWithRunDialog()
{
    // Once the run dialog exists; each connection is made once.
    if (!mRunDialog)
        return;
    if (mAttachDialog)
        connect(mRunDialog, &KIVRun::hiding, mAttachDialog.data(), &QWidget::hide,
                Qt::UniqueConnection);
    if (mCoreDialog)
        connect(mRunDialog, &KIVRun::hiding, mCoreDialog.data(), &QWidget::hide,
                Qt::UniqueConnection);
}

AttachDialog *KIVMainGUI::getAttachDialog()
{
    if (!mAttachDialog)
        initAttachDialog();
    return mAttachDialog;
}

CoreDialog *KIVMainGUI::getCoreDialog()
{
    if (!mCoreDialog)
        initOpenCoreFileDialog();
    return mCoreDialog;
}

void KIVMainGUI::initAttachDialog()
{
    auto *dialog = new AttachDialog(&mainWindow(), "AttachDialog", false, {});
    mAttachDialog = dialog;
    connect(dialog, &AttachDialog::attachClicked, this, &KIVMainGUI::attachDialogAccepted);
    connect(dialog, &AttachDialog::showOptions, this, qOverload<>(&MainGUI::showOptions));
    followRunDialog(this, dialog, [this] { return mRunDialog; }, mSessionDialogsRunning);
    hideSessionDialogsWithRunDialog();
}

void KIVMainGUI::initOpenCoreFileDialog()
{
    auto *dialog = new CoreDialog(&mainWindow());
    mCoreDialog = dialog;
    connect(dialog, &CoreDialog::openCores, this, &KIVMainGUI::openCoreFileDialogAccepted);
    followRunDialog(this, dialog, [this] { return mRunDialog; }, mSessionDialogsRunning);
    hideSessionDialogsWithRunDialog();
}

void KIVMainGUI::showAttachDialog()
{
    if (hasSession() && !askKillSession())
        return;
    KIVConfig *config = KIVConfig::getInstance();
    if (config)
        config->setManualLaunchModeEnabled(false);
    if (KIVRun *run = runDialog()) {
        run->close();
        run->readConfig();
    }
    AttachDialog *dialog = getAttachDialog();
    hideSessionDialogsWithRunDialog();
    if (!dialog)
        return;
    mAttachDialog->configChanged();
    mAttachDialog->setAppName(config ? config->application : QString());
    mAttachDialog->show();
    mAttachDialog->startScan();
}

void KIVMainGUI::showCoreDialog()
{
    if (hasSession() && !askKillSession())
        return;
    KIVConfig *config = KIVConfig::getInstance();
    if (config)
        config->setManualLaunchModeEnabled(false);
    // The run dialog stays open.
    if (KIVRun *run = runDialog())
        run->readConfig();
    CoreDialog *dialog = getCoreDialog();
    hideSessionDialogsWithRunDialog();
    if (!dialog)
        return;
    mCoreDialog->setCoreNames(QStringList());
    mCoreDialog->setAppName(config ? config->application : QString());
    // Empty parts are kept: "a::b" is three entries.
    mCoreDialog->setCoreNames(config ? config->getCoreFile(false).split(QLatin1Char(':'))
                                     : QStringList());
    mCoreDialog->show();
}

void KIVMainGUI::attachDialogAccepted()
{
    if (!mAttachDialog)
        return;
    KIVConfig *config = KIVConfig::getInstance();
    if (config)
        config->setAttachModeEnabled(true);
    const AttachList list = mAttachDialog->getAttachList();
    const int count = list.count();
    const QString application = mAttachDialog->getAppName();
    if (KIVRun *run = runDialog()) {
        run->configChanged();
        run->setNumProcesses(count);
        run->setAppName(application);
    }
    if (config) {
        config->application = application;
        config->setNumProcesses(count);
        config->setAttachList(list);
        config->setEntireJobAttachList(mAttachDialog->getEntireJobAttachList());
    }
    doStartSession(false);
}

void KIVMainGUI::openCoreFileDialogAccepted(const QString &application, const QStringList &cores)
{
    KIVConfig *config = KIVConfig::getInstance();
    KIVRun *run = runDialog();
    if (run)
        run->setAppName(application);
    if (config)
        config->application = application;
    if (mCoreDialog)
        mCoreDialog->setCoreNames(cores);
    if (config) {
        config->setCoreFile(cores.join(QLatin1Char(':')));
        config->setCoreModeEnabled(true);
    }
    if (run)
        run->setNumProcesses(cores.size());
    doStartSession(false);
}
