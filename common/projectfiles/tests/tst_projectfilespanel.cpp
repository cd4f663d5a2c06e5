/*
 * Puts the project files panel into a dock, connects it to a recording index over real temporary
 * files, and checks its context menu, search boxes, tree, progress strip, jumps and find dialog.
 * Each test calls makePanel first, then changes the index or the panel and looks at the widgets.
 * Work the index schedules is finished by the event loop, so a test sees the busy state right
 * after scheduling and the idle one after processEvents. The panel only borrows the index, which
 * is why the dock goes first on cleanup.
 */
#include "common/config/kivconfig.h"
#include "common/mainwindow/mainwindow.h"
#include "common/projectfiles/findfileorfunction.h"
#include "common/projectfiles/projectfiles.h"
#include "common/projectfiles/projectfilesindex.h"
#include "common/projectfiles/projectfilesmodel.h"
#include "common/projectfiles/projectfilesnode.h"
#include "indexfixture.h"

#include <QAction>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFrame>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

#include <memory>

namespace {

// Exposes the menu building and answers the file chooser from a field.
class TestPanel : public ProjectFiles
{
public:
    using ProjectFiles::ProjectFiles;
    using ProjectFiles::fillContextMenu;
    // What the next "Add file" gets as its answer. It has to be set before the action is
    // triggered, because the handler asks for it during the trigger.
    QString chosen;

protected:
    QString chooseSourceFile() override { return chosen; }
};

// Separators are written as "-", so one list comparison covers the grouping of the menu as well as
// its texts.
QStringList menuTexts(QMenu *menu)
{
    QStringList texts;
    for (QAction *action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

// The text has to match in full, including the ampersand of the mnemonic; null when no action has
// it.
QAction *menuAction(QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

} // namespace

class tst_ProjectFilesPanel : public IndexTestCase
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void menuWhileBusyAndIdle();
    void shortcutWithHiddenDock();
    void addedFileFollowsItsRow_data();
    void addedFileFollowsItsRow();
    void resetExpandsAndReselects();
    void progressStrip();
    void clicksAskForJumps();
    void returnInEmptyBoxOpensNothing();
    void findDialogIsMadeByItsFirstUse();

private:
    void makePanel();

    std::unique_ptr<QDockWidget> mDock;
    // Not owned here: the dock is its parent and deletes it, so it is set back to null once the
    // dock is gone.
    TestPanel *mPanel = nullptr;
    std::unique_ptr<RecordingIndex> mIndex;
};

void tst_ProjectFilesPanel::init()
{
    QVERIFY(setUpEnvironment(true));
}

void tst_ProjectFilesPanel::cleanup()
{
    // The panel dies with the dock and has to go before the index it points to.
    mDock.reset();
    mPanel = nullptr;
    mIndex.reset();
    MainWindow::destroyWindow();
    tearDownEnvironment();
}

void tst_ProjectFilesPanel::makePanel()
{
    mDock = std::make_unique<QDockWidget>();
    mPanel = new TestPanel(mDock.get());
    mDock->setWidget(mPanel);
    mPanel->init();
    mIndex = std::make_unique<RecordingIndex>();
    mPanel->setIndex(mIndex.get());
}

void tst_ProjectFilesPanel::menuWhileBusyAndIdle()
{
    makePanel();
    const QString local = file("app/a.c");
    // Adding a file by hand may leave work for the event loop, so events are processed before the
    // index is expected to be idle.
    mIndex->addAdditionalLocalFile(local, local, ProjectFilesIndex::Internal);
    QCoreApplication::processEvents();
    QVERIFY(!mIndex->isBusy());
    ProjectFilesModel *model = mPanel->getProjectFilesModel();
    const QModelIndex row = model->indexForFile(local, false);
    QVERIFY(row.isValid());
    mPanel->fillContextMenu(row);
    QCOMPARE(menuTexts(mPanel->getContextMenu()),
             (QStringList {"&Remove manually added file", "-", "&Add file...",
                           "A&dd/view source directories...",
                           "Choose a&pplication/external directories...", "-",
                           "&Scan for more files", "Re&build Index"}));
    // An invalid index stands for a click on empty space: with no file under it there is nothing
    // to remove, and the menu starts at "Add file".
    mPanel->fillContextMenu(QModelIndex());
    QCOMPARE(menuTexts(mPanel->getContextMenu()).first(), QStringLiteral("&Add file..."));

    mIndex->scheduleSearchForFilesTask(false);
    // Scheduling alone makes the index busy, before any of the task has run. While that lasts the
    // menu offers nothing but "Cancel".
    QVERIFY(mIndex->isBusy());
    mPanel->fillContextMenu(row);
    QCOMPARE(menuTexts(mPanel->getContextMenu()), QStringList {"Cancel"});

    // Lets the scan finish. The row is then looked up again, since a plain QModelIndex must not be
    // kept across changes of the model.
    QCoreApplication::processEvents();
    // Remove through the menu.
    mPanel->fillContextMenu(model->indexForFile(local, false));
    menuAction(mPanel->getContextMenu(), "&Remove manually added file")->trigger();
    QVERIFY(mIndex->getAdditionalLocalFiles().isEmpty());
}

void tst_ProjectFilesPanel::shortcutWithHiddenDock()
{
    makePanel();
    MainWindow::getWindow()->show();
    mDock->hide();
    mPanel->focusOnSearchBox();
    auto *box = mPanel->findChild<QFrame *>("mFloatingSearchBox");
    QVERIFY(box);
    // The box is found below the panel, whose dock is hidden, and is visible all the same. Qt
    // allows that only for a widget that is a window of its own.
    QVERIFY(box->isVisible());
    mPanel->closeFloatingSearchBox();
    QVERIFY(!box->isVisible());

    mDock->show();
    // Called directly so that the panel learns of the shown dock without waiting for the dock's
    // signal.
    mPanel->receiveVisibilityChanged(true);
    auto *edit = mPanel->findChild<QLineEdit *>("mFixedSearchEdit");
    edit->setText("abc");
    mPanel->focusOnSearchBox();
    QVERIFY(!box->isVisible());
    // The old text is selected, so typing after the shortcut replaces it.
    QCOMPARE(edit->selectedText(), QStringLiteral("abc"));
    QCOMPARE(edit->placeholderText(),
             QStringLiteral("Search (%1)")
                 .arg(QKeySequence(ProjectFiles::SHORTCUT).toString(QKeySequence::NativeText)));
    mPanel->clearSearchText();
    QCOMPARE(edit->text(), QString());
}

void tst_ProjectFilesPanel::addedFileFollowsItsRow_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<bool>("external");
    QTest::newRow("under External Code") << "External Code" << true;
    QTest::newRow("under Application Code") << "Application Code" << false;
    // An empty row name becomes an invalid index below, and a file added from there counts as
    // application code.
    QTest::newRow("empty space") << "" << false;
}

void tst_ProjectFilesPanel::addedFileFollowsItsRow()
{
    QFETCH(QString, row);
    QFETCH(bool, external);
    makePanel();
    // Only "app" is internal, so main.c goes under "Application Code" and sys.c under "External
    // Code", which gives both groups a row to click.
    mIndex->setInternalDirs({mDir->filePath("app")});
    const QString app = file("app/main.c");
    const QString lib = file("lib/sys.c");
    mIndex->addLocalFiles({app, lib}, {app, lib});
    QCoreApplication::processEvents();
    ProjectFilesModel *model = mPanel->getProjectFilesModel();
    const QModelIndex clicked = row.isEmpty() ? QModelIndex() : findRow(*model, row);
    QVERIFY(row.isEmpty() || clicked.isValid());
    mPanel->fillContextMenu(clicked);
    // A debugger path sharing the most trailing directories is used.
    mIndex->addDebugFiles({"/build/x/more/added.c", "/other/added.c"});
    // "more/added.c" shares two trailing parts with "/build/x/more/added.c" but just the file name
    // with "/other/added.c", so the first one is mapped to it.
    mPanel->chosen = file("more/added.c");
    menuAction(mPanel->getContextMenu(), "&Add file...")->trigger();
    QCOMPARE(mIndex->getLocalPath("/build/x/more/added.c"), mPanel->chosen);
    // The chosen file lies outside "app", so the clicked row is what decides whether it is
    // internal.
    QCOMPARE(mIndex->isInternalFile(mPanel->chosen), !external);
}

void tst_ProjectFilesPanel::resetExpandsAndReselects()
{
    makePanel();
    mIndex->setInternalDirs({mDir->filePath("app")});
    const QString app = file("app/main.c");
    const QString lib = file("lib/sys.c");
    mIndex->addLocalFiles({app, lib}, {app, lib});
    mPanel->selectFile(app, false);
    // Rebuilding resets the model, which clears the view's expansion and selection; the panel has
    // to bring both back.
    mIndex->rebuildTreeModel();
    QTreeView *tree = mPanel->getTreeView();
    // The selection may return some time after the rebuild, so it is polled for up to five
    // seconds.
    QTRY_VERIFY_WITH_TIMEOUT(tree->selectionModel()->hasSelection(), 5000);
    const QModelIndex appRow = findRow(*tree->model(), "Application Code");
    const QModelIndex libRow = findRow(*tree->model(), "External Code");
    QVERIFY(tree->isExpanded(appRow));
    QVERIFY(!tree->isExpanded(libRow));
    const QModelIndex current = tree->currentIndex();
    // The view shows a proxy model, so its index has to be mapped to the source before the panel's
    // own model can be asked about it.
    QCOMPARE(mPanel->getProjectFilesModel()->canonicalDebuggerPath(
                 static_cast<QSortFilterProxyModel *>(tree->model())->mapToSource(current)),
             app);
}

void tst_ProjectFilesPanel::progressStrip()
{
    makePanel();
    auto *bar = mPanel->findChild<QProgressBar *>();
    QVERIFY(bar);
    mPanel->setShowProgressPage(true);
    // The dock is never shown here, so isVisible would be false either way; isHidden tells what
    // was set on the frame itself.
    QVERIFY(!mPanel->getProgressFrame()->isHidden());
    // A negative value means the amount is unknown: a maximum of 0 turns the bar into a busy
    // indicator. With 40 the range goes back to 100.
    mPanel->receiveProgress(-1);
    QCOMPARE(bar->maximum(), 0);
    mPanel->receiveProgress(40);
    QCOMPARE(bar->maximum(), 100);
    QCOMPARE(bar->value(), 40);
    mPanel->receiveStatusText("scanning");
    mPanel->setShowProgressPage(false);
    QVERIFY(mPanel->getProgressFrame()->isHidden());
    // Hiding the strip also drops the old range, so the next run doesn't start with the 40 still
    // showing.
    QCOMPARE(bar->maximum(), 0);
    // The index's busy state drives the strip.
    mIndex->scheduleSearchForFilesTask(false);
    QVERIFY(!mPanel->getProgressFrame()->isHidden());
    QCoreApplication::processEvents();
    QVERIFY(mPanel->getProgressFrame()->isHidden());
}

void tst_ProjectFilesPanel::clicksAskForJumps()
{
    makePanel();
    const QString app = file("app/main.c");
    // The debugger's path and the local one differ on purpose. Tags are filed under the local
    // path, while a jump must carry the debugger's.
    mIndex->addLocalFiles({"/build/main.c"}, {app});
    TagsIndex tags;
    tags[app].insert("main", entry("main", 7));
    mIndex->setTagsIndex(tags);
    mIndex->rebuildTreeModel();
    QSignalSpy jump(mPanel, &ProjectFiles::requestJumpTo);
    QTreeView *tree = mPanel->getTreeView();
    const QModelIndex symbol = findRow(*tree->model(), "main");
    QVERIFY(symbol.isValid());
    mPanel->nodeClicked(symbol);
    QCOMPARE(jump.count(), 1);
    QCOMPARE(jump.first().at(0).toString(), QStringLiteral("/build/main.c"));
    QCOMPARE(jump.first().at(1).toInt(), 7);
    // The parent row is the file, and a jump to it carries -1 for no particular line.
    mPanel->nodeClicked(symbol.parent());
    QCOMPARE(jump.last().at(1).toInt(), -1);
    mPanel->nodeClicked(findRow(*tree->model(), "Application Code"));
    // A group row has no file behind it, so clicking it emits nothing and the count stays at 2.
    QCOMPARE(jump.count(), 2);
    // The completer's choice of a function jumps to it.
    mPanel->receiveFilesOrFunctionsCompleterActivated("main");
    QCOMPARE(jump.count(), 3);
}

void tst_ProjectFilesPanel::returnInEmptyBoxOpensNothing()
{
    makePanel();
    auto *edit = mPanel->findChild<QLineEdit *>("mFixedSearchEdit");
    QTest::keyClick(edit, Qt::Key_Return);
    QCoreApplication::processEvents();
    // getFindDialog makes the dialog when there is none, so its being there proves nothing; what
    // counts is that it isn't shown.
    QVERIFY(!mPanel->getFindDialog()->isVisible());
}

void tst_ProjectFilesPanel::findDialogIsMadeByItsFirstUse()
{
    makePanel();
    QVERIFY(!mPanel->findChild<FindFileOrFunction *>());
    // The index's clearing closes no dialog it has not made.
    emit mIndex->cleared();
    QVERIFY(!mPanel->findChild<FindFileOrFunction *>());
    FindFileOrFunction *dialog = mPanel->getFindDialog();
    QVERIFY(dialog);
    // As a child of the panel it is deleted along with it.
    QCOMPARE(dialog->parent(), static_cast<QObject *>(mPanel));
    QCOMPARE(mPanel->getFindDialog(), dialog);
    QCOMPARE(mPanel->findChildren<FindFileOrFunction *>().size(), 1);
    // Its jumps are the panel's.
    QSignalSpy jump(mPanel, &ProjectFiles::requestJumpTo);
    emit dialog->requestJumpTo(QStringLiteral("/src/main.c"), 3);
    QCOMPARE(jump.count(), 1);
    // Without an index there is none to make.
    mPanel->setIndex(nullptr);
    // Callers have to expect null here, even after a dialog was handed out earlier.
    QVERIFY(!mPanel->getFindDialog());
}

QTEST_MAIN(tst_ProjectFilesPanel)
#include "tst_projectfilespanel.moc"
