/*
 * Turns a revision into breakpoints or tracepoints on the lines it changed. addPointsForRevision
 * asks the back end for the revision's files, startGathering queues the source files,
 * gatherNextInfo and gatherJobFinished take turns until the queue is empty, and addNewPoints hands
 * the points to the breakpoint model. Control can return to the event loop between these steps, so
 * their state lives in members. clearGatherJob ends an adding, and the addPoints signals go out
 * after it. At session start onMainPositionFound can feed the same path with the checkout's
 * current revision.
 */
#include "kivversioncontrolmanager.h"

#include "common/config/kivconfig.h"
#include "common/editor/kivcodeeditor.h"
#include "common/launch/versioncontrolsystem.h"
#include "common/portal/portal.h"
#include "common/projectfiles/filetypes.h"
#include "common/projectfiles/projectfilesindex.h"
#include "common/protocol/getmainpositioncommand.h"
#include "common/utils/suiteenv.h"
#include "common/vcs/gatherjobs.h"
#include "common/vcs/ui/kivversioncontrolannotationcontroller.h"
#include "common/vcs/ui/vcsmessages.h"
#include "debugger/breakpoints/breakpoint.h"
#include "debugger/breakpoints/breakpointmodel.h"
#include "debugger/logbook/logmessage.h"
#include "debugger/logbook/offlinesupport.h"
#include "debugger/responses/positionresponse.h"
#include "debugger/session/action.h"
#include "debugger/session/vprocess.h"
#include "debugger/session/vsystem2.h"

#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

#include <limits>

using version_control::SystemRegistry;

namespace {

// Sizes from which the user is asked first, the limit itself included: 4 files go ahead at once
// and 5 bring up the question, and likewise 19 and 20 points. Offline, neither question is asked.
constexpr int questionFileCount = 5;
constexpr int questionPointCount = 20;
constexpr int defaultHitLimit = 20;

// Read for every block, so that a change shows at once.
int tracepointHitLimit()
{
    // The value is clamped to what an int can hold: -5 becomes 0, 50 stays 50, and anything above
    // the int range becomes the largest int.
    const long limit = suiteEnvInt("VCS_TRACEPOINT_HIT_LIMIT", long(defaultHitLimit));
    return limit < 0 ? 0 : int(qMin<long>(limit, std::numeric_limits<int>::max()));
}

bool isSourceFile(const QString &path)
{
    // Everything but these two types passes, so a type added to FileTypes later counts as source
    // unless it is listed here.
    const int type = FileTypes::checkFileType(path, false);
    return type != FileTypes::PlainText && type != FileTypes::OtherFile;
}

} // namespace

// The variable table is kept by reference and written to by scanNames, so it has to outlive the
// manager.
KIVVersionControlManager::KIVVersionControlManager(Portal *portal, QObject *parent,
                                                   QWidget *dialogParent,
                                                   VariableTable &variables,
                                                   ProjectFilesIndex *index)
    : version_control::Manager(portal, parent, dialogParent)
    , m_variables(variables)
    , m_index(index)
{
}

KIVVersionControlManager::~KIVVersionControlManager()
{
    // Points still waiting for the answer to the last question have no other owner.
    qDeleteAll(m_newPoints);
}

version_control::AnnotationController *
KIVVersionControlManager::createAnnotationController(CodeEditor *editor,
                                                     CodeEditorBaseWidget *baseEditor)
{
    return new KIVVersionControlAnnotationController(editor, baseEditor, this);
}

bool KIVVersionControlManager::isExpectingResults() const
{
    // An adding wants its failures shown even while the annotation column is off. Without the
    // second half the base class would drop them without a message.
    return Manager::isExpectingResults() || m_adding;
}

void KIVVersionControlManager::onGatherFailed(const QString &reason)
{
    // Read first, because clearGatherJob resets m_adding. The base call also has to precede that
    // reset, since it consults isExpectingResults, which depends on the same flag.
    const bool adding = m_adding;
    Manager::onGatherFailed(reason);
    clearGatherJob();
    // The option's adding has ended: a later adding must not report it done.
    if (adding)
        m_traceChanges = false;
}

void KIVVersionControlManager::onGatherTimeout()
{
    // The same order as in onGatherFailed: read the flag, let the base class report, then clear.
    const bool adding = m_adding;
    Manager::onGatherTimeout();
    clearGatherJob();
    if (adding)
        m_traceChanges = false;
}

void KIVVersionControlManager::addBreakpointsForRevision(const QString &revision,
                                                         const QString &directory)
{
    addPointsForRevision(revision, directory, SimpleBreakpoint::BREAKPOINT);
}

void KIVVersionControlManager::addTracepointsForRevision(const QString &revision,
                                                         const QString &directory)
{
    addPointsForRevision(revision, directory, SimpleBreakpoint::TRACEPOINT);
}

QWidget *KIVVersionControlManager::windowParent() const
{
    // The manager is made with the main window as its dialog parent.
    return dialogParent();
}

template<typename Handler>
void KIVVersionControlManager::ask(const QString &title, const QString &text, Handler handler)
{
    auto *box = new QMessageBox(QMessageBox::Question, title, text,
                                QMessageBox::Yes | QMessageBox::No, windowParent());
    box->setDefaultButton(QMessageBox::No);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::ApplicationModal);
    // With the manager as context the connection ends when the manager does, so the handler never
    // runs on a deleted object. Closing the box in any way other than Yes, Escape included,
    // arrives as false.
    connect(box, &QDialog::finished, this, [box, handler] {
        handler(box->clickedButton() == box->button(QMessageBox::Yes));
    });
    box->open();
}

QString KIVVersionControlManager::kindWord() const
{
    return m_kind == SimpleBreakpoint::TRACEPOINT ? tr("tracepoints") : tr("breakpoints");
}

// Starts an adding and gets as far as the list of files. m_adding stays false until
// startGathering, so while the question about the files is open it is m_progress that turns a
// second request away. Each failure path therefore has to reach clearGatherJob, here through the
// report methods; a dialog left behind would block later requests.
void KIVVersionControlManager::addPointsForRevision(const QString &revision,
                                                    const QString &directory,
                                                    SimpleBreakpoint::Type kind)
{
    // The dialog lives from here to the end of the adding, questions
    // included: one adding at a time.
    if (m_adding || m_progress)
        return;
    m_kind = kind;
    m_progress = std::make_unique<QProgressDialog>(tr("Finding relevant files..."), tr("Cancel"),
                                                   0, 1, windowParent());
    // By default the dialog waits some seconds before it appears; zero brings it up for short work
    // as well.
    m_progress->setMinimumDuration(0);
    m_progress->setWindowTitle(tr("Add breakpoints for revision %1").arg(revision));
    m_progress->setWindowModality(Qt::ApplicationModal);
    m_progress->setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // Reaching the maximum neither hides nor resets the dialog; it stays until clearGatherJob
    // takes it down.
    m_progress->setAutoClose(false);
    m_progress->setAutoReset(false);
    m_progress->setValue(0);
    m_progress->show();

    version_control::System *proxy = systemFor(directory);
    // A missing system can also mean that nobody could be asked, so a lost connection is looked
    // for before the system is called unsupported.
    if (!proxy) {
        Portal *global = Portal::getInstance();
        if (global && global->isConnectionLost())
            reportAddPointsFailedDueToRPCLoss();
        else
            reportAddPointsFailedDueToNoKnownVersionControlSystem(directory);
        return;
    }
    const Maybe<QStringList> answer = proxy->getFilesForRevision(revision, directory, true);
    // An invalid answer is a question that went unanswered. A valid but empty list is no failure:
    // it goes on to startGathering and finishes without points.
    if (!answer.isValid()) {
        reportAddPointsFailedDueToRPCLoss();
        return;
    }
    const QStringList files = answer.value();
    // This counts the files before startGathering filters them, so files that are not source count
    // towards the limit too.
    if (files.size() >= questionFileCount && !OfflineSupport::isOffline()) {
        const QString count = QString::number(files.size());
        ask(tr("Analysing %1 files").arg(count),
            tr("%1 files will be analysed. This may take a long time.\nDo you want to continue?")
                .arg(count),
            [this, files, revision](bool yes) {
                // The progress dialog is still up behind the question, so a No has to clear it as
                // well as report the cancel.
                if (!yes) {
                    clearGatherJob();
                    emit addPointsCancelled();
                    return;
                }
                m_revision = revision;
                startGathering(files);
            });
        return;
    }
    m_revision = revision;
    startGathering(files);
}

void KIVVersionControlManager::startGathering(const QStringList &files)
{
    // The adding may have been cleared while the question was open.
    if (!m_progress)
        return;
    m_pendingFiles.clear();
    for (const QString &file : files) {
        if (isSourceFile(file))
            m_pendingFiles.append(file);
    }
    // No source file among them is a success with no points. The state is cleared before
    // finishAdding emits, so a receiver finds no adding under way and can start the next one.
    if (m_pendingFiles.isEmpty()) {
        clearGatherJob();
        finishAdding();
        return;
    }
    // The dialog only remembers that Cancel was pressed; the flag is looked at here and again
    // after each file.
    if (m_progress->wasCanceled()) {
        clearGatherJob();
        emit addPointsCancelled();
        return;
    }
    // One step more than there are files is left for the adding itself: with 3 files the maximum
    // is 4, and the bar stands at 3 once the last file is in.
    m_progress->setMaximum(m_pendingFiles.size() + 1);
    m_adding = true;
    // The first file in a turn of its own, so that the dialog repaints
    // between asking for the file list and asking about the first file.
    const quint64 adding = ++m_addingSerial;
    QTimer::singleShot(0, this, [this, adding] {
        // If adding 1 ends before its timer fires and adding 2 has begun, m_addingSerial is 2 and
        // the callback holding 1 does nothing. Otherwise it would take a file from the queue of
        // adding 2.
        if (adding == m_addingSerial && m_adding)
            gatherNextInfo();
    });
}

// Takes one file off the queue and sees to its annotation. A file that already has its
// information, or that the portal cannot find, needs no job and goes straight to
// gatherJobFinished, which calls back here for the next one, so a run of such files is worked off
// in nested calls.
void KIVVersionControlManager::gatherNextInfo()
{
    if (!m_progress || m_pendingFiles.isEmpty())
        return;
    const QString file = m_pendingFiles.takeFirst();
    m_progress->setLabelText(tr("Gathering version control information for %1...").arg(file));
    version_control::ItemModel *model = addItemModel(file);
    // addItemModel also gives null when the question about the root directory failed, hence the
    // look at the connection here too.
    if (!model) {
        Portal *global = Portal::getInstance();
        if (global && global->isConnectionLost())
            reportAddPointsFailedDueToRPCLoss();
        else
            reportAddPointsFailedDueToNoKnownVersionControlSystem(file);
        return;
    }
    Portal *sources = portal();
    if (!model->hasInfo() && sources && sources->fileExists(file)) {
        const SystemRegistry::SystemType type = getSystemType(file);
        SystemRegistry *registry = getSystemRegistry();
        // Made with create, not get: the job receives a proxy of its own instead of the one that
        // systemFor shares.
        version_control::System *proxy = registry ? registry->create(type) : nullptr;
        if (!proxy) {
            reportAddPointsFailedDueToNoKnownVersionControlSystem(file);
            return;
        }
        // Only success continues with the next file. A failure or a timeout clears the whole
        // adding, so one file that cannot be annotated means no points for the others either.
        auto *job = new version_control::GatherInfoJob(model, proxy, file);
        connect(job, &version_control::GatherJobBase::failure, this,
                &KIVVersionControlManager::onGatherFailed);
        connect(job, &version_control::GatherJobBase::timeout, this,
                &KIVVersionControlManager::onGatherTimeout);
        connect(job, &version_control::GatherInfoJob::success, this,
                &KIVVersionControlManager::gatherJobFinished);
        job->run();
        return;
    }
    gatherJobFinished(file);
}

// Runs once for each file and builds the points after the last one, so that the question can name
// their total.
void KIVVersionControlManager::gatherJobFinished(const QString &filePath)
{
    // A late answer for an adding that has ended.
    if (!m_adding || !m_progress)
        return;
    // Cancel takes effect between files: a job already under way is left to answer first.
    if (m_progress->wasCanceled()) {
        clearGatherJob();
        emit addPointsCancelled();
        return;
    }
    m_progress->setValue(m_progress->value() + 1);
    m_gatheredFiles.append(filePath);
    // Scanned file by file, so that the dialog keeps repainting between
    // the scanner runs; breakpoints need no names.
    if (m_kind == SimpleBreakpoint::TRACEPOINT && getItemModel(filePath))
        scanNames(filePath);
    if (!m_pendingFiles.isEmpty()) {
        gatherNextInfo();
        return;
    }

    const QString kind = kindWord();
    m_progress->setLabelText(tr("Adding %1...").arg(kind));
    // clear() drops only the pointers, so points left in the list have to be deleted before it.
    qDeleteAll(m_newPoints);
    m_newPoints.clear();
    for (const QString &file : qAsConst(m_gatheredFiles)) {
        const version_control::ItemModel *model = getItemModel(file);
        if (!model)
            continue;
        // value() gives an empty list for a file without an entry, where operator[] would add one
        // to the shared table.
        const QVector<QStringList> names = m_variables.value(file);
        const QVector<QPair<int, int>> blocks = model->getLinesForRevision(m_revision);
        // A block gives one breakpoint, on its first line, but a tracepoint for each of its lines
        // that has names to show. Blocks (10, 12) and (20, 25) thus make two breakpoints, at 10
        // and at 20.
        for (const QPair<int, int> &block : blocks) {
            if (m_kind == SimpleBreakpoint::TRACEPOINT) {
                addTracepointsForLineBlock(m_newPoints, block, file, names);
            } else {
                Breakpoint *breakpoint = Breakpoint::createBreakpoint(
                    file, block.first, QString(), LanguageTag(0), false, true);
                breakpoint->setFailSilently(true);
                m_newPoints.append(breakpoint);
            }
        }
    }

    // The points stay in m_newPoints while the question is open, so that a No, or the end of the
    // manager, deletes them.
    if (m_newPoints.size() >= questionPointCount && !OfflineSupport::isOffline()) {
        const QString count = QString::number(m_newPoints.size());
        ask(tr("Adding %1 %2").arg(count, kind),
            tr("%1 %2 will be added. This may take a long time and cannot be "
               "cancelled.\nDo you want to continue?")
                .arg(count, kind),
            [this](bool yes) {
                if (!yes) {
                    clearGatherJob();
                    emit addPointsCancelled();
                    return;
                }
                addNewPoints();
            });
        return;
    }
    addNewPoints();
}

void KIVVersionControlManager::scanNames(const QString &filePath)
{
    // operator[] makes a missing entry, and the grab below writes straight into the table shared
    // with the editors. Names that are already there are kept and not scanned again.
    QVector<QStringList> &names = m_variables[filePath];
    Portal *sources = portal();
    if (!names.isEmpty() || !sources)
        return;
    QString nameScan, blockScan, check, checker;
    KIVCodeEditor::detectStaticCheckerNames(filePath, false, sources->kivPath(), m_index, nameScan,
                                            blockScan, check, checker);
    // A file without a name scan keeps an empty entry; its lines then get no tracepoints, and the
    // next adding tries it again.
    if (!nameScan.isEmpty())
        KIVCodeEditor::applyGrabCommand(names, nameScan, sources, filePath, 0);
}

void KIVVersionControlManager::addNewPoints()
{
    // The points are taken out of the member first, because clearGatherJob deletes whatever
    // m_newPoints still holds. Until the loop hands them over, this local list is all that refers
    // to them.
    const QList<Breakpoint *> points = m_newPoints;
    m_newPoints.clear();
    clearGatherJob();
    BreakpointModel *model = BreakpointModel::getInstance();
    for (Breakpoint *point : points) {
        // Without a model nobody would own them.
        if (model)
            model->addValidBreakpoint(point);
        else
            delete point;
    }
    finishAdding();
}

// Callers clear the adding's state first. The flag is dropped before doneTraceChanges goes out, so
// an adding started by a receiver of that signal is not reported as the option's own.
void KIVVersionControlManager::finishAdding()
{
    emit addPointsFinished();
    if (m_traceChanges) {
        m_traceChanges = false;
        emit doneTraceChanges();
    }
}

void KIVVersionControlManager::addTracepointsForLineBlock(QList<Breakpoint *> &points,
                                                          const QPair<int, int> &block,
                                                          const QString &filePath,
                                                          const QVector<QStringList> &variables)
{
    const int hitLimit = tracepointHitLimit();
    const int first = block.first;
    const int end = block.second;
    // An end one below the first line, as in (10, 9), marks an empty block.
    if (end + 1 == first)
        return;
    const int size = variables.size();
    QStringList previous;
    for (int line = first; line <= end; ++line) {
        // The table can be empty or shorter than the file, so the index is checked; a line outside
        // it brings no names of its own.
        QStringList names =
            line != end && line >= 0 && line < size ? variables.at(line) : QStringList();
        for (const QString &name : qAsConst(previous)) {
            if (!names.contains(name))
                names.append(name);
        }
        if (line >= 0 && line < size)
            previous = variables.at(line);
        if (names.isEmpty())
            continue;
        Breakpoint *tracepoint =
            Breakpoint::createTracepoint(filePath, line, QString(), names, true);
        tracepoint->setFailSilently(true);
        // Only the limit is new; the start and the interval are handed back as the tracepoint
        // already has them.
        tracepoint->setHitCountLimit(tracepoint->startAfter(), tracepoint->triggerEvery(),
                                     hitLimit);
        points.append(tracepoint);
    }
}

// Ends an adding however it went, and does no harm when none is under way. m_traceChanges is left
// alone, because callers read it afterwards to choose which signal to emit.
void KIVVersionControlManager::clearGatherJob()
{
    m_pendingFiles.clear();
    m_gatheredFiles.clear();
    // A modal dialog's setValue runs the event loop: the job may end
    // inside it, so the dialog goes once that call has returned.
    if (m_progress) {
        m_progress->hide();
        // release() empties m_progress at once, so a new adding can start while the old dialog
        // still waits for its deletion.
        m_progress.release()->deleteLater();
    }
    m_revision.clear();
    m_adding = false;
    qDeleteAll(m_newPoints);
    m_newPoints.clear();
}

void KIVVersionControlManager::reportAddPointsFailedDueToRPCLoss()
{
    reportAddPointsFailedWithReason(tr("The Remote Launch connection was lost."));
}

void KIVVersionControlManager::reportAddPointsFailedDueToNoKnownVersionControlSystem(
    const QString &path)
{
    reportAddPointsFailedWithReason(
        tr("No supported version control system was identified for '%1'.").arg(path));
}

void KIVVersionControlManager::reportAddPointsFailedWithReason(const QString &reason)
{
    // Clearing first hides the progress dialog before the message appears, and receivers of the
    // failure signal find no adding under way.
    clearGatherJob();
    // A failed trace-changes run is announced by traceChangesFailed alone; addPointsFailed is for
    // requests from the menu.
    if (m_traceChanges) {
        m_traceChanges = false;
        const QString lead = tr("Cannot add tracepoints at current revision.");
        // Giving arg both strings fills the two places in one pass, so a %1 inside the reason,
        // perhaps from a path, is not replaced.
        failTraceChanges(reason.isEmpty() ? lead : tr("%1 %2").arg(lead, reason));
        return;
    }
    // The user asked from the column's menu: say why nothing was added.
    version_control::showWarning(windowParent(), version_control::toolTitle(), reason);
    emit addPointsFailed();
}

void KIVVersionControlManager::failTraceChanges(const QString &text)
{
    version_control::showCritical(windowParent(), version_control::toolTitle(), text);
    emit traceChangesFailed(text);
}

void KIVVersionControlManager::onSessionStartupComplete(VSystem2 *session)
{
    if (!session)
        return;
    // The session deletes the action once the answer is in.
    auto *action = new Action;
    // Whether tracing was asked for at all is checked when the answer arrives, so the position is
    // requested at each completed startup.
    connect(action, &Action::newResponse, this, &KIVVersionControlManager::onMainPositionFound);
    GetMainPositionCommand command(action);
    command.setTargetNode(VProcess::getCurrentRank());
    session->sendCommand(&command);
}

void KIVVersionControlManager::onMainPositionFound(Command *, Response *response)
{
    KIVConfig *config = KIVConfig::getInstance();
    if (!config || !config->needsTraceChanges())
        return;
    // Dropped ahead of the checks below, so one request is tried once, whether it succeeds or not.
    config->setNeedsTraceChanges(false);

    const auto *position = dynamic_cast<const PositionResponse *>(response);
    // A null or different response makes the cast null. That, a missing index and an empty file
    // name all leave the path empty and end in the same failure below.
    const QString localPath = position && m_index && !position->file.isEmpty()
        ? m_index->getLocalPath(position->file, ProjectFilesIndex::DoNotAdd,
                                ProjectFilesIndex::SearchFilesystem)
        : QString();
    if (localPath.isEmpty()) {
        failTraceChanges(tr("Cannot add tracepoints at current revision. The file containing "
                            "the main function could not be found."));
        return;
    }
    // onGatherFailed emits gatherFailed, so offline that signal is passed on as
    // traceChangesFailed. The unique connection keeps a second session from doubling it.
    if (OfflineSupport::isOffline())
        connect(this, &Manager::gatherFailed, this, &KIVVersionControlManager::traceChangesFailed,
                Qt::UniqueConnection);
    version_control::System *proxy = systemFor(localPath);
    if (!proxy) {
        failTraceChanges(tr("Cannot add tracepoints at current revision. The file %1 is not "
                            "tracked by a supported version control system.")
                             .arg(localPath));
        return;
    }
    const QString directory = normalisedDirectory(localPath);
    // An unanswered question gives an empty revision, which still goes through the check below;
    // there an unanswered check counts as a no.
    const QString revision = proxy->getCurrentRevision(directory).valueOr(QString());
    LogMessage::create(LogMessage::Information, tr("Current revision: %1").arg(revision), {})
        .log();
    if (proxy->revisionIsValidAndCheckoutHasNoUncommittedChanges(revision, directory)
            .valueOr(false)) {
        // Set before the call, because addPointsForRevision can fail or finish before it returns
        // and its reports depend on this flag.
        m_traceChanges = true;
        addPointsForRevision(revision, directory, SimpleBreakpoint::TRACEPOINT);
        return;
    }
    failTraceChanges(tr("Cannot add tracepoints at current revision. Please ensure that the "
                        "checkout containing %1 has no uncommitted changes.")
                         .arg(localPath));
}
