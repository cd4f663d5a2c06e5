/*
 * Drives the array expression editor as a user would, by typing or setting its text, and checks
 * the rows, bounds and signals that follow. A scripted back end answers the lookup of an array's
 * definition, or stays silent, and records what was asked. EditorSession supplies the processes,
 * the current process and the language; the last two and the process group are global state, which
 * cleanup() resets between tests. Rows otherwise follow the text after a timer, so tests that
 * don't wait for it call getArrayExpression() first and then compare the rows as one string.
 */
#include "debugger/session/tests/sessionfixture.h"

#include "debugger/arrays/arrayexpressioneditor.h"
#include "debugger/arrays/arrayexpressioneditoractor.h"
#include "debugger/arrays/dimensionwidget.h"
#include "debugger/session/vprocessgroup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QtTest>

// The array expression editor over the scripted back end: typing the
// opening subscript after a name fills subscripts and bounds from the
// array's definition, and the rows follow the text.
class TestArrayExpressionEditor : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this after each test, and after each row of a table, also when the test has
    // failed.
    void cleanup();
    void typingTheBracketFillsFromTheDefinition_data();
    void typingTheBracketFillsFromTheDefinition();
    void noArrayLeavesTheTypedText_data();
    void noArrayLeavesTheTypedText();
    void anotherAnswerLeavesTheEditorUsable();
    void noCurrentProcessAsksNothing();
    void aSecondBracketOnlyRestartsTheTimer();
    void distributedRowsTakeTheProcesses_data();
    void distributedRowsTakeTheProcesses();
    void hiddenRowsComeBackWithTheirBounds();
    void aRepeatedVariableHasOneRow();
    void emptyDistributedRangesDivideNothing_data();
    void emptyDistributedRangesDivideNothing();
    void anUnknownArrayTypeMakesNoRows();
    void staggeredBoundsGoBackOnEdit();
    void aKnownExpressionIsRestored();
    void theWorkingExpressionIsRebuiltOnlyOnRequest();
    void helpLinks();
    void tabsRunThroughTheRowsInListOrder();
};

namespace {

// The name of the request, used both to script its answer and to count how often it was sent.
const QString getArrayDefinition = QStringLiteral("get array definition");

// The surroundings an editor needs for a lookup: a connected fixture and a group of ranks with a
// current process. Create it before the editor, so that the editor is destroyed first and never
// outlives the session.
struct EditorSession
{
    explicit EditorSession(int size, LanguageTag language)
        : fixture(size)
        , all(new VProcessGroup(QStringLiteral("All"), Qt::gray))
    {
        // The language is a static setting of VProcess. It decides which bracket starts a lookup
        // and whether subscripts count from 0 or 1, and it outlasts this object.
        VProcess::updateArrayChar(language);
        // Ranks run from 0, so a size of 8 gives "0-7".
        all->addProcesses(ranks(QStringLiteral("0-%1").arg(size - 1)));
        // Without a current process the editor sends no lookup.
        all->setCurrentProcessByIndex(0);
        VProcessGroup::setCurrent(all);
    }
    // The destructor's body runs before the members go, so the groups are destroyed while the
    // fixture still exists.
    ~EditorSession() { VProcessGroup::destroy(); }
    SessionFixture fixture;
    VProcessGroup *all;
};

// The line edit inside the editor's combo box, which receives the typed keys. It is null when
// there is no such box or when the box isn't editable.
QLineEdit *expressionField(ArrayExpressionEditor &editor)
{
    auto *combo = editor.findChild<QComboBox *>(QStringLiteral("arrayPointer"));
    return combo ? combo->lineEdit() : nullptr;
}

// The shown rows in list order: a "d" for a distributed row, the name, the
// bounds and the axis (0 rows, 1 columns), as in "i:0..9:0 dp:1..8:0".
QString rowsOf(ArrayExpressionEditor &editor)
{
    QStringList rows;
    for (DimensionWidget *row : editor.getDimensionWidgets()) {
        // Rows that the text no longer mentions stay in the list, hidden, so they have to be
        // skipped here.
        if (row->getDisplayMode() == Dimension::NotShown)
            continue;
        const Dimension &dimension = row->dimension();
        // The first arg() fills %1 and %2 together; each later call fills the lowest number left,
        // so the order of the calls matters.
        rows << QStringLiteral("%1%2:%3..%4:%5")
                    .arg(dimension.isDistributed() ? QStringLiteral("d") : QString(),
                         dimension.getName())
                    .arg(dimension.getMinimum())
                    .arg(dimension.getMaximum())
                    .arg(row->getDisplayMode());
    }
    return rows.join(QLatin1Char(' '));
}

// Finds hidden rows too, and returns null if no row has the name.
DimensionWidget *rowNamed(ArrayExpressionEditor &editor, const QString &name)
{
    for (DimensionWidget *row : editor.getDimensionWidgets()) {
        if (row->dimension().getName() == name)
            return row;
    }
    return nullptr;
}

// Builds a valid definition by hand, for tests that call fillBounds() directly without going
// through the back end.
ArrayDefinition definitionOf(ArrayDefinition::ArrayType type,
                             const QList<ArrayDefinition::Dimension> &dimensions)
{
    ArrayDefinition definition;
    definition.setValid(true);
    definition.setArrayType(type);
    definition.setBaseType(QStringLiteral("int"));
    // The count comes before the loop, which writes each dimension in place through dimension(i).
    definition.setDimensionCount(unsigned(dimensions.size()));
    for (int i = 0; i < dimensions.size(); ++i)
        definition.dimension(i) = dimensions.at(i);
    return definition;
}

} // namespace

// Undoes the global state a test may leave behind. After an EditorSession the groups are destroyed
// a second time here; tests without one rely on this call. Fortran is the language the next test
// starts with until it sets its own.
void TestArrayExpressionEditor::cleanup()
{
    VProcessGroup::destroy();
    VProcess::updateArrayChar(LanguageFortran);
}

void TestArrayExpressionEditor::typingTheBracketFillsFromTheDefinition_data()
{
    QTest::addColumn<int>("processes");
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("example");

    // C bounds start at 0, so the extents 10 and 20 end at 9 and 19. The first subscript goes to
    // the rows and the second to the columns.
    QTest::newRow("C array") << 2 << int(LanguageC) << "a"
                             << "int [10][20]"
                             << "a[$i][$j]"
                             << "i:0..9:0 j:0..19:1"
                             << "$i, $j"
                             << "1, 2";
    // A plain Fortran extent starts at 1, while 0:5 brings its own lower bound.
    QTest::newRow("Fortran array") << 2 << int(LanguageFortran) << "b"
                                   << "integer (10,0:5)"
                                   << "b($i, $j)"
                                   << "i:1..10:0 j:0..5:1"
                                   << "$i, $j"
                                   << "1, 2";
    // A pointer says nothing of its length, so it gets one subscript with the range 0..0, and 0 is
    // the one index the example can use.
    QTest::newRow("C pointer") << 2 << int(LanguageC) << "p"
                               << "int *"
                               << "p[$i]"
                               << "i:0..0:0"
                               << "$i"
                               << "0";
    // The open codimension takes the eight processes as 1..8. There is no subscript to write, so
    // the typed bracket goes away again.
    QTest::newRow("coarray") << 8 << int(LanguageFortran) << "c"
                             << "integer [*]"
                             << "c"
                             << "dp:1..8:0"
                             << "$p"
                             << "1";
    // With a codimension present the process row takes the rows axis and the subscript moves to
    // the columns, although it comes first in the list.
    QTest::newRow("Fortran array with a codimension") << 8 << int(LanguageFortran) << "e"
                                                      << "real (3) [*]"
                                                      << "e($i)"
                                                      << "i:1..3:1 dp:1..8:0"
                                                      << "$i, $p"
                                                      << "1, 2";
    // The first codimension is fixed at 2, which leaves 8 / 2 = 4 for the open one. The subscript
    // is back on the columns, and both process rows share the rows axis.
    QTest::newRow("two codimensions share the processes") << 8 << int(LanguageFortran) << "f"
                                                          << "integer(kind=4) (1:10)[2,*]"
                                                          << "f($i)"
                                                          << "i:1..10:1 dp:1..2:0 dq:1..4:0"
                                                          << "$i, $p, $q"
                                                          << "1, 2, 3";
}

// The whole path of a lookup: the typed bracket sends one request, the answer arrives through the
// event loop, and the actor fills text, rows and example from it before the checks run.
void TestArrayExpressionEditor::typingTheBracketFillsFromTheDefinition()
{
    QFETCH(int, processes);
    QFETCH(int, language);
    QFETCH(QString, name);
    QFETCH(QString, type);
    QFETCH(QString, text);
    QFETCH(QString, rows);
    QFETCH(QString, format);
    QFETCH(QString, example);

    EditorSession session(processes, LanguageTag(language));
    // Scripted before any key is typed, since the request goes out with the bracket.
    session.fixture.backend.setAnswer(getArrayDefinition,
                                      ScriptedBackend::arrayDefinitionAnswer({{name, type}}));
    ArrayExpressionEditor editor;
    QSignalSpy examples(&editor, &ArrayExpressionEditor::dimensionExampleAvailable);
    QSignalSpy bounds(editor.getActor(), &ArrayExpressionEditorActor::boundsChanged);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    QTest::keyClicks(expressionField(editor),
                     name + (language == LanguageC ? QStringLiteral("[") : QStringLiteral("(")));

    // boundsChanged marks the end of a lookup, and the text and rows are complete by then.
    QTRY_COMPARE(bounds.count(), 1);
    const QList<ScriptedBackend::Sent> asked
        = session.fixture.backend.sentNamed(getArrayDefinition);
    // Typing the name itself asks nothing; the bracket alone does.
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked[0].parameters.value(QStringLiteral("var")).toString(), name);
    QCOMPARE(editor.getExpression(), text);
    QCOMPARE(rowsOf(editor), rows);
    QVERIFY(editor.isShowingDimensions());
    QVERIFY(editor.isEnabled());
    QVERIFY(!examples.isEmpty());
    // The example may be announced several times while the rows are being filled, so only the last
    // one counts.
    QCOMPARE(examples.last().at(0).toString(), format);
    QCOMPARE(examples.last().at(1).toString(), example);
    // The filled text starts no lookup of its own, nor a rebuild.
    QVERIFY(!editor.getActor()->isDimensionTimerActive());
    // Leaves the event loop time to send a delayed second request, which the count below would
    // show.
    QTest::qWait(50);
    QCOMPARE(session.fixture.backend.sentNamed(getArrayDefinition).size(), 1);

    const ArrayExpression expression = editor.getArrayExpression();
    QCOMPARE(expression.getExpression(), text);
    // Fortran stores arrays by column, so the language also fixes the storage order in the
    // resulting expression.
    QCOMPARE(expression.isColumnMajor(), language == LanguageFortran);
}

void TestArrayExpressionEditor::noArrayLeavesTheTypedText_data()
{
    QTest::addColumn<bool>("answered");
    QTest::newRow("not an array") << true;
    QTest::newRow("no answer in five seconds") << false;
}

void TestArrayExpressionEditor::noArrayLeavesTheTypedText()
{
    QFETCH(bool, answered);
    // Without a scripted answer the request stays open until the editor's own time limit ends it.
    EditorSession session(2, LanguageC);
    if (answered)
        session.fixture.backend.setAnswer(getArrayDefinition,
                                          ScriptedBackend::arrayDefinitionAnswer({}));
    ArrayExpressionEditor editor;
    QSignalSpy bounds(editor.getActor(), &ArrayExpressionEditorActor::boundsChanged);
    QSignalSpy busy(&editor, &ArrayExpressionEditor::busyChanged);
    QTest::keyClicks(expressionField(editor), QStringLiteral("x["));
    // The request is sent during the key press, and the editor is locked from then on until the
    // lookup ends.
    QCOMPARE(session.fixture.backend.sentNamed(getArrayDefinition).size(), 1);
    QVERIFY(!editor.isEnabled());
    QVERIFY(!busy.isEmpty() && busy.last().at(0).toBool());

    // The wait has to be longer than the five seconds the editor allows for an answer. The default
    // limit of QTRY_COMPARE is five seconds too and could run out first.
    QTRY_COMPARE_WITH_TIMEOUT(bounds.count(), 1, 8000);
    // A lookup without a result ends with the same signal but keeps what the user typed and makes
    // no rows.
    QCOMPARE(editor.getExpression(), QStringLiteral("x["));
    QVERIFY(!editor.isShowingDimensions());
    QCOMPARE(rowsOf(editor), QString());
    QVERIFY(editor.isEnabled());
    QVERIFY(!busy.last().at(0).toBool());
    // The actor may still be finishing when the signal arrives, so this is polled and not checked
    // at once.
    QTRY_VERIFY(!editor.getActor()->isBusy());
}

// An exception in place of a definition must not leave the editor locked. The answer carries the
// identifier and the nodes of the request, so that it is matched to the open lookup.
void TestArrayExpressionEditor::anotherAnswerLeavesTheEditorUsable()
{
    EditorSession session(2, LanguageC);
    session.fixture.backend.setAnswer(getArrayDefinition, [](const ScriptedBackend::Sent &sent) {
        return QStringList {ScriptedBackend::exceptionText(sent.uid, sent.nodes, 1,
                                                           QStringLiteral("No symbol \"x\""))};
    });
    ArrayExpressionEditor editor;
    QSignalSpy busy(&editor, &ArrayExpressionEditor::busyChanged);
    QTest::keyClicks(expressionField(editor), QStringLiteral("x["));
    QVERIFY(!editor.isEnabled());
    // Polled because the answer comes in through the event loop, whereas the lock above is there
    // right after typing.
    QTRY_VERIFY(editor.isEnabled());
    QVERIFY(!busy.last().at(0).toBool());
    QCOMPARE(editor.getExpression(), QStringLiteral("x["));
    QVERIFY(!editor.getActor()->isBusy());
}

void TestArrayExpressionEditor::noCurrentProcessAsksNothing()
{
    // A bare fixture on purpose: with no process group there is no current process. The bracket is
    // then plain text, and the editor must not wait for an answer that nobody was asked for.
    SessionFixture fixture(2);
    VProcess::updateArrayChar(LanguageC);
    ArrayExpressionEditor editor;
    QTest::keyClicks(expressionField(editor), QStringLiteral("a["));
    QCOMPARE(fixture.backend.sentNamed(getArrayDefinition).size(), 0);
    QCOMPARE(editor.getExpression(), QStringLiteral("a["));
    QVERIFY(editor.isEnabled());
    QVERIFY(!editor.getActor()->isBusy());
}

// A lookup belongs to the first bracket after a name. Here the text already holds a subscript, so
// a further one just restarts the timer, and the rows appear when it fires.
void TestArrayExpressionEditor::aSecondBracketOnlyRestartsTheTimer()
{
    EditorSession session(2, LanguageC);
    session.fixture.backend.setAnswer(getArrayDefinition,
                                      ScriptedBackend::arrayDefinitionAnswer({}));
    ArrayExpressionEditor editor;
    editor.setExpression(QStringLiteral("a[$i]"));
    QTest::keyClicks(expressionField(editor), QStringLiteral("[$j]"));
    QVERIFY(editor.getActor()->isDimensionTimerActive());
    // Nothing has been built yet: neither setting the text nor typing makes rows at once.
    QCOMPARE(rowsOf(editor), QString());
    QTRY_COMPARE(rowsOf(editor), QStringLiteral("i:0..0:0 j:0..0:1"));
    QCOMPARE(session.fixture.backend.sentNamed(getArrayDefinition).size(), 0);
}

// Distributed rows are added by count, not by a definition. They number the processes from 0 in
// both languages, unlike the codimensions of a looked-up coarray, which start at 1.
void TestArrayExpressionEditor::distributedRowsTakeTheProcesses_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("distributed");
    QTest::addColumn<QString>("rows");

    // The first distributed row takes all eight processes, which leaves a single index for the
    // second.
    QTest::newRow("two without subscripts") << int(LanguageC) << "a" << 2 << "dp:0..7:0 dq:0..0:1";
    QTest::newRow("C puts them first") << int(LanguageC) << "a[$i]" << 1 << "dp:0..7:0 i:0..0:1";
    // The place in the list depends on the language, the axis doesn't: the process row keeps the
    // rows axis and the subscript the columns.
    QTest::newRow("Fortran puts them last")
        << int(LanguageFortran) << "a($i)" << 1 << "i:1..1:1 dp:0..7:0";
    // A p already written in the text is the distributed variable itself, so no second process row
    // is added.
    QTest::newRow("a written distributed variable")
        << int(LanguageC) << "a[$p][$i]" << 1 << "dp:0..7:0 i:0..0:1";
}

void TestArrayExpressionEditor::distributedRowsTakeTheProcesses()
{
    QFETCH(int, language);
    QFETCH(QString, text);
    QFETCH(int, distributed);
    QFETCH(QString, rows);

    EditorSession session(8, LanguageTag(language));
    ArrayExpressionEditor editor;
    editor.setExpression(text);
    editor.setDistributedDimensionCount(distributed);
    // Builds the rows from the text at once; the comparison below would otherwise run before the
    // timer.
    const ArrayExpression expression = editor.getArrayExpression();
    QCOMPARE(rowsOf(editor), rows);
    QCOMPARE(expression.getDistributedDimensionCount(), distributed);
    QCOMPARE(editor.getActor()->isDistributedMode(), true);
    QCOMPARE(editor.getActor()->distributedDimensionNames().size(), distributed);
}

// Shortening the text hides a row and keeps it, so that bounds set by the user return with the
// variable. The axis is not kept: j was moved to the rows and comes back on the columns.
void TestArrayExpressionEditor::hiddenRowsComeBackWithTheirBounds()
{
    EditorSession session(2, LanguageC);
    ArrayExpressionEditor editor;
    editor.setExpression(QStringLiteral("a[$i][$j]"));
    QCOMPARE(editor.getArrayExpression().getDimensionCount(), 2);
    DimensionWidget *j = rowNamed(editor, QStringLiteral("j"));
    QVERIFY(j);
    j->setBounds(3, 7);
    j->setDisplayMode(Dimension::Rows);

    editor.setExpression(QStringLiteral("a[$i]"));
    const ArrayExpression shorter = editor.getArrayExpression();
    // The hidden row is left out of the expression as well as out of the display.
    QCOMPARE(shorter.getDimensionCount(), 1);
    QCOMPARE(rowsOf(editor), QStringLiteral("i:0..0:0"));

    editor.setExpression(QStringLiteral("a[$i][$j]"));
    const ArrayExpression again = editor.getArrayExpression();
    QCOMPARE(again.getDimensionCount(), 2);
    // Bounds kept, axes back to their defaults.
    QCOMPARE(rowsOf(editor), QStringLiteral("i:0..0:0 j:3..7:1"));
    // The LL suffix gives the literal the 64-bit type of the bound, since QCOMPARE needs both
    // sides to have the same type.
    QCOMPARE(again.getZmin(1), 3LL);
    QCOMPARE(again.getZmax(1), 7LL);
    QCOMPARE(again.getAxis(1), 1);
}

// Rows belong to variables and not to subscripts, so a[$i][$i] walks the diagonal with a single
// range.
void TestArrayExpressionEditor::aRepeatedVariableHasOneRow()
{
    EditorSession session(2, LanguageC);
    ArrayExpressionEditor editor;
    editor.setExpression(QStringLiteral("a[$i][$i]"));
    const ArrayExpression expression = editor.getArrayExpression();
    QCOMPARE(rowsOf(editor), QStringLiteral("i:0..0:0"));
    QCOMPARE(expression.getReplacees(), QStringList {QStringLiteral("i")});
}

// Extents are upper - lower + 1, so 5..4 gives 0 and 5..1 gives -3. Neither can be used to divide
// the processes among the codimensions.
void TestArrayExpressionEditor::emptyDistributedRangesDivideNothing_data()
{
    QTest::addColumn<int>("lower");
    QTest::addColumn<int>("upper");
    QTest::newRow("empty") << 5 << 4;
    QTest::newRow("reversed") << 5 << 1;
}

void TestArrayExpressionEditor::emptyDistributedRangesDivideNothing()
{
    QFETCH(int, lower);
    QFETCH(int, upper);
    EditorSession session(8, LanguageFortran);
    ArrayExpressionEditor editor;
    QSignalSpy bounds(editor.getActor(), &ArrayExpressionEditorActor::boundsChanged);
    ArrayDefinition::Dimension empty;
    empty.lowerBound = lower;
    empty.upperBound = upper;
    empty.distributed = true;
    ArrayDefinition::Dimension open;
    open.lowerBound = 1;
    // The open end is the bound that the number of processes decides.
    open.upperBound = ArrayDefinition::unbounded;
    open.distributed = true;
    ArrayDefinition::Dimension subscript;
    subscript.lowerBound = 1;
    subscript.upperBound = 4;
    // Calling fillBounds() directly skips the request, so the results can be checked without
    // waiting.
    editor.getActor()->fillBounds(QStringLiteral("c"),
                                  definitionOf(ArrayDefinition::Fortran, {subscript, empty, open}));
    QCOMPARE(bounds.count(), 1);
    QCOMPARE(editor.getExpression(), QStringLiteral("c($i)"));
    QCOMPARE(editor.getDistributedDimensionCount(), 2);
    // The open codimension still takes all eight processes.
    const QString emptyRow = QStringLiteral("dp:%1..%2:0").arg(lower).arg(upper);
    // The empty range is shown as it was given, and the open one gets 8 / 1 = 8 processes.
    QCOMPARE(rowsOf(editor), QStringLiteral("i:1..4:1 %1 dq:1..8:0").arg(emptyRow));
}

// A type the editor doesn't know ends with a warning and the bare name: no subscripts are invented
// and the dimensions stay hidden.
void TestArrayExpressionEditor::anUnknownArrayTypeMakesNoRows()
{
    EditorSession session(2, LanguageC);
    ArrayExpressionEditor editor;
    ArrayDefinition::Dimension dimension;
    dimension.lowerBound = 0;
    dimension.upperBound = 3;
    // A message given as plain text has to match in full, including the number in brackets, and
    // has to be announced before the call.
    QTest::ignoreMessage(QtWarningMsg, "MDArrayActor::fillBounds : unrecognised array type (5)");
    editor.getActor()->fillBounds(QStringLiteral("a"),
                                  definitionOf(ArrayDefinition::ArrayType(5), {dimension}));
    QCOMPARE(editor.getExpression(), QStringLiteral("a"));
    QCOMPARE(rowsOf(editor), QString());
    QVERIFY(!editor.isShowingDimensions());
}

// Staggered arrays let bounds be expressions that are worked out for each process. That applies to
// the subscripts, while the process row keeps its plain numbers.
void TestArrayExpressionEditor::staggeredBoundsGoBackOnEdit()
{
    EditorSession session(4, LanguageC);
    ArrayExpressionEditor editor;
    editor.setExpression(QStringLiteral("a[$i]"));
    editor.setDistributedDimensionCount(1);
    // Called for its effect: rows i and p must exist before the check box can switch them.
    editor.getArrayExpression();
    auto *staggered = editor.findChild<QCheckBox *>(QStringLiteral("useStaggeredArray"));
    QVERIFY(staggered);
    staggered->setChecked(true);
    DimensionWidget *i = rowNamed(editor, QStringLiteral("i"));
    DimensionWidget *p = rowNamed(editor, QStringLiteral("p"));
    QVERIFY(i && p);
    QVERIFY(i->isUsingExpressionBounds());
    QVERIFY(!p->isUsingExpressionBounds());
    i->maximumExpressionEdit()->setText(QStringLiteral("n-1"));
    const ArrayExpression staggeredExpression = editor.getArrayExpression();
    // One entry for i; the distributed p adds none to this list.
    QCOMPARE(staggeredExpression.getZMaxExprsIndep(), QStringList {QStringLiteral("n-1")});

    // The trailing space makes the text differ, which is enough to count as an edit. It ends the
    // staggered mode, and the bounds written as expressions go with it.
    editor.setExpression(QStringLiteral("a[$i] "));
    QVERIFY(!staggered->isChecked());
    QVERIFY(!i->isUsingExpressionBounds());
    QVERIFY(editor.getArrayExpression().getZMaxExprsIndep().isEmpty());
}

// Restoring takes everything from the given expression: text, bounds, axes and the number of
// distributed variables. The p on the columns shows that the usual defaults are not applied.
void TestArrayExpressionEditor::aKnownExpressionIsRestored()
{
    EditorSession session(4, LanguageC);
    ArrayExpressionEditor editor;
    QSignalSpy changed(&editor, &ArrayExpressionEditor::anythingChanged);
    // The names, bounds and axes are parallel lists with the distributed variables first; the
    // count of 1 marks p as distributed, though the text doesn't mention it.
    const ArrayExpression known(QStringLiteral("a[$i][$j]"),
                                {QStringLiteral("p"), QStringLiteral("i"), QStringLiteral("j")}, 1,
                                {0, 2, 5}, {3, 4, 9}, {}, {}, {}, {}, {1, 0, 0}, false);
    editor.setArrayExpression(known);
    QVERIFY(!changed.isEmpty());
    QCOMPARE(editor.getExpression(), QStringLiteral("a[$i][$j]"));
    QCOMPARE(editor.getDistributedDimensionCount(), 1);
    QCOMPARE(rowsOf(editor), QStringLiteral("dp:0..3:1 i:2..4:0 j:5..9:0"));
    QVERIFY(editor.isShowingDimensions());
    // The round trip has to give an equal expression, and none of it may need the back end.
    QCOMPARE(editor.getArrayExpression(), known);
    QCOMPARE(session.fixture.backend.sentNamed(getArrayDefinition).size(), 0);
}

// With false the actor returns the expression it built last, even when the text has moved on; with
// true it builds a new one. Hence 0 dimensions before the first build, and still 1 after the text
// has gained a second subscript.
void TestArrayExpressionEditor::theWorkingExpressionIsRebuiltOnlyOnRequest()
{
    EditorSession session(2, LanguageC);
    ArrayExpressionEditor editor;
    editor.setExpression(QStringLiteral("a[$i]"));
    QCOMPARE(editor.getActor()->getArrayExpression(false).getDimensionCount(), 0);
    QCOMPARE(editor.getActor()->getArrayExpression(true).getDimensionCount(), 1);
    editor.setExpression(QStringLiteral("a[$i][$j]"));
    QCOMPARE(editor.getActor()->getArrayExpression(false).getDimensionCount(), 1);
    QCOMPARE(editor.getActor()->getArrayExpression(true).getDimensionCount(), 2);
}

// The editor can be made without a session. A link goes to the assistant only if it leads to a
// help page; the first one here is dealt with inside the editor.
void TestArrayExpressionEditor::helpLinks()
{
    ArrayExpressionEditor editor;
    QSignalSpy assistant(&editor, &ArrayExpressionEditor::launchAssistant);
    editor.doLaunchAssistant(QStringLiteral("#staggeredArrayHelp"));
    QCOMPARE(assistant.count(), 0);
    editor.doLaunchAssistant(QStringLiteral("#dahelp"));
    QCOMPARE(assistant.count(), 1);
    QCOMPARE(assistant.at(0).at(0).toString(),
             QStringLiteral(
                 "kiv/variables_and_data/multi_dimensional_array_viewer.html#distributed-arrays"));
    QVERIFY(editor.findChild<QLabel *>(QStringLiteral("daHelpLabel")));
    auto *spinBox = editor.findChild<QSpinBox *>(QStringLiteral("daDimsSpinBox"));
    QVERIFY(spinBox);
    // At its lowest value the box shows a word in place of 0.
    QCOMPARE(spinBox->text(), QStringLiteral("None"));
    // Once distributed dimensions are required, None is no longer a possible choice, and the box
    // moves to 1.
    editor.setDistributedDimensionsRequired(true);
    QVERIFY(editor.isDistributedDimensionsRequired());
    QCOMPARE(spinBox->value(), 1);
}

void TestArrayExpressionEditor::tabsRunThroughTheRowsInListOrder()
{
    EditorSession session(4, LanguageC);
    ArrayExpressionEditor editor;
    // Row p is made last but shown first.
    editor.setExpression(QStringLiteral("a[$i][$j]"));
    // Makes i and j first. Widgets join the focus chain as they are created, so p would come last
    // in it if the order were not set again.
    editor.getArrayExpression();
    editor.setDistributedDimensionCount(1);
    editor.getArrayExpression();
    QCOMPARE(rowsOf(editor), QStringLiteral("dp:0..3:0 i:0..0:0 j:0..0:1"));
    QList<QWidget *> expected;
    for (const QString &name : {QStringLiteral("p"), QStringLiteral("i"), QStringLiteral("j")}) {
        DimensionWidget *row = rowNamed(editor, name);
        // Within a row the order is minimum, maximum and axis.
        expected << row->minimumSpinBox() << row->maximumSpinBox() << row->displayComboBox();
    }
    // The controls of the rows as tabbing meets them from the list on; the
    // order is set once, after the rows are in.
    auto tabbed = [&editor, &expected] {
        // Starts at the list and follows the focus chain, which is a ring, until it returns there.
        // Controls outside the rows are passed over, so only the relative order counts.
        QList<QWidget *> met;
        QWidget *list = editor.findChild<QWidget *>(QStringLiteral("listWidget"));
        for (QWidget *next = list->nextInFocusChain(); next && next != list;
             next = next->nextInFocusChain()) {
            if (expected.contains(next) && !met.contains(next))
                met << next;
        }
        return met;
    };
    // Polled, because the tab order is put right through the event loop after the rows have been
    // added.
    QTRY_COMPARE(tabbed(), expected);
}

QTEST_MAIN(TestArrayExpressionEditor)
#include "tst_arrayexpressioneditor.moc"
