/*
 * Drives the shared directory dialog through its widgets, which are looked up by object name, so
 * renaming one in the form breaks these tests. Each test builds its own dialog and shares no state
 * with the others. The directory goes in through the setter or the line edit and is read back
 * through the getter, while the result code tells how the dialog was closed. Tests that check the
 * result show the dialog first and then click a real button.
 */
#include "common/mainwindow/shareddirectorydialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

class TestSharedDirectoryDialog : public QObject
{
    Q_OBJECT
private slots:
    void form();
    void okOnlyWithADirectory();
    void errorNamesTheParadigm();
    void noSharedDirectoryAcceptsEmpty();
    void cancelRejects();
    void helpPage();
};

void TestSharedDirectoryDialog::form()
{
    SharedDirectoryDialog dialog(nullptr, "shared", false);
    QCOMPARE(dialog.objectName(), QStringLiteral("shared"));
    QVERIFY(!dialog.isModal());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Shared Directory Configuration"));
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("textLabel1"))->text(),
             QStringLiteral("Select a directory which is mounted at the same place on all the "
                            "nodes you want to run MPI programs on."));
    // The name is passed as the failure message, so a missing layout can be told from the others.
    for (const char *name : {"vboxLayout", "hboxLayout", "hboxLayout1"})
        QVERIFY2(dialog.findChild<QLayout *>(QLatin1String(name)), name);
    auto *noShared = dialog.findChild<QPushButton *>(QStringLiteral("pushButton4"));
    QCOMPARE(noShared->text(), QStringLiteral("I &don't have a shared directory"));
    QCOMPARE(noShared->shortcut(), QKeySequence(QStringLiteral("Alt+D")));
    QVERIFY(dialog.findChild<QPushButton *>(QStringLiteral("buttonOk"))->isDefault());
    QCOMPARE(dialog.findChild<QPushButton *>(QStringLiteral("pushButton"))->text(),
             QStringLiteral("&Help"));
}

// The button follows the text of the line edit, whichever way it changes: filling it through the
// setter enables OK, and clearing the edit directly disables it again.
void TestSharedDirectoryDialog::okOnlyWithADirectory()
{
    SharedDirectoryDialog dialog;
    auto *ok = dialog.findChild<QPushButton *>(QStringLiteral("buttonOk"));
    QVERIFY(!ok->isEnabled());
    dialog.setSharedDirectory(QStringLiteral("/shared"));
    QVERIFY(ok->isEnabled());
    QCOMPARE(dialog.getSharedDirectory(), QStringLiteral("/shared"));
    dialog.findChild<QLineEdit *>(QStringLiteral("lineEdit1"))->clear();
    QVERIFY(!ok->isEnabled());
}

// The error is put on a line of its own in front of the standing instruction, which must remain
// readable below it.
void TestSharedDirectoryDialog::errorNamesTheParadigm()
{
    SharedDirectoryDialog dialog;
    dialog.setError(QStringLiteral("No shared directory configured."));
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("textLabel1"))->text(),
             QStringLiteral("No shared directory configured.\nSelect a directory which is "
                            "mounted at the same place on all the nodes you want to run MPI "
                            "programs on."));
}

// Having no shared directory counts as a valid answer, so the dialog is accepted. The path entered
// before is dropped, and a caller recognises this case by an accepted result with an empty
// directory.
void TestSharedDirectoryDialog::noSharedDirectoryAcceptsEmpty()
{
    SharedDirectoryDialog dialog;
    dialog.setSharedDirectory(QStringLiteral("/home/u"));
    dialog.show();
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("pushButton4")),
                      Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.getSharedDirectory(), QString());
}

// Cancelling leaves the entered path in place, so the getter alone does not show that the user
// declined. A caller has to look at the result first.
void TestSharedDirectoryDialog::cancelRejects()
{
    SharedDirectoryDialog dialog;
    dialog.setSharedDirectory(QStringLiteral("/home/u"));
    dialog.show();
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("buttonCancel")),
                      Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(dialog.getSharedDirectory(), QStringLiteral("/home/u"));
}

// The spy is attached before the click, since it records only signals emitted after its creation.
// The page is compared with its anchor, so moving the help section means changing this text too.
void TestSharedDirectoryDialog::helpPage()
{
    SharedDirectoryDialog dialog;
    QSignalSpy help(&dialog, &SharedDirectoryDialog::launchAssistant);
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("pushButton")),
                      Qt::LeftButton);
    QCOMPARE(help.size(), 1);
    QCOMPARE(help.at(0).at(0).toString(),
             QStringLiteral("general_troubleshooting_appendix/starting_a_program/"
                            "no_shared_home_directory.html#no-shared-home-directory"));
}

QTEST_MAIN(TestSharedDirectoryDialog)
#include "tst_shareddirectorydialog.moc"
