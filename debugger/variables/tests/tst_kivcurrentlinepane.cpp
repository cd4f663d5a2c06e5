/*
 * Tests the current-line variables pane against a scripted back end, so no real debugger runs. A
 * test usually sets an answer for the evaluate command, opens a source file with the cursor on a
 * chosen line, connects the pane to that editor through a lookup function and refreshes the model.
 * The refresh takes the line's names from the lookup, sends them for the current process and turns
 * the answer into rows, which the test compares as "name=value" strings along with the commands
 * sent. The tests share the installation fixture and one static session-running query, set up
 * before the first test. Refreshes finish through the event loop, so results are mostly awaited
 * with QTRY macros, while plain QCOMPARE marks what must hold as soon as refresh() returns.
 */
#include "debugger/session/tests/sessionfixture.h"

#include "common/config/kivconfig.h"
#include "common/editor/codeeditorbasewidget.h"
#include "common/editor/editormanager.h"
#include "common/editor/kivcodeeditor.h"
#include "common/mainwindow/mainwindow.h"
#include "common/widgets/sourcefilechecker.h"
#include "debugger/breakpoints/breakpointmodel.h"
#include "debugger/logbook/logdata.h"
#include "debugger/logbook/logmessage.h"
#include "debugger/mainwindow/kivmaingui.h"
#include "debugger/session/commandnames.h"
#include "debugger/session/vprocessgroup.h"
#include "debugger/variables/configaction.h"
#include "debugger/variables/kivcurrentlineactor.h"
#include "debugger/variables/kivcurrentlinecontextmenu.h"
#include "debugger/variables/kivcurrentlinecontroller.h"
#include "debugger/variables/kivcurrentlinelocalsui.h"
#include "debugger/variables/kivcurrentlineview.h"
#include "debugger/variables/variablecontroller.h"
#include "debugger/variables/variablemodel.h"
#include "testing/zorvaneglobalsfixture.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QtTest>

#include <memory>

namespace {

// A function with a loop, and a Python function with a branch: the
// scanners find the names of each line and the C loop's enclosing lines.
const char CSource[] = "int total(int n)\n"
                       "{\n"
                       "    int sum = 0;\n"
                       "    for (int i = 0; i < n; i++) {\n"
                       "        sum = sum + i;\n"
                       "    }\n"
                       "    return sum;\n"
                       "}\n";
const char PythonSource[] = "def f(a):\n"
                            "    if a:\n"
                            "        b = a + 1\n"
                            "    return b\n";

// A stopped job of two processes whose current process is rank 0, on the
// scripted back end, with a configuration store of its own.
struct Job
{
    // The body runs after dir, config and fixture are built, so the session already exists when
    // the group is made and start-up is marked finished.
    Job()
    {
        // The groups' registry owns the group.
        auto *all = new VProcessGroup(QStringLiteral("All"), Qt::gray);
        // The range "0-1" matches the two processes the fixture is built with. They must join the
        // group before index 0 can pick one as current.
        all->addProcesses(ranks("0-1"));
        all->setCurrentProcessByIndex(0);
        fixture.session->setStartupFinished(true);
    }
    // A destructor's body runs before the members are destroyed, so the groups go while the
    // session still exists. The "no current process" case has already called destroy() by then, so
    // a second call has to be harmless.
    ~Job() { VProcessGroup::destroy(); }

    // Declared first because config builds both of its paths from it. Members are destroyed in
    // reverse, so the directory also outlasts the configuration that uses it.
    QTemporaryDir dir;
    KIVConfig config {dir.filePath(QStringLiteral("system")), dir.filePath(QStringLiteral("user"))};
    SessionFixture fixture {2};
};

// The debugger's code editors of source files, as the window opens them,
// with the scanners the build made.
struct Editors
{
    // Returns the full path, or an empty string when the file can't be opened. The QFile closes as
    // the function returns, so the text is on disk before the caller uses the path.
    QString write(const QString &name, const QByteArray &text)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return QString();
        file.write(text);
        return path;
    }

    // Writes the file, opens an editor on it and puts the cursor on the given line, counted from
    // 1. The editor stays owned by this struct and doesn't become the active one: callers assign
    // active themselves.
    KIVCodeEditor *open(const QString &name, const QByteArray &text, int line)
    {
        const QString path = write(name, text);
        // Each editor gets a table of its own. Holding it by unique_ptr keeps its address fixed
        // when a second open() makes the vector reallocate.
        tables.push_back(std::make_unique<QVector<QStringList>>());
        editors.push_back(std::make_unique<KIVCodeEditor>(
            nullptr, &breakpoints, QStringLiteral("/build/src/") + name, path, true, QString(),
            nullptr, false, nullptr, *tables.back(), checker, false));
        KIVCodeEditor *editor = editors.back().get();
        // The unique_ptr owns the widget. If closing it also deleted it, the pointer would delete
        // it a second time.
        editor->setAttribute(Qt::WA_DeleteOnClose, false);
        moveTo(editor, line);
        return editor;
    }

    static void moveTo(KIVCodeEditor *editor, int line)
    {
        QTextDocument *document = editor->getBaseEditor()->document();
        QTextCursor cursor(document->findBlockByNumber(line - 1));
        editor->getBaseEditor()->setTextCursor(cursor);
    }

    // What the window hands the pane: its active editor's file and names.
    KIVCurrentLineActor::EditorLookup lookup()
    {
        // The lambda holds this and reads active at each call, so a test switches editors, or
        // removes the editor, just by assigning active before the next refresh. The struct must
        // therefore stay alive and in place for as long as the lookup can be called.
        return [this](bool withControlFlow) {
            CurrentLineNames lines;
            // With no active editor the result stays default-constructed; hasEditor is set to true
            // only past this point.
            if (!active)
                return lines;
            lines.hasEditor = true;
            lines.fileName = active->getFileName();
            lines.names = active->getVariablesOnCurrentLines(withControlFlow);
            return lines;
        };
    }

    // The order of these members matters on destruction, which runs from the bottom up: the
    // editors go before the tables, the breakpoint model and the checker that were passed to them,
    // and the directory goes last.
    QTemporaryDir dir;
    SourceFileChecker checker;
    BreakpointModel breakpoints;
    std::vector<std::unique_ptr<QVector<QStringList>>> tables;
    std::vector<std::unique_ptr<KIVCodeEditor>> editors;
    KIVCodeEditor *active = nullptr;
};

// Turns each top-level row into "name=value" from columns 0 and 1. A row whose value has been
// cleared still appears, as "sum=", which lets tests tell cleared values from removed rows.
QStringList rows(const VariableModel *model)
{
    QStringList texts;
    for (int row = 0; row < model->rowCount(); ++row) {
        texts << model->index(row, 0).data().toString() + QLatin1Char('=')
                + model->index(row, 1).data().toString();
    }
    return texts;
}

// Gives an empty list when the command carries no "expressions" parameter.
QStringList sentNames(const ScriptedBackend::Sent &sent)
{
    return sent.parameters.value(QStringLiteral("expressions")).toStringList();
}

// Finds the entry by its exact text, mnemonic ampersand included, so rewording the menu makes this
// return null.
QAction *controlFlowEntry(QWidget *view)
{
    for (QAction *action : view->actions()) {
        if (action->text() == QLatin1String("&Show variables from control statements"))
            return action;
    }
    return nullptr;
}

} // namespace

// Qt Test runs the private slots in declaration order, with initTestCase() first and
// cleanupTestCase() last. A slot ending in _data fills the table for the slot of the same name and
// isn't run as a test itself.
class tst_KIVCurrentLinePane : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void paneIsMadeOfItsSixObjects();
    void menuStartsWithEvaluationsAndEndsWithControlStatements();
    void namesOfTheCurrentLineAreEvaluated();
    void controlStatementsEntryEvaluatesAgain();
    void pythonFileDisablesTheControlStatementsEntry();
    void runningProcessKeepsEmptyRows();
    void lineWithoutNamesEmptiesThePane();
    void nothingToAskEmptiesThePane_data();
    void nothingToAskEmptiesThePane();
    void lateAnswerClearsTheValuesFirst();
    void writesNoLogbookEntry();
    void windowHandsItsActiveEditorsNames();

private:
    // Created in initTestCase() and kept until the test object goes, so the scanner links in its
    // installation stay available to every test.
    std::unique_ptr<ZorvaneGlobalsFixture> mGlobals;
};

void tst_KIVCurrentLinePane::initTestCase()
{
    // The installation's libexec gets the scanners the build made.
    qRegisterMetaType<LogData>();
    // As the window answers it: from the end of the start-up until the
    // session goes. A pane that goes while its answers are due cancels them.
    ActorBase::setSessionRunningQuery([] {
        // The null check covers calls made while no session exists. The start-up flag is the one
        // Job sets and the "start-up" case clears.
        const VSystem2 *session = VSystem2::getVSystem2();
        return session && session->hasStartupFinished();
    });
    mGlobals = std::make_unique<ZorvaneGlobalsFixture>();
    QVERIFY(mGlobals->isValid());
    const QDir built(QStringLiteral(STRIX_TEST_LIBEXEC_DIR));
    const QString libexec = mGlobals->installPath() + QStringLiteral("/libexec");
    // Linking doesn't create missing directories, so libexec has to exist before the loop.
    QDir().mkpath(libexec);
    for (const char *name : {"cxx-blockscan", "cxx-namescan", "py-namescan"}) {
        // QFile::link() returns false when the link can't be made, for instance because the name
        // is already taken; the message then names the scanner concerned.
        QVERIFY2(QFile::link(built.filePath(QLatin1String(name)),
                             libexec + QLatin1Char('/') + QLatin1String(name)),
                 name);
    }
}

void tst_KIVCurrentLinePane::cleanupTestCase()
{
    ActorBase::setSessionRunningQuery(nullptr);
}

// Checks how the pane's objects are wired and parented. It needs no Job, since nothing is
// evaluated.
void tst_KIVCurrentLinePane::paneIsMadeOfItsSixObjects()
{
    KIVCurrentLineView view;
    VariableModel *model = view.model();
    // QCOMPARE needs both sides to have the same type, hence the cast to the base class the model
    // returns.
    QCOMPARE(model->actor(), static_cast<VariableActor *>(view.actor()));
    QCOMPARE(view.actor()->parent(), &view);
    KIVCurrentLineController *controller = view.controller();
    QCOMPARE(controller->parent(), &view);
    QCOMPARE(controller->peer()->model(), model);
    // metaObject() is virtual, so this names the peer's actual class rather than the declared type
    // of the pointer.
    QCOMPARE(QString(controller->peer()->metaObject()->className()),
             QStringLiteral("CurrentLineController"));
    KIVCurrentLineUi *ui = controller->ui();
    QVERIFY(ui);
    QCOMPARE(view.ui(), static_cast<VariableUi *>(ui));
    QVERIFY(model->shouldEscapedTopLevelItem());
}

void tst_KIVCurrentLinePane::menuStartsWithEvaluationsAndEndsWithControlStatements()
{
    Job job;
    // Set before the view is built, so the check mark tested below shows that the entry starts
    // from the stored setting. The later change to false tests that an existing entry follows it.
    job.config.setShowControlFlowStatementVariables(true);
    KIVCurrentLineView view;
    const QList<QAction *> actions = view.actions();
    QCOMPARE(actions.first()->text(), QStringLiteral("&Add to Evaluations"));
    QCOMPARE(actions.at(1)->text(), QStringLiteral("Add &Watchpoint"));
    QCOMPARE(actions.at(actions.size() - 2)->text(),
             QStringLiteral("Sort &Members Alphabetically"));
    QAction *controlFlow = actions.last();
    QCOMPARE(controlFlow, controlFlowEntry(&view));
    QVERIFY(qobject_cast<ConfigAction *>(controlFlow));
    QVERIFY(controlFlow->isCheckable());
    QVERIFY(controlFlow->isChecked());
    job.config.setShowControlFlowStatementVariables(false);
    QTRY_VERIFY(!controlFlow->isChecked());

    // Add to Evaluations hands the row's expression on.
    job.fixture.backend.setAnswer(
        CMD_EVALUATE_EXPRESSION_LIST,
        ScriptedBackend::variablesAnswer(QStringLiteral("sum=3"), QStringLiteral("c")));
    Editors editors;
    editors.active = editors.open(QStringLiteral("loop.c"), CSource, 5);
    view.setEditorLookup(editors.lookup());
    view.model()->refresh();
    QTRY_COMPARE(view.model()->rowCount(), 1);
    view.setCurrentIndex(view.model()->index(0, 0));
    // The spy must be connected before the trigger. The count is then read without running the
    // event loop, so the signal has to be emitted within trigger().
    QSignalSpy added(view.controller()->ui(), &KIVCurrentLineLocalsUi::addToEvaluate);
    actions.first()->trigger();
    QCOMPARE(added.count(), 1);
    QCOMPARE(added.at(0).at(0).toString(), QStringLiteral("sum"));
}

void tst_KIVCurrentLinePane::namesOfTheCurrentLineAreEvaluated()
{
    Job job;
    job.fixture.backend.setAnswer(
        CMD_EVALUATE_EXPRESSION_LIST,
        ScriptedBackend::variablesAnswer(QStringLiteral("sum=10,i=4"), QStringLiteral("c")));
    Editors editors;
    editors.active = editors.open(QStringLiteral("loop.c"), CSource, 5);
    KIVCurrentLineView view;
    view.setEditorLookup(editors.lookup());
    QSignalSpy refreshed(view.model(), &VariableModel::modelRefreshed);
    view.model()->refresh();
    // Waiting for the signal rather than for the rows also shows that one refresh reports itself
    // once.
    QTRY_COMPARE(refreshed.count(), 1);
    QCOMPARE(rows(view.model()), (QStringList {"sum=10", "i=4"}));
    QCOMPARE(view.model()->defaultLanguage(), LanguageC);

    const QList<ScriptedBackend::Sent> sent
        = job.fixture.backend.sentNamed(CMD_EVALUATE_EXPRESSION_LIST);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.at(0).target, QStringLiteral("debugger"));
    // The group holds ranks 0 and 1, yet only the current process, rank 0, is asked.
    QCOMPARE(sent.at(0).nodes, ranks("0"));
    QVERIFY(sent.at(0).responseExpected);
    const QStringList names = sentNames(sent.at(0));
    QVERIFY2(names.contains(QStringLiteral("sum")) && names.contains(QStringLiteral("i")),
             qPrintable(names.join(',')));
    // Without the setting, the loop's own names stay out.
    QVERIFY2(!names.contains(QStringLiteral("n")), qPrintable(names.join(',')));
    QCOMPARE(sent.at(0).parameters.value(QStringLiteral("silent")).toString(),
             QStringLiteral("true"));
    QCOMPARE(sent.at(0).parameters.value(QStringLiteral("lazy")).toString(), QStringLiteral("yes"));
}

void tst_KIVCurrentLinePane::controlStatementsEntryEvaluatesAgain()
{
    Job job;
    job.fixture.backend.setAnswer(
        CMD_EVALUATE_EXPRESSION_LIST,
        ScriptedBackend::variablesAnswer(QStringLiteral("sum=10,i=4"), QStringLiteral("c")));
    Editors editors;
    editors.active = editors.open(QStringLiteral("loop.c"), CSource, 5);
    KIVCurrentLineView view;
    view.setEditorLookup(editors.lookup());
    view.model()->refresh();
    QTRY_COMPARE(job.fixture.backend.sentNamed(CMD_EVALUATE_EXPRESSION_LIST).size(), 1);
    // The first evaluation must be over before the entry is triggered, so that the second command
    // can be put down to the setting alone.
    QTRY_VERIFY(!view.model()->isRefreshing());

    QAction *controlFlow = controlFlowEntry(&view);
    QVERIFY(controlFlow);
    QVERIFY(controlFlow->isEnabled());
    // The entry starts unchecked because the Job's configuration store is new, so one trigger
    // turns the setting on. No refresh() is called here.
    controlFlow->trigger();
    QVERIFY(job.config.getShowControlFlowStatementVariables());
    // The setting's change notice evaluates the pane again, with the names
    // of the enclosing loop.
    QTRY_COMPARE(job.fixture.backend.sentNamed(CMD_EVALUATE_EXPRESSION_LIST).size(), 2);
    const QStringList names
        = sentNames(job.fixture.backend.sentNamed(CMD_EVALUATE_EXPRESSION_LIST).at(1));
    QVERIFY2(names.contains(QStringLiteral("n")) && names.contains(QStringLiteral("sum")),
             qPrintable(names.join(',')));
    // Lets the second evaluation finish before the view and the back end are destroyed.
    QTRY_VERIFY(!view.model()->isRefreshing());
}

void tst_KIVCurrentLinePane::pythonFileDisablesTheControlStatementsEntry()
{
    Job job;
    job.fixture.backend.setAnswer(
        CMD_EVALUATE_EXPRESSION_LIST,
        ScriptedBackend::variablesAnswer(QStringLiteral("b=2,a=1"), QStringLiteral("python")));
    Editors editors;
    KIVCodeEditor *python = editors.open(QStringLiteral("branch.py"), PythonSource, 3);
    KIVCodeEditor *c = editors.open(QStringLiteral("loop.c"), CSource, 5);
    KIVCurrentLineView view;
    view.setEditorLookup(editors.lookup());
    QAction *controlFlow = controlFlowEntry(&view);

    editors.active = python;
    view.model()->refresh();
    // Checked before the event loop runs: the entry's state has to change within refresh(),
    // without waiting for the answer.
    QVERIFY(!controlFlow->isEnabled());
    QTRY_COMPARE(view.model()->rowCount(), 2);
    QCOMPARE(view.model()->defaultLanguage(), LanguagePython);
    const QStringList names
        = sentNames(job.fixture.backend.sentNamed(CMD_EVALUATE_EXPRESSION_LIST).at(0));
    QVERIFY2(names.contains(QStringLiteral("b")), qPrintable(names.join(',')));

    // Changing active alone tells the pane nothing; the refresh after it makes the pane look the
    // editor up again and enable the entry for the C file.
    editors.active = c;
    view.model()->refresh();
    QVERIFY(controlFlow->isEnabled());
}

void tst_KIVCurrentLinePane::runningProcessKeepsEmptyRows()
{
    Job job;
    job.fixture.backend.setAnswer(
        CMD_EVALUATE_EXPRESSION_LIST,
        ScriptedBackend::variablesAnswer(QStringLiteral("sum=10,i=4"), QStringLiteral("c")));
    Editors editors;
    editors.active = editors.open(QStringLiteral("loop.c"), CSource, 5);
    KIVCurrentLineView view;
    view.setEditorLookup(editors.lookup());
    view.model()->refresh();
    QTRY_COMPARE(rows(view.model()), (QStringList {"sum=10", "i=4"}));
    QTRY_VERIFY(!view.model()->isRefreshing());

    // The back end keeps the process running until it is paused.
    job.fixture.backend.setStopMode(ScriptedBackend::StopMode::KeepRunning);
    // The stop mode is set before play(), so the process is still running when the pane is
    // refreshed.
    VProcess::play(ranks("0"));
    QTRY_VERIFY(VProcess::getCurrent()->isRunning());
    // Forgets the first evaluation, so the check for an empty list below covers only the refresh
    // of the running process.
    job.fixture.backend.clearSent();
    view.model()->refresh();
    // Expected at once, without waiting: the names stay and the values go inside refresh().
    QCOMPARE(rows(view.model()), (QStringList {"sum=", "i="}));
    QVERIFY(job.fixture.backend.sentNamed(CMD_EVALUATE_EXPRESSION_LIST).isEmpty());

    VProcess::pause(ranks("0"), false);
    QTRY_VERIFY(VProcess::getCurrent()->isReady());
    // The values return through a new evaluation, which is possible again now that the process is
    // ready.
    view.model()->refresh();
    QTRY_COMPARE(rows(view.model()), (QStringList {"sum=10", "i=4"}));
}

void tst_KIVCurrentLinePane::lineWithoutNamesEmptiesThePane()
{
    Job job;
    job.fixture.backend.setAnswer(
        CMD_EVALUATE_EXPRESSION_LIST,
        ScriptedBackend::variablesAnswer(QStringLiteral("sum=10,i=4"), QStringLiteral("c")));
    Editors editors;
    editors.active = editors.open(QStringLiteral("loop.c"), CSource, 5);
    KIVCurrentLineView view;
    view.setEditorLookup(editors.lookup());
    view.model()->refresh();
    QTRY_COMPARE(view.model()->rowCount(), 2);
    QTRY_VERIFY(!view.model()->isRefreshing());

    // The "{" line names nothing.
    Editors::moveTo(editors.active, 2);
    // Confirms the precondition, so that an empty pane can't come from anything but a line without
    // names.
    QVERIFY(editors.active->getVariablesOnCurrentLines(false).isEmpty());
    job.fixture.backend.clearSent();
    QSignalSpy refreshed(view.model(), &VariableModel::modelRefreshed);
    view.model()->refresh();
    // The rows must be gone when refresh() returns, whereas modelRefreshed may still arrive later
    // through the event loop.
    QCOMPARE(view.model()->rowCount(), 0);
    QTRY_COMPARE(refreshed.count(), 1);
    // Looks at commands of every kind, not just evaluations: an empty line must cause no traffic
    // at all.
    QVERIFY(job.fixture.backend.sent().isEmpty());
}

// Each row names the one thing taken away before the second refresh. The test handles "process" in
// its final else, so a new value needs a branch of its own there.
void tst_KIVCurrentLinePane::nothingToAskEmptiesThePane_data()
{
    QTest::addColumn<QString>("missing");
    QTest::newRow("no active debugger editor") << "editor";
    QTest::newRow("start-up not finished") << "start-up";
    QTest::newRow("no current process") << "process";
}

void tst_KIVCurrentLinePane::nothingToAskEmptiesThePane()
{
    QFETCH(QString, missing);
    Job job;
    job.fixture.backend.setAnswer(
        CMD_EVALUATE_EXPRESSION_LIST,
        ScriptedBackend::variablesAnswer(QStringLiteral("sum=10,i=4"), QStringLiteral("c")));
    Editors editors;
    editors.active = editors.open(QStringLiteral("loop.c"), CSource, 5);
    KIVCurrentLineView view;
    view.setEditorLookup(editors.lookup());
    view.model()->refresh();
    // The pane is filled first, since zero rows would prove nothing about a pane that had never
    // held any.
    QTRY_COMPARE(view.model()->rowCount(), 2);
    QTRY_VERIFY(!view.model()->isRefreshing());

    if (missing == QLatin1String("editor"))
        editors.active = nullptr;
    else if (missing == QLatin1String("start-up"))
        job.fixture.session->setStartupFinished(false);
    else
        VProcessGroup::destroy();
    job.fixture.backend.clearSent();
    QSignalSpy refreshed(view.model(), &VariableModel::modelRefreshed);
    view.model()->refresh();
    QCOMPARE(view.model()->rowCount(), 0);
    QTRY_COMPARE(refreshed.count(), 1);
    QVERIFY(job.fixture.backend.sent().isEmpty());
}

void tst_KIVCurrentLinePane::lateAnswerClearsTheValuesFirst()
{
    Job job;
    job.fixture.backend.setAnswer(
        CMD_EVALUATE_EXPRESSION_LIST,
        ScriptedBackend::variablesAnswer(QStringLiteral("sum=10,i=4"), QStringLiteral("c")));
    Editors editors;
    editors.active = editors.open(QStringLiteral("loop.c"), CSource, 5);
    KIVCurrentLineView view;
    view.setEditorLookup(editors.lookup());
    view.model()->refresh();
    QTRY_COMPARE(view.model()->rowCount(), 2);
    QTRY_VERIFY(!view.model()->isRefreshing());

    // Answers are held back before the refresh, and the new ones differ from the old, so each
    // stage can be told apart: "sum=10" right after refresh(), "sum=" while the answer is due,
    // "sum=11" once it is released.
    job.fixture.backend.setHoldAnswers(true);
    job.fixture.backend.setAnswer(
        CMD_EVALUATE_EXPRESSION_LIST,
        ScriptedBackend::variablesAnswer(QStringLiteral("sum=11,i=5"), QStringLiteral("c")));
    view.model()->refresh();
    QCOMPARE(rows(view.model()), (QStringList {"sum=10", "i=4"}));
    // After 100 ms the stale values go; the rows stay.
    QTRY_COMPARE(rows(view.model()), (QStringList {"sum=", "i="}));
    // Released only after the cleared rows have been seen; an earlier answer could replace the old
    // values directly and skip that stage.
    job.fixture.backend.release();
    QTRY_COMPARE(rows(view.model()), (QStringList {"sum=11", "i=5"}));
}

void tst_KIVCurrentLinePane::writesNoLogbookEntry()
{
    Job job;
    job.fixture.backend.setAnswer(
        CMD_EVALUATE_EXPRESSION_LIST,
        ScriptedBackend::variablesAnswer(QStringLiteral("sum=10,i=4"), QStringLiteral("c")));
    Editors editors;
    editors.active = editors.open(QStringLiteral("loop.c"), CSource, 5);
    KIVCurrentLineView view;
    view.setEditorLookup(editors.lookup());
    // Connected after the set-up, so only entries logged from the refresh onwards count.
    QSignalSpy logged(Logbook::instance(), &Logbook::dataLogged);
    view.model()->refresh();
    QTRY_COMPARE(view.model()->rowCount(), 2);
    QTRY_VERIFY(!view.model()->isRefreshing());
    // An entry could arrive through queued events, and handling one event may post another, so
    // several rounds run before the count is trusted.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    QCOMPARE(logged.count(), 0);
}

// Uses the lookup the window gives its own pane instead of the one from Editors, which serves here
// only to write the file and move the cursor.
void tst_KIVCurrentLinePane::windowHandsItsActiveEditorsNames()
{
    Job job;
    job.fixture.backend.setAnswer(
        CMD_EVALUATE_EXPRESSION_LIST,
        ScriptedBackend::variablesAnswer(QStringLiteral("sum=10,i=4"), QStringLiteral("c")));
    Editors files;
    const QString path = files.write(QStringLiteral("loop.c"), CSource);
    KIVMainGUI logic(*MainWindow::getWindow(), nullptr);
    logic.init();
    // The window's own answer needs a started session of its tool.
    ActorBase::setSessionRunningQuery([] { return true; });
    // The view belongs to the window's logic, so the test only borrows the pointer.
    KIVCurrentLineView *view = logic.getCurrentLineView();
    QVERIFY(view);

    // No editor open: nothing to evaluate.
    view->model()->refresh();
    QTRY_VERIFY(!view->model()->isRefreshing());
    QVERIFY(job.fixture.backend.sentNamed(CMD_EVALUATE_EXPRESSION_LIST).isEmpty());

    // Opens the file through the window, so the editor found next is one the window manages. The
    // cast gives null if no editor is open for the path or it is of another class.
    logic.newFile(path, path, true);
    auto *editor
        = qobject_cast<KIVCodeEditor *>(logic.getEditorManager()->getEditorInActiveView(path));
    QVERIFY(editor);
    QCOMPARE(logic.getActiveKIVEditor(), editor);
    Editors::moveTo(editor, 5);
    view->model()->refresh();
    QTRY_COMPARE(rows(view->model()), (QStringList {"sum=10", "i=4"}));
    // value(0) gives a default entry when the list is empty, so a missing command shows up as a
    // failed name check instead of an out-of-range access.
    const QStringList names
        = sentNames(job.fixture.backend.sentNamed(CMD_EVALUATE_EXPRESSION_LIST).value(0));
    QVERIFY2(names.contains(QStringLiteral("sum")) && names.contains(QStringLiteral("i")),
             qPrintable(names.join(',')));
    QTRY_VERIFY(!view->model()->isRefreshing());
    // The query is static and would outlive this test, so the answer installed in initTestCase()
    // is put back.
    ActorBase::setSessionRunningQuery([] {
        const VSystem2 *session = VSystem2::getVSystem2();
        return session && session->hasStartupFinished();
    });
}

// Supplies main() with the application object that widgets need. The moc file is included because
// the Q_OBJECT class is defined in this source file rather than in a header.
QTEST_MAIN(tst_KIVCurrentLinePane)
#include "tst_kivcurrentlinepane.moc"
