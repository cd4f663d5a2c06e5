// The hosts table: adding by hand (names compared without case), importing
// from a file of one host per line (compared exactly), checking, renaming,
// removing, and the read-only form for a nodes file the user may not write.
#include "common/dialogs/hostsdialog.h"
#include "common/dialogs/tests/sessiondialogfixture.h"
#include "common/portal/portal.h"

#include <QApplication>
#include <QInputDialog>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

namespace {
// The marker for a file that cannot be opened keeps it apart from an empty file in the
// comparisons.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArrayLiteral("<none>");
}
} // namespace

// Each test creates its fixture ahead of the dialogs, so that they are destroyed before it.
// Widgets are looked up by object name, which ties the tests to those names.
class TestHostsDialog : public QObject
{
    Q_OBJECT

private slots:
    void handAddedNamesIgnoreCase();
    void importsHostFiles_data();
    void importsHostFiles();
    void namesThatCommandLinesSplit_data();
    void namesThatCommandLinesSplit();
    void usersHostsFile();
    void renameToListedNameIsRefused_data();
    void renameToListedNameIsRefused();
    void checkWithoutSelectionChecksAll();
    void contextMenuNeedsSelection();
    void removeNeedsSelection();
    void unwritableNodesFile();
    void unreadableFileWarns();
    void helpPage();

private:
    static QStringList rows(const HostsDialog &dialog);
};

// Each row becomes its name followed by "+" when ticked or "-" when not, so one comparison covers
// names, order and ticks: an unticked "nodea" reads "nodea-".
QStringList TestHostsDialog::rows(const HostsDialog &dialog)
{
    QStringList texts;
    auto *list = child<QTreeWidget>(&dialog, "hostList");
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = list->topLevelItem(i);
        texts << item->text(0) + (item->checkState(0) == Qt::Checked ? "+" : "-");
    }
    return texts;
}

void TestHostsDialog::handAddedNamesIgnoreCase()
{
    SessionDialogFixture fixture;
    HostsDialog dialog;
    fixture.answer(dialog.questions());
    dialog.setHosts({{"nodea", false}});
    QString typed = QStringLiteral("NodeA");
    // The handler holds typed by reference, so changing the string changes the answer to the next
    // Add Host question without installing a new handler.
    fixture.onModal = [&typed](QDialog &modal) {
        auto *input = qobject_cast<QInputDialog *>(&modal);
        if (!input)
            return int(QDialog::Rejected);
        input->setTextValue(typed);
        return int(QDialog::Accepted);
    };
    dialog.addHost();
    QCOMPARE(fixture.asked.value(0).title, QStringLiteral("Add Host"));
    // "NodeA" differs from the listed "nodea" in case alone, so no row is added and the existing
    // one keeps its spelling and its tick.
    QCOMPARE(rows(dialog), QStringList {"nodea-"});

    typed = QStringLiteral("nodeb");
    dialog.addHost();
    // A host added by hand starts ticked, unlike "nodea", which setHosts was told to leave
    // unticked.
    QCOMPARE(rows(dialog), (QStringList {"nodea-", "nodeb+"}));
    auto *list = child<QTreeWidget>(&dialog, "hostList");
    QCOMPARE(list->currentItem()->text(0), QStringLiteral("nodeb"));
    // The new row replaces any earlier selection, so a following action on the selection meets
    // this host alone.
    QCOMPARE(list->selectedItems().size(), 1);
    QVERIFY(list->currentItem()->flags() & Qt::ItemIsEditable);

    // An empty answer adds no row.
    typed.clear();
    dialog.addHost();
    QCOMPARE(rows(dialog).size(), 2);

    // An imported name is compared exactly.
    dialog.importHostFile(writeFile(fixture.path("hosts"), "NodeA\n"));
    QCOMPARE(rows(dialog), (QStringList {"nodea-", "nodeb+", "NodeA+"}));
}

void TestHostsDialog::importsHostFiles_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("rows");
    // The lines named in the refusal; empty for none.
    QTest::addColumn<QString>("refused");
    // The last line counts even without a line end. The blank line and the second "a" are dropped
    // without a refusal.
    QTest::newRow("empty line and repeat")
        << QByteArray("a\n\nb\na") << QStringList {"x-", "a+", "b+"} << QString();
    // The carriage return must go with the line end: left in place, it would be a control
    // character inside the name.
    QTest::newRow("windows line ends")
        << QByteArray("a\r\nb\r\n\r\n") << QStringList {"x-", "a+", "b+"} << QString();
    // A name already listed keeps its row and its tick, so "x" stays unticked while the new "y"
    // arrives ticked.
    QTest::newRow("present name") << QByteArray("x\ny\n") << QStringList {"x-", "y+"} << QString();
    QTest::newRow("blanks around a name dropped")
        << QByteArray(" a\nb \t\n") << QStringList {"x-", "a+", "b+"} << QString();
    QTest::newRow("empty file") << QByteArray() << QStringList {"x-"} << QString();
    // Blanks before the "#" do not stop a line from being a comment, and comments are skipped
    // without being reported as refused.
    QTest::newRow("comments") << QByteArray("# login nodes\nn1\n#n2\n  # n3\n")
                              << QStringList {"x-", "n1+"} << QString();
    // One bad line does not spoil the import: "node02" between the two refused lines is still
    // added, and the refused ones are quoted and joined in file order.
    QTest::newRow("blank inside a name")
        << QByteArray("node 01\nnode02\nalice@login 1\n") << QStringList {"x-", "node02+"}
        << "\"node 01\", \"alice@login 1\"";
    QTest::newRow("control bytes")
        << QByteArray("\x01\x02\n\x7f") << QStringList {"x-"} << "\"\x01\x02\", \"\x7f\"";
    // A leading "-" would make the name look like an option on a command line, so it is refused
    // whatever follows.
    QTest::newRow("option") << QByteArray("-oProxyCommand=x\nn1")
                            << QStringList {"x-", "n1+"} << "\"-oProxyCommand=x\"";
}

void TestHostsDialog::importsHostFiles()
{
    QFETCH(QByteArray, text);
    QFETCH(QStringList, rows);
    QFETCH(QString, refused);
    SessionDialogFixture fixture;
    HostsDialog dialog;
    fixture.answer(dialog.questions());
    dialog.setHosts({{"x", false}});
    const QString file = writeFile(fixture.path("hosts"), text);
    // importHosts asks for a file through the fixture, which answers with this path.
    fixture.chosenFiles << QStringList {file};
    dialog.importHosts();
    QCOMPARE(fixture.asked.value(0).title, QStringLiteral("Select host file"));
    // QFETCH declares a local named rows that hides the member function, hence the call through
    // this.
    QCOMPARE(this->rows(dialog), rows);
    if (refused.isEmpty()) {
        // The chooser is the first recorded question, so a count of one means that no line was
        // refused.
        QCOMPARE(fixture.asked.size(), 1);
        return;
    }
    QCOMPARE(fixture.asked.size(), 2);
    QCOMPARE(fixture.asked.at(1).title, QStringLiteral("Import Hosts"));
    QCOMPARE(fixture.asked.at(1).text,
             QStringLiteral("These lines of \"%1\" are not host names and were not imported: %2. "
                            "A host name holds no blank or control character and does not begin "
                            "with \"-\".")
                 .arg(file, refused));
}

void TestHostsDialog::namesThatCommandLinesSplit_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("refused");
    QTest::newRow("blank") << "node 01" << QStringList {"x-"} << "node 01";
    QTest::newRow("user and blank") << "alice@login 1" << QStringList {"x-"} << "alice@login 1";
    QTest::newRow("tab") << "a\tb" << QStringList {"x-"} << "a\tb";
    QTest::newRow("option") << "-x" << QStringList {"x-"} << "-x";
    // A typed "#" name is refused with a message, whereas the import takes such a line for a
    // comment and skips it silently. Stored in a hosts file, the name would be read back as a
    // comment.
    QTest::newRow("comment") << "#n1" << QStringList {"x-"} << "#n1";
    // Blanks around the name are trimmed before the check, so just those inside it cause a
    // refusal.
    QTest::newRow("blanks around") << " node01 " << QStringList {"x-", "node01+"} << QString();
    QTest::newRow("user at host") << "alice@login1" << QStringList {"x-", "alice@login1+"}
                                  << QString();
}

// Host names go on the remote-exec and ssh command lines as one word each.
void TestHostsDialog::namesThatCommandLinesSplit()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, rows);
    QFETCH(QString, refused);
    SessionDialogFixture fixture;
    HostsDialog dialog;
    fixture.answer(dialog.questions());
    dialog.setHosts({{"x", false}});
    // Two kinds of modal dialog arrive here: the input, which gets the typed name, and the refusal
    // that may follow, which is simply accepted.
    fixture.onModal = [&typed](QDialog &modal) {
        auto *input = qobject_cast<QInputDialog *>(&modal);
        if (!input)
            return int(QDialog::Accepted);
        input->setTextValue(typed);
        return int(QDialog::Accepted);
    };
    dialog.addHost();
    QCOMPARE(this->rows(dialog), rows);
    if (refused.isEmpty()) {
        // The input dialog is itself recorded, so an accepted name leaves one entry and a refused
        // one leaves two.
        QCOMPARE(fixture.asked.size(), 1);
        return;
    }
    QCOMPARE(fixture.asked.size(), 2);
    QCOMPARE(fixture.asked.at(1).title, QStringLiteral("Add Host"));
    QCOMPARE(fixture.asked.at(1).text,
             QStringLiteral("\"%1\" is not a host name: a host name holds no blank or control "
                            "character and does not begin with \"-\" or \"#\".")
                 .arg(refused));

    // Renamed in place, the row keeps its name.
    fixture.asked.clear();
    auto *list = child<QTreeWidget>(&dialog, "hostList");
    // Setting the text stands for an edit in place. The dialog notices the change, puts the old
    // name back and tells the user.
    list->topLevelItem(0)->setText(0, typed.trimmed());
    QCOMPARE(this->rows(dialog), QStringList {"x-"});
    QCOMPARE(fixture.asked.value(0).title, QStringLiteral("Rename Host"));
    list->topLevelItem(0)->setText(0, QStringLiteral("y"));
    list->topLevelItem(0)->setCheckState(0, Qt::Checked);
    QCOMPARE(this->rows(dialog), QStringList {"y+"});
    // Still one question: neither putting the old name back nor the valid rename and tick that
    // followed raised another.
    QCOMPARE(fixture.asked.size(), 1);
}

// A hosts file the user named and keeps: its hosts are ticked and unticked
// here, but added, renamed and removed in the file, which is never
// rewritten; a host that only the companion names can go.
void TestHostsDialog::usersHostsFile()
{
    SessionDialogFixture fixture;
    const QString file = writeFile(fixture.path("myhosts.txt"), "node01\nnode02\n# ours\n");
    writeFile(file + QStringLiteral("-disabled"), "node02\nold");
    // Both files are written before they are made the node list, and nodeMap is read after that.
    fixture.config->setNodeListFile(file);
    HostsDialog dialog;
    fixture.answer(dialog.questions());
    dialog.setHosts(fixture.config->nodeMap);
    // A host in the main file alone is ticked, one that the companion also names is unticked, and
    // "old", known just to the companion, is listed unticked.
    QCOMPARE(rows(dialog), (QStringList {"node01+", "node02-", "old-"}));
    // The file counts as writable even so: adding and importing are off because the list is the
    // user's to edit, not for lack of permission.
    QVERIFY(dialog.canWriteNodesFile());
    QVERIFY(!child<QPushButton>(&dialog, "addButton")->isEnabled());
    QVERIFY(!child<QPushButton>(&dialog, "importButton")->isEnabled());
    QVERIFY(child<QTreeWidget>(&dialog, "hostList")->isEnabled());
    auto *note = child<QLabel>(&dialog, "usersFileNote");
    // The dialog is not shown here, so isVisible would be false in any case. isVisibleTo asks
    // whether the note would appear along with the dialog.
    QVERIFY(note->isVisibleTo(&dialog));
    // "old" left the file: the note does not count it among the file's.
    QCOMPARE(note->text(),
             QStringLiteral("The hosts are those of your file \"%1\" but \"old\", which is no "
                            "longer in it and can be removed here: add or remove the others "
                            "there. Which of them are ticked is kept beside it, in "
                            "\"%1-disabled\".")
                 .arg(file));
    auto *list = child<QTreeWidget>(&dialog, "hostList");
    // The name is locked because renaming would mean rewriting the user's file, while the tick
    // stays free because it is kept in the companion.
    QVERIFY(!(list->topLevelItem(0)->flags() & Qt::ItemIsEditable));
    QVERIFY(list->topLevelItem(0)->flags() & Qt::ItemIsUserCheckable);

    auto *remove = child<QPushButton>(&dialog, "deleteButton");
    // node01 stands in the user's file, so selecting it does not enable removal.
    list->topLevelItem(0)->setSelected(true);
    QVERIFY(!remove->isEnabled());
    // node01 stays selected beside "old". One removable row is enough to enable the button, and
    // the click then removes that row and passes over the other.
    list->topLevelItem(2)->setSelected(true);
    QVERIFY(remove->isEnabled());
    remove->click();
    QCOMPARE(rows(dialog), (QStringList {"node01+", "node02-"}));
    // With "old" gone the note must be rewritten, or it would go on offering a removal that no
    // longer applies.
    QCOMPARE(note->text(),
             QStringLiteral("The hosts are those of your file \"%1\": add or remove hosts there. "
                            "Which of them are ticked is kept beside it, in \"%1-disabled\".")
                 .arg(file));

    list->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    // Storing the map must leave the user's file as it was, comment included. The companion is
    // written afresh: node01 is now unticked and joins node02, and "old" is no longer there.
    fixture.config->setNodeMap(dialog.hosts());
    QCOMPARE(readFile(file), QByteArray("node01\nnode02\n# ours\n"));
    QCOMPARE(readFile(file + QStringLiteral("-disabled")), QByteArray("node01\nnode02"));
}

void TestHostsDialog::renameToListedNameIsRefused_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("same name") << "b";
    QTest::newRow("other case") << "B";
}

// A row renamed to a name already listed keeps its name, so that OK loses
// neither host.
void TestHostsDialog::renameToListedNameIsRefused()
{
    QFETCH(QString, typed);
    SessionDialogFixture fixture;
    HostsDialog dialog;
    fixture.answer(dialog.questions());
    // Both names and ticks matter here. Were the rename allowed, two rows would share one key in
    // the map that hosts() returns, and one host would vanish.
    dialog.setHosts({{"a", true}, {"b", false}});
    auto *list = child<QTreeWidget>(&dialog, "hostList");
    list->topLevelItem(0)->setText(0, typed);
    // The refusal restores the name alone; the tick of "a" survives.
    QCOMPARE(rows(dialog), (QStringList {"a+", "b-"}));
    QCOMPARE(dialog.hosts(), (HostInfoMap {{"a", true}, {"b", false}}));
    QCOMPARE(fixture.asked.size(), 1);
    QCOMPARE(fixture.asked.at(0).title, QStringLiteral("Rename Host"));
    QCOMPARE(fixture.asked.at(0).text,
             QStringLiteral("\"%1\" is already in the list: the host keeps its name \"a\".")
                 .arg(typed));
    // A row may change the case of its own name.
    list->topLevelItem(0)->setText(0, QStringLiteral("A"));
    // The check for a listed name has to leave out the row being renamed, otherwise "A" would
    // clash with its own former "a".
    QCOMPARE(dialog.hosts(), (HostInfoMap {{"A", true}, {"b", false}}));
    QCOMPARE(fixture.asked.size(), 1);
}

void TestHostsDialog::checkWithoutSelectionChecksAll()
{
    SessionDialogFixture fixture;
    HostsDialog dialog;
    dialog.setHosts({{"a", false}, {"b", false}, {"c", true}});
    // With nothing selected, check applies to all rows. Once a row is selected, as below, uncheck
    // touches that row alone.
    dialog.check();
    QCOMPARE(rows(dialog), (QStringList {"a+", "b+", "c+"}));
    child<QTreeWidget>(&dialog, "hostList")->topLevelItem(1)->setSelected(true);
    dialog.uncheck();
    QCOMPARE(rows(dialog), (QStringList {"a+", "b-", "c+"}));
}

void TestHostsDialog::contextMenuNeedsSelection()
{
    SessionDialogFixture fixture;
    HostsDialog dialog;
    dialog.setHosts({{"a", true}});
    auto *list = child<QTreeWidget>(&dialog, "hostList");
    auto *menu = list->findChild<QMenu *>();
    QVERIFY(menu);
    QStringList texts;
    for (QAction *action : menu->actions())
        texts << action->text();
    // The empty text is the separator that sets Remove apart from the two ticking actions.
    QCOMPARE(texts, (QStringList {"&Check", "&Uncheck", QString(), "&Remove"}));
    dialog.displayContextMenu(QPoint(1, 1));
    QVERIFY(!menu->isVisible());
    list->topLevelItem(0)->setSelected(true);
    dialog.displayContextMenu(QPoint(1, 1));
    // The menu is still open when the call returns, so displayContextMenu must not wait for a
    // choice: a blocking call would hold up the test here.
    QVERIFY(menu->isVisible());
    // Closed by hand, so that no popup is left open when the dialog is destroyed.
    menu->hide();
}

void TestHostsDialog::removeNeedsSelection()
{
    SessionDialogFixture fixture;
    HostsDialog dialog;
    dialog.setHosts({{"a", true}, {"b", true}, {"c", true}});
    auto *remove = child<QPushButton>(&dialog, "deleteButton");
    QVERIFY(!remove->isEnabled());
    auto *list = child<QTreeWidget>(&dialog, "hostList");
    // Two rows that are not neighbours are removed by one click, so removing the first must not
    // shift the choice of the second.
    list->topLevelItem(0)->setSelected(true);
    list->topLevelItem(2)->setSelected(true);
    QVERIFY(remove->isEnabled());
    remove->click();
    QCOMPARE(rows(dialog), QStringList {"b+"});
    // The selection went with the rows, so the button goes off again.
    QVERIFY(!remove->isEnabled());
}

void TestHostsDialog::unwritableNodesFile()
{
    SessionDialogFixture fixture;
    {
        // The program's own file.
        fixture.config->setNodeListFile(Portal::getInstance()->info().configDir()
                                        + QStringLiteral("/nodes"));
        // The inner scope ends this dialog before the node list is pointed elsewhere, and a second
        // dialog then meets the other location afresh.
        HostsDialog dialog;
        QVERIFY(dialog.canWriteNodesFile());
        QVERIFY(child<QPushButton>(&dialog, "addButton")->isEnabled());
        // isHidden tells whether the label itself was hidden. isVisible would be false for both
        // dialogs, as neither is shown.
        QVERIFY(child<QLabel>(&dialog, "warningText")->isHidden());
    }
    // The folder does not exist, so neither the list nor its companion can be created there.
    fixture.config->setNodeListFile(fixture.path("missing/nodes"));
    HostsDialog dialog;
    dialog.setHosts({{"a", true}});
    QVERIFY(!dialog.canWriteNodesFile());
    QVERIFY(!child<QPushButton>(&dialog, "addButton")->isEnabled());
    QVERIFY(!child<QPushButton>(&dialog, "importButton")->isEnabled());
    QVERIFY(!child<QTreeWidget>(&dialog, "hostList")->isEnabled());
    QVERIFY(!child<QLabel>(&dialog, "warningText")->isHidden());
    // A missing folder is said to be missing, not a matter of permission.
    QCOMPARE(child<QLabel>(&dialog, "warningText")->text(),
             QStringLiteral("The folder \"%1\" does not exist, so the hosts cannot be stored in "
                            "\"%1/nodes-disabled\".")
                 .arg(fixture.path("missing")));
    // Read-only does not mean empty: the hosts that were set are still returned unchanged.
    QCOMPARE(dialog.hosts(), (HostInfoMap {{"a", true}}));
}

void TestHostsDialog::unreadableFileWarns()
{
    SessionDialogFixture fixture;
    HostsDialog dialog;
    dialog.setHosts({{"a", true}});
    // The timer's function writes to these by reference. That works because importHostFile does
    // not return until the box is closed, so they are still alive when it runs.
    QString title;
    QString text;
    // The warning is modal: read and close it from inside its loop.
    QTimer::singleShot(0, this, [&] {
        // If another window or none is active, the strings stay empty and the comparisons below
        // fail.
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            title = box->windowTitle();
            text = box->text();
            // Ends the box's own event loop; without it importHostFile would wait for a user.
            box->accept();
        }
    });
    dialog.importHostFile(fixture.path("no such file"));
    QCOMPARE(title, QStringLiteral("Import Hosts"));
    QVERIFY2(text.contains(fixture.path("no such file")), qPrintable(text));
    QCOMPARE(rows(dialog), QStringList {"a+"});
}

void TestHostsDialog::helpPage()
{
    SessionDialogFixture fixture;
    HostsDialog dialog;
    QSignalSpy help(&dialog, &HostsDialog::launchAssistant);
    // The slot is called directly, so this checks the page and not the connection of the Help
    // button.
    dialog.on_buttonBox_helpRequested();
    QCOMPARE(help.value(0).value(0).toString(),
             QStringLiteral("kiv/get_started_kiv/attaching_to_running_programs.html#choose-hosts"));
}

QTEST_MAIN(TestHostsDialog)
#include "tst_hostsdialog.moc"
