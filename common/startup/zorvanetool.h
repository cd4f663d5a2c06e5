#pragma once

#include "common/launch/platformenum.h"

#include <QColor>
#include <QIcon>
#include <QList>
#include <QPixmap>
#include <QString>
#include <QStringList>

// One tool of the suite (the debugger or the profiler). Tool objects are
// process-wide singletons that live until exit; start-up registers them,
// debugger first, and picks the one the command line names. The rest of the
// program asks currentTool() which tool it serves.
//
// Every operation has a harmless default so that a test can stand in a tool
// that answers only what the code under test asks of it.
class ZorvaneTool
{
public:
    virtual ~ZorvaneTool();

    // Whether the tool answers to the name given with the tool option.
    virtual bool isNamed(const QString &name) const;
    virtual void printCmdLineArgError(const QString &message);
    virtual void printVersion();
    virtual void printHelp();
    virtual bool isLogicInitialised() const;
    // Switches the main window over to another tool.
    virtual void switchToTool(ZorvaneTool *tool);
    // Builds the command-line parser for a delayed switch to this tool (or
    // for the arguments of a reverse connection); the parser's error text,
    // or a null string when the arguments were taken.
    virtual QString setGlobalArgParser(const QStringList &arguments, Platform::Enum platform);
    virtual bool isOfflineOnly() const;
    virtual QString getCanonicalName() const;
    virtual QString getFriendlyName() const;
    virtual QString getShortFriendlyName() const;
    virtual QString getHelpCollectionFile() const;
    virtual QString getLauncherFileName() const;
    // "<suite> <version> - <friendly name>\n": the first line of the help.
    virtual QString getCmdLineHeader() const;
    virtual QIcon getIcon() const;
    virtual QPixmap getAboutPixmap() const;
    virtual QString getRunHelpPage() const;
    // What the tool does to a program ("debug").
    virtual QString getUsageVerb() const;
    virtual QString getUsageAdjective(bool capitalised) const;
    virtual QString verboseArgumentDocString() const;
    virtual bool isDebugger() const;
    // The tool needs the sampler library inside the program.
    virtual bool requiresSampler() const;
    virtual QColor toolAccentColour() const;
    // The profiler is showing a profile.
    virtual bool isViewingLum() const;
    virtual void setViewingLum(bool viewing);

    // The registry: appended in registration order, without a check for
    // duplicates, so the first registered tool wins a shared name.
    static void registerTool(ZorvaneTool *tool);
    static QList<ZorvaneTool *> registeredTools();
    static QStringList getRegisteredCanonicalNames();
    // The first registered tool that answers to the name; null when none.
    static ZorvaneTool *forName(const QString &name);

    // The tool this run serves; null until start-up has chosen one. The
    // setters only store the pointer: nobody is told.
    static ZorvaneTool *currentTool();
    static void setInitialTool(ZorvaneTool *tool);
    static void setToolFromDelayedSwitch(ZorvaneTool *tool);
    static void setInitialToolForUnitTest_DoNotUseInProductionCode(ZorvaneTool *tool);
    static void setCurrentTool(ZorvaneTool *tool);

    // Tools are equal when the other answers to this one's canonical name.
    bool operator==(const ZorvaneTool &other) const;
    bool operator!=(const ZorvaneTool &other) const { return !(*this == other); }
};
