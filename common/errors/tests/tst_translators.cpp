/*
 * Checks the texts, severities and side effects chosen for single codes, grouped by number range.
 * Table rows go through check(), which translates one report and compares its severity and the
 * start of its text; cases that need a session, an MPI implementation, an environment variable or
 * a signal have tests of their own. The handler starts out interactive and takes its surroundings
 * from the fixture, so a test changes the fixture first and then translates. Translating also runs
 * the show step and the signals, which is why the recorded entries and signal spies can be
 * examined afterwards.
 */
#include "common/errors/exceptionhandler.h"
#include "common/errors/tests/errortestsupport.h"
#include "common/utils/suiteenv.h"
#include "testing/errorfixture.h"

#include <QSignalSpy>
#include <QtTest>

// One table per code range, with the cases that tell its texts apart.
class TestTranslators : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_fixture = std::make_unique<ErrorFixture>();
        // Interactive to begin with; tests of unattended behaviour switch this off themselves.
        m_handler = std::make_unique<RecordingHandler>(true);
        m_handler->setContext(m_fixture->context());
        // Variables set in the shell that runs the tests would change the texts, for example the
        // prefix named for 16024, so each row starts without them.
        for (const char *name : {"STRIX_IGNORE_MULTIPLE_CUDA_PROCS", "KIV_NODE_PROCESS_LOGS",
                                 "LUM_NODE_PROCESS_LOGS", "ZORVANE_NODE_PROCESS_LOGS",
                                 "STRIX_NODE_PROCESS_LOGS", "KIV_MPI_WRAPPER"})
            qunsetenv(name);
        // Comes after the loop, so that values remembered from before the variables were removed
        // are dropped as well.
        discardEnvCache();
    }
    void cleanup()
    {
        // The handler uses the fixture's context and therefore has to go before the fixture.
        m_handler.reset();
        m_fixture.reset();
    }

    void engine_data()
    {
        QTest::addColumn<QString>("trace");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<int>("severity");
        QTest::addColumn<QString>("start");
        QTest::newRow("1021") << "1021" << QStringList() << 1 << "Strix Debugger could not open the core file";
        // This message is compared as a whole. The row below differs by one trailing blank and
        // already gets the general attach text.
        QTest::newRow("1022 cuda") << "1022" << QStringList{"Timed out waiting for the CUDA API to initialize."} << 1 << "The CUDA debugger failed to attach with:";
        QTest::newRow("1022 other") << "1022" << QStringList{"Timed out waiting for the CUDA API to initialize. "} << 1 << "Strix Debugger could not attach to a process.\n\nThe debugger provided";
        QTest::newRow("1024 local message") << "1024" << QStringList{"prog"} << 1 << "Strix Debugger could not find 'prog'.";
        // Shown because init() has removed the variable that silences this code;
        // ignoredCudaProcesses() covers the other case.
        QTest::newRow("1031 shown") << "1031" << QStringList() << 2 << "Multiple GPU processes detected in each node.";
        // With no message the support line follows at once, without an empty paragraph where the
        // message would stand.
        QTest::newRow("1044 empty") << "1044" << QStringList() << 1 << "The debugger is in an inconsistent state.\n\nContact support at";
        QTest::newRow("1056") << "1056" << QStringList() << 1 << "Strix Debugger could not launch your MPI job using the 'mpiexec' command.";
        // The text needs two values and the report brings one. It is used for the kernel, and the
        // thread stays empty, hence the two blanks after "thread"; the short list must not lead to
        // an access past its end.
        QTest::newRow("1058 short list") << "1058" << QStringList{"k"} << 2 << "Unable to switch to thread  in GPU kernel k.";
        // One message names two settings at once, and the text starts with the environment
        // variable.
        QTest::newRow("1070 both") << "1070" << QStringList{"ZET_ENABLE_PROGRAM_DEBUGGING=1 i915.debug_eu=1"} << 1 << "gdb-oneapi requires the environment variable ZET";
    }
    // The row's data is fetched inside check(), which works because QFETCH reads the current row
    // whichever function it is called from.
    void engine() { check(); }

    void ignoredCudaProcesses()
    {
        qputenv("STRIX_IGNORE_MULTIPLE_CUDA_PROCS", "1");
        // Needed after the qputenv above, since init() may already have caused the unset value to
        // be remembered.
        discardEnvCache();
        auto e = report(QStringLiteral("1031"));
        m_handler->handleException(e.get());
        // The report counts as handled, so the generic text must not appear in its place either.
        QVERIFY(m_handler->shown.isEmpty());
    }

    void backendDebugger_data()
    {
        QTest::addColumn<QString>("trace");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<int>("severity");
        QTest::addColumn<QString>("start");
        QTest::newRow("3014 other function") << "3014" << QStringList{"main"} << 1 << "Strix Debugger could not break at function main.";
        // A missing function name is replaced by a visible marker and does not leave a gap in the
        // sentence.
        QTest::newRow("3014 no message") << "3014" << QStringList() << 1 << "Strix Debugger could not break at function <unknown>.";
        QTest::newRow("3028 blank") << "3028" << QStringList{"   "} << 2 << "Strix Debugger could not step:\n";
        QTest::newRow("3032") << "3032" << QStringList() << 1 << "Mismatched queue script template.\n\nThe queue script template you are using is not the right one for your selected MPI implementation (unknown)";
        // The message is split at its first blank: "libq.so" is the library and "broke down" the
        // reason.
        QTest::newRow("3037 split") << "3037" << QStringList{"libq.so broke down"} << 2 << "The message queue debugging library libq.so crashed while retrieving message queues: broke down";
        // Without a blank the complete message is the library's name, and the reason stays empty.
        QTest::newRow("3037 no space") << "3037" << QStringList{"libq.so"} << 2 << "The message queue debugging library libq.so crashed while retrieving message queues: ";
        // 3043 is one of the informative codes and has severity 5, the value that the console form
        // prints as Consideration.
        QTest::newRow("3043") << "3043" << QStringList() << 5 << "The debugger cannot find the dynamic linker";
        QTest::newRow("3024 fallback") << "3024" << QStringList() << 2 << "The array could not be exported";
    }
    void backendDebugger() { check(); }

    // The same code as for an ordinary function, but MPIR_Breakpoint points to the MPI starter. If
    // that is a shell script, the advice depends on whether the session runs Open MPI; if it is
    // not, the program is taken to be stripped.
    void mpirBreakpointScript_data()
    {
        QTest::addColumn<bool>("openMpi");
        QTest::addColumn<bool>("script");
        QTest::addColumn<QString>("start");
        QTest::newRow("open mpi script") << true << true << "Strix Debugger could not start your program because /opt/ompi/bin/mpirun is a shell script.\n\nChange the MPI Implementation to OpenMPI (Compatibility)";
        QTest::newRow("other script") << false << true << "Strix Debugger could not start your program because /opt/ompi/bin/mpirun is a shell script.\n\nSpecify the path to the real mpiexec executable in the Preferences.";
        QTest::newRow("stripped") << false << false << "Strix Debugger could not start your program because /opt/ompi/bin/mpirun has been stripped";
    }
    void mpirBreakpointScript()
    {
        QFETCH(bool, openMpi);
        QFETCH(bool, script);
        QFETCH(QString, start);
        // The flag marks the session as Open MPI, separately from the implementation's name, which
        // is the same in the three rows.
        m_fixture->setSessionMpi(ErrorFixture::mpi(QStringLiteral("openmpi"), QStringLiteral("mpirun"), QStringLiteral("mpiexec")), openMpi);
        // The configured name is first resolved to a full path, and the question whether it is a
        // script is asked for that path. The answer below therefore has to be stored under the
        // full path, not under "mpirun".
        m_fixture->setAbsolutePath(QStringLiteral("mpirun"), QStringLiteral("/opt/ompi/bin/mpirun"));
        m_fixture->setScriptAnswer(QStringLiteral("/opt/ompi/bin/mpirun"), script);
        const auto info = m_handler->translate(*report(QStringLiteral("3014"), {QStringLiteral("MPIR_Breakpoint")}));
        QVERIFY2(info.message.startsWith(start), qPrintable(info.message));
    }

    void failedStart()
    {
        m_fixture->setSessionMpi(ErrorFixture::mpi(QStringLiteral("openmpi"), QStringLiteral("/usr/bin/mpirun")), true);
        // An answer of "no script" is different from having no answer: it lets the special text go
        // ahead, while the unknown path at the end of this test does not.
        m_fixture->setScriptAnswer(QStringLiteral("/opt/app"), false);
        auto e = report(QStringLiteral("3036"), {QStringLiteral("/opt/app")});
        auto info = m_handler->translate(*e);
        QVERIFY(info.message.endsWith(QLatin1String(", which works with a stripped mpirun.")));
        QCOMPARE(info.extraButtonText, QStringLiteral("Switch to OpenMPI Compatibility Mode"));
        // The leading 2 is what Qt's SIGNAL() macro puts in front of a signature. A name without
        // it could not be used in a string-based connect.
        QCOMPARE(QByteArray(info.extraButtonSignal), QByteArray("2switchToOpenMPICompat()"));

        // With this launch mode on, switching the MPI implementation is not enough. The text names
        // the second step too, and the button that would do just the first one is gone.
        m_fixture->briskLaunch = true;
        info = m_handler->translate(*e);
        QVERIFY(info.message.endsWith(QLatin1String(" and use Compatibility Launch Mode instead of Brisk Launch, which works with a stripped mpirun.")));
        // Null, not merely empty: the second translation must not carry over the button of the
        // first.
        QVERIFY(info.extraButtonText.isNull());

        // No answer from the host: the fallback speaks.
        auto unanswered = report(QStringLiteral("3036"), {QStringLiteral("/elsewhere")});
        info = m_handler->translate(*unanswered);
        QVERIFY(info.message.startsWith(QLatin1String("Internal error: 3036")));
    }

    // Two codes from different ranges share one behaviour, so the same steps are run for both.
    void memoryDebuggingAttach_data()
    {
        QTest::addColumn<QString>("trace");
        QTest::newRow("3038") << "3038";
        QTest::newRow("5033") << "5033";
    }
    void memoryDebuggingAttach()
    {
        QFETCH(QString, trace);
        auto e = report(trace);
        // Interactive: a warning, and memory debugging is turned off.
        QSignalSpy disable(m_handler.get(), &ExceptionHandler::disableMemoryDebugging);
        m_fixture->memoryDebugging = true;
        auto info = m_handler->translate(*e);
        QCOMPARE(info.severity, SeverityWarning);
        // The signal asks the program to turn memory debugging off; the handler does not change
        // the fixture's setting itself.
        QCOMPARE(disable.count(), 1);
        // The fixture collects the texts of fatal shutdowns, so the test can look at them without
        // the process ending.
        QVERIFY(m_fixture->fatalMessages.isEmpty());

        // Unattended with memory debugging on: the orderly shutdown with
        // the message, never an immediate exit; nothing shown.
        m_handler->setInteractive(false);
        info = m_handler->translate(*e);
        QVERIFY(m_handler->shown.isEmpty());
        // Still the one emission from the interactive part: an unattended run is ended and not
        // carried on without memory debugging.
        QCOMPARE(disable.count(), 1);
        QCOMPARE(m_fixture->fatalMessages.size(), 1);
        QVERIFY(m_fixture->fatalMessages.at(0).startsWith(QLatin1String("Strix Debugger failed to attach to the memory debugging library.")));
    }

    // When memory debugging was switched on just for a while, the user is not bothered with a
    // message, but it still has to be turned off, hence the signal.
    void temporaryMemoryDebugging()
    {
        m_fixture->memoryDebuggingTemporarily = true;
        QSignalSpy disable(m_handler.get(), &ExceptionHandler::disableMemoryDebugging);
        m_handler->translate(*report(QStringLiteral("5033")));
        QVERIFY(m_handler->shown.isEmpty());
        QCOMPARE(disable.count(), 1);
    }

    void nodeAgent_data()
    {
        QTest::addColumn<QString>("trace");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<int>("severity");
        QTest::addColumn<QString>("start");
        // A message of blanks counts as none, so the general sentence is used.
        QTest::newRow("4016 blank") << "4016" << QStringList{" "} << 1 << "One of the debuggers Strix Debugger is communicating with has ended unexpectedly.";
        // Neither a message nor a configured implementation gives a name, and "mpirun" is used. A
        // message takes its place, as the next row shows.
        QTest::newRow("4029 none known") << "4029" << QStringList() << 1 << "Failed to start \"mpirun\".";
        QTest::newRow("4029 message") << "4029" << QStringList{"x"} << 1 << "Failed to start \"x\".";
        // Critical here, where no session exists; lateProcessLossIsWarning() has the same code
        // with one.
        QTest::newRow("4031 no session") << "4031" << QStringList() << 1 << "One or more processes were killed";
        QTest::newRow("4034 empty") << "4034" << QStringList() << 2 << "Failed to resolve host name: <unknown host name>";
        // The heading and its empty line stay although no text follows them.
        QTest::newRow("4512 empty") << "4512" << QStringList() << 1 << "Failed to restart debugger:\n\n";
        QTest::newRow("4017 fallback") << "4017" << QStringList() << 1 << "Internal error: 4017";
    }
    void nodeAgent() { check(); }

    void starterName()
    {
        // A full path is configured, and the texts show its last component, "mpiexec.hydra".
        m_fixture->configuredMpi = ErrorFixture::mpi(QStringLiteral("intel"), QStringLiteral("/opt/mpi/bin/mpiexec.hydra"));
        auto info = m_handler->translate(*report(QStringLiteral("4029")));
        QCOMPARE(info.message, QStringLiteral("Failed to start \"mpiexec.hydra\"."));
        // A code from another range uses the same name, so the two translators have to agree on
        // how it is found.
        info = m_handler->translate(*report(QStringLiteral("16020")));
        QVERIFY(info.message.contains(QLatin1String("while debugging mpiexec.hydra during startup.")));
    }

    void lateProcessLossIsWarning()
    {
        // Critical-path rules of a run-once session hold for a warning too.
        m_fixture->runOnce = true;
        // With a session in this state the severity drops from critical to a warning, as the loss
        // of a process no longer spoils the start.
        m_fixture->setSession(true, true);
        QSignalSpy critical(m_handler.get(), &ExceptionHandler::criticalError);
        auto e = report(QStringLiteral("4031"), {}, rankSet(3, 4));
        const auto info = m_handler->translate(*e);
        QCOMPARE(info.severity, SeverityWarning);
        // The milder severity must not keep the signal back: 4031 is process-critical, and that
        // decides here.
        QCOMPARE(critical.count(), 1);
    }

    void frontEnd_data()
    {
        QTest::addColumn<QString>("trace");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<int>("severity");
        QTest::addColumn<QString>("start");
        // The expected text is empty, and check() then insists on an empty result, so this row
        // fails if a generic text shows up.
        QTest::newRow("5018") << "5018" << QStringList() << 1 << "";
        // No implementation is configured, so the words are those of MPI;
        // paradigmWordsFromContext() checks the other wording.
        QTest::newRow("5020 debugger") << "5020" << QStringList() << 2 << "Strix Debugger could not find complete MPI rank information for these processes and has assigned an arbitrary number to each process instead. You can manually assign ranks with the \"Use as MPI rank\"";
        // The message replaces the standard sentence completely; the next row shows that sentence.
        QTest::newRow("5030 message") << "5030" << QStringList{"no code"} << 2 << "no code";
        QTest::newRow("5030 empty") << "5030" << QStringList() << 2 << "Could not add breakpoint.";
        // Any other text for this code is passed on as a warning; frontEndSilent() has the form
        // that is kept quiet.
        QTest::newRow("5069 other") << "5069" << QStringList{"odd dwarf"} << 2 << "odd dwarf";
        QTest::newRow("5097 unknown") << "5097" << QStringList() << 1 << "You can only attach to unknown jobs when the unknown MPI implementation is selected.";
        QTest::newRow("5041 fallback") << "5041" << QStringList{"boom"} << 1 << "The Tavrel Strix backend (strix-backend) exited with an error, details follow:\nboom";
    }
    void frontEnd() { check(); }

    // Silence for 5069 depends on the message, an unsupported version met while loading debug
    // information, whereas 5019 is silent without one.
    void frontEndSilent()
    {
        m_handler->translate(*report(QStringLiteral("5069"), {QStringLiteral("Unsupported version [_dwarf_info_load x")}));
        QVERIFY(m_handler->shown.isEmpty());
        m_handler->translate(*report(QStringLiteral("5019")));
        QVERIFY(m_handler->shown.isEmpty());
    }

    void backgroundTaskFailure()
    {
        // "Details:" at the start of a line divides the message. What comes before stays rich
        // text, and what comes after goes to the details without its tags.
        auto info = m_handler->translate(*report(QStringLiteral("5083"), {QStringLiteral("<b>Sum</b>\nDetails:<p>why</p>")}));
        QCOMPARE(info.severity, SeverityWarning);
        QCOMPARE(info.htmlMessage, QStringLiteral("<b>Sum</b>"));
        // Trimmed, since removing a paragraph tag may leave white space around the text.
        QCOMPARE(info.details.trimmed(), QStringLiteral("why"));
        // Two things change at once: nobody is watching, which raises the severity to critical,
        // and there is no message, so a fixed plain sentence is used.
        m_handler->setInteractive(false);
        info = m_handler->translate(*report(QStringLiteral("5083")));
        QCOMPARE(info.severity, SeverityCritical);
        QCOMPARE(info.message, QStringLiteral("A background task has aborted."));
    }

    void preloadConflict()
    {
        // The conflict depends on the implementation as well as on the arguments, so both are set
        // before the question is asked.
        m_fixture->configuredMpi = ErrorFixture::mpi(QStringLiteral("slurm mpmd"), QStringLiteral("srun"));
        m_fixture->mpiArgs = QStringLiteral("--task-prolog=x --export=ALL");
        QString text;
        QVERIFY(m_handler->checkPreloadConflicts(text));
        QVERIFY(text.contains(QLatin1String("your --export parameter")));
        // The arguments stay the same. Under another implementation they are no conflict, and
        // false is returned.
        m_fixture->configuredMpi = ErrorFixture::mpi(QStringLiteral("openmpi"), QStringLiteral("mpirun"));
        QVERIFY(!m_handler->checkPreloadConflicts(text));
    }

    void mpcWrapper()
    {
        auto e = report(QStringLiteral("5016"));
        // The wrapper is recognized in the output of the run command, which the report carries
        // apart from its messages.
        e->setRunCommandOutput(QStringLiteral("Cannot open /x/mpcrun_mpiexec_zorvane"));
        auto info = m_handler->translate(*e);
        QVERIFY(info.htmlMessage.contains(QLatin1String("<tt>mpcrun_mpiexec_zorvane</tt>")));
        // Without the wrapper's name: the fallback's launcher text.
        info = m_handler->translate(*report(QStringLiteral("5016"), {QStringLiteral("0;exit;/bin/x")}));
        QCOMPARE(info.message, QStringLiteral("x exited unexpectedly."));
    }

    void mpiStartup_data()
    {
        QTest::addColumn<QString>("trace");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<int>("severity");
        QTest::addColumn<QString>("start");
        // The quotes stay around the empty name, so a missing message is visible as such.
        QTest::newRow("9002 local empty") << "9002" << QStringList() << 1 << "Strix Debugger could not find the executable ''.";
        // The second advice for a shell script: without an Open MPI session it asks for the path
        // to the real mpirun.
        QTest::newRow("9020 plain") << "9020" << QStringList{"/s.sh"} << 1 << "Strix Debugger could not start your program because /s.sh is a shell script.\n\nSpecify the path to the real mpirun executable in the Preferences.";
        QTest::newRow("9024 no session") << "9024" << QStringList{"x"} << 1 << "Strix Debugger could not launch the debuggers:\nx";
        // Nothing answers this code, so the generic text closes the table.
        QTest::newRow("9001 fallback") << "9001" << QStringList() << 1 << "Internal error: 9001";
    }
    void mpiStartup() { check(); }

    // Two codes from different ranges are asked twice, before and after an implementation is
    // configured. The context has its own words from the start, so the change in the texts comes
    // from the implementation alone.
    void paradigmWordsFromContext()
    {
        // Known implementation: the context's words. Unknown: MPI's.
        m_fixture->paradigm = QStringLiteral("UPC");
        m_fixture->rankWord = QStringLiteral("UPC thread index");
        auto info = m_handler->translate(*report(QStringLiteral("9015")));
        QVERIFY2(info.message.contains(QLatin1String("from the MPI starter")), qPrintable(info.message));
        info = m_handler->translate(*report(QStringLiteral("5020")));
        QVERIFY2(info.message.contains(QLatin1String("complete MPI rank information")), qPrintable(info.message));
        // From now on the words of the context are used, in the same fixture and with the same
        // handler.
        m_fixture->configuredMpi = ErrorFixture::mpi(QStringLiteral("openmpi"), QStringLiteral("mpirun"));
        info = m_handler->translate(*report(QStringLiteral("9015")));
        QVERIFY2(info.message.contains(QLatin1String("from the UPC starter")), qPrintable(info.message));
        info = m_handler->translate(*report(QStringLiteral("5020")));
        QVERIFY2(info.message.contains(QLatin1String("complete UPC thread index information")), qPrintable(info.message));
    }

    void treeServer_data()
    {
        QTest::addColumn<QString>("trace");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<int>("severity");
        QTest::addColumn<QString>("start");
        // The list has one empty entry, which is not the same as an empty list; both have to do
        // without a blank paragraph before the support line.
        QTest::newRow("16002 empty message") << "16002" << QStringList{""} << 1 << "The root tree node exited prematurely.\nContact support at";
        QTest::newRow("16003 no session") << "16003" << QStringList() << 1 << "A tree node disconnected prematurely.";
        // With none of the variables set, the text names the one with the STRIX prefix.
        QTest::newRow("16024 default prefix") << "16024" << QStringList{"d"} << 1 << "Error running 'ps' as requested by <tt>STRIX_NODE_PROCESS_LOGS</tt>.";
        // No generic error here: the code has a real sentence, even without a message.
        QTest::newRow("16001 fallback") << "16001" << QStringList() << 1 << "The root treeserver failed to start.";
    }
    void treeServer() { check(); }

    void processLogPrefix()
    {
        // Both variables are set so that their order counts: the text must name LUM, although
        // ZORVANE is set too.
        qputenv("ZORVANE_NODE_PROCESS_LOGS", "1");
        qputenv("LUM_NODE_PROCESS_LOGS", "1");
        const auto info = m_handler->translate(*report(QStringLiteral("16024")));
        QCOMPARE(info.message, QStringLiteral("Error running 'ps' as requested by <tt>LUM_NODE_PROCESS_LOGS</tt>."));
        // Removed again so that the variables do not stay set in the process after this test.
        qunsetenv("ZORVANE_NODE_PROCESS_LOGS");
        qunsetenv("LUM_NODE_PROCESS_LOGS");
    }

    void profiler_data()
    {
        QTest::addColumn<QString>("trace");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<int>("severity");
        QTest::addColumn<QString>("start");
        // A single line break becomes a blank, while an empty line is kept as the border of a
        // paragraph: "a\nb\n\nc" turns into "a b", an empty line and "c".
        QTest::newRow("20016 reflow") << "20016" << QStringList{"a\nb\n\nc"} << 1 << "a b\n\nc";
        QTest::newRow("20016 empty") << "20016" << QStringList() << 1 << "The Tavrel Strix sampler encountered an error";
        // All messages are shown and not just the first, with an empty line between them.
        QTest::newRow("20014 all") << "20014" << QStringList{"x", "y"} << 1 << "x\n\ny";
        QTest::newRow("22004") << "22004" << QStringList{"9"} << 2 << "Program performance might be impacted by the high number of attributes values (9)";
        // The message alone is the text when nothing more special applies.
        QTest::newRow("20037 generic") << "20037" << QStringList{"m"} << 1 << "m";
    }
    void profiler() { check(); }

    void profilerRichTextEscapes()
    {
        // The application path goes into rich text as written.
        m_fixture->target = QStringLiteral("/opt/a<b&c");
        // Set so that the text has a reason to speak of the wrapper variable; the count below
        // expects it to be named twice.
        qputenv("KIV_MPI_WRAPPER", "w");
        const auto info = m_handler->translate(*report(QStringLiteral("20012")));
        // Escaping turns "a<b&c" into "a&lt;b&amp;c". The ampersand has to be replaced before the
        // angle bracket, or the entity itself would be escaped once more.
        QVERIFY2(info.htmlMessage.startsWith(QLatin1String("Either /opt/a&lt;b&amp;c is linked")), qPrintable(info.htmlMessage));
        QCOMPARE(info.htmlMessage.count(QLatin1String("<tt>KIV_MPI_WRAPPER</tt>")), 2);
        qunsetenv("KIV_MPI_WRAPPER");
    }

    void profilerLink()
    {
        const auto info = m_handler->translate(*report(QStringLiteral("20035")));
        // The link's target and helpPage below are the same page, so the text and the help button
        // lead to one place.
        QVERIFY(info.htmlMessage.contains(QLatin1String("See <a href=\"notes_and_known_issues_appendix/known_issues/lum_and_yardstick.html\">'Known Issues > LUM and Yardstick'</a>")));
        // Line breaks mean nothing in rich text, so none may be left over from the plain wording.
        QVERIFY(!info.htmlMessage.contains(QLatin1Char('\n')));
        QCOMPARE(info.helpPage, QStringLiteral("notes_and_known_issues_appendix/known_issues/lum_and_yardstick.html"));
    }

private:
    // Shared body of the table tests. A table that uses it needs the four columns trace, messages,
    // severity and start, with exactly these types, as QFETCH stops the test run on a missing
    // column or a wrong type.
    void check()
    {
        QFETCH(QString, trace);
        QFETCH(QStringList, messages);
        QFETCH(int, severity);
        QFETCH(QString, start);
        const auto info = m_handler->translate(*report(trace, messages));
        // A report is shown either as plain or as rich text. The plain one is preferred, so a row
        // need not say which kind its code produces.
        const QString text = info.message.isEmpty() ? info.htmlMessage : info.message;
        // Compared as ints because the table holds plain numbers: 1 is critical, 2 a warning, 5 a
        // consideration.
        QCOMPARE(int(info.severity), severity);
        // Needs a branch of its own, since every string starts with the empty string and
        // startsWith() would accept any text.
        if (start.isEmpty())
            QVERIFY2(text.isEmpty(), qPrintable(text));
        else
            QVERIFY2(text.startsWith(start), qPrintable(text));
    }

    std::unique_ptr<ErrorFixture> m_fixture;
    // Declared after the fixture, so that it is destroyed first even if cleanup() does not run.
    std::unique_ptr<RecordingHandler> m_handler;
};

// Starts a QCoreApplication without a GUI, so the tests need no display; the rich text is checked
// as a string and not drawn.
QTEST_GUILESS_MAIN(TestTranslators)
#include "tst_translators.moc"
