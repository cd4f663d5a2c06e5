/*
 * Brings finished remarks into the editor and answers clicks and menu requests about them.
 * compilerRemarksReady compares the times of report, target and source to raise or drop the stale
 * banners, then attaches the model to the remarks column. A click in that column gathers text and
 * identifiers into a tool tip, whose signals lead to jumps and to highlighting. The context menu
 * and the jump resolve names through the same index lookup. mRemarksModel is set by
 * profilerDataChanged and may be null, so it is tested before use.
 */
#include "profiler/views/lumcodeeditor.h"

#include "common/config/kivconfig.h"
#include "common/config/lumconfig.h"
#include "common/editor/codeeditorbasewidget.h"
#include "common/editor/editormanager.h"
#include "common/portal/portal.h"
#include "common/projectfiles/projectfilesindex.h"
#include "profiler/analysis/gui/optimisationremarktooltip.h"
#include "profiler/profile/optimisationremarksmodel.h"

#include <QMenu>
#include <QRegularExpression>

namespace {

// False when any link of the configuration is missing, so without a configuration no report banner
// is pushed.
bool compilerRemarksEnabled()
{
    KIVConfig *config = KIVConfig::getInstance();
    return config && config->getLUMConfig() && config->getLUMConfig()->compilerRemarksEnabled();
}

// The function of that exact name that the project files index knows; an
// empty position without one.
Position exactFunction(EditorHost *host, const QString &name)
{
    // Without a host, an index or a name there is no lookup. Letter case is ignored, so "foo" and
    // "FOO" can find the same function.
    ProjectFilesIndex *index = host ? host->getFileIndex() : nullptr;
    if (!index || name.isEmpty())
        return Position();
    return index->findFirstExactFunction(name, Qt::CaseInsensitive);
}

// Either field is enough; only a position with both empty, such as the one exactFunction returns
// without an index, counts as not found.
bool isFound(const Position &position)
{
    return !position.function.isEmpty() || !position.file.isEmpty();
}

} // namespace

// ---- Remarks arriving ----

OptimisationRemarksModel *LUMCodeEditor::remarksModel() const
{
    return mRemarksModel.data();
}

void LUMCodeEditor::compilerRemarksReady(OptimisationRemarksModel *model)
{
    // profilerDataChanged does not disconnect earlier models, so the sender need not be
    // mRemarksModel. The path check drops results for other files, and the code below works on the
    // argument, not on the member.
    if (!model || model->debugPath() != getDebugPath())
        return;
    // For an embedded model, or when the report file does not exist, no times are compared and the
    // stale banners stay as they are.
    if (!model->isEmbedded()) {
        Portal *portal = Portal::getInstance();
        const RemoteFileInfo report =
            portal && !model->reportFile().isEmpty() ? portal->getFileInfo(model->reportFile())
                                                     : RemoteFileInfo();
        if (report.exists) {
            // A time that is not known proves nothing stale.
            const QDateTime reportTime = report.lastModified;
            const QDateTime sourceTime = lastModified();
            // Both comparisons are strict, so equal times raise nothing, and both banners can show
            // at once. With a target from 10:00, a report from 10:05 and a source saved at 10:10,
            // the report is newer than the target and older than the source.
            if (mTargetLastModified.isValid() && reportTime.isValid()
                && mTargetLastModified < reportTime)
                refreshStaleBanner(STALE_TARGET_KEY, model);
            else
                removeBanner(STALE_TARGET_KEY);
            if (reportTime.isValid() && sourceTime.isValid() && reportTime < sourceTime)
                refreshStaleBanner(STALE_REPORT_FILE_KEY, model);
            else
                removeBanner(STALE_REPORT_FILE_KEY);
        }
    }
    // Attached even when a stale banner was raised: the banner warns, but the remarks still show.
    getBaseEditor()->setLineAnnotationModel(RemarksColumn, model, -1);
    EditorHost *host = mainGUI();
    EditorManager *manager = host ? host->getEditorManager() : nullptr;
    // Only the active editor announces its passes, so one that finishes in the background does not
    // replace the active one's list. requestUpdateOptimisationPasses can have them announced later
    // by collecting again.
    if (manager && manager->getActiveEditor() == this)
        emit optimisationPassesLoaded(model->optimisationPasses());
}

// Ignored unless this is the editor named. Nothing is emitted here: the passes follow from
// compilerRemarksReady once the collection has finished.
void LUMCodeEditor::requestUpdateOptimisationPasses(CodeEditor *editor)
{
    if (editor == this && mRemarksModel && compilerRemarksEnabled())
        mRemarksModel->collectOptimisationRemarks();
}

// A hidden editor gives up a collection in progress. The next one starts from a profile change,
// from remarks being switched on or from requestUpdateOptimisationPasses.
void LUMCodeEditor::hideEvent(QHideEvent *event)
{
    if (mRemarksModel)
        mRemarksModel->cancelCollectOptimisationRemarks();
    CodeEditor::hideEvent(event);
}

// ---- Banners ----

void LUMCodeEditor::pushReportBanner(const QString &key, const QString &title,
                                     const QString &text, const QString &helpPage)
{
    // The stack shows one line of text; the explanation goes into its tip.
    pushBanner(key, title, text, helpPage, QIcon(warningIcon()), true);
}

// Each key given to pushReportBanner must be listed here, or its banner would stay after remarks
// are switched off.
void LUMCodeEditor::removeReportBanners()
{
    removeBanner(REPORT_NOT_FOUND_KEY);
    removeBanner(STALE_REPORT_FILE_KEY);
    removeBanner(STALE_TARGET_KEY);
}

void LUMCodeEditor::pushNoReportFileBanner()
{
    // For a missing local file or Python source the banner is withdrawn, not merely held back, in
    // case it was already up.
    if (isMissingLocal() || isPythonSource()) {
        removeBanner(REPORT_NOT_FOUND_KEY);
        return;
    }
    // The model can report this after every collection; the hasBanner test keeps the banner from
    // being pushed again each time.
    if (!compilerRemarksEnabled() || hasBanner(REPORT_NOT_FOUND_KEY))
        return;
    pushReportBanner(
        REPORT_NOT_FOUND_KEY, tr("Unable to locate compiler optimization report"),
        tr("A compiler optimization report matching this file could not be found - click the "
           "help link for information on how optimization reports can be generated.\n\n"
           "Ensure that the application build directory has been specified in the Compiler "
           "Remarks menu \u2192 Edit Build Directories dialog."),
        QStringLiteral("lum/compiler_remarks/index.html"));
}

void LUMCodeEditor::removeNoReportFileBanner()
{
    removeBanner(REPORT_NOT_FOUND_KEY);
}

void LUMCodeEditor::refreshStaleReportFileBanner()
{
    refreshStaleBanner(STALE_REPORT_FILE_KEY, mRemarksModel.data());
}

void LUMCodeEditor::refreshStaleTargetBanner()
{
    refreshStaleBanner(STALE_TARGET_KEY, mRemarksModel.data());
}

void LUMCodeEditor::refreshStaleBanner(const QString &key, const OptimisationRemarksModel *model)
{
    // Removing first lets the new banner name the current report. It also means that with remarks
    // off, or without a model, the old banner goes and none replaces it.
    removeBanner(key);
    if (!compilerRemarksEnabled() || !model)
        return;
    if (key == STALE_TARGET_KEY) {
        pushReportBanner(key,
                         tr("Matching compiler optimization report is newer than profiled target"),
                         tr("The matching compiler optimization report at \"%1\" may not be "
                            "applicable to this profile.")
                             .arg(model->reportFile()),
                         QString());
    } else {
        pushReportBanner(key,
                         tr("Source file is newer than the matching compiler optimization report"),
                         tr("The matching compiler optimization report at \"%1\" may be outdated.")
                             .arg(model->reportFile()),
                         QString());
    }
}

// ---- Remark tool tips and identifiers ----

void LUMCodeEditor::annotationsClicked(int column, int, const QList<QModelIndex> &indexes,
                                       Qt::KeyboardModifiers, Qt::MouseButton)
{
    if (column == RemarksColumn && mRemarksModel)
        showRemarkToolTip(indexes);
}

void LUMCodeEditor::showRemarkToolTip(const QList<QModelIndex> &indexes) const
{
    QSet<QString> identifiers;
    for (const QModelIndex &index : indexes) {
        // This role holds a remark's set of identifiers. The sets are merged, so {a, b} and {b, c}
        // give {a, b, c}; indexes without such a set add nothing.
        const QVariant value = index.data(Qt::UserRole + 1);
        if (value.canConvert<QSet<QString>>())
            identifiers.unite(value.value<QSet<QString>>());
    }
    // Without text the method stops here, and the previous tool tip is kept.
    const QString html = mRemarkDelegate.multipleIndexTooltipText(indexes);
    if (html.isEmpty())
        return;
    // The assignment destroys the previous tool tip, and its connections go with it, so the new
    // one is connected from scratch below.
    mRemarkToolTip = std::make_unique<OptimisationRemarkToolTip>(html, identifiers, getDebugPath());
    if (EditorHost *host = mainGUI()) {
        connect(mRemarkToolTip.get(), &OptimisationRemarkToolTip::jumpTo, host,
                qOverload<const QString &, int, int, bool>(&EditorHost::jumpTo));
    }
    connect(mRemarkToolTip.get(), &OptimisationRemarkToolTip::highlightIdentifiers, this,
            &LUMCodeEditor::highlightIdentifiers);
    mRemarkToolTip->show();
}

// Escaping makes names with characters such as "." or "+" match literally. QSet has no fixed
// order, so {a.b, c} may also give "(c)|(a\.b)"; code must not rely on the order of the
// alternatives.
QString LUMCodeEditor::identifiersPattern(const QSet<QString> &identifiers)
{
    QStringList escaped;
    escaped.reserve(identifiers.size());
    for (const QString &identifier : identifiers)
        escaped.append(QRegularExpression::escape(identifier));
    return QLatin1Char('(') + escaped.join(QStringLiteral(")|(")) + QLatin1Char(')');
}

void LUMCodeEditor::highlightIdentifiers(const QSet<QString> &identifiers) const
{
    const QString pattern = identifiersPattern(identifiers);
    // A pattern that matches empty text (the empty set's "()") would match
    // at every position: nothing is highlighted instead.
    if (QRegularExpression(pattern).match(QString()).hasMatch()) {
        // A set that contains an empty name ends here too: "" and "x" give "()|(x)", which matches
        // empty text.
        getBaseEditor()->highlightSearchResults(QString(), {});
        return;
    }
    // The flag's value, 8, lies outside Qt's own find flags 1, 2 and 4, so it works only with a
    // receiver that knows it.
    getBaseEditor()->highlightSearchResults(
        pattern, QTextDocument::FindFlags(RegularExpressionFindFlag));
}

// ---- Context menu and jumps ----

QString LUMCodeEditor::menuLabel(const QString &text)
{
    // A text of 80 characters stays whole; one of 81 becomes 80 plus "...", 83 in all.
    if (text.size() <= MaximumMenuLabelLength)
        return text;
    return text.left(MaximumMenuLabelLength) + QStringLiteral("...");
}

void LUMCodeEditor::contextMenuRequested(int, int position, QMenu *menu)
{
    if (!menu)
        return;
    // The full text is used for the index lookup; the shortened label is for display only.
    const QString text = selectionOrIdentifierAt(position);
    if (!text.isEmpty()) {
        const QString label = menuLabel(text);
        QMenu *submenu = menu->addMenu(label);
        // The actions carry no text. Their slots read the selection or identifier again when
        // triggered, so they act on the cursor's state at that time, not on this position.
        submenu->addAction(tr("Find in Files..."), this,
                           &LUMCodeEditor::receiveFindInFilesClicked);
        if (EditorHost *host = mainGUI()) {
            QAction *view = submenu->addAction(tr("View source for \"%1\"").arg(label), this,
                                               &LUMCodeEditor::receiveJumpToIdentifierClicked);
            // An unknown name leaves the entry visible but disabled.
            view->setEnabled(isFound(exactFunction(host, text)));
        }
    }
    // Keeps a separator from heading the menu when nothing precedes the standard actions.
    if (!menu->isEmpty())
        menu->addSeparator();
    insertStandardContextMenuActions(menu);
}

void LUMCodeEditor::receiveFindInFilesClicked()
{
    emit requestFindInFiles(currentSelectionOrIdentifier());
}

void LUMCodeEditor::receiveJumpToIdentifierClicked()
{
    jumpToIdentifier(currentSelectionOrIdentifier());
}

void LUMCodeEditor::jumpToIdentifier(const QString &identifier)
{
    // Looked up again because the selection may have changed since the menu was built; a name that
    // is not found is ignored silently.
    const Position found = exactFunction(mainGUI(), identifier);
    if (isFound(found))
        emit requestJumpTo(found.file.toString(), found.line);
}
