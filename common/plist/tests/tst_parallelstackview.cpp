// The parallel stack view: sensible expansion, expansion memory, context
// menu, text, CSV and XML export and the click grace period.

#include "common/plist/parallelstackview.h"
#include "common/protocol/response.h"
#include "common/widgets/tests/modalanswer.h"

#include "stacktree.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFile>
#include <QHeaderView>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// The quote character is there on purpose: it shows which text form escapes quotes. For a frame
// with one child the text is n"1, which the CSV form has to write as "n""1".
QVariant countData(const PSVModelItem *item, const PSVModelItem *, const ParallelStackViewModel *)
{
    return QStringLiteral("n\"%1").arg(item->childCount());
}

// A frame written without a location has line -1 from framePosition(), hence the "-1" in the
// expected texts.
QVariant lineData(const PSVModelItem *item, const PSVModelItem *, const ParallelStackViewModel *)
{
    return QString::number(item->position().line);
}

// The function column already has index 0, so Count becomes column 1 and Line column 2. The caller
// hands the model to a view, which becomes its parent and deletes it.
ParallelStackViewModel *twoColumnModel()
{
    auto *model = new ParallelStackViewModel;
    model->addColumn(QStringLiteral("Count"), &countData, nullptr, 40);
    model->addColumn(QStringLiteral("Line"), &lineData, nullptr, 40);
    return model;
}

// The frame is written in the same form as in stackTree(). The index holds only until the next
// setPsvData(), so tests that set new data look the row up again.
QModelIndex find(ParallelStackView &view, const QString &frame)
{
    return view.psvModel()->findItem(framePosition(frame));
}

// A file that cannot be opened gives a null string, so a missing export fails the content checks
// instead of stopping the test.
QString readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// A view that fetches the complete model on request; the test answers.
class FetchingView : public ParallelStackView
{
public:
    using ParallelStackView::ParallelStackView;

    // The request goes to rank 0, so the action waits for one answer.
    void updateModelNow(bool, PSVActorAction *action) override
    {
        pending = action;
        action->addRanks(CompactSet<int>(0));
    }

    // Becomes null by itself when the action is deleted, so a test can tell a waiting action from
    // one that is gone.
    QPointer<PSVActorAction> pending;
};

// What the session does with the answer: counts it, completes the action
// and deletes it.
void answer(Action *action)
{
    // The shared pointer holds the response until the function ends, so it outlives the action.
    // Node 0 matches the one rank that updateModelNow() added, so this single answer is all the
    // action waits for.
    QExplicitlySharedDataPointer<Response> response(new Response(QStringLiteral("stacks")));
    response->setNodeId(0);
    action->responseReceived(nullptr, response.data());
    action->complete(nullptr);
    delete action;
}

// Searches the view's children at all depths and returns null if there is no box. It works only
// because the error box is a child of the view and does not block: the export has returned while
// the box still exists.
QMessageBox *errorBox(QWidget *view)
{
    const QList<QMessageBox *> boxes = view->findChildren<QMessageBox *>();
    return boxes.isEmpty() ? nullptr : boxes.last();
}
} // namespace

class TestParallelStackView : public QObject
{
    Q_OBJECT

private slots:
    void setup();
    void sensibleExpansion();
    void onlyChildNeverClosedBySize();
    void allocatorFrameStaysClosed();
    void rememberedExpansionWinsAfterReset();
    void copyIsIndentedWithoutDepth();
    void csvStartsWithDepth();
    void hiddenColumnsLeftOut();
    void xmlExport();
    void exportToUnwritablePlace();
    void exportOfPartialDataLeavesNoFile();
    void exportXmlFilterWinsOverExtension();
    void exportNamesTheChosenType_data();
    void exportNamesTheChosenType();
    void partialDataWaitsForTheCompleteModel();
    void pendingExportDiesWithTheView();
    void contextMenu();
    void showAndHideChildren();
    void selectedFunction_data();
    void selectedFunction();
    void clickGracePeriod();
    void controlShiftCCopies();
    void emptyAndHugeTrees();
};

void TestParallelStackView::setup()
{
    ParallelStackView view(twoColumnModel());
    // Attached before any data is set, so it also checks the model's signals during setPsvData()
    // and clear(). Being declared after the view, it is destroyed before the model.
    QAbstractItemModelTester tester(view.psvModel(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The cast is needed because the model's parent(index) hides QObject::parent(). The parent
    // must be the view, as nothing else here deletes the model.
    QCOMPARE(static_cast<QObject *>(view.psvModel())->parent(), static_cast<QObject *>(&view));
    QCOMPARE(view.psvModel()->sortColumn(), 0);
    // The function column is shown last.
    QCOMPARE(view.header()->visualIndex(0), 2);
    QCOMPARE(view.header()->sectionSize(1), 40);
    QCOMPARE(view.getTabTitle(), QStringLiteral("Stacks"));
    const auto tree = stackTree(QStringLiteral("main@m.c:1;a@a.c:2"));
    // Without a second argument the data counts as complete, which hasAllRanks() confirms. Other
    // tests pass false to get partial data.
    view.setPsvData(tree.get());
    QVERIFY(view.hasAllRanks());
    view.clear();
    QCOMPARE(view.getPsvData(), nullptr);
}

void TestParallelStackView::sensibleExpansion()
{
    // Among siblings, 5 rows below close a row and 4 do not.
    const auto tree = stackTree(QStringLiteral(
            "root;five;a1;a2;a3;a4;a5@f.c:1\n"
            "root;four;b1;b2;b3;b4@f.c:2\n"
            "root;plain"));
    // "root" has 12 rows below it but no sibling, so its size does not close it. "five" has a1 to
    // a5 below and closes, "four" has only b1 to b4 and stays open. "plain" has no children to
    // show.
    ParallelStackView view(new ParallelStackViewModel);
    view.setPsvData(tree.get());
    QVERIFY(view.isExpanded(find(view, QStringLiteral("root"))));
    QVERIFY(!view.isExpanded(find(view, QStringLiteral("five"))));
    QVERIFY(view.isExpanded(find(view, QStringLiteral("four"))));
    QVERIFY(view.isExpanded(find(view, QStringLiteral("b3"))));
    QVERIFY(!view.isExpanded(find(view, QStringLiteral("plain"))));
    // The location is on b4, four levels down, so the search must go through all levels and not
    // just the direct children.
    QVERIFY(view.anyChildHasDebugInfo(find(view, QStringLiteral("four"))));
    QVERIFY(!view.anyChildHasDebugInfo(find(view, QStringLiteral("plain"))));
    QModelIndex five = find(view, QStringLiteral("five"));
    // A limit of 5 is passed with exactly 5 rows below, a1 to a5, and not with the 4 below "four".
    // This is the same border at which siblings are closed.
    QVERIFY(view.hasMoreDescendantsThan(5, five));
    QModelIndex four = find(view, QStringLiteral("four"));
    QVERIFY(!view.hasMoreDescendantsThan(5, four));
}

void TestParallelStackView::onlyChildNeverClosedBySize()
{
    // "main" has seven rows below it, past the border of 5, but no frame here has a sibling. The
    // last frame "g" is left out of the loop because it has no children.
    const auto tree = stackTree(QStringLiteral("main;a;b;c;d;e;f;g@g.c:3"));
    ParallelStackView view(new ParallelStackViewModel);
    view.setPsvData(tree.get());
    for (const char *frame : {"main", "a", "b", "c", "d", "e", "f"})
        QVERIFY2(view.isExpanded(find(view, QString::fromLatin1(frame))), frame);
}

void TestParallelStackView::allocatorFrameStaysClosed()
{
    // The frame is an only child, has one row below it and leads to a frame with a location.
    // Neither size nor missing debug information can close it, so only its function name can.
    const auto tree = stackTree(QStringLiteral("main;dmalloc_alloc;inner@x.c:3"));
    ParallelStackView view(new ParallelStackViewModel);
    view.setPsvData(tree.get());
    QVERIFY(!view.isExpanded(find(view, QStringLiteral("dmalloc_alloc"))));
}

void TestParallelStackView::rememberedExpansionWinsAfterReset()
{
    const auto tree = stackTree(QStringLiteral("main;a;x@x.c:1\nmain;b"));
    ParallelStackView view(new ParallelStackViewModel);
    view.setPsvData(tree.get());
    const QModelIndex a = find(view, QStringLiteral("a"));
    QVERIFY(view.isExpanded(a));
    // Stands for the user closing a row that the default rule had opened because x has a location.
    view.collapse(a);
    const auto next = stackTree(QStringLiteral("main;a;x@x.c:1\nmain;b\nmain;c;y@y.c:2"));
    // The second tree consists of new items, so the remembered state has to be matched by what the
    // frames say and not by item address. "c" is new, has nothing remembered and gets the default,
    // which opens it.
    view.setPsvData(next.get());
    QVERIFY(!view.isExpanded(find(view, QStringLiteral("a"))));
    QVERIFY(view.isExpanded(find(view, QStringLiteral("c"))));
}

void TestParallelStackView::copyIsIndentedWithoutDepth()
{
    const auto tree = stackTree(QStringLiteral("main;solve"));
    ParallelStackView view(twoColumnModel());
    view.setPsvData(tree.get());
    // The first argument chooses the CSV form, the second includes hidden columns. In this plain
    // form the depth shows as two spaces per level before the function, and the quote in n"1 is
    // left as it is.
    QCOMPARE(view.toString(false, false),
             QStringLiteral("Count,Line,Function\nn\"1,-1,main\nn\"0,-1,  solve\n"));
    view.copyToClipboard();
    QCOMPARE(QApplication::clipboard()->text(), view.toString(false, false));
    const QList<QVariant> offline = view.toOfflineLines();
    // One header line and two frames make three entries, so index 2 is "solve".
    QCOMPARE(offline.size(), 3);
    QCOMPARE(offline.at(2).toStringList().last(), QStringLiteral("  solve"));
}

void TestParallelStackView::csvStartsWithDepth()
{
    const auto tree = stackTree(QStringLiteral("main;solve"));
    ParallelStackView view(twoColumnModel());
    view.setPsvData(tree.get());
    // Here each field is quoted and a quote inside is doubled, so n"1 becomes "n""1". The depth
    // has a column of its own, so "solve" has depth 1 and no leading spaces.
    QCOMPARE(view.toString(true, false),
             QStringLiteral("\"depth\",\"Count\",\"Line\",\"Function\"\n"
                            "\"0\",\"n\"\"1\",\"-1\",\"main\"\n"
                            "\"1\",\"n\"\"0\",\"-1\",\"solve\"\n"));
}

void TestParallelStackView::hiddenColumnsLeftOut()
{
    const auto tree = stackTree(QStringLiteral("main"));
    ParallelStackView view(twoColumnModel());
    view.setPsvData(tree.get());
    // Column 1 is Count by its index in the model, although the view shows the function column
    // last.
    view.changeColumnVisibility(1, false);
    QCOMPARE(view.toString(false, false), QStringLiteral("Line,Function\n-1,main\n"));
    QCOMPARE(view.toString(false, true), QStringLiteral("Count,Line,Function\nn\"0,-1,main\n"));
    view.changeColumnVisibility(1, true);
    // With the column visible again, the header line has its three fields Count, Line and Function
    // back.
    QCOMPARE(view.toStringLines(false, false, false, false).first().size(), 3);
}

void TestParallelStackView::xmlExport()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const auto tree = stackTree(QStringLiteral("main@src/m.c:3;??"));
    ParallelStackView view(new ParallelStackViewModel);
    view.setPsvData(tree.get());
    view.collapseAll();
    const QString path = dir.filePath(QStringLiteral("stacks.xml"));
    view.exportToPath(path, QStringLiteral("Extensible Markup Language (*.xml)"));
    const QString xml = readFile(path);
    QVERIFY2(xml.contains(QStringLiteral("<!DOCTYPE stacks SYSTEM \"stacks.dtd\">")), qPrintable(xml));
    QVERIFY(xml.startsWith(QStringLiteral("<?xml")));
    QVERIFY(xml.contains(QStringLiteral("<function>main</function>")));
    QVERIFY(xml.contains(QStringLiteral("<file>src/m.c</file>")));
    QVERIFY(xml.contains(QStringLiteral("<line>3</line>")));
    // Rows are written whether expanded or not.
    QVERIFY(xml.contains(QStringLiteral("<function>?\?</function>")));
    QCOMPARE(xml.count(QStringLiteral("<frame>")), 2);
}

void TestParallelStackView::exportToUnwritablePlace()
{
    QTemporaryDir dir;
    const auto tree = stackTree(QStringLiteral("main"));
    ParallelStackView view(new ParallelStackViewModel);
    view.setPsvData(tree.get());
    // Only the temporary folder exists, not "missing/dir" in it, so opening the file for writing
    // fails.
    const QString path = dir.filePath(QStringLiteral("missing/dir/out.csv"));
    view.exportToPath(path, QStringLiteral("Comma Separated Values (*.csv)"));
    QMessageBox *box = errorBox(&view);
    QVERIFY(box);
    QCOMPARE(box->windowTitle(), QStringLiteral("Export Error"));
    // The file, and the folder that is not there.
    QCOMPARE(box->text(),
             QStringLiteral("Could not open file for writing:\n%1\nThe folder %2 does not exist.")
                     .arg(path, dir.filePath(QStringLiteral("missing/dir"))));
    box->close();
}

void TestParallelStackView::exportOfPartialDataLeavesNoFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.csv"));
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("previous");
    }
    const auto tree = stackTree(QStringLiteral("main"));
    ParallelStackView view(new ParallelStackViewModel);
    // Partial data makes the export ask for the complete model first. The plain view has no way to
    // fetch it, so the export must end with an error and leave the old file alone.
    view.setPsvData(tree.get(), false);
    // Must come before the call that warns. It also works as a check, because Qt Test fails the
    // test if the expected message does not appear.
    QTest::ignoreMessage(QtWarningMsg, "ParallelStackView::updateModelNow() is not a supported operation");
    view.exportToPath(path, QStringLiteral("Comma Separated Values (*.csv)"));
    QCOMPARE(readFile(path), QStringLiteral("previous"));
    // The old file must be the only one in the folder, so no temporary file may stay behind
    // either.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("old.csv")});
    QVERIFY(errorBox(&view));
    // The refused request must not leave the view waiting for an answer that will not come.
    QVERIFY(!view.isBusy());

    // A new file is not created either.
    QTest::ignoreMessage(QtWarningMsg, "ParallelStackView::updateModelNow() is not a supported operation");
    view.exportToPath(dir.filePath(QStringLiteral("new.csv")), QStringLiteral("(*.csv)"));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("new.csv"))));
}

void TestParallelStackView::exportXmlFilterWinsOverExtension()
{
    QTemporaryDir dir;
    const auto tree = stackTree(QStringLiteral("main"));
    ParallelStackView view(new ParallelStackViewModel);
    view.setPsvData(tree.get());
    // Both exports write to this path. The exact comparison after the second one also shows that
    // nothing of the longer XML text remains.
    const QString path = dir.filePath(QStringLiteral("data.csv"));
    view.exportToPath(path, QStringLiteral("Extensible Markup Language (*.xml)"));
    QVERIFY(readFile(path).contains(QStringLiteral("<stacks>")));
    view.exportToPath(path, QStringLiteral("Comma Separated Values (*.csv)"));
    QCOMPARE(readFile(path), QStringLiteral("\"depth\",\"Function\"\n\"0\",\"main\"\n"));
}

void TestParallelStackView::exportNamesTheChosenType_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("start");
    const QString xml = QStringLiteral("Extensible Markup Language (*.xml)");
    // An empty type means the test leaves the dialog's filter as it is, so this row checks that
    // the first type is CSV.
    QTest::newRow("bare name, first type") << QString() << "tree" << "tree.csv" << "\"depth\"";
    QTest::newRow("bare name, XML") << xml << "tree" << "tree.xml" << "<?xml";
    // The name has a suffix already, so none is added, yet the content is still XML.
    QTest::newRow("own suffix, XML") << xml << "tree.out" << "tree.out" << "<?xml";
}

// A name typed without a suffix gets the suffix of the type chosen, as the
// type decides the format.
void TestParallelStackView::exportNamesTheChosenType()
{
    QFETCH(QString, type);
    QFETCH(QString, typed);
    QFETCH(QString, written);
    QFETCH(QString, start);
    QTemporaryDir dir;
    const auto tree = stackTree(QStringLiteral("main"));
    ParallelStackView view(new ParallelStackViewModel);
    view.setPsvData(tree.get());
    const QString path = dir.filePath(typed);
    // Has to be set up before exportToFile(), which does not return until its modal dialog is
    // closed. Path and type are captured by value.
    answerNextModal<QFileDialog>(this, [path, type](QFileDialog *dialog) {
        if (!type.isEmpty())
            dialog->selectNameFilter(type);
        chooseFileInDialog(dialog, path);
        // QFileDialog makes accept() protected, while it is public in QDialog, hence the cast.
        static_cast<QDialog *>(dialog)->accept();
    });
    view.exportToFile();
    // Comparing the whole folder also shows that no second file with the bare name "tree" was
    // made.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList {written});
    QVERIFY(readFile(dir.filePath(written)).startsWith(start));
}

void TestParallelStackView::partialDataWaitsForTheCompleteModel()
{
    QTemporaryDir dir;
    const auto tree = stackTree(QStringLiteral("main;partial"));
    FetchingView view(new ParallelStackViewModel);
    view.setPsvData(tree.get(), false);
    // Cleared first, so that an empty clipboard after copyToClipboard() proves the copy is still
    // waiting.
    QApplication::clipboard()->clear();
    view.copyToClipboard();
    QVERIFY(view.pending);
    QVERIFY(view.isBusy());
    QVERIFY(QApplication::clipboard()->text().isEmpty());
    // Completing the action does the copy directly, so the clipboard is checked without waiting.
    answer(view.pending);
    QVERIFY(QApplication::clipboard()->text().contains(QStringLiteral("  partial")));
    QVERIFY(!view.isBusy());
    // The old action must be gone before the next export. Otherwise the check for a pending action
    // below could be met by this one.
    QTRY_VERIFY_WITH_TIMEOUT(view.pending.isNull(), 5000);

    const QString path = dir.filePath(QStringLiteral("later.xml"));
    view.exportToPath(path, QStringLiteral("Extensible Markup Language (*.xml)"));
    QVERIFY(view.pending);
    // The file may be created only once the complete model has arrived, not when the export is
    // asked for.
    QVERIFY(!QFile::exists(path));
    answer(view.pending);
    QVERIFY(readFile(path).contains(QStringLiteral("<function>partial</function>")));
    QVERIFY(!errorBox(&view));
}

void TestParallelStackView::pendingExportDiesWithTheView()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("never.csv"));
    const auto tree = stackTree(QStringLiteral("main"));
    {
        FetchingView view(new ParallelStackViewModel);
        view.setPsvData(tree.get(), false);
        view.exportToPath(path, QStringLiteral("(*.csv)"));
        QVERIFY(view.pending);
        QVERIFY(view.isBusy());
        // The warning is expected when the block ends and the view is destroyed with its action
        // unanswered, so it must be announced inside the block. The file is looked for only after
        // that.
        QTest::ignoreMessage(QtWarningMsg, "Internal Error: Action was deleted, but it has "
                                           "pending responses. This occurred during session "
                                           "shutdown.");
    }
    QVERIFY(!QFile::exists(path));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
}

void TestParallelStackView::contextMenu()
{
    const auto tree = stackTree(QStringLiteral("main;a;b"));
    ParallelStackView view(new ParallelStackViewModel);
    view.resize(400, 300);
    view.setPsvData(tree.get());
    view.show();
    // The row's rectangle is needed for a real mouse position, so the view has to be laid out and
    // on screen first.
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const QRect rect = view.visualRect(find(view, QStringLiteral("main")));
    // An item view gets its context menu events through the viewport, and the rectangle from
    // visualRect() is in viewport coordinates too.
    QContextMenuEvent onRow(QContextMenuEvent::Mouse, rect.center(),
                            view.viewport()->mapToGlobal(rect.center()));
    QApplication::sendEvent(view.viewport(), &onRow);
    QStringList texts;
    for (QAction *action : view.contextMenu()->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    QCOMPARE(texts, (QStringList{QStringLiteral("Show Children"), QStringLiteral("Hide Children"),
                                 QStringLiteral("-"), QStringLiteral("Copy to clipboard"),
                                 QStringLiteral("Export as CSV/XML...")}));
    QVERIFY(view.indexUsedForMenu().isValid());
    view.contextMenu()->hide();

    // New data under an open menu disables its row actions.
    QAction *show = view.contextMenu()->actions().at(0);
    // Setting the same tree again still counts as new data. The index kept for the menu is then no
    // longer valid, and an enabled action would work on a row that may be gone.
    view.setPsvData(tree.get());
    QVERIFY(!show->isEnabled());
    QVERIFY(!view.indexUsedForMenu().isValid());

    // Five pixels above the lower edge is well below the three rows of the tree, so there is no
    // row under the mouse.
    const QPoint empty(5, view.viewport()->height() - 5);
    QContextMenuEvent onEmpty(QContextMenuEvent::Mouse, empty, view.viewport()->mapToGlobal(empty));
    QApplication::sendEvent(view.viewport(), &onEmpty);
    // Without a row the menu has two entries instead of the five listed above.
    QCOMPARE(view.contextMenu()->actions().size(), 2);
    view.contextMenu()->hide();
}

void TestParallelStackView::showAndHideChildren()
{
    const auto tree = stackTree(QStringLiteral("main;a;b;c;d;e;f\nmain;z"));
    ParallelStackView view(new ParallelStackViewModel);
    view.resize(400, 300);
    view.setPsvData(tree.get());
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const QModelIndex main = find(view, QStringLiteral("main"));
    // Closes everything below "main" first, so the state does not depend on the default expansion.
    // With all closed, only showing makes sense, and the two actions must be enabled accordingly.
    view.setAllNodesExpanded(main, false);
    const QRect rect = view.visualRect(main);
    QContextMenuEvent event(QContextMenuEvent::Mouse, rect.center(),
                            view.viewport()->mapToGlobal(rect.center()));
    QApplication::sendEvent(view.viewport(), &event);
    QAction *show = view.contextMenu()->actions().at(0);
    QAction *hide = view.contextMenu()->actions().at(1);
    QVERIFY(show->isEnabled());
    QVERIFY(!hide->isEnabled());
    QSignalSpy begin(&view, &ParallelStackView::beginBatchExpand);
    QSignalSpy end(&view, &ParallelStackView::endBatchExpand);
    show->trigger();
    QVERIFY(view.isAllNodesExpanded(main));
    // Opening the whole subtree must send one begin and one end in total, not a pair for each of
    // the rows opened.
    QCOMPARE(begin.count(), 1);
    QCOMPARE(end.count(), 1);
    view.contextMenu()->hide();
}

void TestParallelStackView::selectedFunction_data()
{
    QTest::addColumn<QString>("frame");
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("position");
    // The folder is left out of the position: "dir/prog.c:12" becomes "prog.c:12".
    QTest::newRow("with file") << "main@dir/prog.c:12" << "main" << "prog.c:12";
    // Without a location the file is empty and the line is -1, which together give ":-1".
    QTest::newRow("plain name") << "plain_name" << "plain_name" << ":-1";
}

void TestParallelStackView::selectedFunction()
{
    QFETCH(QString, frame);
    const auto tree = stackTree(QStringLiteral("top;") + frame);
    ParallelStackView view(new ParallelStackViewModel);
    view.setPsvData(tree.get());
    // Nothing is current yet after setting data. The depth is then -1, because 0 already stands
    // for a top row.
    QCOMPARE(view.getDepthOfCurrentSelection(), -1);
    QCOMPARE(view.selectedFunction(), QString());
    // The inner index is "top" and the outer one its first child, the frame under test. That makes
    // its depth 1.
    const QModelIndex index = view.psvModel()->index(0, 0, view.psvModel()->index(0, 0));
    view.setCurrentIndex(index);
    QTEST(view.selectedFunction(), "function");
    QTEST(view.selectedPosition(), "position");
    QCOMPARE(view.getDepthOfCurrentSelection(), 1);
}

void TestParallelStackView::clickGracePeriod()
{
    ParallelStackView view(new ParallelStackViewModel);
    QVERIFY(!view.inClickGracePeriod());
    QCOMPARE(view.lastClickTime(), qint64(-1));
    // A key press counts like a click. Before it the time is -1, meaning there was no input yet.
    QTest::keyClick(&view, Qt::Key_Down);
    const qint64 at = view.lastClickTime();
    QVERIFY(at >= 0);
    QVERIFY(view.inClickGracePeriodAt(at));
    // The period includes its start and excludes its end: at + 999 is still inside, at + 1000 is
    // not. Passing the time in keeps the test from having to wait.
    QVERIFY(view.inClickGracePeriodAt(at + 999));
    QVERIFY(!view.inClickGracePeriodAt(at + 1000));
    QVERIFY(!view.inClickGracePeriodAt(at + 5000));
}

void TestParallelStackView::controlShiftCCopies()
{
    const auto tree = stackTree(QStringLiteral("main;copied"));
    ParallelStackView view(new ParallelStackViewModel);
    view.setPsvData(tree.get());
    QApplication::clipboard()->clear();
    // The data is complete, so the copy is done at once. The two spaces before "copied" show that
    // it is the indented text and not CSV.
    QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(QApplication::clipboard()->text().contains(QStringLiteral("  copied")));
}

void TestParallelStackView::emptyAndHugeTrees()
{
    ParallelStackView view(new ParallelStackViewModel);
    // A root without children is valid data and differs from null: the export still has its header
    // line, but no rows.
    PSVModelItem empty;
    view.setPsvData(&empty);
    QCOMPARE(view.toString(true), QStringLiteral("\"depth\",\"Function\"\n"));
    QCOMPARE(view.getDepthOfCurrentSelection(), -1);
    // There is no current item here, so the call only has to return without harm.
    view.createGroupFromCurrentItem();
    // A deep stack and a wide node.
    QStringList frames;
    for (int i = 0; i < 500; ++i)
        frames << QStringLiteral("f%1").arg(i);
    // The first line is a single chain of 500 frames. The 3000 lines added below all begin with
    // "wide", which stackTree() merges into one node with 3000 children.
    QString text = frames.join(QLatin1Char(';')) + QLatin1Char('\n');
    for (int i = 0; i < 3000; ++i)
        text += QStringLiteral("wide;w%1@w.c:%2\n").arg(i).arg(i + 1);
    const auto tree = stackTree(text);
    view.setPsvData(tree.get());
    // Both top rows have many rows below and a sibling: closed.
    QVERIFY(!view.isExpanded(find(view, QStringLiteral("wide"))));
    QVERIFY(!view.isExpanded(find(view, QStringLiteral("f0"))));
    // One header line, the 500 frames of the chain, and "wide" with its 3000 children. Closed rows
    // are counted too.
    QCOMPARE(view.toStringLines(false, true, false, false).size(), 1 + 500 + 3001);
    // Null is allowed and empties the model. The tree is declared after the view and is destroyed
    // first, so this also detaches the view from it in time.
    view.setPsvData(nullptr);
    QCOMPARE(view.psvModel()->rowCount(), 0);
}

QTEST_MAIN(TestParallelStackView)
#include "tst_parallelstackview.moc"
