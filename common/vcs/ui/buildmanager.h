#pragma once

#include "common/config/saveable.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTime>

#include <functional>
#include <memory>

class BuildCommand;
class BuildConfigDialog;
class BuildOutputDockWidget;
class EditorHost;
class Portal;
class QAction;

// Runs the user's build command in its working directory on the host of
// the sources, through the BuildCommand proxy of the source-code portal,
// and shows its output, start, end, duration and outcome. One per main
// window; the command and the directory go into the session file:
//   <buildmanager>
//     <build_command>make</build_command>
//     <build_working_directory>/src</build_working_directory>
//   </buildmanager>
class BuildManager : public QObject, public Saveable
{
    Q_OBJECT

public:
    explicit BuildManager(EditorHost *gui);
    ~BuildManager() override;

    // Makes the output dock of the window of the logic and places it there;
    // registered by the main-window shell, which owns the docks. Without
    // one, or without a logic, the output goes nowhere.
    using OutputViewMaker = std::function<BuildOutputDockWidget *(EditorHost *gui,
                                                                  BuildManager *manager)>;
    static void setOutputViewMaker(OutputViewMaker maker);

    bool loadFromXml(const QDomElement &element, bool onlyAutoSave) override;
    void saveToXml(QXmlStreamWriter &writer, bool onlyAutoSave) override;
    void setBuildDefaults();

    QAction *createBuildAction(bool withMenu, bool withShortcut);
    QAction *createConfigureBuildAction();
    QAction *createAbortAction();

    bool buildAvailable() const;
    bool abortAvailable() const;
    void notifyBuildRunning(bool running);
    void checkOrCreateBuildOutputDockWidget();

    QString buildCommand() const { return m_buildCommand; }
    QString workingDirectory() const { return m_workingDirectory; }
    QString defaultWorkingDirectory() const { return m_defaultWorkingDirectory; }
    bool isRunning() const { return m_running; }
    // Made on first use, over the window that was on top when this was made.
    BuildConfigDialog *configDialog() const;
    BuildOutputDockWidget *outputDock() const;
    BuildCommand *proxy() const { return m_proxy.get(); }

signals:
    void buildAvailableChanged(bool available);
    void abortAvailableChanged(bool available);
    void smoketestOnly_buildEnded();

public slots:
    void build();
    void abort();
    void openBuildConfigDialog();
    void onBuildConfigurationRequested(const QString &command, const QString &workingDirectory);
    void onAboutToBuild();
    void onBuildAboutToFinish();
    void onBuildStarted();
    void onBuildFinished();
    void onBuildFailed(const QString &message);
    void onBuildAborted();
    void onBuildStdout(const QString &text);
    void onBuildStderr(const QString &text);
    void onEditingAllowedChanged();
    void onSourceCodePortalAboutToChange();
    void onSourceCodePortalChanged(Portal *portal);
    void smoketestOnly_build(const QString &command, const QString &workingDirectory);

private:
    void emitAvailability();
    void endOrphanedBuild();
    void showConfigDialog();
    void log(const QString &text) const;
    void appendError(const QString &text);

    EditorHost *m_gui;
    std::unique_ptr<BuildConfigDialog> m_configDialog;
    QPointer<QWidget> m_configDialogParent;
    QPointer<BuildOutputDockWidget> m_dock;
    QString m_workingDirectory;
    QString m_defaultWorkingDirectory;
    QString m_buildCommand;
    std::unique_ptr<BuildCommand> m_proxy;
    bool m_running = false;
    QTime m_startTime;
    QElapsedTimer m_elapsed;
    bool m_buildAfterConfiguration = false;
};
