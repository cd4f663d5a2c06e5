/*
 * Exercises a tree of Fortran modules with their procedures and variables, from the parsing of
 * single entry strings up to whole exchanges with a scripted back end. In the full path the pane
 * asks a process for its modules, the list comes back through receivers into setModules(),
 * expanding a module asks for its contents, and the values of its variables are then evaluated and
 * spread over the rows. Each list and each module's contents carry a generation number, which a
 * rescan raises so that older answers are dropped. Process groups and display modes are shared by
 * the whole program, so cleanup() resets them after every test. Answers arrive through the event
 * loop, so checks on them wait, and the back end can hold them back to place an event in between.
 */
#include "debugger/session/tests/sessionfixture.h"

#include "common/protocol/vnoderecords.h"
#include "debugger/session/commandnames.h"
#include "debugger/session/vprocessgroup.h"
#include "debugger/values/variablesresponse.h"
#include "debugger/variables/fortranmoduleitems.h"
#include "debugger/variables/fortranmodulespane.h"

#include "debugger/session/morphable.h"

#include <QLabel>
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QPixmapCache>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// Each child's column 0 text, and column 1 after "=" when it has one.
QStringList childTexts(const QTreeWidgetItem *item)
{
    QStringList texts;
    // A null item gives an empty list, since the loop then never starts.
    for (int i = 0; item && i < item->childCount(); ++i) {
        const QTreeWidgetItem *child = item->child(i);
        texts << (child->text(1).isEmpty() ? child->text(0)
                                           : child->text(0) + QLatin1Char('=') + child->text(1));
    }
    return texts;
}

// Gives null when there is no such row or when the row found is not a module, so tests can also
// use it to wait until a module has appeared.
FortranModule *moduleNamed(const FortranModulesPane &pane, const QString &name)
{
    return dynamic_cast<FortranModule *>(findTreeChild(pane.tree(), name));
}

// Runs the callback on the next popup menu once it is up, then closes it.
void onNextMenu(QObject *context, std::function<void(QMenu *)> callback)
{
    // Opening the context menu does not return until the menu is closed, so the callback has to be
    // armed beforehand. The timer looks for an open popup every 10 ms from within the menu's own
    // event loop.
    auto *timer = new QTimer(context);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, context, [timer, callback]() {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        // Stopped before the callback runs, so that a callback which lets events through is not
        // entered a second time. The timer is inside its own signal here, hence deleteLater() and
        // not delete.
        timer->stop();
        timer->deleteLater();
        callback(menu);
        // Closing the menu is what lets the call that opened it return, so it happens whether or
        // not the callback found its entry.
        menu->close();
    });
    timer->start();
}

// Triggers the entry of the next popup menu with this text, then closes it.
void chooseFromNextMenu(QObject *context, const QString &text)
{
    // The text is captured by value, because the callback runs after this function has returned.
    onNextMenu(context, [text](QMenu *menu) {
        for (QAction *action : menu->actions()) {
            // A disabled or missing entry triggers nothing. The menu still closes, so a test sees
            // that as a signal that did not come and not as a hang.
            if (action->text() == text && action->isEnabled())
                action->trigger();
        }
    });
}

// The entries of the next popup menu, each "text" or "text (disabled)".
void readNextMenu(QObject *context, QStringList *entries)
{
    // The list is written while the menu is open, so it has to outlive the call that shows the
    // menu and is complete once that call returns.
    onNextMenu(context, [entries](QMenu *menu) {
        for (const QAction *action : menu->actions())
            entries->append(action->isEnabled() ? action->text()
                                                : action->text() + QLatin1String(" (disabled)"));
    });
}

// A variables answer: one entry per name, valued by the table (names not in
// it: "?").
VariablesResponse valuesNamed(const QStringList &names, const QHash<QString, QString> &values = {})
{
    VariablesResponse answer;
    // Entries keep the order of the names, which matters because the pane places values in the
    // order they are answered.
    for (const QString &name : names)
        answer.addVariable(name, nullptr, values.value(name, QStringLiteral("?")), "int",
                           QString(), LanguageFortran);
    return answer;
}

// "evaluate expression list" answered with the table's value of each asked
// expression, in the asked order.
ScriptedBackend::Answer valuesOf(const QHash<QString, QString> &values)
{
    // The table is copied into the answer, which is kept by the back end and used again for each
    // later request until another one is set.
    return [values](const ScriptedBackend::Sent &sent) {
        VariablesResponse response
            = valuesNamed(sent.parameters.value("expressions").toStringList(), values);
        // The id and the nodes are taken from the request, so that the answer is matched to the
        // command it belongs to.
        response.setCommandUid(sent.uid);
        response.setNodeIds(sent.nodes);
        return QStringList {response.toString()};
    };
}

// The pane hands its answers straight back to itself, as the window does
// once a session has started.
void receiveDirectly(FortranModulesPane &pane)
{
    // Both receivers refer to the pane itself, so it must not move while they are set.
    pane.setReceivers(
        [&pane](const QStringList &modules, unsigned int generation) {
            pane.setModules(modules, generation);
        },
        [&pane](const QString &module, const QStringList &procedures,
                const QStringList &variables, unsigned int generation) {
            pane.addModuleEntries(module, procedures, variables, generation);
        });
}

// A session of two ranks with the group of both current at rank 0.
struct ModulesSession
{
    // Members are set up in the order they are declared, so the fixture, declared first, has
    // already created the two ranks when the group picks them up here.
    ModulesSession()
        : all(new VProcessGroup(QStringLiteral("All"), Qt::gray))
    {
        all->addProcesses(ranks("0-1"));
        all->setCurrentProcessByIndex(0);
    }
    // The body runs before the members are destroyed, so the groups are gone before the fixture
    // and its processes.
    ~ModulesSession() { VProcessGroup::destroy(); }
    SessionFixture fixture {2};
    VProcessGroup *all;
};

} // namespace

class tst_FortranModulesPane : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void procedureEntries_data();
    void procedureEntries();
    void variableEntries_data();
    void variableEntries();
    void modulesOfTheCurrentGenerationOnly();
    void entriesShownUnderTheirModule();
    void clickedProcedureOpensItsFile();
    void contextMenuHandsAVariableOn();
    void valuesGoToTheirVariables();
    void modulesAskedOfTheProcess();
    void rootCarriesTheModuleIcon();
    void distribution_data();
    void distribution();
    void shownValuesArePainted();
    void contextMenuEntries_data();
    void contextMenuEntries();
    void collapsedModulesLeaveTheUpdates();
    void rescanDropsOlderAnswers();
    void listWithoutModuleSupportIsIgnored();
    void snapshotOfAModule();
    void snapshotWithoutAFollowingEvaluation();
    void snapshotWaitIsBounded();
    void snapshotOfATreeClearedMeanwhile();
    void paneGoesWithRequestsOnTheirWay();
};

// Also runs after a test that failed half way, so a mode or group left behind cannot change the
// next one. The groups may have been destroyed already by the session, so destroy() gets called
// more than once.
void tst_FortranModulesPane::cleanup()
{
    Morphable::setSingleProcessMode(false);
    Morphable::setGroupMode(false);
    VProcessGroup::destroy();
}

void tst_FortranModulesPane::procedureEntries_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("module");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("line");
    QTest::newRow("plain") << "subroutine solve;/src/m.f90;12;"
                           << "mod" << true << "subroutine ()"
                           << "solve"
                           << "/src/m.f90" << 12;
    // The prefix is dropped when it names the module asked for, compared without regard to case:
    // "mod1::" goes although the module is given as "MOD1".
    QTest::newRow("module prefix, any case") << "subroutine mod1::solve;/src/mod1.f90;42;"
                                             << "MOD1" << true << "subroutine ()"
                                             << "solve"
                                             << "/src/mod1.f90" << 42;
    // The scope differs from the module asked for, so it stays part of the name. Dropping it would
    // make the procedure look like one of mod's own.
    QTest::newRow("other scope kept") << "function other::norm;/a.f90;1;"
                                      << "mod" << true << "function ()"
                                      << "other::norm"
                                      << "/a.f90" << 1;
    // Blanks and "::" have a meaning in the first field alone. In the path they are ordinary
    // characters and must come through unchanged.
    QTest::newRow("path with blanks and ::") << "function f;/my src/a::b.f90;3;"
                                             << "mod" << true << "function ()"
                                             << "f"
                                             << "/my src/a::b.f90" << 3;
    QTest::newRow("no line") << "subroutine solve;/src/m.f90;;"
                             << "mod" << false << ""
                             << ""
                             << "" << 0;
    // The closing semicolon is required. Without it the entry counts as cut off and is refused,
    // although all three fields can be read.
    QTest::newRow("no trailing ;") << "subroutine mod1::solve;/src/mod1.f90;42"
                                   << "MOD1" << false << ""
                                   << ""
                                   << "" << 0;
    // The line number is read as decimal, so "0x2a" is refused instead of being taken as 42.
    QTest::newRow("line not decimal") << "subroutine solve;/src/m.f90;0x2a;"
                                      << "mod" << false << ""
                                      << ""
                                      << "" << 0;
    // 99999999999 is beyond the largest 32-bit int, 2147483647. The entry is refused instead of
    // jumping to a wrapped line number.
    QTest::newRow("line too big") << "subroutine s;/m.f90;99999999999;"
                                  << "mod" << false << ""
                                  << ""
                                  << "" << 0;
    // Without a blank there is no telling the type from the name. A procedure entry is refused
    // then, whereas a variable entry in the same form is accepted with an empty type.
    QTest::newRow("no type word") << "solve;/m.f90;1;"
                                  << "mod" << false << ""
                                  << ""
                                  << "" << 0;
    QTest::newRow("empty") << ""
                           << "mod" << false << ""
                           << ""
                           << "" << 0;
}

void tst_FortranModulesPane::procedureEntries()
{
    QFETCH(QString, entry);
    QFETCH(QString, module);
    QFETCH(bool, ok);
    QString type, name, path;
    int line = 0;
    QCOMPARE(FortranModuleProcedure::convertProcString(entry, module, type, name, path, line), ok);
    // For a refused entry just the return value is promised, so the output strings and the line
    // are not looked at.
    if (!ok)
        return;
    QTEST(type, "type");
    QTEST(name, "name");
    QTEST(path, "path");
    QTEST(line, "line");
}

// A variable entry reads "type name(bounds);second;rest". The bounds move to the type, and
// evalName is the full "module::name" that is later sent for evaluation, while name is what the
// row shows.
void tst_FortranModulesPane::variableEntries_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("module");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("evalName");
    QTest::addColumn<QString>("second");
    // The blank splits off "integer", the bracket cuts "mod1::arr(1:10)" into "mod1::arr" and
    // "(1:10)", and the bounds are joined to the type as "integer(1:10)". The shown name then
    // loses its "mod1::".
    QTest::newRow("bounds join the type") << "integer mod1::arr(1:10);a;b"
                                          << "mod1" << true << "integer(1:10)"
                                          << "arr"
                                          << "mod1::arr"
                                          << "a";
    // The entry has no scope, so the module asked for is put in front: "count" in module m is
    // evaluated as "m::count".
    QTest::newRow("bare name") << "integer count;x;"
                               << "m" << true << "integer"
                               << "count"
                               << "m::count"
                               << "x";
    // Brackets before the blank belong to the type and stay where they are. The name is cut at the
    // first bracket that follows it.
    QTest::newRow("type words with brackets")
        << "real(kind=8) grid(1:10,1:5);;"
        << "mod" << true << "real(kind=8)(1:10,1:5)"
        << "grid"
        << "mod::grid"
        << "";
    // The shown name loses its prefix whatever the case, but evalName keeps the entry's own
    // spelling, "Mod::flag", and not that of the module asked for.
    QTest::newRow("module prefix, any case") << "logical Mod::flag;;"
                                             << "mod" << true << "logical"
                                             << "flag"
                                             << "Mod::flag"
                                             << "";
    // A variable from another scope keeps that scope in both names. It must not get a second
    // prefix, as in "m::other::n".
    QTest::newRow("other scope") << "integer other::n;;"
                                 << "m" << true << "integer"
                                 << "other::n"
                                 << "other::n"
                                 << "";
    // With no blank the whole first field is the name and the type is empty. The entry is still
    // good, since a value can be asked for by name alone.
    QTest::newRow("no blank") << "n;;"
                              << "mod" << true << ""
                              << "n"
                              << "mod::n"
                              << "";
    // A closing bracket ends the name just as an opening one does: "n)x" gives the name "n", and
    // ")x" is joined to the type.
    QTest::newRow("closing bracket first") << "integer n)x;;"
                                           << "mod" << true << "integer)x"
                                           << "n"
                                           << "mod::n"
                                           << "";
    // One semicolon is too few: the entry is refused even though its type, name and bounds could
    // be read.
    QTest::newRow("two fields") << "integer mod1::arr(1:10);a"
                                << "mod1" << false << ""
                                << ""
                                << ""
                                << "";
    QTest::newRow("empty") << ""
                           << "mod1" << false << ""
                           << ""
                           << ""
                           << "";
}

void tst_FortranModulesPane::variableEntries()
{
    QFETCH(QString, entry);
    QFETCH(QString, module);
    QFETCH(bool, ok);
    QString type, name, evalName, second, value;
    QCOMPARE(FortranModuleVariable::convertVarString(entry, module, type, name, evalName, second,
                                                     value),
             ok);
    if (!ok)
        return;
    QTEST(type, "type");
    QTEST(name, "name");
    QTEST(evalName, "evalName");
    QTEST(second, "second");
    // An entry never brings a value, so the row starts out as "unknown" until an evaluation fills
    // it.
    QCOMPARE(value, QString("unknown"));
}

void tst_FortranModulesPane::modulesOfTheCurrentGenerationOnly()
{
    FortranModulesPane pane(nullptr, nullptr);
    QVERIFY(pane.isHidden());
    QCOMPARE(pane.windowTitle(), QString("Fortran Modules"));
    // The generation starts at 0, so a list tagged 0 is accepted. The names are given out of order
    // on purpose: the rows come out sorted.
    pane.setModules({"zeta", "alpha"}, 0);
    QCOMPARE(pane.tree()->topLevelItemCount(), 1);
    QCOMPARE(pane.tree()->topLevelItem(0)->text(0), QString("Fortran Modules"));
    QCOMPARE(childTexts(pane.tree()->topLevelItem(0)), (QStringList {"alpha", "zeta"}));
    QCOMPARE(pane.typeText(), QString("Type: none selected"));
    // Modules start collapsed, so showing a long list does not ask for the contents of every
    // module in it.
    QVERIFY(!moduleNamed(pane, "alpha")->isExpanded());

    // A rescan empties the tree; the list asked before it is dropped.
    pane.rescanModules();
    // No process exists here, so no new list can be fetched, but the generation must still move
    // from 0 to 1 and the tree must still be emptied.
    QCOMPARE(pane.getCurrentGeneration(), 1u);
    QCOMPARE(pane.tree()->topLevelItemCount(), 0);
    // Tagged 0 while the pane is at 1, so the list is ignored without even a root row being made.
    pane.setModules({"old"}, 0);
    QCOMPARE(pane.tree()->topLevelItemCount(), 0);
    pane.setModules({"new"}, 1);
    QCOMPARE(childTexts(pane.tree()->topLevelItem(0)), (QStringList {"new"}));
    // Each accepted list replaces the tree.
    pane.setModules({}, 1);
    // An accepted list without modules still has its root row. That tells "no modules found" from
    // the tree after a rescan or clear(), which has no rows at all.
    QCOMPARE(pane.tree()->topLevelItemCount(), 1);
    QCOMPARE(childTexts(pane.tree()->topLevelItem(0)), QStringList());
    pane.clear();
    QCOMPARE(pane.tree()->topLevelItemCount(), 0);
}

// Each entry that cannot be parsed is skipped by itself, so "garbage" and "bad" cost their own row
// and no other. The rest is sorted by shown name, without the module prefix.
void tst_FortranModulesPane::entriesShownUnderTheirModule()
{
    FortranModulesPane pane(nullptr, nullptr);
    pane.setModules({"m", "n"}, 0);
    const QStringList procedures {"subroutine zap;/m.f90;9;", "garbage",
                                  "function m::add;/m.f90;3;"};
    const QStringList variables {"integer total;;", "bad", "real m::w(3);;"};
    // Generation 1 is not the pane's 0, so these contents must not reach m, although the module
    // itself exists.
    pane.addModuleEntries("m", procedures, variables, 1);
    FortranModule *m = moduleNamed(pane, "m");
    QCOMPARE(m->getProcedures()->childCount(), 0);
    // The generation fits but there is no such module, so the contents are dropped and no module
    // is created for them.
    pane.addModuleEntries("nothing", procedures, variables, 0);
    pane.addModuleEntries("m", procedures, variables, 0);
    QCOMPARE(childTexts(m), (QStringList {"Procedures", "Variables"}));
    QCOMPARE(childTexts(m->getProcedures()), (QStringList {"add", "zap"}));
    QCOMPARE(childTexts(m->getVariables()), (QStringList {"total=unknown", "w=unknown"}));
    QStringList names;
    // These are the names sent for evaluation, each with its module in front and without bounds:
    // "real m::w(3)" is asked for as "m::w".
    m->retrieveModuleVariables(names);
    QCOMPARE(names, (QStringList {"m::total", "m::w"}));
    QCOMPARE(childTexts(moduleNamed(pane, "n")->getVariables()), QStringList());
}

void tst_FortranModulesPane::clickedProcedureOpensItsFile()
{
    FortranModulesPane pane(nullptr, nullptr);
    pane.setModules({"m"}, 0);
    pane.addModuleEntries("m", {"subroutine go;/src/m.f90;42;"}, {"integer n;;"}, 0);
    FortranModule *m = moduleNamed(pane, "m");
    QSignalSpy files(&pane, &FortranModulesPane::moduleFileClicked);
    QSignalSpy lines(&pane, &FortranModulesPane::moduleJumpToLine);
    // The slot is called directly, so the test needs neither a shown window nor a mouse position.
    pane.itemClicked(m->getProcedures()->child(0), 0);
    QCOMPARE(files.count(), 1);
    QCOMPARE(files.at(0).at(0).toString(), QString("/src/m.f90"));
    QCOMPARE(lines.at(0).at(0).toInt(), 42);
    QCOMPARE(pane.typeText(), QString("Type: subroutine ()"));
    pane.itemClicked(m->getVariables()->child(0), 0);
    QCOMPARE(pane.typeText(), QString("Type: integer"));
    // Still 1 after the click on a variable: it changes the type shown below the tree but opens no
    // file.
    QCOMPARE(files.count(), 1);
    pane.itemClicked(m, 0);
    QCOMPARE(pane.typeText(), QString("Type: none selected"));
    // A type is code, shown as written and never read as markup.
    for (QLabel *label : pane.findChildren<QLabel *>()) {
        // The label is found by the text it shows, which is the same string that typeText()
        // returns.
        if (label->text() == pane.typeText())
            QCOMPARE(int(label->textFormat()), int(Qt::PlainText));
    }
}

void tst_FortranModulesPane::contextMenuHandsAVariableOn()
{
    FortranModulesPane pane(nullptr, nullptr);
    pane.resize(400, 300);
    pane.show();
    // The menu positions below come from the rows' rectangles, and these are dependable once the
    // window is up and laid out.
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    pane.setModules({"m"}, 0);
    pane.addModuleEntries("m", {}, {"integer n;;"}, 0);
    FortranModule *m = moduleNamed(pane, "m");
    // A row below a collapsed module has no rectangle, so the point taken from it would not hit
    // the variable.
    m->setExpanded(true);
    QTreeWidgetItem *variable = m->getVariables()->child(0);
    const QPoint at = pane.tree()->visualItemRect(variable).center();
    QSignalSpy evaluate(&pane, &FortranModulesPane::addToEvaluate);
    QSignalSpy threads(&pane, &FortranModulesPane::viewInCTC);
    // Armed before the menu is opened, since displayContextMenu() returns after the menu has been
    // closed again.
    chooseFromNextMenu(this, "Add to Evaluations");
    pane.tree()->displayContextMenu(at);
    QCOMPARE(evaluate.count(), 1);
    // The signal carries the full name, which can be evaluated from any scope, and not the shown
    // "n".
    QCOMPARE(evaluate.at(0).at(0).toString(), QString("m::n"));
    chooseFromNextMenu(this, "Compare Across &Threads");
    pane.tree()->displayContextMenu(at);
    QCOMPARE(threads.count(), 1);
    // The module row is no variable: its entries do nothing.
    chooseFromNextMenu(this, "Add to Evaluations");
    pane.tree()->displayContextMenu(pane.tree()->visualItemRect(m).center());
    // Still the single signal from the variable's row, so choosing the entry on the module row
    // added none.
    QCOMPARE(evaluate.count(), 1);
}

// One answer may hold the variables of several modules. Its names are in the order of the tree,
// modules first and then their variables, which lets the pane place all of them in one pass.
void tst_FortranModulesPane::valuesGoToTheirVariables()
{
    FortranModulesPane pane(nullptr, nullptr);
    pane.setModules({"a", "b"}, 0);
    pane.addModuleEntries("a", {}, {"integer x;;", "integer y;;"}, 0);
    pane.addModuleEntries("b", {}, {"integer z;;"}, 0);
    VariablesResponse answer;
    answer.addVariable(QStringLiteral("a::x"), nullptr, QStringLiteral("1"), "int", QString(),
                       LanguageFortran);
    answer.addVariable(QStringLiteral("a::y"), nullptr, QStringLiteral("2"), "int", QString(),
                       LanguageFortran);
    answer.addVariable(QStringLiteral("b::z"), nullptr, QStringLiteral("3"), "int", QString(),
                       LanguageFortran);
    VNodeVariables *record = answer.toStruct();
    QSignalSpy updated(&pane, &FortranModulesPane::updatedFortranModules);
    pane.setValue(record);
    // The record is released before the rows are read, so the pane has to have taken its own
    // copies of the values by now.
    v_free_variables(record);
    // One signal for the whole answer and not one for each variable or module.
    QCOMPARE(updated.count(), 1);
    QCOMPARE(childTexts(moduleNamed(pane, "a")->getVariables()), (QStringList {"x=1", "y=2"}));
    QCOMPARE(childTexts(moduleNamed(pane, "b")->getVariables()), (QStringList {"z=3"}));
}

void tst_FortranModulesPane::modulesAskedOfTheProcess()
{
    // Builds its own session and group, with rank 0 current, and then asks rank 1. That shows the
    // request goes to the process handed in and not to the current one.
    SessionFixture fixture(2);
    VProcessGroup all(QStringLiteral("All"), Qt::gray);
    all.addProcesses(ranks("0-1"));
    all.setCurrentProcessByIndex(0);
    fixture.backend.setFortranModules({"m"});
    fixture.backend.setFortranModuleInfo("m", {}, {"integer n;;"});
    fixture.backend.setAnswer(CMD_EVALUATE_EXPRESSION_LIST, valuesOf({{"m::n", "17"}}));

    FortranModulesPane pane(nullptr, nullptr);
    QStringList received;
    // These receivers note each list before passing it on, so that the test can wait for the
    // answer itself and not just for its effect on the tree.
    pane.setReceivers(
        [&](const QStringList &modules, unsigned int generation) {
            received << modules.join(',');
            pane.setModules(modules, generation);
        },
        [&](const QString &module, const QStringList &procedures, const QStringList &variables,
            unsigned int generation) {
            pane.addModuleEntries(module, procedures, variables, generation);
        });
    pane.getModules(VProcess::getVProcessByRank(1));
    QTRY_COMPARE(received, QStringList {"m"});
    QCOMPARE(fixture.backend.sentNamed(CMD_GET_MODULES).first().nodes, ranks("1"));

    FortranModule *m = moduleNamed(pane, "m");
    // Expanding starts a chain of two requests: first the module's contents, then the values of
    // the variables they name. The value 17 appears after both have been answered.
    m->setExpanded(true);
    QTRY_COMPARE(childTexts(m->getVariables()), QStringList {"n=17"});
    QCOMPARE(fixture.backend.sentNamed(CMD_GET_MODULE_INFO).size(), 1);
    QCOMPARE(fixture.backend.sentNamed(CMD_GET_MODULE_INFO).first().parameters.value("module"),
             QVariant("m"));
    // The module asks once; a changed value comes with the next watch.
    m->setExpanded(false);
    m->setExpanded(true);
    // The back end now has a new value, but the pane learns of it by asking again, which
    // updateValueWatcher() does for expanded modules.
    fixture.backend.setAnswer(CMD_EVALUATE_EXPRESSION_LIST, valuesOf({{"m::n", "18"}}));
    pane.updateValueWatcher();
    QTRY_COMPARE(childTexts(m->getVariables()), QStringList {"n=18"});
    // Collapsing, expanding and updating asked for values at most: the contents were fetched once
    // and are kept with the module.
    QCOMPARE(fixture.backend.sentNamed(CMD_GET_MODULE_INFO).size(), 1);
    // With the last value shown, no request of the pane may be left open.
    QVERIFY(!pane.isBusy(true));
}

void tst_FortranModulesPane::rootCarriesTheModuleIcon()
{
    FortranModulesPane pane(nullptr, nullptr);
    QPixmap cached;
    // Creating the pane is enough to draw the icon and store it under this key in the cache, which
    // is shared by the whole program.
    QVERIFY(QPixmapCache::find(QStringLiteral("fortranmodulespane::mod_icon"), &cached));
    QCOMPARE(cached.size(), QSize(16, 16));
    pane.setModules({"m"}, 0);
    const auto icon = pane.tree()->topLevelItem(0)->data(0, Qt::DecorationRole).value<QPixmap>();
    QCOMPARE(icon.size(), QSize(16, 16));
    // Compared as images, since QPixmap has no comparison of contents.
    QCOMPARE(icon.toImage(), cached.toImage());
    QVERIFY(pane.tree()->topLevelItem(0)->isExpanded());

    // A rebuilt tree draws the picture again when the cache lost it.
    QPixmapCache::clear();
    // Rebuilding the tree must not rely on the picture being cached, because QPixmapCache may drop
    // entries at any time.
    pane.setModules({"n"}, 0);
    const auto again = pane.tree()->topLevelItem(0)->data(0, Qt::DecorationRole).value<QPixmap>();
    QCOMPARE(again.toImage(), cached.toImage());
    // The redrawn picture has gone back into the cache, so later trees can use it again.
    QVERIFY(QPixmapCache::find(QStringLiteral("fortranmodulespane::mod_icon"), &cached));
}

// Values are placed in one forward pass over the sorted modules and their variables. A name that
// is not exactly "module::variable" is skipped, while a well-formed name that finds no row ends
// the pass, leaving the remaining values unplaced.
void tst_FortranModulesPane::distribution_data()
{
    // Modules mod1 (variables a, b and é) and mod2 (c); each answer's value
    // is its position.
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QStringList>("mod1");
    QTest::addColumn<QStringList>("mod2");
    QTest::addColumn<QString>("unit"); // after every value
    QTest::newRow("all placed") << QStringList {"mod1::a", "mod1::b", "mod2::c"}
                                << QStringList {"a=0", "b=1", "é=unknown"} << QStringList {"c=2"}
                                << QString();
    QTest::newRow("one module only") << QStringList {"mod2::c"}
                                     << QStringList {"a=unknown", "b=unknown", "é=unknown"}
                                     << QStringList {"c=0"} << QString();
    // The skipped names still count as positions: "mod1::a" is at 1, "mod1::b" at 3 and "mod2::c"
    // at 5, which are the values expected in the rows.
    QTest::newRow("names without two parts skipped")
        << QStringList {"x", "mod1::a", "a::b::c", "mod1::b", "", "mod2::c"}
        << QStringList {"a=1", "b=3", "é=unknown"} << QStringList {"c=5"} << QString();
    // "mod1::zz" has the right form but no row, so the pass ends there: a has its 0, while b and c
    // stay unknown although their values are in the answer.
    QTest::newRow("unknown variable stops the rest")
        << QStringList {"mod1::a", "mod1::zz", "mod1::b", "mod2::c"}
        << QStringList {"a=0", "b=unknown", "é=unknown"} << QStringList {"c=unknown"} << QString();
    // mod1 sorts before mod2, so once c has been placed the pass is already beyond mod1 and does
    // not go back for a.
    QTest::newRow("earlier module after a later one")
        << QStringList {"mod2::c", "mod1::a"}
        << QStringList {"a=unknown", "b=unknown", "é=unknown"}
        << QStringList {"c=0"} << QString();
    // "MOD1::a" is not the stored "mod1::a", so a gets nothing, and because the name has two parts
    // the pass ends before it reaches c.
    QTest::newRow("module part any case, name exact")
        << QStringList {"MOD1::a", "mod2::c"}
        << QStringList {"a=unknown", "b=unknown", "é=unknown"}
        << QStringList {"c=unknown"} << QString();
    QTest::newRow("unknown module") << QStringList {"other::q", "mod2::c"}
                                    << QStringList {"a=unknown", "b=unknown", "é=unknown"}
                                    << QStringList {"c=unknown"} << QString();
    // Both the name and the "°" after each value lie outside ASCII, so a loss anywhere on the way
    // through the record would show up here.
    QTest::newRow("name beyond ASCII") << QStringList {"mod1::é", "mod2::c"}
                                       << QStringList {"a=unknown", "b=unknown", "é=0°"}
                                       << QStringList {"c=1°"} << "°";
    // "É" and "é" are different names: the comparison does not fold case, outside ASCII either.
    QTest::newRow("name beyond ASCII, other case")
        << QStringList {"MOD1::É", "mod2::c"}
        << QStringList {"a=unknown", "b=unknown", "é=unknown"} << QStringList {"c=unknown"}
        << QString();
    QTest::newRow("module beyond ASCII") << QStringList {"mød::x", "mod2::c"}
                                         << QStringList {"a=unknown", "b=unknown", "é=unknown"}
                                         << QStringList {"c=unknown"} << QString();
    // An empty answer changes no row, but the test below still expects the signal that an update
    // took place.
    QTest::newRow("none") << QStringList() << QStringList {"a=unknown", "b=unknown", "é=unknown"}
                          << QStringList {"c=unknown"} << QString();
}

void tst_FortranModulesPane::distribution()
{
    QFETCH(QStringList, answers);
    FortranModulesPane pane(nullptr, nullptr);
    // Given in reverse, so that the expected results depend on the tree's own order and not on the
    // order of this list.
    pane.setModules({"mod2", "mod1"}, 0);
    pane.addModuleEntries("mod1", {}, {"integer a;;", "integer b;;", "integer é;;"}, 0);
    pane.addModuleEntries("mod2", {}, {"integer c;;"}, 0);
    QHash<QString, QString> values;
    QFETCH(QString, unit);
    // Each name gets its position as value, followed by the unit, so a value placed in the wrong
    // row can be told from a missing one.
    for (int i = 0; i < answers.size(); ++i)
        values.insert(answers.at(i), QString::number(i) + unit);
    VariablesResponse answer = valuesNamed(answers, values);
    VNodeVariables *record = answer.toStruct();
    QSignalSpy updated(&pane, &FortranModulesPane::updatedFortranModules);
    pane.setValue(record);
    v_free_variables(record);
    // Exactly one signal in every case, also when the pass ended early or nothing was placed.
    QCOMPARE(updated.count(), 1);
    QTEST(childTexts(moduleNamed(pane, "mod1")->getVariables()), "mod1");
    QTEST(childTexts(moduleNamed(pane, "mod2")->getVariables()), "mod2");
}

namespace {

// Counts the paint events of a widget.
class PaintCounter : public QObject
{
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // False lets the event go on to the widget. Returning true would swallow the paint and
        // leave the tree blank.
        return false;
    }
};

} // namespace

// A new text in an item is not enough if the view is never told to redraw, so this checks the
// painting as well as the stored values.
void tst_FortranModulesPane::shownValuesArePainted()
{
    FortranModulesPane pane(nullptr, nullptr);
    pane.resize(400, 300);
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    pane.setModules({"m"}, 0);
    pane.addModuleEntries("m", {}, {"integer n;;", "real r;;"}, 0);
    moduleNamed(pane, "m")->setExpanded(true);
    // Lets the paints caused by showing and expanding happen before the counter is installed, so
    // that they are not counted as the new values'.
    QCoreApplication::processEvents();
    PaintCounter counter;
    // A scrolling view paints on its viewport, so a filter on the tree itself would not see these
    // events.
    pane.tree()->viewport()->installEventFilter(&counter);
    VariablesResponse answer = valuesNamed({"m::n", "m::r"}, {{"m::n", "12"}, {"m::r", "1.5"}});
    VNodeVariables *record = answer.toStruct();
    pane.setValue(record);
    v_free_variables(record);
    QTRY_VERIFY(counter.paints > 0);
    QCOMPARE(childTexts(moduleNamed(pane, "m")->getVariables()), (QStringList {"n=12", "r=1.5"}));
    // The view's model reads the new value: root, m, "Variables", n.
    const QAbstractItemModel *model = pane.tree()->model();
    const QModelIndex variables = model->index(1, 0, model->index(0, 0, model->index(0, 0)));
    // Read through the model, as the view does, and not from the item: column 1 holds the value.
    QCOMPARE(model->index(0, 1, variables).data().toString(), QString("12"));
}

// The four entries about a variable need a row under the mouse, while a rescan needs the process
// to be stopped and no row. Comparing processes makes sense for a group, so outside group mode it
// is disabled, and with a single process it is left out altogether.
void tst_FortranModulesPane::contextMenuEntries_data()
{
    QTest::addColumn<bool>("singleProcess");
    QTest::addColumn<bool>("groupMode");
    QTest::addColumn<bool>("onVariable");
    QTest::addColumn<bool>("running");
    QTest::addColumn<QStringList>("entries");
    QTest::newRow("group mode, on a variable")
        << false << true << true << false
        << QStringList {"Add to Evaluations", "View &Array", "Compare Across &Processes",
                        "Compare Across &Threads", "Re-scan Fortran Modules"};
    QTest::newRow("process mode")
        << false << false << true << false
        << QStringList {"Add to Evaluations", "View &Array",
                        "Compare Across &Processes (disabled)", "Compare Across &Threads",
                        "Re-scan Fortran Modules"};
    QTest::newRow("single process") << true << false << true << false
                                    << QStringList {"Add to Evaluations", "View &Array",
                                                    "Compare Across &Threads",
                                                    "Re-scan Fortran Modules"};
    // Clicking below the last row disables the variable entries but keeps them in the menu, and a
    // rescan is still offered.
    QTest::newRow("empty space")
        << false << true << false << false
        << QStringList {"Add to Evaluations (disabled)", "View &Array (disabled)",
                        "Compare Across &Processes (disabled)",
                        "Compare Across &Threads (disabled)", "Re-scan Fortran Modules"};
    // A running process cannot be asked for its modules, so the rescan is disabled, while the
    // entries for the variable stay enabled.
    QTest::newRow("process running")
        << false << true << true << true
        << QStringList {"Add to Evaluations", "View &Array", "Compare Across &Processes",
                        "Compare Across &Threads", "Re-scan Fortran Modules (disabled)"};
}

void tst_FortranModulesPane::contextMenuEntries()
{
    QFETCH(bool, singleProcess);
    QFETCH(bool, groupMode);
    QFETCH(bool, onVariable);
    QFETCH(bool, running);
    ModulesSession session;
    // Set before the pane is made, so that the modes hold from the start. They are global and
    // cleanup() turns them off again.
    Morphable::setSingleProcessMode(singleProcess);
    Morphable::setGroupMode(groupMode);
    // Rank 0 is the session's current process, and its state decides whether a rescan is offered.
    VProcess::getVProcessByRank(0)->setRunning(running);
    FortranModulesPane pane(nullptr, nullptr);
    pane.resize(400, 300);
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    pane.setModules({"m"}, 0);
    pane.addModuleEntries("m", {}, {"integer n;;"}, 0);
    moduleNamed(pane, "m")->setExpanded(true);
    QTreeWidgetItem *variable = moduleNamed(pane, "m")->getVariables()->child(0);
    // Without a variable the point is 5 pixels from the left and bottom edges of the viewport,
    // below the few rows there are.
    const QPoint at = onVariable ? pane.tree()->visualItemRect(variable).center()
                                 : QPoint(5, pane.tree()->viewport()->height() - 5);
    // Makes sure the point really is empty. If a row reached down that far, the case would test
    // something else without notice.
    QVERIFY(onVariable || !pane.tree()->itemAt(at));
    QStringList entries;
    readNextMenu(this, &entries);
    pane.tree()->displayContextMenu(at);
    QTEST(entries, "entries");
}

void tst_FortranModulesPane::collapsedModulesLeaveTheUpdates()
{
    ModulesSession session;
    ScriptedBackend &backend = session.fixture.backend;
    FortranModulesPane pane(nullptr, nullptr);
    pane.setModules({"a", "b", "c"}, 0);
    pane.addModuleEntries("a", {}, {"integer x;;", "integer y;;"}, 0);
    pane.addModuleEntries("b", {}, {"integer z;;"}, 0);
    pane.addModuleEntries("c", {}, {"integer w;;"}, 0);
    moduleNamed(pane, "a")->setExpanded(true);
    moduleNamed(pane, "b")->setExpanded(true);
    // An empty table answers each name with "?", which can be told from the initial "unknown": "?"
    // means asked, "unknown" never asked.
    backend.setAnswer(CMD_EVALUATE_EXPRESSION_LIST, valuesOf({}));
    // Expanding the modules may have sent requests of its own, and these must not be counted
    // below.
    backend.clearSent();
    pane.updateValueWatcher();
    // All expanded modules share one request, with the names in tree order. This is also the order
    // in which the answer can be placed.
    QCOMPARE(backend.sentNamed(CMD_EVALUATE_EXPRESSION_LIST).size(), 1);
    QCOMPARE(backend.lastSent().parameters.value("expressions").toStringList(),
             (QStringList {"a::x", "a::y", "b::z"}));
    QTRY_COMPARE(childTexts(moduleNamed(pane, "b")->getVariables()), QStringList {"z=?"});
    // Needs no waiting: a and b are in the same answer, and b's row comes after those of a.
    QCOMPARE(childTexts(moduleNamed(pane, "a")->getVariables()), (QStringList {"x=?", "y=?"}));
    // c has variables but was never expanded, so nothing was asked and its row is as it was.
    QCOMPARE(childTexts(moduleNamed(pane, "c")->getVariables()), QStringList {"w=unknown"});

    // The table also has a new value for a::x. It must not show up, since a is collapsed before
    // the next update.
    backend.setAnswer(CMD_EVALUATE_EXPRESSION_LIST, valuesOf({{"a::x", "8"}, {"b::z", "9"}}));
    moduleNamed(pane, "a")->setExpanded(false);
    pane.updateValueWatcher();
    QCOMPARE(backend.lastSent().parameters.value("expressions").toStringList(),
             QStringList {"b::z"});
    QTRY_COMPARE(childTexts(moduleNamed(pane, "b")->getVariables()), QStringList {"z=9"});
    // A collapsed module keeps its last values, here "?", and is not set back to "unknown".
    QCOMPARE(childTexts(moduleNamed(pane, "a")->getVariables()), (QStringList {"x=?", "y=?"}));

    // Nothing expanded: nothing sent.
    moduleNamed(pane, "b")->setExpanded(false);
    backend.clearSent();
    pane.updateValueWatcher();
    QVERIFY(backend.sentNamed(CMD_EVALUATE_EXPRESSION_LIST).isEmpty());
    // Nor without a current process; a rescan still empties the tree.
    moduleNamed(pane, "b")->setExpanded(true);
    // Takes the current process away while the pane is still in use. The session's destructor
    // calls destroy() once more later.
    VProcessGroup::destroy();
    pane.updateValueWatcher();
    pane.rescanModules();
    // Looks at every command and not just evaluations, so this also shows that the rescan asked
    // for no list.
    QVERIFY(backend.sent().isEmpty());
    QCOMPARE(pane.tree()->topLevelItemCount(), 0);
    QCOMPARE(pane.getCurrentGeneration(), 1u);
}

void tst_FortranModulesPane::rescanDropsOlderAnswers()
{
    ModulesSession session;
    ScriptedBackend &backend = session.fixture.backend;
    backend.setAnswer(CMD_EVALUATE_EXPRESSION_LIST, valuesOf({}));
    backend.setFortranModules({"m", "old"});
    backend.setFortranModuleInfo("m", {"subroutine old;/old.f90;1;"}, {});
    FortranModulesPane pane(nullptr, nullptr);
    receiveDirectly(pane);
    pane.getModules(VProcess::getCurrent());
    QTRY_COMPARE(childTexts(pane.tree()->topLevelItem(0)), (QStringList {"m", "old"}));
    // The list has arrived, so a rescan is offered. It is withdrawn below while a new list is on
    // its way.
    QVERIFY(pane.tree()->isRescanAllowed());

    // Asked before the rescan, answered after it: the contents of the old
    // "m" and the old list go nowhere.
    backend.setHoldAnswers(true);
    // Sends the request for m's contents, which stays unanswered for as long as the back end holds
    // its answers.
    moduleNamed(pane, "m")->setExpanded(true);
    pane.getModules(VProcess::getCurrent());
    backend.setFortranModules({"m", "new"});
    backend.setFortranModuleInfo("m", {"subroutine fresh;/new.f90;2;"}, {});
    pane.rescanModules();
    QCOMPARE(pane.getCurrentGeneration(), 1u);
    // The old tree goes at once and does not wait for the new list, so no row of the older
    // generation can be clicked meanwhile.
    QCOMPARE(pane.tree()->topLevelItemCount(), 0);
    // While the new list is outstanding a second rescan is not allowed.
    QVERIFY(!pane.tree()->isRescanAllowed());
    // The first list, the one asked for just before the rescan, and the rescan's own.
    QCOMPARE(backend.sentNamed(CMD_GET_MODULES).size(), 3);
    backend.release();
    QTRY_COMPARE(childTexts(pane.tree()->topLevelItem(0)), (QStringList {"m", "new"}));
    QVERIFY(pane.tree()->isRescanAllowed());
    // Every held answer is in: nothing more can come.
    QTRY_VERIFY(!pane.isBusy(true));
    // One more round of events, so that anything still queued has had its chance to alter the tree
    // before it is compared again.
    QCoreApplication::processEvents();
    QCOMPARE(childTexts(pane.tree()->topLevelItem(0)), (QStringList {"m", "new"}));
    // The held contents belonged to generation 0. The new m has the same name, so without the
    // check on the generation it would show "old" here.
    QCOMPARE(moduleNamed(pane, "m")->getProcedures()->childCount(), 0);

    // The new "m" asks again and takes its own answer.
    moduleNamed(pane, "m")->setExpanded(true);
    QTRY_COMPARE(childTexts(moduleNamed(pane, "m")->getProcedures()), QStringList {"fresh"});
    // One request for the old m and one for the new: having been asked is remembered by the module
    // object and not by its name.
    QCOMPARE(backend.sentNamed(CMD_GET_MODULE_INFO).size(), 2);
}

void tst_FortranModulesPane::listWithoutModuleSupportIsIgnored()
{
    ModulesSession session;
    ScriptedBackend &backend = session.fixture.backend;
    FortranModulesPane pane(nullptr, nullptr);
    QStringList received;
    pane.setReceivers(
        [&](const QStringList &modules, unsigned int) { received << modules.join(','); },
        nullptr);
    // The second argument is the support level sent with the list. At 0 the list is ignored, while
    // the lists sent with 2 and 1 further down are accepted.
    backend.setFortranModules({"unsupported"}, 0);
    pane.getModules(VProcess::getCurrent());
    backend.setFortranModules({"supported"}, 2);
    pane.getModules(VProcess::getCurrent());
    // The answers come in order: once the second is in, the first was read.
    QTRY_COMPARE(received, QStringList {"supported"});

    // Without a process, or with one not ready, nothing is asked.
    backend.clearSent();
    pane.getModules(nullptr);
    // A running process cannot answer, so the pane has to notice that itself and send nothing.
    VProcess::getVProcessByRank(1)->setRunning(true);
    pane.getModules(VProcess::getVProcessByRank(1));
    QVERIFY(backend.sentNamed(CMD_GET_MODULES).isEmpty());

    // A null host with no receivers accepts no list.
    FortranModulesPane hostless(nullptr, nullptr);
    hostless.getModules(VProcess::getCurrent());
    // The request does go out. What is missing is somebody to take the answer.
    QTRY_COMPARE(backend.sentNamed(CMD_GET_MODULES).size(), 1);
    backend.setFortranModules({"late"}, 1);
    pane.getModules(VProcess::getCurrent());
    // Once "late" has been received, the answer to the earlier request of the other pane has been
    // handled too, so its tree can be checked without a further wait.
    QTRY_COMPARE(received, (QStringList {"supported", "late"}));
    QCOMPARE(hostless.tree()->topLevelItemCount(), 0);
}

void tst_FortranModulesPane::snapshotOfAModule()
{
    ModulesSession session;
    ScriptedBackend &backend = session.fixture.backend;
    backend.setAnswer(CMD_EVALUATE_EXPRESSION_LIST,
                      valuesOf({{"physics::n", "17"}, {"physics::grid", "(1,2)"}}));
    backend.setFortranModules({"physics"});
    backend.setFortranModuleInfo(
        "physics", {"subroutine physics::solve;/src/physics.f90;42;", "function norm;/n.f90;3;"},
        {"integer n;;", "real physics::grid(2);;", "bad"});
    FortranModulesPane pane(nullptr, nullptr);
    receiveDirectly(pane);
    // There is no module of this name yet. The result is a null string, which can be told from the
    // snapshot of an empty module.
    QVERIFY(pane.getFortranModulesSmoketest("physics").isNull());
    pane.getModules(VProcess::getCurrent());
    QTRY_VERIFY(moduleNamed(pane, "physics"));
    // The name has to match exactly, unlike the prefix inside an entry, where case does not
    // matter.
    QVERIFY(pane.getFortranModulesSmoketest("PHYSICS").isNull());

    // The call returns when the snapshot is complete: it expands the module, runs an event loop
    // until the contents and then the values are in, and writes the rows as JSON.
    const QString snapshot = pane.getFortranModulesSmoketest("physics");
    QVERIFY(moduleNamed(pane, "physics")->isExpanded());
    const QJsonObject object = QJsonDocument::fromJson(snapshot.toUtf8()).object();
    // Keyed by the shown names, without module or bounds, and the entry "bad" has left no trace.
    QCOMPARE(object.value("variables").toObject(),
             (QJsonObject {{"grid", "(1,2)"}, {"n", "17"}}));
    // An array keeps its order, so this also checks that the procedures are sorted: norm comes
    // before solve although it was sent second.
    QCOMPARE(object.value("procedures").toArray(), (QJsonArray {"norm", "solve"}));
    // The text is indented, with each entry on a line of its own, so that snapshots can be
    // compared line by line.
    QVERIFY(snapshot.contains("\n    \""));
}

void tst_FortranModulesPane::snapshotWithoutAFollowingEvaluation()
{
    // Timers of this test end with it.
    QObject context;
    ModulesSession session;
    ScriptedBackend &backend = session.fixture.backend;
    backend.setAnswer(CMD_EVALUATE_EXPRESSION_LIST, valuesOf({{"m::n", "1"}}));
    backend.setFortranModules({"m", "procs"});
    backend.setFortranModuleInfo("m", {}, {"integer n;;"});
    backend.setFortranModuleInfo("procs", {"subroutine go;/go.f90;5;"}, {});
    FortranModulesPane pane(nullptr, nullptr);
    receiveDirectly(pane);
    pane.getModules(VProcess::getCurrent());
    QTRY_VERIFY(moduleNamed(pane, "m"));

    // Contents without variables: the wait ends with the contents' answer,
    // well before its bound.
    bool boundPassed = false;
    // Would fire one second before the longest wait ends. It can do so just while an event loop
    // runs, so a set flag means the snapshot nearly used up its time.
    QTimer::singleShot(FortranModulesPane::SnapshotWaitMs - 1000, &context,
                       [&boundPassed]() { boundPassed = true; });
    // "procs" has no variables, so no evaluation follows its contents. Waiting for values here
    // would last until the bound.
    QCOMPARE(QJsonDocument::fromJson(pane.getFortranModulesSmoketest("procs").toUtf8())
                 .object()
                 .value("procedures")
                 .toArray(),
             QJsonArray {"go"});
    QVERIFY(!boundPassed);

    // Contents fetched before: expanding asks nothing, so no event loop runs,
    // even with another request still on its way.
    moduleNamed(pane, "m")->setExpanded(true);
    QTRY_COMPARE(childTexts(moduleNamed(pane, "m")->getVariables()), QStringList {"n=1"});
    moduleNamed(pane, "m")->setExpanded(false);
    backend.setHoldAnswers(true);
    // Leaves an evaluation open that the snapshot has nothing to do with and must not wait for.
    pane.processEvaluateList({"m::n"});
    bool loopRan = false;
    // A zero timer fires as soon as any event loop runs, so an unset flag proves that the next
    // call returned without starting one.
    QTimer::singleShot(0, &context, [&loopRan]() { loopRan = true; });
    const QString snapshot = pane.getFortranModulesSmoketest("m");
    QVERIFY(!loopRan);
    QCOMPARE(QJsonDocument::fromJson(snapshot.toUtf8()).object().value("variables").toObject(),
             (QJsonObject {{"n", "1"}}));
    // Already expanded: the rows as they are.
    QCOMPARE(pane.getFortranModulesSmoketest("m"), snapshot);
    QVERIFY(!loopRan);
    backend.release();
    // Lets the held evaluation finish, so that the pane does not end with a request open; that
    // case has a test of its own.
    QTRY_VERIFY(!pane.isBusy(true));
}

void tst_FortranModulesPane::snapshotWaitIsBounded()
{
    // Timers of this test end with it.
    QObject context;
    ModulesSession session;
    ScriptedBackend &backend = session.fixture.backend;
    FortranModulesPane pane(nullptr, nullptr);
    receiveDirectly(pane);
    // The list is set by hand, so the contents are the one request that is left unanswered.
    pane.setModules({"m"}, 0);
    // The back end never answers the contents.
    backend.setAnswer(CMD_GET_MODULE_INFO, [](const ScriptedBackend::Sent &) {
        return QStringList();
    });
    bool boundPassed = false;
    QTimer::singleShot(FortranModulesPane::SnapshotWaitMs - 1000, &context,
                       [&boundPassed]() { boundPassed = true; });
    const QString snapshot = pane.getFortranModulesSmoketest("m");
    // The timer did fire, so the call kept waiting for at least SnapshotWaitMs minus one second
    // before it gave up.
    QVERIFY(boundPassed);
    // Running out of time does not make the pane ask again.
    QCOMPARE(backend.sentNamed(CMD_GET_MODULE_INFO).size(), 1);
    const QJsonObject object = QJsonDocument::fromJson(snapshot.toUtf8()).object();
    // The module still exists, so a snapshot is returned, but with no variables and no procedures
    // in it.
    QCOMPARE(object.value("variables").toObject(), QJsonObject());
    QCOMPARE(object.value("procedures").toArray(), QJsonArray());
}

void tst_FortranModulesPane::snapshotOfATreeClearedMeanwhile()
{
    // Timers of this test end with it.
    QObject context;
    ModulesSession session;
    ScriptedBackend &backend = session.fixture.backend;
    backend.setFortranModuleInfo("m", {}, {"integer n;;"});
    // With the contents held back, the snapshot is certain to be still waiting when the timer
    // below clears the tree.
    backend.setHoldAnswers(true);
    FortranModulesPane pane(nullptr, nullptr);
    receiveDirectly(pane);
    pane.setModules({"m"}, 0);
    // The session ends while the snapshot waits: the module it waited for is
    // gone, and so is the wait.
    bool boundPassed = false;
    QTimer::singleShot(FortranModulesPane::SnapshotWaitMs - 1000, &context,
                       [&boundPassed]() { boundPassed = true; });
    // Runs from the event loop inside the snapshot call, so the tree is emptied underneath a
    // function that is still active.
    QTimer::singleShot(0, &pane, [&pane]() { pane.clear(); });
    QVERIFY(pane.getFortranModulesSmoketest("m").isNull());
    QVERIFY(!boundPassed);
    // The contents now arrive for a module that no longer exists, and have to be dropped.
    backend.release();
    QTRY_VERIFY(!pane.isBusy(true));

    // A list rebuilt during the wait has a new "m", which is not the one
    // expanded: nothing to show of the old one, no crash either way.
    backend.setHoldAnswers(true);
    pane.setModules({"m"}, 0);
    // The new list has the same generation, so here the number cannot tell the two modules apart.
    // The pane must notice that the object it waited for is gone.
    QTimer::singleShot(0, &pane, [&pane]() { pane.setModules({"m"}, 0); });
    const QString rebuilt = pane.getFortranModulesSmoketest("m");
    QVERIFY(!boundPassed);
    // The new m was never expanded and has no contents, so there are no variables to show.
    QCOMPARE(QJsonDocument::fromJson(rebuilt.toUtf8()).object().value("variables").toObject(),
             QJsonObject());
    backend.release();
}

void tst_FortranModulesPane::paneGoesWithRequestsOnTheirWay()
{
    QObject context;
    ModulesSession session;
    ScriptedBackend &backend = session.fixture.backend;
    backend.setAnswer(CMD_EVALUATE_EXPRESSION_LIST, valuesOf({{"m::n", "1"}}));
    backend.setFortranModuleInfo("m", {}, {"integer n;;"});
    backend.setHoldAnswers(true);
    // Held by pointer, so that it can be destroyed in the middle of one of its own calls.
    auto pane = std::make_unique<FortranModulesPane>(nullptr, nullptr);
    receiveDirectly(*pane);
    pane->setModules({"m", "other"}, 0);
    // Puts an evaluation on its way as well, so that both kinds of request are open when the pane
    // goes.
    pane->processEvaluateList({"m::n"});
    // The pane goes while a snapshot waits for the module's contents: the
    // wait ends with it.
    bool boundPassed = false;
    QTimer::singleShot(FortranModulesPane::SnapshotWaitMs - 1000, &context,
                       [&boundPassed]() { boundPassed = true; });
    // Tied to the context object and not to the pane, because the callback destroys the pane.
    QTimer::singleShot(0, &context, [&pane]() { pane.reset(); });
    // The pane is destroyed while this call is still waiting, so on the way out the function must
    // not touch any of its members. It returns a null string.
    QVERIFY(pane->getFortranModulesSmoketest("m").isNull());
    QVERIFY(!pane);
    QVERIFY(!boundPassed);
    // Confirms that each request had really been sent, so that the answers released below are
    // answers to a pane that has gone.
    QCOMPARE(backend.sentNamed(CMD_GET_MODULE_INFO).size(), 1);
    QCOMPARE(backend.sentNamed(CMD_EVALUATE_EXPRESSION_LIST).size(), 1);
    // The answers find no pane and no action, and are dropped.
    backend.release();
    // Gives the event loop 50 ms to deliver the released answers. There is nothing to compare: the
    // test passes if handling them does not crash.
    QTest::qWait(50);
}

// The test class is declared in this .cpp file, so its generated moc code is included after it.
QTEST_MAIN(tst_FortranModulesPane)
#include "tst_fortranmodulespane.moc"
