/*
 * Checks how the controller, the UI object and the context menu of a variable pane work together
 * on one model. Tests fill the model, change a setting or choose a row, and then read logbook
 * signals, the state of menu actions or the requests a recording actor has noted. Settings reach
 * the pane through a KIVConfig that init() creates afresh for each test in a temporary directory,
 * without being handed to the pane. Logging and the reaction to a new focus are queued, so several
 * tests first check that nothing has happened yet and then wait.
 */
#include "variableviewtesting.h"

#include "common/widgets/tests/modalanswer.h"
#include "debugger/session/tests/sessionfixture.h"
#include "debugger/session/vprocessgroup.h"
#include "debugger/variables/viewasvectordialog.h"

#include "common/config/kivconfig.h"
#include "debugger/logbook/logdata.h"
#include "debugger/logbook/logmessage.h"
#include "debugger/session/morphable.h"
#include "debugger/variables/configaction.h"
#include "debugger/variables/kivvariablecontextmenu.h"
#include "debugger/variables/kivvariablecontroller.h"
#include "debugger/variables/kivvariableui.h"
#include "debugger/variables/variablecontroller.h"
#include "debugger/variables/variablemodel.h"

#include <QItemSelectionModel>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using variableviewtesting::populate;

namespace {

// Makes morphToFocus() callable from a test, so a change of focus can be delivered to the
// controller directly.
class FocusController : public KIVVariableController
{
public:
    using KIVVariableController::KIVVariableController;
    using KIVVariableController::morphToFocus;
};

// A debugger pane on the generic view: model, controller, UI and menu.
struct Pane
{
    // Each object takes the ones before it, so the order is fixed. The model gets no actor here; a
    // test that needs to see requests puts a RecordingVariableActor on it.
    Pane()
    {
        model = new VariableModel(&view);
        view.setModel(model);
        controller = new FocusController(model, &view);
        ui = new KIVVariableUi(controller, &view);
        // Set afterwards because the two refer to each other: the UI needs the controller in its
        // constructor, so the controller cannot be given its UI in its own.
        controller->setUi(ui);
        menu = new KIVVariableContextMenu(ui, controller, &view, &view);
        // Puts the menu's entries on the view as actions, which is where entry() looks for them.
        KIVVariableContextMenu::installOn(&view, menu);
    }

    // Compares the full text including the & of the shortcut, so "View Array" would not find "View
    // A&rray". An entry that is not found gives null, which the qobject_cast checks in the tests
    // turn into a failure.
    QAction *entry(const QString &name) const
    {
        for (QAction *action : view.actions()) {
            if (action->text() == name)
                return action;
        }
        return nullptr;
    }

    TestVariableView view;
    VariableModel *model = nullptr;
    FocusController *controller = nullptr;
    KIVVariableUi *ui = nullptr;
    KIVVariableContextMenu *menu = nullptr;
};

} // namespace

class tst_KIVVariableLayer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void burstOfChangesLogsOnce();
    void largePaneLogsInSteps();
    void noLogWithoutModeOrValues_data();
    void noLogWithoutModeOrValues();
    void controllerWithoutPeerSetsUpLater();
    void focusChangeAsksForSparklines();
    void sortFollowsTheSetting();
    void pointerDetailsFollowMemoryDebugging_data();
    void pointerDetailsFollowMemoryDebugging();
    void compareAcrossProcessesInGroupModeOnly_data();
    void compareAcrossProcessesInGroupModeOnly();
    void viewArrayLooksAgainAfterARefresh();
    void viewArrayOfATopLevelRowInAnotherLanguage();
    void pointerDetailsOfTheCurrentProcess();
    void paneGoneWhileTheVectorDialogIsOpen();

private:
    // Holds the files of m_config, so it has to be created before the configuration and released
    // after it.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<KIVConfig> m_config;
};

void tst_KIVVariableLayer::initTestCase()
{
    // QSignalSpy stores signal arguments as QVariant, so the type has to be registered before a
    // spy on dataLogged can record an entry.
    qRegisterMetaType<LogData>();
}

// Runs before each test and data row, so a setting changed by one does not carry over to the next.
// It also comes before any Pane is built, so a pane finds the configuration from the start.
void tst_KIVVariableLayer::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_config = std::make_unique<KIVConfig>(m_dir->filePath("system"), m_dir->filePath("user"));
}

// The group and single process modes are static and would otherwise leak into the next test. The
// configuration goes before the directory, which deletes its files when it is destroyed.
void tst_KIVVariableLayer::cleanup()
{
    Morphable::setGroupMode(true);
    Morphable::setSingleProcessMode(false);
    m_config.reset();
    m_dir.reset();
}

// Filling, clearing and filling again within one turn must give a single entry, written later with
// the values of that moment: x is 6, not 5 and not empty.
void tst_KIVVariableLayer::burstOfChangesLogsOnce()
{
    Pane pane;
    pane.controller->setLogMode(LogData::Locals);
    QCOMPARE(pane.controller->logMode(), LogData::Locals);
    QSignalSpy logged(Logbook::instance(), &Logbook::dataLogged);
    populate(*pane.model, QStringLiteral("x=5,y=7"), LanguageC);
    pane.model->clearTopLevelValues();
    populate(*pane.model, QStringLiteral("x=6,y=7"), LanguageC);
    QCOMPARE(logged.count(), 0);
    QTRY_COMPARE(logged.count(), 1);
    // One more turn, in which a second entry for the same burst would show up.
    QCoreApplication::processEvents();
    QCOMPARE(logged.count(), 1);
    const auto entry = logged.first().first().value<LogData>();
    QCOMPARE(entry.type(), LogData::Locals);
    // No session exists in this test, so the entry carries no ranks.
    QVERIFY(entry.ranks().isEmpty());
    const QVariantMap values = entry.data().toMap();
    QCOMPARE(values.keys(), (QStringList {"x", "y"}));
    // A variable's value is logged as a list, so the check looks for "6" among its elements.
    QVERIFY2(values.value("x").toList().contains(QVariant("6")),
             qPrintable(values.value("x").toStringList().join('|')));
    // The next burst is an entry of its own.
    populate(*pane.model, QStringLiteral("x=7"), LanguageC);
    QTRY_COMPARE(logged.count(), 2);
}

void tst_KIVVariableLayer::largePaneLogsInSteps()
{
    // Three steps' worth of rows and a few more.
    const int rows = 3 * KIVVariableController::logStepRows + 5;
    // Builds v0=0, v1=1 and so on; arg() replaces both places of %1 with the same number. The 5
    // extra rows leave a last step that is not full.
    QStringList locals;
    for (int i = 0; i < rows; ++i)
        locals << QStringLiteral("v%1=%1").arg(i);
    Pane pane;
    pane.controller->setLogMode(LogData::Locals);
    QSignalSpy logged(Logbook::instance(), &Logbook::dataLogged);
    populate(*pane.model, locals.join(QLatin1Char(',')), LanguageC);
    QCOMPARE(pane.model->rowCount(), rows);
    // The rows are read in later turns.
    pane.controller->logModel();
    // Still nothing after an explicit logModel(), since the call returns before the rows have been
    // read.
    QCOMPARE(logged.count(), 0);
    // A change while the rows are read starts the entry again: it holds the
    // values as they are after it, once.
    populate(*pane.model, locals.join(QLatin1Char(',')).replace(QStringLiteral("v7=7"),
                                                                QStringLiteral("v7=70")),
             LanguageC);
    // The text v7=7 occurs once in the list, as v70=70 and v77=77 do not contain it, so just row 7
    // has changed by now.
    QTRY_COMPARE(logged.count(), 1);
    const QVariantMap values = logged.first().first().value<LogData>().data().toMap();
    // The full number of rows shows that none is lost where one step ends and the next begins. The
    // last row, checked below, lies in the step that is not full.
    QCOMPARE(values.size(), rows);
    QVERIFY(values.value(QStringLiteral("v7")).toList().contains(QVariant("70")));
    QVERIFY(values.value(QStringLiteral("v%1").arg(rows - 1))
                    .toList()
                    .contains(QVariant(QString::number(rows - 1))));
    // Leaves time for the reading that was given up to deliver an entry of its own, which would
    // make the count 2.
    QTest::qWait(50);
    QCOMPARE(logged.count(), 1);
}

// Each row lacks one of the two conditions: the first has a value but no mode, the second a mode
// but no rows.
void tst_KIVVariableLayer::noLogWithoutModeOrValues_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("answer");
    QTest::newRow("no mode") << int(LogData::Unknown) << "x=5";
    QTest::newRow("empty model") << int(LogData::Evaluate) << "";
}

void tst_KIVVariableLayer::noLogWithoutModeOrValues()
{
    QFETCH(int, mode);
    QFETCH(QString, answer);
    Pane pane;
    pane.controller->setLogMode(LogData::Type(mode));
    QSignalSpy logged(Logbook::instance(), &Logbook::dataLogged);
    populate(*pane.model, answer, LanguageC);
    // Asks for an entry outright, besides the one that filling the model may cause, so both ways
    // are covered.
    pane.controller->logModel();
    // An entry must not come, so there is no signal to wait for; two turns let queued logging run.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(logged.count(), 0);
}

// A subclass may pass just a parent to the base class and provide its peer in its own constructor
// body. Everything that needs the model must then be set up from setPeer(), as the base
// constructor has none to work with.
void tst_KIVVariableLayer::controllerWithoutPeerSetsUpLater()
{
    class SelfMade : public KIVVariableController
    {
    public:
        SelfMade(VariableModel *model, QObject *parent)
            : KIVVariableController(parent)
        {
            setPeer(new VariableController(model, this), model);
        }
    };
    VariableModel model;
    // Switched on before the controller exists, so the model can pick it up only if setPeer()
    // applies the current setting and does not wait for a change.
    m_config->setSortMembersAlphabetically(true);
    SelfMade controller(&model, nullptr);
    QVERIFY(controller.peer());
    QCOMPARE(controller.peer()->model(), &model);
    QVERIFY(!controller.ui());
    QVERIFY(model.sortMembersAlphabetically());
    controller.setLogMode(LogData::Evaluate);
    QSignalSpy logged(Logbook::instance(), &Logbook::dataLogged);
    populate(model, QStringLiteral("a=1"), LanguageC);
    // Logging works without a UI and shows that the model's changes were connected when the peer
    // was set.
    QTRY_COMPARE(logged.count(), 1);
}

void tst_KIVVariableLayer::focusChangeAsksForSparklines()
{
    Pane pane;
    // Declared after the pane, so it is destroyed while the model it was given still exists.
    RecordingVariableActor actor(pane.model);
    populate(*pane.model, QStringLiteral("x^1=5"), LanguageC);
    pane.controller->morphToFocus(FocusThread);
    // Queued, so that the focus is in place when the request is built.
    QVERIFY(actor.requests().isEmpty());
    // The row x^1=5 supplies all three parts of the request: expression x, value 5 and tag 1.
    QTRY_COMPARE(actor.requests(), QStringList {"sparklines x values 5 tags 1"});
}

// Follows the setting in both directions. A change in the configuration reaches the menu entry and
// the model in a later turn, so both are waited for; triggering the entry changes the
// configuration at once and the model after that.
void tst_KIVVariableLayer::sortFollowsTheSetting()
{
    Pane pane;
    ConfigAction *sort = pane.menu->getSortAction();
    QVERIFY(sort);
    QCOMPARE(pane.entry("Sort &Members Alphabetically"), sort);
    QVERIFY(!sort->isChecked());
    QVERIFY(!pane.model->sortMembersAlphabetically());
    m_config->setSortMembersAlphabetically(true);
    QTRY_VERIFY(sort->isChecked());
    QTRY_VERIFY(pane.model->sortMembersAlphabetically());
    // The entry is checked at this point, so triggering it switches sorting off.
    sort->trigger();
    QVERIFY(!m_config->getSortMembersAlphabetically());
    QTRY_VERIFY(!pane.model->sortMembersAlphabetically());
}

// The entry applies when memory debugging is enabled, for good or for this run, and is not
// switched off for this run. The last row shows that switching off wins over the permanent
// setting.
void tst_KIVVariableLayer::pointerDetailsFollowMemoryDebugging_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("temporarilyEnabled");
    QTest::addColumn<bool>("temporarilyDisabled");
    QTest::addColumn<bool>("applies");
    QTest::newRow("off") << false << false << false << false;
    QTest::newRow("on") << true << false << false << true;
    QTest::newRow("on for this run") << false << true << false << true;
    QTest::newRow("on, off for this run") << true << false << true << false;
}

void tst_KIVVariableLayer::pointerDetailsFollowMemoryDebugging()
{
    QFETCH(bool, enabled);
    QFETCH(bool, temporarilyEnabled);
    QFETCH(bool, temporarilyDisabled);
    QFETCH(bool, applies);
    Pane pane;
    populate(*pane.model, QStringLiteral("p=0x1000"), LanguageC);
    QAction *details = pane.entry("View Pointer &Details");
    QVERIFY(qobject_cast<MemoryDebuggingAction *>(details));
    // Disabled until a row is chosen.
    QVERIFY(!details->isEnabled());
    m_config->setMemoryDebuggingEnabled(enabled);
    m_config->setMemoryDebuggingTemporarilyEnabled(temporarilyEnabled);
    m_config->setMemoryDebuggingTemporarilyDisabled(temporarilyDisabled);
    // The row is chosen after the options are set, since choosing it is what lets the entry become
    // enabled, and its state is compared right away.
    pane.view.setCurrentIndex(pane.model->index(0, 0));
    QCOMPARE(details->isEnabled(), applies);
    // A change for this run is followed at once.
    m_config->setMemoryDebuggingTemporarilyDisabled(!temporarilyDisabled);
    // The flag has just been inverted, so the entry now applies where temporarilyDisabled was true
    // before. In the row "on" it goes from enabled to disabled; in "on, off for this run" it goes
    // the other way.
    QTRY_COMPARE(details->isEnabled(),
                 (enabled || temporarilyEnabled) && temporarilyDisabled);
}

void tst_KIVVariableLayer::compareAcrossProcessesInGroupModeOnly_data()
{
    QTest::addColumn<bool>("group");
    QTest::addColumn<bool>("single");
    QTest::addColumn<bool>("applies");
    QTest::newRow("group") << true << false << true;
    QTest::newRow("process") << false << false << false;
    // Group mode alone is not enough: with a single process there is nothing to compare with.
    QTest::newRow("one process") << true << true << false;
}

void tst_KIVVariableLayer::compareAcrossProcessesInGroupModeOnly()
{
    QFETCH(bool, group);
    QFETCH(bool, single);
    QFETCH(bool, applies);
    // Both modes are set before the pane is built, so the test covers the state on choosing a row
    // and not a change of mode while one is chosen.
    Morphable::setGroupMode(group);
    Morphable::setSingleProcessMode(single);
    Pane pane;
    populate(*pane.model, QStringLiteral("x=5"), LanguageC);
    pane.view.setCurrentIndex(pane.model->index(0, 0));
    QAction *compare = pane.entry("Compare Across &Processes");
    QVERIFY(qobject_cast<CompareAcrossProcessesAction *>(compare));
    QCOMPARE(compare->isEnabled(), applies);
}

// The current index is the same before and after the refresh, so no change of row tells the entry
// to check again. It has to do so because of the refresh itself, or it would stay enabled for a
// row that is now Python.
void tst_KIVVariableLayer::viewArrayLooksAgainAfterARefresh()
{
    Pane pane;
    RecordingVariableActor actor(pane.model);
    populate(*pane.model, QStringLiteral("a=1"), LanguageC);
    pane.view.setCurrentIndex(pane.model->index(0, 0));
    QAction *array = pane.entry("View A&rray");
    QVERIFY(qobject_cast<ViewArrayAction *>(array));
    QVERIFY(array->isEnabled());
    // The row keeps its place; its language changes with the next answer.
    actor.setRefreshAnswer(variablesfixture::answer(QStringLiteral("a=1"), QStringLiteral("python")));
    QSignalSpy refreshed(pane.model, &VariableModel::modelRefreshed);
    pane.model->refresh();
    QTRY_COMPARE(refreshed.count(), 1);
    QVERIFY(!array->isEnabled());
}

// The row's language is C already, yet setting C by hand counts as a change from "Auto" and is
// enough to refuse the array view.
void tst_KIVVariableLayer::viewArrayOfATopLevelRowInAnotherLanguage()
{
    Pane pane;
    populate(*pane.model, QStringLiteral("a=1"), LanguageC);
    const QModelIndex a = pane.model->index(0, 0);
    pane.model->setOverrideLanguage(a, LanguageC);
    QSignalSpy viewer(pane.ui, &KIVVariableUi::viewInMDA);
    QString text;
    QString title;
    // Has to be arranged before viewArray(), because the message box is modal and the call does
    // not return until the box is closed.
    answerNextModal<QMessageBox>(this, [&text, &title](QMessageBox *box) {
        text = box->text();
        title = box->windowTitle();
        box->accept();
    });
    pane.ui->viewArray(a, QStringLiteral("a"));
    QCOMPARE(viewer.count(), 0);
    QCOMPARE(title, QString("View Array"));
    QCOMPARE(text,
             QString("You cannot view this variable as an array because the\nvariable language "
                     "(\"C\") has been changed from \"Auto\".\n\nTo set the variable language "
                     "please right click on the variable\nand select \"Edit Type/Language\"."));
}

void tst_KIVVariableLayer::pointerDetailsOfTheCurrentProcess()
{
    Pane pane;
    QSignalSpy details(pane.ui, &KIVVariableUi::showAllocationStack);
    pane.ui->viewPointerDetails(QStringLiteral("p"));
    // No process: nothing to show.
    QCOMPARE(details.count(), 0);
    // Created only now, so the call above runs with no process at all.
    SessionFixture fixture(2);
    VProcessGroup all(QStringLiteral("All"), Qt::gray);
    all.addProcesses(ranks("0-1"));
    // Makes rank 1 the current process, which is stopped and ready to be asked.
    all.setCurrentProcessByIndex(1);
    // A stopped process is not paused: the details follow at once.
    pane.ui->viewPointerDetails(QStringLiteral("p"));
    QCOMPARE(details.count(), 1);
    QCOMPARE(details.first().first().toString(), QString("p"));
    QVERIFY(fixture.backend.sentNamed(QStringLiteral("pause")).isEmpty());
}

// The pane, and with it the UI object, is destroyed inside the dialog's event loop while
// viewAsVector() is still on the stack. After the dialog returns, that call must check that its
// objects still exist before it uses any of them.
void tst_KIVVariableLayer::paneGoneWhileTheVectorDialogIsOpen()
{
    auto pane = std::make_unique<Pane>();
    populate(*pane->model, QStringLiteral("p=0x1000"), LanguageC);
    // A QPointer becomes null when its object is deleted, so the test can tell that the UI is gone
    // without touching freed memory.
    QPointer<KIVVariableUi> ui = pane->ui;
    answerNextModal<ViewAsVectorDialog>(this, [&pane](ViewAsVectorDialog *dialog) {
        dialog->setElementCount(4);
        // The window closes the pane meanwhile; the dialog goes with it.
        pane.reset();
    });
    ui->viewAsVector(pane->model->index(0, 0));
    // A null pane also proves that the dialog was opened, since the pane is reset nowhere but in
    // its handler.
    QVERIFY(!pane);
    QVERIFY(!ui);
}

QTEST_MAIN(tst_KIVVariableLayer)
#include "tst_kivvariablelayer.moc"
