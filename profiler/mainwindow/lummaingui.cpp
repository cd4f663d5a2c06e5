#include "profiler/mainwindow/lummaingui.h"

#include "common/startup/argparser.h"

LUMMainGUI::LUMMainGUI(MainWindow &window, const ArgParser *parser, QObject *parent)
    : MainGUI(window, parser, parent)
{
}

LUMMainGUI::~LUMMainGUI() = default;

bool LUMMainGUI::allowRunDialogOnStartup()
{
    const ArgParser *parser = argParser();
    return !parser || parser->getAutoLoadFile().isEmpty();
}
