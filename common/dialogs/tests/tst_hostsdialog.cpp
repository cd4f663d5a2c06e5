// The hosts table: adding by hand (names compared without case), importing
// from a file of one host per line (compared exactly), checking, renaming,
// removing, and the read-only form for a nodes file the user may not write.
#include "common/dialogs/hostsdialog.h"
#include "common/dialogs/tests/sessiondialogfixture.h"

#include <QApplication>
#include <QInputDialog>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

class TestHostsDialog : public QObject
{
    Q_OBJECT

private slots:
    void handAddedNamesIgnoreCase();
    void importsHostFiles_data();
    void importsHostFiles();
    void lowerRowDecides();
    void checkWithoutSelectionChecksAll();
    void contextMenuNeedsSelection();
    void removeNeedsSelection();
    void unwritableNodesFile();
    void unreadableFileWarns();
    void helpPage();

private:
    static QStringList rows(const HostsDialog &dialog);
};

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
    fixture.onModal = [&typed](QDialog &modal) {
        auto *input = qobject_cast<QInputDialog *>(&modal);
        if (!input)
            return int(QDialog::Rejected);
        input->setTextValue(typed);
        return int(QDialog::Accepted);
    };
    dialog.addHost();
    QCOMPARE(fixture.asked.value(0).title, QStringLiteral("Add Host"));
    QCOMPARE(rows(dialog), QStringList {"nodea-"});

    typed = QStringLiteral("nodeb");
    dialog.addHost();
    QCOMPARE(rows(dialog), (QStringList {"nodea-", "nodeb+"}));
    auto *list = child<QTreeWidget>(&dialog, "hostList");
    QCOMPARE(list->currentItem()->text(0), QStringLiteral("nodeb"));
    QCOMPARE(list->selectedItems().size(), 1);
    QVERIFY(list->currentItem()->flags() & Qt::ItemIsEditable);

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
    QTest::newRow("empty line and repeat") << QByteArray("a\n\nb\na") << QStringList {"x-", "a+", "b+"};
    QTest::newRow("windows line ends") << QByteArray("a\r\nb\r\n\r\n") << QStringList {"x-", "a+", "b+"};
    QTest::newRow("present name") << QByteArray("x\ny\n") << QStringList {"x-", "y+"};
    QTest::newRow("blanks kept") << QByteArray(" a\n") << QStringList {"x-", " a+"};
    QTest::newRow("empty file") << QByteArray() << QStringList {"x-"};
    QTest::newRow("control bytes") << QByteArray("\x01\x02\n\x7f") << QStringList {"x-", "\x01\x02+", "\x7f+"};
}

void TestHostsDialog::importsHostFiles()
{
    QFETCH(QByteArray, text);
    QFETCH(QStringList, rows);
    SessionDialogFixture fixture;
    HostsDialog dialog;
    fixture.answer(dialog.questions());
    dialog.setHosts({{"x", false}});
    fixture.chosenFiles << QStringList {writeFile(fixture.path("hosts"), text)};
    dialog.importHosts();
    QCOMPARE(fixture.asked.value(0).title, QStringLiteral("Select host file"));
    QCOMPARE(this->rows(dialog), rows);
}

void TestHostsDialog::lowerRowDecides()
{
    SessionDialogFixture fixture;
    HostsDialog dialog;
    dialog.setHosts({{"a", true}, {"b", false}});
    QCOMPARE(dialog.hosts(), (HostInfoMap {{"a", true}, {"b", false}}));
    child<QTreeWidget>(&dialog, "hostList")->topLevelItem(0)->setText(0, QStringLiteral("b"));
    QCOMPARE(dialog.hosts(), (HostInfoMap {{"b", false}}));
}

void TestHostsDialog::checkWithoutSelectionChecksAll()
{
    SessionDialogFixture fixture;
    HostsDialog dialog;
    dialog.setHosts({{"a", false}, {"b", false}, {"c", true}});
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
    QCOMPARE(texts, (QStringList {"&Check", "&Uncheck", QString(), "&Remove"}));
    dialog.displayContextMenu(QPoint(1, 1));
    QVERIFY(!menu->isVisible());
    list->topLevelItem(0)->setSelected(true);
    dialog.displayContextMenu(QPoint(1, 1));
    QVERIFY(menu->isVisible());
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
    list->topLevelItem(0)->setSelected(true);
    list->topLevelItem(2)->setSelected(true);
    QVERIFY(remove->isEnabled());
    remove->click();
    QCOMPARE(rows(dialog), QStringList {"b+"});
    QVERIFY(!remove->isEnabled());
}

void TestHostsDialog::unwritableNodesFile()
{
    SessionDialogFixture fixture;
    {
        fixture.config->setNodeListFile(fixture.path("nodes"));
        HostsDialog dialog;
        QVERIFY(dialog.canWriteNodesFile());
        QVERIFY(child<QPushButton>(&dialog, "addButton")->isEnabled());
        QVERIFY(child<QLabel>(&dialog, "warningText")->isHidden());
    }
    fixture.config->setNodeListFile(fixture.path("missing/nodes"));
    HostsDialog dialog;
    dialog.setHosts({{"a", true}});
    QVERIFY(!dialog.canWriteNodesFile());
    QVERIFY(!child<QPushButton>(&dialog, "addButton")->isEnabled());
    QVERIFY(!child<QPushButton>(&dialog, "importButton")->isEnabled());
    QVERIFY(!child<QTreeWidget>(&dialog, "hostList")->isEnabled());
    QVERIFY(!child<QLabel>(&dialog, "warningText")->isHidden());
    QCOMPARE(child<QLabel>(&dialog, "warningText")->text(),
             QStringLiteral("You do not have permission to edit the nodes file."));
    QCOMPARE(dialog.hosts(), (HostInfoMap {{"a", true}}));
}

void TestHostsDialog::unreadableFileWarns()
{
    SessionDialogFixture fixture;
    HostsDialog dialog;
    dialog.setHosts({{"a", true}});
    QString title;
    QString text;
    // The warning is modal: read and close it from inside its loop.
    QTimer::singleShot(0, this, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            title = box->windowTitle();
            text = box->text();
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
    dialog.on_buttonBox_helpRequested();
    QCOMPARE(help.value(0).value(0).toString(),
             QStringLiteral("kiv/get_started_kiv/attaching_to_running_programs.html#choose-hosts"));
}

QTEST_MAIN(TestHostsDialog)
#include "tst_hostsdialog.moc"
