/*
 * Reaches the setting through a pair of member function pointers: the listener slot reads the
 * store again to set the check mark, while a click only writes to the store.
 */
#include "configaction.h"

#include "common/config/kivconfig.h"

ConfigAction::ConfigAction(const QString &text, const QString &configKey, Getter getter,
                           Setter setter, QObject *parent)
    : QAction(text, parent)
    , mGetter(getter)
    , mSetter(setter)
{
    setCheckable(true);
    if (KIVConfig *config = KIVConfig::getInstance())
        // The store takes its listeners in Qt's string form only.
        config->addConfigListener(configKey, this, SLOT(onOptionChanged()));
    onOptionChanged();
    // The triggered signal comes from user action, not from setChecked(), so following the store
    // in onOptionChanged() never writes the value back.
    connect(this, &QAction::triggered, this, &ConfigAction::onTriggered);
}

void ConfigAction::toggleAction()
{
    onTriggered(!isChecked());
}

void ConfigAction::onOptionChanged()
{
    KIVConfig *config = KIVConfig::getInstance();
    setChecked(config && mGetter && (config->*mGetter)());
}

void ConfigAction::onTriggered(bool checked)
{
    KIVConfig *config = KIVConfig::getInstance();
    if (config && mSetter)
        (config->*mSetter)(checked);
}
