/*
 * Checks the crash question in two ways. CrashDialog is built in this process, where its box is
 * inspected, clicked and sent keys, and the outcome is taken from the answered signal. The helper
 * program is started as a child and judged by its exit code and standard error. The box is really
 * shown, so the tests run under QTEST_MAIN, which supplies a widget application.
 */
#include "common/startup/app/crashdialog.h"
#include "common/startup/app/debuggertool.h"

#include "childprocess.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <csignal>

class TestCrashDialog : public QObject
{
    Q_OBJECT

private slots:
    void crashText_data();
    void crashText();
    void boxShowsTheQuestion();
    void answers_data();
    void answers();
    void helperRejectsBadCommandLine_data();
    void helperRejectsBadCommandLine();
};

void TestCrashDialog::crashText_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("text");

    QTest::newRow("debugger") << "KIV" << "Segmentation fault"
                              << "We're sorry - something has gone wrong with KIV: "
                                 "Segmentation fault";
    QTest::newRow("profiler") << "LUM" << "Aborted"
                              << "We're sorry - something has gone wrong with LUM: Aborted";
    // Both texts must go in at once. Filling in the tool first and the description afterwards
    // would turn "%1: %2" into "%2: %2", since the second step would replace the %1 that came in
    // as the tool's name.
    QTest::newRow("percent signs stay") << "%1" << "%2"
                                        << "We're sorry - something has gone wrong with %1: %2";
}

void TestCrashDialog::crashText()
{
    QFETCH(QString, tool);
    QFETCH(QString, description);
    QFETCH(QString, text);

    QCOMPARE(CrashDialog::crashText(tool, description), text);
}

// The crash handler names the tool by its short name.
void TestCrashDialog::boxShowsTheQuestion()
{
    CrashDialog dialog(DebuggerTool::instance()->getShortFriendlyName(), SIGSEGV);
    QMessageBox *box = dialog.box();
    QCOMPARE(box->windowTitle(), QStringLiteral("Crash"));
    QCOMPARE(box->icon(), QMessageBox::Critical);
    // The signal's wording is taken from the dialog class itself, so the next check makes sure
    // that it is not empty. Otherwise a text that ends at the colon would pass.
    QCOMPARE(box->text(), QStringLiteral("We're sorry - something has gone wrong with KIV: ")
                              + CrashDialog::signalDescription(SIGSEGV));
    QVERIFY(!CrashDialog::signalDescription(SIGSEGV).isEmpty());

    // Two buttons, no Continue: the crashed program cannot go on.
    const QList<QAbstractButton *> buttons = box->buttons();
    QCOMPARE(buttons.size(), 2);
    QCOMPARE(dialog.restartButton()->text(), QStringLiteral("&Restart"));
    QCOMPARE(box->buttonRole(dialog.restartButton()), QMessageBox::DestructiveRole);
    QCOMPARE(dialog.exitButton()->text(), QStringLiteral("E&xit"));
    QCOMPARE(box->buttonRole(dialog.exitButton()), QMessageBox::RejectRole);
    // Return and Escape both lead to Exit, so a stray key does not restart the program. The cast
    // gives QCOMPARE the same type on both sides, as defaultButton() returns a QPushButton
    // pointer.
    QCOMPARE(static_cast<QAbstractButton *>(box->defaultButton()), dialog.exitButton());
    QCOMPARE(box->escapeButton(), dialog.exitButton());
}

void TestCrashDialog::answers_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("choice");

    QTest::newRow("restart clicked") << "restart" << int(CrashDialog::Restart);
    QTest::newRow("exit clicked") << "exit" << int(CrashDialog::Exit);
    QTest::newRow("escape") << "escape" << int(CrashDialog::Exit);
    QTest::newRow("return takes the default") << "return" << int(CrashDialog::Exit);
    QTest::newRow("window closed") << "close" << int(CrashDialog::Exit);
}

void TestCrashDialog::answers()
{
    QFETCH(QString, action);
    QFETCH(int, choice);

    CrashDialog dialog(QStringLiteral("KIV"), SIGBUS);
    // The spy has to be connected before the box opens, or an early answer would be missed.
    QSignalSpy spy(&dialog, &CrashDialog::answered);
    // Returns without waiting for an answer, so the test itself can give one.
    dialog.open();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.box()));

    if (action == QLatin1String("restart"))
        QTest::mouseClick(dialog.restartButton(), Qt::LeftButton);
    else if (action == QLatin1String("exit"))
        QTest::mouseClick(dialog.exitButton(), Qt::LeftButton);
    else if (action == QLatin1String("escape"))
        QTest::keyClick(dialog.box(), Qt::Key_Escape);
    else if (action == QLatin1String("return"))
        QTest::keyClick(dialog.box(), Qt::Key_Return);
    else
        dialog.box()->close();

    // The answer may come after the input call has returned, so events are processed for up to 5
    // seconds. After that exactly one answer is allowed, even though a click both answers and
    // closes the box.
    QTRY_VERIFY_WITH_TIMEOUT(!spy.isEmpty(), 5000);
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.first().first().value<CrashDialog::Choice>(), CrashDialog::Choice(choice));
    QVERIFY(!dialog.box()->isVisible());
}

// The helper takes a signal number and then a tool name. "0" is a number but no signal, so it is
// refused with the same wording as "segv".
void TestCrashDialog::helperRejectsBadCommandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("message");

    QTest::newRow("nothing") << QStringList() << QByteArray("usage: crashdialog");
    QTest::newRow("no tool") << QStringList {"11"} << QByteArray("usage: crashdialog");
    QTest::newRow("not a number") << QStringList {"segv", "KIV"}
                                  << QByteArray("'segv' is not a signal number");
    QTest::newRow("zero") << QStringList {"0", "KIV"} << QByteArray("'0' is not a signal number");
}

void TestCrashDialog::helperRejectsBadCommandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, message);

    // Turns off leak detection in an AddressSanitizer build, where a leak report at exit could
    // replace the exit code 2 expected below.
    ChildProcess child(QStringLiteral(CRASH_DIALOG), arguments,
                       {{"ASAN_OPTIONS", "detect_leaks=0"}});
    child.waitForEnd();
    QCOMPARE(child.exitCode(), 2);
    QVERIFY2(child.standardError().contains(message), child.standardError().constData());
}

QTEST_MAIN(TestCrashDialog)
#include "tst_crashdialog.moc"
