/*
 * Builds the message queue window and carries a gather from request to display. Showing the
 * window, a group change or the Update button leads to updateViewClicked, which asks for a pause
 * and picks the ranks; updateView(ranks) then locks process control, empties the views and emits
 * updateMessageQueues. Results enter through the other updateView, and finishedUpdate ends the
 * gather. mLockHeld records that the lockout is still this window's to lift, so hiding or
 * destroying it mid-gather can cancel and release. The graph and the table read the queue flags in
 * mVisibility through a raw pointer.
 */
#include "debugger/control/messagequeuedialog.h"

#include "debugger/control/messagequeuetable.h"
#include "debugger/control/messagequeuewidget.h"
#include "debugger/control/pausequery.h"
#include "debugger/session/morphable.h"
#include "debugger/session/vprocess.h"
#include "debugger/session/vprocessgroup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QScrollBar>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

// Larger groups open on the groups view: the processes view draws at most
// this many.
constexpr int MaxIndividualProcesses = 40;

} // namespace

MessageQueueDialog::MessageQueueDialog(QWidget *parent)
    : QDialog(parent)
    , mVisibility(std::make_unique<QMap<Message::MessageType, bool>>())
{
    // These defaults must agree with the check boxes, which setupUi creates ticked. The boxes are
    // connected further down, so their initial state never reaches the map through a signal.
    mVisibility->insert(Message::Send, true);
    mVisibility->insert(Message::Receive, true);
    mVisibility->insert(Message::Unexpected, true);
    // Has to run before the connects below, which use the widget pointers it fills in.
    setupUi();
    mWaitWindow = new GatherQueueDataDialog(this);
    // Cancelling in the wait window is passed on as this window's own signal, the same one
    // hideEvent and the destructor emit, so a receiver needs one connection for all three.
    connect(mWaitWindow, &GatherQueueDataDialog::cancelMessageQueueRequest, this,
            &MessageQueueDialog::cancelMessageQueueRequest);
    // Both widgets get the address of the map, not a copy. A later change to a flag is therefore
    // visible to them at once, but the map must outlive them.
    mMessageQueueWidget->setMessageTypeVisibility(mVisibility.get());
    mTable->setMessageTypeVisibility(mVisibility.get());
    mGlobalRanks->setChecked(true);

    // Listening to one of the two radio buttons is enough: they share a parent and exclude each
    // other, so choosing global ranks unticks this one and sends false.
    connect(mLocalRanks, &QRadioButton::toggled, mMessageQueueWidget,
            &MessageQueueWidget::setLocalRanks);
    connect(mShowOnlyRanksWithMessagesCheckBox, &QCheckBox::toggled, this,
            &MessageQueueDialog::toggleShowOnlyRanksWithMessages);
    connect(mDisplayModeComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &MessageQueueDialog::displayModeComboBoxChanged);
    // Selecting in the graph narrows the table; processes and groups have separate signals because
    // the two display modes select different things.
    connect(mMessageQueueWidget, &MessageQueueWidget::procSelectionChanged, mTable,
            &MessageQueueTable::filterByProcs);
    connect(mMessageQueueWidget, &MessageQueueWidget::groupSelectionChanged, mTable,
            &MessageQueueTable::filterByGroups);
    connect(mDiagramKeyButton, &QPushButton::clicked, this,
            &MessageQueueDialog::showDiagramKeyDialog);
    connect(mUpdateButton, &QPushButton::released, this, &MessageQueueDialog::updateViewClicked);
    connect(mSendRadioButton, &QCheckBox::toggled, this, &MessageQueueDialog::toggleSend);
    connect(mReceiveRadioButton, &QCheckBox::toggled, this, &MessageQueueDialog::toggleReceive);
    connect(mUnexpectedRadioButton, &QCheckBox::toggled, this,
            &MessageQueueDialog::toggleUnexpected);
    connect(mCommListBox, &QListWidget::currentTextChanged, this,
            &MessageQueueDialog::on_mCommListBox_currentTextChanged);
}

// Emitting the cancel may make a receiver call finishedUpdate directly, which already lifts the
// lockout; hence the second look at mLockHeld. The graph and the table are deleted by hand because
// members such as mVisibility are destroyed before the QObject base class deletes its children,
// which would leave both with a dangling pointer for a moment.
MessageQueueDialog::~MessageQueueDialog()
{
    // Deleted mid-gather, no end of it reaches this window: stop it and
    // free process control here.
    if (mLockHeld) {
        emit cancelMessageQueueRequest();
        if (mLockHeld) {
            mLockHeld = false;
            Morphable::setProcessControlLockedOut(false, QString());
        }
    }
    // The graph and the table read the flags until they are gone.
    delete mMessageQueueWidget;
    delete mTable;
}

// Creates the widgets and layouts, and connects just the button box; the other connections are
// made by the constructor once this returns. Parents own everything created here, so nothing needs
// deleting apart from what the destructor takes early.
void MessageQueueDialog::setupUi()
{
    setObjectName(QStringLiteral("MessageQueueDialog"));
    setWindowTitle(tr("Message Queues"));
    resize(830, 777);
    setSizeGripEnabled(true);
    // A plain window that can be minimised and maximised, not a dialog.
    setWindowFlags((windowFlags() & ~Qt::Dialog) | Qt::Window | Qt::WindowMinimizeButtonHint
                   | Qt::WindowMaximizeButtonHint);
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(6);
    layout->setContentsMargins(11, 11, 11, 11);
    // A QSplitter adopts child widgets in the order they are created, so making upper before lower
    // is what puts the graph above the table.
    auto *splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName(QStringLiteral("splitter"));
    layout->addWidget(splitter);

    auto *upper = new QWidget(splitter);
    auto *row = new QHBoxLayout(upper);
    row->setSpacing(6);
    row->setContentsMargins(0, 0, 0, 0);
    auto *graphFrame = new QFrame(upper);
    graphFrame->setObjectName(QStringLiteral("messageQueueFrame"));
    graphFrame->setFrameShape(QFrame::NoFrame);
    graphFrame->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    auto *graphLayout = new QVBoxLayout(graphFrame);
    graphLayout->setContentsMargins(0, 0, 0, 0);
    mMessageQueueWidget = new MessageQueueWidget(graphFrame);
    mMessageQueueWidget->setObjectName(QStringLiteral("mMessageQueueWidget"));
    QSizePolicy expanding(QSizePolicy::Expanding, QSizePolicy::Expanding);
    expanding.setHorizontalStretch(1);
    expanding.setVerticalStretch(1);
    mMessageQueueWidget->setSizePolicy(expanding);
    graphLayout->addWidget(mMessageQueueWidget);
    row->addWidget(graphFrame, 1);

    auto *options = new QFrame(upper);
    options->setObjectName(QStringLiteral("optionsFrame"));
    options->setFrameShape(QFrame::StyledPanel);
    options->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    auto *column = new QVBoxLayout(options);
    column->setSpacing(6);
    column->setContentsMargins(11, 11, 11, 11);

    auto *modeBox = new QGroupBox(tr("Display mode"), options);
    modeBox->setObjectName(QStringLiteral("displayModeGroupBox"));
    auto *modeLayout = new QVBoxLayout(modeBox);
    mDisplayModeComboBox = new QComboBox(modeBox);
    mDisplayModeComboBox->setObjectName(QStringLiteral("mDisplayModeComboBox"));
    // The order of these two items is a contract: displayModeComboBoxChanged and showEvent treat
    // index 0 as individual processes and index 1 as groups.
    mDisplayModeComboBox->addItem(tr("Individual Processes"));
    mDisplayModeComboBox->addItem(tr("Process Groups"));
    modeLayout->addWidget(mDisplayModeComboBox);
    column->addWidget(modeBox);

    auto *queuesBox = new QGroupBox(tr("Select queues to show"), options);
    queuesBox->setObjectName(QStringLiteral("queuesGroupBox"));
    auto *queuesLayout = new QVBoxLayout(queuesBox);
    // Makes one ticked check box. In spite of the member names these are check boxes, so the
    // queues can be shown in any combination, including none.
    const auto queueBox = [queuesBox, queuesLayout](const char *name, const QString &text) {
        auto *box = new QCheckBox(text, queuesBox);
        box->setObjectName(QLatin1String(name));
        box->setChecked(true);
        queuesLayout->addWidget(box);
        return box;
    };
    mSendRadioButton = queueBox("mSendRadioButton", tr("Send"));
    mReceiveRadioButton = queueBox("mReceiveRadioButton", tr("Receive"));
    mUnexpectedRadioButton = queueBox("mUnexpectedRadioButton", tr("Unexpected"));
    column->addWidget(queuesBox);

    mRanksGroupBox = new QGroupBox(tr("Ranks"), options);
    mRanksGroupBox->setObjectName(QStringLiteral("ranksGroupBox"));
    auto *ranksLayout = new QVBoxLayout(mRanksGroupBox);
    mLocalRanks = new QRadioButton(tr("Show local ranks"), mRanksGroupBox);
    mLocalRanks->setObjectName(QStringLiteral("mLocalRanks"));
    mGlobalRanks = new QRadioButton(tr("Show global ranks"), mRanksGroupBox);
    mGlobalRanks->setObjectName(QStringLiteral("mGlobalRanks"));
    mShowOnlyRanksWithMessagesCheckBox =
            new QCheckBox(tr("Only ranks with messages"), mRanksGroupBox);
    mShowOnlyRanksWithMessagesCheckBox->setObjectName(
            QStringLiteral("mShowOnlyRanksWithMessagesCheckBox"));
    ranksLayout->addWidget(mLocalRanks);
    ranksLayout->addWidget(mGlobalRanks);
    ranksLayout->addWidget(mShowOnlyRanksWithMessagesCheckBox);
    column->addWidget(mRanksGroupBox);

    auto *commBox = new QGroupBox(tr("Select communicator"), options);
    commBox->setObjectName(QStringLiteral("commGroupBox"));
    auto *commLayout = new QVBoxLayout(commBox);
    mCommListBox = new QListWidget(commBox);
    mCommListBox->setObjectName(QStringLiteral("mCommListBox"));
    QSizePolicy commPolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Expanding);
    commPolicy.setHorizontalStretch(1);
    mCommListBox->setSizePolicy(commPolicy);
    commLayout->addWidget(mCommListBox);
    column->addWidget(commBox);

    mDiagramKeyButton = new QPushButton(tr("Show Diagram Key"), options);
    mDiagramKeyButton->setObjectName(QStringLiteral("mDiagramKeyButton"));
    column->addWidget(mDiagramKeyButton);
    mUpdateButton = new QPushButton(tr("Update"), options);
    mUpdateButton->setObjectName(QStringLiteral("mUpdateButton"));
    column->addWidget(mUpdateButton);
    column->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    row->addWidget(options);

    auto *lower = new QWidget(splitter);
    auto *lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    mTable = new MessageQueueTable(lower);
    mTable->setObjectName(QStringLiteral("mTable"));
    mTable->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    mTable->setMinimumHeight(150);
    mTable->setSortingEnabled(true);
    lowerLayout->addWidget(mTable);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close | QDialogButtonBox::Help, this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    connect(buttons, &QDialogButtonBox::helpRequested, this,
            &MessageQueueDialog::on_buttonBox_helpRequested);
}

QString MessageQueueDialog::groupName() const
{
    const VProcessGroup *group = VProcessGroup::getCurrent();
    return group ? group->getName() : QString();
}

// The flag stays as set until the next call. While it is true, updateView(ranks) still emits its
// request but neither locks process control nor clears the views.
void MessageQueueDialog::setMessageQueueLibraryFailed(bool failed)
{
    mLibraryFailed = failed;
}

// Changes the flag alone and repaints nothing. toggleQueue is the way to change it and refresh
// both views.
void MessageQueueDialog::showMessage(Message::MessageType type, bool shown)
{
    mVisibility->insert(type, shown);
}

void MessageQueueDialog::showEvent(QShowEvent *event)
{
    // Placed explicitly: shown again, the window stays where it was.
    move(pos());
    QDialog::showEvent(event);
    // A spontaneous event comes from the window system, for example on restoring a minimised
    // window. That must not reset the display mode or start another gather.
    if (event->spontaneous())
        return;
    const VProcessGroup *group = VProcessGroup::getCurrent();
    const qint64 size = group ? group->getMemberRanks().totalSize() : 0;
    // With a limit of 40, a group of 40 opens on index 0 and one of 41 on index 1; no current
    // group counts as 0. A change of index runs displayModeComboBoxChanged at once, so the graph
    // has its mode before the queued update reads it.
    mDisplayModeComboBox->setCurrentIndex(size > MaxIndividualProcesses ? 1 : 0);
    // Queued so that the event handler returns first: the update may ask about pausing, which
    // should not happen in the middle of showing the window.
    QMetaObject::invokeMethod(this, &MessageQueueDialog::updateViewClicked, Qt::QueuedConnection);
}

// Minimising arrives as a spontaneous event and lets the gather go on. For a real hide the cancel
// is emitted first; if no receiver has ended the gather by the time emit returns, finishedUpdate
// is called here so that process control does not stay locked.
void MessageQueueDialog::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    // Closed (or hidden at the session's end), the window takes its wait
    // window and Cancel button with it: the gather ends here, not never.
    if (event->spontaneous() || !mLockHeld)
        return;
    emit cancelMessageQueueRequest();
    if (mLockHeld)
        finishedUpdate();
}

// A hidden window ignores the change, since showEvent reads the current group and gathers afresh
// when it next appears.
void MessageQueueDialog::currentGroupChanged()
{
    if (isVisible())
        QMetaObject::invokeMethod(this, &MessageQueueDialog::updateViewClicked,
                                  Qt::QueuedConnection);
}

void MessageQueueDialog::updateViewClicked()
{
    {
        // The inner scope destroys the PauseQuery before the gather starts. A false result
        // abandons the update with the old contents still displayed.
        PauseQuery pause(this);
        if (!pause.pauseAllAndContinue(false))
            return;
    }
    // Groups mode needs the ranks of all processes, whichever group is current. Processes mode
    // takes the current group's members, or an empty set without a group.
    if (mMessageQueueWidget->getDisplayMode() == MessageQueueWidget::GroupsMode) {
        updateView(VProcess::getAllRanks());
        return;
    }
    const VProcessGroup *group = VProcessGroup::getCurrent();
    updateView(group ? group->getMemberRanks() : ProcessRankSet());
}

void MessageQueueDialog::updateView(const ProcessRankSet &ranks)
{
    if (!mLibraryFailed) {
        // Set before the request is emitted at the end, because a receiver connected directly
        // could finish the gather, and so call finishedUpdate, before that emit returns.
        mLockHeld = true;
        Morphable::setProcessControlLockedOut(
                true, tr("Note: process controls are disabled while gathering message queue data"));
        mWaitWindow->show();
        mCommListBox->clear();
        mTable->clear();
        mMessageQueueWidget->clear();
        VProcessGroup *group = VProcessGroup::getCurrent();
        mMessageQueueWidget->setGroup(group);
        {
            // Renaming the first entry is done by inserting its replacement at 1 and removing the
            // old one at 0, which leaves the groups entry at index 1. The selection index shifts
            // on the way, and without the blocker that could run displayModeComboBoxChanged
            // although the user chose nothing.
            const QSignalBlocker blocker(mDisplayModeComboBox);
            mDisplayModeComboBox->insertItem(
                    1, tr("Individual Processes (%0)").arg(group ? group->getName() : QString()));
            mDisplayModeComboBox->removeItem(0);
        }
    }
    emit updateMessageQueues(ranks);
}

void MessageQueueDialog::updateView(const QStringList &communicators,
                                    const QMap<QString, ProcessRankSet> &commRanks,
                                    const MessageList &allMessages)
{
    // Items are appended, so the list must have been emptied beforehand, as updateView(ranks)
    // does. The entry for all communicators has to be row 0, which
    // on_mCommListBox_currentTextChanged recognises by position and not by its text.
    mCommListBox->addItem(QStringLiteral("<All>"));
    mCommListBox->addItems(communicators);
    // The options column keeps to its size hint: without this the longer
    // communicator names would be cut and the list scrolled sideways.
    mCommListBox->setMinimumWidth(mCommListBox->sizeHintForColumn(0)
                                  + 2 * mCommListBox->frameWidth()
                                  + mCommListBox->verticalScrollBar()->sizeHint().width());
    {
        // Blocked so that selecting the first row does not filter the graph and the table before
        // they have received the new messages below.
        const QSignalBlocker blocker(mCommListBox);
        mCommListBox->setCurrentRow(0);
    }
    mMessageQueueWidget->setCommRanks(commRanks);
    mMessageQueueWidget->setMessages(allMessages);
    mMessageQueueWidget->update();
    mTable->update(allMessages);
}

// Ends a gather, whether it completed or was cut short by hideEvent. Clearing mLockHeld is what
// tells hideEvent and the destructor, after their emit, that the lockout has been lifted and must
// not be lifted again.
void MessageQueueDialog::finishedUpdate()
{
    mLockHeld = false;
    Morphable::setProcessControlLockedOut(false, QString());
    mWaitWindow->hide();
    raise();
    mCommListBox->setCurrentRow(0);
}

void MessageQueueDialog::clear()
{
    mCommListBox->clear();
    mMessageQueueWidget->clear();
    mTable->clear();
}

void MessageQueueDialog::displayModeComboBoxChanged(int index)
{
    if (index == 1) {
        // The rank options do not apply to groups, so they are reset as well as disabled.
        // Resetting goes through the toggled signals, which bring the graph back to global ranks
        // and no filter before its mode changes. Returning to index 0 enables the box again but
        // does not restore the earlier choices.
        mRanksGroupBox->setEnabled(false);
        mGlobalRanks->setChecked(true);
        mShowOnlyRanksWithMessagesCheckBox->setChecked(false);
        mMessageQueueWidget->setDisplayMode(MessageQueueWidget::GroupsMode);
    } else if (index == 0) {
        mRanksGroupBox->setEnabled(true);
        mMessageQueueWidget->setDisplayMode(MessageQueueWidget::ProcsMode);
    }
}

// Connected by hand in the constructor. The name also fits Qt's automatic pattern, so adding
// QMetaObject::connectSlotsByName would make this slot run twice for a single change; the same
// goes for on_buttonBox_helpRequested.
void MessageQueueDialog::on_mCommListBox_currentTextChanged(const QString &currentText)
{
    if (mCommListBox->currentRow() == 0) {
        mMessageQueueWidget->setCommunicator(QString());
        mTable->filterByCommunicator(QString());
        // Local ranks are numbered within one communicator, so they have no common meaning across
        // all of them. Ticking global ranks also unticks the local button and thereby updates the
        // graph.
        mLocalRanks->setEnabled(false);
        mGlobalRanks->setChecked(true);
        return;
    }
    // No current row: a null text, which again means all communicators.
    const QString communicator = mCommListBox->currentRow() < 0 ? QString() : currentText;
    mMessageQueueWidget->setCommunicator(communicator);
    mTable->filterByCommunicator(communicator);
    mLocalRanks->setEnabled(true);
}

// The flag is written first because both views read it through their shared pointer while
// refreshing.
void MessageQueueDialog::toggleQueue(Message::MessageType type, bool shown)
{
    showMessage(type, shown);
    mMessageQueueWidget->update();
    mTable->repopulateMessages();
}

void MessageQueueDialog::toggleSend(bool b)
{
    toggleQueue(Message::Send, b);
}

void MessageQueueDialog::toggleReceive(bool b)
{
    toggleQueue(Message::Receive, b);
}

void MessageQueueDialog::toggleUnexpected(bool b)
{
    toggleQueue(Message::Unexpected, b);
}

// Affects the graph; the table is left as it is.
void MessageQueueDialog::toggleShowOnlyRanksWithMessages(bool b)
{
    mMessageQueueWidget->setShowOnlyRanksWithMessages(b);
}

void MessageQueueDialog::showDiagramKeyDialog()
{
    auto *key = new QDialog(this);
    key->setWindowTitle(tr("Message Queue Diagram Key"));
    // A new key window is made for each click and shown without blocking. Deleting it on close
    // keeps closed ones from piling up as children of this window.
    key->setAttribute(Qt::WA_DeleteOnClose);
    key->setWindowFlags(windowFlags() | Qt::Tool);
    auto *layout = new QGridLayout(key);
    auto *label = new QLabel(key);
    label->setPixmap(QPixmap::fromImage(mMessageQueueWidget->getKeyImage()));
    layout->addWidget(label, 0, 0);
    key->show();
}

void MessageQueueDialog::on_buttonBox_helpRequested()
{
    emit launchAssistant(QStringLiteral("kiv/message_queues/index.html#message-queues"));
}

// Looks for a row by its queue text and its two global ranks, as they stand in the table now. Rows
// with a missing cell are passed over.
bool MessageQueueDialog::tableContains(const QString &type, int from, int to) const
{
    for (int row = 0; row < mTable->rowCount(); ++row) {
        const QTableWidgetItem *queue = mTable->item(row, MessageQueueTable::QueueColumn);
        const QTableWidgetItem *f = mTable->item(row, MessageQueueTable::FromGlobalColumn);
        const QTableWidgetItem *t = mTable->item(row, MessageQueueTable::ToGlobalColumn);
        if (queue && f && t && queue->text() == type && f->data(Qt::DisplayRole).toInt() == from
            && t->data(Qt::DisplayRole).toInt() == to)
            return true;
    }
    return false;
}

// An index outside the table and an empty cell both give an invalid QVariant, so callers cannot
// tell the two apart.
QVariant MessageQueueDialog::tableData(int row, int column) const
{
    if (row < 0 || row >= mTable->rowCount() || column < 0 || column >= mTable->columnCount())
        return QVariant();
    const QTableWidgetItem *cell = mTable->item(row, column);
    return cell ? cell->data(Qt::DisplayRole) : QVariant();
}

// The match is exact and case sensitive. It runs over the whole list, so the entry for all
// communicators is found too.
bool MessageQueueDialog::communicatorsContains(const QString &name) const
{
    for (int row = 0; row < mCommListBox->count(); ++row) {
        if (mCommListBox->item(row)->text() == name)
            return true;
    }
    return false;
}

// Ascending whatever the present order, so a repeated call does not flip it as a second click on a
// header would.
void MessageQueueDialog::sortTableByColumn(int column)
{
    mTable->sortByColumn(column, Qt::AscendingOrder);
}
