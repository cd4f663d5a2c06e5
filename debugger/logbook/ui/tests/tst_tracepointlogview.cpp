// The table of tracepoint hits: the jump to a tracepoint's line, the clear,
// a group made of the selected hits, the save dialog, the tool tips, the
// measured values column and the scrolling that follows the newest row.
#include "debugger/logbook/ui/tracepointlogview.h"

#include "debugger/logbook/ui/tracepointlogmodel.h"

#include "tracepointtext.h"

#include "common/widgets/tests/modalanswer.h"
#include "debugger/session/vprocessgroup.h"
#include "debugger/variables/variablelistdelegate.h"

#include <QAction>
#include <QFileDialog>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QToolTip>
#include <QtTest>

#include <memory>

using tracepointtext::answer;

// The slots ending in _data fill the table for the slot of the same name, which Qt Test then runs
// once per row. Models and process groups are declared ahead of the view that uses them wherever
// both are locals set up together, so the view is destroyed first.
class TestTracepointLogView : public QObject
{
    Q_OBJECT

private slots:
    void jumpToCode_data();
    void jumpToCode();
    void clearEmptiesTheModelAndDisablesCreateGroup();
    void createGroupTakesTheSelectedRanksAndAFreeName();
    void uniqueGroupName_data();
    void uniqueGroupName();
    void doubleClickJumpsToTheLine();
    void saveAsHtmlAsksForAFile();
    void toolTipsShowTheLoggedVariables();
    void valuesColumnIsMeasuredInBatches();
    void staysAtTheBottomOnlyWhenItWasThere();
    void onlyRowsInSightAreMeasured();
    void tableMadeLaterMeasuresTheHitsBefore();
};

void TestTracepointLogView::jumpToCode_data()
{
    // The rows below stream their values in the order in which the columns are added here. QFETCH
    // then finds each one by its name and exact type, so a renamed or retyped column must change
    // in both slots.
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("line");
    QTest::newRow("function") << "main (hello.c:12)"
                              << "hello.c" << 12;
    QTest::newRow("short function") << "f (a.c:12)"
                                    << "a.c" << 12;
    // The location starts after the opening parenthesis, and a closing one ahead of it must not
    // end the search. Here "a.c:3" is found although no parenthesis closes it.
    QTest::newRow("closing parenthesis first") << "f )x(a.c:3"
                                               << "a.c" << 3;
    // The line number follows the last colon. Splitting at the first one would give the file "C"
    // instead of "C:/src/b.c" and 40.
    QTest::newRow("a path with a colon") << "g (C:/src/b.c:40)"
                                         << "C:/src/b.c" << 40;
    QTest::newRow("file and line") << "hello.c:7"
                                   << "hello.c" << 7;
    // A line of -1 marks a label that must not jump at all. The file column of these rows is never
    // compared.
    QTest::newRow("no colon") << "main" << QString() << -1;
    QTest::newRow("no number") << "a.c:x" << QString() << -1;
    QTest::newRow("no number in parentheses") << "f (a.c)" << QString() << -1;
    QTest::newRow("empty") << "" << QString() << -1;
}

void TestTracepointLogView::jumpToCode()
{
    QFETCH(QString, label);
    QFETCH(QString, file);
    QFETCH(int, line);
    // The label sits in column 0 while the jump below is asked for with an index in column 2, so
    // the view has to look up the label of the row whichever cell it is given.
    QStandardItemModel model(1, 3);
    model.setData(model.index(0, 0), label);
    TracepointLogView view(nullptr);
    view.setModel(&model);
    QSignalSpy jumps(&view, &TracepointLogView::jumpTo);
    view.jumpToCode(model.index(0, 2));
    // The early return is needed because reading jumps.at(0) from an empty spy would be out of
    // range.
    if (line < 0) {
        QCOMPARE(jumps.size(), 0);
        return;
    }
    QCOMPARE(jumps.size(), 1);
    QCOMPARE(jumps.at(0).at(0).toString(), file);
    QCOMPARE(jumps.at(0).at(1).toInt(), line);
}

void TestTracepointLogView::clearEmptiesTheModelAndDisablesCreateGroup()
{
    TracepointLogModel model(nullptr);
    // Each hit is written as tracepoint id, sequence number and ranks, followed by any variables:
    // "2/1/1" is tracepoint 2, sequence 1, rank 1.
    model.addTracepoints(answer({"1/1/0", "2/1/1"}));
    TracepointLogView view(nullptr);
    view.setModel(&model);
    // Without this connection the signal sent by the view would have no receiver here, and the
    // model is expected to be empty after view.clear().
    connect(&view, &TracepointLogView::clearTracepoints, &model, &TracepointLogModel::clear);
    // The action is fetched by its position, so the text check that follows fails clearly if the
    // menu is ever reordered.
    QAction *createGroup = view.contextMenu()->actions().at(0);
    QCOMPARE(createGroup->text(), QStringLiteral("&Create Group"));
    QVERIFY(!createGroup->isEnabled());
    view.selectRow(0);
    QVERIFY(createGroup->isEnabled());

    // Row 0 is still selected at this point. Removing the rows must take the selection along, and
    // the action must notice that too.
    view.clear();
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(!createGroup->isEnabled());
}

void TestTracepointLogView::createGroupTakesTheSelectedRanksAndAFreeName()
{
    TracepointLogModel model(nullptr);
    model.addTracepoints(answer({"1/1/0", "2/1/2-3", "3/1/5"}));
    TracepointLogView view(nullptr);
    view.setModel(&model);
    // The Rows flag widens a single cell to its whole row, and Select without Clear adds to what
    // is selected already. Rows 0 and 1 give the ranks 0 and 2-3, while rank 5 of the third row
    // has to stay out of the set.
    view.selectionModel()->select(model.index(0, 0),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
    view.selectionModel()->select(model.index(1, 2),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QCOMPARE(view.selectedRanks().toString(false), QStringLiteral("0,2-3"));

    // The group only has to exist for its name to count as taken, so it must stay alive until
    // createGroup() has run.
    VProcessGroup taken(QStringLiteral("User Defined 1"), Qt::red);
    QSignalSpy groups(&view, &TracepointLogView::addGroup);
    view.createGroup();
    QCOMPARE(groups.size(), 1);
    QCOMPARE(groups.at(0).at(0).toString(), QStringLiteral("User Defined 2"));
    QCOMPARE(groups.at(0).at(1).value<CompactSet<int>>().toString(false), QStringLiteral("0,2-3"));
}

void TestTracepointLogView::uniqueGroupName_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("name");
    QTest::newRow("none") << QStringList{} << "User Defined 1";
    QTest::newRow("1 and 2") << QStringList{"User Defined 1", "User Defined 2"}
                             << "User Defined 3";
    // The lowest free number wins, not the highest one plus one: with only 2 taken the answer is
    // 1, not 3.
    QTest::newRow("only 2") << QStringList{"User Defined 2"} << "User Defined 1";
}

void TestTracepointLogView::uniqueGroupName()
{
    QFETCH(QStringList, existing);
    QFETCH(QString, name);
    // The vector keeps the groups alive while the name is chosen and destroys them at the end of
    // the row. The rows rely on that: "only 2" expects number 1 to be free again after "1 and 2"
    // has used it.
    std::vector<std::unique_ptr<VProcessGroup>> groups;
    for (const QString &group : qAsConst(existing))
        groups.push_back(std::make_unique<VProcessGroup>(group, Qt::red));
    TracepointLogView view(nullptr);
    QCOMPARE(view.uniqueGroupName(), name);
}

void TestTracepointLogView::doubleClickJumpsToTheLine()
{
    QStandardItemModel model(2, 3);
    model.setData(model.index(0, 0), QStringLiteral("f (a.c:12)"));
    model.setData(model.index(1, 0), QStringLiteral("f"));
    TracepointLogView view(nullptr);
    view.setModel(&model);
    view.resize(400, 200);
    view.show();
    // The click positions come from visualRect(), so the table has to be on screen and laid out
    // first.
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QSignalSpy jumps(&view, &TracepointLogView::jumpTo);
    const QPoint first = view.visualRect(model.index(0, 1)).center();
    // QAbstractItemView reports a double click only for the index that was pressed last, so a
    // plain click on the same cell goes first. The count of one below also shows that this plain
    // click does not jump.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, first);
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, first);
    QCOMPARE(jumps.size(), 1);
    QCOMPARE(jumps.at(0).at(0).toString(), QStringLiteral("a.c"));
    QCOMPARE(jumps.at(0).at(1).toInt(), 12);

    // A tracepoint without a line goes nowhere.
    const QPoint second = view.visualRect(model.index(1, 1)).center();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, second);
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, second);
    QCOMPARE(jumps.size(), 1);
}

void TestTracepointLogView::saveAsHtmlAsksForAFile()
{
    TracepointLogView view(nullptr);
    // The name exportToFile is shared by the call without arguments, which opens the dialog, and
    // the signal that carries the chosen path. qOverload picks the signal for the spy.
    QSignalSpy exports(&view, qOverload<const QString &>(&TracepointLogView::exportToFile));
    QString caption;
    // The answer has to be arranged before exportToFile() is called, since the dialog is modal and
    // nothing after that call runs until it is closed.
    answerNextModal<QFileDialog>(this, [&caption](QFileDialog *dialog) {
        caption = dialog->windowTitle();
        dialog->reject();
    });
    view.exportToFile();
    QCOMPARE(caption, QStringLiteral("Save Tracepoint Log"));
    QCOMPARE(exports.size(), 0);

    // The dialog's answer as it is (the dialog itself gives it the
    // filter's suffix).
    QTemporaryDir dir;
    const QString path = dir.filePath("hits");
    answerNextModal<QFileDialog>(this, [path](QFileDialog *dialog) {
        chooseFileInDialog(dialog, path);
        // QFileDialog declares accept() protected while it is public in QDialog, hence the cast.
        // The call is virtual, so the file dialog's own version still runs.
        static_cast<QDialog *>(dialog)->accept();
    });
    view.exportToFile();
    QCOMPARE(exports.size(), 1);
    QCOMPARE(QFileInfo(exports.at(0).at(0).toString()).fileName(), QStringLiteral("hits.html"));
}

void TestTracepointLogView::toolTipsShowTheLoggedVariables()
{
    TracepointLogModel model(nullptr);
    // A name of the program's is shown as written, never read as markup.
    model.addTracepoints(answer({"1/1/0 x=1..1 y&lt;b&gt;&amp;=2..2", "2/1/0"}));
    TracepointLogView view(nullptr);
    view.setModel(&model);
    view.resize(500, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    const QPoint first = view.visualRect(model.index(0, 0)).center();
    QHelpEvent tip(QEvent::ToolTip, first, view.viewport()->mapToGlobal(first));
    QVERIFY(QApplication::sendEvent(view.viewport(), &tip));
    // The tip is rich text, so it is rendered before it is compared. If the name were not escaped,
    // "<b>" would be read as a tag and the line would come out as "y&: 2".
    QTextDocument shown;
    shown.setHtml(QToolTip::text());
    QStringList lines
            = shown.toPlainText().replace(QChar(0x2028), QLatin1Char('\n')).split(QLatin1Char('\n'));
    // Sorting leaves the order of the variables in the tip open. Equal ends of a range show as one
    // value, so "1..1" becomes "1".
    lines.sort();
    QCOMPARE(lines, (QStringList{"x: 1", "y<b>&: 2"}));

    // A hit without variables: no tip, and the event is not taken.
    const QPoint second = view.visualRect(model.index(1, 0)).center();
    QHelpEvent none(QEvent::ToolTip, second, view.viewport()->mapToGlobal(second));
    // A QEvent starts out accepted, so the check below passes only if the event was explicitly
    // ignored on its way. The tip from the first row may still be up, and QToolTip hides it after
    // a short delay, which is why the last check polls.
    QApplication::sendEvent(view.viewport(), &none);
    QVERIFY(!none.isAccepted());
    QTRY_VERIFY(!QToolTip::isVisible());
}

void TestTracepointLogView::valuesColumnIsMeasuredInBatches()
{
    TracepointLogModel model(nullptr);
    TracepointLogView view(nullptr);
    view.setModel(&model);
    view.resize(600, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QCOMPARE(view.sizeHintForColumn(TracepointLogModel::ValuesColumn), 0);
    model.addTracepoints(answer({"1/1/0 x=1..1"}));
    // Measuring happens later, from the event loop, and not inside addTracepoints(), so the hint
    // has to be polled.
    QTRY_VERIFY(view.sizeHintForColumn(TracepointLogModel::ValuesColumn) > 0);
    const int narrow = view.sizeHintForColumn(TracepointLogModel::ValuesColumn);
    QVERIFY(view.sizeHintForRow(0) > 0);

    // A merge that adds a variable measures the row again: wider.
    model.addTracepoints(answer({"1/1/1 x=1..1 longer_variable_name=123456..123456"}));
    QTRY_VERIFY(view.sizeHintForColumn(TracepointLogModel::ValuesColumn) > narrow);
    QTRY_COMPARE(view.columnWidth(TracepointLogModel::ValuesColumn) >= narrow, true);

    // A reset forgets the measurements.
    view.reset();
    // This is compared at once, without going back to the event loop, because the model still
    // holds its row and a later batch could measure it again.
    QCOMPARE(view.sizeHintForColumn(TracepointLogModel::ValuesColumn), 0);
}

void TestTracepointLogView::staysAtTheBottomOnlyWhenItWasThere()
{
    TracepointLogModel model(nullptr);
    TracepointLogView view(nullptr);
    view.setModel(&model);
    view.resize(400, 150);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    int id = 0;
    // The id is captured by reference and keeps counting over all calls: the first call uses 1 to
    // 40, the next 41 to 45. Repeated ids would merge into existing rows instead of adding new
    // ones.
    const auto addHits = [&](int count) {
        QStringList hits;
        for (int i = 0; i < count; ++i)
            hits << QStringLiteral("%1/1/0").arg(++id);
        model.addTracepoints(answer(hits));
        // The table lays its rows out once control is back in the loop.
        QCoreApplication::processEvents();
    };
    addHits(40);
    QScrollBar *bar = view.verticalScrollBar();
    // Without a scroll range, value and maximum would both be 0 and the comparisons that follow
    // would prove nothing.
    QVERIFY(bar->maximum() > 0);
    QCOMPARE(bar->value(), bar->maximum());

    addHits(5);
    QCOMPARE(bar->value(), bar->maximum());

    // Scrolled up, it stays where it is.
    bar->setValue(2);
    const int maximum = bar->maximum();
    addHits(5);
    // The larger maximum proves that the new rows were laid out, so the unchanged value of 2
    // really means that the table did not follow them.
    QVERIFY(bar->maximum() > maximum);
    QCOMPARE(bar->value(), 2);

    // Back at the bottom, it follows again.
    bar->setValue(bar->maximum());
    addHits(5);
    QCOMPARE(bar->value(), bar->maximum());
}

void TestTracepointLogView::onlyRowsInSightAreMeasured()
{
    TracepointLogModel model(nullptr);
    TracepointLogView view(nullptr);
    view.setModel(&model);
    view.resize(600, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // All hits share tracepoint 1 but differ in sequence number, so they stay separate rows:
    // sequence 1 is row 0 and sequence 150 is row 149.
    QStringList hits;
    for (int seq = 1; seq <= 200; ++seq)
        hits << QStringLiteral("1/%1/0 x=1..1").arg(seq);
    model.addTracepoints(answer(hits));
    QCoreApplication::processEvents();
    QTRY_VERIFY(view.sizeHintForColumn(TracepointLogModel::ValuesColumn) > 0);
    // The table follows new rows to the bottom, so it has to be brought back to the top to put row
    // 149 out of sight.
    view.scrollToTop();
    QCoreApplication::processEvents();
    QCOMPARE(view.rowAt(0), 0);
    QVERIFY(view.rowAt(view.viewport()->height() - 1) < 150);
    const int narrow = view.sizeHintForColumn(TracepointLogModel::ValuesColumn);

    // A row out of sight that grows is not measured while it stays there.
    model.addTracepoints(answer({"1/150/1 x=1..1 a_much_longer_variable_name=123456..123456"}));
    // That something does not happen cannot be polled for, so the test waits for two batch delays,
    // long enough for an unwanted measurement to show.
    QTest::qWait(2 * VariableListDelegate::BatchDelayMs);
    QCOMPARE(view.sizeHintForColumn(TracepointLogModel::ValuesColumn), narrow);

    // Scrolled into sight, it is.
    view.scrollTo(model.index(149, TracepointLogModel::ValuesColumn));
    // No hit arrives between the scroll and this check, so scrolling alone has to start the
    // measurement.
    QTRY_VERIFY(view.sizeHintForColumn(TracepointLogModel::ValuesColumn) > narrow);
}

void TestTracepointLogView::tableMadeLaterMeasuresTheHitsBefore()
{
    // The same hits, logged with the table there and before the table was
    // made: both tables measure the values column alike.
    const QStringList hits {QStringLiteral("1/1/0 x=1..1"),
                            QStringLiteral("1/2/0 x=1..1 longer_variable_name=123456..123456")};
    TracepointLogModel earlyModel(nullptr);
    TracepointLogView early(nullptr);
    early.setModel(&earlyModel);
    early.resize(600, 200);
    // This table sees the hits arrive as new rows, whereas the late one is handed a model that is
    // already filled and has to measure rows it was never told were inserted.
    earlyModel.addTracepoints(answer(hits));
    QTRY_VERIFY(early.sizeHintForColumn(TracepointLogModel::ValuesColumn) > 0);

    TracepointLogModel lateModel(nullptr);
    lateModel.addTracepoints(answer(hits));
    TracepointLogView late(nullptr);
    late.resize(600, 200);
    late.setModel(&lateModel);
    QTRY_VERIFY(late.sizeHintForColumn(TracepointLogModel::ValuesColumn) > 0);
    QCOMPARE(late.sizeHintForColumn(TracepointLogModel::ValuesColumn),
             early.sizeHintForColumn(TracepointLogModel::ValuesColumn));
    QCOMPARE(late.sizeHintForRow(1), early.sizeHintForRow(1));
}

// The macro supplies main() with the QApplication that widgets need. The moc file is included
// because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestTracepointLogView)
#include "tst_tracepointlogview.moc"
