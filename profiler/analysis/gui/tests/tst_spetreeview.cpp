/*
 * Checks the tree and flat forms of a table view over small in-memory tables: sorting, text and
 * XML output, export to files, column visibility, jumps, menus and column widths. Each test gets
 * its own settings object, made before it and dropped after it, so a changed option stays within
 * that test. Tests that export register the answers to the dialogs first and then call the export,
 * because that call does not return until the dialogs are closed. Effects that may arrive through
 * the event loop are polled with the QTRY macros; direct ones are compared at once.
 */
#include "profiler/analysis/gui/spetreeview.h"
#include "common/config/lumconfig.h"
#include "common/widgets/tests/cuttexts.h"
#include "common/widgets/tests/modalanswer.h"
#include "profiler/analysis/spemodelitem.h"
#include "profiler/analysis/spetreeviewmodel.h"
#include "profiler/analysis/tests/spefixture.h"

#include <QClipboard>
#include <QHeaderView>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QXmlStreamWriter>
#include <QtTest>

#include <csignal>

#include <sys/resource.h>

using spefixture::table;

namespace {

// Each line gives function, file, line number and samples. The rows of f add up to 1 + 2 + 4 = 7
// samples, below the 8 of g, so g stands before f in both views when the largest comes first. The
// expected texts and row numbers in the tests depend on this.
const QString Rows = QStringLiteral("f /p/a.c 3 1\nf /p/a.c 7 2\nf /p/a.c 9 4\ng /p/b.c 4 8\n");

// A view of each type over the same table.
struct Views
{
    Views()
        : tree(0, table(Rows), SPEModelRootItem::Tree)
        , flat(0, table(Rows), SPEModelRootItem::Flat)
        , treeView(nullptr, nullptr, SPETreeView::Tree)
        , flatView(nullptr, nullptr, SPETreeView::Flat)
    {
        treeView.setTreeModel(&tree);
        flatView.setTreeModel(&flat);
        treeView.resize(800, 300);
        flatView.resize(800, 300);
    }

    // Members are destroyed in reverse order of declaration. The views are given plain pointers to
    // these models, so the models are declared first and still exist while the views are torn
    // down.
    SPEModelRootItem tree;
    SPEModelRootItem flat;
    SPETreeView treeView;
    SPETreeView flatView;
};

// A file that cannot be opened gives a null string, which compares equal to an empty one. A caller
// that needs the file to exist must therefore compare with text that is not empty.
QString readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

} // namespace

class tst_SPETreeView : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before every test function and, in a data-driven test, before every data
    // row.
    void init();
    void cleanup();
    void largestFirst();
    void sortingOneSortsTheOther();
    void copyIsUnquotedAndIndented();
    void csvQuotesEveryCell();
    void xmlForm();
    void xmlFilterWritesXml();
    void unwritableTargetReportsError();
    void failedExportKeepsTheEarlierFile_data();
    void failedExportKeepsTheEarlierFile();
    void hiddenColumnIsLeftOut();
    void hidingInOneViewHidesInBothAndPersists();
    void clickingJumps();
    void incomingPositionSelectsRow();
    void headerMenuHidesChildrenActions();
    void columnsShowTheirTextWhole_data();
    void columnsShowTheirTextWhole();

private:
    // Gives the tests the configuration they change and the directory they export into. The views
    // of a test are locals of its function, so they are gone by the time cleanup() drops this.
    std::unique_ptr<spefixture::Settings> mSettings;
};

void tst_SPETreeView::init()
{
    mSettings = std::make_unique<spefixture::Settings>();
}

void tst_SPETreeView::cleanup()
{
    mSettings.reset();
}

// The logical columns are 0 function, 1 value bar, 2 position, 3 source, 4 samples and 5 library.
// The text output follows this order and leaves out the bar, although the header shows the bar at
// the far left.
void tst_SPETreeView::largestFirst()
{
    Views v;
    QCOMPARE(v.flatView.header()->sortIndicatorSection(), 1);
    QCOMPARE(v.flatView.header()->sortIndicatorOrder(), Qt::DescendingOrder);
    QCOMPARE(v.flatView.toString(), QStringLiteral("Function,Position,Source,Samples,Library\n"
                                                   "g,b.c:4,Source file not found: /p/b.c,8,\n"
                                                   "f,a.c:9,Source file not found: /p/a.c,4,\n"
                                                   "f,a.c:7,Source file not found: /p/a.c,2,\n"
                                                   "f,a.c:3,Source file not found: /p/a.c,1,\n"));
    // The value bar comes first, then the function.
    QCOMPARE(v.flatView.header()->visualIndex(1), 0);
    QCOMPARE(v.flatView.header()->visualIndex(0), 1);
    QCOMPARE(v.flatView.header()->sectionResizeMode(3), QHeaderView::Stretch);
}

// The headers are connected both ways, as a click in either view should reach the other. Both
// start sorted by column 1, so finding column 4 in the flat view proves that the click in the tree
// view arrived there.
void tst_SPETreeView::sortingOneSortsTheOther()
{
    Views v;
    connect(v.treeView.header(), &QHeaderView::sortIndicatorChanged, &v.flatView,
            &SPETreeView::updateSortColumn);
    connect(v.flatView.header(), &QHeaderView::sortIndicatorChanged, &v.treeView,
            &SPETreeView::updateSortColumn);
    v.treeView.show();
    QVERIFY(QTest::qWaitForWindowExposed(&v.treeView));
    const QHeaderView *head = v.treeView.header();
    // The centre of the samples header in viewport coordinates. The position has to be asked for
    // by logical index, because the bar column has been moved and logical and visual order differ.
    const QPoint samples(head->sectionViewportPosition(4) + head->sectionSize(4) / 2,
                         head->height() / 2);
    QTest::mouseClick(head->viewport(), Qt::LeftButton, {}, samples);
    QTRY_COMPARE(v.flatView.header()->sortIndicatorSection(), 4);
    QCOMPARE(v.flatView.header()->sortIndicatorOrder(), head->sortIndicatorOrder());
    QCOMPARE(head->sortIndicatorSection(), 4);
}

// In the tree a group row has only its function name, and its children follow with one tab of
// indentation. A function with a single row, such as g, gets no group and is written in full at
// the top level.
void tst_SPETreeView::copyIsUnquotedAndIndented()
{
    Views v;
    v.treeView.copyToClipboard();
    const QString expected = QStringLiteral("Function,Position,Source,Samples,Library\n"
                                            "g,b.c:4,Source file not found: /p/b.c,8,\n"
                                            "f\n"
                                            "\tf,a.c:9,Source file not found: /p/a.c,4,\n"
                                            "\tf,a.c:7,Source file not found: /p/a.c,2,\n"
                                            "\tf,a.c:3,Source file not found: /p/a.c,1,\n");
    QCOMPARE(QApplication::clipboard()->text(), expected);
    QCOMPARE(v.treeView.toString(), expected);
    // The copy key does the same.
    QApplication::clipboard()->clear();
    // The clipboard was emptied just before, so the text compared next can only have come from the
    // key.
    QTest::keySequence(&v.treeView, QKeySequence::Copy);
    QCOMPARE(QApplication::clipboard()->text(), expected);
}

void tst_SPETreeView::csvQuotesEveryCell()
{
    Views v;
    // With quoting on, a leading depth column takes the place of the tabs: 0 for top-level rows
    // and 1 for the children of a group.
    const QStringList lines = v.treeView.toString(true).split('\n');
    QCOMPARE(lines.at(0), QStringLiteral(
                              "\"depth\",\"Function\",\"Position\",\"Source\",\"Samples\",\"Library\""));
    QCOMPARE(lines.at(1),
             QStringLiteral("\"0\",\"g\",\"b.c:4\",\"Source file not found: /p/b.c\",\"8\",\"\""));
    QCOMPARE(lines.at(2), QStringLiteral("\"0\",\"f\""));
    QVERIFY(lines.at(3).startsWith(QStringLiteral("\"1\",\"f\",\"a.c:9\"")));
    // Header, g, the group f and its three children make six lines; the newline after the last one
    // adds an empty seventh piece to the split.
    QCOMPARE(lines.size(), 7);
    QVERIFY(lines.last().isEmpty());
}

void tst_SPETreeView::xmlForm()
{
    Views v;
    QString text;
    QXmlStreamWriter writer(&text);
    writer.setAutoFormatting(true);
    v.treeView.writeXml(writer, false);
    QVERIFY(text.startsWith(QStringLiteral("<?xml version=\"1.0\"")));
    QVERIFY(text.contains(QStringLiteral("<!DOCTYPE spetable SYSTEM \"spetable.dtd\">")));
    // The count covers the direct children only: g and the group f make 2 in the tree, while the
    // flat table below has all 4 rows at the top.
    QVERIFY(text.contains(QStringLiteral("<spetable tabletype=\"tree\" numChildren=\"2\">")));
    QVERIFY(text.contains(QStringLiteral(
        "<spe_table_entry numChildren=\"0\" Function=\"g\" Position=\"b.c:4\" "
        "Source=\"Source file not found: /p/b.c\" Samples=\"8\" Library=\"\"/>")));
    // The group has no attributes but its child count and function. The eight spaces are two
    // levels of the writer's default indentation of four, so the match also proves that the child
    // is nested inside the group.
    QVERIFY(text.contains(QStringLiteral("<spe_table_entry numChildren=\"3\" Function=\"f\">\n"
                                         "        <spe_table_entry numChildren=\"0\" Function=\"f\" "
                                         "Position=\"a.c:9\"")));
    QString flat;
    QXmlStreamWriter flatWriter(&flat);
    v.flatView.writeXml(flatWriter, false);
    QVERIFY(flat.contains(QStringLiteral("tabletype=\"flat\" numChildren=\"4\"")));
}

// The chosen filter decides the format and the file name does not. Both exports use a misleading
// suffix to show it: XML goes into x.csv and CSV into y.xml.
void tst_SPETreeView::xmlFilterWritesXml()
{
    Views v;
    const QString target = mSettings->dir.filePath(QStringLiteral("x.csv"));
    answerNextModal<QFileDialog>(this, [target](QFileDialog *dialog) {
        dialog->selectNameFilter(QStringLiteral("Extensible Markup Language (*.xml)"));
        chooseFileInDialog(dialog, target);
        // QFileDialog declares accept() protected while QDialog has it public. The cast makes the
        // call possible, and as accept() is virtual the file dialog's own version still runs.
        static_cast<QDialog *>(dialog)->accept();
    });
    v.treeView.exportToFile();
    const QString written = readFile(target);
    QVERIFY(written.contains(QStringLiteral("<!DOCTYPE spetable SYSTEM \"spetable.dtd\">")));
    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    // xmllint is optional, so the check is skipped on machines without it. With --noout it only
    // parses the file, and exit code 0 means the XML is well formed.
    if (!xmllint.isEmpty())
        QCOMPARE(QProcess::execute(xmllint, {QStringLiteral("--noout"), target}), 0);

    // The CSV filter with a name ending in .xml writes CSV.
    const QString csvTarget = mSettings->dir.filePath(QStringLiteral("y.xml"));
    answerNextModal<QFileDialog>(this, [csvTarget](QFileDialog *dialog) {
        dialog->selectNameFilter(QStringLiteral("Comma Separated Values (*.csv)"));
        chooseFileInDialog(dialog, csvTarget);
        static_cast<QDialog *>(dialog)->accept();
    });
    v.flatView.exportToFile();
    QCOMPARE(readFile(csvTarget), v.flatView.toString(true));
}

void tst_SPETreeView::unwritableTargetReportsError()
{
    Views v;
    // Two levels are absent here; the error text is expected to name the direct parent,
    // missing/dir, and not the first absent folder.
    const QString target = mSettings->dir.filePath(QStringLiteral("missing/dir/x.csv"));
    answerNextModal<QFileDialog>(this, [target](QFileDialog *dialog) {
        chooseFileInDialog(dialog, target);
        static_cast<QDialog *>(dialog)->accept();
    });
    QString text;
    QString title;
    // Both answers are registered before the export starts, one for each dialog class. The texts
    // are copied while the box is still open, since it may not exist after the export returns.
    answerNextModal<QMessageBox>(this, [&](QMessageBox *box) {
        text = box->text();
        title = box->windowTitle();
        box->button(QMessageBox::Ok)->click();
    });
    v.flatView.exportToFile();
    QCOMPARE(title, QStringLiteral("Export Error"));
    // The file, and the folder that is not there.
    QCOMPARE(text,
             QStringLiteral("Could not open file for writing:\n%1\nThe folder %2 does not exist.")
                     .arg(target, mSettings->dir.filePath(QStringLiteral("missing/dir"))));
    QVERIFY(!QFileInfo::exists(target));
}

void tst_SPETreeView::failedExportKeepsTheEarlierFile_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("filter");
    // A short export reaches the disk only as it is committed; a long one
    // fails while it is written.
    QTest::newRow("csv, commit fails") << 4 << "Comma Separated Values (*.csv)";
    // The file size limit set in the test is 64 bytes. The quoted CSV header with its newline
    // already takes 59, so even the short table goes past the limit with its first row.
    QTest::newRow("csv, write fails") << 4000 << "Comma Separated Values (*.csv)";
    QTest::newRow("xml, commit fails") << 4 << "Extensible Markup Language (*.xml)";
    QTest::newRow("xml, write fails") << 4000 << "Extensible Markup Language (*.xml)";
}

// The disk takes only the first bytes of any file (a file size limit on the
// process, as a full disk would): the file exported before stays as it was.
void tst_SPETreeView::failedExportKeepsTheEarlierFile()
{
    QFETCH(int, rows);
    QFETCH(QString, filter);
    QString text;
    for (int line = 1; line <= rows; ++line)
        text += QStringLiteral("f /p/a.c %1 %2\n").arg(line).arg(line % 7 + 1);
    SPEModelRootItem flat(0, table(text), SPEModelRootItem::Flat);
    SPETreeView view(nullptr, nullptr, SPETreeView::Flat);
    view.setTreeModel(&flat);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString target = dir.filePath(QStringLiteral("kept.out"));
    {
        // The inner block closes the file, which puts its content on disk before the export
        // begins.
        QFile earlier(target);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier\n");
    }
    // The limit holds from the choice of the file to the error box.
    rlimit saved {};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process when a write passes the size limit. Once it is ignored,
    // the write fails with an error instead, which is what the export has to handle.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    QString title;
    answerNextModal<QFileDialog>(this, [this, target, filter, saved, &title](QFileDialog *dialog) {
        dialog->selectNameFilter(filter);
        chooseFileInDialog(dialog, target);
        // The user agrees to replace the file; then the disk fills up.
        answerNextModal<QMessageBox>(this, [this, saved, &title](QMessageBox *replace) {
            rlimit limit = saved;
            // Only the soft limit is lowered. The hard limit stays, so the process may raise the
            // soft one again without special rights.
            limit.rlim_cur = 64;
            setrlimit(RLIMIT_FSIZE, &limit);
            // The replace question and the error are both a QMessageBox, so the answer to the
            // error is registered only after the question has been caught. It has to be in place
            // before Yes is clicked, as the export goes on from there.
            answerNextModal<QMessageBox>(this, [saved, &title](QMessageBox *box) {
                setrlimit(RLIMIT_FSIZE, &saved);
                title = box->windowTitle();
                box->accept();
            });
            replace->button(QMessageBox::Yes)->click();
        });
        static_cast<QDialog *>(dialog)->accept();
    });
    view.exportToFile();
    // The limit is restored again here in case the error box never appeared. This and the signal
    // handler must be put back before the first QCOMPARE: a failing one returns at once, and later
    // tests would run with the limit still set.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    QCOMPARE(readFile(target), QStringLiteral("earlier\n"));
    QCOMPARE(title, QStringLiteral("Export Error"));
    // Nothing half-written is left beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList {QStringLiteral("kept.out")});
}

void tst_SPETreeView::hiddenColumnIsLeftOut()
{
    Views v;
    // Source is logical column 3. The view learns of the change through the configuration, so its
    // state is polled.
    mSettings->config->getLUMConfig()->setSPESourceColumnVisible(false);
    QTRY_VERIFY(v.treeView.isColumnHidden(3));
    QCOMPARE(v.treeView.toString().section('\n', 0, 1),
             QStringLiteral("Function,Position,Samples,Library\ng,b.c:4,8,"));
    QCOMPARE(v.treeView.toString(true).section('\n', 0, 0),
             QStringLiteral("\"depth\",\"Function\",\"Position\",\"Samples\",\"Library\""));
    QString text;
    QXmlStreamWriter writer(&text);
    v.treeView.writeXml(writer, false);
    QVERIFY(!text.contains(QStringLiteral("Source=")));
    // The second argument brings hidden columns back into the text, here while Source is still
    // hidden in the view.
    QVERIFY(v.treeView.toString(false, true).startsWith(
        QStringLiteral("Function,Position,Source,Samples,Library\n")));
    QVERIFY(!v.treeView.isColumnHidden(0));
    QVERIFY(!v.treeView.isColumnHidden(1));
}

void tst_SPETreeView::hidingInOneViewHidesInBothAndPersists()
{
    Views v;
    // The view that is toggled changes at once, and the other follows through the stored setting,
    // hence the plain check for one and the polled check for the other.
    v.treeView.toggleLibraryColumn();
    QVERIFY(v.treeView.isColumnHidden(5));
    QTRY_VERIFY(v.flatView.isColumnHidden(5));
    QVERIFY(!mSettings->config->getLUMConfig()->getSPELibraryColumnVisible());
    QVERIFY(mSettings->config->writeSettings());
    const QString saved = readFile(mSettings->config->userConfigFileName());
    QVERIFY(saved.contains(QStringLiteral("show spe library column")));
    // Flipping without storing touches one view only.
    v.flatView.toggleColumnVisibility(5);
    QVERIFY(!v.flatView.isColumnHidden(5));
    QVERIFY(!mSettings->config->getLUMConfig()->getSPELibraryColumnVisible());
}

void tst_SPETreeView::clickingJumps()
{
    Views v;
    v.treeView.show();
    QVERIFY(QTest::qWaitForWindowExposed(&v.treeView));
    // The signal carries function, file, line and the reason for the change, in that order.
    QSignalSpy jumps(&v.treeView, &SPETreeView::selectedPositionChanged);
    const auto rowPoint = [&](int row, const QModelIndex &parent = {}) {
        return v.treeView.visualRect(v.treeView.model()->index(row, 0, parent)).center();
    };
    // Row 0 is g, row 1 the group of f.
    QTest::mouseClick(v.treeView.viewport(), Qt::LeftButton, {}, rowPoint(0));
    QTRY_COMPARE(jumps.size(), 1);
    QCOMPARE(jumps.at(0).at(0).toString(), QStringLiteral("g"));
    QCOMPARE(jumps.at(0).at(1).toString(), QStringLiteral("/p/b.c"));
    QCOMPARE(jumps.at(0).at(2).toInt(), 4);
    QCOMPARE(jumps.at(0).at(3).value<LUM::PositionChangeReason>(), LUM::SpeTableSelection);
    // Again on the current row: another jump.
    QTest::mouseClick(v.treeView.viewport(), Qt::LeftButton, {}, rowPoint(0));
    QTRY_COMPARE(jumps.size(), 2);
    // A group row goes nowhere.
    QTest::mouseClick(v.treeView.viewport(), Qt::LeftButton, {}, rowPoint(1));
    QTest::mouseClick(v.treeView.viewport(), Qt::LeftButton, {}, rowPoint(1));
    QCOMPARE(jumps.size(), 2);
    // Return on a child row jumps to it.
    const QModelIndex group = v.treeView.model()->index(1, 0);
    v.treeView.expand(group);
    // Making a child current is a jump by itself, the third; Return then adds the fourth for the
    // same row.
    v.treeView.setCurrentIndex(v.treeView.model()->index(0, 0, group));
    QTRY_COMPARE(jumps.size(), 3);
    QTest::keyClick(&v.treeView, Qt::Key_Return);
    QCOMPARE(jumps.size(), 4);
    QCOMPARE(jumps.at(3).at(2).toInt(), 9);
}

void tst_SPETreeView::incomingPositionSelectsRow()
{
    Views v;
    QSignalSpy jumps(&v.treeView, &SPETreeView::selectedPositionChanged);
    // A position that carries the table's own reason is ignored, so a view does not react to a
    // selection that came from the table itself.
    v.treeView.setSelectedPosition("f", "/p/a.c", 7, LUM::SpeTableSelection);
    QVERIFY(!v.treeView.currentIndex().isValid());
    v.treeView.setSelectedPosition("f", "/p/a.c", 7, LUM::CallTreeSelection);
    const QModelIndex current = v.treeView.currentIndex();
    QVERIFY(current.isValid());
    QVERIFY(v.treeView.model()->hasChildren(current.sibling(current.row(), 0)));
    QVERIFY(v.treeView.selectionModel()->isRowSelected(current.row(), current.parent()));
    // A position that no row has leaves no current row.
    v.treeView.setSelectedPosition("nowhere", "/p/a.c", 7, LUM::CallTreeSelection);
    QVERIFY(!v.treeView.currentIndex().isValid());
    // None of the calls sent the signal, so views that pass positions to each other do not start a
    // loop.
    QCOMPARE(jumps.size(), 0);
}

void tst_SPETreeView::headerMenuHidesChildrenActions()
{
    Views v;
    v.treeView.show();
    QVERIFY(QTest::qWaitForWindowExposed(&v.treeView));
    v.treeView.displayContextMenuInHeader(QPoint(5, 5));
    QMenu *menu = v.treeView.contextMenu();
    QTRY_VERIFY(menu->isVisible());
    // The list is read once and stays usable below, because both ways of opening the menu show the
    // same menu with the same actions.
    const QList<QAction *> actions = menu->actions();
    QCOMPARE(actions.at(0)->text(), QStringLiteral("Show Children"));
    // A click in the header has no row under it, so the actions on children are hidden there and
    // not merely disabled.
    QVERIFY(!actions.at(0)->isVisible());
    QVERIFY(!actions.at(1)->isVisible());
    QVERIFY(actions.at(3)->isChecked());
    QCOMPARE(actions.at(9)->text(), QStringLiteral("Export as CSV/XML..."));
    menu->hide();

    // Over a collapsed group row: show, not hide.
    const QModelIndex group = v.treeView.model()->index(1, 0);
    QContextMenuEvent event(QContextMenuEvent::Mouse, v.treeView.visualRect(group).center());
    QApplication::sendEvent(v.treeView.viewport(), &event);
    QTRY_VERIFY(menu->isVisible());
    QVERIFY(actions.at(0)->isVisible() && actions.at(0)->isEnabled());
    QVERIFY(!actions.at(1)->isEnabled());
    menu->hide();
    // The action is triggered after the menu has closed, so the view must still know which row the
    // menu was opened for.
    actions.at(0)->trigger();
    QVERIFY(v.treeView.isExpanded(group));
}

void tst_SPETreeView::columnsShowTheirTextWhole_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("flat") << int(SPETreeView::Flat);
    QTest::newRow("grouped by function") << int(SPETreeView::Tree);
}

// A view narrower than its columns' sample widths, with room for its rows'
// texts: the functions, positions, source lines, samples and libraries read
// whole, and so do the headers.
void tst_SPETreeView::columnsShowTheirTextWhole()
{
    QFETCH(int, type);
    const QString file = QStringLiteral("/home/user/slow.f90");
    // The same number is cast to the model's display type and to the view's table type, so the two
    // enums must agree on the values of Flat and Tree.
    const SPEModelRootItem::SpeDisplay display = SPEModelRootItem::SpeDisplay(type);
    SPEModelRootItem root(0,
                          table(QStringLiteral("compute_ %1 114 40 libslow.so\n"
                                               "compute_ %1 116 12 libslow.so\n"
                                               "main %1 20 3 slow\n")
                                        .arg(file)),
                          display);
    QStringList lines;
    for (int line = 1; line <= 120; ++line)
        lines << QStringLiteral("      x = x + 1");
    lines[19] = QStringLiteral("  call compute(a, b, c, n)");
    lines[113] = QStringLiteral("     a(i) = b(i) * c + d(i)  ! the inner loop");
    lines[115] = QStringLiteral("! end of the inner loop");
    root.addSourceLines(spefixture::sourceLines({{file, lines}}));
    SPETreeView view(nullptr, nullptr, SPETreeView::TableType(type));
    view.setTreeModel(&root);
    // Child rows have to be open for their texts to be shown. The flat table has no groups, so
    // nothing changes there.
    view.expandAll();

    cuttexts::checkNarrowViewCutsNoText(view, SPETreeViewModel::BarColumn,
                                        SPETreeViewModel::SourceColumn);
}

// The moc file is included after this because the test class with Q_OBJECT is declared in this
// source file and not in a header.
QTEST_MAIN(tst_SPETreeView)
#include "tst_spetreeview.moc"
