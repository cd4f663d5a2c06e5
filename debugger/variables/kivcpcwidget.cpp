/*
 * Turns the dialog's clicks into signals and takes the answers back through slots.
 * compareClicked() records the expression, gets the group paused and emits doComparison(); whoever
 * handles it can read the options through the getters, drive setBusy() and setProgress(), hand
 * over a model and end with comparisonDone(). That last call reads the model's row count, so the
 * model has to be in place before it. Three pieces of state decide what is enabled: mMode,
 * mInteractionEnabled and the enabled state of the Cancel button, which doubles as the mark of a
 * running comparison.
 */
#include "kivcpcwidget.h"

#include "common/config/kivconfig.h"
#include "common/config/nomenclature.h"
#include "common/streams/kivtimer.h"
#include "common/utils/singleton.h"
#include "common/widgets/filedialog.h"
#include "common/widgets/statisticswidget.h"
#include "debugger/control/pausequery.h"
#include "debugger/session/vprocess.h"
#include "debugger/session/vprocessgroup.h"
#include "debugger/session/vsystem2.h"
#include "debugger/variables/variablecombobox.h"

#include <QAction>
#include <QCheckBox>
#include <QCursor>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWhatsThis>

#include <algorithm>
#include <cmath>

namespace {

// The text after "#" is the anchor within the page; on_helpPushButton_clicked() emits the whole
// string unchanged.
const char HelpPage[] =
        "kiv/variables_and_data/cross_process_comparison.html#cross-process-and-cross-thread-comparison";

// The values column is kept readable next to long rank lists.
constexpr int MaxValueColumnWidth = 400;

} // namespace

// Members are initialized in the order the class declares them, whatever the order written here.
// mTop, mFrame, mSplitter, mStatisticsBox, mProgressBarContainer and mToolBar serve as parents in
// this list, so their fields must stay declared before the widgets built on them; otherwise an
// uninitialized pointer is passed. The parents also own their children, so no destructor is needed
// for them.
KIVCPCWidget::KIVCPCWidget(QWidget *parent)
    : QDialog(parent)
    , mTop(new QFrame(this))
    , mExpression(new VariableComboBox(mTop, "expression"))
    , mExpressionLabel(new QLabel(mTop))
    , mSubjectLabel(new QLabel(mTop))
    , mRounded(new QCheckBox(mTop))
    , mSignificantFigures(new QSpinBox(mTop))
    , mFiguresLabel(new QLabel(mTop))
    , mFilterCheckBox(new QCheckBox(mTop))
    , mFilterLineEdit(new QLineEdit(mTop))
    , mExamplesLabel(new QLabel(mTop))
    , mAlignStackFrames(new QCheckBox(mTop))
    , mCompareButton(new QPushButton(mTop))
    , mCancelButton(new QPushButton(mTop))
    , mFrame(new QFrame(this))
    , mSplitter(new QSplitter(Qt::Horizontal, mFrame))
    , mTableView(new QTableView(mSplitter))
    , mStatisticsBox(new QGroupBox(mSplitter))
    , mStatistics(new StatisticsWidget(mStatisticsBox))
    , mHelpButton(new QPushButton(this))
    , mProgressBarContainer(new QFrame(this))
    , mProgressBar(new QProgressBar(mProgressBarContainer))
    , mCloseButton(new QPushButton(this))
    , mToolBar(new QToolBar(mFrame))
    , mUseAsRankAction(new QAction(QIcon(QStringLiteral(":/cpc/setranks.png")), QString(), mToolBar))
    , mCreateGroupsAction(
              new QAction(QIcon(QStringLiteral(":/cpc/creategroups.png")), QString(), mToolBar))
    , mExportAction(new QAction(QIcon(QStringLiteral(":/kiv/export.png")), QString(), mToolBar))
    , mFullWindowAction(
              new QAction(QIcon(QStringLiteral(":/kiv/fullwindow.png")), QString(), mToolBar))
{
    setObjectName(QStringLiteral("KIVCPCWidget"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setSizeGripEnabled(true);
    resize(780, 700);
    mTop->setObjectName(QStringLiteral("top"));
    mExpressionLabel->setObjectName(QStringLiteral("textLabel1"));
    mExpressionLabel->setBuddy(mExpression);
    mSubjectLabel->setObjectName(QStringLiteral("compareSubjectLabel"));
    // It names the current group as the user or a session file wrote it.
    mSubjectLabel->setTextFormat(Qt::PlainText);
    mRounded->setObjectName(QStringLiteral("rounded"));
    mSignificantFigures->setObjectName(QStringLiteral("numsf"));
    // 0 is what getSignificantFigures() returns for "not rounded", so the box must not offer it as
    // a number of figures.
    mSignificantFigures->setMinimum(1);
    mFiguresLabel->setObjectName(QStringLiteral("textLabel1_4"));
    mFilterCheckBox->setObjectName(QStringLiteral("filterCheckBox"));
    mFilterLineEdit->setObjectName(QStringLiteral("filterLineEdit"));
    // Matches the unchecked filter box. The toggled connection below takes over from the first
    // click, but it says nothing about the initial state.
    mFilterLineEdit->setEnabled(false);
    mExamplesLabel->setObjectName(QStringLiteral("examplesLabel"));
    mExamplesLabel->setTextFormat(Qt::RichText);
    mAlignStackFrames->setObjectName(QStringLiteral("alignStackFrames"));
    mCompareButton->setObjectName(QStringLiteral("compareButton"));
    // Push buttons in a QDialog are auto-default, so Return in an input would press one of them.
    // The four buttons here opt out; Return in the expression box goes through
    // returnPressedOnExpression() instead.
    mCompareButton->setAutoDefault(false);
    mCancelButton->setObjectName(QStringLiteral("cancelButton"));
    mCancelButton->setAutoDefault(false);
    mFrame->setObjectName(QStringLiteral("frame"));
    mFrame->setFrameShape(QFrame::StyledPanel);
    mFrame->setFrameShadow(QFrame::Sunken);
    mSplitter->setObjectName(QStringLiteral("splitter"));
    mTableView->setObjectName(QStringLiteral("tableView"));
    // Makes the table emit customContextMenuRequested instead of handling the right click itself.
    mTableView->setContextMenuPolicy(Qt::CustomContextMenu);
    mTableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    mTableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    mTableView->setShowGrid(false);
    mTableView->setCornerButtonEnabled(false);
    mTableView->verticalHeader()->hide();
    mStatisticsBox->setObjectName(QStringLiteral("groupBox"));
    mStatistics->setObjectName(QStringLiteral("statisticsWidget"));
    mHelpButton->setObjectName(QStringLiteral("helpPushButton"));
    mHelpButton->setAutoDefault(false);
    mProgressBarContainer->setObjectName(QStringLiteral("progressBarContainer"));
    mProgressBarContainer->setFrameShape(QFrame::NoFrame);
    mProgressBar->setObjectName(QStringLiteral("pBar"));
    mCloseButton->setObjectName(QStringLiteral("closeButton"));
    mCloseButton->setAutoDefault(false);
    mExpression->setEditable(true);
    mExpression->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    mToolBar->setObjectName(QStringLiteral("toolBar"));
    mToolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    mUseAsRankAction->setObjectName(QStringLiteral("useAsRankAction"));
    mCreateGroupsAction->setObjectName(QStringLiteral("createGroupsAction"));
    mExportAction->setObjectName(QStringLiteral("exportAction"));
    mFullWindowAction->setObjectName(QStringLiteral("fullWindowAction"));
    mFullWindowAction->setCheckable(true);

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(6);
    layout->setContentsMargins(11, 11, 11, 11);
    auto *topLayout = new QVBoxLayout(mTop);
    topLayout->setSpacing(6);
    topLayout->setContentsMargins(0, 0, 0, 0);
    auto *expressionRow = new QHBoxLayout;
    expressionRow->addWidget(mExpressionLabel);
    expressionRow->addWidget(mExpression);
    topLayout->addLayout(expressionRow);
    auto *options = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    left->addWidget(mSubjectLabel);
    auto *roundRow = new QHBoxLayout;
    roundRow->addWidget(mRounded);
    roundRow->addWidget(mSignificantFigures);
    roundRow->addWidget(mFiguresLabel);
    roundRow->addStretch();
    left->addLayout(roundRow);
    auto *filterRow = new QHBoxLayout;
    filterRow->addWidget(mFilterCheckBox);
    filterRow->addWidget(mFilterLineEdit);
    filterRow->addWidget(mExamplesLabel);
    filterRow->addStretch();
    left->addLayout(filterRow);
    options->addLayout(left);
    auto *right = new QVBoxLayout;
    right->addWidget(mAlignStackFrames);
    right->addWidget(mCompareButton);
    right->addWidget(mCancelButton);
    right->addStretch();
    options->addLayout(right);
    topLayout->addLayout(options);
    layout->addWidget(mTop);

    auto *frameLayout = new QVBoxLayout(mFrame);
    frameLayout->setObjectName(QStringLiteral("verticalLayout_6"));
    frameLayout->setSpacing(0);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    frameLayout->addWidget(mToolBar);
    auto *statisticsLayout = new QVBoxLayout(mStatisticsBox);
    statisticsLayout->addWidget(mStatistics);
    mSplitter->addWidget(mTableView);
    mSplitter->addWidget(mStatisticsBox);
    // The indexes follow the two addWidget() calls above: 0 is the table, 1 the statistics.
    // Swapping those calls would give the statistics the larger weight.
    mSplitter->setStretchFactor(0, 2);
    mSplitter->setStretchFactor(1, 1);
    frameLayout->addWidget(mSplitter);
    // The input area and the bottom row have no stretch, so extra height goes to this frame, also
    // when toggleFullWindow() hides the inputs.
    layout->addWidget(mFrame, 100);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(mHelpButton);
    auto *progressLayout = new QHBoxLayout(mProgressBarContainer);
    progressLayout->setContentsMargins(0, 0, 0, 0);
    progressLayout->addWidget(mProgressBar);
    // The container stays visible while the bar inside it is hidden, so Help keeps to the left
    // edge and Close to the right whether or not a comparison runs.
    bottom->addWidget(mProgressBarContainer, 100);
    bottom->addWidget(mCloseButton);
    layout->addLayout(bottom);
    retranslate();

    // Connecting through pointers to virtual slots still dispatches at run time, so a subclass
    // override of compareClicked() or cancelClicked() is what a click reaches.
    connect(mCompareButton, &QPushButton::clicked, this, &KIVCPCWidget::compareClicked);
    connect(mCancelButton, &QPushButton::clicked, this, &KIVCPCWidget::cancelClicked);
    connect(mRounded, &QCheckBox::toggled, this, &KIVCPCWidget::roundNumbers);
    connect(mFilterCheckBox, &QCheckBox::toggled, mFilterLineEdit, &QWidget::setEnabled);
    // Slots run in the order of connection: a running comparison is cancelled first, then the
    // window closes and hideEvent() emits closed().
    connect(mCloseButton, &QPushButton::clicked, this, &KIVCPCWidget::cancelClicked);
    connect(mCloseButton, &QPushButton::clicked, this, &QWidget::close);
    connect(mAlignStackFrames, &QCheckBox::toggled, this, &KIVCPCWidget::alignStackFramesToggled);
    // The on_... slots are connected by hand. Their names match the object names set above, so
    // adding QMetaObject::connectSlotsByName() would connect them a second time and run them twice
    // per signal.
    connect(mExamplesLabel, &QLabel::linkActivated, this,
            &KIVCPCWidget::on_examplesLabel_linkActivated);
    connect(mHelpButton, &QPushButton::clicked, this, &KIVCPCWidget::on_helpPushButton_clicked);
    connect(mTableView, &QWidget::customContextMenuRequested, this,
            &KIVCPCWidget::on_tableView_customContextMenuRequested);
    connect(mUseAsRankAction, &QAction::triggered, this, &KIVCPCWidget::useAsRankClicked);
    connect(mCreateGroupsAction, &QAction::triggered, this, &KIVCPCWidget::createCPCGroupsPressed);
    connect(mExportAction, &QAction::triggered, this, &KIVCPCWidget::exportClicked);
    connect(mFullWindowAction, &QAction::toggled, this, &KIVCPCWidget::toggleFullWindow);
    connect(Singleton<Nomenclature>::instance(), &Nomenclature::changed, this,
            &KIVCPCWidget::nomenclatureChanged);
    // Gives the rank action its text and tool tip, which retranslate() does not set.
    nomenclatureChanged();
    mExpression->setFocus();
    // lineEdit() is null for a combo box that is not editable, so this has to come after
    // setEditable(true).
    if (QLineEdit *edit = mExpression->lineEdit())
        connect(edit, &QLineEdit::returnPressed, this, &KIVCPCWidget::returnPressedOnExpression);

    // The box is already unchecked, so no toggled signal would arrive; the direct call is what
    // disables the figures box. Virtual slots called from this constructor run in this class's
    // version, not in a subclass override.
    roundNumbers(false);
    mCancelButton->setEnabled(false);
    const KIVConfig *config = KIVConfig::getInstance();
    // The slot is connected by now, so checking the box here also runs alignStackFramesToggled(),
    // which writes back the value just read.
    mAlignStackFrames->setChecked(config && config->getAutoAlignStackFrames());
    // The result actions start off. Within this class only comparisonDone() turns them on.
    mUseAsRankAction->setEnabled(false);
    mCreateGroupsAction->setEnabled(false);
    mExportAction->setEnabled(false);
    mProgressBar->hide();
    mTableView->setColumnWidth(1, 100);
    mTableView->verticalHeader()->setDefaultSectionSize(
            mTableView->verticalHeader()->minimumSectionSize());
    // No column is sorted until the user clicks a header: sorting reads
    // every row, which would fetch every page of a sampled result at once.
    mTableView->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    // Enabling sorting sorts at once by the column the header indicates, so the indicator must be
    // cleared before this call, not after it.
    mTableView->setSortingEnabled(true);
    mTableView->horizontalHeader()->setStretchLastSection(true);
    mTableView->horizontalHeader()->setHighlightSections(false);
    setCompareAcrossProcs();
}

// Runs from the constructor and again on a language change. The title is chosen by mMode so that a
// change of language does not put a thread comparison back under the process title.
void KIVCPCWidget::retranslate()
{
    setWindowTitle(mMode == 1 ? tr("Cross-Thread Comparison View")
                              : tr("Cross-Process Comparison View"));
    mExpressionLabel->setText(tr("E&xpression:"));
    mRounded->setText(tr("&Limit comparison to"));
    // setText() on a button replaces its shortcut with the one derived from "&", so each
    // setShortcut() has to follow the setText() of the same button.
    mRounded->setShortcut(QKeySequence(tr("Alt+L")));
    mFiguresLabel->setText(tr("significant figures"));
    mFilterCheckBox->setText(tr("&Only show if: "));
    mExamplesLabel->setText(
            QStringLiteral("<a href=\"#examples\">%1</a>").arg(tr("See Examples")));
    mAlignStackFrames->setText(tr("Align stac&k frames"));
    mAlignStackFrames->setShortcut(QKeySequence(tr("Alt+K")));
    mCompareButton->setText(tr("Co&mpare"));
    mCompareButton->setShortcut(QKeySequence(tr("Alt+M")));
    mCancelButton->setText(tr("C&ancel"));
    mCancelButton->setShortcut(QKeySequence(tr("Alt+A")));
    mStatisticsBox->setTitle(tr("Statistics"));
    mHelpButton->setText(tr("&Help"));
    mCloseButton->setText(tr("Close"));
    mCloseButton->setShortcut(QKeySequence(tr("Alt+C, Esc")));
    mCreateGroupsAction->setText(tr("&Create Groups"));
    mCreateGroupsAction->setToolTip(tr("Create Groups"));
    mExportAction->setText(tr("&Export"));
    mExportAction->setToolTip(tr("Export to Spreadsheet"));
    mFullWindowAction->setText(tr("&Full Window"));
    mFullWindowAction->setToolTip(tr("Use Full Window"));
}

// The action's text and tool tip take the qualified form; the title of the message box in
// useAsRankClicked() takes the unqualified one.
QString KIVCPCWidget::rankWord(bool qualified) const
{
    return Nomenclature::rank(true, false, qualified, true);
}

QString KIVCPCWidget::getExpression() const
{
    return mExpression->currentText();
}

void KIVCPCWidget::setExpressionText(const QString &text)
{
    mExpression->setEditText(text);
}

bool KIVCPCWidget::isRounded() const
{
    return mRounded->isChecked();
}

// The box keeps its number while rounding is off: with 5 in it the result is 0 unchecked and 5
// once checked.
int KIVCPCWidget::getSignificantFigures() const
{
    return isRounded() ? mSignificantFigures->value() : 0;
}

QString KIVCPCWidget::getFilter() const
{
    return mFilterCheckBox->isChecked() ? mFilterLineEdit->text() : QString();
}

// The view does not take ownership, so the caller has to keep the model alive while it is shown.
void KIVCPCWidget::setItemModel(QAbstractItemModel *model)
{
    mTableView->setModel(model);
}

void KIVCPCWidget::setStatistics(StatisticsResponse *statistics)
{
    mStatistics->setStatistics(statistics);
}

// The history is updated before the pause question, so an expression stays in it even when the
// pause is declined. Typing " x " looks up "x": if it is new it goes in at index 0, if it is known
// that entry is selected where it stands, without a duplicate. Case counts, so "x" and "X" are two
// entries. Either way the box then shows the trimmed text, which is what the signal carries.
void KIVCPCWidget::compareClicked()
{
    const QString text = mExpression->currentText().trimmed();
    if (text.isEmpty())
        return;
    const int known = mExpression->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (known < 0) {
        mExpression->insertItem(0, text);
        mExpression->setCurrentIndex(0);
    } else {
        mExpression->setCurrentIndex(known);
    }
    // Nothing has been disabled yet, so returning here leaves the buttons as they were.
    if (!PauseQuery(this).pauseGroupAndContinue())
        return;
    // The buttons change before the signal is emitted. A directly connected receiver may call
    // comparisonDone() before emit returns; switching afterwards would leave Cancel on and Compare
    // off with nothing running.
    mCompareButton->setEnabled(false);
    mExportAction->setEnabled(false);
    mCancelButton->setEnabled(true);
    mCreateGroupsAction->setEnabled(false);
    mUseAsRankAction->setEnabled(false);
    emit doComparison(mExpression->currentText());
}

void KIVCPCWidget::cancelClicked()
{
    // Without a running comparison this does nothing, which lets the Close button and
    // setInteractionEnabled() call it unconditionally. Hiding the inputs in full-window view does
    // not disable the button, so cancelling still works there.
    if (mCancelButton->isEnabled())
        emit cancelled();
}

void KIVCPCWidget::comparisonDone()
{
    KIVTimer::masterTimer.eventEnd("compare", false);
    mProgressBar->hide();
    // A result that arrives after interaction was turned off must not bring Compare back.
    mCompareButton->setEnabled(mInteractionEnabled);
    mCancelButton->setEnabled(false);
    const bool rows = mTableView->model() && mTableView->model()->rowCount() > 0;
    // Groups need process mode and at least one row, export just a row, the rank action just
    // process mode. A thread comparison with 8 rows therefore enables export alone.
    mCreateGroupsAction->setEnabled(mMode == 0 && rows);
    mExportAction->setEnabled(rows);
    mUseAsRankAction->setEnabled(mMode == 0);
    // Drops a reason left from the previous result. A caller with a new reason has to set it after
    // comparisonDone(), or it is lost here.
    setUseAsRankToolTip(QString());
    // A hidden table measures every row, which would fetch every page of a
    // sampled result; a shown one measures the rows it shows.
    if (!mTableView->isVisible())
        return;
    for (int column : {2, 1, 0})
        mTableView->resizeColumnToContents(column);
    // The cap applies after measuring: a column measured at 650 pixels ends at 400, one at 250
    // keeps its width.
    if (mTableView->columnWidth(1) > MaxValueColumnWidth)
        mTableView->setColumnWidth(1, MaxValueColumnWidth);
}

void KIVCPCWidget::clear()
{
    mStatistics->clear();
}

void KIVCPCWidget::returnPressedOnExpression()
{
    // Return follows the state of the Compare button, so it cannot start a second comparison while
    // one is running.
    if (mCompareButton->isEnabled())
        compareClicked();
}

// Serves both as the slot of the check box and as a call from code. Called from code with a new
// value, setChecked() emits toggled and enters this method again; the nested setChecked() changes
// nothing, so the recursion ends there.
void KIVCPCWidget::roundNumbers(bool on)
{
    mRounded->setChecked(on);
    mSignificantFigures->setEnabled(on);
}

void KIVCPCWidget::useAsRankClicked()
{
    const VSystem2 *session = VSystem2::getVSystem2();
    // No session counts as not busy. On the busy path the actions stay enabled, so the user can
    // try again once the processes have stopped.
    if (!session || session->getBusyCount() <= 0) {
        mCreateGroupsAction->setEnabled(false);
        mUseAsRankAction->setEnabled(false);
        emit assignNewRanks();
        return;
    }
    QMessageBox::critical(this, tr("Use As %0").arg(rankWord(false)),
                          tr("You cannot change the ranks of the processes while one or more "
                             "processes is playing or busy."));
}

void KIVCPCWidget::setUseAsRankToolTip(const QString &message)
{
    if (message.isNull()) {
        mUseAsRankAction->setToolTip(tr("Use as %0").arg(rankWord(true)));
        return;
    }
    // The tip is set first because the warning box returns only when the user dismisses it.
    // Whether the action is enabled is left to the caller.
    mUseAsRankAction->setToolTip(message);
    QMessageBox::warning(this, tr("Cross-Process Comparison"), message);
}

void KIVCPCWidget::alignStackFramesToggled(bool on)
{
    if (KIVConfig *config = KIVConfig::getInstance())
        config->setAutoAlignStackFrames(on);
}

// clear() takes the actions off the tool bar without deleting them, as the tool bar is also their
// parent; that is why they can be added again. Coming from thread mode, the rank and group actions
// stay off until the next comparisonDone(), since the table may still hold a thread result. mMode
// must be set before updateProcessInfo(), which branches on it.
void KIVCPCWidget::setCompareAcrossProcs()
{
    mMode = 0;
    setWindowTitle(tr("Cross-Process Comparison View"));
    mToolBar->clear();
    mToolBar->addAction(mUseAsRankAction);
    mToolBar->addAction(mCreateGroupsAction);
    mToolBar->addAction(mExportAction);
    mToolBar->addAction(mFullWindowAction);
    updateProcessInfo();
}

void KIVCPCWidget::setCompareAcrossThreads()
{
    mMode = 1;
    setWindowTitle(tr("Cross-Thread Comparison View"));
    mUseAsRankAction->setEnabled(false);
    mCreateGroupsAction->setEnabled(false);
    mToolBar->clear();
    mToolBar->addAction(mExportAction);
    mToolBar->addAction(mFullWindowAction);
    updateProcessInfo();
}

// Without a current process or group the label keeps its last text. In the group text the markers
// are renamed from the top down, "%1" to "%2" and then "%0" to "%1"; the other order would turn
// both into "%2". For a group "All" of 4, "(%0, %1)" becomes "(%1, %2)" and then "(All, 4 procs)".
void KIVCPCWidget::updateProcessInfo()
{
    if (mMode == 1) {
        const VProcess *process = VProcess::getCurrent();
        if (!process)
            return;
        const int threads = process->getLastKnownNumberOfVisibleThreads();
        const QString count = (threads == 1 ? tr("%0 thread") : tr("%0 threads")).arg(threads);
        mSubjectLabel->setText(tr("Threads in current process (Process %0, with %1)")
                                   .arg(QString::number(process->getRank()), count));
        return;
    }
    const VProcessGroup *group = VProcessGroup::getCurrent();
    if (!group)
        return;
    const int members = group->getSize();
    const QString count = (members == 1 ? tr("%0 proc") : tr("%0 procs")).arg(members);
    // %0 and %1 in one pass: a group name holding "%1" stays as written.
    mSubjectLabel->setText(tr("Processes in current group (%0, %1)")
                               .replace(QLatin1String("%1"), QLatin1String("%2"))
                               .replace(QLatin1String("%0"), QLatin1String("%1"))
                               .arg(group->getName(), count));
}

void KIVCPCWidget::setProgress(double fraction)
{
    // 0.256 gives 25, as the fraction of a percent is cut off; 1.7 gives 100 and -0.2 gives 0. NaN
    // is caught separately because std::clamp would pass it through, and converting it to int is
    // undefined.
    const double percent = fraction * 100.0;
    // NaN is no progress.
    const int value = std::isnan(percent) ? 0 : int(std::clamp(percent, 0.0, 100.0));
    mProgressBar->setValue(value);
}

void KIVCPCWidget::enableInteraction()
{
    setInteractionEnabled(true);
}

void KIVCPCWidget::disableInteraction()
{
    setInteractionEnabled(false);
}

void KIVCPCWidget::setInteractionEnabled(bool enabled)
{
    // The cancel first: the actor's answer to it must not turn interaction
    // back on.
    if (!enabled)
        cancelClicked();
    mInteractionEnabled = enabled;
    mExpression->setEnabled(enabled);
    mCompareButton->setEnabled(enabled);
    mAlignStackFrames->setEnabled(enabled);
    mRounded->setEnabled(enabled);
    mFilterCheckBox->setEnabled(enabled);
    mExamplesLabel->setEnabled(enabled);
    // The two dependent fields come back only if their check box is still checked.
    mSignificantFigures->setEnabled(enabled && mRounded->isChecked());
    mFilterLineEdit->setEnabled(enabled && mFilterCheckBox->isChecked());
    // Applies to turning interaction on as well: the rank and group actions wait for a new result.
    mCancelButton->setEnabled(false);
    mCreateGroupsAction->setEnabled(false);
    mUseAsRankAction->setEnabled(false);
}

void KIVCPCWidget::setIdle()
{
    // The second argument is read only when busy is true, so it has no effect here.
    setBusy(false, true);
}

void KIVCPCWidget::setBusy(bool busy, bool showProgressBar)
{
    // A session that ended keeps the inputs off.
    const bool inputs = !busy && mInteractionEnabled;
    mExpression->setEnabled(inputs);
    mCompareButton->setEnabled(inputs);
    mAlignStackFrames->setEnabled(inputs);
    mRounded->setEnabled(inputs);
    mFilterCheckBox->setEnabled(inputs);
    mExamplesLabel->setEnabled(inputs);
    if (busy) {
        mSignificantFigures->setEnabled(false);
        mFilterLineEdit->setEnabled(false);
        mCancelButton->setEnabled(true);
        // Clears the value of the previous run before the bar is shown again.
        mProgressBar->reset();
        mProgressBar->setVisible(showProgressBar);
    } else {
        mSignificantFigures->setEnabled(inputs && mRounded->isChecked());
        mFilterLineEdit->setEnabled(inputs && mFilterCheckBox->isChecked());
        mCancelButton->setEnabled(false);
        mProgressBar->hide();
    }
}

void KIVCPCWidget::exportClicked()
{
    const QString file = FileDialog::getLocalSaveFileName(this, tr("Export Data"), QString(),
                                                          tr("Comma Separated Values (*.csv)"));
    // An empty name means the user dismissed the dialog. Writing the table is left to the receiver
    // of the signal.
    if (!file.isEmpty())
        emit exportRequested(file);
}

void KIVCPCWidget::on_examplesLabel_linkActivated(const QString &)
{
    // The text is shown as HTML, so a translation has to keep "&gt;" escaped. The link argument is
    // ignored because the label holds a single link.
    const QString text = tr("<p>Examples:</p>"
                            "<p><code>$value == 1234</code><br>"
                            "<code>$value &gt; 0</code><br>"
                            "<code>$value .LT. 42</code><br>"
                            "<code>strcmp(mystring, \"aardvark\") &gt; 0</code></p>"
                            "<p><b>Special variables:</b></p>"
                            "<table>"
                            "<tr><td><code>$value</code></td><td>Value of expression</td></tr>"
                            "<tr><td><code>$rank</code></td><td>Rank of process</td></tr>"
                            "</table>");
    QWhatsThis::showText(QCursor::pos(), text, mExamplesLabel);
}

void KIVCPCWidget::createCPCGroupsPressed()
{
    // Off before the signal, so that a receiver which turns them on again while handling it is not
    // overruled.
    mCreateGroupsAction->setEnabled(false);
    mUseAsRankAction->setEnabled(false);
    emit createCPCGroups();
}

void KIVCPCWidget::on_tableView_customContextMenuRequested(const QPoint &pos)
{
    if (!mInteractionEnabled)
        return;
    // For a table the position is relative to the viewport, not to the whole widget with its
    // header, hence the mapping through viewport(). A click below the last row gives an invalid
    // index, which the receiver has to expect.
    emit compareRightButton(mTableView->viewport()->mapToGlobal(pos), mTableView->indexAt(pos));
}

void KIVCPCWidget::toggleFullWindow(bool checked)
{
    // The tool bar sits in mFrame, not in mTop, so the button that leaves the full view remains
    // reachable.
    mTop->setVisible(!checked);
}

void KIVCPCWidget::nomenclatureChanged()
{
    const QString word = rankWord(true);
    mUseAsRankAction->setText(tr("&Use as %0").arg(word));
    mUseAsRankAction->setToolTip(tr("Use as %0").arg(word));
}

void KIVCPCWidget::on_helpPushButton_clicked()
{
    emit launchAssistant(QLatin1String(HelpPage));
}

void KIVCPCWidget::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    // Minimizing the window also delivers a hide event, but the widget still counts as visible
    // then; closed() is thus emitted for a real hide or close and not for a minimize.
    if (!isVisible())
        emit closed();
}

void KIVCPCWidget::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        // The tool tip may hold the reason the action is off: it stays.
        mUseAsRankAction->setText(tr("&Use as %0").arg(rankWord(true)));
    }
    QDialog::changeEvent(event);
}
