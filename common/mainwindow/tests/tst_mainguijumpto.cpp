/*
 * Checks how MainGUI opens files, moves the cursor and feeds the file index, using a real editor
 * manager but plain test editors. Each test calls build(), which makes a parser, a widget stack
 * and a Gui on the main window, and then drives the Gui through its public methods. The tests emit
 * the index's finished signals themselves, so they control exactly when delayed work starts. The
 * configuration and the temporary directory last for the whole run, while cleanup() takes down
 * everything that build() made.
 */
#include "common/config/kivconfig.h"
#include "common/editor/editormanager.h"
#include "common/editor/tests/editortestsupport.h"
#include "common/mainwindow/maingui.h"
#include "common/mainwindow/mainwindow.h"
#include "common/mainwindow/tests/mainguifixture.h"
#include "common/projectfiles/findfileorfunction.h"
#include "common/projectfiles/projectfiles.h"
#include "common/projectfiles/projectfilesindex.h"
#include "common/widgets/positionstring.h"
#include "debugger/logbook/logmessage.h"
#include "debugger/responses/filesresponse.h"
#include "testing/envsetting.h"

#include <QSignalSpy>
#include <QStackedWidget>
#include <QtTest>

#include <memory>

namespace {

// The shared logic over a code view whose editors are plain test editors.
class Gui : public MainGUI
{
    Q_OBJECT
public:
    explicit Gui(const ArgParser *parser)
        : MainGUI(*MainWindow::getWindow(), parser)
    {
        // The Gui is the context object, so the connection ends with it and a later message cannot
        // reach a destroyed list.
        connect(Logbook::instance(), &Logbook::messageLogged, this,
                [this](const LogMessage &m) { logged << m.text(); });
    }
    // This and the next setter write the state directly, so a test can put the Gui before or after
    // start-up without running one.
    void setStarted(bool started) { mSessionStarted = started; }
    void setAutoAddFiles(bool on) { mAutoAddFiles = on; }
    // Texts received since this Gui was built, in order. malformedJumpToWithoutEditor() counts
    // them, so any extra message makes it fail.
    QStringList logged;

protected:
    CodeEditor *createCodeEditor(const QString &debugPath, const QString &localPath,
                                 bool) override
    {
        auto *editor = new TestEditor(this);
        // The order changes here: this method gets the debug path first, open() takes the local
        // path first.
        editor->open(localPath, debugPath);
        return editor;
    }
};

} // namespace

// Qt Test runs the private slots in the order of their declaration. A slot ending in _data
// supplies the rows for the one it is named after, and cleanup() runs after each row, not just
// after each function.
class TestMainGuiJumpTo : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void jumpOpensAndMoves();
    void lineZeroOnlyShows();
    void historyReturnsToThePreviousFile();
    void disabledLoadingKeepsClosedFilesClosed();
    void offlineShowsNothing();
    void jumpToFilePositionAfterIndexing();
    void jumpToFunctionSearches();
    void malformedJumpTo_data();
    void malformedJumpTo();
    void malformedJumpToWithoutEditor();
    void missingFileDirectories_data();
    void missingFileDirectories();
    void fileLists_data();
    void fileLists();

private:
    // The returned pointer is not the caller's to delete: mGui owns the object, and it is valid
    // until cleanup().
    Gui *build(const QStringList &arguments = {}, bool interactive = true);
    QString writeSource(const QString &name);

    // Shared by all tests, and files written here stay until the end, so the tests use different
    // file names. Members are destroyed in reverse order: the Gui goes before the stack and parser
    // it was given, and the directory goes last.
    QTemporaryDir mDir;
    std::unique_ptr<KIVConfig> mConfig;
    std::unique_ptr<TestParser> mParser;
    std::unique_ptr<QStackedWidget> mStack;
    std::unique_ptr<Gui> mGui;
};

void TestMainGuiJumpTo::initTestCase()
{
    QVERIFY(mDir.isValid());
    // Both paths lie in the temporary directory, which keeps the tests away from the configuration
    // of the user who runs them.
    mConfig = std::make_unique<KIVConfig>(mDir.filePath(QStringLiteral("system")),
                                          mDir.filePath(QStringLiteral("user")));
}

void TestMainGuiJumpTo::cleanupTestCase()
{
    mConfig.reset();
}

void TestMainGuiJumpTo::cleanup()
{
    // The Gui goes first because it was given pointers to the stack and the parser. The window
    // goes last because the Gui was constructed with a reference to it.
    mGui.reset();
    mStack.reset();
    mParser.reset();
    MainWindow::destroyWindow();
}

// Call it once per test. A second call would replace the parser and the stack while the earlier
// Gui still points to them.
Gui *TestMainGuiJumpTo::build(const QStringList &arguments, bool interactive)
{
    mParser = std::make_unique<TestParser>(arguments, interactive);
    mStack = std::make_unique<QStackedWidget>();
    mGui = std::make_unique<Gui>(mParser.get());
    // Tests get this index back through getFileIndex(), to emit its signals or to read what was
    // added to it.
    mGui->setFileIndex(new ProjectFilesIndex(mGui.get()));
    mGui->initCodeView(mStack.get());
    return mGui.get();
}

// Writes thirty numbered lines, enough for every line the tests jump to (20 is the highest).
// Returns a null string if the file cannot be opened.
QString TestMainGuiJumpTo::writeSource(const QString &name)
{
    const QString path = mDir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    for (int i = 1; i <= 30; ++i)
        file.write(QStringLiteral("int line%1 = %1; // some text\n").arg(i).toUtf8());
    return path;
}

namespace {

// Returns line and column as a pair, so that one QCOMPARE checks both.
QPair<int, int> locationOf(const CodeEditor *editor)
{
    int line = 0;
    int column = 0;
    editor->getLocation(line, column);
    return {line, column};
}

} // namespace

void TestMainGuiJumpTo::jumpOpensAndMoves()
{
    Gui *gui = build();
    const QString path = writeSource(QStringLiteral("a.c"));
    // The spy must exist before the jump, or it would miss the signal sent while the file is
    // opened.
    QSignalSpy displayed(gui, &MainGUI::fileDisplayed);
    gui->jumpTo(path, 12, 5, true);
    CodeEditor *editor = gui->getEditorManager()->getEditorInActiveView(path);
    QVERIFY(editor);
    QCOMPARE(locationOf(editor), qMakePair(12, 5));
    // Opening and moving together must announce the file once, not once for each step.
    QCOMPARE(displayed.size(), 1);
    QCOMPARE(displayed.first().first().toString(), path);
}

void TestMainGuiJumpTo::lineZeroOnlyShows()
{
    Gui *gui = build();
    const QString path = writeSource(QStringLiteral("b.c"));
    gui->jumpTo(path, 7, 0, false);
    CodeEditor *editor = gui->getEditorManager()->getEditorInActiveView(path);
    QVERIFY(editor);
    gui->jumpTo(path, 0, 3, false);
    QCOMPARE(locationOf(editor), qMakePair(7, 0));
    gui->jumpTo(path, 9, -1, false);
    QCOMPARE(locationOf(editor), qMakePair(7, 0));
    // Nothing is checked after the jump to an empty path: it is enough that the call returns.
    gui->jumpTo(QString(), 3, 0, false);
}

void TestMainGuiJumpTo::historyReturnsToThePreviousFile()
{
    Gui *gui = build();
    const QString first = writeSource(QStringLiteral("first.c"));
    const QString second = writeSource(QStringLiteral("second.c"));
    gui->jumpTo(first, 5, 0, false);
    gui->jumpTo(second, 9, 2, false);
    QCOMPARE(gui->getActiveCodeEditor()->getDebugPath(), second);
    gui->getEditorManager()->goBackInNavigationHistory();
    CodeEditor *editor = gui->getActiveCodeEditor();
    QVERIFY(editor);
    QCOMPARE(editor->getDebugPath(), first);
    QCOMPARE(locationOf(editor), qMakePair(5, 0));
}

void TestMainGuiJumpTo::disabledLoadingKeepsClosedFilesClosed()
{
    Gui *gui = build();
    const QString open = writeSource(QStringLiteral("open.c"));
    const QString closed = writeSource(QStringLiteral("closed.c"));
    gui->jumpTo(open, 2, 0, false);
    CodeEditor *editor = gui->getEditorManager()->getEditorInActiveView(open);
    QVERIFY(editor);

    // Set only now, because the jump above still has to load open.c. The spy is also created after
    // that jump, so its list holds nothing from the first file.
    EnvSetting disabled("STRIX_DISABLE_AUTO_FILE_LOADING", "1");
    QSignalSpy displayed(gui, &MainGUI::fileDisplayed);
    gui->jumpTo(closed, 4, 0, false);
    QVERIFY(!gui->getEditorManager()->getEditorInActiveView(closed));
    QVERIFY(displayed.isEmpty());

    // Within an open file the cursor still moves.
    gui->jumpTo(open, 20, 0, false);
    QCOMPARE(locationOf(editor), qMakePair(20, 0));
    QVERIFY(displayed.isEmpty());
}

// The second argument makes the parser non-interactive. The file does exist on disk, so a missing
// source cannot be the reason that no editor appears.
void TestMainGuiJumpTo::offlineShowsNothing()
{
    Gui *gui = build({}, false);
    const QString path = writeSource(QStringLiteral("c.c"));
    QSignalSpy displayed(gui, &MainGUI::fileDisplayed);
    gui->displayFile(path);
    QVERIFY(displayed.isEmpty());
    QVERIFY(!gui->getEditorManager()->getEditorInActiveView(path));
}

void TestMainGuiJumpTo::jumpToFilePositionAfterIndexing()
{
    const QString path = writeSource(QStringLiteral("d.c"));
    Gui *gui = build({QStringLiteral("--jump-to"), path + QStringLiteral(":12:5")});
    // This only prepares the jump. The check that follows proves that no editor opens until the
    // index reports that it is rebuilt.
    gui->processJumpTo();
    QVERIFY(!gui->getEditorManager()->getEditorInActiveView(path));
    emit gui->getFileIndex()->rebuildIndexFinished();
    CodeEditor *editor = gui->getEditorManager()->getEditorInActiveView(path);
    QVERIFY(editor);
    QCOMPARE(locationOf(editor), qMakePair(12, 5));

    // Applied once: a later rebuild leaves the cursor where the user put it.
    editor->jumpTo(3, 0);
    emit gui->getFileIndex()->rebuildIndexFinished();
    QCOMPARE(locationOf(editor), qMakePair(3, 0));
}

// An argument without a colon, such as "solve", is taken as a function name. It goes to the search
// box of the project files once the tags are loaded, instead of opening an editor.
void TestMainGuiJumpTo::jumpToFunctionSearches()
{
    Gui *gui = build({QStringLiteral("--jump-to"), QStringLiteral("solve")});
    // The search box is reached through the project files, so they must exist before the signal
    // arrives.
    gui->initProjectFiles();
    QVERIFY(gui->getProjectFiles());
    gui->processJumpTo();
    // The file-position signal is not the one it waits for.
    emit gui->getFileIndex()->rebuildIndexFinished();
    FindFileOrFunction *box = gui->getProjectFiles()->getFindDialog();
    QVERIFY(box);
    QVERIFY(box->searchText().isEmpty());
    emit gui->getFileIndex()->loadTagsIndexFinished();
    QCOMPARE(box->searchText(), QStringLiteral("solve"));
    QVERIFY(box->isVisible());
    box->hide();
}

void TestMainGuiJumpTo::malformedJumpTo_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("problem");
    QTest::addColumn<QString>("advice");
    const QString format = QStringLiteral("FILE_NAME:LINE_NUMBER[:COLUMN_NUMBER]");
    // The C++ literal stands for a\:b. The escaped colon belongs to the file name, which leaves a
    // single field where at least two are needed.
    QTest::newRow("too few") << QStringLiteral("a\\:b")
                             << QStringLiteral("There are not enough fields to identify a file "
                                               "position.")
                             << QStringLiteral("You must specify at least a file name and a line "
                                               "number, in the form \"%1\".")
                                        .arg(format);
    // Four fields, one more than file, line and column.
    QTest::newRow("too many") << QStringLiteral("a.c:1:2:3")
                              << QStringLiteral("There are too many fields for a single file "
                                                "position.")
                              << QStringLiteral("Only a file name, a line number and a column "
                                                "number may be specified, in the form \"%1\".")
                                         .arg(format);
    // There are two fields here, so the count is right, but the first one is empty.
    QTest::newRow("no file") << QStringLiteral(":12")
                             << QStringLiteral("No file name was specified, or the specified "
                                               "name is invalid.")
                             << QStringLiteral("KIV cannot show a file without a name.");
    QTest::newRow("bad line") << QStringLiteral("a.c:x")
                              << QStringLiteral("The line number was invalid or unspecified.")
                              << QStringLiteral("You must specify a line number for the code "
                                                "editor to jump to, as an integer.");
    QTest::newRow("bad column") << QStringLiteral("a.c:3:y")
                                << QStringLiteral("The column number was invalid.")
                                << QStringLiteral("If a column number is specified, it must be "
                                                  "an integer.");
    // No particular problem is named for an empty argument, so the expected banner text ends right
    // after "parsed." and its two spaces. The advice then describes the whole format.
    QTest::newRow("empty") << QString() << QString()
                           << QStringLiteral("Please check that the argument is in the form "
                                             "\"%1\", with colons and backslashes in FILE_NAME "
                                             "properly escaped: change ':' to '\\:' and '\\' to "
                                             "'\\\\'.")
                                      .arg(format);
}

void TestMainGuiJumpTo::malformedJumpTo()
{
    QFETCH(QString, argument);
    QFETCH(QString, problem);
    QFETCH(QString, advice);
    Gui *gui = build({QStringLiteral("--jump-to"), argument});
    const QString path = writeSource(QStringLiteral("e.c"));
    // An editor has to be active first, since that is where the banner goes. Without one the
    // message is logged, as the next test shows.
    gui->jumpTo(path, 1, 0, false);
    CodeEditor *editor = gui->getActiveCodeEditor();
    QVERIFY(editor);
    // Called directly, so the error is reported without waiting for a signal from the index.
    gui->applyJumpToArgument();
    QVERIFY(editor->hasBanner(QStringLiteral("invalid-jump-to-argument")));
    const CodeEditor::Banner banner = editor->banners().last();
    QCOMPARE(banner.text,
             QStringLiteral("A '--jump-to' command-line option was specified, but its argument "
                            "\"%1\" could not be parsed.  %2")
                     .arg(argument, problem));
    // The banner's text names the problem, while the advice on how to correct it is found only in
    // the tool tip.
    QCOMPARE(banner.toolTip, advice);
    QVERIFY(banner.closable);
    QVERIFY(!banner.icon.isNull());
}

void TestMainGuiJumpTo::malformedJumpToWithoutEditor()
{
    Gui *gui = build({QStringLiteral("--jump-to"), QStringLiteral("a.c:x")});
    QVERIFY(!gui->getActiveCodeEditor());
    gui->applyJumpToArgument();
    QCOMPARE(gui->logged.size(), 1);
    // In the log, problem and advice share one message with a line break between them. Only the
    // part up to that break is compared.
    QVERIFY(gui->logged.first().startsWith(
            QStringLiteral("A '--jump-to' command-line option was specified, but its argument "
                           "\"a.c:x\" could not be parsed.  The line number was invalid or "
                           "unspecified.\n")));
}

// Only an absolute path tells where to look: "/src/solver/a.c" adds its directory "/src/solver",
// while "solver/a.c" and an empty path add nothing.
void TestMainGuiJumpTo::missingFileDirectories_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("directories");
    QTest::newRow("absolute") << QStringLiteral("/src/solver/a.c")
                              << QStringList {QStringLiteral("/src/solver")};
    QTest::newRow("relative") << QStringLiteral("solver/a.c") << QStringList();
    QTest::newRow("empty") << QString() << QStringList();
}

void TestMainGuiJumpTo::missingFileDirectories()
{
    QFETCH(QString, path);
    Gui *gui = build();
    gui->addMissingFile(path);
    // QTEST compares with the column of that name in the current row, which is why the column is
    // not fetched above.
    QTEST(gui->getFileIndex()->getManualSourceDirs(), "directories");
}

// Files are added only if the session has started and automatic adding is on. The second and third
// rows switch off one condition each, and the last meets both but has nothing to add.
void TestMainGuiJumpTo::fileLists_data()
{
    QTest::addColumn<bool>("started");
    QTest::addColumn<bool>("autoAdd");
    QTest::addColumn<QStringList>("sources");
    QTest::addColumn<int>("added");
    const QStringList two {QStringLiteral("/src/a.c"), QStringLiteral("/src/b.c")};
    QTest::newRow("started") << true << true << two << 2;
    QTest::newRow("before start-up") << false << true << two << 0;
    QTest::newRow("not added") << true << false << two << 0;
    QTest::newRow("empty list") << true << true << QStringList() << 0;
}

void TestMainGuiJumpTo::fileLists()
{
    QFETCH(bool, started);
    QFETCH(bool, autoAdd);
    QFETCH(QStringList, sources);
    Gui *gui = build();
    gui->setStarted(started);
    gui->setAutoAddFiles(autoAdd);
    FilesResponse::SourcesByBinary byBinary;
    // For the empty row the map stays without any binary, instead of holding one with an empty
    // list.
    if (!sources.isEmpty())
        byBinary.insert(QStringLiteral("/bin/a.out"), sources);
    const FilesResponse files(byBinary);
    gui->receiveFileList(&files);
    // A null response must be accepted and must not change the files already added, since the
    // count is taken after it.
    gui->receiveFileList(nullptr);
    QTEST(int(gui->getFileIndex()->getDebugFileSet().size()), "added");
}

// QTEST_MAIN creates the QApplication that widgets need. The moc output is included below because
// the Q_OBJECT classes are defined in this source file and not in a header.
QTEST_MAIN(TestMainGuiJumpTo)
#include "tst_mainguijumpto.moc"
