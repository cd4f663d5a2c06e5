/*
 * Builds the form in which the user sets the job size, launcher arguments and profiled ranks of a
 * parallel run, and moves those values to and from the shared configuration. The current MPI
 * implementation, the launch mode and the queue template together decide which size parameters are
 * offered, compulsory or in use. That decision is taken from the configuration when asked for,
 * then turned into row visibility, and the grid is packed again from what is left showing.
 * Processes, nodes and processes per node can be linked, so that an edit to one recalculates
 * another with signals blocked. Visibility has to be settled before the link is evaluated, because
 * the link test reads which fields are hidden.
 */
#include "common/run/mpiconfigurationwidget.h"

#include "common/config/kivconfig.h"
#include "common/config/lumconfig.h"
#include "common/config/recentlyuseditemsmodel.h"
#include "debugger/session/morphable.h"
#include "common/portal/portal.h"
#include "common/config/nomenclature.h"
#include "common/run/templatefillertags.h"
#include "common/run/templateparser.h"
#include "common/startup/zorvanetool.h"
#include "common/utils/compactset.h"
#include "common/utils/parseargs.h"
#include "common/widgets/rankswidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <limits>

// Kept outside any namespace, because Q_INIT_RESOURCE declares an external function that would
// otherwise be looked up in the enclosing namespace and fail to link.
static void initRunResources()
{
    Q_INIT_RESOURCE(run);
}

namespace {

// Nodes times processes per node can reach about ten million times one million, far beyond an int,
// so the product of two such fields has to be formed in 64 bits.
constexpr int MaxCount = 9999999;
constexpr int MaxProcsPerNode = 999999;

// May be null, so callers here test the result and fall back to a neutral answer or leave the form
// as it is.
KIVConfig *config()
{
    return KIVConfig::getInstance();
}

// The lower bound of 1 is relied on elsewhere: the number of processes per node is used as a
// divisor, and a stored 0, meaning unspecified, is raised to 1 when put into such a box.
QSpinBox *makeSpinBox(QWidget *parent, const QString &name, int maximum,
                      const QString &whatsThis)
{
    auto *box = new QSpinBox(parent);
    box->setObjectName(name);
    box->setRange(1, maximum);
    box->setValue(1);
    box->setWhatsThis(whatsThis);
    return box;
}

// Starts checked, so a parameter that is available counts as used until the configuration is read
// or the user clears the box.
QCheckBox *makeCheckBox(QWidget *parent, const QString &name, const QString &text)
{
    auto *box = new QCheckBox(text, parent);
    box->setObjectName(name);
    box->setChecked(true);
    return box;
}

QLabel *makeLabel(QWidget *parent, const QString &name, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

// The launcher's arguments of the current run mode as one command line.
QString joinedMpiArguments(const KIVConfig &c)
{
    // Read back by parseArgs when stored: only what it would split or change
    // is quoted, and the rest shows as the user typed it.
    return joinArgs(c.getMpiArguments(LaunchConfig::Current));
}

} // namespace

// The order matters: the resources must be registered before buildForm loads icons and pixmaps
// from them, and init connects and fills widgets that buildForm creates.
MPIConfigurationWidget::MPIConfigurationWidget(QWidget *parent) : QWidget(parent)
{
    initRunResources();
    buildForm();
    init();
}

// Runs before the QWidget destructor deletes the children, so the grid can still be asked here
// whether it holds the bracket column.
MPIConfigurationWidget::~MPIConfigurationWidget()
{
    // Taken out of the grid while the link button is hidden: then no layout
    // owns the bracket column.
    if (jobSizeTableLayout->indexOf(linkProcsAndNodesLayout) < 0)
        delete linkProcsAndNodesLayout;
}

// Creates the widgets and their first placement. Rows are placed as if everything were shown;
// fixGridLayout later moves them according to visibility.
void MPIConfigurationWidget::buildForm()
{
    setObjectName(QStringLiteral("MPIConfigurationWidget"));
    resize(923, 338);
    setWindowTitle(tr("Form"));

    verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    auto *verticalLayout_7 = new QVBoxLayout;
    verticalLayout_7->setObjectName(QStringLiteral("verticalLayout_7"));
    verticalLayout->addLayout(verticalLayout_7);

    numProcsWidget = new QWidget(this);
    numProcsWidget->setObjectName(QStringLiteral("numProcsWidget"));
    numProcsWidget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    auto *verticalLayout_3 = new QVBoxLayout(numProcsWidget);
    verticalLayout_3->setContentsMargins(0, 0, 0, 0);
    jobSizeTableLayout = new QGridLayout;
    jobSizeTableLayout->setObjectName(QStringLiteral("jobSizeTableLayout"));
    verticalLayout_3->addLayout(jobSizeTableLayout);

    numMpcTasksLbl = makeLabel(numProcsWidget, QStringLiteral("numMpcTasksLbl"),
                               tr("Number of MPC Tasks:"));
    numMpcTasks = makeSpinBox(numProcsWidget, QStringLiteral("numMpcTasks"), MaxCount,
                              tr("Number of MPC tasks the program will use."));
    numMpcTasksLbl->setBuddy(numMpcTasks);
    useNumProcs = makeCheckBox(numProcsWidget, QStringLiteral("useNumProcs"),
                               tr("&Number of Processes:"));
    numProc = makeSpinBox(numProcsWidget, QStringLiteral("numProc"), MaxCount,
                          tr("Number of MPI/UPC processes the program will use."));
    useNumNodes = makeCheckBox(numProcsWidget, QStringLiteral("useNumNodes"),
                               tr("Number of Nodes:"));
    numNodes = makeSpinBox(numProcsWidget, QStringLiteral("numNodes"), MaxCount,
                           tr("Number of nodes program will use."));
    useProcsPerNode = makeCheckBox(numProcsWidget, QStringLiteral("useProcsPerNode"),
                                   tr("Processes per Node"));
    procsPerNode = makeSpinBox(numProcsWidget, QStringLiteral("procsPerNode"), MaxProcsPerNode,
                               tr("Number of processes per node the program will use."));
    procsPerNode->setSpecialValueText(QString());

    // Shown in place of a "use" check box when the parameter is compulsory.
    numProcsLbl =
        makeLabel(numProcsWidget, QStringLiteral("numProcsLbl"), tr("Number of Processes:"));
    // The buddy lets the mnemonic that configChanged puts in this label move the focus to the spin
    // box, as the check box is hidden whenever the label is shown.
    numProcsLbl->setBuddy(numProc);
    numNodesLbl = makeLabel(numProcsWidget, QStringLiteral("numNodesLbl"), tr("Number of Nodes:"));
    numNodesLbl->setBuddy(numNodes);
    procsPerNodeLbl =
        makeLabel(numProcsWidget, QStringLiteral("procsPerNodeLbl"), tr("Processes per Node"));
    // An explicit hide keeps the labels from appearing together with the form; they stay hidden
    // until a parameter turns out to be compulsory.
    numProcsLbl->hide();
    numNodesLbl->hide();
    procsPerNodeLbl->hide();

    jobSizeTableLayout->addWidget(numMpcTasksLbl, 0, 0);
    jobSizeTableLayout->addWidget(numMpcTasks, 0, 1);
    jobSizeTableLayout->addWidget(useNumProcs, 1, 0);
    jobSizeTableLayout->addWidget(numProc, 1, 1);
    jobSizeTableLayout->addWidget(useNumNodes, 2, 0);
    jobSizeTableLayout->addWidget(numNodes, 2, 1);
    jobSizeTableLayout->addWidget(useProcsPerNode, 3, 0);
    jobSizeTableLayout->addWidget(procsPerNode, 3, 1);

    linkProcsAndNodesLayout = new QVBoxLayout;
    linkProcsAndNodesLayout->setObjectName(QStringLiteral("linkProcsAndNodesLayout"));
    linkProcsAndNodesLayout->setSpacing(2);
    topBracket = makeLabel(numProcsWidget, QStringLiteral("topBracket"), QString());
    topBracket->setPixmap(QPixmap(QStringLiteral(":/bracket-top.png")));
    topBracket->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    linkProcsAndNodesButton = new QToolButton(numProcsWidget);
    linkProcsAndNodesButton->setObjectName(QStringLiteral("linkProcsAndNodesButton"));
    linkProcsAndNodesButton->setIcon(QIcon(QStringLiteral(":/24x24/chain-broken.png")));
    linkProcsAndNodesButton->setIconSize(QSize(12, 24));
    linkProcsAndNodesButton->setAutoRaise(true);
    linkProcsAndNodesButton->setToolTip(
        tr("Enable linking of the \"Number of Processes\" and \"Number of Nodes\" fields.\n\n"
           "When linked, editing one field will cause the value of the other field to be "
           "recalculated."));
    bottomBracket = makeLabel(numProcsWidget, QStringLiteral("bottomBracket"), QString());
    bottomBracket->setPixmap(QPixmap(QStringLiteral(":/bracket-bottom.png")));
    bottomBracket->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    linkProcsAndNodesLayout->addWidget(topBracket);
    linkProcsAndNodesLayout->addWidget(linkProcsAndNodesButton);
    linkProcsAndNodesLayout->addWidget(bottomBracket);
    // Column 2, starting at row 1 and two rows high, so that the brackets span the processes row
    // and the nodes row.
    jobSizeTableLayout->addLayout(linkProcsAndNodesLayout, 1, 2, 2, 1);
    // Takes up the spare width to the right, keeping the fields together on the left. It is kept
    // as a member because its height in rows changes with the number of visible rows.
    gridSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    jobSizeTableLayout->addItem(gridSpacer, 0, 3, 4, 1);
    verticalLayout_7->addWidget(numProcsWidget);

    mpiImplWidget = new QWidget(this);
    mpiImplWidget->setObjectName(QStringLiteral("mpiImplWidget"));
    mpiImplWidget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *implLayout = new QHBoxLayout(mpiImplWidget);
    implLayout->setSpacing(6);
    implLayout->setContentsMargins(0, 0, 0, 0);
    implLayout->addWidget(makeLabel(mpiImplWidget, QStringLiteral("implLbl"), tr("Implementation:")));
    mpiName = makeLabel(mpiImplWidget, QStringLiteral("mpiName"), QString());
    mpiName->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    mpiName->setWhatsThis(tr("The current MPI/UPC implementation, debugger, etc."));
    implLayout->addWidget(mpiName);
    configButton = new QPushButton(tr("C&hange..."), mpiImplWidget);
    configButton->setObjectName(QStringLiteral("configButton"));
    configButton->setShortcut(QKeySequence(tr("Alt+H")));
    configButton->setWhatsThis(tr("Change the MPI/UPC implementation, debugger, etc."));
    implLayout->addWidget(configButton);
    implLayout->addStretch();
    verticalLayout_7->addWidget(mpiImplWidget);

    mpirunWidget = new QWidget(this);
    mpirunWidget->setObjectName(QStringLiteral("mpirunWidget"));
    auto *mpirunLayout = new QHBoxLayout(mpirunWidget);
    mpirunLayout->setContentsMargins(0, 0, 0, 0);
    mpirunLayout->addWidget(makeLabel(mpirunWidget, QStringLiteral("mpirunCmdLabel"), tr("Command:")));
    mpirunCmd = new QLineEdit(mpirunWidget);
    mpirunCmd->setObjectName(QStringLiteral("mpirunCmd"));
    mpirunCmd->setReadOnly(true);
    mpirunCmd->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    mpirunLayout->addWidget(mpirunCmd);
    verticalLayout_7->addWidget(mpirunWidget);

    mpirunArgsWidget = new QWidget(this);
    mpirunArgsWidget->setObjectName(QStringLiteral("mpirunArgsWidget"));
    auto *argsLayout = new QHBoxLayout(mpirunArgsWidget);
    argsLayout->setContentsMargins(0, 0, 0, 0);
    mpirunArgumentsLabel = makeLabel(mpirunArgsWidget, QStringLiteral("mpirunArgumentsLabel"),
                                     tr("mpirun Arguments:"));
    argsLayout->addWidget(mpirunArgumentsLabel);
    mpirunarguments = new QComboBox(mpirunArgsWidget);
    mpirunarguments->setObjectName(QStringLiteral("mpirunarguments"));
    mpirunarguments->setEditable(true);
    // Pressing Enter must not add the typed text to the list, since init replaces the list with
    // the configuration's own model of recent arguments.
    mpirunarguments->setInsertPolicy(QComboBox::NoInsert);
    mpirunarguments->setDuplicatesEnabled(false);
    mpirunarguments->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    mpirunarguments->setWhatsThis(tr("Arguments passed to mpirun or equivalent."));
    argsLayout->addWidget(mpirunarguments);
    verticalLayout_7->addWidget(mpirunArgsWidget);

    auto *procsToProfileLayout = new QHBoxLayout;
    procsToProfileLayout->setObjectName(QStringLiteral("procsToProfileLayout"));
    procsToProfileCheckBox = new QCheckBox(tr("Processes to profile:"), this);
    procsToProfileCheckBox->setObjectName(QStringLiteral("procsToProfileCheckBox"));
    mRanksWidget = new RanksWidget(this);
    mRanksWidget->setObjectName(QStringLiteral("mRanksWidget"));
    mRanksWidget->setEnabled(false);
    procsToProfileLayout->addWidget(procsToProfileCheckBox);
    procsToProfileLayout->addWidget(mRanksWidget);
    verticalLayout_7->addLayout(procsToProfileLayout);

    // Focus follows the order on screen, with the link button between the two fields it joins.
    setTabOrder(numMpcTasks, useNumProcs);
    setTabOrder(useNumProcs, numProc);
    setTabOrder(numProc, linkProcsAndNodesButton);
    setTabOrder(linkProcsAndNodesButton, useNumNodes);
    setTabOrder(useNumNodes, numNodes);
    setTabOrder(numNodes, useProcsPerNode);
    setTabOrder(useProcsPerNode, procsPerNode);
    setTabOrder(procsPerNode, configButton);
    setTabOrder(configButton, mpirunCmd);
    setTabOrder(mpirunCmd, mpirunarguments);

    // Uses clicked and not toggled, so this reacts to the user alone. Code that checks the box
    // itself must also enable the ranks widget, as readConfig does.
    connect(procsToProfileCheckBox, &QCheckBox::clicked, mRanksWidget, &QWidget::setEnabled);
    connect(numProc, QOverload<int>::of(&QSpinBox::valueChanged), mRanksWidget,
            &RanksWidget::setTotalRanks);
}

// Must run once, after buildForm: a second call would connect the signals again and run each
// handler twice per change.
void MPIConfigurationWidget::init()
{
    mLinked = false;
    // The read-only command reads like a label.
    QPalette palette = mpirunCmd->palette();
    palette.setBrush(QPalette::Base, palette.window());
    palette.setBrush(QPalette::Text, palette.windowText());
    mpirunCmd->setPalette(palette);
    if (KIVConfig *c = config()) {
        mpirunarguments->setModel(c->getRecentlyUsedMpiArguments());
        // Replaces the case-insensitive inline completion that an editable combo box has by
        // default. Launcher options can differ by case alone, as -n and -N do, and a popup leaves
        // the typed text alone until an entry is picked.
        auto *completer = new QCompleter(c->getRecentlyUsedMpiArguments(), mpirunarguments);
        completer->setCompletionMode(QCompleter::PopupCompletion);
        completer->setCaseSensitivity(Qt::CaseSensitive);
        mpirunarguments->setCompleter(completer);
    }

    connect(configButton, &QPushButton::clicked, this,
            &MPIConfigurationWidget::configButtonClicked);
    // Sets the direction of the linked calculation: editing the processes adjusts the nodes, while
    // editing the nodes or the processes per node adjusts the processes. With 4 per node, entering
    // 10 processes gives 3 nodes, and entering 5 nodes gives 20 processes.
    connect(numProc, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &MPIConfigurationWidget::calculateAndApplyNumNodesIfNecessary);
    connect(numNodes, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &MPIConfigurationWidget::calculateAndApplyNumProcsIfNecessary);
    connect(procsPerNode, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &MPIConfigurationWidget::calculateAndApplyNumProcsIfNecessary);
    connect(linkProcsAndNodesButton, &QToolButton::clicked, this,
            &MPIConfigurationWidget::onLinkProcsAndNodesButtonClicked);
    // Uses toggled, so a change made by setChecked in readConfig updates the fields in the same
    // way as a click.
    connect(useNumProcs, &QCheckBox::toggled, this, &MPIConfigurationWidget::onUseNumProcsToggled);
    connect(useNumNodes, &QCheckBox::toggled, this, &MPIConfigurationWidget::onUseNumNodesToggled);
    connect(useProcsPerNode, &QCheckBox::toggled, this,
            &MPIConfigurationWidget::onUseProcsPerNodeToggled);
    connect(numMpcTasks, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &MPIConfigurationWidget::numMpcTasksChanged);

    // Choosing ranks applies to the profiler outside brisk launch. The widgets are hidden once
    // here, and the code that reads or stores the selection tests the same two conditions.
    if (!isProfiler() || isBriskLaunch()) {
        mRanksWidget->hide();
        procsToProfileCheckBox->hide();
    } else {
        mRanksWidget->setShowOnlySelectAllButton(true);
        procsToProfileCheckBox->setText(QObject::tr("Profile selected %1:")
                                            .arg(Nomenclature::rank(false, true, false, true)));
    }
}

bool MPIConfigurationWidget::isBriskLaunch() const
{
    const KIVConfig *c = config();
    return c && c->briskLaunchMode;
}

bool MPIConfigurationWidget::isManualLaunch() const
{
    const KIVConfig *c = config();
    return c && c->manualLaunchModeEnabled;
}

// Recognised by the name of the implementation, so a configuration whose MPI is set to none still
// yields a version object.
bool MPIConfigurationWidget::isNoMpi() const
{
    return getMPIVersionInfo().getName() == MPIVersionInfo::NO_MPI_NAME;
}

// False when there is no current tool; otherwise the canonical name decides, not the name shown to
// the user.
bool MPIConfigurationWidget::isProfiler() const
{
    const ZorvaneTool *tool = ZorvaneTool::currentTool();
    return tool && tool->getCanonicalName() == QLatin1String("lum");
}

// Without a configuration this yields a default-constructed object, so callers can query it
// without a null test.
MPIVersionInfo MPIConfigurationWidget::getMPIVersionInfo() const
{
    KIVConfig *c = config();
    return c ? c->getMPIVersionInfo() : MPIVersionInfo();
}

// Availability, compulsion and use of the three size parameters.

bool MPIConfigurationWidget::isNumProcsRequired() const
{
    // Either source is enough: the queue template lists the tag as required, or the implementation
    // insists on the number. The template flags are cleared when queue mode is off, so an old
    // template has no effect then.
    return isTemplateRequired(mTemplateNumProcs) || getMPIVersionInfo().mustSpecifyNumProcs();
}

bool MPIConfigurationWidget::isNumNodesRequired() const
{
    return isTemplateRequired(mTemplateNumNodes) || getMPIVersionInfo().mustSpecifyNumNodes();
}

bool MPIConfigurationWidget::isProcsPerNodeRequired() const
{
    return isTemplateRequired(mTemplateProcsPerNode)
        || getMPIVersionInfo().mustSpecifyProcsPerNode();
}

bool MPIConfigurationWidget::isNumProcsAvailable() const
{
    // Being required implies being available, so a compulsory row cannot be hidden. Manual launch
    // offers all three parameters whatever the implementation supports.
    return isManualLaunch() || getMPIVersionInfo().canSpecifyNumProcs() || isNumProcsRequired();
}

bool MPIConfigurationWidget::isNumNodesAvailable() const
{
    return isManualLaunch() || getMPIVersionInfo().canSpecifyNumNodes() || isNumNodesRequired();
}

bool MPIConfigurationWidget::isProcsPerNodeAvailable() const
{
    return isManualLaunch() || getMPIVersionInfo().canSpecifyProcsPerNode()
        || isProcsPerNodeRequired();
}

bool MPIConfigurationWidget::isNumProcsUsed() const
{
    // A compulsory parameter counts as used even if its check box is cleared, because that box is
    // then hidden and the user could not check it.
    return isNumProcsRequired() || (isNumProcsAvailable() && useNumProcs->isChecked());
}

bool MPIConfigurationWidget::isNumNodesUsed() const
{
    return isNumNodesRequired() || (isNumNodesAvailable() && useNumNodes->isChecked());
}

bool MPIConfigurationWidget::isProcsPerNodeUsed() const
{
    return isProcsPerNodeRequired() || (isProcsPerNodeAvailable() && useProcsPerNode->isChecked());
}

// Swaps the check box for a plain label, or back. One of the two becomes visible in either case,
// so call it for an available parameter only, or it would bring back part of a hidden row.
void MPIConfigurationWidget::setNumProcsRequired(bool required)
{
    useNumProcs->setVisible(!required);
    numProcsLbl->setVisible(required);
}

void MPIConfigurationWidget::setNumNodesRequired(bool required)
{
    useNumNodes->setVisible(!required);
    numNodesLbl->setVisible(required);
}

void MPIConfigurationWidget::setProcsPerNodeRequired(bool required)
{
    useProcsPerNode->setVisible(!required);
    procsPerNodeLbl->setVisible(required);
}

// Simple getters.

int MPIConfigurationWidget::getNumProcesses() const
{
    // Returns 1 if the configuration rules out several processes, whatever the field shows, and 0
    // if the number is left unspecified.
    KIVConfig *c = config();
    if (c && !c->canUseMultipleProcs())
        return 1;
    return isNumProcsUsed() ? numProc->value() : 0;
}

int MPIConfigurationWidget::getNumNodes() const
{
    // 0 means that the number is not specified; the field itself cannot hold it.
    return isNumNodesUsed() ? numNodes->value() : 0;
}

int MPIConfigurationWidget::getProcsPerNode() const
{
    return isProcsPerNodeUsed() ? procsPerNode->value() : 0;
}

int MPIConfigurationWidget::getNumMpcTasks() const
{
    return getMPIVersionInfo().usesNumMpcTasks() ? numMpcTasks->value() : 0;
}

int MPIConfigurationWidget::getUnconstrainedNumProcs() const
{
    // The raw field, whether or not the parameter is in use, in contrast to getNumProcesses.
    return numProc->value();
}

void MPIConfigurationWidget::setNumProcesses(int processes)
{
    numProc->setValue(processes);
}

void MPIConfigurationWidget::initFromProperties(const QMap<QString, QVariant> &properties)
{
    // A missing key leaves its field untouched. Text that is not a number converts to 0, which the
    // spin box raises to its minimum of 1.
    const auto np = properties.constFind(QStringLiteral("np"));
    if (np != properties.constEnd()) {
        numProc->setValue(np->toInt());
        if (getMPIVersionInfo().usesNumMpcTasks())
            numMpcTasks->setValue(np->toInt());
    }
    const auto ppn = properties.constFind(QStringLiteral("ppn"));
    if (ppn != properties.constEnd())
        procsPerNode->setValue(ppn->toInt());
}

// Template flags and queue mode.

bool MPIConfigurationWidget::readTemplateFile()
{
    // On failure returns false without touching the flags, which may still describe an earlier
    // template, so the caller has to clear them. They are written together once a template has
    // been loaded.
    KIVConfig *c = config();
    if (!c)
        return false;
    Portal *portal = Portal::getInstance();
    // The path may contain variables, which the portal expands; without a portal it is taken
    // literally.
    const QString path =
        portal ? portal->expandVariables(c->queueTemplateFile) : c->queueTemplateFile;
    if (path.isEmpty())
        return false;
    TemplateParser parser;
    if (!parser.load(path))
        return false;
    const QStringList required = parser.getRequiredTags();
    mTemplateNumProcs = required.contains(QLatin1String(TemplateFillerTags::TAG_NUMPROCS));
    mTemplateNumNodes = required.contains(QLatin1String(TemplateFillerTags::TAG_NUMNODES));
    mTemplateProcsPerNode =
        required.contains(QLatin1String(TemplateFillerTags::TAG_PROCSPERNODE));
    return true;
}

// Brings the whole form in line with the queue mode, the launch mode and the implementation. The
// template flags come first because availability depends on them, then visibility, and last the
// toggle handlers, which need visibility to judge the link.
void MPIConfigurationWidget::queueModeChanged(bool on)
{
    mQueueMode = on;
    // The template is read only when queue mode is being turned on; turning it off, or failing to
    // read it, makes no parameter compulsory on the template's account.
    if (!on || !readTemplateFile()) {
        mTemplateNumProcs = false;
        mTemplateNumNodes = false;
        mTemplateProcsPerNode = false;
    }
    QString name = isNoMpi() ? tr("no MPI") : getMPIVersionInfo().getDisplayName();
    if (isManualLaunch())
        name += QLatin1String(", ") + tr("manual launch");
    mpiName->setText(name);
    updateWidgetVisibility();
    // Called directly because showing or hiding a check box emits no toggled signal, while the
    // enabled state of its field may have to change.
    onUseNumProcsToggled();
    onUseNumNodesToggled();
    onUseProcsPerNodeToggled();
}

void MPIConfigurationWidget::updateWidgetVisibility()
{
    // The launcher arguments need a launcher, so they go in single-process mode, with no MPI and
    // in manual or brisk launch. The size fields stay for manual launch even with no MPI, and
    // brisk launch shows the finished command instead.
    const bool mpiOn = !Morphable::isSingleProcessMode() && !isNoMpi();
    const bool brisk = isBriskLaunch();
    const bool manual = isManualLaunch();
    mpirunArgsWidget->setVisible(mpiOn && !manual && !brisk);
    numProcsWidget->setVisible(!brisk && (mpiOn || manual));
    mpirunWidget->setVisible(brisk);
    mpiImplWidget->setVisible(!manual && !brisk);
    const bool mpc = getMPIVersionInfo().usesNumMpcTasks();
    for (QWidget *widget : mpcWidgets())
        widget->setVisible(mpc);

    // A row is first shown as a whole, check box and label alike; the calls below then hide
    // whichever of the two does not apply. Reversing these steps would show both at once.
    const bool procs = isNumProcsAvailable();
    const bool nodes = isNumNodesAvailable();
    const bool ppn = isProcsPerNodeAvailable();
    for (QWidget *widget : procsWidgets())
        widget->setVisible(procs);
    for (QWidget *widget : nodesWidgets())
        widget->setVisible(nodes);
    for (QWidget *widget : ppnWidgets())
        widget->setVisible(ppn);
    // Skipped for an unavailable row, since the call makes either the check box or the label
    // visible.
    if (procs)
        setNumProcsRequired(isNumProcsRequired());
    if (nodes)
        setNumNodesRequired(isNumNodesRequired());
    if (ppn)
        setProcsPerNodeRequired(isProcsPerNodeRequired());
    // The link is a relation among three numbers, so its button and brackets make sense only when
    // all of them can be given.
    const bool link = procs && nodes && ppn;
    for (QWidget *widget : linkWidgets())
        widget->setVisible(link);
    // Comes last, because the grid is packed from the hidden state set above.
    fixGridLayout();
}

// Packs the visible rows upwards so that hidden ones leave no gap. With the MPC row hidden,
// processes, nodes and processes per node take rows 0, 1 and 2, and the brackets span rows 0 and
// 1.
void MPIConfigurationWidget::fixGridLayout()
{
    int row = 0;
    const QList<QList<QWidget *>> groups {mpcWidgets(), procsWidgets(), nodesWidgets(),
                                          ppnWidgets()};
    for (const QList<QWidget *> &group : groups) {
        int column = 0;
        for (QWidget *widget : group) {
            // Taking a widget out of the layout neither deletes nor hides it; without this step it
            // would be entered in the grid a second time.
            jobSizeTableLayout->removeWidget(widget);
            // isHidden is tested, not isVisible, as the latter is false for every child while the
            // form itself is not yet on screen. The column advances for shown widgets alone, so a
            // check box or its substitute label lands in column 0 and the spin box in column 1.
            if (!widget->isHidden())
                jobSizeTableLayout->addWidget(widget, row, column++);
        }
        if (group.contains(numProc)) {
            // The brackets embrace the processes and the nodes rows.
            jobSizeTableLayout->removeItem(linkProcsAndNodesLayout);
            // If the button is hidden, the bracket layout stays out of the grid and has no owner,
            // which is the case the destructor handles. If it is shown, both rows are shown too,
            // so the span of two is filled.
            if (!linkProcsAndNodesButton->isHidden())
                jobSizeTableLayout->addLayout(linkProcsAndNodesLayout, row, 2, 2, 1);
        }
        // A group with nothing shown uses up no row.
        if (column > 0)
            ++row;
    }
    // Put back with the new number of rows as its height; at least 1, because all groups may be
    // hidden.
    jobSizeTableLayout->removeItem(gridSpacer);
    jobSizeTableLayout->addItem(gridSpacer, 0, 3, qMax(row, 1), 1);
}

// Linking and calculation.

bool MPIConfigurationWidget::canCalculateOneOfTheJobSizeParameters() const
{
    // A hidden field means that the parameter is not available, so the three numbers cannot be
    // related. This relies on updateWidgetVisibility having run after the last change of mode.
    for (const QSpinBox *box : {numProc, numNodes, procsPerNode}) {
        if (box->isHidden())
            return false;
    }
    // A hidden check box is passed over: its field is visible at this point, so the parameter is
    // compulsory and counts as given.
    for (const QCheckBox *box : {useNumProcs, useNumNodes, useProcsPerNode}) {
        if (!box->isHidden() && !box->isChecked())
            return false;
    }
    return true;
}

// Linking takes the nodes and the processes per node as given and adapts the processes: 10
// processes on 3 nodes with 4 per node become 12. Unlinking changes no number but still asks for a
// new summary.
void MPIConfigurationWidget::setLinkProcsAndNodes(bool linked)
{
    mLinked = linked;
    linkProcsAndNodesButton->setIcon(QIcon(linked ? QStringLiteral(":/24x24/chain.png")
                                                  : QStringLiteral(":/24x24/chain-broken.png")));
    calculateAndApplyNumProcsIfNecessary();
}

void MPIConfigurationWidget::onLinkProcsAndNodesButtonClicked()
{
    setLinkProcsAndNodes(!mLinked);
}

// Disabling also drops the link, so a dead button cannot leave the fields tied together. Enabling
// does not restore it; that takes a click or readConfig.
void MPIConfigurationWidget::setLinkProcsAndNodesEnabled(bool enabled)
{
    topBracket->setEnabled(enabled);
    bottomBracket->setEnabled(enabled);
    linkProcsAndNodesButton->setEnabled(enabled);
    if (!enabled)
        setLinkProcsAndNodes(false);
}

// The field follows use and not the check box alone, so a compulsory number stays editable. The
// link is re-evaluated before the calculation, which would otherwise run on an outdated link
// state.
void MPIConfigurationWidget::onUseNumProcsToggled()
{
    numProc->setEnabled(isNumProcsUsed());
    setLinkProcsAndNodesEnabled(canCalculateOneOfTheJobSizeParameters());
    calculateAndApplyNumProcsIfNecessary();
}

// Unlike the other two handlers, this one recalculates the nodes, from the processes and the
// processes per node.
void MPIConfigurationWidget::onUseNumNodesToggled()
{
    numNodes->setEnabled(isNumNodesUsed());
    setLinkProcsAndNodesEnabled(canCalculateOneOfTheJobSizeParameters());
    calculateAndApplyNumNodesIfNecessary();
}

void MPIConfigurationWidget::onUseProcsPerNodeToggled()
{
    procsPerNode->setEnabled(isProcsPerNodeUsed());
    setLinkProcsAndNodesEnabled(canCalculateOneOfTheJobSizeParameters());
    calculateAndApplyNumProcsIfNecessary();
}

// Rounds up, since a partly filled node is still a node: 10 processes at 4 per node give 2 plus 1,
// so 3, and 8 give exactly 2. The divisor is at least 1 by the range of its spin box.
void MPIConfigurationWidget::calculateAndApplyNumNodes()
{
    const int perNode = procsPerNode->value();
    const int processes = numProc->value();
    const int nodes = processes / perNode + (processes % perNode ? 1 : 0);
    // Without blocking, the new node count would trigger the reverse calculation: 3 nodes times 4
    // would overwrite the 10 processes just typed with 12.
    const bool blocked = numNodes->blockSignals(true);
    numNodes->setValue(nodes);
    numNodes->blockSignals(blocked);
}

// The product is limited to the range of the processes field, whose maximum may be the number of
// MPC tasks: 3 nodes with 4 each give 12, but 8 if there are 8 tasks. Doing this in 64 bits keeps
// large inputs from overflowing before they are limited.
void MPIConfigurationWidget::calculateAndApplyNumProcs()
{
    const qint64 product = qint64(numNodes->value()) * qint64(procsPerNode->value());
    const int processes = int(qBound<qint64>(numProc->minimum(), product, numProc->maximum()));
    // Without blocking, a limited result would change the nodes in return: 8 processes at 4 per
    // node would turn the 3 nodes just entered into 2.
    const bool blocked = numProc->blockSignals(true);
    numProc->setValue(processes);
    numProc->blockSignals(blocked);
}

// The signal is emitted whether or not anything was calculated, because the edit that led here
// already changes the summary.
void MPIConfigurationWidget::calculateAndApplyNumNodesIfNecessary()
{
    if (canCalculateOneOfTheJobSizeParameters() && mLinked)
        calculateAndApplyNumNodes();
    emit summaryTextNeedsUpdate();
}

void MPIConfigurationWidget::calculateAndApplyNumProcsIfNecessary()
{
    if (canCalculateOneOfTheJobSizeParameters() && mLinked)
        calculateAndApplyNumProcs();
    emit summaryTextNeedsUpdate();
}

// Lowering the maximum also pulls down a larger current value: at 8 processes, choosing 4 tasks
// leaves 4. The limit stays until the next change of tasks or until configChanged lifts it.
void MPIConfigurationWidget::numMpcTasksChanged(int tasks)
{
    // There cannot be more processes than MPC tasks.
    numProc->setMaximum(tasks);
}

// Configuration.

void MPIConfigurationWidget::readConfig()
{
    KIVConfig *c = config();
    if (!c)
        return;
    useNumProcs->setChecked(c->specifyNumProcs);
    useNumNodes->setChecked(c->specifyNumNodes);
    useProcsPerNode->setChecked(c->specifyProcsPerNode);
    // Set before the processes, because a change here moves their upper limit; a stored count of 8
    // would be cut if the field were still limited by a smaller number of tasks.
    numMpcTasks->setValue(c->getNumMpcTasks());
    numProc->setValue(c->getNumProcesses());
    numNodes->setValue(c->getNumNodes());
    procsPerNode->setValue(c->procsPerNode);
    // Follows the numbers, since turning the link on recalculates the processes from the nodes and
    // processes per node just loaded.
    setLinkProcsAndNodes(c->isLinkProcsAndNodesInTheMPIConfigurationWidget());
    if (isBriskLaunch()) {
        mpirunCmd->setText(QStringLiteral("%1 %2").arg(c->getMpiRun(LaunchConfig::Current),
                                                       joinedMpiArguments(*c)));
        // Shows the start of a long command, where the launcher is, instead of its end.
        mpirunCmd->setCursorPosition(0);
    }
    // Drops the link just restored if the fields in use do not allow it.
    setLinkProcsAndNodesEnabled(canCalculateOneOfTheJobSizeParameters());
    mpirunarguments->setEditText(joinedMpiArguments(*c));
    if (isProfiler() && !isBriskLaunch()) {
        // A stored count of 0 means unspecified, and the ranks widget is then given a total of 1.
        mRanksWidget->setTotalRanks(qMax(1, c->getNumProcesses()));
        const LUMConfig *lum = c->getLUMConfig();
        const QString selected = lum ? lum->getSelectedRanks() : QString();
        // An empty string stands for no selection, as written by updateSelectedRanksConfig.
        if (!selected.isEmpty()) {
            // setChecked emits no clicked signal, so the ranks widget has to be enabled by hand.
            mRanksWidget->setEnabled(true);
            procsToProfileCheckBox->setChecked(true);
            CompactSet<int> ranks;
            // Text that cannot be parsed leaves the ranks in the widget as they are.
            if (ranks.fromString(selected))
                mRanksWidget->setRanks(ranks);
        }
    }
}

void MPIConfigurationWidget::updateConfig()
{
    KIVConfig *c = config();
    if (!c)
        return;
    // Stored ahead of the brisk-launch exit below, which leaves the remaining settings unchanged
    // because their fields are not shown in that mode.
    c->setNumMpcTasks(getMPIVersionInfo().usesNumMpcTasks() ? numMpcTasks->value() : 0);
    if (isBriskLaunch())
        return;
    // Stores whether the parameter is in use, not the state of the check box, so a compulsory one
    // is recorded as specified even if its hidden box is cleared.
    c->setSpecifyNumProcs(isNumProcsUsed());
    c->setSpecifyNumNodes(isNumNodesUsed());
    c->setSpecifyProcsPerNode(isProcsPerNodeUsed());
    // Follows the convention of getNumProcesses: 1 if several processes are ruled out, 0 if
    // unspecified, otherwise the field.
    c->setNumProcesses(!c->canUseMultipleProcs() ? 1 : (isNumProcsUsed() ? numProc->value() : 0));
    c->setNumNodes(isNumNodesUsed() ? numNodes->value() : 0);
    c->setProcsPerNode(isProcsPerNodeUsed() ? procsPerNode->value() : 0);
    c->setLinkProcsAndNodesInTheMPIConfigurationWidget(mLinked);
    // Splits the line into separate arguments, the counterpart of joinedMpiArguments, which joins
    // them again for display.
    c->setMpiArguments(parseArgs(mpirunarguments->currentText()), LaunchConfig::Current);
    updateSelectedRanksConfig();
}

void MPIConfigurationWidget::updateSelectedRanksConfig()
{
    KIVConfig *c = config();
    if (!c || !isProfiler() || isBriskLaunch())
        return;
    LUMConfig *lum = c->getLUMConfig();
    if (!lum)
        return;
    bool ok = false;
    const CompactSet<int> ranks = mRanksWidget->ranks(&ok);
    // An unchecked box or an invalid entry stores an empty string, which clears an earlier
    // selection instead of keeping it.
    const bool valid = procsToProfileCheckBox->isChecked() && mRanksWidget->isValid();
    lum->setSelectedRanks(valid ? ranks.toPaddedString(0) : QString());
}

bool MPIConfigurationWidget::invalidRanksSelected() const
{
    return isProfiler() && !mRanksWidget->isValid();
}

// Texts.

void MPIConfigurationWidget::configChanged()
{
    numProcsLbl->setText(tr("&Number of %1:").arg(Nomenclature::process(true, true, false, true)));
    if (isBriskLaunch()) {
        mpirunArgumentsLabel->setText(tr("Arguments:"));
    } else {
        // Shows the bare program name, so a launcher given as /usr/bin/mpiexec is labelled
        // mpiexec; mpirun stands in if the implementation names none.
        QString launcher = QFileInfo(getMPIVersionInfo().getMPIExecutableName()).fileName();
        if (launcher.isEmpty())
            launcher = QStringLiteral("mpirun");
        mpirunArgumentsLabel->setText(tr("%0 arguments").arg(launcher));
    }
    // Lifts the limit that numMpcTasksChanged may have left behind when the previous
    // implementation used MPC tasks.
    if (!getMPIVersionInfo().usesNumMpcTasks())
        numProc->setMaximum(MaxCount);
    // Comes after the limit is lifted, so a linked product that had been cut can reach its full
    // value; it also asks for a new summary.
    calculateAndApplyNumProcsIfNecessary();
}

QString MPIConfigurationWidget::getMpirunCommand() const
{
    return mpirunCmd->text();
}

QString MPIConfigurationWidget::getMpirunArguments() const
{
    // The text as typed; splitting it into arguments is left to updateConfig.
    return mpirunarguments->currentText();
}

void MPIConfigurationWidget::setMpiArguments(const QString &arguments)
{
    mpirunarguments->setEditText(arguments);
}

QString MPIConfigurationWidget::getMpiArgumentsLabelText() const
{
    return mpirunArgumentsLabel->text();
}

QString MPIConfigurationWidget::getSummaryText(bool nameOnly) const
{
    // The result is rich text, so the command is escaped: a < or & in it would otherwise be taken
    // as markup.
    if (isBriskLaunch())
        return tr("<b>Run:</b> %1").arg(mpirunCmd->text().toHtmlEscaped());
    if (nameOnly)
        return tr("<b>%0</b>").arg(Nomenclature::paradigm(true, true));
    const bool manual = isManualLaunch();
    const bool noMpi = isNoMpi();
    QString text;
    // Without a group of processes, or without a launcher to pass them to, the counts are left out
    // and the text names the runtime alone.
    if (!Morphable::isGroupMode() || manual || noMpi) {
        text = tr("<b>Runtime</b>: ");
    } else {
        text = tr("<b>%0</b>: ").arg(Nomenclature::paradigm(true, true));
        // Each count ends in a comma and a space, which works because the last branch below adds a
        // closing part in every case. Two nodes with 4 processes each contribute "2 nodes, 4 ppn,
        // ".
        if (isNumProcsUsed()) {
            const int n = numProc->value();
            text += tr("%1 %2, ").arg(n).arg(Nomenclature::process(false, n != 1, false, true));
        }
        if (isNumNodesUsed()) {
            const int n = numNodes->value();
            text += tr("%1 %2, ").arg(n).arg(n == 1 ? tr("node") : tr("nodes"));
        }
        if (isProcsPerNodeUsed())
            text += tr("%1 %2, ").arg(procsPerNode->value()).arg(tr("ppn"));
    }
    // Manual launch is tested first, so it is what the summary names even when no MPI is
    // configured.
    if (manual)
        text += tr("manual launch");
    else if (noMpi)
        text += tr("no MPI");
    else
        text += getMPIVersionInfo().getDisplayName();
    return text;
}

// Widget groups.

QList<QWidget *> MPIConfigurationWidget::mpcWidgets() const
{
    // The order in the list is the order of columns in fixGridLayout, so the label comes before
    // its field.
    return {numMpcTasksLbl, numMpcTasks};
}

QList<QWidget *> MPIConfigurationWidget::procsWidgets() const
{
    // The check box and the label both come before the field; as just one of them is shown, the
    // field ends up in column 1 either way.
    return {useNumProcs, numProcsLbl, numProc};
}

QList<QWidget *> MPIConfigurationWidget::nodesWidgets() const
{
    return {useNumNodes, numNodesLbl, numNodes};
}

QList<QWidget *> MPIConfigurationWidget::ppnWidgets() const
{
    return {useProcsPerNode, procsPerNodeLbl, procsPerNode};
}

QSet<QWidget *> MPIConfigurationWidget::linkWidgets() const
{
    // An unordered set is enough here, since these widgets are moved as one layout and not placed
    // one by one.
    return {topBracket, bottomBracket, linkProcsAndNodesButton};
}

QSet<QCheckBox *> MPIConfigurationWidget::useJobSizeParameterCheckBoxes() const
{
    return {useNumProcs, useNumNodes, useProcsPerNode};
}

QSet<QSpinBox *> MPIConfigurationWidget::jobSizeSpinBoxes() const
{
    // The MPC tasks box is not included: it limits the number of processes but takes no part in
    // the linked calculation.
    return {numProc, numNodes, procsPerNode};
}
