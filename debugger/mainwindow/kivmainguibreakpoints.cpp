// The breakpoint commands of the debugger's controller: what its source
// editors and menus ask for.
#include "kivmaingui.h"

#include "common/config/kivconfig.h"
#include "common/editor/kivcodeeditor.h"
#include "common/mainwindow/featuredockwidget.h"
#include "common/mainwindow/mainwindow.h"
#include "common/run/ranktext.h"
#include "debugger/breakpoints/breakpoint.h"
#include "debugger/breakpoints/breakpointmodel.h"
#include "debugger/breakpoints/ui/addbreakpointdialog.h"
#include "debugger/breakpoints/ui/kivbreakpointview.h"
#include "debugger/control/pausequery.h"
#include "debugger/control/processsync.h"
#include "debugger/mainwindow/stackargslistview.h"
#include "common/editor/codeviewcontainerproxy.h"
#include "common/editor/editormanager.h"
#include "common/projectfiles/projectfilesindex.h"
#include "common/vcs/ui/kivversioncontrolmanager.h"
#include "debugger/responses/positionresponse.h"
#include "debugger/responses/stackresponse.h"
#include "debugger/session/morphable.h"
#include "debugger/session/vprocess.h"
#include "debugger/session/vprocessgroup.h"

#include <QAction>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>

// Turns requests from source editors, breakpoint panes, menus and the configuration into changes
// to a single breakpoint model, whose signals then refresh the editors. initBreakpointModel has to
// run before editors are registered or made, panes are filled or a save is reported, because these
// use mBreakpointModel without checking it. The line, function and dialog commands first have the
// current focus paused and give up when that is refused; deleting, toggling, adding a watchpoint
// directly and loading from the configuration skip that step. The frame commands move the
// debugger's frame and the stack pane's selection together. Panes are built the first time
// something asks for them.
KIVMainGUI *KIVMainGUI::sInstance = nullptr;

namespace {

// The pause symbol of the question's button: two bars.
QIcon pauseIcon()
{
    // The bars cover x 3 to 5 and 8 to 10, which leaves a gap of two pixels, and y 2 to 11 of the
    // 14 rows.
    QPixmap pixmap(14, 14);
    // A new QPixmap has undefined contents, so without this fill the area around the bars could
    // show garbage.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.fillRect(QRect(3, 2, 3, 10), QColor(60, 60, 60));
    painter.fillRect(QRect(8, 2, 3, 10), QColor(60, 60, 60));
    return QIcon(pixmap);
}

// Asks whether the ranks a new breakpoint went to, which are playing, may be
// paused so that it takes effect there.
class PauseQuestion : public BreakpointPauseQuestion
{
public:
    // Keeps a reference to the window, which therefore has to outlive this object; the window
    // serves as the parent of the message box.
    explicit PauseQuestion(MainWindow &window)
        : mWindow(window)
    {
    }
    QString rankText(const CompactSet<int> &ranks) const override
    {
        return CompactNumberList::toRankString(ranks, true, 80, 0, true, nullptr, true);
    }
    // Blocks in a nested event loop until the user answers, so other events are handled while the
    // caller waits. Returns true for the Pause button alone; Ignore, or a box closed in another
    // way, leaves the ranks playing.
    bool askToPause(const QString &title, const QString &text) override
    {
        // Starts with no standard buttons, so that just the two added below appear.
        QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::NoButton, &mWindow,
                        Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
        QPushButton *pause = box.addButton(KIVMainGUI::tr("Pause"), QMessageBox::DestructiveRole);
        pause->setIcon(pauseIcon());
        box.addButton(QMessageBox::Ignore);
        box.exec();
        // A button added by text has no standard code for exec() to return, so the answer is found
        // by comparing the clicked button's pointer.
        return box.clickedButton() == pause;
    }
    void pause(const CompactSet<int> &ranks) override { VProcess::pause(ranks, false); }

private:
    MainWindow &mWindow;
};

// Pauses what the user focuses on; false when the operation must not go on.
bool pauseCurrentFocus(QWidget *parent)
{
    PauseQuery query(parent);
    return query.pauseCurrentFocusAndContinue();
}

} // namespace

void KIVMainGUI::initBreakpointModel()
{
    // A second call must change nothing: another model would leave editors and panes connected to
    // the old one, and numProcsChanged would be connected again.
    if (mBreakpointModel)
        return;
    mBreakpointModel = new BreakpointModel(this);
    m_pauseQuestion = std::make_unique<PauseQuestion>(mainWindow());
    // The model gets a bare pointer while m_pauseQuestion keeps ownership, so whoever replaces the
    // question later has to hand the new one to the model as well.
    mBreakpointModel->setPauseQuestion(m_pauseQuestion.get());
    connect(this, &MainGUI::numProcsChanged, mBreakpointModel, &BreakpointModel::numProcsChanged);
}

void KIVMainGUI::onFileSaved(const QString &fileName)
{
    MainGUI::onFileSaved(fileName);
    mBreakpointModel->onFileSaved(fileName);
}

// Makes an empty dock in the bottom area; fillBreakpointDock supplies its contents separately, so
// a dock can exist before its view does.
FeatureDockWidget *KIVMainGUI::createBreakpointDock(const QString &title,
                                                    const QString &objectName)
{
    FeatureDockWidget *dock = createDock(title, objectName);
    // The dock starts disabled and nothing in this method enables it, so the caller or a later
    // state change has to.
    dock->setEnabled(false);
    mainWindow().addDockWidget(Qt::BottomDockWidgetArea, dock);
    // Shares the area with the input/output dock as a tab where that dock exists; otherwise the
    // new dock stays on its own at the bottom.
    if (QDockWidget *io = ioDock())
        mainWindow().tabifyDockWidget(io, dock);
    return dock;
}

KIVBreakpointView *KIVMainGUI::fillBreakpointDock(FeatureDockWidget *dock,
                                                  SimpleBreakpoint::Type type)
{
    auto *view = new KIVBreakpointView(mBreakpointModel, type, dock);
    setDockContents(dock, view);
    // The view asks through this callback instead of knowing the controller. The lambda captures
    // this, so the controller has to outlive the view's use of it.
    view->setPauseQuestion([this](const QString &questionTitle, const QString &text) {
        return stopProcessesRequired(questionTitle, text);
    });
    // Passes a way to fetch the index rather than the index itself, so the view gets whichever one
    // is current at the time it asks.
    view->setFileIndexSource([this] { return getFileIndex(); });
    connect(view, &KIVBreakpointView::showAddBreakpointDialog, this,
            &KIVMainGUI::showAddBreakpointDialog);
    // editBreakpoint is overloaded for an id and for a menu action's bool, so the int version has
    // to be named for the connection to compile.
    connect(view, &KIVBreakpointView::editBreakpoint, this,
            qOverload<int>(&KIVMainGUI::editBreakpoint));
    connect(view, &KIVBreakpointView::addWatchpoint, this, &KIVMainGUI::addWatchpoint);
    // The watchpoints view shows watchpoints of every process: it neither
    // jumps to source nor follows the focus.
    if (type != SimpleBreakpoint::WATCHPOINT) {
        connect(view, &KIVBreakpointView::jumpTo, this,
                qOverload<const QString &, int>(&MainGUI::jumpTo));
        connect(this, &MainGUI::processChanged, view, qOverload<>(&KIVBreakpointView::filter));
        connect(this, &MainGUI::threadChanged, view, qOverload<>(&KIVBreakpointView::filter));
    }
    return view;
}

// Returns the pane for a type, building it if needed. The build methods are called on each
// request, also when the pane exists, so they have to tolerate repeated calls. A type without a
// pane gives null, which callers must check.
KIVBreakpointView *KIVMainGUI::breakpointView(SimpleBreakpoint::Type type) const
{
    switch (type) {
    case SimpleBreakpoint::BREAKPOINT:
        // Built here when nobody showed its dock yet.
        const_cast<KIVMainGUI *>(this)->buildBreakpointsView();
        return mBreakpointView;
    case SimpleBreakpoint::WATCHPOINT:
        // Built here when nobody showed its dock yet.
        const_cast<KIVMainGUI *>(this)->buildWatchpointsView();
        return mWatchpointView;
    case SimpleBreakpoint::TRACEPOINT:
        // Built here when nobody showed its dock yet.
        const_cast<KIVMainGUI *>(this)->buildTracepointsView();
        return m_tracepointView;
    default:
        return nullptr;
    }
}

KIVCodeEditor *KIVMainGUI::getActiveKIVEditor() const
{
    return qobject_cast<KIVCodeEditor *>(getActiveCodeEditor());
}

// Connects an editor's requests to the commands here and the model's changes back to the editor.
// Editors of other kinds get the base class's registration and nothing more. Registering the same
// editor twice would double these connections, and a single toggle request would then switch the
// breakpoint and switch it back.
void KIVMainGUI::registerEditor(CodeEditor *editor)
{
    MainGUI::registerEditor(editor);
    auto *kivEditor = qobject_cast<KIVCodeEditor *>(editor);
    if (!kivEditor)
        return;
    connect(this, &MainGUI::refreshDocs, kivEditor, &KIVCodeEditor::refresh);
    connect(kivEditor, &CodeEditor::selectedLineChanged, this, &EditorHost::setVariablesOnLine);
    connect(kivEditor, &KIVCodeEditor::requestBreakpoint, this,
            qOverload<int, QString>(&KIVMainGUI::breakAtLine));
    connect(kivEditor, &KIVCodeEditor::requestTracepoint, this,
            qOverload<int, QString, const QStringList &>(&KIVMainGUI::tracepointAtLine));
    connect(kivEditor, &KIVCodeEditor::editBreakpoint, this,
            qOverload<int>(&KIVMainGUI::editBreakpoint));
    connect(kivEditor, &KIVCodeEditor::deleteBreakpoint, this, &KIVMainGUI::deleteBreakpoint);
    connect(kivEditor, &KIVCodeEditor::toggleBreakpoint, this, &KIVMainGUI::toggleBreakpoint);
    connect(kivEditor, &KIVCodeEditor::runToLine, this,
            qOverload<int, const QString &>(&KIVMainGUI::runToLine));
    connect(kivEditor, &KIVCodeEditor::sendToCPC, this, &KIVMainGUI::sendExpressionToCPC);
    connect(kivEditor, &KIVCodeEditor::sendToCTC, this, &KIVMainGUI::sendExpressionToCTC);
    connect(kivEditor, &KIVCodeEditor::addToEvaluate, this, &KIVMainGUI::addToEvaluate);
    // A lambda is needed because the signal carries just the expression: the default watchpoint
    // type applies in a direct call, not through a pointer to the method.
    connect(kivEditor, &KIVCodeEditor::addToWatches, this,
            [this](const QString &expression) { addWatchpoint(expression); });
    connect(kivEditor, &KIVCodeEditor::viewInMDA, this,
            qOverload<const QString &>(&KIVMainGUI::openMDArrayViewer));
    connect(kivEditor, &KIVCodeEditor::breakAtFunction, this, &KIVMainGUI::breakAtFunction);
    // Adding, removing and changing all lead to the same editor slot, so the editor handles the
    // three alike.
    connect(mBreakpointModel, &BreakpointModel::breakpointAdded, kivEditor,
            &KIVCodeEditor::breakpointChanged);
    connect(mBreakpointModel, &BreakpointModel::breakpointRemoved, kivEditor,
            &KIVCodeEditor::breakpointChanged);
    connect(mBreakpointModel, &BreakpointModel::breakpointChanged, kivEditor,
            &KIVCodeEditor::breakpointChanged);
}

void KIVMainGUI::newFile(const QString &debugPath, const QString &localPath, bool isSource)
{
    EditorManager *editors = getEditorManager();
    // Without a debug path there is no name under which the debugger knows the file, so no editor
    // is made. The local path is not checked.
    if (debugPath.isEmpty() || !editors)
        return;
    ProjectFilesIndex *index = getFileIndex();
    const QString paired = index ? index->findPairedFile(debugPath) : QString();
    auto *versionControl = qobject_cast<KIVVersionControlManager *>(getVersionControlManager());
    // The entry is made on first use: editors and the version-control
    // manager share it.
    QVector<QStringList> &variables = mFileVariablesCache[localPath];
    auto *editor = new KIVCodeEditor(this, mBreakpointModel, debugPath, localPath, isSource,
                                     paired, editors->codeViewer1(),
                                     editors->savedSinceSessionStart(localPath), versionControl,
                                     variables, mSourceFileChecker, true);
    editors->addEditor(editor);
}

// Prepares a line command. An empty file is replaced in the caller's variable by the active
// editor's debug path, which is why the callers take their file by value. With no active editor to
// supply it, the command ends before any pause is asked for.
bool KIVMainGUI::readyToBreakAt(QString &file)
{
    if (file.isEmpty()) {
        CodeEditor *editor = getActiveCodeEditor();
        if (!editor)
            return false;
        file = editor->getDebugPath();
    }
    // The group is tested first, so the user is not asked to pause anything when there is no
    // current group.
    return VProcessGroup::getCurrent() && pauseCurrentFocus(&mainWindow());
}

void KIVMainGUI::breakAtLine(int line, QString file)
{
    if (!readyToBreakAt(file))
        return;
    if (BreakpointModel *model = BreakpointModel::getInstance())
        model->addValidBreakpoint(
                Breakpoint::createBreakpoint(file, line, QString(), LanguageAuto, false, true));
}

void KIVMainGUI::breakAtLine(int line)
{
    breakAtLine(line, QString());
}

void KIVMainGUI::tracepointAtLine(int line, const QString &file)
{
    tracepointAtLine(line, file, QStringList());
}

void KIVMainGUI::tracepointAtLine(int line)
{
    tracepointAtLine(line, QString(), QStringList());
}

void KIVMainGUI::runToLine(int line, const QString &file)
{
    auto *sync = new ProcessSync(&mainWindow(), file, line);
    // Both connections are made before start(), so a request or a session end that occurs while it
    // runs still gets through.
    connect(sync, &ProcessSync::launchAssistant, this, &MainGUI::launchAssistant);
    // A session that ends meanwhile takes the temporary breakpoint along.
    connect(this, &MainGUI::sessionTerminating, sync, &ProcessSync::cancel);
    sync->start();
}

void KIVMainGUI::upFrame()
{
    // The frames are those of the stack pane, built here when not yet shown.
    StackArgsListView *stack = mSessionStarted ? getStackView() : nullptr;
    // Without a session the pane is not even requested, so pressing the command early does not
    // build it. An empty stack has no frame to move to.
    if (!stack || stack->itemCount() == 0)
        return;
    const int frame = stack->getSelectedFrameNumber() + 1;
    // Frames are numbered from 0, so with five items and frame 4 selected the next would be 5, and
    // the command stops. With nothing selected, a number of -1 would lead to frame 0.
    if (frame >= stack->itemCount())
        return;
    // Changes the debugger's frame and then the pane's selection; the next step starts from the
    // selected number, so leaving out the second call would make repeated commands stick at the
    // same frame.
    changeFrame(frame);
    stack->setCurrentItemByIndex(frame);
}

void KIVMainGUI::downFrame()
{
    StackArgsListView *stack = mSessionStarted ? getStackView() : nullptr;
    if (!stack || stack->itemCount() == 0)
        return;
    const int frame = stack->getSelectedFrameNumber();
    // Frame 0 is the innermost one, so there is nothing below it; a negative number, with nothing
    // selected, ends here too.
    if (frame <= 0)
        return;
    changeFrame(frame - 1);
    stack->setCurrentItemByIndex(frame - 1);
}

void KIVMainGUI::bottomFrame()
{
    StackArgsListView *stack = mSessionStarted ? getStackView() : nullptr;
    if (!stack || stack->itemCount() == 0)
        return;
    changeFrame(0);
    stack->setCurrentItemByIndex(0);
}

// Works like breakAtLine but also hands over the variables to record; the shorter overloads pass
// an empty list.
void KIVMainGUI::tracepointAtLine(int line, QString file, const QStringList &variables)
{
    if (!readyToBreakAt(file))
        return;
    if (BreakpointModel *model = BreakpointModel::getInstance())
        model->addValidBreakpoint(
                Breakpoint::createTracepoint(file, line, QString(), variables, true));
}

void KIVMainGUI::breakAtFunction(const QString &function, int line, const QString &file)
{
    // Does not go through readyToBreakAt: a function or address can identify the place, so an
    // empty file is passed on as it is and not replaced by the active editor's.
    if (!pauseCurrentFocus(&mainWindow()))
        return;
    // "*0x..." makes an address breakpoint.
    if (BreakpointModel *model = BreakpointModel::getInstance())
        model->addValidBreakpoint(
                Breakpoint::createBreakpoint(file, line, function, LanguageAuto, false, true));
}

// Takes an id rather than a pointer, so a request for a breakpoint that has already gone finds
// nothing and is ignored.
void KIVMainGUI::deleteBreakpoint(int breakpointId)
{
    BreakpointModel *model = BreakpointModel::getInstance();
    if (Breakpoint *breakpoint = model ? model->getBreakpoint(breakpointId) : nullptr)
        model->removeBreakpoint(breakpoint, true, true);
}

void KIVMainGUI::toggleBreakpoint(int breakpointId)
{
    BreakpointModel *model = BreakpointModel::getInstance();
    // Flips the enabled state in place; the breakpoint stays in the model and keeps its id.
    if (Breakpoint *breakpoint = model ? model->getBreakpoint(breakpointId) : nullptr)
        breakpoint->setEnabled(!breakpoint->isEnabled());
}

// Adds the configured breakpoints of one type, in the order of the configuration's list. A text
// that yields no breakpoint is skipped and the rest are still added.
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

namespace {

// The function of the frame the user looks at: the scope of a new
// watchpoint's expression. Empty without a current stack.
QString currentFrameFunction()
{
    const VProcess *process = VProcess::getCurrent();
    const StackResponse *stack = process ? process->getCurrentStack() : nullptr;
    const int frame = process ? process->getCurrentFrame() : -1;
    // The frame number and the stack are fetched separately, so the number is checked against this
    // stack: with three frames, 0 to 2 are accepted and 3 gives an empty scope.
    if (!stack || frame < 0 || frame >= stack->frameCount())
        return QString();
    const PositionResponse *position = stack->frameAt(frame);
    return position ? position->function : QString();
}

} // namespace

void KIVMainGUI::editBreakpoint(int breakpointId)
{
    if (!pauseCurrentFocus(&mainWindow()))
        return;
    // Looked up after the pause, since asking the user can let other events run and the breakpoint
    // may be removed meanwhile.
    Breakpoint *breakpoint = mBreakpointModel->getBreakpoint(breakpointId);
    if (!breakpoint)
        return;
    auto *dialog = new AddBreakpointDialog(breakpoint->getType(), getFileIndex(), &mainWindow());
    connect(dialog, &AddBreakpointDialog::launchAssistant, this, &MainGUI::launchAssistant);
    if (breakpoint->getType() == SimpleBreakpoint::WATCHPOINT)
        dialog->setCurrentScope(currentFrameFunction());
    dialog->loadBreakpointInfo(breakpoint);
    // Accepting may change the existing breakpoint here, whereas the dialog for adding connects to
    // createBreakpoint.
    connect(dialog, &QDialog::accepted, dialog, &AddBreakpointDialog::createOrModifyBreakpoint);
    // The main window is the dialog's parent, so without this attribute each closed dialog would
    // stay in memory until that window is destroyed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    showRaiseAndActivateDialog(dialog);
}

// Serves menu actions, whose signal carries a checked state that is not used. The breakpoint id
// comes from the action's data, so whoever makes the action has to store it there. A call not made
// by a QAction's signal does nothing.
void KIVMainGUI::editBreakpoint(bool)
{
    if (auto *action = qobject_cast<QAction *>(sender()))
        editBreakpoint(action->data().toInt());
}

// Opens an empty dialog for a new breakpoint, filled in as far as the context allows: the frame's
// function for a watchpoint, the active source editor's position for other types. Without such an
// editor the position is left for the user to enter.
void KIVMainGUI::showAddBreakpointDialog(SimpleBreakpoint::Type type)
{
    if (!pauseCurrentFocus(&mainWindow()))
        return;
    auto *dialog = new AddBreakpointDialog(type, getFileIndex(), &mainWindow());
    connect(dialog, &AddBreakpointDialog::launchAssistant, this, &MainGUI::launchAssistant);
    if (type == SimpleBreakpoint::WATCHPOINT) {
        dialog->setCurrentScope(currentFrameFunction());
    } else if (auto *editor = getActiveKIVEditor(); editor && editor->isSource()) {
        const int line = editor->currentLine();
        // Uses the local path, unlike the line commands, which use the debug path. Lines count
        // from 1, so a current line of 0 or less becomes 1.
        dialog->setFileAndLine(editor->getLocalPath(), line > 0 ? line : 1);
        if (type == SimpleBreakpoint::TRACEPOINT)
            dialog->setVariables(editor->getVariablesOnCurrentLines(true));
    }
    connect(dialog, &QDialog::accepted, dialog, &AddBreakpointDialog::createBreakpoint);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    showRaiseAndActivateDialog(dialog);
}

void KIVMainGUI::showAddWatchpointDialog()
{
    showAddBreakpointDialog(SimpleBreakpoint::WATCHPOINT);
}

void KIVMainGUI::showAddTracepointDialog()
{
    showAddBreakpointDialog(SimpleBreakpoint::TRACEPOINT);
}

// Builds the scope text from the focus mode, adds the watchpoint and brings it into view. For rank
// 3 the text is "Process 3", or "Thread 3.1" when threads have the focus and the thread's display
// id is 1.
void KIVMainGUI::addWatchpoint(const QString &expression, SimpleBreakpoint::WatchpointType type)
{
    QString scope;
    // Group focus uses the group's name. Without a current group the scope stays empty and the
    // watchpoint is still requested, whereas the other modes give up when there is no current
    // rank.
    if (Morphable::getFocusMode() == FocusGroup) {
        if (const VProcessGroup *group = VProcessGroup::getCurrent())
            scope = group->getName();
    } else {
        const int rank = VProcess::getCurrentRank();
        if (rank < 0)
            return;
        scope = QStringLiteral("Process %1").arg(rank);
        // The process text is set first and replaced here, so it remains as the fallback if the
        // current process cannot be found.
        if (Morphable::getFocusMode() == FocusThread) {
            if (const VProcess *process = VProcess::getCurrent())
                scope = QStringLiteral("Thread %1.%2")
                                .arg(rank)
                                .arg(process->getCurrentThreadDisplayId().value());
        }
    }
    // The result can be a watchpoint that the model already had, so the pane scrolls to that one
    // instead of listing a duplicate.
    Breakpoint *watchpoint =
            mBreakpointModel->addOrFindBreakpoint(Breakpoint::createWatchpoint(
                    type, expression, scope, currentFrameFunction(), LanguageAuto, true));
    // The pane is asked for, and built if need be, only once there is a watchpoint to show.
    if (KIVBreakpointView *view = watchpoint ? breakpointView(SimpleBreakpoint::WATCHPOINT)
                                             : nullptr)
        view->ensureVisible(watchpoint);
}
