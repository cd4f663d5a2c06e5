/*
 * Watches for presses of the given keys: a match is announced through both keyPressed signals and
 * goes no further, while other events are left to QObject's filter.
 */
#include "profiler/metrics/ui/keypresslistener.h"

#include <QDebug>
#include <QKeyEvent>

KeyPressListener::KeyPressListener(std::initializer_list<int> keys, QObject *parent)
    : QObject(parent)
    , m_keys(keys)
{
}

KeyPressListener::KeyPressListener(const QObject *receiver, const char *member, std::initializer_list<int> keys,
                                   QObject *parent)
    : KeyPressListener(keys, parent)
{
    // The member is named by text: a wrong one is reported, not ignored.
    if (!connect(this, SIGNAL(keyPressed()), receiver, member))
        qWarning("KeyPressListener: cannot connect to %s", member);
}

bool KeyPressListener::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (m_keys.contains(key)) {
            emit keyPressed();
            emit keyPressed(key);
            // Returning true keeps the press from the watched object.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
