// What the editors ask of the main window: the close of the window with
// unsaved edits, find in files, the editor options and the active document.
#include "common/config/kivconfig.h"
#include "common/dialogs/optionsdialog.h"
#include "common/editor/codeeditorbasewidget.h"
#include "common/editor/codeviewcontainerproxy.h"
#include "common/editor/editormanager.h"
#include "common/editor/findinfilesdialog.h"
#include "common/editor/findinfilesmodel.h"
#include "common/editor/tests/editortestsupport.h"
#include "common/mainwindow/maingui.h"
#include "common/mainwindow/mainwindow.h"
#include "common/portal/portal.h"
#include "common/projectfiles/projectfilesindex.h"
#include "common/startup/zorvanetool.h"
#include "mainguifixture.h"
#include "testing/inprocessportal.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QPointer>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Poses as the debugger the main window runs under. init() registers a pointer to the fixture's
// instance, so that instance has to live until cleanup() registers null.
class Tool : public ZorvaneTool
{
public:
    bool isDebugger() const override { return true; }
    QString getFriendlyName() const override { return QStringLiteral("Strix Debugger"); }
};

// The shared logic as a tool's initialisation builds it, find-in-files
// dialog included.
class Logic : public MainGUI
{
public:
    using MainGUI::MainGUI;
    // The base set-up runs first and the dialog is added on top of it. The find-in-files test
    // relies on this, since it expects a dialog that exists but is still hidden before any editor
    // asks for it.
    void init() override
    {
        MainGUI::init();
        initFindInFilesDialog();
    }
    // Records the requested page instead of opening a help viewer, so a test can check that help
    // was asked for.
    void launchAssistant(QString page) override { helpPages << page; }
    QStringList helpPages;
};

// A file that can't be opened reads as empty. The callers compare with non-empty text, so a
// missing file still fails the comparison.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Each test function, and each data row, gets its own configuration, parser, logic and shown
// window from init(), and cleanup() takes them down again. The temporary directory and the portal
// are shared by the whole run, so files written by one test are still there in the next.
class tst_MainGUIEditorHost : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void closeWithUnsavedEdits_data();
    void closeWithUnsavedEdits();
    void closeWithNothingUnsavedAsksNothing();
    void findInFilesFromTheEditor();
    void editorOptionsFromTheEditor();
    void activeDocumentAnnounced();

private:
    // An editor of the window over a new file, typed into so that it has
    // unsaved edits when `edit` is set.
    TestEditor *openEditor(const QString &name, bool edit);

    QTemporaryDir mDir;
    Tool mTool;
    std::unique_ptr<KIVConfig> mConfig;
    std::unique_ptr<TestParser> mParser;
    // Declared after the parser, to which it is given a raw pointer, so that even default member
    // destruction destroys the logic first.
    std::unique_ptr<Logic> mLogic;
};

void tst_MainGUIEditorHost::initTestCase()
{
    QVERIFY(mDir.isValid());
    // Closing the window under test must not end the test program.
    QApplication::setQuitOnLastWindowClosed(false);
    // Find in files searches through the source-code portal.
    QVERIFY(Portal::setLocalPortal(new InProcessPortal));
}

void tst_MainGUIEditorHost::init()
{
    // The tool is registered before the configuration and the logic are built, so it is already
    // current while they initialise.
    ZorvaneTool::setInitialToolForUnitTest_DoNotUseInProductionCode(&mTool);
    mConfig = std::make_unique<KIVConfig>(mDir.filePath(QStringLiteral("system")),
                                          mDir.filePath(QStringLiteral("user")));
    mParser = std::make_unique<TestParser>();
    mLogic = std::make_unique<Logic>(*MainWindow::getWindow(), mParser.get());
    mLogic->init();
    mLogic->initMenuBar();
    MainWindow::getWindow()->show();
    // The tests check visibility, focus and typed keys, which mean little until the window is
    // really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(MainWindow::getWindow()));
}

// Tears down in dependency order: leftover message boxes, then the logic, then the parser it
// points to, and the window the logic refers to only after the logic is gone.
void tst_MainGUIEditorHost::cleanup()
{
    closeMessageBoxes();
    mLogic.reset();
    mParser.reset();
    mConfig.reset();
    MainWindow::destroyWindow();
    ZorvaneTool::setInitialToolForUnitTest_DoNotUseInProductionCode(nullptr);
}

// Writes the file afresh on each call, so a row that saved its edits doesn't affect the next row
// using the same name. The typed text lands at the start: "int a;" becomes "new int a;" in the
// editor, while the disk keeps the old line until a save.
TestEditor *tst_MainGUIEditorHost::openEditor(const QString &name, bool edit)
{
    auto *editor = new TestEditor(mLogic.get());
    editor->open(writeTestFile(mDir, name, "int a;\n"), QStringLiteral("/src/") + name);
    mLogic->getEditorManager()->addEditor(editor);
    if (edit)
        QTest::keyClicks(editor->getBaseEditor(), QStringLiteral("new "));
    return editor;
}

void tst_MainGUIEditorHost::closeWithUnsavedEdits_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<QByteArray>("onDisk");
    // Whether the editor still counts as changed after the answer. It stays true for Discard,
    // because discarding lets the window close but doesn't reset the editor.
    QTest::addColumn<bool>("unsaved");

    QTest::newRow("cancel keeps window and edits")
        << QMessageBox::Cancel << false << QByteArray("int a;\n") << true;
    QTest::newRow("save all saves and closes")
        << QMessageBox::SaveAll << true << QByteArray("new int a;\n") << false;
    QTest::newRow("discard closes without saving")
        << QMessageBox::Discard << true << QByteArray("int a;\n") << true;
}

void tst_MainGUIEditorHost::closeWithUnsavedEdits()
{
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(bool, closed);
    QFETCH(QByteArray, onDisk);
    QFETCH(bool, unsaved);

    MainWindow *window = MainWindow::getWindow();
    TestEditor *editor = openEditor(QStringLiteral("edited.c"), true);
    // Turns null if closing deletes the editor, so the checks below can detect that before they
    // use it.
    QPointer<CodeEditor> guard(editor);
    QVERIFY(editor->hasUnsavedChanges());
    {
        // Must exist before close(), which asks its question before it returns. The block ends its
        // life before the second answerer further down is created.
        BoxAnswerer answerer({answer});
        window->close();
        // Comparing the whole list also proves that one close asks exactly once.
        QCOMPARE(answerer.titles, QStringList {QStringLiteral("Unsaved Changes")});
        QCOMPARE(answerer.offered.first(),
                 QMessageBox::SaveAll | QMessageBox::Discard | QMessageBox::Cancel);
        QVERIFY(answerer.texts.first().contains(QStringLiteral("edited.c")));
    }
    QCOMPARE(window->isVisible(), !closed);
    QVERIFY(guard);
    QCOMPARE(guard->hasUnsavedChanges(), unsaved);
    QCOMPARE(readFile(guard->getLocalPath()), onDisk);
    // Closing hides the window but leaves the editor registered with the manager, whatever the
    // answer was.
    QVERIFY(mLogic->getEditorManager()->getAllEditors().contains(guard.data()));

    if (!closed) {
        // The veto is for that close only: the next one may go ahead.
        BoxAnswerer answerer({QMessageBox::Discard});
        window->close();
        QCOMPARE(answerer.titles.size(), 1);
        QVERIFY(!window->isVisible());
    }
}

void tst_MainGUIEditorHost::closeWithNothingUnsavedAsksNothing()
{
    openEditor(QStringLiteral("clean.c"), false);
    // Cancel is the telling answer here: if a box did appear, it would be recorded and the window
    // would also stay open.
    BoxAnswerer answerer({QMessageBox::Cancel});
    MainWindow::getWindow()->close();
    QCoreApplication::processEvents();
    QVERIFY(answerer.titles.isEmpty());
    QVERIFY(!MainWindow::getWindow()->isVisible());
}

void tst_MainGUIEditorHost::findInFilesFromTheEditor()
{
    TestEditor *editor = openEditor(QStringLiteral("hay.c"), false);
    // One line holds "needle" and two hold "hay", the second inside "more_hay", so the expected
    // counts are 1 and then 2. The open hay.c contains only "int a;" and adds no hit, despite its
    // name.
    const QString stack = writeTestFile(mDir, QStringLiteral("stack.c"),
                                        "int hay;\nint needle;\nint more_hay;\n");
    mLogic->getFileIndex()->addFile(stack, stack);

    FindInFilesDialog *dialog = mLogic->findInFilesDialog();
    QVERIFY(dialog);
    QVERIFY(!dialog->isVisible());
    // As the identifier menu's "Find in Files" asks for it.
    emit editor->requestFindInFiles(QStringLiteral("needle"));
    QVERIFY(dialog->isVisible());
    auto *field = dialog->findChild<QComboBox *>(QStringLiteral("findString"));
    QVERIFY(field);
    QCOMPARE(field->currentText(), QStringLiteral("needle"));
    // Focus arrives through the window system some time after the dialog is shown, so this check
    // retries, unlike the visibility check above.
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget *>(field), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->isSearching(), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(dialog->resultsModel()->rowCount(), 1, 5000);

    // A second search while the dialog is open replaces the first one's hits.
    emit editor->requestFindInFiles(QStringLiteral("hay"));
    QCOMPARE(field->currentText(), QStringLiteral("hay"));
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->isSearching(), 5000);
    // Hits added to the earlier one would give 1 + 2 = 3 rows, so 2 shows that the old result was
    // cleared.
    QTRY_COMPARE_WITH_TIMEOUT(dialog->resultsModel()->rowCount(), 2, 5000);
}

void tst_MainGUIEditorHost::editorOptionsFromTheEditor()
{
    TestEditor *editor = openEditor(QStringLiteral("opts.c"), false);
    // As the vi command ":set" asks for them.
    emit editor->showEditorOptions();
    const auto dialogs = MainWindow::getWindow()->findChildren<OptionsDialog *>();
    QCOMPARE(dialogs.size(), 1);
    OptionsDialog *dialog = dialogs.first();
    QVERIFY(dialog->isVisible());
    auto *pages = dialog->findChild<QStackedWidget *>(QStringLiteral("OptionPages"));
    auto *list = dialog->findChild<QListWidget *>(QStringLiteral("PageChooser"));
    QVERIFY(pages && list);
    // The page stack and the chooser list are separate widgets, so both are checked to be on the
    // same page.
    QCOMPARE(pages->currentIndex(), int(OptionsDialog::CodeViewerPage));
    QCOMPARE(list->currentRow(), int(OptionsDialog::CodeViewerPage));

    // Asked again from another page, it turns back to the editor's page.
    dialog->showPage(OptionsDialog::AppearancePage);
    emit editor->showEditorOptions();
    // Still one dialog: the second request reuses the open one rather than stacking another on it.
    QCOMPARE(MainWindow::getWindow()->findChildren<OptionsDialog *>().size(), 1);
    QCOMPARE(pages->currentIndex(), int(OptionsDialog::CodeViewerPage));

    // Its Help button opens the help viewer at the page's topic.
    auto *help = dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Help);
    QVERIFY(help);
    help->click();
    QCOMPARE(mLogic->helpPages.size(), 1);
    // Only a non-empty topic is required, so renaming the help page doesn't break the test.
    QVERIFY(!mLogic->helpPages.first().isEmpty());
}

void tst_MainGUIEditorHost::activeDocumentAnnounced()
{
    openEditor(QStringLiteral("one.c"), false);
    TestEditor *second = openEditor(QStringLiteral("two.c"), false);
    EditorManager *editors = mLogic->getEditorManager();
    // The editor added last becomes the active one.
    QCOMPARE(editors->getActiveEditor(), static_cast<CodeEditor *>(second));
    auto *view = MainWindow::getWindow()->findChild<CodeViewContainerProxy *>(
        QStringLiteral("EditorManager::mCodeViewer1"));
    QVERIFY(view);

    // The view turns to its "finding files" page while a file is looked
    // up, and back: each turn tells the window which document is in front.
    QSignalSpy docs(mLogic.get(), &MainGUI::docsChanged);
    view->showFindingFiles(QStringLiteral("three.c"), QStringLiteral("Finding"));
    QCOMPARE(docs.size(), 1);
    // The first argument of the first emission. It is still the editor of two.c, even though the
    // view is showing the "finding files" page.
    QCOMPARE(docs.first().first().value<CodeEditor *>(), editors->getActiveEditor());
    openEditor(QStringLiteral("three.c"), false);
    // A lower bound, since opening an editor may announce the document more than once; at least
    // one must follow the announcement counted above.
    QVERIFY(docs.size() >= 2);
}

QTEST_MAIN(tst_MainGUIEditorHost)
#include "tst_mainguieditorhost.moc"
