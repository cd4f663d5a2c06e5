/*
 * Drives three dialogs through their widgets and public methods: one edits a list of directories,
 * one ticks the directories that count as internal, and one looks up functions and files. Tests of
 * the last two fill a RecordingIndex and hand its address to the dialog, so the index is declared
 * first and outlives it. Results are read from the lists, the item model, the index and recorded
 * signals. Debugger answers are passed in as plain objects, so no debugger runs.
 */
#include "common/config/kivconfig.h"
#include "common/projectfiles/findfileorfunction.h"
#include "common/projectfiles/internaldirsdialog.h"
#include "common/projectfiles/projectfilesindex.h"
#include "common/projectfiles/projectfilesnode.h"
#include "common/projectfiles/sourcedirectoryselector.h"
#include "common/utils/position.h"
#include "debugger/responses/positionresponse.h"
#include "indexfixture.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QTemporaryDir>
#include <QTreeView>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

namespace {

// The texts come back in row order with duplicates kept, so a comparison checks order and count as
// well as content.
QStringList items(QListWidget *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

// The chooser answers from a list instead of a window.
class ScriptedSelector : public SourceDirectorySelector
{
public:
    // Null stands for a cancelled chooser.
    QString answer;

protected:
    QString askForDirectory(const QString &) override { return answer; }
};

} // namespace

class tst_ProjectFilesDialogs : public IndexTestCase
{
    Q_OBJECT

private slots:
    // Qt Test calls init() before, and cleanup() after, each test function and each data row, so
    // tests do not share an environment.
    void init();
    void cleanup();

    void selectorAddsDirectories();
    void selectorMovesBlocks();
    void selectorDeletes();
    void selectorChooser();
    void selectorStringListUnchanged();

    void internalDirsUntick();
    void internalDirsAutomaticSetOnOk();
    void internalDirsSurviveRebuild();
    void internalDirsCancelAndNoCancel();

    void findSingleMatchJumps();
    void findExactNameBesideMoc();
    void findDebuggerRowWithSamePath();
    void findNothing();
    void findWithoutDebuggerAnswer();
    void findPathColumn_data();
    void findPathColumn();

private:
    // Directories /p/src, /p/src/sub, /p/src2, /p/lib known to the index.
    void fillDirs(ProjectFilesIndex &index);
};

void tst_ProjectFilesDialogs::init()
{
    // If this fails, Qt Test skips the test function instead of running it in a half-built
    // environment.
    QVERIFY(setUpEnvironment(false));
}

void tst_ProjectFilesDialogs::cleanup()
{
    tearDownEnvironment();
}

void tst_ProjectFilesDialogs::selectorAddsDirectories()
{
    SourceDirectorySelector selector;
    QCOMPARE(selector.objectName(), QStringLiteral("SourceDirectorySelector"));
    auto *name = selector.findChild<QLineEdit *>("dirName");
    auto *add = selector.findChild<QPushButton *>("addButton");
    auto *list = selector.findChild<QListWidget *>("dirList");
    QVERIFY(!add->isEnabled());
    // The trailing slashes are cut when the directory is added, which is why the list below shows
    // "/src".
    name->setText("/src///");
    QVERIFY(add->isEnabled());
    add->click();
    QVERIFY(!add->isEnabled());
    QCOMPARE(name->text(), QString());
    // Of these four only "/Src" is new. "/src" and "/src/" equal the entry already there, "///"
    // has no text left once its slashes are cut, and the comparison respects case.
    selector.addItem("/src");
    selector.addItem("/src/");
    selector.addItem("///");
    selector.addItem("/Src");
    QCOMPARE(items(list), (QStringList {"/src", "/Src"}));
    QCOMPARE(selector.getDirectories(), (QStringList {"/src", "/Src"}));
    QVERIFY(selector.isRecursive());
    selector.setRecursive(false);
    QVERIFY(!selector.isRecursive());
}

void tst_ProjectFilesDialogs::selectorMovesBlocks()
{
    SourceDirectorySelector selector;
    auto *list = selector.findChild<QListWidget *>("dirList");
    for (const QString &dir : QStringList {"/a", "/b", "/c", "/d", "/e"})
        selector.addItem(dir);
    // Selects "/c" and "/d", a block of two. Moving it one step takes the neighbour "/b" to the
    // other side and keeps the order inside the block.
    list->item(2)->setSelected(true);
    list->item(3)->setSelected(true);
    auto *up = selector.findChild<QPushButton *>("upButton");
    auto *down = selector.findChild<QPushButton *>("downButton");
    up->click();
    QCOMPARE(items(list), (QStringList {"/a", "/c", "/d", "/b", "/e"}));
    up->click();
    QCOMPARE(items(list), (QStringList {"/c", "/d", "/a", "/b", "/e"}));
    // The block already touches the top, so the click must change nothing; in particular the two
    // rows must not swap with each other.
    up->click();
    QCOMPARE(items(list), (QStringList {"/c", "/d", "/a", "/b", "/e"}));
    down->click();
    QCOMPARE(items(list), (QStringList {"/a", "/c", "/d", "/b", "/e"}));
    // The selection is now "/c", "/d" and, apart from them, "/e" in the last row. As "/e" cannot
    // go down, the other two stay as well.
    list->item(4)->setSelected(true);
    down->click();
    QCOMPARE(items(list), (QStringList {"/a", "/c", "/d", "/b", "/e"}));
}

void tst_ProjectFilesDialogs::selectorDeletes()
{
    SourceDirectorySelector selector;
    auto *list = selector.findChild<QListWidget *>("dirList");
    auto *remove = selector.findChild<QPushButton *>("deleteButton");
    auto *clear = selector.findChild<QPushButton *>("clearButton");
    selector.addStringList({"/a", "/b"});
    QVERIFY(clear->isEnabled());
    QVERIFY(!remove->isEnabled());
    // Making a row current also selects it, which is what should enable the Delete button.
    list->setCurrentRow(0);
    // The button may follow the selection with a delay, so the test polls for up to five seconds.
    // The key press after it works only once the button is enabled.
    QTRY_VERIFY_WITH_TIMEOUT(remove->isEnabled(), 5000);
    // The Delete key deletes the selection while Delete is enabled.
    QTest::keyClick(&selector, Qt::Key_Delete);
    QCOMPARE(items(list), QStringList {"/b"});
    list->selectAll();
    remove->click();
    QVERIFY(items(list).isEmpty());
    QVERIFY(!clear->isEnabled());
    // Wait for the disabled state here, or the key press below could still find the button
    // enabled.
    QTRY_VERIFY_WITH_TIMEOUT(!remove->isEnabled(), 5000);
    selector.addStringList({"/x"});
    // "/x" is in the list but not selected, so the key must leave it there.
    QTest::keyClick(&selector, Qt::Key_Delete);
    QCOMPARE(items(list), QStringList {"/x"});
    clear->click();
    QVERIFY(items(list).isEmpty());
    QVERIFY(!clear->isEnabled());
    QSignalSpy help(&selector, &SourceDirectorySelector::launchAssistant);
    selector.findChild<QDialogButtonBox *>("buttonBox")->button(QDialogButtonBox::Help)->click();
    QCOMPARE(help.count(), 1);
    QCOMPARE(help.first().first().toString(),
             QStringLiteral("kiv/source_code/finding_lost_source_files.html"
                            "#finding-lost-source-files"));
}

void tst_ProjectFilesDialogs::selectorChooser()
{
    ScriptedSelector selector;
    auto *list = selector.findChild<QListWidget *>("dirList");
    auto *chooser = selector.findChild<QPushButton *>("dirSelect");
    selector.answer = QString();
    chooser->click();
    QVERIFY(items(list).isEmpty());
    selector.answer = "/chosen/";
    chooser->click();
    QCOMPARE(items(list), QStringList {"/chosen"});
    // The root directory consists of its slash alone, so cutting the slash leaves an empty name
    // and the entry is dropped.
    selector.answer = "/";
    chooser->click();
    QCOMPARE(items(list), QStringList {"/chosen"});
}

void tst_ProjectFilesDialogs::selectorStringListUnchanged()
{
    SourceDirectorySelector selector;
    selector.addItem("/last");
    selector.addStringList({"/a/", "/a/", " /b"});
    // addStringList() takes its entries as they are: the trailing slash, the duplicate and the
    // leading space all remain, unlike with addItem(). The new entries also go in front of
    // "/last", which was there before.
    QCOMPARE(selector.getDirectories(), (QStringList {"/a/", "/a/", " /b", "/last"}));
}

void tst_ProjectFilesDialogs::fillDirs(ProjectFilesIndex &index)
{
    // "/p/lib" is left out, so the index knows one directory that is not internal.
    index.setInternalDirs({"/p/src", "/p/src/sub", "/p/src2"});
    index.addDebugFiles({"/p/src/a.c", "/p/src/sub/b.c", "/p/src2/c.c", "/p/lib/d.c"});
    // Both lists hold the same paths in the same order, so each debug path maps to itself.
    index.addLocalFiles({"/p/src/a.c", "/p/src/sub/b.c", "/p/src2/c.c", "/p/lib/d.c"},
                        {"/p/src/a.c", "/p/src/sub/b.c", "/p/src2/c.c", "/p/lib/d.c"});
    // The directory tree is rebuilt last, once the files it is made from are known.
    index.updateInternalCodeDirs(true);
}

void tst_ProjectFilesDialogs::internalDirsUntick()
{
    RecordingIndex index;
    fillDirs(index);
    // An empty tree would make the row lookups below fail for the wrong reason.
    QVERIFY(index.getInternalDirsRoot()->dirCount() > 0);
    InternalDirsDialog dialog(&index, nullptr);
    InternalDirsDialogModel *model = dialog.model();
    // The tester watches the model's signals and checks its consistency on each change; a
    // violation counts as a test failure.
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    const QModelIndex src = findRow(*model, "src");
    QVERIFY(src.isValid());
    QCOMPARE(src.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    const QModelIndex sub = findRow(*model, "sub", src);
    // "/p/src" itself stays in the set while its child leaves it, which the parent shows as
    // partially checked.
    QVERIFY(model->setData(sub, int(Qt::Unchecked), Qt::CheckStateRole));
    QCOMPARE(src.data(Qt::CheckStateRole).toInt(), int(Qt::PartiallyChecked));
    QVERIFY(model->setData(src, int(Qt::Unchecked), Qt::CheckStateRole));
    QVERIFY(!model->isInternal(QStringLiteral("/p/src")));
    // "/p/src2" begins with the text "/p/src" but is not below that directory. Unticking by plain
    // string prefix would wrongly remove it.
    QVERIFY(model->isInternal(QStringLiteral("/p/src2")));
    // Only the check state can be edited; another role must be refused with false.
    QVERIFY(!model->setData(src, true, Qt::DisplayRole));
    // Ticking a directory brings its subdirectories back too, so "/p/src/sub" is in the set again.
    QVERIFY(model->setData(src, int(Qt::Checked), Qt::CheckStateRole));
    QCOMPARE(model->getInternalDirs(), (QSet<QString> {"/p/src", "/p/src/sub", "/p/src2"}));
    // A directory outside the set reads unchecked whatever is below it.
    model->setInternalDirs({"/p/src/sub"});
    QCOMPARE(src.data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    // The index is unchanged until OK.
    QCOMPARE(index.getInternalDirs(), (QSet<QString> {"/p/src", "/p/src/sub", "/p/src2"}));
    dialog.findChild<QPushButton *>("buttonSelectNone")->click();
    QVERIFY(model->getInternalDirs().isEmpty());
    // Select all takes every directory in the tree, so "/p/lib", which was not internal before, is
    // included.
    dialog.findChild<QPushButton *>("buttonSelectAll")->click();
    QVERIFY(model->isInternal(QStringLiteral("/p/lib")));
}

void tst_ProjectFilesDialogs::internalDirsAutomaticSetOnOk()
{
    RecordingIndex index;
    fillDirs(index);
    // Copied before the dialog exists, so it can be compared with what the dialog later writes to
    // the index.
    const QSet<QString> automatic = index.getAutomaticInternalDirs();
    InternalDirsDialog dialog(&index, nullptr);
    // fillDirs() set the directories by hand, so automatic mode is off at the start.
    QVERIFY(!index.getUseAutomaticInternalDirs());
    // The test picks the same directories as the automatic set without asking for automatic mode.
    // On OK, the equal sets alone must switch the mode on.
    dialog.model()->setInternalDirs(automatic);
    dialog.findChild<QDialogButtonBox *>("buttonBox")->button(QDialogButtonBox::Ok)->click();
    QVERIFY(index.getUseAutomaticInternalDirs());

    InternalDirsDialog second(&index, nullptr);
    // A set that differs from the automatic one must switch the mode off again and be stored as it
    // is.
    second.model()->setInternalDirs({"/p/lib"});
    second.applyChanges();
    QVERIFY(!index.getUseAutomaticInternalDirs());
    QCOMPARE(index.getInternalDirs(), QSet<QString> {"/p/lib"});
}

void tst_ProjectFilesDialogs::internalDirsSurviveRebuild()
{
    RecordingIndex index;
    fillDirs(index);
    InternalDirsDialog dialog(&index, nullptr);
    // The view has to be visible so that it reads the model during the rebuilds below.
    dialog.show();
    QAbstractItemModelTester tester(dialog.model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The index rebuilds its directory tree while the dialog is open.
    index.updateInternalCodeDirs(true);
    // Clearing and refilling replaces the directory nodes. A model index or view still relying on
    // the old ones would show up here.
    index.clear(ProjectFilesIndex::ClearFiles);
    fillDirs(index);
    QVERIFY(findRow(*dialog.model(), "src").isValid());
    // Expanding makes the view ask for rows below the top level, and processing events lets its
    // pending layout and painting run on the new tree.
    dialog.treeView()->expandAll();
    QCoreApplication::processEvents();
    index.clear(ProjectFilesIndex::ClearAll);
    QCoreApplication::processEvents();
    // Whatever tree is left after clearing, the model must report as many top rows as the index's
    // root has directories.
    QCOMPARE(dialog.model()->rowCount(), index.getInternalDirsRoot()->dirCount());
}

void tst_ProjectFilesDialogs::internalDirsCancelAndNoCancel()
{
    RecordingIndex index;
    fillDirs(index);
    const QSet<QString> before = index.getInternalDirs();
    InternalDirsDialog dialog(&index, nullptr);
    dialog.show();
    // This changes the dialog's model only. Cancel then has to leave the index with the set saved
    // in "before".
    dialog.restoreDefaultInternalDirs();
    QCOMPARE(dialog.model()->getInternalDirs(), index.getAutomaticInternalDirs());
    auto *box = dialog.findChild<QDialogButtonBox *>("buttonBox");
    box->button(QDialogButtonBox::Cancel)->click();
    QCOMPARE(index.getInternalDirs(), before);
    dialog.setAllowCancel(false);
    // Cancel has closed the dialog, so isVisible() would be false for any button. isHidden() tells
    // whether this button itself was hidden.
    QVERIFY(box->button(QDialogButtonBox::Cancel)->isHidden());
    QSignalSpy help(&dialog, &InternalDirsDialog::launchAssistant);
    box->button(QDialogButtonBox::Help)->click();
    QCOMPARE(help.first().first().toString(),
             QStringLiteral("kiv/source_code/project_files.html#application-code-and-external-code"));
}

void tst_ProjectFilesDialogs::findSingleMatchJumps()
{
    RecordingIndex index;
    TagsIndex tags;
    // The tags are keyed by the local source file, while the index maps that file from its build
    // path.
    tags["/src/solver.c"].insert("compute", entry("compute", 12));
    index.addLocalFiles({"/build/solver.c"}, {"/src/solver.c"});
    index.setTagsIndex(tags);
    FindFileOrFunction dialog(&index, nullptr);
    QSignalSpy jump(&dialog, &FindFileOrFunction::requestJumpTo);
    dialog.setSearchText("compute");
    dialog.show();
    // No debugging session: the index answers alone, at once.
    dialog.search();
    QCOMPARE(jump.count(), 1);
    // The signal carries the path as its first argument and the line as its second.
    QCOMPARE(jump.first().at(1).toInt(), 12);
    QVERIFY(!dialog.isVisible());
}

void tst_ProjectFilesDialogs::findExactNameBesideMoc()
{
    RecordingIndex index;
    // Both names end with the text searched for below, so a match on the ending alone would give
    // two candidates.
    index.addLocalFiles({"/b/moc_view.cpp", "/b/view.cpp"}, {"/s/moc_view.cpp", "/s/view.cpp"});
    FindFileOrFunction dialog(&index, nullptr);
    QSignalSpy jump(&dialog, &FindFileOrFunction::requestJumpTo);
    dialog.setSearchText("view.cpp");
    // An empty position means the debugger contributes nothing, so finishSearch() works with the
    // index's matches alone.
    dialog.finishSearch(Position());
    QCOMPARE(jump.count(), 1);
    // The jump uses the path known to the debugger, "/b/view.cpp", and not the local copy under
    // "/s".
    QCOMPARE(jump.first().at(0).toString(), QStringLiteral("/b/view.cpp"));
}

void tst_ProjectFilesDialogs::findDebuggerRowWithSamePath()
{
    RecordingIndex index;
    TagsIndex tags;
    tags["/src/solver.c"].insert("compute", entry("compute", 12));
    index.addLocalFiles({"/src/solver.c"}, {"/src/solver.c"});
    index.setTagsIndex(tags);
    FindFileOrFunction dialog(&index, nullptr);
    QSignalSpy jump(&dialog, &FindFileOrFunction::requestJumpTo);
    dialog.setSearchText("compute");
    dialog.finishSearch(Position("compute", QStringLiteral("/src/solver.c"), 14, -1, 0));
    QCOMPARE(jump.count(), 1);
    QCOMPARE(jump.first().at(1).toInt(), 14);

    // Another path: the list stays. (A new look-up starts from an empty
    // list, as search() leaves it.)
    dialog.treeWidget()->clear();
    // With a different path the answers stay apart: one row from the debugger and one from the
    // index, and no automatic jump.
    dialog.finishSearch(Position("compute", QStringLiteral("/elsewhere/solver.c"), 14, -1, 0));
    QCOMPARE(jump.count(), 1);
    QTreeWidget *tree = dialog.treeWidget();
    QCOMPARE(tree->topLevelItemCount(), 2);
    QCOMPARE(dialog.statusLabel()->text(), QStringLiteral("2 Matches Found"));
    bool notFound = false;
    // Column 2 is the path. "/elsewhere/solver.c" has no local file in the index, so one of the
    // rows must say so; the loop does not depend on which.
    for (int row = 0; row < 2; ++row)
        notFound = notFound || tree->topLevelItem(row)->text(2) == QStringLiteral("not found");
    QVERIFY(notFound);
    // The debugger's row comes first, and the asterisk marks its text as an expression and not a
    // plain name.
    QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("*compute"));
    QCOMPARE(tree->topLevelItem(0)->toolTip(0), QStringLiteral("Debugger Expression: *compute"));
    // With two matches the user has to choose; showing the current row raises the jump count from
    // 1 to 2.
    dialog.showPushButton_clicked();
    QCOMPARE(jump.count(), 2);
}

void tst_ProjectFilesDialogs::findNothing()
{
    RecordingIndex index;
    FindFileOrFunction dialog(&index, nullptr);
    // The dialog has not been shown, so isVisible() would be false in both states; isHidden()
    // reflects the label's own flag.
    QVERIFY(dialog.indexingLabel()->isHidden());
    dialog.setIndexingInProgressWarning(true);
    QVERIFY(!dialog.indexingLabel()->isHidden());
    QSignalSpy jump(&dialog, &FindFileOrFunction::requestJumpTo);
    dialog.setSearchText("nothing");
    dialog.search();
    QCOMPARE(jump.count(), 0);
    QCOMPARE(dialog.statusLabel()->text(), QStringLiteral("0 Matches Found"));
    QVERIFY(!dialog.buttonBox()->button(QDialogButtonBox::Ok)->isEnabled());
    // An activation without an item must be ignored and not dereferenced.
    dialog.itemActivated(nullptr, 0);
    QCOMPARE(jump.count(), 0);
}

void tst_ProjectFilesDialogs::findWithoutDebuggerAnswer()
{
    RecordingIndex index;
    TagsIndex tags;
    // Two files define "f", so the index alone gives two matches and no automatic jump can follow.
    tags["/src/a.c"].insert("f", entry("f", 1));
    tags["/src/b.c"].insert("f", entry("f", 2));
    index.addLocalFiles({"/src/a.c", "/src/b.c"}, {"/src/a.c", "/src/b.c"});
    index.setTagsIndex(tags);
    FindFileOrFunction dialog(&index, nullptr);
    QSignalSpy jump(&dialog, &FindFileOrFunction::requestJumpTo);
    dialog.setSearchText("f");
    // An answer with line 0 names no position: the index's matches only.
    auto action = std::make_unique<FindFileOrFunctionAction>(&dialog);
    // Creating the action sets the override cursor; by the time it is destroyed the cursor must be
    // gone, or the application would keep it.
    QVERIFY(QApplication::overrideCursor());
    PositionResponse notFound(QStringLiteral("/src/zzz.c"), 0, QStringLiteral("f"));
    // Calls the action's handler by hand with a prepared response, in place of a reply from a
    // running debugger.
    action->execute(nullptr, &notFound);
    action.reset();
    QCOMPARE(jump.count(), 0);
    QCOMPARE(dialog.treeWidget()->topLevelItemCount(), 2);
    QVERIFY(QApplication::overrideCursor() == nullptr);
}

void tst_ProjectFilesDialogs::findPathColumn_data()
{
    QTest::addColumn<QString>("debugPath");
    QTest::addColumn<QString>("file");
    // Enumerators are stored as int here and turned back into IndexEntry::Type in
    // findPathColumn().
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("toolTip");
    // The index maps "/build/solver.c" to "/src/solver.c", so the column shows the local path and
    // the tool tip adds ":12".
    QTest::newRow("mapped debugger path")
        << "/build/solver.c"
        << "/src/solver.c" << int(IndexEntry::TypeFunction) << "/src/solver.c"
        << "/src/solver.c:12";
    // The index has no mapping for this debugger path, but the match names its file itself, so
    // that file is shown and not "not found".
    QTest::newRow("match in its own file")
        << "/gone/extreme.f90"
        << "/home/user/code/extreme.f90" << int(IndexEntry::TypeFunction)
        << "/home/user/code/extreme.f90"
        << "/home/user/code/extreme.f90:12";
    // With neither path nor file there is nothing to look for, so the column stays empty.
    QTest::newRow("debugger answer without a file")
        << ""
        << "" << int(IndexEntry::TypeDebuggerExpression) << ""
        << "";
    // Here a debugger path exists but leads to no local file. That is the case reported as "not
    // found", and it gets no tool tip.
    QTest::newRow("file not mapped") << "/elsewhere/solver.c"
                                     << "" << int(IndexEntry::TypeFile) << "not found"
                                     << "";
}

void tst_ProjectFilesDialogs::findPathColumn()
{
    QFETCH(QString, debugPath);
    QFETCH(QString, file);
    QFETCH(int, type);
    QFETCH(QString, path);
    QFETCH(QString, toolTip);
    RecordingIndex index;
    // The only mapping in the index; the other rows must manage without one.
    index.addLocalFiles({"/build/solver.c"}, {"/src/solver.c"});
    FindFileOrFunction dialog(&index, nullptr);
    dialog.setSearchText("compute");
    IndexEntry match;
    // The match's name carries the path the debugger uses, and its file the local one.
    match.name = debugPath;
    match.file = file;
    match.displayText = QStringLiteral("compute");
    match.line = 12;
    match.type = IndexEntry::Type(type);
    // Filling the list directly skips the search, so a single match can be inspected as a row.
    dialog.populate({match});
    QTreeWidget *tree = dialog.treeWidget();
    QCOMPARE(tree->topLevelItemCount(), 1);
    QCOMPARE(tree->topLevelItem(0)->text(2), path);
    QCOMPARE(tree->topLevelItem(0)->toolTip(2), toolTip);
    // A jump goes where the debugger knows the file.
    QCOMPARE(tree->topLevelItem(0)->text(4), debugPath);
}

// The QApplication from this macro also serves the override cursor checks. The moc file has to be
// included here since the test class lives in this .cpp.
QTEST_MAIN(tst_ProjectFilesDialogs)
#include "tst_projectfilesdialogs.moc"
