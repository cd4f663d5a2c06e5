/*
 * Exercises a name-keyed, ordered list of actions and the actions that switch themselves on and
 * off with a selection or a model's rows. Each slot builds its own models, selections and actions,
 * so the slots share no state and can run in any order. The enabled-state tests change the
 * selection or model and check the action on the next line, with no turn of the event loop
 * between, so the updates have to arrive synchronously.
 */
#include "common/widgets/actions.h"
#include "common/widgets/modelaction.h"

#include <QMenu>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QtTest>

class tst_Actions : public QObject
{
    Q_OBJECT

private slots:
    void order();
    void renamedRegistration();
    void modelActionFollowsSelection();
    void modelActionReportsCurrentIndex();
    void modelActionWithoutSelectionModel();
    void topLevelAction();
    void nonEmptyFollowsRows();
};

void tst_Actions::order()
{
    // Deletes the actions at the end of the slot. It is declared before the list and therefore
    // destroyed after it, so the list never holds dead actions.
    QObject owner;
    auto *a = new QAction(QStringLiteral("A"), &owner);
    auto *b = new QAction(QStringLiteral("B"), &owner);
    auto *c = new QAction(QStringLiteral("C"), &owner);
    auto *d = new QAction(QStringLiteral("D"), &owner);
    Actions actions;
    actions.addAction(QStringLiteral("a"), a);
    actions.addAction(QStringLiteral("b"), b);
    actions.insertAction(QStringLiteral("b"), QStringLiteral("c"), c);
    actions.prependAction(QStringLiteral("d"), d);
    // Appending gives a, b; inserting c before the name "b" gives a, c, b; prepending d gives d,
    // a, c, b.
    QCOMPARE(actions.actions(), (QList<QAction *> {d, a, c, b}));
    QCOMPARE(actions.action(QStringLiteral("c")), c);
    QCOMPARE(actions.action(QStringLiteral("nothing")), nullptr);
    // Before a name never registered: appended.
    auto *e = new QAction(QStringLiteral("E"), &owner);
    actions.insertAction(QStringLiteral("unknown"), QStringLiteral("e"), e);
    QCOMPARE(actions.actions().last(), e);
}

void tst_Actions::renamedRegistration()
{
    QObject owner;
    auto *first = new QAction(&owner);
    auto *second = new QAction(&owner);
    Actions actions;
    actions.addAction(QStringLiteral("copy"), first);
    actions.addAction(QStringLiteral("copy"), second);
    // The name now leads to the later action, but the list keeps both in the order they were
    // added, so it can be longer than the number of names.
    QCOMPARE(actions.action(QStringLiteral("copy")), second);
    QCOMPARE(actions.actions(), (QList<QAction *> {first, second}));
}

void tst_Actions::modelActionFollowsSelection()
{
    QStringListModel model(QStringList {QStringLiteral("x"), QStringLiteral("y")});
    QItemSelectionModel selection(&model);
    QObject owner;
    auto *action = new ModelAction(&selection, QStringLiteral("Act"), &owner);
    // An action does not take ownership of its menu, so the slot deletes it at the end.
    auto *menu = new QMenu();
    action->setMenu(menu);
    QVERIFY(!action->isEnabled());
    // Selects row 1 without making it current: the enabled state has to follow the selection
    // alone.
    selection.select(model.index(1), QItemSelectionModel::Select);
    QVERIFY(action->isEnabled());
    QVERIFY(menu->isEnabled());
    selection.clearSelection();
    QVERIFY(!action->isEnabled());
    QVERIFY(!menu->isEnabled());
    delete menu;
}

void tst_Actions::modelActionReportsCurrentIndex()
{
    QStringListModel model(QStringList {QStringLiteral("x"), QStringLiteral("y")});
    QItemSelectionModel selection(&model);
    ModelAction action(&selection, nullptr);
    // Starts out valid, so that an invalid index reported later can be told from no report at all.
    QModelIndex reported = model.index(0);
    connect(&action, &ModelAction::triggered, this,
            [&](const QModelIndex &index, bool) { reported = index; });

    // A selection without a current index: enabled, reports an invalid index.
    selection.select(model.index(0), QItemSelectionModel::Select);
    QVERIFY(action.isEnabled());
    action.trigger();
    QVERIFY(!reported.isValid());

    // NoUpdate moves the current index to row 1 and leaves row 0 selected, so a report of row 1
    // can only come from the current index.
    selection.setCurrentIndex(model.index(1), QItemSelectionModel::NoUpdate);
    action.trigger();
    QCOMPARE(reported, model.index(1));
}

void tst_Actions::modelActionWithoutSelectionModel()
{
    ModelAction action(nullptr, QIcon(), QStringLiteral("Act"), nullptr);
    QVERIFY(!action.isEnabled());
    QSignalSpy spy(&action, &ModelAction::triggered);
    // Nothing else would enable an action that has no selection to follow. Triggered by hand, it
    // still emits once, with an invalid index.
    action.setEnabled(true);
    action.trigger();
    QCOMPARE(spy.count(), 1);
    QVERIFY(!spy.first().first().value<QModelIndex>().isValid());
}

void tst_Actions::topLevelAction()
{
    QStandardItemModel model;
    auto *top = new QStandardItem(QStringLiteral("top"));
    auto *child = new QStandardItem(QStringLiteral("child"));
    top->appendRow(child);
    model.appendRow(top);
    QItemSelectionModel selection(&model);
    TopLevelModelAction action(&selection, nullptr);
    QVERIFY(!action.isEnabled());

    // ClearAndSelect replaces the selection, so exactly one item is selected at each check. The
    // child has a parent item and leaves the action disabled; the top item enables it.
    selection.setCurrentIndex(child->index(), QItemSelectionModel::ClearAndSelect);
    QVERIFY(!action.isEnabled());
    selection.setCurrentIndex(top->index(), QItemSelectionModel::ClearAndSelect);
    QVERIFY(action.isEnabled());
}

void tst_Actions::nonEmptyFollowsRows()
{
    QStringListModel model;
    NonEmptyModelAction action(&model, QStringLiteral("Clear"), nullptr);
    QCOMPARE(action.model(), &model);
    QVERIFY(!action.isEnabled());
    model.insertRows(0, 1);
    QVERIFY(action.isEnabled());
    // setStringList resets the model instead of inserting or removing rows, so an action that
    // listened for row signals alone would keep a stale state here.
    model.setStringList(QStringList());
    QVERIFY(!action.isEnabled());
    model.setStringList(QStringList {QStringLiteral("a")});
    QVERIFY(action.isEnabled());
    model.removeRows(0, 1);
    QVERIFY(!action.isEnabled());
}

QTEST_MAIN(tst_Actions)
#include "tst_actions.moc"
