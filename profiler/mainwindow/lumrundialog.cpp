/*
 * Extends the shared run dialog with the profiler's panels, among them sampling duration, metrics,
 * SPE, GPU and the MPI communication matrix. The constructor builds them, readConfig fills them
 * from the LUM settings, updateConfig writes them back, and the two configChanged overloads
 * refresh parts of them when settings change. Two inputs arrive late: the metrics tree, whose
 * stored choice waits on mMetricChoicePending, and the SPE check, which setVisible starts and
 * finishedSPEScan receives. checkApplicationProperties compares a probed program with the panels
 * and refuses combinations that cannot be profiled.
 */
#include "profiler/mainwindow/lumrundialog.h"

#include "common/config/kivconfig.h"
#include "common/config/lumconfig.h"
#include "common/launch/mpiversioninfo.h"
#include "common/launch/portalutils.h"
#include "common/launch/systeminfo.h"
#include "common/mainwindow/maingui.h"
#include "common/portal/portal.h"
#include "common/run/mpiconfigurationwidget.h"
#include "common/startup/branding.h"
#include "common/startup/zorvanetool.h"
#include "common/tasks/backgroundtaskmanager.h"
#include "common/utils/htmlutil.h"
#include "gui-util/detailswidget.h"
#include "profiler/analysis/gui/compilerremarkdetailswidget.h"
#include "profiler/analysis/gui/mpicommmatrixdetailswidget.h"
#include "profiler/mainwindow/durationconfigurationwidget.h"
#include "profiler/mainwindow/metricsenabler.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtDebug>

namespace {

const QString kSpeTitle = QStringLiteral("<b>Statistical Profiling Extension</b>");
// These four strings are the values stored as the SPE filter. updateConfig writes them and
// readSpeFilter compares against them, so changing one makes settings saved earlier unrecognised.
const QString kL1dRefill = QStringLiteral("l1d-refill");
const QString kTlbWalk = QStringLiteral("tlb-walk");
const QString kMispredict = QStringLiteral("mispredict");
const QString kSvePartial = QStringLiteral("sve-partial");

KIVConfig *config()
{
    return KIVConfig::getInstance();
}

// Null when either the launch settings or their LUM part is missing; callers test the result
// before using it.
LUMConfig *lumConfig()
{
    KIVConfig *c = config();
    return c ? c->getLUMConfig() : nullptr;
}

bool isBrisk()
{
    const KIVConfig *c = config();
    return c && c->briskLaunchMode;
}

// Asks the portal on each call. Without a portal, its utilities or a valid answer the result is a
// default-constructed SystemInfo, so callers cannot tell "unknown" from a real description.
SystemInfo portalSystemInfo()
{
    Portal *portal = Portal::getInstance();
    PortalUtils *utils = portal ? portal->utils() : nullptr;
    if (utils) {
        const Maybe<SystemInfo> info = utils->getSystemInfo();
        if (info.isValid())
            return info.value();
    }
    return SystemInfo();
}

QString toolName()
{
    const ZorvaneTool *tool = ZorvaneTool::currentTool();
    return tool ? tool->getShortFriendlyName() : QString();
}

QString suiteName()
{
    return QString::fromLatin1(Branding::SuiteName);
}

// The focusable widgets inside a widget, in the window's focus-chain order.
QList<QWidget *> focusableWidgets(QWidget *root)
{
    // The focus chain is a ring through the whole window, so the walk starts after root and ends
    // on coming back to it, keeping only root's descendants that accept focus. A null root, as for
    // a panel without contents, gives an empty list.
    QList<QWidget *> found;
    if (!root)
        return found;
    for (QWidget *widget = root->nextInFocusChain(); widget && widget != root;
         widget = widget->nextInFocusChain()) {
        if (root->isAncestorOf(widget) && widget->focusPolicy() != Qt::NoFocus)
            found.append(widget);
    }
    return found;
}

// The style's warning icon in the disabled mode too, so that a panel whose
// summary bar is disabled still shows it in colour.
QIcon warningIcon(const QStyle *style)
{
    const QIcon source = style->standardIcon(QStyle::SP_MessageBoxWarning);
    QIcon icon;
    // QIcon derives a greyed pixmap for the disabled mode when none is registered, so the same
    // normal pixmap is added under both modes for each size the style offers. A source that
    // reports no sizes gives an empty icon.
    for (const QSize &size : source.availableSizes(QIcon::Normal, QIcon::Off)) {
        const QPixmap pixmap = source.pixmap(size, QIcon::Normal, QIcon::Off);
        icon.addPixmap(pixmap, QIcon::Normal, QIcon::Off);
        icon.addPixmap(pixmap, QIcon::Disabled, QIcon::Off);
    }
    return icon;
}

} // namespace

// The order of the calls matters: most panels are placed below the one built just before, whose
// pointer must be set by then. The matrix panel comes last but goes directly below the MPI panel,
// so in Brisk Launch mode a layout of MPI, duration, metrics becomes MPI, matrix, duration,
// metrics.
LUMRunDialog::LUMRunDialog(MainGUI *gui, QWidget *parent)
    : MorphableRun(gui, parent)
{
    // These panels belong to the base dialog, which may still use them, so they are hidden and not
    // removed.
    for (DetailsWidget *panel : {cudaDetailsWidget, rocmDetailsWidget, intelXeDetailsWidget,
                                 memoryDebuggingDetailsWidget, pluginsDetailsWidget})
        panel->hide();
    addDurationDetailsWidget();
    addEnableDisableMetricsWidget();
    addCpuMetricDetailsWidget();
    addSPEWidget();
    addGpuWidget();
    addCompilerRemarkDetailsWidget();
    addCaptureEnvVariablesWidget();
    addMpiCommMatrixDetailsWidget();
}

LUMRunDialog::~LUMRunDialog()
{
    // The enabler deletes the widgets it was given while they still exist.
    mMetricsEnabler.reset();
}

// Sets the manager startSPEScan queues its check on; with null the process-wide one is used.
void LUMRunDialog::setTaskManager(BackgroundTaskManager *manager)
{
    mTaskManager = manager;
}

// Puts widget directly below after and continues the keyboard order from one to the other. With
// after null or not in the layout, the widget goes to the end.
void LUMRunDialog::insertWidget(DetailsWidget *widget, DetailsWidget *after)
{
    // With after at index 3 the widget is inserted at 4. An index of -1 stands for both "no panel
    // given" and "not in this layout".
    const int index = after ? verticalLayout->indexOf(after) : -1;
    if (index < 0)
        verticalLayout->addWidget(widget);
    else
        verticalLayout->insertWidget(index + 1, widget);

    if (!after)
        return;
    // Without a focusable widget in after's contents there is nothing to chain from, and the tab
    // order stays as Qt made it.
    const QList<QWidget *> before = focusableWidgets(after->widget());
    if (before.isEmpty())
        return;
    QWidget *previous = before.last();
    // The list is complete before the first setTabOrder call, which matters because that call
    // rewrites the chain the list is read from. If after ends in b and the new panel holds c and
    // d, the links made are b to c, then c to d.
    for (QWidget *next : focusableWidgets(widget)) {
        QWidget::setTabOrder(previous, next);
        previous = next;
    }
}

void LUMRunDialog::addDurationDetailsWidget()
{
    mDurationDetailsWidget = new DetailsWidget(scrollAreaWidgetContents);
    mDurationDetailsWidget->setState(DetailsWidget::Collapsed);
    mDuration = new DurationConfigurationWidget(mDurationDetailsWidget);
    mDurationDetailsWidget->setWidget(mDuration);
    connect(mDuration, &DurationConfigurationWidget::configurationChanged, this,
            &LUMRunDialog::updateDurationSummaryText);
    DetailsWidget *after = nullptr;
    // A panel without a parent is not part of this dialog and cannot serve as an anchor. Brisk
    // Launch mode prefers the MPI panel, otherwise the application panel is taken; with neither,
    // insertWidget appends to the end.
    if (isBrisk() && mpiDetailsWidget->parent())
        after = mpiDetailsWidget;
    else if (applicationDetailsWidget->parent())
        after = applicationDetailsWidget;
    insertWidget(mDurationDetailsWidget, after);
    updateDurationSummaryText();
}

void LUMRunDialog::addEnableDisableMetricsWidget()
{
    mMetricsDetailsWidget = new DetailsWidget(scrollAreaWidgetContents);
    // The ignored horizontal policy keeps a wide summary or tree from forcing the dialog wider.
    mMetricsDetailsWidget->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    mMetricsDetailsWidget->setState(DetailsWidget::Collapsed);
    mMetricsDetailsWidget->setSummaryText(tr("<b>Metrics</b>"));

    auto *contents = new QWidget(mMetricsDetailsWidget);
    auto *layout = new QVBoxLayout(contents);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *errors = new QPlainTextEdit(contents);
    auto *tree = new QTreeWidget(contents);
    tree->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    tree->setMinimumSize(100, 150);
    auto *label = new QLabel(contents);
    layout->addWidget(errors);
    layout->addWidget(tree);
    layout->addWidget(label);
    mMetricsDetailsWidget->setWidget(contents);
    // The enabler works on widgets that also have Qt parents here, which is why the destructor has
    // to release it before the base class deletes its children.
    mMetricsEnabler = std::make_unique<MetricsEnabler>(tree, label, errors);
    // The tree may be filled long after readConfig ran. If readConfig found it empty, the stored
    // choice is applied on the first filling; the flag is then cleared, so a later filling does
    // not read the settings again.
    connect(mMetricsEnabler.get(), &MetricsEnabler::metricsListPopulated, this, [this] {
        if (!mMetricChoicePending)
            return;
        mMetricChoicePending = false;
        readMetricChoices();
    });
    insertWidget(mMetricsDetailsWidget, mDurationDetailsWidget);
}

// This panel gets no contents: its Details button is passed on as cpuMetricDetailsClicked, and its
// summary line shows the chosen metrics.
void LUMRunDialog::addCpuMetricDetailsWidget()
{
    mCpuMetricDetailsWidget = new DetailsWidget(scrollAreaWidgetContents);
    mCpuMetricDetailsWidget->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    mCpuMetricDetailsWidget->setState(DetailsWidget::Collapsed);
    connect(mCpuMetricDetailsWidget, &DetailsWidget::detailsClicked, this,
            &LUMRunDialog::cpuMetricDetailsClicked);
    insertWidget(mCpuMetricDetailsWidget, mMetricsDetailsWidget);
    updateCpuMetricDetails(lumConfig());
}

// Builds the SPE panel: a tick box to enable it, a label for the output of a failed availability
// check, and one radio button per filter.
void LUMRunDialog::addSPEWidget()
{
    mSpeDetailsWidget = new DetailsWidget(scrollAreaWidgetContents);
    mSpeDetailsWidget->setObjectName(QStringLiteral("SPE Run Details"));
    mSpeDetailsWidget->setDetailButtonEnabled(true);
    mSpeDetailsWidget->setUseCheckBox(true);
    mSpeDetailsWidget->setSummaryText(kSpeTitle);
    mSpeDetailsWidget->setSummaryToolTip(tr(
        "<p>The Statistical Profiling Extension (SPE) was introduced in Armv8.2. SPE provides a "
        "statistical view of the performance characteristics of executed instructions, which "
        "can be used by software writers to optimize their code for better performance.</p>"
        "<p>This statistical view is provided by periodically capturing profiles of the "
        "characteristics of micro-operations as they are executed, and writing those profiles "
        "to memory after the corresponding instruction has retired.</p>"));

    auto *contents = new QWidget(mSpeDetailsWidget);
    auto *layout = new QVBoxLayout(contents);
    mSpeMessageLabel = new QLabel(contents);
    mSpeMessageLabel->setWordWrap(true);
    // The check's output is shown as written, never as markup.
    mSpeMessageLabel->setTextFormat(Qt::PlainText);
    // Stays hidden until finishedSPEScan has text to show.
    mSpeMessageLabel->hide();
    layout->addWidget(mSpeMessageLabel);

    auto *group = new QButtonGroup(contents);
    group->setExclusive(true);
    // Adds the button to the exclusive group and the layout in one step; the contents widget owns
    // it.
    const auto addButton = [&](const QString &text, const QString &toolTip) {
        auto *button = new QRadioButton(text, contents);
        button->setToolTip(toolTip);
        group->addButton(button);
        layout->addWidget(button);
        return button;
    };
    mL1dRefillButton = addButton(
        tr("Cache events (L1D refills and LLC misses)"),
        tr("<p>Load/store operations that caused a refill of at least the first level of data "
           "(L1D) or unified cache (a L1D refill).</p><p>Tracks in a separate table "
           "instructions that also caused an access to at least the last level cache (LLC) but "
           "was not completed by the last level cache (a LLC miss).</p>"));
    mTlbWalkButton = addButton(
        tr("TLB walks"),
        tr("<p>Load/store operations that caused a refill of data or unified TLB (Translation "
           "Lookaside Buffer) involving at least one translation table walk access.</p><p>This "
           "includes each complete or partial translation table walk that caused an access to "
           "memory, including to data or translation table walk caches.</p>"));
    mBranchMispredictButton = addButton(
        tr("Branch mispredicts"),
        tr("<p>Branch instructions that caused a correction to the predicted program flow.</p>"));
    mSvePartialButton = addButton(tr("SVE partial/empty predicates"), tr("<p>  .</p>"));
    // An exclusive group keeps one button checked once one has been, so updateConfig finds a
    // filter to store even when readSpeFilter did not recognise the saved one.
    mL1dRefillButton->setChecked(true);
    mSpeDetailsWidget->setWidget(contents);
    connect(mSpeDetailsWidget, &DetailsWidget::checked, this, &LUMRunDialog::speChecked);
    insertWidget(mSpeDetailsWidget, mCpuMetricDetailsWidget);
}

// Warns, but does not prevent ticking SPE while it is not known to be available. That includes the
// time before the check has ended, since mSpeAvailable is false until then; finishedSPEScan
// removes the icon on success.
void LUMRunDialog::speChecked(bool checked)
{
    mSpeDetailsWidget->setIcon(checked && !mSpeAvailable ? warningIcon(style()) : QIcon());
}

// Both boxes concern CUDA only. They can be ticked for any program; checkApplicationProperties
// refuses them later if the program does not use CUDA.
void LUMRunDialog::addGpuWidget()
{
    mGpuDetailsWidget = new DetailsWidget(scrollAreaWidgetContents);
    mGpuDetailsWidget->setObjectName(QStringLiteral("GPU Run Details"));
    mGpuDetailsWidget->setDetailButtonEnabled(true);
    mGpuDetailsWidget->setState(DetailsWidget::Collapsed);
    mGpuDetailsWidget->setSummaryText(tr("<b>GPU</b>"));
    auto *contents = new QWidget(mGpuDetailsWidget);
    auto *layout = new QVBoxLayout(contents);
    layout->setContentsMargins(0, 0, 0, 0);
    mKernelAnalysisCheckBox = new QCheckBox(
        tr("Kernel analysis (CUDA only, not supported in CUDA 13 or newer)"), contents);
    mKernelAnalysisCheckBox->setObjectName(QStringLiteral("GPU Kernel Analysis"));
    mKernelAnalysisCheckBox->setToolTip(
        tr("<p>Kernels may be serialized and memory usage impacted.</p><p>Compile kernels using "
           "\"<tt>nvcc -g -lineinfo</tt>\", but do not use <tt>-G</tt></p>"));
    mMemoryTransfersCheckBox = new QCheckBox(tr("Memory transfers (CUDA only)"), contents);
    mMemoryTransfersCheckBox->setObjectName(QStringLiteral("GPU Transfer Analysis"));
    layout->addWidget(mKernelAnalysisCheckBox);
    layout->addWidget(mMemoryTransfersCheckBox);
    mGpuDetailsWidget->setWidget(contents);
    insertWidget(mGpuDetailsWidget, mSpeDetailsWidget);
}

void LUMRunDialog::addCompilerRemarkDetailsWidget()
{
    mCompilerRemarkDetailsWidget = new CompilerRemarkDetailsWidget(scrollAreaWidgetContents);
    insertWidget(mCompilerRemarkDetailsWidget, mGpuDetailsWidget);
}

// The panel's own tick box is the setting; the contents are just a note on what the environment
// may hold.
void LUMRunDialog::addCaptureEnvVariablesWidget()
{
    mCaptureEnvDetailsWidget = new DetailsWidget(scrollAreaWidgetContents);
    mCaptureEnvDetailsWidget->setObjectName(QStringLiteral("Capture Environment Variables"));
    mCaptureEnvDetailsWidget->setState(DetailsWidget::Collapsed);
    mCaptureEnvDetailsWidget->setUseCheckBox(true);
    mCaptureEnvDetailsWidget->setSummaryText(tr("<b>Capture Environment Variables</b>"));
    auto *note = new QLabel(
        tr("For security reasons, consider what information is stored in the environment."),
        mCaptureEnvDetailsWidget);
    note->setWordWrap(true);
    mCaptureEnvDetailsWidget->setWidget(note);
    insertWidget(mCaptureEnvDetailsWidget, mCompilerRemarkDetailsWidget);
}

void LUMRunDialog::addMpiCommMatrixDetailsWidget()
{
    mMpiCommMatrixDetailsWidget = new MpiCommMatrixDetailsWidget(scrollAreaWidgetContents);
    mMpiCommMatrixDetailsWidget->setObjectName(
        QStringLiteral("LUMRunDialog::mMpiCommMatrixDetailsWidget"));
    insertWidget(mMpiCommMatrixDetailsWidget, mpiDetailsWidget);
    // The matrix needs MPI, so its panel follows the MPI tick box. The signal reports changes
    // only, hence the direct call below for the state at construction.
    connect(mpiDetailsWidget, &DetailsWidget::checked, this,
            &LUMRunDialog::updateMpiCommMatrixDetailsWidgetEnabledStatus);
    updateMpiCommMatrixDetailsWidgetEnabledStatus();
}

void LUMRunDialog::updateDurationSummaryText()
{
    mDurationDetailsWidget->setSummaryText(
        tr("<b>Duration:</b> %1").arg(mDuration->summaryLine()));
}

// Accepts null, which reads as no metrics selected.
void LUMRunDialog::updateCpuMetricDetails(const LUMConfig *config)
{
    const QString metrics = config ? config->getPerfMetricsString() : QString();
    // The summary is HTML, so the metrics string goes through HtmlUtil::h; a "<" in it would
    // otherwise start a tag.
    mCpuMetricDetailsWidget->setSummaryText(
        metrics.isEmpty()
            ? tr("<b>Perf Metrics</b>: None selected, click <i>Details...</i> to configure.")
            : tr("<b>Perf Metrics</b>: %1").arg(HtmlUtil::h(metrics)));
}

// Disabling also clears the tick, so no choice stays behind in a panel the user cannot reach. It
// is not restored: tick MPI, tick the matrix, untick MPI and tick it again, and the matrix is
// enabled but unticked.
void LUMRunDialog::updateMpiCommMatrixDetailsWidgetEnabledStatus()
{
    const bool enabled = mpiDetailsWidget->isChecked() || isBrisk();
    mMpiCommMatrixDetailsWidget->setEnabled(enabled);
    if (!enabled)
        mMpiCommMatrixDetailsWidget->setChecked(false);
}

bool LUMRunDialog::requireEhFrameHdrSection() const
{
    return portalSystemInfo().requireEhFrameHdrSection();
}

// Decides both whether readConfig shows the SPE panel and whether setVisible starts the check. A
// setting already on wins over the architecture, so the user can still see it and turn it off on a
// host that is not AArch64.
bool LUMRunDialog::speApplies() const
{
    const LUMConfig *lum = lumConfig();
    if (lum && lum->isSPEEnabled())
        return true;
    return portalSystemInfo().getTargetArchitecture() == SystemInfo::AARCH64;
}

void LUMRunDialog::setVisible(bool visible)
{
    // Taken before the base call, which changes isVisible. Calling setVisible(true) on a dialog
    // already shown therefore starts no second check.
    const bool showing = visible && !isVisible();
    if (showing)
        updateMpiCommMatrixDetailsWidgetEnabledStatus();
    MorphableRun::setVisible(visible);
    // Tested again after the base call, because a widget asked to show is not visible while, for
    // instance, its parent is hidden.
    if (showing && isVisible() && speApplies()) {
        startSPEScan();
        mSpeMessageLabel->clear();
    }
}

// Runs the check program from the suite's own directory: a kivPath of /opt/x gives
// /opt/x/libexec/check-spe. The result comes back through finishedSPEScan.
void LUMRunDialog::startSPEScan()
{
    Portal *portal = Portal::getInstance();
    BackgroundTaskManager *manager
        = mTaskManager ? mTaskManager.data() : BackgroundTaskManager::getInstance();
    // Without a check mSpeAvailable is left as it was, and the panel keeps the "Unavailable"
    // summary readConfig gave it.
    if (!portal || !manager)
        return;
    // The receiving slot is given as a string, so renaming finishedSPEScan or changing its
    // parameters is not caught by the compiler.
    manager->addProcessTask(
        BackgroundTaskManager::SpeAvailabilityCheck,
        QStringLiteral("%0/%1").arg(portal->kivPath(), QStringLiteral("libexec/check-spe")),
        tr("SPE Availability Check"), tr("Please wait whilst SPE compatibility is determined..."),
        this, "finishedSPEScan");
}

void LUMRunDialog::finishedSPEScan(const QStringList &output, int exitCode, bool normalExit)
{
    // Both conditions are needed, as the exit code means nothing for a process that crashed.
    mSpeAvailable = exitCode == 0 && normalExit;
    if (mSpeAvailable) {
        mSpeDetailsWidget->setSummaryText(kSpeTitle);
        mSpeDetailsWidget->setIcon(QIcon());
        mSpeMessageLabel->hide();
        return;
    }
    // A check that failed silently leaves the label alone; the "Unavailable" summary is then the
    // only sign.
    if (output.isEmpty())
        return;
    // A check that prints a flood (or binary) must not swamp the dialog.
    QStringList shown;
    // An overlong line is cut to the limit and gets an ellipsis, so it is shown with one character
    // more than the limit.
    for (const QString &line : output.mid(0, maxSpeMessageLines)) {
        shown << (line.size() > maxSpeMessageLineLength
                      ? line.left(maxSpeMessageLineLength) + QChar(0x2026)
                      : line);
    }
    // A last line holding just an ellipsis tells that lines were dropped; output of exactly the
    // maximum number of lines gets none.
    if (output.size() > maxSpeMessageLines)
        shown << QString(QChar(0x2026));
    mSpeMessageLabel->setText(shown.join(QLatin1Char('\n')));
    mSpeMessageLabel->setVisible(true);
}

// Hands both stored lists to the enabler. It runs from readConfig, from the unkeyed configChanged,
// and once more when a tree that was empty in readConfig has been filled.
void LUMRunDialog::readMetricChoices()
{
    const LUMConfig *lum = lumConfig();
    if (!lum)
        return;
    mMetricsEnabler->setEnabledMetrics(lum->getEnabledMetrics());
    mMetricsEnabler->setDisabledMetrics(lum->getDisabledMetrics());
}

void LUMRunDialog::readSpeFilter(const QString &filter)
{
    // An empty filter, meaning none was stored, selects the cache events. A value matching none of
    // the four leaves the checked button as it is.
    if (filter == kL1dRefill || filter.isEmpty())
        mL1dRefillButton->setChecked(true);
    else if (filter == kMispredict)
        mBranchMispredictButton->setChecked(true);
    else if (filter == kTlbWalk)
        mTlbWalkButton->setChecked(true);
    else if (filter == kSvePartial)
        mSvePartialButton->setChecked(true);
}

// Fills the panels from the settings, after the base class has filled its own. It runs on each
// showing, so whatever it does must bear repeating.
void LUMRunDialog::readConfig()
{
    MorphableRun::readConfig();
    KIVConfig *c = config();
    LUMConfig *lum = lumConfig();
    if (!c || !lum)
        return;

    // Both rows off while the times go in, so that neither limits the other
    // before both are known.
    const unsigned int start = lum->getDelayStartSamplingSeconds();
    const unsigned int stop = lum->getStopSamplingSeconds();
    mDuration->setStartTimeEnabled(false);
    mDuration->setStopTimeEnabled(false);
    // Zero means "no limit" and is not put into a row; the row is switched off instead. With start
    // 0 and stop 30, the stop row gets 30 and is on, the start row stays off, and the panel opens
    // because one limit is set.
    if (stop != 0)
        mDuration->setStopTime(stop);
    if (start != 0)
        mDuration->setStartTime(start);
    mDuration->setStartTimeEnabled(start != 0);
    mDuration->setStopTimeEnabled(stop != 0);
    mDurationDetailsWidget->setState(start == 0 && stop == 0 ? DetailsWidget::Collapsed
                                                             : DetailsWidget::Expanded);

    // Noted before the choices are handed over: a tree without entries cannot show them yet, so
    // they are applied again when metricsListPopulated arrives.
    mMetricChoicePending = !mMetricsEnabler->hasEntries();
    readMetricChoices();

    // Once: the dialog reads its settings on every showing.
    if (!mListening) {
        // Registering again on a later showing would risk the slot being called several times for
        // one change. The keys must match those the keyed configChanged handles.
        for (const QString &key : {LUMConfig::ENABLED_METRICS, LUMConfig::DISABLED_METRICS,
                                   LUMConfig::PROFILER_CONFIGURABLE_METRICS})
            c->addConfigListener(key, this, SLOT(configChanged(QString)));
        mListening = true;
    }

    if (speApplies()) {
        // Cleared before the tick is set, so that speChecked judges by this showing and not by an
        // earlier check's result. "Unavailable" is the starting assumption until finishedSPEScan
        // reports success.
        mSpeAvailable = false;
        mSpeDetailsWidget->setChecked(lum->isSPEEnabled());
        mSpeDetailsWidget->setSummaryText(QStringLiteral("%0: %1").arg(kSpeTitle, tr("Unavailable")));
        mSpeDetailsWidget->show();
    } else {
        mSpeDetailsWidget->hide();
    }

    mCaptureEnvDetailsWidget->setChecked(lum->captureEnvironmentVariables(true));
    // The panel edits the list as one colon-separated text: /a and /b become /a:/b, and
    // updateConfig splits it the same way.
    mCompilerRemarkDetailsWidget->setBuildDirectories(
        lum->buildDirectories().join(QLatin1Char(':')));
    mCompilerRemarkDetailsWidget->setEmbedRemarks(lum->embedCompilerRemarks());
    mCompilerRemarkDetailsWidget->setExcludedRemarkKinds(lum->excludedCompilerRemarkKinds());
    mCompilerRemarkDetailsWidget->setExcludedPasses(lum->excludedOptimisationPasses());
    mMpiCommMatrixDetailsWidget->setType(lum->mpiCommMatrixType());
    readSpeFilter(lum->getSPEFilter());
    mKernelAnalysisCheckBox->setChecked(lum->isCudaPcSamplingEnabled());
    mMemoryTransfersCheckBox->setChecked(lum->isCudaMemcpyAnalysisEnabled());

    updateCpuMetricDetails(lum);
}

// The counterpart of readConfig: a setting added to one needs its line in the other, or the user's
// choice is lost on the next showing.
void LUMRunDialog::updateConfig()
{
    MorphableRun::updateConfig();
    LUMConfig *lum = lumConfig();
    if (!lum)
        return;
    lum->setDelayStartSamplingSeconds(mDuration->startTime());
    lum->setStopSamplingSeconds(mDuration->stopTime());
    // A tree that never loaded holds no choice: the stored one stays.
    if (mMetricsEnabler->hasEntries()) {
        lum->setEnabledMetrics(mMetricsEnabler->getEnabledMetrics());
        lum->setDisabledMetrics(mMetricsEnabler->getDisabledMetrics());
    }
    // The tick is stored even if the check found SPE unavailable; speApplies then keeps the panel
    // shown next time.
    lum->setSPEEnabled(mSpeDetailsWidget->isChecked());
    if (mL1dRefillButton->isChecked())
        lum->setSPEFilter(kL1dRefill);
    else if (mBranchMispredictButton->isChecked())
        lum->setSPEFilter(kMispredict);
    else if (mTlbWalkButton->isChecked())
        lum->setSPEFilter(kTlbWalk);
    else if (mSvePartialButton->isChecked())
        lum->setSPEFilter(kSvePartial);
    else
        qWarning("No SPE filter radio button checked");
    lum->setCaptureEnvironmentVariables(mCaptureEnvDetailsWidget->isChecked(), true);
    // No text is no directory, not one empty one.
    const QString directories = mCompilerRemarkDetailsWidget->buildDirectories();
    lum->setBuildDirectories(directories.isEmpty() ? QStringList()
                                                   : directories.split(QLatin1Char(':')));
    lum->setEmbedCompilerRemarks(mCompilerRemarkDetailsWidget->embedRemarks());
    lum->setExcludedCompilerRemarks(mCompilerRemarkDetailsWidget->excludedRemarks());
    lum->setMpiCommMatrixType(mMpiCommMatrixDetailsWidget->type());
    lum->setCudaPcSamplingEnabled(mKernelAnalysisCheckBox->isChecked());
    lum->setCudaMemcpyAnalysisEnabled(mMemoryTransfersCheckBox->isChecked());
}

// Handles a change that names no key. Without LUM settings it returns before the base class is
// called. It refreshes the matrix state, the metric choices and the metrics summary, while the
// other profiler rows wait for readConfig.
void LUMRunDialog::configChanged()
{
    LUMConfig *lum = lumConfig();
    if (!lum)
        return;
    MorphableRun::configChanged();
    updateMpiCommMatrixDetailsWidgetEnabledStatus();
    readMetricChoices();
    updateCpuMetricDetails(lum);
}

// The slot registered in readConfig for three keys. It rereads only the list that changed, and a
// key it does not know is ignored.
void LUMRunDialog::configChanged(const QString &what)
{
    const LUMConfig *lum = lumConfig();
    if (!lum)
        return;
    if (what == LUMConfig::ENABLED_METRICS)
        mMetricsEnabler->setEnabledMetrics(lum->getEnabledMetrics());
    else if (what == LUMConfig::DISABLED_METRICS)
        mMetricsEnabler->setDisabledMetrics(lum->getDisabledMetrics());
    else if (what == LUMConfig::PROFILER_CONFIGURABLE_METRICS)
        updateCpuMetricDetails(lum);
}

// True only if the settings select MPI and the MPI panel both has a tick box and is ticked. It
// also implies that config() is not null, which checkApplicationProperties relies on.
bool LUMRunDialog::mpiInUse() const
{
    KIVConfig *c = config();
    return c && c->useMPIFromConfig() && mpiDetailsWidget->useCheckBox()
        && mpiDetailsWidget->isChecked();
}

// Returns true when the run may go on. The tests go in order and the first that fails shows its
// message and ends the check, so the user sees one problem at a time.
bool LUMRunDialog::checkApplicationProperties(const ApplicationProperties &p, const QString &)
{
    const auto refuse = [this](const QString &message) {
        showMessage(message, QString());
        return false;
    };
    // The program is refused only when the probe could tell that the section is missing and the
    // target needs it; an undecided probe passes.
    if (p.hasEhFrameHdrSectionIsValid && !p.hasEhFrameHdrSection && requireEhFrameHdrSection()) {
        Portal *portal = Portal::getInstance();
        const QString application
            = portal ? portal->expandVariables(getAppName()) : getAppName();
        return refuse(tr("<tt>%1</tt> is missing the <tt>.eh_frame_hdr</tt> section which is "
                         "required to get correct stack traces.<p>Use the "
                         "<b><tt>--eh-frame-hdr</tt></b> linker option to force the "
                         "<tt>.eh_frame_hdr</tt> section to be added at link time.")
                          .arg(HtmlUtil::h(application, true)));
    }

    // Linkage has three states. When the probe could not decide, staticLinked here and
    // dynamicProgram further down are both false, so neither test refuses on a guess.
    const bool mpi = mpiInUse();
    const bool staticLinked = p.isStaticLinkedIsValid && p.isStaticLinked;
    // Nothing can be preloaded into a static program, so the libraries must be linked in already.
    // With the sampler linked but no wrapper, the program passes this test while MPI is off and is
    // refused once MPI is on.
    if (staticLinked && (!p.isStaticLumSampler || (mpi && !p.isStaticLumWrapper))) {
        if (p.isShmem)
            return refuse(tr("Statically linked programs must be explicitly linked with the "
                             "Tavrel Strix sampler and MPI wrapper libraries.\nSince your "
                             "program appears to be using SHMEM, ensure the wrapper is complied "
                             "with SHMEM support.\n\nSee the %1 User Guide for details.")
                              .arg(suiteName()));
        if (mpi)
            return refuse(tr("Statically linked programs must be explicitly linked with the "
                             "Tavrel Strix sampler and MPI wrapper libraries.\n\nSee the %1 "
                             "User Guide for details.")
                              .arg(suiteName()));
        return refuse(tr("Statically linked programs must be explicitly linked with the Tavrel "
                         "Strix sampler library.\n\nSee the %1 User Guide for details.")
                          .arg(suiteName()));
    }

    // Calls to an MPI library linked in statically are bound at link time, so a preloaded wrapper
    // would not see them. The test does not depend on the MPI tick box.
    if (p.isStaticMpi && !p.isStaticLumWrapper)
        return refuse(tr("Your program is statically linked with the MPI implementation "
                         "libraries.\n\nTo profile your program with %1 it must also be "
                         "explicitly statically linked with the MPI wrapper library.\n\nSee "
                         "the %2 User Guide for details.")
                          .arg(toolName(), suiteName()));

    if (mpi) {
        const bool noSampler = !p.isStaticLumSampler && !p.isDynamicLumSampler;
        const bool noWrapper = !p.isStaticLumWrapper && !p.isDynamicLumWrapper;
        const bool dynamicProgram = p.isStaticLinkedIsValid && !p.isStaticLinked;
        // A dynamic program that lacks either library depends on preloading. It is refused only if
        // the MPI launches through a debug starter process and its arguments cannot carry the
        // preloads.
        if ((noSampler || noWrapper) && dynamicProgram) {
            const MPIVersionInfo info = config()->getMPIVersionInfo();
            if (info.debugStarterProcess() && !info.canAugmentMPIArgsWithPreloads())
                return refuse(tr("%1 does not support preloading the sampler or MPI wrapper "
                                 "with your MPI implementation.\n\nYou must explicitly link "
                                 "your program with the sampler and MPI wrapper libraries.\n\n"
                                 "See the %2 user guide for details.")
                                  .arg(toolName(), suiteName()));
        }
    }

    // Skipped in Brisk Launch mode. Otherwise one ticked box is enough to refuse a program not
    // found to use CUDA.
    if (!isBrisk() && !p.isCuda
        && (mKernelAnalysisCheckBox->isChecked() || mMemoryTransfersCheckBox->isChecked()))
        return refuse(tr("GPU kernel and transfer analysis can only be performed on CUDA "
                         "programs.\n\nSee the %1 User Guide for details.")
                          .arg(suiteName()));

    if (!mMpiCommMatrixDetailsWidget->isValidConfiguration())
        return refuse(tr("<p>%1 is checked but none of the matrix collection options are "
                         "selected.</p>Ensure at least one option is selected.")
                          .arg(mMpiCommMatrixDetailsWidget->summaryText()));
    return true;
}
