#include "common/run/configsummary.h"

#include "common/config/kivconfig.h"
#include "common/launch/mpiversioninfo.h"
#include "common/launch/portalutils.h"
#include "common/portal/portal.h"
#include "common/startup/argparser.h"
#include "common/startup/zorvanetool.h"
#include "common/utils/stringutils.h"

#include <QCoreApplication>
#include <QStringList>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <climits>

namespace {

// Far beyond any listing's nesting; a larger depth read back is damage.
constexpr int MaxDepth = 1000;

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
    return listingToString(listing, INT_MAX, Aligned);
}

QString ConfigSummary::listingToString(const Listing &listing, int maxLength,
                                       ListingFormat format)
{
    int width = 0;
    if (format == Aligned) {
        for (const Line &line : listing)
            width = qMax(width, line.first.size());
    }
    QString text;
    for (const Line &line : listing) {
        const QStringList parts = line.second.split(QLatin1Char('\n'));
        for (int k = 0; k < parts.size(); ++k) {
            const QString &part = parts.at(k);
            if (k == 0) {
                text += line.first;
                const int padding = width + 1 - line.first.size();
                if (padding > 0)
                    text += QString(padding, QLatin1Char(' '));
                if (!part.isEmpty())
                    text += QLatin1String(": ");
            } else {
                text += QString(width + 3, QLatin1Char(' '));
            }
            if (part.size() <= maxLength)
                text += part;
            else
                text += QStringLiteral("%1 ...").arg(part.left(maxLength));
            text += QLatin1Char('\n');
        }
    }
    return text;
}

void ConfigSummary::listingToXml(QXmlStreamWriter &writer, const Listing &listing)
{
    for (const Line &line : listing) {
        const QString &label = line.first;
        int depth = 0;
        while (depth < label.size() && label.at(depth) == QLatin1Char('*'))
            ++depth;
        // The blank after the asterisks belongs to the depth marker.
        int nameStart = depth;
        if (depth > 0 && nameStart < label.size() && label.at(nameStart) == QLatin1Char(' '))
            ++nameStart;
        writer.writeEmptyElement(QStringLiteral("item"));
        writer.writeAttribute(QStringLiteral("depth"), QString::number(depth));
        writer.writeAttribute(QStringLiteral("label"), label.mid(nameStart));
        writer.writeAttribute(QStringLiteral("text"), line.second);
    }
}

bool ConfigSummary::listingFromXml(QXmlStreamReader &reader, Listing &listing, QString *error)
{
    const auto fail = [error](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    reader.readNext();
    if (reader.isEndElement())
        return true;
    for (;;) {
        // A broken or cut document must end the loop: every turn reads on.
        if (reader.hasError())
            return fail(tr("Could not read the configuration listing: %1")
                            .arg(reader.errorString()));
        if (reader.atEnd())
            return fail(tr("The configuration listing ends early."));
        if (reader.isStartElement()) {
            if (reader.name() != QLatin1String("item"))
                return fail(tr("Expected element 'item', got element '%1'.")
                                .arg(reader.name().toString()));
            const QXmlStreamAttributes attributes = reader.attributes();
            const QString depthText = attributes.value(QLatin1String("depth")).toString();
            bool ok = false;
            const int depth = depthText.toInt(&ok, 10);
            if (!ok)
                return fail(tr("Could not convert depth attribute '%1' to an int").arg(depthText));
            // The depth becomes that many characters of the label.
            if (depth > MaxDepth)
                return fail(tr("Depth attribute '%1' is too large").arg(depthText));
            QString label;
            if (depth > 0)
                label = QString(depth, QLatin1Char('*')) + QLatin1Char(' ');
            label += attributes.value(QLatin1String("label")).toString();
            listing.append(Line(label, attributes.value(QLatin1String("text")).toString()));
            reader.skipCurrentElement();
            if (reader.hasError())
                continue;
        }
        reader.readNext();
        if (reader.isEndElement())
            return true;
    }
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
    return QStringLiteral("%1 %2").arg(m_config.application, m_config.arguments);
}

void ConfigSummary::appendTargetLine(Listing &listing) const
{
    appendLine(listing, m_tool.getUsageAdjective(true), getCommandLine());
}

void ConfigSummary::appendMpiLines(Listing &listing) const
{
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
    int nodes = 0;
    if (const RunController *logic = m_logic.data())
        nodes = logic->getEntireJobNodeCount();
    if (nodes <= 0)
        nodes = m_config.getNumNodes();
    appendLine(listing, tr("* number of nodes"), QString::number(nodes));
    if (m_verbose && !m_config.briskLaunchMode && m_config.queueUsed && !m_config.attachModeEnabled
        && !m_config.manualLaunchModeEnabled && !m_config.noRun)
        appendLine(listing, tr("* processes per node"), QString::number(m_config.procsPerNode));
}

void ConfigSummary::appendInputFileLine(Listing &listing) const
{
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
        PortalUtils *utils = portal ? portal->utils() : nullptr;
        if (utils)
            directory = utils->workingDirectory().valueOr(QString());
    }
    appendLine(listing, tr("Working directory"), directory);
}

void ConfigSummary::appendOpenMPLine(Listing &listing) const
{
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
