#include "common/startup/app/profilertool.h"

#include "common/mainwindow/maingui.h"
#include "profiler/mainwindow/lummaingui.h"
#include "common/startup/lumargparser.h"
#include "screenshots/lumscreenshots.h"

#include <QCoreApplication>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("ProfilerTool", text);
}

} // namespace

ProfilerTool::ProfilerTool()
    : m_icon(QStringLiteral("tavrel-lum"))
{
}

ProfilerTool *ProfilerTool::instance()
{
    static ProfilerTool *const tool = new ProfilerTool;
    return tool;
}

bool ProfilerTool::isNamed(const QString &name) const
{
    return name == QLatin1String("profiler") || name == QLatin1String("profile")
        || name == QLatin1String("lum");
}

void ProfilerTool::printCmdLineArgError(const QString &message)
{
    qCritical("%s", qPrintable(tr("%1\n\nType lum --help for more information.").arg(message)));
}

QString ProfilerTool::getCanonicalName() const
{
    return QStringLiteral("lum");
}

QString ProfilerTool::getFriendlyName() const
{
    return tr("Tavrel LUM");
}

QString ProfilerTool::getShortFriendlyName() const
{
    return tr("LUM");
}

QIcon ProfilerTool::getIcon() const
{
    return m_icon.icon();
}

QString ProfilerTool::getHelpCollectionFile() const
{
    return QStringLiteral("strix-help.qhc");
}

QString ProfilerTool::getLauncherFileName() const
{
    return QStringLiteral("lum");
}

QString ProfilerTool::getUsageVerb() const
{
    return tr("profile");
}

QString ProfilerTool::getUsageAdjective(bool capitalised) const
{
    return capitalised ? tr("Profiling") : tr("profiling");
}

QString ProfilerTool::verboseArgumentDocString() const
{
    return tr("print extra information before and after a profiling job");
}

bool ProfilerTool::requiresSampler() const
{
    return true;
}

MainGUI *ProfilerTool::createLogic(MainWindow &window, const ArgParser *parser)
{
    return new LUMMainGUI(window, parser);
}

QObject *ProfilerTool::createScreenshots(MainWindow *window, MainGUI *logic, QObject *parent)
{
    return new LUMScreenshots(window, qobject_cast<LUMMainGUI *>(logic), parent);
}

ArgParser *ProfilerTool::createArgParserAndReadCommandLine(const QStringList &arguments,
                                                           Platform::Enum platform)
{
    auto *parser = new LUMArgParser(arguments, platform);
    parser->parseAll();
    return parser;
}
