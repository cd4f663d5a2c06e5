#pragma once

#include "common/startup/zorvanetool.h"

#include <QByteArray>
#include <QObject>

class ArgParser;
class LaunchParams;
class MainGUI;
class MainWindow;

// A tool that owns a main-window logic, built on the single main window.
// One logic exists at a time; a tool switch shuts the old one down, waits
// for it to be gone and builds the other tool's on the same window.
class ZorvaneToolWithLogic : public ZorvaneTool
{
public:
    // Deletes a logic still held (the program's shutdown normally has).
    ~ZorvaneToolWithLogic() override;

    bool isLogicInitialised() const override;
    void switchToTool(ZorvaneTool *tool) override;
    QString setGlobalArgParser(const QStringList &arguments, Platform::Enum platform) override;
    // The about text, and the tool's header with the command line's help,
    // on standard output.
    void printVersion() override;
    void printHelp() override;

    // Builds the tool's logic on the window and parser, not initialised.
    virtual MainGUI *createLogic(MainWindow &window, const ArgParser *parser) = 0;
    // The tool's documentation-screenshot driver; none by default.
    virtual QObject *createScreenshots(MainWindow *window, MainGUI *logic, QObject *parent);
    // Builds the tool's parser on the whole command line (program path
    // first) and parses it; the caller owns the parser, errors included.
    virtual ArgParser *createArgParserAndReadCommandLine(const QStringList &arguments,
                                                         Platform::Enum platform)
        = 0;
    // Whether the automatic logging mode writes a debug log for the launch:
    // only for small jobs (at most 64 processes).
    virtual bool shouldEnableDebugLogging(const LaunchParams &params) const;
    // Prepares a run without a user; true for such a run.
    virtual bool configureOfflineSupport(const ArgParser *parser);
    // What the suite's tools do for a run without a user: nobody reads the
    // windows, so the console takes the messages and the program's output,
    // in this order. True for such a run.
    static bool addConsoleOfflineLogs(const ArgParser *parser);

    // The current tool, when it has a logic to own.
    static ZorvaneToolWithLogic *currentToolWithLogic();
    // For the current tool: its logic, made on the main window and
    // initialised when it has none yet. Null without a current tool.
    static MainGUI *createInitialLogic(const ArgParser *parser);
    // Switches the window to another tool from the event loop; the slot
    // (Qt's string form, "1name()") of the new logic runs once when it has
    // started. Dropped while another switch is pending.
    static void switchCurrentTool(ZorvaneTool *tool, const char *startupSlot = nullptr);
    static bool isSwitchPending();
    // From the program's shutdown on, every switch request is dropped.
    static void blockToolSwitches();

    // The creation sequence for this tool on the window; nothing when the
    // tool already has a logic.
    void createAndInitLogic(MainWindow &window, const ArgParser *parser);
    MainGUI *logic() const { return mLogic; }
    void deleteLogic();
    // Forgets the logic without deleting it (it was deleted elsewhere).
    void clearLogicPtr() { mLogic = nullptr; }

private:
    MainGUI *mLogic = nullptr;
};

// Carries a tool switch through the event loop: run() shuts the current
// logic down; continueToolSwitch() runs once it is destroyed and builds the
// target tool's logic. Deletes itself at the end.
class DelayedSwitch : public QObject
{
    Q_OBJECT

public:
    DelayedSwitch(ZorvaneTool *target, const char *startupSlot);
    ~DelayedSwitch() override;

public slots:
    void run();
    void continueToolSwitch();

private:
    ZorvaneTool *mTarget;
    QByteArray mStartupSlot;
};
