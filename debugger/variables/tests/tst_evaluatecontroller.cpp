/*
 * Checks the expressions a user adds to a variable model, and the context menu that acts on them,
 * by driving the real controller, model and menu against recorders. An expression enters through
 * the controller or the model, the model's refresh request lands in the recording actor, and a
 * prepared answer comes back later through the event loop. Menu entries are looked up by key and
 * triggered on the row selected in the view; what they do shows up either in the model's rows or
 * in the recorded interface calls. Each test gets its own set of objects from init(), built in
 * dependency order and taken down in reverse by cleanup().
 */
#include "testing/recordingvariableactor.h"
#include "testing/variablesfixture.h"

#include "debugger/variables/evaluatecontextmenu.h"
#include "debugger/variables/variablecontroller.h"
#include "debugger/variables/variableitem.h"
#include "debugger/variables/variablemodel.h"
#include "debugger/variables/variableui.h"
#include "debugger/variables/variableview.h"

#include <QAbstractItemModelTester>
#include <QDomDocument>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// The Evaluate pane's interface as the menu sees it: each call recorded as
// "<operation> <row name>".
class RecordingEvaluateUi : public EvaluateUi
{
public:
    // Takes no index, so it is recorded as the bare word, without the blank and row name that
    // record() appends for the others.
    void addExpression() override { calls << QStringLiteral("addExpression"); }
    void editExpression(const QModelIndex &index) override { record("editExpression", index); }
    void editValue(const QModelIndex &index) override { record("editValue", index); }
    void editType(const QModelIndex &index) override { record("editType", index); }
    void viewAsVector(const QModelIndex &index) override { record("viewAsVector", index); }

    QStringList calls;

private:
    // The name is read at the moment of the call, so calls keeps the text the row had then, even
    // if the row is edited or removed later.
    void record(const char *operation, const QModelIndex &index)
    {
        calls << QStringLiteral("%1 %2").arg(QLatin1String(operation), index.data().toString());
    }
};

// Hands the menu a recorder in place of real editors. The recorder is mutable because ui() is
// const but has to return a pointer through which calls can be added.
class EvaluateTestView : public VariableView
{
public:
    using VariableView::VariableView;
    VariableUi *ui() const override { return &mUi; }
    RecordingEvaluateUi &recordingUi() const { return mUi; }

private:
    mutable RecordingEvaluateUi mUi;
};

// Reads column 0 of the root's rows in order. Members below a row are left out, so the result
// shows whether a menu entry made a new expression or changed an existing one.
QStringList topLevelNames(const VariableModel &model)
{
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row)
        names << model.index(row, 0).data().toString();
    return names;
}

} // namespace

class tst_EvaluateController : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void addedExpressionsLoseBlanksAndLineBreaks_data();
    void addedExpressionsLoseBlanksAndLineBreaks();
    void editKeepsTheText();
    void topLevelRowsRefreshTheModel();
    void fetchedMembersDoNotRefresh();
    void menuOrder();
    void entriesFollowTheRow();
    void deleteAllFollowsTheRows();
    void editExpressionNeedsEditableNames();
    void stripExcessBrackets_data();
    void stripExcessBrackets();
    void addressAndDereference_data();
    void addressAndDereference();
    void addressOfAMemberIsANewExpression();
    void deleteEntries();
    void entriesReachTheUi();

private:
    // Valid between init() and cleanup(), since mActions is filled from createActions() there and
    // emptied again afterwards.
    QAction *entry(const QString &key) const { return mActions.action(key); }
    void select(const QModelIndex &index);
    void setAnswer(const QString &compact);

    // Declared in the order init() builds them. Later members are given raw pointers to earlier
    // ones, so the model has to come first and be released last.
    std::unique_ptr<VariableModel> mModel;
    std::unique_ptr<QAbstractItemModelTester> mTester;
    std::unique_ptr<RecordingVariableActor> mActor;
    std::unique_ptr<EvaluateTestView> mView;
    std::unique_ptr<EvaluateController> mController;
    std::unique_ptr<EvaluateContextMenu> mMenu;
    Actions mActions;
};

// Runs before each test and each data row, so no rows, selection or recorded calls carry over. The
// order matters: the view needs the model, and the menu needs the view's recorder and the
// controller.
void tst_EvaluateController::init()
{
    mModel = std::make_unique<VariableModel>();
    mModel->setCanEditNames(true);
    mModel->setIncludeTagInKeys(true);
    // Watches every change to the model and turns a broken model rule, such as a wrong row count
    // or parent, into a failure of the running test, even if that test checks something else.
    mTester = std::make_unique<QAbstractItemModelTester>(
        mModel.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    mActor = std::make_unique<RecordingVariableActor>(mModel.get());
    mView = std::make_unique<EvaluateTestView>();
    mView->setModel(mModel.get());
    mController = std::make_unique<EvaluateController>(mModel.get());
    mMenu = std::make_unique<EvaluateContextMenu>(&mView->recordingUi(), mController.get(),
                                                  mView.get());
    mActions = mMenu->createActions();
}

// Releases in the reverse order of init(), so that nothing is left holding a pointer to an object
// that has already gone.
void tst_EvaluateController::cleanup()
{
    // The action handles are given up before the menu they were obtained from.
    mActions = Actions();
    mMenu.reset();
    mController.reset();
    mView.reset();
    mActor.reset();
    mTester.reset();
    mModel.reset();
}

// Makes the row both the current one and the whole selection, replacing what was selected before.
// Entries may then be looked at straight away, with no event loop in between.
void tst_EvaluateController::select(const QModelIndex &index)
{
    mView->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
}

// The refresh answer: the top-level rows in order, tagged as the back end
// echoes them.
void tst_EvaluateController::setAnswer(const QString &compact)
{
    // The compact text is name=value, with members in braces: "s{a=1,b=2}" is a row s with the two
    // members a and b.
    mActor->setRefreshAnswer(variablesfixture::answer(compact, QStringLiteral("c")),
                             RecordingVariableActor::PopulateFromTags);
}

// Line breaks are removed wherever they are and leave no blank behind, so "a\nb" becomes "ab" and
// "p\r\n->q\r\n" becomes "p->q". Other blanks go at the two ends but stay inside the text.
void tst_EvaluateController::addedExpressionsLoseBlanksAndLineBreaks_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("two lines") << "a\nb" << QStringList {"ab"};
    QTest::newRow("blanks around") << "  x + 1\t" << QStringList {"x + 1"};
    QTest::newRow("carriage returns") << "p\r\n->q\r\n" << QStringList {"p->q"};
    QTest::newRow("blanks inside stay") << "a [ 1 ]" << QStringList {"a [ 1 ]"};
    // Nothing is left after trimming, and an empty expression adds no row at all rather than a row
    // without a name.
    QTest::newRow("only blanks") << " \n\r " << QStringList {};
}

void tst_EvaluateController::addedExpressionsLoseBlanksAndLineBreaks()
{
    QFETCH(QString, typed);
    mController->addExpression(typed);
    QTEST(topLevelNames(*mModel), "rows");
}

// Unlike adding, editing through the controller stores the text exactly as given: the leading
// blank, the line break and the trailing blank all survive.
void tst_EvaluateController::editKeepsTheText()
{
    mController->addExpression(QStringLiteral("x"));
    mController->editExpression(mModel->index(0, 0), QStringLiteral(" y\n "));
    QCOMPARE(topLevelNames(*mModel), QStringList {" y\n "});
}

void tst_EvaluateController::topLevelRowsRefreshTheModel()
{
    setAnswer(QStringLiteral("x=1"));
    QSignalSpy refreshed(mModel.get(), &VariableModel::modelRefreshed);
    mController->addExpression(QStringLiteral("x"));
    // The request has to be out by the time addExpression() returns, so it is compared at once.
    // The answer arrives through the event loop, which is why the next check has to wait.
    QCOMPARE(mActor->count(QStringLiteral("refresh")), 1);
    QTRY_COMPARE(refreshed.count(), 1);
    QCOMPARE(mModel->index(0, 1).data().toString(), QString("1"));
    // Rows added by any means count, also several at once.
    mModel->loadFromXml(QDomDocument().createElement(QStringLiteral("evaluations")));
    // Forgets the requests made so far, so that the count below belongs to the insertion alone.
    mActor->clearRequests();
    // The row goes straight into the model, past the controller's addExpression(), and must still
    // lead to exactly one refresh.
    mModel->insertExpression(0, QStringLiteral("y"));
    QCOMPARE(mActor->count(QStringLiteral("refresh")), 1);
}

// Members arriving under a row are insertions too, but they have a parent. If they asked for a
// refresh like top-level rows do, opening a structure would set off another round of requests.
void tst_EvaluateController::fetchedMembersDoNotRefresh()
{
    setAnswer(QStringLiteral("s{a=1,b=2}"));
    mController->addExpression(QStringLiteral("s"));
    // The refresh caused by adding s must be finished before the requests are cleared, otherwise
    // it could be mistaken for one caused by the members.
    QTRY_VERIFY(!mModel->isRefreshing());
    mActor->clearRequests();
    const QModelIndex s = mModel->index(0, 0);
    mView->expand(s);
    // Expanding in the view may already have started the fetch, so the model is asked first
    // whether anything is left to fetch.
    if (mModel->canFetchMore(s))
        mModel->fetchMore(s);
    QTRY_COMPARE(mModel->rowCount(s), 2);
    QCOMPARE(mActor->count(QStringLiteral("refresh")), 0);
}

// Compares the texts with their "&" shortcut marks, so moving a shortcut letter to another entry
// fails here as much as reordering the entries does.
void tst_EvaluateController::menuOrder()
{
    QStringList texts;
    for (const QAction *action : mActions.actions())
        texts << action->text();
    QCOMPARE(
        texts,
        (QStringList {"&Add Expression...", "Edit E&xpression...", "Edit Va&lue...",
                      "&Edit Type / Language...", "Copy Expressio&n", "Cop&y Value", "&View As",
                      "&Get Address", "Dere&ference Pointer", "&Delete", "Delete All"}));
    // The object name of the entry is the same word as its key, so the action can also be found by
    // name.
    QCOMPARE(entry(EvaluateContextMenu::EditExpression)->objectName(), QString("EditExpression"));
    for (const QString &key :
         {EvaluateContextMenu::AddExpression, EvaluateContextMenu::EditExpression,
          EvaluateContextMenu::GetAddress, EvaluateContextMenu::DereferencePointer,
          EvaluateContextMenu::Delete, EvaluateContextMenu::DeleteAll})
        QVERIFY2(entry(key), qPrintable(key));
    // Pins the text of the key itself. The lookups above use the constant on both sides and would
    // not notice a changed spelling.
    QCOMPARE(EvaluateContextMenu::DereferencePointer, QString("DereferencePointer"));
}

void tst_EvaluateController::entriesFollowTheRow()
{
    setAnswer(QStringLiteral("s{a=1}"));
    mController->addExpression(QStringLiteral("s"));
    // Waits for the answer, so that s has its value and its member before the entries are looked
    // at.
    QTRY_VERIFY(!mModel->isRefreshing());
    // Nothing selected: only adding applies.
    QVERIFY(entry(EvaluateContextMenu::AddExpression)->isEnabled());
    QVERIFY(!entry(EvaluateContextMenu::GetAddress)->isEnabled());
    QVERIFY(!entry(EvaluateContextMenu::Delete)->isEnabled());
    const QModelIndex s = mModel->index(0, 0);
    select(s);
    QVERIFY(entry(EvaluateContextMenu::EditExpression)->isEnabled());
    QVERIFY(entry(EvaluateContextMenu::Delete)->isEnabled());
    QVERIFY(entry(EvaluateContextMenu::GetAddress)->isEnabled());
    mModel->fetchMore(s);
    QTRY_COMPARE(mModel->rowCount(s), 1);
    // A member belongs to the expression above it, so it can be neither renamed nor deleted by
    // itself, although its address can still be taken.
    select(mModel->index(0, 0, s));
    QVERIFY(!entry(EvaluateContextMenu::EditExpression)->isEnabled());
    QVERIFY(!entry(EvaluateContextMenu::Delete)->isEnabled());
    // Whatever the row, something is selected.
    QVERIFY(entry(EvaluateContextMenu::GetAddress)->isEnabled());
    QVERIFY(entry(EvaluateContextMenu::DereferencePointer)->isEnabled());
}

// Delete All depends on whether the model has rows and not on the selection: it is enabled right
// after the first expression is added, before anything is selected.
void tst_EvaluateController::deleteAllFollowsTheRows()
{
    QAction *all = entry(EvaluateContextMenu::DeleteAll);
    QVERIFY(!all->isEnabled());
    mController->addExpression(QStringLiteral("x"));
    QVERIFY(all->isEnabled());
    select(mModel->index(0, 0));
    all->trigger();
    QCOMPARE(mModel->rowCount(), 0);
    // The selected row went with the others, so the selection must not be left pointing at it.
    QVERIFY(!mView->selectionModel()->hasSelection());
    QVERIFY(!all->isEnabled());
}

void tst_EvaluateController::editExpressionNeedsEditableNames()
{
    mController->addExpression(QStringLiteral("x"));
    mModel->setCanEditNames(false);
    select(mModel->index(0, 0));
    QVERIFY(!entry(EvaluateContextMenu::EditExpression)->isEnabled());
    mModel->setCanEditNames(true);
    // Selecting the row that is already selected changes nothing and so signals nothing. Clearing
    // first makes the next select() a real change, after which the entry must show the new
    // setting.
    mView->selectionModel()->clear();
    select(mModel->index(0, 0));
    QVERIFY(entry(EvaluateContextMenu::EditExpression)->isEnabled());
}

// An outer pair is dropped as long as the first bracket is closed by the very last character. In
// "(a)+(b)" the first bracket closes after a, so stripping would leave the broken "a)+(b"; "((a))"
// loses both pairs and "((int)x)" just the outer one.
void tst_EvaluateController::stripExcessBrackets_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stripped");
    QTest::newRow("twice") << "((a))"
                           << "a";
    QTest::newRow("once") << "(a)"
                          << "a";
    QTest::newRow("empty pair") << "()"
                                << "";
    QTest::newRow("two groups") << "(a)+(b)"
                                << "(a)+(b)";
    // The first bracket closes before the end, at the second last character, so the unbalanced
    // text is left as it is.
    QTest::newRow("closes early") << "(a))"
                                  << "(a))";
    QTest::newRow("none") << "a"
                          << "a";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("open only") << "("
                               << "(";
    QTest::newRow("inner groups") << "((a)(b))"
                                  << "(a)(b)";
    QTest::newRow("cast") << "((int)x)"
                          << "(int)x";
}

void tst_EvaluateController::stripExcessBrackets()
{
    QFETCH(QString, text);
    QTEST(EvaluateContextMenu::stripExcessBrackets(text), "stripped");
}

// Taking an address first strips outer brackets, so "((v))" gives "&v". A leading "*" is cancelled
// instead of prefixed: "*(p+1)" becomes "(p+1)" and then "p+1". Text that already starts with "&"
// stays, and "a%b" is bracketed so that "&" applies to all of it.
void tst_EvaluateController::addressAndDereference_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("result");
    QTest::newRow("address of x") << "x" << EvaluateContextMenu::GetAddress << "&x";
    QTest::newRow("address of *p") << "*p" << EvaluateContextMenu::GetAddress << "p";
    QTest::newRow("address of &x") << "&x" << EvaluateContextMenu::GetAddress << "&x";
    QTest::newRow("address of a%b") << "a%b" << EvaluateContextMenu::GetAddress << "&(a%b)";
    QTest::newRow("address of ((v))") << "((v))" << EvaluateContextMenu::GetAddress << "&v";
    QTest::newRow("address of *(p+1)") << "*(p+1)" << EvaluateContextMenu::GetAddress << "p+1";
    // Dereferencing puts brackets around whatever it is given, even a plain name, so "p+1" becomes
    // "*(p+1)" and not "*p+1". A leading "&" is cancelled, which turns "&x" into "x".
    QTest::newRow("dereference p") << "p" << EvaluateContextMenu::DereferencePointer << "*(p)";
    QTest::newRow("dereference &x") << "&x" << EvaluateContextMenu::DereferencePointer << "x";
    QTest::newRow("dereference p+1")
        << "p+1" << EvaluateContextMenu::DereferencePointer << "*(p+1)";
}

void tst_EvaluateController::addressAndDereference()
{
    QFETCH(QString, expression);
    QFETCH(QString, key);
    // A row in front puts the tested expression at row 1, so an entry that acted on the first row
    // instead of the selected one would be noticed.
    mController->addExpression(QStringLiteral("first"));
    mController->addExpression(expression);
    select(mModel->index(1, 0));
    entry(key)->trigger();
    QTEST(mModel->index(1, 0).data().toString(), "result");
    // A top-level expression is changed in place, so no third row may appear.
    QCOMPARE(mModel->rowCount(), 2);
}

// A member's name cannot be edited, so the address goes into a new top-level row and s stays. The
// new text uses the member's full path, "s.a", not its shown name "a".
void tst_EvaluateController::addressOfAMemberIsANewExpression()
{
    setAnswer(QStringLiteral("s{a=1}"));
    mController->addExpression(QStringLiteral("s"));
    QTRY_VERIFY(!mModel->isRefreshing());
    const QModelIndex s = mModel->index(0, 0);
    mModel->fetchMore(s);
    QTRY_COMPARE(mModel->rowCount(s), 1);
    const QModelIndex member = mModel->index(0, 0, s);
    select(member);
    entry(EvaluateContextMenu::GetAddress)->trigger();
    QCOMPARE(topLevelNames(*mModel), (QStringList {"s", "&s.a"}));
    // Both indexes are looked up again, because a plain QModelIndex must not be kept across an
    // insertion.
    select(mModel->index(0, 0, mModel->index(0, 0)));
    entry(EvaluateContextMenu::DereferencePointer)->trigger();
    QCOMPARE(topLevelNames(*mModel), (QStringList {"s", "&s.a", "*(s.a)"}));
}

void tst_EvaluateController::deleteEntries()
{
    for (const char *name : {"a", "b", "c"})
        mController->addExpression(QLatin1String(name));
    // The middle row is chosen, so that deleting the first or the last row by mistake would give a
    // different list.
    select(mModel->index(1, 0));
    entry(EvaluateContextMenu::Delete)->trigger();
    QCOMPARE(topLevelNames(*mModel), (QStringList {"a", "c"}));
}

// The entries that need an editor do not touch the model but call the interface. The recorded text
// shows that the index handed over is the selected row's.
void tst_EvaluateController::entriesReachTheUi()
{
    mController->addExpression(QStringLiteral("x"));
    entry(EvaluateContextMenu::AddExpression)->trigger();
    select(mModel->index(0, 0));
    entry(EvaluateContextMenu::EditExpression)->trigger();
    QCOMPARE(mView->recordingUi().calls, (QStringList {"addExpression", "editExpression x"}));
    QCOMPARE(mMenu->ui(), &mView->recordingUi());
    QCOMPARE(mMenu->controller(), mController.get());
}

// Q_OBJECT stands in a .cpp file here, so the generated moc code has to be included at the end,
// after the class it refers to.
QTEST_MAIN(tst_EvaluateController)
#include "tst_evaluatecontroller.moc"
