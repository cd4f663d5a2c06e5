/*
 * Presents the profiler to code that works with tools in general: fixed names, help locations,
 * wording and colour, plus factories for its parser, main-window logic and screenshot object. A
 * single instance serves the whole process. Apart from the icon, the only state is the viewing
 * flag, which lives at file scope and not in the object. Creating the parser also sets up a
 * rank-list check that is shared and not tied to that one parser.
 */
#include "common/startup/app/profilertool.h"

#include "common/mainwindow/maingui.h"
#include "common/utils/singleton.h"
#include "common/utils/zorvaneglobals.h"
#include "common/widgets/processsetvalidator.h"
#include "profiler/mainwindow/lummaingui.h"
#include "profiler/session/lumargparser.h"
#include "screenshots/profiler/lumscreenshots.h"

#include <QCoreApplication>
#include <QDir>

namespace {

// Texts are looked up in the "QObject" context, not one named after the class; translations filed
// there are missed if this name changes.
QString tr(const char *text)
{
    return QCoreApplication::translate("QObject", text);
}

// False until setViewingLum is called; after that it holds the value of the last call.
bool viewingLum = false;

} // namespace

ProfilerTool::ProfilerTool()
    : m_icon(QStringLiteral("tavrel-lum"))
{
}

ProfilerTool *ProfilerTool::instance()
{
    // Made on the first call and not deleted, so the pointer stays valid while other statics are
    // destroyed at exit.
    static ProfilerTool *const tool = new ProfilerTool;
    return tool;
}

bool ProfilerTool::isNamed(const QString &name) const
{
    // The match is exact and case-sensitive: "prof" is accepted, "Prof" is not.
    return name == QLatin1String("profiler") || name == QLatin1String("prof")
        || name == QLatin1String("lum");
}

void ProfilerTool::printCmdLineArgError(const QString &message)
{
    // The finished text goes in through "%s", so percent signs in the message are printed and not
    // read as a format.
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

QPixmap ProfilerTool::getAboutPixmap() const
{
    // A missing or unreadable image gives a null pixmap, not an error.
    return QPixmap(QDir(Singleton<ZorvaneGlobals>::instance()->iconsPath())
                       .filePath(QStringLiteral("32x32/tavrel-lum.png")));
}

QString ProfilerTool::getRunHelpPage() const
{
    return QStringLiteral("lum/get_started_lum/profile_a_program.html#profile-a-program");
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
    return tr("print extra information before and after an offline job");
}

bool ProfilerTool::requiresSampler() const
{
    return true;
}

QColor ProfilerTool::toolAccentColour() const
{
    return QColor(19, 165, 56);
}

bool ProfilerTool::isViewingLum() const
{
    return viewingLum;
}

void ProfilerTool::setViewingLum(bool viewing)
{
    viewingLum = viewing;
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
    // Must come before parseAll, so that the check is in place when the arguments are read.
    LUMAndYardstickCommonArgs::setRankListChecker(&ProcessSetValidator::readRankList);
    auto *parser = new LUMArgParser(arguments, platform);
    parser->parseAll();
    return parser;
}

bool ProfilerTool::configureOfflineSupport(const ArgParser *parser)
{
    return addConsoleOfflineLogs(parser);
}
