/*
 * Runs the common steps, then copies the settings shared by the tools with windows from the parser
 * to the configuration. Brisk Launch is treated apart in three of them: the one-session setting
 * stays, the plug-ins are cleared and the queue is switched off.
 */
#include "common/startup/apply/interactivetoolargumentapplier.h"

#include "common/config/kivconfig.h"
#include "common/startup/interactivetoolargparser.h"

InteractiveToolArgumentApplier::InteractiveToolArgumentApplier(
    const ArgParser &parser, KIVConfig *config, bool nonInteractive, bool resetUnspecified,
    FrontendApplicationProperties *appProperties)
    : ArgumentApplier(parser, config, nonInteractive, resetUnspecified, appProperties)
    , mInteractiveParser(static_cast<const InteractiveToolArgParser &>(parser))
{
}

void InteractiveToolArgumentApplier::apply()
{
    ArgumentApplier::apply();
    applyOnce();
    applyPlugins();
    applyQueue();
    applySilentMode();
}

// A Brisk Launch run keeps the configured one-session setting.
void InteractiveToolArgumentApplier::applyOnce()
{
    if (!mInteractiveParser.isBriskLaunchMode())
        config()->setRunOnce(mInteractiveParser.isOnce());
}

void InteractiveToolArgumentApplier::applyPlugins()
{
    if (mInteractiveParser.isBriskLaunchMode()) {
        config()->setSelectedPlugins(QStringList());
        return;
    }
    const QStringList plugins = mInteractiveParser.getPlugins();
    // An empty list clears the stored plug-ins only when unspecified options are reset; otherwise
    // the earlier selection stays.
    if (isResetUnspecified() || !plugins.isEmpty())
        config()->setSelectedPlugins(plugins);
}

void InteractiveToolArgumentApplier::applyQueue()
{
    // Brisk Launch and reverse connect are tested first, so they win over an explicit queue
    // option. With no option and no reset the configured value stays.
    if (mInteractiveParser.isBriskLaunchMode() || mInteractiveParser.isReverseConnect())
        config()->setQueueUsed(false);
    else if (mInteractiveParser.isQueue())
        config()->setQueueUsed(true);
    else if (mInteractiveParser.isNoQueue() || isResetUnspecified())
        config()->setQueueUsed(false);
    checkNumNodes();
}

void InteractiveToolArgumentApplier::applySilentMode()
{
    config()->setIsSilent(mInteractiveParser.isSilent());
}
