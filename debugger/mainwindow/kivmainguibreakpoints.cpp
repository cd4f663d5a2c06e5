// The breakpoint commands of the debugger's controller: what its source
// editors and menus ask for.
#include "kivmaingui.h"

#include "common/config/kivconfig.h"
#include "common/editor/kivcodeeditor.h"
#include "common/mainwindow/mainwindow.h"
#include "debugger/breakpoints/breakpoint.h"
#include "debugger/breakpoints/breakpointmodel.h"
#include "debugger/control/pausequery.h"
#include "debugger/session/vprocessgroup.h"

KIVMainGUI *KIVMainGUI::sInstance = nullptr;

namespace {

// Pauses what the user focuses on; false when the operation must not go on.
bool pauseCurrentFocus(QWidget *parent)
{
    PauseQuery query(parent);
    return query.pauseCurrentFocusAndContinue();
}

} // namespace

KIVCodeEditor *KIVMainGUI::getActiveKIVEditor() const
{
    return qobject_cast<KIVCodeEditor *>(getActiveCodeEditor());
}

void KIVMainGUI::registerEditor(CodeEditor *editor)
{
    MainGUI::registerEditor(editor);
    auto *kivEditor = qobject_cast<KIVCodeEditor *>(editor);
    if (!kivEditor)
        return;
    connect(kivEditor, &KIVCodeEditor::requestBreakpoint, this, &KIVMainGUI::breakAtLine);
    connect(kivEditor, &KIVCodeEditor::requestTracepoint, this, &KIVMainGUI::tracepointAtLine);
    connect(kivEditor, &KIVCodeEditor::deleteBreakpoint, this, &KIVMainGUI::deleteBreakpoint);
    connect(kivEditor, &KIVCodeEditor::toggleBreakpoint, this, &KIVMainGUI::toggleBreakpoint);
    connect(kivEditor, &KIVCodeEditor::breakAtFunction, this, &KIVMainGUI::breakAtFunction);
    if (BreakpointModel *model = BreakpointModel::getInstance()) {
        connect(model, &BreakpointModel::breakpointAdded, kivEditor,
                &KIVCodeEditor::breakpointChanged);
        connect(model, &BreakpointModel::breakpointRemoved, kivEditor,
                &KIVCodeEditor::breakpointChanged);
    }
}

void KIVMainGUI::breakAtLine(int line, QString file)
{
    if (file.isEmpty()) {
        CodeEditor *editor = getActiveCodeEditor();
        if (!editor)
            return;
        file = editor->getDebugPath();
    }
    if (!VProcessGroup::getCurrent() || !pauseCurrentFocus(&mainWindow()))
        return;
    if (BreakpointModel *model = BreakpointModel::getInstance())
        model->addValidBreakpoint(
                Breakpoint::createBreakpoint(file, line, QString(), LanguageAuto, false, true));
}

void KIVMainGUI::tracepointAtLine(int line, QString file, const QStringList &variables)
{
    if (file.isEmpty()) {
        CodeEditor *editor = getActiveCodeEditor();
        if (!editor)
            return;
        file = editor->getDebugPath();
    }
    if (!VProcessGroup::getCurrent() || !pauseCurrentFocus(&mainWindow()))
        return;
    if (BreakpointModel *model = BreakpointModel::getInstance())
        model->addValidBreakpoint(
                Breakpoint::createTracepoint(file, line, QString(), variables, true));
}

void KIVMainGUI::breakAtFunction(const QString &function, int line, const QString &file)
{
    if (!pauseCurrentFocus(&mainWindow()))
        return;
    // "*0x..." makes an address breakpoint.
    if (BreakpointModel *model = BreakpointModel::getInstance())
        model->addValidBreakpoint(
                Breakpoint::createBreakpoint(file, line, function, LanguageAuto, false, true));
}

void KIVMainGUI::deleteBreakpoint(int breakpointId)
{
    BreakpointModel *model = BreakpointModel::getInstance();
    if (Breakpoint *breakpoint = model ? model->getBreakpoint(breakpointId) : nullptr)
        model->removeBreakpoint(breakpoint, true, true);
}

void KIVMainGUI::toggleBreakpoint(int breakpointId)
{
    BreakpointModel *model = BreakpointModel::getInstance();
    if (Breakpoint *breakpoint = model ? model->getBreakpoint(breakpointId) : nullptr)
        breakpoint->setEnabled(!breakpoint->isEnabled());
}

void KIVMainGUI::addConfigBreakpoints(SimpleBreakpoint::Type type)
{
    const KIVConfig *config = KIVConfig::getInstance();
    BreakpointModel *model = BreakpointModel::getInstance();
    if (!config || !model)
        return;
    for (const QString &text : config->getBreakpoints(type)) {
        // A text the command line checked may still name no location now.
        if (Breakpoint *breakpoint = Breakpoint::create(text, type, nullptr))
            model->addValidBreakpoint(breakpoint);
    }
}
