// The debugger's command line: every malformed option, value and
// combination gives its message, and good values come back typed.
#include "kivparsertesthost.h"

#include "common/startup/kivargparser.h"

#include <QtTest>

#include <memory>
#include <unistd.h>

namespace {

// Blank-separated arguments; '' stands for an empty argument.
QStringList words(const QString &line)
{
    QStringList args = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (QString &arg : args) {
        if (arg == QLatin1String("''"))
            arg.clear();
    }
    return args;
}

std::unique_ptr<KIVArgParser> parsed(const QStringList &args)
{
    auto parser = std::make_unique<KIVArgParser>(QStringList {QStringLiteral("/opt/strix/libexec/strix.bin")} + args,
                                                 Platform::Other);
    parser->parseAll();
    return parser;
}

// Captures what is written to standard error while it lives.
class StderrCapture
{
public:
    StderrCapture()
    {
        std::fflush(stderr);
        mSaved = ::dup(2);
        mFile.open();
        ::dup2(mFile.handle(), 2);
    }
    ~StderrCapture() { restore(); }
    QString take()
    {
        restore();
        mFile.seek(0);
        return QString::fromLocal8Bit(mFile.readAll());
    }

private:
    void restore()
    {
        if (mSaved < 0)
            return;
        std::fflush(stderr);
        ::dup2(mSaved, 2);
        ::close(mSaved);
        mSaved = -1;
    }
    QTemporaryFile mFile;
    int mSaved = -1;
};

} // namespace

class tst_KIVArgParser : public QObject
{
    Q_OBJECT

private slots:
    void errors_data();
    void errors();
    void acceptedLines_data();
    void acceptedLines();
    void attachList_data();
    void attachList();
    void memoryLevel_data();
    void memoryLevel();
    void threshold_data();
    void threshold();
    void offlineFrames_data();
    void offlineFrames();
    void attachMpi_data();
    void attachMpi();
    void attachBeatsAttachMpi();
    void offlineTakesProgramAsValue();
    void selfDebug();
    void deprecatedMemoryWarnsOnce();
    void memoryActivation_data();
    void memoryActivation();
    void gpuAutoDetectOnBackend_data();
    void gpuAutoDetectOnBackend();
    void listsKeepOrder();
    void helpListsHiddenOptionsOnlyOnRequest();
};

void tst_KIVArgParser::errors_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("launcherLine");
    QTest::addColumn<QString>("message");

    const QString hybrid = QStringLiteral("cannot use %1 with %2 as hybrid GPU debugging not supported");
    const QString notRank = QStringLiteral(
        "\"%1\" is not an integer MPI rank or range of ranks. Use a list of ranks or ranges with "
        "%2, e.g. 2-8,14,99-1024");

    QTest::newRow("attach item with two colons")
        << "--attach=a:b:1 prog" << false << "'a:b:1' isn't in the format hostname:pid ";
    QTest::newRow("attach empty middle item")
        << "--attach=1,,2 prog" << false << "'' isn't in the format hostname:pid ";
    QTest::newRow("attach pid not a number")
        << "--attach=node1:x prog" << false << "'node1:x' isn't in the format hostname:pid ";
    QTest::newRow("attach twice")
        << "--attach=1 --attach=2 prog" << false << "'--attach' specified more than once";
    QTest::newRow("attach file twice")
        << "--attach-file=a --attach-file=b prog" << false << "attach file specified more than once";
    QTest::newRow("mem-debug unknown level")
        << "--mem-debug=slow prog" << false
        << "value 'slow' for --mem-debug not recognised, expects one of: fast, balanced, thorough, off";
    QTest::newRow("check-bounds wrong case")
        << "--check-bounds=Before prog" << false
        << "value 'Before' for --check-bounds not recognised, expects one of: before, after, off";
    QTest::newRow("check-bounds twice")
        << "--check-bounds=before --check-bounds=after prog" << false
        << "--check-bounds expects 1 argument, received 2";
    QTest::newRow("mem-subset bad item")
        << "--mem-subset=1,x,3 prog" << false << notRank.arg(QStringLiteral("x"), QStringLiteral("-mem-subset"));
    QTest::newRow("mem-subset empty")
        << "--mem-subset '' prog" << false << "there's a missing rank list after -mem-subset";
    QTest::newRow("threshold 100")
        << "--mem-debug-threshold=100 prog" << false
        << "value '100' is too large, the maximum allowed percentage value is 99";
    QTest::newRow("threshold 100%")
        << "--mem-debug-threshold=100% prog" << false
        << "value '100%' is too large, the maximum allowed percentage value is 99";
    QTest::newRow("threshold 0")
        << "--mem-debug-threshold=0 prog" << false
        << "invalid --mem-debug-threshold argument '0'; valid percentage values are integers "
           "between 1 and 99 (inclusive)";
    QTest::newRow("threshold negative")
        << "--mem-debug-threshold=-5 prog" << false
        << "invalid --mem-debug-threshold argument '-5'; valid percentage values are integers "
           "between 1 and 99 (inclusive)";
    QTest::newRow("threshold half a megabyte")
        << "--mem-debug-threshold=0.5MB prog" << false
        << "invalid --mem-debug-threshold argument '0.5MB'; bytes format is incorrect";
    QTest::newRow("threshold lower-case unit")
        << "--mem-debug-threshold=5mb prog" << false
        << "invalid --mem-debug-threshold argument '5mb'; format error";
    QTest::newRow("threshold too many bytes")
        << "--mem-debug-threshold=1000000000GB prog" << false
        << "invalid --mem-debug-threshold argument '1000000000GB'; maximum allowed size is "
           "999,999,999 gigabytes";
    QTest::newRow("threshold beyond 64 bits")
        << "--mem-debug-threshold=99999999999999999999GB prog" << false
        << "invalid --mem-debug-threshold argument '99999999999999999999GB'; bytes format is "
           "incorrect";
    QTest::newRow("offline-frames too large")
        << "--offline --offline-frames=2147483648 prog" << false
        << "value '2147483648' for --offline-frames is too large, the maximum allowed value is 2147483647";
    QTest::newRow("offline-frames negative")
        << "--offline --offline-frames=-1 prog" << false
        << "invalid --offline-frames argument '-1'; the valid values are 'none', 'all' or a "
           "positive integer";
    QTest::newRow("offline-frames word")
        << "--offline --offline-frames=some prog" << false
        << "invalid --offline-frames argument 'some'; the valid values are 'none', 'all' or a "
           "positive integer";
    QTest::newRow("offline with report file after =")
        << "--offline=report.html prog" << false
        << "Syntax of --offline has changed, use --output=report.html instead to specify output file";
    QTest::newRow("offline with report file as next argument")
        << "--offline report.txt prog" << false
        << "Syntax of --offline has changed, use --output=report.txt instead to specify output file";
    QTest::newRow("offline syntax replaces an earlier error")
        << "--attach=x --offline=r.htm prog" << false
        << "Syntax of --offline has changed, use --output=r.htm instead to specify output file";
    QTest::newRow("output without offline")
        << "--output=x prog" << false << "--output cannot be specified without --offline";
    QTest::newRow("snapshot without offline")
        << "--snapshot-interval=5 prog" << false
        << "--snapshot-interval can only be used with --offline";
    QTest::newRow("snapshot without offline, as typed")
        << "-snapshot-interval=5 prog" << false
        << "-snapshot-interval can only be used with --offline";
    QTest::newRow("snapshot beyond range")
        << "--offline --snapshot-interval=35792 prog" << false
        << "--snapshot-interval given a number greater than 35791";
    QTest::newRow("offline without target")
        << "--offline" << false << "--offline requested but no target specified";
    QTest::newRow("offline with reverse connect")
        << "--connect --offline prog" << false
        << "--offline cannot be specified when using --connect (Reverse Connect)";
    QTest::newRow("subset without attach-mpi")
        << "--subset=1 prog" << false << "--subset cannot be specified without --attach-mpi";
    QTest::newRow("attach-mpi empty id")
        << "--attach-mpi '' prog" << false << "there's a missing id after -attach-mpi";
    QTest::newRow("subset empty")
        << "--attach-mpi=12 --subset '' prog" << false << "there's a missing rank list after -subset";
    QTest::newRow("subset bad item")
        << "--attach-mpi=12 --subset=1-a prog" << false
        << notRank.arg(QStringLiteral("1-a"), QStringLiteral("-subset"));
    QTest::newRow("attach in launcher syntax")
        << "--attach=12 mpirun -n 2 prog" << true
        << "--attach cannot be specified when using Brisk Launch syntax";
    QTest::newRow("meta-session in launcher syntax")
        << "--meta-session mpirun -n 2 prog" << true
        << "--meta-session cannot be specified when using Brisk Launch syntax";
    QTest::newRow("cuda and no-cuda")
        << "--cuda --no-cuda prog" << false << "both --cuda and --no-cuda are specified";
    QTest::newRow("rocm and no-rocm")
        << "--rocm --no-rocm prog" << false << "both --rocm and --no-rocm are specified";
    QTest::newRow("xe and no-xe")
        << "--xe --no-xe prog" << false << "both --xe and --no-xe are specified";
    QTest::newRow("cuda with rocm")
        << "--rocm --cuda prog" << false << hybrid.arg(QStringLiteral("--cuda"), QStringLiteral("--rocm"));
    QTest::newRow("rocm with xe")
        << "--xe --rocm prog" << false << hybrid.arg(QStringLiteral("--rocm"), QStringLiteral("--xe"));
    QTest::newRow("cuda with xe")
        << "--xe --cuda prog" << false << hybrid.arg(QStringLiteral("--cuda"), QStringLiteral("--xe"));
    QTest::newRow("leak report below 1")
        << "--leak-report-top-ranks=0 prog" << false
        << "--leak-report-top-ranks given a number less than 1";
    QTest::newRow("leak report not a number")
        << "--leak-report-top-call-paths=many prog" << false
        << "--leak-report-top-call-paths requires an integer value";
}

void tst_KIVArgParser::errors()
{
    QFETCH(QString, line);
    QFETCH(bool, launcherLine);
    QFETCH(QString, message);

    LaunchAnsweringHost host;
    if (launcherLine)
        host.launchCode = BriskLaunchDetectionResult::BriskLaunchDetected;
    StderrCapture quiet;
    const auto parser = parsed(words(line));
    QVERIFY(parser->hasError());
    QCOMPARE(parser->errorMessage(), message);
}

void tst_KIVArgParser::acceptedLines_data()
{
    QTest::addColumn<QString>("line");

    QTest::newRow("program alone") << "prog";
    QTest::newRow("snapshot at the limit") << "--offline --snapshot-interval=35791 prog";
    QTest::newRow("snapshot 0 without offline") << "--snapshot-interval=0 prog";
    QTest::newRow("offline with output") << "--offline --output=report.html prog";
    QTest::newRow("offline followed by a program") << "--offline prog.txt.d";
    QTest::newRow("one gpu kind") << "--rocm --no-cuda prog";
    QTest::newRow("leak limits") << "--leak-report-top-ranks=1 --leak-report-top-locations=2147483647 prog";
    QTest::newRow("subset with attach-mpi") << "--attach-mpi=77 --subset=0-3 prog";
    QTest::newRow("offline-frames 0") << "--offline --offline-frames=0 prog";
}

void tst_KIVArgParser::acceptedLines()
{
    QFETCH(QString, line);
    LaunchAnsweringHost host;
    const auto parser = parsed(words(line));
    QVERIFY2(!parser->hasError(), qPrintable(parser->errorMessage()));
}

void tst_KIVArgParser::attachList_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("hosts");
    QTest::addColumn<QList<int>>("pids");

    QTest::newRow("host and bare pid")
        << "node1:12,13" << QStringList {QStringLiteral("node1"), QStringLiteral("localhost")}
        << QList<int> {12, 13};
    QTest::newRow("empty host") << ":12" << QStringList {QString()} << QList<int> {12};
    QTest::newRow("one local pid") << "4242" << QStringList {QStringLiteral("localhost")}
                                   << QList<int> {4242};
}

void tst_KIVArgParser::attachList()
{
    QFETCH(QString, value);
    QFETCH(QStringList, hosts);
    QFETCH(QList<int>, pids);

    LaunchAnsweringHost host;
    const auto parser = parsed({QStringLiteral("--attach=") + value, QStringLiteral("prog")});
    QVERIFY2(!parser->hasError(), qPrintable(parser->errorMessage()));
    QVERIFY(parser->isAttach());
    QVERIFY(parser->isAnyAttach());
    const AttachList list = parser->attachList();
    QCOMPARE(list.size(), hosts.size());
    for (int i = 0; i < list.size(); ++i) {
        QCOMPARE(list.at(i).getHost(), hosts.at(i));
        QCOMPARE(list.at(i).getPid(), pids.at(i));
        QCOMPARE(list.at(i).getParentPid(), 0);
        QCOMPARE(list.at(i).getName(), QStringLiteral("?"));
        QCOMPARE(list.at(i).getExe(), QString());
        QCOMPARE(list.at(i).getJobID(), QString());
        QCOMPARE(list.at(i).getRank(), -6);
    }
}

void tst_KIVArgParser::memoryLevel_data()
{
    QTest::addColumn<QString>("options");
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("guard");
    QTest::addColumn<bool>("activated");
    QTest::addColumn<bool>("guardOff");

    QTest::newRow("mem-debug alone") << "--mem-debug" << "none" << "" << true << false;
    QTest::newRow("fast") << "--mem-debug=fast" << "none" << "" << true << false;
    QTest::newRow("balanced") << "--mem-debug=balanced" << "low" << "" << true << false;
    QTest::newRow("thorough") << "--mem-debug=thorough" << "high" << "" << true << false;
    QTest::newRow("off") << "--mem-debug=off" << "off" << "" << false << false;
    QTest::newRow("guard before") << "--check-bounds=before" << "" << "check-guard-bottom" << true
                                  << false;
    QTest::newRow("guard after") << "--check-bounds=after" << "" << "check-guard-top" << true
                                 << false;
    QTest::newRow("guard off alone") << "--check-bounds=off" << "" << "off" << false << true;
    QTest::newRow("off wins over guard") << "--mem-debug=off --check-bounds=after" << "off"
                                         << "check-guard-top" << false << false;
}

void tst_KIVArgParser::memoryLevel()
{
    QFETCH(QString, options);
    QFETCH(QString, level);
    QFETCH(QString, guard);
    QFETCH(bool, activated);
    QFETCH(bool, guardOff);

    LaunchAnsweringHost host;
    const auto parser = parsed(words(options + QStringLiteral(" prog")));
    QVERIFY2(!parser->hasError(), qPrintable(parser->errorMessage()));
    QCOMPARE(parser->getMemorySetting(), level);
    QCOMPARE(parser->getCheckBoundsSetting(), guard);
    QCOMPARE(parser->isMemoryDebuggingActivated(), activated);
    QCOMPARE(parser->isCheckBoundsOff(), guardOff);
    QCOMPARE(parser->isMemoryDebuggingUnspecified(), level.isEmpty());
    QCOMPARE(parser->isCheckBoundsUnspecified(), guard.isEmpty());
}

void tst_KIVArgParser::threshold_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<qint64>("threshold");

    QTest::newRow("plain percentage") << "50" << qint64(50);
    QTest::newRow("percent sign") << "50%" << qint64(50);
    QTest::newRow("99%") << "99%" << qint64(99);
    QTest::newRow("1") << "1" << qint64(1);
    QTest::newRow("gigabytes") << "2GB" << qint64(2000000000);
    QTest::newRow("fraction dropped") << "1.5GB" << qint64(1000000000);
    QTest::newRow("megabytes") << "1MB" << qint64(1000000);
    QTest::newRow("largest size") << "999999999GB" << qint64(999999999000000000LL);
}

void tst_KIVArgParser::threshold()
{
    QFETCH(QString, value);
    QFETCH(qint64, threshold);

    LaunchAnsweringHost host;
    const auto parser = parsed({QStringLiteral("--mem-debug-threshold=") + value, QStringLiteral("prog")});
    QVERIFY2(!parser->hasError(), qPrintable(parser->errorMessage()));
    QCOMPARE(parser->getMemThreshold(), threshold);
    QVERIFY(parser->isMemThresholdActivated());
    QVERIFY(parser->isMemoryDebuggingActivated());
}

void tst_KIVArgParser::offlineFrames_data()
{
    QTest::addColumn<QString>("options");
    QTest::addColumn<int>("frames");

    QTest::newRow("not given") << "--offline" << 2147483647;
    QTest::newRow("all") << "--offline --offline-frames=all" << 2147483647;
    QTest::newRow("none") << "--offline --offline-frames=none" << 0;
    QTest::newRow("0") << "--offline --offline-frames=0" << 0;
    QTest::newRow("3") << "--offline --offline-frames=3" << 3;
    QTest::newRow("largest") << "--offline --offline-frames=2147483647" << 2147483647;
}

void tst_KIVArgParser::offlineFrames()
{
    QFETCH(QString, options);
    QFETCH(int, frames);

    LaunchAnsweringHost host;
    const auto parser = parsed(words(options + QStringLiteral(" prog")));
    QVERIFY2(!parser->hasError(), qPrintable(parser->errorMessage()));
    QVERIFY(parser->isOfflineMode());
    QVERIFY(!parser->isInteractive());
    QCOMPARE(parser->getOfflineFrames(), frames);
}

void tst_KIVArgParser::attachMpi_data()
{
    QTest::addColumn<QString>("options");
    QTest::addColumn<int>("pid");
    QTest::addColumn<QString>("wlmId");
    QTest::addColumn<bool>("toAll");
    QTest::addColumn<QString>("subset");

    QTest::newRow("starter pid") << "--attach-mpi=1234" << 1234 << "" << true << "";
    QTest::newRow("job id with subset") << "--attach-mpi=job42 --subset=0-3" << -1 << "job42"
                                        << false << "0-3";
    QTest::newRow("pid with subset") << "--attach-mpi=99 --subset=1,3" << 99 << "" << false
                                     << "1,3";
}

void tst_KIVArgParser::attachMpi()
{
    QFETCH(QString, options);
    QFETCH(int, pid);
    QFETCH(QString, wlmId);
    QFETCH(bool, toAll);
    QFETCH(QString, subset);

    LaunchAnsweringHost host;
    const auto parser = parsed(words(options + QStringLiteral(" prog")));
    QVERIFY2(!parser->hasError(), qPrintable(parser->errorMessage()));
    QVERIFY(parser->isAttachMpi());
    QVERIFY(parser->isAnyAttach());
    QCOMPARE(parser->attachMpiPid(), pid);
    QCOMPARE(parser->attachWlmId(), wlmId);
    QCOMPARE(parser->isAttachMpiAttachToAll(), toAll);
    QCOMPARE(parser->attachMpiSubset().toString(), subset);
}

// Only the first attach form given is read; the others are not looked at.
void tst_KIVArgParser::attachBeatsAttachMpi()
{
    LaunchAnsweringHost host;
    const auto parser = parsed(words(QStringLiteral("--attach=5 --attach-mpi '' prog")));
    QVERIFY2(!parser->hasError(), qPrintable(parser->errorMessage()));
    QCOMPARE(parser->attachList().size(), 1);
    QCOMPARE(parser->attachMpiPid(), -1);
}

void tst_KIVArgParser::offlineTakesProgramAsValue()
{
    LaunchAnsweringHost host;
    const auto parser = parsed(words(QStringLiteral("--offline prog arg")));
    QVERIFY2(!parser->hasError(), qPrintable(parser->errorMessage()));
    QVERIFY(parser->isOfflineMode());
    QCOMPARE(parser->getTarget(), QStringLiteral("prog"));
    QCOMPARE(parser->getTargetArgList(), QStringList {QStringLiteral("arg")});
}

void tst_KIVArgParser::selfDebug()
{
    LaunchAnsweringHost host;
    const auto parser = parsed({QStringLiteral("--kivselfdebug")});
    QVERIFY2(!parser->hasError(), qPrintable(parser->errorMessage()));
    QVERIFY(parser->isSelfDebug());
    QVERIFY(parser->isAutoStart());
    QVERIFY(parser->isNoMPI());
    QCOMPARE(parser->getTarget(), QStringLiteral("/opt/strix/libexec/strix.bin"));
}

void tst_KIVArgParser::deprecatedMemoryWarnsOnce()
{
    LaunchAnsweringHost host;
    StderrCapture capture;
    const auto parser = parsed(words(QStringLiteral("-memory prog")));
    const QString written = capture.take();
    QVERIFY2(!parser->hasError(), qPrintable(parser->errorMessage()));
    const QString warning =
        QStringLiteral("warning: argument '-memory' is deprecated, use --mem-debug instead\n");
    QCOMPARE(written.count(warning), 1);
    QVERIFY(parser->isMemoryDebuggingActivated());
}

void tst_KIVArgParser::memoryActivation_data()
{
    QTest::addColumn<QString>("options");
    QTest::addColumn<bool>("activated");

    QTest::newRow("nothing") << "" << false;
    QTest::newRow("subset") << "--mem-subset=0-3" << true;
    QTest::newRow("leak locations") << "--leak-report-top-locations=4" << true;
    QTest::newRow("threshold") << "--mem-debug-threshold=20" << true;
    QTest::newRow("off beats subset") << "--mem-debug=off --mem-subset=1" << false;
}

void tst_KIVArgParser::memoryActivation()
{
    QFETCH(QString, options);
    QFETCH(bool, activated);

    LaunchAnsweringHost host;
    const auto parser = parsed(words(options + QStringLiteral(" prog")));
    QVERIFY2(!parser->hasError(), qPrintable(parser->errorMessage()));
    QCOMPARE(parser->isMemoryDebuggingActivated(), activated);
}

void tst_KIVArgParser::gpuAutoDetectOnBackend_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("launcherLine");
    QTest::addColumn<bool>("onBackend");

    QTest::newRow("offline launcher line") << "--offline mpirun -n 2 prog" << true << true;
    QTest::newRow("interactive launcher line") << "mpirun -n 2 prog" << true << false;
    QTest::newRow("offline program") << "--offline prog" << false << false;
    QTest::newRow("gpu option given") << "--offline --no-xe mpirun -n 2 prog" << true << false;
}

void tst_KIVArgParser::gpuAutoDetectOnBackend()
{
    QFETCH(QString, line);
    QFETCH(bool, launcherLine);
    QFETCH(bool, onBackend);

    LaunchAnsweringHost host;
    if (launcherLine)
        host.launchCode = BriskLaunchDetectionResult::BriskLaunchDetected;
    const auto parser = parsed(words(line));
    QVERIFY2(!parser->hasError(), qPrintable(parser->errorMessage()));
    QCOMPARE(parser->isBriskLaunchMode(), launcherLine);
    QCOMPARE(parser->isGpuAutoDetectOnBackend(), onBackend);
}

void tst_KIVArgParser::listsKeepOrder()
{
    LaunchAnsweringHost host;
    const auto parser = parsed({QStringLiteral("--break-at=main"), QStringLiteral("--trace-at=f.c:2,x"),
                                QStringLiteral("--break-at"), QStringLiteral("f.c:9 if i>2"),
                                QStringLiteral("--evaluate=i; j"), QStringLiteral("--session=s.session"),
                                QStringLiteral("--trace-changes"), QStringLiteral("prog")});
    QVERIFY2(!parser->hasError(), qPrintable(parser->errorMessage()));
    QCOMPARE(parser->getBreakpoints(),
             (QStringList {QStringLiteral("main"), QStringLiteral("f.c:9 if i>2")}));
    QCOMPARE(parser->getTracepoints(), QStringList {QStringLiteral("f.c:2,x")});
    QCOMPARE(parser->getExpressionsToEvaluate(), QStringList {QStringLiteral("i; j")});
    QCOMPARE(parser->getSessionFile(), QStringLiteral("s.session"));
    QVERIFY(parser->shouldIgnoreBreakpointsFromLastSession());
}

void tst_KIVArgParser::helpListsHiddenOptionsOnlyOnRequest()
{
    LaunchAnsweringHost host;
    qunsetenv("STRIX_SHOW_INVISIBLE_ARGUMENTS");
    qunsetenv("KIV_SHOW_INVISIBLE_ARGUMENTS");
    qunsetenv("LUM_SHOW_INVISIBLE_ARGUMENTS");
    qunsetenv("ZORVANE_SHOW_INVISIBLE_ARGUMENTS");
    KIVArgParser parser({QStringLiteral("strix")}, Platform::Other);
    const QString help = parser.getHelpText();
    QVERIFY(help.contains(QLatin1String("kiv [OPTION...] (mpirun|mpiexec|aprun|...) [MPI_ARGS]")));
    QVERIFY(help.contains(QLatin1String("--attach-mpi")));
    QVERIFY(help.contains(QLatin1String("--mem-debug-threshold")));
    QVERIFY(!help.contains(QLatin1String("--kivselfdebug")));
    QVERIFY(!help.contains(QLatin1String("--meta-session")));
}

QTEST_GUILESS_MAIN(tst_KIVArgParser)
#include "tst_kivargparser.moc"
