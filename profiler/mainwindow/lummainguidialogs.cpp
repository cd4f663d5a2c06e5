/*
 * Creates, shows and discards the profiler window's analysis dialogs, and answers a few window
 * queries such as the title, view mode and auto-save name. Menu actions lead to the show methods,
 * which build a dialog on first use from the selection's current profile and reuse it afterwards.
 * The reusable dialogs sit in mDialogs behind guarded pointers, with mWindow as their parent, so
 * either side may destroy them first. The start of an explore phase drops the program details, and
 * its end drops all of the held dialogs, so that none outlives the profile it was built from.
 * Without a current profile no dialog is built.
 */
#include "profiler/mainwindow/lummaingui.h"

#include "common/config/editorconfig.h"
#include "common/config/kivconfig.h"
#include "common/config/lumconfig.h"
#include "common/mainwindow/mainwindow.h"
#include "common/projectfiles/projectfilesindex.h"
#include "common/startup/zorvanetool.h"
#include "debugger/session/vsystem2.h"
#include "platform/kiv-util/pathstring.h"
#include "profiler/affinity/gui/threadaffinityadvisordialog.h"
#include "profiler/analysis/gui/lummpicallmetricsdialog.h"
#include "profiler/analysis/gui/mpicommmatrixdialog.h"
#include "profiler/analysis/gui/processesandcoresdialog.h"
#include "profiler/analysis/gui/programdetailsdialog.h"
#include "profiler/session/lumworkflow.h"
#include "profiler/timelines/profilerdataselection.h"
#include "report/render/yardstick.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>

#include <cstring>
#include <memory>

namespace {

// The text goes into the markup as it stands, so callers must escape it first. The three values
// are substituted in one arg() call, which keeps a "%1" inside the text from being taken for a
// placeholder. Without an editor configuration the font family is left empty.
QString preformatted(const QString &text)
{
    const KIVConfig *config = KIVConfig::getInstance();
    const EditorConfig *editor = config ? config->getEditorConfig() : nullptr;
    return QStringLiteral("<pre style=\"font-family: %1; font-size: %2pt\">%3</pre>")
            .arg(editor ? editor->getFontFamily() : QString(),
                 QString::number(QApplication::font().pointSize()), text);
}

// Null while there is no KIVConfig instance, so callers test the result before using it.
LUMConfig *lumConfig()
{
    const KIVConfig *config = KIVConfig::getInstance();
    return config ? config->getLUMConfig() : nullptr;
}

// Holds a new dialog in place of the old one, which goes.
template<typename Dialog>
void replaceDialog(QPointer<Dialog> &held, Dialog *made, const QString &name)
{
    // Passing the dialog that is already held must not delete it, hence the comparison. The new
    // pointer is stored before the old dialog is deleted, so code run by that deletion finds the
    // new dialog in place. A null replacement simply empties the holder.
    if (made != held.data()) {
        Dialog *previous = held.data();
        held = made;
        delete previous;
    }
    if (made)
        made->setObjectName(name);
}

} // namespace

// Dialogs that the parent window has already destroyed read as null here, so nothing is deleted
// twice.
LUMMainGUI::AnalysisDialogs::~AnalysisDialogs()
{
    clear();
}

// Null until the dialog is first shown, and again once an explore phase starts or ends.
ProgramDetailsDialog *LUMMainGUI::programDetailsDialog() const
{
    return mDialogs.programDetails;
}

// Null until the dialog has been built from a profile, and again after clear().
LUMMpiCallMetricsDialog *LUMMainGUI::mpiCallMetricsDialog() const
{
    return mDialogs.mpiMetrics;
}

ThreadAffinityAdvisorDialog *LUMMainGUI::threadAffinityAdvisorDialog() const
{
    return mDialogs.threadAffinityAdvisor;
}

MpiCommMatrixDialog *LUMMainGUI::mpiCommMatrixDialog() const
{
    return mDialogs.mpiCommMatrix;
}

// Deleting a dialog makes its guarded pointer null by itself, so no reset is needed, and a second
// call in a row deletes nothing. Each show method then builds its dialog afresh.
void LUMMainGUI::AnalysisDialogs::clear()
{
    delete programDetails.data();
    delete mpiMetrics.data();
    delete threadAffinityAdvisor.data();
    delete mpiCommMatrix.data();
}

// Wires the actions, the selection and the explore phases to the dialogs. The actions and
// mProfilerDataSelection must exist by now, while the summary bar label is optional. Call it once:
// a second call would duplicate each connection, and every trigger would then run its slot twice.
void LUMMainGUI::initAnalysisDialogs()
{
    connect(mProgramDetailsAction, &QAction::triggered, this,
            &LUMMainGUI::showProgramDetailsDialog);
    connect(mMpiCallMetricsAction, &QAction::triggered, this,
            &LUMMainGUI::showMpiCallMetricsDialog);
    connect(mThreadAffinityAdvisorAction, &QAction::triggered, this,
            &LUMMainGUI::showThreadAffinityAdvisorDialog);
    connect(mMpiCommMatrixAction, &QAction::triggered, this,
            &LUMMainGUI::showMpiCommMatrixDialog);
    if (mSummaryBarText)
        connect(mSummaryBarText, &QLabel::linkActivated, this,
                &LUMMainGUI::on_programNameLinkActivated);
    // The signal is overloaded, so its exact signature has to be picked. The lambda drops the last
    // flag, which the handler has no use for.
    connect(mProfilerDataSelection,
            qOverload<ProfilerDataSelection *, bool, bool>(&ProfilerDataSelection::selectionChanged),
            this, [this](ProfilerDataSelection *selection, bool allSamples, bool) {
                onProfilerDataSelectionChanged(selection, allSamples);
            });
    // The details and the browser's page are made for one explored profile.
    connect(this, &LUMMainGUI::explorePhaseStarted, this, [this] {
        // showProgramDetailsDialog() fills the dialog only when creating it, so a dialog left from
        // the previous profile would go on showing that profile's data. The other dialogs are left
        // alone until the phase finishes.
        delete mDialogs.programDetails.data();
        mHtmlYardstickFile.reset();
    });
    connect(this, &LUMMainGUI::explorePhaseFinished, this, [this] { mDialogs.clear(); });
}

// Builds the dialog from the current profile the first time and merely shows it afterwards. Its
// contents are not refreshed on later calls, which is why it has to be deleted when another
// profile is explored.
void LUMMainGUI::showProgramDetailsDialog()
{
    const ProfilerData *profile
            = mProfilerDataSelection ? mProfilerDataSelection->currentProfilerData() : nullptr;
    if (!profile)
        return;
    if (!mDialogs.programDetails) {
        const ZorvaneTool *tool = ZorvaneTool::currentTool();
        auto *dialog = new ProgramDetailsDialog(
                tr("Program Details - %1").arg(tool ? tool->getFriendlyName() : QString()),
                &mWindow);
        dialog->setObjectName(QStringLiteral("LUMMainGUI::mProgramDetailsDialog"));
        mDialogs.programDetails = dialog;

        // Escaping comes before preformatted() adds its own tags, otherwise angle brackets in the
        // metadata would be read as markup.
        const QString metadata
                = preformatted(profile->metadataSummary(100, LabelledListing::Format(0))
                                       .toHtmlEscaped());
        // Each entry is escaped on its own and only then joined with break tags, because escaping
        // the joined text would turn the breaks into visible characters. An empty environment is
        // passed on as a null string instead of an empty preformatted block.
        QStringList entries = profile->launchEnvironment();
        for (QString &entry : entries)
            entry = entry.toHtmlEscaped();
        const QString environment = entries.isEmpty()
                ? QString()
                : preformatted(entries.join(QStringLiteral("<br/>")));
        // A report still being converted comes in later.
        dialog->setContents(metadata, environment, programDetailsReportText());
    }
    mDialogs.programDetails->show();
}

// Produces the report as escaped, preformatted markup, or a null string when there is no report
// object or its text is empty. A failed conversion yields an error text in place of whatever was
// written to the buffer.
QString LUMMainGUI::programDetailsReportText() const
{
    const yardstick *summary = mProfilerDataSelection ? mProfilerDataSelection->yardstick() : nullptr;
    if (!summary)
        return QString();
    QByteArray bytes;
    const int code = summary->generateAndWriteUsingCachedInfo(bytes, YardstickText);
    // The text ends at its first zero byte.
    QString text = QString::fromLatin1(bytes.constData(),
                                       int(qstrnlen(bytes.constData(), uint(bytes.size()))));
    // A report that cannot be written says why on its page, rather than
    // leaving the page out.
    if (code != YardstickSuccess) {
        // The report's own message is preferred, with the numeric code as fallback: code 3 with an
        // empty message reads "Failed to generate report: result code 3".
        const QString error = QString::fromUtf8(summary->getErrorMessage());
        text = tr("Failed to generate report: %1")
                   .arg(error.isEmpty() ? tr("result code %1").arg(code) : error);
    }
    // Escape first, then turn newlines into break tags; in the opposite order the inserted tags
    // would be escaped too.
    QString escaped = text.toHtmlEscaped();
    escaped.replace(QLatin1Char('\n'), QStringLiteral("<br/>"));
    return escaped.isEmpty() ? QString() : preformatted(escaped);
}

void LUMMainGUI::showMetadataSummary()
{
    showProgramDetailsDialog();
    // Still null when there was no profile to build the dialog from.
    if (mDialogs.programDetails)
        mDialogs.programDetails->setPageToMetadataSummary();
}

// Does nothing unless the selection reports MPI call metrics, even if the dialog already exists.
void LUMMainGUI::showMpiCallMetricsDialog()
{
    if (!mProfilerDataSelection || !mProfilerDataSelection->hasMpiCallMetrics())
        return;
    if (!mDialogs.mpiMetrics)
        initMpiCallMetricsDialog();
    // The init method returns without a dialog when no profile is current, so the pointer is
    // tested again.
    if (mDialogs.mpiMetrics)
        mDialogs.mpiMetrics->show();
}

void LUMMainGUI::showThreadAffinityAdvisorDialog()
{
    if (!mDialogs.threadAffinityAdvisor)
        initThreadAffinityAdvisorDialog();
    if (mDialogs.threadAffinityAdvisor)
        mDialogs.threadAffinityAdvisor->show();
}

void LUMMainGUI::showMpiCommMatrixDialog()
{
    if (!mDialogs.mpiCommMatrix)
        initMpiCommMatrixDialog();
    if (mDialogs.mpiCommMatrix)
        mDialogs.mpiCommMatrix->show();
}

// Builds a new dialog from the current profile and puts it in place of any held one. Its
// connections belong to the dialog and vanish with it, so rebuilding leaves no stale ones behind.
void LUMMainGUI::initMpiCallMetricsDialog()
{
    const ProfilerData *profile
            = mProfilerDataSelection ? mProfilerDataSelection->currentProfilerData() : nullptr;
    if (!profile)
        return;
    auto *dialog = new LUMMpiCallMetricsDialog(profile->getMpiCallMetrics(), &mWindow);
    replaceDialog(mDialogs.mpiMetrics, dialog, QStringLiteral("LUMMainGUI::mMpiMetricsDialog"));
    connect(dialog, &LUMMpiCallMetricsDialog::launchAssistant, this,
            &MainGUI::launchAssistantAutoParent);
    // The dialog can still be open when the selection loses its profile data, so it is told to let
    // go of its model.
    connect(mProfilerDataSelection, &ProfilerDataSelection::profilerDataCleared, dialog,
            &LUMMpiCallMetricsDialog::unsetModelData);
}

// Leaves the held dialog untouched when there is no current profile; otherwise the new one
// replaces it. The dialog is handed the profile itself, so it must not be kept beyond that
// profile.
void LUMMainGUI::initThreadAffinityAdvisorDialog()
{
    const ProfilerData *profile
            = mProfilerDataSelection ? mProfilerDataSelection->currentProfilerData() : nullptr;
    if (!profile)
        return;
    auto *dialog = new ThreadAffinityAdvisorDialog(profile, &mWindow);
    replaceDialog(mDialogs.threadAffinityAdvisor, dialog,
                  QStringLiteral("LUMMainGUI::mThreadAffinityAdvisorDialog"));
    connect(dialog, &ThreadAffinityAdvisorDialog::launchAssistant, this,
            &MainGUI::launchAssistantAutoParent);
}

void LUMMainGUI::initMpiCommMatrixDialog()
{
    const ProfilerData *profile
            = mProfilerDataSelection ? mProfilerDataSelection->currentProfilerData() : nullptr;
    if (!profile)
        return;
    replaceDialog(mDialogs.mpiCommMatrix, new MpiCommMatrixDialog(profile, &mWindow),
                  QStringLiteral("LUMMainGUI::mMpiCommMatrixDialog"));
}

// Unlike the dialogs in mDialogs, this one is built anew on each call from the current figures and
// deletes itself on closing, so no pointer to it is kept.
void LUMMainGUI::showProcessesAndCoresDialog()
{
    const ProfilerData *profile
            = mProfilerDataSelection ? mProfilerDataSelection->currentProfilerData() : nullptr;
    if (!profile)
        return;
    auto *dialog = new ProcessesAndCoresDialog(&mWindow);
    dialog->setObjectName(QStringLiteral("LUMMainGUI::mProcessesAndCoresDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &ProcessesAndCoresDialog::launchAssistant, this,
            &MainGUI::launchAssistantAutoParent);
    dialog->setTarget(profile->target());
    dialog->setNumProcesses(profile->numTargetProcs());
    dialog->setNumNodes(profile->numNodes());
    dialog->setCoresPerProcess(mProfilerDataSelection->currentCoresPerProcess());
    const QString coresPerNode = QStringLiteral("num_cores_per_node");
    const QString physicalPerNode = QStringLiteral("num_physical_cores_per_node");
    // A profile of no processes allows one core each, as one without the
    // node's core count does. The cores scale the threads of a process: a
    // profile of one thread a process is shown for one core whatever is
    // chosen, so no more is offered.
    const bool scalable = profile->hasMultipleThreads() && profile->hasDefinedMetric(coresPerNode);
    // With several threads, the metric defined and a maximum of 8 cores per process, the limit is
    // 8; if either condition fails it is 1.
    dialog->setMaxCoresPerProcess(scalable ? profile->maxNumCoresPerProcess() : 1);
    // The two node limits are passed together, so both metrics must be defined; each uses the
    // largest value recorded.
    if (profile->hasDefinedMetric(coresPerNode) && profile->hasDefinedMetric(physicalPerNode))
        dialog->setMaxCoresPerNode(profile->metric(coresPerNode).max().to_int(),
                                   profile->metric(physicalPerNode).max().to_int());
    dialog->setAverageCoresPerProcess(profile->averageCoresPerProcess());
    dialog->setGuessedCoresPerProcess(profile->guessNumCoresPerProcess());
    // Modal without a nested loop: the answer comes back here.
    const QPointer<ProfilerDataSelection> selection = mProfilerDataSelection;
    // The dialog is the sender, so it is alive whenever this runs and a plain pointer is enough.
    // The selection may be destroyed or lose its profile while the dialog is open, so it is held
    // by a guarded pointer and checked again before the choice is applied.
    connect(dialog, &QDialog::accepted, this, [dialog, selection] {
        if (selection && selection->currentProfilerData())
            selection->setCoresPerProcess(dialog->getCoresPerProcess());
    });
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->open();
}

// Warns when a profile with SPE tables is narrowed to part of its samples. Selecting all samples,
// a stored wish to hide the message, or an earlier warning suppresses it; a missing configuration
// counts as not hidden.
void LUMMainGUI::onProfilerDataSelectionChanged(ProfilerDataSelection *selection,
                                                bool allSamplesSelected)
{
    const ProfilerData *profile = selection ? selection->currentProfilerData() : nullptr;
    const LUMConfig *config = lumConfig();
    if (!profile || !profile->hasSpeTables() || (config && config->isSPEPopUpHidden())
        || allSamplesSelected || mSpeWarningShown)
        return;
    // Set before the box opens, so further changes of the selection do not stack up more boxes.
    mSpeWarningShown = true;
    speWarningMessage()->open();
}

// Returns the box unopened, and the caller opens it. It deletes itself on closing, so the pointer
// must not be kept.
QMessageBox *LUMMainGUI::speWarningMessage()
{
    auto *box = new QMessageBox(QMessageBox::Information, tr("Time subset selected"),
                                tr("Displaying restricted time range, but SPE data always "
                                   "applies to entire runtime."),
                                QMessageBox::Ok, &mWindow);
    box->setObjectName(QStringLiteral("LUMMainGUI::speWarningMessage"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setInformativeText(tr("SPE source-code timeglpyhs are not displayed."));
    auto *check = new QCheckBox(tr("Don't show this message again."), box);
    box->setCheckBox(check);
    // Stored at once, before the box is closed.
    if (LUMConfig *config = lumConfig())
        connect(check, &QCheckBox::toggled, config, &LUMConfig::setSPEPopUpHidden);
    return box;
}

bool LUMMainGUI::isOmpViewAvailable() const
{
    return mProfilerDataSelection && mProfilerDataSelection->hasOmpInAnySample();
}

// Unset stands for having no selection object.
LUMViewMode::Enum LUMMainGUI::viewMode() const
{
    return mProfilerDataSelection ? mProfilerDataSelection->viewMode() : LUMViewMode::Unset;
}

// Uses the session's targets and falls back on the file index only when there are none. A null
// name is returned without the postfix, since appending it would give a non-null string that hides
// the absence of a name.
QString LUMMainGUI::autoSaveSessionFileName() const
{
    QStringList parts(mSessionTargets.cbegin(), mSessionTargets.cend());
    if (parts.isEmpty()) {
        if (const ProjectFilesIndex *index = getFileIndex())
            parts = index->getTargets();
    }
    const QString name = MainGUI::autoSaveSessionFileName(parts);
    return name.isNull() ? name : name + mLUMSessionFilePostfix;
}

VSystem2 *LUMMainGUI::getVSystem2() const
{
    return VSystem2::getVSystem2();
}

// A given suffix is used unchanged, even while exploring. Only an empty one is replaced, so
// "/data/demo.prof" appears as "demo.prof"; without a workflow the empty suffix is passed on.
void LUMMainGUI::updateWindowTitle(const QString &suffix)
{
    // The profile is named by its file's name alone, however the file was
    // named to the program (a bare name on the command line, a whole path
    // from the file dialog).
    if (suffix.isEmpty() && mExploring && mWorkflow)
        MainGUI::updateWindowTitle(PathString(mWorkflow->currentProfileFileName()).fileName());
    else
        MainGUI::updateWindowTitle(suffix);
}
