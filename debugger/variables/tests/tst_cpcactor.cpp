/*
 * Tests the comparison of one expression's value across processes or threads, from the window's
 * buttons to the commands sent and the rows shown. A scripted backend answers the commands, so
 * tests check both what was asked and how answers merge into rows of value and rank set. Small
 * groups are evaluated directly; large ones are sampled first and their pages fetched as they are
 * shown. Export, group creation and relabelling need the full result, fetch it when it is
 * incomplete, and finish in later turns of the event loop, so most results are waited for.
 */
#include "debugger/session/tests/sessionfixture.h"

#include "common/config/kivconfig.h"
#include "common/config/nomenclature.h"
#include "common/widgets/tests/modalanswer.h"
#include "debugger/logbook/offlinesupport.h"
#include "debugger/session/commandnames.h"
#include "debugger/session/idlewatcher.h"
#include "debugger/session/vprocessgroup.h"
#include "debugger/values/value.h"
#include "debugger/values/variable.h"
#include "debugger/values/variablesresponse.h"
#include "debugger/variables/cpcactor.h"
#include "debugger/variables/cpcitemmodel.h"
#include "debugger/variables/kivcpcwidget.h"
#include "debugger/variables/tests/cpcvalues.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QToolBar>
#include <QTranslator>
#include <QWhatsThis>
#include <QtTest>

namespace {

// Writes each row as value, colon, rank set, so that 5 on ranks 0 and 1 reads "5:0-1" and a whole
// table compares as one list.
QStringList rowTexts(const QList<CPCVariableData> &rows)
{
    QStringList texts;
    for (const CPCVariableData &row : rows)
        texts << row.value + QLatin1Char(':') + row.processSet.toString();
    return texts;
}

// Marks every text it translates, so that a test sees which texts are
// looked up again when the language changes; installed while it lives.
class MarkingTranslator : public QTranslator
{
public:
    MarkingTranslator() { QCoreApplication::installTranslator(this); }
    ~MarkingTranslator() override { QCoreApplication::removeTranslator(this); }

    // A translator with nothing loaded counts as empty, and Qt announces no language change when
    // an empty one is installed.
    bool isEmpty() const override { return false; }
    QString translate(const char *, const char *sourceText, const char * = nullptr,
                      int = -1) const override
    {
        return QStringLiteral("~") + QString::fromUtf8(sourceText);
    }
};

// Gives null when the window has no button of that object name.
QPushButton *button(KIVCPCWidget *widget, const char *name)
{
    return widget->findChild<QPushButton *>(QLatin1String(name));
}

// Rank r holds "v<r>".
QStringList distinctValues(int count)
{
    QStringList values;
    for (int rank = 0; rank < count; ++rank)
        values << QStringLiteral("v%1").arg(rank);
    return values;
}

// A session of n processes, all in the current group.
struct Job
{
    // The fixture is declared before the group, so the session stands while the group is filled
    // and is torn down after it.
    explicit Job(int n = 4)
        : fixture(n)
        , all(QStringLiteral("All"), Qt::gray)
    {
        // For four processes this is the range "0-3".
        all.addProcesses(ranks(QStringLiteral("0-%1").arg(n - 1)));
        all.setCurrentProcessByIndex(0);
    }
    SessionFixture fixture;
    VProcessGroup all;
};

// The actor with its window under a parent widget.
struct Comparison
{
    // The members are built in order: the parent first, then the actor that needs it, then the
    // spy, which is connected before a comparison can start.
    Comparison()
        : actor(&parent, "cpc")
        , done(&actor, &CPCActor::comparisonDone)
    {
    }
    // Compares and waits for the result.
    void compare(const QString &expression)
    {
        // The count is taken before the start, so the helper can be used several times in one test
        // and still waits for the new result.
        const int before = done.count();
        actor.setExpressionText(expression);
        actor.startComparison();
        QTRY_VERIFY(done.count() > before);
    }
    // Starts and waits for the first answer; a sampled comparison ends
    // there, with its pages not fetched.
    void start(const QString &expression)
    {
        actor.setExpressionText(expression);
        actor.startComparison();
        // A sampled comparison does not announce comparisonDone while its pages are missing, so
        // compare() would wait in vain; the end of the busy state is what can be waited for.
        QTRY_VERIFY(!actor.isBusy());
    }
    QWidget parent;
    CPCActor actor;
    QSignalSpy done;
};

QStringList csvRows(const QString &path)
{
    // The file as a spreadsheet reads it.
    QProcess python;
    // The path after the script text becomes sys.argv[1]. The file is opened with newline='' so
    // that the csv module sees the line ends as written.
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import csv,sys\n"
                                 "for row in csv.reader(open(sys.argv[1], newline='')):\n"
                                 "    print('|'.join(row))\n"),
                  path});
    // A failure is returned as a row, so the caller's comparison prints Python's error text
    // instead of an empty list.
    if (!python.waitForFinished(30000) || python.exitCode() != 0)
        return {QStringLiteral("python3 failed: ") + QString::fromLocal8Bit(python.readAllStandardError())};
    return QString::fromUtf8(python.readAllStandardOutput()).split(QLatin1Char('\n'),
                                                                   Qt::SkipEmptyParts);
}

} // namespace

// Qt Test runs cleanup() after each test function, and after each row of a data-driven one. A slot
// ending in _data supplies the rows for the slot of the same name.
class tst_CPCActor : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void windowFollowsTheMode();
    void progressInPercent_data();
    void progressInPercent();
    void showAndHide();
    void interactionTurnsTheInputsOff();
    void comparesAcrossTheGroup();
    void blankExpressionComparesNothing();
    void fullListsUnderMemoryDebugging_data();
    void fullListsUnderMemoryDebugging();
    void subjectNamesTheGroup_data();
    void subjectNamesTheGroup();
    void largeGroupsAreSampled_data();
    void largeGroupsAreSampled();
    void sampledPagesAreFetchedWhenShown();
    void pointersAreSplitByKind();
    void answerWithoutVariablesGivesNoRows();
    void newComparisonDropsTheLateAnswers();
    void modeSwitchClearsOnce();
    void comparesAcrossTheThreads();
    void threadModeOffersOnlyExportAndFullWindow();
    void useAsRankToolTipWarns();
    void contextMenuMakesAGroup();
    void exportWritesTheTable();
    void failedExportKeepsTheEarlierFile();
    void exportTakesSeveralTurns();
    void replacedResultDropsTheExport_data();
    void replacedResultDropsTheExport();
    void groupsFromTheValues_data();
    void groupsFromTheValues();
    void groupOfOneRow();
    void ranksFromTheValues_data();
    void ranksFromTheValues();
    void relabelsTheRanks_data();
    void relabelsTheRanks();
    void asideMappingOfAnOldResultIsDropped();
    void rankAssignmentWaitsForIdle_data();
    void rankAssignmentWaitsForIdle();
    void helpExamplesAndLanguage();
};

void tst_CPCActor::cleanup()
{
    // rankAssignmentWaitsForIdle() registers a watcher that lives on its stack; the shared pointer
    // is reset here so that no later test meets it.
    OfflineSupport::setIdleWatcher(nullptr);
    VProcessGroup::destroy();
}

void tst_CPCActor::windowFollowsTheMode()
{
    QWidget parent;
    CPCActor actor(&parent, "cpc");
    QCOMPARE(actor.objectName(), QString("cpc"));
    KIVCPCWidget *window = actor.getViewer();
    QCOMPARE(window, actor.viewer());
    QCOMPARE(window->parent(), &parent);
    QCOMPARE(window->objectName(), QString("KIVCPCWidget"));
    QCOMPARE(actor.getMode(), 0);
    QCOMPARE(window->windowTitle(), QString("Cross-Process Comparison View"));
    // The table shows the proxy, not the model itself, so a row number in the view is a proxy row
    // and can differ from the model's once sorted.
    QCOMPARE(window->findChild<QTableView *>("tableView")->model(),
             static_cast<QAbstractItemModel *>(actor.proxyModel()));
    actor.compareAcrossThreads();
    // Mode 1 is the comparison across threads, mode 0 the one across processes. Actor, window
    // title and the heading of column 2 must change together.
    QCOMPARE(actor.getMode(), 1);
    QCOMPARE(window->getMode(), 1);
    QCOMPARE(actor.itemModel()->headerData(2, Qt::Horizontal).toString(), QString("Threads"));
    QCOMPARE(window->windowTitle(), QString("Cross-Thread Comparison View"));
    actor.compareAcrossProcs();
    QCOMPARE(actor.getMode(), 0);
    QCOMPARE(window->windowTitle(), QString("Cross-Process Comparison View"));
    QCOMPARE(actor.itemModel()->headerData(2, Qt::Horizontal).toString(), QString("Processes"));
}

void tst_CPCActor::progressInPercent_data()
{
    QTest::addColumn<double>("fraction");
    QTest::addColumn<int>("shown");
    // The fraction is scaled by 100 and held within the bar's range: 0.5 shows 50, while 100.0
    // stops at 100 and -1.0 at 0.
    QTest::newRow("half") << 0.5 << 50;
    QTest::newRow("far over") << 100.0 << 100;
    QTest::newRow("negative") << -1.0 << 0;
    // Not a number compares false with both bounds, so it has a row of its own besides the values
    // out of range.
    QTest::newRow("not a number") << qQNaN() << 0;
}

void tst_CPCActor::progressInPercent()
{
    QFETCH(double, fraction);
    KIVCPCWidget window;
    window.setProgress(fraction);
    QTEST(window.findChild<QProgressBar *>("pBar")->value(), "shown");
}

void tst_CPCActor::showAndHide()
{
    QWidget parent;
    CPCActor actor(&parent, "cpc");
    QVERIFY(!actor.isVisible());
    actor.show();
    QVERIFY(actor.isVisible());
    QVERIFY(actor.viewer()->isVisible());
    actor.hide();
    // The actor reports its window's state: visible after show(), not visible after hide().
    QVERIFY(!actor.isVisible());
}

void tst_CPCActor::interactionTurnsTheInputsOff()
{
    KIVCPCWidget window;
    QPushButton *compare = button(&window, "compareButton");
    QComboBox *expression = window.findChild<QComboBox *>("expression");
    window.disableInteraction();
    QVERIFY(!compare->isEnabled());
    QVERIFY(!expression->isEnabled());
    // The end of a comparison leaves a disabled window disabled.
    window.setBusy(false);
    window.comparisonDone();
    QVERIFY(!compare->isEnabled());
    window.enableInteraction();
    QVERIFY(compare->isEnabled());
    QVERIFY(expression->isEnabled());
    // Enabling gives back the inputs only. Cancel stays off because nothing runs, and relabelling
    // stays off because there is no result.
    QVERIFY(!button(&window, "cancelButton")->isEnabled());
    QVERIFY(!window.useAsRankAction()->isEnabled());
}

void tst_CPCActor::comparesAcrossTheGroup()
{
    Job job;
    // Each rank answers on its own, so four separate answers have to be merged into two rows.
    job.fixture.backend.setAnswer(CMD_EVALUATE_EXPRESSION, valuesPerRank({"5", "5", "7", "7"}));
    Comparison c;
    c.actor.show();
    QCOMPARE(c.actor.viewer()->findChild<QLabel *>("compareSubjectLabel")->text(),
             QString("Processes in current group (All, 4 procs)"));
    // The blanks around the expression are trimmed before it is kept and sent.
    c.compare(QStringLiteral(" x "));
    QCOMPARE(c.actor.getExpression(), QString("x"));
    QCOMPARE(rowTexts(c.actor.getVariableDataList()), (QStringList {"5:0-1", "7:2-3"}));
    const QList<ScriptedBackend::Sent> sent = job.fixture.backend.sentNamed(CMD_EVALUATE_EXPRESSION);
    // One command addresses all four ranks; it is not sent once per rank.
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().nodes, ranks("0-3"));
    QCOMPARE(sent.first().parameters.value("statistics"), QVariant("yes"));
    QCOMPARE(sent.first().parameters.value("ranks"), QVariant("yes"));
    // Rank lists may come back shortened, which is enough to show the table. Actions that need
    // complete lists fetch them later.
    QCOMPARE(sent.first().parameters.value("full"), QVariant("no"));
    QVERIFY(!sent.first().parameters.contains("sigfigs"));
    KIVCPCWidget *window = c.actor.viewer();
    QVERIFY(button(window, "compareButton")->isEnabled());
    QVERIFY(!button(window, "cancelButton")->isEnabled());
    QVERIFY(window->exportAction()->isEnabled());
    QVERIFY(window->createGroupsAction()->isEnabled());
    // Location is hidden for values that are no pointers.
    QVERIFY(window->tableView()->isColumnHidden(0));
    QCOMPARE(c.actor.rowValue(1), QVariant("7"));
    QCOMPARE(c.actor.rowProcessSet(1), QVariant("2-3"));
    QVERIFY(c.actor.toJson().contains(QLatin1String("\"Values\"")));
    // Neither value is a pointer, so this kind covers the ranks of both rows.
    QCOMPARE(c.actor.pointerLocationProcessSet(CPCActor::NotPointer), QVariant("0-3"));
    // The expression box keeps one history entry per expression.
    auto *box = window->findChild<QComboBox *>("expression");
    // This is the trimmed form of the first expression, so it must match the existing history
    // entry rather than add a second.
    c.compare(QStringLiteral("x"));
    QCOMPARE(box->count(), 1);
    QCOMPARE(box->itemText(0), QString("x"));
    // Switching the mode drops the result.
    c.actor.compareAcrossThreads();
    QVERIFY(c.actor.getVariableDataList().isEmpty());
}

void tst_CPCActor::blankExpressionComparesNothing()
{
    Job job;
    QWidget parent;
    CPCActor actor(&parent, "cpc");
    actor.setExpressionText(QStringLiteral("   "));
    actor.startComparison();
    // Gives a request that was only queued the chance to be sent, so the empty list below means
    // that none was made.
    QCoreApplication::processEvents();
    QVERIFY(job.fixture.backend.sentNamed(CMD_EVALUATE_EXPRESSION).isEmpty());
    QCOMPARE(actor.viewer()->findChild<QComboBox *>("expression")->count(), 0);
}

void tst_CPCActor::fullListsUnderMemoryDebugging_data()
{
    QTest::addColumn<bool>("memoryDebugging");
    QTest::addColumn<QVariant>("full");
    QTest::newRow("off") << false << QVariant("no");
    // An invalid QVariant stands for a missing parameter, since value() gives the same for a name
    // that was not sent. Under memory debugging, full lists are thus asked for from the start.
    QTest::newRow("on") << true << QVariant();
}

void tst_CPCActor::fullListsUnderMemoryDebugging()
{
    QFETCH(bool, memoryDebugging);
    QTemporaryDir dir;
    // The store is made before the session and the actor, so the setting is in place when the
    // comparison reads it.
    KIVConfig config(dir.filePath(QStringLiteral("system")), dir.filePath(QStringLiteral("user")));
    config.setAutoAlignStackFrames(false);
    config.setMemoryDebuggingEnabled(memoryDebugging);
    Job job;
    job.fixture.backend.setComparedValues(ScriptedBackend::comparedValuesFromList({"1", "1", "2", "2"}));
    Comparison c;
    c.compare(QStringLiteral("x"));
    const QList<ScriptedBackend::Sent> sent = job.fixture.backend.sentNamed(CMD_EVALUATE_EXPRESSION);
    QCOMPARE(sent.size(), 1);
    QTEST(sent.first().parameters.value("full"), "full");
    // The setting changes the request but not the rows.
    QCOMPARE(rowTexts(c.actor.getVariableDataList()), (QStringList {"1:0-1", "2:2-3"}));
}

void tst_CPCActor::subjectNamesTheGroup_data()
{
    QTest::addColumn<int>("processes");
    QTest::addColumn<QString>("subject");
    // One process is written "proc", more are written "procs".
    QTest::newRow("one") << 1 << "Processes in current group (All, 1 proc)";
    QTest::newRow("two") << 2 << "Processes in current group (All, 2 procs)";
}

void tst_CPCActor::subjectNamesTheGroup()
{
    QFETCH(int, processes);
    Job job(processes);
    QWidget parent;
    CPCActor actor(&parent, "cpc");
    actor.show();
    auto *label = actor.viewer()->findChild<QLabel *>("compareSubjectLabel");
    QTEST(label->text(), "subject");
    // The group's name is shown as written, never read as markup.
    QCOMPARE(int(label->textFormat()), int(Qt::PlainText));
}

void tst_CPCActor::largeGroupsAreSampled_data()
{
    QTest::addColumn<int>("processes");
    QTest::addColumn<QString>("probability");
    // The null string marks a group that is not sampled; 300 processes is the first size that is.
    QTest::newRow("299") << 299 << QString();
    // 0.0588235 is 1/17 and, in the next row, 0.01 is 1/100. Both match one over the whole part of
    // the square root of the process count: 17 for 300, 100 for 10000.
    QTest::newRow("300") << 300 << "0.0588235";
    QTest::newRow("10000") << 10000 << "0.01";
}

void tst_CPCActor::largeGroupsAreSampled()
{
    QFETCH(int, processes);
    QFETCH(QString, probability);
    Job job(processes);
    // Rank modulo 3 gives the three values 0, 1 and 2 at any group size.
    job.fixture.backend.setComparedValues(
        [](int rank) { return ScriptedBackend::ComparedValue {QString::number(rank % 3), {}}; });
    Comparison c;
    // start() rather than compare(), because the sampled cases stop before their pages are
    // fetched.
    c.start(QStringLiteral("x"));
    const QList<ScriptedBackend::Sent> samples = job.fixture.backend.sentNamed(CMD_SAMPLE_EXPRESSION);
    const QList<ScriptedBackend::Sent> evaluations
        = job.fixture.backend.sentNamed(CMD_EVALUATE_EXPRESSION);
    if (probability.isNull()) {
        QVERIFY(samples.isEmpty());
        QCOMPARE(evaluations.size(), 1);
        QCOMPARE(evaluations.first().parameters.value("statistics"), QVariant("yes"));
        QCOMPARE(evaluations.first().parameters.value("ranks"), QVariant("yes"));
        QCOMPARE(rowTexts(c.actor.getVariableDataList()).size(), 3);
        return;
    }
    QCOMPARE(samples.size(), 1);
    // Sampling alone evaluates nothing; that waits until a page is read.
    QVERIFY(evaluations.isEmpty());
    QCOMPARE(samples.first().parameters.value("probability").toString(), probability);
    QCOMPARE(samples.first().parameters.value("filter").toString(), QString());
    QCOMPARE(samples.first().parameters.value("statistics"), QVariant("yes"));
    // The sample command still goes to the whole group. The probability travels with it as a
    // parameter instead of being applied by choosing ranks here.
    QCOMPARE(samples.first().nodes.storedSize(), qint64(processes));
}

void tst_CPCActor::sampledPagesAreFetchedWhenShown()
{
    Job job(300);
    ScriptedBackend &backend = job.fixture.backend;
    // Every 17th rank is sampled: twelve distinct values among them.
    backend.setComparedValues([](int rank) {
        // Rank 0 holds "v00", rank 68 "v04" and rank 204 "v00" again. The numbers are padded to
        // two digits so that sorting them as text gives their numeric order.
        return ScriptedBackend::ComparedValue {
            QStringLiteral("v%1").arg((rank / 17) % 12, 2, 10, QLatin1Char('0')), {}};
    });
    Comparison c;
    c.start(QStringLiteral("x"));
    CPCItemModel *model = c.actor.itemModel();
    // The twelve sampled values are boundaries, which leaves thirteen pages: one below the first,
    // eleven between neighbours and one from the last upwards.
    QCOMPARE(model->pageCount(), 13);
    // The row count of an unfetched page is not known, so each counts as 16 rows until its answer
    // comes.
    QCOMPARE(model->rowCount(), 13 * 16);
    QVERIFY(backend.sentNamed(CMD_EVALUATE_EXPRESSION).isEmpty());

    // A view's read asks for the page from the event loop, never at once.
    model->index(0, 1).data();
    QVERIFY(backend.sentNamed(CMD_EVALUATE_EXPRESSION).isEmpty());
    QTRY_COMPARE(backend.sentNamed(CMD_EVALUATE_EXPRESSION).size(), 1);
    QTRY_VERIFY(!model->missingPages().intersects(CompactSet<int>(0)));
    ScriptedBackend::Sent first = backend.sentNamed(CMD_EVALUATE_EXPRESSION).at(0);
    // Page 0 has no lower bound and ends before "v00". The upper bound is exclusive, as the empty
    // page shows: "v00" itself exists but is not in it.
    QVERIFY(!first.parameters.contains("min"));
    QCOMPARE(first.parameters.value("max"), QVariant("v00"));
    QCOMPARE(first.parameters.value("full"), QVariant("no"));
    QVERIFY(!first.parameters.contains("statistics"));
    // Nothing lies below the lowest boundary.
    QCOMPARE(model->pageToRow(1), 0);

    // pageToRow() is asked each time because fetched pages change the rows of those after them.
    model->index(model->pageToRow(12), 1).data();
    QTRY_COMPARE(backend.sentNamed(CMD_EVALUATE_EXPRESSION).size(), 2);
    const ScriptedBackend::Sent last = backend.sentNamed(CMD_EVALUATE_EXPRESSION).at(1);
    // The last page starts at "v11" and has no upper bound. The lower bound is inclusive, so "v11"
    // is in it.
    QCOMPARE(last.parameters.value("min"), QVariant("v11"));
    QVERIFY(!last.parameters.contains("max"));
    QTRY_VERIFY(!model->missingPages().intersects(CompactSet<int>(12)));

    model->index(model->pageToRow(5), 1).data();
    QTRY_COMPARE(backend.sentNamed(CMD_EVALUATE_EXPRESSION).size(), 3);
    const ScriptedBackend::Sent middle = backend.sentNamed(CMD_EVALUATE_EXPRESSION).at(2);
    // Page p lies between boundaries p - 1 and p, so page 5 runs from "v04" up to, but not
    // including, "v05".
    QCOMPARE(middle.parameters.value("min"), QVariant("v04"));
    QCOMPARE(middle.parameters.value("max"), QVariant("v05"));
    QTRY_VERIFY(!model->missingPages().intersects(CompactSet<int>(5)));
    // Only fetched pages give rows. "v04" is on ranks 4 * 17 to 84 and 16 * 17 to 288; "v11"
    // starts at 11 * 17 = 187, and its next block would lie beyond rank 299.
    QCOMPARE(rowTexts(model->getVariableDataList()),
             (QStringList {"v04:" + ranks("68-84,272-288").toString(),
                           "v11:" + ranks("187-203").toString()}));

    // Fetching everything takes one unbounded command instead of one per missing page, and it
    // leaves out "full" so that rank lists come complete.
    c.actor.fetchAll();
    QTRY_VERIFY(!model->hasMissingPages());
    const ScriptedBackend::Sent all = backend.sentNamed(CMD_EVALUATE_EXPRESSION).last();
    QCOMPARE(backend.sentNamed(CMD_EVALUATE_EXPRESSION).size(), 4);
    QVERIFY(!all.parameters.contains("min"));
    QVERIFY(!all.parameters.contains("max"));
    QVERIFY(!all.parameters.contains("full"));
    // The page estimates are replaced by the real table, one row for each distinct value.
    QCOMPARE(model->rowCount(), 12);
    // "v00" is on ranks 0-16 and 204-220, two blocks of 17.
    QCOMPARE(model->getVariableDataList().first().processSet.storedSize(), qint64(17 * 2));
    // Gives a leftover page request its turn; the count must stay at four, since nothing is
    // missing any more.
    QCoreApplication::processEvents();
    QCOMPARE(backend.sentNamed(CMD_EVALUATE_EXPRESSION).size(), 4);
}

void tst_CPCActor::pointersAreSplitByKind()
{
    Job job(5);
    // The address is the same on all five ranks, but memory freed on rank 4 is another kind of
    // pointer, so equal text still makes two rows.
    job.fixture.backend.setComparedValues(ScriptedBackend::comparedValuesFromList(
        {"0x1000", "0x1000", "0x1000", "0x1000", "0x1000"},
        {"heap", "heap", "heap", "heap", "freed heap"}));
    Comparison c;
    c.compare(QStringLiteral("p"));
    const QList<CPCVariableData> rows = c.actor.getVariableDataList();
    QCOMPARE(rowTexts(rows), (QStringList {"0x1000:0-3", "0x1000:4"}));
    QCOMPARE(rows.at(0).location, PointerLocation::Heap);
    QCOMPARE(rows.at(1).location, PointerLocation::FreedHeap);
    // Pointers bring back the location column that plain values hide.
    QVERIFY(!c.actor.viewer()->tableView()->isColumnHidden(0));
    QCOMPARE(c.actor.itemModel()->index(1, 0).data(Qt::ToolTipRole), QVariant("Dangling pointer"));
    QCOMPARE(c.actor.pointerLocationProcessSet(CPCActor::DanglingPointer), QVariant("4"));
    QCOMPARE(c.actor.pointerLocationProcessSet(CPCActor::HeapAllocation), QVariant("0-3"));
    // A number that stands for no kind of pointer gives an empty text.
    QCOMPARE(c.actor.pointerLocationProcessSet(99), QVariant(""));
}

void tst_CPCActor::answerWithoutVariablesGivesNoRows()
{
    Job job;
    job.fixture.backend.setAnswer(CMD_EVALUATE_EXPRESSION, [](const ScriptedBackend::Sent &sent) {
        VariablesResponse answer;
        answer.setCommandUid(sent.uid);
        answer.setNodeIds(sent.nodes);
        return QStringList {answer.toString()};
    });
    Comparison c;
    // An answer without variables must still end the comparison, or this wait would time out.
    c.compare(QStringLiteral("x"));
    QCOMPARE(c.actor.itemModel()->rowCount(), 0);
    QVERIFY(!c.actor.itemModel()->hasMissingPages());
    // With no rows there is nothing to write, so export stays off although the comparison is done.
    QVERIFY(!c.actor.viewer()->exportAction()->isEnabled());
}

void tst_CPCActor::newComparisonDropsTheLateAnswers()
{
    Job job;
    ScriptedBackend &backend = job.fixture.backend;
    backend.setComparedValues(ScriptedBackend::comparedValuesFromList({"1", "1", "1", "1"}));
    Comparison c;
    // Commands still go out, but their answers stay behind until release(), so the first
    // comparison is unanswered when the second one starts.
    backend.setHoldAnswers(true);
    c.actor.setExpressionText(QStringLiteral("old"));
    c.actor.startComparison();
    QCOMPARE(backend.sentNamed(CMD_EVALUATE_EXPRESSION).size(), 1);
    backend.setComparedValues(ScriptedBackend::comparedValuesFromList({"2", "2", "3", "3"}));
    c.actor.setExpressionText(QStringLiteral("new"));
    c.actor.startComparison();
    backend.setHoldAnswers(false);
    backend.release();
    QTRY_VERIFY(c.done.count() >= 1);
    QCoreApplication::processEvents();
    // The rows belong to "new" alone. A late answer for "old" that was let in would show up as a
    // row with the value 1.
    QCOMPARE(rowTexts(c.actor.getVariableDataList()), (QStringList {"2:0-1", "3:2-3"}));
}

void tst_CPCActor::modeSwitchClearsOnce()
{
    QWidget parent;
    CPCActor actor(&parent, "cpc");
    QSignalSpy resets(actor.itemModel(), &QAbstractItemModel::modelReset);
    actor.compareAcrossThreads();
    // The mode is already set, so the second call must leave the model alone.
    actor.compareAcrossThreads();
    QCOMPARE(resets.count(), 1);
}

void tst_CPCActor::comparesAcrossTheThreads()
{
    Job job;
    ScriptedBackend &backend = job.fixture.backend;
    QList<ScriptedBackend::ScriptedThread> threads;
    for (int i = 0; i < 4; ++i) {
        // Four threads with model ids 0 to 3, so that the scripted thread values can be matched to
        // them.
        threads.append(ScriptedBackend::ScriptedThread());
        threads.last().modelId = i;
    }
    backend.setThreads(threads);
    VProcess *process = VProcess::getVProcessByRank(0);
    // Asks for the threads; their number is known only once the answer has come, hence the wait.
    process->getThreads();
    QTRY_COMPARE(process->getNumThreads(), 4);
    // Makes a thread other than the first current, so that the check at the end can tell whether
    // it was restored.
    process->setThread(ThreadIndex(2));
    // The first argument, the values per process, stays empty; the second holds one value per
    // thread.
    backend.setComparedValues({}, {"5", "5", "7", "7"});
    Comparison c;
    c.actor.compareAcrossThreads();
    c.actor.show();
    QCOMPARE(c.actor.viewer()->findChild<QLabel *>("compareSubjectLabel")->text(),
             QString("Threads in current process (Process 0, with 4 threads)"));
    c.compare(QStringLiteral("t"));
    // The rows label threads from 1, so the threads with indexes 0 and 1 read "1-2". The model
    // keeps the indexes, as the next check shows.
    QCOMPARE(rowTexts(c.actor.getVariableDataList()), (QStringList {"5:1-2", "7:3-4"}));
    QCOMPARE(c.actor.itemModel()->getThreadModelDataForRow(0).processSet, ranks("0-1"));
    QCOMPARE(c.actor.itemModel()->getThreadModelDataForRow(1).processSet, ranks("2-3"));
    QVERIFY(c.actor.itemModel()->isFull());
    const QList<ScriptedBackend::Sent> sent = backend.sentNamed(CMD_EVALUATE_EXPRESSION);
    // One command per thread, all addressed to rank 0. Rank lists are not asked for, since only
    // one process answers.
    QCOMPARE(sent.size(), 4);
    for (const ScriptedBackend::Sent &command : sent) {
        QCOMPARE(command.nodes, ranks("0"));
        QCOMPARE(command.parameters.value("statistics"), QVariant("yes"));
        QVERIFY(!command.parameters.contains("ranks"));
        QVERIFY(!command.parameters.contains("full"));
    }
    // The thread that was current before is current again.
    QCOMPARE(process->getCurrentThread(), ThreadIndex(2));
    QCoreApplication::processEvents();
    // The four answers together make one finished comparison, not four.
    QCOMPARE(c.done.count(), 1);
    // No groups and no relabelling across threads.
    QVERIFY(!c.actor.viewer()->useAsRankAction()->isEnabled());
    QVERIFY(!c.actor.viewer()->createGroupsAction()->isEnabled());
}

void tst_CPCActor::threadModeOffersOnlyExportAndFullWindow()
{
    KIVCPCWidget window;
    auto *bar = window.findChild<QToolBar *>("toolBar");
    QCOMPARE(bar->actions(),
             (QList<QAction *> {window.useAsRankAction(), window.createGroupsAction(),
                                window.exportAction(), window.fullWindowAction()}));
    QCOMPARE(window.useAsRankAction()->text(), QString("&Use as ") + Nomenclature::rank(true, false, true, true));
    // The two actions that work on ranks leave the tool bar in thread mode, and the end of a
    // comparison does not enable them either.
    window.setCompareAcrossThreads();
    QCOMPARE(bar->actions(),
             (QList<QAction *> {window.exportAction(), window.fullWindowAction()}));
    window.comparisonDone();
    QVERIFY(!window.useAsRankAction()->isEnabled());
    QVERIFY(!window.createGroupsAction()->isEnabled());
    window.fullWindowAction()->setChecked(true);
    // The full window hides the frame above the table and brings it back when the action is
    // unchecked.
    QVERIFY(window.findChild<QFrame *>("top")->isHidden());
    window.fullWindowAction()->setChecked(false);
    QVERIFY(!window.findChild<QFrame *>("top")->isHidden());
}

void tst_CPCActor::useAsRankToolTipWarns()
{
    KIVCPCWidget window;
    const QString usual = window.useAsRankAction()->toolTip();
    QVERIFY(usual.startsWith(QLatin1String("Use as ")));
    QString text;
    QString title;
    // The handler is set up first because the message box is modal: setUseAsRankToolTip() does not
    // return until it is closed.
    answerNextModal<QMessageBox>(this, [&text, &title](QMessageBox *box) {
        text = box->text();
        title = box->windowTitle();
        box->accept();
    });
    window.setUseAsRankToolTip(QStringLiteral("The values are not unique to each process."));
    QCOMPARE(title, QString("Cross-Process Comparison"));
    QCOMPARE(text, QString("The values are not unique to each process."));
    QCOMPARE(window.useAsRankAction()->toolTip(), text);
    // A null reason restores the usual tool tip without a message box, for which no handler is
    // waiting here.
    window.setUseAsRankToolTip(QString());
    QCOMPARE(window.useAsRankAction()->toolTip(), usual);
}

void tst_CPCActor::contextMenuMakesAGroup()
{
    Job job;
    job.fixture.backend.setComparedValues(ScriptedBackend::comparedValuesFromList({"1", "2", "2", "2"}));
    Comparison c;
    c.compare(QStringLiteral("x"));
    // Descending order puts "2" first in the view while it stays second in the model, so the menu
    // has to map the clicked row back.
    c.actor.proxyModel()->sort(1, Qt::DescendingOrder);
    QSignalSpy made(&c.actor, &CPCActor::addGroups);
    // Nothing for an invalid index.
    c.actor.compareRightButton(QPoint(), QModelIndex());
    auto *menu = c.actor.viewer()->findChild<QMenu *>("contextMenu");
    QVERIFY(menu && !menu->isVisible());
    c.actor.compareRightButton(QPoint(10, 10), c.actor.proxyModel()->index(0, 1));
    QTRY_VERIFY(menu->isVisible());
    auto *create = menu->findChild<QAction *>("createGroupAction");
    QVERIFY(create && create->isEnabled());
    QCOMPARE(create->text(), QString("Create Group"));
    // The menu is closed by hand and the action triggered directly, so the test needs no mouse
    // position.
    menu->hide();
    create->trigger();
    // The proxy's first row is the model's second: "2".
    QTRY_COMPARE(made.count(), 1);
    QCOMPARE(rowTexts(made.at(0).at(0).value<QList<CPCVariableData>>()), (QStringList {"x=2:1-3"}));
}

void tst_CPCActor::exportWritesTheTable()
{
    Job job;
    job.fixture.backend.setComparedValues(
        ScriptedBackend::comparedValuesFromList({"5", "5", "5", "5"}));
    Comparison c;
    c.compare(QStringLiteral("x"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("values.csv"));
    c.actor.exportData(path);
    // The one-page result is fetched whole first.
    QTRY_VERIFY(QFile::exists(path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Every field is quoted. The location column is hidden for these values and is left out of the
    // file.
    QCOMPARE(QString::fromUtf8(file.readAll()), QString("\"Values\",\"Processes\"\n\"5\",\"0-3\"\n"));
    file.close();

    // Quotes and a comma inside a value are what a naive writer breaks on. Inner quotes are
    // doubled, so the field begins with three in a row.
    job.fixture.backend.setComparedValues(ScriptedBackend::comparedValuesFromList(
        {"\"quoted\", text", "\"quoted\", text", "2", "2"}));
    c.compare(QStringLiteral("s"));
    const QString second = dir.filePath(QStringLiteral("quoted.csv"));
    c.actor.exportData(second);
    QTRY_VERIFY(QFile::exists(second));
    QFile quoted(second);
    QVERIFY(quoted.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(quoted.readAll()).contains(QLatin1String("\"\"\"quoted\"\", text\"")));
    // The file is read back by an independent CSV reader, which must recover the value with its
    // comma in one field.
    QCOMPARE(csvRows(second),
             (QStringList {"Values|Processes", "\"quoted\", text|0-1", "2|2-3"}));
}

void tst_CPCActor::failedExportKeepsTheEarlierFile()
{
    Job job;
    job.fixture.backend.setComparedValues(ScriptedBackend::comparedValuesFromList({"1", "2"}));
    Comparison c;
    c.compare(QStringLiteral("x"));
    // Everything is fetched beforehand, so the export has no request to wait for and goes on to
    // the writing that fails.
    c.actor.fetchAll();
    QTRY_VERIFY(c.actor.itemModel()->isFull() && !c.actor.itemModel()->hasMissingPages());
    QTemporaryDir dir;
    // The longest name a directory takes: the file is there, but no file
    // beside it can be made to write into.
    const QString path = dir.filePath(QString(255, QLatin1Char('e')));
    QFile earlier(path);
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier");
    earlier.close();
    QString text;
    QString title;
    answerNextModal<QMessageBox>(this, [&text, &title](QMessageBox *box) {
        text = box->text();
        title = box->windowTitle();
        box->accept();
    });
    c.actor.exportData(path);
    QTRY_VERIFY(!text.isEmpty());
    QCOMPARE(title, QString("Export Error"));
    QCOMPARE(text, QString("Could not open file for writing.\nMake sure you have write access."));
    // The earlier content must survive: a failed export may not have truncated or replaced the
    // file.
    QVERIFY(earlier.open(QIODevice::ReadOnly));
    QCOMPARE(earlier.readAll(), QByteArray("earlier"));
}

namespace {

// A whole result of n rows set straight into the actor's model: row i holds
// "v<i>" on rank i, with no pointers (the location column hidden).
void setRows(CPCActor &actor, int n)
{
    // Hidden as it would be after a comparison of plain values, so the export writes two columns.
    actor.viewer()->tableView()->setColumnHidden(0, true);
    QList<CPCVariableData> rows;
    rows.reserve(n);
    for (int i = 0; i < n; ++i)
        rows.append(CPCVariableData(QStringLiteral("v%1").arg(i), CompactSet<int>(i)));
    actor.itemModel()->setFull(true);
    // One page with all n rows and marked full, so an export or a group finds nothing to fetch.
    actor.itemModel()->setPageCount(1, n);
    actor.itemModel()->setPageData(0, rows);
}

} // namespace

void tst_CPCActor::exportTakesSeveralTurns()
{
    Comparison c;
    // Two full slices and one of a single row, the smallest result that takes three turns.
    const int rows = 2 * CPCActor::exportRowsPerTurn + 1;
    setRows(c.actor, rows);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("many.csv"));
    QSignalSpy finished(&c.actor, &CPCActor::exportFinished);
    c.actor.exportData(path);
    // Every turn makes one slice of the text: three slices take three turns.
    QCOMPARE(finished.count(), 0);
    QCoreApplication::processEvents();
    QCOMPARE(finished.count(), 0);
    QCoreApplication::processEvents();
    QCOMPARE(finished.count(), 0);
    // The path stays empty while the text is still being made.
    QVERIFY(!QFile::exists(path));
    // Waited for rather than counted in turns, as the last slice is followed by the writing of the
    // file.
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toString(), path);
    QCOMPARE(finished.at(0).at(1).toBool(), true);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    // The header, every row in order, and the empty piece after the last
    // line's end.
    QCOMPARE(lines.size(), rows + 2);
    QCOMPARE(lines.at(0), QByteArray("\"Values\",\"Processes\""));
    QCOMPARE(lines.at(1), QByteArray("\"v0\",\"0\""));
    QCOMPARE(lines.at(CPCActor::exportRowsPerTurn + 1),
             QStringLiteral("\"v%1\",\"%1\"").arg(CPCActor::exportRowsPerTurn).toUtf8());
    QCOMPARE(lines.at(rows), QStringLiteral("\"v%1\",\"%1\"").arg(rows - 1).toUtf8());
    QVERIFY(lines.last().isEmpty());
}

void tst_CPCActor::replacedResultDropsTheExport_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("result cleared") << "clear";
    QTest::newRow("new result") << "rows";
    QTest::newRow("mode switched") << "threads";
    QTest::newRow("second export") << "export";
}

void tst_CPCActor::replacedResultDropsTheExport()
{
    QFETCH(QString, change);
    Job job;
    Comparison c;
    // Three slices, so the single turn below leaves the export unfinished when its result is
    // replaced.
    setRows(c.actor, 3 * CPCActor::exportRowsPerTurn);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dropped.csv"));
    QFile earlier(path);
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier");
    earlier.close();
    QSignalSpy finished(&c.actor, &CPCActor::exportFinished);
    c.actor.exportData(path);
    QCoreApplication::processEvents();
    const QString other = dir.filePath(QStringLiteral("other.csv"));
    if (change == "clear")
        c.actor.itemModel()->clear();
    else if (change == "rows")
        setRows(c.actor, 5);
    else if (change == "threads")
        c.actor.compareAcrossThreads();
    else
        c.actor.exportData(other);
    // The dropped export ends at once, unwritten.
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toString(), path);
    QCOMPARE(finished.at(0).at(1).toBool(), false);
    if (change == "export") {
        // The second export has a complete result to work on and finishes as usual.
        QTRY_COMPARE(finished.count(), 2);
        QCOMPARE(finished.at(1).at(0).toString(), other);
        QCOMPARE(finished.at(1).at(1).toBool(), true);
    } else {
        // Nothing more comes in the turns the export would have taken,
        // nor from a writer, and the earlier file stays as it was.
        for (int turn = 0; turn < 5; ++turn)
            QCoreApplication::processEvents();
        // Waits for worker threads, then gives signals queued by them a turn, so the count of one
        // is final.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        QCOMPARE(finished.count(), 1);
    }
    // Holds for all four changes, the second export included, because that one writes to another
    // path.
    QVERIFY(earlier.open(QIODevice::ReadOnly));
    QCOMPARE(earlier.readAll(), QByteArray("earlier"));
}

void tst_CPCActor::groupsFromTheValues_data()
{
    QTest::addColumn<int>("values");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("groups");
    QTest::addColumn<QString>("message");
    // Ten groups are made without asking and eleven need a confirmation. With 51 values there is
    // only a notice with an OK button, and no groups follow.
    QTest::newRow("ten at once") << 10 << int(QMessageBox::NoButton) << 10 << QString();
    QTest::newRow("eleven, yes") << 11 << int(QMessageBox::Yes) << 11
                                 << "This will create 11 groups. Are you sure you want to continue?";
    QTest::newRow("eleven, no") << 11 << int(QMessageBox::No) << 0
                                << "This will create 11 groups. Are you sure you want to continue?";
    QTest::newRow("too many") << 51 << int(QMessageBox::Ok) << 0
                              << "There are too many unique values (51) to create groups from.";
}

void tst_CPCActor::groupsFromTheValues()
{
    QFETCH(int, values);
    QFETCH(int, answer);
    QFETCH(int, groups);
    QFETCH(QString, message);
    // As many processes as values, so that each value is on exactly one rank.
    Job job(values);
    job.fixture.backend.setComparedValues(
        ScriptedBackend::comparedValuesFromList(distinctValues(values)));
    Comparison c;
    c.compare(QStringLiteral("x"));
    QSignalSpy made(&c.actor, &CPCActor::addGroups);
    QString asked;
    // A box blocks until it is answered, so the click is arranged before the action is triggered.
    // NoButton means that no box is expected.
    if (answer != QMessageBox::NoButton)
        clickNextMessageBox(this, QMessageBox::StandardButton(answer), &asked);
    c.actor.viewer()->createGroupsAction()->trigger();
    if (groups > 0) {
        QTRY_COMPARE(made.count(), 1);
        const auto list = made.at(0).at(0).value<QList<CPCVariableData>>();
        QCOMPARE(list.size(), groups);
        // Groups are named after the expression and the value, here "x=v0".
        QCOMPARE(list.first().value, QString("x=v0"));
        QCOMPARE(list.first().processSet, ranks("0"));
        QVERIFY(c.actor.viewer()->createGroupsAction()->isEnabled());
    } else {
        QTRY_COMPARE(asked, message);
        QCoreApplication::processEvents();
        QCOMPARE(made.count(), 0);
        // Declining or having too many values also turns the action off.
        QVERIFY(!c.actor.viewer()->createGroupsAction()->isEnabled());
    }
    QCOMPARE(asked, message);
}

void tst_CPCActor::groupOfOneRow()
{
    Job job(3);
    job.fixture.backend.setComparedValues(ScriptedBackend::comparedValuesFromList({"", "", "4"}));
    Comparison c;
    c.compare(QStringLiteral("x"));
    QSignalSpy made(&c.actor, &CPCActor::addGroups);
    // The comparison asked for shortened rank lists, so the first group has to fetch the full ones
    // and is waited for.
    c.actor.createCPCGroup(0);
    QTRY_COMPARE(made.count(), 1);
    QCOMPARE(rowTexts(made.at(0).at(0).value<QList<CPCVariableData>>()),
             (QStringList {"x=<...>:0-1"}));
    // Once full, the group comes at once.
    c.actor.createCPCGroup(1);
    QCOMPARE(made.count(), 2);
    QCOMPARE(rowTexts(made.at(1).at(0).value<QList<CPCVariableData>>()), (QStringList {"x=4:2"}));
}

void tst_CPCActor::ranksFromTheValues_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<int>("compared");
    QTest::addColumn<QString>("mapping");
    QTest::addColumn<QString>("message");
    // The mapping is written as old rank, ">", new label. Rank 1 keeps its label and is listed all
    // the same.
    QTest::newRow("relabel") << QStringList {"3", "1", "0", "2"} << 4 << "0>3 1>1 2>0 3>2" << "";
    QTest::newRow("already so") << QStringList {"0", "1", "2", "3"} << 4 << ""
                                << " is already using the values below to label each process.";
    // Two ranks would get label 5.
    QTest::newRow("shared value") << QStringList {"5", "5", "1", "2"} << 4 << ""
                                  << "The values are not unique to each process.";
    QTest::newRow("negative") << QStringList {"-1", "0", "1", "2"} << 4 << ""
                              << "At least one of the values below isn't a positive integer.";
    QTest::newRow("not a number") << QStringList {"abc", "0", "1", "2"} << 4 << ""
                                  << "At least one of the values below isn't a positive integer.";
    // Only ranks 0 and 1 are compared, and the labels 2 and 3 they ask for belong to processes
    // that would keep them.
    QTest::newRow("outside the group") << QStringList {"2", "3"} << 2 << ""
                                       << "At least one of the values below conflicts with the "
                                          "label of a process outside this group.";
    // "1" and "01" are different texts and so make two rows, but as numbers they are the same
    // label.
    QTest::newRow("one label written twice") << QStringList {"1", "01", "2", "3"} << 4 << ""
                                             << "The values are not unique to each process.";
    // Label 7 is higher than any rank of the four, yet allowed because no other process has it.
    QTest::newRow("label of no process") << QStringList {"7", "0", "1", "2"} << 4
                                         << "0>7 1>0 2>1 3>2" << "";
    // The mapping covers the whole job, with 2 and 3 mapped to themselves. This is the one row
    // that gives both a mapping and a message, here a hint instead of a refusal.
    QTest::newRow("swap within the group")
        << QStringList {"1", "0"} << 2 << "0>1 1>0 2>2 3>3"
        << "Click here to relabel the processes listed below; the others will keep their "
           "current labels.";
}

void tst_CPCActor::ranksFromTheValues()
{
    QFETCH(QStringList, values);
    QFETCH(int, compared);
    QFETCH(QString, message);
    Job job;
    VProcessGroup group(QStringLiteral("part"), Qt::gray);
    // Made current before the comparison, so that the comparison covers the smaller group. Being
    // declared after the job, it is destroyed before the session.
    if (compared < 4) {
        group.addProcesses(ranks(QStringLiteral("0-%1").arg(compared - 1)));
        group.setCurrentProcessByIndex(0);
        VProcessGroup::setCurrent(&group);
    }
    job.fixture.backend.setComparedValues(ScriptedBackend::comparedValuesFromList(values));
    Comparison c;
    c.compare(QStringLiteral("id"));
    QString reason;
    const QMap<int, int> mapping = c.actor.generatePossibleRankMapping(&reason);
    QStringList pairs;
    // QMap iterates in key order, so the pairs come sorted by old rank and the text is stable.
    for (auto it = mapping.cbegin(); it != mapping.cend(); ++it)
        pairs << QStringLiteral("%1>%2").arg(it.key()).arg(it.value());
    QTEST(pairs.join(' '), "mapping");
    // Without an expected message the reason must be left null. Otherwise only its end is
    // compared, as some messages begin with words that the table does not spell out.
    QVERIFY2(message.isEmpty() ? reason.isNull() : reason.endsWith(message), qPrintable(reason));
}

void tst_CPCActor::relabelsTheRanks_data()
{
    QTest::addColumn<bool>("aside");
    QTest::newRow("checked in the GUI turn") << false;
    // A large table is checked on a worker thread; a table of any size is
    // when the bound is lowered.
    QTest::newRow("checked aside") << true;
}

void tst_CPCActor::relabelsTheRanks()
{
    QFETCH(bool, aside);
    Job job;
    job.fixture.backend.setComparedValues(
        ScriptedBackend::comparedValuesFromList({"3", "1", "0", "2"}));
    Comparison c;
    // The bound is a number of rows; set to 1, even this table of four goes to the worker thread.
    if (aside)
        c.actor.setMappingAsideRows(1);
    c.compare(QStringLiteral("id"));
    QString error;
    c.actor.assignNewRanks(&error);
    // Not everything was fetched: the values are fetched first.
    QCOMPARE(error, QString("missing pages"));
    QTRY_COMPARE(job.fixture.backend.remappedNodeIds().size(), 1);
    // The keys are the old ranks and the values the new labels, as the ranks answered 3, 1, 0 and
    // 2.
    QCOMPARE(job.fixture.backend.remappedNodeIds().first(),
             (QMap<int, int> {{0, 3}, {1, 1}, {2, 0}, {3, 2}}));
    // After relabelling, the labels equal the values, so the same action has nothing left to do
    // and says so.
    QVERIFY(c.actor.viewer()->useAsRankAction()->toolTip().endsWith(
        " is already using the values below to label each process."));
    QVERIFY(!c.actor.viewer()->useAsRankAction()->isEnabled());
    QVERIFY(c.actor.viewer()->createGroupsAction()->isEnabled());
}

void tst_CPCActor::asideMappingOfAnOldResultIsDropped()
{
    Job job;
    job.fixture.backend.setComparedValues(
        ScriptedBackend::comparedValuesFromList({"3", "1", "0", "2"}));
    Comparison c;
    c.actor.setMappingAsideRows(1);
    c.compare(QStringLiteral("id"));
    // With everything fetched, assignNewRanks() goes straight to the check on the worker thread
    // instead of first waiting for answers.
    c.actor.fetchAll();
    QTRY_VERIFY(c.actor.itemModel()->isFull() && !c.actor.itemModel()->hasMissingPages());
    QPushButton *compare = button(c.actor.viewer(), "compareButton");
    c.actor.assignNewRanks();
    // The window waits for the check.
    QVERIFY(!compare->isEnabled());
    // A new comparison starts before the check's result comes: the result
    // relabels nothing and leaves the new comparison's window alone.
    c.compare(QStringLiteral("id"));
    // Lets the check end and then delivers its result, so that an outdated one would have had its
    // chance to relabel.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    QVERIFY(job.fixture.backend.remappedNodeIds().isEmpty());
    // The new comparison turned the buttons on again; the dropped check must neither turn them off
    // nor leave them waiting.
    QVERIFY(compare->isEnabled());
    QVERIFY(c.actor.viewer()->createGroupsAction()->isEnabled());
}

void tst_CPCActor::rankAssignmentWaitsForIdle_data()
{
    QTest::addColumn<bool>("timesOut");
    QTest::newRow("idle in time") << false;
    QTest::newRow("timed out") << true;
}

void tst_CPCActor::rankAssignmentWaitsForIdle()
{
    QFETCH(bool, timesOut);
    Job job;
    ScriptedBackend &backend = job.fixture.backend;
    backend.setComparedValues(ScriptedBackend::comparedValuesFromList({"1", "0", "2", "3"}));
    IdleWatcher watcher;
    OfflineSupport::setIdleWatcher(&watcher);
    Comparison c;
    c.compare(QStringLiteral("id"));
    c.actor.fetchAll();
    QTRY_VERIFY(c.actor.itemModel()->isFull() && !c.actor.itemModel()->hasMissingPages());
    // A rank waits for an answer: the session is not idle.
    backend.setHoldAnswers(true);
    // The question goes out but its answer is held back, which keeps rank 0 busy.
    VProcess::getVProcessByRank(0)->getThreads();
    c.actor.assignNewRanks();
    // Nothing is sent while a rank is busy. The request is kept and the window stays disabled
    // until idle or timeout.
    QVERIFY(backend.remappedNodeIds().isEmpty());
    QVERIFY(!button(c.actor.viewer(), "compareButton")->isEnabled());
    if (timesOut) {
        QString text;
        clickNextMessageBox(this, QMessageBox::Ok, &text);
        // The timeout is called directly instead of waited for. It shows a modal box, so the click
        // on OK is arranged first.
        c.actor.idleTimeout();
        QCOMPARE(text, QString("All processes must be idle before changing ranks."));
    }
    // The spy is in place before the answers are released, so an idle signal that comes early is
    // counted too.
    QSignalSpy idle(&watcher, &IdleWatcher::idle);
    backend.setHoldAnswers(false);
    backend.release();
    QTRY_VERIFY(VSystem2::getVSystem2()->getBusyCount() == 0);
    // Makes the watcher look at the state now instead of at its own next check.
    watcher.updateNow();
    QTRY_COMPARE(idle.count(), 1);
    QCoreApplication::processEvents();
    // Idle in time sends the one relabelling. After a timeout the request has been given up, so
    // the later idle signal must not revive it.
    QCOMPARE(backend.remappedNodeIds().size(), timesOut ? 0 : 1);
    QVERIFY(button(c.actor.viewer(), "compareButton")->isEnabled());
}

void tst_CPCActor::helpExamplesAndLanguage()
{
    KIVCPCWidget window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QSignalSpy help(&window, &KIVCPCWidget::launchAssistant);
    QTest::mouseClick(button(&window, "helpPushButton"), Qt::LeftButton);
    QCOMPARE(help.size(), 1);
    QCOMPARE(help.first().first().toString(),
             QStringLiteral("kiv/variables_and_data/cross_process_comparison.html"
                            "#cross-process-and-cross-thread-comparison"));

    // The examples link opens a balloon.
    auto *examples = window.findChild<QLabel *>("examplesLabel");
    QVERIFY(examples);
    // The balloon is a top-level widget of a class private to Qt, so it can only be recognised by
    // its class name.
    const auto balloonShown = [] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->isVisible() && widget->inherits("QWhatsThat"))
                return true;
        }
        return false;
    };
    QVERIFY(!balloonShown());
    // Emits the label's signal by name, which spares the test from finding the link's place within
    // the text.
    QVERIFY(QMetaObject::invokeMethod(examples, "linkActivated", Q_ARG(QString, "#examples")));
    QTRY_VERIFY(balloonShown());
    // Closes the balloon so that it is not left over the window for the steps that follow.
    QWhatsThis::hideText();

    // A new language reaches every text, the window title included.
    QCOMPARE(button(&window, "helpPushButton")->text(), QStringLiteral("&Help"));
    {
        // Installed for this block only; leaving the block removes it, and the plain texts must
        // come back.
        MarkingTranslator translator;
        QTRY_COMPARE(button(&window, "helpPushButton")->text(), QStringLiteral("~&Help"));
        QCOMPARE(window.windowTitle(), QStringLiteral("~Cross-Process Comparison View"));
        // Only the mark is compared, because the rest of the text contains the configurable word
        // for a rank.
        QCOMPARE(window.useAsRankAction()->text().left(1), QStringLiteral("~"));
    }
    QTRY_COMPARE(button(&window, "helpPushButton")->text(), QStringLiteral("&Help"));
}

QTEST_MAIN(tst_CPCActor)
#include "tst_cpcactor.moc"
