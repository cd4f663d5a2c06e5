// The menus both tools share: Edit, View, Window and Help, the frame of the
// File menu, and the actions behind their entries.
#include "common/mainwindow/maingui.h"

#include "common/config/kivconfig.h"
#include "common/editor/codeeditor.h"
#include "common/editor/editormanager.h"
#include "common/editor/findinfilesdialog.h"
#include "common/editor/gotoline.h"
#include "common/mainwindow/featuredockwidget.h"
#include "common/mainwindow/mainwindow.h"
#include "common/mainwindow/toggleaction.h"
#include "common/projectfiles/filetypes.h"
#include "common/startup/branding.h"
#include "common/utils/singleton.h"
#include "common/utils/suiteenv.h"
#include "common/vcs/ui/manager.h"
#include "platform/texteditor/findsystem.h"

#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QShortcut>
#include <QStatusBar>
#include <QThread>

#include <utility>

namespace {

// An empty key sequence gives an entry without a shortcut, which is how About does without a key
// where aboutKey returns none. The menu owns the action.
QAction *addEntry(QMenu *menu, const QString &text, const QKeySequence &keys)
{
    QAction *action = menu->addAction(text);
    if (!keys.isEmpty())
        action->setShortcut(keys);
    return action;
}

// About's key. Find Next's standard key is F3 on Linux: two actions on one
// key make it ambiguous and neither fires, so the standard key keeps its
// action and About does without one wherever F3 is taken.
QKeySequence aboutKey()
{
    const QKeySequence f3(Qt::Key_F3);
    // All the platform's bindings are searched, not just the first, so F3 also counts as taken
    // where it is a secondary key.
    return QKeySequence::keyBindings(QKeySequence::FindNext).contains(f3) ? QKeySequence() : f3;
}

} // namespace

// The menu bar shows the menus in the order of these calls. What they draw on, such as the editor
// manager and the I/O dock, has to be set before: an entry whose source is still null is left out
// and not added later.
void MainGUI::initMenuBar()
{
    initFileMenu(KIVConfig::getInstance());
    initEditMenu();
    initViewMenu(KIVConfig::getInstance());
    mFakeVimShortcut = new QShortcut(QKeySequence(QStringLiteral(":")), &mWindow);
    mFakeVimShortcut->setContext(Qt::WindowShortcut);
    // Starts disabled, because an enabled window shortcut would swallow each colon typed into a
    // text field.
    mFakeVimShortcut->setEnabled(false);
    connect(mFakeVimShortcut, &QShortcut::activated, this, &MainGUI::fakeVimCommand);
    initWindowMenu(KIVConfig::getInstance());
    initHelpMenu();
}

void MainGUI::initFileMenu(KIVConfig *)
{
    // The menu itself is made elsewhere and only titled and hung into the bar here. Without it the
    // bar has no File menu.
    if (!mFileMenu)
        return;
    mFileMenu->setTitle(tr("&File"));
    mFileMenuAction = mWindow.menuBar()->addMenu(mFileMenu);
}

// Builds the Edit menu from the editor manager's actions and the window's own. Without an editor
// manager the own entries are still there.
void MainGUI::initEditMenu()
{
    mEditMenu = new QMenu(tr("&Edit"), &mWindow);
    EditorManager *editors = mEditorManager;
    if (editors) {
        mEditMenu->addActions(editors->undoRedoActions());
        mEditMenu->addSeparator();
        mEditMenu->addActions(editors->clipboardActions());
        mEditMenu->addSeparator();
        mEditMenu->addActions(editors->selectActions());
        mEditMenu->addSeparator();
    }
    // The key goes through tr() so that a translation can change it; the second text only tells
    // the translator what the key is for.
    mGotoLineAction = addEntry(mEditMenu, tr("Go to &Line..."),
                               QKeySequence(tr("Ctrl+L", "Go to Line")));
    connect(mGotoLineAction, &QAction::triggered, this, &MainGUI::menuGoto);
    mJumpToIdentifierAction = addEntry(mEditMenu, tr("Jump to identifier under cursor"),
                                       QKeySequence(Qt::Key_F2));
    connect(mJumpToIdentifierAction, &QAction::triggered, this,
            &MainGUI::jumpToIdentifierUnderCursor);
    mSwitchHeaderSourceAction = addEntry(mEditMenu, tr("&Switch Header/Source"),
                                         QKeySequence(tr("F4")));
    connect(mSwitchHeaderSourceAction, &QAction::triggered, this, &MainGUI::openPairedFile);
    if (editors)
        mEditMenu->addActions(editors->navigationActions());
    mEditMenu->addSeparator();
    mFindAction = addEntry(mEditMenu, tr("&Find..."), QKeySequence::Find);
    connect(mFindAction, &QAction::triggered, this, &MainGUI::menuFind);
    mFindNextAction = addEntry(mEditMenu, tr("Find Next"), QKeySequence::FindNext);
    connect(mFindNextAction, &QAction::triggered, this, &MainGUI::menuFindNext);
    mFindPreviousAction = addEntry(mEditMenu, tr("Find Previous"), QKeySequence::FindPrevious);
    connect(mFindPreviousAction, &QAction::triggered, this, &MainGUI::menuFindPrevious);
    mFindInFilesAction = addEntry(mEditMenu, tr("Find &In Files..."),
                                  QKeySequence(tr("Ctrl+Shift+F", "Search|Find in Files")));
    connect(mFindInFilesAction, &QAction::triggered, this, &MainGUI::menuFindInFiles);
    mEditMenuAction = mWindow.menuBar()->addMenu(mEditMenu);

    // Connected for later changes and then called once by hand, so that the entries start in the
    // right state before a document has been opened. The call has to follow the creation of the
    // actions, since it skips those still null.
    connect(this, &MainGUI::docsChanged, this, &MainGUI::updateSearchActionsAndMenu);
    updateSearchActionsAndMenu();
}

void MainGUI::initViewMenu(KIVConfig *)
{
    mViewMenu = new QMenu(tr("&View"), &mWindow);
    if (EditorManager *editors = mEditorManager) {
        const QList<QList<QAction *>> groups
            = {editors->foldActions(), editors->zoomActions(), editors->whitespaceActions(),
               editors->splitActions()};
        for (const QList<QAction *> &group : groups) {
            // The separator goes before a group, never after it, so the menu neither opens nor
            // ends with one because of the loop.
            if (!mViewMenu->isEmpty())
                mViewMenu->addSeparator();
            mViewMenu->addActions(group);
        }
    }
    if (mVersionControlManager) {
        const QList<QAction *> versionControl = mVersionControlManager->viewActions();
        // A separator is wanted only if there is something on both sides of it.
        if (!versionControl.isEmpty() && !mViewMenu->isEmpty())
            mViewMenu->addSeparator();
        mViewMenu->addActions(versionControl);
    }
    mViewMenuAction = mWindow.menuBar()->addMenu(mViewMenu);
    viewMenuAboutToShow();
    connect(this, &MainGUI::docsChanged, this, &MainGUI::actionsWhenDocsChanged);
    connect(mViewMenu, &QMenu::aboutToShow, this, &MainGUI::viewMenuAboutToShow);
}

void MainGUI::initWindowMenu(KIVConfig *)
{
    mWindowMenu = new QMenu(tr("&Window"), &mWindow);
    // The state at the start only: windowMenuAboutToShow works it out again each time the menu
    // opens.
    const bool enabled = !isWelcomePageShowing();
    mDefaultLayoutAction = mWindowMenu->addAction(tr("Default Layout"));
    mDefaultLayoutAction->setEnabled(enabled);
    connect(mDefaultLayoutAction, &QAction::triggered, this, &MainGUI::resetWindowLayout);
    mWindowMenu->addSeparator();
    mTakeScreenshotAction = mWindowMenu->addAction(tr("&Take Screenshot"));
    connect(mTakeScreenshotAction, &QAction::triggered, this, &MainGUI::takeUserScreenshot);
    mWindowMenu->addSeparator();
    // Without the dock the toggle is never made, which is why windowMenuAboutToShow tests it for
    // null.
    if (mIODock) {
        mIOToggleAction = new ToggleAction(this, mIODock, tr("&Input/Output"), enabled);
        mWindowMenu->addAction(mIOToggleAction);
    }
    mWindowMenuAction = mWindow.menuBar()->addMenu(mWindowMenu);
    connect(mWindowMenu, &QMenu::aboutToShow, this, &MainGUI::windowMenuAboutToShow);
}

void MainGUI::initHelpMenu()
{
    mHelpMenu = new QMenu(tr("&Help"), &mWindow);
    QAction *guide = addEntry(mHelpMenu, tr("User &Guide"), QKeySequence(Qt::Key_F1));
    connect(guide, &QAction::triggered, this, &MainGUI::assistantUserGuide);
    mHelpMenu->addSeparator();

    QMenu *logging = mHelpMenu->addMenu(QStringLiteral("&Logging"));
    // In an exclusive group, checking one entry unchecks the others. setLogType relies on this and
    // only ever checks the new one.
    auto *modes = new QActionGroup(logging);
    modes->setExclusive(true);
    // Capturing by reference is fine here because the lambda is used only within this function;
    // the connections it makes hold the slot itself, not the lambda.
    const auto addMode = [&](const QString &text, void (MainGUI::*slot)()) {
        QAction *action = logging->addAction(text);
        action->setCheckable(true);
        modes->addAction(action);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    mLogNoneAction = addMode(tr("&None"), &MainGUI::disableLogging);
    mLogAutomaticAction = addMode(tr("&Automatic"), &MainGUI::enableAutoLogging);
    mLogStandardAction = addMode(tr("&Standard"), &MainGUI::enableStandardLogging);
    mLogDebugAction = addMode(tr("&Debug"), &MainGUI::enableDebugLogging);
    // Indexed by the log type, so the order has to follow the values of LogType. setLogType has
    // the same table: a new type needs an entry in both.
    QAction *const entries[]
        = {mLogNoneAction, mLogAutomaticAction, mLogStandardAction, mLogDebugAction};
    // Checking an action from code emits toggled but not triggered, so marking the initial type
    // does not run its slot and no message box comes up.
    entries[mLogType]->setChecked(true);

    // For trying out the watchdog: the entry exists only if the flag was set when the menu was
    // built.
    if (suiteEnvFlag("TEST_EVENT_LOOP_WATCHDOG")) {
        QAction *hang = mHelpMenu->addAction(QStringLiteral("Force Hang"));
        connect(hang, &QAction::triggered, this, &MainGUI::forceHang);
    }
    mHelpMenu->addSeparator();
    QAction *about = addEntry(mHelpMenu, tr("&About"), aboutKey());
    connect(about, &QAction::triggered, this, &MainGUI::helpMenuAbout);
    mHelpMenuAction = mWindow.menuBar()->addMenu(mHelpMenu);
}

// Brings the search entries in line with the active editor and the session. It is connected to
// docsChanged and sets each state from scratch, so it can be called at any time.
void MainGUI::updateSearchActionsAndMenu()
{
    CodeEditor *editor = getActiveCodeEditor();
    const bool hasEditor = editor != nullptr;
    for (QAction *action : {mGotoLineAction, mFindAction, mFindNextAction, mFindPreviousAction,
                            mJumpToIdentifierAction}) {
        if (action)
            action->setEnabled(hasEditor);
    }
    // Searching in files needs a session but no open editor.
    if (mFindInFilesAction)
        mFindInFilesAction->setEnabled(mSessionStarted);
    if (mSwitchHeaderSourceAction) {
        const QString paired = editor ? editor->getPairedFile() : QString();
        // Takes an editor, a session and a known counterpart. The icon depends on the counterpart
        // alone, so it can show on a disabled entry, and it is cleared once there is no
        // counterpart.
        mSwitchHeaderSourceAction->setEnabled(hasEditor && mSessionStarted && !paired.isEmpty());
        mSwitchHeaderSourceAction->setIcon(
            paired.isEmpty() ? QIcon()
                             : QIcon(Singleton<FileTypes>::instance()->getIcon(paired, false)));
    }
}

void MainGUI::viewMenuAboutToShow() { }

void MainGUI::toolsMenuAboutToShow() { }

void MainGUI::actionsWhenDocsChanged()
{
    viewMenuAboutToShow();
}

void MainGUI::windowMenuAboutToShow()
{
    const bool enabled = !isWelcomePageShowing();
    if (mDefaultLayoutAction)
        mDefaultLayoutAction->setEnabled(enabled);
    // The dock can be opened or closed by other means than this entry, so the toggle is refreshed
    // just before the user sees it.
    if (mIOToggleAction) {
        mIOToggleAction->setEnabled(enabled);
        mIOToggleAction->update();
    }
}

void MainGUI::menuGoto()
{
    if (GotoLine *dialog = gotoLineDialog())
        dialog->showAndRaise(0);
}

void MainGUI::jumpToIdentifierUnderCursor()
{
    if (CodeEditor *editor = getActiveCodeEditor())
        editor->jumpToIdentifierUnderCursor();
}

void MainGUI::openPairedFile()
{
    if (CodeEditor *editor = getActiveCodeEditor())
        editor->openPairedFile();
}

QString MainGUI::menuFindSearchStringForWidget(const QWidget *) const
{
    return QString();
}

// Opens the find bar, filled with a text offered by the focused widget or one of its parents, if
// there is any.
void MainGUI::menuFind()
{
    QString text;
    bool inEditor = false;
    // Walks outwards from the focus and stops before the top-level window, which has no parent and
    // is not asked. A later offer replaces an earlier one, so the outermost wins; the walk ends at
    // a code editor, and what was offered inside it is kept.
    for (QWidget *widget = QApplication::focusWidget(); widget && widget->parentWidget();
         widget = widget->parentWidget()) {
        if (widget->inherits("CodeEditor")) {
            inEditor = true;
            break;
        }
        const QString offered = menuFindSearchStringForWidget(widget);
        if (!offered.isEmpty())
            text = offered;
    }
    // With the focus outside an editor, the active one gets it first, so that it has the focus
    // when the find bar opens.
    if (!inEditor) {
        if (CodeEditor *editor = getActiveCodeEditor())
            editor->grabFocus();
    }
    TextEditor::FindSystem::instance()->openFindToolBar(text);
}

void MainGUI::menuFindNext()
{
    TextEditor::FindSystem::instance()->findNext();
}

void MainGUI::menuFindPrevious()
{
    TextEditor::FindSystem::instance()->findPrevious();
}

void MainGUI::menuFindInFiles()
{
    // The call is made for its effect as well: the lines below use mFindInFilesDialog and count on
    // it being set once the result is not null.
    if (!findInFilesDialog())
        return;
    // A dialog that is already open keeps what the user has entered; only one brought up anew is
    // reset.
    if (!mFindInFilesDialog->isVisible())
        mFindInFilesDialog->reset();
    // Found by type, not by name: the first combo box among the dialog's children is taken as the
    // search field. A second one in the dialog could change which is filled in.
    auto *field = mFindInFilesDialog->findChild<QComboBox *>();
    if (CodeEditor *editor = getActiveCodeEditor()) {
        const QString text = editor->currentSelectionOrIdentifier();
        // With nothing under the cursor the field keeps its text.
        if (field && !text.isEmpty())
            field->setEditText(text);
    }
    mFindInFilesDialog->show();
    mFindInFilesDialog->raise();
    if (field) {
        field->setFocus();
        // Selected as a whole, so that typing replaces the suggestion. A combo box that is not
        // editable has no line edit.
        if (QLineEdit *line = field->lineEdit())
            line->selectAll();
    }
}

void MainGUI::helpMenuAbout()
{
    // Left to the event loop: the box deletes itself when closed.
    auto *box = new QMessageBox(QMessageBox::NoIcon,
                                tr("About %1").arg(QLatin1String(Branding::SuiteName)),
                                getAboutText(false, mVSystem2), QMessageBox::Ok, &mWindow);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName(QStringLiteral("AboutBox"));
    box->open();
}

// Switches the type, moves the check mark and tells the user. Picking the entry that is already
// checked still triggers its slot; the early return keeps that from showing another box.
void MainGUI::setLogType(LogType type)
{
    if (type == mLogType)
        return;
    mLogType = type;
    QAction *const entries[]
        = {mLogNoneAction, mLogAutomaticAction, mLogStandardAction, mLogDebugAction};
    // Tested for null because the type can be set before the Help menu has been built;
    // initHelpMenu then checks the right entry from mLogType.
    if (QAction *entry = entries[type])
        entry->setChecked(true);
    QString message;
    switch (type) {
    case LogNone:
        message = tr("Logging disabled.");
        break;
    case LogAutomatic:
        message = QStringLiteral("Logging enabled.");
        break;
    case LogStandard:
        message = QStringLiteral("Standard logging enabled.");
        break;
    case LogDebug:
        message = QStringLiteral("Debug logging enabled.");
        break;
    }
    // Both places are filled in one pass, so a percent sign in the directory's name is left as it
    // is. With logging off there is no directory to name.
    if (type != LogNone)
        message = tr("%1\n\nLog files will be saved to:\n\n%2").arg(message, mLogsDirectory);
    // Only told: the box blocks nothing and goes when closed.
    auto *box = new QMessageBox(QMessageBox::Information, tr("Logging"), message, QMessageBox::Ok,
                                &mWindow);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->show();
}

void MainGUI::disableLogging()
{
    setLogType(LogNone);
}

void MainGUI::enableAutoLogging()
{
    setLogType(LogAutomatic);
}

void MainGUI::enableStandardLogging()
{
    setLogType(LogStandard);
}

void MainGUI::enableDebugLogging()
{
    setLogType(LogDebug);
}

void MainGUI::forceHang()
{
    // Blocks on purpose: it exists to try out the event-loop watchdog.
    for (int second = 0; second < 30; ++second)
        QThread::sleep(1);
}

void MainGUI::fakeVimCommand()
{
    KIVConfig::getInstance();
}

namespace {

MainGUI::UserScreenshotTaker &userScreenshotTaker()
{
    // Made on the first call, so a taker can be registered even during static initialization,
    // whatever the order of the source files. There is one for the whole program, not one per
    // window.
    static MainGUI::UserScreenshotTaker sTaker;
    return sTaker;
}

} // namespace

void MainGUI::setUserScreenshotTaker(UserScreenshotTaker taker)
{
    // Replaces the taker set before; an empty one turns the menu entry into a no-op.
    userScreenshotTaker() = std::move(taker);
}

void MainGUI::takeUserScreenshot()
{
    // With no taker registered the entry does nothing.
    if (const UserScreenshotTaker &take = userScreenshotTaker())
        take(&mWindow, this);
}

// The new instance gets no arguments, so nothing of this one's command line carries over.
void MainGUI::spawnNewAppInstance()
{
    // The program's own executable (the running one, not argv[0]); a
    // failure to start it is not reported.
    startDetachedProgram(QCoreApplication::applicationFilePath(), QStringList());
}

// The program runs on its own and outlives this one. True means only that it was started, not that
// it went on to succeed.
bool MainGUI::startDetachedProgram(const QString &program, const QStringList &arguments)
{
    return QProcess::startDetached(program, arguments);
}
