/*
 * Connects the remote launch manager to the connecting dialog: the manager's calls open, update
 * and close the dialog, and the dialog's signals go straight back to the manager's slots. At most
 * one dialog is held at a time, through a guarded pointer that the methods test before use. Cancel
 * is wired when the dialog opens, but OK only once the attempt has ended.
 */
#include "common/remote/connection/connectingtoremotehostview.h"

#include "common/remote/connection/autoterminalwidget.h"
#include "common/remote/connection/connectingtoremotehostdialog.h"
#include "common/widgets/filedialog.h"
#include "common/widgets/toplevelwindow.h"

#include <QDialogButtonBox>
#include <QPushButton>

ConnectingToRemoteHostView::ConnectingToRemoteHostView(RemoteLaunchManager *manager)
    : mManager(manager)
{
}

ConnectingToRemoteHostView::~ConnectingToRemoteHostView()
{
    closeConnecting();
}

void ConnectingToRemoteHostView::install()
{
    // The factory hands each new view to its caller as a unique_ptr, so the view's lifetime is the
    // caller's to decide.
    RemoteLaunchManager::setViewFactory([](RemoteLaunchManager *manager) {
        return std::unique_ptr<RemoteLaunchView>(new ConnectingToRemoteHostView(manager));
    });
}

ConnectingToRemoteHostDialog *ConnectingToRemoteHostView::dialogOf(const RemoteLaunchManager *manager)
{
    // The cast gives null for a manager without a view or with a view of another class, and
    // callers then get null just as when no dialog is open.
    const auto *view = manager ? dynamic_cast<const ConnectingToRemoteHostView *>(manager->view())
                               : nullptr;
    return view ? view->dialog() : nullptr;
}

ConnectingToRemoteHostDialog *ConnectingToRemoteHostView::dialog() const
{
    return mDialog.data();
}

void ConnectingToRemoteHostView::setFilesLocal(bool allFilesLocal, bool sourcesLocal)
{
    FileDialog::setAllFilesLocal(allFilesLocal);
    FileDialog::setSourcesLocal(sourcesLocal);
}

void ConnectingToRemoteHostView::openConnecting(const QString &hostInfo, RemotePortal *portal)
{
    // A dialog left from an earlier attempt is deleted first, so that two never stand side by
    // side.
    closeConnecting();
    mDialog = new ConnectingToRemoteHostDialog(hostInfo, TopLevelWindow::get());
    mDialog->setWindowModality(Qt::ApplicationModal);
    mDialog->setWindowFlags((mDialog->windowFlags() | Qt::CustomizeWindowHint)
                            & ~Qt::WindowCloseButtonHint);
    mDialog->setRemotePortal(portal);
    // Must be wired before the outcome is shown, because the dialog then deletes its Cancel
    // button.
    QObject::connect(mDialog->cancelButton(), &QPushButton::clicked, mManager,
                     &RemoteLaunchManager::cancelButtonPressed);
    // A prompt stops the manager's timer while the user reads and types; Return starts it again.
    QObject::connect(mDialog->terminalWidget(), &AutoTerminalWidget::newPrompt, mManager,
                     &RemoteLaunchManager::timerStop);
    QObject::connect(mDialog->terminalWidget(), &AutoTerminalWidget::returnPressed, mManager,
                     &RemoteLaunchManager::timerStart);
    // Shown without a nested event loop, so the caller goes on with the attempt at once.
    mDialog->show();
}

void ConnectingToRemoteHostView::closeConnecting()
{
    // Immediate deletion, so this must not be reached from a signal of the dialog itself;
    // dismissConnecting() is for that case. With no dialog the delete does nothing.
    delete mDialog.data();
    mDialog = nullptr;
}

void ConnectingToRemoteHostView::showConnected()
{
    if (!mDialog)
        return;
    mDialog->onConnectSuccess();
    // The dialog's constructor connected accepted to its own accept() earlier, and slots run in
    // order of connection: the dialog is already hidden when the manager hears of OK.
    QObject::connect(mDialog->buttonBox(), &QDialogButtonBox::accepted, mManager,
                     &RemoteLaunchManager::okButtonPressed);
}

void ConnectingToRemoteHostView::showAttemptEnded(bool cancelled, const QString &reason,
                                                  bool offerDiscard)
{
    if (!mDialog)
        return;
    // Has to come before the outcome, which reads the option while it ends the attempt.
    mDialog->setDiscardRequestOptionVisible(offerDiscard);
    if (cancelled)
        mDialog->setCancelled();
    else
        mDialog->onConnectFailure(reason);
    QObject::connect(mDialog->buttonBox(), &QDialogButtonBox::accepted, mManager,
                     &RemoteLaunchManager::okButtonPressed);
}

bool ConnectingToRemoteHostView::isDiscardRequest() const
{
    return mDialog && mDialog->isDiscardRequest();
}

void ConnectingToRemoteHostView::dismissConnecting()
{
    if (!mDialog)
        return;
    // Deleted later: this runs from the dialog's own button.
    ConnectingToRemoteHostDialog *dialog = mDialog.data();
    // Cleared before accept(), so that whatever runs from here on sees no open dialog and a new
    // one can be opened without deleting this one in the middle of its click.
    mDialog = nullptr;
    dialog->accept();
    dialog->deleteLater();
}

void ConnectingToRemoteHostView::resetTerminal()
{
    if (mDialog)
        mDialog->resetTerminal();
}
