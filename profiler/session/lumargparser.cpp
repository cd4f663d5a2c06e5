/*
 * Turns the profiler's command line into typed settings and refuses options that cannot be used
 * together. The constructor declares the options, parseOnly() has the base class read the raw
 * values and then converts them option by option, and findContradictions() compares the results
 * with each other. Nothing is thrown for bad input: a step records an error on the parser and
 * returns, and findContradictions() looks at that error before anything else. The typed getters
 * are therefore meaningful after parseOnly() has run, and the settings should be used only once
 * findContradictions() has found nothing.
 */
#include "profiler/session/lumargparser.h"

#include "common/utils/syscalls.h"
#include "common/utils/version.h"
#include "profiler/session/lumviewmode.h"

// These names are static objects, so a LUMArgParser must not be built while the statics of another
// source are being initialised: the order between sources is unspecified, and a name could still
// be empty when it is declared. They are kept without hyphens; messages pass them through
// hyphenate().
const QString LUMArgParser::kProfile = QStringLiteral("profile");
const QString LUMArgParser::kLog2lum = QStringLiteral("log2lum");
const QString LUMArgParser::kStartAfter = QStringLiteral("start-after");
const QString LUMArgParser::kStopAfter = QStringLiteral("stop-after");
const QString LUMArgParser::kView = QStringLiteral("view");
const QString LUMArgParser::kExportFunctions = QStringLiteral("export-functions");
const QString LUMArgParser::kCudaKernelAnalysis = QStringLiteral("cuda-kernel-analysis");
const QString LUMArgParser::kCudaTransferAnalysis = QStringLiteral("cuda-transfer-analysis");
const QString LUMArgParser::kCaptureEnvironmentVariables
    = QStringLiteral("capture-environment-variables");
const QString LUMArgParser::kSpe = QStringLiteral("spe");
const QString LUMArgParser::kExport = QStringLiteral("export");
const QString LUMArgParser::kReport = QStringLiteral("report");
const QString LUMArgParser::kBuildDirectories = QStringLiteral("build-directories");
const QString LUMArgParser::kEmbedCompilerRemarks = QStringLiteral("embed-compiler-remarks");
const QString LUMArgParser::kExcludeCompilerRemarks = QStringLiteral("exclude-compiler-remarks");
const QString LUMArgParser::kMpiMatrix = QStringLiteral("mpi-matrix");
const QString LUMArgParser::kNoMpiMatrix = QStringLiteral("no-mpi-matrix");
const QString LUMArgParser::kExportMpiMatrix = QStringLiteral("export-mpi-matrix");
const QString LUMArgParser::kProfileExtension = QStringLiteral("lum");

namespace {

const QLatin1String kCommWorldOnly("Only data from MPI_COMM_WORLD is collected.");

} // namespace

// The order of the two bases matters. LUMAndYardstickCommonArgs declares its options on the parser
// from its own constructor, so the ArgParser part of this object must already exist, which holds
// because InteractiveToolArgParser is the first base in the class declaration.
LUMArgParser::LUMArgParser(const QStringList &args, Platform::Enum platform, QObject *parent)
    : InteractiveToolArgParser(args, platform, parent)
    , LUMAndYardstickCommonArgs(this)
{
    setHelpPrologue(
        tr("\nVersion Information: %1\nThe build date is %2\nLUM provides an elegant graphical "
           "user interface for starting and profiling MPI programs.\n\nUsage: lum [OPTION...] "
           "[PROGRAM [PROGRAM_ARGS]]\n       lum [OPTION...] (%3) [MPI_ARGS] PROGRAM "
           "[PROGRAM_ARGS]\nStart LUM and use it to select and start an MPI program for "
           "profiling.\n\n       lum [OPTION...] [LUM_FILE]\nView a profile data file in LUM.\n\n")
            .arg(sc_version(), QString::fromLatin1(Version::COMPILATION_DATETIME),
                 exampleMpirunCommands.join(QLatin1Char('|')) + QLatin1String("|...")));
    canAutoLoad(kProfileExtension);
    canAutoLoad(QStringLiteral("pzr"));

    arg(UserFacing, kProfile,
        DocString(tr("run through program without user interaction and write profiler data to a "
                     "file (implies %1, unless used with %2). Use the -o option if specifying a "
                     "custom-named output file")
                      .arg(hyphenate(kNoQueue), hyphenate(kQueue))),
        StoreTrue);
    arg(UserFacing, kOutput, QStringList {QStringLiteral("o")}, DocParams(tr("FILE")),
        DocString(tr("write profiler data to FILE rather than autogenerate the filename (.lum "
                     "extension will be added if not present)")),
        StoreValue);
    arg(NotUserFacing, kLog2lum, DocParams(tr("FILE")),
        DocString(tr("Convert a LUM / Yardstick log file into a .lum file. Developer Only")),
        StoreValue);
    // IntegerArgument settles the type of the value; its range is checked later, in
    // findContradictions(), where the smallest value allowed for either sampling time is 1.
    arg(UserFacing, kStartAfter, DocParams(tr("TIME")),
        DocString(tr("start sampling TIME seconds after program start")), StoreValue,
        IntegerArgument);
    arg(UserFacing, kStopAfter, DocParams(tr("TIME")),
        DocString(tr("stop sampling TIME seconds after program start")), StoreValue,
        IntegerArgument);
    arg(UserFacing, kView, DocParams(tr("(main|pthread|openmp)")),
        DocString(tr("Select the initial view mode")), StoreValue);
    arg(UserFacing, kExportFunctions, DocParams(tr("FILE")),
        DocString(tr("Export all the available columns in the functions view to a CSV file.\n"
                     "(Main Thread Only view mode)\nTo be used in conjunction with %1 argument")
                      .arg(hyphenate(kProfile))),
        StoreValue);
    arg(UserFacing, kCudaKernelAnalysis,
        DocString(tr("Analysis of the CUDA kernel source code lines. Not supported in CUDA 13 or "
                     "newer.")),
        StoreTrue);
    arg(UserFacing, kCudaTransferAnalysis, DocString(tr("Analysis of CUDA memory transfers")),
        StoreTrue);
    arg(UserFacing, kCaptureEnvironmentVariables,
        DocString(tr("Capture Program Environment Variables")), StoreTrue);
    // The choices shown in this help are spelled out again in parseSpe(). A new filter has to be
    // added in both places, or the help and the accepted values drift apart.
    arg(NotUserFacing, kSpe, DocParams(tr("(cache|mispredict|tlb|sve-predicate)")),
        DocString(tr("enable Statistical Profiling Extension (AArch64 only)\nmay filter for "
                     "cache events (L1D refills & LLC misses),\nbranch mispredicts or TLB walks")),
        StoreValue);
    arg(NotUserFacing, kExport, DocParams(tr("FILE.json")),
        DocString(tr("Exports a specified .lum file as JSON")), StoreValue);
    arg(NotUserFacing, kReport, DocParams(tr("(summary|txt|csv|html|none)")),
        DocString(tr("Print out a summary report on the command line,\nand/or generate a "
                     "Yardstick file alongside\nthe output .lum file. For use with %1.")
                      .arg(hyphenate(kProfile))),
        StoreValue);
    arg(UserFacing, kBuildDirectories, DocParams(tr("PATH1[:PATH2]")),
        DocString(tr("Colon delimited list of build directories.")), StoreValue);
    arg(UserFacing, kEmbedCompilerRemarks,
        DocString(tr("Embed compiler remarks into the generated LUM file")), StoreTrue);
    arg(UserFacing, kExcludeCompilerRemarks, DocParams(tr("TYPE1[,TYPE2,...]")),
        DocString(tr("Comma delimited list of remark types or optimization passes to exclude "
                     "from embedding into the LUM file. Types include Failed, Success, or "
                     "Information. Optimization passes are compiler-specific.")),
        StoreValue);
    // The value is optional here, unlike for the other options with a parameter.
    // parseMpiCommMatrix() reads the text "true" as auto, which is also the default that this help
    // promises.
    arg(UserFacing, kMpiMatrix, DocParams(tr("(auto|calls|bytes|time)")),
        DocString(tr("Enable MPI Comm Matrix. Default value is \"auto\".\nMay also switch to "
                     "displaying matrix for number of calls, bytes transferred or duration in "
                     "call. Multiple matrices can be selected through a Comma delimited list\n"
                     "For example: %1=calls,bytes,time \nSpecifying a value other than \"auto\" "
                     "when profiling a large number of ranks performing non-sparse communication "
                     "may increase .lum file size and/or increase system resource usage.\n%2")
                      .arg(hyphenate(kMpiMatrix), kCommWorldOnly)),
        StoreOptionalValue);
    arg(UserFacing, kNoMpiMatrix, DocString(tr("Disable MPI Comm Matrix")), StoreTrue);
    arg(UserFacing, kExportMpiMatrix, DocParams(tr("(FILE.txt|FILE.csv)")),
        DocString(tr("Export MPI Comm Matrix data to FILE.txt or FILE.csv format.\n%1")
                      .arg(kCommWorldOnly)),
        StoreValue);
}

bool LUMArgParser::isArgumentSpecificHelp() const
{
    // The flag is set while parseMetrics() runs, so the answer is meaningful only after
    // parseOnly().
    return hasPerfMetricsHelpRequest();
}

bool LUMArgParser::isInteractive() const
{
    // These options do their work and end without a window. --export-functions needs no test of
    // its own, because findContradictions() refuses it without --profile. LUMWorkflow asks the
    // same question to decide whether to show results or to quit with an exit code.
    return !boolArg(kProfile) && !hasArg(kExport) && !hasArg(kExportMpiMatrix);
}

void LUMArgParser::parseOnly()
{
    // The base class has to go first: the steps below read the raw values it collected through
    // hasArg(), stringArg() and listArg(). The steps carry on after an error, so one bad option
    // does not keep the later members from being set.
    InteractiveToolArgParser::parseOnly();
    parseExportFunctionsFilename();
    parseExport();
    parseView();
    parseSelectRanks();
    parseMetrics();
    parseSpe();
    parseReport();
    parseBuildDirectories();
    parseExcludedCompilerRemarks();
    parseBaseline();
    parseMpiCommMatrix();
    parseMpiCommMatrixExport();
}

// Doubles as a check and an error report, so callers simply return when it is true. Zero or one
// occurrence passes; for two uses of --spe it records "specified 2 times, expected once" and the
// caller's member keeps its reset value.
bool LUMArgParser::givenMoreThanOnce(const QString &name)
{
    const int count = listArg(name).size();
    if (count <= 1)
        return false;
    setError(tr("%1 specified %2 times, expected once").arg(hyphenate(name)).arg(count));
    return true;
}

void LUMArgParser::parseExportFunctionsFilename()
{
    // Reset before the early return, so that an absent, repeated or badly named file leaves the
    // name null. findContradictions() relies on that null to tell that no functions export was
    // asked for.
    mFunctionsExportFile = QString();
    mFunctionsExportFormat = FunctionsExportCsv;
    if (!hasArg(kExportFunctions) || givenMoreThanOnce(kExportFunctions))
        return;
    const QString value = stringArg(kExportFunctions);
    // The ending alone picks the format, and the comparison is case-sensitive: "calls.xml" gives
    // FunctionsExportXml, while "calls.XML" is refused.
    if (value.endsWith(QLatin1String(".csv"))) {
        mFunctionsExportFile = value;
        mFunctionsExportFormat = FunctionsExportCsv;
    } else if (value.endsWith(QLatin1String(".xml"))) {
        mFunctionsExportFile = value;
        mFunctionsExportFormat = FunctionsExportXml;
    } else {
        // Both texts go into one arg() call, which substitutes them in a single pass. With chained
        // calls, a file name that contains "%2" would itself be filled in with the option name.
        setError(tr("value '%1' for %2 is invalid, expected '.csv' or '.xml' filename")
                     .arg(value, hyphenate(kExportFunctions)));
    }
}

void LUMArgParser::parseExport()
{
    // Only the name is checked here and nothing is stored; getExportFilename() reads the raw value
    // again when asked.
    if (!hasArg(kExport) || givenMoreThanOnce(kExport))
        return;
    const QString value = stringArg(kExport);
    if (!value.endsWith(QLatin1String(".json")))
        setError(tr("value '%1' for %2 is invalid, expected '.json' extension")
                     .arg(value, hyphenate(kExport)));
}

void LUMArgParser::parseView()
{
    // An absent option leaves mView at 0, which is LUMViewMode::Unset, so callers can tell "not
    // chosen" from a choice of main.
    if (!hasArg(kView))
        return;
    const QStringList values = listArg(kView);
    if (values.size() > 1) {
        setError(tr("%1 expects 1 argument, received %2").arg(hyphenate(kView)).arg(values.size()));
        return;
    }
    // value(0) yields an empty string for an empty list instead of failing, and that string then
    // falls through to the "not recognised" error.
    const QString value = values.value(0);
    if (value == QLatin1String("main"))
        mView = LUMViewMode::MainThreadOnly;
    else if (value == QLatin1String("pthread"))
        mView = LUMViewMode::Threads;
    else if (value == QLatin1String("openmp"))
        mView = LUMViewMode::OpenMP;
    else
        setError(tr("value '%1' for %2 not recognised; main, pthread or openmp expected")
                     .arg(value, hyphenate(kView)));
}

void LUMArgParser::parseSpe()
{
    mSpeFilter = QLatin1String("");
    if (!hasArg(kSpe) || givenMoreThanOnce(kSpe))
        return;
    // Translates the user's word into the filter name handed on by speFilter(): "tlb" becomes
    // "tlb-walk" and "sve-predicate" becomes "sve-partial". An unknown word leaves the filter
    // empty and records an error.
    const QString value = stringArg(kSpe);
    if (value == tr("cache"))
        mSpeFilter = QStringLiteral("l1d-refill");
    else if (value == tr("mispredict"))
        mSpeFilter = QStringLiteral("mispredict");
    else if (value == tr("tlb"))
        mSpeFilter = QStringLiteral("tlb-walk");
    else if (value == tr("sve-predicate"))
        mSpeFilter = QStringLiteral("sve-partial");
    else
        setError(tr("value '%1' for %2 not recognised; cache, mispredict, tlb or sve-predicate "
                    "expected")
                     .arg(value, hyphenate(kSpe)));
}

void LUMArgParser::parseReport()
{
    mYardstickTypes.clear();
    // Without --report, a --profile run still gets the command-line summary unless it is silent.
    // Because the silent case is left out here, findContradictions() sees a clash between silent
    // and summary only when the user asked for the summary explicitly.
    if (!hasArg(kReport)) {
        if (boolArg(kProfile) && !boolArg(kSilent))
            mYardstickTypes.insert(YardstickCommandLineSummary);
        return;
    }
    const QStringList values = listArg(kReport);
    // Several report types belong in one comma-separated value, so repeating the option is an
    // error rather than a way to add types.
    if (values.size() > 1) {
        setError(tr("%1 expects a comma separated list of report types ('summary', 'txt', "
                    "'csv', 'html' or 'none'), received %2")
                     .arg(hyphenate(kReport))
                     .arg(values.size()));
        return;
    }
    // Empty parts are kept by this split, so "txt,,csv" yields an empty middle item, which is
    // refused below as not recognised.
    const QStringList items = values.value(0).split(QLatin1Char(','));
    // "none" is accepted only on its own. It leaves the set empty, which also switches off the
    // summary that --profile would otherwise add.
    if (items == QStringList {QStringLiteral("none")})
        return;
    // The loop does not stop at a bad item. For "html,none" the HTML type is already in the set
    // when the error is recorded, so the set must not be used while the parser has an error.
    for (const QString &item : items) {
        if (item == QLatin1String("summary"))
            mYardstickTypes.insert(YardstickCommandLineSummary);
        else if (item == QLatin1String("txt"))
            mYardstickTypes.insert(YardstickText);
        else if (item == QLatin1String("csv"))
            mYardstickTypes.insert(YardstickCsv);
        else if (item == QLatin1String("html"))
            mYardstickTypes.insert(YardstickHtml);
        else if (item == QLatin1String("none"))
            setError(tr("%1=none can not be used in a list with other report types")
                         .arg(hyphenate(kReport)));
        else
            setError(tr("value '%1' for %2 not recognised; 'summary', 'txt', 'csv', 'html', or "
                        "'none' expected")
                         .arg(item, hyphenate(kReport)));
    }
}

void LUMArgParser::parseBuildDirectories()
{
    // "/a:/b" gives two entries in the order typed. Empty parts are kept, so "/a::/b" gives three,
    // the middle one empty.
    if (hasArg(kBuildDirectories))
        mBuildDirectories = stringArg(kBuildDirectories).split(QLatin1Char(':'));
}

void LUMArgParser::parseExcludedCompilerRemarks()
{
    if (!hasArg(kExcludeCompilerRemarks))
        return;
    // Repeating the option adds to the list: the values are joined first and then split as one
    // text. "Failed,,inline" followed by "Failed" becomes "Failed,,inline,Failed" and ends as the
    // set of Failed and inline. The names are not checked here, since pass names depend on the
    // compiler.
    const QStringList names = listArg(kExcludeCompilerRemarks)
                                  .join(QLatin1Char(','))
                                  .split(QLatin1Char(','), Qt::SkipEmptyParts);
    mExcludedCompilerRemarks = QSet<QString>(names.cbegin(), names.cend());
}

void LUMArgParser::parseMpiCommMatrix()
{
    mMpiCommMatrixType = MpiCommMatrixType();
    if (!hasArg(kMpiMatrix) || givenMoreThanOnce(kMpiMatrix))
        return;
    const QString value = stringArg(kMpiMatrix);
    mMpiCommMatrixType = value == tr("true") ? MpiCommMatrixType(MpiCommMatrixType::Auto)
                                             : MpiCommMatrixType::fromString(value);
    // An empty type is how a text that fromString() could not use shows up. The second test
    // catches a mixture: "auto,calls" has Auto enabled but is not equal to Auto alone.
    if (mMpiCommMatrixType.isEmpty())
        setError(tr("value '%1' for %2 not recognised; auto or a comma separated list of calls, "
                    "bytes or time expected")
                     .arg(value, hyphenate(kMpiMatrix)));
    else if (mMpiCommMatrixType.isEnabled(MpiCommMatrixType::Auto)
             && mMpiCommMatrixType != MpiCommMatrixType(MpiCommMatrixType::Auto))
        setError(tr("value 'auto' cannot be set with other values for %1")
                     .arg(hyphenate(kMpiMatrix)));
}

void LUMArgParser::parseMpiCommMatrixExport()
{
    // Type and file name are reset together and set together, so a type other than
    // MpiCommMatrixDataExportNone comes with a file name.
    mMatrixExportType = MpiCommMatrixDataExportNone;
    mMatrixExportFile = QString();
    if (!hasArg(kExportMpiMatrix) || givenMoreThanOnce(kExportMpiMatrix))
        return;
    const QString value = stringArg(kExportMpiMatrix);
    if (value.endsWith(QLatin1String(".csv"))) {
        mMatrixExportType = MpiCommMatrixDataExportCsv;
        mMatrixExportFile = value;
    } else if (value.endsWith(QLatin1String(".txt"))) {
        mMatrixExportType = MpiCommMatrixDataExportText;
        mMatrixExportFile = value;
    } else {
        setError(tr("value '%1' for %2 is invalid, expected '.txt' or '.csv' filename")
                     .arg(value, hyphenate(kExportMpiMatrix)));
    }
}

bool LUMArgParser::findContradictions()
{
    // A value that failed to parse may have left its member at a default, so comparing settings
    // would produce misleading follow-up errors. The first recorded problem ends the check.
    if (hasError())
        return true;
    // Both bases have a findContradictions(), so the calls must name the class; an unqualified
    // call would come back to this override and recurse. hasError() is asked again in case the
    // base recorded an error without returning true.
    if (InteractiveToolArgParser::findContradictions() || hasError())
        return true;
    if (LUMAndYardstickCommonArgs::findContradictions())
        return true;

    const bool profile = boolArg(kProfile);
    if (profile) {
        if (isReverseConnect()) {
            notCompatibleWithReverseConnect(kProfile);
            return true;
        }
        if (!isBriskLaunchMode() && getTarget().isEmpty()) {
            noTarget(kProfile);
            return true;
        }
        // These flags each ask for a different kind of run, so the first one found together with
        // --profile is reported.
        for (const QString &other : {kAutoconfig, kCleanconfig, kListMetrics, kListMpis}) {
            if (boolArg(other)) {
                bothSpecified(kProfile, other);
                return true;
            }
        }
        if (!getLog2lum().isEmpty()) {
            bothSpecified(kProfile, kLog2lum);
            return true;
        }
    } else if (!mFunctionsExportFile.isNull()) {
        // The file name is non-null only after parseExportFunctionsFilename() accepted it, so this
        // is a well-formed export request that lacks the run it depends on.
        setError(tr("Argument %1 is required to use argument %2")
                     .arg(hyphenate(kProfile), hyphenate(kExportFunctions)));
        return true;
    }

    if (!getLog2lum().isEmpty()) {
        if (!getTarget().isEmpty())
            setError(tr("both %1 and a target (%2) are specified")
                         .arg(getUsedName(kLog2lum), getTarget()));
        else if (boolArg(kStart))
            bothSpecified(kLog2lum, kStart);
    }

    // The upper bound is the largest value of a 32-bit int, the type in which the two getters
    // below return the seconds.
    if (checkIntArg(kStartAfter, 1, 2147483647) || checkIntArg(kStopAfter, 1, 2147483647))
        return true;
    const int start = getDelayStartSamplingSeconds();
    const int stop = getStopSamplingSeconds();
    if (stop >= 1 && stop <= start) {
        setError(tr("value passed to %1 must be less than that passed to %2")
                     .arg(getUsedName(kStopAfter), getUsedName(kStartAfter)));
        return true;
    }

    if (hasArg(kExport)) {
        if (getTarget().isEmpty()) {
            setError(tr("no .lum file specified"));
            return true;
        }
        // Stricter than opening a file: the constructor also registers "pzr" as loadable, but
        // "run.pzr" is refused here while "run.lum" passes.
        if (!getTarget().endsWith(QLatin1String(".lum"))) {
            setError(tr("%1 should be a .lum file").arg(getTarget()));
            return true;
        }
    }

    if (!getBaselineLumFile().isEmpty()) {
        // A baseline is for comparing profiles on view. The order of the list decides the message:
        // with both --profile and --export-functions given, --profile is the one named.
        for (const QString &other : {kProfile, kExport, kExportFunctions}) {
            if (hasArg(other)) {
                bothSpecified(other, kBaseline);
                return true;
            }
        }
    }
    if (hasArg(kMpiMatrix) && boolArg(kNoMpiMatrix)) {
        bothSpecified(kMpiMatrix, kNoMpiMatrix);
        return true;
    }
    if (boolArg(kSilent) && mYardstickTypes.contains(YardstickCommandLineSummary)) {
        bothSpecified(kSilent, kReport);
        return true;
    }
    // Tests the option's raw text rather than mYardstickTypes, so "--report=none" in a run with a
    // window is refused too, although it selects no report.
    if (!stringArg(kReport).isEmpty() && isInteractive()) {
        setError(tr("%1 can only be used alongside %2")
                     .arg(hyphenate(kReport), hyphenate(kProfile)));
        return true;
    }
    return false;
}

bool LUMArgParser::isExport() const
{
    return hasArg(kExport);
}

QString LUMArgParser::getLog2lum() const
{
    return stringArg(kLog2lum);
}

QPair<QString, LUMArgParser::FunctionsExportFormat> LUMArgParser::getFunctionsExport() const
{
    return qMakePair(mFunctionsExportFile, mFunctionsExportFormat);
}

int LUMArgParser::getDelayStartSamplingSeconds() const
{
    return intArg(kStartAfter);
}

int LUMArgParser::getStopSamplingSeconds() const
{
    return intArg(kStopAfter);
}

bool LUMArgParser::isEnableGPUPcSampling() const
{
    return boolArg(kCudaKernelAnalysis);
}

bool LUMArgParser::isEnableGPUMemcpyAnalysis() const
{
    return boolArg(kCudaTransferAnalysis);
}

bool LUMArgParser::isEnableSPE() const
{
    // Presence alone switches the extension on; which events are kept is told separately by
    // speFilter().
    return hasArg(kSpe);
}

bool LUMArgParser::captureEnvironmentVariables() const
{
    return boolArg(kCaptureEnvironmentVariables);
}

bool LUMArgParser::embedCompilerRemarks() const
{
    return boolArg(kEmbedCompilerRemarks);
}

QString LUMArgParser::getExportFilename() const
{
    return hasArg(kExport) ? stringArg(kExport) : QString();
}

bool LUMArgParser::isEnableMpiCommMatrix() const
{
    // This and isDisableMpiCommMatrix() give three states. Both are false when the user said
    // nothing, which leaves the choice to the caller; both being true is ruled out by
    // findContradictions().
    return hasArg(kMpiMatrix);
}

bool LUMArgParser::isDisableMpiCommMatrix() const
{
    return boolArg(kNoMpiMatrix);
}
