/*
 * Feeds prompt text into an AutoTerminalWidget and checks when its terminal pane opens, hides and
 * signals. The text goes in through append, the pane reacts to the change in its view, and
 * QSignalSpy objects set up beforehand count the signals that follow. The tests that need a pane
 * make their own, so no text, count or pending reveal passes from one to the next.
 */
#include "common/remote/connection/autoterminalwidget.h"

#include "gui-util/terminalwidget.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

class TestAutoTerminalWidget : public QObject
{
    Q_OBJECT

private:
    // Moves the cursor to the end first because insertPlainText writes at the cursor. The callers
    // check the result straight after, without running the event loop, so the pane has to react
    // within the insertion.
    static void append(AutoTerminalWidget &pane, const QString &text)
    {
        pane.terminalView()->moveCursor(QTextCursor::End);
        pane.terminalView()->insertPlainText(text);
    }

private slots:
    void countsPromptWords_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::newRow("password") << "Password:" << 1;
        // Case counts for this word: "pin" gives 0 where "PIN" gives 1.
        QTest::newRow("pin lower") << "pin" << 0;
        QTest::newRow("PIN") << "Enter PIN" << 1;
        QTest::newRow("yes/no") << "Are you sure you want to continue connecting (yes/no)?" << 1;
        // The number is not that of questions on screen: this one line gives 3, and the passphrase
        // line below gives 2.
        QTest::newRow("passcode") << "Enter passcode:" << 3;
        QTest::newRow("passphrase for key") << "Enter passphrase for key '/x':" << 2;
        QTest::newRow("token") << "TOKEN" << 1;
        QTest::newRow("y/n") << "Continue [Y/N]" << 1;
        QTest::newRow("login as") << "Login as: " << 1;
        QTest::newRow("two factor") << "Verification code:" << 2;
        QTest::newRow("two factor lower") << "verification" << 0;
        QTest::newRow("plain output") << "Last login: Mon\nwelcome" << 0;
        QTest::newRow("twice") << "Password:\nPassword:" << 2;
    }
    void countsPromptWords()
    {
        QFETCH(QString, text);
        QFETCH(int, count);
        QCOMPARE(AutoTerminalWidget::countPrompts(text), count);
    }

    void startsHidden()
    {
        AutoTerminalWidget pane;
        QVERIFY(!pane.isTerminalShown());
        // Asks isHidden and not isVisible, since the pane itself is not shown here and isVisible
        // would be false either way.
        QVERIFY(pane.terminalView()->isHidden());
        QCOMPARE(pane.toggleButton()->text(), QStringLiteral("Show Terminal >>"));
        QVERIFY(!pane.toggleButton()->isDefault());
    }

    void eachPromptOpensOnce()
    {
        AutoTerminalWidget pane;
        QSignalSpy prompts(&pane, &AutoTerminalWidget::newPrompt);
        QSignalSpy visibility(&pane, &AutoTerminalWidget::visibilityChanged);

        append(pane, QStringLiteral("user@host's Password: "));
        QCOMPARE(prompts.count(), 1);
        QVERIFY(pane.isTerminalShown());
        QCOMPARE(visibility.last().at(0).toBool(), true);
        QCOMPARE(pane.toggleButton()->text(), QStringLiteral("<< Hide Terminal"));

        // Hidden by hand so that the checks below tell whether new text opened the pane again.
        pane.hideTerminal();
        append(pane, QStringLiteral("\nLast login: yesterday\n"));
        QCOMPARE(prompts.count(), 1);
        QVERIFY(!pane.isTerminalShown());

        // The total in the view goes from 1 to 2 here, which raises a second signal. The login
        // line before it left the total at 1 and so raised none.
        append(pane, QStringLiteral("Password: "));
        QCOMPARE(prompts.count(), 2);
        QVERIFY(pane.isTerminalShown());
    }

    void resetForgetsTheCount()
    {
        AutoTerminalWidget pane;
        QSignalSpy prompts(&pane, &AutoTerminalWidget::newPrompt);
        // This line counts 3 but raises one signal. After the reset "Password:" counts 1, and a
        // remembered 3 would hide it as no increase.
        append(pane, QStringLiteral("Enter passcode:"));
        QCOMPARE(prompts.count(), 1);
        pane.reset();
        QVERIFY(!pane.isTerminalShown());
        QVERIFY(pane.terminalView()->toPlainText().isEmpty());
        append(pane, QStringLiteral("Password:"));
        QCOMPARE(prompts.count(), 2);
        QVERIFY(pane.isTerminalShown());
    }

    void showAgainEmitsAgain()
    {
        AutoTerminalWidget pane;
        QSignalSpy visibility(&pane, &AutoTerminalWidget::visibilityChanged);
        pane.showTerminal();
        pane.showTerminal();
        // The second call finds the terminal already shown and still has to emit.
        QCOMPARE(visibility.count(), 2);
        QCOMPARE(visibility.at(1).at(0).toBool(), true);
        pane.toggleTerminal();
        QVERIFY(!pane.isTerminalShown());
        QCOMPARE(visibility.last().at(0).toBool(), false);
    }

    void returnIsRelayed()
    {
        AutoTerminalWidget pane;
        QSignalSpy returns(&pane, &AutoTerminalWidget::returnPressed);
        emit pane.terminalView()->returnPressed();
        QCOMPARE(returns.count(), 1);
    }

    void delayedRevealShowsTheTerminal()
    {
        AutoTerminalWidget pane;
        QSignalSpy visibility(&pane, &AutoTerminalWidget::visibilityChanged);
        pane.showTerminalLater();
        QVERIFY(pane.isRevealPending());
        QVERIFY(!pane.isTerminalShown());
        // The reveal needs a running event loop, which this macro provides. It goes on as soon as
        // the terminal shows, so 5000 ms is the limit and not the usual wait.
        QTRY_VERIFY_WITH_TIMEOUT(pane.isTerminalShown(), 5000);
        QVERIFY(!pane.isRevealPending());
        QCOMPARE(visibility.last().at(0).toBool(), true);
    }

    void stopAndResetDropAPendingReveal_data()
    {
        QTest::addColumn<bool>("viaReset");
        QTest::newRow("stop") << false;
        QTest::newRow("reset") << true;
    }
    void stopAndResetDropAPendingReveal()
    {
        QFETCH(bool, viaReset);
        AutoTerminalWidget pane;
        pane.showTerminalLater();
        if (viaReset)
            pane.reset();
        else
            pane.stop();
        QVERIFY(!pane.isRevealPending());
        QVERIFY(!pane.isTerminalShown());
    }

    void stopLeavesThePaneAsItIs()
    {
        AutoTerminalWidget pane;
        QSignalSpy prompts(&pane, &AutoTerminalWidget::newPrompt);
        append(pane, QStringLiteral("Password:"));
        // Nothing is pending here, so stop has to leave both the open terminal and its text alone,
        // where reset empties the view.
        pane.stop();
        QVERIFY(pane.isTerminalShown());
        QCOMPARE(pane.terminalView()->toPlainText(), QStringLiteral("Password:"));
        // Prompts are still watched for after a stop.
        pane.hideTerminal();
        append(pane, QStringLiteral("\nPassword:"));
        QCOMPARE(prompts.count(), 2);
        QVERIFY(pane.isTerminalShown());
    }

    void wideAsTheTerminalWhileHidden()
    {
        AutoTerminalWidget pane;
        // The pane asks for the terminal's width even while that is hidden, so revealing it need
        // not widen the window around it.
        QVERIFY(pane.sizeHint().width() >= pane.terminalView()->sizeHint().width());
        QVERIFY(pane.minimumSizeHint().width() >= pane.terminalView()->minimumSizeHint().width());
    }
};

QTEST_MAIN(TestAutoTerminalWidget)
#include "tst_autoterminalwidget.moc"
