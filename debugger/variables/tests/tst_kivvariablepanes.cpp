/*
 * Tests the four debugger variable panes as whole widgets: how each is wired from view to
 * controller, peer, model and ui, which menu entries it shows in which order, and how a slot call
 * or a menu click becomes a signal carrying an expression. makePane builds a pane from the number
 * in a data row and controllerOf finds its controller again, so one test body runs over several
 * panes. The other tests create a concrete view and work on its model through the ui. Every view
 * is local to its test, so no state passes from one test to the next.
 */
#include "variableviewtesting.h"

#include "common/widgets/tests/modalanswer.h"
#include "debugger/variables/kivvariablecontroller.h"
#include "debugger/variables/kivvariableui.h"
#include "debugger/variables/kivcurrentlinelocalsui.h"
#include "debugger/variables/kivcurrentlineview.h"
#include "debugger/variables/kivevaluateui.h"
#include "debugger/variables/kivevaluateview.h"
#include "debugger/variables/kivlocalsview.h"
#include "debugger/variables/kivregistersview.h"
#include "debugger/variables/variablecontroller.h"
#include "debugger/variables/variablemodel.h"
#include "debugger/variables/viewasvectordialog.h"

#include <QSignalSpy>
#include <QSpinBox>
#include <QtTest>

#include <memory>

using variableviewtesting::populate;

namespace {

// Data rows carry these as int because the "pane" column is declared int, and a value streamed
// into a row must have the type of its column.
enum Pane { Locals, CurrentLine, Evaluate, Registers };

// The caller owns the pane, which has no parent widget. Registers has no case of its own: it
// shares the default branch with any other number, so a new enumerator needs its own case or it
// yields a registers view.
std::unique_ptr<VariableView> makePane(int pane)
{
    switch (pane) {
    case Locals:
        return std::make_unique<KIVLocalsView>();
    case CurrentLine:
        return std::make_unique<KIVCurrentLineView>();
    case Evaluate:
        return std::make_unique<KIVEvaluateView>();
    default:
        return std::make_unique<KIVRegistersView>();
    }
}

// controller() is called on the concrete view classes, so the casts are tried in turn. Expects a
// view from makePane: what is not one of the first three is taken to be the registers view.
KIVVariableController *controllerOf(VariableView *view)
{
    if (auto *locals = qobject_cast<KIVLocalsView *>(view))
        return locals->controller();
    if (auto *currentLine = qobject_cast<KIVCurrentLineView *>(view))
        return currentLine->controller();
    if (auto *evaluate = qobject_cast<KIVEvaluateView *>(view))
        return evaluate->controller();
    return qobject_cast<KIVRegistersView *>(view)->controller();
}

// rowCount() without a parent counts top-level rows, so members of structures do not appear. The
// names are the display text of column 0.
QStringList topLevelNames(const VariableModel *model)
{
    QStringList names;
    for (int row = 0; row < model->rowCount(); ++row)
        names << model->index(row, 0).data().toString();
    return names;
}

} // namespace

// QTest runs the private slots in the order declared here. A slot ending in _data is not a test
// itself but supplies the rows for the slot it is named after.
class tst_KIVVariablePanes : public QObject
{
    Q_OBJECT

private slots:
    void paneHoldsItsObjects_data();
    void paneHoldsItsObjects();
    void uiHandsExpressionsOn_data();
    void uiHandsExpressionsOn();
    void evaluatePaneAddsAndEditsExpressions();
    void shownPaneRefreshesItsModel();
    void viewArrayRefusesAnOverriddenLanguage();
    void viewAsVectorSetsTheCount();
    void menuEntries_data();
    void menuEntries();
    void menuEntriesHandTheRowOn_data();
    void menuEntriesHandTheRowOn();
};

void tst_KIVVariablePanes::paneHoldsItsObjects_data()
{
    QTest::addColumn<int>("pane");
    QTest::addColumn<QString>("uiClass");
    QTest::addColumn<QString>("peerClass");
    QTest::addColumn<bool>("evaluatePeer");
    QTest::newRow("locals") << int(Locals) << "KIVLocalsUi"
                            << "LocalsController" << false;
    QTest::newRow("current line") << int(CurrentLine) << "KIVCurrentLineUi"
                                  << "CurrentLineController" << false;
    QTest::newRow("evaluate") << int(Evaluate) << "KIVEvaluateUi"
                              << "EvaluateController" << true;
    // The registers pane expects the general ui and controller classes, where the other panes have
    // classes of their own.
    QTest::newRow("registers") << int(Registers) << "KIVVariableUi"
                               << "VariableController" << false;
}

void tst_KIVVariablePanes::paneHoldsItsObjects()
{
    QFETCH(int, pane);
    QFETCH(QString, uiClass);
    QFETCH(QString, peerClass);
    QFETCH(bool, evaluatePeer);
    std::unique_ptr<VariableView> view = makePane(pane);
    VariableModel *model = view->model();
    QVERIFY(model);
    // The cast selects QObject's parent(), which names the owner, and not the item lookup that
    // models declare under the same name.
    QCOMPARE(static_cast<QObject *>(model)->parent(), view.get());
    KIVVariableController *controller = controllerOf(view.get());
    QVERIFY(controller);
    QCOMPARE(controller->peer()->model(), model);
    // className() gives the exact runtime class. A qobject_cast would also accept a derived class
    // and so could not tell the general classes from the special ones.
    QCOMPARE(QString(controller->peer()->metaObject()->className()), peerClass);
    QCOMPARE(controller->evaluatePeer() != nullptr, evaluatePeer);
    KIVVariableUi *ui = controller->ui();
    QVERIFY(ui);
    QCOMPARE(QString(ui->metaObject()->className()), uiClass);
    // QCOMPARE needs both sides to have the same type, so the ui is converted to its VariableUi
    // base before the pointers are compared.
    QCOMPARE(view->ui(), static_cast<VariableUi *>(ui));
    QCOMPARE(controller->peer()->ui(), static_cast<VariableUi *>(ui));
    QCOMPARE(ui->parentWidget(), view.get());
    QCOMPARE(qobject_cast<KIVCurrentLineLocalsUi *>(ui) != nullptr,
             pane == Locals || pane == CurrentLine);
    // The generic menu's entries are the view's own actions.
    QCOMPARE(view->contextMenuPolicy(), Qt::ActionsContextMenu);
    QStringList texts;
    for (const QAction *action : view->actions())
        texts << action->text();
    QVERIFY2(texts.contains(QStringLiteral("Copy Expressio&n")), qPrintable(texts.join('|')));
    // Three model settings differ by pane: registers prefix top-level names with "$", locals and
    // current line escape top-level items, and evaluate alone lets names be edited.
    QCOMPARE(model->topLevelVariablePrefix(), pane == Registers ? QString("$") : QString());
    QCOMPARE(model->shouldEscapedTopLevelItem(), pane == Locals || pane == CurrentLine);
    QCOMPARE(model->canEditNames(), pane == Evaluate);
}

// Slots are bare names because invokeMethod() takes them without a parameter list. Signals go
// through SIGNAL(), since the string form of QSignalSpy expects the marker that macro adds. Adding
// to evaluations has two rows, one for each pane that is checked for it.
void tst_KIVVariablePanes::uiHandsExpressionsOn_data()
{
    QTest::addColumn<int>("pane");
    QTest::addColumn<QByteArray>("slot");
    QTest::addColumn<QByteArray>("signal");
    QTest::newRow("watch") << int(Registers) << QByteArray("addWatchpoint")
                           << QByteArray(SIGNAL(addToWatches(QString)));
    QTest::newRow("processes") << int(Evaluate) << QByteArray("compareAcrossProcesses")
                               << QByteArray(SIGNAL(viewInCPC(QString)));
    QTest::newRow("threads") << int(Locals) << QByteArray("compareAcrossThreads")
                             << QByteArray(SIGNAL(viewInCTC(QString)));
    QTest::newRow("find") << int(CurrentLine) << QByteArray("findVariableInFiles")
                          << QByteArray(SIGNAL(findVarInFiles(QString)));
    QTest::newRow("evaluate from locals") << int(Locals) << QByteArray("addToEvaluations")
                                          << QByteArray(SIGNAL(addToEvaluate(QString)));
    QTest::newRow("evaluate from current line")
        << int(CurrentLine) << QByteArray("addToEvaluations")
        << QByteArray(SIGNAL(addToEvaluate(QString)));
}

void tst_KIVVariablePanes::uiHandsExpressionsOn()
{
    QFETCH(int, pane);
    QFETCH(QByteArray, slot);
    QFETCH(QByteArray, signal);
    std::unique_ptr<VariableView> view = makePane(pane);
    KIVVariableUi *ui = controllerOf(view.get())->ui();
    QSignalSpy spy(ui, signal.constData());
    // A signal name that does not resolve fails here, rather than later as a puzzling count of
    // zero.
    QVERIFY(spy.isValid());
    // The ui lives in the calling thread, so the slot runs directly and the spy can be read on the
    // next line. A slot that does not exist makes invokeMethod() return false.
    QVERIFY(QMetaObject::invokeMethod(ui, slot.constData(), Q_ARG(QString, "a[1].b")));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), QString("a[1].b"));
}

// Adding tidies the text: "  a\n+\r\nb  " loses its outer blanks and its line breaks and becomes
// "a+b". Text made up of white space alone adds no row, so "x" lands in row 1, the row that is
// edited afterwards.
void tst_KIVVariablePanes::evaluatePaneAddsAndEditsExpressions()
{
    KIVEvaluateView view;
    EvaluateController *peer = view.controller()->evaluatePeer();
    QVERIFY(peer);
    peer->addExpression(QStringLiteral("  a\n+\r\nb  "));
    peer->addExpression(QStringLiteral(" \n "));
    auto *ui = qobject_cast<KIVEvaluateUi *>(view.controller()->ui());
    QVERIFY(ui);
    ui->addExpression(QStringLiteral("x"));
    QCOMPARE(topLevelNames(view.model()), (QStringList {"a+b", "x"}));
    // An edit keeps the text as it is.
    ui->editExpression(view.model()->index(1, 0), QStringLiteral(" y "));
    QCOMPARE(topLevelNames(view.model()), (QStringList {"a+b", " y "}));
}

void tst_KIVVariablePanes::shownPaneRefreshesItsModel()
{
    KIVLocalsView view;
    QSignalSpy refreshed(view.model(), &VariableModel::modelRefreshed);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Signals sent while the window came up are dropped, so the one counted below belongs to the
    // explicit refresh().
    refreshed.clear();
    view.refresh();
    // Without an actor the refresh cycle ends at once, empty.
    QTRY_COMPARE(refreshed.count(), 1);
    QVERIFY(!view.model()->isRefreshing());
}

// First the accepted case, where "a" has no override and the signal is sent, then the refused one,
// where the spy must stay at 1 and a message must explain why.
void tst_KIVVariablePanes::viewArrayRefusesAnOverriddenLanguage()
{
    KIVLocalsView view;
    populate(*view.model(), QStringLiteral("a=1,s{m=2}"), LanguageC);
    auto *ui = view.controller()->ui();
    QSignalSpy spy(ui, &KIVVariableUi::viewInMDA);
    ui->viewArray(view.model()->index(0, 0), QStringLiteral("a"));
    QCOMPARE(spy.count(), 1);

    const QModelIndex s = view.model()->index(1, 0);
    // The override is put on the structure and not on the member that is opened, so the refusal
    // shows that the rows above a variable count as well.
    view.model()->setOverrideLanguage(s, LanguageFortran);
    view.model()->fetchMore(s);
    const QModelIndex member = view.model()->index(0, 0, s);
    QString text;
    // Set up before viewArray(), because a modal box keeps that call from returning until it is
    // answered.
    clickNextMessageBox(this, QMessageBox::Ok, &text);
    ui->viewArray(member, QStringLiteral("s.m"));
    QCOMPARE(spy.count(), 1);
    // The message has to name the new language, the former one and the row that carries the
    // change, here "s" for the member "s.m".
    QVERIFY2(text.contains(QStringLiteral("(\"Fortran\") has been changed from \"Auto\"")),
             qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("above this variable (\"s\")")), qPrintable(text));
}

void tst_KIVVariablePanes::viewAsVectorSetsTheCount()
{
    KIVEvaluateView view;
    view.controller()->evaluatePeer()->addExpression(QStringLiteral("p"));
    const QModelIndex p = view.model()->index(0, 0);
    // The answer is arranged first since viewAsVector() opens the dialog. The count is read
    // straight after that call, so the accepted 8 must be in the model by the time it returns.
    answerNextModal<ViewAsVectorDialog>(this, [](ViewAsVectorDialog *dialog) {
        dialog->setElementCount(8);
        dialog->accept();
    });
    view.controller()->ui()->viewAsVector(p);
    QCOMPARE(view.model()->variableItem(p).vectorElementCount(), 8);
}

void tst_KIVVariablePanes::menuEntries_data()
{
    const QStringList generic {"Edit Va&lue...", "&Edit Type / Language...", "Copy Expressio&n",
                               "Cop&y Value", "&View As"};
    const QStringList debugger {"View A&rray",
                                "Compare Across &Processes",
                                "Compare Across &Threads",
                                "View Pointer &Details",
                                "&Find Variable in Files",
                                "-",
                                "Sort &Members Alphabetically"};
    // The separator travels with the watchpoint entry, so a pane that includes this block gets
    // both.
    const QStringList watch {"Add &Watchpoint", "-"};
    QTest::addColumn<int>("pane");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("locals") << int(Locals)
                            << QStringList {"&Add to Evaluations"} + watch + generic + debugger;
    QTest::newRow("current line")
        << int(CurrentLine)
        << QStringList {"&Add to Evaluations"} + watch + generic + debugger
            + QStringList {"&Show variables from control statements"};
    const QStringList manage {"&Add Expression...", "Edit E&xpression..."};
    const QStringList pointers {"&Get Address", "Dere&ference Pointer", "&Delete", "Delete All"};
    const QStringList files {"L&oad Evaluations...", "&Save Evaluations...", "-"};
    // The shared block is split to let the file entries in: mid(0, 6) runs from "View A&rray" to
    // the "-" at position 5, and mid(6) is the sort entry alone. A new entry in that block shifts
    // both cuts.
    QTest::newRow("evaluate") << int(Evaluate)
                              << watch + manage + generic + pointers + debugger.mid(0, 6) + files
            + debugger.mid(6);
    QTest::newRow("registers") << int(Registers) << generic;
}

// Compares the complete list, so an extra, missing or moved entry fails. Separators are written as
// "-" to make their places visible, and QTEST fetches the expected "texts" itself.
void tst_KIVVariablePanes::menuEntries()
{
    QFETCH(int, pane);
    std::unique_ptr<VariableView> view = makePane(pane);
    QStringList texts;
    for (const QAction *action : view->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    QTEST(texts, "texts");
}

void tst_KIVVariablePanes::menuEntriesHandTheRowOn_data()
{
    QTest::addColumn<int>("pane");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QByteArray>("signal");
    QTest::newRow("watch") << int(Evaluate) << "Add &Watchpoint"
                           << QByteArray(SIGNAL(addToWatches(QString)));
    QTest::newRow("evaluate") << int(Locals) << "&Add to Evaluations"
                              << QByteArray(SIGNAL(addToEvaluate(QString)));
    QTest::newRow("threads") << int(CurrentLine) << "Compare Across &Threads"
                             << QByteArray(SIGNAL(viewInCTC(QString)));
    QTest::newRow("array") << int(Locals) << "View A&rray"
                           << QByteArray(SIGNAL(viewInMDA(QString)));
    QTest::newRow("find") << int(Evaluate) << "&Find Variable in Files"
                          << QByteArray(SIGNAL(findVarInFiles(QString)));
}

void tst_KIVVariablePanes::menuEntriesHandTheRowOn()
{
    QFETCH(int, pane);
    QFETCH(QString, entry);
    QFETCH(QByteArray, signal);
    std::unique_ptr<VariableView> view = makePane(pane);
    populate(*view->model(), QStringLiteral("count=3"), LanguageC);
    // The entries work on the current row, so the only variable is made current before the enabled
    // state is read and the entry is triggered.
    view->setCurrentIndex(view->model()->index(0, 0));
    QAction *action = nullptr;
    for (QAction *candidate : view->actions()) {
        // The text must match in full, including the "&" of the mnemonic.
        if (candidate->text() == entry)
            action = candidate;
    }
    QVERIFY(action);
    QVERIFY(action->isEnabled());
    QSignalSpy spy(controllerOf(view.get())->ui(), signal.constData());
    action->trigger();
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), QString("count"));
}

// The moc output is included after the class because a Q_OBJECT class declared in a source file
// has no header from which it could be built separately.
QTEST_MAIN(tst_KIVVariablePanes)
#include "tst_kivvariablepanes.moc"
