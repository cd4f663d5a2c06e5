/*
 * Fills a focus-rectangle option from the widget for its style to draw.
 */
#include "focusframe_p.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QWidget>

void drawFocusFrame(QWidget *widget, QPainter *painter, const QRect &rect)
{
    if (!widget->hasFocus())
        return;
    QStyleOptionFocusRect option;
    option.initFrom(widget);
    // Set after initFrom, which fills in the widget's own rectangle.
    option.rect = rect;
    option.backgroundColor = widget->palette().color(widget->backgroundRole());
    widget->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, painter, widget);
}
