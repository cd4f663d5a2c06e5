/*
 * Builds the window for stepping threads one at a time and keeps its rows in step with a record
 * per thread, keyed by unique id. ExecuteThreadsDialog decides whose turn it is and reports
 * through the setters here, which change both the record and the row. In the other direction,
 * button clicks reach that class through the slots it overrides. A thread must first be given to
 * updateThreadListWidget(), since the setters ignore an id that has no record. Row order mirrors
 * the order of turns, so the last row stands for the last turn.
 */
#include "debugger/mainwindow/executethreadsdialogbase.h"

#include "common/config/nomenclature.h"
#include "common/widgets/readonlyselectiontreewidget.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

namespace {

const char HelpPage[] = "kiv/controlling_execution/stepping_threads_together.html";

// Unscoped so that the values pass as the int columns of QTreeWidgetItem; they must match the
// order of the header labels set in the constructor.
enum Column { ThreadColumn = 0, StatusColumn = 1 };

} // namespace

// Only builds and connects the widgets: the list stays empty until the first
// updateThreadListWidget(), and nothing here shows the dialog.
ExecuteThreadsDialogBase::ExecuteThreadsDialogBase(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ExecuteThreadsDialogBase"));
    resize(320, 320);
    setMinimumSize(320, 320);
    setWindowTitle(tr("Stepping threads"));

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(6);
    layout->setContentsMargins(11, 11, 11, 11);

    mVerboseLabel = new QLabel(this);
    mVerboseLabel->setObjectName(QStringLiteral("mVerboseLabel"));
    mVerboseLabel->setWordWrap(true);
    mVerboseLabel->setAlignment(Qt::AlignLeading | Qt::AlignLeft | Qt::AlignVCenter);
    mVerboseLabel->setText(tr("KIV is waiting for thread X to finish before it can step the "
                              "rest. You can wait, skip it, or try it again after the other "
                              "threads have stepped."));
    // Kept with its placeholder X, because the label's own text loses it once a thread's number is
    // filled in. A translation has to keep a capital X for the number, and every capital X in it
    // is replaced.
    statusTemplate = mVerboseLabel->text();
    layout->addWidget(mVerboseLabel);

    mTreeWidget = new ReadOnlySelectionTreeWidget(this);
    mTreeWidget->setObjectName(QStringLiteral("mTreeWidget"));
    mTreeWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    mTreeWidget->setRootIsDecorated(false);
    mTreeWidget->setAllColumnsShowFocus(true);
    // Sorting would break the match between rows and turns, on which the test for the last row in
    // setCurrentThread() relies.
    mTreeWidget->setSortingEnabled(false);
    mTreeWidget->setHeaderLabels({tr("Thread"), tr("Status")});
    layout->addWidget(mTreeWidget);

    auto *line = new QFrame(this);
    line->setObjectName(QStringLiteral("line1"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);

    auto *buttons = new QHBoxLayout;
    mHelpButton = new QPushButton(tr("&Help"), this);
    mHelpButton->setObjectName(QStringLiteral("helpPushButton"));
    mSkipButton = new QPushButton(tr("&Skip"), this);
    mSkipButton->setObjectName(QStringLiteral("mSkipButton"));
    mSkipButton->setShortcut(QKeySequence(tr("Alt+S")));
    mTryLaterButton = new QPushButton(tr("Try &Later"), this);
    mTryLaterButton->setObjectName(QStringLiteral("mTryLaterButton"));
    mTryLaterButton->setShortcut(QKeySequence(tr("Alt+L")));
    mSkipAllButton = new QPushButton(tr("Skip &All"), this);
    mSkipAllButton->setObjectName(QStringLiteral("mSkipAllButton"));
    mSkipAllButton->setShortcut(QKeySequence(tr("Alt+A")));
    buttons->addWidget(mHelpButton);
    buttons->addStretch();
    buttons->addWidget(mSkipButton);
    buttons->addWidget(mTryLaterButton);
    buttons->addWidget(mSkipAllButton);
    layout->addLayout(buttons);

    // Rows hold finished text, so a change of the wording has to rewrite them.
    connect(Singleton<Nomenclature>::instance(), &Nomenclature::changed, this,
            &ExecuteThreadsDialogBase::retitleRows);
    connect(mHelpButton, &QPushButton::clicked, this,
            [this] { emit launchAssistant(QString::fromLatin1(HelpPage)); });
    // The slots are virtual, so these connections run the overrides of the derived dialog.
    connect(mSkipButton, &QPushButton::clicked, this, &ExecuteThreadsDialogBase::skipClicked);
    connect(mTryLaterButton, &QPushButton::clicked, this,
            &ExecuteThreadsDialogBase::tryLaterClicked);
    connect(mSkipAllButton, &QPushButton::clicked, this, &ExecuteThreadsDialogBase::skipAllClicked);
}

ExecuteThreadsDialogBase::~ExecuteThreadsDialogBase() = default;

QString ExecuteThreadsDialogBase::threadText(const ExecuteThreadsInfo &info) const
{
    return QStringLiteral("%1 %2")
        .arg(Nomenclature::thread(true, false, false, true))
        .arg(info.displayId.value());
}

QTreeWidgetItem *ExecuteThreadsDialogBase::appendRow(const ExecuteThreadsInfo &info,
                                                     const QString &status)
{
    // Constructing the item with the tree as parent appends it as the last top-level row and gives
    // the tree ownership.
    auto *item = new QTreeWidgetItem(mTreeWidget);
    item->setText(ThreadColumn, threadText(info));
    item->setText(StatusColumn, status);
    return item;
}

void ExecuteThreadsDialogBase::retitleRows()
{
    for (const ExecuteThreadsInfo &info : qAsConst(mThreadInfos)) {
        if (info.item)
            info.item->setText(ThreadColumn, threadText(info));
    }
}

// Adds what is new and leaves the rest alone: a known thread keeps its record, with its retries
// and status, and its row keeps its place. Threads missing from the list are not removed.
void ExecuteThreadsDialogBase::updateThreadListWidget(const QList<ExecuteThreadsInfo> &threads)
{
    for (const ExecuteThreadsInfo &thread : threads) {
        auto stored = mThreadInfos.find(thread.uniqueId);
        if (stored == mThreadInfos.end())
            stored = mThreadInfos.insert(thread.uniqueId, thread);
        if (!stored->item)
            stored->item = appendRow(*stored, tr("waiting"));
    }
    // When the list is first filled no row is current, so the first thread given is marked as
    // playing before nextThread() starts a turn.
    if (!mTreeWidget->currentItem() && !threads.isEmpty())
        setCurrentThread(threads.first().uniqueId);
}

void ExecuteThreadsDialogBase::setThreadStatus(TypesafeIndex<ThreadUniqueIdTag> uniqueId,
                                               ExecuteThreadsInfo::ExecuteThreadsState status,
                                               const QString &text)
{
    ExecuteThreadsInfo *info = getThreadInfo(uniqueId);
    if (!info)
        return;
    if (info->item)
        info->item->setText(StatusColumn, text);
    // Recorded even when the thread has no row to show it.
    info->status = status;
}

void ExecuteThreadsDialogBase::setThreadDone(TypesafeIndex<ThreadUniqueIdTag> uniqueId)
{
    setThreadStatus(uniqueId, ExecuteThreadsInfo::Done, tr("done"));
}

void ExecuteThreadsDialogBase::setThreadSkipped(TypesafeIndex<ThreadUniqueIdTag> uniqueId)
{
    setThreadStatus(uniqueId, ExecuteThreadsInfo::Skipped, tr("skipped"));
}

void ExecuteThreadsDialogBase::setCurrentThread(TypesafeIndex<ThreadUniqueIdTag> uniqueId)
{
    setThreadStatus(uniqueId, ExecuteThreadsInfo::Playing, tr("playing"));
    ExecuteThreadsInfo *info = getThreadInfo(uniqueId);
    if (!info)
        return;
    // Works on a copy, since replace() changes the string it is called on. With display id 3,
    // "thread X" becomes "thread 3".
    mVerboseLabel->setText(
        QString(statusTemplate)
            .replace(QLatin1Char('X'), QString::number(info->displayId.value())));
    if (!info->item)
        return;
    // The user may not move the selection; the procedure does.
    mTreeWidget->setSelectionReadOnly(false);
    mTreeWidget->setCurrentItem(info->item);
    mTreeWidget->setSelectionReadOnly(true);
    const int count = mTreeWidget->topLevelItemCount();
    // With the last row playing there is no later row to go to first, so trying later is not
    // offered: of three rows, only the one at index 2 disables the button.
    mTryLaterButton->setEnabled(count > 0 && mTreeWidget->topLevelItem(count - 1) != info->item);
}

// Matches what threadStopped() does to the order of turns: if thread 1 of 1, 2, 3 is put off, both
// rows and turns become 2, 3, 1. The record stays, so its count of retries carries over to the
// next turn.
void ExecuteThreadsDialogBase::moveThreadToEnd(TypesafeIndex<ThreadUniqueIdTag> uniqueId)
{
    ExecuteThreadsInfo *info = getThreadInfo(uniqueId);
    if (!info)
        return;
    // Deleting an item also takes it out of the tree; the pointer must be replaced at once, as
    // other methods use it whenever it is not null.
    delete info->item;
    info->item = appendRow(*info, tr("waiting"));
}

// Returns a pointer into the stored records, not a copy, so that changes through it last, such as
// the retries counted by tryLaterTimer(). Null for an unknown id, which callers must check.
ExecuteThreadsInfo *
ExecuteThreadsDialogBase::getThreadInfo(TypesafeIndex<ThreadUniqueIdTag> uniqueId)
{
    const auto it = mThreadInfos.find(uniqueId);
    return it == mThreadInfos.end() ? nullptr : &*it;
}
