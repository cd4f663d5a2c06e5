/*
 * Drives the evaluate pane through its expressions, menu entries, dialogs, files, keys, mouse and
 * drops, with a scripted back end in place of the debugger. A test that needs values creates a Job
 * first, scripts the answer to the list command, adds expressions and waits for the model to stop
 * refreshing before it goes on. The model turns the rows into a request, and the answer builders
 * here copy the request's uid and nodes into the reply that fills the value column. Modal dialogs
 * block the call that opens them, so their answers are arranged before that call. The tests share
 * one temporary folder and two lists of log entries, which are emptied before each test.
 */
#include "debugger/session/tests/sessionfixture.h"

#include "common/mainwindow/tests/mainguifixture.h"
#include "common/widgets/tests/modalanswer.h"
#include "debugger/logbook/logdata.h"
#include "debugger/logbook/logmessage.h"
#include "debugger/session/commandnames.h"
#include "debugger/session/vprocessgroup.h"
#include "debugger/values/variablesresponse.h"
#include "debugger/variables/addevaluatedialog.h"
#include "debugger/variables/kivevaluateactor.h"
#include "debugger/variables/kivevaluatecontextmenu.h"
#include "debugger/variables/kivevaluatecontroller.h"
#include "debugger/variables/kivevaluateui.h"
#include "debugger/variables/kivevaluateview.h"
#include "debugger/variables/variablecontroller.h"
#include "debugger/variables/variableitem.h"
#include "debugger/variables/variablelineedit.h"
#include "debugger/variables/variablemodel.h"
#include "testing/recordingvariableactor.h"
#include "testing/variablesfixture.h"

#include <QDialogButtonBox>
#include <QDomDocument>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// A session of two stopped processes, rank 0 current.
struct Job
{
    // The group becomes current only once it holds both ranks and has rank 0 selected, so nothing
    // sees a current group without a current process. A view made after the Job can send requests
    // at once.
    Job()
        : all(QStringLiteral("All"), Qt::gray)
    {
        all.addProcesses(ranks("0-1"));
        all.setCurrentProcessByIndex(0);
        VProcessGroup::setCurrent(&all);
    }
    // Runs before the members are destroyed, so the current group is unset while the group object
    // still exists.
    ~Job() { VProcessGroup::setCurrent(nullptr); }
    // Declared ahead of the group: the two processes exist before the constructor adds their
    // ranks, and they outlive the group that refers to them.
    SessionFixture fixture {2};
    VProcessGroup all;
};

// A text as the compact answers of variablesfixture take it.
QString escaped(QString text)
{
    // Backslashes are doubled first. Done after the loop, this would also double the ones the loop
    // puts in front of the special characters. "a=b" becomes "a\=b", while "(*(p))@8" passes
    // unchanged.
    text.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    for (const char special : {'^', '!', '=', '{', '}', ','})
        text.replace(QLatin1Char(special), QLatin1String("\\") + QLatin1Char(special));
    return text;
}

// Answers "evaluate expression list" as a back end does: one variable per
// asked tag, named by its expression, with the value given for it (none
// for an expression not in the table; a value that starts with "{" gives
// members, "{...=...}" those the back end left out), in the answer's
// language.
ScriptedBackend::Answer listAnswer(const QHash<QString, QString> &values,
                                   const QString &language = QStringLiteral("c"))
{
    // Both arguments are captured by value, because the back end keeps this function and calls it
    // for later requests, long after listAnswer has returned.
    return [values, language](const ScriptedBackend::Sent &sent) {
        const QStringList expressions = sent.parameters.value("expressions").toStringList();
        const QList<int> tags = sent.parameters.value("tags").value<QList<int>>();
        QStringList compact;
        for (int i = 0; i < expressions.size(); ++i) {
            // For expression "a" with tag 7 and value "1" the item becomes "a^7=1". Only the name
            // and the plain value are escaped; the separators must stay bare to be read as such.
            QString item
                = escaped(expressions.at(i)) + QLatin1Char('^') + QString::number(tags.value(i));
            // An unknown expression also yields a null string here, so contains() decides below
            // whether a value part is written at all.
            const QString value = values.value(expressions.at(i));
            if (value.startsWith(QLatin1Char('{')))
                item += value; // members, in the compact form
            else if (values.contains(expressions.at(i)))
                item += QLatin1Char('=') + escaped(value);
            compact << item;
        }
        // The compact text is read into a response object so that the uid and nodes can be filled
        // in, and is then turned back into the text a back end would send.
        auto answer = RecordingVariableActor::read<VariablesResponse>(
            variablesfixture::answer(compact.join(QLatin1Char(',')), language));
        // Taken from the request at hand, so one scripted answer serves any number of requests.
        answer->setCommandUid(sent.uid);
        answer->setNodeIds(sent.nodes);
        return QStringList {answer->toString()};
    };
}

// Answers with the same variables whatever was asked.
ScriptedBackend::Answer fixedAnswer(const QString &compact)
{
    // Unlike listAnswer, this ignores the expressions and tags of the request. The tests use it
    // for the command that fetches the members of a single expression.
    return [compact](const ScriptedBackend::Sent &sent) {
        auto answer = RecordingVariableActor::read<VariablesResponse>(
            variablesfixture::answer(compact, QStringLiteral("c")));
        answer->setCommandUid(sent.uid);
        answer->setNodeIds(sent.nodes);
        return QStringList {answer->toString()};
    };
}

// Reads column 0 of the top level only; members of an expanded row are not listed.
QStringList topLevelNames(const VariableModel *model)
{
    QStringList names;
    for (int row = 0; row < model->rowCount(); ++row)
        names << model->index(row, 0).data().toString();
    return names;
}

// Reads column 1, in row order, so the result lines up with topLevelNames.
QStringList topLevelValues(const VariableModel *model)
{
    QStringList values;
    for (int row = 0; row < model->rowCount(); ++row)
        values << model->index(row, 1).data().toString();
    return values;
}

// Texts keep their ampersands, so a comparison covers the shortcut letters as well as the order. A
// submenu counts as the one entry that opens it.
QStringList menuTexts(const QWidget *view)
{
    QStringList texts;
    for (const QAction *action : view->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

// The text must match exactly, ampersand included. The first match wins, and null is returned when
// there is none; callers trigger the result directly, so they must name an entry that exists.
QAction *menuEntry(const QWidget *view, const QString &text)
{
    for (QAction *action : view->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// A file that cannot be opened gives a null string, so a comparison with expected content fails
// instead of needing its own check.
QString readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// Truncation matters where a test writes a second, shorter text to the same path. A partial write
// counts as failure too.
bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(content) == content.size();
}

// Must be called before the code that opens the dialog, since that call does not return until the
// dialog is closed.
void answerFileDialog(QObject *context, const QString &path)
{
    answerNextModal<QFileDialog>(context, [path](QFileDialog *dialog) {
        chooseFileInDialog(dialog, path);
        // QFileDialog declares accept() as protected, while the one in QDialog is public. The call
        // is virtual, so the file dialog's own version still runs.
        static_cast<QDialog *>(dialog)->accept();
    });
}

// The title and text of the next message box, which is closed.
void readNextMessageBox(QObject *context, QString *title, QString *text)
{
    // The strings are filled when the box appears, so they must outlive it. They are copied before
    // the box is accepted.
    answerNextModal<QMessageBox>(context, [title, text](QMessageBox *box) {
        *title = box->windowTitle();
        *text = box->text();
        // Closing the box lets the call that opened it return to the test.
        box->accept();
    });
}

// Also the exact text expected from a save: the round trip compares it byte for byte, so
// indentation and attribute order count. Item "b" carries only a name because settings at their
// default are not written.
const char *const HexVectorFile = "<?xml version=\"1.0\"?>\n"
                                  "<evaluations>\n"
                                  "    <item name=\"a\" vector=\"8\" viewMode=\"hexadecimal\"/>\n"
                                  "    <item name=\"b\"/>\n"
                                  "</evaluations>\n";

} // namespace

// Qt Test runs the private slots in the order declared. A slot ending in "_data" supplies the rows
// for the test of the same name.
class tst_KIVEvaluatePane : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void paneHoldsItsObjects();
    void menuEntries();
    void wholeListInOneRequest();
    void emptyListSendsNothing();
    void withoutAReadyProcessNothingIsSent_data();
    void withoutAReadyProcessNothingIsSent();
    void slowAnswerClearsTheOldValuesFirst();
    void errorAnswerEndsTheRefresh();
    void answerForADeletedRow();
    void evaluationFileRoundTrip();
    void loadReplacesAndEvaluates();
    void badFilesAreRefused_data();
    void badFilesAreRefused();
    void savingReplacesTheWholeFile();
    void failedSaveIsReported();
    void failedLoadShowsThePathAsWritten();
    void failedSaveKeepsTheOldFile();
    void loadFromTheMenuReportsErrors();
    void sessionFilesKeepTheList();
    void addDialog();
    void emptyDialogChangesNothing();
    void editDialog();
    void deleteKey();
    void doubleClick();
    void dropsOfText();
    void addedExpressionsAreLogged();
    void valuesAreLoggedOncePerBurst();
    void debuggerVariablesAreLoggedWithTheirMembers();
    void offlineRun();

private:
    // One folder for the whole run, removed with the test object. Files of earlier tests stay in
    // it, so tests use names of their own or clear what they reuse.
    QTemporaryDir mDir;
    // Filled by the connections made in initTestCase, as are the values below.
    QList<LogMessage> mMessages;
    QList<LogData> mData;
};

// Runs once. The logbook is a shared instance, so these connections last for the whole run and
// also record what tests without an interest in logging cause.
void tst_KIVEvaluatePane::initTestCase()
{
    QVERIFY(mDir.isValid());
    connect(Logbook::instance(), &Logbook::messageLogged, this,
            [this](const LogMessage &message) { mMessages << message; });
    connect(Logbook::instance(), &Logbook::dataLogged, this,
            [this](const LogData &data) { mData << data; });
}

// Runs before each test and before each data row, so a test finds only the entries it caused
// itself.
void tst_KIVEvaluatePane::init()
{
    mMessages.clear();
    mData.clear();
}

// Checks how the view, controller, peer, model and actor are wired together, and the settings the
// other tests build on.
void tst_KIVEvaluatePane::paneHoldsItsObjects()
{
    KIVEvaluateView view;
    KIVEvaluateController *controller = view.controller();
    QVERIFY(controller);
    QCOMPARE(controller->parent(), &view);
    QVERIFY(controller->peer());
    // The general accessor and the typed one must give the same object, or an expression added
    // through one would not reach the list shown through the other.
    QCOMPARE(controller->peer(), controller->evaluatePeer());
    QCOMPARE(controller->peer()->model(), view.model());
    QCOMPARE(controller->ui(), view.evaluateUi());
    QCOMPARE(view.ui(), static_cast<VariableUi *>(view.evaluateUi()));
    QCOMPARE(view.evaluateUi()->parent(), &view);
    QVERIFY(view.contextMenu());
    // The dynamic_cast reaches the actor's QObject side, which qobject_cast needs. A null from
    // either step fails the check.
    QVERIFY(qobject_cast<KIVEvaluateActor *>(dynamic_cast<QObject *>(view.model()->actor())));
    QCOMPARE(controller->logMode(), LogData::Evaluate);
    QCOMPARE(controller->getKey(), QString("evaluations"));
    // Makes the pane skip the early pass of a session load, which sessionFilesKeepTheList shows in
    // action.
    QCOMPARE(controller->getLoadOrder(), Saveable::LoadLate);
    QVERIFY(controller->isAutoSave());
    QVERIFY(view.model()->canEditNames());
    QVERIFY(view.model()->includeTagInKeys());
    // With this policy Qt builds the context menu from the view's own actions, which is why
    // menuTexts and menuEntry read view->actions().
    QCOMPARE(view.contextMenuPolicy(), Qt::ActionsContextMenu);
    QVERIFY(view.acceptDrops());
    // The viewport is the widget that receives drag events in a scroll area, so it must accept
    // drops as well as the view.
    QVERIFY(view.viewport()->acceptDrops());
    QCOMPARE(view.dragDropMode(), QAbstractItemView::DragDrop);
    QCOMPARE(view.defaultDropAction(), Qt::CopyAction);
    QVERIFY(view.contextMenu()->getSortAction());
}

// Compares the full menu at once, so a missing, added, renamed or moved entry fails. Other tests
// look entries up by these same texts.
void tst_KIVEvaluatePane::menuEntries()
{
    KIVEvaluateView view;
    QCOMPARE(menuTexts(&view),
             (QStringList {"Add &Watchpoint",
                           "-",
                           "&Add Expression...",
                           "Edit E&xpression...",
                           "Edit Va&lue...",
                           "&Edit Type / Language...",
                           "Copy Expressio&n",
                           "Cop&y Value",
                           "&View As",
                           "&Get Address",
                           "Dere&ference Pointer",
                           "&Delete",
                           "Delete All",
                           "View A&rray",
                           "Compare Across &Processes",
                           "Compare Across &Threads",
                           "View Pointer &Details",
                           "&Find Variable in Files",
                           "-",
                           "L&oad Evaluations...",
                           "&Save Evaluations...",
                           "-",
                           "Sort &Members Alphabetically"}));
}

void tst_KIVEvaluatePane::wholeListInOneRequest()
{
    Job job;
    ScriptedBackend &backend = job.fixture.backend;
    // The last key is the text the model sends for "p" once its vector count is 8, not the name
    // typed. Its value starts with a brace, so it is sent as members.
    backend.setAnswer(CMD_EVALUATE_EXPRESSION_LIST,
                      listAnswer({{"a", "1"}, {"b", "2"}, {"(*(p))@8", "{...}"}}));
    KIVEvaluateView view;
    VariableModel *model = view.model();
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    EvaluateController *peer = view.controller()->peer();
    peer->addExpression(QStringLiteral("a"));
    QTRY_COMPARE(topLevelValues(model), QStringList {"1"});
    peer->addExpression(QStringLiteral("b"));
    peer->addExpression(QStringLiteral("p"));
    // Changes row 2, "p", from a single value to 8 elements.
    model->setVectorElementCount(model->index(2, 0), 8);
    // Adding rows and setting the vector count send requests of their own. They must be over and
    // cleared, or the count of one below would include them.
    QTRY_VERIFY(!model->isRefreshing());
    backend.clearSent();

    auto *actor = dynamic_cast<KIVEvaluateActor *>(model->actor());
    QSignalSpy refreshed(model, &VariableModel::modelRefreshed);
    model->refresh();
    // Busy is expected straight after the call, before any event is processed; once the answer has
    // been handled it must be false again.
    QVERIFY(actor->isBusy());
    QTRY_COMPARE(refreshed.count(), 1);
    const QList<ScriptedBackend::Sent> sent = backend.sentNamed(CMD_EVALUATE_EXPRESSION_LIST);
    QCOMPARE(sent.size(), 1);
    // The group holds ranks 0 and 1, but values are asked from the current process only.
    QCOMPARE(sent.first().nodes, ranks("0"));
    // The expected text comes from the model, and a separate check makes sure that the vector
    // count really went into it.
    const QString vector
        = model->variableItem(model->index(2, 0)).expression(VariableItem::IncludeItemSettings);
    QVERIFY2(vector.endsWith(QStringLiteral("@8")), qPrintable(vector));
    QCOMPARE(sent.first().parameters.value("expressions").toStringList(),
             (QStringList {"a", "b", vector}));
    // Tags travel as a list parallel to the expressions: entry i is the tag of row i. The answer
    // returns them with the values.
    QList<int> tags;
    for (int row = 0; row < 3; ++row)
        tags << model->variableItem(model->index(row, 0)).tag();
    QCOMPARE(sent.first().parameters.value("tags").value<QList<int>>(), tags);
    QCOMPARE(sent.first().parameters.value("limit").toString(), QString("1000"));
    // The key is left out altogether in a run with a user; offlineRun covers the other case.
    QVERIFY(!sent.first().parameters.contains("offline"));
    QCOMPARE(topLevelValues(model), (QStringList {"1", "2", "{...}"}));
    // Taken over from the answer, where listAnswer writes "c" unless told otherwise.
    QCOMPARE(model->defaultLanguage(), LanguageC);
    QVERIFY(!actor->isBusy());
}

// With no rows there is nothing to ask, even though a stopped process is current.
void tst_KIVEvaluatePane::emptyListSendsNothing()
{
    Job job;
    KIVEvaluateView view;
    view.model()->refresh();
    // A request that must not happen gives no event to wait for, so the test allows a fixed time
    // in which one would show up.
    QTest::qWait(150);
    QVERIFY(job.fixture.backend.sentNamed(CMD_EVALUATE_EXPRESSION_LIST).isEmpty());
    QCOMPARE(view.model()->rowCount(), 0);
}

void tst_KIVEvaluatePane::withoutAReadyProcessNothingIsSent_data()
{
    QTest::addColumn<QString>("state");
    // Tells whether modelRefreshed is expected. With a running process the refresh stays open;
    // with a finished process or none it ends, although nothing was sent.
    QTest::addColumn<bool>("refreshEnds");
    QTest::newRow("running") << "running" << false;
    QTest::newRow("finished") << "finished" << true;
    QTest::newRow("no process") << "none" << true;
}

void tst_KIVEvaluatePane::withoutAReadyProcessNothingIsSent()
{
    QFETCH(QString, state);
    QFETCH(bool, refreshEnds);
    Job job;
    ScriptedBackend &backend = job.fixture.backend;
    backend.setAnswer(CMD_EVALUATE_EXPRESSION_LIST, listAnswer({{"x", "3"}}));
    KIVEvaluateView view;
    VariableModel *model = view.model();
    view.controller()->peer()->addExpression(QStringLiteral("x"));
    // The row first gets a real value, so that its disappearance below can be seen.
    QTRY_COMPARE(topLevelValues(model), QStringList {"3"});
    QTRY_VERIFY(!model->isRefreshing());
    backend.clearSent();

    // The state changes only after the value has arrived and the request record is cleared, so
    // what is counted afterwards comes from the refresh below.
    if (state == QLatin1String("running"))
        VProcess::getVProcessByRank(0)->setRunning(true);
    else if (state == QLatin1String("finished"))
        VProcess::connectionClosed(ranks("0"), false);
    else
        VProcessGroup::setCurrent(nullptr);
    QSignalSpy refreshed(model, &VariableModel::modelRefreshed);
    model->refresh();
    // Checked without waiting: when no process can answer, the old value goes at once, while the
    // expression stays in the list.
    QCOMPARE(topLevelValues(model), QStringList {""});
    QCOMPARE(topLevelNames(model), QStringList {"x"});
    // Gives a late signal or request time to appear before both are counted.
    QTest::qWait(50);
    QCOMPARE(refreshed.count(), refreshEnds ? 1 : 0);
    QVERIFY(backend.sentNamed(CMD_EVALUATE_EXPRESSION_LIST).isEmpty());
    if (state == QLatin1String("running"))
        VProcess::getVProcessByRank(0)->setRunning(false);
}

// An old value is kept for a moment during a refresh and removed only if the answer takes too
// long.
void tst_KIVEvaluatePane::slowAnswerClearsTheOldValuesFirst()
{
    Job job;
    ScriptedBackend &backend = job.fixture.backend;
    backend.setAnswer(CMD_EVALUATE_EXPRESSION_LIST, listAnswer({{"x", "3"}}));
    KIVEvaluateView view;
    VariableModel *model = view.model();
    view.controller()->peer()->addExpression(QStringLiteral("x"));
    QTRY_COMPARE(topLevelValues(model), QStringList {"3"});
    QTRY_VERIFY(!model->isRefreshing());

    backend.setAnswer(CMD_EVALUATE_EXPRESSION_LIST, listAnswer({{"x", "4"}}));
    // The back end now records requests but keeps its answers until release(), which stands for a
    // slow debugger.
    backend.setHoldAnswers(true);
    model->refresh();
    // Still the old value right after the call, in contrast to the case without a ready process,
    // where it goes immediately.
    QCOMPARE(topLevelValues(model), QStringList {"3"});
    QTRY_COMPARE(topLevelValues(model), QStringList {""});
    // The row was cleared by the delay, not by an answer, so the refresh must still be open.
    QVERIFY(model->isRefreshing());
    backend.release();
    // The second script gives 4 instead of 3, so this cannot be the old value coming back.
    QTRY_COMPARE(topLevelValues(model), QStringList {"4"});
}

// An answer that holds no values must still close the refresh, or the pane would wait for ever.
void tst_KIVEvaluatePane::errorAnswerEndsTheRefresh()
{
    Job job;
    ScriptedBackend &backend = job.fixture.backend;
    backend.setAnswer(CMD_EVALUATE_EXPRESSION_LIST, listAnswer({{"x", "3"}}));
    KIVEvaluateView view;
    VariableModel *model = view.model();
    view.controller()->peer()->addExpression(QStringLiteral("x"));
    QTRY_COMPARE(topLevelValues(model), QStringList {"3"});
    QTRY_VERIFY(!model->isRefreshing());
    // An answer of another kind (here a plain one) in place of the values.
    backend.setAnswer(CMD_EVALUATE_EXPRESSION_LIST, [](const ScriptedBackend::Sent &sent) {
        // The reply carries the uid and nodes of the request, so it counts as the answer to it
        // despite its different kind.
        return QStringList {
            ScriptedBackend::plainAnswerText(QStringLiteral("whatis"), sent.uid, sent.nodes)};
    });
    QSignalSpy refreshed(model, &VariableModel::modelRefreshed);
    model->refresh();
    QTRY_COMPARE(refreshed.count(), 1);
    // The old 3 must not stay, since it would look like a current value.
    QCOMPARE(topLevelValues(model), QStringList {""});
}

// The row went while its value was on the way: the others still get theirs.
void tst_KIVEvaluatePane::answerForADeletedRow()
{
    Job job;
    ScriptedBackend &backend = job.fixture.backend;
    backend.setAnswer(CMD_EVALUATE_EXPRESSION_LIST, listAnswer({{"a", "1"}, {"b", "2"}}));
    KIVEvaluateView view;
    VariableModel *model = view.model();
    view.controller()->peer()->addExpression(QStringLiteral("a"));
    view.controller()->peer()->addExpression(QStringLiteral("b"));
    QTRY_VERIFY(!model->isRefreshing());
    // New values tell the held answer from the first one, which gave 1 and 2.
    backend.setAnswer(CMD_EVALUATE_EXPRESSION_LIST, listAnswer({{"a", "5"}, {"b", "6"}}));
    backend.setHoldAnswers(true);
    model->refresh();
    // The request for both rows is already out. Deleting "a" moves "b" from row 1 to row 0, so
    // matching the answer by position would give "b" the 5 instead of its own 6.
    model->deleteExpression(0);
    backend.release();
    QTRY_VERIFY(!model->isRefreshing());
    QCOMPARE(topLevelNames(model), QStringList {"b"});
    QCOMPARE(topLevelValues(model), QStringList {"6"});
}

// Runs without a Job: reading and writing the list needs no process.
void tst_KIVEvaluatePane::evaluationFileRoundTrip()
{
    const QString path = mDir.filePath(QStringLiteral("roundtrip.def"));
    QVERIFY(writeFile(path, HexVectorFile));
    KIVEvaluateView first;
    QString error;
    QVERIFY(first.controller()->loadEvaluations(path, &error));
    VariableModel *model = first.model();
    QCOMPARE(topLevelNames(model), (QStringList {"a", "b"}));
    const VariableItem a = model->variableItem(model->index(0, 0));
    QCOMPARE(a.vectorElementCount(), 8);
    QCOMPARE(a.viewMode(), ViewModeHexadecimal);
    // The item without a viewMode attribute gets the default, and the save below leaves the
    // attribute out again.
    QCOMPARE(model->variableItem(model->index(1, 0)).viewMode(), ViewModeDefault);

    const QString copy = mDir.filePath(QStringLiteral("copy.def"));
    QVERIFY(first.controller()->saveEvaluations(copy, &error));
    // Equal text shows that nothing was lost or added on the way through the model.
    QCOMPARE(readFile(copy), QString::fromLatin1(HexVectorFile));
}

void tst_KIVEvaluatePane::loadReplacesAndEvaluates()
{
    Job job;
    ScriptedBackend &backend = job.fixture.backend;
    // Neither "y" nor "b" is in the table, so both get answers without a value.
    backend.setAnswer(CMD_EVALUATE_EXPRESSION_LIST, listAnswer({{"a", "5"}, {"x", "1"}}));
    KIVEvaluateView view;
    VariableModel *model = view.model();
    view.controller()->peer()->addExpression(QStringLiteral("x"));
    view.controller()->peer()->addExpression(QStringLiteral("y"));
    // The requests for the two added rows must be over before the record is cleared, or they would
    // be counted with the one from the load.
    QTRY_VERIFY(!model->isRefreshing());
    backend.clearSent();
    const QString path = mDir.filePath(QStringLiteral("replace.def"));
    QVERIFY(writeFile(path, HexVectorFile));
    QString error;
    QVERIFY(view.controller()->loadEvaluations(path, &error));
    QCOMPARE(topLevelNames(model), (QStringList {"a", "b"}));
    // Loading two expressions must cause one request for the list, not one for each item.
    QTRY_COMPARE(backend.sentNamed(CMD_EVALUATE_EXPRESSION_LIST).size(), 1);
    // The first expression is sent with its vector setting applied, so it is taken from the model
    // instead of being written as "a".
    QCOMPARE(
        backend.sentNamed(CMD_EVALUATE_EXPRESSION_LIST)
            .first()
            .parameters.value("expressions")
            .toStringList(),
        (QStringList {
            model->variableItem(model->index(0, 0)).expression(VariableItem::IncludeItemSettings),
            "b"}));
    // The answer for "b" has no value, and the refresh has to end all the same.
    QTRY_VERIFY(!model->isRefreshing());
}

void tst_KIVEvaluatePane::badFilesAreRefused_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason");
    // Well-formed, and it even contains an evaluations element, but not as the root. The message
    // must name the root that was found.
    QTest::newRow("session file") << QByteArray("<?xml version=\"1.0\"?>\n<session>"
                                                "<evaluations><item name=\"a\"/></evaluations>"
                                                "</session>\n")
                                  << "\"session\"";
    QTest::newRow("not XML") << QByteArray("name=a\n") << "";
    QTest::newRow("cut short") << QByteArray("<?xml version=\"1.0\"?>\n<evaluations><item na")
                               << "";
    QTest::newRow("empty") << QByteArray() << "";
    // The single dash is a marker, not content: the test then writes no file at all.
    QTest::newRow("missing") << QByteArray("-") << "";
}

// A refused file must leave the list as it was and give a message of the form "path: reason".
void tst_KIVEvaluatePane::badFilesAreRefused()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    const QString path = mDir.filePath(QStringLiteral("bad.def"));
    // All rows use the same path, so the file of the previous row has to go, above all for the row
    // that tests a missing one.
    QFile::remove(path);
    if (content != "-")
        QVERIFY(writeFile(path, content));
    KIVEvaluateView view;
    view.controller()->peer()->addExpression(QStringLiteral("kept"));
    QString error;
    QVERIFY(!view.controller()->loadEvaluations(path, &error));
    // Loading normally replaces the list, so a refusal has to be settled before the old rows are
    // removed.
    QCOMPARE(topLevelNames(view.model()), QStringList {"kept"});
    QVERIFY2(error.startsWith(path + QStringLiteral(": ")), qPrintable(error));
    // The 2 stands for the colon and space after the path, so some reason has to follow them.
    QVERIFY2(error.size() > path.size() + 2, qPrintable(error));
    QVERIFY2(error.contains(reason), qPrintable(error));
}

void tst_KIVEvaluatePane::savingReplacesTheWholeFile()
{
    const QString path = mDir.filePath(QStringLiteral("long.def"));
    // Far longer than the text to be saved. If the file were overwritten in place without being
    // cut, a tail of "x" would remain.
    QVERIFY(writeFile(path, QByteArray(4096, 'x')));
    KIVEvaluateView view;
    view.controller()->peer()->addExpression(QStringLiteral("x"));
    QString error;
    QVERIFY(view.controller()->saveEvaluations(path, &error));
    QCOMPARE(readFile(path),
             QString("<?xml version=\"1.0\"?>\n<evaluations>\n"
                     "    <item name=\"x\"/>\n</evaluations>\n"));
    // No temporary file stays behind.
    QCOMPARE(QDir(mDir.path()).entryList({"long.def*"}, QDir::Files), QStringList {"long.def"});
}

void tst_KIVEvaluatePane::failedSaveIsReported()
{
    KIVEvaluateView view;
    view.controller()->peer()->addExpression(QStringLiteral("x"));
    // A name the dialog takes, in a folder that is there, whose file cannot
    // be written: it links into a folder that is not.
    const QString path = mDir.filePath(QStringLiteral("out.def"));
    // The first argument is the target and the second the link, so "out.def" exists as a name but
    // leads into a missing folder.
    QVERIFY(QFile::link(mDir.filePath(QStringLiteral("no/such/folder/out.def")), path));
    QString title;
    QString text;
    // Both answers are arranged up front, in the order the windows come: saveEvaluations() returns
    // only after the file dialog and the error box are closed.
    answerFileDialog(this, path);
    readNextMessageBox(this, &title, &text);
    view.evaluateUi()->saveEvaluations();
    // The dialog may have made the name absolute its own way.
    QCOMPARE(title, QString("Error"));
    // Looks for the file name instead of the full path. A position above 0 means that a folder
    // stands before it.
    const int colon = text.indexOf(QStringLiteral("out.def: "));
    QVERIFY2(colon > 0, qPrintable(text));
    // "out.def: " is 9 characters long, so the text must go on with a reason.
    QVERIFY(text.size() > colon + 9);
}

// The path leads the box's text: shown as written, never read as markup.
void tst_KIVEvaluatePane::failedLoadShowsThePathAsWritten()
{
    KIVEvaluateView view;
    // Holds both a tag and an entity. Read as markup, the name would appear as a bold "a&b.def",
    // which is not the file's name.
    const QString path = mDir.filePath(QStringLiteral("<b>a&amp;b.def"));
    QVERIFY(writeFile(path, "not evaluations"));
    QString text;
    // Starts at the value the test must not end with, so a box left at its automatic format fails
    // the last check.
    Qt::TextFormat format = Qt::AutoText;
    answerFileDialog(this, path);
    // Written out here because readNextMessageBox does not report the text format.
    answerNextModal<QMessageBox>(this, [&text, &format](QMessageBox *box) {
        text = box->text();
        format = box->textFormat();
        box->accept();
    });
    view.evaluateUi()->loadEvaluations();
    QVERIFY2(text.contains(QStringLiteral("<b>a&amp;b.def: ")), qPrintable(text));
    QCOMPARE(int(format), int(Qt::PlainText));
}

void tst_KIVEvaluatePane::failedSaveKeepsTheOldFile()
{
    // A folder in the place of the file: the new text cannot replace it.
    const QString path = mDir.filePath(QStringLiteral("taken.def"));
    QVERIFY(QDir(mDir.path()).mkpath(QStringLiteral("taken.def")));
    // With a file in it the folder cannot simply be removed to make room for the new one, and the
    // content shows later whether it was touched.
    QVERIFY(writeFile(path + QStringLiteral("/inside"), "old"));
    KIVEvaluateView view;
    view.controller()->peer()->addExpression(QStringLiteral("x"));
    QString error;
    QVERIFY(!view.controller()->saveEvaluations(path, &error));
    QVERIFY2(error.startsWith(path + QStringLiteral(": ")), qPrintable(error));
    QCOMPARE(readFile(path + QStringLiteral("/inside")), QString("old"));
    // Only the folder itself may match, so the failed save has left no temporary file beside it.
    QCOMPARE(QDir(mDir.path()).entryList({"taken.def*"}, QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList {"taken.def"});
}

void tst_KIVEvaluatePane::loadFromTheMenuReportsErrors()
{
    const QString path = mDir.filePath(QStringLiteral("session.def"));
    // Well-formed XML with the wrong root, so the refusal comes from the controller's check and
    // not from the parser.
    QVERIFY(writeFile(path, "<?xml version=\"1.0\"?>\n<session/>\n"));
    KIVEvaluateView view;
    view.controller()->peer()->addExpression(QStringLiteral("kept"));
    QString title;
    QString text;
    answerFileDialog(this, path);
    readNextMessageBox(this, &title, &text);
    // trigger() runs the whole load, including both windows, before it returns, so the results can
    // be checked on the next line.
    menuEntry(&view, QStringLiteral("L&oad Evaluations..."))->trigger();
    QCOMPARE(title, QString("Error"));
    QVERIFY2(text.startsWith(path + QStringLiteral(": ")), qPrintable(text));
    QCOMPARE(topLevelNames(view.model()), QStringList {"kept"});

    // A good file through the menu replaces the list.
    QVERIFY(writeFile(path, HexVectorFile));
    // Only the file dialog gets an answer this time, as a good file brings up no message box.
    answerFileDialog(this, path);
    menuEntry(&view, QStringLiteral("L&oad Evaluations..."))->trigger();
    QCOMPARE(topLevelNames(view.model()), (QStringList {"a", "b"}));
}

void tst_KIVEvaluatePane::sessionFilesKeepTheList()
{
    // Lives outside the block, so the saved text outlasts the view it came from. That view is gone
    // before the second is created, which leaves only one to take the load.
    QString session;
    {
        KIVEvaluateView view;
        const QString path = mDir.filePath(QStringLiteral("session-source.def"));
        QVERIFY(writeFile(path, HexVectorFile));
        QString error;
        QVERIFY(view.controller()->loadEvaluations(path, &error));
        session = Saveable::saveSettings(true);
    }
    QDomDocument document;
    QVERIFY(document.setContent(session));
    // In a session file the list is a child of the root, whereas in an evaluations file it is the
    // root itself.
    const QDomElement element = document.documentElement().firstChildElement("evaluations");
    QCOMPARE(element.elementsByTagName("item").size(), 2);
    QCOMPARE(element.firstChildElement("item").attribute("vector"), QString("8"));

    KIVEvaluateView other;
    // Shows that the early pass leaves the list alone and that the late one replaces it instead of
    // adding to it.
    other.controller()->peer()->addExpression(QStringLiteral("old"));
    // The first pass leaves the evaluations for the second.
    QVERIFY(Saveable::loadSettings(session, Saveable::LoadEarly, QString(), true));
    QCOMPARE(topLevelNames(other.model()), QStringList {"old"});
    QVERIFY(Saveable::loadSettings(session, Saveable::LoadLate, QString(), true));
    QCOMPARE(topLevelNames(other.model()), (QStringList {"a", "b"}));
    QCOMPARE(other.model()->variableItem(other.model()->index(0, 0)).viewMode(),
             ViewModeHexadecimal);
}

void tst_KIVEvaluatePane::addDialog()
{
    KIVEvaluateView view;
    QString title;
    QString prompt;
    bool buddy = false;
    // Capturing by reference works because the function runs while trigger() below is still
    // waiting, with all locals alive.
    answerNextModal<AddEvaluateDialog>(this, [&](AddEvaluateDialog *dialog) {
        title = dialog->windowTitle();
        prompt = dialog->findChild<QLabel *>("TextLabel1")->text();
        auto *field = dialog->findChild<VariableLineEdit *>("expr");
        // The buddy link is what makes the label's shortcut letter move the focus to the field.
        buddy = dialog->findChild<QLabel *>("TextLabel1")->buddy() == field;
        // Spaces around a new expression are dropped: "  s.a " is added as "s.a". Editing keeps
        // them, see editDialog.
        field->setText(QStringLiteral("  s.a "));
        // Presses the real button to cover its connection; other tests call okClicked() directly.
        dialog->findChild<QDialogButtonBox *>("buttonBox")->button(QDialogButtonBox::Ok)->click();
    });
    menuEntry(&view, QStringLiteral("&Add Expression..."))->trigger();
    QCOMPARE(title, QString("Add Evaluate"));
    QCOMPARE(prompt, QString("E&nter expression to add:"));
    QVERIFY(buddy);
    QCOMPARE(topLevelNames(view.model()), QStringList {"s.a"});
    QTRY_VERIFY(!QApplication::activeModalWidget());
}

void tst_KIVEvaluatePane::emptyDialogChangesNothing()
{
    KIVEvaluateView view;
    view.controller()->peer()->addExpression(QStringLiteral("x"));
    // Adding and editing share the dialog, and an empty text must be ignored by both. In
    // particular, an edit must not blank or delete the row.
    for (const bool edit : {false, true}) {
        answerNextModal<AddEvaluateDialog>(this, [](AddEvaluateDialog *dialog) {
            dialog->setText(QString());
            dialog->okClicked();
        });
        if (edit)
            view.evaluateUi()->editExpression(view.model()->index(0, 0));
        else
            view.evaluateUi()->addExpression();
        QCOMPARE(topLevelNames(view.model()), QStringList {"x"});
    }
    // Cancel too.
    answerNextModal<AddEvaluateDialog>(this, [](AddEvaluateDialog *dialog) {
        // The text is valid on purpose, so only Cancel can be the reason that nothing is added.
        dialog->setText(QStringLiteral("y"));
        dialog->findChild<QDialogButtonBox *>("buttonBox")
            ->button(QDialogButtonBox::Cancel)
            ->click();
    });
    view.evaluateUi()->addExpression();
    QCOMPARE(topLevelNames(view.model()), QStringList {"x"});
}

void tst_KIVEvaluatePane::editDialog()
{
    KIVEvaluateView view;
    EvaluateController *peer = view.controller()->peer();
    // A row ahead of the edited one, so an edit applied to the wrong row would show.
    peer->addExpression(QStringLiteral("first"));
    peer->addExpression(QStringLiteral("x + 1"));
    QString title;
    QString prompt;
    QString shown;
    QString selected;
    answerNextModal<AddEvaluateDialog>(this, [&](AddEvaluateDialog *dialog) {
        title = dialog->windowTitle();
        prompt = dialog->prompt();
        auto *field = dialog->findChild<VariableLineEdit *>("expr");
        shown = field->text();
        // The whole text starts out selected, so typing replaces it.
        selected = field->selectedText();
        field->setText(QStringLiteral(" y "));
        dialog->okClicked();
    });
    // The menu entry works on the current index, so this has to come before the trigger.
    view.setCurrentIndex(view.model()->index(1, 0));
    menuEntry(&view, QStringLiteral("Edit E&xpression..."))->trigger();
    QCOMPARE(title, QString("Edit Evaluate"));
    QCOMPARE(prompt, QString("E&dit expression:"));
    QCOMPARE(shown, QString("x + 1"));
    QCOMPARE(selected, QString("x + 1"));
    // The edited text is stored as typed, spaces included, in contrast to a newly added one.
    QCOMPARE(topLevelNames(view.model()), (QStringList {"first", " y "}));

    // The prompt comes back after a language change.
    AddEvaluateDialog dialog;
    dialog.setPrompt(QStringLiteral("other"));
    // Sending the event directly needs no translator. The dialog sets its texts again, which puts
    // the default prompt in place of "other".
    QEvent change(QEvent::LanguageChange);
    QApplication::sendEvent(&dialog, &change);
    QCOMPARE(dialog.prompt(), QString("E&nter expression to add:"));
}

// The Delete key removes whole expressions only; with a member selected it does nothing.
void tst_KIVEvaluatePane::deleteKey()
{
    Job job;
    job.fixture.backend.setAnswer(CMD_EVALUATE_EXPRESSION_LIST,
                                  listAnswer({{"s", "{...=...}"}, {"t", "1"}}));
    // The list answer marks the members of "s" as left out, so opening the row sends this second
    // command to get them.
    job.fixture.backend.setAnswer(CMD_EVALUATE_EXPRESSION, fixedAnswer(QStringLiteral("s{m=1}")));
    KIVEvaluateView view;
    VariableModel *model = view.model();
    view.controller()->peer()->addExpression(QStringLiteral("s"));
    view.controller()->peer()->addExpression(QStringLiteral("t"));
    QTRY_VERIFY(!model->isRefreshing());
    const QModelIndex s = model->index(0, 0);
    // True because the back end reported members without sending them.
    QVERIFY(model->canFetchMore(s));
    model->fetchMore(s);
    QTRY_COMPARE(model->index(0, 0, s).data().toString(), QString("m"));

    // Selects member "m". Neither the list nor the member count may change.
    view.setCurrentIndex(model->index(0, 0, s));
    QTest::keySequence(&view, QKeySequence::Delete);
    QCOMPARE(topLevelNames(model), (QStringList {"s", "t"}));
    QCOMPARE(model->rowCount(s), 1);
    view.setCurrentIndex(s);
    QTest::keySequence(&view, QKeySequence::Delete);
    QCOMPARE(topLevelNames(model), QStringList {"t"});
    // Other keys still move the selection.
    view.setCurrentIndex(model->index(0, 0));
    QTest::keyClick(&view, Qt::Key_Down);
    QCOMPARE(topLevelNames(model), QStringList {"t"});
}

void tst_KIVEvaluatePane::doubleClick()
{
    KIVEvaluateView view;
    // Tall enough to leave free space below the single row, which the first double click needs.
    view.resize(400, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.controller()->peer()->addExpression(QStringLiteral("x"));
    int opened = 0;
    answerNextModal<AddEvaluateDialog>(this, [&opened](AddEvaluateDialog *dialog) {
        ++opened;
        dialog->setText(QStringLiteral("below"));
        dialog->okClicked();
    });
    const QPoint empty(20, view.viewport()->height() - 10);
    // Makes sure the point really is below the rows; on a row the click would take the other path.
    QVERIFY(!view.indexAt(empty).isValid());
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, empty);
    QCOMPARE(opened, 1);
    QCOMPARE(topLevelNames(view.model()), (QStringList {"x", "below"}));

    // On a row the tree's own handling runs: nothing is added. A dialog that
    // comes up is closed, and must not be "Add Evaluate".
    QObject guard;
    QString title;
    answerNextModal<AddEvaluateDialog>(&guard, [&title](AddEvaluateDialog *dialog) {
        title = dialog->windowTitle();
        dialog->cancelClicked();
    });
    const QRect row = view.visualRect(view.model()->index(0, 0));
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, row.center());
    // A double click on a row may open nothing, so there is no event to wait for and a fixed time
    // has to do.
    QTest::qWait(100);
    QVERIFY2(title != QLatin1String("Add Evaluate"), qPrintable(title));
    QCOMPARE(opened, 1);
    QCOMPARE(topLevelNames(view.model()), (QStringList {"x", "below"}));
}

// Builds the drag events by hand and sends them to the viewport, where Qt delivers real ones.
void tst_KIVEvaluatePane::dropsOfText()
{
    KIVEvaluateView view;
    QMimeData text;
    text.setText(QStringLiteral(" a\nb "));
    // The source offers both copy and move. The view has to pick copy, as a move would invite the
    // source to remove its text.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, &text, Qt::LeftButton, {});
    QApplication::sendEvent(view.viewport(), &enter);
    QVERIFY(enter.isAccepted());
    QCOMPARE(enter.dropAction(), Qt::CopyAction);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction | Qt::MoveAction, &text, Qt::LeftButton, {});
    QApplication::sendEvent(view.viewport(), &drop);
    QVERIFY(drop.isAccepted());
    // The line break and the outer spaces go, so " a\nb " becomes the one expression "ab" and not
    // two.
    QCOMPARE(topLevelNames(view.model()), QStringList {"ab"});

    QMimeData other;
    other.setData(QStringLiteral("application/octet-stream"), "x");
    QDragEnterEvent refused(QPoint(5, 5), Qt::CopyAction, &other, Qt::LeftButton, {});
    QApplication::sendEvent(view.viewport(), &refused);
    QVERIFY(!refused.isAccepted());
    // Checked apart from the enter event, because each drag event is accepted or refused for
    // itself.
    QDragMoveEvent move(QPoint(5, 5), Qt::CopyAction, &other, Qt::LeftButton, {});
    QApplication::sendEvent(view.viewport(), &move);
    QVERIFY(!move.isAccepted());
}

// Each added expression is logged once, with line breaks removed. Opening a row to see its members
// is not logged.
void tst_KIVEvaluatePane::addedExpressionsAreLogged()
{
    Job job;
    job.fixture.backend.setAnswer(CMD_EVALUATE_EXPRESSION_LIST, listAnswer({{"s", "{...=...}"}}));
    job.fixture.backend.setAnswer(CMD_EVALUATE_EXPRESSION,
                                  fixedAnswer(QStringLiteral("s{m=1,n=2}")));
    KIVEvaluateView view;
    view.controller()->peer()->addExpression(QStringLiteral("s"));
    view.controller()->peer()->addExpression(QStringLiteral("a\nb"));
    QTRY_VERIFY(!view.model()->isRefreshing());
    const QModelIndex s = view.model()->index(0, 0);
    QVERIFY(view.model()->canFetchMore(s));
    view.model()->fetchMore(s);
    // Two members are in the model now, yet the message list below must still hold only the two
    // additions.
    QTRY_COMPARE(view.model()->rowCount(s), 2);
    QStringList texts;
    for (const LogMessage &message : qAsConst(mMessages)) {
        QCOMPARE(message.type(), LogMessage::Evaluation);
        QVERIFY(message.ranks().isEmpty());
        texts << message.text();
    }
    QCOMPARE(texts,
             (QStringList {"Add Expression to Evaluate: s", "Add Expression to Evaluate: ab"}));
    // The type must also be found by its name.
    QCOMPARE(LogMessage::typeFromName(QStringLiteral("user-action-evaluation")),
             LogMessage::Evaluation);
}

void tst_KIVEvaluatePane::valuesAreLoggedOncePerBurst()
{
    Job job;
    job.fixture.backend.setAnswer(CMD_EVALUATE_EXPRESSION_LIST,
                                  listAnswer({{"a", "1"}, {"b", "2"}}));
    KIVEvaluateView view;
    view.controller()->peer()->addExpression(QStringLiteral("a"));
    view.controller()->peer()->addExpression(QStringLiteral("b"));
    // Adding rows logs values too. They must have arrived, and queued events must have run, before
    // the list is cleared.
    QTRY_COMPARE(topLevelValues(view.model()), (QStringList {"1", "2"}));
    QTRY_VERIFY(!view.model()->isRefreshing());
    QCoreApplication::processEvents();
    mData.clear();
    view.model()->refresh();
    QTRY_VERIFY(!view.model()->isRefreshing());
    QTRY_COMPARE(mData.size(), 1);
    // One more round of events, in which a separate record for the second value would turn up.
    QCoreApplication::processEvents();
    QCOMPARE(mData.size(), 1);
    const LogData &data = mData.first();
    QCOMPARE(data.type(), LogData::Evaluate);
    QVERIFY(data.ranks().isEmpty());
    const QVariantMap values = data.data().toMap();
    // A QVariantMap keeps its keys sorted, so this order does not depend on the order of the rows.
    QCOMPARE(values.keys(), (QStringList {"a", "b"}));
    // Each entry is a list whose third element, index 2, holds the value as text.
    QCOMPARE(values.value("a").toList().value(2).toString(), QString("1"));
    QCOMPARE(values.value("b").toList().value(2).toString(), QString("2"));
}

void tst_KIVEvaluatePane::debuggerVariablesAreLoggedWithTheirMembers()
{
    Job job;
    job.fixture.backend.setAnswer(CMD_EVALUATE_EXPRESSION_LIST,
                                  listAnswer({{"$1", "{...}"}, {"x", "1"}}));
    KIVEvaluateView view;
    VariableModel *model = view.model();
    view.controller()->peer()->addExpression(QStringLiteral("$1"));
    view.controller()->peer()->addExpression(QStringLiteral("x"));
    QTRY_COMPARE(topLevelValues(model), (QStringList {"{...}", "1"}));
    QTRY_VERIFY(!model->isRefreshing());
    // Called directly instead of waiting for the refresh to log, so the last record is the one
    // made here.
    view.controller()->logModel();
    QVERIFY(!mData.isEmpty());
    const QVariantMap values = mData.last().data().toMap();
    // The debugger variable's entry is its offline record: tags, sparkline
    // and its members as text; the others keep their shown value.
    const QVariantList record = model->offlineVariableAsVariant(QStringLiteral("$1"));
    const QVariantList logged = values.value("$1").toList();
    QCOMPARE(logged.size(), record.size());
    QCOMPARE(logged.value(2).toString(), record.value(2).toString());
    QCOMPARE(logged.value(0).toString(), record.value(0).toString());
    QCOMPARE(values.value("x").toList().value(2).toString(), QString("1"));
}

// A run without a user asks for the offline form of the list and logs the
// values only once its start-up is over.
void tst_KIVEvaluatePane::offlineRun()
{
    Job job;
    // Stands in for the command line of a run without a user. It is local, so the global pointer
    // to it must be put back before the test ends.
    TestParser offline({}, false);
    // std::exchange installs the new parser and hands back the old one in one step. This comes
    // before the view is created, so the pane sees an offline run from the start.
    ArgParser *saved = std::exchange(ArgParser::commandLine, &offline);
    // Puts the session back into its start-up phase, during which values are fetched but not
    // logged.
    job.fixture.session->setStartupFinished(false);
    job.fixture.backend.setAnswer(CMD_EVALUATE_EXPRESSION_LIST, listAnswer({{"x", "1"}}));
    KIVEvaluateView view;
    view.controller()->peer()->addExpression(QStringLiteral("x"));
    QTRY_COMPARE(topLevelValues(view.model()), QStringList {"1"});
    const QList<ScriptedBackend::Sent> sent
        = job.fixture.backend.sentNamed(CMD_EVALUATE_EXPRESSION_LIST);
    QVERIFY(!sent.isEmpty());
    QCOMPARE(sent.last().parameters.value("offline").toString(), QString("yes"));
    // Lets pending events run before the list is cleared, so that the check after logModel() looks
    // at that call alone.
    QCoreApplication::processEvents();
    mData.clear();
    view.controller()->logModel();
    QVERIFY(mData.isEmpty());
    // The only change between the two calls, so it alone decides that the second one logs.
    job.fixture.session->setStartupFinished(true);
    view.controller()->logModel();
    QCOMPARE(mData.size(), 1);
    // Restored while the local parser still exists, since later code reads the same pointer.
    ArgParser::commandLine = saved;
}

// Supplies main() with an application object, which widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(tst_KIVEvaluatePane)
#include "tst_kivevaluatepane.moc"
