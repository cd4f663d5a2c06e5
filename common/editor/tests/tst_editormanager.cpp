/*
 * Drives an EditorManager through its actions, slots and signals and checks what happens to the
 * views, the editors, the files on disk and the settings. For each test, init() builds a fresh
 * stack, controller and manager, while the temporary directory and the configuration last for the
 * whole run. Editors come in either through openEditor(), which hands them to the manager, or
 * through TestGUI when the program code asks for one. Questions are answered by a BoxAnswerer,
 * which has to exist before the action that asks. cleanup() then tears the controller down before
 * the stack.
 */
#include "editortestsupport.h"

#include "common/config/editorconfig.h"
#include "common/config/kivconfig.h"
#include "common/editor/codeeditorbasewidget.h"
#include "common/editor/codeviewcontainer.h"
#include "common/editor/codeviewcontainerproxy.h"
#include "common/editor/editormanager.h"
#include "common/editor/navigationhistory.h"
#include "common/mainwindow/maingui.h"
#include "common/mainwindow/mainwindow.h"

#include <QAction>
#include <QActionGroup>
#include <QClipboard>
#include <QFile>
#include <QSignalSpy>
#include <QSplitter>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// A controller that records what the manager hands it and makes editors
// for the files it is asked to show.
class TestGUI : public MainGUI
{
public:
    // The main window is dereferenced here, so it has to exist by now. It is shared by the
    // controllers of all tests and lives until cleanupTestCase() destroys it.
    TestGUI()
        : MainGUI(*MainWindow::getWindow(), nullptr)
    {
    }
    bool isEditingAllowed() const override { return editing; }
    // The flag changes before the signal goes out, so that a slot which calls isEditingAllowed()
    // already sees the new value.
    void setEditing(bool allowed)
    {
        editing = allowed;
        emit editingAllowed(allowed);
    }
    // Notes the editor and still passes it on, so that the registration of the base class takes
    // place as in the program.
    void registerEditor(CodeEditor *editor) override
    {
        registered << editor;
        MainGUI::registerEditor(editor);
    }
    // Keeps the paths in the order of the calls; openFileJumpsInOrder() compares that list with
    // the files it asked for.
    void displayFile(const QString &debugPath, const QString &localPath, bool isSource) override
    {
        displayed << debugPath;
        MainGUI::displayFile(debugPath, localPath, isSource);
    }

    // Editing is allowed from the start, so a test that wants it forbidden calls
    // setEditing(false), which also announces the change.
    bool editing = true;
    // These pointers serve only for contains() checks. An editor may be gone while its entry is
    // still here, so don't dereference them.
    QList<CodeEditor *> registered;
    QStringList displayed;

protected:
    // Note the order: open() takes the local path first and the debug path second, the reverse of
    // this function's parameters. The result of open() is not looked at, so an editor is returned
    // even for a file that can't be read.
    CodeEditor *createCodeEditor(const QString &debugPath, const QString &localPath,
                                 bool) override
    {
        auto *editor = new TestEditor(this);
        editor->open(localPath, debugPath);
        return editor;
    }
};

// Returns the bytes as they are on disk, with no conversion of line ends. A file that can't be
// opened gives an empty array, the same as an empty file, so a comparison with expected content
// fails in both cases.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot whose name ends in _data
// supplies the rows for the slot named before it, and init() and cleanup() run around each row.
class tst_EditorManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void construction();
    void menuIconsAreCompiledIn();
    void fileActionTexts_data();
    void fileActionTexts();
    void actionsWithoutEditor();
    void actionsWhileEditingIsForbidden();
    void actionsFollowTheEditor();
    void zoomSteps_data();
    void zoomSteps();
    void whitespaceFollowsTheSetting();
    void unsavedChangesQuestion_data();
    void unsavedChangesQuestion();
    void questionListsBothViews();
    void failedSaveStopsTheCaller();
    void saveAllWritesOnlyModifiedEditors();
    void closeAllAsksFirst_data();
    void closeAllAsksFirst();
    void endSessionClosesWithoutAsking();
    void splitLayouts();
    void joinKeepsTheSplitForAPageThatStays_data();
    void joinKeepsTheSplitForAPageThatStays();
    void splitCopiesAndJoinKeepsOnePerPath();
    void addingToAnEmptySplitView();
    void disassemblyIsNotRegistered();
    void savedFilesAreRemembered();
    void openFileJumpsInOrder();
    void navigationHistory();
    void siblingEditorsOfTheActiveView();
    void revertAsksFirst_data();
    void revertAsksFirst();

private:
    TestEditor *openEditor(const QString &name);

    // Shared by all tests, so a name such as "a.c" is written again by each test that opens it.
    QTemporaryDir mDir;
    // One configuration for the whole run. A test that changes a setting has to put it back, or
    // the tests after it start from the changed value.
    std::unique_ptr<KIVConfig> mConfig;
    std::unique_ptr<QStackedWidget> mStack;
    // Declared after the stack, so even without cleanup() it would be destroyed before the stack.
    std::unique_ptr<TestGUI> mGui;
    // Borrowed from mGui; valid between init() and cleanup().
    EditorManager *mManager = nullptr;
};

void tst_EditorManager::initTestCase()
{
    QVERIFY(mDir.isValid());
    // Both settings files are placed in the temporary directory, which keeps the run away from the
    // settings of the user who starts it.
    mConfig = std::make_unique<KIVConfig>(mDir.filePath(QStringLiteral("system")),
                                          mDir.filePath(QStringLiteral("user")));
    QVERIFY(mConfig->getEditorConfig());
    // QSignalSpy can record an argument only if its type is known to the meta-type system; the
    // spies on docsChanged() read editors back from it.
    qRegisterMetaType<CodeEditor *>();
}

void tst_EditorManager::cleanupTestCase()
{
    closeMessageBoxes();
    // The window is destroyed while the configuration still exists; the configuration goes last.
    MainWindow::destroyWindow();
    mConfig.reset();
}

void tst_EditorManager::init()
{
    mStack = std::make_unique<QStackedWidget>();
    // A fixed size gives the two views room when a test splits them.
    mStack->resize(800, 600);
    mGui = std::make_unique<TestGUI>();
    // The code view is set up in the stack first; the manager the tests work with is taken from
    // the controller afterwards.
    mGui->initCodeView(mStack.get());
    mManager = mGui->getEditorManager();
    // The clipboard is global, so text from an earlier test or from the desktop would enable
    // Paste, which actionsFollowTheEditor() expects to be disabled.
    QApplication::clipboard()->clear();
}

void tst_EditorManager::cleanup()
{
    // Some tests leave a "Save Failed" box open; it must not be found by a later test that looks
    // through the top-level windows.
    closeMessageBoxes();
    // The manager goes first: the views it follows go with the stack.
    mGui.reset();
    mStack.reset();
    mManager = nullptr;
    // Objects released with deleteLater() are destroyed here and not in an event loop of the next
    // test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Writes a two-line file and adds an editor for it to the manager, which puts it into the active
// view. The debug path differs from the local one on purpose: "a.c" lies in the temporary
// directory but has the debug path "/src/a.c", so a test can tell which of the two was used. The
// returned pointer is good as long as the page stays open.
TestEditor *tst_EditorManager::openEditor(const QString &name)
{
    auto *editor = new TestEditor(mGui.get());
    editor->open(writeTestFile(mDir, name, "int a;\nint b;\n"), QStringLiteral("/src/") + name);
    mManager->addEditor(editor);
    return editor;
}

// An icon whose image is not found gives a null pixmap, and an icon that has only a smaller image
// gives a smaller pixmap than asked for. Hence both the null check and the size check.
void tst_EditorManager::menuIconsAreCompiledIn()
{
    const QList<QAction *> withIcons {mManager->mOpenFileAction,     mManager->mSaveFileAction,
                                      mManager->mSaveFileAsAction,   mManager->mSaveAllFilesAction,
                                      mManager->mRevertFileAction,   mManager->mNavigateBackAction,
                                      mManager->mNavigateForwardAction};
    for (QAction *action : withIcons) {
        const QPixmap pixmap = action->icon().pixmap(16, 16);
        QVERIFY2(!pixmap.isNull(), qPrintable(action->text()));
        QCOMPARE(pixmap.size(), QSize(16, 16));
    }
}

// The index is the position in fileActions(), so these rows fix the order of the entries as well
// as their texts.
void tst_EditorManager::fileActionTexts_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");

    QTest::newRow("open") << 0 << "&Open Source File...";
    QTest::newRow("save") << 1 << "&Save Source File";
    QTest::newRow("save as") << 2 << "Save Source File &As...";
    QTest::newRow("revert") << 3 << "Rever&t to Saved Source File";
    QTest::newRow("close") << 4 << "&Close Source File";
    QTest::newRow("close all") << 5 << "Close All Source Files";
}

// The menus show these texts; an entry that opens a dialog ends in one
// ellipsis, as the other menus write it.
void tst_EditorManager::fileActionTexts()
{
    QFETCH(int, index);
    QFETCH(QString, text);
    // value() gives a null pointer beyond the end of the list, so the row indexes must stay within
    // the six entries that construction() counts.
    QCOMPARE(mManager->fileActions().value(index)->text(), text);
}

// Checks the state right after setup: one visible view, no split, and the actions with their
// order, texts and shortcuts.
void tst_EditorManager::construction()
{
    QSplitter *splitter = mManager->mCodeViewSplitter;
    QCOMPARE(splitter->objectName(), QStringLiteral("EditorManager::mCodeViewSplitter"));
    QCOMPARE(mStack->currentWidget(), splitter);
    QCOMPARE(splitter->orientation(), Qt::Horizontal);
    QCOMPARE(mManager->mCodeViewer1->objectName(), QStringLiteral("EditorManager::mCodeViewer1"));
    QCOMPARE(mManager->mCodeViewer2->objectName(), QStringLiteral("EditorManager::mCodeViewer2"));
    QCOMPARE(mManager->mActiveViewer, mManager->mCodeViewer1);
    QVERIFY(!mManager->isCodeViewSplit());
    QVERIFY(mManager->mSplitOffAction->isChecked());
    QCOMPARE(splitter->minimumHeight(), 160);
    QVERIFY(mManager->mNavigationHistory);
    // Hidden until setShowFoldUnannotatedAction() turns it on, which also sets its text.
    QVERIFY(!mManager->mFoldUnannotatedAction->isVisible());

    QCOMPARE(mManager->splitActions(),
             (QList<QAction *>{mManager->mSplitOffAction, mManager->mSplitVerticalAction,
                               mManager->mSplitHorizontalAction}));
    // The member and the menu text name opposite directions. The member follows the way the views
    // are stacked, so "vertical" puts the second view below the first, while the text describes
    // the dividing line. splitLayouts() checks the positions.
    QCOMPARE(mManager->mSplitVerticalAction->text(), QStringLiteral("&Horizontal split"));
    QCOMPARE(mManager->fileActions().size(), 6);
    // "Save all" exists as an action but is not part of this list, which is why the list has six
    // entries.
    QVERIFY(!mManager->fileActions().contains(mManager->mSaveAllFilesAction));
    QCOMPARE(mManager->mIncreaseZoomAction->shortcuts().size(), 2);
    QCOMPARE(mManager->mResetZoomAction->shortcut(), QKeySequence(QStringLiteral("Ctrl+0")));

    mManager->setShowFoldUnannotatedAction(true, QStringLiteral("Fold unsampled code"));
    QVERIFY(mManager->mFoldUnannotatedAction->isVisible());
    QCOMPARE(mManager->mFoldUnannotatedAction->text(), QStringLiteral("Fold unsampled code"));
}

void tst_EditorManager::actionsWithoutEditor()
{
    // Collects the actions from the object tree and not from a written list, so an action added to
    // the manager later is checked here too.
    const QList<QAction *> all = mManager->findChildren<QAction *>();
    for (QAction *action : all) {
        if (action == mManager->mOpenFileAction)
            QVERIFY(action->isEnabled());
        else
            QVERIFY2(!action->isEnabled(), qPrintable(action->text()));
    }
    // Opening a file is the one thing possible without an editor, and it goes away as well when
    // editing is forbidden.
    mGui->setEditing(false);
    QVERIFY(!mManager->mOpenFileAction->isEnabled());

    // The navigation actions follow the history from the empty position.
    mGui->setEditing(true);
    // Two positions are recorded, so there is something to go back to although no editor is open.
    // The update that enables "back" must not enable actions that need an editor, such as "save
    // as".
    mManager->addToNavigation(QStringLiteral("/src/a.c"), 3, 0, Position());
    mManager->addToNavigation(QStringLiteral("/src/b.c"), 5, 0, Position());
    QVERIFY(mManager->mNavigateBackAction->isEnabled());
    QVERIFY(!mManager->mSaveFileAsAction->isEnabled());
}

// Forbidding editing switches off the file, fold, zoom, split and whitespace actions listed below
// but leaves undo and the clipboard actions alone.
void tst_EditorManager::actionsWhileEditingIsForbidden()
{
    TestEditor *editor = openEditor(QStringLiteral("a.c"));
    // The typed letter provides a step to undo and makes the file modified. The selection and the
    // clipboard text then give Cut, Copy and Paste something to work on, so whatever is disabled
    // afterwards is disabled because of setEditing(false).
    QTest::keyClicks(editor->getBaseEditor(), QStringLiteral("x"));
    editor->getBaseEditor()->selectAll();
    QApplication::clipboard()->setText(QStringLiteral("clip"));
    mGui->setEditing(false);
    QVERIFY(mManager->mUndoAction->isEnabled());
    QVERIFY(mManager->mCutAction->isEnabled());
    QVERIFY(mManager->mCopyAction->isEnabled());
    QVERIFY(mManager->mPasteAction->isEnabled());
    QVERIFY(mManager->mSelectAllAction->isEnabled());
    for (QAction *action :
         {mManager->mOpenFileAction, mManager->mSaveFileAction, mManager->mSaveFileAsAction,
          mManager->mSaveAllFilesAction, mManager->mRevertFileAction, mManager->mCloseFileAction,
          mManager->mCloseAllAction, mManager->mFoldAllAction, mManager->mUnfoldAllAction,
          mManager->mIncreaseZoomAction, mManager->mResetZoomAction, mManager->mSplitOffAction,
          mManager->mSplitHorizontalAction, mManager->mShowWhitespaceAction})
        QVERIFY2(!action->isEnabled(), qPrintable(action->text()));
}

// Goes from a fresh editor, with no change, no selection and an empty clipboard, to a modified one
// with a selection, and checks that the actions follow without being asked to update.
void tst_EditorManager::actionsFollowTheEditor()
{
    TestEditor *editor = openEditor(QStringLiteral("a.c"));
    QCOMPARE(mManager->getActiveEditor(), editor);
    QVERIFY(mManager->mSaveFileAsAction->isEnabled());
    QVERIFY(!mManager->mSaveFileAction->isEnabled());
    QVERIFY(!mManager->mCopyAction->isEnabled());
    QVERIFY(!mManager->mPasteAction->isEnabled());
    QTest::keyClicks(editor->getBaseEditor(), QStringLiteral("x"));
    QVERIFY(mManager->mSaveFileAction->isEnabled());
    QVERIFY(mManager->mSaveAllFilesAction->isEnabled());
    QVERIFY(mManager->mUndoAction->isEnabled());
    QVERIFY(mManager->mRevertFileAction->isEnabled());
    editor->getBaseEditor()->selectAll();
    QVERIFY(mManager->mCopyAction->isEnabled());
}

// The rows describe steps of 10 held within 40 to 220. 215 + 10 = 225 is cut to 220, and 45 - 10 =
// 35 is raised to 40. From outside the range a step lands on the nearer limit: 300 - 10 = 290
// gives 220, 20 + 10 = 30 gives 40.
void tst_EditorManager::zoomSteps_data()
{
    QTest::addColumn<int>("zoom");
    QTest::addColumn<QString>("step");
    QTest::addColumn<int>("expected");
    QTest::newRow("up to the top") << 215 << "increase" << 220;
    QTest::newRow("top stays") << 220 << "increase" << 220;
    QTest::newRow("plain step up") << 100 << "increase" << 110;
    QTest::newRow("down to the bottom") << 45 << "decrease" << 40;
    QTest::newRow("bottom stays") << 40 << "decrease" << 40;
    QTest::newRow("too large steps into range") << 300 << "decrease" << 220;
    QTest::newRow("too small steps into range") << 20 << "increase" << 40;
    QTest::newRow("reset") << 170 << "reset" << 100;
}

void tst_EditorManager::zoomSteps()
{
    QFETCH(int, zoom);
    QFETCH(QString, step);
    QFETCH(int, expected);
    // The zoom actions are disabled while no editor is open, so one is opened first.
    openEditor(QStringLiteral("a.c"));
    EditorConfig *config = mConfig->getEditorConfig();
    // The setting has to take values outside the range as they are. If 300 were cut to 220 here,
    // the decrease would end at 210 and not at the expected 220.
    config->setFontZoom(zoom);
    QAction *action = step == QLatin1String("increase") ? mManager->mIncreaseZoomAction
        : step == QLatin1String("decrease")             ? mManager->mDecreaseZoomAction
                                                        : mManager->mResetZoomAction;
    action->trigger();
    QCOMPARE(config->getFontZoom(), expected);
    // Later tests share this configuration.
    config->setFontZoom(EditorConfig::DefaultFontZoom);
}

void tst_EditorManager::whitespaceFollowsTheSetting()
{
    openEditor(QStringLiteral("a.c"));
    EditorConfig *config = mConfig->getEditorConfig();
    const bool before = config->getShowWhitespace();
    mManager->mShowWhitespaceAction->trigger();
    QCOMPARE(config->getShowWhitespace(), !before);
    // Puts the old value back past the action. The manager can learn of it only through changed(),
    // which is therefore emitted by hand, and the check mark has to follow.
    config->setShowWhitespace(before);
    emit mConfig->changed();
    QCOMPARE(mManager->mShowWhitespaceAction->isChecked(), before);
}

// In the first row nothing is modified, so no box may appear; its Cancel would turn the result
// into false if one did. The last row uses the button that the caller adds, which lets the caller
// go on without saving.
void tst_EditorManager::unsavedChangesQuestion_data()
{
    QTest::addColumn<bool>("modified");
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<bool>("result");
    QTest::addColumn<bool>("saved");
    QTest::newRow("nothing to ask") << false << QMessageBox::Cancel << true << false;
    QTest::newRow("cancel") << true << QMessageBox::Cancel << false << false;
    QTest::newRow("save all") << true << QMessageBox::SaveAll << true << true;
    QTest::newRow("caller's button") << true << QMessageBox::Ignore << true << false;
}

void tst_EditorManager::unsavedChangesQuestion()
{
    QFETCH(bool, modified);
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(bool, result);
    QFETCH(bool, saved);
    // The ampersand in the name shows that names are escaped for the rich text of the question:
    // "a&b.c" has to appear as "a&amp;b.c".
    TestEditor *editor = openEditor(QStringLiteral("a&b.c"));
    if (modified)
        QTest::keyClicks(editor->getBaseEditor(), QStringLiteral("new "));
    // Has to exist before the call below, which returns only after the question has been answered.
    BoxAnswerer answerer({answer});
    // The argument is the button offered next to "save all" and "cancel"; the offered set is
    // compared further down.
    QCOMPARE(mManager->promptAndSaveUnsavedChanges(QMessageBox::Ignore), result);
    QCOMPARE(answerer.titles.size(), modified ? 1 : 0);
    if (modified) {
        QCOMPARE(answerer.titles.first(), QStringLiteral("Unsaved Changes"));
        QCOMPARE(answerer.texts.first(),
                 QStringLiteral("<p>The following files have unsaved changes. Would you like to "
                                "save?</p><p><ul type=square><li><tt>a&amp;b.c</tt></li></ul></p>"));
        QCOMPARE(answerer.offered.first(),
                 QMessageBox::SaveAll | QMessageBox::Ignore | QMessageBox::Cancel);
    }
    // The text was typed at the start of the document, so a saved file begins with it. An answer
    // that doesn't save leaves the old content on disk and the editor modified.
    QCOMPARE(readAll(editor->getLocalPath()).startsWith("new "), saved);
    QCOMPARE(editor->hasUnsavedChanges(), modified && !saved);
}

// The two views show the same file in separate documents that can be changed independently. Each
// one counts as its own unsaved change, so the name is listed twice.
void tst_EditorManager::questionListsBothViews()
{
    TestEditor *editor = openEditor(QStringLiteral("x.c"));
    mManager->mSplitHorizontalAction->trigger();
    auto *copy = qobject_cast<CodeEditor *>(mManager->mCodeViewer2->currentPage());
    QVERIFY(copy && copy != editor);
    QTest::keyClicks(editor->getBaseEditor(), QStringLiteral("a"));
    QTest::keyClicks(copy->getBaseEditor(), QStringLiteral("b"));
    BoxAnswerer answerer({QMessageBox::Cancel});
    QVERIFY(!mManager->promptAndSaveUnsavedChanges(QMessageBox::Discard));
    QCOMPARE(answerer.texts.size(), 1);
    QCOMPARE(answerer.texts.first().count(QStringLiteral("<li><tt>x.c</tt></li>")), 2);
}

// A save that fails must count like a cancel for whoever asked, because going on would lose the
// text. The page stays open and modified.
void tst_EditorManager::failedSaveStopsTheCaller()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doomed.c"));
    {
        // The inner block closes the file, so its content is on disk before the editor reads it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("int doomed;\n");
    }
    auto *editor = new TestEditor(mGui.get());
    QVERIFY(editor->open(path, QString()));
    mManager->addEditor(editor);
    QTest::keyClicks(editor->getBaseEditor(), QStringLiteral("kept "));
    // With the directory gone there is no place to write the file, which makes the save below
    // fail.
    QVERIFY(dir.remove());

    BoxAnswerer answerer({QMessageBox::SaveAll});
    QVERIFY(!mManager->promptAndSaveUnsavedChanges(QMessageBox::Discard));
    QVERIFY(editor->hasUnsavedChanges());
    bool reported = false;
    // The failure is reported in a box that is still open after the prompt has returned, so it is
    // looked up among the top-level windows.
    for (QWidget *widget : QApplication::topLevelWidgets())
        reported |= widget->windowTitle() == QLatin1String("Save Failed");
    QVERIFY(reported);

    // The close prompt keeps the page as well.
    BoxAnswerer closer({QMessageBox::Save});
    mManager->mCloseFileAction->trigger();
    QCOMPARE(closer.titles.size(), 1);
    QCOMPARE(mManager->mCodeViewer1->count(), 1);
}

// Both views hold "twin.c", but only the first editor is changed. The copy still has the old text,
// so writing it as well could replace "edited int a;" by "int a;" again.
void tst_EditorManager::saveAllWritesOnlyModifiedEditors()
{
    TestEditor *editor = openEditor(QStringLiteral("twin.c"));
    mManager->mSplitHorizontalAction->trigger();
    QCOMPARE(mManager->getAllEditors().size(), 2);
    QTest::keyClicks(editor->getBaseEditor(), QStringLiteral("edited "));
    QVERIFY(mManager->mSaveAllFilesAction->isEnabled() || !mManager->getActiveEditor());
    // Calls the slot by name, which works regardless of its access level and of the state of the
    // action.
    QMetaObject::invokeMethod(mManager, "saveAllFiles");
    QCOMPARE(readAll(editor->getLocalPath()), QByteArray("edited int a;\nint b;\n"));
    QVERIFY(!mManager->anyUnsavedChanges());
}

// The question and its outcome must be the same whether closing is asked for by the menu action or
// by the signal of an editor.
void tst_EditorManager::closeAllAsksFirst_data()
{
    QTest::addColumn<bool>("fromVi");
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<bool>("closed");
    QTest::newRow("menu, cancel") << false << QMessageBox::Cancel << false;
    QTest::newRow("menu, discard") << false << QMessageBox::Discard << true;
    QTest::newRow("vi, cancel") << true << QMessageBox::Cancel << false;
    QTest::newRow("vi, discard") << true << QMessageBox::Discard << true;
}

void tst_EditorManager::closeAllAsksFirst()
{
    QFETCH(bool, fromVi);
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(bool, closed);
    // The split copies a.c into the second view and makes that view active, so b.c is opened
    // there. That makes three editors: a.c on the left side of the count, a.c and b.c in the
    // second view.
    TestEditor *first = openEditor(QStringLiteral("a.c"));
    mManager->mSplitVerticalAction->trigger();
    openEditor(QStringLiteral("b.c"));
    auto *copy = qobject_cast<CodeEditor *>(mManager->mCodeViewer2->page(0));
    QVERIFY(copy);
    // Both editors of a.c are changed. Closing everything also joins the views, and the modified
    // copy would give the join a reason to ask again.
    QTest::keyClicks(first->getBaseEditor(), QStringLiteral("x"));
    QTest::keyClicks(copy->getBaseEditor(), QStringLiteral("y"));

    // The second answer is a spare. If a second question came up it would be answered and show up
    // in the titles, and the test would fail instead of hanging.
    BoxAnswerer answerer({answer, QMessageBox::Save});
    if (fromVi) {
        emit first->pleaseCloseAllEditors(false);
        // The request made by the signal may be handled only once the event loop runs, hence the
        // wait.
        QTRY_VERIFY_WITH_TIMEOUT(!answerer.titles.isEmpty(), 5000);
    } else {
        mManager->mCloseAllAction->trigger();
    }
    // One question, and no second one from the join.
    QCOMPARE(answerer.titles, QStringList{QStringLiteral("Unsaved Changes")});
    QCOMPARE(mManager->hasOpenDocument(), !closed);
    if (closed) {
        QVERIFY(!mManager->isCodeViewSplit());
        QCOMPARE(mManager->mActiveViewer, mManager->mCodeViewer1);
        QCOMPARE(mManager->mCodeViewer1->currentIndex(), 0);
    } else {
        QCOMPARE(mManager->getAllEditors().size(), 3);
    }
}

// Ending a session closes modified editors without a question and empties the navigation history.
void tst_EditorManager::endSessionClosesWithoutAsking()
{
    TestEditor *editor = openEditor(QStringLiteral("a.c"));
    mManager->mSplitHorizontalAction->trigger();
    QTest::keyClicks(editor->getBaseEditor(), QStringLiteral("x"));
    mManager->addToNavigation(QStringLiteral("/src/a.c"), 2, 0, Position());
    // Cancel would keep the editors open, so a question asked by mistake shows up in both checks
    // below.
    BoxAnswerer answerer({QMessageBox::Cancel, QMessageBox::Cancel});
    mManager->endSession();
    QVERIFY(answerer.titles.isEmpty());
    QVERIFY(!mManager->hasOpenDocument());
    QVERIFY(!mManager->mNavigationHistory->canGoBackwardsFrom(Position()));

    // Forced closing from vi does not ask either.
    TestEditor *again = openEditor(QStringLiteral("b.c"));
    QTest::keyClicks(again->getBaseEditor(), QStringLiteral("x"));
    emit again->pleaseCloseAllEditors(true);
    QTRY_VERIFY_WITH_TIMEOUT(!mManager->hasOpenDocument(), 5000);
    QVERIFY(answerer.titles.isEmpty());
}

void tst_EditorManager::joinKeepsTheSplitForAPageThatStays_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::newRow("cancel") << QMessageBox::Cancel;
    QTest::newRow("save fails") << QMessageBox::Save;
}

// Joining has to give up the pages of the second view. If one of them can't be closed, because of
// a cancel or a failed save, the split must stay as it was, with its text.
void tst_EditorManager::joinKeepsTheSplitForAPageThatStays()
{
    QFETCH(QMessageBox::StandardButton, answer);
    // The search for a "Save Failed" box at the end must not find one from before.
    closeMessageBoxes();
    QTemporaryDir dir;
    const QString path = writeTestFile(dir, QStringLiteral("doomed.c"), "int doomed;\n");
    QVERIFY(!path.isNull());
    auto *editor = new TestEditor(mGui.get());
    QVERIFY(editor->open(path, QString()));
    mManager->addEditor(editor);
    mManager->mSplitVerticalAction->trigger();
    auto *copy = qobject_cast<CodeEditor *>(mManager->mCodeViewer2->currentPage());
    QVERIFY(copy && copy != editor);
    // Only the copy in the second view is changed, so the question comes from that page and not
    // from the original.
    QTest::keyClicks(copy->getBaseEditor(), QStringLiteral("kept "));
    QVERIFY(dir.remove());

    // Discard is the answer to a second question, which must not come; it would throw the text
    // away.
    BoxAnswerer answerer({answer, QMessageBox::Discard});
    mManager->mSplitOffAction->trigger();
    QCOMPARE(answerer.titles, QStringList{QStringLiteral("Unsaved Changes")});
    QVERIFY(mManager->isCodeViewSplit());
    // Triggering "split off" checks that action at once, so the check mark has to be moved back
    // when the join is given up.
    QVERIFY(mManager->mSplitVerticalAction->isChecked());
    QCOMPARE(mManager->mCodeViewer2->currentPage(), copy);
    QVERIFY(copy->hasUnsavedChanges());
    QVERIFY(copy->getBaseEditor()->toPlainText().startsWith(QLatin1String("kept ")));
    bool reported = false;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *box = qobject_cast<QMessageBox *>(widget);
        reported |= box && box->windowTitle() == QLatin1String("Save Failed")
            && box->text().contains(path.toHtmlEscaped());
    }
    // The box naming the file may appear only in the row that tried to save; a cancel is no
    // failure.
    QCOMPARE(reported, answer == QMessageBox::Save);
    closeMessageBoxes();
}

void tst_EditorManager::splitLayouts()
{
    openEditor(QStringLiteral("a.c"));
    // The views get their real positions only once the window is shown, and the layout may lag
    // behind, so the positions are polled below.
    mStack->show();
    QVERIFY(QTest::qWaitForWindowExposed(mStack.get()));

    mManager->mSplitHorizontalAction->trigger(); // "&Vertical split"
    QVERIFY(mManager->isCodeViewSplitHorizontally());
    QVERIFY(mManager->mSplitHorizontalAction->isChecked());
    QTRY_VERIFY_WITH_TIMEOUT(mManager->mCodeViewer2->x() > mManager->mCodeViewer1->x(), 5000);
    QCOMPARE(mManager->mCodeViewer2->y(), mManager->mCodeViewer1->y());

    // Choosing the layout that is already active must not copy the editor a second time.
    mManager->mSplitHorizontalAction->trigger();
    QCOMPARE(mManager->mCodeViewer2->count(), 1);

    // Changing the direction of an existing split moves the views but leaves their pages alone;
    // the count stays at 1.
    mManager->mSplitVerticalAction->trigger(); // "&Horizontal split"
    QVERIFY(mManager->isCodeViewSplitVertically());
    QVERIFY(mManager->mSplitVerticalAction->isChecked());
    QTRY_VERIFY_WITH_TIMEOUT(mManager->mCodeViewer2->y() > mManager->mCodeViewer1->y(), 5000);
    QCOMPARE(mManager->mCodeViewer2->count(), 1);

    mManager->mSplitOffAction->trigger();
    QVERIFY(!mManager->isCodeViewSplit());
    QVERIFY(mManager->mSplitOffAction->isChecked());
}

void tst_EditorManager::splitCopiesAndJoinKeepsOnePerPath()
{
    TestEditor *editor = openEditor(QStringLiteral("a.c"));
    // Set up before the split, because the split itself announces the copy.
    QSignalSpy docs(mManager, &EditorManager::docsChanged);
    mManager->mSplitHorizontalAction->trigger();
    QCOMPARE(mManager->mActiveViewer, mManager->mCodeViewer2);
    auto *copy = qobject_cast<CodeEditor *>(mManager->mCodeViewer2->currentPage());
    QVERIFY(copy && copy != editor);
    QCOMPARE(copy->getDebugPath(), editor->getDebugPath());
    QVERIFY(mGui->registered.contains(copy));
    // The signal may come more than once during a split; one of them has to name the copy.
    bool copyAnnounced = false;
    for (const QList<QVariant> &args : docs)
        copyAnnounced |= args.first().value<CodeEditor *>() == copy;
    QVERIFY(copyAnnounced);

    openEditor(QStringLiteral("b.c")); // into the active, second view
    // Before the join the first view holds a.c and the second a copy of a.c and b.c. The copy is
    // dropped because its path is already there, and b.c moves over, which leaves two pages. The
    // original editor of a.c survives, so pointers to it stay good.
    mManager->mSplitOffAction->trigger();
    QCOMPARE(mManager->mActiveViewer, mManager->mCodeViewer1);
    QCOMPARE(mManager->mCodeViewer1->count(), 2);
    QCOMPARE(mManager->mCodeViewer1->find(QStringLiteral("/src/a.c")), editor);
    QVERIFY(mManager->mCodeViewer1->find(QStringLiteral("/src/b.c")));
    QCOMPARE(mManager->mCodeViewer2->count(), 0);
    QCOMPARE(mManager->openFiles(), (QStringList{QStringLiteral("a.c"), QStringLiteral("b.c")}));
}

void tst_EditorManager::addingToAnEmptySplitView()
{
    // The split action is disabled without an editor, so the slot is called by name.
    QMetaObject::invokeMethod(mManager, "splitCodeViewHorizontal");
    QVERIFY(mManager->isCodeViewSplit());
    QSignalSpy docs(mManager, &EditorManager::docsChanged);
    // Both views are empty here. The editor goes into the first one, a copy is made for the
    // second, and the copy is announced first.
    TestEditor *editor = openEditor(QStringLiteral("a.c"));
    QCOMPARE(mManager->mCodeViewer1->page(0), editor);
    auto *copy = qobject_cast<CodeEditor *>(mManager->mCodeViewer2->page(0));
    QVERIFY(copy && copy != editor);
    QCOMPARE(docs.first().first().value<CodeEditor *>(), copy);
    QVERIFY(mGui->registered.contains(copy));
    QVERIFY(mGui->registered.contains(editor));
}

void tst_EditorManager::disassemblyIsNotRegistered()
{
    auto *disassembly = new TestEditor(mGui.get());
    disassembly->open(CodeEditor::DisassemblyPath, CodeEditor::DisassemblyPath);
    mManager->addEditor(disassembly);
    QVERIFY(!mGui->registered.contains(disassembly));
    QSignalSpy saved(mManager, &EditorManager::fileSaved);
    // Nothing is written here. The change from modified to unmodified is what the manager reports
    // as a save, even for an editor that was not registered.
    disassembly->getBaseEditor()->document()->setModified(true);
    disassembly->getBaseEditor()->document()->setModified(false);
    QCOMPARE(saved.size(), 1);
}

void tst_EditorManager::savedFilesAreRemembered()
{
    TestEditor *editor = openEditor(QStringLiteral("Case.c"));
    QSignalSpy saved(mManager, &EditorManager::fileSaved);
    QTest::keyClicks(editor->getBaseEditor(), QStringLiteral("x"));
    mManager->mSaveFileAction->trigger();
    QCOMPARE(saved.size(), 1);
    // The signal carries the debug path, while savedSinceSessionStart() is asked with the local
    // path.
    QCOMPARE(saved.first().first().toString(), QStringLiteral("/src/Case.c"));
    QVERIFY(mManager->savedSinceSessionStart(editor->getLocalPath()));
    // Paths are compared with their case, so the lowercase spelling counts as another file.
    QVERIFY(!mManager->savedSinceSessionStart(editor->getLocalPath().toLower()));
    mManager->clearSavedFilesList();
    QVERIFY(!mManager->savedSinceSessionStart(editor->getLocalPath()));
}

void tst_EditorManager::openFileJumpsInOrder()
{
    // The names are deliberately not in alphabetical order, so a sorted result would be noticed.
    const QStringList paths{writeTestFile(mDir, QStringLiteral("c.c"), "int c;\n"),
                            writeTestFile(mDir, QStringLiteral("a.c"), "int a;\n"),
                            writeTestFile(mDir, QStringLiteral("b.c"), "int b;\n")};
    // Takes the place of the file dialog. The function refers to the local list, so it must not be
    // called after this test has ended.
    mManager->setOpenFileNamesAsker([&paths] { return paths; });
    mManager->mOpenFileAction->trigger();
    QCOMPARE(mGui->displayed, paths);
    QCOMPARE(mManager->mCodeViewer1->count(), 3);
    QCOMPARE(mManager->getActiveEditor()->getDebugPath(), paths.last());

    // An empty list is what a cancelled choice looks like; nothing may be displayed for it.
    mManager->setOpenFileNamesAsker([] { return QStringList(); });
    mManager->mOpenFileAction->trigger();
    QCOMPARE(mGui->displayed.size(), 3);
}

void tst_EditorManager::navigationHistory()
{
    const QString first = writeTestFile(mDir, QStringLiteral("n1.c"), "1\n2\n3\n4\n5\n");
    const QString second = writeTestFile(mDir, QStringLiteral("n2.c"), "1\n2\n3\n4\n5\n6\n7\n");
    mGui->jumpTo(first, 4, 0, false);
    QCOMPARE(mManager->getActiveEditor()->getLine(), 4);
    mGui->jumpTo(second, 6, 0, false);
    QCOMPARE(mManager->activeEditorDebugLocation().file.toString(), second);
    QVERIFY(mManager->mNavigateBackAction->isEnabled());
    QVERIFY(!mManager->mNavigateForwardAction->isEnabled());

    mManager->mNavigateBackAction->trigger();
    QCOMPARE(mManager->getActiveEditor()->getDebugPath(), first);
    QCOMPARE(mManager->getActiveEditor()->getLine(), 4);
    QVERIFY(mManager->mNavigateForwardAction->isEnabled());
    mManager->mNavigateForwardAction->trigger();
    QCOMPARE(mManager->getActiveEditor()->getDebugPath(), second);
    QCOMPARE(mManager->getActiveEditor()->getLine(), 6);
}

void tst_EditorManager::siblingEditorsOfTheActiveView()
{
    TestEditor *a = openEditor(QStringLiteral("a.c"));
    openEditor(QStringLiteral("b.c"));
    openEditor(QStringLiteral("c.c"));
    QCOMPARE(mManager->mCodeViewer1->container()->currentIndex(), 2);
    // The step counts from the current page and not from the editor that sends the signal: from
    // index 2 of three pages, one step forward wraps to 0. Counted from the sender at index 0 it
    // would be 1. One step back from 0 wraps to 2.
    emit a->switchToSiblingEditor(1);
    QCOMPARE(mManager->mCodeViewer1->container()->currentIndex(), 0);
    emit a->switchToSiblingEditor(-1);
    QCOMPARE(mManager->mCodeViewer1->container()->currentIndex(), 2);
}

void tst_EditorManager::revertAsksFirst_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<bool>("reverted");
    QTest::newRow("apply") << QMessageBox::Apply << true;
    QTest::newRow("cancel") << QMessageBox::Cancel << false;
}

// Reverting loses text, so it asks first; after a cancel the editor is still modified.
void tst_EditorManager::revertAsksFirst()
{
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(bool, reverted);
    TestEditor *editor = openEditor(QStringLiteral("r.c"));
    QTest::keyClicks(editor->getBaseEditor(), QStringLiteral("x"));
    BoxAnswerer answerer({answer});
    mManager->mRevertFileAction->trigger();
    QCOMPARE(answerer.titles, QStringList{QStringLiteral("Revert to Saved")});
    QCOMPARE(answerer.texts.first(),
             QStringLiteral("All unsaved changes will be lost. Do you want to revert the file?"));
    QCOMPARE(editor->hasUnsavedChanges(), !reverted);
}

// The main function made here sets up the application object that widgets need.
QTEST_MAIN(tst_EditorManager)
#include "tst_editormanager.moc"
