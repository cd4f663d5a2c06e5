/*
 * Extends the annotation column's context menu with two entries that act on the clicked row's
 * revision. Choosing an entry runs a slot of the menu's actions object, which looks up the
 * revision and emits it. The controller receives that signal and passes the revision to the
 * debugger's manager together with the directory of its own file.
 */
#include "common/vcs/ui/kivversioncontrolannotationcontroller.h"

#include "common/vcs/ui/kivversioncontrolmanager.h"

#include <QAction>
#include <QMenu>

KIVVersionControlAnnotationController::KIVVersionControlAnnotationController(
    CodeEditor *editor, CodeEditorBaseWidget *baseEditor, KIVVersionControlManager *manager)
    : AnnotationController(editor, baseEditor, manager)
{
}

void KIVVersionControlAnnotationController::contextMenuRequestedImpl(const QModelIndex &index,
                                                                     QMenu *menu)
{
    // The base entries come first, and the separator sets the debugger's entries apart from them.
    AnnotationController::contextMenuRequestedImpl(index, menu);
    menu->addSeparator();
    auto *actions = new KIVVersionControlAnnotationContextActions(index, model(), menu);
    // The actions object knows the row but not the manager, so its signals are relayed through the
    // controller.
    connect(actions, &KIVVersionControlAnnotationContextActions::addBreakpointsAtRevision, this,
            &KIVVersionControlAnnotationController::addBreakpointsAtRevision);
    connect(actions, &KIVVersionControlAnnotationContextActions::addTracepointsAtRevision, this,
            &KIVVersionControlAnnotationController::addTracepointsAtRevision);
    QAction *breakAt = menu->addAction(tr("Break at this revision"));
    breakAt->setShortcut(QKeySequence());
    connect(breakAt, &QAction::triggered, actions,
            &KIVVersionControlAnnotationContextActions::setBreakpoints);
    QAction *traceAt = menu->addAction(tr("Trace variables at this revision"));
    traceAt->setShortcut(QKeySequence());
    connect(traceAt, &QAction::triggered, actions,
            &KIVVersionControlAnnotationContextActions::setTracepoints);
}

void KIVVersionControlAnnotationController::addBreakpointsAtRevision(const QString &revision)
{
    // With a manager of another class the cast gives null and the request is dropped without a
    // message.
    if (auto *kiv = qobject_cast<KIVVersionControlManager *>(manager()))
        kiv->addBreakpointsForRevision(revision, version_control::Manager::normalisedDirectory(
                                                     localPath()));
}

void KIVVersionControlAnnotationController::addTracepointsAtRevision(const QString &revision)
{
    if (auto *kiv = qobject_cast<KIVVersionControlManager *>(manager()))
        kiv->addTracepointsForRevision(revision, version_control::Manager::normalisedDirectory(
                                                     localPath()));
}

void KIVVersionControlAnnotationContextActions::setBreakpoints()
{
    // The revision is looked up when the entry is chosen, not when the menu is built.
    if (model())
        emit addBreakpointsAtRevision(model()->getRevisionForRow(row()));
}

void KIVVersionControlAnnotationContextActions::setTracepoints()
{
    if (model())
        emit addTracepointsAtRevision(model()->getRevisionForRow(row()));
}
