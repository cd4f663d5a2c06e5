/*
 * Registers a set of shared command-line options on an ArgParser, then reads them back, checks
 * them and keeps the results in members. Wrong values are reported through the parser's setError,
 * while help texts, lists and some failures are printed at once and recorded in mHelpRequest and
 * mHelpFailure. The target host has to be settled before the perf metrics, which use the CPU it
 * selects. findContradictions compares stored results, so it belongs after parseMetrics and
 * parseBaseline.
 */
#include "profiler/session/lumandyardstickcommonargs.h"

#include "common/launch/portalutils.h"
#include "common/portal/portal.h"
#include "common/portal/remotefileinfo.h"
#include "common/startup/argparser.h"
#include "common/startup/zorvanetool.h"
#include "common/utils/singleton.h"
#include "common/utils/suiteenv.h"
#include "common/utils/zorvaneglobals.h"
#include "profiler/metrics/cpumetricselector.h"
#include "profiler/metrics/pmuevent.h"

#include <QCoreApplication>
#include <QSet>
#include <QTextStream>

#include <cstdio>

const QString LUMAndYardstickCommonArgs::kSelectRanks = QStringLiteral("select-ranks");
const QString LUMAndYardstickCommonArgs::kEnableMetrics = QStringLiteral("enable-metrics");
const QString LUMAndYardstickCommonArgs::kDisableMetrics = QStringLiteral("disable-metrics");
const QString LUMAndYardstickCommonArgs::kPerfMetrics = QStringLiteral("perf-metrics");
const QString LUMAndYardstickCommonArgs::kTargetHost = QStringLiteral("target-host");
const QString LUMAndYardstickCommonArgs::kListTargetHosts = QStringLiteral("list-target-hosts");
const QString LUMAndYardstickCommonArgs::kBaseline = QStringLiteral("baseline");

namespace {

// Translations are looked up by context as well as text, so changing "QObject" would lose the
// existing ones for these messages.
QString tr(const char *text)
{
    return QCoreApplication::translate("QObject", text);
}

// A local static is created on first use, so a checker can be installed even while other globals
// are being initialised. As long as it is unset, parseSelectRanks rejects every value.
LUMAndYardstickCommonArgs::RankListChecker &rankListChecker()
{
    static LUMAndYardstickCommonArgs::RankListChecker checker;
    return checker;
}

// A Brisk Launch command line carries its process count in the launcher's
// own arguments, which the parser does not read: every rank a job can have
// is allowed then.
constexpr int kBriskLaunchRanks = 1000000;

void print(FILE *stream, const QString &text)
{
    QTextStream out(stream);
    out << text;
    out.flush();
}

// The suite variable TARGET_HOST: the first of its four prefixed names that
// is set, with that name.
struct SuiteVariable
{
    QString name;
    QString value;
};

// The search ends at the first name that is set, even if its value is empty, so later prefixes are
// not consulted. If none is set, value is empty and name holds the last one tried; name alone
// therefore does not show that a variable was found.
SuiteVariable targetHostVariable()
{
    SuiteVariable variable;
    for (int i = 0; i < suiteenv::prefixCount; ++i) {
        const QByteArray name = QByteArray(suiteenv::prefix(i)) + "TARGET_HOST";
        variable.name = QString::fromLatin1(name);
        if (qEnvironmentVariableIsSet(name.constData())) {
            variable.value = qEnvironmentVariable(name.constData());
            break;
        }
    }
    return variable;
}

// Needed beside targetHostVariable() because an empty value there can mean either unset or set to
// nothing.
bool isTargetHostVariableSet()
{
    for (int i = 0; i < suiteenv::prefixCount; ++i) {
        if (qEnvironmentVariableIsSet((QByteArray(suiteenv::prefix(i)) + "TARGET_HOST").constData()))
            return true;
    }
    return false;
}

// Built from the install path on the first call and kept for the life of the process, so the path
// must be known by then and a later change has no effect.
const PmuEvent::Factory &pmuEventCatalogue()
{
    static const PmuEvent::Factory factory
        = PmuEvent::Factory::fromInstall(Singleton<ZorvaneGlobals>::instance()->installPath());
    return factory;
}

// Pads with spaces to the width; a longer text stays whole.
QString padded(const QString &text, int width)
{
    return text.leftJustified(width, QLatin1Char(' '), false);
}

} // namespace

void LUMAndYardstickCommonArgs::setRankListChecker(RankListChecker checker)
{
    // The checker is shared by all instances and has to be in place before parseSelectRanks runs.
    rankListChecker() = std::move(checker);
}

LUMAndYardstickCommonArgs::LUMAndYardstickCommonArgs(ArgParser *parser)
    : mParser(parser)
{
    addCommonArgs();
    // The parser receives pointers to the member lists, not copies. Lists assigned later by
    // parseMetrics are thus visible to it without another call, but this object must stay at its
    // address while the parser holds them.
    mParser->setLUMandYardstickEnabledMetrics(&mEnabledMetrics);
    mParser->setLUMandYardstickDisabledMetrics(&mDisabledMetrics);
}

LUMAndYardstickCommonArgs::~LUMAndYardstickCommonArgs()
{
    // The parser may outlive this part in its own destruction.
    mParser->setLUMandYardstickEnabledMetrics(nullptr);
    mParser->setLUMandYardstickDisabledMetrics(nullptr);
}

void LUMAndYardstickCommonArgs::addCommonArgs()
{
    using P = BaseArgParser;
    mParser->arg(P::NotUserFacing, kSelectRanks, P::DocParams(tr("RANKS")),
                 P::DocString(tr("Select ranks to profile.\nThe ranks should be separated by "
                                 "commas and intervals are accepted. Verify the ranks defined are "
                                 "not higher than the number of processes.\nExample: 5,6-10")),
                 P::StoreValue);
    mParser->arg(P::NotUserFacing, kEnableMetrics, P::DocParams(tr("METRICS")),
                 P::DocString(tr("Explicitly enable metrics specified by their metric IDs.\n"
                                 "Multiple metrics should be separated by commas.\n"
                                 "Example: bytes_read,bytes_read_total")),
                 P::StoreValue);
    mParser->arg(P::NotUserFacing, kDisableMetrics, P::DocParams(tr("METRICS")),
                 P::DocString(tr("Explicitly disable metrics specified by their metric IDs.\n"
                                 "Multiple metrics should be separated by commas.\n"
                                 "Example: bytes_read,bytes_read_total")),
                 P::StoreValue);
    mParser->arg(P::UserFacing, ArgParser::kListMetrics,
                 P::DocString(tr("Display metrics IDs which can be explicitly enabled or "
                                 "disabled.")),
                 P::StoreTrue);
    mParser->arg(P::UserFacing, kPerfMetrics, P::DocParams(tr("EVENTLIST")),
                 P::DocString(tr("List of Perf CPU metrics to collect, see --%1=help for details")
                                  .arg(kPerfMetrics)),
                 P::StoreValue);
    mParser->arg(P::UserFacing, kTargetHost, P::DocParams(tr("NAME")),
                 P::DocString(tr("Intended host architecture/microarchitecture where program "
                                 "will run, see --%1=help for details")
                                  .arg(kTargetHost)),
                 P::StoreValue);
    mParser->arg(P::NotUserFacing, kListTargetHosts,
                 P::DocString(tr("List available host CPU types that can be used with --%1.\n"
                                 "Use the 'strix-probe' utility to add new hosts to this\n"
                                 "list. Combine with --verbose to see the probe files used\n"
                                 "to create the list.")
                                  .arg(kTargetHost)),
                 P::StoreTrue);
    // The baseline option is left out only for yardstick; with no current tool it is registered.
    // The current tool therefore has to be set before this object is constructed.
    const ZorvaneTool *tool = ZorvaneTool::currentTool();
    if (!tool || !tool->isNamed(QStringLiteral("yardstick"))) {
        mParser->arg(P::UserFacing, kBaseline, P::DocParams(tr("FILE")),
                     P::DocString(tr("Provide another .lum file to compare results against")),
                     P::StoreValue);
    }
}

// Checks the rank list against the number of processes and stores the text the checker returns,
// not the raw value. Without the option, mSelectedRanks stays as it was.
void LUMAndYardstickCommonArgs::parseSelectRanks()
{
    if (!mParser->hasArg(kSelectRanks))
        return;
    const QStringList values = mParser->listArg(kSelectRanks);
    const QString option = BaseArgParser::hyphenate(kSelectRanks);
    // Repeating the option is an error here, unlike for the metric options, whose values are
    // combined.
    if (values.size() > 1) {
        mParser->setError(
            tr("%1 specified %2 times, expected once").arg(option).arg(values.size()));
        return;
    }
    const QString value = values.value(0);
    const int count = mParser->isBriskLaunchMode() ? kBriskLaunchRanks : mParser->getNumProcs();
    CompactSet<int> allowed;
    // Without a positive process count the allowed set stays empty, and the checker decides what
    // that means for the value.
    if (count > 0)
        allowed.insertRange(Range<int>(0, count));
    const RankListChecker &checker = rankListChecker();
    QString kept;
    if (!checker || !checker(value, allowed, &kept)) {
        mParser->setError(tr("value '%1' for %2 is invalid.\nThe ranks should be separated by "
                             "commas. Intervals are accepted. Example: 5,6-10")
                              .arg(value, option));
        return;
    }
    mSelectedRanks = kept;
    // The checker can accept a value and still keep no rank from it. That case gets its own
    // message, since the syntax was not the problem.
    if (mSelectedRanks.isEmpty())
        mParser->setError(tr("value '%1' for %2 is incorrect.\n").arg(value, option));
}

void LUMAndYardstickCommonArgs::parseMetrics()
{
    parseEnableMetrics();
    parseDisableMetrics();
    parseTargetHost();
    // A help text or host error from parseTargetHost ends the work here, so no second text is
    // printed after it.
    if (!mHelpRequest)
        parsePerfMetrics();
}

namespace {

// Empty names are dropped: an empty id names no metric, and would otherwise
// show up in both lists as a common metric.
QStringList metricIds(const ArgParser &parser, const QString &option)
{
    // For example, "a,,b," gives the two ids a and b.
    return parser.getCommaCombinedParsedArgument(option).split(QLatin1Char(','),
                                                               Qt::SkipEmptyParts);
}

} // namespace

void LUMAndYardstickCommonArgs::parseEnableMetrics()
{
    // Assigns rather than appends, so parsing again replaces the earlier list. Without the option
    // the list is left alone.
    if (mParser->hasArg(kEnableMetrics))
        mEnabledMetrics = metricIds(*mParser, kEnableMetrics);
}

void LUMAndYardstickCommonArgs::parseDisableMetrics()
{
    if (mParser->hasArg(kDisableMetrics))
        mDisabledMetrics = metricIds(*mParser, kDisableMetrics);
}

// Fetches the probe files through the Portal. No answer gives an error and an empty result,
// whereas an answer that carries an error is reported and still returned with whatever probes it
// has. The return value alone does not tell a failure from a host without probes.
PmuProbeResult LUMAndYardstickCommonArgs::availableTargetHostProbeResult()
{
    PortalUtils *utils = Portal::getInstance()->utils();
    const Maybe<PmuProbeResult> answer = utils ? utils->getPmuProbes() : Maybe<PmuProbeResult>();
    if (!answer.isValid()) {
        mParser->setError(tr("Unable retrive list of target host files : connection to the "
                             "remote server lost"));
        return PmuProbeResult();
    }
    if (!answer.value().error().isEmpty())
        mParser->setError(answer.value().error());
    return answer.value();
}

QStringList LUMAndYardstickCommonArgs::formattedCpuIdLines(const PmuProbeResult &probes) const
{
    QStringList lines;
    const bool verbose = mParser->isVerbose();
    for (const PerfProbe &probe : probes.probes()) {
        QString name = pmuEventCatalogue().getCpuNameFromId(probe.cpuId());
        // The catalogue names an id it has no tables for "<unknown>".
        if (name.isEmpty() || name == QLatin1String("<unknown>"))
            name = tr("not supported");
        // The id is padded to 25 characters and the bracketed name to 20, so the host names line
        // up: id "x1" is followed by 23 spaces before the separator. All three texts go into one
        // arg() call, so a percent sign in one of them is not taken for a marker.
        QString line = QStringLiteral("%1 %2 e.g. %3")
                           .arg(padded(probe.cpuId(), 25),
                                padded(QStringLiteral("(%1)").arg(name), 20), probe.hostName());
        if (verbose)
            line += QStringLiteral(" \t(%1)").arg(probe.path());
        lines.append(line);
    }
    return lines;
}

QString LUMAndYardstickCommonArgs::installCpuIdProbeHelpText()
{
    // A single arg() fills both places, as it replaces every occurrence of the lowest numbered
    // marker.
    return tr("New host CPU types can be registered by running the 'strix-probe' utility on\n"
              "the host in question. Assuming your home directory is writable you can register\n"
              "the current host with:\n\n    %1/strix-probe --install=user\n\n"
              "To install for all users (assuming Strix installation directory is writable)\n\n"
              "    %1/strix-probe --install=global\n\n"
              "Alternatively you can run the 'strix-probe' utility without arguments and\n"
              "copy the output file to its appropriate location manually.\n\n")
        .arg(Singleton<ZorvaneGlobals>::instance()->binPath());
}

QString LUMAndYardstickCommonArgs::targetHostHelpText(const PmuProbeResult &probes) const
{
    const QStringList lines = formattedCpuIdLines(probes);
    // The lone %2 is the lowest marker in this text, so arg() puts the list there. With no probes
    // the whole paragraph is dropped, heading included.
    const QString known = lines.isEmpty()
        ? QString()
        : tr("Known targets are:\n\n    %2\n\n").arg(lines.join(QStringLiteral("\n    ")));
    // The three texts are filled in together, so a marker-like sequence in a host name or path is
    // not replaced a second time.
    return tr("Use --%1 to specify the type of target host CPU you intend your program\n"
              "to be run on. You must have previously run the 'strix-probe' utility on\n"
              "one such machine and installed the generated probe file. --%1 accepts\n"
              "either a CPU id or hostname from those listed below (if any). --%1 can\n"
              "be omitted if there is exactly one probe file installed.\n\n%2%3")
        .arg(kTargetHost, known, installCpuIdProbeHelpText());
}

void LUMAndYardstickCommonArgs::printHelpRequest(const QString &text, bool toError, bool failure)
{
    print(toError ? stderr : stdout, text);
    mHelpRequest = true;
    // A failure sticks: a later help text that is not a failure does not clear it.
    mHelpFailure = mHelpFailure || failure;
}

// Settles the target host from the option or the environment variable. A match stores the CPU id
// and probe file; the other outcomes print a text and set mHelpRequest, which keeps parseMetrics
// from going on to the perf metrics.
void LUMAndYardstickCommonArgs::parseTargetHost()
{
    const SuiteVariable variable = targetHostVariable();
    const bool hasOption = mParser->hasArg(kTargetHost);
    const bool list = mParser->boolArg(kListTargetHosts);
    // A variable set to an empty string counts as not given. Returning here also spares ordinary
    // runs the request to the Portal below.
    if (variable.value.isEmpty() && !hasOption && !list)
        return;
    // The option wins over the variable, even when its value is empty.
    const QString name = hasOption ? mParser->stringArg(kTargetHost) : variable.value;
    const PmuProbeResult probes = availableTargetHostProbeResult();

    // The words avail, list and help are taken as requests before any host is compared, and this
    // holds for the variable too. An empty list is no failure; it prints how to install a probe.
    if (list || name == QLatin1String("avail") || name == QLatin1String("list")) {
        const QStringList lines = formattedCpuIdLines(probes);
        const QString text = lines.isEmpty()
            ? tr("No host type probe files have been detected.\n\n") + installCpuIdProbeHelpText()
            : lines.join(QLatin1Char('\n'));
        printHelpRequest(text + QLatin1Char('\n'), false, false);
        return;
    }
    if (name == QLatin1String("help")) {
        printHelpRequest(targetHostHelpText(probes), false, false);
        return;
    }
    // Only an option with an empty value gets here, since an empty variable has already returned
    // above. It prints the same help, but to stderr and as a failure.
    if (name.isEmpty()) {
        printHelpRequest(targetHostHelpText(probes), true, true);
        return;
    }
    // A CPU id or catalogue name must match in full, while a host name only has to contain the
    // text: "lab" finds "lab-07". The first matching probe wins, so the order of the probes
    // matters when several fit.
    for (const PerfProbe &probe : probes.probes()) {
        if (probe.cpuId() == name || probe.hostName().contains(name)
            || pmuEventCatalogue().getCpuNameFromId(probe.cpuId()) == name) {
            mTargetHostCpuId = probe.cpuId();
            mTargetHostProbeFile = probe.path();
            return;
        }
    }
    QString text = QStringLiteral("Target host '") + name + QStringLiteral("' ");
    // The variable is mentioned only when no option was given, because otherwise the name did not
    // come from it.
    if (!hasOption && isTargetHostVariableSet())
        text += QStringLiteral("(from ") + variable.name + QStringLiteral(" environment variable) ");
    text += QStringLiteral("is not recognised.\n") + targetHostHelpText(probes);
    printHelpRequest(text, true, true);
}

// Checks the event list by passing it to a selector. The selector is local and its result is
// dropped, so what lasts is the error or help state and possibly the target CPU;
// getPerfMetricsString() still returns the option as typed.
void LUMAndYardstickCommonArgs::parsePerfMetrics()
{
    if (!mParser->hasArg(kPerfMetrics))
        return;
    const QString value = mParser->stringArg(kPerfMetrics);
    if (value.isEmpty()) {
        mParser->setError(
            tr("missing value for '%1'\n").arg(BaseArgParser::hyphenate(kPerfMetrics)));
        return;
    }
    const PmuProbeResult probes = availableTargetHostProbeResult();
    // A single installed probe stands in when no target host was chosen. With two or more the id
    // stays empty, and the selector decides whether the metrics need one.
    if (mTargetHostCpuId.isEmpty() && probes.probes().size() == 1) {
        mTargetHostCpuId = probes.probes().first().cpuId();
        mTargetHostProbeFile = probes.probes().first().path();
    }
    CpuMetricSelector selector;
    selector.setTargetCpu(mTargetHostCpuId, probes.getProbeWithFileName(mTargetHostProbeFile));

    Portal *portal = Portal::getInstance();
    const RemoteFileInfo info = portal->getFileInfo(value);
    bool set = false;
    // The value may be a file or the list itself. A readable regular file is taken as a file;
    // anything else, including a directory or an unreadable file, is parsed as the list.
    if (info.exists && info.isFile && info.isReadable) {
        QString contents;
        QString error;
        // Any result other than 0 means the read failed, with the reason in error.
        if (portal->readTextFile(value, contents, &error) != 0) {
            mParser->setError(tr("Unable to open file '%1' : %2").arg(value, error));
            return;
        }
        // The file name goes along with the contents, whereas a list given directly is passed with
        // an empty name.
        set = selector.setMetrics(contents, value);
    } else {
        set = selector.setMetrics(value, QString());
    }
    // Both conditions are needed: a selector that returns true but holds a message is treated as
    // failed below.
    if (set && selector.errorMessage().isEmpty()) {
        // A value that only asks for information is valid, so its text goes to stdout without
        // marking a failure.
        if (selector.isShowInformationOnly()) {
            const ZorvaneTool *tool = ZorvaneTool::currentTool();
            QString text = selector.informationText(tool ? tool->getFriendlyName() : QString(),
                                                    tool ? tool->getLauncherFileName() : QString());
            if (!text.endsWith(QLatin1Char('\n')))
                text += QLatin1Char('\n');
            printHelpRequest(text, false, false);
        }
        return;
    }
    // If the metrics need a target host and none is known, the host help is more use than the
    // selector's message, so it is printed instead.
    if (selector.targetCpu().isEmpty() && selector.isTargetHostRequired())
        printHelpRequest(targetHostHelpText(availableTargetHostProbeResult()), true, true);
    else
        printHelpRequest(selector.errorMessage() + QLatin1Char('\n'), true, true);
}

// Clearing the path when the option is absent keeps findContradictions from comparing a baseline
// left by an earlier parse.
void LUMAndYardstickCommonArgs::parseBaseline()
{
    if (!mParser->hasArg(kBaseline)) {
        mBaselineLumFile.clear();
        return;
    }
    mBaselineLumFile = mParser->stringArg(kBaseline);
    const QString option = BaseArgParser::hyphenate(kBaseline);
    // The comparison is case-sensitive, so "run.LUM" is refused. The path stays stored after an
    // error, so callers have to look at the parser's error state, not at the member.
    if (!mBaselineLumFile.endsWith(QLatin1String(".lum"))) {
        mParser->setError(tr("%1 should specify a .lum file: %2").arg(option, mBaselineLumFile));
        return;
    }
    if (!Portal::getInstance()->getFileInfo(mBaselineLumFile).exists)
        mParser->setError(tr("%1 file not found: %2").arg(option, mBaselineLumFile));
}

// Expands the stored text anew on each call. An empty set means that no selection was stored, not
// that a selection excluded every rank.
CompactSet<int> LUMAndYardstickCommonArgs::getSelectRanks() const
{
    CompactSet<int> ranks;
    if (!mSelectedRanks.isEmpty())
        ranks.parseRanges(mSelectedRanks);
    return ranks;
}

QString LUMAndYardstickCommonArgs::getPerfMetricsString() const
{
    return mParser->stringArg(kPerfMetrics);
}

// Runs the checks in turn and returns at the first conflict, so one call sets at most one error.
// True means that an error was set.
bool LUMAndYardstickCommonArgs::findContradictions()
{
    const QSet<QString> enabled(mEnabledMetrics.cbegin(), mEnabledMetrics.cend());
    QStringList common;
    QSet<QString> seen;
    // Walking the disabled list keeps the order typed by the user, and seen drops repeats: enabled
    // "a,b" with disabled "b,c,b" reports just "b".
    for (const QString &id : mDisabledMetrics) {
        if (enabled.contains(id) && !seen.contains(id)) {
            seen.insert(id);
            common.append(id);
        }
    }
    if (!common.isEmpty()) {
        mParser->setError(tr("Common metrics were specified after argument %1 and argument %2: %3")
                              .arg(BaseArgParser::hyphenate(kEnableMetrics),
                                   BaseArgParser::hyphenate(kDisableMetrics),
                                   common.join(QLatin1Char(','))));
        return true;
    }
    if (mParser->isTargetProfile() && mParser->hasArg(kTargetHost)) {
        mParser->setError(tr("Cannot specify %1 when opening a .lum file that has already been "
                             "generated")
                              .arg(kTargetHost));
        return true;
    }
    const QString file = mParser->getAutoLoadFile();
    // Arguments left over after a file to open were probably meant as options, so the message
    // quotes them and says where options go.
    if (!file.isEmpty() && !mParser->getTargetArgs().isEmpty()) {
        const ZorvaneTool *tool = ZorvaneTool::currentTool();
        mParser->setError(tr("additional arguments ('%1') provided after the file '%2'; %3 "
                             "options must be specified before this file")
                              .arg(mParser->getTargetArgs(), file,
                                   tool ? tool->getShortFriendlyName() : QString()));
        return true;
    }
    if (!mBaselineLumFile.isEmpty() && !file.isEmpty()) {
        Portal *portal = Portal::getInstance();
        const RemoteFileInfo opened = portal->getFileInfo(file);
        const RemoteFileInfo baseline = portal->getFileInfo(mBaselineLumFile);
        // Absolute paths are compared so that a relative and a full path to one file count as the
        // same. An input file that does not exist is not reported here.
        if (opened.exists && opened.absoluteFilePath == baseline.absoluteFilePath) {
            mParser->setError(tr("--baseline and input .lum files are the same"));
            return true;
        }
    }
    return false;
}
