#include "debugger/session/tests/sessionfixture.h"

#include "common/protocol/vnoderecords.h"
#include "debugger/responses/moduleinforesponse.h"
#include "debugger/responses/modulesresponse.h"
#include "debugger/session/commandnames.h"
#include "debugger/session/vprocessgroup.h"
#include "debugger/values/variablesresponse.h"
#include "debugger/variables/fortranmoduleitems.h"
#include "debugger/variables/fortranmodulespane.h"

#include <QApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

namespace {

// Each child's column 0 text, and column 1 after "=" when it has one.
QStringList childTexts(const QTreeWidgetItem *item)
{
    QStringList texts;
    for (int i = 0; item && i < item->childCount(); ++i) {
        const QTreeWidgetItem *child = item->child(i);
        texts << (child->text(1).isEmpty() ? child->text(0)
                                           : child->text(0) + QLatin1Char('=') + child->text(1));
    }
    return texts;
}

FortranModule *moduleNamed(const FortranModulesPane &pane, const QString &name)
{
    return dynamic_cast<FortranModule *>(findTreeChild(pane.tree(), name));
}

// Answers the name's command with the response, echoing uid and ranks.
template<typename R>
ScriptedBackend::Answer answerWith(std::function<void(R &)> fill, std::function<R()> make)
{
    return [fill, make](const ScriptedBackend::Sent &sent) {
        R response = make();
        fill(response);
        response.setCommandUid(sent.uid);
        response.setNodeIds(sent.nodes);
        return QStringList {response.toString()};
    };
}

// Triggers the entry of the next popup menu with this text, then closes it.
void chooseFromNextMenu(QObject *context, const QString &text)
{
    auto *timer = new QTimer(context);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, context, [timer, text]() {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        timer->stop();
        timer->deleteLater();
        for (QAction *action : menu->actions()) {
            if (action->text() == text && action->isEnabled())
                action->trigger();
        }
        menu->close();
    });
    timer->start();
}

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
};

void tst_FortranModulesPane::cleanup()
{
    VProcessGroup::destroy();
}

void tst_FortranModulesPane::procedureEntries_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("line");
    QTest::newRow("plain") << "subroutine solve;/src/m.f90;12;" << true << "subroutine ()"
                           << "solve"
                           << "/src/m.f90" << 12;
    QTest::newRow("module prefix, any case")
        << "function MOD::norm;/src/m.f90;7;" << true << "function ()"
        << "norm"
        << "/src/m.f90" << 7;
    QTest::newRow("other scope kept") << "function other::norm;/a.f90;1;" << true << "function ()"
                                      << "other::norm"
                                      << "/a.f90" << 1;
    QTest::newRow("no line") << "subroutine solve;/src/m.f90;;" << false << ""
                             << ""
                             << "" << 0;
    QTest::newRow("no trailing ;") << "subroutine solve;/src/m.f90;3" << false << ""
                                   << ""
                                   << "" << 0;
    QTest::newRow("line too big") << "subroutine s;/m.f90;99999999999;" << false << ""
                                  << ""
                                  << "" << 0;
}

void tst_FortranModulesPane::procedureEntries()
{
    QFETCH(QString, entry);
    QFETCH(bool, ok);
    QString type, name, path;
    int line = 0;
    QCOMPARE(FortranModuleProcedure::convertProcString(entry, "mod", type, name, path, line), ok);
    if (!ok)
        return;
    QTEST(type, "type");
    QTEST(name, "name");
    QTEST(path, "path");
    QTEST(line, "line");
}

void tst_FortranModulesPane::variableEntries_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("evalName");
    QTest::newRow("plain") << "integer count;x;" << true << "integer"
                           << "count"
                           << "mod::count";
    QTest::newRow("bounds join the type")
        << "real(kind=8) grid(1:10,1:5);;" << true << "real(kind=8)(1:10,1:5)"
        << "grid"
        << "mod::grid";
    QTest::newRow("module prefix") << "logical Mod::flag;;" << true << "logical"
                                   << "flag"
                                   << "Mod::flag";
    QTest::newRow("other scope") << "integer other::n;;" << true << "integer"
                                 << "other::n"
                                 << "other::n";
    QTest::newRow("no blank") << "n;;" << true << ""
                              << "n"
                              << "mod::n";
    QTest::newRow("two fields") << "integer n;x" << false << ""
                                << ""
                                << "";
}

void tst_FortranModulesPane::variableEntries()
{
    QFETCH(QString, entry);
    QFETCH(bool, ok);
    QString type, name, evalName, second, value;
    QCOMPARE(
        FortranModuleVariable::convertVarString(entry, "mod", type, name, evalName, second, value),
        ok);
    if (!ok)
        return;
    QTEST(type, "type");
    QTEST(name, "name");
    QTEST(evalName, "evalName");
    QCOMPARE(value, QString("unknown"));
}

void tst_FortranModulesPane::modulesOfTheCurrentGenerationOnly()
{
    FortranModulesPane pane(nullptr, nullptr);
    QVERIFY(pane.isHidden());
    QCOMPARE(pane.windowTitle(), QString("Fortran Modules"));
    pane.setModules({"zeta", "alpha"}, 0);
    QCOMPARE(pane.tree()->topLevelItemCount(), 1);
    QCOMPARE(pane.tree()->topLevelItem(0)->text(0), QString("Fortran Modules"));
    QCOMPARE(childTexts(pane.tree()->topLevelItem(0)), (QStringList {"alpha", "zeta"}));
    QCOMPARE(pane.typeText(), QString("Type: none selected"));
    QVERIFY(!moduleNamed(pane, "alpha")->isExpanded());

    // A rescan empties the tree; the list asked before it is dropped.
    pane.rescanModules();
    QCOMPARE(pane.getCurrentGeneration(), 1u);
    QCOMPARE(pane.tree()->topLevelItemCount(), 0);
    pane.setModules({"old"}, 0);
    QCOMPARE(pane.tree()->topLevelItemCount(), 0);
    pane.setModules({"new"}, 1);
    QCOMPARE(childTexts(pane.tree()->topLevelItem(0)), (QStringList {"new"}));
    // Each accepted list replaces the tree.
    pane.setModules({}, 1);
    QCOMPARE(pane.tree()->topLevelItemCount(), 1);
    QCOMPARE(childTexts(pane.tree()->topLevelItem(0)), QStringList());
    pane.clear();
    QCOMPARE(pane.tree()->topLevelItemCount(), 0);
}

void tst_FortranModulesPane::entriesShownUnderTheirModule()
{
    FortranModulesPane pane(nullptr, nullptr);
    pane.setModules({"m", "n"}, 0);
    const QStringList procedures {"subroutine zap;/m.f90;9;", "garbage",
                                  "function m::add;/m.f90;3;"};
    const QStringList variables {"integer total;;", "bad", "real m::w(3);;"};
    pane.addModuleEntries("m", procedures, variables, 1);
    FortranModule *m = moduleNamed(pane, "m");
    QCOMPARE(m->getProcedures()->childCount(), 0);
    pane.addModuleEntries("nothing", procedures, variables, 0);
    pane.addModuleEntries("m", procedures, variables, 0);
    QCOMPARE(childTexts(m), (QStringList {"Procedures", "Variables"}));
    QCOMPARE(childTexts(m->getProcedures()), (QStringList {"add", "zap"}));
    QCOMPARE(childTexts(m->getVariables()), (QStringList {"total=unknown", "w=unknown"}));
    QStringList names;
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
    pane.itemClicked(m->getProcedures()->child(0), 0);
    QCOMPARE(files.count(), 1);
    QCOMPARE(files.at(0).at(0).toString(), QString("/src/m.f90"));
    QCOMPARE(lines.at(0).at(0).toInt(), 42);
    QCOMPARE(pane.typeText(), QString("Type: subroutine ()"));
    pane.itemClicked(m->getVariables()->child(0), 0);
    QCOMPARE(pane.typeText(), QString("Type: integer"));
    QCOMPARE(files.count(), 1);
    pane.itemClicked(m, 0);
    QCOMPARE(pane.typeText(), QString("Type: none selected"));
}

void tst_FortranModulesPane::contextMenuHandsAVariableOn()
{
    FortranModulesPane pane(nullptr, nullptr);
    pane.resize(400, 300);
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    pane.setModules({"m"}, 0);
    pane.addModuleEntries("m", {}, {"integer n;;"}, 0);
    FortranModule *m = moduleNamed(pane, "m");
    m->setExpanded(true);
    QTreeWidgetItem *variable = m->getVariables()->child(0);
    const QPoint at = pane.tree()->visualItemRect(variable).center();
    QSignalSpy evaluate(&pane, &FortranModulesPane::addToEvaluate);
    QSignalSpy threads(&pane, &FortranModulesPane::viewInCTC);
    chooseFromNextMenu(this, "Add to Evaluations");
    pane.tree()->displayContextMenu(at);
    QCOMPARE(evaluate.count(), 1);
    QCOMPARE(evaluate.at(0).at(0).toString(), QString("m::n"));
    chooseFromNextMenu(this, "Compare Across &Threads");
    pane.tree()->displayContextMenu(at);
    QCOMPARE(threads.count(), 1);
    // The module row is no variable: its entries do nothing.
    chooseFromNextMenu(this, "Add to Evaluations");
    pane.tree()->displayContextMenu(pane.tree()->visualItemRect(m).center());
    QCOMPARE(evaluate.count(), 1);
}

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
    v_free_variables(record);
    QCOMPARE(updated.count(), 1);
    QCOMPARE(childTexts(moduleNamed(pane, "a")->getVariables()), (QStringList {"x=1", "y=2"}));
    QCOMPARE(childTexts(moduleNamed(pane, "b")->getVariables()), (QStringList {"z=3"}));
}

void tst_FortranModulesPane::modulesAskedOfTheProcess()
{
    SessionFixture fixture(2);
    VProcessGroup all(QStringLiteral("All"), Qt::gray);
    all.addProcesses(ranks("0-1"));
    all.setCurrentProcessByIndex(0);
    fixture.backend.setAnswer(
        CMD_GET_MODULES,
        answerWith<ModulesResponse>([](ModulesResponse &r) { r.addModule("m"); },
                                    [] { return ModulesResponse(1); }));
    fixture.backend.setAnswer(
        CMD_GET_MODULE_INFO,
        answerWith<ModuleInfoResponse>([](ModuleInfoResponse &r) { r.addVar("integer n;;"); },
                                       [] { return ModuleInfoResponse(); }));
    fixture.backend.setAnswer(CMD_EVALUATE_EXPRESSION_LIST,
                              answerWith<VariablesResponse>(
                                  [](VariablesResponse &r) {
                                      r.addVariable(QStringLiteral("m::n"), nullptr,
                                                    QStringLiteral("17"), "int", QString(),
                                                    LanguageFortran);
                                  },
                                  [] { return VariablesResponse(); }));

    FortranModulesPane pane(nullptr, nullptr);
    QStringList received;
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
    m->setExpanded(true);
    QTRY_COMPARE(childTexts(m->getVariables()), QStringList {"n=17"});
    QCOMPARE(fixture.backend.sentNamed(CMD_GET_MODULE_INFO).size(), 1);
    QCOMPARE(fixture.backend.sentNamed(CMD_GET_MODULE_INFO).first().parameters.value("module"),
             QVariant("m"));
    // The module asks once; a changed value comes with the next watch.
    m->setExpanded(false);
    m->setExpanded(true);
    fixture.backend.setAnswer(CMD_EVALUATE_EXPRESSION_LIST,
                              answerWith<VariablesResponse>(
                                  [](VariablesResponse &r) {
                                      r.addVariable(QStringLiteral("m::n"), nullptr,
                                                    QStringLiteral("18"), "int", QString(),
                                                    LanguageFortran);
                                  },
                                  [] { return VariablesResponse(); }));
    pane.updateValueWatcher();
    QTRY_COMPARE(childTexts(m->getVariables()), QStringList {"n=18"});
    QCOMPARE(fixture.backend.sentNamed(CMD_GET_MODULE_INFO).size(), 1);
    QVERIFY(!pane.isBusy(true));
}

QTEST_MAIN(tst_FortranModulesPane)
#include "tst_fortranmodulespane.moc"
