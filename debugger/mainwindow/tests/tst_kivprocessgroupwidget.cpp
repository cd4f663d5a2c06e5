/*
 * Works the process groups panel by direct calls and through its context menu, then checks that
 * the panel and the session agree. Each test makes its own GroupPanelSession, which starts with
 * the single row All holding ranks 0-7. The rows of the panel and the groups of the session are
 * both read back as texts such as Workers:4-7, so one expected value can serve for both. Dialogs
 * are modal and block the call that opens them, so the answer has to be arranged before that call.
 * Signal spies count the announcements and are often created after the set-up, to leave its
 * signals out.
 */
#include "tst_kivprocessgroupwidgetfixture.h"

#include "common/mainwindow/groupcolours.h"
#include "common/widgets/rankswidget.h"
#include "common/widgets/tests/modalanswer.h"
#include "debugger/mainwindow/creategroupdialog.h"

#include <QColorDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

// The process groups panel over a real session: its rows and the session's
// groups kept in step, names, states, the context menu and its entries, and
// the dialogs they open (answered as a user would).
class TestKIVProcessGroupWidget : public QObject
{
    Q_OBJECT

private slots:
    void rowsAndSessionGroupsMove();
    void generatedNamesSkipNamesInUse();
    void uniqueNames_data();
    void uniqueNames();
    void cancelledDialogsUseUpNoNumber();
    void acceptedDialogMakesTheGroup();
    void twoSelectedProcessesMakeAGroupAtOnce();
    void multiStepChangesAnnounceOnce();
    void deletingAGroupAnnouncesRankZeroFirst();
    void complementEntries();
    void groupFromAState();
    void removeIsNotOfferedWithEverythingSelected();
    void menuOffTheRows_data();
    void menuOffTheRows();
    void editGroupRenamesAndChangesRanks();
    void colourDialog();
    void extraInfoText_data();
    void extraInfoText();
    void statesAndSelection();
    void sizesChangedComesLater();
};

namespace {

// Finds a child by type and object name. The result is null if either does not match, and the
// helpers below use it unchecked, so a widget renamed in the dialog must be renamed here too.
template<typename W> W *field(QWidget *dialog, const char *name)
{
    return dialog->findChild<W *>(QLatin1String(name));
}

// Answers the next group dialog: what it proposed goes to *proposed, then
// the answer runs (null: cancel).
void answerGroupDialog(QObject *context, QString *proposed,
                       std::function<void(CreateGroupDialog *)> answer)
{
    // The lambda runs later, once the dialog is up, so proposed must point to a variable that is
    // still alive then. The answer is held by value and needs no such care.
    answerNextModal<CreateGroupDialog>(context, [proposed, answer](CreateGroupDialog *dialog) {
        // The name is read before the answer runs, since the answer may overwrite the field.
        if (proposed)
            *proposed = field<QLineEdit>(dialog, "mGroupNameEdit")->text();
        if (answer)
            answer(dialog);
        else
            QTest::mouseClick(field<QPushButton>(dialog, "mCancelButton"), Qt::LeftButton);
    });
}

void fillGroupDialog(CreateGroupDialog *dialog, const QString &name, const QString &ranks)
{
    field<QLineEdit>(dialog, "mGroupNameEdit")->setText(name);
    // The line edit inside the ranks widget is found by type alone. The click that follows goes
    // through the dialog's own button, so it has an effect only if the dialog has it enabled.
    field<RanksWidget>(dialog, "mRanksWidget")->findChild<QLineEdit *>()->setText(ranks);
    QTest::mouseClick(field<QPushButton>(dialog, "mAcceptButton"), Qt::LeftButton);
}

} // namespace

void TestKIVProcessGroupWidget::rowsAndSessionGroupsMove()
{
    GroupPanelSession s;
    // groupAdded is overloaded; qOverload picks the form that carries the group.
    QSignalSpy added(s.panel.get(), qOverload<VProcessGroup *>(&KIVProcessGroupWidget::groupAdded));
    QSignalSpy renamed(s.panel.get(), &KIVProcessGroupWidget::groupRenamed);
    s.panel->addGroup(QStringLiteral("Workers"), ranks("4-7"));
    QCOMPARE(added.count(), 1);
    QCOMPARE(added.at(0).at(0).value<VProcessGroup *>(), VProcessGroup::getGroup("Workers"));
    // The steps leave 5-6, then 1,5-6, then 1,6. Neither the replacement nor the single changes
    // may count as a rename, so the spy ends at one.
    s.panel->addOrReplaceGroup(QStringLiteral("Workers"), ranks("5-6"));
    s.panel->addProcess(QStringLiteral("Workers"), 1);
    s.panel->removeProcess(QStringLiteral("Workers"), 5);
    // Positions outside the table change nothing.
    s.panel->addProcess(QStringLiteral("Workers"), 8);
    s.panel->addProcess(QStringLiteral("Workers"), -1);
    s.panel->renameRow(s.row("Workers"), QStringLiteral("Solvers"));
    QCOMPARE(renamed.count(), 1);
    const QStringList expected{QStringLiteral("All:0-7"), QStringLiteral("Solvers:1,6")};
    QCOMPARE(s.rows(), expected);
    QCOMPARE(GroupPanelSession::groups(), expected);
    // Palette index 1 went to All, 2 to the next row, for row and group.
    QCOMPARE(s.row("Solvers")->getRowColor(), getKIVColor(2));
    QCOMPARE(s.row("Solvers")->getRowColorHL(), getKIVSuperColor(2));
    QCOMPARE(s.row("Solvers")->getRowColorFaded(), getKIVFadedColor(2));
    QCOMPARE(VProcessGroup::getGroup("Solvers")->getColor(), getKIVColor(2));
    QCOMPARE(VProcessGroup::getGroup("All")->getColor(), getKIVColor(1));
}

void TestKIVProcessGroupWidget::generatedNamesSkipNamesInUse()
{
    GroupPanelSession s;
    const QString first = s.panel->getNewGroupName();
    QVERIFY(first.startsWith(QStringLiteral("User Defined ")));
    // The prefix is 13 characters long, so the rest is the number. It is read from the name, so
    // the test does not depend on where the counter starts.
    const int n = first.mid(13).toInt();
    // With n = 1 this takes User Defined 2 by hand, so the next name must be 3. Each call to
    // getNewGroupName() uses up a number, which is why the one after the reset gives 4.
    s.panel->addGroup(QStringLiteral("User Defined %1").arg(n + 1), ranks("1"));
    QCOMPARE(s.panel->getNewGroupName(), QStringLiteral("User Defined %1").arg(n + 2));
    // A reset leaves the counter where it is.
    s.panel->reset();
    QCOMPARE(s.panel->getNewGroupName(), QStringLiteral("User Defined %1").arg(n + 3));
}

void TestKIVProcessGroupWidget::uniqueNames_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("made");
    QTest::newRow("free") << QStringList{} << "Workers"
                          << "Workers";
    // The first free number from 2 upwards is used. Workers and Workers (2) lead to (3), while the
    // next row of data has a gap at 2 that is filled before going past 3.
    QTest::newRow("third") << QStringList{"Workers", "Workers (2)"} << "Workers"
                           << "Workers (3)";
    QTest::newRow("gap") << QStringList{"Workers", "Workers (3)"} << "Workers"
                         << "Workers (2)";
    // Names are compared with case, so workers does not block Workers.
    QTest::newRow("case counts") << QStringList{"workers"} << "Workers"
                                 << "Workers";
}

void TestKIVProcessGroupWidget::uniqueNames()
{
    QFETCH(QStringList, existing);
    QFETCH(QString, name);
    QFETCH(QString, made);
    GroupPanelSession s;
    // The names already taken get rank 0 and the new one 2-3, so the last row shows both the name
    // made and that the ranks went to the new group.
    for (const QString &taken : existing)
        s.panel->addGroup(taken, ranks("0"));
    s.panel->addGroup(name, ranks("2-3"));
    QCOMPARE(s.rows().last(), made + QStringLiteral(":2-3"));
    QCOMPARE(GroupPanelSession::groups().last(), made + QStringLiteral(":2-3"));
}

void TestKIVProcessGroupWidget::cancelledDialogsUseUpNoNumber()
{
    GroupPanelSession s;
    QString firstOffer;
    QString secondOffer;
    // Arranged anew for each dialog, as one call answers one dialog.
    answerGroupDialog(this, &firstOffer, nullptr);
    s.panel->menuAddGroup();
    answerGroupDialog(this, &secondOffer, nullptr);
    s.panel->menuAddGroup();
    QVERIFY(firstOffer.startsWith(QStringLiteral("User Defined ")));
    QCOMPARE(secondOffer, firstOffer);
    // Asked for last, because this call itself uses up a number. It can give the first offer again
    // only if both cancelled dialogs handed theirs back.
    QCOMPARE(s.panel->getNewGroupName(), firstOffer);
    QCOMPARE(s.panel->getNumRows(), 1);
    QCOMPARE(VProcessGroup::getTotal(), 1);
}

void TestKIVProcessGroupWidget::acceptedDialogMakesTheGroup()
{
    GroupPanelSession s;
    s.panel->addGroup(QStringLiteral("Workers"), ranks("4-7"));
    // One process selected in Workers: the dialog starts from that row.
    s.panel->updateSelectionNew(s.row("Workers"), 5);
    // Created after the set-up, so it counts only what the dialog causes. Two processes go into
    // Mine, yet one announcement is expected.
    QSignalSpy added(s.panel.get(), &KIVProcessGroupWidget::processAdded);
    QString proposed;
    answerGroupDialog(this, &proposed, [](CreateGroupDialog *dialog) {
        QVERIFY(field<QLabel>(dialog, "createLabel")->text().contains(QStringLiteral("Workers")));
        fillGroupDialog(dialog, QStringLiteral("Mine"), QStringLiteral("4-5"));
    });
    s.panel->menuAddGroup();
    QCOMPARE(s.rows().last(), QStringLiteral("Mine:4-5"));
    QCOMPARE(GroupPanelSession::groups().last(), QStringLiteral("Mine:4-5"));
    QCOMPARE(added.count(), 1);
    // The new row is current, its first process selected.
    QCOMPARE(s.panel->getSelectedRow(), s.row("Mine"));
    QCOMPARE(s.row("Mine")->getSelectedList(), ranks("4"));

    // An invalid rank text: accepted, but nothing is made.
    answerGroupDialog(this, nullptr, [](CreateGroupDialog *dialog) {
        fillGroupDialog(dialog, QStringLiteral("Other"), QStringLiteral("4-"));
        // If the click left the dialog open, as a click on a disabled button does, accept() closes
        // it, so that menuAddGroup() returns and its own handling of the bad text is reached.
        if (dialog->isVisible())
            dialog->accept();
    });
    s.panel->menuAddGroup();
    // All, Workers and Mine; the second dialog added no row.
    QCOMPARE(s.panel->getNumRows(), 3);
}

void TestKIVProcessGroupWidget::twoSelectedProcessesMakeAGroupAtOnce()
{
    GroupPanelSession s;
    bool dialogShown = false;
    // A dialog would be a failure; it is closed so that the test ends. The
    // watch ends with the test.
    QObject watch;
    // dialogShown is written through a reference. It is declared before watch and so outlives it.
    answerNextModal<QDialog>(&watch, [&dialogShown](QDialog *dialog) {
        dialogShown = true;
        dialog->reject();
    });
    // This uses up number n, and the reset below does not give it back. The group made from the
    // selection therefore gets n + 1.
    const QString expected = s.panel->getNewGroupName();
    s.panel->reset();
    // The reset removed the rows, so the row All is built again, first the row and then its
    // processes, before anything in it can be selected.
    s.panel->addGroup(QStringLiteral("All"), true);
    s.panel->addProcesses(QStringLiteral("All"), VProcess::getAllRanks());
    s.panel->updateSelectionNew(s.row("All"), ranks("2-3"));
    QSignalSpy added(s.panel.get(), &KIVProcessGroupWidget::processAdded);
    s.panel->menuAddGroup();
    QVERIFY(!dialogShown);
    const int n = expected.mid(13).toInt();
    const QString made = QStringLiteral("User Defined %1").arg(n + 1);
    QCOMPARE(s.rows().last(), made + QStringLiteral(":2-3"));
    QCOMPARE(GroupPanelSession::groups().last(), made + QStringLiteral(":2-3"));
    QCOMPARE(added.count(), 1);
}

void TestKIVProcessGroupWidget::multiStepChangesAnnounceOnce()
{
    GroupPanelSession s;
    QSignalSpy added(s.panel.get(), &KIVProcessGroupWidget::processAdded);
    const int rowsBefore = s.panel->getNumRows();
    // The session has ranks 0-7, so 100 is dropped from the second text. The third ends at x, and
    // the 6 after it is lost although it is a valid rank.
    s.panel->addGroups(QStringList{QStringLiteral("0-1"), QStringLiteral("2,3,100"),
                                   QStringLiteral("5,x,6")});
    // Three groups are made in one call, but listeners hear of it once, after which they can read
    // all of them.
    QCOMPARE(added.count(), 1);
    QCOMPARE(s.panel->getNumRows(), rowsBefore + 3);
    // Ranks outside the session are dropped; an unreadable item ends the
    // text.
    QCOMPARE(s.panel->getRow(1)->getItems(), ranks("0-1"));
    QCOMPARE(s.panel->getRow(2)->getItems(), ranks("2-3"));
    QCOMPARE(s.panel->getRow(3)->getItems(), ranks("5"));

    added.clear();
    // Two values with the same text must still give two groups, so the second becomes x=3 (2).
    s.panel->addGroups(QList<CPCVariableData>{{QStringLiteral("x=3"), ranks("0,4")},
                                             {QStringLiteral("x=3"), ranks("1")},
                                             {QStringLiteral("x=<...>"), ranks("2")}});
    QCOMPARE(added.count(), 1);
    // Skips All and the three rows made by the first call.
    const QStringList rows = s.rows().mid(4);
    QCOMPARE(rows, (QStringList{QStringLiteral("x=3:0,4"), QStringLiteral("x=3 (2):1"),
                                QStringLiteral("x=<...>:2")}));
    QCOMPARE(GroupPanelSession::groups().mid(4), rows);

    // addProcesses alone announces once; inside a change, not at all.
    added.clear();
    s.panel->addProcesses(QStringLiteral("x=<...>"), ranks("5-7"));
    QCOMPARE(added.count(), 1);
}

void TestKIVProcessGroupWidget::deletingAGroupAnnouncesRankZeroFirst()
{
    GroupPanelSession s;
    s.panel->addGroup(QStringLiteral("Workers"), ranks("4-7"));
    QStringList heard;
    connect(s.panel.get(), &KIVProcessGroupWidget::processSelected, this,
            [&heard](const QString &group, int index) {
                // Whether Workers exists is looked up while the signal is being delivered; after
                // the menu entry has run it would read gone for every line.
                heard << QStringLiteral("selected %1 %2, Workers %3")
                                 .arg(group)
                                 .arg(index)
                                 .arg(VProcessGroup::getGroup("Workers") ? "alive" : "gone");
            });
    connect(s.panel.get(), &KIVProcessGroupWidget::groupDeleted, this, [&heard] {
        heard << QStringLiteral("deleted, Workers %1")
                         .arg(VProcessGroup::getGroup("Workers") ? "alive" : "gone");
    });
    QMenu *menu = s.openMenu(s.row("Workers"), 5);
    QVERIFY(menu);
    choose(menu, entry(menu, QStringLiteral("Delete group")));
    QVERIFY(!heard.isEmpty());
    // The selection moves to rank 0 of All while the old group can still be looked up, and the
    // deletion is announced once it is gone. Only the first and last entries are compared, so
    // announcements in between are allowed.
    QCOMPARE(heard.first(), QStringLiteral("selected All 0, Workers alive"));
    QCOMPARE(heard.last(), QStringLiteral("deleted, Workers gone"));
    QCOMPARE(s.rows(), QStringList{QStringLiteral("All:0-7")});
    QCOMPARE(GroupPanelSession::groups(), QStringList{QStringLiteral("All:0-7")});
    QCOMPARE(s.row("All")->getSelectedList(), ranks("0"));
}

void TestKIVProcessGroupWidget::complementEntries()
{
    GroupPanelSession s;
    s.panel->addGroup(QStringLiteral("Workers"), ranks("4-7"));
    s.panel->addGroup(QStringLiteral("Evens"), ranks("0,2,4,6"));
    QMenu *menu = s.openMenu(s.row("Workers"), -1);
    QAction *submenu = entry(menu, QStringLiteral("Copy this group, excluding processes in:"));
    QVERIFY(submenu && submenu->menu());
    QVERIFY(submenu->isEnabled());
    // All and Workers are in brackets because taking either away from 4-7 leaves nothing. Evens
    // leaves 5,7: ranks 4 and 6 go, while 0 and 2 were not in Workers to begin with.
    QCOMPARE(entries(submenu->menu()),
             (QStringList{QStringLiteral("[All]"), QStringLiteral("[Workers]"),
                          QStringLiteral("Evens")}));
    choose(menu, entry(submenu->menu(), QStringLiteral("Evens")));
    // Only the part after the first colon is compared, since the name is a generated one.
    QCOMPARE(GroupPanelSession::groups().last().section(QLatin1Char(':'), 1),
             QStringLiteral("5,7"));
    QCOMPARE(s.rows().last(), GroupPanelSession::groups().last());
}

void TestKIVProcessGroupWidget::groupFromAState()
{
    GroupPanelSession s;
    s.panel->addGroup(QStringLiteral("Workers"), ranks("4-7"));
    // Across the session 2-5 now play and 6 has finished; the others stay paused. Within Workers
    // that makes 4-5 playing, 6 finished and 7 paused, so each of the three states has something
    // to offer.
    s.panel->processesPlayed(ranks("2-5"));
    s.panel->processFinished(6);
    QCOMPARE(s.panel->getStateItems(1), ranks("2-5"));
    QCOMPARE(s.panel->getStateItems(2), ranks("6"));
    QMenu *menu = s.openMenu(s.row("Workers"), 4);
    QAction *states = entry(menu, QStringLiteral("Create group from:"));
    QVERIFY(states && states->menu());
    QCOMPARE(entries(states->menu()),
             (QStringList{QStringLiteral("Paused"), QStringLiteral("Playing"),
                          QStringLiteral("Finished")}));
    choose(menu, entry(states->menu(), QStringLiteral("Playing")));
    // The new group is the overlap of Workers, 4-7, with the playing ranks, 2-5. Ranks 2 and 3
    // play too but are outside the group the menu was opened on.
    QCOMPARE(s.rows().last().section(QLatin1Char(':'), 1), QStringLiteral("4-5"));
    // A number that stands for no state still gets a readable name.
    QCOMPARE(s.panel->getStateName(7), QStringLiteral("Unknown"));
}

void TestKIVProcessGroupWidget::removeIsNotOfferedWithEverythingSelected()
{
    GroupPanelSession s;
    s.panel->addGroup(QStringLiteral("Pair"), ranks("2-3"));
    // Both members are selected, so removing them would leave an empty group. The entry is still
    // shown, in the plural, but is disabled.
    s.panel->updateSelectionNew(s.row("Pair"), ranks("2-3"));
    QMenu *menu = s.openMenu(s.row("Pair"), 2);
    QVERIFY(entry(menu, QStringLiteral("Remove processes")));
    QVERIFY(!entry(menu, QStringLiteral("Remove processes"))->isEnabled());

    // With one process selected the entry is in the singular. The menu is opened again, because
    // its texts and enabled entries follow the selection at that time.
    s.panel->updateSelectionNew(s.row("Pair"), 3);
    menu = s.openMenu(s.row("Pair"), 3);
    QAction *remove = entry(menu, QStringLiteral("Remove process"));
    QVERIFY(remove && remove->isEnabled());
    choose(menu, remove);
    QCOMPARE(s.rows().last(), QStringLiteral("Pair:2"));
    QCOMPARE(GroupPanelSession::groups().last(), QStringLiteral("Pair:2"));

    // The group of all processes is read-only.
    s.panel->updateSelectionNew(s.row("All"), 3);
    menu = s.openMenu(s.row("All"), 3);
    QVERIFY(!entry(menu, QStringLiteral("Remove process"))->isEnabled());
    QVERIFY(!entry(menu, QStringLiteral("Delete group"))->isEnabled());
    // Nothing was chosen, so the menu has to be closed by hand.
    menu->hide();
}

void TestKIVProcessGroupWidget::menuOffTheRows_data()
{
    QTest::addColumn<int>("focus");
    QTest::addColumn<QStringList>("menu");
    // These entries end the menu in every focus mode. Expected texts use a dash for a separator
    // and brackets for an entry that is not available.
    const QStringList files{QStringLiteral("Save groups..."), QStringLiteral("Load groups..."),
                            QStringLiteral("-"), QStringLiteral("Detailed View"),
                            QStringLiteral("Summary View"), QStringLiteral("Automatic")};
    // No row was hit, so of the group entries just Create group can be used. In process and thread
    // focus the group entries are missing altogether, not merely disabled.
    QTest::newRow("group focus")
            << int(FocusGroup)
            << QStringList{QStringLiteral("Create group"),
                           QStringLiteral("[Copy this group]"),
                           QStringLiteral("[Create group from:]"),
                           QStringLiteral("[Copy this group, excluding processes in:]"),
                           QStringLiteral("-"),
                           QStringLiteral("[Edit group]"),
                           QStringLiteral("[Rename group]"),
                           QStringLiteral("[Delete group]"),
                           QStringLiteral("[Change colour]"),
                           QStringLiteral("-")}
                       + files;
    QTest::newRow("process focus") << int(FocusProcess) << files;
    QTest::newRow("thread focus") << int(FocusThread) << files;
}

void TestKIVProcessGroupWidget::menuOffTheRows()
{
    QFETCH(int, focus);
    QFETCH(QStringList, menu);
    GroupPanelSession s;
    // Set before the menu opens, as the focus decides which entries it gets.
    Morphable::setFocusMode(FocusMode(focus));
    QMenu *shown = s.openMenu(nullptr, -1);
    QCOMPARE(entries(shown), menu);
    // The check at the end looks for any open popup, so this one must be gone first.
    shown->hide();

    // A panel without rows shows no menu.
    s.panel->reset();
    s.panel->displayMenu(nullptr, -1, QPoint(5, 5));
    QVERIFY(!QApplication::activePopupWidget());
}

void TestKIVProcessGroupWidget::editGroupRenamesAndChangesRanks()
{
    GroupPanelSession s;
    s.panel->addGroup(QStringLiteral("Workers"), ranks("4-7"));
    s.panel->updateSelectionNew(s.row("Workers"), 4);
    QSignalSpy added(s.panel.get(), &KIVProcessGroupWidget::processAdded);
    QString offered;
    QString accept;
    answerGroupDialog(this, &offered, [&accept](CreateGroupDialog *dialog) {
        // The button text is copied before the dialog is answered, as the click may close it.
        accept = field<QPushButton>(dialog, "mAcceptButton")->text();
        fillGroupDialog(dialog, QStringLiteral("Solvers"), QStringLiteral("0,5-7"));
    });
    QMenu *menu = s.openMenu(s.row("Workers"), 4);
    choose(menu, entry(menu, QStringLiteral("Edit group")));
    QCOMPARE(offered, QStringLiteral("Workers"));
    QCOMPARE(accept, QStringLiteral("&Edit Group"));
    // One accepted dialog changes the name, drops rank 4 and adds rank 0, in the row and in the
    // group, with a single announcement for all of it.
    QCOMPARE(s.rows().last(), QStringLiteral("Solvers:0,5-7"));
    QCOMPARE(GroupPanelSession::groups().last(), QStringLiteral("Solvers:0,5-7"));
    QCOMPARE(added.count(), 1);

    // Cancelled: nothing changes, and no generated number is taken back.
    const QString next = s.panel->getNewGroupName();
    answerGroupDialog(this, nullptr, nullptr);
    s.panel->updateSelectionNew(s.row("Solvers"), 0);
    menu = s.openMenu(s.row("Solvers"), 0);
    choose(menu, entry(menu, QStringLiteral("Edit group")));
    QCOMPARE(s.rows().last(), QStringLiteral("Solvers:0,5-7"));
    QVERIFY(s.panel->getNewGroupName() != next);
}

void TestKIVProcessGroupWidget::colourDialog()
{
    GroupPanelSession s;
    s.panel->addGroup(QStringLiteral("Workers"), ranks("4-7"));
    VProcessGroup::setCurrent(VProcessGroup::getGroup("Workers"));
    // Workers has four members, so 5 cannot be a position in it; it is the process's place in the
    // whole session, and the signal is expected to carry the same number.
    VProcessGroup::getGroup("Workers")->setCurrentProcessByIndex(5);
    QSignalSpy selected(s.panel.get(), &KIVProcessGroupWidget::processSelected);
    const QColor chosen(12, 34, 56);
    QColor offered;
    answerNextModal<QColorDialog>(this, [&offered, chosen](QColorDialog *dialog) {
        // The dialog must open on the row's present colour, which has to be read before the choice
        // replaces it.
        offered = dialog->currentColor();
        dialog->setCurrentColor(chosen);
        dialog->accept();
    });
    QMenu *menu = s.openMenu(s.row("Workers"), -1);
    choose(menu, entry(menu, QStringLiteral("Change colour")));
    // Compared through rgb(), because QColor's own comparison also takes in the colour model and
    // can differ for equal red, green and blue.
    QCOMPARE(offered.rgb(), getKIVColor(2).rgb());
    QCOMPARE(s.row("Workers")->getRowColor().rgb(), chosen.rgb());
    // The highlight and faded shades are worked out from the chosen colour, so they must change
    // with it instead of staying with palette index 2.
    QCOMPARE(s.row("Workers")->getRowColorHL(), getKIVSuperColor(chosen));
    QCOMPARE(s.row("Workers")->getRowColorFaded(), getKIVFadedColor(chosen));
    QCOMPARE(VProcessGroup::getGroup("Workers")->getColor().rgb(), chosen.rgb());
    // A new colour announces the current process once, so that views showing it can follow.
    QCOMPARE(selected.count(), 1);
    QCOMPARE(selected.at(0).at(0).toString(), QStringLiteral("Workers"));
    QCOMPARE(selected.at(0).at(1).toInt(), 5);

    // Cancelled: the colours stay, the current process is announced again.
    answerNextModal<QColorDialog>(this, [](QColorDialog *dialog) {
        // Red is set before the dialog is rejected, so the test would notice a colour taken over
        // while the dialog was still open.
        dialog->setCurrentColor(Qt::red);
        dialog->reject();
    });
    menu = s.openMenu(s.row("Workers"), -1);
    choose(menu, entry(menu, QStringLiteral("Change colour")));
    QCOMPARE(s.row("Workers")->getRowColor().rgb(), chosen.rgb());
    QCOMPARE(selected.count(), 2);
}

void TestKIVProcessGroupWidget::extraInfoText_data()
{
    QTest::addColumn<QString>("mainThread");
    QTest::addColumn<QString>("text");
    // With no text for the main thread the whole clause is left out, comma included.
    QTest::newRow("none") << QString() << "(on node3, pid 1003)";
    // The text is placed in the middle of a phrase, so its first letter becomes lower case and the
    // rest is kept. The rows below try the edges: a single letter, one already lower, one outside
    // ASCII and a digit, which has no lower case.
    QTest::newRow("stopped in main")
            << "Stopped in main"
            << "(on node3, pid 1003, main thread stopped in main)";
    QTest::newRow("one character") << "S"
                                   << "(on node3, pid 1003, main thread S)";
    QTest::newRow("lower already") << "running"
                                   << "(on node3, pid 1003, main thread running)";
    QTest::newRow("non-ASCII capital") << QString::fromUtf8("Ärger")
                                       << QString::fromUtf8("(on node3, pid 1003, main thread ärger)");
    QTest::newRow("digit first") << "1 thread"
                                 << "(on node3, pid 1003, main thread 1 thread)";
}

void TestKIVProcessGroupWidget::extraInfoText()
{
    QFETCH(QString, mainThread);
    QFETCH(QString, text);
    GroupPanelSession s;
    VProcess::getVProcessByRank(3)->getVMaster()->setMainThreadExtraText(mainThread);
    QCOMPARE(s.panel->getExtraInfoText(3), text);
    // isNull() asks for more than an empty text: a rank without a process gives a null string.
    QVERIFY(s.panel->getExtraInfoText(42).isNull());
}

void TestKIVProcessGroupWidget::statesAndSelection()
{
    GroupPanelSession s;
    s.panel->addGroup(QStringLiteral("Workers"), ranks("4-7"));
    s.panel->processPlayed(4);
    // Step by step, 4 plays, 6 and 7 finish, then 6 is stopped and goes back to state 0 with 0-3
    // and 5. That a process had finished does not hold it in that state, and rank 99 appears in no
    // list.
    s.panel->processesFinished(ranks("6-7"));
    s.panel->processStopped(6);
    s.panel->processPlayed(99); // no such process
    QCOMPARE(s.panel->getStateItems(0), ranks("0-3,5-6"));
    QCOMPARE(s.panel->getStateItems(1), ranks("4"));
    QCOMPARE(s.panel->getStateItems(2), ranks("7"));
    QCOMPARE(s.panel->getItemColor(4, false), QColor(160, 255, 160));
    QCOMPARE(s.panel->getItemColor(7, true), QColor(215, 215, 215));

    // select() holds the view's announcements back; a click does not.
    QSignalSpy selected(s.panel.get(), &KIVProcessGroupWidget::processSelected);
    s.panel->select(QStringLiteral("Workers"), 5);
    QCOMPARE(s.row("Workers")->getSelectedList(), ranks("5"));
    QCOMPARE(selected.count(), 0);
    // Unlike select(), this takes the path of a click, so the spy goes from 0 to 1.
    s.panel->updateSelectionNew(s.row("Workers"), 6);
    QCOMPARE(selected.count(), 1);
    QCOMPARE(selected.at(0).at(0).toString(), QStringLiteral("Workers"));
    QCOMPARE(selected.at(0).at(1).toInt(), 6);

    s.panel->setHighlight(QStringLiteral("All"));
    QCOMPARE(s.panel->getSelectedRow(), s.row("All"));
    // The minimal view changes three things together: dragging and multiple selection go off and
    // faded mode comes on. Leaving it must bring back dragging and end the fading.
    s.panel->setMinimalView(true);
    QVERIFY(s.panel->isMinimalView());
    QVERIFY(!s.panel->isDragAndDropEnabled());
    QVERIFY(!s.panel->isMultipleSelectEnabled());
    QVERIFY(s.panel->isFadedMode());
    s.panel->setMinimalView(false);
    QVERIFY(s.panel->isDragAndDropEnabled() && !s.panel->isFadedMode());

    // The name is read as a number and not checked against the session, so 12 comes back although
    // the ranks end at 7. Text that is not a number gives -1.
    QCOMPARE(s.panel->getItemByName(QStringLiteral("12")), 12);
    QCOMPARE(s.panel->getItemByName(QStringLiteral("x1")), -1);
}

void TestKIVProcessGroupWidget::sizesChangedComesLater()
{
    GroupPanelSession s;
    // Lets anything posted while the session was being set up arrive before the spy starts
    // counting.
    QCoreApplication::processEvents();
    QSignalSpy sizes(s.panel.get(), &KIVProcessGroupWidget::sizesChanged);
    s.panel->addGroup(QStringLiteral("Workers"), ranks("4-7"));
    // The signal is posted, not sent from within addGroup(), so the count is still 0 here.
    // QTRY_COMPARE then runs the event loop until it reaches 1 or the wait times out.
    QCOMPARE(sizes.count(), 0);
    QTRY_COMPARE(sizes.count(), 1);
    // The same height again posts nothing.
    s.panel->setSizes(false);
    // A second signal would arrive during this call, so the count is compared after it, not
    // before.
    QCoreApplication::processEvents();
    QCOMPARE(sizes.count(), 1);
}

QTEST_MAIN(TestKIVProcessGroupWidget)
#include "tst_kivprocessgroupwidget.moc"
