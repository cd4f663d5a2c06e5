/*
 * Turns the current launch configuration into labelled lines and renders them as text or XML.
 * toString goes through the virtual toListing, so lines added by a derived summary reach the text
 * as well. toListing appends the target and MPI lines, then the verbose ones, through helpers that
 * extend one shared listing; their order matters, since a "* " label belongs to the line above it.
 * The verbose flag is fixed at construction, while configuration values are read afresh for each
 * listing.
 */
#include "common/run/configsummary.h"

#include "common/config/kivconfig.h"
#include "common/launch/mpiversioninfo.h"
#include "common/launch/portalutils.h"
#include "common/portal/portal.h"
#include "common/startup/argparser.h"
#include "common/startup/zorvanetool.h"
#include "common/utils/labelledlisting.h"
#include "common/utils/stringutils.h"

#include <QCoreApplication>
#include <QStringList>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <climits>

namespace {

// The class is no QObject and has no tr of its own, so its methods find this function.
// Translations must be filed under the context name given here.
QString tr(const char *text)
{
    return QCoreApplication::translate("ConfigSummary", text);
}

} // namespace

ConfigSummary::ConfigSummary(KIVConfig &config, const ArgParser &parser, const ZorvaneTool &tool,
                             const RunController *logic, bool alwaysVerbose)
    : m_config(config)
    , m_parser(parser)
    , m_tool(tool)
    , m_logic(logic)
    , m_verbose(alwaysVerbose || parser.isVerbose())
{
}

ConfigSummary::~ConfigSummary() = default;

void ConfigSummary::appendLine(Listing &listing, const QString &label, const QString &text)
{
    listing.append(Line(label, text));
}

QString ConfigSummary::boolToString(bool value)
{
    return value ? QStringLiteral("Yes") : QStringLiteral("No");
}

QString ConfigSummary::listingToString(const Listing &listing)
{
    // With INT_MAX as the limit no text line is long enough to be cut.
    return listingToString(listing, INT_MAX, Aligned);
}

QString ConfigSummary::listingToString(const Listing &listing, int maxLength,
                                       ListingFormat format)
{
    // The cast carries the number over unchanged, so both enumerations must keep equal values for
    // the same format.
    return LabelledListing::toString(listing, maxLength, LabelledListing::Format(format));
}

void ConfigSummary::listingToXml(QXmlStreamWriter &writer, const Listing &listing)
{
    LabelledListing::toXml(writer, listing);
}

bool ConfigSummary::listingFromXml(QXmlStreamReader &reader, Listing &listing, QString *error)
{
    return LabelledListing::fromXml(reader, listing, error);
}

QString ConfigSummary::toString() const
{
    return listingToString(toListing());
}

ConfigSummary::Listing ConfigSummary::toListing() const
{
    Listing listing;
    appendTargetLine(listing);
    appendMpiLines(listing);
    if (m_verbose) {
        appendInputFileLine(listing);
        appendWorkingDirectoryLine(listing);
        appendOpenMPLine(listing);
        appendQueueEnabledLine(listing);
        appendSystemConfigFileLine(listing);
    }
    return listing;
}

QString ConfigSummary::getCommandLine() const
{
    if (m_config.briskLaunchMode)
        return QStringLiteral("%1 %2").arg(
            m_config.getMpiRun(LaunchConfig::Current),
            StringUtils::escapeAndFoldCommandLineArguments(
                m_config.getMpiArguments(LaunchConfig::Current), true));
    // The two-argument arg fills both places in one pass, here and above, so a "%1" within the
    // program's arguments is not mistaken for a place to fill.
    return QStringLiteral("%1 %2").arg(m_config.application, m_config.arguments);
}

void ConfigSummary::appendTargetLine(Listing &listing) const
{
    appendLine(listing, m_tool.getUsageAdjective(true), getCommandLine());
}

void ConfigSummary::appendMpiLines(Listing &listing) const
{
    // With auto-detection the implementation itself is the heading line; otherwise the heading
    // tells whether MPI is on and the implementation follows as a "* " detail.
    const bool autoDetect = m_config.getMPIName() == MPIVersionInfo::AUTO_DETECT;
    if (autoDetect)
        appendLine(listing, tr("MPI implementation"),
                   tr("Auto-Detect (%1)").arg(m_config.getMPIVersionInfo().getDisplayName()));
    else
        appendLine(listing, tr("MPI enabled"), boolToString(m_config.isMPIEnabled()));
    if (!m_config.useMPIFromConfig())
        return;
    if (!autoDetect)
        appendLine(listing, tr("* MPI implementation"),
                   m_config.getMPIVersionInfo().getDisplayName());
    if (m_verbose)
        appendLine(listing, tr("* MPI arguments"),
                   StringUtils::escapeAndFoldCommandLineArguments(
                       m_config.getMpiArguments(LaunchConfig::Current), true));
    appendLine(listing, tr("* number of processes"), QString::number(m_config.getNumProcesses()));
    // A positive node count from the controller wins; without a controller, or with a count of 0
    // or less, the configured number is shown. A job reporting 4 nodes gives "4" even if 2 are
    // configured.
    int nodes = 0;
    if (const RunController *logic = m_logic.data())
        nodes = logic->getEntireJobNodeCount();
    if (nodes <= 0)
        nodes = m_config.getNumNodes();
    appendLine(listing, tr("* number of nodes"), QString::number(nodes));
    // Listed just when the queue is really used: attaching, manual launch and noRun each override
    // queueUsed, as in appendQueueEnabledLine.
    if (m_verbose && !m_config.briskLaunchMode && m_config.queueUsed && !m_config.attachModeEnabled
        && !m_config.manualLaunchModeEnabled && !m_config.noRun)
        appendLine(listing, tr("* processes per node"), QString::number(m_config.procsPerNode));
}

void ConfigSummary::appendInputFileLine(Listing &listing) const
{
    // An enabled input file with an empty name still counts as standard input.
    const bool fromFile = m_config.inputFileEnabled && !m_config.inputFile.isEmpty();
    appendLine(listing, tr("Input file"),
               fromFile ? m_config.inputFile : QStringLiteral("<stdin>"));
}

void ConfigSummary::appendWorkingDirectoryLine(Listing &listing) const
{
    QString directory = m_config.getWorkingDirectory();
    if (directory.isEmpty()) {
        // Where the program would start: the portal host's own directory.
        Portal *portal = Portal::getInstance();
        // Without a portal or its utilities, or when the query yields no value, the directory
        // stays empty and the line is listed all the same.
        PortalUtils *utils = portal ? portal->utils() : nullptr;
        if (utils)
            directory = utils->workingDirectory().valueOr(QString());
    }
    appendLine(listing, tr("Working directory"), directory);
}

void ConfigSummary::appendOpenMPLine(Listing &listing) const
{
    // -1 stands for "no thread count set" and must not be printed as a number.
    const int threads = m_config.getNumOpenMPThreads();
    appendLine(listing, tr("Number of OpenMP threads"),
               m_config.isOpenMPEnabled() && threads != -1 ? QString::number(threads)
                                                           : tr("Not set"));
}

void ConfigSummary::appendQueueEnabledLine(Listing &listing) const
{
    if (m_tool.isOfflineOnly())
        return;
    const bool queued = m_config.queueUsed && !m_config.attachModeEnabled
        && !m_config.manualLaunchModeEnabled && !m_config.noRun;
    appendLine(listing, tr("Queue enabled"), boolToString(queued));
}

void ConfigSummary::appendSystemConfigFileLine(Listing &listing) const
{
    appendLine(listing, tr("System config file"), m_config.systemConfigFileName());
}
