/*
 * Feeds whole command lines to ArgParser and checks the values, messages and launch mode that come
 * out. Most tests are table driven: a _data function fills the rows, and the function of the same
 * name runs once per row with a parser of its own. The parser under test is CommonParser, which
 * puts a program path in front of the row's arguments; parseAll() then does the work, and the
 * getters are read afterwards. Tests that name a program without --no-mpi also need a
 * LaunchAnsweringHost alive during the parse, because the parser asks the portal whether the line
 * is an MPI launcher's. StderrCapture takes over the process's standard error, so it has to be
 * finished before a comparison can leave the test.
 */
#include "common/startup/argparser.h"
#include "common/startup/zorvanetool.h"
#include "common/utils/parseargs.h"

#include "kivparsertesthost.h"

#include <QPointer>
#include <QProcess>
#include <QTemporaryFile>
#include <QtTest>

#include <unistd.h>

namespace {

// The common options alone, as a tool parser would have them; "env" is a
// KEY=VALUE option of the kind some tools declare.
class CommonParser : public ArgParser
{
public:
    // The program path is put first because ArgParser takes a complete command line. Its directory
    // matters too: augmentedArguments() expects a launcher path worked out from it. The platform
    // is fixed, so the results don't depend on the machine running the tests.
    explicit CommonParser(const QStringList &args)
        : ArgParser(QStringList {QStringLiteral("/opt/strix/libexec/strix.bin")} + args,
                    Platform::Other)
    {
        // StoreValue keeps every value given, which stringMap() needs in order to read several
        // --env options into one map.
        arg(UserFacing, QStringLiteral("env"), DocString(QStringLiteral("environment")),
            StoreValue);
    }
    bool isInteractive() const override { return true; }
};

// Supplies the launcher's file name that augmentedArguments() expects to find in place of
// strix.bin.
class LauncherTool : public ZorvaneTool
{
public:
    QString getLauncherFileName() const override { return QStringLiteral("strix-debug"); }
};

// Standard error of this process while it lives, read back afterwards.
class StderrCapture
{
public:
    // Redirects descriptor 2 itself and not just a stream object, so output is caught whichever
    // way the parser writes to standard error.
    StderrCapture()
    {
        // The temporary file has no descriptor until it is opened, and handle() below needs one.
        mFile.open();
        // Text still buffered from before the capture must go to the real standard error, or it
        // would turn up in the file.
        std::fflush(stderr);
        // A duplicate keeps the real standard error reachable after dup2() has replaced descriptor
        // 2.
        mSaved = ::dup(STDERR_FILENO);
        ::dup2(mFile.handle(), STDERR_FILENO);
    }
    // Puts standard error back and returns what was written meanwhile. Call it exactly once for
    // each capture: it is the step that ends the redirection, and it closes the saved descriptor.
    QString finish()
    {
        // Buffered output has to reach the file while descriptor 2 still points there.
        std::fflush(stderr);
        ::dup2(mSaved, STDERR_FILENO);
        ::close(mSaved);
        // The duplicated descriptor shares its file offset with mFile, so after the writes the
        // offset stands at the end; without the rewind nothing would be read.
        mFile.seek(0);
        return QString::fromLocal8Bit(mFile.readAll());
    }

private:
    // Must outlive the redirection; the file is removed from disk together with this object.
    QTemporaryFile mFile;
    // The real standard error between the constructor and finish(); -1 marks that none has been
    // saved yet.
    int mSaved = -1;
};

} // namespace

// Qt Test calls the private slots in the order they are declared and pairs each name with its
// _data function. The tests keep no members; what they share is process-wide (the current portal,
// standard error, ArgParser::commandLine), and a test that changes it has to put it back.
class TestArgParser : public QObject
{
    Q_OBJECT

private slots:
    void errors_data();
    void errors();
    void briskLaunchRefusesJobOptions_data();
    void briskLaunchRefusesJobOptions();
    void getters();
    void mpiName_data();
    void mpiName();
    void remote_data();
    void remote();
    void toolName_data();
    void toolName();
    void target_data();
    void target();
    void noMpiSkipsLauncherDetection();
    void profileTarget_data();
    void profileTarget();
    void quoting_data();
    void quoting();
    void quotingSurvivesShell_data();
    void quotingSurvivesShell();
    void warnings_data();
    void warnings();
    void stringMap_data();
    void stringMap();
    void augmentedArguments();
    void commandLineReplacesAndDeletes();
    void nodesNotSupportedMessage();
    void helpListsAliases();
};

// An empty error column means that the line must be accepted. Texts are compared in full, so a
// change of wording in the parser has to be made here as well.
void TestArgParser::errors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("error");

    QTest::newRow("nothing") << QStringList() << QString();
    QTest::newRow("unknown") << QStringList {"--bogus"} << "'--bogus' is not recognised";
    QTest::newRow("not an integer")
        << QStringList {"--processes", "x"} << "--processes requires an integer value";
    // The message names the option as the user typed it, here -n, though the value is that of
    // --processes.
    QTest::newRow("zero processes by alias")
        << QStringList {"-n", "0"} << "-n given a number less than 1";
    QTest::newRow("zero nodes") << QStringList {"--nodes=0"}
                                << "--nodes given a number less than 1";
    // An option that needs a value takes the next argument even when it starts with a hyphen. So
    // -2 is read as a number and refused for its range, not as an unknown option.
    QTest::newRow("negative procs per node")
        << QStringList {"--procs-per-node", "-2"} << "--procs-per-node given a number less than 1";
    QTest::newRow("zero threads") << QStringList {"--openmp-threads", "0"}
                                  << "--openmp-threads given a number less than 1";
    QTest::newRow("mpi and no-mpi")
        << QStringList {"--mpi", "--no-mpi"} << "both --mpi and --no-mpi are specified";
    // The conflict is found through the old alias too, and reported under that alias.
    QTest::newRow("mpi and old no-mpi")
        << QStringList {"--mpi=x", "--nompi"} << "both --mpi and --nompi are specified";
    QTest::newRow("mpi and single")
        << QStringList {"--mpi", "--single"} << "both --mpi and --single are specified";
    // --single contradicts a process count only above one: 2 is refused here, while 1 in the next
    // row says the same thing as --single and passes.
    QTest::newRow("two processes single") << QStringList {"--processes", "2", "--single"}
                                          << "both --single and --processes are specified";
    QTest::newRow("one process single")
        << QStringList {"--processes", "1", "--single"} << QString();
    QTest::newRow("processes without mpi")
        << QStringList {"-np", "2", "--no-mpi"} << "both --no-mpi and -np are specified";
    // This one has a fixed text and doesn't name the options as typed.
    QTest::newRow("mpc with processes")
        << QStringList {"--processes", "2", "--mpc-task-nb", "2"}
        << "The processes argument should not be used in conjunction with mpc-task-nb or "
           "mpc-process-nb";
    QTest::newRow("mpc tasks zero") << QStringList {"--mpc-task-nb", "0"}
                                    << "The number of MPC tasks must be greater than zero";
    QTest::newRow("mpc processes zero")
        << QStringList {"--mpc-task-nb", "1", "--mpc-process-nb", "0"}
        << "The number of MPC processes must be greater than zero";
    // Two tasks can't be spread over four processes. The next row has 8 tasks for 2 processes and
    // is accepted.
    QTest::newRow("mpc tasks below processes")
        << QStringList {"--mpc-task-nb", "2", "--mpc-process-nb", "4"}
        << "The number of MPC tasks can not be less than the number of processes";
    QTest::newRow("mpc fine") << QStringList {"--mpc-task-nb", "8", "--mpc-process-nb", "2"}
                              << QString();
    // Both spellings, with a separate value and with an equals sign, count towards the same
    // option, so this is two values where one is allowed.
    QTest::newRow("remote twice") << QStringList {"--remote", "a", "--remote=b"}
                                  << "incorrect number of arguments to --remote";
    QTest::newRow("tool last") << QStringList {"--tool"} << "--tool is missing a required value";
    QTest::newRow("flag with value")
        << QStringList {"--manual=yes"} << "--manual does not expect a value, received 'yes'";
    // Both counts are out of range, but the error slot keeps the first message, so the order of
    // the checks is visible to the user.
    QTest::newRow("first error wins") << QStringList {"--nodes", "0", "--procs-per-node", "0"}
                                      << "--nodes given a number less than 1";
}

// The parser may print while it parses. That output is caught and dropped here; warnings() is the
// test that looks at it.
void TestArgParser::errors()
{
    QFETCH(QStringList, args);
    QFETCH(QString, error);

    CommonParser parser(args);
    StderrCapture capture;
    parser.parseAll();
    // Comes before the comparisons, because a failing QCOMPARE returns at once and would leave
    // standard error redirected for the tests that follow.
    capture.finish();
    QCOMPARE(parser.hasError(), !error.isEmpty());
    QCOMPARE(parser.errorMessage(), error);
    // Expected to be true for every kind of error in the table, also for one that is no
    // contradiction, such as '--bogus'.
    QCOMPARE(parser.findContradictions(), !error.isEmpty());
}

// Options that describe the job are refused when the line already holds a launcher command;
// without any of them the same line is accepted.
void TestArgParser::briskLaunchRefusesJobOptions_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("error");

    QTest::newRow("none") << QStringList() << QString();
    QTest::newRow("processes") << QStringList {"--processes", "4"}
                               << "--processes cannot be specified when using Brisk Launch syntax";
    QTest::newRow("nodes") << QStringList {"--nodes=2"}
                           << "--nodes cannot be specified when using Brisk Launch syntax";
    // The value f belongs to --input. It must not be mistaken for the start of the launcher
    // command that follows.
    QTest::newRow("input") << QStringList {"--input", "f"}
                           << "--input cannot be specified when using Brisk Launch syntax";
    QTest::newRow("manual") << QStringList {"--manual"}
                            << "--manual cannot be specified when using Brisk Launch syntax";
}

// The host must exist, with its answer set, before parseAll(), since the parser asks for the
// launch detection while parsing.
void TestArgParser::briskLaunchRefusesJobOptions()
{
    QFETCH(QStringList, options);
    QFETCH(QString, error);

    LaunchAnsweringHost host;
    host.launchCode = BriskLaunchDetectionResult::BriskLaunchDetected;
    // The options go in front of mpirun because everything from the first non-option on belongs to
    // the launched command.
    CommonParser parser(options + QStringList {"mpirun", "-n", "4", "./prog", "a b"});
    parser.parseAll();
    QCOMPARE(parser.errorMessage(), error);
    // Mode, command and arguments are expected in the refused rows too, so an error about a job
    // option doesn't undo the detection. The program stays among the MPI arguments and the target
    // is empty.
    QVERIFY(parser.isBriskLaunchMode());
    QCOMPARE(parser.getMpirunCommand(), QStringLiteral("mpirun"));
    QCOMPARE(parser.getMpiArgs(), QStringList({"-n", "4", "./prog", "a b"}));
    QCOMPARE(parser.getTarget(), QString());
}

// One long line without a target, so no portal is needed. It mixes flags, values after an equals
// sign and values as the next argument, to show that none of them swallows its neighbour.
void TestArgParser::getters()
{
    CommonParser parser({"--debug",
                         "-V",
                         "--log",
                         "l",
                         "--systemconfig=s",
                         "--user-config",
                         "u",
                         "--input=in",
                         "--console",
                         "7",
                         "--script",
                         "sc",
                         "--commands",
                         "c",
                         "--manual",
                         "--cleanconfig",
                         "--autoconfig",
                         "--gui",
                         "--sleep",
                         "--screenshots",
                         "shots",
                         "--cwd",
                         "/w",
                         "--list-mpis",
                         "--mpiexec",
                         "--jump-to",
                         "main.c:3",
                         "--verbose",
                         "--start-at-main",
                         "--show-the-gui",
                         "--nodes",
                         "3",
                         "--procs-per-node",
                         "4",
                         "--openmp-threads",
                         "5"});
    parser.parseAll();
    QVERIFY2(!parser.hasError(), qPrintable(parser.errorMessage()));
    QVERIFY(parser.isDebug());
    QVERIFY(parser.isPrintVersion());
    QVERIFY(!parser.isHelp());
    QCOMPARE(parser.getLog(), QStringLiteral("l"));
    QCOMPARE(parser.getSystemConfig(), QStringLiteral("s"));
    QCOMPARE(parser.getUserConfig(), QStringLiteral("u"));
    QCOMPARE(parser.getInput(), QStringLiteral("in"));
    QVERIFY(parser.isConsole());
    QCOMPARE(parser.getConsolePort(), 7);
    QCOMPARE(parser.getScriptFile(), QStringLiteral("sc"));
    QCOMPARE(parser.getScriptCommands(), QStringLiteral("c"));
    QVERIFY(parser.isManualLaunch());
    QVERIFY(parser.isCleanConfig());
    QVERIFY(parser.isAutomaticConfig());
    QVERIFY(parser.isGui());
    QVERIFY(parser.isSleep());
    QCOMPARE(parser.getScreenshots(), QStringLiteral("shots"));
    QCOMPARE(parser.getWorkingDirectory(), QStringLiteral("/w"));
    QVERIFY(parser.shouldListMpis());
    QVERIFY(parser.isMpiexec());
    QVERIFY(parser.hasJumpTo());
    QCOMPARE(parser.getJumpTo(), QStringLiteral("main.c:3"));
    QVERIFY(parser.isVerbose());
    QVERIFY(parser.isStartAtMain());
    QVERIFY(parser.isShowTheGui());
    QCOMPARE(parser.getNumNodes(), 3);
    QCOMPARE(parser.getProcsPerNode(), 4);
    QCOMPARE(parser.getNumOpenMPThreads(), 5);
    // Without --processes the count stays 0. It isn't worked out from --nodes and
    // --procs-per-node, which would give 3 * 4 = 12.
    QCOMPARE(parser.getNumProcs(), 0);
    QVERIFY(!parser.isSingleProcessMode());
    QVERIFY(!parser.isNoMPI());
}

// A bare --mpi turns MPI on but gives no name. An empty name therefore doesn't mean that MPI is
// off; ask isMPI() for that.
void TestArgParser::mpiName_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("mpi");
    QTest::addColumn<QString>("name");

    QTest::newRow("absent") << QStringList() << false << QString();
    QTest::newRow("alone") << QStringList {"--mpi"} << true << QString();
    QTest::newRow("named") << QStringList {"--mpi=openmpi"} << true << "openmpi";
}

void TestArgParser::mpiName()
{
    QFETCH(QStringList, args);
    QFETCH(bool, mpi);
    QFETCH(QString, name);

    CommonParser parser(args);
    parser.parseAll();
    QCOMPARE(parser.isMPI(), mpi);
    QCOMPARE(parser.getMPIName(), name);
}

// The value is split at colons, empty parts are dropped, and what is left is read in order as
// host, directory and script. So "host::/opt/x" gives two parts, host and /opt/x, and a script
// can't be given without a directory.
void TestArgParser::remote_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("directory");
    QTest::addColumn<QString>("script");

    QTest::newRow("host") << "host"
                          << "host" << QString() << QString();
    QTest::newRow("empty parts dropped") << "host::/opt/x"
                                         << "host"
                                         << "/opt/x" << QString();
    // A fourth part, here "more", is ignored without an error.
    QTest::newRow("script") << "u@h:/opt/x:/etc/env.sh:more"
                            << "u@h"
                            << "/opt/x"
                            << "/etc/env.sh";
    // Nothing is left of a lone colon once the empty parts are gone. That is no parse error, so a
    // caller has to check for an empty host itself.
    QTest::newRow("nothing") << ":" << QString() << QString() << QString();
}

void TestArgParser::remote()
{
    QFETCH(QString, value);
    QFETCH(QString, host);
    QFETCH(QString, directory);
    QFETCH(QString, script);

    CommonParser parser({"--remote", value});
    parser.parseAll();
    QVERIFY(!parser.hasError());
    QCOMPARE(parser.getRemoteHost(), host);
    QCOMPARE(parser.getRemoteDirectory(), directory);
    QCOMPARE(parser.getRemoteScript(), script);
}

// getToolName() works on the raw list, program name included, before any parser exists. The isNull
// column tells "no tool given" from "given with an empty name".
void TestArgParser::toolName_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("tool");
    QTest::addColumn<bool>("isNull");
    QTest::addColumn<QStringList>("rest");

    QTest::newRow("none") << QStringList {"strix", "a"} << QString() << true
                          << QStringList {"strix", "a"};
    // Both the option and its value are taken out of the remaining list; the arguments around them
    // keep their order.
    QTest::newRow("separate value anywhere")
        << QStringList {"strix", "-s", "--tool", "profiler", "x"} << "profiler" << false
        << QStringList {"strix", "-s", "x"};
    QTest::newRow("one hyphen") << QStringList {"strix", "-tool", "profiler"} << "profiler" << false
                                << QStringList {"strix"};
    QTest::newRow("equals") << QStringList {"strix", "--tool=profiler", "x"} << "profiler" << false
                            << QStringList {"strix", "x"};
    QTest::newRow("equals one hyphen")
        << QStringList {"strix", "-tool=debugger"} << "debugger" << false << QStringList {"strix"};
    // With no value behind it, --tool counts as not given and stays in the list. A parser that is
    // handed it reports the missing value, as in the "tool last" row of errors_data().
    QTest::newRow("last argument")
        << QStringList {"strix", "--tool"} << QString() << true << QStringList {"strix", "--tool"};
    // An empty name after the equals sign is still a given name: the result is empty but not null,
    // and the option is removed.
    QTest::newRow("empty after equals")
        << QStringList {"strix", "--tool="} << QString() << false << QStringList {"strix"};
}

void TestArgParser::toolName()
{
    QFETCH(QStringList, args);
    QFETCH(QString, tool);
    QFETCH(bool, isNull);
    QFETCH(QStringList, rest);

    QStringList remaining;
    const QString found = ArgParser::getToolName(args, &remaining);
    QCOMPARE(found, tool);
    // QCOMPARE takes a null and an empty QString for equal, so the difference needs a check of its
    // own.
    QCOMPARE(found.isNull(), isNull);
    QCOMPARE(remaining, rest);
    // The output list is optional, and leaving it out must not change the name found.
    QCOMPARE(ArgParser::getToolName(args), found);
}

// The line column is the one-line form of the target's arguments, with quotes where a shell would
// need them.
void TestArgParser::target_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QStringList>("targetArgs");
    QTest::addColumn<QString>("line");

    QTest::newRow("program alone")
        << QStringList {"./prog"} << "./prog" << QStringList() << QString();
    QTest::newRow("blank kept in one argument")
        << QStringList {"./prog", "a b", "c"} << "./prog" << QStringList {"a b", "c"} << "'a b' c";
    // Parsing of the tool's own options ends at the program name. --start-at-main is the tool's;
    // --processes 3 is handed to ./prog untouched.
    QTest::newRow("options after the program are the program's")
        << QStringList {"--start-at-main", "./prog", "--processes", "3"} << "./prog"
        << QStringList {"--processes", "3"} << "--processes 3";
    // Only the double hyphen lets a program name start with a hyphen. The empty argument is kept
    // and shows as '' in the line, where it would otherwise be lost.
    QTest::newRow("after double hyphen")
        << QStringList {"--", "-odd-name", ""} << "-odd-name" << QStringList {""} << "''";
}

// The host's default answer marks the line as an ordinary program, so no launcher command may be
// recorded.
void TestArgParser::target()
{
    QFETCH(QStringList, args);
    QFETCH(QString, target);
    QFETCH(QStringList, targetArgs);
    QFETCH(QString, line);

    LaunchAnsweringHost host;
    CommonParser parser(args);
    parser.parseAll();
    QVERIFY2(!parser.hasError(), qPrintable(parser.errorMessage()));
    QVERIFY(!parser.isBriskLaunchMode());
    QCOMPARE(parser.getLaunchMode(), int(ArgParser::OrdinaryMode));
    QCOMPARE(parser.getTarget(), target);
    QCOMPARE(parser.getTargetArgList(), targetArgs);
    QCOMPARE(parser.getTargetArgs(), line);
    QCOMPARE(parser.getMpirunCommand(), QString());
}

// The same kind of line that briskLaunchRefusesJobOptions() reads as a launcher command is an
// ordinary one here: mpirun itself becomes the target, and -n 2 its arguments.
void TestArgParser::noMpiSkipsLauncherDetection()
{
    // No portal at all: asking the launcher would fail the parse.
    CommonParser parser({"--no-mpi", "mpirun", "-n", "2"});
    parser.parseAll();
    QVERIFY2(!parser.hasError(), qPrintable(parser.errorMessage()));
    QCOMPARE(parser.getTarget(), QStringLiteral("mpirun"));
    QCOMPARE(parser.getTargetArgs(), QStringLiteral("-n 2"));
}

void TestArgParser::profileTarget_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("isProfile");
    QTest::addColumn<QString>("autoLoad");

    QTest::newRow("profile") << "run.lum" << true << "run.lum";
    QTest::newRow("extension case matters") << "run.LUM" << false << QString();
}

void TestArgParser::profileTarget()
{
    QFETCH(QString, target);
    QFETCH(bool, isProfile);
    QFETCH(QString, autoLoad);

    LaunchAnsweringHost host;
    CommonParser parser({target});
    // The extension is given without its dot.
    parser.canAutoLoad(QStringLiteral("lum"));
    parser.parseAll();
    QVERIFY2(!parser.hasError(), qPrintable(parser.errorMessage()));
    QCOMPARE(parser.isTargetProfile(), isProfile);
    // A profile is still reported as the target; the auto-load file comes in addition to it.
    QCOMPARE(parser.getTarget(), target);
    QCOMPARE(parser.getAutoLoadFile(), autoLoad);
}

// Expected quoting: plain words stay bare, anything with a character special to the shell goes in
// single quotes, and an argument that itself holds a single quote goes in double quotes. The rows
// serve quotingSurvivesShell() too.
void TestArgParser::quoting_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("line");

    QTest::newRow("none") << QStringList() << QString();
    QTest::newRow("plain") << QStringList {"-v", "x=1", "a/b.c"} << "-v x=1 a/b.c";
    QTest::newRow("blank") << QStringList {"a b"} << "'a b'";
    // Without the quotes an empty argument would vanish when the line is split again.
    QTest::newRow("empty") << QStringList {"", "x"} << "'' x";
    QTest::newRow("dollar") << QStringList {"$HOME"} << "'$HOME'";
    QTest::newRow("semicolon") << QStringList {"a;rm -rf x"} << "'a;rm -rf x'";
    QTest::newRow("double quote") << QStringList {"say \"hi\""} << "'say \"hi\"'";
    QTest::newRow("single quote") << QStringList {"it's"} << "\"it's\"";
    // Within double quotes the shell still acts on dollar, backquote and backslash, so each gets a
    // backslash: $x becomes \$x, `y` becomes \`y\`, and \z becomes \\z.
    QTest::newRow("single quote and dollar")
        << QStringList {"it's $x `y` \\z"} << "\"it's \\$x \\`y\\` \\\\z\"";
    QTest::newRow("command substitution") << QStringList {"$(id)"} << "'$(id)'";
    QTest::newRow("glob and tilde") << QStringList {"*", "~"} << "'*' '~'";
}

// The arguments read back from the one-line form are the ones given.
void TestArgParser::quoting()
{
    QFETCH(QStringList, args);
    QFETCH(QString, line);

    QCOMPARE(ArgParser::joinArguments(args), line);
    // The way back through parseArgs() is checked as well, since a line may look right and still
    // split differently.
    QCOMPARE(parseArgs(line), args);
}

// Uses the rows of quoting_data(), so a new quoting case is tried on a real shell as well. The
// line column is left unread there.
void TestArgParser::quotingSurvivesShell_data()
{
    quoting_data();
}

// Lets /bin/sh split the joined line and compares what it saw with the original arguments.
void TestArgParser::quotingSurvivesShell()
{
    QFETCH(QStringList, args);
    if (!QFileInfo::exists(QStringLiteral("/bin/sh")))
        QSKIP("needs /bin/sh");

    // The count first, so that an empty list and an empty argument differ.
    QProcess shell;
    // "set --" makes the arguments the shell's own parameters, even those that start with a
    // hyphen, such as -v. printf then writes the count and each argument on a line of its own: for
    // an empty argument and x the output is "2", an empty line and "x". The %s is left alone by
    // arg(), which replaces numbered markers.
    shell.start(QStringLiteral("/bin/sh"),
                {QStringLiteral("-c"),
                 QStringLiteral("set -- %1; printf '%s\\n' \"$#\" \"$@\"")
                     .arg(ArgParser::joinArguments(args))});
    QVERIFY(shell.waitForFinished());
    QCOMPARE(shell.exitCode(), 0);
    QStringList seen
        = QString::fromLocal8Bit(shell.readAllStandardOutput()).split(QLatin1Char('\n'));
    // The output ends in a newline, so the split leaves an empty last entry that is no argument.
    seen.removeLast();
    // Takes the count off the front, leaving just the arguments. As the output is split at
    // newlines, no row may hold an argument with a newline in it.
    QCOMPARE(seen.takeFirst().toInt(), args.size());
    QCOMPARE(seen, args);
}

// The check compares nodes times processes per node with the processes asked for, and needs all
// three options to do so.
void TestArgParser::warnings_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("printed");

    // 2 nodes with 2 processes each make 4, which doesn't match the 5 asked for.
    QTest::newRow("too few")
        << QStringList {"--nodes", "2", "--procs-per-node", "2", "--processes", "5"}
        << "warning: The number of processes (5) doesn't match the number of processes per node "
           "(2) and nodes requested (2).\n";
    QTest::newRow("enough") << QStringList {"--nodes", "2", "--procs-per-node", "2", "-n", "4"}
                            << QString();
    QTest::newRow("not all given") << QStringList {"--nodes", "1", "-n", "4"} << QString();
}

// The mismatch is just a warning: it is printed, but the parse must still succeed.
void TestArgParser::warnings()
{
    QFETCH(QStringList, args);
    QFETCH(QString, printed);

    CommonParser parser(args);
    StderrCapture capture;
    parser.parseAll();
    // finish() runs while the arguments of QCOMPARE are worked out, so standard error is back in
    // place before a failure is reported.
    QCOMPARE(capture.finish(), printed);
    QVERIFY(!parser.hasError());
}

// The table column is the whole map afterwards, as KEY=VALUE entries joined by commas. It starts
// out holding old=1, so the rows also show whether the previous content survived.
void TestArgParser::stringMap_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("error");

    QTest::newRow("absent empties") << QStringList() << QString() << QString();
    // The split is at the first equals sign, so B=x=y gives key B and value x=y. Of two values for
    // A the later one wins, and the old entry is gone.
    QTest::newRow("pairs") << QStringList {"--env", "A=1", "--env=B=x=y", "--env", "A=2"}
                           << "A=2,B=x=y" << QString();
    // One bad entry leaves the map as it was: A=1 is well formed and comes first, yet it isn't
    // added.
    QTest::newRow("no equals") << QStringList {"--env", "A=1", "--env", "B"} << "old=1"
                               << "--env expects arguments of the form KEY=VALUE, received B";
    QTest::newRow("empty key") << QStringList {"--env", "=1"} << "old=1"
                               << "--env expects non-empty key-value pairs, received =1";
    QTest::newRow("empty value") << QStringList {"--env", "A="} << "old=1"
                                 << "--env expects non-empty key-value pairs, received A=";
}

// Calls parse() directly with the row's arguments; the error, if any, comes from parseStringMap()
// and not from parsing.
void TestArgParser::stringMap()
{
    QFETCH(QStringList, args);
    QFETCH(QString, table);
    QFETCH(QString, error);

    CommonParser parser(args);
    QVERIFY(parser.parse(args));
    QMap<QString, QString> map {{QStringLiteral("old"), QStringLiteral("1")}};
    parser.parseStringMap(map, QStringLiteral("env"));
    QStringList entries;
    // QMap iterates in key order, so the text compared doesn't depend on the order of the options.
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        entries << it.key() + QLatin1Char('=') + it.value();
    QCOMPARE(entries.join(QLatin1Char(',')), table);
    QCOMPARE(parser.errorMessage(), error);
}

// The first entry is rebuilt from the parser's program path: /opt/strix/libexec/strix.bin becomes
// /opt/strix/bin/ plus the tool's launcher name. The user's arguments follow unchanged, and no
// parse is needed first.
void TestArgParser::augmentedArguments()
{
    LauncherTool tool;
    CommonParser parser({"--start-at-main"});
    QCOMPARE(parser.getAugmentedArguments(&tool),
             QStringList({"/opt/strix/bin/strix-debug", "--start-at-main"}));
}

// setCommandLineArgParser() owns the parser it is given and deletes the one it replaces. Parsers
// passed to it must therefore come from new, and pointers to the old one are dead after the call.
void TestArgParser::commandLineReplacesAndDeletes()
{
    QPointer<CommonParser> first = new CommonParser({});
    ArgParser::setCommandLineArgParser(first);
    QCOMPARE(ArgParser::commandLine, first.data());
    auto *second = new CommonParser({});
    ArgParser::setCommandLineArgParser(second);
    // A QPointer turns null when its object is destroyed, which is how the deletion is seen.
    QVERIFY(first.isNull());
    QCOMPARE(ArgParser::commandLine, second);
    // Leaves no parser behind in the static pointer for later tests.
    ArgParser::setCommandLineArgParser(nullptr);
    QCOMPARE(ArgParser::commandLine, nullptr);
}

void TestArgParser::nodesNotSupportedMessage()
{
    CommonParser parser({"--nodes=2"});
    parser.parseAll();
    QCOMPARE(parser.getNumNodesNotSupportedErrorMessage(QStringLiteral("Cray")),
             QStringLiteral("--nodes is not supported with 'Cray'"));
}

// Aliases come before the main name. The names here are 32 characters wide with their indent, past
// the column where descriptions start, so the text moves to the next line; --mpi[=NAME] is short
// enough to share its line.
void TestArgParser::helpListsAliases()
{
    CommonParser parser({});
    const QString help = parser.getHelpText();
    QVERIFY(help.contains(QLatin1String(
        "\n  -n, --np, --processes=NUMPROCS\n                      specify the number of MPI "
        "processes\n")));
    QVERIFY(help.contains(QLatin1String("  --mpi[=NAME]        run with MPI support.")));
    QVERIFY(help.endsWith(QLatin1String("\nPlease report bugs and suggestions to "
                                        "<support@tavrel.example>\n")));
}

// The test class is declared in a .cpp file, so the moc output has to be included here, after the
// class it refers to.
QTEST_GUILESS_MAIN(TestArgParser)
#include "tst_argparser.moc"
