/*
 * Runs the launch dialog: it builds a scrolling column of collapsible sections, fills them from
 * the shared configuration and writes the user's choices back. The constructor creates the widgets
 * in setupForm, which connects their signals at its end, and init then attaches the configuration,
 * the controller and the lists of recent entries. readConfig moves values from configuration to
 * form and updateConfig moves them back; between the two, the form holds the user's unsaved edits.
 * Sections that are hidden or have lost their check box carry no choice, and several methods test
 * for that before trusting a tick.
 */
#include "common/run/kivrun.h"

#include "common/config/kivconfig.h"
#include "common/config/recentlyuseditemsmodel.h"
#include "common/portal/portal.h"
#include "common/remote/remotelaunchmanager.h"
#include "common/run/mpiconfigurationwidget.h"
#include "common/startup/frontendapplicationproperties.h"
#include "common/widgets/filedialog.h"
#include "common/widgets/guiutil.h"
#include "common/widgets/windowscrollarea.h"
#include "debugger/session/morphable.h"
#include "common/run/pluginselector.h"
#include "gui-util/detailsbutton.h"
#include "gui-util/detailswidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTextEdit>
#include <QVBoxLayout>

// Q_INIT_RESOURCE must not be used inside a namespace, so this function stands outside the unnamed
// one below.
static void initRunDialogResources()
{
    Q_INIT_RESOURCE(run);
}

namespace {

// May be null, so callers test the result before using it.
KIVConfig *config()
{
    return KIVConfig::getInstance();
}

// Without a portal the text is returned as it is, variables included.
QString expanded(const QString &text)
{
    Portal *portal = Portal::getInstance();
    return portal ? portal->expandVariables(text) : text;
}

QComboBox *makeCombo(QWidget *parent, const char *name)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setEditable(true);
    // Pressing Enter does not add the typed text to the list: the entries come from the
    // recent-items models that init sets.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setDuplicatesEnabled(false);
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return box;
}

QPushButton *makeFolderButton(QWidget *parent, const char *name)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setIcon(QIcon(QStringLiteral(":/folder.png")));
    return button;
}

// Gives a file chooser its starting directory: "/data/run/a.out" yields "/data/run". Variables are
// expanded first, since the chooser needs a real path; an empty text yields an empty directory.
QString directoryOf(const QString &text)
{
    const QString path = expanded(text);
    return path.isEmpty() ? QString() : QFileInfo(path).path();
}

} // namespace

KIVRun::KIVRun(RunController *controller, QWidget *parent)
    : QDialog(parent, Qt::WindowFlags())
    , mController(controller)
{
    // Resources are registered before setupForm, which loads icons by resource path, and init
    // comes last because it uses the widgets that setupForm creates.
    initRunDialogResources();
    setObjectName(QStringLiteral("KIVRun"));
    setupForm();
    GuiUtil::applyLaunchDialogAttributes(this);
    init();
}

KIVRun::~KIVRun() = default;

// Sections appear in the order of the calls. checked counts just when checkBox is set, and
// contents may be null for a section that consists of its header alone or gets its contents
// elsewhere.
DetailsWidget *KIVRun::addSection(const char *name, bool checkBox, bool checked,
                                  QWidget *contents, bool ignoredWidth)
{
    auto *section = new DetailsWidget(scrollAreaWidgetContents);
    section->setObjectName(QLatin1String(name));
    // A long summary (a long command line) wraps rather than widen the
    // dialog.
    section->setSummaryWordWrap(true);
    section->setUseCheckBox(checkBox);
    if (checkBox)
        section->setChecked(checked);
    // An ignored width keeps wide contents from setting the dialog's width; the section takes
    // whatever room the column has.
    if (ignoredWidth)
        section->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    if (contents)
        section->setWidget(contents);
    verticalLayout->addWidget(section);
    return section;
}

// Creates every widget before the first signal is connected, so the initial ticks and values set
// here do not call slots that would reach for widgets not yet made.
void KIVRun::setupForm()
{
    resize(554, 700);
    setSizeGripEnabled(true);
    setModal(false);

    wholeDialogLayout = new QVBoxLayout(this);
    wholeDialogLayout->setObjectName(QStringLiteral("wholeDialogLayout"));
    wholeDialogLayout->setSpacing(6);
    wholeDialogLayout->setContentsMargins(0, 0, 0, 0);
    wholeDialogLayout->setSizeConstraint(QLayout::SetMinimumSize);

    auto *area = new WindowScrollArea(this);
    scrollArea = area;
    scrollArea->setObjectName(QStringLiteral("scrollArea"));
    scrollArea->setFrameShape(QFrame::NoFrame);
    scrollArea->setWidgetResizable(true);
    // Created without a parent; the scroll area takes ownership in setWidget further down.
    scrollAreaWidgetContents = new QWidget();
    scrollAreaWidgetContents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    verticalLayout = new QVBoxLayout(scrollAreaWidgetContents);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(3);
    verticalLayout->setContentsMargins(11, 11, 11, 11);

    // Application.
    applicationDetailsWidgetContents = new QWidget();
    applicationDetailsWidgetContents->setObjectName(
        QStringLiteral("applicationDetailsWidgetContents"));
    auto *appLayout = new QVBoxLayout(applicationDetailsWidgetContents);
    auto *grid = new QGridLayout();
    grid->setObjectName(QStringLiteral("gridLayout_2"));
    grid->setSpacing(6);
    TextLabel1 = new QLabel(applicationDetailsWidgetContents);
    TextLabel1->setObjectName(QStringLiteral("TextLabel1"));
    appName = makeCombo(applicationDetailsWidgetContents, "appName");
    selectButton = makeFolderButton(applicationDetailsWidgetContents, "selectButton");
    TextLabel1_2 = new QLabel(applicationDetailsWidgetContents);
    TextLabel1_2->setObjectName(QStringLiteral("TextLabel1_2"));
    arguments = makeCombo(applicationDetailsWidgetContents, "arguments");
    inputFileCheckBox = new QCheckBox(applicationDetailsWidgetContents);
    inputFileCheckBox->setObjectName(QStringLiteral("inputFileCheckBox"));
    inputFileCheckBox->setChecked(true);
    inputFile = makeCombo(applicationDetailsWidgetContents, "inputFile");
    inputFileBrowseButton = makeFolderButton(applicationDetailsWidgetContents,
                                             "inputFileBrowseButton");
    grid->addWidget(TextLabel1, 0, 0);
    grid->addWidget(appName, 0, 1);
    grid->addWidget(selectButton, 0, 2);
    grid->addWidget(TextLabel1_2, 1, 0);
    grid->addWidget(arguments, 1, 1, 1, 2);
    grid->addWidget(inputFileCheckBox, 2, 0);
    grid->addWidget(inputFile, 2, 1);
    grid->addWidget(inputFileBrowseButton, 2, 2);
    appLayout->addLayout(grid);
    auto *dirRow = new QHBoxLayout();
    label = new QLabel(applicationDetailsWidgetContents);
    label->setObjectName(QStringLiteral("label"));
    workingDirectory = makeCombo(applicationDetailsWidgetContents, "workingDirectory");
    workingDirectoryBrowseButton = makeFolderButton(applicationDetailsWidgetContents,
                                                    "workingDirectoryBrowseButton");
    dirRow->addWidget(label);
    dirRow->addWidget(workingDirectory);
    dirRow->addWidget(workingDirectoryBrowseButton);
    appLayout->addLayout(dirRow);
    TextLabel1->setBuddy(appName);
    TextLabel1_2->setBuddy(arguments);
    label->setBuddy(workingDirectory);
    applicationDetailsWidget = addSection("applicationDetailsWidget", false, false,
                                          applicationDetailsWidgetContents, true);
    applicationDetailsWidget->setState(DetailsWidget::Expanded);

    // MPI.
    mpiDetailsWidgetContents = new MPIConfigurationWidget();
    mpiDetailsWidgetContents->setObjectName(QStringLiteral("mpiDetailsWidgetContents"));
    mpiDetailsWidget = addSection("mpiDetailsWidget", true, true, mpiDetailsWidgetContents, true);
    mpiDetailsWidget->setState(DetailsWidget::Expanded);

    // OpenMP.
    openmpDetailsWidgetContents = new QWidget();
    openmpDetailsWidgetContents->setObjectName(QStringLiteral("openmpDetailsWidgetContents"));
    auto *ompLayout = new QHBoxLayout(openmpDetailsWidgetContents);
    numThreadsLbl = new QLabel(openmpDetailsWidgetContents);
    numThreadsLbl->setObjectName(QStringLiteral("numThreadsLbl"));
    numOpenMPThreads = new QSpinBox(openmpDetailsWidgetContents);
    numOpenMPThreads->setObjectName(QStringLiteral("numOpenMPThreads"));
    // The box cannot hold -1, the value for "not set". That value exists just in
    // getNumOpenMPThreads and in the configuration.
    numOpenMPThreads->setRange(1, 8192);
    numOpenMPThreads->setValue(1);
    numThreadsLbl->setBuddy(numOpenMPThreads);
    ompLayout->addWidget(numThreadsLbl);
    ompLayout->addWidget(numOpenMPThreads);
    ompLayout->addStretch();
    openmpDetailsWidget = addSection("openmpDetailsWidget", true, true,
                                     openmpDetailsWidgetContents, false);
    openmpDetailsWidget->setState(DetailsWidget::Expanded);

    // GPUs.
    cudaDetailsWidgetContents = new QWidget();
    cudaDetailsWidgetContents->setObjectName(QStringLiteral("cudaDetailsWidgetContents"));
    auto *cudaLayout = new QVBoxLayout(cudaDetailsWidgetContents);
    cudaLayout->setObjectName(QStringLiteral("cudaDetailsLayout"));
    cudaTrackAllocsCheckBox = new QCheckBox(cudaDetailsWidgetContents);
    cudaTrackAllocsCheckBox->setObjectName(QStringLiteral("cudaTrackAllocsCheckBox"));
    cudaMemCheckCheckBox = new QCheckBox(cudaDetailsWidgetContents);
    cudaMemCheckCheckBox->setObjectName(QStringLiteral("cudaMemCheckCheckBox"));
    cudaLayout->addWidget(cudaTrackAllocsCheckBox);
    cudaLayout->addWidget(cudaMemCheckCheckBox);
    cudaDetailsWidget = addSection("cudaDetailsWidget", true, false, cudaDetailsWidgetContents,
                                   false);
    rocmDetailsWidget = addSection("rocmDetailsWidget", true, false, nullptr, false);
    intelXeDetailsWidget = addSection("intelXeDetailsWidget", true, false, nullptr, false);
    memoryDebuggingDetailsWidget = addSection("memoryDebuggingDetailsWidget", true, true,
                                              nullptr, true);
    queueSubmissionDetailsWidget = addSection("queueSubmissionDetailsWidget", true, true,
                                              nullptr, true);

    // Environment.
    auto *envContents = new QWidget();
    envContents->setObjectName(QStringLiteral("environmentDetailsWidgetContents"));
    auto *envLayout = new QVBoxLayout(envContents);
    environmentVariables = new QTextEdit(envContents);
    environmentVariables->setObjectName(QStringLiteral("environmentVariables"));
    environmentVariables->setAcceptRichText(false);
    environmentVariables->setMinimumSize(100, 100);
    envLayout->addWidget(environmentVariables);
    environmentDetailsWidget = addSection("environmentDetailsWidget", false, false, envContents,
                                          true);

    // Plug-ins.
    auto *pluginContents = new QWidget();
    pluginContents->setObjectName(QStringLiteral("pluginsDetailsWidgetContents"));
    auto *pluginLayout = new QHBoxLayout(pluginContents);
    pluginView = new QListWidget(pluginContents);
    pluginView->setObjectName(QStringLiteral("pluginView"));
    pluginView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    pluginView->setMinimumSize(100, 100);
    // Shares the row with the plug-in list; both are handed to the plug-in selector in init.
    noPluginsText = new QPlainTextEdit(pluginContents);
    noPluginsText->setObjectName(QStringLiteral("noPluginsText"));
    noPluginsText->setReadOnly(true);
    noPluginsText->setLineWidth(0);
    noPluginsText->setMinimumSize(100, 100);
    pluginLayout->addWidget(pluginView);
    pluginLayout->addWidget(noPluginsText);
    pluginsDetailsWidget = addSection("pluginsDetailsWidget", false, false, pluginContents, true);

    verticalLayout->addStretch();
    // Handed over once its layout and sections exist, as QScrollArea requires the widget's layout
    // to be in place before setWidget.
    area->setWidget(scrollAreaWidgetContents);
    wholeDialogLayout->addWidget(scrollArea);

    buttonHorizontalLayout = new QHBoxLayout();
    buttonHorizontalLayout->setObjectName(QStringLiteral("buttonHorizontalLayout"));
    buttonHorizontalLayout->setSpacing(6);
    buttonHorizontalLayout->setContentsMargins(10, -1, 10, 10);
    helpPushButton = new QPushButton(this);
    helpPushButton->setObjectName(QStringLiteral("helpPushButton"));
    optionsPushButton = new QPushButton(this);
    optionsPushButton->setObjectName(QStringLiteral("optionsPushButton"));
    runButton = new QPushButton(this);
    runButton->setObjectName(QStringLiteral("runButton"));
    cancelButton = new QPushButton(this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    buttonHorizontalLayout->addWidget(helpPushButton);
    buttonHorizontalLayout->addWidget(optionsPushButton);
    buttonHorizontalLayout->addStretch();
    buttonHorizontalLayout->addWidget(runButton);
    buttonHorizontalLayout->addWidget(cancelButton);
    wholeDialogLayout->addLayout(buttonHorizontalLayout);

    // The texts come before the connections, so setting them triggers no slot of the dialog.
    retranslateForm();
    connectForm();
}

// Wires the form's own widgets to each other and to the dialog's slots. Connections that need the
// configuration or the controller, or that must not fire during the first fill, are made in init.
// Qt calls the slots of one signal in the order of connection, and some pairs below rely on that.
void KIVRun::connectForm()
{
    connect(appName, &QComboBox::editTextChanged, this, &KIVRun::updateButtons);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(runButton, &QPushButton::clicked, this, &KIVRun::runClicked0);
    connect(selectButton, &QPushButton::clicked, this, &KIVRun::chooseApp);
    connect(optionsPushButton, &QPushButton::clicked, this, &KIVRun::optionsPushButton_clicked);
    connect(helpPushButton, &QPushButton::clicked, this, &KIVRun::helpPushButton_clicked);
    connect(inputFileBrowseButton, &QPushButton::clicked, this, &KIVRun::chooseInputFile);
    connect(appName, &QComboBox::editTextChanged, this, &KIVRun::updateApplicationSummaryText);
    connect(arguments, &QComboBox::editTextChanged, this, &KIVRun::updateApplicationSummaryText);
    connect(environmentVariables, &QTextEdit::textChanged, this,
            &KIVRun::updateEnvironmentSummaryText);
    connect(pluginView, &QListWidget::itemChanged, this, &KIVRun::updatePluginsSummaryText);
    connect(openmpDetailsWidget, &DetailsWidget::checked, this, &KIVRun::updateOpenMPSummaryText);
    connect(numOpenMPThreads, qOverload<int>(&QSpinBox::valueChanged), this,
            &KIVRun::updateOpenMPSummaryText);
    connect(cudaDetailsWidget, &DetailsWidget::checked, this, &KIVRun::updateCUDASummaryText);
    connect(cudaMemCheckCheckBox, &QCheckBox::toggled, this, &KIVRun::updateCUDASummaryText);
    connect(memoryDebuggingDetailsWidget, &DetailsWidget::checked, this,
            &KIVRun::updateMemoryDebuggingSummaryText);
    // Tracking GPU allocations needs CPU memory debugging: the two follow
    // each other.
    connect(cudaTrackAllocsCheckBox, &QCheckBox::clicked, memoryDebuggingDetailsWidget,
            &DetailsWidget::setChecked);
    // This direction uses setChecked, which does not emit clicked, so the change is not sent back
    // to the section and the two cannot chase each other.
    connect(memoryDebuggingDetailsWidget, &DetailsWidget::checked, cudaTrackAllocsCheckBox,
            &QCheckBox::setChecked);
    connect(cudaTrackAllocsCheckBox, &QCheckBox::clicked, this, &KIVRun::updateCUDASummaryText);
    // Needed besides the clicked connection, because a tick changed by the section emits no
    // clicked. It is connected after the line that moves the tick, so the summary sees the new
    // state.
    connect(memoryDebuggingDetailsWidget, &DetailsWidget::checked, this,
            &KIVRun::updateCUDASummaryText);
    // toggled also fires when code changes the tick, so the field and its button follow readConfig
    // as well as the user.
    connect(inputFileCheckBox, &QCheckBox::toggled, inputFileBrowseButton,
            &QWidget::setEnabled);
    connect(inputFileCheckBox, &QCheckBox::toggled, inputFile, &QWidget::setEnabled);
    connect(queueSubmissionDetailsWidget, &DetailsWidget::detailsClicked, this,
            &KIVRun::templateVariablesButton_clicked);
    runButton->setDefault(true);
    // Connected by hand although the slot's name has the form that connectSlotsByName looks for;
    // calling that as well could open the chooser twice.
    connect(workingDirectoryBrowseButton, &QPushButton::clicked, this,
            &KIVRun::on_workingDirectoryBrowseButton_clicked);
}

// Joins the finished form to the rest of the program. The order matters: the plug-in selector
// exists before the configuration is read, and the handler for a newly selected program is
// connected after the first fill.
void KIVRun::init()
{
    connect(mpiDetailsWidgetContents, &MPIConfigurationWidget::configButtonClicked, this,
            &KIVRun::configClicked);
    connect(mpiDetailsWidgetContents, &MPIConfigurationWidget::summaryTextNeedsUpdate, this,
            &KIVRun::onRuntimeSummaryTextNeedsUpdate);
    connect(mpiDetailsWidget, &DetailsWidget::checked, this,
            &KIVRun::onRuntimeSummaryTextNeedsUpdate);
    connect(queueSubmissionDetailsWidget, &DetailsWidget::checked, this,
            &KIVRun::onQueueSubmissionDetailsWidgetChecked);

    mAppProperties = std::make_unique<FrontendApplicationProperties>();
    mInputEnabled = true;
    mGroupMode = true;

    mPluginSelector = std::make_unique<PluginSelector>(pluginView, noPluginsText);
    updatePluginsSummaryText();

    Portal *portal = Portal::getInstance();
    // toPlainText returns a copy, so the text with the path filled in has to be set again. Without
    // a portal the marker is replaced by nothing.
    noPluginsText->setPlainText(
        noPluginsText->toPlainText().replace(QStringLiteral("%1"),
                                             portal ? portal->kivPath() : QString()));

    // The section's own widget: no parent until the section takes it.
    mQueueConfigureButton = new DetailsButton();
    mQueueConfigureButton->setDetailButtonText(tr("Configure..."), tr("Configure..."));
    connect(mQueueConfigureButton, &DetailsButton::clicked, this, &KIVRun::showQueueSettings);
    queueSubmissionDetailsWidget->setToolWidget(mQueueConfigureButton);
    queueSubmissionDetailsWidget->setDetailButtonText(tr("Parameters..."));

    setRunning(false);
    mAutoRestart = false;

    if (KIVConfig *c = config()) {
        connect(c, &KIVConfig::changed, this, qOverload<>(&KIVRun::configChanged));
        // The slot is named by a string that is resolved at run time: renaming
        // configChanged(QString) or changing its parameter would still compile but end these
        // notifications.
        for (const char *key : {"stops", "queue template variables", "memdebug", "mpirun dir"})
            c->addConfigListener(QLatin1String(key), this, SLOT(configChanged(QString)));
    }
    // Called once by hand, so that the form starts from the present configuration without waiting
    // for a change.
    configChanged();

    // Passing the controller's object as context lets Qt drop the connection when that object is
    // destroyed, so the captured pointer is not used afterwards. Without a controller the signal
    // has no receiver here.
    if (RunController *controller = mController.data())
        connect(this, &KIVRun::kill, mController.object(),
                [controller] { controller->killSession(); });

    // Connected after the first fill above, so that filling the form does not already check the
    // program.
    connect(appName, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &KIVRun::checkParams);

    if (KIVConfig *c = config()) {
        // Setting a model moves the current index and with it the edit text, so the text is saved
        // before and restored after. completer() is non-null because makeCombo made the box
        // editable. Matching respects case, as file names differing in case can be different
        // files.
        const auto useModel = [](QComboBox *box, RecentlyUsedItemsModel *model) {
            const QString text = box->currentText();
            box->setModel(model);
            box->setEditText(text);
            box->completer()->setCompletionMode(QCompleter::PopupCompletion);
            box->completer()->setCaseSensitivity(Qt::CaseSensitive);
        };
        {
            // Of the four boxes just this one has a handler for index changes; without the
            // blocker, setting its model would run checkParams for an entry nobody chose.
            const QSignalBlocker blocker(appName);
            useModel(appName, c->getRecentlyUsedExecutables());
        }
        useModel(arguments, c->getRecentlyUsedArguments());
        useModel(inputFile, c->getRecentlyUsedInputFiles());
        useModel(workingDirectory, c->getRecentlyUsedWorkingDirectories());
    }

    // Lowers the 100 pixels given in setupForm to one row of text plus the horizontal scroll bar.
    pluginView->setMinimumHeight(pluginView->fontMetrics().height()
                                 + pluginView->horizontalScrollBar()->sizeHint().height() + 2);
    environmentVariables->setMinimumHeight(3 * environmentVariables->fontMetrics().height());

    runButton->setDefault(false);
    runButton->setDefault(true);
    adjustSize(true);
    // Signals of the program box were blocked above, so the buttons are brought up to date by
    // hand.
    updateButtons();
}

QString KIVRun::getAppName() const
{
    // Expanded for use; updateConfig stores the text as typed, so variables stay variables in the
    // configuration.
    return expanded(appName->currentText());
}

void KIVRun::setAppName(const QString &name)
{
    appName->setEditText(name);
}

QString KIVRun::getWorkingDirectory() const
{
    // Returned as typed, unlike getAppName.
    return workingDirectory->currentText();
}

int KIVRun::getNumProcesses() const
{
    return mpiDetailsWidgetContents->getNumProcesses();
}

// The number to display while the user is still editing. An unticked MPI section gives 1, a ticked
// one gives the entered number, and 0 means that no number is in use.
int KIVRun::getShownNumProcesses() const
{
    // A tick in the MPI section counts before a run stores it. Attached
    // processes and core files are counted by the store.
    const KIVConfig *c = config();
    const bool attachedOrCores = c && (c->attachModeEnabled || c->coreModeEnabled);
    if (attachedOrCores || !offersChoice(mpiDetailsWidget))
        return getNumProcesses();
    if (!mpiDetailsWidget->isChecked())
        return 1;
    return mpiDetailsWidgetContents->isNumProcsUsed()
        ? mpiDetailsWidgetContents->getUnconstrainedNumProcs()
        : 0;
}

int KIVRun::getNumNodes() const
{
    return mpiDetailsWidgetContents->getNumNodes();
}

int KIVRun::getNumMpcTasks() const
{
    return mpiDetailsWidgetContents->getNumMpcTasks();
}

void KIVRun::setNumProcesses(int processes)
{
    mpiDetailsWidgetContents->setNumProcesses(processes);
}

bool KIVRun::isMPIEnabled() const
{
    return mpiDetailsWidget->isChecked();
}

void KIVRun::setMPIEnabled(bool enabled)
{
    mpiDetailsWidget->setChecked(enabled);
}

// A hidden section and attaching both count as enabled, since neither shows the user an off
// switch. The thread count tells the cases apart: while attaching, getNumOpenMPThreads gives -1.
bool KIVRun::isOpenMPEnabled() const
{
    const KIVConfig *c = config();
    return openmpDetailsWidget->isHidden() || openmpDetailsWidget->isChecked()
        || (c && c->attachModeEnabled);
}

// -1 means that no count is to be set: when attaching, in a manual launch, or with the section
// shown but unticked. A hidden section still gives the number in the box, so hiding it does not
// switch the count off.
int KIVRun::getNumOpenMPThreads() const
{
    const KIVConfig *c = config();
    if (c && (c->attachModeEnabled || c->manualLaunchModeEnabled))
        return -1;
    if (!openmpDetailsWidget->isHidden() && !openmpDetailsWidget->isChecked())
        return -1;
    return numOpenMPThreads->value();
}

bool KIVRun::isCudaEnabled() const
{
    const KIVConfig *c = config();
    // Attaching overrides the tick without clearing it, so the choice is still on the form
    // afterwards.
    return cudaDetailsWidget->isChecked() && !(c && c->attachModeEnabled);
}

bool KIVRun::isRocmEnabled() const
{
    return rocmDetailsWidget->isChecked();
}

bool KIVRun::isIntelXeEnabled() const
{
    return intelXeDetailsWidget->isChecked();
}

bool KIVRun::isAutoRestart() const
{
    return mAutoRestart;
}

void KIVRun::setAutoRestart(bool restart)
{
    mAutoRestart = restart;
}

bool KIVRun::isInputEnabled() const
{
    return mInputEnabled;
}

// Remembers whether input is allowed at all, then works out the widgets from three conditions: no
// session running, input allowed, and the box ticked. With the box ticked but a session running,
// the field and its button stay disabled.
void KIVRun::setInputEnabled(bool on)
{
    mInputEnabled = on;
    inputFileCheckBox->setEnabled(!mRunning && on);
    const bool fileUsable = !mRunning && mInputEnabled && inputFileCheckBox->isChecked();
    inputFile->setEnabled(fileUsable);
    inputFileBrowseButton->setEnabled(fileUsable);
}

bool KIVRun::isMpcApplication() const
{
    // False as long as the program's properties are not valid, which also covers a dialog where no
    // program has been examined yet.
    return mAppProperties && mAppProperties->isValid() && mAppProperties->isMPC();
}

QString KIVRun::getPluginPreloads() const
{
    // The selector is made in init; before that there are no preloads, and likewise no selected
    // plug-ins below.
    return mPluginSelector ? mPluginSelector->getPreloads() : QString();
}

QList<Plugin *> KIVRun::getSelectedPlugins() const
{
    return mPluginSelector ? mPluginSelector->getSelectedPlugins() : QList<Plugin *>();
}

void KIVRun::updatePluginList()
{
    if (mPluginSelector)
        mPluginSelector->loadPlugins();
}

// Hiding the section also protects the stored MPI choice, because updateConfig then skips its
// tick.
void KIVRun::showMPIConfig(bool on)
{
    mpiDetailsWidget->setVisible(on);
}

// Taken from the form as it stands, not from the configuration, so edits count before they are
// stored. The thread count may be -1 for "not set".
LaunchParams KIVRun::launchParams() const
{
    LaunchParams params;
    params.numMpcTasks = getNumMpcTasks();
    params.numProcesses = getNumProcesses();
    params.numNodes = getNumNodes();
    params.numOpenMPThreads = getNumOpenMPThreads();
    params.workingDirectory = workingDirectory->currentText();
    return params;
}

void KIVRun::killClicked()
{
    // Handled by the connection that init makes to the controller.
    emit kill();
}

// Runs on the cancel button in addition to reject. reject was connected first, so the dialog is
// already dismissed when the remote launch manager is asked to go back.
void KIVRun::disconnectFromPortal()
{
    if (RemoteLaunchManager *manager = RemoteLaunchManager::getInstance())
        manager->goBack(true);
}

// Overwrites the form with the configuration, so edits not yet stored by updateConfig are lost. It
// can run many times in the life of the dialog and must therefore leave no connection behind
// twice.
void KIVRun::readConfig()
{
    KIVConfig *c = config();
    if (!c)
        return;
    // A session sets the window's group mode to its own job's and leaves it
    // so when it ends; the job the dialog is to start is the configured one.
    if (!mRunning)
        Morphable::setGroupMode(configuredGroupMode(c));
    // The MPI section is filled first, because the launcher arguments scanned next are read from
    // it.
    mpiDetailsWidgetContents->readConfig();
    scanMPIArguments(mpiDetailsWidgetContents->getMpirunArguments());

    // The temporary "off" beats both the setting and the temporary "on": enabled and temporarily
    // disabled together give false. The GPU allocation box gets the same value, as the two are
    // kept in step.
    const bool memoryDebugging =
        (c->isMemoryDebuggingEnabled() || c->isMemoryDebuggingTemporarilyEnabled())
        && !c->isMemoryDebuggingTemporarilyDisabled();
    memoryDebuggingDetailsWidget->setChecked(memoryDebugging);
    cudaTrackAllocsCheckBox->setChecked(memoryDebugging);

    {
        // Blocking keeps the program box from updating summary and buttons while the form is half
        // filled. Both are done by hand instead: the summary below, the buttons at the end.
        const QSignalBlocker blocker(appName);
        appName->setEditText(c->application);
    }
    arguments->setEditText(c->arguments);
    updateApplicationSummaryText();

    mpiDetailsWidget->setChecked(c->isMPIEnabled());
    environmentVariables->setPlainText(c->getMPIEnvironmentVariables(false));

    inputFileCheckBox->setChecked(c->inputFileEnabled);
    inputFile->setEditText(c->inputFile);

    // The dialog works on its own value, which reaches the configuration again just through
    // updateConfig.
    mTemplateVariables = c->queueTemplateVariables;
    updateTemplateVariablesSummary();

    cudaMemCheckCheckBox->setChecked(c->isCudaMemcheckEnabled());

    // At most one GPU section is ticked. If the configuration names both CUDA and ROCm, each
    // excludes the other and neither is ticked.
    const bool cuda = c->isCudaEnabled();
    const bool rocm = c->isRocmEnabled();
    const bool xe = c->isIntelXeEnabled();
    cudaDetailsWidget->setChecked(cuda && !rocm && !xe);
    rocmDetailsWidget->setChecked(rocm && !cuda && !xe);
    intelXeDetailsWidget->setChecked(xe && !cuda && !rocm);

    workingDirectory->setEditText(c->getWorkingDirectory());
    openmpDetailsWidget->setChecked(c->isOpenMPEnabled());
    // The spin box clamps to its range of 1 to 8192, so a stored -1 appears as 1; the section's
    // tick tells that the count is not in use.
    numOpenMPThreads->setValue(c->getNumOpenMPThreads());

    // The stored queue choice may be on while the launch mode rules it out; the section then shows
    // unticked. updateConfig must not take that for the user's choice, hence its offersChoice
    // test.
    queueSubmissionDetailsWidget->setChecked(c->queueUsed && !c->attachModeEnabled
                                             && !c->manualLaunchModeEnabled && !c->noRun);

    // The extra handler is removed before it may be added again. Otherwise each read would add
    // another connection, and one click would go back several times; it would also survive a
    // change of launch mode.
    if (mDisconnectConnected) {
        disconnect(cancelButton, &QPushButton::clicked, this, &KIVRun::disconnectFromPortal);
        mDisconnectConnected = false;
    }
    // The button's text tells what it ends: the forwarded connection, the program, or just the
    // dialog.
    if (c->briskLaunchMode) {
        RemoteLaunchManager *manager = RemoteLaunchManager::getInstance();
        if (manager && manager->isForwarding()) {
            runButton->setFocus();
            cancelButton->setText(tr("Disconnect"));
            connect(cancelButton, &QPushButton::clicked, this, &KIVRun::disconnectFromPortal);
            mDisconnectConnected = true;
        } else {
            cancelButton->setText(tr("&Quit"));
        }
    } else {
        cancelButton->setText(tr("Cancel"));
    }
    updateButtons();
}

// isHidden is true just for a section hidden explicitly. isVisible would also fail while the
// dialog itself is not on screen, and choices made there would be dropped.
bool KIVRun::offersChoice(const DetailsWidget *section)
{
    // A section without its check box (Brisk Launch, Manual Launch, no MPI)
    // or hidden by the launch mode shows no choice of the user's: it reads
    // as unticked, and storing that would undo the choice made in another
    // mode.
    return section->useCheckBox() && !section->isHidden();
}

// Stores the form in the configuration, the counterpart of readConfig. Choices that the launch
// mode hides are skipped, so they keep their stored value. In Brisk Launch mode it stops after the
// debugging and thread settings.
void KIVRun::updateConfig()
{
    KIVConfig *c = config();
    if (!c)
        return;
    // The MPI choice goes first: the number of processes the MPI widget
    // stores depends on it.
    if (!c->briskLaunchMode && offersChoice(mpiDetailsWidget))
        c->setMPIEnabled(mpiDetailsWidget->isChecked());
    mpiDetailsWidgetContents->updateConfig();
    c->setMemoryDebuggingEnabled(memoryDebuggingDetailsWidget->isChecked());
    if (mPluginSelector)
        c->setSelectedPlugins(mPluginSelector->getSelectedPluginNames());
    // Goes through the getter rather than the tick, so a session that attaches stores CUDA as off.
    c->setCudaEnabled(isCudaEnabled());
    c->setRocmEnabled(isRocmEnabled());
    c->setIntelXeEnabled(isIntelXeEnabled());
    c->setCudaMemcheckEnabled(cudaMemCheckCheckBox->isChecked());
    // The plain tick, not isOpenMPEnabled, which would also report true for a hidden section or
    // while attaching.
    c->setOpenMPEnabled(openmpDetailsWidget->isChecked());
    // An unticked section is stored as -1, which the configuration summary lists as "Not set".
    c->setNumOpenMPThreads(getNumOpenMPThreads());

    // A Brisk Launch takes the program and its surroundings from its
    // command line.
    if (c->briskLaunchMode)
        return;
    // Stored with its variables unexpanded, so that they are resolved each time the program is
    // used.
    c->application = appName->currentText();
    c->setArguments(arguments->currentText());
    c->setMPIEnvironmentVariables(environmentVariables->toPlainText());
    c->setInputFile(inputFile->currentText());
    c->setInputFileEnabled(inputFileCheckBox->isChecked());
    c->setQueueTemplateVariables(mTemplateVariables);
    c->setWorkingDirectory(workingDirectory->currentText());
    if (offersChoice(queueSubmissionDetailsWidget))
        c->setQueueUsed(queueSubmissionDetailsWidget->isChecked());
}

// Setting the edit text does not change the current index, so the check connected to that signal
// does not run and is called here. The whole form is then stored, not just the program. Cancelling
// the chooser gives an empty name and changes nothing.
void KIVRun::chooseApp()
{
    const QString file = FileDialog::getRemoteExecutableFileName(
        this, tr("Choose Application"), directoryOf(appName->currentText()),
        QFileDialog::DontResolveSymlinks);
    if (file.isEmpty())
        return;
    appName->setEditText(file);
    checkParams();
    updateConfig();
}

void KIVRun::chooseInputFile()
{
    // The choice goes into the form alone and waits there for updateConfig. Links are not
    // resolved, so the path stays the one the user picked and not the link's target.
    const QString file = FileDialog::getRemoteOpenFileName(
        this, tr("Choose Input File"), directoryOf(inputFile->currentText()), tr("All (*)"),
        nullptr, QFileDialog::DontResolveSymlinks);
    if (!file.isEmpty())
        inputFile->setEditText(file);
}

void KIVRun::on_workingDirectoryBrowseButton_clicked()
{
    const QString directory = FileDialog::getRemoteExistingDirectory(
        this, tr("Choose Working Directory"), workingDirectory->currentText(),
        QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    // An empty result means that the chooser was cancelled; the directory entered before is kept.
    if (!directory.isEmpty())
        workingDirectory->setEditText(directory);
}
