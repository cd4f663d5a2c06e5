#include "common/mainwindow/zorvanetoolwithlogic.h"

#include "common/mainwindow/maingui.h"
#include "common/mainwindow/mainwindow.h"
#include "common/startup/argparser.h"

#include <cstdio>

namespace {

void writeToStdout(const QString &text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

} // namespace

ZorvaneToolWithLogic::~ZorvaneToolWithLogic()
{
    deleteLogic();
}

void ZorvaneToolWithLogic::switchToTool(ZorvaneTool *) { }

QString ZorvaneToolWithLogic::setGlobalArgParser(const QStringList &, Platform::Enum)
{
    return QString();
}

void ZorvaneToolWithLogic::printVersion()
{
    writeToStdout(MainGUI::getAboutText(true) + QLatin1Char('\n'));
}

void ZorvaneToolWithLogic::printHelp()
{
    QString help = getCmdLineHeader();
    if (ArgParser::commandLine)
        help += ArgParser::commandLine->getHelpText();
    writeToStdout(help);
}

bool ZorvaneToolWithLogic::shouldEnableDebugLogging() const
{
    return false;
}

bool ZorvaneToolWithLogic::configureOfflineSupport(const ArgParser *)
{
    return false;
}

ZorvaneToolWithLogic *ZorvaneToolWithLogic::currentToolWithLogic()
{
    return dynamic_cast<ZorvaneToolWithLogic *>(ZorvaneTool::currentTool());
}

MainGUI *ZorvaneToolWithLogic::createInitialLogic(const ArgParser *parser)
{
    ZorvaneToolWithLogic *tool = currentToolWithLogic();
    if (!tool)
        return nullptr;
    if (!tool->m_logic) {
        tool->m_logic = tool->createLogic(*MainWindow::getWindow(), parser);
        tool->m_logic->init();
        tool->m_logic->initMenuBar();
        tool->m_logic->initWindowLayout();
    }
    return tool->m_logic;
}

void ZorvaneToolWithLogic::switchCurrentTool(ZorvaneToolWithLogic *, const QString &)
{
    // One window serves one tool for the whole run so far: there is no
    // delayed switch to queue. Shutdown calls this with no tool.
}

void ZorvaneToolWithLogic::deleteLogic()
{
    delete m_logic;
    m_logic = nullptr;
}
