/*
 * Lets the user edit the action for each signal, over a signal list shared by all instances. The
 * constructor loads that list from the portal's host if it is still empty, and gives the model its
 * own copy. The opener then calls setDispositions(), which fills the model's table and opens the
 * first editor. The delegate writes every choice straight into that table, and dispositions()
 * hands it back once the dialog is done.
 */
#include "debugger/control/signaldispositiondialog.h"

#include "common/launch/portalutils.h"
#include "common/launch/systeminfo.h"
#include "common/portal/portal.h"
#include "debugger/control/signaldispositionmodel.h"

#include <algorithm>

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTreeView>
#include <QVBoxLayout>

// Empty also means "not loaded yet": the constructor asks the host again each time it finds no
// signals here.
QVector<Signal> SignalDispositionDialog::mSignals;

SignalDispositionDialog::SignalDispositionDialog(QWidget *parent)
    : QDialog(parent)
{
    setupUi();
    // A list already set through setSignals() is kept, not overwritten by the host's.
    if (mSignals.isEmpty())
        init();
    // The model copies the list, so a later setSignals() reaches new dialogs but not one already
    // open.
    mModel = new SignalDispositionModel(mSignals, treeView);
    treeView->setModel(mModel);
    // The view does not take ownership of a delegate, hence the dialog as parent.
    mDelegate = new SignalDispositionDelegate(this);
    treeView->setItemDelegateForColumn(SignalDispositionModel::ActionColumn, mDelegate);
    // The columns are measured in the fonts the dialog will show.
    ensurePolished();
    // The delegate must be in place by now: its sizeHint() makes the Action column wide enough for
    // the combo box.
    for (int column = 0; column < 3; ++column)
        treeView->resizeColumnToContents(column);
    treeView->sortByColumn(SignalDispositionModel::NameColumn, Qt::AscendingOrder);
    fitToColumns();
}

// Call it after the columns are sized, since it adds up the header's current length.
void SignalDispositionDialog::fitToColumns()
{
    // The form's width is too narrow for the columns in some fonts; then the
    // list would open scrolled sideways to the edited Action cell.
    const QMargins margins = layout()->contentsMargins();
    // Room for the vertical scroll bar is reserved even if none is showing. With columns of 520, a
    // frame of 1, a bar of 15 and side margins of 9, the need is 520 + 2 + 15 + 18 = 555, more
    // than the form's 488.
    const int bar = treeView->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr,
                                                   treeView->verticalScrollBar());
    int needed = treeView->header()->length() + 2 * treeView->frameWidth() + bar
               + margins.left() + margins.right();
    if (const QScreen *screen = this->screen())
        needed = std::min(needed, screen->availableSize().width());
    // The dialog is only ever widened, and its height stays.
    if (needed > width())
        resize(needed, height());
}

void SignalDispositionDialog::setDispositions(const QMap<QString, QString> &dispositions)
{
    // This resets the model, which drops the selection and any open editor, so the first row is
    // selected and opened afterwards.
    mModel->setDispositions(dispositions);
    if (mModel->rowCount() == 0)
        return;
    const QModelIndex first = mModel->index(0, SignalDispositionModel::ActionColumn);
    treeView->selectionModel()->select(first, QItemSelectionModel::ClearAndSelect
                                                      | QItemSelectionModel::Rows);
    treeView->setCurrentIndex(first);
    treeView->edit(first);
}

// The table also holds choices made before a Cancel, so the caller must check the dialog's result
// before using it.
QMap<QString, QString> SignalDispositionDialog::dispositions() const
{
    return mModel->dispositions();
}

SignalDispositionDialog::~SignalDispositionDialog() = default;

void SignalDispositionDialog::setupUi()
{
    setObjectName(QStringLiteral("SignalDispositionDialog"));
    resize(488, 510);
    setWindowTitle(tr("Signal Handling"));
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    treeView = new QTreeView(this);
    treeView->setObjectName(QStringLiteral("treeView"));
    // A single click is enough to open an Action cell's combo box.
    treeView->setEditTriggers(QAbstractItemView::AllEditTriggers);
    treeView->setRootIsDecorated(false);
    treeView->setItemsExpandable(false);
    treeView->setSortingEnabled(true);
    treeView->setAllColumnsShowFocus(true);
    layout->addWidget(treeView);
    buttonBox = new QDialogButtonBox(
            QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help,
            Qt::Horizontal, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(buttonBox);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The help slot is connected here explicitly. Its name also fits connectSlotsByName(), which
    // would connect it a second time if it were added.
    connect(buttonBox, &QDialogButtonBox::helpRequested, this,
            &SignalDispositionDialog::on_buttonBox_helpRequested);
}

// The order matters to callers: the send dialog takes a signal's position plus one as its number,
// so this list must not be sorted here.
QList<Signal> SignalDispositionDialog::hostSignals()
{
    Maybe<SystemInfo> info;
    if (Portal *portal = Portal::getInstance()) {
        if (PortalUtils *utils = portal->utils())
            info = utils->getSystemInfo();
    }
    // A host without system information has no signals to offer.
    const SystemInfo system = info.isValid() ? info.value() : SystemInfo();
    return system.initialSignals();
}

void SignalDispositionDialog::init()
{
    // The back end's list replaces the host's later.
    const QList<Signal> signalsOfHost = hostSignals();
    // Copied by range because QList and QVector are different types in Qt 5.
    mSignals = QVector<Signal>(signalsOfHost.begin(), signalsOfHost.end());
}

// Passing an empty list makes the next dialog load the host's signals again.
void SignalDispositionDialog::setSignals(const QVector<Signal> &list)
{
    mSignals = list;
}

void SignalDispositionDialog::on_buttonBox_helpRequested()
{
    emit launchAssistant(QStringLiteral(
            "kiv/controlling_program_execution/signal_handling.html"
            "#custom-signal-handling-signal-dispositions"));
}
