/*
 * Reports the content's own size hint as the area's and tells the parent layout when that may have
 * changed.
 */
#include "common/widgets/windowscrollarea.h"

#include <QEvent>

WindowScrollArea::WindowScrollArea(QWidget *parent)
    : QScrollArea(parent)
{
    setWidgetResizable(true);
    setFrameStyle(0);
}

QSize WindowScrollArea::sizeHint() const
{
    if (const QWidget *content = widget())
        return content->sizeHint();
    return QScrollArea::sizeHint();
}

void WindowScrollArea::setWidget(QWidget *content)
{
    QScrollArea::setWidget(content);
    updateGeometry();
}

bool WindowScrollArea::eventFilter(QObject *watched, QEvent *event)
{
    // QScrollArea installs itself as event filter on its widget, so the content's resizes arrive
    // here.
    if (watched == widget() && event->type() == QEvent::Resize)
        updateGeometry();
    return QScrollArea::eventFilter(watched, event);
}
