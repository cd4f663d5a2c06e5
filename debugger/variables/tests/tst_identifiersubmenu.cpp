/*
 * Exercises the submenu for an identifier against a scripted debugger back end, without ever
 * popping a menu up. Emitting aboutToShow makes the menu build its entries and send a type and a
 * function question for the current process. The event loop then brings in the scripted answers,
 * which reveal hidden lines or switch entries off, and a usable type leads on to an evaluation.
 * Tests that need processes make a Job first, then set modes, types and answers, and open the menu
 * last. Modes and process groups are shared by the whole program, so init() and cleanup() reset
 * them around the tests.
 */
#include "debugger/session/tests/sessionfixture.h"

#include "common/projectfiles/projectfilesindex.h"
#include "debugger/responses/positionresponse.h"
#include "debugger/session/commandnames.h"
#include "debugger/session/morphable.h"
#include "debugger/session/tron.h"
#include "debugger/session/vprocessgroup.h"
#include "debugger/variables/identifiersubmenu.h"

#include <QAction>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// The match is exact, so the text must include the mnemonic ampersand, as in "View &Array". Hidden
// and disabled entries are found as well, and nullptr means that the menu has no such entry.
QAction *actionNamed(const QMenu &menu, const QString &text)
{
    for (QAction *action : menu.actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// The texts of the entries, separators as "-", hidden entries left out.
QStringList shownTexts(const QMenu &menu)
{
    QStringList texts;
    for (const QAction *action : menu.actions()) {
        if (action->isVisible())
            texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    return texts;
}

// A null action counts as not shown, so an entry the menu did not create can be passed straight
// in.
bool shown(const QAction *action)
{
    return action && action->isVisible() && action->isEnabled();
}

// The suffix matters: with a .py path the answer switches the watchpoint entry off, while this C
// path leaves it on.
const QString fileName = QStringLiteral("/src/m.c");

// A session of two processes in one group, the second one current. The
// back end knows no types and no functions unless a test says otherwise.
struct Job
{
    // Only the group is named in the initializer list, but the fixture is declared before it and
    // so is set up first and taken down last.
    Job()
        : all(QStringLiteral("All"), Qt::gray)
    {
        all.addProcesses(ranks("0-1"));
        // Index 1 in "0-1" is rank 1, which is why the tests expect questions to go to ranks("1")
        // and not to the whole group.
        all.setCurrentProcessByIndex(1);
        // The start-up of the session has set the modes its own way.
        Morphable::setInitialModes(false);
        fixture.backend.setTypes({});
        answerFunction(QString(), 0, QString());
    }

    // The answer is put together only when a question arrives, because it has to repeat the uid
    // and nodes of that question. The lambda therefore captures the arguments by value; references
    // would dangle by then. Tests call this again to replace the constructor's "not found", and
    // must do so before the answers are fetched.
    void answerFunction(const QString &file, int line, const QString &function,
                        quint64 address = PositionResponse::UnknownAddress)
    {
        fixture.backend.setAnswer(CMD_FIND_FUNCTION, [=](const ScriptedBackend::Sent &sent) {
            return QStringList {
                ScriptedBackend::functionText(sent.uid, sent.nodes, file, line, function, address)};
        });
    }

    QList<ScriptedBackend::Sent> sent(const QString &name) const
    {
        return fixture.backend.sentNamed(name);
    }

    // Must stay above the group, since members are constructed in the order of their declaration
    // and the group's processes belong to this session of two.
    SessionFixture fixture {2};
    VProcessGroup all;
};

// Opens the menu as the editor's context menu would, and lets the answers
// come in.
void open(IdentifierSubmenu &menu)
{
    // Emitting the signal runs the same slots as a real popup but does not block or need a visible
    // window.
    emit menu.aboutToShow();
    // One pass may not be enough: the answer about the type triggers the evaluation, whose own
    // answer comes in later still. Tests that look at the state before the answers emit
    // aboutToShow themselves instead of calling open().
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
}

} // namespace

// Slots ending in _data supply the rows for the test of the same name. Qt Test calls init() and
// cleanup() around each row, not just once per function.
class tst_IdentifierSubmenu : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void titleIsCut_data();
    void titleIsCut();
    void plainReferences_data();
    void plainReferences();
    void noGroupNoEntries();
    void noProcessSelected();
    void entriesFollowTheModes_data();
    void entriesFollowTheModes();
    void entriesEmitTheIdentifier_data();
    void entriesEmitTheIdentifier();
    void asksTheCurrentProcess();
    void typeAndValue_data();
    void typeAndValue();
    void emptyValueKeepsItsLineHidden();
    void functionAnswer_data();
    void functionAnswer();
    void functionNamesAreShownAsWritten();
    void pythonSourceHasNoWatchpointOnceAnswered();
    void withoutWatchesTheAnswerTouchesNoWatchEntry();
    void processNotReadyAsksNothing();
    void destroyingTheMenuCancelsItsQuestions();
    void earlierAnswersFindTheLatestEntries();
    void answersAfterAnOpeningWithoutProcessAreDropped();
};

void tst_IdentifierSubmenu::init()
{
    // Covers the tests that make no Job; a Job sets the modes once more after its session has
    // started.
    Morphable::setInitialModes(false);
}

void tst_IdentifierSubmenu::cleanup()
{
    // Cancelled questions go from the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Drops the groups so that the next test starts without a current one, which
    // noGroupNoEntries() relies on.
    VProcessGroup::destroy();
}

void tst_IdentifierSubmenu::titleIsCut_data()
{
    QTest::addColumn<QString>("identifier");
    QTest::addColumn<QString>("title");
    // Pins the limit from both sides: 80 characters stay whole, while the 81st is replaced by
    // three dots after the first 80. An ampersand is not doubled in the title, unlike in the texts
    // of the answer lines.
    const QString eighty(80, QLatin1Char('a'));
    QTest::newRow("80 characters") << eighty << eighty;
    QTest::newRow("81 characters") << eighty + QLatin1Char('b') << eighty + QStringLiteral("...");
    QTest::newRow("ampersand as given") << "a&b"
                                        << "a&b";
}

void tst_IdentifierSubmenu::titleIsCut()
{
    QFETCH(QString, identifier);
    IdentifierSubmenu menu(nullptr, identifier, fileName);
    QTEST(menu.title(), "title");
    // Only the title is shortened; questions and signals need the full identifier.
    QCOMPARE(menu.identifier(), identifier);
    // Entries come with the first aboutToShow, not with the constructor.
    QVERIFY(menu.actions().isEmpty());
}

void tst_IdentifierSubmenu::plainReferences_data()
{
    // A plain reference is a path of names joined by ".", "->", "::" or "%", with subscripts that
    // are a single name or number. This decides what may be evaluated merely because a menu opens,
    // so anything that could change the program, such as "i++" or "free(p)", has to give false.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("plain");
    QTest::newRow("name") << "x" << true;
    QTest::newRow("member") << "s.a" << true;
    QTest::newRow("pointer member") << "p->next->value" << true;
    QTest::newRow("scope") << "ns::Klass::count" << true;
    // Parentheses rule this out although it may be a mere array element, because the text alone
    // cannot tell it from a call. The next row shows that "%" itself is accepted.
    QTest::newRow("fortran component") << "grid%cells(1)" << false;
    QTest::newRow("fortran path") << "grid%n" << true;
    QTest::newRow("subscripts") << "a[i][3]->b[0x1F]" << true;
    QTest::newRow("spaces") << " p -> x [ i ] " << true;
    QTest::newRow("underscores and digits") << "_tmp2.v9" << true;
    QTest::newRow("increment") << "i++" << false;
    QTest::newRow("assignment") << "x = 0" << false;
    QTest::newRow("compound assignment") << "x += 1" << false;
    QTest::newRow("call") << "free(p)" << false;
    QTest::newRow("call in a subscript") << "a[f()]" << false;
    // Harmless to evaluate, yet refused: a subscript holds one name or number and no operators, so
    // "a[i]" passes and "a[i+1]" does not.
    QTest::newRow("expression subscript") << "a[i+1]" << false;
    QTest::newRow("comma") << "a, b" << false;
    QTest::newRow("dereference") << "*p" << false;
    QTest::newRow("leading digit") << "9x" << false;
    QTest::newRow("dangling separator") << "s." << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("ampersand") << "a&b" << false;
}

void tst_IdentifierSubmenu::plainReferences()
{
    QFETCH(QString, text);
    QTEST(IdentifierSubmenu::isPlainReference(text), "plain");
}

void tst_IdentifierSubmenu::noGroupNoEntries()
{
    // With no group at all the menu stays empty, whereas a group without processes gives the
    // single disabled entry checked in noProcessSelected().
    IdentifierSubmenu menu(nullptr, QStringLiteral("x"), fileName);
    open(menu);
    QVERIFY(menu.actions().isEmpty());
}

void tst_IdentifierSubmenu::noProcessSelected()
{
    // Making the group is enough for the menu to find it. No setCurrent() is needed here, unlike
    // in a test where a Job already provides the current group.
    VProcessGroup empty(QStringLiteral("Empty"), Qt::gray);
    IdentifierSubmenu menu(nullptr, QStringLiteral("x"), fileName);
    open(menu);
    QCOMPARE(shownTexts(menu), QStringList {"No Process Selected"});
    QVERIFY(!menu.actions().first()->isEnabled());
    // The answer lines are not created in this case, so code using these getters must expect null.
    QVERIFY(!menu.typeEntry());
}

void tst_IdentifierSubmenu::entriesFollowTheModes_data()
{
    QTest::addColumn<bool>("watches");
    QTest::addColumn<bool>("single");
    QTest::addColumn<bool>("group");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<bool>("compareEnabled");
    // The answer lines are hidden at this point and shownTexts() skips them, so the list ends in
    // the two separators.
    const QStringList tail {"Compare Across &Threads", "&Find In Files...", "-", "-"};
    QTest::newRow("group mode") << true << false << true
                                << QStringList {"Add to &Evaluations", "Add &Watchpoint",
                                                "View &Array", "Compare Across &Processes"}
            + tail << true;
    // Outside group mode the process comparison is still listed but disabled. Only single process
    // mode, in the next row, leaves it out altogether.
    QTest::newRow("process mode") << true << false << false
                                  << QStringList {"Add to &Evaluations", "Add &Watchpoint",
                                                  "View &Array", "Compare Across &Processes"}
            + tail << false;
    QTest::newRow("single process")
        << true << true << false
        << QStringList {"Add to &Evaluations", "Add &Watchpoint", "View &Array"} + tail << false;
    QTest::newRow("no watches") << false << false << true
                                << QStringList {"Add to &Evaluations", "View &Array",
                                                "Compare Across &Processes"}
            + tail << true;
}

void tst_IdentifierSubmenu::entriesFollowTheModes()
{
    QFETCH(bool, watches);
    QFETCH(bool, single);
    QFETCH(bool, group);
    QFETCH(QStringList, texts);
    Job job;
    // The modes must be set after the Job is made, as its constructor resets them, and before the
    // menu is opened, as the entries are built from them.
    Morphable::setSingleProcessMode(single);
    Morphable::setGroupMode(group);
    Morphable::setEnableWatches(watches);
    IdentifierSubmenu menu(nullptr, QStringLiteral("x"), fileName);
    open(menu);
    QCOMPARE(shownTexts(menu), texts);
    for (const QAction *action : menu.actions())
        QVERIFY(action->shortcut().isEmpty());
    QCOMPARE(menu.watchEntry() != nullptr, watches);
    // The entry is missing in single process mode, where the row's compareEnabled value is not
    // looked at.
    if (QAction *compare = actionNamed(menu, QStringLiteral("Compare Across &Processes")))
        QTEST(compare->isEnabled(), "compareEnabled");
    // The variable entries, in menu order; "&Find In Files..." is none.
    QStringList variables;
    for (const QAction *action : menu.variableEntries())
        variables << action->text();
    // Cuts off the find entry and the two separators. In group mode 8 texts become 5: evaluations,
    // watchpoint, array and the two comparisons.
    QCOMPARE(variables, texts.mid(0, texts.size() - 3));
    QCOMPARE(menu.viewArrayEntry()->text(), QString("View &Array"));
    // The lines for the answers wait hidden.
    QCOMPARE(menu.typeEntry()->text(), QString("Waiting for type info"));
    QCOMPARE(menu.valueEntry()->text(), QString("Waiting for value info"));
    QCOMPARE(menu.jumpEntry()->text(), QString("View source for \"x\""));
    QCOMPARE(menu.breakpointEntry()->text(), QString("Add breakpoint in \"x\""));
    for (const QAction *line :
         {menu.typeEntry(), menu.valueEntry(), menu.jumpEntry(), menu.breakpointEntry()})
        QVERIFY(!line->isVisible());
    // Each opening builds the entries again.
    open(menu);
    // An equal list shows that the second opening replaced the entries and did not append to them.
    QCOMPARE(shownTexts(menu), texts);
}

void tst_IdentifierSubmenu::entriesEmitTheIdentifier_data()
{
    QTest::addColumn<QString>("text");
    // The signals are kept in their SIGNAL() string form so that a column can hold them. A
    // misspelt name is thus noticed only at run time, when the spy counts nothing.
    QTest::addColumn<QByteArray>("signal");
    QTest::newRow("evaluate") << "Add to &Evaluations"
                              << QByteArray(SIGNAL(addToEvaluate(QString)));
    QTest::newRow("watch") << "Add &Watchpoint" << QByteArray(SIGNAL(addToWatches(QString)));
    QTest::newRow("array") << "View &Array" << QByteArray(SIGNAL(viewInMDA(QString)));
    QTest::newRow("processes") << "Compare Across &Processes"
                               << QByteArray(SIGNAL(sendToCPC(QString)));
    QTest::newRow("threads") << "Compare Across &Threads" << QByteArray(SIGNAL(sendToCTC(QString)));
    QTest::newRow("find") << "&Find In Files..." << QByteArray(SIGNAL(findInFiles(QString)));
}

void tst_IdentifierSubmenu::entriesEmitTheIdentifier()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, signal);
    Job job;
    IdentifierSubmenu menu(nullptr, QStringLiteral("a[i]"), fileName);
    open(menu);
    QSignalSpy spy(&menu, signal.constData());
    QAction *action = actionNamed(menu, text);
    QVERIFY(action);
    action->trigger();
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("a[i]"));
}

void tst_IdentifierSubmenu::asksTheCurrentProcess()
{
    Job job;
    IdentifierSubmenu menu(nullptr, QStringLiteral("count"), fileName);
    open(menu);
    const QList<ScriptedBackend::Sent> types = job.sent(CMD_GET_TYPE);
    // One question of each kind goes out per opening. No evaluation follows here, because the back
    // end knows no type for "count".
    QCOMPARE(types.size(), 1);
    QCOMPARE(types.first().nodes, ranks("1"));
    QCOMPARE(types.first().parameters.value("var"), QVariant("count"));
    const QList<ScriptedBackend::Sent> functions = job.sent(CMD_FIND_FUNCTION);
    QCOMPARE(functions.size(), 1);
    QCOMPARE(functions.first().nodes, ranks("1"));
    QCOMPARE(functions.first().parameters.value("function"), QVariant("count"));
    // Opening again asks again.
    open(menu);
    QCOMPARE(job.sent(CMD_GET_TYPE).size(), 2);
    QCOMPARE(job.sent(CMD_FIND_FUNCTION).size(), 2);
}

void tst_IdentifierSubmenu::typeAndValue_data()
{
    QTest::addColumn<QString>("identifier");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("typeLine"); // empty: hidden
    QTest::addColumn<bool>("evaluated");
    // The value is fetched only if a type came back, it is neither a function nor an array type,
    // and the identifier is a plain reference. The rows break these conditions one at a time; the
    // type line depends on the type alone.
    QTest::newRow("variable") << "count"
                              << "int"
                              << "Type is: int" << true;
    QTest::newRow("member path") << "s.a[i]->b"
                                 << "double"
                                 << "Type is: double" << true;
    QTest::newRow("function type") << "solve"
                                   << "int (int, char **)"
                                   << "Type is: int (int, char **)" << false;
    QTest::newRow("array type") << "grid"
                                << "double [10][10]"
                                << "Type is: double [10][10]" << false;
    // Qt takes a single "&" in an action's text as a mnemonic marker, so it is doubled to be
    // displayed as one.
    QTest::newRow("reference type") << "r"
                                    << "T &"
                                    << "Type is: T &&" << true;
    // The type is harmless to ask for and is shown, but evaluating "i++" would change the variable
    // in the running program just by opening a menu.
    QTest::newRow("increment") << "i++"
                               << "int"
                               << "Type is: int" << false;
    QTest::newRow("assignment") << "x = 0"
                                << "int"
                                << "Type is: int" << false;
    QTest::newRow("call") << "free(p)"
                          << "void"
                          << "Type is: void" << false;
    QTest::newRow("no type") << "count"
                             << ""
                             << "" << false;
}

void tst_IdentifierSubmenu::typeAndValue()
{
    QFETCH(QString, identifier);
    QFETCH(QString, type);
    QFETCH(QString, typeLine);
    QFETCH(bool, evaluated);
    Job job;
    job.fixture.backend.setTypes({{identifier, type}});
    IdentifierSubmenu menu(nullptr, identifier, fileName);
    open(menu);
    // The type is asked for even when the identifier is no plain reference; only the evaluation is
    // held back.
    QCOMPARE(job.sent(CMD_GET_TYPE).size(), 1);
    QCOMPARE(shown(menu.typeEntry()), !typeLine.isEmpty());
    if (!typeLine.isEmpty())
        QCOMPARE(menu.typeEntry()->text(), typeLine);
    const QList<ScriptedBackend::Sent> evaluations = job.sent(CMD_EVALUATE_EXPRESSION);
    QCOMPARE(evaluations.size(), evaluated ? 1 : 0);
    QCOMPARE(shown(menu.valueEntry()), evaluated);
    if (evaluated) {
        QCOMPARE(evaluations.first().nodes, ranks("1"));
        QCOMPARE(evaluations.first().parameters.value("expression"), QVariant(identifier));
        // 42 is the scripted back end's own reply to an evaluation, as this test sets none.
        QCOMPARE(menu.valueEntry()->text(), QString("Value is: 42"));
    }
    // Neither answer makes it a function.
    for (const QAction *entry : menu.variableEntries())
        QCOMPARE(entry->isEnabled(),
                 entry->text() != QLatin1String("Compare Across &Processes")
                     || Morphable::isGroupMode());
}

void tst_IdentifierSubmenu::emptyValueKeepsItsLineHidden()
{
    Job job;
    job.fixture.backend.setTypes({{"count", "int"}});
    job.fixture.backend.setAnswer(CMD_EVALUATE_EXPRESSION, [](const ScriptedBackend::Sent &sent) {
        // The question is answered, but with an empty value. The line must then stay hidden
        // instead of showing "Value is:" with nothing after it.
        return QStringList {ScriptedBackend::valueText(sent.uid, sent.nodes, QString())};
    });
    IdentifierSubmenu menu(nullptr, QStringLiteral("count"), fileName);
    open(menu);
    QCOMPARE(job.sent(CMD_EVALUATE_EXPRESSION).size(), 1);
    QVERIFY(shown(menu.typeEntry()));
    QVERIFY(!menu.valueEntry()->isVisible());
    // The setters ignore empty texts too.
    menu.setValueText(QString());
    QVERIFY(!menu.valueEntry()->isVisible());
    // An ignored empty text does not block the line: the next text that is not empty still reveals
    // it.
    menu.setValueText(QStringLiteral("Value is: 1"));
    QVERIFY(shown(menu.valueEntry()));
}

void tst_IdentifierSubmenu::functionAnswer_data()
{
    // The rows use "@" because the temporary file gets its path only when the test itself runs.
    QTest::addColumn<QString>("answerFile"); // "@": an existing file
    QTest::addColumn<int>("answerLine");
    QTest::addColumn<QString>("answerFunction");
    QTest::addColumn<bool>("withIndex");
    QTest::addColumn<bool>("tagged"); // the index knows the function
    QTest::addColumn<QString>("jumpFile"); // empty: no jump entry; "@": the existing file
    QTest::addColumn<int>("jumpLine");
    QTest::addColumn<QString>("breakpointText"); // empty: no breakpoint entry
    QTest::newRow("found with its source")
        << "@" << 12 << "solve" << true << true << "@" << 12 << "Add breakpoint in \"solve\"";
    QTest::newRow("no line, the index knows it")
        << "" << 0 << "solve" << true << true << "/build/a.c" << 3 << "Add breakpoint in \"Solve\"";
    QTest::newRow("file not here, mapped by the index")
        << "/build/b.c" << 12 << "solve" << true << false << "/s/b.c" << 12
        << "Add breakpoint in \"solve\"";
    QTest::newRow("file not here, the index knows it")
        << "/build/b.c" << 12 << "solve" << true << true << "/build/a.c" << 3
        << "Add breakpoint in \"Solve\"";
    // A name without a place is enough for a breakpoint but not for a jump. The -1 is only a
    // filler, since jumpLine is not read when jumpFile is empty.
    QTest::newRow("no line, no index")
        << "" << 0 << "solve" << false << false << "" << -1 << "Add breakpoint in \"solve\"";
    QTest::newRow("no line, unknown to the index")
        << "" << 0 << "solve" << true << false << "" << -1 << "Add breakpoint in \"solve\"";
    QTest::newRow("not found") << "" << 0 << "" << false << false << "" << -1 << "";
    // A tag alone is enough to treat the identifier as a function, even though the debugger
    // answered with no name.
    QTest::newRow("not found by the debugger, the index knows it")
        << "" << 0 << "" << true << true << "/build/a.c" << 3 << "Add breakpoint in \"Solve\"";
}

void tst_IdentifierSubmenu::functionAnswer()
{
    QFETCH(QString, answerFile);
    QFETCH(int, answerLine);
    QFETCH(QString, answerFunction);
    QFETCH(bool, withIndex);
    QFETCH(bool, tagged);
    QFETCH(QString, jumpFile);
    QFETCH(int, jumpLine);
    QFETCH(QString, breakpointText);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString existing = dir.filePath(QStringLiteral("solve.c"));
    QFile file(existing);
    // The file is left empty, as only its existence counts. The "/build" paths in the rows depend
    // on the opposite, that no such files exist on the machine running the test.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    if (answerFile == QLatin1String("@"))
        answerFile = existing;
    if (jumpFile == QLatin1String("@"))
        jumpFile = existing;

    Job job;
    job.answerFunction(answerFile, answerLine, answerFunction, 0x4005d0);
    ProjectFilesIndex index;
    // The two lists are paired by position, so "/build/a.c" belongs to "/s/a.c". The tag is filed
    // under "/s/a.c", yet the rows expect the jump to go to "/build/a.c".
    index.addLocalFiles({"/build/a.c", "/build/b.c"}, {"/s/a.c", "/s/b.c"});
    IndexEntry entry;
    entry.name = entry.displayText = QStringLiteral("Solve");
    entry.line = 3;
    entry.type = IndexEntry::TypeFunction;
    TagsIndex tags;
    // The key is the identifier as asked for, "solve", while the entry carries "Solve", so the
    // test can tell the looked-up name from the displayed one.
    if (tagged)
        tags["/s/a.c"].insert(QStringLiteral("solve"), entry);
    index.setTagsIndex(tags);

    IdentifierSubmenu menu(nullptr, QStringLiteral("solve"), fileName);
    // The menu is given a pointer to the index, which is declared earlier and therefore outlives
    // it.
    if (withIndex)
        menu.setFileIndex(&index);
    open(menu);
    QCOMPARE(job.sent(CMD_FIND_FUNCTION).size(), 1);

    QCOMPARE(shown(menu.jumpEntry()), !jumpFile.isEmpty());
    QCOMPARE(shown(menu.breakpointEntry()), !breakpointText.isEmpty());
    const bool function = !breakpointText.isEmpty();
    if (function) {
        QCOMPARE(menu.breakpointEntry()->text(), breakpointText);
        // Both lines have to name the same function, so the expected jump text is derived from the
        // breakpoint text.
        QCOMPARE(menu.jumpEntry()->text(),
                 QString(breakpointText).replace("Add breakpoint in", "View source for"));
    }
    // A function takes away what only a variable offers; finding stays.
    for (const QAction *entry : menu.variableEntries())
        QCOMPARE(entry->isEnabled(), !function);
    QVERIFY(actionNamed(menu, QStringLiteral("&Find In Files..."))->isEnabled());

    if (!jumpFile.isEmpty()) {
        // jumpTo is overloaded, so the file and line version has to be picked explicitly.
        QSignalSpy jumps(&menu, qOverload<const QString &, int>(&IdentifierSubmenu::jumpTo));
        menu.jumpEntry()->trigger();
        QCOMPARE(jumps.count(), 1);
        QCOMPARE(jumps.at(0).at(0).toString(), jumpFile);
        QCOMPARE(jumps.at(0).at(1).toInt(), jumpLine);
    }
    if (function) {
        QSignalSpy breaks(&menu, &IdentifierSubmenu::breakAtFunction);
        menu.breakpointEntry()->trigger();
        QCOMPARE(breaks.count(), 1);
        // The signal passes on the place stored in definition(), which may come from the index,
        // and not the identifier the menu was opened for.
        QCOMPARE(breaks.at(0).at(0).toString(), menu.definition().function);
        QCOMPARE(breaks.at(0).at(1).toInt(), menu.definition().line);
        QCOMPARE(breaks.at(0).at(2).toString(), menu.definition().file.toString());
    }
    // The debugger's own place keeps its address.
    if (answerFile == existing)
        QCOMPARE(menu.definition().address, 0x4005d0ull);
}

void tst_IdentifierSubmenu::functionNamesAreShownAsWritten()
{
    Job job;
    job.answerFunction(QString(), 0, QStringLiteral("operator&"));
    IdentifierSubmenu menu(nullptr, QStringLiteral("operator&"), fileName);
    // open() would already bring in the answer, and the texts are to be checked both before and
    // after it.
    emit menu.aboutToShow();
    QCOMPARE(menu.jumpEntry()->text(), QString("View source for \"operator&&\""));
    QCOMPARE(menu.breakpointEntry()->text(), QString("Add breakpoint in \"operator&&\""));
    QTRY_VERIFY(shown(menu.breakpointEntry()));
    QCOMPARE(menu.breakpointEntry()->text(), QString("Add breakpoint in \"operator&&\""));
    QSignalSpy breaks(&menu, &IdentifierSubmenu::breakAtFunction);
    menu.breakpointEntry()->trigger();
    // Doubling the ampersand is for display only; the receiver of the signal needs the real name.
    QCOMPARE(breaks.at(0).at(0).toString(), QString("operator&"));
}

void tst_IdentifierSubmenu::pythonSourceHasNoWatchpointOnceAnswered()
{
    Job job;
    // Holding the answers back makes the state between question and answer visible. The C menu has
    // the same identifier and answers, so a difference can only come from the file name.
    job.fixture.backend.setHoldAnswers(true);
    IdentifierSubmenu python(nullptr, QStringLiteral("x"), QStringLiteral("/src/m.py"));
    IdentifierSubmenu c(nullptr, QStringLiteral("x"), fileName);
    open(python);
    open(c);
    // Until the debugger has answered the watch entry stays on.
    QVERIFY(python.watchEntry()->isEnabled());
    job.fixture.backend.release();
    QTRY_VERIFY(!python.watchEntry()->isEnabled());
    QVERIFY(c.watchEntry()->isEnabled());
    QVERIFY(python.viewArrayEntry()->isEnabled());
}

void tst_IdentifierSubmenu::withoutWatchesTheAnswerTouchesNoWatchEntry()
{
    Job job;
    Morphable::setEnableWatches(false);
    // A function and a Python file would each switch the watch entry off, but with watches
    // disabled there is none. Handling the answer must cope with that null entry and still show
    // the breakpoint line.
    job.answerFunction(QString(), 0, QStringLiteral("solve"));
    IdentifierSubmenu menu(nullptr, QStringLiteral("solve"), QStringLiteral("/src/m.py"));
    open(menu);
    QVERIFY(shown(menu.breakpointEntry()));
    QVERIFY(!menu.watchEntry());
    QVERIFY(!actionNamed(menu, QStringLiteral("Add &Watchpoint")));
}

void tst_IdentifierSubmenu::processNotReadyAsksNothing()
{
    Job job;
    // Rank 1 is the Job's current process, so it is the one that has to be busy for the menu to
    // keep quiet.
    VProcess::setRunning(ranks("1"), true);
    IdentifierSubmenu menu(nullptr, QStringLiteral("count"), fileName);
    open(menu);
    QVERIFY(job.fixture.backend.sent().isEmpty());
    // A variable menu without the lines for the answers.
    QVERIFY(!menu.typeEntry()->isVisible());
    QVERIFY(!menu.valueEntry()->isVisible());
    QVERIFY(!menu.jumpEntry()->isVisible());
    for (const QAction *entry : menu.variableEntries())
        QVERIFY(entry->isEnabled());
    VProcess::setRunning(ranks("1"), false);
}

void tst_IdentifierSubmenu::destroyingTheMenuCancelsItsQuestions()
{
    Job job;
    job.fixture.backend.setHoldAnswers(true);
    // Counted relative to the start, since the registry is shared and the session may have actions
    // of its own in it.
    const int before = Tron<Action>::theInstance().objects().size();
    // Held by pointer so that the menu can be destroyed in the middle of the test, with its
    // questions still unanswered.
    auto menu = std::make_unique<IdentifierSubmenu>(nullptr, QStringLiteral("count"), fileName);
    emit menu->aboutToShow();
    // The two new actions are the type and the function question; the held answers keep them
    // alive.
    QCOMPARE(Tron<Action>::theInstance().objects().size(), before + 2);
    QList<int> uids;
    for (const ScriptedBackend::Sent &sent : job.fixture.backend.sent())
        uids << sent.uid;
    QCOMPARE(uids.size(), 2);
    job.fixture.backend.clearSent();
    menu.reset();
    QList<int> cancelled;
    for (const ScriptedBackend::Sent &sent : job.sent(CMD_CANCEL))
        cancelled << sent.parameters.value("uid").toInt();
    // Sorted because the order of cancelling does not matter, only that exactly the uids asked are
    // cancelled.
    std::sort(cancelled.begin(), cancelled.end());
    std::sort(uids.begin(), uids.end());
    QCOMPARE(cancelled, uids);
    // The cancelled questions are gone, not kept until the session ends.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(Tron<Action>::theInstance().objects().size(), before);
    // Late answers find nobody waiting.
    job.fixture.backend.release();
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    QVERIFY(!job.fixture.session->hasBusy());
}

void tst_IdentifierSubmenu::earlierAnswersFindTheLatestEntries()
{
    Job job;
    job.fixture.backend.setTypes({{"count", "int"}});
    job.fixture.backend.setHoldAnswers(true);
    IdentifierSubmenu menu(nullptr, QStringLiteral("count"), fileName);
    emit menu.aboutToShow();
    // The second opening rebuilds the entries while the first one's questions are still pending.
    // Their answers must reach the new entries, as those of the first opening are gone.
    emit menu.aboutToShow();
    job.fixture.backend.release();
    QTRY_VERIFY(shown(menu.valueEntry()));
    QCOMPARE(menu.typeEntry()->text(), QString("Type is: int"));
    QVERIFY(menu.actions().contains(menu.typeEntry()));
    // Two type answers arrive, one for each opening, but they fill the same line and do not add a
    // second one.
    QCOMPARE(shownTexts(menu).count(QStringLiteral("Type is: int")), 1);
}

void tst_IdentifierSubmenu::answersAfterAnOpeningWithoutProcessAreDropped()
{
    Job job;
    job.fixture.backend.setTypes({{"count", "int"}});
    job.answerFunction(QString(), 0, QStringLiteral("count"));
    job.fixture.backend.setHoldAnswers(true);
    IdentifierSubmenu menu(nullptr, QStringLiteral("count"), fileName);
    emit menu.aboutToShow();
    VProcessGroup empty(QStringLiteral("Empty"), Qt::gray);
    // The second opening now finds a group without processes, so the lines the pending answers
    // were meant for no longer exist.
    VProcessGroup::setCurrent(&empty);
    emit menu.aboutToShow();
    job.fixture.backend.release();
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    QCOMPARE(shownTexts(menu), QStringList {"No Process Selected"});
    // The answer is dropped only as far as the entries go; the function it reports is still
    // recorded.
    QCOMPARE(menu.definition().function, QString("count"));
    // The empty group is declared after the Job and so destroyed before it; it must not be the
    // current one by then.
    VProcessGroup::setCurrent(&job.all);
}

// Provides main() with the application object that menus need. The moc file has to be included
// below because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(tst_IdentifierSubmenu)
#include "tst_identifiersubmenu.moc"
