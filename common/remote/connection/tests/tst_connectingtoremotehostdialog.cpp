/*
 * Takes a ConnectingToRemoteHostDialog from its connecting state through failure, cancellation and
 * success, without any connection being made. The tests call the outcome methods directly and then
 * read the label, buttons, check box and progress bar. Visibility is mostly asked with
 * isVisibleTo, which tells what would show if the dialog did, so most tests never put it on
 * screen. An outcome replaces the Cancel button by OK, and Escape follows whichever of the two is
 * there.
 */
#include "common/remote/connection/autoterminalwidget.h"
#include "common/remote/connection/connectingtoremotehostdialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

class TestConnectingToRemoteHostDialog : public QObject
{
    Q_OBJECT

private slots:
    void startsConnecting()
    {
        ConnectingToRemoteHostDialog dialog(QStringLiteral("login1"));
        QCOMPARE(dialog.objectName(), QStringLiteral("ConnectingToRemoteHostDialog"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Connect to Remote Host"));
        QCOMPARE(dialog.messageLabel()->text(), QStringLiteral("Connecting to login1 ..."));
        // A maximum of 0 makes the bar a busy indicator, as the length of the attempt is unknown.
        QCOMPARE(dialog.progressBar()->maximum(), 0);
        QVERIFY(dialog.cancelButton());
        QCOMPARE(dialog.cancelButton()->text(), QStringLiteral("Cancel"));
        // With ActionRole a click does not make the button box emit rejected, so cancelling does
        // not close the dialog through that signal.
        QCOMPARE(dialog.buttonBox()->buttonRole(dialog.cancelButton()),
                 QDialogButtonBox::ActionRole);
        QVERIFY(!dialog.discardRequestCheckBox()->isVisibleTo(&dialog));
        QVERIFY(dialog.isFixedSizeConstraint());
        QVERIFY(!dialog.testAttribute(Qt::WA_Moved));
    }

    // The discard option shows when it was offered and the outcome is not success. An empty reason
    // also drops the blank line that would set it off from the message.
    void outcomes_data()
    {
        QTest::addColumn<int>("outcome"); // 0 failure, 1 cancelled, 2 success
        QTest::addColumn<QString>("reason");
        QTest::addColumn<bool>("offerDiscard");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("discardShown");
        QTest::newRow("failure with reason") << 0 << "No route" << false
                                             << "Connection to h failed.\n\nNo route" << false;
        QTest::newRow("failure without reason") << 0 << "" << false
                                                << "Connection to h failed." << false;
        QTest::newRow("failure of a request") << 0 << "x" << true
                                              << "Connection to h failed.\n\nx" << true;
        QTest::newRow("cancelled request") << 1 << "" << true << "Connection to h cancelled."
                                           << true;
        QTest::newRow("success of a request") << 2 << "" << true << "Connected to h." << false;
    }
    void outcomes()
    {
        QFETCH(int, outcome);
        QFETCH(QString, reason);
        QFETCH(bool, offerDiscard);
        QFETCH(QString, message);
        QFETCH(bool, discardShown);
        ConnectingToRemoteHostDialog dialog(QStringLiteral("h"));
        dialog.setDiscardRequestOptionVisible(offerDiscard);
        if (outcome == 0)
            dialog.onConnectFailure(reason);
        else if (outcome == 1)
            dialog.setCancelled();
        else
            dialog.onConnectSuccess();
        QCOMPARE(dialog.messageLabel()->text(), message);
        QCOMPARE(dialog.discardRequestCheckBox()->isVisibleTo(&dialog), discardShown);
        // The same column serves both checks: where the box shows, it is already ticked, and where
        // it is hidden, the answer is false.
        QCOMPARE(dialog.isDiscardRequest(), discardShown);
        QVERIFY(!dialog.progressBar()->isVisibleTo(&dialog));
        QVERIFY(dialog.buttonBox()->button(QDialogButtonBox::Ok));
        // After an outcome the accessor gives null, so code that uses the Cancel button has to
        // fetch it while connecting.
        QVERIFY(!dialog.cancelButton());
    }

    void escapeActsAsCancelThenOk()
    {
        ConnectingToRemoteHostDialog dialog(QStringLiteral("h"));
        // The spy is attached while the Cancel button still exists.
        QSignalSpy cancelled(dialog.cancelButton(), &QPushButton::clicked);
        QSignalSpy rejected(&dialog, &QDialog::rejected);
        dialog.show();
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QCOMPARE(cancelled.count(), 1);
        // The first Escape amounts to a click on Cancel. The dialog stays up until the attempt has
        // ended.
        QVERIFY(dialog.isVisible());

        // Ends the attempt, so the next Escape accepts the dialog. The rejected count of 0 at the
        // end covers both key presses.
        dialog.internalFailureHandling();
        QSignalSpy accepted(&dialog, &QDialog::accepted);
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QCOMPARE(accepted.count(), 1);
        QCOMPARE(rejected.count(), 0);
    }

    void terminalPaneFreesTheHeight()
    {
        ConnectingToRemoteHostDialog dialog(QStringLiteral("h"));
        // The calls go to the pane alone; the dialog has to notice them and lift or restore its
        // fixed size.
        dialog.terminalWidget()->showTerminal();
        QVERIFY(!dialog.isFixedSizeConstraint());
        dialog.terminalWidget()->hideTerminal();
        QVERIFY(dialog.isFixedSizeConstraint());
    }

    void withoutTerminalThePaneIsHidden()
    {
        ConnectingToRemoteHostDialog dialog(QStringLiteral("h"));
        // Without a portal there is no terminal to offer. The reset that follows has no check of
        // its own: it passes by returning.
        dialog.setRemotePortal(nullptr);
        QVERIFY(!dialog.terminalWidget()->isVisibleTo(&dialog));
        dialog.resetTerminal();
    }
};

QTEST_MAIN(TestConnectingToRemoteHostDialog)
#include "tst_connectingtoremotehostdialog.moc"
