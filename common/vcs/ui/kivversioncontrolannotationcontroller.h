#pragma once

#include "common/vcs/ui/annotationcontroller.h"

class KIVVersionControlManager;

// The annotation column of a debugger editor: its menu also sets
// breakpoints or tracepoints on the lines of the clicked row's revision.
class KIVVersionControlAnnotationController : public version_control::AnnotationController
{
    Q_OBJECT

public:
    KIVVersionControlAnnotationController(CodeEditor *editor, CodeEditorBaseWidget *baseEditor,
                                          KIVVersionControlManager *manager);

public slots:
    void addBreakpointsAtRevision(const QString &revision);
    void addTracepointsAtRevision(const QString &revision);

protected:
    void contextMenuRequestedImpl(const QModelIndex &index, QMenu *menu) override;
};

// "Break at this revision" and "Trace variables at this revision" of one
// context menu, a child of the menu. The file's model may go while the
// menu is open; the entries then do nothing.
class KIVVersionControlAnnotationContextActions : public version_control::AnnotationContextActions
{
    Q_OBJECT

public:
    using AnnotationContextActions::AnnotationContextActions;

signals:
    void addBreakpointsAtRevision(const QString &revision);
    void addTracepointsAtRevision(const QString &revision);

public slots:
    void setBreakpoints();
    void setTracepoints();
};
