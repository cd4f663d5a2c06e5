/*
 * Builds the rank relabelling dialog, drives it by simulated clicks and keys where a test needs an
 * answer, and reads back what a caller would see. The expression goes in through the constructor;
 * the answer comes out through result(), where 0 leaves the ranks, 1 relabels and 2 compares. The
 * finished signal tells only whether the dialog was accepted or rejected, so the two values are
 * checked separately.
 */
#include "debugger/control/relabelranksdialog.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

// The three choices of the relabelling question, and its texts.
class TestRelabelRanksDialog : public QObject
{
    Q_OBJECT
private slots:
    void buttonsChoose_data();
    void buttonsChoose();
    void textsNameTheExpression();
    void emptyExpressionCannotRelabel();
    void helpKeepsTheDialogOpen();
    void escapeLeavesTheRanks();
};

void TestRelabelRanksDialog::buttonsChoose_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("choice");
    QTest::newRow("leave") << "ignorePushButton" << 0;
    QTest::newRow("relabel") << "autoPushButton" << 1;
    QTest::newRow("compare") << "cpcPushButton" << 2;
}

void TestRelabelRanksDialog::buttonsChoose()
{
    QFETCH(QString, button);
    QFETCH(int, choice);
    RelabelRanksDialog dialog(QStringLiteral("myrank"), nullptr);
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTest::mouseClick(dialog.findChild<QPushButton *>(button), Qt::LeftButton);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0).at(0).toInt(), int(QDialog::Accepted));
    // The signal carries QDialog::Accepted, which is 1, for all three buttons, while result()
    // holds the choice. In the "leave" row finished reports 1 and result() is 0, so the choice
    // must not be taken from the signal.
    QCOMPARE(dialog.result(), choice);
    QCOMPARE(dialog.expression(), QStringLiteral("myrank"));
    QVERIFY(!dialog.isVisible());
}

void TestRelabelRanksDialog::textsNameTheExpression()
{
    // The %1 in the expression must survive: text built by chained arg() calls would replace it
    // with a later argument.
    RelabelRanksDialog dialog(QStringLiteral("a[%1]"), nullptr);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Relabel Ranks"));
    const QString text = dialog.findChild<QLabel *>("label")->text();
    QVERIFY2(text.startsWith(QStringLiteral("In the previous session you chose new ranks for the "
                                            "processes using the expression:\na[%1]\n\n")),
             qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("relabel the ranks at any point")));
    QCOMPARE(dialog.findChild<QPushButton *>("ignorePushButton")->text(),
             QStringLiteral("&Leave the ranks\nas they are"));
    QVERIFY(dialog.findChild<QPushButton *>("autoPushButton")->isEnabled());
    // Before any button is pressed the result already equals the "leave" choice.
    QCOMPARE(dialog.result(), 0);
}

void TestRelabelRanksDialog::emptyExpressionCannotRelabel()
{
    RelabelRanksDialog dialog(QString(), nullptr);
    QVERIFY(dialog.findChild<QLabel *>("label")->text().contains(QStringLiteral(":\n<unknown>\n")));
    QVERIFY(!dialog.findChild<QPushButton *>("autoPushButton")->isEnabled());
}

void TestRelabelRanksDialog::helpKeepsTheDialogOpen()
{
    RelabelRanksDialog dialog(QStringLiteral("r"), nullptr);
    QSignalSpy help(&dialog, &RelabelRanksDialog::launchAssistant);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTest::mouseClick(dialog.findChild<QPushButton *>("helpPushButton"), Qt::LeftButton);
    QCOMPARE(help.size(), 1);
    QCOMPARE(help.at(0).at(0).toString(),
             QStringLiteral("kiv/variables_and_data/assign_mpi_ranks.html#assign-mpi-ranks"));
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.result(), 0);
}

void TestRelabelRanksDialog::escapeLeavesTheRanks()
{
    RelabelRanksDialog dialog(QStringLiteral("r"), nullptr);
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QCOMPARE(finished.size(), 1);
    // Escape rejects where the leave button accepts, yet both end with result 0, so a caller
    // reading result() leaves the ranks alone either way.
    QCOMPARE(finished.at(0).at(0).toInt(), int(QDialog::Rejected));
    QCOMPARE(dialog.result(), 0);
}

QTEST_MAIN(TestRelabelRanksDialog)
#include "tst_relabelranksdialog.moc"
