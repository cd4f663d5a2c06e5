#pragma once

#include "common/launch/mpiversioninfo.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpacerItem;
class QSpinBox;
class QToolButton;
class QVBoxLayout;
class RanksWidget;

// The MPI section of the run dialog: the implementation with a button to
// change it, the launcher's arguments and the job size (processes, nodes,
// processes per node, MPC tasks). Which size parameters show, which may be
// switched off and which are compulsory follow the implementation, manual
// launch and, in queue mode, the tags the queue template requires. Linked,
// processes = nodes x processes per node holds while the user types. In
// Brisk Launch mode only the launch command is shown.
class MPIConfigurationWidget : public QWidget
{
    Q_OBJECT

public:
    explicit MPIConfigurationWidget(QWidget *parent = nullptr);
    ~MPIConfigurationWidget() override;

    // Mode and configuration.
    void queueModeChanged(bool on);
    void readConfig();
    void updateConfig();
    // Reads which size parameters the queue template requires; false, with
    // the flags left alone, when there is no template or it cannot be read.
    bool readTemplateFile();
    void updateWidgetVisibility();
    // "np" and "ppn".
    void initFromProperties(const QMap<QString, QVariant> &properties);
    MPIVersionInfo getMPIVersionInfo() const;

    // Job size; 0 for a parameter that is not used.
    int getNumProcesses() const;
    int getNumNodes() const;
    int getProcsPerNode() const;
    int getNumMpcTasks() const;
    int getUnconstrainedNumProcs() const;
    void setNumProcesses(int processes);
    bool isNumProcsUsed() const;
    bool isNumNodesUsed() const;
    bool isProcsPerNodeUsed() const;
    bool isNumProcsAvailable() const;
    bool isNumNodesAvailable() const;
    bool isProcsPerNodeAvailable() const;
    bool isNumProcsRequired() const;
    bool isNumNodesRequired() const;
    bool isProcsPerNodeRequired() const;
    // Required shows the label in place of the "use" check box.
    void setNumProcsRequired(bool required);
    void setNumNodesRequired(bool required);
    void setProcsPerNodeRequired(bool required);
    bool isProcsAndNodesLinked() const { return mLinked; }
    void setLinkProcsAndNodes(bool linked);
    void setLinkProcsAndNodesEnabled(bool enabled);
    bool canCalculateOneOfTheJobSizeParameters() const;
    void calculateAndApplyNumNodes();
    void calculateAndApplyNumProcs();

    // Launcher.
    QString getMpirunCommand() const;
    QString getMpirunArguments() const;
    void setMpiArguments(const QString &arguments);
    QString getMpiArgumentsLabelText() const;

    // The section's one-line rich-text summary; nameOnly gives only the
    // paradigm's name.
    QString getSummaryText(bool nameOnly) const;
    // The profiler's selection of ranks to profile is not valid.
    bool invalidRanksSelected() const;
    void updateSelectedRanksConfig();

    QList<QWidget *> mpcWidgets() const;
    QList<QWidget *> procsWidgets() const;
    QList<QWidget *> nodesWidgets() const;
    QList<QWidget *> ppnWidgets() const;
    QSet<QWidget *> linkWidgets() const;
    QSet<QCheckBox *> useJobSizeParameterCheckBoxes() const;
    QSet<QSpinBox *> jobSizeSpinBoxes() const;

signals:
    void summaryTextNeedsUpdate();
    void configButtonClicked();

public slots:
    void configChanged();
    void numMpcTasksChanged(int tasks);
    void onUseNumProcsToggled();
    void onUseNumNodesToggled();
    void onUseProcsPerNodeToggled();
    void calculateAndApplyNumNodesIfNecessary();
    void calculateAndApplyNumProcsIfNecessary();
    void onLinkProcsAndNodesButtonClicked();

private:
    void buildForm();
    void init();
    void fixGridLayout();
    bool isTemplateRequired(bool flag) const { return mQueueMode && flag; }
    bool isBriskLaunch() const;
    bool isManualLaunch() const;
    bool isNoMpi() const;
    bool isProfiler() const;

    bool mQueueMode = false;
    bool mTemplateNumProcs = false;
    bool mTemplateNumNodes = false;
    bool mTemplateProcsPerNode = false;
    bool mLinked = false;

    QVBoxLayout *verticalLayout = nullptr;
    QWidget *numProcsWidget = nullptr;
    QGridLayout *jobSizeTableLayout = nullptr;
    QLabel *numMpcTasksLbl = nullptr;
    QSpinBox *numMpcTasks = nullptr;
    QCheckBox *useNumProcs = nullptr;
    QSpinBox *numProc = nullptr;
    QCheckBox *useNumNodes = nullptr;
    QSpinBox *numNodes = nullptr;
    QCheckBox *useProcsPerNode = nullptr;
    QSpinBox *procsPerNode = nullptr;
    QVBoxLayout *linkProcsAndNodesLayout = nullptr;
    QLabel *topBracket = nullptr;
    QToolButton *linkProcsAndNodesButton = nullptr;
    QLabel *bottomBracket = nullptr;
    QSpacerItem *gridSpacer = nullptr;
    QWidget *mpiImplWidget = nullptr;
    QLabel *mpiName = nullptr;
    QPushButton *configButton = nullptr;
    QWidget *mpirunWidget = nullptr;
    QLineEdit *mpirunCmd = nullptr;
    QWidget *mpirunArgsWidget = nullptr;
    QLabel *mpirunArgumentsLabel = nullptr;
    QComboBox *mpirunarguments = nullptr;
    QCheckBox *procsToProfileCheckBox = nullptr;
    RanksWidget *mRanksWidget = nullptr;
    QLabel *numProcsLbl = nullptr;
    QLabel *numNodesLbl = nullptr;
    QLabel *procsPerNodeLbl = nullptr;
};
