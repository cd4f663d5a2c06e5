#include "common/mainwindow/maingui.h"

#include "common/config/kivconfig.h"
#include "common/mainwindow/mainwindow.h"
#include "common/startup/branding.h"
#include "common/utils/syscalls.h"
#include "common/utils/version.h"
#include "debugger/logbook/offlinesupport.h"

#include <QCoreApplication>

namespace {

struct ToolInstances
{
    ZorvaneTool *debugger = nullptr;
    ZorvaneTool *profiler = nullptr;
};

ToolInstances &toolInstances()
{
    static ToolInstances instances;
    return instances;
}

} // namespace

MainGUI::MainGUI(MainWindow &window, const ArgParser *parser, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_parser(parser)
{
}

MainGUI::~MainGUI() = default;

void MainGUI::init() { }

void MainGUI::initMenuBar() { }

void MainGUI::initWindowLayout() { }

void MainGUI::registerDefaultStartupAction() { }

void MainGUI::connectToRemoteSystemFromCmdLine() { }

void MainGUI::showWelcomePage() { }

void MainGUI::killSession()
{
    QCoreApplication::exit(0);
}

void MainGUI::setDebuggerToolInstance(ZorvaneTool *tool)
{
    toolInstances().debugger = tool;
}

void MainGUI::setProfilerToolInstance(ZorvaneTool *tool)
{
    toolInstances().profiler = tool;
}

ZorvaneTool *MainGUI::debuggerToolInstance()
{
    return toolInstances().debugger;
}

ZorvaneTool *MainGUI::profilerToolInstance()
{
    return toolInstances().profiler;
}

QString MainGUI::getAboutText(bool plainText, const QObject *)
{
    const QString lineBreak = plainText ? QStringLiteral("\n") : QStringLiteral("<br>");
    QStringList lines;
    lines << QStringLiteral("%1 %2").arg(QLatin1String(Branding::SuiteName), sc_version());
    lines << QCoreApplication::translate("MainGUI", "Build %1 (%2), %3")
                 .arg(QLatin1String(Version::VCS_COMMIT_ID).left(12),
                      Version::buildhostArchOsVersion(), QLatin1String(Version::COMPILATION_DATE));
    lines << QStringLiteral("Qt %1").arg(QLatin1String(qVersion()));
    return lines.join(lineBreak);
}

QString MainGUI::createStopLocationWarning(KIVConfig &config)
{
    QString text = tr("<p>%1 launch does not support <tt>--start-at-main</tt>.</p>")
                       .arg(config.getMPIVersionInfo().getDisplayName());
    if (!OfflineSupport::isOffline())
        text += tr("<p>Would you like to continue without it?</p>");
    return text;
}
