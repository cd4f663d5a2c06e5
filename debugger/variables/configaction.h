#pragma once

#include <QAction>
#include <QString>

class KIVConfig;

// A checkable menu entry bound to one boolean setting of the configuration
// store: it shows the setting, and choosing it writes the setting. The store
// announces the change afterwards, and the entry follows that announcement,
// so several entries on the same setting agree. Without a store the entry
// stays unchecked and changes nothing.
class ConfigAction : public QAction
{
    Q_OBJECT

public:
    using Getter = bool (KIVConfig::*)() const;
    using Setter = void (KIVConfig::*)(bool);

    ConfigAction(const QString &text, const QString &configKey, Getter getter, Setter setter,
                 QObject *parent);

    // Writes the opposite of what the entry shows, as a click on it would.
    void toggleAction();

public slots:
    void onOptionChanged();
    void onTriggered(bool checked);

private:
    Getter mGetter;
    Setter mSetter;
};
