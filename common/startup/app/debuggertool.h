#pragma once

#include "common/mainwindow/zorvanetoolwithlogic.h"
#include "common/startup/cachedicon.h"

// The debugger's entry in the tool registry: its names, version, help and
// command-line errors, its parser and its main-window logic.
class DebuggerTool : public ZorvaneToolWithLogic
{
public:
    static DebuggerTool *instance();

    bool isNamed(const QString &name) const override;
    // "<message>\n\nType kiv --help for more information.", critically.
    void printCmdLineArgError(const QString &message) override;
    QString getCanonicalName() const override;
    QString getFriendlyName() const override;
    QString getShortFriendlyName() const override;
    QIcon getIcon() const override;
    QPixmap getAboutPixmap() const override;
    QString getHelpCollectionFile() const override;
    QString getLauncherFileName() const override;
    QString getRunHelpPage() const override;
    QString getUsageVerb() const override;
    QString getUsageAdjective(bool capitalised) const override;
    QString verboseArgumentDocString() const override;
    bool isDebugger() const override;
    QColor toolAccentColour() const override;

    MainGUI *createLogic(MainWindow &window, const ArgParser *parser) override;
    // The tool's documentation-screenshot script on the window and logic;
    // its controller is null when the logic is not the tool's own.
    QObject *createScreenshots(MainWindow *window, MainGUI *logic, QObject *parent) override;
    ArgParser *createArgParserAndReadCommandLine(const QStringList &arguments,
                                                 Platform::Enum platform) override;
    bool configureOfflineSupport(const ArgParser *parser) override;

private:
    DebuggerTool();

    CachedIcon m_icon;
};
