#include "debugger/control/signalmessagebox.h"

#include "common/config/kivconfig.h"
#include "common/config/nomenclature.h"
#include "common/run/ranktext.h"
#include "common/utils/htmlutil.h"
#include "common/utils/singleton.h"
#include "debugger/control/controlwindowlink.h"
#include "debugger/control/stopboxicons.h"
#include "debugger/logbook/offlinesupport.h"
#include "debugger/logbook/watchdog/offlinewatchdog.h"
#include "debugger/memory/suppressiondialog.h"
#include "debugger/session/morphable.h"
#include "debugger/session/vprocess.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QSpacerItem>
#include <QStyle>
#include <QTimer>

QMap<QString, SignalMessageBox *> SignalMessageBox::mDialogs;
QList<SignalMessageBox *> SignalMessageBox::mDialogStack;
int SignalMessageBox::mDialogCount = 0;

namespace {

// How long merged stops gather before the box's text is made again.
constexpr int MergeRedrawMs = 50;

// Whether stops of the reason show a box at all, by the user's switches.
bool isShown(LogStop::StopReason reason)
{
    const KIVConfig *config = KIVConfig::getInstance();
    switch (reason) {
    case LogStop::Other:
    case LogStop::InsertBreakpointFailed:
    case LogStop::Snapshot:
        return false;
    case LogStop::DefaultBreakpoint:
        return !config || config->showDefaultBreakpointMessages();
    case LogStop::UserDefinedBreakpoint:
        return !config || config->showUserDefinedBreakpointMessages();
    case LogStop::MemoryError:
        return !config || config->showMemoryDebuggingErrorMessages();
    case LogStop::Signal:
        return !config || config->showSignalMessages();
    case LogStop::FatalSignal:
        return !config || config->showFatalSignalMessages();
    case LogStop::Watchpoint:
        return !config || config->showWatchpointMessages();
    case LogStop::CudaKernelLaunch:
        return !config || config->showCudaKernelLaunchMessages();
    default:
        return true;
    }
}

// The word of the box's "Always show" check box; empty for reasons that
// cannot be switched off there.
QString showAgainWord(LogStop::StopReason reason)
{
    switch (reason) {
    case LogStop::DefaultBreakpoint:
        return SignalMessageBox::tr("default breakpoints");
    case LogStop::UserDefinedBreakpoint:
        return SignalMessageBox::tr("user-defined breakpoints");
    case LogStop::Signal:
        return SignalMessageBox::tr("signals");
    case LogStop::FatalSignal:
        return SignalMessageBox::tr("fatal signals");
    case LogStop::Watchpoint:
        return SignalMessageBox::tr("watchpoints");
    case LogStop::CudaKernelLaunch:
        return SignalMessageBox::tr("CUDA kernel launch");
    default:
        return QString();
    }
}

// A button picture compiled into the program.
QIcon builtInIcon(const unsigned char *data, int size)
{
    QPixmap picture;
    picture.loadFromData(data, uint(size), "PNG");
    return QIcon(picture);
}

} // namespace

SignalMessageBox::SignalMessageBox(QWidget *parent, const char *name)
    : QMessageBox(parent)
    , mStop(QString(), CompactSet<int>())
{
    if (name)
        setObjectName(QLatin1String(name));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Program Stopped"));
    if (auto *label = findChild<QLabel *>(QStringLiteral("qt_msgbox_label")))
        label->setTextInteractionFlags(label->textInteractionFlags() | Qt::TextSelectableByMouse);
    mContinue = addButton(tr("&Continue"), QMessageBox::YesRole);
    mContinue->setIcon(builtInIcon(continue_data, continue_data_size));
    const QIcon pauseIcon = builtInIcon(pause_data, pause_data_size);
    mPause = addButton(tr("&Pause"), QMessageBox::NoRole);
    mPause->setIcon(pauseIcon);
    mPauseAll = addButton(tr("Pause &All"), QMessageBox::NoRole);
    mPauseAll->setIcon(pauseIcon);
    mPauseAll->hide();
    connect(mContinue, &QPushButton::clicked, this, &SignalMessageBox::continueClicked);
    connect(mPauseAll, &QPushButton::clicked, this, &SignalMessageBox::pauseAllClicked);
    if (auto *row = findChild<QDialogButtonBox *>(QStringLiteral("qt_msgbox_buttonbox"))) {
        mPositionLabel = new QLabel(row);
        mPositionLabel->setObjectName(QStringLiteral("positionLabel"));
        mPositionLabel->hide();
        mButtonRow = qobject_cast<QBoxLayout *>(row->layout());
        if (style()->styleHint(QStyle::SH_MessageBox_CenterButtons, nullptr, this))
            mSpacer = new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    }
    // Leaving the processes stopped is the safe answer.
    setDefaultButton(mPause);
    setEscapeButton(mPause);
    // Closing shows the next box of the queue; a stop that comes while the
    // closed box waits to be deleted gets a box of its own.
    connect(this, &QDialog::finished, this, [this] {
        if (mDialogs.value(mKey) == this)
            mDialogs.remove(mKey);
        mDialogStack.removeAll(this);
        showNextQueued();
    });
}

SignalMessageBox::~SignalMessageBox()
{
    // A box deleted by Pause All or the session's end must take no more
    // stops, and must not hold up the boxes queued after it.
    if (mDialogs.value(mKey) == this)
        mDialogs.remove(mKey);
    const bool wasQueued = mDialogStack.removeAll(this) > 0;
    if (mSpacer) {
        if (mButtonRow && mButtonRow->indexOf(mSpacer) >= 0)
            mButtonRow->removeItem(mSpacer);
        delete mSpacer;
    }
    if (wasQueued && isVisible())
        showNextQueued();
}

void SignalMessageBox::closeEvent(QCloseEvent *event)
{
    // A box never shown has no escape button yet, by which a message box
    // decides whether it may close.
    if (isVisible()) {
        QMessageBox::closeEvent(event);
        return;
    }
    event->accept();
    mDialogStack.removeAll(this);
    deleteLater();
}

void SignalMessageBox::showNextQueued()
{
    for (SignalMessageBox *box : qAsConst(mDialogStack)) {
        if (box->isVisible())
            return;
    }
    if (!mDialogStack.isEmpty())
        mDialogStack.first()->show();
}

void SignalMessageBox::signal(QWidget *parent, const CompactSet<int> &ranks,
                              TypesafeIndex<ThreadUniqueIdTag> thread, const QString &message,
                              LogStop::StopReason reason, bool memoryErrorForm)
{
    LogStop stop(message, ranks);
    stop.setStopReason(reason);
    signal(parent, stop, thread, memoryErrorForm);
}

void SignalMessageBox::signal(QWidget *parent, VProcess *process, const QString &message,
                              LogStop::StopReason reason)
{
    if (!process)
        return;
    signal(parent, CompactSet<int>(process->getRank()), TypesafeIndex<ThreadUniqueIdTag>::INVALID,
           message, reason, false);
}

void SignalMessageBox::signal(QWidget *parent, const LogStop &given,
                              TypesafeIndex<ThreadUniqueIdTag> thread, bool memoryErrorForm)
{
    LogStop stop(given);
    if (Morphable::getFocusMode() != FocusGroup && thread.isValid()
        && stop.threadUniqueId() != thread.value()) {
        // The label of another thread would name the wrong one: the stop
        // looks the new thread's up itself.
        stop.setThreadUniqueId(thread.value());
        stop.setThreadName(QString());
        stop.updateTargetText();
    }
    stop.log();
    OfflineSupport *support = Singleton<OfflineSupport>::instance();
    if (stop.stopReason() == LogStop::MemoryError)
        support->killOnProgress = true;
    if (OfflineSupport::isOffline()) {
        // Nobody answers a box: the run goes on, or ends, once it rests.
        support->startProgressTimer();
        return;
    }
    showStop(parent, stop, memoryErrorForm);
}

void SignalMessageBox::showStop(QWidget *parent, const LogStop &stop, bool memoryErrorForm)
{
    if (!isShown(stop.stopReason()))
        return;
    const QString key = stop.key();
    if (SignalMessageBox *open = mDialogs.value(key)) {
        open->mergeStop(stop);
        return;
    }
    SignalMessageBox *box = nullptr;
    if (stop.stopReason() == LogStop::MemoryError && memoryErrorForm)
        box = new MemoryErrorMessageBox(parent);
    else
        box = new SignalMessageBox(parent, nullptr);
    OfflineWatchdog::excludeFromWatchdog(box);
    ControlWindowLink *link = ControlWindowLink::instance();
    if (link->hasMainWindow())
        connect(link, &ControlWindowLink::sessionTerminating, box, &QObject::deleteLater);
    box->setStop(stop);
    if (stop.stopReason() == LogStop::Exit) {
        box->addButton(QMessageBox::Ok);
        box->mContinue->hide();
        box->mPause->hide();
        box->mPauseAll->hide();
        box->setDefaultButton(QMessageBox::Ok);
        box->setEscapeButton(QMessageBox::Ok);
    } else if (stop.stopReason() == LogStop::FatalSignal) {
        box->mContinue->hide();
    }
    box->mKey = key;
    mDialogs.insert(key, box);
    if (mDialogStack.isEmpty()) {
        mDialogCount = 0;
        box->setIndex(0);
    } else {
        box->setIndex(mDialogCount);
    }
    mDialogStack.append(box);
    ++mDialogCount;
    for (SignalMessageBox *queued : qAsConst(mDialogStack))
        queued->setTotal(mDialogCount);
    // Modal so that it stays in front, yet shown without a loop of its own.
    box->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    if (mDialogStack.size() == 1)
        box->QMessageBox::show();
}

void SignalMessageBox::threadsUpdated(VProcess *process)
{
    if (!process)
        return;
    const int rank = process->getRank();
    const CompactSet<int> ranks(rank);
    for (SignalMessageBox *box : qAsConst(mDialogStack)) {
        if (box->mStop.ranks().contains(ranks))
            box->updateText();
    }
    // The offline logs hold stops whose thread labels may now be known.
    Singleton<OfflineSupport>::instance()->updateThreads(rank);
}

QString SignalMessageBox::topText()
{
    return mDialogStack.isEmpty() ? QString() : mDialogStack.last()->text();
}

void SignalMessageBox::addRankSet(const CompactSet<int> &ranks, LogStop::StopReason reason)
{
    for (SignalMessageBox *box : qAsConst(mDialogStack)) {
        if (box->mStop.stopReason() != reason)
            continue;
        box->mergeStop(LogStop(box->mStop.messageTemplate(), ranks));
        return;
    }
}

void SignalMessageBox::scheduleUpdate()
{
    // At most one redraw per interval, however fast the stops come.
    if (mUpdatePending)
        return;
    mUpdatePending = true;
    QTimer::singleShot(MergeRedrawMs, this, [this] {
        mUpdatePending = false;
        updateFromModel();
    });
}

void SignalMessageBox::setStop(const LogStop &stop)
{
    mStop = stop;
    updateFromModel();
}

void SignalMessageBox::mergeStop(const LogStop &other)
{
    mStop.merge(other);
    // The label belongs to the thread: a stop that names another thread
    // brings its own, or none, which the text then looks up.
    if (other.threadUniqueId() != -1)
        mStop.setThreadName(other.threadName());
    scheduleUpdate();
}

void SignalMessageBox::updateFromModel()
{
    updateText();
    updateType();
}

void SignalMessageBox::updateText()
{
    if (mStop.ranks().isEmpty())
        return;
    // Thread labels learnt since, and the merged ranks, change the text.
    mStop.updateTargetText();
    const QString prefix =
            CompactNumberList::toProcessString(mStop.ranks(), true, 400) + QStringLiteral(": ");
    // Break opportunities go into the escaped text before the line breaks
    // become tags, so that no tag is split.
    const QString body = HtmlUtil::insertZeroWidthSpaces(HtmlUtil::h(mStop.message(), false))
                                 .replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    QString notes;
    if (mStop.isNodeMemoryLimitReached()) {
        QStringList items;
        items << tr("To suppress this memory error in the future, go to <em>Control</em> -> "
                    "<em>Memory Debugging Options</em> and increase or disable the node memory "
                    "threshold.")
              << tr("The reported location might not be the root cause of reaching the "
                    "threshold, use <em>Tools</em> -> <em>Current Memory Usage</em> to diagnose "
                    "the issue.");
        if (VProcess::getAllRanks().totalSize() > 1) {
            items << tr("As the reached threshold is per node (and not per process), the reported "
                        "process might not be the root cause of reaching the threshold, use "
                        "<em>Tools</em> -> <em>Overall Memory Stats</em> diagnose the issue.");
            if (mStop.ranks().totalSize() > 1)
                items << tr("Use <em>Tools</em> -> <em>Process Details</em> to find the nodes for "
                            "affected %1.")
                                 .arg(Nomenclature::process(false, true, false, true));
        }
        notes = QStringLiteral("<hr>Notes:\n<ol>");
        for (const QString &item : qAsConst(items))
            notes += QStringLiteral("<li>%1</li>\n").arg(item);
        notes += QStringLiteral("\n</ol>");
    }
    setTextFormat(Qt::RichText);
    setText(QStringLiteral("<p>%1<br><br>%2%3").arg(HtmlUtil::h(prefix), body, notes));
}

void SignalMessageBox::updateType()
{
    const QPixmap picture = mStop.getIconForReason(false);
    if (!picture.isNull())
        setIconPixmap(picture);
    // Without the style's pictures in the logbook, the box's own of the
    // same kind: a stop box never goes without an icon.
    else if (mStop.isCritical())
        setIcon(QMessageBox::Critical);
    else if (mStop.isWarning())
        setIcon(QMessageBox::Warning);
    else
        setIcon(QMessageBox::Information);
    const QString word = showAgainWord(mStop.stopReason());
    // A box holds one check box: the memory error's own stays.
    if (word.isEmpty() || mShowAgain || checkBox())
        return;
    mShowAgain = new QCheckBox(tr("&Always show this window for %1").arg(word), this);
    mShowAgain->setObjectName(QStringLiteral("mShowAgainCheckBox"));
    mShowAgain->setChecked(true);
    // The box's own place for a check box, below the text and above the
    // buttons: one laid into the grid by hand lands on the button row.
    setCheckBox(mShowAgain);
    connect(mShowAgain, &QCheckBox::toggled, this, &SignalMessageBox::showCheckBoxToggled);
}

void SignalMessageBox::setTotal(int total)
{
    if (!mPositionLabel)
        return;
    mPositionLabel->setText(QStringLiteral("%1/%2").arg(mIndex + 1).arg(total));
    if (total < 2 || mPositionShown)
        return;
    mPositionShown = true;
    if (mStop.stopReason() != LogStop::Exit)
        mPauseAll->show();
    mPositionLabel->show();
    if (!mButtonRow)
        return;
    if (mSpacer) {
        mSpacer->changeSize(mPositionLabel->sizeHint().width(), 0, QSizePolicy::Fixed,
                            QSizePolicy::Minimum);
        mButtonRow->insertItem(0, mSpacer);
        mButtonRow->addWidget(mPositionLabel);
    } else {
        mButtonRow->insertWidget(0, mPositionLabel);
    }
}

QString SignalMessageBox::positionText() const
{
    return mPositionLabel && mPositionShown ? mPositionLabel->text() : QString();
}

void SignalMessageBox::continueClicked()
{
    VProcess::play(mStop.ranks(), true);
}

void SignalMessageBox::showCheckBoxToggled(bool checked)
{
    KIVConfig *config = KIVConfig::getInstance();
    if (!config)
        return;
    switch (mStop.stopReason()) {
    case LogStop::DefaultBreakpoint:
        config->setShowDefaultBreakpointMessages(checked);
        break;
    case LogStop::UserDefinedBreakpoint:
        config->setShowUserDefinedBreakpointMessages(checked);
        break;
    case LogStop::Signal:
        config->setShowSignalMessages(checked);
        break;
    case LogStop::FatalSignal:
        config->setShowFatalSignalMessages(checked);
        break;
    case LogStop::Watchpoint:
        config->setShowWatchpointMessages(checked);
        break;
    case LogStop::CudaKernelLaunch:
        config->setShowCudaKernelLaunchMessages(checked);
        break;
    default:
        break;
    }
}

void SignalMessageBox::pauseAllClicked()
{
    const QList<SignalMessageBox *> others = mDialogStack;
    for (SignalMessageBox *box : others) {
        if (box != this)
            delete box;
    }
}

MemoryErrorMessageBox::MemoryErrorMessageBox(QWidget *parent)
    : SignalMessageBox(parent, nullptr)
{
    mSuppressCheckBox =
            new QCheckBox(tr("&Suppress memory errors from this line in future"), this);
    mSuppressCheckBox->setObjectName(QStringLiteral("mSuppressCheckBox"));
    mSuppressCheckBox->setChecked(false);
    setCheckBox(mSuppressCheckBox);
    // A message box closes on a click without asking done(): its button
    // row's clicks come here instead, so that a cancelled suppression keeps
    // the box open and leaves the processes as they are.
    for (QAbstractButton *button : buttons())
        disconnect(button, &QAbstractButton::clicked, this, nullptr);
    if (auto *row = findChild<QDialogButtonBox *>(QStringLiteral("qt_msgbox_buttonbox"))) {
        disconnect(row, &QDialogButtonBox::clicked, this, nullptr);
        connect(row, &QDialogButtonBox::clicked, this, &MemoryErrorMessageBox::buttonPressed);
    }
}

int MemoryErrorMessageBox::suppressionRank() const
{
    const CompactSet<int> ranks = processes();
    const int current = VProcess::getCurrentRank();
    if (ranks.contains(CompactSet<int>(current)))
        return current;
    return ranks.isEmpty() ? current : (*ranks.begin()).first;
}

bool MemoryErrorMessageBox::askSuppression()
{
    if (!mSuppressCheckBox->isChecked())
        return true;
    // The session's end may delete the box, and the dialog with it, while
    // the dialog is up: neither is touched after that.
    QPointer<MemoryErrorMessageBox> self(this);
    QPointer<SuppressionDialog> dialog = new SuppressionDialog(suppressionRank(), this);
    const bool accepted = dialog->exec() == QDialog::Accepted;
    delete dialog.data();
    return self && accepted;
}

void MemoryErrorMessageBox::buttonPressed(QAbstractButton *button)
{
    QPointer<MemoryErrorMessageBox> self(this);
    if (!askSuppression() || !self)
        return;
    if (button == mContinue)
        continueClicked();
    else if (button == mPauseAll)
        pauseAllClicked();
    mClosing = true;
    done(button == mContinue ? QDialog::Accepted : QDialog::Rejected);
}

void MemoryErrorMessageBox::done(int result)
{
    if (!mClosing && !askSuppression())
        return;
    mClosing = true;
    SignalMessageBox::done(result);
    if (testAttribute(Qt::WA_DeleteOnClose))
        deleteLater();
}
