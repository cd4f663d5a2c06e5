/*
 * Presents the debugger to code that works with tools in general: fixed names, help locations and
 * wording, plus factories for its parser, main-window logic and screenshot object. A single
 * instance serves the whole process. createLogic also registers a function with KIVMainGUI that
 * builds the debugger's configuration summary; it looks up the configuration, parser and tool when
 * it is called, not when it is registered.
 */
#include "common/startup/app/debuggertool.h"

#include "common/config/kivconfig.h"
#include "common/mainwindow/maingui.h"
#include "common/startup/app/debuggerconfigsummary.h"
#include "common/startup/zorvanetool.h"
#include "common/startup/kivargparser.h"
#include "common/utils/singleton.h"
#include "common/utils/zorvaneglobals.h"
#include "debugger/mainwindow/kivmaingui.h"
#include "screenshots/debugger/kivscreenshots.h"

#include <QCoreApplication>
#include <QDir>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("DebuggerTool", text);
}

} // namespace

DebuggerTool::DebuggerTool()
    : m_icon(QStringLiteral("tavrel-kiv"))
{
}

DebuggerTool *DebuggerTool::instance()
{
    // Made on the first call and not deleted, so the pointer stays valid while other statics are
    // destroyed at exit. The language makes concurrent first calls wait for one construction.
    static DebuggerTool *const tool = new DebuggerTool;
    return tool;
}

bool DebuggerTool::isNamed(const QString &name) const
{
    // The match is exact and case-sensitive: "kiv" is accepted, "KIV" is not.
    return name == QLatin1String("debugger") || name == QLatin1String("debug")
        || name == QLatin1String("kiv");
}

void DebuggerTool::printCmdLineArgError(const QString &message)
{
    // The finished text goes in through "%s", so a percent sign in the user's argument, as in
    // "50%", is printed and not read as a format.
    qCritical("%s", qPrintable(tr("%1\n\nType kiv --help for more information.").arg(message)));
}

QString DebuggerTool::getCanonicalName() const
{
    return QStringLiteral("kiv");
}

QString DebuggerTool::getFriendlyName() const
{
    return tr("Tavrel KIV");
}

QString DebuggerTool::getShortFriendlyName() const
{
    return tr("KIV");
}

QIcon DebuggerTool::getIcon() const
{
    return m_icon.icon();
}

QPixmap DebuggerTool::getAboutPixmap() const
{
    return QPixmap(QDir(Singleton<ZorvaneGlobals>::instance()->iconsPath())
                       .filePath(QStringLiteral("32x32/tavrel-kiv.png")));
}

QString DebuggerTool::getHelpCollectionFile() const
{
    return QStringLiteral("strix-help.qhc");
}

QString DebuggerTool::getLauncherFileName() const
{
    return QStringLiteral("kiv");
}

QString DebuggerTool::getRunHelpPage() const
{
    return QStringLiteral("kiv/get_started_kiv/running_a_program.html#run-a-program");
}

QString DebuggerTool::getUsageVerb() const
{
    return tr("debug");
}

QString DebuggerTool::getUsageAdjective(bool capitalised) const
{
    // Each form is a whole string of its own, so each can be translated separately.
    return capitalised ? tr("Debugging") : tr("debugging");
}

QString DebuggerTool::verboseArgumentDocString() const
{
    return tr("print extra information before and after an offline job");
}

bool DebuggerTool::isDebugger() const
{
    return true;
}

QColor DebuggerTool::toolAccentColour() const
{
    return QColor(167, 0, 255);
}

MainGUI *DebuggerTool::createLogic(MainWindow &window, const ArgParser *parser)
{
    // The debugger's summary adds memory debugging and plug-ins; it needs
    // the debugger's command line, the configuration and the current tool.
    KIVMainGUI::setConfigSummaryMaker(
            [](const KIVMainGUI &logic, bool verbose) -> std::unique_ptr<ConfigSummary> {
                // These lookups can fail one by one: the cast gives null for a parser of another
                // kind. All three are dereferenced below, so any null means no summary.
                KIVConfig *config = KIVConfig::getInstance();
                const auto *kivParser = dynamic_cast<const KIVArgParser *>(logic.argParser());
                const ZorvaneTool *tool = ZorvaneTool::currentTool();
                if (!config || !kivParser || !tool)
                    return nullptr;
                return std::make_unique<DebuggerConfigSummary>(*config, *kivParser, *tool,
                                                               &logic, verbose);
            });
    // The summary maker is registered before this construction, so it is already in place while
    // the constructor runs.
    return new KIVMainGUI(window, parser);
}

QObject *DebuggerTool::createScreenshots(MainWindow *window, MainGUI *logic, QObject *parent)
{
    return new KIVScreenshots(window, qobject_cast<KIVMainGUI *>(logic), parent);
}

ArgParser *DebuggerTool::createArgParserAndReadCommandLine(const QStringList &arguments,
                                                           Platform::Enum platform)
{
    auto *parser = new KIVArgParser(arguments, platform);
    // Parsing is complete before the caller gets the parser.
    parser->parseAll();
    return parser;
}

bool DebuggerTool::configureOfflineSupport(const ArgParser *parser)
{
    return addConsoleOfflineLogs(parser);
}
