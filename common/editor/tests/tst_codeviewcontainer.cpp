/*
 * Checks the tabbed editor container and the proxy that stacks it behind a blank page, driving
 * both with real key and mouse events and real files in a temporary directory. Most tests build a
 * container, fill it through makeEditor(), act on it, then compare page counts, find() results and
 * recorded signals. Where a close may raise a question, a BoxAnswerer is set up beforehand with
 * the replies to give, and its recorded titles show how often the user was asked. The tests share
 * mDir and the configuration, so cleanup() must clear leftover boxes and pending deletions between
 * them.
 */
#include "editortestsupport.h"

#include "common/config/kivconfig.h"
#include "common/editor/codeviewcontainer.h"
#include "common/editor/codeviewcontainerproxy.h"
#include "common/editor/findingfileswidget.h"
#include "common/editor/codeeditorbasewidget.h"
#include "common/mainwindow/maingui.h"
#include "common/mainwindow/mainwindow.h"

#include <QFile>
#include <QSignalSpy>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QtTest>

#include <memory>

namespace {

// Counts the editors handed to the controller.
class CountingGUI : public MainGUI
{
public:
    // The window is dereferenced here, so a CountingGUI can only be built while the main window is
    // available, that is before cleanupTestCase() destroys it.
    CountingGUI()
        : MainGUI(*MainWindow::getWindow(), nullptr)
    {
    }
    // Only records the pointer and does not call the base class, so the list shows exactly which
    // editors were registered, and in which order. The list does not own them.
    void registerEditor(CodeEditor *editor) override { registered << editor; }
    QList<CodeEditor *> registered;
};

// A file that cannot be opened reads as empty, so a startsWith() check on the result then fails
// just as it does for missing text.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class tst_CodeViewContainer : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the private slots in the order declared here. The init and cleanup names are
    // hooks rather than tests, and a slot ending in _data supplies the rows for the test of the
    // same name.
    void initTestCase();
    void cleanupTestCase();
    // Runs after each data row too, not just after each test function, so rows do not see each
    // other's message boxes.
    void cleanup();

    void construction();
    void disassemblyComesFirstWithoutCloseButtons();
    void tabLabelsFollowTheEditor();
    void closeAsksAboutUnsavedChanges_data();
    void closeAsksAboutUnsavedChanges();
    void failedSaveKeepsThePage();
    void closingWithoutQuestion();
    void lastPageClosedOnceThenBlank();
    void debugPathChangesMoveTheEntry();
    void allCodeDocsSortedByDebugPath();
    void spellingsOfOnePathFindOnePage_data();
    void spellingsOfOnePathFindOnePage();
    void localPathFindsItsPage_data();
    void localPathFindsItsPage();
    void selectAdjacentWraps_data();
    void selectAdjacentWraps();
    void stealKeepsOnePagePerDebugPath();
    void stealStopsAtAPageThatStays_data();
    void stealStopsAtAPageThatStays();
    void findingFilesPage();
    void findingFilesLinks();
    void keysAndMiddleButtonClose();

private:
    TestEditor *makeEditor(const QString &name, const QString &debugPath = QString());

    // Declared before mConfig, so it is destroyed after it; the configuration's directories lie
    // inside this one.
    QTemporaryDir mDir;
    std::unique_ptr<KIVConfig> mConfig;
};

void tst_CodeViewContainer::initTestCase()
{
    QVERIFY(mDir.isValid());
    // Both configuration directories are placed under the temporary directory, which keeps the
    // tests away from the settings of whoever runs them.
    mConfig = std::make_unique<KIVConfig>(mDir.filePath(QStringLiteral("system")),
                                          mDir.filePath(QStringLiteral("user")));
    // QSignalSpy stores signal arguments as QVariants, so these pointer types must be known to the
    // meta-type system before a spy records them.
    qRegisterMetaType<CodeEditor *>();
    qRegisterMetaType<CodeViewContainerProxy *>();
}

void tst_CodeViewContainer::cleanupTestCase()
{
    closeMessageBoxes();
    // The window goes first and the configuration after it, so the configuration still exists
    // while the window is being torn down.
    MainWindow::destroyWindow();
    mConfig.reset();
}

void tst_CodeViewContainer::cleanup()
{
    closeMessageBoxes();
    // deleteLater() takes effect only when its event is delivered, and no event loop runs between
    // tests. Delivering the events here makes closed pages really go before the next test starts.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Writes a small file and opens it in a new editor without a parent; the tests then hand it to a
// container. For "a.c" the text is "int a;" and the default debugger path is "/src/a.c". An empty
// debugPath means that default, so tests that want a truly empty one call open() themselves.
// Calling it twice with one name gives two editors on the same local file.
TestEditor *tst_CodeViewContainer::makeEditor(const QString &name, const QString &debugPath)
{
    auto *editor = new TestEditor;
    const QString path = writeTestFile(mDir, name, "int " + name.left(1).toLatin1() + ";\n");
    editor->open(path, debugPath.isEmpty() ? QStringLiteral("/src/") + name : debugPath);
    return editor;
}

void tst_CodeViewContainer::construction()
{
    CodeViewContainerProxy proxy;
    // The qualified call counts the stack's own two layers, blank page and tab container. The
    // proxy's plain count() means editor pages instead, as the check for 1 further down shows.
    QCOMPARE(proxy.QStackedWidget::count(), 2);
    QCOMPARE(proxy.currentIndex(), 0);
    QCOMPARE(proxy.focusProxy(), proxy.container());
    CodeViewContainer *tabs = proxy.container();
    QCOMPARE(tabs->objectName(), QStringLiteral("CodeViewContainer"));
    QVERIFY(tabs->tabsClosable());
    QVERIFY(tabs->isMovable());
    QVERIFY(tabs->documentMode());
    QCOMPARE(tabs->focusPolicy(), Qt::StrongFocus);

    proxy.addEditor(makeEditor(QStringLiteral("a.c")));
    QCOMPARE(proxy.currentWidget(), tabs);
    QCOMPARE(proxy.count(), 1);
    QCOMPARE(proxy.tabLabel(proxy.page(0)), QStringLiteral("a.c"));
    QCOMPARE(tabs->tabToolTip(0), mDir.filePath(QStringLiteral("a.c")));
    // A label can be set from outside and need not match the file name.
    proxy.updateTabText(0, QStringLiteral("other"));
    QCOMPARE(tabs->tabText(0), QStringLiteral("other"));
}

void tst_CodeViewContainer::disassemblyComesFirstWithoutCloseButtons()
{
    CodeViewContainer tabs;
    tabs.addEditor(makeEditor(QStringLiteral("a.c")));
    auto *disassembly = new TestEditor;
    disassembly->open(CodeEditor::DisassemblyPath, CodeEditor::DisassemblyPath);
    disassembly->setReadOnly(true);
    // Added second, yet expected at index 0: the disassembly page goes in front of pages that are
    // already there.
    tabs.addEditor(disassembly);
    QCOMPARE(tabs.indexOf(disassembly), 0);
    // The editor is read-only, but this label carries no "[read-only]" suffix, unlike that of an
    // ordinary file.
    QCOMPARE(tabs.tabText(0), QStringLiteral("Disassembly"));
    QVERIFY(tabs.tabIcon(0).isNull());
    QCOMPARE(tabs.tabBar()->tabButton(0, QTabBar::LeftSide), nullptr);
    QCOMPARE(tabs.tabBar()->tabButton(0, QTabBar::RightSide), nullptr);
    // The widget style decides which side the close button is on, so either side will do for the
    // ordinary page.
    QVERIFY(tabs.tabBar()->tabButton(1, QTabBar::RightSide)
            || tabs.tabBar()->tabButton(1, QTabBar::LeftSide));
}

void tst_CodeViewContainer::tabLabelsFollowTheEditor()
{
    CodeViewContainer tabs;
    TestEditor *editor = makeEditor(QStringLiteral("x.c"));
    editor->setReadOnly(true);
    tabs.addEditor(editor);
    QCOMPARE(tabs.tabText(0), QStringLiteral("x.c [read-only]"));

    // From here on nothing is called on the container, so the label can only change because it
    // follows the editor's own state.
    editor->setReadOnly(false);
    QTest::keyClicks(editor->getBaseEditor(), QStringLiteral("y"));
    QCOMPARE(tabs.tabText(0), QStringLiteral("x.c*"));
    // Clearing the document's modified flag is enough to drop the star; no save takes place.
    editor->getBaseEditor()->document()->setModified(false);
    QCOMPARE(tabs.tabText(0), QStringLiteral("x.c"));
}

void tst_CodeViewContainer::closeAsksAboutUnsavedChanges_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("saved");
    // Only Cancel keeps the page, and only Save changes the file on disk.
    QTest::newRow("save") << QMessageBox::Save << true << true;
    QTest::newRow("discard") << QMessageBox::Discard << true << false;
    QTest::newRow("cancel") << QMessageBox::Cancel << false << false;
}

void tst_CodeViewContainer::closeAsksAboutUnsavedChanges()
{
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(bool, closed);
    QFETCH(bool, saved);
    CodeViewContainer tabs;
    // The "<" in the name shows that the file name is escaped before it goes into the HTML text of
    // the question. The file is written again for each row, so text saved by the "save" row does
    // not reach the next one.
    TestEditor *editor = makeEditor(QStringLiteral("a<b.c"));
    QPointer<TestEditor> guard(editor);
    tabs.addEditor(editor);
    // The cursor starts at the top of the document, so typed text comes before the old content.
    // That is why the checks below use startsWith().
    QTest::keyClicks(editor->getBaseEditor(), QStringLiteral("edit "));

    BoxAnswerer answerer({answer});
    // The literal 0 picks the overload taking a tab index; false and true, used elsewhere, pick
    // the one that closes the current page, with true meaning no question.
    tabs.closeWindow(0);
    QCOMPARE(answerer.titles, QStringList{QStringLiteral("Unsaved Changes")});
    QCOMPARE(answerer.texts.first(),
             QStringLiteral("<p>The file <tt>a&lt;b.c</tt> has unsaved changes.</p><p>Would you "
                            "like to save before closing?</p>"));
    QCOMPARE(answerer.offered.first(),
             QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    QCOMPARE(tabs.count(), closed ? 0 : 1);
    // Looking the page up by debugger path checks that its entry goes together with the tab, and
    // stays when the close is cancelled.
    QCOMPARE(tabs.find(QStringLiteral("/src/a<b.c")) == nullptr, closed);
    QCOMPARE(readAll(mDir.filePath(QStringLiteral("a<b.c"))).startsWith("edit "), saved);
    // The closed editor is deleted later rather than at once, so the guard can only be tested
    // after the pending deletions are delivered.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(guard.isNull(), closed);
    if (!closed)
        QVERIFY(editor->getBaseEditor()->toPlainText().startsWith(QLatin1String("edit ")));
}

void tst_CodeViewContainer::failedSaveKeepsThePage()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doomed.c"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("int doomed;\n");
    }
    CodeViewContainer tabs;
    auto *editor = new TestEditor;
    QVERIFY(editor->open(path, QString()));
    tabs.addEditor(editor);
    QTest::keyClicks(editor->getBaseEditor(), QStringLiteral("kept "));
    // With its directory gone the file cannot be written, so the Save answer below must fail.
    QVERIFY(dir.remove());

    BoxAnswerer answerer({QMessageBox::Save});
    tabs.closeWindow(false);
    // One title only: the failure report is not among the boxes the answerer replied to. It is
    // still open after closeWindow() returns, which is why it is looked for among the top-level
    // widgets.
    QCOMPARE(answerer.titles.size(), 1);
    QCOMPARE(tabs.count(), 1);
    QVERIFY(editor->hasUnsavedChanges());
    QVERIFY(editor->getBaseEditor()->toPlainText().startsWith(QLatin1String("kept ")));
    bool reported = false;
    for (QWidget *widget : QApplication::topLevelWidgets())
        reported |= widget->windowTitle() == QLatin1String("Save Failed");
    QVERIFY(reported);
}

void tst_CodeViewContainer::closingWithoutQuestion()
{
    CodeViewContainer tabs;
    tabs.addEditor(makeEditor(QStringLiteral("a.c")));
    TestEditor *modified = makeEditor(QStringLiteral("b.c"));
    tabs.addEditor(modified);
    QTest::keyClicks(modified->getBaseEditor(), QStringLiteral("x"));
    tabs.showFindingFiles(QString(), QString());

    // Cancel would keep a page open, so an unexpected question would show up both in the counts
    // and in the recorded titles.
    BoxAnswerer answerer({QMessageBox::Cancel});
    tabs.closeWindow(false); // the finding-files page, current
    QCOMPARE(tabs.count(), 2);
    tabs.closeWindow(0); // unchanged
    QCOMPARE(tabs.count(), 1);
    tabs.setCurrentIndex(0);
    tabs.closeWindow(true); // modified, forced
    QCOMPARE(tabs.count(), 0);
    // With no pages left, closing the current page and closing an index out of range must both do
    // nothing.
    tabs.closeWindow(false);
    tabs.closeWindow(5);
    QVERIFY(answerer.titles.isEmpty());
}

void tst_CodeViewContainer::lastPageClosedOnceThenBlank()
{
    CodeViewContainerProxy proxy;
    QSignalSpy proxyClosed(&proxy, &CodeViewContainerProxy::lastDocClosed);
    QSignalSpy tabsClosed(proxy.container(), &CodeViewContainer::lastDocClosed);
    QSignalSpy current(&proxy, &CodeViewContainerProxy::currentWidgetChanged);
    // When the proxy tells, it still shows the container.
    int indexWhenTold = -1;
    connect(&proxy, &CodeViewContainerProxy::lastDocClosed, this,
            [&] { indexWhenTold = proxy.currentIndex(); });
    proxy.addEditor(makeEditor(QStringLiteral("a.c")));
    proxy.addEditor(makeEditor(QStringLiteral("b.c")));
    // Two pages were added but one change was signalled: the first page became current, and adding
    // the second left it so.
    QCOMPARE(current.size(), 1);
    QCOMPARE(current.first().first().value<QWidget *>(), proxy.page(0));
    // The first call closes one of two pages and must not raise lastDocClosed; the second closes
    // the last one and raises it once.
    proxy.closeWindow();
    proxy.closeWindow();
    QCOMPARE(tabsClosed.size(), 1);
    QCOMPARE(proxyClosed.size(), 1);
    QCOMPARE(proxyClosed.first().first().value<CodeViewContainerProxy *>(), &proxy);
    // Index 1 is the container and 0 the blank page. Listeners are told before the switch to
    // blank, so a slot still sees the container in front.
    QCOMPARE(indexWhenTold, 1);
    QCOMPARE(proxy.currentIndex(), 0);
    QCOMPARE(proxy.count(), 0);
    // Going blank is announced as a change to a null widget, so receivers of currentWidgetChanged
    // must accept null.
    QCOMPARE(current.last().first().value<QWidget *>(), nullptr);
}

void tst_CodeViewContainer::debugPathChangesMoveTheEntry()
{
    CodeViewContainer tabs;
    TestEditor *editor = makeEditor(QStringLiteral("a.c"), QStringLiteral("/src/a"));
    tabs.addEditor(editor);
    tabs.debugPathChanged(QStringLiteral("/src/a"), QStringLiteral("/src/b"));
    QCOMPARE(tabs.find(QStringLiteral("/src/b")), editor);
    QCOMPARE(tabs.find(QStringLiteral("/src/a")), nullptr);
    // No page has the old path, so the call must not create an entry for the new one.
    tabs.debugPathChanged(QStringLiteral("/src/none"), QStringLiteral("/src/c"));
    QCOMPARE(tabs.find(QStringLiteral("/src/c")), nullptr);
    QCOMPARE(tabs.allCodeDocs(), QList<CodeEditor *>{editor});
}

void tst_CodeViewContainer::allCodeDocsSortedByDebugPath()
{
    CodeViewContainer tabs;
    TestEditor *z = makeEditor(QStringLiteral("z.c"));
    TestEditor *a = makeEditor(QStringLiteral("a.c"));
    TestEditor *upper = makeEditor(QStringLiteral("M.c"));
    tabs.addEditor(z);
    tabs.addEditor(a);
    tabs.addEditor(upper);
    // The order is that of the paths, not of insertion or tabs, and is case-sensitive: "M" (77)
    // sorts before "a" (97), which sorts before "z" (122).
    QCOMPARE(tabs.allCodeDocs(), (QList<CodeEditor *>{upper, a, z}));
}

void tst_CodeViewContainer::spellingsOfOnePathFindOnePage_data()
{
    QTest::addColumn<QString>("opened");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<bool>("found");
    // Single dots and doubled slashes are ignored when paths are compared, while ".." is not
    // resolved: "lib/../a.py" and "a.py" remain two paths.
    QTest::newRow("dot segments") << "././a.py"
                                  << "a.py" << true;
    QTest::newRow("asked with dots") << "src/a.py"
                                     << "./src/./a.py" << true;
    QTest::newRow("doubled slash") << "/src//a.py"
                                   << "/src/a.py" << true;
    QTest::newRow("parent kept") << "lib/../a.py"
                                 << "a.py" << false;
    QTest::newRow("absolute is other") << "/a.py"
                                       << "a.py" << false;
}

void tst_CodeViewContainer::spellingsOfOnePathFindOnePage()
{
    QFETCH(QString, opened);
    QFETCH(QString, asked);
    QFETCH(bool, found);
    CodeViewContainer tabs;
    TestEditor *editor = makeEditor(QStringLiteral("a.py"), opened);
    tabs.addEditor(editor);
    QCOMPARE(tabs.find(asked), found ? editor : nullptr);
    // The old path is matched with the same tolerance as in find(), so a rename reported in
    // another spelling still moves the entry. In the rows that find nothing, "b.py" must stay
    // unknown as well.
    tabs.debugPathChanged(asked, QStringLiteral("b.py"));
    QCOMPARE(tabs.find(QStringLiteral("b.py")), found ? editor : nullptr);
}

void tst_CodeViewContainer::localPathFindsItsPage_data()
{
    QTest::addColumn<QString>("opened");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<bool>("found");
    // "%1" is the directory of the local file.
    QTest::newRow("debugger's file name") << "a.py"
                                          << "%1/a.py" << true;
    QTest::newRow("debugger's other directory") << "/build/a.py"
                                                << "%1/./a.py" << true;
    QTest::newRow("another local file") << "a.py"
                                        << "%1/b.py" << false;
    // Sharing a file name is not enough: a bare "a.py" matches neither the debugger path
    // "/build/a.py" nor the full local path. This row has no "%1", so arg() leaves it as it is.
    QTest::newRow("relative local name") << "/build/a.py"
                                         << "a.py" << false;
}

void tst_CodeViewContainer::localPathFindsItsPage()
{
    QFETCH(QString, opened);
    QFETCH(QString, asked);
    QFETCH(bool, found);
    CodeViewContainer tabs;
    // A second page with its own local file is present, so a lookup that returned just any page
    // would be noticed.
    TestEditor *other = makeEditor(QStringLiteral("c.py"));
    tabs.addEditor(other);
    TestEditor *editor = makeEditor(QStringLiteral("a.py"), opened);
    tabs.addEditor(editor);
    QCOMPARE(editor->getLocalPath(), mDir.filePath(QStringLiteral("a.py")));
    QCOMPARE(tabs.find(asked.arg(mDir.path())), found ? editor : nullptr);
    // Its own debugger path still finds it, and the other page stays its own.
    QCOMPARE(tabs.find(opened), editor);
    QCOMPARE(tabs.find(mDir.filePath(QStringLiteral("c.py"))), other);
}

void tst_CodeViewContainer::selectAdjacentWraps_data()
{
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("delta");
    QTest::addColumn<int>("expected");
    // The new index is current plus delta, wrapped into 0 to pages - 1. Going back from 0 gives
    // -1, so 2 of 3; 0 + 5 gives 5, so 2; 1 - 7 gives -6, so 0. C++'s % keeps the sign of a
    // negative operand, so a plain remainder would not do.
    QTest::newRow("back from the first") << 3 << 0 << -1 << 2;
    QTest::newRow("five on") << 3 << 0 << 5 << 2;
    QTest::newRow("on from the last") << 3 << 2 << 1 << 0;
    QTest::newRow("far back") << 3 << 1 << -7 << 0;
    // With no pages the current index is -1 and must stay so; wrapping by a count of zero would be
    // a division by zero.
    QTest::newRow("empty") << 0 << -1 << 1 << -1;
}

void tst_CodeViewContainer::selectAdjacentWraps()
{
    QFETCH(int, pages);
    QFETCH(int, current);
    QFETCH(int, delta);
    QFETCH(int, expected);
    CodeViewContainer tabs;
    for (int i = 0; i < pages; ++i)
        tabs.addEditor(makeEditor(QStringLiteral("%1.c").arg(i)));
    tabs.setCurrentIndex(current);
    tabs.selectAdjacentEditor(delta);
    QCOMPARE(tabs.currentIndex(), expected);
}

void tst_CodeViewContainer::stealKeepsOnePagePerDebugPath()
{
    // Declared before the parent, so the controller is destroyed after the containers and their
    // editors.
    CountingGUI gui;
    QWidget parent;
    auto *first = new CodeViewContainerProxy(&parent);
    auto *second = new CodeViewContainerProxy(&parent);
    TestEditor *kept = makeEditor(QStringLiteral("x.c"));
    first->addEditor(kept);
    // Same name, hence the same debugger path as the page in the first container. This is the
    // duplicate that must not be taken over.
    TestEditor *twin = makeEditor(QStringLiteral("x.c"));
    TestEditor *other = makeEditor(QStringLiteral("y.c"));
    second->addEditor(twin);
    second->addEditor(other);
    second->showFindingFiles(QString(), QString());
    QTest::keyClicks(twin->getBaseEditor(), QStringLiteral("t"));

    // Discard lets the page go, asked once.
    BoxAnswerer answerer({QMessageBox::Discard, QMessageBox::Discard});
    // showFindingFiles() had made its own page current; this brings the edited twin back to the
    // front before the steal.
    second->setCurrentPage(0);
    QVERIFY(first->stealDocsFrom(second, &gui));
    QCOMPARE(answerer.titles.size(), 1);
    QCOMPARE(second->count(), 0);
    QCOMPARE(second->currentIndex(), 0);
    // Of the three pages in the second container only y.c moves: the twin is dropped because x.c
    // is already here, and the finding-files page is closed without being carried over.
    QCOMPARE(first->count(), 2);
    QCOMPARE(first->find(QStringLiteral("/src/x.c")), kept);
    CodeEditor *copy = first->find(QStringLiteral("/src/y.c"));
    // The page arrives as a clone and not as the same object, so pointers to the old editor do not
    // refer to the new page. Only the clone is registered with the controller.
    QVERIFY(copy && copy != other);
    QCOMPARE(gui.registered, QList<CodeEditor *>{copy});
    QCOMPARE(other->clones, 1);
    QCOMPARE(twin->clones, 0);
}

void tst_CodeViewContainer::stealStopsAtAPageThatStays_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::newRow("cancel") << QMessageBox::Cancel;
    QTest::newRow("save fails") << QMessageBox::Save;
}

void tst_CodeViewContainer::stealStopsAtAPageThatStays()
{
    QFETCH(QMessageBox::StandardButton, answer);
    // Boxes left open earlier would be counted as failures below.
    closeMessageBoxes();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doomed.c"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("int doomed;\n");
    }
    CountingGUI gui;
    QWidget parent;
    auto *first = new CodeViewContainer(&parent);
    auto *second = new CodeViewContainer(&parent);
    // An unmodified page placed ahead of the one that will stay. It could be moved without
    // trouble, so it shows whether anything is taken before the refusal.
    second->addEditor(makeEditor(QStringLiteral("y.c")));
    auto *doomed = new TestEditor;
    QVERIFY(doomed->open(path, QString()));
    second->addEditor(doomed);
    QTest::keyClicks(doomed->getBaseEditor(), QStringLiteral("kept "));
    QVERIFY(dir.remove());

    // A second question would be answered Discard and lose the edits.
    BoxAnswerer answerer({answer, QMessageBox::Discard});
    QVERIFY(!first->stealDocsFrom(second, &gui));
    QCOMPARE(answerer.titles, QStringList{QStringLiteral("Unsaved Changes")});
    // All or nothing: the refusal leaves even y.c in its old container, with no clone registered.
    // The page that stayed becomes the current one.
    QCOMPARE(first->count(), 0);
    QVERIFY(gui.registered.isEmpty());
    QCOMPARE(second->count(), 2);
    QCOMPARE(second->currentWidget(), doomed);
    QVERIFY(doomed->hasUnsavedChanges());
    QVERIFY(doomed->getBaseEditor()->toPlainText().startsWith(QLatin1String("kept ")));
    QStringList failures;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *box = qobject_cast<QMessageBox *>(widget);
        if (box && box->windowTitle() == QLatin1String("Save Failed"))
            failures << box->text();
    }
    if (answer == QMessageBox::Cancel) {
        QVERIFY(failures.isEmpty());
    } else {
        // The file and the reason.
        QCOMPARE(failures.size(), 1);
        QVERIFY2(failures.first().contains(path.toHtmlEscaped()), qPrintable(failures.first()));
        // An empty last paragraph would mean that the report gives no reason for the failure.
        QVERIFY2(!failures.first().endsWith(QLatin1String("<p></p>")), qPrintable(failures.first()));
    }
    closeMessageBoxes();
}

void tst_CodeViewContainer::findingFilesPage()
{
    CodeViewContainer tabs;
    // Empty text and title select the built-in message and tab label; the second call below shows
    // that given strings replace them.
    tabs.showFindingFiles(QString(), QString());
    QCOMPARE(tabs.tabText(0), QStringLiteral("Missing Debugging Information"));
    auto *page = qobject_cast<FindingFilesWidget *>(tabs.currentWidget());
    QVERIFY(page);
    QCOMPARE(page->objectName(), QStringLiteral("FindingFilesWidget"));
    QCOMPARE(page->windowTitle(), QStringLiteral("Form"));
    QVERIFY(page->browser()->openExternalLinks());
    // With openLinks off, QTextBrowser does not follow a link itself but emits anchorClicked,
    // which the links test relies on.
    QVERIFY(!page->browser()->openLinks());
    const QString text = page->getText();
    QVERIFY(text.startsWith(QLatin1String("Missing debugging information")));
    QVERIFY(text.contains(QLatin1String("passing an extra -g flag to the compiler.")));
    QVERIFY(text.contains(QLatin1String("choose Scan For More Files.")));
    QVERIFY(text.contains(QLatin1String("kiv --debug --log kiv.logfile")));
    QVERIFY(text.contains(QLatin1String("please contact support with the following")));
    QVERIFY(text.trimmed().endsWith(QLatin1String("Happy Debugging!\nTavrel")));

    tabs.showFindingFiles(QStringLiteral("Looking for main.c"), QStringLiteral("Searching"));
    // A second call adds another page and makes it current rather than reusing the first.
    QCOMPARE(tabs.currentIndex(), 1);
    QCOMPARE(tabs.tabText(1), QStringLiteral("Searching"));
    QCOMPARE(qobject_cast<FindingFilesWidget *>(tabs.currentWidget())->getText(),
             QStringLiteral("Looking for main.c"));
}

void tst_CodeViewContainer::findingFilesLinks()
{
    CodeViewContainerProxy proxy;
    proxy.showFindingFiles(QString(), QString());
    auto *page = qobject_cast<FindingFilesWidget *>(proxy.currentPage());
    QVERIFY(page);
    QSignalSpy help(&proxy, &CodeViewContainerProxy::launchAssistant);
    // Emitting the signal stands in for a click. The relative address must come through the
    // container and the proxy unchanged, including the part after "#".
    emit page->browser()->anchorClicked(QUrl(QStringLiteral("debugging/sources.html#add")));
    QCOMPARE(help.size(), 1);
    QCOMPARE(help.first().first().toString(), QStringLiteral("debugging/sources.html#add"));
}

void tst_CodeViewContainer::keysAndMiddleButtonClose()
{
    CodeViewContainer tabs;
    tabs.resize(600, 400);
    tabs.addEditor(makeEditor(QStringLiteral("a.c")));
    tabs.addEditor(makeEditor(QStringLiteral("b.c")));
    tabs.addEditor(makeEditor(QStringLiteral("c.c")));
    tabs.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tabs));

    // Without Ctrl neither key may close anything.
    QTest::keyClick(&tabs, Qt::Key_W);
    QTest::keyClick(&tabs, Qt::Key_F4);
    QCOMPARE(tabs.count(), 3);
    QTest::keyClick(&tabs, Qt::Key_W, Qt::ControlModifier);
    QCOMPARE(tabs.count(), 2);
    QVERIFY(!tabs.find(QStringLiteral("/src/a.c")));
    QTest::keyClick(&tabs, Qt::Key_F4, Qt::ControlModifier);
    QCOMPARE(tabs.count(), 1);

    tabs.addEditor(makeEditor(QStringLiteral("d.c")));
    const QRect second = tabs.tabBar()->tabRect(1);
    // The middle button closes the tab under the pointer, here d.c at index 1, and not the current
    // page. The tab's rectangle is read after the container is shown, when the tab bar has its
    // layout.
    QTest::mouseClick(tabs.tabBar(), Qt::MiddleButton, Qt::NoModifier, second.center());
    QCOMPARE(tabs.count(), 1);
    QVERIFY(!tabs.find(QStringLiteral("/src/d.c")));
    QVERIFY(tabs.find(QStringLiteral("/src/c.c")));

    QSignalSpy activated(&tabs, &CodeViewContainer::activated);
    // The press goes to the container widget itself, near its lower left corner, and not to a page
    // or the tab bar.
    QTest::mousePress(&tabs, Qt::LeftButton, Qt::NoModifier, QPoint(1, tabs.height() - 2));
    QCOMPARE(activated.size(), 1);
}

QTEST_MAIN(tst_CodeViewContainer)
#include "tst_codeviewcontainer.moc"
