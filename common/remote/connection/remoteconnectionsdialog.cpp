/*
 * Lets the user manage the list of saved remote connections. It loads the settings into a model,
 * and the buttons, shortcuts and double click act on the list's current row there. Additions,
 * removals and moves reach the configuration when the dialog closes, by whatever way, while an
 * edit is also passed on at once. Changing or removing the connection in use asks first, because
 * it restarts or ends that connection.
 */
#include "common/remote/connection/remoteconnectionsdialog.h"

#include "common/config/kivconfig.h"
#include "common/remote/remotelaunchmanager.h"
#include "common/remote/connection/remotelaunchoptions.h"
#include "common/remote/connection/remotelaunchsettingsmodel.h"

#include <QHBoxLayout>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

// Whether the setting is the one the program is connected through now.
bool isActiveConnection(const RemoteLaunchSettings &settings)
{
    // Compared by id, so an edited setting is still recognised although its other values have
    // changed. Without a configuration nothing counts as active.
    const KIVConfig *config = KIVConfig::getInstance();
    return config && config->remoteLaunchEnabled() && config->getRemoteLaunchId() == settings.id;
}

} // namespace

RemoteConnectionsDialog::RemoteConnectionsDialog(QWidget *parent)
    : QDialog(parent)
{
    buildForm();
    const KIVConfig *config = KIVConfig::getInstance();
    // Without a configuration the dialog still works, on an empty list.
    mModel = new RemoteLaunchSettingsModel(
        config ? config->getRemoteLaunchSettings() : QList<RemoteLaunchSettings>(), this);
    mListView->setModel(mModel);
    mListView->setItemDelegate(new RemoteLaunchSettingsItemDelegate(this));

    connect(mListView, &QListView::doubleClicked, this,
            &RemoteConnectionsDialog::on_editButton_clicked);
    connect(mListView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &RemoteConnectionsDialog::hostSelectionChanged);
    // The current row moves without a selection change when rows are
    // exchanged or removed: the buttons follow the current row too.
    connect(mListView->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &RemoteConnectionsDialog::updateButtons);
    auto *edit = new QShortcut(QKeySequence(Qt::Key_F2), mListView);
    // Works wherever the focus is in the window, not just in the list. Shortcuts do not ask
    // whether the matching button is enabled, so the slots check the current row themselves.
    edit->setContext(Qt::WindowShortcut);
    connect(edit, &QShortcut::activated, this, &RemoteConnectionsDialog::on_editButton_clicked);
    auto *remove = new QShortcut(QKeySequence::Delete, mListView);
    remove->setContext(Qt::WindowShortcut);
    connect(remove, &QShortcut::activated, this, &RemoteConnectionsDialog::on_removeButton_clicked);

    connect(mAddButton, &QPushButton::clicked, this, &RemoteConnectionsDialog::on_addButton_clicked);
    connect(mEditButton, &QPushButton::clicked, this,
            &RemoteConnectionsDialog::on_editButton_clicked);
    connect(mDuplicateButton, &QPushButton::clicked, this,
            &RemoteConnectionsDialog::on_duplicateButton_clicked);
    connect(mRemoveButton, &QPushButton::clicked, this,
            &RemoteConnectionsDialog::on_removeButton_clicked);
    connect(mUpButton, &QPushButton::clicked, this, &RemoteConnectionsDialog::on_upButton_clicked);
    connect(mDownButton, &QPushButton::clicked, this,
            &RemoteConnectionsDialog::on_downButton_clicked);
    connect(mCloseButton, &QPushButton::clicked, this,
            &RemoteConnectionsDialog::on_closeButton_clicked);

    if (mModel->rowCount() > 0)
        select(mModel->index(0));
    // Needed for an empty list, where no row is selected and so no signal sets the buttons.
    updateButtons();
}

RemoteConnectionsDialog::~RemoteConnectionsDialog() = default;

void RemoteConnectionsDialog::buildForm()
{
    setObjectName(QStringLiteral("RemoteConnectionsDialog"));
    setWindowTitle(tr("Configure Remote Connections"));
    resize(400, 300);
    setSizeGripEnabled(true);
    auto *horizontal = new QHBoxLayout(this);
    horizontal->setObjectName(QStringLiteral("horizontalLayout"));
    mListView = new QListView(this);
    mListView->setObjectName(QStringLiteral("remoteConnectionsListView"));
    mListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    horizontal->addWidget(mListView);
    auto *buttons = new QVBoxLayout;
    buttons->setObjectName(QStringLiteral("verticalLayout"));
    horizontal->addLayout(buttons);
    auto button = [&](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        // Otherwise a focused button would take over Return; this way Edit, the default button,
        // keeps it.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    mAddButton = button("addButton", tr("&Add"));
    mEditButton = button("editButton", tr("&Edit"));
    mEditButton->setDefault(true);
    mDuplicateButton = button("duplicateButton", tr("&Duplicate"));
    mRemoveButton = button("removeButton", tr("&Remove"));
    mUpButton = button("upButton", tr("Move Up"));
    mDownButton = button("downButton", tr("Move Down"));
    buttons->addStretch();
    mCloseButton = button("closeButton", tr("Close"));

    setTabOrder(mListView, mAddButton);
    setTabOrder(mAddButton, mEditButton);
    setTabOrder(mEditButton, mDuplicateButton);
    setTabOrder(mDuplicateButton, mRemoveButton);
    setTabOrder(mRemoveButton, mCloseButton);
}

void RemoteConnectionsDialog::select(const QModelIndex &index)
{
    // In the view's single-selection mode this also selects the row, and the selection model's
    // signals then bring the buttons up to date.
    mListView->setCurrentIndex(index);
    mListView->scrollTo(index);
}

void RemoteConnectionsDialog::hostSelectionChanged(const QItemSelection &, const QItemSelection &)
{
    updateButtons();
}

void RemoteConnectionsDialog::updateButtons()
{
    const bool selected = mListView->selectionModel()->hasSelection();
    // The row is -1 when there is no current index, hence the lower bound for Move Down. With
    // three rows, row 0 can only go down and row 2 only up, since 2 < 2 fails.
    const int row = mListView->currentIndex().row();
    mAddButton->setEnabled(true);
    mCloseButton->setEnabled(true);
    mEditButton->setEnabled(selected);
    mDuplicateButton->setEnabled(selected);
    mRemoveButton->setEnabled(selected);
    mUpButton->setEnabled(selected && row > 0);
    mDownButton->setEnabled(selected && row >= 0 && row < mModel->rowCount() - 1);
}

bool RemoteConnectionsDialog::runOptions(const RemoteLaunchSettings &setting,
                                         RemoteLaunchSettings *result)
{
    // Lives on the stack for one modal run, so its connection ends with it. The result is written
    // only on acceptance; after false the caller's variable is unchanged and must not be used.
    RemoteLaunchOptions options(this, setting);
    connect(&options, &RemoteLaunchOptions::launchAssistant, this,
            &RemoteConnectionsDialog::launchAssistant);
    if (options.exec() != QDialog::Accepted)
        return false;
    *result = options.getSettings();
    return true;
}

void RemoteConnectionsDialog::on_addButton_clicked()
{
    RemoteLaunchSettings added;
    // The new row is selected, so that the next action applies to it.
    if (runOptions(RemoteLaunchSettings(), &added))
        select(mModel->addSettings(added));
}

void RemoteConnectionsDialog::on_editButton_clicked()
{
    const QModelIndex current = mListView->currentIndex();
    const RemoteLaunchSettings original = mModel->getSettings(current);
    // A null host stands for "no setting here", as when the shortcut is used on an empty list. An
    // empty host that is not null can still be edited.
    if (original.host.isNull())
        return;
    RemoteLaunchSettings edited;
    if (!runOptions(original, &edited))
        return;
    // Before the question below, so the list shows the edit whatever the answer.
    mModel->updateSettings(current, edited);

    KIVConfig *config = KIVConfig::getInstance();
    if (!config)
        return;
    // Asked only for the connection in use. The new values are made current before the reconnect
    // is requested, as it is meant to use them.
    if (isActiveConnection(edited)
        && QMessageBox::question(this, tr("Connection configuration"),
                                 tr("Your changes will be applied once this connection is "
                                    "restarted. Would you like to restart the connection now?"),
                                 QMessageBox::Yes | QMessageBox::No)
            == QMessageBox::Yes) {
        config->setCurrentRemoteLaunchSettings(edited);
        RemoteLaunchManager::reconnectKIVClient();
    }
    // Done for either answer: No leaves the running connection alone, but the edit is still
    // stored.
    config->updateRemoteLaunchSettings(edited);
}

void RemoteConnectionsDialog::on_duplicateButton_clicked()
{
    const QModelIndex current = mListView->currentIndex();
    if (!current.isValid())
        return;
    RemoteLaunchSettings copy = mModel->getSettings(current);
    // A fresh id, because settings are told apart by it: under the old one, a copy of the active
    // connection would itself pass for active. The number is used up even if the options are then
    // cancelled.
    copy.id = ++RemoteLaunchSettings::ID;
    // Built from the title the list shows, which is read before the name is replaced.
    copy.name = tr("Copy of %1").arg(RemoteLaunchSettingsItemDelegate::title(copy));
    RemoteLaunchSettings added;
    if (runOptions(copy, &added))
        select(mModel->addSettings(added));
}

void RemoteConnectionsDialog::on_removeButton_clicked()
{
    const QModelIndex current = mListView->currentIndex();
    if (!current.isValid())
        return;
    // Any answer but Yes leaves both the connection and the row as they are. The connection is
    // turned off before the row goes, while its setting can still be read from the model.
    if (isActiveConnection(mModel->getSettings(current))) {
        if (QMessageBox::question(this, tr("Connection configuration"),
                                  tr("You are about to remove the active connection. KIV will "
                                     "disconnect from the remote host. Continue?"),
                                  QMessageBox::Yes | QMessageBox::No)
            != QMessageBox::Yes)
            return;
        RemoteLaunchManager::getInstance()->turnOff();
    }
    mModel->removeSettings(current);
    // Called directly, so the buttons fit the shorter list without relying on a selection signal.
    updateButtons();
}

void RemoteConnectionsDialog::on_closeButton_clicked()
{
    accept();
}

void RemoteConnectionsDialog::on_upButton_clicked()
{
    swapItem(Up);
}

void RemoteConnectionsDialog::on_downButton_clicked()
{
    swapItem(Down);
}

void RemoteConnectionsDialog::swapItem(Direction direction)
{
    const QModelIndex current = mListView->currentIndex();
    if (!current.isValid())
        return;
    // The direction's value is the step to the neighbouring row. Past either end there is no valid
    // index and nothing moves.
    const QModelIndex other = mModel->index(current.row() + int(direction));
    if (!other.isValid())
        return;
    // Kept aside because the first update overwrites its row: A, B becomes B, B and then B, A.
    const RemoteLaunchSettings moving = mModel->getSettings(current);
    mModel->updateSettings(current, mModel->getSettings(other));
    mModel->updateSettings(other, moving);
    // The selection follows the moved setting, so repeated clicks carry the same one further.
    select(other);
}

void RemoteConnectionsDialog::accept()
{
    // The one place where the order and contents of the whole list are handed to the configuration
    // and written out. It runs before the base class closes the dialog; without a configuration
    // the dialog just closes.
    if (KIVConfig *config = KIVConfig::getInstance()) {
        config->setRemoteLaunchSettings(mModel->getAllSettings());
        config->writeSettings();
    }
    QDialog::accept();
}

void RemoteConnectionsDialog::reject()
{
    // There is nothing to cancel: however the dialog is closed, the list is
    // kept.
    accept();
}
