// The profiler window's own start page, run and options dialogs, and the
// CPU metric configuration opened from the run dialog.

#include "profiler/mainwindow/lummaingui.h"

#include "common/config/kivconfig.h"
#include "common/config/lumconfig.h"
#include "common/launch/portalutils.h"
#include "common/portal/portal.h"
#include "common/utils/singleton.h"
#include "common/utils/zorvaneglobals.h"
#include "profiler/mainwindow/lumoptionsdialog.h"
#include "profiler/mainwindow/lumrundialog.h"
#include "profiler/mainwindow/lumwelcomepage.h"
#include "profiler/metrics/ui/cpumetricconfigdialog.h"

// Builds the window's pages and dialogs and connects their signals to its slots. The run dialog
// leads on to the CPU metric dialog, whose accepted values are stored in the shared KIVConfig.
// That dialog opens without blocking, so its result arrives in a slot after the opening method has
// returned.
WelcomePage *LUMMainGUI::createWelcomePage(QWidget *parent)
{
    auto *page = new LUMWelcomePage(this, parent);
    connect(page, &WelcomePage::profileClicked, this, qOverload<>(&LUMMainGUI::runAndProfile));
    // loadProfileFile also has an overload taking two file names; the empty qOverload picks the
    // one without arguments, which asks the user for a file.
    connect(page, &WelcomePage::loadProfileFileClicked, this,
            qOverload<>(&LUMMainGUI::loadProfileFile));
    connect(page, &WelcomePage::compareProfileFilesClicked, this,
            &LUMMainGUI::openCompareProfilesDialog);
    return page;
}

KIVRun *LUMMainGUI::createRunDialog(QWidget *parent)
{
    // Switched off before the dialog is constructed, so a dialog that reads the shared setting
    // then finds it off.
    if (KIVConfig *config = KIVConfig::getInstance())
        config->setManualLaunchModeEnabled(false);
    auto *dialog = new LUMRunDialog(this, parent);
    connect(dialog, &LUMRunDialog::cpuMetricDetailsClicked, this,
            &LUMMainGUI::showCpuMetricConfigDialog);
    connectRunDialogToFileMenu(dialog);
    return dialog;
}

OptionsDialog *LUMMainGUI::createOptionsDialog(QWidget *parent)
{
    return new LUMOptionsDialog(parent);
}

void LUMMainGUI::showCpuMetricConfigDialog()
{
    KIVConfig *config = KIVConfig::getInstance();
    const LUMConfig *lum = config ? config->getLUMConfig() : nullptr;
    Portal *portal = Portal::getInstance();
    PortalUtils *utils = portal ? portal->utils() : nullptr;
    if (!lum || !utils)
        return;
    // The dialog's parameters are built from the probe result, so without a valid one no dialog
    // opens.
    const Maybe<PmuProbeResult> probes = utils->getPmuProbes();
    if (!probes.isValid())
        return;

    // Modal, but answered through its signals: nothing waits for it here.
    auto *dialog = new CpuMetricConfigDialog(
        cpuMetricConfigParam(*lum, probes.value(),
                             Singleton<ZorvaneGlobals>::instance()->metricsPath()),
        nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::ApplicationModal);
    connect(dialog, &CpuMetricConfigDialog::helpRequested, this,
            &LUMMainGUI::cpuMetricConfigDialogHelpRequested);
    // The configuration is fetched again because acceptance comes long after this method has
    // returned. Cancelling stores nothing.
    connect(dialog, &QDialog::accepted, this, [dialog] {
        if (KIVConfig *current = KIVConfig::getInstance())
            storeCpuMetricConfig(dialog->params(), *current);
    });
    // A dialog without a parent would outlive the window.
    connect(this, &QObject::destroyed, dialog, [dialog] { delete dialog; });
    dialog->open();
}

void LUMMainGUI::cpuMetricConfigDialogHelpRequested()
{
    // The part after # selects the section within the help page.
    launchAssistant(QStringLiteral(
        "lum/configurable_perf_metrics/specify_perf_metrics_using_the_run_window.html"
        "#specify-perf-metrics-using-the-run-window"));
}

// Called at the end of the explore set-up when the profile named no entry file.
void LUMMainGUI::openHelpFileIfNoOthersFound()
{
    MainGUI::openHelpFileIfNoOthersFound();
}
