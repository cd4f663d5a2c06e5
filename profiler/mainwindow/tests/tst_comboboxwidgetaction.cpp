/*
 * Checks how a combo box made by ComboBoxWidgetAction mirrors a set of actions. Each test builds a
 * fresh Bar, usually lets add create the box, then changes the box or the actions and compares the
 * two sides. The tests fix one rule in particular: changes to the actions reach an existing box on
 * refreshState, not by themselves, while a choice in the box reaches the action at once.
 */
#include "profiler/mainwindow/comboboxwidgetaction.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QToolBar>
#include <QtTest>

#include <memory>

namespace {

// Also false when the row does not exist or the model is of another type, so a negative result
// alone does not prove that a disabled row is there.
bool itemEnabled(QComboBox *box, int index)
{
    auto *model = qobject_cast<QStandardItemModel *>(box->model());
    return model && model->item(index) && model->item(index)->isEnabled();
}

// Three exclusive checkable actions, the first checked, in a tool bar.
struct Bar
{
    Bar()
        : group(&toolBar)
        , comboAction(&toolBar)
    {
        for (const char *text : {"&Open", "Save &As", "Close"}) {
            // An action whose parent is an action group joins that group, which makes the three
            // exclusive.
            auto *action = new QAction(QLatin1String(text), &group);
            action->setCheckable(true);
            action->setToolTip(QLatin1String(text) + QStringLiteral(" tip"));
            actions << action;
        }
        actions.first()->setChecked(true);
        for (QAction *action : actions)
            comboAction.addAction(action);
        // A null action must be ignored: itemsFollowTheActions still expects three rows.
        comboAction.addAction(nullptr);
        comboAction.setToolTip(QStringLiteral("Choose"));
        comboAction.setObjectNameForComboBox(QStringLiteral("chooser"));
    }
    // Adding the action to the tool bar creates the box, so action states set before this call are
    // the ones it starts with. Returns null if the widget is not a combo box.
    QComboBox *add()
    {
        toolBar.addAction(&comboAction);
        return qobject_cast<QComboBox *>(toolBar.widgetForAction(&comboAction));
    }

    // Must stay the first member. It is the parent of the group and the combo action, and members
    // are destroyed in reverse order, so both detach before the tool bar would delete its
    // children.
    QToolBar toolBar;
    QActionGroup group;
    ComboBoxWidgetAction comboAction;
    QList<QAction *> actions;
};

} // namespace

class TestComboBoxWidgetAction : public QObject
{
    Q_OBJECT

private slots:
    void itemsFollowTheActions();
    void choosingChecksTheAction();
    void choosingTheCheckedItemEmitsNothing();
    void disabledItemStaysDisabledUntilRefreshed();
    void refreshMakesTheCheckedItemCurrent();
    void actionsAddedLaterAreNotListed();
    void visibility();
    void deletedActionIsNotFollowed();
};

// Row texts lose the mnemonic marker, "Save &As" becoming "Save As", whereas tooltips keep theirs.
void TestComboBoxWidgetAction::itemsFollowTheActions()
{
    Bar bar;
    QComboBox *box = bar.add();
    QVERIFY(box);
    QCOMPARE(box->objectName(), QStringLiteral("chooser"));
    QCOMPARE(box->toolTip(), QStringLiteral("Choose"));
    QCOMPARE(box->count(), 3);
    QCOMPARE(box->itemText(0), QStringLiteral("Open"));
    QCOMPARE(box->itemText(1), QStringLiteral("Save As"));
    QCOMPARE(box->itemData(0, Qt::ToolTipRole).toString(), QStringLiteral("&Open tip"));
    QCOMPARE(box->itemData(2, Qt::UserRole).value<QAction *>(), bar.actions.at(2));
    QCOMPARE(box->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    QCOMPARE(box->sizePolicy().verticalPolicy(), QSizePolicy::MinimumExpanding);
}

void TestComboBoxWidgetAction::choosingChecksTheAction()
{
    Bar bar;
    QComboBox *box = bar.add();
    QSignalSpy changes(&bar.comboAction, &ComboBoxWidgetAction::stateChanged);
    box->setCurrentIndex(2);
    QVERIFY(bar.actions.at(2)->isChecked());
    QVERIFY(!bar.actions.at(0)->isChecked());
    // Two actions change, 2 to checked and 0 to unchecked, but the choice counts as a single state
    // change.
    QCOMPARE(changes.count(), 1);
}

void TestComboBoxWidgetAction::choosingTheCheckedItemEmitsNothing()
{
    Bar bar;
    QComboBox *box = bar.add();
    QSignalSpy changes(&bar.comboAction, &ComboBoxWidgetAction::stateChanged);
    bar.actions.at(1)->setChecked(true);
    // The box still shows the first item: choosing the checked one.
    box->setCurrentIndex(1);
    // The index did move from 0 to 1, so the silence is due to the action being checked already.
    QCOMPARE(changes.count(), 0);
    QVERIFY(bar.actions.at(1)->isChecked());
}

void TestComboBoxWidgetAction::disabledItemStaysDisabledUntilRefreshed()
{
    Bar bar;
    bar.actions.at(1)->setEnabled(false);
    QComboBox *box = bar.add();
    QVERIFY(itemEnabled(box, 0));
    QVERIFY(!itemEnabled(box, 1));
    bar.actions.at(1)->setEnabled(true);
    // The row keeps the state it was given when the box was created, until refreshState reads the
    // action again.
    QVERIFY(!itemEnabled(box, 1));
    bar.comboAction.refreshState();
    QVERIFY(itemEnabled(box, 1));
    bar.actions.at(2)->setEnabled(false);
    bar.comboAction.refreshState();
    QVERIFY(!itemEnabled(box, 2));
}

void TestComboBoxWidgetAction::refreshMakesTheCheckedItemCurrent()
{
    Bar bar;
    QComboBox *box = bar.add();
    QSignalSpy changes(&bar.comboAction, &ComboBoxWidgetAction::stateChanged);
    bar.actions.at(2)->setChecked(true);
    QCOMPARE(box->currentIndex(), 0);
    bar.comboAction.refreshState();
    QCOMPARE(box->currentIndex(), 2);
    // The refresh moves the index from 0 to 2 without reporting this as a user's choice.
    QCOMPARE(changes.count(), 0);
}

void TestComboBoxWidgetAction::actionsAddedLaterAreNotListed()
{
    Bar bar;
    QComboBox *box = bar.add();
    auto *later = new QAction(QStringLiteral("Later"), &bar.group);
    bar.comboAction.addAction(later);
    QCOMPARE(box->count(), 3);
    // A second tool bar gets a box of its own, built from the four actions known by then.
    QToolBar second;
    second.addAction(&bar.comboAction);
    auto *secondBox = qobject_cast<QComboBox *>(second.widgetForAction(&bar.comboAction));
    QVERIFY(secondBox);
    QCOMPARE(secondBox->count(), 4);
}

void TestComboBoxWidgetAction::visibility()
{
    Bar bar;
    QComboBox *box = bar.add();
    // isVisible needs every ancestor shown, so the tool bar has to be shown first.
    bar.toolBar.show();
    QVERIFY(box->isVisible());
    bar.comboAction.setVisible(false);
    QVERIFY(box->isHidden());
    // Hiding applies to the box alone; the action itself still reports being visible.
    QVERIFY(bar.comboAction.isVisible());
    bar.comboAction.setVisible(true);
    QVERIFY(!box->isHidden());
}

void TestComboBoxWidgetAction::deletedActionIsNotFollowed()
{
    Bar bar;
    QComboBox *box = bar.add();
    // takeAt removes the pointer from the list before the deletion, so Bar keeps no dangling
    // entry. Both the refresh and the later choice of index 2 must cope with the missing action.
    delete bar.actions.takeAt(2);
    bar.comboAction.refreshState();
    QSignalSpy changes(&bar.comboAction, &ComboBoxWidgetAction::stateChanged);
    box->setCurrentIndex(2);
    QCOMPARE(changes.count(), 0);
}

// Supplies the application object that the widgets need; the moc file is included because the
// Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestComboBoxWidgetAction)
#include "tst_comboboxwidgetaction.moc"
