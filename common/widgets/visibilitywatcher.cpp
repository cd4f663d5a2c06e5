/*
 * Emits two signals per show or hide event, the specific one first, then visibilityChanged with
 * the new state.
 */
#include "common/widgets/visibilitywatcher.h"

#include <QEvent>

VisibilityWatcher::VisibilityWatcher(QObject *parent)
    : QObject(parent)
{
}

// The filter runs before the widget handles the event, and so do directly connected slots.
bool VisibilityWatcher::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show) {
        emit shown();
        emit visibilityChanged(true);
    } else if (event->type() == QEvent::Hide) {
        emit hidden();
        emit visibilityChanged(false);
    }
    return QObject::eventFilter(watched, event);
}
