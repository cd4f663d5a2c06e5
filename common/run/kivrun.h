#pragma once

#include "common/launch/launchparams.h"
#include "common/portal/applicationproperties.h"
#include "common/run/runcontroller.h"

#include <QDialog>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

class DetailsButton;
class DetailsWidget;
class FrontendApplicationProperties;
class KIVConfig;
class MPIConfigurationWidget;
class Plugin;
class PluginSelector;
class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QTextEdit;
class QVBoxLayout;
class TemplateDialog;

// The run dialog of both tools: what to start (program, arguments,
// standard input, working directory), the job size, the runtimes to follow
// (OpenMP, CUDA, ROCm, Intel Xe), memory debugging, queue submission,
// environment and plug-ins, each a collapsible section with a one-line
// summary. Every field is read from the configuration store each time the
// dialog is shown and written back before a start; Run checks the program
// against a probe, asks where needed and emits run().
//
// Questions, messages and the queue parameters dialog go through the
// virtual askMessage, showMessage and execTemplateDialog, so that a
// derived dialog (or a test) can answer them.
class KIVRun : public QDialog
{
    Q_OBJECT

public:
    KIVRun(RunController *controller, QWidget *parent = nullptr);
    ~KIVRun() override;

    QString getAppName() const;
    virtual void setAppName(const QString &name);
    QString getWorkingDirectory() const;
    int getNumProcesses() const;
    // The processes of the run as the dialog shows it, its MPI tick not yet
    // stored (what the store holds decides getNumProcesses).
    int getShownNumProcesses() const;
    int getNumNodes() const;
    int getNumMpcTasks() const;
    void setNumProcesses(int processes);
    bool isMPIEnabled() const;
    void setMPIEnabled(bool enabled);
    bool isOpenMPEnabled() const;
    int getNumOpenMPThreads() const;
    virtual bool isCudaEnabled() const;
    virtual bool isRocmEnabled() const;
    virtual bool isIntelXeEnabled() const;
    virtual bool isAutoRestart() const;
    virtual bool isInputEnabled() const;
    virtual bool isMpcApplication() const;
    virtual QString getPluginPreloads() const;
    virtual QList<Plugin *> getSelectedPlugins() const;
    virtual void initFromProperties(const QMap<QString, QVariant> &properties);
    void updatePluginList();
    LaunchParams launchParams() const;

    bool isRunning() const { return mRunning; }
    bool isAboutToRun() const { return mAboutToRun; }
    void setAboutToRun(bool aboutToRun);
    bool isGroupMode() const { return mGroupMode; }
    QMap<QString, QString> templateVariables() const { return mTemplateVariables; }
    FrontendApplicationProperties *applicationProperties() const { return mAppProperties.get(); }

    // GPU kinds: autodetection switches, a kind detected in the program
    // but another selected (detected, selected), and a program of two
    // kinds with neither chosen.
    bool autodetectCuda() const;
    bool autodetectRocm() const;
    bool autodetectIntelXe() const;
    QStringList detectedAndSelectdGpuMismatch() const;
    QStringList warnOnTwoGpusDetected() const;

    static QString maybeScriptQuestion(const QString &file);
    // The question when the MPI implementation cannot stop at main: go on
    // without it, or (offline) the advice to run again without it.
    static QString createStopLocationWarning(KIVConfig &config);
    // The group mode while no session runs: a job of many processes shown
    // in groups, unless single-process mode is on or no MPI is configured.
    // The dialog sets it when it is made and on each configuration change.
    static bool configuredGroupMode(KIVConfig *config);
    virtual bool checkApplicationProperties(const ApplicationProperties &properties,
                                            const QString &application);
    bool checkTemplateVariables(KIVConfig &config);

    void showGroupWidgets(bool on);
    void updateBriskLaunchOrManualLaunch();
    void adjustSize(bool layoutNow);
    // The height the dialog needs at the given width to show its sections
    // as they are, summaries wrapped, without scrolling.
    int heightForSections(int width) const;
    void layOutSections();

signals:
    void run();
    void kill();
    void showing();
    void hiding();
    void launchAssistant(QString page);
    // Asks the main window to show the options dialog at a page (0 System,
    // 1 Job Submission).
    void optionsRequested(int page);
    // Tells the options dialog whether a session started from here runs.
    void runningStateChanged(bool running);

public slots:
    virtual void runClicked0();
    virtual void runClicked();
    virtual void killClicked();
    void disable();
    virtual void setRunning(bool isRunning);
    virtual bool checkParams();
    virtual void showMessage(const QString &message, const QString &helpLink = QString());
    virtual void configChanged();
    virtual void configClicked();
    virtual void queueMode(bool on);
    virtual void showMPIConfig(bool on);
    virtual void setRunningFalse();
    virtual void setAutoRestart(bool restart);
    virtual void scanMPIArguments(const QString &text);
    virtual void setInputEnabled(bool on);
    virtual void updateButtons();
    virtual void readConfig();
    virtual void updateConfig();
    virtual void configChanged(const QString &what);
    void updateQueueMode();
    virtual void templateVariablesButton_clicked();
    virtual void helpPushButton_clicked();
    virtual void optionsPushButton_clicked();

protected slots:
    void init();
    void setVisible(bool visible) override;

protected:
    // A Yes/No question, No the default and Escape button; returns the
    // QMessageBox button pressed.
    virtual int askMessage(const QString &text);
    // Runs the queue parameters dialog; true when accepted.
    virtual bool execTemplateDialog(TemplateDialog &dialog);
    virtual void updateMemoryDebuggingSummaryText();
    // Whether the section shows the user a choice to store in this mode.
    static bool offersChoice(const DetailsWidget *section);

    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

    // The form.
    QVBoxLayout *wholeDialogLayout = nullptr;
    QScrollArea *scrollArea = nullptr;
    QWidget *scrollAreaWidgetContents = nullptr;
    QVBoxLayout *verticalLayout = nullptr;
    DetailsWidget *applicationDetailsWidget = nullptr;
    QWidget *applicationDetailsWidgetContents = nullptr;
    QLabel *TextLabel1 = nullptr;
    QComboBox *appName = nullptr;
    QPushButton *selectButton = nullptr;
    QLabel *TextLabel1_2 = nullptr;
    QComboBox *arguments = nullptr;
    QCheckBox *inputFileCheckBox = nullptr;
    QComboBox *inputFile = nullptr;
    QPushButton *inputFileBrowseButton = nullptr;
    QLabel *label = nullptr;
    QComboBox *workingDirectory = nullptr;
    QPushButton *workingDirectoryBrowseButton = nullptr;
    DetailsWidget *mpiDetailsWidget = nullptr;
    MPIConfigurationWidget *mpiDetailsWidgetContents = nullptr;
    DetailsWidget *openmpDetailsWidget = nullptr;
    QWidget *openmpDetailsWidgetContents = nullptr;
    QLabel *numThreadsLbl = nullptr;
    QSpinBox *numOpenMPThreads = nullptr;
    DetailsWidget *cudaDetailsWidget = nullptr;
    QWidget *cudaDetailsWidgetContents = nullptr;
    QCheckBox *cudaTrackAllocsCheckBox = nullptr;
    QCheckBox *cudaMemCheckCheckBox = nullptr;
    DetailsWidget *rocmDetailsWidget = nullptr;
    DetailsWidget *intelXeDetailsWidget = nullptr;
    DetailsWidget *memoryDebuggingDetailsWidget = nullptr;
    DetailsWidget *queueSubmissionDetailsWidget = nullptr;
    DetailsWidget *environmentDetailsWidget = nullptr;
    QTextEdit *environmentVariables = nullptr;
    DetailsWidget *pluginsDetailsWidget = nullptr;
    QListWidget *pluginView = nullptr;
    QPlainTextEdit *noPluginsText = nullptr;
    QHBoxLayout *buttonHorizontalLayout = nullptr;
    QPushButton *helpPushButton = nullptr;
    QPushButton *optionsPushButton = nullptr;
    QPushButton *runButton = nullptr;
    QPushButton *cancelButton = nullptr;

private slots:
    void disconnectFromPortal();
    void updateTemplateVariablesSummary();
    void updateApplicationSummaryText();
    void updateEnvironmentSummaryText();
    void updatePluginsSummaryText();
    void updateOpenMPSummaryText();
    void updateCUDASummaryText();
    void chooseApp();
    void chooseInputFile();
    void on_workingDirectoryBrowseButton_clicked();
    void onQueueSubmissionDetailsWidgetChecked(bool checked);
    void showQueueSettings();
    void onRuntimeSummaryTextNeedsUpdate();
    // A section opened while the dialog shows: the dialog grows downward,
    // within the screen, before its sections scroll.
    void growForSections();

private:
    void setupForm();
    void retranslateForm();
    void connectForm();
    DetailsWidget *addSection(const char *name, bool checkBox, bool checked, QWidget *contents,
                              bool ignoredWidth);
    // The busy cursor of the checks; balanced however the checks end.
    void setBusy(bool busy);
    // Asks; false (and the start abandoned) unless the answer is Yes.
    bool ask(const QString &text);
    void stopRun();
    bool gpuWarningMessage(const QString &file, const QString &kind);
    void addRecentlyUsed(const QString &application, const QString &argumentText);
    bool isSelected(const QString &kind) const;
    QString friendlyName() const;

    RunControllerPointer<RunController> mController;
    std::unique_ptr<FrontendApplicationProperties> mAppProperties;
    std::unique_ptr<PluginSelector> mPluginSelector;
    DetailsButton *mQueueConfigureButton = nullptr;
    QMap<QString, QString> mTemplateVariables;
    bool mInputEnabled = true;
    bool mRunning = false;
    bool mAutoRestart = false;
    bool mGroupMode = true;
    bool mSizeAdjusted = false;
    bool mAboutToRun = false;
    bool mBusy = false;
    bool mDisconnectConnected = false;
};
