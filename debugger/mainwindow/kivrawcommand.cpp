/*
 * Sends a typed command to the processes in focus and shows what they answer, one process at a
 * time. The widgets are made on demand by buildContents, and a null mCommandBox means they do not
 * exist yet. Sending puts the text in the history, pauses the focus, stores the command in
 * mLastCommand and passes it on. Each response is added to mOutput under an echo of mLastCommand
 * and starts a timer; when it fires, the process choice is refreshed and the text is drawn again
 * from mOutput.
 */
#include "kivrawcommand.h"

#include "common/config/nomenclature.h"
#include "common/utils/htmlutil.h"
#include "common/widgets/elidedlabel.h"
#include "common/widgets/processspinbox.h"
#include "debugger/control/pausequery.h"
#include "debugger/responses/outputresponse.h"
#include "debugger/responses/rawoutputresponse.h"
#include "debugger/session/morphable.h"
#include "debugger/session/vprocess.h"
#include "debugger/session/vprocessgroup.h"
#include "debugger/session/vsystem2.h"

#include <QAction>
#include <QComboBox>
#include <QCompleter>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>
#include <QVBoxLayout>

KIVRawCommand::KIVRawCommand(QWidget *parent)
    : QDockWidget(parent)
{
    setWindowTitle(tr("Raw Command"));
    setObjectName(QStringLiteral("Raw Command"));
    // Starting a running timer restarts it, so a burst of responses leads to one redraw,
    // UpdateDelayMs after the last of them.
    mUpdateTimer.setSingleShot(true);
    mUpdateTimer.setInterval(UpdateDelayMs);
    connect(&mUpdateTimer, &QTimer::timeout, this, &KIVRawCommand::updateOutputSelect);
    // The dock takes its place in the window at once; what it shows waits
    // for its first showing or first use, as most runs never send a
    // command.
    connect(this, &QDockWidget::visibilityChanged, this, [this](bool visible) {
        if (visible)
            buildContents();
    });
}

void KIVRawCommand::buildContents()
{
    // This also stops a recursion: setCommandText, called near the end of this method, calls
    // buildContents itself and returns from it here only because mCommandBox is already set.
    if (mCommandBox)
        return;
    auto *contents = new QWidget(this);
    auto *layout = new QVBoxLayout(contents);

    auto *commandRow = new QHBoxLayout();
    commandRow->addWidget(new QLabel(tr("Command: "), contents));
    mCommandBox = new QComboBox(contents);
    mCommandBox->setEditable(true);
    // With duplicates allowed, Return puts even a repeated command in at index 0 instead of
    // jumping to its older entry; sendCommand relies on finding it there.
    mCommandBox->setDuplicatesEnabled(true);
    mCommandBox->setInsertPolicy(QComboBox::InsertAtTop);
    mCommandBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A combo box completes without regard to case by default, which could swap a typed command
    // for an earlier one in other letters.
    if (QCompleter *completer = mCommandBox->completer()) {
        completer->setCaseSensitivity(Qt::CaseSensitive);
        completer->setWrapAround(false);
    }
    commandRow->addWidget(mCommandBox);
    mSendButton = new QPushButton(tr("Send"), contents);
    mSendButton->setDefault(true);
    commandRow->addWidget(mSendButton);
    layout->addLayout(commandRow);

    auto *line = new QFrame(contents);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);

    mCommandLabel = new ElidedLabel(contents);
    layout->addWidget(mCommandLabel);

    mProcessRow = new QWidget(contents);
    auto *processRow = new QHBoxLayout(mProcessRow);
    processRow->setContentsMargins(0, 0, 0, 0);
    processRow->addWidget(new QLabel(tr("Output For Process: "), mProcessRow));
    mProcessSpinBox = new ProcessSpinBox(mProcessRow);
    processRow->addWidget(mProcessSpinBox);
    processRow->addStretch();
    layout->addWidget(mProcessRow);

    mOutputText = new QPlainTextEdit(contents);
    mOutputText->setReadOnly(true);
    mOutputText->setUndoRedoEnabled(false);
    mOutputText->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    mOutputText->setMinimumSize(300, 20);
    // Without this policy the text edit would open its own menu and never emit
    // customContextMenuRequested, which showOutputContextMenu is connected to.
    mOutputText->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(mOutputText);
    setWidget(contents);

    connect(mCommandBox->lineEdit(), &QLineEdit::returnPressed, this, &KIVRawCommand::sendCommand);
    connect(mSendButton, &QPushButton::clicked, this, &KIVRawCommand::sendCommand);
    connect(mProcessSpinBox, qOverload<int>(&QSpinBox::valueChanged), this,
            &KIVRawCommand::displayOutput);
    connect(mOutputText, &QPlainTextEdit::customContextMenuRequested, this,
            &KIVRawCommand::showOutputContextMenu);

    setCommandText();
    mCommandBox->setFocus();
    resize(sizeHint().width(), minimumSizeHint().height() + 150);
    // Hidden until a command has gone to more than one process; sendCommand decides this anew for
    // each command.
    mProcessRow->hide();
}

KIVRawCommand::~KIVRawCommand() = default;

// ---- Sending ----

void KIVRawCommand::sendCommand()
{
    buildContents();
    const QString typed = mCommandBox->currentText();
    if (typed.isEmpty())
        return;
    // Return has already put the text at the top of the history; the button
    // has not.
    if (!(mCommandBox->currentIndex() == 0 && mCommandBox->itemText(0) == typed)) {
        mCommandBox->insertItem(0, typed);
        mCommandBox->setCurrentIndex(0);
    }

    // The processes are fixed before the pause, so a focus change during the wait does not alter
    // who gets the command. With none in focus nothing is sent and the text stays in the box.
    const CompactSet<int> procs = VSystem2::getFocusedProcs();
    if (procs.isEmpty())
        return;
    // Copied before the box is cleared. If the pause is then refused, the command can still be
    // picked from the top of the history.
    const QString command = mCommandBox->currentText();
    mCommandBox->clearEditText();

    // The pause may wait in a modal dialog, during which anything can happen.
    const QPointer<KIVRawCommand> alive(this);
    PauseQuery pause(this);
    // The order matters: alive is tested after the wait, and no member may be used before that
    // test.
    if (!pause.pauseCurrentFocusAndContinue() || !alive)
        return;

    QString target;
    if (Morphable::getFocusMode() == FocusGroup) {
        if (VProcessGroup *group = VProcessGroup::getCurrent())
            target = group->getName();
    } else {
        target = tr("%1 %2")
                     .arg(Nomenclature::process(false, false, false, true))
                     .arg(VProcess::getCurrentRank());
    }
    // The command must be stored before it is sent, because commandOutput takes its echo from
    // mLastCommand.
    setCommandText(target, command);
    VProcess::rawCommand(procs, command, nullptr);
    mProcessRow->setVisible(procs.totalSize() > 1);
}

void KIVRawCommand::setCommandText(const QString &processOrGroupName, const QString &command)
{
    buildContents();
    // Stored ahead of the early return, so that clear, which passes two empty strings, also
    // empties the echo text.
    mLastCommand = command;
    if (processOrGroupName.isEmpty()) {
        mCommandLabel->setText(tr("No command sent"));
        mCommandLabel->setToolTip(QString());
        return;
    }
    // Both texts go into one arg call, so a command that itself contains %1 or %2 is shown
    // unchanged.
    mCommandLabel->setText(tr("Command sent to %1: %2").arg(processOrGroupName, command));
    // The command as typed: shown as written, never read as markup.
    mCommandLabel->setToolTip(HtmlUtil::para(command));
}

void KIVRawCommand::setCommand(const QString &cmd)
{
    buildContents();
    // This only fills the box; the user still has to press Return or Send.
    mCommandBox->setEditText(cmd);
}

// ---- Receiving ----

void KIVRawCommand::commandOutput(RawOutputResponse *outputResponse)
{
    buildContents();
    if (!outputResponse)
        return;
    // The echo goes to every rank of the response, each line just to its own ranks. If 0-3 answer
    // and a line belongs to 3, rank 0 gets the echo without that line.
    mOutput.append(outputResponse->getNodeIds(), mLastCommand + QLatin1Char('\n'), echoColour());
    for (const OutputLine &line : outputResponse->lines())
        mOutput.append(line.ranks, line.text,
                       line.channel == OutputResponse::Error ? errorColour() : QColor());
    mUpdateTimer.start();
    mCommandBox->setFocus();
}

void KIVRawCommand::updateOutputSelect()
{
    buildContents();
    // Read before setProcesses, which may itself move the value. If 0 was shown and the current
    // rank is 2, setValue draws 2 through the signal. If 2 was shown and stays, no change may be
    // signalled, so the output is drawn directly below.
    const int shown = mProcessSpinBox->value();
    mProcessSpinBox->setProcesses(mOutput.processes());
    const int current = VProcess::getCurrentRank();
    if (mOutput.contains(current))
        mProcessSpinBox->setValue(current);
    // A changed value has shown its output through the spin box already.
    if (mProcessSpinBox->value() == shown)
        displayOutput(shown);
}

void KIVRawCommand::selectCurrentProcess()
{
    // Unbuilt, the dock has no output and so no process to choose.
    if (!mProcessSpinBox)
        return;
    const int current = VProcess::getCurrentRank();
    // A current process without output leaves the user's choice as it is.
    if (mProcessSpinBox->processes().contains(CompactSet<int>(current)))
        mProcessSpinBox->setValue(current);
}

void KIVRawCommand::displayOutput(int rank)
{
    buildContents();
    // The text edit holds just one rank's view, so it is rebuilt from mOutput each time and then
    // scrolled to the newest text.
    mOutputText->clear();
    QTextCursor cursor(mOutputText->document());
    mOutput.appendToPlainTextEdit(rank, mOutputText, cursor);
    mOutputText->moveCursor(QTextCursor::End);
    mOutputText->ensureCursorVisible();
}

QString KIVRawCommand::getOutput()
{
    if (!mOutputText)
        return QString();
    // This is the text of the process on show as last drawn; output still waiting for the timer is
    // not in it.
    return mOutputText->toPlainText();
}

// ---- Clearing and the end of the job ----

void KIVRawCommand::clear()
{
    // Unbuilt, the dock shows nothing yet: only what it keeps is emptied.
    if (!mCommandBox) {
        mLastCommand.clear();
        mOutput.clear();
        return;
    }
    // Only the edit line is emptied; the history entries stay available.
    mCommandBox->clearEditText();
    setCommandText(QString(), QString());
    // Emptying the range can change the value and so call displayOutput while mOutput is still
    // full; the text is therefore cleared after this step, not before.
    mProcessSpinBox->setProcesses(CompactSet<int>());
    mOutputText->clear();
    mOutput.clear();
}

void KIVRawCommand::disable()
{
    setDisabled(true);
}

void KIVRawCommand::showOutputContextMenu(const QPoint &p)
{
    buildContents();
    // The menu is the text edit's child: should the dock go while the menu
    // is up, it takes the menu with it.
    const QPointer<QMenu> menu(mOutputText->createStandardContextMenu());
    menu->addSeparator();
    QAction *clearAction = menu->addAction(tr("Clear"));
    connect(clearAction, &QAction::triggered, this, &KIVRawCommand::clear);
    menu->exec(mOutputText->mapToGlobal(p));
    // If the dock went while the menu was up, the pointer is null by now and the delete does
    // nothing; no member is used after exec.
    delete menu.data();
}
