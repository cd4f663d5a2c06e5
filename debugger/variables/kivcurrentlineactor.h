#pragma once

#include "debugger/variables/kivcurrentlinelocalsaction.h"
#include "debugger/variables/kivvariableactor.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>


// What the Current Line(s) pane reads from the window's active debugger
// editor: the editor's file and the variable names its scanners found on the
// current line or lines.
struct CurrentLineNames
{
    bool hasEditor = false;
    QString fileName;
    QStringList names;
};

// Evaluates the variables named on the current lines of the active debugger
// editor in the current process ("evaluate expression list", silent and
// lazy). The editor is the window's, which stands above this pane: the
// window hands in how to read it. While the process runs the rows stay with
// their values cleared; an answer slower than 100 ms clears them first.
class KIVCurrentLineActor : public KIVVariableActor
{
    Q_OBJECT

public:
    // Given whether the names of the enclosing control statements are
    // wanted; without an active debugger editor, hasEditor stays false.
    using EditorLookup = std::function<CurrentLineNames(bool withControlFlow)>;

    KIVCurrentLineActor(VariableModel *model, VariableView *view);

    void setEditorLookup(EditorLookup lookup) { mLookup = std::move(lookup); }
    void refresh() override;

signals:
    // False for a Python file, whose scanner finds no control statements.
    void enableVarsFromControlFlowStmt(bool enable);

private:
    EditorLookup mLookup;
    PendingRefresh mRefresh;
};
