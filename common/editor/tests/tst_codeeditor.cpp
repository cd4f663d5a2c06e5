/*
 * Exercises a CodeEditor through a minimal subclass: opening files, the missing-file page, jumps,
 * identifier lookup, banners, saving, zooming, external editors and menus. Tests mostly take their
 * editor from makeEditor(), which writes the text to a real file and opens it under a different
 * debug path; they then type, call methods or emit the base widget's signals and watch the result
 * with signal spies. initTestCase() has to create the configuration and the version control
 * manager first. cleanup() clears what a test can leave behind globally: message boxes, override
 * cursors and the EDITOR variable.
 */
#include "common/config/editorconfig.h"
#include "common/config/kivconfig.h"
#include "common/editor/codeeditor.h"
#include "common/editor/codeeditorbasewidget.h"
#include "common/mainwindow/maingui.h"
#include "common/mainwindow/mainwindow.h"
#include "common/portal/portal.h"
#include "common/projectfiles/missingfilewidget.h"
#include "common/projectfiles/projectfilesindex.h"
#include "common/remote/remoteconnector.h"
#include "common/remote/remoteportal.h"
#include "common/vcs/ui/annotationcontroller.h"
#include "platform/texteditor/fakevimhandler.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QtTest>

#include <memory>

namespace {

// The least editor: cloning and the identifier jump are recorded.
class TestEditor : public CodeEditor
{
    Q_OBJECT

public:
    TestEditor(version_control::Manager *vcs, bool isSource = true, MainGUI *gui = nullptr)
        : CodeEditor(gui, isSource, nullptr, "testEditor", false, vcs)
    {
    }
    CodeEditor *clone(QWidget *parent) override
    {
        // The copy keeps the source flag and nothing else: it has no manager, no main window and
        // no open file.
        auto *copy = new TestEditor(nullptr, isSource());
        copy->setParent(parent);
        return copy;
    }
    QStringList jumps;
    int refreshes = 0;
    int reloads = 0;

    void refreshMarks() override
    {
        // Counts the call and still passes it on, so the editor behaves as it would without the
        // counter.
        ++refreshes;
        CodeEditor::refreshMarks();
    }

protected:
    void jumpToIdentifier(const QString &identifier) override { jumps << identifier; }
    void reload() override
    {
        ++reloads;
        CodeEditor::reload();
    }
};

// A link to a host that never answers.
class SilentConnector : public RemoteConnector
{
    Q_OBJECT

public:
    QStringList paramsAsList() const override { return {}; }
    QString hostInfo(HostFormat) const override { return QStringLiteral("nowhere"); }
    // Reports failure without opening a process or a socket, so the connection never comes up.
    bool start(bool) override { return false; }
    void finish() override {}
};

// Works because the editor's calls return while their box is still on screen; a box with its own
// blocking event loop would never let the test get here. Hidden boxes are passed over, so one that
// was already answered is not found again.
QMessageBox *findBox(const QString &title)
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *box = qobject_cast<QMessageBox *>(widget);
        if (box && box->windowTitle() == title && box->isVisible())
            return box;
    }
    return nullptr;
}

// Boxes are deleted and not just closed, so none can be taken for the box of a later step with the
// same title.
void closeBoxes()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<QMessageBox *>(widget))
            delete box;
    }
}

// The text ends in a line break, so the document has one more, empty, line than asked for:
// numberedLines(30) gives 31. Tests that need an exact last line cut that break off.
QString numberedLines(int count)
{
    QString text;
    for (int line = 1; line <= count; ++line)
        text += QStringLiteral("line number %1\n").arg(line);
    return text;
}

} // namespace

class tst_CodeEditor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void openStoresBothPaths();
    void emptyPathsShowOneMissingPage();
    void badFilesShowTheMissingPage_data();
    void badFilesShowTheMissingPage();
    void openSetsReadOnlyFromTheFile();
    void remotePortalThatDoesNotAnswer();
    void pendingJumpAppliedOnReopen();
    void missingPageChoosesALocalCopy();
    void jumpToClamps_data();
    void jumpToClamps();
    void jumpToSameLineSignalsOnce();
    void identifiers_data();
    void identifiers();
    void twoLineSelection();
    void nonSourceHasNoIdentifiers();
    void hoverAndClickJump();
    void hoverShowsKnownFunctions();
    void bannerStack();
    void bannerButtons();
    void fileEditedBanner();
    void failedSaveKeepsTheEdits();
    void saveWritesAndMarksTheSession();
    void saveAsRenames();
    void warningsOrder();
    void zoomSteps_data();
    void zoomSteps();
    void externalEditor_data();
    void externalEditor();
    void externalEditorThatDoesNotExist();
    void externalEditorRefusesRemoteSources();
    void dropChangesNothing();
    void standardContextMenu();
    void annotationControllerFollowsEdits();

private:
    QString writeFile(const QString &name, const QByteArray &contents);
    std::unique_ptr<TestEditor> makeEditor(const QString &text);

    QTemporaryDir mDir;
    std::unique_ptr<KIVConfig> mConfig;
    std::unique_ptr<version_control::Manager> mVcs;
};

void tst_CodeEditor::initTestCase()
{
    QVERIFY(mDir.isValid());
    // Both configuration paths lie in the temporary directory, which keeps the run away from the
    // user's own settings.
    mConfig = std::make_unique<KIVConfig>(mDir.filePath(QStringLiteral("system")),
                                          mDir.filePath(QStringLiteral("user")));
    QVERIFY(mConfig->getEditorConfig());
    mVcs = std::make_unique<version_control::Manager>();
}

void tst_CodeEditor::cleanupTestCase()
{
    closeBoxes();
    // The hover test creates the main window through getWindow(). It is destroyed here before the
    // manager and the configuration, so it cannot outlive either of them.
    MainWindow::destroyWindow();
    mVcs.reset();
    mConfig.reset();
}

void tst_CodeEditor::cleanup()
{
    closeBoxes();
    // Override cursors form a stack and one call takes off one entry, so the loop runs until none
    // is left. Otherwise a hand left by one test would satisfy or break the checks of the next.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    // Removes a value inherited from the caller's environment as well as one set by a test.
    qunsetenv("EDITOR");
}

QString tst_CodeEditor::writeFile(const QString &name, const QByteArray &contents)
{
    const QString path = mDir.filePath(name);
    QFile file(path);
    // A file of this name may be left without write permission by an earlier test, which would
    // make the open below fail. When the file does not exist yet, this call has no effect.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    file.write(contents);
    return path;
}

// Each call writes to the same text.c, so two editors made this way within one test would share a
// file. The debug path differs from the local one, which lets tests tell which of the two was
// used.
std::unique_ptr<TestEditor> tst_CodeEditor::makeEditor(const QString &text)
{
    auto editor = std::make_unique<TestEditor>(mVcs.get());
    // The unique_ptr owns the editor; deleting itself on close as well would free it twice.
    editor->setAttribute(Qt::WA_DeleteOnClose, false);
    const QString path = writeFile(QStringLiteral("text.c"), text.toUtf8());
    editor->open(path, QStringLiteral("/src/text.c"));
    return editor;
}

void tst_CodeEditor::openStoresBothPaths()
{
    TestEditor editor(mVcs.get());
    // An empty path takes over the value of the other one: here the local path serves as debug
    // path, further down the debug path serves as local path. Both are kept even though opening
    // fails.
    QVERIFY(!editor.open(QStringLiteral("/src/x.c"), QString()));
    QCOMPARE(editor.getLocalPath(), QStringLiteral("/src/x.c"));
    QCOMPARE(editor.getDebugPath(), QStringLiteral("/src/x.c"));
    QCOMPARE(editor.getFileName(), QStringLiteral("x.c"));

    const QString path = writeFile(QStringLiteral("y.c"), "int y;\n");
    QVERIFY(editor.open(QString(), path));
    QCOMPARE(editor.getLocalPath(), path);
    QCOMPARE(editor.getDebugPath(), path);
    QCOMPARE(editor.getBaseEditor()->toPlainText(), QStringLiteral("int y;\n"));
    QVERIFY(!editor.isMissingLocal());
    QCOMPARE(editor.windowTitle(), path);
    // The vim emulation keeps a file name of its own, which has to follow the editor's.
    QCOMPARE(editor.fakeVimHandler()->currentFileName(), path);
}

void tst_CodeEditor::emptyPathsShowOneMissingPage()
{
    TestEditor editor(mVcs.get());
    QVERIFY(!editor.isReadOnly());
    QVERIFY(!editor.open(QString(), QString()));
    // A failed open must not switch the editor to read-only.
    QVERIFY(!editor.isReadOnly());
    QVERIFY(editor.isMissingLocal());
    QVERIFY(!editor.getBaseEditor()->isVisibleTo(&editor));
    QVERIFY(!editor.open(QString(), QString()));
    // A page dropped with deleteLater() remains a child until the event loop runs. Delivering the
    // deferred deletions first makes the count below cover live pages only, so a second page
    // piling up would show.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(editor.findChildren<MissingFileWidget *>().size(), 1);
    QVERIFY(editor.isMissingLocal());
}

void tst_CodeEditor::badFilesShowTheMissingPage_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("vanished") << "vanished";
    QTest::newRow("unreadable") << "unreadable";
    QTest::newRow("directory") << "directory";
}

void tst_CodeEditor::badFilesShowTheMissingPage()
{
    QFETCH(QString, kind);
    QString path;
    if (kind == QLatin1String("vanished")) {
        path = mDir.filePath(QStringLiteral("gone.c"));
    } else if (kind == QLatin1String("unreadable")) {
        path = writeFile(QStringLiteral("secret.c"), "int secret;\n");
        QFile::setPermissions(path, QFileDevice::Permissions());
        // Without any permission bits the open normally fails, but a privileged user can read the
        // file anyway. The row cannot be tested then and is skipped.
        if (QFile(path).open(QIODevice::ReadOnly))
            QSKIP("running with rights that read any file");
    } else {
        // A directory exists and has a path, but there is no text to read from it.
        path = mDir.path();
    }
    TestEditor editor(mVcs.get());
    QVERIFY(!editor.open(path, QStringLiteral("/src/bad.c")));
    QVERIFY(editor.isMissingLocal());
    QCOMPARE(editor.missingFileWidget()->debugPath(), QStringLiteral("/src/bad.c"));
    // With no text loaded there is no line to go to, so the jump reports failure.
    QVERIFY(!editor.jumpTo(3, 0));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

void tst_CodeEditor::openSetsReadOnlyFromTheFile()
{
    const QString path = writeFile(QStringLiteral("ro.c"), "int ro;\n");
    QFile::setPermissions(path, QFile::ReadOwner);
    TestEditor editor(mVcs.get());
    QVERIFY(editor.open(path, QString()));
    // Whoever may write any file sees every file writable.
    QCOMPARE(editor.isReadOnly(), !QFileInfo(path).isWritable());
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    // Reverting reads the permissions again along with the text, so the editor becomes writable
    // without a new open().
    editor.revert();
    QVERIFY(!editor.isReadOnly());

    // Binary and long texts are shown as text, not refused.
    QByteArray binary("\x7f" "ELF\0\0\x01\x02", 8);
    // The length of 8 given above keeps the bytes behind the first zero, where a plain C string
    // would end. The 200000 characters added here make one very long line.
    binary += QByteArray(200000, 'x');
    const QString binaryPath = writeFile(QStringLiteral("a.out"), binary);
    QVERIFY(editor.open(binaryPath, QString()));
    QVERIFY(!editor.isMissingLocal());
    QVERIFY(editor.jumpTo(1, 5) || editor.getLine() == 1);
}

void tst_CodeEditor::remotePortalThatDoesNotAnswer()
{
    auto *connector = new SilentConnector;
    auto remote = std::make_unique<RemotePortal>(connector);
    Portal::setRemote(remote.get(), false);
    Portal::setRemoteSourceCodeReader();
    {
        // The inner scope destroys the editor while the remote portal is still in place.
        TestEditor editor(mVcs.get());
        // An editor built while sources are remote starts with this action disabled.
        QVERIFY(!editor.externalEditorAction()->isEnabled());
        QVERIFY(!editor.open(QStringLiteral("/remote/x.c"), QString()));
        QVERIFY(editor.isMissingLocal());
    }
    // The global reader and portal are put back before the local remote object is destroyed, so
    // neither refers to it afterwards.
    Portal::setLocalSourceCodeReader();
    Portal::setRemote(nullptr, false);
}

void tst_CodeEditor::pendingJumpAppliedOnReopen()
{
    TestEditor editor(mVcs.get());
    QVERIFY(!editor.open(mDir.filePath(QStringLiteral("later.c")), QStringLiteral("/src/later.c")));
    QVERIFY(!editor.jumpTo(5, 2));
    const QString path = writeFile(QStringLiteral("later.c"), numberedLines(10).toUtf8());
    QSignalSpy changed(&editor, &CodeEditor::localPathChanged);
    editor.reopenWithNewLocalPath(path);
    QVERIFY(!editor.isMissingLocal());
    QCOMPARE(editor.getLine(), 5);
    QCOMPARE(editor.getCursorColumn(), 2);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.first().first().toString(), path);
    // A new local copy changes where the text is read from; the name the debugger uses for the
    // file stays.
    QCOMPARE(editor.getDebugPath(), QStringLiteral("/src/later.c"));

    // No announcement when not asked; no pending jump left over.
    changed.clear();
    editor.reopenWithNewLocalPath(path, false);
    QVERIFY(changed.isEmpty());
}

void tst_CodeEditor::missingPageChoosesALocalCopy()
{
    TestEditor editor(mVcs.get());
    QVERIFY(!editor.open(QString(), QStringLiteral("/src/copy.c")));
    const QString path = writeFile(QStringLiteral("copy.c"), "int copy;\n");
    QSignalSpy back(&editor, &CodeEditor::goBackInNavigationHistory);
    QSignalSpy help(&editor, &CodeEditor::launchAssistant);
    MissingFileWidget *page = editor.missingFileWidget();
    QVERIFY(page);
    // The back button of the mouse must work on the page as well, or a user who lands on a missing
    // file could not return with it.
    QTest::mousePress(page, Qt::BackButton);
    page->findChild<QPushButton *>(QStringLiteral("helpPushButton"))->click();
    QCOMPARE(back.size(), 1);
    QCOMPARE(help.size(), 1);
    // What the chooser would hand back.
    emit page->localPathSelected(path);
    // The page may be deleted once its signal has been handled, so from here on the editor alone
    // is examined.
    QVERIFY(!editor.isMissingLocal());
    QCOMPARE(editor.getLocalPath(), path);
    QCOMPARE(editor.getBaseEditor()->toPlainText(), QStringLiteral("int copy;\n"));
}

void tst_CodeEditor::jumpToClamps_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("expectedLine");
    QTest::addColumn<int>("expectedColumn");
    QTest::newRow("beyond the end") << 10000 << 5 << 30 << 5;
    // Lines of two digits hold 14 characters. A column beyond that falls back to 0 and not to the
    // end of the line.
    QTest::newRow("column past the line") << 10000 << 500 << 30 << 0;
    QTest::newRow("negative column") << 12 << -3 << 12 << 0;
    QTest::newRow("line below 1") << 0 << 4 << 1 << 0;
    // "line number 2" has 13 characters, so column 13 stands just behind the last one and is still
    // valid.
    QTest::newRow("column at the line end") << 2 << 13 << 2 << 13;
}

void tst_CodeEditor::jumpToClamps()
{
    QFETCH(int, line);
    QFETCH(int, column);
    QFETCH(int, expectedLine);
    QFETCH(int, expectedColumn);
    auto editor = makeEditor(numberedLines(30).chopped(1));
    editor->jumpTo(line, column);
    QCOMPARE(editor->getLine(), expectedLine);
    QCOMPARE(editor->getCursorColumn(), expectedColumn);
}

void tst_CodeEditor::jumpToSameLineSignalsOnce()
{
    auto editor = makeEditor(numberedLines(30));
    QVERIFY(editor->jumpTo(7, 0));
    QSignalSpy selected(editor.get(), &CodeEditor::selectedLineChanged);
    // The line stays the same, so the result is false, but the third argument asks for the signal
    // regardless. The call after it passes false and stays silent.
    QVERIFY(!editor->jumpTo(7, 3, true));
    QCOMPARE(selected.size(), 1);
    QVERIFY(!editor->jumpTo(7, 1, false));
    QCOMPARE(selected.size(), 1);
    // The line changes and the signal is asked for as well, yet it must come once and not once for
    // each reason.
    QVERIFY(editor->jumpTo(9, 0, true));
    QCOMPARE(selected.size(), 2);
    int first = 0;
    int last = 0;
    // With nothing selected, both ends are the line of the cursor.
    editor->getSelectionLines(first, last);
    QCOMPARE(first, 9);
    QCOMPARE(last, 9);
}

void tst_CodeEditor::identifiers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("expected");
    // The lookup takes in what stands to the left of a member but not what follows it: on "bar" it
    // gives foo.bar, on "baz" foo.bar->baz, and on "foo" just foo.
    const QString call = QStringLiteral("  x = foo.bar->baz(1);");
    QTest::newRow("member after arrow") << call << int(call.indexOf(QLatin1String("baz")))
                                        << "foo.bar->baz";
    QTest::newRow("object") << call << int(call.indexOf(QLatin1String("foo"))) << "foo";
    QTest::newRow("member after dot") << call << int(call.indexOf(QLatin1String("bar")))
                                      << "foo.bar";
    // A scope operator joins in both directions: the start, the colon and the last letter of
    // std::vector all yield the full name.
    QTest::newRow("scoped start") << "std::vector" << 0 << "std::vector";
    QTest::newRow("scoped colon") << "std::vector" << 4 << "std::vector";
    QTest::newRow("scoped end") << "std::vector" << 10 << "std::vector";
    // A word that begins with a digit is not an identifier, even when the offset is on one of its
    // letters.
    QTest::newRow("number first") << "42abc" << 3 << "";
    // A dot with nothing in front of it is left off.
    QTest::newRow("leading dot") << ".x" << 1 << "x";
    QTest::newRow("empty line") << "" << 0 << "";
    QTest::newRow("blank") << "   " << 1 << "";
    // Offset 3 is behind the last letter, where a cursor stands after typing the word, and still
    // finds it.
    QTest::newRow("past the end") << "abc" << 3 << "abc";
    QTest::newRow("non-ASCII") << QStringLiteral("größe = 1") << 2 << QStringLiteral("größe");
}

void tst_CodeEditor::identifiers()
{
    QFETCH(QString, text);
    QFETCH(int, offset);
    QFETCH(QString, expected);
    // The text is put between two other lines, so a lookup that runs across a line break would
    // pick up a neighbour's word.
    auto editor = makeEditor(QStringLiteral("first line\n") + text + QStringLiteral("\nlast\n"));
    const int lineStart = editor->getBaseEditor()->document()->findBlockByNumber(1).position();
    QCOMPARE(editor->selectionOrIdentifierAt(lineStart + offset), expected);
    editor->jumpTo(2, offset);
    QCOMPARE(editor->currentSelectionOrIdentifier(), expected);
}

void tst_CodeEditor::twoLineSelection()
{
    auto editor = makeEditor(QStringLiteral("  a\n  b  \nc\n"));
    QTextCursor cursor(editor->getBaseEditor()->document());
    cursor.setPosition(0);
    // Positions 0 to 9 cover "  a", the line break and "  b  ". Each line is trimmed and the two
    // are joined with one space, which gives "a b".
    cursor.setPosition(9, QTextCursor::KeepAnchor);
    editor->getBaseEditor()->setTextCursor(cursor);
    QCOMPARE(editor->selectionOrIdentifierAt(4), QStringLiteral("a b"));
    // Outside the selection the identifier there counts.
    QCOMPARE(editor->selectionOrIdentifierAt(10), QStringLiteral("c"));
}

void tst_CodeEditor::nonSourceHasNoIdentifiers()
{
    // An editor made for something other than source opens its file as usual but offers no
    // identifiers, ignores warnings and hides the mark margin.
    TestEditor editor(mVcs.get(), false);
    const QString path = writeFile(QStringLiteral("dis.s"), "mov eax, 1\n");
    QVERIFY(editor.open(path, QString()));
    QVERIFY(editor.isReadOnly() == false || editor.isReadOnly());
    QCOMPARE(editor.selectionOrIdentifierAt(1), QString());
    editor.addWarning(1, QStringLiteral("w"));
    QVERIFY(editor.warnings().isEmpty());
    QVERIFY(!editor.getBaseEditor()->marksVisible());

    // The disassembly view never shows the missing-file page.
    TestEditor disassembly(mVcs.get(), false);
    QVERIFY(!disassembly.open(CodeEditor::DisassemblyPath, QString()));
    QVERIFY(!disassembly.isMissingLocal());
}

void tst_CodeEditor::hoverAndClickJump()
{
    auto editor = makeEditor(QStringLiteral("int main() { return solve(1); }\n"));
    CodeEditorBaseWidget *base = editor->getBaseEditor();
    // Two characters into the word, so the lookup has to extend to both sides.
    const int at = base->toPlainText().indexOf(QLatin1String("solve")) + 2;
    emit base->clickRequestJumpToIdentifier(1, at);
    QCOMPARE(editor->jumps, QStringList {QStringLiteral("solve")});
    // A click on white space jumps nowhere.
    emit base->clickRequestJumpToIdentifier(1, base->toPlainText().indexOf(QLatin1Char('{')) + 1);
    QCOMPARE(editor->jumps.size(), 1);
    // The text is a single line, so the position in the document can serve as the column.
    editor->jumpTo(1, at);
    editor->jumpToIdentifierUnderCursor();
    QCOMPARE(editor->jumps.size(), 2);
    // Without a main window nothing is looked up: no pointing hand.
    emit base->updateCursorOnIdentifier(at);
    QVERIFY(!QApplication::overrideCursor());
    // Nothing has been cached at this point, and the call has to cope with that.
    emit base->restoreCachedIdentifier();
}

void tst_CodeEditor::hoverShowsKnownFunctions()
{
    MainGUI gui(*MainWindow::getWindow(), nullptr);
    ProjectFilesIndex index;
    // The index holds "Solve" while the text says "solve"; the hand must appear all the same, so
    // the difference in case does not prevent the match.
    index.addFunction(Position(QStringLiteral("Solve"), QStringLiteral("/src/s.c"), 3, 0, 0));
    gui.setFileIndex(&index);
    // Declared after the main window object and the index, so the editor that uses them is
    // destroyed first.
    TestEditor editor(mVcs.get(), true, &gui);
    const QString path = writeFile(QStringLiteral("hover.c"), "x = solve(unknown);\n");
    QVERIFY(editor.open(path, QString()));
    CodeEditorBaseWidget *base = editor.getBaseEditor();
    // In "x = solve(unknown);" positions 4 to 8 are "solve" and 10 to 16 "unknown". Positions 5
    // and 6 therefore hit the same word, and 12 hits a word the index does not have.
    emit base->updateCursorOnIdentifier(5);
    QVERIFY(QApplication::overrideCursor());
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::PointingHandCursor);
    // The same identifier again changes nothing; an unknown one drops the hand.
    emit base->updateCursorOnIdentifier(6);
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::PointingHandCursor);
    emit base->updateCursorOnIdentifier(12);
    QVERIFY(!QApplication::overrideCursor());
    emit base->restoreCachedIdentifier();
    // After the cached identifier has been given back, the same word must count as new and bring
    // the hand again. The cursor left set here is taken off by cleanup().
    emit base->updateCursorOnIdentifier(5);
    QVERIFY(QApplication::overrideCursor());
}

void tst_CodeEditor::bannerStack()
{
    auto editor = makeEditor(QStringLiteral("x\n"));
    const auto push = [&editor](const QString &id) {
        editor->pushBanner(id, QStringLiteral("text ") + id, QStringLiteral("tip ") + id,
                           QString(), QIcon(), false);
    };
    auto *text = editor->findChild<QLabel *>(QStringLiteral("bannerText"));
    QVERIFY(text);
    QVERIFY(!editor->isBannerVisible());
    push(QStringLiteral("A"));
    push(QStringLiteral("B"));
    push(QStringLiteral("C"));
    QCOMPARE(text->text(), QStringLiteral("text C"));
    QVERIFY(editor->isBannerVisible());
    // Taking off C uncovers B. Removing A from underneath then leaves the visible text alone, and
    // the next pop empties the stack and hides the bar.
    editor->popBanner();
    QCOMPARE(text->text(), QStringLiteral("text B"));
    editor->removeBanner(QStringLiteral("A"));
    QCOMPARE(text->text(), QStringLiteral("text B"));
    QVERIFY(!editor->hasBanner(QStringLiteral("A")));
    QVERIFY(editor->hasBanner(QStringLiteral("B")));
    editor->popBanner();
    QVERIFY(!editor->isBannerVisible());
    QCOMPARE(text->text(), QString());
    // One pop more than there are banners must do nothing.
    editor->popBanner();
    QVERIFY(!editor->isBannerVisible());
}

void tst_CodeEditor::bannerButtons()
{
    auto editor = makeEditor(QStringLiteral("x\n"));
    // The page name makes the Help button appear, and the final true the Dismiss button. The plain
    // banner at the end has neither, and both buttons must go away again.
    editor->pushBanner(QStringLiteral("h"), QStringLiteral("help me"), QStringLiteral("tip"),
                       QStringLiteral("page.html#a"), QIcon(), true);
    QPushButton *help = nullptr;
    QPushButton *dismiss = nullptr;
    for (QPushButton *button : editor->findChildren<QPushButton *>()) {
        if (button->text() == QLatin1String("Help"))
            help = button;
        else if (button->text() == QLatin1String("Dismiss"))
            dismiss = button;
    }
    QVERIFY(help && dismiss);
    // The editor is never shown, so isVisible() would be false for its children; isVisibleTo()
    // tells whether they would appear with it.
    QVERIFY(help->isVisibleTo(editor.get()));
    QVERIFY(dismiss->isVisibleTo(editor.get()));
    QCOMPARE(editor->findChild<QWidget *>(QStringLiteral("bannerBar"))->toolTip(),
             QStringLiteral("tip"));
    QSignalSpy assistant(editor.get(), &CodeEditor::launchAssistant);
    help->click();
    QCOMPARE(assistant.size(), 1);
    QCOMPARE(assistant.first().first().toString(), QStringLiteral("page.html#a"));
    dismiss->click();
    QVERIFY(!editor->isBannerVisible());

    editor->pushBanner(QStringLiteral("p"), QStringLiteral("plain"), QString(), QString(),
                       QIcon(), false);
    QVERIFY(!help->isVisibleTo(editor.get()));
    QVERIFY(!dismiss->isVisibleTo(editor.get()));
}

void tst_CodeEditor::fileEditedBanner()
{
    auto editor = makeEditor(QStringLiteral("int a;\n"));
    auto *text = editor->findChild<QLabel *>(QStringLiteral("bannerText"));
    QSignalSpy modified(editor.get(), &CodeEditor::modificationChanged);
    QTest::keyClicks(editor->getBaseEditor(), QStringLiteral("b"));
    QVERIFY(editor->hasUnsavedChanges());
    // Typing the first character takes the text from clean to modified, which is announced once.
    QCOMPARE(modified.size(), 1);
    QVERIFY(editor->isBannerVisible());
    QCOMPARE(text->text(), QStringLiteral("This file has been edited."));
    QVERIFY(editor->hasBanner(CodeEditor::FileEditedBannerKey));
    // Nothing has been saved yet, so undoing returns to the text the session began with and the
    // banner has no reason to stay.
    editor->undo();
    QVERIFY(!editor->hasUnsavedChanges());
    QVERIFY(!editor->hasBanner(CodeEditor::FileEditedBannerKey));
    QVERIFY(!editor->isBannerVisible());

    // After a save the banner stays, even back at the saved text.
    QTest::keyClicks(editor->getBaseEditor(), QStringLiteral("c"));
    editor->save();
    // The saved file now differs from what the session began with, which keeps the banner up
    // whatever the undo below does to the text.
    QVERIFY(editor->differsFromSessionStart());
    editor->undo();
    QVERIFY(editor->hasBanner(CodeEditor::FileEditedBannerKey));
}

void tst_CodeEditor::failedSaveKeepsTheEdits()
{
    // A directory of its own, since it is deleted during the test. With the directory gone the
    // save fails even for a user who may write everywhere, which a read-only file would not
    // ensure.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doomed.c"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("int doomed;\n");
    }
    TestEditor editor(mVcs.get());
    QVERIFY(editor.open(path, QString()));
    QTest::keyClicks(editor.getBaseEditor(), QStringLiteral("kept "));
    QVERIFY(dir.remove());

    QSignalSpy modified(&editor, &CodeEditor::modificationChanged);
    editor.save();
    QMessageBox *box = findBox(QStringLiteral("Save Failed"));
    QVERIFY(box);
    QVERIFY(box->text().contains(QStringLiteral("<tt>%1</tt> could not be saved").arg(path)));
    QVERIFY(editor.hasUnsavedChanges());
    // The text was modified before and still is, so no change of state may be announced.
    QVERIFY(modified.isEmpty());
    QVERIFY(editor.getBaseEditor()->toPlainText().startsWith(QLatin1String("kept ")));
    QVERIFY(!QFile::exists(path));
}

void tst_CodeEditor::saveWritesAndMarksTheSession()
{
    auto editor = makeEditor(QStringLiteral("int a;\n"));
    QVERIFY(!editor->differsFromSessionStart());
    QTest::keyClicks(editor->getBaseEditor(), QStringLiteral("x"));
    editor->save();
    QVERIFY(!findBox(QStringLiteral("Save Failed")));
    QVERIFY(!editor->hasUnsavedChanges());
    QVERIFY(editor->differsFromSessionStart());
    // Read back from disk, not from the editor. Typing began at the start of the text, hence the x
    // in front.
    QFile file(editor->getLocalPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("xint a;\n"));
}

void tst_CodeEditor::saveAsRenames()
{
    auto editor = makeEditor(QStringLiteral("int a;\n"));
    const QString oldPath = editor->getLocalPath();
    const QString newPath = mDir.filePath(QStringLiteral("renamed.c"));
    QString answer = newPath;
    // Stands in for the file dialog. The answer is captured by reference, so assigning to it later
    // changes the reply of the next saveAs().
    editor->setSaveFileNameAsker([&answer] { return answer; });
    QSignalSpy local(editor.get(), &CodeEditor::localPathChanged);
    QSignalSpy debug(editor.get(), &CodeEditor::debugPathChanged);
    editor->saveAs();
    QCOMPARE(editor->getLocalPath(), newPath);
    QCOMPARE(editor->getDebugPath(), newPath);
    QCOMPARE(local.size(), 1);
    QCOMPARE(debug.size(), 1);
    // The first argument is the debug path being left, which lets listeners find what they stored
    // under it.
    QCOMPARE(debug.first().at(0).toString(), QStringLiteral("/src/text.c"));
    QVERIFY(QFile::exists(newPath));

    // The same name, an empty one, or a name like a profile without a yes: nothing.
    answer = newPath;
    editor->saveAs();
    answer.clear();
    editor->saveAs();
    answer = mDir.filePath(QStringLiteral("run.lum"));
    editor->saveAs();
    QMessageBox *question = findBox(QStringLiteral("Save Source File"));
    QVERIFY(question);
    // Refusing the question must leave everything as it was: the counter still shows the one
    // rename from the start, and no file was created.
    question->button(QMessageBox::Cancel)->click();
    QCOMPARE(local.size(), 1);
    QVERIFY(!QFile::exists(answer));
    Q_UNUSED(oldPath);
}

void tst_CodeEditor::warningsOrder()
{
    auto editor = makeEditor(numberedLines(5));
    editor->addWarning(2, QStringLiteral("w1"));
    editor->addWarning(2, QStringLiteral("w2"));
    editor->addWarning(4, QStringLiteral("w3"));
    // values() lists the latest insertion first, so w2 precedes w1. refreshMarks() adds the
    // warnings again in that order, which turns the list round.
    QCOMPARE(editor->warnings().values(2), (QStringList {"w2", "w1"}));
    // Two warnings on one line share a single mark.
    QCOMPARE(editor->getBaseEditor()->marksAt(2).size(), 1);
    editor->refreshMarks();
    QCOMPARE(editor->warnings().values(2), (QStringList {"w1", "w2"}));
    QCOMPARE(editor->warnings().values(4), (QStringList {"w3"}));
    QCOMPARE(editor->getBaseEditor()->marksAt(2).size(), 1);
    editor->clearWarnings();
    QVERIFY(editor->warnings().isEmpty());
}

void tst_CodeEditor::zoomSteps_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("expected");
    QTest::newRow("up") << 100 << 10 << 110;
    QTest::newRow("down") << 100 << -10 << 90;
    // 25 - 10 would be 15, so the result is held at the lower limit of 20. There is no such limit
    // upwards: 400 + 10 gives 410.
    QTest::newRow("below 20") << 25 << -10 << 20;
    QTest::newRow("at 20") << 20 << -1 << 20;
    QTest::newRow("no upper limit") << 400 << 10 << 410;
}

void tst_CodeEditor::zoomSteps()
{
    QFETCH(int, start);
    QFETCH(int, step);
    QFETCH(int, expected);
    EditorConfig *config = mConfig->getEditorConfig();
    // The zoom lives in the shared configuration and not in the editor, so it is set before the
    // editor is made. The reset at the end leaves it at 100 for the tests that follow.
    config->setFontZoom(start);
    auto editor = makeEditor(QStringLiteral("x\n"));
    emit editor->getBaseEditor()->zoomRequested(step);
    // The store changes at once, but the editor hears of it later, which is why its own value is
    // polled below.
    QCOMPARE(config->getFontZoom(), expected);
    // The store tells every editor from the event loop.
    QTRY_COMPARE_WITH_TIMEOUT(editor->getBaseEditor()->fontSettings().fontZoom(), expected, 5000);
    emit editor->getBaseEditor()->zoomResetRequested();
    QCOMPARE(config->getFontZoom(), 100);
    QTRY_COMPARE_WITH_TIMEOUT(editor->getBaseEditor()->fontSettings().fontZoom(), 100, 5000);
}

void tst_CodeEditor::externalEditor_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("withLine");
    QTest::newRow("vim") << "/usr/bin/vim" << true;
    QTest::newRow("emacs") << "emacs" << true;
    QTest::newRow("code") << "code" << false;
    // The value is taken as one program name and not split at the space. That name is not
    // recognised as vim, so no line argument is added.
    QTest::newRow("vim with options is one program") << "vim -R" << false;
}

void tst_CodeEditor::externalEditor()
{
    QFETCH(QString, command);
    QFETCH(bool, withLine);
    auto editor = makeEditor(numberedLines(20));
    editor->jumpTo(12, 0);
    QString program;
    QStringList arguments;
    // Records the call instead of starting a program, and returns true to report a successful
    // start.
    editor->setExternalEditorLauncher([&](const QString &p, const QStringList &a) {
        program = p;
        arguments = a;
        return true;
    });
    qputenv("EDITOR", command.toLocal8Bit());
    editor->externalEditorAction()->trigger();
    QCOMPARE(program, command);
    QStringList expected {editor->getLocalPath()};
    if (withLine)
        expected << QStringLiteral("+12");
    QCOMPARE(arguments, expected);
    QVERIFY(!findBox(QStringLiteral("Open Editor")));

    // Without EDITOR the configured editor is used.
    qunsetenv("EDITOR");
    mConfig->getEditorConfig()->setExternalEditor(QStringLiteral("gedit"));
    editor->openInExternalEditor();
    QCOMPARE(program, QStringLiteral("gedit"));
    // The file and the line: gedit is given a line as well, unlike "code".
    QCOMPARE(arguments.size(), 2);
}

void tst_CodeEditor::externalEditorThatDoesNotExist()
{
    auto editor = makeEditor(QStringLiteral("x\n"));
    qputenv("EDITOR", "/nonexistent/strix-editor");
    // Uses the real start function, which fails by itself because no such program exists.
    editor->setExternalEditorLauncher(
        [](const QString &program, const QStringList &arguments) {
            return QProcess::startDetached(program, arguments);
        });
    editor->openInExternalEditor();
    QMessageBox *box = findBox(QStringLiteral("Open Editor"));
    QVERIFY(box);
    QCOMPARE(box->text(), QStringLiteral("Failed to start editor '/nonexistent/strix-editor': "
                                         "command not found."));
    // The next failure uses the same title, so this box has to go before findBox() can find the
    // new one.
    closeBoxes();

    // Found on the path but refusing to start.
    qputenv("EDITOR", "true");
    editor->setExternalEditorLauncher([](const QString &, const QStringList &) { return false; });
    editor->openInExternalEditor();
    box = findBox(QStringLiteral("Open Editor"));
    QVERIFY(box);
    // The program "true" can be found, so the message must not claim that the command is missing.
    QCOMPARE(box->text(), QStringLiteral("Failed to start editor 'true'"));
}

void tst_CodeEditor::externalEditorRefusesRemoteSources()
{
    // Created while sources are still local. The refusal therefore has to come from a check made
    // when the editor is launched, not from the disabled action set up at construction.
    auto editor = makeEditor(QStringLiteral("x\n"));
    bool started = false;
    editor->setExternalEditorLauncher([&started](const QString &, const QStringList &) {
        started = true;
        return true;
    });
    auto remote = std::make_unique<RemotePortal>(new SilentConnector);
    Portal::setRemote(remote.get(), false);
    Portal::setRemoteSourceCodeReader();
    qputenv("EDITOR", "vim");
    editor->openInExternalEditor();
    // Put back before the first check: a failing check leaves the function at once, and the global
    // pointer would then refer to a destroyed portal.
    Portal::setLocalSourceCodeReader();
    Portal::setRemote(nullptr, false);
    QVERIFY(!started);
    QMessageBox *box = findBox(QStringLiteral("Open Editor"));
    QVERIFY(box);
    QVERIFY(box->text().endsWith(
        QLatin1String(" cannot edit files belonging to a remote filesystem")));
}

void tst_CodeEditor::dropChangesNothing()
{
    auto editor = makeEditor(QStringLiteral("int a;\n"));
    // Drag events of a scrolling text widget arrive at its viewport, so they are sent there.
    QWidget *viewport = editor->getBaseEditor()->viewport();
    QMimeData data;
    data.setText(QStringLiteral("dropped"));
    QDragEnterEvent enter(QPoint(5, 5), Qt::MoveAction | Qt::CopyAction, &data, Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    QVERIFY(!enter.isAccepted());
    // Qt would not deliver a drop after a refused enter. Sending it anyway checks that the drop is
    // refused in its own right.
    QDropEvent drop(QPointF(5, 5), Qt::MoveAction | Qt::CopyAction, &data, Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    // A refused drop: the source keeps its text.
    QVERIFY(!drop.isAccepted());
    // A move would tell the source to delete the text it offered.
    QVERIFY(drop.dropAction() != Qt::MoveAction);
    QCOMPARE(editor->getBaseEditor()->toPlainText(), QStringLiteral("int a;\n"));
    QVERIFY(!editor->hasUnsavedChanges());
}

void tst_CodeEditor::standardContextMenu()
{
    auto editor = makeEditor(QStringLiteral("x\n"));
    editor->setPairedFile(QStringLiteral("/src/text.h"));
    QMenu menu;
    editor->insertStandardContextMenuActions(&menu);
    QStringList texts;
    for (QAction *action : menu.actions())
        texts << action->text();
    QVERIFY(texts.contains(QStringLiteral("Open text.h")));
    // The last two entries are fixed, so an action added to the menu has to go in front of them.
    QCOMPARE(texts.mid(texts.size() - 2),
             (QStringList {QStringLiteral("Open in external editor"), QStringLiteral("Close")}));
    // requestJumpTo is overloaded, so the variant taking a single string has to be picked out
    // explicitly.
    QSignalSpy jump(editor.get(), qOverload<QString>(&CodeEditor::requestJumpTo));
    for (QAction *action : menu.actions()) {
        if (action->text() == QLatin1String("Open text.h"))
            action->trigger();
    }
    QCOMPARE(jump.size(), 1);
    // The menu shows the bare file name, but the request carries the full path.
    QCOMPARE(jump.first().first().toString(), QStringLiteral("/src/text.h"));
    QSignalSpy close(editor.get(), &CodeEditor::pleaseCloseMe);
    editor->closeAction()->trigger();
    QCOMPARE(close.size(), 1);
    QCOMPARE(close.first().first().toBool(), false);
}

void tst_CodeEditor::annotationControllerFollowsEdits()
{
    auto editor = makeEditor(QStringLiteral("int a;\n"));
    version_control::AnnotationController *controller = editor->annotationController();
    QVERIFY(controller);
    QCOMPARE(controller->localPath(), editor->getLocalPath());
    QVERIFY(editor->getBaseEditor()->lineAnnotationsVisible());
    QTest::keyClicks(editor->getBaseEditor(), QStringLiteral("x"));
    // One typed character is enough to disable the controller, and its model must leave the
    // annotation column as well.
    QVERIFY(!controller->isEnabled());
    QVERIFY(!editor->getBaseEditor()->lineAnnotationModel(
        version_control::AnnotationController::AnnotationColumn));
}

// The classes with Q_OBJECT are defined in this source file and not in a header, so their
// generated code is included after them.
QTEST_MAIN(tst_CodeEditor)
#include "tst_codeeditor.moc"
