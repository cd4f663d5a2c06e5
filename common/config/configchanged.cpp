#include "common/config/configchanged.h"

#include <QMetaObject>

ConfigChanged::ConfigChanged(const QString &key, QObject *parent)
    : QObject(parent)
    , mKey(key)
{
}

void ConfigChanged::schedule()
{
    if (mPending)
        return;
    mPending = true;
    // Posted, so the listeners run from the event loop and never inside the
    // setter that changed the setting.
    QMetaObject::invokeMethod(this, &ConfigChanged::notify, Qt::QueuedConnection);
}

void ConfigChanged::notify()
{
    // Cleared first: a listener that changes the setting again queues a
    // fresh delivery.
    mPending = false;
    emit changed(mKey);
}
