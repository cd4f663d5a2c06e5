/*
 * Ties together the GPU and memory debugging panels of the run dialog. A panel that gets checked
 * first passes the test for CUDA with a memory debugging library that lacks threads, then switches
 * the other GPU panels off. The memory debugging settings themselves live in the shared KIVConfig:
 * initFromProperties() writes them there, and the summary line is built from there again whenever
 * configChanged() reports a change that concerns it. The controller and the configuration may both
 * be absent, and the methods check for that.
 */
#include "common/dialogs/kivrundialog.h"

#include "common/config/kivconfig.h"
#include "common/config/memorythreshold.h"
#include "common/startup/apply/guardpageoptions.h"
#include "common/startup/zorvanetool.h"
#include "common/widgets/guiutil.h"
#include "debugger/logbook/offlinesupport.h"
#include "debugger/memory/memorydebugger.h"
#include "gui-util/detailswidget.h"

#include <QMessageBox>

namespace {

// The memory debugging libraries that cannot follow threads, and the one
// an offline run switches to when CUDA needs threads.
bool lacksThreadSupport(const QString &preload)
{
    // Exact names are compared, so any other value, an empty one included, counts as able to
    // follow threads.
    return preload == QLatin1String("dmalloc") || preload == QLatin1String("dmallocxx");
}

const char ThreadedPreload[] = "dmallocthcxx";
const char GuardPagesOn[] = "check-guard-top,guard-pages=1";
const char GuardPagesOff[] = "off";

QString key(const char *name)
{
    return QString::fromLatin1(name);
}

} // namespace

KIVRunDialog::KIVRunDialog(RunController *controller, QWidget *parent)
    : MorphableRun(controller, parent)
    , mMainGui(controller)
{
    // Qt runs the handlers of one signal in connection order: the CUDA
    // clash is settled before the GPU kinds exclude each other.
    connect(cudaDetailsWidget, &DetailsWidget::checked, this,
            &KIVRunDialog::onCudaOrMemoryDebuggingDetailsWidgetChecked);
    // Both panels share one handler because the clash can arise from either side; sender() tells
    // it later which one was changed.
    connect(memoryDebuggingDetailsWidget, &DetailsWidget::checked, this,
            &KIVRunDialog::onCudaOrMemoryDebuggingDetailsWidgetChecked);
    connect(cudaDetailsWidget, &DetailsWidget::checked, this,
            &KIVRunDialog::onCudaDetailsWidgetChecked);
    connect(rocmDetailsWidget, &DetailsWidget::checked, this, &KIVRunDialog::onRocmWidgetChecked);
    connect(intelXeDetailsWidget, &DetailsWidget::checked, this,
            &KIVRunDialog::onIntelXeWidgetChecked);
    if (RunController *gui = mMainGui.data()) {
        // The controller's object is the context of the connection, so Qt drops the connection
        // when that object is destroyed and the captured pointer is not used after that.
        connect(memoryDebuggingDetailsWidget, &DetailsWidget::detailsClicked, mMainGui.object(),
                [gui] { gui->showMemoryDebuggerOptions(); });
    }
    updateMemoryDebuggingSummaryText();
}

KIVRunDialog::~KIVRunDialog() = default;

void KIVRunDialog::gpuPanelChecked(DetailsWidget *panel, bool checked, const QString &note)
{
    // Unchecking clears the panel's own note and touches no other panel. This also ends the chain:
    // checking ROCm unchecks CUDA, whose handler arrives here with false and goes no further.
    if (!checked) {
        panel->setAdditionalSummaryText(QString());
        return;
    }
    panel->setAdditionalSummaryText(note);
    for (DetailsWidget *other : {cudaDetailsWidget, rocmDetailsWidget, intelXeDetailsWidget}) {
        if (other != panel)
            other->setChecked(false);
    }
}

void KIVRunDialog::onCudaDetailsWidgetChecked(bool checked)
{
    gpuPanelChecked(cudaDetailsWidget, checked,
                    tr("This option cannot be used alongside ROCm or Intel Xe."));
}

void KIVRunDialog::onRocmWidgetChecked(bool checked)
{
    gpuPanelChecked(rocmDetailsWidget, checked,
                    tr("This option cannot be used alongside CUDA or Intel Xe."));
}

void KIVRunDialog::onIntelXeWidgetChecked(bool checked)
{
    gpuPanelChecked(
        intelXeDetailsWidget, checked,
        tr("This option cannot be used alongside CUDA or ROCm.\n\nThis will set the environment "
           "variable ZET_ENABLE_PROGRAM_DEBUGGING=1.\n\nEnsure the Intel GPU's are configured for "
           "debugging by setting the /sys/class/drm/card*/prelim_enable_eu_debug kernel parameter "
           "to 1 for each GPU."));
}

void KIVRunDialog::onCudaOrMemoryDebuggingDetailsWidgetChecked(bool checked)
{
    // Only the step that makes both panels checked matters; unchecking one can never cause the
    // clash.
    if (!checked || !cudaDetailsWidget->isChecked()
        || !memoryDebuggingDetailsWidget->isChecked())
        return;
    KIVConfig *config = KIVConfig::getInstance();
    if (!config || !lacksThreadSupport(config->getMemoryDebuggingPreload()))
        return;
    // An offline run has nobody to ask, so the library is switched to the threaded one and both
    // panels stay checked.
    if (OfflineSupport::isOffline()) {
        config->setMemoryDebuggingPreload(key(ThreadedPreload));
        return;
    }
    // The panel whose change ran this handler is the one a Cancel takes
    // back.
    auto *changed = qobject_cast<DetailsWidget *>(sender());
    const ZorvaneTool *tool = ZorvaneTool::currentTool();
    const int answer = askOkCancel(
        tool ? tool->getFriendlyName() : QString(),
        tr("The currently selected memory debugging 'language' option cannot be used with CUDA. "
           "To enable both CUDA support and memory debugging please change the 'Language' in the "
           "'Memory Debugging Options' dialog to one including thread support i.e. \"C++, "
           "threads\".\n\nDo you want to continue?"));
    if (answer == QMessageBox::Ok) {
        // The result of the options dialog becomes the state of the panel: if it is cancelled,
        // memory debugging goes off and CUDA stays on.
        memoryDebuggingDetailsWidget->setChecked(openMemoryDebuggerOptions());
        return;
    }
    // sender() is null when the slot is called directly rather than by a signal, and then neither
    // panel is changed.
    if (changed == cudaDetailsWidget || changed == memoryDebuggingDetailsWidget)
        changed->setChecked(false);
}

bool KIVRunDialog::openMemoryDebuggerOptions()
{
    // Without its controller nothing can be chosen: as if cancelled.
    RunController *gui = mMainGui.data();
    return gui && gui->showMemoryDebuggerOptions();
}

int KIVRunDialog::askOkCancel(const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Ok | QMessageBox::Cancel,
                    this);
    // Pressing Enter without reading thus takes the change back instead of opening the options.
    box.setDefaultButton(QMessageBox::Cancel);
    return box.exec();
}

void KIVRunDialog::initFromProperties(const QMap<QString, QVariant> &properties)
{
    // The base class reads its own properties first. Below, a key that is missing leaves its
    // setting as it is.
    MorphableRun::initFromProperties(properties);

    // The memory settings are read only when "memdebug" itself is present, though its value may be
    // false: they are then stored while the panel is unchecked.
    if (properties.contains(key("memdebug"))) {
        memoryDebuggingDetailsWidget->setChecked(properties.value(key("memdebug")).toBool());
        if (KIVConfig *config = KIVConfig::getInstance()) {
            if (properties.contains(key("mem_setting")))
                config->setMemoryDebuggingSetting(properties.value(key("mem_setting")).toString());
            if (properties.contains(key("mem_backtraces"))) {
                config->setMemoryDebuggingBacktracesEnabled(
                    properties.value(key("mem_backtraces")).toBool());
            }
            // Only a true value asks for guard pages; false turns them off.
            if (properties.contains(key("guard_pages"))) {
                config->setMemoryDebuggingGuardPageOptions(
                    key(properties.value(key("guard_pages")).toBool() ? GuardPagesOn
                                                                      : GuardPagesOff));
            }
            if (properties.contains(key("mem_interval")))
                config->setMemoryDebuggingInterval(properties.value(key("mem_interval")).toInt());
            // A text that is not a rank set keeps the subset as it is.
            if (properties.contains(key("mem_subset"))) {
                CompactSet<int> subset;
                if (subset.fromString(properties.value(key("mem_subset")).toString()))
                    config->setMemoryDebuggingSubset(subset);
            }
        }
    }

    const struct
    {
        const char *name;
        DetailsWidget *panel;
    } gpus[] = {
        {"cuda", cudaDetailsWidget},
        {"rocm", rocmDetailsWidget},
        {"xe", intelXeDetailsWidget},
    };
    // The order of the table counts when several keys are true: a panel that signals being checked
    // switches the others off, so the last one wins. With "cuda" and "xe" both true, Intel Xe is
    // the one left.
    for (const auto &gpu : gpus) {
        if (properties.contains(key(gpu.name)))
            gpu.panel->setChecked(properties.value(key(gpu.name)).toBool());
    }
}

QString KIVRunDialog::memoryDebuggingSummary(bool checked, const KIVConfig *store)
{
    // A missing configuration is treated like an unchecked panel, and the bare title is returned.
    if (!checked || !store)
        return tr("<b>Memory Debugging</b>");
    const KIVConfig &config = *store;

    const QString level = MemoryDebugger::nameForLevel(config.getMemoryDebuggingSetting());
    const GuardPageOptions guard =
        parseGuardPageOptions(config.getMemoryDebuggingGuardPageOptions());
    // With one page placed after the block this reads "1 guard page after".
    const QString guardText = guard.enabled
        ? tr("%1 %2").arg(plural(guard.pages, tr("%1 guard page"), tr("%1 guard pages")),
                          guard.after ? tr("after") : tr("before"))
        : tr("No guard pages");

    QString summary = tr("<b>Memory Debugging:</b> %1, %2").arg(level, guardText);
    const CompactSet<int> subset = config.getMemoryDebuggingSubset();
    // From here on a setting is named only if it departs from the plain case, so a run on all
    // ranks without extras shows just the level and the guard pages.
    if (subset != KIVConfig::AllRanks)
        summary += tr(", Processes: %1").arg(subset.toString(true));
    if (config.isMemoryDebuggingBacktracesEnabled())
        summary += tr(", Backtraces");
    if (config.getMemoryDebuggingInterval() > 0)
        summary += tr(", Interval: %1").arg(config.getMemoryDebuggingInterval());
    if (config.isMemoryDebuggingThresholdEnabled()) {
        // One number holds either a percentage or a count of bytes, so the percentage test comes
        // first. Units are decimal and the division drops the remainder: 2000000000 in the
        // gigabyte branch shows as 2GB, and 1500000 in the last branch as 1MB.
        const qlonglong threshold = config.getMemoryDebuggingThreshold();
        if (isThresholdPercentage(threshold))
            summary += tr(", Threshold: %1%").arg(threshold);
        else if (isThresholdGigabyte(threshold))
            summary += tr(", Threshold: %1GB").arg(threshold / 1000000000LL);
        else
            summary += tr(", Threshold: %1MB").arg(threshold / 1000000LL);
    }
    // The stored value is asked for here, while the CUDA check uses getMemoryDebuggingPreload().
    // The library is not named, just marked as set.
    if (!config.getStoredMemoryDebuggingPreload().isEmpty())
        summary += tr(", Preload");
    return summary;
}

void KIVRunDialog::updateMemoryDebuggingSummaryText()
{
    const bool checked = memoryDebuggingDetailsWidget->isChecked();
    const KIVConfig *config = KIVConfig::getInstance();
    // Without a configuration there are no settings to describe, so the present text stays. An
    // unchecked panel needs none and still gets its title.
    if (checked && !config)
        return;
    const QString summary = memoryDebuggingSummary(checked, config);
    // Laying out rich text again costs more than comparing it.
    if (summary != memoryDebuggingDetailsWidget->summaryText())
        memoryDebuggingDetailsWidget->setSummaryText(summary);
}

void KIVRunDialog::configChanged()
{
    MorphableRun::configChanged();
    // This overload does not say what changed, so the summary is always brought up to date.
    updateMemoryDebuggingSummaryText();
}

void KIVRunDialog::configChanged(const QString &what)
{
    MorphableRun::configChanged(what);
    // Other topics cannot alter the summary and are left to the base class.
    if (what == QLatin1String("memdebug"))
        updateMemoryDebuggingSummaryText();
}
