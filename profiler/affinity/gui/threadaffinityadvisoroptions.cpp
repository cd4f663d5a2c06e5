/*
 * Loads one setting into a check box while the dialog is built and writes it back when the dialog
 * is accepted. Both directions fetch the settings anew through profilerSettings(), so a missing
 * store leaves the box unchecked and the dialog still usable. Rejecting bypasses applySettings(),
 * which keeps the stored value as it was. A help request leaves as a signal that carries a page
 * name.
 */
#include "profiler/affinity/gui/threadaffinityadvisoroptions.h"

#include "common/config/kivconfig.h"
#include "common/config/lumconfig.h"
#include "profiler/affinity/gui/ui_threadaffinityadvisoroptions.h"

#include <QPushButton>

namespace {

// Null when there is no configuration instance, so callers test the pointer before using it.
LUMConfig *profilerSettings()
{
    KIVConfig *store = KIVConfig::getInstance();
    return store ? store->getLUMConfig() : nullptr;
}

} // namespace

ThreadAffinityAdvisorOptions::ThreadAffinityAdvisorOptions(QWidget *parent)
    : QDialog(parent)
    , mUi(std::make_unique<Ui::ThreadAffinityAdvisorOptions>())
{
    setObjectName(QStringLiteral("ThreadAffinityAdvisorOptions"));
    // Connects on_buttonBox_helpRequested by name.
    mUi->setupUi(this);
    const LUMConfig *settings = profilerSettings();
    mUi->mDisplayLogicalIndexesCheckbox->setChecked(settings
                                                    && settings->getTAADisplayLogicalIndexes());
    mUi->mDisplayLogicalIndexesCheckbox->setToolTip(
        QStringLiteral("Display logical PU indexes in Thread Affinity Advisor, Thread Table and "
                       "Commentary.\nDefault: Display OS indexes from sched_getaffinity"));
    connect(mUi->buttonBox, &QDialogButtonBox::accepted, this,
            &ThreadAffinityAdvisorOptions::accept);
    connect(mUi->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // button() returns null when the box has no Help button.
    if (QPushButton *help = mUi->buttonBox->button(QDialogButtonBox::Help))
        help->setToolTip(QStringLiteral("Help on the Thread Affinity Advisor options"));
}

// Defined here because unique_ptr needs the complete Ui type to delete it, and the header only
// declares that type.
ThreadAffinityAdvisorOptions::~ThreadAffinityAdvisorOptions() = default;

void ThreadAffinityAdvisorOptions::applySettings()
{
    // An unchanged value announces nothing; a changed one reaches the
    // listeners of "taa configuration" from the event loop.
    if (LUMConfig *settings = profilerSettings())
        settings->setTAADisplayLogicalIndexes(mUi->mDisplayLogicalIndexesCheckbox->isChecked());
}

void ThreadAffinityAdvisorOptions::accept()
{
    // Stores before the dialog closes, so code that runs after a modal exec() already finds the
    // new value.
    applySettings();
    QDialog::accept();
}

void ThreadAffinityAdvisorOptions::on_buttonBox_helpRequested()
{
    emit launchAssistant(QStringLiteral("lum/thread_affinity_advisor/index.html#configuration"));
}
