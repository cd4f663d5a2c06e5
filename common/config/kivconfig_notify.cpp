#include "common/config/kivconfig.h"

#include "common/config/configchanged.h"

#include <QTimer>

// One changed() per burst: the first change schedules it from the event
// loop, later ones find it scheduled.
void KIVConfig::notifyOfChange()
{
    if (mChangePending)
        return;
    mChangePending = true;
    QTimer::singleShot(0, Qt::PreciseTimer, this, &KIVConfig::changed);
}

void KIVConfig::notifyOfChange(const QString &key)
{
    ConfigChanged *&notifier = mListeners[key];
    // Nobody ever listened: nobody to tell, not even a later listener.
    if (notifier)
        notifier->schedule();
}

void KIVConfig::notificationDone()
{
    mChangePending = false;
}

void KIVConfig::notifyAllListeners()
{
    for (auto it = mListeners.cbegin(); it != mListeners.cend(); ++it) {
        if (it.value())
            it.value()->schedule();
    }
}

void KIVConfig::addConfigListener(const QString &key, QObject *receiver, const char *member)
{
    ConfigChanged *&notifier = mListeners[key];
    if (!notifier)
        notifier = new ConfigChanged(key, this);
    // The member comes as a SLOT()/SIGNAL() string from the listener.
    connect(notifier, SIGNAL(changed(QString)), receiver, member);
}

void KIVConfig::removeConfigListener(const QString &key, QObject *receiver, const char *member)
{
    ConfigChanged *&notifier = mListeners[key];
    if (notifier)
        disconnect(notifier, SIGNAL(changed(QString)), receiver, member);
}
