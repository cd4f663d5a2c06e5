/*
 * Adds to the main window the compiler remarks menu, the set-up of newly made code editors and the
 * clean-up hooks that run when a profile is left. Choices made in the menu go straight to the
 * LUMConfig, which stores what is hidden rather than what is shown, so handlers pass on the
 * inverse of an entry's check mark. Editors report the optimisation passes they have loaded, and
 * the menu's pass entries are rebuilt from that report. In the other direction the profiler data
 * selection drives the editors through signals, and a new editor is also given the current state
 * by hand. Config, menu, selection and managers may each be null, and the code then skips the work
 * that needs them.
 */
#include "profiler/mainwindow/lummaingui.h"

#include "common/config/kivconfig.h"
#include "common/config/lumconfig.h"
#include "common/editor/codeviewcontainerproxy.h"
#include "common/editor/editormanager.h"
#include "common/projectfiles/projectfilesindex.h"
#include "common/mainwindow/mainwindow.h"
#include "common/startup/branding.h"
#include "common/vcs/ui/manager.h"
#include "profiler/analysis/gui/editbuilddirectoriesdialog.h"
#include "profiler/views/lumcodeeditor.h"
#include "profiler/samples/optimisationremark.h"
#include "profiler/timelines/profilerdataselection.h"

#include <QAction>
#include <QMenu>

#include <algorithm>

namespace {

LUMConfig *remarksConfig()
{
    const KIVConfig *config = KIVConfig::getInstance();
    return config ? config->getLUMConfig() : nullptr;
}

} // namespace

// The fixed entries come first, then one entry for each remark kind, then a separator after which
// updateOptimisationPasses() appends the passes. The data selection has to exist before this runs,
// or the build directories entry never follows the profile.
void LUMMainGUI::initCompilerRemarksMenu()
{
    const LUMConfig *config = remarksConfig();
    const bool enabled = config && config->compilerRemarksEnabled();
    mCompilerRemarksMenu = new QMenu(tr("&Compiler Remarks"), &mWindow);
    mCompilerRemarksMenu->setObjectName(QStringLiteral("LUMMainGUI::mCompilerRemarksMenu"));
    mCompilerRemarksMenu->setToolTipsVisible(true);
    mCompilerRemarksMenuAction = insertBeforeWindowMenu(mCompilerRemarksMenu);

    QAction *enable = mCompilerRemarksMenu->addAction(tr("&Enabled"));
    enable->setObjectName(QStringLiteral("LUMMainGUI::mCompilerRemarksEnabledAction"));
    enable->setCheckable(true);
    enable->setChecked(enabled);
    // The triggered signal comes from a user's choice and not from setChecked(), so setting the
    // initial marks writes nothing back to the config.
    connect(enable, &QAction::triggered, this, &LUMMainGUI::enableCompilerRemarks);
    mCompilerRemarksMenu->addSeparator();

    mEditBuildDirectoriesAction = mCompilerRemarksMenu->addAction(tr("Edit &Build Directories..."));
    mEditBuildDirectoriesAction->setObjectName(
            QStringLiteral("LUMMainGUI::mEditBuildDirectoriesAction"));
    connect(mEditBuildDirectoriesAction, &QAction::triggered, this,
            &LUMMainGUI::showEditBuildDirectoriesDialog);
    if (mProfilerDataSelection)
        connect(mProfilerDataSelection, &ProfilerDataSelection::profilerDataSet, this, [this] {
            const ProfilerData *profile = mProfilerDataSelection->currentProfilerData();
            const bool embedded = profile && profile->hasEmbeddedCompilerRemarks();
            // Until the first profile is set the entry keeps its default, enabled. An embedded
            // profile disables it and explains why in the tooltip; the next profile without
            // embedded remarks enables it again and empties the tooltip.
            mEditBuildDirectoriesAction->setEnabled(!embedded);
            mEditBuildDirectoriesAction->setToolTip(
                    embedded ? tr("Compiler remarks have been embedded into this profile and "
                                  "cannot be edited.")
                             : QString());
        });
    mCompilerRemarksMenu->addSeparator();

    const QVector<RemarkKind> hidden = config ? config->compilerRemarkKindHidden()
                                              : QVector<RemarkKind>();
    // A kind the config does not list as hidden starts checked, so a newly added kind is shown by
    // default. With no config the entries are checked but invisible, as enabled is then false.
    for (const RemarkKind kind : OptimisationRemark::remarkTypes()) {
        QAction *entry = mCompilerRemarksMenu->addAction(OptimisationRemark::remarkKindToString(kind));
        // The data serves twice: enableCompilerRemarkKind() reads the kind back from it, and its
        // presence marks the entry as one that enableCompilerRemarks() shows or hides.
        entry->setData(QVariant::fromValue(kind));
        entry->setCheckable(true);
        entry->setChecked(!hidden.contains(kind));
        entry->setVisible(enabled);
        connect(entry, &QAction::triggered, this, &LUMMainGUI::enableCompilerRemarkKind);
    }
    mCompilerRemarksMenu->addSeparator();
}

// Changes the visibility of the entries and leaves their check marks and the stored hidden lists
// alone, so the earlier choice of kinds and passes is back when remarks are enabled again. The
// setting is stored even if the menu has not been built.
void LUMMainGUI::enableCompilerRemarks(bool enabled)
{
    if (LUMConfig *config = remarksConfig())
        config->setCompilerRemarksEnabled(enabled);
    if (!mCompilerRemarksMenu)
        return;
    // The kind and pass entries carry data; the fixed entries stay.
    for (QAction *action : mCompilerRemarksMenu->actions()) {
        if (action->data().isValid())
            action->setVisible(enabled);
    }
}

// Has to be reached through an entry's signal: sender() tells which kind is meant, and a direct
// call finds no sender and changes nothing.
void LUMMainGUI::enableCompilerRemarkKind(bool enabled)
{
    const auto *action = qobject_cast<const QAction *>(sender());
    LUMConfig *config = remarksConfig();
    if (!action || !config)
        return;
    const QVariant data = action->data();
    RemarkKind kind = RemarkKind(0);
    if (data.canConvert<RemarkKind>())
        kind = data.value<RemarkKind>();
    config->setCompilerRemarkKindHidden(kind, !enabled);
}

// Works like enableCompilerRemarkKind(), with the pass name as the entry's data. Unchecking
// "inline" stores that name as hidden.
void LUMMainGUI::enableOptimisationPass(bool enabled)
{
    const auto *action = qobject_cast<const QAction *>(sender());
    LUMConfig *config = remarksConfig();
    if (!action || !config)
        return;
    config->setOptimisationPassHidden(action->data().toString(), !enabled);
}

// Replaces the whole list of passes and does not merge, so the last editor to report decides what
// the menu offers. An empty set leaves no pass entries.
void LUMMainGUI::updateOptimisationPasses(const QSet<QString> &passes)
{
    if (!mCompilerRemarksMenu)
        return;
    for (QAction *action : qAsConst(mOptimisationPassActions)) {
        mCompilerRemarksMenu->removeAction(action);
        // Deleted at once and not later, so this method must not be called from the triggered
        // signal of one of these entries. The list holds dangling pointers until it is cleared
        // below.
        delete action;
    }
    mOptimisationPassActions.clear();
    QStringList names(passes.cbegin(), passes.cend());
    // A QSet has no stable order, so without sorting the entries could change places at each
    // update. The set licm, gvn, inline becomes gvn, inline, licm; the comparison is case
    // sensitive, with capitals first.
    std::sort(names.begin(), names.end());
    const LUMConfig *config = remarksConfig();
    const QSet<QString> hidden = config ? config->optimisationPassHidden() : QSet<QString>();
    const bool enabled = config && config->compilerRemarksEnabled();
    for (const QString &name : qAsConst(names)) {
        QAction *entry = mCompilerRemarksMenu->addAction(name);
        entry->setShortcut(QKeySequence());
        entry->setData(name);
        entry->setCheckable(true);
        entry->setChecked(!hidden.contains(name));
        entry->setVisible(enabled);
        connect(entry, &QAction::triggered, this, &LUMMainGUI::enableOptimisationPass);
        mOptimisationPassActions.append(entry);
    }
}

// Each call makes a new dialog without a parent and returns while it is open. With no parent to
// free it, the delete-on-close attribute is what ends its life.
void LUMMainGUI::showEditBuildDirectoriesDialog()
{
    auto *dialog = new EditBuildDirectoriesDialog();
    dialog->setObjectName(QStringLiteral("LUMMainGUI::mEditBuildDirectoriesDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
}

void LUMMainGUI::connectEditorManager()
{
    if (EditorManager *editors = getEditorManager())
        connect(this, &LUMMainGUI::explorePhaseFinished, editors,
                &EditorManager::clearSavedFilesList);
}

void LUMMainGUI::initVersionControlManager()
{
    MainGUI::initVersionControlManager();
    // Annotations are read afresh for the next profile.
    if (version_control::Manager *vcs = getVersionControlManager())
        connect(this, &LUMMainGUI::explorePhaseFinished, vcs,
                &version_control::Manager::clearCaches);
}

QString LUMMainGUI::getFindingFilesText() const
{
    // Both markers are filled by one arg() call, so a percent sign inside the first text, such as
    // %20 in a web address, is not taken for another marker.
    return QStringLiteral(
                   "<html><body style=\"font-family:sans-serif;\"><h1 "
                   "style=\"font-size:x-large;\">Missing debugging information</h1><p>Normally "
                   "LUM will display your source files here. This time, that hasn't been "
                   "possible. There are a few possible explanations for this:</p><ol><li>You "
                   "didn't compile your program with debugging information. Normally this means "
                   "passing an extra <tt>-g</tt> flag to the compiler. If your executable does "
                   "not contain debugging information then LUM will not be able to show you "
                   "your source files.</li><li>Your program may have debugging information, but "
                   "LUM was unable to find your source files. You can tell it where to look by "
                   "right-clicking on the <i>Sources</i> folder and choosing <i>Add/View Source "
                   "Directories</i>. Once you've added your source directories, right-click and "
                   "choose <i>Scan For More Files</i>.</li></ol><p>Should you see this every "
                   "time you profile a program, please contact <a href=\"%1\">support</a> with "
                   "the following information:</p><ul><li>your compiler name and "
                   "version</li><li>your system architecture</li><li>your system's OS and "
                   "version</li><li>a LUM log file<br>You can generate a LUM log file by "
                   "starting LUM with these parameters when profiling your "
                   "program:<br><tt>lum --debug --log=lum.logfile</tt></li></ul><p>%2</p></body>"
                   "</html>")
            .arg(QLatin1String(Branding::SupportFormURL),
                 QLatin1String(Branding::OrganizationName));
}

// Opens a source file in an editor. The debug path is what the file index is searched with and
// must not be empty, while the local path is what the check for saved files uses. Without an index
// the paired name is simply empty.
void LUMMainGUI::newFile(const QString &debugPath, const QString &localPath, bool isSource)
{
    EditorManager *editors = getEditorManager();
    if (debugPath.isEmpty() || !editors)
        return;
    ProjectFilesIndex *index = getFileIndex();
    const QString paired = index ? index->findPairedFile(debugPath) : QString();
    auto *editor = new LUMCodeEditor(this, debugPath, localPath, isSource, paired,
                                     editors->codeViewer1(),
                                     editors->savedSinceSessionStart(localPath),
                                     getVersionControlManager());
    editors->addEditor(editor);
}

// Editors of other types get the base registration alone. Most connections here are not unique, so
// registering the same editor twice would deliver those signals twice.
void LUMMainGUI::registerEditor(CodeEditor *editor)
{
    MainGUI::registerEditor(editor);
    auto *lumEditor = qobject_cast<LUMCodeEditor *>(editor);
    ProfilerDataSelection *selection = mProfilerDataSelection;
    if (!lumEditor || !selection)
        return;
    connect(selection, &ProfilerDataSelection::currentRelativeCursorTimeChangedMs, lumEditor,
            &LUMCodeEditor::setRelativeSampleCursorTimeMs);
    connect(selection,
            qOverload<ProfilerDataSelection *, bool, bool>(
                    &ProfilerDataSelection::selectionChanged),
            lumEditor, &LUMCodeEditor::profilerDataChanged);
    connect(lumEditor, &LUMCodeEditor::optimisationPassesLoaded, this,
            &LUMMainGUI::updateOptimisationPasses);
    connect(selection,
            qOverload<ProfilerDataSelection *>(&ProfilerDataSelection::speTableSelectionChanged),
            lumEditor, &LUMCodeEditor::speTableSelectionChanged);
    // Setting or clearing a profile counts as a change of the table selection. The lambda holds
    // raw pointers, which is sound because the editor is the context object and the selection the
    // sender: Qt drops the connection when either goes.
    const auto speTableOfSelection = [lumEditor, selection] {
        lumEditor->speTableSelectionChanged(selection);
    };
    connect(selection, &ProfilerDataSelection::profilerDataSet, lumEditor, speTableOfSelection);
    connect(selection, &ProfilerDataSelection::profilerDataCleared, lumEditor,
            speTableOfSelection);
    connect(this, &LUMMainGUI::timeDisplayModeChanged, lumEditor,
            &LUMCodeEditor::setTimeDisplayMode);
    if (EditorManager *editors = getEditorManager())
        connect(editors, &EditorManager::editorChanged, lumEditor,
                &LUMCodeEditor::requestUpdateOptimisationPasses);
    connect(selection, &ProfilerDataSelection::alignmentPointsChangedForPSVs, lumEditor,
            &LUMCodeEditor::setLumDiffData);
    // The line dock follows the editor's selection; the editor manager's
    // change of editor makes the same connections, once.
    connect(lumEditor, &CodeEditor::selectedLineChanged, this, &LUMMainGUI::updateLineInformation,
            Qt::UniqueConnection);
    // Qt can recognise a duplicate here because both ends are member functions; it cannot compare
    // lambdas, so replacing the slot with one would break the uniqueness.
    connect(lumEditor, &CodeEditor::editorGainedFocus, this, &LUMMainGUI::updateLineInformation,
            Qt::UniqueConnection);

    // An editor opened meanwhile starts where the others are.
    const LUMConfig *config = remarksConfig();
    // The signals connected above tell of later changes only, so the present display mode, diff
    // data and selection are handed over directly. The stored mode has precedence over the
    // window's own, which is used when there is no config.
    lumEditor->setTimeDisplayMode(config ? TimeDisplayMode::Enum(config->getTimeDisplayMode())
                                         : getTimeDisplayMode());
    lumEditor->setLumDiffData(selection->lumDiffData(), selection->selectionStartTimeMs(),
                              selection->selectionEndTimeMs(),
                              selection->lumDiffCurrentGlyphScalingFactor(),
                              selection->lumDiffCurrentGapScalingFactor(),
                              selection->lumDiffPerMillisecond());
    lumEditor->profilerDataChanged(selection, selection->isSelectingAll(), false);
}
