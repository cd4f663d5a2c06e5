/*
 * Runs traces and their messages through a RecordingHandler and compares the complete resulting
 * text and details, mainly for codes that are answered from a table of trace patterns. init()
 * gives each row a new fixture and an interactive handler tied to it; rows that depend on the
 * session, on installed programs or on the interactive mode change these first and then translate.
 * The rows come in near-identical pairs, so that a pattern which matches too widely, or a message
 * split at the wrong place, shows up as a different text.
 */
#include "common/errors/exceptionhandler.h"
#include "common/errors/tests/errortestsupport.h"
#include "testing/errorfixture.h"

#include <QtTest>

class TestMessagePatternFallback : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_fixture = std::make_unique<ErrorFixture>();
        m_handler = std::make_unique<RecordingHandler>(true);
        m_handler->setContext(m_fixture->context());
    }
    void cleanup()
    {
        // The handler goes first because its context comes from the fixture.
        m_handler.reset();
        m_fixture.reset();
    }

    void rows_data()
    {
        QTest::addColumn<QString>("trace");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("details");
        // The text used when no pattern matches. %1 takes the complete trace, not just its first
        // code.
        const QString generic = QStringLiteral("Internal error: %1\nIf you can reproduce this problem, contact support at https://tavrel.example/support.");
        // Here 9007 follows 1004 directly. With 9008 between them, as in the next row, the more
        // general text about a program that could not start is chosen.
        QTest::newRow("row 4 not row 3") << "1004, 9007" << QStringList()
            << "Strix Debugger could not find MPI_Init in the target program on one of the node machines.\nCheck it is an MPI executable, exists on the node, is executable, and calls MPI_Init.\nIf this error re-occurs, contact Tavrel support for assistance." << "";
        QTest::newRow("row 3") << "1004, 9008, 9007" << QStringList()
            << "Strix Debugger could not start the target program.\nCheck that it exists and is a valid executable." << "";
        // The pattern "3007, 9011" matches at the end of the trace, whatever comes in front; here
        // that is 4001.
        QTest::newRow("row 6 by suffix") << "4001, 3007, 9011" << QStringList()
            << "Strix Debugger could not execute malloc inside the target program.\nCheck that it is linked with mpi and contact Tavrel support for assistance.\nIt might be possible to bypass this phase of the startup by setting the environment variable STRIX_DONT_GET_RANK to 1 and restarting Tavrel Strix."
            << "";
        // The same pair in front of another code does not match. The generic text is used instead,
        // and the messages, joined by line breaks, become the details.
        QTest::newRow("suffix must end") << "3007, 9011, 4001" << QStringList{"a", "b"}
            << generic.arg("3007, 9011, 4001") << "a\nb";
        // 11001 has a text of its own for a trace that holds nothing else; the added 5001 rules it
        // out.
        QTest::newRow("row 1 only alone") << "11001, 5001" << QStringList()
            << generic.arg("11001, 5001") << "";
        QTest::newRow("unknown") << "5999" << QStringList() << generic.arg("5999") << "";
        // The message has the form status;kind;command line. The name shown is the last path
        // component of the first word, so "/opt/app/solver -n 4" gives "solver". As arguments
        // follow, the details say "Command line" and not "Executable".
        QTest::newRow("row 21 crash") << "5086" << QStringList{"139;crash;/opt/app/solver -n 4"}
            << "solver crashed or exited with signal." << "Command line: /opt/app/solver -n 4";
        // Status 0 is left out of the sentence, whereas 7 in the next row is spelled out.
        QTest::newRow("row 21 exit 0") << "5086" << QStringList{"0;exit;/opt/app/solver"}
            << "solver exited unexpectedly." << "Executable: /opt/app/solver";
        QTest::newRow("row 21 exit 7") << "5086" << QStringList{"7;exit;/opt/app/solver"}
            << "solver exited unexpectedly with exit code 7." << "Executable: /opt/app/solver";
        // With an empty command there is no program to name, so the sentence speaks of mpirun, and
        // the details keep their label with nothing after it.
        QTest::newRow("row 21 no command") << "5086" << QStringList{"1;exit;"}
            << "mpirun exited unexpectedly with exit code 1." << "Executable: ";
        // Two cases in one. "x" is no number, so no exit code is mentioned; and splitting ends
        // after the second semicolon, which leaves "a;b c" as the command and "a;b" as the
        // program.
        QTest::newRow("row 21 not a number") << "5086" << QStringList{"x;exit;a;b c"}
            << "a;b exited unexpectedly." << "Command line: a;b c";
        // A name may look like a placeholder. Chained arg() calls would first insert "%2" and then
        // replace it with the exit code, giving "3 exited"; the name has to come through as
        // written.
        QTest::newRow("row 21 placeholder in name") << "5086" << QStringList{"3;exit;/x/%2"}
            << "%2 exited unexpectedly with exit code 3." << "Executable: /x/%2";
        // Frontend version first, backend version second; a comma and a slash both separate them.
        QTest::newRow("row 48 comma") << "4025" << QStringList{"26.1,25.0"}
            << "The frontend version (26.1) and the strix-backend version (25.0) do not match." << "";
        QTest::newRow("row 48 slash") << "4025" << QStringList{"26.1/25.0"}
            << "The frontend version (26.1) and the strix-backend version (25.0) do not match." << "";
        // A single version does not say which side it belongs to, so both are reported as unknown.
        QTest::newRow("row 48 alone") << "4025" << QStringList{"26.1"}
            << "The frontend version (unknown) and the strix-backend version (unknown) do not match." << "";
        // The text for this code is the message itself, so without one the result is empty and not
        // the generic text.
        QTest::newRow("row 34 empty") << "16006" << QStringList() << "" << "";
        // The missing message leaves an empty line between the two sentences.
        QTest::newRow("row 36 empty") << "16008" << QStringList()
            << "The root tree node session file could not be found.\n\nCheck that the shared directory exists and is writable by you." << "";
        // Placeholders inside a message are data and have to appear literally.
        QTest::newRow("placeholder in message") << "5090" << QStringList{"%1 %2"}
            << "Cannot use heterogeneous system support: %1 %2" << "";
    }
    void rows()
    {
        QFETCH(QString, trace);
        QFETCH(QStringList, messages);
        QFETCH(QString, message);
        QFETCH(QString, details);
        const auto info = m_handler->translate(*report(trace, messages));
        // A null and an empty QString compare equal, so the result may be either where the row
        // expects no message.
        QCOMPARE(info.message, message.isEmpty() ? QString() : message);
        QCOMPARE(info.details, details.isEmpty() ? info.details : details);
        // For a row without details the comparison above holds by itself; this check is the one
        // that demands empty details, and it prints what was found instead.
        if (details.isEmpty())
            QVERIFY2(info.details.isEmpty(), qPrintable(info.details));
    }

    void cannotStart_data()
    {
        QTest::addColumn<bool>("noProgram");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("message");
        QTest::newRow("a program") << false << QString()
                                   << "Strix Debugger cannot start the target program.\nwhy";
        // The session's program is quoted, so that a path with blanks reads
        // back whole.
        QTest::newRow("the session's program")
            << false << "/home/u/my runs/a.out"
            << "Strix Debugger cannot start \"/home/u/my runs/a.out\".\nwhy";
        // Attach, Manual Launch and a core file were to start no program.
        QTest::newRow("no program") << true << QString()
                                    << "Strix Debugger cannot start the session.\nwhy";
    }
    void cannotStart()
    {
        QFETCH(bool, noProgram);
        QFETCH(QString, target);
        QFETCH(QString, message);
        m_fixture->noProgram = noProgram;
        // Without a target the fixture keeps its initial session state, and the message speaks of
        // "the target program" in general.
        if (!target.isEmpty()) {
            m_fixture->setSession(true);
            m_fixture->setSessionTarget(target);
        }
        QCOMPARE(m_handler->translate(*report(QStringLiteral("5045"), {QStringLiteral("why")}))
                     .message,
                 message);
    }

    void genericSeverity()
    {
        auto e = report(QStringLiteral("5999"));
        QCOMPARE(m_handler->translate(*e).severity, SeverityCritical);
        // The same report turns from critical to a warning once the handler is no longer
        // interactive, so severity is worked out at handling time and not stored in the report.
        m_handler->setInteractive(false);
        QCOMPARE(m_handler->translate(*e).severity, SeverityWarning);
    }

    void beforeInitAdvice()
    {
        // Without a clean-up tool the advice goes into rich text, which
        // starts with the message itself, escaped.
        auto e = report(QStringLiteral("9014, 9011"), {QStringLiteral("a<b")}, {},
                        QStringLiteral("semget failed"));
        // First case: no cleanipcs can be found. The "<" in the message has to arrive as an entity
        // and its line breaks as br tags, or user text would be read as markup.
        auto info = m_handler->translate(*e);
        QVERIFY(!info.htmlMessage.isEmpty());
        QVERIFY2(info.htmlMessage.startsWith(QLatin1String("The target program encountered an error before it initialized the MPI environment.<br />a&lt;b<br />")), qPrintable(info.htmlMessage));
        QVERIFY(info.htmlMessage.contains(QLatin1String("semget failed")));
        // The recorded entry also tells which show step was used, here the one for rich text.
        QVERIFY(m_handler->shown.last().html);

        // Second case: the tool is found by name. One sentence with its path is enough, so the
        // result is plain text and htmlMessage stays empty.
        m_fixture->programs.insert(QStringLiteral("cleanipcs"), QStringLiteral("/usr/bin/cleanipcs"));
        info = m_handler->translate(*e);
        QVERIFY(info.htmlMessage.isEmpty());
        QVERIFY(info.message.endsWith(QLatin1String("Try running /usr/bin/cleanipcs to clean up any stale semaphores.")));

        // Third case: the tool must no longer be found by name, hence the clear. It is looked for
        // relative to mpirun instead: /opt/mpi/bin/mpirun leads to /opt/mpi/sbin/cleanipcs.
        m_fixture->programs.clear();
        m_fixture->programs.insert(QStringLiteral("mpirun"), QStringLiteral("/opt/mpi/bin/mpirun"));
        m_fixture->executables << QStringLiteral("/opt/mpi/sbin/cleanipcs");
        info = m_handler->translate(*e);
        QVERIFY(info.message.endsWith(QLatin1String("Try running /opt/mpi/sbin/cleanipcs to clean up any stale semaphores.")));
    }

    // The same code gives a critical text in TestTranslators, where no session is set up. With
    // this session state the report is dropped without a word.
    void backendExitedAfterAllFinished()
    {
        m_fixture->setSession(true, true);
        m_fixture->setSessionProcesses(4, true);
        // The returned value is of no use for a silent report; the list of shown entries is what
        // proves the silence.
        m_handler->translate(*report(QStringLiteral("5041"), {QStringLiteral("x")}));
        QVERIFY(m_handler->shown.isEmpty());
    }

private:
    std::unique_ptr<ErrorFixture> m_fixture;
    // Declared after the fixture, so it would also be destroyed before it if cleanup() had not
    // run.
    std::unique_ptr<RecordingHandler> m_handler;
};

QTEST_GUILESS_MAIN(TestMessagePatternFallback)
#include "tst_messagepatternfallback.moc"
