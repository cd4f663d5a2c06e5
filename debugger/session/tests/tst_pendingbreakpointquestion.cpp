/*
 * Pins the exact wording of the question and the titles shown when a breakpoint or tracepoint
 * names a place that is not recognised. question() turns each row of question_data() into a
 * PendingBreakpointFacts and compares the whole text, so a changed space or line break fails a row
 * too.
 */
#include "debugger/session/pendingbreakpointquestion.h"

#include <QtTest>

class TestPendingBreakpointQuestion : public QObject
{
    Q_OBJECT
private slots:
    void question_data();
    void question();
    void title();
};

void TestPendingBreakpointQuestion::question_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<bool>("added");
    QTest::addColumn<bool>("interactive");
    QTest::addColumn<bool>("python");
    QTest::addColumn<QString>("expected");
    // The note closes the expected text in every row, whether a question comes before it or not.
    const QString note =
            "\n\nNote: It will be applied to any shared objects that are loaded in the future.";
    QTest::newRow("function, some ranks, interactive")
            << "solve" << true << true << false
            << "The function solve is not defined for ranks 0-1.\n"
               "The breakpoint/tracepoint was added for ranks 2-3.\n\n"
               "Do you want to continue adding the breakpoint/tracepoint anyway?"
                    + note;
    // The Python hint is expected only here, the one row with both the Python flag and an
    // interactive run.
    QTest::newRow("file, no rank, interactive, python")
            << "" << false << true << true
            << "The source file a.c is not recognised.\n\n"
               "Do you want to try adding the breakpoint/tracepoint anyway?\n\n"
               "If you wish to add a Python function breakpoint, select 'Yes'."
                    + note;
    // The Python flag is set here as well, yet no hint is expected: offline there is no question
    // to answer with 'Yes'.
    QTest::newRow("function, no rank, offline")
            << "solve" << false << false << true
            << "The function solve is not defined.\n\n"
               "The breakpoint/tracepoint will be added anyway."
                    + note;
    QTest::newRow("file, some ranks, offline")
            << "" << true << false << false
            << "The source file a.c is not recognised for ranks 0-1.\n"
               "The breakpoint/tracepoint was added for ranks 2-3.\n\n"
               "The breakpoint/tracepoint will be added anyway."
                    + note;
}

void TestPendingBreakpointQuestion::question()
{
    PendingBreakpointFacts facts;
    QFETCH(QString, function);
    facts.function = function;
    // Set in each row, also in those with a function, where the text must name the function and
    // not the file.
    facts.file = QStringLiteral("a.c");
    QFETCH(bool, added);
    facts.addedSomewhere = added;
    // Both rank texts are filled in even when nothing was added; the text must then leave them
    // out.
    facts.failedRanks = QStringLiteral("ranks 0-1");
    facts.addedRanks = QStringLiteral("ranks 2-3");
    QFETCH(bool, interactive);
    facts.interactive = interactive;
    QFETCH(bool, python);
    facts.pythonFunctionCandidate = python;
    QTEST(pendingBreakpointQuestion(facts), "expected");
}

void TestPendingBreakpointQuestion::title()
{
    QCOMPARE(pendingBreakpointTitle(true), QString("Add Tracepoint"));
    QCOMPARE(pendingBreakpointTitle(false), QString("Add Breakpoint"));
}

QTEST_GUILESS_MAIN(TestPendingBreakpointQuestion)
#include "tst_pendingbreakpointquestion.moc"
