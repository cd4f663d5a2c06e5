/*
 * Runs LUMArgParser over tables of command lines and compares the recorded error, the settings
 * left behind and, for target hosts, the printed text. commandLine() flattens a parser through
 * settings() so that a row names only the keys it cares about. initTestCase() must come first: it
 * installs the tool, the rank list checker and the profile file the rows rely on. The target host
 * and CPU metric tests build their own temporary installation, and output is caught by
 * CapturedStream. The rank list checker is static state, so the test that removes it also puts it
 * back.
 */
#include "profiler/session/lumargparser.h"

#include "common/startup/zorvanetool.h"
#include "common/widgets/processsetvalidator.h"
#include "profiler/session/lumviewmode.h"
#include "testing/envsetting.h"
#include "testing/installedportal.h"
#include "testing/zorvaneglobalsfixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QtTest>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {

// The typed settings a parse left, as "key=value" texts.
QStringList settings(const LUMArgParser &parser)
{
    // Collects the report names on their own, because a parser may hold several types or none;
    // none gives "report=".
    QStringList reports;
    const QSet<YardstickType> types = parser.getYardstickTypes();
    // A fixed list gives the names a stable order, which iterating the QSet would not: txt comes
    // before html whatever the hash order.
    const QList<QPair<YardstickType, QString>> names {{YardstickText, "txt"},
                                                      {YardstickHtml, "html"},
                                                      {YardstickCsv, "csv"},
                                                      {YardstickCommandLineSummary, "summary"}};
    for (const auto &name : names) {
        if (types.contains(name.first))
            reports.append(name.second);
    }
    // Sorted so the expected text does not depend on the container's order: Failed, Success and
    // Information are compared as "Failed,Information,Success".
    QStringList excluded = parser.excludedCompilerRemarks().values();
    std::sort(excluded.begin(), excluded.end());
    const auto functions = parser.getFunctionsExport();
    // The count before the build directories tells an empty list ("0:") from a list holding one
    // empty entry ("1:"), which the joined text alone could not. Flags and enumerated values are
    // written as numbers, so rows expect "interactive=0" or "view=3".
    return {QStringLiteral("report=") + reports.join(QLatin1Char(',')),
            QStringLiteral("matrix=") + parser.mpiCommMatrixType().toString(),
            QStringLiteral("view=%1").arg(parser.getView()),
            QStringLiteral("spe=") + parser.speFilter(),
            QStringLiteral("build=%1:").arg(parser.buildDirectories().size())
                + parser.buildDirectories().join(QLatin1Char('|')),
            QStringLiteral("excluded=") + excluded.join(QLatin1Char(',')),
            QStringLiteral("functions=%1:%2").arg(functions.first).arg(int(functions.second)),
            QStringLiteral("interactive=%1").arg(parser.isInteractive()),
            QStringLiteral("open=") + parser.getAutoLoadFile(),
            QStringLiteral("ranks=") + parser.getSelectRanksText(),
            QStringLiteral("baseline=") + parser.getBaselineLumFile(),
            QStringLiteral("export=") + parser.getExportFilename()};
}

// Standard output or error of this process, while it lives, into a file.
class CapturedStream
{
public:
    // Redirects at descriptor level, so text written through stdio and text written straight to
    // the descriptor both reach the file.
    explicit CapturedStream(FILE *stream)
        : mStream(stream)
        , mFd(fileno(stream))
    {
        // The temporary file has no descriptor until it is opened, and dup2 below needs one.
        mFile.open();
        // Text buffered before the capture must go to the old destination, or it would turn up in
        // the captured text.
        std::fflush(mStream);
        // Keeps a second descriptor for the original destination, since dup2 closes the one it
        // replaces.
        mSaved = ::dup(mFd);
        ::dup2(mFile.handle(), mFd);
    }
    // Covers the paths where text() is not reached, such as a QVERIFY that returns early. After
    // text() it does nothing.
    ~CapturedStream() { restore(); }

    // Ends the capture as well as reading it: whatever the stream receives afterwards goes to its
    // original destination.
    QString text()
    {
        // Must precede the read, because restoring flushes what stdio still holds into the file.
        restore();
        // The duplicated descriptor shares its file offset with mFile, so the position stands
        // after the last byte written.
        mFile.seek(0);
        return QString::fromLocal8Bit(mFile.readAll());
    }

private:
    void restore()
    {
        // Makes a second call harmless, so text() and the destructor can both restore.
        if (mSaved < 0)
            return;
        // Flushed while the descriptor still points at the file; after dup2 the remaining text
        // would escape to the original destination.
        std::fflush(mStream);
        ::dup2(mSaved, mFd);
        ::close(mSaved);
        // Marks the stream as restored, so the closed descriptor is not used again.
        mSaved = -1;
    }

    // Borrowed from the caller and not closed here.
    FILE *mStream;
    int mFd;
    // Descriptor of the original destination while the capture runs, -1 once it has been restored.
    int mSaved = -1;
    // Destroyed after the destructor's body has run, so the stream no longer points at the file
    // when it is closed and removed.
    QTemporaryFile mFile;
};

// Two probe files with different host names and CPU ids, so that a row can tell which one was
// matched. Rows with one probe get only this first one.
const QByteArray kProbeA
    = R"({"Hostname": "node-alpha.cluster", "Cpu ID": "GenuineIntel-6-55", "PerfEvents": []})";
const QByteArray kProbeB
    = R"({"Hostname": "node-beta.cluster", "Cpu ID": "AuthenticAMD-23-49", "PerfEvents": []})";

} // namespace

// Qt Test runs the private slots in their declared order, initTestCase() before the others, and
// calls a test once per row of the slot with the same name plus "_data". Adding a test therefore
// means declaring a slot here.
class TestLUMArgParser : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void commandLine_data();
    void commandLine();
    void metricLists_data();
    void metricLists();
    void metaObjectCasts();
    void targetHosts_data();
    void targetHosts();
    void cpuMetricFileErrors();
    void withoutRankCheck();

private:
    // Holds the a.lum file made by initTestCase(). Its path replaces @DIR@ in the rows, and it is
    // removed with the test object.
    QTemporaryDir mDir;
};

// The tool whose short name the messages use.
class ProfilerNames : public ZorvaneTool
{
public:
    QString getShortFriendlyName() const override { return QStringLiteral("LUM"); }
    QString getFriendlyName() const override { return QStringLiteral("Tavrel LUM"); }
    QString getLauncherFileName() const override { return QStringLiteral("lum"); }
};

// Sets up what the rows share. A failed QVERIFY here makes Qt Test skip the tests, so they do not
// run against a missing directory.
void TestLUMArgParser::initTestCase()
{
    // Static because its address is handed to ZorvaneTool and must stay valid after this function
    // returns.
    static ProfilerNames tool;
    ZorvaneTool::setInitialToolForUnitTest_DoNotUseInProductionCode(&tool);
    QVERIFY(mDir.isValid());
    // An empty file is enough: the baseline rows need it to exist under this name, not to hold a
    // profile.
    QFile profile(mDir.filePath(QStringLiteral("a.lum")));
    QVERIFY(profile.open(QIODevice::WriteOnly));
    // The --select-ranks rows depend on this checker; withoutRankCheck() shows that even a plain
    // "1" is refused when none is set.
    LUMAndYardstickCommonArgs::setRankListChecker(&ProcessSetValidator::readRankList);
}

// Each row gives the arguments, the exact error text (empty for success) and the settings to
// check. An empty settings list means that only the error is compared.
void TestLUMArgParser::commandLine_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("error");
    // "key=value" settings that must hold (see settings()).
    QTest::addColumn<QStringList>("expected");

    // Appended after a row's options, as the target program ends the options. Rows that open a
    // profile or test a lone option leave it out.
    const QStringList program {"--no-mpi", "./a.out"};

    // The profiler's own options.
    QTest::newRow("profile alone") << QStringList {"--profile"} + program << QString()
                                   << QStringList {"report=summary", "interactive=0"};
    // Alone, --profile implies the summary report, as the row above expects; --silent takes that
    // default away.
    QTest::newRow("profile, silent") << QStringList {"--profile", "--silent"} + program
                                     << QString() << QStringList {"report="};
    QTest::newRow("report none") << QStringList {"--profile", "--report=none"} + program
                                 << QString() << QStringList {"report="};
    QTest::newRow("report txt,html")
        << QStringList {"--profile", "--report=txt,html"} + program << QString()
        << QStringList {"report=txt,html"};
    // "none" is a valid value by itself, so the refusal here is about the combination.
    QTest::newRow("report none,txt")
        << QStringList {"--profile", "--report=none,txt"} + program
        << "--report=none can not be used in a list with other report types" << QStringList();
    // The trailing comma makes an empty second name, which is an error here, while the metric
    // lists further down drop empty names.
    QTest::newRow("report txt,")
        << QStringList {"--profile", "--report=txt,"} + program
        << "value '' for --report not recognised; 'summary', 'txt', 'csv', 'html', or 'none' "
           "expected"
        << QStringList();
    // Repeating the option does not add up the lists, even though txt and csv would be fine in one
    // list.
    QTest::newRow("report twice")
        << QStringList {"--profile", "--report=txt", "--report=csv"} + program
        << "--report expects a comma separated list of report types ('summary', 'txt', 'csv', "
           "'html' or 'none'), received 2"
        << QStringList();
    QTest::newRow("summary with silent")
        << QStringList {"--profile", "--silent", "--report=summary"} + program
        << "both --silent and --report are specified" << QStringList();
    QTest::newRow("report without profile")
        << QStringList {"--report=txt"} + program << "--report can only be used alongside --profile"
        << QStringList();
    // The view is compared by its number: 3 for main, 1 for pthread, and 0 when no valid view was
    // taken.
    QTest::newRow("view main") << QStringList {"--view=main"} << QString()
                               << QStringList {"view=3"};
    QTest::newRow("view pthread") << QStringList {"--view", "pthread"} << QString()
                                  << QStringList {"view=1"};
    // Names are matched by exact case, and a refused name leaves the view at 0.
    QTest::newRow("view Main")
        << QStringList {"--view=Main"}
        << "value 'Main' for --view not recognised; main, pthread or openmp expected"
        << QStringList {"view=0"};
    // Quotes that the shell did not remove are part of the value and make it unknown.
    QTest::newRow("view quoted")
        << QStringList {"--view=\"main\""}
        << "value '\"main\"' for --view not recognised; main, pthread or openmp expected"
        << QStringList {"view=0"};
    QTest::newRow("two views") << QStringList {"--view=main", "--view=openmp"}
                               << "--view expects 1 argument, received 2" << QStringList();
    // The option may come without a value, which means "auto"; "--mpi-matrix=" with nothing after
    // the equals sign is an error in a later row.
    QTest::newRow("bare matrix") << QStringList {"--mpi-matrix"} << QString()
                                 << QStringList {"matrix=auto"};
    QTest::newRow("matrix calls,time") << QStringList {"--mpi-matrix=calls,time"} << QString()
                                       << QStringList {"matrix=calls,time"};
    // The refused combination can still be read from the parser afterwards, so callers have to
    // look at the error and not only at the value.
    QTest::newRow("matrix auto,calls")
        << QStringList {"--mpi-matrix=auto,calls"}
        << "value 'auto' cannot be set with other values for --mpi-matrix"
        << QStringList {"matrix=auto,calls"};
    // Unlike the combination above, an unknown name leaves no matrix type behind.
    QTest::newRow("matrix Calls")
        << QStringList {"--mpi-matrix=Calls"}
        << "value 'Calls' for --mpi-matrix not recognised; auto or a comma separated list of "
           "calls, bytes or time expected"
        << QStringList {"matrix="};
    QTest::newRow("matrix empty")
        << QStringList {"--mpi-matrix="}
        << "--mpi-matrix is missing a required value" << QStringList {"matrix="};
    // Empty and repeated names collapse: "time,,time" is the same request as "time".
    QTest::newRow("matrix repeated names") << QStringList {"--mpi-matrix=time,,time"} << QString()
                                           << QStringList {"matrix=time"};
    QTest::newRow("matrix twice")
        << QStringList {"--mpi-matrix=calls", "--mpi-matrix=time"}
        << "--mpi-matrix specified 2 times, expected once" << QStringList {"matrix="};
    QTest::newRow("both matrix options")
        << QStringList {"--mpi-matrix", "--no-mpi-matrix"}
        << "both --mpi-matrix and --no-mpi-matrix are specified" << QStringList();
    // Exporting from an existing profile needs no window, hence interactive=0 without --profile.
    QTest::newRow("matrix export csv")
        << QStringList {"--export-mpi-matrix=m.csv", "a.lum"} << QString()
        << QStringList {"interactive=0"};
    QTest::newRow("matrix export bad")
        << QStringList {"--export-mpi-matrix=m.json", "a.lum"}
        << "value 'm.json' for --export-mpi-matrix is invalid, expected '.txt' or '.csv' "
           "filename"
        << QStringList();
    // The suffix check is case sensitive. A refused name is not kept, which leaves an empty name
    // and format number 0.
    QTest::newRow("functions x.CSV")
        << QStringList {"--profile", "--export-functions=x.CSV"} + program
        << "value 'x.CSV' for --export-functions is invalid, expected '.csv' or '.xml' filename"
        << QStringList {"functions=:0"};
    // The second part is the format derived from the suffix: 1 for .xml, 0 for .csv.
    QTest::newRow("functions xml with profile")
        << QStringList {"--profile", "--export-functions=f.xml"} + program << QString()
        << QStringList {"functions=f.xml:1"};
    // The file name itself is fine, so it is kept although the missing --profile is an error.
    QTest::newRow("functions without profile")
        << QStringList {"--export-functions=f.csv"} + program
        << "Argument --profile is required to use argument --export-functions"
        << QStringList {"functions=f.csv:0"};
    QTest::newRow("profile without target")
        << QStringList {"--profile"} << "--profile requested but no target specified"
        << QStringList();
    QTest::newRow("profile with log2lum")
        << QStringList {"--profile", "--log2lum=x.log"} + program
        << "both --profile and --log2lum are specified" << QStringList();
    QTest::newRow("start = stop = 10")
        << QStringList {"--start-after=10", "--stop-after=10"}
        << "value passed to --stop-after must be less than that passed to --start-after"
        << QStringList();
    QTest::newRow("start 0") << QStringList {"--start-after=0"}
                             << "--start-after given a number less than 1" << QStringList();
    // A stop time needs no start time to go with it.
    QTest::newRow("stop alone") << QStringList {"--stop-after=60"} << QString() << QStringList();
    // 4294967296 is 2^32, which would become 0 if cut to 32 bits and then draw the "less than 1"
    // message. Expecting the integer message shows that the overflow is noticed first.
    QTest::newRow("start past int")
        << QStringList {"--start-after=4294967296"}
        << "--start-after requires an integer value" << QStringList();
    QTest::newRow("json export") << QStringList {"--export=x.json", "a.lum"} << QString()
                                 << QStringList {"interactive=0", "export=x.json", "open=a.lum"};
    // With --export the positional argument must be a profile, so the program's name is tested for
    // the .lum suffix.
    QTest::newRow("json export of a program")
        << QStringList {"--export=x.json"} + program << "./a.out should be a .lum file"
        << QStringList();
    QTest::newRow("json export suffix")
        << QStringList {"--export=x.txt", "a.lum"}
        << "value 'x.txt' for --export is invalid, expected '.json' extension" << QStringList();
    QTest::newRow("json export without file")
        << QStringList {"--export=x.json"} << "no .lum file specified" << QStringList();
    // Only the first option counts, so /c is absent. The empty part between the two colons is
    // kept, which gives three entries: "/a", "" and "/b".
    QTest::newRow("build directories")
        << QStringList {"--build-directories=/a::/b", "--build-directories=/c"} << QString()
        << QStringList {"build=3:/a||/b"};
    // Here, unlike the build directories, the lists of repeated options are merged and empty names
    // are dropped.
    QTest::newRow("excluded remarks")
        << QStringList {"--exclude-compiler-remarks=Failed,,Success",
                        "--exclude-compiler-remarks=Information"}
        << QString() << QStringList {"excluded=Failed,Information,Success"};
    // The typed name is not the stored filter text: "tlb" becomes "tlb-walk".
    QTest::newRow("spe tlb") << QStringList {"--spe=tlb"} << QString()
                             << QStringList {"spe=tlb-walk"};
    QTest::newRow("spe TLB")
        << QStringList {"--spe=TLB"}
        << "value 'TLB' for --spe not recognised; cache, mispredict, tlb or sve-predicate expected"
        << QStringList {"spe="};
    QTest::newRow("log2lum with start")
        << QStringList {"--log2lum=x.log", "--start"} << "both --log2lum and --start are specified"
        << QStringList();
    QTest::newRow("log2lum with a program")
        << QStringList {"--log2lum=x.log"} + program
        << "both --log2lum and a target (./a.out) are specified" << QStringList();
    // A .pzr argument is opened as a file and not taken as a program to run, so the session stays
    // interactive.
    QTest::newRow("pzr opens") << QStringList {"--no-mpi", "run.pzr"} << QString()
                               << QStringList {"open=run.pzr", "interactive=1"};
    QTest::newRow("arguments after a profile")
        << QStringList {"run.lum", "x"}
        << "additional arguments ('x') provided after the file 'run.lum'; LUM options must be "
           "specified before this file"
        << QStringList();

    // The options shared with the summary-report tool.
    QTest::newRow("ranks kept to the job")
        << QStringList {"--select-ranks=5,6-10", "-n", "8"} << QString()
        << QStringList {"ranks=5-7"};
    // The row above cuts 5,6-10 to 5-7, since 8 processes have ranks 0 to 7. Without -n the same
    // text is refused and no ranks are kept.
    QTest::newRow("ranks without a count")
        << QStringList {"--select-ranks=5,6-10"}
        << "value '5,6-10' for --select-ranks is incorrect.\n" << QStringList {"ranks="};
    QTest::newRow("ranks with letters")
        << QStringList {"--select-ranks=a,b", "-n", "8"}
        << "value 'a,b' for --select-ranks is invalid.\nThe ranks should be separated by commas. "
           "Intervals are accepted. Example: 5,6-10"
        << QStringList {"ranks="};
    // The message wraps the value in quotes of its own, so the typed ones appear doubled.
    QTest::newRow("ranks quoted")
        << QStringList {"--select-ranks='1,2'", "-n", "8"}
        << "value ''1,2'' for --select-ranks is invalid.\nThe ranks should be separated by "
           "commas. Intervals are accepted. Example: 5,6-10"
        << QStringList {"ranks="};
    // 2147483648 is one more than the largest 32-bit int. As the only entry it leaves nothing to
    // select, which is an error.
    QTest::newRow("ranks past 2^31")
        << QStringList {"--select-ranks=2147483648", "-n", "8"}
        << "value '2147483648' for --select-ranks is incorrect.\n" << QStringList {"ranks="};
    // With a usable rank beside it the oversized number is dropped without an error, leaving rank
    // 1.
    QTest::newRow("ranks, one past 2^31")
        << QStringList {"--select-ranks=1,99999999999", "-n", "8"} << QString()
        << QStringList {"ranks=1"};
    QTest::newRow("ranks twice")
        << QStringList {"--select-ranks=1", "--select-ranks=2", "-n", "8"}
        << "--select-ranks specified 2 times, expected once" << QStringList {"ranks="};
    QTest::newRow("ranks empty")
        << QStringList {"--select-ranks=", "-n", "8"}
        << "--select-ranks is missing a required value" << QStringList {"ranks="};
    // Only "b" is in both lists, and the message names just the overlap.
    QTest::newRow("common metric")
        << QStringList {"--enable-metrics=a,b", "--disable-metrics=c,b"}
        << "Common metrics were specified after argument --enable-metrics and argument "
           "--disable-metrics: b"
        << QStringList();
    // The two arguments spell one file differently: the second goes up from the directory and back
    // in by its name. The row passes only if files are compared and not texts.
    QTest::newRow("baseline and input the same")
        << QStringList {"--baseline=@DIR@/a.lum", "@DIR@/../@NAME@/a.lum"}
        << "--baseline and input .lum files are the same" << QStringList();
    // The suffix is refused before the file is looked for, and the name stays readable despite the
    // error.
    QTest::newRow("baseline of another file")
        << QStringList {"--baseline=x.txt"} << "--baseline should specify a .lum file: x.txt"
        << QStringList {"baseline=x.txt"};
    // The placeholder also appears in the error and in the setting, so commandLine() fills it in
    // all three columns.
    QTest::newRow("baseline not found")
        << QStringList {"--baseline=@DIR@/none.lum"} << "--baseline file not found: @DIR@/none.lum"
        << QStringList {"baseline=@DIR@/none.lum"};
    QTest::newRow("baseline with profile")
        << QStringList {"--profile", "--baseline=@DIR@/a.lum"} + program
        << "both --profile and --baseline are specified" << QStringList();
    QTest::newRow("empty target host")
        << QStringList {"--target-host="} << "--target-host is missing a required value"
        << QStringList();
    QTest::newRow("empty CPU metrics text")
        << QStringList {"--perf-metrics="} << "--perf-metrics is missing a required value"
        << QStringList();
    QTest::newRow("target host on a profile")
        << QStringList {"--target-host=alpha", "a.lum"}
        << "Cannot specify target-host when opening a .lum file that has already been generated"
        << QStringList();
}

// Parses one row and checks the error before the settings, so a wrong error is reported as such
// and not as an odd setting.
void TestLUMArgParser::commandLine()
{
    QFETCH(QStringList, args);
    QFETCH(QString, error);
    QFETCH(QStringList, expected);

    // Takes the text by value, because replace() changes it in place. @NAME@ becomes the last part
    // of the temporary directory's path, which only exists at run time.
    const auto fill = [this](QString text) {
        return text.replace(QLatin1String("@DIR@"), mDir.path())
            .replace(QLatin1String("@NAME@"), QFileInfo(mDir.path()).fileName());
    };
    for (QString &arg : args)
        arg = fill(arg);
    error = fill(error);

    // The empty target host prints its help; only the recorded error counts here.
    CapturedStream quiet(stderr);
    // The first argument takes the place of the program name, so the row's own arguments start at
    // index 1.
    LUMArgParser parser(QStringList {QStringLiteral("strix")} + args, Platform::Other);
    parser.parseAll();
    // The text is dropped; the call is made to give standard error back before the checks.
    quiet.text();
    QCOMPARE(parser.errorMessage(), error);
    // Checks both directions: a recorded error must raise the flag, and a row without one must
    // leave it down.
    QCOMPARE(parser.hasError(), !error.isEmpty());
    const QStringList got = settings(parser);
    for (const QString &want : expected) {
        // Cuts at the first equals sign and puts it back, so "matrix=calls,time" looks for
        // "matrix=" and a key cannot match a longer one that starts alike.
        const QString key = want.section(QLatin1Char('='), 0, 0) + QLatin1Char('=');
        const auto found = std::find_if(got.cbegin(), got.cend(), [&key](const QString &setting) {
            return setting.startsWith(key);
        });
        // Catches a misspelt key in a row, which would otherwise dereference the end iterator
        // below.
        QVERIFY(found != got.cend());
        QCOMPARE(*found, fill(want));
    }
}

// These rows must parse without an error; metricLists() checks that before it compares the lists.
void TestLUMArgParser::metricLists_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("enabled");
    QTest::addColumn<QStringList>("disabled");

    QTest::newRow("none") << QStringList() << QStringList() << QStringList();
    // Both forms of the option add to one list, in the order typed.
    QTest::newRow("enable, repeated and split")
        << QStringList {"--enable-metrics=a,b", "--enable-metrics", "c"}
        << QStringList {"a", "b", "c"} << QStringList();
    QTest::newRow("only commas ask for nothing")
        << QStringList {"--enable-metrics=,,"} << QStringList() << QStringList();
    // Names are trimmed before the empty ones are dropped: " x, ,y," leaves "x" and "y".
    QTest::newRow("blanks and empty names dropped")
        << QStringList {"--disable-metrics= x, ,y,"} << QStringList() << QStringList {"x", "y"};
    // Both lists end in an empty name. If those were kept, the empty name would be common to both
    // and be refused like "b" in the earlier row.
    QTest::newRow("empty names are no common metric")
        << QStringList {"--enable-metrics=a,", "--disable-metrics=b,"} << QStringList {"a"}
        << QStringList {"b"};
}

void TestLUMArgParser::metricLists()
{
    QFETCH(QStringList, args);
    QFETCH(QStringList, enabled);
    QFETCH(QStringList, disabled);

    LUMArgParser parser(QStringList {QStringLiteral("strix")} + args, Platform::Other);
    parser.parseAll();
    // Passes the parser's own message on, as a bare failure would not say which argument was
    // refused.
    QVERIFY2(!parser.hasError(), qPrintable(parser.errorMessage()));
    QCOMPARE(parser.getEnabledMetrics(), enabled);
    QCOMPARE(parser.getDisabledMetrics(), disabled);
    // The shared parser lists metrics with the same lists.
    QCOMPARE(parser.getLUMandYardstickEnabledMetrics(), enabled);
    QCOMPARE(parser.getLUMandYardstickDisabledMetrics(), disabled);
}

// Checks that a parser held by its base pointer can be turned back into its class and into its
// LUMAndYardstickCommonArgs part at run time.
void TestLUMArgParser::metaObjectCasts()
{
    LUMArgParser parser({QStringLiteral("strix"), QStringLiteral("--select-ranks=0-1"),
                         QStringLiteral("-n"), QStringLiteral("4")},
                        Platform::Other);
    parser.parseAll();
    ArgParser *shared = &parser;
    QCOMPARE(qobject_cast<LUMArgParser *>(shared), &parser);
    // qt_metacast() returns a void pointer, so this static_cast adjusts nothing: the address must
    // already be that of the requested base.
    auto *common = static_cast<LUMAndYardstickCommonArgs *>(shared->qt_metacast("LUMAndYardstickCommonArgs"));
    // The cast on the right is worked out by the compiler and gives the correct address to compare
    // with.
    QCOMPARE(common, static_cast<LUMAndYardstickCommonArgs *>(&parser));
    // Reading through the pointer shows that it is usable: "0-1" of 4 processes is two ranks.
    QCOMPARE(common->getSelectRanks().storedSize(), qint64(2));
    QCOMPARE(QString::fromLatin1(parser.metaObject()->className()), QStringLiteral("LUMArgParser"));
}

// Rows give the number of probe files installed, the arguments and the environment value, then the
// expected flags, CPU id and output. An empty output text means that nothing may be printed there.
void TestLUMArgParser::targetHosts_data()
{
    QTest::addColumn<int>("probes");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("variable"); // KIV_TARGET_HOST; null for unset
    QTest::addColumn<bool>("help");
    QTest::addColumn<bool>("failure");
    QTest::addColumn<QString>("cpuId");
    QTest::addColumn<QString>("out"); // contained in standard output
    QTest::addColumn<QString>("err"); // contained in standard error

    QTest::newRow("nothing asked") << 2 << QStringList() << QByteArray() << false << false
                                   << QString() << QString() << QString();
    QTest::newRow("help") << 2 << QStringList {"--target-host=help"} << QByteArray() << true
                          << false << QString() << "Known targets are:\n\n    GenuineIntel-6-55"
                          << QString();
    QTest::newRow("avail") << 2 << QStringList {"--target-host=avail"} << QByteArray() << true
                           << false << QString() << "e.g. node-beta.cluster" << QString();
    // An empty installation is not a failure: the list says so on standard output and the failure
    // flag stays down.
    QTest::newRow("list without probes")
        << 0 << QStringList {"--target-host=list"} << QByteArray() << true << false << QString()
        << "No host type probe files have been detected.\n\n" << QString();
    QTest::newRow("list option") << 1 << QStringList {"--list-target-hosts"} << QByteArray()
                                 << true << false << QString() << "GenuineIntel-6-55" << QString();
    // The environment variable accepts the same "help" word as the option.
    QTest::newRow("variable help") << 2 << QStringList() << QByteArray("help") << true << false
                                   << QString() << "Use --target-host to specify" << QString();
    QTest::newRow("avail, verbose")
        << 2 << QStringList {"--target-host=avail", "--verbose"} << QByteArray() << true << false
        << QString()
        << "GenuineIntel-6-55         (not supported)      e.g. node-alpha.cluster \t(" << QString();
    // "beta" is only part of node-beta.cluster, yet selects that probe and yields its CPU id.
    QTest::newRow("part of a host name")
        << 2 << QStringList {"--target-host=beta"} << QByteArray() << false << false
        << "AuthenticAMD-23-49" << QString() << QString();
    QTest::newRow("cpu id") << 2 << QStringList {"--target-host=GenuineIntel-6-55"}
                            << QByteArray() << false << false << "GenuineIntel-6-55" << QString()
                            << QString();
    // An unmatched host raises both the help and failure flags, and its text goes to standard
    // error and not into the parser's error message.
    QTest::newRow("unmatched option")
        << 2 << QStringList {"--target-host=gamma"} << QByteArray() << true << true << QString()
        << QString() << "Target host 'gamma' is not recognised.\nUse --target-host";
    QTest::newRow("unmatched variable")
        << 2 << QStringList() << QByteArray("gamma") << true << true << QString() << QString()
        << "Target host 'gamma' (from KIV_TARGET_HOST environment variable) is not recognised.";
    // The variable holds a name that fails by itself in the row above, so success shows that the
    // option takes precedence.
    QTest::newRow("option over variable")
        << 2 << QStringList {"--target-host=alpha"} << QByteArray("gamma") << false << false
        << "GenuineIntel-6-55" << QString() << QString();
    // With one probe installed its host is the target without being named. The failure comes
    // later, when the metrics are looked up for that CPU id.
    QTest::newRow("metrics for the one installed host")
        << 1 << QStringList {"--perf-metrics=CYCLES"} << QByteArray() << true << true
        << "GenuineIntel-6-55" << QString()
        << "The CPU id 'GenuineIntel-6-55' of the target host is not recognised.";
    // The same request with two probes has no single candidate, so no CPU id is set and the user
    // is told to name a target.
    QTest::newRow("metrics need a target")
        << 2 << QStringList {"--perf-metrics=CYCLES"} << QByteArray() << true << true
        << QString() << QString() << "Use --target-host";
}

void TestLUMArgParser::targetHosts()
{
    QFETCH(int, probes);
    QFETCH(QStringList, args);
    QFETCH(QByteArray, variable);
    QFETCH(bool, help);
    QFETCH(bool, failure);
    QFETCH(QString, cpuId);
    QFETCH(QString, out);
    QFETCH(QString, err);

    // Declared before the portal, which is built from its paths, and so destroyed after it.
    ZorvaneGlobalsFixture fixture;
    QVERIFY(fixture.isValid());
    InstalledPortal portal(fixture.installPath(), fixture.localConfigDir(), fixture.scratchPath());
    const QString hosts = fixture.installPath() + QLatin1String("/lum/metrics/pmu-events/known-hosts");
    QVERIFY(QDir().mkpath(hosts));
    // The probes column indexes this list, so a row can ask for at most two files.
    const QList<QByteArray> contents {kProbeA, kProbeB};
    for (int i = 0; i < probes; ++i) {
        // The file object ends with each turn of the loop, which closes it, so the contents are on
        // disk before the parser looks.
        QFile file(hosts + QStringLiteral("/p%1.json").arg(i));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(contents.at(i)), qint64(contents.at(i).size()));
    }
    // The row's value goes to this variable and the three others get a null value, so that
    // settings on the machine running the test cannot choose a host.
    EnvSetting kiv("KIV_TARGET_HOST", variable);
    EnvSetting lum("LUM_TARGET_HOST", QByteArray());
    EnvSetting zorvane("ZORVANE_TARGET_HOST", QByteArray());
    EnvSetting strix("STRIX_TARGET_HOST", QByteArray());

    // Both captures start before the parser is built, so output from its constructor would be seen
    // too.
    CapturedStream output(stdout);
    CapturedStream error(stderr);
    LUMArgParser parser(QStringList {QStringLiteral("strix")} + args, Platform::Other);
    parser.parseAll();
    // Both streams are read, and thereby restored, before the first check, so that a failure
    // report reaches the real output.
    const QString errorText = error.text();
    // Qt Test writes the messages of the code under test to standard output too.
    QStringList printed = output.text().split(QLatin1Char('\n'));
    printed.erase(std::remove_if(printed.begin(), printed.end(),
                                 [](const QString &line) {
                                     return line.startsWith(QLatin1String("QWARN"))
                                         || line.startsWith(QLatin1String("QDEBUG"));
                                 }),
                  printed.end());
    const QString outputText = printed.join(QLatin1Char('\n'));
    // Holds for the failing rows as well: target host problems are reported through the two flags
    // below, not as a parse error.
    QVERIFY2(!parser.hasError(), qPrintable(parser.errorMessage()));
    QCOMPARE(parser.isArgumentSpecificHelp(), help);
    QCOMPARE(parser.hasPerfMetricsFailure(), failure);
    QCOMPARE(parser.getTargetHostCpuId(), cpuId);
    QVERIFY2(outputText.contains(out), qPrintable(outputText));
    QVERIFY2(errorText.contains(err), qPrintable(errorText));
    // contains() accepts an empty text for any output, so silence needs a check of its own.
    // Standard output is trimmed because removing message lines can leave line breaks behind.
    if (out.isEmpty())
        QCOMPARE(outputText.trimmed(), QString());
    if (err.isEmpty())
        QCOMPARE(errorText, QString());
}

// A CPU metrics file named by a directory cannot be read as a file; one that
// names nothing is read as the expression itself.
void TestLUMArgParser::cpuMetricFileErrors()
{
    // A fresh installation without probe files, so the outcome does not depend on the hosts known
    // to this machine.
    ZorvaneGlobalsFixture fixture;
    QVERIFY(fixture.isValid());
    InstalledPortal portal(fixture.installPath(), fixture.localConfigDir(), fixture.scratchPath());
    QFile unreadable(fixture.scratchPath() + QLatin1String("/metrics.txt"));
    QVERIFY(unreadable.open(QIODevice::WriteOnly));
    unreadable.write("CYCLES\n");
    // Closed before the permissions change, so the next open has to pass the new ones.
    unreadable.close();
    // Leaves the owner write permission only, which makes reading fail for an ordinary user while
    // the file still exists.
    QVERIFY(unreadable.setPermissions(QFileDevice::WriteOwner));
    // Root is not bound by permission bits, so this asks for the actual access and the second case
    // is left out where the file can still be read.
    const bool rootReadsAnything = QFileInfo(unreadable.fileName()).isReadable();

    {
        // The block ends this capture before the second one begins.
        CapturedStream quiet(stderr);
        LUMArgParser parser({QStringLiteral("strix"),
                             QStringLiteral("--perf-metrics=") + fixture.scratchPath()},
                            Platform::Other);
        parser.parseAll();
        // Not a regular file: read as an expression, which the selector
        // refuses; the run ends as failed.
        QVERIFY2(!parser.hasError(), qPrintable(parser.errorMessage()));
        QVERIFY(parser.isArgumentSpecificHelp());
        QVERIFY(parser.hasPerfMetricsFailure());
    }
    if (!rootReadsAnything) {
        CapturedStream quiet(stderr);
        LUMArgParser parser({QStringLiteral("strix"),
                             QStringLiteral("--perf-metrics=") + unreadable.fileName()},
                            Platform::Other);
        parser.parseAll();
        // Not readable: taken as an expression, which the selector refuses.
        QVERIFY(!parser.hasError());
        QVERIFY(parser.hasPerfMetricsFailure());
    }
}

void TestLUMArgParser::withoutRankCheck()
{
    // An empty checker replaces the one set by initTestCase(); it is static, so the change reaches
    // every parser.
    LUMAndYardstickCommonArgs::setRankListChecker({});
    LUMArgParser parser({QStringLiteral("strix"), QStringLiteral("--select-ranks=1"),
                         QStringLiteral("-n"), QStringLiteral("4")},
                        Platform::Other);
    parser.parseAll();
    // Restored before the checks, since a failed QVERIFY returns at once and would leave later
    // tests without a checker.
    LUMAndYardstickCommonArgs::setRankListChecker(&ProcessSetValidator::readRankList);
    // Rank 1 of 4 processes is a valid choice, so the refusal can only come from the missing
    // checker.
    QVERIFY(parser.errorMessage().startsWith(QLatin1String("value '1' for --select-ranks is invalid.")));
    QVERIFY(parser.getSelectRanks().isEmpty());
}

// Supplies a main() with a QCoreApplication, so no display is needed. The .moc include after it is
// required because a Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestLUMArgParser)
#include "tst_lumargparser.moc"
