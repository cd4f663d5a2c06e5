/*
 * Builds the labelled lines that describe a debugger launch. toListing passes one Listing by
 * reference through the append methods, so the order of those calls is the order of the lines:
 * target and MPI first, then memory debugging, then the verbose part. Values are read from the
 * configuration, the parser and the breakpoint model at the time of the call, so a later call can
 * give a different listing. Labels starting with "* " belong to the plain label above them and
 * make sense only in that position.
 */
#include "common/startup/app/debuggerconfigsummary.h"

#include "common/config/kivconfig.h"
#include "common/startup/apply/guardpageoptions.h"
#include "common/mainwindow/maingui.h"
#include "common/startup/kivargparser.h"
#include "common/startup/zorvanetool.h"
#include "debugger/breakpoints/breakpointmodel.h"
#include "debugger/memory/memorydebugger.h"

#include <QCoreApplication>

namespace {

// Looks the text up in the "DebuggerConfigSummary" context and gives the text itself when there is
// no translation. Translations filed under that context are missed if the name here changes.
QString tr(const char *text)
{
    return QCoreApplication::translate("DebuggerConfigSummary", text);
}

} // namespace

// The parser is kept by reference, so it must outlive the summary.
DebuggerConfigSummary::DebuggerConfigSummary(KIVConfig &config, const KIVArgParser &parser,
                                             const ZorvaneTool &tool, const MainGUI *logic,
                                             bool alwaysVerbose)
    : ConfigSummary(config, parser, tool, logic, alwaysVerbose)
    , m_kivParser(parser)
    , m_kivLogic(logic)
    , m_kivVerbose(alwaysVerbose || parser.isVerbose())
{
}

ConfigSummary::Listing DebuggerConfigSummary::toListing() const
{
    Listing listing;
    appendTargetLine(listing);
    appendMpiLines(listing);
    appendMemoryDebuggingLines(listing);
    // Only the option itself: a summary made always verbose still stops here.
    if (m_kivParser.isVerbose())
        appendVerboseLines(listing);
    return listing;
}

void DebuggerConfigSummary::appendMemoryDebuggingLines(Listing &listing) const
{
    const KIVConfig &settings = config();
    const bool enabled = settings.isMemoryDebuggingActive();
    appendLine(listing, tr("Memory debugging enabled"), boolToString(enabled));
    // The level, guard pages and threshold only matter while memory debugging is on, so the
    // section ends after one line otherwise.
    if (!enabled)
        return;
    appendLine(listing, tr("* setting"),
               MemoryDebugger::nameForLevel(settings.getMemoryDebuggingSetting()));
    // The stored option value is split into an on/off state, a page count and a side. One page
    // after the block reads "1 after"; a disabled guard reads "Off" whatever the other two hold.
    const GuardPageOptions guard
        = parseGuardPageOptions(settings.getMemoryDebuggingGuardPageOptions());
    appendLine(listing, tr("* check bounds"),
               guard.enabled
                   ? QStringLiteral("%1 %2")
                         .arg(guard.pages)
                         .arg(guard.after ? QStringLiteral("after") : QStringLiteral("before"))
                   : QStringLiteral("Off"));
    if (!settings.isMemoryDebuggingThresholdEnabled())
        return;
    appendLine(listing, tr("* threshold enabled"), boolToString(true));
    // One number serves both units and its range picks the label: 50 is listed as a percentage,
    // while 0 and 100 are listed as bytes.
    const qlonglong threshold = settings.getMemoryDebuggingThreshold();
    appendLine(listing,
               threshold >= 1 && threshold <= 99 ? tr("* threshold (percentage)")
                                                 : tr("* threshold (bytes)"),
               QString::number(threshold));
}

void DebuggerConfigSummary::appendVerboseLines(Listing &listing) const
{
    KIVConfig &settings = config();
    appendLine(listing, tr("Leak Report"), QString());
    appendLine(listing, tr("* top ranks"), QString::number(settings.getLeakReportTopRanks()));
    appendLine(listing, tr("* top locations"),
               QString::number(settings.getLeakReportTopLocations()));
    appendLine(listing, tr("* top call paths"),
               QString::number(settings.getLeakReportTopCallPaths()));
    // Zero or less adds no line; an interval of 10 reads "10 min".
    if (settings.getOfflineSnapshotInterval() > 0)
        appendLine(listing, tr("Snapshot interval"),
                   QString::number(settings.getOfflineSnapshotInterval()) + tr(" min"));
    appendInputFileLine(listing);
    appendWorkingDirectoryLine(listing);
    appendOpenMPLine(listing);

    // The first match wins: auto detection hides the configured vendors, and with several enabled
    // CUDA comes before ROCm and ROCm before Intel Xe.
    QString gpu;
    if (m_kivParser.isGpuAutoDetectOnBackend())
        gpu = tr("auto detect");
    else if (settings.isCudaEnabled())
        gpu = tr("CUDA");
    else if (settings.isRocmEnabled())
        gpu = tr("ROCm");
    else if (settings.isIntelXeEnabled())
        gpu = tr("Intel Xe");
    else
        gpu = boolToString(false);
    appendLine(listing, tr("GPU debugging enabled"), gpu);

    if (!tool().isOfflineOnly()) {
        const QStringList plugins = settings.getSelectedPlugins();
        if (!plugins.isEmpty() || m_kivVerbose)
            appendLine(listing, tr("Plugins"), plugins.join(QLatin1Char(',')));
    }
    appendQueueEnabledLine(listing);
    appendSystemConfigFileLine(listing);
    // The session file gets its line even when the name is empty. The counts below need both a
    // named file and an existing breakpoint model.
    const QString sessionFile = m_kivParser.getSessionFile();
    appendLine(listing, tr("Session file"), sessionFile);
    if (sessionFile.isEmpty() || !BreakpointModel::hasInstance())
        return;
    const BreakpointModel *model = BreakpointModel::getInstance();
    appendLine(listing, tr("* breakpoints loaded"),
               QString::number(model->numBreakpointsAddedFromSessionFile()));
    appendLine(listing, tr("* tracepoints loaded"),
               QString::number(model->numTracepointsAddedFromSessionFile()));
    appendLine(listing, tr("* watchpoints loaded"),
               QString::number(model->numWatchpointsAddedFromSessionFile()));
}
