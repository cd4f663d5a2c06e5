/*
 * Runs MDArrayActor together with its viewer window, with a scripted back end answering where
 * requests are needed. ArraySession sets up that back end and a current process group;
 * evaluations, statistics and exports then send requests whose answers arrive through the event
 * loop, so tests wait with QTRY macros before reading results. Tests of the 3D window, the table
 * menu and copying need no back end and feed the actor directly. The current group and the group
 * mode are static state shared by all tests, and cleanup() resets both.
 */
#include "debugger/session/tests/sessionfixture.h"

#include "common/protocol/arrayresponse.h"
#include "common/widgets/statisticswidget.h"
#include "common/widgets/tests/modalanswer.h"
#include "debugger/arrays/arrayexpressioneditor.h"
#include "debugger/arrays/graph3d/graph3dgl.h"
#include "debugger/arrays/graph3d/mdavisualise.h"
#include "debugger/arrays/mdarrayactor.h"
#include "debugger/arrays/mdarrayviewer.h"
#include "debugger/session/morphable.h"
#include "debugger/session/vprocessgroup.h"
#include "gui-util/mdatable.h"

#include <QClipboard>
#include <QFileDialog>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// The controller with its window: evaluating from the window, statistics,
// the 3D window, exports chosen by their format, and the table's menu.
class TestMDArrayActorViewer : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void evaluateButtonEvaluatesWithTheFilter();
    void statisticsAreAskedOncePerEvaluation();
    void statisticsOfNoRankShowNothing();
    void exportFormatFollowsTheFilter_data();
    void exportFormatFollowsTheFilter();
    void exportThatCannotOpenSaysSo();
    void listExportOverTheBackEnd();
    void exportDialogPicksTheFormat_data();
    void exportDialogPicksTheFormat();
    void processChangeRefetchesTheSlice();
    void visualisationWindowIsMadeOnceAndCleared();
    void menuOffersCompareOnlyInGroupMode_data();
    void menuOffersCompareOnlyInGroupMode();
    void copyGivesTheCells();
    void compareNamesTheSelectedElement();
};

namespace {

// The names under which answers are registered with the scripted back end and sent requests are
// looked up.
const QString evaluateArray = QStringLiteral("evaluate array expression");
const QString evaluateStatistics = QStringLiteral("evaluate array expression statistics");

ArrayExpression squareOf(int size, const QString &text = QStringLiteral("a[$i][$j]"))
{
    // Both dimensions run from 0 to size - 1, the first on the rows and the second on the columns.
    // None is distributed, so the expression concerns the current process only.
    return ArrayExpression(text, {QStringLiteral("i"), QStringLiteral("j")}, 0, {0, 0},
                           {size - 1, size - 1}, {}, {}, {}, {}, {0, 1}, false);
}

ArrayResponse answerOf(const QStringList &values)
{
    ArrayResponse response;
    // The box is fixed at 2 by 2, so callers pass exactly four values, row by row.
    ArrayBlock block(0, {0, 0}, {1, 1});
    block.addElements({0, 0}, {1, 1}, values, false);
    response.addBlock(block);
    return response;
}

// Answers any slice request with the 2 by 2 values a, b, c, d.
ScriptedBackend::Answer squareAnswer()
{
    // The values are "1" to "4", row by row, so cell (1, 1) reads "4". The request's own uid and
    // nodes are put into the answer, which ties it to the request that asked.
    return [](const ScriptedBackend::Sent &sent) {
        ArrayResponse array = answerOf({"1", "2", "3", "4"});
        return QStringList {ScriptedBackend::arrayText(sent.uid, sent.nodes, array)};
    };
}

struct ArraySession
{
    // Makes a group of ranks 0 to size - 1, makes rank 0 its current process and makes the group
    // the current one. Tests declare the session before the actor, so the actor is destroyed
    // first, while back end and group still exist.
    explicit ArraySession(int size = 2)
        : fixture(size)
        , all(new VProcessGroup(QStringLiteral("All"), Qt::gray))
    {
        all->addProcesses(ranks(QStringLiteral("0-%1").arg(size - 1)));
        all->setCurrentProcessByIndex(0);
        VProcessGroup::setCurrent(all);
        fixture.backend.setAnswer(evaluateArray, squareAnswer());
    }
    // The destructor body runs before the members are destroyed, so the groups go while the
    // fixture is still alive.
    ~ArraySession() { VProcessGroup::destroy(); }
    SessionFixture fixture;
    VProcessGroup *all;
};

// The shown text of a key of the statistics panel's lines.
QString statistic(const QStringList &lines, const QString &key)
{
    // The list alternates key and text, as in "count", "5", so the loop steps by two; i + 1 keeps
    // a key without a text from reading past the end. An unknown key gives a null string.
    for (int i = 0; i + 1 < lines.size(); i += 2)
        if (lines[i] == key)
            return lines[i + 1];
    return QString();
}

} // namespace

void TestMDArrayActorViewer::cleanup()
{
    // Qt Test calls this after every test function, also when a check failed and returned early,
    // so no group or group mode leaks into the next test. After a test with an ArraySession,
    // destroy() runs for the second time.
    VProcessGroup::destroy();
    Morphable::setGroupMode(false);
}

void TestMDArrayActorViewer::evaluateButtonEvaluatesWithTheFilter()
{
    ArraySession session;
    MDArrayActor actor(nullptr, QString());
    MDArrayViewer *viewer = actor.viewer();
    actor.show();
    // The expression and the filter are entered in the window only. The actor has to pick both up
    // when the button is clicked, which the checks on getFilter() and on the text sent confirm.
    viewer->mArrayExpression->getActor()->setArrayExpression(squareOf(2));
    viewer->setBusy(false);
    viewer->setFilter(QStringLiteral("$value > 1"));
    QVERIFY(viewer->evaluateButton->isEnabled());
    QTest::mouseClick(viewer->evaluateButton, Qt::LeftButton);
    QTRY_VERIFY(actor.isPopulated());
    const QList<ScriptedBackend::Sent> sent = session.fixture.backend.sentNamed(evaluateArray);
    QVERIFY(!sent.isEmpty());
    QCOMPARE(actor.getFilter(), QStringLiteral("$value > 1"));
    QVERIFY(sent[0].text.contains(QStringLiteral("$value")));
    QTRY_VERIFY(viewer->isDataComplete());
    QTRY_VERIFY(!viewer->isBusy());
    QCOMPARE(actor.data(1, 1), QStringLiteral("4"));
}

void TestMDArrayActorViewer::statisticsAreAskedOncePerEvaluation()
{
    ArraySession session(2);
    session.fixture.backend.setAnswer(
        evaluateStatistics,
        ScriptedBackend::statisticsAnswer({{0, {"1", "2"}}, {1, {"3", "-4", ""}}}));
    // Distributed over both ranks: p on the rows, i on the columns.
    const ArrayExpression expression(QStringLiteral("a[$i]"),
                                     {QStringLiteral("p"), QStringLiteral("i")}, 1, {0, 0}, {1, 1},
                                     {}, {}, {}, {}, {0, 1}, false);
    MDArrayActor actor(nullptr, QString());
    actor.show();
    QVERIFY(actor.evaluateExpression(expression));
    QTRY_VERIFY(actor.isPopulated());
    QTRY_VERIFY(!actor.isBusy(true));
    QCOMPARE(actor.ranks(), ranks(QStringLiteral("0-1")));

    // Showing the statistics page is what triggers the request; evaluating the array has not made
    // the statistics valid.
    QVERIFY(actor.viewer()->switchToStatisticsForTest());
    QTRY_VERIFY(actor.isStatisticsValid());
    QCOMPARE(session.fixture.backend.sentNamed(evaluateStatistics).size(), 1);
    QCOMPARE(session.fixture.backend.sentNamed(evaluateStatistics)[0].nodes,
             ranks(QStringLiteral("0-1")));
    // Both ranks' values, merged.
    const QStringList lines = actor.getStatisticsAsString();
    QCOMPARE(statistic(lines, QStringLiteral("count")), QStringLiteral("5"));
    QCOMPARE(statistic(lines, QStringLiteral("errors")), QStringLiteral("1"));
    QCOMPARE(statistic(lines, QStringLiteral("sum")), QStringLiteral("2"));
    QCOMPARE(statistic(lines, QStringLiteral("min")), QStringLiteral("-4"));
    QCOMPARE(statistic(lines, QStringLiteral("max")), QStringLiteral("3"));

    // Valid until the next evaluation: choosing the page again asks
    // nothing.
    actor.viewer()->tabWidget->setCurrentWidget(actor.viewer()->dataTab);
    actor.viewer()->switchToStatisticsForTest();
    // That something is not sent cannot be waited for, so the event loop gets a short while in
    // which a wrong request would show up.
    QTest::qWait(20);
    QCOMPARE(session.fixture.backend.sentNamed(evaluateStatistics).size(), 1);

    // evaluate() takes no argument and works from what the window holds, whereas
    // evaluateExpression() above was handed the expression directly. So the editor is filled
    // first.
    actor.viewer()->mArrayExpression->getActor()->setArrayExpression(expression);
    actor.evaluate();
    // The old statistics become invalid as soon as the evaluation starts, before any answer is in,
    // so that numbers of the previous array are not taken for the new one.
    QVERIFY(!actor.isStatisticsValid());
    QTRY_VERIFY(actor.isPopulated());
    QTRY_VERIFY(!actor.isBusy(true));
    actor.statisticsSelected();
    QTRY_COMPARE(session.fixture.backend.sentNamed(evaluateStatistics).size(), 2);
}

void TestMDArrayActorViewer::statisticsOfNoRankShowNothing()
{
    MDArrayActor actor(nullptr, QString());
    // There is no session here, so no process group supplies ranks. A null result must be accepted
    // and must not make the statistics valid.
    actor.result(nullptr);
    QVERIFY(!actor.isStatisticsValid());
    // Without ranks the request completes at once and hands nothing over.
    actor.statisticsSelected();
    QVERIFY(!actor.isStatisticsValid());
    QVERIFY(!actor.isBusy(true));
}

void TestMDArrayActorViewer::exportFormatFollowsTheFilter_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<int>("format");
    // List and Table share the .csv extension, so the format has to come from the whole filter
    // text. An empty filter falls back to List. The formats are compared as int, which Qt Test can
    // store in a column and print.
    QTest::newRow("list") << "List (*.csv)" << int(MDArrayActor::List);
    QTest::newRow("table") << "Table (*.csv)" << int(MDArrayActor::Table);
    QTest::newRow("hdf5") << "Hierarchical Data Format v5 (*.hdf5)" << int(MDArrayActor::HDF5);
    QTest::newRow("none") << "" << int(MDArrayActor::List);
}

void TestMDArrayActorViewer::exportFormatFollowsTheFilter()
{
    QFETCH(QString, filter);
    QFETCH(int, format);
    QCOMPARE(int(MDArrayActor::formatOfFilter(filter)), format);
}

void TestMDArrayActorViewer::exportThatCannotOpenSaysSo()
{
    ArraySession session;
    MDArrayActor actor(nullptr, QString());
    QVERIFY(actor.prepareTableFor(squareOf(2)));
    QString title;
    QString text;
    // Arranged before exportData(), which does not return until the modal box is closed.
    answerNextModal<QMessageBox>(this, [&](QMessageBox *box) {
        title = box->windowTitle();
        text = box->text();
        box->accept();
    });
    actor.exportData(QStringLiteral("/nonexistent-directory/out.csv"), MDArrayActor::Table);
    QCOMPARE(title, QStringLiteral("Export Error"));
    QCOMPARE(text,
             QStringLiteral("Could not open file for writing.\nMake sure you have write "
                            "access."));
    // The file is opened before anything is requested, so a path that cannot be written costs no
    // traffic. The session is there to make this observable.
    QVERIFY(session.fixture.backend.sentNamed(evaluateArray).isEmpty());
}

void TestMDArrayActorViewer::listExportOverTheBackEnd()
{
    ArraySession session;
    MDArrayActor actor(nullptr, QString());
    actor.show();
    QVERIFY(actor.evaluateExpression(squareOf(2)));
    QTRY_VERIFY(actor.isPopulated());
    QTRY_VERIFY(!actor.isBusy(true));
    // Forgets the evaluation's own requests, so that the count of one below is the export's alone.
    session.fixture.backend.clearSent();

    QTemporaryDir dir;
    const QString list = dir.filePath(QStringLiteral("out.csv"));
    actor.exportData(list, MDArrayActor::List);
    QTRY_VERIFY(!actor.isBusy(true));
    const QList<ScriptedBackend::Sent> sent = session.fixture.backend.sentNamed(evaluateArray);
    QCOMPARE(sent.size(), 1);
    QFile file(list);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The list has a quoted header made of the index names and "value", then one line per element
    // with the last index running fastest.
    QCOMPARE(QString::fromUtf8(file.readAll()),
             QStringLiteral("\"i\",\"j\",\"value\"\n0,0,1\n0,1,2\n1,0,3\n1,1,4\n"));

    const QString table = dir.filePath(QStringLiteral("table.csv"));
    actor.exportData(table, MDArrayActor::Table);
    QTRY_VERIFY(!actor.isBusy(true));
    QFile tableFile(table);
    QTRY_VERIFY(tableFile.size() > 0);
    QVERIFY(tableFile.open(QIODevice::ReadOnly));
    // The table format has no header and no indices: one line per row, with cells separated by
    // commas.
    QCOMPARE(QString::fromUtf8(tableFile.readAll()), QStringLiteral("1,2\n3,4\n"));
}

void TestMDArrayActorViewer::exportDialogPicksTheFormat_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("expected");
    QTest::newRow("table") << "Table (*.csv)"
                           << "1,2\n3,4\n";
    QTest::newRow("list") << "List (*.csv)"
                          << "\"i\",\"j\",\"value\"\n0,0,1\n0,1,2\n1,0,3\n1,1,4\n";
}

void TestMDArrayActorViewer::exportDialogPicksTheFormat()
{
    QFETCH(QString, filter);
    QFETCH(QString, expected);
    ArraySession session;
    MDArrayActor actor(nullptr, QString());
    actor.show();
    QVERIFY(actor.evaluateExpression(squareOf(2)));
    QTRY_VERIFY(actor.isPopulated());
    QTRY_VERIFY(!actor.isBusy(true));
    QVERIFY(actor.viewer()->exportAction()->isEnabled());

    QTemporaryDir dir;
    // The name's extension says nothing about the format.
    const QString name = dir.filePath(QStringLiteral("out.txt"));
    QStringList filters;
    QString caption;
    // The lambda runs inside trigger() below, while the dialog is open, so the locals it captures
    // by reference are still alive. It records the filters and the caption before it changes the
    // selection.
    answerNextModal<QFileDialog>(this, [&](QFileDialog *dialog) {
        filters = dialog->nameFilters();
        caption = dialog->windowTitle();
        dialog->selectNameFilter(filter);
        chooseFileInDialog(dialog, name);
        // QFileDialog declares accept() protected, while it is public in QDialog. The call is
        // virtual, so it still runs the file dialog's own version.
        static_cast<QDialog *>(dialog)->accept();
    });
    actor.viewer()->exportAction()->trigger();
    QCOMPARE(caption, QStringLiteral("Export Data"));
    QCOMPARE(
        filters,
        (QStringList {"List (*.csv)", "Table (*.csv)", "Hierarchical Data Format v5 (*.hdf5)"}));
    QTRY_VERIFY(!actor.isBusy(true));
    QFile file(name);
    QTRY_VERIFY(file.size() > 0);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(file.readAll()), expected);
}

void TestMDArrayActorViewer::processChangeRefetchesTheSlice()
{
    ArraySession session;
    MDArrayActor actor(nullptr, QString());
    actor.show();
    QVERIFY(actor.evaluateExpression(squareOf(2)));
    QTRY_VERIFY(actor.isPopulated());
    QTRY_VERIFY(!actor.isBusy(true));
    QVERIFY(!actor.isRegionDirty(0, 0, 1, 1));
    session.fixture.backend.clearSent();

    // Another current process: the same slice of it.
    session.all->setCurrentProcessByIndex(1);
    actor.processChanged();
    QCOMPARE(actor.ranks(), ranks(QStringLiteral("1")));
    QTRY_COMPARE(session.fixture.backend.sentNamed(evaluateArray).size(), 1);
    QCOMPARE(session.fixture.backend.sentNamed(evaluateArray)[0].nodes, ranks(QStringLiteral("1")));
    QTRY_VERIFY(!actor.isRegionDirty(0, 0, 1, 1));
    QVERIFY(actor.viewer()->isDataComplete());

    // A run of the current process fetches it again; a run of another one
    // does not, outside distributed mode.
    session.fixture.backend.clearSent();
    // squareOf() has no distributed dimension, so a run of some other process cannot alter the
    // values shown, and a request would be wasted. The wait gives a wrong one time to appear.
    actor.nonCurrentProcessPlayed();
    QTest::qWait(30);
    QVERIFY(session.fixture.backend.sentNamed(evaluateArray).isEmpty());
    actor.currentProcessPlayed();
    QTRY_COMPARE(session.fixture.backend.sentNamed(evaluateArray).size(), 1);
}

void TestMDArrayActorViewer::visualisationWindowIsMadeOnceAndCleared()
{
    MDArrayActor actor(nullptr, QString());
    QVERIFY(actor.prepareTableFor(squareOf(2)));
    ArrayResponse response = answerOf({"1", "2", "3", "4"});
    response.setNodeIds(CompactSet<int>(0));
    // The signal is emitted by hand in place of a real request. In the calls below, the first flag
    // decides whether the window starts afresh (true) or adds to what it shows (false), so the
    // legend goes from one entry to two and back to one.
    emit actor.visualisationData(&response, true, false);
    // A QPointer turns null when its object is deleted, which lets the end of the test see the
    // window go without touching a dangling pointer.
    QPointer<MDAVisualise> window = actor.visualisationWindow();
    QVERIFY(window);
    QCOMPARE(window->objectName(), QStringLiteral("Visualize - multi-dimensional array viewer"));
    QVERIFY(window->isVisible());
    QVERIFY(!window->isModal());
    QVERIFY(window->plot->updatesEnabled());
    QCOMPARE(window->legendItems().size(), 1);

    ArrayResponse other = answerOf({"5", "6", "7", "8"});
    other.setNodeIds(CompactSet<int>(1));
    emit actor.visualisationData(&other, false, false);
    QCOMPARE(actor.visualisationWindow(), window.data());
    QCOMPARE(window->legendItems().size(), 2);

    // A new visualisation starts afresh in the same window.
    emit actor.visualisationData(&response, true, false);
    QCOMPARE(actor.visualisationWindow(), window.data());
    QCOMPARE(window->legendItems().size(), 1);

    // A request for help made in the 3D window has to come out again as the actor's own signal.
    QSignalSpy help(&actor, &MDArrayActor::launchAssistant);
    emit window->launchAssistant(QStringLiteral("page"));
    QCOMPARE(help.size(), 1);

    window->close();
    // Closing leads to deletion of the window, possibly only once the event loop runs, hence the
    // wait. Afterwards the actor must not hand out the old pointer.
    QTRY_VERIFY(!window);
    QVERIFY(!actor.visualisationWindow());
}

void TestMDArrayActorViewer::menuOffersCompareOnlyInGroupMode_data()
{
    QTest::addColumn<bool>("group");
    QTest::addColumn<int>("cells");
    QTest::addColumn<bool>("compareEnabled");
    // Comparing works on one element, so selecting two cells leaves the entry in the menu but
    // disabled. Outside group mode the entry is absent altogether.
    QTest::newRow("group, one cell") << true << 1 << true;
    QTest::newRow("group, two cells") << true << 2 << false;
    QTest::newRow("single process") << false << 1 << false;
}

void TestMDArrayActorViewer::menuOffersCompareOnlyInGroupMode()
{
    QFETCH(bool, group);
    QFETCH(int, cells);
    QFETCH(bool, compareEnabled);
    Morphable::setGroupMode(group);
    MDArrayActor actor(nullptr, QString());
    QVERIFY(actor.prepareTableFor(squareOf(2)));
    MDATable *table = actor.viewer()->getDataTable();
    // Selects row 0 from column 0 to cells - 1, so one cell or two side by side. Mode and
    // selection are set before createTableMenu(), since the menu is built from them.
    table->selectCells(0, 0, 0, cells - 1);
    std::unique_ptr<QMenu> menu(actor.createTableMenu());
    QStringList texts;
    QAction *compare = nullptr;
    for (QAction *action : menu->actions()) {
        // Separators are written as "-", so that the order and grouping of the entries are
        // compared along with their texts.
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
        if (action->text() == QLatin1String("Compare Element Across &Processes"))
            compare = action;
    }
    if (group) {
        QCOMPARE(
            texts,
            (QStringList {"&Copy", "Compare Element Across &Processes", "-", "&Go To Element"}));
        // compare cannot be null here: had the entry been missing, the comparison of the texts
        // above would have failed and returned.
        QCOMPARE(compare->isEnabled(), compareEnabled);
    } else {
        QCOMPARE(texts, (QStringList {"&Copy", "-", "&Go To Element"}));
    }
}

void TestMDArrayActorViewer::copyGivesTheCells()
{
    MDArrayActor actor(nullptr, QString());
    QVERIFY(actor.prepareTableFor(squareOf(2)));
    ArrayResponse response = answerOf({"a", "b", "c", "d"});
    actor.populateTable(&response);
    MDATable *table = actor.viewer()->getDataTable();
    table->selectCells(0, 0, 1, 1);
    std::unique_ptr<QMenu> menu(actor.createTableMenu());
    // Relies on Copy being the first entry of the menu. Cells are joined by commas and rows by a
    // line break, with none after the last row.
    menu->actions().first()->trigger();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("a,b\nc,d"));
}

void TestMDArrayActorViewer::compareNamesTheSelectedElement()
{
    Morphable::setGroupMode(true);
    MDArrayActor actor(nullptr, QString());
    MDArrayViewer *viewer = actor.viewer();
    // Bounds 1..3 and 5..7 do not start at 0, so a table position differs from the subscripts.
    // Cell (1, 2) means 1 + 1 = 2 and 5 + 2 = 7, hence "a[2][7]"; an element name built from plain
    // cell numbers would fail.
    const ArrayExpression expression(QStringLiteral("a[$i][$j]"), {"i", "j"}, 0, {1, 5}, {3, 7}, {},
                                     {}, {}, {}, {0, 1}, false);
    viewer->mArrayExpression->getActor()->setArrayExpression(expression);
    viewer->setBusy(false);
    // Only the window's record of the evaluated expression is wanted here.
    QObject::disconnect(viewer, &MDArrayViewer::evaluateClicked, &actor, nullptr);
    viewer->onEvaluateClicked();
    QVERIFY(actor.prepareTableFor(expression));
    QSignalSpy compare(&actor, &MDArrayActor::compareAcrossProcesses);
    viewer->getDataTable()->selectCells(1, 2, 1, 2);
    actor.tableDoubleClicked(1, 2, Qt::LeftButton, QPoint());
    QCOMPARE(compare.size(), 1);
    QCOMPARE(compare[0].at(0).toString(), QStringLiteral("a[2][7]"));
    // The count staying at one shows that neither a right double click nor, further down, a left
    // one outside group mode asks for a comparison.
    actor.tableDoubleClicked(1, 2, Qt::RightButton, QPoint());
    QCOMPARE(compare.size(), 1);
    Morphable::setGroupMode(false);
    actor.tableDoubleClicked(1, 2, Qt::LeftButton, QPoint());
    QCOMPARE(compare.size(), 1);
}

// The application object made here also provides the clipboard and the event loop that the QTRY
// waits run. The included moc output belongs to the Q_OBJECT class defined above.
QTEST_MAIN(TestMDArrayActorViewer)
#include "tst_mdarrayactorviewer.moc"
