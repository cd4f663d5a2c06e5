// The status-bar displays of the main-window logic and the window colours.
#include "common/mainwindow/idlelabel.h"
#include "common/mainwindow/maingui.h"
#include "common/mainwindow/mainwindow.h"
#include "common/portal/portal.h"
#include "common/remote/remotelaunchmanager.h"
#include "common/startup/branding.h"
#include "common/tasks/backgroundtaskmanager.h"
#include "common/utils/suiteenv.h"
#include "common/utils/syscalls.h"
#include "common/widgets/compactnumberlist.h"
#include "debugger/session/vprocess.h"
#include "debugger/session/vsystem2.h"

#include <QCoreApplication>
#include <QHelpEvent>
#include <QLayout>
#include <QMenuBar>
#include <QSizeGrip>
#include <QStatusBar>
#include <QToolTip>

#include <algorithm>

// Manages the status-bar labels and the window colours. The idle label listens to its bar's
// message changes and resizes, hides itself when a message needs its room and returns when there
// is enough again; its tool tip sorts the ranks into playing, busy and idle. The MainGUI methods
// create the idle, connection and command-buffer labels and refresh them from the background
// tasks, the portal and the editor's key input. The idle text changes only while that label is
// enabled, and it starts disabled.
IdleLabel::IdleLabel(QWidget *parent, MainGUI *logic)
    : QLabel(parent)
    , mLogic(logic)
{
}

void IdleLabel::giveWayToMessagesOf(QStatusBar *bar)
{
    // The old bar is let go first; otherwise its resizes and messages would go on driving this
    // label.
    if (mBar) {
        mBar->removeEventFilter(this);
        disconnect(mBar, &QStatusBar::messageChanged, this, &IdleLabel::fitBesideMessage);
    }
    mBar = bar;
    if (!bar) {
        // No bar's message needs the room any more.
        if (mGivingWay) {
            mGivingWay = false;
            show();
        }
        return;
    }
    bar->installEventFilter(this);
    connect(bar, &QStatusBar::messageChanged, this, &IdleLabel::fitBesideMessage);
    // A message may already be showing, so the fit is checked at once.
    fitBesideMessage();
}

bool IdleLabel::eventFilter(QObject *watched, QEvent *event)
{
    // The bar lays its widgets out as it takes the resize, after the filter.
    if (watched == mBar && event->type() == QEvent::Resize)
        QMetaObject::invokeMethod(this, &IdleLabel::fitBesideMessage, Qt::QueuedConnection);
    return QLabel::eventFilter(watched, event);
}

void IdleLabel::fitBesideMessage()
{
    if (!mBar)
        return;
    const QString message = mBar->currentMessage();
    if (message.isEmpty()) {
        // Only a label hidden by this class is shown again; one hidden by other code stays hidden.
        if (mGivingWay) {
            mGivingWay = false;
            show();
        }
        return;
    }
    const int needed = mBar->fontMetrics().horizontalAdvance(message);
    const int spacing = mBar->layout() ? mBar->layout()->spacing() : 0;
    // Shown again, the label takes its width and a spacing from the room;
    // 12 px more keep it from coming back for a message it would cut.
    const int labelRoom = sizeHint().width() + std::max(spacing, 0);
    const int end = messageEnd(mBar, this);
    if (!mGivingWay && isVisible()) {
        // The message may run to the nearer of the bar's free end and 2 px before the label. With
        // x() at 300 and end at 400, a message wider than 298 minus messageStart hides the label;
        // an exact fit does not.
        if (x() > messageStart && needed > std::min(end, x() - 2) - messageStart) {
            mGivingWay = true;
            hide();
        }
    } else if (mGivingWay && needed + 12 <= end - labelRoom - messageStart) {
        // Example: with end at 600 and a label room of 86, the label returns once the message
        // needs at most 502 minus messageStart.
        mGivingWay = false;
        show();
    }
}

// Finds where a message must end, as if the widget "without" were not there. With a bar 800 px
// wide, no size grip and another widget at x 700, the end starts at 788 and moves to 698.
int IdleLabel::messageEnd(const QStatusBar *bar, const QWidget *without)
{
    const QList<const QWidget *> children
        = bar->findChildren<const QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    int end = bar->width() - 12;
    for (const QWidget *child : children) {
        if (qobject_cast<const QSizeGrip *>(child) && child->isVisible())
            end = child->x();
    }
    // A second pass, because the grip sets the end outright while the other widgets may only pull
    // it further left. Widgets at or before messageStart do not count.
    for (const QWidget *child : children) {
        if (child != without && child->isVisible() && !qobject_cast<const QSizeGrip *>(child)
            && child->x() > messageStart)
            end = std::min(end, child->x() - 2);
    }
    return end;
}

bool IdleLabel::event(QEvent *event)
{
    if (event->type() != QEvent::ToolTip || !mLogic || !mLogic->mSessionStarted)
        return QWidget::event(event);
    // Without a VSystem2 the busy set is empty, so every known rank is listed as idle.
    const CompactSet<int> &all = VProcess::getAllRanks();
    const CompactSet<int> busy = mLogic->mVSystem2 ? mLogic->mVSystem2->getBusySet()
                                                   : CompactSet<int>();
    const QString text = MainGUI::idleToolTipText(all, busy, VProcess::getRunningSet());
    QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), text, this);
    return true;
}

// Example: with all 0-3, busy 0-2 and 9, and running 1, rank 9 is dropped as unknown, Playing
// lists 1, Busy lists 0 and 2, and Idle lists 3. The running set is shown as given, without being
// cut to the known ranks.
QString MainGUI::idleToolTipText(const CompactSet<int> &all, const CompactSet<int> &busy,
                                 const CompactSet<int> &running)
{
    const CompactSet<int> busyInJob = busy.intersected(all);
    const CompactSet<int> idle = all.subtracted(busyInJob);
    const CompactSet<int> busyNotPlaying = busyInJob.subtracted(running);
    const auto list = [](const CompactSet<int> &set) {
        if (set.isEmpty())
            return QCoreApplication::translate("QLabel", "<none>");
        return CompactNumberList::toString(set, 100, 0, true, nullptr, true);
    };
    return QCoreApplication::translate("QLabel", "Playing: %1\nBusy: %2\nIdle: %3")
        .arg(list(running), list(busyNotPlaying), list(idle));
}

void MainGUI::initFakeVimCommandBuffer()
{
    QStatusBar *bar = mWindow.statusBar();
    mFakeVimLabel = new QLabel(bar);
    mFakeVimLabel->hide();
    bar->addWidget(mFakeVimLabel, 0);
}

// A position of -1 means no cursor. Others are clamped to the text, so position 9 in "abc" puts
// the mark at the end; the text is taken by value, so the caller's string keeps no mark.
void MainGUI::updateFakeVimCommandBuffer(QString contents, int cursorPosition)
{
    // The cursor mark: a medium vertical bar.
    if (cursorPosition != -1)
        contents.insert(qBound(0, cursorPosition, contents.size()), QChar(0x2759));
    if (!mFakeVimLabel)
        initFakeVimCommandBuffer();
    applyFakeVimFont();
    mFakeVimLabel->setText(QStringLiteral("  ") + contents);
    mFakeVimLabel->show();
    // The temporary message would cover the label.
    mWindow.statusBar()->clearMessage();
}

void MainGUI::initIdleDisplay()
{
    mIdleLabel = new IdleLabel(&mWindow, this);
    mIdleLabel->setObjectName(QStringLiteral("IdleDisplay"));
    mIdleLabel->setText(tr("Ready"));
    mWindow.statusBar()->addPermanentWidget(mIdleLabel, 0);
    // Comes after the label is in the bar, as the fit reads its position there.
    mIdleLabel->giveWayToMessagesOf(mWindow.statusBar());
    showVersionInIdleText();
    // Queued, so the label is updated from this object's event loop even if the signal comes from
    // another thread.
    connect(BackgroundTaskManager::getInstance(), &BackgroundTaskManager::statusTextChanged, this,
            &MainGUI::updateBackgroundWorkStatus, Qt::QueuedConnection);
}

void MainGUI::showVersionInIdleText()
{
    if (mIdleLabel)
        mIdleLabel->setEnabled(false);
    updateWindowTitle(QString());
}

void MainGUI::updateBackgroundWorkStatus()
{
    if (!mIdleLabel || !mIdleLabel->isEnabled())
        return;
    const QString text = BackgroundTaskManager::getInstance()->getStatusText();
    // Only a null text falls back to "Ready"; an empty one that is not null blanks the label.
    mIdleLabel->setText(text.isNull() ? tr("Ready") : text);
}

void MainGUI::initConnectedToDisplay()
{
    mConnectedToLabel = new QLabel(&mWindow);
    mConnectedToLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    mWindow.statusBar()->addPermanentWidget(mConnectedToLabel, 0);
    // Stays hidden until updateConnectedToDisplay() finds a remote portal.
    mConnectedToLabel->hide();
    connect(RemoteLaunchManager::getInstance(), &RemoteLaunchManager::connectionChanged, this,
            &MainGUI::updateConnectedToDisplay);
}

void MainGUI::updateConnectedToDisplay()
{
    if (!mConnectedToLabel)
        return;
    Portal *portal = Portal::getInstance();
    if (portal && Portal::getLocation() == Portal::Remote) {
        mConnectedToLabel->setText(QStringLiteral("Connected to: %1").arg(portal->hostInfo()));
        mConnectedToLabel->show();
    } else {
        mConnectedToLabel->clear();
        mConnectedToLabel->hide();
    }
}

void MainGUI::linkHovered(const QString &link)
{
    if (link.isEmpty()) {
        // An empty link means the pointer has left it. The timer is started instead of clearing
        // the message here, and hovering over the next link stops it, so a late timeout cannot hit
        // the new message.
        mStatusMessageTimer.start();
        return;
    }
    mStatusMessageTimer.stop();
    // A timeout of 0 keeps the message until it is cleared or replaced.
    mWindow.statusBar()->showMessage(link, 0);
}

void MainGUI::changeWindowColour()
{
    if (!suiteEnvFlag("ALT_COLOUR_SCHEME"))
        return;
    QColor colour;
    colour.setNamedColor(suiteEnvText("ALT_COLOUR_SCHEME"));
    // A value that names no colour leaves the window as it is.
    if (colour.isValid())
        changeMenuAndStatusBarColours(colour);
}

void MainGUI::changeMenuAndStatusBarColours(const QColor &colour)
{
    QMenuBar *menuBar = mWindow.menuBar();
    QPalette palette = menuBar->palette();
    palette.setBrush(menuBar->backgroundRole(), QBrush(colour, Qt::SolidPattern));
    menuBar->setPalette(palette);
    // Lightness runs from 0 to 255: a background of 128 gets white text, one of 230 does not.
    if (colour.lightness() <= 204)
        menuBar->setStyleSheet(QStringLiteral("color: white"));
    // The menu bar takes the colour as its background, the status bar as its text colour.
    mWindow.statusBar()->setStyleSheet(QStringLiteral("color: rgb(%1,%2,%3)")
                                           .arg(colour.red())
                                           .arg(colour.green())
                                           .arg(colour.blue()));
}
