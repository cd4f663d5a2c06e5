#pragma once

#include "common/startup/zorvanetool.h"

class ArgParser;
class MainGUI;
class MainWindow;

// A tool that owns a main-window logic, made once for the main window.
class ZorvaneToolWithLogic : public ZorvaneTool
{
public:
    ~ZorvaneToolWithLogic() override;

    bool isLogicInitialised() const override { return m_logic != nullptr; }
    void switchToTool(ZorvaneTool *tool) override;
    QString setGlobalArgParser(const QStringList &arguments, Platform::Enum platform) override;
    // The about text, and the tool's header with the command line's help,
    // on standard output.
    void printVersion() override;
    void printHelp() override;

    virtual MainGUI *createLogic(MainWindow &window, const ArgParser *parser) = 0;
    // Builds the tool's parser on the whole command line (program path
    // first) and parses it; the caller owns the parser, errors included.
    virtual ArgParser *createArgParserAndReadCommandLine(const QStringList &arguments,
                                                         Platform::Enum platform)
        = 0;
    virtual bool shouldEnableDebugLogging() const;
    // Prepares a run without a user; true for such a run.
    virtual bool configureOfflineSupport(const ArgParser *parser);

    // The current tool, when it has a logic to own.
    static ZorvaneToolWithLogic *currentToolWithLogic();
    // For the current tool, when it has no logic yet: makes it on the main
    // window and initialises it. Null without a current tool.
    static MainGUI *createInitialLogic(const ArgParser *parser);
    // Switches the window to another tool later (null for none).
    static void switchCurrentTool(ZorvaneToolWithLogic *tool, const QString &name);

    MainGUI *logic() const { return m_logic; }
    void deleteLogic();

private:
    MainGUI *m_logic = nullptr;
};
