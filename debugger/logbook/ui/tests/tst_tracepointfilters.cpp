// The proxies over the tracepoint hits: the process filter follows the
// focus, the text filter its pattern, and the panel's text box sets that
// pattern as a whole word.
#include "debugger/logbook/ui/tracepointlogmodel.h"
#include "debugger/logbook/ui/tracepointlogpanel.h"
#include "debugger/logbook/ui/tracepointlogview.h"
#include "debugger/logbook/ui/tracepointprocessfilter.h"
#include "debugger/logbook/ui/tracepointtextfilter.h"

#include "tracepointtext.h"

#include "debugger/session/morphable.h"
#include "debugger/session/tests/recordinglistener.h"
#include "debugger/session/tests/sessionfixture.h"
#include "debugger/session/vprocessgroup.h"

#include <QAbstractItemModelTester>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTimer>
#include <QtTest>

using tracepointtext::answer;

// Checks the two proxies that stand between the tracepoint model and its view, alone and stacked
// as model, process filter, text filter, view. For each test init() builds four processes, two
// groups and a model of four hits, and cleanup() takes them down again. The current group, the
// focus mode and the process listener are static state shared by the tests, so both methods set
// them. The process filter reads the focus when updateProcessFilter() is called; the panel hands
// its text to the text filter from a timer or on a direct updateFilter().
class TestTracepointFilters : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void processFilterFollowsTheFocus();
    void processFilterWithoutGroupKeepsItsRows();
    void textFilterPatterns_data();
    void textFilterPatterns();
    void panelTextBoxFiltersTheView();
    void clearedPatternKeepsTheSelection();
    void panelPatternIsAWholeWord_data();
    void panelPatternIsAWholeWord();
    void typingAppliesTheFilterOnceAfterAPause();
    void wordFilterKeepsWhatTheExpressionMatches_data();
    void wordFilterKeepsWhatTheExpressionMatches();

private:
    // Column 0 of the rows a model shows.
    static QStringList shown(const QAbstractItemModel &model)
    {
        // Rows are listed in the model's own order, so comparing with a list checks the order as
        // well as the choice of rows.
        QStringList ids;
        for (int row = 0; row < model.rowCount(); ++row)
            ids << model.index(row, 0).data().toString();
        return ids;
    }

    std::unique_ptr<SessionFixture> mFixture;
    // VProcess gets a plain pointer to this member, which init() sets and cleanup() takes back.
    RecordingListener mListener;
    std::unique_ptr<VProcessGroup> mAll;
    std::unique_ptr<VProcessGroup> mOdd;
    std::unique_ptr<TracepointLogModel> mModel;
};

void TestTracepointFilters::init()
{
    // The fixture comes first, as the groups are filled from its ranks 0-3.
    mFixture = std::make_unique<SessionFixture>(4);
    VProcess::setVProcessListener(&mListener);
    mAll = std::make_unique<VProcessGroup>(QStringLiteral("All"), Qt::red);
    mAll->addProcesses(ranks("0-3"));
    mOdd = std::make_unique<VProcessGroup>(QStringLiteral("Odd"), Qt::blue);
    mOdd->addProcesses(ranks("1,3"));
    VProcessGroup::setCurrent(mAll.get());
    Morphable::setFocusMode(FocusGroup);
    mModel = std::make_unique<TracepointLogModel>(nullptr);
    // Hit 1 of ranks 0-3, 2 of rank 0, 3 of rank 3, 4 of nobody.
    mModel->addTracepoints(
        answer({"1/1/0-3 x=1..4", "2/1/0 xx=2..2", "3/1/3 y=7..7", "4/1/ z=0..0"}));
    // A failed check in init() makes Qt Test skip the test function, so no test runs on a model
    // with other rows.
    QCOMPARE(mModel->rowCount(), 4);
}

void TestTracepointFilters::cleanup()
{
    // Model, groups, listener and fixture go in the reverse of the order in which init() made
    // them. A group that a test has already reset is no problem, as reset() on an empty pointer
    // does nothing.
    mModel.reset();
    mOdd.reset();
    mAll.reset();
    VProcess::setVProcessListener(nullptr);
    mFixture.reset();
    // Some tests leave the focus on a process; the next one must not inherit that.
    Morphable::setFocusMode(FocusGroup);
}

void TestTracepointFilters::processFilterFollowsTheFocus()
{
    TracepointProcessFilter filter(nullptr, mModel.get());
    // The tester listens to the proxy's signals during the whole test and turns any inconsistent
    // row or index into a test failure.
    QAbstractItemModelTester tester(&filter, QAbstractItemModelTester::FailureReportingMode::QtTest);
    filter.updateProcessFilter();
    // All ranks: every hit, even one without ranks.
    QCOMPARE(shown(filter), (QStringList{"1", "2", "3", "4"}));

    VProcessGroup::setCurrent(mOdd.get());
    filter.updateProcessFilter();
    // One wanted rank is enough to keep a hit: with ranks 1 and 3 wanted, hit 1 (0-3) and hit 3
    // (3) stay. Hit 2 has rank 0 only and hit 4 has no rank that could match.
    QCOMPARE(shown(filter), (QStringList{"1", "3"}));

    mOdd->setCurrentProcessByIndex(1); // rank 1
    Morphable::setFocusMode(FocusProcess);
    filter.updateProcessFilter();
    QCOMPARE(filter.wantedRanks().toString(false), QStringLiteral("1"));
    // Hit 3 belongs to rank 3 alone and goes once only rank 1 is wanted.
    QCOMPARE(shown(filter), (QStringList{"1"}));

    // The same ranks again filter nothing anew.
    QSignalSpy reset(&filter, &QAbstractItemModel::layoutChanged);
    // The spies are created after the last filtering, so they count just what the next update
    // causes.
    QSignalSpy removed(&filter, &QAbstractItemModel::rowsRemoved);
    // Thread focus still asks for the rank of the current process. The mode changes but the wanted
    // ranks stay at 1, so neither a relayout nor a removal may be seen.
    Morphable::setFocusMode(FocusThread);
    filter.updateProcessFilter();
    QCOMPARE(reset.size() + removed.size(), 0);

    VProcessGroup::setCurrent(mAll.get());
    Morphable::setFocusMode(FocusGroup);
    filter.updateProcessFilter();
    // Hit 4 is back as well: wanting all ranks is not the same as matching each hit against 0-3,
    // which would drop a hit without ranks.
    QCOMPARE(shown(filter), (QStringList{"1", "2", "3", "4"}));

    // New hits of kept ranks show at once.
    VProcessGroup::setCurrent(mOdd.get());
    filter.updateProcessFilter();
    mModel->addTracepoints(answer({"5/1/1"}));
    // No update call comes after the new hit. The proxy checks the inserted row against the ranks
    // it already holds, 1 and 3, and hit 5 of rank 1 passes.
    QCOMPARE(shown(filter), (QStringList{"1", "3", "5"}));
}

void TestTracepointFilters::processFilterWithoutGroupKeepsItsRows()
{
    TracepointProcessFilter filter(nullptr, mModel.get());
    VProcessGroup::setCurrent(mOdd.get());
    filter.updateProcessFilter();
    // With both groups gone there is no current one, and a focus on a process has no process to
    // name. The update must then keep the ranks it had, 1 and 3, instead of wanting none or all.
    mOdd.reset();
    mAll.reset();
    QVERIFY(!VProcessGroup::getCurrent());
    Morphable::setFocusMode(FocusProcess);
    filter.updateProcessFilter();
    QCOMPARE(shown(filter), (QStringList{"1", "3"}));
}

void TestTracepointFilters::textFilterPatterns_data()
{
    QTest::addColumn<QString>("syntax");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("ids");
    QTest::newRow("empty wildcard") << "wildcard" << QString() << QStringList{"1", "2", "3", "4"};
    // The pattern may match anywhere in the line: the line of hit 3 starts with its id, and y:
    // comes after the processes.
    QTest::newRow("wildcard") << "wildcard" << "y:*" << QStringList{"3"};
    // The optional second x takes in both x: of hit 1 and xx: of hit 2.
    QTest::newRow("regular expression") << "regexp" << "\\bxx?:" << QStringList{"1", "2"};
    QTest::newRow("ranks column") << "regexp" << "0-3" << QStringList{"1"};
    // The caret shows that a line begins with the tracepoint cell and a blank. Hit 1 has a 4 too,
    // in "4, ranks 0-3", but not at the start.
    QTest::newRow("tracepoint column") << "regexp" << "^4 " << QStringList{"4"};
    QTest::newRow("nothing") << "regexp" << "nowhere" << QStringList{};
}

void TestTracepointFilters::textFilterPatterns()
{
    QFETCH(QString, syntax);
    QFETCH(QString, pattern);
    QFETCH(QStringList, ids);
    TracepointTextFilter filter(nullptr, mModel.get());
    QAbstractItemModelTester tester(&filter, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Qt 5 sets wildcards and regular expressions through different calls, and the filter must
    // honour a pattern from either.
    if (syntax == QLatin1String("wildcard"))
        filter.setFilterWildcard(pattern);
    else
        filter.setFilterRegularExpression(pattern);
    QCOMPARE(shown(filter), ids);
}

void TestTracepointFilters::panelTextBoxFiltersTheView()
{
    // The objects are declared from the source upwards, so the panel is destroyed first and each
    // filter outlives what reads from it.
    TracepointProcessFilter processes(nullptr, mModel.get());
    TracepointTextFilter filter(nullptr, &processes);
    filter.setFilterWildcard(QString());
    // The view is created without a parent and is not deleted here: the panel becomes its parent,
    // as checked below, and deletes it.
    auto *view = new TracepointLogView(nullptr);
    view->setModel(&filter);
    TracepointLogPanel panel(nullptr, view, &filter);
    QCOMPARE(view->parentWidget(), &panel);
    QCOMPARE(view->model()->rowCount(), 4);

    // A whole word: x, not xx.
    QTest::keyClicks(panel.filterEdit(), QStringLiteral("x"));
    // The pattern is applied by a timer after the typing, so the check repeats until the rows are
    // right or its time is up. Hit 2 stays out because there is no word edge between the two
    // letters of xx.
    QTRY_COMPARE(shown(*view->model()), (QStringList{"1"}));
    // A dot is a dot.
    panel.filterEdit()->setText(QStringLiteral("x."));
    // Were the dot not escaped, \bx.\b would match the xx of hit 2 and leave one row instead of
    // none.
    QTRY_COMPARE(view->model()->rowCount(), 0);
    panel.filterEdit()->clear();
    QTRY_COMPARE(view->model()->rowCount(), 4);
}

// A cleared pattern brings the rows back in one relayout: the same rows in
// the same order as Qt's own clearing gives, with the selected row still
// selected and current.
void TestTracepointFilters::clearedPatternKeepsTheSelection()
{
    TracepointProcessFilter processes(nullptr, mModel.get());
    TracepointTextFilter filter(nullptr, &processes);
    // A second filter over the same source, cleared in Qt's way, supplies the rows and the order
    // to compare with.
    TracepointTextFilter plain(nullptr, &processes);
    auto *view = new TracepointLogView(nullptr);
    view->setModel(&filter);
    TracepointLogPanel panel(nullptr, view, &filter);
    QSignalSpy inserted(&filter, &QAbstractItemModel::rowsInserted);

    panel.filterEdit()->setText(QStringLiteral("x"));
    // The direct call applies the text at once, so the test need not wait for the timer.
    panel.updateFilter();
    plain.setFilterRegularExpression(QStringLiteral("\\bx\\b"));
    QCOMPARE(shown(filter), (QStringList {"1"}));
    view->setCurrentIndex(filter.index(0, 0));
    view->selectRow(0);
    // The chosen row is kept as an index of the source, which does not change when rows of the
    // filter come and go.
    const QModelIndex chosen = processes.index(filter.mapToSource(filter.index(0, 0)).row(), 0);

    inserted.clear();
    panel.filterEdit()->clear();
    panel.updateFilter();
    plain.setFilterFixedString(QString());
    QCOMPARE(shown(filter), shown(plain));
    QCOMPARE(filter.rowCount(), 4);
    QVERIFY(filter.filterRegularExpression().pattern().isEmpty());
    // A Qt 5 proxy has a QRegExp and a QRegularExpression side by side; a pattern left in either
    // would mean that the filter is not really cleared.
    QVERIFY(filter.filterRegExp().pattern().isEmpty());
    // Hits 2 to 4 have come back, yet no insertion was announced: they must arrive through the
    // relayout.
    QCOMPARE(inserted.count(), 0);
    QCOMPARE(filter.mapToSource(view->currentIndex()), chosen);
    const QModelIndexList selected = view->selectionModel()->selectedRows();
    // Just one row is selected, so the rows that came back did not join the selection.
    QCOMPARE(selected.size(), 1);
    QCOMPARE(filter.mapToSource(selected.first()), chosen);

    // The filter works on as before, and clearing twice changes nothing.
    panel.filterEdit()->clear();
    panel.updateFilter();
    QCOMPARE(filter.rowCount(), 4);
    panel.filterEdit()->setText(QStringLiteral("xx"));
    panel.updateFilter();
    // A new pattern after two clearings still filters: xx leaves hit 2 only.
    QCOMPARE(shown(filter), (QStringList {"2"}));
}

void TestTracepointFilters::panelPatternIsAWholeWord_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("a letter as a word") << "x" << QStringList{"a (a.c:1)"};
    // The escaped dot needs a word character on both sides. The file names a.c and b.c have that,
    // and so has the value a.b of row d, while axb has no dot at all.
    QTest::newRow("a dot is only a dot") << "." << QStringList{"a (a.c:1)", "b (b.c:2)", "d"};
    // In "v: -1" the minus follows a blank. Neither is a word character, so there is no word edge
    // before the minus and the row is not found.
    QTest::newRow("a minus after a blank") << "-1" << QStringList{};
    // In axb-2 the minus follows a letter, which gives the edge that the pattern asks for.
    QTest::newRow("a minus inside a word") << "-2" << QStringList{"e"};
    QTest::newRow("the processes column") << "rank 3" << QStringList{"d", "e"};
    QTest::newRow("case counts") << "X" << QStringList{};
    QTest::newRow("empty") << "" << QStringList{"a (a.c:1)", "b (b.c:2)", "c", "d", "e"};
}

// The panel's pattern over lines of known text: tracepoint, processes and
// the texts of the values, each followed by a blank.
void TestTracepointFilters::panelPatternIsAWholeWord()
{
    QFETCH(QString, text);
    QFETCH(QStringList, rows);
    QStandardItemModel source;
    // Adds one row in the shape of the tracepoint model's cells: two texts, then a list of
    // variables in which each variable is itself a list of name and value.
    const auto addRow = [&](const QString &tracepoint, const QString &processes,
                            const QString &name, const QVariant &value) {
        const int row = source.rowCount();
        source.insertRow(row);
        // The empty model has no columns either, and index() gives invalid indexes until there are
        // some.
        if (row == 0)
            source.setColumnCount(3);
        source.setData(source.index(row, 0), tracepoint);
        source.setData(source.index(row, 1), processes);
        // The QVariant around the inner list makes it one element of the outer list; bare nested
        // braces could be taken for a copy of the inner list.
        source.setData(source.index(row, 2),
                       QVariant(QList<QVariant>{QVariant(QList<QVariant>{name, value})}));
    };
    addRow("a (a.c:1)", "1, rank 0", "x:", "1");
    addRow("b (b.c:2)", "1, rank 1", "xx:", "2");
    addRow("c", "1, rank 2", "v:", "-1");
    addRow("d", "1, rank 3", "w:", "a.b");
    addRow("e", "1, rank 3", "w:", "axb-2");
    TracepointTextFilter filter(nullptr, &source);
    // The panel works without a view, so its text box and pattern can be tested on the filter
    // alone.
    TracepointLogPanel panel(nullptr, nullptr, &filter);
    panel.filterEdit()->setText(text);
    panel.updateFilter();
    QCOMPARE(shown(filter), rows);
}

void TestTracepointFilters::typingAppliesTheFilterOnceAfterAPause()
{
    TracepointTextFilter filter(nullptr, mModel.get());
    TracepointLogPanel panel(nullptr, nullptr, &filter);
    auto *timer = panel.findChild<QTimer *>();
    QVERIFY(timer);
    QVERIFY(timer->isSingleShot());
    QCOMPARE(timer->interval(), 500);
    // Counts how often the timer fires, which is how often typing applies the pattern. Two letters
    // are typed, and the second must restart the wait instead of adding another.
    QSignalSpy applied(timer, &QTimer::timeout);
    QTest::keyClicks(panel.filterEdit(), QStringLiteral("xx"));
    // Nothing yet while typing goes on.
    QCOMPARE(shown(filter).size(), 4);
    QTRY_COMPARE(shown(filter), (QStringList{"2"}));
    // This wait is longer than the interval of 500 ms, so a second timeout still pending would
    // show in the count.
    QTest::qWait(600);
    QCOMPARE(applied.size(), 1);
}

// A whole-word expression first looks for its text in a line: the rows
// kept are those the expression alone matches, for the panel's texts and
// for expressions of other forms or options.
void TestTracepointFilters::wordFilterKeepsWhatTheExpressionMatches_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<int>("options");
    // Builds the same form of pattern as the panel: the escaped text between two word edges.
    const auto word = [](const QString &text) {
        return QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(text));
    };
    const int none = QRegularExpression::NoPatternOption;
    for (const QString &text :
         {QStringLiteral("x"), QStringLiteral("X"), QStringLiteral("."), QStringLiteral("-1"),
          QStringLiteral("-2"), QStringLiteral("rank 3"), QStringLiteral("777"),
          QStringLiteral("a.b"), QStringLiteral("\u00e9"), QStringLiteral("\\"),
          QStringLiteral("("), QStringLiteral("x_y"), QStringLiteral("\U0001F600"),
          QStringLiteral("a b"), QString(QChar(0)), QStringLiteral("b")})
        QTest::newRow(qPrintable(QStringLiteral("word %1").arg(word(text)))) << word(text) << none;
    QTest::newRow("case-insensitive")
        << word(QStringLiteral("x")) << int(QRegularExpression::CaseInsensitiveOption);
    // Extended syntax ignores bare blanks in a pattern, but escape() puts a backslash before the
    // blank, so it still has to match.
    QTest::newRow("extended syntax")
        << word(QStringLiteral("a b")) << int(QRegularExpression::ExtendedPatternSyntaxOption);
    // Between the edges stands a character class, so a search for the letter d would lose rows
    // such as "1 2 3 rank 3".
    QTest::newRow("a class") << "\\b\\d\\b" << none;
    QTest::newRow("any character") << "\\b.\\b" << none;
    // The middle \b is an edge too, not the letter b, and the expression matches at any word edge.
    QTest::newRow("an escaped b") << "\\b\\b\\b" << none;
    // Without edges 777 also matches inside 7777 and x777, so it must not be treated as a whole
    // word.
    QTest::newRow("no word edges") << "777" << none;
    QTest::newRow("one edge") << "\\b777" << none;
    // The pattern ends in an escaped backslash and the letter b, which only looks like a closing
    // word edge.
    QTest::newRow("a trailing backslash") << "\\bx\\\\b" << none;
}

void TestTracepointFilters::wordFilterKeepsWhatTheExpressionMatches()
{
    QFETCH(QString, pattern);
    QFETCH(int, options);
    const QRegularExpression expression(pattern, QRegularExpression::PatternOptions(options));
    // An invalid expression matches nothing, and the comparison would then say little.
    QVERIFY2(expression.isValid(), qPrintable(pattern));
    const QStringList texts {QStringLiteral("a (a.c:1) 1, rank 0 x: 1"),
                             QStringLiteral("X: 2 x"),
                             QStringLiteral("X alone"),
                             QStringLiteral("777 7777 x777"),
                             QStringLiteral("x7777 1777"),
                             QStringLiteral("\u00e9 \u00e9e x\u00e9"),
                             QStringLiteral("\\ ( \\("),
                             QStringLiteral("x_y x y"),
                             QStringLiteral("\U0001F600 a\U0001F600b"),
                             QStringLiteral("a b ab a  b"),
                             QStringLiteral("a.b a-b"),
                             QStringLiteral("v: -1 w: axb-2"),
                             QStringLiteral("1 2 3 rank 3"),
                             QString(QChar(0)) + QStringLiteral(" x"),
                             QStringLiteral("b\\b")};
    // Columns 1 and 2 stay empty. Column 0 and column 1 each still add their blank, hence the two
    // blanks after the text in the expected lines.
    QStandardItemModel source(0, 3);
    QStringList expected;
    for (const QString &text : texts) {
        const int row = source.rowCount();
        source.insertRow(row);
        source.setData(source.index(row, 0), text);
        // The filter's line: each cell's text followed by a blank.
        if (expression.match(text + QStringLiteral("  ")).hasMatch())
            expected << text;
    }
    TracepointTextFilter filter(nullptr, &source);
    filter.setFilterRegularExpression(expression);
    QCOMPARE(shown(filter), expected);
    // Asked again with the options changed, the pattern the same.
    filter.setFilterRegularExpression(
        QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption));
    QStringList insensitive;
    // Anything the filter keeps for a pattern must depend on the options too. With \bX\b the line
    // "a (a.c:1) 1, rank 0 x: 1" is dropped at first and must appear now.
    const QRegularExpression caseless(pattern, QRegularExpression::CaseInsensitiveOption);
    for (const QString &text : texts) {
        if (caseless.match(text + QStringLiteral("  ")).hasMatch())
            insensitive << text;
    }
    QCOMPARE(shown(filter), insensitive);
}

// QTEST_MAIN sets up a QApplication, which the panel and view need. The moc file is included
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestTracepointFilters)
#include "tst_tracepointfilters.moc"
