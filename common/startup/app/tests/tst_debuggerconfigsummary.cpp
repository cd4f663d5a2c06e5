// The debugger's configuration summary: the lines it lists for a
// configuration and a command line, in order.
#include "common/config/kivconfig.h"
#include "common/startup/app/debuggerconfigsummary.h"
#include "common/startup/app/debuggertool.h"
#include "common/startup/kivargparser.h"
#include "debugger/breakpoints/breakpointmodel.h"

#include <QtTest>

#include <memory>

namespace {

// One test's parser, configuration and temporary directory. The constructor puts the configuration
// into a plain state; a test then changes what it is about through config and compares lines()
// with the expected list.
struct Summary
{
    // The command line is split at blanks, so no argument can hold one: "--verbose
    // --session=/s/x.session" gives the parser three items, with "strix" in front as the program's
    // name. An empty line leaves that name alone.
    explicit Summary(const QString &line)
    {
        parser
            = std::make_unique<KIVArgParser>(QStringList {QStringLiteral("strix")}
                                                 + line.split(QLatin1Char(' '), Qt::SkipEmptyParts),
                                             Platform::Other);
        parser->parseAll();
        // Both names point into the fresh temporary directory, where nothing has been written, so
        // there are no stored settings to find under them.
        config = std::make_unique<KIVConfig>(dir.filePath(QStringLiteral("system.config")),
                                             dir.filePath(QStringLiteral("user.config")));
        KIVConfig &c = *config;
        // The program and its arguments make the first line of kHead, and mpiEnabled the second.
        // Values are set outright so that the expected lists do not hang on the defaults of
        // KIVConfig.
        c.application = QStringLiteral("/bin/prog");
        c.arguments = QStringLiteral("-n 3");
        c.mpiName = QStringLiteral("generic");
        c.mpiEnabled = false;
        c.queueUsed = false;
        c.inputFileEnabled = false;
        c.setWorkingDirectory(QStringLiteral("/w"));
        c.setOpenMPEnabled(false);
        c.setCudaEnabled(false);
        c.setRocmEnabled(false);
        c.setIntelXeEnabled(false);
        c.setSelectedPlugins({});
        // 0 keeps the snapshot line out of the listing; the "snapshot" change in verboseLines sets
        // 7 to bring it in.
        c.setOfflineSnapshotInterval(0);
        // Three different numbers, so that a mix-up between the ranks, locations and call paths
        // lines shows.
        c.setLeakReportTopRanks(3);
        c.setLeakReportTopLocations(4);
        c.setLeakReportTopCallPaths(5);
        c.setMemoryDebuggingEnabled(false);
        c.setMemoryDebuggingTemporarilyEnabled(false);
        c.setMemoryDebuggingTemporarilyDisabled(false);
        c.setMemoryDebuggingThresholdEnabled(false);
    }

    // "label|text" per line; the system file's name reads "$SYSTEM".
    QStringList lines(bool alwaysVerbose) const
    {
        // Built afresh for each call, so the listing shows the present state. A test may call
        // lines(), change something and call it again, as sessionFileCounts does.
        DebuggerConfigSummary summary(*config, *parser, *DebuggerTool::instance(), nullptr,
                                      alwaysVerbose);
        QStringList result;
        for (const ConfigSummary::Line &line : summary.toListing()) {
            QString text = line.second;
            // The file's name changes with the temporary directory, so a fixed word replaces it.
            // Without the empty check, an empty file name would also match lines that have no
            // text, such as "Plugins|".
            if (!text.isEmpty() && text == config->systemConfigFileName())
                text = QStringLiteral("$SYSTEM");
            result.append(line.first + QLatin1Char('|') + text);
        }
        return result;
    }

    // Declared first and so destroyed last, after the parser and the configuration that names
    // files in it.
    QTemporaryDir dir;
    std::unique_ptr<KIVArgParser> parser;
    std::unique_ptr<KIVConfig> config;
};

const QStringList kHead {QStringLiteral("Debugging|/bin/prog -n 3"),
                         QStringLiteral("MPI enabled|No")};

} // namespace

// sessionFileCounts needs a process without a BreakpointModel, so a test added here must not leave
// one alive.
class tst_DebuggerConfigSummary : public QObject
{
    Q_OBJECT

private slots:
    void memoryDebuggingLines_data();
    void memoryDebuggingLines();
    void verboseLines_data();
    void verboseLines();
    void booleanWords();
    void sessionFileCounts();
};

// Memory debugging counts as on when it is enabled or temporarily enabled, but a temporary
// disabling wins over enabled. When it is off, a single line is listed.
void tst_DebuggerConfigSummary::memoryDebuggingLines_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("temporarilyEnabled");
    QTest::addColumn<bool>("temporarilyDisabled");
    QTest::addColumn<QString>("guard");
    QTest::addColumn<bool>("thresholdEnabled");
    // Qt Test wants the type of a value to match its column, hence the LL on the numbers in the
    // rows.
    QTest::addColumn<qlonglong>("threshold");
    QTest::addColumn<QStringList>("lines");

    // memoryDebuggingLines sets "low", which the listing words as Balanced.
    const QString fast = QStringLiteral("* setting|Balanced");
    QTest::newRow("off") << false << false << false << "" << false << 0LL
                         << QStringList {"Memory debugging enabled|No"};
    QTest::newRow("temporarily disabled") << true << false << true << "" << false << 0LL
                                          << QStringList {"Memory debugging enabled|No"};
    QTest::newRow("no guard") << true << false << false << "" << false << 0LL
                              << QStringList {"Memory debugging enabled|Yes", fast,
                                              "* check bounds|Off"};
    // The bottom guard reads as "before" and the top guard as "after". guard-pages gives the
    // count; the next row leaves it out and gets 1.
    QTest::newRow("temporarily enabled, bottom guard, 4 pages")
        << false << true << false << "check-guard-bottom,guard-pages=4" << false << 0LL
        << QStringList {"Memory debugging enabled|Yes", fast, "* check bounds|4 before"};
    QTest::newRow("top guard, empty parts")
        << true << false << false << ",check-guard-top,," << false << 0LL
        << QStringList {"Memory debugging enabled|Yes", fast, "* check bounds|1 after"};
    QTest::newRow("guard switched off again")
        << true << false << false << "check-guard-top,off" << false << 0LL
        << QStringList {"Memory debugging enabled|Yes", fast, "* check bounds|Off"};
    // The threshold rows pin both edges: 1 and 99 are percentages, 0 and 100 are bytes.
    QTest::newRow("threshold 99 is a percentage")
        << true << false << false << "" << true << 99LL
        << QStringList {"Memory debugging enabled|Yes", fast, "* check bounds|Off",
                        "* threshold enabled|Yes", "* threshold (percentage)|99"};
    QTest::newRow("threshold 1 is a percentage")
        << true << false << false << "" << true << 1LL
        << QStringList {"Memory debugging enabled|Yes", fast, "* check bounds|Off",
                        "* threshold enabled|Yes", "* threshold (percentage)|1"};
    QTest::newRow("threshold 100 is bytes")
        << true << false << false << "" << true << 100LL
        << QStringList {"Memory debugging enabled|Yes", fast, "* check bounds|Off",
                        "* threshold enabled|Yes", "* threshold (bytes)|100"};
    QTest::newRow("threshold 0 is bytes")
        << true << false << false << "" << true << 0LL
        << QStringList {"Memory debugging enabled|Yes", fast, "* check bounds|Off",
                        "* threshold enabled|Yes", "* threshold (bytes)|0"};
    // 5000000000 is above 4294967295, the largest unsigned 32-bit number, so it comes out whole
    // only if it is held in a wider type all the way.
    QTest::newRow("threshold beyond 32 bits")
        << true << false << false << "" << true << 5000000000LL
        << QStringList {"Memory debugging enabled|Yes", fast, "* check bounds|Off",
                        "* threshold enabled|Yes", "* threshold (bytes)|5000000000"};
}

void tst_DebuggerConfigSummary::memoryDebuggingLines()
{
    QFETCH(bool, enabled);
    QFETCH(bool, temporarilyEnabled);
    QFETCH(bool, temporarilyDisabled);
    QFETCH(QString, guard);
    QFETCH(bool, thresholdEnabled);
    QFETCH(qlonglong, threshold);
    QFETCH(QStringList, lines);

    // The braces matter: Summary s(QString()) would declare a function. The command line is empty,
    // so --verbose is not given.
    Summary s(QString {});
    KIVConfig &c = *s.config;
    c.setMemoryDebuggingEnabled(enabled);
    c.setMemoryDebuggingTemporarilyEnabled(temporarilyEnabled);
    c.setMemoryDebuggingTemporarilyDisabled(temporarilyDisabled);
    c.setMemoryDebuggingSetting(QStringLiteral("low"));
    c.setMemoryDebuggingGuardPageOptions(guard);
    c.setMemoryDebuggingThresholdEnabled(thresholdEnabled);
    c.setMemoryDebuggingThreshold(threshold);

    // Without the verbose option the listing ends here, always verbose or not.
    QCOMPARE(s.lines(false), kHead + lines);
    QCOMPARE(s.lines(true), kHead + lines);
}

// The change column holds a word that verboseLines turns into settings. The rows fix the order of
// the lines: memory, leak report, snapshot interval, input file, working directory, threads, GPU,
// plug-ins, queue, system file, session file.
void tst_DebuggerConfigSummary::verboseLines_data()
{
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("lines");

    const QStringList leaks {"Leak Report|", "* top ranks|3", "* top locations|4",
                             "* top call paths|5"};
    const QStringList files {"Input file|<stdin>", "Working directory|/w",
                             "Number of OpenMP threads|Not set"};
    const QStringList tail {"Queue enabled|No", "System config file|$SYSTEM"};
    const QString memoryOff = QStringLiteral("Memory debugging enabled|No");

    QTest::newRow("plain") << "--verbose"
                           << ""
                           << QStringList {memoryOff} + leaks + files
            + QStringList {"GPU debugging enabled|No", "Plugins|"} + tail
            + QStringList {"Session file|"};
    // The interval goes between the leak report and the input file, and the 7 gains the unit
    // "min".
    QTest::newRow("snapshot interval")
        << "--verbose"
        << "snapshot"
        << QStringList {memoryOff} + leaks + QStringList {"Snapshot interval|7 min"} + files
            + QStringList {"GPU debugging enabled|No", "Plugins|"} + tail
            + QStringList {"Session file|"};
    // Written out in full, since the change touches lines of both files and tail. The blank in
    // "/in put" survives because the path is set on the configuration and does not pass through
    // the split command line.
    QTest::newRow("input file, OpenMP threads, queue") << "--verbose"
                                                       << "files"
                                                       << QStringList {memoryOff} + leaks
            + QStringList {"Input file|/in put",
                           "Working directory|/w",
                           "Number of OpenMP threads|6",
                           "GPU debugging enabled|No",
                           "Plugins|",
                           "Queue enabled|Yes",
                           "System config file|$SYSTEM",
                           "Session file|"};
    // The change turns on both CUDA and ROCm, yet only CUDA is named.
    QTest::newRow("CUDA before ROCm") << "--verbose"
                                      << "gpu"
                                      << QStringList {memoryOff} + leaks + files
            + QStringList {"GPU debugging enabled|CUDA", "Plugins|"} + tail
            + QStringList {"Session file|"};
    QTest::newRow("plug-ins and session file") << "--verbose --session=/s/x.session"
                                               << "plugins"
                                               << QStringList {memoryOff} + leaks + files
            + QStringList {"GPU debugging enabled|No", "Plugins|one,two"} + tail
            + QStringList {"Session file|/s/x.session"};
}

void tst_DebuggerConfigSummary::verboseLines()
{
    QFETCH(QString, commandLine);
    QFETCH(QString, change);
    QFETCH(QStringList, lines);

    Summary s(commandLine);
    // Checked first, so that a refused option fails with the parser's own message instead of a
    // puzzling difference between two lists.
    QVERIFY2(!s.parser->hasError(), qPrintable(s.parser->errorMessage()));
    KIVConfig &c = *s.config;
    // A word that matches no branch leaves the constructor's settings in place; the "plain" row
    // relies on this.
    if (change == QLatin1String("snapshot")) {
        c.setOfflineSnapshotInterval(7);
    } else if (change == QLatin1String("files")) {
        c.inputFileEnabled = true;
        c.inputFile = QStringLiteral("/in put");
        c.setOpenMPEnabled(true);
        c.setNumOpenMPThreads(6);
        c.queueUsed = true;
    } else if (change == QLatin1String("gpu")) {
        c.setCudaEnabled(true);
        c.setRocmEnabled(true);
    } else if (change == QLatin1String("plugins")) {
        c.setSelectedPlugins({QStringLiteral("one"), QStringLiteral("two")});
    }
    QCOMPARE(s.lines(false), kHead + lines);
}

void tst_DebuggerConfigSummary::booleanWords()
{
    QCOMPARE(ConfigSummary::boolToString(true), QStringLiteral("Yes"));
    QCOMPARE(ConfigSummary::boolToString(false), QStringLiteral("No"));
}

// The counts follow the session file's line once the breakpoint model
// exists, and only when a session file was given.
void tst_DebuggerConfigSummary::sessionFileCounts()
{
    const QStringList head = QStringList {"Memory debugging enabled|No", "Leak Report|",
                                          "* top ranks|3", "* top locations|4",
                                          "* top call paths|5", "Input file|<stdin>",
                                          "Working directory|/w", "Number of OpenMP threads|Not set",
                                          "GPU debugging enabled|No", "Plugins|",
                                          "Queue enabled|No", "System config file|$SYSTEM"};
    // The two differ only in the session option, so a difference between their listings comes from
    // it.
    Summary withFile(QStringLiteral("--verbose --session=/s/x.session"));
    Summary withoutFile(QStringLiteral("--verbose"));
    // A model left over from elsewhere would add count lines to the comparison that follows.
    QVERIFY(!BreakpointModel::hasInstance());
    QCOMPARE(withFile.lines(false), kHead + head + QStringList {"Session file|/s/x.session"});

    // Elements read count, whether or not their scope exists (no session here).
    BreakpointModel model;
    // Two elements have no type and count as breakpoints, and one has the type watchpoint, which
    // gives the 2, 0 and 1 below.
    QVERIFY(model.loadWithoutCheckingKey(
        QStringLiteral("<breakpoints><breakpoint appliesto=\"All\" fullpath=\"a.c\" line=\"1\"/>"
                       "<breakpoint appliesto=\"All\" fullpath=\"a.c\" line=\"2\"/>"
                       "<breakpoint type=\"watchpoint\" appliesto=\"All\" condition=\"x\"/>"
                       "</breakpoints>"),
        BreakpointModel::SESSION, SimpleBreakpoint::BREAKPOINT));
    const QStringList counts {"Session file|/s/x.session", "* breakpoints loaded|2",
                              "* tracepoints loaded|0", "* watchpoints loaded|1"};
    // The same object as before the load. The counts appear although the model was not handed to
    // it, so the summary finds the model by itself.
    QCOMPARE(withFile.lines(false), kHead + head + counts);
    // The model is still alive here, yet no counts follow without a session file.
    QCOMPARE(withoutFile.lines(false), kHead + head + QStringList {"Session file|"});
}

QTEST_MAIN(tst_DebuggerConfigSummary)
#include "tst_debuggerconfigsummary.moc"
