/*
 * Builds the waiting dialog and follows one queued job through the text of the queue listing.
 * displayQueue sets up a repeated command whose output arrives in setText; setJobId supplies the
 * patterns by which setText finds the job's line. Once the line has been seen, its absence starts
 * a countdown, and its return stops it. Failures go to the launch context given to displayQueue,
 * and a cancel leaves as the cancelled signal.
 */
#include "common/mainwindow/jobsubmitteddialog.h"

#include "common/config/editorconfig.h"
#include "common/config/kivconfig.h"
#include "common/errors/boxes/guiexceptionhandler.h"
#include "common/launch/launchcontext.h"
#include "common/launch/repeatcommand.h"
#include "common/portal/portal.h"
#include "common/protocol/exceptionbase.h"
#include "common/startup/zorvanetool.h"
#include "common/widgets/guiutil.h"
#include "debugger/logbook/watchdog/offlinewatchdog.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QVBoxLayout>

namespace {

// The extra trace code under which the launch context reports the dialog's
// failures.
constexpr int queueFailureTrace = 5801;

// Escaping makes the dots of an id match only dots, and the word boundaries keep job 12 from
// matching inside 123.
QRegularExpression wholeWord(const QString &text)
{
    return QRegularExpression(QStringLiteral("\\b%0\\b").arg(QRegularExpression::escape(text)));
}

} // namespace

JobSubmittedDialog::JobSubmittedDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("JobSubmittedDialog"));
    resize(700, 400);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    setSizeGripEnabled(true);

    vboxLayout = new QVBoxLayout(this);
    vboxLayout->setObjectName(QStringLiteral("vboxLayout"));
    vboxLayout->setSpacing(6);
    vboxLayout->setContentsMargins(11, 11, 11, 11);

    descriptionLbl = new QLabel(this);
    descriptionLbl->setObjectName(QStringLiteral("descriptionLbl"));
    descriptionLbl->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    descriptionLbl->setAcceptDrops(false);
    descriptionLbl->setFrameShape(QFrame::NoFrame);
    descriptionLbl->setFrameShadow(QFrame::Plain);
    descriptionLbl->setAlignment(Qt::AlignVCenter);
    descriptionLbl->setWordWrap(true);
    vboxLayout->addWidget(descriptionLbl);

    queueData = new QPlainTextEdit(this);
    queueData->setObjectName(QStringLiteral("queueData"));
    queueData->setFocusPolicy(Qt::NoFocus);
    queueData->setLineWrapMode(QPlainTextEdit::NoWrap);
    queueData->setReadOnly(true);
    QFont font = queueData->font();
    font.setFamily(QStringLiteral("fixed"));
    // Without a configuration or editor settings the family stays "fixed".
    if (KIVConfig *config = KIVConfig::getInstance()) {
        if (EditorConfig *editor = config->getEditorConfig())
            font.setFamily(editor->getFontFamily());
    }
    queueData->setFont(font);
    vboxLayout->addWidget(queueData);

    statusLabel = new QLabel(this);
    statusLabel->setObjectName(QStringLiteral("statusLabel"));
    statusLabel->setWordWrap(false);
    vboxLayout->addWidget(statusLabel);

    buttonBox = new QDialogButtonBox(QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    vboxLayout->addWidget(buttonBox);

    GuiUtil::applyLaunchDialogAttributes(this);
    OfflineWatchdog::excludeFromWatchdog(this);

    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttonBox, &QDialogButtonBox::helpRequested, this,
            &JobSubmittedDialog::on_buttonBox_helpRequested);
    // Cancel in the button box leads to reject, and so do Escape and closing the window; hanging
    // on the dialog's own signal covers them all.
    connect(this, &QDialog::rejected, this, &JobSubmittedDialog::cancelClicked);
    failTimer.setSingleShot(true);
    failTimer.setInterval(failTimeoutMs);
    connect(&failTimer, &QTimer::timeout, this, &JobSubmittedDialog::jobFailedToStart);
    retranslateUi();
}

JobSubmittedDialog::~JobSubmittedDialog() = default;

void JobSubmittedDialog::retranslateUi()
{
    setWindowTitle(tr("Job Submitted"));
    const ZorvaneTool *tool = ZorvaneTool::currentTool();
    descriptionLbl->setText(tr("Your job has been submitted to the queue. %1 will continue "
                               "automatically once the job has been started.")
                                    .arg(tool ? tool->getFriendlyName() : QString()));
    // Three states: no answer from the submission yet, submitted with a null id, and submitted
    // with an id to show.
    if (!mJobIdKnown)
        statusLabel->setText(tr("Waiting for the job to be submitted to the queue..."));
    else if (mJobId.isNull())
        statusLabel->setText(tr("Waiting for job to start..."));
    else
        statusLabel->setText(tr("Waiting for job '%0' to start...").arg(mJobId));
}

void JobSubmittedDialog::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
}

QString JobSubmittedDialog::listing() const
{
    return queueData->toPlainText();
}

QString JobSubmittedDialog::selectedText() const
{
    return queueData->textCursor().selectedText();
}

QString JobSubmittedDialog::statusText() const
{
    return statusLabel->text();
}

QString JobSubmittedDialog::descriptionText() const
{
    return descriptionLbl->text();
}

void JobSubmittedDialog::displayQueue(LaunchContext *launchContext)
{
    context = launchContext;
    // Destroying the old command first means its output can no longer reach setText, even if the
    // new context has no queue command and the method returns early.
    queueCommand.reset();
    if (!context)
        return;
    const Maybe<LaunchConfig> config = context->getConfig();
    if (!config.isValid() || config.value().queueDisplayCommand.isEmpty())
        return;
    queueCommand = std::make_unique<RepeatCommand>(Portal::getInstance(), nullptr);
    connect(queueCommand.get(), &RepeatCommand::output, this, &JobSubmittedDialog::setText);
    connect(queueCommand.get(), &RepeatCommand::requestProcessStart, this,
            &JobSubmittedDialog::requestQStat);
    // Started only after the connections, so that nothing the command emits from here on is
    // missed.
    queueCommand->init(config.value().queueDisplayCommand, false);
}

void JobSubmittedDialog::requestQStat()
{
    // A run while an error box is open would only pile up behind it.
    if (GuiExceptionHandler::isActive() || !queueCommand)
        return;
    queueCommand->startProcess();
}

void JobSubmittedDialog::setText(const QString &text)
{
    bool changed = true;
    // Set by setJobId. It makes the next listing count as changed even if its text is the same;
    // otherwise a job whose id arrives after its line was displayed would stay unmarked until the
    // listing changed.
    if (replaceText) {
        replaceText = false;
        queueData->setPlainText(text);
    } else if (text == queueData->toPlainText()) {
        changed = false;
    } else {
        queueData->setPlainText(text);
    }
    // No id is known yet: the listing is displayed but there is nothing to search for.
    if (jobPattern.pattern().isEmpty())
        return;

    const QStringList lines = text.split(QLatin1Char('\n'));
    // The document has one block for each line of the text, so the block advances in step with the
    // loop and is the matching line when the loop stops.
    QTextBlock block = queueData->document()->firstBlock();
    for (const QString &line : lines) {
        const bool match = jobPattern.match(line).hasMatch()
                || (!shortJobPattern.pattern().isEmpty() && shortJobPattern.match(line).hasMatch());
        if (match) {
            // With an unchanged listing the selection is left alone, so the view does not jump
            // back at each poll while the user scrolls.
            if (changed && block.isValid()) {
                QTextCursor cursor(block);
                cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
                queueData->setTextCursor(cursor);
                queueData->ensureCursorVisible();
            }
            jobSeen = true;
            failTimer.stop();
            return;
        }
        block = block.next();
    }
    // A job that was never seen starts no countdown, since it may not have reached the listing
    // yet. A running timer is left alone: restarting it at each poll would keep it from ever
    // running out.
    if (jobSeen && !failedToStart && !failTimer.isActive())
        failTimer.start();
}

void JobSubmittedDialog::setJobId(const QString &id)
{
    mJobIdKnown = true;
    mJobId = id;
    retranslateUi();
    // A null id means submitted but unnamed; the patterns stay as they are and only the status
    // text changes.
    if (id.isNull())
        return;
    jobPattern = wholeWord(id);
    const int firstDot = id.indexOf(QLatin1Char('.'));
    const int lastDot = id.lastIndexOf(QLatin1Char('.'));
    // A listing may leave out the middle of an id: 17.a.b also matches as 17.b. With one dot or
    // none both positions are equal, and no short form is made.
    if (firstDot != lastDot)
        shortJobPattern = wholeWord(id.left(firstDot) + id.mid(lastDot));
    replaceText = true;
}

void JobSubmittedDialog::cancelClicked()
{
    // Queued, so that it arrives after the dialog has closed.
    QMetaObject::invokeMethod(this, &JobSubmittedDialog::cancelled, Qt::QueuedConnection);
}

void JobSubmittedDialog::done()
{
    // Accepting does not emit rejected, so a job that started is not taken for a cancelled one.
    accept();
}

void JobSubmittedDialog::reportFailure(int code, const QString &message)
{
    // Before displayQueue has supplied a context there is nobody to tell, and the report is
    // dropped.
    if (context)
        context->internalException(ExceptionBase(code, message), queueFailureTrace);
}

void JobSubmittedDialog::jobFailedToSubmit()
{
    // A job that has appeared in the listing was evidently submitted, so a late report to the
    // contrary is ignored.
    if (jobSeen)
        return;
    reportFailure(5056, tr("job failed to submit"));
}

void JobSubmittedDialog::jobFailedToStart()
{
    // Set before the report, so that listings arriving from now on start no new countdown.
    failedToStart = true;
    reportFailure(5055, tr("job failed to start"));
}

void JobSubmittedDialog::on_buttonBox_helpRequested()
{
    emit launchAssistant(QStringLiteral(
            "kiv/get_started_kiv/starting_a_job_in_a_queue.html#start-a-job-in-a-queue"));
}
