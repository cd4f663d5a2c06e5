#pragma once

#include "common/mainwindow/zorvanetoolwithlogic.h"
#include "common/startup/cachedicon.h"

// The profiler's entry in the tool registry: its names, icons, help and
// wording, its version, help and errors, and the parser, logic, screenshot
// scenes and offline logs it creates.
class ProfilerTool : public ZorvaneToolWithLogic
{
public:
    static ProfilerTool *instance();

    bool isNamed(const QString &name) const override;
    // "<message>\n\nType lum --help for more information.", critically.
    void printCmdLineArgError(const QString &message) override;
    QString getCanonicalName() const override;
    QString getFriendlyName() const override;
    QString getShortFriendlyName() const override;
    QIcon getIcon() const override;
    QString getHelpCollectionFile() const override;
    QString getLauncherFileName() const override;
    QPixmap getAboutPixmap() const override;
    QString getRunHelpPage() const override;
    QString getUsageVerb() const override;
    QString getUsageAdjective(bool capitalised) const override;
    QString verboseArgumentDocString() const override;
    bool requiresSampler() const override;
    QColor toolAccentColour() const override;
    bool isViewingLum() const override;
    void setViewingLum(bool viewing) override;

    MainGUI *createLogic(MainWindow &window, const ArgParser *parser) override;
    // The tool's documentation-screenshot script on the window and logic;
    // its controller is null when the logic is not the tool's own.
    QObject *createScreenshots(MainWindow *window, MainGUI *logic, QObject *parent) override;
    // Installs the process list's rank check for the parser first.
    ArgParser *createArgParserAndReadCommandLine(const QStringList &arguments,
                                                 Platform::Enum platform) override;
    // A run without a user prints its messages and the program's output.
    bool configureOfflineSupport(const ArgParser *parser) override;

private:
    ProfilerTool();

    CachedIcon m_icon;
};
