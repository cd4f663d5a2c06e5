/*
 * Shows how the start-up of a parallel job advances: how many processes have connected and become
 * ready, a status line, and the job's output in a pane that folds away. Reports of processes
 * coming and going adjust clamped counts, and updateProgress then brings labels and bars up to
 * date. The cancel question and the help box open without blocking and answer through their
 * finished signal; a deletion asked for through safeDeleteLater in the meantime waits for that.
 * The job itself is not touched here: cancel and pause are only emitted.
 */
#include "common/mainwindow/startupprogressdialog.h"

#include "common/mainwindow/viewer.h"
#include "common/utils/suiteenv.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

StartupProgressDialogBase::StartupProgressDialogBase(QWidget *parent) : FixedHeightDialog(parent)
{
    // The calls below all work on widgets, so these have to exist first.
    setupUi();
    setTotalProcesses(1);
    helpButton->hide();
    mMpirunName = QStringLiteral("mpirun");
    // Called by hand: the button starts unchecked, so no toggled signal would come to hide the
    // output pane.
    outputButton_toggled(false);
    showMessage(tr("Starting job - please wait..."));
    // Makes each bar at least as tall as the button in its row.
    connectedProgress->setMinimumHeight(cancelButton->sizeHint().height());
    readyProgress->setMinimumHeight(outputButton->sizeHint().height());
    pauseButton->setVisible(suiteEnvFlag("SHOW_STARTUP_PAUSE_BUTTON"));
}

StartupProgressDialogBase::~StartupProgressDialogBase()
{
    // A box still open belongs to this dialog and goes with it; its answer
    // must not reach a dialog being destroyed.
    if (mBox)
        mBox->disconnect(this);
}

void StartupProgressDialogBase::setupUi()
{
    setObjectName(QStringLiteral("StartupProgressDialogBase"));
    setModal(true);
    resize(747, 317);

    verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(6);
    verticalLayout->setContentsMargins(11, 11, 11, 11);

    hboxLayout = new QHBoxLayout;
    hboxLayout->setObjectName(QStringLiteral("hboxLayout"));
    hboxLayout->setSpacing(6);
    mStatusLabel = new QLabel(this);
    mStatusLabel->setObjectName(QStringLiteral("mStatusLabel"));
    mStatusLabel->setWordWrap(false);
    hboxLayout->addWidget(mStatusLabel);
    helpButton = new QPushButton(this);
    helpButton->setObjectName(QStringLiteral("helpButton"));
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter could then press
    // one. All four buttons here turn that off, so a stray Enter does not raise the cancel
    // question.
    helpButton->setAutoDefault(false);
    hboxLayout->addWidget(helpButton);
    hboxLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    verticalLayout->addLayout(hboxLayout);

    gridLayout = new QGridLayout;
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setSpacing(6);
    textLabel1 = new QLabel(this);
    textLabel1->setObjectName(QStringLiteral("textLabel1"));
    gridLayout->addWidget(textLabel1, 0, 0);
    connectedLabel = new QLabel(this);
    connectedLabel->setObjectName(QStringLiteral("connectedLabel"));
    connectedLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    gridLayout->addWidget(connectedLabel, 0, 1);
    connectedProgress = new QProgressBar(this);
    connectedProgress->setObjectName(QStringLiteral("connectedProgress"));
    connectedProgress->setTextVisible(false);
    gridLayout->addWidget(connectedProgress, 0, 2);
    horizontalLayout_2 = new QHBoxLayout;
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    cancelButton = new QPushButton(this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    cancelButton->setAutoDefault(false);
    horizontalLayout_2->addWidget(cancelButton);
    pauseButton = new QPushButton(this);
    pauseButton->setObjectName(QStringLiteral("pauseButton"));
    pauseButton->setAutoDefault(false);
    pauseButton->setDefault(false);
    pauseButton->setMaximumWidth(32);
    horizontalLayout_2->addWidget(pauseButton);
    gridLayout->addLayout(horizontalLayout_2, 0, 3);

    textLabel2 = new QLabel(this);
    textLabel2->setObjectName(QStringLiteral("textLabel2"));
    gridLayout->addWidget(textLabel2, 1, 0);
    readyLabel = new QLabel(this);
    readyLabel->setObjectName(QStringLiteral("readyLabel"));
    readyLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    gridLayout->addWidget(readyLabel, 1, 1);
    readyProgress = new QProgressBar(this);
    readyProgress->setObjectName(QStringLiteral("readyProgress"));
    readyProgress->setTextVisible(false);
    readyProgress->setMinimumWidth(400);
    gridLayout->addWidget(readyProgress, 1, 2);
    outputButton = new QPushButton(this);
    outputButton->setObjectName(QStringLiteral("outputButton"));
    outputButton->setCheckable(true);
    outputButton->setChecked(false);
    outputButton->setAutoDefault(false);
    gridLayout->addWidget(outputButton, 1, 3);
    verticalLayout->addLayout(gridLayout);

    output = new Viewer(this);
    output->setObjectName(QStringLiteral("output"));
    verticalLayout->addWidget(output);

    retranslateUi();

    // Bound to the press and not the click, so the question opens before the mouse button is
    // released.
    connect(cancelButton, &QPushButton::pressed, this,
            &StartupProgressDialogBase::cancelButton_pressed);
    connect(helpButton, &QPushButton::clicked, this,
            &StartupProgressDialogBase::helpButton_clicked);
    connect(pauseButton, &QPushButton::clicked, this,
            &StartupProgressDialogBase::pauseButton_clicked);
    connect(outputButton, &QPushButton::toggled, this,
            &StartupProgressDialogBase::outputButton_toggled);
}

void StartupProgressDialogBase::retranslateUi()
{
    setWindowTitle(tr("Listening for your program"));
    // setText replaces the button's shortcut with the one its ampersand gives, or with none, so
    // each setShortcut must follow its setText. The pause text has no ampersand and depends on
    // this.
    helpButton->setText(tr("&Help"));
    helpButton->setShortcut(QKeySequence(tr("Alt+H")));
    textLabel1->setText(tr("Processes connected:"));
    cancelButton->setText(tr("C&ancel"));
    cancelButton->setShortcut(QKeySequence(tr("Alt+A")));
    pauseButton->setText(tr("II"));
    pauseButton->setShortcut(QKeySequence(tr("Alt+P")));
    textLabel2->setText(tr("Processes ready:"));
    // Follows the button's state, so a language change while the pane is open keeps the wording
    // for closing it.
    outputButton->setText(outputButton->isChecked() ? tr("<< &Output") : tr("&Output >>"));
    outputButton->setShortcut(QKeySequence(tr("Alt+O")));
}

void StartupProgressDialogBase::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    FixedHeightDialog::changeEvent(event);
}

// Takes the routine status. While a user message holds the label the text is only remembered, and
// the latest one appears once that message is withdrawn.
void StartupProgressDialogBase::showMessage(const QString &text)
{
    if (mUserMessageShowing)
        mSavedStatus = text;
    else
        mStatusLabel->setText(text);
}

// Lays a message over the routine status; an empty text withdraws it. If "A" is showing, the user
// message "B" covers it, and a routine "C" arriving then is what an empty text brings back, not
// "A".
void StartupProgressDialogBase::showUserMessage(const QString &text)
{
    if (text.isEmpty()) {
        if (mUserMessageShowing) {
            mStatusLabel->setText(mSavedStatus);
            mUserMessageShowing = false;
        }
        return;
    }
    // Saved for the first user message only. Saving again for a second one would store the first
    // as the status to return to.
    if (!mUserMessageShowing)
        mSavedStatus = mStatusLabel->text();
    mStatusLabel->setText(text);
    mUserMessageShowing = true;
}

void StartupProgressDialogBase::setTotalProcesses(int total)
{
    // Any other negative count is as unknown as -1.
    mTotal = total < 0 ? -1 : total;
    if (mTotal == -1) {
        // A maximum equal to the minimum, 0, makes Qt draw a busy bar. The labels are hidden
        // because there is no total to put after the slash.
        connectedProgress->setMaximum(0);
        readyProgress->setMaximum(0);
        connectedLabel->hide();
        readyLabel->hide();
        return;
    }
    connectedLabel->show();
    readyLabel->show();
    connectedProgress->setMaximum(mTotal);
    readyProgress->setMaximum(mTotal);
    const QString digits = QString::number(mTotal);
    // Measures a text wider than a full count, so the columns do not shift as the numbers grow.
    // For a total of 16 the sample is 168/816, turned into 000/000, one digit more on each side
    // than 16/16 needs.
    QString sample = digits + QStringLiteral("8/8") + digits;
    for (QChar &c : sample) {
        if (c.isDigit())
            c = QLatin1Char('0');
    }
    const int width = connectedLabel->fontMetrics().horizontalAdvance(sample);
    connectedLabel->setMinimumWidth(width);
    readyLabel->setMinimumWidth(width);
    updateProgress();
}

void StartupProgressDialogBase::updateProgress()
{
    const QString total = QString::number(mTotal);
    connectedLabel->setText(QString::number(mConnected) + QLatin1Char('/') + total);
    readyLabel->setText(QString::number(mReady) + QLatin1Char('/') + total);
    // The bar stops at its maximum while the label shows the real count: with 5 connected of 4,
    // the label reads 5/4 and the bar stands at 4. With an unknown total the maximum is 0, so the
    // value stays 0 and the bar stays busy.
    connectedProgress->setValue(std::min(connectedProgress->maximum(), mConnected));
    readyProgress->setValue(std::min(readyProgress->maximum(), mReady));
    // Paints at once instead of waiting for the event loop, so the final counts are visible even
    // if the work that follows keeps the loop from running.
    if (totalReached(mReady)) {
        connectedLabel->repaint();
        readyLabel->repaint();
        connectedProgress->repaint();
        readyProgress->repaint();
        mStatusLabel->repaint();
    }
}

namespace {

// The sum, held between 0 and the largest int.
int addClamped(int count, qint64 n)
{
    // Added in 64 bits so that the sum cannot overflow before it is clamped. A count of 3 with 5
    // taken away gives -2, which becomes 0.
    const qint64 sum = qint64(count) + n;
    return int(std::clamp<qint64>(sum, 0, std::numeric_limits<int>::max()));
}

} // namespace

// Adds n newly connected processes. When the starter process is debugged too, the first report
// with a positive n is taken to include it, and it is left out of the count because the total
// covers only the program's own processes.
void StartupProgressDialogBase::processesConnected(int n)
{
    if (mDebugStarterProcess && !mStarterConnectedSeen) {
        // The starter came alone: it gets its own message and the counts stay as they are.
        if (n == 1) {
            showMessage(tr("%0 connected - please wait...").replace(QLatin1String("%0"),
                                                                    mMpirunName));
            mStarterConnectedSeen = true;
            return;
        }
        // The starter came along with others: a first report of 5 adds 4. A zero or negative n
        // leaves the flag alone, so the starter is still expected.
        if (n > 1) {
            mStarterConnectedSeen = true;
            n -= 1;
        }
    }
    mConnected = addClamped(mConnected, n);
    if (totalReached(mConnected))
        showMessage(tr("Waiting for all processes to be ready..."));
    else
        showMessage(tr("Waiting for all processes to connect..."));
    updateProgress();
}

// Leaves the starter out as processesConnected does, but with a flag of its own, since it is
// reported once as connected and once as ready.
void StartupProgressDialogBase::processesReady(int n)
{
    if (mDebugStarterProcess && !mStarterReadySeen) {
        if (n == 1) {
            showMessage(tr("%0 ready").replace(QLatin1String("%0"), mMpirunName));
            mStarterReadySeen = true;
            return;
        }
        if (n > 1) {
            mStarterReadySeen = true;
            n -= 1;
        }
    }
    mReady = addClamped(mReady, n);
    // Until the last process is ready, the status set by the connection reports stays.
    if (totalReached(mReady))
        showMessage(tr("All processes ready"));
    updateProgress();
}

void StartupProgressDialogBase::processesDisconnected(int n)
{
    // Widened before the sign is changed, because the smallest int has no positive counterpart in
    // 32 bits.
    mConnected = addClamped(mConnected, -qint64(n));
    showMessage(tr("Process disconnected"));
    updateProgress();
}

// Lowers the ready count only; neither the connected count nor the status text changes.
void StartupProgressDialogBase::processesUnready(int n)
{
    mReady = addClamped(mReady, -qint64(n));
    updateProgress();
}

// Shows or hides the output pane. The height constraint goes the opposite way: it is on while the
// pane is hidden and lifted while it is open. adjustSize comes last so that it works with the new
// visibility and constraint.
void StartupProgressDialogBase::outputButton_toggled(bool checked)
{
    outputButton->setText(checked ? tr("<< &Output") : tr("&Output >>"));
    output->setVisible(checked);
    setFixedHeightConstraint(!checked);
    adjustSize();
}

void StartupProgressDialogBase::appendOutput(OutputResponse *outputResponse)
{
    // The pane opens by itself only when the view goes from empty to filled, through the button's
    // toggled signal. If the user folds it away later, further output does not force it open
    // again.
    const bool wasEmpty = output->isEmpty();
    output->appendData(outputResponse);
    if (wasEmpty && !output->isEmpty())
        outputButton->setChecked(true);
}

void StartupProgressDialogBase::cancelButton_pressed()
{
    // mBox stands for the cancel question as well as the help box, so neither opens over the other
    // and a repeated press does nothing.
    if (mBox)
        return;
    // Makes safeDeleteLater wait for the answer.
    mCancelQuestionOpen = true;
    auto *box = new QMessageBox(
        QMessageBox::Question, tr("Warning"),
        tr("Cancelling startup may potentially leave behind stale processes that must be killed "
           "manually.\nPlease refer to the user guide for more details.\nAre you sure you want "
           "to cancel startup?"),
        QMessageBox::Yes | QMessageBox::No, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    mBox = box;
    // The answer arrives from the event loop; nothing waits for it here.
    connect(box, &QMessageBox::finished, this, &StartupProgressDialogBase::cancelQuestionAnswered);
    box->open();
}

void StartupProgressDialogBase::cancelQuestionAnswered(int button)
{
    mCancelQuestionOpen = false;
    // A pending deletion wins over the answer: even after Yes, cancel is not emitted, since the
    // owner has already let go of the dialog.
    if (mDeleteRequested) {
        // Never delete inside the box's own handlers.
        deleteLater();
        return;
    }
    // Any other answer lets the start-up go on. After Yes the button is disabled before the signal
    // goes out, so it cannot ask again.
    if (button == QMessageBox::Yes) {
        cancelButton->setEnabled(false);
        emit cancel();
    }
}

// The way for an owner to get rid of the dialog. With a box open the request is only noted, and
// the handler of that box's finished signal carries it out; otherwise the deletion is queued
// straight away.
void StartupProgressDialogBase::safeDeleteLater()
{
    if (mCancelQuestionOpen || mHelpBoxOpen) {
        mDeleteRequested = true;
        return;
    }
    deleteLater();
}

// To be set before the first report arrives, because the flag is read only then; a starter
// reported earlier would have been counted as one of the program's processes.
void StartupProgressDialogBase::setDebugStarterProcess(bool b)
{
    mDebugStarterProcess = b;
}

// Switches between help for a job the user starts and the output of a job started here: one of the
// two buttons is shown, never both. Turning it off leaves the status text as it is.
void StartupProgressDialogBase::setManualLaunch(bool b)
{
    mManualLaunch = b;
    if (b)
        showMessage(tr("Waiting for you to start the job..."));
    helpButton->setVisible(b);
    outputButton->setVisible(!b);
}

void StartupProgressDialogBase::helpButton_clicked()
{
    if (mBox)
        return;
    mHelpBoxOpen = true;
    // The box shows rich text, so the command line is escaped; a < or & in it would otherwise be
    // read as markup.
    auto *box = new QMessageBox(
        QMessageBox::Information, tr("Manual Launch Help"),
        tr("Start your program(s) using the command line below:<br><br><tt>%1 PROGRAM</tt><br><br>"
           "Replace <tt>PROGRAM</tt> with the path to your program.")
            .arg(mKIVDebuggerCommandLine.toHtmlEscaped()),
        QMessageBox::Ok, this);
    box->setTextFormat(Qt::RichText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    mBox = box;
    connect(box, &QMessageBox::finished, this, &StartupProgressDialogBase::helpBoxClosed);
    box->open();
}

void StartupProgressDialogBase::helpBoxClosed()
{
    // Cleared first, then any deletion put off while the box was open is queued.
    mHelpBoxOpen = false;
    if (mDeleteRequested)
        deleteLater();
}

void StartupProgressDialogBase::setKIVDebuggerCommandLine(const QString &s)
{
    // Read when the help box is opened; a box already showing keeps the old command.
    mKIVDebuggerCommandLine = s;
}

void StartupProgressDialogBase::setMpirunName(const QString &name)
{
    // Used for the starter's messages from now on; a text already on the label is not rewritten.
    mMpirunName = name;
}

void StartupProgressDialogBase::pauseButton_clicked()
{
    emit pause();
}

StartupProgressDialog::StartupProgressDialog(QWidget *parent, const QString &programName,
                                             int totalProcesses)
    : StartupProgressDialogBase(parent)
{
    // Replaces the total of 1 set by the base class; a negative number stands for an unknown
    // total.
    setTotalProcesses(totalProcesses);
    if (!programName.isEmpty())
        setWindowTitle(tr("Connecting to %1").arg(programName));
}

void StartupProgressDialog::keyPressEvent(QKeyEvent *event)
{
    // QDialog would reject the dialog on Escape and so close it without a word. Here the key asks
    // the same question as the Cancel button.
    if (event->key() == Qt::Key_Escape) {
        cancelButton_pressed();
        event->accept();
        return;
    }
    StartupProgressDialogBase::keyPressEvent(event);
}
